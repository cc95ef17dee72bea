// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "common/NumberText.h"
#include "common/Rounding.h"
#include "common/SafeFile.h"

namespace {

constexpr std::string_view kHeader = "date,height_cm,weight_kg,log";
constexpr int kFields = 4;
// The history's bounds: wider than the main window's input rule, so that old hand-kept data
// still fits, and narrow enough that no value makes the chart's scale meaningless.
constexpr double kLowestHeight = 50;
constexpr double kHighestHeight = 300;
constexpr double kLowestWeight = 1;
constexpr double kHighestWeight = 500;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A spreadsheet that saves the file back may put quotes around a field.
std::string_view Unquoted(std::string_view field) {
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        return field.substr(1, field.size() - 2);
    }
    return field;
}

// The fields between the commas; false when there are not exactly kFields of them.
bool SplitFields(std::string_view line, std::string_view (&fields)[kFields], char delimiter = ',') {
    // A plain loop: the fields are a few bytes each.
    int n = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != delimiter) continue;
        if (n == kFields - 1) return false;
        fields[n++] = Unquoted(line.substr(start, i - start));
        start = i + 1;
    }
    if (n != kFields - 1) return false;
    fields[n] = Unquoted(line.substr(start));
    return true;
}

int Digits(std::string_view text) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

// The days of one month at a time: consecutive lines are mostly in the same month.
class DayCache {
public:
    std::optional<QDate> Date(int year, int month, int day) {
        if (year != m_year || month != m_month) {
            if (year < 1 || month < 1 || month > 12) return std::nullopt;
            const QDate first(year, month, 1);
            m_year = year;
            m_month = month;
            m_first = first.toJulianDay();
            m_days = first.daysInMonth();
        }
        if (day < 1 || day > m_days) return std::nullopt;
        return QDate::fromJulianDay(m_first + day - 1);
    }

private:
    int m_year = 0;
    int m_month = 0;
    qint64 m_first = 0;
    int m_days = 0;
};

// The plain decimal that the log's number-to-text form writes, and a sign: no blanks, no
// exponent, nothing after the number. Infinity is written as a long row of digits and reads
// back as itself, so every number the writer puts down is read here.
std::optional<double> ParseNumber(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    std::size_t digits = 0;
    std::size_t fraction = 0;  // digits after the point
    bool point = false;
    std::uint64_t mantissa = 0;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            ++digits;
            fraction += point ? 1 : 0;
            if (digits <= 19) mantissa = mantissa * 10 + std::uint64_t(c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    // Up to 2^53 and 10^22 both are exact, so one division is the correctly rounded value,
    // the one from_chars gives (Clinger's fast path); anything longer goes the long way.
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits <= 15 && fraction <= 22) {
        const double value = double(mantissa) / kTens[fraction];
        if (value == 0) return 0.0;  // never -0
        return negative ? -value : value;
    }
    return NumberText::ParseLeadingNumber(text);
}

// Log numbers are counted from 1: 0, a sign, a fraction or more than nine digits is not one
// the program writes, so the line is refused rather than guessed.
std::optional<int> ParseLog(std::string_view text) {
    // A spreadsheet may write 1 as 1.0.
    if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
        if (point == 0 || text.substr(point + 1).find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
        text = text.substr(0, point);
    }
    if (text.empty() || text.size() > 9) return std::nullopt;
    if (!std::all_of(text.cbegin(), text.cend(), IsDigit)) return std::nullopt;
    const int log = Digits(text);
    if (log < 1 || log > kMaxLog) return std::nullopt;
    return log;
}

QString LineProblem(int line, const QString& what) {
    return QStringLiteral("第 %1 行%2").arg(line).arg(what);
}

HistoryRead Refused(int line, const QString& what) {
    HistoryRead read;
    read.BadLine = line;
    read.Problem = LineProblem(line, what);
    return read;
}

// What the file's four digits of year can hold.
bool Writable(const QDate& date) {
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

bool Earlier(const HistoryEntry& a, const HistoryEntry& b) {
    return std::pair(a.Date, a.Log) < std::pair(b.Date, b.Log);
}

bool SameDay(const HistoryEntry& a, const HistoryEntry& b) {
    return a.Date == b.Date && a.Log == b.Log;
}

// In date order, then log; a file that is already so (the usual case) costs one pass.
template <typename Range, typename Less>
void SortIfNeeded(Range& range, Less less) {
    if (!std::is_sorted(range.begin(), range.end(), less)) {
        std::stable_sort(range.begin(), range.end(), less);
    }
}

// The texts of the weights written last: a history's weights are a few hundred values.
class WeightTexts {
public:
    const QByteArray& Of(float weight) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &weight, sizeof bits);
        Slot& slot = m_slots[(bits * 2654435761u) >> (32 - kBits)];
        if (!slot.Used || slot.Bits != bits) slot = {true, bits, NumberText::FormatSingle(weight)};
        return slot.Text;
    }

