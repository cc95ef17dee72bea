// SPDX-License-Identifier: GPL-3.0-or-later
// What the user is told when a file fails, and the files' modes and litter, run as the
// program runs them: vx_filetool, a process of its own, with FaultShim's faults, under an
// English and a plain locale.
#include <sys/stat.h>

#include <QDir>
#include <QTest>

#include "ReliabilitySupport.h"
#include "history/HistoryFile.h"
#include "weightlog/WeightLog.h"

using namespace Reliability;
using TestFiles::DaysLogFile;

namespace {

const QByteArray kLog = DaysLogFile({{"2024/03/30", "170", "61.5"}});
const QByteArray kHistory = "date,height_cm,weight_kg,log\r\n2024-03-30,170,61.5,1\r\n";
const QStringList kRecord = {QStringLiteral("record"), QStringLiteral("170"), QStringLiteral("62"),
                             QStringLiteral("2024/03/31")};

// The locale of the tool's run, made in the build tree when the system lacks it.
QStringList Locale(const QString& lang) {
    return {QStringLiteral("LANG=") + lang, QStringLiteral("LC_ALL=") + lang,
            QStringLiteral("LOCPATH=") + QStringLiteral(VX_LOCALE_DIR)};
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return mode_t(-1);
    return st.st_mode & 07777;
}

class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

}  // namespace

class TestReasons : public QObject {
    Q_OBJECT
private slots:
    void historyReasons_data();
    void historyReasons();
    void saveReasons_data();
    void saveReasons();
    void newHistoryAsPrivateAsTheLog();
    void temporariesPrivateFromTheStart();
    void startClearsBesideALinksTarget();
};

void TestReasons::historyReasons_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");  // "@" the test's folder
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("lang");
    const struct {
        const char* Name;
        const char* Setup;
        const char* Reason;
        QStringList Faults;
    } cases[] = {
        {"link to an unplugged drive", "dangling", "連結的目標 @/usb/hwhistory.csv 不存在", {}},
        {"link loop", "loop", "連結形成迴圈或層數過多", {}},
        {"chain of 42 links", "chain", "連結形成迴圈或層數過多", {}},
        {"read-only history", "read-only", "hwhistory.csv 已設為唯讀，不會被取代", {}},
        {"rename not permitted",
         "",
         "系統不允許這項操作",
         {QStringLiteral("VX_FAIL_RENAME_ERRNO=%1").arg(EPERM),
          QStringLiteral("VX_FAIL_RENAME_TO=hwhistory.csv")}},
        {"disk full at the history",
         "",
         "磁碟空間不足",
         {QStringLiteral("VX_FAIL_RENAME_ERRNO=%1").arg(ENOSPC),
          QStringLiteral("VX_FAIL_RENAME_TO=hwhistory.csv")}},
    };
    for (const auto& c : cases) {
        for (const char* lang : {"C.UTF-8", "en_US.UTF-8"}) {
            QTest::addRow("%s, LANG=%s", c.Name, lang)
                << QString::fromLatin1(c.Setup) << QString::fromUtf8(c.Reason) << c.Faults
                << QString::fromLatin1(lang);
        }
    }
}

