// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryView.h"

#include <algorithm>
#include <cmath>

#include "common/NumberText.h"

namespace HistoryView {

namespace {

// Everything a window shows of one log is worked out here: picking the log, narrowing it to a
// range, averaging, summing up, and writing the results as text. LogEntries gives one log oldest
// first, Whole wraps it in a Selection over a shared LogSeries, and Select cuts a range out of
// that by index, so entries are not copied. Figures, averages, rows and descriptions then read the
// selection's spans. OutlookOf wants the whole log instead, because it walks back from the newest
// entry. Date order is assumed throughout after LogEntries has sorted.
QString Iso(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// As the rest of the program writes a date; the file and the copied rows keep ISO.
QString Shown(const QDate& date) {
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

// The range as the description says it: "最近 90 天", "最近一年", "全部".
QString RangeSaid(Range range) {
    const QString name = RangeName(range);
    if (range == Range::All) return name;
    // front() needs a non-empty name, which RangeName gives for every range.
    return (name.front().isDigit() ? QStringLiteral("最近 ") : QStringLiteral("最近")) + name;
}

}  // namespace

std::vector<int> LogNumbers(const std::vector<HistoryEntry>& entries) {
    std::vector<int> logs;
    // A log's entries mostly come together: one number a run, and no room kept after.
    for (const HistoryEntry& e : entries) {
        if (logs.empty() || logs.back() != e.Log) logs.push_back(e.Log);
    }
    // A log can come back in a later run: entries of logs 1, 1, 2, 1 leave 1, 2, 1 here.
    // std::unique drops only equal neighbours, so the sort has to come first.
    std::sort(logs.begin(), logs.end());
    logs.erase(std::unique(logs.begin(), logs.end()), logs.end());
    logs.shrink_to_fit();
    return logs;
}

std::vector<HistoryEntry> LogEntries(const std::vector<HistoryEntry>& entries, int log) {
    std::vector<HistoryEntry> out;
    // Exactly as many as there are: at the 4 MiB bound growth by doubling wastes megabytes.
    out.reserve(std::size_t(std::count_if(entries.begin(), entries.end(),
                                          [log](const HistoryEntry& e) { return e.Log == log; })));
    for (const HistoryEntry& e : entries) {
        if (e.Log == log) out.push_back(e);
    }
    // The reader gives them by date already; an equal date cannot occur within one log.
    std::stable_sort(out.begin(), out.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.Date < b.Date; });
    return out;
}

// A gap of exactly kTrendRestartDays still continues the trend. This must stay the same test as in
// TrendStep, or OutlookOf would measure a rate across a point where the trend began anew.
bool TrendRestarts(const QDate& previous, const QDate& next) {
    return previous.daysTo(next) > kTrendRestartDays;
}

// Carries one running value through TrendStep. Weights of 70 and, a day later, 71 give 70 and
// 70.1.
std::vector<double> Trend(const std::vector<HistoryEntry>& logEntries) {
    std::vector<double> trend;
    trend.reserve(logEntries.size());
    double previous = 0;
    QDate last;
    for (const HistoryEntry& e : logEntries) {
        // While `trend` is empty, `last` is still a null date, so the day count is given as 0 and
        // TrendStep takes the weight itself.
        previous =
            TrendStep(previous, trend.empty() ? 0 : last.daysTo(e.Date), e.Weight, trend.empty());
        last = e.Date;
        trend.push_back(previous);
    }
    return trend;
}

// Both end days count, so the step back is one less than the length: 89 days before 2026-12-25 is
// 2026-09-27, and the two with all between make 90. All and Custom give nothing, which Select
// answers with the log's first day.
std::optional<QDate> RangeStart(const QDate& newest, Range range) {
    switch (range) {
        case Range::Days30:
            return newest.addDays(-29);
        case Range::Days90:
            return newest.addDays(-89);
        case Range::Year:
            return newest.addDays(-364);
        case Range::All:
        case Range::Custom:
            break;
    }
    return std::nullopt;
}

// Computed on the first call and kept, so a change to Entries or Trend after that is not seen.
// With no finite value at all, the lows stay at plus infinity and the highs at minus infinity; a
// caller can tell this by low being above high.
const Selection::Bounds& Selection::Extremes() const {
    if (m_bounds) return *m_bounds;
    Bounds b;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const double w = static_cast<double>(Entries.WeightAt(i));
        // A single infinite value would otherwise stretch the bounds without end.
        if (!std::isfinite(w)) continue;
        b.WeightLow = std::min(b.WeightLow, w);
        b.WeightHigh = std::max(b.WeightHigh, w);
    }
    for (const double t : Trend) {
        if (!std::isfinite(t)) continue;
        b.TrendLow = std::min(b.TrendLow, t);
        b.TrendHigh = std::max(b.TrendHigh, t);
    }
    // Returns a reference into the kept optional, not to the local `b`, which ends here.
    return *(m_bounds = b);
}

// A null log gives a selection with no series. An empty log is kept in the selection, but From and
// To stay invalid.
Selection Whole(std::shared_ptr<const LogSeries> log) {
    Selection s;
    if (!log) return s;
    s.Entries = EntrySpan(log.get(), 0, log->size());
    s.Trend = TrendSpan(log.get(), 0, log->size());
    if (!log->empty()) {
        s.From = log->Date(0);
        s.To = log->Date(log->size() - 1);
    }
    // Moved last, since the lines above still read `log`. The spans were built on the raw pointer;
    // the move leaves the series where it is, and s.Log now keeps it alive for them.
    s.Log = std::move(log);
    return s;
}

// Builds a new series on each call, so a caller that shows several ranges should keep one
// Selection and narrow it. The entries must be of one log, oldest first.
Selection Whole(const std::vector<HistoryEntry>& logEntries) {
    return Whole(std::make_shared<const LogSeries>(logEntries));
}

Selection Select(const std::vector<HistoryEntry>& logEntries, Range range, QDate from, QDate to) {
    return Select(Whole(logEntries), range, from, to);
}

// Reads nothing of `whole` but its Log, so passing a selection that is already narrowed gives the
// same result.
Selection Select(const Selection& whole, Range range, QDate from, QDate to) {
    Selection s;
    s.Log = whole.Log;
    const LogSeries* log = whole.Log.get();
    if (!log || log->empty()) return s;
    // Custom with a missing day falls to the other branch, where RangeStart has no answer for it,
    // and so shows the whole log.
    if (range == Range::Custom && from.isValid() && to.isValid()) {
        // Days given in reverse order are taken as the same range.
        if (to < from) std::swap(from, to);
        s.From = from;
        s.To = to;
    } else {
        s.To = log->Date(log->size() - 1);
        const std::optional<QDate> start = RangeStart(s.To, range);
        s.From = start ? *start : log->Date(0);
    }
    // From the first entry on the range's first day: the log is in date order.
    const std::size_t begin = log->LowerBound(s.From);
    // UpperBound is one past the last entry on s.To, so that day's entry is included.
    const std::size_t end = std::max(begin, log->UpperBound(s.To));
    // A custom range can fall between entries. The spans then stay empty while From and To keep
    // the days asked for, which RangeTitle relies on.
    if (begin < end) {
        s.Entries = EntrySpan(log, begin, end);
        s.Trend = TrendSpan(log, begin, end);
    }
    return s;
}

namespace {

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days. The week may
// begin in the month or year before. Daily would count as monthly here, but AveragesOf returns
// before it gets this far.
QDate PeriodStart(const QDate& d, Display display) {
    if (display == Display::Weekly) return d.addDays(1 - d.dayOfWeek());
    return QDate(d.year(), d.month(), 1);
}

// `start` must be the period's first day: from 1 January, one month on is 1 February, and a day
// back is 31 January, whatever the month's length.
QDate PeriodEnd(const QDate& start, Display display) {
    if (display == Display::Weekly) return start.addDays(6);
    return start.addMonths(1).addDays(-1);
}

// One pass, with the running sum kept outside the Average: a period's mean is written when the
// next one opens, and the last one's after the loop. Weights 70 and 71 in one week and 72 in the
// next give 70.5 with Count 2, then 72 with Count 1.
template <typename Entries>
std::vector<Average> AveragesOf(const Entries& entries, Display display) {
    std::vector<Average> out;
    if (display == Display::Daily) return out;
    double sum = 0;
    for (const HistoryEntry& e : entries) {
        // Only the period's end is compared, so the entries must be oldest first; an earlier date
        // would be counted into the current period. The test for empty comes first because back()
        // needs an element.
        if (out.empty() || e.Date > out.back().To) {
            if (!out.empty()) out.back().Weight = sum / out.back().Count;
            Average a;
            a.From = PeriodStart(e.Date, display);
            a.To = PeriodEnd(a.From, display);
            // The middle day: Thursday, or the 15th (the 14th in a February of 28 days).
            a.Mid = a.From.addDays(a.From.daysTo(a.To) / 2);
            out.push_back(a);
            sum = 0;
        }
        sum = sum + static_cast<double>(e.Weight);
        out.back().Count += 1;
        // Overwritten by each entry, so the newest height of the period is what remains.
        out.back().Height = e.Height;
    }
    // No later entry closes the last period, so its mean is written here.
    if (!out.empty()) out.back().Weight = sum / out.back().Count;
    return out;
}

}  // namespace

std::vector<Average> Averages(const std::vector<HistoryEntry>& entries, Display display) {
    return AveragesOf(entries, display);
}

std::vector<Average> Averages(const EntrySpan& entries, Display display) {
    return AveragesOf(entries, display);
}

// The limits themselves still start on Daily: 120 entries in a year, or 400 in the whole log. The
// 30-day, 90-day and custom ranges start on Daily at any count.
Display DefaultDisplay(Range range, std::size_t count) {
    if (range == Range::Year && count > 120) return Display::Weekly;
    if (range == Range::All && count > 400) return Display::Monthly;
    return Display::Daily;
}

QString DisplayName(Display display) {
    switch (display) {
        case Display::Weekly:
            return QStringLiteral("每週平均");
        case Display::Monthly:
            return QStringLiteral("每月平均");
        case Display::Daily:
            break;
    }
    return QStringLiteral("每日");
}

double Bmi(double weight, double heightCm) {
    // Written as a negation so that NaN is turned away along with zero and negative heights. For
    // 70 kg and 175 cm the result is 70 / 3.0625, about 22.86.
    if (!(heightCm > 0)) return 0;
    const double metres = heightCm / 100;
    const double square = metres * metres;
    return weight / square;
}

Outlook OutlookOf(const std::vector<HistoryEntry>& logEntries, std::optional<double> goal) {
    return OutlookOf(Whole(logEntries), goal);
}

// The rate is found first because the goal's date is derived from it; the BMI depends on neither.
// An empty log returns the defaults, with every Has flag false.
Outlook OutlookOf(const Selection& whole, std::optional<double> goal) {
    Outlook o;
    const EntrySpan& log = whole.Entries;
    if (log.empty()) return o;
    const HistoryEntry newest = log.back();
    const double now = whole.Trend.back();

    // The base: the trend as it stood kRateDays before the newest entry (it stands still
    // between entries), or where it last started if that is later.
    const QDate back = newest.Date.addDays(-kRateDays);
    std::size_t base = log.size() - 1;
    while (base > 0 && !TrendRestarts(log.DateAt(base - 1), log.DateAt(base)) &&
           log.DateAt(base) > back) {
        --base;
    }
    // The base can be older than kRateDays, as the loop stops on the first entry at or before
    // `back`. With entries 40 and 10 days before the newest and no restart between, the base is
    // the one at 40 days. Its trend value still stood at day 28, so the change is spread over 28
    // days, not 40.
    const qint64 covered = std::min<qint64>(log.DateAt(base).daysTo(newest.Date), kRateDays);
    // Also keeps the divisor from being zero, as it would be for a log with a single entry.
    if (covered >= kRateMinDays) {
        o.HasRate = true;
        const double change = now - whole.Trend[base];
        const double daily = change / double(covered);
        // A fall of 1 kg over 28 days comes to -0.25 a week.
        o.WeeklyRate = daily * 7;
    }

    if (goal) {
        o.HasGoal = true;
        // Positive above the goal and negative below it, so a rate closes the distance only when
        // its sign is the opposite one.
        o.Distance = now - *goal;
        // Compares the rounded text so that the state agrees with the figure shown: 0.004 kg away
        // is written as "0" and counts as reached.
        if (Hundredths(o.Distance) == QLatin1String("0")) {
            o.Reaching = Outlook::Reach::Reached;
        } else if (!o.HasRate) {
            o.Reaching = Outlook::Reach::Unknown;
        } else if (Hundredths(o.WeeklyRate) == QLatin1String("0") ||
                   (o.Distance > 0) == (o.WeeklyRate > 0)) {
            // Flat to the hundredth, or heading away from the goal.
            o.Reaching = Outlook::Reach::Never;
        } else {
            const double daily = o.WeeklyRate / 7;
            // Rounded up to whole days, so the date is not before the goal is met: 1.6 kg above it
            // at -0.25 a week is 44.8 days, hence 45. The signs differ here, so the quotient is
            // negative until fabs.
            const double days = std::ceil(std::fabs(o.Distance / daily));
            // Tested while still a double, before the cast to qint64, so a huge count from a tiny
            // rate never reaches the date.
            if (days > kReachMaxDays) {
                o.Reaching = Outlook::Reach::Never;
            } else {
                o.Reaching = Outlook::Reach::Date;
                // Counted from the newest entry's day, not from today.
                o.ReachDate = newest.Date.addDays(qint64(days));
            }
        }
    }

    const double bmi = Bmi(static_cast<double>(newest.Weight), newest.Height);
    // Bmi gives 0 for a missing height, and a minute height can push the quotient to infinity;
    // both count as no BMI.
    o.HasBmi = bmi > 0 && std::isfinite(bmi);
    o.Bmi = o.HasBmi ? bmi : 0;
    return o;
}

// An empty selection returns Count 0, for which FigureLines writes nothing.
Figures FiguresOf(const Selection& s) {
    Figures f;
    if (s.Empty()) return f;
    f.First = s.Entries.front().Date;
    f.Last = s.Entries.back().Date;
    f.Count = static_cast<int>(s.Entries.size());
    // Started from a real entry: the default 0 would win as the lowest of any positive weights.
    f.Lowest = s.Entries.front().Weight;
    f.Highest = s.Entries.front().Weight;
    double sum = 0;
    for (const HistoryEntry& e : s.Entries) {
        f.Lowest = std::min(f.Lowest, e.Weight);
        f.Highest = std::max(f.Highest, e.Weight);
        sum = sum + static_cast<double>(e.Weight);
    }
    f.Average = sum / f.Count;
    // Both values come from the whole log's trend, so the first already carries the entries before
    // the range. A range of one entry gives 0.
    f.TrendChange = s.Trend.back() - s.Trend.front();
    return f;
}

// nearbyint follows the current rounding mode, by default halves to even: 0.125 becomes 12.5, then
// 12, and reads 0.12, while 0.375 reads 0.38. OutlookOf compares this text with "0", so the form
// of zero matters beyond display.
QString Hundredths(double value) {
    const double scaled = value * 100;
    const double rounded = std::nearbyint(scaled) / 100;
    // -0.001 rounds to a zero with a sign; it reads as no change.
    return NumberText::DoubleText(rounded == 0 ? 0.0 : rounded);
}

QString Tenths(double value) {
    const double scaled = value * 10;
    const double rounded = std::nearbyint(scaled) / 10;
    return NumberText::DoubleText(rounded == 0 ? 0.0 : rounded);
}

QString SignedHundredths(double value) {
    const QString text = Hundredths(value);
    // The sign is decided on the rounded text, not on the value: 0.004 reads "0" and gets no plus.
    // A minus is already in the text.
    const bool gain = !text.startsWith(QLatin1Char('-')) && text != QLatin1String("0");
    return (gain ? QStringLiteral("+") : QString()) + text;
}

QString DateText(const QDate& date) {
    return Shown(date);
}

// Gives four lines in a fixed order whatever is known; a missing fact changes the value, not the
// number of lines.
std::vector<std::pair<QString, QString>> OutlookLines(const Outlook& o) {
    const QString kg = QStringLiteral(" 公斤");
    const QString tooShort = QStringLiteral("資料不足");
    std::vector<std::pair<QString, QString>> lines;
    lines.emplace_back(QStringLiteral("每週變化"),
                       o.HasRate ? SignedHundredths(o.WeeklyRate) + kg : tooShort);
    if (!o.HasGoal) {
        // Always there, so the figures keep their places and say what a goal would add.
        lines.emplace_back(QStringLiteral("距離目標"), QStringLiteral("未設定"));
        lines.emplace_back(QStringLiteral("預計達成"), QStringLiteral("未設定"));
    } else {
        lines.emplace_back(QStringLiteral("距離目標"), SignedHundredths(o.Distance) + kg);
        QString reach;
        switch (o.Reaching) {
            case Outlook::Reach::Reached:
                reach = QStringLiteral("已達成");
                break;
            case Outlook::Reach::Date:
                reach = Shown(o.ReachDate);
                break;
            case Outlook::Reach::Never:
                reach = QStringLiteral("以目前趨勢無法達成");
                break;
            case Outlook::Reach::Unknown:
                // OutlookOf leaves Unknown only when a goal is set but there is no rate, so this
                // repeats the text of the first line.
                reach = tooShort;
                break;
        }
        lines.emplace_back(QStringLiteral("預計達成"), reach);
    }
    lines.emplace_back(QStringLiteral("BMI"), o.HasBmi ? Tenths(o.Bmi) : QStringLiteral("—"));
    return lines;
}

// Returning early keeps the invalid dates and zeros of empty figures from being shown. Lowest and
// highest are recorded weights and are written as floats; the average and the change are computed,
// so they are rounded to hundredths.
std::vector<std::pair<QString, QString>> FigureLines(const Figures& f) {
    if (f.Count == 0) return {};
    const QString kg = QStringLiteral(" 公斤");
    const QString change = SignedHundredths(f.TrendChange);
    return {
        {QStringLiteral("起始日期"), Shown(f.First)},
        {QStringLiteral("結束日期"), Shown(f.Last)},
        {QStringLiteral("筆數"), QString::number(f.Count)},
        {QStringLiteral("最低體重"), NumberText::SingleText(f.Lowest) + kg},
        {QStringLiteral("最高體重"), NumberText::SingleText(f.Highest) + kg},
        {QStringLiteral("平均體重"), Hundredths(f.Average) + kg},
        {QStringLiteral("趨勢變化"), change + kg},
    };
}

namespace {

// The lines follow the order of `rows`, and an index given twice is written twice.
template <typename Entries>
QString TsvOf(const Entries& entries, const std::vector<int>& rows) {
    QString out;
    for (int row : rows) {
        // The negative test has to come before the cast to size_t, where -1 would turn into a huge
        // index.
        if (row < 0 || row >= static_cast<int>(entries.size())) continue;
        const HistoryEntry e = entries[static_cast<std::size_t>(row)];
        out += Iso(e.Date) + QLatin1Char('\t') + NumberText::DoubleText(e.Height) +
               QLatin1Char('\t') + NumberText::SingleText(e.Weight) + QLatin1Char('\n');
    }
    return out;
}

}  // namespace

QString Tsv(const std::vector<HistoryEntry>& entries, const std::vector<int>& rows) {
    return TsvOf(entries, rows);
}

QString Tsv(const EntrySpan& entries, const std::vector<int>& rows) {
    return TsvOf(entries, rows);
}

// RangeSaid looks at the first character of these names to decide on a space, so a changed name
// can change the description too.
QString RangeName(Range range) {
    switch (range) {
        case Range::Days30:
            return QStringLiteral("30 天");
        case Range::Days90:
            return QStringLiteral("90 天");
        case Range::Year:
            return QStringLiteral("一年");
        case Range::Custom:
            return QStringLiteral("自訂");
        case Range::All:
            break;
    }
    return QStringLiteral("全部");
}

QString RangeTitle(Range range, const Selection& s) {
    // An empty custom range still carries the days asked for and is titled with them; the bare
    // name is left for a selection without a log or with an empty one.
    if (s.Empty() && !s.From.isValid()) return RangeName(range);
    return QStringLiteral("%1（%2 至 %3）").arg(RangeName(range), Shown(s.From), Shown(s.To));
}

QString Describe(const Selection& s, Range range, bool trendShown) {
    if (s.Empty()) return QStringLiteral("沒有紀錄");
    // Each single arg() fills the lowest marker still in the text, so the count must be passed
    // before the weight. The dates are the range's ends, which need not have entries.
    QString text = QStringLiteral("%1：%2 至 %3，共 %4 筆，最新體重 %5 公斤")
                       .arg(RangeSaid(range), Shown(s.From), Shown(s.To))
                       .arg(s.Entries.size())
                       .arg(NumberText::SingleText(s.Entries.back().Weight));
    if (trendShown) {
        text += QStringLiteral("，趨勢值 %1 公斤").arg(Hundredths(s.Trend.back()));
    }
    return text;
}

}  // namespace HistoryView
