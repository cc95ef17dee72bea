// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "assessment/AssessmentState.h"
#include "common/Color.h"

// The text and colour the result box shows.
struct ResultText {
    QString Text;
    Rgb Color;
};

inline constexpr Rgb kReportColor{0, 0, 128};  // dark blue

// The six body-type words in the order of the classification. The caller has computed
// the bands for the current IdealWeight.
QString ClassifyBodyType(const AssessmentState& state);

// Computes the bands, the pronoun, the body type and the advice, and builds the report.
ResultText ShowAnalysis(AssessmentState& state);

// The golden-ratio text; the caller has run CalcGoldenFigures.
ResultText ShowGoldenFigures(const AssessmentState& state);
