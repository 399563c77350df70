// Records of one chosen text, of the statistics of a text or a run, of a
// timeline, of the search statistics of a dadezidance, of the selection of
// parts of a text, of the extra fonts of a display, and of the column headings
// and cells of the results grid.
//
// Records stored whole are packed structs whose padding and reserved ranges
// keep their offsets and are kept as read. Three records mix stored bytes with
// in-memory members (an object reference, a dynamic array, strings): each is a
// packed stored block, which is what streams read and write, with the
// in-memory members added after it:
//   TChosenFile_BaseRec  64-byte block TChosenFile_BaseStored
//   TTimeLineDataRec     109-byte block TTimeLineDataStored
//   TGrid_head32         196-byte block TGrid_head32Stored (hint and heading
//                        are stored after the block as strings)
// Write and read the block through stored(); the in-memory members are never
// taken from stored bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Sets.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/general_plotU.h"
#include "runtime/records/list_types.h"

namespace cv {

class TCVLongintList;
class TExtraFontList;
class TMyTextDrawer;

// ---- enumerations (one byte each when stored) ----

enum TFileWantedType : uint8_t { cf_unsure, cf_wanted, cf_unwanted };

// What a file holds, found from its first bytes. The members carry a "fc"
// prefix: the names they stand for begin with an underscore, which C++
// reserves.
enum TFileContentsTypes : uint8_t {
    fc_8_bit,
    fc_UTF8,
    fc_16_bit,           // UTF-16 little-endian
    fc_early_Word,       // an early word-processor document
    fc_Storage,          // a compound storage document
    fc_Zip,
    fc_16_bit_reversed,  // UTF-16 big-endian
};
using TFileContentsSet = TSetOf<TFileContentsTypes, 1>;

enum text_select_type : uint8_t { incluir_and, incluir_or, excluir_and, excluir_or };

enum TExtraFontCategory : uint8_t {
    efc_tag,
    efc_context_word,
    efc_colloc_highlight,
    efc_centre_word,
    efc_sort1,
    efc_sort2,
    efc_sort3,
    efc_unknown,
};

enum TCVAlignment : uint8_t {
    centre_aligned,
    default_aligned,
    right_aligned,
    decimal_aligned,
    plotting_aligned,
    spare_aligned,
    conc_aligned,
    spare2_aligned,
};

// Where cell text is going.
enum TCVoutput : uint8_t { pra_screen, pra_screen_test, pra_clipboard, pra_printer, pra_print_preview };

enum editable_type : uint8_t {
    nao_pode,   // not editable
    maiusc,     // upper case
    minusc,     // lower case
    tanto_faz,  // either
};

enum TOutput_results_case : uint8_t {
    upper_case_output,
    title_case_output,
    lower_case_output,
    as_it_comes_output,
};

enum TtriBool : uint8_t {
    quem_sabe,  // unknown
    falso,
    verdadeiro,
};

enum TCVColumnType : uint8_t { tnc_parsed_float, tnc_extra_set, tnc_relative_entropy, tnc_other };

enum drawgrid_data_types : uint8_t {
    ddt_string,
    ddt_integer,
    ddt_single,
    ddt_plot,
    ddt_julian_date,
    ddt_dateplot,
};

enum TStatsDataType : uint8_t { tsdt_float, tsdt_string };

// Whether a listed file exists or moved.
enum TCVFilestatus : uint8_t { fs_unknown, fs_exists, fs_moved };

enum TSearchRequirementSeeks : uint8_t {
    ccp_Ignore,
    ccp_Equals,
    ccp_StartsWith,
    ccp_EndsWith,
    ccp_Between,
    ccp_GreaterThan,
    ccp_LessThan,
    ccp_FoundAnywhereIn,
    ccp_FoundWithinNWordsOfSearchword,
    ccp_FoundWithinNWordsToLeftOfSearchword,
    ccp_FoundWithinNWordsToRightOfSearchword,
    ccp_FoundWithinNWordsOf,
    ccp_FoundWithinNWordsToLeftOf,
    ccp_FoundWithinNWordsToRightOf,
    ccp_WordLengthEquals,
    ccp_WordLengthGreaterThan,
    ccp_WordLengthLessThan,
    ccp_is_deleted,
    ccp_is_joined_head,
    ccp_is_Joined_member,
    ccp_is_marked,
    ccp_is_matched,
    ccp_spare4,
};

enum TSearchRequirementLinkType : uint8_t { ccl_and, ccl_or, ccl_but_not, ccl_spare };

#pragma pack(push, 1)

// ---- one chosen text ----

// The stored part of TChosenFile_BaseRec (offsets 0 to 63).
struct TChosenFile_BaseStored {
    int32_t FolderData = 0;  // number of the text's folder in the chosen-texts list
    int32_t Zip_Num = 0;     // number of the text inside its zip archive
    TDateTime Date = 0;      // date and time of the file
    int64_t Size = 0;        // bytes
    int32_t Words = 0;
    TStoredBoolean encrypted;  // the text is an encrypted copy
    uint8_t spare_B[3] = {};   // reserved
    TFileWantedType Wanted = cf_unsure;
    TFileContentsSet KindOfFile;
    uint8_t padding[2] = {};
    int32_t version = 0;  // layout version
    double TextualDateAndTime = 0;  // the date given inside the text, as a stored text date
    int32_t hits = 0;
    uint8_t spare[8] = {};  // reserved
    // Where the record keeps its reference to jump_to: stored with the block,
    // carries no meaning, written back as read (zero in a new record).
    uint32_t jump_to_stored = 0;
};

// ---- statistics ----

struct TFileInfoExtraStatsRec {
    int64_t total_bytes = 0;
    int32_t zips_added = 0;  // zip archives added
    int32_t version = 0;     // layout version
    uint8_t spare[24] = {};  // reserved
};

// Running counts and positions that the search keeps, indexed by text_stats_type.
struct TSearchStatsRec {
    int32_t number[5] = {};
    int32_t position[5] = {};
    int32_t out_of[5] = {};
};

struct text_stats_rec {
    int32_t n = 0;
    float mean = 0;
    float std_dev = 0;
};

// The statistics of one text; the statistics list stores one per text.
struct one_text_stats_rec_old_base {
    text_stats_rec text_info[5] = {};  // indexed by text_stats_type
    int32_t overall_token_count = 0;
    int32_t stoplist_tokens_removed = 0;
    int32_t stoplist_types_removed = 0;
    int32_t numbers_removed = 0;
    int32_t entries = 0;
    int32_t tokenlimit = 0;
    int32_t sum_of_running_words_used_in_list = 0;
    uint8_t TextualDateAndTimeArr[8] = {};  // the date of the statistics: a day number (double)
    TStoredBoolean file_still_available;
    uint8_t spare4[3] = {};  // reserved
    uint32_t file_size = 0;
    text_stats_rec type_token100;
    int32_t word_lengths[51] = {};  // words of each length 0 to 50
    int32_t filenum = 0;
    int32_t foldernum = 0;
};

// ---- a timeline ----

// The stored part of TTimeLineDataRec (offsets 0 to 108); packed, so the
// dates sit at odd offsets: copy a field (double{t.start_date}) before
// handing it to anything that takes a reference.
struct TTimeLineDataStored {
    TTimeLinePlotbase basis = tlpb_unknown;  // the period unit
    double start_date = 0;   // first period's date, a stored text date
    double finish_date = 0;  // last period's date, a stored text date
    uint32_t wordcount_total = 0;
    uint32_t hits_total = 0;
    uint32_t periods = 0;
    uint32_t max_hits = 0;
    uint32_t max_wordcount = 0;
    float hitsper1000 = 0;
    float dispersion_value = 0;
    TStoredBoolean IsOverallOrLine1Data;
    uint8_t spareb[3] = {};  // reserved
    uint8_t spare[60] = {};  // reserved
};

// ---- the selection of parts of a text ----

// A rule choosing a part of a text: the texts that mark its start and end.
// Travels whole through the settings buffer.
struct TSelectTextFile_RecW {
    eightywidechar seekStart = {};   // marks the start of the wanted part
    eightywidechar seek_wilds = {};  // the texts with wildcards
    eightywidechar seekEnd = {};     // marks the end of the wanted part
    uint8_t padding1[2] = {};
    int32_t length_of_seek = 0;
    text_select_type ato_necessario = incluir_and;
    TStoredBoolean contains_wildcard;  // the texts hold wildcards
    uint8_t padding2[2] = {};
};

// ---- extra fonts ----

struct TExtraFontRecOld {
    int32_t switch_on_at_char = 0;   // character position where the style starts
    int32_t switch_off_at_char = 0;  // character position where the style ends
    TMyCanvasColourRec colour_rec;
    Ttypeface_Set spare_typefaces;  // reserved
    uint8_t padding[3] = {};
};

struct TExtraFontRec {
    TExtraFontRecOld basics;
    TStoredBoolean Colouring_word_instead_of_tag;
    TStoredBoolean default_colours;
    TExtraFontCategory applies_to = efc_tag;
    Ttypeface_Set default_typeface;
    Ttypeface_Set highlight_typeface;
    TStoredBoolean spare_determined;  // reserved
    uint8_t padding[2] = {};
    uint8_t spareInts[36] = {};  // reserved
};

// ---- column headings of the results grid ----

// The summary values of a column, indexed by TBaseDescriptivesSet: total,
// maximum, minimum, mean, standard deviation, then segments 1 to 12.
struct TGridColumnDataRec32 {
    float descriptives[kBaseDescriptivesCount] = {};
};

// The stored part of TGrid_head32 (offsets 0 to 195).
struct TGrid_head32Stored {
    TCVAlignment alignment = centre_aligned;
    Ttypeface_Set typefaces;
    editable_type editable = nao_pode;
    uint8_t padding1 = 0;
    float minimum = 0;     // smallest value shown
    uint8_t decimals = 0;  // number of decimals
    uint8_t padding2[3] = {};
    int32_t vestigial_TextColour = 0;       // reserved colour
    int32_t user_specified_background = 0;  // background colour chosen by the user
    TStoredBoolean allow_case_change;
    TStoredBoolean extra_computed;
    TStoredBoolean numerical;
    TStoredBoolean heading_visible;
    int16_t original_column = 0;  // column number in the standard layout
    int16_t pixel_width96 = 0;    // column width in pixels at 96 dots per inch
    TOutput_results_case output_case = upper_case_output;
    TStoredBoolean SpareB4;  // reserved
    TStoredBoolean may_have_old_data_unsafe;
    uint8_t previous_decimals = 0;  // decimals before the last change
    TStoredBoolean wordwrap;
    TStoredBoolean has_custom_heading;
    TStoredBoolean percent_data;
    uint8_t version = 0;  // layout version
    int32_t HelpContext = 0;
    int32_t localization_number = 0;  // number of the heading text in the message table
    TGridColumnDataRec32 column_data;
    TTimeLinePlotbase timeline_basis = tlpb_unknown;
    TStoredBoolean timelinerounded;
    TtriBool SortStateAscending = quem_sabe;
    TStoredBoolean has_custom_colours;
    TDadezidance_span_type span = span_L50;  // the collocate position of the column
    uint8_t spare_span[3] = {};  // reserved
    TCVColumnType extra_column_type = tnc_parsed_float;
    uint8_t spare_extra_col[3] = {};  // reserved
    TStoredBoolean has_layout_changed_background;
    TStoredBoolean has_layout_changed_foreground;
    TStoredBoolean show_special_colour;
    uint8_t spareBools[5] = {};  // reserved
    int32_t show_as_percent_colour = 0;
    int32_t special_colour = 0;
    uint8_t spare[56] = {};  // reserved
};

#pragma pack(pop)

// ---- records with stored blocks and in-memory members ----

struct TChosenFile_BaseRec : TChosenFile_BaseStored {
    TCVLongintList* jump_to = nullptr;  // the text's jump-to positions; not owned by the record
    std::u16string ShortFileName;       // file name without folder (for a zip entry, the entry's name)

