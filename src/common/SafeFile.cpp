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

// The user's text says "4 MB": FileProblemText words the bound.
static_assert(kMaxReadBytes == 4 * 1024 * 1024);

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

// What a link that leads nowhere points at, at the end of its chain: the name that is missing.
QString MissingTarget(const QByteArray& native) {
    QByteArray name = native;
    for (int hop = 0; hop < 40; ++hop) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(name.constData(), target.data(), std::size_t(PATH_MAX));
        if (size <= 0 || size >= PATH_MAX) break;
        target.resize(qsizetype(size));
        const qsizetype slash = name.lastIndexOf('/');
        name = target.startsWith('/') || slash < 0 ? target : name.left(slash + 1) + target;
    }
    return QFile::decodeName(name);
}

// `st` receives what the name leads to when that is a regular file; `why`, when given, why
// anything else is refused.
Kind KindOf(const QByteArray& native, struct stat& st, FileError* why = nullptr) {
    const auto refuse = [&](FileError error) {
        if (why) *why = std::move(error);
        return Kind::Refused;
    };
    const QString path = QFile::decodeName(native);
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISREG(st.st_mode)) return Kind::Regular;
        return refuse(FileError::Because(FileError::Why::NotRegular, path));
    }
    const int error = errno;
    if (error == ELOOP) return refuse(FileError::Because(FileError::Why::LinkLoop, path));
    if (error != ENOENT) return refuse(FileError::FromErrno(error, path));
    // A link that leads nowhere is refused, not followed to create its target: it points at
    // something that is not there now (an unplugged drive, a moved file), and a fresh log in
    // its place would only hide that.
    struct stat link {};
    if (::lstat(native.constData(), &link) != 0) {
        if (errno == ENOENT) return Kind::Missing;
        return refuse(FileError::FromErrno(errno, path));
    }
    if (!S_ISLNK(link.st_mode)) return refuse(FileError::FromErrno(error, path));
    FileError dangling = FileError::Because(FileError::Why::DanglingLink, path);
    dangling.Target = MissingTarget(native);
    return refuse(std::move(dangling));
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
    // cannot be opened or the chain does not end, with `why` saying which.
    bool Resolve(const QByteArray& path, FileError& why) {
        const QString named = QFile::decodeName(path);
        QByteArray name = path;
        for (int hop = 0; hop <= kMaxLinks; ++hop) {
            const qsizetype slash = name.lastIndexOf('/');
            if (slash >= 0) {
                const QByteArray folder = slash == 0 ? QByteArray("/") : name.left(slash);
                const int fd =
                    ::openat(m_folder, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (fd < 0) {
                    why = FileError::FromErrno(errno, named);
                    return false;
                }
                Reset(fd);
                name = name.mid(slash + 1);
            }
            if (name.isEmpty()) {
                why = FileError::Because(FileError::Why::NotRegular, named);
                return false;
            }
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
                why = FileError::FromErrno(size < 0 ? errno : ENAMETOOLONG, named);
                return false;
            }
            target.resize(qsizetype(size));
            name = target;
        }
        why = FileError::Because(FileError::Why::LinkLoop, named);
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

// A full disk, a write error, the file size limit; or a write that takes nothing, which
// would otherwise be tried for ever.
std::optional<FileError> WriteAll(int fd, const QByteArray& bytes, const QString& path) {
    const char* data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return FileError::FromErrno(errno, path);
        if (done == 0) return FileError::Because(FileError::Why::NothingWritten, path);
        data += done;
        left -= std::size_t(done);
    }
    return std::nullopt;
}

// The mode a file created by this process gets from the system: 0666 less the umask, read
// where the kernel shows it, since setting the umask to learn it would race other threads.
mode_t CreationMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return 0666 & ~mode_t(mask);
        }
    }
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return 0666 & ~mask;
}

enum class Outcome { Saved, Failed, NoUnnamedFile };

