/*
 * Tests how the runtime package starts and stops. RuntimePackageStart runs each module's
 * initialization, which fills the package globals. RuntimePackageStop empties them, and a start
 * after a stop must bring back exactly the first values. A Snapshot gathers every global's texts,
 * raw bytes, and function pointers into one value that compares with ==, so a restart is checked
 * in a single comparison. The fixture starts the package before each test, and a last test loads
 * the package as a library and drives it through its exported entry points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Library.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/inifileU2.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/records/lemma_list_texts.h"
#include "runtime/records/list_types.h"
#include "runtime/records/runtime_startup.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/myUnicodeNew.h"

using namespace cv;

namespace {

// Every global the package's start-up sets, as one comparable value.
struct Snapshot {
    std::vector<std::u16string> texts;
    std::vector<uint8_t> bytes;
    std::vector<const void*> procs;

    void Text(const std::u16string& s) { texts.push_back(s); }
    // Appends the value's sizeof-value object bytes, so plain records and fixed arrays are
    // compared byte for byte.
    template <class T>
    void Bytes(const T& value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof value);
    }
    // The defaulted == compares the three vectors in order, so two snapshots are equal only when
    // every global was visited with the same value.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot TakeSnapshot() {
    Snapshot s;
    for (const auto& t : maths_functions) s.Text(t);
    for (const auto& t : list_type_as_string) s.Text(t);
    for (const auto& t : sort_str_arr) s.Text(t);
    for (const auto& t : TBaseDescriptivesStrings) s.Text(t);
    for (const auto& t : TimeLinePlotbaseStr) s.Text(t);
    for (const auto& t : LemmaMatchStopnames_of_processes) s.Text(t);
    for (const auto& t : LemmaMatchStopFiles) s.Text(t);
    // Taking these string globals by address lets one loop record all of them in a fixed order.
    for (const auto* t : {&wordlist_index_file_extensions, &concgram_file_extensions,
                          &Global_user_ReadWrite_folder, &Global_FailureMessage, &my_temp_path,
                          &ident_YES, &ident_NO, &user_dir_const, &user_drive_const, &same_file_const})
        s.Text(*t);
    const TFormatSettings& f = Global_StringToDateTimeFormat;
    s.Text(f.ShortDateFormat);
    s.Text(f.LongTimeFormat);
    // The three separator characters are folded into one string so they compare together.
    s.Text(std::u16string{f.DateSeparator, f.TimeSeparator, f.DecimalSeparator});
    for (bool b : {Global_run_without_error_messages, Global_FirstKeypress, Global_ExcelOverloadNotified,
                   Global_Reserved_For_Next_version, Global_Busy_Dont_Show_Data, Global_TimedOut,
                   Global_Update_Parser, Global_in_heading, static_cast<bool>(Global_HelpProc)})
        s.Bytes(b);
    s.Bytes(Global_batch_mode);
    s.Bytes(Global_LibraryRecs);
    s.Bytes(Global_stopLemmaMatchLoaded);
    s.Bytes(global_DetailedConsistency_files);
    s.Bytes(Global_StartTime);
    s.Bytes(GlobalOneFilesStats);
    s.Bytes(Global_arrchar255);
    s.Bytes(Global_arrchar255W);
    s.Bytes(Global_LowestJumpTo);
    s.Bytes(Global_process_times);
    s.Bytes(panic_mode);
    s.Bytes(Work_Area);
    // Function pointers are compared by address.
    s.procs = {reinterpret_cast<const void*>(GetLocaleDataProc),
               reinterpret_cast<const void*>(MyGetTextExtentExPointW),
               reinterpret_cast<const void*>(ZipArchiveSummaryProc)};
    return s;
}

// Changes every global a run may change.
void DisturbGlobals() {
    for (auto& t : maths_functions) t = u"x";
    list_type_as_string[lt_word_list] = u"x";
    LemmaMatchStopFiles[as_stop] = u"x";
    wordlist_index_file_extensions = u".x";
    Global_user_ReadWrite_folder = u"/x/";
    Global_FailureMessage = u"failed";
    Global_run_without_error_messages = Global_FirstKeypress = Global_ExcelOverloadNotified = true;
    Global_Reserved_For_Next_version = Global_Busy_Dont_Show_Data = Global_TimedOut = true;
    Global_Update_Parser = Global_in_heading = true;
    // A capture-free lambda matching the help procedure's signature, which makes Global_HelpProc
    // non-empty.
    Global_HelpProc = [](uint16_t, intptr_t, bool&) { return true; };
    Global_batch_mode = folder_batchfiles_holding_folderfuls_of_data;
    Global_LibraryRecs[3].Hinst = 7;
    Global_stopLemmaMatchLoaded[as_match] = true;
    global_DetailedConsistency_files = 12;
    Global_StartTime = 45000;
    GlobalOneFilesStats.number[2] = 9;
    Global_arrchar255[0] = 'a';
    Global_arrchar255W[255] = u'b';
    Global_LowestJumpTo = 99;
    Global_process_times[lt_word_list] = 0.5;
    Global_StringToDateTimeFormat.ShortDateFormat = u"yyyy-mm-dd";
    panic_mode = panic_stop;
    GetLocaleDataProc = nullptr;
}

class RuntimeStartUp : public ::testing::Test {
protected:
    void SetUp() override { RuntimePackageStart(); }
};

}  // namespace

// After Stop, the started flag is false and the name arrays are empty. A second Start must undo
// every change DisturbGlobals made and reproduce the snapshot taken right after the fixture's
// start.
TEST_F(RuntimeStartUp, StopAndStartAgainRestoresEveryGlobal) {
    const Snapshot first = TakeSnapshot();
    DisturbGlobals();
    RuntimePackageStop();
    EXPECT_FALSE(RuntimePackageStarted());
    EXPECT_TRUE(list_type_as_string[lt_word_list].empty());
    EXPECT_TRUE(maths_functions[mf_pi].empty());
    EXPECT_TRUE(LemmaMatchStopnames_of_processes[as_lemma].empty());
    RuntimePackageStop();  // a stop when stopped does nothing
    RuntimePackageStart();
    EXPECT_TRUE(RuntimePackageStarted());
    EXPECT_TRUE(TakeSnapshot() == first);
}

// Calling RuntimePackageStart or a module's initialization again leaves the changed values alone.
// Each initialization therefore runs only once until its own finalization.
TEST_F(RuntimeStartUp, ASecondStartDoesNothing) {
    Global_FailureMessage = u"kept";
    list_type_as_string[lt_word_list] = u"kept";
    RuntimePackageStart();
    wdef_initialization();
    lemma_list_texts_initialization();
    EXPECT_EQ(Global_FailureMessage, u"kept");
    EXPECT_EQ(list_type_as_string[lt_word_list], u"kept");
    // A module stopped on its own starts again on its own.
    wdef_finalization();
    // wdef_finalization empties Global_FailureMessage, and wdef_initialization then rewrites the
    // list-type names, replacing the "kept" text.
    EXPECT_TRUE(Global_FailureMessage.empty());
    wdef_initialization();
    EXPECT_EQ(list_type_as_string[lt_word_list], GeneralRuntime1Const::CVWordList.str());
}

// The maths function names are checked in index order. CheckableMenuItems must contain exactly the
// listed tags among -1 to 239, so any extra or missing tag fails.
TEST_F(RuntimeStartUp, GlobalsHoldTheirInitialValues) {
    const char16_t* names[] = {u"(pi)", u"RelC", u"Sqrt", u"Exp", u"Sin",
                               u"Cos",  u"Log",  u"Sqr",  u"Rel", u"Abs"};
    for (int i = 0; i < kMathsFunctionCount; ++i) EXPECT_EQ(maths_functions[i], names[i]) << i;
    for (int tag = -1; tag < 240; ++tag) {
        const bool checkable = tag == 46 || tag == 55 || tag == 77 || tag == 80 || tag == 81 ||
                               tag == 87 || tag == 100 || tag == 101 || tag == 112 || tag == 117 ||
                               (tag >= 176 && tag <= 178) || tag == 181 || tag == 185 ||
                               tag == 196 || (tag >= 219 && tag <= 221) || tag == 223;
        EXPECT_EQ(CheckableMenuItems.Contains(tag), checkable) << tag;
    }
    EXPECT_EQ(Global_batch_mode, simple_list);
    // Pins the storage of Global_batch_mode to one byte and the enumerator's value to 3, both of
    // which the byte snapshot depends on.
    static_assert(sizeof(Global_batch_mode) == 1 && folder_batchfiles_holding_folderfuls_of_data == 3);
    EXPECT_EQ(wordlist_index_file_extensions, u".types.tokens.stats.markup");
    EXPECT_EQ(concgram_file_extensions, u".base_pairs.base_index.base_index_cg");
}

TEST_F(RuntimeStartUp, NameArraysHoldTheMessageTexts) {
    namespace M1 = GeneralRuntime1Const;
    namespace M2 = GeneralRuntime2Const;
    // The name arrays take their texts from resource strings through str(), so they follow the
    // message tables rather than fixed literals.
    EXPECT_EQ(list_type_as_string[lt_word_list], M1::CVWordList.str());
    EXPECT_EQ(sort_str_arr[cs_centre], M1::CVCentre.str());
    EXPECT_EQ(TBaseDescriptivesStrings[gc_mean], M1::CVMean.str());
    EXPECT_EQ(TimeLinePlotbaseStr[tlpb_years], M1::CVYears.str());
    const TResStringRec names[] = {M2::CVLemmas, M2::CVMatchList, M2::CVStopList, M2::CVRelationList};
    const TResStringRec files[] = {M2::CVLemmaFileS, M2::CVMatchListFileS, M2::CVStopListFileS,
                                   M2::CVRelationListFileS};
    for (int i = 0; i < kLemmaMatchStopOptionCount; ++i) {
        EXPECT_EQ(LemmaMatchStopnames_of_processes[i], names[i].str()) << i;
        EXPECT_EQ(LemmaMatchStopFiles[i], files[i].str()) << i;
    }
    // LemmaMatchStopFileTypeStr puts the file name into the option's file text. An option value
    // past the last one gives an empty string.
    EXPECT_EQ(LemmaMatchStopFileTypeStr(as_stop, u"stop.txt"), u"stop list file stop.txt");
    EXPECT_EQ(LemmaMatchStopFileTypeStr(as_relation, u"r"), u"relation list file r");
    EXPECT_EQ(LemmaMatchStopFileTypeStr(static_cast<TLemmaMatchStopOptions>(4), u"r"), u"");
}

TEST_F(RuntimeStartUp, DatesStoredAsTextReadBackInTheFixedForm) {
    // The process default is set to month-first before the restart. If
    // Global_StringToDateTimeFormat copied it, "05/04/2023" would read as May 4.
    FormatSettings().ShortDateFormat = u"mm/dd/yyyy";  // a process default that would misread them
    RuntimePackageStop();
    RuntimePackageStart();
    FormatSettings().ShortDateFormat = u"dd/mm/yyyy";
    // The fixed format reads day first and is unaffected by the process default changed after
    // start, so 05/04/2023 is 5 April 2023.
    EXPECT_EQ(StrToDateTime(u"05/04/2023 10:11:12", Global_StringToDateTimeFormat),
              EncodeDate(2023, 4, 5) + EncodeTime(10, 11, 12, 0));
    EXPECT_EQ(FormatDateTime(u"ddddd tt", EncodeDate(2023, 4, 5) + EncodeTime(10, 11, 12, 0),
                             Global_StringToDateTimeFormat),
              u"05/04/2023 10:11:12");
}

// The package, loaded by name, starts when loaded and can be stopped and
// started again through its own entry points.
TEST(RuntimePackageLoad, StartsOnLoadAndRestarts) {
    // Loading the package by the name in CV_RUNTIME_PACKAGE runs its start-up as part of loading.
    HMODULE package = LoadLibrary(UTF8ToString(CV_RUNTIME_PACKAGE));
    ASSERT_NE(package, 0u);
    // The functions and arrays are looked up by their mangled C++ names, because they are exported
    // without C linkage.
    auto start = reinterpret_cast<void (*)()>(GetProcAddress(package, "_ZN2cv19RuntimePackageStartEv"));
    auto stop = reinterpret_cast<void (*)()>(GetProcAddress(package, "_ZN2cv18RuntimePackageStopEv"));
    auto started = reinterpret_cast<bool (*)()>(GetProcAddress(package, "_ZN2cv21RuntimePackageStartedEv"));
    auto* names = static_cast<const std::u16string*>(
        GetProcAddress(package, "_ZN2cv19list_type_as_stringB5cxx11E"));
    auto* files = static_cast<const std::u16string*>(
        GetProcAddress(package, "_ZN2cv19LemmaMatchStopFilesB5cxx11E"));
    ASSERT_TRUE(start && stop && started && names && files);
    // The flag is already true without a call to start, which shows that loading started the
    // package.
    EXPECT_TRUE(started());
    EXPECT_EQ(names[lt_word_list], GeneralRuntime1Const::CVWordList.str());
    EXPECT_EQ(files[as_lemma], u"lemmas file %s");
    stop();
    EXPECT_FALSE(started());
    // The array seen through the exported pointer is the package's own storage, so stopping
    // empties it in place.
    EXPECT_TRUE(names[lt_word_list].empty());
    start();
    EXPECT_TRUE(started());
    EXPECT_EQ(names[lt_word_list], GeneralRuntime1Const::CVWordList.str());
    EXPECT_TRUE(FreeLibrary(package));
}
