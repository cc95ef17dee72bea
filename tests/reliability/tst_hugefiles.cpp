// A huge hwdata.csv or vxset.ini costs what a normal one costs: only the head of the file is
// read, memory stays flat, and the next save leaves a normal file again.

#include <QDate>
#include <QElapsedTimer>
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
constexpr qint64 kReadBound = 64 * 1024;
constexpr qint64 kReadSlack = 4096;  // reading /proc/self/io itself
constexpr long kRssBoundKiB = 8 * 1024;
constexpr qint64 kTimeBoundMs = 500;  // a full read of 100 MB would still be well below; the
                                      // byte and memory counts are the sharp checks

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

void CheckCost(const Cost& cost) {
    if (cost.Bytes >= 0) {
        QVERIFY2(cost.Bytes <= kReadBound + kReadSlack,
                 qPrintable(QStringLiteral("read %1 bytes").arg(cost.Bytes)));
    }
    QVERIFY2(cost.RssKiB < kRssBoundKiB, qPrintable(QStringLiteral("+%1 KiB").arg(cost.RssKiB)));
    QVERIFY2(cost.Ms < kTimeBoundMs, qPrintable(QStringLiteral("%1 ms").arg(cost.Ms)));
}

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
    void readStopsAt64KiB();
};

void TestHugeFiles::weightLog() {
    QFETCH(int, shape);
    QTemporaryDir dir;
    const QString path = dir.filePath(kWeightLogFile);
    const QByteArray day = "1,2024/03/30,170,61.5\r\n";
    QVERIFY(WriteHuge(path, shape == kOneLongLine ? day.left(day.size() - 2) : QByteArray(),
                      Shape(shape), day));

    WeightLog log;
    bool loaded = false;
    const Cost cost = Measure([&] { loaded = LoadWeightLog(log, path); });
    QVERIFY(loaded);
    CheckCost(cost);
    qInfo("read %lld bytes in %lld ms, peak memory +%ld KiB", static_cast<long long>(cost.Bytes),
          static_cast<long long>(cost.Ms), cost.RssKiB);
    // The head is the log: one entry cut at its bounded length, or the first 30 lines.
    QCOMPARE(log[0].LogDate, QByteArray("2024/03/30"));
    QCOMPARE(log[0].LogHeight, 170.0);
    QCOMPARE(log[0].LogWeight, 61.5f);
    QCOMPARE(log[29].LogHeight, shape == kOneLongLine ? 0.0 : 170.0);

    // The program goes on: today's entry is recorded and the file is a normal log again.
    AssessmentState state;
    state.Height = 170;
    state.Weight = 60;
    WeightLog working;
    const RecordOutcome out = RecordTodaysEntry(
        state, working, QDate(2024, 3, 31), [] { return false; }, path);
    QCOMPARE(out.Text, QStringLiteral("資料已登錄完成!!"));
    const QByteArray now = ReadFile(path);
    QCOMPARE(now.count("\r\n"), 30);
    QVERIFY(now.startsWith("1,2024/03/31,170,60\r\n2,2024/03/30,170,"));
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

    Star::ChartSettings settings;
    bool loaded = false;
    const Cost cost = Measure([&] { loaded = Star::LoadSettingsFile(settings, path); });
    QVERIFY(loaded);
    CheckCost(cost);
    qInfo("read %lld bytes in %lld ms, peak memory +%ld KiB", static_cast<long long>(cost.Bytes),
          static_cast<long long>(cost.Ms), cost.RssKiB);
    // The long line is line 1, which is never used: every other line is the default.
    QCOMPARE(settings, expected);

    QVERIFY(Star::SaveSettingsFile(settings, path));
    QCOMPARE(ReadFile(path), Star::SettingsFileBytes(expected));
}

// Asked for every line of a million, the reader still stops after 64 KiB.
void TestHugeFiles::readStopsAt64KiB() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    const QByteArray line = "1234567,2024/03/30,170,61.5\r\n";
    QVERIFY(WriteHuge(path, {}, kMillionLines, line));
    std::optional<std::vector<QByteArray>> lines;
    const Cost cost = Measure([&] { lines = SafeFile::ReadLeadingLines(path, {1000000}); });
    QVERIFY(lines);
    CheckCost(cost);
    QCOMPARE(qint64(lines->size()), kReadBound / line.size() + 1);  // the last one cut
    QCOMPARE(lines->front(), line.chopped(2));
}

QTEST_GUILESS_MAIN(TestHugeFiles)
#include "tst_hugefiles.moc"
