/*
 * Checks how text fields are laid out on a stream and read back: text blocks with a 32-bit count
 * followed by UTF-16 or 8-bit units, wide and 8-bit pchars, and short strings with a one-byte
 * length. Each test builds raw bytes from Le32, Concat and the unit helpers below, loads them into
 * a memory stream or a temporary file, and checks one of four things: the exact bytes written, a
 * faithful round trip, the EReadError message, or where the stream is left after a failure.
 * Readers of text blocks are also checked through temp_pointer_chars_allocated, which records the
 * count they decoded. CappedStream cases show which writers answer false on a short write and
 * which raise EWriteError.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runtime/files/myFileStreamU.h"
#include "useful_test_support.h"

using namespace cv;
using namespace cv::testing_support;
namespace fs = std::filesystem;

namespace {

// A fresh memory stream for each call, so the bytes answered are only what this one write
// produced.
Bytes Written(const std::function<void(TStream&)>& write) {
    TMemoryStream m;
    write(m);
    return BytesOf(m);
}

// Little-endian, low byte first: 65535 gives {0xFF, 0xFF} and 4 gives {4, 0}. It builds the
// two-byte count of an 8-bit pchar.
Bytes Le16(uint16_t v) { return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; }

// n UTF-16 units 'a', 'b', ... as bytes.
Bytes WideUnits(int32_t n) {
    Bytes b;
    for (int32_t i = 0; i < n; ++i) {
        // The letters repeat every 26 units, so unit 26 is 'a' again. The high byte is zero, so
        // each unit is the ASCII letter in UTF-16LE.
        b.push_back(static_cast<uint8_t>('a' + i % 26));
        b.push_back(0);
    }
    return b;
}

Bytes AnsiUnits(int32_t n) {
    Bytes b;
    // The same letter cycle, one byte per unit.
    for (int32_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>('a' + i % 26));
    return b;
}

// Bytes to read and the EReadError message they give, or "no error".
struct ErrorCase {
    const char* what;
    Bytes bytes;
    // Compared with what ReadErrorOf answers, so u"no error" in a case means the read must
    // succeed.
    std::u16string error;
};

// Runs read on a stream holding bytes; answers the EReadError message, or
// "no error".
std::u16string ReadErrorOf(const Bytes& bytes, const std::function<void(TStream&)>& read) {
    TMemoryStream m;
    Fill(m, bytes);
    // Only EReadError is caught. Any other exception escapes and fails the test.
    try {
        read(m);
    } catch (const EReadError& e) {
        return e.Message();
    }
    return u"no error";
}

}  // namespace

TEST(StreamFields, ByteExactLayouts) {
    const char16_t wide_ab[] = u"ab";
    const char ansi_abc[] = "abc";
    struct Case {
        const char* what;
        std::function<void(TStream&)> write;
        Bytes bytes;
    };
    // Counts are in units, not bytes: the wide block of 3 is a count of 3 followed by 6 bytes. The
    // known-length writer takes only the first 3 units of "abcdef". The 8-bit pchar has a two-byte
    // count and the short string a one-byte count.
    const Case cases[] = {
        {"wide text block of 3",
         [](TStream& s) { EXPECT_TRUE(WriteKnownLengthPointer(s, u"abcdef", true, 3)); },
         {3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}},
        {"8-bit text block of 3",
         [](TStream& s) { EXPECT_TRUE(WriteKnownLengthPointer(s, "abcdef", false, 3)); },
         {3, 0, 0, 0, 'a', 'b', 'c'}},
        {"text block of 0",
         [](TStream& s) { EXPECT_TRUE(WriteKnownLengthPointer(s, nullptr, true, 0)); },
         {0, 0, 0, 0}},
        {"null text, unknown length",
         [](TStream& s) { EXPECT_TRUE(WriteUnknownLengthPointer(s, nullptr, true)); },
         {0, 0, 0, 0}},
        {"wide text, unknown length",
         [&](TStream& s) { EXPECT_TRUE(WriteUnknownLengthPointer(s, wide_ab, true)); },
         {2, 0, 0, 0, 'a', 0, 'b', 0}},
        {"8-bit text, unknown length",
         [&](TStream& s) { EXPECT_TRUE(WriteUnknownLengthPointer(s, ansi_abc, false)); },
         {3, 0, 0, 0, 'a', 'b', 'c'}},
        {"text block from a string (surrogate pair)",
         [](TStream& s) { EXPECT_TRUE(WriteKnownLengthPointer(s, std::u16string_view(u"\U0001F600"))); },
         {2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}},
        {"wide pchar", [&](TStream& s) { WriteWidePchar(s, wide_ab); }, {2, 0, 0, 0, 'a', 0, 'b', 0}},
        {"null wide pchar",
         [](TStream& s) { WriteWidePchar(s, static_cast<const char16_t*>(nullptr)); },
         {0, 0, 0, 0}},
        {"8-bit pchar",
         [&](TStream& s) { EXPECT_EQ(WriteAnsiPchar(s, ansi_abc), 3); },
         {3, 0, 'a', 'b', 'c'}},
        {"short string", [](TStream& s) { EXPECT_TRUE(WriteShortString(s, "abc")); }, {3, 'a', 'b', 'c'}},
        {"empty short string", [](TStream& s) { EXPECT_TRUE(WriteShortString(s, "")); }, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.bytes) << c.what;
}

TEST(StreamFields, EachFieldReadsBackWhatWasWritten) {
    TMemoryStream m;
    // The zero is counted, so the block is written with a count of 4, not the 1 that a
    // zero-terminated reading would give.
    const std::u16string wide(u"w\u00E9\0x", 4);  // an embedded zero is a unit like any other
    ASSERT_TRUE(WriteKnownLengthPointer(m, wide));
    ASSERT_TRUE(WriteKnownLengthPointer(m, std::string_view("8-bit")));
    ASSERT_TRUE(WriteKnownLengthPointer(m, nullptr, false, 0));
    WriteWidePchar(m, u"pchar");
    WriteAnsiPchar(m, "\xE9t\xE9");
    WriteShortString(m, std::string(255, 'x'));
    m.SetPosition(0);

    // Fields must be read in the order they were written, since each read starts where the last
    // one stopped. Known-length blocks are read back with ReadUnknownLengthPointer because both
    // have the same layout.
    const TTextBlock w = ReadUnknownLengthPointer(m, true);
    EXPECT_TRUE(w.wide);
    EXPECT_EQ(w.w, wide);
    EXPECT_EQ(w.Count(), 4);
    const TTextBlock a = ReadUnknownLengthPointer(m, false);
    EXPECT_FALSE(a.wide);
    EXPECT_EQ(a.a, "8-bit");
    // EXPECT_STREQ relies on the 8-bit buffer being zero-terminated after its units.
    EXPECT_STREQ(static_cast<const char*>(a.Pointer()), "8-bit");
    // Count 0: an empty, zero-terminated buffer, never null.
    const TTextBlock empty = ReadUnknownLengthPointer(m, false);
    ASSERT_NE(empty.Pointer(), nullptr);
    EXPECT_EQ(*static_cast<const char*>(empty.Pointer()), '\0');
    EXPECT_EQ(ReadWidePchar(m), u"pchar");
    EXPECT_EQ(ReadAnsiPchar(m), "\xE9t\xE9");
    EXPECT_EQ(ReadShortString(m), std::string(255, 'x'));
    // Position equal to size shows that no reader left bytes behind or read past its field.
    EXPECT_EQ(m.Position(), m.Size());
}

TEST(StreamFields, TextBlockCountAtAndBeyondItsLimit) {
    // The trailing space is there because the refused count is appended to the message, for
    // example "... 50001".
    const std::u16string bad = u"file read error : ReadUnknownLengthPointer ";
    struct Case {
        const char* what;
        Bytes bytes;
        bool wide;
        int32_t limit;
        std::u16string error;  // empty: reads count units
        // The value temp_pointer_chars_allocated must hold afterwards: the count as decoded, even
        // when it is refused. It is 0 when not even the count could be read.
        int32_t count_seen;
    };
    const Case cases[] = {
        {"the longest allowed, wide", Concat({Le32(50000), WideUnits(50000)}), true, 50000, u"", 50000},
        {"one above", Concat({Le32(50001), WideUnits(50001)}), true, 50000, bad + u"50001", 50001},
        {"negative", Concat({Le32(-1), WideUnits(4)}), true, 50000, bad + u"-1", -1},
        {"8-bit at its limit", Concat({Le32(7), AnsiUnits(7)}), false, 7, u"", 7},
        {"8-bit above its limit", Concat({Le32(8), AnsiUnits(8)}), false, 7, bad + u"8", 8},
        {"truncated units", Concat({Le32(3), WideUnits(2)}), true, 50000, bad + u"3", 3},
        {"truncated 8-bit units", Concat({Le32(3), AnsiUnits(2)}), false, 50000, bad + u"3", 3},
        {"truncated count", {1, 0}, true, 50000, u"file read error : ReadUnknownLengthPointer", 0},
        // A count the stream cannot hold fails before it is allocated.
        {"huge count, few bytes", Concat({Le32(INT32_MAX), WideUnits(5)}), true, INT32_MAX,
         bad + u"2147483647", INT32_MAX},
        {"huge 8-bit count, few bytes", Concat({Le32(INT32_MAX - 1), AnsiUnits(5)}), false, INT32_MAX,
         bad + u"2147483646", INT32_MAX - 1},
    };
    for (const Case& c : cases) {
        TMemoryStream m;
        Fill(m, c.bytes);
        // Set to a value no case expects before each read, so a reader that never updates the
        // counter cannot pass.
        temp_pointer_chars_allocated = 12345;
        if (c.error.empty()) {
            const TTextBlock b = ReadUnknownLengthPointerMaxSize(m, c.wide, c.limit);
            // Every succeeding case has a count equal to its limit, so the limit doubles as the
            // expected count.
            EXPECT_EQ(b.Count(), c.limit) << c.what;
            EXPECT_EQ(m.Position(), m.Size()) << c.what;
        } else {
            try {
                ReadUnknownLengthPointerMaxSize(m, c.wide, c.limit);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const EReadError& e) {
                EXPECT_EQ(e.Message(), c.error) << c.what;
            }
        }
        EXPECT_EQ(temp_pointer_chars_allocated, c.count_seen) << c.what;

        // Straight into caller memory: the same checks, the same text, and
        // nothing allocated for a count refused before the units.
        struct Room {
            std::vector<std::unique_ptr<char16_t[]>> given;
            // Receives the opaque room pointer and a unit count, and keeps every buffer in given
            // so it lives until the end of the iteration. The 0xFFFF fill makes any unit the
            // reader skipped show up in the memcmp below.
            static void* Allocate(void* room, int32_t units) {
                auto& r = *static_cast<Room*>(room);
                r.given.push_back(std::make_unique<char16_t[]>(static_cast<size_t>(units)));
                std::fill_n(r.given.back().get(), units, u'\xFFFF');  // the reader writes every unit
                return r.given.back().get();
            }
        } room;
        m.Seek(0, soBeginning);
        temp_pointer_chars_allocated = 12345;
        // The same bytes are read first through the allocating reader, to give the text the
        // caller-memory path must reproduce. The stream is rewound before each of the two reads.
        const TTextBlock expected = c.error.empty() ? ReadUnknownLengthPointerMaxSize(m, c.wide, c.limit) : TTextBlock{};
        m.Seek(0, soBeginning);
        std::u16string error;
        void* text = nullptr;
        try {
            text = ReadUnknownLengthPointerToNew(m, c.wide, &Room::Allocate, &room, c.limit);
        } catch (const EReadError& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(temp_pointer_chars_allocated, c.count_seen) << c.what;
        if (c.error.empty()) {
            ASSERT_NE(text, nullptr) << c.what;
            const size_t bytes = static_cast<size_t>(c.limit) * (c.wide ? 2 : 1);
            // The terminator is compared too. A wide block of 50000 compares 100000 + 2 bytes and
            // the 8-bit block of 7 compares 8.
            EXPECT_EQ(std::memcmp(text, expected.Pointer(), bytes + (c.wide ? 2 : 1)), 0) << c.what;
            EXPECT_EQ(m.Position(), m.Size()) << c.what;
        } else if (c.count_seen < 0 || c.count_seen > c.limit || c.count_seen > 1000) {
            EXPECT_TRUE(room.given.empty()) << c.what;
        }
    }
}

TEST(StreamFields, TextBlocksReadIntoOneBlockHoldOnlyTheLastText) {
    TMemoryStream m;
    // Six fields in order: 6 wide units, 2 wide, 3 8-bit, a count of 0 (read as wide), 1 8-bit,
    // and a count of 4 followed by only 3 wide units.
    Fill(m, Concat({Le32(6), WideUnits(6), Le32(2), WideUnits(2), Le32(3), AnsiUnits(3), Le32(0), Le32(1),
                    AnsiUnits(1), Le32(4), WideUnits(3)}));
    struct Case {
        bool wide;
        std::u16string w;
        std::string a;
        std::u16string error;  // empty: the read succeeds
    };
    const Case cases[] = {
        {true, u"abcdef", "", u""},
        {true, u"ab", "", u""},  // shorter than the text before
        {false, u"", "abc", u""},
        {true, u"", "", u""},
        {false, u"", "a", u""},
        {true, u"", "", u"file read error : ReadUnknownLengthPointer 4"},  // truncated
    };
    TTextBlock block;
    for (const Case& c : cases) {
        std::u16string error;
        try {
            ReadUnknownLengthPointerInto(m, block, c.wide);
        } catch (const EReadError& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error);
        // After each read, the failing one included, the block holds only the latest text. The
        // string of the other width is empty and Count follows the width in use, so after the
        // truncated read both strings are empty.
        EXPECT_EQ(block.wide, c.wide);
        EXPECT_EQ(block.w, c.w);
        EXPECT_EQ(block.a, c.a);
        EXPECT_EQ(block.Count(), static_cast<int32_t>(c.wide ? c.w.size() : c.a.size()));
    }
}

TEST(StreamFields, TruncatedSmallAndLargeFieldsFailInAFile) {
    // The process id in the name keeps parallel runs from sharing a file.
    const fs::path path = fs::temp_directory_path() / ("cv_stream_fields_cut_" + std::to_string(::getpid()));
    const std::u16string bad = u"file read error : ReadUnknownLengthPointer ";
    // Fields up to 64 KB fail on the short read, larger ones on the bytes left.
    const ErrorCase cases[] = {
        {"small, whole", Concat({Le32(3), WideUnits(3)}), u"no error"},
        {"small, cut", Concat({Le32(3), WideUnits(2)}), bad + u"3"},
        {"large, whole", Concat({Le32(40000), WideUnits(40000)}), u"no error"},
        {"large, cut", Concat({Le32(40000), WideUnits(39999)}), bad + u"40000"},
        {"large count, no units", Le32(50000), bad + u"50000"},
    };
    for (const ErrorCase& c : cases) {
        {
            // The inner scope closes the ofstream, which flushes the bytes before TMyFileStream
            // opens the same path.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        // The file is reopened for each case, so every read starts at its count.
        TMyFileStream file(FromPath(path), fmOpenRead);
        std::u16string error = u"no error";
        try {
            ReadUnknownLengthPointer(file, true);
        } catch (const EReadError& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error) << c.what;
    }
    fs::remove(path);
}

TEST(StreamFields, OutOfRangeCountLeavesTheStreamAfterTheCount) {
    TMemoryStream m;
    Fill(m, Concat({Le32(50001), WideUnits(3)}));
    EXPECT_THROW(ReadUnknownLengthPointer(m, true), EReadError);
    // Position 4 means the count was consumed and none of the units.
    EXPECT_EQ(m.Position(), 4);
}

TEST(StreamFields, TheTwinsAndTheBooleanFormsAgree) {
    const Bytes wide = Concat({Le32(3), WideUnits(3)});
    TMemoryStream m;
    Fill(m, wide);
    EXPECT_EQ(ReadUnknownLengthPointerW(m), u"abc");
    Fill(m, Concat({Le32(3), AnsiUnits(3)}));
    EXPECT_EQ(ReadUnknownLengthPointerA(m), "abc");
    // The W form with an explicit limit of 3 refuses a count of 4 with the same message as the
    // boolean form.
    EXPECT_EQ(
        ReadErrorOf(Concat({Le32(4), WideUnits(4)}), [](TStream& s) { ReadUnknownLengthPointerW(s, 3); }),
        u"file read error : ReadUnknownLengthPointer 4");
}

TEST(StreamFields, WidePcharIsBoundByTheStream) {
    const std::u16string bad = u"file read error : ReadWidePchar ";
    // The wide pchar has no 50000 limit, so 50001 reads. "odd byte short" has a count of 1, which
    // needs 2 bytes, but only 1 byte is present.
    const ErrorCase cases[] = {
        {"long", Concat({Le32(50001), WideUnits(50001)}), u"no error"},
        {"negative", Concat({Le32(-7), WideUnits(2)}), bad + u"-7"},
        {"truncated", Concat({Le32(5), WideUnits(4)}), bad + u"5"},
        {"huge count", Concat({Le32(INT32_MAX), WideUnits(3)}), bad + u"2147483647"},
        {"odd byte short", Concat({Le32(1), Bytes{'a'}}), bad + u"1"},
        {"truncated count", {5, 0, 0}, u"file read error : ReadWidePchar"},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(ReadErrorOf(c.bytes, [](TStream& s) { ReadWidePchar(s); }), c.error) << c.what;
}

// A long stored text comes back whole.
TEST(StreamFields, LongWidePcharRoundTrips) {
    std::u16string text(200000, u'w');
    // Different first and last units make a shift or a cut show. The "next" field that follows
    // proves the long read stopped exactly at its end.
    text[0] = u'a';
    text.back() = u'z';
    TMemoryStream m;
    WriteWidePchar(m, text);
    WriteWidePchar(m, u"next");
    m.SetPosition(0);
    EXPECT_EQ(ReadWidePchar(m), text);
    EXPECT_EQ(ReadWidePchar(m), u"next");
}

TEST(StreamFields, EightBitFieldsAtTheirWidth) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool short_string;
        std::u16string error;
    };
    const Case cases[] = {
        {"pchar of 65535", Concat({Le16(65535), AnsiUnits(65535)}), false, u"no error"},
        {"pchar truncated", Concat({Le16(4), AnsiUnits(3)}), false, u"file read error : ReadAnsiPchar 4"},
        {"pchar count truncated", {9}, false, u"file read error : ReadAnsiPchar"},
        {"short string of 255", Concat({Bytes{255}, AnsiUnits(255)}), true, u"no error"},
        {"short string truncated", Concat({Bytes{3}, AnsiUnits(2)}), true,
         u"file read error : ReadShortString 3"},
        {"empty stream", {}, true, u"file read error : ReadShortString"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadErrorOf(c.bytes,
                              [&](TStream& s) {
                                  if (c.short_string)
                                      ReadShortString(s);
                                  else
                                      ReadAnsiPchar(s);
                              }),
                  c.error)
            << c.what;
    }
}

TEST(StreamFields, WritersRefuseWhatTheirReadersWouldReject) {
    const std::string ansi(65536, 'a');
    struct Case {
        const char* what;
        std::function<void(TStream&)> write;
    };
    const Case cases[] = {
        {"8-bit pchar above 65535", [&](TStream& s) { WriteAnsiPchar(s, ansi.c_str()); }},
        {"short string above 255", [](TStream& s) { WriteShortString(s, std::string(256, 's')); }},
    };
    for (const Case& c : cases) {
        TMemoryStream m;
        EXPECT_THROW(c.write(m), EWriteError) << c.what;
        // Size 0 shows the length is refused before the count is written.
        EXPECT_EQ(m.Size(), 0) << c.what;
    }
    // The text block answers false instead, and writes nothing.
    TMemoryStream m;
    // A negative length, and a null pointer with a nonzero length, both answer false without
    // writing.
    EXPECT_FALSE(WriteKnownLengthPointer(m, u"abc", true, -1));
    EXPECT_FALSE(WriteKnownLengthPointer(m, nullptr, true, 2));
    EXPECT_EQ(m.Size(), 0);
    // Exactly at the limits is fine.
    EXPECT_NO_THROW(WriteAnsiPchar(m, std::string(65535, 'a').c_str()));
    EXPECT_NO_THROW(WriteShortString(m, std::string(255, 's')));
}

TEST(StreamFields, ShortWritesAreReported) {
    // The text block answers false when the count or the units do not fit.
    for (int64_t room : {2, 5, 9}) {
        CappedStream s(room);
        EXPECT_FALSE(WriteKnownLengthPointer(s, u"abc", true, 3)) << room;
    }
    CappedStream fits(10);
    EXPECT_TRUE(WriteKnownLengthPointer(fits, u"abc", true, 3));
    // The others use the whole-buffer write, which raises.
    CappedStream small(5);
    EXPECT_THROW(WriteWidePchar(small, u"abc"), EWriteError);
    CappedStream tiny(1);
    EXPECT_THROW(WriteShortString(tiny, "abc"), EWriteError);
}

TEST(StreamFields, FileStreamWritesAShortString) {
    const fs::path path = fs::temp_directory_path() / ("cv_stream_fields_" + std::to_string(::getpid()));
    {
        // Closed at the end of its scope, so everything is in the file before it is read back as
        // raw bytes.
        TMyFileStream file(FromPath(path), fmCreate);
        EXPECT_TRUE(file.WriteAShortString("abc"));
        WriteWidePchar(file, u"z");
    }
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A length byte of 3 and "abc", then the wide pchar's four-byte count of 1 and 'z' as a
    // two-byte unit.
    EXPECT_EQ(bytes, (Bytes{3, 'a', 'b', 'c', 1, 0, 0, 0, 'z', 0}));
    {
        TMyFileStream file(FromPath(path), fmOpenRead);
        EXPECT_EQ(ReadShortString(file), "abc");
        EXPECT_EQ(ReadWidePchar(file), u"z");
        // Nothing remains for a length byte, so a third read raises.
        EXPECT_THROW(ReadShortString(file), EReadError);
    }
    fs::remove(path);
}

TEST(StreamFields, NowtIsTheEmptyTextInBothWidths) {
    EXPECT_EQ(std::u16string_view(nowt), u"");
    EXPECT_STREQ(reinterpret_cast<const char*>(nowt), "");
    uint8_t bytes[4];
    // nowt must hold at least four zero bytes, so it reads as the empty text in both widths.
    std::memcpy(bytes, nowt, 4);
    EXPECT_EQ(Bytes(bytes, bytes + 4), (Bytes{0, 0, 0, 0}));
}