// The recording stands, and the history's box gives the reason once, after 「原因：」, in the
// program's words whatever the locale: a link says what is wrong with it, never "not a
// regular file", and a read-only history is left as it is.
void TestReasons::historyReasons() {
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    QFETCH(QStringList, faults);
    QFETCH(QString, lang);
    QTemporaryDir dir;
    reason.replace(QLatin1Char('@'), dir.path());
    QVERIFY(WriteFile(dir.filePath(kWeightLogFile), kLog));
    const QString history = dir.filePath(kHistoryFile);
    if (setup == "dangling") QVERIFY(QFile::link(dir.filePath("usb/hwhistory.csv"), history));
    if (setup == "loop") QVERIFY(QFile::link(kHistoryFile, history));
    if (setup == "chain") {
        for (int i = 0; i < 42; ++i) {
            QVERIFY(QFile::link(QStringLiteral("l%1").arg(i + 1),
                                dir.filePath(QStringLiteral("l%1").arg(i))));
        }
        QVERIFY(WriteFile(dir.filePath("l42"), kHistory));
        QVERIFY(QFile::link(QStringLiteral("l0"), history));
    }
    if (setup.isEmpty() || setup == "read-only") QVERIFY(WriteFile(history, kHistory));
    if (setup == "read-only") QVERIFY(::chmod(QFile::encodeName(history).constData(), 0444) == 0);

    const ToolRun run = RunTool(dir.path(), kRecord, faults + Locale(lang));
    QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Output));
    QVERIFY2(run.Output.startsWith(QStringLiteral("資料已登錄完成!!\nhistory: ")),
             qPrintable(run.Output));
    QVERIFY2(run.Output.endsWith(QStringLiteral("\r\n原因：") + reason), qPrintable(run.Output));
    QCOMPARE(run.Output.count(QStringLiteral("原因")), 1);
    QVERIFY(ReadFile(dir.filePath(kWeightLogFile)).startsWith("1,2024/03/31,170,62\r\n"));
    if (setup.isEmpty() || setup == "read-only") {
        QCOMPARE(ReadFile(history), kHistory);
        QCOMPARE(Leftovers(dir.path(), kWeightLogFile), QStringList{kHistoryFile});
    }
    if (setup == "read-only") QCOMPARE(ModeOf(history), mode_t(0444));
    QVERIFY(!QFileInfo::exists(dir.filePath("usb")));
}

void TestReasons::saveReasons_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("reason");
    QTest::newRow("every temporary name taken")
        << QStringList{QStringLiteral("VX_NO_UNNAMED_FILE"), QStringLiteral("VX_NAMES_TAKEN")}
        << QStringLiteral("暫存檔的名稱試了 100 個都已被占用");
    QTest::newRow("a write that takes nothing") << QStringList{QStringLiteral("VX_WRITE_NOTHING")}
                                                << QStringLiteral("系統沒有寫入任何資料");
    QTest::newRow("a write that takes nothing, named temporary")
        << QStringList{QStringLiteral("VX_WRITE_NOTHING"), QStringLiteral("VX_NO_UNNAMED_FILE")}
        << QStringLiteral("系統沒有寫入任何資料");
}

// Faults that no system call reports still get a reason, the save ends (a write that takes
// nothing is not tried for ever), and the old file stays with nothing beside it.
void TestReasons::saveReasons() {
    QFETCH(QStringList, faults);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("a.csv"), "old"));
    const ToolRun run =
        RunTool(dir.path(),
                {QStringLiteral("save"), QStringLiteral("a.csv"), QStringLiteral("new")}, faults);
    QVERIFY(run.Finished);
    QCOMPARE(run.Output, reason);
    QCOMPARE(ReadFile(dir.filePath("a.csv")), QByteArray("old"));
    QCOMPARE(Leftovers(dir.path(), QStringLiteral("a.csv")), QStringList());
}

// With umask 022 a new file would be readable by every user: a new history holds the same
// weights as hwdata.csv and is kept as private as it, with or without O_TMPFILE.
void TestReasons::newHistoryAsPrivateAsTheLog() {
    const Umask mask(022);
    for (const QStringList& faults : {QStringList{QStringLiteral("VX_SHIM_MODES")},
                                      QStringList{QStringLiteral("VX_NO_UNNAMED_FILE")}}) {
        for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
            QTemporaryDir dir;
            QVERIFY(WriteFile(dir.filePath(kWeightLogFile), kLog));
            QVERIFY(::chmod(QFile::encodeName(dir.filePath(kWeightLogFile)).constData(), mode) ==
                    0);
            const ToolRun run = RunTool(dir.path(), kRecord, faults);
            QCOMPARE(run.Output, QStringLiteral("資料已登錄完成!!"));
            QCOMPARE(ModeOf(dir.filePath(kHistoryFile)), mode);
            QCOMPARE(ModeOf(dir.filePath(kWeightLogFile)), mode);
        }
    }
    // Without hwdata.csv to follow, a new file takes the usual mode.
    QTemporaryDir dir;
    const ToolRun run =
        RunTool(dir.path(), {QStringLiteral("save"), QStringLiteral("b.csv"), QStringLiteral("x")},
                {QStringLiteral("VX_NO_UNNAMED_FILE")});
    QCOMPARE(run.Output, QStringLiteral("saved"));
    QCOMPARE(ModeOf(dir.filePath("b.csv")), mode_t(0644));
}

