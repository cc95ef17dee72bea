// The yardstick: a bare window of frmVorn's size with one label in the window's font.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "StartupProbe.h"
#include "common/Twips.h"
#include "widgets/Fonts.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vornix v1.0"));
    window.setFont(MingFont(9.75));
    window.setFixedSize(Twips::ToPixels(3465), Twips::ToPixels(4275));
    QLabel label(QStringLiteral("體重："), &window);
    label.move(Twips::ToPixels(180), Twips::ToPixels(1050));
    QuitAfterFirstFrame(window, "bare");
    window.show();
    return app.exec();
}
