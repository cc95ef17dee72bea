// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <memory>

#include "chart/widgets/ChartSurface.h"
#include "history/HistoryFile.h"
#include "mainwindow/frmVorn.h"
#include "settings/Star.h"
#include "support/GuiTest.h"
#include "widgets/Application.h"

using TestFiles::EmptyEntries;
using TestFiles::ReadFile;

// Drives the main window with simulated keys and clicks, then checks what a user would meet:
// report text and colour, chart pixels, message boxes, and the files left in the current
// directory. Before each test function or data row, init makes a new directory scope and a new
// window, and cleanup removes them. The clock and the new-log question are replaced through the
// window's Today and AskNewLog hooks. Other boxes are answered by a handler that must be queued
// before the click that opens them. Star::Live() is shared by the whole process, so a test that
// changes it has to restore it.
class TestFrmVorn : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startup();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it and runs the
    // latter once per row. Both names must therefore change together, or the test loses its rows.
    void layout_data();
    void layout();
    void keyFilter_data();
    void keyFilter();
    void pasteShortcutDoesNothing();
    void methodListFollowsSex();
    void methodListAcrossViews();
    void viewSwitch();
    void analysisShowsReport();
    void analysisRefusals_data();
    void analysisRefusals();
    void analysisClearsChart();
    void enterClicksOnlyFocusedButton();
    void qtTextsAreChinese();
    void recordsTodaysEntry();
    void newLogQuestionBox_data();
    void newLogQuestionBox();
    void recordingAddsHistoryLine();
    void historyWarningBox_data();
    void historyWarningBox();
    void historyKeepsWhatItRecorded();
    void keptValueAndPersonBothSaid();
    void blankWeighingStaysOut();
    void fullLogKeepsTheDroppedDay_data();
    void fullLogKeepsTheDroppedDay();
    void fullLogWaitsForTheHistory_data();
    void fullLogWaitsForTheHistory();
    void everyControlHasAName();
    void chartDescribedForScreenReaders();
    void drawsChartInChartView();
    void unreadableLogIsSaid();
    void settingsDialogOpensOverTheWindow();
    void methodListColours();
    void framesHideWhatLiesBehind();

private:
    // Finds a control by its object name in the current window. The pointer stays owned by the
    // window, so it must not be kept past the m_window.reset() in cleanup.
    template <typename T>
    T* Child(const char* name) {
        return GuiTest::Control<T>(m_window.get(), name);
    }
    // Gathers the texts in list order, so that a single comparison checks the number of items,
    // their wording and their order.
    QStringList Items() {
        QStringList items;
        auto* cbo = Child<QComboBox>("cboMode");
        for (int i = 0; i < cbo->count(); ++i) items << cbo->itemText(i);
        return items;
    }

    // Records height and weight on `today` with clicks; with `box`, the text of the box that
    // must follow (a new log is answered Yes).
    QString Record(const char* height, const char* weight, QDate today, bool box = false) {
        // The lambda is stored in the window and outlives this call, so it has to hold its own
        // copy of the date. A reference to the parameter would dangle after Record returns.
        m_window->Today = [today] { return today; };
        // This replaces any answer the test set earlier, so a test that wants to see the question
        // itself cannot go through Record.
        m_window->AskNewLog = [](QWidget*) { return true; };
        // Record runs several times on one window and keyClicks adds to what is there. Without
        // clearing, a second "170" would give "17017", cut at the five characters the box takes.
        Child<QLineEdit>("txtHigh")->clear();
        Child<QLineEdit>("txtWeight")->clear();
        QTest::keyClicks(Child<QLineEdit>("txtHigh"), height);
        QTest::keyClicks(Child<QLineEdit>("txtWeight"), weight);
        // The analysis has to come before cmdLoad: without one there is nothing to record, as the
        // first click in recordsTodaysEntry shows.
        QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
        QString said;
        if (box) {
            // Queued before the click, because the click on cmdLoad does not return while the
            // modal box is open. The handler runs inside that click, fills `said` through the
            // reference and closes the box. A failing check in here leaves only the handler, not
            // the test function.
            GuiTest::OnNextModal([&](QWidget* modal) {
                auto* shown = qobject_cast<QMessageBox*>(modal);
                QVERIFY(shown);
                QCOMPARE(shown->objectName(), QStringLiteral("HistoryWarning"));
                said = shown->text();
                shown->button(QMessageBox::Ok)->click();
            });
        }
        QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
        // Empty unless `box` was set, which is why callers that expect no message compare the
        // result with QString().
        return said;
    }

    // Declared before m_window so that, even without cleanup, the window is destroyed first, while
    // its directory scope still exists.
    std::unique_ptr<GuiTest::ScopedCurrentDir> m_dir;
    std::unique_ptr<frmVorn> m_window;
};

// The directory scope comes first because the window already writes vxset.ini while it starts, and
// the tests read that file by its relative name.
void TestFrmVorn::init() {
    m_dir = std::make_unique<GuiTest::ScopedCurrentDir>();
    m_window = std::make_unique<frmVorn>();
    m_window->show();
    // Focus checks need an active window, since QApplication::focusWidget() is null without one.
    // If this check fails, Qt Test skips the test function instead of running it on a window that
    // is not ready.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestFrmVorn::cleanup() {
    // Looked for first, while the window that a leftover box may belong to is still alive.
    GuiTest::FailOnStrayModal();
    // The window goes before the directory scope, the reverse of the order in init, so that
    // anything it does while closing still happens in the test's own directory.
    m_window.reset();
    m_dir.reset();
}

void TestFrmVorn::startup() {
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vornix v1.0"));
    // One pixel is 15 twips here: 3465 / 15 = 231 and 4275 / 15 = 285.
    QCOMPARE(m_window->size(), QSize(231, 285));  // 3465 x 4275 twips
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    // 4080 / 15 = 272 and 2115 / 15 = 141. geometry() leaves out the window frame, so this is the
    // corner of the client area and not of the title bar.
    QCOMPARE(m_window->geometry().topLeft(), QPoint(272, 141));  // client at 4080, 2115 twips
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_window->ViewMode(), frmVorn::View::ResultBox);
    QCOMPARE(m_window->State().Sex, Sex::Female);
    QCOMPARE(m_window->State().Height, 0.0);
    QVERIFY(Child<QRadioButton>("optWom")->isChecked());
    QVERIFY(!Child<QRadioButton>("optMan")->isChecked());
    QCOMPARE(Child<QComboBox>("cboMode")->currentIndex(), 0);
    QCOMPARE(Items(), (QStringList{"標準體重計算法", "體格檢查計算法", "理想體重計算法",
                                   "BMI 身體質量指數", "LOEENZ 體重測試法", "性感黃金比例"}));
    // The item data is not simply the row number: row 3 carries 3, but row 4 carries 0.
    QCOMPARE(Child<QComboBox>("cboMode")->itemData(3).toInt(), 3);
    QCOMPARE(Child<QComboBox>("cboMode")->itemData(4).toInt(), 0);
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>("txtHigh"));
    QCOMPARE(m_window->AnsText(),
             QStringLiteral(
                 "Vornix Ver 1.0　[1999.2.28]\r\n\r\n[HomePage]\r\nhttps://vornix.example.com/\r\n"
                 "\r\n[E-mail Address]\r\nsupport@vornix.example.com\r\n"));
    QCOMPARE(m_window->AnsColor(), (Rgb{0, 128, 0}));
    // The result box is in front of the chart area, the two buttons in front of both.
    auto* frame = Child<QGroupBox>("fraAns");
    const QPoint inside = Child<QTextEdit>("txtAns")->geometry().center();
    // childAt returns the deepest widget at the point. For a QTextEdit that is normally its
    // viewport and not the edit itself, so both answers are accepted.
    QVERIFY(Child<QTextEdit>("txtAns")->isAncestorOf(frame->childAt(inside)) ||
            frame->childAt(inside) == Child<QTextEdit>("txtAns"));
    QCOMPARE(frame->childAt(Child<QPushButton>("cmdLoad")->geometry().center()),
             Child<QPushButton>("cmdLoad"));
    QVERIFY(Child<QTextEdit>("txtAns")->isReadOnly());
    QCOMPARE(Child<QLineEdit>("txtHigh")->maxLength(), 5);
    QVERIFY(Child<QLineEdit>("txtHigh")->alignment() & Qt::AlignRight);
    QVERIFY(!Child<QLineEdit>("txtHigh")->testAttribute(Qt::WA_InputMethodEnabled));
    // The last step of start-up writes the default settings file.
    QCOMPARE(ReadFile("vxset.ini").count("\r\n"), 23);
    QVERIFY(ReadFile("vxset.ini").startsWith("[ShowMode]\r\nNormal=A\r\n"));
    // The live settings outlast each window, so this holds only as long as every test that alters
    // them puts the defaults back.
    QVERIFY(Star::Live() == Star::DefaultChartSettings());
}

