// SPDX-License-Identifier: GPL-3.0-or-later
// The window icon, and the desktop entry's start: the command, the user's data folder, and
// what the user sees when that folder cannot be used.
#include <cerrno>
#include <functional>
#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindow/DesktopFolder.h"
#include "support/GuiTest.h"
#include "support/Unprivileged.h"
#include "widgets/Icon.h"

namespace {

// HOME and XDG_DATA_HOME as bytes (null: unset) for as long as this lives; the current
// folder comes back too.
class ScopedEnvironment {
public:
    // The initialisers run before the body, so the old values are saved before Set overwrites
    // them. The two flags are kept because an empty value alone does not tell a variable set to
    // nothing from one that was unset.
    ScopedEnvironment(const QByteArray& home, const QByteArray& xdg)
        : m_home(qgetenv("HOME")),
          m_hadHome(qEnvironmentVariableIsSet("HOME")),
          m_xdg(qgetenv("XDG_DATA_HOME")),
          m_hadXdg(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          m_dir(QDir::currentPath()) {
        Set("HOME", home);
        Set("XDG_DATA_HOME", xdg);
    }
    ~ScopedEnvironment() {
        // A variable that was unset before gets a null array, which Set turns back into unset
        // rather than into an empty value.
        Set("HOME", m_hadHome ? m_home : QByteArray());
        Set("XDG_DATA_HOME", m_hadXdg ? m_xdg : QByteArray());
        QDir::setCurrent(m_dir);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Null and empty differ here: QByteArray() removes the variable, QByteArray("") sets it to an
    // empty string. The rows of folderEntered_data rely on that to test both cases.
    static void Set(const char* name, const QByteArray& value) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    QByteArray m_home;
    bool m_hadHome;
    QByteArray m_xdg;
    bool m_hadXdg;
    QString m_dir;
};

using Unprivileged::DropToNobody;

// `body` run as nobody in a child, its problem sent back through a pipe.
std::optional<DesktopFolder::Problem> AsNobody(
    const std::function<std::optional<DesktopFolder::Problem>()>& body) {
    // The pipe has to exist before the fork, so that parent and child each hold both ends and can
    // close the one they do not use.
    int pipeFds[2];
    // A failed pipe comes back as a problem with an impossible folder name, which the caller's
    // comparison of folders then shows.
    if (::pipe(pipeFds) != 0) return DesktopFolder::Problem{QStringLiteral("<pipe>"), {}};
    const pid_t pid = ::fork();
    // The rights are dropped in a child because the test process itself must stay root for the
    // cases after this one. The child leaves through _exit, so it neither returns into the test
    // function nor runs the exit handlers it shares with the parent. Its exit status says whether
    // there was a problem: 0 for one, 1 for none.
    if (pid == 0) {
        ::close(pipeFds[0]);
        DropToNobody();
        const auto problem = body();
        // One line for the folder, then the reason: "/home/u/x" and "denied" travel as
        // "/home/u/x\ndenied".
        const QByteArray said =
            problem ? (problem->Folder + QLatin1Char('\n') + problem->Reason).toUtf8() : "";
        const ssize_t ignored = ::write(pipeFds[1], said.constData(), std::size_t(said.size()));
        (void)ignored;
        ::_exit(problem ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // The parent has closed its own writing end by now; with that still open, read would wait for
    // ever instead of returning 0 once the child is gone. Reading to the end comes before waitpid,
    // so a child with much to say cannot block on a full pipe while the parent waits for it.
    QByteArray said;
    char buffer[1024];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) said.append(buffer, got);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal counts as "no problem" too, which a caller expecting one reports
    // as a failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    const QString text = QString::fromUtf8(said);
    // Section 0 is the text before the first line break; the second call takes everything after
    // it, so a reason of several lines stays whole.
    return DesktopFolder::Problem{text.section(QLatin1Char('\n'), 0, 0),
                                  text.section(QLatin1Char('\n'), 1)};
}

}  // namespace

// Three things are tested at different depths. The icon is examined pixel by pixel. DesktopFolder
// is called in this process, with HOME and XDG_DATA_HOME replaced by ScopedEnvironment. The
// wrapper script is started as a real process, once with a small script in the program's place and
// once with the program itself. The cases that need an unwritable folder give up root first, since
// root is not stopped by permission bits.
class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void iconSizes_data();
    void iconSizes();
    void iconColours();
    void wrapperPassesTheOption();
    void folderEntered_data();
    void folderEntered();
    void folderProblem_data();
    void folderProblem();
    void problemBox();
    void launcherOnUnwritableHome_data();
    void launcherOnUnwritableHome();
};

void TestDesktop::iconSizes_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16 px, title bars") << 16;
    QTest::newRow("32 px") << 32;
    QTest::newRow("48 px") << 48;
    QTest::newRow("64 px, the largest kept") << 64;
    // 24 and 128 are not among the sizes iconColours finds in the icon. A QIcon may hand back a
    // smaller pixmap than the one asked for, so these rows make sure that the full size comes out.
    QTest::newRow("24 px, scaled down from 32") << 24;
    QTest::newRow("128 px, scaled up from 64") << 128;
}

void TestDesktop::iconSizes() {
    QFETCH(int, size);
    const QIcon icon = VornixIcon();
    QVERIFY(!icon.isNull());
    const QPixmap pm = icon.pixmap(QSize(size, size));
    QCOMPARE(pm.size() * pm.devicePixelRatio(), QSize(size, size));
    const QImage image = pm.toImage();
    // Something is drawn in the middle, nothing in the rounded-off corner.
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    // The limit is 64 of 255 and not 0, which leaves room for the soft edge of the rounding, most
    // of all at 16 px.
    QVERIFY(qAlpha(image.pixel(0, 0)) < 64);
}

// Red and blue swapped by a wrong byte order would turn the blue tile orange.
void TestDesktop::iconColours() {
    const QList<QSize> sizes = VornixIcon().availableSizes();
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    const QImage image = VornixIcon().pixmap(QSize(64, 64)).toImage();
    // The points are picked for the 64 px picture: (5, 32) lies near the left edge at half height,
    // on the tile, and (44, 27) on the dot. The margins of 60 and 100 allow small changes of
    // shade, while swapped channels would turn both comparisons round.
    const QRgb tile = image.pixel(5, 32);
    QVERIFY2(qBlue(tile) > qRed(tile) + 60, "background tile is not blue");
    const QRgb dot = image.pixel(44, 27);
    QVERIFY2(qRed(dot) > qBlue(dot) + 100, "newest dot is not orange");
}

// The menu's command is the program with --desktop, whatever it is given besides.
void TestDesktop::wrapperPassesTheOption() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString wrapper = tmp.filePath(QStringLiteral("vornix-desktop"));
    QVERIFY(QFile::copy(QStringLiteral(VX_DESKTOP_WRAPPER), wrapper));
    // A stand-in for the program beside it: reports where it was started and its arguments.
    QFile fake(tmp.filePath(QStringLiteral("vornix")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // The brackets show where each argument begins and ends: had the wrapper split "two words",
    // two lines "[two]" and "[words]" would come out.
    fake.write("#!/bin/sh\npwd\nfor a in \"$@\"; do echo \"[$a]\"; done\n");
    // Closing writes the buffered script out, and it must happen before the start: Linux refuses
    // to execute a file that is still open for writing.
    fake.close();
    const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QVERIFY(fake.setPermissions(exec));
    QVERIFY(QFile::setPermissions(wrapper, exec));
    QProcess process;
    process.setWorkingDirectory(tmp.path());
    process.start(wrapper, {QStringLiteral("--arg"), QStringLiteral("two words")});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    // One line from pwd, three arguments, and the empty piece that split leaves after the last
    // line break.
    QCOMPARE(lines.size(), 5);
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, which pwd may or may not resolve.
    QCOMPARE(QDir(QString::fromLocal8Bit(lines[0])).canonicalPath(),
             QDir(tmp.path()).canonicalPath());
    QCOMPARE(lines.mid(1, 3), (QList<QByteArray>{"[--desktop]", "[--arg]", "[two words]"}));
}

void TestDesktop::folderEntered_data() {
    QTest::addColumn<QByteArray>("home");         // "@" stands for the temporary folder
    QTest::addColumn<QByteArray>("xdgDataHome");  // null: unset
    QTest::addColumn<QByteArray>("expected");     // relative to the temporary folder
    QTest::newRow("XDG_DATA_HOME unset")
        << QByteArray("@/home") << QByteArray() << QByteArray("home/.local/share/vornix");
    QTest::newRow("XDG_DATA_HOME empty")
        << QByteArray("@/home") << QByteArray("") << QByteArray("home/.local/share/vornix");
    QTest::newRow("XDG_DATA_HOME absolute")
        << QByteArray("@/home") << QByteArray("@/data") << QByteArray("data/vornix");
    QTest::newRow("XDG_DATA_HOME relative, ignored")
        << QByteArray("@/home") << QByteArray("data") << QByteArray("home/.local/share/vornix");
    QTest::newRow("folder name with a blank")
        << QByteArray("@/home") << QByteArray("@/my data") << QByteArray("my data/vornix");
    // The last two rows hold raw bytes that are no valid UTF-8, to show that the folder name gets
    // from the environment to the file system unchanged.
    QTest::newRow("HOME not valid UTF-8") << QByteArray("@/\xc5\xe9\xad\xab") << QByteArray()
                                          << QByteArray("\xc5\xe9\xad\xab/.local/share/vornix");
    QTest::newRow("XDG_DATA_HOME not valid UTF-8")
        << QByteArray("@/home") << QByteArray("@/caf\xe9") << QByteArray("caf\xe9/vornix");
}

// The program finds the user's data folder, creates what is missing of it, and works there.
void TestDesktop::folderEntered() {
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, xdgDataHome);
    QFETCH(QByteArray, expected);
    QTemporaryDir tmp;
    const QByteArray base = QFile::encodeName(tmp.path());
    home.replace('@', base);
    // The plain system call takes the name as bytes; a way through QString could change the names
    // that are not UTF-8. Only the home is made here, the rest is left to Enter.
    QVERIFY(::mkdir(home.constData(), 0755) == 0);
    // A null value is passed on untouched, or the "unset" row would turn into the "empty" one. The
    // object is declared after tmp and so destroyed before it: the process leaves the folder
    // before QTemporaryDir removes it.
    const ScopedEnvironment env(
        home, xdgDataHome.isNull() ? xdgDataHome : xdgDataHome.replace('@', base));
    const auto problem = DesktopFolder::Enter();
    QVERIFY2(!problem, qPrintable(problem ? problem->Folder + ": " + problem->Reason : QString()));
    // getcwd gives the bytes as the system has them, which QDir::currentPath would first decode.
    char here[4096];
    QVERIFY(::getcwd(here, sizeof here));
    QCOMPARE(QByteArray(here), base + '/' + expected);
    // Takes the first part of the expected path, "data" for "data/vornix", and removes that tree
    // by its byte name, so that no undecodable name is left for QTemporaryDir to clean up.
    TestFiles::RemoveTree(base + '/' + expected.left(expected.indexOf('/')));
}

void TestDesktop::folderProblem_data() {
    // The setup strings are matched word for word in folderProblem; one without a branch there
    // would leave a healthy home and no problem to find.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("folder");  // named in the box; "@" the temporary folder
    QTest::addColumn<QString>("reason");     // in the program's words, whatever the locale
    QTest::newRow("XDG_DATA_HOME is a file")
        << "xdg file" << QByteArray("@/file/vornix") << QStringLiteral("路徑中有一項不是資料夾");
    QTest::newRow("HOME missing") << "home missing" << QByteArray("@/gone/.local/share/vornix")
                                  << QStringLiteral("找不到檔案或資料夾");
    QTest::newRow("HOME is a file") << "home file" << QByteArray("@/file/.local/share/vornix")
                                    << QStringLiteral("路徑中有一項不是資料夾");
    QTest::newRow("HOME unset") << "home unset" << QByteArray("~/.local/share/vornix")
                                << QStringLiteral("環境變數 HOME 未設定");
    QTest::newRow("HOME read-only") << "home read-only" << QByteArray("@/home/.local/share/vornix")
                                    << QStringLiteral("沒有存取權限");
    QTest::newRow("data folder is a file")
        << "data file" << QByteArray("@/home/.local/share/vornix")
        << QStringLiteral("路徑中有一項不是資料夾");
}

// Nothing is made up in place of a broken home: the problem names the folder and the
// system's reason, and the current folder stays where it was.
void TestDesktop::folderProblem() {
    QFETCH(QString, setup);
    QFETCH(QByteArray, folder);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    const QByteArray base = QFile::encodeName(tmp.path());
    folder.replace('@', base);
    QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("home")));
    QVERIFY(TestFiles::WriteFile(tmp.filePath(QStringLiteral("file")), "x"));
    QByteArray home = base + "/home";
    // Null, so XDG_DATA_HOME is unset in all rows but "xdg file", and the folder is derived from
    // HOME.
    QByteArray xdg;
    if (setup == "xdg file") xdg = base + "/file";
    if (setup == "home missing") home = base + "/gone";
    if (setup == "home file") home = base + "/file";
    // clear() makes the array null, which ScopedEnvironment takes as unset. The expected folder
    // then starts with "~", and having no "@" it passes the replacement above unchanged.
    if (setup == "home unset") home.clear();
    // Here the parents exist and the last part of the path is a regular file, where the "home
    // file" row breaks off at the first part.
    if (setup == "data file") {
        QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("home/.local/share")));
        QVERIFY(
            TestFiles::WriteFile(tmp.filePath(QStringLiteral("home/.local/share/vornix")), "x"));
    }
    const bool readOnly = setup == "home read-only";
    // 0555 lets the folder be read and entered, but nothing be created in it.
    if (readOnly) QVERIFY(::chmod((base + "/home").constData(), 0555) == 0);
    const ScopedEnvironment env(home, xdg);
    const QString before = QDir::currentPath();

    // Root writes into a read-only folder: that case runs as nobody, in a child.
    std::optional<DesktopFolder::Problem> problem;
    if (readOnly && ::geteuid() == 0) {
        // QTemporaryDir makes its folder for the owner alone. Unless it is opened, nobody would
        // already be refused there and the read-only home would not be what is tested.
        QVERIFY(::chmod(base.constData(), 0755) == 0);
        problem = AsNobody([] { return DesktopFolder::Enter(); });
    } else {
        problem = DesktopFolder::Enter();
    }
    QVERIFY(problem);
    QCOMPARE(QFile::encodeName(problem->Folder), folder);
    QCOMPARE(problem->Reason, reason);
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("gone"))));
    // The "data file" setup made home/.local itself; in the other rows its presence would mean
    // that Enter had created something before giving up.
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("home/.local"))) ||
            setup == "data file");
    ::chmod((base + "/home").constData(), 0755);
}

