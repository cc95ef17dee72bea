// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>

class QDate;
class QWidget;

// The name a save dialog proposes: in the documents folder (the home folder where there is
// none), `pattern` with its %1 the date as yyyy-MM-dd ("vornix-chart-%1.png").
QString DatedProposal(const QString& pattern, const QDate& date);

// The file dialog and the warning of a save, as seams that tests preset.
struct SaveDialog {
    // The name chosen in a save dialog that starts at `proposed`, or an empty text when the
    // user cancels; `filter` as QFileDialog takes it, `chosenFilter` the one selected.
    std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
                          const QString& filter, QString* chosenFilter)>
        AskName;
    std::function<void(QWidget* parent, const QString& text)> Warn;

    // The platform's save dialog, which asks itself before it replaces a file, and a
    // warning box titled as the program's other messages.
    static SaveDialog Standard();
};
