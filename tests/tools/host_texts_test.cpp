// The host's look at a text: what it decides for texts whose telling bytes
// lie where its block-wise reading and its eight-byte steps meet (block
// edges, odd offsets, the end of the first chunk), and the marks and heads
// that decide at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

extern "C" {
#include "tools/cv7host_texts.h"
}

namespace {

constexpr size_t kBlock = 1 << 20;       // the host's read block
constexpr size_t kFirstChunk = 2 << 20;  // the chunk the UTF-16 test looks at

class HostTexts : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("cv_host_texts_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    TextKind KindOf(const std::string& bytes) {
        const std::string path = (dir_ / "text.txt").string();
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return LookAtText(path.c_str()).kind;
    }

    std::filesystem::path dir_;
};

// A stop pipe as the host's: readable once Stop wrote to it.
struct StopPipe {
    int fd[2] = {-1, -1};
    StopPipe() { EXPECT_EQ(::pipe(fd), 0); }
    ~StopPipe() {
        ::close(fd[0]);
        ::close(fd[1]);
    }
    void Stop() { EXPECT_EQ(::write(fd[1], "", 1), 1); }
};

// n bytes of English text, lines ended by a line feed.
std::string Ascii(size_t n) {
    static const std::string line = "In the beginning God created the heaven and the earth.\n";
    std::string s;
    s.reserve(n);
    while (s.size() < n) s += line;
    s.resize(n);
    return s;
}

// The text as UTF-16 LE units, no mark.
std::string Utf16(const std::string& ascii) {
    std::string s;
    s.reserve(ascii.size() * 2);
    for (const char c : ascii) {
        s += c;
        s += '\0';
    }
    return s;
}

std::string Put(std::string s, size_t at, const std::string& bytes) {
    s.replace(at, bytes.size(), bytes);
    return s;
}

struct Case {
    const char* what;
    std::string bytes;
    TextKind kind;
};

TEST_F(HostTexts, EightBitTextsByWhereTheirTellingBytesLie) {
    const std::string text = Ascii(3 * kBlock + 13);
    const Case cases[] = {
        {"plain ASCII", text, TEXT_EIGHT_BIT},
        {"one Latin-1 byte near the end", Put(text, text.size() - 3, "\xE9"), TEXT_CODE_PAGE},
        {"one Latin-1 byte last in a block", Put(text, kBlock - 1, "\xE9"), TEXT_CODE_PAGE},
        {"one Latin-1 byte at an odd offset", Put(text, 2 * kBlock + 5, "\xE9"), TEXT_CODE_PAGE},
        {"UTF-8 across a block edge", Put(text, kBlock - 1, "\xC3\xA9"), TEXT_UNICODE},
        {"UTF-8 of three bytes across a block edge", Put(text, 2 * kBlock - 2, "\xE2\x80\x94"), TEXT_UNICODE},
        {"UTF-8, then a stray continuation byte", Put(Put(text, 7, "\xC3\xA9"), 3 * kBlock + 4, "\x80"),
         TEXT_CODE_PAGE},
        {"UTF-8 cut off by the end", Put(text, text.size() - 1, "\xC3"), TEXT_CODE_PAGE},
        // NUL bytes count in the first chunk only, where the reader decides.
        {"a NUL first", Put(text, 0, std::string(1, '\0')), TEXT_NUL},
        {"a NUL first in the second block", Put(text, kBlock, std::string(1, '\0')), TEXT_NUL},
        {"a NUL last in the first chunk", Put(text, kFirstChunk - 1, std::string(1, '\0')), TEXT_NUL},
        {"a NUL first after the first chunk", Put(text, kFirstChunk, std::string(1, '\0')), TEXT_EIGHT_BIT},
        {"a NUL near the end", Put(text, text.size() - 9, std::string(1, '\0')), TEXT_EIGHT_BIT},
        {"a NUL and a Latin-1 byte after the first chunk", Put(text, kFirstChunk + 100, std::string("\0\xE9", 2)),
         TEXT_CODE_PAGE},
        {"UTF-8 mark", "\xEF\xBB\xBF" + text, TEXT_UNICODE},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOf(c.bytes), c.kind) << c.what;
}

