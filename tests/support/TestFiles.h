// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test helpers for everything that touches the two data files: a scratch current folder,
// whole-file bytes and hwdata.csv fixtures. QtCore only, so guiless tests use them too.

#include <initializer_list>

#include <ftw.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "weightlog/WeightLog.h"

namespace TestFiles {

// The program works in its current folder, so each file test gets a fresh one. A test may
// take the folder's permissions away; they come back before the folder is removed.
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
    QString File(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

// Removes a tree named by bytes, which QTemporaryDir cannot do for names that are not text.
inline void RemoveTree(const QByteArray& path) {
    ::nftw(
        path.constData(),
        [](const char* name, const struct stat*, int, FTW*) { return ::remove(name); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// What ReadFile gives for a file that cannot be read, so that it never equals content.
inline const QByteArray kUnreadable = "<unreadable>";

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : kUnreadable;
}

// Writes the bytes as they are, replacing the file in place (not atomically: a fixture).
inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           f.flush();
}

// The empty entries from..30 as the program writes them.
inline QByteArray EmptyEntries(int from) {
    QByteArray bytes;
    for (int n = from; n <= kLogLength; ++n) bytes += QByteArray::number(n) + ",0,0,0\r\n";
    return bytes;
}

// hwdata.csv bytes: the given lines as they stand, then empty entries numbered on.
inline QByteArray LogFile(std::initializer_list<const char*> lines) {
    QByteArray bytes;
    int n = 0;
    for (const char* line : lines) {
        bytes += line;
        bytes += "\r\n";
        ++n;
    }
    return bytes + EmptyEntries(n + 1);
}

// One logged day as the file holds it: date, height and weight texts.
struct Day {
    const char* Date;
    const char* Height;
    const char* Weight;
};

// hwdata.csv bytes with the days as entries 1, 2, ... (newest first), then empty entries.
inline QByteArray DaysLogFile(std::initializer_list<Day> days) {
    QByteArray bytes;
    int n = 0;
    for (const Day& d : days) {
        bytes += QByteArray::number(++n) + ',' + d.Date + ',' + d.Height + ',' + d.Weight + "\r\n";
    }
    return bytes + EmptyEntries(n + 1);
}

// A full log of 30 days, newest 2024/03/30; `weight` tells versions apart.
inline WeightLog FullLog(float weight) {
    WeightLog log;
    for (int i = 0; i < kLogLength; ++i) {
        log[std::size_t(i)] = {
            QByteArray("2024/03/") + QByteArray::number(30 - i).rightJustified(2, '0'), 170,
            weight + float(i) / 4};
    }
    return log;
}

}  // namespace TestFiles
