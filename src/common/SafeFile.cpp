#include "common/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SafeFile {

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Never fall back to writing in place: that is exactly what loses data on a crash.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a short write shows here: with a buffer, a write cut short by a
    // full disk only fails in commit()'s own flush, and Qt 6.4's commit() then still puts
    // the truncated file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

std::optional<std::vector<QByteArray>> ReadLeadingLines(const QString& path, ReadLimits limits) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = file.read(limits.MaxTotalBytes);
    if (file.error() != QFileDevice::NoError) return std::nullopt;

    std::vector<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < head.size() && int(lines.size()) < limits.MaxLines) {
        qsizetype end = head.indexOf('\n', pos);
        const bool ended = end >= 0;
        if (!ended) end = head.size();
        qsizetype length = end - pos;
        if (ended && length > 0 && head[end - 1] == '\r') --length;
        lines.push_back(head.mid(pos, qMin<qsizetype>(length, limits.MaxLineBytes)));
        pos = end + 1;
    }
    return lines;
}

bool Exists(const QString& path) {
    return QFileInfo::exists(path);
}

}  // namespace SafeFile
