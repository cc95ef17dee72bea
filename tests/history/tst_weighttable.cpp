// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <sys/stat.h>

#include "history/WeightTable.h"
#include "support/TestFiles.h"

using TestFiles::ScopedCurrentDir;
using TestFiles::WriteFile;
using WeightTable::DayOrder;
using WeightTable::Table;

namespace {

// Rows as "yyyy-MM-dd weight height log" texts, so that a failed row reads at once.
QStringList RowTexts(const Table& t) {
    // Numbers go through arg() in its default format, six significant digits, so 69.60 shows as
    // "69.6" and 81.0 as "81". A difference past the sixth digit would not fail a test.
    QStringList texts;
    for (const WeightTable::Row& r : t.Rows) {
        texts << QStringLiteral("%1 %2 %3 %4 @%5")
                     .arg(r.Date.toString(Qt::ISODate))
                     .arg(r.Weight)
                     .arg(r.Height)
                     .arg(r.Log)
                     .arg(r.Line);
    }
    return texts;
}

// The expected texts carry the line number themselves ("第 5 行：..."), so comparing Text alone also
// checks which line was refused and in what order.
QStringList BadTexts(const Table& t) {
    QStringList texts;
    for (const WeightTable::Unreadable& u : t.Bad) texts << u.Text;
    return texts;
}

// Turns "a|b" into two expected rows. Empty parts are dropped, so a trailing bar adds no row, and
// no expected text may contain a bar itself.
QStringList Split(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// VX_TEST_DATA has to be a string literal from the build, as it is joined to "/import/" at compile
// time. A failed read is not reported here; fixtures() checks for it.
QByteArray Fixture(const char* name) {
    return TestFiles::ReadFile(QStringLiteral(VX_TEST_DATA "/import/") + QLatin1String(name));
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot named x_data first fills the table
// whose rows x() then runs over one by one. The fetched names and types must match the addColumn()
// calls, and the values of a row must be streamed in column order.
class TestWeightTable : public QObject {
    Q_OBJECT
private slots:
    void fixtures_data();
    void fixtures();
    void forms_data();
    void forms();
    void dayOrder_data();
    void dayOrder();
    void refusedFiles_data();
    void refusedFiles();
    void specialFiles();
    void manyLines();
};

// Each kind of file a user may have, made by this project: what is read from it, line by line.
void TestWeightTable::fixtures_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("bad");
    QTest::addColumn<QString>("form");
    // The number after @ is the line in the file, counted from 1 with the header included, so the
    // first entry below a header is @2. Without a header it is @1.
    QTest::newRow("openScale, older export")
        << Fixture("openscale-old.csv")
        << Split("2021-04-18 69.6 0 0 @2|2021-04-19 69.35 0 0 @3|2021-04-21 69.1 0 0 @4")
        << QStringList() << QStringLiteral("UTF-8，逗號分隔，有標題列，日期 yyyy-mm-dd");
    // Two weights on 2023-05-02 must both come through, in file order: the reader neither merges
    // nor drops entries of the same day.
    QTest::newRow("openScale, newer export")
        << Fixture("openscale-new.csv")
        << Split(
               "2023-05-02 70.4 0 0 @2|2023-05-02 69.8 0 0 @3|2023-05-03 69.8 0 0 @4|"
               "2023-05-04 69.5 0 0 @5")
        << QStringList() << QStringLiteral("UTF-8，逗號分隔，有標題列，日期 yyyy-mm-dd");
    QTest::newRow("semicolons, decimal commas, dd.mm.yyyy")
        << Fixture("semicolon-comma.csv")
        << Split("2022-03-01 81.4 0 0 @2|2022-03-02 81 0 0 @3|2022-03-13 80.55 0 0 @4")
        << Split("第 5 行：日期無法辨識")
        << QStringLiteral("UTF-8，分號分隔，有標題列，小數點可為逗號，日期 dd.mm.yyyy");
    QTest::newRow("pounds")
        << Fixture("pounds.csv") << Split("2020-01-05 70 0 0 @2|2020-01-12 69.4 0 0 @3")
        << Split("第 4 行：體重 0 不在 25 到 250 公斤之間")
        << QStringLiteral("UTF-8，逗號分隔，有標題列，日期 yyyy-mm-dd，體重由磅換算為公斤");
    // The newest entry stands first here and must stay first, since the reader keeps the order of
    // the file and does not sort by date.
    QTest::newRow("hwdata.csv")
        << Fixture("hwdata.csv")
        << Split(
               "2026-12-20 61.5 165 0 @1|2026-12-19 61.8 165 0 @2|2026-12-17 62 165 0 @3|"
               "2026-12-16 62.2 165 0 @4")
        << QStringList() << QStringLiteral("UTF-8，紀錄檔 hwdata.csv 的格式，日期 yyyy/mm/dd");
    QTest::newRow("the history's export after a spreadsheet")
        << Fixture("export-roundtrip.csv")
        << Split("2024-01-02 62.5 170 1 @2|2024-01-03 62 170 1 @3|2024-01-05 50.25 158.5 2 @4")
        << QStringList() << QStringLiteral("UTF-8，逗號分隔，有標題列，日期 yyyy/mm/dd");
    // The day 14 in the first line can't be a month, which settles m/d/yyyy without a header or a
    // hint from the caller.
    QTest::newRow("no header, m/d/yyyy")
        << Fixture("headerless.csv")
        << Split("2019-03-14 58.2 0 0 @1|2019-03-15 58 0 0 @2|2019-03-16 57.9 0 0 @3")
        << QStringList() << QStringLiteral("UTF-8，逗號分隔，無標題列，日期 m/d/yyyy");
    QTest::newRow("Big5") << Fixture("big5.csv")
                          << Split("2025-06-01 55.5 158 0 @2|2025-06-02 55.3 0 0 @3")
                          << Split("第 4 行：體重無法辨識")
                          << QStringLiteral("Big5，逗號分隔，有標題列，日期 yyyy/mm/dd");
}

void TestWeightTable::fixtures() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, bad);
    QFETCH(QString, form);
    // Stops at a fixture that could not be read, so that it does not show up below as a puzzling
    // parse failure.
    QVERIFY(file != TestFiles::kUnreadable);
    const Table t = WeightTable::Read(file);
    QVERIFY2(t.Ok, qPrintable(t.Problem));
    QCOMPARE(RowTexts(t), rows);
    QCOMPARE(BadTexts(t), bad);
    // The form text is the only check here on the detected encoding, delimiter, header, date order
    // and unit; rows could come out right by luck with one of these misjudged.
    QCOMPARE(WeightTable::FormText(t), form);
}

