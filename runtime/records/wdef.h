// The definitions module: the shared globals of the runtime package.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/vcl/Format.h"
#include "platform/vcl/Sets.h"
#include "runtime/identity/DLL_utils.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/lemma_list_texts.h"
#include "runtime/records/wdef_utils.h"

namespace cv {

// How the results of a batch are laid out (one byte).
enum TBatchMode : uint8_t {
    simple_list,
    one_batchfile_holding_individual_data,
    folder_batchfiles_holding_individual_data,
    folder_batchfiles_holding_folderfuls_of_data,
};

// The functions of computed-column formulas, in the order of their codes.
enum TMathsFunctions : uint8_t {
    mf_pi,
    mf_RelativeCumulative,
    mf_SquareRoot,
    mf_Exponential,
    mf_Sine,
    mf_Cosine,
    mf_Logarithm,
    mf_Squared,
    mf_Relative,
    mf_Absolute,
};
inline constexpr int kMathsFunctionCount = 10;
static_assert(mf_Absolute == kMathsFunctionCount - 1);

// The help handler handed to message dialogs: the help command and its data;
// answers whether it handled the request and may clear call_help.
using THelpEvent = std::function<bool(uint16_t command, intptr_t data, bool& call_help)>;

// The names of the formula functions: "(pi)", "RelC", "Sqrt", "Exp", "Sin",
// "Cos", "Log", "Sqr", "Rel", "Abs"; emptied at shut-down.
extern std::u16string maths_functions[kMathsFunctionCount];

// The menu tags (0 to 231) of the items that carry a check mark.
using TMenuTagSet = TSetOf<int32_t, 29>;
extern const TMenuTagSet CheckableMenuItems;

extern std::u16string Global_user_ReadWrite_folder;  // the user's read/write folder
extern std::u16string Global_FailureMessage;         // the text of the last failure
extern bool Global_run_without_error_messages;       // report failures in Global_FailureMessage
extern bool Global_FirstKeypress;          // set after the first key of a type-in grid search
extern bool Global_ExcelOverloadNotified;  // the spreadsheet export told of its cut once
extern bool Global_Reserved_For_Next_version;  // features held back stay off
extern bool Global_Busy_Dont_Show_Data;        // views must not draw data being changed
extern bool Global_TimedOut;                   // used by the timed message dialogs
extern bool Global_Update_Parser;              // the grid's formula parser is being refreshed
extern TBatchMode Global_batch_mode;           // simple_list: not in a batch
// The functions looked up in the optional user library (0 the word-list
// hook, 1 the dadezidance hook).
inline constexpr int kLibraryRecCount = 22;
extern Tlibrary_rec Global_LibraryRecs[kLibraryRecCount];
// Which of the lemma, match, stop and relation lists are loaded.
extern bool Global_stopLemmaMatchLoaded[kLemmaMatchStopOptionCount];
// The number of texts of the detailed-consistency computation.
extern int32_t global_DetailedConsistency_files;
// The start of the current timing (StartTiming).
extern TDateTime Global_StartTime;
// The counts of the text being read; number[word_stats] is the number of
// words before the current chunk. All zero at start.
extern TSearchStatsRec GlobalOneFilesStats;
// Scratch buffers (one user at a time).
extern uint8_t Global_arrchar255[256];
extern char16_t Global_arrchar255W[256];
extern THelpEvent Global_HelpProc;

// The fixed form in which dates and times stored as text are read back: the
// process default format settings with date separator "/", short date format
// "dd/mm/yyyy", long time format "hh:nn:ss" and time separator ":". Holds that
// form from program start; start-up makes it again.
extern TFormatSettings Global_StringToDateTimeFormat;

// Search state shared by the search engine and its callbacks (one search at a
// time in the process): the lowest jump-to position, in bytes from the start
// of the buffer being searched, and whether the scan is inside a heading.
extern int32_t Global_LowestJumpTo;
extern bool Global_in_heading;

// Start-up: fills the name arrays of list kinds, sort keys, statistics rows
// and timeline periods from the message table and sets every global above to
// its initial value. Shut-down logs "quit wdef, " (when the log is on) and
// empties the texts. Once started, a further start does nothing; a stop when
// not started does nothing.
void wdef_initialization();
void wdef_finalization();

}  // namespace cv
