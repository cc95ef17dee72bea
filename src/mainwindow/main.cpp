#include <QApplication>

#include "mainwindow/Application.h"
#include "mainwindow/frmVorn.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallTranslations(app);
    frmVorn window;
    window.show();
    return app.exec();
}
