// SPDX-License-Identifier: GPL-3.0-or-later
// Lines are read to their end, whatever their length and whichever of CR LF, LF or a lone CR
// ends them, and every text is written back as it was read: no entry, setting or part of a
// date is lost or cut on the way through the program.

#include <QDate>
#include <QTest>

#include "ReliabilitySupport.h"
#include "settings/Star.h"
#include "weightlog/RecordCommand.h"
#include "weightlog/WeightLog.h"

using namespace Reliability;
using TestFiles::ScopedCurrentDir;

namespace {

// Recording takes this date as an argument instead of the clock, and RecordedFile() spells the
// same day out as text, so the two must change together.
const QDate kToday(2024, 3, 31);  // the day after FullLog's newest entry

// The file's lines without their CR LF ends.
QList<QByteArray> Lines(const QByteArray& file) {
    // A file that ends in CR LF splits into its lines plus one empty piece, which removeLast()
    // drops; chop(1) then takes the CR off each line. Without a final line end, the last real line
    // would be lost here.
    QList<QByteArray> lines = file.split('\n');
    lines.removeLast();
    for (QByteArray& line : lines) line.chop(1);
    return lines;
}

QByteArray Joined(const QList<QByteArray>& lines, const QList<QByteArray>& ends) {
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) bytes += lines[i] + ends[i % ends.size()];
    return bytes;
}

// The log file with line `index` replaced, and the log it holds.
struct LogCase {
    QByteArray File;
    WeightLog Log;
};

// `index` counts from 0 while the number inside `line` counts from 1, so "4,..." belongs at index
// 3. Nothing checks that `line` and `entry` agree; the caller supplies the text and the value it
// should be read as.
LogCase WithLine(int index, const QByteArray& line, const WeightLogEntry& entry) {
    WeightLog log = FullLog(60);
    QList<QByteArray> lines = Lines(WeightLogBytes(log));
    lines[index] = line;
    log[std::size_t(index)] = entry;
    return {Joined(lines, {"\r\n"}), log};
}

// What recording 170 cm and 62 kg today makes of `log`.
QByteArray RecordedFile(const WeightLog& log) {
    // The new entry takes the first place and every old one moves down by one, so the oldest falls
    // out.
    WeightLog shifted;
    shifted[0] = {"2024/03/31", 170, 62};
    std::copy(log.begin(), log.end() - 1, shifted.begin() + 1);
    return WeightLogBytes(shifted);
}

// No path is passed, so this works on the log in the current folder and has to run while the
// test's ScopedCurrentDir is alive. `log` starts empty: the old entries expected in the saved file
// have to come from the file itself.
QString Record() {
    AssessmentState state;
    state.Height = 170;
    state.Weight = 62;
    WeightLog log;
    return RecordTodaysEntry(state, log, kToday, [] { return false; }).Text;
}

Star::ChartSettings Custom() {
    Star::ChartSettings s = Settings(77);
    s.Normal = "M";
    s.VornRed = 12.5;
    s.BackBlue = 100;
    s.ShowPoint = 21;
    return s;
}

// Both line end tests fetch the column by this name, "ends".
void AddLineEnds() {
    QTest::addColumn<QList<QByteArray>>("ends");
    QTest::newRow("CR LF") << QList<QByteArray>{"\r\n"};
    QTest::newRow("LF") << QList<QByteArray>{"\n"};
    QTest::newRow("CR") << QList<QByteArray>{"\r"};
    QTest::newRow("mixed") << QList<QByteArray>{"\r\n", "\n", "\r"};
}

// `ends` in turn, and none after the last line.
QByteArray WithEnds(const QByteArray& file, const QList<QByteArray>& ends, bool lastEnded) {
    QByteArray bytes = Joined(Lines(file), ends);
    // The last line's end depends on the rotation: for 30 lines and the three mixed ends it is
    // number 29 % 3 = 2, a lone CR, so one byte goes; with CR LF alone it is two.
    if (!lastEnded) bytes.chop(ends[(Lines(file).size() - 1) % ends.size()].size());
    return bytes;
}

}  // namespace

// Qt Test runs each slot once per row of the slot with the same name and "_data" added.
class TestFullRead : public QObject {
    Q_OBJECT

private slots:
    void longLogLines_data();
    void longLogLines();
    void longSettingsLines_data();
    void longSettingsLines();
    void lineEndsOfTheLog_data() { AddLineEnds(); }
    void lineEndsOfTheLog();
    void lineEndsOfTheSettings_data() { AddLineEnds(); }
    void lineEndsOfTheSettings();
};

