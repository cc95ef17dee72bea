// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/DataFolderClaim.h"

#include <QMessageBox>

QString DataFileNames(const QStringList& files) {
    if (files.size() < 2) return files.join(QString());
    return files.first(files.size() - 1).join(QStringLiteral("、")) + QStringLiteral(" 與 ") +
           files.last();
}

bool ClaimDataFolder(DataFolder::Claim& claim, QWidget* parent) {
    const DataFolder::Claim::Result result = claim.Take(DataFiles());
    if (result != DataFolder::Claim::HeldByAnother) {
        // A folder that cannot be locked is used unlocked: refusing to start would help no one.
        return true;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("說明"),
                    QStringLiteral("另一個 Vornix 正在使用此資料夾的 %1，請使用已開啟的視窗!!")
                        .arg(DataFileNames(DataFiles())),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("FolderInUse"));
    box.exec();
    return false;
}
