// SPDX-License-Identifier: GPL-3.0-or-later
// The platform the program starts on: X11 where an X server is named and the user chose none.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindow/PlatformChoice.h"

// Checks the choice of platform on two levels. The first pair of methods calls PreferredPlatform
// with plain values, one row for each combination of environment, display and arguments. The
// second pair starts the built program in a session where no display server can be reached and
// works out from the order of Qt's messages on stderr which plugin it tried first. The test's own
// main is the guiless one, so the test needs no display itself.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void preferred_data();
    void preferred();
    void programTriesX11First_data();
    void programTriesX11First();
};

void TestPlatform::preferred_data() {
    QTest::addColumn<QByteArray>("qpaPlatform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    // Qt takes a list with semicolons as platforms to try in that order. An empty expected value
    // in the rows below means that PreferredPlatform leaves the choice as it is.
    const QByteArray x11 = "xcb;wayland";
    QTest::newRow("X server named, nothing chosen")
        << QByteArray() << QByteArray(":0") << QStringList() << x11;
    QTest::newRow("empty QT_QPA_PLATFORM counts as unset")
        << QByteArray("") << QByteArray(":1") << QStringList() << x11;
    QTest::newRow("no X server: Qt chooses")
        << QByteArray() << QByteArray() << QStringList() << QByteArray();
    QTest::newRow("QT_QPA_PLATFORM=wayland kept")
        << QByteArray("wayland") << QByteArray(":0") << QStringList() << QByteArray();
    QTest::newRow("-platform wayland kept")
        << QByteArray() << QByteArray(":0") << QStringList{"-platform", "wayland"} << QByteArray();
    QTest::newRow("--platform wayland kept")
        << QByteArray() << QByteArray(":0") << QStringList{"--platform", "wayland"} << QByteArray();
    QTest::newRow("other Qt options leave the choice")
        << QByteArray() << QByteArray(":0") << QStringList{"-style", "Fusion"} << x11;
}

void TestPlatform::preferred() {
    QFETCH(QByteArray, qpaPlatform);
    QFETCH(QByteArray, display);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    QCOMPARE(PreferredPlatform(qpaPlatform, display, arguments), expected);
}

void TestPlatform::programTriesX11First_data() {
    QTest::addColumn<QString>("qpaPlatform");  // empty: unset
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("x11");
    QTest::newRow("Wayland session, DISPLAY set") << QString() << QStringList() << true;
    QTest::newRow("QT_QPA_PLATFORM=wayland") << "wayland" << QStringList() << false;
    QTest::newRow("-platform wayland") << QString() << QStringList{"-platform", "wayland"} << false;
}

// A Wayland session with XWayland, where neither server answers: the program's first attempt
// shows in what Qt reports. Qt alone tries Wayland first in such a session.
void TestPlatform::programTriesX11First() {
    QFETCH(QString, qpaPlatform);
    QFETCH(QStringList, arguments);
    QFETCH(bool, x11);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed first, so that a value inherited from the shell running the tests cannot decide a
    // row that leaves it unset.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!qpaPlatform.isEmpty()) env.insert(QStringLiteral("QT_QPA_PLATFORM"), qpaPlatform);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // Wayland looks up a relative socket name in this folder. It is new and empty, so a compositor
    // running on the tester's desktop is not found.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("vornix-no-such-socket"));
    env.insert(QStringLiteral("DISPLAY"), tmp.filePath(QStringLiteral("no-such-x-server:0")));
    env.insert(QStringLiteral("HOME"), tmp.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(tmp.path());
    process.start(QStringLiteral(VX_VORNIX_BINARY), arguments);
    QVERIFY(process.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // The program is meant to fail here. An abort inside Qt counts as well as a non-zero exit
    // code; only a normal exit with 0 fails the test.
    QVERIFY2(process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0,
             qPrintable(err));
    // Qt reports each plugin it tries, in turn.
    const qsizetype xcb = err.indexOf(QLatin1String("qt.qpa.xcb"));
    // With qt6-wayland its plugin fails to connect, without it the plugin is missing.
    qsizetype wl = -1;
    // The earlier of the two marks counts: found at 300 and 120, they leave 120. With neither in
    // the output it stays -1.
    for (const char* mark : {"wl_display", "\"wayland\""}) {
        const qsizetype at = err.indexOf(QLatin1String(mark));
        if (at >= 0 && (wl < 0 || at < wl)) wl = at;
    }
    // No mention of xcb gives false, whatever Wayland did. Found at 40 with Wayland at 200, or
    // with no Wayland mark, xcb gives true.
    const bool x11First = xcb >= 0 && (wl < 0 || xcb < wl);
    QVERIFY2(x11First == x11, qPrintable(err));
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
