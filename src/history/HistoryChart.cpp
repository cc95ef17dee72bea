// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/NumberText.h"
#include "common/Rounding.h"

namespace HistoryChart {

using ChartStyle::BackColor;
using ChartStyle::kBlack;
using ChartStyle::kRed;

namespace {

// Room for the weight labels on the left, the dates below and the unit above.
constexpr double kMarginLeft = 600;
constexpr double kMarginRight = 150;
constexpr double kMarginTop = 300;
constexpr double kMarginBottom = 420;
constexpr double kTickLength = 60;
// A half-width character of the label font, in twips: the labels are digits and "/", so
// their width is known well enough to centre or right-align them without measuring.
constexpr double kDigitWidth = 90;
// The last label ends this far inside the chart's right edge, for faces whose digits are
// wider than the estimate (Noto Serif CJK's take some 100 twips).
constexpr double kDigitWidthAtMost = 110;
constexpr double kEdgeRoom = 45;
// Labels keep this much space between them at least.
constexpr double kDateLabelSpace = 900;
constexpr double kWeightLabelSpace = 300;

float At(double twips) {
    return ChartStyle::Coordinate(twips);
}

QDate MonthStart(const QDate& d) {
    return QDate(d.year(), d.month(), 1);
}

}  // namespace

Limits LimitsFor(const Star::ChartSettings& settings, const Method& method, double newestHeight) {
    return ChartStyle::ChooseLimits(settings, method.Sex, newestHeight, method.Index);
}

Geometry::Geometry(double width, double height, const HistoryView::Selection& s,
                   const Limits& limits)
    : m_left(kMarginLeft),
      m_right(std::max(kMarginLeft + 1, width - kMarginRight)),
      m_top(kMarginTop),
      m_bottom(std::max(kMarginTop + 1, height - kMarginBottom)),
      m_from(s.From),
      m_to(s.To) {
    if (s.Empty()) return;
    // As on the main chart: the weights, the limits and the perfect value, one kilogram more
    // at either end. The trend lies between the weights already.
    double top = 0;
    double bottom = std::numeric_limits<double>::infinity();
    for (const HistoryEntry& e : s.Entries) {
        top = std::max(top, static_cast<double>(e.Weight));
        bottom = std::min(bottom, static_cast<double>(e.Weight));
    }
    limits.Widen(top, bottom);
    m_high = top + 1;
    m_low = bottom - 1;
    if (!(m_high > m_low) || !std::isfinite(m_high - m_low)) {
        m_low = 0;
        m_high = 1;
    }
}

double Geometry::X(const QDate& date) const {
    const qint64 span = m_from.daysTo(m_to);
    if (span <= 0) return (m_left + m_right) / 2;
    const double part = double(m_from.daysTo(date)) / double(span);
    return m_left + part * (m_right - m_left);
}

double Geometry::Y(double weight) const {
    const double part = (weight - m_low) / (m_high - m_low);
    return m_bottom - part * (m_bottom - m_top);
}

std::vector<Tick> Geometry::DateTicks() const {
    std::vector<Tick> ticks;
    if (!m_from.isValid() || !m_to.isValid()) return ticks;
    const qint64 span = m_from.daysTo(m_to);
    // At most kMaxTicks whatever the surface: each loop below is bounded by the room.
    const auto room = static_cast<qint64>(
        std::clamp((m_right - m_left) / kDateLabelSpace, 1.0, double(kMaxTicks)));
    const auto add = [&](const QDate& d, const QString& format) {
        ticks.push_back({X(d), d.toString(format)});
    };
    if (span <= 0) {
        add(m_to, QStringLiteral("yyyy/MM/dd"));
        return ticks;
    }
    // Days counted back from the newest entry, then month starts, then year starts: the
    // finest steps whose labels do not crowd each other.
    for (int step : {1, 2, 7, 14}) {
        if (span / step + 1 > room) continue;
        for (QDate d = m_to; d >= m_from; d = d.addDays(-step)) add(d, QStringLiteral("MM/dd"));
        std::reverse(ticks.begin(), ticks.end());
        return ticks;
    }
    for (int step : {1, 2, 3, 6}) {
        const qint64 months =
            (m_to.year() - m_from.year()) * 12 + (m_to.month() - m_from.month()) + 1;
        if (months / step > room) continue;
        for (QDate d = MonthStart(m_from); d <= m_to; d = d.addMonths(1)) {
            if (d < m_from || (d.month() - 1) % step != 0) continue;
            add(d, QStringLiteral("yyyy/MM"));
        }
        return ticks;
    }
    for (int step : {1, 2, 5, 10, 20, 50, 100}) {
        if ((m_to.year() - m_from.year() + 1) / step > room) continue;
        for (int y = m_from.year(); y <= m_to.year(); ++y) {
            const QDate d(y, 1, 1);
            if (d < m_from || y % step != 0) continue;
            add(d, QStringLiteral("yyyy"));
        }
        return ticks;
    }
    return ticks;
}

std::vector<Tick> Geometry::WeightTicks() const {
    std::vector<Tick> ticks;
    const double room = std::clamp((m_bottom - m_top) / kWeightLabelSpace, 2.0, double(kMaxTicks));
    for (double step : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0}) {
        if ((m_high - m_low) / step > room) continue;
        // Counted, not stepped: past 2^53 an added step no longer changes the value.
        const double first = std::ceil(m_low / step);
        const double count = std::floor(m_high / step) - first + 1;
        for (int i = 0; i < std::min(count, room + 1); ++i) {
            const double w = (first + i) * step;
            if (!ticks.empty() && ticks.back().Label == NumberText::DoubleText(w)) continue;
            ticks.push_back({Y(w), NumberText::DoubleText(w)});
        }
        return ticks;
    }
    return ticks;
}

