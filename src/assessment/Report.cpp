// SPDX-License-Identifier: GPL-3.0-or-later
#include "assessment/Report.h"

#include "assessment/Methods.h"
#include "common/NumberText.h"

using NumberText::DoubleText;
using NumberText::SingleText;

// The first matching test wins, so the order settles shared limits and overlaps. With an ideal of
// 65, weights from 63.05 to 65.65 are taken out of the standard range before it is tested; 64 is
// therefore 完美 and 70 is 標準.
QString ClassifyBodyType(const AssessmentState& s) {
    const double w = s.Weight;
    const double i = s.IdealWeight;
    const double perfectLow = i * 0.97;
    const double perfectHigh = i * 1.01;
    if (perfectLow <= w && w <= perfectHigh) return QStringLiteral("完美");
    // The 80 % band enters as its single value widened exactly to double.
    const double lowerThin = static_cast<double>(s.LowerThin);
    if (w < lowerThin) return QStringLiteral("瘦弱");
    // A weight exactly on LowerStandard, 58.5 for an ideal of 65, counts as 過輕 because this test
    // precedes the standard one. One exactly on UpperStandard, 71.5, is still 標準.
    if (lowerThin <= w && w <= s.LowerStandard) return QStringLiteral("過輕");
    if (s.LowerStandard <= w && w <= s.UpperStandard) return QStringLiteral("標準");
    // The lower limits are already ruled out here, so only the upper one is tested: 78 is 過重 and
    // 78.1 is 肥胖 for an ideal of 65.
    if (w <= s.UpperHeavy) return QStringLiteral("過重");
    return QStringLiteral("肥胖");
}

// IdealWeight, Weight, Height, Sex and MethodName must be set beforehand. The bands come first
// because both the classification and the text read them, and the advice needs the pronoun and the
// body type.
ResultText ShowAnalysis(AssessmentState& s) {
    CalcWeightBands(s.IdealWeight, s.UpperStandard, s.LowerStandard, s.UpperHeavy, s.LowerThin);
    // Every Sex other than Male gets the female pronoun, an edited value included.
    s.Pronoun = s.Sex == Sex::Male ? QStringLiteral("你") : QStringLiteral("妳");
    s.BodyType = ClassifyBodyType(s);
    if (s.BodyType == QStringLiteral("完美")) {
        // The state outlives one analysis, so advice left from an earlier one would otherwise be
        // appended to this report.
        s.AdviceText.clear();
    } else {
        s.AdviceText = QStringLiteral("而如果") + s.Pronoun + QStringLiteral("能將體重控制在 ") +
                       DoubleText(s.IdealWeight) + QStringLiteral(" 公斤的話，那") + s.Pronoun +
                       QStringLiteral("的身材將達到完美狀態!!");
    }

    QString text;
    text += QStringLiteral("依「") + s.MethodName + QStringLiteral("」來分析：");
    text += QStringLiteral("\r\n");
    text +=
        QStringLiteral("　　身高 ") + DoubleText(s.Height) + QStringLiteral(" 公分的") + s.Pronoun;
    text +=
        QStringLiteral("，體重應該是在") + DoubleText(s.LowerStandard) + QStringLiteral("公斤至 ");
    text += DoubleText(s.UpperStandard) + QStringLiteral(" 公斤之間才算標準。所以體重 ");
    text += DoubleText(s.Weight) + QStringLiteral(" 公斤的的") + s.Pronoun;
    // AdviceText is empty for a perfect weight, and the report then ends after the body type.
    text += QStringLiteral("，是屬於「") + s.BodyType + QStringLiteral("」的體型!") + s.AdviceText;
    return {text, kReportColor};
}

// Sex is not consulted: the wording addresses a woman in every case. Nothing is computed or stored
// here, so stale golden figures in the state would be printed as they are.
ResultText ShowGoldenFigures(const AssessmentState& s) {
    QString text;
    text += QStringLiteral("　　身高 ") + DoubleText(s.Height);
    text += QStringLiteral(" 公分的妳，若要讓自己的身材達到最性感的狀態，那妳必須將體重控制在 ");
    text += DoubleText(s.GoldenWeightLow) + QStringLiteral("~") + DoubleText(s.GoldenWeightHigh);
    text += QStringLiteral(" 公斤、三圍(B") + DoubleText(s.GoldenBust);
    text += QStringLiteral(" W") + DoubleText(s.GoldenWaist);
    text += QStringLiteral(" H") + DoubleText(s.GoldenHips);
    text += QStringLiteral(" )、大腿 ") + SingleText(s.GoldenThighLow) + QStringLiteral("~") +
            DoubleText(s.GoldenThighHigh);
    // The calf and ankle ranges are fixed text and do not follow the height.
    text += QStringLiteral(" 公分、小腿29~33公分、足踝18~22公分。");
    text += QStringLiteral("\r\n");
    text += QStringLiteral("<< 程式計算出之數值僅供參考!! >>");
    return {text, kReportColor};
}
