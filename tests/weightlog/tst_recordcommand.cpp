// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QDir>
#include <QFile>

#include "LogTestSupport.h"
#include "common/NumberText.h"
#include "weightlog/RecordCommand.h"
#include "weightlog/WeightLog.h"

using LogTest::LogFile;
using LogTest::ReadFile;
using LogTest::ScopedCurrentDir;
using LogTest::WriteFile;

// QFETCH and addColumn need a metatype for the colour column's type. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<Rgb>)

namespace {

// A fixed day makes the rows repeatable: 2024/03/14 is yesterday in the tables, and 2024/03/15 is
// the date a recording must write.
const QDate kToday(2024, 3, 15);
const QString kNoData = QStringLiteral("目前並無任何資料可提供列管!!");
const QString kOneADay = QStringLiteral("Sorry!!一天最多只能登錄一筆資料!!");
const QString kRecorded = QStringLiteral("資料已登錄完成!!");
const QString kNoAccess = QStringLiteral("無法存取紀錄檔 hwdata.csv，資料未登錄!!");
const QString kHistoryRefused = QStringLiteral("歷史紀錄檔 hwhistory.csv 無法更新，資料未登錄!!");

// Builds the expected refusal for a log line that cannot be read. The number counts from 1, as the
// lines of the file do.
QString UnreadableLine(int line) {
    return QStringLiteral("紀錄檔 hwdata.csv 第 %1 行無法讀取，資料未登錄!!").arg(line);
}
const std::optional<Rgb> kRed = Rgb{255, 0, 0};
// No colour in the outcome means the result box keeps the one it has. The tables expect this both
// for a recorded entry and for a click that shows no text.
const std::optional<Rgb> kUnchanged = std::nullopt;

QByteArray Fixture(const char* name) {
    return ReadFile(QStringLiteral(VX_TEST_DATA "/") + name);
}

// Sets the two values the tests vary and leaves the rest of the state as default construction
// makes it. A value of 0 stands for one that was not entered or analysed.
AssessmentState State(double height, double weight) {
    AssessmentState state;
    state.Height = height;
    state.Weight = weight;
    return state;
}

// The question: what it answers, and how often it was asked.
struct Asker {
    // The answer is fixed before the click. With false, a question that should not have come is
    // answered No, and the count in Asked still gives it away.
    bool Answer = false;
    int Asked = 0;
    // The function returned keeps a pointer to this Asker, so the Asker must outlive it and must
    // not be moved meanwhile. The count is updated in this object, where the test reads it after
    // the click.
    std::function<bool()> Fn() {
        return [this] {
            ++Asked;
            return Answer;
        };
    }
};

// NotAsked is kept apart from No because both leave Asker.Answer false: the first expects a count
// of 0, the second a count of 1. The columns hold it as int, so the enum needs no metatype of its
// own.
enum Answer { NotAsked, Yes, No };

}  // namespace

// Runs clicks of the record button through RecordTodaysEntry without a window. A test enters its
// own folder, prepares hwdata.csv and perhaps hwhistory.csv there by relative name, and clicks
// with a state, a log, a date and an Asker. It then checks the outcome, the question count, the
// bytes on disk and often the log in memory. Qt Test fills the table of a slot from the slot of
// the same name ending in _data, so the two must keep the same columns.
class TestRecordCommand : public QObject {
    Q_OBJECT
private slots:
    void click_data();
    void click();
    void sameDayAfterRecordingOrNewLog();
    void historyKeepsEveryDay();
    void unreadableHistoryLeftAsItWas_data();
    void unreadableHistoryLeftAsItWas();
    void failures_data();
    void failures();
    void unsavableLogRefused_data();
    void unsavableLogRefused();
    void dateBeyondTheForm_data();
    void dateBeyondTheForm();
};

