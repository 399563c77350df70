/*
 * Checks the per-tool window lists, in which each TToolWindowList keeps one tool's windows with
 * the newest or last activated at the front. Each list reports its count as that tool's tools-open
 * value and posts commands to its windows through the message queue, which TMessageRecorder
 * captures. The fixture resets the token pool and the message state, sets the library's own window
 * to kOwn, and restores the earlier own window and current tool in tear-down. Further tests run
 * the unit's initialization and finalization, and check that the corpus subsystem's shell posts
 * skip 0 and the own window in the same way.
 */
#include "api/CV_shell_Only_Unit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "corpus/input/corv_minimal.h"
#include "platform/win/Messages.h"
#include "runtime/identity/wdef_mini.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {
namespace {

constexpr HWND kOwn = 1;  // the library's own window after set-up
// Expected posts carry tt_shell in wParam's high 16 bits and the command in its low bits, as in
// 703 | kShellBits.
constexpr WPARAM kShellBits = WPARAM{tt_shell} << 16;

class ToolWindowListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTokenpool();
        ResetMessageState();
        saved_own_ = global_own_HWnd;
        saved_tool_ = current_tool_var;
        global_own_HWnd = kOwn;
    }
    void TearDown() override {
        // Lists made by the initialization tests are freed before the globals are restored.
        FreeToolWindowLists();
        global_own_HWnd = saved_own_;
        current_tool_var = saved_tool_;
        ResetMessageState();
        ResetTokenpool();
    }

    // The list's handles, front first, compared against each case's order.
    static std::vector<HWND> Handles(const TToolWindowList& list) {
        std::vector<HWND> out;
        for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Item(i).aHwnd);
        return out;
    }

    HWND saved_own_ = 0;
    tool_type saved_tool_ = tt_shell;
};

