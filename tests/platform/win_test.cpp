#include <gtest/gtest.h>

#include "platform/vcl/Sets.h"
#include "platform/win/Library.h"
#include "platform/win/Process.h"
#include "platform/win/Prompts.h"
#include "platform/win/SysColors.h"

using namespace cv;

TEST(Prompts, DefaultAnswerIsTheDefaultButton) {
    struct Case { uint32_t flags; int32_t answer; };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONWARNING, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_RETRYCANCEL, IDRETRY},
        {0xE, IDOK},  // unknown type
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultPromptAnswer(c.flags), c.answer) << c.flags;
    EXPECT_EQ(MessageBox(0, u"text", u"caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST(Prompts, RecordingPromptsRecordAnswerAndUninstall) {
    {
        TRecordingPrompts rec;
        rec.answers.push_back(IDNO);
        EXPECT_EQ(MessageBox(0, u"Overwrite x?", u"Confirmation", MB_YESNO), IDNO);
        EXPECT_EQ(MessageBox(0, u"again", u"", MB_YESNO), IDYES);  // queue empty: default
        ASSERT_EQ(rec.shown.size(), 2u);
        EXPECT_EQ(rec.shown[0].text, u"Overwrite x?");
        EXPECT_EQ(rec.shown[0].caption, u"Confirmation");
        EXPECT_EQ(rec.shown[0].flags, MB_YESNO);
        {
            TRecordingPrompts inner;
            MessageBox(0, u"inner", u"", MB_OK);
            EXPECT_EQ(inner.shown.size(), 1u);
        }
        MessageBox(0, u"outer again", u"", MB_OK);
        EXPECT_EQ(rec.shown.size(), 3u);
    }
    EXPECT_EQ(&Prompts(), &Prompts());
}

TEST(Prompts, TextFilesOpenNothingWithoutAHostViewer) {
    EXPECT_EQ(OpenTextFile(7, u"/tmp/list.txt", u""), SE_ERR_NOASSOC);
    TRecordingPrompts rec;
    rec.open_answers.push_back(42);
    EXPECT_EQ(OpenTextFile(7, u"/tmp/a list; rm -rf x.txt", u""), 42u);
    EXPECT_EQ(OpenTextFile(0, u"", u"/tmp/folder"), SE_ERR_NOASSOC);  // queue empty
    ASSERT_EQ(rec.opened.size(), 2u);
    EXPECT_EQ(rec.opened[0].owner, 7u);
    EXPECT_EQ(rec.opened[0].file_name, u"/tmp/a list; rm -rf x.txt");  // handed over as it is
    EXPECT_EQ(rec.opened[1].folder, u"/tmp/folder");
    EXPECT_TRUE(rec.shown.empty());
}

TEST(Library, LoadsBindsAndFrees) {
    EXPECT_EQ(LoadLibrary(u"/no/such/library.so"), 0u);
    EXPECT_EQ(LoadLibrary(u""), 0u);
    EXPECT_EQ(GetProcAddress(0, "cos"), nullptr);
    EXPECT_FALSE(FreeLibrary(0));

    HMODULE m = LoadLibrary(u"libm.so.6");
    ASSERT_NE(m, 0u);
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(m, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(GetProcAddress(m, "no_such_function_here"), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
}

TEST(SysColors, ClassicTableAndUnknownIndexes) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0u);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC8D0D4u);
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(31), 0u);
}

TEST(Sets, BitPerOrdinalInFixedBytes) {
    enum E : uint8_t { a, b, c, d, e, f, g, h, i, j };
    using S = TSetOf<E, 2>;
    static_assert(sizeof(S) == 2);
    S s{b, j};
    EXPECT_EQ(s.bits[0], 0x02);
    EXPECT_EQ(s.bits[1], 0x02);
    EXPECT_TRUE(s.Contains(b));
    EXPECT_FALSE(s.Contains(c));
    s.Exclude(b);
    s.Include(a);
    EXPECT_EQ(s, (S{a, j}));
    s.Clear();
    EXPECT_TRUE(s.Empty());
}

// The memory room is the least that the system, the control group and the
// address-space limit leave.
TEST(Process, MemoryRoomIsTheLeastThatAnyLimitLeaves) {
    constexpr uint64_t G = uint64_t{1} << 30;
    struct Case {
        const char* what;
        TMemoryReadings readings;
        std::optional<uint64_t> room;
    } cases[] = {
        {"nothing told", {}, std::nullopt},
        {"the system alone", {8 * G, {}, {}, {}, {}}, 8 * G},
        {"a control group tighter", {8 * G, 3 * G, 2 * G, {}, {}}, 1 * G},
        {"a control group looser", {8 * G, 64 * G, 2 * G, {}, {}}, 8 * G},
        {"an address-space limit less what is mapped", {8 * G, {}, {}, 1 * G, G / 4}, 3 * G / 4},
        {"an address-space limit already reached", {8 * G, {}, {}, 1 * G, 2 * G}, 0},
        {"all three: the address space least", {8 * G, 3 * G, 1 * G, 3 * G, 2 * G + G / 2}, G / 2},
        {"an address-space limit without the system's figure", {{}, {}, {}, 2 * G, 1 * G}, 1 * G},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MemoryRoom(c.readings), c.room);
    }
    // The process's own readings: with a limit, never more room than it leaves.
    const std::optional<uint64_t> room = AvailableMemoryBytes();
    if (room) {
        EXPECT_GT(*room, uint64_t{0});
    }
}
