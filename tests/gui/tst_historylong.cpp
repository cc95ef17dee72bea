// SPDX-License-Identifier: GPL-3.0-or-later
// The history window's long view: the range, display and goal choices, each log's name and
// sex, and the report, printed to PDF from the window and written by vornix --report.
#include <QtTest>

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

#include "chart/ChartStyle.h"
#include "history/HistoryFile.h"
#include "history/LogInfo.h"
#include "history/widgets/HistoryChartView.h"
#include "history/widgets/HistoryPrint.h"
#include "history/widgets/frmHistory.h"
#include "settings/Star.h"
#include "support/GuiTest.h"
#include "support/TestFiles.h"

namespace {

// Drives the history window, and the vornix program as a separate process, against a generated
// history file in a temporary current directory, then checks the labels, the recorded chart calls,
// the files on disk and the printed PDF. Before each test init writes the directory's files and
// resets the live chart settings; a test may replace those files, and must do so before Open
// builds the window that reads them. The window's hooks (Today, Warn, AskGoal, AskName, Print)
// stand in for the clock and the dialogs, so no test waits for a user. PDF checks run pdftotext
// and pdftoppm, which must be on the PATH.
const QDate kNewest(2026, 12, 25);

// Two years of daily weights of a 178 cm man, log 1, falling slowly.
QByteArray TwoYears() {
    // Oldest first, one entry a day without gaps: 730 entries from 2024/12/26 to 2026/12/25. The
    // tests below count on these dates and on the number of entries, so a change here moves their
    // expected values.
    std::vector<HistoryEntry> entries;
    for (int i = 729; i >= 0; --i) {
        // A slope of 0.005 kg a day under a five-day wobble of 0 to 0.4 kg. The first day (i =
        // 729) gives 84.0 - 0 + 0.4 = 84.4, the last (i = 0) gives 84.0 - 3.645 + 0 = 80.355,
        // which is just above the goal of 80 used in goal().
        const float w = 84.0f - float(729 - i) * 0.005f + float(i % 5) * 0.1f;
        entries.push_back({kNewest.addDays(-i), 178, w, 1});
    }
    return HistoryBytes(entries);
}

// The label is looked up again on each call, so the text is what the window shows at that moment,
// after any click made before.
QString Figure(frmHistory* w, const char* name) {
    return GuiTest::Control<QLabel>(w, name)->text();
}

// A file that cannot be opened reads as empty, the same as an empty file, so a check that some
// text is present fails when the file is missing.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of a PDF as pdftotext gives it.
QString PdfText(const QString& pdf) {
    QProcess p;
    // The last "-" sends the text to standard output, so no extra file appears in the test's
    // directory; reportCommand lists that directory afterwards.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A tool that is not installed, hangs for 30 seconds or reports an error gives an empty
    // string, which then fails the caller's check for text.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page 1 as pdftoppm renders it.
QImage PageOne(const QString& pdf, const QString& stem) {
    // Unlike PdfText this leaves a file behind: pdftoppm writes a PNG whose name begins with stem.
    QProcess p;
    p.start(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, stem});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    // pdftoppm pads the page number to the width of the document's last one: "-1.png" for a report
    // of up to 9 pages, "-01.png" for 10 to 99. Both are tried, so the report may grow past 9
    // pages.
    for (const QString& name :
         {stem + QStringLiteral("-1.png"), stem + QStringLiteral("-01.png")}) {
        if (QFile::exists(name)) return QImage(name);
    }
    return {};
}

// How many pixels of page 1 have the trend's colour, as a test that the chart is there.
int TrendPixels(const QImage& page) {
    const Rgb t = HistoryChart::TrendColor(Star::DefaultChartSettings());
    int count = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Adds 1 when all three channels lie within 39 of the trend's, which lets in the
            // blended pixels at the line's edges. For a red of 200 that means 161 to 239.
            count += std::abs(c.red() - t.Red) < 40 && std::abs(c.green() - t.Green) < 40 &&
                     std::abs(c.blue() - t.Blue) < 40;
        }
    }
    return count;
}

}  // namespace

