// Scrambled text copies: the XOR passes and the built-in key, the scrambled
// string and file, refusals, and descrambling a file piece by piece.
//
// fixtures/encodings/scrambled.CVencrypted was made by an independent script
// (see the README there) from kFixtureText and kFixturePassword with the
// default built-in key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/files/file_utils.h"
#include "runtime/strings/WinGenOk.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The line is 74 UTF-16 units: 45 for the English clause with its semicolon and space, 24 for the
// Cyrillic sentence, one space, two for the emoji's surrogate pair and two for CRLF. Four copies
// plus the two leading units make 298 units, so the text runs past the 256-unit key block.
const std::u16string kFixtureLine =
    u"The quick brown fox jumps over the lazy dog; Съешь же ещё этих булок. 😀\r\n";
// Its first unit equals its key unit, its second is its key unit XOR 26: both
// are stored as they are. 298 units, so the key index starts again at 256.
const std::u16string kFixtureText =
    u"КС" + kFixtureLine + kFixtureLine + kFixtureLine + kFixtureLine;
const std::u16string kFixturePassword = u"Ключ7";

// Reads the whole file in binary mode. A file that cannot be opened yields an empty vector, so a
// size check on it fails instead of throwing.
Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The path is built under the directory named by CV_FIXTURES_DIR.
Bytes FixtureBytes() {
    return ReadAll(fs::path(CV_FIXTURES_DIR) / "encodings" / "scrambled.CVencrypted");
}

// n units, none of them 0 or 26, from all over the BMP.
std::u16string SampleText(size_t n) {
    std::u16string s;
    // Each unit is 0x20 plus (i * 7919) mod 0xD000, so every unit lies between 0x20 and 0xD01F.
    // That is above 0 and 26 and below the surrogate range, so each unit is a whole character. For
    // i = 1 the unit is 0x20 + 0x1EEF = 0x1F0F.
    for (size_t i = 0; i < n; ++i) s += static_cast<char16_t>(0x20 + (i * 7919) % 0xD000);
    return s;
}

std::u16string UnitsOf(const Bytes& b, size_t from) {
    // Units are copied in the host's byte order, from offset from to the end. An odd trailing byte
    // is dropped by the halving, and from must not exceed b.size().
    std::u16string s((b.size() - from) / 2, u'\0');
    std::memcpy(s.data(), b.data() + from, s.size() * 2);
    return s;
}

