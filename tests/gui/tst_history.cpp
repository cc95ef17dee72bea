// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's context menu and shortcuts, the export, the saved charts and the history
// window, driven through the real windows.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

#include <sys/stat.h>

#include "chart/widgets/ChartFile.h"
#include "chart/widgets/ChartPicture.h"
#include "chart/widgets/ChartSurface.h"
#include "history/widgets/HistoryChartView.h"
#include "history/widgets/frmHistory.h"
#include "mainwindow/MainMenu.h"
#include "mainwindow/frmVorn.h"
#include "settings/Star.h"
#include "support/GuiTest.h"
#include "widgets/SaveDialog.h"

#include <unistd.h>

using TestFiles::ReadFile;

namespace {

// Pinned so that file names and recorded dates can be compared literally. It lies five days after
// the newest entry of kLog, which lets a test tell a range that ends today from one that ends at
// the last weighing.
const QDate kToday(2026, 12, 25);

// The fixture's log 2, as hwdata.csv holds it: newest first.
const QByteArray kLog = TestFiles::DaysLogFile({{"2026/12/20", "160", "53.5"},
                                                {"2026/12/02", "160", "54.1"},
                                                {"2026/12/01", "160", "53.9"},
                                                {"2026/11/20", "160", "54.2"},
                                                {"2026/10/10", "160", "54.8"},
                                                {"2026/10/02", "160", "55.4"},
                                                {"2026/10/01", "160", "55"}});

// What a preset dialog was asked and what it answered.
struct DialogLog {
    // Counts the questions, so a test can tell a save that was refused before the dialog from one
    // refused after it. It runs on across several Preset calls that share a log, until a test sets
    // it back to 0.
    int Asked = 0;
    QString Proposed;
    QString Filter;
    // Gathers every text passed to Warn, oldest first. A test with several failures clears it in
    // between, or the sizes would add up.
    QStringList Warnings;
};

// Builds a dialog that opens nothing: the question is answered at once with the given path, and an
// empty answer stands for a cancel. Both functions hold the shared log by value, so copies of the
// dialog kept by the menu or the history window still write into a living log.
SaveDialog Preset(std::shared_ptr<DialogLog> log, QString answer) {
    SaveDialog d;
    d.AskName = [log, answer](QWidget*, const QString&, const QString& proposed,
                              const QString& filter, QString*) {
        ++log->Asked;
        log->Proposed = proposed;
        log->Filter = filter;
        return answer;
    };
    d.Warn = [log](QWidget*, const QString& text) { log->Warnings << text; };
    return d;
}

// What this process has mapped: a library the program links is here from the start.
QByteArray Maps() {
    // An unreadable maps file gives an empty array, so a check that a library is in it fails
    // instead of passing by chance.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// Gives nullptr for a popup of another kind, which the callers check before they use the menu.
QMenu* AsMenu(QWidget* popup) {
    return qobject_cast<QMenu*>(popup);
}

// The texts come in menu order, so comparing the whole list checks the order and the number of the
// entries too.
QStringList Texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions()) texts << a->text();
    return texts;
}

}  // namespace

// Qt Test runs init and cleanup around each test function and around each data row, so a row
// starts with a fresh folder, fresh data files and a new main window. The tests then act as a user
// would, by keys, clicks and menu actions, while the preset dialogs answer in place of the file
// dialog and note what was asked. What is checked afterwards is the window, the files on disk and
// that log.
class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuKeysOpenTheMenu_data();
    void menuKeysOpenTheMenu();
    void rightClickOnChartAndResultBox();
    void textBoxesKeepTheirOwnMenu();
    void ctrlHOpensOneHistoryWindow();
    void exportWritesTheHistoryAsItIs();
    void exportFailures();
    void exportTakesTheHistoryAtTheSave();
    void exportOntoWhatIsNoFile_data();
    void exportOntoWhatIsNoFile();
    void saveChartOnlyAfterDrawing();
    void historyWindowRangesAndFigures();
    void historyTableCopiesTsv();
    void historyFollowsARecording();
    void historyTakesNewSettings();
    void historyUnreadableOrEmpty();
    void historyOfNoWeighingRefused();
    void historyChartSaved();
    void historyWindowStandsAlone();
    void historyKeys_data();
    void historyKeys();
    void historyFiguresReadAndTold();
    void historyErrorShownOnceAndReadable();
    void historyChartFocusAndEdges();
    void saveFolders();
    void fileDialogInChinese();
    void noSaveOntoOwnFiles_data();
    void noSaveOntoOwnFiles();

private:
    template <typename T>
    T* Child(const char* name) {
        return GuiTest::Control<T>(m_window.get(), name);
    }
    // Goes by the shortcut on the main window and then takes the window from the menu. The result
    // may be null, so callers verify it first. It also serves when the window exists already: the
    // same one is returned.
    frmHistory* OpenHistory() {
        QTest::keyClick(m_window.get(), Qt::Key_H, Qt::ControlModifier);
        frmHistory* history = m_window->Menu()->HistoryWindow();
        if (history) (void)QTest::qWaitForWindowExposed(history);
        return history;
    }
    QString Figure(frmHistory* w, const char* name) {
        return GuiTest::Control<QLabel>(w, name)->text();
    }

    // Declared before the window, so that it is destroyed after it; the program's data files are
    // named relative to this folder.
    std::unique_ptr<GuiTest::ScopedCurrentDir> m_dir;
    std::unique_ptr<frmVorn> m_window;
    std::shared_ptr<DialogLog> m_dialog;
};

