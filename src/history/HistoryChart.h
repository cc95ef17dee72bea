// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "chart/Canvas.h"
#include "chart/ChartStyle.h"
#include "history/HistoryView.h"
#include "settings/Star.h"

// The history window's chart: weights on a calendar axis, so a day without an entry is a gap.
// All positions are twips on a surface of the size given, as on the main chart.
namespace HistoryChart {

// What the main window decides for the limits: the sex and the method of its list.
struct Method {
    ::Sex Sex = ::Sex::Female;
    int Index = 0;
};

// The limits as the main chart computes them, for the newest entry's height.
using Limits = ChartStyle::Limits;
Limits LimitsFor(const Star::ChartSettings& settings, const Method& method, double newestHeight);

struct Tick {
    double At = 0;  // x or y in twips
    QString Label;
};

// Weight ticks: `Count` round values First × Step, (First + 1) × Step, … The step is 0.5, 1,
// 2, 5 or 10 kg (more only for spans no weight has), the smallest that covers [low, high]
// with at most `most` ticks; at least min(4, most) ticks are given.
struct TickChoice {
    double Step = 1;
    double First = 0;  // in steps
    int Count = 0;
    double Low() const { return First * Step; }
    double High() const { return (First + (Count > 0 ? Count - 1 : 0)) * Step; }
};
TickChoice ChooseTicks(double low, double high, int most = 8);

// The weights the axis spans before its ends are rounded to ticks.
struct Span {
    double Low = 0;
    double High = 1;
};
// The values drawn with a tenth of their span as margin either side; each of `lines` (limits,
// perfect value, goal, as far as shown) joins the span when the values then still fill a third
// of it, and is otherwise drawn at the edge.
Span FitSpan(const std::vector<double>& values, const std::vector<double>& lines);

// Where things go on a surface of width x height twips.
class Geometry {
public:
    // The daily weights and trend of the selection, and the limits as far as shown.
    Geometry(double width, double height, const HistoryView::Selection& selection,
             const Limits& limits);
    Geometry(double width, double height, const QDate& from, const QDate& to, const Span& span);
    double X(const QDate& date) const;
    double XOfDay(qint64 julianDay) const;
    double Y(double weight) const;
    double Left() const { return m_left; }
    double Right() const { return m_right; }
    double Top() const { return m_top; }
    double Bottom() const { return m_bottom; }
    double Lowest() const { return m_low; }  // the weight at the band's bottom
    double Highest() const { return m_high; }
    std::vector<Tick> DateTicks() const;
    std::vector<Tick> WeightTicks() const;

private:
    void Fit(const Span& span);

    double m_left, m_right, m_top, m_bottom;
    QDate m_from, m_to;
    double m_low = 0, m_high = 1;
    TickChoice m_ticks;
};

// Points of a series in twips, oldest first; Joined: a line runs from the point before.
struct SeriesPoint {
    double X = 0, Y = 0;
    bool Joined = false;
};
// What is drawn of a series: polylines, and the points that get a dot. Where more points
// than pixel columns fall between `left` and `right`, each column keeps its first, lowest,
// highest and last point, so the cost follows the pixels, not the entries.
struct Reduced {
    std::vector<std::vector<CanvasPoint>> Lines;
    std::vector<std::size_t> Dots;       // indexes into the series
    std::vector<CanvasPoint> DotPoints;  // where each of Dots lies
};
Reduced Reduce(const std::vector<SeriesPoint>& points, double left, double right);

// The same, point by point as a series is walked, so that no series of points is held:
// `count` points come, the i-th through the i-th Add.
class Reducer {
public:
    Reducer(std::size_t count, double left, double right);
    void Add(const SeriesPoint& point);
    Reduced Finish();

private:
    struct Held {
        SeriesPoint Point;
        std::size_t Index = 0;
    };
    qint64 Column(double x) const;
    void Dot(const Held& h);
    void Flush();

    Reduced m_out;
    double m_left;
    std::size_t m_columns;
    bool m_every;  // no more points than columns: each shows
    std::size_t m_next = 0;
    std::vector<CanvasPoint> m_line;
    bool m_open = false;  // a column is being gathered
    qint64 m_column = 0;
    Held m_begin, m_low, m_high, m_last;
    bool m_joinedInside = false;
};

// What the window asks of the chart beyond the selection.
struct View {
    HistoryView::Display Display = HistoryView::Display::Daily;
    bool Trend = true;
    std::optional<double> Goal;
    QString Title;  // a first line for saved and printed charts; none on the screen
};

inline constexpr int kLabelFontSize = 9;
inline constexpr float kTrendWidth = 45;  // three pixels: it runs over the dots
// Ticks on either axis at most, however large the surface or the values.
inline constexpr int kMaxTicks = 1000;

// The trend's own colour, which the settings do not hold: dark violet, or light on a dark
// background.
Rgb TrendColor(const Star::ChartSettings& settings);

// The whole chart onto `canvas`, background first. An empty selection draws the message.
void Draw(Canvas& canvas, double width, double height, const HistoryView::Selection& selection,
          const Star::ChartSettings& settings, const Limits& limits, const View& view);
void Draw(Canvas& canvas, double width, double height, const HistoryView::Selection& selection,
          const Star::ChartSettings& settings, const Limits& limits, bool trend);
// The light outline of the dots and the goal line's colour.
Rgb DotOutline(const Star::ChartSettings& settings);
Rgb GoalColor(const Star::ChartSettings& settings);
// A red message on a cleared surface, for an empty or unreadable history.
void DrawMessage(Canvas& canvas, const Star::ChartSettings& settings, const QString& message);

}  // namespace HistoryChart
