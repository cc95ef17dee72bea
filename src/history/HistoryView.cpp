// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryView.h"

#include <algorithm>
#include <cmath>

#include "common/NumberText.h"

namespace HistoryView {

namespace {

constexpr double kTrendFactor = 0.1;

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
    return (name.front().isDigit() ? QStringLiteral("最近 ") : QStringLiteral("最近")) + name;
}

}  // namespace

std::vector<int> LogNumbers(const std::vector<HistoryEntry>& entries) {
    std::vector<int> logs;
    for (const HistoryEntry& e : entries) logs.push_back(e.Log);
    std::sort(logs.begin(), logs.end());
    logs.erase(std::unique(logs.begin(), logs.end()), logs.end());
    return logs;
}

std::vector<HistoryEntry> LogEntries(const std::vector<HistoryEntry>& entries, int log) {
    std::vector<HistoryEntry> out;
    for (const HistoryEntry& e : entries) {
        if (e.Log == log) out.push_back(e);
    }
    // The reader gives them by date already; an equal date cannot occur within one log.
    std::stable_sort(out.begin(), out.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.Date < b.Date; });
    return out;
}

std::vector<double> Trend(const std::vector<HistoryEntry>& logEntries) {
    std::vector<double> trend;
    trend.reserve(logEntries.size());
    double previous = 0;
    for (const HistoryEntry& e : logEntries) {
        const double w = static_cast<double>(e.Weight);
        if (trend.empty()) {
            previous = w;
        } else {
            // One operation at a time, in the written order.
            const double difference = w - previous;
            const double move = kTrendFactor * difference;
            previous = previous + move;
        }
        trend.push_back(previous);
    }
    return trend;
}

std::optional<QDate> RangeStart(const QDate& newest, Range range) {
    switch (range) {
        case Range::Days30:
            return newest.addDays(-29);
        case Range::Days90:
            return newest.addDays(-89);
        case Range::Year:
            return newest.addDays(-364);
        case Range::All:
            break;
    }
    return std::nullopt;
}

Selection Select(const std::vector<HistoryEntry>& logEntries, Range range) {
    Selection s;
    if (logEntries.empty()) return s;
    const std::vector<double> trend = Trend(logEntries);
    s.To = logEntries.back().Date;
    const std::optional<QDate> start = RangeStart(s.To, range);
    s.From = start ? *start : logEntries.front().Date;
    for (std::size_t i = 0; i < logEntries.size(); ++i) {
        if (logEntries[i].Date < s.From) continue;
        s.Entries.push_back(logEntries[i]);
        s.Trend.push_back(trend[i]);
    }
    return s;
}

Figures FiguresOf(const Selection& s) {
    Figures f;
    if (s.Empty()) return f;
    f.First = s.Entries.front().Date;
    f.Last = s.Entries.back().Date;
    f.Count = static_cast<int>(s.Entries.size());
    f.Lowest = s.Entries.front().Weight;
    f.Highest = s.Entries.front().Weight;
    double sum = 0;
    for (const HistoryEntry& e : s.Entries) {
        f.Lowest = std::min(f.Lowest, e.Weight);
        f.Highest = std::max(f.Highest, e.Weight);
        sum = sum + static_cast<double>(e.Weight);
    }
    f.Average = sum / f.Count;
    f.TrendChange = s.Trend.back() - s.Trend.front();
    return f;
}

QString Hundredths(double value) {
    const double scaled = value * 100;
    const double rounded = std::nearbyint(scaled) / 100;
    // -0.001 rounds to a zero with a sign; it reads as no change.
    return NumberText::DoubleText(rounded == 0 ? 0.0 : rounded);
}

std::vector<std::pair<QString, QString>> FigureLines(const Figures& f) {
    if (f.Count == 0) return {};
    const QString kg = QStringLiteral(" 公斤");
    const QString change = Hundredths(f.TrendChange);
    const bool gain = !change.startsWith(QLatin1Char('-')) && change != QLatin1String("0");
    return {
        {QStringLiteral("起始日期"), Shown(f.First)},
        {QStringLiteral("結束日期"), Shown(f.Last)},
        {QStringLiteral("筆數"), QString::number(f.Count)},
        {QStringLiteral("最低體重"), NumberText::SingleText(f.Lowest) + kg},
        {QStringLiteral("最高體重"), NumberText::SingleText(f.Highest) + kg},
        {QStringLiteral("平均體重"), Hundredths(f.Average) + kg},
        {QStringLiteral("趨勢變化"), (gain ? QStringLiteral("+") : QString()) + change + kg},
    };
}

QString Tsv(const std::vector<HistoryEntry>& entries, const std::vector<int>& rows) {
    QString out;
    for (int row : rows) {
        if (row < 0 || row >= static_cast<int>(entries.size())) continue;
        const HistoryEntry& e = entries[static_cast<std::size_t>(row)];
        out += Iso(e.Date) + QLatin1Char('\t') + NumberText::DoubleText(e.Height) +
               QLatin1Char('\t') + NumberText::SingleText(e.Weight) + QLatin1Char('\n');
    }
    return out;
}

QString RangeName(Range range) {
    switch (range) {
        case Range::Days30:
            return QStringLiteral("30 天");
        case Range::Days90:
            return QStringLiteral("90 天");
        case Range::Year:
            return QStringLiteral("一年");
        case Range::All:
            break;
    }
    return QStringLiteral("全部");
}

QString Describe(const Selection& s, Range range, bool trendShown) {
    if (s.Empty()) return QStringLiteral("沒有紀錄");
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
