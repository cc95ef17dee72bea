// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the chart tests: hwdata.csv fixtures, the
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
#include "support/TestFiles.h"
#include "weightlog/WeightLog.h"

namespace ChartTest {

using TestFiles::ScopedCurrentDir;

// hwdata.csv in the current folder with the given days as entries 1, 2, ... (newest first).
inline bool WriteLog(std::initializer_list<TestFiles::Day> days) {
    return TestFiles::WriteFile(kWeightLogFile, TestFiles::DaysLogFile(days));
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
