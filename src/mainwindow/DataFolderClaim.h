// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/DataFolder.h"
#include "weightlog/DataFiles.h"

class QWidget;

// The files named in a sentence: 「hwdata.csv、vxset.ini 與 hwhistory.csv」.
QString DataFileNames(const QStringList& files);

// Claims the current folder for this copy of the program. When another copy holds it, says
// so in a box and returns false: the program then ends before it reads or writes a file.
bool ClaimDataFolder(DataFolder::Claim& claim, QWidget* parent = nullptr);
