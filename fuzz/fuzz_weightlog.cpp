// SPDX-License-Identifier: GPL-3.0-or-later
// LoadWeightLog on any file content, then SaveWeightLog: always the full 30-line form; every
// date is the text of its line as a plain splitter at CR LF, LF and lone CR finds it; a
// second load and save gives the same bytes and the same dates, whatever line ends the
// saved file is given.

#include <cstdint>

#include <QByteArray>
#include <QList>

#include "FuzzSupport.h"
#include "common/NumberText.h"
#include "weightlog/WeightLog.h"

namespace {

void CheckFileForm(const QByteArray& saved) {
    VX_FUZZ_CHECK(saved.endsWith("\r\n"));
    const QList<QByteArray> lines = saved.chopped(2).split('\n');
    VX_FUZZ_CHECK(lines.size() == kLogLength);
    for (int i = 0; i < kLogLength; ++i) {
        QByteArray line = lines[i];
        VX_FUZZ_CHECK(line.endsWith('\r') || i == kLogLength - 1);
        if (i < kLogLength - 1) line.chop(1);
        const QList<QByteArray> fields = line.split(',');
        VX_FUZZ_CHECK(fields.size() == 4);
        VX_FUZZ_CHECK(fields[0] == QByteArray::number(i + 1));
        // The numbers are in their written form already.
        VX_FUZZ_CHECK(NumberText::FormatDouble(NumberText::ParseLeadingNumber(fields[2])) ==
                      fields[2]);
        VX_FUZZ_CHECK(NumberText::FormatSingle(float(NumberText::ParseLeadingNumber(fields[3]))) ==
                      fields[3]);
    }
}

// The date field of an input line as the file's layout defines it.
QByteArray DateOf(const QByteArray& line) {
    const qsizetype p1 = line.indexOf(',');
    if (p1 < 0) return "0";
    const qsizetype p2 = line.indexOf(',', p1 + 1);
    return p2 < 0 ? line.mid(p1 + 1) : line.mid(p1 + 1, p2 - p1 - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = Fuzz::Scratch(QStringLiteral("hwdata.csv"));
    Fuzz::WriteRaw(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    WeightLog log;
    VX_FUZZ_CHECK(LoadWeightLog(log, path));
    // Every line read to its end, at any line end.
    const QList<QByteArray> lines = Fuzz::SplitLines(input);
    for (int i = 0; i < kLogLength; ++i) {
        VX_FUZZ_CHECK(log[std::size_t(i)].LogDate ==
                      (i < lines.size() ? DateOf(lines[i]) : QByteArray("0")));
    }
    VX_FUZZ_CHECK(SaveWeightLog(log, path));
    const QByteArray first = Fuzz::ReadRaw(path);
    CheckFileForm(first);

    WeightLog again;
    VX_FUZZ_CHECK(LoadWeightLog(again, path));
    for (int i = 0; i < kLogLength; ++i) {
        VX_FUZZ_CHECK(again[std::size_t(i)].LogDate == log[std::size_t(i)].LogDate);
    }
    VX_FUZZ_CHECK(SaveWeightLog(again, path));
    VX_FUZZ_CHECK(Fuzz::ReadRaw(path) == first);

    // The saved lines read back the same with LF, lone CR or mixed ends.
    for (const QList<QByteArray>& ends : {QList<QByteArray>{"\n"}, QList<QByteArray>{"\r"},
                                          QList<QByteArray>{"\r", "\n", "\r\n"}}) {
        Fuzz::WriteRaw(path, Fuzz::WithLineEnds(first, ends));
        WeightLog other;
        VX_FUZZ_CHECK(LoadWeightLog(other, path));
        VX_FUZZ_CHECK(other == again);
    }
    return 0;
}
