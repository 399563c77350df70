// What the key-word, styled-controls, API and grid code rely on from the
// runtime package, the corpus subsystem, the word lists and indexes, the
// dadezidance engine and the second runtime package: every operation, global
// and type by its name (a name that goes missing stops this file compiling),
// the stored layouts, a link of the globals and of a few operations, and the
// behaviours of the word-list and dadezidance holders the exports rely on.
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

#include "corpus/input/FileBufHandler.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/batch_procs.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/menu_customisation.h"
#include "corpus/input/myTagSwapLists.h"
#include "corpus/input/shared_chosen_files.h"
#include "corpus/input/warning_dialogs.h"
#include "corpus/results/General_Trees.h"
#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/GridStyleNamesU.h"
#include "corpus/results/ToolPagesU.h"
#include "corpus/results/general_plotListUnit.h"
#include "corpus/results/stats_unit.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "corpus/results/work_derived.h"
#include "corpus/results/CVPlottingList.h"
#include "dadezidance/collocate_list.h"
#include "dadezidance/collocates_whole_wordlist.h"
#include "dadezidance/conc_plot_list.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/WebColors.h"
#include "runtime/files/PeruseDir.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/inifileU2.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/search/RTL_and_LTR_Painting.h"
#include "runtime/styles/MyFrameUnit.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/collocate_records.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/grid_output_records.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/records/list_types.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_old.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/records/wordlist_records.h"
#include "runtime/search/search_engines.h"
#include "runtime/search/search_items.h"
#include "runtime/search/search_parsing.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/myUnicodeNew.h"
#include "runtime/strings/my_string_functions_display.h"
#include "runtime/strings/my_string_functions_editing.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "runtime/strings/my_string_functions_readable.h"
#include "runtime/strings/my_string_functions_sortorder.h"
#include "runtime/styles/TMS_utils.h"
#include "runtime/styles/colour_utils.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/runtimepack2/Printutilities.h"
#include "suite/runtimepack2/Tool_image_basics.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"
#include "tests/wordlists/word_list_holder_support.h"
#include "wordlists/analyses/MovingWindow.h"
#include "wordlists/counting/WordlistTree.h"
#include "wordlists/holder/WordlistHolder.h"
#include "wordlists/index/IndexFiles.h"
#include "wordlists/index/IndexHandler.h"
#include "wordlists/lists/CVWordList.h"
#include "wordlists/lists/KeyWordList.h"