// Every temporary is created at 0600, so no other user can open it while it fills: the
// file's own mode is set only once its content is written.
void TestReasons::temporariesPrivateFromTheStart() {
    const Umask mask(0);
    for (const bool unnamed : {true, false}) {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(kWeightLogFile), kLog));
        QVERIFY(::chmod(QFile::encodeName(dir.filePath(kWeightLogFile)).constData(), 0644) == 0);
        QStringList faults{QStringLiteral("VX_SHIM_MODES")};
        if (!unnamed) faults << QStringLiteral("VX_NO_UNNAMED_FILE");
        const ToolRun run = RunTool(dir.path(), kRecord, faults);
        QCOMPARE(run.Output, QStringLiteral("資料已登錄完成!!"));
        const QStringList lines = QString::fromUtf8(run.Injected).split(QLatin1Char('\n'));
        QStringList created;
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("created "))) created << line;
        }
        // hwdata.csv's save, then the history's.
        QVERIFY2(created.size() >= 2, qPrintable(run.Injected));
        for (const QString& line : created) {
            QVERIFY2(line.startsWith(QStringLiteral("created 0600 ")), qPrintable(line));
            if (!unnamed) QVERIFY2(line.contains(QStringLiteral(".vornix-")), qPrintable(line));
        }
        QCOMPARE(ModeOf(dir.filePath(kWeightLogFile)), mode_t(0644));
        QCOMPARE(ModeOf(dir.filePath(kHistoryFile)), mode_t(0644));
    }
}

// A history linked into another folder is saved beside its target; killed just before the
// rename, the save leaves its temporary there, and the next start clears it. Only the
// program's hidden form of the target's own name goes: a person's copy stays, and so does
// the temporary of another file.
void TestReasons::startClearsBesideALinksTarget() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("data"));
    QVERIFY(QDir(dir.path()).mkpath("sync"));
    const QString data = dir.filePath("data");
    const QString sync = dir.filePath("sync");
    QVERIFY(WriteFile(data + "/hwdata.csv", kLog));
    QVERIFY(WriteFile(sync + "/history.csv", kHistory));
    QVERIFY(QFile::link(QStringLiteral("../sync/history.csv"), data + "/hwhistory.csv"));
    const QStringList kept = {QStringLiteral("history.csv.OldLog"),
                              QStringLiteral(".hwdata.csv.vornix-aZ4frR"),
                              QStringLiteral(".hwhistory.csv.vornix-pLm0Kn")};
    for (const QString& name : kept) QVERIFY(WriteFile(sync + "/" + name, "mine"));

    const ToolRun killed = RunTool(
        data, kRecord,
        {QStringLiteral("VX_NO_UNNAMED_FILE"), QStringLiteral("VX_KILL_AT_RENAME_TO=history.csv")});
    QVERIFY(killed.Injected.contains("killed at rename"));
    QStringList left = Leftovers(sync, QStringLiteral("history.csv"));
    left.removeIf([&](const QString& n) { return kept.contains(n); });
    QCOMPARE(left.size(), 1);
    QVERIFY2(left[0].startsWith(QStringLiteral(".history.csv.vornix-")), qPrintable(left[0]));

    const ToolRun start = RunTool(data, {QStringLiteral("claim")});
    QCOMPARE(start.Output, QStringLiteral("claimed"));
    QStringList expected = kept;
    QStringList now = Leftovers(sync, QStringLiteral("history.csv"));
    now.sort();
    expected.sort();
    QCOMPARE(now, expected);
    QCOMPARE(ReadFile(sync + "/history.csv"), kHistory);
    QVERIFY(QFileInfo(data + "/hwhistory.csv").isSymLink());
}

QTEST_GUILESS_MAIN(TestReasons)
#include "tst_reasons.moc"
