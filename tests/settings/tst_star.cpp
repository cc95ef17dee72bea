// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

#include "settings/Star.h"
#include "support/TestFiles.h"

using Star::ChartSettings;
using TestFiles::ReadFile;
using TestFiles::WriteFile;

// Checks how vxset.ini is loaded into a ChartSettings and saved back. Most tests write a file into
// a scratch current folder, load it and compare the struct, or save again and compare whole file
// bytes with the fixture default.ini. The tables expect a line's position, not its key, to decide
// which field it fills. The current folder is shared state: init must switch it before a test uses
// the bare name vxset.ini. The metatype declaration lets ChartSettings be a column of a test
// table.
Q_DECLARE_METATYPE(Star::ChartSettings)

namespace {

// Runs while the scratch folder is current, so VX_TEST_DATA has to be an absolute path. A fixture
// that cannot be opened yields ReadFile's marker text rather than empty bytes, so it can't pass
// for an empty file.
QByteArray Fixture(const char* name) {
    return ReadFile(QStringLiteral(VX_TEST_DATA "/") + name);
}

// The default file with line `line` (1-based) replaced.
QByteArray DefaultFileWith(int line, const QByteArray& text) {
    QList<QByteArray> lines = Fixture("default.ini").split('\n');
    // Splitting at '\n' leaves the '\r' on the end of each line, so the new text needs its own to
    // keep the CRLF ending.
    lines[line - 1] = text + '\r';
    return lines.join('\n');
}

// A starting value that differs from the defaults, so a field that a load leaves untouched shows
// up: UpLine is 999 here against a default of 60, ShowPoint -7 against 15.
ChartSettings Junk() {
    ChartSettings s;
    s.UpLine = 999;
    s.Normal = "junk";
    s.ShowPoint = -7;
    s.BackRed = 1;
    return s;
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class tst_Star : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingFileIsCreatedWithDefaults();
    void defaultFileSurvivesLoadAndSave();
    void lineByPosition_data();
    void lineByPosition();
    void swappedLinesSwapMeanings();
    void extraLinesAreDroppedOnSave();
    void shortFileTakesDefaultLines();
    void loneLineFeedsAreAccepted();
    void settingsNumberForm_data();
    void settingsNumberForm();
    void fractionalColourPartRoundTrips();
    void unreadableOrUncreatableFileGivesDefaults();
    void saveReportsFailure();

private:
    // Held by pointer so that the folder lives for one test rather than as long as the test
    // object.
    std::unique_ptr<TestFiles::ScopedCurrentDir> m_dir;
};

// Runs before each test and before each row of a table, so no row sees a vxset.ini left by the one
// before.
void tst_Star::init() {
    m_dir = std::make_unique<TestFiles::ScopedCurrentDir>();
}

void tst_Star::cleanup() {
    // Destroying the folder object puts the old current folder back and removes the scratch one,
    // also after a failed check.
    m_dir.reset();
}

void tst_Star::missingFileIsCreatedWithDefaults() {
    ChartSettings s = Junk();
    // Without this the load might read an existing file and the creation path would go untested.
    QVERIFY(!QFile::exists(QStringLiteral("vxset.ini")));
    QVERIFY(Star::LoadSettingsFile(s));
    QCOMPARE(ReadFile(QStringLiteral("vxset.ini")), Fixture("default.ini"));
    QCOMPARE(s, Star::DefaultChartSettings());
    // The literals pin the default values themselves; the comparison above would still hold if the
    // defaults and the loader changed together.
    QCOMPARE(s.UpLine, 60.0);
    QCOMPARE(s.DownLine, 50.0);
    // QCOMPARE wants the same type on both sides, hence the cast for the 16-bit fields.
    QCOMPARE(s.ShowPoint, std::int16_t(15));
    QCOMPARE(s.Normal, QByteArray("A"));
    QCOMPARE(s.VornLine, QByteArray("N"));
    QCOMPARE(s.ShowNormal, QByteArray("Y"));
    QCOMPARE(s.LinkAllPoint, QByteArray("Y"));
    QCOMPARE(s.MarkOutPoint, QByteArray("N"));
    QCOMPARE(s.VornGreen, 180.0);
    QCOMPARE(s.NiceRed, 255.0);
    QCOMPARE(s.NiceGreen, 200.0);
    QCOMPARE(s.LinkGreen, 145.0);
    QCOMPARE(s.LinkBlue, std::int16_t(255));
    QCOMPARE(s.BackGreen, 255.0);
    QCOMPARE(s.BackBlue, std::int16_t(210));
}

void tst_Star::defaultFileSurvivesLoadAndSave() {
    QVERIFY(WriteFile(QStringLiteral("vxset.ini"), Fixture("default.ini")));
    ChartSettings s;
    QVERIFY(Star::LoadSettingsFile(s));
    QVERIFY(Star::SaveSettingsFile(s));
    QCOMPARE(ReadFile(QStringLiteral("vxset.ini")), Fixture("default.ini"));
    // Checks the bytes made in memory as well, without a file or a load in between.
    QCOMPARE(Star::SettingsFileBytes(Star::DefaultChartSettings()), Fixture("default.ini"));
}

void tst_Star::lineByPosition_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ChartSettings>("expected");

