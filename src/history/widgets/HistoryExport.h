// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

#include "history/HistoryFile.h"
#include "widgets/SaveDialog.h"

class QWidget;

// "匯出歷史紀錄…": the whole history, in the history file's own form, to a file the user names.
// The dialog starts at vornix-history-<today>.csv in the documents folder.
QString ExportProposedPath(const QDate& today);
// False when nothing was written (cancelled, or a failure told with dialog.Warn).
bool ExportHistory(QWidget* parent, const SaveDialog& dialog, const QDate& today,
                   const QString& historyPath = kHistoryFile);
