// SPDX-License-Identifier: GPL-3.0-or-later
// LoadSettingsFile on any file content, then SaveSettingsFile: always the 23-line form; the
// texts are those of their lines as a plain splitter at CR LF, LF and lone CR finds them; a
// second load and save gives the same bytes and the same texts and whole numbers, whatever
// line ends the saved file is given.

#include <cstdint>

#include <QByteArray>
#include <QList>

#include "FuzzSupport.h"
#include "settings/Star.h"

namespace {

const char* const kKeys[Star::kSettingsLines] = {
    "[ShowMode]",    "Normal=",       "UpLine=",    "DownLine=",  "VornLine=",   "ShowNormal=",
    "LinkAllPoint=", "MarkOutPoint=", "ShowPoint=", "",           "[ShowColor]", "VornRed=",
    "VornGreen=",    "VornBlue=",     "NiceRed=",   "NiceGreen=", "NiceBlue=",   "LinkRed=",
    "LinkGreen=",    "LinkBlue=",     "BackRed=",   "BackGreen=", "BackBlue=",
};

void CheckFileForm(const QByteArray& saved) {
    VX_FUZZ_CHECK(saved.endsWith("\r\n"));
    VX_FUZZ_CHECK(saved.count("\r\n") >= Star::kSettingsLines);
    const QList<QByteArray> lines = saved.chopped(2).split('\n');
    VX_FUZZ_CHECK(lines.size() == Star::kSettingsLines);
    for (int i = 0; i < Star::kSettingsLines; ++i) {
        VX_FUZZ_CHECK(lines[i].startsWith(kKeys[i]));
        VX_FUZZ_CHECK(i == Star::kSettingsLines - 1 || lines[i].endsWith('\r'));
    }
    VX_FUZZ_CHECK(lines[0] == "[ShowMode]\r" && lines[9] == "\r" && lines[10] == "[ShowColor]\r");
}

// The value of input line `index` (after the first "="), or the default file's.
QByteArray ValueOf(const QList<QByteArray>& lines, int index, const QByteArray& fallback) {
    const QByteArray line = index < lines.size() ? lines[index] : fallback;
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? line : line.mid(eq + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = Fuzz::Scratch(QStringLiteral("vxset.ini"));
    Fuzz::WriteRaw(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    Star::ChartSettings settings;
    VX_FUZZ_CHECK(Star::LoadSettingsFile(settings, path));
    // Every line read to its end, at any line end.
    const QList<QByteArray> lines = Fuzz::SplitLines(input);
    VX_FUZZ_CHECK(settings.Normal == ValueOf(lines, 1, "Normal=A"));
    VX_FUZZ_CHECK(settings.VornLine == ValueOf(lines, 4, "VornLine=N"));
    VX_FUZZ_CHECK(settings.ShowNormal == ValueOf(lines, 5, "ShowNormal=Y"));
    VX_FUZZ_CHECK(settings.LinkAllPoint == ValueOf(lines, 6, "LinkAllPoint=Y"));
    VX_FUZZ_CHECK(settings.MarkOutPoint == ValueOf(lines, 7, "MarkOutPoint=N"));
    VX_FUZZ_CHECK(Star::SaveSettingsFile(settings, path));
    const QByteArray first = Fuzz::ReadRaw(path);
    CheckFileForm(first);

    Star::ChartSettings again;
    VX_FUZZ_CHECK(Star::LoadSettingsFile(again, path));
    // Numbers with more than 15 digits are saved rounded; everything else reads back as it was.
    VX_FUZZ_CHECK(again.Normal == settings.Normal && again.VornLine == settings.VornLine &&
                  again.ShowNormal == settings.ShowNormal &&
                  again.LinkAllPoint == settings.LinkAllPoint &&
                  again.MarkOutPoint == settings.MarkOutPoint);
    VX_FUZZ_CHECK(again.ShowPoint == settings.ShowPoint && again.VornBlue == settings.VornBlue &&
                  again.NiceBlue == settings.NiceBlue && again.LinkBlue == settings.LinkBlue &&
                  again.BackBlue == settings.BackBlue);
    VX_FUZZ_CHECK(Star::SaveSettingsFile(again, path));
    VX_FUZZ_CHECK(Fuzz::ReadRaw(path) == first);

    // The saved lines read back the same with LF, lone CR or mixed ends.
    for (const QList<QByteArray>& ends : {QList<QByteArray>{"\n"}, QList<QByteArray>{"\r"},
                                          QList<QByteArray>{"\r", "\n", "\r\n"}}) {
        Fuzz::WriteRaw(path, Fuzz::WithLineEnds(first, ends));
        Star::ChartSettings other;
        VX_FUZZ_CHECK(Star::LoadSettingsFile(other, path));
        VX_FUZZ_CHECK(other == again);
    }
    return 0;
}
