// LoadWeightLog on any file content, then SaveWeightLog: always the full 30-line form, and
// a second load and save gives the same bytes.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = Fuzz::Scratch(QStringLiteral("hwdata.csv"));
    Fuzz::WriteRaw(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    WeightLog log;
    VX_FUZZ_CHECK(LoadWeightLog(log, path));
    VX_FUZZ_CHECK(SaveWeightLog(log, path));
    const QByteArray first = Fuzz::ReadRaw(path);
    CheckFileForm(first);

    WeightLog again;
    VX_FUZZ_CHECK(LoadWeightLog(again, path));
    VX_FUZZ_CHECK(SaveWeightLog(again, path));
    VX_FUZZ_CHECK(Fuzz::ReadRaw(path) == first);
    return 0;
}
