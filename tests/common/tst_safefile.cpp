// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/SafeFile.h"
#include "support/TestFiles.h"

namespace {

using TestFiles::ReadFile;

// Checks whole-file writing, reading of leading lines under limits, and telling kinds of path
// apart, all on real files. Each test works in its own QTemporaryDir, which is deleted with its
// contents at the end of the method, so no test depends on another. The reading tests first put
// exact bytes on disk with this helper or with QFile, then compare the lines that come back, or
// check that nothing comes back.
void Write(const QString& path, const QByteArray& bytes) {
    // QVERIFY returns only from the function it stands in: a failure here marks the test as
    // failed, but the calling test method carries on.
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
    // The second content is shorter than the first, so bytes left over from the old file would
    // show in the comparison.
    QVERIFY(SafeFile::WriteWhole(path, "x"));
    QCOMPARE(ReadFile(path), QByteArray("x"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.csv"});
}

void TestSafeFile::writeFailsWithoutTouchingTheOld() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("taken"));
    // The target is an existing folder, which must be neither replaced nor removed. Further down,
    // a missing parent folder makes the write fail too.
    QVERIFY(!SafeFile::WriteWhole(dir.filePath("taken"), "data"));
    QVERIFY(QFileInfo(dir.filePath("taken")).isDir());
    QVERIFY(!SafeFile::WriteWhole(dir.filePath("missing/a.csv"), "data"));
}

void TestSafeFile::readLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << 30 << QList<QByteArray>{"a", "b"};
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << 30 << QList<QByteArray>{"a", "b"};
    QTest::newRow("no end on last") << QByteArray("a\r\nb") << 30 << QList<QByteArray>{"a", "b"};
    QTest::newRow("empty lines kept")
        << QByteArray("\r\n\r\nc\r\n") << 30 << QList<QByteArray>{"", "", "c"};
    QTest::newRow("lone CR ends a line")
        << QByteArray("a\rb\r\n") << 30 << QList<QByteArray>{"a", "b"};
    QTest::newRow("CR only") << QByteArray("a\rb\r\rd\r") << 30
                             << QList<QByteArray>{"a", "b", "", "d"};
    // LF ends "a", and the CR after it ends an empty line, because only CR followed by LF counts
    // as a pair.
    QTest::newRow("LF CR is two ends")
        << QByteArray("a\n\rb") << 30 << QList<QByteArray>{"a", "", "b"};
    // The first CR ends "a"; the second pairs with the LF and ends an empty line.
    QTest::newRow("CR CR LF is two ends")
        << QByteArray("a\r\r\nb") << 30 << QList<QByteArray>{"a", "", "b"};
    QTest::newRow("only the first lines")
        << QByteArray("1\n2\n3\n4\n") << 2 << QList<QByteArray>{"1", "2"};
    QTest::newRow("long line read whole, next line kept")
        << QByteArray(3000, 'x') + "\r\nxy\r\n"
        << 30 << QList<QByteArray>{QByteArray(3000, 'x'), "xy"};
    // The reader takes 64 KiB at a time: a CR LF split between two reads is one line end.
    QTest::newRow("CR LF across a read")
        << QByteArray(65535, 'a') + "\r\nb" << 30 << QList<QByteArray>{QByteArray(65535, 'a'), "b"};
    // 65535 letters and the CR fill the 65536 bytes of the first read. The next read starts with
    // "b", which must be kept, since only an LF there would belong to the CR.
    QTest::newRow("CR last in a read, then data")
        << QByteArray(65535, 'a') + "\rb" << 30 << QList<QByteArray>{QByteArray(65535, 'a'), "b"};
    // An empty file is read successfully and has no lines, which is different from a file that
    // cannot be read.
    QTest::newRow("empty file") << QByteArray() << 30 << QList<QByteArray>{};
    // The length is passed because the bytes include a zero, where a plain C string would end.
    QTest::newRow("bytes kept") << QByteArray("\xa4\xa4,\0x", 5) << 30
                                << QList<QByteArray>{QByteArray("\xa4\xa4,\0x", 5)};
}

void TestSafeFile::readLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxLines);
    QFETCH(QList<QByteArray>, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    Write(path, bytes);
    const auto lines = SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(maxLines));
    QVERIFY(lines.has_value());
    QCOMPARE(QList<QByteArray>(lines->begin(), lines->end()), expected);
}

// Lines that would need more than the bound refuse the file instead of being cut; lines
// within it are read whatever follows them.
void TestSafeFile::readBoundsHugeFiles() {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge");
    {
        // The inner block closes the file, so that buffered data is on disk before it is read
        // below.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\r\n2\r\n");
        // Twenty blocks of 1 MiB without a line end make a third line of 20 MiB. Asking for 30
        // lines runs into it, while asking for 2 is satisfied before it.
        const QByteArray block(1 << 20, '7');
        for (int i = 0; i < 20; ++i) f.write(block);
    }
    QVERIFY(!SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(30)).has_value());
    const auto two = SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(2));
    QVERIFY(two.has_value());
    QCOMPARE(QList<QByteArray>(two->begin(), two->end()), (QList<QByteArray>{"1", "2"}));

    // The bound counts the line ends too.
    Write(path, "abcdefgh\r\n");
    // Eight letters with CR LF are 10 bytes, exactly the bound, so the file is accepted.
    QVERIFY(SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(30, 10)).has_value());
    // One more letter makes 11 bytes with the line end, which is over the bound.
    Write(path, "abcdefghi\r\n");
    QVERIFY(!SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(30, 10)).has_value());
    // Ten letters with no line end are again 10 bytes and fit.
    Write(path, "abcdefghij");
    QVERIFY(SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(30, 10)).has_value());
}

void TestSafeFile::readMissingOrFolder() {
    QTemporaryDir dir;
    QVERIFY(!SafeFile::ReadLeadingLines(dir.filePath("none"), SafeFile::ReadLimits(30)));
    QCOMPARE(SafeFile::Probe(dir.filePath("none")), SafeFile::Kind::Missing);
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QCOMPARE(SafeFile::Probe(dir.filePath("folder")), SafeFile::Kind::Refused);
    QVERIFY(!SafeFile::ReadLeadingLines(dir.filePath("folder"), SafeFile::ReadLimits(30)));
    Write(dir.filePath("file"), "x");
    QCOMPARE(SafeFile::Probe(dir.filePath("file")), SafeFile::Kind::Regular);
    // The first argument is the target, which does not exist, and the second is the link. Since
    // the link itself is there, the path counts as Refused and not as Missing.
    QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling")));
    QCOMPARE(SafeFile::Probe(dir.filePath("dangling")), SafeFile::Kind::Refused);
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