void TestFrmVorn::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    // Positions are relative to the control's parent, as geometry() reports them. The 200, 1700 of
    // cmdLoad therefore counts from the corner of fraAns and not from the window's. Names and
    // captions pass through fromLatin1 and fromUtf8 because the captions are Chinese.
    const auto row = [](const char* name, int l, int t, int w, int h, const char* caption) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h)
                            << QString::fromUtf8(caption);
    };
    row("cmdClean", 2590, 1125, 700, 320, "結束");
    row("cmdSet", 2590, 690, 700, 320, "設定");
    row("cmdRun", 2590, 270, 700, 320, "分析");
    row("fraRun", 2485, 75, 915, 1485, "");
    row("fraData", 60, 75, 2455, 1485, "基本資料");
    row("optMan", 1545, 345, 690, 180, "男性");
    row("txtWeight", 810, 1005, 735, 270, "");
    row("txtHigh", 810, 660, 735, 270, "");
    row("optWom", 780, 300, 810, 285, "女性");
    row("lblWeight", 180, 1050, 600, 195, "體重：");
    row("lblKg", 1650, 1050, 510, 195, "公斤");
    row("lblCm", 1650, 700, 525, 195, "公分");
    row("lblHigh", 180, 705, 600, 195, "身高：");
    row("lblSex", 180, 350, 600, 195, "性別：");
    row("fraAns", 60, 2085, 3340, 2145, "結果分析");
    row("cmdLoad", 200, 1700, 900, 270, "資料列管");
    row("cmdAns", 2230, 1700, 900, 270, "管制圖表");
    row("txtAns", 100, 240, 3130, 1800, "");
    row("PicAns", 100, 240, 3130, 1800, "");
    row("fraMode", 60, 1440, 3340, 555, "");
    row("cboMode", 1150, 165, 2080, 315, "");
    row("lblMode", 180, 240, 1015, 195, "測量方式：");
}

void TestFrmVorn::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    QWidget* w = m_window->findChild<QWidget*>(name);
    QVERIFY(w);
    // Each of the four numbers is rounded to the nearest pixel by itself. For cmdClean, 2590 / 15
    // = 172.67 gives x 173 and 700 / 15 = 46.67 gives width 47, so its right edge falls at 220,
    // although 3290 / 15 alone would round to 219.
    const auto px = [](int t) { return int(std::lround(t / 15.0)); };
    QCOMPARE(w->geometry(),
             QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
    // Only buttons, labels and group boxes have a caption to compare. For the text boxes, the list
    // and the chart, all three casts give null and the empty caption in the row is not checked.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) QCOMPARE(b->text(), caption);
    if (auto* l = qobject_cast<QLabel*>(w)) QCOMPARE(l->text(), caption);
    if (auto* g = qobject_cast<QGroupBox*>(w)) QCOMPARE(g->title(), caption);
}

void TestFrmVorn::keyFilter_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digits and point") << "txtHigh"
                                      << "7.5"
                                      << "7.5";
    QTest::newRow("letters, minus, comma, blank dropped") << "txtHigh"
                                                          << "a-, 6x"
                                                          << "6";
    // The filter judges one character at a time and not the number as a whole, so text that is no
    // valid number can still stand in the box.
    QTest::newRow("second point accepted") << "txtHigh"
                                           << "1.2.3"
                                           << "1.2.3";
    // The sixth character is dropped by the length limit and not by the character filter, which
    // lets every digit through.
    QTest::newRow("five characters at most") << "txtWeight"
                                             << "123456"
                                             << "12345";
    QTest::newRow("full-width digit dropped") << "txtWeight"
                                              << "６0"
                                              << "0";
    QTest::newRow("plus dropped") << "txtWeight"
                                  << "+8"
                                  << "8";
}

void TestFrmVorn::keyFilter() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    auto* edit = m_window->findChild<QLineEdit*>(box);
    edit->setFocus();
    for (const QChar c : typed) {
        // The full-width digit is U+FF16, far above 127, so it takes the second branch and has to
        // be refused there. The plain 0 after it goes in as usual, which leaves "0".
        if (c.unicode() < 128) {
            QTest::keyClick(edit, c.toLatin1());
        } else {  // a character no ASCII key makes, as an input method would deliver it
            QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    QCOMPARE(edit->text(), expected);
}

void TestFrmVorn::pasteShortcutDoesNothing() {
    auto* edit = Child<QLineEdit>("txtHigh");
    edit->setFocus();
    QTest::keyClicks(edit, "123");
    // The clipboard holds something other than the box, so that a paste which got through would
    // show, for instance as "12399".
    QApplication::clipboard()->setText("99");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(edit->text(), QStringLiteral("123"));
    // Select-all and cut shortcuts are control codes too.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Had select-all worked, this cut would leave the box empty. The unchanged text therefore
    // speaks for both shortcuts.
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("123"));
    // Keys that type nothing keep working: Home, Delete, End, Backspace, arrows.
    QTest::keyClick(edit, Qt::Key_Home);
    // Home puts the caret before the 1, so Delete removes exactly that digit and leaves "23".
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("23"));
    QTest::keyClick(edit, Qt::Key_End);
    // End and then Left put the caret between 2 and 3. Backspace removes the 2 and leaves the
    // caret in front of the 3, which is where the paste below goes in.
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("3"));
    // Pasting through the context menu is not a typed key and is not filtered.
    edit->paste();
    // The caret stood before the 3, so the 99 from the clipboard lands in front of it. This also
    // proves that the clipboard had text to paste when the shortcuts did nothing.
    QCOMPARE(edit->text(), QStringLiteral("993"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>("txtWeight"));
}

