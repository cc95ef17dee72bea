// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include <QtTest>

#include "chart/CanvasCall.h"
#include "history/HistoryChart.h"
#include "history/HistoryView.h"

using namespace HistoryView;

// Checks the weight history's calculations and chart without opening a window. Small made-up logs
// with fixed dates go through Select, Trend and FiguresOf, and the results are compared with
// values worked out by hand. The chart tests pass the same selections to HistoryChart::Geometry
// for positions and ticks, or to HistoryChart::Draw with a RecordingCanvas, whose recorded calls
// are then counted by kind and colour. Each slot ending in _data fills a table, and the slot it is
// named after runs once per row. The metatype declarations let Range and Rgb travel through those
// tables.
Q_DECLARE_METATYPE(HistoryView::Range)
Q_DECLARE_METATYPE(Rgb)

namespace {

using Weights = QList<double>;

// Days counted from 2026-01-01 and the weight of that day; the height stays 170.
struct Day {
    int Offset;
    float Weight;
    // The default lets a row such as {0, 70} leave the log number out; only tests with several
    // logs need to give it.
    int Log = 1;
};

// A fixed start keeps every expected date and label independent of the day the tests run.
const QDate kStart(2026, 1, 1);

// Entries keep the order in which they are listed; nothing is sorted here, so list the days oldest
// first.
std::vector<HistoryEntry> Entries(std::initializer_list<Day> days) {
    std::vector<HistoryEntry> out;
    for (const Day& d : days) out.push_back({kStart.addDays(d.Offset), 170, d.Weight, d.Log});
    return out;
}

// Every day from `first` to `last` except those in `missing`, weights rising by a tenth.
std::vector<HistoryEntry> Daily(int first, int last, std::initializer_list<int> missing = {}) {
    std::vector<HistoryEntry> out;
    for (int d = first; d <= last; ++d) {
        if (std::find(missing.begin(), missing.end(), d) != missing.end()) continue;
        // The rise starts over every 50 days: day 49 weighs 64.9 and day 50 is back at 60.0, so
        // long logs stay within a narrow band.
        out.push_back({kStart.addDays(d), 170, 60.0f + float(d % 50) * 0.1f, 1});
    }
    return out;
}

// Relative luminance as WCAG defines it: each 0 to 255 part is made linear, then weighted by how
// bright the eye finds it. Black gives 0 and white 1.
double Luminance(const Rgb& c) {
    const auto linear = [](int part) {
        const double v = part / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.Red) + 0.7152 * linear(c.Green) + 0.0722 * linear(c.Blue);
}

// Takes the lighter colour as numerator, so the order of the arguments does not matter. Results
// run from 1 for equal colours to 21 for black on white, 1.05 / 0.05.
double Contrast(const Rgb& a, const Rgb& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Bit for bit: QCOMPARE on doubles forgives the last digits, which are what is tested.
void Exactly(double actual, double expected, const char* what) {
    // A failure returns from this helper only, so the calling test goes on, though it is marked
    // failed. Seventeen significant digits tell any two different doubles apart in the message.
    QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1: %2, expected %3")
                                                .arg(QLatin1String(what))
                                                .arg(actual, 0, 'g', 17)
                                                .arg(expected, 0, 'g', 17)));
}

}  // namespace

class tst_HistoryView : public QObject {
    Q_OBJECT
private slots:
    void trend_data();
    void trend();
    void trendIgnoresGaps();
    void logsApart();
    void wholeIsAll_data();
    void wholeIsAll();
    void seriesKeepsEveryEntry_data();
    void seriesKeepsEveryEntry();
    void figures_data();
    void figures();
    void figureTexts_data();
    void figureTexts();
    void tsv();
    void description();
    void geometryByCalendar();
    void geometryBand();
    void dateTicks_data();
    void dateTicks();
    void ticksBounded_data();
    void ticksBounded();
    void drawing();
    void axisTextReads_data();
    void axisTextReads();
    void limitsAsMainChart();
};

