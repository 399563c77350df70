/*
 * Checks TProgressClass reporting. Each report posts a tool-window message and then an event
 * message to the shell window, copies the progress record into a settings buffer that
 * GetProgressParams reads back, and calls the yield hook. The fixture sets up fake window handles,
 * routes the yield hook to a counter, and decodes the recorded messages into event codes. Further
 * tests cover hidden displays, cancelling while yielding, and error boxes. StatusBarProgressTest
 * attaches a status bar so that reports go to its panels instead of the shell. Suspend and resume
 * of the global progress object, and the single-panel helpers, are tested last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/statusbar_panel_handlingU.h"
#include "platform/controls/AdvOfficeStatusBar.h"
#include "platform/win/Messages.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "suite/tokenpool/TOKENPOOL7.h"

using namespace cv;

namespace {

// Three distinct handle values, so that the recorded messages can show which window each one went
// to.
constexpr HWND kShell = 0x5000;
constexpr HWND kOwn = 0x7000;
constexpr HWND kProgressWindow = 0x9000;

// A recording of the shell window's messages, and yields counted.
class ProgressTest : public ::testing::Test {
protected:
    // Shared state is reset before the globals are set, so nothing recorded or buffered by an
    // earlier test is seen. The yield hook is given this as its context so CountYield can reach
    // the fixture.
    void SetUp() override {
        ResetTokenpool();
        ResetMessageState();
        SetShellWnd(kShell);
        SetProgressWnd(kProgressWindow);
        global_own_HWnd = kOwn;
        current_tool_var = tt_kwicker;
        yields = 0;
        AYieldProcessProc = {&ProgressTest::CountYield, this};
    }
    // Every global set in SetUp is put back, along with panic_mode, which a test may change. The
    // later tests in the binary then start from the shell tool, with no hook and no own window.
    void TearDown() override {
        AYieldProcessProc = {};
        panic_mode = panic_no_panic;
        global_own_HWnd = 0;
        current_tool_var = tt_shell;
        ResetMessageState();
        ResetTokenpool();
    }
    // Counts the yield and then runs on_yield if a test set one. This lets a test act as the host
    // during a yield, for example by setting the panic flag or throwing.
    static void CountYield(void* self) {
        auto* t = static_cast<ProgressTest*>(self);
        ++t->yields;
        if (t->on_yield) t->on_yield();
    }

    // The event codes of the 1025 messages, each checked to be preceded by
    // the tool-window message and packed with the tool and own window.
    std::vector<uint16_t> Events() const {
        std::vector<uint16_t> codes;
        const std::vector<MSG> all = recorder.Posted();
        for (size_t i = 0; i < all.size(); ++i) {
            const MSG& m = all[i];
            EXPECT_EQ(m.hwnd, kShell);
            EXPECT_EQ(m.lParam, static_cast<LPARAM>(kOwn));
            // The tool-window message carries the tool in wParam and adds no code.
            if (m.message == kToolWindowMessage) {
                EXPECT_EQ(m.wParam, static_cast<WPARAM>(tt_kwicker));
                continue;
            }
            EXPECT_EQ(m.message, kShellEventMessage);
            // Every event must come straight after a tool-window message.
            EXPECT_TRUE(i > 0 && all[i - 1].message == kToolWindowMessage) << "at " << i;
            // wParam packs the code into bits 0 to 15 and the tool into bits 16 to 23, and leaves
            // the top byte zero.
            EXPECT_EQ((m.wParam >> 16) & 0xFF, static_cast<WPARAM>(tt_kwicker));
            EXPECT_EQ(m.wParam >> 24, 0u);
            codes.push_back(static_cast<uint16_t>(m.wParam & 0xFFFF));
        }
        return codes;
    }
    static tProgressParams Buffered() {
        tProgressParams p;
        GetProgressParams(p);
        return p;
    }
    // A text field of the buffered record (28 short, 430 long).
    static std::u16string BufferedText(size_t offset) {
        const tProgressParams p = Buffered();
        char16_t field[201];
        std::memcpy(field, reinterpret_cast<const uint8_t*>(&p) + offset, sizeof(field));
        return std::u16string(field);
    }

    // Each test gets its own recorder and progress object through the fixture.
    TMessageRecorder recorder;
    TProgressClass progress;
    int yields = 0;
    std::function<void()> on_yield;
};

using Codes = std::vector<uint16_t>;

}  // namespace

// The tool-window message (1252, tool in wParam) is posted before the event message, whose wParam
// has the tool shifted above the code.
TEST_F(ProgressTest, PostToShellPacksCodeToolAndOwnWindow) {
    ASSERT_TRUE(PostToShell(6104));
    const std::vector<MSG> expected = {
        {kShell, 1252, static_cast<WPARAM>(tt_kwicker), static_cast<LPARAM>(kOwn)},
        {kShell, 1025, 6104u | (static_cast<WPARAM>(tt_kwicker) << 16), static_cast<LPARAM>(kOwn)},
    };
    EXPECT_EQ(recorder.Posted(), expected);
    // The host reads them from the shell window's queue in the same order.
    MSG m;
    ASSERT_TRUE(PeekMessage(m, kShell, 0, 0, PM_REMOVE));
    EXPECT_EQ(m, expected[0]);
    ASSERT_TRUE(PeekMessage(m, kShell, 0, 0, PM_REMOVE));
    EXPECT_EQ(m, expected[1]);
}

// Cases: no own window, the own window equal to the shell, and no shell. In each, PostToShell
// fails and nothing is posted, yet ThisPercent still succeeds and the buffer gets the new value.
TEST_F(ProgressTest, NothingIsPostedWithoutTwoDistinctWindowsButTheRecordArrives) {
    struct Case {
        HWND own, shell;
    } cases[] = {{0, kShell}, {kShell, kShell}, {kOwn, 0}};
    for (const Case& c : cases) {
        ResetTokenpool();
        global_own_HWnd = c.own;
        SetShellWnd(c.shell);
        recorder.Clear();
        EXPECT_FALSE(PostToShell(6100));
        // Adding 1 to the stored value guarantees a change, so a report is made.
        const int32_t value = progress.Params().percents.this_text + 1;
        EXPECT_TRUE(progress.ThisPercent(value));
        EXPECT_TRUE(recorder.Posted().empty()) << c.own << " " << c.shell;
        EXPECT_EQ(Buffered().percents.this_text, value);
    }
}

// A repeated value returns false and posts nothing. The overall percentage keeps its own stored
// value, so 40 is still a change for it.
TEST_F(ProgressTest, PercentagesReportOnlyOnChange) {
    EXPECT_TRUE(progress.ThisPercent(5));
    EXPECT_FALSE(progress.ThisPercent(5));
    EXPECT_TRUE(progress.ThisPercent(40));
    EXPECT_TRUE(progress.OverallPercent(40));  // its own stored value was 0
    EXPECT_FALSE(progress.OverallPercent(40));
    EXPECT_EQ(Events(), (Codes{6104, 6104, 6105}));
    // Three reports were made, each with two yields.
    EXPECT_EQ(yields, 6);  // twice per report
}

// ClearAllAndShow posts two codes and progress_set_total_words posts none. So the eleven calls
// that post give thirteen codes. The shell placement also brings the progress window to the
// foreground.
TEST_F(ProgressTest, EveryKindPostsItsCodeInOrder) {
    progress.ClearAllAndShow({10, 20}, t_controller);
    EXPECT_EQ(GetForegroundWindow(), kProgressWindow);
    progress.ProgressShortMessage(u"reading");
    progress.ThisPercent(50);
    progress.OverallPercent(25);
    progress.ProgressLongMessage(u"text 1 of 2");
    progress.RunningWords(1000);
    progress.Memory();
    progress.ShowTimeToGo();
    progress.ReportProgress(progress_set_total_words);  // posts nothing
    progress.ReportProgress(progress_clear_bars);
    progress.ClearBarsOnly();
    progress.Hide();
    EXPECT_EQ(Events(), (Codes{6100, 6112, 6113, 6104, 6105, 6106, 6108, 6101, 6102, 6111, 6104,
                               6105, 6107}));
    EXPECT_TRUE(progress.Hidden);
}

// Expected buffer layout: the this-text percentage at 4, the overall at 8, and the two values
// given to ClearAllAndShow at 12 and 16. Running words are at 24, the short text at 28, and the
// long text at 430, cut to 200 units. Every other byte is zero. Negative percentages are stored as
// given.
TEST_F(ProgressTest, RecordReachesTheSettingsBufferByteExact) {
    progress.ClearAllAndShow({-3, 700}, t_controller);
    progress.ThisPercent(7);
    progress.OverallPercent(-9);
    progress.RunningWords(123456);
    progress.ProgressShortMessage(u"ab");
    std::u16string long_text;
    for (int i = 0; i < 300; ++i) long_text.push_back(static_cast<char16_t>(u'A' + i % 26));
    progress.ProgressLongMessage(long_text);

    std::vector<uint8_t> expected(832, 0);
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(&expected[at], &v, 4); };
    put32(4, 7);
    put32(8, -9);
    put32(12, -3);
    put32(16, 700);
    put32(24, 123456);
    expected[28] = 'a';
    expected[30] = 'b';
    // Only low bytes are set, since each of these letters fits in one byte and the high byte stays
    // zero.
    for (size_t i = 0; i < 200; ++i) expected[430 + 2 * i] = static_cast<uint8_t>(long_text[i]);

    const tProgressParams buffered = Buffered();
    std::vector<uint8_t> got(832);
    std::memcpy(got.data(), &buffered, 832);
    EXPECT_EQ(got, expected);
}

// The field holds 200 units. A pair at units 199 and 200 would be split by the cut, so the whole
// pair is dropped and 199 units are left.
TEST_F(ProgressTest, MessageCutNeverSplitsASurrogatePair) {
    std::u16string text(199, u'x');
    text += u"\U0001F600";  // units 199 and 200
    text += u"tail";
    progress.ProgressShortMessage(text);
    EXPECT_EQ(BufferedText(28), std::u16string(199, u'x'));

    // A pair that fits is kept whole.
    progress.ProgressShortMessage(std::u16string(198, u'x') + u"\U0001F600" + u"tail");
    EXPECT_EQ(BufferedText(28), std::u16string(198, u'x') + u"\U0001F600");
}

// While hidden, ThisPercent stores and returns true but posts nothing and leaves the buffer alone.
// It makes one yield instead of two.
TEST_F(ProgressTest, HiddenDisplayKeepsValuesButReportsNothing) {
    progress.ThisPercent(3);
    progress.Hide();
    recorder.Clear();
    const int yields_before = yields;
    EXPECT_TRUE(progress.ThisPercent(10));
    EXPECT_EQ(progress.Params().percents.this_text, 10);
    EXPECT_TRUE(recorder.Posted().empty());
    EXPECT_EQ(Buffered().percents.this_text, 0);  // Hide's last report
    EXPECT_EQ(yields, yields_before + 1);         // the first yield still happens

    // Showing again posts 6100, and the next change reports normally.
    progress.ShowWhere(t_controller);
    EXPECT_TRUE(progress.ThisPercent(11));
    EXPECT_EQ(Events(), (Codes{6100, 6104}));
    EXPECT_EQ(Buffered().percents.this_text, 11);
}

TEST_F(ProgressTest, ShortMessageOutOf) {
    struct Case {
        int32_t position, out_of, percent;
    } cases[] = {{1, 3, 33}, {30'000'000, 60'000'000, 50}, {2'000'000'000, 1, 2147483647},
                 {-5, 10, -50}};
    for (const Case& c : cases) {
        progress.ProgressShortMessageOutOf(u"indexing", c.position, c.out_of);
        EXPECT_EQ(progress.Params().percents.this_text, c.percent) << c.position;
    }
    recorder.Clear();
    // An out_of of 0 leaves the stored percentage as it was, yet the short message is still posted
    // as 6113.
    progress.ProgressShortMessageOutOf(u"no total", 5, 0);
    EXPECT_EQ(progress.Params().percents.this_text, -50);
    EXPECT_EQ(Events(), (Codes{6113}));
}

// The flag is set during a yield of the third report, so the loop's check before a fourth call
// sees it, and done stays at 3.
TEST_F(ProgressTest, CancelledRunStopsAtTheFlagSetWhileYielding) {
    // The host asks to stop once it has seen 3 percent in the settings buffer.
    on_yield = [] {
        if (Buffered().percents.this_text >= 3) panic_mode = panic_stop_asap;
    };
    progress.ClearAllAndShow({}, t_controller);
    int32_t done = 0;
    for (int32_t i = 1; i <= 100; ++i) {
        if (panic_mode >= panic_stop_asap) break;
        progress.ThisPercent(i);
        done = i;
    }
    progress.Hide();
    EXPECT_EQ(done, 3);
    EXPECT_EQ(panic_mode, panic_stop_asap);
    EXPECT_EQ(Events(), (Codes{6100, 6112, 6104, 6104, 6104, 6104, 6107}));
    // After Hide the stored this-text percentage is back at 0.
    EXPECT_EQ(progress.Params().percents.this_text, 0);
}

// The yield happens before anything is posted, and its exception reaches the caller of
// ThisPercent.
TEST_F(ProgressTest, YieldExceptionPassesToTheCaller) {
    on_yield = [] { throw Exception(u"host stop"); };
    EXPECT_THROW(progress.ThisPercent(1), Exception);
    EXPECT_TRUE(recorder.Posted().empty());
}

// ShowError shows an OK box with an exclamation icon and the caption "Error". It posts nothing to
// the shell and still copies the text into the long-text field at offset 430.
TEST_F(ProgressTest, ErrorsShowBoxesInsteadOfPosting) {
    TRecordingPrompts prompts;
    progress.ShowError(u"cannot read x");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, u"cannot read x");
    EXPECT_EQ(prompts.shown[0].caption, u"Error");
    EXPECT_EQ(prompts.shown[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(recorder.Posted().empty());
    EXPECT_EQ(BufferedText(430), u"cannot read x");

    // The run goes on; a fatal error raises instead of ending the process.
    EXPECT_TRUE(progress.ThisPercent(1));
    // FatalError shows a box captioned "HALTING" and raises EFatalError carrying the text.
    try {
        progress.FatalError(u"out of memory");
        FAIL() << "no exception";
    } catch (const EFatalError& e) {
        EXPECT_EQ(e.Message(), u"out of memory");
    }
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].caption, u"HALTING");

    // Hidden: no box, still raised.
    progress.Hide();
    EXPECT_THROW(progress.FatalError(u"again"), EFatalError);
    EXPECT_EQ(prompts.shown.size(), 2u);
}

// Without GlobalProgress, both Suspend and Resume return false. With it, Suspend hides the display
// (6107), and the report made while suspended is dropped. Resume shows it again (6100).
TEST_F(ProgressTest, SuspendAndResumeAroundADialog) {
    corv_minimal_progress_finalization();
    EXPECT_FALSE(SuspendProgressDisplay());
    EXPECT_FALSE(ResumeProgressDisplay());
    corv_minimal_progress_initialization();
    ASSERT_NE(GlobalProgress, nullptr);
    GlobalProgress->ShowWhere(t_controller);
    recorder.Clear();
    EXPECT_TRUE(SuspendProgressDisplay());
    EXPECT_TRUE(GlobalProgress->Hidden);
    GlobalProgress->ThisPercent(20);  // dropped
    EXPECT_TRUE(ResumeProgressDisplay());
    EXPECT_FALSE(GlobalProgress->Hidden);
    EXPECT_EQ(Events(), (Codes{6107, 6100}));
    corv_minimal_progress_finalization();
    EXPECT_EQ(GlobalProgress, nullptr);
    // Creating the global again leaves it in place for tests that run later.
    corv_minimal_progress_initialization();
}

// ---- the status-bar route ----

namespace {

// Each test gets a 10-panel bar, attached before it runs, so the panel indexes used below all
// exist.
class StatusBarProgressTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        progress.SetProgressStatusBar(&bar);
    }
    const TAdvOfficeStatusPanel& Panel(int32_t i) const { return bar.Panels[i]; }
    TAdvOfficeStatusBar bar{10};
};

}  // namespace

// With t_Tool, panels 0 and 1 become progress bars for the this and overall percentages, panel 4
// gets the short text and panel 9 the long text. Nothing reaches the shell or the settings buffer.
TEST_F(StatusBarProgressTest, ToolPlacementWritesPanelsNotTheShell) {
    progress.ClearAllAndShow({}, t_Tool);
    EXPECT_EQ(Panel(0).Style, psProgress);
    EXPECT_EQ(Panel(1).Style, psProgress);
    EXPECT_EQ(GetForegroundWindow(), 0u);  // only the shell placement brings its window up

    progress.ThisPercent(30);
    progress.OverallPercent(60);
    progress.ProgressShortMessage(u"short");
    progress.ProgressLongMessage(u"long");
    EXPECT_EQ(Panel(0).Progress.Position, 30);
    EXPECT_EQ(Panel(1).Progress.Position, 60);
    EXPECT_EQ(Panel(4).Text, u"short");
    EXPECT_EQ(Panel(9).Text, u"long");
    EXPECT_TRUE(recorder.Posted().empty());
    EXPECT_EQ(Buffered().percents.this_text, 0);  // the settings buffer is not used
}

// Turning the flag off makes panel 0 a text panel, where a percentage reads as "5%" and 0 as empty
// text.
TEST_F(StatusBarProgressTest, TextStylePercentagesAndClearing) {
    progress.ShowWhere(t_Tool);
    progress.SetUsing_statusbar_progress_THIS(false);
    EXPECT_EQ(Panel(0).Style, psEllipsText);
    progress.ThisPercent(5);
    EXPECT_EQ(Panel(0).Text, u"5%");
    progress.ThisPercent(0);
    EXPECT_EQ(Panel(0).Text, u"");
    progress.ThisPercent(12);
    progress.OverallPercent(7);  // flag off since creation: text too
    progress.ProgressShortMessage(u"s");
    progress.ProgressLongMessage(u"l");
    progress.ReportProgress(progress_clear_bars);
    // progress_clear_bars empties the text of all four panels in use.
    for (int32_t i : {0, 1, 4, 9}) EXPECT_EQ(Panel(i).Text, u"") << i;
}

// Hide clears panels 2 and 9, leaves the short text in panel 4, and still posts 6107 to the shell.
TEST_F(StatusBarProgressTest, HideClearsPanelsTwoAndNine) {
    progress.ShowWhere(t_Tool);
    bar.Panels[2].Text = u"two";
    progress.ProgressShortMessage(u"four");
    progress.ProgressLongMessage(u"nine");
    progress.Hide();
    EXPECT_EQ(Panel(2).Text, u"");
    EXPECT_EQ(Panel(9).Text, u"");
    EXPECT_EQ(Panel(4).Text, u"four");
    EXPECT_EQ(Events(), (Codes{6107}));
}

// A bar of 2 panels has no panels 4 and 9. The long message and clear_all must then touch nothing
// and post nothing.
TEST_F(StatusBarProgressTest, FewPanelsAreSafeAndNoPanelsMeansTheShellRoute) {
    TAdvOfficeStatusBar small(2);
    progress.SetProgressStatusBar(&small);
    progress.ShowWhere(t_Tool);
    progress.ProgressLongMessage(u"nowhere to show");
    progress.ReportProgress(progress_clear_all);
    EXPECT_TRUE(recorder.Posted().empty());

    // A bar with no panels sends reports back to the shell route.
    TAdvOfficeStatusBar empty;
    progress.SetProgressStatusBar(&empty);
    progress.ThisPercent(1);
    EXPECT_EQ(Events(), (Codes{6104}));
}

// A nil bar raises EAssertionFailed. Text for a panel index outside the bar is ignored.
// SetStatusPanelProgress returns true only when the position changes and false for a missing
// panel.
TEST(StatusPanelHandling, TextAndProgressOfOnePanel) {
    EXPECT_THROW(SetStatusPanelText(nullptr, u"x", 0), EAssertionFailed);
    EXPECT_THROW(SetStatusPanelProgress(nullptr, 1, 0), EAssertionFailed);
    TAdvOfficeStatusBar bar(3);
    SetStatusPanelText(&bar, u"x", 2);
    SetStatusPanelText(&bar, u"y", 3);
    SetStatusPanelText(&bar, u"z", -1);
    EXPECT_EQ(bar.Panels[2].Text, u"x");
    EXPECT_TRUE(SetStatusPanelProgress(&bar, 40, 1));
    EXPECT_FALSE(SetStatusPanelProgress(&bar, 40, 1));
    EXPECT_FALSE(SetStatusPanelProgress(&bar, 40, 3));
    EXPECT_EQ(bar.Panels[1].Progress.Position, 40);
}
