// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/WeightTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <QStringDecoder>

#include "common/FileError.h"
#include "common/NumberText.h"
#include "common/SafeFile.h"

namespace WeightTable {

namespace {

// The main window's bounds.
constexpr double kLowestHeight = 135;
// Both ends of each range are allowed. A height of 0 is let through apart from this range, and
// pounds are converted to kilograms before they meet the weight limits.
constexpr double kHighestHeight = 210;
constexpr double kLowestWeight = 25;
constexpr double kHighestWeight = 250;

// Enough lines to tell the delimiter and the columns, few enough to cost nothing.
constexpr std::size_t kSampleLines = 50;

// None marks a column as still free, so the search by content in Read may claim it. Pounds is a
// weight column whose values Read converts.
enum class Role { None, Date, Time, Weight, Pounds, Height, Log };

// Read uses these values as indexes into its four `forms` flags and casts the index back, so a new
// kind needs a longer vector there and a case in DateFormName.
enum class DateKind { Iso, YearSlash, Dots, Ambiguous };

// The numbers stand as written, not yet checked against the calendar: "13/2/2024" gives A = 13, B
// = 2, C = 2024. DateOf puts them in order and finds out whether such a day exists.
struct DateText {
    DateKind Kind;
    int A = 0;  // the year first: year, month, day; else the first two fields and the year
    int B = 0;
    int C = 0;
    // -1 when the text carries no time. Read then turns to the time column, if there is one.
    int Seconds = -1;
};

// ASCII digits only, whatever the locale. The bytes of a multi-byte UTF-8 character never pass,
// and a negative char does no harm here, as it could in std::isdigit.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes outside A to Z come back unchanged, so UTF-8 text such as a Chinese header keeps its
// bytes.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The result is a view into the caller's text and must not outlive it. Only blanks and tabs are
// cut, not line breaks or wide spaces.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits at the front: their value, how many; at most `most` of them.
int TakeDigits(std::string_view& s, int most, int& count) {
    int value = 0;
    count = 0;
    // One digit more than `most` may be taken, so that a caller can tell a number that is too long
    // by its count: "123" with `most` 2 gives count 3 and is refused, not read as 12 with a stray
    // 3.
    while (!s.empty() && IsDigit(s.front()) && count < most + 1) {
        value = value * 10 + (s.front() - '0');
        ++count;
        s.remove_prefix(1);
    }
    return value;
}

// Only `s` is lowered, so `prefix` has to be given in lower case; a capital in it would never
// match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(s[i]) != prefix[i]) return false;
    }
    return true;
}

// H:MM, H:MM:SS or with a fraction of a second, then AM or PM, then Z or an offset, which
// is left alone: the date written is the day the file meant.
std::optional<int> ParseTime(std::string_view s) {
    s = Trimmed(s);
    int n = 0;
    int hour = TakeDigits(s, 2, n);
    if (n < 1 || n > 2 || s.empty() || s.front() != ':') return std::nullopt;
    s.remove_prefix(1);
    const int minute = TakeDigits(s, 2, n);
    if (n != 2 || minute > 59) return std::nullopt;
    int second = 0;
    if (!s.empty() && s.front() == ':') {
        s.remove_prefix(1);
        second = TakeDigits(s, 2, n);
        // 60 is let through for a leap second, so the result can reach 86400: 23:59:60 is 82800 +
        // 3540 + 60.
        if (n != 2 || second > 60) return std::nullopt;
        if (!s.empty() && (s.front() == '.' || s.front() == ',')) {
            s.remove_prefix(1);
            // The value of the fraction is dropped; only the number of its digits is checked.
            TakeDigits(s, 9, n);
            if (n < 1 || n > 9) return std::nullopt;
        }
    }
    s = Trimmed(s);
    if (StartsWithNoCase(s, "am") || StartsWithNoCase(s, "pm")) {
        if (hour < 1 || hour > 12) return std::nullopt;
        const bool pm = Lower(s.front()) == 'p';
        // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives
        // 12 and 1 PM gives 13.
        hour = hour % 12 + (pm ? 12 : 0);
        s.remove_prefix(2);
        s = Trimmed(s);
    }
    // Checked only now because a clock with AM or PM has its own range of 1 to 12 above.
    if (hour > 23) return std::nullopt;
    if (!s.empty() && (s.front() == 'Z' || s.front() == 'z') && s.size() == 1) s = {};
    // The offset is read for its form alone and never moves the time: "+08:00", "+0800" and "+08"
    // all pass and leave the hour as it is.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        s.remove_prefix(1);
        TakeDigits(s, 2, n);
        if (n != 2) return std::nullopt;
        if (!s.empty() && s.front() == ':') s.remove_prefix(1);
        if (!s.empty()) {
            TakeDigits(s, 2, n);
            if (n != 2) return std::nullopt;
        }
    }
    // Anything left over refuses the whole time, so a note after it is not silently ignored.
    if (!s.empty()) return std::nullopt;
    return hour * 3600 + minute * 60 + second;
}