void tst_HistoryView::trend_data() {
    QTest::addColumn<QList<float>>("weights");
    QTest::addColumn<Weights>("expected");
    // Expected values worked out by hand in IEEE double, one operation at a time.
    QTest::newRow("one entry is its own trend") << QList<float>{70} << Weights{70};
    // Each step adds a tenth of the distance from the old trend to the new weight: 70 + (80 - 70)
    // / 10 = 71.
    QTest::newRow("a tenth of the way up") << QList<float>{70, 80} << Weights{70, 71};
    QTest::newRow("down and holding") << QList<float>{80, 70, 70} << Weights{80, 79, 78.1};
    // 62.3f is not 62.3 once widened to double, so the expected values carry the single-precision
    // error along.
    QTest::newRow("single-precision weights widened")
        << QList<float>{62.3f, 62.4f, 61.9f}
        << Weights{62.29999923706055, 62.30999946594238, 62.26899967193604};
    // The trend goes from 60 to 64 on the jump, then back by a tenth of 4 to 63.6.
    QTest::newRow("a jump moves it a tenth only")
        << QList<float>{60, 60, 100, 60} << Weights{60, 60, 64, 63.6};
}

void tst_HistoryView::trend() {
    QFETCH(QList<float>, weights);
    QFETCH(Weights, expected);
    std::vector<HistoryEntry> log;
    for (int i = 0; i < weights.size(); ++i) log.push_back({kStart.addDays(i), 170, weights[i], 1});
    const std::vector<double> t = Trend(log);
    // The sizes are compared first because the loop below indexes both lists by the expected
    // length.
    QCOMPARE(int(t.size()), expected.size());
    for (int i = 0; i < expected.size(); ++i) Exactly(t[std::size_t(i)], expected[i], "trend");
}

void tst_HistoryView::trendIgnoresGaps() {
    // The same weights a day apart and months apart: the calendar decides the step, so the
    // trend after 100 days starts again at the new weight and 200 days later again.
    const auto close = Trend(Entries({{0, 70}, {1, 80}, {2, 75}}));
    const auto apart = Trend(Entries({{0, 70}, {100, 80}, {300, 75}}));
    QCOMPARE(apart.size(), close.size());
    Exactly(close[1], 71, "a day later");
    Exactly(apart[1], 80, "a hundred days later");
    Exactly(apart[2], 75, "two hundred days later");
}

void tst_HistoryView::logsApart() {
    // Day 1 holds an entry of log 1 and one of log 2, so the logs overlap in time and can only be
    // separated by number. Number 3 is left unused on purpose for the empty case below.
    const auto all = Entries({{0, 80, 1}, {1, 81, 1}, {1, 60, 2}, {2, 61, 2}, {5, 70, 4}});
    QCOMPARE(LogNumbers(all), (std::vector<int>{1, 2, 4}));
    const auto second = LogEntries(all, 2);
    QCOMPARE(int(second.size()), 2);
    QCOMPARE(second.front().Weight, 60.0f);
    // A new person's trend starts at their own first weight.
    Exactly(Trend(second).front(), 60, "first trend of log 2");
    QVERIFY(LogEntries(all, 3).empty());
    QVERIFY(LogNumbers({}).empty());
}

void tst_HistoryView::figures_data() {
    QTest::addColumn<QList<int>>("days");  // offsets from kStart
    QTest::addColumn<QList<float>>("weights");
    QTest::addColumn<HistoryView::Range>("range");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("lowest");
    QTest::addColumn<float>("highest");
    QTest::addColumn<double>("average");

    // 30 天: the newest day and the 29 before it; the 30th day back (day 10) lies outside.
    QTest::newRow("30 days end on the newest entry's day")
        << QList<int>{0, 10, 11, 39, 40} << QList<float>{50, 90, 70, 72, 71} << Range::Days30 << 3
        << 70.0f << 72.0f << 71.0;
    // The newest day is 100, so the range begins on day 100 - 89 = 11 and day 10 is one day too
    // early.
    QTest::newRow("90 days") << QList<int>{0, 10, 99, 100} << QList<float>{50, 90, 80, 60}
                             << Range::Days90 << 2 << 60.0f << 80.0f << 70.0;
    // The range begins on day 399 - 364 = 35: the entry of day 35 counts, and the 99 of day 34
    // must not become the highest.
    QTest::newRow("one year is 365 days")
        << QList<int>{0, 34, 35, 36, 399} << QList<float>{50, 99, 90, 62.5, 61.5} << Range::Year
        << 3 << 61.5f << 90.0f << 214.0 / 3;
    // The expected average widens each weight before adding, since a sum in single precision could
    // differ in the last bits that Exactly compares.
    QTest::newRow("all, single-precision weights summed widened")
        << QList<int>{0, 1, 400} << QList<float>{60.1f, 60.2f, 59.9f} << Range::All << 3 << 59.9f
        << 60.2f << (double(60.1f) + double(60.2f) + double(59.9f)) / 3;
    QTest::newRow("a single entry") << QList<int>{7} << QList<float>{62.3f} << Range::Days30 << 1
                                    << 62.3f << 62.3f << double(62.3f);
}