// Each row gives the file before the click, the values, the expected question and outcome, and the
// exact file afterwards. The rows follow the order in which the rules win: missing or refused
// values, then the date, then the person.
void TestRecordCommand::click_data() {
    QTest::addColumn<QByteArray>("before");  // null: no file
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("weight");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");  // empty: the result box is not touched
    QTest::addColumn<std::optional<Rgb>>("color");
    QTest::addColumn<QByteArray>("after");

    // LogFile fills up to 30 lines with empty entries, so this is "1,0,0,0" to "30,0,0,0", the
    // same bytes a load creates for a missing file.
    const QByteArray empty = LogFile({});
    const QByteArray yesterday = LogFile({"1,2024/03/14,170,60.5", "2,2024/03/13,170,60.7"});
    // Puts the line under test on top of a fixed older entry, since the date and person rules look
    // at the newest entry.
    const auto newest = [](const char* line) { return LogFile({line, "2,2024/03/13,170,60.7"}); };
    const auto recordedOver = [](const char* first, const char* line) {
        return LogFile({first, line, "3,2024/03/13,170,60.7"});
    };

    // Nothing to record: the load still creates a missing file.
    QTest::newRow("no values, no file")
        << QByteArray() << 0.0 << 0.0 << int(NotAsked) << kNoData << kRed << empty;
    QTest::newRow("no weight") << yesterday << 170.0 << 0.0 << int(NotAsked) << kNoData << kRed
                               << yesterday;
    QTest::newRow("no height") << yesterday << 0.0 << 60.0 << int(NotAsked) << kNoData << kRed
                               << yesterday;
    // Values the analysis refused never reach the log.
    QTest::newRow("height 300 refused")
        << yesterday << 300.0 << 60.0 << int(NotAsked) << kNoData << kRed << yesterday;
    // Just under the lower bound. The accepted heights run from 135 to 210 and the weights from 25
    // to 250, both ends included, as the rows on the edges of the ranges show.
    QTest::newRow("height 134.9 refused")
        << yesterday << 134.9 << 60.0 << int(NotAsked) << kNoData << kRed << yesterday;
    QTest::newRow("height 210.1 refused")
        << yesterday << 210.1 << 60.0 << int(NotAsked) << kNoData << kRed << yesterday;
    QTest::newRow("weight 24.9 refused")
        << yesterday << 170.0 << 24.9 << int(NotAsked) << kNoData << kRed << yesterday;
    QTest::newRow("weight 250.1 refused")
        << yesterday << 170.0 << 250.1 << int(NotAsked) << kNoData << kRed << yesterday;
    // The file is loaded before the values are judged, so even a refused click leaves an empty log
    // behind where there was none.
    QTest::newRow("refused values, no file")
        << QByteArray() << 300.0 << 60.0 << int(NotAsked) << kNoData << kRed << empty;

    // One entry a day; checked before the person, so another person is not asked.
    QTest::newRow("today already recorded")
        << newest("1,2024/03/15,170,60.5") << 170.0 << 60.0 << int(NotAsked) << kOneADay << kRed
        << newest("1,2024/03/15,170,60.5");
    QTest::newRow("today, another person")
        << newest("1,2024/03/15,150,45") << 170.0 << 60.0 << int(NotAsked) << kOneADay << kRed
        << newest("1,2024/03/15,150,45");
    // The rule refuses a newest entry dated today or later, not just an equal date. Otherwise a
    // clock set back would put an older day above a newer one.
    QTest::newRow("future date (clock set back)")
        << newest("1,2025/01/01,170,60.5") << 170.0 << 60.0 << int(NotAsked) << kOneADay << kRed
        << newest("1,2025/01/01,170,60.5");
    QTest::newRow("yesterday allowed")
        << yesterday << 170.0 << 60.1 << int(NotAsked) << kRecorded << kUnchanged
        << recordedOver("1,2024/03/15,170,60.1", "2,2024/03/14,170,60.5");
    // Same day and month but another year: the year has to take part in the comparison.
    QTest::newRow("a year ago allowed")
        << newest("1,2023/03/15,170,60.5") << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << recordedOver("1,2024/03/15,170,60", "2,2023/03/15,170,60.5");
    // A date no one can read does not block the day.
    QTest::newRow("unreadable date: month without zero")
        << newest("1,2024/3/15,170,60.5") << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << recordedOver("1,2024/03/15,170,60", "2,2024/3/15,170,60.5");
    QTest::newRow("unreadable date: words")
        << newest("1,today,170,60.5") << 170.0 << 60.0 << int(NotAsked) << kRecorded << kUnchanged
        << recordedOver("1,2024/03/15,170,60", "2,today,170,60.5");
    // Lenient lines lose nothing a save would keep, and record as before.
    QTest::newRow("lenient: a short file")
        << QByteArray("1,2024/03/14,170,60.5\r\n2,2024/03/13,170,60.7\r\n") << 170.0 << 60.0
        << int(NotAsked) << kRecorded << kUnchanged
        << recordedOver("1,2024/03/15,170,60", "2,2024/03/14,170,60.5");
    QTest::newRow("lenient: an empty line")
        << LogFile({"1,2024/03/14,170,60.5", ""}) << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << LogFile({"1,2024/03/15,170,60", "2,2024/03/14,170,60.5", "3,0,0,0"});
    QTest::newRow("lenient: numbers with text after them")
        << newest("1,2024/03/14,170cm,60.5kg") << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << recordedOver("1,2024/03/15,170,60", "2,2024/03/14,170,60.5");
    QTest::newRow("lenient: a fourth comma and a note")
        << newest("1,2024/03/14,170,60.5,note") << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << recordedOver("1,2024/03/15,170,60", "2,2024/03/14,170,60.5");
    // Empty fields read as 0. A logged height of 0 does not count as another person, so no
    // question is asked, and the save writes the zeros out.
    QTest::newRow("lenient: empty height and weight")
        << newest("1,2024/03/14,,") << 170.0 << 60.0 << int(NotAsked) << kRecorded << kUnchanged
        << recordedOver("1,2024/03/15,170,60", "2,2024/03/14,0,0");
    QTest::newRow("lenient: blanks for a number")
        << newest("1,2024/03/14, ,\t") << 170.0 << 60.0 << int(NotAsked) << kRecorded << kUnchanged
        << recordedOver("1,2024/03/15,170,60", "2,2024/03/14,0,0");
    QTest::newRow("lenient: a number after blanks")
        << newest("1,2024/03/14, 170,\t60.5") << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << recordedOver("1,2024/03/15,170,60", "2,2024/03/14,170,60.5");
    // The entry number is not used on loading, and the save numbers the lines afresh, so "x"
    // becomes 2.
    QTest::newRow("lenient: entry number not a number")
        << newest("x,2024/03/14,170,60.5") << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << recordedOver("1,2024/03/15,170,60", "2,2024/03/14,170,60.5");
    // The text has the right form but names no real day. Compared as text, "2024/03/32" would sort
    // after "2024/03/15" and block the click, so the date has to be parsed.
    QTest::newRow("unreadable date: no such day")
        << newest("1,2024/03/32,170,60.5") << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << recordedOver("1,2024/03/15,170,60", "2,2024/03/32,170,60.5");

    // The empty log, and the values as held: height double, weight single.
    QTest::newRow("empty log") << empty << 170.0 << 60.0 << int(NotAsked) << kRecorded << kUnchanged
                               << LogFile({"1,2024/03/15,170,60"});
    QTest::newRow("no file, recorded")
        << QByteArray() << 170.0 << 60.0 << int(NotAsked) << kRecorded << kUnchanged
        << LogFile({"1,2024/03/15,170,60"});
    QTest::newRow("edges of the ranges: 135 and 25")
        << empty << 135.0 << 25.0 << int(NotAsked) << kRecorded << kUnchanged
        << LogFile({"1,2024/03/15,135,25"});
    QTest::newRow("edges of the ranges: 210 and 250")
        << empty << 210.0 << 250.0 << int(NotAsked) << kRecorded << kUnchanged
        << LogFile({"1,2024/03/15,210,250"});
    // The height keeps 15 significant digits, 170.123456789012. The weight is narrowed to single
    // and written with 7, so 60.123456789 becomes 60.12346.
    QTest::newRow("weight to single, height to 15 digits")
        << empty << 170.123456789012345 << 60.123456789 << int(NotAsked) << kRecorded << kUnchanged
        << LogFile({"1,2024/03/15,170.123456789012,60.12346"});

    // The person: with Height 170, logged heights from 167.45 to 173.4 are the same one.
    QTest::newRow("logged 173.4, same person")
        << newest("1,2024/03/14,173.4,60.5") << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << recordedOver("1,2024/03/15,170,60", "2,2024/03/14,173.4,60.5");
    QTest::newRow("logged 167.45, same person")
        << newest("1,2024/03/14,167.45,60.5") << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << recordedOver("1,2024/03/15,170,60", "2,2024/03/14,167.45,60.5");
    // A height of 0 lies far outside the band but marks an entry without a height, so it must not
    // raise the question.
    QTest::newRow("logged 0 height, same person")
        << newest("1,2024/03/14,0,60.5") << 170.0 << 60.0 << int(NotAsked) << kRecorded
        << kUnchanged << recordedOver("1,2024/03/15,170,60", "2,2024/03/14,0,60.5");
    // Answering No ends the click without a message: the file keeps its bytes and the result box
    // is not touched.
    QTest::newRow("logged 173.5, answer No")
        << newest("1,2024/03/14,173.5,60.5") << 170.0 << 60.0 << int(No) << QString() << kUnchanged
        << newest("1,2024/03/14,173.5,60.5");
    QTest::newRow("logged 167.4, answer No")
        << newest("1,2024/03/14,167.4,60.5") << 170.0 << 60.0 << int(No) << QString() << kUnchanged
        << newest("1,2024/03/14,167.4,60.5");
    // Answering Yes replaces the whole file: both old entries go and today's is the only one left.
    // No text is shown for this either.
    QTest::newRow("logged 167.4, answer Yes: new log")
        << newest("1,2024/03/14,167.4,60.5") << 170.0 << 60.0 << int(Yes) << QString() << kUnchanged
        << LogFile({"1,2024/03/15,170,60"});
    // The fixture's newest height is changed to 173.5 to bring up the question on a full log. All
    // 30 old entries must then be gone, not just the first.
    QTest::newRow("logged 173.5, answer Yes: new log")
        << Fixture("full30.csv").replace("1,2024/03/14,170,", "1,2024/03/14,173.5,") << 170.0
        << 60.0 << int(Yes) << QString() << kUnchanged << LogFile({"1,2024/03/15,170,60"});
    // 60.1 in single precision, widened to double, is about 60.0999985. The new log must still
    // show 60.1, so it has to be written with the digits of a single.
    QTest::newRow("new log writes the weight in single precision")
        << newest("1,2024/03/14,150,45") << 170.0 << double(60.1f) << int(Yes) << QString()
        << kUnchanged << LogFile({"1,2024/03/15,170,60.1"});
    // The person rule goes by the height alone: a date of "0" does not make the entry empty when
    // it has a height of 150.
    QTest::newRow("undated entry with a height is another person")
        << newest("1,0,150,45") << 170.0 << 60.0 << int(No) << QString() << kUnchanged
        << newest("1,0,150,45");

    QTest::newRow("30 entries: the oldest is dropped")
        << Fixture("full30.csv") << 170.0 << 59.8 << int(NotAsked) << kRecorded << kUnchanged
        << Fixture("full30.recorded.csv");
}