class ScramblingTest : public ::testing::Test {
protected:
    // WinGenOk_initialization puts the built-in key back to its default, as the first test checks.
    // This means a test that changes the key cannot affect the next one, and TearDown resets it
    // the same way.
    void SetUp() override {
        WinGenOk_initialization();
        // The folder name carries the process id and the test name, so concurrent runs and
        // separate tests never share files. Anything left there from an earlier run is removed
        // first.
        dir_ = fs::temp_directory_path() /
               ("cv_scrambling_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        WinGenOk_initialization();
    }
    // Turns a name inside the test folder into the UTF-16 form that the scrambling functions take.
    std::u16string Name(const std::string& name) const { return FromPath(dir_ / name); }

    fs::path dir_;
};

// ---- the XOR passes and the built-in key ----

TEST_F(ScramblingTest, BuiltInKeyIsASettingWithItsDefault) {
    EXPECT_EQ(nunca_muda_senhatory, Default_nunca_muda_senhatory);
    EXPECT_EQ(nunca_muda_senhatory.size(), 14u);
    // An empty key, a key with an embedded zero and a 51-unit key are all refused, and each
    // refusal leaves the setting at its default.
    EXPECT_FALSE(SetNuncaMudaSenhatory(u""));
    EXPECT_FALSE(SetNuncaMudaSenhatory(std::u16string(u"ab\0c", 4)));
    EXPECT_FALSE(SetNuncaMudaSenhatory(std::u16string(51, u'k')));
    EXPECT_EQ(nunca_muda_senhatory, Default_nunca_muda_senhatory);
    // IsItTokenpoolNuncaMuda takes no key argument: it scrambles in place with the current
    // setting, which is the one-unit key 'K' here.
    ASSERT_TRUE(SetNuncaMudaSenhatory(u"K"));
    char16_t s[] = u"AB";
    EXPECT_TRUE(IsItTokenpoolNuncaMuda(s));
    EXPECT_EQ(std::u16string(s), u"\x0A\x09");  // 'A'^'K', 'B'^'K'
    // Reinitialising restores the default that the test just changed.
    WinGenOk_initialization();
    EXPECT_EQ(nunca_muda_senhatory, Default_nunca_muda_senhatory);
}

TEST_F(ScramblingTest, XorScrambleWithKeyKeepsUnitsThatWouldBecome0Or26) {
    struct Case {
        std::u16string s, key, expected;
    } cases[] = {
        {u"ABC", u"k", u"\x2A\x29\x28"},
        {u"ABCD", u"k\x5B", u"\x2A\x19\x28\x1F"},      // key index wraps at the key's length
        {u"kqx", u"k", u"kq\x13"},                     // 'k'^'k' = 0, 'q'^'k' = 26: kept
        {u"\x1A", u"\x01", u"\x1B"},                   // U+001A goes out as 1B ...
    };
    // Each unit is XORed with key unit i mod key length, except that a unit whose result would be
    // 0 or 26 is left as it was. For example, 'q' is 0x71 and 0x71 ^ 0x6B = 0x1A, so 'q' stays.
    for (const Case& c : cases) {
        std::u16string s = c.s;
        EXPECT_TRUE(XorScrambleWithKey(s.data(), c.key.c_str()));
        EXPECT_EQ(s, c.expected) << std::string(c.s.begin(), c.s.end());
    }
    // ... but does not come back: 1B ^ 01 = 1A, so the unit stays 1B.
    std::u16string out = u"\x1B";
    // The return value is not checked here; only the resulting unit matters.
    XorScrambleWithKey(out.data(), u"\x01");
    EXPECT_EQ(out, u"\x1B");

    // An empty or null string counts as done. An empty or null key, or a block size of 0 for
    // StagedIsIt, is refused without touching the string.
    char16_t empty[] = u"";
    EXPECT_TRUE(XorScrambleWithKey(empty, u"k"));
    EXPECT_TRUE(XorScrambleWithKey(nullptr, u"k"));
    std::u16string s = u"AB";
    EXPECT_FALSE(XorScrambleWithKey(s.data(), u""));
    EXPECT_FALSE(XorScrambleWithKey(s.data(), nullptr));
    EXPECT_FALSE(StagedIsIt(s.data(), u"", 256));
    EXPECT_FALSE(StagedIsIt(s.data(), u"k", 0));
    EXPECT_EQ(s, u"AB");
}

TEST_F(ScramblingTest, StagedIsItStartsTheKeyAgainAtEachBlock) {
    // Key index (i mod 4) mod 3: 0 1 2 0 | 0 1 2 0 | 0.
    std::u16string s(9, u'\x0100');
    // With block size 4 and a three-unit key, unit 5 has index (5 mod 4) mod 3 = 1 and so gets key
    // unit 2. XORing 0x0100 with 1, 2 or 4 never gives 0 or 26, so every unit changes.
    ASSERT_TRUE(StagedIsIt(s.data(), u"\x01\x02\x04", 4));
    const int index[] = {0, 1, 2, 0, 0, 1, 2, 0, 0};
    const char16_t key[] = {1, 2, 4};
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i], 0x0100 ^ key[index[i]]) << i;

    // Counted form from any position gives the same units.
    const std::u16string text = SampleText(700);
    std::u16string whole = text;
    // The reference is the whole 700-unit text scrambled in 256-unit blocks. The starting points
    // below fall on both sides of the block edges at 256 and 512.
    StagedIsIt(whole.data(), u"pass", 256);
    for (size_t from : {1u, 3u, 255u, 256u, 257u, 511u, 699u}) {
        std::u16string part = text.substr(from);
        // StagedIsItAt scrambles a counted run of units as if it began at position from. The
        // result must equal exactly the units the whole pass produced there.
        ASSERT_TRUE(StagedIsItAt(part.data(), part.size(), static_cast<int64_t>(from), u"pass", 256));
        EXPECT_EQ(part, whole.substr(from)) << from;
    }
    // A negative starting position is refused.
    EXPECT_FALSE(StagedIsItAt(whole.data(), 1, -1, u"pass", 256));
}

