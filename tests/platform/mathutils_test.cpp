/*
 * Checks MeanAndStdDev against a table of inputs with known mean and sample standard deviation,
 * including the empty and the one-value cases.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/MathUtils.h"

using namespace cv;

namespace {

struct MeanCase {
    std::vector<double> data;
    double mean, sd;
};

TEST(MathUtilsTest, MeanAndSampleStdDev) {
    const MeanCase cases[] = {
        {{}, 0.0, 0.0},
        {{7.5}, 7.5, 0.0},                                   // one value: no spread
        {{2, 4, 4, 4, 5, 5, 7, 9}, 5.0, 2.138089935299395},  // n - 1, not n (2.0)
        {{1e9 + 1, 1e9 + 2, 1e9 + 3}, 1e9 + 2, 1.0},         // large close values
    };
    for (const auto& c : cases) {
        // Both outputs start at -1, so any output that the call leaves untouched fails its
        // comparison.
        double mean = -1, sd = -1;
        MeanAndStdDev(c.data, mean, sd);
        EXPECT_DOUBLE_EQ(mean, c.mean) << c.data.size();
        EXPECT_NEAR(sd, c.sd, 1e-12) << c.data.size();
    }
}

}  // namespace
