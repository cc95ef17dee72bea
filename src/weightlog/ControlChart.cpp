// SPDX-License-Identifier: GPL-3.0-or-later
#include "weightlog/ControlChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "assessment/Methods.h"
#include "common/Color.h"
#include "common/NumberText.h"
#include "common/Rounding.h"

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr int kMessageFontSize = 10;
constexpr double kBandBottom = 1380;
constexpr double kLeftMargin = 65;
constexpr float kDotRadius = 15;
constexpr float kRingRadius = 50;
constexpr float kLabelX = 1100;
constexpr float kLabelY = 1500;

// Absurd values from an edited file (infinite or huge weights, heights or limits) can give
// infinite or undefined positions; the surface gets the nearest finite single instead.
float Coordinate(double twips) {
    if (std::isnan(twips)) return 0;
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    return Rounding::ToSingle(std::clamp(twips, -kMax, kMax));
}

bool Is(const QByteArray& text, const char* value) {
    return text == value;
}

// Each colour part as stored is raised by 100 below 100 and lowered by 100 otherwise; the
// colour is formed (rounded and brought into 0..255) only from the shifted parts.
Rgb LabelColor(const Star::ChartSettings& s) {
    const auto shift = [](double part) { return part < 100 ? part + 100 : part - 100; };
    return FormColor(shift(s.BackRed), shift(s.BackGreen), shift(s.BackBlue));
}

Rgb BackColor(const Star::ChartSettings& s) {
    return FormColor(s.BackRed, s.BackGreen, s.BackBlue);
}

QString WriteLogUnreadable(Canvas& canvas) {
    const QString message = QStringLiteral("無法讀取紀錄檔 hwdata.csv!!");
    canvas.DrawText(0, 0, kMessageFontSize, kRed, message);
    return message;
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
    return WriteLogUnreadable(canvas);
}

int ChartShowPoint(std::int16_t showPoint) {
    return std::clamp<int>(showPoint, 1, kLogLength);
}

