// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <cmath>

#include "ChartTestSupport.h"
#include "weightlog/ControlChart.h"

using namespace ChartTest;

// QtTest finds this overload through the namespace of Rgb when a comparison fails, so it must not
// move into the unnamed namespace below. The returned buffer is on the heap and QtTest frees it.
char* toString(const Rgb& c) {
    return QTest::toString(QStringLiteral("(%1, %2, %3)").arg(c.Red).arg(c.Green).arg(c.Blue));
}

namespace {

const QString kStandard = QStringLiteral("標準體重計算法");
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};
// This and the next two must equal the line colours of the settings used here and differ from each
// other: Signature and VerifyLinksJoinDots know a line's kind by its colour alone.
constexpr Rgb kLimitColor{0, 180, 0};
constexpr Rgb kPerfectColor{255, 200, 0};
constexpr Rgb kLinkColor{0, 145, 255};

// Everything one drawing leaves behind: the recorded calls, the outcome for the caller, and the
// state and log as they are afterwards.
struct Drawing {
    RecordingCanvas Canvas;
    ChartOutcome Outcome;
    AssessmentState State;
    WeightLog Log;
};

// As the click does it: the log is read, then the chart drawn.
Drawing Draw(const Star::ChartSettings& settings, AssessmentState state = {}, int method = 0,
             const QString& methodText = kStandard) {
    // The caller's state is copied in and the chart works on the copy, so a test can compare
    // d.State with the state it passed. The log starts empty and is filled from hwdata.csv in the
    // current folder.
    Drawing d;
    d.State = state;
    d.Outcome = ReadAndDrawControlChart(d.Canvas, settings, d.State, d.Log, method, methodText);
    return d;
}

// Line kinds are told apart by the test settings' colours.
QString Signature(const RecordingCanvas& canvas) {
    // One word for each call, in drawing order, joined by blanks. Comparing the whole string
    // catches a missing, an extra and a misplaced call alike.
    QStringList parts;
    for (const Call& c : canvas.Calls) {
        switch (c.What) {
            case Call::Back:
                parts << "back";
                break;
            case Call::Clear:
                parts << "clear";
                break;
            case Call::Text:
                parts << "text";
                break;
            case Call::Circle:
                // A filled circle is a logged day, an unfilled one the mark round a day outside
                // the limits.
                parts << (c.Filled ? "dot" : "ring");
                break;
            case Call::Line:
                // A line in a colour not known here becomes "line?" and so fails the comparison
                // instead of passing as one of the three kinds.
                parts << (c.Color == kLimitColor     ? "limit"
                          : c.Color == kPerfectColor ? "perfect"
                          : c.Color == kLinkColor    ? "link"
                                                     : "line?");
                break;
            // The control chart draws no batches: any would show here.
            case Call::Polyline:
            case Call::Dots:
            case Call::Dashed:
                parts << "batch?";
                break;
        }
    }
    return parts.join(' ');
}

bool Near(double actual, double expected) {
    // The expected positions are written with two decimals: 273.67 stands for 65 + 3130 / 15 =
    // 273.666..., which is 0.0034 off.
    return std::abs(actual - expected) < 0.005;
}

// Checks that the dots form one unbroken chain, oldest to newest. A failed comparison leaves only
// this helper, so the calling test goes on, though it is still marked as failed.
void VerifyLinksJoinDots(const RecordingCanvas& canvas) {
    const auto dots = canvas.Circles(true);
    std::vector<Call> links;
    for (const Call& l : canvas.Of(Call::Line)) {
        // Takes every line that is neither limit nor perfect value, whatever its colour; a link in
        // a wrong colour is thus counted and then caught by the colour check below.
        if (l.Color != kLimitColor && l.Color != kPerfectColor) links.push_back(l);
    }
    // One link fewer than dots. Written as a sum because sizes are unsigned; it also means that
    // the helper needs at least one dot.
    QCOMPARE_EQ(links.size() + 1, dots.size());
    for (std::size_t k = 1; k < dots.size(); ++k) {
        const Call& l = links[k - 1];
        QCOMPARE_EQ(l.Color, kLinkColor);
        // A link starts at the newer dot and ends at the one before it.
        QCOMPARE_EQ(l.X1, dots[k].X1);
        QCOMPARE_EQ(l.Y1, dots[k].Y1);
        QCOMPARE_EQ(l.X2, dots[k - 1].X1);
        QCOMPARE_EQ(l.Y2, dots[k - 1].Y1);
    }
}

QString Label(const RecordingCanvas& canvas) {
    // The period is the last thing a chart draws. With another call at the end the result is
    // empty, which fails against any expected period.
    if (canvas.Calls.empty() || canvas.Calls.back().What != Call::Text) return {};
    return canvas.Calls.back().Str;
}

}  // namespace

// Draws the control chart onto a canvas that records its calls, then checks kinds, order,
// positions and colours, and what the drawing left in the state and the log. Most tests write
// hwdata.csv, adjust the default settings and go through Draw, which reads the file and draws in
// one step; a few call the chart functions directly to control the log they receive. Coordinates
// are twips on a surface 3130 wide and 1380 high, with y growing downwards.
class TestControlChart : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and again before every data row, so no row sees the
    // hwdata.csv of the one before; the "no file yet" row depends on that.
    void init() { m_dir = std::make_unique<ScopedCurrentDir>(); }
    // Runs after a failed row too. The old folder is given up here, before init makes the next;
    // assigning in init alone would build the new one while the old still existed.
    void cleanup() { m_dir.reset(); }

    void precondition_data();
    void precondition();
    void preconditionReadsTheCallersLog();
    void unreadableLog();
    void unreadableLogClearsFirst();
    void drawsTheFileAsItIsNow();
    void threeDays();
    void fifteenDays();
    void customScale();
    void showPointBroughtIntoRange_data();
    void showPointBroughtIntoRange();
    void gaps_data();
    void gaps();
    void rings_data();
    void rings();
    void modeARestoresHeightAndWeight();
    void modeAMethod_data();
    void modeAMethod();
    void otherMode_data();
    void otherMode();
    void order_data();
    void order();
    void labelColor_data();
    void labelColor();
    void absurdValuesStayFinite_data();
    void absurdValuesStayFinite();

