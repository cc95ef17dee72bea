// SPDX-License-Identifier: GPL-3.0-or-later
// Saves that cannot be written: a folder in the file's place, a read-only folder, a write
// error and a full disk. The clear message comes, the old file stays as it was, and once
// the cause is gone the next command works.

#include <sched.h>
#include <csignal>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include "ReliabilitySupport.h"
#include "settings/Star.h"
#include "support/Unprivileged.h"
#include "weightlog/RecordCommand.h"
#include "weightlog/WeightLog.h"

using namespace Reliability;

namespace {

enum Fault { kFolderInTheWay, kReadOnlyFolder, kWriteError, kDiskFull };
enum Command { kRecord, kNewLog, kSaveSettings };

const QDate kToday(2024, 3, 31);
const QString kAccessFailed = QStringLiteral("無法存取紀錄檔 hwdata.csv，資料未登錄!!");
constexpr int kSkip = 77;

// Each fault is made and taken away again; Make returns false with `why` set when this
// machine cannot make it.
struct FaultSetup {
    Fault Kind;
    QString Dir;
    QString Path;
    rlimit Saved{};

    bool Make(QString& why) {
        switch (Kind) {
            case kFolderInTheWay:
                QFile::remove(Path);
                return QDir().mkdir(Path);
            case kReadOnlyFolder: {
                QFile::setPermissions(Dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                QFile probe(Dir + QStringLiteral("/probe"));
                if (probe.open(QIODevice::WriteOnly)) {
                    probe.remove();
                    why = QStringLiteral("permissions do not stop this user's writes (root)");
                    return false;
                }
                return true;
            }
            case kWriteError: {
                // Every write beyond a few bytes fails with EFBIG, as a failing disk would.
                std::signal(SIGXFSZ, SIG_IGN);
                ::getrlimit(RLIMIT_FSIZE, &Saved);
                rlimit r = Saved;
                r.rlim_cur = 16;
                return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
            }
            case kDiskFull: {
                // The folder is a tiny tmpfs of its own, filled up to the last byte.
                QFile filler(Dir + QStringLiteral("/filler"));
                if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
                const QByteArray block(512, 'x');
                while (filler.write(block) == block.size()) {
                }
                const QByteArray byte(1, 'x');
                while (filler.write(byte) == 1) {
                }
                return true;
            }
        }
        return false;
    }

    void Undo() {
        switch (Kind) {
            case kFolderInTheWay:
                QDir().rmdir(Path);
                break;
            case kReadOnlyFolder:
                QFile::setPermissions(
                    Dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                break;
            case kWriteError:
                ::setrlimit(RLIMIT_FSIZE, &Saved);
                break;
            case kDiskFull:
                QFile::remove(Dir + QStringLiteral("/filler"));
                break;
        }
    }
};

// The log before the fault: yesterday's entry of the same person, or of another one.
WeightLog OldLog(double height) {
    WeightLog log;
    log[0] = {"2024/03/30", height, 61.5f};
    log[1] = {"2024/03/29", height, 62};
    return log;
}

// One fault against one command, in this folder. Empty when all is as it should be, else
// what went wrong. Written without the test macros so that it also runs in a child.
QString Scenario(Fault fault, Command command, const QString& dir) {
    const QString name = command == kSaveSettings ? Star::kSettingsFile : kWeightLogFile;
    const QString path = dir + QLatin1Char('/') + name;
    QByteArray old;
    if (fault != kFolderInTheWay) {
        old = command == kSaveSettings ? Star::SettingsFileBytes(Settings(70))
                                       : WeightLogBytes(OldLog(command == kNewLog ? 150 : 170));
        if (!WriteFile(path, old)) return QStringLiteral("cannot write the old file");
    }
    // A history that holds the old log already, so that the command's first save is the log's.
    if (command != kSaveSettings) {
        const QByteArray h = QByteArray::number(command == kNewLog ? 150 : 170);
        if (!WriteFile(dir + QStringLiteral("/hwhistory.csv"),
                       "date,height_cm,weight_kg,log\r\n2024-03-29," + h + ",62,1\r\n2024-03-30," +
                           h + ",61.5,1\r\n"))
            return QStringLiteral("cannot write the history");
    }

    AssessmentState state;
    state.Height = 170;
    state.Weight = 60;
    bool asked = false;
    const auto attempt = [&]() -> QString {
        if (command == kSaveSettings) {
            return Star::SaveSettingsFile(Settings(80), path) ? QStringLiteral("saved")
                                                              : QStringLiteral("refused");
        }
        WeightLog log;
        const RecordOutcome out = RecordTodaysEntry(
            state, log, kToday,
            [&] {
                asked = true;
                return true;
            },
            path);
        if (!out.ShowText) return QStringLiteral("nothing shown");
        if (out.Text == kAccessFailed) {
            return out.Color == Rgb{255, 0, 0} ? QStringLiteral("refused")
                                               : QStringLiteral("message not red");
        }
        return out.Text;
    };

    FaultSetup setup{fault, dir, path};
    QString why;
    if (!setup.Make(why)) {
        setup.Undo();
        return why.isEmpty() ? QStringLiteral("cannot make the fault")
                             : QStringLiteral("skip: ") + why;
    }
    const QString during = attempt();
    const bool folderKept = QFileInfo(path).isDir();
    setup.Undo();

    if (during != QStringLiteral("refused")) return QStringLiteral("during the fault: ") + during;
    if (fault == kFolderInTheWay) {
        if (!folderKept) return QStringLiteral("the folder was replaced");
    } else if (ReadFile(path) != old) {
        return QStringLiteral("the old file changed");
    }
    if (command == kNewLog && !asked) return QStringLiteral("not asked about a new log");

    // The cause gone, the same command works.
    const QString after = attempt();
    const QString expected = command == kSaveSettings ? QStringLiteral("saved")
                             : command == kNewLog     ? QStringLiteral("nothing shown")
                                                      : QStringLiteral("資料已登錄完成!!");
    if (after != expected) return QStringLiteral("afterwards: ") + after;
    const QByteArray now = ReadFile(path);
    if (command == kSaveSettings) {
        if (now != Star::SettingsFileBytes(Settings(80)))
            return QStringLiteral("settings not saved");
    } else if (!now.startsWith("1,2024/03/31,170,60\r\n")) {
        return QStringLiteral("entry not recorded: ") + QString::fromLatin1(now.left(40));
    }
    return {};
}

// A private mount namespace with a tmpfs of 64 KiB over `dir`; false when not allowed.
bool MountTinyDisk(const QString& dir) {
    if (::geteuid() != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        const auto put = [](const char* file, const QByteArray& text) {
            QFile f(QString::fromLatin1(file));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
            return false;
        }
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Nothing mounted here may reach the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount("tmpfs", dir.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") == 0;
}

const QString kHistoryWarning = QStringLiteral(
    "無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
    "今天的資料已登錄在 hwdata.csv，歷史紀錄維持原狀。\r\n"
    "原因：%1");

// A history of `days` days up to yesterday.
QByteArray LongHistory(int days) {
    QByteArray bytes = "date,height_cm,weight_kg,log\r\n";
    for (int d = days; d >= 1; --d) {
        bytes += kToday.addDays(-d).toString(Qt::ISODate).toLatin1() + ",170,61.5,1\r\n";
    }
    return bytes;
}

enum HistoryFault { kHistoryWriteError, kHistoryReadOnly, kAllReadOnly };

// One fault of the history's save. Empty when all is as it should be, else what went wrong.
QString HistoryScenario(HistoryFault fault, const QString& dir) {
    const QString log = dir + QStringLiteral("/hwdata.csv");
    const QString folder = fault == kHistoryReadOnly ? dir + QStringLiteral("/ro") : dir;
    const QString history = folder + QStringLiteral("/hwhistory.csv");
    if (fault == kHistoryReadOnly && !QDir().mkdir(folder)) return QStringLiteral("no folder");
    if (fault != kHistoryWriteError && !MountTinyDisk(folder)) return QStringLiteral("skip");
    const QByteArray oldLog = WeightLogBytes(OldLog(170));
    const QByteArray oldHistory = LongHistory(80);  // larger than the log
    if (!WriteFile(log, oldLog) || !WriteFile(history, oldHistory)) {
        return QStringLiteral("cannot write the old files");
    }
    if (fault == kHistoryReadOnly &&
        !QFile::link(QStringLiteral("ro/hwhistory.csv"), dir + QStringLiteral("/hwhistory.csv"))) {
        return QStringLiteral("cannot link the history");
    }

    rlimit saved{};
    QString expected;  // the reason, in the program's words
    if (fault == kHistoryWriteError) {
        // The log's 300 bytes fit, the history's 2 KiB do not.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit r = saved;
        r.rlim_cur = 1024;
        if (::setrlimit(RLIMIT_FSIZE, &r) != 0) return QStringLiteral("cannot limit the size");
        expected = QStringLiteral("檔案超過系統允許的大小");
    } else {
        if (::mount(nullptr, folder.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                    nullptr) != 0) {
            return QStringLiteral("cannot make the folder read-only");
        }
        expected = QStringLiteral("檔案所在的磁碟為唯讀");
    }
    AssessmentState state;
    state.Height = 170;
    state.Weight = 60;
    WeightLog loaded;
    const RecordOutcome out = RecordTodaysEntry(
        state, loaded, kToday, [] { return false; }, log);
    if (fault == kHistoryWriteError) ::setrlimit(RLIMIT_FSIZE, &saved);

    if (ReadFile(history) != oldHistory) return QStringLiteral("the history changed");
    if (fault == kAllReadOnly) {
        if (out.Text != kAccessFailed) return QStringLiteral("shown: ") + out.Text;
        if (!out.HistoryWarning.isEmpty()) return QStringLiteral("a warning for nothing");
        if (ReadFile(log) != oldLog) return QStringLiteral("the log changed");
    } else {
        if (out.Text != QStringLiteral("資料已登錄完成!!"))
            return QStringLiteral("shown: ") + out.Text;
        if (out.HistoryWarning != kHistoryWarning.arg(expected)) {
            return QStringLiteral("warning: ") + out.HistoryWarning;
        }
        if (!ReadFile(log).startsWith("1,2024/03/31,170,60\r\n2,2024/03/30,170,61.5\r\n")) {
            return QStringLiteral("not recorded in the log");
        }
    }
    const QStringList left = Leftovers(folder, QStringLiteral("hwhistory.csv"));
    const QStringList allowed =
        fault == kHistoryReadOnly ? QStringList() : QStringList{QStringLiteral("hwdata.csv")};
    if (left != allowed) return QStringLiteral("left beside it: ") + left.join(QLatin1Char(' '));
    return {};
}

}  // namespace

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void failedSave_data();
    void failedSave();
    void settingsUnreadableAtStart();
    void historyFault_data();
    void historyFault();
};

void TestFaults::failedSave_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("command");
    const struct {
        const char* Name;
        Fault F;
    } faults[] = {{"folder in the way", kFolderInTheWay},
                  {"read-only folder", kReadOnlyFolder},
                  {"write error", kWriteError},
                  {"disk full", kDiskFull}};
    const struct {
        const char* Name;
        Command C;
    } commands[] = {{"record", kRecord}, {"new log", kNewLog}, {"save settings", kSaveSettings}};
    for (const auto& f : faults) {
        for (const auto& c : commands) {
            // Without a log to load there is no other person to ask about.
            if (c.C == kNewLog && f.F == kFolderInTheWay) continue;
            QTest::addRow("%s, %s", c.Name, f.Name) << int(f.F) << int(c.C);
        }
    }
}

void TestFaults::failedSave() {
    QFETCH(int, fault);
    QFETCH(int, command);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    VX_AS_NOBODY_WHEN_ROOT(fault == kReadOnlyFolder, dir.path());

    QString result;
    if (fault == kDiskFull) {
        // The mount lives in a child's own namespace and goes with it.
        const int status = InChild([&] {
            if (!MountTinyDisk(dir.path())) return kSkip;
            const QString r = Scenario(Fault(fault), Command(command), dir.path());
            if (r.isEmpty()) return 0;
            std::fprintf(stderr, "%s\n", qPrintable(r));
            return 1;
        });
        if (status == kSkip) QSKIP("this machine does not allow mounting a tmpfs");
        QVERIFY2(status == 0, "see the child's message above");
        return;
    }
    result = Scenario(Fault(fault), Command(command), dir.path());
    if (result.startsWith(QStringLiteral("skip: "))) QSKIP(qPrintable(result));
    QVERIFY2(result.isEmpty(), qPrintable(result));
}

// A settings file that cannot be read: the defaults, and the folder is left alone.
void TestFaults::settingsUnreadableAtStart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(Star::kSettingsFile);
    QVERIFY(QDir().mkdir(path));
    Star::ChartSettings s = Settings(99);
    QVERIFY(!Star::LoadSettingsFile(s, path));
    QCOMPARE(s, Star::DefaultChartSettings());
    QVERIFY(QFileInfo(path).isDir());
}

void TestFaults::historyFault_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("write error") << int(kHistoryWriteError);
    QTest::newRow("read-only folder of the history") << int(kHistoryReadOnly);
    QTest::newRow("read-only folder of both") << int(kAllReadOnly);
}

// The history cannot be saved: the recording stands (or, when the log cannot be saved
// either, nothing at all happens), the history stays as it was, and the warning gives the
// system's reason. In a child: the mounts and the size limit go with it.
void TestFaults::historyFault() {
    QFETCH(int, fault);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const int status = InChild([&] {
        const QString r = HistoryScenario(HistoryFault(fault), dir.path());
        if (r == QStringLiteral("skip")) return kSkip;
        if (r.isEmpty()) return 0;
        std::fprintf(stderr, "%s\n", qPrintable(r));
        return 1;
    });
    if (status == kSkip) QSKIP("this machine does not allow mounting a tmpfs");
    QVERIFY2(status == 0, "see the child's message above");
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
