// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "assessment/AssessmentState.h"
#include "common/Color.h"
#include "settings/Star.h"

// What the control chart and the history chart share: their colours and sizes, the narrowing
// of twips to the surface's single precision, and the choice of the control limits.
namespace ChartStyle {

inline constexpr Rgb kRed{255, 0, 0};  // messages and the rings of points out of limits
inline constexpr Rgb kBlack{0, 0, 0};  // the dots
inline constexpr int kMessageFontSize = 10;
inline constexpr float kDotRadius = 15;
inline constexpr float kRingRadius = 50;

// A position in twips as the surface takes it, in single precision. Absurd values from an
// edited file (infinite or huge weights, heights or limits) can give infinite or undefined
// positions: an infinite one lies beyond the edge it runs to, so it becomes the largest
// finite single on that side (a point at the origin would show a weight no one has); an
// undefined one becomes 0.
float Coordinate(double twips);

Rgb BackColor(const Star::ChartSettings& settings);
Rgb LimitColor(const Star::ChartSettings& settings);    // the two control-limit lines
Rgb PerfectColor(const Star::ChartSettings& settings);  // the perfect-value line
Rgb LinkColor(const Star::ChartSettings& settings);     // the lines joining the dots

// The control limits of the limit mode.
struct Limits {
    bool Custom = false;    // "自訂": the limits of the settings
    bool Standard = false;  // "標準值": 110 % and 90 % of the ideal weight
    double Upper = 0;
    double Lower = 0;
    // Mode "A" only: the ideal weight and the two outer bands, as CalcWeightBands gives them.
    double Ideal = 0;
    double UpperHeavy = 0;
    float LowerThin = 0;
    bool Perfect = false;  // the perfect-value line is drawn
    bool Shown = false;    // the history chart draws the limit lines ("顯示管制界限")
    bool Any() const { return Custom || Standard; }
    // Strict: a weight equal to a limit lies within. The weight enters in its stored single
    // precision, widened exactly.
    bool Out(float weight) const {
        const double w = static_cast<double>(weight);
        return Any() && (w > Upper || w < Lower);
    }
    // The range of the weights shown grows to take in the limits and the perfect value.
    void Widen(double& top, double& bottom) const;
};

// The limits for an entry of the height given, in mode "A" by the ideal-weight method at
// `methodIndex` of the main window's list for `sex`. The golden ratio gives no ideal weight:
// the standard method, the list's first, stands in for it.
Limits ChooseLimits(const Star::ChartSettings& settings, Sex sex, double height, int methodIndex);

}  // namespace ChartStyle
