// SPDX-License-Identifier: GPL-3.0-or-later
// The history window's chart on any history file, settings file, range and surface: it ends,
// with a bounded count of ticks in date and weight order, every coordinate finite, and the
// same drawing each time.

#include <cmath>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "CheckingCanvas.h"
#include "FuzzSupport.h"
#include "history/HistoryChart.h"
#include "history/HistoryFile.h"
#include "history/HistoryView.h"
#include "settings/Star.h"

namespace {

using Fuzz::CheckingCanvas;

// Surfaces from none at all to far larger than any screen, in twips.
constexpr double kSizes[] = {0, 1, 600, 3000, 9000, 15000, 60000, 1e7, 1e300};

}  // namespace

// Input: five control bytes (range, sex, method index, trend, surface sizes), then
// 0xFF-separated pieces: hwhistory.csv, vxset.ini.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const auto range = HistoryView::Range(data[0] % 4);
    const HistoryChart::Method method{static_cast<Sex>(data[1] % 4),
                                      static_cast<std::int8_t>(data[2])};
    const bool trend = data[3] & 1;
    const double width = kSizes[(data[4] & 0x0F) % std::size(kSizes)];
    const double height = kSizes[(data[4] >> 4) % std::size(kSizes)];
    const QByteArray rest(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5));

    const QString historyPath = Fuzz::Scratch(QStringLiteral("hwhistory.csv"));
    const QString settingsPath = Fuzz::Scratch(QStringLiteral("vxset.ini"));
    Fuzz::WriteRaw(historyPath, Fuzz::Piece(rest, 0));
    Fuzz::WriteRaw(settingsPath, Fuzz::Piece(rest, 1));
    Star::ChartSettings settings;
    VX_FUZZ_CHECK(Star::LoadSettingsFile(settings, settingsPath));

    const HistoryRead read = ReadHistory(historyPath);
    if (!read.Ok) {
        CheckingCanvas canvas;
        HistoryChart::DrawMessage(canvas, settings, read.Problem);
        VX_FUZZ_CHECK(canvas.Calls > 0);
        return 0;
    }
    const std::vector<int> logs = HistoryView::LogNumbers(read.Entries);
    // The first log and the last: a history holds few, and each is drawn alike.
    for (std::size_t i = 0; i < logs.size(); i += std::max<std::size_t>(1, logs.size() - 1)) {
        const auto entries = HistoryView::LogEntries(read.Entries, logs[i]);
        const HistoryView::Selection s = HistoryView::Select(entries, range);
        VX_FUZZ_CHECK(!s.Empty());
        const auto limits =
            HistoryChart::LimitsFor(settings, method, static_cast<double>(s.Entries.back().Height));
        const HistoryChart::Geometry g(width, height, s, limits);
        VX_FUZZ_CHECK(g.Lowest() < g.Highest());
        VX_FUZZ_CHECK(std::isfinite(g.Highest() - g.Lowest()));
        const auto weights = g.WeightTicks();
        const auto dates = g.DateTicks();
        VX_FUZZ_CHECK(weights.size() <= std::size_t(HistoryChart::kMaxTicks) + 1);
        VX_FUZZ_CHECK(dates.size() <= std::size_t(HistoryChart::kMaxTicks) + 1);
        for (std::size_t t = 0; t < weights.size(); ++t) {
            VX_FUZZ_CHECK(std::isfinite(weights[t].At) && !weights[t].Label.isEmpty());
            // Upwards: a heavier weight lies higher, at a smaller y.
            if (t > 0 && height < 1e300) VX_FUZZ_CHECK(weights[t].At <= weights[t - 1].At);
        }
        for (std::size_t t = 0; t < dates.size(); ++t) {
            VX_FUZZ_CHECK(std::isfinite(dates[t].At) || width >= 1e300);
            if (t > 0 && width < 1e300) VX_FUZZ_CHECK(dates[t].At > dates[t - 1].At);
        }
        for (const HistoryEntry& e : s.Entries) {
            VX_FUZZ_CHECK(std::isfinite(g.Y(static_cast<double>(e.Weight))));
            VX_FUZZ_CHECK(std::isfinite(g.X(e.Date)) || width >= 1e300);
        }
        if (width >= 1e300 || height >= 1e300) continue;  // past what a float coordinate holds
        CheckingCanvas canvas;
        HistoryChart::Draw(canvas, width, height, s, settings, limits, trend);
        VX_FUZZ_CHECK(canvas.Calls > 0);
        VX_FUZZ_CHECK(!HistoryView::Describe(s, range, trend).isEmpty());
    }
    return 0;
}
