// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <limits>

#include "history/HistoryFile.h"
#include "support/TestFiles.h"

using TestFiles::ReadFile;
using TestFiles::ScopedCurrentDir;
using TestFiles::WriteFile;

namespace {

// The plain form's first line, CRLF included. Where rows are appended with `+` it is wrapped in a
// QByteArray first, because two C strings can't be added.
constexpr char kHeader[] = "date,height_cm,weight_kg,log\r\n";

// The text must be an ISO date; anything else gives an invalid QDate, with no failure here. The
// log defaults to 1, so expected entries of a first log can leave it out.
HistoryEntry Entry(const char* iso, double height, float weight, int log = 1) {
    return {QDate::fromString(QString::fromLatin1(iso), Qt::ISODate), height, weight, log};
}

// Days given as "yyyy-mm-dd,height,weight" lines; the log number is the update's to set.
std::vector<HistoryEntry> Days(const QByteArray& lines) {
    // Splits at "\n" without trimming, so it takes the lines of LoggedRun and not the CRLF lines
    // of Run. Each line needs at least three fields, since they are indexed without a check. The
    // order of the lines is kept, so a test can hand over a log with its newest day first.
    std::vector<HistoryEntry> days;
    for (const QByteArray& line : lines.split('\n')) {
        if (line.isEmpty()) continue;
        const QList<QByteArray> f = line.split(',');
        // 99 is a log number that no expected result holds. If a save or CurrentLogOf took the
        // number from these entries instead of working it out, the 99 would show up in the
        // comparison.
        days.push_back(Entry(f[0].constData(), f[1].toDouble(), f[2].toFloat(), 99));
    }
    return days;
}

// A history of the days 2024-03-01 on, `count` of them, in log `log`.
QByteArray Run(int first, int count, int log, const char* weight = "60") {
    // `first` counts from 1, so day d is 2024-03-01 plus d - 1 days: Run(5, 2, 1) gives 2024-03-05
    // and 2024-03-06. Right after the header, Run(1, n, log) puts day d on file line d + 1, which
    // the expected line numbers below build on.
    QByteArray lines;
    for (int d = first; d < first + count; ++d) {
        lines += QDate(2024, 3, 1).addDays(d - 1).toString(Qt::ISODate).toLatin1() + ",170," +
                 weight + ',' + QByteArray::number(log) + "\r\n";
    }
    return lines;
}

QByteArray LoggedRun(int first, int count, const char* weight = "60") {
    // Gives the same dates and height as Run for the same arguments, but without the log field and
    // with a bare "\n", the form that Days splits. Matching calls of the two therefore describe
    // the same days.
    QByteArray lines;
    for (int d = first; d < first + count; ++d) {
        lines += QDate(2024, 3, 1).addDays(d - 1).toString(Qt::ISODate).toLatin1() + ",170," +
                 weight + "\n";
    }
    return lines;
}

// The history's entries as "yyyy-mm-dd,height,weight,log" lines.
std::vector<HistoryEntry> Held(const QByteArray& lines) {
    // Keeps the order of the lines and does not sort, which the rows with a history out of date
    // order depend on. Trimming takes off the "\r" that a CRLF line keeps after the split at "\n".
    std::vector<HistoryEntry> held;
    for (const QByteArray& line : lines.split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const QList<QByteArray> f = line.trimmed().split(',');
        held.push_back(Entry(f[0].constData(), f[1].toDouble(), f[2].toFloat(), f[3].toInt()));
    }
    return held;
}

// Everything a read gives.
bool SameRead(const HistoryRead& a, const HistoryRead& b) {
    // Entries are compared exactly, with no tolerance for the numbers. Of Error only its presence
    // is compared, not its content.
    return a.Ok == b.Ok && a.Entries == b.Entries && a.BadLine == b.BadLine &&
           a.Problem == b.Problem && a.Error.has_value() == b.Error.has_value();
}

// Text for failure messages: it holds the outcome, the number of entries and the named line, so
// two reads that differ can be told apart in the test log.
QByteArray Described(const HistoryRead& read) {
    return (read.Ok ? QByteArray("Ok, ") : QByteArray("refused, ")) +
           QByteArray::number(read.Entries.size()) + " entries, line " +
           QByteArray::number(read.BadLine) + ' ' + read.Problem.toUtf8();
}

QByteArray CutsText(const std::vector<std::size_t>& cuts) {
    QByteArray text = "cuts";
    // The cast picks one fixed overload of QByteArray::number, whatever integer type std::size_t
    // is on the platform.
    for (const std::size_t c : cuts) text += ' ' + QByteArray::number(qulonglong(c));
    return text;
}

}  // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test itself: it fills the table for the test of the same name, which then runs once per
// row and gets its columns with QFETCH. Column names and types must match between the two. The
// tests that touch files each make their own ScopedCurrentDir and use the relative name
// kHistoryFile, so they share no history and don't depend on the order.
class TestHistoryFile : public QObject {
    Q_OBJECT
private slots:
    void missingFileIsEmpty();
    void plainForm();
    void writtenBytesReadBack_data();
    void writtenBytesReadBack();
    void spreadsheetForms_data();
    void shortSpreadsheetDates();
    void recordingRestoresThePlainForm();
    void spreadsheetForms();
    void refusedLines_data();
    void refusedLines();
    void outOfOrderIsSorted();
    void partsReadAsOne_data();
    void partsReadAsOne();
    void largeFileReadInParts_data();
    void largeFileReadInParts();
    void currentLog();
    void currentLogOf_data();
    void currentLogOf();
    void merge_data();
    void merge();
    void unreadableHistoryUntouched();
    void tooLargeNeverWritten();
    void lastLogNumber();
    void datesOutsideTheForm();
};

void TestHistoryFile::missingFileIsEmpty() {
    ScopedCurrentDir dir;
    // No file counts as an empty history and not as a failure, so a first recording can go ahead.
    // With no entries the current log is 1, the number the first day will get.
    const HistoryRead read = ReadHistory();
    QVERIFY(read.Ok);
    QVERIFY(read.Entries.empty());
    QCOMPARE(read.BadLine, 0);
    QCOMPARE(read.CurrentLog(), 1);
    QVERIFY(!QFile::exists(kHistoryFile));  // reading creates nothing
}

void TestHistoryFile::plainForm() {
    // Given out of order: written by date, then log.
    const QByteArray bytes =
        HistoryBytes({Entry("2026-12-25", 170.5, 62.5f, 2), Entry("0987-01-02", 170, 0.1f, 1),
                      Entry("2026-12-25", 170, 60.25f, 1)});
    QCOMPARE(bytes, QByteArray(kHeader) +
                        "0987-01-02,170,0.1,1\r\n"
                        "2026-12-25,170,60.25,1\r\n"
                        "2026-12-25,170.5,62.5,2\r\n");
    // With no entries the header still stands, so an empty history is a file that reads.
    QCOMPARE(HistoryBytes({}), QByteArray(kHeader));
}