void tst_HistoryView::figures() {
    QFETCH(QList<int>, days);
    QFETCH(QList<float>, weights);
    QFETCH(HistoryView::Range, range);
    QFETCH(int, count);
    QFETCH(float, lowest);
    QFETCH(float, highest);
    QFETCH(double, average);

    std::vector<HistoryEntry> log;
    for (int i = 0; i < days.size(); ++i)
        log.push_back({kStart.addDays(days[i]), 170, weights[i], 1});
    const Selection s = Select(log, range);
    const Figures f = FiguresOf(s);
    const QDate newest = kStart.addDays(days.back());
    // The range is the tail of the log, so its first entry sits `count` places before the end.
    // This holds only while the rows list their days in ascending order.
    QCOMPARE(f.First, log[log.size() - std::size_t(count)].Date);
    QCOMPARE(f.Last, newest);
    QCOMPARE(f.Count, count);
    QCOMPARE(f.Lowest, lowest);
    QCOMPARE(f.Highest, highest);
    Exactly(f.Average, average, "average");
    // The newest entry at the right edge, the range's first day at the left.
    QCOMPARE(s.To, newest);
    const QHash<Range, qint64> lengths{
        {Range::Days30, 30}, {Range::Days90, 90}, {Range::Year, 365}};
    if (range == Range::All) {
        QCOMPARE(s.From, log.front().Date);
    } else {
        // Both end days belong to the range, hence the added one.
        QCOMPARE(s.From.daysTo(s.To) + 1, lengths.value(range));
    }

    // The change runs from the range's first trend value, which carries the log before it.
    const std::vector<double> whole = Trend(log);
    const std::size_t skipped = log.size() - std::size_t(count);
    // In the first row two entries are skipped and the trend runs 50, 54, 55.6, so the range
    // starts at 55.6 and not at its own first weight of 70.
    Exactly(s.Trend.front(), whole[skipped], "first trend value of the range");
    Exactly(f.TrendChange, whole.back() - whole[skipped], "trend change");
}

void tst_HistoryView::figureTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("two places") << 62.346 << "62.35";
    QTest::newRow("trailing zeros dropped") << 62.5 << "62.5";
    QTest::newRow("a small fall") << -0.854 << "-0.85";
    // Rounding leaves a negative zero here, which would otherwise print with its sign.
    QTest::newRow("no change, not minus zero") << -0.001 << "0";
    QTest::newRow("whole") << 70.0 << "70";
}

void tst_HistoryView::figureTexts() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Hundredths(value), text);
}

void tst_HistoryView::tsv() {
    std::vector<HistoryEntry> log = Entries({{0, 62.3f}, {31, 61.5f}});
    log[1].Height = 170.5;
    // As selected in the table: newest first.
    QCOMPARE(Tsv(log, {1, 0}), QStringLiteral("2026-02-01\t170.5\t61.5\n2026-01-01\t170\t62.3\n"));
    // The log has two entries, so index 5 selects nothing and yields no line at all.
    QCOMPARE(Tsv(log, {5}), QString());
}

void tst_HistoryView::description() {
    const Selection s = Select(Entries({{0, 70}, {20, 80}}), Range::Days30);
    // Twenty days apart: the trend moves 1 - 0.9^20 of the way, to 78.78.
    QCOMPARE(
        Describe(s, Range::Days30, true),
        QStringLiteral(
            "最近 30 天：2025/12/23 至 2026/01/21，共 2 筆，最新體重 80 公斤，趨勢值 78.78 公斤"));
    QCOMPARE(Describe(s, Range::Days30, false),
             QStringLiteral("最近 30 天：2025/12/23 至 2026/01/21，共 2 筆，最新體重 80 公斤"));
    QVERIFY(Describe(s, Range::Year, false).startsWith(QStringLiteral("最近一年：")));
    QVERIFY(Describe(s, Range::All, false).startsWith(QStringLiteral("全部：")));
    QCOMPARE(Describe(Selection{}, Range::All, true), QStringLiteral("沒有紀錄"));
}

