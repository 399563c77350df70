/*
 * Keeps one constant row per list kind (extension, owning tool, data kind, shell-progress
 * threshold, name message), and the row-based lookups answer from it after a bounds check. Values
 * past the table give an empty extension, tt_shell or corv_only_data. Start-up fills the name
 * arrays from messages, and shut-down empties them. Extension lookups read the writable
 * index-extension strings, so they follow whatever was last set. The index-family routines turn
 * one base name into seven member names and their "_bak" copies, then back them up, delete or
 * restore them through std::filesystem with error codes, catching any exception from a copy.
 */
#include "runtime/records/list_types.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"

namespace cv {

namespace {

namespace M = GeneralRuntime1Const;

// The largest int32_t value; the header gives it as the threshold that means never.
constexpr int32_t kNever = 2147483647;

// One list kind's constants. kRows is indexed by list_type ordinal, so row i describes enumerator
// i.
struct ListTypeRow {
    std::u16string_view ext;
    std::optional<tool_type> tool;  // none: the running tool
    file_data_type data;
    int32_t shell_progress_from;
    std::optional<TResStringRec> name;
};

// Empty optionals: kNoName leaves the kind's entry in list_type_as_string empty, and kRunningTool
// makes ToolTypeFromListType answer with current_tool_var.
constexpr std::optional<TResStringRec> kNoName;
constexpr std::optional<tool_type> kRunningTool;

// Rows must stay in enumeration order and number exactly kListTypeCount, because Row,
// FillListTypeNames and progress_show_in_Shell_thresholds index this table by ordinal. Several
// kinds share ".lst", but ListTypeFromFileExt maps ".lst" back only to lt_word_list.
constexpr ListTypeRow kRows[kListTypeCount] = {
    {u".lst", tt_wordlist, corv_only_data, 80000, M::CVWordList},
    {u".kws", tt_keywords, corv_only_data, 10000, M::CVKeyWordList},
    {u".kdb", tt_keywords, corv_only_data, 2000, M::CVKeyWordDatabase},
    {u".lst", tt_wordlist, corv_only_data, 10000, M::CVDetailedConsistencyRelationsList},
    {u".lst", tt_wordlist, corv_only_data, 10000, M::CVDetailedConsistencyList},
    {u".col", tt_kwicker, corv_only_data, 10000, M::CVCollocateList},
    {u".lst", tt_wordlist, corv_only_data, 80000, M::CVKeyWordsAsWordlist},
    {u".lst", tt_wordlist, corv_only_data, 80000, M::CVKeyWordDatabaseAsWordlist},
    {u".lst", tt_wordlist, corv_only_data, 80000, M::CVAssociatesAsWordList},
    {u".lst", tt_wordlist, corv_only_data, 1000, M::CVClumpsAsWordList},
    {u".cnc", tt_kwicker, corv_only_data, 2000, M::CVDadezidanceList},
    {u".kpl", tt_keywords, graphic_data, 8000, M::CVKeyWordsPlotList},
    {u".cpl", tt_kwicker, graphic_data, 8000, M::CVDadezidancePlotList},
    {u".ccl", tt_kwicker, corv_only_data, 8000, M::CVDadezidanceClusterList},
    {u".cpt", tt_kwicker, corv_only_data, 8000, M::CVDadezidancePatternList},
    {u".ass", tt_keywords, corv_only_data, 8000, M::CVAssociateList},
    {u".clp", tt_keywords, corv_only_data, 8000, M::CVClumpList},
    {u".fil", tt_shell, text_data, 8000, M::CVFilenameList},
    {u".klk", tt_keywords, corv_only_data, 8000, M::CVLinkList},
    {u".lst", tt_wordlist, corv_only_data, 8000, M::CVStatisticsList},
    {u".tml", tt_kwicker, corv_only_data, 2000, M::CVTimeLineList},
    {u".ali", tt_viewer_aligner, corv_only_data, 2000, M::CVAlignerList},
    {u".txt", tt_viewer_aligner, text_data, 2000, M::CVTextList},
    {u".tokens", tt_wordlist, corv_only_data, 80000, M::CVWordListIndexList},
    {u"", tt_keywords, corv_only_data, 2000, M::CVKeyWordsClusterList},
    {u"", tt_shell, corv_only_data, kNever, kNoName},                 // lt_none_in_use
    {u"", kRunningTool, text_data, kNever, M::CVNotes},               // lt_notes
    {u"", tt_shell, text_data, kNever, M::CVSourceText},              // lt_source_text
    {u".mut", tt_wordlist, corv_only_data, 1000, M::CVRelationshipsList},
    {u".vwr", tt_viewer_aligner, corv_only_data, 2000, M::CVViewerList},
    {u".base_pairs", tt_CVconcgram, corv_only_data, 2000, M::CVConcgramList},
    {u"", tt_shell, corv_only_data, kNever, M::CVMarkupList},
    {u"", tt_shell, corv_only_data, kNever, M::CVSectionList},
    {u".cgr", tt_Vadodevuz, corv_only_data, 80000, M::CVChargramList},
    {u"", kRunningTool, corv_only_data, kNever, kNoName},             // spare10
    {u"", tt_shell, corv_only_data, kNever, kNoName},                 // lt_boll
    {u"", tt_shell, corv_only_data, kNever, kNoName},
    {u"", tt_shell, corv_only_data, kNever, kNoName},
    {u"", tt_shell, corv_only_data, kNever, kNoName},                 // ly_boll4
    {u"", tt_shell, corv_only_data, kNever, kNoName},
    {u"", tt_shell, corv_only_data, kNever, kNoName},
    {u"", tt_shell, corv_only_data, kNever, kNoName},                 // lt_bol7
    {u"", tt_shell, corv_only_data, kNever, M::CVSort},               // lt_sorting
};

// list_type is one unsigned byte, so only the upper bound is checked. For example, ordinal 43 or
// higher yields nullptr, and callers fall back to their defaults.
const ListTypeRow* Row(list_type list) {
    return static_cast<int>(list) < kListTypeCount ? &kRows[list] : nullptr;
}

// Order follows dadezidance_sort_type from cs_left5 to cs_byte_position; sort_str_arr[i] takes
// entry i.
constexpr TResStringRec kSortNames[kDadezidanceSortTypeCount] = {
    M::CVL5, M::CVL4, M::CVL3, M::CVL2, M::CVL1, M::CVCentre,
    M::CVR1, M::CVR2, M::CVR3, M::CVR4, M::CVR5,
    M::CVContextWord, M::CVSetOrder, M::CVFilename, M::CVDate,
    M::CVTagOrder, M::CVTagDistance, M::CVFilePercent, M::CVWordNumber,
    M::CVSentenceNumber, M::CVSentencePosition, M::CVParagraphNumber,
    M::CVParagraphPosition, M::CVHeadingNumber, M::CVHeadingPosition,
    M::CVSectionNumber, M::CVSectionPosition, M::CVContextualFrequency,
    M::CVHighlightedCollocate, M::CVWholeConcLine, M::CVBytePosition,
};

// Order follows TTimeLinePlotbase from tlpb_unknown to tlpb_spare; TimeLinePlotbaseStr[i] takes
// entry i.
constexpr TResStringRec kTimeLineNames[kTimeLinePlotbaseCount] = {
    M::CVUnknown, M::CVMillennia, M::CVCenturies, M::CVDecades,
    M::CVYears, M::CVMonths, M::CVWeeks, M::CVDays,
    M::CVHours, M::CVData, M::CVCustom, M::CVSpare,
};

// The members of an index family, in the order they are handled.
constexpr std::u16string_view kIndexFamily[] = {
    u".markup", u".types", u".tokens", u".base_pairs", u".base_index", u".base_index_cg", u".stats",
};

// Only A to Z are folded, so comparisons with the all-lowercase extensions below ignore ASCII
// case; for example, ".LST" becomes ".lst" and other characters pass unchanged.
std::u16string LowerAscii(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    return s;
}

// An empty text occurs nowhere.
bool OccursIn(std::u16string_view part, std::u16string_view whole) {
    // A substring search that tests one extension against a concatenation of several, e.g.
    // ".types" within ".types.tokens.stats.markup".
    return !part.empty() && whole.find(part) != std::u16string_view::npos;
}

// The name with the extension of its last component replaced (or added).
std::u16string ChangeFileExt(const std::u16string& name, std::u16string_view ext) {
    // Only '/' counts as a separator, so a dot before the last slash belongs to a folder. For
    // example, with ".types", "a.b/idx" gives "a.b/idx.types" and "dir/idx.lst" gives
    // "dir/idx.types".
    const size_t slash = name.find_last_of(u'/');
    const size_t dot = name.find_last_of(u'.');
    const bool has_ext = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
    std::u16string result = has_ext ? name.substr(0, dot) : name;
    result += ext;
    return result;
}

// The member's backup: "_bak" added to its extension.
std::u16string BackupName(const std::u16string& name, std::u16string_view ext) {
    // For example, name "dir/idx.lst" with ext ".types" gives "dir/idx.types_bak"; the base name's
    // own extension is dropped as usual.
    std::u16string target_ext(ext);
    target_ext += u"_bak";
    return ChangeFileExt(name, target_ext);
}

// is_regular_file follows symbolic links, so a link to a regular file counts as a file. The
// error_code overload returns false instead of throwing.
bool IsFile(const std::u16string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(ToPath(name), ec);
}

// is_symlink looks at the link itself rather than what it names; errors also give false.
bool IsLink(const std::u16string& name) {
    std::error_code ec;
    return std::filesystem::is_symlink(ToPath(name), ec);
}

}  // namespace

const list_type_set SaveableListTypes = {
    lt_word_list, lt_keyword_list, lt_KW_database_list, lt_detailed_consistency_list,
    lt_dadezidance_list, lt_statistics_list, lt_aligner_list, lt_aligner_plaintext_list,
    lt_wordlist_index_list, lt_relationship_list, lt_viewer_list, lt_concgram_list,
    lt_chargram_list,
};

const list_type_set LemmatisableListTypes = {
    lt_word_list, lt_keyword_list, lt_detailed_consistency_list, lt_collocate_list,
    lt_KW_plot_list, lt_dadezidance_plot_list, lt_dadezidance_cluster_list, lt_associate_list,
    lt_clump_list, lt_wordlist_index_list, lt_kw_cluster_list, lt_chargram_list,
};

// Copied from kRows so the values have a single source. The 43 initializers must match
// kListTypeCount; for example, entry 0 (lt_word_list) is 80000 and lt_none_in_use gets kNever.
const int32_t progress_show_in_Shell_thresholds[kListTypeCount] = {
    kRows[0].shell_progress_from,  kRows[1].shell_progress_from,  kRows[2].shell_progress_from,
    kRows[3].shell_progress_from,  kRows[4].shell_progress_from,  kRows[5].shell_progress_from,
    kRows[6].shell_progress_from,  kRows[7].shell_progress_from,  kRows[8].shell_progress_from,
    kRows[9].shell_progress_from,  kRows[10].shell_progress_from, kRows[11].shell_progress_from,
    kRows[12].shell_progress_from, kRows[13].shell_progress_from, kRows[14].shell_progress_from,
    kRows[15].shell_progress_from, kRows[16].shell_progress_from, kRows[17].shell_progress_from,
    kRows[18].shell_progress_from, kRows[19].shell_progress_from, kRows[20].shell_progress_from,
    kRows[21].shell_progress_from, kRows[22].shell_progress_from, kRows[23].shell_progress_from,
    kRows[24].shell_progress_from, kRows[25].shell_progress_from, kRows[26].shell_progress_from,
    kRows[27].shell_progress_from, kRows[28].shell_progress_from, kRows[29].shell_progress_from,
    kRows[30].shell_progress_from, kRows[31].shell_progress_from, kRows[32].shell_progress_from,
    kRows[33].shell_progress_from, kRows[34].shell_progress_from, kRows[35].shell_progress_from,
    kRows[36].shell_progress_from, kRows[37].shell_progress_from, kRows[38].shell_progress_from,
    kRows[39].shell_progress_from, kRows[40].shell_progress_from, kRows[41].shell_progress_from,
    kRows[42].shell_progress_from,
};

// Value-initialized to zero for each kind.
TDateTime Global_process_times[kListTypeCount] = {};

std::u16string list_type_as_string[kListTypeCount];
std::u16string sort_str_arr[kDadezidanceSortTypeCount];
std::u16string TBaseDescriptivesStrings[kBaseDescriptivesCount];
std::u16string TimeLinePlotbaseStr[kTimeLinePlotbaseCount];

namespace {
// The concatenations that ListTypeFromFileExt searches through OccursIn, kept as constants so
// SetDefaultIndexFileExtensions can restore the writable copies.
constexpr std::u16string_view kWordlistIndexFileExtensions = u".types.tokens.stats.markup";
constexpr std::u16string_view kConcgramFileExtensions = u".base_pairs.base_index.base_index_cg";
}  // namespace

std::u16string wordlist_index_file_extensions{kWordlistIndexFileExtensions};
std::u16string concgram_file_extensions{kConcgramFileExtensions};

// The writable copies already start with these values. This restores them after any change;
// ListTypeFromFileExt reads them on every call.
void SetDefaultIndexFileExtensions() {
    wordlist_index_file_extensions = kWordlistIndexFileExtensions;
    concgram_file_extensions = kConcgramFileExtensions;
}

// Messages are read with str() at call time, so calling again refreshes the texts. Rows holding
// kNoName become empty strings.
void FillListTypeNames() {
    for (int i = 0; i < kListTypeCount; ++i)
        list_type_as_string[i] = kRows[i].name ? kRows[i].name->str() : std::u16string();
    for (int i = 0; i < kDadezidanceSortTypeCount; ++i) sort_str_arr[i] = kSortNames[i].str();
    TBaseDescriptivesStrings[gc_total] = M::CVTotal.str();
    TBaseDescriptivesStrings[gc_max] = M::CVMax.str();
    TBaseDescriptivesStrings[gc_min] = M::CVMin.str();
    TBaseDescriptivesStrings[gc_mean] = M::CVMean.str();
    TBaseDescriptivesStrings[gc_sd] = M::CVSd.str();
    // All twelve segment rows, gc_1 to gc_12, get the same CVSegmentN text; the segment number is
    // not part of the stored text.
    for (int i = gc_1; i <= gc_12; ++i) TBaseDescriptivesStrings[i] = M::CVSegmentN.str();
    for (int i = 0; i < kTimeLinePlotbaseCount; ++i) TimeLinePlotbaseStr[i] = kTimeLineNames[i].str();
}

// Each entry becomes empty, as before FillListTypeNames ran; the array sizes are fixed.
void ClearListTypeNames() {
    for (auto& s : list_type_as_string) s.clear();
    for (auto& s : sort_str_arr) s.clear();
    for (auto& s : TBaseDescriptivesStrings) s.clear();
    for (auto& s : TimeLinePlotbaseStr) s.clear();
}

// For example, lt_keyword_list gives ".kws", lt_notes gives an empty text, and any ordinal of 43
// or more also gives an empty text.
std::u16string DefaultExtFromListType(list_type list) {
    const ListTypeRow* row = Row(list);
    return row ? std::u16string(row->ext) : std::u16string();
}

std::u16string DotlessDefaultExtFromListType(list_type list) {
    return CorrectedDefaultExt(DefaultExtFromListType(list));
}

// For example, ".lst" becomes "lst", while ".", "lst" and an empty text come back unchanged.
std::u16string CorrectedDefaultExt(const std::u16string& ext) {
    if (ext.size() > 1 && ext[0] == u'.') return ext.substr(1);
    return ext;
}

// Independent of kRows: tt_kwicker gets ".cnc" although its rows also carry ".col", ".cpl" and
// others. Any other tool gets ".dat".
std::u16string DefaultExtFromToolType(tool_type tool) {
    switch (tool) {
        case tt_wordlist: return u".lst";
        case tt_kwicker: return u".cnc";
        case tt_keywords: return u".kws";
        case tt_Vadodevuz: return u".cgr";
        case tt_CVconcgram: return u".base_pairs";
        case tt_viewer_aligner: return u".vwr";
        case tt_minimal_pairs:
        case tt_file_utilities: return u".txt";
        default: return u".dat";
    }
}

// as_default_for_list defers to the list's row, so it returns an empty text for kinds without an
// extension.
std::u16string DefaultExtFromSaveASFormat(TSave_as_format format, list_type list) {
    switch (format) {
        case as_txt: return u".txt";
        case as_xml: return u".xml";
        case as_Excel_spreadsheet: return u".xls";
        case as_RTF: return u".rtf";
        case as_default_for_list: return DefaultExtFromListType(list);
        default: return u".txt";
    }
}

// Exact checks run first, so ".lst" gives lt_word_list before the substring searches. ".dcl" and
// ".srt" have no row but still map here, and both ".srt" and ".txt" give
// lt_aligner_plaintext_list. Traced: ".STATS" lowers to ".stats", which is found in
// wordlist_index_file_extensions, giving lt_wordlist_index_list; ".base_index" is found only in
// the concgram text, giving lt_concgram_list.
list_type ListTypeFromFileExt(const std::u16string& ext) {
    const std::u16string e = LowerAscii(ext);
    if (e == u".dcl") return lt_detailed_consistency_list;
    if (e == u".srt") return lt_aligner_plaintext_list;
    if (e == u".mut") return lt_relationship_list;
    if (e == u".lst") return lt_word_list;
    if (OccursIn(e, wordlist_index_file_extensions)) return lt_wordlist_index_list;
    if (OccursIn(e, concgram_file_extensions)) return lt_concgram_list;
    if (e == u".cnc") return lt_dadezidance_list;
    if (e == u".cgr") return lt_chargram_list;
    if (e == u".kws") return lt_keyword_list;
    if (e == u".kdb") return lt_KW_database_list;
    if (e == u".vwr") return lt_viewer_list;
    if (e == u".txt") return lt_aligner_plaintext_list;
    if (e == u".ali") return lt_aligner_list;
    return spare10;
}

// Mapped separately from list kinds. ".base_index", ".stats" and ".markup" are not named here and
// fall through to tt_tokenpool, while ".tokens" and ".types" give tt_wordlist.
tool_type ToolTypeFromFileExt(const std::u16string& ext) {
    const std::u16string e = LowerAscii(ext);
    if (e == u".cnc") return tt_kwicker;
    if (e == u".base_pairs" || e == u".base_index_cg") return tt_CVconcgram;
    if (e == u".kws" || e == u".kdb") return tt_keywords;
    if (e == u".lst" || e == u".tokens" || e == u".types" || e == u".dcl" || e == u".mut")
        return tt_wordlist;
    if (e == u".ali" || e == u".txt" || e == u".vwr") return tt_viewer_aligner;
    if (e == u".cgr") return tt_Vadodevuz;
    return tt_tokenpool;
}

// Values past the table give tt_shell. Rows without a tool (lt_notes, spare10) answer with
// current_tool_var as it is at the moment of the call.
tool_type ToolTypeFromListType(list_type list) {
    const ListTypeRow* row = Row(list);
    if (!row) return tt_shell;
    return row->tool ? *row->tool : current_tool_var;
}

// For example, lt_KW_plot_list gives graphic_data, lt_filename_list gives text_data, and values
// past the table give corv_only_data.
file_data_type ListTypeToFileDataType(list_type list) {
    const ListTypeRow* row = Row(list);
    return row ? row->data : corv_only_data;
}

// Four views share lt_word_list. Views not listed, such as grid_kw_Clusters, grid_concgram and
// grid_breakdowns, fall to lt_none_in_use.
list_type ListTypeFromGridAlternatives(grid_alternatives view) {
    switch (view) {
        case grid_dadezidance: return lt_dadezidance_list;
        case grid_clusters: return lt_dadezidance_cluster_list;
        case grid_conc_plot: return lt_dadezidance_plot_list;
        case grid_patterns: return lt_dadezidance_pattern_list;
        case grid_collocates: return lt_collocate_list;
        case grid_detailed_consist:
        case grid_alph_order:
        case grid_freq_order:
        case grid_detailed_consist_relations: return lt_word_list;
        case grid_statistics: return lt_statistics_list;
        case grid_filenames: return lt_filename_list;
        case grid_timeline: return lt_timeline_list;
        case grid_keywords: return lt_keyword_list;
        case grid_KWDbase: return lt_KW_database_list;
        case grid_kwdb_associates: return lt_associate_list;
        case grid_kw_Clumps: return lt_clump_list;
        case grid_kw_plot: return lt_KW_plot_list;
        case grid_kw_plot_links: return lt_link_list;
        case grid_viewer_text: return lt_viewer_list;
        case grid_viewer_aligned: return lt_aligner_list;
        case grid_relations: return lt_relationship_list;
        case grid_vadodevuz: return lt_chargram_list;
        default: return lt_none_in_use;
    }
}

// lt_detailed_consistency_list is not counted here, although its row shares ".lst".
bool IsLikeWordList(list_type list) {
    switch (list) {
        case lt_KWs_as_word_list:
        case lt_KWDB_as_word_list:
        case lt_associates_as_word_list:
        case lt_clumps_as_word_list:
        case lt_wordlist_index_list: return true;
        default: return false;
    }
}

bool IsOrIsLikeWordList(list_type list) {
    return list == lt_word_list || IsLikeWordList(list);
}

// Ordinals 11 to 18 are lt_KW_plot_list through lt_link_list, skipped with the named exclusions.
// Traced over kRows, the result is
// ".lst;.kws;.kdb;.cnc;.ali;.tokens;.mut;.vwr;.base_pairs;.cgr;.types;.base_index_cg". The last
// two have no row, so they are appended without a trailing ';'.
std::u16string CVFileExtensions() {
    std::u16string result;
    for (int i = 0; i < kListTypeCount; ++i) {
        const auto list = static_cast<list_type>(i);
        if (list == lt_collocate_list || (i >= 11 && i <= 18) || list == lt_timeline_list ||
            list == lt_aligner_plaintext_list || list == lt_kw_cluster_list)
            continue;
        const std::u16string ext = DefaultExtFromListType(list);
        // size >= 2 drops empty extensions. The substring find keeps each extension once, so
        // ".lst" enters for lt_word_list and is skipped for later rows.
        if (ext.size() >= 2 && result.find(ext) == std::u16string::npos) {
            result += ext;
            result += u';';
        }
    }
    result += u".types;.base_index_cg";
    return result;
}

namespace {

// Copies source over target (a failed copy leaves target as it was); true
// when the copy is a file of source's size.
bool CopiedWhole(const std::u16string& source, const std::u16string& target) {
    // Any exception from the copy counts as failure, and nothing propagates to the caller.
    try {
        CopyFileThroughTemporaryFile(source, target);
    } catch (...) {
        return false;
    }
    std::error_code ec;
    const std::filesystem::path from = ToPath(source), to = ToPath(target);
    // Sizes serve as a completeness check; an error reading either size also counts as failure.
    const auto want = std::filesystem::file_size(from, ec);
    if (ec) return false;
    const auto got = std::filesystem::file_size(to, ec);
    return !ec && got == want;
}

// True when no file of that name is left (anything else there is a failure).
bool RemovedIfThere(const std::u16string& file) {
    std::error_code ec;
    const std::filesystem::path p = ToPath(file);
    // symlink_status does not follow a link, so a link counts as present even when it names
    // nothing, and it is removed itself while its target stays.
    const auto status = std::filesystem::symlink_status(p, ec);
    if (!std::filesystem::exists(status)) return true;
    // A directory or other special file is refused rather than removed.
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_symlink(status)) return false;
    // remove reports false when nothing was removed.
    return std::filesystem::remove(p, ec) && !ec;
}

}  // namespace

