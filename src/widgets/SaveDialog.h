// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QDate;
class QWidget;

// The name a save dialog proposes: in SaveFolder(), `pattern` with its %1 the date as
// yyyy-MM-dd ("vornix-chart-%1.png").
QString DatedProposal(const QString& pattern, const QDate& date);

// Where the save dialogs open: the folder last saved in, while it exists; else the documents
// folder; else the home folder. Never the data folder (the current one) nor a hidden folder
// (the data folder of "vornix --desktop" is ~/.local/share/vornix), where an export would
// lie beside the files it could replace.
QString SaveFolder();
// The file that keeps the last folder (QSettings, INI form): vornix/vornix.conf in the user's
// configuration folder, apart from vxset.ini, whose form is fixed. Tests point it elsewhere.
QString& SaveFolderSettingsPath();

// The platform's open dialog as the save dialogs are: starting in SaveFolder(), within the
// screen, sizes and dates in Chinese; the folder of the file chosen is remembered. An empty
// text when the user cancels.
QString AskOpenName(QWidget* parent, const QString& caption, const QString& filter);

// The program's data files, by name in the data folder: no save replaces one of them.
QStringList& OwnDataFiles();
// Whether `path` is, or would replace, one of OwnDataFiles() (links and other spellings of
// the same file included).
bool IsOwnDataFile(const QString& path);
// The same for the names `files` of the current folder: the commands without a window.
bool IsDataFile(const QString& path, const QStringList& files);

// The file dialog and the warning of a save, as seams that tests preset.
struct SaveDialog {
    // The name chosen in a save dialog that starts at `proposed`, or an empty text when the
    // user cancels; `filter` as QFileDialog takes it, `chosenFilter` the one selected.
    std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
                          const QString& filter, QString* chosenFilter)>
        AskName;
    std::function<void(QWidget* parent, const QString& text)> Warn;

    // AskName, but a name of the program's own data files is refused with a warning (an
    // empty text is returned, as on a cancel); a name taken is remembered for SaveFolder().
    QString Ask(QWidget* parent, const QString& caption, const QString& proposed,
                const QString& filter, QString* chosenFilter) const;

    // The platform's save dialog, which asks itself before it replaces a file, kept within
    // the screen, and a warning box titled as the program's other messages.
    static SaveDialog Standard();
};