// Plays one row: prepare the folder, click once, then check the outcome, the file, the log in
// memory and the folder's contents.
void TestRecordCommand::click() {
    QFETCH(QByteArray, before);
    QFETCH(double, height);
    QFETCH(double, weight);
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(std::optional<Rgb>, color);
    QFETCH(QByteArray, after);

    ScopedCurrentDir dir;
    // A null array means no file at all, while an empty one would write an empty file, so isNull
    // is the right check here and isEmpty would not be.
    if (!before.isNull()) QVERIFY(WriteFile("hwdata.csv", before));
    Asker asker{answer == Yes};
    WeightLog log;
    // If the click skipped the load, this entry would still be in the log and the comparison with
    // the loaded bytes below would fail.
    log[0] = {"1999/01/01", 150.5, 44.25f};  // no load leaves this behind

    const RecordOutcome outcome = RecordTodaysEntry(State(height, weight), log, kToday, asker.Fn());

    QCOMPARE(asker.Asked, answer == NotAsked ? 0 : 1);
    QCOMPARE(outcome.ShowText, !text.isEmpty());
    QCOMPARE(outcome.Text, text);
    QCOMPARE(outcome.Color, color);
    QCOMPARE(ReadFile("hwdata.csv"), after);
    // The log in memory is the one loaded, shifted only when the entry was recorded.
    const QByteArray loaded = before.isNull() ? LogFile({}) : before;
    // After the answer Yes the text is empty, so the log in memory is expected to be the old one
    // although the file already holds the new log. The next click loads the file again.
    QCOMPARE(WeightLogBytes(log), text == kRecorded ? after : loaded);
    // Whatever is saved into the log goes into the history beside it, and the log's person
    // into hwlogs.ini; nothing else appears.
    const bool saved = text == kRecorded || (answer == Yes && ReadFile("hwdata.csv") != loaded);
    // Hidden files are listed too, so a temporary file left by a save would show up. The list is
    // sorted by name, so the expected names stand in that order.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
             saved ? QStringList({"hwdata.csv", "hwhistory.csv", "hwlogs.ini"})
                   : QStringList{"hwdata.csv"});
}

