// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QString>

#include "common/FileError.h"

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

// Nine digits: far beyond any count of new logs, and the next one still fits an int.
inline constexpr int kMaxLog = 999'999'999;

inline const QString kHistoryFile = QStringLiteral("hwhistory.csv");

struct HistoryRead {
    bool Ok = false;
    std::vector<HistoryEntry> Entries;  // file order: by date, oldest first
    int BadLine = 0;                    // 1-based line that is not a valid entry, or 0
    QString Problem;  // why it could not be read, for the user: 「第 5 行的日期格式不正確」
    std::optional<FileError> Error;  // when the file itself failed; Problem is its text
    int CurrentLog() const;          // the highest log number, 1 for an empty history
};

// A weighing the history takes: 50 to 300 cm and 1 to 500 kg. On reading, a line outside
// them is refused like one that does not read; a log entry outside them is not merged.
bool HistoryWeighing(double height, double weight);

// A missing file reads as an empty history.
HistoryRead ReadHistory(const QString& path = kHistoryFile);
// The reading of a history file's bytes. Its lines are read in parts side by side, split at
// the first line start from each of `cuts` (byte offsets); none: in one pass. ReadHistory
// cuts a large file in a few parts. The cuts never change the result.
HistoryRead ReadHistoryBytes(std::string_view bytes, const std::vector<std::size_t>& cuts = {});
// The plain form: header, then the entries ordered by date (then log).
QByteArray HistoryBytes(const std::vector<HistoryEntry>& entries);

// The log is one person's (the recording asks for a new log, the history tells logs apart): a
// height that does not fit the newest entry's is another person.
inline bool AnotherPerson(double loggedHeight, double height) {
    constexpr double kUpperHeightFactor = 1.02;
    constexpr double kLowerHeightFactor = 0.985;
    return loggedHeight > height * kUpperHeightFactor ||
           (loggedHeight != 0 && loggedHeight < height * kLowerHeightFactor);
}

// The log number of the log that hwdata.csv holds, told by its content, so that hwdata.csv
// keeps its form: `logged` is what hwdata.csv holds (its Log unused), `history` what the
// history holds. The log of an entry the history holds with the same date, height and weight
// is that log (the highest such one when several are). A log none of whose entries the history
// holds never reached it: it is the highest log when its first day's height fits that log's
// last by the new-log rule, else a new log with the next number. An empty log belongs to the
// highest log (1 for an empty history).
int CurrentLogOf(const std::vector<HistoryEntry>& history, const std::vector<HistoryEntry>& logged);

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

// A waiting day (hwpending.csv) whose date the history already held in that log with another
// value: the history's stays, and the user is told both.
struct WaitingKept {
    HistoryEntry Held;
    HistoryEntry Waiting;
};

struct HistorySave {
    bool Ok = false;
    int BadLine = 0;  // as in HistoryRead
    QString Problem;  // why the history was left as it was, for the user
    // Set when the history already held today's date in the log with another value: that
    // entry, which stays; today's is only in hwdata.csv.
    std::optional<HistoryEntry> Kept;
    // When Ok: the history as it now is, in date order, so that the next step of the same
    // click need not read it again.
    std::vector<HistoryEntry> Entries;
    std::vector<WaitingKept> KeptWaiting;  // set when the save took hwpending.csv in
};

// hwpending.csv, beside hwhistory.csv: the days a recording dropped from a full hwdata.csv
// while the history could not take them, in the history's form, each under the log it was
// told then. Every history save takes them in first (TakeWaiting), and the file is removed
// once that save succeeded (ClearWaiting).
inline const QString kWaitingFile = QStringLiteral("hwpending.csv");

// hwpending.csv in the folder of `historyPath` (where a linked history's link lies).
QString WaitingPathOf(const QString& historyPath);

// Adds `dropped` to hwpending.csv beside `historyPath`. Their log is CurrentLogOf with
// `logged` (hwdata.csv's days) over the history when it reads, else over the days waiting
// already. Not Ok, with the reason, when hwpending.csv cannot be read or written; a new file
// takes the mode of `modeOf`.
HistorySave KeepWaiting(const std::vector<HistoryEntry>& dropped,
                        const std::vector<HistoryEntry>& logged, const QString& historyPath,
                        const QString& modeOf = {});

struct WaitingDays {
    bool Present = false;               // hwpending.csv was read and holds days to take in
    QString Problem;                    // why it could not be read; it is then left alone
    std::vector<HistoryEntry> Entries;  // under the log they belong to
    std::vector<WaitingKept> Kept;      // days the history holds with another value
};

// The days waiting beside `historyPath`, for a save of `history`: they were hwdata.csv's
// days, so they go under the log CurrentLogOf tells with `logged` (hwdata.csv's days now).
WaitingDays TakeWaiting(const std::vector<HistoryEntry>& history,
                        const std::vector<HistoryEntry>& logged, const QString& historyPath);

// After a history save that took the waiting days in: hwpending.csv goes. A file that cannot
// be removed is taken in again by the next save, which finds its days there already.
void ClearWaiting(const QString& historyPath);

// The 說明 box's words for WaitingKept entries (empty when there are none).
QString WaitingKeptText(const std::vector<WaitingKept>& kept);

// Before hwdata.csv loses entries (a new log replaces it, a recording drops its last): the
// history takes every logged entry it lacks, under the log of CurrentLogOf, and is written
// only when it lacked some. Not Ok when it cannot be read or written: the entries are then
// in hwdata.csv alone, which must not lose them.
HistorySave KeepLoggedInHistory(const std::vector<HistoryEntry>& logged,
                                const QString& path = kHistoryFile, const QString& modeOf = {});

// Reads the whole history, merges in the logged entries under the log of CurrentLogOf (of
// today's entry alone when the log holds no weighing) and
// today's entry under that log or the next one, and replaces the file atomically. A day that
// log holds already keeps its value (HistorySave::Kept). A history that cannot be read
// entirely, or that would grow past the byte bound, is left untouched. Either way a new
// history takes the mode of `modeOf` (hwdata.csv, whose weights it holds too).
// `known`, when given, is the history as the click's KeepLoggedInHistory left it (its
// HistorySave::Entries, taken): the file is then not read again.
HistorySave UpdateHistory(const HistoryUpdate& update, const QString& path = kHistoryFile,
                          const QString& modeOf = {}, std::vector<HistoryEntry>* known = nullptr);