void TestFullRead::longLogLines_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<WeightLog>("log");
    const auto add = [](const char* name, const LogCase& c) {
        QTest::newRow(name) << c.File << c.Log;
    };
    // The text before the blanks has 21 bytes, so the line is exactly 70,000 long, more than the
    // 65,536 bytes of a 64 KiB read.
    add("line 1 of 70,000 bytes", WithLine(0, "1,2024/03/30,170,61.5" + QByteArray(70000 - 21, ' '),
                                           {"2024/03/30", 170, 61.5f}));
    add("1,100 blanks before the weight",
        WithLine(0, "1,2024/03/30,170," + QByteArray(1100, ' ') + "60", {"2024/03/30", 170, 60}));
    add("5,000 blanks before the height",
        WithLine(3, "4,2024/03/27," + QByteArray(5000, ' ') + "171,60", {"2024/03/27", 171, 60}));
    const QByteArray date100 = "2024/03/30" + QByteArray(90, 'x');
    add("date of 100 bytes", WithLine(0, "1," + date100 + ",170,60", {date100, 170, 60}));
    const QByteArray date70k = QByteArray(70000, 'd');
    add("date of 70,000 bytes on line 29",
        WithLine(28, "29," + date70k + ",170,60", {date70k, 170, 60}));

    // No single line is very long here, but together they pass 90,000 bytes, so a 64 KiB boundary
    // falls inside the log. Blanks after the weight leave the expected entries unchanged.
    WeightLog log = FullLog(60);
    QList<QByteArray> lines = Lines(WeightLogBytes(log));
    for (QByteArray& line : lines) line += QByteArray(3000, ' ');
    QTest::newRow("thirty lines of 3 KB") << Joined(lines, {"\r\n"}) << log;
}

// Every entry is read as it stands, and the next recording writes them all back.
void TestFullRead::longLogLines() {
    QFETCH(QByteArray, file);
    QFETCH(WeightLog, log);
    ScopedCurrentDir dir;
    QVERIFY(WriteFile(kWeightLogFile, file));
    WeightLog loaded;
    QVERIFY(LoadWeightLog(loaded));
    QCOMPARE(loaded, log);
    QCOMPARE(Record(), QStringLiteral("資料已登錄完成!!"));
    // The padding is gone after the save, but long dates must come back byte for byte.
    QCOMPARE(ReadFile(kWeightLogFile), RecordedFile(log));
}

void TestFullRead::longSettingsLines_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Star::ChartSettings>("settings");
    // Replaces one line, counted from 0, in the saved form of `s`. Each row still expects
    // Custom(), so the new line must mean the same as the old one; "UpLine=" with 77 relies on
    // Custom() starting from Settings(77).
    const auto with = [](int index, const QByteArray& line, Star::ChartSettings s) {
        QList<QByteArray> lines = Lines(Star::SettingsFileBytes(s));
        lines[index] = line;
        return Joined(lines, {"\r\n"});
    };
    QTest::newRow("unused line 10 of 70,000 blanks")
        << with(9, QByteArray(70000, ' '), Custom()) << Custom();
    QTest::newRow("section line of 70,000 bytes")
        << with(0, "[" + QByteArray(70000, 'S') + "]", Custom()) << Custom();
    QTest::newRow("1,100 blanks before a number")
        << with(2, "UpLine=" + QByteArray(1100, ' ') + "77", Custom()) << Custom();
    Star::ChartSettings longText = Custom();
    longText.Normal = QByteArray(5000, 'M');
    QTest::newRow("text of 5,000 bytes") << Star::SettingsFileBytes(longText) << longText;
}

// Every setting is read as it stands; the OK writes them back in the file's own form.
void TestFullRead::longSettingsLines() {
    QFETCH(QByteArray, file);
    QFETCH(Star::ChartSettings, settings);
    ScopedCurrentDir dir;
    QVERIFY(WriteFile(Star::kSettingsFile, file));
    Star::ChartSettings loaded;
    QVERIFY(Star::LoadSettingsFile(loaded));
    QCOMPARE(loaded, settings);
    QVERIFY(Star::SaveSettingsFile(loaded));
    QCOMPARE(ReadFile(Star::kSettingsFile), Star::SettingsFileBytes(settings));
    QVERIFY(Star::LoadSettingsFile(loaded));
    QCOMPARE(loaded, settings);
}

void TestFullRead::lineEndsOfTheLog() {
    QFETCH(QList<QByteArray>, ends);
    for (const bool lastEnded : {true, false}) {
        // A new folder for each pass, so the second cannot find the file that the first one saved.
        ScopedCurrentDir dir;
        QVERIFY(WriteFile(kWeightLogFile, WithEnds(WeightLogBytes(FullLog(60)), ends, lastEnded)));
        WeightLog loaded;
        QVERIFY(LoadWeightLog(loaded));
        QCOMPARE(loaded, FullLog(60));
        QCOMPARE(Record(), QStringLiteral("資料已登錄完成!!"));
        QCOMPARE(ReadFile(kWeightLogFile), RecordedFile(FullLog(60)));
    }
}

void TestFullRead::lineEndsOfTheSettings() {
    QFETCH(QList<QByteArray>, ends);
    for (const bool lastEnded : {true, false}) {
        ScopedCurrentDir dir;
        QVERIFY(WriteFile(Star::kSettingsFile,
                          WithEnds(Star::SettingsFileBytes(Custom()), ends, lastEnded)));
        Star::ChartSettings loaded;
        QVERIFY(Star::LoadSettingsFile(loaded));
        QCOMPARE(loaded, Custom());
        QVERIFY(Star::SaveSettingsFile(loaded));
        // Whatever ends were read, the save gives the usual form again, including the end of the
        // last line.
        QCOMPARE(ReadFile(Star::kSettingsFile), Star::SettingsFileBytes(Custom()));
    }
}

QTEST_GUILESS_MAIN(TestFullRead)
#include "tst_fullread.moc"
