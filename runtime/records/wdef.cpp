/*
 * Defines the runtime's shared globals and brings them up and down. wdef_initialization acts only
 * when the start counter accepts the start. It fills the name tables (list types, formula function
 * names, index file extensions) and sets each mutable global defined here back to its initial
 * value. wdef_finalization goes through the same counter, logs when the log is on, and empties the
 * texts and name lists.
 */
#include "runtime/records/wdef.h"

#include <algorithm>
#include <iterator>

#include "runtime/identity/logging_utilities.h"
#include "runtime/records/list_types.h"
#include "runtime/records/runtime_startup.h"

namespace cv {

namespace {

// Starts from the process default settings and overrides only the two separators and two formats,
// so every other field follows the process defaults.
TFormatSettings StringToDateTimeFormat() {
    TFormatSettings fs = FormatSettings();
    fs.DateSeparator = u'/';
    fs.ShortDateFormat = u"dd/mm/yyyy";
    fs.LongTimeFormat = u"hh:nn:ss";
    fs.TimeSeparator = u':';
    return fs;
}

// Entry i is the name of TMathsFunctions code i, so this order must follow the enum's order.
constexpr const char16_t* kMathsFunctionNames[kMathsFunctionCount] = {
    u"(pi)", u"RelC", u"Sqrt", u"Exp", u"Sin", u"Cos", u"Log", u"Sqr", u"Rel", u"Abs",
};

void SetMathsFunctionNames() {
    std::copy(std::begin(kMathsFunctionNames), std::end(kMathsFunctionNames), maths_functions);
}

// Shared by start-up and shut-down, so a repeated start does no work and a stop without a start
// does nothing.
TUnitStartCounter start_counter;

}  // namespace

std::u16string maths_functions[kMathsFunctionCount];

const TMenuTagSet CheckableMenuItems = {46,  55,  77,  80,  81,  87,  100, 101, 112, 117,
                                        176, 177, 178, 181, 185, 196, 219, 220, 221, 223};

std::u16string Global_user_ReadWrite_folder;
std::u16string Global_FailureMessage;
bool Global_run_without_error_messages = false;
bool Global_FirstKeypress = false;
bool Global_ExcelOverloadNotified = false;
bool Global_Reserved_For_Next_version = false;
bool Global_Busy_Dont_Show_Data = false;
bool Global_TimedOut = false;
bool Global_Update_Parser = false;
TBatchMode Global_batch_mode = simple_list;
Tlibrary_rec Global_LibraryRecs[kLibraryRecCount];
bool Global_stopLemmaMatchLoaded[kLemmaMatchStopOptionCount] = {};
int32_t global_DetailedConsistency_files = 0;
TDateTime Global_StartTime = 0;
TSearchStatsRec GlobalOneFilesStats;
uint8_t Global_arrchar255[256] = {};
char16_t Global_arrchar255W[256] = {};
THelpEvent Global_HelpProc;

TFormatSettings Global_StringToDateTimeFormat = StringToDateTimeFormat();
int32_t Global_LowestJumpTo = 0;
bool Global_in_heading = false;

void wdef_initialization() {
    if (!start_counter.Start()) return;
    FillListTypeNames();
    SetMathsFunctionNames();
    SetDefaultIndexFileExtensions();
    // Each global is set again here rather than left to its static initializer, so the state after
    // start-up never depends on what ran earlier.
    std::fill(std::begin(Global_stopLemmaMatchLoaded), std::end(Global_stopLemmaMatchLoaded), false);
    std::fill(std::begin(Global_LibraryRecs), std::end(Global_LibraryRecs), Tlibrary_rec{});
    GlobalOneFilesStats = TSearchStatsRec{};
    std::fill(std::begin(Global_arrchar255), std::end(Global_arrchar255), uint8_t{0});
    std::fill(std::begin(Global_arrchar255W), std::end(Global_arrchar255W), u'\0');
    std::fill(std::begin(Global_process_times), std::end(Global_process_times), TDateTime{0});
    Global_Reserved_For_Next_version = false;
    Global_user_ReadWrite_folder.clear();
    Global_FailureMessage.clear();
    Global_run_without_error_messages = false;
    Global_FirstKeypress = false;
    Global_ExcelOverloadNotified = false;
    Global_Busy_Dont_Show_Data = false;
    Global_TimedOut = false;
    Global_Update_Parser = false;
    Global_batch_mode = simple_list;
    global_DetailedConsistency_files = 0;
    Global_StartTime = 0;
    Global_HelpProc = nullptr;
    Global_LowestJumpTo = 0;
    Global_in_heading = false;
    // Rebuilt from the process defaults as they stand at start-up; static initialisation built it
    // once already.
    Global_StringToDateTimeFormat = StringToDateTimeFormat();
}

void wdef_finalization() {
    if (!start_counter.Stop()) return;
    if (keeping_log) AddToLogFile(u"quit wdef, ", false);
    // Only texts and name lists are emptied; flags and numbers keep their values until the next
    // start resets them.
    for (auto& s : maths_functions) s.clear();
    ClearListTypeNames();
    wordlist_index_file_extensions.clear();
    concgram_file_extensions.clear();
    Global_user_ReadWrite_folder.clear();
    Global_FailureMessage.clear();
}

}  // namespace cv
