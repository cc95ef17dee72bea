// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Rounding {

// Halves go to the even neighbour (12.5 -> 12, 13.5 -> 14) under the default rounding mode.
inline double HalfEven(double value) {
    return std::nearbyint(value);
}

// A 16-bit field takes the nearest value its range holds; NaN reads as 0.
inline std::int16_t ToInt16HalfEven(double value) {
    if (std::isnan(value)) return 0;
    const double r = HalfEven(value);
    if (r <= std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    if (r >= std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(r);
}

// IEEE narrowing to single precision: nearest single, infinity beyond its range.
inline float ToSingle(double value) {
    return static_cast<float>(value);
}

}  // namespace Rounding