private:
    std::unique_ptr<ScopedCurrentDir> m_dir;
};

void TestControlChart::precondition_data() {
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QByteArray>("height");
    QTest::addColumn<QByteArray>("weight");
    // The two texts are not used in this row, since writeFile is false.
    QTest::newRow("no file yet") << false << QByteArray() << QByteArray();
    QTest::newRow("weight 0") << true << QByteArray("165") << QByteArray("0");
    QTest::newRow("height 0") << true << QByteArray("0") << QByteArray("55");
    QTest::newRow("weight text without number") << true << QByteArray("165") << QByteArray("x");
}

void TestControlChart::precondition() {
    QFETCH(bool, writeFile);
    QFETCH(QByteArray, height);
    QFETCH(QByteArray, weight);
    if (writeFile) {
        // Only the newest entry decides: the older day is complete, yet the chart is refused when
        // the newest has no height or no weight.
        QVERIFY(WriteLog(
            {{"1999/03/02", height.constData(), weight.constData()}, {"1999/03/01", "165", "56"}}));
    }
    // Values that differ from the defaults and from the log, so that any write to the state would
    // show.
    AssessmentState before;
    before.Height = 170;
    before.Weight = 65.3;
    before.IdealWeight = 12.5;
    Star::ChartSettings s = Settings();
    // Rings and the perfect line are switched on, so a chart drawn in spite of the refusal would
    // add calls to the one expected.
    s.MarkOutPoint = "Y";
    s.VornLine = "Y";
    const Drawing d = Draw(s, before);

    // The message alone: no background, no clearing, no caption, no state change.
    QCOMPARE_EQ(d.Canvas.Calls.size(), std::size_t(1));
    const Call& c = d.Canvas.Calls[0];
    QCOMPARE_EQ(c.What, Call::Text);
    QCOMPARE_EQ(c.X1, 0.0f);
    QCOMPARE_EQ(c.Y1, 0.0f);
    QCOMPARE_EQ(c.FontSize, 10);
    QCOMPARE_EQ(c.Color, kRed);
    QCOMPARE_EQ(c.Str, QStringLiteral("目前尚無任何資料列入管制!!"));
    // An empty optional: the drawing hands the caller no caption.
    QVERIFY(!d.Outcome.Caption);
    QCOMPARE_EQ(d.State.Height, 170.0);
    QCOMPARE_EQ(d.State.Weight, 65.3);
    QCOMPARE_EQ(d.State.IdealWeight, 12.5);
}

void TestControlChart::preconditionReadsTheCallersLog() {
    // A good file lies in the folder, but DrawControlChart gets an empty log. It must go by the
    // log alone; reading the file is the part ReadAndDrawControlChart adds.
    QVERIFY(WriteLog({{"1999/03/01", "165", "55"}}));
    RecordingCanvas canvas;
    AssessmentState state;
    WeightLog log;  // the caller's load found nothing
    const ChartOutcome outcome = DrawControlChart(canvas, Settings(), state, log, 0, kStandard);
    QCOMPARE_EQ(Signature(canvas), QStringLiteral("text"));
    QVERIFY(!outcome.Caption);
    // Entry 0 is the newest day. It must still be empty, or the drawing has filled the caller's
    // log.
    QCOMPARE_EQ(log[0], WeightLogEntry{});  // the drawing reads no file of its own
}

void TestControlChart::unreadableLog() {
    QVERIFY(WriteLog({{"1999/03/01", "165", "55"}}));
    RecordingCanvas canvas;
    AssessmentState state;
    state.Height = 170;
    state.IdealWeight = 12.5;
    WeightLog log;
    // The log is filled first, so the comparison at the end can tell a log left alone from one
    // emptied by the failed read.
    QVERIFY(LoadWeightLog(log));
    const WeightLog before = log;
    // A folder that does not exist: the file can be neither created nor read.
    const ChartOutcome outcome = ReadAndDrawControlChart(
        canvas, Settings(), state, log, 0, kStandard, QStringLiteral("no-such-folder/hwdata.csv"));
    // Unlike the message for an empty log, this one repaints the background and clears first, so
    // no earlier chart stays visible behind it.
    QCOMPARE_EQ(Signature(canvas), QStringLiteral("back clear text"));
    const Call& c = canvas.Calls.back();
    QCOMPARE_EQ(c.X1, 0.0f);
    QCOMPARE_EQ(c.Y1, 0.0f);
    QCOMPARE_EQ(c.FontSize, 10);
    QCOMPARE_EQ(c.Color, kRed);
    // The text names the file without the folder it was looked for in.
    QCOMPARE_EQ(c.Str, QStringLiteral("無法讀取紀錄檔 hwdata.csv!!"));
    QVERIFY(!outcome.Caption);
    QCOMPARE_EQ(state.Height, 170.0);
    QCOMPARE_EQ(state.IdealWeight, 12.5);
    QVERIFY(log == before);
}