void TestHistory::init() {
    // The folder comes first: the data files below are relative names, and the main window must
    // find them in place when it is made.
    m_dir = std::make_unique<GuiTest::ScopedCurrentDir>();
    QVERIFY(QFile::copy(QStringLiteral(VX_TEST_DATA "/history.csv"), kHistoryFile));
    // QFile::copy takes over the permissions of the source, so a read-only source tree would give
    // a history that the tests cannot rewrite.
    QFile::setPermissions(kHistoryFile, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(TestFiles::WriteFile(kWeightLogFile, kLog));
    m_window = std::make_unique<frmVorn>();
    m_window->Today = [] { return kToday; };
    // A question about a new log would wait for an answer that nobody gives, so an unexpected one
    // ends the run with its reason.
    m_window->AskNewLog = [](QWidget*) -> bool { qFatal("no question expected"); };
    m_dialog = std::make_shared<DialogLog>();
    m_window->show();
    // Keys and shortcuts depend on the active window, so no test starts before the main window is
    // it.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The check for a forgotten modal window comes while the main window still lives. After it the
// window goes before the folder, so that nothing the window does on its way out meets a folder
// already gone.
void TestHistory::cleanup() {
    GuiTest::FailOnStrayModal();
    m_window.reset();
    m_dir.reset();
}

// The rows cover both keys that ask for a context menu, in a line edit, on a button and in the
// read-out box. Key and modifiers travel as int and are cast back in the test.
void TestHistory::menuKeysOpenTheMenu_data() {
    QTest::addColumn<QByteArray>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Menu key in the height box") << QByteArray("txtHigh") << int(Qt::Key_Menu) << 0;
    QTest::newRow("Shift+F10 in the height box")
        << QByteArray("txtHigh") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("Menu key on a button") << QByteArray("cmdRun") << int(Qt::Key_Menu) << 0;
    QTest::newRow("Shift+F10 in the result box")
        << QByteArray("txtAns") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestHistory::menuKeysOpenTheMenu() {
    QFETCH(QByteArray, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto* target = Child<QWidget>(focus.constData());
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    bool seen = false;
    // Set up before the key is sent, since the key itself opens the popup. A failed check inside
    // this function returns from the function alone: seen then stays false and the wait further
    // down reports it.
    GuiTest::OnNextPopup([&](QWidget* popup) {
        QMenu* menu = AsMenu(popup);
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("MainMenu"));
        QCOMPARE(Texts(menu),
                 (QStringList{"歷史紀錄…", "匯出歷史紀錄…", "匯入紀錄…", "儲存圖表…"}));
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
        QCOMPARE(actions[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
        QCOMPARE(actions[2]->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
        QCOMPARE(actions[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QVERIFY(actions[0]->isEnabled());
        QVERIFY(actions[1]->isEnabled());
        QVERIFY(actions[2]->isEnabled());
        QVERIFY(!actions[3]->isEnabled());  // nothing drawn yet
        // Set after the last check, so it means that the menu was right and not merely that one
        // opened.
        seen = true;
        popup->close();
    });
    // Sent to whatever holds the focus, as a real key press would be, and not to the target by
    // name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(seen);
    // The key reached no text box.
    QCOMPARE(Child<QLineEdit>("txtHigh")->text(), QString());
}

// Both places must lead to the same menu. The text box is a scroll area, which gets its mouse and
// context menu events through the viewport, so the event goes there and not to the box itself.
void TestHistory::rightClickOnChartAndResultBox() {
    auto* result = Child<QTextEdit>("txtAns");
    for (QWidget* target :
         {static_cast<QWidget*>(result->viewport()), static_cast<QWidget*>(m_window->Surface())}) {
        bool seen = false;
        GuiTest::OnNextPopup([&](QWidget* popup) {
            QVERIFY(AsMenu(popup));
            QCOMPARE(popup->objectName(), QStringLiteral("MainMenu"));
            seen = true;
            popup->close();
        });
        // Carries the position in the widget and on the screen, as a handler may use either. The
        // event can live on the stack because sendEvent delivers it before returning and does not
        // take it over.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &click);
        QTRY_VERIFY(seen);
    }
}

// The counterpart of the test above: a line edit must not give way to the main menu on a right
// click, although the menu keys pressed in it do open the main menu.
void TestHistory::textBoxesKeepTheirOwnMenu() {
    auto* box = Child<QLineEdit>("txtHigh");
    bool seen = false;
    GuiTest::OnNextPopup([&](QWidget* popup) {
        QVERIFY(AsMenu(popup));
        QVERIFY(popup->objectName() != QStringLiteral("MainMenu"));
        // The box's own menu, with its paste.
        QVERIFY(Texts(AsMenu(popup)).join(QString()).contains(QStringLiteral("貼上")));
        seen = true;
        popup->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &click);
    QTRY_VERIFY(seen);
}

// Covers the life of the window: absent until asked for, not modal, hidden by closing and shown
// again as the same object.
void TestHistory::ctrlHOpensOneHistoryWindow() {
    QVERIFY(!m_window->Menu()->HistoryWindow());  // made on first opening only
    Child<QLineEdit>("txtHigh")->setFocus();
    QTest::keyClick(Child<QLineEdit>("txtHigh"), Qt::Key_H, Qt::ControlModifier);
    frmHistory* history = m_window->Menu()->HistoryWindow();
    QVERIFY(history);
    QVERIFY(history->isVisible());
    QVERIFY(history->isWindow());
    QCOMPARE(history->windowTitle(), QStringLiteral("歷史紀錄"));
    QCOMPARE(history->windowModality(), Qt::NonModal);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(history->minimumSize() != history->maximumSize());  // resizable
    // Ctrl+H typed nothing into the box, and the main window stays usable.
    QCOMPARE(Child<QLineEdit>("txtHigh")->text(), QString());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "160");
    QCOMPARE(Child<QLineEdit>("txtHigh")->text(), QStringLiteral("160"));
    // One at a time.
    history->close();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The same pointer after a close shows that closing hides the window and does not delete it.
    QCOMPARE(OpenHistory(), history);
    QVERIFY(history->isVisible());
    int windows = 0;
    // topLevelWidgets lists hidden windows as well, so a second one left behind out of sight would
    // be counted. The comparison adds 1 for a history window and 0 for anything else.
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<frmHistory*>(w) != nullptr;
    QCOMPARE(windows, 1);
}

// The export is a copy byte for byte: line ends and number formats must come out as they stand in
// the history, with no parsing and writing again in between.
void TestHistory::exportWritesTheHistoryAsItIs() {
    const QString target = m_dir->File(QStringLiteral("out.csv"));
    m_window->Menu()->Dialog = Preset(m_dialog, target);
    // Typed in the height box, which would take Ctrl+E as the end of its line.
    Child<QLineEdit>("txtHigh")->setFocus();
    // Sent to the box and not to the window, because the point is that the shortcut wins over the
    // box's own use of the key.
    QTest::keyClick(Child<QLineEdit>("txtHigh"), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(m_dialog->Asked, 1);
    QCOMPARE(m_dialog->Warnings, QStringList());
    QCOMPARE(ReadFile(target), ReadFile(kHistoryFile));
    QCOMPARE(QFileInfo(m_dialog->Proposed).fileName(),
             QStringLiteral("vornix-history-2026-12-25.csv"));
    // The documents folder where there is one, else home (see saveFolders).
    const QFileInfo documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(QFileInfo(m_dialog->Proposed).absolutePath(),
             documents.isDir() ? documents.absoluteFilePath() : QDir::homePath());
    QVERIFY(m_dialog->Filter.contains(QStringLiteral("*.csv")));

    // Cancelled: nothing written.
    QFile::remove(target);
    m_window->Menu()->Dialog = Preset(m_dialog, QString());
    m_window->Menu()->ExportAction()->trigger();
    QVERIFY(!QFile::exists(target));
}

// Takes three failures in turn: a target folder that is missing, a history that does not parse,
// and no history at all. The first is found after the question, the other two before it.
void TestHistory::exportFailures() {
    m_window->Menu()->Dialog = Preset(m_dialog, m_dir->File(QStringLiteral("no/such/folder.csv")));
    m_window->Menu()->ExportAction()->trigger();
    QCOMPARE(m_dialog->Warnings.size(), 1);
    QCOMPARE(m_dialog->Warnings[0],
             QStringLiteral("無法寫入 folder.csv，紀錄未匯出!!\r\n原因：找不到檔案或資料夾"));

    // A history that does not read is never exported, and no dialog opens for it.
    QVERIFY(TestFiles::WriteFile(kHistoryFile, "date,height_cm,weight_kg,log\r\nrubbish\r\n"));
    m_dialog->Warnings.clear();
    m_dialog->Asked = 0;
    m_window->Menu()->ExportAction()->trigger();
    QCOMPARE(m_dialog->Asked, 0);
    QCOMPARE(m_dialog->Warnings.size(), 1);
    QVERIFY(m_dialog->Warnings[0].startsWith(
        QStringLiteral("無法讀取歷史紀錄檔 hwhistory.csv，紀錄未匯出!!\r\n原因：第 2 行")));

    // The weight log with its seven entries is still there. The export does not fall back on it,
    // whereas the history window does when the history is missing.
    QFile::remove(kHistoryFile);
    m_dialog->Warnings.clear();
    m_window->Menu()->ExportAction()->trigger();
    QCOMPARE(m_dialog->Asked, 0);
    QCOMPARE(m_dialog->Warnings, QStringList{QStringLiteral("目前尚無任何歷史紀錄可匯出!!")});
}

// The dialog stays open as long as the user likes; a sync client that changes the history
// meanwhile must not be undone by an export of what was there when the dialog opened.
void TestHistory::exportTakesTheHistoryAtTheSave() {
    const QString target = m_dir->File(QStringLiteral("out.csv"));
    const QByteArray synced =
        "date,height_cm,weight_kg,log\r\n2026-12-20,160,53.5,1\r\n2026-12-24,160,53.1,1\r\n";
    SaveDialog dialog = Preset(m_dialog, target);
    // Kept as a copy of its own, because dialog.AskName is replaced next; a wrapper that called
    // dialog.AskName itself would call itself without end.
    const auto ask = dialog.AskName;
    dialog.AskName = [&, ask](QWidget* parent, const QString& caption, const QString& proposed,
                              const QString& filter, QString* chosen) {
        // Written while the dialog is open, as a sync client would.
        if (!TestFiles::WriteFile(kHistoryFile, synced)) qFatal("cannot write the history");
        return ask(parent, caption, proposed, filter, chosen);
    };
    m_window->Menu()->Dialog = dialog;
    m_window->Menu()->ExportAction()->trigger();
    QCOMPARE(m_dialog->Asked, 1);
    QCOMPARE(m_dialog->Warnings, QStringList());
    // The target holds the rows written during the question, so the bytes come from a read after
    // the dialog closed.
    QCOMPARE(ReadFile(target), synced);

    // A history that went bad meanwhile is said so, and nothing is written.
    QFile::remove(target);
    m_dialog->Asked = 0;
    // When this export starts the history is still the good one written above, so the dialog does
    // open. It goes bad during the question, and the count of 1 below shows that the refusal came
    // from the second read.
    dialog.AskName = [&, ask](QWidget* parent, const QString& caption, const QString& proposed,
                              const QString& filter, QString* chosen) {
        if (!TestFiles::WriteFile(kHistoryFile, "date,height_cm,weight_kg,log\r\nrubbish\r\n"))
            qFatal("cannot write the history");
        return ask(parent, caption, proposed, filter, chosen);
    };
    m_window->Menu()->Dialog = dialog;
    m_window->Menu()->ExportAction()->trigger();
    QCOMPARE(m_dialog->Asked, 1);
    QCOMPARE(m_dialog->Warnings.size(), 1);
    QVERIFY2(m_dialog->Warnings[0].startsWith(
                 QStringLiteral("無法讀取歷史紀錄檔 hwhistory.csv，紀錄未匯出!!\r\n原因：第 2 行")),
             qPrintable(m_dialog->Warnings[0]));
    QVERIFY(!QFile::exists(target));
}

// The data function runs before init has made the row's folder, so a reason that names a path
// carries a placeholder for the test to fill in.
void TestHistory::exportOntoWhatIsNoFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");  // "@" the test's folder
    QTest::newRow("FIFO") << "fifo" << QStringLiteral("out.csv 不是一般檔案");
    QTest::newRow("folder") << "folder" << QStringLiteral("out.csv 不是一般檔案");
    QTest::newRow("link to an unplugged drive")
        << "dangling" << QStringLiteral("連結的目標 @/usb/out.csv 不存在");
    QTest::newRow("link loop") << "loop" << QStringLiteral("連結形成迴圈或層數過多");
    QTest::newRow("read-only file")
        << "read-only" << QStringLiteral("out.csv 已設為唯讀，不會被取代");
}

// Each refusal gives its real reason after 「原因：」, and what was there stays.
void TestHistory::exportOntoWhatIsNoFile() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // init has made the folder current by now. For the dangling link the expected text becomes the
    // full path of usb/out.csv inside it.
    reason.replace(QLatin1Char('@'), QDir::currentPath());
    const QString target = m_dir->File(QStringLiteral("out.csv"));
    const QByteArray native = QFile::encodeName(target);
    // Opening a pipe for writing blocks until somebody reads from it. The export therefore has to
    // find out what the target is before it opens it, or this row would hang.
    if (kind == "fifo") QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    if (kind == "folder") QVERIFY(QDir().mkdir(target));
    if (kind == "dangling")
        QVERIFY(QFile::link(m_dir->File(QStringLiteral("usb/out.csv")), target));
    // The link is named out.csv and points to out.csv in its own folder, which is itself.
    if (kind == "loop") QVERIFY(QFile::link(QStringLiteral("out.csv"), target));
    if (kind == "read-only") {
        QVERIFY(TestFiles::WriteFile(target, "mine"));
        // Done after the content is written. Renaming a new file over this one would need write
        // permission on the folder, not on the file, so the mode has to be looked at on purpose
        // for the refusal to happen.
        QVERIFY(::chmod(native.constData(), 0444) == 0);
    }
    m_window->Menu()->Dialog = Preset(m_dialog, target);
    m_window->Menu()->ExportAction()->trigger();
    QCOMPARE(m_dialog->Warnings,
             QStringList{QStringLiteral("無法寫入 out.csv，紀錄未匯出!!\r\n原因：") + reason});
    if (kind == "read-only") QCOMPARE(ReadFile(target), QByteArray("mine"));
    // A regular file here would mean that the pipe had been replaced.
    if (kind == "fifo") QVERIFY(QFileInfo(target).isFile() == false);
    // The export must not create the missing folder on the far side of the dangling link.
    QVERIFY(!QFileInfo::exists(m_dir->File(QStringLiteral("usb"))));
}

// Follows the save action from disabled, through a view without entries, to a drawn chart, then
// saves that chart once as PNG and once as SVG. The ending of the chosen name decides the format.
void TestHistory::saveChartOnlyAfterDrawing() {
    // Puts the folder of the built modules ahead of the others, so that the SVG library is found
    // there when the second save needs it.
    ChartFile::ModuleFolders().prepend(QStringLiteral(VX_MODULE_DIR));
    const QString png = m_dir->File(QStringLiteral("chart.png"));
    m_window->Menu()->Dialog = Preset(m_dialog, png);
    QAction* save = m_window->Menu()->SaveChartAction();
    QVERIFY(!save->isEnabled());
    // The shortcut belongs to the disabled action, so it must not get as far as the question.
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_dialog->Asked, 0);

    // The chart view with nothing to chart: the red message is no chart.
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QVERIFY(TestFiles::WriteFile(kWeightLogFile, TestFiles::EmptyEntries(1)));
    // The button reads the log again on each click. That is why the log is swapped on disk between
    // the two clicks, first without a weighing and then with the seven.
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QVERIFY(!save->isEnabled());

    QVERIFY(TestFiles::WriteFile(kWeightLogFile, kLog));
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QVERIFY(save->isEnabled());
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_dialog->Asked, 1);
    QCOMPARE(m_dialog->Warnings, QStringList());
    QCOMPARE(QFileInfo(m_dialog->Proposed).fileName(),
             QStringLiteral("vornix-chart-2026-12-25.png"));
    QImage image(png);
    QVERIFY(!image.isNull());
    // At least twice the screen's pixel ratio.
    const QSize surface = m_window->Surface()->size() * m_window->devicePixelRatioF();
    QCOMPARE(image.size(), surface * 2);
    // The background and the dots as the window shows them.
    QCOMPARE(image.pixelColor(2, 2), QColor(255, 255, 210));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 60;
    }
    // Seven entries with at least four dark pixels for a dot make 28. The axis and its labels may
    // add to the count, so this is a lower bound that an image with nothing but background fails.
    QVERIFY(dark > 7 * 4);

    const QString svg = m_dir->File(QStringLiteral("chart.svg"));
    m_window->Menu()->Dialog = Preset(m_dialog, svg);
    // An analysis clears the surface; the chart as last drawn is still what is saved.
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    // The first click leaves the chart view and this one runs an analysis, so the surface no
    // longer shows the chart when the save starts.
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    QVERIFY(save->isEnabled());
    save->trigger();
    QCOMPARE(m_dialog->Warnings, QStringList());
    // Checked after the save, when the module and the Qt library it brings along must have been
    // loaded into the process.
    QVERIFY(Maps().contains("libvornix_svg.so"));
    QVERIFY(Maps().contains("libQt6Svg"));
    const QByteArray bytes = ReadFile(svg);
    QVERIFY(bytes.startsWith("<?xml"));
    QVERIFY(bytes.contains("<svg"));
    QVERIFY(bytes.contains("<title>管制圖表</title>"));
    QVERIFY(bytes.contains("fill=\"#ffffd2\""));  // the chart's background
}

// Changes range and log and compares the figures with fixed values. The ranges count back from the
// newest entry of the log, not from today, so they hold for an old log too.
void TestHistory::historyWindowRangesAndFigures() {
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    auto* range = GuiTest::Control<QComboBox>(w, "cboRange");
    auto* logs = GuiTest::Control<QComboBox>(w, "cboLog");
    QCOMPARE(range->count(), 5);
    QCOMPARE(range->itemText(0), QStringLiteral("30 天"));
    QCOMPARE(range->itemText(3), QStringLiteral("全部"));
    QCOMPARE(range->itemText(4), QStringLiteral("自訂…"));
    // Two logs: the choice is offered, the current (newest) log shown first.
    QVERIFY(logs->isVisible());
    QCOMPARE(logs->currentText(), QStringLiteral("紀錄檔 2"));
    QCOMPARE(logs->itemText(0), QStringLiteral("紀錄檔 1"));

    // Figures worked out with scripts/history-figures.py from the fixture.
    range->setCurrentIndex(0);
    // The date of the first entry inside the range, not the start of the range. Thirty days ending
    // on 2026/12/20 begin on 2026/11/21, so the entry of 2026/11/20 misses by one day and three
    // remain: 53.5, 54.1 and 53.9, with a mean of 161.5 / 3 = 53.83.
    QCOMPARE(Figure(w, "lblFirstDate"), QStringLiteral("2026/12/01"));
    QCOMPARE(Figure(w, "lblLastDate"), QStringLiteral("2026/12/20"));
    QCOMPARE(Figure(w, "lblCount"), QStringLiteral("3"));
    QCOMPARE(Figure(w, "lblLowest"), QStringLiteral("53.5 公斤"));
    QCOMPARE(Figure(w, "lblHighest"), QStringLiteral("54.1 公斤"));
    QCOMPARE(Figure(w, "lblAverage"), QStringLiteral("53.83 公斤"));
    QCOMPARE(Figure(w, "lblTrendChange"), QStringLiteral("-0.42 公斤"));
    QCOMPARE(w->Chart()->accessibleDescription(),
             QStringLiteral("最近 30 天：2026/11/21 至 2026/12/20，共 3 筆，最新體重 53.5 "
                            "公斤，趨勢值 53.58 公斤"));

    range->setCurrentIndex(2);
    // All seven entries lie within the year. Their sum is 380.9, which divided by 7 gives the
    // 54.41 below.
    QCOMPARE(Figure(w, "lblCount"), QStringLiteral("7"));
    QCOMPARE(Figure(w, "lblAverage"), QStringLiteral("54.41 公斤"));
    QCOMPARE(Figure(w, "lblTrendChange"), QStringLiteral("-1.42 公斤"));
    // Both ends are included: 365 days that end on 2026/12/20 start on 2025/12/21.
    QCOMPARE(w->Shown().From, QDate(2025, 12, 21));
    QCOMPARE(w->Shown().To, QDate(2026, 12, 20));

    // The older log by keyboard.
    range->setCurrentIndex(3);
    logs->setFocus();
    // From the second item up to the first. A closed combo box changes its choice on this key
    // without opening its list.
    QTest::keyClick(logs, Qt::Key_Up);
    QCOMPARE(logs->currentText(), QStringLiteral("紀錄檔 1"));
    QCOMPARE(Figure(w, "lblFirstDate"), QStringLiteral("2026/01/05"));
    QCOMPARE(Figure(w, "lblAverage"), QStringLiteral("82.17 公斤"));
    QCOMPARE(Figure(w, "lblTrendChange"), QStringLiteral("-0.19 公斤"));

    // The trend line comes and goes with its box, and so does its part of the description.
    auto* trend = GuiTest::Control<QCheckBox>(w, "chkTrend");
    QVERIFY(trend->isChecked());
    QVERIFY(w->Chart()->accessibleDescription().contains(QStringLiteral("趨勢")));
    trend->click();
    QVERIFY(!w->Chart()->accessibleDescription().contains(QStringLiteral("趨勢")));

    // Every control named, every one reached by Tab.
    for (const char* name :
         {"cboRange", "cboLog", "chkTrend", "cmdSave", "PicHistory", "tblEntries"}) {
        auto* c = GuiTest::Control<QWidget>(w, name);
        QVERIFY2(!c->accessibleName().isEmpty(), name);
        QVERIFY2(c->focusPolicy() & Qt::TabFocus, name);
    }
}

// The table shows dates with slashes, but the copy has them in ISO form with tabs between the
// columns, and a line end follows the last row as well. With this range the table holds three
// rows.
void TestHistory::historyTableCopiesTsv() {
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    GuiTest::Control<QComboBox>(w, "cboRange")->setCurrentIndex(0);
    auto* table = GuiTest::Control<QTableView>(w, "tblEntries");
    QCOMPARE(table->model()->rowCount(), 3);
    QCOMPARE(table->model()->index(0, 0).data().toString(),
             QStringLiteral("2026/12/20"));  // newest first
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("160"));
    QCOMPARE(table->model()->index(0, 2).data().toString(), QStringLiteral("53.5"));
    table->setFocus();
    table->selectAll();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(
        QGuiApplication::clipboard()->text(),
        QStringLiteral("2026-12-20\t160\t53.5\n2026-12-02\t160\t54.1\n2026-12-01\t160\t53.9\n"));
    table->clearSelection();
    // Row 1 is the second newest entry, 2026-12-02. The copy takes the selected rows and not the
    // whole table.
    table->selectRow(1);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2026-12-02\t160\t54.1\n"));
}

// A recording made in the main window must reach an open history window by itself, with no call to
// Reload from here.
void TestHistory::historyFollowsARecording() {
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    GuiTest::Control<QComboBox>(w, "cboRange")->setCurrentIndex(0);
    QCOMPARE(Figure(w, "lblCount"), QStringLiteral("3"));
    // Scrolled to the oldest rows, in a table that shows few: the new one must come into view.
    auto* table = GuiTest::Control<QTableView>(w, "tblEntries");
    // The whole history gives seven rows, enough to overflow the table once the window is at its
    // smallest.
    GuiTest::Control<QComboBox>(w, "cboRange")->setCurrentIndex(3);
    w->resize(w->minimumSizeHint());
    // The resize reaches the table by way of the layout, so the test waits until the rows together
    // are taller than the visible part. Without that there would be nothing to scroll and the last
    // check would prove nothing.
    QTRY_VERIFY(table->viewport()->height() < table->rowHeight(0) * table->model()->rowCount());
    table->scrollToBottom();
    QVERIFY(table->verticalScrollBar()->value() > 0);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "160");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "53.2");
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    // The analysis just before is what there is to record, so the two clicks cannot change places.
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(m_window->AnsText(), QStringLiteral("資料已登錄完成!!"));
    // The seven rows and the new one, whose date is the pinned day.
    QCOMPARE(Figure(w, "lblCount"), QStringLiteral("8"));
    QCOMPARE(Figure(w, "lblLastDate"), QStringLiteral("2026/12/25"));
    QCOMPARE(table->model()->index(0, 2).data().toString(), QStringLiteral("53.2"));
    // visualRect counts from the corner of the viewport. For a row scrolled out above, it lies
    // outside the viewport's rectangle and the check fails.
    const QRect row = table->visualRect(table->model()->index(0, 0));
    QVERIFY2(table->viewport()->rect().contains(row), "the new row is out of view");
}

// The history window picks up changed settings when it becomes active again, and not at the moment
// they change.
void TestHistory::historyTakesNewSettings() {
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Looks at the recorded drawing calls rather than at pixels, so neither smoothing nor line
    // width can disturb the count. Each call that is a line in the given colour adds 1.
    const auto limitLines = [w](Rgb color) {
        int n = 0;
        for (const CanvasCall& c : w->Chart()->Picture().Calls) {
            n += c.What == CanvasCall::Line && c.Color == color;
        }
        return n;
    };
    // One line for each end of the normal band, in the colour the settings start with.
    QCOMPARE(limitLines({0, 180, 0}), 2);
    // As the settings dialog's OK leaves them, while the main window is in front. (Offscreen
    // windows do not pass the activation on by themselves.)
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(!w->isActiveWindow());
    Star::Live().VornRed = 10;
    Star::Live().VornGreen = 20;
    Star::Live().VornBlue = 30;
    // Still drawn in the old colour: writing the live settings alone draws nothing again.
    QCOMPARE(limitLines({10, 20, 30}), 0);
    QApplication::setActiveWindow(w);
    QCOMPARE(limitLines({10, 20, 30}), 2);
    // The old lines are gone, so the chart was drawn afresh and not drawn over.
    QCOMPARE(limitLines({0, 180, 0}), 0);
}

// Goes from a history that does not parse, through none but with a log, to neither file. Each step
// changes what is on disk and then has the window read again.
void TestHistory::historyUnreadableOrEmpty() {
    QVERIFY(
        TestFiles::WriteFile(kHistoryFile, "date,height_cm,weight_kg,log\r\n2026-13-01,1,2,1\r\n"));
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    auto* message = GuiTest::Control<QLabel>(w, "lblMessage");
    QVERIFY(message->isVisible());
    QVERIFY2(message->text().startsWith(
                 QStringLiteral("無法讀取歷史紀錄檔 hwhistory.csv!! 原因：第 2 行")),
             qPrintable(message->text()));
    QCOMPARE(Figure(w, "lblCount"), QString());
    QCOMPARE(GuiTest::Control<QTableView>(w, "tblEntries")->model()->rowCount(), 0);

    // Without a history the log's entries are shown, as after an upgrade; without either,
    // nothing.
    QFile::remove(kHistoryFile);
    w->Reload();
    QVERIFY(!message->isVisible());
    // The seven entries of the weight log, which take the place of the missing history.
    QCOMPARE(GuiTest::Control<QTableView>(w, "tblEntries")->model()->rowCount(), 7);
    QFile::remove(kWeightLogFile);
    w->Reload();
    QCOMPARE(GuiTest::Control<QTableView>(w, "tblEntries")->model()->rowCount(), 0);
    bool said = false;
    for (const CanvasCall& c : w->Chart()->Picture().Calls) {
        // With nothing to chart the notice is drawn as text in the chart itself, while the message
        // label is for errors.
        said = said || c.Str == QStringLiteral("目前尚無任何歷史紀錄!!");
    }
    QVERIFY(said);
    QVERIFY(!GuiTest::Control<QComboBox>(w, "cboLog")->isVisible());
}

// A weight of 2^53 kg with neither limit mode: Ctrl+H names the line at once instead of
// stepping weight ticks that no longer change; so with every value outside the bounds.
void TestHistory::historyOfNoWeighingRefused() {
    // The settings are shared by the whole process. The guard holds a copy from before the change
    // and puts it back on any way out, including the early return of a failed check.
    const auto restore = qScopeGuard([kept = Star::Live()] { Star::Live() = kept; });
    Star::Live().Normal = "X";
    // The first alone: one entry of 2^53 is the band 2^53 - 1 to 2^53 + 1.
    const struct {
        const char* Lines;
        const char* Problem;
    } cases[] = {
        {"2026-12-20,170,9007199254740992,1\r\n", "第 2 行的體重不在 1 至 500 公斤之間"},
        {"2026-12-19,170,62,1\r\n2026-12-20,170,0,1\r\n", "第 3 行的體重不在 1 至 500 公斤之間"},
        {"2026-12-19,170,62,1\r\n2026-12-20,170,99999,1\r\n",
         "第 3 行的體重不在 1 至 500 公斤之間"},
        {"2026-12-19,170,62,1\r\n2026-12-20,17,62,1\r\n", "第 3 行的身高不在 50 至 300 公分之間"},
    };
    for (const auto& c : cases) {
        QVERIFY(TestFiles::WriteFile(kHistoryFile,
                                     QByteArray("date,height_cm,weight_kg,log\r\n") + c.Lines));
        QElapsedTimer clock;
        clock.start();
        frmHistory* w = OpenHistory();
        QVERIFY(w);
        // From the second case on the window exists already, so the new file is read again
        // explicitly and not left to the opening.
        w->Reload();
        QVERIFY(clock.elapsed() < 1000);
        auto* message = GuiTest::Control<QLabel>(w, "lblMessage");
        QVERIFY(message->isVisible());
        QVERIFY2(message->text().contains(QString::fromUtf8(c.Problem)),
                 qPrintable(message->text()));
    }
}

// Saves the chart of the history window by shortcut as PNG and by button as SVG, then looks in the
// SVG for the texts that the window shows.
void TestHistory::historyChartSaved() {
    ChartFile::ModuleFolders().prepend(QStringLiteral(VX_MODULE_DIR));
    // Set before the window is opened, which asks through the menu's dialog until it is given one
    // of its own, as happens further down.
    m_window->Menu()->Dialog = Preset(m_dialog, m_dir->File(QStringLiteral("history.png")));
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_dialog->Asked, 1);
    QCOMPARE(QFileInfo(m_dialog->Proposed).fileName(),
             QStringLiteral("vornix-history-chart-2026-12-25.png"));
    const QImage image(m_dir->File(QStringLiteral("history.png")));
    QCOMPARE(image.size(), w->Chart()->size() * w->devicePixelRatioF() * 2);

    w->Dialog = Preset(m_dialog, m_dir->File(QStringLiteral("history.svg")));
    GuiTest::Control<QPushButton>(w, "cmdSave")->click();
    QCOMPARE(m_dialog->Warnings, QStringList());
    const QByteArray svg = ReadFile(m_dir->File(QStringLiteral("history.svg")));
    QVERIFY(svg.contains("<title>歷史紀錄</title>"));
    // The labels are text in the file, the dates as in the window (which labels fit depends
    // on the chart's width), and the title line names the log and the range.
    QStringList dates;
    for (const CanvasCall& c : w->Chart()->Picture().Calls) {
        // A slash marks the date labels among the drawn texts, so the expected dates come from the
        // chart as it was drawn and not from a fixed list.
        if (c.What == CanvasCall::Text && c.Str.contains(QLatin1Char('/'))) dates << c.Str;
    }
    QVERIFY(!dates.isEmpty());
    QVERIFY2(svg.contains(QStringLiteral(">%1<").arg(dates.last()).toUtf8()),
             qPrintable(dates.last()));
    // No range was chosen in this test, so this is what the window starts with: the newest log and
    // 90 days. Counted with both ends, 2026/09/22 to 2026/12/20 is 9 + 31 + 30 + 20 = 90 days.
    QVERIFY(svg.contains(QStringLiteral(">紀錄檔 2　90 天（2026/09/22 至 2026/12/20）<").toUtf8()));
    QVERIFY(svg.contains(">公斤<"));
}

