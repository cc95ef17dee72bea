// SPDX-License-Identifier: GPL-3.0-or-later
// The window icon and the desktop entry's start command.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/GuiTest.h"
#include "widgets/Icon.h"

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void iconSizes_data();
    void iconSizes();
    void iconColours();
    void wrapperFolder_data();
    void wrapperFolder();
};

void TestDesktop::iconSizes_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16 px, title bars") << 16;
    QTest::newRow("32 px") << 32;
    QTest::newRow("48 px") << 48;
    QTest::newRow("64 px, the largest kept") << 64;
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
    QVERIFY(qAlpha(image.pixel(0, 0)) < 64);
}

// Red and blue swapped by a wrong byte order would turn the blue tile orange.
void TestDesktop::iconColours() {
    const QList<QSize> sizes = VornixIcon().availableSizes();
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    const QImage image = VornixIcon().pixmap(QSize(64, 64)).toImage();
    const QRgb tile = image.pixel(5, 32);
    QVERIFY2(qBlue(tile) > qRed(tile) + 60, "background tile is not blue");
    const QRgb dot = image.pixel(44, 27);
    QVERIFY2(qRed(dot) > qBlue(dot) + 100, "newest dot is not orange");
}

void TestDesktop::wrapperFolder_data() {
    QTest::addColumn<QString>("xdgDataHome");  // "@" stands for the temporary folder
    QTest::addColumn<QString>("expected");     // relative to the temporary folder
    QTest::newRow("XDG_DATA_HOME unset") << QString() << "home/.local/share/vornix";
    QTest::newRow("XDG_DATA_HOME absolute") << "@/data"
                                            << "data/vornix";
    QTest::newRow("XDG_DATA_HOME relative, ignored") << "data"
                                                     << "home/.local/share/vornix";
    QTest::newRow("folder name with a blank") << "@/my data"
                                              << "my data/vornix";
}

// The menu's command starts the program in the user's data folder, creating it.
void TestDesktop::wrapperFolder() {
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("home")));
    const QString wrapper = tmp.filePath(QStringLiteral("bin/vornix-desktop"));
    QVERIFY(QFile::copy(QStringLiteral(VX_DESKTOP_WRAPPER), wrapper));
    // A stand-in for the program beside it: reports where it was started and its arguments.
    QFile fake(tmp.filePath(QStringLiteral("bin/vornix")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\npwd\necho \"$@\"\n");
    fake.close();
    const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QVERIFY(fake.setPermissions(exec));
    QVERIFY(QFile::setPermissions(wrapper, exec));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), tmp.filePath(QStringLiteral("home")));
    if (xdgDataHome.isNull()) {
        env.remove(QStringLiteral("XDG_DATA_HOME"));
    } else {
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString(xdgDataHome).replace('@', tmp.path()));
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(tmp.path());
    process.start(wrapper, {QStringLiteral("--arg")});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    QVERIFY(lines.size() >= 2);
    const QString folder = QDir(tmp.filePath(expected)).canonicalPath();
    QVERIFY2(!folder.isEmpty(), "the data folder was not created");
    QCOMPARE(QDir(QString::fromLocal8Bit(lines[0])).canonicalPath(), folder);
    QCOMPARE(lines[1], QByteArray("--arg"));
}

VX_GUI_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
