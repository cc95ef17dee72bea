#include <QApplication>

#include "mainwindow/frmVorn.h"
#include "widgets/Application.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Ties the window to the installed desktop entry (task bars, Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("vornix"));
    InstallTranslations(app);
    frmVorn window;
    window.show();
    return app.exec();
}
