// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// "新細明體" where it exists, else the Ming faces that Linux systems ship. When one of them
// is installed the font takes no glyphs from other fonts (every program text is in them).
// Every property is set, so nothing comes from the platform font.
QFont MingFont(double pointSize, bool bold = false);

// The user-interface font of the default set-up (Qt's own "Sans Serif" 9 pt), for the controls
// without a named font: the fixed layout was fitted to it, so a desktop font (qt6ct's, say)
// does not reach them. Every property is set, so nothing comes from the platform font.
QFont UiFont();

// `font` with the installed Traditional Chinese faces after its own families, so its Han
// characters take their Traditional forms whatever the locale; Latin keeps the font's face.
QFont WithTraditionalForms(const QFont& font);
