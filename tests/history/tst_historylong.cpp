// SPDX-License-Identifier: GPL-3.0-or-later
// The long view: the trend over gaps, round ticks, a fitted axis, weekly and monthly
// averages, the goal's date, BMI, and a chart whose cost follows its pixels.
#include <QtTest>

#include "chart/CanvasCall.h"
#include "history/HistoryChart.h"
#include "history/HistoryView.h"

using namespace HistoryView;

// Lets a Display be stored in a test table column and fetched again. It has to stand outside any
// namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(HistoryView::Display)

namespace {

using Weights = QList<double>;

// Compares with ==, because QCOMPARE accepts doubles that are merely close. Seventeen digits are
// enough to tell any two doubles apart in the message. A failure returns from this helper only, so
// the calling test runs on.
void Exactly(double actual, double expected, const char* what) {
    QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1: %2, expected %3")
                                                .arg(QLatin1String(what))
                                                .arg(actual, 0, 'g', 17)
                                                .arg(expected, 0, 'g', 17)));
}

// Day 0 for the tests that give their dates as offsets: offset 28 is 29 January 2026.
const QDate kDay(2026, 1, 1);

// Every day from `first` for `days` days, the weight from `weight(i)`.
template <typename F>
std::vector<HistoryEntry> Daily(const QDate& first, int days, F weight) {
    // Height 178 and log 1 are fixed, so the weight is the only thing that varies. Zero days give
    // an empty log.
    std::vector<HistoryEntry> out;
    for (int i = 0; i < days; ++i) out.push_back({first.addDays(i), 178, weight(i), 1});
    return out;
}

// Returned by value, so a test can change its own copy without affecting the others.
Star::ChartSettings Settings() {
    Star::ChartSettings s = Star::DefaultChartSettings();
    s.LinkAllPoint = "Y";
    return s;
}

}  // namespace

// The tests build small logs in memory, then check the figures from HistoryView directly and the
// chart through a RecordingCanvas, whose list of calls shows what was drawn and in which order.
class tst_HistoryLong : public QObject {
    Q_OBJECT
private slots:
    void trendOnGaps_data();
    void trendOnGaps();
    void trendAfterSevenYears();
    void ticks_data();
    void ticks();
    void fittedAxis();
    void limitAtTheEdge();
    void averages_data();
    void averages();
    void defaultDisplay();
    void goal_data();
    void goal();
    void bmi_data();
    void bmi();
    void customRange();
    void costFollowsPixels();
    void reduceKeepsExtremes();
    void trendDrawnLast();
};

void tst_HistoryLong::trendOnGaps_data() {
    QTest::addColumn<QList<int>>("days");  // offsets from kDay
    QTest::addColumn<QList<float>>("weights");
    // Each step moves the trend by 1 - 0.9^d of its distance to the new weight, d being the days
    // since the last entry. From 80, a 70 one day later gives 80 - 0.1 × 10 = 79, and another
    // gives 79 - 0.1 × 9 = 78.1.
    QTest::addColumn<Weights>("expected");
    // Worked out by hand in IEEE double, 0.9^d as d products: 1 - 0.9 × 0.9 is
    // 0.18999999999999995.
    QTest::newRow("a day apart: a tenth, as before")
        << QList<int>{0, 1, 2} << QList<float>{80, 70, 70} << Weights{80, 79, 78.1};
    QTest::newRow("two days apart: 1 - 0.9^2")
        << QList<int>{0, 2} << QList<float>{70, 80} << Weights{70, 71.9};
    // The weight of the old trend falls to about 0.229 after fourteen days, so the trend comes to
    // about 77.71. Counting entries instead of days would give 71.
    QTest::newRow("a fortnight's holiday moves it as fourteen days")
        << QList<int>{0, 14} << QList<float>{70, 80}
        << Weights{70, 70 + (1 - 0.22876792454961012) * 10};
    // Sixty days is the longest gap that is still bridged: the trend ends near 79.98, not at 80
    // itself.
    QTest::newRow("sixty days still run on") << QList<int>{0, 60} << QList<float>{70, 80}
                                             << Weights{70, 70 + (1 - 0.0017970102999144335) * 10};
    // One day more and the trend restarts at the new weight, exactly 80. The next day moves it by
    // a tenth again, to 81.
    QTest::newRow("sixty-one days start again")
        << QList<int>{0, 61, 62} << QList<float>{70, 80, 90} << Weights{70, 80, 81};
}

