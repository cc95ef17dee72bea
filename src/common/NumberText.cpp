// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/NumberText.h"

#include "common/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace NumberText {

double ParseLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t first = i;
    bool seenPoint = false;
    bool seenDigit = false;
    bool nonzeroBeforePoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            if (!seenPoint && c != '0') nonzeroBeforePoint = true;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit) return 0.0;

    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data() + first, text.data() + i, value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Only a run of hundreds of digits gets here: too large, or too small to be non-zero.
        value = nonzeroBeforePoint ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != text.data() + i) {
        value = 0.0;
    }
    if (value == 0.0) return 0.0;  // never -0
    return negative ? -value : value;
}

bool HasLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

double ParseLeadingNumber(const QByteArray& text) {
    return ParseLeadingNumber(std::string_view(text.constData(), std::size_t(text.size())));
}

double ParseLeadingNumber(const QString& text) {
    // Only ASCII can take part in a number, so any other character simply ends it.
    return ParseLeadingNumber(text.toUtf8());
}

std::string Format(double value, int significantDigits, bool zeroBeforePoint) {
    if (std::isnan(value) || value == 0.0) return "0";
    if (std::isinf(value)) {
        // The shortest plain decimal that reads back as the same infinity.
        std::string text = value < 0 ? "-1" : "1";
        text.append(significantDigits <= 7 ? 39 : 309, '0');
        return text;
    }

    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                std::chars_format::scientific, significantDigits - 1);
    bool cutDigits = false;
    double check = 0;
    if (std::abs(value) > 1 &&
        std::from_chars(buffer, result.ptr, check).ec == std::errc::result_out_of_range) {
        // Rounded up, the top of the range would be written beyond the largest double and
        // read back as infinity; those few values are written rounded toward zero instead.
        result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16);
        cutDigits = true;
    }
    const std::string_view sci(buffer, std::size_t(result.ptr - buffer));

    // sci is [-]d[.ddd]e(+|-)xx
    const bool negative = sci.front() == '-';
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (std::size_t k = negative ? 1 : 0; k < ePos; ++k) {
        if (sci[k] != '.') digits.push_back(sci[k]);
    }
    int exponent = 0;
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                    exponent);
    if (cutDigits) digits.resize(std::size_t(significantDigits));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string text = negative ? "-" : "";
    if (exponent >= 0) {
        const std::size_t intDigits = std::size_t(exponent) + 1;
        if (digits.size() <= intDigits) {
            text += digits;
            text.append(intDigits - digits.size(), '0');
        } else {
            text.append(digits, 0, intDigits);
            text += '.';
            text.append(digits, intDigits, std::string::npos);
        }
    } else {
        if (zeroBeforePoint) text += '0';
        text += '.';
        text.append(std::size_t(-exponent - 1), '0');
        text += digits;
    }
    return text;
}

QByteArray FormatDouble(double value) {
    return QByteArray::fromStdString(Format(value, 15, true));
}

namespace {

// 7 digits, or below the normal range, where a single has fewer bits than 7 digits can pin
// down, the fewest digits that read back as the value itself (only an edited file holds one).
int SingleDigits(float value) {
    if (value == 0 || std::abs(value) >= std::numeric_limits<float>::min()) return 7;
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view sci(buffer, std::size_t(result.ptr - buffer));
    const std::string_view mantissa = sci.substr(0, sci.find('e'));
    const auto digits = std::count_if(mantissa.begin(), mantissa.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
    return std::max(int(digits), 7);
}

std::string SingleForm(float value) {
    return Format(static_cast<double>(value), SingleDigits(value), true);
}

}  // namespace

QByteArray FormatSingle(float value) {
    std::string text = SingleForm(value);
    // A single keeps 6 decimal digits for sure, not 7: near some powers of ten (1e28 is one)
    // the 7-digit text reads back as a single whose own text differs, and every load and
    // save would change the file. Writing the text of the value read back ends that at once;
    // for every other value the two texts are the same.
    const float back = Rounding::ToSingle(ParseLeadingNumber(text));
    if (back != value) text = SingleForm(back);
    return QByteArray::fromStdString(text);
}

QString DoubleText(double value) {
    return QString::fromLatin1(FormatDouble(value));
}

QString SingleText(float value) {
    return QString::fromLatin1(FormatSingle(value));
}

QByteArray FormatSetting(double value) {
    return QByteArray::fromStdString(Format(value, 15, false));
}

}  // namespace NumberText
