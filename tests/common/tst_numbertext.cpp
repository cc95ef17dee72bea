// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QRandomGenerator>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/Color.h"
#include "common/NumberText.h"
#include "common/Rounding.h"

using namespace NumberText;

// Checks reading numbers from text, writing them as text, and rounding to singles, 16-bit integers
// and colour parts. The methods ending in _data fill tables; Qt Test calls each before its
// namesake and runs the namesake once per row, where QFETCH picks up a column by name and type.
// Several tests send a value through both directions, so the writers and the reader are held to
// one form: ASCII digits, a point and no exponent. The locale test changes process-wide state and
// has to put it back before it compares anything.
class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void parseOverflow();
    void formatDouble_data();
    void formatDouble();
    void formatSingle_data();
    void formatSingle();
    void singleTextIsStable();
    void formatSetting_data();
    void formatSetting();
    void infinityRoundTrips();
    void fifteenDigitsRoundTrip();
    void sameUnderAnotherLocale();
    void halvesToEven_data();
    void halvesToEven();
    void colorParts_data();
    void colorParts();
};

void TestNumberText::parse_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("number");  // whether the text holds a leading number at all
    QTest::newRow("plain") << QByteArray("160") << 160.0 << true;
    QTest::newRow("leading zero") << QByteArray("050") << 50.0 << true;
    QTest::newRow("second point stops") << QByteArray("1.7.0") << 1.7 << true;
    QTest::newRow("leading blank") << QByteArray(" 160") << 160.0 << true;
    QTest::newRow("leading tab") << QByteArray("\t72.5") << 72.5 << true;
    QTest::newRow("trailing letters") << QByteArray("160abc") << 160.0 << true;
    QTest::newRow("empty") << QByteArray("") << 0.0 << false;
    QTest::newRow("letters only") << QByteArray("abc") << 0.0 << false;
    QTest::newRow("point only") << QByteArray(".") << 0.0 << false;
    QTest::newRow("sign only") << QByteArray("-") << 0.0 << false;
    QTest::newRow("point first") << QByteArray(".5") << 0.5 << true;
    QTest::newRow("negative point first") << QByteArray("-.25") << -0.25 << true;
    QTest::newRow("plus sign") << QByteArray("+7") << 7.0 << true;
    QTest::newRow("trailing point") << QByteArray("9.") << 9.0 << true;
    QTest::newRow("blank inside stops") << QByteArray("1 2") << 1.0 << true;
    // The exponent is not read, so this gives 1 and not 100000. The writers keep to the same rule
    // by writing large and small values out in full.
    QTest::newRow("no exponent") << QByteArray("1e5") << 1.0 << true;
    QTest::newRow("comma stops") << QByteArray("60,5") << 60.0 << true;
    QTest::newRow("minus zero is zero") << QByteArray("-0") << 0.0 << true;
    // Blanks are skipped only ahead of the sign. One between the sign and the digits ends the
    // number before it has a digit, so there is no number at all.
    QTest::newRow("sign after blank then blank") << QByteArray(" - 5") << 0.0 << false;
    QTest::newRow("long fraction")
        << QByteArray("58.300000000000004") << 58.300000000000004 << true;
    QTest::newRow("quoted") << QByteArray("\"170\"") << 0.0 << false;
    // The literal is split because a hex escape takes in all the hex digits after it: joined up,
    // the final e would become part of \x9f.
    QTest::newRow("a header's word") << QByteArray(
                                            "Gr\xc3\xb6\xc3\x9f"
                                            "e")
                                     << 0.0 << false;
    QTest::newRow("two points first") << QByteArray("..5") << 0.0 << false;
}

void TestNumberText::parse() {
    QFETCH(QByteArray, text);
    QFETCH(double, expected);
    const double value = ParseLeadingNumber(text);
    QCOMPARE(value, expected);
    // QCOMPARE takes -0.0 and 0.0 as equal, so the sign bit is tested apart. For "-0" the expected
    // value is 0.0, and a result of negative zero fails here.
    QVERIFY(!std::signbit(value) || expected < 0);
    // Latin-1 turns each byte into one character of the same value, so the QString overload gets
    // the same sequence as the byte overload, even for the bytes above 127.
    QCOMPARE(ParseLeadingNumber(QString::fromLatin1(text)), expected);
    // A result of 0 is ambiguous: "-0" holds a number and "abc" does not, yet both parse to 0.
    // Only this call tells them apart.
    QFETCH(bool, number);
    QCOMPARE(HasLeadingNumber(std::string_view(text.constData(), std::size_t(text.size()))),
             number);
}

