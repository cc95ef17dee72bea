// SPDX-License-Identifier: GPL-3.0-or-later
// The history window's table changes the record through its keys: F2, Enter, Delete, Insert,
// Ctrl+Z and Ctrl+Y, with both files checked after each step.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include "history/widgets/frmHistory.h"
#include "support/GuiTest.h"
#include "weightlog/RecordChange.h"

namespace {

// Drives a real history window offscreen by key and mouse events and checks the table's cells
// against the bytes of the two record files. Qt Test runs init before each test function and
// cleanup after it, so a test starts from a freshly written record, a new window and empty
// question and warning lists. A typical test takes a snapshot of both files, sends a key, then
// compares cells, files and the recorded messages. The window's clock, question box, warning box
// and log chooser are replaceable functions, which lets a test fix today's date and answer without
// a person. Dialogs that do open are handled by a callback registered before the key that opens
// them.
const QDate kToday(2027, 1, 3);

// Log 1 of 60 daily entries up to today, today's a 26.2 typo; a son's log 2 of one day.
void WriteRecord(int days = 60) {
    std::vector<HistoryEntry> entries;
    for (int d = days - 1; d >= 0; --d) {
        // Weights repeat every four days, so the value of a day can be worked out: d = 1 gives
        // 62.25, d = 3 gives 62.75, d = 4 gives 62 again. The long table test relies on this for
        // its oldest row.
        entries.push_back({kToday.addDays(-d), 170, d == 0 ? 26.2f : 62.0f + float(d % 4) / 4, 1});
    }
    // Log 1 holds this same date with the default 60 days, 14 days before today, so the record has
    // one date in two logs. The entry goes to the history file alone, since the weight log file is
    // built from log 1.
    entries.push_back({QDate(2026, 12, 20), 150, 45, 2});
    QVERIFY(TestFiles::WriteFile(kHistoryFile, HistoryBytes(entries)));
    QVERIFY(TestFiles::WriteFile(kWeightLogFile, WeightLogBytes(NewestOf(entries, 1))));
}

// Declaring a Files object takes the snapshot: the member initialisers read both files at that
// moment. The order of declarations among the steps of a test therefore matters, and a temporary
// Files() compares the present state with an earlier one, byte for byte.
struct Files {
    QByteArray History = TestFiles::ReadFile(kHistoryFile);
    QByteArray Log = TestFiles::ReadFile(kWeightLogFile);
    friend bool operator==(const Files&, const Files&) = default;
};

// hwdata.csv is the current log's newest 30 of hwhistory.csv.
bool Agree() {
    const HistoryRead read = ReadHistory();
    return read.Ok &&
           TestFiles::ReadFile(kWeightLogFile) == WeightLogBytes(NewestOf(read.Entries, 1));
}

}  // namespace

class TestHistoryEdit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editDeleteUndoRedoByKeys();
    void refusedEditsLeaveBothFiles_data();
    void refusedEditsLeaveBothFiles();
    void escCancelsAndEnterEdits();
    void deleteAsksWithNoAsDefault();
    void addThroughTheDialog();
    void failedSaveNamesTheFile();
    void placeAndSelectionKept();
    void futureEntriesMarked();
    void moveToAnotherLog();
    void unreadableHistoryOffersNoChanges();
    void longTableReachesEveryEntry();
    void longTableChangesPastTheFetchedRows();

