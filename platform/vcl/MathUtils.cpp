/*
 * Statistics and rounding helpers. MeanAndStdDev sums the values for the mean, then makes a second
 * pass over their deviations from it. RoundToInt rounds to the nearest integer and saturates at
 * the 32-bit limits.
 */
#include "platform/vcl/MathUtils.h"

#include <cmath>
#include <limits>

namespace cv {

void MeanAndStdDev(std::span<const double> data, double& mean, double& std_dev) {
    mean = 0.0;
    std_dev = 0.0;
    if (data.empty()) return;
    double sum = 0.0;
    for (double v : data) sum += v;
    mean = sum / static_cast<double>(data.size());
    // One value leaves the deviation at 0, which also keeps n - 1 from being zero below.
    if (data.size() < 2) return;
    // Two passes: deviations from the mean keep large, close values accurate.
    double sq = 0.0;
    for (double v : data) sq += (v - mean) * (v - mean);
    std_dev = std::sqrt(sq / static_cast<double>(data.size() - 1));
}

int32_t RoundToInt(double v) {
    if (!std::isfinite(v)) return 0;
    // nearbyint follows the current rounding mode, which by default sends halves to even: 2.5
    // gives 2 and 3.5 gives 4.
    v = std::nearbyint(v);
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace cv
