// Records that earlier versions stored in older, shorter layouts, and the
// routines that read them and turn them into the current records.
//
// A reader decides which layout is at hand, from the layout version its caller
// passes or by peeking at the first bytes and going back to where it started,
// reads exactly that layout's bytes and converts them. Every conversion starts
// from a zero-filled current record, copies each field the older layout has
// into the field of the same meaning, widens 8-bit texts byte by byte (a byte
// value becomes the same UTF-16 unit) and sets the few defaults named below;
// fields the older layout lacks stay zero.
//
// Stored older records may be damaged. A length byte above its field's
// capacity is taken as the capacity, a text array without its terminator is
// taken whole, and nothing is read outside the record. A reader answers True
// only when every byte its layout wants came; after a short read the answer
// is False, the record holds what the conversion made of the bytes that came
// (zeros elsewhere) and the stream stands after them. Errors raised by the
// stream itself (a failing file) pass on to the caller.
//
// Older layouts are packed structs, like the current records: their fields
// sit at the offsets the stored bytes give them, so an odd offset (a float at
// byte 3) is read through the field, never through a reference to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {

#pragma pack(push, 1)

// ---- the language record and the text settings ----

// The language record of the first layout (632 bytes). Its font and name are
// 8-bit; is_32_version is False.
struct fixed_lang_details_rec_old {
    TStoredBoolean allow_middles_at_right;
    TStoredBoolean allow_middles_at_left;
    TStoredBoolean is_32_version;  // False in records of this layout
    uint8_t padding1 = 0;
    int32_t spare2 = 0;  // reserved
    uint32_t lcid = 0;
    old_fixed_character_format_rec old_win_font;
    Tlang_preference_type preference = lang_nao_instalada;
    TStoredBoolean custom_language;
    TStoredBoolean hyphen_breaks_word;
    uint16_t win_codepage = 0;
    uint16_t dos_codepage = 0;
    uint8_t spare3[21] = {};  // reserved
    // 8-bit characters that may stand inside a word, zero-terminated unless all
    // 11 are used.
    uint8_t old_allowable_middle_letters[11] = {};
    tenwidechar allowable_middle_letters = {};  // not taken over: the 8-bit ones hold
    uint8_t spare4[234] = {};  // reserved
    TShortString<128> ANSI_lowers;  // not taken over
    TShortString<128> ANSI_uppers;  // not taken over
    TShortString<31> nome;          // name of the language
};

// The language record of layout version 5 (1040 bytes): as
// fixed_lang_details_rec32 up to allowable_middle_letters, with the 8-bit font
// only and no display font, colours or language number.
struct fixed_lang_details_rec32old {
    TStoredBoolean allow_middles_at_right;
    TStoredBoolean allow_middles_at_left;
    TStoredBoolean is_32_version;
    uint8_t padding1 = 0;
    uint32_t lcid = 0;
    old_fixed_character_format_rec old_win_font;
    Tlang_preference_type preference = lang_nao_instalada;
    TStoredBoolean custom_language;
    TStoredBoolean hyphen_breaks_word;
    uint16_t win_codepage = 0;
    uint16_t dos_codepage = 0;
    tenwidechar allowable_middle_letters = {};
    TShortString<128> ANSI_lowers;  // not taken over
    TShortString<128> ANSI_uppers;  // not taken over
    uint8_t padding2[2] = {};
    uint8_t spare[604] = {};  // reserved
    fiftywidechar nome = {};  // name of the language
    uint8_t padding3[2] = {};
};

// The text settings of the first layout (2500 bytes).
struct textsett_rec_old {
    fixed_lang_details_rec_old language_info;
    TWordListTagTreatment tag_treatment = wltt_none;
    TStoredBoolean must_use_Unicode;
    uint8_t spare1 = 0;  // reserved
    TStoredBoolean using_SGML;
    TStoredBoolean clear_default_markup;
    TStoredBoolean numbers_included;
    TIgnore_tag_type ignore_tags;
    standard_text_markers_type standard_markers;
    text_segment_rec spare_marker;  // reserved
    uint8_t padding[2] = {};
};

// ---- tool settings ----

