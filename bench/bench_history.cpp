// SPDX-License-Identifier: GPL-3.0-or-later
// The history at its byte bound, against what the machine can do: a plain std::from_chars
// loop over the same bytes is the floor for reading, the safe save with its syncs the floor
// for a recording on disk. And an import of fifty years of daily weights.
#include <benchmark/benchmark.h>

#include "BenchHistory.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/SafeFile.h"
#include "history/HistoryFile.h"
#include "history/HistoryImport.h"
#include "history/WeightTable.h"
#include "weightlog/RecordCommand.h"
#include "weightlog/WeightLog.h"

namespace {

const QDate kNewest(2024, 3, 30);

// Daily entries up to kNewest, as many as the 4 MiB bound holds with room for a recording.
std::vector<HistoryEntry> Daily(int days) {
    return BenchHistory::Daily(kNewest, days);
}

// The most daily entries whose plain form stays under the bound by a day's line or two.
std::vector<HistoryEntry> AtTheBound() {
    const double perLine =
        double(HistoryBytes(Daily(1000)).size()) / 1000;  // the header is a rounding error
    int days = int(double(SafeFile::kMaxReadBytes - 256) / perLine);
    std::vector<HistoryEntry> entries = Daily(days);
    while (HistoryBytes(entries).size() > SafeFile::kMaxReadBytes - 128) {
        entries = Daily(--days);
    }
    return entries;
}

using BenchHistory::MemoryFolderBase;

// A folder on the disk the user's files live on: the build folder's.
QString DiskFolderBase() {
    return QDir::currentPath() + QStringLiteral("/vx-bench-XXXXXX");
}

struct Folder {
    explicit Folder(const QString& base) : Dir(base) {}
    QTemporaryDir Dir;
    QString File(const QString& name) const { return Dir.filePath(name); }
};

// The floor for reading: the same bytes, read whole, each line's date, two numbers and log
// taken with std::from_chars, nothing checked and nothing kept but a sum.
void BM_FromCharsLoop4MiB(benchmark::State& st) {
    Folder folder(MemoryFolderBase());
    const QString path = folder.File(kHistoryFile);
    if (!SafeFile::WriteWhole(path, HistoryBytes(AtTheBound()))) {
        st.SkipWithError("cannot write the history");
        return;
    }
    for (auto _ : st) {
        const auto bytes = SafeFile::ReadWhole(path);
        if (!bytes) {
            st.SkipWithError("cannot read");
            break;
        }
        const char* p = bytes->constData();
        const char* end = p + bytes->size();
        p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p))) + 1;
        double sum = 0;
        std::size_t lines = 0;
        while (p < end) {
            int year = 0;
            int month = 0;
            int day = 0;
            double height = 0;
            double weight = 0;
            int log = 0;
            p = std::from_chars(p, end, year).ptr + 1;
            p = std::from_chars(p, end, month).ptr + 1;
            p = std::from_chars(p, end, day).ptr + 1;
            p = std::from_chars(p, end, height).ptr + 1;
            p = std::from_chars(p, end, weight).ptr + 1;
            p = std::from_chars(p, end, log).ptr + 2;  // CR LF
            sum += year + month + day + height + weight + log;
            ++lines;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_FromCharsLoop4MiB)->Unit(benchmark::kMillisecond);

void BM_ReadHistory4MiB(benchmark::State& st) {
    Folder folder(MemoryFolderBase());
    const QString path = folder.File(kHistoryFile);
    BenchHistory::ReadHistoryLoop(st, path, AtTheBound());
}
BENCHMARK(BM_ReadHistory4MiB)->Unit(benchmark::kMillisecond);

