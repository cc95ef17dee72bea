// SPDX-License-Identifier: GPL-3.0-or-later
#include "weightlog/WeightLog.h"

#include <algorithm>
#include <string_view>

#include "common/NumberText.h"
#include "common/Rounding.h"
#include "common/SafeFile.h"

namespace {

// Splits one line into its fields. A line cut short keeps the fields it has: with one
// comma the rest of the line is the date, with two the rest after the second is the
// height, so that the next save writes back exactly what was read and adds ",0" fields.
WeightLogEntry ParseLine(const QByteArray& line) {
    WeightLogEntry entry;
    const qsizetype p1 = line.indexOf(',');
    if (p1 < 0) return entry;
    const qsizetype p2 = line.indexOf(',', p1 + 1);
    if (p2 < 0) {
        entry.LogDate = line.mid(p1 + 1);
        return entry;
    }
    entry.LogDate = line.mid(p1 + 1, p2 - p1 - 1);
    const qsizetype p3 = line.indexOf(',', p2 + 1);
    if (p3 < 0) {
        entry.LogHeight = NumberText::ParseLeadingNumber(line.mid(p2 + 1));
        return entry;
    }
    entry.LogHeight = NumberText::ParseLeadingNumber(line.mid(p2 + 1, p3 - p2 - 1));
    entry.LogWeight = Rounding::ToSingle(NumberText::ParseLeadingNumber(line.mid(p3 + 1)));
    return entry;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Something other than blanks, and no number at its start: a save would write 0 for it.
bool TextWithoutNumber(const QByteArray& field) {
    const bool blank = std::all_of(field.cbegin(), field.cend(), IsBlank);
    return !blank && !NumberText::HasLeadingNumber(
                         std::string_view(field.constData(), std::size_t(field.size())));
}

// A save writes the entry number afresh, the date as read and the height and weight as the
// numbers read from them. A line therefore loses content when it
//  - is not empty and has fewer than three commas: its fields run together (";" between
//    them, decimal commas, a line cut short) and the save would split them elsewhere;
//  - has a height or weight field that holds something other than blanks but no leading
//    number ("\"170\"", a header's "Größe"): the save would write 0 for it;
//  - holds a NUL byte (UTF-16 text, a damaged file).
// Everything else is read leniently and loses nothing that matters: lines missing from a
// short file, empty lines and entries, an empty height or weight, a number followed by
// other text ("60kg", "60,5" after the third comma), a date that does not read.
bool Unsavable(const QByteArray& line) {
    if (line.contains('\0')) return true;
    if (line.isEmpty()) return false;
    const qsizetype p1 = line.indexOf(',');
    const qsizetype p2 = p1 < 0 ? -1 : line.indexOf(',', p1 + 1);
    const qsizetype p3 = p2 < 0 ? -1 : line.indexOf(',', p2 + 1);
    if (p3 < 0) return true;
    return TextWithoutNumber(line.mid(p2 + 1, p3 - p2 - 1)) || TextWithoutNumber(line.mid(p3 + 1));
}

}  // namespace

int FirstUnsavableLine(const std::vector<QByteArray>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Unsavable(lines[i])) return int(i) + 1;
    }
    return 0;
}

QByteArray WeightLogBytes(const WeightLog& log) {
    QByteArray bytes;
    for (int i = 0; i < kLogLength; ++i) {
        const WeightLogEntry& e = log[std::size_t(i)];
        bytes += QByteArray::number(i + 1);
        bytes += ',';
        bytes += e.LogDate;
        bytes += ',';
        bytes += NumberText::FormatDouble(e.LogHeight);
        bytes += ',';
        bytes += NumberText::FormatSingle(e.LogWeight);
        bytes += "\r\n";
    }
    return bytes;
}

void ParseWeightLog(const std::vector<QByteArray>& lines, WeightLog& log) {
    for (std::size_t i = 0; i < log.size(); ++i) {
        log[i] = i < lines.size() ? ParseLine(lines[i]) : WeightLogEntry{};
    }
}

bool LoadWeightLog(WeightLog& log, const QString& path, int* unsavableLine) {
    switch (SafeFile::Probe(path)) {
        case SafeFile::Kind::Refused:
            return false;
        case SafeFile::Kind::Missing:
            if (!SafeFile::WriteWhole(path, WeightLogBytes(WeightLog{}))) return false;
            break;
        case SafeFile::Kind::Regular:
            break;
    }
    const auto lines = SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(kLogLength));
    if (!lines) return false;
    WeightLog loaded;
    ParseWeightLog(*lines, loaded);
    log = loaded;
    if (unsavableLine) *unsavableLine = FirstUnsavableLine(*lines);
    return true;
}

bool SaveWeightLog(const WeightLog& log, const QString& path) {
    return bool(SafeFile::WriteWhole(path, WeightLogBytes(log)));
}