void TestHistoryFile::writtenBytesReadBack_data() {
    QTest::addColumn<double>("height");
    QTest::addColumn<float>("weight");
    QTest::addColumn<QString>("refused");  // empty: it reads back
    const double inf = std::numeric_limits<double>::infinity();
    const QString height = QStringLiteral("第 2 行的身高不在 50 至 300 公分之間");
    const QString weight = QStringLiteral("第 2 行的體重不在 1 至 500 公斤之間");
    QTest::newRow("plain") << 170.0 << 62.5f << QString();
    // The height is a double with 15 significant digits and the weight a float with 7. Both must
    // survive the text unchanged, so the writer can't round to a fixed number of decimals.
    QTest::newRow("fifteen digits") << 170.123456789012 << 62.34567f << QString();
    // This row and the next sit exactly on the bounds: 50 and 300 cm, 1 and 500 kg are still
    // accepted.
    QTest::newRow("lowest") << 50.0 << 1.0f << QString();
    QTest::newRow("highest") << 300.0 << 500.0f << QString();
    // Whatever the writer puts down reads back as a number; outside the bounds it is named.
    QTest::newRow("small single") << 0.1 << 0.1f << height;
    QTest::newRow("small weight") << 170.0 << 0.1f << weight;
    // Both values are out of bounds here, yet the expected problem names the height: it is checked
    // before the weight, and one problem is reported per line.
    QTest::newRow("negative") << -5.5 << -0.25f << height;
    QTest::newRow("zero") << 170.0 << 0.0f << weight;
    // The expected problem is the range, not the number format. Since the reader refuses an
    // exponent as bad format (see the "exponent" row of refusedLines_data), 1e300 has to be
    // written out without one.
    QTest::newRow("huge") << 1e300 << 3e38f << height;
    QTest::newRow("huge weight") << 170.0 << 3e38f << weight;
    // Infinity too must be written as something that reads as a number: the problem expected is
    // the range, where a word such as "inf" would be bad format.
    QTest::newRow("infinite") << inf << std::numeric_limits<float>::infinity() << height;
    QTest::newRow("negative infinite")
        << 170.0 << -std::numeric_limits<float>::infinity() << weight;
}

void TestHistoryFile::writtenBytesReadBack() {
    QFETCH(double, height);
    QFETCH(float, weight);
    QFETCH(QString, refused);
    ScopedCurrentDir dir;
    // Log 3 rather than the default 1, so a log number lost on the way would show.
    const std::vector<HistoryEntry> entries{Entry("2026-12-25", height, weight, 3)};
    const QByteArray bytes = HistoryBytes(entries);
    QVERIFY(WriteFile(kHistoryFile, bytes));
    const HistoryRead read = ReadHistory();
    if (!refused.isEmpty()) {
        QVERIFY(!read.Ok);
        QCOMPARE(read.BadLine, 2);
        QCOMPARE(read.Problem, refused);
        return;
    }
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    QCOMPARE(read.Entries, entries);
    // Writing what was read must give the same bytes, so loading and saving repeatedly can't let
    // the numbers drift.
    QCOMPARE(HistoryBytes(read.Entries), bytes);
}

void TestHistoryFile::spreadsheetForms_data() {
    QTest::addColumn<QByteArray>("file");
    // The reference content. Every other row is a different spelling of these same two entries,
    // because the test compares them all with one expected list.
    const QByteArray plain =
        QByteArray(kHeader) + "2026-12-24,170,62.5,1\r\n2026-12-25,170,62,1\r\n";
    QTest::newRow("plain") << plain;
    QTest::newRow("bom") << "\xEF\xBB\xBF" + plain;
    // QByteArray::replace changes the array it is called on, so each row works on a copy and
    // `plain` stays as it is for the next.
    QTest::newRow("lf") << QByteArray(plain).replace("\r\n", "\n");
    QTest::newRow("lone cr") << QByteArray(plain).replace("\r\n", "\r");
    // Cuts off the final CRLF: the last entry counts even when its line has no end.
    QTest::newRow("no last line end") << plain.chopped(2);
    // Empty lines are accepted after the last entry. An empty line with an entry after it is
    // refused, as refusedLines_data shows.
    QTest::newRow("trailing empty line") << plain + "\r\n";
    QTest::newRow("trailing empty lines lf") << QByteArray(plain).replace("\r\n", "\n") + "\n\n";
    QTest::newRow("quoted fields") << QByteArray(
        "\"date\",\"height_cm\",\"weight_kg\",\"log\"\r\n"
        "\"2026-12-24\",\"170\",\"62.5\",\"1\"\r\n2026-12-25,\"170\",62,1\r\n");
    // The escaped quote right after \xBF ends the hex escape. A plain "d" there would be taken as
    // a further hex digit.
    QTest::newRow("bom quotes lf") << QByteArray(
        "\xEF\xBB\xBF\"date\",height_cm,weight_kg,log\n"
        "\"2026-12-24\",170,62.5,1\n\"2026-12-25\",170,62,\"1\"\n\n");
    // "170." with nothing after the point and a log of "01" are accepted as 170 and 1.
    QTest::newRow("trailing zeros")
        << QByteArray(kHeader) + "2026-12-24,170.00,62.50,1\r\n2026-12-25,170.,62,01\r\n";
    // What a spreadsheet writes back: its own date forms, 1.0 for 1, semicolons and decimal
    // commas in a European locale.
    QTest::newRow("yyyy/mm/dd, LF (gnumeric)")
        << QByteArray("date,height_cm,weight_kg,log\n2026/12/24,170,62.5,1\n2026/12/25,170,62,1\n");
    QTest::newRow("midnight times") << QByteArray(kHeader) +
                                           "2026/12/24 00:00,170,62.5,1\r\n"
                                           "2026-12-25 00:00:00,170,62,1\r\n";
    QTest::newRow(".0 everywhere")
        << QByteArray(kHeader) + "2026-12-24,170.0,62.5,1.0\r\n2026-12-25,170.0,62.0,1.00\r\n";
    // With semicolons between the fields the comma is the decimal sign: "62,5" is 62.5 and "170,0"
    // is 170. The two date forms may still be mixed in one file.
    QTest::newRow("semicolons and decimal commas") << QByteArray(
        "date;height_cm;weight_kg;log\r\n2026-12-24;170;62,5;1\r\n"
        "2026/12/25;170,0;62;1\r\n");
    // The three lines end in CRLF, a lone CR and a lone LF, so the line end has to be recognised
    // line by line and not once for the file.
    QTest::newRow("mixed line ends")
        << QByteArray(kHeader) + "2026-12-24,170,62.5,1\r2026-12-25,170,62,1\n";
}

void TestHistoryFile::spreadsheetForms() {
    QFETCH(QByteArray, file);
    ScopedCurrentDir dir;
    QVERIFY(WriteFile(kHistoryFile, file));
    const HistoryRead read = ReadHistory();
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    // The log is left to Entry's default of 1, which the forms "01", "1.0" and "1.00" must come to
    // as well.
    const std::vector<HistoryEntry> expected{Entry("2026-12-24", 170, 62.5f),
                                             Entry("2026-12-25", 170, 62)};
    QCOMPARE(read.Entries, expected);
    // Written back in the plain form.
    QCOMPARE(HistoryBytes(read.Entries),
             QByteArray(kHeader) + "2026-12-24,170,62.5,1\r\n2026-12-25,170,62,1\r\n");
}

