// SPDX-License-Identifier: GPL-3.0-or-later
#include "weightlog/RecordChange.h"

#include <QFile>

#include "common/SafeFile.h"

namespace {

// Merges the history file, the log and the waiting days into one record, and writes a change to
// that record back to both files. LoadRecord builds the merged state, and CommitChange starts from
// a fresh one, applies the delta in memory and runs its checks before the first write. NewestOf
// derives the log's rows from the merged entries, both to decide whether the log needs rewriting
// and to supply what is written. The history is saved first and the log second, so a failed second
// save has to undo the first.
const QString kLogDateForm = QStringLiteral("yyyy/MM/dd");

RecordCommit Refused(const QString& file, const QString& problem) {
    RecordCommit commit;
    commit.File = file;
    commit.Problem = problem;
    return commit;
}

}  // namespace

// Ok is set only at the end, so an early return leaves it false with Problem filled. Trouble with
// the log alone does not stop the load: the history is still returned, with LogProblem set.
RecordState LoadRecord(const QString& historyPath, const QString& logPath) {
    RecordState state;
    HistoryRead read = ReadHistory(historyPath);
    if (!read.Ok) {
        state.Problem = read.Problem;
        return state;
    }
    // Stays empty when the log is missing or unreadable; the record then rests on the history and
    // the waiting days.
    std::vector<HistoryEntry> logged;
    switch (SafeFile::Probe(logPath)) {
        case SafeFile::Kind::Missing:
            break;
        case SafeFile::Kind::Refused:
            state.LogProblem =
                FileProblemText(FileError::Because(FileError::Why::NotRegular, logPath));
            state.LogUnknown = true;
            break;
        case SafeFile::Kind::Regular: {
            const auto lines =
                SafeFile::ReadLeadingLines(logPath, SafeFile::ReadLimits(kLogLength));
            if (!lines) {
                state.LogProblem = FileProblemText(lines.Error());
                state.LogUnknown = true;
                break;
            }
            WeightLog log;
            ParseWeightLog(*lines, log);
            // Counted from 1, with 0 meaning that no line is at fault.
            int unheld = FirstUnsavableLine(*lines);
            for (int i = 0; i < kLogLength; ++i) {
                const WeightLogEntry& e = log[std::size_t(i)];
                if (e.LogDate == "0") {
                    // An empty entry; one with a height or weight is not one the history holds.
                    if ((e.LogHeight != 0 || e.LogWeight != 0) && unheld == 0) unheld = i + 1;
                    continue;
                }
                const QDate date = QDate::fromString(QString::fromLatin1(e.LogDate), kLogDateForm);
                if (!date.isValid()) {
                    // Keeps the earlier line: if unheld is 7, a bad date at index 3 lowers it to
                    // 4, while one at index 9 leaves it.
                    if (unheld == 0 || i + 1 < unheld) unheld = i + 1;
                    continue;
                }
                // What the history refuses to take is not to be dropped either.
                if (!HistoryWeighing(e.LogHeight, double(e.LogWeight))) {
                    if (unheld == 0 || i + 1 < unheld) unheld = i + 1;
                    continue;
                }
                // The log number 1 is provisional; the real one is assigned below, once
                // CurrentLogOf has compared these days with the history.
                logged.push_back({date, e.LogHeight, e.LogWeight, 1});
            }
            if (unheld > 0) {
                state.LogProblem =
                    QStringLiteral("%1 第 %2 行無法存入歷史紀錄").arg(kWeightLogFile).arg(unheld);
            }
            break;
        }
    }
    state.CurrentLog = CurrentLogOf(read.Entries, logged);
    // As a recording: a log number past the bound could not be read back.
    if (state.CurrentLog > kMaxLog) {
        state.Problem = QStringLiteral("紀錄檔編號已達上限 %1").arg(kMaxLog);
        return state;
    }
    // Must run before the waiting days are appended, because those keep the log numbers they came
    // with.
    for (HistoryEntry& e : logged) e.Log = state.CurrentLog;
    const WaitingDays waiting = TakeWaiting(read.Entries, logged, historyPath);
    state.WaitingTaken = waiting.Present;
    state.KeptWaiting = waiting.Kept;
    logged.insert(logged.end(), waiting.Entries.begin(), waiting.Entries.end());
    // Moving read.Entries has to come last: CurrentLogOf and TakeWaiting both still read it.
    state.Entries = MergeHistory(std::move(read.Entries), logged);
    state.Ok = true;
    return state;
}

