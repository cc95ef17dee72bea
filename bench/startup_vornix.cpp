// SPDX-License-Identifier: GPL-3.0-or-later
// main.cpp's start-up, timed to the first painted frame of frmVorn.
#include <QApplication>

#include "StartupProbe.h"
#include "mainwindow/frmVorn.h"
#include "widgets/Application.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallTranslations(app);
    PreloadStylePixmaps();
    frmVorn window;
    QuitAfterFirstFrame(window, "vornix");
    window.show();
    return app.exec();
}
