#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "runtime/lists/Useful_Classes.h"
#include "useful_test_support.h"

using namespace cv;
using namespace cv::testing_support;

namespace {

const std::u16string kReadAStringError = u"file read error : ReadAString";

void ExpectReadAStringError(TMemoryStream& m, int32_t limit) {
    try {
        ReadAString(m, limit);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), kReadAStringError);
    }
}

}  // namespace

TEST(StoredString, ByteExactLayout) {
    struct Case {
        const char* what;
        std::u16string s;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", u"", {0, 0, 0, 0}},
        {"two units", u"ab", {2, 0, 0, 0, 0x61, 0, 0x62, 0}},
        // U+1F600 is one character but two code units.
        {"surrogate pair", u"\U0001F600", {2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}},
        {"embedded zero", std::u16string(u"a\0b", 3), {3, 0, 0, 0, 0x61, 0, 0, 0, 0x62, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream m;
        EXPECT_TRUE(WriteAString(m, c.s));
        EXPECT_EQ(BytesOf(m), c.bytes);
        m.SetPosition(0);
        EXPECT_EQ(ReadAString(m), c.s);
        EXPECT_EQ(m.Position(), m.Size());
    }
}

TEST(StoredString, CountLimit) {
    ASSERT_EQ(global_string_safety_limit, 5000);
    TMemoryStream m;
    const std::u16string at_limit(5000, u'x');
    WriteAString(m, at_limit);
    m.SetPosition(0);
    EXPECT_EQ(ReadAString(m), at_limit);

    // One above the limit, and a negative count: the count's 4 bytes are consumed.
    for (int32_t count : {5001, -1, INT_MIN}) {
        SCOPED_TRACE(count);
        Fill(m, Concat({Le32(count), Bytes(2 * 5001, 0x41)}));
        ExpectReadAStringError(m, global_string_safety_limit);
        EXPECT_EQ(m.Position(), 4);
    }

    // The explicit limit, and the global one as it is at the time of the call.
    Fill(m, Concat({Le32(4), {'A', 0, 'A', 0, 'A', 0, 'A', 0}}));
    ExpectReadAStringError(m, 3);
    m.SetPosition(0);
    global_string_safety_limit = 3;
    EXPECT_THROW(ReadAString(m), EReadError);
    global_string_safety_limit = 5000;
    m.SetPosition(0);
    EXPECT_EQ(ReadAString(m, 4), u"AAAA");
}

TEST(StoredString, TruncatedStreamRaisesTheSameError) {
    TMemoryStream m;
    const struct {
        const char* what;
        Bytes bytes;
        int32_t limit;
    } cases[] = {
        {"inside the count", {3, 0}, 5000},
        {"inside the code units", Concat({Le32(3), {0x61, 0, 0x62, 0, 0x63}}), 5000},
        // A count the limit lets through but the stream cannot hold fails before
        // anything the size of the count is taken.
        {"huge count, few bytes", Concat({Le32(INT_MAX), Bytes(3, 0)}), INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(m, c.bytes);
        ExpectReadAStringError(m, c.limit);
    }
}

TEST(StoredString, ShortWriteReportsFalse) {
    for (int64_t room : {0, 3, 4, 7}) {
        SCOPED_TRACE(room);
        CappedStream s(room);
        EXPECT_FALSE(WriteAString(s, u"abcd"));
    }
    CappedStream exact(4 + 8);
    EXPECT_TRUE(WriteAString(exact, u"abcd"));
    CappedStream empty(4);
    EXPECT_TRUE(WriteAString(empty, u""));
}