private:
    // 2,500 days under 全部: more than the table fetches at first.
    void ShowLong() {
        WriteRecord(kLongDays);
        m_window->Reload();
        // QComboBox signals no change when it is given the index it already has. Going through
        // index 1 first makes index 3 a real change, which starts the table again from its first
        // rows.
        GuiTest::Control<QComboBox>(m_window.get(), "cboRange")->setCurrentIndex(1);
        GuiTest::Control<QComboBox>(m_window.get(), "cboRange")->setCurrentIndex(3);  // 全部
    }
    static constexpr int kLongDays = 2500;
    // Gives the text as shown, by table position: row 0 is the newest entry, and columns 0, 1 and
    // 2 are date, height and weight.
    QString Cell(int row, int column) const {
        return m_table->model()->index(row, column).data().toString();
    }
    // Needs a cell editor already opened by F2 or a double click. It waits for the editor to
    // appear, replaces its text, presses Enter and waits until the editor is gone, so that a
    // caller can check cells and files straight after.
    void Type(const QString& text) {
        // Offscreen, a second editor does not always get the focus: found as the view's child.
        QLineEdit* box = nullptr;
        QTRY_VERIFY2((box = m_table->findChild<QLineEdit*>()), "no cell editor");
        box->selectAll();
        // The old text is removed by a key of its own because the new text may be empty. Without
        // it, the "empty weight" row would type nothing and Enter would commit the old value.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        // The view commits an editor's text once the key is handled.
        QTRY_VERIFY(!m_table->findChild<QLineEdit*>());
    }
    // Moves the current cell through the view. Tests that need several rows, or a selection apart
    // from the current cell, use the selection model instead.
    void Select(int row, int column) {
        m_table->setFocus();
        m_table->setCurrentIndex(m_table->model()->index(row, column));
    }

    // Declared before the window, and so destroyed after it should the members ever go without
    // cleanup.
    std::unique_ptr<GuiTest::ScopedCurrentDir> m_dir;
    std::unique_ptr<frmHistory> m_window;
    // Belongs to m_window and is looked up again in init; it must not be used once cleanup has
    // destroyed the window.
    QTableView* m_table = nullptr;
    // Counts questions only, while m_warnings collects the texts of questions and warnings
    // together in the order they came.
    int m_asked = 0;
    // The reply given to every question while the recorder from init is in place; true means yes.
    bool m_answer = true;
    QStringList m_warnings;
};

// The order matters: the directory must be current before the record is written, and the clock and
// message functions must be set before Reload and before a key can need them. A real message box
// would wait for a click that never comes.
void TestHistoryEdit::init() {
    m_dir = std::make_unique<GuiTest::ScopedCurrentDir>();
    WriteRecord();
    m_window = std::make_unique<frmHistory>([] { return HistoryChart::Method{}; });
    m_window->Today = [] { return kToday; };
    m_asked = 0;
    m_answer = true;
    m_warnings.clear();
    m_window->Ask = [this](QWidget*, const QString& text) {
        ++m_asked;
        m_warnings << text;
        return m_answer;
    };
    // Warnings raised through the Dialog member land in the same list as the questions, which is
    // how failedSaveNamesTheFile sees the question and the warning one after the other.
    m_window->Dialog.Warn = [this](QWidget*, const QString& text) { m_warnings << text; };
    m_window->Reload();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_table = GuiTest::Control<QTableView>(m_window.get(), "tblEntries");
}

// A dialog left open by a test is reported here, in the test that caused it. The window goes
// before the directory it reads from and writes to.
void TestHistoryEdit::cleanup() {
    GuiTest::FailOnStrayModal();
    m_window.reset();
    m_dir.reset();
}