// The fixture holds one directory and at most one window for each test. Tests set files first,
// call Open, replace the hooks they need, and then act through the controls as a user would.
class TestHistoryLong : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rangeAndDisplay();
    void trendSeenOverTenYears();
    void customRange();
    void goal();
    void renameAndSex();
    void logInfoChangedWhileOpen_data();
    void logInfoChangedWhileOpen();
    void printedReport();
    void printedToAFile_data();
    void printedToAFile();
    void reportCommand();
    void reportCommandRefusals();

private:
    // Builds and shows the window with a fixed today and with warnings collected in m_warnings.
    // The returned pointer belongs to m_window and is good until cleanup or the next Open. QVERIFY
    // cannot be used here, as it returns without a value, so the result of waiting for the window
    // is dropped.
    frmHistory* Open() {
        // The callback reads m_mainSex each time it is called, so it gives the value of that
        // moment, not the one at construction.
        m_window = std::make_unique<frmHistory>([this] {
            return HistoryChart::Method{m_mainSex, 0};
        });
        // With the clock held at the newest entry, 90 天 is 2026/09/27 to 2026/12/25 on whatever
        // day the tests run.
        m_window->Today = [] { return kNewest; };
        // A real message box would block the test; the list also lets a test prove that nothing
        // was said.
        m_window->Dialog.Warn = [this](QWidget*, const QString& text) { m_warnings << text; };
        m_window->show();
        (void)QTest::qWaitForWindowExposed(m_window.get());
        return m_window.get();
    }
    QComboBox* Combo(const char* name) { return GuiTest::Control<QComboBox>(m_window.get(), name); }
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user.
    // Sending it by hand is what makes the window treat the change as the user's and not as its
    // own.
    void Pick(const char* name, int index) {
        QComboBox* c = Combo(name);
        c->setCurrentIndex(index);
        emit c->activated(index);  // as the user's choice
    }

    std::unique_ptr<TestFiles::ScopedCurrentDir> m_dir;
    // Declared after m_dir, so it is also destroyed before it: the window goes while its directory
    // still exists. cleanup keeps the same order.
    std::unique_ptr<frmHistory> m_window;
    QStringList m_warnings;
    Sex m_mainSex = Sex::Female;  // the main window's default
};

void TestHistoryLong::init() {
    m_dir = std::make_unique<TestFiles::ScopedCurrentDir>();
    QVERIFY(TestFiles::WriteFile(kHistoryFile, TwoYears()));
    m_warnings.clear();
    m_mainSex = Sex::Female;
    // These settings are shared by the whole process, so a change made in one test would otherwise
    // reach the next.
    Star::Live() = Star::DefaultChartSettings();  // as the start leaves them without vxset.ini
}

void TestHistoryLong::cleanup() {
    m_window.reset();
    m_dir.reset();
}

