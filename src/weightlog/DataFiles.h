// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include "history/HistoryFile.h"
#include "history/LogInfo.h"
#include "settings/Star.h"
#include "weightlog/WeightLog.h"

// The data files in the folder the program claims: its clean-up at start removes only the
// temporaries that saves of these files leave. A new data file is one more name here.
inline QStringList DataFiles() {
    return {kWeightLogFile, Star::kSettingsFile, kHistoryFile, kLogInfoFile, kWaitingFile};
}