// Makes two changes, an edit and a delete of two rows, then walks the undo stack down and up
// again, comparing with the snapshots "before" and "edited" at each stop.
void TestHistoryEdit::editDeleteUndoRedoByKeys() {
    const Files before;
    QCOMPARE(Cell(0, 2), QStringLiteral("26.2"));
    // F2 on today's weight, 62, Enter.
    Select(0, 2);
    QTest::keyClick(m_table, Qt::Key_F2);
    Type(QStringLiteral("62"));
    QCOMPARE(Cell(0, 2), QStringLiteral("62"));
    QVERIFY(TestFiles::ReadFile(kWeightLogFile).startsWith("1,2027/01/03,170,62\r\n"));
    QVERIFY(TestFiles::ReadFile(kHistoryFile).contains("2027-01-03,170,62,1\r\n"));
    QVERIFY(Agree());
    const Files edited;

    // Delete two rows, 是.
    m_table->setFocus();
    // Rows 1 and 3 are 2027-01-02 and 2026-12-31, chosen apart so that a delete taking a
    // continuous range would also lose 2027-01-01. That day must survive and move up to row 1.
    m_table->selectionModel()->select(
        m_table->model()->index(1, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->selectionModel()->select(m_table->model()->index(3, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(m_asked, 1);
    QCOMPARE(m_warnings.last(), QStringLiteral("確定要刪除選取的 2 筆紀錄嗎？"));
    QVERIFY(!TestFiles::ReadFile(kHistoryFile).contains("2027-01-02"));
    QVERIFY(!TestFiles::ReadFile(kHistoryFile).contains("2026-12-31"));
    QVERIFY(!TestFiles::ReadFile(kWeightLogFile).contains("2027/01/02"));
    QVERIFY(Agree());
    QCOMPARE(Cell(1, 0), QStringLiteral("2027/01/01"));

    // Ctrl+Z twice: back to the start, byte for byte; Ctrl+Y and Ctrl+Shift+Z redo.
    QTest::keyClick(m_table, Qt::Key_Z, Qt::ControlModifier);
    // One undo restores both deleted rows, so a delete of several rows is a single step on the
    // stack.
    QVERIFY(Files() == edited);
    QCOMPARE(Cell(1, 0), QStringLiteral("2027/01/02"));
    // Sent to the window and not the table: the shortcut must work from either.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Files() == before);
    QCOMPARE(Cell(0, 2), QStringLiteral("26.2"));
    QTest::keyClick(m_table, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Files() == edited);
    QTest::keyClick(m_table, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!TestFiles::ReadFile(kHistoryFile).contains("2027-01-02"));
    QVERIFY(Agree());
    // Nothing more to redo: the key does nothing.
    const Files done;
    QTest::keyClick(m_table, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Files() == done);
    // The single message is the delete question from above. Undo and redo neither ask nor warn,
    // even with nothing left to redo.
    QVERIFY(m_warnings.size() == 1);
}

// Each row is a column to edit, the text to type and the refusal expected. All are tried on row 0,
// today's entry in log 1, so "already held" uses yesterday's date, which row 1 has.
void TestHistoryEdit::refusedEditsLeaveBothFiles_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("300 kg") << 2 << "300"
                            << "體重必須在 25 到 250 公斤之間";
    QTest::newRow("empty weight") << 2 << ""
                                  << "體重必須在 25 到 250 公斤之間";
    // The letter never reaches the box, which leaves it empty, so the refusal is the same as for
    // the empty weight.
    QTest::newRow("a letter, typed, is dropped") << 2 << "a"
                                                 << "體重必須在 25 到 250 公斤之間";
    QTest::newRow("height 300") << 1 << "300"
                                << "身高必須在 135 到 210 公分之間";
    QTest::newRow("date after today") << 0 << "2027/01/04"
                                      << "日期不可晚於今天";
    // Typed with hyphens though the table shows slashes: the text must have been read as a date to
    // be recognised as one the log holds.
    QTest::newRow("date already held") << 0 << "2027-01-02"
                                       << "紀錄檔 1 已有 2027-01-02 的資料";
    QTest::newRow("date with a letter") << 0 << "2027/0l/02"
                                        << "日期無法讀取，請輸入 yyyy/mm/dd 或 yyyy-mm-dd";
}

void TestHistoryEdit::refusedEditsLeaveBothFiles() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    const Files before;
    const QString cell = Cell(0, column);
    Select(0, column);
    QTest::keyClick(m_table, Qt::Key_F2);
    Type(text);
    // A refused edit must leave no trace: files unchanged, the cell back to its old text, and the
    // reason shown in a label below the table instead of a message box.
    QVERIFY(Files() == before);
    QCOMPARE(Cell(0, column), cell);
    QCOMPARE(m_window->Refusal(), refusal);
    auto* label = GuiTest::Control<QLabel>(m_window.get(), "lblRefusal");
    QVERIFY(label->isVisible());
    QVERIFY(label->geometry().top() >= m_table->geometry().bottom());
    // The next change clears it.
    Select(1, 2);
    QTest::keyClick(m_table, Qt::Key_F2);
    Type(QStringLiteral("61"));
    QVERIFY(m_window->Refusal().isEmpty());
    QCOMPARE(Cell(1, 2), QStringLiteral("61"));
}

// Covers the ways into and out of a cell editor: Enter opens it, Esc drops the typed text without
// a save, and a double click opens it on the date.
void TestHistoryEdit::escCancelsAndEnterEdits() {
    const Files before;
    Select(0, 2);
    QTest::keyClick(m_table, Qt::Key_Return);
    // Looks for the editor by focus, not as a child as Type does, because Enter must also leave
    // the user able to type at once.
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(box, "Enter opened no editor");
    box->selectAll();
    QTest::keyClicks(box, "70");
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY(!m_table->findChild<QLineEdit*>());
    QVERIFY(m_window->isVisible());  // Esc left the cell, not the window
    QCOMPARE(Cell(0, 2), QStringLiteral("26.2"));
    QVERIFY(Files() == before);
    // Six characters do not fit.
    QCOMPARE(QApplication::focusWidget(), m_table);
    QTest::keyClick(m_table, Qt::Key_F2);
    QTRY_VERIFY((box = m_table->findChild<QLineEdit*>()));
    box->selectAll();
    QTest::keyClicks(box, "62.2555");
    // Seven characters are typed and the first five stay.
    QCOMPARE(box->text(), QStringLiteral("62.25"));
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY(!m_table->findChild<QLineEdit*>());
    QVERIFY(Files() == before);
    // A double click on the date edits it.
    const QRect date = m_table->visualRect(m_table->model()->index(2, 0));
    // The plain click comes first, as with a real mouse, since the view treats a double click as
    // one only on the cell that was last pressed.
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, date.center());
    QTest::mouseDClick(m_table->viewport(), Qt::LeftButton, {}, date.center());
    QTRY_VERIFY(m_table->findChild<QLineEdit*>());
    // The record starts at 2026-11-05, so this date is free and older than all others in log 1.
    // The entry stays in the history but drops out of the newest 30, which is why 2027/01/01
    // disappears from the weight log.
    Type(QStringLiteral("2026-10-01"));
    QVERIFY(TestFiles::ReadFile(kHistoryFile).contains("2026-10-01,170,"));
    QVERIFY(!TestFiles::ReadFile(kWeightLogFile).contains("2027/01/01"));
    QVERIFY(Agree());
}

void TestHistoryEdit::deleteAsksWithNoAsDefault() {
    m_window->Ask = nullptr;
    // init replaced the window's question function by a recorder. A second window, never shown,
    // supplies the standard one, so this test meets the real message box.
    frmHistory standard([] { return HistoryChart::Method{}; });
    m_window->Ask = standard.Ask;
    const Files before;
    Select(0, 0);
    QString question;
    QString defaultButton;
    // Registered before the key press, because the press does not return until the message box is
    // closed.
    GuiTest::OnNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        question = box->windowTitle() + QLatin1Char('|') + box->text();
        defaultButton = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);  // the default: 否
    });
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(question, QStringLiteral("說明|確定要刪除選取的 1 筆紀錄嗎？"));
    QCOMPARE(defaultButton, QStringLiteral("否(&N)"));
    QVERIFY(Files() == before);
    // The closed message box may have taken the activation with it, so the window is made active
    // again before the second attempt.
    QApplication::setActiveWindow(m_window.get());
    Select(0, 0);
    GuiTest::OnNextModal([](QWidget* modal) {
        for (auto* button : modal->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("是(&Y)")) button->click();
        }
    });
    QTest::keyClick(m_table, Qt::Key_Delete);
    QVERIFY(!TestFiles::ReadFile(kHistoryFile).contains("2027-01-03"));
    QVERIFY(Agree());
}

