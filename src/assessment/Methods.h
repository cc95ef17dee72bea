// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "assessment/AssessmentState.h"

// The ideal-weight methods, the bands and the golden-ratio figures. Every formula is one
// IEEE double operation at a time in the written order: the order decides the last tenth.

enum MethodIndex {
    kStandardMethod = 0,
    kPhysiqueMethod = 1,
    kIdealMethod = 2,
    kBmiMethod = 3,
    kLoeenzMethod = 4,
    kGoldenMethod = 5,
};

double RoundToTenths(double raw);
double RoundToWhole(double raw);

// Each reads Sex and Height; for a Sex other than 1 or 2 the output keeps its value.
void CalcStandardWeight(const AssessmentState& state, double& idealWeight);
void CalcPhysiqueWeight(const AssessmentState& state, double& idealWeight);
void CalcIdealWeight(const AssessmentState& state, double& idealWeight);
void CalcBmiWeight(const AssessmentState& state, double& idealWeight);
void CalcLoeenzWeight(const AssessmentState& state, double& idealWeight);

// Runs the method of list index 0..4 into IdealWeight; false (nothing run) for other indexes.
bool RunIdealWeightMethod(int listIndex, AssessmentState& state);

void CalcWeightBands(double idealWeight, double& upperStandard, double& lowerStandard,
                     double& upperHeavy, float& lowerThin);

void CalcGoldenFigures(AssessmentState& state);
