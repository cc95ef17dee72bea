// SPDX-License-Identifier: GPL-3.0-or-later
// Saves the disk fails to store, saves killed just before the rename, one folder claimed by
// two processes, and saves by another user: the failure message comes and the old file
// stays, the next start clears what a killed save left, a second copy never gets the
// folder, and the file keeps its owner and mode. The faults come from FaultShim, loaded
// into vx_filetool, a process of its own.

#include <QDate>
#include <QTest>

#include "ReliabilitySupport.h"
#include "common/DataFolder.h"
#include "common/FileError.h"
#include "common/SafeFile.h"
#include "history/HistoryFile.h"
#include "history/LogInfo.h"
#include "settings/Star.h"
#include "weightlog/DataFiles.h"
#include "weightlog/RecordChange.h"
#include "weightlog/RecordCommand.h"
#include "weightlog/WeightLog.h"

using namespace Reliability;
using TestFiles::DaysLogFile;

namespace {

const QString kAccessFailed = QStringLiteral("無法存取紀錄檔 hwdata.csv，資料未登錄!!");
const QString kRecorded = QStringLiteral("資料已登錄完成!!");
const QStringList kRecord = {QStringLiteral("record"), QStringLiteral("170"), QStringLiteral("62"),
                             QStringLiteral("2024/03/31")};
const QStringList kSaveSettings = {QStringLiteral("save-settings"), QStringLiteral("80")};

enum Command { kRecordEntry, kNewLog, kSettings };

struct CommandCase {
    QString File;
    QByteArray Old;
    QStringList Args;
    QString Refused;  // what the tool prints when the save fails
    QString Done;     // and when it works
    // A history that holds the old log already, so that the command's first save is File's.
    QByteArray History;
};

CommandCase CaseOf(Command command) {
    switch (command) {
        case kRecordEntry:
            return {kWeightLogFile, DaysLogFile({{"2024/03/30", "170", "61.5"}}),
                    kRecord,        kAccessFailed,
                    kRecorded,      {}};
        case kNewLog:  // yesterday's entry is another person's: the new log is saved
            return {kWeightLogFile,
                    DaysLogFile({{"2024/03/30", "150", "45"}}),
                    kRecord,
                    QStringLiteral("asked; ") + kAccessFailed,
                    QStringLiteral("asked; nothing shown"),
                    "date,height_cm,weight_kg,log\r\n2024-03-30,150,45,1\r\n"};
        case kSettings:
            return {Star::kSettingsFile,     Star::SettingsFileBytes(Settings(70)),
                    kSaveSettings,           QStringLiteral("refused"),
                    QStringLiteral("saved"), {}};
    }
    return {};
}

// The case's old files in `dir`.
bool WriteOld(const QTemporaryDir& dir, const CommandCase& c) {
    return WriteFile(dir.filePath(c.File), c.Old) &&
           (c.History.isEmpty() || WriteFile(dir.filePath(kHistoryFile), c.History));
}

// What a failed or killed save left beside the case's files.
QStringList LeftBeside(const QTemporaryDir& dir, const CommandCase& c) {
    QStringList left = Leftovers(dir.path(), c.File);
    if (!c.History.isEmpty()) left.removeAll(kHistoryFile);
    return left;
}

// A claim held by a vx_filetool process until Release.
class ClaimHolder {
public:
    explicit ClaimHolder(const QString& dir) {
        m_process.setWorkingDirectory(dir);
        m_process.start(QStringLiteral(VX_FILETOOL), {QStringLiteral("claim")});
        m_process.waitForReadyRead(10000);
        m_said = QString::fromUtf8(m_process.readAllStandardOutput()).trimmed();
    }
    ~ClaimHolder() { Release(); }
    QString Said() const { return m_said; }
    void Release() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }
    void Kill() {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    QString m_said;
};

struct Ownership {
    uid_t Uid;
    gid_t Gid;
    mode_t Mode;
};

Ownership OwnershipOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

}  // namespace

