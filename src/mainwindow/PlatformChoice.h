// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>

// The platform plugin list to use when the user chose none: "xcb;wayland" when an X server is
// named (DISPLAY set, as under XWayland), so the window rules that only X11 keeps hold (the
// designed position, the dialog the user cannot move), with Wayland as the fallback for a
// DISPLAY left over from another session. Empty when the user chose a platform (by
// QT_QPA_PLATFORM or -platform) or no X server is named: Qt then picks as usual.
QByteArray PreferredPlatform(const QByteArray& qpaPlatform, const QByteArray& display,
                             const QStringList& arguments);

// Applies PreferredPlatform to this process. Call it before the QApplication is made.
void PreferX11(int argc, char* argv[]);
