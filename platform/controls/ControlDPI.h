// Scaling of window dimensions between screen resolutions, as the component
// pack offers it (DimensionScaledForDPI). The headless screen has a fixed
// resolution of 96 dots per inch.
#pragma once

#include <cstdint>

namespace cv {

inline constexpr int32_t kScreenDPI = 96;

// value * numerator / denominator rounded half away from zero in integers
// (no floating point), clamped to 32 bits. denominator must be positive.
inline int32_t MulDivRoundedAway(int32_t value, int32_t numerator, int32_t denominator) {
    const int64_t scaled = static_cast<int64_t>(value) * numerator;
    const int64_t half = denominator / 2;
    const int64_t r = scaled >= 0 ? (scaled + half) / denominator : -((-scaled + half) / denominator);
    if (r > INT32_MAX) return INT32_MAX;
    if (r < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// value measured at from_dpi, at kScreenDPI: value * 96 / from_dpi rounded
// half away from zero. A resolution of 0 or less leaves the value as it is.
inline int32_t DimensionScaledForDPI(int32_t value, int32_t from_dpi) {
    if (from_dpi <= 0) return value;
    return MulDivRoundedAway(value, kScreenDPI, from_dpi);
}

// value given at kScreenDPI, at to_dpi: value * to_dpi / 96 rounded half
// away from zero. A resolution of 0 or less leaves the value as it is.
inline int32_t DimensionScaledToDPI(int32_t value, int32_t to_dpi) {
    if (to_dpi <= 0) return value;
    return MulDivRoundedAway(value, to_dpi, kScreenDPI);
}

// The pack's scale of a resolution: pixels per inch / 96 (1 at 96).
inline float CurrentDPIScale(int32_t pixels_per_inch) {
    return static_cast<float>(pixels_per_inch) / static_cast<float>(kScreenDPI);
}

}  // namespace cv
