// SPDX-License-Identifier: GPL-3.0-or-later
// "匯入紀錄…" in the windows: Ctrl+I, a file, the import dialog and 匯入.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "history/widgets/HistoryChartView.h"
#include "history/widgets/ImportDialog.h"
#include "history/widgets/frmHistory.h"
#include "mainwindow/MainMenu.h"
#include "mainwindow/frmVorn.h"
#include "support/GuiTest.h"

using TestFiles::ReadFile;

namespace {

// The day the windows of these tests take as today, so no result depends on the clock.
const QDate kToday(2026, 12, 25);
// First line of the history file. The tests compare the file byte for byte, so the CR LF is part
// of it, here and after each row.
constexpr char kHeader[] = "date,height_cm,weight_kg,log\r\n";

// VX_TEST_DATA must be a string literal: it is joined to the path when compiling.
QString Fixture(const char* name) {
    return QStringLiteral(VX_TEST_DATA "/../../history/data/import/") + QLatin1String(name);
}

// What the preset dialogs saw.
struct Seen {
    int Files = 0;
    // Raised by each Confirm call, so 0 afterwards means the import stopped before its dialog.
    int Dialogs = 0;
    QStringList Warnings;
};

template <typename T>
T* In(QWidget* w, const char* name) {
    return GuiTest::Control<T>(w, name);
}

}  // namespace

class TestImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ctrlIImportsAndTheHistoryShowsIt();
    void fromTheHistoryWindowToo();
    void ctrlZUndoesTheWholeImport();
    void dialogChoices();
    void dayOrderAsked();
    void cancelChangesNothing();
    void unreadableFileSaidSo();
    void inTheContextMenu();

private:
    // Seams that answer with `file` and run `confirm` on the dialog.
    void Preset(const QString& file, std::function<bool(ImportDialog&)> confirm) {
        ImportSeams seams;
        // The seams outlive this call, so they hold the counts by shared pointer and `file` and
        // `confirm` as copies. What a test's own `confirm` captures by reference must still live
        // when the import runs.
        auto seen = m_seen;
        seams.AskFile = [seen, file](QWidget*) {
            ++seen->Files;
            return file;
        };
        seams.Confirm = [seen, confirm](ImportDialog& d) {
            ++seen->Dialogs;
            return confirm(d);
        };
        seams.Warn = [seen](QWidget*, const QString& text) { seen->Warnings << text; };
        m_window->Menu()->ImportDialogs = seams;
        // The history window has seams of its own, and there may be no such window yet. A test
        // that imports from it opens it first and calls Preset after.
        if (frmHistory* h = m_window->Menu()->HistoryWindow()) h->ImportDialogs = seams;
    }
    // The user's press of 匯入, usable as a `confirm` by itself. A click on a disabled button does
    // nothing, so that case answers false at once; otherwise the dialog's result tells whether the
    // click accepted it.
    static bool ClickImport(ImportDialog& d) {
        if (!d.ImportButton()->isEnabled()) return false;
        d.ImportButton()->click();
        return d.result() == QDialog::Accepted;
    }

    // Declared before the window, so that the window is destroyed first even without cleanup().
    std::unique_ptr<GuiTest::ScopedCurrentDir> m_dir;
    std::unique_ptr<frmVorn> m_window;
    std::shared_ptr<Seen> m_seen;
};

void TestImport::init() {
    // The directory comes first: the log, the window's files and the tests' own are all named
    // relative to it.
    m_dir = std::make_unique<GuiTest::ScopedCurrentDir>();
    // One day, in place before the window is made. Its height, 168, is the one that imported rows
    // without a height get in most tests below.
    QVERIFY(TestFiles::WriteFile(kWeightLogFile,
                                 TestFiles::DaysLogFile({{"2021/04/22", "168", "69"}})));
    m_window = std::make_unique<frmVorn>();
    m_window->Today = [] { return kToday; };
    m_seen = std::make_shared<Seen>();
    m_window->show();
    // Shortcuts work in the active window, and the tests begin with one.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestImport::cleanup() {
    // Looked for while the window still lives; then the window goes before the directory its files
    // are in.
    GuiTest::FailOnStrayModal();
    m_window.reset();
    m_dir.reset();
}

