// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/HistoryExport.h"

#include <QFileInfo>

#include "common/SafeFile.h"

QString ExportProposedPath(const QDate& today) {
    return DatedProposal(QStringLiteral("vornix-history-%1.csv"), today);
}

namespace {

bool CannotRead(QWidget* parent, const SaveDialog& dialog, const HistoryRead& read) {
    dialog.Warn(parent, QStringLiteral("無法讀取歷史紀錄檔 %1，紀錄未匯出!!\r\n原因：%2")
                            .arg(kHistoryFile, read.Problem));
    return false;
}

}  // namespace

bool ExportHistory(QWidget* parent, const SaveDialog& dialog, const QDate& today,
                   const QString& historyPath) {
    // Read first: a history that cannot be read is said so before any dialog opens.
    const HistoryRead read = ReadHistory(historyPath);
    if (!read.Ok) return CannotRead(parent, dialog, read);
    // A file of a header alone would say nothing.
    if (read.Entries.empty()) {
        dialog.Warn(parent, QStringLiteral("目前尚無任何歷史紀錄可匯出!!"));
        return false;
    }
    QString filter;
    const QString path =
        dialog.Ask(parent, QStringLiteral("匯出歷史紀錄"), ExportProposedPath(today),
                   QStringLiteral("CSV 檔案 (*.csv)"), &filter);
    if (path.isEmpty()) return false;
    // Read again: while the dialog was open, a sync client or another copy may have changed
    // the history, and the export is of what it holds when the user confirms.
    const HistoryRead now = ReadHistory(historyPath);
    if (!now.Ok) return CannotRead(parent, dialog, now);
    if (now.Entries.empty()) {
        dialog.Warn(parent, QStringLiteral("目前尚無任何歷史紀錄可匯出!!"));
        return false;
    }
    if (const FileResult written = SafeFile::WriteWhole(path, HistoryBytes(now.Entries));
        !written) {
        dialog.Warn(parent, QStringLiteral("無法寫入 %1，紀錄未匯出!!\r\n原因：%2")
                                .arg(QFileInfo(path).fileName(), FileProblemText(written.Error())));
        return false;
    }
    return true;
}
