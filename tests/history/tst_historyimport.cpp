// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "history/HistoryImport.h"

using Target = ImportChoice::Target;

namespace {

// A fixed day handed to PlanImport, so the results do not depend on the clock. A row of 2024-03-11
// is in the future, one of 2024-03-10 is not.
const QDate kToday(2024, 3, 10);

HistoryEntry Entry(const char* iso, double height, float weight, int log) {
    return {QDate::fromString(QString::fromLatin1(iso), Qt::ISODate), height, weight, log};
}

// Log 1: 170 cm until 03-02, then 172; log 2: 158 cm.
std::vector<HistoryEntry> History() {
    // Kept in order of date, then log, the order that plans() demands of a result. A row without a
    // height takes its log's newest one: 172 in log 1, 158 in log 2.
    return {Entry("2024-03-01", 170, 60, 1), Entry("2024-03-02", 172, 60.5f, 1),
            Entry("2024-03-03", 158, 50, 2)};
}

// One string per entry, such as "2024-03-02 172 60.5 1". The default number format drops trailing
// zeros, so the expected texts must be written without them.
QStringList Texts(const std::vector<HistoryEntry>& entries) {
    QStringList texts;
    for (const HistoryEntry& e : entries) {
        texts << QStringLiteral("%1 %2 %3 %4")
                     .arg(e.Date.toString(Qt::ISODate))
                     .arg(e.Height)
                     .arg(double(e.Weight))
                     .arg(e.Log);
    }
    return texts;
}

QStringList LineTexts(const ImportResult& r) {
    QStringList texts;
    for (const auto& l : r.Lines) texts << l.Text;
    return texts;
}

// The separator is a bar because the expected texts contain spaces. Empty parts are skipped, so an
// empty text gives an empty list and not a list of one empty string.
QStringList Split(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Unless told otherwise, a plan runs against History() with log 2 as the current one, and the
// choice left at its defaults.
ImportResult Plan(const QByteArray& file, const ImportChoice& choice = {},
                  const std::vector<HistoryEntry>& history = History(), int current = 2) {
    return PlanImport(history, current, WeightTable::Read(file), choice, kToday);
}

}  // namespace

// Qt Test runs each slot once, or once for every row when a slot of the same name ending in _data
// has filled a table. The planning tests go through Plan(), which reads the bytes and plans the
// import without touching a stored history.
class TestHistoryImport : public QObject {
    Q_OBJECT
private slots:
    void plans_data();
    void plans();
    void refused_data();
    void refused();
    void secondImportChangesNothing();
    void exitRule_data();
    void exitRule();
};

void TestHistoryImport::plans_data() {
    QTest::addColumn<QByteArray>("file");
    // The target travels as an int and is cast back in plans(), which spares registering the enum
    // as a metatype. The values of each row must follow the order of these columns.
    QTest::addColumn<int>("into");
    QTest::addColumn<int>("log");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("added");  // the entries that the history did not have
    QTest::addColumn<QStringList>("lines");
    const QByteArray held = "date,weight\n2024-03-01,60.04\n2024-03-02,61\n2024-03-05,59\n";
    QTest::newRow("into the current log, its newest height")
        << QByteArray("date,weight\n2024-03-05,50.5\n") << int(Target::Default) << 0 << 0.0 << false
        << QStringLiteral("imported 1, already there 0, different 0, unreadable 0, log 2")
        << Split("2024-03-05 158 50.5 2") << QStringList();
    QTest::newRow("held days: the same to the tenth, another weight kept")
        << held << int(Target::Log) << 1 << 0.0 << false
        << QStringLiteral("imported 1, already there 1, different 1, unreadable 0, log 1")
        << Split("2024-03-05 172 59 1")
        << Split("第 2 行：已存在|第 3 行：不同，保留紀錄中的 60.5 公斤");
    // A replaced row still counts as different, so the summary is the same as without replacing.
    // Only the entries and the wording of the message change.
    QTest::newRow("held days replaced")
        << held << int(Target::Log) << 1 << 0.0 << true
        << QStringLiteral("imported 1, already there 1, different 1, unreadable 0, log 1")
        << Split("2024-03-02 172 61 1|2024-03-05 172 59 1")
        << Split("第 2 行：已存在|第 3 行：不同，已取代紀錄中的 60.5 公斤");
    // The given 180 fills just the blank height; the row with 175 of its own keeps it.
    QTest::newRow("a height given, and a row's own height")
        << QByteArray("date,weight,height\n2024-03-05,59,\n2024-03-06,59,175\n") << int(Target::Log)
        << 1 << 180.0 << false
        << QStringLiteral("imported 2, already there 0, different 0, unreadable 0, log 1")
        << Split("2024-03-05 180 59 1|2024-03-06 175 59 1") << QStringList();
    QTest::newRow("twice a day: the earliest by its time")
        << QByteArray(
               "date,time,weight\n2024-03-05,19:45,71\n2024-03-05,07:10,70\n"
               "2024-03-05,12:00,70.02\n")
        << int(Target::NewLog) << 0 << 170.0 << false
        << QStringLiteral("imported 1, already there 1, different 1, unreadable 0, log 3")
        << Split("2024-03-05 170 70 3")
        << Split("第 2 行：同一天已有另一筆體重|第 4 行：已存在（同一天的第 3 行）");
    QTest::newRow("twice a day without times: the first in the file")
        << QByteArray("5.3.2024;71\n5.3.2024;70\n") << int(Target::NewLog) << 0 << 170.0 << false
        << QStringLiteral("imported 1, already there 0, different 1, unreadable 0, log 3")
        << Split("2024-03-05 170 71 3") << Split("第 2 行：同一天已有另一筆體重");
    QTest::newRow("dates after today, and unreadable lines")
        << QByteArray("date,weight\n2024-03-11,60\nnever,60\n2024-03-10,60\n")
        << int(Target::Default) << 0 << 0.0 << false
        << QStringLiteral("imported 1, already there 0, different 0, unreadable 2, log 2")
        << Split("2024-03-10 158 60 2") << Split("第 2 行：日期在今天之後|第 3 行：日期無法辨識");
    // A day is held per log: 2024-03-01 is already there in log 1 but new in log 2. Log 4 is
    // created by its row, and the summary also names log 1, which gained nothing.
    QTest::newRow("the file's own logs")
        << QByteArray(
               "date,height_cm,weight_kg,log\n2024-03-01,170,60,1\n"
               "2024-03-01,158,49,2\n2024-03-04,190,90,4\n")
        << int(Target::Default) << 0 << 0.0 << false
        << QStringLiteral("imported 2, already there 1, different 0, unreadable 0, log 1,2,4")
        << Split("2024-03-01 158 49 2|2024-03-04 190 90 4") << Split("第 2 行：已存在");
    // Only the log number is overridden. The second row keeps its own 158 cm although log 1
    // otherwise holds 170 and 172.
    QTest::newRow("a log chosen over the file's own")
        << QByteArray(
               "date,height_cm,weight_kg,log\n2024-03-04,170,60,1\n"
               "2024-03-05,158,49,2\n")
        << int(Target::Log) << 1 << 0.0 << false
        << QStringLiteral("imported 2, already there 0, different 0, unreadable 0, log 1")
        << Split("2024-03-04 170 60 1|2024-03-05 158 49 1") << QStringList();
}

void TestHistoryImport::plans() {
    QFETCH(QByteArray, file);
    QFETCH(int, into);
    QFETCH(int, log);
    QFETCH(double, height);
    QFETCH(bool, replace);
    QFETCH(QString, summary);
    QFETCH(QStringList, added);
    QFETCH(QStringList, lines);
    const ImportResult r = Plan(file, {Target(into), log, height, replace});
    QVERIFY2(r.Ok, qPrintable(r.Problem));
    QCOMPARE(ImportSummary(r), summary);
    QCOMPARE(LineTexts(r), lines);
    // The history keeps what it had, but for what was replaced, and gains the rows added.
    QStringList after = Texts(r.Entries);
    // Taking away each old text once leaves what is new. A replaced entry has no match for its old
    // text, so its new text stays, as "2024-03-02 172 61 1" does.
    for (const QString& old : Texts(History())) after.removeOne(old);
    QCOMPARE(after, added);
    // A replacement swaps one entry for another, so only added rows make the history longer.
    QCOMPARE(r.Entries.size(), History().size() + std::size_t(r.Added));
    // The change as a delta: the history without what goes, with what comes, is the result.
    std::vector<HistoryEntry> applied = History();
    // Each removed entry must equal a held one in full; one that matches nothing fails here,
    // before the erase.
    for (const HistoryEntry& gone : r.Removed) {
        const auto at = std::find(applied.begin(), applied.end(), gone);
        QVERIFY(at != applied.end());
        applied.erase(at);
    }
    applied.insert(applied.end(), r.Inserted.begin(), r.Inserted.end());
    // The inserted entries were appended at the end, so the order by date and log has to be
    // restored before comparing with the result.
    std::sort(applied.begin(), applied.end(), [](const auto& a, const auto& b) {
        return std::pair(a.Date, a.Log) < std::pair(b.Date, b.Log);
    });
    QCOMPARE(applied, r.Entries);
    QCOMPARE(int(r.Removed.size()), r.Replaced);
    QVERIFY(std::is_sorted(r.Entries.begin(), r.Entries.end(), [](const auto& a, const auto& b) {
        return std::pair(a.Date, a.Log) < std::pair(b.Date, b.Log);
    }));
}

void TestHistoryImport::refused_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("into");
    QTest::addColumn<int>("log");
    QTest::addColumn<bool>("emptyHistory");
    QTest::addColumn<QString>("problem");
    // An empty history is planned with current log 1, which is why the message names log 1. The
    // choice in refused() has height 0, so it cannot fill the gap.
    QTest::newRow("no height into an empty history")
        << QByteArray("date,weight\n2024-03-05,60\n") << int(Target::Default) << 0 << true
        << QStringLiteral("第 2 行沒有身高，紀錄檔 1 也沒有身高可用：請指定身高");
    // The heights of logs 1 and 2 are not borrowed for the new log 3.
    QTest::newRow("no height into a new log")
        << QByteArray("date,weight\n2024-03-05,60\n") << int(Target::NewLog) << 0 << false
        << QStringLiteral("第 2 行沒有身高，紀錄檔 3 也沒有身高可用：請指定身高");
    QTest::newRow("no such log") << QByteArray("date,weight\n2024-03-05,60\n") << int(Target::Log)
                                 << 3 << false << QStringLiteral("沒有紀錄檔 3");
    // The only row may be 1 February or 2 January, and no other row settles it.
    QTest::newRow("day order open")
        << QByteArray("1/2/2024,60\n") << int(Target::Default) << 0 << false
        << QStringLiteral("無法判斷日期是日/月/年還是月/日/年");
    QTest::newRow("the file refused") << QByteArray("a,b\n") << int(Target::Default) << 0 << false
                                      << QStringLiteral("找不到日期欄");
}

