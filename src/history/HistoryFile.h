// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QByteArray>
#include <QDate>
#include <QString>

// hwhistory.csv: every entry ever recorded, beside the 30-day log, which forgets.
//   date,height_cm,weight_kg,log            header line
//   2026-12-25,170,62.5,1                   one line per recorded day, oldest first
// UTF-8 without a BOM, CR LF line ends, the numbers in the log's number-to-text form.
// Log numbers start at 1 and grow by one with every new log; at most one line per date
// within one log.

struct HistoryEntry {
    QDate Date;
    double Height = 0;
    float Weight = 0;  // single precision, as the log holds it
    int Log = 1;
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

inline const QString kHistoryFile = QStringLiteral("hwhistory.csv");

struct HistoryRead {
    bool Ok = false;
    std::vector<HistoryEntry> Entries;  // file order: by date, oldest first
    int BadLine = 0;                    // 1-based line that is not a valid entry, or 0
    QString Problem;  // why it could not be read, for the user: 「第 5 行的日期無法讀取」
    int CurrentLog() const;  // the highest log number, 1 for an empty history
};

// A missing file reads as an empty history.
HistoryRead ReadHistory(const QString& path = kHistoryFile);
// The plain form: header, then the entries ordered by date (then log).
QByteArray HistoryBytes(const std::vector<HistoryEntry>& entries);

// The system's text for an errno, for the user; 0 says that the system gave no reason.
QString HistorySystemProblem(int error);

// `history` with the entries of `added` that it lacks: an entry whose date `history` already
// holds within the same log is left out, so what was recorded first is what stays.
std::vector<HistoryEntry> MergeHistory(std::vector<HistoryEntry> history,
                                       const std::vector<HistoryEntry>& added);

// What a recording does to the history, after hwdata.csv was saved.
struct HistoryUpdate {
    // The entries of hwdata.csv with a readable date, as they were before this recording
    // (their Log is set here).
    std::vector<HistoryEntry> Logged;
    HistoryEntry Today;   // its Log is set here
    bool NewLog = false;  // today's entry starts the next log
};

struct HistorySave {
    bool Ok = false;
    int Log = 0;      // the log today's entry went into, once saved
    int BadLine = 0;  // as in HistoryRead
    QString Problem;  // why the history was left as it was, for the user
};

// Reads the whole history, merges in the logged entries under the current log number and
// today's entry under the current or the next one, and replaces the file atomically. A
// history that cannot be read entirely, or that would grow past the byte bound, is left
// untouched.
HistorySave UpdateHistory(const HistoryUpdate& update, const QString& path = kHistoryFile);
