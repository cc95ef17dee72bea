// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include <QDate>

#include "history/HistoryFile.h"

namespace HistoryView {

// A longer pause than this starts the trend again at the next weight.
inline constexpr int kTrendRestartDays = 60;

// One step of the trend: where it stands after an entry of `weight` that comes `days` after
// the entry before, from `previous`; `first` for a log's first entry.
double TrendStep(double previous, qint64 days, float weight, bool first);

// One log's entries, oldest first, held as the history window keeps a log of centuries: for
// each entry its day as an offset from its block's first day and its weight in hundredths
// (4 bytes), the heights as runs (one person's height rarely changes) and the trend at every
// kMarkStep-th entry, from which any entry's trend is worked out again, bit for bit. A log
// whose days or weights do not fit those forms keeps whole day numbers or single-precision
// weights instead (8 bytes an entry).
class LogSeries {
public:
    static constexpr std::size_t kMarkStep = 32;

    LogSeries() = default;
    // `logEntries`: one log, oldest first, as LogEntries gives them.
    explicit LogSeries(const std::vector<HistoryEntry>& logEntries);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    int Log() const { return m_log; }
    qint64 Day(std::size_t i) const {
        return m_wholeDays ? m_days[i] : qint64(m_blockDays[i / kMarkStep]) + m_dayOffsets[i];
    }
    QDate Date(std::size_t i) const { return QDate::fromJulianDay(Day(i)); }
    float Weight(std::size_t i) const {
        return m_floatWeights ? m_weights[i] : static_cast<float>(double(m_hundredths[i]) / 100);
    }
    double Height(std::size_t i) const;
    HistoryEntry Entry(std::size_t i) const { return {Date(i), Height(i), Weight(i), m_log}; }
    // The trend of entry i, from the mark before it.
    double Trend(std::size_t i) const;
    // The first index whose day is not before `date` (size() when none), and the first after.
    std::size_t LowerBound(const QDate& date) const;
    std::size_t UpperBound(const QDate& date) const;
    std::vector<HistoryEntry> Entries() const;
    // Bytes held: what the memory bound of the tests counts.
    std::size_t Bytes() const;

private:
    friend class TrendWalk;
    void PackDaysAndWeights(const std::vector<HistoryEntry>& logEntries);
    void MarkTrendAndHeights(const std::vector<HistoryEntry>& logEntries);
    struct HeightRun {
        std::uint32_t From;  // the first index of the run
        double Height;
    };
    std::size_t m_size = 0;
    // Julian days (the reader's four-digit years fit 32 bits): each block's first day and
    // the offsets from it, or, where a block spans more days than 16 bits hold, every day.
    std::vector<std::int32_t> m_blockDays;
    std::vector<std::uint16_t> m_dayOffsets;
    std::vector<std::int32_t> m_days;
    bool m_wholeDays = false;
    // The weights in hundredths where each gives back its single-precision value exactly,
    // else the values themselves.
    std::vector<std::uint16_t> m_hundredths;
    std::vector<float> m_weights;
    bool m_floatWeights = false;
    std::vector<HeightRun> m_heights;
    std::vector<double> m_marks;  // the trend of entries 0, kMarkStep, 2 × kMarkStep, …
    int m_log = 1;
};

// A run of a series' entries, read as a vector of them is: entries come by value.
class EntrySpan {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = HistoryEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = HistoryEntry;
        iterator() = default;
        iterator(const LogSeries* series, std::size_t at) : m_series(series), m_at(at) {}
        HistoryEntry operator*() const { return m_series->Entry(m_at); }
        HistoryEntry operator[](difference_type n) const {
            return m_series->Entry(std::size_t(difference_type(m_at) + n));
        }
        iterator& operator++() { return ++m_at, *this; }
        iterator operator++(int) { return {m_series, m_at++}; }
        iterator& operator--() { return --m_at, *this; }
        iterator operator--(int) { return {m_series, m_at--}; }
        iterator& operator+=(difference_type n) {
            m_at = std::size_t(difference_type(m_at) + n);
            return *this;
        }
        iterator& operator-=(difference_type n) { return *this += -n; }
        friend iterator operator+(iterator i, difference_type n) { return i += n; }
        friend iterator operator+(difference_type n, iterator i) { return i += n; }
        friend iterator operator-(iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const iterator& a, const iterator& b) {
            return difference_type(a.m_at) - difference_type(b.m_at);
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const iterator& a, const iterator& b) { return a.m_at <=> b.m_at; }

    private:
        const LogSeries* m_series = nullptr;
        std::size_t m_at = 0;
    };

    EntrySpan() = default;
    EntrySpan(const LogSeries* series, std::size_t begin, std::size_t end)
        : m_series(series), m_begin(begin), m_end(end) {}
    std::size_t size() const { return m_end - m_begin; }
    bool empty() const { return m_end == m_begin; }
    HistoryEntry operator[](std::size_t i) const { return m_series->Entry(m_begin + i); }
    HistoryEntry front() const { return (*this)[0]; }
    HistoryEntry back() const { return (*this)[size() - 1]; }
    QDate DateAt(std::size_t i) const { return m_series->Date(m_begin + i); }
    qint64 DayAt(std::size_t i) const { return m_series->Day(m_begin + i); }
    float WeightAt(std::size_t i) const { return m_series->Weight(m_begin + i); }
    iterator begin() const { return {m_series, m_begin}; }
    iterator end() const { return {m_series, m_end}; }
    friend bool operator==(const EntrySpan& a, const EntrySpan& b);

private:
    const LogSeries* m_series = nullptr;
    std::size_t m_begin = 0, m_end = 0;
};

// The trend along a series, one entry after the other: each step is one TrendStep.
class TrendWalk {
public:
    TrendWalk(const LogSeries* series, std::size_t at);
    double Value() const { return m_value; }
    std::size_t At() const { return m_at; }
    void Next();

private:
    const LogSeries* m_series;
    std::size_t m_at;
    double m_value = 0;
};

// The trend values of a run of a series, read as a vector of doubles.
class TrendSpan {
public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = double;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = double;
        iterator(const LogSeries* series, std::size_t at, std::size_t end)
            : m_walk(series, at < end ? at : 0), m_at(at) {}
        double operator*() const { return m_walk.Value(); }
        iterator& operator++() {
            ++m_at;
            m_walk.Next();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_at == b.m_at; }

    private:
        TrendWalk m_walk;
        std::size_t m_at;
    };

    TrendSpan() = default;
    TrendSpan(const LogSeries* series, std::size_t begin, std::size_t end)
        : m_series(series), m_begin(begin), m_end(end) {}
    std::size_t size() const { return m_end - m_begin; }
    bool empty() const { return m_end == m_begin; }
    double operator[](std::size_t i) const { return m_series->Trend(m_begin + i); }
    double front() const { return (*this)[0]; }
    double back() const { return (*this)[size() - 1]; }
    iterator begin() const { return {m_series, m_begin, m_end}; }
    iterator end() const { return {m_series, m_end, m_end}; }

private:
    const LogSeries* m_series = nullptr;
    std::size_t m_begin = 0, m_end = 0;
};

}  // namespace HistoryView