void tst_HistoryView::wholeIsAll_data() {
    QTest::addColumn<std::vector<HistoryEntry>>("entries");
    QTest::addColumn<int>("log");
    QTest::newRow("empty") << std::vector<HistoryEntry>{} << 1;
    QTest::newRow("one entry") << Daily(5, 5) << 1;
    // 70 missing days restart the trend.
    std::vector<int> gap;
    for (int d = 100; d < 170; ++d) gap.push_back(d);
    std::vector<HistoryEntry> paused;
    for (const HistoryEntry& e : Daily(0, 399)) {
        if (std::find(gap.begin(), gap.end(), kStart.daysTo(e.Date)) == gap.end()) {
            paused.push_back(e);
        }
    }
    QTest::newRow("pause of 70 days") << paused << 1;
    QTest::newRow("second of two logs")
        << Entries({{0, 60, 1}, {1, 70, 2}, {2, 61, 1}, {3, 71, 2}, {9, 72, 2}}) << 2;
}

// The window keeps Whole for 全部 and shows it as it is: it must be what Select gives, and
// every range shares its series rather than copying entries (megabytes at the 4 MiB bound).
void tst_HistoryView::wholeIsAll() {
    QFETCH(std::vector<HistoryEntry>, entries);
    QFETCH(int, log);
    const std::vector<HistoryEntry> logEntries = LogEntries(entries, log);
    QCOMPARE(logEntries.capacity(), logEntries.size());
    const Selection whole = Whole(logEntries);
    const Selection all = Select(logEntries, Range::All);
    QCOMPARE(whole.From, all.From);
    QCOMPARE(whole.To, all.To);
    QVERIFY(whole.Entries == all.Entries);
    QCOMPARE(whole.Trend.size(), all.Trend.size());
    for (std::size_t i = 0; i < all.Trend.size(); ++i)
        Exactly(whole.Trend[i], all.Trend[i], "trend");
    for (const Range range : {Range::Days30, Range::Days90, Range::Year, Range::All}) {
        const Selection s = Select(whole, range);
        const Selection own = Select(logEntries, range);
        QVERIFY(s.Log == whole.Log);
        QCOMPARE(s.From, own.From);
        QCOMPARE(s.To, own.To);
        QVERIFY(s.Entries == own.Entries);
        QCOMPARE(s.Trend.size(), s.Entries.size());
        for (std::size_t i = 0; i < s.Trend.size(); ++i)
            Exactly(s.Trend[i], own.Trend[i], "trend of the range");
    }
}

