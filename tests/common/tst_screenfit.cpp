// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "common/ScreenFit.h"

// Checks two placement functions on plain rectangles: FitIntoArea, which moves a frame back into a
// screen area without resizing it, and BesideInArea, which finds a place for a second window next
// to the first. Each test takes one row of its _data function at a time through QFETCH and
// compares the returned rectangle with the expected one. The rectangles are given as x, y, width
// and height, so a frame ends at x + width. No window is opened and the rows share nothing.
class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void fitIntoArea_data();
    void fitIntoArea();
    void besideInArea_data();
    void besideInArea();
};

void TestScreenFit::fitIntoArea_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 640, 400);  // 1280 x 800 at scale 2
    QTest::newRow("fits: stays") << QRect(271, 50, 233, 296) << screen << QRect(271, 50, 233, 296);
    QTest::newRow("touching the edges: stays") << QRect(0, 0, 640, 400) << screen << screen;
    // 131 + 296 = 427 passes the bottom at 400 by 27, so y becomes 104; x is left alone.
    QTest::newRow("bottom off: up just enough")
        << QRect(271, 131, 233, 296) << screen << QRect(271, 104, 233, 296);
    QTest::newRow("right off: left just enough")
        << QRect(500, 50, 233, 296) << screen << QRect(407, 50, 233, 296);
    QTest::newRow("top and left off: down and right")
        << QRect(-20, -5, 233, 296) << screen << QRect(0, 0, 233, 296);
    QTest::newRow("both ways off")
        << QRect(600, 300, 233, 296) << screen << QRect(407, 104, 233, 296);
    // A height of 500 cannot fit into 400. The top edge wins: y becomes 0, the height is not cut
    // and the lower 100 hang out.
    QTest::newRow("taller than the area: top edge kept inside")
        << QRect(100, 50, 233, 500) << screen << QRect(100, 0, 233, 500);
    QTest::newRow("area with a panel on top")
        << QRect(271, 10, 233, 296) << QRect(0, 30, 640, 370) << QRect(271, 30, 233, 296);
    QTest::newRow("second screen to the right")
        << QRect(1500, 700, 233, 296) << QRect(1280, 0, 1024, 768) << QRect(1500, 472, 233, 296);
    QTest::newRow("no area known: stays")
        << QRect(271, 131, 233, 296) << QRect() << QRect(271, 131, 233, 296);
}

void TestScreenFit::fitIntoArea() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QCOMPARE(FitIntoArea(frame, area), expected);
}

// The main window's frame as openbox draws it at its designed place (272,141 231 x 285) on
// 1280 x 800; the history window wants 850 x 590 with the same frame, at least 300 x 200.
void TestScreenFit::besideInArea_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QRect main(272, 122, 233, 306);
    const QSize wanted(850, 590);
    QTest::newRow("room to the right")
        << main << wanted << QRect(0, 0, 1920, 1080) << QRect(513, 122, 850, 590);
    QTest::newRow("room to the left only") << QRect(1200, 122, 233, 306) << wanted
                                           << QRect(0, 0, 1920, 1080) << QRect(342, 122, 850, 590);
    QTest::newRow("narrower to the right, up within the area")
        << main << wanted << QRect(0, 0, 1280, 800) << QRect(513, 122, 767, 590);
    // The full size below, at y 10 + 306 + 8 = 324, goes before a narrower window on the right,
    // where x 251 would leave 749.
    QTest::newRow("below, on a tall screen") << QRect(10, 10, 233, 306) << QSize(900, 590)
                                             << QRect(0, 0, 1000, 1000) << QRect(10, 324, 900, 590);
    // The right leaves 640 - 341 = 299, one short of the minimum width 300; the left leaves 92 and
    // below 46. So the window keeps its size and covers the main one, at x 640 - 600 = 40.
    QTest::newRow("no room beside: over the right of the main window")
        << QRect(100, 50, 233, 296) << QSize(600, 340) << QRect(0, 0, 640, 400)
        << QRect(40, 50, 600, 340);
}

void TestScreenFit::besideInArea() {
    QFETCH(QRect, main);
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    const QRect placed = BesideInArea(main, size, QSize(300, 200), area, 8);
    QCOMPARE(placed, expected);
    QVERIFY(area.contains(placed));
}

QTEST_GUILESS_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
