// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// "新細明體" where it exists, else the Ming faces that Linux systems ship. When one of them
// is installed the font takes no glyphs from other fonts (every program text is in them).
QFont MingFont(double pointSize, bool bold = false);
