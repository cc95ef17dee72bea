#include "common/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace SafeFile {

namespace {

// The rename that replaced the file lasts only once the folder is on disk too; without
// this a power cut just after a reported save could bring back the old file. Best effort:
// the new content is already whole in place, so a failure here changes nothing to report.
void SyncFolderOf(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

}  // namespace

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
    if (!file.commit()) return false;
    SyncFolderOf(path);
    return true;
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
