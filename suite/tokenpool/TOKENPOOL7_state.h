// The settings buffer's state, shared by its source files only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv::tokenpool_detail {

inline constexpr int kRuleCount = 28;
inline constexpr int kStyleCount = TMSStyleCount;

template <class T>
using PerTool = std::array<T, kToolCount>;
using PerKind = std::array<std::u16string, kLemmaMatchStopOptionCount>;

// Everything a settings file fills, and what SetAllDefaults restores.
struct Settings {
    // text settings and parts of texts
    textsett_rec32 text_settings{};
    bool selecting_within = false;
    bool selecting_at_all = false;
    TSelectTextFile_RecW select_within[kRuleCount]{};
    TSelectTextFile_RecW select_at_all[kRuleCount]{};
    int32_t cut_start_of_text_line = 0;

    // debug log and tags
    bool logging = false;
    std::u16string log_filename;
    bool tags_wanted = false, tags_exclude_wanted = false, tags_translate_wanted = false;
    bool tag_modified = false, tags_exclude_modified = false, tag_translate_modified = false;
    int32_t ignore_tags_span = 0;
    std::u16string end_of_text_header;
    int32_t times_end_of_text_header_cut = 0;
    std::u16string default_text_specs;
    std::u16string splitter_eot_marker;

    // typed records
    TConcSettingsRec32 conc{};
    CV_keywords_settings_type32 keywords{};
    TKeyWord_Database_settings keywords_database{};
    TConcgramMutualChecks concgram_checks{};
    TGeneralPlotSettings plot{};
    TVersionAndDateRec version{};
    TProxySettings proxy{};

    // records held as blocks
    TSettingsBlock<kWordlistSettingsSize> wordlist;
    TSettingsBlock<kWordlistIndexSettingsSize> wordlist_index;
    TSettingsBlock<kMovingWindowSettingsSize> moving_window;
    TSettingsBlock<kDetailedConsistencySettingsSize> detailed_consistency;
    TSettingsBlock<kCollocateScriptSettingsSize> collocate_script;
    TSettingsBlock<kRulerPlotWordCloudFeaturesSize> ruler_plot;
    TSettingsBlock<kWordCloudSettingsSize> word_cloud;
    TSettingsBlock<kPrinterInfoSize> printer;
    TSettingsBlock<kVadoDevuZettingsSize> vadodevuz;
    TSettingsBlock<kConcgramSettingsSize> concgram;
    TSettingsBlock<kMediaMarkersSize> media;

    // general
    bool may_save_buffer_file = false;
    bool remember_position = false;
    TUpdateCheckFrequency update_check = ucf_every_time_CV_starts;
    int32_t chosen_language_interface = 0;
    uint8_t help_access_mode = 0;
    bool settings_simple = false;
    bool retrieve_last_file = false;
    uint8_t open_and_save_option = 0;
    uint8_t words_per_million = 0;

    // folders and files
    std::u16string user_read_write_folder;
    std::u16string default_text_folder;
    std::u16string instructions_folder;
    std::u16string download_media_folder;
    std::u16string temp_zip_folder;
    std::u16string user_dll_filename;
    std::u16string wordlist_index_filename;
    PerTool<std::u16string> default_folder{};
    PerTool<std::u16string> last_opened_folder{};
    PerTool<std::u16string> last_filename{};
    PerTool<PerKind> list_filename{};
    PerTool<std::array<bool, kLemmaMatchStopOptionCount>> list_wanted{};

    // per tool
    PerTool<std::u16string> tool_extension{};
    PerTool<uint16_t> base_headings_width{};
    PerTool<bool> zip_all_results{};
    PerTool<bool> fast_minimal_processing{};
    PerTool<bool> use_user_filter{};
    PerTool<std::array<bool, kDefaultColumnCount>> default_columns{};
    PerTool<bool> continuous_stoplist{};
    PerTool<bool> stoplist_subtract{};
    PerTool<bool> remove_duplicates{};
    PerTool<match_basis_type> match_basis{};
    PerTool<std::u16string> match_template{};

    // dadezidance, key words, word lists
    std::u16string conc_sw_marker;
    std::u16string conc_context_marker;
    int32_t conc_characters_for_text_only = 0;
    bool randomising = false;
    uint16_t random_range = 0;
    std::array<bool, kMenuTagCount> carryout_procedure{};  // by procedure tag
    bool kws_all_in_one_file = false;
    uint8_t kw_sort = 0;
    std::u16string kwdb_extension;
    int32_t dispersion_divisions = 0;
    bool cut_low_case = false;
    bool exact_word_length = false;
    bool lemma_headword_freq_only = false;
    bool lemma_omit_headword = false;
    std::u16string custom_sort_string;

    // advanced
    int32_t string_loading_safety_limit = 0;
    bool unc_network_checking = false;
    bool ask_save_run_conc_data = false;
    bool post_process_save_filenames = false;
    bool ask_save_modified_data = false;
    bool timeline_base_rounding = false;
    TTimeLinePlotbase timeline_base = tlpb_unknown;
    uint8_t convert_text_file_options = 0;
    bool dead_key_list_customised = false;
    int32_t keyboard_choice = 0;
    bool print_confirmation = false;

    // colours and menus
    TTMSStyle office_style = tmsStyle7;
    std::array<TWordHandlingColourRecsArray, kStyleCount> word_handling{};
    TPercentColourRanges percent_colours{};
    bool colour_percentages = false;
    std::array<bool, kMenuTagCount> menu_checked{};
    std::array<TMenuShortCut, kMenuTagCount> menu_shortcuts{};
    std::array<bool, kMenuTagCount> popup_in_use{};
};

// What is not a setting: registrations and counts.
struct Registrations {
    tProgressParams progress{};
    HWND shell_wnd = 0;
    HWND progress_wnd = 0;
    PerTool<HWND> tool_wnds{};
    PerTool<int32_t> tools_open{};
};

struct TokenpoolState {
    Settings settings;
    Registrations registrations;
};

TokenpoolState& State();
// A buffer as it is when the library is loaded: the defaults, no registrations.
TokenpoolState MakeFreshState();
inline Settings& S() { return State().settings; }

// The defaults of a fresh buffer (see TOKENPOOL7.cpp).
void ApplyDefaults(Settings& s);
// The word-handling defaults of every style.
void ApplyColourDefaults(Settings& s);

inline bool ToolInRange(tool_type tool) { return tool < kToolCount; }
inline bool StyleInRange(TTMSStyle style) { return style < kStyleCount; }
inline bool MenuTagInRange(int32_t tag) { return tag >= 0 && tag < kMenuTagCount; }

}  // namespace cv::tokenpool_detail