void tst_HistoryLong::trendOnGaps() {
    QFETCH(QList<int>, days);
    QFETCH(QList<float>, weights);
    QFETCH(Weights, expected);
    std::vector<HistoryEntry> log;
    for (int i = 0; i < days.size(); ++i)
        log.push_back({kDay.addDays(days[i]), 170, weights[i], 1});
    const std::vector<double> t = Trend(log);
    QCOMPARE(int(t.size()), expected.size());
    // Exact comparison is intended: the expected values follow the same double arithmetic, and
    // rounding at another step would show up here.
    for (int i = 0; i < expected.size(); ++i) Exactly(t[std::size_t(i)], expected[i], "trend");
}

void tst_HistoryLong::trendAfterSevenYears() {
    // An imported history: a year at 90 kg, seven years without entries, then 70 kg.
    auto log = Daily(QDate(2015, 1, 1), 365, [](int) { return 90.0f; });
    // Falls by 0.1 kg a day, from 70 to 67.1 on the thirtieth day.
    const auto later = Daily(QDate(2023, 1, 1), 30, [](int i) { return 70.0f - 0.1f * float(i); });
    log.insert(log.end(), later.begin(), later.end());
    const std::vector<double> t = Trend(log);
    // Index 365 is the first entry after the pause, since the year before it fills 0 to 364. It
    // must equal its own weight, with nothing left of the 90 kg.
    Exactly(t[365], static_cast<double>(later.front().Weight), "first trend after the gap");
    // The trend lags behind a steady fall: with the last weight at 67.1 it stands near 67.96.
    QVERIFY(std::fabs(t.back() - 68.0) < 1.5);
    // The figure and the chart follow it.
    const Selection s = Select(log, Range::Days30);
    // The last thirty days are exactly the entries after the pause, so the first value of the
    // range is the restarted trend.
    Exactly(s.Trend.front(), 70, "the range's first trend value");
}

// A row gives the range to cover and the most ticks allowed, then the expected step, the value of
// the lowest tick and the number of ticks. The step is the finest round one whose ticks still fit.
void tst_HistoryLong::ticks_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("most");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("first");
    QTest::addColumn<int>("count");
    // Half kilograms from 80 to 82 enclose the range with five ticks.
    QTest::newRow("a month of 80.3 to 81.7 with its margin")
        << 80.16 << 81.84 << 8 << 0.5 << 80.0 << 5;
    // Steps of 2 would need fourteen ticks, from 58 to 84; steps of 5 need seven, from 55 to 85.
    QTest::newRow("the old squashed axis 59 to 83") << 59.0 << 83.0 << 8 << 5.0 << 55.0 << 7;
    // 69.5, 70 and 70.5 would already cover the range, but that is only three ticks, so 71 is
    // added.
    QTest::newRow("one kilogram: widened to four ticks") << 69.5 << 70.5 << 8 << 0.5 << 69.5 << 4;
    // Ends that lie on a tick get no further tick outside them.
    QTest::newRow("exactly on ticks") << 60.0 << 64.0 << 8 << 1.0 << 60.0 << 5;
    // Whole kilograms would run from 61 to 69, nine ticks against a limit of eight. Steps of 2 run
    // from 60 to 70 with six.
    QTest::newRow("seven kilograms: nine whole ticks are too many")
        << 61.2 << 68.1 << 8 << 2.0 << 60.0 << 6;
    // From 60 to 67 is eight ticks, exactly the limit, so the limit itself is allowed.
    QTest::newRow("eight kilograms in whole ones") << 60.2 << 66.9 << 8 << 1.0 << 60.0 << 8;
    QTest::newRow("ten kilograms") << 60.5 << 71.0 << 8 << 2.0 << 60.0 << 7;
    // With room for three, the minimum of four gives way: half kilograms would need five, whole
    // ones need 80, 81 and 82.
    QTest::newRow("a small chart has room for three") << 80.16 << 81.84 << 3 << 1.0 << 80.0 << 3;
    QTest::newRow("a whole life") << 3.0 << 150.0 << 8 << 50.0 << 0.0 << 4;
    QTest::newRow("ten-kilogram steps") << 41.0 << 99.0 << 8 << 10.0 << 40.0 << 7;
}