// A byte that decides the kind, at each place within eight bytes.
TEST_F(HostTexts, TellingByteAtEachPlaceInAWord) {
    const std::string text = Ascii(kBlock + 64);
    const std::string utf8 = Put(text, 3, "\xC3\xA9");
    for (size_t k = 0; k < 8; ++k) {
        const size_t at = kBlock + 8 + k;
        EXPECT_EQ(KindOf(Put(text, at, "\xE9")), TEXT_CODE_PAGE) << "Latin-1 byte at " << at;
        EXPECT_EQ(KindOf(Put(utf8, at, "\x80")), TEXT_CODE_PAGE) << "stray continuation byte at " << at;
        EXPECT_EQ(KindOf(Put(text, at, std::string(1, '\0'))), TEXT_NUL) << "NUL at " << at;
    }
}

TEST_F(HostTexts, Utf16TextsWithoutAMark) {
    const std::string big = Utf16(Ascii(kFirstChunk));      // the first chunk, then as much again
    const std::string small = Utf16(Ascii(kBlock / 2 + 7));  // inside the first chunk
    const Case cases[] = {
        {"ASCII units past the first chunk", big, TEXT_UNICODE},
        {"Latin-1 units", Put(small, 1001 * 2, "\xE9"), TEXT_UNICODE},
        {"an illegal control unit late in the first chunk", Put(small, small.size() - 10, "\x1F"), TEXT_NUL},
        {"a lead surrogate before four ASCII units", Put(small, 4096, std::string("\x00\xD8", 2)), TEXT_NUL},
        {"a lead surrogate at an odd unit", Put(small, 4098 + 2 * 3, std::string("\x00\xD8", 2)), TEXT_NUL},
        {"a surrogate pair", Put(small, 4096, std::string("\x3D\xD8\x00\xDE", 4)), TEXT_UNICODE},
        {"an odd number of bytes", small + "x", TEXT_NUL},
        {"UTF-16 mark, little-endian", "\xFF\xFE" + small, TEXT_UNICODE},
        {"UTF-16 mark, big-endian", "\xFE\xFF" + small, TEXT_UNICODE},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOf(c.bytes), c.kind) << c.what;
}

// Big-endian UTF-16 without a mark is read as 8-bit and so refused for its
// NUL bytes; the look says what it most likely is.
TEST_F(HostTexts, BigEndianUtf16WithoutAMarkIsToldApart) {
    const auto swapped = [](std::string s) {
        for (size_t i = 0; i + 1 < s.size(); i += 2) std::swap(s[i], s[i + 1]);
        return s;
    };
    const Case cases[] = {
        {"inside the first chunk", swapped(Utf16(Ascii(kBlock / 2 + 7))), TEXT_NUL_UTF16BE},
        {"past the first chunk", swapped(Utf16(Ascii(kFirstChunk + kBlock))), TEXT_NUL_UTF16BE},
        {"Latin-1 units", swapped(Put(Utf16(Ascii(5000)), 1001 * 2, "\xE9")), TEXT_NUL_UTF16BE},
        {"an odd number of bytes", swapped(Utf16(Ascii(5000))) + "x", TEXT_NUL},
        {"binary bytes", std::string("cat\x00\x00\x01\x02dog\n", 11), TEXT_NUL},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOf(c.bytes), c.kind) << c.what;
}

// NUL bytes in the first chunk decide at its end: an endless file ends the
// look, and a stop ends it too.
TEST_F(HostTexts, NulBytesDecideAtTheFirstChunksEndAndAStopEndsTheLook) {
    const std::string text = Ascii(3 * kBlock + 13);
    EXPECT_EQ(KindOf(Put(text, 100, std::string(1, '\0'))), TEXT_NUL);
    // Several-byte UTF-8 characters in the first chunk: read on, as the
    // library reads such a text as UTF-8.
    EXPECT_EQ(KindOf(Put(Put(text, 7, "\xC3\xA9"), 100, std::string(1, '\0'))), TEXT_UNICODE);
    if (::access("/dev/zero", R_OK) == 0) {
        EXPECT_EQ(LookAtText("/dev/zero").kind, TEXT_NUL);
    }
    const std::string path = (dir_ / "text.txt").string();
    KindOf(text);
    StopPipe stop;
    EXPECT_EQ(LookAtTextUnless(path.c_str(), stop.fd[0]).kind, TEXT_EIGHT_BIT);
    stop.Stop();
    EXPECT_EQ(LookAtTextUnless(path.c_str(), stop.fd[0]).kind, TEXT_STOPPED);
}