void TestFrmVorn::methodListFollowsSex() {
    auto* cbo = Child<QComboBox>("cboMode");
    // Row 5 is the sixth method, which only a woman's list has. Choosing it first shows what
    // becomes of a selection that the other list lacks.
    cbo->setCurrentIndex(5);
    QTest::mouseClick(Child<QRadioButton>("optMan"), Qt::LeftButton);
    QCOMPARE(m_window->State().Sex, Sex::Male);
    QCOMPARE(cbo->count(), 5);
    // The selected row has disappeared with the sixth item, so the selection falls back to the
    // first method and is not left empty.
    QCOMPARE(cbo->currentIndex(), 0);
    // Clicking the option that is already selected changes nothing.
    QTest::mouseClick(Child<QRadioButton>("optMan"), Qt::LeftButton);
    QCOMPARE(cbo->count(), 5);
    // Row 2 exists in both lists, so this choice has to survive the change back to the longer one,
    // unlike row 5 above.
    cbo->setCurrentIndex(2);
    QTest::mouseClick(Child<QRadioButton>("optWom"), Qt::LeftButton);
    QCOMPARE(m_window->State().Sex, Sex::Female);
    QCOMPARE(cbo->count(), 6);
    QCOMPARE(cbo->itemText(5), QStringLiteral("性感黃金比例"));
    QCOMPARE(cbo->currentIndex(), 2);
    // A second click on the selected option must not append the sixth method again, which would
    // make seven.
    QTest::mouseClick(Child<QRadioButton>("optWom"), Qt::LeftButton);
    QCOMPARE(cbo->count(), 6);
}

void TestFrmVorn::methodListAcrossViews() {
    auto* cbo = Child<QComboBox>("cboMode");
    auto* cmdAns = Child<QPushButton>("cmdAns");
    cbo->setCurrentIndex(5);
    QTest::mouseClick(cmdAns, Qt::LeftButton);
    // The chart view offers five methods even for a woman: the sixth goes on entering the view,
    // and the selection that stood on it returns to row 0.
    QCOMPARE(cbo->count(), 5);
    QCOMPARE(cbo->currentIndex(), 0);
    // Row 3 is in the list of either view, so it should still be chosen after the sixth method has
    // come back.
    cbo->setCurrentIndex(3);
    QTest::mouseClick(cmdAns, Qt::LeftButton);
    QCOMPARE(cbo->count(), 6);
    QCOMPARE(cbo->currentIndex(), 3);
    // A man's list is the same five items in both views.
    QTest::mouseClick(Child<QRadioButton>("optMan"), Qt::LeftButton);
    QTest::mouseClick(cmdAns, Qt::LeftButton);
    QCOMPARE(cbo->count(), 5);
    QTest::mouseClick(cmdAns, Qt::LeftButton);
    QCOMPARE(cbo->count(), 5);
}

void TestFrmVorn::viewSwitch() {
    auto* cmdAns = Child<QPushButton>("cmdAns");
    auto* cmdLoad = Child<QPushButton>("cmdLoad");
    auto* frame = Child<QGroupBox>("fraAns");
    // Kept so that the end of the test can show that a trip to the chart view and back loses
    // nothing of the report.
    const QString report = m_window->AnsText();
    QTest::mouseClick(cmdAns, Qt::LeftButton);
    QCOMPARE(m_window->ViewMode(), frmVorn::View::Chart);
    QCOMPARE(frame->title(), QStringLiteral("管制圖表"));
    QCOMPARE(cmdAns->text(), QStringLiteral("結果分析"));
    QCOMPARE(cmdLoad->text(), QStringLiteral("開始繪製"));
    // The controls for entering and analysing data are locked while the chart is shown. The method
    // list and the four other buttons stay usable, because the chart view needs them for drawing,
    // settings, leaving and closing.
    for (const char* name : {"txtHigh", "txtWeight", "cmdRun", "optMan", "optWom"}) {
        QVERIFY2(!m_window->findChild<QWidget*>(name)->isEnabled(), name);
    }
    for (const char* name : {"cboMode", "cmdSet", "cmdClean", "cmdLoad", "cmdAns"}) {
        QVERIFY2(m_window->findChild<QWidget*>(name)->isEnabled(), name);
    }
    // PicAns and txtAns have the same geometry, so the widget found at this shared centre tells
    // which of them lies in front.
    const QPoint inside = Child<ChartSurface>("PicAns")->geometry().center();
    QCOMPARE(frame->childAt(inside), Child<ChartSurface>("PicAns"));
    QCOMPARE(frame->childAt(cmdLoad->geometry().center()), cmdLoad);

    QTest::mouseClick(cmdAns, Qt::LeftButton);
    QCOMPARE(m_window->ViewMode(), frmVorn::View::ResultBox);
    QCOMPARE(frame->title(), QStringLiteral("結果分析"));
    QCOMPARE(cmdAns->text(), QStringLiteral("管制圖表"));
    QCOMPARE(cmdLoad->text(), QStringLiteral("資料列管"));
    for (const char* name : {"txtHigh", "txtWeight", "cmdRun", "optMan", "optWom"}) {
        QVERIFY2(m_window->findChild<QWidget*>(name)->isEnabled(), name);
    }
    QVERIFY(frame->childAt(inside) != Child<ChartSurface>("PicAns"));
    QCOMPARE(m_window->AnsText(), report);
}

void TestFrmVorn::analysisShowsReport() {
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "160");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "50");
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    QCOMPARE(m_window->AnsText(),
             QStringLiteral(
                 "依「標準體重計算法」來分析：\r\n"
                 "　　身高 160 公分的妳，體重應該是在47.7公斤至 58.3 公斤之間才算標準。所以體重 50 "
                 "公斤的的妳，是屬於「標準」的體型!而如果妳能將體重控制在 53 "
                 "公斤的話，那妳的身材將達到完美狀態!!"));
    QCOMPARE(m_window->AnsColor(), (Rgb{0, 0, 128}));
    auto* box = Child<QTextEdit>("txtAns");
    QCOMPARE(box->palette().color(QPalette::Text), QColor(0, 0, 128));
    // Each CR LF of the report must become one paragraph break. Two lines give two blocks, while a
    // break for each of the two characters would give three.
    QCOMPARE(box->document()->blockCount(), 2);
    QVERIFY(
        box->toPlainText().startsWith(QStringLiteral("依「標準體重計算法」來分析：\n　　身高")));

    // The golden-ratio method from the list.
    Child<QComboBox>("cboMode")->setCurrentIndex(5);
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    QVERIFY(m_window->AnsText().endsWith(QStringLiteral("<< 程式計算出之數值僅供參考!! >>")));
    // For 160 cm the ideal is 53 kg, and the report's limits lie a tenth to either side: 53 * 0.9
    // = 47.7 and 53 * 1.1 = 58.3. The state still holds 53 after the sixth method has run.
    QCOMPARE(m_window->State().IdealWeight, 53.0);
}

