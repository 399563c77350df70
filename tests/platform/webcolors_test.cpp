#include <gtest/gtest.h>

#include <set>
#include <string>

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
        EXPECT_EQ(name.find(u"Grey"), std::u16string::npos) << UTF8Encode(name);
        EXPECT_EQ(name.find(u"clWeb"), std::u16string::npos) << UTF8Encode(name);
        EXPECT_GE(c.Value, 0) << UTF8Encode(name);
        EXPECT_LE(c.Value, 0xFFFFFF) << UTF8Encode(name);
        // alphabetical without letter case
        std::u16string lower = name;
        for (char16_t& u : lower)
            if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
        EXPECT_LT(previous, lower);
        previous = lower;
    }
    EXPECT_EQ(std::u16string(WebNamedColors.front().Name), u"AliceBlue");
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
    EXPECT_EQ(values.size(), 138u);

    EXPECT_EQ(ColorFromRGB(0x123456), 0x563412);
    EXPECT_EQ(ColorFromRGB(0xFF0000), 0x0000FF);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
}

}  // namespace