namespace cv::contracts {

// ---- the general runtime library: operations, globals, types ----
using cv::AddToListWithSeparatorIfNeeded;
using cv::AddToLogFile;
using cv::AddWithTab;
using cv::AYieldProcessProc;
using cv::BiDiModeFromLCID;
using cv::BogStandardColours;
using cv::BogStandardColoursAndTypeface;
using cv::ColourOfAMyColourArrayName;
using cv::CommaSeparatedStrings;
using cv::Compare2Strings;
using cv::ConvertedFilenameFromUserDirFName;
using cv::ConvertedUserFolderInFilename;
using cv::CRLF;
using cv::current_tool_var;
using cv::CurrentSignature;
using cv::CV_keywords_settings_type32FromV4;
using cv::CV_keywords_settings_type32FromV5OLd;
using cv::CVFormattedReadableStringToWorkString;
using cv::CVFormattedWorkStringToReadableString;
using cv::DefaultExtFromListType;
using cv::DiskFileType;
using cv::DoubleQuotesRemoved;
using cv::DriveAndFileExist;
using cv::DriveAndFolderExist;
using cv::ElapsedTime;
using cv::EncodedCRLFTAB;
using cv::EncodedCRLFTABToReadableStr;
using cv::ExchangeTwoHeadings;
using cv::ExchangeTwoIntegers;
using cv::FileSize;
using cv::FolderIsEmpty;
using cv::FormattedWithDecimals;
using cv::FromNumStr;
using cv::GetContrastingTextColour;
using cv::GetShortToolFilename;
using cv::Global_batch_mode;
using cv::Global_Busy_Dont_Show_Data;
using cv::Global_ExcelOverloadNotified;
using cv::Global_FailureMessage;
using cv::Global_FirstKeypress;
using cv::global_own_HWnd;
using cv::Global_process_times;
using cv::Global_run_without_error_messages;
using cv::Global_stopLemmaMatchLoaded;
using cv::global_string_safety_limit;
using cv::Global_Update_Parser;
using cv::Global_user_ReadWrite_folder;
using cv::IgnoreTag_TypeToString;
using cv::inch_to_cm;
using cv::IncludeOrExcludeATypeface;
using cv::IntToDecStr;
using cv::IntToSingle;
using cv::IsABatchZipFileForListType;
using cv::IsACorvane32BitFileForTool;
using cv::IsADigitChar;
using cv::IsANumberOrDigitsText;
using cv::IsAZipFile;
using cv::IsOKBackgroundColour;
using cv::JulianDateDetails;
using cv::JulianDateStrFromTimelineData;
using cv::JulianToStringRemovingConst;
using cv::keeping_log;
using cv::list_signature32;
using cv::LanguageHasCombiningCharacters;
using cv::LemmatisableListTypes;
using cv::list_type_as_string;
using cv::maths_functions;
using cv::mm_to_inch;
using cv::MutualInfoChoices;
using cv::MyColourArray;
using cv::MyYieldProcess;
using cv::NameOfAMyColourArrayColour;
using cv::Network_Copy;
using cv::NormalisedLineForCustomSort;
using cv::OrdinalFormatOf;
using cv::OutputConvertedStr;
using cv::panic_mode;
using cv::PValueStr;
using cv::PwdToNumStr;
using cv::ReadAString;
using cv::ReadUnknownLengthPointer;
using cv::RemovedEmptyFolder;
using cv::RemovedInitialChar;
using cv::Rightstr;
using cv::SamePrimaryLanguage;
using cv::SearchStandardColoursAndTypeface;
using cv::SetARecFontname;
using cv::SetConcSortToDefault;
using cv::sort_str_arr;
using cv::StartTiming;
using cv::StringHalvesSplitAtMark;
using cv::StringListToString;
using cv::StringToIgnoreTag_Type;
using cv::StringToSearch_word_type32;
using cv::StringToStringList;
using cv::StringToTenWidechar;
using cv::StringToWordListTagTreatment;
using cv::StrippedDoubleSpaces;
using cv::StyleStandardColoursAndTypeface;
using cv::TBaseDescriptivesStrings;
using cv::TextSizeOfString;
using cv::Tool_Name;
using cv::ToolTypeFromListType;
using cv::TryToBackupIndexFiles;
using cv::TryToDeleteIndexFiles;
using cv::user_dir_const;
using cv::UserDefaultFormatSettings;
using cv::ValidDriveW;
using cv::WordListTagTreatmentToString;
using cv::Work_Area;
using cv::WriteAString;
using cv::WriteUnknownLengthPointer;
using cv::Yikes;

// The text drawer, line fitting and the settings-frame base.
using cv::CanvasPixelWidthAndHeight;
using cv::EllipsisOutputALine;
using cv::GetMyDisplayMargins;
using cv::TMyTextDrawer;
using cv::TransparentPutAString;
using cv::TReadAndSaveIniFrame;
using cv::TypeFaceToFontStyles;
static_assert(std::is_same_v<decltype(TReadAndSaveIniFrame::cansavedata), bool>);
// The call sits inside decltype, an unevaluated operand, so IsANumber is only looked up and
// overload-resolved, never run or linked; an empty view is enough to choose the overload and check
// that it returns bool.
static_assert(std::is_same_v<decltype(cv::IsANumber(std::u16string_view{})), bool>);

// Message-table entries (the resource names without their leading underscore).
namespace r1 = cv::GeneralRuntime1Const;
namespace r2 = cv::GeneralRuntime2Const;
// Each sizeof of a named entry is nonzero, so the conjunction always holds once it compiles; its
// only effect is that the compile fails if any listed entry is not declared in the table it is
// qualified with, r1 or r2.
static_assert(sizeof(r1::CVSelectFolder) && sizeof(r1::CVSelect) && sizeof(r1::CVDeleteXQ) && sizeof(r1::CVDelete) &&
              sizeof(r2::CVSaveTheseSettings) && sizeof(r2::CVDeleteS) && sizeof(r2::CVPrintNPages) &&
              sizeof(r2::CVAllPagesEqualsNPagesToPrint) && sizeof(r2::CVBewareAllPagesEqualsNPagesToPrint) &&
              sizeof(r2::CVEmptyPrintPreview) && sizeof(r2::CVFitToPage) &&
              sizeof(r2::CVPrinternameAndPortraitOrLandScape) && sizeof(r1::CVPortrait) && sizeof(r1::CVLandscape) &&
              sizeof(r1::CVCorvaneTools) && sizeof(r1::CVSegmentN) && sizeof(r2::CVExpandThisLine));

// Types and their enumeration members.
using cv::dadezidance_sort_type;
using cv::drawgrid_data_rec;
using cv::editable_type;
using cv::fixed_character_format_rec32;
using cv::fixed_lang_details_rec32;
using cv::hundredwidechar;
using cv::list_type;
using cv::my_extra_message_type;
using cv::my_message_type;
using cv::T2LongintList;
using cv::T3LongintAndSingleList;
using cv::Talphabetical_sort;
using cv::TArrayOfStringLists;
using cv::TBaseDescriptivesSet;
using cv::TBaseSearchItems;
using cv::TBatchMode;
using cv::TCardinalList;
using cv::TCheckSignature;
using cv::TChosenFile_BaseRec;
using cv::TChosenFileDetailsFullRec;
using cv::Tcode_and_tool;
using cv::TCollocateEntryRec32;
using cv::TColorArray;
using cv::TContextWordItems;
using cv::TCVAlignment;
using cv::TCVClipboardSettings;
using cv::TCVColumnType;
using cv::TCVDefinedLanguageHolder;
using cv::TCVLongintList;
using cv::TCVoutput;
using cv::TCVPrintChoice;
using cv::TCVPrinter_rec;
using cv::TCVStored_File_rec;
using cv::TDateTimeDetailsRec;
using cv::TExclusionWordItems;
using cv::TExtraFontList;
using cv::TFixedLangDetailsList;
using cv::TFolderful;
using cv::TGrid_head32;
using cv::TGrid_header_array;
using cv::TIgnore_tag_type;
using cv::TIntegerAndSingleList;
using cv::TKeyPressMode;
using cv::TKeyword_entry_rec;
using cv::TKWHandlingAmount;
using cv::Tlang_preference_type;
using cv::TLanguageStringlist;
using cv::TLemmaMatchStopOptions;
using cv::TLinksMaxMinRec;
using cv::TMathsFunctions;
using cv::TMenuTags;
using cv::TMy_typeface;
using cv::TMyCanvasColourRec;
using cv::TMyCanvasColourRecAndTypeface;
using cv::TMyMemIniFile;
using cv::TMySaveStringList;
using cv::TMyStreamableStringlist;
using cv::tool_type;
using cv::TOutput_results_case;
using cv::Tpanic_mode;
using cv::TPrint_measurement_units;
using cv::TSave_as_format;
using cv::TSearch_word_format_rec;
using cv::TSearchAndDoEngine;
using cv::TSearchWordItems;
using cv::TStringAndIntegerRec;
using cv::TStringAndMeanAndSD_rec;
using cv::TStringListWith2LongintList;
using cv::TStringListWithStringAndMeanAndSD_rec;
using cv::TTagContextWordItems;
using cv::TTimeLineDataRec;
using cv::TTimeLinePlotbase;
using cv::Ttypeface_Set;
using cv::TWordHandlingColours;
using cv::TWordListTagTreatment;
using cv::TYearMonthDay;
using cv::TYieldProcessProc;
using cv::textsett_rec32;
using cv::wordlist_settings_rec;

// The enumerators are written unqualified and found by lookup outward from this namespace. Only
// the two pairs written must differ; nothing here orders them or fixes their numbers.
static_assert(nao_pode != maiusc && minusc != tanto_faz);
// The four output cases are compared in two pairs only, upper against title and lower against
// as-it-comes, so other pairs could still coincide as far as this check goes.
static_assert(upper_case_output != title_case_output && lower_case_output != as_it_comes_output);
// Pairwise inequality again; the ranking of the preference values is not checked.
static_assert(lang_nao_instalada != lang_instalada && lang_rank_2 != lang_a_preferida);
// The three keyword-related list kinds must differ where paired, and lt_sorting must be positive,
// so it can never be the zero value.
static_assert(lt_keyword_list != lt_KW_database_list && lt_KW_plot_list != lt_none_in_use && lt_sorting > 0);
// Only the two ends of the maths-function choices are fixed, mf_pi at 0 and mf_Absolute at 9; the
// members between them are free.
static_assert(mf_pi == 0 && mf_Absolute == 9);
// Only the strict order of the four panic levels is fixed, so comparisons of levels with < or >
// keep their meaning; the numbers themselves may change.
static_assert(panic_no_panic < panic_stop_at_EOF && panic_stop_at_EOF < panic_stop_asap && panic_stop_asap < panic_stop);
// Exact values 0 to 5 for the six sort kinds; inserting a member before sort_on_suffix or
// reordering them fails here.
static_assert(sort_alphabetically == 0 && sort_reverse_word == 1 && sort_word_length == 2 &&
              sort_case_sensitively == 3 && sort_on_prefix == 4 && sort_on_suffix == 5);
// Only requires gc_1 to come before gc_12.
static_assert(gc_1 < gc_12);
// The five output destinations numbered 0 to 4 in this order.
static_assert(pra_screen == 0 && pra_screen_test == 1 && pra_clipboard == 2 && pra_printer == 3 &&
              pra_print_preview == 4);
// Inches, centimetres and print dots numbered 0 to 2.
static_assert(pmu_inches == 0 && pmu_centimetres == 1 && pmu_print_dots == 2);
static_assert(portrait == 0 && landscape == 1);
// All eight alignment values are fixed at 0 to 7, the two spare ones included, so no member can
// shift position.
static_assert(centre_aligned == 0 && default_aligned == 1 && right_aligned == 2 && decimal_aligned == 3 &&
              plotting_aligned == 4 && spare_aligned == 5 && conc_aligned == 6 && spare2_aligned == 7);
// Typeface style positions 0 to 3: bold, italics, underline, strikeout.
static_assert(tf_bold == 0 && tf_italics == 1 && tf_underline == 2 && tf_strikeout == 3);
static_assert(tnc_parsed_float == 0 && tnc_extra_set == 1 && tnc_relative_entropy == 2 && tnc_other == 3);
// typing_in, setting_categories and editing_data numbered 0 to 2.
static_assert(typing_in == 0 && setting_categories == 1 && editing_data == 2);
static_assert(KW_each_word_in_little == 0 && KW_each_word_in_both == 1);
// The four batch modes numbered 0 to 3; simple_list, the 0 value, is the mode the word-list tests
// pass to MakeWordlist.
static_assert(simple_list == 0 && one_batchfile_holding_individual_data == 1 &&
              folder_batchfiles_holding_individual_data == 2 && folder_batchfiles_holding_folderfuls_of_data == 3);
// Save formats 0 to 4, with as_default_for_list last.
static_assert(as_txt == 0 && as_xml == 1 && as_Excel_spreadsheet == 2 && as_RTF == 3 && as_default_for_list == 4);
// Only the ends are fixed: wh_normal_text is 0 and wh_spare 20.
static_assert(wh_normal_text == 0 && wh_spare == 20);
// The menu tag range runs from 0 to 224 inclusive, 225 values.
static_assert(kMenuTagsLow == 0 && kMenuTagsHigh == 224);

// Fields of the records, named through their members.
struct TCVKeywordsSettingsNames : CV_keywords_settings_type32 {
    using CV_keywords_settings_type32::BIC_score_threshold, CV_keywords_settings_type32::exclude_negatives,
        CV_keywords_settings_type32::full_lemma_processing, CV_keywords_settings_type32::handle_amount,
        CV_keywords_settings_type32::links_computed, CV_keywords_settings_type32::links_max_min,
        CV_keywords_settings_type32::log_ratio_threshold, CV_keywords_settings_type32::max_wanted,
        CV_keywords_settings_type32::min_freq, CV_keywords_settings_type32::min_LL_P_value,
        CV_keywords_settings_type32::min_texts_percent, CV_keywords_settings_type32::multiple_source_texts,
        CV_keywords_settings_type32::percent_little_wds_found_in_rc, CV_keywords_settings_type32::plot_computed,
        CV_keywords_settings_type32::ref_corpus_wordlist_filename, CV_keywords_settings_type32::settings_language,
        CV_keywords_settings_type32::source_text_filename, CV_keywords_settings_type32::source_text_running_words,
        CV_keywords_settings_type32::source_wordlists, CV_keywords_settings_type32::version_number,
        CV_keywords_settings_type32::wordlist_has_lemmas;
};
// Each using-declaration in these structs must name a member of the base, or the struct fails to
// compile; that is the whole test, as none of them is ever instantiated. It also needs the base to
// be a complete, non-final class and the member to be reachable from a derived class, so protected
// members pass as well as public ones.
struct TLinksMaxMinNames : TLinksMaxMinRec {
    using TLinksMaxMinRec::max_links, TLinksMaxMinRec::max_span, TLinksMaxMinRec::min_cluster_freq,
        TLinksMaxMinRec::min_linked_KW_types, TLinksMaxMinRec::min_span, TLinksMaxMinRec::min_strength;
};
// Among these, is_32_version, lcid, custom_sort_string_number and nome also have their byte
// offsets fixed under the stored layouts.
struct TLanguageNames : fixed_lang_details_rec32 {
    using fixed_lang_details_rec32::allow_middles_at_left, fixed_lang_details_rec32::allow_middles_at_right,
        fixed_lang_details_rec32::allowable_middle_letters, fixed_lang_details_rec32::cores,
        fixed_lang_details_rec32::custom_language, fixed_lang_details_rec32::custom_sort_string_number,
        fixed_lang_details_rec32::dos_codepage, fixed_lang_details_rec32::hyphen_breaks_word,
        fixed_lang_details_rec32::is_32_version, fixed_lang_details_rec32::lcid, fixed_lang_details_rec32::new_win_font,
        fixed_lang_details_rec32::nome, fixed_lang_details_rec32::preference, fixed_lang_details_rec32::win_codepage;
};
struct TFontNames : fixed_character_format_rec32 {
    using fixed_character_format_rec32::charset, fixed_character_format_rec32::fontname,
        fixed_character_format_rec32::fontsize;
};
// Derives from both message types at once: code_and_tool and window_which_sent_it must be declared
// in my_message_type, and additional in my_extra_message_type.
struct TMessageNames : my_message_type, my_extra_message_type {
    using my_message_type::code_and_tool, my_message_type::window_which_sent_it, my_extra_message_type::additional;
};
struct TCodeAndToolNames : Tcode_and_tool {
    using Tcode_and_tool::calling_tool, Tcode_and_tool::code;
};
// The stored-file record must keep its file name, its list type, its number inside a zip file and
// OldModified.
struct TStoredFileNames : TCVStored_File_rec {
    using TCVStored_File_rec::filename, TCVStored_File_rec::ListType, TCVStored_File_rec::Number_within_Zipfile,
        TCVStored_File_rec::OldModified;
};
struct TCheckSignatureNames : TCheckSignature {
    using TCheckSignature::signature;
};
struct TSearchWordNames : TSearch_word_format_rec {
    using TSearch_word_format_rec::temp_int, TSearch_word_format_rec::typed_in_text;
};
// Five clipboard flags including spare; the record's size is fixed at 24 bytes with the stored
// layouts.
struct TClipboardNames : TCVClipboardSettings {
    using TCVClipboardSettings::include_heading_row, TCVClipboardSettings::include_number_column,
        TCVClipboardSettings::include_picture, TCVClipboardSettings::include_text, TCVClipboardSettings::spare;
};
// Both the desired page range and the first and last page, plus Selection; the record is fixed at
// 32 bytes below.
struct TPrintChoiceNames : TCVPrintChoice {
    using TCVPrintChoice::desired_end_page, TCVPrintChoice::desired_start_page, TCVPrintChoice::first_page,
        TCVPrintChoice::last_page, TCVPrintChoice::Selection;
};
// The 21 printer fields, covering margins, header and footer, paper and print areas, ratio and
// units; odd spellings such as ScreenPixelsPerPolegada must stay exactly as written.
struct TPrinterNames : TCVPrinter_rec {
    using TCVPrinter_rec::BottomMargin, TCVPrinter_rec::current_papersize, TCVPrinter_rec::DotsPerInch,
        TCVPrinter_rec::Footer, TCVPrinter_rec::FooterWanted, TCVPrinter_rec::Header, TCVPrinter_rec::HeaderWanted,
        TCVPrinter_rec::LeftMargin, TCVPrinter_rec::monochrome, TCVPrinter_rec::orientation,
        TCVPrinter_rec::print_area_in_print_dots, TCVPrinter_rec::print_area_MM, TCVPrinter_rec::print_to_area,
        TCVPrinter_rec::print_to_area_MM, TCVPrinter_rec::PrinterPrint_to_height,
        TCVPrinter_rec::PrinterPrint_to_Width, TCVPrinter_rec::PrintToScreenRatio, TCVPrinter_rec::RightMargin,
        TCVPrinter_rec::ScreenPixelsPerPolegada, TCVPrinter_rec::TopMargin, TCVPrinter_rec::units;
};
// sizeof on a member of TCVPrinter_rec{} is unevaluated, so no record is made, but the expression
// must still be valid, which needs the record to be value-initializable. MMwidth and MMheight of
// the paper size must each take 4 bytes.
static_assert(sizeof(TCVPrinter_rec{}.current_papersize.MMwidth) == 4 &&
              sizeof(TCVPrinter_rec{}.current_papersize.MMheight) == 4);
// The 17 fields of the in-memory heading; its stored form, TGrid_head32Stored, has its own size
// fixed at 196 bytes with the stored layouts.
struct THeadingNames : TGrid_head32 {
    using TGrid_head32::alignment, TGrid_head32::allow_case_change, TGrid_head32::decimals,
        TGrid_head32::extra_column_type, TGrid_head32::extra_computed, TGrid_head32::has_custom_colours,
        TGrid_head32::has_custom_heading, TGrid_head32::heading, TGrid_head32::heading_visible, TGrid_head32::minimum,
        TGrid_head32::numerical, TGrid_head32::original_column, TGrid_head32::output_case,
        TGrid_head32::pixel_width96, TGrid_head32::SortStateAscending, TGrid_head32::typefaces,
        TGrid_head32::user_specified_background;
};
// The ten keyword-row fields; their byte offsets are also fixed with the stored layouts.
struct TKeywordEntryNames : TKeyword_entry_rec {
    using TKeyword_entry_rec::BIC_Score, TKeyword_entry_rec::f, TKeyword_entry_rec::lemma_words,
        TKeyword_entry_rec::LL, TKeyword_entry_rec::LogRatio, TKeyword_entry_rec::n_texts,
        TKeyword_entry_rec::negative_score, TKeyword_entry_rec::prefix_or_tag, TKeyword_entry_rec::suffix,
        TKeyword_entry_rec::w;
};
// A colour set plus a default and a highlight typeface.
struct TCanvasColoursNames : TMyCanvasColourRecAndTypeface {
    using TMyCanvasColourRecAndTypeface::colourset, TMyCanvasColourRecAndTypeface::default_typeface,
        TMyCanvasColourRecAndTypeface::highlight_typeface;
};
struct TStringAndIntegerNames : TStringAndIntegerRec {
    using TStringAndIntegerRec::i, TStringAndIntegerRec::s;
};
// The text settings record that the holder base is constructed from must expose tag handling,
// language info and RequirePrecomposedCharacters.
struct TTextSettingsNames : textsett_rec32 {
    using textsett_rec32::ignore_tags, textsett_rec32::language_info, textsett_rec32::RequirePrecomposedCharacters;
};
// The base chosen-file fields; the full details record reaches them through its basics member, as
// the dadezidance test does with ShortFileName.
struct TChosenFileNames : TChosenFile_BaseRec {
    using TChosenFile_BaseRec::Date, TChosenFile_BaseRec::FolderData, TChosenFile_BaseRec::KindOfFile,
        TChosenFile_BaseRec::ShortFileName, TChosenFile_BaseRec::Words, TChosenFile_BaseRec::Zip_Num;
};
// Path holds the folder only: the dadezidance test sets it to a text's parent directory and puts
// the bare name in basics.ShortFileName.
struct TChosenFileFullNames : TChosenFileDetailsFullRec {
    using TChosenFileDetailsFullRec::Path;
};
// A collocate row keeps its counts in `main` and its scores in `further_data`.
static_assert(sizeof(TCollocateEntryRec32{}.main.most_frequent) && sizeof(TCollocateEntryRec32{}.main.total) &&
              sizeof(TCollocateEntryRec32{}.main.total_left) && sizeof(TCollocateEntryRec32{}.main.total_right) &&
              sizeof(TCollocateEntryRec32{}.main.searchw_number) && sizeof(TCollocateEntryRec32{}.main.freqs) &&
              sizeof(TCollocateEntryRec32{}.further_data.association_values));
struct TDrawgridNames : drawgrid_data_rec {
    using drawgrid_data_rec::base_str;
};
// std::is_class_v is true for class and struct types and false for unions and enumerations, so
// these three date records must stay classes; their members are not checked.
static_assert(std::is_class_v<TDateTimeDetailsRec> && std::is_class_v<TYearMonthDay> &&
              std::is_class_v<TTimeLineDataRec>);

// Classes: the operations named on them.
struct TLongintListNames : TCVLongintList {
    using TCVLongintList::AddOne, TCVLongintList::Clear, TCVLongintList::Count, TCVLongintList::GetAValue;
};
struct TCardinalListNames : TCardinalList {
    using TCardinalList::AddOne, TCardinalList::SortAscendingDefault;
};
// Besides adding, the list must support IncOne on an entry and GetADouble reads.
struct T2LongintListNames : T2LongintList {
    using T2LongintList::AddOne, T2LongintList::GetADouble, T2LongintList::IncOne, T2LongintList::SortDefault;
};
struct T3LongintAndSingleListNames : T3LongintAndSingleList {
    using T3LongintAndSingleList::AddOne, T3LongintAndSingleList::GetOne, T3LongintAndSingleList::SetOne;
};
struct TIntegerAndSingleListNames : TIntegerAndSingleList {
    using TIntegerAndSingleList::AddOne, TIntegerAndSingleList::GetOne, TIntegerAndSingleList::IndexOfInteger,
        TIntegerAndSingleList::ReverseTheSort, TIntegerAndSingleList::SortAscendingDefault;
};
struct TMeanAndSDListNames : TStringListWithStringAndMeanAndSD_rec {
    using TStringListWithStringAndMeanAndSD_rec::AddOne, TStringListWithStringAndMeanAndSD_rec::SortOnMeans;
};
struct T2LongintStringListNames : TStringListWith2LongintList {
    using TStringListWith2LongintList::AddOne, TStringListWith2LongintList::GetOne,
        TStringListWith2LongintList::SortOnFreq;
};
struct TLanguageStringlistNames : TLanguageStringlist {
    using TLanguageStringlist::Language, TLanguageStringlist::SaveUnicode;
};
// Only the names of the in-memory ini operations are checked, not that UpdateFile or SaveABackup
// reaches the disk.
struct TMyMemIniFileNames : TMyMemIniFile {
    using TMyMemIniFile::Clear, TMyMemIniFile::ReadBool, TMyMemIniFile::SaveABackup, TMyMemIniFile::UpdateFile,
        TMyMemIniFile::WriteBool;
};
// The two stream string lists differ in their load name, LoadFromStream here and ReadFromStream on
// TMyStreamableStringlist, while both save with SaveToStream.
struct TMySaveStringListNames : TMySaveStringList {
    using TMySaveStringList::LoadFromStream, TMySaveStringList::SaveToStream;
};
struct TMyStreamableStringlistNames : TMyStreamableStringlist {
    using TMyStreamableStringlist::ReadFromStream, TMyStreamableStringlist::SaveToStream;
};
// fLCID is listed with the operations, so it must be reachable from a derived class;
// TSearchWordItems derives from this class, as fixed further down.
struct TBaseSearchItemsNames : TBaseSearchItems {
    using TBaseSearchItems::AddedSearchWords, TBaseSearchItems::Clear, TBaseSearchItems::Count, TBaseSearchItems::fLCID,
        TBaseSearchItems::GetHitsFound, TBaseSearchItems::GetSWR, TBaseSearchItems::LoadFromFile,
        TBaseSearchItems::PutSWR, TBaseSearchItems::SetHits;
};
struct TFolderfulNames : TFolderful {
    using TFolderful::fGetAFullname, TFolderful::fGetTotalFiles;
};
// Only class-ness for the search-word kinds, the engine and the language holders; the engine and
// TSearchWordItems are also constructed in the dadezidance test.
static_assert(std::is_class_v<TSearchWordItems> && std::is_class_v<TTagContextWordItems> &&
              std::is_class_v<TExclusionWordItems> && std::is_class_v<TContextWordItems> &&
              std::is_class_v<TSearchAndDoEngine> && std::is_class_v<TCVDefinedLanguageHolder> &&
              std::is_class_v<TFixedLangDetailsList> && std::is_class_v<TExtraFontList>);

// ---- the corpus input and results list model ----
using cv::ApplyDefaultColumns;
using cv::ApplyMenuCustomisation;
using cv::ApplyRightClickActions;
using cv::BatchProcedures;
using cv::CaptionOfMenuTag;
using cv::ClearPopupMenuTagsInUse;
using cv::CopyAllSettingsFiles;
using cv::CustomSortStrings;
using cv::GetMenuCurrentShortcuts;
using cv::GetShellWnd;
using cv::GlobalProgress;
using cv::GridStyleNames;  // the office style names
using cv::MenuShortcutAlreadyInUse;
using cv::MenuShortcutClashes;
using cv::MenuTagOfCaption;
using cv::NewGridHeaderListFor;
using cv::NewStandardGridHeaderList;
using cv::NotifyShellOfToolWindow;
using cv::PopupCaptionOfMenuTag;
using cv::PostToShell;
using cv::SetMenuShortcut;
using cv::SetPopupMenuTagInUse;
using cv::StandardHeadingSet;
using cv::ToolMenusHolder;
using cv::TrySetMenuShortcut;
using cv::UpdateTagListsFromSettings;
using cv::WarnInvalidFileForTool;
using cv::WarnKeyWordsFoundLessThanNPercentMatches;
using cv::WarnNotLemmaProcessingButLemmasFound;
using cv::WarnPleaseCheckSettings;
using cv::WarnWillIgnoreEntriesNotInXYPercentOfTexts;

struct TBatchProceduresNames : TBatchProceduresRec {
    using TBatchProceduresRec::OnBatchFileNameAndMaxN, TBatchProceduresRec::Zip_Too,
        TBatchProceduresRec::ZipShortFilename;
};
// The progress interface: two percentages, short, long and out-of messages, time to go, placement
// at shell or tool, hiding and clearing the bars.
struct TProgressNames : TProgressClass {
    using TProgressClass::AtShellOrTool, TProgressClass::ClearBarsOnly, TProgressClass::Hide,
        TProgressClass::OverallPercent, TProgressClass::ProgressLongMessage, TProgressClass::ProgressShortMessage,
        TProgressClass::ProgressShortMessageOutOf, TProgressClass::ShowTimeToGo, TProgressClass::ShowWhere,
        TProgressClass::ThisPercent;
};
// The base list model's interface as grids and exports reach it: sorting, cell and entry access,
// streaming, Unicode, busy and modified state, marks, merging and grid headings. Names such as
// Patrao and MarcacoesExistentes must keep exactly that spelling, and protected f-prefixed fields
// are named alongside the operations.
struct TBaseDataNames : TCVBaseDataClass {
    using TCVBaseDataClass::Alignments, TCVBaseDataClass::allow_freq_conversion, TCVBaseDataClass::AlphabeticalSort,
        TCVBaseDataClass::Clear, TCVBaseDataClass::ClearButNotGridHeadings, TCVBaseDataClass::cloudData,
        TCVBaseDataClass::ColumnTotalRowsToShow, TCVBaseDataClass::CompareReversedWord,
        TCVBaseDataClass::ComputedListOfMarkedRows, TCVBaseDataClass::ConvertToUnicode,
        TCVBaseDataClass::CopyOfTheSelectedRows, TCVBaseDataClass::Count, TCVBaseDataClass::CustomSortStringList,
        TCVBaseDataClass::CVSortSettings, TCVBaseDataClass::DataHasAssociatedIndexData,
        TCVBaseDataClass::DataIsForStatusbar, TCVBaseDataClass::deletefunct,
        TCVBaseDataClass::DoAlphabeticalAscendingSort, TCVBaseDataClass::DoASort,
        TCVBaseDataClass::DoingClipboardOperation, TCVBaseDataClass::DrawgridDataRec,
        TCVBaseDataClass::EntryIsDeleted, TCVBaseDataClass::EntryJoinedElsewhere,
        TCVBaseDataClass::ExportingReducedTextChars, TCVBaseDataClass::fCount, TCVBaseDataClass::fGridHeadings,
        TCVBaseDataClass::Find_Word, TCVBaseDataClass::FindFromRow, TCVBaseDataClass::fList_type,
        TCVBaseDataClass::fListBusy, TCVBaseDataClass::fMainExtraFontList, TCVBaseDataClass::fOperatingInUnicode,
        TCVBaseDataClass::GetADataEntry, TCVBaseDataClass::GetCellString, TCVBaseDataClass::GetParsedValue,
        TCVBaseDataClass::HeadingSortStateAscending, TCVBaseDataClass::ListModified,
        TCVBaseDataClass::MarcacoesExistentes, TCVBaseDataClass::MergeWith, TCVBaseDataClass::newfunct,
        TCVBaseDataClass::Original_Column, TCVBaseDataClass::OutputMode, TCVBaseDataClass::OverallCount,
        TCVBaseDataClass::Pack, TCVBaseDataClass::Patrao, TCVBaseDataClass::PointerToWideString,
        TCVBaseDataClass::PredefinedSetColumnNumber, TCVBaseDataClass::PutADataEntry,
        TCVBaseDataClass::ReadFromStream, TCVBaseDataClass::RecomputeTokens, TCVBaseDataClass::SaveAsCharacters,
        TCVBaseDataClass::SaveToStream, TCVBaseDataClass::Set1Sort, TCVBaseDataClass::SetDataCapacity,
        TCVBaseDataClass::SetGridHeadings, TCVBaseDataClass::SetListBusy, TCVBaseDataClass::SetReversedBaseWord,
        TCVBaseDataClass::SetSortSettingsToDefault, TCVBaseDataClass::SetUnicode,
        TCVBaseDataClass::StoredListInfo, TCVBaseDataClass::ToggleMainSortAscends,
        TCVBaseDataClass::ToggleMainSortAscendsUntilAscending, TCVBaseDataClass::true_current_sort_column,
        TCVBaseDataClass::VersionNumber;
};
// DoASort and the stream operations must be reachable through the lemma-capable list as well as
// through the base list, next to CheckLemmas, CheckStops, Codepage and SetCustomSorting.
struct TLemmaListNames : TCVBaseLemmaMatchCapableList {
    using TCVBaseLemmaMatchCapableList::CheckLemmas, TCVBaseLemmaMatchCapableList::CheckStops,
        TCVBaseLemmaMatchCapableList::Codepage, TCVBaseLemmaMatchCapableList::DoASort,
        TCVBaseLemmaMatchCapableList::ReadFromStream, TCVBaseLemmaMatchCapableList::SaveToStream,
        TCVBaseLemmaMatchCapableList::SetCustomSorting;
};
// The flag has the stored boolean type rather than bool, so code that takes its address as bool*
// would not compile.
static_assert(std::is_same_v<decltype(TSortSettings{}.main_sort_is_alphabetical), TStoredBoolean>);
// The three sort arrays must exist; their lengths are not fixed here.
static_assert(sizeof(TSortSettings{}.true_column_sort_nums) && sizeof(TSortSettings{}.mainsorts) &&
              sizeof(TSortSettings{}.ascending_orders));
static_assert(sizeof(TCloudDataRec{}.word_column) && sizeof(TCloudDataRec{}.nextWordCloudNum));
// has_affixes must take a single byte.
static_assert(sizeof(TStoredListInfo{}.has_affixes) == 1);
// A heading's sort state is the three-valued TtriBool, and quem_sabe, written unqualified, must be
// one byte in size.
static_assert(std::is_same_v<decltype(TGrid_head32{}.SortStateAscending), TtriBool> && sizeof(quem_sabe) == 1);
// The holder base's interface: reading and saving whole results, colours and text settings, batch
// zipping through a temp folder, notes and timing, Excel output and lemma and stop list use. Only
// existence is checked here, not behaviour.
struct TCorvaneholderNames : TCorvaneholder {
    using TCorvaneholder::AddATimingNote, TCorvaneholder::AppendTextSettingsNotes,
        TCorvaneholder::BatchSaveToTempDir, TCorvaneholder::BatchZipFromTempDir,
        TCorvaneholder::CheckAllFnamesForZippedEntries, TCorvaneholder::CheckMenuItemsAfterLoadFromFile,
        TCorvaneholder::ExcelFile, TCorvaneholder::fCheck, TCorvaneholder::fCVBaseLists, TCorvaneholder::fNotes,
        TCorvaneholder::fOnGetCentreOfMainForm, TCorvaneholder::ftextsettings, TCorvaneholder::fTotalTextsToProcess,
        TCorvaneholder::KWSettingsRead, TCorvaneholder::KWSettingsSaved, TCorvaneholder::MainFile,
        TCorvaneholder::MergeWith, TCorvaneholder::ReadColours, TCorvaneholder::ReadTextSettings,
        TCorvaneholder::ReadWholeFromFile, TCorvaneholder::ReadWholeFromStream, TCorvaneholder::RegisterResultLists,
        TCorvaneholder::ResultsToExcelFilename, TCorvaneholder::SavedColours, TCorvaneholder::SavedFilename,
        TCorvaneholder::SavedTextSettings, TCorvaneholder::SaveToFile, TCorvaneholder::SaveToStream,
        TCorvaneholder::SaveWholeListAsText, TCorvaneholder::SetCorvaneHolderMainListCount,
        TCorvaneholder::SetCVBaseListsLCIDToTextSettingsLCID, TCorvaneholder::SetProgressShowProc,
        TCorvaneholder::SetTextSettings, TCorvaneholder::SetTextSettings_Language,
        TCorvaneholder::StartStandardNotes, TCorvaneholder::TextTagHandler, TCorvaneholder::TextTranslateTagHandler,
        TCorvaneholder::UpdateSearchReplaceFilenames, TCorvaneholder::UpdateSettingsFromTextbuf,
        TCorvaneholder::Using_Lemmalist, TCorvaneholder::Using_Stoplist;
};
// The holder base is made from the text settings, three events, the two list
// flags and the two tag handlers.
static_assert(std::is_constructible_v<TCorvaneholder, const textsett_rec32&, TGetCentreOfMainFormEvent,
                                      TOnMainListEntriesKnown, TOnFileInformation, bool, bool, TTextTagHandler*,
                                      TTagsToTranslateList*>);
// The seed words of every build tree, 8-bit and UTF-16.
static_assert(SeedWordsA.size() == 19 && SeedWordsW.size() == 19);
struct TBaseListListNames : TCVBaseListList {
    using TCVBaseListList::Add;
};
struct TFileDetailsNames : TCVFileDetails {
    using TCVFileDetails::SavedToTempFile;
};
// Both the per-file details and the folder bookkeeping, starting_a_folder and FolderIndex, must be
// declared.
struct TSharedChosenFilesNames : TSharedChosenFilesClass {
    using TSharedChosenFilesClass::AddIfNotInAlready, TSharedChosenFilesClass::ComputedByteDivisions,
        TSharedChosenFilesClass::FileCount, TSharedChosenFilesClass::fNotes, TSharedChosenFilesClass::FolderIndex,
        TSharedChosenFilesClass::FullFilename, TSharedChosenFilesClass::GetFullFileDetails,
        TSharedChosenFilesClass::starting_a_folder;
};
// Centrality scores have set, get and clear operations; the index handler's fStats and the
// whole-word-list collocate routine both take this list type, as fixed further down.
struct TStatsListNames : TCVStatsList {
    using TCVStatsList::ClearCentralityScores, TCVStatsList::FullFilenameOfEntry, TCVStatsList::GetCentralityScore,
        TCVStatsList::MerelyShowingFiles, TCVStatsList::MergeWith, TCVStatsList::Overall_stats,
        TCVStatsList::SetCentralityScore, TCVStatsList::SetSort, TCVStatsList::StatsData;
};
struct TStatsEntryNames : TStatsEntry {
    using TStatsEntry::DataFormatted;
};
// overall_token_count, inside the base part of the one-text record, must be 4 bytes.
static_assert(sizeof(TOne_text_stats_rec{}.base.overall_token_count) == 4);
struct TGeneralTreeNames : TGeneral_Tree {
    using TGeneral_Tree::Add_One, TGeneral_Tree::Clear, TGeneral_Tree::counter, TGeneral_Tree::Traverse;
};
struct TPlotDataListNames : TGeneralPlotDataList {
    using TGeneralPlotDataList::ComputedDispersion, TGeneralPlotDataList::GetPlotDatum,
        TGeneralPlotDataList::SortByPosition;
};
// Class-ness only; TTagsToTranslateList is also the type behind the last pointer argument of the
// holder constructors.
static_assert(std::is_class_v<TGeneralPlotDataHolder> && std::is_class_v<TCVBaseListObject> &&
              std::is_class_v<TTagsToTranslateList> && std::is_class_v<TKwickerTextTagHandler>);
// Headings are read by index, text, alignment or as an array, loaded as a standard set or saved
// and read as customised, streamed, and given pixel widths one heading at a time.
struct THeaderListNames : TGridHeaderList {
    using TGridHeaderList::Count, TGridHeaderList::custom_list_read, TGridHeaderList::GetAGridHeading,
        TGridHeaderList::GetHeadingAlignment, TGridHeaderList::GetHeadingArray, TGridHeaderList::GetHeadingText,
        TGridHeaderList::LoadStandardSet, TGridHeaderList::ReadCustomised, TGridHeaderList::ReadFromStream,
        TGridHeaderList::SaveAsCustomised, TGridHeaderList::SaveToStream, TGridHeaderList::SetHeadingPixelWidth;
};
struct TToolWindowPageNames : TOneToolWindowList {
    using TOneToolWindowList::LoadLemmaMatchStopListForTool;
};
struct TTextTagHandlerNames : TTextTagHandler {
    using TTextTagHandler::fLCID;
};

// ---- the second runtime package ----
using cv::AreYouSureYouWantTo;
using cv::CantComputeKWSIfDifferentLanguages;
using cv::CantEditThisColumnOfData;
using cv::DefaultMarginForUnits;
using cv::Dice_Coefficient;
using cv::FailedToFind;
using cv::FailedToFindIni;
using cv::FailedToRead;
using cv::FailedToSave;
using cv::FormattedWithDateStr;
using cv::GlobalImageHeight;
using cv::GlobalMonitorFontScale;
using cv::ImageDimensionSizes;
using cv::ImageDimensionToInteger;
using cv::ImageListMainNum;
using cv::InsertBrackets;
using cv::IntegerToImageDimension;
using cv::InvertTheRect;
using cv::KWStatsCalculated;
using cv::Log_Likelihood;
using cv::LogLikelihoodPValue;
using cv::MI3;
using cv::NoColumnSelected;
using cv::OfficialStandardNOfHeaders;
using cv::OKtoDelete;
using cv::PixelWidth;
using cv::RefCorpusAndKWMismatch;
using cv::SavedOK;
using cv::SetFooter;
using cv::SetHeader;
using cv::SetPrinterSizesToMargins;
using cv::SpecificMutualInformation;
using cv::SwapAround;
using cv::T_Score;
using cv::TwoNumbersAndComma;
using cv::UnMatchedBracketInX;
using cv::WrongToolForFile;

// ---- the word lists and indexes ----
struct TWordlistHolderNames : T_WholeWordlistHolder {
    using T_WholeWordlistHolder::ComparedWordlists, T_WholeWordlistHolder::fIndexHandler,
        T_WholeWordlistHolder::fStats, T_WholeWordlistHolder::GetWordlistOfKind,
        T_WholeWordlistHolder::MadeOneFileWordlist, T_WholeWordlistHolder::MakeAndSaveMovingWindow,
        T_WholeWordlistHolder::MakeWordlist, T_WholeWordlistHolder::OpenAnIndexAndLoadWords,
        T_WholeWordlistHolder::ReadWholeFromFile, T_WholeWordlistHolder::ReadWholeFromStream,
        T_WholeWordlistHolder::SetWordlistOfKind, T_WholeWordlistHolder::StartAnIndexHandler,
        T_WholeWordlistHolder::WordlistSettings;
};
// The holder is made from its list type, the three events, the two list flags
// and the two tag handlers; the text settings come from the settings buffer.
static_assert(std::is_constructible_v<T_WholeWordlistHolder, list_type, TGetCentreOfMainFormEvent,
                                      TOnMainListEntriesKnown, TOnFileInformation, bool, bool, TTextTagHandler*,
                                      TTagsToTranslateList*>);
// The holder's copy of the word-list settings, written by the API whole.
static_assert(std::is_same_v<decltype(T_WholeWordlistHolder::WordlistSettings), wordlist_settings_rec> &&
              sizeof(wordlist_settings_rec) == 24 && std::is_trivially_copyable_v<wordlist_settings_rec>);
// The holder owns its index handler through unique_ptr; a reference taken to *fIndexHandler, as
// the index test takes, stays valid only while the holder lives and the pointer is not reset.
static_assert(std::is_same_v<decltype(T_WholeWordlistHolder::fIndexHandler), std::unique_ptr<TIndexHandler>>);
// The moving-window output is named by two files, a plot file and a text file.
struct TMovingWindowNames : TMovingWindowFNamesRec {
    using TMovingWindowFNamesRec::PlotFName, TMovingWindowFNamesRec::TXTFName;
};
// fOk, fCancel_pressed and LoadedTheFiles are what the index test checks right after a handler is
// started; fStats is the statistics pointer it is handed later.
struct TIndexHandlerNames : TIndexHandler {
    using TIndexHandler::fCancel_pressed, TIndexHandler::fOk, TIndexHandler::fStats, TIndexHandler::LoadedTheFiles,
        TIndexHandler::ProcessAfterWordHandling;
};
// The index handler saves its files from the notes alone; callers holding a
// number of texts pass only the notes.
static_assert(std::is_same_v<decltype(&TIndexHandler::ProcessAfterWordHandling),
                             bool (TIndexHandler::*)(const std::u16string&)>);
// fStats is a plain pointer, so the handler does not own the statistics; the index test points it
// at the holder's own list, which must outlive the call that uses it. The create and read-only
// opening modes must be different values.
static_assert(std::is_same_v<decltype(TIndexHandler::fStats), TCVStatsList*> && ifom_create != ifom_read_only);
// WordlistData and CorrectFreq read rows, FrequencyNums gives the frequency order, and
// allow_freq_conversion switches that order on or off, as the rows test shows case by case.
struct TWordListNames : TCVWordList {
    using TCVWordList::allow_freq_conversion, TCVWordList::CheckLemmas, TCVWordList::CorrectFreq,
        TCVWordList::Find_Word, TCVWordList::FrequencyNums, TCVWordList::RecomputeTokens, TCVWordList::WordlistData;
};
// The row is passed by reference because WordlistData may rewrite it: with the frequency order on,
// the value given is a rank and the value written back is the list row actually read.
static_assert(std::is_same_v<decltype(&TCVWordList::WordlistData),
                             bool (TCVWordList::*)(bool, int32_t&, TWordlist_entry_rec&)>);
// File and frequency counts are int32_t and dispersion a float; the three text parts are raw
// pointers, so a copied record points at the same text as the original.
static_assert(std::is_same_v<decltype(TWordlist_entry_rec{}.n_files), int32_t> &&
              std::is_same_v<decltype(TWordlist_entry_rec{}.f), int32_t> &&
              std::is_same_v<decltype(TWordlist_entry_rec{}.dispersion), float> &&
              std::is_pointer_v<decltype(TWordlist_entry_rec{}.w)> &&
              std::is_pointer_v<decltype(TWordlist_entry_rec{}.prefix_or_tag)> &&
              std::is_pointer_v<decltype(TWordlist_entry_rec{}.suffix)>);
// Create is named as a member, so it must be declared on TKeyWordEntry, alongside MainWordOnly and
// WordFrequency.
struct TKeyWordEntryNames : TKeyWordEntry {
    using TKeyWordEntry::Create, TKeyWordEntry::MainWordOnly, TKeyWordEntry::WordFrequency;
};
struct TKeyWordListNames : TKeyWordList {
    using TKeyWordList::CompareWords, TKeyWordList::DiceCoefficient, TKeyWordList::DrawgridDataRec,
        TKeyWordList::fGridHeadings, TKeyWordList::fKWStats, TKeyWordList::KeywordAsString, TKeyWordList::MergeWith,
        TKeyWordList::n_actually_obtained, TKeyWordList::n_texts_identified, TKeyWordList::ReadFromStream,
        TKeyWordList::SaveToStream, TKeyWordList::Set1Sort, TKeyWordList::Settings, TKeyWordList::stoplist_types,
        TKeyWordList::wds_considered_for_Dice;
};
// Settings is the whole keyword settings record, whose 2664-byte layout is fixed below, and the
// keyword statistics are held through TCVListPtr.
static_assert(std::is_same_v<decltype(TKeyWordList::Settings), CV_keywords_settings_type32> &&
              std::is_same_v<decltype(TKeyWordList::fKWStats), TCVListPtr<TCVStatsList>>);
// Both constants are read through the class, so they must be static members or enumerators of it:
// log likelihood 6, absolute keyness 7.
static_assert(TKeyWordList::keywords_log_likelihood == 6 && TKeyWordList::keywords_absolute_keyness == 7);
// The counting tree of one text: holder, statistics record, byte divisions.
static_assert(std::is_constructible_v<TWordlistTree, T_WholeWordlistHolder*, const TOne_text_stats_rec&,
                                      std::vector<int64_t>> &&
              std::is_base_of_v<TWordlistParentTree, TWordlistTree>);

// ---- the dadezidance engine ----
struct TKwickerHolderNames : T_WholeKwickerHolder {
    using T_WholeKwickerHolder::ComputePlot, T_WholeKwickerHolder::CopySearchWordItemsToFSWSEtc,
        T_WholeKwickerHolder::fCollocateList, T_WholeKwickerHolder::fConcPlotList,
        T_WholeKwickerHolder::fDadezidanceList, T_WholeKwickerHolder::fSWs,
        T_WholeKwickerHolder::MadeOneFileDadezidance, T_WholeKwickerHolder::MakeDadezidance;
};
// The dadezidance holder takes the same constructor arguments as the word-list holder: list type,
// three events, two flags and two tag handler pointers.
static_assert(std::is_constructible_v<T_WholeKwickerHolder, list_type, TGetCentreOfMainFormEvent,
                                      TOnMainListEntriesKnown, TOnFileInformation, bool, bool, TTextTagHandler*,
                                      TTagsToTranslateList*>);
// Search-word items are a TBaseSearchItems, so Count, Clear and the hit accessors checked above
// apply to them too.
static_assert(std::is_base_of_v<TBaseSearchItems, TSearchWordItems>);
// The whole-word-list collocate routine takes the dadezidance holder, a string, the word list and
// the statistics, the last three by reference, and returns int32_t; any change to that signature
// fails here.
static_assert(std::is_same_v<decltype(&ComputeAndSaveCollocatesForWholeWordList),
                             int32_t (*)(T_WholeKwickerHolder&, const std::u16string&, TCVWordList&, TCVStatsList&)>);
// One plot row holds a search word number, hits, words in the file, a dispersion value and
// general_PlotEntryList, which the whole-run test compares against nullptr.
struct TPlotEntryNames : TVersion21PlotEntryRec {
    using TVersion21PlotEntryRec::dispersion_value, TVersion21PlotEntryRec::general_PlotEntryList,
        TVersion21PlotEntryRec::hits, TVersion21PlotEntryRec::plot_search_word_number,
        TVersion21PlotEntryRec::words_in_file;
};
// CollocateData copies a row out into a record, which the whole-run test compares field by field
// with the stored entry.
struct TCollocateListNames : TCollocateList {
    using TCollocateList::CollocateData;
};
// ALineAsTextOnly gives a cut line, DadezidData reads a row, sws_found_counter holds hits per
// search word, and sw_limit_reached and fCount must also be declared.
struct TDadezidanceListNames : TDadezidanceList {
    using TDadezidanceList::ALineAsTextOnly, TDadezidanceList::DadezidData, TDadezidanceList::DrawgridDataRec,
        TDadezidanceList::fCount, TDadezidanceList::sw_limit_reached, TDadezidanceList::sws_found_counter;
};
// One int32_t counter per search word position; the tests zero it with std::fill and read its
// leading entries by index.
static_assert(std::is_same_v<decltype(TDadezidanceList::sws_found_counter), std::vector<int32_t>>);
// Any plotting list must read and save its plot settings and map a row to its plot data and grid
// record.
struct TPlottingListNames : TCVPlottingList {
    using TCVPlottingList::GeneralPlotListOfRow, TCVPlottingList::PlotDataToDrawgridRec,
        TCVPlottingList::ReadPlotSettings, TCVPlottingList::SavePlotSettings;
};
// The concordance plot list is a plotting list, and the general plot settings take 60 bytes.
static_assert(std::is_base_of_v<TCVPlottingList, TConcPlotList> && sizeof(TGeneralPlotSettings) == 60);

// ---- stored layouts ----
static_assert(sizeof(TGrid_head32Stored) == 196);
// A keyword row is 60 bytes.
static_assert(sizeof(TKeyword_entry_rec) == 60);
// Worked from the offsets: f at 0 leaves 8 bytes up to LL, n_texts sits at 12, BIC_Score at 16 has
// 8 bytes before LogRatio at 24, negative_score at 28 has 16 before lemma_words at 44, then w,
// prefix_or_tag and suffix follow 4 bytes apart, suffix ending at 60.
static_assert(offsetof(TKeyword_entry_rec, f) == 0 && offsetof(TKeyword_entry_rec, LL) == 8 &&
              offsetof(TKeyword_entry_rec, n_texts) == 12 && offsetof(TKeyword_entry_rec, BIC_Score) == 16 &&
              offsetof(TKeyword_entry_rec, LogRatio) == 24 && offsetof(TKeyword_entry_rec, negative_score) == 28 &&
              offsetof(TKeyword_entry_rec, lemma_words) == 44 && offsetof(TKeyword_entry_rec, w) == 48 &&
              offsetof(TKeyword_entry_rec, prefix_or_tag) == 52 && offsetof(TKeyword_entry_rec, suffix) == 56);
// The whole keyword settings record is 2664 bytes.
static_assert(sizeof(CV_keywords_settings_type32) == 2664);
// Worked from the offsets: min_LL_P_value starts at 1040, the size fixed for
// fixed_lang_details_rec32 below; links_max_min spans 1060 to 1084, the 24 bytes fixed for
// TLinksMaxMinRec; source_wordlists takes 495 bytes up to 1579; four one-byte fields fill 1579 to
// 1582 before a gap to 1588; the two file names at 1620 and 2142 get 522 bytes each, the second
// ending at 2664.
static_assert(offsetof(CV_keywords_settings_type32, settings_language) == 0 &&
              offsetof(CV_keywords_settings_type32, min_LL_P_value) == 1040 &&
              offsetof(CV_keywords_settings_type32, min_freq) == 1044 &&
              offsetof(CV_keywords_settings_type32, max_wanted) == 1048 &&
              offsetof(CV_keywords_settings_type32, source_text_running_words) == 1052 &&
              offsetof(CV_keywords_settings_type32, links_max_min) == 1060 &&
              offsetof(CV_keywords_settings_type32, source_wordlists) == 1084 &&
              offsetof(CV_keywords_settings_type32, exclude_negatives) == 1579 &&
              offsetof(CV_keywords_settings_type32, handle_amount) == 1580 &&
              offsetof(CV_keywords_settings_type32, plot_computed) == 1581 &&
              offsetof(CV_keywords_settings_type32, links_computed) == 1582 &&
              offsetof(CV_keywords_settings_type32, multiple_source_texts) == 1588 &&
              offsetof(CV_keywords_settings_type32, full_lemma_processing) == 1589 &&
              offsetof(CV_keywords_settings_type32, wordlist_has_lemmas) == 1590 &&
              offsetof(CV_keywords_settings_type32, version_number) == 1592 &&
              offsetof(CV_keywords_settings_type32, percent_little_wds_found_in_rc) == 1596 &&
              offsetof(CV_keywords_settings_type32, min_texts_percent) == 1600 &&
              offsetof(CV_keywords_settings_type32, log_ratio_threshold) == 1604 &&
              offsetof(CV_keywords_settings_type32, BIC_score_threshold) == 1608 &&
              offsetof(CV_keywords_settings_type32, source_text_filename) == 1620 &&
              offsetof(CV_keywords_settings_type32, ref_corpus_wordlist_filename) == 2142);
// 24 bytes, the room links_max_min has inside the keyword settings.
static_assert(sizeof(TLinksMaxMinRec) == 24);
// 1040 bytes, the offset at which min_LL_P_value starts in the keyword settings.
static_assert(sizeof(fixed_lang_details_rec32) == 1040);
// With the record at 1040 bytes, nome at 936 has 104 bytes up to the end; is_32_version at 2 and
// lcid at 4 sit in the first bytes.
static_assert(offsetof(fixed_lang_details_rec32, is_32_version) == 2 && offsetof(fixed_lang_details_rec32, lcid) == 4 &&
              offsetof(fixed_lang_details_rec32, custom_sort_string_number) == 536 &&
              offsetof(fixed_lang_details_rec32, nome) == 936);
static_assert(sizeof(TCVPrinter_rec) == 920);
// Clipboard settings 24 bytes, print choice 32 bytes.
static_assert(sizeof(TCVClipboardSettings) == 24 && sizeof(TCVPrintChoice) == 32);

// ---- link: the globals and the operations of the three libraries ----
TEST(Contracts, GlobalsAndOperationsLink) {
    // Taking the address of each global and operation makes the program refer to its definition,
    // so linking fails when one is declared but not defined. Operations need reinterpret_cast
    // because function pointers do not convert to void* on their own, and with no function type to
    // resolve against, each operation cast here must have a single overload.
    const void* const linked[] = {
        &keeping_log, &list_signature32, &AYieldProcessProc, &MyColourArray, &current_tool_var, &CurrentSignature, &Global_batch_mode,
        &Global_run_without_error_messages, &Global_FailureMessage, &Global_Busy_Dont_Show_Data,
        &Global_ExcelOverloadNotified, &Global_FirstKeypress, &global_own_HWnd, &Global_process_times,
        &Global_stopLemmaMatchLoaded, &global_string_safety_limit, &Global_Update_Parser,
        &Global_user_ReadWrite_folder, &LemmatisableListTypes, &list_type_as_string, &maths_functions, &panic_mode,
        &sort_str_arr, &TBaseDescriptivesStrings, &user_dir_const, &UserDefaultFormatSettings, &Work_Area,
        &BatchProcedures, &CustomSortStrings, &GlobalProgress, &GridStyleNames, &ToolMenusHolder,
        &OfficialStandardNOfHeaders, &GlobalImageHeight, &GlobalMonitorFontScale,
        reinterpret_cast<const void*>(&Yikes), reinterpret_cast<const void*>(&PostToShell),
        reinterpret_cast<const void*>(&NotifyShellOfToolWindow), reinterpret_cast<const void*>(&KWStatsCalculated),
        reinterpret_cast<const void*>(&DiskFileType), reinterpret_cast<const void*>(&IsACorvane32BitFileForTool),
        reinterpret_cast<const void*>(&IsABatchZipFileForListType),
        reinterpret_cast<const void*>(&CV_keywords_settings_type32FromV4),
        reinterpret_cast<const void*>(&CV_keywords_settings_type32FromV5OLd),
        reinterpret_cast<const void*>(&StandardHeadingSet), reinterpret_cast<const void*>(&NewStandardGridHeaderList),
        reinterpret_cast<const void*>(&SetPrinterSizesToMargins), reinterpret_cast<const void*>(&MutualInfoChoices),
    };
    // An object's or function's address is never null, so this holds whenever the test links; the
    // link itself is what is checked.
    for (const void* p : linked) EXPECT_NE(p, nullptr);
}

// ---- behaviours of the word-list and dadezidance holders ----
class WordListContracts : public testing_support::WordListHolderFixture {};

// Every kind asked about except the index kind comes back as the shared fWLWords; only
// lt_wordlist_index_list maps to fIndexWords.
TEST_F(WordListContracts, CreationClearsThePanicAndEachKindNamesItsList) {
    // Set to panic_stop first, so finding panic_no_panic after creation can only mean the
    // constructor reset it.
    panic_mode = panic_stop;
    auto h = NewHolder();
    EXPECT_EQ(panic_mode, panic_no_panic);
    // The keyword and dadezidance kinds are asked too and must also give fWLWords; the kind number
    // is printed on a failure.
    for (list_type kind : {lt_word_list, lt_keyword_list, lt_dadezidance_list, lt_wordlist_index_list})
        EXPECT_EQ(h->GetWordlistOfKind(kind),
                  kind == lt_wordlist_index_list ? h->fIndexWords.get() : h->fWLWords.get())
            << int(kind);
    // The list put in place is handed back again; the one it replaced is not freed.
    TCVWordList* index = h->fIndexWords.get();
    // Putting nullptr in the index slot returns the list that was there as a TCVListPtr and leaves
    // the slot empty.
    TCVListPtr<TCVWordList> old = h->SetWordlistOfKind(lt_wordlist_index_list, nullptr);
    EXPECT_EQ(old.get(), index);
    EXPECT_EQ(h->GetWordlistOfKind(lt_wordlist_index_list), nullptr);
    // Putting the old list back returns the empty slot's nullptr, and the same pointer is readable
    // again, so the list survived the round trip.
    EXPECT_EQ(h->SetWordlistOfKind(lt_wordlist_index_list, std::move(old)), nullptr);
    EXPECT_EQ(h->GetWordlistOfKind(lt_wordlist_index_list), index);
}

// The rows a host reads: in list order, or through the frequency order when
// the list allows it; the row variable is rewritten with the row used.
TEST_F(WordListContracts, RowsThroughTheFrequencyOrder) {
    // Three types in "b a b c b c": b three times, c twice, a once. List order is a, b, c;
    // frequency order is b, c, a.
    testing_support::WriteFileBytes(PathOf("a.txt"), testing_support::Ascii("b a b c b c\r\n"));
    auto files = Files({"a.txt"});
    auto h = NewHolder();
    int32_t conversions = 0;
    // simple_list is the 0 batch mode; conversions receives a count from the build that this test
    // does not check.
    ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    TCVWordList& list = *h->GetWordlistOfKind(lt_word_list);
    ASSERT_EQ(list.Count(), 3);
    // One frequency-order entry per row, which is what lets a rank be used as an index.
    ASSERT_EQ(list.FrequencyNums().size(), 3u);
    // One call to WordlistData: whether the frequency order is asked for and allowed, the row
    // passed in and the row expected back, the frequency read and the result.
    struct Case {
        bool by_frequency, allowed;
        int32_t row, row_after, f;
        bool ok;
    };
    // Worked: asked and allowed, rank 0 becomes row 1 (b, 3), rank 1 row 2 (c, 2) and rank 2 row 0
    // (a, 1). Asked but not allowed, row 0 stays row 0. Rank 3 is past the three rows and row -1
    // before them: both fail, keep the row given and give a zero frequency.
    const Case cases[] = {
        {false, true, 0, 0, 1, true},  // a
        {true, false, 0, 0, 1, true},  // conversion not allowed: list order
        {true, true, 0, 1, 3, true},   // the most frequent, b
        {true, true, 1, 2, 2, true},   // c
        {true, true, 2, 0, 1, true},   // a
        {true, true, 3, 3, 0, false},  // past the end: zero record
        {false, true, -1, -1, 0, false},
    };
    for (const Case& c : cases) {
        // Set on every case because the cases alternate between allowed and not allowed.
        list.allow_freq_conversion = c.allowed;
        int32_t row = c.row;
        TWordlist_entry_rec d;
        // -7 marks the record: reading 0 back on the failing cases shows it was cleared rather
        // than left as passed in.
        d.f = -7;
        // Each message carries row, order and permission so a failing case can be told apart from
        // the others.
        EXPECT_EQ(list.WordlistData(c.by_frequency, row, d), c.ok) << c.row << c.by_frequency << c.allowed;
        EXPECT_EQ(row, c.row_after) << c.row << c.by_frequency << c.allowed;
        EXPECT_EQ(d.f, c.f) << c.row << c.by_frequency << c.allowed;
        if (c.ok) {
            // The rewritten row is a list row: reading its frequency directly, with no conversion,
            // gives the same count.
            EXPECT_EQ(list.CorrectFreq(row, false), c.f);
        }
    }
}

// The index export's sequence: a handler made for building, the texts'
// tokens, the statistics handed over and the index files saved with the
// notes; a fresh holder then opens the index and loads its types.
TEST_F(WordListContracts, IndexBuiltAsTheExportBuildsItOpensAgain) {
    // Across the two texts a occurs once in each, b three and c two times only in a.txt, and d
    // once only in b.txt.
    testing_support::WriteFileBytes(PathOf("a.txt"), testing_support::Ascii("b a b c b c\r\n"));
    testing_support::WriteFileBytes(PathOf("b.txt"), testing_support::Ascii("a d\r\n"));
    auto files = Files({"a.txt", "b.txt"});
    // The fixture's name is used both to create and to reopen the index.
    const std::u16string name = NameOf("idx.tokens");
    {
        // The builder lives in its own block so it, and the index handler it owns, are destroyed
        // before a fresh holder reopens the same name.
        auto h = std::make_unique<T_WholeWordlistHolder>(lt_wordlist_index_list, TGetCentreOfMainFormEvent{},
                                                         TOnMainListEntriesKnown{}, TOnFileInformation{}, false,
                                                         false, nullptr, nullptr);
        // ifom_create starts a handler for building; it must fill fIndexHandler, which the next
        // line dereferences.
        ASSERT_TRUE(h->StartAnIndexHandler(name, ifom_create));
        TIndexHandler& index = *h->fIndexHandler;
        ASSERT_TRUE(index.fOk);
        ASSERT_TRUE(index.LoadedTheFiles());
        ASSERT_FALSE(index.fCancel_pressed);
        // The constructor takes no word-list settings, so they are copied into the holder's record
        // before the list is made.
        GetWordlistSettings(h->WordlistSettings);
        int32_t conversions = 0;
        // The list is built as the index kind, the same kind the holder was constructed with.
        ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_wordlist_index_list));
        // The handler borrows the holder's statistics; the holder keeps ownership and both live
        // until the block ends.
        index.fStats = h->fStats.get();
        // Comes last, after the list is built and the statistics handed over; only the notes are
        // passed.
        ASSERT_TRUE(index.ProcessAfterWordHandling(u"built by the contract test"));
    }
    // A fresh default holder, not the builder, so only what the first run left under the name can
    // be loaded.
    auto r = NewHolder();
    ASSERT_TRUE(r->OpenAnIndexAndLoadWords(name));
    // Rows come back in alphabetical order and upper-cased as word, frequency and a count matching
    // the texts that hold the word: a 2 in 2 texts, b 3 in 1, c 2 in 1, d 1 in 1.
    EXPECT_EQ(testing_support::RowsOf(*r->GetWordlistOfKind(lt_wordlist_index_list)),
              (std::vector<std::string>{"A 2 2", "B 3 1", "C 2 1", "D 1 1"}));
}