// One feature of the form at a time, on a small table.
void TestWeightTable::forms_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("bad");
    QTest::addColumn<QStringList>("columns");
    const QStringList dateWeight{QStringLiteral("日期：date（第 1 欄）"),
                                 QStringLiteral("體重（公斤）：weight（第 2 欄）")};
    // The literal is split after the BOM because a hex escape takes in each hex digit that
    // follows: "\xBFda" would be read as one escape, not as a byte and the start of "date".
    QTest::newRow("BOM") << QByteArray(
                                "\xEF\xBB\xBF"
                                "date,weight\n2024-01-02,60\n")
                         << Split("2024-01-02 60 0 0 @2") << QStringList() << dateWeight;
    // The length is given because the bytes hold NULs, at the first of which QByteArray would
    // otherwise stop. Before a digit the NUL is written \000 in full, as an octal escape takes up
    // to three digits and "\06" would be a single byte.
    QTest::newRow("UTF-16 LE with a BOM")
        << QByteArray(
               "\xFF\xFE"
               "d\0a\0t\0e\0,\0w\0e\0i\0g\0h\0t\0\r\0\n\0"
               "2\0000\0002\0004\0-\0000\0001\0-\0000\0002\0,\0006\0000\0\r\0\n\0",
               2 + 2 * 27)
        << Split("2024-01-02 60 0 0 @2") << QStringList() << dateWeight;
    // With tabs between the fields a comma can only be a decimal sign, so 60,5 is 60.5. With
    // commas as delimiter the same text is refused, as a later row checks.
    QTest::newRow("tabs") << QByteArray("date\tweight\n2024-01-02\t60,5\n")
                          << Split("2024-01-02 60.5 0 0 @2") << QStringList() << dateWeight;
    // The expected column texts stay in the order date, weight, height whatever the order in the
    // file; only the column numbers, counted from 1, follow the file.
    QTest::newRow("headers in any case and order")
        << QByteArray("WEIGHT (KG);Height_CM;DATE\n60,5;170;2024/1/2\n")
        << Split("2024-01-02 60.5 170 0 @2") << QStringList()
        << QStringList{QStringLiteral("日期：DATE（第 3 欄）"),
                       QStringLiteral("體重（公斤）：WEIGHT (KG)（第 1 欄）"),
                       QStringLiteral("身高：Height_CM（第 2 欄）")};
    QTest::newRow("Chinese headers") << QByteArray("測量日期,身高,體重\n2024-01-02,170,60\n")
                                     << Split("2024-01-02 60 170 0 @2") << QStringList()
                                     << QStringList{QStringLiteral("日期：測量日期（第 1 欄）"),
                                                    QStringLiteral("體重（公斤）：體重（第 3 欄）"),
                                                    QStringLiteral("身高：身高（第 2 欄）")};
    // 132.3 lb is about 60.0103 kg, which RowTexts would show as 60.0103. The expected 60
    // therefore needs the converted weight rounded, and two decimals (60.01) would be too fine.
    QTest::newRow("WeightPound") << QByteArray("Date,WeightPound\n2024-01-02,132.3\n")
                                 << Split("2024-01-02 60 0 0 @2") << QStringList()
                                 << QStringList{
                                        QStringLiteral("日期：Date（第 1 欄）"),
                                        QStringLiteral("體重（磅）：WeightPound（第 2 欄）")};
    // The reader must pass over the counter in the first column: its 1 is no date, and as a weight
    // it lies below the 25 kg limit.
    QTest::newRow("unknown names are looked for by content")
        << QByteArray("Nr;Datum;Gewicht\n1;02.01.2024;60,5\n") << Split("2024-01-02 60.5 0 0 @2")
        << QStringList()
        << QStringList{QStringLiteral("日期：Datum（第 2 欄）"),
                       QStringLiteral("體重（公斤）：Gewicht（第 3 欄）")};
    QTest::newRow("times and ISO forms")
        << QByteArray(
               "date,weight\n2017-10-07T12:00:00Z,60\n2017-10-08 8:30:00 AM,61\n"
               "2017-10-09 23:59:59.5+02:00,62\n2017-10-10T07:00,63\n")
        << Split(
               "2017-10-07 60 0 0 @2|2017-10-08 61 0 0 @3|2017-10-09 62 0 0 @4|"
               "2017-10-10 63 0 0 @5")
        << QStringList() << dateWeight;
    // A doubled quote inside quotes stands for one quote, and the comma there does not end the
    // field. The comment column is not used and so is missing from the expected column texts.
    QTest::newRow("quoted fields with delimiters and quotes inside")
        << QByteArray("date,weight,comment\n\"2024-01-02\",\"60.5\",\"a, \"\"b\"\"\"\n")
        << Split("2024-01-02 60.5 0 0 @2") << QStringList()
        << QStringList{QStringLiteral("日期：date（第 1 欄）"),
                       QStringLiteral("體重（公斤）：weight（第 2 欄）")};
    QTest::newRow("decimal comma refused with commas as delimiter")
        << QByteArray("date,weight\n2024-01-02,60\n2024-01-03,\"60,5\"\n")
        << Split("2024-01-02 60 0 0 @2") << Split("第 3 行：體重無法辨識") << dateWeight;
    QTest::newRow("units, blank lines and empty rows are no entries")
        << QByteArray("date,weight\n\n2024-01-02, 60.5 kg \n,,\n\n2024-01-03,61\n")
        << Split("2024-01-02 60.5 0 0 @3|2024-01-03 61 0 0 @6") << QStringList() << dateWeight;
    QTest::newRow("every reason")
        << QByteArray(
               "date,weight,height,log\n2024-02-30,60,170,1\n2024-01-02,x,170,1\n"
               "2024-01-03,300,170,1\n2024-01-04,60,300,1\n2024-01-05,60,170,0\n"
               "2024-01-06,nan,170,1\n2024-01-07,60,cm,1\n2024-01-08,60,0,1.0\n")
        << Split("2024-01-08 60 0 1 @9")
        << Split(
               "第 2 行：日期無法辨識|第 3 行：體重無法辨識|"
               "第 4 行：體重 300 不在 25 到 250 公斤之間|"
               "第 5 行：身高 300 不在 135 到 210 公分之間|第 6 行：紀錄檔編號無法辨識|"
               "第 7 行：體重無法辨識|第 8 行：身高無法辨識")
        << QStringList{QStringLiteral("日期：date（第 1 欄）"),
                       QStringLiteral("體重（公斤）：weight（第 2 欄）"),
                       QStringLiteral("身高：height（第 3 欄）"),
                       QStringLiteral("紀錄檔編號：log（第 4 欄）")};
}

