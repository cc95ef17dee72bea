// SPDX-License-Identifier: GPL-3.0-or-later
// What the two windows tell assistive technology, read through Qt's accessibility interfaces
// in the process (tests/a11y reads the same through the AT-SPI bus).
#include <QtTest>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <memory>

#include "chart/widgets/ChartSurface.h"
#include "mainwindow/frmVorn.h"
#include "settings/Star.h"
#include "settings/widgets/frmSet.h"
#include "support/GuiTest.h"
#include "widgets/ClickableLabel.h"

namespace {

// Drives the main window and the settings dialog with keys and clicks, then asks Qt's
// accessibility interfaces for the roles, names, descriptions and states a screen reader would
// get. Each test starts with a new window in its own current folder, made in init and taken down
// in cleanup. Iface turns a widget into its interface and aborts the run if there is none, so the
// tests use the result unchecked. Announcements are caught by NoticeLog, which has to exist before
// the action that causes them.
QAccessibleInterface* Iface(QObject* o) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    if (!a) qFatal("no accessible interface");
    return a;
}

// The notifications shown while it lives, name and description of each: the showing is what
// Qt's AT-SPI bridge turns into object:state-changed:showing (its accessibility events do not
// reach a handler on the offscreen platform, which has no accessibility bridge).
class NoticeLog : public QObject {
public:
    // Installed on the application, the filter sees the events of all widgets, so the log need not
    // know which one makes the announcement.
    NoticeLog() { qApp->installEventFilter(this); }
    ~NoticeLog() override { qApp->removeEventFilter(this); }
    const QList<QStringList>& Notices() const { return m_notices; }

protected:
    // The filter runs before the widget gets its event, and name and description are read right
    // there. So a notice must have its text before it is shown; text set afterwards would be
    // missed. The type check leaves out the QWindow behind a top-level widget, which gets a Show
    // event of its own.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(watched);
            if (a && a->role() == QAccessible::Notification) {
                m_notices.append({a->text(QAccessible::Name), a->text(QAccessible::Description)});
            }
        }
        // False lets the event go on to the widget; the log watches and holds nothing back.
        return false;
    }

private:
    QList<QStringList> m_notices;
};

}  // namespace

class TestAccessible : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mainWindowIsAFrame();
    void frameNameFollowsCaption();
    void onlyTheFrontFaceShows();
    void resultBoxLines_data();
    void resultBoxLines();
    void numberBoxesReadWhole();
    void reportAndChartAreAnnounced();
    void settingsDialogIsModal();
    void swatchesAreButtons_data();
    void swatchesAreButtons();
    void limitBoxesSayKg();
    void methodListNamedOnceItExists_data();
    void methodListNamedOnceItExists();
    void methodChoiceIsAnnounced();

private:
    template <typename T>
    T* Child(const char* name) {
        return GuiTest::Control<T>(m_window.get(), name);
    }
    // Types into the boxes as they are, so it expects them to be empty, as they are in a new
    // window.
    void Analyse() {
        QTest::keyClicks(Child<QLineEdit>("txtHigh"), "170");
        QTest::keyClicks(Child<QLineEdit>("txtWeight"), "60");
        QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    }
    // Goes back to the default colours and limits every time, so the values expected in the tests
    // hold whatever ran before. Load fills the dialog but does not show it; a test that needs
    // focus or modality calls show itself.
    std::unique_ptr<frmSet> Dialog() {
        m_settings = Star::DefaultChartSettings();
        auto dialog = std::make_unique<frmSet>(m_state, m_settings);
        dialog->Load();
        return dialog;
    }

    // Declared before the window, so that even without cleanup the window would be destroyed
    // first, while its folder is still the current one.
    std::unique_ptr<GuiTest::ScopedCurrentDir> m_dir;
    std::unique_ptr<frmVorn> m_window;
    // Shared with the dialog, which writes the edited colour into EditTarget. It is not reset
    // between rows: a dialog opened after the "lblNsC" row starts with 2 in it and must still show
    // lblVoC as chosen.
    frmSetState m_state;
    Star::ChartSettings m_settings;
};