// A text that has no bytes yet (a pseudo-terminal's master, whose other
// side nobody opened) is waited for until the stop pipe is written: before
// the look, or while it waits.
TEST_F(HostTexts, AStopEndsTheWaitForADevicesBytesWhenEverItComes) {
    if (::access("/dev/ptmx", R_OK) != 0) GTEST_SKIP() << "no /dev/ptmx";
    {
        StopPipe stop;
        stop.Stop();
        EXPECT_EQ(LookAtTextUnless("/dev/ptmx", stop.fd[0]).kind, TEXT_STOPPED);
    }
    StopPipe stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.Stop();
    });
    EXPECT_EQ(LookAtTextUnless("/dev/ptmx", stop.fd[0]).kind, TEXT_STOPPED);
    stopper.join();
}

// A named pipe is told apart without opening it: the bytes its writer put
// there stay for their reader, and a look at one without a writer does not
// wait for one.
TEST_F(HostTexts, ANamedPipeIsNeverOpened) {
    const std::string path = (dir_ / "pipe.txt").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(LookAtText(path.c_str()).kind, TEXT_PIPE);
    const int both = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(both, 0);
    ASSERT_EQ(::write(both, "the cat\n", 8), 8);
    EXPECT_EQ(LookAtText(path.c_str()).kind, TEXT_PIPE);
    char bytes[16];
    EXPECT_EQ(::read(both, bytes, sizeof bytes), 8);
    ::close(both);
}

TEST_F(HostTexts, ShortTextsAndWhatIsNoText) {
    const Case cases[] = {
        {"empty", "", TEXT_EMPTY},
        {"a mark alone, too short to count", "\xFF\xFE", TEXT_CODE_PAGE},
        {"a mark and one byte", "\xFF\xFE" "A", TEXT_UNICODE},
        {"a zip archive", std::string("PK\x03\x04\x14\x00\x00\x00", 8) + Ascii(kBlock), TEXT_ZIP},
        {"three ASCII bytes", "cat", TEXT_EIGHT_BIT},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOf(c.bytes), c.kind) << c.what;
}

TEST_F(HostTexts, FoldersAndMissingFiles) {
    EXPECT_EQ(LookAtText(dir_.string().c_str()).kind, TEXT_FOLDER);
    const TextLook missing = LookAtText((dir_ / "none.txt").string().c_str());
    EXPECT_EQ(missing.kind, TEXT_UNREADABLE);
    EXPECT_EQ(missing.errno_value, ENOENT);
}

// The change a test makes once the look read its first block.
std::function<void(const std::string&)> change_after_first_block;

void ChangeAfterFirstBlock(const char* path, size_t total) {
    if (total == kBlock && change_after_first_block) change_after_first_block(path);
}

// A file cut short, grown, or cut and given its size back as zeros (as a
// file cut and written back while it is read may read) while the host looks
// at it changed: the look says so, not what the bytes it read make of it. A
// new mode alone leaves it a text.
TEST_F(HostTexts, AFileThatChangesWhileItIsLookedAtChanged) {
    const auto resize = [](const std::string& path, off_t size) { ASSERT_EQ(::truncate(path.c_str(), size), 0); };
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
        TextKind kind;
    } cases[] = {
        {"cut short", [&](const std::string& p) { resize(p, 3 * kBlock / 2); }, TEXT_CHANGED},
        {"grown", [&](const std::string& p) { resize(p, 3 * kBlock + 100); }, TEXT_CHANGED},
        {"cut and given its size back as zeros", [&](const std::string& p) {
             resize(p, 3 * kBlock / 2);
             resize(p, 3 * kBlock);
             // Its time shows the change (a file system's times may not within a tick).
             const timespec times[2] = {{978307200, 0}, {978307200, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
         }, TEXT_CHANGED},
        {"a new mode", [](const std::string& p) { ASSERT_EQ(::chmod(p.c_str(), 0600), 0); }, TEXT_EIGHT_BIT},
    };
    look_block_read_for_tests = ChangeAfterFirstBlock;
    for (const auto& c : cases) {
        change_after_first_block = c.change;
        EXPECT_EQ(KindOf(Ascii(3 * kBlock)), c.kind) << c.what;
    }
    change_after_first_block = nullptr;
    look_block_read_for_tests = nullptr;
}

}  // namespace