TEST_F(ToolWindowListsTest, ListOperations) {
    struct Case {
        const char* name;
        std::function<void(TToolWindowList&)> act;
        std::vector<HWND> order;  // front first
        int32_t tools_open;       // as reported to the settings buffer
        std::vector<MSG> posted;
    };
    // Each added handle goes to the front, so add({10, 20, 30}) gives the order 30, 20, 10.
    const auto add = [](std::vector<HWND> hs) {
        return [hs](TToolWindowList& l) {
            for (HWND h : hs) l.AddAWindow(h);
        };
    };
    const Case cases[] = {
        {"add twice keeps one holder", add({10, 10}), {10}, 1, {}},
        {"a new window goes to the front", add({10, 20, 30}), {30, 20, 10}, 3, {}},
        {"activate the second", [&](TToolWindowList& l) { add({10, 20})(l); l.Activate(10); }, {10, 20}, 2, {}},
        {"activate the first or an absent window",
         [&](TToolWindowList& l) {
             add({10, 20})(l);
             // 20 is already at the front and 99 is not in the list, so the order stays 20, 10.
             l.Activate(20);
             l.Activate(99);
         },
         {20, 10}, 2, {}},
        {"delete an entry",
         [&](TToolWindowList& l) {
             add({10, 20, 30})(l);
             // In the front-first order 30, 20, 10, index 1 is 20, which leaves 30, 10 and a count
             // of 2.
             EXPECT_TRUE(l.Delete(1));
         },
         {30, 10}, 2, {}},
        {"a bad delete index is refused",
         [&](TToolWindowList& l) {
             add({10, 20})(l);
             // The 7 stays because a refused delete reports nothing, while a real change would
             // overwrite it with 2.
             SetToolsOpen(tt_kwicker, 7);  // shows that nothing is reported
             EXPECT_FALSE(l.Delete(2));
             EXPECT_FALSE(l.Delete(-1));
             EXPECT_FALSE(l.Delete(INT32_MAX));
         },
         {20, 10}, 7, {}},
        {"clear", [&](TToolWindowList& l) { add({10, 20})(l); l.Clear(); }, {}, 0, {}},
        {"TellACommand(703) posts the style notice",
         [&](TToolWindowList& l) {
             add({10})(l);
             // Command 703 posts message 1256, and any other command posts 1025; both have lParam
             // 4.
             l.Item(0).TellACommand(703);
         },
         {10}, 1, {{10, 1256, 703 | kShellBits, 4}}},
        {"another command posts 1025",
         [&](TToolWindowList& l) {
             add({10})(l);
             l.Item(0).TellACommand(12);
         },
         {10}, 1, {{10, 1025, 12 | kShellBits, 4}}},
        {"nothing to 0 or the own window, front to back to the others",
         [&](TToolWindowList& l) {
             // The list becomes 10, kOwn, 0, 20, and each broadcast goes front to back, skipping 0
             // and kOwn, so 10 then 20. Index 1 is kOwn and index 2 is 0, so the two single-window
             // calls post nothing.
             add({20, 0, kOwn, 10})(l);
             l.TellAllToolWindows(703);
             l.TellAllToolWindows(5);
             l.Item(1).TellStyleChanged();
             l.Item(2).TellACommand(6);
         },
         {10, kOwn, 0, 20}, 4,
         {{10, 1256, 703 | kShellBits, 4},
          {20, 1256, 703 | kShellBits, 4},
          {10, 1025, 5 | kShellBits, 4},
          {20, 1025, 5 | kShellBits, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty pool and queue, so counts and posts are its own.
        ResetTokenpool();
        ResetMessageState();
        TMessageRecorder recorder;
        TToolWindowList list(tt_kwicker);
        c.act(list);
        EXPECT_EQ(Handles(list), c.order);
        EXPECT_EQ(GetToolsOpen(tt_kwicker), c.tools_open);
        // Changes to the tt_kwicker list must leave another tool's count at 0.
        EXPECT_EQ(GetToolsOpen(tt_wordlist), 0);
        EXPECT_EQ(recorder.Posted(), c.posted);
    }
}

TEST_F(ToolWindowListsTest, EmptinessAndFirstWindow) {
    TToolWindowList list(tt_wordlist);
    EXPECT_EQ(list.FirstWindowHandle(), 0u);
    EXPECT_EQ(list.GetAnEmptyWindow(), 0u);
    list.AddAWindow(10);
    list.AddAWindow(20);
    list.AddAWindow(30);
    list.SetEmptiness(10, true);
    list.SetEmptiness(20, true);
    // Of the empty windows 10 and 20, the one nearer the front, 20, is returned; once 20 is
    // cleared, 10 is.
    EXPECT_EQ(list.GetAnEmptyWindow(), 20u);
    list.SetEmptiness(20, false);
    EXPECT_EQ(list.GetAnEmptyWindow(), 10u);
    EXPECT_EQ(list.FirstWindowHandle(), 30u);
    // 10 was added first, so it sits last, at index 2.
    EXPECT_EQ(list.IndexOfAWindow(10), 2);
    EXPECT_EQ(list.IndexOfAWindow(99), -1);
}

TEST_F(ToolWindowListsTest, StartMakesTwentyTwoListsAndFinishReportsEveryToolClosed) {
    // Initialization makes one empty list per tool, each with ttype equal to its index.
    CV_shell_Only_Unit_initialization();
    for (int t = 0; t < kToolCount; ++t) {
        ASSERT_NE(ToolWindowLists[t], nullptr) << t;
        EXPECT_EQ(ToolWindowLists[t]->ttype, t);
        EXPECT_EQ(ToolWindowLists[t]->Count(), 0);
    }
    EXPECT_TRUE(ShellOnlyIniFilename.ends_with(u".INI"));
    ToolWindowLists[tt_keywords]->AddAWindow(10);
    SetToolsOpen(tt_wordlist, 3);
    // Adding a window reports a count of 1 for keywords, while the 3 for the word list was set
    // directly. Finalization must zero both.
    EXPECT_EQ(GetToolsOpen(tt_keywords), 1);
    CV_shell_Only_Unit_finalization();
    for (int t = 0; t < kToolCount; ++t) {
        EXPECT_EQ(ToolWindowLists[t], nullptr) << t;
        EXPECT_EQ(GetToolsOpen(static_cast<tool_type>(t)), 0) << t;
    }
}

TEST_F(ToolWindowListsTest, StartWithAShellWindowAsksItToQuitAndMakesNoList) {
    // With a shell window already set, initialization posts WM_QUIT to it, makes no list and
    // leaves the handle in place.
    SetShellWnd(77);
    TMessageRecorder recorder;
    CV_shell_Only_Unit_initialization();
    for (const auto& list : ToolWindowLists) EXPECT_EQ(list, nullptr);
    EXPECT_EQ(recorder.Posted(), (std::vector<MSG>{{77, WM_QUIT, 0, 0}}));
    EXPECT_EQ(GetShellWnd(), 77u);
    CV_shell_Only_Unit_finalization();
}

// The shell events of the corpus subsystem follow the same rule: nothing
// goes to 0 or to the library's own window.
TEST_F(ToolWindowListsTest, ShellEventsGoNeitherToZeroNorToTheOwnWindow) {
    current_tool_var = tt_API_tool;
    struct Case {
        HWND own, shell;
        bool posted;
    } cases[] = {
        {kOwn, 0, false},
        {kOwn, kOwn, false},
        {0, 50, false},
        {kOwn, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "own " << c.own << " shell " << c.shell);
        ResetMessageState();
        global_own_HWnd = c.own;
        SetShellWnd(c.shell);
        TMessageRecorder recorder;
        // A post needs a non-zero own window and a shell that is neither 0 nor the own window. It
        // sends 1252 with the tool type, then 1025 with the command and the tool in the high bits,
        // both with the own window as lParam.
        EXPECT_EQ(PostToShell(561), c.posted);
        std::vector<MSG> want;
        if (c.posted)
            want = {{c.shell, 1252, tt_API_tool, static_cast<LPARAM>(c.own)},
                    {c.shell, 1025, 561 | (WPARAM{tt_API_tool} << 16), static_cast<LPARAM>(c.own)}};
        EXPECT_EQ(recorder.Posted(), want);
        recorder.Clear();
        // Unlike PostToShell, this requires only that the shell is neither 0 nor the own window,
        // so own 0 with shell 50 still posts one message.
        EXPECT_EQ(NotifyShellOfToolWindow(), c.shell != 0 && c.shell != c.own);
        EXPECT_EQ(recorder.Posted().size(), c.shell != 0 && c.shell != c.own ? 1u : 0u);
    }
}

}  // namespace
}  // namespace cv
