// The settings of the dadezidance, key-words, relationship and key-words
// database computations. The settings buffer hands these records to the tools
// whole and the tools store them whole inside their results files (the
// dadezidance settings in a dadezidance file, the key-words settings in a
// key-words or word-list file, the relationship settings with a relationship
// list, the relationship checks of the concgram computation, the database
// settings in a key-words database), so every field, padding byte and reserved
// range keeps its offset. Reserved ranges and padding carry no meaning but are
// kept as read. Each stored record carries its layout version
// (saved_concrec_version_number, version_number) or is told by the mark in its
// first byte (TMutual_info_settings32); older layouts are converted on reading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vcl/Sets.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/list_types.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/records/wordlist_records.h"

namespace cv {

// ---- enumerations and sets (one byte each when stored) ----

enum tag_on_off_type : uint8_t { tag_on, tag_off };

enum TConc_display_possibilities : uint8_t {
    conc_hide_tag_file_tags,
    conc_hide_words,
    conc_cut_spaces,
    conc_sentence_only,
    conc_tag_string_only,
};
using TConc_display = TSetOf<TConc_display_possibilities, 1>;

enum THideOptions : uint8_t {
    hide_empty_tags,
    hide_sentence_tags,
    hide_paragraph_tags,
    hide_heading_tags,
    hide_section_tags,
};
using THideOptionsSet = TSetOf<THideOptions, 1>;

// The sort keys of the three sort levels, first level first.
using treble_sort_type = dadezidance_sort_type[3];

// The association measures; arrays indexed by them have seven entries in this order.
enum TMutualInfoStats : uint8_t {
    MI_Dice,
    MI_MI,
    MI_MI3,
    MI_Z,
    MI_log_likelihood,
    MI_T_Score,
    MI_Log_Ratio,
};
inline constexpr int kMutualInfoStatsCount = 7;
static_assert(MI_Log_Ratio == kMutualInfoStatsCount - 1);

enum TMIStopListOptions : uint8_t {
    MIS_none,
    mis_filter_word1,
    mis_filter_word2,
    mis_filter_both_words,
};

enum keyness_procedure_type : uint8_t {
    chi_square_proc,
    log_likelihood_proc,
    log_ratio_proc,
    percent_diff_proc,
};

enum TKWHandlingAmount : uint8_t {
    KW_each_word_in_little,
    KW_each_word_in_both,
};

#pragma pack(push, 1)

// Words to the left and right of a node.
struct Tdouble_smallint_type {
    int16_t to_left = 0;
    int16_t to_right = 0;
};

struct cluster_rec_type {
    int16_t spare = 0;  // reserved
    int16_t to_left = 0;
    int16_t to_right = 0;
    int16_t min_freq = 0;  // smallest frequency
    TStoredBoolean case_sensitive;
    uint8_t padding = 0;
};

// One flag per sort level.
struct T3SortFeatures {
    TStoredBoolean case_sensitive[3];
    TStoredBoolean boll_ascending[3];
    TStoredBoolean spare_Wanted[3];  // reserved
};

// The settings of a dadezidance, stored in a dadezidance file.
struct TConcSettingsRec32 {
    eightywidechar dadezidance_word = {};  // the search word
    eightywidechar exclusion_word = {};
    eightywidechar spare_tag_context_word = {};  // reserved
    eightywidechar dadezidance_context_word = {};
    int32_t entries_wanted_per_sw = 0;  // dadezidance lines wanted per search word
    int32_t entries = 0;
    int32_t original_entries = 0;
    int32_t run_words_processed = 0;
    int16_t tag_string_only_on_number = 0;
    int16_t tag_string_only_off_number = 0;
    int32_t context_exact_gap_required = 0;
    uint8_t spare_language_details[1032] = {};  // reserved
    Tdouble_smallint_type colloc_horizons;   // words counted for collocates
    Tdouble_smallint_type context_horizons;  // words searched for the context word
    cluster_rec_type cluster_settings;
    tag_on_off_type spare_text_format = tag_on;  // reserved
    TStoredBoolean spare_plot_computed;
    TStoredBoolean spare_Clusters_computed;
    TStoredBoolean spare_Patterns_computed;
    TStoredBoolean spare_collocates_computed;
    TStoredBoolean spare_trim_textfile_output;
    TStoredBoolean show_tag_descriptions;
    TStoredBoolean spare_Association_computed;
    TStoredBoolean show_percents_not_raw_numbers;
    TStoredBoolean collocates_use_stoplist;
    TStoredBoolean file_based;
    TStoredBoolean blanking;
    TStoredBoolean with_collocates;
    TStoredBoolean with_exclusion;
    TStoredBoolean with_context;
    Tcollocates_stop_at_type collocates_stop_at = coll_stop_none;
    uint8_t min_coll_len = 0;
    TStoredBoolean SW_padded;
    uint16_t characters_to_save_on_disk = 0;
    uint16_t min_coll_freq = 0;
    TConc_display conc_display_setting;
    treble_sort_type Treblesort = {};  // the sort keys of the three levels
    T3SortFeatures sort_features;
    Tcollocates_stop_at_type context_stop_at = coll_stop_none;
    int16_t cluster_n_min = 0;
    int16_t cluster_n_max = 0;
    TMutualInfoStats spare_RelationshipsProc = MI_Dice;  // reserved
    uint8_t saved_concrec_version_number = 0;  // layout version of the stored record
    uint8_t tags_to_show_in_context = 0;
    uint8_t min_colloc_texts = 0;
    THideOptionsSet hideOptions;
    TStoredBoolean ignore_conc_text_stats;
    TStoredBoolean show_full_filename_path;
    TStoredBoolean skip_punctuation;
    TStoredBoolean merge_sws_for_collocs;
    uint8_t padding = 0;
    int32_t spare_characters_for_textonly_display = 0;
    TStoredBoolean auto_lemmatise_collocs;
    TStoredBoolean there_are_lemmatised_collocs;
    TStoredBoolean collocates_case_sensitive;
    TStoredBoolean spare_timeline_computed;
    TStoredBoolean show_colloc_0Freq;
    TStoredBoolean stoplist_on_sw_too;
    TStoredBoolean plotFilesBeforeSWs;
    TStoredBoolean known_whether_SWs_contain_tags;
    int32_t avoid_hits_within_X_words = 0;
    int32_t column_for_relationships_computation = 0;
    uint8_t spare[788] = {};  // reserved
};

struct TLinksMaxMinRec {
    int32_t min_cluster_freq = 0;
    int32_t min_linked_KW_types = 0;
    int32_t max_links = 0;
    int32_t min_strength = 0;
    int32_t min_span = 0;
    int32_t max_span = 0;
};

// The settings of a key-words computation, stored in a key-words or word-list file.
struct CV_keywords_settings_type32 {
    fixed_lang_details_rec32 settings_language;
    float min_LL_P_value = 0;
    int16_t min_freq = 0;  // smallest frequency
    uint8_t padding1[2] = {};
    int32_t max_wanted = 0;
    int32_t source_text_running_words[2] = {};  // indexed by Tkw_fnames_order
    TLinksMaxMinRec links_max_min;
    twohundred22widechar source_wordlists = {};  // file names of the study word lists
    TStoredBoolean plot_keyness_uses_BIC_score;
    uint8_t spareBools[9] = {};  // reserved
    uint8_t spareInts[32] = {};  // reserved
    keyness_procedure_type spare_keyness_proc = chi_square_proc;  // reserved
    TStoredBoolean spare_display[6];  // reserved
    TStoredBoolean exclude_negatives;
    TKWHandlingAmount handle_amount = KW_each_word_in_little;
    TStoredBoolean plot_computed;
    TStoredBoolean links_computed;
    uint8_t padding2 = 0;
    int32_t spare_max_kw_links = 0;  // reserved
    TStoredBoolean multiple_source_texts;
    TStoredBoolean full_lemma_processing;
    TStoredBoolean wordlist_has_lemmas;
    TStoredBoolean spare_Bool4;  // reserved
    int32_t version_number = 0;  // layout version of the stored record
    int32_t percent_little_wds_found_in_rc = 0;
    float min_texts_percent = 0;
    float log_ratio_threshold = 0;
    float BIC_score_threshold = 0;
    uint8_t spares[8] = {};  // reserved
    maxpathwidechar source_text_filename = {};          // the study text
    maxpathwidechar ref_corpus_wordlist_filename = {};  // the reference-corpus word list
};

// The settings of a relationship computation. The first byte carries no
// setting: it marks this layout (see kMutualInfoSettings32Mark).
struct TMutual_info_settings32 {
    uint8_t spare_stop = 0;
    Tcollocates_stop_at_type stop_at = coll_stop_none;
    TStoredBoolean omit_left_right_matches;
    TStoredBoolean omit_numbers;
    TStoredBoolean show_pairs_twice;
    TStoredBoolean recompute_total_tokens;
    TStoredBoolean two_way;
    TMIStopListOptions MIStopListOption = MIS_none;
    TStoredBoolean use_OR_for_minima;
    uint8_t spareb[7] = {};  // reserved
    int32_t MI_span = 0;
    int32_t spare_MI_min_freq = 0;  // reserved
    float MI_max_percent = 0;
    float minima[kMutualInfoStatsCount] = {};  // smallest wanted score, indexed by TMutualInfoStats
    uint8_t spare_minima[40] = {};  // reserved
    int32_t MI_min_texts = 0;
    uint8_t spare[80] = {};  // reserved
};

// One association measure's test: wanted or not, and the score to reach.
struct TBoolAndSingleSettings {
    TStoredBoolean do_it;
    uint8_t padding[3] = {};
    float threshold = 0;
};
// Indexed by TMutualInfoStats.
using TBoolAndSingleSettingsArray = TBoolAndSingleSettings[kMutualInfoStatsCount];

// The relationship checks of the concgram computation.
struct TConcgramMutualChecks {
    TStoredBoolean search_needed;
    TStoredBoolean test_all_procedures;
    TStoredBoolean test_all_words;
    uint8_t padding1 = 0;
    TBoolAndSingleSettingsArray proc_settings = {};
    eightywidechar search_string = {};
    uint8_t padding2[2] = {};
};

// The settings of a key-words database.
struct TKeyWord_Database_settings {
    int32_t temp_total_text_files = 0;
    int32_t min_texts_for_database = 0;
    int32_t associate_min_texts = 0;
    int32_t min_KWs_per_text = 0;
    TMutualInfoStats association_statistic = MI_Dice;
    TStoredBoolean show_related_clusters;
    TStoredBoolean spare_Bool2;  // reserved
    TStoredBoolean spare_Bool3;  // reserved
    float min_association_strength = 0;
    int32_t related_clusters = 0;
    int32_t clump_match_percent = 0;
    uint8_t spare[36] = {};  // reserved
};

// The cluster settings of a word-list index (40 bytes); the padding and the
// reserved tail are kept as read.
struct TWordClusterSettingsRec {
    int32_t cluster_size_min = 0;
    float max_working_percent = 0;  // types above this share of the tokens are no base
    Tcollocates_stop_at_type stop_at = coll_stop_none;
    uint8_t padding[3] = {};  // kept as read
    int32_t cluster_size_max = 0;
    int32_t max_seconds_per_word = 0;
    TStoredBoolean include_dispersion;
    TStoredBoolean use_stoplist_words;
    // Which rows of the index's word list a save leaves out (phrase frames
    // are texts with a space and a "*").
    TStoredBoolean save_only_phrase_frames;
    TStoredBoolean save_no_phrase_frames;
    uint8_t spare[16] = {};  // reserved
};

// The collocation horizons stored with a word-list index (4 bytes).
struct collocation_settings {
    Tdouble_smallint_type collocate_horizons;
};

// The settings of a word-list index, written whole after the token records of
// its ".tokens" file (3352 bytes). The settings buffer holds it as a block of
// the same bytes (GetWordlistIndexSettings).
struct wordlist_index_settings_rec {
    // Stored as minus the count minus 1 in the current layout; a value of 0
    // or more is the count itself in the oldest layout.
    int32_t previous_token_count = 0;
    textsett_rec32 spare_index_textsettings;  // text settings of the last run
    TMutual_info_settings32 mutual_inforec;
    collocation_settings collocation_rec;
    wordlist_settings_rec spare_wl_settings_unwanted;  // not used by the index
    int32_t breakpoint_tokens = 0;  // subtracted from the token records
    TWordClusterSettingsRec cluster_settings;
    TStoredBoolean process_all;
    TStoredBoolean in_batch;
    TStoredBoolean index_in_unicode;
    TStoredBoolean index_unicode_known;
    int32_t version_number = 0;
    int32_t min_show_frequency = 0;
    int32_t temp_count = 0;
    uint8_t spare[52] = {};  // reserved; see kIndexSourceBytePositionsMark
};

#pragma pack(pop)

static_assert(sizeof(TWordClusterSettingsRec) == 40);
static_assert(offsetof(TWordClusterSettingsRec, max_working_percent) == 4);
static_assert(offsetof(TWordClusterSettingsRec, stop_at) == 8);
static_assert(offsetof(TWordClusterSettingsRec, cluster_size_max) == 12);
static_assert(offsetof(TWordClusterSettingsRec, max_seconds_per_word) == 16);
static_assert(offsetof(TWordClusterSettingsRec, include_dispersion) == 20);
static_assert(offsetof(TWordClusterSettingsRec, use_stoplist_words) == 21);
static_assert(offsetof(TWordClusterSettingsRec, save_only_phrase_frames) == 22);
static_assert(offsetof(TWordClusterSettingsRec, save_no_phrase_frames) == 23);
static_assert(sizeof(collocation_settings) == 4);

static_assert(sizeof(wordlist_index_settings_rec) == 3352);
static_assert(offsetof(wordlist_index_settings_rec, spare_index_textsettings) == 4);
static_assert(offsetof(wordlist_index_settings_rec, mutual_inforec) == 3032);
static_assert(offsetof(wordlist_index_settings_rec, collocation_rec) == 3212);
static_assert(offsetof(wordlist_index_settings_rec, spare_wl_settings_unwanted) == 3216);
static_assert(offsetof(wordlist_index_settings_rec, breakpoint_tokens) == 3240);
static_assert(offsetof(wordlist_index_settings_rec, cluster_settings) == 3244);
static_assert(offsetof(wordlist_index_settings_rec, process_all) == 3284);
static_assert(offsetof(wordlist_index_settings_rec, in_batch) == 3285);
static_assert(offsetof(wordlist_index_settings_rec, index_in_unicode) == 3286);
static_assert(offsetof(wordlist_index_settings_rec, index_unicode_known) == 3287);
static_assert(offsetof(wordlist_index_settings_rec, version_number) == 3288);
static_assert(offsetof(wordlist_index_settings_rec, min_show_frequency) == 3292);
static_assert(offsetof(wordlist_index_settings_rec, temp_count) == 3296);
static_assert(offsetof(wordlist_index_settings_rec, spare) == 3300);

static_assert(sizeof(Tdouble_smallint_type) == 4);
static_assert(offsetof(Tdouble_smallint_type, to_right) == 2);

static_assert(sizeof(cluster_rec_type) == 10);
static_assert(offsetof(cluster_rec_type, to_left) == 2);
static_assert(offsetof(cluster_rec_type, to_right) == 4);
static_assert(offsetof(cluster_rec_type, min_freq) == 6);
static_assert(offsetof(cluster_rec_type, case_sensitive) == 8);
static_assert(offsetof(cluster_rec_type, padding) == 9);

static_assert(sizeof(T3SortFeatures) == 9);
static_assert(offsetof(T3SortFeatures, boll_ascending) == 3);
static_assert(offsetof(T3SortFeatures, spare_Wanted) == 6);

static_assert(sizeof(TConcSettingsRec32) == 2580);
static_assert(offsetof(TConcSettingsRec32, exclusion_word) == 162);
static_assert(offsetof(TConcSettingsRec32, spare_tag_context_word) == 324);
static_assert(offsetof(TConcSettingsRec32, dadezidance_context_word) == 486);
static_assert(offsetof(TConcSettingsRec32, entries_wanted_per_sw) == 648);
static_assert(offsetof(TConcSettingsRec32, tag_string_only_on_number) == 664);
static_assert(offsetof(TConcSettingsRec32, context_exact_gap_required) == 668);
static_assert(offsetof(TConcSettingsRec32, spare_language_details) == 672);
static_assert(offsetof(TConcSettingsRec32, colloc_horizons) == 1704);
static_assert(offsetof(TConcSettingsRec32, context_horizons) == 1708);
static_assert(offsetof(TConcSettingsRec32, cluster_settings) == 1712);
static_assert(offsetof(TConcSettingsRec32, spare_text_format) == 1722);
static_assert(offsetof(TConcSettingsRec32, show_tag_descriptions) == 1728);
static_assert(offsetof(TConcSettingsRec32, with_context) == 1736);
static_assert(offsetof(TConcSettingsRec32, collocates_stop_at) == 1737);
static_assert(offsetof(TConcSettingsRec32, min_coll_len) == 1738);
static_assert(offsetof(TConcSettingsRec32, SW_padded) == 1739);
static_assert(offsetof(TConcSettingsRec32, characters_to_save_on_disk) == 1740);
static_assert(offsetof(TConcSettingsRec32, min_coll_freq) == 1742);
static_assert(offsetof(TConcSettingsRec32, conc_display_setting) == 1744);
static_assert(offsetof(TConcSettingsRec32, Treblesort) == 1745);
static_assert(offsetof(TConcSettingsRec32, sort_features) == 1748);
static_assert(offsetof(TConcSettingsRec32, context_stop_at) == 1757);
static_assert(offsetof(TConcSettingsRec32, cluster_n_min) == 1758);
static_assert(offsetof(TConcSettingsRec32, cluster_n_max) == 1760);
static_assert(offsetof(TConcSettingsRec32, spare_RelationshipsProc) == 1762);
static_assert(offsetof(TConcSettingsRec32, saved_concrec_version_number) == 1763);
static_assert(offsetof(TConcSettingsRec32, hideOptions) == 1766);
static_assert(offsetof(TConcSettingsRec32, merge_sws_for_collocs) == 1770);
static_assert(offsetof(TConcSettingsRec32, padding) == 1771);
static_assert(offsetof(TConcSettingsRec32, spare_characters_for_textonly_display) == 1772);
static_assert(offsetof(TConcSettingsRec32, auto_lemmatise_collocs) == 1776);
static_assert(offsetof(TConcSettingsRec32, known_whether_SWs_contain_tags) == 1783);
static_assert(offsetof(TConcSettingsRec32, avoid_hits_within_X_words) == 1784);
static_assert(offsetof(TConcSettingsRec32, column_for_relationships_computation) == 1788);
static_assert(offsetof(TConcSettingsRec32, spare) == 1792);

static_assert(sizeof(TLinksMaxMinRec) == 24);
static_assert(offsetof(TLinksMaxMinRec, max_span) == 20);

static_assert(sizeof(CV_keywords_settings_type32) == 2664);
static_assert(offsetof(CV_keywords_settings_type32, min_LL_P_value) == 1040);
static_assert(offsetof(CV_keywords_settings_type32, min_freq) == 1044);
static_assert(offsetof(CV_keywords_settings_type32, padding1) == 1046);
static_assert(offsetof(CV_keywords_settings_type32, max_wanted) == 1048);
static_assert(offsetof(CV_keywords_settings_type32, source_text_running_words) == 1052);
static_assert(offsetof(CV_keywords_settings_type32, links_max_min) == 1060);
static_assert(offsetof(CV_keywords_settings_type32, source_wordlists) == 1084);
static_assert(offsetof(CV_keywords_settings_type32, plot_keyness_uses_BIC_score) == 1530);
static_assert(offsetof(CV_keywords_settings_type32, spareBools) == 1531);
static_assert(offsetof(CV_keywords_settings_type32, spareInts) == 1540);
static_assert(offsetof(CV_keywords_settings_type32, spare_keyness_proc) == 1572);
static_assert(offsetof(CV_keywords_settings_type32, spare_display) == 1573);
static_assert(offsetof(CV_keywords_settings_type32, exclude_negatives) == 1579);
static_assert(offsetof(CV_keywords_settings_type32, handle_amount) == 1580);
static_assert(offsetof(CV_keywords_settings_type32, plot_computed) == 1581);
static_assert(offsetof(CV_keywords_settings_type32, links_computed) == 1582);
static_assert(offsetof(CV_keywords_settings_type32, padding2) == 1583);
static_assert(offsetof(CV_keywords_settings_type32, spare_max_kw_links) == 1584);
static_assert(offsetof(CV_keywords_settings_type32, multiple_source_texts) == 1588);
static_assert(offsetof(CV_keywords_settings_type32, spare_Bool4) == 1591);
static_assert(offsetof(CV_keywords_settings_type32, version_number) == 1592);
static_assert(offsetof(CV_keywords_settings_type32, percent_little_wds_found_in_rc) == 1596);
static_assert(offsetof(CV_keywords_settings_type32, min_texts_percent) == 1600);
static_assert(offsetof(CV_keywords_settings_type32, log_ratio_threshold) == 1604);
static_assert(offsetof(CV_keywords_settings_type32, BIC_score_threshold) == 1608);
static_assert(offsetof(CV_keywords_settings_type32, spares) == 1612);
static_assert(offsetof(CV_keywords_settings_type32, source_text_filename) == 1620);
static_assert(offsetof(CV_keywords_settings_type32, ref_corpus_wordlist_filename) == 2142);

static_assert(sizeof(TMutual_info_settings32) == 180);
static_assert(offsetof(TMutual_info_settings32, stop_at) == 1);
static_assert(offsetof(TMutual_info_settings32, two_way) == 6);
static_assert(offsetof(TMutual_info_settings32, MIStopListOption) == 7);
static_assert(offsetof(TMutual_info_settings32, use_OR_for_minima) == 8);
static_assert(offsetof(TMutual_info_settings32, spareb) == 9);
static_assert(offsetof(TMutual_info_settings32, MI_span) == 16);
static_assert(offsetof(TMutual_info_settings32, spare_MI_min_freq) == 20);
static_assert(offsetof(TMutual_info_settings32, MI_max_percent) == 24);
static_assert(offsetof(TMutual_info_settings32, minima) == 28);
static_assert(offsetof(TMutual_info_settings32, spare_minima) == 56);
static_assert(offsetof(TMutual_info_settings32, MI_min_texts) == 96);
static_assert(offsetof(TMutual_info_settings32, spare) == 100);

static_assert(sizeof(TBoolAndSingleSettings) == 8);
static_assert(offsetof(TBoolAndSingleSettings, threshold) == 4);

static_assert(sizeof(TConcgramMutualChecks) == 224);
static_assert(offsetof(TConcgramMutualChecks, padding1) == 3);
static_assert(offsetof(TConcgramMutualChecks, proc_settings) == 4);
static_assert(offsetof(TConcgramMutualChecks, search_string) == 60);
static_assert(offsetof(TConcgramMutualChecks, padding2) == 222);

static_assert(sizeof(TKeyWord_Database_settings) == 68);
static_assert(offsetof(TKeyWord_Database_settings, association_statistic) == 16);
static_assert(offsetof(TKeyWord_Database_settings, spare_Bool3) == 19);
static_assert(offsetof(TKeyWord_Database_settings, min_association_strength) == 20);
static_assert(offsetof(TKeyWord_Database_settings, related_clusters) == 24);
static_assert(offsetof(TKeyWord_Database_settings, clump_match_percent) == 28);
static_assert(offsetof(TKeyWord_Database_settings, spare) == 32);

// ---- the layout mark of the relationship settings ----

// What a writer puts into spare_stop before storing a TMutual_info_settings32.
inline constexpr uint8_t kMutualInfoSettings32Mark = 7;
// A first byte from this value on marks a stored TMutual_info_settings32; a
// smaller one the older 32-byte layout.
inline constexpr uint8_t kMutualInfoSettings32LowestMark = 6;

// Whether a stored relationship-settings record whose first byte is given is
// of the current 180-byte layout.
bool IsMutualInfoSettings32Mark(uint8_t first_byte);
// Sets the layout mark, as every writer of the record does before storing it.
void MarkMutualInfoSettings32ForStoring(TMutual_info_settings32& settings);

}  // namespace cv