void TestImport::ctrlIImportsAndTheHistoryShowsIt() {
    QString form;
    QString columns;
    QString counts;
    // The texts are copied out because the dialog is there only during the call. QCOMPARE returns
    // without a value when it fails, which a lambda returning bool cannot do, so the checks wait
    // until after the key.
    Preset(Fixture("openscale-old.csv"), [&](ImportDialog& d) {
        form = In<QLabel>(&d, "lblForm")->text();
        columns = In<QLabel>(&d, "lblColumns")->text();
        counts = In<QLabel>(&d, "lblCounts")->text();
        return ClickImport(d);
    });
    QTest::keyClick(m_window.get(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(m_seen->Dialogs, 1);
    QCOMPARE(form, QStringLiteral("格式：UTF-8，逗號分隔，有標題列，日期 yyyy-mm-dd"));
    QCOMPARE(columns,
             QStringLiteral("欄位：日期：dateTime（第 1 欄）、體重（公斤）：weight（第 2 欄）"));
    QCOMPARE(counts, QStringLiteral("將新增 3 筆，已存在 0 筆，不同 0 筆，無法讀取 0 筆"));
    // There was no history file before. The log's own day, 04-22, is written with the three
    // imported ones, in date order, all with height 168 and log 1.
    QCOMPARE(ReadFile(kHistoryFile), QByteArray(kHeader) +
                                         "2021-04-18,168,69.6,1\r\n2021-04-19,168,69.35,1\r\n"
                                         "2021-04-21,168,69.1,1\r\n2021-04-22,168,69,1\r\n");
    frmHistory* history = m_window->Menu()->HistoryWindow();
    QVERIFY(history);
    QVERIFY(history->isVisible());
    // All four days of the log, the imported ones with them, whatever the range was.
    QCOMPARE(history->findChild<QComboBox*>(QStringLiteral("cboRange"))->currentText(),
             QStringLiteral("全部"));
    QCOMPARE(history->Shown().Entries.size(), std::size_t(4));
    QVERIFY(m_seen->Warnings.isEmpty());
}

void TestImport::fromTheHistoryWindowToo() {
    QTest::keyClick(m_window.get(), Qt::Key_H, Qt::ControlModifier);
    frmHistory* history = m_window->Menu()->HistoryWindow();
    QVERIFY(history);
    QVERIFY(QTest::qWaitForWindowExposed(history));
    // Only now, with the history window open, does Preset reach that window's seams too.
    Preset(Fixture("hwdata.csv"), ClickImport);
    history->activateWindow();
    // A shortcut reaches the active window only.
    QVERIFY(QTest::qWaitForWindowActive(history));
    QTest::keyClick(history, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(m_seen->Dialogs, 1);
    // The row has height 165, not the 168 of the log.
    QVERIFY(ReadFile(kHistoryFile).contains("2026-12-20,165,61.5,"));
}

// One step: Ctrl+Z in the history window puts both files back, Ctrl+Y brings it again.
void TestImport::ctrlZUndoesTheWholeImport() {
    // 04-18 stands at 70 here and at 69.6 in the imported file, so with chkReplace ticked the
    // import both changes a day and adds two. Undo then has to bring back an old value as well as
    // drop new rows.
    QVERIFY(TestFiles::WriteFile(kHistoryFile, QByteArray(kHeader) + "2021-04-18,168,70,1\r\n"
                                                                     "2021-04-22,168,69,1\r\n"));
    QVERIFY(TestFiles::WriteFile(
        kWeightLogFile,
        TestFiles::DaysLogFile({{"2021/04/22", "168", "69"}, {"2021/04/18", "168", "70"}})));
    const QByteArray before = ReadFile(kHistoryFile);
    const QByteArray log = ReadFile(kWeightLogFile);
    Preset(Fixture("openscale-old.csv"), [](ImportDialog& d) {
        In<QCheckBox>(&d, "chkReplace")->setChecked(true);
        return ClickImport(d);
    });
    QTest::keyClick(m_window.get(), Qt::Key_I, Qt::ControlModifier);
    const QByteArray imported = ReadFile(kHistoryFile);
    QCOMPARE(imported, QByteArray(kHeader) +
                           "2021-04-18,168,69.6,1\r\n2021-04-19,168,69.35,1\r\n"
                           "2021-04-21,168,69.1,1\r\n2021-04-22,168,69,1\r\n");
    QVERIFY(ReadFile(kWeightLogFile) != log);  // the import reached the log's 30 newest
    frmHistory* window = m_window->Menu()->HistoryWindow();
    // The import began in the main window, and Ctrl+Z must go to the history window.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ReadFile(kHistoryFile), before);
    QCOMPARE(ReadFile(kWeightLogFile), log);
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(ReadFile(kHistoryFile), imported);
}

// The log, the height and the replace choice change what the import would do.
void TestImport::dialogChoices() {
    QVERIFY(TestFiles::WriteFile(
        kHistoryFile, QByteArray(kHeader) + "2021-04-18,168,70,1\r\n2021-04-19,150,45,2\r\n"));
    // The same day as log 2's row, so the two files agree; the dialog should start on log 2 with
    // its height, 150.
    QVERIFY(TestFiles::WriteFile(kWeightLogFile,
                                 TestFiles::DaysLogFile({{"2021/04/19", "150", "45"}})));
    Preset(Fixture("openscale-old.csv"), [](ImportDialog& d) {
        auto* log = In<QComboBox>(&d, "cboLog");
        auto* height = In<QLineEdit>(&d, "txtHeight");
        auto* counts = In<QLabel>(&d, "lblCounts");
        auto* problem = In<QLabel>(&d, "lblProblem");
        QStringList items;
        for (int i = 0; i < log->count(); ++i) items << log->itemText(i);
        // Each check sits in a small lambda of its own, since the macro's bare return does not fit
        // one returning bool. A failed check leaves only that small lambda: the test is marked as
        // failed, but the steps after it still run.
        [&] { QCOMPARE(items, (QStringList{"紀錄檔 1", "紀錄檔 2（目前）", "新的紀錄檔 3"})); }();
        [&] { QCOMPARE(log->currentText(), QStringLiteral("紀錄檔 2（目前）")); }();
        [&] { QCOMPARE(height->text(), QStringLiteral("150")); }();
        log->setCurrentIndex(0);
        [&] { QCOMPARE(height->text(), QStringLiteral("168")); }();
        // Counted against log 1 alone: 04-18 differs (70 there, 69.6 in the file), while 04-19 and
        // 04-21 are new. The row of 04-19 in log 2 does not count.
        [&] {
            QCOMPARE(counts->text(),
                     QStringLiteral("將新增 2 筆，已存在 0 筆，不同 1 筆，無法讀取 0 筆"));
        }();
        In<QCheckBox>(&d, "chkReplace")->setChecked(true);
        [&] {
            QCOMPARE(
                counts->text(),
                QStringLiteral("將新增 2 筆，已存在 0 筆，不同 1 筆（取代 1 筆），無法讀取 0 筆"));
        }();
        // A new log has no height of its own: one must be typed.
        log->setCurrentIndex(2);
        [&] { QVERIFY(height->text().isEmpty()); }();
        [&] { QVERIFY(!d.ImportButton()->isEnabled()); }();
        [&] {
            QCOMPARE(problem->text(),
                     QStringLiteral("第 2 行沒有身高，紀錄檔 3 也沒有身高可用：請指定身高"));
        }();
        QTest::keyClicks(height, QStringLiteral("300"));
        [&] { QCOMPARE(problem->text(), QStringLiteral("身高必須在 135 到 210 公分之間")); }();
        // Typed keys add to what is there, so 300 has to go first.
        height->clear();
        QTest::keyClicks(height, QStringLiteral("17a5"));  // the letter is refused
        [&] { QCOMPARE(height->text(), QStringLiteral("175")); }();
        return ClickImport(d);
    });
    QTest::keyClick(m_window.get(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(m_seen->Dialogs, 1);
    // The replace box is still ticked, but log 3 had no days, so nothing is replaced. 04-18 and
    // 04-19 now have two rows each, one per log, ordered by day and then by log.
    QCOMPARE(ReadFile(kHistoryFile), QByteArray(kHeader) +
                                         "2021-04-18,168,70,1\r\n2021-04-18,175,69.6,3\r\n"
                                         "2021-04-19,150,45,2\r\n2021-04-19,175,69.35,3\r\n"
                                         "2021-04-21,175,69.1,3\r\n");
    // The window shows the new log, all of it.
    frmHistory* history = m_window->Menu()->HistoryWindow();
    QCOMPARE(history->findChild<QComboBox*>(QStringLiteral("cboLog"))->currentText(),
             QStringLiteral("紀錄檔 3"));
    QCOMPARE(history->Shown().Entries.size(), std::size_t(3));
}

void TestImport::dayOrderAsked() {
    // No number before the year is above 12, so both orders give real dates: 1/2 is 2 January or 1
    // February.
    QVERIFY(TestFiles::WriteFile(QStringLiteral("us.csv"), "1/2/2024,60\n3/4/2024,61\n"));
    Preset(QStringLiteral("us.csv"), [](ImportDialog& d) {
        auto* order = In<QComboBox>(&d, "cboOrder");
        // isVisible() would also need the dialog itself to be on the screen; isHidden() asks about
        // the box alone.
        [&] { QVERIFY(!order->isHidden()); }();
        [&] { QVERIFY(!d.ImportButton()->isEnabled()); }();
        [&] {
            QCOMPARE(In<QLabel>(&d, "lblProblem")->text(),
                     QStringLiteral("無法判斷日期是日/月/年還是月/日/年，請選擇日期順序"));
        }();
        order->setCurrentIndex(2);  // 月/日/年
        [&] {
            QCOMPARE(In<QLabel>(&d, "lblForm")->text(),
                     QStringLiteral("格式：UTF-8，逗號分隔，無標題列，日期 m/d/yyyy"));
        }();
        return ClickImport(d);
    });
    QTest::keyClick(m_window.get(), Qt::Key_I, Qt::ControlModifier);
    // Month first: 1/2/2024 became 2024-01-02, where day first would give 2024-02-01. The file has
    // no height, so 168 comes from the log.
    QVERIFY(ReadFile(kHistoryFile).contains("2024-01-02,168,60,1\r\n2024-03-04,168,61,1\r\n"));
}

void TestImport::cancelChangesNothing() {
    const QByteArray log = ReadFile(kWeightLogFile);
    Preset(Fixture("pounds.csv"), [](ImportDialog& d) {
        // One unreadable line does not stop the import: it is listed, and the rest could still go
        // in.
        [&] { QVERIFY(d.ImportButton()->isEnabled()); }();
        [&] {
            QCOMPARE(In<QPlainTextEdit>(&d, "txtLines")->toPlainText(),
                     QStringLiteral("第 4 行：體重 0 不在 25 到 250 公斤之間"));
        }();
        // Stands for the user cancelling.
        return false;
    });
    QTest::keyClick(m_window.get(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(m_seen->Dialogs, 1);
    // init() writes no history file, so one found here would come from the cancelled import.
    QVERIFY(!QFile::exists(kHistoryFile));
    QCOMPARE(ReadFile(kWeightLogFile), log);
}

void TestImport::unreadableFileSaidSo() {
    // The length is given because the text holds two zero bytes; without it the array would end at
    // the first, after four bytes.
    QVERIFY(TestFiles::WriteFile(QStringLiteral("picture.csv"), QByteArray("\x89PNG\0\0", 6)));
    Preset(QStringLiteral("picture.csv"), ClickImport);
    QTest::keyClick(m_window.get(), Qt::Key_I, Qt::ControlModifier);
    // The file is refused before the dialog, with a single warning instead.
    QCOMPARE(m_seen->Dialogs, 0);
    QCOMPARE(
        m_seen->Warnings,
        QStringList{QStringLiteral("無法讀取 picture.csv，紀錄未匯入!!\r\n原因：這不是文字檔")});
    QVERIFY(!QFile::exists(kHistoryFile));
}

void TestImport::inTheContextMenu() {
    QAction* action = m_window->Menu()->ImportAction();
    QCOMPARE(action->text(), QStringLiteral("匯入紀錄…"));
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    bool seen = false;
    // Set up before the key that opens the menu. `seen` turns true only after both checks passed,
    // so a menu that never opens fails the test as well.
    GuiTest::OnNextPopup([&](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        QVERIFY(menu);
        // The very action object is looked for, not one with the same text.
        QVERIFY(menu->actions().contains(action));
        seen = true;
        // Closed here, so that no popup stays open for the steps after it.
        menu->close();
    });
    QTest::keyClick(m_window.get(), Qt::Key_Menu);
    // Keeps handling events while it waits, as the menu may open only after keyClick has returned.
    QTRY_VERIFY(seen);
    // And in the history window, in its chart's menu.
    QTest::keyClick(m_window.get(), Qt::Key_H, Qt::ControlModifier);
    frmHistory* history = m_window->Menu()->HistoryWindow();
    QVERIFY(history);
    // The same object again, so both menus share one text, shortcut and state.
    QVERIFY(history->Chart()->actions().contains(action));
}

VX_GUI_TEST_MAIN(TestImport)
#include "tst_import.moc"