// Its own window, not the main window's child (which weston keeps the keyboard in), and yet
// only one, back from a minimize, and closed with the main window.
void TestHistory::historyWindowStandsAlone() {
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), nullptr);
    QVERIFY(w->windowHandle());
    QCOMPARE(w->windowHandle()->transientParent(), nullptr);
    // With this attribute set, an open history window would keep the application from ending when
    // the main window is closed.
    QVERIFY(!w->testAttribute(Qt::WA_QuitOnClose));

    w->showMinimized();
    QTRY_VERIFY(w->isMinimized());
    m_window->Menu()->HistoryAction()->trigger();
    QCOMPARE(m_window->Menu()->HistoryWindow(), w);
    QVERIFY(!w->isMinimized());
    QVERIFY(w->isVisible());

    // Turns null when the window is deleted. After the reset below, the plain pointer w could no
    // longer be looked at.
    QPointer<frmHistory> alive(w);
    m_window->close();
    // Closing the main window hides the history window at once, while deleting it waits until the
    // main window itself is destroyed.
    QVERIFY(!w->isVisible());
    m_window.reset();
    QVERIFY(alive.isNull());  // gone with the main window's menu
}

// The focus column matters because the table, the chart and the list each handle some keys
// themselves; the shortcut has to get through from each place named here.
void TestHistory::historyKeys_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QByteArray>("focus");
    QTest::addColumn<QString>("expected");  // "closed", "export", "import", "open"
    QTest::newRow("Esc closes") << QKeyCombination(Qt::Key_Escape) << QByteArray("tblEntries")
                                << "closed";
    QTest::newRow("Ctrl+W closes")
        << QKeyCombination(Qt::CTRL | Qt::Key_W) << QByteArray("cboRange") << "closed";
    QTest::newRow("Ctrl+E exports from the table")
        << QKeyCombination(Qt::CTRL | Qt::Key_E) << QByteArray("tblEntries") << "export";
    QTest::newRow("Ctrl+E exports from the chart")
        << QKeyCombination(Qt::CTRL | Qt::Key_E) << QByteArray("PicHistory") << "export";
    QTest::newRow("Ctrl+H keeps it open")
        << QKeyCombination(Qt::CTRL | Qt::Key_H) << QByteArray("cboRange") << "open";
}

