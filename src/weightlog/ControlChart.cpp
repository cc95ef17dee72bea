// SPDX-License-Identifier: GPL-3.0-or-later
#include "weightlog/ControlChart.h"

#include <algorithm>

#include "common/NumberText.h"
#include "common/Rounding.h"

using namespace ChartStyle;

namespace {

constexpr double kBandBottom = 1380;
constexpr double kLeftMargin = 65;
constexpr float kLabelX = 1100;
constexpr float kLabelY = 1500;

// Each colour part as stored is raised by 100 below 100 and lowered by 100 otherwise; the
// colour is formed (rounded and brought into 0..255) only from the shifted parts.
Rgb LabelColor(const Star::ChartSettings& s) {
    const auto shift = [](double part) { return part < 100 ? part + 100 : part - 100; };
    return FormColor(shift(s.BackRed), shift(s.BackGreen), shift(s.BackBlue));
}

QString LastFive(const QByteArray& date) {
    return QString::fromUtf8(date).right(5);
}

class Scaling {
public:
    Scaling(float step, double bottom, float scale)
        : m_step(step), m_bottom(bottom), m_scale(scale) {}
    float X(int count) const { return Coordinate(double(m_step) * count + kLeftMargin); }
    float Y(double weight) const {
        return Coordinate(kBandBottom - double(m_scale) * (weight - m_bottom));
    }

private:
    float m_step;
    double m_bottom;
    float m_scale;
};

}  // namespace

QString DrawNothingToChart(Canvas& canvas) {
    const QString message = QStringLiteral("目前尚無任何資料列入管制!!");
    canvas.DrawText(0, 0, kMessageFontSize, kRed, message);
    return message;
}

QString DrawLogUnreadable(Canvas& canvas, const Star::ChartSettings& settings) {
    canvas.SetBackColor(BackColor(settings));
    canvas.Clear();
    const QString message = QStringLiteral("無法讀取紀錄檔 hwdata.csv!!");
    canvas.DrawText(0, 0, kMessageFontSize, kRed, message);
    return message;
}

int ChartShowPoint(std::int16_t showPoint) {
    return std::clamp<int>(showPoint, 1, kLogLength);
}

Limits ControlChartLimits(const Star::ChartSettings& settings, AssessmentState& state,
                          const WeightLog& log, int methodIndex) {
    const Limits limits = ChooseLimits(settings, state.Sex, log[0].LogHeight, methodIndex);
    if (limits.Standard) {
        state.IdealWeight = limits.Ideal;
        state.UpperStandard = limits.Upper;
        state.LowerStandard = limits.Lower;
        state.UpperHeavy = limits.UpperHeavy;
        state.LowerThin = limits.LowerThin;
        state.Weight = static_cast<double>(Rounding::ToSingle(state.Weight));
    }
    return limits;
}