// yyyy-m-d, yyyy/m/d and yyyy.m.d; d.m.yyyy; a/b/yyyy and a-b-yyyy, whose order the caller
// decides. Each may carry a time after a blank or a "T".
std::optional<DateText> ParseDateText(std::string_view s) {
    s = Trimmed(s);
    int n1 = 0;
    int n2 = 0;
    int n3 = 0;
    // No digits at all are not refused here, but a count of 0 fits neither form at the end and so
    // gives nothing.
    const int first = TakeDigits(s, 4, n1);
    if (s.empty()) return std::nullopt;
    const char separator = s.front();
    if (separator != '-' && separator != '/' && separator != '.') return std::nullopt;
    s.remove_prefix(1);
    const int second = TakeDigits(s, 2, n2);
    // Both separators have to be the same, so "2024-5/3" is no date.
    if (n2 < 1 || n2 > 2 || s.empty() || s.front() != separator) return std::nullopt;
    s.remove_prefix(1);
    // Up to four digits, since the third field is a day in one form and a year in the other; the
    // counts decide which below.
    const int third = TakeDigits(s, 4, n3);
    if (!s.empty()) {
        if (s.front() != ' ' && s.front() != 'T' && s.front() != 't') return std::nullopt;
        s.remove_prefix(1);
    }
    int seconds = -1;
    if (!Trimmed(s).empty()) {
        // An unreadable time makes the whole text no date, rather than a date without a time.
        const auto time = ParseTime(s);
        if (!time) return std::nullopt;
        seconds = *time;
    }
    // Four digits in front mean year, month, day. "2024.3.5" shares YearSlash with "2024/3/5", as
    // both read the same way; only the dash gives Iso.
    if (n1 == 4 && n3 >= 1 && n3 <= 2) {
        return DateText{separator == '-' ? DateKind::Iso : DateKind::YearSlash, first, second,
                        third, seconds};
    }
    // Dots always mean the day first, while "/" and "-" leave the order open. A year of two
    // digits, as in "5/3/24", matches neither form and is refused.
    if (n1 >= 1 && n1 <= 2 && n3 == 4) {
        return DateText{separator == '.' ? DateKind::Dots : DateKind::Ambiguous, first, second,
                        third, seconds};
    }
    return std::nullopt;
}

// A day the calendar does not have, such as 30 February, gives an invalid QDate, as does a year of
// 0. Callers have to ask isValid().
QDate MakeDate(int year, int month, int day) {
    if (year < 1 || year > 9999) return {};
    return QDate(year, month, day);
}

// `order` matters only for Ambiguous dates. The result is invalid when the day does not exist or
// the order is needed but unknown.
QDate DateOf(const DateText& t, DayOrder order) {
    switch (t.Kind) {
        case DateKind::Iso:
        case DateKind::YearSlash:
            return MakeDate(t.A, t.B, t.C);
        case DateKind::Dots:
            return MakeDate(t.C, t.B, t.A);
        case DateKind::Ambiguous:
            // Equal fields read the same in both orders, so 5/5/2024 is a date even while the
            // order is unknown.
            if (t.A == t.B) return MakeDate(t.C, t.B, t.A);
            if (order == DayOrder::DayFirst) return MakeDate(t.C, t.B, t.A);
            if (order == DayOrder::MonthFirst) return MakeDate(t.C, t.A, t.B);
            return {};
    }
    return {};
}

// Whether the text is a date in any order: what the column search and the header test ask.
bool LooksLikeDate(std::string_view s) {
    const auto t = ParseDateText(s);
    if (!t) return false;
    if (t->Kind != DateKind::Ambiguous) return DateOf(*t, DayOrder::Unknown).isValid();
    // One valid order is enough: 25/12/2024 passes by the day first, while 31/31/2024 passes by
    // neither.
    return DateOf(*t, DayOrder::DayFirst).isValid() || DateOf(*t, DayOrder::MonthFirst).isValid();
}

