// Numeric routines of the platform (Delphi's Math unit).
#pragma once

#include <cstdint>
#include <span>

namespace cv {

// Mean and sample standard deviation (n - 1 in the denominator) of `data`.
// A single value has deviation 0; no values give mean and deviation 0.
void MeanAndStdDev(std::span<const double> data, double& mean, double& std_dev);

// Round as Delphi rounds (halves to the even neighbour), held inside the
// 32-bit range; not-a-number and infinities give 0.
int32_t RoundToInt(double v);

}  // namespace cv
