// LoadSettingsFile on any file content, then SaveSettingsFile: always the 23-line form, and a
// second load and save gives the same bytes and the same texts and whole numbers.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = Fuzz::Scratch(QStringLiteral("vxset.ini"));
    Fuzz::WriteRaw(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    Star::ChartSettings settings;
    VX_FUZZ_CHECK(Star::LoadSettingsFile(settings, path));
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
    return 0;
}
