// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>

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
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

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

constexpr char kMarker[] = ".vornix-";
constexpr qsizetype kRandomChars = 6;
constexpr int kNameAttempts = 100;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain of links

bool IsRandomChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QByteArray NewTemporaryName(const QByteArray& file) {
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = '.' + file + kMarker;
    for (qsizetype i = 0; i < kRandomChars; ++i) {
        name += chars[QRandomGenerator::system()->bounded(int(sizeof chars - 1))];
    }
    return name;
}

// The folder a name lies in, as a descriptor (AT_FDCWD for a bare name, so that the current
// folder is never opened by its name), and the name's last part in it.
class Place {
public:
    Place() = default;
    ~Place() { Reset(AT_FDCWD); }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    int Folder() const { return m_folder; }
    const QByteArray& Name() const { return m_name; }

    // Follows a chain of links to the entry at its end, reading each link as bytes: a
    // relative target counts from the folder of its link. False when a folder on the way
    // cannot be opened or the chain does not end.
    bool Resolve(const QByteArray& path) {
        QByteArray name = path;
        for (int hop = 0; hop <= kMaxLinks; ++hop) {
            const qsizetype slash = name.lastIndexOf('/');
            if (slash >= 0) {
                const QByteArray folder = slash == 0 ? QByteArray("/") : name.left(slash);
                const int fd =
                    ::openat(m_folder, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (fd < 0) {
                    NoteError();
                    return false;
                }
                Reset(fd);
                name = name.mid(slash + 1);
            }
            if (name.isEmpty()) return false;
            struct stat st {};
            if (::fstatat(m_folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISLNK(st.st_mode)) {
                m_name = name;
                return true;
            }
            QByteArray target(PATH_MAX, '\0');
            const ssize_t size =
                ::readlinkat(m_folder, name.constData(), target.data(), std::size_t(PATH_MAX));
            if (size <= 0 || size >= PATH_MAX) {
                if (size < 0) NoteError();
                return false;
            }
            target.resize(qsizetype(size));
            name = target;
        }
        return false;
    }

    // The rename that replaced the file lasts only once its folder is on disk too. Best
    // effort: by now the new content is complete in place and is what every later read sees,
    // so a failure here is not reported as a failed save; a power cut before the folder
    // reaches the disk can bring back the old file, whole.
    void SyncFolder() const {
        if (m_folder != AT_FDCWD) {
            ::fsync(m_folder);
            return;
        }
        const Descriptor here(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (here.Get() >= 0) ::fsync(here.Get());
    }

private:
    void Reset(int fd) {
        if (m_folder >= 0) ::close(m_folder);
        m_folder = fd;
    }
    int m_folder = AT_FDCWD;
    QByteArray m_name;
};

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;  // a full disk, a write error, the file size limit
        data += done;
        left -= std::size_t(done);
    }
    return true;
}

enum class Outcome { Saved, Failed, NoUnnamedFile };

// One save: the new content complete and synced under a temporary name beside the file,
// then renamed over it. On failure the temporary file is gone and the file untouched.
Outcome Replace(const Place& place, const QByteArray& bytes, const struct stat* old, bool unnamed) {
    const int folder = place.Folder();
    QByteArray temporary;
    int raw = -1;
    if (unnamed) {
        // Never seen in the folder until it is complete: a kill leaves nothing behind.
        raw = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (raw < 0) return Outcome::NoUnnamedFile;
    } else {
        for (int attempt = 0; raw < 0 && attempt < kNameAttempts; ++attempt) {
            temporary = NewTemporaryName(place.Name());
            raw = ::openat(folder, temporary.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (raw < 0 && errno != EEXIST) {
                NoteError();
                return Outcome::Failed;
            }
        }
        if (raw < 0) return Outcome::Failed;
    }
    Descriptor fd(raw);
    const auto fail = [&] {
        NoteError();
        if (!temporary.isEmpty()) ::unlinkat(folder, temporary.constData(), 0);
        return Outcome::Failed;
    };
    if (!WriteAll(fd.Get(), bytes)) return fail();
    if (old) KeepOwnerAndMode(fd.Get(), *old);
    // A disk that fails to store the data must not be reported as a save done.
    if (::fdatasync(fd.Get()) != 0) return fail();
    if (unnamed) {
        // The unnamed file gets its hidden name only now, just before the rename.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.Get());
        bool linked = false;
        for (int attempt = 0; !linked && attempt < kNameAttempts; ++attempt) {
            temporary = NewTemporaryName(place.Name());
            linked = ::linkat(AT_FDCWD, self.constData(), folder, temporary.constData(),
                              AT_SYMLINK_FOLLOW) == 0;
            if (!linked && errno != EEXIST) break;
        }
        if (!linked) {
            temporary.clear();
            return Outcome::NoUnnamedFile;  // no /proc: written again under a name
        }
    }
    if (::close(fd.Release()) != 0) return fail();
    if (::renameat(folder, temporary.constData(), folder, place.Name().constData()) != 0) {
        return fail();
    }
    return Outcome::Saved;
}

}  // namespace

Kind Probe(const QString& path) {
    struct stat st {};
    return KindOf(Native(path), st);
}

bool IsTemporaryName(const QByteArray& name, const QByteArray& file) {
    const QByteArray prefix = '.' + file + kMarker;
    if (name.size() != prefix.size() + kRandomChars || !name.startsWith(prefix)) return false;
    const QByteArray random = name.right(kRandomChars);
    return std::all_of(random.cbegin(), random.cend(), IsRandomChar);
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    t_lastError = 0;
    if (bytes.size() > kMaxReadBytes) return false;
    const QByteArray native = Native(path);
    struct stat named {};
    if (KindOf(native, named) == Kind::Refused) return false;
    // The link stays; its target is replaced, with the temporary file beside the target.
    Place place;
    if (!place.Resolve(native)) return false;
    struct stat old {};
    const bool exists = ::fstatat(place.Folder(), place.Name().constData(), &old, 0) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;
    if (!exists && errno != ENOENT) {
        NoteError();
        return false;
    }

    const struct stat* kept = exists ? &old : nullptr;
    Outcome outcome = Replace(place, bytes, kept, true);
    // A file system without O_TMPFILE (network ones, older ones): a named temporary file.
    if (outcome == Outcome::NoUnnamedFile) outcome = Replace(place, bytes, kept, false);
    if (outcome != Outcome::Saved) return false;
    place.SyncFolder();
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

std::optional<QByteArray> ReadWhole(const QString& path, qint64 maxBytes) {
    t_lastError = 0;
    const QByteArray native = Native(path);
    struct stat named {};
    // As ReadLeadingLines: looked at first, then opened without blocking.
    if (KindOf(native, named) != Kind::Regular) return std::nullopt;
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
    if (!S_ISREG(opened.st_mode) || opened.st_size > maxBytes) return std::nullopt;
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        NoteError();
        return std::nullopt;
    }
    // One read for a file that keeps its size; a file that grows meanwhile is read on to
    // the bound and no further.
    QByteArray data;
    data.resize(qsizetype(opened.st_size) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have == data.size()) {
            if (have > maxBytes) return std::nullopt;
            data.resize(qsizetype(std::min<qint64>(have + kChunkBytes, maxBytes + 1)));
        }
        ssize_t got;
        do {
            got = ::read(fd.Get(), data.data() + have, size_t(data.size() - have));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            NoteError();
            return std::nullopt;
        }
        if (got == 0) break;
        have += qsizetype(got);
    }
    if (have > maxBytes) return std::nullopt;
    data.resize(have);
    return data;
}

int LastError() {
    return t_lastError;
}

}  // namespace SafeFile
