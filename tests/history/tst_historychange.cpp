// SPDX-License-Identifier: GPL-3.0-or-later
// The change rules of the record: each change as a delta on the entries, each refusal with
// its reason, and undo as the inverse delta.
#include <QtTest>

#include "history/HistoryChange.h"

using namespace HistoryChange;

namespace {

// Stands in for the current day in every call that takes one, so no result depends on the clock.
// It is also the date of the last entry in Record(): that entry counts as today's, and 2027-01-04
// is the first day refused as later than today.
const QDate kToday(2027, 1, 3);

// Fills the entry in the order date, height, weight, log. A text that is no ISO date gives an
// invalid QDate without any error, and edit() would take such an entry to mean that nothing
// changes.
HistoryEntry E(const char* iso, double height, float weight, int log = 1) {
    return {QDate::fromString(QString::fromLatin1(iso), Qt::ISODate), height, weight, log};
}

// Two logs: a mother's (log 1) and a son's (log 2), by date then log.
std::vector<HistoryEntry> Record() {
    // 2026-12-31 appears in both logs, so a date alone does not identify an entry; date and log
    // together do. The tests compare whole vectors with what Apply returns, so these rows must
    // stay sorted. The last weight, 26.2, is the typing error that edit_data() corrects to 62.
    return {E("2026-12-30", 162, 58.5f), E("2026-12-31", 162, 58.75f),
            E("2026-12-31", 159, 50.3f, 2), E("2027-01-02", 162, 58.25f),
            E("2027-01-03", 162, 26.2f)};
}

}  // namespace

// Lets QTest::addColumn and QFETCH carry these types in a QVariant. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(HistoryEntry)
Q_DECLARE_METATYPE(Column)
Q_DECLARE_METATYPE(Delta)

class TestHistoryChange : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data to fill the table for the slot of the same name, not as
    // a test. Each test that needs a record builds its own, so none depends on another having run.
    void readDate_data();
    void readDate();
    void edit_data();
    void edit();
    void add_data();
    void add();
    void deleteAndUndo();
    void move();
    void applyRefusesWhatNoLongerFits_data();
    void applyRefusesWhatNoLongerFits();
    void futureCount();
};

void TestHistoryChange::readDate_data() {
    QTest::addColumn<QString>("text");
    // An invalid date in this column means that the text must be refused.
    QTest::addColumn<QDate>("date");
    QTest::newRow("slashes") << "2027/01/03" << QDate(2027, 1, 3);
    QTest::newRow("dashes") << "2026-12-31" << QDate(2026, 12, 31);
    QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
    QTest::newRow("mixed separators") << "2027/01-03" << QDate();
    // 2027 is not a leap year, so the text has the right form and still names no day; 2024-02-29
    // above does.
    QTest::newRow("no such day") << "2027-02-29" << QDate();
    QTest::newRow("short month") << "2027-1-03" << QDate();
    QTest::newRow("year 0") << "0000-01-01" << QDate();
    QTest::newRow("letters") << "2027-0a-03" << QDate();
    QTest::newRow("blank after") << "2027-01-03 " << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestHistoryChange::readDate() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // A refusal comes back as an empty optional, turned here into the invalid date that the table
    // holds for it.
    QCOMPARE(ReadDate(text).value_or(QDate()), date);
}

