// The results holder: creation, the list of result lists, the virtual
// operations' base behaviour, loading and saving whole files, the settings
// refresh and the small services the tool holders share.
#include "corpus/results/work_derived.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/myTagSwapLists.h"
#include "corpus/input/shared_chosen_files.h"
#include "corpus/input/warning_dialogs.h"
#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/stats_unit.h"
#include "platform/controls/ControlDPI.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SaveTargets.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "styledcontrols/MyStyledTMSComponents.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/runtimepack2/Printutilities.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

// UpdateSettingsFromTextbuf re-checks the tags only when it is given this reason value.
constexpr int32_t kReCheckTagsReason = 233;

}  // namespace

// ---- the list of result lists ----

int32_t TCVBaseListList::Add(TCVBaseDataClass* list, const TGetCentreOfMainFormEvent& event) {
    // The list gets the centre-of-form event before it joins the list of lists. A nil list is
    // still added.
    if (list) list->fOnGetCentreOfMainForm = event;
    return TList::Add(list);
}

TCVBaseDataClass* TCVBaseListList::Items(int32_t index) const {
    // Out of range gives nil rather than an error.
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<TCVBaseDataClass*>(Get(index));
}

// ---- creation ----

TCorvaneholder::TCorvaneholder(const textsett_rec32& aTextSettings,
                               TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
                               TOnMainListEntriesKnown aOnMainListEntriesKnown, TOnFileInformation aOnDudFile,
                               bool aUsingStoplist, bool aUsingLemmalist, TTextTagHandler* aTextTagHandler,
                               TTagsToTranslateList* aTextTranslateTagHandler) {
    Global_Busy_Dont_Show_Data = false;
    fOnGetCentreOfMainForm = std::move(aOnGetCentreOfMainForm);
    // Made before anything else, because GetRelativeEntropyBasis and SetCorvaneHolderVersionNumber
    // dereference it.
    CorvaneExtraStuff = std::make_unique<TCorvaneHolderExtraStuffHolder>();
    GetPlotSettings(plot_settings);
    fCVBaseLists = std::make_unique<TCVBaseListList>();
    dudfiles = std::make_unique<TStringList>();
    fOnMainListEntriesKnown = std::move(aOnMainListEntriesKnown);
    fOnDudFile = std::move(aOnDudFile);
    NewTabsheetMade = false;
    panic_mode = panic_no_panic;
    Using_Stoplist = aUsingStoplist;
    Using_Lemmalist = aUsingLemmalist;
    fNotes = std::make_unique<TMyStreamableStringlist>();
    ftextsettings = aTextSettings;
    TextTagHandler = aTextTagHandler;
    TextTranslateTagHandler = aTextTranslateTagHandler;
}

TCorvaneholder::~TCorvaneholder() {
    // Set first, so AStatsFilenameDataRec hands back blank cells while the lists and notes are
    // being released.
    Global_Busy_Dont_Show_Data = true;
    dudfiles.reset();
    CorvaneExtraStuff.reset();
    if (keeping_log) AddToLogFile(u"Closing Notes & lists");
    fNotes.reset();
    fCVBaseLists.reset();
    ExcelFile.reset();
}

// ---- virtual operations ----

int32_t TCorvaneholder::GetRelativeEntropyBasis() { return CorvaneExtraStuff->data.Saved_RelativeEntropyBasis; }

// Base behaviour: nothing to copy; MergeWith still calls it first.
void TCorvaneholder::CopyUnicodeSettingFrom(TCorvaneholder*) {}

list_type_set TCorvaneholder::ModifiedListTypes() { return {}; }

void TCorvaneholder::ResetListHeadings() {}

void TCorvaneholder::ClearListsModified() {
    // Resets each list's ListModified to its default (nothing modified).
    for (int32_t i = 0; i < fCVBaseLists->Count(); ++i)
        if (TCVBaseDataClass* list = fCVBaseLists->Items(i)) list->ListModified = {};
}

