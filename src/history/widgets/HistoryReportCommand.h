// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

// vornix --report FILE.pdf [--range 30|90|365|all|FROM:TO] [--display daily|weekly|monthly]
// [--log N]: the history window's report of the folder's history, without a window.
struct ReportRequest {
    QString File;
    QString Range = QStringLiteral("90");  // the window's first range
    QString Display;                       // empty: as the window starts for the range
    int Log = 0;                           // 0: the current log
};

// The value of --range or --display that cannot be read, or empty: a usage error.
QString ReportUsageProblem(const ReportRequest& request);

// Writes the report: 0, or 1 with the reason in `problem`. Reads hwhistory.csv, hwlogs.ini
// and vxset.ini of the current folder and writes nothing but FILE.
int RunReport(const ReportRequest& request, const QDate& today, QString& problem);