void TestControlChart::unreadableLogClearsFirst() {
    // The click's own load failed: the message stands alone on the chart's background.
    RecordingCanvas canvas;
    Star::ChartSettings s = Settings();
    // Three different parts would reveal swapped channels, and the half shows the rounding: 10.5
    // goes to the even 10, not to 11.
    s.BackRed = 10.5;
    s.BackGreen = 20;
    s.BackBlue = 30;
    DrawLogUnreadable(canvas, s);
    QCOMPARE_EQ(Signature(canvas), QStringLiteral("back clear text"));
    QCOMPARE_EQ(canvas.Calls.front().Color, (Rgb{10, 20, 30}));
    const Call& c = canvas.Calls.back();
    QCOMPARE_EQ(c.X1, 0.0f);
    QCOMPARE_EQ(c.Y1, 0.0f);
    QCOMPARE_EQ(c.Color, kRed);
    QCOMPARE_EQ(c.Str, QStringLiteral("無法讀取紀錄檔 hwdata.csv!!"));
}

void TestControlChart::drawsTheFileAsItIsNow() {
    QVERIFY(WriteLog({{"1999/03/01", "165", "70"}}));
    WeightLog log;
    QVERIFY(LoadWeightLog(log));
    // The file changes after the caller has loaded it. Two dots and the new period show that the
    // chart reads it again instead of using the log it was given.
    QVERIFY(WriteLog({{"1999/03/03", "165", "55"}, {"1999/03/02", "165", "56"}}));
    RecordingCanvas canvas;
    AssessmentState state;
    Star::ChartSettings s = Settings();
    s.Normal = "M";
    ReadAndDrawControlChart(canvas, s, state, log, 0, kStandard);
    QCOMPARE_EQ(canvas.Circles(true).size(), std::size_t(2));
    QCOMPARE_EQ(Label(canvas), QStringLiteral("03/02-03/03"));
    // The caller's log is replaced as well, so it matches what is on the screen.
    QCOMPARE_EQ(log[0].LogWeight, 55.0f);
}

void TestControlChart::threeDays() {
    QVERIFY(WriteLog({{"1999/03/03", "165", "55"},
                      {"1999/03/02", "165", "55.2"},
                      {"1999/03/01", "165", "55.5"}}));
    Star::ChartSettings s = Settings();
    s.Normal = "M";
    const Drawing d = Draw(s);
    const auto dots = d.Canvas.Circles(true);
    QCOMPARE_EQ(dots.size(), std::size_t(3));
    // Dots start at 65 and advance by the chart's width divided by the number of points to show,
    // here 3130 / 15 = 208.67. The step does not depend on how many days are logged: three days
    // fill only the left part.
    const double xs[] = {65, 273.67, 482.33};
    for (int k = 0; k < 3; ++k) {
        QVERIFY2(Near(static_cast<double>(dots[k].X1), xs[k]),
                 qPrintable(QString::number(static_cast<double>(dots[k].X1))));
        // For a circle the recorder keeps the radius in X2.
        QCOMPARE_EQ(dots[k].X2, 15.0f);
        QCOMPARE_EQ(dots[k].Color, kBlack);
    }
    // Oldest first: the heaviest day is the leftmost dot and the highest.
    QVERIFY(dots[0].Y1 < dots[1].Y1 && dots[1].Y1 < dots[2].Y1);
    VerifyLinksJoinDots(d.Canvas);
    // Mode M has no perfect-value line, so the lines are two limits plus one link fewer than the
    // three dots.
    QCOMPARE_EQ(d.Canvas.Of(Call::Line).size(), std::size_t(2 + 2));  // limits and two links
    // Month and day of the oldest and the newest day drawn, without the year.
    QCOMPARE_EQ(Label(d.Canvas), QStringLiteral("03/01-03/03"));
    const Call& label = d.Canvas.Calls.back();
    QCOMPARE_EQ(label.X1, 1100.0f);
    QCOMPARE_EQ(label.Y1, 1500.0f);
    QCOMPARE_EQ(label.FontSize, 10);
}

void TestControlChart::fifteenDays() {
    QVERIFY(CopyLog(VX_TEST_DATA "/fifteen_days.csv"));
    Star::ChartSettings s = Settings();
    s.Normal = "M";
    const Drawing d = Draw(s);
    const auto dots = d.Canvas.Circles(true);
    QCOMPARE_EQ(dots.size(), std::size_t(15));
    QCOMPARE_EQ(dots.front().X1, 65.0f);
    // The newest of fifteen dots is at 65 + 14 x 208.67 = 2986.33, which leaves 143.67 of the 3130
    // on its right.
    QVERIFY2(Near(static_cast<double>(kChartWidth - dots.back().X1), 143.67),
             qPrintable(QString::number(static_cast<double>(dots.back().X1))));
    VerifyLinksJoinDots(d.Canvas);
    QCOMPARE_EQ(Label(d.Canvas), QStringLiteral("03/01-03/15"));
}