void tst_HistoryLong::ticks() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, most);
    QFETCH(double, step);
    QFETCH(double, first);
    QFETCH(int, count);
    const HistoryChart::TickChoice c = HistoryChart::ChooseTicks(low, high, most);
    QCOMPARE(c.Step, step);
    // First counts in steps, not in kilograms: 80.0 at a step of 0.5 is a First of 160.
    QCOMPARE(c.First * c.Step, first);
    QCOMPARE(c.Count, count);
    QVERIFY(c.Low() <= low && c.High() >= high);
    // Two ticks are tolerated even when fewer are asked for, since an axis needs both ends.
    QVERIFY(c.Count <= std::max(most, 2));
    QVERIFY(c.Count >= std::min(4, most));
}

void tst_HistoryLong::fittedAxis() {
    // A month between 80.3 and 81.7 kg for a 178 cm man, far above his band.
    const auto log = Daily(QDate(2026, 11, 26), 30, [](int i) {
        // Every five days hold both extremes, 80.3 and 81.7, so the thirty-day range has them
        // whichever of its days are drawn.
        const float w[] = {80.3f, 81.7f, 81.0f, 80.8f, 81.2f};
        return w[i % 5];
    });
    const Selection s = Select(log, Range::Days30);
    Star::ChartSettings settings = Settings();
    // With the normal band switched off, the limits must not stretch the axis.
    settings.ShowNormal = "N";
    HistoryChart::Limits limits = HistoryChart::LimitsFor(settings, {Sex::Male, 0}, 178);
    QVERIFY(!limits.Shown);
    RecordingCanvas canvas;
    HistoryChart::Draw(canvas, 9750, 4500, s, settings, limits, true);
    QStringList labels;
    for (const CanvasCall& t : canvas.Of(CanvasCall::Text)) labels << t.Str;
    // The weight ticks, lowest first, then the unit.
    QVERIFY2(labels.contains(QStringLiteral("80")) && labels.contains(QStringLiteral("82")) &&
                 labels.contains(QStringLiteral("81.5")),
             qPrintable(labels.join(QLatin1Char(' '))));
    // The half-kilogram ticks stop at 80 and 82; one further out would mean wasted height.
    QVERIFY(!labels.contains(QStringLiteral("79.5")) && !labels.contains(QStringLiteral("82.5")));

    // Built from the same size, selection and limits as the drawing, so its edges can be compared
    // with the recorded positions.
    const HistoryChart::Geometry g(9750, 4500, s, limits);
    QCOMPARE(g.Lowest(), 80.0);
    QCOMPARE(g.Highest(), 82.0);
    // Every dot within the plot, none squashed into a sliver: they span over half its height.
    double top = 1e9, bottom = -1e9;
    // Y grows downwards, so the top is the smallest value. The dots span 1.4 of the 2 kg on the
    // axis, about 70 % of its height. If no dot were recorded, the starting values would make the
    // span negative and fail the last check.
    for (const CanvasCall& c : canvas.Circles(true)) {
        top = std::min(top, double(c.Y1));
        bottom = std::max(bottom, double(c.Y1));
    }
    QVERIFY(top >= g.Top() && bottom <= g.Bottom());
    QVERIFY((bottom - top) > (g.Bottom() - g.Top()) / 2);
}