// The dadezidance settings of the first layout (1368 bytes), told by a
// saved_concrec_version_number below 3.
struct conc_settings_rec_old {
    eightywidechar dadezidance_word = {};
    eightywidechar exclusion_word = {};
    eightywidechar tag_context_word = {};
    eightywidechar dadezidance_context_word = {};
    int32_t entries_wanted_per_sw = 0;
    int32_t entries = 0;
    int32_t original_entries = 0;
    int32_t run_words_processed = 0;
    fixed_lang_details_rec_old language_details;  // not taken over
    Tdouble_smallint_type colloc_horizons;
    Tdouble_smallint_type context_horizons;
    cluster_rec_type cluster_settings;
    tag_on_off_type spare_text_format = tag_on;
    TStoredBoolean plot_computed;
    TStoredBoolean Clusters_computed;
    TStoredBoolean Patterns_computed;
    TStoredBoolean collocates_computed;
    TStoredBoolean with_tagcontext;  // not taken over
    TStoredBoolean show_tag_descriptions;
    TStoredBoolean Association_computed;
    TStoredBoolean show_raw_numbers;
    TStoredBoolean collocates_use_stoplist;
    TStoredBoolean file_based;
    TStoredBoolean blanking;
    TStoredBoolean with_collocates;
    TStoredBoolean with_exclusion;
    TStoredBoolean with_context;
    Tcollocates_stop_at_type collocates_stop_at = coll_stop_none;
    uint8_t min_coll_len = 0;
    TStoredBoolean SW_has_defined_tags;  // not taken over
    uint16_t characters_to_save_on_disk = 0;
    uint16_t min_coll_freq = 0;
    TConc_display conc_display_setting;
    treble_sort_type sort = {};
    T3SortFeatures sort_features;
    Tcollocates_stop_at_type context_stop_at = coll_stop_none;
    int16_t cluster_n_from = 0;
    int16_t cluster_n_to = 0;
    TMutualInfoStats mutual_info_proc = MI_Dice;
    uint8_t saved_concrec_version_number = 0;  // below 3 in records of this layout
    uint8_t tags_to_show_in_context = 0;
    uint8_t min_colloc_texts = 0;
    THideOptionsSet hideOptions;
    TStoredBoolean ignore_conc_text_stats;
    TStoredBoolean show_full_filename_path;
    TStoredBoolean skip_punctuation;
    TStoredBoolean merge_sws_for_collocs;
    uint8_t padding = 0;
    int32_t spare_int4 = 0;  // reserved
};

// The key-words settings of layout version 4 (1212 bytes), with 8-bit file names.
struct CV4_keywords_settings_type {
    fixed_lang_details_rec_old language;
    float min_x2 = 0;  // the smallest keyness score
    int16_t min_freq = 0;
    uint8_t padding1[2] = {};
    int32_t max_wanted = 0;
    int32_t source_text_running_words[2] = {};  // indexed by Tkw_fnames_order
    TShortString<255> source_text_filename;
    TShortString<255> ref_corpus_wordlist_filename;
    keyness_procedure_type keyness_proc = chi_square_proc;  // not taken over
    TStoredBoolean spare_display[6];  // reserved
    TStoredBoolean exclude_negatives;
    TStoredBoolean both_ways;  // not taken over
    TStoredBoolean plot_computed;
    TStoredBoolean links_computed;
    uint8_t padding2 = 0;
    int32_t max_kw_links = 0;
    TStoredBoolean multiple_source_texts;
    TStoredBoolean full_lemma_processing;
    TStoredBoolean spare_Bools[2];  // reserved
    int32_t version_number = 0;
    uint8_t spare[24] = {};  // reserved
};

// The key-words settings of the older fifth layout (2256 bytes), with UTF-16
// file names after the fields of version 4.
struct CV_keywords_settings_type_old {
    fixed_lang_details_rec_old language;
    float min_LL_P_value = 0;
    int16_t min_freq = 0;
    uint8_t padding1[2] = {};
    int32_t max_wanted = 0;
    int32_t source_text_running_words[2] = {};  // indexed by Tkw_fnames_order
    TShortString<255> spare_source_text_filename;          // no longer used
    TShortString<255> spare_ref_corpus_wordlist_filename;  // no longer used
    keyness_procedure_type keyness_proc = chi_square_proc;  // not taken over
    TStoredBoolean spare_display[6];  // reserved
    TStoredBoolean exclude_negatives;
    TKWHandlingAmount handle_amount = KW_each_word_in_little;
    TStoredBoolean plot_computed;
    TStoredBoolean links_computed;
    uint8_t padding2 = 0;
    int32_t max_kw_links = 0;
    TStoredBoolean multiple_source_texts;
    TStoredBoolean full_lemma_processing;
    TStoredBoolean spare_Bools[2];  // reserved
    int32_t version_number = 0;
    int32_t percent_little_wds_found_in_rc = 0;
    uint8_t spare[20] = {};  // reserved
    maxpathwidechar source_text_filename = {};
    maxpathwidechar ref_corpus_wordlist_filename = {};
};