void TestControlChart::customScale() {
    QVERIFY(WriteLog(
        {{"1999/03/03", "165", "52"}, {"1999/03/02", "165", "53.5"}, {"1999/03/01", "165", "55"}}));
    Star::ChartSettings s = Settings();
    s.Normal = "M";
    const Drawing d = Draw(s);
    // In mode M the caption is fixed; in mode A it carries the name of the method.
    QCOMPARE_EQ(d.Outcome.Caption, std::optional<QString>(QStringLiteral("管制圖表<自訂>")));
    // Top 61, bottom 49, scale 115 twips per kilogram.
    const auto lines = d.Canvas.Of(Call::Line);
    QVERIFY(lines.size() >= 2);
    // The limits 60 and 50 get a margin of 1 kg each, so 12 kg share the height of 1380: 115 twips
    // each. The upper limit lies 1 kg below the top and the lower one 1 kg above the bottom.
    const float ends[][4] = {{0, 115, 3130, 115}, {0, 1380 - 115, 3130, 1380 - 115}};
    // The two limits are the first lines drawn, upper one first.
    for (int k = 0; k < 2; ++k) {
        QCOMPARE_EQ(lines[k].Color, kLimitColor);
        QCOMPARE_EQ(lines[k].X1, ends[k][0]);
        QCOMPARE_EQ(lines[k].Y1, ends[k][1]);
        QCOMPARE_EQ(lines[k].X2, ends[k][2]);
        QCOMPARE_EQ(lines[k].Y2, ends[k][3]);
    }
    const auto dots = d.Canvas.Circles(true);
    QCOMPARE_EQ(dots.size(), std::size_t(3));
    // y is the distance from the top weight times the scale: (61 - 55) x 115 = 690, and for 53.5
    // it is 7.5 x 115 = 862.5. These values are exact in a float, so no tolerance is needed.
    QCOMPARE_EQ(dots[0].Y1, 690.0f);   // 55
    QCOMPARE_EQ(dots[1].Y1, 862.5f);   // 53.5
    QCOMPARE_EQ(dots[2].Y1, 1035.0f);  // 52
}

void TestControlChart::showPointBroughtIntoRange_data() {
    QTest::addColumn<int>("showPoint");
    QTest::addColumn<int>("dots");
    QTest::addColumn<double>("newestX");
    QTest::addColumn<QString>("label");
    QTest::newRow("0 shows one") << 0 << 1 << 65.0 << "03/30-03/30";
    // The lowest value the 16-bit setting can hold; the largest is in the last row.
    QTest::newRow("negative shows one") << -32768 << 1 << 65.0 << "03/30-03/30";
    QTest::newRow("1") << 1 << 1 << 65.0 << "03/30-03/30";
    // The step shrinks with the count: 3130 / 30 = 104.33, and 65 + 29 x 104.33 gives 3090.67.
    QTest::newRow("30") << 30 << 30 << 3090.67 << "03/01-03/30";
    QTest::newRow("31 shows thirty") << 31 << 30 << 3090.67 << "03/01-03/30";
    QTest::newRow("largest shows thirty") << 32767 << 30 << 3090.67 << "03/01-03/30";
}

void TestControlChart::showPointBroughtIntoRange() {
    QFETCH(int, showPoint);
    QFETCH(int, dots);
    QFETCH(double, newestX);
    QFETCH(QString, label);
    QVERIFY(CopyLog(VX_TEST_DATA "/thirty_days.csv"));
    Star::ChartSettings s = Settings();
    s.Normal = "M";
    // The setting is a 16-bit number; the column is an int only to keep the table readable.
    s.ShowPoint = std::int16_t(showPoint);
    const Drawing d = Draw(s);
    const auto drawn = d.Canvas.Circles(true);
    QCOMPARE_EQ(int(drawn.size()), dots);
    // Dots are drawn oldest first, so the last one is the newest. The count compared just above is
    // at least 1, so back() has an element.
    QVERIFY2(Near(static_cast<double>(drawn.back().X1), newestX),
             qPrintable(QString::number(static_cast<double>(drawn.back().X1))));
    QCOMPARE_EQ(Label(d.Canvas), label);
    // The function on its own must give the same count as the drawing, since both have to agree on
    // the range 1 to 30.
    QCOMPARE_EQ(ChartShowPoint(std::int16_t(showPoint)), dots);
}

void TestControlChart::gaps_data() {
    QTest::addColumn<QList<QByteArray>>("weights");  // entries 1, 2, ... dated 03/05, 03/04, ...
    QTest::addColumn<QList<float>>("dotYs");         // oldest first
    QTest::addColumn<QString>("label");
    // Without limits the range comes from the positive weights alone.
    QTest::newRow("negative weight between two")
        << QList<QByteArray>{"55", "-3", "54"} << QList<float>{920, 460} << "03/03-03/05";
    // 53 to 55 with 1 kg on either side is 52 to 56, so 1380 / 4 = 345 twips per kilogram: 53 lies
    // at 3 x 345 = 1035. Had the 0 counted, the range would start far lower.
    QTest::newRow("dated zero weight inside the run")
        << QList<QByteArray>{"55", "54", "0", "53"} << QList<float>{1035, 690, 345}
        << "03/02-03/05";
    // 54 and 55 give 53 to 56 and 460 twips per kilogram, hence 920 and 460. The label starts with
    // the fourth entry's date, so empty entries do not end the search for older days.
    QTest::newRow("empty newest but one")
        << QList<QByteArray>{"55", "0", "0", "54"} << QList<float>{920, 460} << "03/02-03/05";
}