void TestHistoryLong::rangeAndDisplay() {
    frmHistory* w = Open();
    QComboBox* range = Combo("cboRange");
    QComboBox* display = Combo("cboDisplay");
    QCOMPARE(display->count(), 3);
    QCOMPARE(display->itemText(1), QStringLiteral("每週平均"));
    // 90 天 starts on single days.
    QCOMPARE(range->currentIndex(), 1);
    QCOMPARE(w->ShownDisplay(), HistoryView::Display::Daily);
    // 一年 holds 365 entries, more than 120: weekly averages.
    range->setCurrentIndex(2);
    QCOMPARE(w->ShownDisplay(), HistoryView::Display::Weekly);
    QCOMPARE(display->currentText(), QStringLiteral("每週平均"));
    // 全部: 730 entries, monthly.
    range->setCurrentIndex(3);
    QCOMPARE(w->ShownDisplay(), HistoryView::Display::Monthly);
    // The user's choice stands for its range.
    Pick("cboDisplay", 0);
    QCOMPARE(w->ShownDisplay(), HistoryView::Display::Daily);
    // Going to 一年 and back shows that the choice of single days belongs to 全部 alone: 一年 is still
    // weekly, and 全部 comes back as Daily, not as the automatic Monthly.
    range->setCurrentIndex(2);
    QCOMPARE(w->ShownDisplay(), HistoryView::Display::Weekly);
    range->setCurrentIndex(3);
    QCOMPARE(w->ShownDisplay(), HistoryView::Display::Daily);
    // The table keeps the single entries whatever is drawn.
    Pick("cboDisplay", 2);
    QCOMPARE(int(w->Shown().Entries.size()), 730);
    // Monthly: one dot a month, 25 months.
    std::size_t dots = 0;
    // The points are summed over all Dots calls, so the count holds however the chart divides its
    // dots among calls.
    for (const CanvasCall& c : w->Chart()->Picture().Calls) {
        if (c.What == CanvasCall::Dots) dots += c.Points.size();
    }
    // One month of 2024 and twelve each of 2025 and 2026: 1 + 12 + 12 = 25.
    QCOMPARE(dots, std::size_t(25));
    QVERIFY(GuiTest::Control<QLabel>(w, "lblShownRange")
                ->text()
                .contains(QStringLiteral("全部（2024/12/26 至 2026/12/25）")));
}

// Ten years of a cloud of daily weights under 全部: the trend is drawn over the dots, and
// switching it off must change a visible part of the chart, not a few stray pixels.
void TestHistoryLong::trendSeenOverTenYears() {
    std::vector<HistoryEntry> entries;
    // 3653 entries, from 2016/12/25 to 2026/12/25, both days included.
    for (int i = 3652; i >= 0; --i) {
        // A scatter of 0 to 4.0 kg, which takes each of its 41 steps once in 41 days, over a
        // sawtooth of about 3.6 kg every 900 days. All weights stay between about 68.4 and 76.0,
        // so the dots form a dense band that can hide a line.
        const float w = 72.0f + float((i * 37) % 41) * 0.1f - float(i % 900) * 0.004f;
        entries.push_back({kNewest.addDays(-i), 178, w, 1});
    }
    QVERIFY(TestFiles::WriteFile(kHistoryFile, HistoryBytes(entries)));
    frmHistory* w = Open();
    Combo("cboRange")->setCurrentIndex(3);
    auto* trend = GuiTest::Control<QCheckBox>(w, "chkTrend");
    QVERIFY(trend->isChecked());
    // Grabs the widget as painted, not the recorded calls: a trend drawn beneath the dots would
    // still be in the calls but hardly in the pixels.
    const QImage with = w->Chart()->grab().toImage();
    trend->click();
    QVERIFY(!trend->isChecked());
    const QImage without = w->Chart()->grab().toImage();
    // Pixels are compared by position below, which needs two images of one size.
    QCOMPARE(with.size(), without.size());
    qint64 changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) changed += with.pixel(x, y) != without.pixel(x, y);
    }
    const qint64 all = qint64(with.width()) * with.height();
    // At least 2 % of the pixels must differ. A chart of 800 x 400 has 320000, so 6400 must
    // change; 64-bit numbers leave room for the product.
    QVERIFY2(changed * 50 >= all, qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(all)));
}

void TestHistoryLong::customRange() {
    frmHistory* w = Open();
    auto* from = GuiTest::Control<QDateEdit>(w, "dtFrom");
    auto* to = GuiTest::Control<QDateEdit>(w, "dtTo");
    QVERIFY(!from->isVisible());
    Combo("cboRange")->setCurrentIndex(4);
    QCOMPARE(Combo("cboRange")->currentText(), QStringLiteral("自訂…"));
    QVERIFY(from->isVisible() && to->isVisible());
    // It starts on the range shown before.
    QCOMPARE(from->date(), QDate(2026, 9, 27));
    QCOMPARE(to->date(), kNewest);
    // The start is moved first: 2026/02/01 lies before the old end, so the range is in order after
    // each step. Moving the end first would put it at 02/28, before a start of 09/27.
    from->setDate(QDate(2026, 2, 1));
    to->setDate(QDate(2026, 2, 28));
    QCOMPARE(w->Shown().From, QDate(2026, 2, 1));
    // One entry a day, so February 2026 gives 28.
    QCOMPARE(int(w->Shown().Entries.size()), 28);
    QCOMPARE(Figure(w, "lblCount"), QStringLiteral("28"));
    QVERIFY(GuiTest::Control<QLabel>(w, "lblShownRange")
                ->text()
                .contains(QStringLiteral("自訂（2026/02/01 至 2026/02/28）")));
}

