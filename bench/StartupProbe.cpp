// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// Under callgrind the counts up to the first frame go into a file of their own.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VX_DUMP_COUNTS(what) CALLGRIND_DUMP_STATS_AT(what)
#else
// Without the header the macro swallows its argument, so the call in Framed needs no #if of its
// own.
#define VX_DUMP_COUNTS(what)
#endif

namespace {

double Seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Milliseconds since the process started.
double ElapsedMs() {
    // An empty VX_T0 counts as unset. The value is wall-clock seconds, hence CLOCK_REALTIME: a
    // start of 100.25 read at 100.75 gives 500 ms.
    if (const char* t0 = std::getenv("VX_T0"); t0 && *t0) {
        return (Seconds(CLOCK_REALTIME) - std::strtod(t0, nullptr)) * 1000.0;
    }
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // Field 22, counted after the command name, which may itself hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) return -1;
    // The split begins at field 3, so field 22 sits at index 19. It counts clock ticks since boot:
    // 12345 ticks at 100 per second are 123.45 s.
    const double started = fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
    return (Seconds(CLOCK_BOOTTIME) - started) * 1000.0;
}

// User and system CPU time of the process so far: less disturbed by other load than the
// wall time.
double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Memory {
    long RssKb = -1;
    long HwmKb = -1;
};

// Returns -1 when the key is absent. strtol skips the blanks after the key and stops at the unit,
// so "VmRSS:   5120 kB" gives 5120.
long StatusKb(const QByteArray& status, const char* key) {
    const qsizetype at = status.indexOf(key);
    if (at < 0) return -1;
    return std::strtol(status.constData() + at + qstrlen(key), nullptr, 10);
}

Memory ReadMemory() {
    QFile file(QStringLiteral("/proc/self/status"));
    const QByteArray status = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return {StatusKb(status, "VmRSS:"), StatusKb(status, "VmHWM:")};
}

int IdleMs() {
    const char* text = std::getenv("VX_IDLE_MS");
    // Text that is not a number becomes 0 through atoi, not the default of 1000.
    return text && *text ? std::atoi(text) : 1000;
}

// Watches the application's events for the window's first expose and first paint, then samples in
// Framed, waits, prints in Report and ends the event loop. It keeps the window and the name by
// reference and pointer, so both must outlive the report.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget& window, const char* name) : m_window(window), m_name(name) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt also sends Expose when a window becomes hidden, hence the isExposed test.
        if (m_mappedMs < 0 && event->type() == QEvent::Expose &&
            watched == m_window.windowHandle() && m_window.windowHandle()->isExposed()) {
            m_mappedMs = ElapsedMs();
        } else if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
                   static_cast<QWidget*>(watched)->window() == &m_window) {
            // Each child widget gets its own paint event, so the flag lets only the first one
            // queue Framed.
            m_seen = true;
            // Queued: it runs after this paint pass has been flushed to the screen.
            QMetaObject::invokeMethod(this, &FirstFrame::Framed, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Framed() {
        // The clocks are read first, so that reading /proc and dumping counts do not add to them.
        m_frameMs = ElapsedMs();
        m_cpuMs = CpuMs();
        m_atFrame = ReadMemory();
        VX_DUMP_COUNTS("first frame");
        QTimer::singleShot(IdleMs(), this, &FirstFrame::Report);
    }

    void Report() {
        const Memory idle = ReadMemory();
        std::printf(
            "%s map_ms=%.2f ms=%.2f cpu_ms=%.2f rss_kb=%ld hwm_kb=%ld idle_rss_kb=%ld "
            "idle_hwm_kb=%ld\n",
            m_name, m_mappedMs, m_frameMs, m_cpuMs, m_atFrame.RssKb, m_atFrame.HwmKb, idle.RssKb,
            idle.HwmKb);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QWidget& m_window;
    const char* m_name;
    bool m_seen = false;
    double m_mappedMs = -1;
    double m_frameMs = -1;
    double m_cpuMs = -1;
    Memory m_atFrame;
};

}  // namespace

void QuitAfterFirstFrame(QWidget& window, const char* name) {
    auto* probe = new FirstFrame(window, name);
    // The application object owns the probe and deletes it.
    probe->setParent(QCoreApplication::instance());
    // The filter sits on the application because the window's native handle may not exist before
    // show().
    QCoreApplication::instance()->installEventFilter(probe);
}