private:
    static constexpr int kBits = 12;
    struct Slot {
        bool Used = false;
        std::uint32_t Bits = 0;
        QByteArray Text;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(std::size_t(1) << kBits);
};

// The digits of a date, a month at a time.
class DateTexts {
public:
    // "yyyy-mm-dd" at `out`.
    void Write(char* out, const QDate& date) {
        const qint64 day = date.toJulianDay();
        if (day < m_first || day >= m_first + m_days) {
            int year = 0;
            int month = 0;
            int dayOfMonth = 0;
            date.getDate(&year, &month, &dayOfMonth);
            m_first = day - dayOfMonth + 1;
            m_days = date.daysInMonth();
            Put(m_month, year, 4);
            m_month[4] = '-';
            Put(m_month + 5, month, 2);
            m_month[7] = '-';
        }
        std::memcpy(out, m_month, 8);
        Put(out + 8, int(day - m_first) + 1, 2);
    }

private:
    static void Put(char* out, int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = char('0' + value % 10);
            value /= 10;
        }
    }
    qint64 m_first = 0;
    int m_days = 0;
    char m_month[8] = {};
};

// The header, in the plain form or as a European spreadsheet saves it back: semicolons
// between the fields, commas as decimal points.
std::optional<char> HeaderDelimiter(std::string_view header) {
    if (header.substr(0, 3) == "\xEF\xBB\xBF") header.remove_prefix(3);
    for (const char delimiter : {',', ';'}) {
        std::string_view f[kFields];
        if (SplitFields(header, f, delimiter) && f[0] == "date" && f[1] == "height_cm" &&
            f[2] == "weight_kg" && f[3] == "log") {
            return delimiter;
        }
    }
    return std::nullopt;
}

// A spreadsheet writes a date back as yyyy/mm/dd, yyyy/m/d or yyyy-m-d, perhaps with a
// midnight time; the plain form is read first, at once.
std::optional<QDate> ParseLenientDate(std::string_view text, DayCache& days) {
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) digits = digits && IsDigit(text[std::size_t(i)]);
        if (digits) {
            return days.Date(Digits(text.substr(0, 4)), Digits(text.substr(5, 2)),
                             Digits(text.substr(8, 2)));
        }
    }
    for (std::string_view midnight : {" 00:00:00", " 00:00", "T00:00:00", "T00:00"}) {
        if (text.size() > midnight.size() && text.ends_with(midnight)) {
            text.remove_suffix(midnight.size());
            break;
        }
    }
    if (text.size() < 8 || text.size() > 10 || (text[4] != '-' && text[4] != '/'))
        return std::nullopt;
    const char separator = text[4];
    const std::size_t second = text.find(separator, 5);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view year = text.substr(0, 4);
    const std::string_view month = text.substr(5, second - 5);
    const std::string_view day = text.substr(second + 1);
    for (std::string_view part : {year, month, day}) {
        if (part.empty() || !std::all_of(part.begin(), part.end(), IsDigit)) return std::nullopt;
    }
    if (month.size() > 2 || day.size() > 2) return std::nullopt;
    return days.Date(Digits(year), Digits(month), Digits(day));
}

// A line in the plain form, in one pass; nullopt for anything else, which the general
// reading then reads or names.
std::optional<HistoryEntry> PlainLine(std::string_view text, DayCache& days,
                                      std::string_view& lastHeightText,
                                      std::optional<double>& lastHeight) {
    if (text.size() < 17 || text[4] != '-' || text[7] != '-' || text[10] != ',') {
        return std::nullopt;
    }
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!IsDigit(text[std::size_t(i)])) return std::nullopt;
    }
    const auto date =
        days.Date(Digits(text.substr(0, 4)), Digits(text.substr(5, 2)), Digits(text.substr(8, 2)));
    if (!date) return std::nullopt;
    std::size_t at = 11;
    const auto field = [&text, &at]() {
        const std::size_t from = at;
        while (at < text.size() && text[at] != ',') ++at;
        const std::string_view f = text.substr(from, at - from);
        ++at;
        return f;
    };
    const std::string_view heightText = field();
    if (heightText.empty() || at >= text.size()) return std::nullopt;
    if (heightText != lastHeightText || !lastHeight) {
        const auto height = ParseNumber(heightText);
        if (!height) return std::nullopt;
        lastHeightText = heightText;
        lastHeight = height;
    }
    const std::string_view weightText = field();
    if (at >= text.size()) return std::nullopt;
    const auto weight = ParseNumber(weightText);
    const std::string_view logText = text.substr(at);
    if (!weight || logText.empty() || logText.size() > 9) return std::nullopt;
    int log = 0;
    for (char c : logText) {
        if (!IsDigit(c)) return std::nullopt;
        log = log * 10 + (c - '0');
    }
    if (log < 1 || !HistoryWeighing(*lastHeight, *weight)) return std::nullopt;
    return HistoryEntry{*date, *lastHeight, Rounding::ToSingle(*weight), log};
}

