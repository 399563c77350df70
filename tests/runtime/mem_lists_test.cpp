// Lists handed over through a named shared block: layout, bounds, sharing
// between holders, and the object's owner-only mode.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/files/myStreamMemLists.h"

using namespace cv;

namespace {

// Items are int32 values kept in the pointer slots; each block is a head of
// 4 and the value.
class TIntMemList : public TMyStreamMemList {
public:
    using TMyStreamMemList::TMyStreamMemList;
    // Keeps the int32 in the pointer slot itself by widening it through intptr_t, so no memory is
    // allocated per item; Value undoes the same two casts.
    void AddValue(int32_t v) { Add(reinterpret_cast<void*>(static_cast<intptr_t>(v))); }
    int32_t Value(int32_t i) const { return static_cast<int32_t>(reinterpret_cast<intptr_t>(Get(i))); }
    std::vector<int32_t> Values() const {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < Count(); ++i) v.push_back(Value(i));
        return v;
    }

    // Every item takes 8 bytes in the block, a 4-byte head and the 4-byte value, after the 4-byte
    // total at offset 0, so n items give a total of 4 + 8n; three items give 28.
    int32_t SizeofHolderData(int32_t) override { return 8; }
    bool WriteHolderToMap(int32_t index) override {
        // Head and value go out in one write at the current position; a failed write is passed
        // back as false.
        const int32_t block[2] = {4, Value(index)};
        return memmap.WriteToMemmap(block, memmap.Position(), sizeof block);
    }
    int32_t ReadHolderFromMap() override {
        int32_t v = 0;
        // Only the value is read here. When the usable size cuts it, fewer than 4 bytes come back,
        // and returning 0 adds nothing; the cut-total case below relies on this.
        const int32_t read = memmap.ReadFromMemmap(&v, memmap.Position(), 4);
        if (read != 4) return 0;
        AddValue(v);
        return 4;
    }
};

class MemListsTest : public ::testing::Test {
protected:
    // The pid and the test name keep the object apart from other runs and other tests. The POSIX
    // name is "/" plus the first 22 characters of MemMapNamePrefix plus the name, and a leftover
    // of that name is unlinked first.
    void SetUp() override {
        const std::string s = "_test_" + std::to_string(::getpid()) + "_" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The pid and the test name are ASCII, so widening each char gives the same text in
        // UTF-16.
        name_.assign(s.begin(), s.end());
        object_ = "/" + std::string(MemMapNamePrefix, MemMapNamePrefix + 22) +
                  std::string(name_.begin(), name_.end());
        ::shm_unlink(object_.c_str());
    }
    // Unlinks even when a test failed before its lists were destroyed, so no object outlives the
    // test.
    void TearDown() override { ::shm_unlink(object_.c_str()); }
    // Linux shows POSIX shared memory objects under /dev/shm, so stat there tells whether the name
    // still exists.
    bool ObjectExists() const {
        struct stat st {};
        return ::stat(("/dev/shm" + object_).c_str(), &st) == 0;
    }

    std::u16string name_;
    std::string object_;
};

