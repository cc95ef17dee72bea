// SPDX-License-Identifier: GPL-3.0-or-later
// A huge hwdata.csv or vxset.ini costs little: only the lines that count are read, and when
// they run past the bound the file is refused after that many bytes, never cut. Memory stays
// within the bound, and the program goes on.

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "ReliabilitySupport.h"
#include "common/SafeFile.h"
#include "settings/Star.h"
#include "weightlog/RecordCommand.h"
#include "weightlog/WeightLog.h"

using namespace Reliability;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kChunk = 64 * 1024;  // what the reader takes at a time
constexpr qint64 kReadSlack = 4096;   // reading /proc/self/io itself
constexpr qint64 kTimeBoundMs = 500;  // a full read of 100 MB would still be well below; the
                                      // byte and memory counts are the sharp checks
const QString kAccessFailed = QStringLiteral("無法存取紀錄檔 hwdata.csv，資料未登錄!!");

enum Shape { kOneLongLine, kMillionLines };

// `head`, then either one endless line of filler up to 100 MB or a million copies of
// `line`; written in pieces so the test itself stays small in memory.
bool WriteHuge(const QString& path, const QByteArray& head, Shape shape, const QByteArray& line) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(head) != head.size()) return false;
    if (shape == kOneLongLine) {
        const QByteArray chunk(kMiB, 'x');
        for (qint64 written = head.size(); written < 100 * kMiB; written += chunk.size()) {
            if (file.write(chunk) != chunk.size()) return false;
        }
    } else {
        QByteArray chunk;
        for (int i = 0; i < 1000; ++i) chunk += line;
        for (int i = 0; i < 1000; ++i) {
            if (file.write(chunk) != chunk.size()) return false;
        }
    }
    return file.flush();
}

// What one load cost: bytes read, time, growth of the peak resident size.
struct Cost {
    qint64 Bytes = 0;
    qint64 Ms = 0;
    long RssKiB = 0;
};

template <typename F>
Cost Measure(F&& load) {
    const qint64 bytes = BytesRead();
    const long rss = PeakRssKiB();
    QElapsedTimer timer;
    timer.start();
    load();
    return {BytesRead() - bytes, timer.elapsed(), PeakRssKiB() - rss};
}

// At most `bytes` read, and memory for no more than those bytes and a little besides.
void CheckCost(const Cost& cost, qint64 bytes) {
    if (cost.Bytes >= 0) {
        QVERIFY2(cost.Bytes <= bytes + kReadSlack,
                 qPrintable(QStringLiteral("read %1 bytes").arg(cost.Bytes)));
    }
    const long rssBoundKiB = long(bytes / 1024) + 4 * 1024;
    QVERIFY2(cost.RssKiB < rssBoundKiB, qPrintable(QStringLiteral("+%1 KiB").arg(cost.RssKiB)));
    QVERIFY2(cost.Ms < kTimeBoundMs, qPrintable(QStringLiteral("%1 ms").arg(cost.Ms)));
    qInfo("read %lld bytes in %lld ms, peak memory +%ld KiB", static_cast<long long>(cost.Bytes),
          static_cast<long long>(cost.Ms), cost.RssKiB);
}

// What a read that is refused at the bound may cost: the bound and the one byte beyond it.
constexpr qint64 kRefusedRead = SafeFile::kMaxReadBytes + 1;

void AddShapes() {
    QTest::addColumn<int>("shape");
    QTest::newRow("100 MB in one line without line end") << int(kOneLongLine);
    QTest::newRow("a million lines") << int(kMillionLines);
}

}  // namespace

class TestHugeFiles : public QObject {
    Q_OBJECT

private slots:
    void weightLog_data() { AddShapes(); }
    void weightLog();
    void settingsFile_data() { AddShapes(); }
    void settingsFile();
    void readStopsAtTheBound();
    void saveStaysWithinTheBound();
};