void tst_HistoryLong::limitAtTheEdge() {
    // The weights rise from 80.3 to 81.46, so 83.8 is a little above them and 60 more than 20 kg
    // below.
    const auto log = Daily(QDate(2026, 11, 26), 30, [](int i) { return 80.3f + 0.04f * float(i); });
    const Selection s = Select(log, Range::Days30);
    Star::ChartSettings settings = Settings();
    settings.ShowNormal = "Y";
    settings.Normal = "M";
    settings.UpLine = 83.8;
    settings.DownLine = 60;
    const HistoryChart::Limits limits = HistoryChart::LimitsFor(settings, {Sex::Male, 0}, 178);
    QVERIFY(limits.Shown);
    RecordingCanvas canvas;
    HistoryChart::Draw(canvas, 9750, 4500, s, settings, limits, true);
    QStringList labels;
    for (const CanvasCall& t : canvas.Of(CanvasCall::Text)) labels << t.Str;
    // 83.8 lies near enough to join the axis; 60 is far below and marked at the bottom edge.
    QVERIFY2(labels.contains(QStringLiteral("上限 83.8")),
             qPrintable(labels.join(QLatin1Char('|'))));
    QVERIFY2(labels.contains(QStringLiteral("下限 60 ↓")),
             qPrintable(labels.join(QLatin1Char('|'))));
    const HistoryChart::Geometry g(9750, 4500, s, limits);
    QVERIFY(g.Highest() >= 83.8);
    // The axis must not reach down to the limit of 60, or the weights would be squashed at the
    // top.
    QVERIFY(g.Lowest() > 75);

    // The limits are worked out from the settings when LimitsFor is called, so a changed UpLine
    // needs a new call. 95 is too far up to join the axis and gets an arrow instead.
    settings.UpLine = 95;
    const HistoryChart::Limits high = HistoryChart::LimitsFor(settings, {Sex::Male, 0}, 178);
    RecordingCanvas far;
    HistoryChart::Draw(far, 9750, 4500, s, settings, high, true);
    labels.clear();
    for (const CanvasCall& t : far.Of(CanvasCall::Text)) labels << t.Str;
    QVERIFY2(labels.contains(QStringLiteral("上限 95 ↑")),
             qPrintable(labels.join(QLatin1Char('|'))));

    // Both below the weights: two marks at the bottom edge, their labels one above the other.
    settings.UpLine = 65;
    RecordingCanvas both;
    HistoryChart::Draw(both, 9750, 4500, s, settings,
                       HistoryChart::LimitsFor(settings, {Sex::Male, 0}, 178), true);
    float upperY = 0, lowerY = 0;
    int texts = 0;
    for (const CanvasCall& t : both.Of(CanvasCall::Text)) {
        if (t.Str == QStringLiteral("上限 65 ↓")) upperY = t.Y1, ++texts;
        if (t.Str == QStringLiteral("下限 60 ↓")) lowerY = t.Y1, ++texts;
    }
    // Both labels must have been found once each. Otherwise a height left at 0 would enter the
    // comparison that follows.
    QCOMPARE(texts, 2);
    // The higher value's label stays above the lower one's.
    QVERIFY2(lowerY - upperY >= 190, qPrintable(QStringLiteral("%1 %2").arg(upperY).arg(lowerY)));
    // Written after the dots and the trend, so that neither covers them.
    std::size_t lastShape = 0, firstLabel = both.Calls.size();
    // Finds the last dots or line and the first limit label by their place in the list of calls.
    // The text searched for is common to the upper and the lower limit's label.
    for (std::size_t i = 0; i < both.Calls.size(); ++i) {
        const CanvasCall& c = both.Calls[i];
        if (c.What == CanvasCall::Dots || c.What == CanvasCall::Polyline) lastShape = i;
        if (c.What == CanvasCall::Text && c.Str.contains(QStringLiteral("限 "))) {
            firstLabel = std::min(firstLabel, i);
        }
    }
    // 0 is also the starting value, so this proves that a shape was found at all. That labels
    // exist is known from the count above.
    QVERIFY(lastShape > 0);
    QVERIFY(firstLabel > lastShape);
}