// Plays clicks one after another in the same folder with the same log and Asker, to show that the
// one-a-day rule reads back what a recording or a new log has just written.
void TestRecordCommand::sameDayAfterRecordingOrNewLog() {
    ScopedCurrentDir dir;
    WeightLog log;
    Asker asker{true};

    QCOMPARE(RecordTodaysEntry(State(170, 60), log, kToday, asker.Fn()).Text, kRecorded);
    const QByteArray recorded = ReadFile("hwdata.csv");
    QCOMPARE(recorded, LogFile({"1,2024/03/15,170,60"}));
    // The same day again, now as another person too: refused, not asked.
    const RecordOutcome again = RecordTodaysEntry(State(150, 45), log, kToday, asker.Fn());
    QCOMPARE(again.Text, kOneADay);
    QCOMPARE(asker.Asked, 0);
    QCOMPARE(ReadFile("hwdata.csv"), recorded);

    // Next day another person starts a new log; a further click that day is refused.
    const QDate tomorrow = kToday.addDays(1);
    // A day later the date no longer blocks, so the person is checked: 150 is outside the band,
    // the Asker says Yes, and ShowText is false because a new log gives no message.
    QVERIFY(!RecordTodaysEntry(State(150, 45), log, tomorrow, asker.Fn()).ShowText);
    QCOMPARE(asker.Asked, 1);
    const QByteArray fresh = LogFile({"1,2024/03/16,150,45"});
    QCOMPARE(ReadFile("hwdata.csv"), fresh);
    QCOMPARE(RecordTodaysEntry(State(150, 45), log, tomorrow, asker.Fn()).Text, kOneADay);
    QCOMPARE(ReadFile("hwdata.csv"), fresh);
    // The refused click has loaded the file again. That brings the new log into memory, where the
    // click that wrote it had left the old one.
    QCOMPARE(WeightLogBytes(log), fresh);
}

