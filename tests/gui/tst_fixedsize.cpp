// SPDX-License-Identifier: GPL-3.0-or-later
// A window of fixed size that is maximized anyway, as Qt's Wayland title bar offers: it takes
// the size it is given, so it never answers a maximized state with another size, and goes back
// to its own size as a normal window.
#include <QtTest>

#include <QWindow>
#include <memory>

#include "mainwindow/frmVorn.h"
#include "support/GuiTest.h"
#include "widgets/FixedSize.h"

class TestFixedSize : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void maximizedAndBack();
};

void TestFixedSize::initTestCase() {
    KeepFixedSizeWhenMaximized(true);
}

void TestFixedSize::maximizedAndBack() {
    GuiTest::ScopedCurrentDir dir;
    frmVorn window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize fixed = window.size();
    QCOMPARE(window.minimumSize(), fixed);
    QCOMPARE(window.maximumSize(), fixed);
    QSize seen;
    connect(window.windowHandle(), &QWindow::windowStateChanged, &window,
            [&](Qt::WindowState state) {
                if (state == Qt::WindowMaximized) seen = window.windowHandle()->maximumSize();
            });
    // What the title bar's maximize button does.
    window.windowHandle()->setWindowStates(Qt::WindowMaximized);
    // While maximized, nothing holds the window at its own size.
    QTRY_VERIFY(seen.isValid());
    QVERIFY(seen.width() > fixed.width());
    QTRY_COMPARE(window.windowHandle()->windowStates(), Qt::WindowNoState);
    QTRY_COMPARE(window.size(), fixed);
    QTRY_COMPARE(window.maximumSize(), fixed);
    QCOMPARE(window.minimumSize(), fixed);
}

VX_GUI_TEST_MAIN(TestFixedSize)
#include "tst_fixedsize.moc"
