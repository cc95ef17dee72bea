// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "chart/widgets/ChartPicture.h"
#include "history/HistoryReport.h"

class QPagedPaintDevice;
class QPrinter;

// The report on A4 pages: the title lines, the chart as vectors, 統計 and the table in as
// many columns as fit; a longer table goes on over further pages, the table alone.
// `chart` is drawn at its own logical size, scaled to the page's width.
bool PaintReport(QPagedPaintDevice& device, const HistoryReport::Content& content,
                 const ChartPicture& chart);

// The chart's logical size on the page: wider than the window's, so that it keeps its texts
// small beside the page's.
inline constexpr int kReportChartWidth = 720;
inline constexpr int kReportChartHeight = 330;

// Writes the report as a PDF file; false with `problem` set when it could not be written.
bool WriteReportPdf(const QString& path, const HistoryReport::Content& content,
                    const ChartPicture& chart, QString& problem);

// Prints to what the print dialog chose: a PDF file is written as WriteReportPdf does (the
// safe save, never onto one of the folder's own files), a printer is painted directly.
bool PrintReportTo(QPrinter& printer, const HistoryReport::Content& content,
                   const ChartPicture& chart, QString& problem);

// The print job's name, from which the print dialog makes its PDF file's name: the log and
// the range, with the dates' "/" as "-", since a "/" would name folders that do not exist.
QString PrintDocName(const HistoryReport::Content& content);