class TestSaveSync : public QObject {
    Q_OBJECT

private slots:
    void failedDataSync_data();
    void failedDataSync();
    void failedFolderSync();
    void killedBeforeRename_data();
    void killedBeforeRename();
    void staleTemporaryNames_data();
    void staleTemporaryNames();
    void cleanupOnlyUnderTheClaim();
    void userCopiesSurviveStarts();
    void oneClaimAtATime();
    void ownerAndModeKept_data();
    void ownerAndModeKept();
    void ownerNotAllowed();
    void historySyncFailed();
    void changeSyncFailed_data();
    void changeSyncFailed();
    void newLogMissedByTheHistory_data();
    void newLogMissedByTheHistory();
    void newLogWaitsForTheHistory();
    void droppedDayNeverLost_data();
    void droppedDayNeverLost();
};

// Each command, with the unnamed temporary file of ext4 and tmpfs, and with the named one
// of file systems without O_TMPFILE.
void AddCommandsAndTemporaries() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("named");
    for (const auto& [name, command] :
         {std::pair{"record", kRecordEntry}, std::pair{"new log", kNewLog},
          std::pair{"save settings", kSettings}}) {
        QTest::addRow("%s, unnamed temporary", name) << int(command) << false;
        QTest::addRow("%s, named temporary", name) << int(command) << true;
    }
}

QStringList WithTemporary(bool named, const QString& fault) {
    return named ? QStringList{fault, QStringLiteral("VX_NO_UNNAMED_FILE")} : QStringList{fault};
}

void TestSaveSync::failedDataSync_data() {
    AddCommandsAndTemporaries();
}

// The disk cannot store the data: the save fails as any failed write does, before the
// rename, so the old file stays; the same command works once the disk does.
void TestSaveSync::failedDataSync() {
    QFETCH(int, command);
    QFETCH(bool, named);
    const CommandCase c = CaseOf(Command(command));
    QTemporaryDir dir;
    const QString path = dir.filePath(c.File);
    QVERIFY(WriteOld(dir, c));

    const ToolRun failed =
        RunTool(dir.path(), c.Args, WithTemporary(named, QStringLiteral("VX_FAIL_FDATASYNC")));
    QVERIFY2(failed.Injected.contains("fdatasync"), "the sync never ran");
    QCOMPARE(failed.Injected.contains("no unnamed file"), named);
    QCOMPARE(failed.Output, c.Refused);
    QCOMPARE(ReadFile(path), c.Old);
    QCOMPARE(LeftBeside(dir, c), QStringList());

    const ToolRun works = RunTool(dir.path(), c.Args);
    QCOMPARE(works.Output, c.Done);
    QVERIFY(ReadFile(path) != c.Old);
}

// The folder sync after the rename comes when the new file is already in place and read by
// everything after: its failure is not reported, and the new content stands.
void TestSaveSync::failedFolderSync() {
    QTemporaryDir dir;
    const QString path = dir.filePath(kWeightLogFile);
    QVERIFY(WriteFile(path, DaysLogFile({{"2024/03/30", "170", "61.5"}})));
    const ToolRun run = RunTool(dir.path(), kRecord, {QStringLiteral("VX_FAIL_FOLDER_FSYNC")});
    QVERIFY2(run.Injected.contains("folder fsync"), "the folder sync never ran");
    QCOMPARE(run.Output, kRecorded);
    QVERIFY(ReadFile(path).startsWith("1,2024/03/31,170,62\r\n2,2024/03/30,170,61.5\r\n"));
}

void TestSaveSync::killedBeforeRename_data() {
    AddCommandsAndTemporaries();
}

// Killed between writing the temporary file and renaming it: the old file is whole, the
// temporary file is left under its hidden name; the next start of the program removes it.
void TestSaveSync::killedBeforeRename() {
    QFETCH(int, command);
    QFETCH(bool, named);
    const CommandCase c = CaseOf(Command(command));
    QTemporaryDir dir;
    const QString path = dir.filePath(c.File);
    QVERIFY(WriteOld(dir, c));

    const ToolRun killed =
        RunTool(dir.path(), c.Args, WithTemporary(named, QStringLiteral("VX_KILL_AT_RENAME")));
    QVERIFY(!killed.Finished);
    QVERIFY(killed.Injected.contains("killed at rename"));
    QCOMPARE(killed.Injected.contains("no unnamed file"), named);
    QCOMPARE(ReadFile(path), c.Old);
    const QStringList left = LeftBeside(dir, c);
    QCOMPARE(left.size(), 1);
    QVERIFY2(SafeFile::IsTemporaryName(left[0].toLatin1(), c.File.toLatin1()), qPrintable(left[0]));

    QCOMPARE(RunTool(dir.path(), {QStringLiteral("claim")}).Output, QStringLiteral("claimed"));
    QCOMPARE(LeftBeside(dir, c), QStringList());
    QCOMPARE(ReadFile(path), c.Old);
    QCOMPARE(RunTool(dir.path(), c.Args).Output, c.Done);
}