void TestHistoryLong::goal() {
    frmHistory* w = Open();
    QCOMPARE(Figure(w, "lblGoalDate"), QStringLiteral("未設定"));
    w->AskGoal = [](QWidget*, const QString& current) -> std::optional<QString> {
        // qFatal stops the whole run. The QVERIFY macros cannot be used in a lambda that returns a
        // value.
        if (!current.isEmpty()) qFatal("no goal yet");
        return QStringLiteral("80");
    };
    GuiTest::Control<QPushButton>(w, "cmdGoal")->click();
    QVERIFY(m_warnings.isEmpty());
    QVERIFY(Read(kLogInfoFile).contains("goal=80\r\n"));
    // Falling: a date, worked out from the figures shown.
    const auto outlook =
        HistoryView::OutlookOf(HistoryView::LogEntries(ReadHistory().Entries, 1), 80.0);
    // The kind of outlook is checked first, since the date means something only when there is one.
    // The expected figures come from all 730 entries of log 1 in the file, although the window
    // stands on 90 天.
    QCOMPARE(outlook.Reaching, HistoryView::Outlook::Reach::Date);
    QCOMPARE(Figure(w, "lblGoalDate"), HistoryView::DateText(outlook.ReachDate));
    // The signs follow from the data: the last weight, 80.355, is above the goal, and the slope is
    // 7 x 0.005 = 0.035 kg down a week.
    QVERIFY(Figure(w, "lblGoalDistance").startsWith(QLatin1Char('+')));
    QVERIFY(Figure(w, "lblWeeklyRate").startsWith(QLatin1Char('-')));
    // The goal is a dashed line with its name.
    bool dashed = false, named = false;
    for (const CanvasCall& c : w->Chart()->Picture().Calls) {
        dashed = dashed || c.What == CanvasCall::Dashed;
        named =
            named || (c.What == CanvasCall::Text && c.Str.startsWith(QStringLiteral("目標 80")));
    }
    QVERIFY(dashed && named);
    // A goal above a falling trend cannot be reached.
    w->AskGoal = [](QWidget*, const QString& current) -> std::optional<QString> {
        if (current != QLatin1String("80"))
            qFatal("the goal set before, not %s", qPrintable(current));
        return QStringLiteral("90");
    };
    GuiTest::Control<QPushButton>(w, "cmdGoal")->click();
    QCOMPARE(Figure(w, "lblGoalDate"), QStringLiteral("以目前趨勢無法達成"));
    // Refused, and the goal kept.
    w->AskGoal = [](QWidget*, const QString&) -> std::optional<QString> {
        return QStringLiteral("80kg");
    };
    GuiTest::Control<QPushButton>(w, "cmdGoal")->click();
    // Comparing the whole list also shows that the two goals accepted before raised no warning.
    QCOMPARE(m_warnings, QStringList{QStringLiteral("目標體重須為 25 至 250 公斤之間的數字!!")});
    QVERIFY(Read(kLogInfoFile).contains("goal=90\r\n"));
    // Cleared.
    w->AskGoal = [](QWidget*, const QString&) -> std::optional<QString> { return QString(); };
    GuiTest::Control<QPushButton>(w, "cmdGoal")->click();
    QVERIFY(!Read(kLogInfoFile).contains("goal="));
    QCOMPARE(Figure(w, "lblGoalDate"), QStringLiteral("未設定"));
}

