// SPDX-License-Identifier: GPL-3.0-or-later
// The history window on a real display with a history at the 4 MiB bound: the program's own
// work for the first paint, each range and display switch and each resize step (QElapsedTimer
// around the call and a synchronous repaint), and the resident memory (VmRSS) before the
// window, on 90 天, on 全部 and after the resize steps. Run from a folder holding the history
// (bench/history-window.sh makes one), e.g. under Xvfb; prints one line per figure.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>

#include "history/widgets/frmHistory.h"
#include "mainwindow/PlatformChoice.h"
#include "mainwindow/frmVorn.h"
#include "widgets/Application.h"

namespace {

double ResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    }
    return 0;
}

// Median and largest of the times in milliseconds.
void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s median %7.2f ms  max %7.2f ms  (%zu runs)\n", what, ms[ms.size() / 2],
                ms.back(), ms.size());
}

// Everything the event loop has waiting (layouts, posted updates), then the paint itself.
void Settle(QWidget& window) {
    QCoreApplication::processEvents();
    window.repaint();
    QCoreApplication::processEvents();
}

// The window hands back freed memory once it rests (a quarter of a second).
void Rest() {
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int main(int argc, char* argv[]) {
    PreferX11(argc, argv);
    QApplication app(argc, argv);
    UseDesignedLook();
    InstallTranslations(app);
    const int runs = 21;

    // As in the program: the main window is up, and Ctrl+H opens the history window, so the
    // first paint holds what opening the window costs, not the process's first steps.
    frmVorn main;
    main.show();
    Settle(main);
    Rest();
    std::printf("VmRSS before the window      %7.1f MB\n", ResidentMb());
    QAction* open = nullptr;
    for (QAction* a : main.findChildren<QAction*>()) {
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_H)) open = a;
    }
    if (!open) {
        std::fprintf(stderr, "history_window: the main window has no Ctrl+H\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    open->trigger();
    frmHistory* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* h = qobject_cast<frmHistory*>(w)) opened = h;
    }
    if (!opened) {
        std::fprintf(stderr, "history_window: Ctrl+H opened no history window\n");
        return 1;
    }
    frmHistory& window = *opened;
    Settle(window);
    const double first = double(timer.nsecsElapsed()) / 1e6;
    std::printf("first paint (read + 90 天)    %7.2f ms\n", first);
    std::printf("entries shown on 90 天       %7zu\n", window.Shown().Entries.size());
    // --first-paint: that alone, for a start of its own each time (the script's runs).
    if (QCoreApplication::arguments().contains(QStringLiteral("--first-paint"))) return 0;
    Rest();
    std::printf("VmRSS on 90 天               %7.1f MB\n", ResidentMb());

    auto* range = window.findChild<QComboBox*>(QStringLiteral("cboRange"));
    auto* display = window.findChild<QComboBox*>(QStringLiteral("cboDisplay"));
    auto timed = [&](auto step) {
        timer.restart();
        step();
        window.repaint();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    std::vector<double> toAll, toNinety, displays, resizes;
    for (int i = 0; i < runs; ++i) {
        toAll.push_back(timed([&] { range->setCurrentIndex(3); }));
        QCoreApplication::processEvents();
        toNinety.push_back(timed([&] { range->setCurrentIndex(1); }));
        QCoreApplication::processEvents();
    }
    range->setCurrentIndex(3);
    Settle(window);
    Rest();
    std::printf("entries shown on 全部        %7zu\n", window.Shown().Entries.size());
    std::printf("VmRSS on 全部                %7.1f MB\n", ResidentMb());
    for (int i = 0; i < runs; ++i) {
        displays.push_back(timed([&] {
            // As the user's choice: activated is what the window listens to.
            const int index = i % 2 == 0 ? 0 : 2;
            display->setCurrentIndex(index);
            emit display->activated(index);
        }));
        QCoreApplication::processEvents();
    }
    display->setCurrentIndex(2);
    emit display->activated(2);
    Settle(window);
    const QSize base = window.size();
    for (int i = 0; i < 3 * runs; ++i) {
        const int step = (i % 20 < 10 ? i % 10 : 10 - i % 10) * 8;
        resizes.push_back(timed([&] { window.resize(base + QSize(step, step / 2)); }));
        QCoreApplication::processEvents();
    }
    Rest();
    Report("switch 90 天 -> 全部", toAll);
    Report("switch 全部 -> 90 天", toNinety);
    Report("switch display on 全部", displays);
    Report("resize step on 全部", resizes);
    std::printf("VmRSS after the resizes      %7.1f MB\n", ResidentMb());
    return 0;
}
