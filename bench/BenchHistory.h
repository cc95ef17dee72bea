// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include "common/SafeFile.h"
#include "history/HistoryFile.h"

// What the history benchmarks share: the same made-up daily weights, a folder in memory, and
// the read of a history file as a whole.
namespace BenchHistory {

// One entry a day up to `newest`, with weights that vary in their tenths.
inline std::vector<HistoryEntry> Daily(const QDate& newest, int days) {
    std::vector<HistoryEntry> entries;
    entries.reserve(std::size_t(days));
    const QDate first = newest.addDays(1 - days);
    for (int i = 0; i < days; ++i) {
        entries.push_back({first.addDays(i), 165,
                           56.0f + float((i * 7) % 11) + float(i % 4) / 4 + float(i % 10) / 10, 1});
    }
    return entries;
}

// In memory where the system has it, so that a disk's sync does not enter the figure.
inline QString MemoryFolderBase() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() + QStringLiteral("/vx-bench-XXXXXX")
                                           : QDir::tempPath() + QStringLiteral("/vx-bench-XXXXXX");
}

// ReadHistory of `entries` written to `path`, once per iteration.
inline void ReadHistoryLoop(benchmark::State& st, const QString& path,
                            const std::vector<HistoryEntry>& entries) {
    if (!SafeFile::WriteWhole(path, HistoryBytes(entries))) {
        st.SkipWithError("cannot write the history");
        return;
    }
    for (auto _ : st) {
        HistoryRead read = ReadHistory(path);
        if (!read.Ok || read.Entries.size() != entries.size()) {
            st.SkipWithError("the history did not read");
            break;
        }
        benchmark::DoNotOptimize(read);
    }
    st.counters["lines"] = double(entries.size() + 1);
    st.counters["bytes"] = double(QFileInfo(path).size());
}

}  // namespace BenchHistory