// A spreadsheet drops the leading zeros of month and day.
void TestHistoryFile::shortSpreadsheetDates() {
    ScopedCurrentDir dir;
    // The order is year, month, day: in 2026-1-13 the 13 can't be a month. Either part may be
    // short on its own, as in 2026/10/3, and a midnight time may follow a short date.
    QVERIFY(WriteFile(kHistoryFile, QByteArray(kHeader) + "2026/1/2,170,62.5,1\r\n"
                                                          "2026-1-13,170,62,1\r\n"
                                                          "2026/10/3 00:00,170,61,1\r\n"));
    const HistoryRead read = ReadHistory();
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    const std::vector<HistoryEntry> expected{Entry("2026-01-02", 170, 62.5f),
                                             Entry("2026-01-13", 170, 62),
                                             Entry("2026-10-03", 170, 61)};
    QCOMPARE(read.Entries, expected);
}

// A history saved back by a spreadsheet takes a recording, and is written in the plain form
// with the same entries and today's.
void TestHistoryFile::recordingRestoresThePlainForm() {
    ScopedCurrentDir dir;
    QVERIFY(WriteFile(kHistoryFile,
                      "date;height_cm;weight_kg;log\n2026/12/24;170;62,5;1\n"
                      "2026/12/25;170;62;1\n"));
    // The logged day 2026-12-25 is already in the history with the same weight, so it must not
    // appear a second time. Only today's day is new. Separators, decimal commas and line ends of
    // the old lines change with this save, because the file is written anew from the entries and
    // not appended to.
    const HistorySave save =
        UpdateHistory({{Entry("2026-12-25", 170, 62)}, Entry("2026-12-26", 170, 61.5f), false});
    QVERIFY2(save.Ok, qPrintable(save.Problem));
    QCOMPARE(ReadFile(kHistoryFile), QByteArray(kHeader) +
                                         "2026-12-24,170,62.5,1\r\n"
                                         "2026-12-25,170,62,1\r\n"
                                         "2026-12-26,170,61.5,1\r\n");
}

void TestHistoryFile::refusedLines_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("badLine");
    QTest::addColumn<QString>("problem");
    const QByteArray head = QByteArray(kHeader) + "2026-12-01,170,62.5,1\r\n";
    const auto row = [&](const char* name, const char* line, const char* problem) {
        QTest::newRow(name) << head + line + "\r\n2026-12-31,170,62,1\r\n"
                            << 3 << QString::fromUtf8(problem);
    };
    row("garbage", "x#@!", "第 3 行應有 4 個欄位");
    row("empty line in the middle", "", "第 3 行應有 4 個欄位");
    // The trailing comma opens a fifth, empty field. The number of fields is checked before their
    // content, so lines with a wrong count get this problem even if the fields they have are fine.
    row("five fields", "2026-12-02,170,62.5,1,", "第 3 行應有 4 個欄位");
    row("dotted date", "2026.12.02,170,62.5,1", "第 3 行的日期格式不正確");
    row("day first", "02/12/2026,170,62.5,1", "第 3 行的日期格式不正確");
    row("a time not midnight", "2026/12/02 08:00,170,62.5,1", "第 3 行的日期格式不正確");
    row("three digits of month", "2026/012/02,170,62.5,1", "第 3 行的日期格式不正確");
    // 2026 is not a leap year, so the text has the right form but names no day.
    row("no such day", "2026-02-29,170,62.5,1", "第 3 行的日期格式不正確");
    row("month 13", "2026-13-01,170,62.5,1", "第 3 行的日期格式不正確");
    row("short year", "226-12-02,170,62.5,1", "第 3 行的日期格式不正確");
    row("year 0", "0000-12-02,170,62.5,1", "第 3 行的日期格式不正確");
    // Fields are not trimmed: one blank before the date is enough to refuse the line.
    row("blank before date", " 2026-12-02,170,62.5,1", "第 3 行的日期格式不正確");
    row("empty height", "2026-12-02,,62.5,1", "第 3 行的身高或體重格式不正確");
    row("text weight", "2026-12-02,170,abc,1", "第 3 行的身高或體重格式不正確");
    row("number then text", "2026-12-02,170cm,62.5,1", "第 3 行的身高或體重格式不正確");
    // 1.7e2 would be 170, well within the bounds; it is the notation that is refused.
    row("exponent", "2026-12-02,1.7e2,62.5,1", "第 3 行的身高或體重格式不正確");
    // Quotes don't protect a separator. In a file with commas between the fields, "62,5" falls
    // into two, which makes five fields, so the problem is the count and not the number.
    row("comma decimal", "2026-12-02,170,\"62,5\",1", "第 3 行應有 4 個欄位");
    row("two points", "2026-12-02,170,62.5.1,1", "第 3 行的身高或體重格式不正確");
    row("lone sign", "2026-12-02,-,62.5,1", "第 3 行的身高或體重格式不正確");
    row("log 0", "2026-12-02,170,62.5,0", "第 3 行的紀錄檔編號格式不正確");
    row("log negative", "2026-12-02,170,62.5,-1", "第 3 行的紀錄檔編號格式不正確");
    row("log fraction", "2026-12-02,170,62.5,1.5", "第 3 行的紀錄檔編號格式不正確");
    // One more than 999999999, the largest log number that reads.
    row("log too large", "2026-12-02,170,62.5,1000000000", "第 3 行的紀錄檔編號格式不正確");
    row("log empty", "2026-12-02,170,62.5,", "第 3 行的紀錄檔編號格式不正確");
    row("same date twice", "2026-12-01,171,63,1", "第 3 行的日期在同一個紀錄檔中重複");
    // Finite numbers that no weighing has: the chart would have to span them.
    row("weight 0", "2026-12-02,170,0,1", "第 3 行的體重不在 1 至 500 公斤之間");
    row("weight 0.001", "2026-12-02,170,0.001,1", "第 3 行的體重不在 1 至 500 公斤之間");
    row("weight 99999", "2026-12-02,170,99999,1", "第 3 行的體重不在 1 至 500 公斤之間");
    row("weight 2^53", "2026-12-02,170,9007199254740992,1", "第 3 行的體重不在 1 至 500 公斤之間");
    // The bound must be checked before the value becomes a float. Near 500 neighbouring floats are
    // about 0.00003 apart, so 500.00001 would round to exactly 500 and pass.
    row("weight just past 500", "2026-12-02,170,500.00001,1",
        "第 3 行的體重不在 1 至 500 公斤之間");
    row("weight negative", "2026-12-02,170,-62.5,1", "第 3 行的體重不在 1 至 500 公斤之間");
    row("height 20", "2026-12-02,20,62.5,1", "第 3 行的身高不在 50 至 300 公分之間");
    row("height 301", "2026-12-02,301,62.5,1", "第 3 行的身高不在 50 至 300 公分之間");
    // 400 digits are beyond the largest double, about 1.8e308. This must still come out as a
    // height out of range and not as bad number format.
    const QByteArray digits = "2026-12-02," + QByteArray(400, '9') + ",62.5,1";
    row("height of 400 digits", digits.constData(), "第 3 行的身高不在 50 至 300 公分之間");
    QTest::newRow("no header") << QByteArray("2026-12-01,170,62.5,1\r\n") << 1
                               << QString::fromUtf8(
                                      "第 1 行應為標題列 date,height_cm,weight_kg,log");
    QTest::newRow("other header") << QByteArray("date,height,weight,log\r\n") << 1
                                  << QString::fromUtf8(
                                         "第 1 行應為標題列 date,height_cm,weight_kg,log");
    // Three good days follow the header, so the bad line is number 5. Its bytes are not valid
    // UTF-8, and it is still refused with a plain count of fields. The space after \xff ends the
    // hex escape.
    QTest::newRow("garbage line 5")
        << QByteArray(kHeader) +
               "2026-12-01,170,62,1\r\n2026-12-02,170,62,1\r\n"
               "2026-12-03,170,62,1\r\n\x01\xff garbage\r\n2026-12-05,170,62,1\r\n"
        << 5 << QString::fromUtf8("第 5 行應有 4 個欄位");
}

