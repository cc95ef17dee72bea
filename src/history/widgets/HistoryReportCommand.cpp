// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/HistoryReportCommand.h"

#include <optional>

#include <QFileInfo>

#include "common/SafeFile.h"
#include "history/HistoryChart.h"
#include "history/HistoryFile.h"
#include "history/HistoryReport.h"
#include "history/LogInfo.h"
#include "history/widgets/HistoryChartView.h"
#include "history/widgets/HistoryPrint.h"
#include "settings/Star.h"
#include "weightlog/DataFiles.h"
#include "widgets/SaveDialog.h"

namespace {

using HistoryView::Display;
using HistoryView::Range;

// Writes the history report to a PDF from command options, without opening a window. RunReport
// turns the option texts into values, reads the history, narrows it to one log and then to a date
// range, and builds the limits, chart, statistics and table from that selection for
// WriteReportPdf. Every step that can fail comes before the PDF is written or is the writing
// itself, and leaves its reason in `problem` with a return of 1. ReportUsageProblem runs the same
// parsers, so a text is refused by both or by neither.
struct RangeChoice {
    Range Which = Range::Days90;
    QDate From, To;
};

// The fixed words are tried first, then two dates around a colon: "2024-01-01:2024-01-31" gives
// Custom with both ends. An empty text splits into one part and is refused.
std::optional<RangeChoice> ParseRange(const QString& text) {
    if (text == QLatin1String("30")) return RangeChoice{Range::Days30, {}, {}};
    if (text == QLatin1String("90")) return RangeChoice{Range::Days90, {}, {}};
    if (text == QLatin1String("365")) return RangeChoice{Range::Year, {}, {}};
    if (text == QLatin1String("all")) return RangeChoice{Range::All, {}, {}};
    const QStringList ends = text.split(QLatin1Char(':'));
    if (ends.size() != 2) return std::nullopt;
    const QDate from = QDate::fromString(ends[0], QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(ends[1], QStringLiteral("yyyy-MM-dd"));
    // Equal ends pass, which makes a range of one day; only an end before its start is refused.
    if (!from.isValid() || !to.isValid() || to < from) return std::nullopt;
    return RangeChoice{Range::Custom, from, to};
}

// False for a word it does not know; an empty text leaves `display` unset.
bool ParseDisplay(const QString& text, std::optional<Display>& display) {
    // Cleared first, because the last line takes a set value as proof that a word matched; a value
    // left by the caller would let an unknown word through.
    display.reset();
    if (text.isEmpty()) return true;
    if (text == QLatin1String("daily")) display = Display::Daily;
    if (text == QLatin1String("weekly")) display = Display::Weekly;
    if (text == QLatin1String("monthly")) display = Display::Monthly;
    return display.has_value();
}

// The settings as the window would use them, read without creating vxset.ini.
Star::ChartSettings ReadSettings() {
    // The defaults are filled in first, so each early way out still returns settings that can be
    // used.
    Star::ChartSettings settings = Star::DefaultChartSettings();
    if (SafeFile::Probe(Star::kSettingsFile) != SafeFile::Kind::Regular) return settings;
    const auto lines =
        SafeFile::ReadLeadingLines(Star::kSettingsFile, SafeFile::ReadLimits(Star::kSettingsLines));
    if (lines) Star::ParseSettingsLines(*lines, settings);
    return settings;
}

}  // namespace

// Stops at the first bad option: with both the range and the display wrong, only the range is
// named.
QString ReportUsageProblem(const ReportRequest& request) {
    if (!ParseRange(request.Range)) {
        return QStringLiteral("--range takes 30, 90, 365, all or FROM:TO (yyyy-mm-dd:yyyy-mm-dd).");
    }
    std::optional<Display> display;
    if (!ParseDisplay(request.Display, display)) {
        return QStringLiteral("--display takes daily, weekly or monthly.");
    }
    // 0 passes, since it stands for the current log.
    if (request.Log < 0) return QStringLiteral("--log takes a log number from 1.");
    return {};
}

int RunReport(const ReportRequest& request, const QDate& today, QString& problem) {
    const std::optional<RangeChoice> range = ParseRange(request.Range);
    std::optional<Display> display;
    if (!range || !ParseDisplay(request.Display, display)) {
        problem = ReportUsageProblem(request);
        return 1;
    }
    // Tested before the history is read, so a refused file name costs nothing and no data file is
    // overwritten by the report.
    if (IsDataFile(request.File, DataFiles())) {
        problem = QStringLiteral("%1 是本程式自己的資料檔，不能被取代，報表未產生")
                      .arg(QFileInfo(request.File).fileName());
        return 1;
    }
    const HistoryRead read = ReadHistory(kHistoryFile);
    if (!read.Ok) {
        problem =
            QStringLiteral("無法讀取歷史紀錄檔 %1!! 原因：%2").arg(kHistoryFile, read.Problem);
        return 1;
    }
    if (read.Entries.empty()) {
        problem = QStringLiteral("目前尚無任何歷史紀錄，報表未產生");
        return 1;
    }
    // The current log is known only once the history has been read, so 0 is resolved here.
    const int log = request.Log != 0 ? request.Log : read.CurrentLog();
    const std::vector<HistoryEntry> entries = HistoryView::LogEntries(read.Entries, log);
    if (entries.empty()) {
        problem = QStringLiteral("歷史紀錄中沒有紀錄檔 %1，報表未產生").arg(log);
        return 1;
    }
    // Unreadable: the defaults, as the window uses them; the report still says whose it is.
    const LogInfoRead infos = ReadLogInfo(LogInfoPath(kHistoryFile));
    const LogInfo info = InfoOf(infos.Logs, log);
    // A sex other than 1 or 2 becomes 2, and a negative method becomes 0, so the limits below get
    // usable values even when nothing is stored for the log.
    const int sex = info.Sex == 1 || info.Sex == 2 ? info.Sex : 2;
    const int method = info.Method >= 0 ? info.Method : 0;

    // The whole log is kept beside the selection because the statistics lines take both.
    const HistoryView::Selection whole = HistoryView::Whole(entries);
    const HistoryView::Selection selection =
        HistoryView::Select(whole, range->Which, range->From, range->To);
    // The default display depends on how many entries the range holds, so the selection has to be
    // made first.
    const Display shown =
        display.value_or(HistoryView::DefaultDisplay(range->Which, selection.Entries.size()));
    const Star::ChartSettings settings = ReadSettings();
    // The limits need a height. An empty range borrows the last entry of the log, which exists
    // because an empty log has already returned.
    const double height =
        selection.Empty() ? entries.back().Height : selection.Entries.back().Height;
    const HistoryChart::Limits limits =
        HistoryChart::LimitsFor(settings, {static_cast<Sex>(sex), method}, height);

    HistoryChart::View view;
    view.Display = shown;
    view.Goal = info.Goal;
    view.Title =
        HistoryReport::ChartTitle(LogName(info), HistoryView::RangeTitle(range->Which, selection));
    // A range without entries gets an empty picture, and the report is still written.
    const ChartPicture chart = selection.Empty()
                                   ? ChartPicture()
                                   : HistoryChartPicture({kReportChartWidth, kReportChartHeight},
                                                         selection, settings, limits, view);
    const auto lines = HistoryReport::StatisticsLines(
        selection, whole, info.Goal,
        HistoryReport::LimitsSource(sex, method, limits.Standard, limits.Custom));
    const HistoryReport::Content content =
        HistoryReport::Build(LogName(info), selection, range->Which, shown, lines, today);
    if (!WriteReportPdf(request.File, content, chart, problem)) return 1;
    return 0;
}
