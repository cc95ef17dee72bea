// SPDX-License-Identifier: GPL-3.0-or-later
#include "weightlog/WeightLog.h"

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

}  // namespace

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

bool LoadWeightLog(WeightLog& log, const QString& path) {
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
    return true;
}

bool SaveWeightLog(const WeightLog& log, const QString& path) {
    return SafeFile::WriteWhole(path, WeightLogBytes(log));
}