// The answer column also chooses whose entry is on top, and so whether the failing save is a
// recording or the start of a new log.
void TestRecordCommand::failures_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("answer");
    QTest::newRow("folder named hwdata.csv") << "folder" << int(NotAsked);
    QTest::newRow("disk full while recording") << "disk full" << int(NotAsked);
    QTest::newRow("disk full while writing the new log") << "disk full" << int(Yes);
    QTest::newRow("read-only folder, no file") << "read-only, no file" << int(NotAsked);
    QTest::newRow("read-only folder while recording") << "read-only" << int(NotAsked);
    QTest::newRow("read-only folder while writing the new log") << "read-only" << int(Yes);
}

// Whatever stops the load or the save, the outcome must be the same red text, with the files, the
// history and the log in memory unchanged.
void TestRecordCommand::failures() {
    QFETCH(QString, setup);
    QFETCH(int, answer);
    ScopedCurrentDir dir;
    // Root is not held back by permission bits, so under root the read-only setups would not fail
    // by themselves.
    VX_AS_NOBODY_WHEN_ROOT(setup.startsWith("read-only"), dir.Path());
    // The newest entry is another person's exactly when the question is to be answered.
    const QByteArray before =
        LogFile({answer == Yes ? "1,2024/03/14,150,45" : "1,2024/03/14,170,60.5"});
    const AssessmentState state = State(170, 60);
    Asker asker{true};
    WeightLog log;
    RecordOutcome outcome;
    // The history holds the log already, so that the new log's first save is hwdata.csv's.
    const QByteArray history =
        QByteArray("date,height_cm,weight_kg,log\r\n") +
        (answer == Yes ? "2024-03-14,150,45,1\r\n" : "2024-03-14,170,60.5,1\r\n");
    QVERIFY(WriteFile("hwhistory.csv", history));

    if (setup == "folder") {
        QVERIFY(QDir().mkdir("hwdata.csv"));
        outcome = RecordTodaysEntry(state, log, kToday, asker.Fn());
        QVERIFY(QFileInfo("hwdata.csv").isDir());
    } else if (setup == "disk full") {
        QVERIFY(WriteFile("hwdata.csv", before));
        // Even an empty log takes 291 bytes, so with a limit of 64 a save breaks off partway. The
        // block ends the limit before the checks start.
        LogTest::FileSizeLimit limit(64);
        outcome = RecordTodaysEntry(state, log, kToday, asker.Fn());
    } else {
        if (setup == "read-only") QVERIFY(WriteFile("hwdata.csv", before));
        // Takes away the right to create or replace names in the folder, while an existing
        // hwdata.csv stays writable. The click must fail all the same.
        QVERIFY(QFile::setPermissions(dir.Path(), QFile::ReadOwner | QFile::ExeOwner));
        outcome = RecordTodaysEntry(state, log, kToday, asker.Fn());
    }

    QCOMPARE(outcome.ShowText, true);
    QCOMPARE(outcome.Text, kNoAccess);
    QCOMPARE(outcome.Color, kRed);
    // The question comes before the save, so in the rows with Yes it has been asked once even
    // though the writing then fails.
    QCOMPARE(asker.Asked, answer == Yes ? 1 : 0);
    if (setup == "disk full" || setup == "read-only") {
        QCOMPARE(ReadFile("hwdata.csv"), before);
        QCOMPARE(WeightLogBytes(log), before);  // loaded, and not shifted
    }
    if (setup == "read-only, no file") QVERIFY(!QFileInfo::exists("hwdata.csv"));
    // Nothing was recorded, so nothing goes into the history either, and no second message.
    QCOMPARE(ReadFile("hwhistory.csv"), history);
    QCOMPARE(outcome.HistoryWarning, QString());
    QVERIFY(!outcome.HistoryRecorded);
}

