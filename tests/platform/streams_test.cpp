#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <spawn.h>
#include <signal.h>
#include <sys/resource.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SaveTargets.h"
#include "tests/support/env_setting.h"
#include "tests/support/file_nodes.h"
#include "tests/support/file_size_limit.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t n, uint32_t seed = 1) {
    Bytes b(n);
    uint32_t x = seed;
    for (auto& c : b) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<uint8_t>(x >> 24);
    }
    return b;
}

Bytes Contents(TCustomMemoryStream& m) {
    return Bytes(m.Memory(), m.Memory() + m.Size());
}

Bytes ReadFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

template <class E, class F>
std::u16string MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    ADD_FAILURE() << "expected exception not thrown";
    return {};
}

bool StartsWith(const std::u16string& s, const std::u16string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// A read-only stream over caller memory.
class ViewStream : public TCustomMemoryStream {
public:
    ViewStream(void* p, int64_t n) { SetPointer(p, n); }
};

// A temporary folder of its own for each test.
class StreamFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("cv_streams_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path PathOf(const std::string& name) const { return dir_ / name; }
    std::u16string NameOf(const std::string& name) const { return FromPath(dir_ / name); }

    fs::path dir_;
};

}  // namespace

// ---- memory streams ----

TEST(MemoryStream, WritesReadsAndSeeks) {
    TMemoryStream m;
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Position(), 0);
    EXPECT_EQ(m.Write("hello world", 11), 11);
    EXPECT_EQ(m.Position(), 11);
    EXPECT_EQ(m.Size(), 11);

    char buf[16] = {};
    EXPECT_EQ(m.Seek(6, soBeginning), 6);
    EXPECT_EQ(m.Read(buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(m.Read(buf, 5), 0);  // at the end

    m.SetPosition(0);
    m.WriteBuffer("J", 1);  // overwrite keeps the size
    EXPECT_EQ(m.Size(), 11);
    m.SetPosition(9);
    EXPECT_EQ(m.Read(buf, 16), 2);  // partial read at the end
    m.Seek(20, soBeginning);
    EXPECT_EQ(m.Read(buf, 1), 0);   // past the end
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.Memory()), 11), "Jello world");
}

TEST(MemoryStream, SeekOriginsAndInvalidTargets) {
    TMemoryStream m;
    m.WriteBuffer("0123456789", 10);
    m.SetPosition(4);
    struct Case { int64_t offset; TSeekOrigin origin; int64_t expected; };
    const Case cases[] = {
        {3, soBeginning, 3}, {2, soCurrent, 5}, {-5, soCurrent, 0}, {0, soEnd, 10},
        {-1, soEnd, 9},      {5, soEnd, 15},    {0, soCurrent, 15},
    };
    for (const auto& c : cases) EXPECT_EQ(m.Seek(c.offset, c.origin), c.expected) << c.offset;
    EXPECT_THROW(m.Seek(-1, soBeginning), EStreamError);
    EXPECT_THROW(m.Seek(-11, soEnd), EStreamError);
    EXPECT_THROW(m.Seek(INT64_MAX, soCurrent), EStreamError);
    EXPECT_EQ(m.Position(), 15);  // a failed seek leaves the position
    EXPECT_EQ(m.Size(), 10);      // seeking never changes the size
}

TEST(MemoryStream, GrowsThroughManySmallWrites) {
    TMemoryStream m;
    for (uint32_t i = 0; i < 100000; ++i) m.WriteValue(i);
    ASSERT_EQ(m.Size(), 400000);
    EXPECT_GE(m.Capacity(), m.Size());
    m.SetPosition(0);
    for (uint32_t i = 0; i < 100000; ++i) ASSERT_EQ(m.ReadValue<uint32_t>(), i);
    uint8_t c;
    EXPECT_EQ(m.Read(&c, 1), 0);
}

TEST(MemoryStream, GapsAndGrowthAreZeroEvenOverOldBytes) {
    TMemoryStream m;
    m.WriteBuffer("ABCDEFGH", 8);
    m.SetSize(2);                  // old bytes stay in the block
    m.Seek(5, soBeginning);
    m.WriteBuffer("Z", 1);
    EXPECT_EQ(Contents(m), (Bytes{'A', 'B', 0, 0, 0, 'Z'}));

    m.SetSize(3);
    m.SetSize(5);                  // grows with zeros, not with 'Z'
    EXPECT_EQ(Contents(m), (Bytes{'A', 'B', 0, 0, 0}));

    TMemoryStream empty;
    empty.Seek(3, soBeginning);    // a gap in a stream with no block yet
    empty.WriteBuffer("x", 1);
    EXPECT_EQ(Contents(empty), (Bytes{0, 0, 0, 'x'}));
}

TEST(MemoryStream, SetSizeClampsPositionAndClearEmpties) {
    TMemoryStream m;
    m.WriteBuffer("0123456789", 10);
    m.SetPosition(8);
    m.SetSize(20);
    EXPECT_EQ(m.Position(), 8);    // growing keeps the position
    m.SetSize(4);
    EXPECT_EQ(m.Position(), 4);    // shrinking below it moves it to the end
    EXPECT_EQ(m.Size(), 4);
    m.WriteBuffer("X", 1);
    EXPECT_EQ(Contents(m), (Bytes{'0', '1', '2', '3', 'X'}));
    EXPECT_THROW(m.SetSize(-1), EStreamError);

    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Position(), 0);
    EXPECT_EQ(m.Memory(), nullptr);
    m.WriteBuffer("ab", 2);
    EXPECT_EQ(Contents(m), (Bytes{'a', 'b'}));
}

TEST(MemoryStream, AppendsFromItsOwnBlock) {
    TMemoryStream m;
    m.WriteBuffer("abc", 3);
    for (int i = 0; i < 10; ++i) m.WriteBuffer(m.Memory(), m.Size());  // each time grows the block
    ASSERT_EQ(m.Size(), 3 << 10);
    for (int64_t i = 0; i < m.Size(); ++i) ASSERT_EQ(m.Memory()[i], "abc"[i % 3]) << i;
}

TEST(MemoryStream, ReadBufferAndWriteBufferFailures) {
    TMemoryStream m;
    m.WriteBuffer("abc", 3);
    m.SetPosition(1);
    char buf[8];
    EXPECT_EQ(MessageOf<EReadError>([&] { m.ReadBuffer(buf, 3); }), u"Stream read error");
    EXPECT_THROW(m.ReadValue<uint64_t>(), EReadError);
    m.SetPosition(3);
    EXPECT_NO_THROW(m.ReadBuffer(buf, 0));
    EXPECT_THROW(m.ReadBuffer(buf, -1), EReadError);

    uint8_t block[4] = {1, 2, 3, 4};
    ViewStream view(block, 4);     // a fixed block: reads, no writes
    EXPECT_EQ(view.ReadValue<uint16_t>(), 0x0201);
    EXPECT_EQ(view.Write("x", 1), 0);
    EXPECT_EQ(MessageOf<EWriteError>([&] { view.WriteBuffer("x", 1); }), u"Stream write error");
    EXPECT_THROW(view.SetSize(2), EStreamError);
    EXPECT_EQ(view.Size(), 4);
    EXPECT_EQ(view.Read(buf, 8), 2);
    EXPECT_EQ(block[2], 3);
}

TEST(TypedValues, RoundTripLittleEndian) {
    enum Kind : uint8_t { k_a, k_b = 7 };
    struct Pair { uint16_t a; uint16_t b; };
    TMemoryStream m;
    m.WriteValue(uint32_t{0x11223344});
    m.WriteValue(int16_t{-2});
    m.WriteValue(1.0);
    m.WriteValue(true);
    m.WriteValue(char16_t{u'\u20AC'});
    m.WriteValue(k_b);
    m.WriteValue(Pair{1, 0x0203});
    const Bytes expected = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                            0x01, 0xAC, 0x20, 0x07, 0x01, 0x00, 0x03, 0x02};
    EXPECT_EQ(Contents(m), expected);

    m.SetPosition(0);
    EXPECT_EQ(m.ReadValue<uint32_t>(), 0x11223344u);
    int16_t s;
    m.ReadValue(s);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(m.ReadValue<double>(), 1.0);
    EXPECT_TRUE(m.ReadValue<bool>());
    EXPECT_EQ(m.ReadValue<char16_t>(), u'\u20AC');
    EXPECT_EQ(m.ReadValue<Kind>(), k_b);
    const Pair p = m.ReadValue<Pair>();
    EXPECT_EQ(p.a, 1);
    EXPECT_EQ(p.b, 0x0203);

    m.SetSize(0);
    m.WriteValue(uint8_t{2});      // any nonzero byte is true
    m.SetPosition(0);
    EXPECT_TRUE(m.ReadValue<bool>());
}