void TestSaveSync::staleTemporaryNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");  // file, folder, link or hard link (to hwdata.csv)
    QTest::addColumn<bool>("removed");
    QTest::newRow("log temporary") << ".hwdata.csv.vornix-aZ4frR"
                                   << "file" << true;
    QTest::newRow("settings temporary") << ".vxset.ini.vornix-QwErTy"
                                        << "file" << true;
    QTest::newRow("digits only") << ".hwdata.csv.vornix-123456"
                                 << "file" << true;
    QTest::newRow("a copy named OldLog") << "hwdata.csv.OldLog"
                                         << "file" << false;
    QTest::newRow("a copy named JanFeb") << "hwdata.csv.JanFeb"
                                         << "file" << false;
    QTest::newRow("a copy named bakOLD") << "hwdata.csv.bakOLD"
                                         << "file" << false;
    QTest::newRow("a copy named MyCopy") << "vxset.ini.MyCopy"
                                         << "file" << false;
    QTest::newRow("a copy named backup") << "hwdata.csv.backup"
                                         << "file" << false;
    QTest::newRow("as Qt names its temporaries") << "hwdata.csv.aZafrR"
                                                 << "file" << false;
    QTest::newRow("not hidden") << "hwdata.csv.vornix-aZ4frR"
                                << "file" << false;
    QTest::newRow("five characters") << ".hwdata.csv.vornix-aZ4fr"
                                     << "file" << false;
    QTest::newRow("seven characters") << ".hwdata.csv.vornix-aZ4frRq"
                                      << "file" << false;
    QTest::newRow("a dash among them") << ".hwdata.csv.vornix-aZ-frR"
                                       << "file" << false;
    QTest::newRow("more after it") << ".hwdata.csv.vornix-aZ4frR.bak"
                                   << "file" << false;
    QTest::newRow("another file's") << ".other.csv.vornix-aZ4frR"
                                    << "file" << false;
    QTest::newRow("a folder") << ".hwdata.csv.vornix-dIrEcT"
                              << "folder" << false;
    QTest::newRow("a link") << ".hwdata.csv.vornix-lInKeD"
                            << "link" << false;
    QTest::newRow("a second name of the log") << ".hwdata.csv.vornix-hArDlK"
                                              << "hard link" << false;
}

// Only what a save of the two files leaves, and only a plain file of its own.
void TestSaveSync::staleTemporaryNames() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QByteArray log = DaysLogFile({{"2024/03/30", "170", "61.5"}});
    QVERIFY(WriteFile(dir.filePath(kWeightLogFile), log));
    const QString path = dir.filePath(name);
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("file")) QVERIFY(WriteFile(path, log));
    if (kind == QLatin1String("folder")) QVERIFY(QDir().mkdir(path));
    if (kind == QLatin1String("link")) QVERIFY(QFile::link(kWeightLogFile, path));
    if (kind == QLatin1String("hard link")) {
        QVERIFY(::link(QFile::encodeName(dir.filePath(kWeightLogFile)).constData(),
                       native.constData()) == 0);
    }

    DataFolder::Claim claim;
    QCOMPARE(claim.Take(DataFiles(), dir.path()), DataFolder::Claim::Claimed);
    struct stat st {};
    QCOMPARE(::lstat(native.constData(), &st) != 0, removed);
    QCOMPARE(ReadFile(dir.filePath(kWeightLogFile)), log);
}

