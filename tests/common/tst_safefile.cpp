// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <cerrno>
#include <clocale>
#include <cstring>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/SafeFile.h"
#include "support/TestFiles.h"

namespace {

using TestFiles::ReadFile;

// The check inside the helper records a failure against the running test but returns only from
// here, so the caller goes on to its next statement.
void Write(const QString& path, const QByteArray& bytes) {
    QVERIFY(TestFiles::WriteFile(path, bytes));
}

}  // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row. Each
// test makes its own QTemporaryDir, removed when it goes out of scope, so no files pass from one
// test to another.
class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    void writeCreatesAndReplaces();
    void writeFailsWithoutTouchingTheOld();
    void readLines_data();
    void readLines();
    void readBoundsHugeFiles();
    void readMissingOrFolder();
    void reasons_data();
    void reasons();
    void readOnlyKept();
    void systemReasonsInChinese_data();
    void systemReasonsInChinese();
};

void TestSafeFile::writeCreatesAndReplaces() {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.csv");
    QVERIFY(SafeFile::WriteWhole(path, "first\r\n"));
    QCOMPARE(ReadFile(path), QByteArray("first\r\n"));
    // One byte over seven: a write that did not drop the old content would leave "irst\r\n" behind
    // the x.
    QVERIFY(SafeFile::WriteWhole(path, "x"));
    QCOMPARE(ReadFile(path), QByteArray("x"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.csv"});
}

void TestSafeFile::writeFailsWithoutTouchingTheOld() {
    QTemporaryDir dir;
    // A folder already holds the target name, so the write must fail and leave it a folder.
    QVERIFY(QDir(dir.path()).mkdir("taken"));
    QVERIFY(!SafeFile::WriteWhole(dir.filePath("taken"), "data"));
    QVERIFY(QFileInfo(dir.filePath("taken")).isDir());
    // The parent folder does not exist, and WriteWhole is expected to fail, not to create it.
    QVERIFY(!SafeFile::WriteWhole(dir.filePath("missing/a.csv"), "data"));
}

void TestSafeFile::readLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxLines");
    // The expected lines carry no line ends. A final end adds no empty line after it: "a\r\nb\r\n"
    // and "a\r\nb" both give a and b.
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
    // Only CR followed by LF is a pair. Here LF ends "a", then CR ends an empty line, leaving "b"
    // as the third.
    QTest::newRow("LF CR is two ends")
        << QByteArray("a\n\rb") << 30 << QList<QByteArray>{"a", "", "b"};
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
    // The counterpart of the row above: the CR again closes the first read, but the next byte is
    // data and must not be swallowed as if it were the LF.
    QTest::newRow("CR last in a read, then data")
        << QByteArray(65535, 'a') + "\rb" << 30 << QList<QByteArray>{QByteArray(65535, 'a'), "b"};
    QTest::newRow("empty file") << QByteArray() << 30 << QList<QByteArray>{};
    // The explicit length 5 keeps the NUL and the x after it; without it the array would stop at
    // the NUL. Bytes above 0x7F must come back undecoded.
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
    // This check returns on failure, so the result is never dereferenced below when it holds no
    // lines.
    QVERIFY(lines.has_value());
    QCOMPARE(QList<QByteArray>(lines->begin(), lines->end()), expected);
}

// Lines that would need more than the bound refuse the file instead of being cut; lines
// within it are read whatever follows them.
void TestSafeFile::readBoundsHugeFiles() {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge");
    {
        // The inner scope closes the file, flushing Qt's write buffer, before anything reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\r\n2\r\n");
        const QByteArray block(1 << 20, '7');
        // Twenty blocks of 1 MiB with no line end make a third line of 20 MiB. Asking for 30 lines
        // has to go through it and is refused; asking for 2 stops before it.
        for (int i = 0; i < 20; ++i) f.write(block);
    }
    QVERIFY(!SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(30)).has_value());
    const auto two = SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(2));
    QVERIFY(two.has_value());
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    QCOMPARE(QList<QByteArray>(two->begin(), two->end()), (QList<QByteArray>{"1", "2"}));

    // The bound counts the line ends too.
    Write(path, "abcdefgh\r\n");
    // Eight letters plus CR LF make exactly 10 bytes, which the bound of 10 still allows. Nine
    // letters plus CR LF make 11 and are refused, while ten letters with no line end fit again.
    QVERIFY(SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(30, 10)).has_value());
    Write(path, "abcdefghi\r\n");
    QVERIFY(!SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(30, 10)).has_value());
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
    // The link itself exists though its target does not, so Probe must answer Refused here, not
    // Missing.
    QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling")));
    QCOMPARE(SafeFile::Probe(dir.filePath("dangling")), SafeFile::Kind::Refused);
}

void TestSafeFile::reasons_data() {
    // The setup word picks the layout that reasons() builds around a.csv; a word it does not test
    // for would build nothing.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("why");
    QTest::addColumn<QString>("text");  // "@" the temporary folder
    QTest::newRow("no folder") << "no folder" << int(FileError::Why::System)
                               << QStringLiteral("找不到檔案或資料夾");
    QTest::newRow("a folder") << "folder" << int(FileError::Why::NotRegular)
                              << QStringLiteral("a.csv 不是一般檔案");
    QTest::newRow("dangling link") << "dangling" << int(FileError::Why::DanglingLink)
                                   << QStringLiteral("連結的目標 @/gone/a.csv 不存在");
    QTest::newRow("dangling chain, the missing end named")
        << "dangling chain" << int(FileError::Why::DanglingLink)
        << QStringLiteral("連結的目標 @/gone/a.csv 不存在");
    QTest::newRow("link loop") << "loop" << int(FileError::Why::LinkLoop)
                               << QStringLiteral("連結形成迴圈或層數過多");
    QTest::newRow("chain of 42 links")
        << "chain" << int(FileError::Why::LinkLoop) << QStringLiteral("連結形成迴圈或層數過多");
}

