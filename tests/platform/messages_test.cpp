/*
 * Tests the posted message queues. Each window handle has its own queue with a fixed capacity, and
 * PeekMessage and GetMessage read one queue or, with handle 0, all of them in posting order,
 * filtered by a range of message numbers. A TMessageRecorder captures posts and sends while it
 * lives, and nested recorders hand back to the previous one. Texts posted with a message are kept
 * apart from the queues and found again through the message's lParam. The queues are state shared
 * between tests, so the fixture discards them with handle 0 before and after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Messages.h"

// The C face of the message texts (cv7_messages.h, whose MSG is the C one).
extern "C" int32_t GetMessageText(intptr_t lparam, char16_t* buffer, int32_t size);

using namespace cv;

namespace {

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override { DiscardMessages(0); }
    void TearDown() override { DiscardMessages(0); }
};

// Any two nonzero handles. Handle 0 is refused for posting and stands for every window when
// reading or counting.
constexpr HWND kA = 0x1000;
constexpr HWND kB = 0x2000;

}  // namespace

TEST_F(MessagesTest, PostToHandleZeroFails) {
    TMessageRecorder recorder;
    // The post to handle 0 is refused before it is recorded, so the recorder stays empty and no
    // queue grows.
    EXPECT_FALSE(PostMessage(0, WM_USER, 1, 2));
    EXPECT_TRUE(recorder.Posted().empty());
    EXPECT_EQ(PendingMessageCount(0), 0u);
}

TEST_F(MessagesTest, PeekReadsEachWindowInPostingOrder) {
    ASSERT_TRUE(PostMessage(kA, WM_USER + 1, 10, 0));
    ASSERT_TRUE(PostMessage(kB, WM_USER + 2, 20, 0));
    ASSERT_TRUE(PostMessage(kA, WM_USER + 3, 30, 0));

    MSG m;
    // PM_NOREMOVE leaves the message where it is.
    ASSERT_TRUE(PeekMessage(m, kA, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m, (MSG{kA, WM_USER + 1, 10, 0}));
    EXPECT_EQ(PendingMessageCount(kA), 2u);

    // A window's own queue only.
    ASSERT_TRUE(PeekMessage(m, kB, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 20u);
    EXPECT_FALSE(PeekMessage(m, kB, 0, 0, PM_REMOVE));

    // Handle 0: every window, oldest first.
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 10u);
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 30u);
    EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, FilterRangeSkipsOtherMessageNumbers) {
    PostMessage(kA, 100, 1, 0);
    PostMessage(kA, 200, 2, 0);
    MSG m;
    // Only 200 lies in the range 150..250, so 100 stays queued, which leaves one pending message.
    ASSERT_TRUE(PeekMessage(m, kA, 150, 250, PM_REMOVE));
    EXPECT_EQ(m.message, 200u);
    EXPECT_FALSE(PeekMessage(m, kA, 150, 250, PM_REMOVE));
    EXPECT_EQ(PendingMessageCount(kA), 1u);
}

TEST_F(MessagesTest, FullQueueRefusesFurtherPosts) {
    // Once kMaxPostedMessagesPerWindow messages are queued, the next post to kA fails until a read
    // makes room.
    for (size_t i = 0; i < kMaxPostedMessagesPerWindow; ++i) ASSERT_TRUE(PostMessage(kA, WM_USER, i, 0));
    EXPECT_FALSE(PostMessage(kA, WM_USER, 0, 0));
    EXPECT_TRUE(PostMessage(kB, WM_USER, 0, 0));  // other windows are not affected
    MSG m;
    ASSERT_TRUE(PeekMessage(m, kA, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PostMessage(kA, WM_USER, 0, 0));
}

TEST_F(MessagesTest, GetMessageWaitsForAPostFromAnotherThread) {
    std::thread poster([] {
        for (WPARAM i = 1; i <= 100; ++i) PostMessage(kA, WM_USER + 1, i, 0);
        PostMessage(kA, WM_QUIT, 0, 0);
    });
    std::vector<WPARAM> got;
    MSG m;
    while (GetMessage(m, kA, 0, 0)) got.push_back(m.wParam);
    poster.join();
    ASSERT_EQ(got.size(), 100u);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i + 1);
    EXPECT_EQ(m.message, WM_QUIT);
}

// Peeking at empty queues takes a short way: it must still see every
// message after queues were dropped, and every message another thread posts.
TEST_F(MessagesTest, PeekSeesWhatIsLeftAfterDropsAndWhatAnotherThreadPosts) {
    MSG m;
    EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    PostMessage(kA, WM_USER, 1, 0);
    PostMessage(kB, WM_USER, 2, 0);
    PostMessage(kA, WM_USER, 3, 0);
    // Discarding kA drops 1 and 3, which leaves only kB's 2 for a read of all windows.
    DiscardMessages(kA);
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    PostMessage(kA, WM_USER, 4, 0);
    ASSERT_TRUE(PeekMessage(m, kA, 0, 0, PM_NOREMOVE));
    // ResetMessageState also drops a message that was only peeked with PM_NOREMOVE.
    ResetMessageState();
    EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    PostMessage(kB, WM_USER, 5, 0);
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 5u);

    std::thread poster([] {
        for (WPARAM i = 1; i <= 2000; ++i) PostMessage(kA, WM_USER, i, 0);
    });
    std::vector<WPARAM> got;
    // Polls without blocking while the other thread posts, and the values must still arrive in
    // posting order, 1 to 2000.
    while (got.size() < 2000)
        if (PeekMessage(m, kA, 0, 0, PM_REMOVE)) got.push_back(m.wParam);
    poster.join();
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i + 1);
    EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, RecorderKeepsEveryPostInOrderAndRestoresThePrevious) {
    TMessageRecorder outer;
    PostMessage(kA, 1, 0, 0);
    {
        TMessageRecorder inner;
        PostMessage(kB, 2, 0, 0);
        EXPECT_EQ(inner.Posted(), (std::vector<MSG>{{kB, 2, 0, 0}}));
    }
    PostMessage(kA, 3, 0, 0);
    // The outer recorder did not get the post made while the inner one was alive, and it records
    // again once the inner one is gone.
    EXPECT_EQ(outer.Posted(), (std::vector<MSG>{{kA, 1, 0, 0}, {kA, 3, 0, 0}}));
    outer.Clear();
    EXPECT_TRUE(outer.Posted().empty());
    // Recording does not take messages out of their queues.
    EXPECT_EQ(PendingMessageCount(0), 3u);
}

namespace {
LRESULT Doubler(HWND, UINT, WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam * 2); }
}  // namespace

TEST_F(MessagesTest, SendMessageCallsTheWindowProcedure) {
    TMessageRecorder recorder;
    // With no window procedure set, SendMessage returns 0 and queues nothing.
    EXPECT_EQ(SendMessage(kA, WM_USER, 21, 0), 0);  // no procedure yet
    EXPECT_EQ(SetWindowProc(kA, Doubler), nullptr);
    EXPECT_EQ(SendMessage(kA, WM_USER, 21, 0), 42);
    // SetWindowProc returns the procedure it replaces, here Doubler.
    EXPECT_EQ(SetWindowProc(kA, nullptr), Doubler);
    EXPECT_EQ(SendMessage(kA, WM_USER, 21, 0), 0);
    // All three sends are recorded, including the two with no procedure to call.
    EXPECT_EQ(recorder.Sent().size(), 3u);
    EXPECT_TRUE(recorder.Posted().empty());
    EXPECT_EQ(PendingMessageCount(kA), 0u);
}

TEST_F(MessagesTest, ForegroundWindowIgnoresHandleZero) {
    ASSERT_TRUE(SetForegroundWindow(kA));
    // The refused handle 0 leaves kA as the foreground window.
    EXPECT_FALSE(SetForegroundWindow(0));
    EXPECT_EQ(GetForegroundWindow(), kA);
}

TEST_F(MessagesTest, TextsGoWithTheirMessagesAndAreCopiedWhole) {
    ResetMessageState();
    ASSERT_TRUE(PostMessageWithText(kA, WM_USER + 1, 7, u"skipped: a.txt (empty)"));
    ASSERT_TRUE(PostMessageWithText(kA, WM_USER + 1, 8, u"second"));
    EXPECT_FALSE(PostMessageWithText(0, WM_USER + 1, 9, u"nowhere"));
    MSG first, second;
    ASSERT_TRUE(PeekMessage(first, kA, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(second, kA, 0, 0, PM_REMOVE));
    EXPECT_EQ(first.wParam, 7u);
    // lParam holds a nonzero key to the kept text, and the key differs from one message to the
    // next.
    EXPECT_NE(first.lParam, 0);
    EXPECT_NE(first.lParam, second.lParam);
    // Read after the messages left their queue, and as often as wanted.
    std::u16string text;
    ASSERT_TRUE(MessageText(second.lParam, text));
    EXPECT_EQ(text, u"second");
    ASSERT_TRUE(MessageText(first.lParam, text));
    EXPECT_EQ(text, u"skipped: a.txt (empty)");
    // Key 0 finds no text and leaves the output string empty.
    EXPECT_FALSE(MessageText(0, text));
    EXPECT_TRUE(text.empty());

    // The C face: the whole length, the copy cut before its NUL and never
    // inside a surrogate pair.
    ASSERT_TRUE(PostMessageWithText(kA, WM_USER, 0, u"ab\U0001F600c"));
    MSG m;
    ASSERT_TRUE(PeekMessage(m, kA, 0, 0, PM_REMOVE));
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The text is 5 UTF-16 units: a, b, the two halves of the pair and c. For each buffer size
    // shown, the return value is that whole length.
    EXPECT_EQ(GetMessageText(m.lParam, buffer, 8), 5);
    EXPECT_EQ(std::u16string(buffer), u"ab\U0001F600c");
    EXPECT_EQ(GetMessageText(m.lParam, buffer, 4), 5);
    // Size 4 has room for 3 units and the NUL, but the third unit would be the first half of the
    // pair, so only ab is copied.
    EXPECT_EQ(std::u16string(buffer), u"ab");
    EXPECT_EQ(GetMessageText(m.lParam, buffer, 1), 5);
    // Size 1 has room for the NUL alone.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(GetMessageText(m.lParam, nullptr, 0), 5);
    // An unknown key returns 0 and still writes an empty string into the buffer.
    EXPECT_EQ(GetMessageText(m.lParam + 1000, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);

    // Only the latest texts are kept; a fresh state keeps none.
    for (size_t i = 0; i < kMaxKeptMessageTexts; ++i) {
        PostMessageWithText(kB, WM_USER, i, u"x");
        DiscardMessages(kB);
    }
    EXPECT_FALSE(MessageText(m.lParam, text));
    ASSERT_TRUE(PostMessageWithText(kA, WM_USER, 0, u"kept"));
    ASSERT_TRUE(PeekMessage(m, kA, 0, 0, PM_REMOVE));
    // ResetMessageState drops the kept texts as well as the queues.
    ResetMessageState();
    EXPECT_FALSE(MessageText(m.lParam, text));
}
