// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include <QByteArray>
#include <QString>

// How numbers are read from the boxes and files, and written into texts and files.
// None of this depends on the locale.
namespace NumberText {

// Blanks are skipped, then an optional sign, digits and at most one "."; reading
// stops at the first other character. Text without a leading number reads as 0.
// A number too large for a double reads as an infinity of its sign.
double ParseLeadingNumber(std::string_view text);
double ParseLeadingNumber(const QByteArray& text);
double ParseLeadingNumber(const QString& text);
// Whether the text starts with a number by that rule (at least one digit after the blanks,
// the sign and the point): "60kg" does, "Größe", "\"170\"" and "-" do not.
bool HasLeadingNumber(std::string_view text);

// Plain decimal, rounded to `significantDigits`, no exponent, no trailing zeros or
// point, no leading blank. With `zeroBeforePoint` false, 0.5 is written ".5".
std::string Format(double value, int significantDigits, bool zeroBeforePoint);

// The form of the report texts and of hwdata.csv: 15 digits for doubles, 7 for singles.
QByteArray FormatDouble(double value);
QByteArray FormatSingle(float value);
QString DoubleText(double value);
QString SingleText(float value);

// The form of vxset.ini: 15 digits and no 0 before the point (".5", "-.25").
QByteArray FormatSetting(double value);

}  // namespace NumberText
