// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "common/NumberText.h"
#include "settings/SettingsCommand.h"
#include "settings/Star.h"

using Star::ChartSettings;

namespace {

// Builds the form input that matches a stored ChartSettings, so a test can start from valid
// entries and change just the ones it is about. The flags come from one-letter texts: only "A"
// gives Standard and only "Y" gives true, and other text reads as false. UpHeld is not set here; a
// test that needs a held box sets it itself.
SettingsEntries EntriesOf(const ChartSettings& s) {
    SettingsEntries e;
    e.Standard = s.Normal == "A";
    e.UpText = NumberText::DoubleText(s.UpLine);
    e.DownText = NumberText::DoubleText(s.DownLine);
    e.PanText = QString::number(s.ShowPoint);
    e.VornLine = s.VornLine == "Y";
    e.ShowNormal = s.ShowNormal == "Y";
    e.LinkAllPoint = s.LinkAllPoint == "Y";
    e.MarkOutPoint = s.MarkOutPoint == "Y";
    e.Colors = ColorsOf(s);
    return e;
}

// Turns the box name in a table row into the expected outcome kind. Text other than these three
// names, the empty text included, maps to Store, so a row's name must match exactly.
SettingsOutcome::Kind RefusalOf(const QString& box) {
    if (box == QLatin1String("txtUp")) return SettingsOutcome::RefuseUp;
    if (box == QLatin1String("txtDown")) return SettingsOutcome::RefuseDown;
    if (box == QLatin1String("txtPan")) return SettingsOutcome::RefusePan;
    return SettingsOutcome::Store;
}

}  // namespace

// The tests run ConfirmSettings directly on entries and a current ChartSettings, with no window
// involved. The table-driven checks cover which box is refused and in what order; the other two
// tests cover where a stored value comes from and how each entry is written back.
class TestSettingsCommand : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with checks() by the _data suffix: it runs first to fill the table, and
    // checks() then runs once per row.
    void checks_data();
    void checks();
    void heldBoxesKeepTheStoredValue();
    void storesEveryEntry();
};

// Mode as the file held it ("A", "M", or something else: neither option selected), the three
// box texts, and the box refused (empty: the settings are stored).
void TestSettingsCommand::checks_data() {
    // The names and types here must agree with the QFETCH calls in checks(), and each row streams
    // its values in this column order. Plain literals become QString, so only the mode needs an
    // explicit QByteArray.
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");
    QTest::addColumn<QString>("pan");
    QTest::addColumn<QString>("refused");
    // Both limits sit on the edge of the accepted range, which includes 35 and 150.
    QTest::newRow("custom 150 and 35 pass") << QByteArray("M") << "150"
                                            << "35"
                                            << "15"
                                            << "";
    QTest::newRow("upper 151 refused") << QByteArray("M") << "151"
                                       << "35"
                                       << "15"
                                       << "txtUp";
    // Both limits are out of range here, so the expected box shows that the upper one is tested
    // first.
    QTest::newRow("upper 34 refused before lower 34") << QByteArray("M") << "34"
                                                      << "34"
                                                      << "15"
                                                      << "txtUp";
    QTest::newRow("lower 34 refused") << QByteArray("M") << "60"
                                      << "34"
                                      << "15"
                                      << "txtDown";
    QTest::newRow("lower 151 refused") << QByteArray("M") << "150"
                                       << "151"
                                       << "15"
                                       << "txtDown";
    // The lower limit may equal the upper one; only a lower limit above it is refused.
    QTest::newRow("equal limits pass") << QByteArray("M") << "60"
                                       << "60"
                                       << "15"
                                       << "";
    // Both values are within 35 to 150, so only their order is wrong, and the refusal falls on the
    // lower box.
    QTest::newRow("upper below lower refused") << QByteArray("M") << "50"
                                               << "60"
                                               << "15"
                                               << "txtDown";
    QTest::newRow("empty upper refused in custom mode") << QByteArray("M") << ""
                                                        << "40"
                                                        << "15"
                                                        << "txtUp";
    // Upper limit and point count are both bad (151 is over 150, 9 is under 10); the limit is
    // reported.
    QTest::newRow("limits before points") << QByteArray("M") << "151"
                                          << "35"
                                          << "9"
                                          << "txtUp";
    QTest::newRow("lower limit before points") << QByteArray("M") << "50"
                                               << "60"
                                               << "9"
                                               << "txtDown";
    QTest::newRow("standard mode: empty upper passes") << QByteArray("A") << ""
                                                       << "50"
                                                       << "15"
                                                       << "";
    // Neither 999 nor 1 would pass in custom mode. With "A" they are accepted and, as checks()
    // compares, still stored as typed.
    QTest::newRow("standard mode: limits not tested") << QByteArray("A") << "999"
                                                      << "1"
                                                      << "15"
                                                      << "";
    // The point count is tested in standard mode too; 10 and 30 are the inclusive ends.
    QTest::newRow("10 points pass") << QByteArray("A") << "60"
                                    << "50"
                                    << "10"
                                    << "";
    QTest::newRow("30 points pass") << QByteArray("A") << "60"
                                    << "50"
                                    << "30"
                                    << "";
    QTest::newRow("9 points refused") << QByteArray("A") << "60"
                                      << "50"
                                      << "9"
                                      << "txtPan";
    QTest::newRow("31 points refused") << QByteArray("A") << "60"
                                       << "50"
                                       << "31"
                                       << "txtPan";
    QTest::newRow("no points refused") << QByteArray("A") << "60"
                                       << "50"
                                       << ""
                                       << "txtPan";
    QTest::newRow("letter refused") << QByteArray("A") << "60"
                                    << "50"
                                    << "x"
                                    << "txtPan";
    QTest::newRow("9. reads 9") << QByteArray("A") << "60"
                                << "50"
                                << "9."
                                << "txtPan";
    // A mode other than "A" leaves Standard false, so the custom limits apply and 151 is refused.
    QTest::newRow("unknown mode is taken as custom") << QByteArray("?") << "151"
                                                     << "35"
                                                     << "15"
                                                     << "txtUp";
}

