// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryChange.h"

#include <algorithm>
#include <utility>

#include "assessment/AssessmentState.h"
#include "common/NumberText.h"
#include "common/Rounding.h"

namespace HistoryChange {

namespace {

// As the main window's boxes take them.
constexpr int kMaxNumberChars = 5;

// Orders by date first and log second, the order Apply and Holds expect of the entries. Height and
// weight take no part, so two entries with the same date and log count as equal here.
bool Earlier(const HistoryEntry& a, const HistoryEntry& b) {
    return std::pair(a.Date, a.Log) < std::pair(b.Date, b.Log);
}

// The identity of an entry: a log holds at most one entry per date, whatever its height and
// weight.
bool SameDay(const HistoryEntry& a, const HistoryEntry& b) {
    return a.Date == b.Date && a.Log == b.Log;
}

// Binary search, so `entries` must already be in the order of Earlier. The zero height and weight
// in the key are never compared.
bool Holds(const std::vector<HistoryEntry>& entries, int log, const QDate& date) {
    const HistoryEntry key{date, 0, 0, log};
    const auto at = std::lower_bound(entries.begin(), entries.end(), key, Earlier);
    return at != entries.end() && SameDay(*at, key);
}

// Looks at length and characters only: an empty text and "1.2.3" both pass, and the range check of
// the caller decides on the parsed number.
bool NumberChars(const QString& text) {
    if (text.size() > kMaxNumberChars) return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
    });
}

std::vector<HistoryEntry> Sorted(std::vector<HistoryEntry> entries) {
    std::sort(entries.begin(), entries.end(), Earlier);
    return entries;
}

QString Held(int log, const QDate& date) {
    return QStringLiteral("紀錄檔 %1 已有 %2 的資料").arg(log).arg(DateText(date));
}

}  // namespace

QString DateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

Delta Inverse(const Delta& delta) {
    return {delta.Added, delta.Removed};
}

// Merges three ordered lists in one pass, with `r` and `a` as cursors that only move forward. With
// entries on days 1, 3 and 5 of one log, removing 3 and adding 4 gives 1, 4, 5: 3 is skipped, and
// 4 goes out just before 5.
std::optional<std::vector<HistoryEntry>> Apply(const std::vector<HistoryEntry>& entries,
                                               const Delta& delta) {
    const std::vector<HistoryEntry> removed = Sorted(delta.Removed);
    const std::vector<HistoryEntry> added = Sorted(delta.Added);
    // Two additions with the same date and log are neighbours once sorted, so comparing neighbours
    // finds them all.
    for (std::size_t i = 1; i < added.size(); ++i) {
        if (SameDay(added[i - 1], added[i])) return std::nullopt;
    }
    std::vector<HistoryEntry> out;
    out.reserve(entries.size() + added.size());
    std::size_t r = 0;
    std::size_t a = 0;
    for (const HistoryEntry& e : entries) {
        while (a < added.size() && Earlier(added[a], e)) out.push_back(added[a++]);
        // The removal is tested before the clash with an addition, so an edit that keeps its date
        // works: the old entry is skipped, and its replacement is written before the next later
        // entry or after the loop.
        if (r < removed.size() && SameDay(removed[r], e)) {
            if (!(removed[r] == e)) return std::nullopt;  // changed since the plan
            ++r;
            continue;
        }
        // This entry stays, so an addition with its date and log would be a duplicate.
        if (a < added.size() && SameDay(added[a], e)) return std::nullopt;
        out.push_back(e);
    }
    // A removal that matched no entry holds the cursor back, so anything left over means the delta
    // does not fit.
    if (r != removed.size()) return std::nullopt;
    while (a < added.size()) out.push_back(added[a++]);
    return out;
}

std::optional<QDate> ReadDate(const QString& text) {
    // The length comes first because the fixed positions below are read without further checks.
    if (text.size() != 10) return std::nullopt;
    const QChar sep = text[4];
    if ((sep != QLatin1Char('/') && sep != QLatin1Char('-')) || text[7] != sep) {
        return std::nullopt;
    }
    // Only ASCII digits pass, which keeps out signs and spaces that toInt would accept.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return std::nullopt;
    }
    const int year = text.mid(0, 4).toInt();
    const QDate date(year, text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    // QDate knows the calendar, so 2023-02-29 is refused although its form is right.
    if (year < 1 || !date.isValid()) return std::nullopt;
    return date;
}

QString HeightRefusal(const QString& text) {
    if (!NumberChars(text)) return QStringLiteral("身高只能輸入數字和小數點，最多五個字元");
    const double height = NumberText::ParseLeadingNumber(text);
    if (height < kLowestHeight || height > kHighestHeight) {
        return QStringLiteral("身高必須在 135 到 210 公分之間");
    }
    return {};
}