void TestHistoryImport::refused() {
    QFETCH(QByteArray, file);
    QFETCH(int, into);
    QFETCH(int, log);
    QFETCH(bool, emptyHistory);
    QFETCH(QString, problem);
    const ImportResult r =
        Plan(file, {Target(into), log, 0, false},
             emptyHistory ? std::vector<HistoryEntry>{} : History(), emptyHistory ? 1 : 2);
    QVERIFY(!r.Ok);
    QCOMPARE(r.Problem, problem);
    // A refusal is total: no partial result is handed back.
    QVERIFY(r.Entries.empty());
    QVERIFY(!r.Succeeded());
}

// The history after an import, imported again: everything is already there.
void TestHistoryImport::secondImportChangesNothing() {
    // 59.95 lies midway between two tenths, and must still match itself when read again. The blank
    // height is filled from log 2, whose newest height is 175 after the first import; the day
    // counts as already there all the same.
    const QByteArray file = "date,weight,height\n2024-03-05,59.95,\n2024-03-06,59,175\n";
    const ImportResult first = Plan(file, {Target::Default, 0, 0, false});
    QVERIFY(first.Ok);
    QCOMPARE(first.Added, 2);
    const ImportResult second = PlanImport(first.Entries, 2, WeightTable::Read(file), {}, kToday);
    QCOMPARE(ImportSummary(second),
             QStringLiteral("imported 0, already there 2, different 0, unreadable 0, log 2"));
    QVERIFY(!second.Changes());
    QVERIFY(second.Succeeded());
    QCOMPARE(second.Entries, first.Entries);
}

// These rows run against log 2, which holds 50 kg on 2024-03-03. One row imported or already there
// is enough to succeed, even beside an unreadable one; only different or only unreadable rows are
// not.
void TestHistoryImport::exitRule_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("succeeded");
    QTest::newRow("something imported") << QByteArray("date,weight\n2024-03-05,60\nx,1\n") << true;
    QTest::newRow("all already there") << QByteArray("date,weight\n2024-03-03,50\n") << true;
    QTest::newRow("only different") << QByteArray("date,weight\n2024-03-03,51\n") << false;
    QTest::newRow("only unreadable") << QByteArray("date,weight\n2024-03-03,1\n") << false;
}

void TestHistoryImport::exitRule() {
    QFETCH(QByteArray, file);
    QFETCH(bool, succeeded);
    QCOMPARE(Plan(file).Succeeded(), succeeded);
}

// A main without a GUI application is enough, since nothing here needs a window.
QTEST_GUILESS_MAIN(TestHistoryImport)
#include "tst_historyimport.moc"
