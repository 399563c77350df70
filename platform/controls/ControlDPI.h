// Scaling of window dimensions between screen resolutions, as the component
// pack offers it (DimensionScaledForDPI). The headless screen has a fixed
// resolution of 96 dots per inch.
#pragma once

#include <cstdint>

namespace cv {

inline constexpr int32_t kScreenDPI = 96;

// value measured at from_dpi, at kScreenDPI: value * 96 / from_dpi rounded
// half away from zero in integers (no floating point). A resolution of 0 or
// less leaves the value as it is; a result beyond 32 bits is clamped.
inline int32_t DimensionScaledForDPI(int32_t value, int32_t from_dpi) {
    if (from_dpi <= 0) return value;
    const int64_t scaled = static_cast<int64_t>(value) * kScreenDPI;
    const int64_t half = from_dpi / 2;
    const int64_t r = scaled >= 0 ? (scaled + half) / from_dpi : -((-scaled + half) / from_dpi);
    if (r > INT32_MAX) return INT32_MAX;
    if (r < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// The pack's scale of a resolution: pixels per inch / 96 (1 at 96).
inline float CurrentDPIScale(int32_t pixels_per_inch) {
    return static_cast<float>(pixels_per_inch) / static_cast<float>(kScreenDPI);
}

}  // namespace cv
