// SPDX-License-Identifier: GPL-3.0-or-later
// main.cpp's start-up, timed to the first painted frame of frmVorn.
#include <QApplication>

#include "StartupProbe.h"
#include "mainwindow/PlatformChoice.h"
#include "mainwindow/frmVorn.h"
#include "widgets/Application.h"
#include "widgets/FixedSize.h"

int main(int argc, char* argv[]) {
    PreferX11(argc, argv);
    QApplication app(argc, argv);
    UseDesignedLook();
    KeepFixedSizeWhenMaximized();
    InstallTranslations(app);
    PreloadStylePixmaps();
    frmVorn window;
    QuitAfterFirstFrame(window, "vornix");
    window.show();
    return app.exec();
}
