// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/LogSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

namespace HistoryView {

namespace {

// Holds one log in compact form and rebuilds its trend on demand. The constructor stores days as
// 16-bit offsets within blocks, weights as hundredths and heights as runs, and saves the trend
// value once every kMarkStep entries. TrendWalk starts from the nearest mark at or before an entry
// and repeats TrendStep up to it, so marks and walks must go through that same function to agree
// to the last bit. The entries must be oldest first: the offsets, the day differences and the
// binary searches all depend on it.
constexpr double kTrendFactor = 0.1;

}  // namespace

// The first entry, or one after a long pause, takes the weight itself, and `previous` is ignored.
// Otherwise the trend moves part of the way: from 70 towards 71 after 2 days, keep is 0.81, the
// factor 0.19 and the result 70.19. Zero days give a factor of 0 and leave the trend where it was.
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

namespace {

// A weight's hundredths (a typed weight has at most two decimals) when they give back
// exactly its bits.
std::optional<std::uint16_t> PackedWeight(float weight) {
    // 70.15 as a float widens to about 70.1500015, so this is about 7015.00015; it rounds to 7015,
    // and 7015 / 100 gives the same float back.
    const double scaled = double(weight) * 100;
    // The largest weight that fits is 655.35.
    if (!(scaled >= 0 && scaled <= UINT16_MAX)) return std::nullopt;  // NaN too
    const auto hundredths = static_cast<std::uint16_t>(std::lround(scaled));
    // 70.125 scales to 7012.5, rounds to 7013 and comes back as 70.13, so it is refused here and
    // not silently altered.
    const float back = static_cast<float>(double(hundredths) / 100);
    if (std::memcmp(&back, &weight, sizeof(float)) != 0) return std::nullopt;  // -0 too
    return hundredths;
}

}  // namespace

LogSeries::LogSeries(const std::vector<HistoryEntry>& logEntries) : m_size(logEntries.size()) {
    if (m_size > 0) m_log = logEntries.front().Log;
    // The trend and the heights on a thread of their own beside the days and weights: the
    // two read the entries only and write members of their own.
    constexpr std::size_t kBesideFrom = 32768;
    static_assert(kBesideFrom % kMarkStep == 0);
    if (m_size >= kBesideFrom) {
        std::thread beside;
        // std::thread throws system_error when no thread can be started. `beside` then stays
        // unjoinable, and the same work is done on this thread below.
        try {
            beside = std::thread([this, &logEntries] { MarkTrendAndHeights(logEntries); });
        } catch (const std::system_error&) {
        }
        PackDaysAndWeights(logEntries);
        if (beside.joinable()) {
            // Must happen before the constructor returns: the thread writes this object's members
            // and reads the caller's vector by reference.
            beside.join();
        } else {
            MarkTrendAndHeights(logEntries);
        }
        return;
    }
    PackDaysAndWeights(logEntries);
    MarkTrendAndHeights(logEntries);
}

// Runs the trend once over the whole log but keeps only the values at multiples of kMarkStep, so
// mark k belongs to entry k * kMarkStep. A height is stored only where it differs from the one
// before, with the index at which it starts.
void LogSeries::MarkTrendAndHeights(const std::vector<HistoryEntry>& logEntries) {
    m_marks.reserve((m_size + kMarkStep - 1) / kMarkStep);
    double trend = 0;
    qint64 previous = 0;
    for (std::size_t i = 0; i < m_size; ++i) {
        const HistoryEntry& e = logEntries[i];
        const qint64 day = e.Date.toJulianDay();
        trend = TrendStep(trend, i == 0 ? 0 : day - previous, e.Weight, i == 0);
        previous = day;
        if (i % kMarkStep == 0) m_marks.push_back(trend);
        // Bitwise: a height is kept as the file wrote it, -0 and all.
        if (m_heights.empty() || std::memcmp(&m_heights.back().Height, &e.Height, sizeof(double))) {
            m_heights.push_back({static_cast<std::uint32_t>(i), e.Height});
        }
    }
    // The number of runs was not known beforehand, so the spare room is given back.
    m_heights.shrink_to_fit();
}

void LogSeries::PackDaysAndWeights(const std::vector<HistoryEntry>& logEntries) {
    const std::size_t n = m_size;
    const std::size_t blocks = (n + kMarkStep - 1) / kMarkStep;
    // Sized before any part starts: the parts write by index at the same time, and a vector that
    // grew would move under the others.
    m_blockDays.resize(blocks);
    m_dayOffsets.resize(n);
    m_hundredths.resize(n);
    // Blocks from..to in the small forms, each form as far as its entries fit it.
    struct Fit {
        bool Days = true, Weights = true;
    };
    const auto pack = [&](std::size_t from, std::size_t to) {
        Fit fit;
        // Each form fails on its own, and the loop ends early once both have. A failed form is
        // left half filled, so its contents must not be used.
        for (std::size_t b = from; b < to && (fit.Days || fit.Weights); ++b) {
            const std::size_t begin = b * kMarkStep, end = std::min(n, begin + kMarkStep);
            const qint64 first = logEntries[begin].Date.toJulianDay();
            m_blockDays[b] = static_cast<std::int32_t>(first);
            for (std::size_t i = begin; i < end; ++i) {
                // Measured from the block's first day, so only the span within one block has to
                // fit: 65535 days, about 179 years.
                const qint64 offset = logEntries[i].Date.toJulianDay() - first;
                fit.Days = fit.Days && offset <= UINT16_MAX;
                if (fit.Days) m_dayOffsets[i] = static_cast<std::uint16_t>(offset);
                // Once one weight has failed, the rest are not tried.
                const std::optional<std::uint16_t> weight =
                    fit.Weights ? PackedWeight(logEntries[i].Weight) : std::nullopt;
                fit.Weights = fit.Weights && weight.has_value();
                if (fit.Weights) m_hundredths[i] = *weight;
            }
        }
        return fit;
    };
    // A long log in parts side by side: each writes its own blocks.
    constexpr std::size_t kParts = 3;
    constexpr std::size_t kPartsFrom = 32768;
    Fit fit;
    if (n >= kPartsFrom) {
        std::thread parts[kParts - 1];
        Fit partFits[kParts];
        // Splits on whole blocks, so no two parts write the same element. 100 blocks give the
        // edges 0, 33, 66 and 100.
        const auto edge = [&](std::size_t k) { return blocks * k / kParts; };
        for (std::size_t k = 1; k < kParts; ++k) {
            try {
                // `k` is captured by value because the loop changes it while the thread runs; the
                // rest is by reference and outlives the threads, which are joined below.
                parts[k - 1] = std::thread([&, k] { partFits[k] = pack(edge(k), edge(k + 1)); });
            } catch (const std::system_error&) {
                // If the thread cannot be started, this part is packed here before going on.
                partFits[k] = pack(edge(k), edge(k + 1));
            }
        }
        partFits[0] = pack(0, edge(1));
        for (std::thread& t : parts) {
            // A part packed on this thread has nothing to join. The results in partFits may be
            // read only after this loop.
            if (t.joinable()) t.join();
        }
        // One entry that does not fit, in any part, decides for the whole log, since each form has
        // a single flag.
        for (const Fit& f : partFits) {
            fit.Days = fit.Days && f.Days;
            fit.Weights = fit.Weights && f.Weights;
        }
    } else {
        fit = pack(0, blocks);
    }
    // A form that does not hold every entry gives way to the whole values, for all of them.
    if (!fit.Days) {
        m_days.reserve(n);
        for (const HistoryEntry& e : logEntries) {
            const qint64 day = e.Date.toJulianDay();
            Q_ASSERT(day >= INT32_MIN && day <= INT32_MAX);
            m_days.push_back(static_cast<std::int32_t>(day));
        }
        // Swapping with a temporary frees the memory; clear() would keep the capacity, which Bytes
        // counts.
        std::vector<std::int32_t>().swap(m_blockDays);
        std::vector<std::uint16_t>().swap(m_dayOffsets);
        m_wholeDays = true;
    }
    if (!fit.Weights) {
        m_weights.reserve(n);
        for (const HistoryEntry& e : logEntries) m_weights.push_back(e.Weight);
        std::vector<std::uint16_t>().swap(m_hundredths);
        m_floatWeights = true;
    }
}

double LogSeries::Height(std::size_t i) const {
    // The run that holds i: the last one starting at or before it.
    const auto run = std::upper_bound(
        m_heights.begin(), m_heights.end(), i,
        [](std::size_t at, const HeightRun& r) { return at < std::size_t(r.From); });
    // The first run starts at 0, so only an empty log gets no run, and its height is given as 0.
    return run == m_heights.begin() ? 0 : std::prev(run)->Height;
}

// Walks from the nearest mark each time, up to kMarkStep - 1 steps. To read many values in order,
// one TrendWalk moved on with Next is cheaper.
double LogSeries::Trend(std::size_t i) const {
    return TrendWalk(this, i).Value();
}

// The first entry on or after `date`, or the size when all are earlier. For days 1, 3, 3, 5 and
// the date 3 this gives 1 and UpperBound gives 3, so the two mark off a half-open range.
std::size_t LogSeries::LowerBound(const QDate& date) const {
    const qint64 day = date.toJulianDay();
    std::size_t low = 0, high = m_size;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (Day(mid) < day) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

std::size_t LogSeries::UpperBound(const QDate& date) const {
    const qint64 day = date.toJulianDay();
    std::size_t low = 0, high = m_size;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        // An entry on the day itself goes to the lower side, so the result is the first one
        // strictly after it.
        if (day < Day(mid)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

std::vector<HistoryEntry> LogSeries::Entries() const {
    std::vector<HistoryEntry> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back(Entry(i));
    return out;
}

// Counts capacity, not size, so room that is reserved but unused is included. The object itself is
// not counted.
std::size_t LogSeries::Bytes() const {
    return m_blockDays.capacity() * sizeof(std::int32_t) +
           m_dayOffsets.capacity() * sizeof(std::uint16_t) +
           m_days.capacity() * sizeof(std::int32_t) +
           m_hundredths.capacity() * sizeof(std::uint16_t) + m_weights.capacity() * sizeof(float) +
           m_heights.capacity() * sizeof(HeightRun) + m_marks.capacity() * sizeof(double);
}

// For a series with entries, `at` must be below its size, as the mark and the days are read
// without a check. A null or empty series leaves the value at its default.
TrendWalk::TrendWalk(const LogSeries* series, std::size_t at) : m_series(series), m_at(at) {
    if (!series || series->empty()) return;
    // The division drops the remainder, giving the last marked entry at or before `at`. Entry 0
    // has a mark, so the loop never needs a day before it.
    std::size_t i = at / LogSeries::kMarkStep * LogSeries::kMarkStep;
    m_value = series->m_marks[i / LogSeries::kMarkStep];
    while (i < at) {
        ++i;
        m_value = TrendStep(m_value, series->Day(i) - series->Day(i - 1), series->Weight(i), false);
    }
}

// Takes one TrendStep instead of starting again from a mark. Past the last entry the position
// still moves on, but the value is left alone.
void TrendWalk::Next() {
    ++m_at;
    if (!m_series || m_at >= m_series->size()) return;
    m_value = TrendStep(m_value, m_series->Day(m_at) - m_series->Day(m_at - 1),
                        m_series->Weight(m_at), false);
}

bool operator==(const EntrySpan& a, const EntrySpan& b) {
    // The sizes must be compared first: this form of std::equal reads `b` for as long as `a`
    // lasts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace HistoryView