void TestHistoryFile::refusedLines() {
    QFETCH(QByteArray, file);
    QFETCH(int, badLine);
    QFETCH(QString, problem);
    ScopedCurrentDir dir;
    QVERIFY(WriteFile(kHistoryFile, file));
    const HistoryRead read = ReadHistory();
    QVERIFY(!read.Ok);
    QCOMPARE(read.BadLine, badLine);
    QCOMPARE(read.Problem, problem);
    // A refused read gives no entries at all, not the good ones before the bad line, so a caller
    // can't take part of a history for the whole.
    QVERIFY(read.Entries.empty());
}

void TestHistoryFile::outOfOrderIsSorted() {
    ScopedCurrentDir dir;
    QVERIFY(WriteFile(kHistoryFile, QByteArray(kHeader) + "2026-12-25,170,62,2\r\n"
                                                          "2026-12-01,170,61,1\r\n"
                                                          "2026-12-25,170,63,1\r\n"
                                                          "2025-01-01,165,55,1\r\n"));
    const HistoryRead read = ReadHistory();
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    // Sorted by date, then by log: on 2026-12-25 log 1 comes before log 2, though the file has
    // them the other way round. The same date in two logs is not a duplicate.
    const std::vector<HistoryEntry> expected{
        Entry("2025-01-01", 165, 55, 1), Entry("2026-12-01", 170, 61, 1),
        Entry("2026-12-25", 170, 63, 1), Entry("2026-12-25", 170, 62, 2)};
    QCOMPARE(read.Entries, expected);
    QCOMPARE(read.CurrentLog(), 2);
}

// The lines read in parts side by side give what one pass gives, wherever the parts are cut:
// at every byte, and at every pair of places around the line starts.
void TestHistoryFile::partsReadAsOne_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("badLine");  // 0: it reads
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("count");         // the entries read
    const QByteArray days = Run(1, 12, 1);  // lines 2 to 13
    const auto line = [&days](int n) { return days.split('\n').at(n - 2) + '\n'; };
    const auto lines = [&](int from, int to) {
        QByteArray text;
        for (int n = from; n <= to; ++n) text += line(n);
        return text;
    };
    const QByteArray head = kHeader;
    QTest::newRow("plain") << head + days << 0 << QString() << 12;
    QTest::newRow("bad line near the end") << head + lines(2, 11) + "x#@!\r\n" + lines(13, 13) << 12
                                           << QStringLiteral("第 12 行應有 4 個欄位") << 0;
    QTest::newRow("bad last line") << head + lines(2, 12) + "2024-03-12,170,60" << 13
                                   << QStringLiteral("第 13 行應有 4 個欄位") << 0;
    QTest::newRow("two bad lines: the first counts")
        << head + lines(2, 4) + "2024/03/40,170,60,1\r\n" + lines(6, 10) + "garbage\r\n" +
               lines(12, 13)
        << 5 << QStringLiteral("第 5 行的日期格式不正確") << 0;
    QTest::newRow("empty line in the middle") << head + lines(2, 7) + "\r\n" + lines(8, 13) << 8
                                              << QStringLiteral("第 8 行應有 4 個欄位") << 0;
    QTest::newRow("same day twice, apart")
        << head + lines(2, 10) + line(3) + lines(11, 13) << 11
        << QStringLiteral("第 11 行的日期在同一個紀錄檔中重複") << 0;
    QTest::newRow("same day twice before a bad line")
        << head + lines(2, 6) + line(6) + lines(7, 10) + "x\r\n"
        << 7 << QStringLiteral("第 7 行的日期在同一個紀錄檔中重複") << 0;
    QTest::newRow("bad line before the same day twice")
        << head + lines(2, 4) + "2024-03-04,170,abc,1\r\n" + lines(5, 10) + line(3) << 5
        << QStringLiteral("第 5 行的身高或體重格式不正確") << 0;
    QTest::newRow("out of order across the middle")
        << head + lines(8, 13) + lines(2, 7) << 0 << QString() << 12;
    QTest::newRow("out of order, the same day twice across the middle")
        << head + lines(8, 13) + lines(2, 9) << 14
        << QStringLiteral("第 14 行的日期在同一個紀錄檔中重複") << 0;
    // 2024-03-06 stands in log 1 and then in log 2, which is no duplicate, so 13 entries are read.
    QTest::newRow("a day of another log across the middle")
        << head + lines(2, 7) + Run(6, 1, 2) + lines(8, 13) << 0 << QString() << 13;
    QTest::newRow("heights change")
        << head + lines(2, 6) + Run(6, 3, 1).replace(",170,", ",171.5,") +
               Run(9, 2, 1).replace(",170,", ",170.0,") + lines(12, 13)
        << 0 << QString() << 12;
    QTest::newRow("lf") << head + QByteArray(days).replace("\r\n", "\n") << 0 << QString() << 12;
    QTest::newRow("lone cr") << head + QByteArray(days).replace("\r\n", "\r") << 0 << QString()
                             << 12;
    // With lone CRs there is no "\n" after the header, so line numbers can't come from counting
    // "\n" alone.
    QTest::newRow("lone cr, bad line")
        << head + QByteArray(lines(2, 9) + "2024-03-09,170,60\r\n" + lines(11, 13))
                      .replace("\r\n", "\r")
        << 10 << QStringLiteral("第 10 行應有 4 個欄位") << 0;
    QTest::newRow("mixed line ends")
        << head + lines(2, 7) + QByteArray(lines(8, 9)).replace("\r\n", "\r") + lines(10, 13) << 0
        << QString() << 12;
    QTest::newRow("mixed line ends, bad line after the lone cr")
        << head + lines(2, 5) + QByteArray(lines(6, 7)).replace("\r\n", "\r") + lines(8, 10) +
               "2024-03-10,170,60,\r\n" + lines(12, 13)
        << 11 << QStringLiteral("第 11 行的紀錄檔編號格式不正確") << 0;
    QTest::newRow("mixed line ends, bad line before the lone cr")
        << head + lines(2, 3) + "2024-03-02,170,0,1\r\n" + lines(5, 7) +
               QByteArray(lines(8, 9)).replace("\r\n", "\r") + lines(10, 13)
        << 4 << QStringLiteral("第 4 行的體重不在 1 至 500 公斤之間") << 0;
    QTest::newRow("cr cr lf") << head + lines(2, 7) + line(8).replace("\r\n", "\r\r\n") +
                                     lines(9, 13)
                              << 9 << QStringLiteral("第 9 行應有 4 個欄位") << 0;
    // Turns a line of Run into the semicolon form: "2024-03-01,170,60,1" becomes
    // "2024-03-01;170;60,5;1".
    const auto semicolons = [](QByteArray text) { return text.replace(",170,60,", ";170;60,5;"); };
    const QByteArray semicolonHead = "date;height_cm;weight_kg;log\r\n";
    QTest::newRow("decimal commas") << semicolonHead + semicolons(days) << 0 << QString() << 12;
    QTest::newRow("decimal commas, bad line")
        << semicolonHead + semicolons(lines(2, 10)) + "2024-03-10;170;60,5\r\n" +
               semicolons(lines(12, 13))
        << 11 << QStringLiteral("第 11 行應有 4 個欄位") << 0;
    QTest::newRow("spreadsheet forms")
        << "\xEF\xBB\xBF" + head + QByteArray(lines(2, 7)).replace('-', '/') + "\"" +
               line(8).replace(",170,", "\",\"170.0\",") + lines(9, 13).replace("\r\n", "\n")
        << 0 << QString() << 12;
    QTest::newRow("trailing empty lines") << head + days + "\r\n\n\r\n" << 0 << QString() << 12;
    QTest::newRow("no last line end") << head + days.chopped(2) << 0 << QString() << 12;
    QTest::newRow("header only") << head + "\r\n" << 0 << QString() << 0;
    QTest::newRow("one line") << head + line(2) << 0 << QString() << 1;
    QTest::newRow("no header") << days << 1
                               << QStringLiteral("第 1 行應為標題列 date,height_cm,weight_kg,log")
                               << 0;
}

