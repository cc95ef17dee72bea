// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryReport.h"

#include "common/NumberText.h"

namespace HistoryReport {

// Only 1 gives the male name; every other number, 0 included, gives the female one.
QString SexName(int sex) {
    return sex == 1 ? QStringLiteral("男性") : QStringLiteral("女性");
}

// A method outside 0 to 4 falls back to the first name instead of reading past the array. The
// bound is written out, so it must change together with the list.
QString MethodName(int method) {
    // The main window's list, without the golden ratio, which gives no limits.
    const char* const names[] = {"標準體重計算法", "體格檢查計算法", "理想體重計算法",
                                 "BMI 身體質量指數", "LOEENZ 體重測試法"};
    return QString::fromUtf8(names[method >= 0 && method <= 4 ? method : 0]);
}

// Custom limits win even when `standard` is set too. Sex and method matter only for standard
// limits: 1 and 3 give 「男性，BMI 身體質量指數」.
QString LimitsSource(int sex, int method, bool standard, bool custom) {
    if (custom) return QStringLiteral("自訂界限");
    if (!standard) return QStringLiteral("無");
    return SexName(sex) + QStringLiteral("，") + MethodName(method);
}

QString ChartTitle(const QString& name, const QString& range) {
    return name + QStringLiteral("　") + range;
}

std::vector<std::pair<QString, QString>> StatisticsLines(const HistoryView::Selection& selection,
                                                         const HistoryView::Selection& whole,
                                                         std::optional<double> goal,
                                                         const QString& limitsSource) {
    auto lines = HistoryView::FigureLines(HistoryView::FiguresOf(selection));
    // A range without figures gives no lines at all, not even the outlook, though the whole log
    // may have entries.
    if (lines.empty()) return lines;
    const auto outlook = HistoryView::OutlookLines(HistoryView::OutlookOf(whole, goal));
    lines.insert(lines.end(), outlook.begin(), outlook.end());
    lines.emplace_back(QStringLiteral("界限依據"), limitsSource);
    return lines;
}

// The figures come ready-made and are copied in as they are; only the titles and the table are
// built here. Each row must have as many cells as Header.
Content Build(const QString& name, const HistoryView::Selection& s, HistoryView::Range range,
              HistoryView::Display display, const std::vector<std::pair<QString, QString>>& figures,
              const QDate& printed) {
    using HistoryView::Display;
    Content c;
    c.Name = name;
    c.Range = HistoryView::RangeTitle(range, s);
    c.Display = QStringLiteral("顯示：") + HistoryView::DisplayName(display);
    c.Printed = QStringLiteral("列印日期：") + HistoryView::DateText(printed);
    c.Figures = figures;
    const QString kg = QStringLiteral(" 公斤");
    if (display == Display::Daily) {
        c.Header = {QStringLiteral("日期"), QStringLiteral("身高（公分）"),
                    QStringLiteral("體重（公斤）")};
        c.Rows.reserve(s.Entries.size());
        // The index is unsigned, so it is tested before it is lowered: three entries give 2, 1, 0,
        // and an empty selection skips the body. A test for `i >= 0` would never end the loop.
        for (std::size_t i = s.Entries.size(); i-- > 0;) {
            const HistoryEntry e = s.Entries[i];
            // The weight is written as single precision: 62.3f widened to a double is about
            // 62.29999924.
            c.Rows.push_back({HistoryView::DateText(e.Date), NumberText::DoubleText(e.Height),
                              NumberText::SingleText(e.Weight)});
        }
        return c;
    }
    const std::vector<HistoryView::Average> averages = HistoryView::Averages(s.Entries, display);
    // Any display other than Daily and Weekly is labelled as months. The period text below makes
    // the same choice, and the two must agree.
    c.Header = {display == Display::Weekly ? QStringLiteral("週") : QStringLiteral("月份"),
                QStringLiteral("筆數"), QStringLiteral("平均體重（公斤）")};
    // Walked backwards, like the daily entries, so that both kinds of table run in the same
    // direction.
    for (auto a = averages.rbegin(); a != averages.rend(); ++a) {
        // A week shows both its ends; a month needs only its start, giving for example 2026/12.
        const QString period = display == Display::Weekly
                                   ? HistoryView::DateText(a->From) + QStringLiteral(" 至 ") +
                                         HistoryView::DateText(a->To)
                                   : a->From.toString(QStringLiteral("yyyy/MM"));
        c.Rows.push_back({period, QString::number(a->Count), HistoryView::Hundredths(a->Weight)});
    }
    return c;
}

}  // namespace HistoryReport
