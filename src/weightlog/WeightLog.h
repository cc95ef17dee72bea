// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <vector>

#include <QByteArray>
#include <QString>

// The weight log: 30 entries, entry 1 (index 0) the newest.
struct WeightLogEntry {
    QByteArray LogDate{"0"};  // "yyyy/mm/dd", or "0" for an empty entry; kept as read
    double LogHeight = 0;
    float LogWeight = 0;  // single precision
    friend bool operator==(const WeightLogEntry&, const WeightLogEntry&) = default;
};

inline constexpr int kLogLength = 30;
using WeightLog = std::array<WeightLogEntry, kLogLength>;

inline const QString kWeightLogFile = QStringLiteral("hwdata.csv");

// The file form: 30 lines "n,date,height,weight" ended by CR LF.
QByteArray WeightLogBytes(const WeightLog& log);
// Fills all 30 entries from the lines read; missing lines or fields give empty values.
void ParseWeightLog(const std::vector<QByteArray>& lines, WeightLog& log);

// The number (from 1) of the first line whose content a save would lose, 0 when none has.
int FirstUnsavableLine(const std::vector<QByteArray>& lines);

// Creates the file with 30 empty entries when it is missing, then reads its first 30 lines.
// False when the file cannot be created or read, is not a regular file or is too large
// (SafeFile); the log is then left as it was. `unsavableLine`, when given, receives
// FirstUnsavableLine of the lines read: the log is loaded leniently all the same.
bool LoadWeightLog(WeightLog& log, const QString& path = kWeightLogFile,
                   int* unsavableLine = nullptr);
// Replaces the file atomically. False when it cannot be written; the old file stays whole.
bool SaveWeightLog(const WeightLog& log, const QString& path = kWeightLogFile);