void tst_HistoryView::seriesKeepsEveryEntry_data() {
    QTest::addColumn<std::vector<HistoryEntry>>("log");
    QTest::addColumn<int>("bytesEach");  // what an entry takes, beside marks and runs
    QTest::newRow("none") << std::vector<HistoryEntry>() << 4;
    QTest::newRow("one") << Daily(3, 3) << 4;
    // Marks every 32 entries: the trend between them is worked out again from the mark.
    QTest::newRow("daily across marks") << Daily(0, 200) << 4;
    std::vector<HistoryEntry> mixed;
    const double heights[] = {170, 170.5, -0.0, 0.0, 1e300, 170.5};
    for (int d = 0, i = 0; d < 900; d += 1 + (i * 7) % 13, ++i) {
        // Gaps of 1 to 13 days, pauses of more than 60 that restart the trend (one on a
        // mark), heights that change in runs and back, -0 beside 0 kept apart.
        const int day = d + (i >= 32 ? 70 : 0) + (i > 90 ? 61 : 0);
        mixed.push_back(
            {kStart.addDays(day), heights[(i / 17) % 6], 50.0f + float(i % 37) * 0.3f, 4});
    }
    QTest::newRow("gaps, pauses and heights") << mixed << 4;
    // Two decimals and the bounds of the history's weights still take the small form.
    QTest::newRow("hundredths") << std::vector<HistoryEntry>{{kStart, 170, 62.95f, 1},
                                                             {kStart.addDays(1), 170, 1, 1},
                                                             {kStart.addDays(2), 170, 500, 1},
                                                             {kStart.addDays(3), 170, 0.01f, 1}}
                                << 4;
    // A third decimal, or a weight past 655.35, keeps the single-precision values.
    QTest::newRow("thousandths") << std::vector<HistoryEntry>{{kStart, 170, 62.5f, 1},
                                                              {kStart.addDays(1), 170, 62.125f, 1}}
                                 << 6;
    QTest::newRow("past the hundredths")
        << std::vector<HistoryEntry>{{kStart, 170, 700.5f, 1}} << 6;
    // An entry far into the log that the small forms cannot hold turns the entries before it,
    // over several blocks, into the whole forms.
    std::vector<HistoryEntry> late = Daily(0, 69);
    late.push_back({kStart.addDays(70), 170, 62.125f, 1});
    late.push_back({kStart.addDays(70 + 70000), 170, 63, 1});
    late.push_back({kStart.addDays(70 + 70001), 170, 63.1f, 1});
    QTest::newRow("whole forms late") << late << 8;
    // Long logs are made on two threads: the same entries and trend must come out.
    QTest::newRow("long log") << Daily(0, 40000, {100, 101, 30000}) << 4;
    std::vector<HistoryEntry> longLate = Daily(0, 39999);
    longLate.push_back({kStart.addDays(40000 + 70000), 171, 62.125f, 1});
    QTest::newRow("long log, whole forms late") << longLate << 8;
    // A block of entries over 179 years keeps whole day numbers.
    QTest::newRow("far dates") << std::vector<HistoryEntry>{{QDate(1, 1, 1), 150, 40, 2},
                                                            {QDate(9999, 12, 31), 151, 41, 2}}
                               << 6;
    QTest::newRow("far dates, thousandths")
        << std::vector<HistoryEntry>{{QDate(1, 1, 1), 150, 40.001f, 2},
                                     {QDate(9999, 12, 31), 151, 41, 2}}
        << 8;
}

// The window holds a log as a series of 8 bytes an entry; every entry, height and trend
// value must come back exactly as the plain vector and Trend give them.
void tst_HistoryView::seriesKeepsEveryEntry() {
    QFETCH(std::vector<HistoryEntry>, log);
    QFETCH(int, bytesEach);
    const LogSeries series(log);
    QCOMPARE(series.size(), log.size());
    const std::vector<double> trend = Trend(log);
    for (std::size_t i = 0; i < log.size(); ++i) {
        const HistoryEntry e = series.Entry(i);
        QCOMPARE(e.Date, log[i].Date);
        QCOMPARE(e.Log, log[i].Log);
        QCOMPARE(std::memcmp(&e.Height, &log[i].Height, sizeof(double)), 0);
        QCOMPARE(std::memcmp(&e.Weight, &log[i].Weight, sizeof(float)), 0);
        Exactly(series.Trend(i), trend[i], "trend from the mark");
    }
    QVERIFY(series.Entries() == log);
    // Walking the trend one entry after the other gives the same values.
    const Selection whole = Whole(log);
    std::size_t i = 0;
    for (double t : whole.Trend) Exactly(t, trend[i++], "trend walked");
    QCOMPARE(i, log.size());
    if (!log.empty()) {
        // A range starting anywhere walks on from its own first entry.
        const Selection part =
            Select(whole, Range::Custom, log[log.size() / 2].Date, log.back().Date);
        std::size_t k = log.size() / 2;
        for (double t : part.Trend) Exactly(t, trend[k++], "range's trend walked");
        QCOMPARE(k, log.size());
    }
    // The entries' own bytes, a mark and a block's first day each 32 entries, the height runs.
    const std::size_t blocks = (log.size() + 31) / 32;
    std::size_t runs = 0;
    for (std::size_t k = 0; k < log.size(); ++k) {
        if (k == 0 || std::memcmp(&log[k].Height, &log[k - 1].Height, sizeof(double)) != 0) ++runs;
    }
    QVERIFY2(series.Bytes() <= log.size() * std::size_t(bytesEach) + blocks * 12 + runs * 16,
             qPrintable(QString::number(series.Bytes())));
}