// Walks from the back, so entries must be in ascending date order for the newest to land at index
// 0. Slots left over when the log has fewer entries keep their default values.
WeightLog NewestOf(const std::vector<HistoryEntry>& entries, int log) {
    WeightLog newest;
    std::size_t n = 0;
    for (auto it = entries.rbegin(); it != entries.rend() && n < newest.size(); ++it) {
        if (it->Log != log) continue;
        WeightLogEntry& e = newest[n++];
        e.LogDate = it->Date.toString(kLogDateForm).toLatin1();
        e.LogHeight = it->Height;
        e.LogWeight = it->Weight;
    }
    return newest;
}

RecordCommit CommitChange(const HistoryChange::Delta& change, const QString& historyPath,
                          const QString& logPath) {
    const RecordState state = LoadRecord(historyPath, logPath);
    if (!state.Ok) return Refused(kHistoryFile, state.Problem);
    const auto after = HistoryChange::Apply(state.Entries, change);
    if (!after) {
        return Refused(kHistoryFile, QStringLiteral("紀錄已在別處變更，這項變更無法套用"));
    }
    // Checked before NewestOf, since CurrentLog was worked out without the log's rows and might
    // select the wrong entries.
    if (state.LogUnknown) return Refused(kWeightLogFile, state.LogProblem);
    const WeightLog newest = NewestOf(*after, state.CurrentLog);
    // Compares two derived lists, not the file's bytes. With 40 entries in the current log,
    // editing the 35th newest leaves both lists equal, so the log is not touched and a LogProblem
    // does not block the change; deleting the 3rd newest pulls the 31st in and does.
    const bool logChanged = newest != NewestOf(state.Entries, state.CurrentLog);
    if (logChanged && !state.LogProblem.isEmpty()) {
        return Refused(kWeightLogFile, state.LogProblem + QStringLiteral("，重寫會遺失這一行"));
    }
    const QByteArray bytes = HistoryBytes(*after);
    // Tested before any write, as a history above the read limit could not be loaded again.
    if (bytes.size() > SafeFile::kMaxReadBytes) {
        return Refused(kHistoryFile, FileProblemText(FileError::Because(
                                         FileError::Why::WouldBeTooLarge, historyPath)));
    }

    // What hwhistory.csv held, byte for byte, to put back if hwdata.csv cannot be saved.
    const bool existed = SafeFile::Probe(historyPath) == SafeFile::Kind::Regular;
    QByteArray old;
    // The old bytes are needed only if a second save follows that could fail.
    if (existed && logChanged) {
        // Read as every data file is: a file swapped meanwhile is refused with its reason.
        const FileValue<QByteArray> read = SafeFile::ReadWhole(historyPath);
        if (!read) return Refused(kHistoryFile, FileProblemText(read.Error()));
        old = *read;
    }

    // A new history takes the mode of hwdata.csv, whose weights it holds too.
    if (const FileResult saved = SafeFile::WriteWhole(historyPath, bytes, logPath); !saved) {
        return Refused(kHistoryFile, FileProblemText(saved.Error()));
    }
    RecordCommit commit;
    if (logChanged) {
        if (const FileResult saved = SafeFile::WriteWhole(logPath, WeightLogBytes(newest));
            !saved) {
            // Undoing means restoring the old bytes, or removing the history if this commit
            // created it. HalfSaved is set only when that fails too.
            commit = Refused(kWeightLogFile, FileProblemText(saved.Error()));
            const bool back =
                existed ? bool(SafeFile::WriteWhole(historyPath, old)) : QFile::remove(historyPath);
            commit.HalfSaved = !back;
            return commit;
        }
        commit.LogWritten = true;
    }
    // Only now that both saves stand: the waiting days are in the history.
    if (state.WaitingTaken) ClearWaiting(historyPath);
    commit.Ok = true;
    commit.State = state;
    commit.State.Entries = std::move(*after);
    return commit;
}

// HalfSaved is tested first because Ok is false in both cases, and only this flag tells a changed
// history from an untouched record.
QString CommitProblemText(const RecordCommit& commit) {
    if (commit.HalfSaved) {
        return QStringLiteral("無法儲存 %1，且 %2 已變更而無法還原!!\n原因：%3")
            .arg(commit.File, kHistoryFile, commit.Problem);
    }
    return QStringLiteral("無法儲存 %1，紀錄未變更!!\n原因：%2").arg(commit.File, commit.Problem);
}
