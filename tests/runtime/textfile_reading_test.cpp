// Text files of undeclared encoding: UTF-8 checks, what a file holds, reading
// a text whatever its encoding, in-place conversion to UTF-16, UTF-16 writers.
//
// The files under fixtures/encodings hold two short texts in each encoding
// (see the README there); the expected texts are spelt out below.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/files/FileOfChar.h"
#include "runtime/files/UTF8_UNit.h"
#include "runtime/files/file_utils.h"
#include "runtime/identity/myKpSmall.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr LCID kEnglishUS = 0x0409;
constexpr LCID kRussian = 0x0419;
constexpr LCID kGreek = 0x0408;

// The text of utf8.txt, utf8_bom.txt and the three UTF-16 files.
const std::u16string kMultilingual =
    u"Ísafjörður and Ýdalir: ÁLFHÓLL, ÐÓRR, ÏLE, Ős, ŝi, ŏ.\r\n"
    u"Café crème — naïve façade, Straße, œuvre.\r\n"
    u"Καλημέρα κόσμε. Привет, мир! 日本語のテキスト。 😀 🎉\r\n"
    u"Last line with a tab\tand an ellipsis…\r\n";
// cp1252.txt
const std::u16string kWestern =
    u"Café crème brûlée — naïve façade, Straße, œuvre.\r\n"
    u"“Quoted” and ‘single’ marks, 5 € … Š ž Ÿ † ‡ ‰ • ™\r\n"
    u"À la française: déjà vu, Noël, señor, São Paulo, Ångström.\r\n"
    u"Ärger über Öl; Æsir, Øresund.\r\n";
// cp1251.txt
const std::u16string kCyrillic =
    u"Съешь же ещё этих мягких французских булок, да выпей чаю.\r\n"
    u"№ 5 «Ёлки» — Щука, Юла, Ящик, Эхо, Ъ.\r\n"
    u"Я помню чудное мгновенье: передо мной явилась ты.\r\n";

// Expectations compare the UTF-8 forms of texts so that both sides are plain byte strings; where a
// text holds a zero unit, a size check is added beside it.
std::string U8(std::u16string_view s) { return UTF8Encode(s); }

// Builds the name of a file under CV_FIXTURES_DIR/encodings in the u16string form that the
// functions under test take, by way of FromPath.
std::u16string Fixture(const std::string& name) {
    return FromPath(fs::path(CV_FIXTURES_DIR) / "encodings" / name);
}

// Reads in binary mode, so no line ends are translated. If the file cannot be opened, the stream
// fails, the iterator starts at its end, and the result is an empty vector.
Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file. The temporary stream is closed at the end of the full expression,
// so the bytes are on disk before the next statement reads them.
void WriteAll(const fs::path& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Copies the bytes of a string_view. An embedded zero byte survives only when the argument is
// built as a std::string with an explicit length, as in the cases that hold "\0".
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// UTF-16 LE with the byte-order mark: what the system writes.
Bytes MarkedUTF16(std::u16string_view text) {
    // FF FE is followed by the units in memory order, which is UTF-16 LE on a little-endian host.
    // For example, u"ab" gives FF FE 61 00 62 00, the same bytes the SavedTextAsStream test
    // expects.
    Bytes out = {0xFF, 0xFE};
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    out.insert(out.end(), p, p + text.size() * 2);
    return out;
}

// The order of the listed members makes no difference to the set, as the last case of
// ComparisonReadsTheSetsAsNumbers relies on.
TFileContentsSet Set(std::initializer_list<TFileContentsTypes> members) {
    return TFileContentsSet(members);
}

// Expectations on sets compare this number, the first word of the set's bits, so a failure prints
// two integers; only members held in bits[0] take part.
std::string Show(const TFileContentsSet& s) { return std::to_string(s.bits[0]); }

// A fresh temporary folder per test, removed afterwards.
class TextFileDirTest : public ::testing::Test {
protected:
    // The folder name carries the process id and the test's name, so parallel runs and different
    // tests never share a folder. remove_all first clears whatever an earlier run left under the
    // same name.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("cv_textfiles_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // At gives the std::filesystem path for the helpers here; Name gives the same file as the
    // u16string name passed to the code under test.
    fs::path At(const std::string& name) const { return dir_ / name; }
    std::u16string Name(const std::string& name) const { return FromPath(dir_ / name); }
    // A copy of a fixture in the folder.
    fs::path CopyOf(const std::string& fixture) const {
        // copy_file with default options throws if the target exists, so a test can copy a given
        // fixture only once. The copy is what gets changed, never the fixture itself.
        fs::copy_file(fs::path(CV_FIXTURES_DIR) / "encodings" / fixture, At(fixture));
        return At(fixture);
    }

    fs::path dir_;
};

// Sets the process's ANSI code page for one scope and restores the saved page in the destructor,
// so the page does not carry over into later tests. If the page cannot be set, the test fails but
// does not stop.
struct AnsiCodePage {
    explicit AnsiCodePage(UINT code_page) : saved(GetACP()) { EXPECT_TRUE(SetACP(code_page)); }
    ~AnsiCodePage() { SetACP(saved); }
    UINT saved;
};

// CountYield bumps this counter. YieldCounter installs it as AYieldProcessProc with a null context
// and zeroes the counter; its destructor resets AYieldProcessProc to an empty value, so later
// tests run with no yield callback.
int yields = 0;
void CountYield(void*) { ++yields; }
struct YieldCounter {
    YieldCounter() {
        yields = 0;
        AYieldProcessProc = {CountYield, nullptr};
    }
    ~YieldCounter() { AYieldProcessProc = {}; }
};

}  // namespace

// ---- UTF-8 checks ----

TEST(UTF8Checks, SingleSequences) {
    // n is the length passed to IsValidUTF8Sequence and may differ from the number of bytes given.
    // Cases where n runs past the bytes, or where n is zero, expect false.
    struct Case {
        Bytes bytes;
        int32_t n;
        bool valid;
    };
    const Case cases[] = {
        {{0x61}, 1, true},
        {{0xC3, 0xA9}, 2, true},
        {{0xED, 0x9F, 0xBF}, 3, true},         // U+D7FF, below the surrogates
        {{0xED, 0xA0, 0x80}, 3, false},        // U+D800, an encoded surrogate
        {{0xED, 0xBF, 0xBF}, 3, false},        // U+DFFF
        {{0xEE, 0x80, 0x80}, 3, true},         // U+E000, above them
        {{0xF0, 0x9F, 0x98, 0x80}, 4, true},   // U+1F600
        {{0xF4, 0x8F, 0xBF, 0xBF}, 4, true},   // U+10FFFF
        {{0xF4, 0x90, 0x80, 0x80}, 4, false},  // above U+10FFFF
        {{0xC0, 0x80}, 2, false},              // overlong
        {{0xE0, 0x80, 0x80}, 3, false},        // overlong
        {{0xF5, 0x80, 0x80, 0x80}, 4, false},
        {{0x80}, 1, false},                    // a continuation byte alone
        {{0xC3, 0x41}, 2, false},              // no continuation byte
        {{0xC3}, 1, false},                    // shorter than its lead announces
        {{0xC3, 0xA9}, 3, false},              // n past the bytes
        {{0x61}, 0, false},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, 5, false},
    };
    for (const Case& c : cases) {
        const std::string s(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(IsValidUTF8Sequence(s, c.n), c.valid) << testing::PrintToString(c.bytes);
    }
}

