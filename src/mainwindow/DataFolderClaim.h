// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include "common/DataFolder.h"
#include "history/HistoryFile.h"
#include "history/LogInfo.h"
#include "settings/Star.h"
#include "weightlog/WeightLog.h"

class QWidget;

// The data files in the folder the program claims: its clean-up at start removes only the
// temporaries that saves of these files leave. A new data file is one more name here.
inline QStringList DataFiles() {
    return {kWeightLogFile, Star::kSettingsFile, kHistoryFile, kLogInfoFile};
}

// Claims the current folder for this copy of the program. When another copy holds it, says
// so in a box and returns false: the program then ends before it reads or writes a file.
bool ClaimDataFolder(DataFolder::Claim& claim, QWidget* parent = nullptr);
