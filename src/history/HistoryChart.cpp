// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/NumberText.h"
#include "common/Rounding.h"
#include "common/Twips.h"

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
    Limits l = ChartStyle::ChooseLimits(settings, method.Sex, newestHeight, method.Index);
    l.Shown = Star::IsOn(settings.ShowNormal) && l.Any();
    return l;
}

TickChoice ChooseTicks(double low, double high, int most) {
    TickChoice c;
    most = std::clamp(most, 2, 8);
    const int fewest = std::min(4, most);
    if (!std::isfinite(low) || !std::isfinite(high) || !(high >= low)) {
        c.Count = 0;
        return c;
    }
    for (double step : {0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0}) {
        const double first = std::floor(low / step);
        const double last = std::ceil(high / step);
        const double count = last - first + 1;
        // Past 2^52 steps a step no longer changes the value: the next tick would repeat.
        constexpr double kExact = 4503599627370496.0;
        if (count > most || std::fabs(first) >= kExact || std::fabs(last) >= kExact) continue;
        c.Step = step;
        c.First = first;
        c.Count = int(count);
        // Too few for a reading: widen by whole steps, below first.
        if (c.Count < fewest) {
            const int extra = fewest - c.Count;
            c.First -= extra / 2;
            c.Count = fewest;
        }
        // Nor may two ticks read the same in the 15 digits a label has (at most 8 to look at).
        bool distinct = true;
        for (int k = 1; k < c.Count && distinct; ++k) {
            distinct = NumberText::DoubleText((c.First + k - 1) * step) !=
                       NumberText::DoubleText((c.First + k) * step);
        }
        if (distinct) return c;
    }
    // No round step fits (no weight comes near): the two ends alone.
    c.Step = high - low > 0 && std::isfinite(high - low) ? high - low : 1;
    c.First = std::floor(low / c.Step);
    c.Count = c.First + 1 == c.First ? 1 : 2;
    return c;
}

namespace {

// The lowest and highest finite values seen: all that fitting the axis asks of them.
class Extremes {
public:
    void Add(double v) {
        if (!std::isfinite(v)) return;
        m_low = std::min(m_low, v);
        m_high = std::max(m_high, v);
    }
    // A range already found; none when low is above high.
    void Add(double low, double high) {
        if (!(low <= high)) return;
        Add(low);
        Add(high);
    }
    void Into(std::vector<double>& values) const {
        if (m_high >= m_low) values = {m_low, m_high};
    }

private:
    double m_low = std::numeric_limits<double>::infinity();
    double m_high = -std::numeric_limits<double>::infinity();
};

}  // namespace

Span FitSpan(const std::vector<double>& values, const std::vector<double>& lines) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    if (!(high >= low)) return {};
    // Less than a kilogram reads as noise when stretched over the whole height.
    if (high - low < 1) {
        const double middle = low / 2 + high / 2;
        low = middle - 0.5;
        high = middle + 0.5;
    }
    const double margin = (high - low) / 10;
    Span span{low - margin, high + margin};
    const double own = span.High - span.Low;
    for (double line : lines) {
        if (!std::isfinite(line)) continue;
        const double wider = std::max(span.High, line) - std::min(span.Low, line);
        // One third: further lines would squash the weights into a sliver again.
        if (wider <= 3 * own) {
            span.Low = std::min(span.Low, line);
            span.High = std::max(span.High, line);
        }
    }
    return span;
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
    Extremes extremes;
    extremes.Add(s.Extremes().WeightLow, s.Extremes().WeightHigh);
    extremes.Add(s.Extremes().TrendLow, s.Extremes().TrendHigh);
    std::vector<double> values;
    extremes.Into(values);
    std::vector<double> lines;
    if (limits.Shown) lines = {limits.Upper, limits.Lower};
    if (limits.Perfect) lines.push_back(limits.Ideal);
    Fit(FitSpan(values, lines));
}

Geometry::Geometry(double width, double height, const QDate& from, const QDate& to,
                   const Span& span)
    : m_left(kMarginLeft),
      m_right(std::max(kMarginLeft + 1, width - kMarginRight)),
      m_top(kMarginTop),
      m_bottom(std::max(kMarginTop + 1, height - kMarginBottom)),
      m_from(from),
      m_to(to) {
    Fit(span);
}

// The axis ends on its outer ticks, so the round values reach the top and the bottom.
void Geometry::Fit(const Span& span) {
    const double room = (m_bottom - m_top) / kWeightLabelSpace;
    const int most = std::isfinite(room) ? int(std::clamp(room, 0.0, 8.0)) + 1 : 8;
    m_ticks = ChooseTicks(span.Low, span.High, most);
    m_low = m_ticks.Low();
    m_high = m_ticks.High();
    if (m_ticks.Count < 2 || !(m_high > m_low) || !std::isfinite(m_high - m_low)) {
        m_ticks = {};
        m_low = 0;
        m_high = 1;
    }
}