// The box names the folder and the reason, in the program's words.
void TestDesktop::problemBox() {
    bool shown = false;
    // The handler is set before Report is called, because Report returns only once its box is
    // closed, and accept() in the handler does that.
    GuiTest::OnNextModal([&](QWidget* modal) {
        shown = true;
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("說明"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->text(), QStringLiteral("無法建立或進入資料夾 /home/u/.local/share/vornix\n"
                                             "原因：沒有存取權限\nVornix 無法啟動!!"));
        box->accept();
    });
    DesktopFolder::Report(
        {QStringLiteral("/home/u/.local/share/vornix"), QStringLiteral("沒有存取權限")});
    // Without this, a Report that opened no box would pass, as none of the checks in the handler
    // would have run.
    QVERIFY(shown);
}

void TestDesktop::launcherOnUnwritableHome_data() {
    QTest::addColumn<bool>("xdgFile");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("reason");
    // Four rows, two for each locale. The expected reason is the same in both locales, which is
    // the point: it must not come from the system's translated messages.
    for (const char* lang : {"C.UTF-8", "en_US.UTF-8"}) {
        QTest::addRow("home read-only, LANG=%s", lang)
            << false << QString::fromLatin1(lang) << QStringLiteral("沒有存取權限");
        QTest::addRow("XDG_DATA_HOME a file, LANG=%s", lang)
            << true << QString::fromLatin1(lang) << QStringLiteral("路徑中有一項不是資料夾");
    }
}

