#pragma once

// Helpers shared by the weight log tests: a scratch current directory, whole-file bytes,
// and a file size limit that makes any write beyond it fail like a full disk.

#include <csignal>
#include <initializer_list>

#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "weightlog/WeightLog.h"

namespace LogTest {

// The program works in the current directory, so each file test gets a fresh one.
class ScopedCurrentDir {
public:
    ScopedCurrentDir() : m_old(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~ScopedCurrentDir() {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir::setCurrent(m_old);
    }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file of 30 lines: the given ones first, then empty entries numbered on.
inline QByteArray LogFile(std::initializer_list<const char*> lines) {
    QByteArray bytes;
    int n = 0;
    for (const char* line : lines) {
        bytes += line;
        bytes += "\r\n";
        ++n;
    }
    while (n < kLogLength) bytes += QByteArray::number(++n) + ",0,0,0\r\n";
    return bytes;
}

// Permissions do not stop root, so the read-only cases only mean something without it.
inline bool PermissionsBind() {
    return ::geteuid() != 0;
}

// Writes past `bytes` fail with EFBIG for as long as this lives, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

}  // namespace LogTest
