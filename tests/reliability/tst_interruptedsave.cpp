// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment leaves the file whole: either all of the old content or all
// of the new, never a mixture, a cut or nothing.

#include <csignal>

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "ReliabilitySupport.h"
#include "common/SafeFile.h"
#include "settings/Star.h"
#include "weightlog/WeightLog.h"

using namespace Reliability;

namespace {

enum Target { kLog, kSettings };

QString FileName(Target target) {
    return target == kLog ? kWeightLogFile : Star::kSettingsFile;
}

// Two versions of the file and the save that writes version `second` (or the first).
struct Versions {
    QByteArray First;
    QByteArray Second;
    std::function<bool(const QString&, bool second)> Save;
};

Versions VersionsOf(Target target) {
    if (target == kLog) {
        const WeightLog a = FullLog(60.5f);
        const WeightLog b = FullLog(71.25f);
        return {WeightLogBytes(a), WeightLogBytes(b), [a, b](const QString& path, bool second) {
                    return SaveWeightLog(second ? b : a, path);
                }};
    }
    const Star::ChartSettings a = Settings(60);
    const Star::ChartSettings b = Settings(72.5);
    return {Star::SettingsFileBytes(a), Star::SettingsFileBytes(b),
            [a, b](const QString& path, bool second) {
                return Star::SaveSettingsFile(second ? b : a, path);
            }};
}

// The kill times repeat from run to run; VORNIX_TEST_SEED tries others.
constexpr quint32 kDefaultSeed = 20261222;

void DieNow(int) {
    ::kill(::getpid(), SIGKILL);
}

}  // namespace

class TestInterruptedSave : public QObject {
    Q_OBJECT

private slots:
    void killedAtRandomMoments_data();
    void killedAtRandomMoments();
    void killedAtEveryByte_data();
    void killedAtEveryByte();
};

void TestInterruptedSave::killedAtRandomMoments_data() {
    QTest::addColumn<int>("target");
    QTest::newRow("hwdata.csv") << int(kLog);
    QTest::newRow("vxset.ini") << int(kSettings);
}

// A child saves the two versions in turn without pause and is killed after a random time.
void TestInterruptedSave::killedAtRandomMoments() {
    QFETCH(int, target);
    constexpr int kKills = 300;
    const Versions v = VersionsOf(Target(target));
    QTemporaryDir dir;
    const QString name = FileName(Target(target));
    const QString path = dir.filePath(name);
    QVERIFY(v.Save(path, false));

    // The child marks in shared memory whether it is inside a save, so the parent knows
    // where each kill landed.
    void* shared =
        ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    QVERIFY(shared != MAP_FAILED);
    volatile int* inSave = static_cast<volatile int*>(shared);

    bool seedOk = true;
    const quint32 seed = qEnvironmentVariableIsSet("VORNIX_TEST_SEED")
                             ? qEnvironmentVariable("VORNIX_TEST_SEED").toUInt(&seedOk)
                             : kDefaultSeed;
    QVERIFY2(seedOk, "VORNIX_TEST_SEED is not a number");
    QRandomGenerator random(seed);
    int sawFirst = 0, sawSecond = 0, midSave = 0;
    for (int k = 0; k < kKills; ++k) {
        *inSave = 0;
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (bool second = true;; second = !second) {
                *inSave = 1;
                v.Save(path, second);
                *inSave = 0;
            }
        }
        QVERIFY(pid > 0);
        // On a loaded machine the child may not run for a while: count from its first save.
        QElapsedTimer started;
        started.start();
        while (*inSave == 0 && started.elapsed() < 5000) ::sched_yield();
        ::usleep(useconds_t(random.bounded(200, 3000)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        QVERIFY2(WIFSIGNALED(status),
                 qPrintable(QStringLiteral("kill %1 (seed %2): the child was not killed but ended "
                                           "with %3")
                                .arg(k)
                                .arg(seed)
                                .arg(status)));
        if (*inSave) ++midSave;

        const QByteArray now = ReadFile(path);
        QVERIFY2(now == v.First || now == v.Second,
                 qPrintable(QStringLiteral("kill %1 (seed %2) left %3 bytes")
                                .arg(k)
                                .arg(seed)
                                .arg(now.size())));
        (now == v.First ? sawFirst : sawSecond)++;
        // Where the folder cannot hold an unnamed temporary file, a killed save leaves a
        // named one; it never takes the file's place.
        for (const QString& f : Leftovers(dir.path(), name)) QFile::remove(dir.filePath(f));
    }
    ::munmap(shared, sizeof(int));
    qInfo("%d kills (seed %u): %d inside a save, file whole every time (%d old, %d new)", kKills,
          seed, midSave, sawFirst, sawSecond);
    // Otherwise the kills never caught a child saving. How many saves completed first
    // depends on the machine's speed (a sanitizer build forks slowly), so that is not tested.
    QVERIFY2(midSave > kKills / 2,
             qPrintable(QStringLiteral("%1 of %2 kills inside a save (seed %3)")
                            .arg(midSave)
                            .arg(kKills)
                            .arg(seed)));
}

void TestInterruptedSave::killedAtEveryByte_data() {
    killedAtRandomMoments_data();
}

// The write is stopped after each possible number of bytes: the file size limit kills the
// child as the write crosses it.
void TestInterruptedSave::killedAtEveryByte() {
    QFETCH(int, target);
    const Versions v = VersionsOf(Target(target));
    QTemporaryDir dir;
    const QString name = FileName(Target(target));
    const QString path = dir.filePath(name);
    QVERIFY(v.Save(path, false));

    for (qsizetype limit = 0; limit < v.Second.size(); ++limit) {
        const int status = InChild([&] {
            std::signal(SIGXFSZ, DieNow);
            rlimit r{};
            ::getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = rlim_t(limit);
            if (::setrlimit(RLIMIT_FSIZE, &r) != 0) return 3;
            v.Save(path, true);
            return 0;
        });
        // Killed by the handler: the write really was stopped at `limit` bytes.
        QVERIFY2(
            status == 128 + SIGKILL,
            qPrintable(QStringLiteral("limit %1: child ended with %2").arg(limit).arg(status)));
        QVERIFY2(ReadFile(path) == v.First,
                 qPrintable(QStringLiteral("cut at byte %1").arg(limit)));
        for (const QString& f : Leftovers(dir.path(), name)) QFile::remove(dir.filePath(f));
    }
    qInfo("killed after each of %lld bytes: old file whole every time",
          static_cast<long long>(v.Second.size()));
    // And the save that is not stopped replaces it completely.
    QVERIFY(v.Save(path, true));
    QCOMPARE(ReadFile(path), v.Second);
}

QTEST_GUILESS_MAIN(TestInterruptedSave)
#include "tst_interruptedsave.moc"