void tst_HistoryLong::averages_data() {
    QTest::addColumn<QList<QDate>>("dates");
    QTest::addColumn<QList<float>>("weights");
    QTest::addColumn<HistoryView::Display>("display");
    QTest::addColumn<QList<QDate>>("froms");
    // The middle belongs to the period, not to the days entered in it: the Thursday of a week, and
    // in a month the 16th of 31 days, the 15th of 29 or the 14th of 28.
    QTest::addColumn<QList<QDate>>("mids");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<Weights>("means");
    // 2026-12-28 is a Monday; its week runs into 2027.
    QTest::newRow("a week across the year's edge")
        << QList<QDate>{{2026, 12, 27}, {2026, 12, 28}, {2027, 1, 1}, {2027, 1, 3}, {2027, 1, 4}}
        << QList<float>{70, 71, 72, 73.5f, 69} << Display::Weekly
        << QList<QDate>{{2026, 12, 21}, {2026, 12, 28}, {2027, 1, 4}}
        << QList<QDate>{{2026, 12, 24}, {2026, 12, 31}, {2027, 1, 7}} << QList<int>{1, 3, 1}
        << Weights{70, (71.0 + 72.0 + 73.5) / 3, 69};
    // 31 December and 1 January are neighbours but fall into different months, so the means are 71
    // and 60 and not one over all three.
    QTest::newRow("months across the year's edge")
        << QList<QDate>{{2026, 12, 1}, {2026, 12, 31}, {2027, 1, 1}} << QList<float>{70, 72, 60}
        << Display::Monthly << QList<QDate>{{2026, 12, 1}, {2027, 1, 1}}
        << QList<QDate>{{2026, 12, 16}, {2027, 1, 16}} << QList<int>{2, 1} << Weights{71, 60};
    // The 90 kg of 1 March would show at once in February's mean of 70.5 if the leap day shifted
    // the border.
    QTest::newRow("29 February belongs to February")
        << QList<QDate>{{2028, 2, 1}, {2028, 2, 29}, {2028, 3, 1}} << QList<float>{70, 71, 90}
        << Display::Monthly << QList<QDate>{{2028, 2, 1}, {2028, 3, 1}}
        << QList<QDate>{{2028, 2, 15}, {2028, 3, 16}} << QList<int>{2, 1} << Weights{70.5, 90};
    QTest::newRow("February of 28 days")
        << QList<QDate>{{2027, 2, 28}} << QList<float>{70} << Display::Monthly
        << QList<QDate>{{2027, 2, 1}} << QList<QDate>{{2027, 2, 14}} << QList<int>{1}
        << Weights{70};
    // 2028-02-28 is a Monday: that week holds 29 February and 1 March.
    QTest::newRow("the week of 29 February")
        << QList<QDate>{{2028, 2, 27}, {2028, 2, 29}, {2028, 3, 1}, {2028, 3, 5}}
        << QList<float>{60, 61, 62, 63} << Display::Weekly
        << QList<QDate>{{2028, 2, 21}, {2028, 2, 28}} << QList<QDate>{{2028, 2, 24}, {2028, 3, 2}}
        << QList<int>{1, 3} << Weights{60, (61.0 + 62.0 + 63.0) / 3};
}

void tst_HistoryLong::averages() {
    QFETCH(QList<QDate>, dates);
    QFETCH(QList<float>, weights);
    QFETCH(HistoryView::Display, display);
    QFETCH(QList<QDate>, froms);
    QFETCH(QList<QDate>, mids);
    QFETCH(QList<int>, counts);
    QFETCH(Weights, means);
    std::vector<HistoryEntry> log;
    for (int i = 0; i < dates.size(); ++i) log.push_back({dates[i], 170, weights[i], 1});
    const std::vector<Average> a = Averages(log, display);
    QCOMPARE(int(a.size()), froms.size());
    for (int i = 0; i < froms.size(); ++i) {
        const Average& p = a[std::size_t(i)];
        QCOMPARE(p.From, froms[i]);
        QCOMPARE(p.Mid, mids[i]);
        QCOMPARE(p.Count, counts[i]);
        // The float weights are summed as doubles and divided once; the expected means are written
        // the same way, so they can match to the last bit.
        Exactly(p.Weight, means[i], "mean");
        QVERIFY(p.To >= p.From);
        // The period ends on its last calendar day whether or not it has an entry: the day before
        // a first of the month, or a Sunday.
        QCOMPARE(p.To.addDays(1).day() == 1 || p.To.dayOfWeek() == 7, true);
    }
    // Daily display shows the entries themselves, so there is nothing to average.
    QVERIFY(Averages(log, Display::Daily).empty());
}

// The pairs mark the last count shown daily and the first one averaged: 120 and 121 for a year,
// 400 and 401 for everything. A custom range stays daily even at 5000.
void tst_HistoryLong::defaultDisplay() {
    QCOMPARE(DefaultDisplay(Range::Year, 120), Display::Daily);
    QCOMPARE(DefaultDisplay(Range::Year, 121), Display::Weekly);
    QCOMPARE(DefaultDisplay(Range::All, 400), Display::Daily);
    QCOMPARE(DefaultDisplay(Range::All, 401), Display::Monthly);
    QCOMPARE(DefaultDisplay(Range::Days90, 90), Display::Daily);
    QCOMPARE(DefaultDisplay(Range::Custom, 5000), Display::Daily);
}