void TCorvaneholder::RegisterResultLists() {}

void TCorvaneholder::CheckMenuItemsAfterLoadFromFile() {
    const TWordListTagTreatment shown = ftextsettings.tag_treatment_displaying;
    // Exactly one of the four items is ticked when the shown tag treatment is one of these four
    // values; otherwise none is.
    SetMenuItemChecked(219, shown == wltt_none);
    SetMenuItemChecked(220, shown == wltt_tags_as_prefix);
    SetMenuItemChecked(221, shown == wltt_tags_as_suffix);
    SetMenuItemChecked(223, shown == wltt_list_tags_only);
}

void TCorvaneholder::ChangeAllToUnicode() {}

bool TCorvaneholder::MergeWith(TCorvaneholder* other, const std::u16string& name) {
    CopyUnicodeSettingFrom(other);
    // Logs the merge in the notes with the name and the current time, then appends the other
    // holder's notes. A nil other holder is allowed, and the answer is always true.
    fNotes->Add(Format(u"merged with %s", {name}) + u" " + DateTimeToStr(Now()));
    if (other) fNotes->AddStrings(*other->fNotes);
    return true;
}

bool TCorvaneholder::ReadWholeFromFile(const std::u16string& fname, tool_type tool) {
    // A missing file, or one that is no plain file, raises here.
    TFileStream stream(fname, fmOpenRead | fmShareDenyNone | fmPlainFileOnly);
    // The stream is opened before the tool is checked, so a missing file raises even for a bad
    // tool value.
    if (tool >= kToolCount) return false;
    // fCheck is overwritten by this read even when a later check fails.
    if (stream.Read(&fCheck, sizeof fCheck) != static_cast<int64_t>(sizeof fCheck)) return false;
    if (fCheck.signature != CurrentSignature[tool]) return false;
    if (!ReadWholeFromStream(stream)) return false;
    // The name is taken only after the whole stream was read.
    SavedFilename = fname;
    return true;
}

bool TCorvaneholder::SaveWholeListAsText(const std::u16string&) { return false; }

bool TCorvaneholder::SaveToFile(const std::u16string& fname, int32_t height, int32_t width, int32_t dpi) {
    // The progress messages appear only in simple_list batch mode, and only when a progress
    // display exists.
    const bool showing = Global_batch_mode == simple_list && GlobalProgress;
    if (showing) GlobalProgress->ProgressShortMessage(u"saving");
    const std::u16string name = SavedFileNameFor(fname);
    bool ok = false;
    try {
        ok = SaveThroughTemporaryFile(name, [&](TStream& stream) {
            // && stops early, so SaveToStream never runs when StartSaveToFile fails.
            return StartSaveToFile(stream, name, height, width, dpi) && SaveToStream(stream);
        });
    } catch (...) {
        ok = false;
        PostCaughtFailureToShell();
    }
    // Only a file that was saved becomes the holder's file.
    if (ok) SavedFilename = name;
    if (showing) GlobalProgress->ProgressShortMessage(u"");
    return ok;
}

std::u16string TCorvaneholder::SavedFileNameFor(const std::u16string& fname) {
    if (SavedUnderTheNameGiven(fname)) return fname;
    // A name without an extension gets the default extension of the main file's list type. For
    // example, "report" strips to itself and gains the extension, while "report.x" strips to
    // "report" and is kept as it is.
    return ChangedFileExt(fname, u"") == fname ? fname + DefaultExtFromListType(MainFile.ListType) : fname;
}

bool TCorvaneholder::AddToZipFile() { return false; }

void TCorvaneholder::UpdateSearchReplaceFilenames() {}

