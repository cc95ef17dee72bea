// SPDX-License-Identifier: GPL-3.0-or-later
// Changes to the record through CommitChange: after every change, undo and redo the two files
// agree, hwdata.csv keeps its form (or its bytes when the current log's newest 30 stay), and a
// save that fails leaves both files as they were.
#include <QtTest>

#include <sys/stat.h>

#include "LogTestSupport.h"
#include "history/HistoryChange.h"
#include "weightlog/RecordChange.h"
#include "weightlog/RecordCommand.h"

using namespace HistoryChange;
using LogTest::FileSizeLimit;
using LogTest::LogFile;
using LogTest::ReadFile;
using LogTest::ScopedCurrentDir;
using LogTest::WriteFile;

// Lets a Delta travel in a QVariant, which addColumn<Delta> and QFETCH rely on in the data-driven
// tests below.
Q_DECLARE_METATYPE(HistoryChange::Delta)

namespace {

// A fixed day instead of the clock, so that the dates written out in the tests stay right. The
// newest 30 days up to it run from 2026-12-05 to 2027-01-03, across a year's end.
const QDate kToday(2027, 1, 3);
// Spelled out here and not taken from HistoryBytes, so that addPastDay checks the file's form
// against an independent text.
constexpr char kHeader[] = "date,height_cm,weight_kg,log\r\n";

// The date must be ISO text such as "2027-01-03"; a wrong one gives an invalid QDate here, not a
// failure.
HistoryEntry E(const char* iso, double height, float weight, int log = 1) {
    return {QDate::fromString(QString::fromLatin1(iso), Qt::ISODate), height, weight, log};
}

// A daily log 1 of `days` days up to kToday, 62 kg, with today's 26.2 typo; a son's log 2
// of two days.
void WriteRecord(int days = 40) {
    // With the default 40 days, log 1 runs from 2026-11-25 (d = 39) to 2027-01-03 (d = 0). The 30
    // newest end at 2026-12-05, so 2026-12-04 is the first day that only the history holds. The
    // tests pick their dates by this.
    std::vector<HistoryEntry> entries;
    for (int d = days - 1; d >= 0; --d) {
        entries.push_back({kToday.addDays(-d), 170, d == 0 ? 26.2f : 62.0f, 1});
    }
    // The son's days lie inside the date range of log 1's newest 30, so code that forgot the log
    // number would put them into hwdata.csv and be caught.
    entries.push_back(E("2026-12-20", 159, 50.0f, 2));
    entries.push_back(E("2026-12-21", 159, 50.5f, 2));
    QVERIFY(WriteFile(kHistoryFile, HistoryBytes(entries)));
    // Only log 1 goes into hwdata.csv; that file has no column for the log number.
    QVERIFY(WriteFile(kWeightLogFile, WeightLogBytes(NewestOf(entries, 1))));
}

// hwdata.csv is exactly the current log's newest 30 of the history, in its own form.
void VerifyAgree(int log = 1) {
    // Rebuilds the expected hwdata.csv from the history on disk and compares bytes, so order, line
    // ends and the empty entries count too. `log` is the log that should be current.
    const HistoryRead read = ReadHistory();
    QVERIFY(read.Ok);
    QCOMPARE(ReadFile(kWeightLogFile), WeightLogBytes(NewestOf(read.Entries, log)));
}

// Looks in the file, not in a state kept in memory. The whole entry is searched for, so the same
// day with another weight does not count.
bool Holds(const HistoryEntry& e) {
    const HistoryRead read = ReadHistory();
    return std::find(read.Entries.begin(), read.Entries.end(), e) != read.Entries.end();
}

// Each call starts from a fresh state and an empty log, so a refusal can come only from what the
// files hold. The callback answers true whenever it is asked.
RecordOutcome Record(double height, double weight, const QDate& day) {
    AssessmentState state;
    state.Height = height;
    state.Weight = weight;
    WeightLog log;
    return RecordTodaysEntry(state, log, day, [] { return true; });
}

}  // namespace