double Geometry::X(const QDate& date) const {
    return XOfDay(date.toJulianDay());
}

double Geometry::XOfDay(qint64 julianDay) const {
    const qint64 span = m_from.daysTo(m_to);
    if (span <= 0) return (m_left + m_right) / 2;
    const double part = double(julianDay - m_from.toJulianDay()) / double(span);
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
    // A 4 MiB history spans five centuries, a narrow chart has room for two or three labels.
    for (int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000}) {
        if ((m_to.year() - m_from.year() + 1) / step > room) continue;
        for (int y = m_from.year(); y <= m_to.year(); ++y) {
            const QDate d(y, 1, 1);
            if (d < m_from || y % step != 0) continue;
            add(d, QStringLiteral("yyyy"));
        }
        return ticks;
    }
    // Nothing round fits: the newest year alone, so the axis is never bare.
    add(m_to, QStringLiteral("yyyy"));
    return ticks;
}

std::vector<Tick> Geometry::WeightTicks() const {
    std::vector<Tick> ticks;
    // At most eight: the count is the bound of the loop.
    for (int k = 0; k < m_ticks.Count; ++k) {
        const double w = (m_ticks.First + k) * m_ticks.Step;
        ticks.push_back({Y(w), NumberText::DoubleText(w == 0 ? 0.0 : w)});
    }
    return ticks;
}

Reducer::Reducer(std::size_t count, double left, double right) : m_left(left) {
    const double across = std::isfinite(right - left) ? std::max(1.0, right - left) : 1.0;
    m_columns = static_cast<std::size_t>(std::min(1e6, across / Twips::kPerPixel)) + 1;
    m_every = count <= m_columns;
}

qint64 Reducer::Column(double x) const {
    const double c = std::floor((x - m_left) / Twips::kPerPixel);
    return std::isfinite(c) ? qint64(std::clamp(c, -1.0, double(m_columns))) : qint64(-1);
}

void Reducer::Dot(const Held& h) {
    m_out.Dots.push_back(h.Index);
    m_out.DotPoints.push_back({At(h.Point.X), At(h.Point.Y)});
}

void Reducer::Add(const SeriesPoint& p) {
    const Held held{p, m_next++};
    if (m_every) {
        // Every point shows: one polyline per run of joined points.
        Dot(held);
        if (!p.Joined && m_line.size() > 1) m_out.Lines.push_back(std::move(m_line));
        if (!p.Joined) m_line.clear();
        m_line.push_back({At(p.X), At(p.Y)});
        return;
    }
    const qint64 c = Column(p.X);
    if (m_open && c == m_column) {
        if (p.Y > m_low.Point.Y) m_low = held;  // y grows downward
        if (p.Y < m_high.Point.Y) m_high = held;
        m_joinedInside = m_joinedInside || p.Joined;
        m_last = held;
        return;
    }
    if (m_open) Flush();
    m_open = true;
    m_column = c;
    m_begin = m_low = m_high = m_last = held;
    m_joinedInside = false;
}

// A pixel column's first, lowest, highest and last point in the order they came: the line
// then covers every pixel the full line would.
void Reducer::Flush() {
    constexpr float kHalfPixel = float(Twips::kPerPixel) / 2;
    Dot(m_high);
    if (m_low.Index != m_high.Index) Dot(m_low);
    if (!m_begin.Point.Joined && m_line.size() > 1) m_out.Lines.push_back(std::move(m_line));
    if (!m_begin.Point.Joined) m_line.clear();
    const bool lowFirst = m_low.Index < m_high.Index;
    const Held* order[] = {&m_begin, lowFirst ? &m_low : &m_high, lowFirst ? &m_high : &m_low,
                           &m_last};
    const std::size_t used = m_joinedInside ? 4 : 1;
    for (std::size_t k = 0; k < used; ++k) {
        const CanvasPoint p{At(order[k]->Point.X), At(order[k]->Point.Y)};
        // A point within half a pixel of the one before adds nothing but cost.
        if (m_line.empty() || std::fabs(m_line.back().X - p.X) >= kHalfPixel ||
            std::fabs(m_line.back().Y - p.Y) >= kHalfPixel) {
            m_line.push_back(p);
        }
    }
    // Not joined inside: the column's line starts again at its last point.
    if (!m_joinedInside && m_last.Index != m_begin.Index) {
        if (m_line.size() > 1) m_out.Lines.push_back(std::move(m_line));
        m_line.clear();
        m_line.push_back({At(m_last.Point.X), At(m_last.Point.Y)});
    }
}