void TestControlChart::gaps() {
    QFETCH(QList<QByteArray>, weights);
    QFETCH(QList<float>, dotYs);
    QFETCH(QString, label);
    // WriteLog takes an initializer list, which cannot be built from a table column, so the file
    // is put together here.
    QByteArray bytes;
    for (int i = 0; i < weights.size(); ++i) {
        // The day is the single digit 5 - i, so a row can hold at most five weights.
        bytes += QByteArray::number(i + 1) + ",1999/03/0" + QByteArray::number(5 - i) + ",165," +
                 weights[i] + "\r\n";
    }
    // Unused entries are written as zeros up to the full length of the log.
    for (int i = int(weights.size()); i < kLogLength; ++i) {
        bytes += QByteArray::number(i + 1) + ",0,0,0\r\n";
    }
    QFile f(kWeightLogFile);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();

    Star::ChartSettings s = Settings();
    // A mode that is neither A nor M has no limits, so the weights alone decide the range and the
    // expected heights can be worked out from them.
    s.Normal = "X";
    const Drawing d = Draw(s);
    const auto dots = d.Canvas.Circles(true);
    QCOMPARE_EQ(int(dots.size()), int(dotYs.size()));
    for (int k = 0; k < int(dots.size()); ++k) {
        QCOMPARE_EQ(dots[k].Y1, dotYs[k]);
        // A skipped entry takes no place: the dots stay one step apart, and the older day moves up
        // next to the newer one.
        QVERIFY(Near(static_cast<double>(dots[k].X1), 65 + k * (3130.0 / 15)));
    }
    VerifyLinksJoinDots(d.Canvas);
    QCOMPARE_EQ(Label(d.Canvas), label);
}

void TestControlChart::rings_data() {
    QTest::addColumn<QByteArray>("normal");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QByteArray>("height");
    QTest::addColumn<QList<QByteArray>>("weights");  // newest first
    QTest::addColumn<QString>("ringed");             // per dot, oldest first
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");
    using W = QList<QByteArray>;
    QTest::newRow("M above UpLine") << QByteArray("M") << QByteArray("Y") << QByteArray("165")
                                    << W{"60.1"} << "1" << 60.0 << 50.0;
    // A limit itself still counts as inside, for the upper and the lower line alike.
    QTest::newRow("M whole weight equal to UpLine")
        << QByteArray("M") << QByteArray("Y") << QByteArray("165") << W{"60"} << "0" << 60.0
        << 50.0;
    QTest::newRow("M weight equal to DownLine")
        << QByteArray("M") << QByteArray("Y") << QByteArray("165") << W{"50"} << "0" << 60.0
        << 50.0;
    QTest::newRow("M below DownLine") << QByteArray("M") << QByteArray("Y") << QByteArray("165")
                                      << W{"49.9"} << "1" << 60.0 << 50.0;
    // Listed newest first, while the rings are read oldest first: 70 and 65 are ringed, 55 is not.
    QTest::newRow("M weights above UpLine stay in the band")
        << QByteArray("M") << QByteArray("Y") << QByteArray("165") << W{"55", "65", "70"} << "110"
        << 60.0 << 50.0;
    // Female, standard method, 174.6 cm: ideal 60.3, limits 66.3 and 54.3.
    QTest::newRow("A single 66.3 above a 66.3 limit")
        << QByteArray("A") << QByteArray("Y") << QByteArray("174.6") << W{"66.3"} << "1" << 66.3
        << 54.3;
    // Logged weights are floats and the limits doubles. The float nearest to 54.3 is slightly less
    // than the double, so it counts as below; the one nearest to 66.3 is slightly more and counts
    // as above. Whole weights are exact in both types, which is why the next row has no rings.
    QTest::newRow("A single 54.3 below a 54.3 limit")
        << QByteArray("A") << QByteArray("Y") << QByteArray("174.6") << W{"54.3"} << "1" << 66.3
        << 54.3;
    // 174 cm: ideal 60, limits 66 and 54.
    QTest::newRow("A whole weights equal to the limits")
        << QByteArray("A") << QByteArray("Y") << QByteArray("174") << W{"66", "54"} << "00" << 66.0
        << 54.0;
    // The switch is compared exactly: only a capital "Y" turns the rings on.
    QTest::newRow("MarkOutPoint lower-case y")
        << QByteArray("M") << QByteArray("y") << QByteArray("165") << W{"70"} << "0" << 60.0
        << 50.0;
    // With no limits there is nothing to be outside of, even for weights as far apart as 100 and
    // 10.
    QTest::newRow("other mode rings nothing")
        << QByteArray("X") << QByteArray("Y") << QByteArray("165") << W{"100", "10"} << "00" << 60.0
        << 50.0;
}

void TestControlChart::rings() {
    QFETCH(QByteArray, normal);
    QFETCH(QByteArray, mark);
    QFETCH(QByteArray, height);
    QFETCH(QList<QByteArray>, weights);
    QFETCH(QString, ringed);
    QFETCH(double, upper);
    QFETCH(double, lower);
    QByteArray bytes;
    for (int i = 0; i < kLogLength; ++i) {
        bytes += QByteArray::number(i + 1);
        // The whole conditional is appended: a dated entry while weights remain, zeros after that.
        // The day is 19 - i, so the newest entry has the latest date and a row can hold up to ten
        // weights.
        bytes += i < weights.size() ? ",1999/03/1" + QByteArray::number(9 - i) + "," + height +
                                          "," + weights[i] + "\r\n"
                                    : ",0,0,0\r\n";
    }
    QFile f(kWeightLogFile);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();

    Star::ChartSettings s = Settings();
    s.Normal = normal;
    s.MarkOutPoint = mark;
    // The default state is used, so the limits expected in mode A are those for its sex, female.
    const Drawing d = Draw(s);
    // Only mode A stores calculated limits in the state. In mode M they come straight from the
    // settings, and the two columns merely document them.
    if (normal == "A") {
        QCOMPARE_EQ(d.State.UpperStandard, upper);
        QCOMPARE_EQ(d.State.LowerStandard, lower);
    }
    // Each ring follows its own dot, same centre, radius 50, red outline, no fill.
    const auto& calls = d.Canvas.Calls;
    QString seen;
    for (std::size_t k = 0; k < calls.size(); ++k) {
        // Steps from dot to dot and looks one call ahead. A ring is recognised only directly after
        // its dot, so one drawn later would read as "0" here.
        if (calls[k].What != Call::Circle || !calls[k].Filled) continue;
        const bool ring =
            k + 1 < calls.size() && calls[k + 1].What == Call::Circle && !calls[k + 1].Filled;
        seen += ring ? '1' : '0';
        // Weights outside the limits must still fall on the surface: the range is widened to take
        // them in.
        QVERIFY(calls[k].Y1 >= 0 && calls[k].Y1 <= 1380);
        if (!ring) continue;
        const Call& r = calls[k + 1];
        QCOMPARE_EQ(r.X1, calls[k].X1);
        QCOMPARE_EQ(r.Y1, calls[k].Y1);
        QCOMPARE_EQ(r.X2, 50.0f);
        QCOMPARE_EQ(r.Color, kRed);
    }
    QCOMPARE_EQ(seen, ringed);
    // Counts all the rings on the canvas, which also catches one that does not stand directly
    // after a dot.
    QCOMPARE_EQ(d.Canvas.Circles(false).size(), std::size_t(ringed.count('1')));
}