// Each test first enters a scratch folder of its own and then writes its files there, so the order
// matters within a test but not between tests. Changes are given either as a Plan's Change or as a
// Delta written by hand: entries to take out first, entries to put in second.
class TestRecordChange : public QObject {
    Q_OBJECT
private slots:
    void correctTypo();
    void deleteTodayAndRecordAgain();
    void deletedEntryNeverComesBack();
    void undoAndRedoAreByteIdentical_data();
    void undoAndRedoAreByteIdentical();
    void futureEntryDeletedFreesRecording();
    void addPastDay();
    void changeOutsideTheNewest30LeavesLogBytes_data();
    void changeOutsideTheNewest30LeavesLogBytes();
    void deleteWithinNewest30PullsInTheNext();
    void upgradeShowsAndWritesTheLog();
    void unheldLogLineNeverDropped_data();
    void unheldLogLineNeverDropped();
    void staleDeltaRefused();
    void faults_data();
    void faults();
    void secondSaveFailsFirstPutBack();
    void unreadableHistoryNeverRewritten();
};

void TestRecordChange::correctTypo() {
    ScopedCurrentDir dir;
    WriteRecord();
    const RecordState state = LoadRecord();
    QVERIFY(state.Ok);
    QCOMPARE(state.CurrentLog, 1);
    // The new weight is passed as text, as a user would type it. The resulting change carries the
    // old entry as well as the new one, which lets CommitChange find what it replaces.
    const Plan plan =
        Edit(state.Entries, E("2027-01-03", 170, 26.2f), Column::Weight, "62", kToday);
    const RecordCommit done = CommitChange(plan.Change);
    QVERIFY2(done.Ok, qPrintable(done.Problem));
    QVERIFY(done.LogWritten);
    QVERIFY(Holds(E("2027-01-03", 170, 62.0f)));
    // The corrected day stays entry 1 and 2027/01/02 stays entry 2: the edit replaces a line and
    // shifts none.
    QVERIFY(ReadFile(kWeightLogFile).startsWith("1,2027/01/03,170,62\r\n2,2027/01/02,170,62\r\n"));
    VerifyAgree();
    // The state handed back equals a fresh read of the file, so a caller can go on with it without
    // loading again.
    QCOMPARE(done.State.Entries, ReadHistory().Entries);
}

void TestRecordChange::deleteTodayAndRecordAgain() {
    ScopedCurrentDir dir;
    WriteRecord();
    // Today's 26.2 entry already stands in the files, so a second one for the same day is refused.
    QCOMPARE(Record(170, 62, kToday).Text, QStringLiteral("Sorry!!一天最多只能登錄一筆資料!!"));
    const RecordCommit done = CommitChange(Delete({}, {E("2027-01-03", 170, 26.2f)}).Change);
    QVERIFY(done.Ok);
    QVERIFY(!Holds(E("2027-01-03", 170, 26.2f)));
    // With today gone, the day before moves up to entry 1.
    QVERIFY(ReadFile(kWeightLogFile).startsWith("1,2027/01/02,170,62\r\n"));
    VerifyAgree();
    const RecordOutcome out = Record(170, 62, kToday);
    QCOMPARE(out.Text, QStringLiteral("資料已登錄完成!!"));
    QVERIFY(out.HistoryRecorded);
    QVERIFY(Holds(E("2027-01-03", 170, 62.0f)));
    VerifyAgree();
}