// An empty list's block holds only the total 4, which counts itself. The object is 8 bytes, four
// more than Size, and it is created with mode 0600.
TEST_F(MemListsTest, ANewListHoldsTheTotal4InAnOwnerOnlyObject) {
    TIntMemList list(name_);
    EXPECT_FALSE(list.data_only_in_memmap);
    EXPECT_EQ(list.memmap.Mapname(), std::u16string(MemMapNamePrefix) + name_);
    EXPECT_EQ(list.memmap.Size(), 4);
    EXPECT_EQ(list.memmap.ObjectBytes(), 8);
    EXPECT_EQ(list.memmap.GetMemL(0), 4);
    struct stat st {};
    ASSERT_EQ(::stat(("/dev/shm" + object_).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Copying an empty list writes the total 4 again; loading it succeeds and yields no items.
    EXPECT_TRUE(list.CopyToMemmap());
    EXPECT_EQ(list.memmap.GetMemL(0), 4);
    EXPECT_TRUE(list.LoadFromMemmap());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(MemListsTest, ASecondHolderLoadsWhatTheFirstWrote) {
    TIntMemList writer(name_);
    for (int32_t v : {7, -3, 1 << 30}) writer.AddValue(v);
    // After MoveToMemmap the items live only in the block and the writer's count drops to 0. The
    // total is 4 + 3 × 8 = 28.
    ASSERT_TRUE(writer.MoveToMemmap());
    EXPECT_TRUE(writer.data_only_in_memmap);
    EXPECT_EQ(writer.Count(), 0);
    EXPECT_EQ(writer.memmap.Size(), 28);
    EXPECT_EQ(writer.memmap.GetMemL(0), 28);

    // Opening an existing object of the same name takes its size from the stored total and does
    // not make a fresh empty block.
    TIntMemList reader(name_);
    EXPECT_EQ(reader.memmap.Size(), 28) << "an opener takes the stored total";
    ASSERT_TRUE(reader.LoadFromMemmap());
    EXPECT_EQ(reader.Values(), (std::vector<int32_t>{7, -3, 1 << 30}));

    // The writer grows the block while the reader holds it; the reader follows.
    for (int32_t v = 0; v < 100; ++v) writer.AddValue(v);
    // After the move the writer holds only the 100 new items, so the total becomes 4 + 100 × 8 =
    // 804, far beyond the reader's 28. The count of exactly 100, not 103, shows that the reload
    // drops the reader's earlier items.
    ASSERT_TRUE(writer.CopyToMemmap());
    ASSERT_TRUE(reader.LoadFromMemmap());
    EXPECT_EQ(reader.Count(), 100);
    EXPECT_EQ(reader.Value(99), 99);
}

// Another process that makes a list of the same name sees the items.
TEST_F(MemListsTest, AnotherProcessSeesTheItems) {
    TIntMemList writer(name_);
    for (int32_t v : {11, 22, 33}) writer.AddValue(v);
    ASSERT_TRUE(writer.CopyToMemmap());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child catches everything and leaves through _exit. A failure or an exception becomes
    // exit status 1, and the child never returns into the test runner.
    if (child == 0) {
        bool same = false;
        try {
            TIntMemList reader(name_);
            same = reader.memmap.Size() == 28 && reader.LoadFromMemmap() &&
                   reader.Values() == std::vector<int32_t>{11, 22, 33};
        } catch (...) {
        }
        ::_exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The object keeps its name because the writer in the parent is still alive.
    EXPECT_TRUE(ObjectExists()) << "still held by the writer";
}

// The name stays while any list of that name lives: destroying the second leaves it, and
// destroying the first removes it.
TEST_F(MemListsTest, TheLastHolderRemovesTheObject) {
    {
        TIntMemList first(name_);
        {
            TIntMemList second(name_);
        }
        EXPECT_TRUE(ObjectExists()) << "still held by the first";
    }
    EXPECT_FALSE(ObjectExists());
}

TEST_F(MemListsTest, EveryAccessIsBounded) {
    TFlexibleSizeMap map(name_, 16);
    ASSERT_EQ(map.Size(), 16);
    uint8_t buffer[32] = {};
    // The map has 16 usable bytes. A read is clipped and returns the bytes it read, and Position
    // ends at offset plus bytes read even outside the map. Reading 10 at 12 gives 4 and 16;
    // reading at 99 gives 0 and 99; a negative offset or count reads nothing.
    struct Read {
        int32_t offset, count, answer, position;
    } reads[] = {
        {0, 4, 4, 4},  {12, 10, 4, 16}, {15, 4, 1, 16}, {16, 4, 0, 16},
        {99, 4, 0, 99}, {-4, 4, 0, -4}, {4, -1, 0, 4},
    };
    for (const Read& r : reads) {
        EXPECT_EQ(map.ReadFromMemmap(buffer, r.offset, r.count), r.answer) << r.offset;
        EXPECT_EQ(map.Position(), r.position) << r.offset;
    }
    // Writes are not clipped. 4 bytes at 12 end exactly at 16 and succeed; at 13 they would end at
    // 17, so the whole write fails.
    EXPECT_TRUE(map.WriteToMemmap(buffer, 12, 4));
    EXPECT_EQ(map.Position(), 16);
    EXPECT_FALSE(map.WriteToMemmap(buffer, 13, 4));
    EXPECT_FALSE(map.WriteToMemmap(buffer, -1, 2));
    EXPECT_FALSE(map.WriteToMemmap(buffer, 0, -1));

    map.SetMemL(15, 0x01020304);  // the spare bytes hold the last offset's access
    EXPECT_EQ(map.GetMemL(15), 0x01020304);
    EXPECT_THROW(map.SetMemL(16, 1), EMemoryMapError);
    EXPECT_THROW(map.GetMemL(-1), EMemoryMapError);
    // After Close, GetMemL throws and reads return 0; Remap opens the object again at a new size.
    map.Close();
    EXPECT_THROW(map.GetMemL(0), EMemoryMapError);
    EXPECT_EQ(map.ReadFromMemmap(buffer, 0, 4), 0);
    EXPECT_TRUE(map.Remap(8));
    EXPECT_EQ(map.Size(), 8);
}

// A stored total beyond the object, or hostile heads, never lead outside it.
TEST_F(MemListsTest, StoredTotalsAndHeadsBeyondTheObjectAreNotFollowed) {
    TIntMemList writer(name_);
    writer.AddValue(5);
    writer.AddValue(6);
    ASSERT_TRUE(writer.CopyToMemmap());  // total 20, object 24 bytes
    // The writer overwrites the stored total through its own mapping. A reader opened afterwards
    // takes the object's usable 20 bytes, not 1 << 30.
    writer.memmap.SetMemL(0, 1 << 30);

    TIntMemList reader(name_);
    EXPECT_EQ(reader.memmap.Size(), 20) << "bounded by the object";
    // A total above the usable size fails the load and leaves no items; the negative total below
    // fails the same way.
    EXPECT_FALSE(reader.LoadFromMemmap());
    EXPECT_EQ(reader.Count(), 0);
    EXPECT_EQ(reader.memmap.ObjectBytes(), 24);

    writer.memmap.SetMemL(0, -8);
    EXPECT_FALSE(reader.LoadFromMemmap());

    // A total that cuts the last item: its value would lie past the usable size.
    writer.memmap.SetMemL(0, 18);
    // With a total of 18 the first item (head at 4, value at 8) loads. The second head at 12 is
    // read, but its value at 16 to 19 runs past 18, so that read is cut short and the load fails
    // with {5} kept.
    EXPECT_FALSE(reader.LoadFromMemmap());
    EXPECT_EQ(reader.Values(), std::vector<int32_t>{5});

    // A head of 0 ends the list.
    writer.memmap.SetMemL(0, 20);
    writer.memmap.SetMemL(12, 0);
    // Loading stops at the zero head at 12 and succeeds. The result is {5}, not {5, 5}, so each
    // load starts from an empty list.
    EXPECT_TRUE(reader.LoadFromMemmap());
    EXPECT_EQ(reader.Values(), std::vector<int32_t>{5});
}

// Construction throws for a name with a slash, a name of 300 characters, a name with an embedded
// NUL, and a negative size.
TEST_F(MemListsTest, UnusableNamesAreRefused) {
    EXPECT_THROW(TFlexibleSizeMap(u"a/b", 4), EMemoryMapError);
    EXPECT_THROW(TFlexibleSizeMap(std::u16string(300, u'n'), 4), EMemoryMapError);
    EXPECT_THROW(TFlexibleSizeMap(std::u16string(u"a\0b", 3), 4), EMemoryMapError);
    EXPECT_THROW(TFlexibleSizeMap(name_, -1), EMemoryMapError);
}

}  // namespace
