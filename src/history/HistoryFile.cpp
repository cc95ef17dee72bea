// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryFile.h"

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

#include "common/NumberText.h"
#include "common/Rounding.h"
#include "common/SafeFile.h"

namespace {

constexpr char kHeader[] = "date,height_cm,weight_kg,log";
constexpr int kFields = 4;

// Every line of the file: the byte bound is what stops a read, never a count of lines.
constexpr int kNoLineLimit = INT_MAX;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A spreadsheet that saves the file back may put quotes around a field.
QByteArray Unquoted(const QByteArray& field) {
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        return field.mid(1, field.size() - 2);
    }
    return field;
}

// yyyy-MM-dd, four digits of year and two each of month and day, and a day the calendar has.
std::optional<QDate> ParseDate(const QByteArray& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!IsDigit(text[i])) return std::nullopt;
    }
    const int year = text.mid(0, 4).toInt();
    const QDate date(year, text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (year < 1 || !date.isValid()) return std::nullopt;
    return date;
}

// The plain decimal that the log's number-to-text form writes, and a sign: no blanks, no
// exponent, nothing after the number. Infinity is written as a long row of digits and reads
// back as itself, so every number the writer puts down is read here.
std::optional<double> ParseNumber(const QByteArray& text) {
    qsizetype i = text.startsWith('-') ? 1 : 0;
    qsizetype digits = 0;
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

// Log numbers are counted from 1: 0, a sign, a fraction or a number too large for the next
// log to follow it is not one the program writes, so the line is refused rather than guessed.
std::optional<int> ParseLog(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    if (!std::all_of(text.cbegin(), text.cend(), IsDigit)) return std::nullopt;
    const int log = text.toInt();
    if (log < 1) return std::nullopt;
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

bool Earlier(const HistoryEntry& a, const HistoryEntry& b) {
    return std::pair(a.Date, a.Log) < std::pair(b.Date, b.Log);
}

void AppendDate(QByteArray& bytes, const QDate& date) {
    const auto padded = [&bytes](int value, int width) {
        bytes += QByteArray::number(value).rightJustified(width, '0');
    };
    padded(date.year(), 4);
    bytes += '-';
    padded(date.month(), 2);
    bytes += '-';
    padded(date.day(), 2);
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
    // 4 MiB holds over four centuries of daily entries (fifty years take about 450 KiB), and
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

    QByteArray header = (*lines)[0];
    if (header.startsWith("\xEF\xBB\xBF")) header.remove(0, 3);
    QList<QByteArray> headerFields = header.split(',');
    for (QByteArray& field : headerFields) field = Unquoted(field);
    if (headerFields.join(',') != kHeader) {
        return Refused(1, QStringLiteral("不是標題列 %1").arg(QLatin1String(kHeader)));
    }

    read.Entries.reserve(count - 1);
    std::set<std::pair<int, QDate>> seen;  // log, date
    for (std::size_t i = 1; i < count; ++i) {
        const int number = int(i) + 1;
        const QList<QByteArray> fields = (*lines)[i].split(',');
        if (fields.size() != kFields) {
            return Refused(number, QStringLiteral("的欄位數不是 %1 個").arg(kFields));
        }
        const auto date = ParseDate(Unquoted(fields[0]));
        if (!date) return Refused(number, QStringLiteral("的日期無法讀取"));
        const auto height = ParseNumber(Unquoted(fields[1]));
        const auto weight = ParseNumber(Unquoted(fields[2]));
        if (!height || !weight) return Refused(number, QStringLiteral("的數字無法讀取"));
        const auto log = ParseLog(Unquoted(fields[3]));
        if (!log) return Refused(number, QStringLiteral("的紀錄編號無法讀取"));
        if (!seen.emplace(*log, *date).second) {
            return Refused(number, QStringLiteral("的日期在同一份紀錄中重複"));
        }
        read.Entries.push_back({*date, *height, Rounding::ToSingle(*weight), *log});
    }
    // A file sorted by another column in a spreadsheet still holds every entry: it is read
    // in date order, and the next save writes it back so.
    std::stable_sort(read.Entries.begin(), read.Entries.end(), Earlier);
    read.Ok = true;
    return read;
}

QByteArray HistoryBytes(const std::vector<HistoryEntry>& entries) {
    std::vector<const HistoryEntry*> ordered;
    ordered.reserve(entries.size());
    for (const HistoryEntry& e : entries) ordered.push_back(&e);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const HistoryEntry* a, const HistoryEntry* b) { return Earlier(*a, *b); });

    QByteArray bytes;
    bytes.reserve(qsizetype(entries.size() + 1) * 32);
    bytes += kHeader;
    bytes += "\r\n";
    for (const HistoryEntry* e : ordered) {
        AppendDate(bytes, e->Date);
        bytes += ',';
        bytes += NumberText::FormatDouble(e->Height);
        bytes += ',';
        bytes += NumberText::FormatSingle(e->Weight);
        bytes += ',';
        bytes += QByteArray::number(e->Log);
        bytes += "\r\n";
    }
    return bytes;
}

std::vector<HistoryEntry> MergeHistory(std::vector<HistoryEntry> history,
                                       const std::vector<HistoryEntry>& added) {
    std::set<std::pair<int, QDate>> held;
    for (const HistoryEntry& e : history) held.emplace(e.Log, e.Date);
    // A logged day that the history holds with another weight was edited in hwdata.csv by
    // hand or recorded again there: the history keeps what it recorded first.
    for (const HistoryEntry& e : added) {
        if (held.emplace(e.Log, e.Date).second) history.push_back(e);
    }
    std::stable_sort(history.begin(), history.end(), Earlier);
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
    const int current = read.CurrentLog();
    std::vector<HistoryEntry> logged = update.Logged;
    for (HistoryEntry& e : logged) e.Log = current;
    std::vector<HistoryEntry> entries = MergeHistory(read.Entries, logged);

    HistoryEntry today = update.Today;
    // The first log of an empty history is log 1, even when it starts with a new log.
    today.Log = update.NewLog && !entries.empty() ? current + 1 : current;
    // Today's entry is what hwdata.csv now holds for today: it takes the place of an entry of
    // the same day and log, which is there only when hwdata.csv was edited since.
    std::erase_if(entries, [&today](const HistoryEntry& e) {
        return e.Log == today.Log && e.Date == today.Date;
    });
    entries.push_back(today);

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
    return save;
}