TEST(UTF8Checks, LengthInCharsCountsLeadBytes) {
    struct Case {
        std::string s;
        int64_t chars;
    };
    // "\xE2\x82\xAC!" is four bytes, one three-byte lead sequence and '!', so it counts as 2.
    const Case cases[] = {
        {"", 0},
        {"a\xC3\xA9", 2},
        {"a\xA9", 2},       // a continuation byte at a lead position: the byte length
        {"a\xC3", 2},       // the last sequence runs past the end: the byte length
        {"\xE2\x82\xAC!", 2},
        {"\xC3\x41", 1},    // continuation bytes are not looked at
    };
    for (const Case& c : cases) EXPECT_EQ(UTF8LengthInChars(c.s), c.chars) << c.s;
}

// CheckedUTF returns whether the whole text is UTF-8 and sets all_single on the side. The cases
// show all_single can be true when the check fails, as in "ab\xED\xA0\x80", and that the empty
// text counts as UTF-8 with all single bytes.
TEST(UTF8Checks, CheckedUTFLooksAtTheWholeText) {
    struct Case {
        std::string s;
        bool result, all_single;
    };
    const Case cases[] = {
        {"", true, true},
        {"plain ASCII", true, true},
        {"caf\xC3\xA9", true, false},
        {"caf\xE9!", false, true},
        // A well-formed pair first does not make a text UTF-8.
        {"\xC3\xA9t\xE9", false, false},
        {"ab\xED\xA0\x80", false, true},
        {"done\xE2\x82", false, true},  // cut off at the end
        {"\xC3\x81\xC3\x8D\xC3\x8F\xC3\x90\xC3\x9D", true, false},
    };
    for (const Case& c : cases) {
        // all_single starts out false, so the cases that expect true prove that CheckedUTF writes
        // it itself.
        bool all_single = false;
        EXPECT_EQ(CheckedUTF(c.s, all_single), c.result) << c.s;
        EXPECT_EQ(all_single, c.all_single) << c.s;
    }
}

// 200 << 10 is 204800 bytes of 'a'. The test expects exactly four calls of the installed yield
// callback while CheckedUTF checks them.
TEST(UTF8Checks, CheckedUTFYieldsOncePerBlock) {
    YieldCounter counter;
    // Left uninitialized on purpose: CheckedUTF must write it.
    bool all_single;
    EXPECT_TRUE(CheckedUTF(std::string(200 << 10, 'a'), all_single));
    EXPECT_EQ(yields, 4);
}

TEST(UTF8Checks, Marks) {
    EXPECT_EQ(UTF8SignatureAsUTF8String(), "\xEF\xBB\xBF");
    EXPECT_TRUE(IsUTF8Signature({0xEF, 0xBB, 0xBF}));
    EXPECT_FALSE(IsUTF8Signature({0xEF, 0xBB, 0xBE}));

    // IsUTF8SignatureA takes a NUL-terminated string. Null and a string shorter than the mark
    // return false.
    EXPECT_FALSE(IsUTF8SignatureA(nullptr));
    EXPECT_FALSE(IsUTF8SignatureA(""));  // nothing read past the terminator
    EXPECT_FALSE(IsUTF8SignatureA("\xEF\xBB"));
    EXPECT_TRUE(IsUTF8SignatureA("\xEF\xBB\xBFtext"));

    // IsUTF8SignatureW reads the bytes of the char16_t units in little-endian memory order.
    // one_unit holds only two of the mark's bytes before its terminator, so it fails.
    const char16_t marked[] = {0xBBEF, 0x41BF, 0};  // bytes EF BB BF 41
    const char16_t one_unit[] = {0xBBEF, 0};
    const char16_t other[] = {0xBBEF, 0x41BE, 0};
    EXPECT_FALSE(IsUTF8SignatureW(nullptr));
    EXPECT_FALSE(IsUTF8SignatureW(u""));
    EXPECT_FALSE(IsUTF8SignatureW(one_unit));
    EXPECT_TRUE(IsUTF8SignatureW(marked));
    EXPECT_FALSE(IsUTF8SignatureW(other));
}

// Feeds utf8.txt to a fresh validator in pieces of each size. Sizes such as 2, 5 or 17 cut
// multibyte sequences between Feed calls, so the validator has to carry an unfinished sequence
// from one call to the next. Multibyte reports that at least one multibyte sequence was seen.
TEST(UTF8Checks, ValidatorAcceptsSequencesSplitAnywhere) {
    const Bytes text = ReadAll(fs::path(CV_FIXTURES_DIR) / "encodings" / "utf8.txt");
    for (size_t piece : {1, 2, 3, 5, 17, 33}) {
        TUTF8Validator v;
        for (size_t i = 0; i < text.size(); i += piece)
            ASSERT_TRUE(v.Feed(text.data() + i, std::min(piece, text.size() - i))) << piece;
        EXPECT_TRUE(v.Finish()) << piece;
        EXPECT_TRUE(v.Multibyte());
    }
    // lead is a three-byte sequence missing its last byte, end supplies that byte, and bad is an
    // ASCII byte where a continuation byte is due.
    const uint8_t lead[] = {0xE2, 0x82}, end[] = {0xAC}, bad[] = {0x41};
    TUTF8Validator cut;
    EXPECT_TRUE(cut.Feed(lead, 2));
    // Finish on an unfinished sequence returns false without ending the validator: once the
    // missing byte is fed, Finish succeeds.
    EXPECT_FALSE(cut.Finish());  // left unfinished
    EXPECT_TRUE(cut.Feed(end, 1));
    EXPECT_TRUE(cut.Finish());
    TUTF8Validator broken;
    EXPECT_TRUE(broken.Feed(lead, 2));
    // After a Feed fails, the validator stays failed. Even the byte that would have completed the
    // old sequence is then refused.
    EXPECT_FALSE(broken.Feed(bad, 1));
    EXPECT_TRUE(broken.Failed());
    EXPECT_FALSE(broken.Feed(end, 1));
}

// The whole-text check and decoder (which take 16 bytes at a time where they
// can) against the platform's strict UTF-8 decoder.
std::string AgreesWithPlatform(const std::string& s) {
    // Returns "" when all agree. Otherwise it names the first part that differs from
    // MultiByteToWideChar: "check" for IsWellFormedUTF8, "decoder" for the sign of
    // DecodeWellFormedUTF8's result, "text" for the decoded units.
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so s.size() units always hold
    // want. got has one unit more.
    std::u16string want(s.size(), u'\0'), got(s.size() + 1, u'\0');
    // With MB_ERR_INVALID_CHARS, MultiByteToWideChar returns 0 for malformed input. A zero-length
    // call also returns 0, so the empty string is handled apart and counted as valid.
    const int32_t units =
        s.empty() ? 0
                  : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(),
                                        static_cast<int32_t>(s.size()), want.data(),
                                        static_cast<int32_t>(want.size()));
    const bool valid = s.empty() || units > 0;
    // On failure units is 0, so want ends up empty.
    want.resize(static_cast<size_t>(units));
    if (IsWellFormedUTF8(p, s.size()) != valid) return "check";
    // A negative result means malformed input; otherwise it is the number of units written to got.
    const int64_t decoded = DecodeWellFormedUTF8(p, s.size(), got.data());
    if ((decoded >= 0) != valid) return "decoder";
    if (valid && got.substr(0, static_cast<size_t>(decoded)) != want) return "text";
    return "";
}