void TestHistoryFile::partsReadAsOne() {
    QFETCH(QByteArray, file);
    QFETCH(int, badLine);
    QFETCH(QString, problem);
    QFETCH(int, count);
    // A view into `file`, without a copy. It stays valid because `file` lives to the end of the
    // test and is not changed.
    const std::string_view bytes(file.constData(), std::size_t(file.size()));
    const HistoryRead whole = ReadHistoryBytes(bytes);
    // The read in one pass is checked against the row first. Only then can it serve as the
    // reference for the reads in parts below.
    QVERIFY2(whole.Ok == (badLine == 0), Described(whole).constData());
    QCOMPARE(whole.BadLine, badLine);
    QCOMPARE(whole.Problem, problem);
    QCOMPARE(int(whole.Entries.size()), count);
    QVERIFY(std::is_sorted(whole.Entries.begin(), whole.Entries.end(),
                           [](const HistoryEntry& a, const HistoryEntry& b) {
                               return std::pair(a.Date, a.Log) < std::pair(b.Date, b.Log);
                           }));
    {
        // The file reader gives the same.
        ScopedCurrentDir dir;
        QVERIFY(WriteFile(kHistoryFile, file));
        QVERIFY(SameRead(ReadHistory(), whole));
    }

    // `cuts` are byte offsets into the file. QFAIL returns from this lambda and not from the test,
    // so after a failure the remaining cuts are still tried and reported.
    const auto check = [&](const std::vector<std::size_t>& cuts) {
        const HistoryRead parted = ReadHistoryBytes(bytes, cuts);
        if (!SameRead(parted, whole)) {
            QFAIL(CutsText(cuts) + ": " + Described(parted) + ", in one pass " + Described(whole));
        }
    };
    std::vector<std::size_t> around;  // each line start, and a byte before and after it
    // Runs up to and including the size, so a cut at either end, which leaves one part empty, is
    // covered too.
    for (std::size_t at = 0; at <= bytes.size(); ++at) {
        check({at});
        if (at > 0 && (bytes[at - 1] == '\n' || bytes[at - 1] == '\r')) {
            for (const std::size_t near : {at - 1, at, at + 1}) {
                // Appending only offsets above the last one keeps the list ascending and free of
                // repeats, which the pairs below rely on for a < b.
                if (around.empty() || near > around.back()) around.push_back(near);
            }
        }
    }
    for (std::size_t a = 0; a < around.size(); ++a) {
        // Two cuts make three parts, some of them a single byte or no whole line long. Such a
        // middle part must neither lose a line nor count one twice.
        for (std::size_t b = a + 1; b < around.size(); ++b) check({around[a], around[b]});
    }
    // One part per line; cuts out of order, twice, or past the end.
    check(around);
    // The caller need not prepare the cuts: they may be unsorted, repeated or beyond the last
    // byte, and the result stays the same.
    check({bytes.size() / 2, bytes.size() / 4, bytes.size() / 2, bytes.size() + 9});
}

// A file past the size where ReadHistory reads in parts: the same as one pass.
void TestHistoryFile::largeFileReadInParts_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("badLine");
    QTest::addColumn<QString>("problem");
    QByteArray days;
    for (int i = 0; i < 26000; ++i) {
        // Each line is 25 bytes, for example "1900-01-01,170.5,60.0,1" and CRLF, so 26000 of them
        // make 650000 bytes. The weights run from 60.0 to 66.9 and stay within the bounds.
        days += QDate(1900, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1() + ",170.5," +
                QByteArray::number(60 + i % 7) + '.' + QByteArray::number(i % 10) + ",1\r\n";
    }
    // Guards the premise of this table: if the lines got shorter, the file could fall below the
    // size that is read in parts and the rows would no longer test that.
    QVERIFY(days.size() > 512 * 1024);
    const qsizetype quarter = days.size() / 4;
    // The line that holds byte `at` of the days, and the line number it has in the file.
    const auto lineAt = [&days](qsizetype at) {
        // For byte 40 the last "\n" at or before it is at 24, so the line starts at 25. One "\n"
        // comes before that, and 1 + 2 = 3 is its file line: one for the header, one because lines
        // count from 1. Within the first line lastIndexOf gives -1, so `from` is 0.
        const qsizetype from = days.lastIndexOf('\n', at) + 1;
        return std::pair(from, int(days.left(from).count('\n')) + 2);
    };
    const QByteArray head = kHeader;
    QTest::newRow("plain") << head + days << 0 << QString();
    {
        QByteArray file = days;
        // The middle of the last quarter. The header moves everything by just 30 bytes, so the
        // place stays well inside that quarter.
        const auto [from, number] = lineAt(quarter * 3 + quarter / 2);
        file.insert(from, "1900-01-01,170,60\r\n");
        QTest::newRow("bad line in the last part")
            << head + file << number << QStringLiteral("第 %1 行應有 4 個欄位").arg(number);
    }
    {
        QByteArray file = days;
        // The later line goes in first, so the offset for the earlier one, worked out on the
        // unchanged `days`, still fits `file`. The early insertion then moves the garbage down by
        // one line; its number is only used to check that it comes later.
        const auto [late, lateNumber] = lineAt(quarter * 3 + quarter / 2);
        file.insert(late, "garbage\r\n");
        const auto [early, earlyNumber] = lineAt(quarter + quarter / 2);
        file.insert(early, "1900-13-01,170,60,1\r\n");
        QTest::newRow("two bad lines in two parts")
            << head + file << earlyNumber
            << QStringLiteral("第 %1 行的日期格式不正確").arg(earlyNumber);
        QVERIFY(lateNumber > earlyNumber);
    }
    {
        // Cuts at a line start near the middle, so swapping the halves moves whole lines and loses
        // none.
        const qsizetype half = lineAt(days.size() / 2).first;
        QTest::newRow("out of order across the middle")
            << head + days.mid(half) + days.left(half) << 0 << QString();
    }
    {
        QByteArray file = days;
        const auto [from, number] = lineAt(quarter * 3 + quarter / 2);
        // Copies the first line with its line end. The original is in the first part, its repeat
        // in the last.
        file.insert(from, days.left(days.indexOf('\n') + 1));
        QTest::newRow("the first day again in the last part")
            << head + file << number
            << QStringLiteral("第 %1 行的日期在同一個紀錄檔中重複").arg(number);
    }
    QTest::newRow("lone cr") << head + QByteArray(days).replace("\r\n", "\r") << 0 << QString();
}

