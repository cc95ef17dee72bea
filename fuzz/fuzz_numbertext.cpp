// SPDX-License-Identifier: GPL-3.0-or-later
// The leading-number parse and the two number-to-text forms.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QString>

#include "FuzzSupport.h"
#include "common/NumberText.h"
#include "common/Rounding.h"

namespace {

// Plain decimal: [-]digits[.digits], no exponent, no blank, no trailing point or zero
// after the point, no superfluous leading zero. zeroBeforePoint: magnitudes below 1 are
// written "0.5" (true) or ".5" (false).
void CheckPlainDecimal(std::string_view text, bool zeroBeforePoint) {
    VX_FUZZ_CHECK(!text.empty());
    std::string_view body = text;
    if (body.front() == '-') body.remove_prefix(1);
    VX_FUZZ_CHECK(!body.empty());
    const std::size_t point = body.find('.');
    const std::string_view whole = body.substr(0, point);
    for (char c : body) VX_FUZZ_CHECK((c >= '0' && c <= '9') || c == '.');
    if (point == std::string_view::npos) {
        VX_FUZZ_CHECK(whole.size() == 1 || whole.front() != '0');
        VX_FUZZ_CHECK(text != "-0");
        return;
    }
    const std::string_view fraction = body.substr(point + 1);
    VX_FUZZ_CHECK(!fraction.empty());
    VX_FUZZ_CHECK(fraction.find('.') == std::string_view::npos);
    VX_FUZZ_CHECK(fraction.back() != '0');
    if (zeroBeforePoint) {
        VX_FUZZ_CHECK(!whole.empty());
        VX_FUZZ_CHECK(whole.size() == 1 || whole.front() != '0');
    } else {
        VX_FUZZ_CHECK(whole.empty() || whole.front() != '0');
    }
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

// x rounded to `digits` significant digits, the reference way (C locale).
double RoundedDouble(double x, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, x);
    return std::strtod(buffer, nullptr);
}

void CheckDouble(double x) {
    const QByteArray text = NumberText::FormatDouble(x);
    CheckPlainDecimal(View(text), true);
    if (std::isnan(x)) return;
    const double back = NumberText::ParseLeadingNumber(text);
    const double rounded = RoundedDouble(x, 15);
    // Values near the top of the range round to 15 digits beyond the largest double;
    // apart from those, reading the text gives exactly x rounded to 15 digits, so any x
    // with at most 15 significant digits comes back unchanged.
    if (std::isfinite(rounded)) VX_FUZZ_CHECK(back == rounded);
    // Those are written rounded toward zero: a finite number never reads back as infinity.
    VX_FUZZ_CHECK(std::isfinite(back) == std::isfinite(x));
    if (std::isinf(x)) VX_FUZZ_CHECK(back == x);
    // Written again, the value read back gives the same text.
    VX_FUZZ_CHECK(NumberText::FormatDouble(back) == text);

    const QByteArray setting = NumberText::FormatSetting(x);
    CheckPlainDecimal(View(setting), false);
    VX_FUZZ_CHECK(NumberText::ParseLeadingNumber(setting) == back);
}

void CheckSingle(float f) {
    const QByteArray text = NumberText::FormatSingle(f);
    CheckPlainDecimal(View(text), true);
    if (std::isnan(f)) return;
    const float back = Rounding::ToSingle(NumberText::ParseLeadingNumber(text));
    // Six digits always survive a trip through single precision.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5e", double(f));
    if (std::strtof(buffer, nullptr) == f) VX_FUZZ_CHECK(back == f);
    VX_FUZZ_CHECK(NumberText::FormatSingle(back) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const QByteArray bytes(raw.data(), qsizetype(raw.size()));

    // Any text reads as a number; the three entry points agree.
    const double parsed = NumberText::ParseLeadingNumber(raw);
    VX_FUZZ_CHECK(!std::isnan(parsed));
    VX_FUZZ_CHECK(!(parsed == 0 && std::signbit(parsed)));
    VX_FUZZ_CHECK(NumberText::ParseLeadingNumber(bytes) == parsed);
    VX_FUZZ_CHECK(NumberText::ParseLeadingNumber(QString::fromLatin1(bytes)) == parsed);
    CheckDouble(parsed);

    // The raw bits as numbers, to reach values no text reaches easily.
    if (size >= sizeof(double)) {
        double x;
        std::memcpy(&x, data, sizeof x);
        CheckDouble(x);
    }
    if (size >= sizeof(float)) {
        float f;
        std::memcpy(&f, data + size - sizeof f, sizeof f);
        CheckSingle(f);
    }
    CheckSingle(Rounding::ToSingle(parsed));
    return 0;
}