void TestWeightTable::forms() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, bad);
    QFETCH(QStringList, columns);
    const Table t = WeightTable::Read(file);
    QVERIFY2(t.Ok, qPrintable(t.Problem));
    QCOMPARE(RowTexts(t), rows);
    QCOMPARE(BadTexts(t), bad);
    // Compares the chosen columns and their units, where fixtures() compares the summary of the
    // whole form.
    QCOMPARE(WeightTable::ColumnTexts(t), columns);
}

// a/b/yyyy: decided by a field above 12, else by the order given, else left open.
void TestWeightTable::dayOrder_data() {
    QTest::addColumn<QByteArray>("file");
    // Held as an int and turned back into a DayOrder in dayOrder().
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("rows");
    // In these tables the first line alone can be read both ways: 1/2/2024 is 1 February or 2
    // January. The second line then decides the order or leaves it open.
    const QByteArray dayFirst = "1/2/2024,60\n13/2/2024,61\n";
    const QByteArray monthFirst = "1/2/2024,60\n2/13/2024,61\n";
    const QByteArray undecided = "1/2/2024,60\n3/3/2024,61\n";
    // 13 can't be a month, so the first field is the day throughout the file, and 1/2/2024 on the
    // line before becomes 1 February.
    QTest::newRow("a day above 12") << dayFirst << int(DayOrder::Unknown) << false
                                    << Split("2024-02-01 60 0 0 @1|2024-02-13 61 0 0 @2");
    QTest::newRow("a month field above 12") << monthFirst << int(DayOrder::Unknown) << false
                                            << Split("2024-01-02 60 0 0 @1|2024-02-13 61 0 0 @2");
    QTest::newRow("the file decides over the order given")
        << monthFirst << int(DayOrder::DayFirst) << false << Split("2024-02-01 60 0 0 @1");
    // With the order open, 1/2/2024 is left out rather than guessed at, while 3/3/2024 is kept
    // because both orders give the same day.
    QTest::newRow("undecided") << undecided << int(DayOrder::Unknown) << true
                               << Split("2024-03-03 61 0 0 @2");
    QTest::newRow("undecided, day first") << undecided << int(DayOrder::DayFirst) << false
                                          << Split("2024-02-01 60 0 0 @1|2024-03-03 61 0 0 @2");
    QTest::newRow("undecided, month first") << undecided << int(DayOrder::MonthFirst) << false
                                            << Split("2024-01-02 60 0 0 @1|2024-03-03 61 0 0 @2");
    // The question stays closed when no date depends on the answer, so the user need not be asked.
    QTest::newRow("the same either way") << QByteArray("3/3/2024,60\n") << int(DayOrder::Unknown)
                                         << false << Split("2024-03-03 60 0 0 @1");
}

