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
// The history's bounds: wider than the main window's input rule, so that old hand-kept data
// still fits, and narrow enough that no value makes the chart's scale meaningless.
constexpr double kLowestHeight = 50;
constexpr double kHighestHeight = 300;
constexpr double kLowestWeight = 1;
constexpr double kHighestWeight = 500;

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
    const auto lines = SafeFile::ReadLeadingLines(
        path, SafeFile::ReadLimits(kNoLineLimit, SafeFile::kMaxReadBytes));
    if (!lines) {
        read.Error = lines.Error();
        read.Problem = FileProblemText(lines.Error());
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
        return Refused(1, QStringLiteral("應為標題列 %1")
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
            badWhat = QStringLiteral("應有 %1 個欄位").arg(kFields);
            break;
        }
        const auto date = ParseDate(f[0]);
        const auto height = readNumber(f[1]);
        const auto weight = readNumber(f[2]);
        const auto log = ParseLog(f[3]);
        badLine = number;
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
            badWhat = QStringLiteral("的日期在同一個紀錄檔中重複");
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

namespace {

// The history as read, with the logged entries it lacks merged in under their log.
struct Merged {
    HistorySave Refusal;  // Problem set when the history is left as it was
    std::vector<HistoryEntry> Entries;
    std::size_t Held = 0;  // how many entries the file held
    int Current = 1;       // the log of hwdata.csv
};

Merged MergeLogged(const std::vector<HistoryEntry>& loggedDays, const QString& path) {
    Merged merged;
    HistoryRead read = ReadHistory(path);
    if (!read.Ok) {
        merged.Refusal.BadLine = read.BadLine;
        merged.Refusal.Problem = read.Problem;
        return merged;
    }
    std::vector<HistoryEntry> logged;
    // A log date before year 1 (an edited "-001/01/01") has no place in the file's form; an
    // empty, zero or unreadable number is no weighing.
    for (const HistoryEntry& e : loggedDays) {
        if (Writable(e.Date) && HistoryWeighing(e.Height, static_cast<double>(e.Weight)))
            logged.push_back(e);
    }
    // Each entry under the log that hwdata.csv holds, not simply the highest number.
    merged.Current = CurrentLogOf(read.Entries, logged);
    // Only an edited file comes here; a log number past the bound could not be read back.
    if (merged.Current > kMaxLog) {
        merged.Refusal.Problem = QStringLiteral("紀錄檔編號已達上限 %1").arg(kMaxLog);
        return merged;
    }
    for (HistoryEntry& e : logged) e.Log = merged.Current;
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

}  // namespace

HistorySave KeepLoggedInHistory(const std::vector<HistoryEntry>& logged, const QString& path,
                                const QString& modeOf) {
    const Merged merged = MergeLogged(logged, path);
    if (!merged.Refusal.Problem.isEmpty()) return merged.Refusal;
    // Nothing lacking: the file is not touched.
    if (merged.Entries.size() == merged.Held) return {true, 0, {}, {}};
    return Write(merged.Entries, path, modeOf);
}

HistorySave UpdateHistory(const HistoryUpdate& update, const QString& path, const QString& modeOf) {
    if (!Writable(update.Today.Date)) {
        // The history is read first all the same, so that an unreadable one names its line.
        const HistoryRead read = ReadHistory(path);
        if (!read.Ok) return {false, read.BadLine, read.Problem, {}};
        return {false, 0, QStringLiteral("今天的日期不在 1 至 9999 年之間"), {}};
    }
    Merged merged = MergeLogged(update.Logged, path);
    if (!merged.Refusal.Problem.isEmpty()) return merged.Refusal;
    std::vector<HistoryEntry>& entries = merged.Entries;

    int highest = 0;
    for (const HistoryEntry& e : entries) highest = std::max(highest, e.Log);
    HistoryEntry today = update.Today;
    // The first log of an empty history is log 1, even when it starts with a new log.
    today.Log = update.NewLog ? std::max(highest + 1, 1) : merged.Current;
    if (today.Log > kMaxLog) {
        return {false, 0, QStringLiteral("紀錄檔編號已達上限 %1").arg(kMaxLog), {}};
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
    HistorySave save =
        entries.size() == merged.Held ? HistorySave{true, 0, {}, {}} : Write(entries, path, modeOf);
    if (save.Ok) save.Kept = kept;
    return save;
}
