// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "assessment/AssessmentState.h"
#include "chart/Canvas.h"
#include "chart/ChartStyle.h"
#include "settings/Star.h"
#include "weightlog/WeightLog.h"

inline constexpr int kChartWidth = 3130;
inline constexpr int kChartHeight = 1800;

// What the window changes besides the surface: the caption of the result frame, and what
// the drawing shows in words, for screen readers.
struct ChartOutcome {
    std::optional<QString> Caption;
    QString Description;
};

// The red message at the top left, drawn over whatever the surface shows; returns its text.
QString DrawNothingToChart(Canvas& canvas);
// The red message for a log that cannot be read, on a surface cleared to the chart's
// background first, so that it never mixes with an earlier drawing or message; returns its text.
QString DrawLogUnreadable(Canvas& canvas, const Star::ChartSettings& settings);

// The number of entries a drawing shows: ShowPoint brought into 1..30 (the live value stays).
int ChartShowPoint(std::int16_t showPoint);

// The limits for the newest entry. In mode "A" the method of `methodIndex` runs for its
// height and the main window's sex; the record keeps the ideal weight and the bands computed
// (every reader computes them again), its Weight is narrowed to single precision.
ChartStyle::Limits ControlChartLimits(const Star::ChartSettings& settings, AssessmentState& state,
                                      const WeightLog& log, int methodIndex);

// The chart of `log` with those limits on a cleared surface; returns what it shows in words.
QString PaintControlChart(Canvas& canvas, const Star::ChartSettings& settings, const WeightLog& log,
                          const ChartStyle::Limits& limits);

// The chart of a log already read: the message when nothing is recorded, else the limits and
// the painting.
ChartOutcome DrawControlChart(Canvas& canvas, const Star::ChartSettings& settings,
                              AssessmentState& state, const WeightLog& log, int methodIndex,
                              const QString& methodText);

// The "開始繪製" click: reads the log into `log`, once, and draws it; a log that cannot be
// read gives the message and leaves `log` and the record as they were.
ChartOutcome ReadAndDrawControlChart(Canvas& canvas, const Star::ChartSettings& settings,
                                     AssessmentState& state, WeightLog& log, int methodIndex,
                                     const QString& methodText,
                                     const QString& logPath = kWeightLogFile);