// The kwicker fixture supplies NewKwicker, Run, Texts and the concordance settings helpers used
// below.
class DadezidanceContracts : public testing_support::KwickerHolder {};

// As the hits report drives it: the holder's search words without duplicate
// typed-in texts, then one text at a time, each hit counted for its word.
TEST_F(DadezidanceContracts, OneTextAtATimeCountsHitsPerSearchWord) {
    // a.txt holds two cats and a dog among four words; b.txt has three words and no search word.
    testing_support::WriteFileBytes(PathOf("a.txt"), testing_support::Ascii("cat dog cat bird\r\n"));
    testing_support::WriteFileBytes(PathOf("b.txt"), testing_support::Ascii("no pets here\r\n"));
    // Set to panic_stop so the next check shows that creating the holder clears it.
    panic_mode = panic_stop;
    auto h = NewKwicker();
    EXPECT_EQ(panic_mode, panic_no_panic);
    // Once created, the holder has all four parts: the search words and the three result lists.
    ASSERT_TRUE(h->fSWs && h->fDadezidanceList && h->fCollocateList && h->fConcPlotList);

    // The same 0x0409 value is passed to the engine below.
    TSearchWordItems items(TIgnore_tag_type{}, 0x0409, false);
    // cat is added twice, so the items hold 3 entries with one repeated typed-in text.
    for (const char16_t* w : {u"cat", u"dog", u"cat"}) {
        TSearch_word_format_rec r{};
        r.typed_in_text = w;
        items.AddOneSW(r);
    }
    ASSERT_EQ(items.Count(), 3);
    // Copying into the holder drops the second cat, leaving 2 search words, cat at position 0 and
    // dog at 1.
    h->CopySearchWordItemsToFSWSEtc(items);
    ASSERT_EQ(h->fSWs->Count(), 2);

    TSearchAndDoEngine engine(false, true, 0x0409);
    // Per text: its file, the lines found, its word count and the hits for cat and dog. a.txt
    // gives 3 lines, two cats and a dog, out of 4 words; b.txt gives no lines from its 3 words.
    const struct {
        const char* name;
        int32_t lines, words;
        std::vector<int32_t> counters;
    } texts[] = {{"a.txt", 3, 4, {2, 1}}, {"b.txt", 0, 3, {0, 0}}};
    for (int32_t j = 0; j < 2; ++j) {
        // The same list serves every text, so it is cleared first.
        TDadezidanceList& list = *h->fDadezidanceList;
        list.Clear();
        // The counters are zeroed by hand as well, so each text's counts start from nothing.
        std::fill(list.sws_found_counter.begin(), list.sws_found_counter.end(), 0);
        TChosenFileDetailsFullRec details;
        // The details name the text by folder and short name.
        details.Path = FromPath(PathOf(texts[j].name).parent_path());
        details.basics.ShortFileName = UTF8ToString(texts[j].name);
        // Out values of the call; only the word count is checked.
        int32_t words = 0, converted = 0;
        uint8_t kind = 0, wanted = 0;
        // The holder's own search words, the copy just made, are passed as the words to find.
        ASSERT_TRUE(h->MadeOneFileDadezidance(j, 2, -1, false, details, {}, engine, *h->fSWs, nullptr, nullptr,
                                              nullptr, lt_dadezidance_list, words, converted, kind, wanted))
            << texts[j].name;
        EXPECT_EQ(list.Count(), texts[j].lines) << texts[j].name;
        EXPECT_EQ(words, texts[j].words) << texts[j].name;
        // The counter vector may be longer than the two words, so only its first two entries are
        // compared.
        ASSERT_GE(list.sws_found_counter.size(), 2u);
        EXPECT_EQ(std::vector<int32_t>(list.sws_found_counter.begin(), list.sws_found_counter.begin() + 2),
                  texts[j].counters)
            << texts[j].name;
    }
}