void tst_HistoryView::geometryByCalendar() {
    const Selection s = Select(Daily(0, 100, {50, 51, 52}), Range::All);
    const HistoryChart::Geometry g(10000, 3000, s, {});
    QCOMPARE(g.X(s.From), g.Left());
    QCOMPARE(g.X(s.To), g.Right());
    // Equal steps per day: the three missing days are three steps of empty space.
    const double day = (g.Right() - g.Left()) / 100;
    // Plain QCOMPARE is enough for positions, as its tolerance absorbs the rounding of the divided
    // width.
    QCOMPARE(g.X(kStart.addDays(53)) - g.X(kStart.addDays(49)), 4 * day);
    QVERIFY(g.Left() > 0 && g.Right() < 10000);

    // A single entry stands in the middle.
    const Selection one = Select(Daily(5, 5), Range::Days30);
    const HistoryChart::Geometry g1(10000, 3000, one, {});
    // With a 30-day range the left edge is still 29 days earlier, so even a lone entry stands at
    // the right edge.
    QCOMPARE(g1.X(kStart.addDays(5)), g1.Right());
    const Selection alone = Select(Daily(5, 5), Range::All);
    const HistoryChart::Geometry g2(10000, 3000, alone, {});
    // With the whole log selected the first and last day coincide; there is no span to divide by,
    // and the middle is used instead.
    QCOMPARE(g2.X(kStart.addDays(5)), (g2.Left() + g2.Right()) / 2);
}

void tst_HistoryView::geometryBand() {
    const Selection s = Select(Entries({{0, 55}, {1, 58}}), Range::All);
    HistoryChart::Limits limits;
    limits.Custom = true;
    limits.Upper = 60;
    limits.Lower = 50;
    // Hidden limits leave the axis to the weights: 54.7 to 58.3 with the margin, in whole
    // kilograms (half ones would be nine ticks).
    const HistoryChart::Geometry hidden(10000, 3000, s, limits);
    QCOMPARE(hidden.Lowest(), 54.0);
    QCOMPARE(hidden.Highest(), 59.0);
    // Shown and near, they join it.
    limits.Shown = true;
    const HistoryChart::Geometry g(10000, 3000, s, limits);
    QCOMPARE(g.Highest(), 60.0);
    QCOMPARE(g.Lowest(), 50.0);
    QCOMPARE(g.Y(60), g.Top());
    QCOMPARE(g.Y(50), g.Bottom());
    const auto ticks = g.WeightTicks();
    QVERIFY(ticks.size() >= 4 && ticks.size() <= 8);
    QCOMPARE(ticks.front().Label, QStringLiteral("50"));
    QCOMPARE(ticks.back().Label, QStringLiteral("60"));
    for (const HistoryChart::Tick& t : ticks) QVERIFY(t.At >= g.Top() && t.At <= g.Bottom());
}

void tst_HistoryView::dateTicks_data() {
    QTest::addColumn<HistoryView::Range>("range");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<QString>("lastLabel");
    // Daily(0, 399): 2026-01-01 to 2027-02-04.
    QTest::newRow("30 days by weeks back from the newest")
        << Range::Days30 << 9000.0 << 399 << "01/07"
        << "02/04";
    QTest::newRow("one year by months") << Range::Year << 18000.0 << 399 << "2026/03"
                                        << "2027/02";
    QTest::newRow("one year, narrow: every second month")
        << Range::Year << 9000.0 << 399 << "2026/03"
        << "2027/01";
    // A history at its 4 MiB bound holds five centuries: 2026 to 2546.
    QTest::newRow("five centuries, narrow: every 200 years")
        << Range::All << 3000.0 << 190000 << "2200"
        << "2400";
    QTest::newRow("five centuries in one label's room") << Range::All << 900.0 << 190000 << "2500"
                                                        << "2500";
}

void tst_HistoryView::dateTicks() {
    QFETCH(HistoryView::Range, range);
    QFETCH(double, width);
    QFETCH(int, days);
    QFETCH(QString, firstLabel);
    QFETCH(QString, lastLabel);
    const Selection s = Select(Daily(0, days), range);
    const HistoryChart::Geometry g(width, 3000, s, {});
    const auto ticks = g.DateTicks();
    QVERIFY(!ticks.empty());
    QCOMPARE(ticks.front().Label, firstLabel);
    QCOMPARE(ticks.back().Label, lastLabel);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        QVERIFY(ticks[i].At > ticks[i - 1].At);
        QVERIFY(ticks[i].At - ticks[i - 1].At >= 800);  // labels never crowd
    }
    for (const HistoryChart::Tick& t : ticks) QVERIFY(t.At >= g.Left() && t.At <= g.Right());
}

