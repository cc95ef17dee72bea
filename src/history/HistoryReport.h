// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "history/HistoryView.h"
#include "history/LogInfo.h"

// The printed report of one log and range, as texts: the title lines, 統計 and the table as
// displayed. The window's print and `vornix --report` lay out the same content.
namespace HistoryReport {

struct Content {
    QString Name;     // the log's name
    QString Range;    // 「90 天（2026/09/27 至 2026/12/25）」
    QString Display;  // 「顯示：每週平均」
    QString Printed;  // 「列印日期：2026/12/25」
    std::vector<std::pair<QString, QString>> Figures;  // 統計, caption and value
    QStringList Header;                                // the table's columns
    std::vector<QStringList> Rows;                     // newest first
};

// The sex and the method the standard limits come from, as 統計 names them:
// 「男性，標準體重計算法」.
QString LimitsSource(int sex, int method, bool standard, bool custom);
QString SexName(int sex);
QString MethodName(int method);

// The title of a saved or printed chart: the log's name and the range.
QString ChartTitle(const QString& name, const QString& range);

// 統計 as the window shows it and the report prints it: the range's figures, then the
// outlook of the whole log (每週變化, the goal's lines, BMI), then where the limits come from.
std::vector<std::pair<QString, QString>> StatisticsLines(const HistoryView::Selection& selection,
                                                         const HistoryView::Selection& whole,
                                                         std::optional<double> goal,
                                                         const QString& limitsSource);

// Everything but the chart.
Content Build(const QString& name, const HistoryView::Selection& selection,
              HistoryView::Range range, HistoryView::Display display,
              const std::vector<std::pair<QString, QString>>& figures, const QDate& printed);

}  // namespace HistoryReport
