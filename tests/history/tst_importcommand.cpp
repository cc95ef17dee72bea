// SPDX-License-Identifier: GPL-3.0-or-later
// vornix --import and --export as a script runs them: the output, the exit status and the
// files left in the folder.
#include <QtTest>

#include <map>

#include <sys/stat.h>

#include "support/TestFiles.h"

using TestFiles::ReadFile;
using TestFiles::ScopedCurrentDir;
using TestFiles::WriteFile;

namespace {

// The array ends in CRLF, so rows can follow it directly. Two char arrays cannot be added, so a
// test that appends a literal wraps it as QByteArray(kHeader) first.
constexpr char kHeader[] = "date,height_cm,weight_kg,log\r\n";

// Exit starts at -1 and keeps that value when the program does not finish in time; a crash gives
// -2. Neither equals the 0, 1 or 2 the tests expect, so both fail at the exit check.
struct Run {
    int Exit = -1;
    QString Out;
    QString Err;
};

// No working folder is set, so the program inherits the test's current one. A test must therefore
// create its ScopedCurrentDir before calling this, or the files land in the folder the tests were
// started from.
Run Vornix(const QStringList& arguments,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(VX_PROGRAM));
    p.setArguments(arguments);
    // With the null device as input, a program that reads stdin gets end of file at once instead
    // of waiting for a terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    Run run;
    // This is also false when the program could not be started. The early return leaves Exit at
    // -1, and the QProcess destructor kills a program that is still running.
    if (!p.waitForFinished(30000)) return run;
    // An exit code means something only after a normal exit, hence the separate -2 for a crash.
    run.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    run.Out = QString::fromUtf8(p.readAllStandardOutput());
    run.Err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// VX_TEST_DATA has to be a string literal, as it is joined to the next one at compile time. It
// also has to be an absolute path, because the program runs in a scratch folder where a relative
// one would lead nowhere.
QString Fixture(const char* name) {
    return QStringLiteral(VX_TEST_DATA "/import/") + QLatin1String(name);
}

// Every file of the folder with its bytes.
std::map<QString, QByteArray> Folder() {
    // A map keyed by name makes two snapshots comparable with ==: an added, removed or altered
    // file makes them differ, whatever order the folder was listed in.
    std::map<QString, QByteArray> files;
    // Hidden and System are included so that a leftover dotfile or a broken link counts as a
    // change too. Subfolders are not listed.
    for (const QString& name : QDir().entryList(QDir::Files | QDir::Hidden | QDir::System))
        files[name] = ReadFile(name);
    return files;
}

// Lets a data row write several expected error lines in one literal: "a|b" becomes two entries,
// and an empty text gives an empty list.
QStringList Split(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Skipping empty parts drops the one after the last newline, so the result compares directly with
// Split() and silent runs give an empty list.
QStringList ErrLines(const Run& run) {
    return run.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// 30 lines of hwdata.csv with these entries first, newest first.
QByteArray Log(const QList<QByteArray>& entries) {
    // Each line is its number, then date, height and weight. Log({"2021/04/18,170,69.6"}) gives
    // "1,2021/04/18,170,69.6", then "2,0,0,0" up to "30,0,0,0". Entries past the thirtieth are
    // dropped, and the order is the caller's duty.
    QByteArray bytes;
    for (int i = 0; i < 30; ++i) {
        bytes += QByteArray::number(i + 1) + ',' +
                 (i < entries.size() ? entries[i] : QByteArray("0,0,0")) + "\r\n";
    }
    return bytes;
}

}  // namespace

// Qt Test runs the private slots in this order and calls a test once for each row of its _data
// slot. Tests that touch files make their own scratch folder, so none depends on what an earlier
// one left behind.
class TestImportCommand : public QObject {
    Q_OBJECT
private slots:
    void eachKindOfFile_data();
    void eachKindOfFile();
    void dryRunWritesNothing();
    void secondImportChangesNothing();
    void intoTheCurrentLogAndHwdata();
    void replaceAndLogChoice();
    void failuresLeaveTheHistory_data();
    void failuresLeaveTheHistory();
    void usageErrors_data();
    void usageErrors();
    void exportWritesThePlainForm();
    void exportFailures();
    void dataFilesAreNeverReplaced_data();
    void dataFilesAreNeverReplaced();
    void helpNamesTheCommands();
    void desktopWorksInTheDataFolder();
};

// Into an empty folder: the summary, the lines not taken and the history written.
void TestImportCommand::eachKindOfFile_data() {
    // QFETCH looks columns up by name and type, so a column renamed or retyped here must change in
    // eachKindOfFile() as well.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("errors");
    // The rows only; the test puts kHeader in front.
    QTest::addColumn<QByteArray>("history");
    QTest::newRow("openScale, older")
        << Fixture("openscale-old.csv")
        << "imported 3, already there 0, different 0, unreadable 0, log 1" << QStringList()
        << QByteArray(
               "2021-04-18,170,69.6,1\r\n2021-04-19,170,69.35,1\r\n2021-04-21,170,69.1,1\r\n");
    QTest::newRow("openScale, newer: the morning weight of a day weighed twice")
        << Fixture("openscale-new.csv")
        << "imported 3, already there 0, different 1, unreadable 0, log 1"
        << Split("第 2 行：同一天已有另一筆體重")
        << QByteArray(
               "2023-05-02,170,69.8,1\r\n2023-05-03,170,69.8,1\r\n2023-05-04,170,69.5,1\r\n");
    QTest::newRow("semicolons, decimal commas, dd.mm.yyyy")
        << Fixture("semicolon-comma.csv")
        << "imported 3, already there 0, different 0, unreadable 1, log 1"
        << Split("第 5 行：日期無法辨識")
        << QByteArray("2022-03-01,170,81.4,1\r\n2022-03-02,170,81,1\r\n2022-03-13,170,80.55,1\r\n");
    // The bounds of 25 to 250 are in kilograms although the file holds pounds, and a weight of 0
    // falls outside them. The row counts as unreadable, not as different.
    QTest::newRow("pounds, in kg to the tenth")
        << Fixture("pounds.csv") << "imported 2, already there 0, different 0, unreadable 1, log 1"
        << Split("第 4 行：體重 0 不在 25 到 250 公斤之間")
        << QByteArray("2020-01-05,170,70,1\r\n2020-01-12,170,69.4,1\r\n");
    // The rows keep their 165 although the test passes --height 170, and they come out oldest
    // first, the reverse of the order in hwdata.csv.
    QTest::newRow("hwdata.csv, with its own heights")
        << Fixture("hwdata.csv") << "imported 4, already there 0, different 0, unreadable 0, log 1"
        << QStringList()
        << QByteArray(
               "2026-12-16,165,62.2,1\r\n2026-12-17,165,62,1\r\n2026-12-19,165,61.8,1\r\n"
               "2026-12-20,165,61.5,1\r\n");
    // When rows go to more than one log, the summary lists the logs with commas. Log 2 keeps its
    // own height of 158.5.
    QTest::newRow("the history's export after a spreadsheet, its logs kept")
        << Fixture("export-roundtrip.csv")
        << "imported 3, already there 0, different 0, unreadable 0, log 1,2" << QStringList()
        << QByteArray(
               "2024-01-02,170,62.5,1\r\n2024-01-03,170,62,1\r\n2024-01-05,158.5,50.25,2\r\n");
    // Days 14 to 16 cannot be months, which settles the order of day and month without a header.
    // Compare the row "day order open" below, where nothing settles it.
    QTest::newRow("no header, m/d/yyyy")
        << Fixture("headerless.csv")
        << "imported 3, already there 0, different 0, unreadable 0, log 1" << QStringList()
        << QByteArray("2019-03-14,170,58.2,1\r\n2019-03-15,170,58,1\r\n2019-03-16,170,57.9,1\r\n");
    // Both sources of height in one file: the first row brings 158, the second has none and takes
    // the 170 from the command line.
    QTest::newRow("Big5, a height of its own")
        << Fixture("big5.csv") << "imported 2, already there 0, different 0, unreadable 1, log 1"
        << Split("第 4 行：體重無法辨識")
        << QByteArray("2025-06-01,158,55.5,1\r\n2025-06-02,170,55.3,1\r\n");
}

void TestImportCommand::eachKindOfFile() {
    QFETCH(QString, file);
    QFETCH(QString, summary);
    QFETCH(QStringList, errors);
    QFETCH(QByteArray, history);
    ScopedCurrentDir dir;
    // The height given only fills in for rows without one, so the same arguments serve every data
    // row.
    const Run run = Vornix(
        {QStringLiteral("--import"), file, QStringLiteral("--height"), QStringLiteral("170")});
    // Rows that were not taken do not make the command fail; they show in the summary and on
    // stderr.
    QCOMPARE(run.Exit, 0);
    QCOMPARE(run.Out, summary + QLatin1Char('\n'));
    QCOMPARE(ErrLines(run), errors);
    // Compared byte for byte, so the header, the CRLF line ends and the oldest-first order are all
    // part of what is checked.
    QCOMPARE(ReadFile(QStringLiteral("hwhistory.csv")), kHeader + history);
}

void TestImportCommand::dryRunWritesNothing() {
    ScopedCurrentDir dir;
    // One of the fixture's three dates is already held with the same weight, so the dry run has
    // both new and known rows to count.
    QVERIFY(WriteFile(QStringLiteral("hwhistory.csv"),
                      QByteArray(kHeader) + "2021-04-18,170,69.6,1\r\n"));
    QVERIFY(WriteFile(QStringLiteral("hwdata.csv"), Log({"2021/04/18,170,69.6"})));
    const auto before = Folder();
    const Run run = Vornix(
        {QStringLiteral("--import"), Fixture("openscale-old.csv"), QStringLiteral("--dry-run")});
    QCOMPARE(run.Exit, 0);
    // 2021-04-18 is held at 69.6 and counts as already there; the 19th and the 21st would be new.
    QCOMPARE(run.Out,
             QStringLiteral("imported 2, already there 1, different 0, unreadable 0, log 1\n"));
    QCOMPARE(Folder(), before);
    // And into an empty folder nothing is created.
    ScopedCurrentDir empty;
    // This fixture's rows have their own heights, so no --height is needed in a folder without any
    // log.
    QCOMPARE(
        Vornix({QStringLiteral("--import"), Fixture("hwdata.csv"), QStringLiteral("--dry-run")})
            .Exit,
        0);
    QVERIFY(Folder().empty());
}

void TestImportCommand::secondImportChangesNothing() {
    ScopedCurrentDir dir;
    // The same arguments serve both runs, so any difference between them comes from what the first
    // run left in the folder.
    const QStringList args{QStringLiteral("--import"), Fixture("semicolon-comma.csv"),
                           QStringLiteral("--height"), QStringLiteral("182")};
    QCOMPARE(Vornix(args).Exit, 0);
    const auto after = Folder();
    const Run again = Vornix(args);
    QCOMPARE(again.Exit, 0);
    // The three rows imported before now match on date and weight. The bad row is unreadable
    // again, so the four rows still add up.
    QCOMPARE(again.Out,
             QStringLiteral("imported 0, already there 3, different 0, unreadable 1, log 1\n"));
    // Rows already there are named on stderr line by line, in file order together with the
    // unreadable one.
    QCOMPARE(ErrLines(again),
             Split("第 2 行：已存在|第 3 行：已存在|第 4 行：已存在|第 5 行：日期無法辨識"));
    QCOMPARE(Folder(), after);
}

// The current log's newest height for rows without one, and hwdata.csv brought into line
// when the import reaches its 30 newest entries.
void TestImportCommand::intoTheCurrentLogAndHwdata() {
    ScopedCurrentDir dir;
    // There is no hwhistory.csv yet, only hwdata.csv with two entries. Both have to turn up in the
    // history that the import creates.
    QVERIFY(
        WriteFile(QStringLiteral("hwdata.csv"), Log({"2021/04/22,168,69", "2021/04/20,168,69.2"})));
    const Run run = Vornix({QStringLiteral("--import"), Fixture("openscale-old.csv")});
    QCOMPARE(run.Exit, 0);
    QCOMPARE(run.Out,
             QStringLiteral("imported 3, already there 0, different 0, unreadable 0, log 1\n"));
    // The entries of the 20th and 22nd come from hwdata.csv, the other three from the import. All
    // carry 168, since the imported rows have no height and none was given.
    QCOMPARE(ReadFile(QStringLiteral("hwhistory.csv")),
             QByteArray(kHeader) +
                 "2021-04-18,168,69.6,1\r\n2021-04-19,168,69.35,1\r\n"
                 "2021-04-20,168,69.2,1\r\n2021-04-21,168,69.1,1\r\n"
                 "2021-04-22,168,69,1\r\n");
    // The same five entries as in the history, but newest first and with slashes in the dates; the
    // remaining lines stay 0,0,0.
    QCOMPARE(ReadFile(QStringLiteral("hwdata.csv")),
             Log({"2021/04/22,168,69", "2021/04/21,168,69.1", "2021/04/20,168,69.2",
                  "2021/04/19,168,69.35", "2021/04/18,168,69.6"}));
}

void TestImportCommand::replaceAndLogChoice() {
    ScopedCurrentDir dir;
    // Log 1 holds the 18th with another weight than the file's 69.6. The 19th is held too, but by
    // log 2, which must not count as a clash in log 1.
    QVERIFY(WriteFile(QStringLiteral("hwhistory.csv"),
                      QByteArray(kHeader) + "2021-04-18,170,70.5,1\r\n2021-04-19,150,45,2\r\n"));
    // Into log 1: the held date keeps its weight, unless replaced.
    Run run = Vornix({QStringLiteral("--import"), Fixture("openscale-old.csv"),
                      QStringLiteral("--log"), QStringLiteral("1"), QStringLiteral("--dry-run")});
    QCOMPARE(run.Exit, 0);
    // The 18th differs, 70.5 against 69.6. The 19th and 21st are free in log 1, so 2 are imported.
    QCOMPARE(run.Out,
             QStringLiteral("imported 2, already there 0, different 1, unreadable 0, log 1\n"));
    QCOMPARE(ErrLines(run), Split("第 2 行：不同，保留紀錄中的 70.5 公斤"));
    // The run before was a dry one, so this one meets the same history and differs only by
    // --replace.
    run = Vornix({QStringLiteral("--import"), Fixture("openscale-old.csv"), QStringLiteral("--log"),
                  QStringLiteral("1"), QStringLiteral("--replace")});
    QCOMPARE(run.Exit, 0);
    // The message names the weight that was overwritten, so a script's output still shows the old
    // value.
    QCOMPARE(ErrLines(run), Split("第 2 行：不同，已取代紀錄中的 70.5 公斤"));
    // Two rows now share the 19th and are ordered by log number. The new rows of log 1 take its
    // height of 170, not the 150 of log 2.
    QCOMPARE(ReadFile(QStringLiteral("hwhistory.csv")),
             QByteArray(kHeader) +
                 "2021-04-18,170,69.6,1\r\n2021-04-19,170,69.35,1\r\n"
                 "2021-04-19,150,45,2\r\n2021-04-21,170,69.1,1\r\n");
    // A new log, with the height given.
    run =
        Vornix({QStringLiteral("--import"), Fixture("headerless.csv"), QStringLiteral("--new-log"),
                QStringLiteral("--height"), QStringLiteral("181.5")});
    QCOMPARE(run.Exit, 0);
    // Logs 1 and 2 exist, so the new one gets the next number, 3.
    QCOMPARE(run.Out,
             QStringLiteral("imported 3, already there 0, different 0, unreadable 0, log 3\n"));
    QVERIFY(ReadFile(QStringLiteral("hwhistory.csv")).contains("2019-03-14,181.5,58.2,3\r\n"));
}

void TestImportCommand::failuresLeaveTheHistory_data() {
    QTest::addColumn<QByteArray>("content");  // of the file given; "<fifo>", "<folder>", "<none>"
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("reason");
    // The opening for failures tied to the file itself. Failures over the day order, the log or
    // the height use a shorter one without the file name.
    const QString cannot = QStringLiteral("無法讀取 x.csv，紀錄未匯入!!原因：");
    QTest::newRow("missing") << QByteArray("<none>") << QStringList()
                             << cannot + QStringLiteral("找不到檔案或資料夾");
    // Opening a FIFO for reading waits until something writes to it. If the program opened x.csv
    // before checking its kind, the run would hang and end with Exit -1 after 30 seconds.
    QTest::newRow("FIFO") << QByteArray("<fifo>") << QStringList()
                          << cannot + QStringLiteral("x.csv 不是一般檔案");
    QTest::newRow("folder") << QByteArray("<folder>") << QStringList()
                            << cannot + QStringLiteral("x.csv 不是一般檔案");
    QTest::newRow("empty") << QByteArray() << QStringList()
                           << cannot + QStringLiteral("檔案是空的");
    // The length is given because the bytes contain zeros, at which a plain literal would be cut.
    // The literal is split after \x7F because the E that follows is a hex digit and would be taken
    // into the escape.
    QTest::newRow("binary") << QByteArray(
                                   "\x7F"
                                   "ELF\2\1\1\0\0\0",
                                   10)
                            << QStringList() << cannot + QStringLiteral("這不是文字檔");
    // One byte over the limit: 4 * 1024 * 1024 + 1 = 4194305.
    QTest::newRow("over 4 MiB") << QByteArray(4 * 1024 * 1024 + 1, '1') << QStringList()
                                << cannot + QStringLiteral("檔案超過 4 MB");
    QTest::newRow("no date column")
        << QByteArray("weight\n60\n") << QStringList() << cannot + QStringLiteral("找不到日期欄");
    QTest::newRow("dates, no weights") << QByteArray("date\n2024-01-02\n") << QStringList()
                                       << cannot + QStringLiteral("找不到體重欄");
    // 1/2/2024 is a valid date either way round and no other row settles it, so the whole import
    // is refused rather than guessed.
    QTest::newRow("day order open")
        << QByteArray("1/2/2024,60\n") << QStringList()
        << QStringLiteral("紀錄未匯入!!原因：無法判斷日期是日/月/年還是月/日/年");
    // The history written by the test holds log 1 only. --log picks an existing log and does not
    // create one.
    QTest::newRow("no such log") << QByteArray("2024-01-02,60\n")
                                 << QStringList{QStringLiteral("--log"), QStringLiteral("7")}
                                 << QStringLiteral("紀錄未匯入!!原因：沒有紀錄檔 7");
    QTest::newRow("no height for a new log")
        << QByteArray("2024-01-02,60\n") << QStringList{QStringLiteral("--new-log")}
        << QStringLiteral("紀錄未匯入!!原因：第 1 行沒有身高，紀錄檔 2 也沒有身高可用：請指定身高");
}

void TestImportCommand::failuresLeaveTheHistory() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, extra);
    QFETCH(QString, reason);
    ScopedCurrentDir dir;
    const QByteArray history = QByteArray(kHeader) + "2021-04-18,170,69.6,1\r\n";
    QVERIFY(WriteFile(QStringLiteral("hwhistory.csv"), history));
    if (content == "<fifo>") {
        QVERIFY(::mkfifo("x.csv", 0600) == 0);
    } else if (content == "<folder>") {
        QVERIFY(QDir().mkdir(QStringLiteral("x.csv")));
    } else if (content != "<none>") {
        QVERIFY(WriteFile(QStringLiteral("x.csv"), content));
    }
    const Run run =
        Vornix(QStringList{QStringLiteral("--import"), QStringLiteral("x.csv")} + extra);
    // A failed import gives 1; wrong arguments give 2, as usageErrors() checks.
    QCOMPARE(run.Exit, 1);
    QCOMPARE(run.Out, QString());
    // Comparing the whole list means the reason must be the only line on stderr.
    QCOMPARE(ErrLines(run), QStringList{reason});
    QCOMPARE(ReadFile(QStringLiteral("hwhistory.csv")), history);
    // A failed import must not create hwdata.csv as a side effect either.
    QVERIFY(!QFile::exists(QStringLiteral("hwdata.csv")));
}