void TestFrmVorn::analysisRefusals_data() {
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("kept");
    QTest::newRow("height too small") << "134.9"
                                      << "60"
                                      << "txtHigh"
                                      << "txtWeight";
    // The height is judged first and a refusal stops there, so the weight of 1 stays in its box
    // although it is out of range too.
    QTest::newRow("both out: only height") << "300"
                                           << "1"
                                           << "txtHigh"
                                           << "txtWeight";
    QTest::newRow("weight too large") << "170"
                                      << "250.1"
                                      << "txtWeight"
                                      << "txtHigh";
    QTest::newRow("empty weight") << "170"
                                  << ""
                                  << "txtWeight"
                                  << "txtHigh";
}

void TestFrmVorn::analysisRefusals() {
    QFETCH(QString, height);
    QFETCH(QString, weight);
    QFETCH(QString, emptied);
    QFETCH(QString, kept);
    auto* keptBox = m_window->findChild<QLineEdit*>(kept);
    auto* emptiedBox = m_window->findChild<QLineEdit*>(emptied);
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), height);
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), weight);
    // Read after typing and before the click, so that the comparison covers what the box really
    // accepted.
    const QString keptText = keptBox->text();
    const QString before = m_window->AnsText();
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    QVERIFY(emptiedBox->text().isEmpty());
    QCOMPARE(keptBox->text(), keptText);
    QCOMPARE(QApplication::focusWidget(), emptiedBox);
    QCOMPARE(m_window->AnsText(), before);
    // Still the green of the start-up text, because a refused analysis changes neither text nor
    // colour.
    QCOMPARE(m_window->AnsColor(), (Rgb{0, 128, 0}));
}

void TestFrmVorn::analysisClearsChart() {
    auto* surface = Child<ChartSurface>("PicAns");
    // y 600 twips is 40 pixels down, and the line runs over the whole width of 3130 twips. The
    // check below can therefore look at the middle column, with the 40 scaled by the device pixel
    // ratio.
    surface->DrawLine(0, 600, 3130, 600, Rgb{255, 0, 0});
    // Makes sure the line is really on the surface. Otherwise the search for background colour at
    // the end would pass on a chart that was never drawn on.
    QVERIFY(surface->Image().pixelColor(surface->Image().width() / 2,
                                        qRound(40 * surface->Image().devicePixelRatio())) !=
            QColor(255, 255, 210));
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);  // disabled in view P
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "1");  // refused, but clears all the same
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    const QImage image = surface->Image();
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            QCOMPARE(image.pixelColor(x, y), QColor(255, 255, 210));
        }
    }
}

void TestFrmVorn::enterClicksOnlyFocusedButton() {
    auto* high = Child<QLineEdit>("txtHigh");
    high->setFocus();
    // Return in a text box must not press any button, as a dialog with a default button would do,
    // and Escape must not close the window.
    QTest::keyClick(high, Qt::Key_Return);
    QTest::keyClick(high, Qt::Key_Escape);
    QCOMPARE(m_window->ViewMode(), frmVorn::View::ResultBox);
    QVERIFY(m_window->isVisible());
    auto* cmdAns = Child<QPushButton>("cmdAns");
    cmdAns->setFocus();
    QTest::keyClick(cmdAns, Qt::Key_Return);
    QCOMPARE(m_window->ViewMode(), frmVorn::View::Chart);
    QTest::keyClick(cmdAns, Qt::Key_Escape);
    QCOMPARE(m_window->ViewMode(), frmVorn::View::Chart);
}

void TestFrmVorn::qtTextsAreChinese() {
    // Without a translator for Qt's own texts, translate() hands back the source text "&Paste", so
    // this one menu entry shows whether one is installed.
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("貼上(&P)"));
}

void TestFrmVorn::recordsTodaysEntry() {
    m_window->Today = [] { return QDate(2026, 12, 22); };
    // Aborts the test run if the question comes up at all. The return type has to be written out,
    // because the body returns nothing from which it could be deduced.
    m_window->AskNewLog = [](QWidget*) -> bool { qFatal("no question expected"); };
    // Without an analysis there is nothing to record, yet the click still creates hwdata.csv,
    // filled with numbered empty entries.
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(m_window->AnsText(), QStringLiteral("目前並無任何資料可提供列管!!"));
    QCOMPARE(m_window->AnsColor(), (Rgb{255, 0, 0}));
    QCOMPARE(ReadFile("hwdata.csv"), EmptyEntries(1));

    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "170");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "60.1");
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(m_window->AnsText(), QStringLiteral("資料已登錄完成!!"));
    QCOMPARE(m_window->AnsColor(), (Rgb{0, 0, 128}));  // the report's colour is kept
    QCOMPARE(ReadFile("hwdata.csv"), "1,2026/12/22,170,60.1\r\n" + EmptyEntries(2));

    // Same date and same values once more: a day can be recorded only once, and the refusal turns
    // the text red.
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(m_window->AnsText(), QStringLiteral("Sorry!!一天最多只能登錄一筆資料!!"));
    QCOMPARE(m_window->AnsColor(), (Rgb{255, 0, 0}));
}

void TestFrmVorn::newLogQuestionBox_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("answer yes starts a new log") << true;
    QTest::newRow("answer no changes nothing") << false;
}

void TestFrmVorn::newLogQuestionBox() {
    QFETCH(bool, yes);
    // A log of 180 cm and 80 kg, against the 160 and 50 typed below, is what brings up the
    // question. AskNewLog is left alone here, so the window's real message box appears.
    const QByteArray old = "1,2026/12/20,180,80\r\n" + EmptyEntries(2);
    {
        // The block ends the life of the QFile, which flushes and closes it. Without that, the
        // window might read the log before the bytes have reached it.
        QFile f("hwdata.csv");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    m_window->Today = [] { return QDate(2026, 12, 22); };
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "160");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "50");
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    const QString report = m_window->AnsText();

    bool asked = false;
    GuiTest::OnNextModal([&](QWidget* modal) {
        asked = true;
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("說明"));
        // Three lines joined by CR LF, none after the last.
        QCOMPARE(box->text(), QStringLiteral("Sorry!本軟體目前僅能監控一位使用者的紀錄\r\n"
                                             "您是否要要重新開啟一個紀錄檔!?\r\n"
                                             "P.S.所開啟的新檔將覆蓋舊檔!!"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        // No is the default, so a hasty Return keeps the old log.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QVERIFY(asked);
    // Either answer leaves the report standing in the result box, even when today's entry was
    // recorded in a new log.
    QCOMPARE(m_window->AnsText(), report);
    QCOMPARE(ReadFile("hwdata.csv"), yes ? "1,2026/12/22,160,50\r\n" + EmptyEntries(2) : old);
    // The old log's day stays in the history, and the new log starts beside it.
    QCOMPARE(ReadFile("hwhistory.csv"),
             yes ? QByteArray("date,height_cm,weight_kg,log\r\n2026-12-20,180,80,1\r\n"
                              "2026-12-22,160,50,2\r\n")
                 : TestFiles::kUnreadable);
}

// The click that records adds today's line to the history and shows no other box.
void TestFrmVorn::recordingAddsHistoryLine() {
    // The two files differ in form: the history writes dates with dashes and runs from the oldest
    // day to the newest, while hwdata.csv uses slashes and has the newest day on top.
    const QByteArray history = "date,height_cm,weight_kg,log\r\n2026-12-01,170,61,1\r\n";
    QVERIFY(TestFiles::WriteFile("hwhistory.csv", history));
    QVERIFY(TestFiles::WriteFile("hwdata.csv", "1,2026/12/21,170,60.5\r\n" + EmptyEntries(2)));
    m_window->Today = [] { return QDate(2026, 12, 22); };
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "170");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "60.1");
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(m_window->AnsText(), QStringLiteral("資料已登錄完成!!"));
    // The log's day the history lacked comes in with today's.
    QCOMPARE(ReadFile("hwhistory.csv"),
             history + "2026-12-21,170,60.5,1\r\n2026-12-22,170,60.1,1\r\n");
}