void TestNumberText::parseOverflow() {
    // A 1 with 400 zeros is 10^400, far above the largest double of about 1.8e308, so reading has
    // to saturate to infinity with the sign kept.
    const QByteArray huge = "1" + QByteArray(400, '0');
    QCOMPARE(ParseLeadingNumber(huge), std::numeric_limits<double>::infinity());
    QCOMPARE(ParseLeadingNumber("-" + huge), -std::numeric_limits<double>::infinity());
    // This is 10^-401, below the smallest subnormal double of about 4.9e-324, so it becomes zero.
    QCOMPARE(ParseLeadingNumber("0." + QByteArray(400, '0') + "1"), 0.0);
    // Full-width digits are not ASCII digits.
    QCOMPARE(ParseLeadingNumber(QStringLiteral("１６０")), 0.0);
}

void TestNumberText::formatDouble_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("whole") << 160.0 << QByteArray("160");
    // At 15 significant digits the value is 58.3000000000000; the trailing zeros are then dropped,
    // which leaves 58.3.
    QTest::newRow("15 digits hide the binary tail") << 58.300000000000004 << QByteArray("58.3");
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << QByteArray("0.3");
    QTest::newRow("below one has a zero") << 0.5 << QByteArray("0.5");
    QTest::newRow("negative") << -0.25 << QByteArray("-0.25");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("minus zero") << -0.0 << QByteArray("0");
    QTest::newRow("third") << 1.0 / 3 << QByteArray("0.333333333333333");
    QTest::newRow("large, no exponent") << 1e20 << QByteArray("100000000000000000000");
    // The first 15 digits round to 123456789012346, and three zeros fill the remaining places so
    // that the magnitude stays right without an exponent.
    QTest::newRow("rounded to 15 digits")
        << 123456789012345678.0 << QByteArray("123456789012346000");
    QTest::newRow("small, no exponent") << 0.00001 << QByteArray("0.00001");
    QTest::newRow("rounding carries") << 9.9999999999999999 << QByteArray("10");
    QTest::newRow("ten") << 10.0 << QByteArray("10");
    QTest::newRow("tenths") << 47.7 << QByteArray("47.7");
}

void TestNumberText::formatDouble() {
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(FormatDouble(value), expected);
}

// Singles get 7 significant digits where doubles get 15. 42.4f is really about 42.4000015, which 7
// digits turn back into 42.4.
void TestNumberText::formatSingle_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("band 42.4") << 42.4f << QByteArray("42.4");
    QTest::newRow("weight 66.3") << 66.3f << QByteArray("66.3");
    QTest::newRow("quarter") << 60.25f << QByteArray("60.25");
    QTest::newRow("seven digits") << 55.123456789f << QByteArray("55.12346");
    QTest::newRow("third") << 1.0f / 3 << QByteArray("0.3333333");
    QTest::newRow("zero") << 0.0f << QByteArray("0");
    // Below the normal range 7 digits cannot tell neighbours apart; the text must read back.
    QTest::newRow("subnormal gets the digits it needs")
        << 1.00000008e-38f << QByteArray("0.000000000000000000000000000000000000010000001");
    // The value is about 1.4012985e-45. Seven digits are enough to read it back, so unlike the row
    // above it gets no extra ones.
    QTest::newRow("smallest subnormal")
        << std::numeric_limits<float>::denorm_min()
        << QByteArray("0.000000000000000000000000000000000000000000001401298");
    // The nearest single to 1e28 lies below it, where 7 digits give 9.999999e27.
    QTest::newRow("power of ten a single misses")
        << 1.00000006e28f << QByteArray("9999999000000000000000000000");
    // The value is about 3.4028235e38. Its seven digits, 3.402823, round down, so the text stays
    // within the range of a single when it is read back.
    QTest::newRow("largest single") << std::numeric_limits<float>::max()
                                    << QByteArray("340282300000000000000000000000000000000");
}