// An entry left in just one of the two files could return, because days in hwdata.csv can be taken
// into the history (see upgradeShowsAndWritesTheLog). The test therefore records again after the
// change and looks in both files.
void TestRecordChange::deletedEntryNeverComesBack() {
    ScopedCurrentDir dir;
    WriteRecord();
    // The tenth newest day, so it stands in hwdata.csv as well as in the history.
    const HistoryEntry old = E("2026-12-25", 170, 62.0f);
    QVERIFY(Holds(old));
    QVERIFY(CommitChange(Delete({}, {old}).Change).Ok);
    QVERIFY(!ReadFile(kWeightLogFile).contains("2026/12/25"));
    // Recorded for the next day, since kToday already has its entry.
    QCOMPARE(Record(170, 62, kToday.addDays(1)).Text, QStringLiteral("資料已登錄完成!!"));
    QVERIFY(!Holds(old));
    QVERIFY(!ReadFile(kWeightLogFile).contains("2026/12/25"));
    // Nor an old value of an edited one.
    const RecordState state = LoadRecord();
    // "Today" moves on by a day here, because the record now holds an entry for 2027-01-04.
    const Plan edit =
        Edit(state.Entries, E("2027-01-03", 170, 26.2f), Column::Weight, "62", kToday.addDays(1));
    QVERIFY(CommitChange(edit.Change).Ok);
    QCOMPARE(Record(170, 62, kToday.addDays(2)).Text, QStringLiteral("資料已登錄完成!!"));
    QVERIFY(!Holds(E("2027-01-03", 170, 26.2f)));
    // The other weights in the record are 62, so any "26.2" in the file would be the old value.
    QVERIFY(!ReadFile(kWeightLogFile).contains("26.2"));
    VerifyAgree();
}

void TestRecordChange::undoAndRedoAreByteIdentical_data() {
    QTest::addColumn<Delta>("change");
    QTest::newRow("delete today") << Delete({}, {E("2027-01-03", 170, 26.2f)}).Change;
    // 2027-01-01 is in hwdata.csv, while 2026-11-26 is the 39th newest and only in the history:
    // one change touches both kinds.
    QTest::newRow("delete two, one outside the newest 30")
        << Delete({}, {E("2027-01-01", 170, 62.0f), E("2026-11-26", 170, 62.0f)}).Change;
    QTest::newRow("edit a weight")
        << Delta{{E("2027-01-03", 170, 26.2f)}, {E("2027-01-03", 170, 62.0f)}};
    // From the newest day to one before the oldest: the entry leaves hwdata.csv, 2026-12-04 moves
    // in as entry 30, and undo must reverse both.
    QTest::newRow("edit a date") << Delta{{E("2027-01-03", 170, 26.2f)},
                                          {E("2026-11-01", 170, 26.2f)}};
    QTest::newRow("add an older day") << Delta{{}, {E("2026-11-20", 170, 61.5f)}};
    // Log 3 does not exist before this change, and undo must leave no trace of it. Log 2 keeps its
    // other day.
    QTest::newRow("move the son's days into a new log")
        << Delta{{E("2026-12-21", 159, 50.5f, 2)}, {E("2026-12-21", 159, 50.5f, 3)}};
    // Log 2 then has the latest date of the whole record, yet VerifyAgree still expects log 1 in
    // hwdata.csv.
    QTest::newRow("move today's entry to the son's log")
        << Delta{{E("2027-01-03", 170, 26.2f)}, {E("2027-01-03", 170, 26.2f, 2)}};
}

void TestRecordChange::undoAndRedoAreByteIdentical() {
    QFETCH(Delta, change);
    ScopedCurrentDir dir;
    WriteRecord();
    const QByteArray history = ReadFile(kHistoryFile);
    const QByteArray log = ReadFile(kWeightLogFile);
    QVERIFY(CommitChange(change).Ok);
    VerifyAgree();
    const QByteArray changedHistory = ReadFile(kHistoryFile);
    const QByteArray changedLog = ReadFile(kWeightLogFile);
    // Only the history must differ. hwdata.csv rightly stays the same in rows such as the added
    // older day, which falls outside the newest 30.
    QVERIFY(changedHistory != history);
    QVERIFY(CommitChange(Inverse(change)).Ok);
    QCOMPARE(ReadFile(kHistoryFile), history);
    QCOMPARE(ReadFile(kWeightLogFile), log);
    // Redo commits the very same change again, which works only if undo brought back exactly the
    // entries it takes out.
    QVERIFY(CommitChange(change).Ok);
    QCOMPARE(ReadFile(kHistoryFile), changedHistory);
    QCOMPARE(ReadFile(kWeightLogFile), changedLog);
}

