// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/DataFolderClaim.h"

#include <QMessageBox>

#include "history/HistoryFile.h"
#include "settings/Star.h"
#include "weightlog/WeightLog.h"

bool ClaimDataFolder(DataFolder::Claim& claim, QWidget* parent) {
    const DataFolder::Claim::Result result =
        claim.Take({kWeightLogFile, Star::kSettingsFile, kHistoryFile});
    if (result != DataFolder::Claim::HeldByAnother) {
        // A folder that cannot be locked is used unlocked: refusing to start would help no one.
        return true;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("說明"),
                    QStringLiteral("另一個 Vornix 正在使用此資料夾的 hwdata.csv 與 vxset.ini，"
                                   "請使用已開啟的視窗!!"),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("FolderInUse"));
    box.exec();
    return false;
}
