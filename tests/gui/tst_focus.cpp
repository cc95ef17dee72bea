// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <memory>

#include "mainwindow/frmVorn.h"
#include "settings/Star.h"
#include "settings/widgets/frmSet.h"
#include "support/GuiTest.h"

// How the focus reaches a text box, and where the selection and the caret stand afterwards.
class TestFocus : public QObject {
    Q_OBJECT
public:
    enum Way { ClickFromOther, Tab, ShiftTab, BackFromContextMenu, ClickWhenFocused };
    Q_ENUM(Way)

private slots:
    void init();
    void cleanup();
    void focusAndSelection_data();
    void focusAndSelection();
    void hiddenControlTakesNoFocus();

private:
    QWidget* Window(bool settings);
    QLineEdit* Box(QWidget* window, const QString& name);

    std::unique_ptr<GuiTest::ScopedCurrentDir> m_dir;
    std::unique_ptr<frmVorn> m_main;
    frmSetState m_state;
    Star::ChartSettings m_settings;
    std::unique_ptr<frmSet> m_dialog;
};

void TestFocus::init() {
    m_dir = std::make_unique<GuiTest::ScopedCurrentDir>();
}

void TestFocus::cleanup() {
    GuiTest::FailOnStrayModal();
    m_dialog.reset();
    m_main.reset();
    m_dir.reset();
}

QWidget* TestFocus::Window(bool settings) {
    QWidget* w = nullptr;
    if (settings) {
        m_state = {};
        m_settings = Star::DefaultChartSettings();
        m_settings.Normal = "M";  // the limit boxes take the focus
        m_dialog = std::make_unique<frmSet>(m_state, m_settings);
        m_dialog->Load();
        m_dialog->PlaceAt({40, 30});
        w = m_dialog.get();
    } else {
        m_main = std::make_unique<frmVorn>();
        w = m_main.get();
    }
    w->show();
    if (!QTest::qWaitForWindowActive(w)) qFatal("window not active");
    return w;
}

QLineEdit* TestFocus::Box(QWidget* window, const QString& name) {
    auto* box = window->findChild<QLineEdit*>(name);
    if (!box) qFatal("no box %s", qPrintable(name));
    return box;
}

void TestFocus::focusAndSelection_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<Way>("way");
    // The main window's boxes keep text and caret when they get the focus; the dialog's
    // number boxes select their whole text, so that typing replaces the old value.
    QTest::addColumn<bool>("selectsAll");
    const std::pair<const char*, bool> boxes[] = {{"txtHigh", false},
                                                  {"txtWeight", false},
                                                  {"txtUp", true},
                                                  {"txtDown", true},
                                                  {"txtPan", true}};
    const std::pair<Way, const char*> ways[] = {{ClickFromOther, "click from another control"},
                                                {Tab, "Tab"},
                                                {ShiftTab, "Shift+Tab"},
                                                {BackFromContextMenu, "back from its context menu"},
                                                {ClickWhenFocused, "click when it has the focus"}};
    for (const auto& [box, selects] : boxes) {
        for (const auto& [way, wayName] : ways) {
            QTest::addRow("%s, %s", box, wayName) << QString::fromLatin1(box) << way << selects;
        }
    }
}

