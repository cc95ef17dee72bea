// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the reliability tests: the two files' contents, a child process for faults
// that must not touch the test process, the kernel's own byte and memory counters, special
// files, and the file commands run as processes of their own.

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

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

// A file command that blocks (in open() on a FIFO, say) would hold the test until ctest's
// time-out: after `seconds` the test ends at once, failed, saying so.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 20) {
        std::signal(SIGALRM, [](int) {
            static const char message[] = "FAIL: a file command blocked\n";
            const ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
            (void)ignored;
            ::_exit(1);
        });
        ::alarm(seconds);
    }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

// Something that is not a regular file, made at `path`.
enum class Special { Fifo, Socket, CharDevice, BlockDevice, Folder };

// False with errno set when this machine does not allow it (device nodes need root).
inline bool MakeSpecial(const QString& path, Special kind) {
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
        case Special::Fifo:
            return ::mkfifo(native.constData(), 0644) == 0;
        case Special::Socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (std::size_t(native.size()) >= sizeof address.sun_path) return false;
            std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool bound =
                fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            if (fd >= 0) ::close(fd);
            return bound;
        }
        // Numbers no test machine uses for anything that matters; the node is never opened.
        case Special::CharDevice:
            return ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        case Special::BlockDevice:
            return ::mknod(native.constData(), S_IFBLK | 0660, makedev(7, 250)) == 0;
        case Special::Folder:
            return ::mkdir(native.constData(), 0755) == 0;
    }
    return false;
}

// What identifies a name's entry itself (links not followed): kind, inode, device number.
inline QString Identity(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("missing");
    return QStringLiteral("mode %1 inode %2 rdev %3 link %4")
        .arg(st.st_mode, 0, 8)
        .arg(st.st_ino)
        .arg(st.st_rdev)
        .arg(QFile::symLinkTarget(path));
}

// A process that opens the FIFO for writing, which blocks until something opens it for
// reading: while the process is still blocked, nothing has opened the FIFO.
class FifoWatcher {
public:
    explicit FifoWatcher(const QString& fifo) {
        const QByteArray native = QFile::encodeName(fifo);
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(native.constData(), O_WRONLY);
            ::_exit(fd >= 0 ? 1 : 2);
        }
        // Wait until it sleeps in open(), the only place where it can.
        QElapsedTimer timer;
        timer.start();
        while (!Blocked() && timer.elapsed() < 5000) QThread::msleep(5);
    }
    ~FifoWatcher() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    FifoWatcher(const FifoWatcher&) = delete;
    FifoWatcher& operator=(const FifoWatcher&) = delete;

    bool Blocked() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && line.mid(close + 2, 1) == "S";
    }
    bool NeverOpened() const {
        int status = 0;
        return m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == 0;
    }

private:
    pid_t m_pid = -1;
};

#ifdef VX_FILETOOL
// One run of vx_filetool in `dir`, with the faults of FaultShim switched on by name.
struct ToolRun {
    bool Finished = false;  // false: still running after the time, or killed
    int ExitCode = -1;
    QString Output;       // stdout, without the last line end
    QByteArray Injected;  // what the shim did
};

inline ToolRun RunTool(const QString& dir, const QStringList& args,
                       const QStringList& faults = {}) {
    QProcess process;
    process.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    static const QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("shim.log"));
    QFile::remove(log);
    if (!faults.isEmpty()) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VX_FAULTSHIM));
        env.insert(QStringLiteral("VX_SHIM_LOG"), log);
        // A sanitizer build wants its runtime first; the shim only wraps a few calls.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                       QStringLiteral(":verify_asan_link_order=0"));
        // "NAME" switches a fault on, "NAME=text" gives it a value.
        for (const QString& fault : faults) {
            const qsizetype eq = fault.indexOf(QLatin1Char('='));
            env.insert(fault.left(eq), eq < 0 ? QStringLiteral("1") : fault.mid(eq + 1));
        }
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VX_FILETOOL), args);
    process.closeWriteChannel();
    ToolRun run;
    if (!process.waitForFinished(30000)) process.kill();
    process.waitForFinished();
    run.Finished = process.exitStatus() == QProcess::NormalExit;
    run.ExitCode = process.exitCode();
    run.Output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    QFile injected(log);
    if (injected.open(QIODevice::ReadOnly)) run.Injected = injected.readAll();
    QFile::remove(log);
    return run;
}
#endif

}  // namespace Reliability
