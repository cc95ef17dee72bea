// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs the fuzzers found, kept as plain tests of the behaviour that mends them.

#include <cmath>
#include <limits>

#include <QTemporaryDir>
#include <QTest>

#include "ReliabilitySupport.h"
#include "common/NumberText.h"
#include "settings/Star.h"
#include "weightlog/WeightLog.h"

using namespace Reliability;

class TestFindings : public QObject {
    Q_OBJECT

private slots:
    void topOfTheRangeReadsBackFinite_data();
    void topOfTheRangeReadsBackFinite();
    void longTextsSurviveTwoSaves_data();
    void longTextsSurviveTwoSaves();
};

void TestFindings::topOfTheRangeReadsBackFinite_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    const double top = std::numeric_limits<double>::max();
    const QByteArray digits = "179769313486231" + QByteArray(294, '0');
    QTest::newRow("largest double") << top << digits;
    QTest::newRow("largest negative double") << -top << "-" + digits;
    // The last value that still rounds up to 15 digits inside the range is written as usual.
    QTest::newRow("just below the cut")
        << 1.797693134862314e308 << "179769313486231" + QByteArray(294, '0');
}

// Rounded up to 15 digits these would be written beyond the largest double and read back as
// infinity, so a load and save of an edited file would not settle.
void TestFindings::topOfTheRangeReadsBackFinite() {
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(NumberText::FormatDouble(value), text);
    const double back = NumberText::ParseLeadingNumber(text);
    QVERIFY(std::isfinite(back));
    QCOMPARE(NumberText::FormatDouble(back), text);
    QCOMPARE(NumberText::FormatSetting(value), text);
}

void TestFindings::longTextsSurviveTwoSaves_data() {
    QTest::addColumn<bool>("settings");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("kept");
    // Found when lines were cut at 1024 bytes: saved with its number and ".5" written "0.5",
    // the line grew past the cut and lost its height on the next load. Lines are now read
    // whole, and the texts come back as they stand.
    QTest::newRow("hwdata.csv: date near the line limit")
        << false << "," + QByteArray(1020, 'd') + ",.5\r\n"
        << QByteArray(1020, 'd');
    QTest::newRow("vxset.ini: text near the line limit")
        << true << "[ShowMode]\r\n=" + QByteArray(1023, 'A') + "\r\n"
        << QByteArray(1023, 'A');
}

void TestFindings::longTextsSurviveTwoSaves() {
    QFETCH(bool, settings);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    QVERIFY(WriteFile(path, content));

    QByteArray saved[2];
    for (QByteArray& bytes : saved) {
        if (settings) {
            Star::ChartSettings s;
            QVERIFY(Star::LoadSettingsFile(s, path));
            QCOMPARE(s.Normal, kept);
            QVERIFY(Star::SaveSettingsFile(s, path));
        } else {
            WeightLog log;
            QVERIFY(LoadWeightLog(log, path));
            QCOMPARE(log[0].LogDate, kept);
            QCOMPARE(log[0].LogHeight, 0.5);
            QVERIFY(SaveWeightLog(log, path));
        }
        bytes = ReadFile(path);
    }
    QCOMPARE(saved[1], saved[0]);
}

QTEST_GUILESS_MAIN(TestFindings)
#include "tst_findings.moc"