// An entry dated ahead blocks recording although 2027-01-03 itself has none. Once it is deleted
// the newest entry is 2027-01-01, and recording works again.
void TestRecordChange::futureEntryDeletedFreesRecording() {
    ScopedCurrentDir dir;
    const HistoryEntry ahead = E("2027-02-10", 170, 62.0f);
    const std::vector<HistoryEntry> entries{E("2027-01-01", 170, 62.0f), ahead};
    QVERIFY(WriteFile(kHistoryFile, HistoryBytes(entries)));
    QVERIFY(WriteFile(kWeightLogFile, WeightLogBytes(NewestOf(entries, 1))));
    QCOMPARE(Record(170, 62, kToday).Text, QStringLiteral("Sorry!!一天最多只能登錄一筆資料!!"));
    QCOMPARE(FutureCount(LoadRecord().Entries, 1, kToday), 1);
    QVERIFY(CommitChange(Delete({}, {ahead}).Change).Ok);
    QCOMPARE(Record(170, 62, kToday).Text, QStringLiteral("資料已登錄完成!!"));
    VerifyAgree();
}

void TestRecordChange::addPastDay() {
    ScopedCurrentDir dir;
    const std::vector<HistoryEntry> entries{E("2026-12-20", 170, 62.0f),
                                            E("2027-01-03", 170, 61.0f)};
    QVERIFY(WriteFile(kHistoryFile, HistoryBytes(entries)));
    QVERIFY(WriteFile(kWeightLogFile, WeightLogBytes(NewestOf(entries, 1))));
    // The date is typed with slashes, as hwdata.csv has it; the history stores it with dashes.
    const Plan plan = Add(LoadRecord().Entries, 1, "2026/12/28", "170", "61.5", kToday);
    QVERIFY(plan.Refusal.isEmpty());
    QVERIFY(CommitChange(plan.Change).Ok);
    // The new day lands between the two others and renumbers the older one from 2 to 3. LogFile
    // adds the empty entries 4 to 30.
    QCOMPARE(ReadFile(kWeightLogFile),
             LogFile({"1,2027/01/03,170,61", "2,2026/12/28,170,61.5", "3,2026/12/20,170,62"}));
    // The history runs the other way, oldest first, and ends each row with the log number.
    QCOMPARE(ReadFile(kHistoryFile), QByteArray(kHeader) +
                                         "2026-12-20,170,62,1\r\n2026-12-28,170,61.5,1\r\n"
                                         "2027-01-03,170,61,1\r\n");
}

void TestRecordChange::changeOutsideTheNewest30LeavesLogBytes_data() {
    QTest::addColumn<Delta>("change");
    // 34 days before kToday, five places beyond the last entry of hwdata.csv.
    QTest::newRow("delete the 35th newest") << Delete({}, {E("2026-11-30", 170, 62.0f)}).Change;
    // The date lies within the newest 30 days, but the entry belongs to another log.
    QTest::newRow("edit the son's log")
        << Delta{{E("2026-12-20", 159, 50.0f, 2)}, {E("2026-12-20", 159, 49.0f, 2)}};
    QTest::newRow("add a day 40 days back") << Delta{{}, {E("2026-11-20", 170, 61.0f)}};
}