    // Builds the expected result from the defaults plus one change, so each row also proves that
    // no other field moved.
    const auto with = [](auto change) {
        ChartSettings s = Star::DefaultChartSettings();
        change(s);
        return s;
    };
    QTest::newRow("key text is not examined")
        << 3 << QByteArray("Foo=70") << with([](auto& s) { s.UpLine = 70; });
    // With no '=' the whole line is the value, so "70" gives 70 here, and in a text field the key
    // itself becomes the value, as in the LinkAllPoint row.
    QTest::newRow("line without = is its own value")
        << 3 << QByteArray("70") << with([](auto& s) { s.UpLine = 70; });
    QTest::newRow("blank before A is kept")
        << 2 << QByteArray("Normal= A") << with([](auto& s) { s.Normal = " A"; });
    QTest::newRow("value starts after the first =")
        << 2 << QByteArray("Normal=A=M") << with([](auto& s) { s.Normal = "A=M"; });
    QTest::newRow("trailing blank is kept")
        << 6 << QByteArray("ShowNormal=Y ") << with([](auto& s) { s.ShowNormal = "Y "; });
    QTest::newRow("text without = keeps the key")
        << 7 << QByteArray("LinkAllPoint")
        << with([](auto& s) { s.LinkAllPoint = "LinkAllPoint"; });
    QTest::newRow("empty text value")
        << 8 << QByteArray("MarkOutPoint=") << with([](auto& s) { s.MarkOutPoint = ""; });
    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Rounding halves up would
    // give 13 for the first.
    QTest::newRow("ShowPoint 12.5 goes to 12")
        << 9 << QByteArray("ShowPoint=12.5") << with([](auto& s) { s.ShowPoint = 12; });
    QTest::newRow("ShowPoint 13.5 goes to 14")
        << 9 << QByteArray("ShowPoint=13.5") << with([](auto& s) { s.ShowPoint = 14; });
    QTest::newRow("ShowPoint abc reads 0")
        << 9 << QByteArray("ShowPoint=abc") << with([](auto& s) { s.ShowPoint = 0; });
    QTest::newRow("ShowPoint empty reads 0")
        << 9 << QByteArray("ShowPoint=") << with([](auto& s) { s.ShowPoint = 0; });
    QTest::newRow("ShowPoint above 16 bits")
        << 9 << QByteArray("ShowPoint=40000") << with([](auto& s) { s.ShowPoint = 32767; });
    // Rounding alone would give 32768, one more than 16 bits can hold, so the limit has to apply
    // to the rounded result too.
    QTest::newRow("ShowPoint half past the top")
        << 9 << QByteArray("ShowPoint=32767.5") << with([](auto& s) { s.ShowPoint = 32767; });
    QTest::newRow("ShowPoint below 16 bits")
        << 9 << QByteArray("ShowPoint=-99999") << with([](auto& s) { s.ShowPoint = -32768; });
    // 400 nines exceed the largest double, about 1.8e308, and must still end at the upper limit
    // rather than at 0.
    QTest::newRow("ShowPoint out of out of double range")
        << 9 << QByteArray("ShowPoint=" + QByteArray(400, '9'))
        << with([](auto& s) { s.ShowPoint = 32767; });
    QTest::newRow("blue half goes to even")
        << 23 << QByteArray("BackBlue=254.5") << with([](auto& s) { s.BackBlue = 254; });
    QTest::newRow("negative blue half")
        << 20 << QByteArray("LinkBlue=-2.5") << with([](auto& s) { s.LinkBlue = -2; });
    QTest::newRow("red keeps its fraction")
        << 12 << QByteArray("VornRed=12.5") << with([](auto& s) { s.VornRed = 12.5; });
    // Only the 16-bit fields are limited; a colour part held as a double keeps 300 as it stands.
    QTest::newRow("colour part above 255 stays")
        << 22 << QByteArray("BackGreen=300") << with([](auto& s) { s.BackGreen = 300; });
    // Numbers skip leading blanks and stop at the first character that doesn't fit, giving 45,
    // whereas text values keep their blanks.
    QTest::newRow("leading blanks and units")
        << 4 << QByteArray("DownLine=  45kg") << with([](auto& s) { s.DownLine = 45; });
    QTest::newRow("negative limit")
        << 3 << QByteArray("UpLine=-5") << with([](auto& s) { s.UpLine = -5; });
    QTest::newRow("second point ends the number")
        << 3 << QByteArray("UpLine=60.5.5") << with([](auto& s) { s.UpLine = 60.5; });
    QTest::newRow("section line is not read")
        << 1 << QByteArray("Normal=M") << Star::DefaultChartSettings();
    QTest::newRow("empty line 10 is not read")
        << 10 << QByteArray("ShowPoint=30") << Star::DefaultChartSettings();
    QTest::newRow("second section line is not read")
        << 11 << QByteArray("VornRed=9") << Star::DefaultChartSettings();
}

