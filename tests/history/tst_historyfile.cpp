// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <limits>

#include "history/HistoryFile.h"
#include "support/TestFiles.h"

using TestFiles::ReadFile;
using TestFiles::ScopedCurrentDir;
using TestFiles::WriteFile;

namespace {

constexpr char kHeader[] = "date,height_cm,weight_kg,log\r\n";

HistoryEntry Entry(const char* iso, double height, float weight, int log = 1) {
    return {QDate::fromString(QString::fromLatin1(iso), Qt::ISODate), height, weight, log};
}

}  // namespace

class TestHistoryFile : public QObject {
    Q_OBJECT
private slots:
    void missingFileIsEmpty();
    void plainForm();
    void writtenBytesReadBack_data();
    void writtenBytesReadBack();
    void spreadsheetForms_data();
    void spreadsheetForms();
    void refusedLines_data();
    void refusedLines();
    void outOfOrderIsSorted();
    void currentLog();
};

void TestHistoryFile::missingFileIsEmpty() {
    ScopedCurrentDir dir;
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
    QCOMPARE(HistoryBytes({}), QByteArray(kHeader));
}

void TestHistoryFile::writtenBytesReadBack_data() {
    QTest::addColumn<double>("height");
    QTest::addColumn<float>("weight");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("plain") << 170.0 << 62.5f;
    QTest::newRow("fifteen digits") << 170.123456789012 << 62.34567f;
    QTest::newRow("small single") << 0.1 << 0.1f;
    QTest::newRow("negative") << -5.5 << -0.25f;
    QTest::newRow("zero") << 0.0 << 0.0f;
    QTest::newRow("huge") << 1e300 << 3e38f;
    QTest::newRow("infinite") << inf << std::numeric_limits<float>::infinity();
    QTest::newRow("negative infinite") << -inf << -std::numeric_limits<float>::infinity();
}

void TestHistoryFile::writtenBytesReadBack() {
    QFETCH(double, height);
    QFETCH(float, weight);
    ScopedCurrentDir dir;
    const std::vector<HistoryEntry> entries{Entry("2026-12-25", height, weight, 3)};
    const QByteArray bytes = HistoryBytes(entries);
    QVERIFY(WriteFile(kHistoryFile, bytes));
    const HistoryRead read = ReadHistory();
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    QCOMPARE(read.Entries, entries);
    QCOMPARE(HistoryBytes(read.Entries), bytes);
}

void TestHistoryFile::spreadsheetForms_data() {
    QTest::addColumn<QByteArray>("file");
    const QByteArray plain =
        QByteArray(kHeader) + "2026-12-24,170,62.5,1\r\n2026-12-25,170,62,1\r\n";
    QTest::newRow("plain") << plain;
    QTest::newRow("bom") << "\xEF\xBB\xBF" + plain;
    QTest::newRow("lf") << QByteArray(plain).replace("\r\n", "\n");
    QTest::newRow("lone cr") << QByteArray(plain).replace("\r\n", "\r");
    QTest::newRow("no last line end") << plain.chopped(2);
    QTest::newRow("trailing empty line") << plain + "\r\n";
    QTest::newRow("trailing empty lines lf") << QByteArray(plain).replace("\r\n", "\n") + "\n\n";
    QTest::newRow("quoted fields") << QByteArray(
        "\"date\",\"height_cm\",\"weight_kg\",\"log\"\r\n"
        "\"2026-12-24\",\"170\",\"62.5\",\"1\"\r\n2026-12-25,\"170\",62,1\r\n");
    QTest::newRow("bom quotes lf") << QByteArray(
        "\xEF\xBB\xBF\"date\",height_cm,weight_kg,log\n"
        "\"2026-12-24\",170,62.5,1\n\"2026-12-25\",170,62,\"1\"\n\n");
    QTest::newRow("trailing zeros")
        << QByteArray(kHeader) + "2026-12-24,170.00,62.50,1\r\n2026-12-25,170.,62,01\r\n";
}

