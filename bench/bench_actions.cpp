// SPDX-License-Identifier: GPL-3.0-or-later
// The work behind each click, timed with Google Benchmark: one 60 Hz frame is 16.7 ms.
#include <benchmark/benchmark.h>

#include "BenchHistory.h"

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "assessment/AnalysisCommand.h"
#include "chart/widgets/ChartSurface.h"
#include "common/SafeFile.h"
#include "history/HistoryFile.h"
#include "mainwindow/frmVorn.h"
#include "settings/Star.h"
#include "weightlog/ControlChart.h"
#include "weightlog/RecordCommand.h"
#include "weightlog/WeightLog.h"

namespace {

const char* const kMethodTexts[] = {"標準體重計算法",   "體格檢查計算法",    "理想體重計算法",
                                    "BMI 身體質量指數", "LOEENZ 體重測試法", "性感黃金比例"};

// A full log of one person, 165 cm, a weight on each of the last 30 days.
WeightLog FullLog(const QDate& newest) {
    WeightLog log;
    for (int i = 0; i < kLogLength; ++i) {
        log[i].LogDate = newest.addDays(-i).toString(QStringLiteral("yyyy/MM/dd")).toLatin1();
        log[i].LogHeight = 165;
        log[i].LogWeight = 56.0f + float((i * 7) % 11);  // some dots fall outside the limits
    }
    return log;
}

// Every drawing operation in play: limits, perfect-value line, joining lines and rings.
Star::ChartSettings FullChartSettings() {
    Star::ChartSettings s = Star::DefaultChartSettings();
    s.ShowPoint = 30;
    s.VornLine = "Y";
    s.MarkOutPoint = "Y";
    return s;
}

void BM_RunAnalysis(benchmark::State& st) {
    const int method = static_cast<int>(st.range(0));
    const QString methodText = QString::fromUtf8(kMethodTexts[method]);
    const QString height = QStringLiteral("165");
    const QString weight = QStringLiteral("58.5");
    AssessmentState state;
    state.Sex = Sex::Female;
    for (auto _ : st) {
        AnalysisOutcome outcome = RunAnalysis(state, height, weight, method, methodText);
        benchmark::DoNotOptimize(outcome);
    }
    st.SetLabel(kMethodTexts[method]);
}
BENCHMARK(BM_RunAnalysis)->DenseRange(0, 5)->ArgName("method");

// One click of 資料列管 per iteration, each on a new day, so that every click loads, shifts
// and saves the whole log (and the history beside it). `reset`, if any, runs untimed after
// each one.
void RecordDayAfterDay(benchmark::State& st, const QString& path, QDate today, bool withHistory,
                       const std::function<bool()>& reset) {
    AssessmentState state;
    state.Height = 165;
    state.Weight = 60.5;
    WeightLog log;
    const auto never = [] { return false; };
    for (auto _ : st) {
        today = today.addDays(1);
        RecordOutcome outcome = RecordTodaysEntry(state, log, today, never, path);
        if (outcome.Color || (withHistory && !outcome.HistoryRecorded)) {
            st.SkipWithError("the entry was refused");
            break;
        }
        benchmark::DoNotOptimize(outcome);
        if (!reset) continue;
        st.PauseTiming();
        if (!reset()) st.SkipWithError("cannot reset");
        st.ResumeTiming();
    }
}

void BM_RecordTodaysEntry(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kWeightLogFile);
    const QDate today(2024, 3, 30);
    if (!SaveWeightLog(FullLog(today), path)) {
        st.SkipWithError("cannot write the log");
        return;
    }
    RecordDayAfterDay(st, path, today, false, {});
}
BENCHMARK(BM_RecordTodaysEntry)->Unit(benchmark::kMicrosecond);

// Fifty years of daily entries up to `newest`, the last 30 days as in FullLog.
std::vector<HistoryEntry> FiftyYears(const QDate& newest) {
    std::vector<HistoryEntry> entries;
    const QDate first = newest.addYears(-50).addDays(1);
    for (QDate d = first; d <= newest; d = d.addDays(1)) {
        const int i = int(d.daysTo(newest));
        entries.push_back({d, 165, 56.0f + float((i * 7) % 11) + float(i % 4) / 4, 1});
    }
    return entries;
}

// In memory where the system has it (/dev/shm), so that the figures leave out the disk's
// sync, which the hardware decides.
using BenchHistory::MemoryFolderBase;

void BM_ReadHistory50Years(benchmark::State& st) {
    QTemporaryDir dir(MemoryFolderBase());
    const QString path = dir.filePath(kHistoryFile);
    BenchHistory::ReadHistoryLoop(st, path, FiftyYears(QDate(2024, 3, 30)));
}
BENCHMARK(BM_ReadHistory50Years)->Unit(benchmark::kMillisecond);

