// SPDX-License-Identifier: GPL-3.0-or-later
// The history table's model keeps the entries it is given shared and moves the view from the
// old rows to the new ones run by run: Qt's model tester checks every step's counts and
// signals, and a kept index must still point at its entry afterwards.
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

QTEST_MAIN(tst_HistoryTable)
#include "tst_historytable.moc"