TEST(CopyFrom, WholeSourceOrCountFromPosition) {
    TMemoryStream src;
    src.WriteBuffer("0123456789", 10);
    TMemoryStream dst;

    src.SetPosition(7);
    EXPECT_EQ(dst.CopyFrom(src, 0), 10);  // 0: all of it, from the start
    EXPECT_EQ(src.Position(), 10);

    src.SetPosition(2);
    EXPECT_EQ(dst.CopyFrom(src, 3), 3);   // from the position
    EXPECT_EQ(src.Position(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dst.Memory()), 13), "0123456789234");

    EXPECT_EQ(MessageOf<EReadError>([&] { dst.CopyFrom(src, 6); }), u"Stream read error");
}

// ---- file streams ----

TEST_F(StreamFiles, CreateWriteReopenReadByteExact) {
    const Bytes fixture = {0x00, 0xFF, 0x7F, 0x80, 'a', '\r', '\n', 0x1A, 0x00, 0xFE, 0xFF};
    const auto name = NameOf("data.bin");
    {
        TFileStream f(name, fmCreate);
        EXPECT_EQ(f.FileName(), name);
        f.WriteBuffer(fixture.data(), 5);
        f.WriteBuffer(fixture.data() + 5, static_cast<int64_t>(fixture.size()) - 5);
        EXPECT_EQ(f.Position(), 11);
        EXPECT_EQ(f.Size(), 11);
    }
    EXPECT_EQ(ReadFileBytes(PathOf("data.bin")), fixture);

    TFileStream f(name, fmOpenRead);
    Bytes back(fixture.size());
    f.ReadBuffer(back.data(), 3);
    f.ReadBuffer(back.data() + 3, static_cast<int64_t>(back.size()) - 3);
    EXPECT_EQ(back, fixture);
    EXPECT_EQ(f.Read(back.data(), 1), 0);
    EXPECT_EQ(MessageOf<EReadError>([&] { f.ReadBuffer(back.data(), 1); }), u"Stream read error");
}

TEST_F(StreamFiles, AppendCreateTruncatesAndDestructorFlushes) {
    const auto name = NameOf("log.txt");
    WriteFileBytes(PathOf("log.txt"), {'a', 'b', 'c'});
    {
        TFileStream f(name, fmOpenReadWrite);
        EXPECT_EQ(f.Seek(0, soEnd), 3);
        f.WriteBuffer("de", 2);
    }
    EXPECT_EQ(ReadFileBytes(PathOf("log.txt")), (Bytes{'a', 'b', 'c', 'd', 'e'}));
    {
        TFileStream f(name, fmOpenWrite);  // write-only: writes reach the file, reads give nothing
        f.WriteBuffer("X", 1);
        char c;
        EXPECT_EQ(f.Read(&c, 1), 0);
        EXPECT_THROW(f.ReadBuffer(&c, 1), EReadError);
    }
    EXPECT_EQ(ReadFileBytes(PathOf("log.txt")), (Bytes{'X', 'b', 'c', 'd', 'e'}));
    {
        TFileStream f(name, fmOpenRead);
        EXPECT_EQ(f.Write("Y", 1), 0);
        EXPECT_EQ(MessageOf<EWriteError>([&] { f.WriteBuffer("Y", 1); }), u"Stream write error");
    }
    { TFileStream f(name, fmCreate | fmShareExclusive); }
    EXPECT_EQ(fs::file_size(PathOf("log.txt")), 0u);
}

TEST_F(StreamFiles, OpenAndCreateFailuresNameTheFile) {
    const auto missing = NameOf("missing.bin");
    const std::u16string open = MessageOf<EFOpenError>([&] { TFileStream f(missing, fmOpenRead); });
    EXPECT_TRUE(StartsWith(open, u"Cannot open file \"" + missing + u"\". ")) << UTF8Encode(open);
    EXPECT_GT(open.size(), missing.size() + 21);  // the system's reason follows

    const auto nested = NameOf("no_such_dir/x.bin");
    const std::u16string create = MessageOf<EFCreateError>([&] { TFileStream f(nested, fmCreate); });
    EXPECT_TRUE(StartsWith(create, u"Cannot create file \"" + nested + u"\". ")) << UTF8Encode(create);
    EXPECT_FALSE(fs::exists(PathOf("no_such_dir")));

    EXPECT_THROW(TFileStream(FromPath(dir_), fmOpenRead), EFOpenError);  // a folder
    EXPECT_THROW(TFileStream(FromPath(dir_), fmCreate), EFCreateError);
}

// Opened for a plain file only: a plain file, also through a link, opens and
// reads as any; anything else is refused with what it is, a named pipe
// without being opened (a writer that waits for a reader is not let go, a
// pipe's bytes stay), and a missing name with the system's reason.
TEST_F(StreamFiles, APlainFileOnlyOpenRefusesEveryOtherNodeWithoutWaiting) {
    WriteFileBytes(PathOf("plain.txt"), Bytes{'t', 'e', 'x', 't'});
    const int socket = cv::testing_support::BoundSocket(PathOf("socket"));
    ASSERT_GE(socket, 0);
    fs::create_directory(PathOf("folder"));
    fs::create_symlink("/dev/null", PathOf("device"));
    for (const char* node : {"plain.txt", "pipe", "socket", "folder", "device"})
        fs::create_symlink(node, PathOf(std::string(node) + "-link"));
    int unnamed[2];
    ASSERT_EQ(::pipe2(unnamed, O_CLOEXEC), 0);
    ASSERT_EQ(::write(unnamed[1], "kept", 4), 4);
    const std::string unnamed_name = "/proc/self/fd/" + std::to_string(unnamed[0]);
    const struct {
        std::u16string name;
        const char16_t* kind;  // null: opened
    } cases[] = {
        {NameOf("plain.txt"), nullptr},
        {NameOf("plain.txt-link"), nullptr},
        {NameOf("pipe"), u"a named pipe"},
        {NameOf("pipe-link"), u"a named pipe"},
        {UTF8ToString(unnamed_name), u"a pipe"},
        {NameOf("socket"), u"a socket"},
        {NameOf("socket-link"), u"a socket"},
        {NameOf("folder"), u"a folder"},
        {NameOf("folder-link"), u"a folder"},
        {NameOf("device"), u"a device"},
        {NameOf("device-link"), u"a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.name));
        cv::testing_support::TPipeWithAWaitingWriter pipe(PathOf("pipe"));
        ASSERT_TRUE(pipe.Ready());
        if (c.kind == nullptr) {
            TFileStream f(c.name, fmOpenRead | fmShareDenyNone | fmPlainFileOnly);
            EXPECT_EQ(::fcntl(f.Handle(), F_GETFL) & O_NONBLOCK, 0);
            char text[5] = {};
            EXPECT_EQ(f.Read(text, 4), 4);
            EXPECT_STREQ(text, "text");
        } else {
            EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(c.name, fmOpenRead | fmShareDenyNone | fmPlainFileOnly); }),
                      u"Cannot open file \"" + c.name + u"\". Not a plain file: " + c.kind);
        }
        EXPECT_FALSE(pipe.Opened());
    }
    char kept[8];
    EXPECT_EQ(::read(unnamed[0], kept, sizeof kept), 4);
    ::close(unnamed[0]);
    ::close(unnamed[1]);
    ::close(socket);
    const std::u16string missing = NameOf("missing");
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(missing, fmOpenRead | fmPlainFileOnly); }),
              u"Cannot open file \"" + missing + u"\". " + SystemErrorText(ENOENT));
}

TEST_F(StreamFiles, SharingFlagsLockAdvisorily) {
    const auto name = NameOf("shared.bin");
    WriteFileBytes(PathOf("shared.bin"), {1, 2, 3});
    {
        TFileStream owner(name, fmOpenReadWrite | fmShareExclusive);
        EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareExclusive), EFOpenError);
        EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyWrite), EFOpenError);
        EXPECT_THROW(TFileStream(name, fmCreate | fmShareExclusive), EFCreateError);
        EXPECT_EQ(fs::file_size(PathOf("shared.bin")), 3u);  // the failed create truncated nothing
        EXPECT_NO_THROW(TFileStream(name, fmOpenRead | fmShareDenyNone));
    }
    {
        TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
        EXPECT_NO_THROW(TFileStream(name, fmOpenRead | fmShareDenyWrite));
        EXPECT_THROW(TFileStream(name, fmOpenReadWrite | fmShareExclusive), EFOpenError);
    }
    EXPECT_NO_THROW(TFileStream(name, fmOpenReadWrite | fmShareExclusive));  // released on close
}

