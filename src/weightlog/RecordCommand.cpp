// SPDX-License-Identifier: GPL-3.0-or-later
#include "weightlog/RecordCommand.h"

#include <algorithm>

#include <QFileInfo>
#include <QStringList>

#include "common/NumberText.h"
#include "common/Rounding.h"
#include "history/HistoryFile.h"
#include "history/LogInfo.h"

namespace {

constexpr Rgb kRefusalColor{255, 0, 0};
constexpr int kDayRule = 1;

const QString kDateForm = QStringLiteral("yyyy/MM/dd");

RecordOutcome Refuse(const QString& text) {
    return {true, text, kRefusalColor, {}, false};
}

RecordOutcome AccessFailed() {
    return Refuse(QStringLiteral("無法存取紀錄檔 hwdata.csv，資料未登錄!!"));
}

// Only what the analysis command accepts may reach the log: not the 0 of "nothing
// analysed yet", nor a value it refused. NaN fails the tests too.
bool Recordable(const AssessmentState& state) {
    return state.Height >= kLowestHeight && state.Height <= kHighestHeight &&
           state.Weight >= kLowestWeight && state.Weight <= kHighestWeight;
}

// Invalid for "0" and for an edited date that does not read.
QDate LogDateOf(const QByteArray& logDate) {
    return QDate::fromString(QString::fromLatin1(logDate), kDateForm);
}

// An edited date that cannot be read says nothing about today, so it never blocks.
bool AlreadyRecorded(const QByteArray& logDate, const QDate& today) {
    if (logDate == "0") return false;
    const QDate date = LogDateOf(logDate);
    return date.isValid() && date.daysTo(today) < kDayRule;
}

// After 9999-12-31 the form has five digits of year, which no later click can read back:
// the one-entry-a-day rule would stop. Nothing is written then.
bool WritableDate(const QDate& today) {
    return today.isValid() && QDate::fromString(today.toString(kDateForm), kDateForm) == today;
}

WeightLogEntry TodaysEntry(const AssessmentState& state, const QDate& today) {
    WeightLogEntry entry;
    entry.LogDate = today.toString(kDateForm).toLatin1();
    entry.LogHeight = state.Height;
    entry.LogWeight = Rounding::ToSingle(state.Weight);
    return entry;
}

// The history lives beside the log.
QString HistoryPath(const QString& logPath) {
    const QString folder = QFileInfo(logPath).path();
    return folder == QStringLiteral(".") ? kHistoryFile : folder + QLatin1Char('/') + kHistoryFile;
}

// The log's entries with a readable date, as the history takes them.
std::vector<HistoryEntry> LoggedDays(const WeightLog& log) {
    std::vector<HistoryEntry> days;
    for (const WeightLogEntry& e : log) {
        const QDate date = LogDateOf(e.LogDate);
        if (date.isValid()) days.push_back({date, e.LogHeight, e.LogWeight, 1});
    }
    return days;
}

QString Figures(double height, float weight) {
    return QStringLiteral("身高 %1 公分，體重 %2 公斤")
        .arg(QString::fromLatin1(NumberText::FormatDouble(height)),
             QString::fromLatin1(NumberText::FormatSingle(weight)));
}

// What the steps before and after the save of hwdata.csv tell the user.
struct HistoryNews {
    QDate Waiting;                  // the dropped day kept in hwpending.csv
    std::vector<WaitingKept> Kept;  // waiting days the history held otherwise
};

// Before hwdata.csv loses days: a new log replaces all of them, a recording into a full log
// drops the oldest. Days the history lacks go in first. When it cannot take them, a new log
// is refused (one place for all of the old log's days); a plain recording still stands, its
// dropped day kept in hwpending.csv until the history can take it, and only when even that
// file cannot be written is it refused, since hwdata.csv would be the day's only copy.
// `history` receives the history as it then is, for the recording's own merge.
std::optional<RecordOutcome> KeepBeforeReplacing(const WeightLog& loaded, bool newLog,
                                                 const QString& logPath,
                                                 std::optional<std::vector<HistoryEntry>>& history,
                                                 HistoryNews& news) {
    const WeightLogEntry& oldest = loaded[kLogLength - 1];
    const QDate oldestDate = LogDateOf(oldest.LogDate);
    if (!newLog &&
        !(oldestDate.isValid() && HistoryWeighing(oldest.LogHeight, double(oldest.LogWeight))))
        return std::nullopt;
    HistorySave kept = KeepLoggedInHistory(LoggedDays(loaded), HistoryPath(logPath), logPath);
    if (kept.Ok) {
        history = std::move(kept.Entries);
        news.Kept = kept.KeptWaiting;
        return std::nullopt;
    }
    QString waitingProblem;
    if (!newLog) {
        const HistorySave waiting =
            KeepWaiting({{oldestDate, oldest.LogHeight, oldest.LogWeight, 1}}, LoggedDays(loaded),
                        HistoryPath(logPath), logPath);
        if (waiting.Ok) {
            news.Waiting = oldestDate;
            return std::nullopt;
        }
        waitingProblem = waiting.Problem;
    }
    RecordOutcome outcome =
        Refuse(QStringLiteral("歷史紀錄檔 hwhistory.csv 無法更新，資料未登錄!!"));
    const QString lost =
        newLog ? QStringLiteral(
                     "紀錄檔 hwdata.csv 中有資料尚未存入歷史紀錄，開啟新的紀錄檔會讓它們遺失，"
                     "所以未開啟新檔，今天的資料也未登錄。")
               : QStringLiteral(
                     "紀錄檔 hwdata.csv 最舊的一筆（%1）可能尚未存入歷史紀錄，也無法暫存在 %2，"
                     "登錄今天的資料會讓它遺失，所以今天的資料未登錄。")
                     .arg(oldestDate.toString(kDateForm), kWaitingFile);
    outcome.HistoryWarning = QStringLiteral(
                                 "無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                                 "%1\r\n"
                                 "請修正或移開 hwhistory.csv 後，再按一次「資料列管」。\r\n"
                                 "原因：%2")
                                 .arg(lost, kept.Problem);
    if (!newLog) {
        outcome.HistoryWarning +=
            QStringLiteral("\r\n暫存檔 %1 無法寫入，原因：%2").arg(kWaitingFile, waitingProblem);
    }
    return outcome;
}

// Called only once hwdata.csv is saved: whatever happens to the history, the recording stands.
// `loaded` is the log as it was before this recording; its days with a readable date go in
// too, so that nothing the log drops or a new log replaces is lost.
// A log's person is the one the main window names at its first recording; later recordings
// leave it as the user set it in the history window.
QString KeepPerson(int log, int sex, const QString& historyPath) {
    const QString path = LogInfoPath(historyPath);
    LogInfoRead read = ReadLogInfo(path);
    // An unreadable file is left for the user to see; the history window says so.
    if (!read.Ok) return {};
    LogInfo info = InfoOf(read.Logs, log);
    if (info.Sex == 1 || info.Sex == 2 || (sex != 1 && sex != 2)) return {};
    info.Sex = sex;
    SetInfo(read.Logs, info);
    QString problem;
    if (SaveLogInfo(read.Logs, problem, path)) return {};
    return problem;
}

void KeepInHistory(RecordOutcome& outcome, const WeightLog& loaded, const QDate& day,
                   const WeightLogEntry& today, bool newLog, const QString& logPath,
                   std::optional<std::vector<HistoryEntry>>& history, int sex, HistoryNews news) {
    HistoryUpdate update;
    update.Logged = LoggedDays(loaded);
    update.Today = {day, today.LogHeight, today.LogWeight, 1};
    update.NewLog = newLog;
    // Read once per click: under the folder's claim only this click writes the history.
    const HistorySave save =
        UpdateHistory(update, HistoryPath(logPath), logPath, history ? &*history : nullptr);
    outcome.HistoryRecorded = save.Ok;
    if (save.Ok) {
        // Today's entry is the newest of its log: the highest log holding today's date.
        int log = 0;
        for (const HistoryEntry& e : save.Entries) {
            if (e.Date == day) log = std::max(log, e.Log);
        }
        const QString problem = log > 0 ? KeepPerson(log, sex, HistoryPath(logPath)) : QString();
        if (!problem.isEmpty()) {
            outcome.HistoryWarning =
                QStringLiteral(
                    "無法更新紀錄檔資訊 "
                    "%1!!\r\n今天的資料已登錄，這個紀錄檔的性別未儲存。\r\n原因：%2")
                    .arg(kLogInfoFile, problem);
        }
    }
    QStringList said;
    if (!outcome.HistoryWarning.isEmpty()) said << outcome.HistoryWarning;
    if (!save.Ok) {
        // The day dropped from hwdata.csv waits where the user can see it.
        const QString waiting = news.Waiting.isValid()
                                    ? QStringLiteral(
                                          "紀錄檔 hwdata.csv 最舊的一筆（%1）已移到暫存檔 %2，"
                                          "待歷史紀錄可以更新時自動存入。\r\n")
                                          .arg(news.Waiting.toString(kDateForm), kWaitingFile)
                                    : QString();
        said << QStringLiteral(
                    "無法更新歷史紀錄檔 hwhistory.csv!!\r\n"
                    "今天的資料已登錄在 hwdata.csv，歷史紀錄維持原狀。\r\n"
                    "%1原因：%2")
                    .arg(waiting, save.Problem);
    } else if (save.Kept) {
        // A value the history recorded is never replaced silently.
        said << QStringLiteral(
                    "歷史紀錄檔 hwhistory.csv 已有 %1 的紀錄（%2），維持原值!!\r\n"
                    "今天的資料（%3）只登錄在 hwdata.csv。")
                    .arg(day.toString(kDateForm), Figures(save.Kept->Height, save.Kept->Weight),
                         Figures(today.LogHeight, today.LogWeight));
    }
    news.Kept.insert(news.Kept.end(), save.KeptWaiting.begin(), save.KeptWaiting.end());
    if (!news.Kept.empty()) said << WaitingKeptText(news.Kept);
    outcome.HistoryWarning = said.join(QStringLiteral("\r\n"));
}

}  // namespace

