// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The heights and weights that can be assessed and recorded; the analysis refuses the rest.
inline constexpr double kLowestHeight = 135;
inline constexpr double kHighestHeight = 210;
inline constexpr double kLowestWeight = 25;
inline constexpr double kHighestWeight = 250;

// `Sex` as the option buttons set it: 1 male, 2 female. An edited value is neither, and the
// methods then leave their result as it was.
enum class Sex { Male = 1, Female = 2 };

// The main window's record of the current assessment.
struct AssessmentState {
    ::Sex Sex = ::Sex::Female;
    double Height = 0;
    double Weight = 0;
    double IdealWeight = 0;
    double UpperStandard = 0;  // 110 %
    double LowerStandard = 0;  // 90 %
    double UpperHeavy = 0;     // 120 %
    float LowerThin = 0;       // 80 %, held in single precision
    QString Pronoun;
    QString BodyType;
    QString AdviceText;
    QString MethodName;
    double GoldenWeightLow = 0;
    double GoldenWeightHigh = 0;
    double GoldenBust = 0;
    double GoldenWaist = 0;
    double GoldenHips = 0;
    float GoldenThighLow = 0;  // single precision
    double GoldenThighHigh = 0;
};
