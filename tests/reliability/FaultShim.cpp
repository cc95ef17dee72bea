// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into a test's child process with LD_PRELOAD: the failures a disk or a kill can
// cause at the moments a save depends on, each switched on by its environment variable.
// Every failure it causes is noted in the file VX_SHIM_LOG, so a test knows it happened.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool On(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void Note(const char* what) {
    const char* log = std::getenv("VX_SHIM_LOG");
    if (!log) return;
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // Past the write() below, which may be failing on purpose.
    const long ignored = ::syscall(SYS_write, fd, what, std::strlen(what));
    (void)ignored;
    ::close(fd);
}

bool IsFolder(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// How many other files were synced before this one, which is counted from now on.
int SyncedBefore(int fd) {
    static dev_t devices[64];
    static ino_t inodes[64];
    static int count = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    for (int i = 0; i < count; ++i) {
        if (devices[i] == st.st_dev && inodes[i] == st.st_ino) return i;
    }
    if (count == 64) return count;
    devices[count] = st.st_dev;
    inodes[count] = st.st_ino;
    return count++;
}

int s_fileSyncs = 0;

}  // namespace

extern "C" {

// VX_FAIL_FDATASYNC: the disk reports that it could not store a file's data.
// VX_FAIL_FDATASYNC_AFTER=n: the same for every file after the first n synced ones (a
// save's temporary file has no name yet when it is synced, so the count tells the saves
// apart).
// VX_FAIL_FDATASYNC_ONLY=n: only the sync after the first n, counted by calls since a freed
// inode's number comes back (the second save of a change fails, and the first can still be
// put back).
int fdatasync(int fd) {
    const char* after = std::getenv("VX_FAIL_FDATASYNC_AFTER");
    const char* only = std::getenv("VX_FAIL_FDATASYNC_ONLY");
    const bool hit = (after && *after && SyncedBefore(fd) >= std::atoi(after)) ||
                     (only && *only && !IsFolder(fd) && s_fileSyncs++ == std::atoi(only));
    if ((On("VX_FAIL_FDATASYNC") || hit) && !IsFolder(fd)) {
        Note("fdatasync\n");
        errno = EIO;
        return -1;
    }
    static const auto next = Next<int (*)(int)>("fdatasync");
    return next(fd);
}

// VX_FAIL_FOLDER_FSYNC: the same for a folder, as after the rename of a save.
int fsync(int fd) {
    if (On("VX_FAIL_FOLDER_FSYNC") && IsFolder(fd)) {
        Note("folder fsync\n");
        errno = EIO;
        return -1;
    }
    static const auto next = Next<int (*)(int)>("fsync");
    return next(fd);
}

}  // extern "C"

namespace {
// VX_KILL_AT_RENAME_TO=name: the same only for the save of the file of that name, so that a
// command saving two files is killed between them.
bool KillAt(const char* to) {
    if (On("VX_KILL_AT_RENAME")) return true;
    const char* name = std::getenv("VX_KILL_AT_RENAME_TO");
    if (!name || !*name) return false;
    const char* slash = std::strrchr(to, '/');
    return std::strcmp(slash ? slash + 1 : to, name) == 0;
}

// VX_FAIL_RENAME_ERRNO=n: the rename of a save fails with errno n (EPERM from a folder with
// the sticky bit or an immutable file, say); with VX_FAIL_RENAME_TO=name, only the save of
// the file of that name.
bool FailRename(const char* to) {
    const char* error = std::getenv("VX_FAIL_RENAME_ERRNO");
    if (!error || !*error) return false;
    const char* name = std::getenv("VX_FAIL_RENAME_TO");
    const char* slash = std::strrchr(to, '/');
    if (name && *name && std::strcmp(slash ? slash + 1 : to, name) != 0) return false;
    Note("rename failed\n");
    errno = std::atoi(error);
    return true;
}
}  // namespace

extern "C" {

// VX_KILL_AT_RENAME: the process is killed just before a temporary file takes the place of
// the old one.
int rename(const char* from, const char* to) {
    if (KillAt(to)) {
        Note("killed at rename\n");
        ::kill(::getpid(), SIGKILL);
    }
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

// The same for a save that renames relative to its folder's descriptor.
int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    if (KillAt(to)) {
        Note("killed at rename\n");
        ::kill(::getpid(), SIGKILL);
    }
    if (FailRename(to)) return -1;
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return next(fromFolder, from, toFolder, to);
}

// VX_NO_UNNAMED_FILE: the file system cannot hold an unnamed file (O_TMPFILE), as on many
// network and older file systems: a save then writes a named temporary file.
// VX_NAMES_TAKEN: every temporary name a save tries is taken already.
// VX_SHIM_MODES: the mode each file is created with is noted ("created 0600 .name").
namespace {
int OpenAt(const char* symbol, int folder, const char* name, int flags, va_list args) {
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    if ((flags & O_TMPFILE) == O_TMPFILE && On("VX_NO_UNNAMED_FILE")) {
        Note("no unnamed file\n");
        errno = EOPNOTSUPP;
        return -1;
    }
    if ((flags & O_CREAT) && (flags & O_EXCL) && std::strstr(name, ".vornix-") &&
        On("VX_NAMES_TAKEN")) {
        Note("name taken\n");
        errno = EEXIST;
        return -1;
    }
    if ((flags & (O_CREAT | O_TMPFILE)) && On("VX_SHIM_MODES")) {
        char line[512];
        std::snprintf(line, sizeof line, "created %04o %s\n", unsigned(mode & 07777), name);
        Note(line);
    }
    const auto next = Next<int (*)(int, const char*, int, ...)>(symbol);
    return next(folder, name, flags, mode);
}
}  // namespace

int openat(int folder, const char* name, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenAt("openat", folder, name, flags, args);
    va_end(args);
    return fd;
}

int openat64(int folder, const char* name, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenAt("openat64", folder, name, flags, args);
    va_end(args);
    return fd;
}

// VX_WRITE_NOTHING: a write to a regular file takes none of its bytes and reports no error.
ssize_t write(int fd, const void* data, size_t size) {
    struct stat st {};
    if (On("VX_WRITE_NOTHING") && size > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        Note("wrote nothing\n");
        return 0;
    }
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return next(fd, data, size);
}

// VX_SHIM_MODES also notes each change of a file's mode, so that a test sees it comes only
// after the content is written.
int fchmod(int fd, mode_t mode) {
    if (On("VX_SHIM_MODES")) {
        char line[64];
        std::snprintf(line, sizeof line, "fchmod %04o\n", unsigned(mode & 07777));
        Note(line);
    }
    static const auto next = Next<int (*)(int, mode_t)>("fchmod");
    return next(fd, mode);
}

}  // extern "C"