void TestFocus::focusAndSelection() {
    QFETCH(QString, box);
    QFETCH(Way, way);
    QFETCH(bool, selectsAll);
    const bool settings = box != QLatin1String("txtHigh") && box != QLatin1String("txtWeight");
    QWidget* window = Window(settings);
    QLineEdit* edit = Box(window, box);
    QWidget* other = window->findChild<QPushButton*>(QLatin1String(settings ? "cmdYes" : "cmdRun"));
    QVERIFY(other);
    edit->setFocus();
    if (!settings) edit->setText(box == QLatin1String("txtHigh") ? "170" : "655");
    const QString text = edit->text();
    QCOMPARE(text.size() >= 2, true);

    // A point inside the text where the caret would go: neither at its start nor at its end.
    const int y = edit->height() / 2;
    QPoint click;
    for (int x = edit->width() - 1; x >= 0; --x) {
        if (edit->cursorPositionAt(QPoint(x, y)) == 1) {
            click = QPoint(x, y);
            break;
        }
    }
    QVERIFY2(!click.isNull(), "no point puts the caret after the first character");

    switch (way) {
        case ClickFromOther:
            other->setFocus();
            QTest::mouseClick(edit, Qt::LeftButton, {}, click);
            QCOMPARE(QApplication::focusWidget(), edit);
            if (selectsAll) {
                QCOMPARE(edit->selectedText(), text);
                QCOMPARE(edit->cursorPosition(), int(text.size()));
            } else {
                QVERIFY(!edit->hasSelectedText());
                QCOMPARE(edit->cursorPosition(), 1);
            }
            // A click into the box that has the focus places the caret.
            QTest::mouseClick(edit, Qt::LeftButton, {}, click + QPoint(0, 1),
                              QApplication::doubleClickInterval() + 10);
            QVERIFY(!edit->hasSelectedText());
            QCOMPARE(edit->cursorPosition(), 1);
            break;
        case Tab:
        case ShiftTab: {
            edit->setCursorPosition(1);
            const Qt::Key away = way == Tab ? Qt::Key_Backtab : Qt::Key_Tab;
            const Qt::Key back = way == Tab ? Qt::Key_Tab : Qt::Key_Backtab;
            QTest::keyClick(edit, away);
            QVERIFY(QApplication::focusWidget() != edit);
            QTest::keyClick(QApplication::focusWidget(), back);
            QCOMPARE(QApplication::focusWidget(), edit);
            if (selectsAll) {
                QCOMPARE(edit->selectedText(), text);
            } else {
                QVERIFY2(!edit->hasSelectedText(), qPrintable(edit->selectedText()));
                QCOMPARE(edit->cursorPosition(), 1);
            }
            break;
        }
        case BackFromContextMenu: {
            // Select the second character, copy it through the box's own menu.
            edit->setSelection(1, 1);
            const QString part = text.mid(1, 1);
            QApplication::clipboard()->setText(QStringLiteral("before"));
            bool shown = false;
            GuiTest::OnNextPopup([&shown](QWidget* popup) {
                auto* menu = qobject_cast<QMenu*>(popup);
                QVERIFY(menu);
                QAction* copy = nullptr;
                for (QAction* a : menu->actions()) {
                    if (a->text().endsWith(QLatin1String("\tCtrl+C"))) copy = a;  // "複製(&C)"
                }
                QVERIFY(copy && copy->isEnabled());
                shown = true;
                menu->setActiveAction(copy);
                QTest::keyClick(menu, Qt::Key_Return);  // the menu closes, then copies
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, click, edit->mapToGlobal(click));
            QApplication::sendEvent(edit, &event);  // the menu opens and the event returns
            QTRY_VERIFY(shown);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            // The focus comes back with the popup's closing or, where the window system took
            // the activation away for the popup, with the window's activation.
            if (!window->isActiveWindow()) {
                window->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(window));
            }
            QTRY_COMPARE(QApplication::focusWidget(), edit);
            QCOMPARE(edit->selectedText(), part);
            QCOMPARE(QApplication::clipboard()->text(), part);
            break;
        }
        case ClickWhenFocused:
            edit->selectAll();
            QTest::mouseClick(edit, Qt::LeftButton, {}, click);
            QVERIFY(!edit->hasSelectedText());
            QCOMPARE(edit->cursorPosition(), 1);
            break;
    }
    // Typing goes where the selection and the caret say.
    edit->setSelection(0, int(text.size()));
    QTest::keyClick(edit, Qt::Key_5);
    QCOMPARE(edit->text(), QStringLiteral("5"));
}

void TestFocus::hiddenControlTakesNoFocus() {
    QWidget* window = Window(false);
    auto* cmdAns = window->findChild<QPushButton*>(QStringLiteral("cmdAns"));
    auto* txtAns = window->findChild<QTextEdit*>(QStringLiteral("txtAns"));
    QTest::mouseClick(cmdAns, Qt::LeftButton);
    QCOMPARE(m_main->ViewMode(), frmVorn::View::Chart);
    // In the chart view the result box lies behind the chart: Tab and Shift+Tab pass it by.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QStringList visited;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now);
            visited << now->objectName();
            QVERIFY2(now != txtAns && now->isVisible(), qPrintable(visited.join(' ')));
        }
    }
    // Back in the result view it takes the focus again.
    QTest::mouseClick(cmdAns, Qt::LeftButton);
    bool reached = false;
    for (int i = 0; i < 12 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == txtAns;
    }
    QVERIFY(reached);
}

VX_GUI_TEST_MAIN(TestFocus)
#include "tst_focus.moc"