// The lines alone, the bytes in memory: the first KiB of the history at the bound, in one
// pass and in as many parts as ReadHistory takes at most, cut as it cuts.
void BM_ReadHistoryBytes(benchmark::State& st) {
    const QByteArray whole = HistoryBytes(AtTheBound());
    const QByteArray bytes = whole.left(whole.lastIndexOf('\n', st.range(1) * 1024) + 1);
    const std::string_view all(bytes.constData(), std::size_t(bytes.size()));
    std::vector<std::size_t> cuts;
    const auto parts = std::size_t(st.range(0));
    for (std::size_t i = 1; i < parts; ++i) cuts.push_back(all.size() / parts * i);
    for (auto _ : st) {
        HistoryRead read = ReadHistoryBytes(all, cuts);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadHistoryBytes)
    ->ArgNames({"parts", "KiB"})
    ->ArgsProduct({{1, 4}, {256, 512, 1024, 4096}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_HistoryBytes4MiB(benchmark::State& st) {
    const std::vector<HistoryEntry> entries = AtTheBound();
    for (auto _ : st) {
        QByteArray bytes = HistoryBytes(entries);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_HistoryBytes4MiB)->Unit(benchmark::kMillisecond);

// The floor for a recording on disk: the safe save of the two files, syncs included.
void BM_SaveBothFiles4MiBOnDisk(benchmark::State& st) {
    Folder folder(DiskFolderBase());
    const QByteArray history = HistoryBytes(AtTheBound());
    const QByteArray log(30 * 24, 'x');
    for (auto _ : st) {
        if (!SafeFile::WriteWhole(folder.File(kWeightLogFile), log) ||
            !SafeFile::WriteWhole(folder.File(kHistoryFile), history)) {
            st.SkipWithError("cannot write");
            break;
        }
    }
}
BENCHMARK(BM_SaveBothFiles4MiBOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

// One click of 資料列管 with the history at the bound, on disk with every sync: the log read,
// shifted and saved, the history read, merged and saved. Each click is a new day; the
// history is put back between clicks, untimed.
void BM_RecordWith4MiBHistoryOnDisk(benchmark::State& st) {
    Folder folder(DiskFolderBase());
    const QString path = folder.File(kWeightLogFile);
    const QString historyPath = folder.File(kHistoryFile);
    const std::vector<HistoryEntry> entries = AtTheBound();
    const QByteArray history = HistoryBytes(entries);
    WeightLog log;
    for (int i = 0; i < kLogLength; ++i) {
        const HistoryEntry& e = entries[entries.size() - 1 - std::size_t(i)];
        log[std::size_t(i)] = {e.Date.toString(QStringLiteral("yyyy/MM/dd")).toLatin1(), e.Height,
                               e.Weight};
    }
    if (!SaveWeightLog(log, path)) {
        st.SkipWithError("cannot write the log");
        return;
    }
    AssessmentState state;
    state.Height = 165;
    state.Weight = 60.5;
    QDate today = kNewest;
    const auto never = [] { return false; };
    for (auto _ : st) {
        st.PauseTiming();
        const bool reset = bool(SafeFile::WriteWhole(historyPath, history));
        today = today.addDays(1);
        st.ResumeTiming();
        if (!reset) {
            st.SkipWithError("cannot reset");
            break;
        }
        WeightLog loaded;
        const RecordOutcome outcome = RecordTodaysEntry(state, loaded, today, never, path);
        if (outcome.Color || !outcome.HistoryRecorded) {
            st.SkipWithError("the entry was refused");
            break;
        }
    }
    st.counters["lines"] = double(entries.size() + 1);
}
BENCHMARK(BM_RecordWith4MiBHistoryOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading and importing fifty years of daily weights (18,264 lines, a spreadsheet's form)
// into an empty history: the reader, the plan and the history's bytes, without the sync.
void BM_Import50YearsDaily(benchmark::State& st) {
    Folder folder(MemoryFolderBase());
    const QString path = folder.File(QStringLiteral("weights.csv"));
    QByteArray file = "Date;Weight kg;Height\r\n";
    const QDate first = kNewest.addYears(-50);
    for (QDate d = first; d <= kNewest; d = d.addDays(1)) {
        const int i = int(first.daysTo(d));
        file += d.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + ';' +
                QByteArray::number(60 + i % 13) + ',' + QByteArray::number(i % 10) + ";165\r\n";
    }
    if (!SafeFile::WriteWhole(path, file)) {
        st.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : st) {
        const WeightTable::Table table = WeightTable::ReadFile(path);
        const ImportResult result = PlanImport({}, 1, table, {}, kNewest);
        if (!result.Ok || result.Added != 18'264) {
            st.SkipWithError("the import failed");
            break;
        }
        QByteArray bytes = HistoryBytes(result.Entries);
        benchmark::DoNotOptimize(bytes);
    }
    st.counters["lines"] = 18'265;
}
BENCHMARK(BM_Import50YearsDaily)->Unit(benchmark::kMillisecond);

}  // namespace