// An upgrade: a full log and no history. 31 recordings on 31 days leave the log as it always
// was and a history of every day, the 30 old ones included; a new log then adds one line.
void TestRecordCommand::historyKeepsEveryDay() {
    ScopedCurrentDir dir;
    const WeightLog old = TestFiles::FullLog(60);  // 2024/03/01 to 2024/03/30
    QVERIFY(WriteFile("hwdata.csv", WeightLogBytes(old)));
    QByteArray history = "date,height_cm,weight_kg,log\r\n";
    // The log holds the newest entry first and the history the oldest first, so the old log is
    // walked from its last entry to its first.
    for (int i = kLogLength - 1; i >= 0; --i) {
        const WeightLogEntry& e = old[std::size_t(i)];
        // The history writes dates with hyphens. The last field is the number of the log: 1
        // throughout here, and 2 once a new log is started at the end.
        history += QByteArray(e.LogDate).replace('/', '-') + ",170," +
                   NumberText::FormatSingle(e.LogWeight) + ",1\r\n";
    }
    WeightLog expected = old;  // the log as the recordings shift it
    WeightLog log;
    Asker asker{true};
    for (int day = 0; day < 31; ++day) {
        // Continues on the day after the newest old entry: day 0 is 2024/03/31 and day 30 is
        // 2024/04/30, so no date is refused.
        const QDate today = QDate(2024, 3, 31).addDays(day);
        const double weight = 70 + day * 0.1;
        const RecordOutcome outcome = RecordTodaysEntry(State(170, weight), log, today, asker.Fn());
        QCOMPARE(outcome.Text, kRecorded);
        QCOMPARE(outcome.HistoryWarning, QString());
        QVERIFY(outcome.HistoryRecorded);
        // Moves 29 entries one place down and drops the last. The ranges overlap, so the copy has
        // to run from the back or it would repeat the first entry.
        std::copy_backward(expected.begin(), expected.end() - 1, expected.end());
        // The weight is narrowed here because the log stores a single: 70 + 1 * 0.1 must be
        // compared as float(70.1).
        expected[0] = {today.toString("yyyy/MM/dd").toLatin1(), 170, float(weight)};
        history += today.toString(Qt::ISODate).toLatin1() + ",170," +
                   NumberText::FormatSingle(float(weight)) + ",1\r\n";
    }
    QCOMPARE(asker.Asked, 0);
    QCOMPARE(ReadFile("hwdata.csv"), WeightLogBytes(expected));
    QCOMPARE(ReadFile("hwhistory.csv"), history);
    // One header line, 30 old days and 31 recorded ones make 62. The log itself holds just the
    // last 30 recordings by now, so even the first of them, 2024/03/31, survives in the history
    // alone.
    QCOMPARE(history.count("\r\n"), 62);

    // 150 against the logged 170 is another person, and the Asker says Yes. The history is added
    // to, not started again, and the new line carries log number 2.
    const RecordOutcome newLog =
        RecordTodaysEntry(State(150, 45), log, QDate(2024, 5, 1), asker.Fn());
    QCOMPARE(asker.Asked, 1);
    QVERIFY(!newLog.ShowText);
    QCOMPARE(newLog.HistoryWarning, QString());
    QVERIFY(newLog.HistoryRecorded);
    QCOMPARE(ReadFile("hwdata.csv"), LogFile({"1,2024/05/01,150,45"}));
    QCOMPARE(ReadFile("hwhistory.csv"), history + "2024-05-01,150,45,2\r\n");
}

