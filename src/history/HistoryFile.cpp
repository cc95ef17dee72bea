// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/NumberText.h"
#include "common/Rounding.h"
#include "common/SafeFile.h"

namespace {

constexpr std::string_view kHeader = "date,height_cm,weight_kg,log";
constexpr int kFields = 4;
// Nine digits: far beyond any count of new logs, and the next one still fits an int.
constexpr int kMaxLog = 999'999'999;

// Every line of the file: the byte bound is what stops a read, never a count of lines.
constexpr int kNoLineLimit = INT_MAX;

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
bool SplitFields(std::string_view line, std::string_view (&fields)[kFields]) {
    int n = 0;
    for (;;) {
        const std::size_t comma = line.find(',');
        if (n == kFields) return false;
        fields[n++] = Unquoted(line.substr(0, comma));
        if (comma == std::string_view::npos) return n == kFields;
        line.remove_prefix(comma + 1);
    }
}

int Digits(std::string_view text) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

// yyyy-MM-dd, four digits of year and two each of month and day, and a day the calendar has.
std::optional<QDate> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!IsDigit(text[std::size_t(i)])) return std::nullopt;
    }
    const int year = Digits(text.substr(0, 4));
    const QDate date(year, Digits(text.substr(5, 2)), Digits(text.substr(8, 2)));
    if (year < 1 || !date.isValid()) return std::nullopt;
    return date;
}

// The plain decimal that the log's number-to-text form writes, and a sign: no blanks, no
// exponent, nothing after the number. Infinity is written as a long row of digits and reads
// back as itself, so every number the writer puts down is read here.
std::optional<double> ParseNumber(std::string_view text) {
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    return NumberText::ParseLeadingNumber(text);
}

// Log numbers are counted from 1: 0, a sign, a fraction or more than nine digits is not one
// the program writes, so the line is refused rather than guessed.
std::optional<int> ParseLog(std::string_view text) {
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

void AppendPadded(QByteArray& bytes, int value, int width) {
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    bytes.append(digits, width);
}

void AppendDate(QByteArray& bytes, const QDate& date) {
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    AppendPadded(bytes, year, 4);
    bytes += '-';
    AppendPadded(bytes, month, 2);
    bytes += '-';
    AppendPadded(bytes, day, 2);
}

}  // namespace

int HistoryRead::CurrentLog() const {
    int log = 1;
    for (const HistoryEntry& e : Entries) log = std::max(log, e.Log);
    return log;
}

QString HistorySystemProblem(int error) {
    if (error == 0) return QStringLiteral("系統未提供原因");
    return QStringLiteral("系統訊息：%1").arg(qt_error_string(error));
}

HistoryRead ReadHistory(const QString& path) {
    HistoryRead read;
    switch (SafeFile::Probe(path)) {
        case SafeFile::Kind::Missing:
            read.Ok = true;
            return read;
        case SafeFile::Kind::Refused:
            read.Problem = QStringLiteral("它不是一般的檔案");
            return read;
        case SafeFile::Kind::Regular:
            break;
    }
    // The byte bound of every file of the program: a daily line takes some 25 bytes, so
    // 4 MiB holds over four centuries of daily entries (fifty years take about 420 KiB), and
    // a save never writes more, so whatever is saved reads back.
    const auto lines = SafeFile::ReadLeadingLines(
        path, SafeFile::ReadLimits(kNoLineLimit, SafeFile::kMaxReadBytes));
    if (!lines) {
        const int error = SafeFile::LastError();
        read.Problem =
            error != 0
                ? HistorySystemProblem(error)
                : QStringLiteral("檔案大於 %1 MiB").arg(SafeFile::kMaxReadBytes / (1024 * 1024));
        return read;
    }

    // Empty lines at the end are what a spreadsheet may leave; anywhere else one is refused.
    std::size_t count = lines->size();
    while (count > 0 && (*lines)[count - 1].isEmpty()) --count;
    if (count == 0) {
        read.Ok = true;
        return read;
    }

    std::string_view header((*lines)[0].constData(), std::size_t((*lines)[0].size()));
    if (header.substr(0, 3) == "\xEF\xBB\xBF") header.remove_prefix(3);
    std::string_view headerFields[kFields];
    if (!SplitFields(header, headerFields) || headerFields[0] != "date" ||
        headerFields[1] != "height_cm" || headerFields[2] != "weight_kg" ||
        headerFields[3] != "log") {
        return Refused(1, QStringLiteral("不是標題列 %1")
                              .arg(QLatin1String(kHeader.data(), qsizetype(kHeader.size()))));
    }

    // Each entry with its line, so that a day given twice names its later line.
    struct Numbered {
        HistoryEntry Entry;
        int Line;
    };
    std::vector<Numbered> entries;
    entries.reserve(count - 1);
    int badLine = 0;
    QString badWhat;
    // One person's height rarely changes and weights repeat: each text is read once.
    std::unordered_map<std::string_view, std::optional<double>> numbers;
    const auto readNumber = [&numbers](std::string_view text) {
        auto it = numbers.find(text);
        if (it == numbers.end()) it = numbers.emplace(text, ParseNumber(text)).first;
        return it->second;
    };
    for (std::size_t i = 1; i < count && badLine == 0; ++i) {
        const int number = int(i) + 1;
        const QByteArray& text = (*lines)[i];
        std::string_view f[kFields];
        if (!SplitFields(std::string_view(text.constData(), std::size_t(text.size())), f)) {
            badLine = number;
            badWhat = QStringLiteral("的欄位數不是 %1 個").arg(kFields);
            break;
        }
        const auto date = ParseDate(f[0]);
        const auto height = readNumber(f[1]);
        const auto weight = readNumber(f[2]);
        const auto log = ParseLog(f[3]);
        badLine = number;
        if (!date) {
            badWhat = QStringLiteral("的日期無法讀取");
        } else if (!height || !weight) {
            badWhat = QStringLiteral("的數字無法讀取");
        } else if (!log) {
            badWhat = QStringLiteral("的紀錄編號無法讀取");
        } else {
            badLine = 0;
            entries.push_back({{*date, *height, Rounding::ToSingle(*weight), *log}, number});
        }
    }
    // A file sorted by another column in a spreadsheet still holds every entry: it is read
    // in date order, and the next save writes it back so.
    SortIfNeeded(entries,
                 [](const Numbered& a, const Numbered& b) { return Earlier(a.Entry, b.Entry); });
    // The same day twice within one log: the first such line in the file is the one named,
    // unless a line before it is not an entry at all.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const Numbered& later = entries[i];
        if (SameDay(entries[i - 1].Entry, later.Entry) && (badLine == 0 || later.Line < badLine)) {
            badLine = later.Line;
            badWhat = QStringLiteral("的日期在同一份紀錄中重複");
        }
    }
    if (badLine != 0) return Refused(badLine, badWhat);

    read.Entries.reserve(entries.size());
    for (const Numbered& n : entries) read.Entries.push_back(n.Entry);
    read.Ok = true;
    return read;
}