QString WeightRefusal(const QString& text) {
    if (!NumberChars(text)) return QStringLiteral("體重只能輸入數字和小數點，最多五個字元");
    const double weight = NumberText::ParseLeadingNumber(text);
    if (weight < kLowestWeight || weight > kHighestWeight) {
        return QStringLiteral("體重必須在 25 到 250 公斤之間");
    }
    return {};
}

QString DateRefusal(const std::vector<HistoryEntry>& entries, int log, const QString& text,
                    const QDate& today, const std::optional<QDate>& self) {
    const auto date = ReadDate(text);
    if (!date) return QStringLiteral("日期無法讀取，請輸入 yyyy/mm/dd 或 yyyy-mm-dd");
    if (*date > today) return QStringLiteral("日期不可晚於今天");
    // An edited entry may keep its own date. Without `self` the optionals differ, so the lookup is
    // made for every new entry.
    if (self != date && Holds(entries, log, *date)) return Held(log, *date);
    return {};
}

Plan Edit(const std::vector<HistoryEntry>& entries, const HistoryEntry& entry, Column column,
          const QString& text, const QDate& today) {
    Plan plan;
    HistoryEntry changed = entry;
    switch (column) {
        case Column::Date:
            plan.Refusal = DateRefusal(entries, entry.Log, text, today, entry.Date);
            // The dereference relies on DateRefusal having read the same text successfully.
            if (plan.Refusal.isEmpty()) changed.Date = *ReadDate(text);
            break;
        case Column::Height:
            plan.Refusal = HeightRefusal(text);
            if (plan.Refusal.isEmpty()) changed.Height = NumberText::ParseLeadingNumber(text);
            break;
        case Column::Weight:
            plan.Refusal = WeightRefusal(text);
            if (plan.Refusal.isEmpty()) {
                changed.Weight = Rounding::ToSingle(NumberText::ParseLeadingNumber(text));
            }
            break;
    }
    // Retyping the value already held leaves both the change and the refusal empty.
    if (plan.Refusal.isEmpty() && !(changed == entry)) plan.Change = {{entry}, {changed}};
    return plan;
}

// Nothing is looked up here; Apply finds out whether the chosen entries are still there unchanged.
Plan Delete(const std::vector<HistoryEntry>&, const std::vector<HistoryEntry>& chosen) {
    return {{chosen, {}}, {}};
}

Plan Add(const std::vector<HistoryEntry>& entries, int log, const QString& date,
         const QString& height, const QString& weight, const QDate& today) {
    Plan plan;
    // The first refusal wins, in the order date, height, weight.
    plan.Refusal = DateRefusal(entries, log, date, today);
    if (plan.Refusal.isEmpty()) plan.Refusal = HeightRefusal(height);
    if (plan.Refusal.isEmpty()) plan.Refusal = WeightRefusal(weight);
    if (!plan.Refusal.isEmpty()) return plan;
    const HistoryEntry entry{*ReadDate(date), NumberText::ParseLeadingNumber(height),
                             Rounding::ToSingle(NumberText::ParseLeadingNumber(weight)), log};
    plan.Change.Added = {entry};
    return plan;
}

Plan Move(const std::vector<HistoryEntry>& entries, const std::vector<HistoryEntry>& chosen,
          int target) {
    Plan plan;
    QStringList held;
    // Sorting puts the held dates in the message in date order.
    for (const HistoryEntry& e : Sorted(chosen)) {
        // Entries already in the target log are passed over silently, or they would be reported as
        // held by themselves.
        if (e.Log == target) continue;
        if (Holds(entries, target, e.Date)) {
            held << DateText(e.Date);
            continue;
        }
        plan.Change.Removed.push_back(e);
        HistoryEntry moved = e;
        moved.Log = target;
        plan.Change.Added.push_back(moved);
    }
    if (!held.isEmpty()) {
        plan.Refusal = QStringLiteral("紀錄檔 %1 已有 %2 的資料，這些紀錄未移動")
                           .arg(target)
                           .arg(held.join(QStringLiteral("、")));
    }
    return plan;
}

int NextLog(const std::vector<HistoryEntry>& entries) {
    // Starting from 0 makes the first log 1 when there are no entries. Gaps are not filled: logs 1
    // and 4 give 5.
    int highest = 0;
    for (const HistoryEntry& e : entries) highest = std::max(highest, e.Log);
    return highest + 1;
}

int FutureCount(const std::vector<HistoryEntry>& entries, int log, const QDate& today) {
    return int(std::count_if(entries.begin(), entries.end(), [&](const HistoryEntry& e) {
        return e.Log == log && e.Date > today;
    }));
}

}  // namespace HistoryChange
