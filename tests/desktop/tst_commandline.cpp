// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: what ends before the window, run as the built program.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "common/Version.h"

// Runs the built program as a child process with arguments that should make it finish before it
// opens a window, and checks its exit code, both output streams and the files it leaves behind.
// The table gives the arguments and the expected results; the test method prepares an environment
// for each row, starts the program and compares. Accepted options end with 0, and usage errors
// with 2.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void endsBeforeTheWindow_data();
    void endsBeforeTheWindow();
};

void TestCommandLine::endsBeforeTheWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // the whole standard output, or a part of it after "~"
    QTest::addColumn<QString>("err");  // a part of the standard error; empty: none at all

    const QString version = QStringLiteral("vornix " VORNIX_VERSION "\n");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "~Usage: " << QString();
    // Help wins over version. The text "--version" is looked for because the help lists that
    // option, while the version output would not contain it.
    QTest::newRow("-h beside --version: help")
        << QStringList{"-h", "--version"} << 0 << "~--version" << QString();
    QTest::newRow("Qt's own option is accepted")
        << QStringList{"-style", "Fusion", "--version"} << 0 << version << QString();
    QTest::newRow("--bogus") << QStringList{"--bogus"} << 2 << QString()
                             << "vornix: Unknown option 'bogus'.";
    QTest::newRow("argument") << QStringList{"hwdata.csv"} << 2 << QString()
                              << "vornix: Unexpected argument 'hwdata.csv'.";
    QTest::newRow("missing value") << QStringList{"--version", "-platform"} << 2 << QString()
                                   << "Missing value after '-platform'.";
}

// No display, no platform plugin and no file: a window would abort on the missing plugin.
void TestCommandLine::endsBeforeTheWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("cwd")));
    QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("home")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vornix-no-such-platform"));
    // The home and XDG folders point into the temporary folder, so the user's own files play no
    // part and anything written there is found by the last check.
    env.insert(QStringLiteral("HOME"), tmp.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.filePath(QStringLiteral("home/data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("home/config")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(tmp.filePath(QStringLiteral("cwd")));
    process.start(QStringLiteral(VX_VORNIX_BINARY), arguments);
    // This also fails when the program cannot be started or is still running after 10 seconds.
    QVERIFY(process.waitForFinished(10000));
    const QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(process.readAllStandardError());

    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    if (out.startsWith(QLatin1Char('~'))) {
        QVERIFY2(stdOut.contains(out.mid(1)), qPrintable(stdOut));
    } else {
        QCOMPARE(stdOut, out);
    }
    // An empty expectation is strict: even a stray warning on standard error fails the row.
    if (err.isEmpty()) {
        QCOMPARE(stdErr, QString());
    } else {
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        QVERIFY2(stdErr.contains(QStringLiteral("Try 'vornix --help'")), qPrintable(stdErr));
    }
    // Hidden and system entries are included, so that a dot file or a dangling link would be
    // noticed as well.
    const auto entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    QCOMPARE(QDir(tmp.filePath(QStringLiteral("cwd"))).entryList(entries), QStringList());
    QCOMPARE(QDir(tmp.filePath(QStringLiteral("home"))).entryList(entries), QStringList());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
