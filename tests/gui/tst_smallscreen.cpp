// SPDX-License-Identifier: GPL-3.0-or-later
// The windows on a 1280 x 800 screen at scale 2: ctest gives this test such a screen
// (QT_SCALE_FACTOR=2 and an offscreen screen of that size), 640 x 400 logical pixels, on
// which the fixed start position leaves the bottom of the window off the screen; and once
// more on 1280 x 720 at scale 2 (640 x 360), where the save dialog was taller than the screen.

#include <QtTest>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <memory>

#include "history/widgets/ImportDialog.h"
#include "mainwindow/MainMenu.h"
#include "mainwindow/frmVorn.h"
#include "support/GuiTest.h"
#include "widgets/SaveDialog.h"

class TestSmallScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowAndDialogLieWithinTheScreen();
    void saveDialogLiesWithinTheScreen();
    void openDialogLiesWithinTheScreen();
    void importDialogLiesWithinTheScreen();
};

void TestSmallScreen::initTestCase() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.size() != QSize(640, 400) && area.size() != QSize(640, 360)) {
        QSKIP(qPrintable(QStringLiteral("needs the 1280 x 800 screen at scale 2 that ctest sets "
                                        "up; this screen is %1 x %2 logical pixels")
                             .arg(area.width())
                             .arg(area.height())));
    }
}

void TestSmallScreen::windowAndDialogLieWithinTheScreen() {
    GuiTest::ScopedCurrentDir dir;
    frmVorn window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("window at %1,%2 to %3,%4")
                                                  .arg(frame.left())
                                                  .arg(frame.top())
                                                  .arg(frame.right())
                                                  .arg(frame.bottom())));
    // Moved just enough: up to the bottom edge, the left edge where it was designed.
    QCOMPARE(window.geometry().left(), 272);
    QCOMPARE(frame.bottom(), area.bottom());

    bool opened = false;
    GuiTest::OnNextModal([&](QWidget* dialog) {
        opened = true;
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QRect box = dialog->frameGeometry();
        QVERIFY2(area.contains(box), qPrintable(QStringLiteral("dialog at %1,%2 to %3,%4")
                                                    .arg(box.left())
                                                    .arg(box.top())
                                                    .arg(box.right())
                                                    .arg(box.bottom())));
        // Still over the main window's left edge; up just enough for its greater height.
        QCOMPARE(box.left(), window.frameGeometry().left());
        QCOMPARE(box.bottom(), area.bottom());
        // The colour bars and the swatches are within reach.
        for (const char* name : {"hsbB", "lblBkC", "cmdUn"}) {
            auto* w = dialog->findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(w, name);
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            QVERIFY2(area.contains(r), name);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // "取消"
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdSet")), Qt::LeftButton);
    QVERIFY(opened);
}

// Where a dialog lies, for the message of a check that failed.
static QString Where(const QWidget* dialog) {
    const QRect box = dialog->frameGeometry();
    return QStringLiteral("dialog at %1,%2 %3x%4")
        .arg(box.left())
        .arg(box.top())
        .arg(box.width())
        .arg(box.height());
}

// The export's dialog, the platform's own: its name box, its type list and its buttons
// within reach.
void TestSmallScreen::saveDialogLiesWithinTheScreen() {
    GuiTest::ScopedCurrentDir dir;
    QVERIFY(
        QFile::copy(QStringLiteral(VX_TEST_DATA "/history.csv"), QStringLiteral("hwhistory.csv")));
    frmVorn window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QRect area = window.screen()->availableGeometry();
    bool opened = false;
    GuiTest::OnNextModal([&](QWidget* dialog) {
        opened = true;
        QVERIFY(qobject_cast<QFileDialog*>(dialog));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY2(area.contains(dialog->frameGeometry()), qPrintable(Where(dialog)));
        for (QWidget* w :
             {static_cast<QWidget*>(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))),
              static_cast<QWidget*>(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))),
              static_cast<QWidget*>(dialog->findChild<QDialogButtonBox*>())}) {
            QVERIFY(w);
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            QVERIFY2(area.contains(r) && w->isVisible() && w->height() > 0,
                     qPrintable(w->objectName()));
        }
        static_cast<QDialog*>(dialog)->reject();
    });
    window.Menu()->ExportAction()->trigger();
    QVERIFY(opened);
}

// The import's open dialog, the same way.
void TestSmallScreen::openDialogLiesWithinTheScreen() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    bool opened = false;
    GuiTest::OnNextModal([&](QWidget* dialog) {
        opened = true;
        QVERIFY(qobject_cast<QFileDialog*>(dialog));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY2(area.contains(dialog->frameGeometry()), qPrintable(Where(dialog)));
        static_cast<QDialog*>(dialog)->reject();
    });
    QCOMPARE(AskOpenName(nullptr, QStringLiteral("匯入紀錄"), QStringLiteral("表格檔 (*.csv)")),
             QString());
    QVERIFY(opened);
}

// The import's own dialog, shown as the program shows it, with its buttons within reach.
void TestSmallScreen::importDialogLiesWithinTheScreen() {
    GuiTest::ScopedCurrentDir dir;
    QVERIFY(
        QFile::copy(QStringLiteral(VX_TEST_DATA "/history.csv"), QStringLiteral("hwhistory.csv")));
    QVERIFY(QFile::copy(QStringLiteral(VX_TEST_DATA "/history.csv"), QStringLiteral("other.csv")));
    frmVorn window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QRect area = window.screen()->availableGeometry();
    bool shown = false;
    window.Menu()->ImportDialogs.AskFile = [](QWidget*) { return QStringLiteral("other.csv"); };
    window.Menu()->ImportDialogs.Confirm = [&](ImportDialog& dialog) {
        shown = true;
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) return false;
        const QRect box = dialog.frameGeometry();
        if (!area.contains(box)) {
            qWarning("import dialog at %d,%d %dx%d", box.left(), box.top(), box.width(),
                     box.height());
            shown = false;
        }
        for (auto* button : dialog.findChildren<QPushButton*>()) {
            const QRect r(button->mapToGlobal(QPoint(0, 0)), button->size());
            if (button->isVisible() && !area.contains(r)) {
                qWarning("%s off the screen", qPrintable(button->text()));
                shown = false;
            }
        }
        return false;
    };
    window.Menu()->ImportAction()->trigger();
    QVERIFY(shown);
}

VX_GUI_TEST_MAIN(TestSmallScreen)
#include "tst_smallscreen.moc"
