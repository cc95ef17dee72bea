// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DataFolder.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "common/SafeFile.h"

namespace DataFolder {

namespace {

// Only regular files with no other name, of a size a save can write: never a folder, a link,
// or a file someone linked to keep.
void RemoveStaleTemporaries(int folder, const QList<QByteArray>& files) {
    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        bool ours = false;
        for (const QByteArray& file : files) ours = ours || SafeFile::IsTemporaryName(name, file);
        struct stat st {};
        if (ours && ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size <= SafeFile::kMaxReadBytes) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace

Claim::~Claim() {
    if (m_fd >= 0) ::close(m_fd);
}

Claim::Result Claim::Take(const QStringList& files, const QString& folder) {
    if (m_fd >= 0) return Claimed;
    // "." by default: the current folder itself, never its name.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return NotLockable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? HeldByAnother : NotLockable;
    }
    m_fd = fd;
    QList<QByteArray> names;
    for (const QString& file : files) names.append(QFile::encodeName(file));
    RemoveStaleTemporaries(fd, names);
    // A data file that is a link (into a synced folder, say) is saved beside its target, so
    // a killed save leaves its temporary there: cleared too, named after the target, unless
    // another copy of the program holds that folder as its own and may be saving right now.
    for (const QString& file : files) {
        const QString path =
            folder == QStringLiteral(".") ? file : folder + QLatin1Char('/') + file;
        SafeFile::AtLinkTarget(path, [](int target, const QByteArray& name) {
            const int lock = ::openat(target, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (lock < 0) return;
            if (::flock(lock, LOCK_EX | LOCK_NB) == 0) RemoveStaleTemporaries(target, {name});
            ::close(lock);
        });
    }
    return Claimed;
}

}  // namespace DataFolder
