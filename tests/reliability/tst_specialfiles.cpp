// SPDX-License-Identifier: GPL-3.0-or-later
// Anything but a regular file in place of hwdata.csv or vxset.ini (a FIFO, a socket, a
// device node, a folder), directly or behind links, is refused at once and left exactly as
// it was. A link to a regular file stays a link and its target is replaced; a link that
// leads nowhere is refused. A folder whose name is not text in the locale's encoding works
// like any other.

#include <map>

#include <dirent.h>

#include <QDate>
#include <QScopeGuard>
#include <QTest>

#include "ReliabilitySupport.h"
#include "common/DataFolder.h"
#include "history/HistoryFile.h"
#include "history/LogInfo.h"
#include "settings/Star.h"
#include "weightlog/DataFiles.h"
#include "weightlog/RecordCommand.h"
#include "weightlog/WeightLog.h"

using namespace Reliability;
using TestFiles::DaysLogFile;
using TestFiles::ScopedCurrentDir;

namespace {

// Fixed instead of the real date, so expected rows can be written out as text. It is the day after
// the 2024/03/30 entry used below, so recording for it adds a row and does not replace that one.
const QDate kToday(2024, 3, 31);
const QString kAccessFailed = QStringLiteral("無法存取紀錄檔 hwdata.csv，資料未登錄!!");
const QString kRecorded = QStringLiteral("資料已登錄完成!!");

// How the name the program opens leads to the special node: it is the node itself, name ->
// name.node, or name -> name.link -> name.node. The values travel through the test table as int.
enum Route { kDirect, kLink, kTwoLinks };

AssessmentState Analysed(double height, double weight) {
    AssessmentState state;
    state.Height = height;
    state.Weight = weight;
    return state;
}

// Starts from a fresh WeightLog, so the outcome depends on what lies in the current folder and not
// on a log the test holds. The callback answers true at once, so nothing waits for a user.
RecordOutcome Record(const AssessmentState& state) {
    WeightLog log;
    return RecordTodaysEntry(state, log, kToday, [] { return true; });
}

// A file's bytes by a path given as bytes, which a QString could not hold.
QByteArray ReadBytes(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return TestFiles::kUnreadable;
    QByteArray bytes;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

QStringList NamesIn(const QByteArray& folder) {
    QStringList names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return {QStringLiteral("<unreadable>")};
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names << QString::fromLatin1(name);
    }
    ::closedir(dir);
    names.sort();
    return names;
}

// Every entry of the folder, as Identity gives it.
std::map<QString, QString> Entries(const QString& dir) {
    std::map<QString, QString> entries;
    // QDir::System is needed here: without it Qt leaves FIFOs, sockets, device nodes and links
    // that lead nowhere out of the listing, and their loss would go unseen. QDir::Hidden does the
    // same for leftovers whose names begin with a dot.
    for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                   QDir::Hidden | QDir::System)) {
        entries[name] = Identity(dir + QLatin1Char('/') + name);
    }
    return entries;
}

}  // namespace

class TestSpecialFiles : public QObject {
    Q_OBJECT

private slots:
    void refusedUntouched_data();
    void refusedUntouched();
    void linkToRegularFileKept_data();
    void linkToRegularFileKept();
    void linkToNowhereRefused_data();
    void linkToNowhereRefused();
    void anyFolderName_data();
    void anyFolderName();
    void historyRefusedRecordingStands_data();
    void historyRefusedRecordingStands();
};

// Crosses five kinds with three routes into 15 rows, such as "FIFO behind a link". Kind and route
// are passed as int and cast or compared back in the test.
void TestSpecialFiles::refusedUntouched_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("route");
    const struct {
        const char* Name;
        Special Kind;
    } kinds[] = {{"FIFO", Special::Fifo},
                 {"socket", Special::Socket},
                 {"character device", Special::CharDevice},
                 {"block device", Special::BlockDevice},
                 {"folder", Special::Folder}};
    const struct {
        const char* Name;
        Route R;
    } routes[] = {{"itself", kDirect}, {"behind a link", kLink}, {"behind two links", kTwoLinks}};
    for (const auto& k : kinds) {
        for (const auto& r : routes)
            QTest::addRow("%s %s", k.Name, r.Name) << int(k.Kind) << int(r.R);
    }
}