void TestRecordCommand::unreadableHistoryLeftAsItWas_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("recording") << int(NotAsked);
    QTest::newRow("new log") << int(Yes);
}

// A garbage line 5: the recording stands, the history stays byte for byte, and the warning
// names the line. A new log would leave the old log's days in no file: it is refused.
void TestRecordCommand::unreadableHistoryLeftAsItWas() {
    QFETCH(int, answer);
    ScopedCurrentDir dir;
    const QByteArray before =
        LogFile({answer == Yes ? "1,2024/03/14,150,45" : "1,2024/03/14,170,60.5"});
    QVERIFY(WriteFile("hwdata.csv", before));
    const QByteArray history =
        "date,height_cm,weight_kg,log\r\n2024-03-11,170,60,1\r\n"
        "2024-03-12,170,60,1\r\n2024-03-13,170,60,1\r\n"
        "#@! 3 kg\r\n2024-03-14,170,60.5,1\r\n";
    QVERIFY(WriteFile("hwhistory.csv", history));
    Asker asker{true};
    WeightLog log;
    const RecordOutcome outcome = RecordTodaysEntry(State(170, 60), log, kToday, asker.Fn());
    QCOMPARE(asker.Asked, answer == Yes ? 1 : 0);
    QCOMPARE(outcome.Text, answer == Yes ? kHistoryRefused : kRecorded);
    QCOMPARE(ReadFile("hwdata.csv"),
             answer == Yes ? before : LogFile({"1,2024/03/15,170,60", "2,2024/03/14,170,60.5"}));
    QCOMPARE(ReadFile("hwhistory.csv"), history);
    QVERIFY(!outcome.HistoryRecorded);
    QCOMPARE(outcome.HistoryWarning,
             answer == Yes
                 ? QStringLiteral("無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                                  "紀錄檔 hwdata.csv 中有資料尚未存入歷史紀錄，開啟新的紀錄檔會讓"
                                  "它們遺失，所以未開啟新檔，今天的資料也未登錄。\r\n"
                                  "請修正或移開 hwhistory.csv 後，再按一次「資料列管」。\r\n"
                                  "原因：第 5 行應有 4 個欄位")
                 : QStringLiteral("無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                                  "今天的資料已登錄在 hwdata.csv，歷史紀錄維持原狀。\r\n"
                                  "原因：第 5 行應有 4 個欄位"));
    // No hwlogs.ini appears here, not even when the recording stands, unlike after a click that
    // also updates the history.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
             QStringList({"hwdata.csv", "hwhistory.csv"}));
}

// Collects logs that a load would accept but a save would damage, each with the line that has to
// be named in the refusal.
void TestRecordCommand::unsavableLogRefused_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("line");
    QTest::addColumn<double>("height");  // 0: nothing analysed yet
    const auto hostile = [](const char* file) { return Fixture((QByteArray("hostile/") + file)); };
    const struct {
        const char* Name;
        QByteArray Bytes;
        int Line;
    } logs[] = {
        {"semicolons", hostile("semicolons.csv"), 1},
        {"semicolons and decimal commas", hostile("semicolons-decimal-commas.csv"), 1},
        {"quoted fields", hostile("quoted.csv"), 1},
        {"UTF-16LE", hostile("utf16le.csv"), 1},
        {"a header row", hostile("header-row.csv"), 1},
        {"a NUL byte", hostile("nul-byte.csv"), 5},
        {"a line cut short", hostile("cut-short.csv"), 3},
        {"a weight in words", hostile("weight-as-text.csv"), 3},
        {"a line without a comma", LogFile({"1,2024/03/14,170,60.5", "garbage"}), 2},
        {"a height in quotes", LogFile({"1,2024/03/14,\"170\",60.5"}), 1},
        {"a sign without digits", LogFile({"1,2024/03/14,170,60.5", "2,2024/03/13,-,60"}), 2},
        {"the last line read", LogFile({}).replace("30,0,0,0", "30;0;0;0"), 30},
        // Also before the question of a new log, which would replace the whole file.
        {"another person's log", LogFile({"1,2024/03/14,150,45", "2;2024/03/13;150;45"}), 2},
    };
    // Each log gives two rows. With height 0 there is nothing to record, yet the unreadable line
    // must be reported instead of the missing data.
    for (const auto& log : logs) {
        QTest::addRow("%s, analysed", log.Name) << log.Bytes << log.Line << 170.0;
        QTest::addRow("%s, nothing analysed", log.Name) << log.Bytes << log.Line << 0.0;
    }
}

