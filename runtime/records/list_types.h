// The kinds of result list and their per-kind tables: display names, default
// extensions, owning tools, data kinds, the saveable and lemmatisable sets,
// shell-progress thresholds; conversions between list kinds, tools, file
// extensions, save formats and grid views; the file family of a word-list index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Sets.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/my_types_mini.h"

namespace cv {

// Ordinals are stored (one byte) and index every per-kind table: never reorder.
enum list_type : uint8_t {
    lt_word_list,
    lt_keyword_list,
    lt_KW_database_list,
    lt_detailed_consistency_relations_list,
    lt_detailed_consistency_list,
    lt_collocate_list,
    lt_KWs_as_word_list,
    lt_KWDB_as_word_list,
    lt_associates_as_word_list,
    lt_clumps_as_word_list,
    lt_dadezidance_list,
    lt_KW_plot_list,
    lt_dadezidance_plot_list,
    lt_dadezidance_cluster_list,
    lt_dadezidance_pattern_list,
    lt_associate_list,
    lt_clump_list,
    lt_filename_list,
    lt_link_list,
    lt_statistics_list,
    lt_timeline_list,
    lt_aligner_list,
    lt_aligner_plaintext_list,
    lt_wordlist_index_list,
    lt_kw_cluster_list,
    lt_none_in_use,
    lt_notes,
    lt_source_text,
    lt_relationship_list,
    lt_viewer_list,
    lt_concgram_list,
    lt_markup_list,
    lt_sections_list,
    lt_chargram_list,
    spare10,
    lt_boll,
    lt_boll2,
    lt_boll3,
    ly_boll4,
    lt_boll5,
    lt_bol6,
    lt_bol7,
    lt_sorting,
};
inline constexpr int kListTypeCount = 43;
static_assert(lt_sorting == kListTypeCount - 1);
using list_type_set = TSetOf<list_type, 6>;

enum file_data_type : uint8_t {
    corv_only_data,  // data only the suite reads
    graphic_data,    // a plot
    text_data,       // plain text
};

enum TSave_as_format : uint8_t {
    as_txt,
    as_xml,
    as_Excel_spreadsheet,
    as_RTF,
    as_default_for_list,
};

// What a results grid shows. The order below is this system's own choice
// (no stored layout fixes it); it is defined here once, and code that keeps a
// view in a byte keeps these ordinals.
enum grid_alternatives : uint8_t {
    grid_dadezidance,
    grid_clusters,
    grid_conc_plot,
    grid_patterns,
    grid_collocates,
    grid_detailed_consist,
    grid_alph_order,
    grid_freq_order,
    grid_detailed_consist_relations,
    grid_statistics,
    grid_filenames,
    grid_timeline,
    grid_keywords,
    grid_KWDbase,
    grid_kwdb_associates,
    grid_kw_Clumps,
    grid_kw_plot,
    grid_kw_plot_links,
    grid_viewer_text,
    grid_viewer_aligned,
    grid_relations,
    grid_vadodevuz,
    grid_kw_Clusters,
    grid_concgram,
    grid_breakdowns,
    grid_spare1,
    grid_spare2,
    grid_spare3,
    grid_none,
};

// The sort keys of a dadezidance (one byte when stored).
enum dadezidance_sort_type : uint8_t {
    cs_left5,
    cs_left4,
    cs_left3,
    cs_left2,
    cs_left1,
    cs_centre,
    cs_right1,
    cs_right2,
    cs_right3,
    cs_right4,
    cs_right5,
    cs_context_word_position,
    cs_set,
    cs_filename,
    cs_textdate,
    cs_by_tag,
    cs_by_tag_distance,
    cs_file_percent,
    cs_word_number,
    cs_sentence_number,
    cs_sentence_position,
    cs_paragraph_number,
    cs_paragraph_position,
    cs_heading_number,
    cs_heading_position,
    cs_section_number,
    cs_section_position,
    cs_word_rarity,
    cs_highlighted_collocate,
    cs_whole_line,
    cs_byte_position,
};
inline constexpr int kDadezidanceSortTypeCount = 31;
static_assert(cs_byte_position == kDadezidanceSortTypeCount - 1);

// The summary rows of a column's statistics: total, max, min, mean, sd, then segments 1 to 12.
enum TBaseDescriptivesSet : uint8_t {
    gc_total, gc_max, gc_min, gc_mean, gc_sd,
    gc_1, gc_2, gc_3, gc_4, gc_5, gc_6, gc_7, gc_8, gc_9, gc_10, gc_11, gc_12,
};
inline constexpr int kBaseDescriptivesCount = 17;
static_assert(gc_12 == kBaseDescriptivesCount - 1);

// The periods of a timeline (one byte when stored).
enum TTimeLinePlotbase : uint8_t {
    tlpb_unknown,
    tlpb_millennia,
    tlpb_centuries,
    tlpb_decades,
    tlpb_years,
    tlpb_months,
    tlpb_weeks,
    tlpb_days,
    tlpb_hours,
    tlpb_datafield,
    tlpb_custom,
    tlpb_spare,
};
inline constexpr int kTimeLinePlotbaseCount = 12;
static_assert(tlpb_spare == kTimeLinePlotbaseCount - 1);

// ---- per-kind tables ----

extern const list_type_set SaveableListTypes;
extern const list_type_set LemmatisableListTypes;

// Item count from which reading a stored list of a kind also shows its
// progress in the shell window; 2147483647 means never.
extern const int32_t progress_show_in_Shell_thresholds[kListTypeCount];

// How long the last computation of each kind took; zero at start.
extern TDateTime Global_process_times[kListTypeCount];

// Name arrays, empty until FillListTypeNames fills them from the message table
// (the definitions start-up calls it). Rows without a message stay empty.
extern std::u16string list_type_as_string[kListTypeCount];
extern std::u16string sort_str_arr[kDadezidanceSortTypeCount];
// Rows gc_1 to gc_12 hold the segment format "%d/%d" (segment number, segment count).
extern std::u16string TBaseDescriptivesStrings[kBaseDescriptivesCount];
extern std::u16string TimeLinePlotbaseStr[kTimeLinePlotbaseCount];

// Fills the four name arrays with the current texts of their messages.
void FillListTypeNames();
// Empties the four name arrays (the definitions shut-down).
void ClearListTypeNames();

// The word-list index proper and the concgram files of an index; writable.
extern std::u16string wordlist_index_file_extensions;  // ".types.tokens.stats.markup"
extern std::u16string concgram_file_extensions;        // ".base_pairs.base_index.base_index_cg"
// Gives both their values above (the definitions start-up).
void SetDefaultIndexFileExtensions();

// ---- conversions ----
// A value outside the enumeration is treated as a kind without row values:
// empty extension, tt_shell, corv_only_data.

// The default extension with its dot; empty for kinds without one.
std::u16string DefaultExtFromListType(list_type list);
// The same without the leading dot.
std::u16string DotlessDefaultExtFromListType(list_type list);
// A text longer than one character that begins with "." loses that dot;
// anything else is returned unchanged ("." stays ".").
std::u16string CorrectedDefaultExt(const std::u16string& ext);
std::u16string DefaultExtFromToolType(tool_type tool);
// ".txt" for values outside the enumeration.
std::u16string DefaultExtFromSaveASFormat(TSave_as_format format, list_type list);

// Case-insensitive; an unknown (or empty) extension gives spare10.
list_type ListTypeFromFileExt(const std::u16string& ext);
// Case-insensitive; an unknown extension gives tt_tokenpool.
tool_type ToolTypeFromFileExt(const std::u16string& ext);
// The owning tool; lt_notes and spare10 belong to current_tool_var.
tool_type ToolTypeFromListType(list_type list);
file_data_type ListTypeToFileDataType(list_type list);
// lt_none_in_use for views without a list kind of their own.
list_type ListTypeFromGridAlternatives(grid_alternatives view);

// Kinds shown as word lists (not lt_word_list itself).
bool IsLikeWordList(list_type list);
bool IsOrIsLikeWordList(list_type list);

// The ";"-separated extensions of the suite's own data files, for file
// dialogs and folder searches.
std::u16string CVFileExtensions();

// ---- the file family of a word-list index ----
// Members share a base name and carry, in this order, ".markup", ".types",
// ".tokens", ".base_pairs", ".base_index", ".base_index_cg" and ".stats".

// Copies each existing member to the same name with "_bak" added to its
// extension, replacing an older copy. Failures are ignored, member by member.
void TryToBackupIndexFiles(const std::u16string& name);
// Deletes each existing member. Failures are ignored, member by member.
void TryToDeleteIndexFiles(const std::u16string& name);
// The checked form of TryToBackupIndexFiles: each existing member copied to
// its "_bak" name, and the "_bak" copy of every missing member removed, so
// the copies are exactly the index as it is. A symbolic link at a "_bak"
// name is replaced by the copy, never followed. True when every copy was
// made and has its member's size (and no stale copy is left); false at the
// first failure, with the members untouched.
bool BackedUpIndexFiles(const std::u16string& name);
// Every file a build of the index name writes: its family's members and
// their "_bak" copies.
std::vector<std::u16string> IndexFileNames(const std::u16string& name);
// Puts the index back as BackedUpIndexFiles copied it: members without a
// "_bak" copy are deleted, the others replaced by their copy (the copies
// stay); a member still a symbolic link, which the build did not replace,
// is left as it was. False when a member could not be deleted or written.
bool RestoredIndexFilesFromBackup(const std::u16string& name);

}  // namespace cv
