// SPDX-License-Identifier: GPL-3.0-or-later
// The history window's chart on long histories, timed with Google Benchmark: fifty years of
// daily weights, and a history at the 4 MiB bound. One 60 Hz frame is 16.7 ms.
//   vornix_bench_historychart [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "chart/CanvasCall.h"
#include "chart/widgets/ChartPicture.h"
#include "common/Twips.h"
#include "history/HistoryChart.h"
#include "history/HistoryFile.h"
#include "history/HistoryView.h"
#include "settings/Star.h"

namespace {

// Daily weights of one 178 cm person, wavering and drifting, ending on 2026-12-25.
std::vector<HistoryEntry> Daily(int days) {
    std::vector<HistoryEntry> out;
    const QDate newest(2026, 12, 25);
    out.reserve(std::size_t(days));
    for (int i = days - 1; i >= 0; --i) {
        const float w = 70.0f + float((i * 37) % 23) * 0.1f + float(i % 3650) * 0.001f;
        out.push_back({newest.addDays(-i), 178, w, 1});
    }
    return out;
}

// As many days as fit in the 4 MiB bound of the history file.
int DaysAtBound() {
    static const int days = [] {
        const auto one = HistoryBytes(Daily(1000));
        return int((4.0 * 1024 * 1024 - 40) / (double(one.size()) / 1000));
    }();
    return days;
}

const std::vector<HistoryEntry>& Log(int which) {
    static const std::vector<HistoryEntry> fifty = Daily(365 * 50 + 12);
    static const std::vector<HistoryEntry> bound = Daily(DaysAtBound());
    return which == 0 ? fifty : bound;
}

Star::ChartSettings Settings() {
    Star::ChartSettings s = Star::DefaultChartSettings();
    s.MarkOutPoint = "Y";
    s.VornLine = "Y";
    return s;
}

// The window's chart is about 650 by 300 pixels.
constexpr int kWidth = 650;
constexpr int kHeight = 300;

ChartPicture Picture(const HistoryView::Selection& s, int width) {
    RecordingCanvas canvas;
    const Star::ChartSettings settings = Settings();
    HistoryChart::Draw(canvas, width * Twips::kPerPixel, kHeight * Twips::kPerPixel, s, settings,
                       HistoryChart::LimitsFor(settings, {Sex::Male, 0}, 178), true);
    ChartPicture p;
    p.Size = QSize(width, kHeight);
    p.Calls = std::move(canvas.Calls);
    p.Fonts.assign(p.Calls.size(), QFont());
    return p;
}

// Range 30 天 to 全部: the selection and its figures.
void BM_HistorySelectAll(benchmark::State& st) {
    const auto& log = Log(int(st.range(0)));
    for (auto _ : st) {
        auto s = HistoryView::Select(log, HistoryView::Range::All);
        benchmark::DoNotOptimize(HistoryView::FiguresOf(s));
    }
    st.counters["entries"] = double(log.size());
}
BENCHMARK(BM_HistorySelectAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The chart's calls for 全部.
void BM_HistoryDrawAll(benchmark::State& st) {
    const auto s = HistoryView::Select(Log(int(st.range(0))), HistoryView::Range::All);
    std::size_t calls = 0;
    for (auto _ : st) {
        const ChartPicture p = Picture(s, kWidth);
        calls = p.Calls.size();
        benchmark::DoNotOptimize(p);
    }
    st.counters["calls"] = double(calls);
}
BENCHMARK(BM_HistoryDrawAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One resize step: the calls again and their pixels.
void BM_HistoryResizeStep(benchmark::State& st) {
    const auto s = HistoryView::Select(Log(int(st.range(0))), HistoryView::Range::All);
    int width = kWidth;
    for (auto _ : st) {
        width = width == kWidth ? kWidth + 7 : kWidth;
        const ChartPicture p = Picture(s, width);
        benchmark::DoNotOptimize(PictureImage(p, 1.0));
    }
}
BENCHMARK(BM_HistoryResizeStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The trend alone: a wide line through more points than pixel columns, the largest single
// cost of the pixels.
void BM_HistoryTrendPixels(benchmark::State& st) {
    const auto s = HistoryView::Select(Log(int(st.range(0))), HistoryView::Range::All);
    const ChartPicture p = Picture(s, kWidth);
    const QRectF box(QPointF(-kChartMarginPixels, -kChartMarginPixels),
                     QSizeF(p.Size) + QSizeF(2 * kChartMarginPixels, 2 * kChartMarginPixels));
    QImage image(p.Size, QImage::Format_RGB32);
    std::size_t points = 0;
    for (auto _ : st) {
        QPainter painter(&image);
        for (const CanvasCall& c : p.Calls) {
            if (c.What != CanvasCall::Polyline || c.X2 != HistoryChart::kTrendWidth) continue;
            PaintCanvasCall(painter, c, box, QFont());
            points += c.Points.size();
        }
    }
    st.counters["points"] = double(points) / double(st.iterations());
}
BENCHMARK(BM_HistoryTrendPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Fonts and images need a GUI application; no window opens.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