void TestFrmVorn::historyWarningBox_data() {
    QTest::addColumn<bool>("newLog");
    QTest::newRow("recording") << false;
    QTest::newRow("new log") << true;
}

// A history with a garbage line 5: the recording stands and a warning box says so, over the
// result box as the recording left it.
void TestFrmVorn::historyWarningBox() {
    QFETCH(bool, newLog);
    const QByteArray history =
        "date,height_cm,weight_kg,log\r\n2026-12-01,170,61,1\r\n"
        "2026-12-02,170,61,1\r\n2026-12-03,170,61,1\r\n"
        "\x01\x02 not a line\r\n";
    QVERIFY(TestFiles::WriteFile("hwhistory.csv", history));
    QVERIFY(TestFiles::WriteFile(
        "hwdata.csv",
        (newLog ? "1,2026/12/21,180,80\r\n" : "1,2026/12/21,170,60.5\r\n") + EmptyEntries(2)));
    m_window->Today = [] { return QDate(2026, 12, 22); };
    m_window->AskNewLog = [](QWidget*) { return true; };
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "170");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "60.1");
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    const QString report = m_window->AnsText();

    bool shown = false;
    GuiTest::OnNextModal([&](QWidget* modal) {
        shown = true;
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("HistoryWarning"));
        QCOMPARE(box->windowTitle(), QStringLiteral("說明"));
        // A new log would leave the old log's day in no file: refused, and the box says why.
        QCOMPARE(box->text(),
                 newLog ? QStringLiteral("無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                                         "紀錄檔 hwdata.csv 中有資料尚未存入歷史紀錄，開啟新的紀錄"
                                         "檔會讓它們遺失，所以未開啟新檔，今天的資料也未登錄。\r\n"
                                         "請修正或移開 hwhistory.csv 後，再按一次「資料列管」。\r\n"
                                         "原因：第 5 行應有 4 個欄位")
                        : QStringLiteral("無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                                         "今天的資料已登錄在 hwdata.csv，歷史紀錄維持原狀。\r\n"
                                         "原因：第 5 行應有 4 個欄位"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
        // Already in place under the box: the recording's own outcome.
        QCOMPARE(m_window->AnsText(),
                 newLog ? QStringLiteral("歷史紀錄檔 hwhistory.csv 無法更新，資料未登錄!!")
                        : QStringLiteral("資料已登錄完成!!"));
        box->button(QMessageBox::Ok)->click();
    });
    // Opens the box from within the click, so all checks in the handler above have run by the time
    // this returns.
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QVERIFY(shown);
    // A history that cannot be read is left byte for byte as it was, garbage included, so that it
    // can still be mended by hand.
    QCOMPARE(ReadFile("hwhistory.csv"), history);
    QVERIFY(ReadFile("hwdata.csv")
                .startsWith(newLog ? "1,2026/12/21,180,80\r\n" : "1,2026/12/22,170,60.1\r\n"));
}

// hwdata.csv removed, and the second day recorded again with another weight: the history
// keeps its 62 and the box says so, while the recording itself stands.
void TestFrmVorn::historyKeepsWhatItRecorded() {
    QCOMPARE(Record("170", "61", QDate(2026, 12, 20)), QString());
    QCOMPARE(Record("170", "62", QDate(2026, 12, 21)), QString());
    const QByteArray history = ReadFile("hwhistory.csv");
    QCOMPARE(history, QByteArray("date,height_cm,weight_kg,log\r\n2026-12-20,170,61,1\r\n"
                                 "2026-12-21,170,62,1\r\n"));
    // With the log gone, 12/21 no longer counts as already recorded, and the second recording of
    // that day gets past the one-entry-a-day rule to meet the history's 62.
    QVERIFY(QFile::remove("hwdata.csv"));
    QCOMPARE(Record("170", "70", QDate(2026, 12, 21), true),
             QStringLiteral("歷史紀錄檔 hwhistory.csv 已有 2026/12/21 的紀錄（身高 170 公分，"
                            "體重 62 公斤），維持原值!!\r\n"
                            "今天的資料（身高 170 公分，體重 70 公斤）只登錄在 hwdata.csv。"));
    QCOMPARE(m_window->AnsText(), QStringLiteral("資料已登錄完成!!"));
    QCOMPARE(ReadFile("hwhistory.csv"), history);
    QVERIFY(ReadFile("hwdata.csv").startsWith("1,2026/12/21,170,70\r\n"));
    // The same values again are no news.
    QVERIFY(QFile::remove("hwdata.csv"));
    // The weight is 62 again, equal to what the history holds, so no box may come up and the
    // history stays the same.
    QCOMPARE(Record("170", "62", QDate(2026, 12, 21)), QString());
    QCOMPARE(ReadFile("hwhistory.csv"), history);
}

// Two things to say after one recording: the box says both, the kept value and the person
// that could not be saved.
void TestFrmVorn::keptValueAndPersonBothSaid() {
    QCOMPARE(Record("170", "62", QDate(2026, 12, 21)), QString());
    QVERIFY(QFile::remove("hwdata.csv"));
    // An empty, read-only hwlogs.ini makes saving the person fail, while the 62 recorded before
    // meets the new 70. Both messages arise from the one click, that about hwlogs.ini first.
    QVERIFY(TestFiles::WriteFile("hwlogs.ini", QByteArray()));
    QVERIFY(QFile::setPermissions("hwlogs.ini", QFileDevice::ReadOwner));
    QCOMPARE(Record("170", "70", QDate(2026, 12, 21), true),
             QStringLiteral("無法更新紀錄檔資訊 hwlogs.ini!!\r\n"
                            "今天的資料已登錄，這個紀錄檔的性別未儲存。\r\n"
                            "原因：hwlogs.ini 已設為唯讀，不會被取代\r\n"
                            "歷史紀錄檔 hwhistory.csv 已有 2026/12/21 的紀錄（身高 170 公分，"
                            "體重 62 公斤），維持原值!!\r\n"
                            "今天的資料（身高 170 公分，體重 70 公斤）只登錄在 hwdata.csv。"));
}

// A log line with a readable date but no weighing never becomes one in the history.
void TestFrmVorn::blankWeighingStaysOut() {
    // Only 12/22 and 12/18 have both a height and a weight above zero. The empty pair, the pair of
    // zeros and the 170 with weight 0 must all be passed over, while the valid day after them is
    // still taken.
    QVERIFY(TestFiles::WriteFile("hwdata.csv",
                                 "1,2026/12/22,170,61\r\n2,2026/12/21,,\r\n"
                                 "3,2026/12/20,0,0\r\n4,2026/12/19,170,0\r\n"
                                 "5,2026/12/18,170,60.5\r\n" +
                                     EmptyEntries(6)));
    QCOMPARE(Record("170", "60.1", QDate(2026, 12, 23)), QString());
    QCOMPARE(m_window->AnsText(), QStringLiteral("資料已登錄完成!!"));
    QCOMPARE(ReadFile("hwhistory.csv"),
             QByteArray("date,height_cm,weight_kg,log\r\n2026-12-18,170,60.5,1\r\n"
                        "2026-12-22,170,61,1\r\n2026-12-23,170,60.1,1\r\n"));
}