// The relative luminance of sRGB, as contrast ratios are measured.
double Luminance(const Rgb& c) {
    const auto linear = [](int part) {
        const double v = part / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.Red) + 0.7152 * linear(c.Green) + 0.0722 * linear(c.Blue);
}

// Whether white reads better than black on the chart's background.
bool DarkBack(const Star::ChartSettings& s) {
    const double back = Luminance(BackColor(s));
    return (1.0 + 0.05) / (back + 0.05) > (back + 0.05) / 0.05;
}

// The settings hold no colour for the trend or the axes, so both follow the background.
Rgb TrendColor(const Star::ChartSettings& s) {
    return DarkBack(s) ? Rgb{255, 140, 255} : Rgb{150, 0, 150};
}

// Black or white, whichever reads better: the axis labels are read, not only seen, and one of
// the two keeps at least 4.5 : 1 on any background.
Rgb AxisColor(const Star::ChartSettings& s) {
    return DarkBack(s) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
}

void DrawMessage(Canvas& canvas, const Star::ChartSettings& settings, const QString& message) {
    canvas.SetBackColor(BackColor(settings));
    canvas.Clear();
    canvas.DrawText(0, 0, ChartStyle::kMessageFontSize, kRed, message);
}

void Draw(Canvas& canvas, double width, double height, const HistoryView::Selection& s,
          const Star::ChartSettings& settings, const Limits& limits, bool trend) {
    if (s.Empty()) {
        DrawMessage(canvas, settings, QStringLiteral("目前尚無任何歷史紀錄!!"));
        return;
    }
    const Geometry g(width, height, s, limits);
    canvas.SetBackColor(BackColor(settings));
    canvas.Clear();

    const Rgb axis = AxisColor(settings);
    canvas.DrawLine(At(g.Left()), At(g.Bottom()), At(g.Right()), At(g.Bottom()), axis);
    canvas.DrawLine(At(g.Left()), At(g.Top()), At(g.Left()), At(g.Bottom()), axis);
    for (const Tick& t : g.DateTicks()) {
        canvas.DrawLine(At(t.At), At(g.Bottom()), At(t.At), At(g.Bottom() + kTickLength), axis);
        const double half = kDigitWidth * t.Label.size() / 2;
        const double widest = kDigitWidthAtMost * t.Label.size() + kEdgeRoom;
        const double x = std::clamp(t.At - half, 0.0, std::max(0.0, width - widest));
        canvas.DrawText(At(x), At(g.Bottom() + kTickLength + 30), kLabelFontSize, axis, t.Label);
    }
    for (const Tick& t : g.WeightTicks()) {
        canvas.DrawLine(At(g.Left() - kTickLength), At(t.At), At(g.Left()), At(t.At), axis);
        const double x = g.Left() - kTickLength - 30 - kDigitWidth * t.Label.size();
        canvas.DrawText(At(x), At(t.At - 100), kLabelFontSize, axis, t.Label);
    }
    canvas.DrawText(At(30), At(20), kLabelFontSize, axis, QStringLiteral("公斤"));

    // Limits and the perfect value across the band.
    if (Star::IsOn(settings.ShowNormal) && limits.Any()) {
        const Rgb color = ChartStyle::LimitColor(settings);
        for (double limit : {limits.Upper, limits.Lower}) {
            canvas.DrawLine(At(g.Left()), At(g.Y(limit)), At(g.Right()), At(g.Y(limit)), color);
        }
    }
    if (limits.Perfect) {
        const Rgb color = ChartStyle::PerfectColor(settings);
        canvas.DrawLine(At(g.Left()), At(g.Y(limits.Ideal)), At(g.Right()), At(g.Y(limits.Ideal)),
                        color);
    }

    // Joining lines only between successive days: a day without an entry stays a gap.
    if (Star::IsOn(settings.LinkAllPoint)) {
        const Rgb color = ChartStyle::LinkColor(settings);
        for (std::size_t i = 1; i < s.Entries.size(); ++i) {
            const HistoryEntry& a = s.Entries[i - 1];
            const HistoryEntry& b = s.Entries[i];
            if (a.Date.daysTo(b.Date) != 1) continue;
            canvas.DrawLine(At(g.X(a.Date)), At(g.Y(static_cast<double>(a.Weight))),
                            At(g.X(b.Date)), At(g.Y(static_cast<double>(b.Weight))), color);
        }
    }
    // The trend runs on across gaps: it stands still while nothing is recorded.
    if (trend) {
        const Rgb color = TrendColor(settings);
        for (std::size_t i = 1; i < s.Entries.size(); ++i) {
            canvas.DrawLine(At(g.X(s.Entries[i - 1].Date)), At(g.Y(s.Trend[i - 1])),
                            At(g.X(s.Entries[i].Date)), At(g.Y(s.Trend[i])), color);
        }
    }
    const bool mark = Star::IsOn(settings.MarkOutPoint);
    for (const HistoryEntry& e : s.Entries) {
        const float x = At(g.X(e.Date));
        const float y = At(g.Y(static_cast<double>(e.Weight)));
        canvas.DrawCircle(x, y, ChartStyle::kDotRadius, kBlack, true);
        if (mark && limits.Out(e.Weight))
            canvas.DrawCircle(x, y, ChartStyle::kRingRadius, kRed, false);
    }
}

}  // namespace HistoryChart