TEST_F(StreamFiles, MixedReadsWritesAndSeeksInReadWrite) {
    const auto name = NameOf("mixed.bin");
    WriteFileBytes(PathOf("mixed.bin"), {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    {
        TFileStream f(name, fmOpenReadWrite);
        char buf[8] = {};
        f.ReadBuffer(buf, 2);                 // fills the read buffer
        f.WriteBuffer("ab", 2);               // written at 2, not at the end of the read data
        EXPECT_EQ(f.Position(), 4);
        f.ReadBuffer(buf, 2);                 // after pending writes
        EXPECT_EQ(std::string(buf, 2), "45");
        f.Seek(-4, soCurrent);
        f.ReadBuffer(buf, 3);
        EXPECT_EQ(std::string(buf, 3), "ab4");
        f.Seek(8, soBeginning);
        f.WriteBuffer("XYZ", 3);              // overwrites two bytes and grows by one
        EXPECT_EQ(f.Size(), 11);
        f.SetPosition(7);
        f.ReadBuffer(buf, 4);
        EXPECT_EQ(std::string(buf, 4), "7XYZ");
        f.Seek(13, soBeginning);              // past the end: the gap reads as zeros
        f.WriteBuffer("!", 1);
        f.SetPosition(10);
        f.ReadBuffer(buf, 4);
        EXPECT_EQ(std::string(buf, 4), std::string("Z\0\0!", 4));
        f.SetPosition(12);
        f.ReadBuffer(buf, 1);                 // the read data ends at the file's end
        EXPECT_EQ(f.Seek(20, soBeginning), 20);
        EXPECT_EQ(f.Read(buf, 4), 0);
        EXPECT_EQ(f.Position(), 20);
    }
    EXPECT_EQ(ReadFileBytes(PathOf("mixed.bin")),
              (Bytes{'0', '1', 'a', 'b', '4', '5', '6', '7', 'X', 'Y', 'Z', 0, 0, '!'}));
}

// The same random operations on a file stream and on a memory stream give the
// same results: this is where the buffer's bookkeeping is tested at its edges.
TEST_F(StreamFiles, MatchesMemoryStreamUnderRandomOperations) {
    const int64_t sizes[] = {1, 2, 4, 7, 300, 65535, 65536, 65537, 150000};
    const Bytes data = Pattern(200000, 7);
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const auto name = NameOf("random.bin");
        std::mt19937 rng(seed);
        TMemoryStream model;
        {
            TFileStream f(name, fmCreate);
            Bytes got1(200000), got2(200000);
            for (int op = 0; op < 400; ++op) {
                const int64_t n = sizes[rng() % std::size(sizes)];
                switch (rng() % 6) {
                    case 0:
                    case 1: {
                        const int64_t at = rng() % (data.size() - n);
                        ASSERT_EQ(f.Write(data.data() + at, n), model.Write(data.data() + at, n));
                        break;
                    }
                    case 2:
                    case 3: {
                        const int64_t r1 = f.Read(got1.data(), n);
                        ASSERT_EQ(r1, model.Read(got2.data(), n)) << op;
                        ASSERT_TRUE(std::equal(got1.begin(), got1.begin() + r1, got2.begin())) << op;
                        break;
                    }
                    case 4: {
                        const int64_t size = model.Size();
                        const auto origin = static_cast<TSeekOrigin>(rng() % 3);
                        const int64_t base = origin == soBeginning ? 0
                                             : origin == soCurrent ? model.Position()
                                                                   : size;
                        const int64_t offset = static_cast<int64_t>(rng() % (size + 100)) - base;
                        ASSERT_EQ(f.Seek(offset, origin), model.Seek(offset, origin)) << op;
                        break;
                    }
                    case 5:
                        if (rng() % 4 == 0) {
                            const int64_t newSize = rng() % (model.Size() + 70000);
                            f.SetSize(newSize);
                            model.SetSize(newSize);
                        } else if (rng() % 2 == 0) {
                            f.Flush();
                        }
                        ASSERT_EQ(f.Size(), model.Size()) << op;
                        break;
                }
                ASSERT_EQ(f.Position(), model.Position()) << op;
            }
        }
        ASSERT_EQ(ReadFileBytes(PathOf("random.bin")), Contents(model));
    }
}

TEST_F(StreamFiles, SetSizeTruncatesAndExtends) {
    const auto name = NameOf("size.bin");
    const Bytes original = Pattern(100);
    WriteFileBytes(PathOf("size.bin"), original);
    TFileStream f(name, fmOpenReadWrite);
    uint8_t buf[100];
    f.ReadBuffer(buf, 10);                    // the read buffer holds all 100 bytes
    f.SetSize(40);
    EXPECT_EQ(f.Position(), 10);
    EXPECT_EQ(f.Size(), 40);
    f.SetPosition(35);
    EXPECT_EQ(f.Read(buf, 10), 5);            // not the stale bytes beyond 40
    f.SetSize(20);
    EXPECT_EQ(f.Position(), 20);              // clamped to the new end
    f.SetSize(50);
    f.SetPosition(20);
    EXPECT_EQ(f.Read(buf, 100), 30);
    EXPECT_EQ(Bytes(buf, buf + 30), Bytes(30, 0));
    f.WriteBuffer("abc", 3);                  // pending data is kept by SetSize
    f.SetSize(52);
    f.Flush();
    const Bytes disk = ReadFileBytes(PathOf("size.bin"));
    ASSERT_EQ(disk.size(), 52u);
    EXPECT_EQ(Bytes(disk.begin(), disk.begin() + 20), Bytes(original.begin(), original.begin() + 20));
    EXPECT_EQ(disk[50], 'a');
    EXPECT_EQ(disk[51], 'b');
    EXPECT_THROW(f.SetSize(-1), EStreamError);
}

TEST_F(StreamFiles, LargeTransfersBypassTheBuffer) {
    const Bytes data = Pattern(300000, 3);
    const auto name = NameOf("large.bin");
    {
        TFileStream f(name, fmCreate);
        f.WriteBuffer(data.data(), 3);        // pending, then a large write after it
        f.WriteBuffer(data.data() + 3, 200000);
        f.WriteBuffer(data.data() + 200003, static_cast<int64_t>(data.size()) - 200003);
    }
    ASSERT_EQ(ReadFileBytes(PathOf("large.bin")), data);

    TFileStream f(name, fmOpenRead);
    Bytes got(data.size());
    f.ReadBuffer(got.data(), 3);
    f.ReadBuffer(got.data() + 3, 200000);     // part from the buffer, the rest direct
    f.ReadBuffer(got.data() + 200003, 10);
    EXPECT_EQ(f.Position(), 200013);
    f.SetPosition(1);
    f.ReadBuffer(got.data() + 1, 70000);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 200013), Bytes(data.begin(), data.begin() + 200013));
    f.SetPosition(299990);
    EXPECT_EQ(f.Read(got.data(), 100000), 10);  // a large read that meets the end
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 10), Bytes(data.end() - 10, data.end()));
}

TEST_F(StreamFiles, ExplicitFlushReportsWriteErrors) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TFileStream f(u"/dev/full", fmOpenWrite);
    f.WriteBuffer("abc", 3);                  // buffered: no error yet
    const std::u16string msg = MessageOf<EWriteError>([&] { f.Flush(); });
    EXPECT_TRUE(StartsWith(msg, u"Stream write error on file \"/dev/full\". ")) << UTF8Encode(msg);
    const Bytes big(TFileStream::kBufferSize + 1);
    EXPECT_THROW(f.WriteBuffer(big.data(), static_cast<int64_t>(big.size())), EWriteError);
    f.WriteBuffer("d", 1);                    // left for the destructor, which swallows the error
}

