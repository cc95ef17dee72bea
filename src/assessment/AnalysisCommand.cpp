// SPDX-License-Identifier: GPL-3.0-or-later
#include "assessment/AnalysisCommand.h"

#include "assessment/Methods.h"
#include "common/NumberText.h"

// Height is tested before weight, so when both are out of range only the height is refused; a
// refusal leaves the earlier computed figures untouched.
AnalysisOutcome RunAnalysis(AssessmentState& state, const QString& heightText,
                            const QString& weightText, int listIndex, const QString& methodText) {
    state.Height = NumberText::ParseLeadingNumber(heightText);
    state.Weight = NumberText::ParseLeadingNumber(weightText);
    state.MethodName = methodText;

    // Both limits are inclusive: 135 and 210 pass.
    if (state.Height < kLowestHeight || state.Height > kHighestHeight) {
        return {AnalysisOutcome::RefuseHeight, {}};
    }
    if (state.Weight < kLowestWeight || state.Weight > kHighestWeight) {
        return {AnalysisOutcome::RefuseWeight, {}};
    }
    if (RunIdealWeightMethod(listIndex, state)) {
        return {AnalysisOutcome::ShowText, ShowAnalysis(state)};
    }
    // RunIdealWeightMethod returns false for this index, so it is handled here; the figures must
    // be computed before the text that reads them.
    if (listIndex == kGoldenMethod) {
        CalcGoldenFigures(state);
        return {AnalysisOutcome::ShowText, ShowGoldenFigures(state)};
    }
    return {AnalysisOutcome::Nothing, {}};
}
