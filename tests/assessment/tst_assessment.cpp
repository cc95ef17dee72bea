// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <clocale>
#include <cstring>

#include "assessment/AnalysisCommand.h"
#include "assessment/Methods.h"
#include "assessment/Report.h"

namespace {

// Sets sex and height alone and leaves every other field at its default. The int is cast without a
// check, so a test can pass 3, which is neither the 1 of the male rows nor the 2 of the female
// ones.
AssessmentState Person(int sex, double height) {
    AssessmentState s;
    s.Sex = static_cast<Sex>(sex);
    s.Height = height;
    return s;
}

// Goes with method index 0. RunAnalysis stores it as MethodName and quotes it at the head of the
// report, so the expected texts below contain it word for word.
const QString kStandard = QStringLiteral("標準體重計算法");

}  // namespace

// Tests the assessment at two levels: the calculations called directly on a state made by Person,
// and RunAnalysis fed with the text a user types. Each function builds its own AssessmentState, so
// the functions share nothing and can run in any order. A slot ending in _data fills the table for
// the slot of the same name, which runs once for each row.
class TestAssessment : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void methods_data();
    void methods();
    void methodWithUnknownSexKeepsOutput();
    void bands();
    void goldenFigures_data();
    void goldenFigures();
    void bodyType_data();
    void bodyType();
    void reportTexts_data();
    void reportTexts();
    void goldenText();
    void refusals_data();
    void refusals();
    void refusalKeepsPreviousResults();
    void goldenLeavesIdealAndBandsAlone();
    void noMethodSelected();
};

// ctest runs the suite once more under a locale with a decimal comma; without that locale the
// run would pass without testing what it is for.
void TestAssessment::initTestCase() {
    // Unset or empty means an ordinary run with nothing to check. The value itself is only quoted
    // in the skip message; the decision rests on the decimal point actually in effect.
    const QByteArray required = qgetenv("VX_DECIMAL_COMMA_LOCALE");
    if (required.isEmpty()) return;
    const char* point = std::localeconv()->decimal_point;
    // Asks the running process rather than the environment: a locale that could not be set leaves
    // "." here. QSKIP inside initTestCase skips all the test functions, so the run shows as
    // skipped and not as passed.
    if (std::strcmp(point, ",") != 0) {
        QSKIP(
            qPrintable(QStringLiteral("decimal-comma locale missing: under %1 the decimal point "
                                      "is \"%2\" (localedef failed; Debian package locales)")
                           .arg(QString::fromLocal8Bit(required), QString::fromLocal8Bit(point))));
    }
}

void TestAssessment::methods_data() {
    QTest::addColumn<int>("sex");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("method");
    QTest::addColumn<double>("expected");
    // The position in expected is the method index handed to RunIdealWeightMethod, so the five
    // figures must stay in the order of the indexes 0 to 4.
    struct Row {
        const char* name;
        int sex;
        double height;
        double expected[5];
    };
    // Figures are rounded to tenths. For index 3, female 160 is 20 x 1.6 x 1.6 = 51.2, and male
    // 175 is 22 x 1.75 x 1.75 = 67.375, which gives 67.4.
    const Row rows[] = {
        {"female 160", 2, 160, {53, 54, 52.7, 51.2, 55}},
        {"male 175", 1, 175, {65, 66.5, 70.8, 67.4, 68.8}},
        {"male 135", 1, 135, {41, 38.5, 34.6, 40.1, 38.8}},
        {"female 135", 2, 135, {40.5, 39, 30.1, 36.5, 42.5}},
        {"male 210", 1, 210, {86, 91, 102.5, 97, 95}},
        {"female 210", 2, 210, {78, 84, 98, 88.2, 80}},
    };
    for (const Row& r : rows) {
        for (int m = 0; m < 5; ++m) {
            QTest::addRow("%s, method %d", r.name, m) << r.sex << r.height << m << r.expected[m];
        }
    }
    // Halves go up, and double precision decides the last tenth.
    QTest::newRow("female 135.1 standard, raw 40.55") << 2 << 135.1 << 0 << 40.6;
    // 20 x 1.35 x 1.35 is 36.45, a half in the second decimal, and must go up.
    QTest::newRow("female 135 bmi, raw 36.45") << 2 << 135.0 << 3 << 36.5;
    QTest::newRow("male 135 loeenz, raw 38.75") << 1 << 135.0 << 4 << 38.8;
    // In decimal arithmetic this would be 38.85 and go up to 38.9. The double falls just short of
    // it, so 38.8 pins both the order of the arithmetic and the rounding.
    QTest::newRow("male 135.5 physique, just below 38.85") << 1 << 135.5 << 1 << 38.8;
}