void TCorvaneholder::UpdateSettingsFromTextbuf(int32_t reason) {
    // Logging is refreshed first, so that ReCheckTags and later steps log to the current file.
    keeping_log = GetLogging();
    if (keeping_log) SetLogFilename(GetTheLogFilename());
    if (reason == kReCheckTagsReason) ReCheckTags();
    GetPlotSettings(plot_settings);
    textsett_rec32 settings;
    GetTextSettings(settings);
    // The settings pass through SetTextSettings, so the max_texts rule below applies to them too.
    SetTextSettings(settings);
}

void TCorvaneholder::WriteSettingsToLog() {}

// ---- properties ----

void TCorvaneholder::SetTextSettings(const textsett_rec32& settings) {
    ftextsettings = settings;
    // Zero or a negative value means no limit, stored as INT32_MAX.
    if (ftextsettings.max_texts <= 0) ftextsettings.max_texts = INT32_MAX;
}

void TCorvaneholder::SetTextSettings_Language(const fixed_lang_details_rec32& language) {
    ftextsettings.language_info = language;
    // Every list gets the new language's lcid.
    SetCVBaseListsLCIDToTextSettingsLCID();
}

void TCorvaneholder::SetCorvaneHolderVersionNumber(int32_t v) {
    int32_t& version = CorvaneExtraStuff->data.CorvaneHolderVersion;
    // The version only rises. For example, 5 followed by 3 stays 5.
    version = std::max(version, v);
}

// ---- holder operations ----

void TCorvaneholder::SetCVBaseListsLCIDToTextSettingsLCID() {
    const uint32_t lcid = ftextsettings.language_info.lcid;
    for (int32_t i = 0; i < fCVBaseLists->Count(); ++i)
        if (TCVBaseDataClass* list = fCVBaseLists->Items(i)) list->SetLCID(lcid);
}

bool TCorvaneholder::SetProgressShowProc(TShowProgressNOutOfandMessageProc proc) {
    ShowProgressNOutOfandMessageProc = std::move(proc);
    // Always true.
    return true;
}

void TCorvaneholder::ClearMainFile() { MainFile = TCVStored_File_rec{}; }

void TCorvaneholder::UpdateAllFileHandledInfo(const TFileHandledRec& info, bool first) {
    if (first) {
        // The first file sets the baseline and clears the mixed flag. Every later file is compared
        // with that baseline.
        AllFileHandledInfo = info;
        mixed_text_formats = false;
        return;
    }
    const TFileHandledRec& a = AllFileHandledInfo;
    // The five flags are compared as booleans. Once any differs, the mixed flag stays set until
    // the next first file.
    if (bool(a.HTML_text) != bool(info.HTML_text) || bool(a.within_a_zip) != bool(info.within_a_zip) ||
        bool(a.This_text_is_unicode) != bool(info.This_text_is_unicode) ||
        bool(a.Had_to_convert_to_unicode) != bool(info.Had_to_convert_to_unicode) ||
        bool(a.UTFSigned) != bool(info.UTFSigned))
        mixed_text_formats = true;
}

void TCorvaneholder::CheckAllFnamesForZippedEntries(const TStrings& names) {
    // Each zip adds its file count minus one, so a zip holding 10 files adds 9 to the total.
    for (int32_t i = 0; i < names.Count(); ++i)
        if (IsAZipFile(names[i])) fTotalTextsToProcess += CountFilesInZipArchive(names[i]) - 1;
}

void TCorvaneholder::CheckAllFnamesForZippedEntries(TSharedChosenFilesClass& files) {
    for (int32_t i = 0; i < files.FileCount(); ++i) {
        const std::u16string name = files.FullFilename(i);
        if (IsAZipFile(name)) fTotalTextsToProcess += CountFilesInZipArchive(name) - 1;
    }
}

void TCorvaneholder::DudTextFile(const TChosenFileDetailsFullRec& D) {
    // The folder gets a delimiter before the short name is appended.
    FailedToRead(0, FolderWithDelimiter(D.Path) + D.basics.ShortFileName);
}

