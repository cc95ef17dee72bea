// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SafeFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SafeFile {

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

thread_local int t_lastError = 0;

// Taken at once, before a clean-up call can change errno.
void NoteError() {
    t_lastError = errno;
}

struct Line {
    qsizetype End;   // of its text
    qsizetype Next;  // where the next line starts
};

// The line that starts at `from` in the bytes read so far, its end looked for from `scan`
// on. nullopt while its end is not read yet, and also for a CR as the last byte read: it ends
// the line, but whether an LF follows is only known once the next byte is read. At the end
// of the file the rest is the last line, if there is a rest.
std::optional<Line> FindLine(const QByteArray& data, qsizetype from, qsizetype scan, bool atEnd) {
    const auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
    const qsizetype end = std::find_if(data.cbegin() + scan, data.cend(), isEnd) - data.cbegin();
    if (end < data.size() && (data[end] == '\n' || end + 1 < data.size() || atEnd)) {
        const bool crLf = data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n';
        return Line{end, end + (crLf ? 2 : 1)};
    }
    if (atEnd && from < data.size()) return Line{data.size(), data.size()};
    return std::nullopt;
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// `st` receives what the name leads to when that is a regular file.
Kind KindOf(const QByteArray& native, struct stat& st) {
    if (::stat(native.constData(), &st) == 0) {
        return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Refused;
    }
    // A link that leads nowhere is refused, not followed to create its target: it points at
    // something that is not there now (an unplugged drive, a moved file), and a fresh log in
    // its place would only hide that.
    struct stat link {};
    if (errno == ENOENT && ::lstat(native.constData(), &link) != 0 && errno == ENOENT) {
        return Kind::Missing;
    }
    return Kind::Refused;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// A save by another user (root, say) must not take the file from its owner. Where the
// process may not give it away, the group alone, or nothing, is kept.
void KeepOwnerAndMode(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not allowed: the file then belongs to whoever saved it, as with any editor.
    }
    // After fchown, which clears the set-id bits.
    ::fchmod(fd, old.st_mode & 07777);
}

// The rename that replaced the file lasts only once its folder is on disk too. Best effort:
// by now the new content is complete in place and is what every later read sees, so a
// failure here is not reported as a failed save; a power cut before the folder reaches the
// disk can bring back the old file, whole.
void SyncFolder(const QString& folder) {
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Kind Probe(const QString& path) {
    struct stat st {};
    return KindOf(Native(path), st);
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    t_lastError = 0;
    if (bytes.size() > kMaxReadBytes) return false;
    struct stat old {};
    const Kind kind = KindOf(Native(path), old);
    if (kind == Kind::Refused) return false;
    // The folder where the rename happens: the link's target's, not the link's.
    const QString target = kind == Kind::Regular ? QFileInfo(path).canonicalFilePath() : path;

    QSaveFile file(path);  // follows links: the temporary file goes beside the target
    // Never fall back to writing in place: that is exactly what loses data on a crash.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a short write shows here: with a buffer, a write cut short by a
    // full disk only fails in commit()'s own flush, and Qt 6.4's commit() then still puts
    // the truncated file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        NoteError();
        return false;
    }
    const int fd = file.handle();
    bool written = file.write(bytes) == bytes.size() && file.error() == QFileDevice::NoError;
    if (!written) NoteError();
    if (written && kind == Kind::Regular) KeepOwnerAndMode(fd, old);
    // Qt 6.4's commit() syncs too but ignores the result: a disk that fails to store the data
    // would otherwise be reported as a save done.
    if (written && ::fdatasync(fd) != 0) {
        NoteError();
        written = false;
    }
    if (!written) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        NoteError();
        return false;
    }
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

std::optional<std::vector<QByteArray>> ReadLeadingLines(const QString& path, ReadLimits limits) {
    t_lastError = 0;
    const QByteArray native = Native(path);
    struct stat named {};
    // Looked at before it is opened: opening a FIFO blocks, opening a device acts on it.
    if (KindOf(native, named) != Kind::Regular) return std::nullopt;
    // Without blocking, in case something else took the name since.
    const Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        NoteError();
        return std::nullopt;
    }
    struct stat opened {};
    if (::fstat(fd.Get(), &opened) != 0) {
        NoteError();
        return std::nullopt;
    }
    if (!S_ISREG(opened.st_mode)) return std::nullopt;
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        NoteError();
        return std::nullopt;
    }

    QByteArray data;
    data.reserve(qsizetype(std::min<qint64>(opened.st_size, limits.MaxBytes) + 1));
    // First only counted, so that a refused file costs no more than its bytes.
    int count = 0;
    qsizetype start = 0;  // of the line being read
    qsizetype scan = 0;   // where its end is looked for
    bool atEnd = false;
    while (count < limits.MaxLines) {
        if (const auto line = FindLine(data, start, scan, atEnd)) {
            ++count;
            start = scan = line->Next;
            continue;
        }
        if (atEnd) break;
        scan = std::max(start, data.size() - 1);  // a last CR is looked at again
        if (data.size() > limits.MaxBytes) return std::nullopt;
        const qsizetype have = data.size();
        const qsizetype want = qsizetype(std::min<qint64>(kChunkBytes, limits.MaxBytes + 1 - have));
        data.resize(have + want);
        ssize_t got;
        do {
            got = ::read(fd.Get(), data.data() + have, size_t(want));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            NoteError();
            return std::nullopt;
        }
        data.resize(have + qsizetype(got));
        atEnd = got == 0;
    }
    std::vector<QByteArray> lines;
    lines.reserve(std::size_t(count));
    for (qsizetype from = 0; int(lines.size()) < count;) {
        const auto line = FindLine(data, from, from, atEnd);
        if (!line) break;  // cannot be: the same bytes as when it was counted
        lines.push_back(data.mid(from, line->End - from));
        from = line->Next;
    }
    return lines;
}

int LastError() {
    return t_lastError;
}

}  // namespace SafeFile