// Right after start with 女性 selected, a man's log shows the men's limits.
void TestHistoryLong::renameAndSex() {
    // In this file sex=1 is a man and sex=2 a woman, while cboSex lists 女性 at 0 and 男性 at 1. The
    // main window's callback says Female here, so 男性 can come only from the file.
    QVERIFY(TestFiles::WriteFile(kLogInfoFile, "version=1\r\n[log 1]\r\nsex=1\r\n"));
    frmHistory* w = Open();
    QCOMPARE(Combo("cboSex")->currentText(), QStringLiteral("男性"));
    QCOMPARE(Figure(w, "lblLimitsFrom"), QStringLiteral("男性，標準體重計算法"));
    Star::ChartSettings settings = Star::DefaultChartSettings();
    const auto men = ChartStyle::ChooseLimits(settings, Sex::Male, 178, 0);
    const auto women = ChartStyle::ChooseLimits(settings, Sex::Female, 178, 0);
    // If both sexes had the same upper limit, the text checks below would pass with the wrong one
    // drawn.
    QVERIFY(men.Upper != women.Upper);
    // Reads the chart's calls anew each time, so the same lambda serves before and after the
    // change of sex.
    const auto texts = [w] {
        QStringList t;
        for (const CanvasCall& c : w->Chart()->Picture().Calls) {
            if (c.What == CanvasCall::Text) t << c.Str;
        }
        return t.join(QLatin1Char('|'));
    };
    const QString menUpper = QStringLiteral("上限 ") + HistoryView::Tenths(men.Upper);
    QVERIFY2(texts().contains(menUpper), qPrintable(texts()));
    // The user makes it a woman's: saved, and the limits follow.
    Pick("cboSex", 0);
    QVERIFY(Read(kLogInfoFile).contains("sex=2\r\n"));
    QVERIFY2(texts().contains(QStringLiteral("上限 ") + HistoryView::Tenths(women.Upper)),
             qPrintable(texts()));
    QCOMPARE(Figure(w, "lblLimitsFrom"), QStringLiteral("女性，標準體重計算法"));
    // Renamed: the log list and the file.
    w->AskName = [](QWidget*, const QString& current) -> std::optional<QString> {
        if (current != QStringLiteral("紀錄檔 1")) qFatal("default name expected");
        return QStringLiteral(" 爸爸 ");
    };
    GuiTest::Control<QPushButton>(w, "cmdRename")->click();
    // The answer had a space on each side; the list and the file hold the name without them.
    QCOMPARE(Combo("cboLog")->itemText(0), QStringLiteral("爸爸"));
    QVERIFY(Read(kLogInfoFile).contains(QStringLiteral("name=爸爸\r\n").toUtf8()));
    QVERIFY(m_warnings.isEmpty());
}

// hwlogs.ini changed by hand after the window read it: a change of sex reads it again, so an
// unreadable file stays as it is and the other logs' lines written meanwhile stay.
void TestHistoryLong::logInfoChangedWhileOpen_data() {
    QTest::addColumn<QByteArray>("meanwhile");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("made unreadable") << QByteArray("version=1\r\n[log x]\r\nsex=2\r\n")
                                     << QStringLiteral(
                                            "無法讀取紀錄檔資訊 hwlogs.ini，變更未儲存!!\r\n"
                                            "原因：第 2 行的紀錄檔編號格式不正確")
                                     << QByteArray("version=1\r\n[log x]\r\nsex=2\r\n");
    // Log 1 must change to sex=1 while log 7, which the window did not see when it opened, keeps
    // its name. Saving the window's older copy would lose that line.
    QTest::newRow("another log named")
        << QByteArray("version=1\r\n[log 1]\r\nsex=2\r\n[log 7]\r\nname=媽媽\r\n") << QString()
        << QByteArray("name=媽媽");
}

