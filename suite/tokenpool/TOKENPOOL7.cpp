/*
 * Holds the process-wide settings and window registrations in one lazily created state and hands
 * them out through flat getter and setter functions. State() builds that state on first use
 * through MakeFreshState, which applies the settings defaults. Initialization, finalization and
 * reset all replace the whole state, registrations included, while SetAllDefaults passes only S()
 * to ApplyDefaults. Per-tool, per-rule, per-list and per-column accessors check their index first:
 * a setter given an index out of range does nothing and a getter answers a default. Several
 * settings groups are raw byte blocks, filled by copying a default-constructed record into them.
 */
#include "suite/tokenpool/TOKENPOOL7.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/records/wordlist_records.h"
#include "suite/tokenpool/TOKENPOOL7_state.h"

namespace cv {

namespace tokenpool_detail {

// Only the settings get defaults here; the registrations stay as TokenpoolState's own default
// construction leaves them.
TokenpoolState MakeFreshState() {
    TokenpoolState state;
    ApplyDefaults(state.settings);
    return state;
}

// A function-local static, created on the first call, so any accessor can be used before
// TOKENPOOL7_initialization has run; the language makes that first construction happen once.
TokenpoolState& State() {
    static TokenpoolState state = MakeFreshState();
    return state;
}

// The defaults are those a settings file without the key gives, so that a
// fresh buffer behaves like an empty settings file. Not applied: the index
// settings of the indexing section (index minimum to show, relationship span,
// minimum and percentage), which every index file built stores and whose
// stored form is pinned; reading the settings file sets them. Folder and file settings
// whose defaults name the user's read/write folder ("$userdir\text", the
// tools' folders, the media download folder, the index file) stay empty until
// the settings reader expands them against that folder.
void ApplyDefaults(Settings& s) {
    // Resetting to a value-initialised Settings first means that every field not set below, such
    // as the index settings and the folder paths, is as Settings{} leaves it and carries nothing
    // over from earlier settings.
    s = Settings{};

    // text settings
    s.text_settings.numbers_included = true;
    s.text_settings.max_texts = 2147483647;
    s.text_settings.tag_treatment_computing = wltt_tags_as_prefix;
    // Only units 0 and 6 of the fixed buffer are written; the units between them keep what the
    // reset above left.
    s.text_settings.ignore_tags.units[0] = u'<';
    s.text_settings.ignore_tags.units[6] = u'>';
    s.text_settings.clear_default_markup = true;

    // general
    s.remember_position = true;
    s.update_check = ucf_monthly;
    s.settings_simple = true;
    s.menu_checked[80] = true;  // status bar shown, toolbar (81) not

    // tags and texts
    s.ignore_tags_span = 200;
    s.splitter_eot_marker = u"[EOT]";

    // per tool
    s.tool_extension[tt_kwicker] = u".cnc";
    s.tool_extension[tt_keywords] = u".kws";
    s.tool_extension[tt_wordlist] = u".lst";
    s.base_headings_width[tt_kwicker] = 5;
    s.base_headings_width[tt_keywords] = 2;
    s.base_headings_width[tt_wordlist] = 2;
    // Every column of every tool starts shown; GetDefaultColumns also answers true for a tool or
    // column out of range, so both paths agree.
    for (auto& columns : s.default_columns) columns.fill(true);

    // dadezidance
    s.conc.entries_wanted_per_sw = 2147483647;
    SetConcSortToDefault(s.conc.Treblesort);
    s.conc.min_coll_len = 4;
    s.conc.min_coll_freq = 10;
    s.conc.colloc_horizons = {5, 5};  // collocates need words on either side
    // Context and exclusion words are sought as far (0,0 would seek them in
    // the search word alone).
    s.conc.context_horizons = {5, 5};
    // Clusters of a dadezidance: runs of 2 to 5 words ("cluster sizes" in the
    // settings file replaces the sizes) in a window of 5 words either side of
    // the search word, as the collocate horizons (a run never takes the word
    // at the window's right edge), seen at least twice.
    s.conc.cluster_settings.to_left = 5;
    s.conc.cluster_settings.to_right = 5;
    s.conc.cluster_settings.min_freq = 2;
    s.conc.cluster_n_min = 2;
    s.conc.cluster_n_max = 5;
    s.conc.characters_to_save_on_disk = 3000;
    s.conc.avoid_hits_within_X_words = -1;
    s.conc_characters_for_text_only = 80;
    s.random_range = 1;
    // Every procedure starts switched on, matching GetCarryoutProcedureTagBoolean, which answers
    // true for a tag out of range.
    s.carryout_procedure.fill(true);

    // key words and the key-words database
    s.keywords.max_wanted = 500;
    s.keywords.min_freq = 3;
    s.keywords.min_texts_percent = 5.0f;
    s.keywords.BIC_score_threshold = 2.5f;
    s.keywords.log_ratio_threshold = 1.5f;
    s.keywords.min_LL_P_value = 0.0000001f;
    s.keywords.plot_keyness_uses_BIC_score = true;
    s.keywords.full_lemma_processing = true;
    s.keywords.links_max_min.min_linked_KW_types = 2;
    s.keywords.links_max_min.min_span = 0;
    s.keywords.links_max_min.max_span = 5;
    s.keywords.links_max_min.min_strength = 3;
    s.keywords.links_max_min.max_links = 2000;
    s.keywords.links_max_min.min_cluster_freq = 2;
    s.keywords_database.clump_match_percent = 30;
    s.keywords_database.min_texts_for_database = 5;
    s.keywords_database.associate_min_texts = 3;
    s.kw_sort = 6;  // by keyness

    // word lists
    s.dispersion_divisions = 8;
    // The word-list record comes from OpenWordlistSettings(false), has its token limit overridden,
    // and is then copied into the first sizeof(wl) bytes of the stored block; the block holds raw
    // bytes, so the record's layout fixes what is stored.
    wordlist_settings_rec wl = OpenWordlistSettings(false);
    wl.tokenlimit = 1000;
    std::memcpy(s.wordlist.bytes, &wl, sizeof wl);
    // "omit phrase frames": clusters feed no phrase frames, and a save leaves
    // phrase-frame rows out.
    TWordClusterSettingsRec clusters;
    clusters.save_no_phrase_frames = true;
    // Only the cluster part of the word-list index block is written, at that field's offset within
    // wordlist_index_settings_rec; the rest of the block, the index settings among it, keeps what
    // the reset left.
    std::memcpy(s.wordlist_index.bytes + offsetof(wordlist_index_settings_rec, cluster_settings), &clusters,
                sizeof clusters);

    // character grams
    TVadoDevuZettings chargrams;
    // Like each record below, this one is default-constructed, has only the listed fields changed
    // and is then copied byte for byte into its block, so its other fields keep the values its own
    // default construction gives.
    chargrams.hide_low_context_vadodevuz = true;
    chargrams.minimum_Frequency = 1;
    chargrams.maximum_Frequency = 2147483647;
    chargrams.minimum_texts = 1;
    chargrams.maximum_texts = 2147483647;
    chargrams.minimum_chars = 3;
    chargrams.maximum_chars = 3;
    chargrams.minimum_context_occurrences = 3;
    chargrams.maximum_context_words = 20;
    chargrams.word_positions = kAllVadoDevuWordPositions;
    std::memcpy(s.vadodevuz.bytes, &chargrams, sizeof chargrams);

    // concgrams and their relationship checks
    TConcgramSettings concgrams;
    concgrams.displayAsTree = true;
    concgrams.sort_by_frequency = true;
    concgrams.separator = u'\t';
    std::memcpy(s.concgram.bytes, &concgrams, sizeof concgrams);
    // Of the relationship checks, only MI_MI is switched on, with threshold 3.0; every other
    // measure's entry stays as the reset left it.
    s.concgram_checks.proc_settings[MI_MI].do_it = true;
    s.concgram_checks.proc_settings[MI_MI].threshold = 3.0f;

    // media files
    TMediaParseRec media;
    media.grow_by = 2.0f;
    media.default_duration = 10;
    // Both the duration marker and the start marker get the same text.
    StringToFixedWide(media.duration_marker, u"+");
    StringToFixedWide(media.start_marker, u"+");
    StringToFixedWide(media.filename_extensions[0], u".mp3");
    StringToFixedWide(media.filename_extensions[1], u".wav");
    StringToFixedWide(media.filename_extensions[2], u".mp4");
    std::memcpy(s.media.bytes, &media, sizeof media);

    // printer: in colour, portrait, centimetres with 2 cm margins (the
    // default margin for centimetres)
    TCVPrinter_rec printer;
    printer.units = pmu_centimetres;
    printer.LeftMargin = printer.RightMargin = printer.TopMargin = printer.BottomMargin = 2.0f;
    std::memcpy(s.printer.bytes, &printer, sizeof printer);

    // ruler plots and word clouds
    TRulerPlotWordCloudColoursRec ruler;
    ruler.plot_divisions = 8;
    std::memcpy(s.ruler_plot.bytes, &ruler, sizeof ruler);
    TWordCloudSettings cloud;
    cloud.freq_related_colours = true;
    cloud.wc_round_rect_no_pen = true;
    std::memcpy(s.word_cloud.bytes, &cloud, sizeof cloud);

    // collocate script
    TCollocateScriptSettings script;
    script.max_wordlength = 100;
    script.min_wordlength = 1;
    script.max_wordfreq = 2147483647;
    script.min_wordfreq = 10;
    script.max_N_files = 2147483647;
    script.min_N_Files = 1;
    script.max_collocate_list_total = 2147483647;
    script.min_collocate_list_total = 10;
    script.max_collocate_total_column = 2147483647;
    script.min_collocate_total_column = 1;
    std::memcpy(s.collocate_script.bytes, &script, sizeof script);

    // printing and colours
    s.print_confirmation = true;
    s.office_style = tmsStyle7;
    // The four percent colours are written after ApplyColourDefaults, so they hold these values
    // whatever that call leaves in them.
    ApplyColourDefaults(s);
    s.percent_colours.colours[0] = 0xF0F0FF;  // pale red
    s.percent_colours.colours[1] = 0xE0FFFF;  // pale yellow
    s.percent_colours.colours[2] = 0xE0FFE0;  // pale green
    s.percent_colours.colours[3] = 0xFFE8D8;  // pale blue

    // advanced
    s.string_loading_safety_limit = 5000;
    s.plot.include_context_strings_in_compute = true;
    s.plot.hover_show_context_strings = true;
    s.plot.max_source_entries = 5000;
    s.plot.context_len = 100;
    s.ask_save_run_conc_data = true;
    s.ask_save_modified_data = true;
    s.timeline_base_rounding = true;
    StringToFixedWide(s.proxy.port, u"0");  // the settings file keeps the port as a number

    StringToFixedWide(s.version.version, u"7");
}

}  // namespace tokenpool_detail

using tokenpool_detail::PerTool;
using tokenpool_detail::S;
using tokenpool_detail::State;
using tokenpool_detail::ToolInRange;

namespace {

// The registrations live in the same state as the settings, so replacing the state clears every
// window handle and open-tool count along with the settings.
tokenpool_detail::Registrations& R() { return State().registrations; }

// Per-tool values: a bad tool is ignored when setting and answers the
// default when getting.
template <class T, class V>
void SetForTool(PerTool<T>& values, tool_type tool, V&& value) {
    // std::forward lets a temporary, such as the substr results the setters below pass, be moved
    // into place; a named string is copied.
    if (ToolInRange(tool)) values[tool] = std::forward<V>(value);
}
template <class T>
T GetForTool(const PerTool<T>& values, tool_type tool) {
    // T{} is the answer for a bad tool: an empty string, false, 0, a null window handle or the
    // enum's zero value, depending on the list.
    return ToolInRange(tool) ? values[tool] : T{};
}

// Masks the caller's copy of kind to its low seven bits in place, so the masked value is the one
// later used as an index. For example, 0x81 becomes 1, which is then accepted when
// kLemmaMatchStopOptionCount is above 1.
bool KindInRange(TLemmaMatchStopOptions& kind) {
    kind = static_cast<TLemmaMatchStopOptions>(kind & 0x7F);
    return kind < kLemmaMatchStopOptionCount;
}

// Selection rules 1 to 28; another rule gives a zeroed record and is not stored.
using RuleRecords = TSelectTextFile_RecW[tokenpool_detail::kRuleCount];
// Rules are numbered from 1, and rule r is kept at index r - 1, so rule 1 is element 0 and rule 0
// is refused.
bool RuleInRange(uint16_t rule) { return rule >= 1 && rule <= tokenpool_detail::kRuleCount; }
void GetRule(const RuleRecords& rules, uint16_t rule, TSelectTextFile_RecW& rec) {
    rec = RuleInRange(rule) ? rules[rule - 1] : TSelectTextFile_RecW{};
}
void SetRule(RuleRecords& rules, uint16_t rule, const TSelectTextFile_RecW& rec) {
    if (RuleInRange(rule)) rules[rule - 1] = rec;
}

}  // namespace

// ---- start ----
void SetupTokenpoolSharing() {}
// Only the record S() gives is reset; the state itself is not rebuilt, unlike the three functions
// below.
void SetAllDefaults() { tokenpool_detail::ApplyDefaults(S()); }
// Replaces the whole state with a fresh one. Finalization and reset call this too, so after any of
// them every setting is back at its default and every window handle and open-tool count is back at
// its fresh value.
void TOKENPOOL7_initialization() { tokenpool_detail::State() = tokenpool_detail::MakeFreshState(); }
void TOKENPOOL7_finalization() { TOKENPOOL7_initialization(); }
void ResetTokenpool() { TOKENPOOL7_initialization(); }

// ---- text settings and parts of texts ----
void GetTextSettings(textsett_rec32& rec) { rec = S().text_settings; }
void SetTextSettings(const textsett_rec32& rec) { S().text_settings = rec; }
bool GetTextSelectingWithin() { return S().selecting_within; }
void SetTextSelectingWithin(bool on) { S().selecting_within = on; }
bool GetTextSelectingAtAll() { return S().selecting_at_all; }
void SetTextSelectingAtAll(bool on) { S().selecting_at_all = on; }
void GetTextSelectWithinContext(uint16_t rule, TSelectTextFile_RecW& rec) {
    GetRule(S().select_within, rule, rec);
}
void SetTextSelectWithinContext(uint16_t rule, const TSelectTextFile_RecW& rec) {
    SetRule(S().select_within, rule, rec);
}
void GetTextSelectAtAllString(uint16_t rule, TSelectTextFile_RecW& rec) { GetRule(S().select_at_all, rule, rec); }
void SetTextSelectAtAllString(uint16_t rule, const TSelectTextFile_RecW& rec) {
    SetRule(S().select_at_all, rule, rec);
}
int32_t GetCutStartOfTextLine() { return S().cut_start_of_text_line; }
void SetCutStartOfTextLine(int32_t n) { S().cut_start_of_text_line = n; }

// ---- debug log and tags ----
bool GetLogging() { return S().logging; }
void SetLogging(bool on) { S().logging = on; }
std::u16string GetTheLogFilename() { return S().log_filename; }
void SetTheLogFilename(const std::u16string& name) { S().log_filename = name; }

bool GetTagsWanted() { return S().tags_wanted; }
bool GetTagsExcludeWanted() { return S().tags_exclude_wanted; }
bool GetTagsTranslateWanted() { return S().tags_translate_wanted; }
void SetTagsWanted(bool on) { S().tags_wanted = on; }
void SetTagsExcludeWanted(bool on) { S().tags_exclude_wanted = on; }
void SetTagsTranslateWanted(bool on) { S().tags_translate_wanted = on; }
bool GetTagModified() { return S().tag_modified; }
bool GetTagsExcludeModified() { return S().tags_exclude_modified; }
bool GetTagTranslateModified() { return S().tag_translate_modified; }
void SetTagModified(bool on) { S().tag_modified = on; }
void SetTagsExcludeModified(bool on) { S().tags_exclude_modified = on; }
void SetTagTranslateModified(bool on) { S().tag_translate_modified = on; }

int32_t GetIgnoreTagsSpan() { return S().ignore_tags_span; }
void SetIgnoreTagsSpan(int32_t span) { S().ignore_tags_span = span; }
std::u16string GetEndOfTextHeader() { return S().end_of_text_header; }
void SetEndOfTextHeader(const std::u16string& text) { S().end_of_text_header = text; }
int32_t GetTimesEndOfTextHeaderCut() { return S().times_end_of_text_header_cut; }
void SetTimesEndOfTextHeaderCut(int32_t n) { S().times_end_of_text_header_cut = n; }
void IncTimesEndOfTextHeaderCut() {
    int32_t& n = S().times_end_of_text_header_cut;
    // Stops at INT32_MAX instead of wrapping, so the count never turns negative.
    if (n < INT32_MAX) ++n;
}
std::u16string GetDefaultTextSpecs() { return S().default_text_specs; }
void SetDefaultTextSpecs(const std::u16string& text) { S().default_text_specs = text; }
std::u16string GetSplitterEOTMarker() { return S().splitter_eot_marker; }
void SetSplitterEOTMarker(const std::u16string& text) { S().splitter_eot_marker = text; }

// ---- progress and windows ----
void SetProgressParams(const tProgressParams& params) { R().progress = params; }
void GetProgressParams(tProgressParams& params) { params = R().progress; }
HWND GetShellWnd() { return R().shell_wnd; }
void SetShellWnd(HWND wnd) { R().shell_wnd = wnd; }
HWND GetProgressWnd() { return R().progress_wnd; }
void SetProgressWnd(HWND wnd) { R().progress_wnd = wnd; }
void SetWnd(tool_type tool, HWND wnd) { SetForTool(R().tool_wnds, tool, wnd); }
HWND GetWnd(tool_type tool) { return GetForTool(R().tool_wnds, tool); }
void UnSetWnd(tool_type tool, HWND wnd) {
    // The handle is cleared only when it is still the one given, so unsetting an older window of a
    // tool leaves a newer registration for that tool in place.
    if (ToolInRange(tool) && R().tool_wnds[tool] == wnd) R().tool_wnds[tool] = 0;
}
int32_t GetToolsOpen(tool_type tool) { return GetForTool(R().tools_open, tool); }
void SetToolsOpen(tool_type tool, int32_t count) { SetForTool(R().tools_open, tool, count); }

// ---- general ----
bool GetMaySaveCVBufferFile() { return S().may_save_buffer_file; }
void SetMaySaveCVBufferFile(bool on) { S().may_save_buffer_file = on; }
bool GetRememberCVPosition() { return S().remember_position; }
void SetRememberCVPosition(bool on) { S().remember_position = on; }
TUpdateCheckFrequency GetUpdateCheckFrequency() { return S().update_check; }
void SetUpdateCheckFrequency(TUpdateCheckFrequency frequency) {
    // Only values up to ucf_never are stored; a larger one leaves the current setting unchanged.
    if (frequency <= ucf_never) S().update_check = frequency;
}
int32_t GetChosenLanguageInterface() { return S().chosen_language_interface; }
void SetChosenLanguageInterface(int32_t language) { S().chosen_language_interface = language; }
uint8_t GetCVHelpAccessMode() { return S().help_access_mode; }
void SetCVHelpAccessMode(uint8_t mode) { S().help_access_mode = mode; }
bool GetSettingsSimple() { return S().settings_simple; }
void SetSettingsSimple(bool on) { S().settings_simple = on; }
bool GetRetrieveLastFile() { return S().retrieve_last_file; }
void SetRetrieveLastFile(bool on) { S().retrieve_last_file = on; }
uint8_t GetOpenAndSaveDialogOption() { return S().open_and_save_option; }
void SetOpenAndSaveDialogOption(uint8_t option) { S().open_and_save_option = option; }
uint8_t GetDisplayWordsPerMillion() { return S().words_per_million; }
void SetDisplayWordsPerMillion(uint8_t how) { S().words_per_million = how; }

// ---- folders and files ----
std::u16string GetUserReadWriteFolder() { return S().user_read_write_folder; }
void SetUserReadWriteFolder(const std::u16string& folder) { S().user_read_write_folder = folder; }
std::u16string GetDefaultTextFolder() { return S().default_text_folder; }
void SetDefaultTextFolder(const std::u16string& folder) { S().default_text_folder = folder; }
std::u16string GetInstructionsFolder() { return S().instructions_folder; }
void SetInstructionsFolder(const std::u16string& folder) { S().instructions_folder = folder; }
std::u16string GetDownloadMediaFolder() { return S().download_media_folder; }
void SetDownloadMediaFolder(const std::u16string& folder) { S().download_media_folder = folder; }
std::u16string GetTempZipFolder() { return S().temp_zip_folder; }
void SetTempZipFolder(const std::u16string& folder) { S().temp_zip_folder = folder; }
std::u16string GetUserDLLFileName() { return S().user_dll_filename; }
void SetUserDLLFileName(const std::u16string& name) { S().user_dll_filename = name; }
std::u16string GetWordListIndexFilename() { return S().wordlist_index_filename; }
void SetWordListIndexFilename(const std::u16string& name) { S().wordlist_index_filename = name; }
std::u16string GetDefaultFolder(tool_type tool) { return GetForTool(S().default_folder, tool); }
void SetDefaultFolder(tool_type tool, const std::u16string& folder) {
    SetForTool(S().default_folder, tool, folder);
}
std::u16string GetLastOpenedFolder(tool_type tool) { return GetForTool(S().last_opened_folder, tool); }
void SetLastOpenedFolder(tool_type tool, const std::u16string& folder) {
    SetForTool(S().last_opened_folder, tool, folder);
}
std::u16string GetLastFileName(tool_type tool) { return GetForTool(S().last_filename, tool); }
void SetLastFileName(tool_type tool, const std::u16string& name) { SetForTool(S().last_filename, tool, name); }

// ---- lemma, match, stop and relation lists ----
std::u16string GetLemmaMatchStopFilename(tool_type tool, TLemmaMatchStopOptions kind) {
    // && evaluates left to right, so the tool is checked first and KindInRange masks kind before
    // it is used as the second index.
    return ToolInRange(tool) && KindInRange(kind) ? S().list_filename[tool][kind] : std::u16string();
}
void SetLemmaMatchStopFilename(tool_type tool, TLemmaMatchStopOptions kind, const std::u16string& name) {
    if (ToolInRange(tool) && KindInRange(kind)) S().list_filename[tool][kind] = name;
}
bool GetLemmaMatchStopWanted(tool_type tool, TLemmaMatchStopOptions kind) {
    // Answers false when the tool or kind is out of range.
    return ToolInRange(tool) && KindInRange(kind) && S().list_wanted[tool][kind];
}
void SetLemmaMatchStopWanted(tool_type tool, TLemmaMatchStopOptions kind, bool on) {
    if (ToolInRange(tool) && KindInRange(kind)) S().list_wanted[tool][kind] = on;
}

// ---- per tool ----
std::u16string GetToolExtension(tool_type tool) { return GetForTool(S().tool_extension, tool); }
void SetToolExtension(tool_type tool, const std::u16string& extension) {
    // Keeps at most the first 4 UTF-16 units: ".lst" is stored whole, while ".html" would be
    // stored as ".htm".
    SetForTool(S().tool_extension, tool, extension.substr(0, 4));
}
uint16_t GetBaseHeadingsWidth(tool_type tool) { return GetForTool(S().base_headings_width, tool); }
void SetBaseHeadingsWidth(tool_type tool, uint16_t width) { SetForTool(S().base_headings_width, tool, width); }
bool GetZipAllResults(tool_type tool) { return GetForTool(S().zip_all_results, tool); }
void SetZipAllResults(tool_type tool, bool on) { SetForTool(S().zip_all_results, tool, on); }
bool GetFastMinimalProcessing(tool_type tool) { return GetForTool(S().fast_minimal_processing, tool); }
// Here, and in SetUseUserFilter, the flag comes before the tool, unlike the other per-tool
// setters.
void SetFastMinimalProcessing(bool on, tool_type tool) { SetForTool(S().fast_minimal_processing, tool, on); }
// These overloads act on whatever tool current_tool_var holds at the time of the call.
bool GetFastMinimalProcessing() { return GetFastMinimalProcessing(current_tool_var); }
void SetFastMinimalProcessing(bool on) { SetFastMinimalProcessing(on, current_tool_var); }
bool GetUseUserFilter(tool_type tool) { return GetForTool(S().use_user_filter, tool); }
void SetUseUserFilter(bool on, tool_type tool) { SetForTool(S().use_user_filter, tool, on); }
bool GetDefaultColumns(tool_type tool, int32_t column) {
    // Answers true out of range, matching the all-shown default.
    if (!ToolInRange(tool) || column < 0 || column >= kDefaultColumnCount) return true;
    return S().default_columns[tool][column];
}
void SetDefaultColumns(tool_type tool, int32_t column, bool shown) {
    if (ToolInRange(tool) && column >= 0 && column < kDefaultColumnCount)
        S().default_columns[tool][column] = shown;
}
bool GetContinuousStopListProcessing(tool_type tool) { return GetForTool(S().continuous_stoplist, tool); }
void SetContinuousStopListProcessing(tool_type tool, bool on) { SetForTool(S().continuous_stoplist, tool, on); }
bool GetStopListSubtractWordLengths(tool_type tool) { return GetForTool(S().stoplist_subtract, tool); }
void SetStopListSubtractWordLengths(tool_type tool, bool on) { SetForTool(S().stoplist_subtract, tool, on); }
bool GetRemoveDuplicatesAutomatically(tool_type tool) { return GetForTool(S().remove_duplicates, tool); }
void SetRemoveDuplicatesAutomatically(tool_type tool, bool on) { SetForTool(S().remove_duplicates, tool, on); }
match_basis_type GetMatchBasis(tool_type tool) { return GetForTool(S().match_basis, tool); }
void SetMatchBasis(tool_type tool, match_basis_type basis) { SetForTool(S().match_basis, tool, basis); }
std::u16string GetMatchFiftyWidechar(tool_type tool) { return GetForTool(S().match_template, tool); }
void SetMatchFiftyWidechar(tool_type tool, const std::u16string& text) {
    // A longer template is cut to its first 50 UTF-16 units rather than refused.
    SetForTool(S().match_template, tool, text.substr(0, 50));
}

// ---- dadezidance ----
std::u16string GetConc_SW_TXT_Marker() { return S().conc_sw_marker; }
void SetConc_SW_TXT_Marker(const std::u16string& marker) { S().conc_sw_marker = marker; }
std::u16string GetConc_Context_W_TXT_Marker() { return S().conc_context_marker; }
void SetConc_Context_W_TXT_Marker(const std::u16string& marker) { S().conc_context_marker = marker; }
int32_t GetConcCharactersForTextOnly() { return S().conc_characters_for_text_only; }
void SetConcCharactersForTextOnly(int32_t n) { S().conc_characters_for_text_only = n; }
bool GetRandomising() { return S().randomising; }
void SetRandomising(bool on) { S().randomising = on; }
uint16_t GetRandomRange() { return S().random_range; }
void SetRandomRange(uint16_t range) { S().random_range = range; }

// ---- procedures ----
bool GetCarryoutProcedureTagBoolean(int32_t tag) {
    // A tag out of range answers true, like the default that fills every entry, while setting such
    // a tag is ignored.
    return !tokenpool_detail::MenuTagInRange(tag) || S().carryout_procedure[tag];
}
void SetCarryoutProcedureTagBoolean(int32_t tag, bool on) {
    if (tokenpool_detail::MenuTagInRange(tag)) S().carryout_procedure[tag] = on;
}

// ---- key words ----
bool GetKwsAllIn_one_ResultsFile() { return S().kws_all_in_one_file; }
void SetKwsAllIn_one_ResultsFile(bool on) { S().kws_all_in_one_file = on; }
uint8_t GetKwSort() { return S().kw_sort; }
void SetKwSort(uint8_t sort) { S().kw_sort = sort; }
std::u16string GetKWDBExtension() { return S().kwdb_extension; }
// Cut to 4 UTF-16 units, as with the tool extensions.
void SetKWDBExtension(const std::u16string& extension) { S().kwdb_extension = extension.substr(0, 4); }

// ---- word lists ----
int32_t GetWordListDispersionDivisions() { return S().dispersion_divisions; }
void SetWordListDispersionDivisions(int32_t n) { S().dispersion_divisions = n; }
bool GetCutLowCase() { return S().cut_low_case; }
void SetCutLowCase(bool on) { S().cut_low_case = on; }
bool GetExactWordLength() { return S().exact_word_length; }
void SetExactWordLength(bool on) { S().exact_word_length = on; }
bool GetLemmaHeadWordFreqOnly() { return S().lemma_headword_freq_only; }
void SetLemmaHeadWordFreqOnly(bool on) { S().lemma_headword_freq_only = on; }
bool GetLemmaOmitHeadWordInWordlist() { return S().lemma_omit_headword; }
void SetLemmaOmitHeadWordInWordlist(bool on) { S().lemma_omit_headword = on; }
std::u16string GetCurrentCustomSortString() { return S().custom_sort_string; }
void SetCurrentCustomSortString(const std::u16string& text) { S().custom_sort_string = text; }

// ---- advanced ----
int32_t GetStringLoadingSafetyLimit() { return S().string_loading_safety_limit; }
void SetStringLoadingSafetyLimit(int32_t limit) { S().string_loading_safety_limit = limit; }
bool GetUNCNetworkFilesChecking() { return S().unc_network_checking; }
void SetUNCNetworkFilesChecking(bool on) { S().unc_network_checking = on; }
bool GetAskWhetherToSaveRunConcData() { return S().ask_save_run_conc_data; }
void SetAskWhetherToSaveRunConcData(bool on) { S().ask_save_run_conc_data = on; }
bool GetPostProcessSaveFilenames() { return S().post_process_save_filenames; }
void SetPostProcessSaveFilenames(bool on) { S().post_process_save_filenames = on; }
bool GetAskWhetherToSaveModifiedData() { return S().ask_save_modified_data; }
void SetAskWhetherToSaveModifiedData(bool on) { S().ask_save_modified_data = on; }
bool GetTimeLinePlotBaseRounding() { return S().timeline_base_rounding; }
void SetTimeLinePlotBaseRounding(bool on) { S().timeline_base_rounding = on; }
TTimeLinePlotbase GetTimeLinePlotBase() { return S().timeline_base; }
void SetTimeLinePlotBase(TTimeLinePlotbase base) {
    // A base at or above kTimeLinePlotbaseCount is ignored, and the stored base is kept.
    if (base < kTimeLinePlotbaseCount) S().timeline_base = base;
}
uint8_t GetConvertTextFileOptions() { return S().convert_text_file_options; }
void SetConvertTextFileOptions(uint8_t options) { S().convert_text_file_options = options; }
bool GetDeadKeyListCustomised() { return S().dead_key_list_customised; }
void SetDeadKeyListCustomised(bool on) { S().dead_key_list_customised = on; }
int32_t GetKeyboardChoice() { return S().keyboard_choice; }
void SetKeyboardChoice(int32_t choice) { S().keyboard_choice = choice; }
bool GetPrintConfirmation() { return S().print_confirmation; }
void SetPrintConfirmation(bool on) { S().print_confirmation = on; }

}  // namespace cv