void TestAccessible::init() {
    m_dir = std::make_unique<GuiTest::ScopedCurrentDir>();
    m_window = std::make_unique<frmVorn>();
    m_window->show();
    // QApplication::focusWidget() is null while no window is active, so the focus checks depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestAccessible::cleanup() {
    GuiTest::FailOnStrayModal();
    m_window.reset();
    m_dir.reset();
}

void TestAccessible::mainWindowIsAFrame() {
    // Qt's own role for a plain widget window is Client, which AT-SPI reads as a filler.
    QCOMPARE(Iface(m_window.get())->role(), QAccessible::Window);
    QCOMPARE(Iface(m_window.get())->text(QAccessible::Name), QStringLiteral("Vornix v1.0"));
}

void TestAccessible::frameNameFollowsCaption() {
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "170");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "60");
    auto* frame = Child<QGroupBox>("fraAns");
    QCOMPARE(Iface(frame)->text(QAccessible::Name), QStringLiteral("結果分析"));
    // cmdAns turns the frame from the result box to the chart and back. The name is read again
    // from the same frame, so it has to follow the title and not be a copy made at the start.
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QCOMPARE(Iface(frame)->text(QAccessible::Name), QStringLiteral("管制圖表"));
    frame->setTitle(QStringLiteral("管制圖表<標準體重計算法>"));  // as a drawing sets it
    for (QWidget* w : std::initializer_list<QWidget*>{Child<ChartSurface>("PicAns"),
                                                      Child<QPushButton>("cmdLoad"),
                                                      Child<QPushButton>("cmdAns")}) {
        // Each relation is a pair of interface and kind, and the interface is the one that gives
        // the label. The list is tested for being empty first, since first() may not be called on
        // an empty list.
        const auto labels = Iface(w)->relations(QAccessible::Label);
        QVERIFY2(!labels.isEmpty(), qPrintable(w->objectName()));
        QCOMPARE(labels.first().first->text(QAccessible::Name),
                 QStringLiteral("管制圖表<標準體重計算法>"));
    }
}

void TestAccessible::onlyTheFrontFaceShows() {
    // Both interfaces are fetched once and asked again after each click; state() is worked out at
    // the call, so the same pointers show the change.
    QAccessibleInterface* chart = Iface(Child<ChartSurface>("PicAns"));
    QAccessibleInterface* box = Iface(Child<QTextEdit>("txtAns"));
    QVERIFY(chart->state().invisible);
    QVERIFY(!box->state().invisible);
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QVERIFY(!chart->state().invisible);
    QVERIFY(box->state().invisible);
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QVERIFY(chart->state().invisible);
    QVERIFY(!box->state().invisible);
}

void TestAccessible::resultBoxLines_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("ends");
    // The report's first paragraph is 14 characters; its break is offset 14.
    QTest::newRow("start of the report") << 0 << 0 << QStringLiteral("來分析：\n");
    // A break belongs to the line it ends: offset 14 gives the range 0 to 15, the same as offset
    // 0.
    QTest::newRow("the paragraph break") << 14 << 0 << QStringLiteral("來分析：\n");
    // An empty ending switches that check off for this row; only the start is fixed here.
    QTest::newRow("start of the second paragraph") << 15 << 15 << QString();
}