// Runs the add dialog through two refusals and one success in a single opening, which shows that a
// refused Enter keeps the dialog usable.
void TestHistoryEdit::addThroughTheDialog() {
    // Today deleted, then added again by Insert, with 62.
    Select(0, 0);
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(Cell(0, 0), QStringLiteral("2027/01/02"));
    QString date;
    QString height;
    GuiTest::OnNextModal([&](QWidget* modal) {
        QCOMPARE(modal->windowTitle(), QStringLiteral("新增紀錄"));
        auto* day = modal->findChild<QLineEdit*>(QStringLiteral("txtAddDate"));
        // Kept for the check after the dialog closes: with today's entry deleted, the date offered
        // is today again. It also serves to put the valid date back after the refused one.
        date = day->text();
        // A later day is refused, and the dialog stays.
        day->setText(QStringLiteral("2027/01/04"));
        QTest::keyClick(day, Qt::Key_Return);
        QCOMPARE(modal->findChild<QLabel*>(QStringLiteral("lblAddRefusal"))->text(),
                 QStringLiteral("日期不可晚於今天"));
        day->setText(date);
        height = modal->findChild<QLineEdit*>(QStringLiteral("txtAddHeight"))->text();
        auto* weight = modal->findChild<QLineEdit*>(QStringLiteral("txtAddWeight"));
        QTest::keyClicks(weight, "300");
        QTest::keyClick(weight, Qt::Key_Return);
        // Refused: the dialog stays, with the reason.
        QVERIFY(modal->isVisible());
        QCOMPARE(modal->findChild<QLabel*>(QStringLiteral("lblAddRefusal"))->text(),
                 QStringLiteral("體重必須在 25 到 250 公斤之間"));
        weight->clear();
        QTest::keyClicks(weight, "62");
        QTest::keyClick(weight, Qt::Key_Return);
    });
    QTest::keyClick(m_table, Qt::Key_Insert);
    QCOMPARE(date, QStringLiteral("2027/01/03"));
    QCOMPARE(height, QStringLiteral("170"));
    QCOMPARE(Cell(0, 0), QStringLiteral("2027/01/03"));
    QCOMPARE(Cell(0, 2), QStringLiteral("62"));
    QVERIFY(TestFiles::ReadFile(kWeightLogFile).startsWith("1,2027/01/03,170,62\r\n"));
    QVERIFY(Agree());
    // The button does the same; cancelled, nothing changes.
    const Files before;
    GuiTest::OnNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    GuiTest::Control<QPushButton>(m_window.get(), "cmdAdd")->click();
    QVERIFY(Files() == before);
}