// Every refusal says why, in the program's words, for a read as for a save.
void TestSafeFile::reasons() {
    QFETCH(QString, setup);
    QFETCH(int, why);
    QFETCH(QString, text);
    QTemporaryDir dir;
    // The temporary folder has a new name on each run, so the expected text gets it only here.
    text.replace(QLatin1Char('@'), dir.path());
    const QString path = dir.filePath(setup == "no folder" ? "none/a.csv" : "a.csv");
    if (setup == "folder") QVERIFY(QDir(dir.path()).mkdir("a.csv"));
    if (setup == "dangling") QVERIFY(QFile::link(dir.filePath("gone/a.csv"), path));
    if (setup == "dangling chain") {
        QVERIFY(QFile::link(dir.filePath("gone/a.csv"), dir.filePath("b.csv")));
        // The target is relative and resolves from the link's own folder: a.csv leads to b.csv,
        // which leads to gone/a.csv. The message must name that last path, not b.csv.
        QVERIFY(QFile::link("b.csv", path));
    }
    if (setup == "loop") QVERIFY(QFile::link("a.csv", path));
    if (setup == "chain") {
        // Links l0 to l41 each point to the next and l42 is a real file, with a.csv as one more
        // link in front. The target exists, so only the number of links can cause the refusal.
        for (int i = 0; i < 42; ++i) {
            QVERIFY(QFile::link(QStringLiteral("l%1").arg(i + 1),
                                dir.filePath(QStringLiteral("l%1").arg(i))));
        }
        Write(dir.filePath("l42"), "x");
        QVERIFY(QFile::link("l0", path));
    }
    const FileResult written = SafeFile::WriteWhole(path, "data");
    QVERIFY(!written);
    QCOMPARE(int(written.Error().Reason), why);
    // The error keeps the path the caller asked for, even where the text names a link's target.
    QCOMPARE(written.Error().Path, path);
    QCOMPARE(FileProblemText(written.Error()), text);
    const auto read = SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(30));
    QVERIFY(!read);
    QCOMPARE(FileProblemText(read.Error()), text);
    // Nothing was created on the way.
    QVERIFY(!QFileInfo::exists(dir.filePath("gone")));
}

// A file whose owner took its write permission away is not replaced, whoever saves it (root
// included), and its bytes and mode stay.
void TestSafeFile::readOnlyKept() {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.csv");
    Write(path, "old");
    // Mode 0444 alone would not stop a save: root ignores it, and renaming another file over this
    // one needs write permission on the folder only. The refusal therefore has to come from a look
    // at the mode.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
    const FileResult written = SafeFile::WriteWhole(path, "new");
    QVERIFY(!written);
    QCOMPARE(FileProblemText(written.Error()), QStringLiteral("a.csv 已設為唯讀，不會被取代"));
    QCOMPARE(ReadFile(path), QByteArray("old"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    // The mask drops the file type bits that st_mode also carries.
    QCOMPARE(st.st_mode & 07777, mode_t(0444));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
    // caught.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.csv"});
}

void TestSafeFile::systemReasonsInChinese_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8");
    QTest::newRow("en_US.UTF-8") << QByteArray("en_US.UTF-8");
}

// The common system errors are worded by the program, never in the locale's English, and
// never as the bare system text.
void TestSafeFile::systemReasonsInChinese() {
    QFETCH(QByteArray, locale);
    // The byte array copies the name, since later setlocale calls may overwrite the string
    // returned here.
    const QByteArray before = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale changes nothing. The C.UTF-8 row then runs on under the locale already in
    // force, while the other row is skipped.
    if (!std::setlocale(LC_ALL, locale.constData()) && locale != "C.UTF-8") {
        QSKIP("the locale is not installed");
    }
    const int errors[] = {ENOENT, EACCES,       EPERM, EROFS,  ENOSPC, EDQUOT, ENOTDIR, EISDIR,
                          ELOOP,  ENAMETOOLONG, EIO,   EMFILE, ENXIO,  EBUSY,  ETXTBSY};
    QSet<QString> seen;
    for (const int error : errors) {
        const QString text = FileProblemText(FileError::FromErrno(error, "x.csv"));
        QString letters = text;
        // The file name goes first, as its own Latin letters would trip the check below.
        letters.remove(QStringLiteral("x.csv"));
        // Chinese characters count as letters for isLetter, so the limit of 0x80 narrows the test
        // to ASCII ones.
        const bool latin = std::any_of(letters.cbegin(), letters.cend(),
                                       [](QChar c) { return c.isLetter() && c.unicode() < 0x80; });
        QVERIFY2(!latin, qPrintable(text));
        QVERIFY2(text != QString::fromLocal8Bit(std::strerror(error)), qPrintable(text));
        seen.insert(text);
    }
    // ELOOP and EMFILE, say, must not share a text: each says what happened.
    QCOMPARE(seen.size(), int(std::size(errors)));
    // Zero is no error number, and it gets a fixed text of its own.
    QCOMPARE(FileProblemText(FileError::FromErrno(0, "x.csv")), QStringLiteral("原因不明"));
    // The locale belongs to the whole process, so it is put back for whatever runs next.
    std::setlocale(LC_ALL, before.constData());
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc include after
// it is required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