void TestControlChart::modeARestoresHeightAndWeight() {
    // Three different heights are in play, 160 and 175 in the log and 170 in the state. For a
    // woman the standard method gives 53, 60.5 and 58 for them, so the result shows which one was
    // used.
    QVERIFY(WriteLog({{"1999/03/02", "160", "55"}, {"1999/03/01", "175", "56"}}));
    AssessmentState before;
    before.Sex = Sex::Female;
    before.Height = 170;
    // More digits than a float can hold, so that the way the weight is put back can be seen.
    before.Weight = 65.123456789;
    Star::ChartSettings s = Settings();
    s.Normal = "A";
    const Drawing d = Draw(s, before, 0, kStandard);
    QCOMPARE_EQ(d.Outcome.Caption,
                std::optional<QString>(QStringLiteral("管制圖表<標準體重計算法>")));
    // Computed for the newest entry's height, 160 cm.
    QCOMPARE_EQ(d.State.IdealWeight, 53.0);
    QCOMPARE_EQ(d.State.UpperStandard, 58.3);
    QCOMPARE_EQ(d.State.LowerStandard, 47.7);
    QCOMPARE_EQ(d.State.UpperHeavy, 63.6);
    QCOMPARE_EQ(d.State.LowerThin, 42.4f);
    // The calculation borrows the state's height and weight for the newest entry, and both must be
    // back afterwards, while the ideal weight and the bands stay as calculated.
    QCOMPARE_EQ(d.State.Height, 170.0);
    // The weight is kept in a float in between, so it returns rounded to single precision. The
    // next line makes sure that the chosen number really shows the difference.
    QCOMPARE_EQ(d.State.Weight, double(65.123456789f));
    QVERIFY(d.State.Weight != 65.123456789);
    // Top 59.3 and bottom 46.7: the limits sit 1 kg inside the band's edges.
    const auto lines = d.Canvas.Of(Call::Line);
    QVERIFY(lines.size() >= 2);
    // 12.6 kg share the height, 109.52 twips each. The upper limit is 11.6 kg above the bottom, at
    // about 109.5; the lower one is 1 kg above it, at about 1270.5.
    QVERIFY2(std::abs(static_cast<double>(lines[0].Y1) - 1380 * (1 - 11.6 / 12.6)) < 0.01,
             qPrintable(QString::number(static_cast<double>(lines[0].Y1))));
    QVERIFY2(std::abs(static_cast<double>(lines[1].Y1) - 1380 * (1 - 1 / 12.6)) < 0.01,
             qPrintable(QString::number(static_cast<double>(lines[1].Y1))));
}

void TestControlChart::modeAMethod_data() {
    QTest::addColumn<int>("sex");
    QTest::addColumn<QByteArray>("height");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("methodText");
    QTest::addColumn<double>("ideal");
    QTest::newRow("female 160 standard") << 2 << QByteArray("160") << 0 << "標準體重計算法" << 53.0;
    // The same figures as in the tests of the methods themselves: the chart must pass the index on
    // and not fall back to the standard method.
    QTest::newRow("female 160 BMI") << 2 << QByteArray("160") << 3 << "BMI 身體質量指數" << 51.2;
    QTest::newRow("male 175 physique") << 1 << QByteArray("175") << 1 << "體格檢查計算法" << 66.5;
    QTest::newRow("male 175 LOEENZ") << 1 << QByteArray("175") << 4 << "LOEENZ 體重測試法" << 68.8;
}

void TestControlChart::modeAMethod() {
    QFETCH(int, sex);
    QFETCH(QByteArray, height);
    QFETCH(int, method);
    QFETCH(QString, methodText);
    QFETCH(double, ideal);
    QVERIFY(WriteLog({{"1999/03/01", height.constData(), "60"}}));
    AssessmentState before;
    before.Sex = static_cast<Sex>(sex);
    // With 150 cm the standard method would give a woman 48 and not 53, so a mix-up of the two
    // heights shows.
    before.Height = 150;  // the chart uses the log's height, not this one
    Star::ChartSettings s = Settings();
    s.VornLine = "Y";
    const Drawing d = Draw(s, before, method, methodText);
    QCOMPARE_EQ(d.State.IdealWeight, ideal);
    QCOMPARE_EQ(d.State.Sex, static_cast<Sex>(sex));
    // The method's name is taken over as passed. Normal is not set in this test, so the caption
    // also shows that the default mode is A.
    QCOMPARE_EQ(d.Outcome.Caption, std::optional<QString>("管制圖表<" + methodText + ">"));
    // The perfect-value line lies between the two limit lines.
    const auto lines = d.Canvas.Of(Call::Line);
    QVERIFY(lines.size() >= 3);
    // The third line drawn, directly after the two limits. Equal y values make it level.
    QCOMPARE_EQ(lines[2].Color, kPerfectColor);
    QCOMPARE_EQ(lines[2].Y1, lines[2].Y2);
    QVERIFY(lines[0].Y1 < lines[2].Y1 && lines[2].Y1 < lines[1].Y1);
}

