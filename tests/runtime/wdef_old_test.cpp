// Older record layouts read from hand-made stored bytes and converted into the
// current records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/vcl/Classes.h"
#include "platform/vcl/StoredFields.h"
#include "record_bytes.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/records/wdef_old.h"

using namespace cv;
using namespace cv::rectest;

namespace {

// The filler value is 0xA5 rather than 0, so a converter that copied a reserved byte would leave a
// nonzero difference in a byte-for-byte comparison.
constexpr uint8_t kFill = 0xA5;  // reserved bytes of the fixtures, never taken over

// The stored bytes of a record built by hand: zeros, with fields set at their offsets.
struct Fixture {
    Bytes b;

    // The bytes start zero-filled, so any byte a fixture leaves unset reads as 0 in whichever
    // layout the reader picks.
    explicit Fixture(size_t size) : b(size, 0) {}

    // Copies the value's bytes as they lie in memory, so the field reads back exactly as the
    // record type stores it. A field that would run past the end is reported as a test failure and
    // is not written.
    template <class T>
    Fixture& Set(size_t at, T value) {
        // memcpy of an object's bytes is only meaningful for trivially copyable values, so any
        // other type fails to compile here.
        static_assert(std::is_trivially_copyable_v<T>);
        EXPECT_LE(at + sizeof(T), b.size()) << "fixture field at " << at;
        if (at + sizeof(T) <= b.size()) std::memcpy(b.data() + at, &value, sizeof(T));
        return *this;
    }
    Fixture& Byte(size_t at, uint8_t value) { return Set(at, value); }
    // With the default value the reserved bytes get the filler, so taking one over shows up as a
    // nonzero difference; a third argument writes any other byte instead.
    Fixture& Fill(size_t at, size_t n, uint8_t value = kFill) {
        for (size_t i = 0; i < n; ++i) Byte(at + i, value);
        return *this;
    }
    // Writes the bytes raw, with no length byte and no terminator; a zero inside the view is
    // written like any other byte.
    Fixture& Chars(size_t at, std::string_view s) {
        for (size_t i = 0; i < s.size(); ++i) Byte(at + i, static_cast<uint8_t>(s[i]));
        return *this;
    }
    // A length byte (the text's length unless given) and the 8-bit characters.
    Fixture& Short(size_t at, std::string_view s, int length_byte = -1) {
        // A negative length_byte means the text's own size; a given value lets a record's length
        // byte disagree with its characters, e.g. Short(342, "abc", 200) writes 200 and then three
        // characters.
        Byte(at, static_cast<uint8_t>(length_byte < 0 ? static_cast<int>(s.size()) : length_byte));
        return Chars(at + 1, s);
    }
    // UTF-16 units followed by a zero unit.
    Fixture& Wide(size_t at, std::u16string_view s) {
        // Each unit takes two bytes at at + 2i, so u"QZ" at 86 fills 86..89 and its zero unit
        // fills 90..91.
        for (size_t i = 0; i < s.size(); ++i) Set<char16_t>(at + 2 * i, s[i]);
        return Set<char16_t>(at + 2 * s.size(), 0);
    }
    // The first n bytes, used to build records that end early.
    Bytes Cut(size_t n) const { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }
    // The n bytes from at, used to take a stored sub-block, such as the 35-byte older font at
    // offset 12, as the expected value.
    Bytes Slice(size_t at, size_t n) const {
        return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
};

// A test stream: three lead bytes, the record's bytes and eight trailing
// bytes, standing at the record, so a reader that goes back must go back to
// where it started, and one that reads too far is seen.
constexpr int64_t kLead = 3;

// The 0xEE lead and 0xDD tail differ from both 0 and the filler, so a reader that took them in
// would produce visible differences; an empty record writes only lead and tail.
void Load(TMemoryStream& ms, const Bytes& rec) {
    const Bytes lead(kLead, 0xEE);
    const Bytes tail(8, 0xDD);
    ms.WriteBuffer(lead.data(), kLead);
    if (!rec.empty()) ms.WriteBuffer(rec.data(), static_cast<int64_t>(rec.size()));
    ms.WriteBuffer(tail.data(), static_cast<int64_t>(tail.size()));
    // Readers start at offset 3, not 0, so one that seeks to an absolute position instead of back
    // to its own start is caught by Consumed.
    ms.SetPosition(kLead);
}

// A stream holding only the lead bytes and a cut record.
void LoadCut(TMemoryStream& ms, const Bytes& rec) {
    const Bytes lead(kLead, 0xEE);
    ms.WriteBuffer(lead.data(), kLead);
    if (!rec.empty()) ms.WriteBuffer(rec.data(), static_cast<int64_t>(rec.size()));
    ms.SetPosition(kLead);
}

// How far the reader moved from where the record starts; a whole older language record gives 632.
int64_t Consumed(TMemoryStream& ms) { return ms.Position() - kLead; }

// Compares two stored blocks byte for byte, naming the first offset that differs.
template <class T>
void ExpectSameBytes(const T& actual, const T& expected) {
    // Both values are turned into their stored bytes, so padding and spare fields are compared
    // too, not just named members.
    const Bytes a = StoredBytes(actual);
    const Bytes e = StoredBytes(expected);
    // Comparing sizes first keeps the loop inside both blocks.
    ASSERT_EQ(a.size(), e.size());
    // first starts at a.size() as a mark that nothing differs yet and then keeps only the lowest
    // differing offset; differing counts them all.
    size_t differing = 0, first = a.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != e[i]) {
            if (first == a.size()) first = i;
            ++differing;
        }
    // The modulo keeps the index inside the block while first still holds its no-difference mark.
    EXPECT_EQ(differing, 0u) << "first difference at offset " << first << ": got " << int(a[first % a.size()])
                             << ", expected " << int(e[first % e.size()]);
}

// ---- language records ----

// An older 632-byte language record at `at`.
void PutOldLanguage(Fixture& f, size_t at) {
    // Bytes 0 and 1 hold the two allow_middles values 1 and 2; byte 2, is_32_version, is left 0 so
    // the record reads as the older layout; bytes 3..7 are reserved.
    f.Byte(at + 0, 1).Byte(at + 1, 2).Byte(at + 2, 0).Fill(at + 3, 1).Fill(at + 4, 4);
    // In this layout lcid sits at offset 8.
    f.Set<uint32_t>(at + 8, 0x0816);
    // Bytes 12..46 are the 35-byte older font: charset 238, size 11, the length-prefixed name
    // "Arial" at 14..19, and reserved bytes 20..46.
    f.Byte(at + 12, 238).Byte(at + 13, 11).Short(at + 14, "Arial").Fill(at + 20, 27);
    // Byte 47 is the preference; bytes 48 and 49 both become the true flags custom_language and
    // hyphen_breaks_word.
    f.Byte(at + 47, lang_a_preferida).Byte(at + 48, 1).Byte(at + 49, 1);
    // Windows and DOS code pages as 16-bit values at 50 and 52, followed by reserved bytes up to
    // 75.
    f.Set<uint16_t>(at + 50, 1252).Set<uint16_t>(at + 52, 860);
    f.Fill(at + 54, 21);
    // Blanks and control characters are left out; bytes after the terminator carry no meaning.
    f.Chars(at + 75, std::string_view("'\x20-\x01\xE9\0XY", 8));
    // A wide text at 86 that the conversion leaves out; nothing in the expected record comes from
    // it.
    f.Wide(at + 86, u"QZ");
    // Reserved bytes from 108 up to 342.
    f.Fill(at + 108, 234);
    // Two length-prefixed texts at 342 and 471 that the conversion does not take. The first has a
    // length byte of 200 for a three-character text.
    f.Short(at + 342, "abc", 200).Short(at + 471, "ABC");
    // The name: a length byte at 600 and up to 31 characters, ending the record at 632.
    f.Short(at + 600, "Portugu\xEAs");
}

// What LangDetNewFromOld makes of PutOldLanguage's record.
fixed_lang_details_rec32 ExpectedFromOldLanguage(const Fixture& f, size_t at) {
    // Starting from zero means every field not set below must come out zero, colours included; the
    // stream reader handles the colours afterwards.
    fixed_lang_details_rec32 e{};
    e.allow_middles_at_right.value = 1;
    e.allow_middles_at_left.value = 2;
    e.lcid = 0x0816;
    // The older font is also kept byte for byte, taken straight from the stored 35 bytes at offset
    // 12.
    e.old_win_font = ReadStored<old_fixed_character_format_rec>(f.Slice(at + 12, 35));
    e.preference = lang_a_preferida;
    e.custom_language = true;
    e.hyphen_breaks_word = true;
    e.win_codepage = 1252;
    e.dos_codepage = 860;
    e.new_win_font.charset = 238;
    e.new_win_font.fontsize = 11;
    StringToFixedWide(e.new_win_font.fontname, u"Arial");
    // From the stored bytes ', blank, -, 0x01, \xE9, 0: the blank and 0x01 are dropped, and the
    // zero ends the text before "XY".
    StringToFixedWide(e.allowable_middle_letters, u"'-\u00E9");
    StringToFixedWide(e.nome, u"Portugu\u00EAs");
    return e;
}

// A language record of layout version 5 (1040 bytes) at `at`. Its ANSI_lowers
// stays empty, as in the records of that version.
void PutV5Language(Fixture& f, size_t at) {
    // Byte 2 = 1 marks the 32-bit layout. Byte 0 is allow_middles_at_right, byte 1 stays 0 and
    // byte 3 is reserved.
    f.Byte(at + 0, 1).Byte(at + 1, 0).Byte(at + 2, 1).Fill(at + 3, 1);
    // lcid moves to offset 4 in this layout.
    f.Set<uint32_t>(at + 4, 0x0416);
    // The old-form font fills 8..42: charset 0, size 12, "Tahoma" at 10..16, then reserved bytes.
    // It is widened into new_win_font while old_win_font stays empty.
    f.Byte(at + 8, 0).Byte(at + 9, 12).Short(at + 10, "Tahoma").Fill(at + 17, 26);
    // Preference at 43; custom_language (0) at 44; hyphen_breaks_word (1) at 45.
    f.Byte(at + 43, lang_instalada).Byte(at + 44, 0).Byte(at + 45, 1);
    // Code pages at 46 and 48.
    f.Set<uint16_t>(at + 46, 1252).Set<uint16_t>(at + 48, 850);
    // The middle letters are UTF-16 in 50..71, 22 bytes. The filler after the zero unit is copied
    // along with them.
    f.Wide(at + 50, u"'-").Fill(at + 56, 16);
    // A length-prefixed text at 201 that nothing in the converted record comes from.
    f.Short(at + 201, "ABC");
    // Reserved bytes from 330 up to 936.
    f.Fill(at + 330, 2).Fill(at + 332, 604);
    // The name is UTF-16 from 936 to the record's end at 1040, room for 52 units.
    f.Wide(at + 936, u"Portuguese (Brazil)");
}

// What LangDet32FromOld32 makes of PutV5Language's record.
fixed_lang_details_rec32 ExpectedFromV5Language(const Fixture& f, size_t at) {
    // old_win_font stays all zero in this conversion, which the tests below check field by field.
    fixed_lang_details_rec32 e{};
    e.allow_middles_at_right = true;
    e.is_32_version = true;
    e.lcid = 0x0416;
    e.preference = lang_instalada;
    e.hyphen_breaks_word = true;
    e.win_codepage = 1252;
    e.dos_codepage = 850;
    std::memcpy(e.allowable_middle_letters, f.b.data() + at + 50, 22);  // copied unit by unit
    StringToFixedWide(e.nome, u"Portuguese (Brazil)");
    e.new_win_font.fontsize = 12;
    StringToFixedWide(e.new_win_font.fontname, u"Tahoma");
    return e;
}

// A current language record (1040 bytes) at `at`, with distinct colours.
void PutCurrentLanguage(Fixture& f, size_t at, TColor text = 0x112233, TColor background = 0x445566) {
    // Byte 2 and the lcid at 4 sit where they do in the version-5 layout. The current layout
    // differs in what a version-6-or-later reader does with it: it reads the bytes straight.
    f.Byte(at + 2, 1).Set<uint32_t>(at + 4, 0x0C0A);
    // Colours are 32-bit values at 544 + 4 × slot, with text in slot 0. Selected text is fixed, so
    // only text and background vary with the arguments.
    f.Set<int32_t>(at + 544, text).Set<int32_t>(at + 544 + 4 * tct_selected_text, 0x778899);
    f.Set<int32_t>(at + 544 + 4 * tct_background, background);
    f.Wide(at + 936, u"Spanish");
}

}  // namespace

