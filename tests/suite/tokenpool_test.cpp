#include "suite/tokenpool/TOKENPOOL7.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

class TokenpoolTest : public ::testing::Test {
protected:
    void SetUp() override { ResetTokenpool(); }
    void TearDown() override { ResetTokenpool(); }
};

TEST_F(TokenpoolTest, WindowsAreForgottenOnlyByTheirOwnHandle) {
    EXPECT_EQ(GetShellWnd(), 0u);
    SetWnd(tt_kwicker, 42);
    UnSetWnd(tt_kwicker, 41);
    EXPECT_EQ(GetWnd(tt_kwicker), 42u);
    UnSetWnd(tt_kwicker, 42);
    EXPECT_EQ(GetWnd(tt_kwicker), 0u);
}

TEST_F(TokenpoolTest, RulesOutsideOneToTwentyEightAreIgnored) {
    TSelectTextFile_RecW rec{};
    rec.length_of_seek = 7;
    SetTextSelectWithinContext(0, rec);
    SetTextSelectWithinContext(29, rec);
    SetTextSelectWithinContext(28, rec);
    TSelectTextFile_RecW got{};
    GetTextSelectWithinContext(28, got);
    EXPECT_EQ(got.length_of_seek, 7);
    GetTextSelectWithinContext(29, got);
    EXPECT_EQ(got.length_of_seek, 0);
}

TEST_F(TokenpoolTest, MatchTemplateHoldsAtMostFiftyCharacters) {
    SetMatchFiftyWidechar(tt_wordlist, std::u16string(60, u'x'));
    EXPECT_EQ(GetMatchFiftyWidechar(tt_wordlist).size(), 50u);
    EXPECT_EQ(GetMatchFiftyWidechar(tt_kwicker), u"");
}

}  // namespace
}  // namespace cv