void TestHistory::historyKeys() {
    QFETCH(QKeyCombination, key);
    QFETCH(QByteArray, focus);
    QFETCH(QString, expected);
    const QString target = m_dir->File(QStringLiteral("keys.csv"));
    // A preset dialog stands ready for every row, so a key that exports by mistake is counted and
    // does not open a real dialog.
    m_window->Menu()->Dialog = Preset(m_dialog, target);
    int importAsked = 0;
    m_window->Menu()->ImportDialogs.AskFile = [&importAsked](QWidget*) {
        ++importAsked;
        return QString();  // cancelled
    };
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto* at = GuiTest::Control<QWidget>(w, focus.constData());
    at->setFocus();
    QTest::keyClick(at, key.key(), key.keyboardModifiers());
    QCOMPARE(w->isVisible(), expected != QLatin1String("closed"));
    QCOMPARE(m_dialog->Asked, expected == QLatin1String("export") ? 1 : 0);
    QCOMPARE(importAsked, expected == QLatin1String("import") ? 1 : 0);
    if (expected == QLatin1String("export")) QCOMPARE(ReadFile(target), ReadFile(kHistoryFile));
    // The program's shortcuts, whatever the main window gets later, reach it too (Ctrl+I).
    for (QAction* a : m_window->Menu()->ProgramActions()) QVERIFY(w->actions().contains(a));
    // The history window has its own Ctrl+S for its own chart. With the main window's action in it
    // too, Qt would find the key ambiguous and trigger neither.
    QVERIFY(!w->actions().contains(m_window->Menu()->SaveChartAction()));
}