void tst_HistoryView::ticksBounded_data() {
    QTest::addColumn<float>("weight");
    QTest::addColumn<double>("upper");  // custom limits when not 0
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("days");
    // One entry of 2^53 and no limits: the band is 2^53 - 1 to 2^53 + 1, where adding 1 to a
    // double no longer changes it.
    QTest::newRow("2^53 kg") << 9007199254740992.0f << 0.0 << 0.0 << 10000.0 << 3000.0 << 1;
    QTest::newRow("3e38 kg") << 3e38f << 0.0 << 0.0 << 10000.0 << 3000.0 << 1;
    QTest::newRow("limits of 1e300") << 60.0f << 1e300 << -1e300 << 10000.0 << 3000.0 << 30;
    QTest::newRow("limits 2^53 apart")
        << 60.0f << 9007199254740992.0 << 0.0 << 10000.0 << 3000.0 << 30;
    QTest::newRow("a surface 1e12 twips tall") << 60.0f << 0.0 << 0.0 << 10000.0 << 1e12 << 30;
    QTest::newRow("a surface 1e300 twips wide") << 60.0f << 0.0 << 0.0 << 1e300 << 3000.0 << 3000;
    QTest::newRow("an infinite surface")
        << 60.0f << 0.0 << 0.0 << std::numeric_limits<double>::infinity()
        << std::numeric_limits<double>::infinity() << 400;
}

// However large the values or the surface, the ticks are counted: a few, each in its place,
// no label twice.
void tst_HistoryView::ticksBounded() {
    QFETCH(float, weight);
    QFETCH(double, upper);
    QFETCH(double, lower);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, days);
    std::vector<HistoryEntry> entries;
    for (int d = 0; d < days; ++d) entries.push_back({kStart.addDays(d), 170, weight, 1});
    HistoryChart::Limits limits;
    limits.Custom = upper != 0;
    limits.Upper = upper;
    limits.Lower = lower;
    const HistoryChart::Geometry g(width, height, Select(entries, Range::All), limits);
    const auto weights = g.WeightTicks();
    const auto dates = g.DateTicks();
    QVERIFY(weights.size() <= std::size_t(HistoryChart::kMaxTicks) + 1);
    QVERIFY(dates.size() <= std::size_t(HistoryChart::kMaxTicks) + 1);
    QSet<QString> labels;
    for (const HistoryChart::Tick& t : weights) {
        QVERIFY2(!labels.contains(t.Label), qPrintable(t.Label));
        labels.insert(t.Label);
    }
    for (std::size_t i = 1; i < dates.size() && std::isfinite(width); ++i) {
        QVERIFY(dates[i].At > dates[i - 1].At);
    }
}

void tst_HistoryView::drawing() {
    Star::ChartSettings settings = Star::DefaultChartSettings();
    settings.Normal = "M";
    settings.UpLine = 60;
    settings.DownLine = 50;
    settings.MarkOutPoint = "Y";
    const Selection s = Select(Entries({{0, 55}, {1, 58}, {5, 62}}), Range::All);
    const HistoryChart::Limits limits = HistoryChart::LimitsFor(settings, {}, 170);
    RecordingCanvas canvas;
    HistoryChart::Draw(canvas, 10000, 3000, s, settings, limits, true);
    QCOMPARE(canvas.Calls.front().What, CanvasCall::Back);
    QCOMPARE(canvas.Circles(true).size(), std::size_t(3));
    // 62 lies above the custom upper limit: one ring, on the newest dot.
    QCOMPARE(canvas.Circles(false).size(), std::size_t(1));
    QCOMPARE(canvas.Circles(false)[0].X1, canvas.Circles(true)[2].X1);
    const Rgb link{0, 145, 255};
    const Rgb trend = HistoryChart::TrendColor(settings);
    // Segments, whether drawn one by one or as a polyline.
    int links = 0, trends = 0, limitLines = 0;
    for (const CanvasCall& c : canvas.Calls) {
        int segments = c.What == CanvasCall::Line ? 1 : 0;
        if (c.What == CanvasCall::Polyline) segments = int(c.Points.size()) - 1;
        links += c.Color == link ? segments : 0;
        trends += c.Color == trend ? segments : 0;
        limitLines += c.Color == Rgb{0, 180, 0} ? segments : 0;
    }
    QCOMPARE(links, 1);  // day 1 to day 5 is a gap, not joined
    QCOMPARE(trends, 2);
    QCOMPARE(limitLines, 2);

    RecordingCanvas off;
    HistoryChart::Draw(off, 10000, 3000, s, settings, limits, false);
    for (const CanvasCall& c : off.Calls) {
        QVERIFY(
            !((c.What == CanvasCall::Line || c.What == CanvasCall::Polyline) && c.Color == trend));
    }

    RecordingCanvas empty;
    HistoryChart::Draw(empty, 10000, 3000, Selection{}, settings, limits, true);
    QCOMPARE(empty.Of(CanvasCall::Text).size(), std::size_t(1));
    QCOMPARE(empty.Of(CanvasCall::Text)[0].Str, QStringLiteral("目前尚無任何歷史紀錄!!"));
}