void tst_Star::lineByPosition() {
    QFETCH(int, line);
    QFETCH(QByteArray, text);
    QFETCH(ChartSettings, expected);
    QVERIFY(WriteFile(QStringLiteral("vxset.ini"), DefaultFileWith(line, text)));
    ChartSettings s = Junk();
    QVERIFY(Star::LoadSettingsFile(s));
    QCOMPARE(s, expected);
}

void tst_Star::swappedLinesSwapMeanings() {
    QList<QByteArray> lines = Fixture("default.ini").split('\n');
    lines.swapItemsAt(2, 3);  // "DownLine=50" now stands on line 3, "UpLine=60" on line 4
    QVERIFY(WriteFile(QStringLiteral("vxset.ini"), lines.join('\n')));
    ChartSettings s;
    QVERIFY(Star::LoadSettingsFile(s));
    // The keys moved along with their values, so a loader that matched keys would still give 60
    // here.
    QCOMPARE(s.UpLine, 50.0);
    QCOMPARE(s.DownLine, 60.0);
}

void tst_Star::extraLinesAreDroppedOnSave() {
    QVERIFY(WriteFile(QStringLiteral("vxset.ini"), Fixture("extra_lines.ini")));
    ChartSettings s;
    QVERIFY(Star::LoadSettingsFile(s));
    QCOMPARE(s.Normal, QByteArray("M"));
    QCOMPARE(s.ShowPoint, std::int16_t(20));
    QCOMPARE(s.BackBlue, std::int16_t(12));
    QVERIFY(Star::SaveSettingsFile(s));
    QByteArray expected = Fixture("extra_lines.ini");
    // Only the length is used, so the fixture must end in exactly these 17 bytes. The rest must
    // already be in the form that saving writes.
    expected.chop(QByteArray("Extra=1\r\n[More]\r\n").size());
    QCOMPARE(ReadFile(QStringLiteral("vxset.ini")), expected);
}

void tst_Star::shortFileTakesDefaultLines() {
    QVERIFY(WriteFile(QStringLiteral("vxset.ini"), Fixture("short.ini")));
    ChartSettings s = Junk();
    QVERIFY(Star::LoadSettingsFile(s));
    // Lines the file lacks must come from the defaults, not from the junk the struct held before
    // the load.
    ChartSettings expected = Star::DefaultChartSettings();
    expected.Normal = "M";
    expected.UpLine = 70;
    expected.DownLine = 40;
    QCOMPARE(s, expected);

    QVERIFY(WriteFile(QStringLiteral("vxset.ini"), QByteArray()));
    s = Junk();
    QVERIFY(Star::LoadSettingsFile(s));
    QCOMPARE(s, Star::DefaultChartSettings());
    // An existing empty file is read, not replaced.
    QCOMPARE(ReadFile(QStringLiteral("vxset.ini")), QByteArray());
}

