// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QDate>
#include <QString>

#include "history/HistoryFile.h"
#include "history/WeightTable.h"

// What an import of a weight table does to the history, worked out before anything is saved:
// the history after it, and for every line of the file that is not added, why.
struct ImportChoice {
    enum class Target {
        Default,  // the current log; a file with a log column keeps its own log numbers
        Log,      // the log `Log`
        NewLog,   // the log after the highest
    };
    Target Into = Target::Default;
    int Log = 0;
    double Height = 0;     // for rows without a height; 0: the target log's newest height
    bool Replace = false;  // a date held with another weight takes the file's weight
};

struct ImportResult {
    bool Ok = false;
    QString Problem;  // why nothing is imported: 「找不到日期欄」
    int Added = 0;
    int Existing = 0;   // 已存在: the same weight, to the tenth, on a date already held
    int Different = 0;  // 不同: another weight on a date already held (replaced or kept)
    int Replaced = 0;   // of the different ones, those that took the file's weight
    int Unreadable = 0;
    std::vector<int> Logs;  // the logs the rows go into
    // Every unreadable, held or different line, in line order: 「第 41 行：已存在」.
    std::vector<WeightTable::Unreadable> Lines;
    std::vector<WeightTable::Unreadable> Bad;  // of those, the unreadable ones
    std::vector<HistoryEntry> Entries;         // the whole history afterwards, in date order
    // The change itself: the entries that go (a replaced weight's old entry) and that come.
    std::vector<HistoryEntry> Removed;
    std::vector<HistoryEntry> Inserted;
    bool Changes() const { return Added + Replaced > 0; }
    // Something was imported, or every row was already there: what scripts count as done.
    bool Succeeded() const {
        return Ok && (Changes() || (Existing > 0 && Different == 0 && Added == 0));
    }
};

// `currentLog` is the log hwdata.csv holds. Dates after `today` are refused: they would stop
// every recording until that day.
ImportResult PlanImport(const std::vector<HistoryEntry>& history, int currentLog,
                        const WeightTable::Table& table, const ImportChoice& choice,
                        const QDate& today);

// "imported 912, already there 3, different 1, unreadable 2, log 1"
QString ImportSummary(const ImportResult& result);