// A row expects one of three outcomes: a refusal text with no entry, an empty refusal with the
// changed entry, or both empty when the typed value equals the present one.
void TestHistoryChange::edit_data() {
    QTest::addColumn<HistoryEntry>("entry");
    QTest::addColumn<Column>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<HistoryEntry>("changed");  // invalid date: nothing changes

    const HistoryEntry typo = E("2027-01-03", 162, 26.2f);
    const HistoryEntry none;
    QTest::newRow("weight typo corrected") << typo << Column::Weight << "62"
                                           << "" << E("2027-01-03", 162, 62.0f);
    // 62.3 has no exact binary form, so the expected weight is the float nearest to it; a whole
    // number such as 62 would not show the difference.
    QTest::newRow("weight to single precision") << typo << Column::Weight << "62.3"
                                                << "" << E("2027-01-03", 162, 62.3f);
    QTest::newRow("weight bounds held: 25") << typo << Column::Weight << "25"
                                            << "" << E("2027-01-03", 162, 25.0f);
    QTest::newRow("weight bounds held: 250") << typo << Column::Weight << "250"
                                             << "" << E("2027-01-03", 162, 250.0f);
    QTest::newRow("weight 300") << typo << Column::Weight << "300"
                                << "體重必須在 25 到 250 公斤之間" << none;
    QTest::newRow("weight 24.9") << typo << Column::Weight << "24.9"
                                 << "體重必須在 25 到 250 公斤之間" << none;
    // An empty text gets the range refusal, not the one about characters.
    QTest::newRow("weight empty") << typo << Column::Weight << ""
                                  << "體重必須在 25 到 250 公斤之間" << none;
    QTest::newRow("weight letter") << typo << Column::Weight << "6a"
                                   << "體重只能輸入數字和小數點，最多五個字元" << none;
    // 62.125 lies within the range, so only its length refuses it: the point counts as one of the
    // five characters.
    QTest::newRow("weight six characters") << typo << Column::Weight << "62.125"
                                           << "體重只能輸入數字和小數點，最多五個字元" << none;
    QTest::newRow("weight sign") << typo << Column::Weight << "-62"
                                 << "體重只能輸入數字和小數點，最多五個字元" << none;
    QTest::newRow("weight unchanged") << typo << Column::Weight << "26.2"
                                      << "" << none;
    QTest::newRow("height") << typo << Column::Height << "162.5"
                            << "" << E("2027-01-03", 162.5, 26.2f);
    QTest::newRow("height 134.9") << typo << Column::Height << "134.9"
                                  << "身高必須在 135 到 210 公分之間" << none;
    QTest::newRow("height 211") << typo << Column::Height << "211"
                                << "身高必須在 135 到 210 公分之間" << none;
    QTest::newRow("height comma") << typo << Column::Height << "16,2"
                                  << "身高只能輸入數字和小數點，最多五個字元" << none;
    // The new date also changes the entry's place: it now sorts before the one of 2027-01-02,
    // fourth instead of last.
    QTest::newRow("date moved back") << typo << Column::Date << "2027/01/01"
                                     << "" << E("2027-01-01", 162, 26.2f);
    QTest::newRow("date with dashes") << typo << Column::Date << "2026-12-29"
                                      << "" << E("2026-12-29", 162, 26.2f);
    QTest::newRow("date after today") << typo << Column::Date << "2027/01/04"
                                      << "日期不可晚於今天" << none;
    QTest::newRow("date held by the same log") << typo << Column::Date << "2027-01-02"
                                               << "紀錄檔 1 已有 2027-01-02 的資料" << none;
    // Both logs hold this day. The refusal must name log 1, the entry's own, and not the son's.
    QTest::newRow("date held by this log and another")
        << E("2027-01-02", 162, 58.25f) << Column::Date << "2026-12-31"
        << "紀錄檔 1 已有 2026-12-31 的資料" << none;
    QTest::newRow("son's entry to a day only the mother has")
        << E("2026-12-31", 159, 50.3f, 2) << Column::Date << "2027-01-02"
        << "" << E("2027-01-02", 159, 50.3f, 2);
    QTest::newRow("date unreadable") << typo << Column::Date << "2027.01.01"
                                     << "日期無法讀取，請輸入 yyyy/mm/dd 或 yyyy-mm-dd" << none;
    QTest::newRow("date empty") << typo << Column::Date << ""
                                << "日期無法讀取，請輸入 yyyy/mm/dd 或 yyyy-mm-dd" << none;
    // The entry's own row must not count as already holding the day, and the slashes make no
    // difference, since the dates are compared and not the texts.
    QTest::newRow("date the same") << typo << Column::Date << "2027/01/03"
                                   << "" << none;
}