// The relationship settings of the first layout (32 bytes), told by a first
// byte below kMutualInfoSettings32LowestMark.
struct TMutual_info_settings_old {
    uint8_t spare_stop = 0;
    Tcollocates_stop_at_type stop_at = coll_stop_none;
    TStoredBoolean omit_left_right_matches;
    TStoredBoolean omit_numbers;
    TStoredBoolean show_pairs_twice;
    TStoredBoolean recompute_total_tokens;
    TStoredBoolean two_way;
    TStoredBoolean spare_Bools[2];  // reserved
    uint8_t padding[3] = {};
    int32_t span = 0;
    int32_t min_freq = 0;
    float min_mutual_info = 0;
    float max_percent = 0;
    uint8_t spare[4] = {};  // reserved
};

// ---- one word pair's association record ----

// The stored part of TMutualInfo_recOld (56 bytes). The six scores are the
// first six measures of TMutualInfoStats, in that order.
struct TMutualInfo_recOldStored {
    int32_t n_files = 0;  // texts in which the pair occurs
    int32_t f1 = 0;       // frequency of word 1
    int32_t f2 = 0;       // frequency of word 2
    int32_t joint = 0;    // joint frequency within the span
    int32_t commonest_gap_size = 0;
    float spareMI = 0;  // reserved
    float spareZ = 0;   // reserved
    float spareLL = 0;  // reserved
    float scores[6] = {};
};

// The stored part of TMutualInfo_recFeb2016 (84 bytes).
struct TMutualInfo_recFeb2016Stored {
    int32_t n_files = 0;  // texts in which the pair occurs
    int32_t f1 = 0;       // frequency of word 1
    int32_t f2 = 0;       // frequency of word 2
    int32_t joint = 0;    // joint frequency within the span
    int32_t commonest_gap_size = 0;
    float scores[kMutualInfoStatsCount] = {};  // indexed by TMutualInfoStats
    uint8_t spare[36] = {};  // reserved
};

// ---- the grid heading ----

// The stored part of grid_head_type_old (60 bytes in the long form; the short
// form stores the first 40, without column_data).
struct grid_head_type_old_stored {
    TCVAlignment alignment = centre_aligned;
    Ttypeface_Set typefaces;
    editable_type editable = nao_pode;
    float minimum = 0;  // at offset 3
    uint8_t decimals = 0;
    int32_t TextColour = 0;
    int32_t background = 0;
    TStoredBoolean allow_case_change;
    TStoredBoolean extra_computed;
    TStoredBoolean numerical;
    TStoredBoolean visible;
    int16_t original_column = 0;
    int16_t pixel_width96 = 0;
    TOutput_results_case output_case = upper_case_output;
    TStoredBoolean SpareB4;                   // not taken over
    TStoredBoolean may_have_old_data_unsafe;  // not taken over
    uint8_t previous_decimals = 0;
    TStoredBoolean wordwrap;
    TStoredBoolean has_custom_heading;
    TStoredBoolean percent_data;
    uint8_t version = 0;
    int32_t HelpContext = 0;
    int32_t localization_number = 0;
    float column_data[5] = {};  // the first five summary values
};

// ---- the chosen-texts stream ----

// A chosen text of the older layout (49 bytes), told by a first int32 of 0 or
// more (the current layout stores the folder negated).
struct TChosenFile_BaseRecOld {
    int32_t FolderData = 0;
    int16_t Zip_Num = 0;
    TDateTime Date = 0;  // at offset 6
    int32_t Size = 0;
    int32_t Words = 0;
    TStoredBoolean encrypted;
    TFileWantedType Wanted = cf_unsure;
    TFileContentsSet KindOfFile;
    uint8_t spare[24] = {};  // reserved
};

// The totals of a chosen-texts stream in the older layout (16 bytes), told by
// an int32 below 2 at offset 12 (the version of the current layout).
struct TFileInfoExtraStatsRecOld {
    int32_t total_bytes = 0;
    int32_t zips_added = 0;
    int32_t version = 0;
    int32_t spare = 0;  // below 2
};

#pragma pack(pop)

// ---- records with stored parts and in-memory members ----

// One word pair's association record of the older layout. Only the first 56
// bytes are stored; the words follow in memory.
struct TMutualInfo_recOld : TMutualInfo_recOldStored {
    uint32_t w1 = 0;       // type number of word 1 in the index
    uint32_t w2 = 0;       // type number of word 2
    void* p1 = nullptr;    // word 1 in the list's encoding; owned by the list entry
    void* p2 = nullptr;    // word 2; owned by the list entry