void TCorvaneholder::ReCheckTags() {
    // Needs both handlers; with either one missing, only the log settings are refreshed.
    if (TextTagHandler && TextTranslateTagHandler)
        UpdateTagListsFromSettings(TextTagHandler, TextTranslateTagHandler);  // the log too
    else
        RefreshLogSettings();
}

void TCorvaneholder::StartProcessUsingTextTagHandler() {
    if (TextTagHandler) TextTagHandler->ClearBeforeMulti_fileProcessing();
}

int32_t TCorvaneholder::Capitalised(void* p, bool unicode) {
    // Nil gives 0. Otherwise the text is capitalised in place with the holder's lcid, and its
    // length in characters is measured afterwards.
    if (!p) return 0;
    Capitalise(ftextsettings.language_info.lcid, p, unicode);
    if (unicode) return static_cast<int32_t>(std::char_traits<char16_t>::length(static_cast<char16_t*>(p)));
    return static_cast<int32_t>(std::strlen(static_cast<char*>(p)));
}

void TCorvaneholder::TryToGetClientHeightOrWidth(int32_t available, bool wantHeight, TClientDimension& res) {
    // A usable answer needs both a saved height and a saved width.
    res.ok = fCheck.save_height > 0 && fCheck.save_width > 0;
    if (!res.ok) return;
    int32_t stored = wantHeight ? fCheck.save_height : fCheck.save_width;
    // screen_res of INT32_MIN has no absolute value: such a head is not scaled.
    if (fCheck.screen_res < 0 && fCheck.screen_res != INT32_MIN)
        stored = DimensionScaledForDPI(stored, -fCheck.screen_res);
    // Capped at three quarters of the space available, with the division done first. For example,
    // available 1001 gives 3 * 250 = 750, so a stored 900 becomes 750.
    res.value = std::min(stored, 3 * (available / 4));
}

bool TCorvaneholder::SortLemmaListShowing(TObject* box, bool byNumber, bool ascending) {
    // Anything other than a TStyledColumnListbox answers false.
    auto* listbox = dynamic_cast<TStyledColumnListbox*>(box);
    if (!listbox) return false;
    TStringList lines;
    lines.AddStrings(listbox->Items());
    // Sorts a copy on tab field 1, as integers or as file names, descending when ascending is
    // false.
    SortStringListOnTabField(!ascending, lines, byNumber ? tfs_integer : tfs_filename, 1);
    TStringList& items = listbox->Items();
    // The items are replaced as a whole between BeginUpdate and EndUpdate.
    items.BeginUpdate();
    items.Clear();
    items.AddStrings(lines);
    items.EndUpdate();
    return true;
}

// ---- unit routines ----

std::u16string ChangedFileExt(const std::u16string& name, const std::u16string& ext) {
    const size_t dot = name.find_last_of(u".\\/:");
    // Cuts only when the last of these characters is a dot. So "a.b/c" keeps its dot and gains ext
    // at the end, while "c.txt" becomes "c" plus ext.
    const size_t cut = dot != std::u16string::npos && name[dot] == u'.' ? dot : name.size();
    return name.substr(0, cut) + ext;
}

bool SavedUnderTheNameGiven(const std::u16string& name) {
    try {
        return SaveWritesIntoNode(name);
    } catch (const EFCreateError&) {
        return true;  // a socket or a block device: the save refuses it by that name
    }
}

std::u16string FolderWithDelimiter(std::u16string folder) {
    // Adds a forward slash unless the folder already ends in either slash. An empty folder stays
    // empty.
    if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
    return folder;
}

