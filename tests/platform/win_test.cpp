#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/vcl/Sets.h"
#include "platform/win/Library.h"
#include "platform/win/Process.h"
#include "platform/win/Prompts.h"
#include "platform/win/SysColors.h"
#include "tests/support/temp_folder.h"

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
// address-space limit leave; the limit is the least of the machine's
// memory, the group's limit and the address-space limit.
TEST(Process, MemoryRoomIsTheLeastThatAnyLimitLeaves) {
    constexpr uint64_t G = uint64_t{1} << 30;
    struct Case {
        const char* what;
        TMemoryReadings readings;
        std::optional<uint64_t> room, limit;
    } cases[] = {
        {"nothing told", {}, std::nullopt, std::nullopt},
        {"the system alone", {8 * G, {}, {}, {}, {}, 16 * G}, 8 * G, 16 * G},
        {"a control group tighter", {8 * G, 3 * G, 2 * G, {}, {}, 16 * G}, 1 * G, 3 * G},
        {"a control group looser", {8 * G, 64 * G, 2 * G, {}, {}, 16 * G}, 8 * G, 16 * G},
        {"an address-space limit less what is mapped", {8 * G, {}, {}, 1 * G, G / 4, 16 * G}, 3 * G / 4, 1 * G},
        {"an address-space limit already reached", {8 * G, {}, {}, 1 * G, 2 * G, 16 * G}, 0, 1 * G},
        {"all three: the address space least", {8 * G, 3 * G, 1 * G, 3 * G, 2 * G + G / 2, 16 * G}, G / 2, 3 * G},
        {"an address-space limit without the system's figure", {{}, {}, {}, 2 * G, 1 * G, {}}, 1 * G, 2 * G},
        {"a control group without the system's figure", {{}, 3 * G, 1 * G, {}, {}, {}}, 2 * G, 3 * G},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MemoryRoom(c.readings), c.room);
        EXPECT_EQ(MemoryLimit(c.readings), c.limit);
    }
    // The process's own readings: with a limit, never more room than it leaves.
    const std::optional<uint64_t> room = AvailableMemoryBytes();
    if (room) {
        EXPECT_GT(*room, uint64_t{0});
    }
    // Readings installed for a test are those weighed, until taken away.
    SetMemoryReadingsForTests([] { return TMemoryReadings{3 * G, 2 * G, G / 2, {}, {}, 4 * G}; });
    EXPECT_EQ(AvailableMemoryBytes(), 3 * G / 2);
    EXPECT_EQ(MemoryLimit(CurrentMemoryReadings()), 2 * G);
    SetMemoryReadingsForTests(nullptr);
    EXPECT_EQ(CurrentMemoryReadings().total, ReadMemoryReadings("/").total);
}

// Readings from the files of a machine in a scratch folder: the page cache
// that the kernel takes back is room, in a control group of either version
// (its file pages, inactive and active, dirty or not, less those being
// written back), and the least that the machine or the group leaves is the
// room.
class MemoryReadings : public testing_support::TempFolderTest {
protected:
    MemoryReadings() : TempFolderTest("cv_memory_readings_") {}
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(PathOf(name).parent_path());
        std::ofstream(PathOf(name), std::ios::binary) << text;
    }
};

