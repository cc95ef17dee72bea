// SPDX-License-Identifier: GPL-3.0-or-later
// WeightTable::Read on any bytes, then an import of what it read into an empty history. A
// table it refuses has a reason and no rows; one it reads has every row within the bounds,
// in file order, each line at most once as a row or a reason. The import gives each log a
// date once, in date order, and its plain form reads back as the same entries.

#include <cstdint>
#include <set>
#include <utility>

#include <QByteArray>

#include "FuzzSupport.h"
#include "history/HistoryFile.h"
#include "history/HistoryImport.h"
#include "history/WeightTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte picks the day order asked for, as the dialog's choice would.
    const auto order = WeightTable::DayOrder(size > 0 ? data[0] % 3 : 0);
    const WeightTable::Table table = WeightTable::Read(input, order);
    if (!table.Ok) {
        VX_FUZZ_CHECK(!table.Problem.isEmpty());
        VX_FUZZ_CHECK(table.Rows.empty() && table.Bad.empty());
        return 0;
    }
    std::set<int> lines;
    int previous = 0;
    for (const WeightTable::Row& r : table.Rows) {
        VX_FUZZ_CHECK(r.Date.isValid() && r.Date.year() >= 1 && r.Date.year() <= 9999);
        VX_FUZZ_CHECK(r.Weight >= 25 && r.Weight <= 250);
        VX_FUZZ_CHECK(r.Height == 0 || (r.Height >= 135 && r.Height <= 210));
        VX_FUZZ_CHECK(r.Log >= 0);
        VX_FUZZ_CHECK(r.Line > previous);
        VX_FUZZ_CHECK(r.Seconds >= -1 && r.Seconds < 86'401);
        previous = r.Line;
        VX_FUZZ_CHECK(lines.insert(r.Line).second);
    }
    for (const WeightTable::Unreadable& u : table.Bad) {
        VX_FUZZ_CHECK(u.Line >= 1);
        VX_FUZZ_CHECK(u.Text.startsWith(QStringLiteral("第 %1 行：").arg(u.Line)));
        VX_FUZZ_CHECK(lines.insert(u.Line).second);
    }

    const QDate today(2026, 12, 25);
    const ImportResult result =
        PlanImport({}, 1, table, {ImportChoice::Target::Default, 0, 170, false}, today);
    if (!result.Ok) {
        VX_FUZZ_CHECK(!result.Problem.isEmpty());
        VX_FUZZ_CHECK(table.NeedsDayOrder || result.Problem.contains(QStringLiteral("MiB")));
        return 0;
    }
    VX_FUZZ_CHECK(int(result.Entries.size()) == result.Added);
    VX_FUZZ_CHECK(result.Added + result.Existing + result.Different + result.Unreadable ==
                  int(table.Rows.size() + table.Bad.size()));
    std::set<std::pair<int, QDate>> days;
    for (std::size_t i = 0; i < result.Entries.size(); ++i) {
        const HistoryEntry& e = result.Entries[i];
        VX_FUZZ_CHECK(e.Date <= today && e.Log >= 1);
        VX_FUZZ_CHECK(days.emplace(e.Log, e.Date).second);
        if (i > 0) {
            const HistoryEntry& p = result.Entries[i - 1];
            VX_FUZZ_CHECK(std::pair(p.Date, p.Log) < std::pair(e.Date, e.Log));
        }
    }
    const QString path = Fuzz::Scratch(QStringLiteral("hwhistory.csv"));
    Fuzz::WriteRaw(path, HistoryBytes(result.Entries));
    // Weights with more digits than a single holds are written rounded to seven, as in
    // hwdata.csv: the days stay, and the written form is its own fixed point.
    const HistoryRead back = ReadHistory(path);
    VX_FUZZ_CHECK(back.Ok);
    VX_FUZZ_CHECK(back.Entries.size() == result.Entries.size());
    for (std::size_t i = 0; i < back.Entries.size(); ++i) {
        VX_FUZZ_CHECK(back.Entries[i].Date == result.Entries[i].Date);
        VX_FUZZ_CHECK(back.Entries[i].Log == result.Entries[i].Log);
    }
    VX_FUZZ_CHECK(HistoryBytes(back.Entries) == HistoryBytes(result.Entries));
    return 0;
}
