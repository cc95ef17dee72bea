#pragma once

// Shared by the chart tests: a scratch current directory, hwdata.csv fixtures, the
// settings of a test chart and a canvas that records every call.

#include <initializer_list>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "chart/CanvasCall.h"
#include "settings/Star.h"
#include "weightlog/WeightLog.h"

namespace ChartTest {

// The drawing reads hwdata.csv from the current directory, so each test gets a fresh one.
class ScopedCurrentDir {
public:
    ScopedCurrentDir() : m_old(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~ScopedCurrentDir() { QDir::setCurrent(m_old); }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    QTemporaryDir m_dir;
    QString m_old;
};

// One logged day as the file holds it: date, height and weight texts.
struct Day {
    const char* Date;
    const char* Height;
    const char* Weight;
};

// hwdata.csv with the given days as entries 1, 2, ... (newest first), then empty entries.
inline bool WriteLog(std::initializer_list<Day> days) {
    QByteArray bytes;
    int n = 0;
    for (const Day& d : days) {
        bytes += QByteArray::number(++n) + ',' + d.Date + ',' + d.Height + ',' + d.Weight + "\r\n";
    }
    while (n < kLogLength) bytes += QByteArray::number(++n) + ",0,0,0\r\n";
    QFile f(kWeightLogFile);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline bool CopyLog(const QString& fixture) {
    QFile::remove(kWeightLogFile);
    return QFile::copy(fixture, kWeightLogFile);
}

// The default file's settings; each test changes what it is about.
inline Star::ChartSettings Settings() {
    return Star::DefaultChartSettings();
}

using Call = CanvasCall;
using ::RecordingCanvas;

}  // namespace ChartTest
