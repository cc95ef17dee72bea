// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "LogTestSupport.h"
#include "common/NumberText.h"
#include "weightlog/WeightLog.h"

using LogTest::LogFile;
using LogTest::ReadFile;
using LogTest::ScopedCurrentDir;
using LogTest::WriteFile;

namespace {

// The data folder is joined to the name at compile time. saveFailures calls this after it has
// changed the current folder, so VX_TEST_DATA has to be an absolute path.
QByteArray Fixture(const char* name) {
    return ReadFile(QStringLiteral(VX_TEST_DATA "/") + name);
}

// A log that no load could produce, to see that a failed load leaves it alone.
WeightLog Marked() {
    WeightLog log;
    log[0] = {"1999/01/01", 150.5, 44.25f};
    // The last entry is marked as well as the first, so that a load or parse which clears just
    // part of the log is noticed.
    log[29] = {"1998/12/01", 151, 45};
    return log;
}

}  // namespace

// Tests the log file below the level of the button: its written form, the lenient reading of
// lines, and loads and saves that succeed, fail or are killed. Load and save use hwdata.csv in the
// current folder, so the tests that touch it first enter a folder of their own.
class TestWeightLog : public QObject {
    Q_OBJECT
private slots:
    void missingFileIsCreatedEmpty();
    void fileForm();
    void parseLine_data();
    void parseLine();
    void loadSave_data();
    void loadSave();
    void hugeFileCostsOnlyItsHead();
    void loadFailures_data();
    void loadFailures();
    void saveFailures_data();
    void saveFailures();
    void saveKilledMidWriteKeepsOldFile();
};

// A missing file is no failure: the load writes 30 empty entries, returns true and clears what the
// log held before.
void TestWeightLog::missingFileIsCreatedEmpty() {
    ScopedCurrentDir dir;
    WeightLog log = Marked();
    QVERIFY(LoadWeightLog(log));
    QCOMPARE(ReadFile("hwdata.csv"), LogFile({}));
    // Spells the lines out instead of trusting LogFile, which builds the expected bytes for many
    // other checks.
    QVERIFY(ReadFile("hwdata.csv").startsWith("1,0,0,0\r\n2,0,0,0\r\n"));
    QVERIFY(ReadFile("hwdata.csv").endsWith("\r\n29,0,0,0\r\n30,0,0,0\r\n"));
    QCOMPARE(log, WeightLog{});
}

void TestWeightLog::fileForm() {
    WeightLog log;
    log[0] = {"1999/03/02", 165, 55.2f};
    log[1] = {"1999/03/01", 165, 55.5f};
    // 58.300000000000004 differs from 58.3 only past the 15th digit, so it must be written as
    // 58.3.
    log[2] = {"2024/03/15", 58.300000000000004, 0.5f};
    const QByteArray bytes = WeightLogBytes(log);
    QCOMPARE(bytes,
             LogFile({"1,1999/03/02,165,55.2", "2,1999/03/01,165,55.5", "3,2024/03/15,58.3,0.5"}));
    QCOMPARE(bytes.count("\r\n"), 30);
    // Together with the count of CRLF pairs, this shows that no line ends in a bare line feed.
    QCOMPARE(bytes.count('\n'), 30);
}