QString PaintControlChart(Canvas& canvas, const Star::ChartSettings& settings, const WeightLog& log,
                          const Limits& limits) {
    canvas.SetBackColor(BackColor(settings));
    canvas.Clear();

    // Step. A hand-edited ShowPoint outside 1..30 is brought into range for the drawing.
    const int shown = ChartShowPoint(settings.ShowPoint);
    const float step = float(kChartWidth) / float(shown);

    // Data range; the bottom follows positive weights only. Then the limits, the perfect
    // value and a kilogram at either end.
    double top = 0;
    double bottom = 1000;
    for (int i = 0; i < shown; ++i) {
        const double w = static_cast<double>(log[i].LogWeight);
        if (w > top) top = w;
        if (w > 0 && w < bottom) bottom = w;
    }
    limits.Widen(top, bottom);
    top = top + 1;
    bottom = bottom - 1;
    const float scale = Rounding::ToSingle(kBandBottom / (top - bottom));
    const Scaling at(step, bottom, scale);

    // Control limits, then the perfect value.
    if (Star::IsOn(settings.ShowNormal) && limits.Any()) {
        const Rgb color = LimitColor(settings);
        canvas.DrawLine(0, at.Y(limits.Upper), kChartWidth, at.Y(limits.Upper), color);
        canvas.DrawLine(0, at.Y(limits.Lower), kChartWidth, at.Y(limits.Lower), color);
    }
    if (limits.Perfect) {
        const float y = at.Y(limits.Ideal);
        canvas.DrawLine(0, y, kChartWidth, y, PerfectColor(settings));
    }

    // Dots from the oldest to the newest. A skipped non-positive weight (only an edited
    // file holds one) is passed over: the joining line runs to the dot drawn before.
    const bool link = Star::IsOn(settings.LinkAllPoint);
    const bool mark = Star::IsOn(settings.MarkOutPoint);
    const Rgb linkColor = LinkColor(settings);
    std::int16_t count = 0;
    int outside = 0;
    int oldestDrawn = 0;
    double previous = 0;
    for (int i = shown - 1; i >= 0; --i) {
        const double w = static_cast<double>(log[i].LogWeight);
        if (!(w > 0)) continue;
        const float x = at.X(count);
        const float y = at.Y(w);
        if (link && count > 0) canvas.DrawLine(x, y, at.X(count - 1), at.Y(previous), linkColor);
        canvas.DrawCircle(x, y, kDotRadius, kBlack, true);
        const bool out = limits.Out(log[i].LogWeight);
        if (out) ++outside;
        if (mark && out) canvas.DrawCircle(x, y, kRingRadius, kRed, false);
        if (count == 0) oldestDrawn = i;
        previous = w;
        ++count;
    }

    // Date range from the oldest dot drawn to the newest entry.
    const QString label =
        LastFive(log[oldestDrawn].LogDate) + QLatin1Char('-') + LastFive(log[0].LogDate);
    canvas.DrawText(kLabelX, kLabelY, kMessageFontSize, LabelColor(settings), label);

    // The same in words: the dates, the dots, the newest weight and the limits. A reader
    // says "-" as 減, and "0 點" reads as a time of day.
    QString description = QStringLiteral("%1 至 %2，%3 個資料點，最新體重 %4 公斤")
                              .arg(LastFive(log[oldestDrawn].LogDate), LastFive(log[0].LogDate))
                              .arg(count)
                              .arg(NumberText::SingleText(log[0].LogWeight));
    if (limits.Any()) {
        description += QStringLiteral("，上限 %1 公斤，下限 %2 公斤，")
                           .arg(NumberText::DoubleText(limits.Upper))
                           .arg(NumberText::DoubleText(limits.Lower));
        description += outside == 0 ? QStringLiteral("沒有點超出界限")
                                    : QStringLiteral("其中 %1 個點超出界限").arg(outside);
    } else {
        description += QStringLiteral("，無管制界限");
    }
    return description;
}

ChartOutcome DrawControlChart(Canvas& canvas, const Star::ChartSettings& settings,
                              AssessmentState& state, const WeightLog& log, int methodIndex,
                              const QString& methodText) {
    ChartOutcome outcome;
    // Nothing recorded yet: the message goes over whatever the surface shows.
    if (log[0].LogWeight == 0 || log[0].LogHeight == 0) {
        outcome.Description = DrawNothingToChart(canvas);
        return outcome;
    }
    const Limits limits = ControlChartLimits(settings, state, log, methodIndex);
    if (limits.Custom) outcome.Caption = QStringLiteral("管制圖表<自訂>");
    if (limits.Standard) outcome.Caption = QStringLiteral("管制圖表<%1>").arg(methodText);
    outcome.Description = PaintControlChart(canvas, settings, log, limits);
    return outcome;
}

ChartOutcome ReadAndDrawControlChart(Canvas& canvas, const Star::ChartSettings& settings,
                                     AssessmentState& state, WeightLog& log, int methodIndex,
                                     const QString& methodText, const QString& logPath) {
    if (!LoadWeightLog(log, logPath)) return ChartOutcome{{}, DrawLogUnreadable(canvas, settings)};
    return DrawControlChart(canvas, settings, state, log, methodIndex, methodText);
}