void tst_HistoryLong::goal_data() {
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QList<float>>("weights");
    QTest::addColumn<double>("goal");
    QTest::addColumn<QString>("rate");
    // The distance is the trend minus the goal, so plus means above it. Figures are rounded to two
    // decimals and lose trailing zeros, so -1.8953 a week reads -1.9.
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("reach");
    // 80 then 72 kg four weeks later: the trend is 80 - (1 - 0.9^28) × 8 = 72.4187, its
    // weekly rate -1.8953, and 2.4187 kg are left at 0.27076 kg a day: 9 days after 29 Jan.
    QTest::newRow("falling towards the goal")
        << QList<int>{0, 28} << QList<float>{80, 72} << 70.0 << "-1.9 公斤"
        << "+2.42 公斤"
        << "2026/02/07";
    // The base is the trend 28 days back: it stood still from day 0 to day 10.
    QTest::newRow("the rate from the trend 28 days back")
        << QList<int>{0, 10, 38} << QList<float>{80, 80, 72} << 70.0 << "-1.9 公斤"
        << "+2.42 公斤"
        << "2026/02/17";
    // The trend rises to 71.8953, which is 1.8953 in four weeks or 0.47 a week. It moves away from
    // 65, so no date can be given.
    QTest::newRow("rising, away from a lower goal")
        << QList<int>{0, 28} << QList<float>{70, 72} << 65.0 << "+0.47 公斤"
        << "+6.9 公斤"
        << "以目前趨勢無法達成";
    // A rate of zero carries no sign and never leads to the goal.
    QTest::newRow("flat") << QList<int>{0, 10, 28} << QList<float>{70, 70, 70} << 65.0 << "0 公斤"
                          << "+5 公斤"
                          << "以目前趨勢無法達成";
    // The rate is zero here too, but being at the goal counts first.
    QTest::newRow("reached") << QList<int>{0, 28} << QList<float>{70, 70} << 70.0 << "0 公斤"
                             << "0 公斤"
                             << "已達成";
    // The trend is 51.8953, so 3.1047 kg are missing at 0.0677 a day. That is 45.9 days, rounded
    // up to 46 after 29 January.
    QTest::newRow("rising towards a higher goal")
        << QList<int>{0, 28} << QList<float>{50, 52} << 55.0 << "+0.47 公斤"
        << "-3.1 公斤"
        << "2026/03/16";
    // Three days are too short for a rate, and without one there is no date. The distance needs
    // only the trend, 80 - 0.271 = 79.729, and is still given.
    QTest::newRow("less than a week of trend")
        << QList<int>{0, 3} << QList<float>{80, 79} << 70.0 << "資料不足"
        << "+9.73 公斤"
        << "資料不足";
    // After a long pause the rate runs from where the trend started again.
    QTest::newRow("restarted trend")
        << QList<int>{0, 100, 114} << QList<float>{90, 80, 78} << 75.0 << "-0.77 公斤"
        << "+3.46 公斤"
        << "2026/05/27";
}

void tst_HistoryLong::goal() {
    QFETCH(QList<int>, days);
    QFETCH(QList<float>, weights);
    QFETCH(double, goal);
    QFETCH(QString, rate);
    QFETCH(QString, distance);
    QFETCH(QString, reach);
    std::vector<HistoryEntry> log;
    for (int i = 0; i < days.size(); ++i)
        log.push_back({kDay.addDays(days[i]), 170, weights[i], 1});
    const Outlook o = OutlookOf(log, goal);
    const auto lines = OutlookLines(o);
    // The lines come in a fixed order: weekly change, distance, expected date, BMI. The count is
    // checked first because a failure ends the test before the indexing below.
    QCOMPARE(int(lines.size()), 4);
    QCOMPARE(lines[0].first, QStringLiteral("每週變化"));
    QCOMPARE(lines[0].second, rate);
    QCOMPARE(lines[1].first, QStringLiteral("距離目標"));
    QCOMPARE(lines[1].second, distance);
    QCOMPARE(lines[2].first, QStringLiteral("預計達成"));
    QCOMPARE(lines[2].second, reach);
    // Without a goal the goal's lines say so.
    const auto plain = OutlookLines(OutlookOf(log, std::nullopt));
    QCOMPARE(int(plain.size()), 4);
    QCOMPARE(plain[1].second, QStringLiteral("未設定"));
    QCOMPARE(plain[2].second, QStringLiteral("未設定"));
    QCOMPARE(plain[3].first, QStringLiteral("BMI"));
}