void TestAccessible::resultBoxLines() {
    QFETCH(int, offset);
    QFETCH(int, start);
    QFETCH(QString, ends);
    Analyse();
    QAccessibleTextInterface* text = Iface(Child<QTextEdit>("txtAns"))->textInterface();
    QVERIFY(text);
    // -1 is no valid offset, so a call that leaves start and end unset is noticed.
    int s = -1;
    int e = -1;
    const QString line = text->textAtOffset(offset, QAccessible::LineBoundary, &s, &e);
    QCOMPARE(s, start);
    // The end is one past the last character, so the offset asked for must lie before it.
    QVERIFY(s <= offset && offset < e);
    QCOMPARE(line, text->text(s, e));
    if (!ends.isEmpty()) QVERIFY2(line.endsWith(ends), qPrintable(line));
    // Line after line, the lines cover the whole text, each break in the line it ends.
    const int count = text->characterCount();
    // Walks through the text by taking each line's end as the next start. A gap or an overlap
    // shows as a start other than `at`, and the check that the end lies beyond the start also
    // keeps the loop from running for ever.
    int at = 0;
    QString whole;
    while (at < count) {
        text->textAtOffset(at, QAccessible::LineBoundary, &s, &e);
        QCOMPARE(s, at);
        QVERIFY(e > s);
        whole += text->text(s, e);
        at = e;
    }
    QCOMPARE(whole, text->text(0, count));
    // A text document separates paragraphs with a character of its own, which toPlainText turns
    // into a line break. Equality here means the interface does the same.
    QCOMPARE(whole, Child<QTextEdit>("txtAns")->toPlainText());
    // Before and after the break's line.
    text->textAfterOffset(14, QAccessible::LineBoundary, &s, &e);
    // Offset 14, the break, still counts to the first line, so the line after it starts at 15.
    QCOMPARE(s, 15);
    text->textBeforeOffset(15, QAccessible::LineBoundary, &s, &e);
    QCOMPARE(s, 0);
    QCOMPARE(e, 15);
}

void TestAccessible::numberBoxesReadWhole() {
    auto* high = Child<QLineEdit>("txtHigh");
    QTest::keyClicks(high, "170");
    QAccessibleInterface* a = Iface(high);
    QAccessibleTextInterface* text = a->textInterface();
    QVERIFY(text);
    QVERIFY(a->state().editable);
    QCOMPARE(text->characterCount(), 3);
    QCOMPARE(text->text(0, 3), QStringLiteral("170"));
    // One run over the whole text: a reader that reads a line run by run hears all of it.
    for (int offset = 0; offset < 3; ++offset) {
        int start = -1;
        int end = -1;
        text->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, 3);
    }
    int start = -1;
    int end = -1;
    // Offset 3 is behind the last digit, where the cursor stands after typing. Asking there must
    // still give the line and not an empty string.
    QCOMPARE(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end), QStringLiteral("170"));
    QCOMPARE(text->cursorPosition(), 3);
    // Typed in through the screen reader, the box's limit of five characters holds.
    a->editableTextInterface()->replaceText(0, 3, QStringLiteral("1234567"));
    // The surplus is cut off and the rest kept; the input is not refused as a whole.
    QCOMPARE(high->text(), QStringLiteral("12345"));
    QCOMPARE(a->text(QAccessible::Value), QStringLiteral("12345"));
    const QRect first = text->characterRect(0);
    const QRect second = text->characterRect(1);
    // right() is the last column inside a rectangle, so the first digit may reach the column where
    // the second begins but not pass it: with the second at 15, a right of 15 passes and 16 fails.
    QVERIFY2(first.right() < second.left() + 1 && first.width() > 0,
             qPrintable(QStringLiteral("%1 %2").arg(first.x()).arg(second.x())));
    // Character rectangles are in screen coordinates and must be mapped back before they are
    // compared with the box.
    QVERIFY(high->rect().contains(high->mapFromGlobal(first.center())));
    // A quarter into the digit, not the middle, because a point in its right half may count as the
    // position after it.
    QCOMPARE(text->offsetAtPoint(QPoint(first.left() + first.width() / 4, first.center().y())), 0);
}