void TestHugeFiles::weightLog() {
    QFETCH(int, shape);
    QTemporaryDir dir;
    const QString path = dir.filePath(kWeightLogFile);
    const QByteArray day = "1,2024/03/30,170,61.5\r\n";
    QVERIFY(WriteHuge(path, shape == kOneLongLine ? day.left(day.size() - 2) : QByteArray(),
                      Shape(shape), day));
    const qint64 hugeSize = QFileInfo(path).size();

    WeightLog log = FullLog(50);
    bool loaded = false;
    const Cost cost = Measure([&] { loaded = LoadWeightLog(log, path); });
    AssessmentState state;
    state.Height = 170;
    state.Weight = 60;
    WeightLog working;
    const RecordOutcome out = RecordTodaysEntry(
        state, working, QDate(2024, 3, 31), [] { return false; }, path);

    if (shape == kOneLongLine) {
        // Line 1 does not end within the bound: the file is refused, not read up to a cut,
        // and nothing is written over it.
        QVERIFY(!loaded);
        CheckCost(cost, kRefusedRead);
        QCOMPARE(log, FullLog(50));
        QCOMPARE(out.Text, kAccessFailed);
        QCOMPARE(QFileInfo(path).size(), hugeSize);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(day.size() - 2), day.left(day.size() - 2));
        return;
    }
    // The 30 lines that count lie in the first read; the rest of the file is never read.
    QVERIFY(loaded);
    CheckCost(cost, kChunk);
    for (const WeightLogEntry& e : log) {
        QCOMPARE(e.LogDate, QByteArray("2024/03/30"));
        QCOMPARE(e.LogHeight, 170.0);
        QCOMPARE(e.LogWeight, 61.5f);
    }
    // Today's entry is recorded, and the file is a normal log again.
    QCOMPARE(out.Text, QStringLiteral("資料已登錄完成!!"));
    const QByteArray now = ReadFile(path);
    QCOMPARE(now.count("\r\n"), 30);
    QVERIFY(now.startsWith("1,2024/03/31,170,60\r\n2,2024/03/30,170,61.5\r\n"));
    QVERIFY(now.size() < 1024);
}

void TestHugeFiles::settingsFile() {
    QFETCH(int, shape);
    QTemporaryDir dir;
    const QString path = dir.filePath(Star::kSettingsFile);
    Star::ChartSettings expected = Star::DefaultChartSettings();
    QByteArray head;
    if (shape == kMillionLines) {
        expected.UpLine = 70;
        head = Star::SettingsFileBytes(expected);
    }
    QVERIFY(WriteHuge(path, head, Shape(shape), "ShowPoint=99\r\n"));

    Star::ChartSettings settings = Settings(99);
    bool loaded = false;
    const Cost cost = Measure([&] { loaded = Star::LoadSettingsFile(settings, path); });
    // One endless line 1: refused, so the program starts with the defaults. A million lines:
    // the 23 that count, read from the first 64 KiB.
    QCOMPARE(loaded, shape == kMillionLines);
    CheckCost(cost, shape == kMillionLines ? kChunk : kRefusedRead);
    QCOMPARE(settings, expected);

    // The OK of the dialog writes a normal file in its place.
    QVERIFY(Star::SaveSettingsFile(settings, path));
    QCOMPARE(ReadFile(path), Star::SettingsFileBytes(expected));
}

// Asked for every line of a million, the reader stops at the bound and refuses the file;
// asked for 30, it reads one chunk.
void TestHugeFiles::readStopsAtTheBound() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    const QByteArray line = "1234567,2024/03/30,170,61.5\r\n";
    QVERIFY(WriteHuge(path, {}, kMillionLines, line));
    FileValue<std::vector<QByteArray>> lines{FileError{}};
    Cost cost =
        Measure([&] { lines = SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(1000000)); });
    QVERIFY(!lines);
    QCOMPARE(lines.Error().Reason, FileError::Why::TooLarge);
    CheckCost(cost, kRefusedRead);
    QVERIFY(cost.Bytes < 0 || cost.Bytes >= SafeFile::kMaxReadBytes);

    cost = Measure([&] { lines = SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(30)); });
    QVERIFY(lines);
    CheckCost(cost, kChunk);
    QCOMPARE(lines->size(), std::size_t(30));
    QCOMPARE(lines->back(), line.chopped(2));
}

// A save that would pass the bound is refused like any failed save, so that whatever is
// saved reads back; one just within it is saved and read back whole.
void TestHugeFiles::saveStaysWithinTheBound() {
    QTemporaryDir dir;
    const QString path = dir.filePath(Star::kSettingsFile);
    const QByteArray old = Star::SettingsFileBytes(Settings(70));
    QVERIFY(WriteFile(path, old));
    Star::ChartSettings s = Settings(70);
    const qsizetype rest = Star::SettingsFileBytes(s).size() - s.Normal.size();
    s.Normal = QByteArray(qsizetype(SafeFile::kMaxReadBytes) - rest + 1, 'M');
    QVERIFY(!Star::SaveSettingsFile(s, path));
    QCOMPARE(ReadFile(path), old);

    s.Normal.chop(1);
    QCOMPARE(Star::SettingsFileBytes(s).size(), SafeFile::kMaxReadBytes);
    QVERIFY(Star::SaveSettingsFile(s, path));
    Star::ChartSettings back;
    QVERIFY(Star::LoadSettingsFile(back, path));
    QCOMPARE(back, s);
}

QTEST_GUILESS_MAIN(TestHugeFiles)
#include "tst_hugefiles.moc"
