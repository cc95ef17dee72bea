// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QString>

class QApplication;

// Application-wide set-up shared by the program and its GUI tests: Qt's own
// Traditional Chinese texts, so context menus and message-box buttons match the window.
void InstallTranslations(QApplication& app);

// The windows keep the look they were laid out in, whatever the desktop's theme: Qt's own Fusion
// style, which every Qt has built in, and the light palette of the default set-up, which a
// dark colour scheme would otherwise replace under the designed fixed backgrounds. A desktop
// palette set later (qt6ct, for one) leaves an application palette alone. Call it after the
// QApplication is made, before the first window.
void UseDesignedLook();

// Fusion's own light palette, every role set: the colours the windows were designed on.
QPalette DesignedPalette();

// Puts the Fusion style's group box frame picture into the pixmap cache, read by Qt's own PNG
// reader. Left to the style, that first picture loaded by file name makes Qt load every
// image-format plugin (jpeg, gif, ico, ...) to ask each whether it reads PNG before it falls
// back to the built-in reader: about 2 M instructions and 260 kB at start-up, for nothing.
// Does nothing under another style. Call it after the QApplication is made.
void PreloadStylePixmaps();

// The key under which QPixmap(fileName) looks for and keeps a picture in QPixmapCache; the
// same in every Qt 6 so far (a test checks it against the Qt in use).
QString PixmapCacheKey(const QString& fileName);