ChartOutcome DrawControlChart(Canvas& canvas, const Star::ChartSettings& settings,
                              AssessmentState& state, WeightLog& log, int methodIndex,
                              const QString& methodText, const QString& logPath) {
    ChartOutcome outcome;

    // 1. Nothing recorded yet: the message goes over whatever the surface shows.
    if (log[0].LogWeight == 0 || log[0].LogHeight == 0) {
        outcome.Description = DrawNothingToChart(canvas);
        return outcome;
    }

    // 2. Background.
    canvas.SetBackColor(BackColor(settings));
    canvas.Clear();

    // 3. The log once more, as the file holds it now.
    if (!LoadWeightLog(log, logPath)) {
        outcome.Description = WriteLogUnreadable(canvas);  // on the surface just cleared
        return outcome;
    }

    // 4. Step. A hand-edited ShowPoint outside 1..30 is brought into range for the drawing.
    const int shown = ChartShowPoint(settings.ShowPoint);
    const float step = float(kChartWidth) / float(shown);

    // 5. Data range; the bottom follows positive weights only.
    double top = 0;
    double bottom = 1000;
    for (int i = 0; i < shown; ++i) {
        const double w = static_cast<double>(log[i].LogWeight);
        if (w > top) top = w;
        if (w > 0 && w < bottom) bottom = w;
    }

    // 6. Limits by mode.
    const bool custom = Is(settings.Normal, "M");
    const bool standard = Is(settings.Normal, "A");
    if (custom) {
        outcome.Caption = QStringLiteral("管制圖表<自訂>");
        if (settings.UpLine > top) top = settings.UpLine;
        if (settings.DownLine < bottom) bottom = settings.DownLine;
    } else if (standard) {
        outcome.Caption = QStringLiteral("管制圖表<%1>").arg(methodText);
        const double keptHeight = state.Height;
        const float keptWeight = Rounding::ToSingle(state.Weight);
        state.Height = log[0].LogHeight;
        state.Weight = static_cast<double>(log[0].LogWeight);
        RunIdealWeightMethod(methodIndex, state);
        CalcWeightBands(state.IdealWeight, state.UpperStandard, state.LowerStandard,
                        state.UpperHeavy, state.LowerThin);
        if (state.UpperStandard > top) top = state.UpperStandard;
        if (state.LowerStandard < bottom) bottom = state.LowerStandard;
        state.Height = keptHeight;
        state.Weight = static_cast<double>(keptWeight);
    }

    // 7. Perfect value.
    const bool perfectLine = Is(settings.VornLine, "Y") && standard;
    if (perfectLine) {
        if (state.IdealWeight > top) top = state.IdealWeight;
        if (state.IdealWeight < bottom) bottom = state.IdealWeight;
    }

    // 8. Margins and scale.
    top = top + 1;
    bottom = bottom - 1;
    const float scale = Rounding::ToSingle(kBandBottom / (top - bottom));
    const Scaling at(step, bottom, scale);

    // 9. Control limits.
    double upper = 0;
    double lower = 0;
    if (custom) {
        upper = settings.UpLine;
        lower = settings.DownLine;
    } else if (standard) {
        upper = state.UpperStandard;
        lower = state.LowerStandard;
    }
    if (Is(settings.ShowNormal, "Y") && (custom || standard)) {
        const Rgb color = FormColor(settings.VornRed, settings.VornGreen, settings.VornBlue);
        canvas.DrawLine(0, at.Y(upper), kChartWidth, at.Y(upper), color);
        canvas.DrawLine(0, at.Y(lower), kChartWidth, at.Y(lower), color);
    }

    // 10. Perfect-value line.
    if (perfectLine) {
        const Rgb color = FormColor(settings.NiceRed, settings.NiceGreen, settings.NiceBlue);
        const float y = at.Y(state.IdealWeight);
        canvas.DrawLine(0, y, kChartWidth, y, color);
    }

    // 11. Dots from the oldest to the newest. A skipped non-positive weight (only an edited
    // file holds one) is passed over: the joining line runs to the dot drawn before.
    const bool link = Is(settings.LinkAllPoint, "Y");
    const bool mark = Is(settings.MarkOutPoint, "Y") && (custom || standard);
    const Rgb linkColor = FormColor(settings.LinkRed, settings.LinkGreen, settings.LinkBlue);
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
        const bool out = (custom || standard) && (w > upper || w < lower);
        if (out) ++outside;
        if (mark && out) canvas.DrawCircle(x, y, kRingRadius, kRed, false);
        if (count == 0) oldestDrawn = i;
        previous = w;
        ++count;
    }

    // 12. Date range from the oldest dot drawn to the newest entry.
    const QString label =
        LastFive(log[oldestDrawn].LogDate) + QLatin1Char('-') + LastFive(log[0].LogDate);
    canvas.DrawText(kLabelX, kLabelY, kMessageFontSize, LabelColor(settings), label);

    // The same in words: the dates, the dots, the newest weight and the limits. A reader
    // says "-" as 減, and "0 點" reads as a time of day.
    outcome.Description = QStringLiteral("%1 至 %2，%3 個資料點，最新體重 %4 公斤")
                              .arg(LastFive(log[oldestDrawn].LogDate), LastFive(log[0].LogDate))
                              .arg(count)
                              .arg(NumberText::SingleText(log[0].LogWeight));
    if (custom || standard) {
        outcome.Description += QStringLiteral("，上限 %1 公斤，下限 %2 公斤，")
                                   .arg(NumberText::DoubleText(upper))
                                   .arg(NumberText::DoubleText(lower));
        outcome.Description += outside == 0 ? QStringLiteral("沒有點超出界限")
                                            : QStringLiteral("其中 %1 個點超出界限").arg(outside);
    } else {
        outcome.Description += QStringLiteral("，無管制界限");
    }
    return outcome;
}