TEST_F(StreamFiles, MemoryStreamFilesAndCopies) {
    const Bytes data = Pattern(100000, 5);
    TMemoryStream m;
    m.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    m.SaveToFile(NameOf("m.bin"));
    EXPECT_EQ(ReadFileBytes(PathOf("m.bin")), data);

    TMemoryStream loaded;
    loaded.WriteBuffer("old", 3);
    loaded.LoadFromFile(NameOf("m.bin"));
    EXPECT_EQ(loaded.Position(), 0);
    EXPECT_EQ(Contents(loaded), data);
    EXPECT_THROW(loaded.LoadFromFile(NameOf("none.bin")), EFOpenError);

    {   // memory -> file through the memory stream's block, file -> file in chunks
        TFileStream a(NameOf("a.bin"), fmCreate);
        m.SetPosition(500);
        EXPECT_EQ(a.CopyFrom(m, 0), 100000);
        EXPECT_EQ(a.CopyFrom(m, 0), 100000);
        TFileStream b(NameOf("b.bin"), fmCreate);
        a.SetPosition(99980);
        EXPECT_EQ(b.CopyFrom(a, 100020), 100020);
        EXPECT_THROW(b.CopyFrom(a, 1), EReadError);

        TMemoryStream back;                   // file -> memory
        EXPECT_EQ(back.CopyFrom(b, 0), 100020);
        EXPECT_EQ(Bytes(back.Memory(), back.Memory() + 20), Bytes(data.end() - 20, data.end()));
        EXPECT_EQ(Bytes(back.Memory() + 20, back.Memory() + 100020), data);
    }
    EXPECT_EQ(fs::file_size(PathOf("a.bin")), 200000u);
}

TEST(SaveThroughTemporaryFile, ReplacesOnlyOnSuccessAndLeavesNoTemporaryFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("cv_save_temp_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "list.dat";
    const std::u16string name = cv::FromPath(target);
    auto write = [](const char* text, bool answer) {
        return [=](cv::TStream& s) {
            s.WriteBuffer(text, static_cast<int64_t>(std::strlen(text)));
            return answer;
        };
    };
    auto contents = [&] {
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(cv::SaveThroughTemporaryFile(name, write("first", true)));
    EXPECT_EQ(contents(), "first");
    EXPECT_FALSE(cv::SaveThroughTemporaryFile(name, write("second", false)));
    EXPECT_EQ(contents(), "first");
    EXPECT_THROW(cv::SaveThroughTemporaryFile(name, [](cv::TStream&) -> bool {
                     throw cv::EWriteError(u"disk full");
                 }),
                 cv::EWriteError);
    EXPECT_EQ(contents(), "first");
    // A file that happens to carry the old fixed temporary name is left alone.
    { std::ofstream(dir / "list.dat.saving~") << "user data"; }
    EXPECT_TRUE(cv::SaveThroughTemporaryFile(name, write("third", true)));
    EXPECT_EQ(contents(), "third");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 2);  // the target and the user's file
    // The saved file has the usual permissions, not the temporary file's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions() & fs::perms::all),
              static_cast<unsigned>(0666 & ~mask));
    fs::remove_all(dir);
}

namespace {

// A new empty folder of this process's own under the temporary folder.
std::filesystem::path EmptyFolder(const std::string& stem) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A save killed part way leaves its temporary file ("<name>.saving~" and six
// characters: upper, lower, digit, twice); a later save of the name removes
// those of this user's own that no process holds and that were not written
// for an hour, and none other. Where the file system allows it a save's own
// temporary file has no name while it is written.
// Files of other shapes, younger files, held files and other users' files
// are kept.
TEST(SaveThroughTemporaryFile, RemovesTheTemporaryFilesOfKilledSavesOnly) {
    namespace fs = std::filesystem;
    const fs::path dir = EmptyFolder("cv_save_stale_");
    const fs::path target = dir / "list.dat";
    // Ages by the clock the saves read (which a test run may set), not by the
    // file system's.
    const time_t now = ::time(nullptr);
    constexpr time_t kLongAgo = 1000000000;
    struct Left {
        const char* name;
        time_t written;
        bool other_owner;
        bool removed;
    };
    const Left left[] = {
        {"list.dat.saving~Ki1Ld2", kLongAgo, false, true},      // a killed save's
        {"list.dat.saving~Ki3Ld4", now - 70 * 60, false, true},  // written over an hour ago
        {"list.dat.saving~Fr1Sh2", now, false, false},           // a save that has just begun
        {"list.dat.saving~Sl1Ow2", now - 50 * 60, false, false}, // a save silent while it formats
        {"list.dat.saving~Lo1Ck2", kLongAgo, false, false},      // a save still writing (locked)
        {"list.dat.saving~Xy1Zq2", kLongAgo, true, false},       // another user's
        {"list.dat.saving~backup", kLongAgo, false, false},      // names no save makes
        {"list.dat.saving~2024v1", kLongAgo, false, false},
        {"list.dat.saving~Xy12Zq", kLongAgo, false, false},
        {"list.dat.saving~", kLongAgo, false, false},
        {"list.dat.saving~TooLong", kLongAgo, false, false},
        {"other.dat.saving~Ki1Ld2", kLongAgo, false, false},
    };
    const bool can_give_away = ::geteuid() == 0;
    if (!can_give_away) std::cout << "not root: the case of another user's file is left out\n";
    std::set<std::string> kept;
    for (const Left& l : left) {
        if (l.other_owner && !can_give_away) continue;
        { std::ofstream(dir / l.name) << "left"; }
        if (l.other_owner) {
            ASSERT_EQ(::chown((dir / l.name).c_str(), 65534, 65534), 0);
        }
        const struct timespec times[2] = {{l.written, 0}, {l.written, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / l.name).c_str(), times, 0), 0);
        if (!l.removed) kept.insert(l.name);
    }
    const int held = ::open((dir / "list.dat.saving~Lo1Ck2").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &whole), 0);
    auto names = [&] {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(dir)) found.insert(e.path().filename().string());
        return found;
    };
    const int unnamed = ::open(dir.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (unnamed >= 0) ::close(unnamed);
    std::set<std::string> while_writing;
    EXPECT_TRUE(cv::SaveThroughTemporaryFile(cv::FromPath(target), [&](cv::TStream& s) {
        s.WriteBuffer("new", 3);
        while_writing = names();
        return true;
    }));
    std::set<std::string> after = kept;
    after.insert("list.dat");
    EXPECT_EQ(names(), after);
    if (unnamed >= 0) {
        EXPECT_EQ(while_writing, kept);
    }
    // A named temporary file of this process is never taken for a killed save's.
    const std::u16string mine = cv::NewTemporaryFileBeside(cv::FromPath(target));
    const struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, cv::ToPath(mine).c_str(), long_ago, 0), 0);
    EXPECT_EQ(cv::RemoveStaleTemporaryFiles(cv::FromPath(target)), 0);
    EXPECT_TRUE(fs::exists(cv::ToPath(mine)));
    // Its name has the shape a save makes: upper, lower, digit, twice.
    const std::string mine_name = cv::ToPath(mine).filename().string();
    const std::string prefix = "list.dat.saving~";
    ASSERT_EQ(mine_name.size(), prefix.size() + 6) << mine_name;
    EXPECT_TRUE(mine_name.starts_with(prefix)) << mine_name;
    for (size_t i = 0; i < 6; ++i) {
        const auto c = static_cast<unsigned char>(mine_name[prefix.size() + i]);
        EXPECT_TRUE(i % 3 == 0 ? std::isupper(c) : i % 3 == 1 ? std::islower(c) : std::isdigit(c)) << mine_name;
    }
    ::close(held);
    fs::remove_all(dir);
}

// A write error that the writer swallowed (answering false) still fails the
// save with the error, naming the target, and the old file stays.
TEST(SaveThroughTemporaryFile, AWriteErrorTheWriterSwallowedIsThrown) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("cv_save_full_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "list.dat";
    { std::ofstream(target) << "old"; }
    // A file-size limit fails the write as a full disk would, for root too.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore{}, was{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &was);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::u16string why;
    try {
        cv::SaveThroughTemporaryFile(cv::FromPath(target), [](cv::TStream& s) {
            try {
                const std::vector<char> block(100000, 'x');
                s.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
                return true;
            } catch (...) {
                return false;
            }
        });
        ADD_FAILURE() << "the save did not fail";
    } catch (const cv::EWriteError& e) {
        why = e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &was, nullptr);
    EXPECT_TRUE(why.starts_with(u"Stream write error on file \"" + cv::FromPath(target) + u"\". ")) << cv::UTF8Encode(why);
    EXPECT_EQ(cv::LastSaveFailure(), why);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
    fs::remove_all(dir);
}

