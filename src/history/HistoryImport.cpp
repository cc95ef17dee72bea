// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryImport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "common/NumberText.h"
#include "common/Rounding.h"
#include "common/SafeFile.h"

namespace {

using WeightTable::Row;

// The same weight, to the tenth: 62.5 from a table and the 62.5f the history holds.
bool SameTenth(double a, double b) {
    // Each value is rounded to a whole number of tenths first, so what counts is the tenth it
    // falls in, not the distance: 62.46 and 62.54 both give 625 and match, while 62.44 gives 624
    // and does not match 62.46.
    const double ta = a * 10;
    const double tb = b * 10;
    return std::round(ta) == std::round(tb);
}

// The text goes in last, so a percent sign and digit inside it would not be taken for a
// placeholder of this pattern.
QString LineText(int line, const QString& what) {
    return QStringLiteral("第 %1 行：%2").arg(line).arg(what);
}

QString Kilograms(double weight) {
    return QStringLiteral("%1 公斤").arg(NumberText::DoubleText(weight));
}

// Earlier in the day first; a row without a time keeps its place in the file.
bool EarlierInDay(const Row* a, const Row* b) {
    // A negative Seconds marks a row without a time; 0 counts as a time. Equal times fall through
    // to the line order.
    if (a->Seconds >= 0 && b->Seconds >= 0 && a->Seconds != b->Seconds)
        return a->Seconds < b->Seconds;
    return a->Line < b->Line;
}

}  // namespace

