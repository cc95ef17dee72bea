// SPDX-License-Identifier: GPL-3.0-or-later
// Changes to the record: the save of both files for one change on a fifty-year history (in
// memory, so without the disk's sync), and the history window's update after a change and at
// a re-activation with the history at its byte bound.
#include <benchmark/benchmark.h>

#include "BenchHistory.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include "common/SafeFile.h"
#include "history/HistoryChange.h"
#include "history/widgets/HistoryTableModel.h"
#include "history/widgets/frmHistory.h"
#include "weightlog/RecordChange.h"

namespace {

const QDate kToday(2024, 3, 30);

std::vector<HistoryEntry> Daily(int days) {
    return BenchHistory::Daily(kToday, days);
}

// Fifty years of days: 18,264 entries.
constexpr int kFiftyYears = 18'264;

// As many days as the 4 MiB bound holds, with room for a change.
int DaysAtTheBound() {
    const double perLine = double(HistoryBytes(Daily(1000)).size()) / 1000;
    int days = int(double(SafeFile::kMaxReadBytes - 256) / perLine);
    while (HistoryBytes(Daily(days)).size() > SafeFile::kMaxReadBytes - 128) --days;
    return days;
}

// Both files in a folder in memory (tmpfs), so that no disk's sync is timed.
class Record {
public:
    explicit Record(int days) : m_dir(Base()), m_old(QDir::currentPath()) {
        const std::vector<HistoryEntry> entries = Daily(days);
        Ok = SafeFile::WriteWhole(m_dir.filePath(kHistoryFile), HistoryBytes(entries)) &&
             SafeFile::WriteWhole(m_dir.filePath(kWeightLogFile),
                                  WeightLogBytes(NewestOf(entries, 1)));
        QDir::setCurrent(m_dir.path());
        Entries = entries.size();
    }
    ~Record() { QDir::setCurrent(m_old); }
    bool Ok = false;
    std::size_t Entries = 0;

private:
    static QString Base() {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable()
                   ? QStringLiteral("/dev/shm/vx-bench-XXXXXX")
                   : QDir::tempPath() + QStringLiteral("/vx-bench-XXXXXX");
    }
    QTemporaryDir m_dir;
    QString m_old;
};

// Today's weight edited back and forth: both files are saved each time.
void BM_ChangeNewest50Years(benchmark::State& st) {
    Record record(kFiftyYears);
    if (!record.Ok) {
        st.SkipWithError("cannot write");
        return;
    }
    HistoryEntry entry = Daily(kFiftyYears).back();
    for (auto _ : st) {
        HistoryEntry changed = entry;
        changed.Weight = entry.Weight == 62.0f ? 63.0f : 62.0f;
        const RecordCommit commit = CommitChange({{entry}, {changed}});
        if (!commit.Ok || !commit.LogWritten) {
            st.SkipWithError("refused");
            break;
        }
        entry = changed;
    }
    st.counters["entries"] = double(record.Entries);
}
BENCHMARK(BM_ChangeNewest50Years)->Unit(benchmark::kMillisecond);

// A day forty years back deleted, then put back: the history alone is saved.
void BM_ChangeOld50Years(benchmark::State& st) {
    Record record(kFiftyYears);
    if (!record.Ok) {
        st.SkipWithError("cannot write");
        return;
    }
    const HistoryEntry old = Daily(kFiftyYears)[1000];
    HistoryChange::Delta change{{old}, {}};
    for (auto _ : st) {
        if (!CommitChange(change).Ok) {
            st.SkipWithError("refused");
            break;
        }
        change = HistoryChange::Inverse(change);
    }
}
BENCHMARK(BM_ChangeOld50Years)->Unit(benchmark::kMillisecond);

// The history window with the history at the bound, shown with the range given (0: 30 天,
// 3: 全部), the table scrolled and a row selected.
class Window {
public:
    explicit Window(int range) : m_record(DaysAtTheBound()) {
        m_window = std::make_unique<frmHistory>([] { return HistoryChart::Method{}; });
        m_window->Today = [] { return kToday; };
        m_window->findChild<QComboBox*>(QStringLiteral("cboRange"))->setCurrentIndex(range);
        m_window->show();
        QCoreApplication::processEvents();
    }
    frmHistory* Get() { return m_window.get(); }
    std::size_t Entries() const { return m_record.Entries; }

private:
    Record m_record;
    std::unique_ptr<frmHistory> m_window;
};

// The window's own work after a change: the record the commit gave back shown, the rows that
// differ updated, the chart drawn again, the posted events handled.
void BM_WindowAfterChange4MiB(benchmark::State& st) {
    Window window(int(st.range(0)));
    const RecordState base = LoadRecord();
    RecordState changed = base;
    changed.Entries.back().Weight = 70.0f;
    bool flip = false;
    for (auto _ : st) {
        window.Get()->ShowState(flip ? base : changed);
        QCoreApplication::processEvents();
        flip = !flip;
    }
    st.counters["entries"] = double(window.Entries());
}
BENCHMARK(BM_WindowAfterChange4MiB)
    ->Arg(1)
    ->Arg(3)
    ->ArgName("range")
    ->Unit(benchmark::kMillisecond);

// The table's part alone with every entry of the bound in it (全部): the rows compared, the
// one that changed told to the view, which paints the rows it shows.
void BM_TableAfterChange4MiB(benchmark::State& st) {
    const std::vector<HistoryEntry> base = Daily(DaysAtTheBound());
    std::vector<HistoryEntry> changed = base;
    changed.back().Weight = 70.0f;
    HistoryTableModel model;
    QTableView view;
    view.setModel(&model);
    model.SetEntries(base);
    view.resize(800, 200);
    view.show();
    view.selectRow(3);
    QCoreApplication::processEvents();
    bool flip = false;
    for (auto _ : st) {
        model.SetEntries(flip ? base : changed);
        QCoreApplication::processEvents();
        flip = !flip;
    }
    st.counters["entries"] = double(base.size());
}
BENCHMARK(BM_TableAfterChange4MiB)->Unit(benchmark::kMillisecond);

// Coming back to the window when nothing changed.
void BM_WindowActivate4MiB(benchmark::State& st) {
    Window window(int(st.range(0)));
    for (auto _ : st) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window.Get(), &activate);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_WindowActivate4MiB)->Arg(1)->Arg(3)->ArgName("range")->Unit(benchmark::kMillisecond);

}  // namespace