    TMutualInfo_recOldStored& stored() { return *this; }
    const TMutualInfo_recOldStored& stored() const { return *this; }
};

// One word pair's association record of the relationship list. Only the first
// 84 bytes are stored; the words follow in memory.
struct TMutualInfo_recFeb2016 : TMutualInfo_recFeb2016Stored {
    uint32_t w1 = 0;       // type number of word 1 in the index
    uint32_t w2 = 0;       // type number of word 2
    void* p1 = nullptr;    // word 1 in the list's encoding; owned by the list entry
    void* p2 = nullptr;    // word 2; owned by the list entry

    TMutualInfo_recFeb2016Stored& stored() { return *this; }
    const TMutualInfo_recFeb2016Stored& stored() const { return *this; }
};

// The statistics of one text in the older layout: base is stored (328 bytes),
// the file name is kept beside it.
struct one_text_stats_rec_old {
    one_text_stats_rec_old_base base;
    std::u16string filename;
};

// A grid heading of the older layout; hint and heading are not stored.
struct grid_head_type_old : grid_head_type_old_stored {
    std::u16string hint;
    std::u16string heading;

    grid_head_type_old_stored& stored() { return *this; }
    const grid_head_type_old_stored& stored() const { return *this; }
};

// ---- layouts ----

inline constexpr size_t kGridHeadOldLongSize = 60;
inline constexpr size_t kGridHeadOldShortSize = 40;
// The bytes of textsett_rec32 after its language record.
inline constexpr size_t kTextSettingsAfterLanguageSize = sizeof(textsett_rec32) - sizeof(fixed_lang_details_rec32);

static_assert(sizeof(fixed_lang_details_rec_old) == 632);
static_assert(offsetof(fixed_lang_details_rec_old, allow_middles_at_left) == 1);
static_assert(offsetof(fixed_lang_details_rec_old, is_32_version) == 2);
static_assert(offsetof(fixed_lang_details_rec_old, padding1) == 3);
static_assert(offsetof(fixed_lang_details_rec_old, spare2) == 4);
static_assert(offsetof(fixed_lang_details_rec_old, lcid) == 8);
static_assert(offsetof(fixed_lang_details_rec_old, old_win_font) == 12);
static_assert(offsetof(fixed_lang_details_rec_old, preference) == 47);
static_assert(offsetof(fixed_lang_details_rec_old, custom_language) == 48);
static_assert(offsetof(fixed_lang_details_rec_old, hyphen_breaks_word) == 49);
static_assert(offsetof(fixed_lang_details_rec_old, win_codepage) == 50);
static_assert(offsetof(fixed_lang_details_rec_old, dos_codepage) == 52);
static_assert(offsetof(fixed_lang_details_rec_old, spare3) == 54);
static_assert(offsetof(fixed_lang_details_rec_old, old_allowable_middle_letters) == 75);
static_assert(offsetof(fixed_lang_details_rec_old, allowable_middle_letters) == 86);
static_assert(offsetof(fixed_lang_details_rec_old, spare4) == 108);
static_assert(offsetof(fixed_lang_details_rec_old, ANSI_lowers) == 342);
static_assert(offsetof(fixed_lang_details_rec_old, ANSI_uppers) == 471);
static_assert(offsetof(fixed_lang_details_rec_old, nome) == 600);

static_assert(sizeof(fixed_lang_details_rec32old) == 1040);
static_assert(offsetof(fixed_lang_details_rec32old, is_32_version) == 2);
static_assert(offsetof(fixed_lang_details_rec32old, lcid) == 4);
static_assert(offsetof(fixed_lang_details_rec32old, old_win_font) == 8);
static_assert(offsetof(fixed_lang_details_rec32old, preference) == 43);
static_assert(offsetof(fixed_lang_details_rec32old, custom_language) == 44);
static_assert(offsetof(fixed_lang_details_rec32old, hyphen_breaks_word) == 45);
static_assert(offsetof(fixed_lang_details_rec32old, win_codepage) == 46);
static_assert(offsetof(fixed_lang_details_rec32old, dos_codepage) == 48);
static_assert(offsetof(fixed_lang_details_rec32old, allowable_middle_letters) == 50);
static_assert(offsetof(fixed_lang_details_rec32old, ANSI_lowers) == 72);
static_assert(offsetof(fixed_lang_details_rec32old, ANSI_uppers) == 201);
static_assert(offsetof(fixed_lang_details_rec32old, padding2) == 330);
static_assert(offsetof(fixed_lang_details_rec32old, spare) == 332);
static_assert(offsetof(fixed_lang_details_rec32old, nome) == 936);
static_assert(offsetof(fixed_lang_details_rec32old, padding3) == 1038);