// A plain decimal, its point a "." or, where the delimiter is not a comma, a ","; a unit
// after it is allowed. No blanks inside, no words ("inf", "nan").
std::optional<double> ParseNumber(std::string_view s, bool decimalComma) {
    s = Trimmed(s);
    for (std::string_view unit : {"kg", "lbs", "lb", "cm", "公斤", "公分"}) {
        // This compares the end of the text with the unit. A text that is nothing but the unit is
        // left whole and fails below as it has no digits.
        if (s.size() > unit.size() && StartsWithNoCase(s.substr(s.size() - unit.size()), unit)) {
            // The unit is only cut off and converts nothing here; whether a value is in pounds
            // follows from the role of its column in Read.
            s = Trimmed(s.substr(0, s.size() - unit.size()));
            break;
        }
    }
    // The limit keeps every index within the buffer, which has one place more than the longest
    // text.
    if (s.empty() || s.size() > 40) return std::nullopt;
    std::array<char, 41> buffer{};
    std::size_t digits = 0;
    bool point = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // The "." stays allowed beside the ",", but only one point in all: "72,5" gives 72.5 and
        // "1,234.5" is refused.
        if (c == ',' && decimalComma) c = '.';
        if (IsDigit(c)) {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else if (!(i == 0 && (c == '-' || c == '+'))) {
            return std::nullopt;
        }
        buffer[i] = c;
    }
    if (digits == 0) return std::nullopt;
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over.
    const char* begin = buffer.data() + (buffer[0] == '+' ? 1 : 0);
    double value = 0;
    // std::from_chars ignores the locale and always expects ".", which is why the comma was
    // replaced above.
    const auto [end, error] = std::from_chars(begin, buffer.data() + s.size(), value);
    if (error != std::errc() || end != buffer.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<int> ParseLog(std::string_view s) {
    s = Trimmed(s);
    // A spreadsheet may write 1 as 1.0.
    if (const auto point = s.find('.'); point != std::string_view::npos) {
        // Only zeros may follow the point: "1.0" gives 1, "1.5" is refused.
        if (s.substr(point + 1).find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
        s = s.substr(0, point);
    }
    // Nine digits at most keep the sum below within an int. A sign or a blank inside is refused as
    // well.
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), IsDigit)) return std::nullopt;
    int value = 0;
    for (char c : s) value = value * 10 + (c - '0');
    if (value < 1) return std::nullopt;
    return value;
}

// The fields of one line; a field may be quoted, with "" for a quote inside it.
void SplitFields(std::string_view line, char delimiter, std::vector<std::string>& fields) {
    // The vector is emptied first, so callers can reuse one for line after line. Even an empty
    // line gives one field, an empty one.
    fields.clear();
    std::string field;
    std::size_t i = 0;
    for (;;) {
        field.clear();
        // Blanks before an opening quote are what some writers put after the delimiter.
        std::size_t start = i;
        while (start < line.size() && line[start] == ' ') ++start;
        if (start < line.size() && line[start] == '"') {
            i = start + 1;
            for (;;) {
                // A quote that is never closed runs to the end of the line. Lines are cut before
                // fields are, so a quoted field cannot hold a line break.
                if (i >= line.size()) break;
                if (line[i] == '"') {
                    // Two quotes give one and the field goes on: "a ""b""" within its outer quotes
                    // reads as a "b".
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // Text after the closing quote belongs to the field, as spreadsheets read it.
            while (i < line.size() && line[i] != delimiter) field += line[i++];
        } else {
            while (i < line.size() && line[i] != delimiter) field += line[i++];
        }
        fields.push_back(field);
        // The end is tested before the delimiter is stepped over, so a delimiter at the very end
        // still gives a last, empty field: "a," has two fields.
        if (i >= line.size()) return;
        ++i;  // the delimiter
    }
}

// This counts without building the fields. A doubled quote flips `quoted` twice and so changes
// nothing, and delimiters within quotes are not counted.
std::size_t FieldCount(std::string_view line, char delimiter) {
    std::size_t count = 1;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == delimiter && !quoted) ++count;
    }
    return count;
}

// A header's name as the table of names knows it: lower case, without blanks, "_", "-",
// brackets and dots.
std::string NameKey(std::string_view name) {
    std::string key;
    std::string text(Trimmed(name));
    // These brackets take several bytes each in UTF-8, so they are erased as whole strings before
    // the loop below goes byte by byte. "體重（公斤）" becomes "體重公斤", and "Weight (kg)" becomes
    // "weightkg".
    for (const std::string_view wide : {"（", "）"}) {
        for (std::size_t at; (at = text.find(wide)) != std::string::npos;)
            text.erase(at, wide.size());
    }
    for (char c : text) {
        if (c == ' ' || c == '_' || c == '-' || c == '(' || c == ')' || c == '[' || c == ']' ||
            c == '.')
            continue;
        key += Lower(c);
    }
    return key;
}

