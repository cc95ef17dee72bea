// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

// Positions and sizes are kept in twips as the layout gives them; 15 twips make one
// logical pixel, and Qt scales logical pixels on HiDPI screens.
namespace Twips {

inline constexpr int kPerPixel = 15;

inline int ToPixels(int twips) {
    return static_cast<int>(std::lround(twips / double(kPerPixel)));
}
inline double ToPixelsF(double twips) {
    return twips / kPerPixel;
}

}  // namespace Twips