void TestRecordChange::changeOutsideTheNewest30LeavesLogBytes() {
    QFETCH(Delta, change);
    ScopedCurrentDir dir;
    WriteRecord();
    // LF line ends, as a hand edit may leave: bytes that only an untouched file keeps.
    QByteArray log = ReadFile(kWeightLogFile);
    log.replace("\r\n", "\n");
    QVERIFY(WriteFile(kWeightLogFile, log));
    const RecordCommit done = CommitChange(change);
    QVERIFY(done.Ok);
    // False means hwdata.csv was not rewritten; correctTypo shows the opposite case.
    QVERIFY(!done.LogWritten);
    QCOMPARE(ReadFile(kWeightLogFile), log);
}

void TestRecordChange::deleteWithinNewest30PullsInTheNext() {
    ScopedCurrentDir dir;
    WriteRecord();
    // Makes sure the day really starts outside the file, or its presence later would prove
    // nothing.
    QVERIFY(!ReadFile(kWeightLogFile).contains("2026/12/04"));
    QVERIFY(CommitChange(Delete({}, {E("2027-01-02", 170, 62.0f)}).Change).Ok);
    // Deleting one of the 30 leaves 29, so the 31st newest, 2026-12-04, fills entry 30.
    QVERIFY(ReadFile(kWeightLogFile).endsWith("30,2026/12/04,170,62\r\n"));
    VerifyAgree();
}

// The state before any history exists: hwdata.csv alone, with 30 days. Loading must show them
// without creating hwhistory.csv; the first change creates it.
void TestRecordChange::upgradeShowsAndWritesTheLog() {
    ScopedCurrentDir dir;
    std::vector<HistoryEntry> days;
    for (int d = 0; d < 30; ++d)
        days.push_back({kToday.addDays(-29 + d), 165, 55.0f + float(d) / 4, 1});
    const QByteArray log = WeightLogBytes(NewestOf(days, 1));
    QVERIFY(WriteFile(kWeightLogFile, log));
    const RecordState state = LoadRecord();
    QVERIFY(state.Ok);
    QCOMPARE(state.Entries, days);
    QVERIFY(!QFile::exists(kHistoryFile));
    // The first change writes them all; hwdata.csv keeps its bytes, since its 30 stay.
    QVERIFY(CommitChange(Delta{{}, {{kToday.addDays(-40), 165, 56.0f, 1}}}).Ok);
    // The 30 days from hwdata.csv and the added one. That one is 40 days back, older than all the
    // others, so the 30 in hwdata.csv stay the newest.
    QCOMPARE(ReadHistory().Entries.size(), 31u);
    QCOMPARE(ReadFile(kWeightLogFile), log);
}

void TestRecordChange::unheldLogLineNeverDropped_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("problem");
    // The day has one digit where the file's form has two.
    QTest::newRow("unreadable date") << QByteArray("5,2026/12/3,170,62")
                                     << "hwdata.csv 第 5 行無法存入歷史紀錄，重寫會遺失這一行";
    // An empty entry is all zeros after its number. This one has 0 for the date but still carries
    // a height and a weight, so it must not pass for empty.
    QTest::newRow("weight without a date")
        << QByteArray("5,0,170,62") << "hwdata.csv 第 5 行無法存入歷史紀錄，重寫會遺失這一行";
}

void TestRecordChange::unheldLogLineNeverDropped() {
    QFETCH(QByteArray, line);
    QFETCH(QString, problem);
    ScopedCurrentDir dir;
    WriteRecord();
    // Splitting at the line feed leaves the carriage return on each piece, so the replacement
    // needs its own to keep the line's form. Index 4 is entry 5.
    QList<QByteArray> lines = ReadFile(kWeightLogFile).split('\n');
    lines[4] = line + '\r';
    QVERIFY(WriteFile(kWeightLogFile, lines.join('\n')));
    const QByteArray history = ReadFile(kHistoryFile);
    const QByteArray log = ReadFile(kWeightLogFile);
    const RecordCommit refused = CommitChange(Delete({}, {E("2027-01-03", 170, 26.2f)}).Change);
    QVERIFY(!refused.Ok);
    QCOMPARE(refused.File, kWeightLogFile);
    QCOMPARE(refused.Problem, problem);
    QCOMPARE(ReadFile(kHistoryFile), history);
    QCOMPARE(ReadFile(kWeightLogFile), log);
    // The son's log is not in hwdata.csv: changes to it go on.
    QVERIFY(CommitChange(Delete({}, {E("2026-12-20", 159, 50.0f, 2)}).Change).Ok);
    QCOMPARE(ReadFile(kWeightLogFile), log);
}