Role RoleOf(std::string_view name) {
    struct Named {
        const char* Key;
        Role R;
    };
    // Each key has to be written as NameKey leaves a name, in lower case and without blanks or
    // brackets, or it never matches.
    static const Named names[] = {
        {"date", Role::Date},           {"datetime", Role::Date},
        {"日期", Role::Date},           {"測量日期", Role::Date},
        {"time", Role::Time},           {"時間", Role::Time},
        {"weight", Role::Weight},       {"weightkg", Role::Weight},
        {"weightkgs", Role::Weight},    {"kg", Role::Weight},
        {"體重", Role::Weight},         {"體重kg", Role::Weight},
        {"體重公斤", Role::Weight},     {"weightlb", Role::Pounds},
        {"weightlbs", Role::Pounds},    {"weightpound", Role::Pounds},
        {"weightpounds", Role::Pounds}, {"lbs", Role::Pounds},
        {"lb", Role::Pounds},           {"pounds", Role::Pounds},
        {"height", Role::Height},       {"heightcm", Role::Height},
        {"身高", Role::Height},         {"身高cm", Role::Height},
        {"身高公分", Role::Height},     {"log", Role::Log},
    };
    const std::string key = NameKey(name);
    for (const Named& n : names) {
        if (key == n.Key) return n.R;
    }
    return Role::None;
}

QString RoleName(Role r) {
    switch (r) {
        case Role::Date:
            return QStringLiteral("日期");
        case Role::Time:
            return QStringLiteral("時間");
        case Role::Weight:
            return QStringLiteral("體重（公斤）");
        case Role::Pounds:
            return QStringLiteral("體重（磅）");
        case Role::Height:
            return QStringLiteral("身高");
        case Role::Log:
            return QStringLiteral("紀錄檔編號");
        case Role::None:
            break;
    }
    return {};
}

// Ambiguous with an unknown order is shown as d/m/yyyy. That happens when the accepted dates of
// this kind all have equal day and month, such as 5/5/2024, as Read refuses the others.
QString DateFormName(DateKind kind, DayOrder order) {
    switch (kind) {
        case DateKind::Iso:
            return QStringLiteral("yyyy-mm-dd");
        case DateKind::YearSlash:
            return QStringLiteral("yyyy/mm/dd");
        case DateKind::Dots:
            return QStringLiteral("dd.mm.yyyy");
        case DateKind::Ambiguous:
            return order == DayOrder::MonthFirst ? QStringLiteral("m/d/yyyy")
                                                 : QStringLiteral("d/m/yyyy");
    }
    return {};
}

// `what` goes in last, so a percent sign and digit in it are not taken for a place to fill.
QString LineText(int line, const QString& what) {
    return QStringLiteral("第 %1 行：%2").arg(line).arg(what);
}

// The bytes as UTF-8, from UTF-8 (a BOM or none), UTF-16 with a BOM, or Big5.
std::optional<QByteArray> Decode(const QByteArray& bytes, QString& encoding, QString& problem) {
    // Decodes strictly: one doubtful character refuses the whole text. A file that itself contains
    // U+FFFD is refused too, since it looks just like a failed decoding.
    const auto decodeWith = [&](QStringDecoder decoder, const QByteArray& data) {
        const QString text = decoder.decode(data);
        // Qt's UTF-16 decoder lets a lone surrogate through.
        if (decoder.hasError() || text.contains(QChar::ReplacementCharacter) ||
            !QStringView(text).isValidUtf16()) {
            return std::optional<QByteArray>();
        }
        return std::optional<QByteArray>(text.toUtf8());
    };
    // This has to come before the NUL test, because plain letters in UTF-16 contain NUL bytes.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        encoding = QStringLiteral("UTF-16");
        const auto form =
            bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        // The BOM is cut off first. Stateless makes Qt report a character cut short at the end as
        // an error instead of waiting for more bytes.
        auto text =
            decodeWith(QStringDecoder(form, QStringConverter::Flag::Stateless), bytes.sliced(2));
        if (!text) problem = QStringLiteral("檔案的 UTF-16 編碼有誤");
        return text;
    }
    QByteArray body = bytes;
    const bool bom = body.startsWith("\xEF\xBB\xBF");
    if (bom) body.remove(0, 3);
    // A text file holds no NUL; an image, an archive or a UTF-16 file without a BOM does.
    if (body.contains('\0')) {
        problem = QStringLiteral("這不是文字檔");
        return std::nullopt;
    }
    encoding = QStringLiteral("UTF-8");
    // UTF-8 is tried before Big5 because its rules are stricter: Big5 text seldom passes as UTF-8,
    // while UTF-8 bytes may well pass as Big5. Plain ASCII is therefore reported as UTF-8.
    if (auto text = decodeWith(QStringDecoder(QStringConverter::Utf8), body)) return text;
    // A BOM has already declared the file UTF-8, so Big5 is not tried after it.
    if (bom) {
        problem = QStringLiteral("檔案的 UTF-8 編碼有誤");
        return std::nullopt;
    }
    encoding = QStringLiteral("Big5");
    QStringDecoder big5("Big5");
    // Whether Qt knows this encoding by name depends on how it was built.
    if (big5.isValid()) {
        if (auto text = decodeWith(std::move(big5), body)) return text;
    }
    problem = QStringLiteral("無法辨識檔案的編碼（可讀 UTF-8、UTF-16 與 Big5）");
    return std::nullopt;
}