TEST_F(MemoryReadings, PageCacheTheKernelTakesBackIsRoom) {
    constexpr uint64_t M = uint64_t{1} << 20;
    const std::string meminfo = "MemTotal:       16000000 kB\nMemFree:  100000 kB\nMemAvailable:    8388608 kB\n"
                                "SwapTotal: 0 kB\nSwapFree:        0 kB\n";
    struct Case {
        const char* what;
        std::string cgroup;             // proc/self/cgroup
        std::string dir;                // the group's folder under sys/fs/cgroup
        std::string limit_file, limit;  // its limit
        std::string used_file, used;    // its use
        std::string stat;               // its memory.stat
        std::optional<uint64_t> room;
    } cases[] = {
        // 500 MB, 470 MB of it used: 450 MB of page cache, 20 MB of the
        // process's own.
        {"version 2, cache inactive", "0::/box\n", "box", "memory.max", "524288000", "memory.current", "492830720",
         "anon 20971520\nfile 471859200\nactive_file 0\ninactive_file 471859200\nshmem 0\n", 480 * M},
        {"version 2, cache active", "0::/box\n", "box", "memory.max", "524288000", "memory.current", "492830720",
         "anon 20971520\nfile 471859200\nactive_file 471859200\ninactive_file 0\n", 480 * M},
        {"version 2, both", "0::/box\n", "box", "memory.max", "524288000", "memory.current", "492830720",
         "active_file 104857600\ninactive_file 367001600\n", 480 * M},
        // Dirty pages are written back and taken; the 10 MB being written
        // back at the moment stay.
        {"version 2, some of the cache dirty", "0::/box\n", "box", "memory.max", "524288000", "memory.current",
         "492830720",
         "active_file 104857600\ninactive_file 367001600\nfile_dirty 20971520\nfile_writeback 10485760\n",
         470 * M},
        {"version 2, all of the cache dirty", "0::/box\n", "box", "memory.max", "524288000", "memory.current",
         "492830720", "active_file 471859200\ninactive_file 0\nfile_dirty 471859200\n", 480 * M},
        {"version 2, all of the cache being written back", "0::/box\n", "box", "memory.max", "524288000",
         "memory.current", "492830720", "active_file 471859200\ninactive_file 0\nfile_writeback 471859200\n",
         30 * M},
        {"version 2 without a limit", "0::/box\n", "box", "memory.max", "max", "memory.current", "492830720",
         "inactive_file 0\n", 8192 * M},
        {"version 2 without memory.stat", "0::/box\n", "box", "memory.max", "524288000", "memory.current",
         "492830720", "", 30 * M},
        // A group of 10 GB holding 9 GB of cache: never more than the machine
        // leaves.
        {"version 2, more room than the machine's", "0::/box\n", "box", "memory.max", "10737418240",
         "memory.current", "10200547328", "active_file 9663676416\ninactive_file 0\n", 8192 * M},
        {"version 1, cache of the group and those below", "4:memory:/box\n0::/\n", "memory/box",
         "memory.limit_in_bytes", "524288000", "memory.usage_in_bytes", "492830720",
         "inactive_file 1\nactive_file 1\ntotal_active_file 104857600\ntotal_inactive_file 367001600\n",
         480 * M},
        {"version 1, cache active, some of it dirty", "4:memory:/box\n0::/\n", "memory/box",
         "memory.limit_in_bytes", "524288000", "memory.usage_in_bytes", "492830720",
         "dirty 1\nwriteback 1\ntotal_dirty 10485760\ntotal_writeback 5242880\ntotal_inactive_file 0\n"
         "total_active_file 471859200\n",
         475 * M},
        // A file written and read twice, not yet written back.
        {"version 1, cache active, all of it dirty", "4:memory:/box\n0::/\n", "memory/box",
         "memory.limit_in_bytes", "524288000", "memory.usage_in_bytes", "492830720",
         "total_dirty 471859200\ntotal_writeback 0\ntotal_inactive_file 0\ntotal_active_file 471859200\n",
         480 * M},
        {"version 1, a tighter limit above", "4:memory:/box\n", "memory/box", "memory.limit_in_bytes",
         "9223372036854771712", "memory.usage_in_bytes", "492830720",
         "hierarchical_memory_limit 524288000\ntotal_inactive_file 471859200\n", 480 * M},
        {"a group's folder the namespace does not show: its root", "0::/elsewhere/box\n", "", "memory.max",
         "524288000", "memory.current", "492830720", "inactive_file 471859200\n", 480 * M},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir_);
        Write("proc/meminfo", meminfo);
        Write("proc/self/cgroup", c.cgroup);
        const std::string group = "sys/fs/cgroup/" + c.dir + (c.dir.empty() ? "" : "/");
        Write(group + c.limit_file, c.limit + "\n");
        Write(group + c.used_file, c.used + "\n");
        if (!c.stat.empty()) Write(group + "memory.stat", c.stat);
        TMemoryReadings r = ReadMemoryReadings(dir_);
        r.address_space_limit.reset();  // the process's own, whatever the folder
        EXPECT_EQ(r.available, 8192 * M);
        EXPECT_EQ(r.total, uint64_t{16000000} * 1024);
        EXPECT_EQ(MemoryRoom(r), c.room);
    }
    // Nothing to read: nothing told of the machine or a group.
    std::filesystem::remove_all(dir_);
    const TMemoryReadings none = ReadMemoryReadings(dir_);
    EXPECT_FALSE(none.available);
    EXPECT_FALSE(none.group_limit);
}
