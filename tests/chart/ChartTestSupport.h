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

#include "chart/Canvas.h"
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

struct Call {
    enum Kind { Back, Clear, Line, Circle, Text } What = Back;
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // a circle's centre and radius in X1, Y1, X2
    Rgb Color;
    bool Filled = false;
    int FontSize = 0;
    QString Str;
};

class RecordingCanvas : public Canvas {
public:
    void SetBackColor(Rgb color) override { Add(Call::Back).Color = color; }
    void Clear() override { Add(Call::Clear); }
    void DrawLine(float x1, float y1, float x2, float y2, Rgb color) override {
        Call& c = Add(Call::Line);
        c.X1 = x1, c.Y1 = y1, c.X2 = x2, c.Y2 = y2, c.Color = color;
    }
    void DrawCircle(float cx, float cy, float radius, Rgb outline, bool filledBlack) override {
        Call& c = Add(Call::Circle);
        c.X1 = cx, c.Y1 = cy, c.X2 = radius, c.Color = outline, c.Filled = filledBlack;
    }
    void DrawText(float x, float y, int fontSize, Rgb color, const QString& text) override {
        Call& c = Add(Call::Text);
        c.X1 = x, c.Y1 = y, c.FontSize = fontSize, c.Color = color, c.Str = text;
    }

    std::vector<Call> Of(Call::Kind kind) const {
        std::vector<Call> out;
        for (const Call& c : Calls) {
            if (c.What == kind) out.push_back(c);
        }
        return out;
    }
    // Dots are the filled circles, rings the hollow ones.
    std::vector<Call> Circles(bool filled) const {
        std::vector<Call> out;
        for (const Call& c : Of(Call::Circle)) {
            if (c.Filled == filled) out.push_back(c);
        }
        return out;
    }

    std::vector<Call> Calls;

private:
    Call& Add(Call::Kind kind) {
        Calls.emplace_back();
        Calls.back().What = kind;
        return Calls.back();
    }
};

}  // namespace ChartTest
