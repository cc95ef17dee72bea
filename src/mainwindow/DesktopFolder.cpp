// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/DesktopFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>

#include "common/FileError.h"

namespace DesktopFolder {

namespace {

const QString kAppFolder = QStringLiteral("/vornix");

// Qt hands the location over as text, which cannot hold a name that is not valid in the
// locale's encoding: the part taken from the variable is given back as its own bytes.
QByteArray Native(const QString& location, const char* variable) {
    const QByteArray raw = qgetenv(variable);
    const QString text = QFile::decodeName(raw);
    if (!raw.isEmpty() && location.startsWith(text)) {
        return raw + QFile::encodeName(location.mid(text.size()));
    }
    return QFile::encodeName(location);
}

bool UsesHome() {
    // The XDG rule: an unset, empty or relative XDG_DATA_HOME counts as not set. Qt 6.4
    // would take a relative one as it is.
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    return !xdg.startsWith('/');
}

Problem Failed(const QByteArray& folder, int error) {
    const QString name = QFile::decodeName(folder);
    return {name, FileProblemText(FileError::FromErrno(error, name))};
}

bool IsFolder(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

// As mkdir -p, from `from` on: the part before it must exist already.
bool MakePath(const QByteArray& path, qsizetype from) {
    for (qsizetype slash = path.indexOf('/', from + 1); slash != -1;
         slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = path.left(slash);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) return false;
    }
    return ::mkdir(path.constData(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

bool TakeOption(int& argc, char* argv[]) {
    if (argc < 2 || std::strcmp(argv[1], kOption) != 0) return false;
    for (int i = 1; i < argc; ++i) argv[i] = argv[i + 1];  // argv[argc] is the null pointer
    --argc;
    return true;
}

std::optional<QByteArray> Location() {
    if (!UsesHome()) {
        return Native(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + kAppFolder,
            "XDG_DATA_HOME");
    }
    if (qEnvironmentVariableIsEmpty("HOME")) return std::nullopt;
    return Native(QDir::homePath() + QStringLiteral("/.local/share") + kAppFolder, "HOME");
}

std::optional<Problem> Enter() {
    const std::optional<QByteArray> folder = Location();
    if (!folder) {
        // Without HOME there is no folder to name: the default, as the user knows it.
        return Problem{QStringLiteral("~/.local/share/vornix"),
                       QStringLiteral("環境變數 HOME 未設定")};
    }
    // A missing or broken home folder is not made up here: only what lies below it.
    qsizetype from = 0;
    if (UsesHome()) {
        const QByteArray home = Native(QDir::homePath(), "HOME");
        if (!IsFolder(home)) return Failed(*folder, errno);
        from = home.size();
    }
    if (!MakePath(*folder, from) || ::chdir(folder->constData()) != 0) {
        return Failed(*folder, errno);
    }
    return std::nullopt;
}

void Report(const Problem& problem, QWidget* parent) {
    std::fprintf(stderr, "vornix: %s: %s\n", QFile::encodeName(problem.Folder).constData(),
                 problem.Reason.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("說明"),
                    QStringLiteral("無法建立或進入資料夾 %1\n原因：%2\nVornix 無法啟動!!")
                        .arg(problem.Folder, problem.Reason),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("DataFolderProblem"));
    box.exec();
}

}  // namespace DesktopFolder
