// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

// hwlogs.ini, beside hwhistory.csv: what the history knows of each log's person.
//   version=1
//   [log 1]
//   name=紀錄檔 1
//   sex=1                 1 男性, 2 女性
//   method=0              list index 0 to 4 of the main window's methods
//   goal=68.5             kilograms, or no line for no goal
// UTF-8 without a BOM, CR LF line ends. Keys it does not know are kept as they are, so a
// later version's file survives a save by this one.

inline const QString kLogInfoFile = QStringLiteral("hwlogs.ini");
inline constexpr int kLogInfoVersion = 1;
inline constexpr int kLogNameMax = 40;  // characters

struct LogInfo {
    int Log = 1;
    QString Name;     // empty: the default name
    int Sex = 0;      // 0: not known
    int Method = -1;  // -1: not known
    std::optional<double> Goal;
    QList<QByteArray> Other;  // lines of keys this version does not know
};

struct LogInfoRead {
    bool Ok = false;            // false: the file is there but could not be read
    bool Missing = false;       // no file (a history from before the file, or none yet)
    std::vector<LogInfo> Logs;  // by log number
    QString Problem;            // why it could not be read, for the user
};

// The file beside a history file.
QString LogInfoPath(const QString& historyPath);
LogInfoRead ReadLogInfo(const QString& path = kLogInfoFile);
QByteArray LogInfoBytes(const std::vector<LogInfo>& logs);
// Replaces the file through the safe save; false with `problem` set when it was not written.
bool SaveLogInfo(const std::vector<LogInfo>& logs, QString& problem,
                 const QString& path = kLogInfoFile);

// The log's facts, or those of a log the file does not hold (Sex 0, Method -1, no goal).
LogInfo InfoOf(const std::vector<LogInfo>& logs, int log);
// Replaces or adds the log's facts, kept in log order.
void SetInfo(std::vector<LogInfo>& logs, const LogInfo& info);

// 「紀錄檔 1」 until the user names it.
QString DefaultLogName(int log);
QString LogName(const LogInfo& info);
// A name the user typed, trimmed; empty when it cannot be a name (only blanks, too long,
// a line break or another control character).
QString CleanLogName(const QString& typed);