void TestImportCommand::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    // A file that imports without trouble elsewhere, so the error can only come from the
    // arguments.
    const QString file = Fixture("pounds.csv");
    QTest::newRow("both logs") << QStringList{"--import", file, "--log", "1", "--new-log"}
                               << "--log and --new-log cannot be given together.";
    QTest::newRow("import and export") << QStringList{"--import", file, "--export", "y.csv"}
                                       << "--import and --export cannot be given together.";
    // One message covers all five options that need --import, so it names more than the one given
    // here.
    QTest::newRow("dry run alone") << QStringList{"--dry-run"}
                                   << "--log, --new-log, --height, --replace and --dry-run go with "
                                      "--import.";
    QTest::newRow("height out of bounds") << QStringList{"--import", file, "--height", "300"}
                                          << "--height takes a height from 135 to 210 cm.";
    QTest::newRow("log not a number")
        << QStringList{"--import", file, "--log", "one"} << "--log takes a log number from 1.";
    QTest::newRow("no file") << QStringList{"--import"} << "Missing value after '--import'.";
    QTest::newRow("a second file")
        << QStringList{"--import", file, "other.csv"} << "Unexpected argument 'other.csv'.";
}

void TestImportCommand::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    ScopedCurrentDir dir;
    const Run run = Vornix(args);
    // Exit 2 sets a wrong command line apart from a command that ran and failed.
    QCOMPARE(run.Exit, 2);
    // Only a part of stderr is compared, so other text may stand around the message.
    QVERIFY2(run.Err.contains(error), qPrintable(run.Err));
    QVERIFY(Folder().empty());
}

