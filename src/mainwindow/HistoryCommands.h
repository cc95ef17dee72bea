// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

#include "history/HistoryImport.h"

// vornix --import and --export: the history from and to a file, without a window, in the
// current folder under the folder claim. Each returns the exit status.
namespace HistoryCommands {

struct ImportOptions {
    QString File;
    ImportChoice Choice;
    bool DryRun = false;
};

// Every line not imported on stderr, then one summary on stdout. 0 when something was
// imported or everything was already there, 1 when the file or the history could not be
// read or nothing could be imported.
int Import(const ImportOptions& options, const QDate& today);
// The history's plain form into `file` through the safe save. 1 with the reason on stderr
// when the history cannot be read or the file cannot be written.
int Export(const QString& file);

}  // namespace HistoryCommands