void TestRecordChange::staleDeltaRefused() {
    ScopedCurrentDir dir;
    WriteRecord();
    // Planned on 26.2, then the main window recorded anew elsewhere.
    const Delta stale{{E("2027-01-03", 170, 25.0f)}, {}};
    const QByteArray history = ReadFile(kHistoryFile);
    // The file holds 26.2 for that day and the delta takes out 25.0. The same date is not enough:
    // the entry must match, or a newer value would be overwritten unseen.
    const RecordCommit refused = CommitChange(stale);
    QVERIFY(!refused.Ok);
    QCOMPARE(refused.File, kHistoryFile);
    QCOMPARE(ReadFile(kHistoryFile), history);
}

// `fault` picks what faults() does to the files before the commit; `file` is the one the refusal
// must name.
void TestRecordChange::faults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("file");
    QTest::newRow("read-only hwhistory.csv") << "readonly-history" << kHistoryFile;
    QTest::newRow("read-only hwdata.csv") << "readonly-log" << kWeightLogFile;
    QTest::newRow("FIFO in place of hwdata.csv") << "fifo-log" << kWeightLogFile;
    QTest::newRow("folder in place of hwhistory.csv") << "folder-history" << kHistoryFile;
    QTest::newRow("full disk at hwhistory.csv") << "full-history" << kHistoryFile;
}

void TestRecordChange::faults() {
    QFETCH(QString, fault);
    QFETCH(QString, file);
    ScopedCurrentDir dir;
    WriteRecord();
    if (fault == "readonly-history") QVERIFY(QFile::setPermissions(kHistoryFile, QFile::ReadOwner));
    if (fault == "readonly-log") QVERIFY(QFile::setPermissions(kWeightLogFile, QFile::ReadOwner));
    if (fault == "fifo-log") {
        QVERIFY(QFile::remove(kWeightLogFile));
        QCOMPARE(::mkfifo(qPrintable(kWeightLogFile), 0600), 0);
    }
    if (fault == "folder-history") {
        QVERIFY(QFile::remove(kHistoryFile));
        QVERIFY(QDir().mkdir(kHistoryFile));
    }
    // A FIFO is never opened: reading it would wait for a writer.
    const bool fifo = fault == "fifo-log";
    // For the folder row this gives kUnreadable both here and after the commit, so the later
    // comparison shows only that it still cannot be read as a file.
    const QByteArray history = ReadFile(kHistoryFile);
    const QByteArray log = fifo ? QByteArray() : ReadFile(kWeightLogFile);
    RecordCommit refused;
    {
        // The history is some 1,100 bytes: a limit below it fails its save like a full disk.
        std::optional<FileSizeLimit> limit;
        // The limit holds for every file this process writes, so it exists in this row alone and
        // ends with the block, before the checks report anything.
        if (fault == "full-history") limit.emplace(500);
        refused = CommitChange(Delete({}, {E("2027-01-03", 170, 26.2f)}).Change);
    }
    QVERIFY(!refused.Ok);
    QCOMPARE(refused.File, file);
    QVERIFY(!refused.Problem.isEmpty());
    QVERIFY(!refused.HalfSaved);
    QVERIFY(CommitProblemText(refused).startsWith(
        QStringLiteral("無法儲存 %1，紀錄未變更!!").arg(file)));
    QCOMPARE(ReadFile(kHistoryFile), history);
    if (fifo) {
        // Looks at the file's type without opening it: the FIFO must still be there and not have
        // been replaced by a regular file.
        struct stat st {};
        QVERIFY(::stat(qPrintable(kWeightLogFile), &st) == 0 && S_ISFIFO(st.st_mode));
    } else {
        QCOMPARE(ReadFile(kWeightLogFile), log);
    }
    // A refused save leaves no file with "vornix" in its name behind, hidden ones included.
    QCOMPARE(QDir().entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral("vornix")),
             QStringList());
}