// A history a spreadsheet saved back is exported in the plain form, as Ctrl+E writes it.
void TestImportCommand::exportWritesThePlainForm() {
    ScopedCurrentDir dir;
    // Several marks of a spreadsheet at once: semicolons, a decimal comma, slashes, a day without
    // leading zeros, a time after the date and bare LF line ends.
    QVERIFY(WriteFile(
        QStringLiteral("hwhistory.csv"),
        "date;height_cm;weight_kg;log\n2024/1/2;170;62,5;1\n2024/01/03 00:00;170;62;1\n"));
    const auto before = Folder();
    const Run run = Vornix({QStringLiteral("--export"), QStringLiteral("backup.csv")});
    QCOMPARE(run.Exit, 0);
    QCOMPARE(run.Out, QStringLiteral("exported 2\n"));
    // "2024/1/2;170;62,5;1" becomes "2024-01-02,170,62.5,1", and the time 00:00 of the second row
    // is dropped.
    QCOMPARE(ReadFile(QStringLiteral("backup.csv")),
             QByteArray(kHeader) + "2024-01-02,170,62.5,1\r\n2024-01-03,170,62,1\r\n");
    // The history itself is only read.
    QCOMPARE(ReadFile(QStringLiteral("hwhistory.csv")), before.at(QStringLiteral("hwhistory.csv")));
    // And the export imports back as everything already there.
    const Run back = Vornix({QStringLiteral("--import"), QStringLiteral("backup.csv")});
    QCOMPARE(back.Exit, 0);
    QCOMPARE(back.Out,
             QStringLiteral("imported 0, already there 2, different 0, unreadable 0, log 1\n"));
}