// One save: the new content complete and synced under a temporary name beside the file,
// then renamed over it. On failure the temporary file is gone and the file untouched, and
// `why` says what failed. A new file gets `mode`.
Outcome Replace(const Place& place, const QByteArray& bytes, const struct stat* old, mode_t mode,
                bool unnamed, const QString& path, FileError& why) {
    const int folder = place.Folder();
    QByteArray temporary;
    int raw = -1;
    // Private until the content is complete: the mode the file is to have comes only then,
    // so no other user can open it for reading while it is written.
    if (unnamed) {
        // Never seen in the folder until it is complete: a kill leaves nothing behind.
        raw = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (raw < 0) return Outcome::NoUnnamedFile;
    } else {
        for (int attempt = 0; raw < 0 && attempt < kNameAttempts; ++attempt) {
            temporary = NewTemporaryName(place.Name());
            raw = ::openat(folder, temporary.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (raw < 0 && errno != EEXIST) {
                why = FileError::FromErrno(errno, path);
                return Outcome::Failed;
            }
        }
        if (raw < 0) {
            why = FileError::Because(FileError::Why::NoFreeName, path);
            return Outcome::Failed;
        }
    }
    Descriptor fd(raw);
    const auto fail = [&](FileError error) {
        why = std::move(error);
        if (!temporary.isEmpty()) ::unlinkat(folder, temporary.constData(), 0);
        return Outcome::Failed;
    };
    if (auto failed = WriteAll(fd.Get(), bytes, path)) return fail(std::move(*failed));
    if (old) {
        KeepOwnerAndMode(fd.Get(), *old);
    } else if (::fchmod(fd.Get(), mode) != 0) {
        return fail(FileError::FromErrno(errno, path));
    }
    // A disk that fails to store the data must not be reported as a save done.
    if (::fdatasync(fd.Get()) != 0) return fail(FileError::FromErrno(errno, path));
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
    if (::close(fd.Release()) != 0) return fail(FileError::FromErrno(errno, path));
    if (::renameat(folder, temporary.constData(), folder, place.Name().constData()) != 0) {
        return fail(FileError::FromErrno(errno, path));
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

FileResult WriteWhole(const QString& path, const QByteArray& bytes, const QString& modeOf) {
    if (bytes.size() > kMaxReadBytes)
        return FileError::Because(FileError::Why::WouldBeTooLarge, path);
    const QByteArray native = Native(path);
    struct stat named {};
    FileError why;
    if (KindOf(native, named, &why) == Kind::Refused) return why;
    // The link stays; its target is replaced, with the temporary file beside the target.
    Place place;
    if (!place.Resolve(native, why)) return why;
    struct stat old {};
    const bool exists = ::fstatat(place.Folder(), place.Name().constData(), &old, 0) == 0;
    if (!exists && errno != ENOENT) return FileError::FromErrno(errno, path);
    if (exists && !S_ISREG(old.st_mode))
        return FileError::Because(FileError::Why::NotRegular, path);
    // The user took the write permission away: the file is theirs to keep as it is.
    if (exists && (old.st_mode & S_IWUSR) == 0) {
        return FileError::Because(FileError::Why::ReadOnly, path);
    }
    mode_t mode = 0;
    if (!exists) {
        // A new file is as private as the one it goes with (a history beside its log).
        struct stat model {};
        mode = !modeOf.isEmpty() && KindOf(Native(modeOf), model) == Kind::Regular
                   ? (model.st_mode & 0666) | S_IRUSR | S_IWUSR
                   : CreationMode();
    }

    const struct stat* kept = exists ? &old : nullptr;
    Outcome outcome = Replace(place, bytes, kept, mode, true, path, why);
    // A file system without O_TMPFILE (network ones, older ones): a named temporary file.
    if (outcome == Outcome::NoUnnamedFile)
        outcome = Replace(place, bytes, kept, mode, false, path, why);
    if (outcome != Outcome::Saved) return why;
    place.SyncFolder();
    return {};
}

void AtLinkTarget(const QString& path,
                  const std::function<void(int folder, const QByteArray& name)>& visit) {
    const QByteArray native = Native(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    Place place;
    FileError ignored;
    if (!place.Resolve(native, ignored)) return;
    visit(place.Folder(), place.Name());
}

namespace {

// A regular file opened for reading, its descriptor blocking again, with its status.
FileValue<int> OpenForReading(const QString& path, struct stat& opened) {
    const QByteArray native = Native(path);
    struct stat named {};
    FileError why;
    // Looked at before it is opened: opening a FIFO blocks, opening a device acts on it.
    switch (KindOf(native, named, &why)) {
        case Kind::Missing:
            return FileError::FromErrno(ENOENT, path);
        case Kind::Refused:
            return why;
        case Kind::Regular:
            break;
    }
    // Without blocking, in case something else took the name since.
    Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) return FileError::FromErrno(errno, path);
    if (::fstat(fd.Get(), &opened) != 0) return FileError::FromErrno(errno, path);
    if (!S_ISREG(opened.st_mode)) return FileError::Because(FileError::Why::NotRegular, path);
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return FileError::FromErrno(errno, path);
    }
    return fd.Release();
}

}  // namespace

FileValue<std::vector<QByteArray>> ReadLeadingLines(const QString& path, ReadLimits limits) {
    struct stat opened {};
    const FileValue<int> opening = OpenForReading(path, opened);
    if (!opening) return opening.Error();
    const Descriptor fd(*opening);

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
        if (data.size() > limits.MaxBytes)
            return FileError::Because(FileError::Why::TooLarge, path);
        const qsizetype have = data.size();
        const qsizetype want = qsizetype(std::min<qint64>(kChunkBytes, limits.MaxBytes + 1 - have));
        data.resize(have + want);
        ssize_t got;
        do {
            got = ::read(fd.Get(), data.data() + have, size_t(want));
        } while (got < 0 && errno == EINTR);
        if (got < 0) return FileError::FromErrno(errno, path);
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

FileValue<QByteArray> ReadWhole(const QString& path, qint64 maxBytes) {
    struct stat opened {};
    const FileValue<int> opening = OpenForReading(path, opened);
    if (!opening) return opening.Error();
    const Descriptor fd(*opening);
    if (opened.st_size > maxBytes) return FileError::Because(FileError::Why::TooLarge, path);
    // One read for a file that keeps its size; one that grows meanwhile is read on to the
    // bound and no further.
    QByteArray data;
    data.resize(qsizetype(opened.st_size) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have == data.size()) {
            if (have > maxBytes) return FileError::Because(FileError::Why::TooLarge, path);
            data.resize(qsizetype(std::min<qint64>(have + kChunkBytes, maxBytes + 1)));
        }
        ssize_t got;
        do {
            got = ::read(fd.Get(), data.data() + have, size_t(data.size() - have));
        } while (got < 0 && errno == EINTR);
        if (got < 0) return FileError::FromErrno(errno, path);
        if (got == 0) break;
        have += qsizetype(got);
    }
    if (have > maxBytes) return FileError::Because(FileError::Why::TooLarge, path);
    data.resize(have);
    return data;
}

}  // namespace SafeFile
