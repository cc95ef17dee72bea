// SPDX-License-Identifier: GPL-3.0-or-later
#include "weightlog/RecordCommand.h"

#include <algorithm>

#include "common/Rounding.h"

namespace {

constexpr Rgb kRefusalColor{255, 0, 0};
constexpr int kDayRule = 1;
constexpr double kUpperHeightFactor = 1.02;
constexpr double kLowerHeightFactor = 0.985;

RecordOutcome Refuse(const QString& text) {
    return {true, text, kRefusalColor};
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

// An edited date that cannot be read says nothing about today, so it never blocks.
bool AlreadyRecorded(const QByteArray& logDate, const QDate& today) {
    if (logDate == "0") return false;
    const QDate date =
        QDate::fromString(QString::fromLatin1(logDate), QStringLiteral("yyyy/MM/dd"));
    return date.isValid() && date.daysTo(today) < kDayRule;
}

bool AnotherPerson(double loggedHeight, double height) {
    return loggedHeight > height * kUpperHeightFactor ||
           (loggedHeight != 0 && loggedHeight < height * kLowerHeightFactor);
}

WeightLogEntry TodaysEntry(const AssessmentState& state, const QDate& today) {
    WeightLogEntry entry;
    entry.LogDate = today.toString(QStringLiteral("yyyy/MM/dd")).toLatin1();
    entry.LogHeight = state.Height;
    entry.LogWeight = Rounding::ToSingle(state.Weight);
    return entry;
}

}  // namespace

RecordOutcome RecordTodaysEntry(const AssessmentState& state, WeightLog& log, const QDate& today,
                                const std::function<bool()>& askNewLog, const QString& path) {
    if (!LoadWeightLog(log, path)) return AccessFailed();

    if (!Recordable(state)) {
        return Refuse(QStringLiteral("目前並無任何資料可提供列管!!"));
    }
    if (AlreadyRecorded(log[0].LogDate, today)) {
        return Refuse(QStringLiteral("Sorry!!一天最多只能登錄一筆資料!!"));
    }
    if (AnotherPerson(log[0].LogHeight, state.Height)) {
        if (!askNewLog()) return {};
        // The loaded log stays in memory; the next click loads the new file.
        WeightLog fresh;
        fresh[0] = TodaysEntry(state, today);
        if (!SaveWeightLog(fresh, path)) return AccessFailed();
        return {};
    }

    WeightLog shifted;
    shifted[0] = TodaysEntry(state, today);
    std::copy(log.begin(), log.end() - 1, shifted.begin() + 1);
    if (!SaveWeightLog(shifted, path)) return AccessFailed();
    log = shifted;
    return {true, QStringLiteral("資料已登錄完成!!"), std::nullopt};
}