void TestImportCommand::exportFailures() {
    ScopedCurrentDir dir;
    // The second line has one field where four are expected. The export stops there instead of
    // leaving the line out.
    QVERIFY(
        WriteFile(QStringLiteral("hwhistory.csv"), "date,height_cm,weight_kg,log\r\nnonsense\r\n"));
    Run run = Vornix({QStringLiteral("--export"), QStringLiteral("backup.csv")});
    QCOMPARE(run.Exit, 1);
    QCOMPARE(ErrLines(run),
             QStringList{QStringLiteral(
                 "無法讀取歷史紀錄檔 hwhistory.csv，紀錄未匯出!!原因：第 2 行應有 4 個欄位")});
    // The history is read before the target is created, so a failed read leaves no empty or
    // partial backup.
    QVERIFY(!QFile::exists(QStringLiteral("backup.csv")));
    // From here on the history is readable, so the next failures come from the target alone.
    QVERIFY(WriteFile(QStringLiteral("hwhistory.csv"),
                      QByteArray(kHeader) + "2024-01-02,170,62,1\r\n"));
    // Opening a FIFO for writing waits for a reader, so a program that did not check the kind
    // first would hang here.
    QVERIFY(::mkfifo("pipe.csv", 0600) == 0);
    run = Vornix({QStringLiteral("--export"), QStringLiteral("pipe.csv")});
    QCOMPARE(run.Exit, 1);
    QCOMPARE(
        ErrLines(run),
        QStringList{QStringLiteral("無法寫入 pipe.csv，紀錄未匯出!!原因：pipe.csv 不是一般檔案")});
    run = Vornix({QStringLiteral("--export"), QStringLiteral("no/such/folder.csv")});
    QCOMPARE(run.Exit, 1);
    // Only the start is compared, leaving the system's reason open. The message names folder.csv
    // without its path.
    QVERIFY2(run.Err.startsWith(QStringLiteral("無法寫入 folder.csv，紀錄未匯出!!原因：")),
             qPrintable(run.Err));
}

