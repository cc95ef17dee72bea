// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "settings/Star.h"

// The dialog's working copy of the four chart colours; a part may hold what a file held.
struct WorkingColorSet {
    double VornRed = 0, VornGreen = 0, VornBlue = 0;
    double NiceRed = 0, NiceGreen = 0, NiceBlue = 0;
    double LinkRed = 0, LinkGreen = 0, LinkBlue = 0;
    double BackRed = 0, BackGreen = 0, BackBlue = 0;
    friend bool operator==(const WorkingColorSet&, const WorkingColorSet&) = default;
};

// The four colours of the settings as the dialog's working copy.
WorkingColorSet ColorsOf(const Star::ChartSettings& settings);

// What the settings dialog holds when OK is clicked.
struct SettingsEntries {
    bool Standard = true;  // 標準值 selected, else 自訂
    QString UpText, DownText, PanText;
    // A box still showing the fitted text of a stored number too long for it: the stored
    // value stands instead of the text.
    bool UpHeld = false, DownHeld = false, PanHeld = false;
    bool VornLine = false, ShowNormal = false, LinkAllPoint = false, MarkOutPoint = false;
    WorkingColorSet Colors;
};

struct SettingsOutcome {
    enum Kind {
        RefuseUp,    // select txtUp's text and give it the focus
        RefuseDown,  // the same for txtDown
        RefusePan,   // the same for txtPan
        Store,       // Settings replace the live settings and are written to the file
    };
    Kind What = Store;
    Star::ChartSettings Settings;
};

// The OK of the settings dialog: checks the entries in the order of the boxes and forms the
// new settings from them; `current` gives the stored values of held boxes.
SettingsOutcome ConfirmSettings(const SettingsEntries& entries, const Star::ChartSettings& current);
