// SPDX-License-Identifier: GPL-3.0-or-later
// Input methods and the number boxes of both windows: none opens on them, no composition shows,
// and a commit that still arrives passes the box's key rule one character at a time.
#include <QtTest>

#include <QClipboard>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>

#include "mainwindow/frmVorn.h"
#include "settings/Star.h"
#include "settings/widgets/frmSet.h"
#include "support/GuiTest.h"

class TestInputMethod : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void inputMethodOff_data();
    void inputMethodOff();
    void commit_data();
    void commit();
    void noComposition_data();
    void noComposition();
    void pasteUnfiltered_data();
    void pasteUnfiltered();

private:
    QLineEdit* Box(const QString& name);

    std::unique_ptr<GuiTest::ScopedCurrentDir> m_dir;
    std::unique_ptr<frmVorn> m_window;
    frmSetState m_state;
    Star::ChartSettings m_settings = Star::DefaultChartSettings();
    std::unique_ptr<frmSet> m_dialog;
};

void TestInputMethod::init() {
    m_dir = std::make_unique<GuiTest::ScopedCurrentDir>();
    m_window = std::make_unique<frmVorn>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_dialog = std::make_unique<frmSet>(m_state, m_settings);
    m_dialog->Load();
    // The two limit boxes take typing only with the user's own limits.
    GuiTest::Control<QRadioButton>(m_dialog.get(), "optUser")->setChecked(true);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void TestInputMethod::cleanup() {
    GuiTest::FailOnStrayModal();
    m_dialog.reset();
    m_window.reset();
    m_dir.reset();
}

QLineEdit* TestInputMethod::Box(const QString& name) {
    const QByteArray latin = name.toLatin1();
    QObject* root =
        name.startsWith(QLatin1String("txtHigh")) || name.startsWith(QLatin1String("txtWeight"))
            ? static_cast<QObject*>(m_window.get())
            : static_cast<QObject*>(m_dialog.get());
    auto* box = GuiTest::Control<QLineEdit>(root, latin.constData());
    box->clear();
    box->activateWindow();
    box->setFocus();
    return box;
}

namespace {
void BoxRows() {
    QTest::addColumn<QString>("box");
    for (const char* name : {"txtHigh", "txtWeight", "txtUp", "txtDown", "txtPan"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}
}  // namespace

void TestInputMethod::inputMethodOff_data() {
    BoxRows();
}

// An input method opens where the focus widget answers ImEnabled with true.
void TestInputMethod::inputMethodOff() {
    QFETCH(QString, box);
    QLineEdit* w = Box(box);
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(w, &query);
    QCOMPARE(query.value(Qt::ImEnabled).toBool(), false);
    QCOMPARE(w->inputMethodQuery(Qt::ImEnabled).toBool(), false);
}

void TestInputMethod::commit_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("expected");
    const QString han = QStringLiteral("中");
    const QString wide = QStringLiteral("１７０");
    const QString ascii = QStringLiteral("170");
    for (const char* name : {"txtHigh", "txtWeight", "txtUp", "txtDown"}) {
        const QString box = QString::fromLatin1(name);
        QTest::newRow(qPrintable(box + QStringLiteral(": 中"))) << box << han << QString();
        QTest::newRow(qPrintable(box + QStringLiteral(": full-width 170")))
            << box << wide << QString();
        QTest::newRow(qPrintable(box + QStringLiteral(": 170"))) << box << ascii << ascii;
        QTest::newRow(qPrintable(box + QStringLiteral(": 1中7０")))
            << box << QStringLiteral("1中7０") << QStringLiteral("17");
    }
    // The main window's boxes take the point, the limits do not.
    QTest::newRow("txtHigh: 52.5") << "txtHigh"
                                   << "52.5"
                                   << "52.5";
    QTest::newRow("txtUp: 52.5") << "txtUp"
                                 << "52.5"
                                 << "525";
    QTest::newRow("txtHigh: letters") << "txtHigh"
                                      << "a1b"
                                      << "1";
    // The box's own limit of five characters holds.
    QTest::newRow("txtWeight: 1234567") << "txtWeight"
                                        << "1234567"
                                        << "12345";
    // The count box takes any key but no input-method text: only single-byte characters.
    QTest::newRow("txtPan: 中") << "txtPan" << han << QString();
    QTest::newRow("txtPan: full-width 170") << "txtPan" << wide << QString();
    QTest::newRow("txtPan: 170") << "txtPan" << ascii << "17";
}

void TestInputMethod::commit() {
    QFETCH(QString, box);
    QFETCH(QString, commit);
    QFETCH(QString, expected);
    QLineEdit* w = Box(box);
    QInputMethodEvent event;
    event.setCommitString(commit);
    QCoreApplication::sendEvent(w, &event);
    QCOMPARE(w->text(), expected);
}

void TestInputMethod::noComposition_data() {
    BoxRows();
}

// Bopomofo keys being composed into 中: nothing of it shows in the box.
void TestInputMethod::noComposition() {
    QFETCH(QString, box);
    QLineEdit* w = Box(box);
    w->setText(QStringLiteral("1"));
    const QImage before = w->grab().toImage();
    const QList<QInputMethodEvent::Attribute> caret{{QInputMethodEvent::Cursor, 2, 1, QVariant()}};
    QInputMethodEvent preedit(QStringLiteral("ㄓㄨㄥ"), caret);
    QCoreApplication::sendEvent(w, &preedit);
    QCOMPARE(w->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("1"));
    QCOMPARE(w->grab().toImage(), before);
    QCOMPARE(w->text(), QStringLiteral("1"));
}

void TestInputMethod::pasteUnfiltered_data() {
    BoxRows();
}

// Pasted text is no typed key: the context menu's paste and, on X11, the middle button's.
void TestInputMethod::pasteUnfiltered() {
    QFETCH(QString, box);
    QLineEdit* w = Box(box);
    const QString text = QStringLiteral("中１");
    QGuiApplication::clipboard()->setText(text);
    w->paste();
    QCOMPARE(w->text(), text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;  // offscreen has no selection
    w->clear();
    clipboard->setText(text, QClipboard::Selection);
    QTest::mouseClick(w, Qt::MiddleButton, {}, w->rect().center());
    QCOMPARE(w->text(), text);
}

VX_GUI_TEST_MAIN(TestInputMethod)
#include "tst_inputmethod.moc"