void tst_HistoryLong::bmi_data() {
    QTest::addColumn<float>("weight");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("text");
    QTest::newRow("70 kg, 175 cm: 22.857") << 70.0f << 175.0 << "22.9";
    QTest::newRow("62.5 kg, 160 cm: 24.414") << 62.5f << 160.0 << "24.4";
    QTest::newRow("a round value keeps no decimals") << 81.0f << 180.0 << "25";
    QTest::newRow("single-precision weight widened") << 53.3f << 158.5 << "21.2";
    // A height of zero gives a dash instead of a division by zero.
    QTest::newRow("no height, no BMI") << 60.0f << 0.0 << "—";
}

void tst_HistoryLong::bmi() {
    QFETCH(float, weight);
    QFETCH(double, height);
    QFETCH(QString, text);
    // The newest entry's weight and height count, not the range's.
    std::vector<HistoryEntry> log{{kDay, 150, 99, 1}, {kDay.addDays(1), height, weight, 1}};
    // The older entry, 99 kg at 150 cm, would give a BMI of 44, so using the wrong entry cannot go
    // unnoticed.
    const auto lines = OutlookLines(OutlookOf(log, std::nullopt));
    QCOMPARE(lines.back().first, QStringLiteral("BMI"));
    QCOMPARE(lines.back().second, text);
}

void tst_HistoryLong::customRange() {
    const auto log = Daily(QDate(2026, 1, 1), 100, [](int i) { return 60.0f + float(i % 7); });
    // Both ends belong to the range, so 1 to 10 February gives ten entries.
    const Selection s = Select(log, Range::Custom, QDate(2026, 2, 1), QDate(2026, 2, 10));
    QCOMPARE(int(s.Entries.size()), 10);
    QCOMPARE(s.From, QDate(2026, 2, 1));
    QCOMPARE(s.To, QDate(2026, 2, 10));
    // Its trend carries the log before it.
    Exactly(s.Trend.front(), Trend(log)[31], "trend on 1 February");
    QCOMPARE(RangeTitle(Range::Custom, s), QStringLiteral("自訂（2026/02/01 至 2026/02/10）"));
    // Swapped ends are the same range; a range without entries is empty but keeps its days.
    const Selection swapped = Select(log, Range::Custom, QDate(2026, 2, 10), QDate(2026, 2, 1));
    QCOMPARE(swapped.Entries.size(), s.Entries.size());
    // The log ends on 10 April 2026, so nothing falls into this range.
    const Selection none = Select(log, Range::Custom, QDate(2027, 1, 1), QDate(2027, 2, 1));
    QVERIFY(none.Empty());
    // The ninety days count back from the newest entry, 10 April, with both ends included, which
    // makes 11 January the first.
    QCOMPARE(RangeTitle(Range::Days90, Select(log, Range::Days90)),
             QStringLiteral("90 天（2026/01/11 至 2026/04/10）"));
}

// Fifty years of daily weights on a chart 650 pixels wide: a bounded number of points.
void tst_HistoryLong::costFollowsPixels() {
    const auto log =
        Daily(QDate(1977, 1, 1), 365 * 50, [](int i) { return 70.0f + float(i % 37) * 0.1f; });
    // 18250 entries, about 28 for every pixel column of the chart.
    const Selection s = Select(log, Range::All);
    Star::ChartSettings settings = Settings();
    settings.MarkOutPoint = "Y";
    RecordingCanvas canvas;
    // The canvas is measured in units of 15 to the pixel.
    const double width = 650 * 15;
    HistoryChart::Draw(canvas, width, 4500, s, settings,
                       HistoryChart::LimitsFor(settings, {Sex::Male, 0}, 178), true);
    std::size_t points = 0;
    // Calls alone would not show the cost, as one line or one set of dots can carry thousands of
    // points.
    for (const CanvasCall& c : canvas.Calls) points += c.Points.size();
    // Rings for the weights above the limits are one per column at most, like the dots.
    QVERIFY2(canvas.Calls.size() < 2 * 650 + 100, qPrintable(QString::number(canvas.Calls.size())));
    QVERIFY2(points < 650 * 10, qPrintable(QString::number(points)));
    // Monthly averages: one dot a month at most.
    HistoryChart::View view;
    // The same selection drawn as averages; the View takes the place of the plain flag in the call
    // above.
    view.Display = Display::Monthly;
    RecordingCanvas monthly;
    HistoryChart::Draw(monthly, width, 4500, s, settings,
                       HistoryChart::LimitsFor(settings, {Sex::Male, 0}, 178), view);
    // The log touches 600 calendar months, so that is the upper bound. The lower one makes sure
    // that the months are really drawn and not thinned out much further.
    QVERIFY(monthly.Circles(true).size() <= 600);
    QVERIFY(monthly.Circles(true).size() >= 400);
}

