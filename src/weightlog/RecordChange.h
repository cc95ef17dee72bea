// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

#include "history/HistoryChange.h"
#include "history/HistoryFile.h"
#include "weightlog/WeightLog.h"

// The record as both files hold it, and the one way to change it.
//
// Every change to the record (an edit, a delete, an add, a move, an undo, an import) goes
// through CommitChange, so that the two files always agree:
//   const RecordState state = LoadRecord();            // what the history window shows
//   const auto plan = HistoryChange::Edit(state.Entries, entry, Column::Weight, "62", today);
//   if (!plan.Change.Empty()) {
//       const RecordCommit done = CommitChange(plan.Change);
//       if (!done.Ok) ShowBox(CommitProblemText(done));   // names the file and the reason
//   }
// CommitChange reads both files again, applies the delta to what they hold now, saves
// hwhistory.csv and then, only when the current log's 30 newest entries changed, hwdata.csv
// in its own form. When the second save fails, the first is put back before it returns.

// The record: the history with the days of hwdata.csv that it lacks (those a recording
// would merge), each entry under its log.
struct RecordState {
    bool Ok = false;
    QString Problem;                    // why the history cannot be read; nothing may change then
    std::vector<HistoryEntry> Entries;  // by date, then log
    int CurrentLog = 1;                 // the log hwdata.csv holds
    // Why hwdata.csv may not be rewritten, or empty: it cannot be read, or a line of it is one
    // the history cannot hold (an unreadable date, a line a save would lose), named here.
    QString LogProblem;
    // hwdata.csv could not be read, so which log it holds is not known: no change is made.
    bool LogUnknown = false;
};

RecordState LoadRecord(const QString& historyPath = kHistoryFile,
                       const QString& logPath = kWeightLogFile);

// The current log's 30 newest entries in the form of hwdata.csv, newest first.
WeightLog NewestOf(const std::vector<HistoryEntry>& entries, int log);

struct RecordCommit {
    bool Ok = false;
    QString File;             // the file that could not be changed, "hwhistory.csv" or "hwdata.csv"
    QString Problem;          // why, for the user
    bool LogWritten = false;  // hwdata.csv was rewritten
    bool HalfSaved = false;   // hwhistory.csv was saved and could not be put back
    RecordState State;        // the record as saved (when Ok)
};

// Applies `change` to the record the files hold now and saves both; see above.
RecordCommit CommitChange(const HistoryChange::Delta& change,
                          const QString& historyPath = kHistoryFile,
                          const QString& logPath = kWeightLogFile);

// The 說明 box's text for a failed commit: the file and the reason.
QString CommitProblemText(const RecordCommit& commit);