void TestFrmVorn::fullLogKeepsTheDroppedDay_data() {
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QByteArray>("mended");  // empty: the mend is giving the owner write again
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("waitingLog");  // the log the waiting file says
    const QByteArray header = "date,height_cm,weight_kg,log\r\n";
    // Log 2 is this person's; log 1 another's.
    const QByteArray held = header + "2023-01-01,150,50,1\r\n2024-03-10,170,65,2\r\n";
    // An unreadable history cannot tell the log: the waiting file guesses, the merge knows.
    QTest::newRow("unreadable history") << held + "2024-03-11,170,64.75kg,2\r\n"
                                        << held + "2024-03-11,170,64.75,2\r\n"
                                        << QStringLiteral("第 4 行的身高或體重格式不正確") << 1;
    // This history can be read but not replaced, so the dropped day's log is known to be 2 even in
    // the waiting file. The empty `mended` makes the test restore the write permission and not the
    // content.
    QTest::newRow("read-only history")
        << held << QByteArray() << QStringLiteral("hwhistory.csv 已設為唯讀，不會被取代") << 2;
}

// A full log drops its oldest day with the next recording. While the history cannot take it,
// the recording stands and the day waits in hwpending.csv, which the box names; the first
// recording after the mend puts the waiting days in the history, under their own log, and
// removes the file.
void TestFrmVorn::fullLogKeepsTheDroppedDay() {
    QFETCH(QByteArray, history);
    QFETCH(QByteArray, mended);
    QFETCH(QString, reason);
    QFETCH(int, waitingLog);
    // The full log runs from 2024/03/01 to 03/30, 30 days, and its oldest weight is 67.25 kg,
    // falling by 0.25 a day. That fits the histories above: 67.25 - 9 * 0.25 = 65 on 03/10 and
    // 64.75 on 03/11.
    QVERIFY(TestFiles::WriteFile("hwdata.csv", WeightLogBytes(TestFiles::FullLog(60))));
    // Set to the owner alone on purpose, so that the later comparison of permissions shows them
    // carried over to hwpending.csv and not merely two files created with the same defaults.
    QVERIFY(QFile::setPermissions("hwdata.csv", QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(TestFiles::WriteFile("hwhistory.csv", history));
    if (mended.isEmpty()) QVERIFY(QFile::setPermissions("hwhistory.csv", QFile::ReadOwner));

    QString said = Record("170", "62", QDate(2024, 3, 31), true);
    // Checked before the full text so that a wrong reason prints the whole message.
    QVERIFY2(said.endsWith(QStringLiteral("原因：") + reason), qPrintable(said));
    QCOMPARE(said, QStringLiteral("無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                                  "今天的資料已登錄在 hwdata.csv，歷史紀錄維持原狀。\r\n"
                                  "紀錄檔 hwdata.csv 最舊的一筆（2024/03/01）已移到暫存檔 "
                                  "hwpending.csv，待歷史紀錄可以更新時自動存入。\r\n"
                                  "原因：") +
                       reason);
    QCOMPARE(m_window->AnsText(), QStringLiteral("資料已登錄完成!!"));
    QVERIFY(ReadFile("hwdata.csv").startsWith("1,2024/03/31,170,62\r\n"));
    // The recording of 03/31 pushed 03/01 out of the log, so from here on hwpending.csv is the
    // only file that holds that day.
    QVERIFY(!ReadFile("hwdata.csv").contains("2024/03/01"));
    const QByteArray log = QByteArray::number(waitingLog);
    QCOMPARE(ReadFile("hwpending.csv"),
             "date,height_cm,weight_kg,log\r\n2024-03-01,170,67.25," + log + "\r\n");
    // It holds the same weights as hwdata.csv, so it is as private.
    QCOMPARE(QFile::permissions("hwpending.csv"), QFile::permissions("hwdata.csv"));
    QCOMPARE(ReadFile("hwhistory.csv"), history);

    // Still broken the next day: that day's dropped entry waits beside the first.
    said = Record("170", "62.2", QDate(2024, 4, 1), true);
    QVERIFY(said.contains(QStringLiteral("最舊的一筆（2024/03/02）已移到暫存檔 hwpending.csv")));
    QCOMPARE(ReadFile("hwpending.csv"), "date,height_cm,weight_kg,log\r\n2024-03-01,170,67.25," +
                                            log + "\r\n2024-03-02,170,67," + log + "\r\n");

    if (mended.isEmpty()) {
        QVERIFY(QFile::setPermissions("hwhistory.csv", QFile::ReadOwner | QFile::WriteOwner));
    } else {
        QVERIFY(TestFiles::WriteFile("hwhistory.csv", mended));
    }
    // No box is expected: the history takes the two waiting days, the log's days and today's all
    // in this one recording.
    QCOMPARE(Record("170", "62.4", QDate(2024, 4, 2)), QString());
    QCOMPARE(m_window->AnsText(), QStringLiteral("資料已登錄完成!!"));
    QVERIFY(!QFile::exists("hwpending.csv"));
    const HistoryRead read = ReadHistory();
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    // Every day from 03/01 to 04/02 under this person's log, and the other person's day.
    QCOMPARE(read.Entries.size(), std::size_t(34));
    QCOMPARE(read.Entries.front(), (HistoryEntry{QDate(2023, 1, 1), 150, 50, 1}));
    // Starts at 1 because entry 0 is the other person's day of 2023. Entry 1 must be 03/01 and
    // entry 33 is 03/01 plus 32 days, 04/02. With the 2023 day that makes 31 + 2 + 1 = 34 entries,
    // without gaps or duplicates.
    for (std::size_t i = 1; i < read.Entries.size(); ++i) {
        QCOMPARE(read.Entries[i].Date, QDate(2024, 3, 1).addDays(qint64(i) - 1));
        // Log 2 throughout, also in the row where the waiting file had said 1: the merge corrects
        // the number.
        QCOMPARE(read.Entries[i].Log, 2);
    }
    // Quarters have an exact float value, so these weights can be compared for equality.
    QCOMPARE(read.Entries[1].Weight, 67.25f);
    QCOMPARE(read.Entries[2].Weight, 67.0f);
}

void TestFrmVorn::fullLogWaitsForTheHistory_data() {
    QTest::addColumn<QByteArray>("waiting");
    QTest::addColumn<bool>("folder");
    // An empty reason marks the row in which the recording is expected to succeed; the test
    // derives `recorded` from it.
    QTest::addColumn<QString>("reason");
    QTest::newRow("waiting file unreadable")
        << QByteArray("date,height_cm,weight_kg,log\r\nrubbish\r\n") << false
        << QStringLiteral("第 2 行應有 4 個欄位");
    QTest::newRow("waiting file a folder")
        << QByteArray() << true << QStringLiteral("hwpending.csv 不是一般檔案");
    QTest::newRow("history lacking the oldest day") << QByteArray() << false << QString();
}

// Only when the dropped day can go neither to the history nor to hwpending.csv is the
// recording refused, saying why, and every file stays as it was.
void TestFrmVorn::fullLogWaitsForTheHistory() {
    QFETCH(QByteArray, waiting);
    QFETCH(bool, folder);
    QFETCH(QString, reason);
    const bool recorded = reason.isEmpty();
    const QByteArray header = "date,height_cm,weight_kg,log\r\n";
    const QByteArray history = recorded ? header : header + "2024-03-01,170,62kg,1\r\n";
    const QByteArray full = WeightLogBytes(TestFiles::FullLog(60));
    QVERIFY(TestFiles::WriteFile("hwdata.csv", full));
    QVERIFY(TestFiles::WriteFile("hwhistory.csv", history));
    if (!waiting.isEmpty()) QVERIFY(TestFiles::WriteFile("hwpending.csv", waiting));
    if (folder) QVERIFY(QDir().mkdir("hwpending.csv"));
    const QString said = Record("170", "62", QDate(2024, 3, 31), !recorded);
    if (!recorded) {
        // The box gives two reasons, first why the history could not be updated, then why the
        // waiting file could not be written. Only the second differs between the rows, so `reason`
        // is appended at the end.
        QCOMPARE(said,
                 QStringLiteral("無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                                "紀錄檔 hwdata.csv 最舊的一筆（2024/03/01）可能尚未存入歷史紀錄，"
                                "也無法暫存在 hwpending.csv，登錄今天的資料會讓它遺失，所以今天的"
                                "資料未登錄。\r\n"
                                "請修正或移開 hwhistory.csv 後，再按一次「資料列管」。\r\n"
                                "原因：第 2 行的身高或體重格式不正確\r\n"
                                "暫存檔 hwpending.csv 無法寫入，原因：") +
                     reason);
        QCOMPARE(m_window->AnsText(),
                 QStringLiteral("歷史紀錄檔 hwhistory.csv 無法更新，資料未登錄!!"));
        QCOMPARE(ReadFile("hwdata.csv"), full);
        QCOMPARE(ReadFile("hwhistory.csv"), history);
        // A folder has no content to compare, so for that row only the check below, that it is
        // still a folder, applies.
        if (!folder) QCOMPARE(ReadFile("hwpending.csv"), waiting);
        QCOMPARE(QFileInfo("hwpending.csv").isDir(), folder);
        return;
    }
    QCOMPARE(said, QString());
    QCOMPARE(m_window->AnsText(), QStringLiteral("資料已登錄完成!!"));
    // The history took the oldest day directly, so nothing was left waiting.
    QVERIFY(!QFile::exists("hwpending.csv"));
    const HistoryRead read = ReadHistory();
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    // The 30 days of the full log and the new 03/31 make 31, although the log itself has already
    // dropped 03/01.
    QCOMPARE(read.Entries.size(), std::size_t(31));
    QCOMPARE(read.Entries.front().Date, QDate(2024, 3, 1));
    // The oldest of the 30 days lies 29 steps of a quarter kilogram above 60: 60 + 7.25 = 67.25.
    QCOMPARE(read.Entries.front().Weight, 60 + 29.0f / 4);
}

void TestFrmVorn::everyControlHasAName() {
    for (const char* name :
         {"cmdClean", "cmdSet",    "cmdRun", "fraRun",  "fraData", "optMan", "txtWeight", "txtHigh",
          "optWom",   "lblWeight", "lblKg",  "lblCm",   "lblHigh", "lblSex", "fraAns",    "cmdLoad",
          "cmdAns",   "txtAns",    "PicAns", "fraMode", "cboMode", "lblMode"}) {
        QAccessibleInterface* a =
            QAccessible::queryAccessibleInterface(m_window->findChild<QWidget*>(name));
        QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), name);
    }
    auto* high = QAccessible::queryAccessibleInterface(Child<QLineEdit>("txtHigh"));
    // The accessible name is the label's text without its colon, 身高 and not 身高：.
    QCOMPARE(high->text(QAccessible::Name), QStringLiteral("身高"));
}

