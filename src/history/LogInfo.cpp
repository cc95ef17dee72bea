// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/LogInfo.h"

#include <algorithm>

#include <QFileInfo>

#include "common/FileError.h"
#include "common/NumberText.h"
#include "common/SafeFile.h"
#include "history/HistoryFile.h"

namespace {

// A few lines per log; this leaves room for far more logs than anyone keeps.
constexpr int kMaxLines = 200'000;
constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

// Nine digits at most, so toInt cannot overflow: 999999999 is below 2147483647. Signs and blanks
// fail; leading zeros pass, and "007" reads as 7.
bool Digits(const QByteArray& text) {
    return !text.isEmpty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// QFileInfo gives "." for a bare file name; returning the plain name then matches the default path
// of ReadLogInfo. "data/hwhistory.csv" gives "data/hwlogs.ini".
QString LogInfoPath(const QString& historyPath) {
    const QString folder = QFileInfo(historyPath).path();
    return folder == QStringLiteral(".") ? kLogInfoFile : folder + QLatin1Char('/') + kLogInfoFile;
}

// Goes line by line, filling the section that `current` points at. A line that cannot be parsed
// discards everything read so far and fails the read; a known key with an unusable value only
// leaves that fact unset or resets it.
LogInfoRead ReadLogInfo(const QString& path) {
    LogInfoRead read;
    if (SafeFile::Probe(path) == SafeFile::Kind::Missing) {
        read.Ok = true;
        read.Missing = true;
        return read;
    }
    const auto lines = SafeFile::ReadLeadingLines(path, SafeFile::ReadLimits(kMaxLines, kMaxBytes));
    if (!lines) {
        read.Problem = FileProblemText(lines.Error());
        return read;
    }
    // A list that reaches the limit may have been cut there, so exactly kMaxLines lines are
    // refused too.
    if (lines->size() >= std::size_t(kMaxLines)) {
        read.Problem = QStringLiteral("檔案過長");
        return read;
    }
    // An index, not a pointer, because a later push_back can move the elements.
    std::size_t current = std::size_t(-1);  // index of the section being read
    int lineNo = 0;
    for (QByteArray line : *lines) {
        ++lineNo;
        // With the mark left on, a "[log 1]" on the first line would not be recognised, and the
        // read would fail for want of an '='. `line` is a copy, so the list itself is unchanged.
        if (lineNo == 1 && line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
        const QByteArray trimmed = line.trimmed();
        // These lines are not put in Other, so LogInfoBytes does not write them back.
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        if (trimmed.startsWith("[log ") && trimmed.endsWith(']')) {
            // Five characters before the number and one after: "[log 12]" has 8, so 2 are taken
            // from position 5. "[log ]" gives an empty text, which Digits refuses.
            const QByteArray number = trimmed.mid(5, trimmed.size() - 6);
            if (!Digits(number) || number.toInt() < 1 || number.toInt() > kMaxLog) {
                read.Problem = QStringLiteral("第 %1 行的紀錄檔編號格式不正確").arg(lineNo);
                read.Logs.clear();  // all or nothing: a part would pass for the whole
                return read;
            }
            LogInfo info;
            info.Log = number.toInt();
            read.Logs.push_back(info);
            current = read.Logs.size() - 1;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) {
            read.Problem = QStringLiteral("第 %1 行無法讀取").arg(lineNo);
            read.Logs.clear();
            return read;
        }
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1);
        // Before the first log: the version, and whatever a later version puts there.
        if (current == std::size_t(-1)) continue;
        LogInfo& info = read.Logs[current];
        if (key == "name") {
            // A name that CleanLogName turns down becomes empty, and LogName then shows the
            // default.
            info.Name = CleanLogName(QString::fromUtf8(value));
        } else if (key == "sex") {
            const QByteArray v = value.trimmed();
            // Any other value counts as not known, and LogInfoBytes writes no line for it.
            info.Sex = v == "1" ? 1 : v == "2" ? 2 : 0;
        } else if (key == "method") {
            const QByteArray v = value.trimmed();
            // Exactly one character is accepted: "3" gives 3, while "12" and an empty value give
            // -1.
            info.Method = v.size() == 1 && v[0] >= '0' && v[0] <= '4' ? v[0] - '0' : -1;
        } else if (key == "goal") {
            const QByteArray v = value.trimmed();
            const double goal = NumberText::ParseLeadingNumber(v);
            // Both limits are allowed, and NaN fails the comparisons. "68.5" is taken; "20" does
            // not touch Goal.
            if (NumberText::HasLeadingNumber(v.toStdString()) && goal >= 25 && goal <= 250) {
                info.Goal = goal;
            }
        } else {
            // The line is kept as a whole, not as key and value, so its spacing survives the next
            // save.
            info.Other.push_back(line);
        }
    }
    // By log number; of a log given twice, the first section stands.
    std::stable_sort(read.Logs.begin(), read.Logs.end(),
                     [](const LogInfo& a, const LogInfo& b) { return a.Log < b.Log; });
    // std::unique keeps the first of equal neighbours, which is why the sort above must be stable.
    // SetInfo's binary search also needs this order.
    read.Logs.erase(std::unique(read.Logs.begin(), read.Logs.end(),
                                [](const LogInfo& a, const LogInfo& b) { return a.Log == b.Log; }),
                    read.Logs.end());
    // Set only at the end, so each early return above, except for a missing file, leaves it false.
    read.Ok = true;
    return read;
}

// A fact that is not known gets no line and reads back as its default. Unknown keys follow the
// known ones within their own section, in the order they were read.
QByteArray LogInfoBytes(const std::vector<LogInfo>& logs) {
    QByteArray out = "version=" + QByteArray::number(kLogInfoVersion) + "\r\n";
    for (const LogInfo& l : logs) {
        out += "[log " + QByteArray::number(l.Log) + "]\r\n";
        if (!l.Name.isEmpty()) out += "name=" + l.Name.toUtf8() + "\r\n";
        if (l.Sex == 1 || l.Sex == 2) out += "sex=" + QByteArray::number(l.Sex) + "\r\n";
        if (l.Method >= 0 && l.Method <= 4)
            out += "method=" + QByteArray::number(l.Method) + "\r\n";
        if (l.Goal) out += "goal=" + NumberText::FormatDouble(*l.Goal) + "\r\n";
        for (const QByteArray& other : l.Other) out += other + "\r\n";
    }
    return out;
}

// `problem` is written only on failure; a success leaves the caller's text as it was.
bool SaveLogInfo(const std::vector<LogInfo>& logs, QString& problem, const QString& path) {
    if (const FileResult written = SafeFile::WriteWhole(path, LogInfoBytes(logs)); !written) {
        problem = FileProblemText(written.Error());
        return false;
    }
    return true;
}

// Returns a copy, so a change takes effect in the list only through SetInfo. The search is linear
// and needs no order.
LogInfo InfoOf(const std::vector<LogInfo>& logs, int log) {
    const auto at =
        std::find_if(logs.begin(), logs.end(), [log](const LogInfo& l) { return l.Log == log; });
    if (at != logs.end()) return *at;
    LogInfo info;
    info.Log = log;
    return info;
}

void SetInfo(std::vector<LogInfo>& logs, const LogInfo& info) {
    // `logs` must already be sorted by number. The place found serves both cases: with logs 1 and
    // 3, setting 2 finds 3 and is inserted before it.
    const auto at = std::lower_bound(logs.begin(), logs.end(), info.Log,
                                     [](const LogInfo& l, int log) { return l.Log < log; });
    if (at != logs.end() && at->Log == info.Log) {
        *at = info;
    } else {
        logs.insert(at, info);
    }
}

QString DefaultLogName(int log) {
    return QStringLiteral("紀錄檔 %1").arg(log);
}

QString LogName(const LogInfo& info) {
    return info.Name.isEmpty() ? DefaultLogName(info.Log) : info.Name;
}

// A name that is too long is refused, not shortened. The length is taken after trimming and counts
// UTF-16 units, so a character beyond the basic plane counts as two. A line break at either end is
// trimmed away; one inside is refused, as it would split the "name=" line in the file.
QString CleanLogName(const QString& typed) {
    const QString name = typed.trimmed();
    if (name.isEmpty() || name.size() > kLogNameMax) return {};
    for (const QChar c : name) {
        // The two separators are not in the control category, so they need tests of their own.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            return {};
        }
    }
    return name;
}