void TestHistoryFile::largeFileReadInParts() {
    QFETCH(QByteArray, file);
    QFETCH(int, badLine);
    QFETCH(QString, problem);
    ScopedCurrentDir dir;
    QVERIFY(WriteFile(kHistoryFile, file));
    const HistoryRead read = ReadHistory();
    // ReadHistoryBytes without cuts is the reference; ReadHistory must agree with it for entries,
    // line and problem.
    const HistoryRead whole =
        ReadHistoryBytes(std::string_view(file.constData(), std::size_t(file.size())));
    QVERIFY2(SameRead(read, whole), Described(read) + ", in one pass " + Described(whole));
    QCOMPARE(read.BadLine, badLine);
    QCOMPARE(read.Problem, problem);
    QCOMPARE(read.Ok, badLine == 0);
    if (read.Ok) QCOMPARE(read.Entries.size(), std::size_t(26000));
}

void TestHistoryFile::currentLog() {
    HistoryRead read;
    QCOMPARE(read.CurrentLog(), 1);
    // The current log is the highest number in the history, not the number of the latest date: log
    // 3 wins although log 2 has the later day.
    read.Entries = {Entry("2026-01-01", 170, 60, 3), Entry("2026-01-02", 170, 60, 2)};
    QCOMPARE(read.CurrentLog(), 3);
}

void TestHistoryFile::currentLogOf_data() {
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QByteArray>("logged");
    QTest::addColumn<int>("expected");
    const QByteArray a = "2026-12-20,170,62.4,1\n2026-12-21,170,62.5,1\n";
    QTest::newRow("nothing anywhere") << QByteArray() << QByteArray() << 1;
    QTest::newRow("a log, no history yet") << QByteArray() << LoggedRun(1, 30) << 1;
    QTest::newRow("empty log: the highest") << a + "2026-12-22,150,45,2\n" << QByteArray() << 2;
    // The day is found in the history with its date and weight, so the log is the one it is
    // recorded under.
    QTest::newRow("the log the history knows") << a << QByteArray("2026-12-21,170,62.5\n") << 1;
    // A new log whose first save never reached the history: B is not A.
    QTest::newRow("a new log the history missed")
        << a << QByteArray("2026-12-23,150,45.5\n2026-12-22,150,45\n") << 2;
    QTest::newRow("days the history missed after one it holds")
        << a << QByteArray("2026-12-23,170,62.9\n2026-12-22,170,62.7\n2026-12-21,170,62.5\n") << 1;
    // hwdata.csv holds the first person's log again, though a later log exists.
    QTest::newRow("an older log") << a + "2026-12-22,150,45,2\n"
                                  << QByteArray("2026-12-22,170,62.6\n2026-12-21,170,62.5\n") << 1;
    QTest::newRow("the same date in two logs")
        << QByteArray("2026-12-20,170,62.4,1\n2026-12-20,150,45,2\n")
        << QByteArray("2026-12-20,170,62.4\n") << 1;
    // The day fits log 1 and log 3 equally well. The higher number is taken.
    QTest::newRow("the same day in two logs: the later")
        << QByteArray("2026-12-20,170,62.4,1\n2026-12-20,170,62.4,3\n")
        << QByteArray("2026-12-20,170,62.4\n") << 3;
    // Days the history missed, of the same person: a log edited by hand, or one that began
    // after hwdata.csv was removed.
    QTest::newRow("a date held with another weight only")
        << a << QByteArray("2026-12-21,170,70\n") << 1;
    // Neither day is in the history. The first one by date, 2026-12-22, has the same 170 cm as log
    // 1's last day, so the number stays 1; the 171 cm of the later day plays no part.
    QTest::newRow("unknown days of the same height")
        << a << QByteArray("2026-12-23,171,62.5\n2026-12-22,170,62\n") << 1;
    // The new-log rule on the log's first day against the highest log's last day.
    QTest::newRow("a first day 2 % taller")
        << a << QByteArray("2026-12-23,150,45\n2026-12-22,173.5,62\n") << 2;
    // Log 2 is the highest number, though its day is earlier than log 1's. 170 cm against its 150
    // cm means a new log, numbered 3, even though log 1 has the very height given.
    QTest::newRow("the highest log's last day decides")
        << QByteArray("2026-12-20,150,45,2\n2026-12-21,170,62.4,1\n")
        << QByteArray("2026-12-22,170,62\n") << 3;
    QTest::newRow("history out of date order")
        << QByteArray("2026-12-21,150,45,2\n2026-12-20,170,62.4,1\n")
        << QByteArray("2026-12-20,170,62.4\n") << 1;
    // A known day returns the largest number as it stands; no next number is needed.
    QTest::newRow("the last log number") << QByteArray("2026-12-20,170,62.4,999999999\n")
                                         << QByteArray("2026-12-20,170,62.4\n") << 999999999;
}

void TestHistoryFile::currentLogOf() {
    QFETCH(QByteArray, history);
    QFETCH(QByteArray, logged);
    QFETCH(int, expected);
    // Both arguments keep the order of their rows, so CurrentLogOf must cope with a log listed
    // newest first and a history that is not sorted.
    QCOMPARE(CurrentLogOf(Held(history), Days(logged)), expected);
}

