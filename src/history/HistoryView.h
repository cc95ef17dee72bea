// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "history/HistoryFile.h"

// What the history window shows of one log: the trend, the range, its figures and its rows.
namespace HistoryView {

enum class Range { Days30, Days90, Year, All };

// The log numbers that occur in the history, ascending.
std::vector<int> LogNumbers(const std::vector<HistoryEntry>& entries);
// The entries of one log, oldest first.
std::vector<HistoryEntry> LogEntries(const std::vector<HistoryEntry>& entries, int log);

// The smoothed weight of every entry of one log (oldest first): it starts at the first
// weight, and each entry moves it a tenth of the way to its weight, however many days lie
// between two entries.
std::vector<double> Trend(const std::vector<HistoryEntry>& logEntries);

// The first calendar day a range shows when its newest entry is `newest`: "30 天" is the 30
// days that end with the newest entry's day, that day included; "全部" has no first day.
std::optional<QDate> RangeStart(const QDate& newest, Range range);

// One log seen through a range, oldest first; the trend values are those of the whole log,
// so a range does not start the trend afresh at its first entry.
struct Selection {
    std::vector<HistoryEntry> Entries;
    std::vector<double> Trend;
    QDate From;  // the axis: the range's first day (the first entry's for "全部")
    QDate To;    // the newest entry's day, at the right edge
    bool Empty() const { return Entries.empty(); }
};
Selection Select(const std::vector<HistoryEntry>& logEntries, Range range);

struct Figures {
    QDate First;
    QDate Last;
    int Count = 0;
    float Lowest = 0;
    float Highest = 0;
    double Average = 0;      // the widened weights summed in order, then divided by the count
    double TrendChange = 0;  // last trend value of the range minus its first
};
Figures FiguresOf(const Selection& selection);

// A figure as the window writes it: rounded to hundredths, halves to even.
QString Hundredths(double value);
// The figures as lines "label<TAB>value", in the order the window shows them.
std::vector<std::pair<QString, QString>> FigureLines(const Figures& figures);

// The rows as text for a spreadsheet: one line per entry "date<TAB>height<TAB>weight", LF
// ended, in the numbers' log form; `rows` index the selection's entries.
QString Tsv(const std::vector<HistoryEntry>& entries, const std::vector<int>& rows);

// What the chart shows, in words, for screen readers.
QString Describe(const Selection& selection, Range range, bool trendShown);

QString RangeName(Range range);

}  // namespace HistoryView
