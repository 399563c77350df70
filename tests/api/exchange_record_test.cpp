// The copy rules for texts placed in rows and in the exchange record's name
// fields, and the boundary that keeps exceptions inside the library.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "api/CV_General_API_types.h"
#include "api/api_boundary.h"
#include "api/cv7_api.h"
#include "platform/vcl/SysUtils.h"
#include "tests/support/debug_log_test.h"

using namespace cv;

namespace {

// Builds n units cycling through a to z, so for n = 28 it gives "abcdefghijklmnopqrstuvwxyzab" and
// any cut point can be read from the letters.
std::u16string Letters(size_t n) {
    std::u16string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(u'a' + i % 26));
    return s;
}

// The whole text field, so the checks cover the NUL and every unit after it.
template <size_t N>
std::u16string_view Field(const char16_t (&field)[N]) {
    // Views all N units of the array rather than stopping at the first NUL, so stray units after
    // the terminator show up.
    return {field, N};
}

// Each case gives the length of the word copied in and the number of letters the field should
// keep. A longer word is cut to the row's limit: 250 gives 199 in a word-list or key-word row, and
// 120 gives 99 in a collocate row. A shorter word is kept whole (199, 98), and an empty word
// leaves only NULs.
TEST(ApiCopyRules, WordsAreCutToTheirRowAndEndWithNul) {
    enum Row { kWordList, kKeyWord, kCollocate };
    struct Case {
        Row row;
        size_t length;
        size_t kept;
    };
    const Case cases[] = {
        {kWordList, 250, 199}, {kWordList, 199, 199}, {kWordList, 0, 0},
        {kKeyWord, 250, 199},  {kCollocate, 120, 99}, {kCollocate, 98, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << ", length " << c.length);
        const std::u16string word = Letters(c.length);
        TAPIWordListEntryRec word_row{};
        TAPIKeyWordEntryRec key_row{};
        TAPICollocateEntryRec colloc_row{};
        std::u16string_view field;
        switch (c.row) {
        case kWordList:
            CopyWordToRow(word, word_row.word, CV7_ROW_WORD_CHARS);
            field = Field(word_row.word);
            break;
        case kKeyWord:
            CopyWordToRow(word, key_row.word, CV7_ROW_WORD_CHARS);
            field = Field(key_row.word);
            break;
        case kCollocate:
            CopyWordToRow(word, colloc_row.w, CV7_COLLOCATE_WORD_CHARS);
            field = Field(colloc_row.w);
            break;
        }
        // Whichever row it fills, the copy leaves the uncut word in APIExchangeTempwide.
        EXPECT_EQ(APIExchangeTempwide, word);
        EXPECT_EQ(field.substr(0, c.kept), std::u16string_view(word).substr(0, c.kept));
        // All units after the kept part must be NUL, not only the first one after the word.
        EXPECT_EQ(field.substr(c.kept), std::u16string(field.size() - c.kept, u'\0'));
    }
}

// The field is first filled with 0xAB so that any unit the copy fails to zero shows. The field
// holds 261 units: for 300 letters it keeps 260 and one NUL, and for 5 letters it keeps 5 and 256
// NULs.
TEST(ApiCopyRules, FileNamesAreCutTo260AfterTheFieldIsZeroed) {
    for (const size_t length : {size_t{300}, size_t{261}, size_t{260}, size_t{5}, size_t{0}}) {
        SCOPED_TRACE(length);
        TAPI_maxpathwidechar field;
        std::memset(field, 0xAB, sizeof field);
        const std::u16string name = Letters(length);
        CopyFileNameToField(name, field);
        const size_t kept = std::min<size_t>(length, 260);
        EXPECT_EQ(Field(field).substr(0, kept), std::u16string_view(name).substr(0, kept));
        EXPECT_EQ(Field(field).substr(kept), std::u16string(261 - kept, u'\0'));
    }
}

// A null text pointer reads as an empty text. ApiBool tests the low 16 bits and ApiBoolLowByte the
// low 8, so 0x100 is true for the first and false for the second, and 0x10000 or 0xFFFF0000 is
// false for both.
TEST(ApiArguments, NullTextsAreEmptyAndBooleansCountTheirLowBits) {
    EXPECT_EQ(ApiText(nullptr), u"");
    EXPECT_EQ(ApiText(u"ab"), u"ab");
    struct Case {
        cv7_boolarg value;
        bool low16, low8;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, true}, Case{-1, true, true},
                         Case{0x100, true, false}, Case{0x10000, false, false},
                         Case{static_cast<cv7_boolarg>(0xFFFF0000u), false, false}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ApiBool(c.value), c.low16);
        EXPECT_EQ(ApiBoolLowByte(c.value), c.low8);
    }
    // True is answered as -1, with all bits set, and false as 0.
    EXPECT_EQ(ApiWordBool(true), -1);
    EXPECT_EQ(ApiWordBool(false), 0);
}

class ApiBoundary : public testing_support::DebugLogTest {
protected:
    ApiBoundary() : DebugLogTest("cv_api_boundary_") {}
};

// Whatever is thrown inside an export, the host gets the export's empty
// answer and the log names the export and the error.
TEST_F(ApiBoundary, ExceptionsBecomeTheEmptyAnswerAndALogLine) {
    StartLog(true);
    EXPECT_EQ(ApiGuarded("ComputeWordList", CV7_FALSE,
                         []() -> cv7_wordbool { throw Exception(u"no such folder"); }),
              CV7_FALSE);
    EXPECT_EQ(ApiGuarded("GetWordlistCount", int32_t{0},
                         []() -> int32_t { throw std::runtime_error("bad count"); }),
              0);
    // A thrown value that is not an exception, here an int, is logged as "unknown error".
    EXPECT_EQ(ApiGuarded("GetAFileToProcess", static_cast<const char16_t*>(nullptr),
                         []() -> const char16_t* { throw 42; }),
              nullptr);
    // This overload returns nothing; `ran` shows the body ran up to its throw.
    bool ran = false;
    ApiGuarded("StopProcessing", [&] {
        ran = true;
        throw std::bad_alloc();
    });
    EXPECT_TRUE(ran);
    keeping_log = false;
    const std::u16string log = LogText();
    // Each log line reads "exception in <export>: <message>", with the message taken from what the
    // exception carries.
    for (const std::u16string_view line :
         {u"exception in ComputeWordList: no such folder", u"exception in GetWordlistCount: bad count",
          u"exception in GetAFileToProcess: unknown error", u"exception in StopProcessing: std::bad_alloc"}) {
        EXPECT_NE(log.find(line), std::u16string::npos) << std::string(line.begin(), line.end());
    }
}

// With the log off, the export still answers CV7_FALSE, and no debug.log file is created at all.
TEST_F(ApiBoundary, NothingIsLoggedWithTheLogOff) {
    StartLog(false);
    EXPECT_EQ(ApiGuarded("SaveWordList", CV7_FALSE, []() -> cv7_wordbool { throw Exception(u"x"); }), CV7_FALSE);
    EXPECT_FALSE(std::filesystem::exists(PathOf("debug.log")));
}

}  // namespace