void TestHistoryFile::merge_data() {
    QTest::addColumn<QByteArray>("history");  // null: no file
    QTest::addColumn<QByteArray>("logged");   // the log's readable days before the recording
    QTest::addColumn<QByteArray>("today");
    QTest::addColumn<bool>("newLog");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray h = kHeader;
    // Default constructed, so isNull() is true and the test writes no file. An empty file would
    // need an array that is empty but not null.
    const QByteArray none;

    QTest::newRow("no history, empty log")
        << none << QByteArray() << QByteArray("2024-03-31,170,62") << false
        << h + "2024-03-31,170,62,1\r\n";
    QTest::newRow("empty history with a full log")
        << none << LoggedRun(1, 30) << QByteArray("2024-03-31,170,62") << false
        << h + Run(1, 30, 1) + "2024-03-31,170,62,1\r\n";
    QTest::newRow("header only, full log")
        << h << LoggedRun(1, 30) << QByteArray("2024-03-31,170,62") << false
        << h + Run(1, 30, 1) + "2024-03-31,170,62,1\r\n";
    QTest::newRow("log entries already present")
        << h + Run(1, 30, 1) << LoggedRun(2, 29) << QByteArray("2024-03-31,170,62") << false
        << h + Run(1, 30, 1) + "2024-03-31,170,62,1\r\n";
    // The log covers 2024-03-05 to 03-30 and the history ends at 03-10: the overlap must not
    // double, and 03-11 to 03-30 are added.
    QTest::newRow("some present, some not")
        << h + Run(1, 10, 1) << LoggedRun(5, 26) << QByteArray("2024-03-31,170,62") << false
        << h + Run(1, 30, 1) + "2024-03-31,170,62,1\r\n";
    // The history keeps what it recorded; the log's other weight for that day stays out.
    QTest::newRow("present with another weight")
        << h + Run(1, 30, 1) << LoggedRun(1, 30, "99") << QByteArray("2024-03-31,170,62") << false
        << h + Run(1, 30, 1) + "2024-03-31,170,62,1\r\n";
    // A day edited into the log by hand, with a date that reads, goes in where it belongs.
    QTest::newRow("hand-edited log date")
        << h + Run(1, 3, 1) + Run(5, 26, 1)
        << QByteArray("2024-03-30,170,60\n2024-03-04,170,58.5\n2024-03-29,170,60\n")
        << QByteArray("2024-03-31,170,62") << false
        << h + Run(1, 3, 1) + "2024-03-04,170,58.5,1\r\n" + Run(5, 26, 1) +
               "2024-03-31,170,62,1\r\n";
    QTest::newRow("new log") << h + Run(1, 30, 1) << LoggedRun(2, 29)
                             << QByteArray("2024-03-31,150,45") << true
                             << h + Run(1, 30, 1) + "2024-03-31,150,45,2\r\n";
    // The log's 30 days belong to the log before the new one, so they get number 1 and today gets
    // 2, even though there was no history to take a number from.
    QTest::newRow("new log without a history")
        << none << LoggedRun(1, 30) << QByteArray("2024-03-31,150,45") << true
        << h + Run(1, 30, 1) + "2024-03-31,150,45,2\r\n";
    // A new log is asked for, but no earlier days exist to be set apart from, so today starts at 1
    // and not at 2.
    QTest::newRow("new log, nothing before it")
        << none << QByteArray() << QByteArray("2024-03-31,150,45") << true
        << h + "2024-03-31,150,45,1\r\n";
    // The old log's days the history lacks go in under the old number, before the new log.
    QTest::newRow("new log, old days missing")
        << h + Run(1, 2, 1) << LoggedRun(1, 5) << QByteArray("2024-03-31,150,45") << true
        << h + Run(1, 5, 1) + "2024-03-31,150,45,2\r\n";
    QTest::newRow("dates out of order in the file")
        << h + "2024-03-03,170,60,1\r\n2024-03-01,170,60,1\r\n2024-03-02,170,60,1\r\n"
        << LoggedRun(3, 1) << QByteArray("2024-03-04,170,62") << false
        << h + Run(1, 3, 1) + "2024-03-04,170,62,1\r\n";
    // In the second log the log's days are the second person's: the first log's same dates
    // stay apart from them.
    QTest::newRow("a second log")
        << h + Run(1, 30, 1) + "2024-03-31,150,45,2\r\n"
        << QByteArray("2024-04-01,150,44.5\n2024-03-31,150,45\n2024-03-30,150,46\n")
        << QByteArray("2024-04-02,150,44") << false
        << h + Run(1, 30, 1) + "2024-03-30,150,46,2\r\n" + "2024-03-31,150,45,2\r\n" +
               "2024-04-01,150,44.5,2\r\n2024-04-02,150,44,2\r\n";
    // The logged day is known under log 2, so today gets 3: the next number counts on from the
    // highest one and not from the number of days or logs.
    QTest::newRow("a third log") << h + Run(1, 2, 1) + Run(3, 1, 2) << LoggedRun(3, 1)
                                 << QByteArray("2024-03-04,150,45") << true
                                 << h + Run(1, 2, 1) + Run(3, 1, 2) + "2024-03-04,150,45,3\r\n";
    // hwdata.csv removed or edited since today's day went in: what the history recorded
    // stays (HistorySave::Kept says so).
    QTest::newRow("today already in the history")
        << h + Run(1, 31, 1) << LoggedRun(1, 30) << QByteArray("2024-03-31,170,62") << false
        << h + Run(1, 31, 1);
    // A new log whose save the history missed: its days and today's go under its own number.
    QTest::newRow("a new log the history missed")
        << h + "2026-12-20,170,62.4,1\r\n2026-12-21,170,62.5,1\r\n"
        << QByteArray("2026-12-22,150,45\n") << QByteArray("2026-12-23,150,45.5") << false
        << h + "2026-12-20,170,62.4,1\r\n2026-12-21,170,62.5,1\r\n2026-12-22,150,45,2\r\n"
               "2026-12-23,150,45.5,2\r\n";
    // hwdata.csv holds the second log while the history holds a later one: its days stay in it.
    QTest::newRow("an older log than the highest")
        << h + "2026-12-20,170,62.4,1\r\n2026-12-20,150,45,2\r\n"
        << QByteArray("2026-12-20,170,62.4\n") << QByteArray("2026-12-21,170,62.5") << false
        << h + "2026-12-20,170,62.4,1\r\n2026-12-20,150,45,2\r\n2026-12-21,170,62.5,1\r\n";
    // The largest number is already in use, but this save needs no new one: the logged day belongs
    // to log 1, and so does today.
    QTest::newRow("beside the last log number")
        << h + "2026-12-20,170,62.4,1\r\n2026-12-20,150,45,999999999\r\n"
        << QByteArray("2026-12-20,170,62.4\n") << QByteArray("2026-12-21,170,62.5") << false
        << h + "2026-12-20,170,62.4,1\r\n2026-12-20,150,45,999999999\r\n"
               "2026-12-21,170,62.5,1\r\n";
    // One save hands out two numbers. The logged 150 cm don't fit the history's 170 cm, so that
    // day becomes log 2; the new log asked for then puts today in log 3.
    QTest::newRow("new log after an unknown one")
        << h + "2026-12-20,170,62.4,1\r\n"
        << QByteArray("2026-12-21,150,45\n") << QByteArray("2026-12-22,180,80") << true
        << h + "2026-12-20,170,62.4,1\r\n2026-12-21,150,45,2\r\n2026-12-22,180,80,3\r\n";
    // hwdata.csv removed, or empty in a second folder: today's height tells the person.
    QTest::newRow("an empty log, the same person")
        << h + "2026-12-20,150,45,2\r\n2026-12-20,170,62.4,1\r\n2026-12-21,150,45.5,2\r\n"
        << QByteArray() << QByteArray("2026-12-22,151,45") << false
        << h + "2026-12-20,170,62.4,1\r\n2026-12-20,150,45,2\r\n2026-12-21,150,45.5,2\r\n"
               "2026-12-22,151,45,2\r\n";
    // newLog is false and the log is empty, so today's own height is held against the highest log:
    // 150 cm against 170 cm opens log 2. In the row before, 151 cm against 150 cm stays in log 2.
    QTest::newRow("an empty log, another person")
        << h + "2026-12-20,170,62.4,1\r\n"
        << QByteArray() << QByteArray("2026-12-22,150,45") << false
        << h + "2026-12-20,170,62.4,1\r\n2026-12-22,150,45,2\r\n";
    QTest::newRow("spreadsheet form written back plain")
        << QByteArray("\xEF\xBB\xBF\"date\",height_cm,weight_kg,log\n\"2024-03-01\",170,60,1\n\n")
        << QByteArray() << QByteArray("2024-03-02,170,62") << false
        << h + Run(1, 1, 1) + "2024-03-02,170,62,1\r\n";
}