void TestAssessment::methods() {
    QFETCH(int, sex);
    QFETCH(double, height);
    QFETCH(int, method);
    QFETCH(double, expected);
    AssessmentState s = Person(sex, height);
    // The return value only says that the index is known; the figure itself arrives in
    // IdealWeight.
    QVERIFY(RunIdealWeightMethod(method, s));
    QCOMPARE(s.IdealWeight, expected);
}

void TestAssessment::methodWithUnknownSexKeepsOutput() {
    AssessmentState s = Person(3, 160);
    // A value none of the methods gives for 160 cm, so any write to the field would show.
    s.IdealWeight = 12.3;
    for (int m = 0; m < 5; ++m) {
        // True although nothing was computed: a caller cannot take success as proof that
        // IdealWeight is fresh.
        QVERIFY(RunIdealWeightMethod(m, s));
        QCOMPARE(s.IdealWeight, 12.3);
    }
    // 5 is the first index past the ideal-weight methods. RunAnalysis takes it for the golden
    // figures instead.
    QVERIFY(!RunIdealWeightMethod(5, s));
}

void TestAssessment::bands() {
    double upper = 0, lower = 0, heavy = 0;
    float thin = 0;
    // The bands are 110, 90, 120 and 80 percent of the ideal weight, in the order of the
    // arguments: 53 gives 58.3, 47.7, 63.6 and 42.4. The last one is a float, unlike the others.
    CalcWeightBands(53, upper, lower, heavy, thin);
    QCOMPARE(upper, 58.3);
    QCOMPARE(lower, 47.7);
    QCOMPARE(heavy, 63.6);
    QCOMPARE(thin, 42.4f);
    // The single band lies above the double 42.4, which decides a weight of exactly 42.4.
    QVERIFY(static_cast<double>(thin) > 42.4);
    // The float nearest to 42.4, written out as a double. Making the band a double would move it
    // down to 42.4 and change the verdict for that weight.
    QCOMPARE(static_cast<double>(thin), 42.400001525878906);
}

void TestAssessment::goldenFigures_data() {
    QTest::addColumn<double>("height");
    QTest::addColumn<QList<double>>("expected");  // low, high, bust, waist, hips, thigh low, high
    // 20 x 1.6 x 1.6 = 51.2, and five percent either way gives 48.64 and 53.76, rounded to 48.6
    // and 53.8.
    QTest::newRow("160") << 160.0 << QList<double>{48.6, 53.8, 33, 23, 34, 40, 44};
    QTest::newRow("135") << 135.0 << QList<double>{34.6, 38.3, 28, 20, 29, 33, 37};
    QTest::newRow("210") << 210.0 << QList<double>{83.8, 92.6, 44, 31, 45, 52, 57};
}

void TestAssessment::goldenFigures() {
    QFETCH(double, height);
    QFETCH(QList<double>, expected);
    for (int sex : {1, 2}) {  // the factor 20 whatever the sex
        AssessmentState s = Person(sex, height);
        CalcGoldenFigures(s);
        // Same order as the expected column; the list is compared element by element.
        const QList<double> got{s.GoldenWeightLow, s.GoldenWeightHigh, s.GoldenBust,
                                s.GoldenWaist,     s.GoldenHips,       double(s.GoldenThighLow),
                                s.GoldenThighHigh};
        QCOMPARE(got, expected);
    }
}

void TestAssessment::bodyType_data() {
    QTest::addColumn<int>("sex");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("expected");
    // Ideal weight 53: bands 58.3, 47.7, 63.6 and single 42.4.
    QTest::newRow("perfect low end") << 2 << 160.0 << 51.41 << "完美";
    // The perfect range is 97 to 101 percent of the ideal weight with both ends included: 53 x
    // 0.97 = 51.41 and 53 x 1.01 = 53.53.
    QTest::newRow("perfect high end") << 2 << 160.0 << 53.53 << "完美";
    QTest::newRow("just above perfect") << 2 << 160.0 << 53.54 << "標準";
    // The two edges of the standard range differ: a weight equal to the 90% band is already light,
    // while one equal to the 110% band is still standard.
    QTest::newRow("equal to 90% band is light") << 2 << 160.0 << 47.7 << "過輕";
    QTest::newRow("above 90% band") << 2 << 160.0 << 47.8 << "標準";
    QTest::newRow("equal to 110% band") << 2 << 160.0 << 58.3 << "標準";
    QTest::newRow("above 110% band") << 2 << 160.0 << 58.4 << "過重";
    QTest::newRow("equal to 120% band") << 2 << 160.0 << 63.6 << "過重";
    QTest::newRow("above 120% band") << 2 << 160.0 << 63.7 << "肥胖";
    // The typed 42.4 is a double and lies below the single band 42.400001525878906, so it counts
    // as thin although both print alike.
    QTest::newRow("42.4 below single band") << 2 << 160.0 << 42.4 << "瘦弱";
    QTest::newRow("42.5 above single band") << 2 << 160.0 << 42.5 << "過輕";
    QTest::newRow("standard example") << 2 << 160.0 << 50.0 << "標準";
    // Ideal weight 65.
    QTest::newRow("male 78 heavy") << 1 << 175.0 << 78.0 << "過重";
    QTest::newRow("male 78.1 obese") << 1 << 175.0 << 78.1 << "肥胖";
    // Ideal weight 65 for a woman of 184 cm: the band 52 is exact in single precision.
    QTest::newRow("equal to an exact single band") << 2 << 184.0 << 52.0 << "過輕";
}

