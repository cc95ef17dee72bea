// SPDX-License-Identifier: GPL-3.0-or-later
// hwlogs.ini: each log's name, sex, method and goal, beside the history. Missing,
// unreadable, older and newer files lose nothing.
#include <QtTest>

#include "history/LogInfo.h"
#include "support/TestFiles.h"
#include "weightlog/RecordCommand.h"

namespace {

// A fixture that cannot be opened gives empty bytes and no error of its own; the checks on the
// parsed content then have to fail.
QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(VX_TEST_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// QVERIFY and QCOMPARE return from this helper only. A failed write is recorded as a failure, but
// the calling test runs on.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A missing file and an empty one both give empty bytes, so a test for existence needs another
// check.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sex 1 is male and 2 female, the same numbers that the sex= line of hwlogs.ini holds.
AssessmentState Person(int sex, double height, double weight) {
    AssessmentState s;
    s.Sex = static_cast<::Sex>(sex);
    s.Height = height;
    s.Weight = weight;
    return s;
}

}  // namespace

class tst_LogInfo : public QObject {
    Q_OBJECT
private slots:
    void missing();
    void olderFile();
    void newerFileKeepsWhatItDoesNotKnow();
    void unreadable_data();
    void unreadable();
    void roundTrip();
    void names_data();
    void names();
    void sexAtFirstRecording();
};

void tst_LogInfo::missing() {
    TestFiles::ScopedCurrentDir dir;
    // A missing file is a normal start and not an error: Ok and Missing are both true. An
    // unreadable file has both false.
    const LogInfoRead read = ReadLogInfo();
    QVERIFY(read.Ok);
    QVERIFY(read.Missing);
    QVERIFY(read.Logs.empty());
    // Asking for a log that is not listed gives a default entry with the number filled in, so
    // callers need no check of their own.
    const LogInfo info = InfoOf(read.Logs, 3);
    QCOMPARE(info.Log, 3);
    // The values for "not set": 0 for the sex, -1 for the method and no value for the goal.
    QCOMPARE(info.Sex, 0);
    QCOMPARE(info.Method, -1);
    QVERIFY(!info.Goal);
    // A log without a name is shown by its number.
    QCOMPARE(LogName(info), QStringLiteral("紀錄檔 3"));
    // The file name is exchanged and the folder kept; a bare name stays bare, without "./" in
    // front.
    QCOMPARE(LogInfoPath(QStringLiteral("/data/x/hwhistory.csv")),
             QStringLiteral("/data/x/hwlogs.ini"));
    QCOMPARE(LogInfoPath(QStringLiteral("hwhistory.csv")), QStringLiteral("hwlogs.ini"));
}

// A file from before the history had log 3, without methods or goals: what it has is read,
// the rest takes the defaults.
void tst_LogInfo::olderFile() {
    TestFiles::ScopedCurrentDir dir;
    Write(kLogInfoFile, Fixture("hwlogs-older.ini"));
    const LogInfoRead read = ReadLogInfo();
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    QVERIFY(!read.Missing);
    QCOMPARE(int(read.Logs.size()), 2);
    QCOMPARE(LogName(InfoOf(read.Logs, 1)), QStringLiteral("爸爸"));
    QCOMPARE(InfoOf(read.Logs, 1).Sex, 1);
    QCOMPARE(InfoOf(read.Logs, 1).Method, -1);
    QCOMPARE(LogName(InfoOf(read.Logs, 2)), QStringLiteral("紀錄檔 2"));
    QCOMPARE(InfoOf(read.Logs, 2).Sex, 2);
    // Log 3 has no section in this file and takes the defaults.
    QCOMPARE(InfoOf(read.Logs, 3).Sex, 0);
}

void tst_LogInfo::newerFileKeepsWhatItDoesNotKnow() {
    TestFiles::ScopedCurrentDir dir;
    Write(kLogInfoFile, Fixture("hwlogs-newer.ini"));
    LogInfoRead read = ReadLogInfo();
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    QCOMPARE(int(read.Logs.size()), 2);
    QCOMPARE(read.Logs[0].Log, 1);  // in log order, whatever the file's order
    // The comma and the full stop are part of the name; a value is not split at commas.
    QCOMPARE(read.Logs[0].Name, QStringLiteral("Chen, A."));
    const LogInfo mother = InfoOf(read.Logs, 2);
    QCOMPARE(mother.Name, QStringLiteral("媽媽"));
    QCOMPARE(mother.Method, 3);
    QCOMPARE(*mother.Goal, 55.5);
    // A rename here keeps the keys of the later version.
    LogInfo renamed = mother;
    renamed.Name = QStringLiteral("媽");
    // An entry with the same log number is replaced. The copy still carries Other, where the
    // unknown lines are kept; an entry built from scratch would lose them on saving.
    SetInfo(read.Logs, renamed);
    QString problem;
    QVERIFY(SaveLogInfo(read.Logs, problem));
    const QByteArray saved = Read(kLogInfoFile);
    QVERIFY(saved.contains("unit=kg\r\n"));
    QVERIFY(saved.contains("reminder=monday 07:00\r\n"));
    QVERIFY(saved.contains(QStringLiteral("name=媽\r\n").toUtf8()));
    const LogInfoRead again = ReadLogInfo();
    // The unknown lines also survive being read again, so repeated saves do not wear them away.
    QCOMPARE(InfoOf(again.Logs, 2).Other, mother.Other);
}

void tst_LogInfo::unreadable_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a damaged log line") << "damaged";
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("longer than the bound") << "huge";
}