void TestNumberText::formatSingle() {
    QFETCH(float, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(FormatSingle(value), expected);
    // This holds for the subnormal rows alone: min() is the smallest normal single, about
    // 1.18e-38, not the most negative one. QCOMPARE would accept a small relative difference
    // between floats, hence QCOMPARE_EQ.
    if (value != 0 && std::abs(value) < std::numeric_limits<float>::min()) {
        QCOMPARE_EQ(Rounding::ToSingle(ParseLeadingNumber(expected)), value);  // exact
    }
}

void TestNumberText::singleTextIsStable() {
    // Written, read back and written again, a single gives the same text: a log that is
    // loaded and saved twice keeps its bytes. Where it can break is next to the powers of
    // ten, where the 7-digit unit changes; random bit patterns cover the rest.
    std::vector<float> samples;
    // Singles reach from about 1.4e-45 to 3.4e38, so these exponents cover the powers of ten
    // across the whole range, subnormals included.
    for (int k = -45; k <= 38; ++k) {
        float f = Rounding::ToSingle(std::pow(10.0, k));
        // Four steps down and then nine samples going up give the power itself with four
        // neighbours on either side. Next to zero the steps down stop at 0.0, so the lowest window
        // starts there.
        for (int step = 0; step < 4; ++step) f = std::nextafter(f, 0.0f);
        for (int step = 0; step < 9;
             ++step, f = std::nextafter(f, std::numeric_limits<float>::infinity())) {
            samples.push_back(f);
        }
    }
    // The fixed seed makes each run test the same values, so a failure can be repeated.
    QRandomGenerator random(20261222);
    for (int i = 0; i < 50000; ++i) {
        const quint32 bits = random.generate();
        float f;
        // Copying the bits gives negative values, subnormals and infinities as well as ordinary
        // numbers. NaN is dropped below, but infinities stay, so their text must be stable too.
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isnan(f)) samples.push_back(f);
    }
    for (const float f : samples) {
        const QByteArray text = FormatSingle(f);
        // Only the texts are compared, because the value may move: several singles near 55.12346
        // share that text, and reading it returns just one of them.
        const QByteArray again = FormatSingle(Rounding::ToSingle(ParseLeadingNumber(text)));
        QVERIFY2(again == text, text.constData());
    }
}

// This form differs from FormatDouble in dropping the zero before the point, so 0.5 becomes ".5"
// and -0.25 becomes "-.25". A plain zero still needs its "0".
void TestNumberText::formatSetting_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("whole") << 60.0 << QByteArray("60");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("half has no zero") << 0.5 << QByteArray(".5");
    QTest::newRow("minus quarter") << -0.25 << QByteArray("-.25");
    QTest::newRow("fraction") << 12.5 << QByteArray("12.5");
    QTest::newRow("negative whole") << -5.0 << QByteArray("-5");
    QTest::newRow("small") << 0.001 << QByteArray(".001");
}

void TestNumberText::formatSetting() {
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(FormatSetting(value), expected);
    // The reader must accept a text that starts with the point, or settings written this way would
    // come back as 0.
    QCOMPARE(ParseLeadingNumber(expected), value);
}

// The text written for infinity is not pinned down here, only that it reads back as infinity with
// the same sign and holds no exponent letter.
void TestNumberText::infinityRoundTrips() {
    const double inf = std::numeric_limits<double>::infinity();
    QCOMPARE(ParseLeadingNumber(FormatDouble(inf)), inf);
    QCOMPARE(ParseLeadingNumber(FormatDouble(-inf)), -inf);
    const float finf = std::numeric_limits<float>::infinity();
    QCOMPARE(Rounding::ToSingle(ParseLeadingNumber(FormatSingle(finf))), finf);
    QVERIFY(!FormatDouble(inf).contains('e'));
}