void tst_HistoryView::axisTextReads_data() {
    QTest::addColumn<Rgb>("back");
    QTest::newRow("the default pale yellow") << Rgb{255, 255, 210};
    QTest::newRow("white") << Rgb{255, 255, 255};
    QTest::newRow("black") << Rgb{0, 0, 0};
    // The tightest case: white on this grey reaches only about 4.48 : 1, while black reaches about
    // 4.69 : 1.
    QTest::newRow("middle grey") << Rgb{119, 119, 119};
    QTest::newRow("dark blue") << Rgb{0, 0, 128};
    QTest::newRow("pure green") << Rgb{0, 255, 0};
}

// The dates and weights on the axes are read: at least 4.5 : 1 on whatever background the
// settings choose.
void tst_HistoryView::axisTextReads() {
    QFETCH(Rgb, back);
    Star::ChartSettings settings = Star::DefaultChartSettings();
    settings.BackRed = back.Red;
    settings.BackGreen = back.Green;
    settings.BackBlue = back.Blue;
    const Selection s = Select(Daily(0, 40, {7, 8}), Range::All);
    RecordingCanvas canvas;
    HistoryChart::Draw(canvas, 10000, 3000, s, settings, HistoryChart::LimitsFor(settings, {}, 170),
                       true);
    const auto texts = canvas.Of(CanvasCall::Text);
    // Makes sure labels were drawn at all; with no texts the loop below would pass without
    // checking anything.
    QVERIFY(texts.size() > 4);
    for (const CanvasCall& t : texts) {
        QVERIFY2(Contrast(t.Color, back) >= 4.5,
                 qPrintable(QStringLiteral("%1: %2").arg(t.Str).arg(Contrast(t.Color, back))));
    }
}

void tst_HistoryView::limitsAsMainChart() {
    Star::ChartSettings settings = Star::DefaultChartSettings();
    settings.VornLine = "Y";
    // Standard method, woman of 160 cm: 52 + (160 - 158) × 0.5 = 53, limits 110 % and 90 % in
    // tenths.
    const HistoryChart::Limits l = HistoryChart::LimitsFor(settings, {Sex::Female, 0}, 160);
    QVERIFY(l.Standard);
    QVERIFY(l.Perfect);
    Exactly(l.Ideal, 53, "ideal");
    Exactly(l.Upper, 58.3, "upper");
    Exactly(l.Lower, 47.7, "lower");
    // The golden ratio has no ideal weight: the standard method stands in.
    const HistoryChart::Limits golden = HistoryChart::LimitsFor(settings, {Sex::Female, 5}, 160);
    Exactly(golden.Ideal, 53, "ideal for the golden ratio");
    settings.Normal = "M";
    QVERIFY(!HistoryChart::LimitsFor(settings, {Sex::Female, 0}, 160).Perfect);
    settings.Normal = "X";
    QVERIFY(!HistoryChart::LimitsFor(settings, {Sex::Female, 0}, 160).Any());
}

// Runs with a QCoreApplication only, so the tests need no display. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_HistoryView)
#include "tst_historyview.moc"