void TestControlChart::otherMode_data() {
    QTest::addColumn<QByteArray>("normal");
    QTest::newRow("X") << QByteArray("X");
    // The mode is compared exactly: case and blanks count, and whatever is not "A" or "M" is drawn
    // without limits.
    QTest::newRow("lower-case a") << QByteArray("a");
    QTest::newRow("blank before A") << QByteArray(" A");
    QTest::newRow("empty") << QByteArray();
}

void TestControlChart::otherMode() {
    QFETCH(QByteArray, normal);
    QVERIFY(WriteLog({{"1999/03/02", "160", "70"}, {"1999/03/01", "160", "40"}}));
    AssessmentState before;
    before.Height = 170;
    before.Weight = 65.3;
    before.IdealWeight = 12.5;
    before.UpperStandard = 13.5;
    Star::ChartSettings s = Settings();
    s.Normal = normal;
    // Both extras are on, and still no perfect line and no ring may appear: each needs limits or
    // an ideal weight that this mode does not have.
    s.VornLine = "Y";
    s.MarkOutPoint = "Y";
    const Drawing d = Draw(s, before);
    QVERIFY(!d.Outcome.Caption);
    QCOMPARE_EQ(Signature(d.Canvas), QStringLiteral("back clear dot link dot text"));
    QCOMPARE_EQ(d.State.Height, 170.0);
    QCOMPARE_EQ(d.State.Weight, 65.3);
    QCOMPARE_EQ(d.State.IdealWeight, 12.5);
    // None of the calculated values may change, as no method runs in this mode.
    QCOMPARE_EQ(d.State.UpperStandard, 13.5);
    // The range is the weights' own, 40 to 70, with 1 kg on either side.
    const auto dots = d.Canvas.Circles(true);
    // The range is 39 to 71: 40 lies 31 kg below the top, 31 x 43.125 = 1336.875, and 70 lies 1 kg
    // below it.
    QCOMPARE_EQ(dots[0].Y1, 1336.875f);  // scale 1380 / 32 = 43.125
    QCOMPARE_EQ(dots[1].Y1, 43.125f);
}

void TestControlChart::order_data() {
    QTest::addColumn<QByteArray>("normal");
    QTest::addColumn<QByteArray>("showNormal");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QString>("signature");
    // Weights oldest first 50, 61, 55; in mode A (160 cm) the limits are 58.3 and 47.7.
    QTest::newRow("everything, mode A")
        << QByteArray("A") << QByteArray("Y") << QByteArray("Y")
        << "back clear limit limit perfect dot link dot ring link dot text";
    // The ring stays on 61, which is above the custom limit of 60 too; 50 equals the lower limit
    // and gets none.
    QTest::newRow("mode M draws no perfect line")
        << QByteArray("M") << QByteArray("Y") << QByteArray("Y")
        << "back clear limit limit dot link dot ring link dot text";
    // Hiding the limit lines does not switch off the check against them: 61 is still ringed.
    QTest::newRow("ShowNormal off") << QByteArray("A") << QByteArray("N") << QByteArray("Y")
                                    << "back clear perfect dot link dot ring link dot text";
    // Links are drawn between the dots, each just before its newer dot, so that dot lies on top of
    // the line. Leaving them out must not change the order of the rest.
    QTest::newRow("LinkAllPoint off") << QByteArray("A") << QByteArray("Y") << QByteArray("N")
                                      << "back clear limit limit perfect dot dot ring dot text";
}

void TestControlChart::order() {
    QFETCH(QByteArray, normal);
    QFETCH(QByteArray, showNormal);
    QFETCH(QByteArray, link);
    QFETCH(QString, signature);
    QVERIFY(WriteLog(
        {{"1999/03/03", "160", "55"}, {"1999/03/02", "160", "61"}, {"1999/03/01", "160", "50"}}));
    Star::ChartSettings s = Settings();
    s.Normal = normal;
    s.ShowNormal = showNormal;
    s.LinkAllPoint = link;
    s.VornLine = "Y";
    s.MarkOutPoint = "Y";
    const Drawing d = Draw(s);
    QCOMPARE_EQ(Signature(d.Canvas), signature);
    const auto lines = d.Canvas.Of(Call::Line);
    // Only with the limits shown are the first two lines the limits; otherwise the first one is
    // the perfect value or a link.
    if (showNormal == "Y") QVERIFY(lines[0].Y1 < lines[1].Y1);  // the upper limit first
}

