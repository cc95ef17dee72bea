// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/HistoryCommands.h"

#include <cstdio>

#include <QFileInfo>

#include "common/DataFolder.h"
#include "common/SafeFile.h"
#include "history/HistoryFile.h"
#include "mainwindow/DataFolderClaim.h"
#include "weightlog/DataFiles.h"
#include "weightlog/RecordChange.h"
#include "widgets/SaveDialog.h"

namespace HistoryCommands {

namespace {

void Line(std::FILE* stream, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stream);
}

QString Name(const QString& file) {
    return QFileInfo(file).fileName();
}

// The window and the commands never write the folder's files at once.
bool Claimed(DataFolder::Claim& claim) {
    if (claim.Take(DataFiles()) != DataFolder::Claim::HeldByAnother) return true;
    Line(stderr, QStringLiteral("另一個 Vornix 正在使用此資料夾，請先結束它!!"));
    return false;
}

}  // namespace

int Import(const ImportOptions& options, const QDate& today) {
    DataFolder::Claim claim;
    if (!Claimed(claim)) return 1;
    const WeightTable::Table table = WeightTable::ReadFile(options.File);
    if (!table.Ok) {
        Line(stderr, QStringLiteral("無法讀取 %1，紀錄未匯入!!原因：%2")
                         .arg(Name(options.File), table.Problem));
        return 1;
    }
    // The record as the history window shows it: the history with the days of hwdata.csv
    // that it lacks, and the log hwdata.csv holds.
    const RecordState record = LoadRecord();
    if (!record.Ok) {
        Line(stderr, QStringLiteral("無法讀取歷史紀錄檔 %1，紀錄未匯入!!原因：%2")
                         .arg(kHistoryFile, record.Problem));
        return 1;
    }
    const ImportResult result =
        PlanImport(record.Entries, record.CurrentLog, table, options.Choice, today);
    if (!result.Ok) {
        Line(stderr, QStringLiteral("紀錄未匯入!!原因：%1").arg(result.Problem));
        return 1;
    }
    for (const WeightTable::Unreadable& line : result.Lines) Line(stderr, line.Text);
    if (!options.DryRun && result.Changes()) {
        // Both files in one step, as every change to the record.
        const RecordCommit commit = CommitChange({result.Removed, result.Inserted});
        if (!commit.Ok) {
            Line(stderr, CommitProblemText(commit).replace(QLatin1Char('\n'), QString()));
            return 1;
        }
        // The save took the waiting days in; one the history held otherwise is named.
        if (QString kept = WaitingKeptText(commit.State.KeptWaiting); !kept.isEmpty())
            Line(stderr, kept.replace(QStringLiteral("\r\n"), QString()));
    }
    Line(stdout, ImportSummary(result));
    return result.Succeeded() ? 0 : 1;
}

int Export(const QString& file) {
    DataFolder::Claim claim;
    if (!Claimed(claim)) return 1;
    // A copy never replaces the record it copies, by any name or link.
    if (IsDataFile(file, DataFiles())) {
        Line(stderr,
             QStringLiteral("%1 是本程式自己的資料檔，不能被取代，紀錄未匯出!!").arg(Name(file)));
        return 1;
    }
    const HistoryRead history = ReadHistory();
    if (!history.Ok) {
        Line(stderr, QStringLiteral("無法讀取歷史紀錄檔 %1，紀錄未匯出!!原因：%2")
                         .arg(kHistoryFile, history.Problem));
        return 1;
    }
    if (const FileResult written = SafeFile::WriteWhole(file, HistoryBytes(history.Entries));
        !written) {
        Line(stderr, QStringLiteral("無法寫入 %1，紀錄未匯出!!原因：%2")
                         .arg(Name(file), FileProblemText(written.Error())));
        return 1;
    }
    Line(stdout, QStringLiteral("exported %1").arg(history.Entries.size()));
    return 0;
}

}  // namespace HistoryCommands
