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

}  // namespace
}  // namespace cv
