#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/SafeFile.h"
#include "support/TestFiles.h"

namespace {

using TestFiles::ReadFile;

void Write(const QString& path, const QByteArray& bytes) {
    QVERIFY(TestFiles::WriteFile(path, bytes));
}

}  // namespace

class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    void writeCreatesAndReplaces();
    void writeFailsWithoutTouchingTheOld();
    void readLines_data();
    void readLines();
    void readBoundsHugeFiles();
    void readMissingOrFolder();
};

void TestSafeFile::writeCreatesAndReplaces() {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.csv");
    QVERIFY(SafeFile::WriteWhole(path, "first\r\n"));
    QCOMPARE(ReadFile(path), QByteArray("first\r\n"));
    QVERIFY(SafeFile::WriteWhole(path, "x"));
    QCOMPARE(ReadFile(path), QByteArray("x"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.csv"});
}

void TestSafeFile::writeFailsWithoutTouchingTheOld() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("taken"));
    QVERIFY(!SafeFile::WriteWhole(dir.filePath("taken"), "data"));
    QVERIFY(QFileInfo(dir.filePath("taken")).isDir());
    QVERIFY(!SafeFile::WriteWhole(dir.filePath("missing/a.csv"), "data"));
}

void TestSafeFile::readLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxLineBytes");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << 30 << 1024 << QList<QByteArray>{"a", "b"};
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << 30 << 1024 << QList<QByteArray>{"a", "b"};
    QTest::newRow("no end on last")
        << QByteArray("a\r\nb") << 30 << 1024 << QList<QByteArray>{"a", "b"};
    QTest::newRow("empty lines kept")
        << QByteArray("\r\n\r\nc\r\n") << 30 << 1024 << QList<QByteArray>{"", "", "c"};
    QTest::newRow("lone CR is data")
        << QByteArray("a\rb\r\n") << 30 << 1024 << QList<QByteArray>{"a\rb"};
    QTest::newRow("only the first lines")
        << QByteArray("1\n2\n3\n4\n") << 2 << 1024 << QList<QByteArray>{"1", "2"};
    QTest::newRow("long line cut, next line kept")
        << QByteArray("abcdefgh\r\nxy\r\n") << 30 << 3 << QList<QByteArray>{"abc", "xy"};
    QTest::newRow("empty file") << QByteArray() << 30 << 1024 << QList<QByteArray>{};
    QTest::newRow("bytes kept") << QByteArray("\xa4\xa4,\0x", 5) << 30 << 1024
                                << QList<QByteArray>{QByteArray("\xa4\xa4,\0x", 5)};
}

void TestSafeFile::readLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxLines);
    QFETCH(int, maxLineBytes);
    QFETCH(QList<QByteArray>, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    Write(path, bytes);
    const auto lines = SafeFile::ReadLeadingLines(path, {maxLines, maxLineBytes, 64 * 1024});
    QVERIFY(lines.has_value());
    QCOMPARE(QList<QByteArray>(lines->begin(), lines->end()), expected);
}

void TestSafeFile::readBoundsHugeFiles() {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, '7');
        for (int i = 0; i < 20; ++i) f.write(block);
    }
    const auto lines = SafeFile::ReadLeadingLines(path, {30, 1024, 64 * 1024});
    QVERIFY(lines.has_value());
    QCOMPARE(lines->size(), std::size_t(1));
    QCOMPARE(lines->front().size(), 1024);
}

void TestSafeFile::readMissingOrFolder() {
    QTemporaryDir dir;
    QVERIFY(!SafeFile::ReadLeadingLines(dir.filePath("none"), {30}).has_value());
    QVERIFY(!SafeFile::Exists(dir.filePath("none")));
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(SafeFile::Exists(dir.filePath("folder")));
    QVERIFY(!SafeFile::ReadLeadingLines(dir.filePath("folder"), {30}).has_value());
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
