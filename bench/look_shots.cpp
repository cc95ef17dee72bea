// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the windows for pixel-by-pixel comparisons between two builds (bench/look.sh):
// the main window as it starts, its open method list, the window with a report and with a
// chart, and the settings dialog.
//
//   look_shots OUT_DIR      (run in an empty folder: it writes hwdata.csv and vxset.ini)
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "mainwindow/frmVorn.h"
#include "settings/Star.h"
#include "settings/widgets/frmSet.h"
#include "widgets/Application.h"

namespace {

template <typename T>
T* Child(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QLatin1String(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

// Lets pending layouts, polish and paints happen, as before a real frame.
void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

bool Save(QWidget& w, const QString& dir, const char* name) {
    Settle();
    const QString path = dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!w.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: look_shots OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    UseDesignedLook();
    InstallTranslations(app);
    PreloadStylePixmaps();
    {
        QFile log(QStringLiteral("hwdata.csv"));
        if (!log.open(QIODevice::WriteOnly)) return 1;
        log.write(
            "1,2026/12/21,160,55\r\n2,2026/12/20,160,54\r\n3,2026/12/19,160,53.5\r\n"
            "4,2026/12/18,160,56\r\n5,2026/12/17,160,55.5\r\n\r\n\r\n");
    }
    frmVorn window;
    window.Today = [] { return QDate(2026, 12, 22); };
    window.show();
    bool ok = Save(window, out, "main-start");

    auto* methods = Child<QComboBox>(window, "cboMode");
    methods->showPopup();
    ok = Save(*methods->view()->window(), out, "method-list") && ok;
    methods->hidePopup();

    Child<QLineEdit>(window, "txtHigh")->setText(QStringLiteral("160"));
    Child<QLineEdit>(window, "txtWeight")->setText(QStringLiteral("50"));
    Child<QPushButton>(window, "cmdRun")->click();
    ok = Save(window, out, "main-report") && ok;

    Child<QPushButton>(window, "cmdAns")->click();
    Child<QPushButton>(window, "cmdLoad")->click();
    ok = Save(window, out, "main-chart") && ok;

    frmSet dialog(SettingsDialogState(), Star::Live(), &window);
    dialog.Load();
    dialog.show();
    ok = Save(dialog, out, "settings") && ok;
    return ok ? 0 : 1;
}