// Text is a view into the decoded bytes, which have to outlive every Line. Number counts from 1 as
// an editor does.
struct Line {
    int Number;
    std::string_view Text;
};

// LF, CR and CR LF each end one line. Blank lines are kept so that the numbers in messages agree
// with the file, and a line break at the end adds no further line.
std::vector<Line> SplitLines(const QByteArray& text) {
    std::vector<Line> lines;
    const std::string_view all(text.constData(), std::size_t(text.size()));
    std::size_t from = 0;
    int number = 1;
    while (from < all.size()) {
        std::size_t end = all.find_first_of("\r\n", from);
        if (end == std::string_view::npos) end = all.size();
        lines.push_back({number++, all.substr(from, end - from)});
        if (end < all.size() && all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n')
            ++end;
        from = end + 1;
    }
    return lines;
}

// True for a line of delimiters alone, such as ";;;", which has text but no content.
bool Blank(const std::vector<std::string>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& f) { return Trimmed(f).empty(); });
}

// Tab, then semicolon, then comma: a file with semicolons that also has commas has them as
// decimal points. A delimiter counts when most sample lines have more than one field by it.
char FindDelimiter(const std::vector<Line>& sample) {
    for (char d : {'\t', ';', ','}) {
        std::size_t split = 0;
        for (const Line& l : sample) split += FieldCount(l.Text, d) > 1 ? 1 : 0;
        // Four fifths of the sample have to split, which leaves room for a title or a note: 8
        // lines of 10 will do. The first delimiter to reach this wins, even if a later one would
        // split more lines.
        if (!sample.empty() && split * 5 >= sample.size() * 4) return d;
    }
    return ',';
}

// hwdata.csv: no header, "n,yyyy/mm/dd,height,weight" or "n,0,0,0".
bool IsLogLine(const std::vector<std::string>& f) {
    if (f.size() != 4 || f[0].empty() || !std::all_of(f[0].begin(), f[0].end(), IsDigit))
        return false;
    const bool empty = f[1] == "0";
    const auto date = ParseDateText(f[1]);
    // A "0" date marks an empty entry. Any other has to have the year first and no dashes, which
    // is what YearSlash covers.
    if (!empty && (!date || date->Kind != DateKind::YearSlash)) return false;
    return ParseNumber(f[2], false) && ParseNumber(f[3], false);
}

}  // namespace