// A log with a line a save would lose is left byte for byte, whatever the click would do
// next; the red text names the line. The log is still loaded, leniently, as before.
void TestRecordCommand::unsavableLogRefused() {
    QFETCH(QByteArray, before);
    QFETCH(int, line);
    QFETCH(double, height);
    // A fixture that came back empty would be a valid empty log and test nothing.
    QVERIFY(!before.isEmpty());
    ScopedCurrentDir dir;
    QVERIFY(WriteFile("hwdata.csv", before));
    Asker asker{true};
    WeightLog log;
    const RecordOutcome outcome = RecordTodaysEntry(State(height, 60), log, kToday, asker.Fn());
    QCOMPARE(outcome.ShowText, true);
    QCOMPARE(outcome.Text, UnreadableLine(line));
    QCOMPARE(outcome.Color, kRed);
    QCOMPARE(asker.Asked, 0);
    QCOMPARE(ReadFile("hwdata.csv"), before);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"hwdata.csv"});
    // A second load of the unchanged file gives the log to compare with, which shows that the
    // refused click still handed over the loaded entries.
    WeightLog lenient;
    QVERIFY(LoadWeightLog(lenient));
    QCOMPARE(log, lenient);
}

// The last day with a four-digit year is the last one that can be recorded. The later rows expect
// the date spelled out in the refusal.
void TestRecordCommand::dateBeyondTheForm_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    const QString refused = QStringLiteral("系統日期 %1 無法寫入紀錄檔 hwdata.csv，資料未登錄!!");
    QTest::newRow("9999-12-31 still recorded") << QDate(9999, 12, 31) << kRecorded;
    QTest::newRow("10000-01-01") << QDate(10000, 1, 1) << refused.arg("10000/01/01");
    QTest::newRow("year 123456") << QDate(123456, 7, 8) << refused.arg("123456/07/08");
}

// From the year 10000 the date no longer fits "yyyy/mm/dd", which the one-a-day rule reads
// back: nothing is written, however often the button is clicked, for a new log neither.
void TestRecordCommand::dateBeyondTheForm() {
    QFETCH(QDate, today);
    QFETCH(QString, text);
    for (const double logged : {170.0, 150.0}) {  // the same person, and another one
        ScopedCurrentDir dir;
        // The replacement makes the logged height 150 for the second pass, which would bring up
        // the question if the date were not checked first. For 170 it changes nothing.
        const QByteArray before =
            LogFile({"1,2024/03/14,170,60.5"}).replace(",170,", logged == 170 ? ",170," : ",150,");
        QVERIFY(WriteFile("hwdata.csv", before));
        Asker asker{true};
        WeightLog log;
        // Nothing is written, so the one-a-day rule cannot stop the later clicks. The date check
        // has to refuse each of them by itself.
        for (int click = 1; click <= 3; ++click) {
            const RecordOutcome outcome = RecordTodaysEntry(State(170, 62), log, today, asker.Fn());
            // Leaves before the text is compared: with a logged height of 150 the click starts a
            // new log and shows none. A second click would only meet the one-a-day rule.
            if (text == kRecorded) break;
            QCOMPARE(outcome.Text, text);
            QCOMPARE(outcome.Color, kRed);
            QCOMPARE(asker.Asked, 0);
            QCOMPARE(ReadFile("hwdata.csv"), before);
        }
        if (text == kRecorded) {
            QVERIFY(ReadFile("hwdata.csv").startsWith("1,9999/12/31,170,62\r\n"));
            // And the next day, which cannot be written, is refused.
            const RecordOutcome next =
                RecordTodaysEntry(State(170, 62), log, today.addDays(1), asker.Fn());
            QCOMPARE(next.Color, kRed);
            QVERIFY(next.Text.contains("10000/01/01"));
        }
    }
}

// Supplies main with a core application, so no display is needed. The class uses Q_OBJECT inside a
// source file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestRecordCommand)
#include "tst_recordcommand.moc"
