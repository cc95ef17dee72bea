// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SaveDialog.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// "PNG 圖片 (*.png)" gives "png".
QString SuffixOf(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(filter).captured(1);
}

}  // namespace

QString DatedProposal(const QString& pattern, const QDate& date) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    return QDir(folder).filePath(pattern.arg(date.toString(QStringLiteral("yyyy-MM-dd"))));
}

SaveDialog SaveDialog::Standard() {
    SaveDialog d;
    d.AskName = [](QWidget* parent, const QString& caption, const QString& proposed,
                   const QString& filter, QString* chosenFilter) {
        QFileDialog dialog(parent, caption, proposed, filter);
        dialog.setObjectName(QStringLiteral("SaveFileDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog adds the type's suffix to a bare name before it asks about replacing.
        const QStringList filters = dialog.nameFilters();
        const QString proposedSuffix = QFileInfo(proposed).suffix();
        QString current = filters.value(0);
        for (const QString& f : filters) {
            if (SuffixOf(f).compare(proposedSuffix, Qt::CaseInsensitive) == 0) current = f;
        }
        dialog.selectNameFilter(current);
        dialog.setDefaultSuffix(SuffixOf(current));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& f) { dialog.setDefaultSuffix(SuffixOf(f)); });
        if (dialog.exec() != QDialog::Accepted) return QString();
        if (chosenFilter) *chosenFilter = dialog.selectedNameFilter();
        return dialog.selectedFiles().value(0);
    };
    d.Warn = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("說明"), text, QMessageBox::Ok,
                        parent);
        box.setObjectName(QStringLiteral("SaveWarning"));
        box.exec();
    };
    return d;
}