// The work goes in passes: decode, settle delimiter, header and columns from a sample, go through
// all dates to settle the day order, then read the rows. A failure before the rows sets Problem
// and returns early, while a bad line only adds to Bad and the reading goes on.
Table Read(const QByteArray& bytes, DayOrder order) {
    Table table;
    if (bytes.size() > kMaxBytes) {
        table.Problem = FileProblemText(FileError::Because(FileError::Why::TooLarge, {}));
        return table;
    }
    const auto decoded = Decode(bytes, table.Encoding, table.Problem);
    if (!decoded) return table;
    const QByteArray& text = *decoded;
    for (char c : text) {
        // Where char is signed, a byte of a multi-byte character is negative and would count as
        // below 0x20: 0xE9 would be -23.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F) {
            table.Problem = QStringLiteral("這不是文字檔");
            return table;
        }
    }
    const std::vector<Line> lines = SplitLines(text);

    std::vector<std::string> fields;
    std::vector<Line> sample;
    for (const Line& l : lines) {
        // Blank lines do not use up the sample, and so its first line is the first with content,
        // the only one that can be the header.
        if (Trimmed(l.Text).empty()) continue;
        sample.push_back(l);
        if (sample.size() == kSampleLines) break;
    }
    if (sample.empty()) {
        table.Problem = QStringLiteral("檔案是空的");
        return table;
    }
    table.Delimiter = FindDelimiter(sample);
    table.DecimalComma = table.Delimiter != ',';

    // The header: a first line that names a known column, or one with no date and a word.
    SplitFields(sample.front().Text, table.Delimiter, fields);
    // A copy, because `fields` is overwritten with each line split below.
    const std::vector<std::string> first = fields;
    std::vector<Role> roles(first.size(), Role::None);
    bool known = false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        roles[i] = RoleOf(first[i]);
        known = known || roles[i] != Role::None;
    }
    const bool anyDate = std::any_of(first.begin(), first.end(),
                                     [](const std::string& f) { return LooksLikeDate(f); });
    const bool anyWord = std::any_of(first.begin(), first.end(), [&](const std::string& f) {
        return !Trimmed(f).empty() && !ParseNumber(f, table.DecimalComma);
    });
    // A date also counts as a word here, since ParseNumber refuses it. Without the test for dates,
    // a file with no header would lose its first entry.
    table.Header = known || (!anyDate && anyWord);
    // Lines count from 1, so 0 matches none and no line is skipped.
    const int headerLine = table.Header ? sample.front().Number : 0;
    if (!known) std::fill(roles.begin(), roles.end(), Role::None);

    // The data sample, split once.
    std::vector<std::vector<std::string>> rows;
    for (const Line& l : sample) {
        if (l.Number == headerLine) continue;
        SplitFields(l.Text, table.Delimiter, fields);
        rows.push_back(fields);
    }
    // The widest sample line sets the width, so a column that the first line lacks can still be
    // found by its content.
    std::size_t width = first.size();
    for (const auto& r : rows) width = std::max(width, r.size());
    roles.resize(width, Role::None);

    // The first column with the role, or -1. It refers to `roles` itself and so sees the roles
    // given out further down; of two columns with the same name the first counts.
    const auto column = [&roles](Role r) {
        const auto it = std::find(roles.begin(), roles.end(), r);
        return it == roles.end() ? -1 : int(it - roles.begin());
    };
    if (!table.Header && table.Delimiter == ',' && !rows.empty()) {
        const auto logLines = std::count_if(rows.begin(), rows.end(), IsLogLine);
        // Four of five lines are enough. One match already proves a row of four fields, so indexes
        // 1 to 3 exist. The number in front gets no role, which leaves HasLog false for these
        // files.
        if (std::size_t(logLines) * 5 >= rows.size() * 4) {
            table.LogFile = true;
            roles[1] = Role::Date;
            roles[2] = Role::Height;
            roles[3] = Role::Weight;
        }
    }
    // Columns the header does not name are looked for by their content: the first that
    // reads as dates, and the next after it that reads as numbers.
    const auto share = [&rows](std::size_t c, auto test) {
        // Empty cells are left out of the count, and half of the filled ones have to pass: of 5
        // filled, 3 are needed. A column with no filled cell never passes.
        std::size_t filled = 0;
        std::size_t passed = 0;
        for (const auto& r : rows) {
            if (c >= r.size() || Trimmed(r[c]).empty()) continue;
            ++filled;
            passed += test(r[c]) ? 1 : 0;
        }
        return filled > 0 && passed * 2 >= filled;
    };
    if (column(Role::Date) < 0) {
        for (std::size_t c = 0; c < width; ++c) {
            if (roles[c] == Role::None &&
                share(c, [](const std::string& f) { return LooksLikeDate(f); })) {
                roles[c] = Role::Date;
                break;
            }
        }
    }
    if (column(Role::Date) < 0) {
        table.Problem = QStringLiteral("找不到日期欄");
        return table;
    }
    if (column(Role::Weight) < 0 && column(Role::Pounds) < 0) {
        const bool comma = table.DecimalComma;
        // The search begins after the date, so a running number in front of it is not taken for
        // the weight. A column found this way is read as kilograms.
        for (std::size_t c = std::size_t(column(Role::Date)) + 1; c < width; ++c) {
            if (roles[c] == Role::None && share(c, [comma](const std::string& f) {
                    return ParseNumber(f, comma).has_value();
                })) {
                roles[c] = Role::Weight;
                break;
            }
        }
    }
    if (column(Role::Weight) < 0 && column(Role::Pounds) < 0) {
        table.Problem = QStringLiteral("找不到體重欄");
        return table;
    }
    const int dateColumn = column(Role::Date);
    const int timeColumn = column(Role::Time);
    // With both units present, the kilograms are used and the pounds column is ignored.
    table.Pounds = column(Role::Weight) < 0;
    const int weightColumn = table.Pounds ? column(Role::Pounds) : column(Role::Weight);
    const int heightColumn = column(Role::Height);
    const int logColumn = column(Role::Log);
    table.HasLog = logColumn >= 0;
    // The list follows this order of roles, not the order in the file. The name stays empty
    // without a header or where the header line is too short to have this column.
    for (int c : {dateColumn, timeColumn, weightColumn, heightColumn, logColumn}) {
        if (c < 0) continue;
        const QString name =
            table.Header && std::size_t(c) < first.size()
                ? QString::fromUtf8(Trimmed(first[std::size_t(c)]).data(),
                                    qsizetype(Trimmed(first[std::size_t(c)]).size()))
                : QString();
        table.Columns.push_back({RoleName(roles[std::size_t(c)]), name, c});
    }

    // The day order of a/b/yyyy: a field above 12 decides it, in the file's own dates.
    DayOrder decided = order;
    bool dayFirstSeen = false;
    bool monthFirstSeen = false;
    bool open = false;
    std::vector<std::optional<DateText>> dates;
    dates.reserve(lines.size());
    for (const Line& l : lines) {
        if (l.Number == headerLine || Trimmed(l.Text).empty()) {
            // An empty place keeps `dates` in step with `lines`, as the next pass looks up
            // dates[i] for lines[i].
            dates.emplace_back();
            continue;
        }
        SplitFields(l.Text, table.Delimiter, fields);
        const auto t = std::size_t(dateColumn) < fields.size()
                           ? ParseDateText(fields[std::size_t(dateColumn)])
                           : std::nullopt;
        dates.push_back(t);
        // Equal fields say nothing about the order. 25/3/2024 proves the day first, 3/25/2024 the
        // month first, and 3/5/2024 leaves it open.
        if (t && t->Kind == DateKind::Ambiguous && t->A != t->B) {
            if (t->A > 12 && t->B <= 12) dayFirstSeen = true;
            if (t->B > 12 && t->A <= 12) monthFirstSeen = true;
            if (t->A <= 12 && t->B <= 12) open = true;
        }
    }
    if (decided == DayOrder::Unknown) {
        // Both seen: the file mixes them, and neither order reads all of it.
        if (dayFirstSeen && !monthFirstSeen) decided = DayOrder::DayFirst;
        if (monthFirstSeen && !dayFirstSeen) decided = DayOrder::MonthFirst;
        // If only the month had been seen first, `decided` would no longer be Unknown, so this is
        // true just when neither order was proved and some date needs one. A file that mixes both
        // does not ask, since no answer would read all of it.
        table.NeedsDayOrder = decided == DayOrder::Unknown && open && !dayFirstSeen;
    }

    std::vector<bool> forms(4, false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.Number == headerLine || Trimmed(l.Text).empty()) continue;
        SplitFields(l.Text, table.Delimiter, fields);
        if (Blank(fields)) continue;
        // A missing column or a short line gives an empty view. The views point into `fields` and
        // hold only until the next line is split.
        const auto field = [&fields](int c) -> std::string_view {
            return c >= 0 && std::size_t(c) < fields.size() ? Trimmed(fields[std::size_t(c)])
                                                            : std::string_view();
        };
        if (table.LogFile && field(dateColumn) == "0") continue;  // an empty entry
        const auto bad = [&](const QString& what) {
            table.Bad.push_back({l.Number, LineText(l.Number, what)});
        };
        const auto& t = dates[i];
        // Reached when the order is still open and when the file mixes both; each such line is
        // reported by itself, and dates that need no order are still read.
        if (t && t->Kind == DateKind::Ambiguous && t->A != t->B && decided == DayOrder::Unknown) {
            bad(QStringLiteral("無法判斷日期是日/月還是月/日"));
            continue;
        }
        const QDate date = t ? DateOf(*t, decided) : QDate();
        if (!date.isValid()) {
            bad(QStringLiteral("日期無法辨識"));
            continue;
        }
        Row row;
        row.Line = l.Number;
        row.Date = date;
        row.Seconds = t->Seconds;
        // A time written with the date comes before the time column. An unreadable time does not
        // refuse the line, it only leaves Seconds negative.
        if (row.Seconds < 0 && timeColumn >= 0) {
            if (const auto time = ParseTime(field(timeColumn))) row.Seconds = *time;
        }
        const auto weight = ParseNumber(field(weightColumn), table.DecimalComma);
        if (!weight || !std::isfinite(*weight)) {
            bad(QStringLiteral("體重無法辨識"));
            continue;
        }
        row.Weight = *weight;
        if (table.Pounds) {
            const double kg = *weight * kPound;
            const double tenths = kg * 10;
            // Rounded to a tenth of a kilogram before the limits are tested: 68.04 becomes 68.0,
            // and 24.96 becomes 25.0 and is accepted.
            row.Weight = std::round(tenths) / 10;
        }
        if (!(row.Weight >= kLowestWeight && row.Weight <= kHighestWeight)) {
            bad(QStringLiteral("體重 %1 不在 25 到 250 公斤之間")
                    .arg(NumberText::DoubleText(row.Weight)));
            continue;
        }
        const std::string_view heightText = field(heightColumn);
        // A missing height is no error: row.Height keeps the value it starts with.
        if (!heightText.empty()) {
            const auto height = ParseNumber(heightText, table.DecimalComma);
            if (!height || !std::isfinite(*height)) {
                bad(QStringLiteral("身高無法辨識"));
                continue;
            }
            // 0 is what an export writes for a height it does not know.
            if (*height != 0 && !(*height >= kLowestHeight && *height <= kHighestHeight)) {
                bad(QStringLiteral("身高 %1 不在 135 到 210 公分之間")
                        .arg(NumberText::DoubleText(*height)));
                continue;
            }
            row.Height = *height;
        }
        // Once there is a log column, every row needs a number of 1 or more in it; an empty cell
        // makes the line bad.
        if (logColumn >= 0) {
            const auto log = ParseLog(field(logColumn));
            if (!log) {
                bad(QStringLiteral("紀錄檔編號無法辨識"));
                continue;
            }
            row.Log = *log;
        }
        // Set only after every check, so DateForms names just the forms of accepted rows. `t` is
        // set here, because a missing date gave an invalid one above.
        forms[std::size_t(t->Kind)] = true;
        table.Rows.push_back(row);
    }
    for (std::size_t k = 0; k < forms.size(); ++k) {
        if (forms[k]) table.DateForms << DateFormName(DateKind(k), decided);
    }
    // Ok means that the columns were found, not that any row was read: Rows may be empty with
    // every line in Bad.
    table.Ok = true;
    return table;
}

