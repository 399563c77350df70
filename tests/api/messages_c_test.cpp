// The C face of the message queues and of the progress record agrees with
// the library's own.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/Messages.h"
#include "platform/win/cv7_messages.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace {

class CMessages : public ::testing::Test {
protected:
    // Set-up and tear-down both clear the message state, so posts from one test never reach the
    // next.
    void SetUp() override { cv::ResetMessageState(); }
    void TearDown() override { cv::ResetMessageState(); }
};

TEST_F(CMessages, PeekAndGetReadWhatWasPosted) {
    ASSERT_TRUE(cv::PostMessage(5, 1025, 0x40007, -2));
    ASSERT_TRUE(cv::PostMessage(6, 1252, 1, 2));
    ::MSG m{};
    // PM_NOREMOVE only reads: the message stays queued, and the PM_REMOVE peek below takes the
    // same one, emptying window 5's queue.
    ASSERT_EQ(::PeekMessage(&m, 5, 0, 0, CV7_PM_NOREMOVE), 1);
    EXPECT_EQ(m.hwnd, 5u);
    EXPECT_EQ(m.message, 1025u);
    EXPECT_EQ(m.wParam, 0x40007u);
    EXPECT_EQ(m.lParam, -2);
    ASSERT_EQ(::PeekMessage(&m, 5, 0, 0, CV7_PM_REMOVE), 1);
    const ::MSG before = m;
    // With window 5's queue empty, the peek returns 0 and leaves m byte for byte as it was.
    EXPECT_EQ(::PeekMessage(&m, 5, 0, 0, CV7_PM_REMOVE), 0);
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);  // untouched when there is none
    // Message 1252, still queued for window 6, lies outside the 1000–1100 filter.
    EXPECT_EQ(::PeekMessage(&m, 0, 1000, 1100, CV7_PM_NOREMOVE), 0);  // outside the filter
    EXPECT_EQ(::PeekMessage(nullptr, 0, 0, 0, CV7_PM_REMOVE), 0);
    // Window 0 with a 0,0 filter takes any message, so 1252 posted to window 6 comes back.
    EXPECT_EQ(::GetMessage(&m, 0, 0, 0), 1);
    EXPECT_EQ(m.message, 1252u);
    ASSERT_TRUE(cv::PostMessage(9, CV7_WM_QUIT, 0, 0));
    // A quit message makes GetMessage return 0, yet m is still filled.
    EXPECT_EQ(::GetMessage(&m, 0, 0, 0), 0);
    EXPECT_EQ(m.message, CV7_WM_QUIT);
}

TEST(CProgressRecord, IsTheSettingsBuffersRecordByteForByte) {
    cv::tProgressParams saved;
    cv::GetProgressParams(saved);
    cv::tProgressParams p{};
    p.main = cv::progress_mensagem_curta;
    p.percents.this_text = 40;
    p.percents.overall = 7;
    p.Centre = {-3, 900};
    p.total_words = 123456;
    p.running_words = 654;
    std::memcpy(p.mensagem_longa, u"long message", sizeof(u"long message"));
    cv::SetProgressParams(p);
    ::tProgressParams c;
    // The 0xAB fill makes any byte the C getter leaves unwritten fail the memcmp below.
    std::memset(&c, 0xAB, sizeof c);
    ::GetProgressParams(&c);
    EXPECT_EQ(std::memcmp(&c, &p, sizeof c), 0);
    EXPECT_EQ(c.percent_this_text, 40);
    EXPECT_EQ(c.centre_y, 900);
    EXPECT_EQ(c.running_words, 654);
    EXPECT_EQ(std::u16string_view(c.mensagem_longa), u"long message");
    ::GetProgressParams(nullptr);
    // The record is shared library state and no fixture resets it, so the earlier values are put
    // back.
    cv::SetProgressParams(saved);
}

}  // namespace
