// SPDX-License-Identifier: GPL-3.0-or-later
// The history window's layout in every face and on a small scaled screen: ctest runs this with
// the machine's fonts, with each Ming face alone (VX_LAYOUT_FONT, FONTCONFIG_FILE) and on a
// 1280 x 800 screen at scale 2 (640 x 400 logical pixels).
#include <QtTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>

#include "history/widgets/HistoryChartView.h"
#include "history/widgets/frmHistory.h"
#include "mainwindow/MainMenu.h"
#include "mainwindow/frmVorn.h"
#include "support/GuiTest.h"
#include "widgets/Fonts.h"

namespace {

QString Box(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

}  // namespace

class TestHistoryFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everythingFitsAndReadsWhole();
};

void TestHistoryFit::initTestCase() {
    const QString wanted = qEnvironmentVariable("VX_LAYOUT_FONT");
    const QString face = QFontInfo(MingFont(9.75)).family();
    if (!wanted.isEmpty() && face != wanted) {
        QSKIP(qPrintable(QStringLiteral("the font \"%1\" is not installed (the windows got \"%2\")")
                             .arg(wanted, face)));
    }
    qInfo("Ming face: %s, screen %dx%d", qPrintable(face),
          QGuiApplication::primaryScreen()->availableGeometry().width(),
          QGuiApplication::primaryScreen()->availableGeometry().height());
}

void TestHistoryFit::everythingFitsAndReadsWhole() {
    GuiTest::ScopedCurrentDir dir;
    QVERIFY(QFile::copy(QStringLiteral(VX_TEST_DATA "/history.csv"), kHistoryFile));
    frmVorn window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Menu()->HistoryAction()->trigger();
    frmHistory* w = window.Menu()->HistoryWindow();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));

    const QRect area = w->screen()->availableGeometry();
    QVERIFY2(area.contains(w->frameGeometry()),
             qPrintable(Box(w->frameGeometry()) + QStringLiteral(" on ") + Box(area)));
    // The layout has the room it asks for, so nothing is squeezed below its minimum.
    QVERIFY2(
        w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height(),
        qPrintable(QStringLiteral("%1x%2 for at least %3x%4")
                       .arg(w->width())
                       .arg(w->height())
                       .arg(w->minimumSizeHint().width())
                       .arg(w->minimumSizeHint().height())));

    // Every caption reads whole: labels, buttons, the check box and the lists' items.
    for (QLabel* label : w->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        QVERIFY2(label->height() >= label->fontMetrics().height(), qPrintable(label->text()));
    }
    for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    }
    for (QComboBox* list : w->findChildren<QComboBox*>()) {
        if (!list->isVisible()) continue;
        QVERIFY2(list->width() >= list->minimumSizeHint().width(), qPrintable(list->objectName()));
    }
    auto* table = GuiTest::Control<QTableView>(w, "tblEntries");
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        const QString caption = table->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(table->horizontalHeader()->sectionSize(c) >=
                     table->horizontalHeader()->fontMetrics().horizontalAdvance(caption),
                 qPrintable(caption));
    }
    // The chart keeps a readable size, and lies within the window.
    auto* chart = GuiTest::Control<HistoryChartView>(w, "PicHistory");
    QVERIFY(chart->width() >= chart->minimumSizeHint().width());
    QVERIFY(chart->height() >= chart->minimumSizeHint().height());
    QVERIFY(w->rect().contains(QRect(chart->mapTo(w, QPoint(0, 0)), chart->size())));
}

VX_GUI_TEST_MAIN(TestHistoryFit)
#include "tst_historyfit.moc"