Reduced Reducer::Finish() {
    if (m_open) Flush();
    m_open = false;
    if (m_line.size() > 1) m_out.Lines.push_back(std::move(m_line));
    m_line.clear();
    return std::move(m_out);
}

Reduced Reduce(const std::vector<SeriesPoint>& points, double left, double right) {
    Reducer reducer(points.size(), left, right);
    for (const SeriesPoint& p : points) reducer.Add(p);
    return reducer.Finish();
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

Rgb DotOutline(const Star::ChartSettings& s) {
    return DarkBack(s) ? Rgb{90, 90, 90} : Rgb{255, 255, 255};
}

Rgb GoalColor(const Star::ChartSettings& s) {
    return DarkBack(s) ? Rgb{255, 190, 80} : Rgb{200, 100, 0};
}

namespace {

struct LevelLabel {
    double X = 0, Y = 0;
    QString Text;
};

// A horizontal line across the plot, or at its edge with its value when it lies outside; its
// label is kept in `labels`, to be written over the dots and the trend.
void DrawLevel(Canvas& canvas, const Geometry& g, double weight, Rgb color, const QString& name,
               bool dashed, double width, std::vector<LevelLabel>& labels) {
    const bool above = weight > g.Highest();
    const bool below = weight < g.Lowest();
    const double y = above ? g.Top() : below ? g.Bottom() : g.Y(weight);
    if (dashed) {
        canvas.DrawDashedLine(At(g.Left()), At(y), At(g.Right()), At(y), color);
    } else {
        canvas.DrawLine(At(g.Left()), At(y), At(g.Right()), At(y), color);
    }
    QString label = name + QLatin1Char(' ') + HistoryView::Tenths(weight);
    if (above) label += QStringLiteral(" ↑");
    if (below) label += QStringLiteral(" ↓");
    // Right-aligned inside the plot, above the line (below it at the top edge).
    const double x = std::clamp(g.Right() - 30 - kDigitWidth * double(label.size() + 2),
                                g.Left() + 30, std::max(g.Left() + 30, width));
    double ty = above ? y + 20 : y - 200;
    // Two lines at one edge, or close together, would print their labels over each other:
    // each later one moves a label's height away from the edge (four levels at most).
    for (int tries = 0; tries < 4; ++tries) {
        const bool clash = std::any_of(labels.begin(), labels.end(), [ty](const LevelLabel& l) {
            return std::fabs(l.Y - ty) < 190;
        });
        if (!clash) break;
        ty += above ? 200 : -200;
    }
    labels.push_back({x, ty, label});
}

struct Level {
    double Weight;
    Rgb Color;
    QString Name;
    bool Dashed;
};

// Marks at an edge stack away from it in the order of their values, so the higher value's
// label stays above the lower one's: at the bottom the lowest first, at the top the highest.
void DrawLevels(Canvas& canvas, const Geometry& g, std::vector<Level> levels, double width,
                std::vector<LevelLabel>& labels) {
    const auto edge = [&g](const Level& l) {
        return l.Weight < g.Lowest() ? 0 : l.Weight > g.Highest() ? 1 : 2;
    };
    std::stable_sort(levels.begin(), levels.end(), [&edge](const Level& a, const Level& b) {
        const int ea = edge(a), eb = edge(b);
        if (ea != eb) return ea < eb;
        if (ea == 0) return a.Weight < b.Weight;
        if (ea == 1) return a.Weight > b.Weight;
        return false;
    });
    for (const Level& l : levels)
        DrawLevel(canvas, g, l.Weight, l.Color, l.Name, l.Dashed, width, labels);
}

}  // namespace

void Draw(Canvas& canvas, double width, double height, const HistoryView::Selection& s,
          const Star::ChartSettings& settings, const Limits& limits, bool trend) {
    View view;
    view.Trend = trend;
    Draw(canvas, width, height, s, settings, limits, view);
}

void Draw(Canvas& canvas, double width, double height, const HistoryView::Selection& s,
          const Star::ChartSettings& settings, const Limits& limits, const View& view) {
    if (s.Empty()) {
        DrawMessage(canvas, settings, QStringLiteral("目前尚無任何歷史紀錄!!"));
        return;
    }
    using HistoryView::Display;
    const std::vector<HistoryView::Average> averages =
        HistoryView::Averages(s.Entries, view.Display);
    const bool daily = view.Display == Display::Daily;

    // What is drawn decides the axis: only its lowest and highest values count.
    std::vector<double> values;
    Extremes extremes;
    if (daily) {
        extremes.Add(s.Extremes().WeightLow, s.Extremes().WeightHigh);
    } else {
        for (const HistoryView::Average& a : averages) extremes.Add(a.Weight);
    }
    if (view.Trend) extremes.Add(s.Extremes().TrendLow, s.Extremes().TrendHigh);
    extremes.Into(values);
    std::vector<double> lines;
    if (limits.Shown) lines = {limits.Upper, limits.Lower};
    if (limits.Perfect) lines.push_back(limits.Ideal);
    if (view.Goal) lines.push_back(*view.Goal);
    const Geometry g(width, height, s.From, s.To, FitSpan(values, lines));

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
    if (!view.Title.isEmpty()) {
        canvas.DrawText(At(g.Left()), At(20), kLabelFontSize, axis, view.Title);
    }

    // Limits, the perfect value and the goal across the plot, or marked at its edge.
    std::vector<Level> levels;
    if (limits.Shown) {
        const Rgb color = ChartStyle::LimitColor(settings);
        levels.push_back({limits.Upper, color, QStringLiteral("上限"), false});
        levels.push_back({limits.Lower, color, QStringLiteral("下限"), false});
    }
    if (limits.Perfect) {
        levels.push_back(
            {limits.Ideal, ChartStyle::PerfectColor(settings), QStringLiteral("理想"), false});
    }
    if (view.Goal)
        levels.push_back({*view.Goal, GoalColor(settings), QStringLiteral("目標"), true});
    std::vector<LevelLabel> labels;
    DrawLevels(canvas, g, std::move(levels), width, labels);

    // The points: single days, or the averages at their periods' middle. Lines join only
    // successive days or periods: a day without an entry stays a gap.
    Reducer dotsReducer(daily ? s.Entries.size() : averages.size(), g.Left(), g.Right());
    if (daily) {
        for (std::size_t i = 0; i < s.Entries.size(); ++i) {
            const qint64 day = s.Entries.DayAt(i);
            const bool joined = i > 0 && day - s.Entries.DayAt(i - 1) == 1;
            dotsReducer.Add(
                {g.XOfDay(day), g.Y(static_cast<double>(s.Entries.WeightAt(i))), joined});
        }
    } else {
        for (std::size_t i = 0; i < averages.size(); ++i) {
            const HistoryView::Average& a = averages[i];
            const bool joined = i > 0 && averages[i - 1].To.addDays(1) == a.From;
            dotsReducer.Add({g.X(a.Mid), g.Y(a.Weight), joined});
        }
    }
    const Reduced reduced = dotsReducer.Finish();
    // The weight a ring is decided by, as the log holds it.
    const auto pointWeight = [&](std::size_t i) {
        return daily ? s.Entries.WeightAt(i) : Rounding::ToSingle(averages[i].Weight);
    };
    if (Star::IsOn(settings.LinkAllPoint)) {
        const Rgb color = ChartStyle::LinkColor(settings);
        for (const auto& run : reduced.Lines) canvas.DrawPolyline(run, color, 15);
    }
    canvas.DrawDots(reduced.DotPoints, ChartStyle::kDotRadius, DotOutline(settings));
    if (Star::IsOn(settings.MarkOutPoint)) {
        for (std::size_t k = 0; k < reduced.Dots.size(); ++k) {
            if (!limits.Out(pointWeight(reduced.Dots[k]))) continue;
            canvas.DrawCircle(reduced.DotPoints[k].X, reduced.DotPoints[k].Y,
                              ChartStyle::kRingRadius, kRed, false);
        }
    }

    // The trend last, over the dots, so that it stays visible in a cloud of years. It runs
    // on across gaps and starts again after a long pause.
    if (view.Trend) {
        Reducer trendReducer(s.Entries.size(), g.Left(), g.Right());
        auto value = s.Trend.begin();
        for (std::size_t i = 0; i < s.Entries.size(); ++i, ++value) {
            const qint64 day = s.Entries.DayAt(i);
            // A longer pause starts the trend again: no line across it.
            const bool joined =
                i > 0 && day - s.Entries.DayAt(i - 1) <= HistoryView::kTrendRestartDays;
            trendReducer.Add({g.XOfDay(day), g.Y(*value), joined});
        }
        const Reduced line = trendReducer.Finish();
        const Rgb color = TrendColor(settings);
        for (const auto& run : line.Lines) canvas.DrawPolyline(run, color, kTrendWidth);
    }
    // The levels' labels over everything, so a cloud of dots never hides them; they are read
    // in black or white, as the axis, while the line beside each carries its colour.
    for (const LevelLabel& l : labels) {
        canvas.DrawText(At(l.X), At(l.Y), kLabelFontSize, axis, l.Text);
    }
}

}  // namespace HistoryChart