// While another process holds the folder, its saves may be running: nothing is removed.
void TestSaveSync::cleanupOnlyUnderTheClaim() {
    QTemporaryDir dir;
    ClaimHolder other(dir.path());
    QCOMPARE(other.Said(), QStringLiteral("claimed"));
    const QString temporary = dir.filePath(QStringLiteral(".hwdata.csv.vornix-aZ4frR"));
    QVERIFY(WriteFile(temporary, "1,"));  // as if the other copy were saving now
    {
        DataFolder::Claim claim;
        QCOMPARE(claim.Take({kWeightLogFile}, dir.path()), DataFolder::Claim::HeldByAnother);
        QVERIFY(QFileInfo::exists(temporary));
    }
    other.Release();
    DataFolder::Claim claim;
    QCOMPARE(claim.Take({kWeightLogFile}, dir.path()), DataFolder::Claim::Claimed);
    QVERIFY(!QFileInfo::exists(temporary));
}

// Copies a person keeps beside the files, named as Qt names a temporary file: three starts
// leave them byte for byte, while what a killed save left goes at the first.
void TestSaveSync::userCopiesSurviveStarts() {
    QTemporaryDir dir;
    const QByteArray log = DaysLogFile({{"2024/03/30", "170", "61.5"}});
    QVERIFY(WriteFile(dir.filePath(kWeightLogFile), log));
    const QStringList copies = {
        QStringLiteral("hwdata.csv.OldLog"), QStringLiteral("hwdata.csv.JanFeb"),
        QStringLiteral("hwdata.csv.bakOLD"), QStringLiteral("vxset.ini.MyCopy")};
    for (const QString& copy : copies) QVERIFY(WriteFile(dir.filePath(copy), copy.toLatin1()));
    const QString stale = dir.filePath(QStringLiteral(".hwdata.csv.vornix-k3Xq9Z"));
    QVERIFY(WriteFile(stale, "1,"));
    for (int start = 1; start <= 3; ++start) {
        QCOMPARE(RunTool(dir.path(), {QStringLiteral("claim")}).Output, QStringLiteral("claimed"));
        QVERIFY(!QFileInfo::exists(stale));
        for (const QString& copy : copies) {
            QVERIFY2(ReadFile(dir.filePath(copy)) == copy.toLatin1(),
                     qPrintable(QStringLiteral("start %1 took %2").arg(start).arg(copy)));
        }
    }
    QCOMPARE(ReadFile(dir.filePath(kWeightLogFile)), log);
}

// Two processes, one folder: the second is refused while the first runs, also when it
// reaches the folder by another path; a killed holder leaves no claim and no file behind.
void TestSaveSync::oneClaimAtATime() {
    QTemporaryDir dir;
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("same"))));
    ClaimHolder first(dir.path());
    QCOMPARE(first.Said(), QStringLiteral("claimed"));
    QCOMPARE(RunTool(dir.path(), {QStringLiteral("claim")}).Output,
             QStringLiteral("held by another"));
    QCOMPARE(RunTool(dir.filePath(QStringLiteral("same")), {QStringLiteral("claim")}).Output,
             QStringLiteral("held by another"));
    // Another folder is free.
    QTemporaryDir other;
    QCOMPARE(RunTool(other.path(), {QStringLiteral("claim")}).Output, QStringLiteral("claimed"));

    first.Kill();
    QCOMPARE(RunTool(dir.path(), {QStringLiteral("claim")}).Output, QStringLiteral("claimed"));
    QCOMPARE(Leftovers(dir.path(), QStringLiteral("same")), QStringList());
}

void TestSaveSync::ownerAndModeKept_data() {
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("gid");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("a user's file, mode 600") << 1000u << 1000u << 0600u << false;
    QTest::newRow("another group, mode 640") << 1000u << 100u << 0640u << false;
    QTest::newRow("root's own file, mode 644") << 0u << 0u << 0644u << false;
    QTest::newRow("a user's file behind a link") << 1000u << 1000u << 0600u << true;
}