    TChosenFile_BaseStored& stored() { return *this; }
    const TChosenFile_BaseStored& stored() const { return *this; }
};

// Hits and running words of one period of a timeline.
struct THitAndWordCountRec {
    uint32_t hits = 0;
    uint32_t wordcount = 0;
};
using TArrayOfHitsAndWordCounts = std::vector<THitAndWordCountRec>;

struct TTimeLineDataRec : TTimeLineDataStored {
    TArrayOfHitsAndWordCounts hitsandWCounts;  // one entry per period, period 1 first
    std::u16string searchword;

    TTimeLineDataStored& stored() { return *this; }
    const TTimeLineDataStored& stored() const { return *this; }
};

// The heading of one column of the results grid.
struct TGrid_head32 : TGrid_head32Stored {
    std::u16string hint;
    std::u16string heading;

    TGrid_head32Stored& stored() { return *this; }
    const TGrid_head32Stored& stored() const { return *this; }
};

// ---- in-memory records ----

// The 8-bit twin of TSelectTextFile_RecW, built from it for 8-bit text buffers.
struct TSelectTextFile_RecA {
    eightychar seekStart = {};
    eightychar seek_wilds = {};
    eightychar seekEnd = {};
    int32_t length_of_seek = 0;
    text_select_type ato_necessario = incluir_and;
    bool contains_wildcard = false;
};

// The display record of one cell of the results grid.
struct drawgrid_data_rec {
    TGrid_head32 GridHeading;  // the column's heading
    drawgrid_data_types data_type = ddt_string;
    int32_t TrueColumn = 0;
    int32_t dadezidance_hit_len = 0;
    int32_t dadezidance_midpoint = 0;
    int32_t spare_GridRow = 0;  // reserved
    TMyTextDrawer* wordsAndTagDisplayer = nullptr;  // the drawer of words and tags; not owned
    TExtraFontList* colourfontList = nullptr;       // not owned
    bool deleted = false;
    bool joined_elsewhere = false;
    bool hasjoined = false;
    bool matched = false;
    uint8_t marcacao = 0;  // mark value
    TGeneralPlotArray plot_data;
    int32_t total_words_in_all_files = 0;
    TTimeLineDataRec timeline_data;
    std::u16string base_str;
    std::u16string prefix;
    std::u16string suffix;
    std::u16string kwicker_text;
    std::u16string plot_mainword;
    float n = 0;
    bool BiggestInTheRow = false;
    bool DataOK = false;
    bool IsEdgeData = false;
    bool IsMainWordColumn = false;
    bool ShowAsRaw = false;
    bool ShowAsPercent = false;
    bool ShowAsHeading = false;
    bool MoreDataNeeded = false;
    bool negative_result = false;
    bool Show_prefix = false;
    bool show_suffix = false;
    float raw_single = 0;
    float raw_out_of = 0;
    TGridColumnDataRec32 grid_column_data;
    TStatsDataType data_form = tsdt_float;
    double textual_date = 0;  // a stored text date
    TCVFilestatus FileStatus = fs_unknown;
    int32_t spares = 0;  // reserved
};

struct TSearchRequirementRec;
using PSearchRequirementRec = TSearchRequirementRec*;

struct TSearchRequirementRec {
    int32_t original_data_column = 0;
    int32_t colour = 0;
    int32_t found = 0;
    int32_t word_span = 0;
    float n_seek_low = 0;
    float n_seek_high = 0;
    float n_actual = 0;
    float found_percent = 0;
    TSearchRequirementSeeks how = ccp_Ignore;
    PSearchRequirementRec linked = nullptr;  // the next linked requirement; not owned
    TMySearchFlags seek_low_flags;
    TMySearchFlags neighbour_flags;
    TMySearchFlags seek_high_flags;
    bool opposite = false;
    bool data_numerical = false;
    bool other_data_numerical = false;
    bool Compare_with_OtherDataColumn = false;
    bool activated = false;
    bool spareB6 = false;  // reserved
    TSearchRequirementLinkType spare_link_type = ccl_and;  // reserved
    int32_t other_data_column = 0;
    float n_other_data_column_actual = 0;
    bool is_joined_head = false;
    bool is_joined_member = false;
    bool is_marked = false;
    bool is_matched = false;
    bool is_deleted = false;
    bool bools[3] = {};     // reserved
    int32_t spares[4] = {};  // reserved
    std::u16string s_seek_base;
    std::u16string s_seek_high;
    std::u16string neighbour_word;
    std::u16string s_actual;
};

struct TChosenFileDetailsFullRec {
    TChosenFile_BaseRec basics;
    std::u16string Path;  // folder of the text
};

struct TOne_text_stats_rec {
    one_text_stats_rec_old_base base;
    TMeanAndSD_Rec centrality_score;
    uint8_t spare[24] = {};  // reserved
    std::u16string filename;  // file name of the text
    // Memory only: the type/token basis a stored tokenlimit of 0 was read as
    // (0 when none was taken); while tokenlimit still holds it, 0 is stored.
    int32_t tokenlimit_taken_for_0 = 0;
};

struct TSectionTagRec {
    int32_t start_byte_position = 0;  // byte position where the section starts
    std::u16string w;                 // section tag text
};

struct TSectionStartInfo {
    std::u16string section;
    int32_t section_number = 0;
};

// ---- layouts ----

inline constexpr size_t kChosenFileBaseStoredSize = 64;
inline constexpr size_t kTimeLineDataStoredSize = 109;
inline constexpr size_t kGridHead32StoredSize = 196;

static_assert(sizeof(TChosenFile_BaseStored) == kChosenFileBaseStoredSize);
static_assert(offsetof(TChosenFile_BaseStored, Zip_Num) == 4);
static_assert(offsetof(TChosenFile_BaseStored, Date) == 8);
static_assert(offsetof(TChosenFile_BaseStored, Size) == 16);
static_assert(offsetof(TChosenFile_BaseStored, Words) == 24);
static_assert(offsetof(TChosenFile_BaseStored, encrypted) == 28);
static_assert(offsetof(TChosenFile_BaseStored, spare_B) == 29);
static_assert(offsetof(TChosenFile_BaseStored, Wanted) == 32);
static_assert(offsetof(TChosenFile_BaseStored, KindOfFile) == 33);
static_assert(offsetof(TChosenFile_BaseStored, padding) == 34);
static_assert(offsetof(TChosenFile_BaseStored, version) == 36);
static_assert(offsetof(TChosenFile_BaseStored, TextualDateAndTime) == 40);
static_assert(offsetof(TChosenFile_BaseStored, hits) == 48);
static_assert(offsetof(TChosenFile_BaseStored, spare) == 52);
static_assert(offsetof(TChosenFile_BaseStored, jump_to_stored) == 60);

static_assert(sizeof(TFileInfoExtraStatsRec) == 40);
static_assert(offsetof(TFileInfoExtraStatsRec, zips_added) == 8);
static_assert(offsetof(TFileInfoExtraStatsRec, version) == 12);
static_assert(offsetof(TFileInfoExtraStatsRec, spare) == 16);

static_assert(sizeof(TSearchStatsRec) == 60);
static_assert(offsetof(TSearchStatsRec, position) == 20);
static_assert(offsetof(TSearchStatsRec, out_of) == 40);

static_assert(sizeof(text_stats_rec) == 12);
static_assert(offsetof(text_stats_rec, mean) == 4);
static_assert(offsetof(text_stats_rec, std_dev) == 8);

static_assert(sizeof(one_text_stats_rec_old_base) == 328);
static_assert(offsetof(one_text_stats_rec_old_base, overall_token_count) == 60);
static_assert(offsetof(one_text_stats_rec_old_base, stoplist_tokens_removed) == 64);
static_assert(offsetof(one_text_stats_rec_old_base, stoplist_types_removed) == 68);
static_assert(offsetof(one_text_stats_rec_old_base, numbers_removed) == 72);
static_assert(offsetof(one_text_stats_rec_old_base, entries) == 76);
static_assert(offsetof(one_text_stats_rec_old_base, tokenlimit) == 80);
static_assert(offsetof(one_text_stats_rec_old_base, sum_of_running_words_used_in_list) == 84);
static_assert(offsetof(one_text_stats_rec_old_base, TextualDateAndTimeArr) == 88);
static_assert(offsetof(one_text_stats_rec_old_base, file_still_available) == 96);
static_assert(offsetof(one_text_stats_rec_old_base, spare4) == 97);
static_assert(offsetof(one_text_stats_rec_old_base, file_size) == 100);
static_assert(offsetof(one_text_stats_rec_old_base, type_token100) == 104);
static_assert(offsetof(one_text_stats_rec_old_base, word_lengths) == 116);
static_assert(offsetof(one_text_stats_rec_old_base, filenum) == 320);
static_assert(offsetof(one_text_stats_rec_old_base, foldernum) == 324);

static_assert(sizeof(TTimeLineDataStored) == kTimeLineDataStoredSize);
static_assert(offsetof(TTimeLineDataStored, start_date) == 1);
static_assert(offsetof(TTimeLineDataStored, finish_date) == 9);
static_assert(offsetof(TTimeLineDataStored, wordcount_total) == 17);
static_assert(offsetof(TTimeLineDataStored, hits_total) == 21);
static_assert(offsetof(TTimeLineDataStored, periods) == 25);
static_assert(offsetof(TTimeLineDataStored, max_hits) == 29);
static_assert(offsetof(TTimeLineDataStored, max_wordcount) == 33);
static_assert(offsetof(TTimeLineDataStored, hitsper1000) == 37);
static_assert(offsetof(TTimeLineDataStored, dispersion_value) == 41);
static_assert(offsetof(TTimeLineDataStored, IsOverallOrLine1Data) == 45);
static_assert(offsetof(TTimeLineDataStored, spareb) == 46);
static_assert(offsetof(TTimeLineDataStored, spare) == 49);

static_assert(sizeof(TSelectTextFile_RecW) == 496);
static_assert(offsetof(TSelectTextFile_RecW, seek_wilds) == 162);
static_assert(offsetof(TSelectTextFile_RecW, seekEnd) == 324);
static_assert(offsetof(TSelectTextFile_RecW, padding1) == 486);
static_assert(offsetof(TSelectTextFile_RecW, length_of_seek) == 488);
static_assert(offsetof(TSelectTextFile_RecW, ato_necessario) == 492);
static_assert(offsetof(TSelectTextFile_RecW, contains_wildcard) == 493);
static_assert(offsetof(TSelectTextFile_RecW, padding2) == 494);

static_assert(sizeof(TExtraFontRecOld) == 28);
static_assert(offsetof(TExtraFontRecOld, switch_off_at_char) == 4);
static_assert(offsetof(TExtraFontRecOld, colour_rec) == 8);
static_assert(offsetof(TExtraFontRecOld, spare_typefaces) == 24);
static_assert(offsetof(TExtraFontRecOld, padding) == 25);

static_assert(sizeof(TExtraFontRec) == 72);
static_assert(offsetof(TExtraFontRec, Colouring_word_instead_of_tag) == 28);
static_assert(offsetof(TExtraFontRec, default_colours) == 29);
static_assert(offsetof(TExtraFontRec, applies_to) == 30);
static_assert(offsetof(TExtraFontRec, default_typeface) == 31);
static_assert(offsetof(TExtraFontRec, highlight_typeface) == 32);
static_assert(offsetof(TExtraFontRec, spare_determined) == 33);
static_assert(offsetof(TExtraFontRec, padding) == 34);
static_assert(offsetof(TExtraFontRec, spareInts) == 36);

static_assert(sizeof(TGridColumnDataRec32) == 68);

static_assert(sizeof(TGrid_head32Stored) == kGridHead32StoredSize);
static_assert(offsetof(TGrid_head32Stored, typefaces) == 1);
static_assert(offsetof(TGrid_head32Stored, editable) == 2);
static_assert(offsetof(TGrid_head32Stored, minimum) == 4);
static_assert(offsetof(TGrid_head32Stored, decimals) == 8);
static_assert(offsetof(TGrid_head32Stored, vestigial_TextColour) == 12);
static_assert(offsetof(TGrid_head32Stored, user_specified_background) == 16);
static_assert(offsetof(TGrid_head32Stored, allow_case_change) == 20);
static_assert(offsetof(TGrid_head32Stored, heading_visible) == 23);
static_assert(offsetof(TGrid_head32Stored, original_column) == 24);
static_assert(offsetof(TGrid_head32Stored, pixel_width96) == 26);
static_assert(offsetof(TGrid_head32Stored, output_case) == 28);
static_assert(offsetof(TGrid_head32Stored, previous_decimals) == 31);
static_assert(offsetof(TGrid_head32Stored, version) == 35);
static_assert(offsetof(TGrid_head32Stored, HelpContext) == 36);
static_assert(offsetof(TGrid_head32Stored, localization_number) == 40);
static_assert(offsetof(TGrid_head32Stored, column_data) == 44);
static_assert(offsetof(TGrid_head32Stored, timeline_basis) == 112);
static_assert(offsetof(TGrid_head32Stored, SortStateAscending) == 114);
static_assert(offsetof(TGrid_head32Stored, span) == 116);
static_assert(offsetof(TGrid_head32Stored, spare_span) == 117);
static_assert(offsetof(TGrid_head32Stored, extra_column_type) == 120);
static_assert(offsetof(TGrid_head32Stored, spare_extra_col) == 121);
static_assert(offsetof(TGrid_head32Stored, has_layout_changed_background) == 124);
static_assert(offsetof(TGrid_head32Stored, show_special_colour) == 126);
static_assert(offsetof(TGrid_head32Stored, spareBools) == 127);
static_assert(offsetof(TGrid_head32Stored, show_as_percent_colour) == 132);
static_assert(offsetof(TGrid_head32Stored, special_colour) == 136);
static_assert(offsetof(TGrid_head32Stored, spare) == 140);

// ---- the search statistics of the text being read ----

// GlobalOneFilesStats (the counts of the text being read) is a global of the
// definitions module (wdef.h).

// Sets GlobalOneFilesStats to zero.
void ClearGlobalOneTextStats();
// Adds each of the fifteen counts of stats to the same count of
// GlobalOneFilesStats (32-bit, wrapping).
void CopyAChunkTextStats(const TSearchStatsRec& stats);

// ---- file dates ----

// The date-time of a file-system date: the date word (bits 9-15 years since
// 1980, 5-8 month, 0-4 day) in the high half and the time word (bits 11-15
// hours, 5-10 minutes, 0-4 seconds / 2) in the low half.
// Errors: EConvertError when either word holds no valid date or time.
TDateTime LastModTimeAndDateToDateTime(uint16_t time, uint16_t date);

}  // namespace cv