// As the dadezidance export drives it (no context, exclusion or tag-context
// words): the lines and, with them, the collocates and the plot it reads rows
// from.
TEST_F(DadezidanceContracts, WholeRunGivesLinesCollocatesAndPlot) {
    std::string text;
    // Six copies of the sentence give a.txt six cats; b.txt adds one, seven in all.
    for (int32_t i = 0; i < 6; ++i) text += "the cat sat on a mat ";
    testing_support::WriteFileBytes(PathOf("a.txt"), testing_support::Ascii(text + "\r\n"));
    testing_support::WriteFileBytes(PathOf("b.txt"), testing_support::Ascii("a cat\r\n"));
    // The concordance settings are read, changed and written back before the holder is made.
    TConcSettingsRec32 s;
    GetConcSaveRec(s);
    s.characters_to_save_on_disk = 200;
    // Collocates must occur at least twice, and words of length 1 and up count.
    s.min_coll_freq = 2;
    s.min_coll_len = 1;
    SetConcSaveRec(s);
    auto files = Texts({"a.txt", "b.txt"});
    auto h = NewKwicker();
    int32_t converted = 0;
    // One search word, cat, over both texts.
    ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
    // Seven lines, one per cat, all counted for search word 0.
    ASSERT_EQ(h->fDadezidanceList->Count(), 7);
    EXPECT_EQ(h->fDadezidanceList->sws_found_counter.at(0), 7);

    EXPECT_TRUE(h->work_done.Collocates_computed);
    TCollocateList& collocates = *h->fCollocateList;
    ASSERT_GT(collocates.Count(), 0);
    // Each row copied out by CollocateData must agree with the stored entry in total, left total
    // and frequencies.
    for (int32_t row = 0; row < collocates.Count(); ++row) {
        TCollocateEntryRec32 rec;
        collocates.CollocateData(row, rec);
        EXPECT_EQ(rec.main.total, collocates.Entry(row)->data.main.total) << row;
        EXPECT_EQ(rec.main.total_left, collocates.Entry(row)->data.main.total_left) << row;
        EXPECT_EQ(rec.main.freqs, collocates.Entry(row)->data.main.freqs) << row;
    }

    EXPECT_TRUE(h->work_done.Plot_computed);
    TConcPlotList& plot = *h->fConcPlotList;
    int32_t hits = 0;
    for (int32_t row = 0; row < plot.Count(); ++row) {
        const TVersion21PlotEntryRec& d = plot.Entry(row)->data;
        // Rows with a negative plot_file_number are left out of the sum.
        if (d.plot_file_number < 0) continue;
        // There is only one search word, so every counted row belongs to number 0.
        EXPECT_EQ(d.plot_search_word_number, 0) << row;
        ASSERT_NE(d.general_PlotEntryList, nullptr) << row;
        hits += d.hits;
    }
    // The hits over both files add to 7: six in a.txt and one in b.txt.
    EXPECT_EQ(hits, 7);
}

// A line as text only: the first characters the settings give, never half a
// surrogate pair.
TEST_F(DadezidanceContracts, LineAsTextOnlyCutsToTheSettingsCharacters) {
    auto h = NewKwicker();
    TDadezidanceList& list = *h->fDadezidanceList;
    // Worked: \U0001F600 is two UTF-16 units, so "abcd\U0001F600x" is 7 units; a cut at 5 would
    // fall between them and stops at "abcd", while 6 keeps the whole pair. A count of 20, beyond
    // the line, gives it whole, and 0 gives an empty line.
    const struct {
        int32_t n;
        std::u16string line, cut;
    } cases[] = {
        {5, u"abcdefgh", u"abcde"},
        {20, u"abc", u"abc"},
        {0, u"abc", u""},
        {5, u"abcd\U0001F600x", u"abcd"},
        {6, u"abcd\U0001F600x", u"abcd\U0001F600"},
    };
    for (const auto& c : cases) {
        // The character count is taken from the settings, so each case sets it before cutting.
        SetConcCharactersForTextOnly(c.n);
        EXPECT_EQ(list.ALineAsTextOnly(c.line), c.cut) << c.n;
    }
}

}  // namespace cv::contracts