// Saved by root, a user's file stays the user's: owner, group and mode as they were.
void TestSaveSync::ownerAndModeKept() {
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QFETCH(uint, mode);
    QFETCH(bool, throughLink);
    if (::geteuid() != 0) QSKIP("only root can save a file that belongs to another user");
    TestFiles::ScopedCurrentDir dir;
    for (const QString& name : {kWeightLogFile, Star::kSettingsFile}) {
        const QString real = throughLink ? name + QStringLiteral(".real") : name;
        QVERIFY(WriteFile(real, name == kWeightLogFile
                                    ? DaysLogFile({{"2024/03/30", "170", "61.5"}})
                                    : Star::SettingsFileBytes(Settings(70))));
        QVERIFY(::chown(QFile::encodeName(real).constData(), uid, gid) == 0);
        QVERIFY(::chmod(QFile::encodeName(real).constData(), mode) == 0);
        if (throughLink) QVERIFY(QFile::link(real, name));
    }
    AssessmentState state;
    state.Height = 170;
    state.Weight = 62;
    WeightLog log;
    QCOMPARE(RecordTodaysEntry(state, log, QDate(2024, 3, 31), [] { return false; }).Text,
             kRecorded);
    QVERIFY(Star::SaveSettingsFile(Settings(80)));

    for (const QString& name : {kWeightLogFile, Star::kSettingsFile}) {
        const Ownership now = OwnershipOf(name);
        QCOMPARE(uint(now.Uid), uid);
        QCOMPARE(uint(now.Gid), gid);
        QCOMPARE(uint(now.Mode), mode);
    }
    QVERIFY(ReadFile(kWeightLogFile).startsWith("1,2024/03/31,170,62\r\n"));
    QCOMPARE(ReadFile(Star::kSettingsFile), Star::SettingsFileBytes(Settings(80)));
}

// A user who may write a file but not give it back to its owner still saves it; the file
// is then the user's, with its mode kept.
void TestSaveSync::ownerNotAllowed() {
    if (::geteuid() != 0) QSKIP("needs root to hand a file to another user first");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
    const QString path = dir.filePath(Star::kSettingsFile);
    QVERIFY(WriteFile(path, Star::SettingsFileBytes(Settings(70))));
    QVERIFY(::chown(QFile::encodeName(path).constData(), 2000, 2000) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
    const int status = InChild([&] {
        if (::setgid(1000) != 0 || ::setuid(1000) != 0) return 3;
        return Star::SaveSettingsFile(Settings(80), path) ? 0 : 1;
    });
    QCOMPARE(status, 0);
    const Ownership now = OwnershipOf(path);
    QCOMPARE(uint(now.Uid), 1000u);
    QCOMPARE(uint(now.Mode), 0666u);
    QCOMPARE(ReadFile(path), Star::SettingsFileBytes(Settings(80)));
}

// The disk cannot store the history: the recording stands and says so, the history stays as
// it was with no trace of the save beside it, and the next day's recording brings the missed
// day back from hwdata.csv.
void TestSaveSync::historySyncFailed() {
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath(kWeightLogFile), DaysLogFile({{"2024/03/30", "170", "61.5"}})));
    const QByteArray history = "date,height_cm,weight_kg,log\r\n2024-03-30,170,61.5,1\r\n";
    QVERIFY(WriteFile(dir.filePath(kHistoryFile), history));

    const ToolRun failed =
        RunTool(dir.path(), kRecord, {QStringLiteral("VX_FAIL_FDATASYNC_AFTER=1")});
    // The history's sync, after the log's went through (Qt's own sync after a cancelled save
    // comes on top of it).
    QVERIFY2(failed.Injected.contains("fdatasync"), "the history's sync never ran");
    QCOMPARE(failed.Output,
             kRecorded + QStringLiteral("\nhistory: 無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                                        "今天的資料已登錄在 hwdata.csv，歷史紀錄維持原狀。\r\n"
                                        "原因：磁碟或裝置讀寫錯誤"));
    QVERIFY(ReadFile(dir.filePath(kWeightLogFile)).startsWith("1,2024/03/31,170,62\r\n"));
    QCOMPARE(ReadFile(dir.filePath(kHistoryFile)), history);
    QCOMPARE(Leftovers(dir.path(), kWeightLogFile), QStringList{kHistoryFile});

    const ToolRun next = RunTool(dir.path(), {QStringLiteral("record"), QStringLiteral("170"),
                                              QStringLiteral("61"), QStringLiteral("2024/04/01")});
    QCOMPARE(next.Output, kRecorded);
    QCOMPARE(ReadFile(dir.filePath(kHistoryFile)),
             history + "2024-03-31,170,62,1\r\n2024-04-01,170,61,1\r\n");
}

