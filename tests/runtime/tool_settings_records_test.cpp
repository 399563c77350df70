/*
 * Checks the stored byte layout of the 32-bit tool settings records. It confirms that fields land
 * at fixed offsets within records of fixed size, that reading and writing back keeps every byte
 * including spare ones, and that the relationship settings carry a layout mark in their first
 * byte. It also checks that fixed wide texts are read within their arrays and that a short stream
 * fails to read. The rectest helpers turn a record into its bytes and back, and read little-endian
 * values at a given offset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/StoredFields.h"
#include "platform/vcl/SysUtils.h"
#include "record_bytes.h"
#include "runtime/records/tool_settings_records.h"

using namespace cv;
using namespace cv::rectest;

namespace {

// Reads a record from random bytes, reads its fields as the tools do
// (bounded), writes it back and expects every byte unchanged.
template <class T, class Touch>
void ExpectEveryByteKept(Touch touch) {
    // Three random patterns, so a byte that survives by chance under one pattern still has to
    // survive the others.
    for (uint32_t seed : {11u, 12u, 13u}) {
        const Bytes stored = RandomBytes(sizeof(T), seed);
        T rec = ReadStored<T>(stored);
        // touch does the bounded reads a tool would; the comparison that follows covers spare and
        // padding bytes too.
        touch(rec);
        EXPECT_EQ(StoredBytes(rec), stored) << sizeof(T) << " bytes, seed " << seed;
    }
}

}  // namespace

TEST(ToolSettingsRecords, DadezidanceSettingsFieldsLandAtTheirOffsets) {
    TConcSettingsRec32 c{};
    // Each text goes in as UTF-16 units of two bytes each, so "book*" ends with '*' at byte 8 and
    // its terminator at byte 10.
    StringToFixedWide(c.dadezidance_word, u"book*");
    StringToFixedWide(c.exclusion_word, u"bookcase");
    StringToFixedWide(c.dadezidance_context_word, u"read");
    c.entries_wanted_per_sw = 500;
    c.tag_string_only_off_number = -2;
    c.colloc_horizons = {5, 5};
    c.context_horizons = {-3, 4};
    c.cluster_settings.to_right = 3;
    c.cluster_settings.case_sensitive = true;
    c.spare_text_format = tag_off;
    c.show_percents_not_raw_numbers = true;
    c.with_context = true;
    c.collocates_stop_at = coll_stop_sentence;
    c.characters_to_save_on_disk = 1000;
    c.conc_display_setting = {conc_cut_spaces, conc_tag_string_only};
    c.Treblesort[0] = cs_left1;
    c.Treblesort[1] = cs_right1;
    c.Treblesort[2] = cs_right1;
    c.sort_features.boll_ascending[2] = true;
    c.context_stop_at = coll_stop_text;
    c.cluster_n_max = 4;
    c.spare_RelationshipsProc = MI_Log_Ratio;
    c.saved_concrec_version_number = 7;
    c.hideOptions = {hide_empty_tags, hide_section_tags};
    c.merge_sws_for_collocs = true;
    c.spare_characters_for_textonly_display = 80;
    c.known_whether_SWs_contain_tags = true;
    c.column_for_relationships_computation = 0x01020304;

    const Bytes b = StoredBytes(c);
    // 2580 is the whole record; a change in any field's size shows up here first.
    ASSERT_EQ(b.size(), 2580u);
    EXPECT_EQ(U16At(b, 0), u'b');
    EXPECT_EQ(U16At(b, 8), u'*');
    EXPECT_EQ(U16At(b, 10), 0);
    // The exclusion text starts at 162, so the first text array takes 162 bytes; the context text
    // at 486 leaves 324 bytes for the exclusion array.
    EXPECT_EQ(U16At(b, 162), u'b');
    EXPECT_EQ(U16At(b, 486), u'r');
    EXPECT_EQ(U32At(b, 648), 500u);
    // -2 in a 16-bit field is stored in two's complement as 0xFFFE, and -3 below likewise as
    // 0xFFFD.
    EXPECT_EQ(U16At(b, 666), 0xFFFE);
    EXPECT_EQ(U16At(b, 1704), 5);
    EXPECT_EQ(U16At(b, 1706), 5);
    EXPECT_EQ(U16At(b, 1708), 0xFFFD);
    EXPECT_EQ(U16At(b, 1710), 4);
    EXPECT_EQ(U16At(b, 1716), 3);
    EXPECT_EQ(b[1720], 1);
    EXPECT_EQ(b[1722], 1);
    EXPECT_EQ(b[1730], 1);
    EXPECT_EQ(b[1736], 1);
    EXPECT_EQ(b[1737], 2);
    EXPECT_EQ(U16At(b, 1740), 1000);
    EXPECT_EQ(b[1744], 0x14);  // bits 2 and 4
    EXPECT_EQ(b[1745], 4);     // cs_left1
    EXPECT_EQ(b[1746], 6);     // cs_right1
    EXPECT_EQ(b[1747], 6);
    EXPECT_EQ(b[1753], 1);  // third level ascending
    EXPECT_EQ(b[1757], 6);
    EXPECT_EQ(U16At(b, 1760), 4);
    EXPECT_EQ(b[1762], 6);
    EXPECT_EQ(b[1763], 7);
    EXPECT_EQ(b[1766], 0x11);  // bits 0 and 4
    EXPECT_EQ(b[1770], 1);
    EXPECT_EQ(U32At(b, 1772), 80u);
    EXPECT_EQ(b[1783], 1);
    EXPECT_EQ(U32At(b, 1788), 0x01020304u);
    // The record was value-initialised, so every byte after the last field set stays zero; storing
    // touches none of them.
    for (size_t i = 1792; i < 2580; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST(ToolSettingsRecords, KeyWordsSettingsFieldsLandAtTheirOffsets) {
    CV_keywords_settings_type32 k{};
    k.settings_language.lcid = 0x0416;
    k.min_LL_P_value = 0.000001f;
    k.min_freq = 3;
    k.max_wanted = 500;
    k.source_text_running_words[reference_corpus] = 100000;
    k.links_max_min.max_span = 5;
    StringToFixedWide(k.source_wordlists, u"a.lst");
    k.handle_amount = KW_each_word_in_both;
    k.version_number = 6;
    k.BIC_score_threshold = 2.5f;
    StringToFixedWide(k.source_text_filename, u"/t/study.txt");
    StringToFixedWide(k.ref_corpus_wordlist_filename, u"/t/bnc.lst");

    const Bytes b = StoredBytes(k);
    // 2664 bytes for the whole keyword settings record.
    ASSERT_EQ(b.size(), 2664u);
    EXPECT_EQ(U32At(b, 4), 0x0416u);
    // F32At compares the exact float, so the stored bits must equal the value written.
    EXPECT_EQ(F32At(b, 1040), 0.000001f);
    EXPECT_EQ(U16At(b, 1044), 3);
    EXPECT_EQ(U32At(b, 1048), 500u);
    EXPECT_EQ(U32At(b, 1052), 0u);
    EXPECT_EQ(U32At(b, 1056), 100000u);
    EXPECT_EQ(U32At(b, 1080), 5u);
    EXPECT_EQ(U16At(b, 1084), u'a');
    EXPECT_EQ(b[1580], 1);
    EXPECT_EQ(U32At(b, 1592), 6u);
    EXPECT_EQ(F32At(b, 1608), 2.5f);
    EXPECT_EQ(U16At(b, 1620), u'/');
    // The reference wordlist name starts at 2142: its fourth unit, 'b', sits 3 * 2 = 6 bytes in.
    EXPECT_EQ(U16At(b, 2142 + 6), u'b');
}

TEST(ToolSettingsRecords, RelationshipChecksAndDatabaseSettingsAtTheirOffsets) {
    TMutual_info_settings32 mi{};
    // The mark goes on before the fields are filled; the assignments that follow leave byte 0
    // alone.
    MarkMutualInfoSettings32ForStoring(mi);
    mi.stop_at = coll_stop_paragraph;
    mi.MIStopListOption = mis_filter_both_words;
    mi.MI_span = 4;
    mi.minima[MI_MI] = 3.0f;
    mi.minima[MI_Log_Ratio] = -1.5f;
    mi.MI_min_texts = 2;
    Bytes b = StoredBytes(mi);
    ASSERT_EQ(b.size(), 180u);
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(b[7], 3);
    EXPECT_EQ(U32At(b, 16), 4u);
    // minima is an array of floats from offset 28, indexed by measure: MI_MI sits at 28 + 4, and
    // MI_Log_Ratio six floats in, at 28 + 24.
    EXPECT_EQ(F32At(b, 28 + 4), 3.0f);
    EXPECT_EQ(F32At(b, 28 + 24), -1.5f);
    EXPECT_EQ(U32At(b, 96), 2u);

    TConcgramMutualChecks cg{};
    cg.test_all_words = true;
    cg.proc_settings[MI_Z].do_it = true;
    cg.proc_settings[MI_Z].threshold = 1.96f;
    StringToFixedWide(cg.search_string, u"take");
    b = StoredBytes(cg);
    ASSERT_EQ(b.size(), 224u);
    EXPECT_EQ(b[2], 1);
    // proc_settings start at 4 with 8 bytes each, so MI_Z lands at 4 + 3 * 8, with do_it first and
    // the threshold 4 bytes later.
    EXPECT_EQ(b[4 + 3 * 8], 1);
    EXPECT_EQ(F32At(b, 4 + 3 * 8 + 4), 1.96f);
    EXPECT_EQ(U16At(b, 60), u't');

    TKeyWord_Database_settings db{};
    db.min_KWs_per_text = 2;
    db.association_statistic = MI_log_likelihood;
    db.min_association_strength = 0.5f;
    db.clump_match_percent = 40;
    b = StoredBytes(db);
    ASSERT_EQ(b.size(), 68u);
    EXPECT_EQ(U32At(b, 12), 2u);
    // The association statistic is a single byte holding the enumeration value.
    EXPECT_EQ(b[16], 4);
    EXPECT_EQ(F32At(b, 20), 0.5f);
    EXPECT_EQ(U32At(b, 28), 40u);
}

// For each record type, the bounded reads of its text arrays, sets and flags must leave the stored
// bytes unchanged.
TEST(ToolSettingsRecords, ReadAndWrittenBackKeepsEveryByte) {
    ExpectEveryByteKept<TConcSettingsRec32>([](TConcSettingsRec32& c) {
        (void)FixedWideToString(c.dadezidance_word);
        (void)FixedWideToString(c.dadezidance_context_word);
        (void)c.conc_display_setting.Contains(conc_hide_words);
        (void)c.hideOptions.Contains(hide_heading_tags);
        (void)static_cast<bool>(c.blanking);
    });
    ExpectEveryByteKept<CV_keywords_settings_type32>([](CV_keywords_settings_type32& k) {
        (void)FixedWideToString(k.source_wordlists);
        (void)FixedWideToString(k.ref_corpus_wordlist_filename);
        (void)FixedWideToString(k.settings_language.nome);
        (void)static_cast<bool>(k.exclude_negatives);
    });
    ExpectEveryByteKept<TMutual_info_settings32>([](TMutual_info_settings32& m) {
        (void)IsMutualInfoSettings32Mark(m.spare_stop);
        (void)static_cast<bool>(m.two_way);
    });
    ExpectEveryByteKept<TConcgramMutualChecks>(
        [](TConcgramMutualChecks& c) { (void)FixedWideToString(c.search_string); });
    ExpectEveryByteKept<TKeyWord_Database_settings>(
        [](TKeyWord_Database_settings& d) { (void)static_cast<bool>(d.show_related_clusters); });
}

TEST(ToolSettingsRecords, RelationshipSettingsLayoutMark) {
    struct Case { uint8_t first; bool current; };
    // In the rows tested, a first byte of 6 or more marks the current layout, while 0 and 5 do
    // not.
    const Case cases[] = {{0, false}, {5, false}, {6, true}, {7, true}, {255, true}};
    for (const Case& c : cases) EXPECT_EQ(IsMutualInfoSettings32Mark(c.first), c.current) << int(c.first);

    // Marking for storing touches the first byte only.
    Bytes stored = RandomBytes(180, 5);
    // An old mark, which marking must replace with 7 while the other 179 random bytes stay as they
    // are.
    stored[0] = 2;
    auto mi = ReadStored<TMutual_info_settings32>(stored);
    MarkMutualInfoSettings32ForStoring(mi);
    Bytes expected = stored;
    expected[0] = 7;
    EXPECT_EQ(StoredBytes(mi), expected);
    // Stored with its mark 7, it reads back unchanged and is taken for this layout.
    const auto back = ReadStored<TMutual_info_settings32>(expected);
    EXPECT_TRUE(IsMutualInfoSettings32Mark(back.spare_stop));
    EXPECT_EQ(StoredBytes(back), expected);
}

TEST(ToolSettingsRecords, DamagedTextsAreReadWithinTheirArrays) {
    Bytes stored(sizeof(TConcgramMutualChecks), 0);
    // 'x' in the low byte with a zero high byte is a little-endian UTF-16 'x'; the (222 - 60) / 2
    // = 81 units fill search_string with no terminator.
    for (size_t i = 60; i < 222; i += 2) stored[i] = 'x';  // no terminator
    const auto cg = ReadStored<TConcgramMutualChecks>(stored);
    // Reading stops at the array's end and yields all 81 units rather than running past it.
    EXPECT_EQ(FixedWideToString(cg.search_string), std::u16string(81, u'x'));
}

TEST(ToolSettingsRecords, ShortReadFails) {
    TMemoryStream ms;
    // One byte short of the 2580-byte TConcSettingsRec32.
    const Bytes part(2579, 0);
    ms.WriteBuffer(part.data(), 2579);
    ms.SetPosition(0);
    TConcSettingsRec32 c;
    // ReadValue throws EReadError instead of leaving a partly read record.
    EXPECT_THROW(ms.ReadValue(c), EReadError);
}