// ---- the scrambled string ----

TEST_F(ScramblingTest, ScrambledStringOfAShortTextByHand) {
    // Header: 'k' ^ 'P' (the key's first unit) = 3B, then 50 FFFF units.
    // Text: 'A' ^ 'k' = 2A, 'B' ^ 'k' = 29.
    std::u16string expected = u"\x3B" + std::u16string(50, u'\xFFFF') + u"\x2A\x29";
    // Descrambling takes no password argument: it reads the password back from the header.
    EXPECT_EQ(TextFileContentsEsculhambado(u"AB", u"k"), expected);
    EXPECT_EQ(TextFileContentsDesculhambado(expected), u"AB");
}

TEST_F(ScramblingTest, RoundTripsOfTextsAndPasswords) {
    // In every case the header is 51 units: the scrambled password fills its first units and FFFF
    // fills the rest. With p = 14, units 0 to 13 hold the password and units 14 to 50 are FFFF.
    // With p = 60 the password is cut to 50 units, so unit 50 is the first FFFF.
    for (size_t n : {0u, 1u, 2u, 3u, 255u, 256u, 257u, 1000u}) {
        for (size_t p : {1u, 14u, 50u, 60u}) {
            const std::u16string text = SampleText(n);
            // The password is taken from the sample sequence starting at its fourth unit, so it is
            // not the same units as the start of the text.
            const std::u16string password = SampleText(p + 3).substr(3);
            const std::u16string s = TextFileContentsEsculhambado(text, password);
            ASSERT_EQ(s.size(), 51 + n);
            EXPECT_EQ(s[50], u'\xFFFF');
            EXPECT_EQ(s.find(u'\xFFFF'), std::min<size_t>(p, 50)) << "password units kept";
            EXPECT_EQ(TextFileContentsDesculhambado(s), text) << n << " " << p;
        }
    }
}

TEST_F(ScramblingTest, LongerPasswordsAreCutTo50Units) {
    // Password units past the 50th do not change the result.
    const std::u16string password = SampleText(60);
    const std::u16string text = SampleText(300);
    EXPECT_EQ(TextFileContentsEsculhambado(text, password),
              TextFileContentsEsculhambado(text, password.substr(0, 50)));
}

