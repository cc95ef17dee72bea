// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "history/HistoryFile.h"

// The changes a user makes to the record: edit, delete, add and move entries. Each rule looks
// at the entries as they are and either refuses, with the reason for the user, or gives the
// change as a delta: the entries that go and the entries that come. A delta is applied to the
// files by CommitChange (weightlog/RecordChange.h); its inverse undoes it.
namespace HistoryChange {

struct Delta {
    std::vector<HistoryEntry> Removed;
    std::vector<HistoryEntry> Added;
    bool Empty() const { return Removed.empty() && Added.empty(); }
    friend bool operator==(const Delta&, const Delta&) = default;
};

// Undo: what came goes, what went comes back.
Delta Inverse(const Delta& delta);

// `entries` (ordered by date, then log) with the delta applied, in the same order. nullopt when
// it does not fit them: an entry to remove is not there with exactly these values, or an entry
// to add would give its log a date twice.
std::optional<std::vector<HistoryEntry>> Apply(const std::vector<HistoryEntry>& entries,
                                               const Delta& delta);

// What a rule gives. A refused change has an empty Delta and a Refusal; an edit that changes
// nothing has neither. A move can do part of what was asked: then it has both, and Refusal
// names what stayed.
struct Plan {
    Delta Change;
    QString Refusal;
};

enum class Column { Date, Height, Weight };

// A date as a user types it: yyyy/mm/dd or yyyy-mm-dd, four, two and two digits.
std::optional<QDate> ReadDate(const QString& text);

// The refusal of a typed height or weight by the main window's rules (digits and "." only, at
// most five characters, 135 to 210 cm, 25 to 250 kg), or an empty text when it is accepted.
QString HeightRefusal(const QString& text);
QString WeightRefusal(const QString& text);
// The refusal of a date for an entry of `log`, or empty: it must read, be no later than
// `today`, and be a date no other entry of that log holds (`self` is the entry being edited).
QString DateRefusal(const std::vector<HistoryEntry>& entries, int log, const QString& text,
                    const QDate& today, const std::optional<QDate>& self = std::nullopt);

// One cell of `entry` typed anew.
Plan Edit(const std::vector<HistoryEntry>& entries, const HistoryEntry& entry, Column column,
          const QString& text, const QDate& today);
// The chosen entries taken out.
Plan Delete(const std::vector<HistoryEntry>& entries, const std::vector<HistoryEntry>& chosen);
// A new entry in `log`.
Plan Add(const std::vector<HistoryEntry>& entries, int log, const QString& date,
         const QString& height, const QString& weight, const QDate& today);
// The chosen entries into log `target`; those whose date the target already holds stay.
Plan Move(const std::vector<HistoryEntry>& entries, const std::vector<HistoryEntry>& chosen,
          int target);

// The number a new log takes: one past the highest.
int NextLog(const std::vector<HistoryEntry>& entries);

// How many entries of `log` are dated after `today`.
int FutureCount(const std::vector<HistoryEntry>& entries, int log, const QDate& today);

// A date as the window and the messages write it.
QString DateText(const QDate& date);

}  // namespace HistoryChange
