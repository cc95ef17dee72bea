// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SaveDialog.h"

#include <sys/stat.h>

#include <algorithm>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include "widgets/Placement.h"

namespace {

// "PNG 圖片 (*.png)" gives "png".
QString SuffixOf(const QString& filter) {
    // Takes the first "*.suffix" of the filter only, so "(*.jpg *.jpeg)" gives "jpg". A filter
    // without one, such as "(*)", gives an empty text.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(filter).captured(1);
}

constexpr char kLastFolderKey[] = "SaveDialogs/LastFolder";

// A folder a dialog may open in: there, not the data folder, and no part of it hidden.
bool Usable(const QString& folder) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) return false;
    const QString path = info.canonicalFilePath();
    if (path == QDir::current().canonicalPath()) return false;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::none_of(parts.cbegin(), parts.cend(),
                        [](const QString& part) { return part.startsWith(QLatin1Char('.')); });
}

// The same file: one path, or two names of one inode (a hard link).
bool SameFile(const QFileInfo& a, const QFileInfo& b) {
    if (a.absoluteDir().canonicalPath() == b.absoluteDir().canonicalPath() &&
        a.fileName() == b.fileName()) {
        return true;
    }
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a.absoluteFilePath()).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b.absoluteFilePath()).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The file dialog's sizes and dates as the program writes them: QFileSystemModel takes them
// from the system's locale, which may be C ("703 bytes", "2 Jan 2027").
class ChineseColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3)) {
            return QIdentityProxyModel::data(index, role);
        }
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == 3) {
            return info.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
        }
        if (info.isDir()) return QIdentityProxyModel::data(index, role);
        // Qt's Chinese data says "byte" for the smallest unit.
        if (info.size() < 1024) return QStringLiteral("%1 位元組").arg(info.size());
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)
            .formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
    }
};

// Within the screen's available area whatever the scale: the dialog's wanted size, and what
// its controls need at least, are cut to the area less room for the frame.
void FitToScreen(QFileDialog& dialog, const QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    constexpr QSize kFrameRoom{40, 70};
    const QSize room = screen->availableGeometry().size() - kFrameRoom;
    dialog.ensurePolished();
    if (QLayout* layout = dialog.layout()) layout->setSizeConstraint(QLayout::SetNoConstraint);
    dialog.setMinimumSize(dialog.minimumSizeHint().boundedTo(room));
    dialog.resize(dialog.sizeHint().expandedTo(dialog.size()).boundedTo(room));
}

// Qt centres the dialog over its parent, which on a small screen can put its buttons below
// the edge: moved within the screen until the window manager has framed it.
class KeepWithin : public QObject {
public:
    explicit KeepWithin(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_dialog) KeepOnScreenUntilActivated(m_dialog, event, m_placed);
        return false;
    }

private:
    QWidget* m_dialog;
    bool m_placed = false;
};

// What every file dialog of the program gets before it opens.
void Prepare(QFileDialog& dialog, const QWidget* parent) {
    dialog.setProxyModel(new ChineseColumns(&dialog));
    FitToScreen(dialog, parent);
    new KeepWithin(&dialog);
}

void RememberFolderOf(const QString& path) {
    QSettings settings(SaveFolderSettingsPath(), QSettings::IniFormat);
    settings.setValue(QLatin1String(kLastFolderKey), QFileInfo(path).absolutePath());
}

}  // namespace

QString& SaveFolderSettingsPath() {
    static QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("vornix/vornix.conf"));
    return path;
}

QString SaveFolder() {
    const QSettings settings(SaveFolderSettingsPath(), QSettings::IniFormat);
    const QString last = settings.value(QLatin1String(kLastFolderKey)).toString();
    if (Usable(last)) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (Usable(documents)) return documents;
    return QDir::homePath();
}

QString DatedProposal(const QString& pattern, const QDate& date) {
    return QDir(SaveFolder()).filePath(pattern.arg(date.toString(QStringLiteral("yyyy-MM-dd"))));
}

QStringList& OwnDataFiles() {
    static QStringList files;
    return files;
}

bool IsOwnDataFile(const QString& path) {
    return IsDataFile(path, OwnDataFiles());
}

bool IsDataFile(const QString& path, const QStringList& files) {
    const QFileInfo target(path);
    for (const QString& name : files) {
        if (SameFile(target, QFileInfo(QDir::current().filePath(name)))) return true;
    }
    return false;
}

QString SaveDialog::Ask(QWidget* parent, const QString& caption, const QString& proposed,
                        const QString& filter, QString* chosenFilter) const {
    const QString path = AskName(parent, caption, proposed, filter, chosenFilter);
    if (path.isEmpty()) return path;
    if (IsOwnDataFile(path)) {
        Warn(parent, QStringLiteral("%1 是本程式自己的資料檔，不能被取代!!\r\n請另選一個檔名。")
                         .arg(QFileInfo(path).fileName()));
        return QString();
    }
    RememberFolderOf(path);
    return path;
}

QString AskOpenName(QWidget* parent, const QString& caption, const QString& filter) {
    QFileDialog dialog(parent, caption, SaveFolder(), filter);
    dialog.setObjectName(QStringLiteral("OpenFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    Prepare(dialog, parent);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QString path = dialog.selectedFiles().value(0);
    if (!path.isEmpty()) RememberFolderOf(path);
    return path;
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
        Prepare(dialog, parent);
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