// Each figure with its caption for a screen reader, and a change of range told with the new
// figures: Qt 6.4 says nothing of a list's new choice.
void TestHistory::historyFiguresReadAndTold() {
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Asks what a screen reader would be told. A missing interface gives an empty string, which
    // the comparisons below turn into a failure.
    const auto name = [w](const char* figure) {
        QAccessibleInterface* a =
            QAccessible::queryAccessibleInterface(GuiTest::Control<QLabel>(w, figure));
        return a ? a->text(QAccessible::Name) : QString();
    };
    auto* range = GuiTest::Control<QComboBox>(w, "cboRange");
    range->setCurrentIndex(0);
    QCOMPARE(name("lblFirstDate"), QStringLiteral("起始日期：2026/12/01"));
    QCOMPARE(name("lblLastDate"), QStringLiteral("結束日期：2026/12/20"));
    QCOMPARE(name("lblCount"), QStringLiteral("筆數：3"));
    // Every figure, those added later too, reads as its caption and its value.
    for (auto* caption : GuiTest::Control<QWidget>(w, "fraFigures")->findChildren<QLabel*>()) {
        // A caption points to its figure as its buddy. The search also finds the figures
        // themselves, which have none and are skipped. A pair reads as one name, 筆數： and 3 giving
        // 筆數：3.
        auto* value = qobject_cast<QLabel*>(caption->buddy());
        if (!value) continue;
        QVERIFY2(!value->text().isEmpty(), qPrintable(caption->text()));
        QCOMPARE(QAccessible::queryAccessibleInterface(value)->text(QAccessible::Name),
                 caption->text() + value->text());
    }

    auto* news = w->findChild<QWidget*>(QStringLiteral("historyNews"));
    QVERIFY(news);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(news);
    QCOMPARE(told->role(), QAccessible::Notification);
    // Changed by key and not by call, as a user of a screen reader would. The step leads from 30
    // to 90 days, and the count told goes from three entries to seven.
    QTest::keyClick(range, Qt::Key_Down);
    QCOMPARE(range->currentIndex(), 1);
    const QString said = told->text(QAccessible::Description);
    QVERIFY2(said.startsWith(QStringLiteral("最近 90 天：")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("筆數：7")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("平均體重：")), qPrintable(said));
    QCOMPARE(told->text(QAccessible::Name), QStringLiteral("歷史紀錄"));
    GuiTest::Control<QCheckBox>(w, "chkTrend")->click();
    // With the trend line off its value must not be read out either, so the news is made again
    // when the box changes.
    QVERIFY(!told->text(QAccessible::Description).contains(QStringLiteral("趨勢值")));
}

