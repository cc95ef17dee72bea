// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

// Where things go on a surface of width x height twips.
class Geometry {
public:
    Geometry(double width, double height, const HistoryView::Selection& selection,
             const Limits& limits);
    double X(const QDate& date) const;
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
    double m_left, m_right, m_top, m_bottom;
    QDate m_from, m_to;
    double m_low = 0, m_high = 1;
};

inline constexpr int kLabelFontSize = 9;
// Ticks on either axis at most, however large the surface or the values.
inline constexpr int kMaxTicks = 1000;

// The trend's own colour, which the settings do not hold: dark violet, or light on a dark
// background.
Rgb TrendColor(const Star::ChartSettings& settings);

// The whole chart onto `canvas`, background first. An empty selection draws the message.
void Draw(Canvas& canvas, double width, double height, const HistoryView::Selection& selection,
          const Star::ChartSettings& settings, const Limits& limits, bool trend);
// A red message on a cleared surface, for an empty or unreadable history.
void DrawMessage(Canvas& canvas, const Star::ChartSettings& settings, const QString& message);

}  // namespace HistoryChart
