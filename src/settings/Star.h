// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

// Module Star: the program-wide chart settings and the settings file vxset.ini.
namespace Star {

// The limit mode `Normal`: "A" the standard limits (110 % and 90 % of the ideal weight), "M"
// the custom ones (UpLine and DownLine); any other text neither.
enum class LimitMode { Standard, Custom, Neither };

// The settings as the file holds them: the five texts keep the file's bytes, so a value the
// program does not know is written back as it was read. The code asks them through Mode()
// and IsOn(); only Star.cpp knows their text forms.
struct ChartSettings {
    double UpLine = 0;
    double DownLine = 0;
    std::int16_t ShowPoint = 0;
    QByteArray Normal;  // texts are kept as the file's bytes
    QByteArray VornLine;
    QByteArray ShowNormal;
    QByteArray LinkAllPoint;
    QByteArray MarkOutPoint;
    double VornRed = 0, VornGreen = 0;
    std::int16_t VornBlue = 0;
    double NiceRed = 0, NiceGreen = 0;
    std::int16_t NiceBlue = 0;
    double LinkRed = 0, LinkGreen = 0;
    std::int16_t LinkBlue = 0;
    double BackRed = 0, BackGreen = 0;
    std::int16_t BackBlue = 0;
    friend bool operator==(const ChartSettings&, const ChartSettings&) = default;

    LimitMode Mode() const;
    void SetMode(LimitMode mode);  // Neither: an empty text
};

// A switch of the file (VornLine, ShowNormal, LinkAllPoint, MarkOutPoint): on for "Y" only,
// exactly; "y" or " Y" is off.
bool IsOn(const QByteArray& flag);
// "Y" or "N".
QByteArray FlagText(bool on);

inline constexpr int kSettingsLines = 23;
inline const QString kSettingsFile = QStringLiteral("vxset.ini");

ChartSettings DefaultChartSettings();

// The live settings of the running program.
ChartSettings& Live();

// The file form: 23 lines ended by CR LF.
QByteArray SettingsFileBytes(const ChartSettings& settings);
// Fills every field by line position; a missing line counts as the default file's line.
void ParseSettingsLines(const std::vector<QByteArray>& lines, ChartSettings& settings);

// Writes the default file when none exists, then reads it. False when the file cannot be
// created or read, is not a regular file or is too large (SafeFile); the settings are then
// the defaults.
bool LoadSettingsFile(ChartSettings& settings, const QString& path = kSettingsFile);
// Replaces the file atomically; false when it cannot be written (the old file stays whole).
bool SaveSettingsFile(const ChartSettings& settings, const QString& path = kSettingsFile);

}  // namespace Star