TEST(UTF8Checks, AgreeWithThePlatformDecoder) {
    // The tail adds two-byte and three-byte sequences after the fixture's text. Prefixing 0 to 15
    // 'a's puts every sequence at every offset within a 16-byte block.
    const std::string sample = U8(kMultilingual) + "\xC3\x81x\xC3\x8D\xD1\x82\xE2\x82\xAC.";
    // Every alignment, whole and cut off near the end.
    for (size_t shift = 0; shift < 16; ++shift) {
        const std::string text = std::string(shift, 'a') + sample;
        // cut runs over the last 24 lengths, ending inside the tail's multibyte sequences and at
        // its end. The sample is longer than 24 bytes, so the subtraction cannot wrap.
        for (size_t cut = text.size() - 24; cut <= text.size(); ++cut)
            EXPECT_EQ(AgreesWithPlatform(text.substr(0, cut)), "") << shift << " " << cut;
    }
    // Each byte replaced by bytes that end, start, break or change sequences,
    // at every alignment.
    const char replacements[] = {'\x00', 'A',    '\x80', '\xBF', '\xC0', '\xC1', '\xC2', '\xDF',
                                 '\xE0', '\xED', '\xEF', '\xF0', '\xF4', '\xF5', '\xFF'};
    // Every disagreement is counted, but only the first five are reported.
    int disagreements = 0;
    for (size_t shift = 0; shift < 16; ++shift) {
        const std::string text = std::string(shift, 'a') + sample;
        // Starting at shift means only the sample's bytes are replaced, never the 'a' padding.
        for (size_t at = shift; at < text.size(); ++at) {
            for (char r : replacements) {
                std::string changed = text;
                changed[at] = r;
                const std::string differs = AgreesWithPlatform(changed);
                if (!differs.empty() && ++disagreements <= 5)
                    ADD_FAILURE() << differs << ": byte " << at << " := " << int(uint8_t(r));
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}

// ---- what a buffer holds ----

TEST(FileBufferType, HeadsMarksAndContents) {
    struct Case {
        const char* what;
        Bytes bytes;
        TFileContentsSet quick, thorough;
    };
    // A default-constructed set, with no members.
    const TFileContentsSet none;
    // In these cases a buffer of three bytes is never classified. Marked UTF-8 gives {8_bit, UTF8}
    // on a quick look and {UTF8} on a thorough one, even with a bad byte after the mark. FF FE
    // with an odd length is 16-bit to the quick look and 8-bit to the thorough one.
    const Case cases[] = {
        {"3 bytes", B("abc"), none, none},
        {"storage head", {0xD0, 0xCF, 0x11, 0xE0, 0xFF, 0xFE}, Set({fc_Storage}),
         Set({fc_Storage})},
        {"early word head", {0xDB, 0xA5, 0x2D, 0x00, 0x41, 0x00}, Set({fc_early_Word}),
         Set({fc_early_Word})},
        {"zip head", {0x50, 0x4B, 0x03, 0x04, 0x14, 0x00}, Set({fc_Zip}), Set({fc_Zip})},
        {"marked UTF-8", B("\xEF\xBB\xBF" "caf\xC3\xA9"), Set({fc_8_bit, fc_UTF8}),
         Set({fc_UTF8})},
        {"marked UTF-8 with a bad byte", B("\xEF\xBB\xBF" "caf\xE9"), Set({fc_8_bit, fc_UTF8}),
         Set({fc_UTF8})},
        {"7-bit", B("plain text."), Set({fc_8_bit}), Set({fc_8_bit})},
        {"caf C3 A9", B("caf\xC3\xA9"), Set({fc_8_bit}), Set({fc_UTF8})},
        {"caf E9 21", B("caf\xE9!"), Set({fc_8_bit}), Set({fc_8_bit})},
        {"continuations 81 8D 8F 90 9D", B("x\xC3\x81\xC3\x8D\xC3\x8F\xC3\x90\xC3\x9D"),
         Set({fc_8_bit}), Set({fc_UTF8})},
        {"encoded surrogate", B("ab\xED\xA0\x80" "cd"), Set({fc_8_bit}), Set({fc_8_bit})},
        {"good pair then a bad byte", B("caf\xC3\xA9 and caf\xE9"), Set({fc_8_bit}),
         Set({fc_8_bit})},
        {"cut off at the end", B("caf\xC3\xA9 \xE2\x82"), Set({fc_8_bit}), Set({fc_8_bit})},
        {"UTF-8 after a zero byte", B(std::string("ab\0caf\xC3\xA9", 8)), Set({fc_8_bit}),
         Set({fc_UTF8})},
        {"FF FE, odd", {0xFF, 0xFE, 0x41, 0x00, 0x42}, Set({fc_16_bit}), Set({fc_8_bit})},
        {"FF FE, even", {0xFF, 0xFE, 0x41, 0x00}, Set({fc_16_bit}), Set({fc_16_bit})},
        {"FE FF, even", {0xFE, 0xFF, 0x00, 0x41}, Set({fc_16_bit_reversed}),
         Set({fc_16_bit_reversed})},
        {"ASCII and zeros alternating", B(std::string("T\0e\0x\0t\0", 8)), Set({fc_8_bit}),
         Set({fc_16_bit})},
        {"UTF-16 BE unmarked", B(std::string("\0T\0e\0x\0t", 8)), Set({fc_8_bit}),
         Set({fc_8_bit})},
        {"8-bit text ending in a zero byte", B(std::string("Hello world\0", 12)),
         Set({fc_8_bit}), Set({fc_8_bit})},
        {"binary with zero units", B(std::string("\1\0\0\0\2\0\0\0", 8)), Set({fc_8_bit}),
         Set({fc_8_bit})},
    };
    for (const Case& c : cases) {
        const auto size = static_cast<int64_t>(c.bytes.size());
        // The third argument chooses the thorough look; each case is checked both ways.
        EXPECT_EQ(Show(FileBufferType(c.bytes.data(), false, size)), Show(c.quick)) << c.what;
        EXPECT_EQ(Show(FileBufferType(c.bytes.data(), true, size)), Show(c.thorough)) << c.what;
    }
    const uint8_t four[] = {0x61, 0x62, 0x63, 0x64};
    // A negative size or a null buffer gives the empty set, not an error.
    EXPECT_TRUE(FileBufferType(four, true, -1).Empty());
    EXPECT_TRUE(FileBufferType(nullptr, true, 4).Empty());
}

TEST(FileBufferType, ComparisonReadsTheSetsAsNumbers) {
    const TFileContentsSet none;
    // The results are -1, 0 or 1, following the numeric order of the sets' bits. Two sets with the
    // same members compare equal whatever order they were listed in.
    EXPECT_EQ(FileContentsComparison(Set({fc_8_bit}), Set({fc_UTF8})), -1);
    EXPECT_EQ(FileContentsComparison(Set({fc_UTF8}), Set({fc_8_bit})), 1);
    EXPECT_EQ(FileContentsComparison(none, none), 0);
    EXPECT_EQ(FileContentsComparison(Set({fc_8_bit, fc_UTF8}), Set({fc_16_bit})), -1);
    EXPECT_EQ(FileContentsComparison(Set({fc_16_bit_reversed}), Set({fc_Zip})), 1);
    EXPECT_EQ(FileContentsComparison(Set({fc_8_bit, fc_UTF8}), Set({fc_UTF8, fc_8_bit})), 0);
}

TEST(FileBufferType, StringIsInUnicode) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool unicode;
    };
    // Either mark makes a buffer of four or more bytes Unicode, whatever its length. Without a
    // mark, the length must be even and surrogates must come in pairs; three bytes are never
    // enough.
    const Case cases[] = {
        {"3 bytes", {0xFF, 0xFE, 0x41}, false},
        {"FF FE", {0xFF, 0xFE, 0x41, 0x00, 0x42}, true},  // either mark, any length
        {"FE FF", {0xFE, 0xFF, 0x00, 0x41}, true},
        {"ASCII and zeros", B(std::string("a\0b\0c\0", 6)), true},
        {"odd length", B(std::string("a\0b\0c", 5)), false},
        {"8-bit text", B("caf\xE9 au lait"), false},
        {"UTF-8 text", B("caf\xC3\xA9 au lait"), false},
        {"lone surrogate", B(std::string("a\0\0\xD8" "b\0", 6)), false},
        {"paired surrogates", B(std::string("a\0\x3D\xD8\x00\xDE" "b\0", 8)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringIsInUnicode(c.bytes.data(), static_cast<int64_t>(c.bytes.size())),
                  c.unicode)
            << c.what;
    // A null buffer gives false, not an error.
    EXPECT_FALSE(StringIsInUnicode(nullptr, 8));
}

// ---- the fixtures: classification and reading ----

struct FixtureCase {
    // One row per fixture. quick and thorough are what FileContentsType gives for each look,
    // in_unicode is TextFileInUnicode's answer, code_page is passed to the reader, and encoding,
    // marked and text are what reading reports.
    const char* file;
    TFileContentsSet quick, thorough;
    bool in_unicode;
    UINT code_page;  // to read 8-bit text with
    TTextEncoding encoding;
    bool marked;
    const std::u16string* text;
};

// utf8.txt is read with 1251 and still decodes as UTF-8, so the page matters only for 8-bit text.
// Unmarked UTF-16 LE is found only by the thorough look.
const FixtureCase kFixtures[] = {
    {"cp1252.txt", {fc_8_bit}, {fc_8_bit}, false, 1252, te_8_bit, false, &kWestern},
    {"cp1251.txt", {fc_8_bit}, {fc_8_bit}, false, 1251, te_8_bit, false, &kCyrillic},
    {"utf8.txt", {fc_8_bit}, {fc_UTF8}, false, 1251, te_UTF8, false, &kMultilingual},
    {"utf8_bom.txt", {fc_8_bit, fc_UTF8}, {fc_UTF8}, false, 1252, te_UTF8, true, &kMultilingual},
    {"utf16le_bom.txt", {fc_16_bit}, {fc_16_bit}, true, 1252, te_UTF16LE, true, &kMultilingual},
    {"utf16be_bom.txt", {fc_16_bit_reversed}, {fc_16_bit_reversed}, true, 1252, te_UTF16BE, true,
     &kMultilingual},
    {"utf16le.txt", {fc_8_bit}, {fc_16_bit}, true, 1252, te_UTF16LE, false, &kMultilingual},
};

// Each fixture is checked through its name and through its bytes, so FileContentsType and
// FileBufferType must agree on the same contents.
TEST(TextFixtures, ClassifiedFromTheirBytes) {
    for (const FixtureCase& c : kFixtures) {
        const std::u16string name = Fixture(c.file);
        EXPECT_EQ(Show(FileContentsType(name, false)), Show(c.quick)) << c.file;
        EXPECT_EQ(Show(FileContentsType(name, true)), Show(c.thorough)) << c.file;
        EXPECT_EQ(TextFileInUnicode(name), c.in_unicode) << c.file;
        const Bytes bytes = ReadAll(ToPath(name));
        EXPECT_EQ(Show(FileBufferType(bytes.data(), true, static_cast<int64_t>(bytes.size()))),
                  Show(c.thorough))
            << c.file;
    }
}

TEST(TextFixtures, ReadWithTheirRealEncoding) {
    // text and scratch are reused for every fixture, so each read has to replace what the previous
    // one left.
    std::u16string text;
    Bytes scratch;  // kept from file to file
    for (const FixtureCase& c : kFixtures) {
        const TTextDecoding d = ReadUndeclaredTextFile(Fixture(c.file), text, scratch, c.code_page);
        EXPECT_EQ(U8(text), U8(*c.text)) << c.file;
        EXPECT_EQ(d.encoding, c.encoding) << c.file;
        EXPECT_EQ(d.marked, c.marked) << c.file;
        EXPECT_FALSE(d.replaced) << c.file;
        // code_page reports the page used for 8-bit text and 0 for every other encoding.
        EXPECT_EQ(d.code_page, c.encoding == te_8_bit ? c.code_page : 0u) << c.file;
    }
}

// TextFileContents takes no page and uses the ANSI code page, which is set for one fixture at a
// time. It ends every line with CRLF, and the expected texts already end that way, so they compare
// whole.
TEST(TextFixtures, TextFileContentsInTheDefaultCodePage) {
    for (const FixtureCase& c : kFixtures) {
        AnsiCodePage page(c.code_page);
        EXPECT_EQ(U8(TextFileContents(Fixture(c.file))), U8(*c.text)) << c.file;
    }
}

// ---- reading bytes of undeclared encoding ----

TEST(DecodeUndeclaredText, EncodingFoundFromTheRawBytes) {
    struct Case {
        const char* what;
        Bytes bytes;
        UINT code_page;
        std::u16string text;
        TTextEncoding encoding;
        bool marked, replaced;
    };
    // An unmarked text with any malformed UTF-8 is read entirely through the code page. In the
    // cut-off case, the well-formed C3 A9 therefore also becomes two characters. A marked text
    // stays UTF-8, its bad bytes become U+FFFD, and replaced is set.
    const Case cases[] = {
        {"empty", {}, 1252, u"", te_8_bit, false, false},
        // Continuation bytes that Windows-1252 leaves undefined decode as UTF-8.
        {"continuations 81 8D 8F 90 9D", B("\xC3\x81\xC3\x8D\xC3\x8F\xC3\x90\xC3\x9D"), 1252,
         u"ÁÍÏÐÝ", te_UTF8, false, false},
        {"unmarked, cut off at the end", B("caf\xC3\xA9 \xE2\x82"), 1252,
         u"caf\u00C3\u00A9 \u00E2\u201A", te_8_bit, false, false},
        {"marked, cut off at the end", B("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82"), 1252,
         u"café \uFFFD", te_UTF8, true, true},
        {"marked, a bad byte", B("\xEF\xBB\xBF" "a\xFF" "b"), 1252, u"a\uFFFDb", te_UTF8, true,
         true},
        {"unmarked encoded surrogate", B("a\xED\xA0\x80"), 1252, u"a\u00ED\u00A0\u20AC", te_8_bit,
         false, false},
        {"zero bytes kept", B(std::string("ab\0c\xC3\xA9", 6)), 1252, std::u16string(u"ab\0cé", 5),
         te_UTF8, false, false},
        {"only the mark", B("\xEF\xBB\xBF"), 1252, u"", te_UTF8, true, false},
        {"FF FE, odd", {0xFF, 0xFE, 0x41, 0x00, 0x42}, 1252, u"A\uFFFD", te_UTF16LE, true, true},
        {"FE FF", {0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC}, 1252, u"A€", te_UTF16BE, true, false},
        {"Shift-JIS", {0x93, 0xFA, 0x96, 0x7B}, 932, u"日本", te_8_bit, false, false},
        {"7-bit", B("plain"), 1251, u"plain", te_8_bit, false, false},
    };
    // Starting from "left over" shows that each decoding replaces the output rather than appending
    // to it.
    std::u16string text = u"left over";
    for (const Case& c : cases) {
        const TTextDecoding d = DecodeUndeclaredText(c.bytes.data(),
                                                     static_cast<int64_t>(c.bytes.size()),
                                                     c.code_page, text);
        EXPECT_EQ(U8(text), U8(c.text)) << c.what;
        // Units are also counted, so that the zero unit of "zero bytes kept" must be present.
        EXPECT_EQ(text.size(), c.text.size()) << c.what;
        EXPECT_EQ(d.encoding, c.encoding) << c.what;
        EXPECT_EQ(d.marked, c.marked) << c.what;
        EXPECT_EQ(d.replaced, c.replaced) << c.what;
    }
}

TEST(DecodeUndeclaredText, CodePages) {
    std::u16string text;
    const uint8_t e9[] = {0xE9};
    AnsiCodePage page(1251);
    // CP_ACP is resolved to the current ANSI page, and the resolved number 1251 is returned, not
    // CP_ACP. E9 in 1251 is й.
    EXPECT_EQ(DecodeUndeclaredText(e9, 1, CP_ACP, text).code_page, 1251u);
    EXPECT_EQ(text, u"й");
    // For page 12345 the call throws EConvertError instead of returning.
    EXPECT_THROW(DecodeUndeclaredText(e9, 1, 12345, text), EConvertError);
}

// A text cut before breaks and read piece by piece, the first piece through
// DecodeUndeclaredText and the others through DecodeTextPiece, reads as the
// whole text does, and a bad piece is decoded as its first piece's encoding says.
TEST(DecodeTextPiece, PiecesReadAsTheWholeText) {
    struct Case {
        const char* what;
        Bytes bytes;
        size_t cut;  // the second piece's first byte
        UINT code_page;
    };
    // Each cut falls between characters. In "UTF-8", the 6 bytes "caf\xC3\xA9 " make the first
    // piece, and the second starts at 'n'. In "marked UTF-8", the mark and "caf\xC3\xA9" are 8
    // bytes.
    const Case cases[] = {
        {"UTF-8", B("caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC\xF0\x9F\x98\x80 end"), 6, 1252},
        {"marked UTF-8", B("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC"), 8, 1252},
        {"UTF-16 LE", {0xFF, 0xFE, 0x41, 0x00, 0x20, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}, 4,
         1252},
        {"UTF-16 BE", {0xFE, 0xFF, 0x00, 0x41, 0x00, 0x20, 0x20, 0xAC}, 4, 1252},
        {"unmarked UTF-16 LE", {0x41, 0x00, 0x42, 0x00, 0x20, 0x00, 0x43, 0x00}, 4, 1252},
        {"8-bit", B("caf\xE9 na\xEFve"), 4, 1252},
        {"8-bit Cyrillic", B("\xE9\xF6 \xF3\xEA"), 2, 1251},
        {"7-bit", B("plain text"), 5, 1252},
    };
    for (const Case& c : cases) {
        std::u16string whole, first, rest;
        const TTextDecoding w = DecodeUndeclaredText(
            c.bytes.data(), static_cast<int64_t>(c.bytes.size()), c.code_page, whole);
        // The first piece is decoded on its own, so its encoding comes from its bytes alone.
        const TTextDecoding f = DecodeUndeclaredText(c.bytes.data(), static_cast<int64_t>(c.cut),
                                                     c.code_page, first);
        const TTextDecoding r = DecodeTextPiece(
            c.bytes.data() + c.cut, static_cast<int64_t>(c.bytes.size() - c.cut), f, rest);
        EXPECT_EQ(U8(first + rest), U8(whole)) << c.what;
        EXPECT_EQ(first.size() + rest.size(), whole.size()) << c.what;
        // The rest is decoded in the encoding recorded in f. That may differ from the whole text's
        // encoding only when the whole text reads as 8-bit.
        EXPECT_EQ(r.encoding, w.encoding == te_8_bit ? f.encoding : w.encoding) << c.what;
        // A mark is reported only for a first piece, never by DecodeTextPiece.
        EXPECT_FALSE(r.marked) << c.what;
        EXPECT_FALSE(r.replaced) << c.what;
    }

    // Bad pieces: malformed UTF-8 and an odd UTF-16 byte become U+FFFD, as
    // in a whole text of that encoding; an empty piece is empty.
    struct Bad {
        const char* what;
        TTextEncoding encoding;
        Bytes bytes;
        std::u16string text;
        bool replaced;
    };
    // With te_8_bit, a piece that is well-formed UTF-8 decodes as UTF-8, and any other piece goes
    // through the code page; the reported encoding stays te_8_bit either way.
    const Bad bad[] = {
        {"UTF-8, a bad byte", te_UTF8, B("a\xFF" "b"), u"a\uFFFDb", true},
        {"UTF-8, cut off", te_UTF8, B("caf\xC3"), u"caf\uFFFD", true},
        {"UTF-16 LE, odd", te_UTF16LE, {0x41, 0x00, 0x42}, u"A\uFFFD", true},
        {"UTF-16 BE", te_UTF16BE, {0x00, 0x41, 0x20, 0xAC}, u"A€", false},
        {"8-bit, not UTF-8", te_8_bit, B("\xE9t\xE9"), u"été", false},
        {"8-bit, UTF-8 after 7-bit", te_8_bit, B("\xC3\xA9t\xC3\xA9"), u"été", false},
        {"empty", te_UTF8, {}, u"", false},
    };
    std::u16string text = u"left over";
    for (const Bad& c : bad) {
        // first is built by hand with marked set, to show DecodeTextPiece reports marked false
        // regardless. A code page is given only for 8-bit.
        TTextDecoding first;
        first.encoding = c.encoding;
        first.marked = true;
        first.code_page = c.encoding == te_8_bit ? 1252 : 0;
        const TTextDecoding d =
            DecodeTextPiece(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), first, text);
        EXPECT_EQ(U8(text), U8(c.text)) << c.what;
        EXPECT_EQ(d.encoding, c.encoding) << c.what;
        EXPECT_EQ(d.replaced, c.replaced) << c.what;
        EXPECT_FALSE(d.marked) << c.what;
    }
}

// ---- the dodgy string list ----

TEST(PossiblyDodgyTextStringlist, SplitsIntoLines) {
    struct Case {
        std::u16string text, line_break;
        std::vector<std::u16string> lines;
    };
    // With the default break, CR, LF and CRLF each end a line, and a final break adds no empty
    // line. The trailing "\n\r" ends "b" and then an empty line. With "||" only that string
    // splits, so CRLF stays inside a line.
    const Case cases[] = {
        {u"a\r\nb\rc\nd", u"\r\n", {u"a", u"b", u"c", u"d"}},
        {u"a\r\n", u"\r\n", {u"a"}},
        {u"a\r\n\r\nb\n\r", u"\r\n", {u"a", u"", u"b", u""}},
        {std::u16string(u"a\nb\0c\nd", 7), u"\r\n", {u"a", u"b"}},  // a zero unit ends the text
        {u"", u"\r\n", {}},
        {u"a||b\r\nc||", u"||", {u"a", u"b\r\nc"}},
    };
    for (const Case& c : cases) {
        TPossiblyDodgyTextStringlist list;
        // "old" is added first, so each case also shows that SetTextStr drops the earlier lines.
        list.Add(u"old");
        list.SetLineBreak(c.line_break);
        list.SetTextStr(c.text);
        std::vector<std::u16string> got;
        for (int32_t i = 0; i < list.Count(); ++i) got.push_back(list[i]);
        EXPECT_EQ(got, c.lines) << U8(c.text);
    }
}

// SignedUTF8 reflects only the most recent LoadFromFile, and TextDecoding() gives that load's
// decoding. Text() ends every line with CRLF, so "ab" comes back as "ab\r\n". A missing file
// throws EFOpenError.
TEST_F(TextFileDirTest, DodgyListRemembersTheUTF8Mark) {
    TPossiblyDodgyTextStringlist list;
    EXPECT_FALSE(list.SignedUTF8);
    list.LoadFromFile(Fixture("utf8_bom.txt"));
    EXPECT_TRUE(list.SignedUTF8);
    ASSERT_EQ(list.Count(), 4);
    // Index 1 is the fixture's second line; the mark is not part of any line.
    EXPECT_EQ(U8(list[1]), "Café crème — naïve façade, Straße, œuvre.");

    WriteAll(At("two.txt"), B("ab"));
    list.LoadFromFile(Name("two.txt"));
    EXPECT_FALSE(list.SignedUTF8);  // about the last file loaded
    EXPECT_EQ(list.Text(), u"ab\r\n");

    list.LoadFromFile(Fixture("utf8.txt"));
    EXPECT_FALSE(list.SignedUTF8);
    EXPECT_EQ(list.TextDecoding().encoding, te_UTF8);
    EXPECT_THROW(list.LoadFromFile(Name("missing.txt")), EFOpenError);
}

TEST_F(TextFileDirTest, TextFileContentsJoinsLinesWithCRLF) {
    // A missing file gives an empty text here, whereas the list's LoadFromFile throws.
    EXPECT_EQ(TextFileContents(Name("missing.txt")), u"");
    WriteAll(At("lf.txt"), B("one\ntwo\rthree"));
    EXPECT_EQ(TextFileContents(Name("lf.txt")), u"one\r\ntwo\r\nthree\r\n");
    WriteAll(At("empty.txt"), {});
    // An empty file gives no line, so no CRLF is added.
    EXPECT_EQ(TextFileContents(Name("empty.txt")), u"");
}

// Buffers kept from file to file (bytes that are not zero-filled where they
// grow, text whose storage is reused) give each file exactly: a long file,
// a short one, then long ones again, in UTF-8, odd-length UTF-16 and 8-bit
// text, beyond the size from which large pages are asked for.
TEST_F(TextFileDirTest, ReusedBuffersHoldEachFileExactly) {
    // big is odd and passes kLargeBufferBytes. The two bytes at 7 and 8 decode to one character,
    // so utf8_text has big - 1 units.
    const size_t big = kLargeBufferBytes + 4096 + 3;
    Bytes utf8(big, 'a');
    utf8[7] = 0xC3;
    utf8[8] = 0xA9;  // e acute
    Bytes utf16 = {0xFF, 0xFE, 'h', 0, 'i', 0, 'x'};  // an odd last byte
    Bytes latin(big / 2, 'b');
    latin[1] = 0xE9;  // e acute in 1252, not UTF-8
    std::u16string utf8_text(big - 1, u'a');
    utf8_text.replace(7, 1, u"é");
    std::u16string latin_text(big / 2, u'b');
    latin_text[1] = u'é';
    struct Case {
        const char* file;
        const Bytes* bytes;
        std::u16string text;
    };
    const Case cases[] = {{"long.txt", &utf8, utf8_text},
                          {"short.txt", &utf16, u"hi\uFFFD"},
                          {"middle.txt", &latin, latin_text},
                          {"long2.txt", &utf8, utf8_text}};
    // Both a TFileBytes and a plain vector are accepted as the byte buffer. std::equal is given
    // both ranges, so a buffer left longer than the file fails.
    TFileBytes bytes;
    std::vector<uint8_t> plain_bytes;
    std::u16string text;
    for (const Case& c : cases) {
        WriteAll(At(c.file), *c.bytes);
        ReadUndeclaredTextFile(Name(c.file), text, bytes, 1252);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), c.bytes->begin(), c.bytes->end()))
            << c.file;
        // EXPECT_TRUE is used rather than EXPECT_EQ, so a failure prints the unit count instead of
        // two very long texts.
        EXPECT_TRUE(text == c.text) << c.file << ": " << text.size() << " units";
        ReadUndeclaredTextFile(Name(c.file), text, plain_bytes, 1252);
        EXPECT_EQ(plain_bytes, *c.bytes) << c.file;
        EXPECT_TRUE(text == c.text) << c.file;
    }
    // The single line of long.txt comes back with one CRLF after it.
    EXPECT_TRUE(TextFileContents(Name("long.txt")) == utf8_text + u"\r\n");
}