// Runs job(i) for each i below `count` side by side: job(0) on this thread, the others on
// threads of their own (on this one too when no thread can be started).
template <typename Job>
void SideBySide(std::size_t count, const Job& job) {
    std::vector<std::thread> threads;
    std::vector<std::size_t> here{0};
    for (std::size_t i = 1; i < count; ++i) {
        try {
            threads.emplace_back(job, i);
        } catch (const std::system_error&) {
            here.push_back(i);
        }
    }
    for (const std::size_t i : here) job(i);
    for (std::thread& t : threads) t.join();
}

// Asks the system at once for the memory pages of bytes [from, to) of the `size` bytes at
// `block`, where it can; their content stays as it is.
void Populate(const void* block, std::size_t size, std::size_t from, std::size_t to) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = std::uintptr_t(block);
    // Whole pages of the block only; an older kernel refuses the advice, which changes nothing.
    const std::uintptr_t low =
        std::max((start + page - 1) / page * page, (start + from) / page * page);
    const std::uintptr_t high =
        std::min((start + size) / page * page, (start + to + page - 1) / page * page);
    if (high > low) madvise(reinterpret_cast<void*>(low), high - low, MADV_POPULATE_WRITE);
#else
    (void)block, (void)size, (void)from, (void)to;
#endif
}

