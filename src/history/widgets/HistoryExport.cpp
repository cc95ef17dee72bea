// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/HistoryExport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/SafeFile.h"

QString ExportProposedPath(const QDate& today) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    return QDir(folder).filePath(
        QStringLiteral("vornix-history-%1.csv").arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
}

bool ExportHistory(QWidget* parent, const SaveDialog& dialog, const QDate& today,
                   const QString& historyPath) {
    // Read first: a history that cannot be read is said so before any dialog opens.
    const HistoryRead read = ReadHistory(historyPath);
    if (!read.Ok) {
        dialog.Warn(parent, QStringLiteral("無法讀取歷史紀錄檔 %1，紀錄未匯出!!\r\n%2")
                                .arg(kHistoryFile, read.Problem));
        return false;
    }
    // A file of a header alone would say nothing.
    if (read.Entries.empty()) {
        dialog.Warn(parent, QStringLiteral("目前尚無任何歷史紀錄可匯出!!"));
        return false;
    }
    QString filter;
    const QString path =
        dialog.AskName(parent, QStringLiteral("匯出紀錄"), ExportProposedPath(today),
                       QStringLiteral("CSV 檔案 (*.csv)"), &filter);
    if (path.isEmpty()) return false;
    if (!SafeFile::WriteWhole(path, HistoryBytes(read.Entries))) {
        dialog.Warn(parent, QStringLiteral("無法寫入 %1，紀錄未匯出!!\r\n%2")
                                .arg(QFileInfo(path).fileName(),
                                     HistorySystemProblem(SafeFile::LastError())));
        return false;
    }
    return true;
}
