/*
 * Exercises the registry that maps HDC handles to text measurers, and the Win32-style extent
 * functions that look a measurer up through such a handle. A fixed-width measurer with
 * per-character overrides gives widths that can be worked out by hand. A scoped registration
 * object ties a measurer to a handle for the life of a block. The tests register a measurer,
 * measure through its handle, then let the registration end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <vector>

#include "platform/vcl/TextMeasure.h"

using namespace cv;

TEST(TextMeasure, RegistryGivesDistinctHandlesUntilUnregistered) {
    TFixedTextMeasurer a, b;
    const HDC ha = RegisterTextMeasurer(&a);
    const HDC hb = RegisterTextMeasurer(&b);
    EXPECT_NE(ha, 0u);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(FindTextMeasurer(ha), &a);
    EXPECT_EQ(FindTextMeasurer(hb), &b);
    EXPECT_TRUE(UnregisterTextMeasurer(ha));
    EXPECT_FALSE(UnregisterTextMeasurer(ha));
    EXPECT_EQ(FindTextMeasurer(ha), nullptr);
    // Registering the same object again gives a fresh handle, so a stale handle never reaches a
    // later measurer.
    EXPECT_NE(RegisterTextMeasurer(&a), ha);  // handles are not reused
    EXPECT_TRUE(UnregisterTextMeasurer(hb));
    EXPECT_EQ(FindTextMeasurer(0), nullptr);
    EXPECT_THROW(RegisterTextMeasurer(nullptr), std::invalid_argument);
}

TEST(TextMeasure, RegistrationLastsForTheObjectsLifetime) {
    TFixedTextMeasurer m;
    HDC dc;
    {
        TTextMeasurerRegistration reg(m);
        dc = reg.Handle();
        EXPECT_EQ(FindTextMeasurer(dc), &m);
    }
    EXPECT_EQ(FindTextMeasurer(dc), nullptr);
}

TEST(TextMeasure, ExtentOfARun) {
    TFixedTextMeasurer m(8, 16);
    m.SetWidthOf(u'M', 12);
    TTextMeasurerRegistration dc(m);
    TSize size{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32W(dc.Handle(), u"aMb", 3, &size));
    // Unit width 8 with 'M' set to 12: 8 + 12 + 8 = 28. The height is the measurer's 16 whatever
    // the length, including a zero-length run.
    EXPECT_EQ(size, (TSize{28, 16}));
    ASSERT_TRUE(GetTextExtentPoint32W(dc.Handle(), u"aMb", 0, &size));
    EXPECT_EQ(size, (TSize{0, 16}));

    size = {-1, -1};
    EXPECT_FALSE(GetTextExtentPoint32W(0, u"a", 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(dc.Handle(), nullptr, 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(dc.Handle(), u"a", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(dc.Handle(), u"a", 1, nullptr));
    // Each bad call returns false before writing anything, so size keeps the sentinel set just
    // before them.
    EXPECT_EQ(size, (TSize{-1, -1}));  // untouched on failure
}

TEST(TextMeasure, FitAndPartialExtents) {
    TFixedTextMeasurer m(10, 20);
    m.SetWidthOf(u'W', 15);
    TTextMeasurerRegistration dc(m);
    const char16_t* text = u"aWbc";  // extents 10 25 35 45

    struct Case { int32_t max_extent; int32_t fit; };
    // A character fits while its cumulative extent is at most max_extent. So 24 fits only 'a'
    // (10), 25 fits 'aW' (25), and a negative limit fits nothing.
    const Case cases[] = {{-1, 0}, {9, 0}, {10, 1}, {24, 1}, {25, 2}, {44, 3}, {45, 4}, {1000, 4}};
    for (const Case& c : cases) {
        int32_t fit = -1;
        std::vector<int32_t> extents(4, -1);
        TSize size;
        ASSERT_TRUE(GetTextExtentExPointW(dc.Handle(), text, 4, c.max_extent, &fit, extents.data(), &size));
        EXPECT_EQ(fit, c.fit) << c.max_extent;
        EXPECT_EQ(extents, (std::vector<int32_t>{10, 25, 35, 45}));
        EXPECT_EQ(size, (TSize{45, 20}));
        // The fit needs no array of the caller's.
        fit = -1;
        ASSERT_TRUE(GetTextExtentExPointW(dc.Handle(), text, 4, c.max_extent, &fit, nullptr, &size));
        EXPECT_EQ(fit, c.fit) << c.max_extent;
    }

    int32_t fit = -1;
    TSize size;
    ASSERT_TRUE(GetTextExtentExPointW(dc.Handle(), text, 0, 100, &fit, nullptr, &size));
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(size, (TSize{0, 20}));
    EXPECT_FALSE(GetTextExtentExPointW(dc.Handle(), text, -1, 100, &fit, nullptr, &size));
    EXPECT_FALSE(GetTextExtentExPointW(0, text, 4, 100, &fit, nullptr, &size));
}

TEST(TextMeasure, FixedWidthsAreCappedAndNeverNegative) {
    TFixedTextMeasurer m(INT32_MAX / 2, 10);
    const char16_t text[] = u"abc";
    // Three widths of INT32_MAX / 2 would overflow int32, so the sum saturates at INT32_MAX, and
    // so does the last partial extent.
    EXPECT_EQ(m.TextWidth(text, 3), INT32_MAX);
    int32_t extents[3];
    m.PartialExtents(text, 3, extents);
    EXPECT_EQ(extents[0], INT32_MAX / 2);
    EXPECT_EQ(extents[2], INT32_MAX);
    m.SetWidthOf(u'b', -5);
    m.SetUnitWidth(4);
    // The negative width counts as zero, so 'a' and 'c' at the new unit width 4 give 4 + 0 + 4 =
    // 8.
    EXPECT_EQ(m.TextWidth(text, 3), 8);
}