// The message in a red that reads (4.5:1 at least on the window's grey), once, and no chart
// to save while there is none.
void TestHistory::historyErrorShownOnceAndReadable() {
    QVERIFY(
        TestFiles::WriteFile(kHistoryFile, "date,height_cm,weight_kg,log\r\n2026-13-01,1,2,1\r\n"));
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    auto* message = GuiTest::Control<QLabel>(w, "lblMessage");
    QVERIFY(message->isVisible());
    // Relative luminance from 0 for black to 1 for white: each channel is taken out of its gamma
    // curve before the three are weighted, since the stored values do not grow evenly with light.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](int v) {
            const qreal x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const qreal ink = luminance(message->palette().color(QPalette::WindowText));
    const qreal back = luminance(w->palette().color(QPalette::Window));
    // The lighter colour goes on top, so the order of the two does not matter. Black on white
    // gives 1.05 / 0.05 = 21, and equal colours give 1.
    const qreal contrast = (std::max(ink, back) + 0.05) / (std::min(ink, back) + 0.05);
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    for (const CanvasCall& c : w->Chart()->Picture().Calls) {
        // The message stands in its label, so any other text drawn on the chart would show it
        // twice or label an empty chart.
        QVERIFY2(c.What != CanvasCall::Text || c.Str.trimmed().isEmpty(), qPrintable(c.Str));
    }
    QVERIFY(!GuiTest::Control<QPushButton>(w, "cmdSave")->isEnabled());
    // Given a usable answer on purpose: if a save did start, it would be counted and would leave a
    // file for the check below to find.
    w->Dialog = Preset(m_dialog, m_dir->File(QStringLiteral("none.png")));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    // Called directly as well, since the disabled button does not guard this way in.
    w->SaveChart();
    QCOMPARE(m_dialog->Asked, 0);
    QVERIFY(!QFile::exists(m_dir->File(QStringLiteral("none.png"))));

    // Read again: the chart is back, and so is its save.
    QVERIFY(QFile::remove(kHistoryFile));
    QVERIFY(QFile::copy(QStringLiteral(VX_TEST_DATA "/history.csv"), kHistoryFile));
    w->Reload();
    QVERIFY(!message->isVisible());
    QVERIFY(GuiTest::Control<QPushButton>(w, "cmdSave")->isEnabled());
}

