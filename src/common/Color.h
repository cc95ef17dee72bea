// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

#include "common/Rounding.h"

// One colour as three parts of 0..255.
struct Rgb {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Parts held as general numbers are rounded halves-to-even when the colour is formed;
// a part outside 0..255 (only a hand-edited file holds one) takes the nearest end.
inline int ColorPart(double part) {
    if (std::isnan(part)) return 0;
    const double r = Rounding::HalfEven(part);
    if (r < 0) return 0;
    if (r > 255) return 255;
    return static_cast<int>(r);
}

inline Rgb FormColor(double red, double green, double blue) {
    return Rgb{ColorPart(red), ColorPart(green), ColorPart(blue)};
}
