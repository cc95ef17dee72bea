// SPDX-License-Identifier: GPL-3.0-or-later
// The history table's model keeps the entries it is given shared and moves the view from the
// old rows to the new ones run by run: Qt's model tester checks every step's counts and
// signals, and a kept index must still point at its entry afterwards. Past the first 1,000
// rows the rows are fetched as the view asks, and only the fetched ones are ever told of.
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QtTest>

#include "history/widgets/HistoryTableModel.h"

namespace {

const QDate kFirst(2026, 1, 1);

// The days given (as offsets from kFirst), oldest first.
std::vector<HistoryEntry> Days(const QList<int>& offsets, float weight = 60) {
    std::vector<HistoryEntry> out;
    for (int d : offsets) out.push_back({kFirst.addDays(d), 170, weight + float(d % 7), 1});
    return out;
}

QList<int> Span(int from, int to) {
    QList<int> out;
    for (int d = from; d <= to; ++d) out.push_back(d);
    return out;
}

}  // namespace

class tst_HistoryTable : public QObject {
    Q_OBJECT
private slots:
    void changes_data();
    void changes();
    void fetchedAsAsked_data();
    void fetchedAsAsked();
    void acrossTheFetchedEdge_data();
    void acrossTheFetchedEdge();
};

void tst_HistoryTable::changes_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<int>("kept");  // the day whose row is kept as an index, in both
    QTest::newRow("newest added") << Span(0, 9) << Span(0, 10) << 5;
    QTest::newRow("oldest gone") << Span(0, 9) << Span(3, 9) << 5;
    QTest::newRow("middle gone and new days at both ends")
        << Span(0, 9) << (QList<int>{-2, -1, 0, 1, 7, 8, 9, 10, 11}) << 8;
    QTest::newRow("every other day") << Span(0, 40) << (QList<int>{0, 2, 4, 6, 8, 20, 40}) << 20;
    QTest::newRow("from none") << QList<int>{} << Span(0, 5) << -1;
    QTest::newRow("to none") << Span(0, 5) << QList<int>{} << -1;
    // Past 256 runs the model starts afresh.
    QList<int> odd, even;
    for (int d = 0; d < 1200; ++d) (d % 2 ? odd : even).push_back(d);
    QTest::newRow("many runs") << even << odd << -1;
}

void tst_HistoryTable::changes() {
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(int, kept);
    HistoryTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetEntries(Days(before));
    QCOMPARE(model.rowCount(), before.size());
    QPersistentModelIndex index;
    if (kept >= 0) index = model.index(model.RowOf(kFirst.addDays(kept)), 1);

    // The same days with other weights on some: those rows are told as changed.
    std::vector<HistoryEntry> next = Days(after, 70);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SetEntries(std::make_shared<const HistoryView::Selection>(HistoryView::Whole(next)));
    QCOMPARE(model.rowCount(), after.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.EntryAt(row), next[next.size() - 1 - std::size_t(row)]);
        QCOMPARE(model.RowOf(model.EntryAt(row).Date), row);
    }
    QCOMPARE(model.RowOf(kFirst.addDays(5000)), -1);
    if (kept >= 0) {
        QVERIFY(index.isValid());
        QCOMPARE(model.EntryAt(index.row()).Date, kFirst.addDays(kept));
        QCOMPARE(index.data().toString(), QStringLiteral("170"));
        QVERIFY(!changed.isEmpty());
    }

    // Set again unchanged: nothing to tell.
    changed.clear();
    model.SetEntries(next);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.rowCount(), after.size());
}

void tst_HistoryTable::fetchedAsAsked_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("asked");  // fetchMore calls
    QTest::addColumn<int>("rows");
    QTest::newRow("fewer than a batch: all at once") << 999 << 0 << 999;
    QTest::newRow("one batch exactly") << 1000 << 0 << 1000;
    QTest::newRow("one more than a batch") << 1001 << 0 << 1000;
    QTest::newRow("and the last one fetched") << 1001 << 1 << 1001;
    QTest::newRow("second batch as large as the first") << 5000 << 1 << 2000;
    QTest::newRow("batches grow") << 5000 << 2 << 4000;
    QTest::newRow("to the oldest") << 5000 << 3 << 5000;
    QTest::newRow("nothing past the oldest") << 5000 << 4 << 5000;
}

void tst_HistoryTable::fetchedAsAsked() {
    QFETCH(int, entries);
    QFETCH(int, asked);
    QFETCH(int, rows);
    HistoryTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const std::vector<HistoryEntry> all = Days(Span(0, entries - 1));
    model.SetEntries(all);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < asked; ++i) model.fetchMore({});
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.EntryCount(), entries);
    QCOMPARE(model.canFetchMore({}), rows < entries);
    // Each fetch tells the rows it adds at the end, once.
    int told = 0;
    for (const QList<QVariant>& call : inserted) {
        QCOMPARE(call.at(1).toInt(), int(std::min(entries, 1000)) + told);
        told += call.at(2).toInt() - call.at(1).toInt() + 1;
    }
    QCOMPARE(told, rows - std::min(entries, 1000));
    QCOMPARE(model.index(rows - 1, 0).data().toString(),
             all[std::size_t(entries - rows)].Date.toString(QStringLiteral("yyyy/MM/dd")));
    QVERIFY(!model.index(rows, 0).isValid());
    // Every entry has its row, fetched or not.
    QCOMPARE(model.RowOf(kFirst), entries - 1);
    QCOMPARE(model.EntryAt(entries - 1).Date, kFirst);
}