// Loads, the record command and saves of both files: each refused, nothing opened, nothing
// replaced, nothing left beside it.
void TestSpecialFiles::refusedUntouched() {
    QFETCH(int, kind);
    QFETCH(int, route);
    ScopedCurrentDir dir;
    for (const QString& name : {kWeightLogFile, Star::kSettingsFile}) {
        // With a link in the way the node gets another name, which leaves the real name free for
        // the link.
        const QString node = route == kDirect ? name : name + QStringLiteral(".node");
        if (!MakeSpecial(dir.File(node), Special(kind))) {
            // errno still belongs to the failed call only if nothing else runs in between. EPERM
            // skips the whole row, since QSKIP returns from the test; other errors count as
            // failures.
            if (errno == EPERM) {
                QSKIP(
                    "mknod is not permitted for this user: device nodes are tested as root "
                    "(as in CI)");
            }
            QFAIL(qPrintable(QStringLiteral("cannot make %1: %2").arg(node, strerror(errno))));
        }
        if (route == kLink) QVERIFY(QFile::link(node, dir.File(name)));
        // Builds hwdata.csv -> hwdata.csv.link -> hwdata.csv.node. The link texts are bare names,
        // so each is resolved in the folder that holds the link.
        if (route == kTwoLinks) {
            QVERIFY(QFile::link(node, dir.File(name + QStringLiteral(".link"))));
            QVERIFY(QFile::link(name + QStringLiteral(".link"), dir.File(name)));
        }
    }
    const std::map<QString, QString> before = Entries(dir.Path());
    std::vector<std::unique_ptr<FifoWatcher>> watchers;
    if (kind == int(Special::Fifo)) {
        for (const QString& name : {kWeightLogFile, Star::kSettingsFile}) {
            // Opening a FIFO for writing waits until somebody opens it for reading. A writer still
            // waiting at the end therefore proves that no load, save or record opened the file,
            // even for a moment.
            watchers.push_back(std::make_unique<FifoWatcher>(dir.File(name)));
            // Without this check a writer that never got as far as waiting would make the final
            // NeverOpened check meaningless.
            QVERIFY2(watchers.back()->Blocked(), "the FIFO's writer waits for a reader");
        }
    }

    {
        // Opening a FIFO can wait without end, so the guard's scope holds just the calls under
        // test. The watchers live outside it because they are asked again afterwards.
        const HangGuard guard;
        WeightLog log = FullLog(50);
        QVERIFY(!LoadWeightLog(log));
        QCOMPARE(log, FullLog(50));  // left as it was
        const RecordOutcome out = Record(Analysed(170, 62));
        QCOMPARE(out.Text, kAccessFailed);
        QCOMPARE(out.Color, std::optional<Rgb>(Rgb{255, 0, 0}));
        QVERIFY(!SaveWeightLog(FullLog(60)));

        // Starts away from the defaults to show the difference from the log: a failed log load
        // leaves the caller's log alone, while a failed settings load hands back the default
        // settings.
        Star::ChartSettings settings = Settings(99);
        QVERIFY(!Star::LoadSettingsFile(settings));
        QCOMPARE(settings, Star::DefaultChartSettings());
        QVERIFY(!Star::SaveSettingsFile(Settings(70)));
    }

    QCOMPARE(Entries(dir.Path()), before);
    for (const auto& watcher : watchers) QVERIFY2(watcher->NeverOpened(), "the FIFO was opened");
}