// As the platform the system was written for: a file the user made read-only
// is not replaced (for root either); a replaced file keeps its mode.
TEST(SaveThroughTemporaryFile, RefusesAReadOnlyFileAndKeepsAReplacedFilesMode) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("cv_save_mode_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "list.dat";
    auto contents = [&] {
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto save = [&] {
        return cv::SaveThroughTemporaryFile(cv::FromPath(target), [](cv::TStream& s) {
            s.WriteBuffer("new", 3);
            return true;
        });
    };
    { std::ofstream(target) << "kept"; }
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    try {
        save();
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const cv::EFCreateError& e) {
        EXPECT_EQ(e.Message(), u"read-only: " + cv::FromPath(target));
    }
    EXPECT_EQ(contents(), "kept");
    EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions()), 0440u);
    EXPECT_THROW(cv::CheckNotReadOnly(cv::FromPath(target)), cv::EFCreateError);
    EXPECT_NO_THROW(cv::CheckNotReadOnly(cv::FromPath(dir / "none.dat")));

    for (const unsigned mode : {0600u, 0640u, 0604u}) {
        fs::permissions(target, static_cast<fs::perms>(mode), fs::perm_options::replace);
        EXPECT_TRUE(save());
        EXPECT_EQ(contents(), "new");
        EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions()), mode);
    }
    fs::remove_all(dir);
}


// A save over a symbolic link writes the file the link names and leaves the
// link a link.
TEST(SaveThroughTemporaryFile, SavesThroughASymbolicLink) {
    namespace fs = std::filesystem;
    const fs::path dir = EmptyFolder("cv_save_link_");
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "links");
    auto save = [&](const fs::path& name) {
        return cv::SaveThroughTemporaryFile(cv::FromPath(name), [](cv::TStream& s) {
            s.WriteBuffer("new", 3);
            return true;
        });
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it names
        const char* file;                                         // the file saved, under real/
        bool exists;
    };
    const Case cases[] = {
        {"relative", {{"links/a.lst", "../real/a.lst"}}, "a.lst", true},
        {"absolute", {{"links/b.lst", (dir / "real/b.lst").string()}}, "b.lst", true},
        {"chain", {{"links/c.lst", "c2.lst"}, {"links/c2.lst", "../real/c.lst"}}, "c.lst", true},
        {"dangling", {{"links/d.lst", "../real/d.lst"}}, "d.lst", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "real" / c.file;
        if (c.exists) {
            { std::ofstream(file) << "old"; }
            fs::permissions(file, static_cast<fs::perms>(0640), fs::perm_options::replace);
        }
        for (const auto& [link, names] : c.links) fs::create_symlink(names, dir / link);
        const fs::path given = dir / c.links.front().first;
        EXPECT_TRUE(save(given));
        EXPECT_EQ(FileText(file), "new");
        if (c.exists) {
            EXPECT_EQ(static_cast<unsigned>(fs::status(file).permissions()), 0640u);
        }
        for (const auto& [link, names] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
            EXPECT_EQ(fs::read_symlink(dir / link).string(), names);
        }
    }
    // Nothing else is left in either folder.
    std::set<std::string> real;
    for (const auto& e : fs::directory_iterator(dir / "real")) real.insert(e.path().filename().string());
    EXPECT_EQ(real, (std::set<std::string>{"a.lst", "b.lst", "c.lst", "d.lst"}));
    int links = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "links")) ++links;
    EXPECT_EQ(links, 5);

    // A loop of links: refused, naming the name given, and nothing made.
    fs::create_symlink("loop2.lst", dir / "links/loop1.lst");
    fs::create_symlink("loop1.lst", dir / "links/loop2.lst");
    try {
        save(dir / "links/loop1.lst");
        ADD_FAILURE() << "a loop of links was saved";
    } catch (const cv::EFCreateError& e) {
        EXPECT_TRUE(e.Message().starts_with(u"Cannot create file \"" + cv::FromPath(dir / "links/loop1.lst") + u"\". "))
            << cv::UTF8Encode(e.Message());
    }
    EXPECT_TRUE(fs::is_symlink(dir / "links/loop1.lst"));
    fs::remove_all(dir);
}

