// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

class QWidget;

// Started from the desktop menu (vornix-desktop runs "vornix --desktop"), the program keeps
// its files in the user's own data folder, $XDG_DATA_HOME/vornix or ~/.local/share/vornix,
// instead of wherever the desktop starts programs. A start from a shell is not affected.
namespace DesktopFolder {

inline constexpr char kOption[] = "--desktop";

// True when the first argument is the option; it is then taken out of argv, so that the
// usual command line follows.
bool TakeOption(int& argc, char* argv[]);

// The data folder's name as bytes: from QStandardPaths, with the part that came from the
// environment kept as the environment's bytes. nullopt when HOME is needed and not set.
std::optional<QByteArray> Location();

struct Problem {
    QString Folder;  // for the user to read
    QString Reason;  // the system's own words
};

// Creates the data folder when it is missing (its parents too, but never the home folder
// itself) and makes it the current folder.
std::optional<Problem> Enter();

// The box that tells the user why the program cannot start; also one line on stderr.
void Report(const Problem& problem, QWidget* parent = nullptr);

}  // namespace DesktopFolder
