#pragma once

// Shared by the reliability tests: the two files' contents, a child process for faults
// that must not touch the test process, and the kernel's own byte and memory counters.

#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "settings/Star.h"
#include "support/TestFiles.h"
#include "weightlog/WeightLog.h"

namespace Reliability {

using TestFiles::FullLog;
using TestFiles::ReadFile;
using TestFiles::WriteFile;

inline Star::ChartSettings Settings(double upLine) {
    Star::ChartSettings s = Star::DefaultChartSettings();
    s.UpLine = upLine;
    return s;
}

// Names in the folder besides `keep`: what a killed save leaves behind.
inline QStringList Leftovers(const QString& dir, const QString& keep) {
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                            QDir::Hidden | QDir::System);
    names.removeAll(keep);
    return names;
}

// Runs `body` in a forked child and returns its exit status (or 128 + signal). The child
// never returns into the test framework.
inline int InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Bytes this process has read through read() so far (Linux); -1 when not available.
inline qint64 BytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// The peak resident size of this process so far, in KiB.
inline long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace Reliability