void TestControlChart::labelColor_data() {
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<Rgb>("back");
    QTest::addColumn<Rgb>("label");
    // Each part moves by 100 to stand out from the background: down if it is 100 or more, up if it
    // is less. 255 becomes 155 and 210 becomes 110.
    QTest::newRow("default") << 255.0 << 255.0 << 210 << Rgb{255, 255, 210} << Rgb{155, 155, 110};
    // 150 goes down to 50, while 50 and 99 go up to 150 and 199.
    QTest::newRow("50 150 99") << 50.0 << 150.0 << 99 << Rgb{50, 150, 99} << Rgb{150, 50, 199};
    QTest::newRow("parts of 100 and 99")
        << 100.0 << 99.0 << 100 << Rgb{100, 99, 100} << Rgb{0, 199, 0};
    // The stored part is shifted first and rounded halves-to-even only then: 99.5 becomes
    // 199.5 and 200, not 100 and 0.
    QTest::newRow("BackRed 99.5: shifted, then rounded")
        << 99.5 << 98.5 << 0 << Rgb{100, 98, 0} << Rgb{200, 198, 100};
    // The label works from the stored 300, which gives 200; starting from the 255 actually shown
    // would give 155. In the same way -20 gives 80 and -5 gives 95.
    QTest::newRow("parts outside 0..255, brought in after the shift")
        << 300.0 << -20.0 << -5 << Rgb{255, 0, 0} << Rgb{200, 80, 95};
}

void TestControlChart::labelColor() {
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(int, blue);
    QFETCH(Rgb, back);
    QFETCH(Rgb, label);
    QVERIFY(WriteLog({{"1999/03/02", "165", "55"}, {"1999/03/01", "165", "56"}}));
    Star::ChartSettings s = Settings();
    s.BackRed = red;
    s.BackGreen = green;
    s.BackBlue = std::int16_t(blue);
    const Drawing d = Draw(s);
    // The background colour is the first call and the label the last, so both are found without
    // searching.
    QCOMPARE_EQ(d.Canvas.Calls.front().What, Call::Back);
    QCOMPARE_EQ(d.Canvas.Calls.front().Color, back);
    QCOMPARE_EQ(d.Canvas.Calls.back().What, Call::Text);
    QCOMPARE_EQ(d.Canvas.Calls.back().Color, label);
}

void TestControlChart::absurdValuesStayFinite_data() {
    QTest::addColumn<QByteArray>("height");
    QTest::addColumn<QByteArray>("newestWeight");
    QTest::addColumn<QByteArray>("normal");
    QTest::addColumn<double>("upLine");
    QTest::addColumn<double>("downLine");
    QTest::addColumn<int>("dots");
    QTest::addColumn<QString>("label");
    // A 1 with 400 zeros is beyond the largest double, about 1.8e308, and is read as infinity.
    const QByteArray infinite = "1" + QByteArray(400, '0');
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("infinite weight")
        << QByteArray("165") << infinite << QByteArray("M") << 60.0 << 50.0 << 2 << "03/01-03/02";
    // The largest finite float written out in full: the weight itself is still finite, but there
    // is no room left above it in single precision.
    QTest::newRow("largest single weight, mode A")
        << QByteArray("165") << QByteArray("340282346638528859811704183484516925440")
        << QByteArray("A") << 60.0 << 50.0 << 2 << "03/01-03/02";
    QTest::newRow("infinite height, mode A")
        << infinite << QByteArray("55") << QByteArray("A") << 60.0 << 50.0 << 2 << "03/01-03/02";
    // Each limit is finite, but their difference of 2e308 overflows a double, so the range becomes
    // infinite.
    QTest::newRow("huge custom limits") << QByteArray("165") << QByteArray("55") << QByteArray("M")
                                        << 1e308 << -1e308 << 2 << "03/01-03/02";
    QTest::newRow("infinite custom limits") << QByteArray("165") << QByteArray("55")
                                            << QByteArray("M") << inf << -inf << 2 << "03/01-03/02";
    // Top and bottom meet after the margins: the scale is infinite.
    QTest::newRow("empty range, no dot") << QByteArray("165") << QByteArray("-5") << QByteArray("M")
                                         << 998.0 << 1000.0 << 0 << "03/02-03/02";
}

void TestControlChart::absurdValuesStayFinite() {
    QFETCH(QByteArray, height);
    QFETCH(QByteArray, newestWeight);
    QFETCH(QByteArray, normal);
    QFETCH(double, upLine);
    QFETCH(double, downLine);
    QFETCH(int, dots);
    QFETCH(QString, label);
    // For the row without dots the older weight must be negative as well, since one positive
    // weight would be drawn. The newest, -5, is not 0 and so still passes the check that refuses
    // an empty log.
    const char* older = dots == 0 ? "-1" : "54";
    QVERIFY(WriteLog({{"1999/03/02", height.constData(), newestWeight.constData()},
                      {"1999/03/01", "165", older}}));
    Star::ChartSettings s = Settings();
    s.Normal = normal;
    s.UpLine = upLine;
    s.DownLine = downLine;
    // Every optional part is switched on, so that limits, rings and the perfect line pass through
    // the check too.
    s.VornLine = "Y";
    s.MarkOutPoint = "Y";
    // Method 3 multiplies by the height squared, which makes an absurd height grow fastest.
    const Drawing d = Draw(s, {}, 3);
    for (const Call& c : d.Canvas.Calls) {
        // All four fields are checked whatever the kind of call, and isfinite rejects both
        // infinity and NaN, such as 0 times an infinite scale.
        for (float v : {c.X1, c.Y1, c.X2, c.Y2})
            QVERIFY2(std::isfinite(v), qPrintable(Signature(d.Canvas)));
    }
    QCOMPARE_EQ(int(d.Canvas.Circles(true).size()), dots);
    // With no dot drawn the label names the newest entry twice.
    QCOMPARE_EQ(Label(d.Canvas), label);
}

// The canvas only records, so nothing here needs a display.
QTEST_GUILESS_MAIN(TestControlChart)
#include "tst_controlchart.moc"