void TestNumberText::fifteenDigitsRoundTrip() {
    // Decimals of at most 15 significant digits come back as the same double.
    const double samples[] = {170.0,
                              52.7,
                              38.85,
                              0.1,
                              123.456789012345,
                              99999.9999999999,
                              1e-10,
                              3.14159265358979,
                              6.02214076e23,
                              165.5};
    for (double v : samples) {
        const QByteArray text = FormatDouble(v);
        // 6.02214076e23 and 1e-10 are the samples most likely to bring in an exponent, which the
        // reader would stop at.
        QVERIFY2(!text.contains('e') && !text.contains(' ') && !text.endsWith('.'), text);
        QCOMPARE(ParseLeadingNumber(text), v);
    }
}

void TestNumberText::sameUnderAnotherLocale() {
    // ctest names the locale that the build made; a run by hand takes what is installed.
    const QByteArray required = qgetenv("VX_DECIMAL_COMMA_LOCALE");
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    const char* chosen = nullptr;
    // A locale named by the environment is the only one tried. Falling back to the list would hide
    // that the build's own locale is unusable.
    if (!required.isEmpty()) {
        if (std::setlocale(LC_ALL, required.constData())) chosen = required.constData();
    } else {
        for (const char* name : names) {
            // setlocale returns null and changes nothing when a locale is not available, so chosen
            // is set only once a locale is really in force.
            if (std::setlocale(LC_ALL, name)) {
                chosen = name;
                break;
            }
        }
    }
    if (!chosen && !required.isEmpty()) {
        QSKIP(qPrintable(QStringLiteral("decimal-comma locale missing: %1 cannot be set "
                                        "(localedef failed; Debian package locales)")
                             .arg(QString::fromLocal8Bit(required))));
    }
    if (!chosen) QSKIP("no locale with a decimal comma is installed on this machine");
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.1f", 58.3);
    // The results are gathered while the locale is active and compared after the reset to "C". A
    // failed QCOMPARE returns at once and would otherwise leave the comma locale set for the tests
    // that follow.
    const double parsed = ParseLeadingNumber(QByteArray("58.3"));
    const QByteArray written = FormatDouble(58.3);
    const QByteArray setting = FormatSetting(0.5);
    std::setlocale(LC_ALL, "C");
    QCOMPARE(printed, "58,3");  // the trap is live: the C library would write a comma
    QCOMPARE(parsed, 58.3);
    QCOMPARE(written, QByteArray("58.3"));
    QCOMPARE(setting, QByteArray(".5"));
}

void TestNumberText::halvesToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("12.5 down") << 12.5 << 12;
    QTest::newRow("13.5 up") << 13.5 << 14;
    QTest::newRow("minus half") << -0.5 << 0;
    QTest::newRow("just above half") << 12.500001 << 13;
    QTest::newRow("too large") << 40000.0 << 32767;
    QTest::newRow("too small") << -40000.0 << -32768;
    // The even neighbour of 32767.5 is 32768, one more than 16 bits can hold, so the result must
    // be limited to 32767.
    QTest::newRow("top edge rounds over") << 32767.5 << 32767;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 32767;
    // NaN has no nearest integer and fails ordinary range comparisons; the rule kept here is that
    // it gives 0.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestNumberText::halvesToEven() {
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(int(Rounding::ToInt16HalfEven(value)), expected);
}

void TestNumberText::colorParts_data() {
    QTest::addColumn<double>("part");
    QTest::addColumn<int>("expected");
    QTest::newRow("half to even") << 12.5 << 12;
    // 254.5 lies halfway between 254 and 255 and goes to the even one; adding a half and cutting
    // off would give 255.
    QTest::newRow("254.5 to even") << 254.5 << 254;
    QTest::newRow("above range") << 300.0 << 255;
    QTest::newRow("below range") << -3.0 << 0;
    QTest::newRow("in range") << 180.0 << 180;
}

void TestNumberText::colorParts() {
    QFETCH(double, part);
    QFETCH(int, expected);
    // Only the first part varies, so limiting to 0..255 and rounding are checked through Red
    // alone.
    QCOMPARE(FormColor(part, 0, 0).Red, expected);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