RecordOutcome RecordTodaysEntry(const AssessmentState& state, WeightLog& log, const QDate& today,
                                const std::function<bool()>& askNewLog, const QString& path) {
    int unsavable = 0;
    if (!LoadWeightLog(log, path, &unsavable)) return AccessFailed();
    // First, as a file that cannot be read: whatever the click would do, the log cannot
    // take a save (neither today's entry nor a new log) without losing that line, and the
    // user should hear of it at once, not only after an analysis.
    if (unsavable > 0) {
        return Refuse(
            QStringLiteral("紀錄檔 hwdata.csv 第 %1 行無法讀取，資料未登錄!!").arg(unsavable));
    }

    if (!Recordable(state)) {
        return Refuse(QStringLiteral("目前並無任何資料可提供列管!!"));
    }
    // The history as the step before hwdata.csv's save left it, when that step read it.
    std::optional<std::vector<HistoryEntry>> history;
    if (!WritableDate(today)) {
        return Refuse(QStringLiteral("系統日期 %1 無法寫入紀錄檔 hwdata.csv，資料未登錄!!")
                          .arg(today.toString(kDateForm)));
    }
    if (AlreadyRecorded(log[0].LogDate, today)) {
        return Refuse(QStringLiteral("Sorry!!一天最多只能登錄一筆資料!!"));
    }
    if (AnotherPerson(log[0].LogHeight, state.Height)) {
        if (!askNewLog()) return {};
        HistoryNews news;
        if (auto refused = KeepBeforeReplacing(log, true, path, history, news)) return *refused;
        // The loaded log stays in memory; the next click loads the new file.
        WeightLog fresh;
        fresh[0] = TodaysEntry(state, today);
        if (!SaveWeightLog(fresh, path)) return AccessFailed();
        RecordOutcome outcome;
        KeepInHistory(outcome, log, today, fresh[0], true, path, history,
                      static_cast<int>(state.Sex), news);
        return outcome;
    }

    HistoryNews news;
    if (auto refused = KeepBeforeReplacing(log, false, path, history, news)) return *refused;
    WeightLog shifted;
    shifted[0] = TodaysEntry(state, today);
    std::copy(log.begin(), log.end() - 1, shifted.begin() + 1);
    if (!SaveWeightLog(shifted, path)) return AccessFailed();
    RecordOutcome outcome{true, QStringLiteral("資料已登錄完成!!"), std::nullopt, {}, false};
    KeepInHistory(outcome, log, today, shifted[0], false, path, history,
                  static_cast<int>(state.Sex), news);
    log = shifted;
    return outcome;
}
