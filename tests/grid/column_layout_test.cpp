#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/AdvStringGridColumnsU.h"
#include "platform/vcl/SysUtils.h"

namespace cv {
namespace {

// ---- layout helpers ----

TEST(ColumnLayoutHelpers, WidthsConvertAtNinetySixDotsPerInch) {
    const struct {
        double box;
        TPrint_measurement_units units;
        int16_t pixel_width96;
    } cases[] = {
        {1.5, pmu_inches, 144},
        {2.54, pmu_centimetres, 96},
        {1.0, pmu_inches, 96},
        {0.0, pmu_inches, 0},
        {-1.0, pmu_inches, 0},        // the box goes no lower than 0
        {1000.0, pmu_inches, 32767},  // kept inside the stored width
        {0.5 / 96, pmu_inches, 0},    // half a dot: halves go to even
        {1.5 / 96, pmu_inches, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelWidth96FromBox(c.box, c.units), c.pixel_width96) << c.box << " " << int(c.units);

    EXPECT_DOUBLE_EQ(WidthBoxValue(144, pmu_inches), 1.5);
    EXPECT_DOUBLE_EQ(WidthBoxValue(-144, pmu_inches), 1.5);
    EXPECT_NEAR(WidthBoxValue(96, pmu_centimetres), 2.54, 1e-6);
    // the box round-trips the width it shows
    for (int16_t w : {int16_t{0}, int16_t{1}, int16_t{95}, int16_t{144}, int16_t{1234}})
        for (auto u : {pmu_inches, pmu_centimetres})
            EXPECT_EQ(PixelWidth96FromBox(WidthBoxValue(w, u), u), w) << w;

    EXPECT_NEAR(ConvertWidthBoxValue(1.0, pmu_inches, pmu_centimetres), 2.54, 1e-6);
    EXPECT_NEAR(ConvertWidthBoxValue(2.54, pmu_centimetres, pmu_inches), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(ConvertWidthBoxValue(1.0, pmu_inches, pmu_inches), 1.0);
    EXPECT_DOUBLE_EQ(ConvertWidthBoxValue(1.0, pmu_print_dots, pmu_centimetres), 1.0);
}

TEST(ColumnLayoutHelpers, ThresholdItemsUseTheDecimalSeparator) {
    for (char16_t sep : {u'.', u','}) {
        const std::vector<std::u16string> items = ThresholdItems(sep);
        ASSERT_EQ(items.size(), 15u);
        const std::u16string s(1, sep);
        EXPECT_EQ(items[0], u"-999999" + s + u"0");
        EXPECT_EQ(items[1], u"0" + s + u"0");
        EXPECT_EQ(items[2], u"0" + s + u"1");
        EXPECT_EQ(items[3], u"0" + s + u"01");
        EXPECT_EQ(items[14], u"0" + s + u"0000000000001");
        // every item reads back with that separator
        for (const auto& item : items) {
            float v = 7;
            EXPECT_TRUE(ReadThreshold(item, sep, v)) << UTF8Encode(item);
            EXPECT_EQ(ThresholdText(v, sep).find(sep == u'.' ? u',' : u'.'), std::u16string::npos);
        }
    }
}

TEST(ColumnLayoutHelpers, ThresholdsShowAndRead) {
    EXPECT_EQ(ThresholdText(0.0f, u'.'), u"0");
    EXPECT_EQ(ThresholdText(0.1f, u'.'), u"0.1");
    EXPECT_EQ(ThresholdText(0.1f, u','), u"0,1");
    EXPECT_EQ(ThresholdText(12.5f, u'.'), u"12.5");
    EXPECT_EQ(ThresholdText(-999999.0f, u'.'), u"-1E0006");
    EXPECT_EQ(ThresholdText(1e-7f, u'.'), u"1E-0007");

    const struct {
        const char16_t* text;
        char16_t sep;
        bool read;
        float value;
    } cases[] = {
        {u"0.5", u'.', true, 0.5f},  {u"0,5", u',', true, 0.5f},   {u"0,5", u'.', false, 0},
        {u"abc", u'.', false, 0},    {u"-2", u'.', true, -2.0f},   {u"1e39", u'.', false, 0},
        {u"1e-50", u'.', true, 0.0f}, {u"", u'.', false, 0},
    };
    for (const auto& c : cases) {
        float v = 42;
        EXPECT_EQ(ReadThreshold(c.text, c.sep, v), c.read) << UTF8Encode(c.text);
        EXPECT_EQ(v, c.read ? c.value : 42.0f) << UTF8Encode(c.text);
    }
}

TEST(ColumnLayoutHelpers, HeadingsCompareByValue) {
    TGrid_head32 a;
    a.heading = u"Freq.";
    a.pixel_width96 = 80;
    TGrid_head32 b = a;
    b.heading = std::u16string(u"Fr") + u"eq.";  // an equal text made afresh
    EXPECT_TRUE(SameHeading(a, b));
    b.pixel_width96 = 81;
    EXPECT_FALSE(SameHeading(a, b));
    b = a;
    b.hint = u"x";
    EXPECT_FALSE(SameHeading(a, b));
    b = a;
    b.typefaces.Include(tf_bold);
    EXPECT_FALSE(SameHeading(a, b));
    EXPECT_TRUE(SameHeadings({a, a}, {a, a}));
    EXPECT_FALSE(SameHeadings({a, a}, {a}));
}

}  // namespace
}  // namespace cv