// A change saves hwhistory.csv, then hwdata.csv: whichever sync fails, both files stay as
// they were, and the box names the file. Only when even putting the history back fails does
// the box say that it changed.
void TestSaveSync::changeSyncFailed_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("historyKept");
    const QString reason =
        QStringLiteral("\n原因：") + FileProblemText(FileError::FromErrno(EIO, {}));
    QTest::newRow("hwhistory.csv's save")
        << "VX_FAIL_FDATASYNC" << QStringLiteral("無法儲存 hwhistory.csv，紀錄未變更!!") + reason
        << true;
    QTest::newRow("hwdata.csv's save, the history put back")
        << "VX_FAIL_FDATASYNC_ONLY=1"
        << QStringLiteral("無法儲存 hwdata.csv，紀錄未變更!!") + reason << true;
    QTest::newRow("hwdata.csv's save and the putting back")
        << "VX_FAIL_FDATASYNC_AFTER=1"
        << QStringLiteral("無法儲存 hwdata.csv，且 hwhistory.csv 已變更而無法還原!!") + reason
        << false;
}

void TestSaveSync::changeSyncFailed() {
    QFETCH(QString, fault);
    QFETCH(QString, output);
    QFETCH(bool, historyKept);
    QTemporaryDir dir;
    const QByteArray log =
        DaysLogFile({{"2024/03/31", "170", "26.2"}, {"2024/03/30", "170", "61.5"}});
    QVERIFY(WriteFile(dir.filePath(kWeightLogFile), log));
    const QByteArray history =
        "date,height_cm,weight_kg,log\r\n2024-03-30,170,61.5,1\r\n2024-03-31,170,26.2,1\r\n";
    QVERIFY(WriteFile(dir.filePath(kHistoryFile), history));
    const QStringList del{QStringLiteral("delete"), QStringLiteral("2024-03-31"),
                          QStringLiteral("1")};

    for (bool named : {false, true}) {
        const ToolRun failed = RunTool(dir.path(), del, WithTemporary(named, fault));
        QVERIFY2(failed.Injected.contains("fdatasync"), "no sync failed");
        QCOMPARE(failed.Output, output);
        QCOMPARE(ReadFile(dir.filePath(kWeightLogFile)), log);
        if (historyKept) QCOMPARE(ReadFile(dir.filePath(kHistoryFile)), history);
        QCOMPARE(Leftovers(dir.path(), kWeightLogFile), QStringList{kHistoryFile});
        QVERIFY(WriteFile(dir.filePath(kHistoryFile), history));
    }
    QCOMPARE(RunTool(dir.path(), del).Output, QStringLiteral("changed"));
    QCOMPARE(ReadFile(dir.filePath(kHistoryFile)),
             QByteArray("date,height_cm,weight_kg,log\r\n2024-03-30,170,61.5,1\r\n"));
    QVERIFY(
        ReadFile(dir.filePath(kWeightLogFile)).startsWith("1,2024/03/30,170,61.5\r\n2,0,0,0\r\n"));
}

void TestSaveSync::newLogMissedByTheHistory_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("killed between the two saves")
        << QStringLiteral("VX_KILL_AT_RENAME_TO=hwhistory.csv");
    QTest::newRow("history sync failed") << QStringLiteral("VX_FAIL_FDATASYNC_AFTER=1");
}