// Each row is one line of a file and the entry it gives. Fields are split at the first three
// commas, and a number is read up to the first character that does not fit.
void TestWeightLog::parseLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<double>("height");
    QTest::addColumn<float>("weight");

    QTest::newRow("plain") << QByteArray("5,1999/03/01,165.5,60.25") << QByteArray("1999/03/01")
                           << 165.5 << 60.25f;
    QTest::newRow("number field ignored")
        << QByteArray("7,1999/03/01,165,55.2") << QByteArray("1999/03/01") << 165.0 << 55.2f;
    QTest::newRow("text after weight")
        << QByteArray("3,d,165,60.5,more,text") << QByteArray("d") << 165.0 << 60.5f;
    QTest::newRow("no leading numbers")
        << QByteArray("3,d,abc,x1") << QByteArray("d") << 0.0 << 0.0f;
    QTest::newRow("blanks before numbers")
        << QByteArray("3,d,  165, 60") << QByteArray("d") << 165.0 << 60.0f;
    QTest::newRow("second point ends number")
        << QByteArray("3,d,165.5.5,60.2.5") << QByteArray("d") << 165.5 << 60.2f;
    QTest::newRow("weight narrowed to single")
        << QByteArray("3,d,165.123456789012345,60.123456789") << QByteArray("d")
        << 165.123456789012345 << float(60.123456789);
    // The date is kept with its blanks and without zeros added. Parsing a line does not judge
    // whether it is a date.
    QTest::newRow("date kept as read")
        << QByteArray("3, 1999/3/1 ,165,60") << QByteArray(" 1999/3/1 ") << 165.0 << 60.0f;
    QTest::newRow("empty date") << QByteArray("3,,165,60") << QByteArray("") << 165.0 << 60.0f;
    // Without a comma there are no fields: even text that looks like a date is dropped and the
    // entry is empty, with the date "0". A line "3," differs, since its date is there but empty.
    QTest::newRow("no comma") << QByteArray("1999/03/01") << QByteArray("0") << 0.0 << 0.0f;
    QTest::newRow("empty line") << QByteArray("") << QByteArray("0") << 0.0 << 0.0f;
    QTest::newRow("one comma: rest is the date")
        << QByteArray("3,1999/03/01") << QByteArray("1999/03/01") << 0.0 << 0.0f;
    QTest::newRow("one comma at the end") << QByteArray("3,") << QByteArray("") << 0.0 << 0.0f;
    QTest::newRow("two commas: rest is the height")
        << QByteArray("3,1999/03/01,165.5") << QByteArray("1999/03/01") << 165.5 << 0.0f;
    QTest::newRow("three commas, empty weight")
        << QByteArray("3,1999/03/01,165,") << QByteArray("1999/03/01") << 165.0 << 0.0f;
}

void TestWeightLog::parseLine() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, date);
    QFETCH(double, height);
    QFETCH(float, weight);

    WeightLog log = Marked();
    // Passes one line over a marked log, so the entries after it must be reset and not keep their
    // old values.
    ParseWeightLog({line}, log);
    QCOMPARE(log[0].LogDate, date);
    QCOMPARE(log[0].LogHeight, height);
    QCOMPARE(log[0].LogWeight, weight);
    // The lines that are not there are empty entries, the last one included.
    QCOMPARE(log[1], WeightLogEntry{});
    QCOMPARE(log[29], WeightLogEntry{});
}

// Pairs a file with what saving it after a load must give. Where the two are equal, the save
// reproduces the file byte for byte.
void TestWeightLog::loadSave_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("edited: renumbered, numbers rewritten, extra lines dropped")
        << Fixture("edited.csv") << Fixture("edited.saved.csv");
    QTest::newRow("short file completed to 30 lines")
        << Fixture("short.csv") << Fixture("short.saved.csv");
    QTest::newRow("own file unchanged") << Fixture("full30.csv") << Fixture("full30.csv");
    QTest::newRow("empty file") << QByteArray() << LogFile({});
}

void TestWeightLog::loadSave() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QVERIFY(!after.isEmpty());

    ScopedCurrentDir dir;
    QVERIFY(WriteFile("hwdata.csv", before));
    WeightLog log;
    QVERIFY(LoadWeightLog(log));
    QCOMPARE(ReadFile("hwdata.csv"), before);  // loading an existing file never writes it
    QVERIFY(SaveWeightLog(log));
    QCOMPARE(ReadFile("hwdata.csv"), after);

    // What was saved loads and saves back to the same bytes.
    WeightLog again;
    // The saved form has to be stable: if a second round changed it, values would drift with each
    // recording.
    QVERIFY(LoadWeightLog(again));
    QVERIFY(SaveWeightLog(again));
    QCOMPARE(ReadFile("hwdata.csv"), after);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"hwdata.csv"});
}

void TestWeightLog::hugeFileCostsOnlyItsHead() {
    ScopedCurrentDir dir;
    // A line far over the line bound, then far more lines than the log has.
    QByteArray bytes = "1,2024/03/14,170,60.5" + QByteArray(5000, '7') + "\r\n";
    for (int i = 2; i <= 200000; ++i) bytes += QByteArray::number(i) + ",2024/03/13,171,61\r\n";
    QVERIFY(WriteFile("hwdata.csv", bytes));

    WeightLog log;
    QVERIFY(LoadWeightLog(log));
    QCOMPARE(log[0].LogDate, QByteArray("2024/03/14"));
    QCOMPARE(log[0].LogHeight, 170.0);
    QCOMPARE(log[0].LogWeight, float(60.577777777777778));
    // Entry 2 comes from the file's second line, so the cut-off rest of the long first line was
    // skipped and not taken for a line. The extra parentheses keep the macro from splitting at the
    // commas in the braces.
    QCOMPARE(log[1], (WeightLogEntry{"2024/03/13", 171, 61}));
    QCOMPARE(log[29], (WeightLogEntry{"2024/03/13", 171, 61}));
    QVERIFY(SaveWeightLog(log));
    QCOMPARE(ReadFile("hwdata.csv").count("\r\n"), 30);
}

