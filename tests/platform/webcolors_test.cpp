/*
 * Checks the table of named web colours, the conversion from web RGB order to TColor's byte order,
 * two colour constants, and SortColorArray's orderings. The table test walks every entry for
 * uniqueness, range and case-insensitive alphabetical order. The sort test copies one seven-colour
 * array for each case, so every ordering starts from the same input.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WebColors.h"

using namespace cv;

namespace {

TEST(WebColors, TheTableOfNames) {
    ASSERT_EQ(WebNamedColors.size(), 140u);
    std::set<std::u16string> names;
    std::u16string previous;
    for (const TWebNamedColor& c : WebNamedColors) {
        const std::u16string name = c.Name;
        EXPECT_TRUE(names.insert(name).second) << UTF8Encode(name);
        // Names use the "Gray" spelling and carry no clWeb prefix, so each colour is found under
        // one bare name.
        EXPECT_EQ(name.find(u"Grey"), std::u16string::npos) << UTF8Encode(name);
        EXPECT_EQ(name.find(u"clWeb"), std::u16string::npos) << UTF8Encode(name);
        EXPECT_GE(c.Value, 0) << UTF8Encode(name);
        EXPECT_LE(c.Value, 0xFFFFFF) << UTF8Encode(name);
        // alphabetical without letter case
        std::u16string lower = name;
        for (char16_t& u : lower)
            if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
        // A strict less-than on the lower-cased names checks the order. It also rejects two names
        // that differ only in letter case, which the case-sensitive set would let through.
        EXPECT_LT(previous, lower);
        previous = lower;
    }
    EXPECT_EQ(std::u16string(WebNamedColors.front().Name), u"AliceBlue");
    // Values are stored with red in the low byte, as ColorFromRGB produces.
    EXPECT_EQ(WebNamedColors.front().Value, 0xFFF8F0);
    EXPECT_EQ(std::u16string(WebNamedColors.back().Name), u"YellowGreen");
    EXPECT_EQ(WebNamedColors.back().Value, 0x32CD9A);
}

TEST(WebColors, SharedValuesAndConstants) {
    auto index_of = [](std::u16string_view name) {
        for (size_t i = 0; i < WebNamedColors.size(); ++i)
            if (WebNamedColors[i].Name == name) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(index_of(u"Aqua"), 0);
    EXPECT_LT(index_of(u"Aqua"), index_of(u"Cyan"));
    EXPECT_EQ(WebNamedColors[index_of(u"Aqua")].Value, WebNamedColors[index_of(u"Cyan")].Value);
    ASSERT_GE(index_of(u"Fuchsia"), 0);
    EXPECT_LT(index_of(u"Fuchsia"), index_of(u"Magenta"));
    EXPECT_EQ(WebNamedColors[index_of(u"Fuchsia")].Value,
              WebNamedColors[index_of(u"Magenta")].Value);
    std::set<TColor> values;
    for (const TWebNamedColor& c : WebNamedColors) values.insert(c.Value);
    // Aqua and Cyan share a value, and so do Fuchsia and Magenta, so 140 names give 138 distinct
    // values.
    EXPECT_EQ(values.size(), 138u);

    // ColorFromRGB swaps the outer bytes: 0x123456 becomes 0x563412, and pure red 0xFF0000 becomes
    // 0x0000FF.
    EXPECT_EQ(ColorFromRGB(0x123456), 0x563412);
    EXPECT_EQ(ColorFromRGB(0xFF0000), 0x0000FF);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
}

// The colour-array sort: each order on a small array, reversed, ties kept in
// order and an unknown type leaving the array alone.
TEST(WebColors, SortColorArrayOrders) {
    const TColorArray colors = {
        {ColorFromRGB(0xFFFFFF), u"white"}, {ColorFromRGB(0x0000FF), u"Blue"},
        {ColorFromRGB(0xFF0000), u"red"},   {ColorFromRGB(0x00FF00), u"Lime"},
        {ColorFromRGB(0x000000), u"black"}, {ColorFromRGB(0x808080), u"Gray"},
        {ColorFromRGB(0x0000FF), u"blue2"},
    };
    auto names = [](const TColorArray& a) {
        std::vector<std::u16string> n;
        for (const auto& c : a) n.push_back(c.Name);
        return n;
    };
    struct Case {
        int32_t type;
        bool reversed;
        std::vector<std::u16string> want;
    };
    // Luminance sorts darkest first, and ties keep their input order both ways, so Blue stays
    // ahead of blue2 even when reversed. Value order compares the stored TColor, with red in the
    // low byte. Name order ignores letter case. Hue order puts the colourless black, Gray and
    // white first, then red, Lime and Blue. The unknown type 7 leaves the input order as it was.
    const Case cases[] = {
        {cst_luminance, false, {u"black", u"Blue", u"blue2", u"red", u"Gray", u"Lime", u"white"}},
        {cst_luminance, true, {u"white", u"Lime", u"Gray", u"red", u"Blue", u"blue2", u"black"}},
        {cst_value, false, {u"black", u"red", u"Lime", u"Gray", u"Blue", u"blue2", u"white"}},
        {cst_name, false, {u"black", u"Blue", u"blue2", u"Gray", u"Lime", u"red", u"white"}},
        {cst_hue, false, {u"black", u"Gray", u"white", u"red", u"Lime", u"Blue", u"blue2"}},
        {7, false, {u"white", u"Blue", u"red", u"Lime", u"black", u"Gray", u"blue2"}},
    };
    for (const Case& c : cases) {
        TColorArray a = colors;
        SortColorArray(a, c.type, c.reversed);
        EXPECT_EQ(names(a), c.want) << "type " << c.type << " reversed " << c.reversed;
    }
    // White is the top of the luminance scale.
    EXPECT_EQ(ColorLuminance(ColorFromRGB(0xFFFFFF)), 255000);
}

}  // namespace
