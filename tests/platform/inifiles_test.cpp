/*
 * Tests the in-memory INI object: values written through it must come back the same from its own
 * line list and from the saved file. Section and key names match without regard to case and keep
 * the spelling they were first written with. Integer, boolean, float and date text is read with
 * set fallbacks, raw lines parse with set rules, and order follows first writing. Files are read
 * in the encoding their mark gives, written back in it, and left untouched when a save fails. The
 * IniFiles fixture gives every test its own temporary folder, and the helpers turn string lists
 * into vectors that gtest can compare and print.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "tests/support/temp_folder.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::u16string>;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Copies the strings in index order so a whole list can be checked with one EXPECT_EQ and any
// difference is printed in full.
Lines LinesOf(const TStrings& s) {
    Lines out;
    for (int32_t i = 0; i < s.Count(); ++i) out.push_back(s[i]);
    return out;
}

// Each of these helpers fills a fresh TStringList, so nothing left over from an earlier read can
// leak into the result.
Lines SectionsOf(const TMemIniFile& ini) {
    TStringList list;
    ini.ReadSections(list);
    return LinesOf(list);
}

Lines KeysOf(const TMemIniFile& ini, std::u16string_view section) {
    TStringList list;
    ini.ReadSection(section, list);
    return LinesOf(list);
}

// Gives "key=value" lines, with the key in its first spelling and the value exactly as stored.
Lines ValuesOf(const TMemIniFile& ini, std::u16string_view section) {
    TStringList list;
    ini.ReadSectionValues(section, list);
    return LinesOf(list);
}

// Gives the text the object would save, one line each: sections in order, a header per named
// section and a blank line after each section.
Lines FileLinesOf(const TMemIniFile& ini) {
    TStringList list;
    ini.GetStrings(list);
    return LinesOf(list);
}

// Replaces the whole content by parsing the lines as if they had been read from a file, so
// comments and malformed lines can be fed in directly.
void SetLines(TMemIniFile& ini, const Lines& lines) {
    TStringList list;
    list.AddStrings(lines);
    ini.SetStrings(list);
}

// Writes each UTF-16 code unit low byte first. For u"A" (0x0041) the result is 41 00, or FF FE 41
// 00 with the mark. A supplementary character is already two code units in a u16string, so it
// becomes two byte pairs.
Bytes Utf16LE(std::u16string_view text, bool bom) {
    Bytes out;
    if (bom) out = {0xFF, 0xFE};
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

// Always starts with the FE FF mark and writes the high byte first, so 0x00E9 becomes 00 E9.
Bytes Utf16BE(std::u16string_view text) {
    Bytes out = {0xFE, 0xFF};
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c & 0xFF));
    }
    return out;
}

// Copies the bytes as they are with no conversion, so an escape such as "\xE9" stays a single byte
// for the 8-bit file cases.
Bytes BytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A temporary folder of its own for each test.
class IniFiles : public testing_support::TempFolderTest {
protected:
    // The prefix only names the temporary folder. FilesInFolder counts the top-level entries of
    // dir_, which shows whether a save left an extra or temporary file behind.
    IniFiles() : TempFolderTest("cv_ini_") {}
    size_t FilesInFolder() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
};

// One round-trip case, with a label that SCOPED_TRACE prints when the case fails.
struct OddValue {
    const char* what;
    std::u16string section, key, value;
};

// Values and keys that could be taken for file syntax: '=' and ';', blanks at the edges, bracket
// text, an empty key, non-ASCII text including a surrogate pair, and a number too large for any
// integer read. Each must come back exactly as written text.
const OddValue kOddValues[] = {
    {"empty value", u"S", u"empty", u""},
    {"equals and semicolon", u"S", u"eq", u"a=b;c==d;"},
    {"blanks around", u"S", u"blanks", u"  leading and trailing \t "},
    {"comment-like value", u"S", u"semi", u"; not a comment"},
    {"header-like value", u"S", u"hdr", u"[Section]"},
    {"bracketed key", u"S", u"[a]", u"b"},
    {"bracketed key and value", u"S", u"[v0]", u"[x]"},
    {"key with blank inside", u"S", u"two words", u"v"},
    {"non-ASCII", u"Straße", u"Schlüssel ΟΔΟΣ", u"Ärger 日本 \U0001F600"},
    {"empty key", u"S", u"", u"nameless key"},
    {"huge integer text", u"N", u"big", u"99999999999999999999"},
};

}  // namespace

// ---- values ----

TEST_F(IniFiles, OddValuesSurviveTheFileAndTheLines) {
    const std::u16string name = NameOf("odd.ini");
    {
        // The file is saved inside this block, so the object is destroyed before the file is read
        // again below.
        TMemIniFile ini(name);
        for (const auto& c : kOddValues) ini.WriteString(c.section, c.key, c.value);
        ini.UpdateFile();

        // An empty name makes an object with no file. Parsing the first object's line list into it
        // tests the text form apart from encoding and disk.
        TMemIniFile copy(u"");
        TStringList lines;
        ini.GetStrings(lines);
        copy.SetStrings(lines);
        for (const auto& c : kOddValues) {
            SCOPED_TRACE(c.what);
            EXPECT_TRUE(copy.ValueExists(c.section, c.key));
            EXPECT_EQ(copy.ReadString(c.section, c.key, u"default"), c.value);
        }
    }
    // This object is built after the writer has gone, so everything it reads comes from the bytes
    // on disk.
    TMemIniFile reread(name);
    for (const auto& c : kOddValues) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(reread.ValueExists(c.section, c.key));
        EXPECT_EQ(reread.ReadString(c.section, c.key, u"default"), c.value);
    }
    // Sections come in the order first written ("S", then "Straße", then "N"), not sorted.
    EXPECT_EQ(SectionsOf(reread), (Lines{u"S", u"Straße", u"N"}));
    // The keys of "S" keep their writing order, and the empty key is kept as a real entry in the
    // last place.
    EXPECT_EQ(KeysOf(reread, u"S"),
              (Lines{u"empty", u"eq", u"blanks", u"semi", u"hdr", u"[a]", u"[v0]", u"two words",
                     u""}));
}

TEST_F(IniFiles, MissingSectionOrKeyGivesTheDefault) {
    TMemIniFile ini(u"");
    ini.WriteString(u"S", u"k", u"v");
    EXPECT_EQ(ini.ReadString(u"S", u"other", u"def"), u"def");
    EXPECT_EQ(ini.ReadString(u"T", u"k", u"def"), u"def");
    EXPECT_FALSE(ini.ValueExists(u"S", u"other"));
    EXPECT_FALSE(ini.ValueExists(u"T", u"k"));
    EXPECT_FALSE(ini.SectionExists(u"T"));
    EXPECT_TRUE(ini.SectionExists(u"S"));
}

// Each case writes twice under two spellings of the same name. The second write must update the
// first entry, not make a new one.
TEST_F(IniFiles, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    struct Case {
        std::u16string written_section, written_key, read_section, read_key;
    };
    const Case cases[] = {
        {u"General", u"Key", u"GENERAL", u"key"},
        {u"Ärger", u"Öl", u"äRGER", u"öL"},
        {u"ΟΔΟΣ", u"Σ", u"οδος", u"ς"},          // final sigma folds to sigma
        {u"Section", u"key", u"  section\t", u" KEY "},  // blanks around names do not count
        {u"\U00010400x", u"k", u"\U00010428X", u"K"},    // a supplementary pair
    };
    for (const auto& c : cases) {
        TMemIniFile ini(u"");
        ini.WriteString(c.written_section, c.written_key, u"1");
        ini.WriteString(c.read_section, c.read_key, u"2");
        EXPECT_EQ(ini.ReadString(c.read_section, c.read_key, u""), u"2");
        // Reading with the first spelling gives "2", so both spellings reach one entry.
        EXPECT_EQ(ini.ReadString(c.written_section, c.written_key, u""), u"2");
        // Only one section exists, and it keeps the spelling first written, while the value takes
        // the later write.
        EXPECT_EQ(SectionsOf(ini), Lines{c.written_section});
        EXPECT_EQ(KeysOf(ini, c.read_section), Lines{c.written_key});
    }
    // Full case folding is not made: sharp s does not match "SS".
    TMemIniFile ini(u"");
    ini.WriteString(u"Straße", u"k", u"1");
    EXPECT_FALSE(ini.SectionExists(u"STRASSE"));
}

TEST_F(IniFiles, Integers) {
    struct Case {
        std::u16string text;
        int32_t expected;
    };
    // Decimal text with blanks around is trimmed, and "$" or "0x" marks hex. "$FFFFFFFF" wraps to
    // -1 as a 32-bit value. Anything that overflows int32, has trailing characters, is empty or
    // has a fraction gives the default 99.
    const Case cases[] = {
        {u"42", 42},        {u" -7 ", -7},    {u"$FF", 255},        {u"0x10", 16},
        {u"0X1f", 31},      {u"$FFFFFFFF", -1}, {u"2147483647", 2147483647},
        {u"2147483648", 99}, {u"99999999999", 99}, {u"12abc", 99}, {u"abc", 99},
        {u"", 99},          {u"1.5", 99},
    };
    TMemIniFile ini(u"");
    for (const auto& c : cases) {
        ini.WriteString(u"N", u"v", c.text);
        EXPECT_EQ(ini.ReadInteger(u"N", u"v", 99), c.expected) << UTF8Encode(c.text);
    }
    // A key that does not exist also gives the default.
    EXPECT_EQ(ini.ReadInteger(u"N", u"missing", 99), 99);
    ini.WriteString(u"N", u"v", u"99999999999");
    // The 64-bit read accepts text that the 32-bit read turned down as overflow.
    EXPECT_EQ(ini.ReadInt64(u"N", u"v", 0), 99999999999);
    // The minimum is spelled -2147483647 - 1 because the literal 2147483648 does not fit int, so a
    // negated literal would not be an int.
    ini.WriteInteger(u"N", u"v", -2147483647 - 1);
    EXPECT_EQ(ini.ReadString(u"N", u"v", u""), u"-2147483648");
    EXPECT_EQ(ini.ReadInteger(u"N", u"v", 0), -2147483647 - 1);
    ini.WriteInt64(u"N", u"w", -9000000000);
    EXPECT_EQ(ini.ReadString(u"N", u"w", u""), u"-9000000000");
}

// ReadBool reads the text as an integer: nonzero is true and zero is false. Text that is not an
// integer, such as "yes" or "", gives whichever default was passed, which is why the two columns
// differ only for those rows. "$0" is hex zero and so false.
TEST_F(IniFiles, BooleansOfTheBaseUseIntegers) {
    struct Case {
        std::u16string text;
        bool with_default_false, with_default_true;
    };
    const Case cases[] = {
        {u"1", true, true},    {u"0", false, false},  {u"-3", true, true},
        {u" 0 ", false, false}, {u"yes", false, true}, {u"", false, true},
        {u"$0", false, false},
    };
    TMemIniFile ini(u"");
    for (const auto& c : cases) {
        ini.WriteString(u"B", u"v", c.text);
        EXPECT_EQ(ini.ReadBool(u"B", u"v", false), c.with_default_false) << UTF8Encode(c.text);
        EXPECT_EQ(ini.ReadBool(u"B", u"v", true), c.with_default_true) << UTF8Encode(c.text);
    }
    ini.WriteBool(u"B", u"t", true);
    ini.WriteBool(u"B", u"f", false);
    // Booleans are written as the integers "1" and "0".
    EXPECT_EQ(ini.ReadString(u"B", u"t", u""), u"1");
    EXPECT_EQ(ini.ReadString(u"B", u"f", u""), u"0");
}

TEST_F(IniFiles, FloatsUseTheInvariantPointUnlessToldOtherwise) {
    struct Case {
        std::u16string text;
        double expected;
    };
    // A point or a comma is taken as the decimal mark. Text with more than one mark, a grouping
    // separator, or an exponent that overflows double gives the default -1.0.
    const Case cases[] = {
        {u"1.5", 1.5},   {u" -0.25 ", -0.25}, {u"1e3", 1000.0}, {u"1,5", 1.5},  // decimal comma
        {u"abc", -1.0},  {u"", -1.0},          {u"1.5.2", -1.0}, {u"1,000.5", -1.0},
        {u"1e999", -1.0},
    };
    TMemIniFile ini(u"");
    for (const auto& c : cases) {
        ini.WriteString(u"F", u"v", c.text);
        EXPECT_EQ(ini.ReadFloat(u"F", u"v", -1.0), c.expected) << UTF8Encode(c.text);
    }
    ini.WriteFloat(u"F", u"w", 0.1);
    // Written as the shortest text that reads back to the same double, so 0.1 is "0.1" and
    // compares equal exactly.
    EXPECT_EQ(ini.ReadString(u"F", u"w", u""), u"0.1");
    EXPECT_EQ(ini.ReadFloat(u"F", u"w", 0), 0.1);

    // With a comma as decimal mark, writes use the comma ("2,5"), while reads still accept a
    // point, so files saved under either setting load.
    TFormatSettings comma = InvariantFormatSettings();
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    ini.SetFormatSettings(comma);
    ini.WriteFloat(u"F", u"w", 2.5);
    EXPECT_EQ(ini.ReadString(u"F", u"w", u""), u"2,5");
    EXPECT_EQ(ini.ReadFloat(u"F", u"w", 0), 2.5);
    ini.WriteString(u"F", u"w", u"3.75");  // a file written with a point
    EXPECT_EQ(ini.ReadFloat(u"F", u"w", 0), 3.75);
}

TEST_F(IniFiles, Dates) {
    TMemIniFile ini(u"");
    // The written texts below are month/day/year dates and 24-hour times with seconds. Reads parse
    // that same form back.
    const TDateTime day = EncodeDate(2024, 3, 15);
    const TDateTime moment = day + EncodeTime(13, 45, 30, 0);
    ini.WriteDate(u"D", u"date", day);
    ini.WriteDateTime(u"D", u"moment", moment);
    ini.WriteTime(u"D", u"time", EncodeTime(7, 5, 0, 0));
    EXPECT_EQ(ini.ReadString(u"D", u"date", u""), u"03/15/2024");
    EXPECT_EQ(ini.ReadString(u"D", u"moment", u""), u"03/15/2024 13:45:30");
    EXPECT_EQ(ini.ReadString(u"D", u"time", u""), u"07:05:00");
    EXPECT_EQ(ini.ReadDate(u"D", u"date", 0), day);
    // EXPECT_NEAR is used because the time of day is a fraction of a day held as a double.
    EXPECT_NEAR(ini.ReadDateTime(u"D", u"moment", 0), moment, 1e-9);
    EXPECT_NEAR(ini.ReadTime(u"D", u"time", 0), EncodeTime(7, 5, 0, 0), 1e-9);
    ini.WriteString(u"D", u"bad", u"31/31/2024");
    // Month 31 cannot be parsed, so the date read gives its default. The time read of the same
    // text also gives its default.
    EXPECT_EQ(ini.ReadDate(u"D", u"bad", 1.0), 1.0);
    EXPECT_EQ(ini.ReadDateTime(u"D", u"missing", 2.0), 2.0);
    EXPECT_EQ(ini.ReadTime(u"D", u"bad", 3.0), 3.0);
}

// ---- reading the lines of a file ----

TEST_F(IniFiles, ParsingKeepsCommentsAndTheLinesBeforeTheFirstSection) {
    TMemIniFile ini(u"");
    // Lines before the first header, and lines after a "[]" header, belong to the nameless
    // section. Header names are trimmed. For a repeated key the first value wins, and a repeated
    // header in another case merges into the first section.
    SetLines(ini, {
                      u"Automatically generated file.",
                      u"; a comment before any section",
                      u"top=level",
                      u"",
                      u"  [ General ]  ",
                      u"; about General",
                      u"  key = value ",
                      u"bare line",
                      u"key=second, dropped",
                      u"[a]=b]",
                      u"[a=b]",
                      u"   ",
                      u"[Other]",
                      u"x=1",
                      u"[GENERAL]",
                      u"more=2",
                      u"KEY=third, dropped",
                      u"[]",
                      u"late=top",
                  });
    // The blank-only line and the "[a=b]" line make no sections. Only "", "General" and "Other"
    // exist.
    EXPECT_EQ(SectionsOf(ini), (Lines{u"", u"General", u"Other"}));
    EXPECT_EQ(ini.ReadString(u"", u"top", u""), u"level");
    EXPECT_EQ(ini.ReadString(u"", u"late", u""), u"top");
    // The key is trimmed, but the value keeps its blank after '=' and the one at its end.
    EXPECT_EQ(ini.ReadString(u"general", u"key", u""), u" value ");
    EXPECT_EQ(ini.ReadString(u"General", u"[a]", u""), u"b]");
    // A line with '=' is a key line even when it starts with '['. It splits at the first '=', so
    // "[a=b]" gives key "[a" with value "b]".
    EXPECT_EQ(ini.ReadString(u"General", u"[a", u""), u"b]");
    EXPECT_EQ(ini.ReadString(u"General", u"more", u""), u"2");
    // A line with no '=' is kept in the text but is never a key.
    EXPECT_FALSE(ini.ValueExists(u"General", u"bare line"));
    EXPECT_FALSE(ini.SectionExists(u"a=b"));
    EXPECT_EQ(KeysOf(ini, u"General"), (Lines{u"key", u"[a]", u"[a", u"more"}));
    EXPECT_EQ(ValuesOf(ini, u"General"), (Lines{u"key= value ", u"[a]=b]", u"[a=b]", u"more=2"}));
    // Saved text keeps comments and bare lines in their sections and drops duplicates and the
    // blank-only line. It also drops the original blank lines and writes one blank line after each
    // section instead. The nameless section has no header and comes first, with "late=top" moved
    // into it.
    EXPECT_EQ(FileLinesOf(ini), (Lines{
                                    u"Automatically generated file.",
                                    u"; a comment before any section",
                                    u"top=level",
                                    u"late=top",
                                    u"",
                                    u"[General]",
                                    u"; about General",
                                    u"key= value ",
                                    u"bare line",
                                    u"[a]=b]",
                                    u"[a=b]",
                                    u"more=2",
                                    u"",
                                    u"[Other]",
                                    u"x=1",
                                    u"",
                                }));
}

// An update keeps an entry's place, while a key or section written after it was removed goes to
// the end.
TEST_F(IniFiles, OrderIsTheOrderOfFirstWriting) {
    TMemIniFile ini(u"");
    ini.WriteString(u"Zeta", u"z", u"1");
    ini.WriteString(u"Alpha", u"b", u"2");
    ini.WriteString(u"Alpha", u"a", u"3");
    ini.WriteString(u"Mid", u"m", u"4");
    ini.WriteString(u"ZETA", u"y", u"5");
    ini.WriteString(u"alpha", u"B", u"6");  // a new value, same place
    EXPECT_EQ(SectionsOf(ini), (Lines{u"Zeta", u"Alpha", u"Mid"}));
    EXPECT_EQ(ValuesOf(ini, u"alpha"), (Lines{u"b=6", u"a=3"}));
    EXPECT_EQ(KeysOf(ini, u"Zeta"), (Lines{u"z", u"y"}));

    ini.DeleteKey(u"Alpha", u"B");
    ini.WriteString(u"Alpha", u"b", u"7");  // back at the end
    // "b" was deleted and written again, so it now comes after "a".
    EXPECT_EQ(ValuesOf(ini, u"Alpha"), (Lines{u"a=3", u"b=7"}));
    ini.EraseSection(u"zeta");
    ini.WriteString(u"Zeta", u"z", u"8");
    // "Zeta" was erased and written again, so it moves behind "Mid".
    EXPECT_EQ(SectionsOf(ini), (Lines{u"Alpha", u"Mid", u"Zeta"}));
    EXPECT_EQ(FileLinesOf(ini), (Lines{u"[Alpha]", u"a=3", u"b=7", u"", u"[Mid]", u"m=4", u"",
                                       u"[Zeta]", u"z=8", u""}));

    // A cleared section keeps its place: what is written to it stays there.
    ini.ClearSection(u"ALPHA");
    ini.ClearSection(u"absent");  // nothing made
    ini.WriteString(u"Alpha", u"c", u"9");
    EXPECT_EQ(SectionsOf(ini), (Lines{u"Alpha", u"Mid", u"Zeta"}));
    EXPECT_EQ(ValuesOf(ini, u"Alpha"), (Lines{u"c=9"}));
    EXPECT_FALSE(ini.ValueExists(u"Alpha", u"a"));
    // These three steps restore "Alpha" to a=3 then b=7, the same content it had before it was
    // cleared.
    ini.WriteString(u"Alpha", u"a", u"3");
    ini.DeleteKey(u"Alpha", u"c");
    ini.WriteString(u"Alpha", u"b", u"7");

    // A nameless section written late still comes first in the file.
    ini.WriteString(u"", u"first", u"0");
    EXPECT_EQ(SectionsOf(ini), (Lines{u"", u"Alpha", u"Mid", u"Zeta"}));
    // The nameless section writes no header, so its first key is the first line of the text.
    EXPECT_EQ(FileLinesOf(ini).front(), u"first=0");
    EXPECT_EQ(ini.ReadString(u"Mid", u"m", u""), u"4");
}

TEST_F(IniFiles, DeletingAndErasingKeepTheOthersFound) {
    TMemIniFile ini(u"");
    // 2000 keys spread over sections S0 to S6. Every third key is deleted through other-case
    // names, then S3 is erased whole, which leaves the lookup to find the rest of the entries.
    const int kKeys = 2000;
    for (int i = 0; i < kKeys; ++i)
        ini.WriteString(u"S" + IntToStr(i % 7), u"key" + IntToStr(i), IntToStr(i));
    for (int i = 0; i < kKeys; i += 3) ini.DeleteKey(u"s" + IntToStr(i % 7), u"KEY" + IntToStr(i));
    ini.EraseSection(u"S3");
    ini.DeleteKey(u"S3", u"key3");    // nothing there any more
    ini.DeleteKey(u"S1", u"absent");  // nothing to delete
    ini.EraseSection(u"absent");
    for (int i = 0; i < kKeys; ++i) {
        // For example, i=9 is deleted (9%3==0), i=10 went with S3 (10%7==3), and i=11 is kept in
        // S4.
        const bool kept = i % 3 != 0 && i % 7 != 3;
        const std::u16string section = u"S" + IntToStr(i % 7), key = u"key" + IntToStr(i);
        // ASSERT stops at the first wrong key instead of reporting up to 2000 failures.
        ASSERT_EQ(ini.ValueExists(section, key), kept) << i;
        if (kept) {
            ASSERT_EQ(ini.ReadInteger(section, key, -1), i);
        }
    }
    // Deleting from an erased or absent section and erasing an absent one created no section.
    EXPECT_EQ(SectionsOf(ini), (Lines{u"S0", u"S1", u"S2", u"S4", u"S5", u"S6"}));
    ini.Clear();
    EXPECT_TRUE(SectionsOf(ini).empty());
    EXPECT_TRUE(FileLinesOf(ini).empty());
}

// Each read empties the list before filling it. For a missing section the list ends up empty, not
// unchanged.
TEST_F(IniFiles, ReadingIntoAListReplacesItsContents) {
    TMemIniFile ini(u"");
    ini.WriteString(u"S", u"k", u"v");
    TStringList list;
    list.Add(u"old");
    ini.ReadSection(u"S", list);
    EXPECT_EQ(LinesOf(list), Lines{u"k"});
    ini.ReadSection(u"missing", list);
    EXPECT_TRUE(LinesOf(list).empty());
    list.Add(u"old");
    ini.ReadSectionValues(u"missing", list);
    EXPECT_TRUE(LinesOf(list).empty());
    list.Add(u"old");
    ini.ReadSections(list);
    EXPECT_EQ(LinesOf(list), Lines{u"S"});
    list.Add(u"old");
    ini.GetStrings(list);
    EXPECT_EQ(LinesOf(list), (Lines{u"[S]", u"k=v", u""}));
}

// ---- files ----

TEST_F(IniFiles, WritesUtf16LittleEndianWithItsMarkByteForByte) {
    const std::u16string name = NameOf("small.ini");
    TMemIniFile ini(name);
    // A file that does not exist yet starts as UTF-16 little endian.
    EXPECT_EQ(ini.Encoding(), encUTF16LE);  // a new file
    ini.WriteString(u"S", u"k", u"v\u00E9");
    ini.WriteInteger(u"S", u"n", 5);
    ini.UpdateFile();
    // The saved file has the FF FE mark, CRLF line ends and the blank line after the section, in
    // exactly these bytes.
    EXPECT_EQ(ReadFileBytes(PathOf("small.ini")),
              Utf16LE(u"[S]\r\nk=v\u00E9\r\nn=5\r\n\r\n", true));
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(IniFiles, ReadsEachEncodingAndWritesBackInIt) {
    const std::u16string text = u"[Sec]\r\nname=caf\u00E9\r\n";
    struct Case {
        const char* what;
        Bytes bytes;
        TEncodingKind encoding;
    };
    // The mark chooses the encoding. With no mark the file is read as 8-bit text, so byte E9 must
    // come out as é. LF-only line ends are accepted too.
    const Case cases[] = {
        {"UTF-8 with mark", BytesOf("\xEF\xBB\xBF[Sec]\r\nname=caf\xC3\xA9\r\n"), encUTF8},
        {"UTF-16 LE with mark", Utf16LE(text, true), encUTF16LE},
        {"UTF-16 BE with mark", Utf16BE(text), encUTF16BE},
        {"8-bit, LF only", BytesOf("[Sec]\nname=caf\xE9\n"), encAnsi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(PathOf("enc.ini"), c.bytes);
        TMemIniFile ini(NameOf("enc.ini"));
        // The section and key are read in other cases than stored, so this also checks name
        // matching after decoding.
        EXPECT_EQ(ini.ReadString(u"sec", u"NAME", u""), u"caf\u00E9");
        EXPECT_EQ(ini.Encoding(), c.encoding);
        ini.WriteString(u"Sec", u"more", u"x");
        ini.UpdateFile();
        // A second object reads the saved file, showing the save kept the encoding it was loaded
        // with.
        TMemIniFile again(NameOf("enc.ini"));
        EXPECT_EQ(again.Encoding(), c.encoding);
        EXPECT_EQ(again.ReadString(u"Sec", u"name", u""), u"caf\u00E9");
        EXPECT_EQ(again.ReadString(u"Sec", u"more", u""), u"x");
    }
    // Told an encoding, the file is written in it whatever it was read in.
    WriteFileBytes(PathOf("enc.ini"), BytesOf("[Sec]\r\nname=caf\xE9\r\n"));
    TMemIniFile ini(NameOf("enc.ini"));
    ini.SetEncoding(encUTF8);
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(PathOf("enc.ini")),
              BytesOf("\xEF\xBB\xBF[Sec]\r\nname=caf\xC3\xA9\r\n\r\n"));
}

TEST_F(IniFiles, AFailedWriteLeavesTheOldFile) {
    // Writes half its lines, then fails.
    class Failing : public TMemIniFile {
    public:
        using TMemIniFile::TMemIniFile;
        // Writes a few bytes to the stream before throwing, so a save straight into the target
        // would damage it.
        void SaveToStream(TStream& stream) const override {
            const uint8_t half[] = {0xFF, 0xFE, '[', 0};
            stream.WriteBuffer(half, sizeof half);
            throw EWriteError(u"disk full");
        }
    };
    const Bytes old = Utf16LE(u"[Old]\r\nk=v\r\n", true);
    WriteFileBytes(PathOf("keep.ini"), old);
    Failing ini(NameOf("keep.ini"));
    ini.WriteString(u"New", u"k", u"v");
    // The exception from SaveToStream reaches the caller of UpdateFile.
    EXPECT_THROW(ini.UpdateFile(), EWriteError);
    // The old bytes must still be there and be the only file in the folder, so no partial output
    // may replace the target or stay beside it.
    EXPECT_EQ(ReadFileBytes(PathOf("keep.ini")), old);
    EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left behind

    TMemIniFile nowhere(NameOf("no such folder/x.ini"));
    nowhere.WriteString(u"S", u"k", u"v");
    // A target in a folder that does not exist fails with a stream error, and an object with no
    // file name fails on create. Neither leaves a file in the folder.
    EXPECT_THROW(nowhere.UpdateFile(), EStreamError);
    TMemIniFile unnamed(u"");
    EXPECT_THROW(unnamed.UpdateFile(), EFCreateError);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(IniFiles, NothingReachesTheDiskBeforeUpdateFile) {
    // Writes stay in memory, so the file must not exist yet. FileName reports the name the object
    // was built with.
    TMemIniFile ini(NameOf("later.ini"));
    ini.WriteString(u"S", u"k", u"v");
    EXPECT_FALSE(fs::exists(PathOf("later.ini")));
    EXPECT_EQ(ini.FileName(), NameOf("later.ini"));
}

TEST_F(IniFiles, RenameWithAndWithoutReloading) {
    WriteFileBytes(PathOf("a.ini"), BytesOf("[A]\r\nfrom=a\r\n"));
    WriteFileBytes(PathOf("b.ini"), BytesOf("[B]\r\nfrom=b\r\n"));
    TMemIniFile ini(NameOf("a.ini"));
    // Renaming with reload replaces the contents with those of the new file, so only section "B"
    // remains.
    ini.Rename(NameOf("b.ini"), true);
    EXPECT_EQ(ini.FileName(), NameOf("b.ini"));
    EXPECT_EQ(SectionsOf(ini), Lines{u"B"});

    // Without reload the current contents stay and the next save goes to the new name.
    ini.Rename(NameOf("c.ini"), false);  // contents kept, written to the new name
    ini.UpdateFile();
    EXPECT_EQ(TMemIniFile(NameOf("c.ini")).ReadString(u"B", u"from", u""), u"b");

    // Reloading from a file that does not exist leaves the object empty.
    ini.Rename(NameOf("missing.ini"), true);
    EXPECT_TRUE(SectionsOf(ini).empty());
}

TEST_F(IniFiles, ManyKeysRoundTrip) {
    const std::u16string name = NameOf("many.ini");
    {
        TMemIniFile ini(name);
        // 5000 keys in five sections of 1000 each (i / 1000 gives 0 to 4), saved and reread.
        for (int i = 0; i < 5000; ++i)
            ini.WriteInteger(u"Section" + IntToStr(i / 1000), u"Key" + IntToStr(i), i);
        ini.UpdateFile();
    }
    TMemIniFile ini(name);
    for (int i = 4999; i >= 0; --i)
        ASSERT_EQ(ini.ReadInteger(u"SECTION" + IntToStr(i / 1000), u"key" + IntToStr(i), -1), i);
    // Section4 holds the keys for i = 4000 to 4999.
    EXPECT_EQ(KeysOf(ini, u"Section4").size(), 1000u);
}