// The chart's Tab stop shows, and no date label runs into its right edge, whatever the range.
void TestHistory::historyChartFocusAndEdges() {
    frmHistory* w = OpenHistory();
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    HistoryChartView* chart = w->Chart();
    // Moves the focus off the chart, so that the first picture is surely the one without the focus
    // mark.
    GuiTest::Control<QWidget>(w, "tblEntries")->setFocus();
    const QImage unfocused = chart->grab().toImage();
    chart->setFocus();
    QVERIFY(chart->hasFocus());
    const QImage focused = chart->grab().toImage();
    QCOMPARE(focused.size(), unfocused.size());
    QVERIFY(focused != unfocused);
    // Drawn on screen only: the picture to save is the same.
    const qreal ratio = focused.devicePixelRatio();
    // One logical pixel in from the left edge at half the height, where the focus frame runs. The
    // grabbed image is in device pixels, so at a ratio of 2 this is column 2.
    QVERIFY(focused.pixelColor(int(ratio), focused.height() / 2) !=
            unfocused.pixelColor(int(ratio), unfocused.height() / 2));

    auto* range = GuiTest::Control<QComboBox>(w, "cboRange");
    for (int i = 0; i < range->count(); ++i) {
        range->setCurrentIndex(i);
        const QImage image = PictureImage(chart->Picture(), 1);
        // Taken near the top in the middle, as a sample of the plain background to compare the
        // edge with.
        const QColor back = image.pixelColor(image.width() / 2, 1);
        // The strip of the date labels, below the axis.
        for (int y = image.height() * 3 / 4; y < image.height(); ++y) {
            for (int x = image.width() - 3; x < image.width(); ++x) {
                QVERIFY2(image.pixelColor(x, y) == back,
                         qPrintable(QStringLiteral("%1: ink at %2,%3")
                                        .arg(range->currentText())
                                        .arg(x)
                                        .arg(y)));
            }
        }
    }
}

// The dialogs open in the documents folder, or home without one; never in the data folder
// nor a hidden one; and where the user last saved, while that folder is there.
void TestHistory::saveFolders() {
    const QByteArray home = qgetenv("HOME");
    QTemporaryDir fakeHome;
    // On Unix Qt looks HOME up at each call, so the change takes effect in the running program.
    qputenv("HOME", QFile::encodeName(fakeHome.path()));
    // Made after the temporary folder and so run before that is deleted: HOME never points to a
    // folder already gone.
    const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
    // The temporary folder may be reached through a link, so both sides are compared in canonical
    // form.
    const QString homePath = QFileInfo(fakeHome.path()).canonicalFilePath();
    // Learns the folder by starting an export that the preset dialog cancels. The old proposal is
    // cleared first, so that an export which asks nothing cannot pass with the answer of the time
    // before.
    const auto proposedFolder = [this] {
        m_dialog->Proposed.clear();
        m_window->Menu()->ExportAction()->trigger();
        return QFileInfo(QFileInfo(m_dialog->Proposed).absolutePath()).canonicalFilePath();
    };
    m_window->Menu()->Dialog = Preset(m_dialog, QString());

    // No ~/Documents: home, not the data folder the program runs in.
    QCOMPARE(proposedFolder(), homePath);
    QVERIFY(QDir(fakeHome.path()).mkdir(QStringLiteral("Documents")));
    QCOMPARE(proposedFolder(), homePath + QStringLiteral("/Documents"));

    // Started with --desktop: the data folder is hidden, the dialogs open elsewhere.
    const QString hidden = fakeHome.filePath(QStringLiteral(".local/share/vornix"));
    QVERIFY(QDir().mkpath(hidden));
    // An export without a history opens no dialog, so the new data folder needs one before its
    // proposal can be seen.
    QVERIFY(QFile::copy(kHistoryFile, hidden + QStringLiteral("/") + kHistoryFile));
    const QString data = QDir::currentPath();
    QVERIFY(QDir::setCurrent(hidden));
    QCOMPARE(proposedFolder(), homePath + QStringLiteral("/Documents"));

    // The folder saved in last, kept across windows in the user's configuration folder.
    const QString chosen = fakeHome.filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(chosen));
    // A completed save is what sets the remembered folder; the cancelled ones before it left the
    // proposal at the documents folder.
    m_window->Menu()->Dialog = Preset(m_dialog, chosen + QStringLiteral("/out.csv"));
    m_window->Menu()->ExportAction()->trigger();
    QVERIFY(QFile::exists(chosen + QStringLiteral("/out.csv")));
    QVERIFY(QFile::exists(SaveFolderSettingsPath()));
    QVERIFY(!ReadFile(SaveFolderSettingsPath()).isEmpty());
    // The program's own settings file may or may not exist, but it must not be where the folder is
    // kept.
    QVERIFY(!QFile::exists(QStringLiteral("vxset.ini")) ||
            !ReadFile(QStringLiteral("vxset.ini")).contains("exports"));
    m_window->Menu()->Dialog = Preset(m_dialog, QString());
    QCOMPARE(proposedFolder(), QFileInfo(chosen).canonicalFilePath());
    // A remembered folder that is gone, hidden or the data folder is passed over.
    QVERIFY(QDir(chosen).removeRecursively());
    QCOMPARE(proposedFolder(), homePath + QStringLiteral("/Documents"));
    // Tries to make the data folder, which here is hidden as well, the last one saved in. The next
    // proposal must not follow it.
    m_window->Menu()->Dialog = Preset(m_dialog, hidden + QStringLiteral("/copy.csv"));
    m_window->Menu()->ExportAction()->trigger();
    m_window->Menu()->Dialog = Preset(m_dialog, QString());
    QCOMPARE(proposedFolder(), homePath + QStringLiteral("/Documents"));
    // Back to the test's own folder, before the temporary home that holds the current one is
    // deleted.
    QVERIFY(QDir::setCurrent(data));
}