// Edit only plans: the record stays as it is until Apply returns a changed copy, which is then
// checked for size, order and content and taken back with Inverse.
void TestHistoryChange::edit() {
    QFETCH(HistoryEntry, entry);
    QFETCH(Column, column);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QFETCH(HistoryEntry, changed);
    const auto record = Record();
    const Plan plan = Edit(record, entry, column, text, kToday);
    QCOMPARE(plan.Refusal, refusal);
    // Covers refusals and unchanged values alike; the line above has already told them apart by
    // the refusal text.
    if (!changed.Date.isValid()) {
        QVERIFY(plan.Change.Empty());
        return;
    }
    // A change is one whole entry removed and one whole entry added, which is what lets Inverse
    // restore the old values.
    QCOMPARE(plan.Change, (Delta{{entry}, {changed}}));
    const auto after = Apply(record, plan.Change);
    QVERIFY(after);
    QCOMPARE(after->size(), record.size());
    QVERIFY(std::is_sorted(after->begin(), after->end(), [](const auto& a, const auto& b) {
        return std::pair(a.Date, a.Log) < std::pair(b.Date, b.Log);
    }));
    QVERIFY(std::find(after->begin(), after->end(), changed) != after->end());
    QCOMPARE(*Apply(*after, Inverse(plan.Change)), record);
}

void TestHistoryChange::add_data() {
    QTest::addColumn<int>("log");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a past day, in date order") << 1 << "2027/01/01"
                                               << "162"
                                               << "58.5"
                                               << "";
    // The mother has an entry on the same day, so this one must come after hers, log 2 following
    // log 1.
    QTest::newRow("today in the son's log") << 2 << "2027-01-03"
                                            << "159"
                                            << "50.5"
                                            << "";
    QTest::newRow("a new log") << 3 << "2027-01-03"
                               << "170"
                               << "70"
                               << "";
    QTest::newRow("a day the log holds") << 1 << "2027-01-02"
                                         << "162"
                                         << "58"
                                         << "紀錄檔 1 已有 2027-01-02 的資料";
    QTest::newRow("tomorrow") << 1 << "2027-01-04"
                              << "162"
                              << "58"
                              << "日期不可晚於今天";
    QTest::newRow("height out of range") << 1 << "2027-01-01"
                                         << "300"
                                         << "58"
                                         << "身高必須在 135 到 210 公分之間";
    QTest::newRow("weight empty") << 1 << "2027-01-01"
                                  << "162"
                                  << ""
                                  << "體重必須在 25 到 250 公斤之間";
    // All three fields are bad here, and only the date's refusal is expected.
    QTest::newRow("date refused before the numbers")
        << 1 << "2027-13-01"
        << "300"
        << ""
        << "日期無法讀取，請輸入 yyyy/mm/dd 或 yyyy-mm-dd";
}

void TestHistoryChange::add() {
    QFETCH(int, log);
    QFETCH(QString, date);
    QFETCH(QString, height);
    QFETCH(QString, weight);
    QFETCH(QString, refusal);
    const auto record = Record();
    const Plan plan = Add(record, log, date, height, weight, kToday);
    QCOMPARE(plan.Refusal, refusal);
    if (!refusal.isEmpty()) {
        QVERIFY(plan.Change.Empty());
        return;
    }
    // Only accepted rows get this far, so ReadDate has a value to dereference.
    const HistoryEntry added{*ReadDate(date), height.toDouble(), weight.toFloat(), log};
    QCOMPARE(plan.Change, (Delta{{}, {added}}));
    const auto after = Apply(record, plan.Change);
    QVERIFY(after);
    QCOMPARE(after->size(), record.size() + 1);
    // The expected record is built without Apply: append, then sort by date and log. An accepted
    // entry shares its date and log with no other, so there is only one right order.
    std::vector<HistoryEntry> expected = record;
    expected.push_back(added);
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return std::pair(a.Date, a.Log) < std::pair(b.Date, b.Log);
    });
    QCOMPARE(*after, expected);
    QCOMPARE(*Apply(*after, Inverse(plan.Change)), record);
}