TEST_F(ScramblingTest, WhatWouldNotComeBackIsRefused) {
    const std::u16string key = Default_nunca_muda_senhatory;
    struct Case {
        std::u16string text, password;
        TScrambleRefusal refusal;
        int64_t position;
        std::u16string message;
    } cases[] = {
        {u"text", u"", sr_empty_password, -1, u"A scrambled copy needs a password."},
        {u"ab\x1A" u"cd", u"pw", sr_text_holds_substitute, 2,
         u"The text holds U+001A at character 3, which a scrambled copy cannot keep."},
        {std::u16string(u"ab\0c", 4), u"pw", sr_text_holds_zero, 2,
         u"The text holds U+0000 at character 3, which a scrambled copy cannot keep."},
        {u"text", u"p\x1A", sr_password_not_kept, -1,
         u"The password holds a character that a scrambled copy cannot keep."},
        {u"text", std::u16string(u"p\0q", 3), sr_password_not_kept, -1, {}},
        // Scrambles to FFFF, which ends the stored password.
        {u"text", std::u16string{u'p', static_cast<char16_t>(0xFFFF ^ key[1])},
         sr_password_not_kept, -1, {}},
    };
    // CheckScramblable reports the refusal with a zero-based position, or -1 when the refusal is
    // not about the text. The message counts characters from 1, so position 2 is reported as
    // character 3.
    for (const Case& c : cases) {
        const TScrambleCheck check = CheckScramblable(c.text, c.password);
        EXPECT_EQ(check.refusal, c.refusal);
        EXPECT_EQ(check.position, c.position);
        try {
            // Scrambling throws EScrambleError for every refused case. A case with no message
            // checks only the exception type.
            TextFileContentsEsculhambado(c.text, c.password);
            ADD_FAILURE() << "not refused";
        } catch (const EScrambleError& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
    }
    // A unit equal to its key unit is a different matter: it is kept and comes back.
    EXPECT_EQ(CheckScramblable(u"pp", u"p").refusal, sr_none);
    EXPECT_EQ(TextFileContentsDesculhambado(TextFileContentsEsculhambado(u"pp", u"p")), u"pp");
}

TEST_F(ScramblingTest, MalformedScrambledStringsFail) {
    // 50 units are shorter than the 51-unit header. 53 FFFF units start the header with FFFF, so
    // no password is stored, and 53 zero units fail as well.
    EXPECT_THROW(TextFileContentsDesculhambado(std::u16string(50, u'\xFFFF')), EScrambleError);
    EXPECT_THROW(TextFileContentsDesculhambado(std::u16string(53, u'\xFFFF')), EScrambleError);
    EXPECT_THROW(TextFileContentsDesculhambado(std::u16string(53, u'\0')), EScrambleError);
    // An empty text still gets the full header, and that header alone descrambles to the empty
    // text.
    const std::u16string header = TextFileContentsEsculhambado(u"", u"pw");
    EXPECT_EQ(header.size(), 51u);
    EXPECT_EQ(TextFileContentsDesculhambado(header), u"");
}

// ---- scrambled files ----

TEST_F(ScramblingTest, TheFixtureIsWrittenByteForByte) {
    const Bytes fixture = FixtureBytes();
    // A file is a two-byte mark, the 51-unit header (102 bytes) and two bytes per text unit. For
    // the fixture that is 2 + 102 + 2 * 298 = 700 bytes.
    ASSERT_EQ(fixture.size(), 104 + 2 * kFixtureText.size());
    const std::u16string name = Name("copy.CVencrypted");
    SaveScrambledTextFile(kFixtureText, kFixturePassword, name);
    EXPECT_EQ(ReadAll(ToPath(name)), fixture);
    EXPECT_EQ(ReadScrambledTextFile(name), kFixtureText);
    EXPECT_EQ(ScrambledFilePassword(fixture.data(), fixture.size()), kFixturePassword);
    // Skipping the two-byte mark leaves exactly the scrambled string that
    // TextFileContentsDesculhambado reads.
    EXPECT_EQ(TextFileContentsDesculhambado(UnitsOf(fixture, 2)), kFixtureText);
}

TEST_F(ScramblingTest, FilesOfNoneOneAndManyCharacters) {
    for (const std::u16string& text : {std::u16string(), std::u16string(u"x"), SampleText(600)}) {
        const std::u16string name = Name("t.html.CVencrypted");
        SaveScrambledTextFile(text, u"secret", name);
        // The files are 104, 106 and 1304 bytes for 0, 1 and 600 units.
        EXPECT_EQ(fs::file_size(ToPath(name)), 104 + 2 * text.size());
        EXPECT_EQ(ReadScrambledTextFile(name), text) << text.size();
    }
}

TEST_F(ScramblingTest, ARefusedTextLeavesTheFileAlone) {
    const std::u16string name = Name("t.CVencrypted");
    SaveScrambledTextFile(u"first", u"pw", name);
    const Bytes before = ReadAll(ToPath(name));
    // Both refusals happen before anything is written, so the earlier file keeps its bytes.
    EXPECT_THROW(SaveScrambledTextFile(u"second\x1A", u"pw", name), EScrambleError);
    EXPECT_THROW(SaveScrambledTextFile(u"second", u"", name), EScrambleError);
    EXPECT_EQ(ReadAll(ToPath(name)), before);
}

TEST_F(ScramblingTest, TruncatedOrBadFilesFail) {
    const Bytes fixture = FixtureBytes();
    // There are four broken files: one a byte short of whole units, a header cut to 103 bytes, a
    // changed first mark byte, and a header whose first unit is FFFF and so holds no password.
    Bytes odd(fixture.begin(), fixture.end() - 1);
    Bytes short_head(fixture.begin(), fixture.begin() + 103);
    Bytes unmarked = fixture;
    unmarked[0] = 0xFE;
    Bytes no_password = fixture;
    no_password[2] = no_password[3] = 0xFF;
    for (const Bytes* b : {&odd, &short_head, &unmarked, &no_password})
        EXPECT_THROW(ScrambledFileBytesText(b->data(), b->size()), EScrambleError);
    EXPECT_THROW(ScrambledFileBytesText(nullptr, 0), EScrambleError);
    EXPECT_THROW(ScrambledFilePassword(short_head.data(), short_head.size()), EScrambleError);
    EXPECT_THROW(ScrambledFilePassword(no_password.data(), no_password.size()), EScrambleError);
    // The header alone is the empty text.
    EXPECT_EQ(ScrambledFileBytesText(fixture.data(), 104), u"");
}

TEST_F(ScramblingTest, PiecesDescrambleAsTheWholeText) {
    // The fixture, and a 1000-unit text whose pieces begin off the key blocks.
    const std::u16string long_name = Name("long.CVencrypted");
    const std::u16string long_text = SampleText(1000);
    SaveScrambledTextFile(long_text, u"a 14-unit pass", long_name);
    // Cuts are file byte offsets, and each offset is also the position passed, so a piece's place
    // in the key sequence comes from it. Fixture byte 614 is text unit (614 - 104) / 2 = 255, and
    // byte 616 is unit 256, where the key block starts again. In the 1000-unit file the block
    // edges are bytes 616 and 1128, so cuts 614 and 1126 fall one unit before them.
    struct Case {
        Bytes file;
        std::u16string text;
        std::vector<size_t> cuts;   // file bytes where pieces begin
    } cases[] = {
        {FixtureBytes(), kFixtureText, {0, 2, 50, 104, 106, 614, 616, 618}},
        {ReadAll(ToPath(long_name)), long_text, {0, 104, 106, 110, 612, 614, 1126, 2102}},
    };
    for (Case& c : cases) {
        const std::u16string password = ScrambledFilePassword(c.file.data(), c.file.size());
        Bytes pieces = c.file;
        // Adding the file size as a last cut closes the final piece.
        c.cuts.push_back(c.file.size());
        for (size_t i = 0; i + 1 < c.cuts.size(); ++i)
            DescrambleTextPiece(pieces.data() + c.cuts[i], c.cuts[i + 1] - c.cuts[i],
                                static_cast<int64_t>(c.cuts[i]), password);
        // Pieces that lie in the mark or header, such as bytes 0 to 2 and 2 to 50, leave those
        // bytes as they were.
        EXPECT_TRUE(std::equal(pieces.begin(), pieces.begin() + 104, c.file.begin()))
            << "mark and header untouched";
        EXPECT_EQ(UnitsOf(pieces, 104), c.text);
        // The same again scrambles it back.
        DescrambleTextPiece(pieces.data(), pieces.size(), 0, password);
        EXPECT_EQ(pieces, c.file);
    }
}

TEST_F(ScramblingTest, PiecesOfHalfCharactersFail) {
    Bytes file = FixtureBytes();
    const Bytes before = file;
    // An odd offset starts halfway through a unit, an odd length ends halfway through one, and an
    // empty password is refused. Each call throws before changing any byte.
    EXPECT_THROW(DescrambleTextPiece(file.data() + 105, 4, 105, kFixturePassword), EScrambleError);
    EXPECT_THROW(DescrambleTextPiece(file.data() + 106, 3, 106, kFixturePassword), EScrambleError);
    EXPECT_THROW(DescrambleTextPiece(file.data() + 106, 4, 106, u""), EScrambleError);
    EXPECT_EQ(file, before);
}

TEST_F(ScramblingTest, ScrambledNamesByExtension) {
    struct Case {
        std::u16string name;
        bool scrambled;
    } cases[] = {
        {u"a.CVencrypted", true},     {u"dir/a.html.cvENCRYPTED", true},
        {u"a.txt", false},            {u"a.CVencrypted.txt", false},
        {u"x.CVencrypted/a", false},  {u"CVencrypted", false},
    };
    // Only the last extension counts, and it is compared regardless of case. A directory with that
    // extension does not count, and a bare name with no dot is not scrambled.
    for (const Case& c : cases)
        EXPECT_EQ(IsScrambledTextFileName(c.name), c.scrambled)
            << std::string(c.name.begin(), c.name.end());
}

}  // namespace