// The whole click that records with a 50-year history: the log read, shifted and saved, then
// the history read, merged and saved, both in memory (no disk sync). The history is put back
// between clicks, so that each one starts from the same 18,263 lines.
void BM_RecordWithHistory50Years(benchmark::State& st) {
    QTemporaryDir dir(MemoryFolderBase());
    const QString path = dir.filePath(kWeightLogFile);
    const QString historyPath = dir.filePath(kHistoryFile);
    const QDate today(2024, 3, 30);
    const QByteArray history = HistoryBytes(FiftyYears(today));
    if (!SaveWeightLog(FullLog(today), path) || !SafeFile::WriteWhole(historyPath, history)) {
        st.SkipWithError("cannot write the files");
        return;
    }
    RecordDayAfterDay(st, path, today, true,
                      [&] { return bool(SafeFile::WriteWhole(historyPath, history)); });
    st.counters["lines"] = double(history.count('\n'));
}
BENCHMARK(BM_RecordWithHistory50Years)->Unit(benchmark::kMillisecond);

void BM_LoadSettingsFile(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath(Star::kSettingsFile);
    if (!Star::SaveSettingsFile(Star::DefaultChartSettings(), path)) {
        st.SkipWithError("cannot write the settings");
        return;
    }
    Star::ChartSettings settings;
    for (auto _ : st) {
        if (!Star::LoadSettingsFile(settings, path)) {
            st.SkipWithError("cannot read the settings");
            break;
        }
        benchmark::DoNotOptimize(settings);
    }
}
BENCHMARK(BM_LoadSettingsFile)->Unit(benchmark::kMicrosecond);

void BM_SaveSettingsFile(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath(Star::kSettingsFile);
    const Star::ChartSettings settings = FullChartSettings();
    for (auto _ : st) {
        if (!Star::SaveSettingsFile(settings, path)) {
            st.SkipWithError("cannot write the settings");
            break;
        }
    }
}
BENCHMARK(BM_SaveSettingsFile)->Unit(benchmark::kMicrosecond);

// The click: the log's one read is part of the time.
void BM_DrawControlChart(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kWeightLogFile);
    if (!SaveWeightLog(FullLog(QDate(2024, 3, 30)), path)) {
        st.SkipWithError("cannot write the log");
        return;
    }
    const Star::ChartSettings settings = FullChartSettings();
    ChartSurface surface(kChartWidth, kChartHeight);
    WeightLog log;
    LoadWeightLog(log, path);
    AssessmentState state;
    const QString methodText = QString::fromUtf8(kMethodTexts[0]);
    for (auto _ : st) {
        ChartOutcome outcome =
            ReadAndDrawControlChart(surface, settings, state, log, 0, methodText, path);
        benchmark::DoNotOptimize(outcome);
    }
    st.counters["pixels"] = double(surface.Image().width()) * surface.Image().height();
}
BENCHMARK(BM_DrawControlChart)->Unit(benchmark::kMicrosecond);

// The same clicks through the real window, widget updates included (the repaint is not).
class WindowFixture {
public:
    WindowFixture() : m_old(QDir::currentPath()) {
        QDir::setCurrent(m_dir.path());
        SaveWeightLog(FullLog(m_today), kWeightLogFile);
        Star::SaveSettingsFile(FullChartSettings(), Star::kSettingsFile);
        m_window = std::make_unique<frmVorn>();
        m_window->Today = [this] { return m_today = m_today.addDays(1); };
        Line("txtHigh")->setText(QStringLiteral("165"));
        Line("txtWeight")->setText(QStringLiteral("58.5"));
    }
    ~WindowFixture() {
        m_window.reset();
        QDir::setCurrent(m_old);
    }
    QPushButton* Button(const char* name) {
        return m_window->findChild<QPushButton*>(QLatin1String(name));
    }
    QLineEdit* Line(const char* name) {
        return m_window->findChild<QLineEdit*>(QLatin1String(name));
    }

private:
    QTemporaryDir m_dir;
    QString m_old;
    QDate m_today{2024, 3, 30};
    std::unique_ptr<frmVorn> m_window;
};

void BM_Click_cmdRun(benchmark::State& st) {
    WindowFixture f;
    QPushButton* run = f.Button("cmdRun");
    for (auto _ : st) run->click();
}
BENCHMARK(BM_Click_cmdRun)->Unit(benchmark::kMicrosecond);

void BM_Click_cmdLoad_Record(benchmark::State& st) {
    WindowFixture f;
    QPushButton* run = f.Button("cmdRun");
    run->click();  // something to record
    QPushButton* load = f.Button("cmdLoad");
    for (auto _ : st) load->click();
}
BENCHMARK(BM_Click_cmdLoad_Record)->Unit(benchmark::kMicrosecond);

void BM_Click_cmdLoad_Draw(benchmark::State& st) {
    WindowFixture f;
    f.Button("cmdAns")->click();  // to the chart view
    QPushButton* draw = f.Button("cmdLoad");
    for (auto _ : st) draw->click();
}
BENCHMARK(BM_Click_cmdLoad_Draw)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The chart surface and the window need a QApplication, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