void TestFrmVorn::chartDescribedForScreenReaders() {
    const auto description = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
    };
    // The units beside the boxes describe them.
    QCOMPARE(description(Child<QLineEdit>("txtHigh")), QStringLiteral("公分"));
    QCOMPARE(description(Child<QLineEdit>("txtWeight")), QStringLiteral("公斤"));

    auto* surface = Child<ChartSurface>("PicAns");
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(surface);
    QCOMPARE(chart->role(), QAccessible::Chart);
    QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("管制圖表"));
    // Needed because cmdLoad draws only in the chart view; in the result view the same button
    // records an entry.
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);

    // Nothing logged yet: the red message.
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(description(surface), QStringLiteral("目前尚無任何資料列入管制!!"));

    // Custom limits 60 and 50; one of three days lies above the upper limit.
    Star::Live().Normal = "M";
    // With Normal set to "M", the limits in the description are these two values. Of the weights
    // below, 52.5 and 54 lie between 50 and 60 while 61.2 lies above, so one point is outside;
    // raising the upper limit to 70 later leaves none.
    Star::Live().UpLine = 60;
    Star::Live().DownLine = 50;
    QVERIFY(
        TestFiles::WriteFile("hwdata.csv", TestFiles::DaysLogFile({{"2027/01/30", "160", "52.5"},
                                                                   {"2027/01/29", "160", "61.2"},
                                                                   {"2027/01/28", "160", "54"}})));
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(description(surface),
             QStringLiteral("01/28 至 01/30，3 個資料點，最新體重 52.5 公斤，上限 60 公斤，下限 50 "
                            "公斤，其中 1 個點超出界限"));

    // None outside: said in words, not as "0 點".
    Star::Live().UpLine = 70;
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(description(surface),
             QStringLiteral("01/28 至 01/30，3 個資料點，最新體重 52.5 公斤，上限 70 公斤，下限 50 "
                            "公斤，沒有點超出界限"));

    // A mode without limits says so.
    Star::Live().Normal = "x";
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(description(surface),
             QStringLiteral("01/28 至 01/30，3 個資料點，最新體重 52.5 公斤，無管制界限"));

    // An analysis clears the chart, and with it the description.
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "160");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "50");
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    QCOMPARE(description(surface), QString());
    // The window is replaced after each test but these settings are not, so the defaults are put
    // back for the tests that follow.
    Star::Live() = Star::DefaultChartSettings();
}