void TestRecordChange::secondSaveFailsFirstPutBack() {
    ScopedCurrentDir dir;
    // A short history and a full log: the history's save fits under the limit, the log's not.
    const std::vector<HistoryEntry> entries{E("2027-01-02", 170, 62.0f),
                                            E("2027-01-03", 170, 26.2f)};
    QVERIFY(WriteFile(kHistoryFile, HistoryBytes(entries)));
    QVERIFY(WriteFile(kWeightLogFile, WeightLogBytes(NewestOf(entries, 1))));
    const QByteArray history = ReadFile(kHistoryFile);
    const QByteArray log = ReadFile(kWeightLogFile);
    // The limit of 150 must lie between the two sizes. Two days make a history of 74 bytes, while
    // hwdata.csv has 317 with its 28 empty entries. If either form changes, this fails first
    // instead of the test losing its meaning.
    QVERIFY(history.size() < 150 && log.size() > 250);
    RecordCommit refused;
    {
        FileSizeLimit limit(150);
        // The history is saved first and fits; the log then fails, and the old history has to be
        // written back under the same limit.
        refused = CommitChange(Delta{{E("2027-01-03", 170, 26.2f)}, {E("2027-01-03", 170, 62.0f)}});
    }
    QVERIFY(!refused.Ok);
    QCOMPARE(refused.File, kWeightLogFile);
    QVERIFY(!refused.HalfSaved);
    QCOMPARE(ReadFile(kHistoryFile), history);
    QCOMPARE(ReadFile(kWeightLogFile), log);

    // Without a history file the first save is taken back by removing it.
    QVERIFY(QFile::remove(kHistoryFile));
    {
        // Now the entries come from hwdata.csv alone, so the commit creates the history before the
        // log's save fails.
        FileSizeLimit limit(150);
        refused = CommitChange(Delta{{E("2027-01-03", 170, 26.2f)}, {E("2027-01-03", 170, 62.0f)}});
    }
    QVERIFY(!refused.Ok);
    QVERIFY(!QFile::exists(kHistoryFile));
    QCOMPARE(ReadFile(kWeightLogFile), log);
}

void TestRecordChange::unreadableHistoryNeverRewritten() {
    ScopedCurrentDir dir;
    WriteRecord();
    QByteArray history = ReadFile(kHistoryFile);
    // Month 13 makes one line unreadable. The whole record then fails to load, because a rewrite
    // from the readable rest would drop that line for good.
    history += "2027-13-01,170,62,1\r\n";
    QVERIFY(WriteFile(kHistoryFile, history));
    const QByteArray log = ReadFile(kWeightLogFile);
    QVERIFY(!LoadRecord().Ok);
    const RecordCommit refused = CommitChange(Delete({}, {E("2027-01-03", 170, 26.2f)}).Change);
    QVERIFY(!refused.Ok);
    QCOMPARE(refused.File, kHistoryFile);
    QVERIFY(refused.Problem.contains(QStringLiteral("的日期格式不正確")));
    QCOMPARE(ReadFile(kHistoryFile), history);
    QCOMPARE(ReadFile(kWeightLogFile), log);
}

// Runs without a GUI application: these tests need files only, no display.
QTEST_GUILESS_MAIN(TestRecordChange)
#include "tst_recordchange.moc"