// Settles the target log, indexes the history by log and date, groups the rows the same way, then
// decides day by day on a copy of the history. Each row of the table ends in exactly one of Added,
// Existing, Different or Bad; Replaced counts a part of Different. A refusal returns Ok false with
// nothing filled in but Problem.
ImportResult PlanImport(const std::vector<HistoryEntry>& history, int currentLog,
                        const WeightTable::Table& table, const ImportChoice& choice,
                        const QDate& today) {
    ImportResult result;
    if (!table.Ok) {
        result.Problem = table.Problem;
        return result;
    }
    if (table.NeedsDayOrder) {
        result.Problem = QStringLiteral("無法判斷日期是日/月/年還是月/日/年");
        return result;
    }
    // Starts at 0, not 1, so that an empty history can be told from one that holds log 1; a new
    // log then gets number 1 in an empty history.
    int highest = 0;
    for (const HistoryEntry& e : history) highest = std::max(highest, e.Log);
    int target = std::max(currentLog, 1);
    switch (choice.Into) {
        case ImportChoice::Target::Default:
            break;
        case ImportChoice::Target::Log:
            target = choice.Log;
            // An empty history has the log 1 to come.
            if (target < 1 || (target > highest && !(highest == 0 && target == 1))) {
                result.Problem = QStringLiteral("沒有紀錄檔 %1").arg(choice.Log);
                return result;
            }
            break;
        case ImportChoice::Target::NewLog:
            target = highest + 1;
            break;
    }
    // A log named by the choice, or a new one, overrides the file's log column: all rows then
    // share one log, and rows of one date from different logs compete for the same day.
    const bool ownLogs = choice.Into == ImportChoice::Target::Default && table.HasLog;

    // The newest height of each log, for rows without one.
    std::map<int, std::pair<QDate, double>> newestHeight;
    // The positions also hold for the copy in `entries`, because the loop below only appends to it
    // and the sort by date waits until the loop is over.
    std::map<std::pair<int, QDate>, std::size_t> held;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const HistoryEntry& e = history[i];
        held[{e.Log, e.Date}] = i;
        auto& newest = newestHeight[e.Log];
        // A log seen for the first time has an invalid date here and takes the entry at once.
        // After that the later date wins, so the history's order does not matter.
        if (!newest.first.isValid() || e.Date >= newest.first) newest = {e.Date, e.Height};
    }

    result.Bad = table.Bad;

    // The rows that may go in, by log and date.
    std::map<std::pair<int, QDate>, std::vector<const Row*>> days;
    for (const Row& row : table.Rows) {
        if (row.Date > today) {
            result.Bad.push_back({row.Line, LineText(row.Line, QStringLiteral("日期在今天之後"))});
            continue;
        }
        days[{ownLogs ? row.Log : target, row.Date}].push_back(&row);
    }

    std::vector<HistoryEntry> entries = history;
    std::vector<int> logs;
    // The map yields the days by log, then by date, and each day once, so `held` need not learn of
    // entries added on the way.
    for (auto& [key, rows] : days) {
        const int log = key.first;
        std::stable_sort(rows.begin(), rows.end(), EarlierInDay);
        const Row& taken = *rows.front();
        // A tracker that weighs twice a day: the first weight of the day is the day's.
        for (std::size_t i = 1; i < rows.size(); ++i) {
            // Compared with the day's chosen row, not with the history: 70.0, 70.0 and 71.2 on one
            // day give one chosen row, one Existing and one Different. The last never gets in,
            // even with Replace.
            const Row& other = *rows[i];
            if (SameTenth(other.Weight, taken.Weight)) {
                ++result.Existing;
                result.Lines.push_back(
                    {other.Line,
                     LineText(other.Line,
                              QStringLiteral("已存在（同一天的第 %1 行）").arg(taken.Line))});
            } else {
                ++result.Different;
                result.Lines.push_back(
                    {other.Line, LineText(other.Line, QStringLiteral("同一天已有另一筆體重"))});
            }
        }
        // 0 means no height. The row's own comes first, then the one given for the import, then
        // the log's newest in the history; heights from other rows of the table are not used.
        double height = taken.Height;
        if (height == 0) height = choice.Height;
        if (height == 0) {
            const auto it = newestHeight.find(log);
            if (it != newestHeight.end()) height = it->second.second;
        }
        if (height == 0) {
            // One row without a height stops the whole import, so the counts and lines gathered so
            // far are dropped. Problem is set after the reset, which would clear it.
            result = {};
            result.Problem =
                QStringLiteral("第 %1 行沒有身高，紀錄檔 %2 也沒有身高可用：請指定身高")
                    .arg(taken.Line)
                    .arg(log);
            return result;
        }
        if (std::find(logs.begin(), logs.end(), log) == logs.end()) logs.push_back(log);
        const HistoryEntry entry{key.second, height, Rounding::ToSingle(taken.Weight), log};
        const auto at = held.find(key);
        if (at == held.end()) {
            ++result.Added;
            entries.push_back(entry);
            result.Inserted.push_back(entry);
            continue;
        }
        // A reference into the vector: nothing may be appended to `entries` while it is in use,
        // since growth could move the elements.
        HistoryEntry& old = entries[at->second];
        // With the same weight the held entry stays entirely as it is, even when the row gives
        // another height.
        if (SameTenth(taken.Weight, double(old.Weight))) {
            ++result.Existing;
            result.Lines.push_back({taken.Line, LineText(taken.Line, QStringLiteral("已存在"))});
            continue;
        }
        ++result.Different;
        if (choice.Replace) {
            ++result.Replaced;
            result.Lines.push_back(
                {taken.Line, LineText(taken.Line, QStringLiteral("不同，已取代紀錄中的 %1")
                                                      .arg(Kilograms(double(old.Weight))))});
            // The old entry is saved, and its weight quoted in the line above, before the
            // assignment below overwrites it.
            result.Removed.push_back(old);
            // A row without a height of its own keeps the height recorded that day.
            old = {old.Date, taken.Height != 0 ? taken.Height : old.Height, entry.Weight, log};
            // Taken from the updated entry, not from `entry`, whose height may be a fallback the
            // history did not take.
            result.Inserted.push_back(old);
        } else {
            result.Lines.push_back(
                {taken.Line, LineText(taken.Line, QStringLiteral("不同，保留紀錄中的 %1")
                                                      .arg(Kilograms(double(old.Weight))))});
        }
    }
    std::sort(logs.begin(), logs.end());
    std::stable_sort(result.Bad.begin(), result.Bad.end(),
                     [](const auto& a, const auto& b) { return a.Line < b.Line; });
    result.Unreadable = int(result.Bad.size());
    result.Lines.insert(result.Lines.end(), result.Bad.begin(), result.Bad.end());
    // When no row was accepted, the target still names the log for the summary.
    result.Logs = logs.empty() ? std::vector<int>{target} : logs;
    std::stable_sort(result.Lines.begin(), result.Lines.end(),
                     [](const auto& a, const auto& b) { return a.Line < b.Line; });
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::pair(a.Date, a.Log) < std::pair(b.Date, b.Log);
    });
    result.Entries = std::move(entries);
    // Checked only when something changes, so an import whose rows are all there already is not
    // refused for size.
    if (result.Changes() && HistoryBytes(result.Entries).size() > SafeFile::kMaxReadBytes) {
        // The count is needed for the message and would be lost in the reset.
        const int added = result.Added;
        result = {};
        result.Problem =
            QStringLiteral("加入 %1 筆後，%2 將超過 4 MB").arg(added).arg(kHistoryFile);
        return result;
    }
    // Ok means the plan was worked out, not that it adds anything; with nothing but unreadable
    // rows it is still Ok, and Succeeded() is false.
    result.Ok = true;
    return result;
}

// Different includes the replaced entries, which get no figure of their own. Several logs are
// joined by commas, as in "log 1,3".
QString ImportSummary(const ImportResult& result) {
    QStringList logs;
    for (int log : result.Logs) logs << QString::number(log);
    return QStringLiteral("imported %1, already there %2, different %3, unreadable %4, log %5")
        .arg(result.Added)
        .arg(result.Existing)
        .arg(result.Different)
        .arg(result.Unreadable)
        .arg(logs.join(QLatin1Char(',')));
}