void TestHistoryFile::spreadsheetForms() {
    QFETCH(QByteArray, file);
    ScopedCurrentDir dir;
    QVERIFY(WriteFile(kHistoryFile, file));
    const HistoryRead read = ReadHistory();
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    const std::vector<HistoryEntry> expected{Entry("2026-12-24", 170, 62.5f),
                                             Entry("2026-12-25", 170, 62)};
    QCOMPARE(read.Entries, expected);
    // Written back in the plain form.
    QCOMPARE(HistoryBytes(read.Entries),
             QByteArray(kHeader) + "2026-12-24,170,62.5,1\r\n2026-12-25,170,62,1\r\n");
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
    row("garbage", "x#@!", "第 3 行的欄位數不是 4 個");
    row("empty line in the middle", "", "第 3 行的欄位數不是 4 個");
    row("five fields", "2026-12-02,170,62.5,1,", "第 3 行的欄位數不是 4 個");
    row("log form date", "2026/12/02,170,62.5,1", "第 3 行的日期無法讀取");
    row("no such day", "2026-02-29,170,62.5,1", "第 3 行的日期無法讀取");
    row("month 13", "2026-13-01,170,62.5,1", "第 3 行的日期無法讀取");
    row("short year", "226-12-02,170,62.5,1", "第 3 行的日期無法讀取");
    row("year 0", "0000-12-02,170,62.5,1", "第 3 行的日期無法讀取");
    row("blank before date", " 2026-12-02,170,62.5,1", "第 3 行的日期無法讀取");
    row("empty height", "2026-12-02,,62.5,1", "第 3 行的數字無法讀取");
    row("text weight", "2026-12-02,170,abc,1", "第 3 行的數字無法讀取");
    row("number then text", "2026-12-02,170cm,62.5,1", "第 3 行的數字無法讀取");
    row("exponent", "2026-12-02,1.7e2,62.5,1", "第 3 行的數字無法讀取");
    row("comma decimal", "2026-12-02,170,\"62,5\",1", "第 3 行的欄位數不是 4 個");
    row("two points", "2026-12-02,170,62.5.1,1", "第 3 行的數字無法讀取");
    row("lone sign", "2026-12-02,-,62.5,1", "第 3 行的數字無法讀取");
    row("log 0", "2026-12-02,170,62.5,0", "第 3 行的紀錄編號無法讀取");
    row("log negative", "2026-12-02,170,62.5,-1", "第 3 行的紀錄編號無法讀取");
    row("log fraction", "2026-12-02,170,62.5,1.5", "第 3 行的紀錄編號無法讀取");
    row("log too large", "2026-12-02,170,62.5,1000000000", "第 3 行的紀錄編號無法讀取");
    row("log empty", "2026-12-02,170,62.5,", "第 3 行的紀錄編號無法讀取");
    row("same date twice", "2026-12-01,171,63,1", "第 3 行的日期在同一份紀錄中重複");
    QTest::newRow("no header") << QByteArray("2026-12-01,170,62.5,1\r\n") << 1
                               << QString::fromUtf8(
                                      "第 1 行不是標題列 date,height_cm,weight_kg,log");
    QTest::newRow("other header") << QByteArray("date,height,weight,log\r\n") << 1
                                  << QString::fromUtf8(
                                         "第 1 行不是標題列 date,height_cm,weight_kg,log");
    QTest::newRow("garbage line 5")
        << QByteArray(kHeader) +
               "2026-12-01,170,62,1\r\n2026-12-02,170,62,1\r\n"
               "2026-12-03,170,62,1\r\n\x01\xff garbage\r\n2026-12-05,170,62,1\r\n"
        << 5 << QString::fromUtf8("第 5 行的欄位數不是 4 個");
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
    const std::vector<HistoryEntry> expected{
        Entry("2025-01-01", 165, 55, 1), Entry("2026-12-01", 170, 61, 1),
        Entry("2026-12-25", 170, 63, 1), Entry("2026-12-25", 170, 62, 2)};
    QCOMPARE(read.Entries, expected);
    QCOMPARE(read.CurrentLog(), 2);
}

void TestHistoryFile::currentLog() {
    HistoryRead read;
    QCOMPARE(read.CurrentLog(), 1);
    read.Entries = {Entry("2026-01-01", 170, 60, 3), Entry("2026-01-02", 170, 60, 2)};
    QCOMPARE(read.CurrentLog(), 3);
}

QTEST_GUILESS_MAIN(TestHistoryFile)
#include "tst_historyfile.moc"