// --export and --report onto one of the folder's own files, by its name, another spelling or
// a link: refused, and every file of the folder keeps its bytes.
void TestImportCommand::dataFilesAreNeverReplaced_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("error");
    // %1 is the bare file name. The two commands word the refusal differently, and only the
    // report's line starts with the program's name.
    const QString exported = QStringLiteral("%1 是本程式自己的資料檔，不能被取代，紀錄未匯出!!");
    const QString report =
        QStringLiteral("vornix: %1 是本程式自己的資料檔，不能被取代，報表未產生");
    // Five files with two commands each give ten rows; addRow puts the file name into the row's
    // name to tell them apart.
    for (const char* name :
         {"hwdata.csv", "vxset.ini", "hwhistory.csv", "hwlogs.ini", "hwpending.csv"}) {
        QTest::addRow("export onto %s", name)
            << "--export" << QString::fromLatin1(name) << exported.arg(QLatin1String(name));
        QTest::addRow("report onto %s", name)
            << "--report" << QString::fromLatin1(name) << report.arg(QLatin1String(name));
    }
    // A comparison of the typed text would miss this spelling. The message still shows the plain
    // name hwdata.csv.
    QTest::newRow("export onto ./sub/../hwdata.csv")
        << "--export"
        << "./sub/../hwdata.csv" << exported.arg(QLatin1String("hwdata.csv"));
    // The link is followed to recognise the data file, but the message gives the name the user
    // typed.
    QTest::newRow("export onto a link to hwdata.csv")
        << "--export"
        << "link.csv" << exported.arg(QLatin1String("link.csv"));
    QTest::newRow("report onto a link to hwhistory.csv")
        << "--report"
        << "history-link.pdf" << report.arg(QLatin1String("history-link.pdf"));
}