void TestAccessible::reportAndChartAreAnnounced() {
    // A fixed date keeps the test independent of the day it runs on.
    m_window->Today = [] { return QDate(2026, 12, 22); };
    NoticeLog log;
    Analyse();
    // The announcement must leave the focus on the button just clicked; a reader would otherwise
    // lose its place.
    QCOMPARE(QApplication::focusWidget(), Child<QPushButton>("cmdRun"));
    QCOMPARE(log.Notices().size(), 1);
    QCOMPARE(log.Notices().at(0),
             (QStringList{"結果分析", Child<QTextEdit>("txtAns")->toPlainText()}));
    // The whole report is announced, from its first sentence on, and not just the news that there
    // is one.
    QVERIFY(log.Notices().at(0).at(1).startsWith(QStringLiteral("依「標準體重計算法」來分析：")));

    // The record message, in the result box as well.
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), Child<QPushButton>("cmdLoad"));
    QCOMPARE(log.Notices().size(), 2);
    QCOMPARE(log.Notices().at(1),
             (QStringList{"結果分析", Child<QTextEdit>("txtAns")->toPlainText()}));

    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QCOMPARE(log.Notices().size(), 2);  // a view switch is no news
    // The same button as before, but with the chart in front the notice carries the frame's title
    // and the chart's description in place of the result box's text.
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), Child<QPushButton>("cmdLoad"));
    QCOMPARE(log.Notices().size(), 3);
    // Read after the drawing, because that adds the method's name to the title.
    const QString caption = Child<QGroupBox>("fraAns")->title();
    QCOMPARE(caption, QStringLiteral("管制圖表<標準體重計算法>"));
    QCOMPARE(log.Notices().at(2),
             (QStringList{caption, Child<ChartSurface>("PicAns")->accessibleDescription()}));
    QVERIFY2(log.Notices().at(2).at(1).contains(QStringLiteral("1 個資料點")),
             qPrintable(log.Notices().at(2).at(1)));
    // Between announcements the notification lies hidden.
    auto* news = Child<QWidget>("ansNews");
    // It has to be hidden again, since NoticeLog, like Qt's bridge, goes by the showing: a notice
    // left visible would give no new Show event next time.
    QVERIFY(!news->isVisible());
    QCOMPARE(Iface(news)->role(), QAccessible::Notification);
}

void TestAccessible::settingsDialogIsModal() {
    bool checked = false;
    // Set before the click, which opens the dialog modally and does not return until it has gone.
    GuiTest::OnNextModal([&](QWidget* dialog) {
        checked = true;
        QCOMPARE(Iface(dialog)->role(), QAccessible::Dialog);
        QVERIFY(Iface(dialog)->state().modal);
    });
    QTest::mouseClick(Child<QPushButton>("cmdSet"), Qt::LeftButton);
    QVERIFY(checked);
    // Shown without modality, it says so.
    auto dialog = Dialog();
    dialog->show();
    // The same dialog opened with show() must not claim to be modal: the state comes from how it
    // is opened, not from its type.
    QVERIFY(!Iface(dialog.get())->state().modal);
}

void TestAccessible::swatchesAreButtons_data() {
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");
    // The red part of the colour once more, as a number, to compare with the scroll bar.
    QTest::addColumn<int>("red");
    QTest::newRow("control lines") << "lblVoC"
                                   << "管制線顏色"
                                   << "紅 0，綠 180，藍 0" << 0;
    QTest::newRow("perfect value") << "lblNsC"
                                   << "完美值顏色"
                                   << "紅 255，綠 200，藍 0" << 255;
    QTest::newRow("joining lines") << "lblLkC"
                                   << "連接線顏色"
                                   << "紅 0，綠 145，藍 255" << 0;
    QTest::newRow("background") << "lblBkC"
                                << "圖表底色"
                                << "紅 255，綠 255，藍 210" << 255;
}

void TestAccessible::swatchesAreButtons() {
    QFETCH(QString, swatch);
    QFETCH(QString, name);
    QFETCH(QString, color);
    QFETCH(int, red);
    auto dialog = Dialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    auto* label = GuiTest::Control<ClickableLabel>(dialog.get(), qPrintable(swatch));
    QAccessibleInterface* a = Iface(label);
    QCOMPARE(a->role(), QAccessible::Button);
    QCOMPARE(a->text(QAccessible::Name), name);
    QCOMPARE(a->text(QAccessible::Description), color);
    QVERIFY(a->state().checkable);
    QCOMPARE(a->state().checked, swatch == QLatin1String("lblVoC"));  // the bars edit Vorn
    QAccessibleActionInterface* actions = a->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // The press action is a click: this swatch is edited, OK has the focus.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(a->state().checked);
    // Targets count from 1 in the order of this list: lblVoC is 1, lblNsC 2, lblLkC 3 and lblBkC
    // 4.
    QCOMPARE(m_state.EditTarget,
             std::int16_t(QStringList{"lblVoC", "lblNsC", "lblLkC", "lblBkC"}.indexOf(swatch) + 1));
    QCOMPARE(GuiTest::Control<QScrollBar>(dialog.get(), "hsbR")->value(), red);
    // Retried for a while, because the focus may arrive only after the event loop has run.
    QTRY_COMPARE(QApplication::focusWidget(),
                 GuiTest::Control<QPushButton>(dialog.get(), "cmdYes"));
    // Adds up one for each chosen swatch. A sum of 1 means that the earlier choice was given up
    // when this one was made.
    int chosen = 0;
    for (auto* other : dialog->findChildren<ClickableLabel*>()) chosen += other->IsChosen();
    QCOMPARE(chosen, 1);

    // The description follows the colour the bars give it.
    auto* green = GuiTest::Control<QScrollBar>(dialog.get(), "hsbG");
    green->setFocus();
    // Moves only green, so that in the "control lines" row "綠 180" becomes "綠 7". The comma in the
    // text looked for keeps "綠 70" from matching.
    green->setValue(7);
    QVERIFY(a->text(QAccessible::Description).contains(QStringLiteral("綠 7，")));
}