void TestSpecialFiles::linkToRegularFileKept_data() {
    // %1 stands for the file's name; each link is relative to its own folder.
    QTest::addColumn<QString>("target");     // where the file lies, from the folder
    QTest::addColumn<QStringList>("links");  // what the links say, from the file's name on
    QTest::newRow("link in the same folder") << "real.%1" << QStringList{"real.%1"};
    QTest::newRow("link into a subfolder") << "data/real.%1" << QStringList{"data/real.%1"};
    // The folder's path is not known when the rows are built, so "<abs>" marks the place where the
    // test puts it in.
    QTest::newRow("absolute link") << "data/real.%1" << QStringList{"<abs>data/real.%1"};
    QTest::newRow("two links") << "data/real.%1" << QStringList{"hop.%1", "data/real.%1"};
    // For hwdata.csv the chain is hwdata.csv -> data/hop.hwdata.csv -> real.hwdata.csv. The last
    // text is read from inside data, so it ends at data/real.hwdata.csv.
    QTest::newRow("link out and back in")
        << "data/real.%1" << QStringList{"data/hop.%1", "real.%1"};
}

// A save keeps the link and replaces its target, as editors do; the temporary file goes
// beside the target and no trace is left in either folder.
void TestSpecialFiles::linkToRegularFileKept() {
    QFETCH(QString, target);
    QFETCH(QStringList, links);
    ScopedCurrentDir dir;
    QVERIFY(QDir().mkpath(QStringLiteral("data")));

    const QByteArray oldHistory = "date,height_cm,weight_kg,log\r\n2024-03-30,170,61.5,1\r\n";
    for (const QString& name : {kWeightLogFile, Star::kSettingsFile, kHistoryFile}) {
        const QByteArray old = name == kWeightLogFile ? DaysLogFile({{"2024/03/30", "170", "61.5"}})
                               : name == kHistoryFile ? oldHistory
                                                      : Star::SettingsFileBytes(Settings(66));
        QVERIFY(WriteFile(target.arg(name), old));
        QString from = name;
        for (QString to : links) {
            to = to.arg(name);
            if (to.startsWith(QLatin1String("<abs>"))) to = dir.File(to.mid(5));
            QVERIFY(QFile::link(to, from));
            from = QFileInfo(from).dir().filePath(to);
        }
    }
    // The recording adds the log's person beside the history.
    QStringList namesBefore =
        QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    namesBefore << kLogInfoFile;
    namesBefore.sort();
    const QStringList dataBefore =
        QDir(QStringLiteral("data"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString logLink = QFile::symLinkTarget(kWeightLogFile);
    const QString iniLink = QFile::symLinkTarget(Star::kSettingsFile);
    const QString historyLink = QFile::symLinkTarget(kHistoryFile);

    QCOMPARE(Record(Analysed(170, 62)).Text, kRecorded);
    Star::ChartSettings loaded;
    QVERIFY(Star::LoadSettingsFile(loaded));
    QCOMPARE(loaded, Settings(66));
    QVERIFY(Star::SaveSettingsFile(Settings(70)));

    QVERIFY(QFileInfo(kWeightLogFile).isSymLink());
    QVERIFY(QFileInfo(Star::kSettingsFile).isSymLink());
    QCOMPARE(QFile::symLinkTarget(kWeightLogFile), logLink);
    QCOMPARE(QFile::symLinkTarget(Star::kSettingsFile), iniLink);
    QVERIFY(QFileInfo(kHistoryFile).isSymLink());
    QCOMPARE(QFile::symLinkTarget(kHistoryFile), historyLink);
    QCOMPARE(ReadFile(target.arg(kHistoryFile)), oldHistory + "2024-03-31,170,62,1\r\n");
    const QByteArray log = ReadFile(target.arg(kWeightLogFile));
    QVERIFY2(log.startsWith("1,2024/03/31,170,62\r\n2,2024/03/30,170,61.5\r\n"), log.left(60));
    QCOMPARE(ReadFile(target.arg(Star::kSettingsFile)), Star::SettingsFileBytes(Settings(70)));
    QCOMPARE(
        QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        namesBefore);
    QCOMPARE(QDir(QStringLiteral("data"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             dataBefore);
}

// For hwdata.csv the rows give links to gone.hwdata.csv, to unplugged/drive.hwdata.csv in a folder
// that does not exist, and, with the empty target, to hwdata.csv itself, a loop that never
// resolves.
void TestSpecialFiles::linkToNowhereRefused_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("missing file") << "gone";
    QTest::newRow("missing folder") << "unplugged/drive";
    QTest::newRow("link to itself") << "";
}

// A link to nowhere points at something that is not there now: nothing is created at its
// end, and the log and the settings say they cannot use the file.
void TestSpecialFiles::linkToNowhereRefused() {
    QFETCH(QString, target);
    ScopedCurrentDir dir;
    for (const QString& name : {kWeightLogFile, Star::kSettingsFile}) {
        QVERIFY(QFile::link(target.isEmpty() ? name : target + QLatin1Char('.') + name, name));
    }
    const std::map<QString, QString> before = Entries(dir.Path());

    WeightLog log = FullLog(50);
    QVERIFY(!LoadWeightLog(log));
    QCOMPARE(Record(Analysed(170, 62)).Text, kAccessFailed);
    QVERIFY(!SaveWeightLog(FullLog(60)));
    Star::ChartSettings settings = Settings(99);
    QVERIFY(!Star::LoadSettingsFile(settings));
    QCOMPARE(settings, Star::DefaultChartSettings());
    QVERIFY(!Star::SaveSettingsFile(Settings(70)));

    QCOMPARE(Entries(dir.Path()), before);
    // A save that first made the missing parent folder would leave it here even if the write then
    // failed.
    QVERIFY(!QFileInfo::exists(QStringLiteral("unplugged")));
}

void TestSpecialFiles::anyFolderName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("linked");  // hwdata.csv a link into a folder named the same way
    QTest::newRow("Big5 bytes of 體重") << QByteArray("\xc5\xe9\xad\xab") << false;
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9") << false;
    QTest::newRow("a lone continuation byte") << QByteArray("a\x80z") << false;
    QTest::newRow("a link into such a folder") << QByteArray("\xc5\xe9\xad\xab") << true;
}

// Started in a folder whose name is not valid UTF-8, as an old archive unpacks it: the
// start claims it and writes vxset.ini, recording creates and updates the log, the settings
// OK saves, and nothing else is left in the folder.
void TestSpecialFiles::anyFolderName() {
    QFETCH(QByteArray, name);
    QFETCH(bool, linked);
    const QTemporaryDir base;
    const QByteArray folder = QFile::encodeName(base.path()) + '/' + name;
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    const QByteArray logPath = folder + (linked ? "/" + name + "/real.csv" : "/hwdata.csv");
    if (linked) {
        QVERIFY(::mkdir((folder + '/' + name).constData(), 0755) == 0);
        QVERIFY(::symlink((name + "/real.csv").constData(), (folder + "/hwdata.csv").constData()) ==
                0);
        const int fd = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const QByteArray empty = WeightLogBytes(WeightLog{});
        QVERIFY(fd >= 0 &&
                ::write(fd, empty.constData(), std::size_t(empty.size())) == empty.size());
        ::close(fd);
    }
    const int status = InChild([&] {
        if (::chdir(folder.constData()) != 0) return 10;
        DataFolder::Claim claim;
        if (claim.Take(DataFiles()) != DataFolder::Claim::Claimed) return 11;
        Star::ChartSettings settings;
        if (!Star::LoadSettingsFile(settings) || !(settings == Star::DefaultChartSettings())) {
            return 12;
        }
        WeightLog log;
        if (RecordTodaysEntry(Analysed(170, 61.5), log, kToday.addDays(-1), [] {
                return false;
            }).Text != kRecorded) {
            return 14;
        }
        if (Record(Analysed(170, 62)).Text != kRecorded) return 15;
        if (!Star::SaveSettingsFile(Settings(70))) return 16;
        return 0;
    });
    const auto removed = qScopeGuard([&] { TestFiles::RemoveTree(folder); });
    QCOMPARE(status, 0);
    const QByteArray log = ReadBytes(logPath);
    QVERIFY2(log.startsWith("1,2024/03/31,170,62\r\n2,2024/03/30,170,61.5\r\n3,0,0,0\r\n"),
             log.left(60));
    QCOMPARE(ReadBytes(folder + "/vxset.ini"), Star::SettingsFileBytes(Settings(70)));
    QStringList expected = {kWeightLogFile, Star::kSettingsFile, kHistoryFile, kLogInfoFile};
    if (linked) expected << QString::fromLatin1(name);
    expected.sort();
    QCOMPARE(NamesIn(folder), expected);
    if (linked) {
        QCOMPARE(NamesIn(folder + '/' + name), QStringList{QStringLiteral("real.csv")});
        struct stat st {};
        QVERIFY(::lstat((folder + "/hwdata.csv").constData(), &st) == 0 && S_ISLNK(st.st_mode));
    }
}

void TestSpecialFiles::historyRefusedRecordingStands_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("link");
    QTest::newRow("FIFO") << int(Special::Fifo) << false;
    QTest::newRow("FIFO behind a link") << int(Special::Fifo) << true;
    QTest::newRow("socket") << int(Special::Socket) << false;
    QTest::newRow("folder") << int(Special::Folder) << false;
    QTest::newRow("character device") << int(Special::CharDevice) << false;
}

// A history that is not a regular file is neither opened nor replaced, and never blocks the
// recording: hwdata.csv takes today's entry and the warning says why the history did not.
void TestSpecialFiles::historyRefusedRecordingStands() {
    QFETCH(int, kind);
    QFETCH(bool, link);
    ScopedCurrentDir dir;
    const QByteArray old = DaysLogFile({{"2024/03/30", "170", "61.5"}});
    QVERIFY(WriteFile(kWeightLogFile, old));
    const QString node = link ? QStringLiteral("node") : kHistoryFile;
    if (!MakeSpecial(dir.File(node), Special(kind))) {
        if (errno == EPERM) QSKIP("mknod is not permitted for this user (tested as root in CI)");
        QFAIL(qPrintable(QStringLiteral("cannot make %1: %2").arg(node, strerror(errno))));
    }
    if (link) QVERIFY(QFile::link(node, dir.File(kHistoryFile)));
    std::unique_ptr<FifoWatcher> watcher;
    if (kind == int(Special::Fifo)) {
        watcher = std::make_unique<FifoWatcher>(dir.File(kHistoryFile));
        QVERIFY2(watcher->Blocked(), "the FIFO's writer waits for a reader");
    }
    const std::map<QString, QString> before = Entries(dir.Path());

    RecordOutcome out;
    {
        HangGuard guard;
        out = Record(Analysed(170, 62));
    }
    QCOMPARE(out.Text, kRecorded);
    QVERIFY(!out.HistoryRecorded);
    QCOMPARE(out.HistoryWarning,
             QStringLiteral("無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                            "今天的資料已登錄在 hwdata.csv，歷史紀錄維持原狀。\r\n"
                            "原因：hwhistory.csv 不是一般檔案"));
    QVERIFY(
        ReadFile(kWeightLogFile).startsWith("1,2024/03/31,170,62\r\n2,2024/03/30,170,61.5\r\n"));
    std::map<QString, QString> after = Entries(dir.Path());
    after.erase(kWeightLogFile);
    std::map<QString, QString> expected = before;
    expected.erase(kWeightLogFile);
    QCOMPARE(after, expected);
    if (watcher) QVERIFY2(watcher->NeverOpened(), "the FIFO was opened");
}

QTEST_GUILESS_MAIN(TestSpecialFiles)
#include "tst_specialfiles.moc"