void tst_HistoryLong::reduceKeepsExtremes() {
    // Ten points in one pixel column, joined: the line runs through the first, the lowest
    // and the highest in the order they came (900 at index 2, 100 at index 6), and the last.
    std::vector<HistoryChart::SeriesPoint> points;
    const double ys[] = {500, 400, 900, 300, 600, 700, 100, 800, 650, 550};
    // The ten points lie at 1000 to 1009, inside the first column of 15 units. The last field
    // joins a point to the one before it, so the first point has none.
    for (int i = 0; i < 10; ++i) points.push_back({double(1000 + i), ys[i], i > 0});
    // One more point per column up to the right edge, so there are more points than columns.
    for (int c = 1; c <= 30; ++c) points.push_back({1000 + 15.0 * c, 500, true});
    // The plot is 20 columns wide, fewer than the 40 points, which is what makes thinning them
    // worthwhile.
    const HistoryChart::Reduced r = HistoryChart::Reduce(points, 1000, 1000 + 15 * 20);
    QVERIFY(!r.Lines.empty());
    const auto& first = r.Lines.front();
    QCOMPARE(first[0].Y, 500.0f);
    QCOMPARE(first[1].Y, 900.0f);
    QCOMPARE(first[2].Y, 100.0f);
    QCOMPARE(first[3].Y, 550.0f);
    // Dots: the column's highest and lowest, not all ten.
    QCOMPARE(r.Dots[0], std::size_t(6));
    // The dots are indexes into the points, the smallest Y first: 100 at index 6 comes before 900
    // at index 2.
    QCOMPARE(r.Dots[1], std::size_t(2));
    // Two dots a column, with room for two columns more than the 20 of the plot.
    QVERIFY(r.Dots.size() <= 2 * 22);
}

void tst_HistoryLong::trendDrawnLast() {
    const auto log = Daily(QDate(2026, 1, 1), 60, [](int i) { return 70.0f + float(i % 5); });
    const Selection s = Select(log, Range::All);
    Star::ChartSettings settings = Settings();
    RecordingCanvas canvas;
    HistoryChart::Draw(canvas, 9750, 4500, s, settings,
                       HistoryChart::LimitsFor(settings, {Sex::Male, 0}, 178), true);
    // The trend is recognised by its colour, because other lines may be drawn as polylines as
    // well.
    const Rgb trend = HistoryChart::TrendColor(settings);
    std::size_t dots = 0, lastTrend = 0;
    for (std::size_t i = 0; i < canvas.Calls.size(); ++i) {
        // Overwritten at each match, so both indexes end at the last call of their kind.
        if (canvas.Calls[i].What == CanvasCall::Dots) dots = i;
        if (canvas.Calls[i].What == CanvasCall::Polyline && canvas.Calls[i].Color == trend)
            lastTrend = i;
    }
    // An index of 0 would mean that no dots were found, and the comparison below would then prove
    // nothing.
    QVERIFY(dots > 0);
    QVERIFY(lastTrend > dots);
    // The dots keep a light outline against the trend drawn over them.
    QCOMPARE(canvas.Calls[dots].Color, HistoryChart::DotOutline(settings));
}

// The drawing goes to a recording canvas, so the tests need no GUI application.
QTEST_GUILESS_MAIN(tst_HistoryLong)
#include "tst_historylong.moc"