QByteArray HistoryBytes(const std::vector<HistoryEntry>& entries) {
    std::vector<const HistoryEntry*> ordered;
    ordered.reserve(entries.size());
    for (const HistoryEntry& e : entries) ordered.push_back(&e);
    SortIfNeeded(ordered,
                 [](const HistoryEntry* a, const HistoryEntry* b) { return Earlier(*a, *b); });

    // One person's height rarely changes and weights repeat: each text is made once.
    std::unordered_map<double, QByteArray> heights;
    std::unordered_map<std::uint32_t, QByteArray> weights;  // by the single's bits
    const auto text = [](auto& cache, auto key, auto make) -> const QByteArray& {
        auto it = cache.find(key);
        if (it == cache.end()) it = cache.emplace(key, make()).first;
        return it->second;
    };

    QByteArray bytes;
    bytes.reserve(qsizetype(entries.size() + 1) * 32);
    bytes.append(kHeader.data(), qsizetype(kHeader.size()));
    bytes += "\r\n";
    for (const HistoryEntry* e : ordered) {
        AppendDate(bytes, e->Date);
        bytes += ',';
        // NaN is no key; it is written as 0, like every other number the form cannot hold.
        bytes += e->Height == e->Height
                     ? text(heights, e->Height, [e] { return NumberText::FormatDouble(e->Height); })
                     : NumberText::FormatDouble(e->Height);
        bytes += ',';
        std::uint32_t bits = 0;
        std::memcpy(&bits, &e->Weight, sizeof bits);
        bytes += text(weights, bits, [e] { return NumberText::FormatSingle(e->Weight); });
        bytes += ',';
        bytes += QByteArray::number(e->Log);
        bytes += "\r\n";
    }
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

HistorySave UpdateHistory(const HistoryUpdate& update, const QString& path) {
    HistorySave save;
    const HistoryRead read = ReadHistory(path);
    if (!read.Ok) {
        save.BadLine = read.BadLine;
        save.Problem = read.Problem;
        return save;
    }
    if (!Writable(update.Today.Date)) {
        save.Problem = QStringLiteral("今天的日期不在 1 至 9999 年之間");
        return save;
    }
    const int current = read.CurrentLog();
    std::vector<HistoryEntry> logged;
    // A log date before year 1 (an edited "-001/01/01") has no place in the file's form.
    for (const HistoryEntry& e : update.Logged) {
        if (Writable(e.Date)) logged.push_back({e.Date, e.Height, e.Weight, current});
    }
    std::vector<HistoryEntry> entries = MergeHistory(read.Entries, logged);

    // Only an edited file comes here; a log number past the bound could not be read back.
    if (update.NewLog && current == kMaxLog) {
        save.Problem = QStringLiteral("紀錄編號已達上限 %1").arg(kMaxLog);
        return save;
    }
    HistoryEntry today = update.Today;
    // The first log of an empty history is log 1, even when it starts with a new log.
    today.Log = update.NewLog && !entries.empty() ? current + 1 : current;
    // Today's entry is what hwdata.csv now holds for today: it takes the place of an entry of
    // the same day and log, which is there only when hwdata.csv was edited since.
    const auto at = std::lower_bound(entries.begin(), entries.end(), today, Earlier);
    if (at != entries.end() && SameDay(*at, today)) {
        *at = today;
    } else {
        entries.insert(at, today);
    }

    const QByteArray bytes = HistoryBytes(entries);
    // Never written when it could not be read back.
    if (bytes.size() > SafeFile::kMaxReadBytes) {
        save.Problem =
            QStringLiteral("檔案將大於 %1 MiB").arg(SafeFile::kMaxReadBytes / (1024 * 1024));
        return save;
    }
    if (!SafeFile::WriteWhole(path, bytes)) {
        const int error = SafeFile::LastError();
        save.Problem = error != 0 || SafeFile::Probe(path) != SafeFile::Kind::Refused
                           ? HistorySystemProblem(error)
                           : QStringLiteral("它不是一般的檔案");
        return save;
    }
    save.Ok = true;
    save.Log = today.Log;
    return save;
}