static_assert(sizeof(textsett_rec_old) == 2500);
static_assert(offsetof(textsett_rec_old, tag_treatment) == 632);
static_assert(offsetof(textsett_rec_old, must_use_Unicode) == 633);
static_assert(offsetof(textsett_rec_old, spare1) == 634);
static_assert(offsetof(textsett_rec_old, using_SGML) == 635);
static_assert(offsetof(textsett_rec_old, clear_default_markup) == 636);
static_assert(offsetof(textsett_rec_old, numbers_included) == 637);
static_assert(offsetof(textsett_rec_old, ignore_tags) == 638);
static_assert(offsetof(textsett_rec_old, standard_markers) == 662);
static_assert(offsetof(textsett_rec_old, spare_marker) == 2294);
static_assert(offsetof(textsett_rec_old, padding) == 2498);
static_assert(kTextSettingsAfterLanguageSize == 1988);

static_assert(sizeof(conc_settings_rec_old) == 1368);
static_assert(offsetof(conc_settings_rec_old, exclusion_word) == 162);
static_assert(offsetof(conc_settings_rec_old, tag_context_word) == 324);
static_assert(offsetof(conc_settings_rec_old, dadezidance_context_word) == 486);
static_assert(offsetof(conc_settings_rec_old, entries_wanted_per_sw) == 648);
static_assert(offsetof(conc_settings_rec_old, run_words_processed) == 660);
static_assert(offsetof(conc_settings_rec_old, language_details) == 664);
static_assert(offsetof(conc_settings_rec_old, colloc_horizons) == 1296);
static_assert(offsetof(conc_settings_rec_old, context_horizons) == 1300);
static_assert(offsetof(conc_settings_rec_old, cluster_settings) == 1304);
static_assert(offsetof(conc_settings_rec_old, spare_text_format) == 1314);
static_assert(offsetof(conc_settings_rec_old, plot_computed) == 1315);
static_assert(offsetof(conc_settings_rec_old, collocates_computed) == 1318);
static_assert(offsetof(conc_settings_rec_old, with_tagcontext) == 1319);
static_assert(offsetof(conc_settings_rec_old, show_tag_descriptions) == 1320);
static_assert(offsetof(conc_settings_rec_old, Association_computed) == 1321);
static_assert(offsetof(conc_settings_rec_old, show_raw_numbers) == 1322);
static_assert(offsetof(conc_settings_rec_old, collocates_use_stoplist) == 1323);
static_assert(offsetof(conc_settings_rec_old, with_context) == 1328);
static_assert(offsetof(conc_settings_rec_old, collocates_stop_at) == 1329);
static_assert(offsetof(conc_settings_rec_old, min_coll_len) == 1330);
static_assert(offsetof(conc_settings_rec_old, SW_has_defined_tags) == 1331);
static_assert(offsetof(conc_settings_rec_old, characters_to_save_on_disk) == 1332);
static_assert(offsetof(conc_settings_rec_old, min_coll_freq) == 1334);
static_assert(offsetof(conc_settings_rec_old, conc_display_setting) == 1336);
static_assert(offsetof(conc_settings_rec_old, sort) == 1337);
static_assert(offsetof(conc_settings_rec_old, sort_features) == 1340);
static_assert(offsetof(conc_settings_rec_old, context_stop_at) == 1349);
static_assert(offsetof(conc_settings_rec_old, cluster_n_from) == 1350);
static_assert(offsetof(conc_settings_rec_old, cluster_n_to) == 1352);
static_assert(offsetof(conc_settings_rec_old, mutual_info_proc) == 1354);
static_assert(offsetof(conc_settings_rec_old, saved_concrec_version_number) == 1355);
static_assert(offsetof(conc_settings_rec_old, tags_to_show_in_context) == 1356);
static_assert(offsetof(conc_settings_rec_old, min_colloc_texts) == 1357);
static_assert(offsetof(conc_settings_rec_old, hideOptions) == 1358);
static_assert(offsetof(conc_settings_rec_old, ignore_conc_text_stats) == 1359);
static_assert(offsetof(conc_settings_rec_old, show_full_filename_path) == 1360);
static_assert(offsetof(conc_settings_rec_old, skip_punctuation) == 1361);
static_assert(offsetof(conc_settings_rec_old, merge_sws_for_collocs) == 1362);
static_assert(offsetof(conc_settings_rec_old, padding) == 1363);
static_assert(offsetof(conc_settings_rec_old, spare_int4) == 1364);