// Unreadable: the defaults are used and the file is never overwritten.
void tst_LogInfo::unreadable() {
    QFETCH(QString, kind);
    TestFiles::ScopedCurrentDir dir;
    // Stays empty for the folder case, which has no bytes to compare; the last two checks rely on
    // that.
    QByteArray before;
    if (kind == QLatin1String("damaged")) {
        before = Fixture("hwlogs-damaged.ini");
        Write(kLogInfoFile, before);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(kLogInfoFile));
    } else {
        // 5 MiB after a valid first line, which is beyond the bound for this file.
        before = QByteArray("version=1\r\n") + QByteArray(5 * 1024 * 1024, 'x');
        Write(kLogInfoFile, before);
    }
    const LogInfoRead read = ReadLogInfo();
    QVERIFY(!read.Ok);
    QVERIFY(!read.Missing);
    QVERIFY(!read.Problem.isEmpty());
    // No partial result: one bad line leaves the whole list empty, so nothing half read can be
    // saved back over the file.
    QVERIFY(read.Logs.empty());
    if (kind == QLatin1String("damaged")) {
        QCOMPARE(read.Problem, QStringLiteral("第 4 行的紀錄檔編號格式不正確"));
    }

    // A recording leaves an unreadable file as it was.
    QVERIFY(SaveWeightLog(WeightLog{}, kWeightLogFile));
    WeightLog log;
    const RecordOutcome outcome =
        RecordTodaysEntry(Person(1, 178, 80), log, QDate(2026, 12, 25), [] { return true; });
    // The entry reaches the history even though the log's details could not be read.
    QVERIFY(outcome.HistoryRecorded);
    if (!before.isEmpty()) QCOMPARE(Read(kLogInfoFile), before);
    if (kind == QLatin1String("folder")) QVERIFY(QFileInfo(kLogInfoFile).isDir());
}

void tst_LogInfo::roundTrip() {
    TestFiles::ScopedCurrentDir dir;
    std::vector<LogInfo> logs;
    LogInfo a;
    // Log 7 goes in before log 2, so the order checked below comes from SetInfo and not from the
    // calls.
    a.Log = 7;
    a.Name = QStringLiteral("小明");
    a.Sex = 1;
    a.Method = 4;
    a.Goal = 72.25;
    SetInfo(logs, a);
    LogInfo b;
    b.Log = 2;
    b.Sex = 2;
    SetInfo(logs, b);
    QCOMPARE(logs.front().Log, 2);
    // Only keys with a value are written. Log 2 has just a sex, so its name, method and goal lines
    // are absent.
    QCOMPARE(LogInfoBytes(logs),
             QStringLiteral("version=1\r\n[log 2]\r\nsex=2\r\n[log 7]\r\nname=小明\r\nsex=1\r\n"
                            "method=4\r\ngoal=72.25\r\n")
                 .toUtf8());
    QString problem;
    QVERIFY(SaveLogInfo(logs, problem));
    const LogInfoRead read = ReadLogInfo();
    QVERIFY(read.Ok);
    QCOMPARE(int(read.Logs.size()), 2);
    QCOMPARE(*InfoOf(read.Logs, 7).Goal, 72.25);
    QCOMPARE(InfoOf(read.Logs, 7).Method, 4);
    // Clearing the goal drops its line.
    a.Goal.reset();
    // Replaces the entry for log 7, since SetInfo works on its own copy and does not see the reset
    // above.
    SetInfo(logs, a);
    QVERIFY(!LogInfoBytes(logs).contains("goal="));
}

void tst_LogInfo::names_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("trimmed") << "  爸爸 "
                             << "爸爸";
    QTest::newRow("blank is no name") << "   "
                                      << "";
    // A name takes up one line of the file, so a line break would cut it in two. The whole text is
    // refused, not joined.
    QTest::newRow("a line break is refused") << "a\nb"
                                             << "";
    QTest::newRow("forty characters")
        << QString(40, QLatin1Char('x')) << QString(40, QLatin1Char('x'));
    // One over the limit gives no name at all; the text is not shortened to forty.
    QTest::newRow("forty-one are too many") << QString(41, QLatin1Char('x')) << "";
    QTest::newRow("a comma and an equals sign are fine") << "A, B = C"
                                                         << "A, B = C";
}

void tst_LogInfo::names() {
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QCOMPARE(CleanLogName(typed), name);
}

// The sex comes from the main window at a log's first recording; later recordings leave it.
void tst_LogInfo::sexAtFirstRecording() {
    TestFiles::ScopedCurrentDir dir;
    QVERIFY(SaveWeightLog(WeightLog{}, kWeightLogFile));
    WeightLog log;
    // The callback's answer decides between the current log and a new one: false stays with the
    // current log, true starts another. This first entry goes to log 1.
    QVERIFY(RecordTodaysEntry(Person(1, 178, 80), log, QDate(2026, 12, 24), [] {
                return false;
            }).HistoryRecorded);
    QCOMPARE(InfoOf(ReadLogInfo().Logs, 1).Sex, 1);
    // The same person with 女性 selected the next day: the log stays a man's.
    QVERIFY(RecordTodaysEntry(Person(2, 178, 80.2), log, QDate(2026, 12, 25), [] {
                return false;
            }).HistoryRecorded);
    QCOMPARE(InfoOf(ReadLogInfo().Logs, 1).Sex, 1);
    // Another person starts log 2, with the sex selected then.
    QVERIFY(RecordTodaysEntry(Person(2, 160, 55), log, QDate(2026, 12, 26), [] {
                return true;
            }).HistoryRecorded);
    // Log 2 takes its sex from its own first entry, and the check after it shows that log 1 was
    // not touched.
    QCOMPARE(InfoOf(ReadLogInfo().Logs, 2).Sex, 2);
    QCOMPARE(InfoOf(ReadLogInfo().Logs, 1).Sex, 1);
}

QTEST_GUILESS_MAIN(tst_LogInfo)
#include "tst_loginfo.moc"
