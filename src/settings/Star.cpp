// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Star.h"

#include "common/NumberText.h"
#include "common/Rounding.h"
#include "common/SafeFile.h"

namespace Star {

namespace {

// The default file, line by line; also what a missing line of a short file counts as.
const char* const kDefaultLines[kSettingsLines] = {
    "[ShowMode]",    "Normal=A",       "UpLine=60",      "DownLine=50",   "VornLine=N",
    "ShowNormal=Y",  "LinkAllPoint=Y", "MarkOutPoint=N", "ShowPoint=15",  "",
    "[ShowColor]",   "VornRed=0",      "VornGreen=180",  "VornBlue=0",    "NiceRed=255",
    "NiceGreen=200", "NiceBlue=0",     "LinkRed=0",      "LinkGreen=145", "LinkBlue=255",
    "BackRed=255",   "BackGreen=255",  "BackBlue=210",
};

// Everything after the first "=", untrimmed; a line without one is its own value.
QByteArray ValueOf(const QByteArray& line) {
    // "Normal=A" gives "A" and "a=b=c" gives "b=c". Blanks are kept, so a flag written as "Y "
    // does not count as on.
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? line : line.mid(eq + 1);
}

double Number(const QByteArray& value) {
    return NumberText::ParseLeadingNumber(value);
}

std::int16_t Whole(const QByteArray& value) {
    return Rounding::ToInt16HalfEven(NumberText::ParseLeadingNumber(value));
}

}  // namespace

// Compares the exact bytes: "a" or an empty value gives Neither.
LimitMode ChartSettings::Mode() const {
    if (Normal == "A") return LimitMode::Standard;
    if (Normal == "M") return LimitMode::Custom;
    return LimitMode::Neither;
}

// Neither is stored as an empty text, which Mode() reads back as Neither.
void ChartSettings::SetMode(LimitMode mode) {
    Normal = mode == LimitMode::Standard ? "A" : mode == LimitMode::Custom ? "M" : "";
}

// Anything but a single capital Y is off, including "y" and an empty value.
bool IsOn(const QByteArray& flag) {
    return flag == "Y";
}

QByteArray FlagText(bool on) {
    return on ? "Y" : "N";
}

// With no lines given, the parser takes every value from kDefaultLines, so the defaults stand in
// one place: UpLine comes out as 60 and ShowPoint as 15.
ChartSettings DefaultChartSettings() {
    ChartSettings s;
    ParseSettingsLines({}, s);
    return s;
}

// Made on the first call and shared from then on: a change through the returned reference is seen
// by every caller.
ChartSettings& Live() {
    static ChartSettings live;
    return live;
}

QByteArray SettingsFileBytes(const ChartSettings& s) {
    using NumberText::FormatSetting;
    const auto whole = [](std::int16_t v) { return FormatSetting(static_cast<double>(v)); };
    // The order must match kDefaultLines and the indexes in ParseSettingsLines, because reading
    // goes by position and ignores the keys. Normal and the flags are written as they stand, so an
    // unusual text read from a file is not normalised here.
    const QByteArray lines[kSettingsLines] = {
        "[ShowMode]",
        "Normal=" + s.Normal,
        "UpLine=" + FormatSetting(s.UpLine),
        "DownLine=" + FormatSetting(s.DownLine),
        "VornLine=" + s.VornLine,
        "ShowNormal=" + s.ShowNormal,
        "LinkAllPoint=" + s.LinkAllPoint,
        "MarkOutPoint=" + s.MarkOutPoint,
        "ShowPoint=" + whole(s.ShowPoint),
        "",
        "[ShowColor]",
        "VornRed=" + FormatSetting(s.VornRed),
        "VornGreen=" + FormatSetting(s.VornGreen),
        "VornBlue=" + whole(s.VornBlue),
        "NiceRed=" + FormatSetting(s.NiceRed),
        "NiceGreen=" + FormatSetting(s.NiceGreen),
        "NiceBlue=" + whole(s.NiceBlue),
        "LinkRed=" + FormatSetting(s.LinkRed),
        "LinkGreen=" + FormatSetting(s.LinkGreen),
        "LinkBlue=" + whole(s.LinkBlue),
        "BackRed=" + FormatSetting(s.BackRed),
        "BackGreen=" + FormatSetting(s.BackGreen),
        "BackBlue=" + whole(s.BackBlue),
    };
    QByteArray bytes;
    // The last line gets its CR LF too.
    for (const QByteArray& line : lines) bytes += line + "\r\n";
    return bytes;
}

void ParseSettingsLines(const std::vector<QByteArray>& lines, ChartSettings& s) {
    // Only the position of a line counts; keys and section lines are never looked at.
    QByteArray v[kSettingsLines];
    // A file that ends after UpLine still gives a full result: index 3 is missing, so DownLine
    // becomes 50. A line that is present but blank is not replaced; its value is the empty text.
    for (int i = 0; i < kSettingsLines; ++i) {
        v[i] = ValueOf(std::size_t(i) < lines.size() ? lines[std::size_t(i)]
                                                     : QByteArray(kDefaultLines[i]));
    }
    // Indexes 0, 9 and 10 are skipped: the two section lines and the blank line between them.
    s.Normal = v[1];
    s.UpLine = Number(v[2]);
    s.DownLine = Number(v[3]);
    s.VornLine = v[4];
    s.ShowNormal = v[5];
    s.LinkAllPoint = v[6];
    s.MarkOutPoint = v[7];
    s.ShowPoint = Whole(v[8]);
    s.VornRed = Number(v[11]);
    s.VornGreen = Number(v[12]);
    s.VornBlue = Whole(v[13]);
    s.NiceRed = Number(v[14]);
    s.NiceGreen = Number(v[15]);
    s.NiceBlue = Whole(v[16]);
    s.LinkRed = Number(v[17]);
    s.LinkGreen = Number(v[18]);
    s.LinkBlue = Whole(v[19]);
    s.BackRed = Number(v[20]);
    s.BackGreen = Number(v[21]);
    s.BackBlue = Whole(v[22]);
}

// Whatever happens, `settings` is filled: from the file on true, with the defaults on false.
bool LoadSettingsFile(ChartSettings& settings, const QString& path) {
    const ChartSettings defaults = DefaultChartSettings();
    const SafeFile::Kind kind = SafeFile::Probe(path);
    // Writing is tried only for a missing file. When it succeeds, the new file is read back below
    // like any other, so a first start also returns true.
    if (kind == SafeFile::Kind::Refused ||
        (kind == SafeFile::Kind::Missing &&
         !SafeFile::WriteWhole(path, SettingsFileBytes(defaults)))) {
        settings = defaults;
        return false;
    }
    // Reads no more than the lines the parser uses. A shorter file is no failure, as the parser
    // fills the gaps.
    const auto lines = SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(kSettingsLines));
    if (!lines) {
        settings = defaults;
        return false;
    }
    ParseSettingsLines(*lines, settings);
    return true;
}

// Builds the whole content anew from the settings, so extra lines or renamed keys in an earlier
// file are not carried over.
bool SaveSettingsFile(const ChartSettings& settings, const QString& path) {
    return bool(SafeFile::WriteWhole(path, SettingsFileBytes(settings)));
}

}  // namespace Star
