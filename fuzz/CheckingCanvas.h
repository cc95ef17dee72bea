// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A canvas for the chart fuzz targets: every call it gets must be drawable.

#include <cmath>

#include <QString>

#include "FuzzSupport.h"
#include "chart/Canvas.h"
#include "common/Color.h"

namespace Fuzz {

// Turns drawing calls into property checks: nothing is painted, and a colour part outside 0 to
// 255, a NaN or infinite coordinate or an empty text aborts the run through VX_FUZZ_CHECK.
bool InRange(Rgb c) {
    const auto part = [](int v) { return v >= 0 && v <= 255; };
    return part(c.Red) && part(c.Green) && part(c.Blue);
}

bool Finite(float v) {
    return std::isfinite(v);
}

class CheckingCanvas : public Canvas {
public:
    // Goes up only after a call's checks have passed, and Clear and SetBackColor count too; the
    // targets require it above zero, so a chart that makes no call fails.
    long Calls = 0;
    void SetBackColor(Rgb color) override {
        VX_FUZZ_CHECK(InRange(color));
        ++Calls;
    }
    void Clear() override { ++Calls; }
    void DrawLine(float x1, float y1, float x2, float y2, Rgb color) override {
        VX_FUZZ_CHECK(Finite(x1) && Finite(y1) && Finite(x2) && Finite(y2));
        VX_FUZZ_CHECK(InRange(color));
        ++Calls;
    }
    void DrawCircle(float cx, float cy, float radius, Rgb outline, bool) override {
        // A radius of 0 fails too; the unnamed flag may have either value.
        VX_FUZZ_CHECK(Finite(cx) && Finite(cy) && Finite(radius) && radius > 0);
        VX_FUZZ_CHECK(InRange(outline));
        ++Calls;
    }
    void DrawText(float x, float y, int fontSize, Rgb color, const QString& text) override {
        VX_FUZZ_CHECK(Finite(x) && Finite(y) && fontSize > 0);
        VX_FUZZ_CHECK(InRange(color));
        // Blanks alone pass, since only zero length counts as empty.
        VX_FUZZ_CHECK(!text.isEmpty());
        ++Calls;
    }
};

}  // namespace Fuzz