void TestWeightTable::dayOrder() {
    QFETCH(QByteArray, file);
    QFETCH(int, order);
    QFETCH(bool, open);
    QFETCH(QStringList, rows);
    const Table t = WeightTable::Read(file, DayOrder(order));
    // An open day order is not a failure: Ok must be true even in the undecided case, where
    // NeedsDayOrder alone tells the caller to read again with an order.
    QVERIFY2(t.Ok, qPrintable(t.Problem));
    QCOMPARE(t.NeedsDayOrder, open);
    QCOMPARE(RowTexts(t), rows);
}

void TestWeightTable::refusedFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("檔案是空的");
    // Lines of only spaces or tabs count as blank, so this gets the same answer as a file of no
    // bytes.
    QTest::newRow("blank lines only") << QByteArray("\r\n \n\t\n") << QStringLiteral("檔案是空的");
    // The length of 16 keeps the bytes after the first NUL in the array.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                            << QStringLiteral("這不是文字檔");
    QTest::newRow("control characters")
        << QByteArray("date,weight\n2024-01-02,60\x01\n") << QStringLiteral("這不是文字檔");
    // The bytes 00 DC are the unit 0xDC00 in little-endian order, a low surrogate with no high one
    // before it. "A" starts a new literal because it is a hex digit and would be taken into \xDC.
    QTest::newRow("broken UTF-16") << QByteArray(
                                          "\xFF\xFE\x00\xDC"
                                          "A\0",
                                          6)
                                   << QStringLiteral("檔案的 UTF-16 編碼有誤");
    // 0xC3 opens a two-byte sequence, but a comma follows instead of a continuation byte. The BOM
    // has already named the encoding, so the file is refused.
    QTest::newRow("broken UTF-8 after a BOM") << QByteArray(
                                                     "\xEF\xBB\xBF"
                                                     "date\xC3,weight\n")
                                              << QStringLiteral("檔案的 UTF-8 編碼有誤");
    QTest::newRow("no date column")
        << QByteArray("weight,height\n60,170\n61,170\n") << QStringLiteral("找不到日期欄");
    QTest::newRow("dates but no weights")
        << QByteArray("date,comment\n2024-01-02,good\n") << QStringLiteral("找不到體重欄");
    // One byte over the limit. Since the content is nothing but line ends, this also checks that
    // the size is tested before the search for blank lines, which would answer 檔案是空的.
    QTest::newRow("over 4 MiB") << QByteArray(4 * 1024 * 1024 + 1, '\n')
                                << QStringLiteral("檔案超過 4 MB");
}

