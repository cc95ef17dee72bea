// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QString>

#include "assessment/AssessmentState.h"
#include "common/Color.h"
#include "weightlog/WeightLog.h"

// What the result box shows after the "資料列管" click: nothing, or a text, with a new
// colour or in the colour the box already has.
struct RecordOutcome {
    bool ShowText = false;
    QString Text;
    std::optional<Rgb> Color;
    // Set when hwdata.csv was saved but hwhistory.csv was left as it was: why, for the user.
    QString HistoryWarning;
    bool HistoryRecorded = false;  // hwhistory.csv took today's entry
};

// The log button in the result view: loads the log, checks, and records today's entry.
// askNewLog is asked (Yes = true) when the newest entry belongs to another person. Once
// hwdata.csv is saved, the history beside it takes today's entry and what the log held.
RecordOutcome RecordTodaysEntry(const AssessmentState& state, WeightLog& log, const QDate& today,
                                const std::function<bool()>& askNewLog,
                                const QString& path = kWeightLogFile);
