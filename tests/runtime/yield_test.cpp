/*
 * Tests the yield hook and the waiting and budget routines that call it, plus the messages
 * CheckExec shows. A fake clock that the yield procedure itself moves forward lets each test count
 * exactly how many yields a wait makes before its condition changes or its time runs out.
 * YieldTest installs that clock and CountingYield, bound to the test's own YieldState, in SetUp,
 * and removes both and resets panic_mode in TearDown. A YieldState holds the call count and the
 * settings for a call: when to set a watched flag, how many seconds each call adds and at which
 * call to throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/myKpSmall.h"

using namespace cv;

namespace {

// A clock that the yield procedure moves on.
TDateTime fake_now = 45000.0;
// The starting value is arbitrary; the tests depend only on how far it moves.
TDateTime FakeNow() { return fake_now; }

struct YieldState {
    int calls = 0;
    int clear_after = -1;       // clear *flag after this many calls
    bool* flag = nullptr;
    bool flag_value = false;
    double seconds_per_call = 0;
    int throw_at = -1;
    // Starts non-null, so a recorded nullptr shows that the hook really passed null.
    void* seen_data = reinterpret_cast<void*>(1);
};

void CountingYield(void* data) {
    auto* s = static_cast<YieldState*>(data);
    ++s->calls;
    // The clock moves before the throw and flag checks, so a throwing call still counts and still
    // uses time.
    fake_now += s->seconds_per_call / 86400.0;
    if (s->calls == s->throw_at) throw std::runtime_error("host failed");
    if (s->flag && s->calls == s->clear_after) *s->flag = s->flag_value;
}

YieldState* null_data_state = nullptr;
void NullDataYield(void* data) {
    // A global pointer, since this procedure is registered with null data and cannot reach its
    // state through the argument.
    ++null_data_state->calls;
    null_data_state->seen_data = data;
}

class YieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_now = 45000.0;
        SetNowFunction(&FakeNow);
        AYieldProcessProc = {&CountingYield, &state};
    }
    void TearDown() override {
        AYieldProcessProc = {};
        SetNowFunction(nullptr);
        panic_mode = panic_no_panic;
    }
    YieldState state;
};

}  // namespace

TEST_F(YieldTest, HookCalledWithItsObjectOnlyWhenRegistered) {
    // The hook is called with its registered data pointer, and not at all once cleared.
    MyYieldProcess();
    EXPECT_EQ(state.calls, 1);
    AYieldProcessProc = {};
    MyYieldProcess();
    EXPECT_EQ(state.calls, 1);

    YieldState other;
    null_data_state = &other;
    AYieldProcessProc = {&NullDataYield, nullptr};
    MyYieldProcess();
    EXPECT_EQ(other.calls, 1);
    EXPECT_EQ(other.seen_data, nullptr);
}

TEST_F(YieldTest, ConditionAlreadyEndedReturnsAtOnceWithoutYielding) {
    bool done = true, busy = false;
    // false means the wait ended without timing out; an ended condition returns before any yield.
    EXPECT_FALSE(WaitTillDone(done, 5));
    EXPECT_FALSE(WaitedFor(busy, 5));
    EXPECT_FALSE(EspereFuncao([] { return false; }, 5));
    // An empty function object is treated like one that has already returned false.
    EXPECT_FALSE(EspereFuncao(TBoolFunct{}, 5));
    EXPECT_EQ(state.calls, 0);
}

TEST_F(YieldTest, ConditionEndedByYieldProcedureAfterOnePass) {
    bool busy = true;
    state.flag = &busy;
    state.flag_value = false;
    state.clear_after = 1;
    EXPECT_FALSE(WaitedFor(busy, 5));
    // The flag is cleared on the first call, yet 4 calls are made: a wait yields 4 times per pass
    // and checks only between passes.
    EXPECT_EQ(state.calls, 4);

    bool done = false;
    state = YieldState{};
    state.flag = &done;
    state.flag_value = true;
    state.clear_after = 6;
    EXPECT_FALSE(WaitTillDone(done, 5));
    // Set at call 6, inside the second pass, so the wait ends after 8 calls, two whole passes.
    EXPECT_EQ(state.calls, 8);
}

TEST_F(YieldTest, TimesOutOnlyAfterMoreThanTheGivenWholeSeconds) {
    struct Case { int32_t seconds; double per_call; int expected_calls; };
    const Case cases[] = {
        // 0 seconds: the first pass that sees one whole second gives up.
        {0, 0.1, 12},   // 0.4 s, 0.8 s, 1.2 s
        {0, 0.25, 4},   // exactly 1 s after the first pass
        {2, 0.25, 12},  // needs 3 whole seconds
    };
    // Each pass yields 4 times, and the wait gives up once the elapsed whole seconds exceed the
    // limit; 2 s at 0.25 s per call takes three 1 s passes, 12 calls.
    for (const auto& c : cases) {
        fake_now = 45000.0;
        state = YieldState{};
        state.seconds_per_call = c.per_call;
        bool busy = true;
        // true marks a timeout, and the flag is left as it was.
        EXPECT_TRUE(WaitedFor(busy, c.seconds));
        EXPECT_EQ(state.calls, c.expected_calls) << c.seconds << " " << c.per_call;
        EXPECT_TRUE(busy);
    }
    int polls = 0;
    state = YieldState{};
    state.seconds_per_call = 0.5;
    EXPECT_TRUE(EspereFuncao([&] { return ++polls > 0; }, 1));
    // Each pass of 4 calls at 0.5 s adds 2 s, already more than 1.
    EXPECT_EQ(state.calls, 4);  // 2 whole seconds after one pass
    // The function is polled once before the pass and once after it.
    EXPECT_EQ(polls, 2);
}

TEST_F(YieldTest, ExceptionFromHostLeavesHookAndFlagsAsTheyWere) {
    panic_mode = panic_stop_asap;
    Global_ErrorMessageBusy = true;
    state.throw_at = 2;
    bool busy = true;
    // The exception passes out of the wait unchanged.
    EXPECT_THROW(WaitedFor(busy, 5), std::runtime_error);
    EXPECT_TRUE(busy);
    // Panic mode, the busy flag and the hook are all left as they were before the throw.
    EXPECT_EQ(panic_mode, panic_stop_asap);
    EXPECT_TRUE(Global_ErrorMessageBusy);
    EXPECT_EQ(AYieldProcessProc.code, &CountingYield);
    EXPECT_EQ(AYieldProcessProc.data, &state);
    Global_ErrorMessageBusy = false;

    // The hook keeps working afterwards.
    state.throw_at = -1;
    MyYieldProcess();
    // Two calls before the throw plus this one.
    EXPECT_EQ(state.calls, 3);
}

TEST_F(YieldTest, StartAndShutDown) {
    panic_mode = panic_stop;
    // Initialisation clears the panic mode and routes Application.ProcessMessages to the yield
    // hook.
    myKpSmall_initialization();
    EXPECT_EQ(panic_mode, panic_no_panic);
    Application.ProcessMessages();  // yields to the host once
    EXPECT_EQ(state.calls, 1);
    myKpSmall_finalization();
    // Finalisation clears both the yield hook and the application's yield hook.
    EXPECT_EQ(AYieldProcessProc.code, nullptr);
    EXPECT_EQ(AYieldProcessProc.data, nullptr);
    EXPECT_EQ(Application.YieldHook, nullptr);
}

// A budget yields at the first step after a restart, then at every n-th
// step; a restart begins the count again.
TEST_F(YieldTest, BudgetYieldsFirstThenEveryNthStep) {
    struct Case {
        int32_t every;
        int steps;
        int calls;
    };
    // With every 4096, steps 1, 4097 and 8193 yield, 3 in 10000; with 0 every step yields.
    const Case cases[] = {{1, 5, 5}, {4, 1, 1}, {4, 4, 1}, {4, 5, 2}, {4, 9, 3}, {4096, 10000, 3}, {0, 3, 3}};
    for (const Case& c : cases) {
        state.calls = 0;
        TYieldBudget budget(c.every);
        for (int i = 0; i < c.steps; ++i) budget.Step();
        EXPECT_EQ(state.calls, c.calls) << c.every << " " << c.steps;
    }
    state.calls = 0;
    TYieldBudget budget(100);
    budget.Step();
    budget.Step();
    // Restart makes the next step yield again, so steps 1 and 3 yield and step 2 does not.
    budget.Restart();
    budget.Step();
    EXPECT_EQ(state.calls, 2);
    AYieldProcessProc = {};
    // With no procedure, Step has nothing to call.
    for (int i = 0; i < 300; ++i) budget.Step();  // no procedure: nothing called
    EXPECT_EQ(state.calls, 2);
}

TEST(CheckExec, MessagesForFailureCodes) {
    struct Case { uint32_t code; const char16_t* name; const char16_t* message; };
    const Case cases[] = {
        {0, u"a.exe", u"Not enough memory to run a.exe"},
        {8, u"a.exe", u"Not enough memory to run a.exe"},
        {2, u"doc.txt", u"Can't access doc.txt"},
        {3, u"doc.txt", u"Can't access doc.txt"},
        {5, u"doc.txt", u"Can't access doc.txt"},
        {16, u"tool", u"tool already running"},
        {26, u"x.doc", u"Sharing problem: x.doc"},
        {27, u"/a.b/report.xyz", u"Can't handle files ending \".xyz\""},
        {31, u"/a.b/readme", u"Can't handle files ending \"\""},
        {1, u"helper", u"Can't communicate with helper"},
        {30, u"helper", u"Can't communicate with helper"},
    };
    for (const auto& c : cases) {
        TRecordingPrompts prompts;
        // The code is returned unchanged, as int32, so 0xFFFFFFFF becomes -1.
        EXPECT_EQ(CheckExec(c.code, c.name), static_cast<int32_t>(c.code));
        ASSERT_EQ(prompts.shown.size(), 1u) << c.code;
        EXPECT_EQ(prompts.shown[0].text, c.message);
        EXPECT_EQ(prompts.shown[0].caption, u"");
        // Each listed code below 32 shows one OK box with an empty caption.
        EXPECT_EQ(prompts.shown[0].flags, MB_OK);
    }
    // Codes of 32 and above show nothing.
    for (uint32_t code : {32u, 42u, 0xFFFFFFFFu}) {
        TRecordingPrompts prompts;
        EXPECT_EQ(CheckExec(code, u"x"), static_cast<int32_t>(code));
        EXPECT_TRUE(prompts.shown.empty());
    }
}
