// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "history/HistoryFile.h"
#include "history/LogSeries.h"

// What the history window shows of one log: the trend, the range, its figures and its rows.
namespace HistoryView {

enum class Range { Days30, Days90, Year, All, Custom };

// What the chart draws for each point: the single entries, or one average per calendar week
// (Monday to Sunday) or per month.
enum class Display { Daily, Weekly, Monthly };

// The log numbers that occur in the history, ascending.
std::vector<int> LogNumbers(const std::vector<HistoryEntry>& entries);
// The entries of one log, oldest first.
std::vector<HistoryEntry> LogEntries(const std::vector<HistoryEntry>& entries, int log);

// True when the entry after `previous` on `next` starts the trend again.
bool TrendRestarts(const QDate& previous, const QDate& next);

// The smoothed weight of every entry of one log (oldest first): it starts at the first
// weight, and each entry moves it 1 - 0.9^d of the way to its weight, d the days since the
// entry before; after a pause of more than kTrendRestartDays it starts again.
std::vector<double> Trend(const std::vector<HistoryEntry>& logEntries);

// The first calendar day a range shows when its newest entry is `newest`: "30 天" is the 30
// days that end with the newest entry's day, that day included; "全部" has no first day.
std::optional<QDate> RangeStart(const QDate& newest, Range range);

// One log seen through a range, oldest first; the trend values are those of the whole log,
// so a range does not start the trend afresh at its first entry. A selection is a view of its
// log's series: every range of a log shares the one series, whatever its length.
struct Selection {
    std::shared_ptr<const LogSeries> Log;  // holds what the spans read
    EntrySpan Entries;
    TrendSpan Trend;
    QDate From;  // the axis: the range's first day (the first entry's for "全部")
    QDate To;    // the newest entry's day, at the right edge
    bool Empty() const { return Entries.empty(); }
    // The lowest and highest finite weight and trend value, found at the first draw and kept
    // for the draws after it (each step of a resize).
    struct Bounds {
        double WeightLow = std::numeric_limits<double>::infinity();
        double WeightHigh = -std::numeric_limits<double>::infinity();
        double TrendLow = std::numeric_limits<double>::infinity();
        double TrendHigh = -std::numeric_limits<double>::infinity();
    };
    const Bounds& Extremes() const;

private:
    mutable std::optional<Bounds> m_bounds;
};
// The whole log as "全部" shows it (what Select gives for Range::All).
Selection Whole(std::shared_ptr<const LogSeries> log);
Selection Whole(const std::vector<HistoryEntry>& logEntries);

// `from` and `to` are the days of Range::Custom, both included; the other ranges ignore them.
Selection Select(const std::vector<HistoryEntry>& logEntries, Range range, QDate from = {},
                 QDate to = {});
// A range of the log that `whole` shows, sharing its series.
Selection Select(const Selection& whole, Range range, QDate from = {}, QDate to = {});

// One calendar week or month of a selection: the mean of its widened weights.
struct Average {
    QDate From;  // Monday, or the month's first day
    QDate To;    // Sunday, or the month's last day
    QDate Mid;   // where the chart draws it
    int Count = 0;
    double Weight = 0;  // the widened weights summed in order, then divided by the count
    double Height = 0;  // the newest height of the period
};
// Oldest first; periods without an entry are left out. Display::Daily gives none.
std::vector<Average> Averages(const std::vector<HistoryEntry>& entries, Display display);
std::vector<Average> Averages(const EntrySpan& entries, Display display);
// The display a range starts on: long ranges start on averages, which read better than a
// cloud of dots.
Display DefaultDisplay(Range range, std::size_t count);
QString DisplayName(Display display);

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

// Where the trend is heading, from the whole log rather than the range.
struct Outlook {
    bool HasRate = false;   // false while the trend covers less than kRateMinDays
    double WeeklyRate = 0;  // kilograms a week over the last kRateDays (or fewer after a pause)
    bool HasGoal = false;
    double Distance = 0;  // the newest trend value minus the goal
    enum class Reach { Unknown, Reached, Date, Never } Reaching = Reach::Unknown;
    QDate ReachDate;  // when Reaching is Date
    bool HasBmi = false;
    double Bmi = 0;  // the newest weight over the square of the newest height in metres
};
inline constexpr int kRateDays = 28;
inline constexpr int kRateMinDays = 7;
// A goal further away than this is not given a date.
inline constexpr int kReachMaxDays = 36525;
Outlook OutlookOf(const std::vector<HistoryEntry>& logEntries, std::optional<double> goal);
// The same for the log that `whole` shows whole.
Outlook OutlookOf(const Selection& whole, std::optional<double> goal);
// The BMI for a weight in kilograms and a height in centimetres; 0 for no height.
double Bmi(double weight, double heightCm);

// A figure as the window writes it: rounded to hundredths, halves to even.
QString Hundredths(double value);
// Rounded to tenths, halves to even, as BMI and the limits' edge marks are written.
QString Tenths(double value);
// Hundredths with a sign: "+0.25", "-1.5", "0".
QString SignedHundredths(double value);
// The figures as lines "label<TAB>value", in the order the window shows them.
std::vector<std::pair<QString, QString>> FigureLines(const Figures& figures);
// The outlook's lines: 每週變化, 距離目標 and 預計達成 (「未設定」 without a goal), BMI.
std::vector<std::pair<QString, QString>> OutlookLines(const Outlook& outlook);

// The rows as text for a spreadsheet: one line per entry "date<TAB>height<TAB>weight", LF
// ended, in the numbers' log form; `rows` index the selection's entries.
QString Tsv(const std::vector<HistoryEntry>& entries, const std::vector<int>& rows);
QString Tsv(const EntrySpan& entries, const std::vector<int>& rows);

// What the chart shows, in words, for screen readers.
QString Describe(const Selection& selection, Range range, bool trendShown);

QString RangeName(Range range);
// The range as every output names it: "90 天（2026/09/27 至 2026/12/25）".
QString RangeTitle(Range range, const Selection& selection);
// A date as the window shows it: "2026/12/25".
QString DateText(const QDate& date);

}  // namespace HistoryView