void AStatsFilenameDataRec(TCVBaseDataClass& list, int32_t column, int32_t row, drawgrid_data_rec& cell) {
    // Reset first, so every early return leaves a blank cell.
    cell = drawgrid_data_rec{};
    auto* stats = dynamic_cast<TCVStatsList*>(&list);
    if (Global_Busy_Dont_Show_Data || !stats) return;
    if (row == 0) {
        stats->TopRowDataRec(column, cell);
    } else if (column == 0) {
        stats->LeftmostColumnDataRec(row, cell);
    } else if (row >= 1 && column >= 1 && row - 1 < stats->Count() && !stats->ListBusy()) {
        const TStatsEntry* entry = stats->Entry(row - 1);
        cell.IsMainWordColumn = column == stats->MainWordColumn();
        cell.data_type = drawgrid_data_types{};
        cell.base_str = entry->DataFormatted().filename;
        cell.textual_date = StatsDate(entry->fdata);
        cell.FileStatus = GetFileStatusOfAFile(cell.base_str, GetUNCNetworkFilesChecking());
    }
}

void FinishStandardDeviations(TOne_text_stats_rec& stats) {
    auto finish = [](text_stats_rec& r) {
        // The accumulated std_dev value becomes sqrt(value / (n - 1)); an n of 0 or 1 gives 0. For
        // example, value 8 and n 3 give sqrt(4) = 2.
        r.std_dev = r.n > 1 ? std::sqrt(r.std_dev / static_cast<float>(r.n - 1)) : 0.0f;
    };
    for (text_stats_type t : {sentence_stats, paragraph_stats, heading_stats, section_stats})
        finish(stats.base.text_info[t]);
    finish(stats.base.type_token100);
}

int32_t BaseHeadingsPixelWidth(tool_type tool) {
    constexpr int32_t kScreenPixelsPerInch = 96;
    uint8_t bytes[kPrinterInfoSize];
    GetPrinterInfo(bytes);
    TCVPrinter_rec printer;
    // The printer bytes are copied into the record rather than cast.
    std::memcpy(&printer, bytes, sizeof printer);
    // The base headings width is converted to pixels at 96 screen pixels per inch, using the
    // printer's units.
    return PixelWidth(printer.units, kScreenPixelsPerInch, GetBaseHeadingsWidth(tool));
}

void ApplyDefaultColumns(TGridHeaderList& headings) {
    // Columns 2 to 20 at most. With fewer than three headings the loop does nothing.
    const int32_t last = std::min(20, headings.Count() - 1);
    for (int32_t i = 2; i <= last; ++i) SetHeadingVisible(headings, i, GetDefaultColumns(current_tool_var, i));
}

void WarnTooManyFilesInZipfile(int32_t n) {
    // Silent when the run is without error messages.
    if (Global_run_without_error_messages) return;
    WarnProblemWithRecommendation(
        0, u"zipping",
        Format(u"%.0n texts to process", {static_cast<double>(n)}) + u": " + u".zip file will be in sections",
        1780);
}

void TCorvaneholder::WriteSettingsToLog(bool, const std::u16string&) { WriteSettingsToLog(); }

bool TCorvaneholder::ReadingFinished(bool ok) {
    // Runs after a load, so the loaded lists do not count as modified.
    ClearListsModified();
    ShowShortProgress(u"");
    if (keeping_log) WriteSettingsToLog(ok, u"ReadWholeFromStream");
    Global_Busy_Dont_Show_Data = false;
    return ok;
}

bool TCorvaneholder::ReadBaseThenBody(TStream& stream, const std::function<bool()>& body) {
    bool ok = false;
    try {
        // The base class read is called by qualified name, so the derived override is not
        // re-entered.
        ok = TCorvaneholder::ReadWholeFromStream(stream);
    } catch (...) {
        ok = false;
    }
    // A failed base read clears the busy flag and skips ReadingFinished, so neither the modified
    // flags nor the log are touched.
    if (!ok) {
        Global_Busy_Dont_Show_Data = false;
        return false;
    }
    try {
        // An exception from the body counts as failure, and ReadingFinished still runs.
        ok = body();
    } catch (...) {
        ok = false;
    }
    return ReadingFinished(ok);
}

}  // namespace cv
