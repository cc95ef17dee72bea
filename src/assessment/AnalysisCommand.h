// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "assessment/AssessmentState.h"
#include "assessment/Report.h"

// What the window does after the "分析" click. The chart surface is cleared in every case.
struct AnalysisOutcome {
    enum Kind {
        RefuseHeight,  // empty the height box and give it the focus
        RefuseWeight,  // empty the weight box and give it the focus
        ShowText,      // show Result in the result box
        Nothing,       // no method selected
    };
    Kind What = Nothing;
    ResultText Result;
};

// Stores the parsed height and weight and the method text before the range tests, so a
// refused value stays in the state.
AnalysisOutcome RunAnalysis(AssessmentState& state, const QString& heightText,
                            const QString& weightText, int listIndex, const QString& methodText);