// The next line of `all` from `at`, and where the one after it starts: at LF (a CR before it
// dropped), or with `everyEnd` at CR, LF or CR LF.
std::string_view NextLine(std::string_view all, std::size_t& at, bool everyEnd) {
    const std::size_t end = everyEnd ? all.find_first_of("\r\n", at) : all.find('\n', at);
    std::string_view line =
        all.substr(at, end == std::string_view::npos ? all.size() - at : end - at);
    if (end == std::string_view::npos) {
        at = all.size();
    } else {
        at = end + 1;
        if (everyEnd && all[end] == '\r' && at < all.size() && all[at] == '\n') ++at;
    }
    if (!everyEnd && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Where the first line that starts at `from` (at least 1) or after it starts, as NextLine
// steps: all.size() when none does.
std::size_t LineStartFrom(std::string_view all, std::size_t from, bool everyEnd) {
    const std::size_t end =
        everyEnd ? all.find_first_of("\r\n", from - 1) : all.find('\n', from - 1);
    if (end == std::string_view::npos) return all.size();
    if (everyEnd && all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n')
        return end + 2;
    return end + 1;
}

// What the lines of one part of the file gave: the entries up to the first line that is not
// one.
struct LinesRead {
    std::vector<HistoryEntry> Entries;
    bool Sorted = true;     // Entries are in date order, then log
    bool Refused = false;   // the line after the last entry is not an entry
    QString What;           // why, when Refused
    bool CrInside = false;  // that line holds a CR
};

// The lines that start from `from` up to `to` (a line start, or the end of the content),
// with room for `room` entries. Each part keeps its own caches, and its own result until it
// is done (results side by side in one array share cache lines), so that parts can be read
// side by side.
LinesRead ReadLines(std::string_view all, std::size_t from, std::size_t to, bool everyEnd,
                    char delimiter, std::size_t room) {
    LinesRead out;
    const bool decimalComma = delimiter == ';';
    std::vector<HistoryEntry>& entries = out.Entries;
    entries.reserve(room);
    DayCache days;
    // One person's height rarely changes: the last text is read once.
    std::string_view lastHeightText;
    std::optional<double> lastHeight;
    char comma[64];
    const auto number = [&](std::string_view text) -> std::optional<double> {
        if (decimalComma && text.size() <= sizeof comma) {
            const std::size_t c = text.find(',');
            if (c != std::string_view::npos) {
                std::memcpy(comma, text.data(), text.size());
                comma[c] = '.';
                return ParseNumber(std::string_view(comma, text.size()));
            }
        }
        return ParseNumber(text);
    };
    bool& sorted = out.Sorted;
    std::size_t at = from;
    while (at < to) {
        const std::string_view text = NextLine(all, at, everyEnd);
        if (!decimalComma) {
            if (const auto e = PlainLine(text, days, lastHeightText, lastHeight)) {
                if (!entries.empty() && sorted && Earlier(*e, entries.back())) sorted = false;
                entries.push_back(*e);
                continue;
            }
        }
        QString& badWhat = out.What;
        std::string_view f[kFields];
        if (!SplitFields(text, f, delimiter)) {
            badWhat = QStringLiteral("應有 %1 個欄位").arg(kFields);
        } else {
            const auto date = ParseLenientDate(f[0], days);
            if (f[1] != lastHeightText || lastHeightText.empty()) {
                lastHeightText = f[1];
                lastHeight = number(f[1]);
            }
            const auto height = lastHeight;
            const auto weight = number(f[2]);
            const auto log = ParseLog(f[3]);
            if (!date) {
                badWhat = QStringLiteral("的日期格式不正確");
            } else if (!height || !weight) {
                badWhat = QStringLiteral("的身高或體重格式不正確");
            } else if (!HistoryWeighing(*height, kLowestWeight)) {
                badWhat = QStringLiteral("的身高不在 50 至 300 公分之間");
            } else if (!HistoryWeighing(kLowestHeight, *weight)) {
                badWhat = QStringLiteral("的體重不在 1 至 500 公斤之間");
            } else if (!log) {
                badWhat = QStringLiteral("的紀錄檔編號格式不正確");
            } else {
                const HistoryEntry e{*date, *height, Rounding::ToSingle(*weight), *log};
                if (!entries.empty() && sorted && Earlier(e, entries.back())) sorted = false;
                entries.push_back(e);
                continue;
            }
        }
        out.Refused = true;
        out.CrInside = text.find('\r') != std::string_view::npos;
        return out;
    }
    return out;
}

// The entries of the file's lines; nullopt when `everyEnd` is false and a line holds a CR,
// which only a file with mixed line ends has: it is then read again with every end. The
// lines are read in parts side by side, split at the first line start from each cut.
std::optional<HistoryRead> ReadEntries(std::string_view all, bool everyEnd,
                                       const std::vector<std::size_t>& cuts) {
    HistoryRead read;
    std::size_t at = 0;
    // Empty lines at the end are what a spreadsheet may leave; anywhere else one is refused.
    std::string_view rest = all;
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
    if (rest.empty()) {
        read.Ok = true;
        return read;
    }
    const std::size_t contentEnd = rest.size();

    const std::optional<char> delimiter = HeaderDelimiter(NextLine(all, at, everyEnd));
    if (!delimiter) {
        return Refused(1, QStringLiteral("應為標題列 %1")
                              .arg(QLatin1String(kHeader.data(), qsizetype(kHeader.size()))));
    }

    std::vector<std::size_t> starts{at};
    for (const std::size_t cut : cuts) {
        const std::size_t start = LineStartFrom(all, std::max(cut, starts.back() + 1), everyEnd);
        if (start >= contentEnd) break;
        starts.push_back(start);
    }
    std::vector<LinesRead> parts(starts.size());
    const auto readPart = [&](std::size_t i) {
        const std::size_t to = i + 1 < starts.size() ? starts[i + 1] : contentEnd;
        // A daily line takes some 23 bytes. The first part's room is for the whole file, so
        // that the others are only appended to it.
        const std::size_t room = (i == 0 ? all.size() : to - starts[i]) / 22 + 1;
        LinesRead& part = parts[i];
        part = ReadLines(all, starts[i], to, everyEnd, *delimiter, room);
        if (i > 0 || starts.size() == 1 || part.Refused) return;
        // While the other parts are read: the fresh pages their entries will take, for as many
        // entries as the first part's lines foretell, asked for at once rather than faulted in
        // one by one as they are appended.
        const std::size_t own = part.Entries.size();
        const std::size_t foretold = own * (contentEnd - starts[0]) / (to - starts[0]);
        const std::size_t bytes = part.Entries.capacity() * sizeof(HistoryEntry);
        Populate(part.Entries.data(), bytes, own * sizeof(HistoryEntry),
                 std::min(foretold * sizeof(HistoryEntry), bytes));
    };
    SideBySide(parts.size(), readPart);

    // The parts up to the first refused line count, as if read in one pass.
    std::size_t counted = 0;
    std::size_t total = 0;
    bool sorted = true;
    for (; counted < parts.size(); ++counted) {
        total += parts[counted].Entries.size();
        sorted = sorted && parts[counted].Sorted;
        if (parts[counted].Refused) break;
    }
    const LinesRead* refused = counted < parts.size() ? &parts[counted] : nullptr;
    // A CR inside a line reads as no field: only a file with mixed line ends has one.
    if (refused && !everyEnd && refused->CrInside) return std::nullopt;
    const std::size_t joined = std::min(counted + 1, parts.size());
    std::vector<HistoryEntry>& entries = read.Entries;
    entries = std::move(parts[0].Entries);
    entries.reserve(total);
    for (std::size_t i = 1; i < joined; ++i) {
        const std::vector<HistoryEntry>& part = parts[i].Entries;
        if (part.empty()) continue;
        if (!entries.empty() && Earlier(part.front(), entries.back())) sorted = false;
        entries.insert(entries.end(), part.begin(), part.end());
    }
    // Every line before the refused one is an entry: entry i is on line i + 2.
    int badLine = refused ? int(total) + 2 : 0;
    QString badWhat = refused ? refused->What : QString();
    // The same day twice within one log: the first such line in the file is the one named,
    // unless a line before it is not an entry at all. Entry i is on line i + 2.
    const auto duplicate = [&](int later) {
        if (badLine == 0 || later < badLine) {
            badLine = later;
            badWhat = QStringLiteral("的日期在同一個紀錄檔中重複");
        }
    };
    if (sorted) {
        for (std::size_t i = 1; i < entries.size(); ++i) {
            if (SameDay(entries[i - 1], entries[i])) {
                duplicate(int(i) + 2);
                break;
            }
        }
    } else {
        // A file sorted by another column in a spreadsheet still holds every entry: it is
        // read in date order, and the next save writes it back so.
        std::vector<std::uint32_t> order(entries.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
        std::stable_sort(order.begin(), order.end(), [&entries](std::uint32_t a, std::uint32_t b) {
            return Earlier(entries[a], entries[b]);
        });
        for (std::size_t i = 1; i < order.size(); ++i) {
            if (SameDay(entries[order[i - 1]], entries[order[i]])) duplicate(int(order[i]) + 2);
        }
        if (badLine == 0) {
            std::vector<HistoryEntry> inOrder;
            inOrder.reserve(entries.size());
            for (std::uint32_t i : order) inOrder.push_back(entries[i]);
            entries = std::move(inOrder);
        }
    }
    if (badLine != 0) return Refused(badLine, badWhat);
    read.Ok = true;
    return read;
}

}  // namespace

bool HistoryWeighing(double height, double weight) {
    // Written so that NaN fails.
    return height >= kLowestHeight && height <= kHighestHeight && weight >= kLowestWeight &&
           weight <= kHighestWeight;
}

int HistoryRead::CurrentLog() const {
    int log = 1;
    for (const HistoryEntry& e : Entries) log = std::max(log, e.Log);
    return log;
}

int CurrentLogOf(const std::vector<HistoryEntry>& history,
                 const std::vector<HistoryEntry>& logged) {
    int highest = 0;
    for (const HistoryEntry& e : history) highest = std::max(highest, e.Log);
    if (logged.empty()) return std::max(highest, 1);
    const bool ordered = std::is_sorted(history.begin(), history.end(), Earlier);
    int known = 0;
    for (const HistoryEntry& e : logged) {
        const auto same = [&e](const HistoryEntry& h) {
            return h.Date == e.Date && h.Height == e.Height && h.Weight == e.Weight;
        };
        if (ordered) {
            // By date, then log: the entries of that date lie together, the highest log last.
            auto at =
                std::lower_bound(history.begin(), history.end(), e.Date,
                                 [](const HistoryEntry& h, const QDate& d) { return h.Date < d; });
            for (; at != history.end() && at->Date == e.Date; ++at) {
                if (same(*at)) known = std::max(known, at->Log);
            }
        } else {
            for (const HistoryEntry& h : history) {
                if (same(h)) known = std::max(known, h.Log);
            }
        }
    }
    if (known != 0) return known;
    if (highest == 0) return 1;
    // None of its days reached the history (its saves failed or were cut off). Never another
    // person's entries under an older log: the log's first day is told apart from the
    // highest log's last by the rule that asks for a new log.
    const auto first = std::min_element(
        logged.begin(), logged.end(),
        [](const HistoryEntry& a, const HistoryEntry& b) { return a.Date < b.Date; });
    const HistoryEntry* last = nullptr;
    for (const HistoryEntry& e : history) {
        if (e.Log == highest && (!last || last->Date < e.Date)) last = &e;
    }
    return AnotherPerson(last->Height, first->Height) ? highest + 1 : highest;
}

HistoryRead ReadHistory(const QString& path) {
    HistoryRead read;
    if (SafeFile::Probe(path) == SafeFile::Kind::Missing) {
        read.Ok = true;
        return read;
    }
    // The byte bound of every file of the program: a daily line takes some 25 bytes, so
    // 4 MiB holds over four centuries of daily entries (fifty years take about 420 KiB), and
    // a save never writes more, so whatever is saved reads back.
    const auto bytes = SafeFile::ReadWhole(path, SafeFile::kMaxReadBytes);
    if (!bytes) {
        read.Error = bytes.Error();
        read.Problem = FileProblemText(bytes.Error());
        return read;
    }
    const std::string_view all(bytes->constData(), std::size_t(bytes->size()));
    // A large file is read in a few parts side by side; below half a MiB one pass is as
    // quick, the threads' start costing what the parts save.
    constexpr std::size_t kPartedBytes = 512 * 1024;
    constexpr unsigned kMostParts = 4;
    std::vector<std::size_t> cuts;
    if (all.size() >= kPartedBytes) {
        const std::size_t parts = std::clamp(std::thread::hardware_concurrency(), 1u, kMostParts);
        for (std::size_t i = 1; i < parts; ++i) cuts.push_back(all.size() / parts * i);
    }
    return ReadHistoryBytes(all, cuts);
}

HistoryRead ReadHistoryBytes(std::string_view all, const std::vector<std::size_t>& cuts) {
    // Lines end in LF or CR LF, as the program and most tools write them; a file with lone
    // CRs (an old Mac spreadsheet) is read line by line at every CR.
    const std::size_t firstCr = all.find('\r');
    const bool loneCr = firstCr != std::string_view::npos &&
                        (firstCr + 1 == all.size() || all[firstCr + 1] != '\n');
    if (!loneCr) {
        if (auto fast = ReadEntries(all, false, cuts)) return std::move(*fast);
    }
    return std::move(*ReadEntries(all, true, cuts));
}

QByteArray HistoryBytes(const std::vector<HistoryEntry>& entries) {
    // Mostly in order already: then the entries are written as they are.
    const bool sorted = std::is_sorted(entries.begin(), entries.end(), Earlier);
    std::vector<const HistoryEntry*> ordered;
    if (!sorted) {
        ordered.reserve(entries.size());
        for (const HistoryEntry& e : entries) ordered.push_back(&e);
        std::stable_sort(
            ordered.begin(), ordered.end(),
            [](const HistoryEntry* a, const HistoryEntry* b) { return Earlier(*a, *b); });
    }

    // One person's height rarely changes: the text of the last height is kept.
    double lastHeight = 0;
    QByteArray lastHeightText;
    bool haveHeight = false;
    WeightTexts weights;
    DateTexts dates;

    QByteArray bytes;
    qsizetype used = 0;
    bytes.resize(qsizetype(entries.size() + 1) * 28 + 64);
    const auto room = [&bytes, &used](qsizetype more) {
        if (used + more > bytes.size()) bytes.resize(std::max(bytes.size() * 2, used + more));
        return bytes.data() + used;
    };
    const auto put = [&](const char* data, qsizetype size) {
        std::memcpy(room(size), data, std::size_t(size));
        used += size;
    };
    put(kHeader.data(), qsizetype(kHeader.size()));
    put("\r\n", 2);
    const auto write = [&](const HistoryEntry& e) {
        // NaN equals nothing, so it is formatted each time (as 0, like every number the form
        // cannot hold).
        if (!haveHeight || !(e.Height == lastHeight)) {
            lastHeight = e.Height;
            lastHeightText = NumberText::FormatDouble(e.Height);
            haveHeight = true;
        }
        const QByteArray& weight = weights.Of(e.Weight);
        char log[16];
        const auto logEnd = std::to_chars(log, log + sizeof log, e.Log).ptr;
        const qsizetype size =
            10 + 1 + lastHeightText.size() + 1 + weight.size() + 1 + qsizetype(logEnd - log) + 2;
        char* out = room(size);
        dates.Write(out, e.Date);
        out += 10;
        *out++ = ',';
        std::memcpy(out, lastHeightText.constData(), std::size_t(lastHeightText.size()));
        out += lastHeightText.size();
        *out++ = ',';
        std::memcpy(out, weight.constData(), std::size_t(weight.size()));
        out += weight.size();
        *out++ = ',';
        std::memcpy(out, log, std::size_t(logEnd - log));
        out += logEnd - log;
        *out++ = '\r';
        *out++ = '\n';
        used += size;
    };
    if (sorted) {
        for (const HistoryEntry& e : entries) write(e);
    } else {
        for (const HistoryEntry* e : ordered) write(*e);
    }
    bytes.resize(used);
    return bytes;
}

std::vector<HistoryEntry> MergeHistory(std::vector<HistoryEntry> history,
                                       const std::vector<HistoryEntry>& added) {
    SortIfNeeded(history, Earlier);
    const auto held = std::size_t(history.size());
    // A logged day that the history holds with another weight was edited in hwdata.csv by
    // hand or recorded again there: the history keeps what it recorded first.
    for (const HistoryEntry& e : added) {
        const auto old = history.begin() + std::ptrdiff_t(held);
        const auto at = std::lower_bound(history.begin(), old, e, Earlier);
        if (at != old && SameDay(*at, e)) continue;
        if (std::any_of(old, history.end(), [&e](const HistoryEntry& n) { return SameDay(n, e); }))
            continue;
        history.push_back(e);
    }
    const auto middle = history.begin() + std::ptrdiff_t(held);
    std::stable_sort(middle, history.end(), Earlier);
    std::inplace_merge(history.begin(), middle, history.end(), Earlier);
    return history;
}

namespace {

// The history as read, with the logged entries it lacks merged in under their log.
struct Merged {
    HistorySave Refusal;  // Problem set when the history is left as it was
    std::vector<HistoryEntry> Entries;
    std::size_t Held = 0;  // how many entries the file held
    int Current = 1;       // the log of hwdata.csv
    WaitingDays Waiting;   // hwpending.csv's days, merged in too
};

// `first`, when given, is today's entry: a log with no weighing yet starts with it.
Merged MergeLogged(const std::vector<HistoryEntry>& loggedDays, const QString& path,
                   const HistoryEntry* first = nullptr,
                   std::vector<HistoryEntry>* known = nullptr) {
    Merged merged;
    HistoryRead read;
    if (known) {
        read.Ok = true;
        read.Entries = std::move(*known);
    } else {
        read = ReadHistory(path);
    }
    if (!read.Ok) {
        merged.Refusal.BadLine = read.BadLine;
        merged.Refusal.Problem = read.Problem;
        return merged;
    }
    std::vector<HistoryEntry> logged;
    // A log date before year 1 (an edited "-001/01/01") has no place in the file's form; an
    // empty, zero or unreadable number is no weighing.
    for (const HistoryEntry& e : loggedDays) {
        if (Writable(e.Date) && HistoryWeighing(e.Height, double(e.Weight))) logged.push_back(e);
    }
    // Each entry under the log that hwdata.csv holds, not simply the highest number.
    // An empty hwdata.csv (removed, or a second folder sharing the history) says nothing of
    // its person: today's entry does, by the same rule, so a new person is not filed under
    // the last person's log.
    merged.Current = CurrentLogOf(
        read.Entries, logged.empty() && first ? std::vector<HistoryEntry>{*first} : logged);
    // Only an edited file comes here; a log number past the bound could not be read back.
    if (merged.Current > kMaxLog) {
        merged.Refusal.Problem = QStringLiteral("紀錄檔編號已達上限 %1").arg(kMaxLog);
        return merged;
    }
    for (HistoryEntry& e : logged) e.Log = merged.Current;
    merged.Waiting = TakeWaiting(read.Entries, logged, path);
    logged.insert(logged.end(), merged.Waiting.Entries.begin(), merged.Waiting.Entries.end());
    merged.Held = read.Entries.size();
    merged.Entries = MergeHistory(std::move(read.Entries), logged);
    return merged;
}

HistorySave Write(const std::vector<HistoryEntry>& entries, const QString& path,
                  const QString& modeOf) {
    HistorySave save;
    const QByteArray bytes = HistoryBytes(entries);
    // Never written when it could not be read back.
    if (bytes.size() > SafeFile::kMaxReadBytes) {
        save.Problem = FileProblemText(FileError::Because(FileError::Why::WouldBeTooLarge, path));
        return save;
    }
    if (const FileResult written = SafeFile::WriteWhole(path, bytes, modeOf); !written) {
        save.Problem = FileProblemText(written.Error());
        return save;
    }
    save.Ok = true;
    return save;
}

// A save that took the waiting days in: they are in the history now, so their file goes.
HistorySave Finish(HistorySave save, const Merged& merged, const QString& path) {
    if (!save.Ok || !merged.Waiting.Present) return save;
    ClearWaiting(path);
    save.KeptWaiting = merged.Waiting.Kept;
    return save;
}

QString Figures(double height, float weight) {
    return QStringLiteral("身高 %1 公分，體重 %2 公斤")
        .arg(QString::fromLatin1(NumberText::FormatDouble(height)),
             QString::fromLatin1(NumberText::FormatSingle(weight)));
}

}  // namespace

QString WaitingPathOf(const QString& historyPath) {
    const QString folder = QFileInfo(historyPath).path();
    return folder == QStringLiteral(".") ? kWaitingFile : folder + QLatin1Char('/') + kWaitingFile;
}

HistorySave KeepWaiting(const std::vector<HistoryEntry>& dropped,
                        const std::vector<HistoryEntry>& logged, const QString& historyPath,
                        const QString& modeOf) {
    const QString waitingPath = WaitingPathOf(historyPath);
    HistoryRead waiting = ReadHistory(waitingPath);
    if (!waiting.Ok) return {false, waiting.BadLine, waiting.Problem, {}, {}, {}};
    // A history that cannot be read cannot tell the log: the days waiting already are this
    // log's older days, and the next save tells it again with the history (TakeWaiting).
    const HistoryRead history = ReadHistory(historyPath);
    const int log = CurrentLogOf(history.Ok ? history.Entries : waiting.Entries, logged);
    if (log > kMaxLog)
        return {false, 0, QStringLiteral("紀錄檔編號已達上限 %1").arg(kMaxLog), {}, {}, {}};
    std::vector<HistoryEntry> added;
    for (HistoryEntry e : dropped) {
        if (!Writable(e.Date) || !HistoryWeighing(e.Height, double(e.Weight))) continue;
        e.Log = log;
        added.push_back(e);
    }
    const std::size_t held = waiting.Entries.size();
    const std::vector<HistoryEntry> entries = MergeHistory(std::move(waiting.Entries), added);
    // Waiting already (a recording refused after this step, then made again).
    if (entries.size() == held) return {true, 0, {}, {}, {}, {}};
    return Write(entries, waitingPath, modeOf);
}

WaitingDays TakeWaiting(const std::vector<HistoryEntry>& history,
                        const std::vector<HistoryEntry>& logged, const QString& historyPath) {
    WaitingDays days;
    const QString waitingPath = WaitingPathOf(historyPath);
    if (SafeFile::Probe(waitingPath) == SafeFile::Kind::Missing) return days;
    HistoryRead read = ReadHistory(waitingPath);
    if (!read.Ok) {
        days.Problem = read.Problem;
        return days;
    }
    // They left hwdata.csv while the history could not be read, so the log they were told
    // then may be a guess: told again here, as hwdata.csv's older days.
    std::vector<HistoryEntry> ofLog = logged;
    ofLog.insert(ofLog.end(), read.Entries.begin(), read.Entries.end());
    const int log = CurrentLogOf(history, ofLog);
    if (log > kMaxLog) {
        days.Problem = QStringLiteral("紀錄檔編號已達上限 %1").arg(kMaxLog);
        return days;
    }
    for (HistoryEntry& e : read.Entries) {
        e.Log = log;
        const auto held = std::find_if(history.begin(), history.end(),
                                       [&e](const HistoryEntry& h) { return SameDay(h, e); });
        if (held != history.end() && (held->Height != e.Height || held->Weight != e.Weight))
            days.Kept.push_back({*held, e});
    }
    days.Present = true;
    days.Entries = std::move(read.Entries);
    return days;
}

void ClearWaiting(const QString& historyPath) {
    QFile::remove(WaitingPathOf(historyPath));
}

QString WaitingKeptText(const std::vector<WaitingKept>& kept) {
    QStringList lines;
    for (const WaitingKept& k : kept) {
        lines << QStringLiteral(
                     "歷史紀錄檔 hwhistory.csv 已有 %1 的紀錄（%2），維持原值!!\r\n"
                     "暫存檔 %3 中同一天的資料（%4）未存入歷史紀錄。")
                     .arg(k.Held.Date.toString(QStringLiteral("yyyy/MM/dd")),
                          Figures(k.Held.Height, k.Held.Weight), kWaitingFile,
                          Figures(k.Waiting.Height, k.Waiting.Weight));
    }
    return lines.join(QStringLiteral("\r\n"));
}

HistorySave KeepLoggedInHistory(const std::vector<HistoryEntry>& logged, const QString& path,
                                const QString& modeOf) {
    Merged merged = MergeLogged(logged, path);
    if (!merged.Refusal.Problem.isEmpty()) return merged.Refusal;
    // Nothing lacking: the file is not touched.
    HistorySave save{true, 0, {}, {}, {}, {}};
    if (merged.Entries.size() != merged.Held) save = Write(merged.Entries, path, modeOf);
    save = Finish(save, merged, path);
    if (save.Ok) save.Entries = std::move(merged.Entries);
    return save;
}

HistorySave UpdateHistory(const HistoryUpdate& update, const QString& path, const QString& modeOf,
                          std::vector<HistoryEntry>* known) {
    if (!Writable(update.Today.Date)) {
        // The history is read first all the same, so that an unreadable one names its line.
        const HistoryRead read = ReadHistory(path);
        if (!read.Ok) return {false, read.BadLine, read.Problem, {}, {}, {}};
        return {false, 0, QStringLiteral("今天的日期不在 1 至 9999 年之間"), {}, {}, {}};
    }
    Merged merged = MergeLogged(update.Logged, path, &update.Today, known);
    if (!merged.Refusal.Problem.isEmpty()) return merged.Refusal;
    std::vector<HistoryEntry>& entries = merged.Entries;

    int highest = 0;
    for (const HistoryEntry& e : entries) highest = std::max(highest, e.Log);
    HistoryEntry today = update.Today;
    // The first log of an empty history is log 1, even when it starts with a new log.
    today.Log = update.NewLog ? std::max(highest + 1, 1) : merged.Current;
    if (today.Log > kMaxLog) {
        return {false, 0, QStringLiteral("紀錄檔編號已達上限 %1").arg(kMaxLog), {}, {}, {}};
    }
    // The day is there already only when hwdata.csv was removed or edited since, or a second
    // folder shares the history: what the history recorded stays, and the user hears of it.
    std::optional<HistoryEntry> kept;
    const auto at = std::lower_bound(entries.begin(), entries.end(), today, Earlier);
    if (at != entries.end() && SameDay(*at, today)) {
        if (at->Height != today.Height || at->Weight != today.Weight) kept = *at;
    } else {
        entries.insert(at, today);
    }
    HistorySave save = entries.size() == merged.Held ? HistorySave{true, 0, {}, {}, {}, {}}
                                                     : Write(entries, path, modeOf);
    if (save.Ok) save.Kept = kept;
    save = Finish(save, merged, path);
    if (save.Ok) save.Entries = std::move(entries);
    return save;
}