// Logs only when keeping_log is set. CopiedWhole's result is discarded, so a missing or short
// "_bak" file goes unreported.
void TryToBackupIndexFiles(const std::u16string& name) {
    if (keeping_log) AddToLogFile(Format(u"Trying to backup index files for %s", {name}));
    for (std::u16string_view ext : kIndexFamily) {
        const std::u16string source = ChangeFileExt(name, ext);
        // IsFile follows links, so a member that is a link to a file counts as existing.
        if (!IsFile(source)) continue;
        const std::u16string target = BackupName(name, ext);
        if (keeping_log) AddToLogFile(Format(u"Trying to copy %s to %s", {source, target}));
        CopiedWhole(source, target);
    }
}

void TryToDeleteIndexFiles(const std::u16string& name) {
    for (std::u16string_view ext : kIndexFamily) {
        const std::u16string file = ChangeFileExt(name, ext);
        if (!IsFile(file)) continue;
        if (keeping_log) AddToLogFile(Format(u"Trying to delete %s", {file}));
        std::error_code ec;
        // With the error_code overload, a failed deletion is swallowed and the loop moves on to
        // the next member.
        std::filesystem::remove(ToPath(file), ec);
    }
}

// Members are handled in kIndexFamily order, and the first failure returns at once. Copies of
// earlier members are then already written, while later ones are untouched.
bool BackedUpIndexFiles(const std::u16string& name) {
    if (keeping_log) AddToLogFile(Format(u"Backing up index files for %s", {name}));
    for (std::u16string_view ext : kIndexFamily) {
        const std::u16string source = ChangeFileExt(name, ext);
        const std::u16string target = BackupName(name, ext);
        // A link at a copy's name is replaced, as the members are: the file
        // it names is left as it was.
        const bool ok = IsFile(source) ? (!IsLink(target) || RemovedIfThere(target)) && CopiedWhole(source, target)
                                       : RemovedIfThere(target);
        if (!ok) {
            if (keeping_log) AddToLogFile(Format(u"Failed to back up %s as %s", {source, target}));
            return false;
        }
    }
    return true;
}

