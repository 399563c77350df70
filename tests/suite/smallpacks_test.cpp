// The rich-edit pack's digit tests.
#include <gtest/gtest.h>

#include <string>

#include "suite/smallpacks/CV7RicheditPack.h"

namespace cv {
namespace {

TEST(RicheditPack, ContainsADigitInEitherForm) {
    struct Case {
        std::u16string text;
        bool digit;
    };
    const Case cases[] = {
        {u"", false},         {u"the", false},        {u"3rd", true},
        {u"1990", true},      {u"x\u00B2", false},    // superscript two is no decimal digit
        {u"\u0663", true},    // Arabic-Indic three
        {u"Caf\u00E9", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainsADigitW(c.text), c.digit) << std::string(c.text.begin(), c.text.end());
    }
    // 8-bit text: ASCII digits at once, other bytes as the code page's characters.
    EXPECT_TRUE(ContainsADigitA("3rd", 1252));
    EXPECT_TRUE(ContainsADigitA("1990", 1252));
    EXPECT_FALSE(ContainsADigitA("caf\xE9", 1252));
    EXPECT_FALSE(ContainsADigitA("x\xB2", 1252));
    EXPECT_FALSE(ContainsADigitA("", 1252));
}

TEST(RicheditPack, ScanForIntBiggerTakesTheFirstGreaterFromTheStart) {
    // Section starts of two texts: each ascends within its text only, so a
    // binary upper bound would answer differently.
    const int32_t starts[] = {0, 40, 90, 10, 60, 2147483647};
    struct Case {
        int32_t value;
        int32_t position;
    };
    const Case cases[] = {
        {-1, 0}, {0, 1}, {39, 1}, {40, 2}, {89, 2}, {90, 5}, {5, 1}, {2147483646, 5}, {2147483647, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ScanForIntBigger(c.value, starts, 6), c.position) << c.value;
    EXPECT_EQ(ScanForIntBigger(3, starts, 0), -1);
}

}  // namespace
}  // namespace cv
