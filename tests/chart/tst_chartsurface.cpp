// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <memory>

#include "ChartTestSupport.h"
#include "chart/widgets/ChartPicture.h"
#include "chart/widgets/ChartSurface.h"
#include "mainwindow/frmVorn.h"
#include "support/GuiTest.h"
#include "weightlog/ControlChart.h"

using namespace ChartTest;

namespace {

constexpr QColor kBack(255, 255, 210);

// The pixel of the kept image under a point given in twips.
QColor At(const QImage& image, double xTwips, double yTwips) {
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(xTwips / 15 * ratio), int(yTwips / 15 * ratio));
}

bool IsDark(const QColor& c) {
    return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}

// Antialiased: mostly the limit colour (0, 180, 0), a little of the background.
bool IsLimitGreen(const QColor& c) {
    return c.red() < 128 && c.blue() < 128 && c.green() > 150;
}

}  // namespace

class TestChartSurface : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void drawsChartIntoKeptImage();
    void keptImageSurvivesCovering();
    void farCoordinatesAreCut();
    void stampedDotsStayDark_data();
    void stampedDotsStayDark();

private:
    void DrawWeek();

    std::unique_ptr<GuiTest::ScopedCurrentDir> m_dir;
    std::unique_ptr<frmVorn> m_window;
};

void TestChartSurface::init() {
    m_dir = std::make_unique<GuiTest::ScopedCurrentDir>();
    m_window = std::make_unique<frmVorn>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestChartSurface::cleanup() {
    GuiTest::FailOnStrayModal();
    m_window.reset();
    m_dir.reset();
}

// A logged week in mode "M" with 60 and 50: top 61, bottom 49, scale 115.
void TestChartSurface::DrawWeek() {
    QVERIFY(WriteLog({{"2026/12/21", "165", "52"},
                      {"2026/12/20", "165", "53"},
                      {"2026/12/19", "165", "54"},
                      {"2026/12/18", "165", "55"},
                      {"2026/12/17", "165", "56"},
                      {"2026/12/16", "165", "57"},
                      {"2026/12/15", "165", "58"}}));
    Star::ChartSettings s = Settings();
    s.Normal = "M";
    AssessmentState state;
    WeightLog log;
    QVERIFY(LoadWeightLog(log));
    DrawControlChart(*m_window->Surface(), s, state, log, 0, QStringLiteral("標準體重計算法"));
}

void TestChartSurface::drawsChartIntoKeptImage() {
    DrawWeek();
    ChartSurface* surface = m_window->Surface();
    const QImage& image = surface->Image();
    QCOMPARE(image.devicePixelRatio(), surface->devicePixelRatioF());
    QCOMPARE(image.size(), (QSizeF(surface->size()) * surface->devicePixelRatioF()).toSize());

    // Background between the limit lines, right of the newest dot.
    QCOMPARE(At(image, 2700, 600), kBack);
    // The newest dot, 52 kg, at (1317, 1035); nothing is drawn over it.
    QVERIFY(IsDark(At(image, 65 + 6 * (3130.0 / 15), 1035)));
    // Between the two oldest dots, 58 kg at (65, 345) and 57 kg at (273.67, 460), runs
    // their joining line in (0, 145, 255); (157.5, 396) lies on it.
    const QColor link = At(image, 157.5, 396);
    QVERIFY2(link.blue() > link.red() + 100, qPrintable(link.name()));
    // The limit lines at y 115 and 1265, across the whole width.
    for (double x : {300.0, 2700.0}) {
        QVERIFY2(IsLimitGreen(At(image, x, 115)), qPrintable(At(image, x, 115).name()));
        QVERIFY2(IsLimitGreen(At(image, x, 1265)), qPrintable(At(image, x, 1265).name()));
    }
    // Above the upper line nothing is drawn on the right.
    QCOMPARE(At(image, 2700, 30), kBack);
}

void TestChartSurface::keptImageSurvivesCovering() {
    DrawWeek();
    ChartSurface* surface = m_window->Surface();
    const QImage before = surface->Image().copy();
    // The result box goes in front and back again.
    surface->lower();
    QCoreApplication::processEvents();
    surface->raise();
    QCoreApplication::processEvents();
    QCOMPARE(surface->Image(), before);
    // What the widget paints is the kept image.
    const QImage painted = surface->grab().toImage().convertToFormat(before.format());
    QCOMPARE(painted.size(), before.size());
    QCOMPARE(painted.pixelColor(int(65 / 15.0 * before.devicePixelRatio()),
                                int(345 / 15.0 * before.devicePixelRatio())),
             before.pixelColor(int(65 / 15.0 * before.devicePixelRatio()),
                               int(345 / 15.0 * before.devicePixelRatio())));
    QCOMPARE(painted, before);
}

void TestChartSurface::farCoordinatesAreCut() {
    ChartSurface* surface = m_window->Surface();
    surface->SetBackColor({255, 255, 210});
    surface->Clear();
    const float huge = std::numeric_limits<float>::max();
    // A nearly vertical line through the middle of the surface, ends far beyond it.
    surface->DrawLine(0, -huge, 3130, huge, {0, 180, 0});
    surface->DrawCircle(huge, -huge, 50, {255, 0, 0}, false);
    surface->DrawCircle(-huge, 600, 15, {0, 0, 0}, true);
    surface->DrawText(huge, huge, 10, {0, 0, 0}, QStringLiteral("x"));
    const QImage& image = surface->Image();
    QVERIFY2(IsLimitGreen(At(image, 1565, 900)), qPrintable(At(image, 1565, 900).name()));
    QCOMPARE(At(image, 300, 900), kBack);
    QCOMPARE(At(image, 15, 600), kBack);
}

void TestChartSurface::stampedDotsStayDark_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("one pixel per point") << qreal(1);
    QTest::newRow("two pixels per point") << qreal(2);
    QTest::newRow("one and a half") << qreal(1.5);
}

// The history chart's dots are one pixel in radius with a white outline: the outline must
// lie around the black dot, or the dot vanishes into it.
void TestChartSurface::stampedDotsStayDark() {
    QFETCH(qreal, ratio);
    ChartPicture picture;
    picture.Size = QSize(40, 40);
    picture.Calls.push_back(CanvasCall::MakeDots({{300, 300}}, 15, {255, 255, 255}));
    picture.Fonts.resize(picture.Calls.size());
    const QImage image = PictureImage(picture, ratio);
    const QColor centre = image.pixelColor(int(20 * ratio), int(20 * ratio));
    QVERIFY2(IsDark(centre), qPrintable(centre.name()));
    // Beyond the outline the background is untouched.
    QCOMPARE(image.pixelColor(int(25 * ratio), int(20 * ratio)), kBack);
}

VX_GUI_TEST_MAIN(TestChartSurface)
#include "tst_chartsurface.moc"