// Copies and memory-stream files are written as saves are: a copy or save
// that fails, as on a full disk, leaves the earlier file as it was.
TEST(SaveThroughTemporaryFile, CopiesAndMemoryStreamFilesKeepTheOldFileOnFailure) {
    namespace fs = std::filesystem;
    const fs::path dir = EmptyFolder("cv_save_copy_");
    const std::string big(100000, 'x');
    { std::ofstream(dir / "source.bin") << big; }
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> write;
    };
    const Case cases[] = {
        {"copy", [&](const fs::path& to) { cv::CopyFileThroughTemporaryFile(cv::FromPath(dir / "source.bin"), cv::FromPath(to)); }},
        {"memory stream", [&](const fs::path& to) {
             cv::TMemoryStream m;
             m.WriteBuffer(big.data(), static_cast<int64_t>(big.size()));
             m.SaveToFile(cv::FromPath(to));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path to = dir / (std::string(c.what) + ".out");
        { std::ofstream(to) << "old"; }
        // A file-size limit fails the write as a full disk would, for root too.
        bool failed = false;
        cv::testing_support::WithFileSizeLimit(4096, [&] {
            try {
                c.write(to);
            } catch (const cv::EWriteError&) {
                failed = true;
            }
        });
        EXPECT_TRUE(failed);
        EXPECT_EQ(FileText(to), "old");
        c.write(to);
        EXPECT_EQ(FileText(to), big);
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 3);
    fs::remove_all(dir);
}

// ---- saves onto what is no plain file ----

namespace {

// The kind of what stands at path, links not followed: 'f' a plain file,
// 'l' a link, 'c' a character device, 'b' a block device, 'p' a named pipe,
// 's' a socket; 0 nothing.
char KindAt(const std::filesystem::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return S_ISREG(st.st_mode) ? 'f' : S_ISLNK(st.st_mode) ? 'l' : S_ISCHR(st.st_mode) ? 'c' : S_ISBLK(st.st_mode) ? 'b'
         : S_ISFIFO(st.st_mode) ? 'p' : S_ISSOCK(st.st_mode) ? 's' : '?';
}

// A socket bound at path; -1 when none can be.
int BoundSocket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.native().size() >= sizeof address.sun_path) return -1;
    std::strcpy(address.sun_path, path.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// fd handed over as a caller hands a descriptor to the process: open when
// the descriptors given are noted, and not close-on-exec.
int Given(int fd) {
    if (fd >= 0) {
        ::fcntl(fd, F_SETFD, 0);
        cv::NoteGivenDescriptors();
    }
    return fd;
}

// Saves under the host's rule while it lives: only the descriptors given
// at the start are written through by name.
class THostsRule {
public:
    THostsRule() { cv::SetSavesThroughGivenDescriptorsOnly(true); }
    ~THostsRule() { cv::SetSavesThroughGivenDescriptorsOnly(false); }
    THostsRule(const THostsRule&) = delete;
    THostsRule& operator=(const THostsRule&) = delete;
};

// What a named pipe opened for reading (without waiting: fd is O_NONBLOCK)
// holds once its writer closed it.
std::string AllRead(int fd) {
    std::string text;
    char block[4096];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n > 0) {
            text.append(block, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return text;
}

}  // namespace

// A save, a copy or a memory stream's file named as a character device or a
// named pipe (or a link to one) writes into it as a shell's ">" does and
// leaves it a node; a socket or a block device is refused, naming it. Nodes
// of devices are made in the scratch folder as root; otherwise links to the
// machine's /dev/null and /dev/full stand for them.
TEST(SaveThroughTemporaryFile, WritesIntoDevicesAndNamedPipesAndRefusesSockets) {
    namespace fs = std::filesystem;
    const fs::path dir = EmptyFolder("cv_save_nodes_");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
        ASSERT_EQ(::mknod((dir / "full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
        ASSERT_EQ(::mknod((dir / "block").c_str(), S_IFBLK | 0600, ::makedev(7, 0)), 0);
    } else {
        std::cout << "not root: the device cases use links to /dev/null and /dev/full; the block device case is left out\n";
        fs::create_symlink("/dev/null", dir / "null");
        fs::create_symlink("/dev/full", dir / "full");
    }
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    const int socket = BoundSocket(dir / "socket");
    ASSERT_GE(socket, 0);
    fs::create_symlink("pipe", dir / "pipe-link2");
    fs::create_symlink("pipe-link2", dir / "pipe-link");
    fs::create_symlink("null", dir / "null-link");
    fs::create_symlink("socket", dir / "socket-link");
    const std::string text = "the saved text\n";
    { std::ofstream(dir / "source.txt") << text; }
    const std::function<void(const fs::path&)> writers[] = {
        [&](const fs::path& to) {
            EXPECT_TRUE(cv::SaveThroughTemporaryFile(cv::FromPath(to), [&](cv::TStream& s) {
                s.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
                return true;
            }));
        },
        [&](const fs::path& to) { cv::CopyFileThroughTemporaryFile(cv::FromPath(dir / "source.txt"), cv::FromPath(to)); },
        [&](const fs::path& to) {
            cv::TMemoryStream m;
            m.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
            m.SaveToFile(cv::FromPath(to));
        },
    };
    struct Case {
        const char* name;
        const char* node;  // what the name leads to
        char kind;         // of the node
        const char* refused;  // the start of the refusal, or null
    };
    const Case cases[] = {
        {"null", "null", 'c', nullptr},
        {"null-link", "null", 'c', nullptr},
        {"pipe", "pipe", 'p', nullptr},
        {"pipe-link", "pipe", 'p', nullptr},
        {"socket", "socket", 's', "cannot save into a socket: "},
        {"socket-link", "socket", 's', "cannot save into a socket: "},
        {"block", "block", 'b', "cannot save into a block device: "},
    };
    for (const Case& c : cases) {
        if (c.kind == 'b' && !root) continue;
        for (size_t w = 0; w < std::size(writers); ++w) {
            SCOPED_TRACE(std::string(c.name) + ", writer " + std::to_string(w));
            const char link_before = KindAt(dir / c.name);
            // A reader that does not wait, so that the writer's open does not.
            const int reader = c.kind == 'p' ? ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
            if (c.refused == nullptr) {
                EXPECT_NO_THROW(writers[w](dir / c.name));
            } else {
                try {
                    writers[w](dir / c.name);
                    ADD_FAILURE() << "not refused";
                } catch (const cv::EFCreateError& e) {
                    EXPECT_EQ(cv::UTF8Encode(e.Message()), c.refused + (dir / c.node).string());
                }
            }
            if (reader >= 0) {
                EXPECT_EQ(AllRead(reader), text);
                ::close(reader);
            }
            EXPECT_EQ(KindAt(dir / c.name), link_before);
            EXPECT_EQ(root || c.kind != 'c' ? KindAt(dir / c.node) : KindAt(fs::canonical(dir / c.node)), c.kind);
        }
    }
    // A write the device refuses fails the save, naming the name given.
    try {
        writers[0](dir / "full");
        ADD_FAILURE() << "a save into a full device succeeded";
    } catch (const cv::EWriteError& e) {
        EXPECT_EQ(cv::UTF8Encode(e.Message()),
                  "Stream write error on file \"" + (dir / "full").string() + "\". No space left on device");
    }
    EXPECT_EQ(KindAt(root ? dir / "full" : fs::path("/dev/full")), 'c');
    // Nothing else was made beside them.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    std::set<std::string> made{"null", "full", "pipe", "socket", "pipe-link", "pipe-link2", "null-link", "socket-link",
                               "source.txt"};
    if (root) made.insert("block");
    EXPECT_EQ(names, made);
    ::close(socket);
    fs::remove_all(dir);
}

// A save into a named pipe that no program reads waits, asking SaveWaitEnds
// whether to go on: a stop ends it with ESaveStopped and nothing written. A
// reader that goes away part way fails the save (EPIPE), without SIGPIPE.
TEST(SaveThroughTemporaryFile, ANamedPipeIsWaitedForUntilAStopAndAReaderMayLeave) {
    namespace fs = std::filesystem;
    const fs::path dir = EmptyFolder("cv_save_pipe_wait_");
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    static int asked = 0;
    asked = 0;
    bool (*const kept)() = cv::SaveWaitEnds;
    cv::SaveWaitEnds = [] { return ++asked == 3; };
    const std::string big(1 << 20, 'x');
    auto save = [&] {
        return cv::SaveThroughTemporaryFile(cv::FromPath(pipe), [&](cv::TStream& s) {
            s.WriteBuffer(big.data(), static_cast<int64_t>(big.size()));
            return true;
        });
    };
    try {
        save();
        ADD_FAILURE() << "the save did not wait";
    } catch (const cv::ESaveStopped& e) {
        EXPECT_EQ(cv::UTF8Encode(e.Message()),
                  "stopped: nothing written into " + pipe.string() + " (a named pipe no program read)");
    }
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(cv::LastSaveStopped());
    EXPECT_EQ(KindAt(pipe), 'p');

    // A reader that takes a byte and goes: the rest cannot be written.
    cv::SaveWaitEnds = nullptr;
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::thread takes_a_byte([reader] {
        struct pollfd wait{reader, POLLIN, 0};
        char byte;
        if (::poll(&wait, 1, 60000) == 1) (void)::read(reader, &byte, 1);
        ::close(reader);
    });
    try {
        save();
        ADD_FAILURE() << "the save did not fail";
    } catch (const cv::EWriteError& e) {
        EXPECT_EQ(cv::UTF8Encode(e.Message()), "Stream write error on file \"" + pipe.string() + "\". Broken pipe");
    }
    takes_a_byte.join();
    EXPECT_FALSE(cv::LastSaveStopped());
    sigset_t pending;
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    EXPECT_EQ(KindAt(pipe), 'p');
    cv::SaveWaitEnds = kept;
    fs::remove_all(dir);
}

// A save into a named pipe whose reader takes part of it and then reads no
// more waits for room, asking SaveWaitEnds: a stop ends it with
// ESaveStopped, which says how much went in.
TEST(SaveThroughTemporaryFile, AStopEndsTheWaitForRoomInANamedPipeNoLongerRead) {
    namespace fs = std::filesystem;
    const fs::path dir = EmptyFolder("cv_save_pipe_room_");
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    constexpr size_t kTaken = 100 * 1024;
    static std::atomic<bool> taken, save_over;
    taken = false;
    save_over = false;
    // Takes kTaken bytes, then holds the pipe open without reading until the
    // save is over (at most a minute: a save that never asks ends then, its
    // writes failing).
    std::thread takes_some([reader] {
        std::vector<char> block(kTaken);
        for (size_t got = 0; got < kTaken;) {
            struct pollfd wait{reader, POLLIN, 0};
            if (::poll(&wait, 1, 60000) != 1) break;
            const ssize_t n = ::read(reader, block.data() + got, kTaken - got);
            if (n > 0) got += static_cast<size_t>(n);
            else if (n == 0 || errno != EAGAIN) break;
        }
        taken = true;
        for (int i = 0; i < 6000 && !save_over; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(reader);
    });
    bool (*const kept)() = cv::SaveWaitEnds;
    cv::SaveWaitEnds = [] { return taken.load(); };
    const Bytes big = Pattern(4 << 20);
    try {
        cv::SaveThroughTemporaryFile(cv::FromPath(pipe), [&](cv::TStream& s) {
            s.WriteBuffer(big.data(), static_cast<int64_t>(big.size()));
            return true;
        });
        ADD_FAILURE() << "the save did not stop";
    } catch (const cv::ESaveStopped& e) {
        const std::string said = cv::UTF8Encode(e.Message());
        const std::string head = "stopped: " + pipe.string() + " not written whole (";
        const std::string tail = " of " + std::to_string(big.size()) + " bytes written, the rest not)";
        ASSERT_TRUE(said.starts_with(head) && said.ends_with(tail)) << said;
        const int64_t written = std::stoll(said.substr(head.size()));
        EXPECT_GE(written, static_cast<int64_t>(kTaken)) << said;
        EXPECT_LT(written, static_cast<int64_t>(big.size())) << said;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not stopped: " << e.what();
    }
    save_over = true;
    takes_some.join();
    EXPECT_TRUE(cv::LastSaveStopped());
    EXPECT_EQ(KindAt(pipe), 'p');
    cv::SaveWaitEnds = kept;
    fs::remove_all(dir);
}

// A name that leads to one of the process's own descriptors (/dev/fd/N,
// /proc/self/fd/N, a link to one) is written through that descriptor at its
// offset, whatever it is: a plain file keeps its inode and what stands
// before the offset; a pipe gets the save. A writer that fails writes
// nothing there; a descriptor open for reading only is refused.
TEST(SaveThroughTemporaryFile, WritesThroughTheProcesssOwnDescriptorsAtTheirOffset) {
    namespace fs = std::filesystem;
    const fs::path dir = EmptyFolder("cv_save_own_fd_");
    const std::string first = "first line\n", text = "the saved text\n";
    auto save = [&](const std::string& name, bool ok) {
        return cv::SaveThroughTemporaryFile(cv::FromPath(name), [&](cv::TStream& s) {
            s.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
            return ok;
        });
    };
    auto contents = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Name {
        const char* shape;  // N stands for the descriptor's number
        bool link;          // named through a link in the scratch folder
    };
    const Name names[] = {{"/dev/fd/N", false}, {"/proc/self/fd/N", false}, {"/dev/fd/N", true},
                          {"/proc/thread-self/fd/N", false}};
    struct Opened {
        const char* what;
        int flags;  // of the plain file; 0: a pipe
    };
    const Opened opened[] = {{"appending", O_WRONLY | O_APPEND}, {"at its offset", O_RDWR}, {"a pipe", 0}};
    for (const Name& n : names) {
        for (const Opened& o : opened) {
            SCOPED_TRACE(std::string(n.shape) + (n.link ? " through a link, " : ", ") + o.what);
            const fs::path file = dir / "file.txt";
            { std::ofstream(file, std::ios::binary) << first; }
            int fds[2] = {-1, -1};
            if (o.flags == 0) {
                ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
                Given(fds[1]);
            } else {
                fds[1] = Given(::open(file.c_str(), o.flags | O_CLOEXEC));
                ASSERT_GE(fds[1], 0);
                ASSERT_EQ(::lseek(fds[1], static_cast<off_t>(first.size()), SEEK_SET),
                          static_cast<off_t>(first.size()));
            }
            std::string name = n.shape;
            name.replace(name.find('N'), 1, std::to_string(fds[1]));
            if (n.link) {
                fs::remove(dir / "link");
                fs::create_symlink(name, dir / "link");
                name = (dir / "link").string();
            }
            struct stat before{};
            ::stat(file.c_str(), &before);
            EXPECT_TRUE(cv::SaveWritesIntoNode(cv::FromPath(name)));
            EXPECT_FALSE(save(name, false));
            EXPECT_TRUE(save(name, true));
            if (o.flags == 0) {
                ::close(fds[1]);
                std::string got(64, '\0');
                got.resize(static_cast<size_t>(std::max<ssize_t>(0, ::read(fds[0], got.data(), got.size()))));
                EXPECT_EQ(got, text);
                ::close(fds[0]);
            } else {
                EXPECT_EQ(::lseek(fds[1], 0, SEEK_CUR), static_cast<off_t>(first.size() + text.size()));
                ::close(fds[1]);
                struct stat after{};
                ::stat(file.c_str(), &after);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(contents(file), first + text);
            }
            if (n.link) {
                EXPECT_EQ(KindAt(dir / "link"), 'l');
            }
        }
    }
    // Open for reading only: refused, naming it, and the file left as it was.
    { std::ofstream(dir / "file.txt", std::ios::binary) << first; }
    const int read_only = Given(::open((dir / "file.txt").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(read_only, 0);
    const std::string name = "/dev/fd/" + std::to_string(read_only);
    const std::string refusal = "cannot save into " + name + ": a descriptor open for reading only";
    for (int way = 0; way < 2; ++way) {
        try {
            if (way == 0) {
                cv::SaveWritesIntoNode(cv::FromPath(name));
            } else {
                save(name, true);
            }
            ADD_FAILURE() << "not refused";
        } catch (const cv::EFCreateError& e) {
            EXPECT_EQ(cv::UTF8Encode(e.Message()), refusal);
        }
    }
    ::close(read_only);
    EXPECT_EQ(contents(dir / "file.txt"), first);
    // Nothing was made beside them.
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"file.txt", "link"}));
    fs::remove_all(dir);
}

namespace {

// The text of the EFCreateError a save of name throws, or "" when it
// throws none; `written` the save's text.
std::string SaveRefusal(const std::string& name, const std::string& written) {
    try {
        cv::SaveThroughTemporaryFile(cv::FromPath(name), [&](cv::TStream& s) {
            s.WriteBuffer(written.data(), static_cast<int64_t>(written.size()));
            return true;
        });
    } catch (const cv::EFCreateError& e) {
        return cv::UTF8Encode(e.Message());
    }
    return {};
}

// What SaveWritesIntoNode says of name: "" when it writes into what stands
// there, else why not.
std::string NodeRefusal(const std::string& name) {
    try {
        return cv::SaveWritesIntoNode(cv::FromPath(name)) ? "" : "replaced, not written into";
    } catch (const cv::EFCreateError& e) {
        return cv::UTF8Encode(e.Message());
    }
}

// A process spawned with the descriptors that actions give it, sleeping
// until the guard kills and reaps it.
class TSleeper {
public:
    explicit TSleeper(const posix_spawn_file_actions_t* actions) {
        char name[] = "sleep", seconds[] = "600";
        char* argv[] = {name, seconds, nullptr};
        if (::posix_spawnp(&pid_, "sleep", actions, nullptr, argv, environ) != 0) pid_ = -1;
    }
    ~TSleeper() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    TSleeper(const TSleeper&) = delete;
    TSleeper& operator=(const TSleeper&) = delete;
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

}  // namespace

// A name of one of the process's descriptors that its caller did not give
// is refused as the system refuses the name of a descriptor that is not
// open, before anything is written: the process's own (close-on-exec, as a
// stop pipe's two ends are), one given and then made close-on-exec, a
// number given and since opened on another file, a number not open, one
// larger than any descriptor, a name in the folder that is no number.
TEST(SaveThroughTemporaryFile, RefusesDescriptorsTheCallerDidNotGive) {
    const THostsRule host;
    const fs::path dir = EmptyFolder("cv_save_not_given_");
    const std::string text = "the saved text\n";
    int own[2];
    ASSERT_EQ(::pipe2(own, O_CLOEXEC | O_NONBLOCK), 0);
    const int hidden = Given(::open((dir / "hidden.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_GE(hidden, 0);
    ASSERT_EQ(::fcntl(hidden, F_SETFD, FD_CLOEXEC), 0);
    const int reused = Given(::open((dir / "given.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_GE(reused, 0);
    ASSERT_EQ(::close(reused), 0);
    ASSERT_EQ(::open((dir / "other.txt").c_str(), O_WRONLY | O_CREAT, 0644), reused);
    const int none = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(none, 0);
    ::close(none);
    const std::string names[] = {"/dev/fd/" + std::to_string(own[1]),
                                 "/proc/self/fd/" + std::to_string(own[0]),
                                 "/dev/fd/" + std::to_string(hidden),
                                 "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(reused),
                                 "/dev/fd/" + std::to_string(none),
                                 "/dev/fd/99999999999",
                                 "/dev/fd/0" + std::to_string(own[1]),
                                 "/dev/fd/link"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string refusal = "no such descriptor: " + name;
        try {
            cv::SaveWritesIntoNode(cv::FromPath(name));
            ADD_FAILURE() << "not refused";
        } catch (const cv::EFCreateError& e) {
            EXPECT_EQ(cv::UTF8Encode(e.Message()), refusal);
        }
        EXPECT_EQ(SaveRefusal(name, text), refusal);
    }
    char byte;
    EXPECT_EQ(::read(own[0], &byte, 1), -1) << "bytes reached the process's own pipe";
    for (const char* file : {"hidden.txt", "given.txt", "other.txt"}) EXPECT_EQ(fs::file_size(dir / file), 0u) << file;
    for (const int fd : {own[0], own[1], hidden, reused}) ::close(fd);
    cv::NoteGivenDescriptors();
    fs::remove_all(dir);
}

// A name of another process's descriptor (/proc/PID/fd/N, or a link to one)
// is written through the descriptor the caller gave that is the same open
// file, at its offset: the file stays the same file and keeps what it held.
// Where the caller has none, a pipe or a device is written into as a
// shell's ">" does; a plain file is refused and never replaced, a socket is
// refused naming it; one not open is no such descriptor, and one of a
// process that is not there no such process.
TEST(SaveThroughTemporaryFile, WritesThroughAnotherProcesssDescriptorOnlyAsOneTheCallerGave) {
    const THostsRule host;
    const fs::path dir = EmptyFolder("cv_save_other_fd_");
    const std::string first = "a line before\n", text = "the saved text\n";
    { std::ofstream(dir / "shared.txt", std::ios::binary) << first; }
    { std::ofstream(dir / "theirs.txt", std::ios::binary) << first; }
    const int shared = Given(::open((dir / "shared.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_GE(shared, 0);
    int their_pipe[2], their_socket[2];
    ASSERT_EQ(::pipe2(their_pipe, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, their_socket), 0);
    // A process whose descriptor 1 is the shared open file, 3 a file of its
    // own, 4 a pipe's write end, 5 a device and 6 a socket.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, shared, 1);
    posix_spawn_file_actions_addopen(&actions, 3, (dir / "theirs.txt").c_str(), O_WRONLY | O_APPEND, 0);
    posix_spawn_file_actions_adddup2(&actions, their_pipe[1], 4);
    posix_spawn_file_actions_addopen(&actions, 5, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, their_socket[1], 6);
    const TSleeper child(&actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(child.Pid(), 0);
    ::close(their_pipe[1]);
    ::close(their_socket[1]);
    // A process that is no longer there.
    char true_name[] = "true";
    char* true_argv[] = {true_name, nullptr};
    pid_t gone = -1;
    ASSERT_EQ(::posix_spawnp(&gone, "true", nullptr, nullptr, true_argv, environ), 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string folder = "/proc/" + std::to_string(child.Pid()) + "/fd/";
    fs::create_symlink(folder + "3", dir / "their-link");
    const auto inode = [&](const char* file) {
        struct stat st{};
        return ::stat((dir / file).c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t shared_inode = inode("shared.txt"), their_inode = inode("theirs.txt");

    for (const std::string& written : {folder + "1", folder + "4", folder + "5"}) {
        SCOPED_TRACE(written);
        EXPECT_EQ(NodeRefusal(written), "");
        EXPECT_EQ(SaveRefusal(written, text), "");
    }
    EXPECT_EQ(FileText(dir / "shared.txt"), first + text);
    EXPECT_EQ(inode("shared.txt"), shared_inode);
    EXPECT_EQ(AllRead(their_pipe[0]), text);
    const std::string gone_name = "/proc/" + std::to_string(gone) + "/fd/1";
    const std::string refused[][2] = {
        {folder + "3", "cannot save into " + folder + "3: another process's descriptor"},
        {(dir / "their-link").string(), "cannot save into " + (dir / "their-link").string() + ": another process's descriptor"},
        {folder + "77", "no such descriptor: " + folder + "77"},
        {folder + "6", "cannot save into a socket: " + folder + "6"},
        {gone_name, "no such process: " + gone_name},
    };
    for (const auto& [name, refusal] : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SaveRefusal(name, text), refusal);
    }
    EXPECT_EQ(FileText(dir / "theirs.txt"), first);
    EXPECT_EQ(inode("theirs.txt"), their_inode);
    EXPECT_EQ(KindAt(dir / "their-link"), 'l');
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(gone)));
    for (const int fd : {shared, their_pipe[0], their_socket[0]}) ::close(fd);
    cv::NoteGivenDescriptors();
    fs::remove_all(dir);
}

// For a program that loads the library, every descriptor of its own is
// written through by name, whenever it was opened and close-on-exec or not
// (as Python opens every file): a file at its offset, a pipe, a file it
// shares with another process (/proc/PID/fd/N). A descriptor the library
// holds (its open files) is refused as one not open, and its file keeps
// what it held; so is a number not open.
TEST(SaveThroughTemporaryFile, ALibraryCallerWritesThroughItsOwnDescriptorsButNoneTheLibraryHolds) {
    const fs::path dir = EmptyFolder("cv_save_callers_fd_");
    const std::string first = "a line before\n", text = "the saved text\n";
    for (const char* file : {"later.txt", "hidden.txt", "shared.txt"})
        std::ofstream(dir / file, std::ios::binary) << first;
    const int later = ::open((dir / "later.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(later, 0);
    const int hidden = Given(::open((dir / "hidden.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_GE(hidden, 0);
    ASSERT_EQ(::fcntl(hidden, F_SETFD, FD_CLOEXEC), 0);
    const int shared = ::open((dir / "shared.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(shared, 0);
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK), 0);
    // A process whose descriptor 1 is the shared open file.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, shared, 1);
    const TSleeper child(&actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(child.Pid(), 0);
    const auto inode = [&](const char* file) {
        struct stat st{};
        return ::stat((dir / file).c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };

    struct Written {
        std::string name;
        const char* file;  // nullptr: the pipe
    };
    const Written written[] = {
        {"/dev/fd/" + std::to_string(later), "later.txt"},
        {"/proc/self/fd/" + std::to_string(hidden), "hidden.txt"},
        {"/proc/" + std::to_string(child.Pid()) + "/fd/1", "shared.txt"},
        {"/dev/fd/" + std::to_string(pipe_fds[1]), nullptr},
    };
    for (const Written& w : written) {
        SCOPED_TRACE(w.name);
        const ino_t before = w.file != nullptr ? inode(w.file) : 0;
        EXPECT_EQ(NodeRefusal(w.name), "");
        EXPECT_EQ(SaveRefusal(w.name, text), "");
        if (w.file != nullptr) {
            EXPECT_EQ(FileText(dir / w.file), first + text);
            EXPECT_EQ(inode(w.file), before);
        } else {
            EXPECT_EQ(AllRead(pipe_fds[0]), text);
        }
    }

    std::optional<cv::TFileStream> held;
    held.emplace(cv::FromPath(dir / "held.txt"), cv::fmCreate);
    held->WriteBuffer(first.data(), static_cast<int64_t>(first.size()));
    held->Flush();
    const int none = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(none, 0);
    ::close(none);
    const std::string refused[][2] = {
        {"/dev/fd/" + std::to_string(held->Handle()), "no such descriptor: /dev/fd/" + std::to_string(held->Handle())},
        {"/dev/fd/" + std::to_string(none), "no such descriptor: /dev/fd/" + std::to_string(none)},
        {"/dev/fd/" + std::to_string(pipe_fds[0]),
         "cannot save into /dev/fd/" + std::to_string(pipe_fds[0]) + ": a descriptor open for reading only"},
    };
    for (const auto& [name, refusal] : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SaveRefusal(name, text), refusal);
    }
    held.reset();
    EXPECT_EQ(FileText(dir / "held.txt"), first);
    for (const int fd : {later, hidden, shared, pipe_fds[0], pipe_fds[1]}) ::close(fd);
    cv::NoteGivenDescriptors();
    fs::remove_all(dir);
}

// What goes into a node waits in a file on a disk while one can be had,
// never in a folder in memory ahead of it: with $TMPDIR in memory it is
// the next folder on a disk (/tmp, the working folder, $HOME).
TEST(SaveThroughTemporaryFile, WhatGoesIntoANodeWaitsOnADiskWhileOneCanBeHad) {
    const auto in_memory = [](const char* folder) {
        struct statfs fs;
        return ::statfs(folder, &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
    };
    const char* memory = nullptr;
    for (const char* folder : {"/dev/shm", "/run", "/tmp"})
        if (in_memory(folder) && ::access(folder, W_OK | X_OK) == 0) {
            memory = folder;
            break;
        }
    if (memory == nullptr) GTEST_SKIP() << "no folder in memory to write in";
    const char* home = std::getenv("HOME");
    bool disk = false;
    for (const char* folder : {"/tmp", ".", home})
        disk = disk || (folder != nullptr && !in_memory(folder) && ::access(folder, W_OK | X_OK) == 0);
    if (!disk) GTEST_SKIP() << "no folder on a disk to write in";
    bool checked = false, on_disk = false;
    {
        const cv::testing_support::TEnvSetting tmpdir("TMPDIR", memory);
        cv::SaveThroughTemporaryFile(u"/dev/null", [&](cv::TStream& s) {
            const auto* file = dynamic_cast<cv::TFileStream*>(&s);
            struct statfs fs;
            checked = file != nullptr && ::fstatfs(file->Handle(), &fs) == 0;
            on_disk = checked && fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC;
            return true;
        });
    }
    EXPECT_TRUE(checked) << "not in a file";
    EXPECT_TRUE(on_disk) << "in memory";
}
