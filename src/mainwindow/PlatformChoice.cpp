// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/PlatformChoice.h"

#include <QtGlobal>

// Picks the Qt platform plugins to try and passes the choice on through QT_QPA_PLATFORM, which
// QApplication reads while it is constructed. The decision works on its parameters alone; reading
// and writing the environment is left to PreferX11.
QByteArray PreferredPlatform(const QByteArray& qpaPlatform, const QByteArray& display,
                             const QStringList& arguments) {
    if (!qpaPlatform.isEmpty() || display.isEmpty()) return {};  // Qt too takes empty as unset
    for (const QString& argument : arguments) {
        // Qt reads -platform and --platform, each followed by the plugin's name.
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("-platform=")) ||
            argument.startsWith(QLatin1String("--platform="))) {
            return {};
        }
    }
    return QByteArrayLiteral("xcb;wayland");
}

void PreferX11(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const QByteArray platform =
        PreferredPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), arguments);
    // An empty answer leaves the variable alone: with "-platform wayland" nothing is written, and
    // Qt follows the argument.
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
}