static_assert(sizeof(CV4_keywords_settings_type) == 1212);
static_assert(offsetof(CV4_keywords_settings_type, min_x2) == 632);
static_assert(offsetof(CV4_keywords_settings_type, min_freq) == 636);
static_assert(offsetof(CV4_keywords_settings_type, max_wanted) == 640);
static_assert(offsetof(CV4_keywords_settings_type, source_text_running_words) == 644);
static_assert(offsetof(CV4_keywords_settings_type, source_text_filename) == 652);
static_assert(offsetof(CV4_keywords_settings_type, ref_corpus_wordlist_filename) == 908);
static_assert(offsetof(CV4_keywords_settings_type, keyness_proc) == 1164);
static_assert(offsetof(CV4_keywords_settings_type, spare_display) == 1165);
static_assert(offsetof(CV4_keywords_settings_type, exclude_negatives) == 1171);
static_assert(offsetof(CV4_keywords_settings_type, both_ways) == 1172);
static_assert(offsetof(CV4_keywords_settings_type, plot_computed) == 1173);
static_assert(offsetof(CV4_keywords_settings_type, links_computed) == 1174);
static_assert(offsetof(CV4_keywords_settings_type, max_kw_links) == 1176);
static_assert(offsetof(CV4_keywords_settings_type, multiple_source_texts) == 1180);
static_assert(offsetof(CV4_keywords_settings_type, full_lemma_processing) == 1181);
static_assert(offsetof(CV4_keywords_settings_type, spare_Bools) == 1182);
static_assert(offsetof(CV4_keywords_settings_type, version_number) == 1184);
static_assert(offsetof(CV4_keywords_settings_type, spare) == 1188);

static_assert(sizeof(CV_keywords_settings_type_old) == 2256);
static_assert(offsetof(CV_keywords_settings_type_old, min_LL_P_value) == 632);
static_assert(offsetof(CV_keywords_settings_type_old, min_freq) == 636);
static_assert(offsetof(CV_keywords_settings_type_old, max_wanted) == 640);
static_assert(offsetof(CV_keywords_settings_type_old, source_text_running_words) == 644);
static_assert(offsetof(CV_keywords_settings_type_old, spare_source_text_filename) == 652);
static_assert(offsetof(CV_keywords_settings_type_old, spare_ref_corpus_wordlist_filename) == 908);
static_assert(offsetof(CV_keywords_settings_type_old, keyness_proc) == 1164);
static_assert(offsetof(CV_keywords_settings_type_old, exclude_negatives) == 1171);
static_assert(offsetof(CV_keywords_settings_type_old, handle_amount) == 1172);
static_assert(offsetof(CV_keywords_settings_type_old, max_kw_links) == 1176);
static_assert(offsetof(CV_keywords_settings_type_old, full_lemma_processing) == 1181);
static_assert(offsetof(CV_keywords_settings_type_old, version_number) == 1184);
static_assert(offsetof(CV_keywords_settings_type_old, percent_little_wds_found_in_rc) == 1188);
static_assert(offsetof(CV_keywords_settings_type_old, spare) == 1192);
static_assert(offsetof(CV_keywords_settings_type_old, source_text_filename) == 1212);
static_assert(offsetof(CV_keywords_settings_type_old, ref_corpus_wordlist_filename) == 1734);

static_assert(sizeof(TMutual_info_settings_old) == 32);
static_assert(offsetof(TMutual_info_settings_old, stop_at) == 1);
static_assert(offsetof(TMutual_info_settings_old, omit_left_right_matches) == 2);
static_assert(offsetof(TMutual_info_settings_old, two_way) == 6);
static_assert(offsetof(TMutual_info_settings_old, spare_Bools) == 7);
static_assert(offsetof(TMutual_info_settings_old, span) == 12);
static_assert(offsetof(TMutual_info_settings_old, min_freq) == 16);
static_assert(offsetof(TMutual_info_settings_old, min_mutual_info) == 20);
static_assert(offsetof(TMutual_info_settings_old, max_percent) == 24);
static_assert(offsetof(TMutual_info_settings_old, spare) == 28);

static_assert(sizeof(TMutualInfo_recOldStored) == 56);
static_assert(offsetof(TMutualInfo_recOldStored, commonest_gap_size) == 16);
static_assert(offsetof(TMutualInfo_recOldStored, spareMI) == 20);
static_assert(offsetof(TMutualInfo_recOldStored, scores) == 32);