void TestHistoryLong::logInfoChangedWhileOpen() {
    QFETCH(QByteArray, meanwhile);
    QFETCH(QString, warning);
    QFETCH(QByteArray, after);
    QVERIFY(TestFiles::WriteFile(kLogInfoFile, "version=1\r\n[log 1]\r\nsex=2\r\n"));
    Open();
    // Must come after Open: the window has read the first version by now, and only the save can
    // meet this one.
    QVERIFY(TestFiles::WriteFile(kLogInfoFile, meanwhile));
    Pick("cboSex", 1);
    QCOMPARE(m_warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
    if (warning.isEmpty()) {
        QVERIFY(Read(kLogInfoFile).contains("sex=1\r\n"));
        QVERIFY(Read(kLogInfoFile).contains(after));
    } else {
        // Compares every byte, so a rewrite that merely kept the same meaning would fail too.
        QCOMPARE(Read(kLogInfoFile), after);
    }
}

void TestHistoryLong::printedReport() {
    frmHistory* w = Open();
    const QString pdf = m_dir->File(QStringLiteral("printed.pdf"));
    // Takes the place of the print dialog and sends the report to a known file. A failed write
    // shows up below, as PdfText then finds no text.
    w->Print = [pdf](QWidget*, const HistoryReport::Content& content, const ChartPicture& chart) {
        QString problem;
        return WriteReportPdf(pdf, content, chart, problem);
    };
    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("紀錄檔 1")), qPrintable(text.left(300)));
    QVERIFY(text.contains(QStringLiteral("90 天（2026/09/27 至 2026/12/25）")));
    QVERIFY(text.contains(QStringLiteral("列印日期：2026/12/25")));
    QVERIFY(text.contains(QStringLiteral("筆數：")));
    QVERIFY(text.contains(QStringLiteral("每週變化：")));
    // The first rows: the newest entries.
    QVERIFY(text.contains(QStringLiteral("2026/12/25")));
    QVERIFY(text.contains(QStringLiteral("2026/12/24")));
    const QImage page = PageOne(pdf, m_dir->File(QStringLiteral("page")));
    QVERIFY(!page.isNull());
    QVERIFY2(TrendPixels(page) > 30, qPrintable(QString::number(TrendPixels(page))));
}

// The print dialog's 「列印到檔案」: the report goes through the safe save, never onto one of
// the folder's own files, and a file that cannot be written says why.
void TestHistoryLong::printedToAFile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("problem");  // empty: printed
    QTest::newRow("a new file") << "report.pdf" << QString();
    QTest::newRow("onto hwhistory.csv")
        << "hwhistory.csv" << QStringLiteral("hwhistory.csv 是本程式自己的資料檔，不能被取代");
    QTest::newRow("onto hwdata.csv through a link")
        << "link.pdf" << QStringLiteral("link.pdf 是本程式自己的資料檔，不能被取代");
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so the
    // refusal has to come before the target is opened.
    QTest::newRow("onto a FIFO") << "pipe.pdf" << QStringLiteral("pipe.pdf 不是一般檔案");
}

void TestHistoryLong::printedToAFile() {
    QFETCH(QString, target);
    QFETCH(QString, problem);
    // Every row gets the data file, the link and the FIFO, so the rows differ only in the target.
    QVERIFY(TestFiles::WriteFile(QStringLiteral("hwdata.csv"), "1,2026/12/25,170,62\r\n"));
    QVERIFY(QFile::link(QStringLiteral("hwdata.csv"), QStringLiteral("link.pdf")));
    QVERIFY(::mkfifo("pipe.pdf", 0600) == 0);
    const QByteArray history = Read(kHistoryFile);
    const QByteArray log = Read(QStringLiteral("hwdata.csv"));
    frmHistory* w = Open();
    QString said;
    bool printed = false;
    // Captures this function's locals by reference, though the window lives on until cleanup.
    // Printing may therefore be started only within this function, as the key press below does.
    w->Print = [&](QWidget*, const HistoryReport::Content& content, const ChartPicture& chart) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        printed = PrintReportTo(printer, content, chart, said);
        return printed;
    };
    QString name;
    // The first hook is copied and captured by value before w->Print is replaced. Calling w->Print
    // from inside the new hook would call itself without end.
    const auto print = w->Print;
    w->Print = [&, print](QWidget* parent, const HistoryReport::Content& content,
                          const ChartPicture& chart) {
        name = PrintDocName(content);
        return print(parent, content, chart);
    };
    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
    // The dialog's file name: the log and the range, no "/" that would make it a folder.
    QVERIFY2(name.startsWith(QStringLiteral("紀錄檔 ")) &&
                 name.endsWith(QStringLiteral("　90 天（2026-09-27 至 2026-12-25）")),
             qPrintable(name));
    QCOMPARE(printed, problem.isEmpty());
    QCOMPARE(said, problem);
    // Checked in every row: neither data file may change, whether the report was printed or
    // refused. For the link this covers the file it points to.
    QCOMPARE(Read(kHistoryFile), history);
    QCOMPARE(Read(QStringLiteral("hwdata.csv")), log);
    if (problem.isEmpty()) QVERIFY(Read(target).startsWith("%PDF-"));
}