void TestWeightTable::refusedFiles() {
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);
    const Table t = WeightTable::Read(file);
    QVERIFY(!t.Ok);
    QCOMPARE(t.Problem, problem);
    // A refused file must leave no rows, so a caller can't take in part of it.
    QVERIFY(t.Rows.empty());
}

// A FIFO is never opened (it would block), a folder or a missing file is said so.
void TestWeightTable::specialFiles() {
    // Working in a folder of its own lets the test use relative names, which then appear unchanged
    // in the expected messages.
    ScopedCurrentDir dir;
    QVERIFY(::mkfifo("fifo.csv", 0600) == 0);
    QVERIFY(QDir().mkdir(QStringLiteral("folder.csv")));
    QCOMPARE(WeightTable::ReadFile(QStringLiteral("fifo.csv")).Problem,
             QStringLiteral("fifo.csv 不是一般檔案"));
    QCOMPARE(WeightTable::ReadFile(QStringLiteral("folder.csv")).Problem,
             QStringLiteral("folder.csv 不是一般檔案"));
    QCOMPARE(WeightTable::ReadFile(QStringLiteral("none.csv")).Problem,
             QStringLiteral("找不到檔案或資料夾"));
    // The content has no date column either, so the expected message shows that the size is judged
    // first.
    QVERIFY(WriteFile(QStringLiteral("big.csv"), QByteArray(4 * 1024 * 1024 + 1, 'x')));
    QCOMPARE(WeightTable::ReadFile(QStringLiteral("big.csv")).Problem,
             QStringLiteral("檔案超過 4 MB"));
    QVERIFY(WriteFile(QStringLiteral("ok.csv"), "date,weight\n2024-01-02,60\n"));
    QCOMPARE(WeightTable::ReadFile(QStringLiteral("ok.csv")).Rows.size(), std::size_t(1));
}

// 100,000 lines: every one read or given a reason, and quickly.
void TestWeightTable::manyLines() {
    QByteArray file = "date,weight\n";
    // Each tenth line is garbage, which gives 90,000 entries and 10,000 refusals. The dates run
    // from 1800 into 2073, and the text is about 1.5 MB, under the size limit that would refuse it
    // whole.
    for (int i = 0; i < 100'000; ++i) {
        file += i % 10 == 9
                    ? QByteArray("garbage\n")
                    : QDate(1800, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1() + ",60.5\n";
    }
    // Started only now, so that building the text does not count towards the time.
    QElapsedTimer timer;
    timer.start();
    const Table t = WeightTable::Read(file);
    QVERIFY2(t.Ok, qPrintable(t.Problem));
    QCOMPARE(t.Rows.size(), std::size_t(90'000));
    QCOMPARE(t.Bad.size(), std::size_t(10'000));
    QCOMPARE(t.Bad.back().Text, QStringLiteral("第 100001 行：日期無法辨識"));
    // The limit is in milliseconds, and a failure prints the time taken.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWeightTable)
#include "tst_weighttable.moc"