// ---- classifying files read in pieces ----

TEST_F(TextFileDirTest, ThoroughLookAtLargeFilesMatchesTheBuffer) {
    // Past the size read at a time, with a sequence across the piece boundary.
    Bytes utf8(3 << 19, 'a');
    // 3 << 19 is 1572864 bytes. The pair at (1 << 20) - 1 and 1 << 20 straddles the 1048576-byte
    // mark. In late_bad, an E9 ten bytes before the end means the thorough look must read to the
    // end to see that the file is not UTF-8.
    utf8[(1 << 20) - 1] = 0xC3;
    utf8[1 << 20] = 0xA9;
    Bytes late_bad = utf8;
    late_bad[(3 << 19) - 10] = 0xE9;
    struct Case {
        const char* file;
        const Bytes* bytes;
        TFileContentsSet thorough;
    };
    const Case cases[] = {{"utf8.txt", &utf8, Set({fc_UTF8})},
                          {"late_bad.txt", &late_bad, Set({fc_8_bit})}};
    for (const Case& c : cases) {
        WriteAll(At(c.file), *c.bytes);
        EXPECT_EQ(Show(FileContentsType(Name(c.file), true)), Show(c.thorough)) << c.file;
        EXPECT_EQ(Show(FileBufferType(c.bytes->data(), true,
                                      static_cast<int64_t>(c.bytes->size()))),
                  Show(c.thorough))
            << c.file;
    }
    // A three-byte file gives the empty set and is not Unicode. A missing file throws EFOpenError
    // from both calls.
    WriteAll(At("short.txt"), B("abc"));
    EXPECT_TRUE(FileContentsType(Name("short.txt"), true).Empty());
    EXPECT_FALSE(TextFileInUnicode(Name("short.txt")));
    EXPECT_THROW(FileContentsType(Name("missing.txt"), true), EFOpenError);
    EXPECT_THROW(TextFileInUnicode(Name("missing.txt")), EFOpenError);
}