// ---- the language record ----

TEST(OldRecords, LangDetNewFromOldTakesOverEveryFieldOfTheOlderLayout) {
    Fixture f(632);
    PutOldLanguage(f, 0);
    // ReadStored lays the 632 bytes over the older record type before converting.
    const fixed_lang_details_rec32 r = LangDetNewFromOld(ReadStored<fixed_lang_details_rec_old>(f.b));
    ExpectSameBytes(r, ExpectedFromOldLanguage(f, 0));
    EXPECT_FALSE(r.is_32_version);
    EXPECT_EQ(FixedWideToString(r.new_win_font.fontname), u"Arial");
    EXPECT_EQ(FixedWideToString(r.allowable_middle_letters), u"'-\u00E9");
    EXPECT_EQ(FixedWideToString(r.nome), u"Portugu\u00EAs");
}

TEST(OldRecords, LangDetNewFromOldBoundsDamagedTexts) {
    Fixture f(632);
    PutOldLanguage(f, 0);
    // A length byte of 0xC8 (200) in front of 32 characters: the widened name stops at the 32 the
    // font has room for.
    f.Short(14, std::string(32, 'f'), 0xC8);   // font name: length byte above its 32
    // Eleven characters fill 75..85 with no zero, so the conversion must stop at the end of that
    // area.
    f.Chars(75, "abcdefghijk");                // in-word characters without a terminator
    // A length byte of 0xFF with 31 characters reaching offset 631: the result keeps the 31 and
    // reads nothing past the record.
    f.Short(600, std::string(31, 'n'), 0xFF);  // name: length byte above its 31, at the record's end
    const fixed_lang_details_rec32 r = LangDetNewFromOld(ReadStored<fixed_lang_details_rec_old>(f.b));
    EXPECT_EQ(FixedWideToString(r.new_win_font.fontname), std::u16string(32, u'f'));
    EXPECT_EQ(FixedWideToString(r.allowable_middle_letters), u"abcdefghijk");
    EXPECT_EQ(FixedWideToString(r.nome), std::u16string(31, u'n'));
}

TEST(OldRecords, LangDet32FromOld32ConvertsTheFontAndCopiesTheRest) {
    Fixture f(1040);
    PutV5Language(f, 0);
    // ReadStored lays the 1040 version-5 bytes over the older 32-bit record type.
    const fixed_lang_details_rec32 r = LangDet32FromOld32(ReadStored<fixed_lang_details_rec32old>(f.b));
    // The whole-record comparison includes the 22 copied middle-letter bytes, filler and all.
    ExpectSameBytes(r, ExpectedFromV5Language(f, 0));
    EXPECT_EQ(r.old_win_font.charset_old, 0);
    EXPECT_EQ(r.old_win_font.fontsize_old, 0);
    EXPECT_EQ(r.old_win_font.fontname_old.Length(), 0u);
}

TEST(OldRecords, LangDet32FromOld32KeepsANameWithoutTerminator) {
    Fixture f(1040);
    PutV5Language(f, 0);
    // Fifty-one 'n' units overwrite the name from 936 on, replacing its zero unit.
    for (size_t i = 0; i < 51; ++i) f.Set<char16_t>(936 + 2 * i, u'n');
    const fixed_lang_details_rec32 r = LangDet32FromOld32(ReadStored<fixed_lang_details_rec32old>(f.b));
    EXPECT_EQ(FixedWideToString(r.nome), std::u16string(51, u'n'));
}

TEST(OldRecords, NewWinFontWidensAsManyCharactersAsTheLengthByteSays) {
    struct Case {
        int length_byte;
        std::string chars;
        std::u16string expected;
    };
    // The length byte decides how many characters are widened, capped at the 32 the name holds.
    // For example, 3 gives "Ari" and 255 still gives 32.
    const Case cases[] = {
        {5, "Arial", u"Arial"},
        {3, "Arial", u"Ari"},
        {0, "Arial", u""},
        {7, "Caf\xE9 \xFF!", u"Caf\u00E9 \u00FF!"},
        {32, std::string(32, 'x'), std::u16string(32, u'x')},
        {255, std::string(32, 'y'), std::u16string(32, u'y')},
    };
    for (const Case& c : cases) {
        Fixture f(35);
        // Charset 204 at byte 0 and size 9 at byte 1 must pass through unchanged whatever the name
        // does.
        f.Byte(0, 204).Byte(1, 9).Short(2, c.chars, c.length_byte);
        const fixed_character_format_rec32 r =
            New_WinFontFromOldWin_Font(ReadStored<old_fixed_character_format_rec>(f.b));
        EXPECT_EQ(r.charset, 204);
        EXPECT_EQ(r.fontsize, 9);
        EXPECT_EQ(FixedWideToString(r.fontname), c.expected) << "length byte " << c.length_byte;
    }
}