void TestImportCommand::dataFilesAreNeverReplaced() {
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, error);
    ScopedCurrentDir dir;
    // The target ./sub/../hwdata.csv resolves only if sub exists.
    QVERIFY(QDir().mkdir(QStringLiteral("sub")));
    QVERIFY(
        WriteFile(QStringLiteral("hwdata.csv"), Log({"2024/01/03,170,62", "2024/01/02,170,62.5"})));
    QVERIFY(WriteFile(QStringLiteral("hwhistory.csv"),
                      QByteArray(kHeader) + "2024-01-02,170,62.5,1\r\n2024-01-03,170,62,1\r\n"));
    QVERIFY(WriteFile(QStringLiteral("hwlogs.ini"), "[log 1]\nname=me\n"));
    QVERIFY(WriteFile(QStringLiteral("hwpending.csv"), QByteArray(kHeader)));
    QVERIFY(WriteFile(QStringLiteral("vxset.ini"), "settings\r\n"));
    // The first argument is the target and the second the name of the link, so link.csv points to
    // hwdata.csv.
    QVERIFY(QFile::link(QStringLiteral("hwdata.csv"), QStringLiteral("link.csv")));
    QVERIFY(QFile::link(QStringLiteral("hwhistory.csv"), QStringLiteral("history-link.pdf")));
    // Taken after the links are made, so they are part of the snapshot, each with the bytes of the
    // file it points to.
    const auto before = Folder();
    const Run run = Vornix({command, target});
    QCOMPARE(run.Exit, 1);
    // The report's Qt may warn first, without a runtime folder.
    QVERIFY2(ErrLines(run).contains(error), qPrintable(run.Err));
    QCOMPARE(run.Out, QString());
    QVERIFY(Folder() == before);
}

void TestImportCommand::helpNamesTheCommands() {
    // Needs no scratch folder, as the test looks at the output only.
    const Run run = Vornix({QStringLiteral("--help")});
    QCOMPARE(run.Exit, 0);
    for (const char* option : {"--import <FILE>", "--export <FILE>", "--log <N>", "--new-log",
                               "--height <CM>", "--replace", "--dry-run"}) {
        QVERIFY2(run.Out.contains(QLatin1String(option)), option);
    }
}

// As the menu's program: the data folder, not the current one.
void TestImportCommand::desktopWorksInTheDataFolder() {
    ScopedCurrentDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The base folder for user data under the XDG convention, set for the child process alone. The
    // folder "data" is not created here; the program has to make it.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.File(QStringLiteral("data")));
    const Run run = Vornix(
        {QStringLiteral("--desktop"), QStringLiteral("--import"), Fixture("hwdata.csv")}, env);
    QCOMPARE(run.Exit, 0);
    QVERIFY(QFile::exists(QStringLiteral("data/vornix/hwhistory.csv")));
    // Together with the line above, this shows that --desktop moves the files instead of writing
    // them twice.
    QVERIFY(!QFile::exists(QStringLiteral("hwhistory.csv")));
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The .moc is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