// A file that cannot be read gives a table with only Problem filled in, so callers handle it just
// like a file whose content is refused.
Table ReadFile(const QString& path, DayOrder order) {
    const auto bytes = SafeFile::ReadWhole(path, kMaxBytes);
    if (!bytes) {
        Table table;
        table.Problem = FileProblemText(bytes.Error());
        return table;
    }
    return Read(*bytes, order);
}

QString FormText(const Table& table) {
    QStringList parts{table.Encoding};
    // The log format has a fixed delimiter and no header, so its name stands in for both.
    if (table.LogFile) {
        parts << QStringLiteral("紀錄檔 hwdata.csv 的格式");
    } else {
        parts << (table.Delimiter == '\t'  ? QStringLiteral("定位字元分隔")
                  : table.Delimiter == ';' ? QStringLiteral("分號分隔")
                                           : QStringLiteral("逗號分隔"));
        parts << (table.Header ? QStringLiteral("有標題列") : QStringLiteral("無標題列"));
    }
    if (table.DecimalComma) parts << QStringLiteral("小數點可為逗號");
    // Empty when no row was accepted, and then the text leaves the dates out.
    if (!table.DateForms.isEmpty()) {
        parts << QStringLiteral("日期 %1").arg(table.DateForms.join(QStringLiteral("、")));
    }
    if (table.Pounds) parts << QStringLiteral("體重由磅換算為公斤");
    return parts.join(QStringLiteral("，"));
}

QStringList ColumnTexts(const Table& table) {
    QStringList texts;
    for (const Column& c : table.Columns) {
        // Index counts from 0 and is shown from 1. A column without a header name is described by
        // its role and place alone.
        texts << (c.Name.isEmpty()
                      ? QStringLiteral("%1：第 %2 欄").arg(c.Role).arg(c.Index + 1)
                      : QStringLiteral("%1：%2（第 %3 欄）").arg(c.Role, c.Name).arg(c.Index + 1));
    }
    return texts;
}

}  // namespace WeightTable