void TestSettingsCommand::checks() {
    QFETCH(QByteArray, mode);
    QFETCH(QString, up);
    QFETCH(QString, down);
    QFETCH(QString, pan);
    QFETCH(QString, refused);
    const ChartSettings current = Star::DefaultChartSettings();
    SettingsEntries e = EntriesOf(current);
    e.Standard = mode == "A";
    e.UpText = up;
    e.DownText = down;
    e.PanText = pan;

    const SettingsOutcome out = ConfirmSettings(e, current);
    QCOMPARE(out.What, RefusalOf(refused));
    // A refused row ends here; the settings are compared only when the outcome is Store.
    if (out.What != SettingsOutcome::Store) return;
    // The expected limits go through the same parser family as the entries, which also gives the
    // empty upper box of the standard-mode row a defined expected number.
    QCOMPARE(out.Settings.UpLine, NumberText::ParseLeadingNumber(up));
    QCOMPARE(out.Settings.DownLine, NumberText::ParseLeadingNumber(down));
    // Rows that get this far hold plain whole numbers (10, 15 or 30), so toInt() is enough; text
    // such as "9." is refused earlier.
    QCOMPARE(out.Settings.ShowPoint, std::int16_t(pan.toInt()));
    QCOMPARE(out.Settings.Normal, mode == "A" ? QByteArray("A") : QByteArray("M"));
}

void TestSettingsCommand::heldBoxesKeepTheStoredValue() {
    ChartSettings current = Star::DefaultChartSettings();
    current.Normal = "M";
    current.UpLine = 123.456789;  // longer than the box: it shows a fitted text
    current.DownLine = 40;
    SettingsEntries e = EntriesOf(current);
    e.UpText = QStringLiteral("123.5");
    // With the box held, the result must come from current.UpLine and not from the text:
    // 123.456789 is expected, where parsing the box would give 123.5.
    e.UpHeld = true;
    SettingsOutcome out = ConfirmSettings(e, current);
    QCOMPARE(out.What, SettingsOutcome::Store);
    QCOMPARE(out.Settings.UpLine, 123.456789);

    // A held value is checked like a typed one.
    current.UpLine = 150.25;
    e.UpText = QStringLiteral("150.3");
    QCOMPARE(ConfirmSettings(e, current).What, SettingsOutcome::RefuseUp);
    // Once the box is no longer held its text counts: 150 passes although current.UpLine is still
    // 150.25.
    e.UpHeld = false;
    e.UpText = QStringLiteral("150");
    QCOMPARE(ConfirmSettings(e, current).What, SettingsOutcome::Store);
}

void TestSettingsCommand::storesEveryEntry() {
    const ChartSettings current = Star::DefaultChartSettings();
    SettingsEntries e = EntriesOf(current);
    e.Standard = false;
    e.UpText = QStringLiteral("80");
    e.DownText = QStringLiteral("45");
    e.PanText = QStringLiteral("25");
    // Two flags are switched on and two off, so both the "Y" and the "N" result are covered.
    e.VornLine = true;
    e.ShowNormal = false;
    e.LinkAllPoint = false;
    e.MarkOutPoint = true;
    e.Colors.VornRed = 12.5;  // red and green parts are stored as they are
    // The four halves tell rounding rules apart: half-up would turn 2.5 into 3, and cutting off
    // the fraction would turn 3.5 into 3, while half-to-even gives 2 and 4.
    e.Colors.VornBlue = 2.5;  // blue parts are whole numbers, halves to even
    e.Colors.NiceBlue = 3.5;
    e.Colors.LinkBlue = 254.5;
    e.Colors.BackBlue = 0.5;

    const SettingsOutcome out = ConfirmSettings(e, current);
    QCOMPARE(out.What, SettingsOutcome::Store);
    // Starting from current means that fields not assigned below must come through ConfirmSettings
    // unchanged.
    ChartSettings expected = current;
    expected.Normal = "M";
    expected.UpLine = 80;
    expected.DownLine = 45;
    expected.ShowPoint = 25;
    expected.VornLine = "Y";
    expected.ShowNormal = "N";
    expected.LinkAllPoint = "N";
    expected.MarkOutPoint = "Y";
    expected.VornRed = 12.5;
    expected.VornBlue = 2;
    expected.NiceBlue = 4;
    expected.LinkBlue = 254;
    expected.BackBlue = 0;
    // Compares the whole struct at once, so a failure does not say which field differs.
    QVERIFY(out.Settings == expected);
}

// Supplies main() with a QCoreApplication, so the test needs no display. The moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSettingsCommand)
#include "tst_settingscommand.moc"