static_assert(sizeof(TMutualInfo_recFeb2016Stored) == 84);
static_assert(offsetof(TMutualInfo_recFeb2016Stored, commonest_gap_size) == 16);
static_assert(offsetof(TMutualInfo_recFeb2016Stored, scores) == 20);
static_assert(offsetof(TMutualInfo_recFeb2016Stored, spare) == 48);

static_assert(sizeof(grid_head_type_old_stored) == kGridHeadOldLongSize);
static_assert(offsetof(grid_head_type_old_stored, typefaces) == 1);
static_assert(offsetof(grid_head_type_old_stored, editable) == 2);
static_assert(offsetof(grid_head_type_old_stored, minimum) == 3);
static_assert(offsetof(grid_head_type_old_stored, decimals) == 7);
static_assert(offsetof(grid_head_type_old_stored, TextColour) == 8);
static_assert(offsetof(grid_head_type_old_stored, background) == 12);
static_assert(offsetof(grid_head_type_old_stored, allow_case_change) == 16);
static_assert(offsetof(grid_head_type_old_stored, visible) == 19);
static_assert(offsetof(grid_head_type_old_stored, original_column) == 20);
static_assert(offsetof(grid_head_type_old_stored, pixel_width96) == 22);
static_assert(offsetof(grid_head_type_old_stored, output_case) == 24);
static_assert(offsetof(grid_head_type_old_stored, SpareB4) == 25);
static_assert(offsetof(grid_head_type_old_stored, may_have_old_data_unsafe) == 26);
static_assert(offsetof(grid_head_type_old_stored, previous_decimals) == 27);
static_assert(offsetof(grid_head_type_old_stored, version) == 31);
static_assert(offsetof(grid_head_type_old_stored, HelpContext) == 32);
static_assert(offsetof(grid_head_type_old_stored, localization_number) == 36);
static_assert(offsetof(grid_head_type_old_stored, column_data) == kGridHeadOldShortSize);

static_assert(sizeof(TChosenFile_BaseRecOld) == 49);
static_assert(offsetof(TChosenFile_BaseRecOld, Zip_Num) == 4);
static_assert(offsetof(TChosenFile_BaseRecOld, Date) == 6);
static_assert(offsetof(TChosenFile_BaseRecOld, Size) == 14);
static_assert(offsetof(TChosenFile_BaseRecOld, Words) == 18);
static_assert(offsetof(TChosenFile_BaseRecOld, encrypted) == 22);
static_assert(offsetof(TChosenFile_BaseRecOld, Wanted) == 23);
static_assert(offsetof(TChosenFile_BaseRecOld, KindOfFile) == 24);
static_assert(offsetof(TChosenFile_BaseRecOld, spare) == 25);

static_assert(sizeof(TFileInfoExtraStatsRecOld) == 16);
static_assert(offsetof(TFileInfoExtraStatsRecOld, version) == 8);
static_assert(offsetof(TFileInfoExtraStatsRecOld, spare) == 12);

// ---- layout versions passed by the callers ----

// The version whose language record is a fixed_lang_details_rec32old.
inline constexpr int32_t kLayoutVersion5 = 5;
// Whether a caller's layout version stores the language record, the text
// settings and the dadezidance settings in their current layouts (6, 7, 18).
bool IsCurrentRecordLayoutVersion(int32_t version);

// ---- readers that decide the layout themselves ----
// Each zero-fills the record first and answers whether all the bytes of the
// layout it took were read.

