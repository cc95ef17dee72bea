// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick: a bare window of frmVorn's size with one CJK label in the default font, the
// floor of any Qt Widgets program that shows Chinese text. With --ming the window takes the
// Ming family list that Vornix uses instead, which shows what that list costs by itself.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

#include "StartupProbe.h"
#include "common/Twips.h"
#include "widgets/Fonts.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool ming = argc > 1 && std::strcmp(argv[1], "--ming") == 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vornix v1.0"));
    if (ming) window.setFont(MingFont(9.75));
    window.setFixedSize(Twips::ToPixels(3465), Twips::ToPixels(4275));
    QLabel label(QStringLiteral("體重："), &window);
    label.move(Twips::ToPixels(180), Twips::ToPixels(1050));
    QuitAfterFirstFrame(window, ming ? "bare-ming" : "bare");
    window.show();
    return app.exec();
}