void TestHistoryEdit::failedSaveNamesTheFile() {
    // Read-only, the history file can still be loaded and compared, but the save after the delete
    // fails.
    QVERIFY(QFile::setPermissions(kHistoryFile, QFile::ReadOwner));
    const Files before;
    Select(0, 0);
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(m_warnings.size(), 2);  // the question, then the box
    // Only the start is compared, as the message may go on with a reason. The weight log must be
    // unchanged too, so a failed history save may not leave the other file ahead.
    QVERIFY2(m_warnings.last().startsWith(QStringLiteral("無法儲存 hwhistory.csv，紀錄未變更!!")),
             qPrintable(m_warnings.last()));
    QVERIFY(Files() == before);
    QCOMPARE(Cell(0, 2), QStringLiteral("26.2"));
    // Nothing went on the undo stack.
    QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("actUndo"))->isEnabled());
}

// Selection, current cell and scroll position must follow the entries and not the row numbers when
// the window is left and entered again or the files are read again.
void TestHistoryEdit::placeAndSelectionKept() {
    // At its smallest size the window cannot show all 60 rows, so there is something to scroll.
    m_window->resize(m_window->minimumSizeHint());
    // Scrolled down, rows 20 and 21 selected, the current cell on row 21's weight.
    m_table->setFocus();
    m_table->scrollTo(m_table->model()->index(20, 0), QAbstractItemView::PositionAtTop);
    // The first row in view, taken from the top pixel of the viewport. Its date, not its number,
    // is compared later.
    const int top = m_table->rowAt(0);
    QVERIFY(top > 0);
    m_table->selectionModel()->select(
        m_table->model()->index(20, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Select without Clear adds row 21 and keeps row 20 selected, while the current cell moves to
    // row 21.
    m_table->selectionModel()->setCurrentIndex(
        m_table->model()->index(21, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString topDate = Cell(top, 0);
    // Sorted text in yyyy/MM/dd form is also in date order, so first() is the older day, row 21,
    // where the current cell is.
    const auto selected = [this] {
        QStringList dates;
        for (const QModelIndex& i : m_table->selectionModel()->selectedRows())
            dates << Cell(i.row(), 0);
        dates.sort();
        return dates;
    };
    const QStringList chosen = selected();
    QCOMPARE(chosen.size(), 2);
    // A switch to another window and back.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(m_window.get());
    QCOMPARE(selected(), chosen);
    QCOMPARE(Cell(m_table->rowAt(0), 0), topDate);
    // A change above them: today's weight.
    const auto* model = m_table->model();
    // A persistent index is moved by the model along with its row and becomes invalid on a model
    // reset. Comparing it with the current index after Reload shows that rows were updated in
    // place.
    const QPersistentModelIndex current = m_table->currentIndex();
    QVERIFY(m_window->findChild<QAction*>(QStringLiteral("actUndo")));
    HistoryEntry today = ReadHistory().Entries.back();
    QCOMPARE(today.Date, QDate(2027, 1, 3));
    // A recording in the main window: a new entry above, read again.
    std::vector<HistoryEntry> entries = ReadHistory().Entries;
    entries.erase(entries.begin() + std::ptrdiff_t(entries.size() - 2));  // today, log 1
    QVERIFY(TestFiles::WriteFile(kHistoryFile, HistoryBytes(entries)));
    QVERIFY(TestFiles::WriteFile(kWeightLogFile, WeightLogBytes(NewestOf(entries, 1))));
    m_window->Reload();
    QCOMPARE(selected(), chosen);
    QCOMPARE(Cell(m_table->rowAt(0), 0), topDate);
    QCOMPARE(m_table->currentIndex(), QModelIndex(current));
    QCOMPARE(Cell(m_table->currentIndex().row(), 0), chosen.first());
    Q_UNUSED(model);
    // Ctrl+C copies the rows still selected.
    QTest::keyClick(m_table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(m_window->SelectedRowsText().count(QLatin1Char('\n')), 2);
}

// An entry dated after today takes row 0 and the first line of the weight log, pushing today down.
// It must be marked by colour and tooltip and counted in the label, while today's own row carries
// no tooltip.
void TestHistoryEdit::futureEntriesMarked() {
    std::vector<HistoryEntry> entries = ReadHistory().Entries;
    entries.push_back({QDate(2027, 2, 10), 170, 62, 1});
    QVERIFY(TestFiles::WriteFile(kHistoryFile, HistoryBytes(entries)));
    QVERIFY(TestFiles::WriteFile(kWeightLogFile, WeightLogBytes(NewestOf(entries, 1))));
    m_window->Reload();
    const QModelIndex ahead = m_table->model()->index(0, 0);
    QCOMPARE(ahead.data().toString(), QStringLiteral("2027/02/10"));
    QCOMPARE(ahead.data(Qt::ToolTipRole).toString(), QStringLiteral("日期在今天之後"));
    QCOMPARE(ahead.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(192, 0, 0));
    QVERIFY(!m_table->model()->index(1, 0).data(Qt::ToolTipRole).isValid());
    QCOMPARE(GuiTest::Control<QLabel>(m_window.get(), "lblFuture")->text(), QStringLiteral("1 筆"));
    // Deleting it frees today.
    Select(0, 0);
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(GuiTest::Control<QLabel>(m_window.get(), "lblFuture")->text(), QStringLiteral("0 筆"));
    QVERIFY(TestFiles::ReadFile(kWeightLogFile).startsWith("1,2027/01/03,"));
}

void TestHistoryEdit::moveToAnotherLog() {
    // Today's and yesterday's entries belong to the son, whose log holds 2026-12-20 only.
    std::vector<int> offered;
    int next = 0;
    // Stands in for the dialog that picks a log: it notes what was offered and answers 2. With log
    // 1 shown, the list holds log 2 alone, and the number for a new log is 3, one past the
    // highest.
    m_window->ChooseLog = [&](QWidget*, const std::vector<int>& logs, int nextLog) {
        offered = logs;
        next = nextLog;
        return 2;
    };
    const Files before;
    m_table->setFocus();
    m_table->selectionModel()->select(
        m_table->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->selectionModel()->select(m_table->model()->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(m_table, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(offered, std::vector<int>{2});
    QCOMPARE(next, 3);
    // The last field is the log number, so the entry keeps its date, height and weight and changes
    // only its owner. Log 1's newest day is then 2027-01-01.
    QVERIFY(TestFiles::ReadFile(kHistoryFile).contains("2027-01-03,170,26.2,2\r\n"));
    QVERIFY(TestFiles::ReadFile(kHistoryFile).contains("2027-01-02,170,"));
    QVERIFY(TestFiles::ReadFile(kWeightLogFile).startsWith("1,2027/01/01,"));
    QVERIFY(Agree());
    QCOMPARE(Cell(0, 0), QStringLiteral("2027/01/01"));
    QTest::keyClick(m_table, Qt::Key_Z, Qt::ControlModifier);
    // Both moved entries come back by one undo, so the move is a single step, like a delete of
    // several rows.
    QVERIFY(Files() == before);
}

void TestHistoryEdit::unreadableHistoryOffersNoChanges() {
    QByteArray history = TestFiles::ReadFile(kHistoryFile);
    // Month 13 makes the line unreadable. The window was loaded from a good file in init, so
    // Reload has to withdraw changes that were possible a moment ago; saving from a partial read
    // could lose the unread entries.
    history += "2027-13-01,170,62,1\r\n";
    QVERIFY(TestFiles::WriteFile(kHistoryFile, history));
    m_window->Reload();
    const Files before;
    QCOMPARE(m_window->Refusal(), QStringLiteral("歷史紀錄檔無法完整讀取，紀錄無法變更"));
    for (const char* name : {"actEditEntry", "actDeleteEntries", "actAddEntry", "actMoveEntries",
                             "actUndo", "actRedo"}) {
        QVERIFY2(!m_window->findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
    }
    QVERIFY(!GuiTest::Control<QPushButton>(m_window.get(), "cmdAdd")->isEnabled());
    m_table->setFocus();
    QTest::keyClick(m_table, Qt::Key_Insert);
    QTest::keyClick(m_table, Qt::Key_Delete);
    // The keys must be as dead as the disabled actions: no question is asked and neither file is
    // touched.
    QCOMPARE(m_asked, 0);
    QVERIFY(Files() == before);
}

// The table fetches its rows as it is scrolled; what reaches every row or the oldest one
// still does: Ctrl+A with Ctrl+C, Ctrl+End, a scroll to the end.
void TestHistoryEdit::longTableReachesEveryEntry() {
    ShowLong();
    const auto* model = m_table->model();
    // The first batch is 1000 of the 2500 entries. The model pointer stays in use across the range
    // changes below.
    QCOMPARE(model->rowCount(), 1000);
    QCOMPARE(Cell(0, 0), QStringLiteral("2027/01/03"));
    // A screen reader hears every entry counted, not only the rows fetched.
    QCOMPARE(m_table->accessibleDescription(), QStringLiteral("共 2500 筆"));
    // The oldest of 2500 days is 2499 days before today. As 2499 % 4 is 3, its weight is 62.75,
    // the value expected at the end of the copied text.
    const QString oldest = kToday.addDays(1 - kLongDays).toString(QStringLiteral("yyyy/MM/dd"));

    m_table->setFocus();
    QTest::keyClick(m_table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_table, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied.count(QLatin1Char('\n')), kLongDays);
    QVERIFY(copied.startsWith(QStringLiteral("2027-01-03\t170\t26.2\n")));
    QVERIFY(copied.endsWith(QString(oldest).replace(QLatin1Char('/'), QLatin1Char('-')) +
                            QStringLiteral("\t170\t62.75\n")));

    // Another range and back: the first rows only, again.
    GuiTest::Control<QComboBox>(m_window.get(), "cboRange")->setCurrentIndex(1);
    QCOMPARE(model->rowCount(), 90);
    QCOMPARE(m_table->accessibleDescription(), QStringLiteral("共 90 筆"));
    GuiTest::Control<QComboBox>(m_window.get(), "cboRange")->setCurrentIndex(3);
    QCOMPARE(model->rowCount(), 1000);
    Select(0, 0);
    QTest::keyClick(m_table, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Cell(m_table->currentIndex().row(), 0), oldest);
    // Ctrl+End has to bring in the remaining rows first; stopping at the last fetched one would
    // give row 999.
    QCOMPARE(m_table->currentIndex().row(), kLongDays - 1);
    QVERIFY(m_table->viewport()->rect().contains(m_table->visualRect(m_table->currentIndex())));

    // Page Down from the last rows fetched goes on past them.
    GuiTest::Control<QComboBox>(m_window.get(), "cboRange")->setCurrentIndex(1);
    GuiTest::Control<QComboBox>(m_window.get(), "cboRange")->setCurrentIndex(3);
    QCOMPARE(model->rowCount(), 1000);
    Select(995, 0);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(m_table, Qt::Key_PageDown);
        // Lets the view lay out newly fetched rows, so that the next Page Down has somewhere to go
        // beyond row 999.
        QCoreApplication::processEvents();
    }
    QVERIFY2(m_table->currentIndex().row() > 1000,
             qPrintable(Cell(m_table->currentIndex().row(), 0)));

    // Dragged to the end, the table asks for more rows until the oldest.
    GuiTest::Control<QComboBox>(m_window.get(), "cboRange")->setCurrentIndex(1);
    GuiTest::Control<QComboBox>(m_window.get(), "cboRange")->setCurrentIndex(3);
    QCOMPARE(model->rowCount(), 1000);
    QScrollBar* bar = m_table->verticalScrollBar();
    // With batches of 1000 the count goes 1000, 2000, 2500, two jumps to the end. The limit of 5
    // ends the loop if fetching stops, and the count check below then fails.
    for (int i = 0; i < 5 && model->rowCount() < kLongDays; ++i) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();  // the view lays the new rows out
    }
    QCOMPARE(model->rowCount(), kLongDays);
    QCOMPARE(Cell(kLongDays - 1, 0), oldest);
}

// A delete of the last row fetched makes the next one current, and an added day older than
// every fetched row is selected in view.
void TestHistoryEdit::longTableChangesPastTheFetchedRows() {
    ShowLong();
    QCOMPARE(m_table->model()->rowCount(), 1000);
    // Scrolled to the end once: one more batch.
    m_table->setFocus();
    m_table->scrollToBottom();
    QCOMPARE(m_table->model()->rowCount(), 2000);
    // Made current without a scroll to it, which would fetch more.
    m_table->setAutoScroll(false);
    m_table->scrollToTop();
    m_table->selectionModel()->setCurrentIndex(
        m_table->model()->index(1999, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QDate last = kToday.addDays(-1999);
    QCOMPARE(Cell(1999, 0), last.toString(QStringLiteral("yyyy/MM/dd")));
    QCOMPARE(m_table->model()->rowCount(), 2000);
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(m_asked, 1);
    QVERIFY(!TestFiles::ReadFile(kHistoryFile)
                 .contains(last.toString(QStringLiteral("yyyy-MM-dd,")).toLatin1()));
    // Row 1999 now holds the day 2000 days before today, an entry not yet fetched when Delete was
    // pressed. The selection must have moved there too, as exactly one row.
    QCOMPARE(m_table->currentIndex().row(), 1999);
    QCOMPARE(Cell(1999, 0), kToday.addDays(-2000).toString(QStringLiteral("yyyy/MM/dd")));
    QCOMPARE(m_table->selectionModel()->selectedRows().size(), 1);

    // That is 2510 days before today, 11 days older than the record's oldest, so the new entry
    // belongs at the very end, past the rows fetched so far.
    const QDate added = kToday.addDays(-kLongDays - 10);
    GuiTest::OnNextModal([&](QWidget* modal) {
        modal->findChild<QLineEdit*>(QStringLiteral("txtAddDate"))
            ->setText(added.toString(QStringLiteral("yyyy/MM/dd")));
        auto* weight = modal->findChild<QLineEdit*>(QStringLiteral("txtAddWeight"));
        QTest::keyClicks(weight, "64");
        QTest::keyClick(weight, Qt::Key_Return);
    });
    Select(0, 0);
    QTest::keyClick(m_table, Qt::Key_Insert);
    QVERIFY(
        TestFiles::ReadFile(kHistoryFile)
            .contains(added.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + ",170,64,1\r\n"));
    const QModelIndex current = m_table->currentIndex();
    QCOMPARE(current.row(), kLongDays - 1);  // one deleted, one added
    QCOMPARE(Cell(current.row(), 0), added.toString(QStringLiteral("yyyy/MM/dd")));
    QCOMPARE(Cell(current.row(), 2), QStringLiteral("64"));
    // Part of the row in view is enough here, unlike the Ctrl+End check, which wants the whole
    // cell.
    QVERIFY(m_table->viewport()->rect().intersects(m_table->visualRect(current)));
}

// The .moc include has to stay at the end: the Q_OBJECT class is declared in a .cpp file, so its
// generated code must be compiled here, after the class.
VX_GUI_TEST_MAIN(TestHistoryEdit)
#include "tst_historyedit.moc"