void TestAssessment::bodyType() {
    QFETCH(int, sex);
    QFETCH(double, height);
    QFETCH(double, weight);
    QFETCH(QString, expected);
    AssessmentState s = Person(sex, height);
    s.Weight = weight;
    // ShowAnalysis judges Weight against the ideal weight, so both must be in the state before it
    // is called.
    QVERIFY(RunIdealWeightMethod(kStandardMethod, s));
    ShowAnalysis(s);
    QCOMPARE(s.BodyType, expected);
    // Advice is given for each type but the perfect one, where it must be empty.
    QCOMPARE(s.AdviceText.isEmpty(), expected == QStringLiteral("完美"));
}

void TestAssessment::reportTexts_data() {
    QTest::addColumn<int>("sex");
    QTest::addColumn<QString>("heightText");
    QTest::addColumn<QString>("weightText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("A: woman, standard")
        << 2 << "160"
        << "50"
        << "依「標準體重計算法」來分析：\r\n"
           "　　身高 160 公分的妳，體重應該是在47.7公斤至 58.3 公斤之間才算標準。所以體重 50 "
           "公斤的的妳，是屬於「標準」的體型!而如果妳能將體重控制在 53 "
           "公斤的話，那妳的身材將達到完美狀態!!";
    QTest::newRow("B: man, perfect, no advice")
        << 1 << "175"
        << "65"
        << "依「標準體重計算法」來分析：\r\n"
           "　　身高 175 公分的你，體重應該是在58.5公斤至 71.5 公斤之間才算標準。所以體重 65 "
           "公斤的的你，是屬於「完美」的體型!";
    // The expected text is that of row A: the report is built from the numbers read, not from the
    // characters typed.
    QTest::newRow("typed 050.0 and 160. are written plainly")
        << 2 << "160."
        << "050.0"
        << "依「標準體重計算法」來分析：\r\n"
           "　　身高 160 公分的妳，體重應該是在47.7公斤至 58.3 公斤之間才算標準。所以體重 50 "
           "公斤的的妳，是屬於「標準」的體型!而如果妳能將體重控制在 53 "
           "公斤的話，那妳的身材將達到完美狀態!!";
}

void TestAssessment::reportTexts() {
    QFETCH(int, sex);
    QFETCH(QString, heightText);
    QFETCH(QString, weightText);
    QFETCH(QString, expected);
    AssessmentState s;
    s.Sex = static_cast<Sex>(sex);
    // Index 0 and the name travel separately: the index picks the calculation, the name only
    // appears in the text.
    const AnalysisOutcome out = RunAnalysis(s, heightText, weightText, 0, kStandard);
    QCOMPARE(out.What, AnalysisOutcome::ShowText);
    QCOMPARE(out.Result.Text, expected);
    QCOMPARE(out.Result.Text.toUtf8(), expected.toUtf8());
    QCOMPARE(out.Result.Color, (Rgb{0, 0, 128}));
}

void TestAssessment::goldenText() {
    AssessmentState s;
    s.Sex = Sex::Male;  // the text says "妳" whatever Sex holds
    // Index 5 takes the golden branch. The weight is still read and must be in range, though the
    // text does not mention it.
    const AnalysisOutcome out = RunAnalysis(s, "160", "50", 5, QStringLiteral("性感黃金比例"));
    QCOMPARE(out.What, AnalysisOutcome::ShowText);
    QCOMPARE(out.Result.Text,
             QStringLiteral(
                 "　　身高 160 公分的妳，若要讓自己的身材達到最性感的狀態，那妳必須將體重控制在 "
                 "48.6~53.8 公斤、三圍(B33 W23 H34 )、大腿 40~44 "
                 "公分、小腿29~33公分、足踝18~22公分。\r\n"
                 "<< 程式計算出之數值僅供參考!! >>"));
    QCOMPARE(out.Result.Color, (Rgb{0, 0, 128}));
}

void TestAssessment::refusals_data() {
    QTest::addColumn<QString>("heightText");
    QTest::addColumn<QString>("weightText");
    QTest::addColumn<int>("expected");
    QTest::addColumn<double>("storedHeight");
    QTest::addColumn<double>("storedWeight");
    const int show = AnalysisOutcome::ShowText;
    const int height = AnalysisOutcome::RefuseHeight;
    const int weight = AnalysisOutcome::RefuseWeight;
    // The rows pin both ranges with their ends included: 135 to 210 cm and 25 to 250 kg.
    QTest::newRow("height 135 accepted") << "135"
                                         << "60" << show << 135.0 << 60.0;
    QTest::newRow("height 210 accepted") << "210"
                                         << "60" << show << 210.0 << 60.0;
    QTest::newRow("height 134.9 refused") << "134.9"
                                          << "60" << height << 134.9 << 60.0;
    QTest::newRow("height 210.1 refused") << "210.1"
                                          << "60" << height << 210.1 << 60.0;
    QTest::newRow("weight 25 accepted") << "170"
                                        << "25" << show << 170.0 << 25.0;
    QTest::newRow("weight 250 accepted") << "170"
                                         << "250" << show << 170.0 << 250.0;
    QTest::newRow("weight 24.9 refused") << "170"
                                         << "24.9" << weight << 170.0 << 24.9;
    QTest::newRow("weight 250.1 refused") << "170"
                                          << "250.1" << weight << 170.0 << 250.1;
    // Height is checked before weight, so only the height is reported, yet both numbers are
    // stored.
    QTest::newRow("both out: height first") << "300"
                                            << "1" << height << 300.0 << 1.0;
    // Reading stops at the second point, which leaves 1.7 and so a height out of range.
    QTest::newRow("two points: 1.7") << "1.7.0"
                                     << "60" << height << 1.7 << 60.0;
    // Empty text reads as 0 and is refused by the range check like any other number.
    QTest::newRow("empty height") << ""
                                  << "60" << height << 0.0 << 60.0;
    QTest::newRow("empty weight") << "170"
                                  << "" << weight << 170.0 << 0.0;
}

void TestAssessment::refusals() {
    QFETCH(QString, heightText);
    QFETCH(QString, weightText);
    QFETCH(int, expected);
    QFETCH(double, storedHeight);
    QFETCH(double, storedWeight);
    AssessmentState s;
    const AnalysisOutcome out = RunAnalysis(s, heightText, weightText, 0, kStandard);
    QCOMPARE(int(out.What), expected);
    // The inputs and the method name are stored before the check, so a refused run changes them
    // too.
    QCOMPARE(s.Height, storedHeight);
    QCOMPARE(s.Weight, storedWeight);
    QCOMPARE(s.MethodName, kStandard);
}

void TestAssessment::refusalKeepsPreviousResults() {
    AssessmentState s;
    RunAnalysis(s, "160", "50", 0, kStandard);
    const AssessmentState before = s;
    // Another method and another height: had the refused run calculated anything, the results
    // below would differ from the copy.
    const AnalysisOutcome out = RunAnalysis(s, "300", "50", 1, QStringLiteral("體格檢查計算法"));
    QCOMPARE(out.What, AnalysisOutcome::RefuseHeight);
    QCOMPARE(s.Height, 300.0);
    QCOMPARE(s.MethodName, QStringLiteral("體格檢查計算法"));
    QCOMPARE(s.IdealWeight, before.IdealWeight);
    QCOMPARE(s.UpperStandard, before.UpperStandard);
    QCOMPARE(s.LowerThin, before.LowerThin);
    QCOMPARE(s.BodyType, before.BodyType);
    QCOMPARE(s.AdviceText, before.AdviceText);
}

void TestAssessment::goldenLeavesIdealAndBandsAlone() {
    AssessmentState s;
    RunAnalysis(s, "160", "50", 0, kStandard);
    const AssessmentState before = s;
    // Accepted, with a new height and weight, so a recalculated ideal weight or band would show.
    // The height of 170 at the end proves that the run took place.
    RunAnalysis(s, "170", "60", 5, QStringLiteral("性感黃金比例"));
    QCOMPARE(s.IdealWeight, before.IdealWeight);
    QCOMPARE(s.UpperStandard, before.UpperStandard);
    QCOMPARE(s.LowerStandard, before.LowerStandard);
    QCOMPARE(s.BodyType, before.BodyType);
    QCOMPARE(s.Pronoun, before.Pronoun);
    QCOMPARE(s.Height, 170.0);
}

void TestAssessment::noMethodSelected() {
    AssessmentState s;
    // -1 stands for no selection. The inputs are still read into the state, but nothing is
    // calculated and no text is offered.
    const AnalysisOutcome out = RunAnalysis(s, "160", "50", -1, QString());
    QCOMPARE(out.What, AnalysisOutcome::Nothing);
    QCOMPARE(s.Height, 160.0);
    QCOMPARE(s.IdealWeight, 0.0);
}

// No QGuiApplication is created, so the suite runs without a display.
QTEST_GUILESS_MAIN(TestAssessment)
#include "tst_assessment.moc"