void tst_Star::loneLineFeedsAreAccepted() {
    QVERIFY(WriteFile(QStringLiteral("vxset.ini"), Fixture("lf_only.ini")));
    ChartSettings lf;
    QVERIFY(Star::LoadSettingsFile(lf));
    QVERIFY(WriteFile(QStringLiteral("vxset.ini"), Fixture("extra_lines.ini")));
    ChartSettings crlf;
    QVERIFY(Star::LoadSettingsFile(crlf));
    // Both fixtures must load alike; a '\r' left on a text value would make the two differ.
    QCOMPARE(lf, crlf);
    // The default is "N", so "Y" shows the value came from the file and the two structs aren't
    // equal merely by both being defaults.
    QCOMPARE(lf.MarkOutPoint, QByteArray("Y"));
}

void tst_Star::settingsNumberForm_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("readBack");
    // Below one the zero before the point is dropped, also after a minus sign: .5 and -.25. Zero
    // itself is still written as 0.
    QTest::newRow("one half") << 0.5 << QByteArray("UpLine=.5") << 0.5;
    QTest::newRow("minus one quarter") << -0.25 << QByteArray("UpLine=-.25") << -0.25;
    QTest::newRow("small fraction") << 0.0625 << QByteArray("UpLine=.0625") << 0.0625;
    QTest::newRow("whole") << 60.0 << QByteArray("UpLine=60") << 60.0;
    QTest::newRow("negative whole") << -5.0 << QByteArray("UpLine=-5") << -5.0;
    QTest::newRow("fraction above one") << 60.5 << QByteArray("UpLine=60.5") << 60.5;
    QTest::newRow("zero") << 0.0 << QByteArray("UpLine=0") << 0.0;
    // Fifteen significant digits of this value are 58.3000000000000, written as 58.3, so the text
    // read back is shorter than the exact double; hence the separate readBack column.
    QTest::newRow("15 significant digits")
        << 58.300000000000004 << QByteArray("UpLine=58.3") << 58.3;
}

void tst_Star::settingsNumberForm() {
    QFETCH(double, value);
    QFETCH(QByteArray, line);
    QFETCH(double, readBack);
    ChartSettings s = Star::DefaultChartSettings();
    s.UpLine = value;
    QVERIFY(Star::SaveSettingsFile(s));
    const QByteArray bytes = ReadFile(QStringLiteral("vxset.ini"));
    // Index 2 is the third line, where UpLine stands; the '\r' is still there after the split.
    QCOMPARE(bytes.split('\n').at(2), line + '\r');
    ChartSettings back;
    QVERIFY(Star::LoadSettingsFile(back));
    QCOMPARE(back.UpLine, readBack);
}

void tst_Star::fractionalColourPartRoundTrips() {
    QVERIFY(WriteFile(QStringLiteral("vxset.ini"), DefaultFileWith(12, "VornRed=12.5")));
    ChartSettings s;
    QVERIFY(Star::LoadSettingsFile(s));
    QCOMPARE(s.VornRed, 12.5);
    QVERIFY(Star::SaveSettingsFile(s));
    // Comparing the whole file shows that the fraction survived and that the other lines were
    // written back unchanged.
    QCOMPARE(ReadFile(QStringLiteral("vxset.ini")), DefaultFileWith(12, "VornRed=12.5"));
}

void tst_Star::unreadableOrUncreatableFileGivesDefaults() {
    // A folder where the file should be: it exists, so nothing is written, and it cannot be read.
    QVERIFY(QDir().mkdir(QStringLiteral("vxset.ini")));
    ChartSettings s = Junk();
    // A failed load returns false yet still fills the struct with defaults, so the caller never
    // keeps the old values.
    QVERIFY(!Star::LoadSettingsFile(s));
    QCOMPARE(s, Star::DefaultChartSettings());
    QVERIFY(QFileInfo(QStringLiteral("vxset.ini")).isDir());

    // A folder that does not exist: the default file cannot be created.
    s = Junk();
    QVERIFY(!Star::LoadSettingsFile(s, QStringLiteral("no-such-folder/vxset.ini")));
    QCOMPARE(s, Star::DefaultChartSettings());
}

void tst_Star::saveReportsFailure() {
    QVERIFY(QDir().mkdir(QStringLiteral("vxset.ini")));
    QVERIFY(!Star::SaveSettingsFile(Star::DefaultChartSettings()));
    // The failed save must leave the folder in place, not replace it with a file.
    QVERIFY(QFileInfo(QStringLiteral("vxset.ini")).isDir());
    QVERIFY(!Star::SaveSettingsFile(Star::DefaultChartSettings(),
                                    QStringLiteral("no-such-folder/vxset.ini")));
}

// Starts a QCoreApplication only, so the test needs no display. The moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_Star)
#include "tst_star.moc"