// The installed command on a home it cannot write, or with XDG_DATA_HOME set to a file: the
// program stops at its box (offscreen no one can close it, so it still runs), says why on
// stderr in its own words whatever the locale, and writes nothing.
void TestDesktop::launcherOnUnwritableHome() {
    QFETCH(bool, xdgFile);
    QFETCH(QString, lang);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    // As in folderProblem, the folder must be open to others, since the command may run as nobody.
    // The files below get read and execute rights for others for the same reason.
    QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0755) == 0);
    QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("home")));
    const QString wrapper = tmp.filePath(QStringLiteral("bin/vornix-desktop"));
    QVERIFY(QFile::copy(QStringLiteral(VX_DESKTOP_WRAPPER), wrapper));
    QVERIFY(QFile::setPermissions(
        wrapper, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // A copy, not a link: the user the test drops to may not enter the build folder (the
    // package build's is private to root).
    const QString program = tmp.filePath(QStringLiteral("bin/vornix"));
    QVERIFY(QFile::copy(QStringLiteral(VX_PROGRAM), program));
    QVERIFY(QFile::setPermissions(
        program, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const QString home = tmp.filePath(QStringLiteral("home"));
    // Nobody gets write access here, the owner included, so the home is unwritable for an ordinary
    // user running the tests as well as for the user that root drops to.
    QVERIFY(QFile::setPermissions(
        home, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    // The wrapper doubles as the regular file that XDG_DATA_HOME points to. A file of its own
    // would show up in the listing of the temporary folder at the end.
    const QString file = tmp.filePath(QStringLiteral("bin/vornix-desktop"));
    if (xdgFile) env.insert(QStringLiteral("XDG_DATA_HOME"), file);
    env.insert(QStringLiteral("LANG"), lang);
    // LC_ALL overrides LANG and the other LC_ variables, so a value inherited from the caller must
    // not remain. LOCPATH tells glibc where to find the locales, so en_US need not be installed.
    env.insert(QStringLiteral("LC_ALL"), lang);
    env.insert(QStringLiteral("LOCPATH"), QStringLiteral(VX_LOCALE_DIR));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(tmp.path());
    // The modifier runs in the child between fork and exec: the wrapper and the program start
    // without root's rights and the test process keeps its own.
    if (::geteuid() == 0) process.setChildProcessModifier([] { DropToNobody(); });
    process.start(wrapper, {});
    QVERIFY(process.waitForStarted());
    // Gives the program time to fail and reach its box. One that quits on the error is no longer
    // running when the state is read.
    QTest::qWait(1500);
    const bool atItsBox = process.state() == QProcess::Running;
    // The process is ended before anything is checked, because a failing check returns from the
    // function at once. Waiting for the end also brings in the rest of stderr.
    process.kill();
    process.waitForFinished();
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(atItsBox, qPrintable(said));
    const QString line = QStringLiteral("vornix: %1/vornix: %2\n")
                             .arg(xdgFile ? file : home + QStringLiteral("/.local/share"), reason);
    QVERIFY2(said.contains(line), qPrintable(said));
    // Hidden entries have to be listed too, or a stray .local would go unnoticed.
    QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("bin"), QStringLiteral("home")}));
    // Gives the owner the right to write back before QTemporaryDir clears the folder.
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

VX_GUI_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
