// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "assessment/Methods.h"
#include "common/Rounding.h"

namespace ChartStyle {

// NaN is caught first because clamp would pass it through. The clamp keeps a double beyond the
// float range finite: 1e39 becomes the largest float, about 3.4e38.
float Coordinate(double twips) {
    if (std::isnan(twips)) return 0;
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    return Rounding::ToSingle(std::clamp(twips, -kMax, kMax));
}

Rgb BackColor(const Star::ChartSettings& s) {
    return FormColor(s.BackRed, s.BackGreen, s.BackBlue);
}

Rgb LimitColor(const Star::ChartSettings& s) {
    return FormColor(s.VornRed, s.VornGreen, s.VornBlue);
}

Rgb PerfectColor(const Star::ChartSettings& s) {
    return FormColor(s.NiceRed, s.NiceGreen, s.NiceBlue);
}

Rgb LinkColor(const Star::ChartSettings& s) {
    return FormColor(s.LinkRed, s.LinkGreen, s.LinkBlue);
}

void Limits::Widen(double& top, double& bottom) const {
    if (Any()) {
        if (Upper > top) top = Upper;
        if (Lower < bottom) bottom = Lower;
    }
    if (Perfect) {
        if (Ideal > top) top = Ideal;
        if (Ideal < bottom) bottom = Ideal;
    }
}

Limits ChooseLimits(const Star::ChartSettings& settings, Sex sex, double height, int methodIndex) {
    Limits l;
    l.Custom = settings.Mode() == Star::LimitMode::Custom;
    l.Standard = settings.Mode() == Star::LimitMode::Standard;
    if (l.Custom) {
        l.Upper = settings.UpLine;
        l.Lower = settings.DownLine;
    } else if (l.Standard) {
        // The methods read the sex and the height only.
        AssessmentState state;
        state.Sex = sex;
        state.Height = height;
        // An index without an ideal-weight method, such as kGoldenMethod, falls back to the
        // standard method, so the bands below have an ideal weight to work from.
        if (!RunIdealWeightMethod(methodIndex, state)) RunIdealWeightMethod(0, state);
        // UpperHeavy and LowerThin are filled in this branch only; custom limits have just an
        // upper and a lower line.
        CalcWeightBands(state.IdealWeight, l.Upper, l.Lower, l.UpperHeavy, l.LowerThin);
        l.Ideal = state.IdealWeight;
    }
    // The perfect line needs Standard mode as well as its switch, since Ideal is computed only
    // there.
    l.Perfect = Star::IsOn(settings.VornLine) && l.Standard;
    return l;
}

}  // namespace ChartStyle