TEST(OldRecords, LanguageRecordLayoutIsToldByVersionOrThirdByte) {
    Fixture older(632), v5(1040), current(1040);
    PutOldLanguage(older, 0);
    PutV5Language(v5, 0);
    PutCurrentLanguage(current, 0);
    struct Case {
        const char* what;
        int32_t version;
        const Fixture& stored;
        uint32_t lcid;
    };
    // Older bytes (byte 2 = 0) read as the older layout with version 0 or 9. Version-5 bytes (byte
    // 2 = 1) read as version 5 even when version 0 is passed. Versions 6, 7 and 18 read the
    // current layout.
    const Case cases[] = {
        {"older, version 0", 0, older, 0x0816},
        {"older, version 9", 9, older, 0x0816},
        {"version 5", 5, v5, 0x0416},
        {"version-5 layout, version 0", 0, v5, 0x0416},
        {"current, version 6", 6, current, 0x0C0A},
        {"current, version 7", 7, current, 0x0C0A},
        {"current, version 18", 18, current, 0x0C0A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream ms;
        Load(ms, c.stored.b);
        fixed_lang_details_rec32 r;
        r.language_number = 99;  // the reader starts from a zero-filled record
        EXPECT_TRUE(Readfixed_lang_details_rec(ms, r, c.version));
        // Each layout must consume exactly its own size: 632 for the older record, 1040 for the
        // other two.
        EXPECT_EQ(Consumed(ms), static_cast<int64_t>(c.stored.b.size()));
        EXPECT_EQ(r.lcid, c.lcid);
        // The 99 set before the call is gone after every layout.
        EXPECT_EQ(r.language_number, 0);
    }

    TMemoryStream ms;
    Load(ms, older.b);
    fixed_lang_details_rec32 r;
    ASSERT_TRUE(Readfixed_lang_details_rec(ms, r, 0));
    fixed_lang_details_rec32 e = ExpectedFromOldLanguage(older, 0);
    e.cores = BogStandardColours();  // text and background were both 0
    ExpectSameBytes(r, e);

    TMemoryStream ms5;
    Load(ms5, v5.b);
    // r still holds the previous result. The full comparison shows the version-5 read overwrites
    // all of it.
    ASSERT_TRUE(Readfixed_lang_details_rec(ms5, r, 5));
    e = ExpectedFromV5Language(v5, 0);
    e.cores = BogStandardColours();
    ExpectSameBytes(r, e);

    TMemoryStream ms7;
    Load(ms7, current.b);
    ASSERT_TRUE(Readfixed_lang_details_rec(ms7, r, 7));
    // Read straight with no colour change, since text 0x112233 and background 0x445566 differ.
    ExpectSameBytes(r, ReadStored<fixed_lang_details_rec32>(current.b));
}

TEST(OldRecords, ShortLanguageRecordIsAFailureInEveryLayout) {
    Fixture older(632), v5(1040), current(1040);
    PutOldLanguage(older, 0);
    PutV5Language(v5, 0);
    PutCurrentLanguage(current, 0);
    struct Case {
        const char* what;
        int32_t version;
        const Fixture& stored;
        size_t cut;
    };
    const Case cases[] = {
        // The older layout is told by a three-byte peek; the answer is about all 632 bytes.
        {"older, one byte short", 0, older, 631},
        {"older, just the peeked bytes", 0, older, 3},
        {"older, nothing", 0, older, 0},
        {"version 5", 5, v5, 1039},
        {"version-5 layout, version 0", 0, v5, 1039},
        {"current", 7, current, 1039},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream ms;
        LoadCut(ms, c.stored.Cut(c.cut));
        fixed_lang_details_rec32 r;
        // A cut record is a failure even when the layout could be told.
        EXPECT_FALSE(Readfixed_lang_details_rec(ms, r, c.version));
        // The stream is left after whatever bytes were there, e.g. 631 of 632.
        EXPECT_EQ(Consumed(ms), static_cast<int64_t>(c.cut));
    }

    // What came is converted; the rest stays zero.
    TMemoryStream ms;
    // A cut at 600 keeps the lcid at 8 and the font at 12 but loses the name, which starts at 600.
    LoadCut(ms, older.Cut(600));
    fixed_lang_details_rec32 r;
    EXPECT_FALSE(Readfixed_lang_details_rec(ms, r, 0));
    EXPECT_EQ(r.lcid, 0x0816u);
    EXPECT_EQ(FixedWideToString(r.new_win_font.fontname), u"Arial");
    EXPECT_EQ(FixedWideToString(r.nome), u"");
}

// ---- text settings ----

namespace {

constexpr size_t kMarkers = 662;  // standard_markers in the older text settings

void PutMarker(Fixture& f, size_t markers_at, int kind, std::u16string_view text, uint8_t auto_process,
               uint8_t has_wildcards) {
    // Each marker kind has a fixed-size slot: kind minus kFirstTextSegment times the record size.
    // The first kind therefore lands at markers_at itself.
    const size_t at = markers_at + static_cast<size_t>(kind - kFirstTextSegment) * sizeof(text_segment_rec);
    // The UTF-16 text starts the slot; auto_process is at slot + 201 and has_wildcards at slot +
    // 202.
    f.Wide(at, text).Byte(at + 201, auto_process).Byte(at + 202, has_wildcards);
}

// Builds the expected marker from its text and two flags, all other bytes zero.
text_segment_rec Marker(std::u16string_view text, bool auto_process, bool has_wildcards) {
    text_segment_rec m{};
    StringToFixedWide(m.marker, text);
    m.auto_process = auto_process;
    m.has_wildcards = has_wildcards;
    return m;
}

Fixture OldTextSettings() {
    Fixture f(2500);
    PutOldLanguage(f, 0);
    // Byte 632 is the tag treatment. Bytes 633, 635 and 637 become must_use_Unicode, using_SGML
    // and numbers_included. Byte 634 is reserved and byte 636 stays 0.
    f.Byte(632, wltt_tags_as_suffix).Byte(633, 1).Fill(634, 1).Byte(635, 1).Byte(636, 0).Byte(637, 1);
    // The ignore_tags units lie at 638 + 2k, so 650 is unit 6 and 652 is unit 7, as the expected
    // record sets them.
    f.Set<char16_t>(638, u'<').Set<char16_t>(640, u'[').Set<char16_t>(638 + 12, u'>').Set<char16_t>(640 + 12, u']');
    // The start-of-sentence marker keeps its stored auto_process of 1.
    PutMarker(f, kMarkers, ts_start_of_sentence, u"<s>", 1, 0);
    // "auto" with auto_process 0 comes out automatic, because its text alone decides.
    PutMarker(f, kMarkers, ts_end_of_sentence, u"auto", 0, 1);
    PutMarker(f, kMarkers, ts_end_of_section, u"</div>", 0, 0);
    // Reserved bytes 2294..2499 that the conversion does not take over; the record ends at 2500.
    f.Fill(2294, 204).Fill(2498, 2);
    return f;
}

textsett_rec32 ExpectedFromOldTextSettings(const Fixture& f) {
    textsett_rec32 e{};
    // The language part converts as in LangDetNewFromOld. Its text and background are both 0, so
    // they become the standard colours.
    e.language_info = ExpectedFromOldLanguage(f, 0);
    e.language_info.cores = BogStandardColours();
    e.tag_treatment_computing = wltt_tags_as_suffix;
    e.must_use_Unicode = true;
    e.using_SGML = true;
    e.numbers_included = true;
    e.ignore_tags.units[0] = u'<';
    e.ignore_tags.units[1] = u'[';
    e.ignore_tags.units[6] = u'>';
    e.ignore_tags.units[7] = u']';
    e.standard_markers.Set(ts_start_of_sentence, Marker(u"<s>", true, false));
    e.standard_markers.Set(ts_end_of_sentence, Marker(u"auto", true, true));  // "auto" sets auto_process
    e.standard_markers.Set(ts_end_of_section, Marker(u"</div>", false, false));
    return e;
}

// Text settings of the version-5 layout: the older 32-bit language record,
// then the 1988 bytes of the current record after its language record.
Fixture V5TextSettings() {
    // 3028 bytes: the 1040-byte version-5 language record, then the 1988 bytes read straight.
    Fixture f(3028);
    PutV5Language(f, 0);
    // Tag treatment at 1040 and flags at 1041..1047, all taken straight.
    f.Byte(1040, wltt_list_tags_only).Byte(1041, 1).Byte(1042, 1).Byte(1043, 1).Byte(1044, 1).Byte(1047, 1);
    f.Set<char16_t>(1048, u'{').Set<char16_t>(1048 + 12, u'}');
    // In this layout the markers start at 1072.
    PutMarker(f, 1072, ts_end_of_sentence, u"auto", 0, 0);
    // The heading marker's stored auto_process of 1 survives, since only the end-of-sentence
    // marker is recomputed.
    PutMarker(f, 1072, ts_start_of_heading, u"<h>", 1, 1);
    // An int at 2704, a tag value at 2708 and reserved bytes to the end, all read straight, filler
    // included.
    f.Set<int32_t>(2704, 5000).Byte(2708, wltt_tags_as_prefix).Fill(2709, 3).Fill(2712, 316);
    return f;
}

textsett_rec32 ExpectedFromV5TextSettings(const Fixture& f) {
    textsett_rec32 e = ReadStored<textsett_rec32>(f.b);  // from offset 1040 on, straight
    e.language_info = ExpectedFromV5Language(f, 0);
    e.language_info.cores = BogStandardColours();
    // Only the end-of-sentence marker differs from the straight reading: its text "auto" makes it
    // automatic.
    text_segment_rec m = e.standard_markers.Get(ts_end_of_sentence);
    m.auto_process = true;
    e.standard_markers.Set(ts_end_of_sentence, m);
    return e;
}

// The end-of-sentence text and stored flag are parameters so the auto tests can vary them; the
// defaults "." and 1 come out non-automatic.
Fixture CurrentTextSettings(std::u16string_view end_of_sentence = u".", uint8_t auto_process = 1) {
    Fixture f(3028);
    PutCurrentLanguage(f, 0);
    f.Byte(1040, wltt_tags_as_prefix).Byte(1045, 1);
    // A start-of-sentence "auto" stored as 0, to show that this marker's text is not looked at.
    PutMarker(f, 1072, ts_start_of_sentence, u"auto", 0, 0);
    PutMarker(f, 1072, ts_end_of_sentence, end_of_sentence, auto_process, 0);
    f.Set<int32_t>(2704, 12);
    return f;
}

}  // namespace

TEST(OldRecords, OlderTextSettingsConvertEveryField) {
    const Fixture f = OldTextSettings();
    TMemoryStream ms;
    Load(ms, f.b);
    textsett_rec32 r;
    ASSERT_TRUE(ReadInTextSettings(ms, r, 0));
    // The older layout is 632 language bytes plus the rest, 2500 in all.
    EXPECT_EQ(Consumed(ms), 2500);
    ExpectSameBytes(r, ExpectedFromOldTextSettings(f));
}

TEST(OldRecords, Version5TextSettingsConvertTheLanguageAndReadTheRestStraight) {
    const Fixture f = V5TextSettings();
    // Version 5 picks this layout directly. Versions 0, 4 and 19 reach it from the bytes: byte 2
    // is set and the bytes that would point to the older layout are clear.
    for (int32_t version : {5, 0, 4, 19}) {
        SCOPED_TRACE(version);
        TMemoryStream ms;
        Load(ms, f.b);
        textsett_rec32 r;
        ASSERT_TRUE(ReadInTextSettings(ms, r, version));
        EXPECT_EQ(Consumed(ms), 3028);
        ExpectSameBytes(r, ExpectedFromV5TextSettings(f));
    }
}

TEST(OldRecords, CurrentTextSettingsAreReadStraight) {
    const Fixture f = CurrentTextSettings();
    // For these three versions the record is read straight, with only the end-of-sentence rule
    // applied.
    for (int32_t version : {6, 7, 18}) {
        SCOPED_TRACE(version);
        TMemoryStream ms;
        Load(ms, f.b);
        textsett_rec32 r;
        ASSERT_TRUE(ReadInTextSettings(ms, r, version));
        EXPECT_EQ(Consumed(ms), 3028);
        textsett_rec32 e = ReadStored<textsett_rec32>(f.b);
        text_segment_rec m = e.standard_markers.Get(ts_end_of_sentence);
        m.auto_process = false;  // its text is "." (the start-of-sentence marker's "auto" is not looked at)
        e.standard_markers.Set(ts_end_of_sentence, m);
        ExpectSameBytes(r, e);
    }
}

TEST(OldRecords, TextSettingsLayoutIsToldByTheirBytesForOtherVersions) {
    // 3028 bytes that read differently in the two layouts: the older one finds
    // lcid at 8 and tag_treatment at 632, the version-5 one lcid at 4, the
    // font at 8 and tag_treatment_computing at 1040.
    struct Case {
        const char* what;
        int32_t version;
        uint8_t is_32_version;
        size_t nonzero_at;  // 0: none
        bool older;
    };
    const Case cases[] = {
        {"is_32_version 0", 0, 0, 0, true},
        {"byte 73", 0, 1, 73, true},
        {"byte 74", 0, 1, 74, true},
        {"byte 84", 3, 1, 84, true},
        {"byte 85", 3, 1, 85, true},
        {"32-bit language, bytes clear", 0, 1, 0, false},
        {"version 5 whatever the bytes", 5, 0, 73, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(3028);
        // Byte 2 is is_32_version. Two different lcids show which layout was used: 0x0416 at 4 for
        // version 5, 0x0409 at 8 for the older one.
        f.Byte(2, c.is_32_version).Set<uint32_t>(4, 0x0416).Set<uint32_t>(8, 0x0409);
        // A distinct tag treatment in each layout's place, so the result also tells the layout.
        f.Byte(632, wltt_tags_as_prefix).Byte(1040, wltt_list_tags_only);
        // A single nonzero probe byte. The cases show that with is_32_version set, a nonzero byte
        // at 73, 74, 84 or 85 still means the older layout, while version 5 ignores these bytes.
        if (c.nonzero_at != 0) f.Byte(c.nonzero_at, 1);
        TMemoryStream ms;
        Load(ms, f.b);
        textsett_rec32 r;
        EXPECT_TRUE(ReadInTextSettings(ms, r, c.version));
        // 2500 bytes for the older layout, 3028 for version 5.
        EXPECT_EQ(Consumed(ms), c.older ? 2500 : 3028);
        EXPECT_EQ(r.language_info.lcid, c.older ? 0x0409u : 0x0416u);
        EXPECT_EQ(r.tag_treatment_computing, c.older ? wltt_tags_as_prefix : wltt_list_tags_only);
        // The version-5 reading takes byte 8 as the font charset. That is the first byte of the
        // 0x0409 written there, 0x09; the older reading finds 0 at byte 12.
        EXPECT_EQ(r.language_info.new_win_font.charset, c.older ? 0 : 0x09);
        // Zero either way: the older font copied from byte 12 holds 0, and the version-5
        // conversion leaves it empty.
        EXPECT_EQ(r.language_info.old_win_font.charset_old, 0);
    }
}

TEST(OldRecords, ShortTextSettingsAreAFailureInEveryLayout) {
    const Fixture older = OldTextSettings(), v5 = V5TextSettings(), current = CurrentTextSettings();
    struct Case {
        const char* what;
        int32_t version;
        const Fixture& stored;
        size_t cut;
    };
    // "older, language only" has all 632 language bytes but none of the rest, so the language
    // alone is not a success.
    const Case cases[] = {
        {"older", 0, older, 2499},
        {"older, language only", 0, older, 632},
        {"version 5, language short", 5, v5, 1000},
        {"version 5, rest short", 5, v5, 3027},
        {"version-5 layout, version 0", 0, v5, 3027},
        {"version-5 layout, shorter than the peek", 0, v5, 2000},
        {"current", 7, current, 3027},
        {"nothing", 0, older, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream ms;
        LoadCut(ms, c.stored.Cut(c.cut));
        textsett_rec32 r;
        EXPECT_FALSE(ReadInTextSettings(ms, r, c.version));
        EXPECT_EQ(Consumed(ms), static_cast<int64_t>(c.cut));
    }

    TMemoryStream ms;
    // A cut at 2000 keeps the language, the tag treatment at 632 and the first marker slot at 662.
    LoadCut(ms, older.Cut(2000));
    textsett_rec32 r;
    EXPECT_FALSE(ReadInTextSettings(ms, r, 0));
    EXPECT_EQ(r.language_info.lcid, 0x0816u);
    EXPECT_EQ(r.tag_treatment_computing, wltt_tags_as_suffix);
    EXPECT_EQ(FixedWideToString(r.standard_markers.Get(ts_start_of_sentence).marker), u"<s>");
}

TEST(OldRecords, EqualTextAndBackgroundColoursBecomeTheStandardColours) {
    struct Case {
        TColor text, background;
        bool standard;
    };
    const Case cases[] = {
        {0x123456, 0x123456, true},
        {0, 0, true},
        {0x112233, 0x445566, false},
        {0xFFFFFF, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture settings = CurrentTextSettings();
        // Both fixtures get the same pair of colours, once inside text settings and once as a bare
        // language record.
        PutCurrentLanguage(settings, 0, c.text, c.background);
        Fixture lang(1040);
        PutCurrentLanguage(lang, 0, c.text, c.background);
        // The stored colours read straight, expected whenever text and background differ.
        const TMyCanvasColourRec stored = ReadStored<fixed_lang_details_rec32>(lang.b).cores;
        const TMyCanvasColourRec expected = c.standard ? BogStandardColours() : stored;

        TMemoryStream ms;
        Load(ms, settings.b);
        textsett_rec32 t;
        ASSERT_TRUE(ReadInTextSettings(ms, t, 7));
        TMemoryStream ms2;
        Load(ms2, lang.b);
        fixed_lang_details_rec32 l;
        ASSERT_TRUE(Readfixed_lang_details_rec(ms2, l, 18));
        // The text-settings reader and the language reader apply the same rule to all four colour
        // slots.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(TMyCanvasColourRec(t.language_info.cores).colours[k], expected.colours[k]) << k;
            EXPECT_EQ(TMyCanvasColourRec(l.cores).colours[k], expected.colours[k]) << k;
        }
    }
}

TEST(OldRecords, EndOfSentenceMarkerIsAutomaticExactlyWhenItsTextIsAuto) {
    struct Case {
        std::u16string text;
        uint8_t stored;
        bool expected;
    };
    // Only the exact text "auto" counts: case, trailing blanks and longer words all fail, and the
    // stored flag is ignored.
    const Case cases[] = {
        {u"auto", 0, true},  {u"auto", 1, true},    {u"Auto", 1, false}, {u"auto ", 1, false},
        {u"automatic", 1, false}, {u"", 1, false}, {u".", 0, false},
    };
    for (const Case& c : cases) {
        // Narrowing each unit to a char is enough for these ASCII texts.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        TMemoryStream ms;
        Load(ms, CurrentTextSettings(c.text, c.stored).b);
        textsett_rec32 r;
        ASSERT_TRUE(ReadInTextSettings(ms, r, 7));
        EXPECT_EQ(bool(r.standard_markers.Get(ts_end_of_sentence).auto_process), c.expected);
        EXPECT_FALSE(r.standard_markers.Get(ts_start_of_sentence).auto_process);  // only the end of sentence
    }
}

// ---- dadezidance settings ----

namespace {

Fixture OldConcSettings(uint8_t saved_version = 2) {
    // 1368 bytes in the older layout, with its saved version number at 1355.
    Fixture f(1368);
    // Four UTF-16 words, each in a 162-byte field.
    f.Wide(0, u"book*").Wide(162, u"bookcase").Wide(324, u"<w>").Wide(486, u"read");
    // Entries wanted, entries, original entries and running words as 32-bit values at 648..663.
    f.Set<int32_t>(648, 500).Set<int32_t>(652, 1234).Set<int32_t>(656, 1300).Set<int32_t>(660, 987654);
    // The 632-byte older language record at 664..1295, converted as on its own.
    PutOldLanguage(f, 664);
    // The collocation horizons {4, 5} and the context horizons {-3, 6} as 16-bit pairs.
    f.Set<int16_t>(1296, 4).Set<int16_t>(1298, 5).Set<int16_t>(1300, -3).Set<int16_t>(1302, 6);
    // Cluster settings at 1304..1312, with the byte at 1313 as their padding.
    f.Set<int16_t>(1304, 77).Set<int16_t>(1306, 2).Set<int16_t>(1308, 3).Set<int16_t>(1310, 4).Byte(1312, 1)
        .Fill(1313, 1);
    f.Byte(1314, tag_off).Byte(1315, 1).Byte(1316, 0).Byte(1317, 1).Byte(1318, 1);
    f.Byte(1319, 1);  // with_tagcontext, dropped
    f.Byte(1320, 1).Byte(1321, 1).Byte(1322, 0);
    f.Byte(1323, 1).Byte(1324, 0).Byte(1325, 1).Byte(1326, 1).Byte(1327, 0).Byte(1328, 1);
    f.Byte(1329, coll_stop_paragraph).Byte(1330, 3).Byte(1331, 1);  // SW_has_defined_tags, dropped
    // Characters to save at 1332, minimum collocate frequency at 1334, and the display setting
    // byte at 1336.
    f.Set<uint16_t>(1332, 1000).Set<uint16_t>(1334, 7).Byte(1336, 0x05);
    // The three sort keys at 1337..1339, in order.
    f.Byte(1337, cs_left1).Byte(1338, cs_right1).Byte(1339, cs_right2);
    // Three 3-byte arrays start at 1340, 1343 and 1346, so 1340 is case_sensitive[0], 1344 is
    // boll_ascending[1] and 1348 is spare_Wanted[2].
    f.Byte(1340, 1).Byte(1344, 1).Byte(1348, 1);
    // Context stop at 1349; cluster n minimum and maximum as 16-bit values at 1350 and 1352.
    f.Byte(1349, coll_stop_text).Set<int16_t>(1350, 2).Set<int16_t>(1352, 8);
    // Relationship procedure at 1354, saved version at 1355, tags to show at 1356, minimum
    // collocate texts at 1357, hide options at 1358.
    f.Byte(1354, MI_log_likelihood).Byte(1355, saved_version).Byte(1356, 4).Byte(1357, 2).Byte(1358, 0x11);
    // Four flags at 1359..1362 and reserved bytes to the end at 1368.
    f.Byte(1359, 1).Byte(1360, 0).Byte(1361, 1).Byte(1362, 1).Fill(1363, 1).Fill(1364, 4);
    return f;
}

TConcSettingsRec32 ExpectedFromOldConcSettings(uint8_t saved_version = 2) {
    TConcSettingsRec32 e{};
    StringToFixedWide(e.dadezidance_word, u"book*");
    StringToFixedWide(e.exclusion_word, u"bookcase");
    StringToFixedWide(e.spare_tag_context_word, u"<w>");
    StringToFixedWide(e.dadezidance_context_word, u"read");
    e.entries_wanted_per_sw = 500;
    e.entries = 1234;
    e.original_entries = 1300;
    e.run_words_processed = 987654;
    e.colloc_horizons = {4, 5};
    e.context_horizons = {-3, 6};
    e.cluster_settings.spare = 77;
    e.cluster_settings.to_left = 2;
    e.cluster_settings.to_right = 3;
    e.cluster_settings.min_freq = 4;
    e.cluster_settings.case_sensitive = true;
    // The cluster block is taken over whole, so the filler byte at 1313 appears as its padding.
    e.cluster_settings.padding = kFill;
    e.spare_text_format = tag_off;
    e.spare_plot_computed = true;
    e.spare_Patterns_computed = true;
    e.spare_collocates_computed = true;
    e.show_tag_descriptions = true;
    e.spare_Association_computed = true;
    e.show_percents_not_raw_numbers = true;  // show_raw_numbers was False
    e.collocates_use_stoplist = true;
    e.blanking = true;
    e.with_collocates = true;
    e.with_context = true;
    e.collocates_stop_at = coll_stop_paragraph;
    e.min_coll_len = 3;
    e.characters_to_save_on_disk = 1000;
    e.min_coll_freq = 7;
    e.conc_display_setting = {conc_hide_tag_file_tags, conc_cut_spaces};
    e.Treblesort[0] = cs_left1;
    e.Treblesort[1] = cs_right1;
    e.Treblesort[2] = cs_right2;
    e.sort_features.case_sensitive[0] = true;
    e.sort_features.boll_ascending[1] = true;
    e.sort_features.spare_Wanted[2] = true;
    e.context_stop_at = coll_stop_text;
    e.cluster_n_min = 2;
    e.cluster_n_max = 8;
    e.spare_RelationshipsProc = MI_log_likelihood;
    e.saved_concrec_version_number = saved_version;
    e.tags_to_show_in_context = 4;
    e.min_colloc_texts = 2;
    e.hideOptions = {hide_empty_tags, hide_section_tags};
    e.ignore_conc_text_stats = true;
    e.skip_punctuation = true;
    e.merge_sws_for_collocs = true;
    // No stored byte holds 80; the conversion supplies it, which the cut-record test also shows.
    e.spare_characters_for_textonly_display = 80;
    return e;
}

}  // namespace

TEST(OldRecords, OlderDadezidanceSettingsConvertEveryField) {
    const Fixture f = OldConcSettings();
    const TConcSettingsRec32 r = ConcSettingsRec32FromOld(ReadStored<conc_settings_rec_old>(f.b));
    ExpectSameBytes(r, ExpectedFromOldConcSettings());
    EXPECT_FALSE(r.SW_padded);                   // SW_has_defined_tags is dropped
    EXPECT_FALSE(r.spare_trim_textfile_output);  // with_tagcontext is dropped
}

TEST(OldRecords, ShowRawNumbersIsNegatedIntoShowPercents) {
    // A stored 0 must give show_percents true, and a stored 1 must give false.
    for (uint8_t raw : {0, 1}) {
        Fixture f = OldConcSettings();
        f.Byte(1322, raw);
        const TConcSettingsRec32 r = ConcSettingsRec32FromOld(ReadStored<conc_settings_rec_old>(f.b));
        EXPECT_EQ(bool(r.show_percents_not_raw_numbers), raw == 0);
    }
}

TEST(OldRecords, DadezidanceSettingsLayoutIsToldByVersionOrSavedVersionNumber) {
    // A current record whose byte 1355 reads as the older layout's version.
    Fixture current(2580);
    // A current record of 2580 bytes with a few nonzero fields, so a straight reading can be
    // checked byte for byte.
    current.Wide(0, u"current").Set<int32_t>(1772, 120).Set<int32_t>(2000, 0x01020304);
    struct Case {
        const char* what;
        int32_t version;
        uint8_t byte1355;
        bool older;
    };
    // With version 9 or 0, saved version 2 or 0 selects the older layout and 3 or 200 the current
    // one. Versions 5, 6, 7 and 18 read the current layout whatever byte 1355 holds.
    const Case cases[] = {
        {"version 9, saved version 2", 9, 2, true},
        {"version 0, saved version 0", 0, 0, true},
        {"version 9, saved version 3", 9, 3, false},
        {"version 9, saved version 200", 9, 200, false},
        {"version 5", 5, 0, false},
        {"version 6", 6, 0, false},
        {"version 7", 7, 1, false},
        {"version 18", 18, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fixture older = OldConcSettings(c.byte1355);
        Fixture now = current;
        now.Byte(1355, c.byte1355);
        const Fixture& stored = c.older ? older : now;
        // Bytes after the older record, as long as a current one, so a wrong
        // choice would be seen in the bytes consumed.
        Bytes b = stored.b;
        // Pads the older record to 2580 bytes with 0x5A.
        b.resize(2580, 0x5A);
        TMemoryStream ms;
        Load(ms, b);
        TConcSettingsRec32 r;
        ASSERT_TRUE(ReadInConcSettRec(ms, r, c.version));
        // 1368 consumed for the older layout, 2580 for the current one.
        EXPECT_EQ(Consumed(ms), c.older ? 1368 : 2580);
        if (c.older)
            ExpectSameBytes(r, ExpectedFromOldConcSettings(c.byte1355));
        else
            ExpectSameBytes(r, ReadStored<TConcSettingsRec32>(now.b));
    }
}

TEST(OldRecords, ShortDadezidanceSettingsAreAFailure) {
    const Fixture older = OldConcSettings();
    Fixture current(2580);
    // Byte 1355 = 7 makes these bytes read as current when version 9 is passed.
    current.Byte(1355, 7);
    struct Case {
        const char* what;
        int32_t version;
        const Fixture& stored;
        size_t cut;
    };
    // A current record cut at 1360 with version 9 also fails.
    const Case cases[] = {
        {"older", 9, older, 1367},
        {"older, before its version byte", 9, older, 1000},
        {"current, told by its bytes", 9, current, 2579},
        {"current, told by its bytes, shorter than the peek", 9, current, 1360},
        {"current by version", 7, current, 2579},
        {"nothing", 9, older, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream ms;
        LoadCut(ms, c.stored.Cut(c.cut));
        TConcSettingsRec32 r;
        EXPECT_FALSE(ReadInConcSettRec(ms, r, c.version));
        EXPECT_EQ(Consumed(ms), static_cast<int64_t>(c.cut));
    }

    TMemoryStream ms;
    // A cut at 1000 keeps the four words, the counts and part of the language record.
    LoadCut(ms, older.Cut(1000));
    TConcSettingsRec32 r;
    EXPECT_FALSE(ReadInConcSettRec(ms, r, 9));
    EXPECT_EQ(FixedWideToString(r.dadezidance_word), u"book*");
    EXPECT_EQ(r.run_words_processed, 987654);
    // The 80 appears even on a failed read, because the conversion supplies it.
    EXPECT_EQ(r.spare_characters_for_textonly_display, 80);
}

// ---- key-words settings ----

namespace {

// The fields version 4 and the older fifth layout share.
void PutKeyWordsCommon(Fixture& f) {
    PutOldLanguage(f, 0);
    // Minimum log-likelihood float at 632, minimum frequency at 636, two reserved bytes, then
    // max_wanted at 640.
    f.Set<float>(632, 6.63f).Set<int16_t>(636, 3).Fill(638, 2).Set<int32_t>(640, 500);
    // Running words of the source text and of the reference, at 644 and 648.
    f.Set<int32_t>(644, 120000).Set<int32_t>(648, 95000000);
    // The procedure byte at 1164. Bytes 1165..1170 are set to 1 rather than filler, and the flags
    // follow up to 1175.
    f.Byte(1164, log_likelihood_proc).Fill(1165, 6, 1).Byte(1171, 1).Byte(1173, 1).Byte(1174, 0).Fill(1175, 1);
    // max_links at 1176 and two flags at 1180 and 1181; 1182..1183 are reserved.
    f.Set<int32_t>(1176, 40).Byte(1180, 1).Byte(1181, 1).Fill(1182, 2);
}

CV_keywords_settings_type32 ExpectedKeyWordsCommon(const Fixture& f) {
    CV_keywords_settings_type32 e{};
    // The language converts as in LangDetNewFromOld, with its colours left zero.
    e.settings_language = ExpectedFromOldLanguage(f, 0);
    e.min_LL_P_value = 6.63f;
    e.min_freq = 3;
    e.max_wanted = 500;
    e.source_text_running_words[0] = 120000;
    e.source_text_running_words[1] = 95000000;
    e.exclude_negatives = true;
    e.plot_computed = true;
    e.multiple_source_texts = true;
    e.full_lemma_processing = true;
    e.links_max_min.max_links = 40;
    return e;
}

}  // namespace

TEST(OldRecords, KeyWordsSettingsOfVersion4WidenTheirFileNames) {
    Fixture f(1212);
    PutKeyWordsCommon(f);
    f.Short(652, "C:\\texts\\caf\xE9.txt").Short(908, "bnc.lst");
    f.Byte(1172, 1);  // both_ways: not taken over
    // The version number 4 at 1184; 1188..1211 are reserved.
    f.Set<int32_t>(1184, 4).Fill(1188, 24);
    const CV_keywords_settings_type32 r =
        CV_keywords_settings_type32FromV4(ReadStored<CV4_keywords_settings_type>(f.b));
    CV_keywords_settings_type32 e = ExpectedKeyWordsCommon(f);
    e.version_number = 4;
    StringToFixedWide(e.source_text_filename, u"C:\\texts\\caf\u00E9.txt");
    StringToFixedWide(e.ref_corpus_wordlist_filename, u"bnc.lst");
    ExpectSameBytes(r, e);
    // handle_amount and spare_keyness_proc come out as these values without a stored byte choosing
    // them.
    EXPECT_EQ(r.handle_amount, KW_each_word_in_little);
    EXPECT_EQ(r.spare_keyness_proc, chi_square_proc);
    EXPECT_EQ(r.links_max_min.min_span, 0);
}

TEST(OldRecords, KeyWordsFileNamesOfVersion4MayBe255Characters) {
    Fixture f(1212);
    PutKeyWordsCommon(f);
    f.Short(652, std::string(255, 'a')).Short(908, std::string(255, '\xFF'));
    const CV_keywords_settings_type32 r =
        CV_keywords_settings_type32FromV4(ReadStored<CV4_keywords_settings_type>(f.b));
    EXPECT_EQ(FixedWideToString(r.source_text_filename), std::u16string(255, u'a'));
    EXPECT_EQ(FixedWideToString(r.ref_corpus_wordlist_filename), std::u16string(255, u'\u00FF'));
}

TEST(OldRecords, OlderFifthKeyWordsSettingsTakeTheirUtf16NamesAndLinkDefaults) {
    Fixture f(2256);
    PutKeyWordsCommon(f);
    // This layout keeps the 8-bit name fields, but its names come from the UTF-16 fields further
    // on.
    f.Short(652, "unused.txt").Short(908, "unused.lst");
    // Here byte 1172 is handle_amount and is taken over.
    f.Byte(1172, KW_each_word_in_both);
    // The version number 3 at 1184 and the percentage 25 at 1188; then reserved bytes up to 1212.
    f.Set<int32_t>(1184, 3).Set<int32_t>(1188, 25).Fill(1192, 20);
    // UTF-16 names in 522-byte fields at 1212 and 1734, ending the record at 2256.
    f.Wide(1212, u"study \u0434.txt").Wide(1734, u"reference.lst");
    const CV_keywords_settings_type32 r =
        CV_keywords_settings_type32FromV5OLd(ReadStored<CV_keywords_settings_type_old>(f.b));
    CV_keywords_settings_type32 e = ExpectedKeyWordsCommon(f);
    e.handle_amount = KW_each_word_in_both;
    e.version_number = 3;
    e.percent_little_wds_found_in_rc = 25;
    StringToFixedWide(e.source_text_filename, u"study \u0434.txt");
    StringToFixedWide(e.ref_corpus_wordlist_filename, u"reference.lst");
    // max_links 40 comes from 1176; the other link values are set by the conversion.
    e.links_max_min = {3, 1, 40, 3, 1, 5};
    ExpectSameBytes(r, e);
}

// ---- relationship settings ----

namespace {

Fixture OldMutualInfoSettings(uint8_t first_byte = 5) {
    // The older layout is 32 bytes.
    Fixture f(32);
    // The first byte is 5 by default, and 0 is tested as well. The stop value is at byte 1.
    f.Byte(0, first_byte).Byte(1, coll_stop_sentence);
    // Flags at 2..6 followed by reserved bytes at 7..11.
    f.Byte(2, 1).Byte(3, 0).Byte(4, 1).Byte(5, 0).Byte(6, 1).Fill(7, 2).Fill(9, 3);
    // Span at 12, min_freq at 16 (dropped), the MI minimum at 20, the max percentage at 24, then
    // reserved bytes.
    f.Set<int32_t>(12, 5).Set<int32_t>(16, 3).Set<float>(20, 3.5f).Set<float>(24, 1.25f).Fill(28, 4);
    return f;
}

}  // namespace

TEST(OldRecords, OlderRelationshipSettingsGetTheirMinimaDefaults) {
    for (uint8_t first : {0, 5}) {
        SCOPED_TRACE(first);
        TMemoryStream ms;
        Load(ms, OldMutualInfoSettings(first).b);
        TMutual_info_settings32 r;
        // The 77 must be replaced by the default of 1.
        r.MI_min_texts = 77;
        ASSERT_TRUE(TMutual_info_settings32FromStream(ms, r));
        EXPECT_EQ(Consumed(ms), 32);

        TMutual_info_settings32 e{};
        e.stop_at = coll_stop_sentence;
        e.omit_left_right_matches = true;
        e.show_pairs_twice = true;
        e.two_way = true;
        e.MI_span = 5;
        e.MI_max_percent = 1.25f;
        // Every minimum except MI gets -999999.
        for (float& m : e.minima) m = -999999.0f;
        e.minima[MI_MI] = 3.5f;
        e.MI_min_texts = 1;
        ExpectSameBytes(r, e);  // the old min_freq is dropped
    }
}

TEST(OldRecords, RelationshipSettingsLayoutIsToldByTheFirstByte) {
    for (uint8_t first : {6, 7, 200}) {
        SCOPED_TRACE(first);
        Fixture f(180);
        // A current record: values at 16, 28 and 96, plus reserved bytes read straight.
        f.Byte(0, first).Byte(1, coll_stop_text).Set<int32_t>(16, 9).Set<float>(28, 2.0f).Set<int32_t>(96, 4);
        f.Fill(100, 80, 0x3C);
        TMemoryStream ms;
        Load(ms, f.b);
        TMutual_info_settings32 r;
        ASSERT_TRUE(TMutual_info_settings32FromStream(ms, r));
        EXPECT_EQ(Consumed(ms), 180);
        ExpectSameBytes(r, ReadStored<TMutual_info_settings32>(f.b));
    }
}

TEST(OldRecords, ShortRelationshipSettingsAreAFailure) {
    Fixture current(180);
    current.Byte(0, 7);
    struct Case {
        const Fixture& stored;
        size_t cut;
    };
    const Fixture older = OldMutualInfoSettings();
    // Older records cut at 31, 1 and 0 bytes, and current ones cut at 179 and 20.
    const Case cases[] = {{older, 31}, {older, 1}, {older, 0}, {current, 179}, {current, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        TMemoryStream ms;
        LoadCut(ms, c.stored.Cut(c.cut));
        TMutual_info_settings32 r;
        EXPECT_FALSE(TMutual_info_settings32FromStream(ms, r));
        EXPECT_EQ(Consumed(ms), static_cast<int64_t>(c.cut));
    }
}

TEST(OldRecords, RelationshipSettingsConvertBackToTheOlderLayout) {
    TMutual_info_settings32 s{};
    // Sets the mark that tells the reader this is the current layout. The older record must not
    // carry it.
    MarkMutualInfoSettings32ForStoring(s);
    s.stop_at = coll_stop_heading;
    s.omit_numbers = true;
    s.recompute_total_tokens = true;
    s.MIStopListOption = mis_filter_both_words;
    s.use_OR_for_minima = true;
    s.MI_span = 4;
    s.spare_MI_min_freq = 6;
    s.MI_max_percent = 0.5f;
    s.minima[MI_Dice] = 0.1f;
    s.minima[MI_MI] = 2.5f;
    s.MI_min_texts = 3;

    // Only the stop value, two flags, span, minimum frequency, MI minimum and max percentage have
    // places in the 32 bytes. The stop-list option, OR flag, Dice minimum and minimum texts have
    // none, so the other bytes stay zero.
    const TMutual_info_settings_old r = TMutual_info_settingsOldFrom32(s);
    const Bytes b = StoredBytes(r);
    Fixture e(32);
    // The stop value lands at byte 1; the two set flags land at bytes 3 and 5.
    e.Byte(1, coll_stop_heading).Byte(3, 1).Byte(5, 1);
    e.Set<int32_t>(12, 4).Set<int32_t>(16, 6).Set<float>(20, 2.5f).Set<float>(24, 0.5f);
    EXPECT_EQ(b, e.b);
    EXPECT_FALSE(IsMutualInfoSettings32Mark(b[0]));  // read back as the older layout
}

// ---- association, statistics and grid-heading records ----

TEST(OldRecords, OlderAssociationRecordKeepsItsSixScores) {
    // The older association record has five 32-bit counts at 0..19, twelve reserved bytes at
    // 20..31 and six float scores at 32..55.
    Fixture f(56);
    f.Set<int32_t>(0, 12).Set<int32_t>(4, 300).Set<int32_t>(8, 250).Set<int32_t>(12, 40).Set<int32_t>(16, 2);
    f.Fill(20, 12);
    // Scores 1.5, 2.5, …, 6.5, so each one's position can be checked.
    for (int i = 0; i < 6; ++i) f.Set<float>(32 + 4 * static_cast<size_t>(i), 1.5f + static_cast<float>(i));
    TMutualInfo_recOld old;
    old.stored() = ReadStored<TMutualInfo_recOldStored>(f.b);
    int word1 = 0, word2 = 0;
    // w1, w2, p1 and p2 lie outside the stored bytes and must be carried across as they are.
    old.w1 = 17;
    old.w2 = 23;
    old.p1 = &word1;
    old.p2 = &word2;

    const TMutualInfo_recFeb2016 r = TMutual_info_Rec32FromOld(old);
    // The new layout is 84 bytes: the counts stay at 0..19 and the six scores move up to 20..43.
    Fixture e(84);
    e.Set<int32_t>(0, 12).Set<int32_t>(4, 300).Set<int32_t>(8, 250).Set<int32_t>(12, 40).Set<int32_t>(16, 2);
    for (int i = 0; i < 6; ++i) e.Set<float>(20 + 4 * static_cast<size_t>(i), 1.5f + static_cast<float>(i));
    EXPECT_EQ(StoredBytes(r.stored()), e.b);  // MI_Log_Ratio and the reserved bytes stay 0
    EXPECT_EQ(r.scores[MI_Dice], 1.5f);
    EXPECT_EQ(r.scores[MI_T_Score], 6.5f);
    EXPECT_EQ(r.scores[MI_Log_Ratio], 0.0f);
    EXPECT_EQ(r.w1, 17u);
    EXPECT_EQ(r.w2, 23u);
    EXPECT_EQ(r.p1, &word1);
    EXPECT_EQ(r.p2, &word2);
}

TEST(OldRecords, OlderTextStatisticsKeepTheirBaseOnly) {
    one_text_stats_rec_old old;
    // 328 bytes of RandomBytes, so any reordering of the base would show.
    const Bytes base = RandomBytes(328, 31);
    old.base = ReadStored<one_text_stats_rec_old_base>(base);
    old.filename = u"a.txt";
    const TOne_text_stats_rec r = OneTextStatsRecFromOld(old);
    EXPECT_EQ(StoredBytes(r.base), base);
    EXPECT_TRUE(r.filename.empty());
    EXPECT_EQ(r.centrality_score.mean, 0.0f);
    EXPECT_EQ(r.centrality_score.sd, 0.0f);
    EXPECT_EQ(StoredBytes(r.spare), Bytes(24, 0));
}

namespace {

Fixture OldGridHeading() {
    Fixture f(60);
    // Alignment at 0, typefaces at 1, editable at 2, an unaligned float at 3..6 and decimals at 7.
    f.Byte(0, right_aligned).Byte(1, 0x03).Byte(2, minusc).Set<float>(3, 0.25f).Byte(7, 2);
    // Text colour at 8 and background at 12.
    f.Set<int32_t>(8, 0x0000FF).Set<int32_t>(12, 0xFFEEDD);
    f.Byte(16, 1).Byte(17, 0).Byte(18, 1).Byte(19, 1);
    // Original column at 20, width at 22, output case at 24.
    f.Set<int16_t>(20, 6).Set<int16_t>(22, 120).Byte(24, title_case_output);
    f.Byte(25, 1).Byte(26, 1);  // SpareB4 and may_have_old_data_unsafe: not taken over
    // Previous decimals at 27 and four flags at 28..31.
    f.Byte(27, 3).Byte(28, 1).Byte(29, 0).Byte(30, 1).Byte(31, 1);
    // Help context at 32 and localization number at 36; the short form ends at 40.
    f.Set<int32_t>(32, 4711).Set<int32_t>(36, 505);
    // The long form adds five floats, 10 to 50, at 40..59.
    for (int i = 0; i < 5; ++i) f.Set<float>(40 + 4 * static_cast<size_t>(i), 10.0f * static_cast<float>(i + 1));
    return f;
}

TGrid_head32Stored ExpectedGridHeading(bool long_form) {
    TGrid_head32Stored e{};
    e.alignment = right_aligned;
    e.typefaces = {tf_bold, tf_italics};
    e.editable = minusc;
    e.minimum = 0.25f;
    e.decimals = 2;
    e.vestigial_TextColour = 0x0000FF;
    e.user_specified_background = 0xFFEEDD;
    e.allow_case_change = true;
    e.numerical = true;
    e.heading_visible = true;
    e.original_column = 6;
    e.pixel_width96 = 120;
    e.output_case = title_case_output;
    e.previous_decimals = 3;
    e.wordwrap = true;
    e.percent_data = true;
    // No stored byte holds the version; the conversion sets 1.
    e.version = 1;
    e.HelpContext = 4711;
    e.localization_number = 505;
    if (long_form)
        for (int i = 0; i < 5; ++i) e.column_data.descriptives[i] = 10.0f * static_cast<float>(i + 1);
    e.span = span_R51;
    return e;
}

}  // namespace

TEST(OldRecords, OlderGridHeadingsInTheLongAndShortForm) {
    struct Case {
        int32_t long_form;
        int64_t consumed;
    };
    // Any nonzero long_form (1 or -1) reads 60 bytes; 0 reads 40.
    const Case cases[] = {{1, 60}, {-1, 60}, {0, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.long_form);
        TMemoryStream ms;
        Load(ms, OldGridHeading().b);  // in the short form the column data belong to what follows
        bool ok = false;
        const TGrid_head32 r = ReadOldGridHeadings(ms, c.long_form, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Consumed(ms), c.consumed);
        ExpectSameBytes(r.stored(), ExpectedGridHeading(c.long_form != 0));
        EXPECT_EQ(r.span, 101);
        EXPECT_TRUE(r.hint.empty());
        EXPECT_TRUE(r.heading.empty());
    }
}

TEST(OldRecords, ShortGridHeadingIsAFailure) {
    struct Case {
        int32_t long_form;
        size_t cut;
    };
    // A long form cut at 40 fails even though the short form would fit.
    const Case cases[] = {{1, 59}, {1, 40}, {0, 39}, {0, 1}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        TMemoryStream ms;
        LoadCut(ms, OldGridHeading().Cut(c.cut));
        bool ok = true;
        const TGrid_head32 r = ReadOldGridHeadings(ms, c.long_form, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(Consumed(ms), static_cast<int64_t>(c.cut));
        // span is set even when the read fails.
        EXPECT_EQ(r.span, span_R51);
    }

    TMemoryStream ms;
    // A cut at 44 keeps the localization number at 36 and the first descriptive at 40..43; the
    // second stays 0.
    LoadCut(ms, OldGridHeading().Cut(44));
    bool ok = true;
    const TGrid_head32 r = ReadOldGridHeadings(ms, 1, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.localization_number, 505);
    EXPECT_EQ(r.column_data.descriptives[0], 10.0f);
    EXPECT_EQ(r.column_data.descriptives[1], 0.0f);
}

// ---- the chosen-texts stream ----

namespace {

Fixture CurrentChosenFile(int32_t folder_data = -3, double textual_date = 4040530.5) {
    // The current record is 64 bytes: a negative folder value at 0, the file date at 8, a 64-bit
    // value at 16 and words at 24. The textual date is at 40 and the last bytes run to 63.
    Fixture f(64);
    f.Set<int32_t>(0, folder_data).Set<int32_t>(4, 7).Set<double>(8, 45021.75).Set<int64_t>(16, 0x123456789LL);
    f.Set<int32_t>(24, 1500).Byte(28, 1).Fill(29, 3).Byte(32, cf_unwanted).Byte(33, 0x04).Fill(34, 2);
    f.Set<int32_t>(36, 2).Set<double>(40, textual_date).Set<int32_t>(48, 17).Fill(52, 8).Set<uint32_t>(60, 0xCAFE);
    return f;
}

Fixture OldChosenFile(int32_t folder_data = 3, double date = 40000.25) {
    // The older record is 49 bytes: folder 32-bit at 0, Zip_Num 16-bit at 4, and the date as an
    // unaligned double at 6. Size is at 14, words at 18, then one-byte flag, wanted and kind at
    // 22..24, and filler to the end.
    Fixture f(49);
    f.Set<int32_t>(0, folder_data).Set<int16_t>(4, -2).Set<double>(6, date).Set<int32_t>(14, -5);
    f.Set<int32_t>(18, 777).Byte(22, 1).Byte(23, cf_wanted).Byte(24, 0x06).Fill(25, 24);
    return f;
}

}  // namespace

TEST(OldRecords, CurrentChosenFileRestoresItsFolderNumber) {
    struct Case {
        int32_t stored;
        int32_t folder;
    };
    // The folder is -1 minus the stored value: -3 gives 2, -1000 gives 999, and the smallest int32
    // gives 2147483647.
    const Case cases[] = {{-1, 0}, {-3, 2}, {-1000, 999}, {std::numeric_limits<int32_t>::min(), 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const Fixture f = CurrentChosenFile(c.stored);
        TMemoryStream ms;
        Load(ms, f.b);
        TChosenFile_BaseRec r;
        // A name left in r from before must be cleared by the read.
        r.ShortFileName = u"left over";
        ASSERT_TRUE(TChosenFileRecFromStream(ms, r));
        EXPECT_EQ(Consumed(ms), 64);
        TChosenFile_BaseStored e = ReadStored<TChosenFile_BaseStored>(f.b);
        e.FolderData = c.folder;
        // The stored bytes must match the raw record except for the folder number.
        ExpectSameBytes(r.stored(), e);  // the text date was set: kept
        EXPECT_TRUE(r.ShortFileName.empty());
        EXPECT_EQ(r.jump_to, nullptr);
    }
}

TEST(OldRecords, ChosenFileWithoutTextDateGetsTheFileDate) {
    TMemoryStream ms;
    Load(ms, CurrentChosenFile(-3, 0).b);
    TChosenFile_BaseRec r;
    ASSERT_TRUE(TChosenFileRecFromStream(ms, r));
    // With a textual date of 0, the file date at 8 is converted and used instead.
    EXPECT_EQ(double{r.TextualDateAndTime}, DateTimeToJulianAddingConst(45021.75));
    EXPECT_NE(double{r.TextualDateAndTime}, 0.0);
}

TEST(OldRecords, OlderChosenFileWidensItsFields) {
    const Fixture f = OldChosenFile();
    TMemoryStream ms;
    Load(ms, f.b);
    TChosenFile_BaseRec r;
    ASSERT_TRUE(TChosenFileRecFromStream(ms, r));
    EXPECT_EQ(Consumed(ms), 49);

    TChosenFile_BaseStored e{};
    e.FolderData = 3;
    e.Zip_Num = -2;
    e.Date = 40000.25;
    e.Size = -5;
    e.Words = 777;
    e.encrypted = true;
    e.Wanted = cf_wanted;
    // The kind byte 0x06 at 24 becomes this set.
    e.KindOfFile = {fc_UTF8, fc_16_bit};
    // The textual date comes from the file date through the same conversion.
    e.TextualDateAndTime = DateTimeToJulianAddingConst(40000.25);
    ExpectSameBytes(r.stored(), e);
}

TEST(OldRecords, OlderChosenFileWithAnImpossibleDateGetsTheNoDateValue) {
    // NaN and values far out of range must all end as the no-date value.
    for (double date : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300}) {
        SCOPED_TRACE(date);
        TMemoryStream ms;
        Load(ms, OldChosenFile(0, date).b);
        TChosenFile_BaseRec r;
        ASSERT_TRUE(TChosenFileRecFromStream(ms, r));
        EXPECT_EQ(double{r.TextualDateAndTime}, kNoDateStoredValue);
    }
}

TEST(OldRecords, ShortChosenFileIsAFailure) {
    const Fixture older = OldChosenFile(), current = CurrentChosenFile();
    struct Case {
        const char* what;
        const Fixture& stored;
        size_t cut;
    };
    // A current record cut at 30 also fails.
    const Case cases[] = {
        {"older", older, 48},   {"older", older, 4},     {"older", older, 0},
        {"current", current, 63}, {"current, shorter than the peek", current, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream ms;
        LoadCut(ms, c.stored.Cut(c.cut));
        TChosenFile_BaseRec r;
        EXPECT_FALSE(TChosenFileRecFromStream(ms, r));
        EXPECT_EQ(Consumed(ms), static_cast<int64_t>(c.cut));
    }

    TMemoryStream ms;
    LoadCut(ms, current.Cut(30));
    TChosenFile_BaseRec r;
    EXPECT_FALSE(TChosenFileRecFromStream(ms, r));
    // The folder conversion (-3 gives 2) happens even on a failed read, and the words at 24 are
    // present.
    EXPECT_EQ(r.FolderData, 2);
    EXPECT_EQ(r.Words, 1500);
    // version stays 0 on this failed read.
    EXPECT_EQ(r.version, 0);
}

TEST(OldRecords, ChosenTextsTotalsLayoutIsToldByTheirFourthWord) {
    // A fourth word of 0, 1 or -4 reads as the older 16-byte layout.
    for (int32_t fourth : {0, 1, -4}) {
        SCOPED_TRACE(fourth);
        Fixture f(16);
        f.Set<int32_t>(0, -100).Set<int32_t>(4, 3).Set<int32_t>(8, 1).Set<int32_t>(12, fourth);
        TMemoryStream ms;
        Load(ms, f.b);
        TFileInfoExtraStatsRec r;
        ASSERT_TRUE(ExtraStatsRecFromStream(ms, r));
        EXPECT_EQ(Consumed(ms), 16);
        TFileInfoExtraStatsRec e{};
        // The 32-bit -100 is widened and keeps its sign.
        e.total_bytes = -100;
        e.zips_added = 3;
        // The conversion sets version 1.
        e.version = 1;
        ExpectSameBytes(r, e);
    }
    // A fourth word of 2, 3 or 1000 reads the current 40-byte layout straight.
    for (int32_t version : {2, 3, 1000}) {
        SCOPED_TRACE(version);
        Fixture f(40);
        // The total needs more than 32 bits, so only a straight 64-bit read keeps it.
        f.Set<int64_t>(0, 0x100000000LL).Set<int32_t>(8, 4).Set<int32_t>(12, version).Fill(16, 24);
        TMemoryStream ms;
        Load(ms, f.b);
        TFileInfoExtraStatsRec r;
        ASSERT_TRUE(ExtraStatsRecFromStream(ms, r));
        EXPECT_EQ(Consumed(ms), 40);
        ExpectSameBytes(r, ReadStored<TFileInfoExtraStatsRec>(f.b));
    }
}

TEST(OldRecords, ShortChosenTextsTotalsAreAFailure) {
    Fixture older(16), current(40);
    older.Set<int32_t>(0, 9);
    current.Set<int32_t>(12, 2);
    struct Case {
        const Fixture& stored;
        size_t cut;
    };
    // A current record cut at 16 has its fourth word but not the rest, so it fails.
    const Case cases[] = {{older, 15}, {older, 0}, {current, 39}, {current, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        TMemoryStream ms;
        LoadCut(ms, c.stored.Cut(c.cut));
        TFileInfoExtraStatsRec r;
        EXPECT_FALSE(ExtraStatsRecFromStream(ms, r));
        EXPECT_EQ(Consumed(ms), static_cast<int64_t>(c.cut));
    }
}