// A new log whose hwdata.csv was saved but whose history save failed or was cut off: the
// next recording files the new person's days under a log of their own, not the first one.
void TestSaveSync::newLogMissedByTheHistory() {
    QFETCH(QString, fault);
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath(kWeightLogFile),
                      DaysLogFile({{"2026/12/21", "170", "62.4"}, {"2026/12/20", "170", "62"}})));
    const QByteArray history =
        "date,height_cm,weight_kg,log\r\n2026-12-20,170,62,1\r\n2026-12-21,170,62.4,1\r\n";
    QVERIFY(WriteFile(dir.filePath(kHistoryFile), history));
    const auto record = [&](const char* weight, const char* date, const QStringList& faults) {
        return RunTool(dir.path(),
                       {QStringLiteral("record"), QStringLiteral("150"),
                        QString::fromLatin1(weight), QString::fromLatin1(date)},
                       faults);
    };

    const ToolRun cut = record("45", "2026/12/22", {fault});
    QVERIFY(!cut.Injected.isEmpty());
    QCOMPARE(ReadFile(dir.filePath(kWeightLogFile)), DaysLogFile({{"2026/12/22", "150", "45"}}));
    QCOMPARE(ReadFile(dir.filePath(kHistoryFile)), history);

    QCOMPARE(RunTool(dir.path(), {QStringLiteral("claim")}).Output, QStringLiteral("claimed"));
    QCOMPARE(record("45.5", "2026/12/23", {}).Output, kRecorded);
    QCOMPARE(ReadFile(dir.filePath(kHistoryFile)),
             history + "2026-12-22,150,45,2\r\n2026-12-23,150,45.5,2\r\n");
}

// The history cannot take the old log's days that it lacks: the new log would leave them in
// no file, so it is refused and hwdata.csv stays; once the disk works, all of it is kept.
void TestSaveSync::newLogWaitsForTheHistory() {
    QTemporaryDir dir;
    const QByteArray old = DaysLogFile({{"2026/12/23", "170", "62.9"},
                                        {"2026/12/22", "170", "62.5"},
                                        {"2026/12/21", "170", "62.3"},
                                        {"2026/12/20", "170", "62"}});
    QVERIFY(WriteFile(dir.filePath(kWeightLogFile), old));
    const QByteArray history = "date,height_cm,weight_kg,log\r\n2026-12-20,170,62,1\r\n";
    QVERIFY(WriteFile(dir.filePath(kHistoryFile), history));
    const QStringList args{QStringLiteral("record"), QStringLiteral("150"), QStringLiteral("45"),
                           QStringLiteral("2026/12/24")};

    const ToolRun refused = RunTool(dir.path(), args, {QStringLiteral("VX_FAIL_FDATASYNC")});
    QVERIFY(refused.Injected.contains("fdatasync"));
    QCOMPARE(refused.Output,
             QStringLiteral("asked; 歷史紀錄檔 hwhistory.csv 無法更新，資料未登錄!!\n"
                            "history: 無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                            "紀錄檔 hwdata.csv 中有資料尚未存入歷史紀錄，開啟新的紀錄檔會讓它們"
                            "遺失，所以未開啟新檔，今天的資料也未登錄。\r\n"
                            "請修正或移開 hwhistory.csv 後，再按一次「資料列管」。\r\n"
                            "原因：磁碟或裝置讀寫錯誤"));
    QCOMPARE(ReadFile(dir.filePath(kWeightLogFile)), old);
    QCOMPARE(ReadFile(dir.filePath(kHistoryFile)), history);
    QCOMPARE(Leftovers(dir.path(), kWeightLogFile), QStringList{kHistoryFile});

    QCOMPARE(RunTool(dir.path(), args).Output, QStringLiteral("asked; nothing shown"));
    QCOMPARE(ReadFile(dir.filePath(kHistoryFile)),
             history +
                 "2026-12-21,170,62.3,1\r\n2026-12-22,170,62.5,1\r\n"
                 "2026-12-23,170,62.9,1\r\n2026-12-24,150,45,2\r\n");
}

void TestSaveSync::droppedDayNeverLost_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QStringList>("later");  // faults of a second recording that is cut off
    QTest::addColumn<bool>("recorded");      // the first recording stands
    QTest::addColumn<bool>("waits");         // its dropped day is in hwpending.csv after it
    const QStringList historyFails{QStringLiteral("VX_FAIL_RENAME_ERRNO=5"),
                                   QStringLiteral("VX_FAIL_RENAME_TO=hwhistory.csv")};
    const auto killedAt = [&](const char* name) {
        return historyFails +
               QStringList{QStringLiteral("VX_KILL_AT_RENAME_TO=") + QString::fromLatin1(name)};
    };
    QTest::newRow("history cannot be replaced") << historyFails << QStringList() << true << true;
    QTest::newRow("history sync fails once")
        << QStringList{QStringLiteral("VX_FAIL_FDATASYNC_ONLY=0")} << QStringList() << true
        << false;
    QTest::newRow("killed at the waiting file's rename")
        << killedAt("hwpending.csv") << QStringList() << false << false;
    QTest::newRow("killed between the waiting file and hwdata.csv")
        << killedAt("hwdata.csv") << QStringList() << false << true;
    QTest::newRow("killed as the history takes the waiting day")
        << historyFails << QStringList{QStringLiteral("VX_KILL_AT_RENAME_TO=hwhistory.csv")} << true
        << true;
    QTest::newRow("waiting file cannot be written either")
        << QStringList{QStringLiteral("VX_FAIL_RENAME_ERRNO=28")} << QStringList() << false
        << false;
}