// A chosen text: 49 bytes are read; a negative first int32 marks the current
// layout, read as 64 bytes from the start, whose FolderData (stored as minus
// the folder number minus 1) is restored to the folder number. Otherwise the
// 49 bytes are the older layout. Either way a zero TextualDateAndTime becomes
// the stored text date of Date. The in-memory members are cleared.
bool TChosenFileRecFromStream(TStream& stream, TChosenFile_BaseRec& rec);
// The totals of a chosen-texts stream: 16 bytes are read; an int32 of 2 or
// more at offset 12 marks the current 40-byte layout, read from the start.
bool ExtraStatsRecFromStream(TStream& stream, TFileInfoExtraStatsRec& rec);
// Relationship settings: 32 bytes are read; a first byte that
// IsMutualInfoSettings32Mark accepts marks the current 180-byte layout, read
// from the start. The older layout gets every minimum -999999 except the
// mutual-information one, and MI_min_texts 1.
bool TMutual_info_settings32FromStream(TStream& stream, TMutual_info_settings32& rec);
// Dadezidance settings: the current 2580 bytes for a current layout version;
// otherwise 1368 bytes are read and taken as the older layout when their
// saved_concrec_version_number is below 3, else 2580 bytes are read from the start.
bool ReadInConcSettRec(TStream& stream, TConcSettingsRec32& rec, int32_t version);
// Text settings: version 5, a fixed_lang_details_rec32old and the 1988 bytes
// after the language record; a current layout version, 3028 bytes; any other
// version, 2500 bytes taken as textsett_rec_old when their is_32_version byte
// (2) is 0 or any of bytes 73, 74, 84, 85 is not, else the version-5 layout
// read from the start. Afterwards the language's colours and the
// end-of-sentence marker's auto_process are set as ApplyTextSettingsReadRules says.
bool ReadInTextSettings(TStream& stream, textsett_rec32& rec, int32_t version);
// A language record: version 5, a fixed_lang_details_rec32old; a current
// layout version, 1040 bytes; any other version, the older 632-byte layout
// when the third byte (is_32_version, peeked) is 0, else the version-5 layout.
// Afterwards the language's colours are set as ApplyLanguageColoursRule says.
bool Readfixed_lang_details_rec(TStream& stream, fixed_lang_details_rec32& rec, int32_t version);
// A grid heading of the older layout: 60 bytes when long_form is not 0, 40
// without column data when it is. The answer starts zeroed; ok is whether all
// those bytes were read. span is set to 101 (span_R51); hint and heading stay empty.
TGrid_head32 ReadOldGridHeadings(TStream& stream, int32_t long_form, bool& ok);

// ---- converters of records already read ----

// Flags, lcid, the 8-bit font (kept as old_win_font and widened into
// new_win_font), preference, custom_language, hyphen_breaks_word, both code
// pages, the 8-bit in-word characters above code 32 (up to their terminator)
// and the 8-bit name widened. is_32_version and everything else stay zero.
fixed_lang_details_rec32 LangDetNewFromOld(const fixed_lang_details_rec_old& old);
// The three flags, lcid, preference, custom_language, hyphen_breaks_word, the
// code pages, allowable_middle_letters and nome copied; new_win_font from the
// 8-bit font; old_win_font and everything else stay zero.
fixed_lang_details_rec32 LangDet32FromOld32(const fixed_lang_details_rec32old& old);
// Charset and size copied; the name's characters (as many as its length byte
// says, at most 32) widened into fontname.
fixed_character_format_rec32 New_WinFontFromOldWin_Font(const old_fixed_character_format_rec& old);
// Version 4: the language converted, min_LL_P_value from min_x2, the counts,
// flags and version copied, links_max_min.max_links from max_kw_links, the
// 8-bit file names widened.
CV_keywords_settings_type32 CV_keywords_settings_type32FromV4(const CV4_keywords_settings_type& old);
// The older fifth layout: as version 4 (min_LL_P_value copied) plus
// handle_amount, percent_little_wds_found_in_rc and the UTF-16 file names, and
// links_max_min given its defaults (3, 1, max_kw_links, 3, 1, 5).
CV_keywords_settings_type32 CV_keywords_settings_type32FromV5OLd(const CV_keywords_settings_type_old& old);
// Every field copied to the field of the same name and place, except that
// show_percents_not_raw_numbers is not show_raw_numbers,
// spare_characters_for_textonly_display is 80, and language_details,
// with_tagcontext and SW_has_defined_tags are dropped.
TConcSettingsRec32 ConcSettingsRec32FromOld(const conc_settings_rec_old& old);
// Copies base; the other fields (the file name too) stay empty.
TOne_text_stats_rec OneTextStatsRecFromOld(const one_text_stats_rec_old& old);
// The five counts, the six scores (MI_Log_Ratio stays 0) and w1, w2, p1, p2
// copied; p1 and p2 are copied as they are, not duplicated.
TMutualInfo_recFeb2016 TMutual_info_Rec32FromOld(const TMutualInfo_recOld& old);
// For writers of the older layout: stop_at and the five Booleans, span,
// min_freq (from spare_MI_min_freq), max_percent and the mutual-information
// minimum.
TMutual_info_settings_old TMutual_info_settingsOldFrom32(const TMutual_info_settings32& settings);

// ---- rules applied after reading ----

// When the language's text colour equals its background colour, all its
// colours become BogStandardColours().
void ApplyLanguageColoursRule(fixed_lang_details_rec32& lang);
// The language colours rule, and the end-of-sentence marker's auto_process set
// to whether its text is exactly "auto".
void ApplyTextSettingsReadRules(textsett_rec32& rec);

}  // namespace cv
