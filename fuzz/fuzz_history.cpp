// SPDX-License-Identifier: GPL-3.0-or-later
// ReadHistory on any file content. A history it reads is in date order with one line per
// date and log; its plain form reads back with the same days and is its own fixed point. A
// history it refuses names a line that is there and is never rewritten by a recording; one
// it reads takes a recording and still holds every entry it had. Read in parts, it gives the
// same.

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

#include <QByteArray>

#include "FuzzSupport.h"
#include "history/HistoryFile.h"

namespace {

bool Ordered(const std::vector<HistoryEntry>& entries) {
    std::set<std::pair<int, QDate>> seen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const HistoryEntry& e = entries[i];
        if (!e.Date.isValid() || e.Log < 1 || !seen.emplace(e.Log, e.Date).second) return false;
        if (i > 0 && std::pair(entries[i - 1].Date, entries[i - 1].Log) > std::pair(e.Date, e.Log))
            return false;
    }
    return true;
}

// Equal as the file holds them: NaN is never read, so == is exact.
bool Holds(const std::vector<HistoryEntry>& all, const HistoryEntry& e) {
    return std::find(all.begin(), all.end(), e) != all.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = Fuzz::Scratch(QStringLiteral("hwhistory.csv"));
    Fuzz::WriteRaw(path, input);

    const HistoryRead read = ReadHistory(path);
    // Read in parts side by side, cut where the input says: the same as in one pass.
    if (!read.Error) {
        const std::size_t cut = (size > 1 ? data[0] | data[1] << 8 : 0) % (size + 1);
        const HistoryRead parted = ReadHistoryBytes(std::string_view(input.constData(), size),
                                                    {size / 3, cut, size / 3 * 2});
        VX_FUZZ_CHECK(parted.Ok == read.Ok);
        VX_FUZZ_CHECK(parted.BadLine == read.BadLine);
        VX_FUZZ_CHECK(parted.Problem == read.Problem);
        VX_FUZZ_CHECK(parted.Entries == read.Entries);
    }
    if (!read.Ok) {
        VX_FUZZ_CHECK(!read.Problem.isEmpty());
        VX_FUZZ_CHECK(read.Entries.empty());
        VX_FUZZ_CHECK(read.BadLine >= 1);
        VX_FUZZ_CHECK(read.BadLine <= Fuzz::SplitLines(input).size());
        const HistorySave save =
            UpdateHistory({{}, {QDate(2026, 12, 25), 170, 62.5f, 1}, false}, path);
        VX_FUZZ_CHECK(!save.Ok);
        VX_FUZZ_CHECK(save.BadLine == read.BadLine);
        VX_FUZZ_CHECK(Fuzz::ReadRaw(path) == input);
        return 0;
    }
    VX_FUZZ_CHECK(read.BadLine == 0);
    VX_FUZZ_CHECK(Ordered(read.Entries));
    VX_FUZZ_CHECK(read.CurrentLog() >= 1);

    const QByteArray plain = HistoryBytes(read.Entries);
    VX_FUZZ_CHECK(plain.startsWith("date,height_cm,weight_kg,log\r\n"));
    Fuzz::WriteRaw(path, plain);
    // A number with more digits than the written form has is rounded to it, as in
    // hwdata.csv; dates and logs stay, and the plain form is its own fixed point.
    const HistoryRead again = ReadHistory(path);
    VX_FUZZ_CHECK(again.Ok);
    VX_FUZZ_CHECK(again.Entries.size() == read.Entries.size());
    for (std::size_t i = 0; i < read.Entries.size(); ++i) {
        VX_FUZZ_CHECK(again.Entries[i].Date == read.Entries[i].Date);
        VX_FUZZ_CHECK(again.Entries[i].Log == read.Entries[i].Log);
    }
    VX_FUZZ_CHECK(HistoryBytes(again.Entries) == plain);

    // A recording: a day of the log (perhaps one the history holds) and today, a new log.
    const HistoryEntry logged{QDate(2026, 12, 24), 170, 62, 1};
    const HistoryEntry today{QDate(2026, 12, 25), 150, 45, 1};
    const HistorySave save = UpdateHistory({{logged}, today, true}, path);
    // Refused only near the byte bound, or when no log number may follow the last.
    VX_FUZZ_CHECK(save.Ok || plain.size() > 4 * 1024 * 1024 - 64 ||
                  read.CurrentLog() >= 999'999'998);
    if (!save.Ok) return 0;
    const HistoryRead after = ReadHistory(path);
    VX_FUZZ_CHECK(after.Ok);
    VX_FUZZ_CHECK(Ordered(after.Entries));
    for (const HistoryEntry& e : again.Entries) VX_FUZZ_CHECK(Holds(after.Entries, e));
    // The logged day goes under the log the history knows it in, or a new number when it
    // knows none; today's new log follows the highest.
    const int current = CurrentLogOf(read.Entries, {logged});
    VX_FUZZ_CHECK(current >= 1 && current <= read.CurrentLog() + 1);
    int highest = 0;
    for (const HistoryEntry& e : after.Entries) highest = std::max(highest, e.Log);
    VX_FUZZ_CHECK(Holds(after.Entries, {today.Date, today.Height, today.Weight, highest}));
    const bool loggedHeld = std::any_of(
        read.Entries.begin(), read.Entries.end(),
        [&](const HistoryEntry& e) { return e.Log == current && e.Date == logged.Date; });
    VX_FUZZ_CHECK(loggedHeld ||
                  Holds(after.Entries, {logged.Date, logged.Height, logged.Weight, current}));
    VX_FUZZ_CHECK(after.Entries.size() == read.Entries.size() + (loggedHeld ? 1 : 2));
    return 0;
}
