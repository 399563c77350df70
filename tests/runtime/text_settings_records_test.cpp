/*
 * Checks the fixed-layout settings record textsett_rec32 and the stored-field types it is made of.
 * The record is written and read through TMemoryStream with WriteValue and ReadValue and takes
 * exactly 3028 bytes. The tests check that fields land at fixed little-endian offsets and that
 * arbitrary bytes survive a read and write unchanged. They also check that a short stream throws
 * EReadError. The remaining tests pin the bounds of fixed wide-char texts, TShortString and
 * TStoredBoolean, marker lookup by kind, and ignored tag pairs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/records/text_settings_records.h"

using namespace cv;

namespace {

// Copies the raw object bytes of rec.
template <class T>
std::vector<uint8_t> BytesOf(const T& rec) {
    std::vector<uint8_t> b(sizeof(T));
    std::memcpy(b.data(), &rec, sizeof(T));
    return b;
}

// b must hold at least sizeof(T) bytes.
template <class T>
T FromBytes(const std::vector<uint8_t>& b) {
    T rec;
    std::memcpy(&rec, b.data(), sizeof(T));
    return rec;
}

// A fixed seed makes the bytes repeat from run to run; each byte is the low 8 bits of one
// generator output.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> b(n);
    for (auto& x : b) x = static_cast<uint8_t>(gen());
    return b;
}

// Reads little-endian values; the caller keeps at+1, or at+3 for U32At, inside b.
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is cast to uint32_t before the 24-bit shift so the shift is not done in int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

TEST(TextSettingsRecords, FieldsLandAtTheirStoredOffsets) {
    // Starts from a zeroed record so that every byte not set below must read back as zero.
    textsett_rec32 t{};
    t.language_info.is_32_version = true;
    t.language_info.lcid = 0x0809;
    t.language_info.preference = lang_a_preferida;
    t.language_info.win_codepage = 1252;
    t.language_info.dos_codepage = 850;
    StringToFixedWide(t.language_info.allowable_middle_letters, u"'-");
    SetARecFontname(t.language_info.new_win_font, u"Arial");
    t.language_info.new_win_font.fontsize = 10;
    t.language_info.custom_sort_string_number = -2;
    t.language_info.cores.colours[tct_background] = 0x00FFEEDD;
    t.language_info.language_number = 3;
    StringToFixedWide(t.language_info.nome, u"English");
    t.tag_treatment_computing = wltt_tags_as_suffix;
    t.numbers_included = true;
    t.ignore_tags.units[0] = u'<';
    t.ignore_tags.units[6] = u'>';
    text_segment_rec end_of_sentence{};
    StringToFixedWide(end_of_sentence.marker, u"</s>");
    end_of_sentence.auto_process = true;
    t.standard_markers.Set(ts_end_of_sentence, end_of_sentence);
    t.max_texts = 7;
    t.tag_treatment_displaying = wltt_list_tags_only;

    TMemoryStream ms;
    ms.WriteValue(t);
    // Each check below pairs a field set above with the offset at which its bytes must appear.
    ASSERT_EQ(ms.Size(), 3028);
    const std::vector<uint8_t> b(ms.Memory(), ms.Memory() + ms.Size());
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(U32At(b, 4), 0x0809u);
    EXPECT_EQ(b[43], 3);
    EXPECT_EQ(U16At(b, 46), 1252);
    EXPECT_EQ(U16At(b, 48), 850);
    EXPECT_EQ(U16At(b, 50), u'\'');
    EXPECT_EQ(U16At(b, 52), u'-');
    EXPECT_EQ(U16At(b, 54), 0);
    EXPECT_EQ(b[331], 10);
    EXPECT_EQ(U16At(b, 332), u'A');
    // The -2 is stored as its 32-bit two's complement.
    EXPECT_EQ(U32At(b, 536), 0xFFFFFFFEu);
    EXPECT_EQ(U32At(b, 544 + 8), 0x00FFEEDDu);
    EXPECT_EQ(U32At(b, 560), 3u);
    EXPECT_EQ(U16At(b, 936), u'E');
    EXPECT_EQ(U16At(b, 936 + 14), 0);
    EXPECT_EQ(b[1040], 2);
    EXPECT_EQ(b[1047], 1);
    EXPECT_EQ(U16At(b, 1048), u'<');
    EXPECT_EQ(U16At(b, 1048 + 12), u'>');
    // The "</s>" marker takes the 8 bytes from marker15, and its auto_process flag is the byte at
    // marker15+201.
    const size_t marker15 = 1072 + 204;
    EXPECT_EQ(U16At(b, marker15), u'<');
    EXPECT_EQ(U16At(b, marker15 + 6), u'>');
    EXPECT_EQ(b[marker15 + 201], 1);
    EXPECT_EQ(U32At(b, 2704), 7u);
    EXPECT_EQ(b[2708], 3);
    // Nothing else was set: every other byte of the markers block is zero.
    for (size_t i = 1072; i < 2704; ++i) {
        const bool set = (i >= marker15 && i < marker15 + 8) || i == marker15 + 201;
        if (!set) {
            EXPECT_EQ(b[i], 0) << i;
        }
    }
}

TEST(TextSettingsRecords, ReadAndWrittenBackKeepsEveryByte) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        // Arbitrary bytes stand for a damaged file; the record must hold them without change.
        const std::vector<uint8_t> stored = RandomBytes(sizeof(textsett_rec32), seed);
        TMemoryStream in;
        in.WriteBuffer(stored.data(), static_cast<int64_t>(stored.size()));
        in.SetPosition(0);
        textsett_rec32 t;
        in.ReadValue(t);

        // Reading fields of a damaged record is bounded and changes nothing.
        (void)FixedWideToString(t.language_info.nome);
        (void)FixedWideToString(t.language_info.new_win_font.fontname);
        (void)t.language_info.spare_ANSI_lowers.View();
        (void)t.standard_markers.Get(ts_start_of_heading);
        // The boolean fields are only read here, so their stored bytes stay as they were.
        bool any = t.must_use_Unicode || t.language_info.custom_language;
        (void)any;

        TMemoryStream out;
        out.WriteValue(t);
        ASSERT_EQ(out.Size(), 3028);
        // Writing back must reproduce every byte that was read, including the padding and spare
        // fields.
        EXPECT_EQ(std::memcmp(out.Memory(), stored.data(), stored.size()), 0) << seed;
    }
}

TEST(TextSettingsRecords, ShortReadOfTheBlockFails) {
    TMemoryStream in;
    // One byte short of the 3028 the record needs.
    const std::vector<uint8_t> bytes(3027, 0);
    in.WriteBuffer(bytes.data(), 3027);
    in.SetPosition(0);
    textsett_rec32 t;
    EXPECT_THROW(in.ReadValue(t), EReadError);
}

TEST(TextSettingsRecords, SetARecFontname) {
    struct Case { std::u16string name; std::u16string stored; };
    const Case cases[] = {
        {u"Arial", u"Arial"},
        {u"", u""},
        {std::u16string(100, u'x'), std::u16string(100, u'x')},
        {std::u16string(100, u'y') + u"abcdefghijklmnopqrst", std::u16string(100, u'y')},
    };
    for (const Case& c : cases) {
        // The font record starts filled with 0xAB so that any byte left untouched stays visible.
        auto f = FromBytes<fixed_character_format_rec32>(std::vector<uint8_t>(204, 0xAB));
        SetARecFontname(f, c.name);
        EXPECT_EQ(FixedWideToString(f.fontname), c.stored);
        const std::vector<uint8_t> b = BytesOf(f);
        EXPECT_EQ(b[0], 0xAB);  // charset and size untouched
        EXPECT_EQ(b[1], 0xAB);
        // Trace: a 120-unit name is cut to 100 units, and every byte after the stored name, up to
        // byte 204, is zeroed.
        for (size_t i = 2 + 2 * c.stored.size(); i < 204; ++i) EXPECT_EQ(b[i], 0) << i;
    }
}

TEST(StoredFields, FixedWideTextsAreBoundedByTheirCapacity) {
    fiftywidechar name;
    // All 51 units are filled, so reading stops at the array's capacity rather than at a
    // terminator.
    for (char16_t& c : name) c = u'n';  // no terminator
    EXPECT_EQ(FixedWideToString(name), std::u16string(51, u'n'));
    name[3] = 0;
    EXPECT_EQ(FixedWideToString(name), u"nnn");

    tenwidechar middles;
    for (char16_t& c : middles) c = u'z';
    // The text is cut to 10 units, and a zero is written at index 10, so the array holds 11 units.
    StringToFixedWide(middles, u"abcdefghijklmnop");
    EXPECT_EQ(FixedWideToString(middles), u"abcdefghij");
    EXPECT_EQ(middles[10], 0);
}

TEST(StoredFields, ShortStringLengthIsClamped) {
    const std::string full = "abc" + std::string(37, 'x');
    struct Case { uint8_t length; std::string text; };
    // View clamps the stored length to the 40-unit capacity, so 41 and 255 both read as the full
    // 40 chars.
    const Case cases[] = {{0, ""}, {3, "abc"}, {40, full}, {41, full}, {255, full}};
    for (const Case& c : cases) {
        TShortString<40> s;
        std::memcpy(s.chars, full.data(), 40);
        s.length = c.length;
        EXPECT_EQ(s.View(), c.text) << int(c.length);
        EXPECT_EQ(s.length, c.length);  // the stored byte stays as it was
    }
    TShortString<40> s;
    s.Assign(std::string(50, 'q'));
    // Assign clamps to the capacity and clears the units after the text.
    EXPECT_EQ(s.length, 40);
    s.Assign("ab");
    EXPECT_EQ(s.length, 2);
    EXPECT_EQ(s.chars[2], 0);  // the rest is cleared
    EXPECT_TRUE(s == "ab");
    EXPECT_FALSE(s == "abc");
}

TEST(StoredFields, OneByteBoolean) {
    // Any non-zero byte reads as true; assignment stores 0 or 1.
    TStoredBoolean b;
    EXPECT_FALSE(b);
    b = true;
    EXPECT_EQ(b.value, 1);
    b.value = 2;  // as a damaged file may hold it
    EXPECT_TRUE(b);
    EXPECT_EQ(b.value, 2);
    b = false;
    EXPECT_EQ(b.value, 0);
}

TEST(TextSettingsRecords, MarkersByKindAndIgnoredTagPairs) {
    standard_text_markers_type m{};
    text_segment_rec r{};
    StringToFixedWide(r.marker, u"<p>");
    r.has_wildcards = true;
    // Kinds outside the valid range are ignored by Set and give an empty record from Get; the loop
    // below confirms that no slot was written.
    for (int kind : {13, 22, -1, 255}) {
        m.Set(kind, r);
        EXPECT_EQ(FixedWideToString(m.Get(kind).marker), u"") << kind;
    }
    for (const text_segment_rec& each : m.markers) EXPECT_EQ(each.marker[0], 0);
    m.Set(ts_start_of_paragraph, r);
    // ts_start_of_paragraph lands in slot 2, and kind 16 reads that same slot.
    EXPECT_EQ(FixedWideToString(m.markers[2].marker), u"<p>");
    EXPECT_TRUE(m.Get(16).has_wildcards);
    EXPECT_EQ(FixedWideToString(m.Get(kLastTextSegment).marker), u"");

    TIgnore_tag_type tags{};
    // The start of pair p is units[p] and its end is units[p+6], as the '<' and '>' set earlier at
    // 0 and 6 also show.
    tags.units[1] = u'[';
    tags.units[7] = u']';
    tags.units[2] = u'{';  // no end: unused
    struct Case { int pair; char16_t start; char16_t end; bool used; };
    const Case cases[] = {{0, 0, 0, false}, {1, u'[', u']', true}, {2, u'{', 0, false},
                          {5, 0, 0, false}, {6, 0, 0, false}, {-1, 0, 0, false}};
    // A pair counts as used only when both its start and its end are set, so pair 2, which has
    // only a start, does not.
    for (const Case& c : cases) {
        EXPECT_EQ(tags.StartOf(c.pair), c.start) << c.pair;
        EXPECT_EQ(tags.EndOf(c.pair), c.end) << c.pair;
        EXPECT_EQ(tags.PairUsed(c.pair), c.used) << c.pair;
    }
}