// A recording into a full log drops its oldest day, which the history lacks. Whatever fails or
// is cut off between the saves, that day is in hwdata.csv, hwpending.csv or the history, and
// the next clean recording puts every day in the history and removes hwpending.csv.
void TestSaveSync::droppedDayNeverLost() {
    QFETCH(QStringList, faults);
    QFETCH(QStringList, later);
    QFETCH(bool, recorded);
    QFETCH(bool, waits);
    QTemporaryDir dir;
    const QByteArray full = WeightLogBytes(TestFiles::FullLog(60));
    QVERIFY(WriteFile(dir.filePath(kWeightLogFile), full));
    const QByteArray history = "date,height_cm,weight_kg,log\r\n2024-03-30,170,60,1\r\n";
    QVERIFY(WriteFile(dir.filePath(kHistoryFile), history));
    const QString waitingPath = dir.filePath(kWaitingFile);
    const QByteArray waiting = "date,height_cm,weight_kg,log\r\n2024-03-01,170,67.25,1\r\n";
    const auto record = [&](const char* date, const QStringList& with) {
        return RunTool(dir.path(),
                       {QStringLiteral("record"), QStringLiteral("170"), QStringLiteral("62"),
                        QString::fromLatin1(date)},
                       with);
    };

    const ToolRun first = record("2024/03/31", faults);
    QVERIFY(!first.Injected.isEmpty());
    QCOMPARE(ReadFile(dir.filePath(kWeightLogFile)).startsWith("1,2024/03/31,170,62\r\n"),
             recorded);
    if (!recorded) QCOMPARE(ReadFile(dir.filePath(kWeightLogFile)), full);
    QCOMPARE(QFile::exists(waitingPath), waits);
    if (waits) QCOMPARE(ReadFile(waitingPath), waiting);
    if (first.Finished && !recorded) {
        QVERIFY2(first.Output.contains(QStringLiteral("也無法暫存在 hwpending.csv")),
                 qPrintable(first.Output));
        QCOMPARE(ReadFile(dir.filePath(kHistoryFile)), history);
    }
    if (!later.isEmpty()) {
        const ToolRun cut = record("2024/04/01", later);
        QVERIFY(!cut.Finished);
        QVERIFY(ReadFile(dir.filePath(kWeightLogFile)).startsWith("1,2024/03/31,170,62\r\n"));
        QCOMPARE(ReadFile(waitingPath), waiting);
    }

    // The next start clears what a killed save left; then a recording that works.
    QCOMPARE(RunTool(dir.path(), {QStringLiteral("claim")}).Output, QStringLiteral("claimed"));
    QCOMPARE(record("2024/04/01", {}).Output, kRecorded);
    QVERIFY(!QFile::exists(waitingPath));
    QCOMPARE(Leftovers(dir.path(), kWeightLogFile), (QStringList{kHistoryFile, kLogInfoFile}));
    const HistoryRead read = ReadHistory(dir.filePath(kHistoryFile));
    QVERIFY2(read.Ok, qPrintable(read.Problem));
    const std::size_t days = recorded ? 32 : 31;  // 03/01 to 04/01, with 03/31 or without
    QCOMPARE(read.Entries.size(), days);
    QCOMPARE(read.Entries.front(), (HistoryEntry{QDate(2024, 3, 1), 170, 67.25f, 1}));
    for (const HistoryEntry& e : read.Entries) QCOMPARE(e.Log, 1);
    QCOMPARE(read.Entries.back().Date, QDate(2024, 4, 1));
}

QTEST_GUILESS_MAIN(TestSaveSync)
#include "tst_savesync.moc"