void TestHistoryFile::merge() {
    QFETCH(QByteArray, history);
    QFETCH(QByteArray, logged);
    QFETCH(QByteArray, today);
    QFETCH(bool, newLog);
    QFETCH(QByteArray, expected);
    ScopedCurrentDir dir;
    // Tests null, not empty, so a missing file and an empty one remain different cases.
    if (!history.isNull()) QVERIFY(WriteFile(kHistoryFile, history));
    // The entries carry log 99 from Days. The numbers in the expected file have to come from
    // UpdateHistory.
    const HistoryUpdate update{Days(logged), Days(today).at(0), newLog};
    const HistorySave save = UpdateHistory(update);
    QVERIFY2(save.Ok, qPrintable(save.Problem));
    QCOMPARE(ReadFile(kHistoryFile), expected);
    // Hidden files are listed too: after a save the history must be the sole file, with nothing
    // temporary left beside it.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{kHistoryFile});
}

// Any line that is not an entry: the file stays byte for byte, and the reason names the line.
void TestHistoryFile::unreadableHistoryUntouched() {
    ScopedCurrentDir dir;
    const QByteArray file =
        QByteArray(kHeader) + Run(1, 3, 1) + "garbage,170,60,1\r\n" + Run(5, 2, 1);
    QVERIFY(WriteFile(kHistoryFile, file));
    // The log holds a readable 2024-03-04, the day the bad line displaced. The save must still not
    // repair or drop that line: one unreadable line stops the whole save, and its line number and
    // reason are passed on from the read.
    const HistorySave save =
        UpdateHistory({Days(LoggedRun(1, 6)), Days("2024-03-07,170,62").at(0), false});
    QVERIFY(!save.Ok);
    QCOMPARE(save.BadLine, 5);
    QCOMPARE(save.Problem, QStringLiteral("第 5 行的日期格式不正確"));
    QCOMPARE(ReadFile(kHistoryFile), file);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{kHistoryFile});
}

// A history at the byte bound stays as it is rather than grow past what a read takes.
void TestHistoryFile::tooLargeNeverWritten() {
    ScopedCurrentDir dir;
    std::vector<HistoryEntry> entries;
    QDate day(1000, 1, 1);
    const double height = 170.123456789012;
    QByteArray bytes = QByteArray(kHeader);
    // An entry takes 40 bytes and the header 30. The loop ends at 104856 entries, which is 4194270
    // bytes: 34 below 4 MiB, so the file still reads but has no room for even one more line.
    while (bytes.size() < 4 * 1024 * 1024 - 64) {
        entries.push_back({day, height, 62.34567f, 1});
        bytes += day.toString(Qt::ISODate).toLatin1() + ",170.123456789012,62.34567,1\r\n";
        day = day.addDays(1);
    }
    // Ties the text built here to the writer's own output, so the sizes above hold for the real
    // file as well.
    QCOMPARE(HistoryBytes(entries), bytes);
    QVERIFY(WriteFile(kHistoryFile, bytes));
    const HistoryRead read = ReadHistory();
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    QCOMPARE(read.Entries.size(), entries.size());

    HistoryEntry today{day.addDays(5), height, 62.34567f, 1};
    std::vector<HistoryEntry> logged;
    // Four missing days and today would add 200 bytes. The save is refused as a whole and doesn't
    // write those that might fit.
    for (int i = 1; i <= 4; ++i) logged.push_back({day.addDays(i), height, 62.34567f, 1});
    const HistorySave save = UpdateHistory({logged, today, false});
    QVERIFY(!save.Ok);
    QCOMPARE(save.Problem, QStringLiteral("檔案將超過 4 MB"));
    QCOMPARE(ReadFile(kHistoryFile), bytes);

    // One byte past the bound is refused on reading, not cut.
    QVERIFY(WriteFile(kHistoryFile, bytes + QByteArray(4 * 1024 * 1024 + 1 - bytes.size(), '\n')));
    // The padding is "\n" alone, which after the last entry would be accepted as empty lines, so
    // the size is the one reason to refuse this file.
    const HistoryRead tooLarge = ReadHistory();
    QVERIFY(!tooLarge.Ok);
    QCOMPARE(tooLarge.Problem, QStringLiteral("檔案超過 4 MB"));
}

// The largest log number reads, and takes more days; a new log after it would not read back.
void TestHistoryFile::lastLogNumber() {
    ScopedCurrentDir dir;
    const QByteArray file = QByteArray(kHeader) + "2024-03-01,170,60,999999999\r\n";
    QVERIFY(WriteFile(kHistoryFile, file));
    QCOMPARE(ReadHistory().CurrentLog(), 999999999);
    // The next number would be 1000000000, which the reader refuses. Writing it would make the
    // whole history unreadable, so the save fails and the file stays as it was.
    const HistorySave refused = UpdateHistory({{}, Days("2024-03-02,150,45").at(0), true});
    QVERIFY(!refused.Ok);
    QCOMPARE(refused.Problem, QStringLiteral("紀錄檔編號已達上限 999999999"));
    QCOMPARE(ReadFile(kHistoryFile), file);
    // The limit stops new logs, not new days: with newLog false and the same height, today goes in
    // under 999999999.
    QVERIFY(UpdateHistory({{}, Days("2024-03-02,170,61").at(0), false}).Ok);
    QCOMPARE(ReadFile(kHistoryFile), file + "2024-03-02,170,61,999999999\r\n");
}

// Four digits of year: a log date outside them stays out, a today outside them writes nothing.
void TestHistoryFile::datesOutsideTheForm() {
    ScopedCurrentDir dir;
    // Both are valid dates for QDate but have no four-digit year. They are built directly, since
    // Entry goes through ISO text.
    const HistoryEntry negative{QDate(-1, 1, 1), 170, 60, 1};
    const HistoryEntry far{QDate(10000, 1, 1), 170, 60, 1};
    const HistoryEntry fine = Days("2024-03-01,170,60").at(0);
    // The two log days are left out without failing the save: a stray date in the log must not
    // keep today from being recorded.
    QVERIFY(UpdateHistory({{negative, far, fine}, Days("2024-03-02,170,61").at(0), false}).Ok);
    QCOMPARE(ReadFile(kHistoryFile),
             QByteArray(kHeader) + "2024-03-01,170,60,1\r\n2024-03-02,170,61,1\r\n");
    const QByteArray before = ReadFile(kHistoryFile);
    // As today's date the same value is refused, since leaving it out would report a recording
    // that did not take place.
    const HistorySave refused = UpdateHistory({{}, far, false});
    QVERIFY(!refused.Ok);
    QCOMPARE(refused.Problem, QStringLiteral("今天的日期不在 1 至 9999 年之間"));
    QCOMPARE(ReadFile(kHistoryFile), before);
}

QTEST_GUILESS_MAIN(TestHistoryFile)
#include "tst_historyfile.moc"