// Under C.UTF-8 the platform's file dialog wrote "703 bytes", "CSV document" and "2 Jan 2027".
void TestHistory::fileDialogInChinese() {
    const QByteArray home = qgetenv("HOME");
    QTemporaryDir fakeHome;
    qputenv("HOME", QFile::encodeName(fakeHome.path()));
    const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
    QVERIFY(
        TestFiles::WriteFile(fakeHome.filePath(QStringLiteral("old.csv")), QByteArray(703, 'x')));
    QFile::setPermissions(fakeHome.filePath(QStringLiteral("old.csv")),
                          QFile::ReadOwner | QFile::WriteOwner);
    const QDateTime stamp(QDate(2027, 1, 2), QTime(9, 5));
    {
        // The time can be set on an open file only. The block closes the file before the dialog
        // reads it.
        QFile f(fakeHome.filePath(QStringLiteral("old.csv")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QStringList row;
    // Runs while the export waits in the dialog. If a check in it fails, row stays empty and the
    // size compared below reports it.
    GuiTest::OnNextModal([&row](QWidget* dialog) {
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        QAbstractItemModel* model = view->model();
        QModelIndex file;
        // The dialog fills its list in the background, so the row is looked for again until it
        // turns up. The rows are counted below the view's root, which is the folder on show.
        QTRY_VERIFY((file =
                         [model, view] {
                             for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                                 const QModelIndex i = model->index(r, 0, view->rootIndex());
                                 if (i.data().toString() == QLatin1String("old.csv")) return i;
                             }
                             return QModelIndex();
                         }())
                        .isValid());
        // The four columns are name, size, type and date.
        for (int c = 0; c < 4; ++c) row << file.siblingAtColumn(c).data().toString();
        // Ends the wait in the export as a cancel, so no file is written.
        static_cast<QDialog*>(dialog)->reject();
    });
    // The real dialog and not a preset one, since its own texts are what is tested. It opens in
    // the temporary home, which has no documents folder.
    m_window->Menu()->Dialog = SaveDialog::Standard();
    m_window->Menu()->ExportAction()->trigger();
    QCOMPARE(row.size(), 4);
    QCOMPARE(row[1], QStringLiteral("703 位元組"));
    QVERIFY2(row[2].contains(QLatin1String("CSV")) && !row[2].contains(QLatin1String("document")),
             qPrintable(row[2]));
    QCOMPARE(row[3], QStringLiteral("2027/01/02 09:05"));
}

// Reaches the same few files by different routes: by plain name, through a linked folder, as a
// hard link and with a needless dot. A hard link has a path of its own that resolves to nothing
// else, so comparing paths would miss it. The settings file may not exist yet, so there the name
// has to be enough.
void TestHistory::noSaveOntoOwnFiles_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("target");  // relative to the data folder
    QTest::newRow("export onto hwdata.csv") << "export"
                                            << "hwdata.csv";
    QTest::newRow("export onto hwhistory.csv") << "export"
                                               << "hwhistory.csv";
    QTest::newRow("export through a link") << "export"
                                           << "link/hwdata.csv";
    QTest::newRow("export onto a hard link") << "export"
                                             << "other/hard.csv";
    QTest::newRow("chart as vxset.ini, not yet there") << "chart"
                                                       << "vxset.ini";
    QTest::newRow("history chart onto hwdata.csv") << "history chart"
                                                   << "./hwdata.csv";
}

// An export confirmed at "已存在。是否取代？" onto hwdata.csv would leave a log that no
// recording reads again: refused, and every data file stays as it was.
void TestHistory::noSaveOntoOwnFiles() {
    QFETCH(QString, what);
    QFETCH(QString, target);
    // Links the data folder into itself, so link/hwdata.csv is the log by another path.
    QVERIFY(QFile::link(QDir::currentPath(), QStringLiteral("link")));
    QVERIFY(QDir().mkdir(QStringLiteral("other")));
    // A second name for the same file, in a folder that had to be made just before.
    QCOMPARE(::link("hwdata.csv", "other/hard.csv"), 0);
    const QByteArray log = ReadFile(kWeightLogFile);
    const QByteArray history = ReadFile(kHistoryFile);
    const QString path = QDir::current().filePath(target);
    m_window->Menu()->Dialog = Preset(m_dialog, path);
    if (what == QLatin1String("export")) {
        m_window->Menu()->ExportAction()->trigger();
    } else if (what == QLatin1String("chart")) {
        QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
        // Draws the chart from the log, without which the save action would still be disabled.
        QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
        QVERIFY(m_window->Menu()->SaveChartAction()->isEnabled());
        m_window->Menu()->SaveChartAction()->trigger();
    } else {
        frmHistory* w = OpenHistory();
        QVERIFY(w);
        w->Dialog = Preset(m_dialog, path);
        w->SaveChart();
    }
    // The question was asked, so the refusal concerns the answer given and comes before anything
    // is written.
    QCOMPARE(m_dialog->Asked, 1);
    QCOMPARE(m_dialog->Warnings.size(), 1);
    QVERIFY2(m_dialog->Warnings[0].contains(QStringLiteral("是本程式自己的資料檔，不能被取代!!")),
             qPrintable(m_dialog->Warnings[0]));
    QCOMPARE(ReadFile(kWeightLogFile), log);
    QCOMPARE(ReadFile(kHistoryFile), history);
    // The program may have written its settings there itself, so the file is allowed to exist. It
    // must not begin with the signature of a PNG image.
    QVERIFY(!QFile::exists(QStringLiteral("vxset.ini")) ||
            !ReadFile(QStringLiteral("vxset.ini")).startsWith("\x89PNG"));
}

// The include that follows brings in the generated code for Q_OBJECT, which is needed here because
// the class is declared in a source file and not in a header.
VX_GUI_TEST_MAIN(TestHistory)
#include "tst_history.moc"