void TestAccessible::methodListNamedOnceItExists_data() {
    QTest::addColumn<bool>("opened");
    QTest::newRow("opened by the user") << true;
    QTest::newRow("built when a screen reader asks for it") << false;
}

// The start does not build the method list's popup (it costs memory that only an opening or a
// screen reader needs); once it exists, it is named.
void TestAccessible::methodListNamedOnceItExists() {
    QFETCH(bool, opened);
    auto* box = Child<QComboBox>("cboMode");
    // Looks for the view among the children instead of calling view(), because view() builds the
    // list if it is not there yet and would spoil the check.
    QVERIFY(!box->findChild<QAbstractItemView*>());
    if (opened) {
        box->showPopup();
    } else {
        QVERIFY(box->view());
    }
    // By now both ways have built the list, so view() just returns it. The name may follow a
    // moment later, hence the retry.
    QTRY_COMPARE(box->view()->accessibleName(), QStringLiteral("測量方式清單"));
    // Closes the list of the first row; in the second it was not open and nothing happens.
    box->hidePopup();
}

// Heard, not shown: the unit as a word, the bars by their colours, the count box without the
// range that a reader would say sign by sign.
void TestAccessible::limitBoxesSayKg() {
    auto dialog = Dialog();
    for (const char* box : {"txtUp", "txtDown"}) {
        QCOMPARE(
            Iface(GuiTest::Control<QLineEdit>(dialog.get(), box))->text(QAccessible::Description),
            QStringLiteral("公斤"));
    }
    const std::pair<const char*, const char*> bars[] = {
        {"hsbR", "紅色"}, {"hsbG", "綠色"}, {"hsbB", "藍色"}};
    for (const auto& [bar, name] : bars) {
        QCOMPARE(Iface(GuiTest::Control<QWidget>(dialog.get(), bar))->text(QAccessible::Name),
                 QString::fromUtf8(name));
    }
    QAccessibleInterface* count = Iface(GuiTest::Control<QLineEdit>(dialog.get(), "txtPan"));
    // Name and description are separate here: the name says what the box counts, the range of 10
    // to 30 is left to the description.
    QCOMPARE(count->text(QAccessible::Name), QStringLiteral("顯示幾筆資料在畫面上"));
    QCOMPARE(count->text(QAccessible::Description), QStringLiteral("可輸入 10 至 30"));
}

// Up and Down on the closed list change the method, of which Qt 6.4 tells a reader nothing.
void TestAccessible::methodChoiceIsAnnounced() {
    auto* list = Child<QComboBox>("cboMode");
    auto* news = m_window->findChild<QWidget*>(QStringLiteral("ansNews"));
    QVERIFY(news);
    // The keys are meant for the closed list, so it takes the focus without being opened.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex(), 1);
    QCOMPARE(Iface(news)->text(QAccessible::Name), QStringLiteral("測量方式"));
    QCOMPARE(Iface(news)->text(QAccessible::Description), QStringLiteral("體格檢查計算法"));
    // A second step shows that the same notice gets new text at each change and does not keep the
    // first method's name.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(Iface(news)->text(QAccessible::Description), QStringLiteral("理想體重計算法"));
}

VX_GUI_TEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