void TestFrmVorn::drawsChartInChartView() {
    {
        QFile f("hwdata.csv");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1,2026/12/21,160,55\r\n2,2026/12/20,160,54\r\n3,2026/12/19,160,53\r\n" +
                EmptyEntries(4));
    }
    auto* surface = Child<ChartSurface>("PicAns");
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(Child<QGroupBox>("fraAns")->title(), QStringLiteral("管制圖表<標準體重計算法>"));
    // The newest dot, 55 kg: x 65 + 2 * 208.67 twips, y inside the band from 46.7 to 59.3 kg
    // (the limits 47.7 and 58.3 of 160 cm, 1 kg out) over 1380 twips; black at its centre.
    const QImage image = surface->Image();
    const qreal ratio = image.devicePixelRatio();
    // Each comparison adds 0 or 1. A value below 60 counts as black, which leaves out the yellow
    // background and brightly coloured lines, whose highest channel is larger.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) dark += image.pixelColor(x, y).value() < 60;
    }
    // The threshold grows with the pixel density: more than 6 dark pixels at ratio 1, more than 24
    // at ratio 2.
    QVERIFY2(dark > 3 * int(ratio * ratio) * 2, "three black dots are drawn");
    // Worked through: x is 65 + 417.33 = 482.33 twips, about pixel 32. The weight lies (55 - 46.7)
    // / 12.6 = 0.659 up the band, so y is 1380 * 0.341 = 471 twips, about pixel 31 from the top,
    // since y grows downwards.
    const QPointF centreTwips(65 + 2 * (3130.0 / 15), 1380 * (1 - (55 - 46.7) / (59.3 - 46.7)));
    const QPointF centre = centreTwips / 15 * ratio;
    const QColor atCentre = image.pixelColor(int(centre.x()), int(centre.y()));
    QVERIFY2(
        atCentre.value() < 60,
        qPrintable(
            QStringLiteral("%1 at %2, %3").arg(atCentre.name()).arg(centre.x()).arg(centre.y())));
    QCOMPARE(image.pixelColor(image.width() - 2, 1), QColor(255, 255, 210));
    QCOMPARE(m_window->State().Height, 0.0);  // put back after the standard limits
    // A further analysis clears the chart even though its report goes behind it.
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "160");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "50");
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    QCOMPARE(
        surface->Image().pixelColor(surface->Image().width() / 2, surface->Image().height() / 2),
        QColor(255, 255, 210));
}

void TestFrmVorn::unreadableLogIsSaid() {
    // A folder with the log's name cannot be opened as a file, which makes the access fail
    // whatever the user's permissions are.
    QVERIFY(QDir().mkdir("hwdata.csv"));
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "160");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "50");
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(m_window->AnsText(), QStringLiteral("無法存取紀錄檔 hwdata.csv，資料未登錄!!"));
    QCOMPARE(m_window->AnsColor(), (Rgb{255, 0, 0}));
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    // Whatever the surface held goes first: the message is not mixed with an earlier drawing.
    auto* surface = Child<ChartSurface>("PicAns");
    // Painting the surface black first means that the yellow found at the centre can only come
    // from the click on cmdLoad.
    surface->SetBackColor(Rgb{0, 0, 0});
    surface->Clear();
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    const QImage image = surface->Image();
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(255, 255, 210));
    int red = 0;
    for (int y = 0; y < image.height() / 4; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The bounds are loose because smoothed letters have edge pixels mixed with the yellow
            // background; only fairly pure red is counted.
            red += c.red() > 200 && c.green() < 120 && c.blue() < 120;
        }
    }
    QVERIFY2(red > 10, "the red message stands at the top left");
    // The title stays without a method name in angle brackets, since no chart was drawn.
    QCOMPARE(Child<QGroupBox>("fraAns")->title(), QStringLiteral("管制圖表"));
}

void TestFrmVorn::settingsDialogOpensOverTheWindow() {
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);  // either view works
    bool opened = false;
    GuiTest::OnNextModal([&](QWidget* dialog) {
        opened = true;
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("基本繪圖設定"));
        QCOMPARE(dialog->frameGeometry().topLeft(), m_window->frameGeometry().topLeft());
        // Activation reaches the focus a few events later on a loaded machine.
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->objectName() == QStringLiteral("cmdNo"));
        // The space bar presses the button that has the focus, here cmdNo, which closes the dialog
        // and lets the click on cmdSet return.
        QTest::keyClick(QApplication::focusWidget(),
                        Qt::Key_Space);  // the space bar cancels at once
    });
    // A copy and not a reference, or the comparison after the dialog would compare the live
    // settings with themselves.
    const Star::ChartSettings before = Star::Live();
    QTest::mouseClick(Child<QPushButton>("cmdSet"), Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(Star::Live() == before);
    QCOMPARE(m_window->ViewMode(), frmVorn::View::Chart);
}

void TestFrmVorn::methodListColours() {
    auto* cbo = Child<QComboBox>("cboMode");
    const QColor back(255, 255, 192);
    const QColor text(0, 0, 64);
    // The closed box: its text field is flat, without the style's shading.
    const QImage closed = cbo->grab().toImage();
    // Leaves out the border on three sides and, on the right, a strip as wide as the box is high,
    // where the arrow button is.
    const QRect field = cbo->rect().adjusted(4, 3, -cbo->height(), -3);
    // One column is enough: a style's shading runs from top to bottom, so any gradient would show
    // as a differing pixel here.
    for (int y = field.top(); y <= field.bottom(); ++y) {
        QCOMPARE(closed.pixelColor(field.left(), y), back);
    }
    QCOMPARE(cbo->palette().color(QPalette::Text), text);

    // The open list in the same colours.
    cbo->showPopup();
    QAbstractItemView* list = cbo->view();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->palette().color(QPalette::Base), back);
    QCOMPARE(list->palette().color(QPalette::Text), text);
    // Row 1 and not row 0, because row 0 is the current item and would be drawn with the highlight
    // colours.
    const QRect item = list->visualRect(cbo->model()->index(1, 0));
    const QImage shown = list->viewport()->grab().toImage();
    // Kept inside the grabbed image, as the item may reach beyond the visible part. Two pixels in
    // from this edge there is background and no text.
    const int right = std::min(item.right(), shown.width() - 1);
    QCOMPARE(shown.pixelColor(right - 2, item.center().y()), back);
    // The item's text: its darkest pixels tend to (0, 0, 64), bluish where black text on the
    // yellow would be darker in red and green than in blue.
    QColor darkest = back;
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x < right; ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < darkest.red() + darkest.green() + darkest.blue())
                darkest = c;
        }
    }
    // Text in (0, 0, 64) passes, with red 0 and blue 64 more than 30 above it. Pure black would
    // fail, as its blue is no higher than its red. The margins leave room for smoothed letters
    // that never reach the full colour.
    QVERIFY2(darkest.red() < 80 && darkest.blue() > darkest.red() + 30, qPrintable(darkest.name()));
    cbo->hidePopup();
}

void TestFrmVorn::framesHideWhatLiesBehind() {
    // fraMode lies behind fraData and fraRun, whose lower edges cover its top.
    const QRect front =
        Child<QGroupBox>("fraData")->geometry().united(Child<QGroupBox>("fraRun")->geometry());
    // fraMode starts at 1440 twips and the two front frames end at 75 + 1485 = 1560, so they
    // overlap by 120 twips, 8 pixels. If the picture of the front area is the same with fraMode
    // hidden, nothing of it showed through.
    const QImage with = m_window->grab(front).toImage();
    Child<QGroupBox>("fraMode")->hide();
    QCOMPARE(m_window->grab(front).toImage(), with);
}

// The class with Q_OBJECT is declared in a source file, so its generated meta-object code has to
// be included after it, as the next line does; otherwise the program would not link.
VX_GUI_TEST_MAIN(TestFrmVorn)
#include "tst_frmvorn.moc"
