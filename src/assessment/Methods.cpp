// SPDX-License-Identifier: GPL-3.0-or-later
#include "assessment/Methods.h"

#include <cmath>

#include "common/Rounding.h"

// Halves go up, towards positive infinity, not away from zero: 0.25 becomes 2.5, then 3.0, giving
// 0.3, while -0.25 becomes -2.5, then -2.0, giving -0.2.
double RoundToTenths(double raw) {
    const double t = raw * 10;
    const double shifted = t + 0.5;
    return std::floor(shifted) / 10;
}

// The same half-up rule at whole numbers: 2.5 gives 3 and -2.5 gives -2.
double RoundToWhole(double raw) {
    return std::floor(raw + 0.5);
}

namespace {

// (H / 100) to the power 2: the quotient first, then the square.
double HeightMetresSquared(double height) {
    const double metres = height / 100;
    return metres * metres;
}

// Picks one of two formulas by sex, feeds it the height in centimetres and rounds the result to
// tenths. There is no final else, so any other Sex leaves `out` untouched. `out` may be a field of
// `state` itself, as in RunIdealWeightMethod: the height is read before the result is written.
template <typename Male, typename Female>
void RunMethod(const AssessmentState& state, double& out, Male male, Female female) {
    if (state.Sex == Sex::Male) {
        out = RoundToTenths(male(state.Height));
    } else if (state.Sex == Sex::Female) {
        out = RoundToTenths(female(state.Height));
    }
}

}  // namespace

// A base weight at a base height, plus a fixed amount per centimetre: a man of 180 gets 62 + 10 *
// 0.6 = 68, a woman of 168 gets 52 + 10 * 0.5 = 57. Shorter people go below the base.
void CalcStandardWeight(const AssessmentState& state, double& idealWeight) {
    RunMethod(
        state, idealWeight, [](double h) { return 62 + ((h - 170) * 0.6); },
        [](double h) { return 52 + ((h - 158) * 0.5); });
}

// A man of 170 gets 90 * 0.7 = 63, a woman of 160 gets 90 * 0.6 = 54.
void CalcPhysiqueWeight(const AssessmentState& state, double& idealWeight) {
    RunMethod(
        state, idealWeight, [](double h) { return (h - 80) * 0.7; },
        [](double h) { return (h - 70) * 0.6; });
}

// Adds 2.3 kg per inch above 152 cm; 2.54 turns centimetres into inches. The product is taken
// before the quotient, and swapping them can change the last bits that the rounding sees.
void CalcIdealWeight(const AssessmentState& state, double& idealWeight) {
    RunMethod(
        state, idealWeight, [](double h) { return 50 + (((h - 152) * 2.3) / 2.54); },
        [](double h) { return 45.5 + (((h - 152) * 2.3) / 2.54); });
}

// At 170 cm the square is 2.89, so a man gets 63.58, rounded to 63.6, and a woman gets 57.8.
void CalcBmiWeight(const AssessmentState& state, double& idealWeight) {
    RunMethod(
        state, idealWeight, [](double h) { return HeightMetresSquared(h) * 22; },
        [](double h) { return HeightMetresSquared(h) * 20; });
}

// A man of 170 gets 70 - 20 / 4 = 65, a woman of 160 gets 60 - 10 / 2 = 55. Below 150 cm the
// second difference is negative, so the subtraction adds weight.
void CalcLoeenzWeight(const AssessmentState& state, double& idealWeight) {
    // Both differences first; the second is divided and then subtracted.
    RunMethod(
        state, idealWeight,
        [](double h) {
            const double a = h - 100;
            const double b = h - 150;
            return a - (b / 4);
        },
        [](double h) {
            const double a = h - 100;
            const double b = h - 150;
            return a - (b / 2);
        });
}

// True means that the index named a method, not that IdealWeight changed: with an unknown Sex the
// old value stays and the result is still true.
bool RunIdealWeightMethod(int listIndex, AssessmentState& state) {
    switch (listIndex) {
        case kStandardMethod:
            CalcStandardWeight(state, state.IdealWeight);
            return true;
        case kPhysiqueMethod:
            CalcPhysiqueWeight(state, state.IdealWeight);
            return true;
        case kIdealMethod:
            CalcIdealWeight(state, state.IdealWeight);
            return true;
        case kBmiMethod:
            CalcBmiWeight(state, state.IdealWeight);
            return true;
        case kLoeenzMethod:
            CalcLoeenzWeight(state, state.IdealWeight);
            return true;
        // kGoldenMethod lands here too, since its figures come from CalcGoldenFigures and not from
        // an ideal weight.
        default:
            return false;
    }
}

// An ideal weight of 65 gives 71.5 and 58.5 for the standard range, 78 for the heavy limit and 52
// for the thin one.
void CalcWeightBands(double idealWeight, double& upperStandard, double& lowerStandard,
                     double& upperHeavy, float& lowerThin) {
    const double i = idealWeight;
    upperStandard = RoundToTenths(i + (i * 0.1));
    lowerStandard = RoundToTenths(i - (i * 0.1));
    upperHeavy = RoundToTenths(i + (i * 0.2));
    // Rounded to tenths in double first and narrowed last; ClassifyBodyType compares against this
    // narrowed value.
    lowerThin = Rounding::ToSingle(RoundToTenths(i - (i * 0.2)));
}

// Bust, waist and hips are divided by 2.54 into inches, while the thigh stays in centimetres. A
// height of 160 gives 48.6 to 53.8 kg, 33, 23 and 34 inches, and a thigh of 40 to 44 cm.
void CalcGoldenFigures(AssessmentState& state) {
    const double h = state.Height;
    // The factor 20 whatever the sex; the x 10 of the rounding follows the x 1.05.
    state.GoldenWeightHigh = RoundToTenths((HeightMetresSquared(h) * 20) * 1.05);
    state.GoldenWeightLow = RoundToTenths((HeightMetresSquared(h) * 20) * 0.95);
    state.GoldenBust = RoundToWhole((h * 0.53) / 2.54);
    state.GoldenWaist = RoundToWhole((h * 0.37) / 2.54);
    state.GoldenHips = RoundToWhole((h * 0.542) / 2.54);
    state.GoldenThighHigh = RoundToWhole((h * 0.26) * 1.05);
    state.GoldenThighLow = Rounding::ToSingle(RoundToWhole((h * 0.26) * 0.95));
}
