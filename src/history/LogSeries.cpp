// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/LogSeries.h"

#include <algorithm>
#include <cstring>

namespace HistoryView {

namespace {

constexpr double kTrendFactor = 0.1;

}  // namespace

double TrendStep(double previous, qint64 days, float weight, bool first) {
    const double w = static_cast<double>(weight);
    if (first || days > kTrendRestartDays) return w;
    // 1 - 0.9 is 0.09999999999999998 in double; a day's step stays the tenth it was.
    double factor = kTrendFactor;
    if (days != 1) {
        double keep = 1;
        for (qint64 i = 0; i < days; ++i) keep = keep * 0.9;  // days <= 60: bounded
        factor = 1 - keep;
    }
    // One operation at a time, in the written order.
    const double difference = w - previous;
    const double move = factor * difference;
    return previous + move;
}

LogSeries::LogSeries(const std::vector<HistoryEntry>& logEntries) {
    const std::size_t n = logEntries.size();
    m_days.reserve(n);
    m_weights.reserve(n);
    m_marks.reserve((n + kMarkStep - 1) / kMarkStep);
    if (n > 0) m_log = logEntries.front().Log;
    double trend = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const HistoryEntry& e = logEntries[i];
        const qint64 day = e.Date.toJulianDay();
        Q_ASSERT(day >= INT32_MIN && day <= INT32_MAX);
        trend = TrendStep(trend, i == 0 ? 0 : day - m_days.back(), e.Weight, i == 0);
        if (i % kMarkStep == 0) m_marks.push_back(trend);
        m_days.push_back(static_cast<std::int32_t>(day));
        m_weights.push_back(e.Weight);
        // Bitwise: a height is kept as the file wrote it, -0 and all.
        if (m_heights.empty() || std::memcmp(&m_heights.back().Height, &e.Height, sizeof(double))) {
            m_heights.push_back({static_cast<std::uint32_t>(i), e.Height});
        }
    }
    m_heights.shrink_to_fit();
}

double LogSeries::Height(std::size_t i) const {
    // The run that holds i: the last one starting at or before it.
    const auto run = std::upper_bound(
        m_heights.begin(), m_heights.end(), i,
        [](std::size_t at, const HeightRun& r) { return at < std::size_t(r.From); });
    return run == m_heights.begin() ? 0 : std::prev(run)->Height;
}

double LogSeries::Trend(std::size_t i) const {
    return TrendWalk(this, i).Value();
}

std::size_t LogSeries::LowerBound(const QDate& date) const {
    const qint64 day = date.toJulianDay();
    return std::size_t(std::lower_bound(m_days.begin(), m_days.end(), day,
                                        [](std::int32_t d, qint64 x) { return d < x; }) -
                       m_days.begin());
}

std::size_t LogSeries::UpperBound(const QDate& date) const {
    const qint64 day = date.toJulianDay();
    return std::size_t(std::upper_bound(m_days.begin(), m_days.end(), day,
                                        [](qint64 x, std::int32_t d) { return x < d; }) -
                       m_days.begin());
}

std::vector<HistoryEntry> LogSeries::Entries() const {
    std::vector<HistoryEntry> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back(Entry(i));
    return out;
}

std::size_t LogSeries::Bytes() const {
    return m_days.capacity() * sizeof(std::int32_t) + m_weights.capacity() * sizeof(float) +
           m_heights.capacity() * sizeof(HeightRun) + m_marks.capacity() * sizeof(double);
}

TrendWalk::TrendWalk(const LogSeries* series, std::size_t at) : m_series(series), m_at(at) {
    if (!series || series->empty()) return;
    std::size_t i = at / LogSeries::kMarkStep * LogSeries::kMarkStep;
    m_value = series->m_marks[i / LogSeries::kMarkStep];
    while (i < at) {
        ++i;
        m_value = TrendStep(m_value, qint64(series->m_days[i]) - series->m_days[i - 1],
                            series->m_weights[i], false);
    }
}

void TrendWalk::Next() {
    ++m_at;
    if (!m_series || m_at >= m_series->size()) return;
    m_value = TrendStep(m_value, qint64(m_series->m_days[m_at]) - m_series->m_days[m_at - 1],
                        m_series->m_weights[m_at], false);
}

bool operator==(const EntrySpan& a, const EntrySpan& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace HistoryView