void TestHistoryLong::reportCommand() {
    QProcess p;
    p.setWorkingDirectory(m_dir->Path());
    // The program runs in its own process, where kNewest is not set as today. The range "all"
    // takes its ends from the entries, so the expected dates hold on any day.
    p.start(QStringLiteral(VX_VORNIX_BINARY), {QStringLiteral("--report"), QStringLiteral("r.pdf"),
                                               QStringLiteral("--range"), QStringLiteral("all")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString text = PdfText(m_dir->File(QStringLiteral("r.pdf")));
    QVERIFY2(text.contains(QStringLiteral("全部（2024/12/26 至 2026/12/25）")),
             qPrintable(text.left(400)));
    // Over 400 entries: monthly, one row a month.
    QVERIFY(text.contains(QStringLiteral("顯示：每月平均")));
    QVERIFY(text.contains(QStringLiteral("2026/12")));
    QVERIFY(text.contains(QStringLiteral("筆數：730")) || text.contains(QStringLiteral("730")));
    // Nothing but the report was written.
    QStringList files = QDir(m_dir->Path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, (QStringList{QStringLiteral("hwhistory.csv"), QStringLiteral("r.pdf")}));
    QVERIFY(
        !PageOne(m_dir->File(QStringLiteral("r.pdf")), m_dir->File(QStringLiteral("p"))).isNull());
}

void TestHistoryLong::reportCommandRefusals() {
    // Returns the exit code, or -1 if the program did not start or finish within a minute, which
    // matches none of the codes expected below. err is filled only when it finished.
    const auto run = [this](const QStringList& args, QString* err) {
        QProcess p;
        p.setWorkingDirectory(m_dir->Path());
        p.start(QStringLiteral(VX_VORNIX_BINARY), args);
        if (!p.waitForFinished(60000)) return -1;
        *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString err;
    // 2 is for a command line that is wrong in itself; 1, below, is for a proper request that the
    // data cannot meet, such as a log that is not there or no history at all.
    QCOMPARE(run({QStringLiteral("--report"), QStringLiteral("r.pdf"), QStringLiteral("--range"),
                  QStringLiteral("7")},
                 &err),
             2);
    QVERIFY2(err.contains(QStringLiteral("--range takes")), qPrintable(err));
    QCOMPARE(run({QStringLiteral("--report"), QStringLiteral("r.pdf"), QStringLiteral("--log"),
                  QStringLiteral("9")},
                 &err),
             1);
    QVERIFY2(err.contains(QStringLiteral("沒有紀錄檔 9")), qPrintable(err));
    QVERIFY(QFile::remove(kHistoryFile));
    QCOMPARE(run({QStringLiteral("--report"), QStringLiteral("r.pdf")}, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("尚無任何歷史紀錄")), qPrintable(err));
    // Checked once at the end, for all three runs: a refusal leaves no report behind.
    QVERIFY(!QFile::exists(QStringLiteral("r.pdf")));
}

VX_GUI_TEST_MAIN(TestHistoryLong)
#include "tst_historylong.moc"