// A file of the kernel's states a page and holds a few bytes: the bytes it
// holds count, and a thorough look classifies them. A file on a disk holds
// what it states, also when it shrinks between two looks.
TEST_F(TextFileDirTest, TheBytesAFileHoldsWhenItsStatedSizeIsABound) {
    // "the cat sat\n" is 12 bytes, the held count expected for the disk file.
    WriteAll(At("disk.txt"), B("the cat sat\n"));
    struct Case {
        fs::path file;
        int64_t held;  // -1: the bytes read from it
    };
    std::vector<Case> cases = {{At("disk.txt"), 12}};
    const fs::path kernel_file = "/sys/class/net/lo/operstate";
    std::error_code ec;
    // The kernel's file is tried only where it exists and states a larger size than the bytes read
    // from it. Otherwise a note is printed and only the disk file is checked.
    if (fs::is_regular_file(kernel_file, ec) && fs::file_size(kernel_file, ec) > ReadAll(kernel_file).size())
        cases.push_back({kernel_file, -1});
    else
        std::printf("no %s stating more than it holds: the kernel's case is not tried\n", kernel_file.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const Bytes bytes = ReadAll(c.file);
        TFileStream file(FromPath(c.file), fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(TextBytesHeld(file), c.held < 0 ? static_cast<int64_t>(bytes.size()) : c.held);
        // Only files of four bytes or more are classified; shorter ones get the empty set, as
        // short.txt shows.
        if (bytes.size() >= 4) {
            EXPECT_EQ(Show(FileContentsType(FromPath(c.file), true)), Show(Set({fc_8_bit})));
        }
    }
    TFileStream file(Name("disk.txt"), fmOpenRead | fmShareDenyNone);
    // The file is shrunk after being opened, and TextBytesHeld gives the new size, 4, not the size
    // at opening.
    fs::resize_file(At("disk.txt"), 4);
    EXPECT_EQ(TextBytesHeld(file), 4);
}

// The step of a file's times: two seconds where both fall on a whole second
// (a file system that keeps whole seconds, or FAT's two), else the system
// clock's tick, well under a second.
TEST(TextFileStamps, TheStepOfAFilesTimes) {
    constexpr int64_t kSecond = 1000000000;
    // The second and third values are the two times. 5 s and 7 s both fall on whole seconds, so
    // the step is 2 s.
    EXPECT_EQ(StampTimeStep({10, 5 * kSecond, 7 * kSecond, 1}), 2 * kSecond);
    for (const TFileStamp& stamp : {TFileStamp{10, 5 * kSecond, 7 * kSecond + 4000000, 1},
                                    TFileStamp{10, 5 * kSecond + 1, 7 * kSecond, 1}}) {
        // Moving either time off a whole second gives a step that is only bounded, between 1 ms
        // and 1 s.
        EXPECT_GE(StampTimeStep(stamp), kSecond / 1000);
        EXPECT_LT(StampTimeStep(stamp), kSecond);
    }
}

// When a text read whole is looked at once more: at the end of the step of
// its times when its change lies within the last step before now, at once
// when its change time lies ahead of now, not at all when it lies a step or
// more before now.
TEST(TextFileStamps, WhenATextIsLookedAtAgain) {
    constexpr int64_t kSecond = 1000000000;
    constexpr int64_t kDay = 86400 * kSecond;
    // Change time 7 s and step 2 s give the windows below: before 7 s the answer is now, from 7 s
    // up to 9 s it is 9 s, and from 9 s on there is none. For example, now = 8 s gives 9 s.
    const TFileStamp whole_seconds{10, 5 * kSecond, 7 * kSecond, 1};  // a step of 2 s
    const struct {
        int64_t now;
        std::optional<int64_t> when;
    } cases[] = {
        {7 * kSecond - kDay, 7 * kSecond - kDay},  // a day ahead of the clock
        {7 * kSecond - 1, 7 * kSecond - 1},
        {7 * kSecond, 9 * kSecond},  // changed just now
        {8 * kSecond, 9 * kSecond},
        {9 * kSecond - 1, 9 * kSecond},
        {9 * kSecond, std::nullopt},  // a step before now
        {7 * kSecond + kDay, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WhenToLookAgain(whole_seconds, c.now), c.when) << c.now;
    const TFileStamp fine{10, 5 * kSecond, 7 * kSecond + 4000000, 1};
    // The same rule holds for a fine step: at the change time, look again one step later; with a
    // change a day ahead of now, look at once.
    EXPECT_EQ(WhenToLookAgain(fine, fine.changed_ns), fine.changed_ns + StampTimeStep(fine));
    EXPECT_EQ(WhenToLookAgain(fine, fine.changed_ns - kDay), fine.changed_ns - kDay);
}

// ---- converting in place ----

TEST_F(TextFileDirTest, ConvertDecodesWithTheRealEncodingAndKeepsTheOriginal) {
    struct Case {
        const char* file;
        LCID locale;
        const std::u16string* text;
    };
    // Each fixture is converted with a locale whose page fits its 8-bit text. UTF-8 files convert
    // the same whatever the locale.
    const Case cases[] = {
        {"cp1252.txt", kEnglishUS, &kWestern},
        {"cp1251.txt", kRussian, &kCyrillic},
        {"utf8.txt", kRussian, &kMultilingual},  // UTF-8, whatever the locale
        {"utf8_bom.txt", kEnglishUS, &kMultilingual},
    };
    for (const Case& c : cases) {
        // The fixture is copied first, because the conversion rewrites the file and writes
        // name.original beside it.
        const fs::path file = CopyOf(c.file);
        const Bytes original = ReadAll(file);
        ASSERT_TRUE(ConvertATextFileAnsiToUTF16(FromPath(file), c.locale)) << c.file;
        EXPECT_EQ(ReadAll(file), MarkedUTF16(*c.text)) << c.file;
        fs::path backup = file;
        backup += ".original";
        EXPECT_EQ(ReadAll(backup), original) << c.file;
        // Converted once: a second call finds UTF-16 and changes nothing.
        EXPECT_TRUE(ConvertATextFileAnsiToUTF16(FromPath(file), c.locale)) << c.file;
        EXPECT_EQ(ReadAll(file), MarkedUTF16(*c.text)) << c.file;
        EXPECT_EQ(ReadAll(backup), original) << c.file;
    }
}

TEST_F(TextFileDirTest, ConvertKeepsZeroBytesAndLineEnds) {
    // The zero byte and the lone LF are kept as they are, with no CRLF added; E9 becomes é. 8
    // bytes give 8 units.
    WriteAll(At("z.txt"), B(std::string("ab\0cd\xE9\nx", 8)));
    ASSERT_TRUE(ConvertATextFileAnsiToUTF16(Name("z.txt"), kEnglishUS));
    EXPECT_EQ(ReadAll(At("z.txt")), MarkedUTF16(std::u16string(u"ab\0cdé\nx", 8)));
}

TEST_F(TextFileDirTest, ConvertLeavesUTF16AndOtherFilesAlone) {
    struct Case {
        const char* file;
        Bytes bytes;
        bool result;
    };
    // UTF-16 files, marked or unmarked and even the mark alone, give true unchanged. Zip and
    // storage heads, and malformed marked UTF-8, give false unchanged. No case leaves a backup.
    const Case cases[] = {
        {"le.txt", ReadAll(ToPath(Fixture("utf16le_bom.txt"))), true},
        {"be.txt", ReadAll(ToPath(Fixture("utf16be_bom.txt"))), true},
        {"unmarked.txt", ReadAll(ToPath(Fixture("utf16le.txt"))), true},
        {"only_mark.txt", {0xFF, 0xFE}, true},
        {"archive.zip", {0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0xE9}, false},
        {"doc.doc", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1}, false},
        // Malformed UTF-8 would not convert exactly.
        {"marked_malformed.txt", B("\xEF\xBB\xBF" "caf\xE9"), false},
    };
    for (const Case& c : cases) {
        WriteAll(At(c.file), c.bytes);
        EXPECT_EQ(ConvertATextFileAnsiToUTF16(Name(c.file), kEnglishUS), c.result) << c.file;
        EXPECT_EQ(ReadAll(At(c.file)), c.bytes) << c.file;
        EXPECT_FALSE(fs::exists(At(std::string(c.file) + ".original"))) << c.file;
    }
    // A missing file gives false and is not created.
    EXPECT_FALSE(ConvertATextFileAnsiToUTF16(Name("missing.txt"), kEnglishUS));
    EXPECT_FALSE(fs::exists(At("missing.txt")));
}

TEST_F(TextFileDirTest, ConvertFailureLeavesTheOriginal) {
    // A .original that already exists and differs makes the call fail, and both files stay as they
    // were.
    const Bytes original = B("caf\xE9\r\n");
    // An older, different original is never replaced.
    WriteAll(At("a.txt"), original);
    WriteAll(At("a.txt.original"), B("older"));
    EXPECT_FALSE(ConvertATextFileAnsiToUTF16(Name("a.txt"), kEnglishUS));
    EXPECT_EQ(ReadAll(At("a.txt")), original);
    EXPECT_EQ(ReadAll(At("a.txt.original")), B("older"));

    // A byte that the locale's code page (1253) has no character for.
    WriteAll(At("greek.txt"), B("\xE1\xE2 \xFF"));
    EXPECT_FALSE(ConvertATextFileAnsiToUTF16(Name("greek.txt"), kGreek));
    EXPECT_EQ(ReadAll(At("greek.txt")), B("\xE1\xE2 \xFF"));
    EXPECT_FALSE(fs::exists(At("greek.txt.original")));

    // The converted text cannot be written (a name so long that no temporary
    // file can be made beside it): the original stays, and no backup is left.
    const std::string long_name = std::string(241, 'b') + ".txt";
    WriteAll(At(long_name), original);
    EXPECT_FALSE(ConvertATextFileAnsiToUTF16(Name(long_name), kEnglishUS));
    EXPECT_EQ(ReadAll(At(long_name)), original);
    EXPECT_FALSE(fs::exists(At(long_name + ".original")));
}

TEST_F(TextFileDirTest, ConvertKeepsPermissionsAndFollowsLinks) {
    // Converting through a symlink rewrites the target and leaves the link a link. The backup is
    // named after the target, and both the target and the backup keep owner read and write only.
    WriteAll(At("p.txt"), B("caf\xE9"));
    fs::permissions(At("p.txt"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(At("p.txt"), At("link.txt"));
    ASSERT_TRUE(ConvertATextFileAnsiToUTF16(Name("link.txt"), kEnglishUS));
    EXPECT_TRUE(fs::is_symlink(At("link.txt")));
    EXPECT_EQ(ReadAll(At("p.txt")), MarkedUTF16(u"café"));
    EXPECT_EQ(ReadAll(At("p.txt.original")), B("caf\xE9"));
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(fs::status(At("p.txt")).permissions(), rw);
    EXPECT_EQ(fs::status(At("p.txt.original")).permissions(), rw);
}

// ---- writing UTF-16 files ----

TEST_F(TextFileDirTest, SavedTextAsStream) {
    // The file gets FF FE and the text's units, and the call returns true. Empty text returns
    // false and leaves the file unchanged. A name in a missing folder throws EStreamError.
    EXPECT_TRUE(SavedTextAsStream(u"ab", Name("s.txt")));
    EXPECT_EQ(ReadAll(At("s.txt")), (Bytes{0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00}));
    EXPECT_FALSE(SavedTextAsStream(u"", Name("s.txt")));
    EXPECT_EQ(ReadAll(At("s.txt")).size(), 6u);  // untouched
    EXPECT_THROW(SavedTextAsStream(u"x", Name("no/such/folder/s.txt")), EStreamError);
}

TEST_F(TextFileDirTest, AddToFileOfChar) {
    // The first write adds the mark. Later writes append units with no second mark, and an empty
    // text adds nothing to a file that exists.
    AddToFileOfChar(Name("log.txt"), u"ab");
    EXPECT_EQ(ReadAll(At("log.txt")), (Bytes{0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00}));
    AddToFileOfChar(Name("log.txt"), u"c");
    EXPECT_EQ(ReadAll(At("log.txt")), (Bytes{0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}));
    AddToFileOfChar(Name("log.txt"), u"");
    EXPECT_EQ(ReadAll(At("log.txt")).size(), 8u);

    // A new file given an empty text still gets the mark. An existing empty file gets the mark
    // before its first text.
    AddToFileOfChar(Name("new.txt"), u"");
    EXPECT_EQ(ReadAll(At("new.txt")), (Bytes{0xFF, 0xFE}));
    WriteAll(At("empty.txt"), {});
    AddToFileOfChar(Name("empty.txt"), u"d");
    EXPECT_EQ(ReadAll(At("empty.txt")), (Bytes{0xFF, 0xFE, 0x64, 0x00}));

    // An empty name does nothing and throws nothing; a name in a missing folder throws
    // EStreamError.
    AddToFileOfChar(u"", u"ignored");
    EXPECT_THROW(AddToFileOfChar(Name("no/such/folder/log.txt"), u"x"), EStreamError);
}