// For example, "dir/idx.lst" gives "dir/idx.markup", "dir/idx.markup_bak", "dir/idx.types" and so
// on, fourteen names with each member followed by its copy. The files need not exist.
std::vector<std::u16string> IndexFileNames(const std::u16string& name) {
    std::vector<std::u16string> names;
    for (std::u16string_view ext : kIndexFamily) {
        names.push_back(ChangeFileExt(name, ext));
        names.push_back(BackupName(name, ext));
    }
    return names;
}

// Unlike BackedUpIndexFiles, a failure does not stop the loop: every member is tried, and ok
// records whether all of them succeeded.
bool RestoredIndexFilesFromBackup(const std::u16string& name) {
    if (keeping_log) AddToLogFile(Format(u"Restoring index files for %s", {name}));
    bool ok = true;
    for (std::u16string_view ext : kIndexFamily) {
        const std::u16string member = ChangeFileExt(name, ext);
        const std::u16string copy = BackupName(name, ext);
        // A member still a link is one the build did not replace: as it was.
        if (IsLink(member)) continue;
        // When a copy is present, it is written over the member. When it is absent, the member is
        // removed, matching BackedUpIndexFiles, which removes the copy of a missing member. The
        // copies themselves are left in place.
        const bool restored = IsFile(copy) ? CopiedWhole(copy, member) : RemovedIfThere(member);
        if (!restored && keeping_log) AddToLogFile(Format(u"Failed to restore %s", {member}));
        // restored is already computed, so ok only accumulates, and one false keeps it false.
        ok = restored && ok;
    }
    return ok;
}

}  // namespace cv