void TestWeightLog::loadFailures_data() {
    QTest::addColumn<QString>("setup");
    QTest::newRow("folder named hwdata.csv") << "folder";
    QTest::newRow("unreadable file") << "unreadable";
    QTest::newRow("missing file in read-only folder") << "read-only folder";
}

void TestWeightLog::loadFailures() {
    QFETCH(QString, setup);
    ScopedCurrentDir dir;
    // Root could read the file and write to the folder regardless of the permission bits. The
    // folder named hwdata.csv fails for root as well, so it is left out.
    VX_AS_NOBODY_WHEN_ROOT(setup != "folder", dir.Path());
    if (setup == "folder") {
        QVERIFY(QDir().mkdir("hwdata.csv"));
    } else if (setup == "unreadable") {
        QVERIFY(WriteFile("hwdata.csv", LogFile({"1,2024/03/14,170,60"})));
        QVERIFY(QFile::setPermissions("hwdata.csv", QFile::WriteOwner));
    } else {
        // Read and execute without write: the file is missing, and the load fails because it
        // cannot create it.
        QVERIFY(QFile::setPermissions(dir.Path(), QFile::ReadOwner | QFile::ExeOwner));
    }

    WeightLog log = Marked();
    QVERIFY(!LoadWeightLog(log));
    // A failed load must not clear the log first: the caller keeps the entries it had.
    QCOMPARE(log, Marked());
    if (setup == "folder") QVERIFY(QFileInfo("hwdata.csv").isDir());
}

void TestWeightLog::saveFailures_data() {
    QTest::addColumn<QString>("setup");
    QTest::newRow("folder named hwdata.csv") << "folder";
    QTest::newRow("disk full mid-way") << "disk full";
    QTest::newRow("read-only folder") << "read-only folder";
}

void TestWeightLog::saveFailures() {
    QFETCH(QString, setup);
    ScopedCurrentDir dir;
    VX_AS_NOBODY_WHEN_ROOT(setup == "read-only folder", dir.Path());
    const QByteArray old = Fixture("full30.csv");
    WeightLog log;
    log[0] = {"2024/03/15", 170, 60.5f};

    if (setup == "folder") {
        QVERIFY(QDir().mkdir("hwdata.csv"));
        QVERIFY(!SaveWeightLog(log));
        QVERIFY(QFileInfo("hwdata.csv").isDir());
        // The checks below read hwdata.csv as a file, which it is not in this setup.
        return;
    }
    QVERIFY(WriteFile("hwdata.csv", old));
    if (setup == "disk full") {
        // 100 bytes are fewer than the 30 lines need, so the save fails after part of it is
        // written, and the old file must still be whole.
        LogTest::FileSizeLimit limit(100);
        QVERIFY(!SaveWeightLog(log));
    } else {
        // The existing file stays writable, but the folder accepts no new or replaced names. The
        // save must report this and leave the old bytes.
        QVERIFY(QFile::setPermissions(dir.Path(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(!SaveWeightLog(log));
    }
    QCOMPARE(ReadFile("hwdata.csv"), old);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"hwdata.csv"});
}

void TestWeightLog::saveKilledMidWriteKeepsOldFile() {
    ScopedCurrentDir dir;
    const QByteArray old = Fixture("full30.csv");
    QVERIFY(WriteFile("hwdata.csv", old));
    // An empty log has 291 bytes, so a save that is stopped at 200 is surely unfinished.
    QVERIFY(WeightLogBytes(WeightLog{}).size() > 200);  // the child's log is larger still

    QProcess child;
    child.start(QStringLiteral(VX_SAVE_KILLED_CHILD),
                {QDir().absoluteFilePath("hwdata.csv"), "200"});
    QVERIFY(child.waitForFinished(10000));
    // A normal exit would mean that the child was not killed. The line it prints shows that it got
    // as far as the write.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.readAllStandardOutput(), QByteArray("killed mid-write\n"));

    QCOMPARE(ReadFile("hwdata.csv"), old);
    WeightLog log;
    QVERIFY(LoadWeightLog(log));
    // The old log must also load again in full, so that the next start has all 30 entries. Other
    // files the child may leave in the folder are not checked here.
    QCOMPARE(WeightLogBytes(log), old);
}

QTEST_GUILESS_MAIN(TestWeightLog)
#include "tst_weightlog.moc"