void tst_HistoryTable::acrossTheFetchedEdge_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("fetchedTo");  // the last row fetched before the change
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<int>("rows");    // fetched after it
    QTest::addColumn<int>("kept");    // the day whose row is kept as an index, or -1
    QTest::addColumn<int>("beyond");  // a day past the fetched rows after the change, or -1
    // 90 天 then 全部: the first batch, the 90 rows kept.
    QTest::newRow("short range to a long one")
        << Span(4910, 4999) << 89 << Span(0, 4999) << 1000 << 4950 << 10;
    QTest::newRow("long range to a short one")
        << Span(0, 4999) << 999 << Span(4910, 4999) << 90 << 4950 << -1;
    // Scrolled far down, a new day: every row fetched before stays fetched.
    QTest::newRow("scrolled down, newest added")
        << Span(0, 2499) << 1199 << Span(0, 2500) << 1201 << 1300 << 1299;
    // Never fewer than the first batch.
    QList<int> withoutEdge = Span(0, 4999);
    withoutEdge.removeOne(4000);
    QTest::newRow("oldest of the first batch deleted")
        << Span(0, 4999) << 999 << withoutEdge << 1000 << 4001 << 2999;
    withoutEdge = Span(0, 2999);
    withoutEdge.removeOne(1800);
    QTest::newRow("oldest fetched row deleted")
        << Span(0, 2999) << 1199 << withoutEdge << 1199 << 1801 << 1799;
    QList<int> withOld = Span(0, 4999);
    withOld.prepend(-30);
    QTest::newRow("a day added past the fetched rows")
        << Span(0, 4999) << 999 << withOld << 1000 << 4500 << -30;
    QList<int> movedBack = Span(0, 2999);
    movedBack.removeOne(2000);
    movedBack.prepend(-30);
    QTest::newRow("a fetched row's day moved past them")
        << Span(0, 2999) << 1199 << movedBack << 1199 << 2100 << -30;
    QList<int> even, odd;
    for (int d = 0; d < 10000; ++d) (d % 2 ? odd : even).push_back(d);
    // Past 256 runs within the fetched rows the model starts afresh, with as many rows.
    QTest::newRow("many runs within the fetched rows") << even << 999 << odd << 1000 << -1 << 1;
    QTest::newRow("all fetched, then another log")
        << Span(0, 1199) << 1199 << Span(-3000, 1199) << 1200 << 100 << -3000;
}

// The fetched rows after a change: the new entries' first rows, told of run by run, nothing
// past them told; a kept index still on its entry; a row past them found, and fetched on
// demand.
void tst_HistoryTable::acrossTheFetchedEdge() {
    QFETCH(QList<int>, before);
    QFETCH(int, fetchedTo);
    QFETCH(QList<int>, after);
    QFETCH(int, rows);
    QFETCH(int, kept);
    QFETCH(int, beyond);
    HistoryTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetEntries(Days(before));
    model.FetchTo(fetchedTo);
    QCOMPARE(model.rowCount(), fetchedTo + 1);
    QPersistentModelIndex index;
    if (kept >= 0) index = model.index(model.RowOf(kFirst.addDays(kept)), 2);
    QVERIFY(kept < 0 || index.isValid());

    const std::vector<HistoryEntry> next = Days(after, 70);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SetEntries(next);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.EntryCount(), after.size());
    QCOMPARE(model.canFetchMore({}), rows < after.size());
    for (const QList<QVariant>& call : inserted) QVERIFY(call.at(2).toInt() < rows);
    for (const QList<QVariant>& call : changed) {
        QVERIFY(call.at(1).value<QModelIndex>().row() < rows);
    }
    for (int row = 0; row < rows; ++row) {
        QCOMPARE(
            model.index(row, 0).data().toString(),
            next[next.size() - 1 - std::size_t(row)].Date.toString(QStringLiteral("yyyy/MM/dd")));
    }
    if (kept >= 0) {
        QVERIFY(index.isValid());
        QCOMPARE(model.EntryAt(index.row()).Date, kFirst.addDays(kept));
        QCOMPARE(index.data().toString(), QStringLiteral("%1").arg(70 + kept % 7));
    }
    if (beyond != -1) {
        const int row = model.RowOf(kFirst.addDays(beyond));
        QVERIFY2(row >= rows, qPrintable(QString::number(row)));
        QCOMPARE(model.EntryAt(row).Date, kFirst.addDays(beyond));
        model.FetchTo(row);
        QCOMPARE(model.rowCount(), row + 1);
        QCOMPARE(model.index(row, 0).data().toString(),
                 kFirst.addDays(beyond).toString(QStringLiteral("yyyy/MM/dd")));
        QCOMPARE(model.index(row, 2).data().toString(), QStringLiteral("%1").arg(70 + beyond % 7));
    }
}

QTEST_MAIN(tst_HistoryTable)
#include "tst_historytable.moc"