void TestHistoryChange::deleteAndUndo() {
    const auto record = Record();
    // The last and the first entry, chosen in the reverse of record order: undo has to put them
    // back at both ends.
    const std::vector<HistoryEntry> chosen{E("2027-01-03", 162, 26.2f),
                                           E("2026-12-30", 162, 58.5f)};
    const Plan plan = Delete(record, chosen);
    QVERIFY(plan.Refusal.isEmpty());
    const auto after = Apply(record, plan.Change);
    QVERIFY(after);
    QCOMPARE(*after, (std::vector<HistoryEntry>{E("2026-12-31", 162, 58.75f),
                                                E("2026-12-31", 159, 50.3f, 2),
                                                E("2027-01-02", 162, 58.25f)}));
    QCOMPARE(*Apply(*after, Inverse(plan.Change)), record);
    // Redo is the same delta once more.
    QCOMPARE(*Apply(*Apply(*after, Inverse(plan.Change)), plan.Change), *after);
}

void TestHistoryChange::move() {
    const auto record = Record();
    // The son's two days recorded into his mother's log: one of them his log already holds.
    const std::vector<HistoryEntry> chosen{E("2026-12-31", 162, 58.75f),
                                           E("2027-01-02", 162, 58.25f)};
    const Plan plan = Move(record, chosen, 2);
    // Unlike a refused Edit or Add, a Move can carry a refusal and a change together: 2026-12-31
    // stays in log 1 because log 2 holds that day, while 2027-01-02 moves.
    QCOMPARE(plan.Refusal, QStringLiteral("紀錄檔 2 已有 2026-12-31 的資料，這些紀錄未移動"));
    QCOMPARE(plan.Change,
             (Delta{{E("2027-01-02", 162, 58.25f)}, {E("2027-01-02", 162, 58.25f, 2)}}));
    const auto after = Apply(record, plan.Change);
    QVERIFY(after);
    QCOMPARE(*Apply(*after, Inverse(plan.Change)), record);

    // To a new log: every row moves.
    QCOMPARE(NextLog(record), 3);
    const Plan fresh = Move(record, chosen, NextLog(record));
    QVERIFY(fresh.Refusal.isEmpty());
    QCOMPARE(fresh.Change.Added.size(), 2u);
    for (const HistoryEntry& e : fresh.Change.Added) QCOMPARE(e.Log, 3);

    // Nothing movable: nothing to do, and the reason.
    const Plan none = Move(record, {E("2026-12-31", 162, 58.75f)}, 2);
    QVERIFY(none.Change.Empty());
    QVERIFY(!none.Refusal.isEmpty());
}

void TestHistoryChange::applyRefusesWhatNoLongerFits_data() {
    QTest::addColumn<Delta>("delta");
    // The record has 26.2 for this day and log, so a removal has to match the whole entry and not
    // just its date and log.
    QTest::newRow("removed entry has another weight now")
        << Delta{{E("2027-01-03", 162, 62.0f)}, {}};
    QTest::newRow("removed entry is gone") << Delta{{E("2027-01-01", 162, 58.0f)}, {}};
    QTest::newRow("added day is held") << Delta{{}, {E("2027-01-02", 162, 60.0f)}};
    // The day is free in log 1, so the clash lies between the two added entries. Their weights
    // differ, which shows that date and log alone decide it.
    QTest::newRow("the same day added twice")
        << Delta{{}, {E("2027-01-01", 162, 60.0f), E("2027-01-01", 162, 61.0f)}};
}

void TestHistoryChange::applyRefusesWhatNoLongerFits() {
    QFETCH(Delta, delta);
    QVERIFY(!Apply(Record(), delta));
}

void TestHistoryChange::futureCount() {
    auto record = Record();
    record.push_back(E("2027-02-10", 162, 58.0f));
    // Only the added entry of 2027-02-10 counts; the one dated today does not. The next two lines
    // show that an entry stops counting once its day is reached, and that other logs are left out.
    QCOMPARE(FutureCount(record, 1, kToday), 1);
    QCOMPARE(FutureCount(record, 1, QDate(2027, 2, 10)), 0);
    QCOMPARE(FutureCount(record, 2, kToday), 0);
}

// Runs with a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(TestHistoryChange)
#include "tst_historychange.moc"
