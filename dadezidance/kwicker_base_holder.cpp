// The whole-dadezidance holder: creation, the overrides of the holder base,
// the run over the chosen texts, merging, toggles, saved tags and helpers.
#include "dadezidance/kwicker_base_holder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

#include "corpus/input/FileBufHandler.h"
#include "corpus/input/batch_procs.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/shared_chosen_files.h"
#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/my_string_functions_editing.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "runtime/strings/my_string_functions_markup.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/runtimepack2/Printutilities.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {

namespace {

// The reason value for which UpdateSettingsFromTextbuf reloads the concordance settings into
// fSettings and passes the percentage and span settings on to the collocate list; any other reason
// skips that part.
constexpr int32_t kConcSettingsReason = 233;
// At most this many short names of texts that gave no line are kept for the notes; every such text
// still goes into the unused-files list.
constexpr int32_t kNotFoundNamesNoted = 5;
// How many search words, and then how many context words, go into the progress label and the
// suggested filename; with six search words, only the first four are named.
constexpr int32_t kLabelWords = 4;
// The menu item whose check mark shows that colour tags or saved tags are present; it is set after
// a load, after a simple-list run and by the toggles below.
constexpr int32_t kColourTagsMenuItem = 77;
// Kinds of a read text, as the chosen-texts list stores them.
constexpr uint8_t kPlainText = 1, kUTF16Text = 4, kZippedText = 0x20;
// Values written into the chosen-files list as each text's wanted flag: kWanted for a text read as
// usual, kNotWanted when the reader marks the text as not wanted.
constexpr uint8_t kWanted = 1, kNotWanted = 2;
// The tool's caption, in the messages about it.
constexpr char16_t kToolCaption[] = u"Dadezidance";

}  // namespace

// ---- creation ----

T_WholeKwickerHolder::T_WholeKwickerHolder(list_type ListType, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
                                           TOnMainListEntriesKnown aOnMainListEntriesKnown,
                                           TOnFileInformation aOnDudFile, bool aUsing_Stoplist,
                                           bool aUsing_Lemmalist, TTextTagHandler* aTextTagHandler,
                                           TTagsToTranslateList* aTextTranslateTagHandler)
    : TCorvaneholder(
          BufferTextSettings(), std::move(aOnGetCentreOfMainForm), std::move(aOnMainListEntriesKnown),
          std::move(aOnDudFile), aUsing_Stoplist, aUsing_Lemmalist, aTextTagHandler, aTextTranslateTagHandler) {
    // Sets the holder's text settings from ftextsettings before anything else, so the language
    // read just below is the one every list is created with.
    SetTextSettings(ftextsettings);
    fTagFileTagsVersion = 0;
    preferred_column_for_joint = -1;
    const fixed_lang_details_rec32& language = TextSettings_Language();
    // Every list is created with the current tool's signature and with the code page and locale of
    // the language, so all of them compare and sort text alike.
    const int32_t own = CurrentSignature[current_tool_var];
    // The texts that gave at least one line. Each line refers to its text by a 1-based row here,
    // so this list must exist before any line is made.
    fTextFilesWithSearchWord =
        CreateList<TKwickerFilenamelist>(this, own, false, language.win_codepage, language.lcid);
    fTextFilesWithSearchWord->fList_type = lt_filename_list;
    // The base keeps only a pointer to this list; the destructor sets that pointer to null before
    // the list itself is freed.
    SetCVBaseFilenames(fTextFilesWithSearchWord.get());
    panic_mode = panic_no_panic;
    MainFile.ListType = ListType;
    // Fills fSettings from the saved concordance settings; the plot order set below is read from
    // them.
    GetConcSaveRec(fSettings);
    fConcPlotList = CreateList<TConcPlotList>(this, own, false, language.win_codepage, language.lcid);
    fClusterList = CreateList<TDadezidanceClusterList>(this, own, false, language.win_codepage, language.lcid);
    fPatternsList = CreateList<TPatternsList>(this, own, false, language.win_codepage, language.lcid);
    fDadezidanceList =
        CreateList<TDadezidanceList>(this, this, own, false, language.win_codepage, language.lcid);
    fDadezidanceList->fList_type = ListType;
    fCollocateList = CreateList<TCollocateList>(this, own, false, language.win_codepage, language.lcid);
    // The left and right spans are computed at once, so the collocate list has usable spans even
    // before any run.
    fCollocateList->ComputeLeftAndRightSpan();
    // Only a chosen custom sort string, numbered above zero, changes how clusters and collocates
    // sort; otherwise both keep their default sorting.
    if (ftextsettings.language_info.custom_sort_string_number > 0) {
        fClusterList->SetCustomSorting(GetCurrentCustomSortString());
        fCollocateList->SetCustomSorting(GetCurrentCustomSortString());
    }
    fTimeLineList = CreateList<TTimelineList>(this, own, false, language.win_codepage, language.lcid);
    fTextFilesWithoutSearchWord = std::make_unique<TUnusedFileList>();
    NotFoundFilesForNotesList = std::make_unique<TStringList>();
    fSWs = std::make_unique<TSearchWordItems>(TIgnore_tag_type{}, language.lcid, false);
    plot_options.FilesFirst = static_cast<bool>(fSettings.plotFilesBeforeSWs);
    // Headings are set up before registration, and registration comes last because it adds every
    // list, so each of them must already exist.
    ResetListHeadings();
    RegisterResultLists();
}

T_WholeKwickerHolder::~T_WholeKwickerHolder() {
    // Set first, so that nothing shows data from the lists while they are being taken down.
    Global_Busy_Dont_Show_Data = true;
    // The registry holds raw pointers to the result lists, so it is emptied before any of those
    // lists is reset.
    fCVBaseLists->Clear();
    SetCVBaseFilenames(nullptr);
    fDadezidanceList.reset();
    fCollocateList.reset();
    fConcPlotList.reset();
    fClusterList.reset();
    fPatternsList.reset();
    fTextFilesWithSearchWord.reset();
    fTimeLineList.reset();
}

// ---- overrides ----

void T_WholeKwickerHolder::CopyUnicodeSettingFrom(TCorvaneholder* other) {
    // Only another holder of this same kind is copied from; any other holder leaves every list in
    // the mode it already has.
    if (auto* o = dynamic_cast<T_WholeKwickerHolder*>(other)) {
        fDadezidanceList->SetUnicode(o->fDadezidanceList->OperatingInUnicode());
        // Collocate rows made 8-bit are converted, never read in the other mode.
        if (o->fCollocateList->OperatingInUnicode() && !fCollocateList->OperatingInUnicode())
            fCollocateList->ConvertToUnicode();
        else
            fCollocateList->SetUnicode(o->fCollocateList->OperatingInUnicode());
        fConcPlotList->SetUnicode(o->fConcPlotList->OperatingInUnicode());
        fTimeLineList->SetUnicode(o->fTimeLineList->OperatingInUnicode());
        fPatternsList->SetUnicode(o->fPatternsList->OperatingInUnicode());
        fClusterList->SetUnicode(o->fClusterList->OperatingInUnicode());
    }
}

list_type_set T_WholeKwickerHolder::ModifiedListTypes() {
    list_type_set set;
    // Each result list with a non-empty modification set adds its list type; the main list adds
    // its type only when that type is at most 47.
    if (!fDadezidanceList->ListModified.Empty() && fDadezidanceList->fList_type <= 47)
        set.Include(fDadezidanceList->fList_type);
    if (!fClusterList->ListModified.Empty()) set.Include(fClusterList->fList_type);
    if (!fPatternsList->ListModified.Empty()) set.Include(fPatternsList->fList_type);
    if (!fCollocateList->ListModified.Empty()) set.Include(fCollocateList->fList_type);
    if (!fConcPlotList->ListModified.Empty()) set.Include(fConcPlotList->fList_type);
    if (!fTimeLineList->ListModified.Empty()) set.Include(fTimeLineList->fList_type);
    return set;
}

void T_WholeKwickerHolder::ResetListHeadings() {
    // Each derived list gets a fresh standard heading set for its own type, built with the current
    // timeline base and rounding.
    fClusterList->SetGridHeadings(NewGridHeaderListFor(lt_dadezidance_cluster_list, GetTimeLinePlotBase(),
                                                       GetTimeLinePlotBaseRounding()));
    fPatternsList->SetGridHeadings(NewGridHeaderListFor(lt_dadezidance_pattern_list, GetTimeLinePlotBase(),
                                                        GetTimeLinePlotBaseRounding()));
    fCollocateList->SetGridHeadings(
        NewGridHeaderListFor(lt_collocate_list, GetTimeLinePlotBase(), GetTimeLinePlotBaseRounding()));
    fConcPlotList->SetGridHeadings(
        NewGridHeaderListFor(lt_dadezidance_plot_list, GetTimeLinePlotBase(), GetTimeLinePlotBaseRounding()));
    fTimeLineList->SetGridHeadings(
        NewGridHeaderListFor(lt_timeline_list, GetTimeLinePlotBase(), GetTimeLinePlotBaseRounding()));
    TGridHeaderList& headings = *fDadezidanceList->GridHeadings();
    headings.SetListType(fDadezidanceList->fList_type);
    headings.LoadStandardSet(fDadezidanceList->fList_type);
    // Only when no custom heading set was read are the width of heading 1 and the default columns
    // applied; a custom set stays exactly as it was saved.
    if (!headings.custom_list_read) {
        // Clamped because the width is stored as int16_t; a base width of 40000 pixels becomes
        // 32767.
        const int32_t width = std::min<int32_t>(BaseHeadingsPixelWidth(tt_kwicker), INT16_MAX);
        headings.SetHeadingPixelWidth(1, static_cast<int16_t>(width));
        ApplyDefaultColumns(headings);
    }
    fTextFilesWithSearchWord->GridHeadings()->SetListType(lt_filename_list);
    fTextFilesWithSearchWord->GridHeadings()->LoadStandardSet(lt_filename_list);
    TCorvaneholder::ResetListHeadings();
}

void T_WholeKwickerHolder::RegisterResultLists() {
    // The registry is emptied and then filled in a fixed order, main list first and the texts list
    // last, each entry with the centring callback; the base then adds its own lists.
    TCVBaseListList& lists = CVBaseLists();
    lists.Clear();
    lists.Add(fDadezidanceList.get(), fOnGetCentreOfMainForm);
    lists.Add(fCollocateList.get(), fOnGetCentreOfMainForm);
    lists.Add(fConcPlotList.get(), fOnGetCentreOfMainForm);
    lists.Add(fTimeLineList.get(), fOnGetCentreOfMainForm);
    lists.Add(fPatternsList.get(), fOnGetCentreOfMainForm);
    lists.Add(fClusterList.get(), fOnGetCentreOfMainForm);
    lists.Add(fTextFilesWithSearchWord.get(), fOnGetCentreOfMainForm);
    TCorvaneholder::RegisterResultLists();
}

void T_WholeKwickerHolder::CheckMenuItemsAfterLoadFromFile() {
    const TConcSettingsRec32& s = fSettings;
    // Each check mark mirrors a flag of the settings just loaded, so the menu matches the file
    // that was read.
    SetMenuItemChecked(100, s.conc_display_setting.Contains(conc_hide_tag_file_tags));
    SetMenuItemChecked(117, s.hideOptions.Contains(hide_empty_tags));
    SetMenuItemChecked(112, s.conc_display_setting.Contains(conc_tag_string_only));
    SetMenuItemChecked(101, s.conc_display_setting.Contains(conc_sentence_only));
    SetMenuItemChecked(87, static_cast<bool>(s.SW_padded));
    SetMenuItemChecked(181, static_cast<bool>(s.blanking));
    // The colour-tags item stays checked if it already was, and becomes checked whenever saved
    // tags exist; this step never unchecks it.
    SetMenuItemChecked(kColourTagsMenuItem,
                       GetMenuItemChecked(kColourTagsMenuItem) || !fArrayOfSavedTags.empty());
}

void T_WholeKwickerHolder::ChangeAllToUnicode() {
    // The base converts its own data first; then each result list is switched to Unicode, and only
    // the collocate list converts rows it already holds.
    TCorvaneholder::ChangeAllToUnicode();
    fDadezidanceList->SetUnicode(true);
    // Collocate rows made 8-bit are converted, never read in the other mode.
    if (!fCollocateList->OperatingInUnicode()) fCollocateList->ConvertToUnicode();
    fConcPlotList->SetUnicode(true);
    fTimeLineList->SetUnicode(true);
    fPatternsList->SetUnicode(true);
    fClusterList->SetUnicode(true);
}

bool T_WholeKwickerHolder::MergeWith(TCorvaneholder* other, const std::u16string& name) {
    // Fails for a null holder, a holder of another kind, or this holder itself; nothing is changed
    // in any of those cases.
    auto* o = dynamic_cast<T_WholeKwickerHolder*>(other);
    if (!o || o == this) return false;
    TDadezidanceList& list = *fDadezidanceList;
    TDadezidanceList& theirs = *o->fDadezidanceList;
    TKwickerFilenamelist& texts = *fTextFilesWithSearchWord;
    // Each of the other's lines with the name of its text and its search
    // word, taken before the lists move over.
    TConcEntryMergeRecList records;
    for (int32_t k = 0; k < theirs.Count(); ++k) {
        TDadezidanceEntry* line = theirs.Line(k);
        line->fData.base.merge_num = k + 1;
        // filename_num_original counts from 1, so 3 names row 2; a 0 becomes -1, and -1 or any row
        // past the other holder's text count gives an empty name.
        const int64_t row = static_cast<int64_t>(line->fData.base.filename_num_original) - 1;
        const TKwickerFilenamelist& their_texts = *o->fTextFilesWithSearchWord;
        records.Add({k + 1,
                     row >= 0 && row < their_texts.Count() ? their_texts.GetFilename(static_cast<int32_t>(row))
                                                           : std::u16string(),
                     o->SearchWord(line->fData.base.sw_number)});
    }
    // Remembered so that duds found earlier in either list stay flagged after the renumbering
    // below.
    const bool duds_before = list.Dud_CNC_Filenames_found || theirs.Dud_CNC_Filenames_found;
    const int32_t old_count = list.Count();
    // This holder's lines by the row of their text (the merge appends rows).
    std::vector<int32_t> old_rows(static_cast<size_t>(old_count), -1);
    // Each existing line's text row is read before the merge, because the numbers are rewritten
    // below from these saved rows.
    for (int32_t j = 0; j < old_count; ++j) old_rows[static_cast<size_t>(j)] = list.Line(j)->SourceTextRow();
    // The texts are merged only if the lines merged; a false here also skips the base merge at the
    // end, while the renumbering below runs regardless.
    bool ok = list.MergeWith(theirs);
    if (ok) ok = texts.MergeWith(*o->fTextFilesWithSearchWord);
    texts.EnsureOrderTableAllocated();
    // Every search word of the other is one of this holder's.
    for (int32_t k = 0; k < o->fSWs->Count(); ++k) {
        const std::u16string typed = o->SearchWord(k);
        // A word already present is skipped, so a word that both holders searched keeps this
        // holder's index.
        if (fSWs->TypeInIndexOf(typed) >= 0) continue;
        TIntegerDynArray added;
        fSWs->AddedSearchWords(typed, added);
    }
    // Grown with zeros so that every merged search-word index has a counter; the counters are
    // never shrunk here.
    if (static_cast<int32_t>(list.sws_found_counter.size()) < fSWs->Count())
        list.sws_found_counter.resize(static_cast<size_t>(fSWs->Count()), 0);
    // The lines taken over: their text and search word by name; a line whose
    // text is not here names none (a dud).
    // Every line names its text by row from now on, and each row's own
    // number is its row.
    bool duds = duds_before;
    for (int32_t j = 0; j < old_count; ++j) {
        const int32_t row = old_rows[static_cast<size_t>(j)];
        // A saved row of -1, a text that could not be found, becomes 0, the dud value; a row of 4
        // becomes 5.
        list.Line(j)->fData.base.filename_num_original = row >= 0 ? row + 1 : 0;
    }
    // Each text is given its row as its original number, in line with the 1-based numbers just
    // written into the lines.
    for (int32_t r = 0; r < texts.Count(); ++r) texts.SetOriginalFilenumber(r);
    texts.EnsureOrderTableAllocated();
    for (int32_t j = old_count; j < list.Count(); ++j) {
        TKwickerEntryRecHeld& b = list.Line(j)->fData.base;
        // A line with no merge number, 0, matches no record; it becomes a dud and takes search
        // word 0.
        const int32_t r = b.merge_num > 0 ? records.IndexOfN(b.merge_num) : -1;
        const TConcEntryMergeRec* rec = r >= 0 ? &records.HolderAt(r)->data : nullptr;
        // Texts are matched by their full filename, so a text that both holders had maps onto the
        // single row it has here.
        const int32_t idx = rec && !rec->full_filename.empty() ? texts.IndexOfAFilename(rec->full_filename) : -1;
        if (idx >= 0) {
            b.filename_num_original = idx + 1;
        } else {
            b.filename_num_original = 0;
            duds = true;
        }
        const int32_t sw = rec ? fSWs->TypeInIndexOf(rec->search_word) : -1;
        // An unknown search word gives number 0 and is added to no counter.
        b.sw_number = std::max(sw, 0);
        if (sw >= 0) ++list.sws_found_counter[static_cast<size_t>(sw)];
    }
    list.Dud_CNC_Filenames_found = duds;
    // Words processed and original entries are summed from both holders, while entries is set to
    // the merged list's count.
    fSettings.run_words_processed += o->fSettings.run_words_processed;
    fSettings.original_entries += o->fSettings.original_entries;
    fSettings.entries = list.Count();
    CheckBothTextFileListsUptoDate();
    // The base merge runs last and only when both the line merge and the text merge succeeded.
    if (ok) ok = TCorvaneholder::MergeWith(other, name);
    return ok;
}

bool T_WholeKwickerHolder::SaveWholeListAsText(const std::u16string& fname) {
    // The text the grid shows in the line column, row by row.
    TDadezidanceList& list = *fDadezidanceList;
    // Looks up where heading 1 currently sits in the grid; a missing heading set, or a result of
    // -1, falls back to column 1.
    const int32_t found = list.GridHeadings() ? list.GridHeadings()->CurrentColumnNumber(1) : -1;
    const int32_t column = found >= 0 ? found : 1;
    return SavedLinesAsUTF16WithMark(
        list.Count(),
        [&](int32_t i, std::u16string& block) {
            drawgrid_data_rec cell;
            // Grid rows count from 1, so line i is asked for as row i + 1.
            int32_t row = i + 1;
            list.DrawgridDataRec(column, row, cell, list.BaseGridKind);
            block += cell.kwicker_text;
            // Returning true keeps every line, so the saved text has one block for each line in
            // the list.
            return true;
        },
        fname);
}

void T_WholeKwickerHolder::UpdateSettingsFromTextbuf(int32_t reason) {
    TCorvaneholder::UpdateSettingsFromTextbuf(reason);
    // Only this reason reloads fSettings and refreshes the collocate settings; the steps after the
    // if run for every reason.
    if (reason == kConcSettingsReason) {
        GetConcSaveRec(fSettings);
        fCollocateList->CollocateSettings.setting_of_showing_percentage =
            static_cast<bool>(fSettings.show_percents_not_raw_numbers);
        fCollocateList->CollocateSettings.setting_of_spans = CollocSpan(fSettings.colloc_horizons);
        // Tags are refreshed only when the lines hold tag-file data and no saved tags exist yet.
        if (fDadezidanceList->fHasTagFileData && fArrayOfSavedTags.empty()) TryToUpdateTags();
    }
    ApplyDefaultColumns(*fDadezidanceList->GridHeadings());
    TConcSettingsRec32 buffer;
    GetConcSaveRec(buffer);
    // The plot order is read from a fresh copy of the saved settings, not from fSettings, so it
    // follows the store even when the reason was not the concordance one.
    plot_options.FilesFirst = static_cast<bool>(buffer.plotFilesBeforeSWs);
    textsett_rec32 t;
    GetTextSettings(t);
    SetTextSettings_Language(t.language_info);
}

void T_WholeKwickerHolder::WriteSettingsToLog(bool success, const std::u16string& text) {
    // Writes only while a log is kept; a text of "loaded" with success gives "Settings: loaded
    // success: True".
    if (keeping_log)
        AddToLogFile(u"Settings" + Format(u": %s success: %s", {text, success ? u"True" : u"False"}));
}

// ---- what the dadezidance list asks ----

std::u16string T_WholeKwickerHolder::SearchWord(int32_t i) {
    // An index out of range, -1 included, gives an empty string instead of reading past the list.
    if (i < 0 || i >= fSWs->Count()) return {};
    TSearch_word_format_rec rec;
    fSWs->GetSWR(i, rec);
    return rec.typed_in_text;
}

TCVWordList* T_WholeKwickerHolder::ReferenceWordList() {
    // Null while no reference wordlist has been loaded, or after a load failed.
    return fReferenceCorpusWordlist ? fReferenceCorpusWordlist->fWLWords.get() : nullptr;
}

bool T_WholeKwickerHolder::AtLeastOneTextFileInPlace() {
    // The texts on disk are counted only while the answer is unknown; after that the cached answer
    // is returned without checking again.
    if (fAtLeastOneTextFileInPlace == quem_sabe)
        fAtLeastOneTextFileInPlace = fTextFilesWithSearchWord->CountFilesStillExisting() > 0 ? verdadeiro : falso;
    return fAtLeastOneTextFileInPlace == verdadeiro;
}

bool T_WholeKwickerHolder::ReadOneLine(TDadezidanceEntry& line, const TOneLineWindow& window) {
    // A window whose text row has no entry reads nothing and returns false.
    TKwickerFilenameEntry* text = fTextFilesWithSearchWord->Entry(window.text_row);
    if (!text) return false;
    TChosenFileDetailsFullRec file;
    text->DataAsChosenFileRec(file);
    return ReadOneKwickerLine(*this, fSWs.get(), file, TextTagHandler, line, window);
}

// ---- the run ----

bool T_WholeKwickerHolder::MakeDadezidance(
    TSharedChosenFilesClass& Files, TSearchWordItems& SearchWords,
    const TCVBaseLemmaMatchCapableList::TDuplicatesProgress& OnRemoveDuplicatesProgress,
    const TKwickerShowIndividualProgress& OnIndividualProgress, TContextWordItems* ContextWords,
    TExclusionWordItems* ExclusionWords, TTagContextWordItems* TagContextWords, int32_t BatchNumber,
    int32_t& ConvertedCount, list_type ListType, uint8_t BatchMode, bool SkipPlot) {
    // Clears the failure text and the error filename, so a problem shown at the end belongs to
    // this run only.
    Global_FailureMessage.clear();
    error_filename.clear();
    Global_Busy_Dont_Show_Data = true;
    StartTiming();
    SetTimesEndOfTextHeaderCut(0);
    // Counts the texts converted to UTF-16 during this run, starting again from zero.
    ConvertedCount = 0;
    panic_mode = panic_no_panic;
    Global_batch_mode = static_cast<TBatchMode>(BatchMode);
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
    const int32_t n = Files.FileCount();
    if (keeping_log) AddToLogFile(Format(u"processing %.0n files", {static_cast<double>(n)}));
    // No chosen texts makes the run fail at once, with the problem message at the end.
    bool ok = n > 0;
    bool stopped = false;
    if (ok) {
        NotFoundFilesForNotesList->Clear();
        fTextFilesWithoutSearchWord->Clear();
        dudfiles->Clear();
        GetConcSaveRec(fSettings);
        const uint32_t lcid = ftextsettings.language_info.lcid;
        if (ContextWords) ContextWords->fLCID = lcid;
        if (ExclusionWords) ExclusionWords->fLCID = lcid;
        SearchWords.fLCID = lcid;
        if (GlobalProgress)
            GlobalProgress->ProgressLongMessage(
                Format(u"dadezidancing %s", {SearchWords.AllTypedSearchWordsAsOne(true)}));
        // The search words are copied into fSWs before the engine is built, so the hit counters
        // and the words sought match this run.
        CopySearchWordItemsToFSWSEtc(SearchWords);
        if (TagContextWords) TagContextWords->fLCID = lcid;
        TSearchAndDoEngine engine(fDadezidanceList->OperatingInUnicode(), true, SearchWords.fLCID);
        MainFile.ListType = ListType;
        StartProcessUsingTextTagHandler();
        ResetListHeadings();
        fTotalTextsToProcess = n;
        fDadezidanceList->sw_limit_reached = false;
        fDadezidanceList->memory_limit_reached = false;
        fDadezidanceList->lines_at_memory_look = 0;
        fStepsShortOfMemory = 0;
        // Precomposed characters are required for a language with combining characters, or
        // whenever the text settings ask for them.
        const bool precomposed = LanguageHasCombiningCharacters(lcid) ||
                                 static_cast<bool>(ftextsettings.RequirePrecomposedCharacters);
        std::u16string label;
        // Up to four search words joined by ", ", then up to four context words joined by "-",
        // make the label used for progress and for the suggested filename.
        for (int32_t k = 0; k < std::min(kLabelWords, SearchWords.Count()); ++k) {
            TSearch_word_format_rec r;
            SearchWords.GetSWR(k, r);
            label = AddToListWithSeparatorIfNeeded(label, r.typed_in_text, u", ");
        }
        if (ContextWords)
            for (int32_t k = 0; k < std::min(kLabelWords, ContextWords->Count()); ++k) {
                TSearch_word_format_rec r;
                ContextWords->GetSWR(k, r);
                label = AddToListWithSeparatorIfNeeded(label, r.typed_in_text, u"-");
            }
        ShowShortProgress(Format(u"seeking %s", {u"\"" + label + u"\""}));
        // The suggested filename is the chosen files' own suggestion plus "_" and the label,
        // passed through AcceptableFilename.
        SuggestedFilename = AcceptableFilename(Files.SuggestedFilename() + u"_" + label);
        if (keeping_log) {
            AddToLogFile(u"First search-word: \"" + SearchWord(0) + u"\"");
            AddToLogFile(u"Hits" + Format(u": %d of %d wanted per search-word",
                                          {fDadezidanceList->Count(), fSettings.entries_wanted_per_sw}));
        }
        if (BatchMode >= 1) BatchProcedures.OnBatchFileNameAndMaxN(BatchProcedures.ZipShortFilename, u"creating", n);
        fDadezidanceList->fsearch_words_to_seek = SearchWords.SearchesPlannedCount();
        // Texts are read in order until one fails, a panic is raised, memory runs out, or every
        // search word has its wanted number of lines; texts after that point are not read and get
        // no hits.
        for (int32_t i = 0; i < n && panic_mode == panic_no_panic && !fDadezidanceList->memory_limit_reached &&
                            !fDadezidanceList->SearchWordLimitReached(fSettings.entries_wanted_per_sw);
             ++i) {
            const TChosenFileDetailsFullRec details = Files.GetFullFileDetails(i);
            const int32_t before = fDadezidanceList->Count();
            int32_t words = 0;
            uint8_t kind = 0, wanted = 0;
            ok = MadeOneFileDadezidance(i, n, -1, precomposed, details, OnIndividualProgress, engine, SearchWords,
                                        ContextWords, ExclusionWords, TagContextWords, ListType, words,
                                        ConvertedCount, kind, wanted);
            // A failing text ends the loop at once; no hits, words or kind are recorded for it.
            if (!ok) break;
            // A text's hits are the lines it added, found as the change in the line count.
            Files.SetHits(i, fDadezidanceList->Count() - before);
            Files.SetWords(i, words);
            Files.SetWanted(i, static_cast<TFileWantedType>(wanted));
            TFileContentsSet contents;
            // Only the first byte of the contents set carries the kind of text.
            contents.bits[0] = kind;
            Files.SetKindOfFile(i, contents);
        }
        // A stop ends the run at once: nothing is derived or sorted, and the
        // run is not a result.
        if (panic_mode >= panic_stop_asap) {
            stopped = true;
            ok = false;
        }
        // The lines made so far are kept.
        if (fDadezidanceList->memory_limit_reached) {
            // The memory message goes to the log and to the progress display; the lines already
            // made stay.
            const std::u16string message = NotEnoughMemoryToRun(kToolCaption);
            if (keeping_log) AddToLogFile(message);
            if (GlobalProgress) GlobalProgress->ShowError(message);
        }
        // In batch mode the derived lists are computed here, before the temporary directory is
        // zipped.
        if (ListType == lt_dadezidance_list && BatchMode >= 1 && !stopped) ComputeDerivedLists(SkipPlot);
        if (ListType == lt_dadezidance_list && BatchMode >= 1 && BatchProcedures.Zip_Too && !stopped)
            ok = BatchZipFromTempDir(u".cnc", BatchProcedures.ZipShortFilename, n) && ok;
    }
    Global_Busy_Dont_Show_Data = false;

    // Derived lists follow only a successful run of the main list type; a stop during them makes
    // the whole run fail.
    if (ok && ListType == lt_dadezidance_list) {
        ComputeDerivedLists(SkipPlot);
        if (panic_mode >= panic_stop_asap) {
            stopped = true;
            ok = false;
        }
    }
    if (ok && ListType == lt_dadezidance_list) {
        TDadezidanceList& list = *fDadezidanceList;
        TConcSettingsRec32 buffer;
        GetConcSaveRec(buffer);
        // A removal that memory refused keeps the lines it had not removed
        // (those it had marked are marked no more).
        const auto keep_the_rest = [&list] {
            // Clears the busy flag, packs away the lines already removed and unmarks the rest, so
            // the list is whole again after a bad_alloc in the middle of a step.
            list.SetListBusy(false);
            list.Pack();
            for (int32_t i = 0; i < list.Count(); ++i)
                if (list.EntryIsDeleted(i)) list.SetEntryDeleted(i, false);
        };
        // Stop words are checked against the lines only when a stoplist is in use and the settings
        // also ask for it on the search words.
        if (Using_Stoplist && static_cast<bool>(buffer.stoplist_on_sw_too))
            StepWithinMemory(TKwickerStep::stop_list, [&list] { list.CheckStops(); }, keep_the_rest);
        if (GetRemoveDuplicatesAutomatically(current_tool_var))
            StepWithinMemory(
                TKwickerStep::duplicates,
                [&] {
                    // Zap runs only after at least one duplicate was removed; none removed leaves
                    // the list untouched.
                    if (list.RemoveDuplicates(OnRemoveDuplicatesProgress) > 0) list.Zap(false);
                },
                keep_the_rest);
        if (GlobalProgress) GlobalProgress->ClearBarsOnly();
        ShowShortProgress(u"done");
        // Notes, saved tags, sorting and timing notes happen only in a simple-list run; batch runs
        // skip all of them.
        if (Global_batch_mode == simple_list) {
            list.ListModified.Include(mod_computation);
            StartStandardNotes(0, u"Dadezidance list",
                               Format(u"based on %.0n files", {static_cast<double>(n - dudfiles->Count())}));
            CopyTagFileTagsToArrayOfSavedTags();
            if (!fArrayOfSavedTags.empty()) {
                MainNotes().Add(Format(u"%d tags handled", {static_cast<int32_t>(fArrayOfSavedTags.size())}));
                SetMenuItemChecked(kColourTagsMenuItem, DataHasColourTags);
            }
            AddNotesOnSWResults();
            if (list.memory_limit_reached) MainNotes().Add(NotEnoughMemoryToRun(kToolCaption));
            // Each step that ran short of memory adds its own note, read from the bits that
            // StepWithinMemory set.
            for (int32_t k = 0; k < kKwickerSteps; ++k)
                if (ShortOfMemory(static_cast<TKwickerStep>(k)))
                    MainNotes().Add(KwickerStepShortOfMemoryNote(static_cast<TKwickerStep>(k)));
            fTextFilesWithoutSearchWord->SortAlphabetically();
            StartTiming();
            // Three sort keys come from the settings, the primary key first.
            list.Set3Sorts(fSettings.Treblesort[0], fSettings.Treblesort[1], fSettings.Treblesort[2]);
            list.SetSortDirectionsFromSettings();
            // A sort that memory refused leaves the lines in the order they
            // had.
            if (list.Count() > 0 &&
                !StepWithinMemory(TKwickerStep::sort, [&list] { list.DoASort(-1, 0, list.Count() - 1, false); },
                                  [] {}))
                MainNotes().Add(KwickerStepShortOfMemoryNote(TKwickerStep::sort));
            list.ToggleMainSortAscends();
            list.ToggleASortAscends(1);
            list.ToggleASortAscends(2);
            // The sort time covers the sort only, measured from the StartTiming just before it.
            Global_process_times[lt_sorting] = ElapsedTime(false);
            AddATimingNote(lt_dadezidance_list);
            AddATimingNote(lt_sorting);
            // Timings for the derived lists are noted only when those lists were computed, that
            // is, when fast minimal processing is off.
            if (!GetFastMinimalProcessing(current_tool_var)) {
                AddATimingNote(lt_collocate_list);
                AddATimingNote(lt_dadezidance_plot_list);
                AddATimingNote(lt_timeline_list);
            }
            if (GetPostProcessSaveFilenames()) CopyFilenameDetailsToNotepad(u"", false);
        }
        // A non-empty result in a numbered batch is saved under the first text's filename.
        if (list.Count() > 0 && BatchNumber > 0)
            BatchSaveToTempDir(fTextFilesWithSearchWord->GetFilename(0), BatchNumber, n);
    }
    // A stop reports nothing; any other failure shows a problem message and posts the global
    // failure text if one was set, or that problem message otherwise.
    if (!ok && !stopped) {
        // A list type beyond the name table gives an empty name in the message.
        const std::u16string kind_name = ListType < kListTypeCount ? list_type_as_string[ListType] : std::u16string();
        const std::u16string problem = Format(u"problem making %s in %s", {kind_name, error_filename});
        if (GlobalProgress) GlobalProgress->ShowError(problem);
        PostFailureToShell(Global_FailureMessage.empty() ? problem : Global_FailureMessage);
    }
    return ok;
}

bool T_WholeKwickerHolder::StepWithinMemory(TKwickerStep step, const std::function<void()>& run,
                                            const std::function<void()>& leave_out) {
    // Runs one step and catches only bad_alloc, which any other exception passes straight through;
    // on failure it calls leave_out, sets the step's bit and returns false, so step 2 sets bit
    // value 4.
    try {
        // The running marker is a local of the try block, so it ends both on a normal return and
        // when a throw unwinds.
        const TKwickerStepRunning running(step, CharactersToSaveOnDisk(fSettings));
        // Called inside the try, so a bad_alloc raised while preparing memory for the step is
        // handled just like one raised by the step itself.
        KwickerStepMemory(step, KwickerStepBytes(step, fDadezidanceList->Count()));
        run();
        return true;
    } catch (const std::bad_alloc&) {
        // What the step made goes, which gives the memory back.
        leave_out();
        fStepsShortOfMemory |= 1u << static_cast<int>(step);
        if (GlobalProgress) GlobalProgress->ClearBarsOnly();
        return false;
    }
}

void T_WholeKwickerHolder::ComputeDerivedLists(bool SkipPlot) {
    // All process times are zeroed and the timer restarted, so each time recorded below is what
    // passed since the step before it.
    std::fill(std::begin(Global_process_times), std::end(Global_process_times), TDateTime{0});
    ElapsedTime(true);
    // Fast minimal processing computes no derived lists; their times stay at zero.
    if (GetFastMinimalProcessing(current_tool_var)) return;
    // A stop asked for meanwhile leaves the lists still to come undone.
    const auto stopped = [] { return panic_mode >= panic_stop_asap; };
    // A list that memory refused is left empty and unflagged, as one never
    // computed; the lists after it are still tried.
    StepWithinMemory(TKwickerStep::collocates, [this] { ComputeCollocates(); },
                     [this] {
                         fCollocateList->ClearButNotGridHeadings();
                         work_done.Collocates_computed = false;
                     });
    Global_process_times[lt_collocate_list] = ElapsedTime(true);
    if (stopped()) return;
    // The clusters' pass over the lines counts the pattern words too.
    TPatternCounting patterns;
    StepWithinMemory(TKwickerStep::clusters, [&] { ComputeClusters(false, &patterns); },
                     [&] {
                         // Emptied on failure, so the pattern pass never reads half-counted data.
                         patterns = TPatternCounting{};
                         fClusterList->ClearButNotGridHeadings();
                         work_done.Clusters_computed = false;
                     });
    Global_process_times[lt_dadezidance_cluster_list] = ElapsedTime(true);
    if (stopped()) return;
    StepWithinMemory(TKwickerStep::patterns, [&] { ComputePatterns(&patterns); },
                     [&] {
                         patterns = TPatternCounting{};
                         fPatternsList->ClearButNotGridHeadings();
                         work_done.Patterns_computed = false;
                     });
    // Reset whether or not the steps succeeded, since nothing after the pattern pass reads the
    // counts.
    patterns = TPatternCounting{};
    Global_process_times[lt_dadezidance_pattern_list] = ElapsedTime(true);
    if (stopped()) return;
    // With SkipPlot the plot list is neither computed nor timed, and no stop check follows it.
    if (!SkipPlot) {
        StepWithinMemory(TKwickerStep::plots, [this] { ComputePlot(false); },
                         [this] {
                             fConcPlotList->ClearButNotGridHeadings();
                             fConcPlotList->OverallPlotEntry->Clear();
                             work_done.Plot_computed = false;
                         });
        Global_process_times[lt_dadezidance_plot_list] = ElapsedTime(true);
        if (stopped()) return;
    }
    StepWithinMemory(TKwickerStep::timeline, [this] { ComputeTimeline(); },
                     [this] {
                         fTimeLineList->ClearButNotGridHeadings();
                         fTimeLineList->OverallTimeLineEntry->Clear();
                         work_done.Timeline_computed = false;
                     });
    Global_process_times[lt_timeline_list] = ElapsedTime(true);
}

bool T_WholeKwickerHolder::MadeOneFileDadezidance(
    int32_t i, int32_t n, int32_t OneSearchWordIndex, bool RequirePrecomposed,
    const TChosenFileDetailsFullRec& FileDetails, const TKwickerShowIndividualProgress& OnIndividualProgress,
    TSearchAndDoEngine& Engine, TSearchWordItems& SearchWords, TContextWordItems* ContextWords,
    TExclusionWordItems* ExclusionWords, TTagContextWordItems* TagContextWords, list_type ListType, int32_t& Words,
    int32_t& ConvertedCount, uint8_t& Kind, uint8_t& Wanted) {
    (void)ListType;
    // Reads one text and adds its lines, giving the text's word count, kind and wanted flag
    // through the out parameters; a dud, an empty or unreadable text, or a memory stop returns
    // true so the run goes on, and only a real failure returns false.
    TDadezidanceList& list = *fDadezidanceList;
    const std::u16string full_name = FolderWithDelimiter(FileDetails.Path) + FileDetails.basics.ShortFileName;
    if (keeping_log) {
        AddToLogFile(u"Folder" + std::u16string(u": ") + FileDetails.Path);
        AddToLogFile(u"Filename" + std::u16string(u": ") + FileDetails.basics.ShortFileName);
        AddToLogFile(u"Hits" + Format(u": %d of %d wanted per search-word",
                                      {list.Count(), fSettings.entries_wanted_per_sw}));
    }
    TKwickerFilenamelist& texts = *fTextFilesWithSearchWord;
    // The text is added before reading so lines made from it can refer to its row; it is taken out
    // again below if it gave no line.
    TKwickerFilenameEntry* entry = TKwickerFilenameEntry::Create(texts, texts.Count(), FileDetails);
    texts.Add(entry);
    const int32_t before = list.Count();
    if (GlobalProgress) {
        // Memory is shown every sixteenth text, at i = 15, 31, 47 and so on.
        if ((i & 15) == 15) GlobalProgress->Memory();
        GlobalProgress->RunningWords(fSettings.run_words_processed);
        GlobalProgress->ThisPercent(0);
        // std::max(1, n) keeps the overall percent from dividing by zero.
        GlobalProgress->OverallPercent(PercentOf(i, std::max(1, n)));
    }
    Words = 0;
    // These defaults stand for a text that is never read through, so the chosen-files list then
    // gets a plain, wanted text.
    Kind = kPlainText;
    Wanted = kWanted;
    bool ok = true;
    bool refused = false;
    bool converted = false;
    std::u16string skipped_because;
    LastTextSkippedAs.clear();
    try {
        // The loop goes round again only after a successful conversion to UTF-16; each pass builds
        // a fresh reader for the text.
        for (;;) {
            TKwickerBufferProcessor reader(this, i == 0, OnIndividualProgress, &SearchWords, ContextWords,
                                           ExclusionWords, TagContextWords, &Engine, lt_dadezidance_list,
                                           RequirePrecomposed, OneSearchWordIndex >= 0, FileDetails, TextTagHandler);
            // The random source is handed to the reader only when one is set.
            if (Random) reader.fRandom = [this](uint32_t range) { return Random(range); };
            // Reset before reading on each pass; a value of true afterwards means the host agreed
            // to convert the text.
            reader.PleaseConvertTheFileToUnicode = false;
            const bool set_up = reader.SetupTheBuffer();
            ok = set_up && reader.ReadAndProcess(n);
            if (ok) {
                const TFileHandledRec& info = reader.FileHandledInfo;
                Words = GlobalOneFilesStats.number[word_stats];
                // A zipped text is marked as zipped whatever its encoding; a Unicode buffer counts
                // as UTF-16 only when it was not converted while being read.
                if (FileDetails.basics.Zip_Num > 0)
                    Kind = kZippedText;
                else if (reader.BufferIsUnicode() && !static_cast<bool>(info.Had_to_convert_to_unicode))
                    Kind = kUTF16Text;
                Wanted = static_cast<bool>(info.ThisFileNotWanted) ? kNotWanted : kWanted;
                entry->fData.base.words_in_source_file = Words;
                entry->SetHits(list.Count() - before);
                // Running words are added only for a text that was read through.
                fSettings.run_words_processed += Words;
                break;
            }
            // A text too large to place its lines: a dud, the run goes on.
            if (!reader.RefusalMessage.empty()) {
                if (GlobalProgress) GlobalProgress->ShowError(reader.RefusalMessage);
                skipped_because = reader.RefusalMessage;
                LastTextSkippedAs = u"too large";
                break;
            }
            // An empty text: a dud as well.
            if (!set_up) {
                skipped_because = LastTextSkippedAs = u"empty";
                break;
            }
            // The host agreed to convert the text on disk: once, and only a
            // successful conversion is read again.
            if (reader.PleaseConvertTheFileToUnicode && !converted) {
                converted = true;
                // A failed conversion ends the loop with ok false, so the text counts as a
                // failure.
                if (ConvertATextFileAnsiToUTF16(full_name, list.fLCID)) {
                    ++ConvertedCount;
                    ok = true;
                    continue;
                }
            }
            break;
        }
    } catch (const ETextChanged&) {
        // Met before any line of the text was made.
        skipped_because = LastTextSkippedAs = kTextChangedReason;
    } catch (const EStreamError&) {
        // A text that cannot be opened or read: a dud as well.
        skipped_because = ExceptionText(std::current_exception());
        LastTextSkippedAs = u"unreadable";
    } catch (const std::bad_alloc&) {
        // Memory refused at any step of the text ends the search as the
        // memory guard does: the lines made so far are the result.
        list.memory_limit_reached = true;
        // ok is set so the caller's loop ends on the memory flag rather than treating the text as
        // a failure.
        ok = true;
    } catch (...) {
        // Any other exception makes the text a failure, reported with a bug report below.
        ok = false;
    }
    // A skipped text is never a failure: it becomes a dud, is reported to the shell, and the run
    // goes on.
    if (!skipped_because.empty()) {
        refused = true;
        ok = true;
        dudfiles->Add(full_name);
        if (fOnDudFile) fOnDudFile(FileDetails);
        PostSkippedTextToShell(full_name, skipped_because);
    }
    if (!ok) {
        error_filename = FileDetails.basics.ShortFileName;
        // The failure text joins the full name and a bug report; MakeDadezidance posts it at the
        // end of the run.
        Global_FailureMessage = full_name + u": " + BugReportText();
        if (!Global_run_without_error_messages) StoppedWhenProcessingX(0, Global_FailureMessage);
    }
    // A text that gave no new line leaves the text list; only a wanted text that was not refused
    // goes to the unused list.
    if (list.Count() == before) {
        if (Wanted == kWanted && !refused) {
            TUnusedFileRec rec;
            rec.old.Juliandate = FileDetails.basics.TextualDateAndTime;
            rec.old.wordcount = Words;
            rec.filename = full_name;
            fTextFilesWithoutSearchWord->Add(std::move(rec));
            // Only the first five short names are kept for the notes.
            if (NotFoundFilesForNotesList->Count() < kNotFoundNamesNoted)
                NotFoundFilesForNotesList->Add(FileDetails.basics.ShortFileName);
        }
        const int32_t row = texts.Count() - 1;
        // Removed only while it is still the last entry, so no other text's row shifts.
        if (row >= 0 && texts.Entry(row) == entry) texts.Remove(row);
    }
    if (ListType == lt_dadezidance_list && Global_batch_mode == one_batchfile_holding_individual_data) {
        // When each text is its own batch result, the running word count restarts, the lines are
        // saved per text, and the lines and hits are cleared afterwards.
        fSettings.run_words_processed = 0;
        if (list.Count() > before) {
            // Numbered by the batch's count of saved results, not the text's place.
            const int32_t counter = ++BatchProcedures.files_saved;
            StartStandardNotes(counter, u"Dadezidance list", FileDetails.basics.ShortFileName);
            // A text that failed stays failed.
            ok = BatchSaveToTempDir(FileDetails.basics.ShortFileName, counter, n) && ok;
        }
        fSWs->ClearHits();
        list.ClearButNotGridHeadings();
    }
    return ok;
}

// ---- helpers ----

void T_WholeKwickerHolder::CopySearchWordItemsToFSWSEtc(TSearchWordItems& items) {
    // The settings are copied before Clear and the words after it, so every word is added under
    // this run's locale, slash splitting and tag rules.
    fSWs->ignore_tags = items.ignore_tags;
    fSWs->fLCID = items.fLCID;
    fSWs->fSplitting_at_slashes = items.fSplitting_at_slashes;
    fSWs->Clear();
    fSWs->fFrom_a_file = items.fFrom_a_file;
    // A stop ends the copy as it ends the search; the run then reads no text.
    for (int32_t k = 0; k < items.Count() && panic_mode < panic_stop_asap; ++k) {
        TSearch_word_format_rec r;
        items.GetSWR(k, r);
        // A word with the same typed text is skipped, so each word appears only once.
        if (fSWs->TypeInIndexOf(r.typed_in_text) >= 0) continue;
        TIntegerDynArray added;
        fSWs->AddedSearchWords(r.typed_in_text, added);
    }
    const int32_t planned = items.SearchesPlannedCount();
    fDadezidanceList->fsearch_words_to_seek = planned;
    // A negative planned count is treated as zero; the counters only grow, never shrink.
    const size_t words = static_cast<size_t>(std::max(0, planned));
    if (fDadezidanceList->sws_found_counter.size() < words) fDadezidanceList->sws_found_counter.resize(words, 0);
}

bool T_WholeKwickerHolder::CopyFilenamesToChosenTexts(TSharedChosenFilesClass& files) {
    // Replaces the chosen texts with this result's texts; returns true only if at least one was
    // added and none was missing or refused, so three texts with one gone from disk give false
    // even though two are added.
    files.ClearThem();
    bool all = true;
    for (int32_t i = 0; i < fTextFilesWithSearchWord->Count(); ++i) {
        const std::u16string name = fTextFilesWithSearchWord->GetFilename(i);
        if (!DriveAndFileExist(name) || !files.ToolAddAFile(name)) all = false;
    }
    return files.FileCount() > 0 && all;
}

void T_WholeKwickerHolder::CopyTagFileTagsToArrayOfSavedTags() {
    // Rebuilds the saved tags from the tag handler; with no handler the list stays empty and no
    // colour tags are flagged.
    DataHasColourTags = false;
    fArrayOfSavedTags.clear();
    if (!TextTagHandler) return;
    TMyCanvasColourRecAndTypeface defaults;
    GetWordHandlingColourRecAndTypefaceDEFAULT(GetTMSOfficeStyle(), wh_tags, defaults);
    const TColor text = defaults.colourset.colours[tct_text];
    const TColor background = defaults.colourset.colours[tct_background];
    for (const TextTagRec& t : TextTagHandler->ArrayOfTagfileTags) {
        fArrayOfSavedTags.push_back({t.FromSwapFile, false});
        // A tag counts as coloured when either its foreground or its background differs from the
        // default tag colours of the current style.
        if (t.FromSwapFile.foreground_colour != static_cast<int32_t>(text) ||
            t.FromSwapFile.background_colour != static_cast<int32_t>(background))
            DataHasColourTags = true;
    }
    // Scanned last, so the media flag and the tag-string-only tags follow the new list.
    ScanSavedTags();
}

void T_WholeKwickerHolder::ScanSavedTags() {
    HasMediaTags = false;
    fDadezidanceList->tag_string_only_on.clear();
    fDadezidanceList->tag_string_only_off.clear();
    // When several tags are marked for tag-string-only display, the last on-tag and the last
    // off-tag found are kept.
    for (const TVisibleTagRec& v : fArrayOfSavedTags) {
        if (v.stored.isMediaTag) HasMediaTags = true;
        if (!v.stored.added.isTagForTagStringOnlyDisplay) continue;
        if (v.stored.tag_type == on_tag) fDadezidanceList->tag_string_only_on = v.stored.tag;
        if (v.stored.tag_type == off_tag) fDadezidanceList->tag_string_only_off = v.stored.tag;
    }
}

bool T_WholeKwickerHolder::TryToUpdateTags() {
    // No handler, or no tag-file tags, leaves everything as it is and returns false.
    if (!TextTagHandler || TextTagHandler->ArrayOfTagfileTags.empty()) return false;
    CopyTagFileTagsToArrayOfSavedTags();
    fDadezidanceList->ChangeTagColours(TextTagHandler->ArrayOfTagfileTags.data(),
                                       static_cast<int32_t>(TextTagHandler->ArrayOfTagfileTags.size()));
    return true;
}

bool T_WholeKwickerHolder::ToggleHidetags(int32_t menu_tag) {
    // Returns true when the option has just been added and false when it has just been removed.
    auto flip_hide = [this](THideOptions o) {
        if (fSettings.hideOptions.Contains(o)) {
            fSettings.hideOptions.Exclude(o);
            return false;
        }
        fSettings.hideOptions.Include(o);
        return true;
    };
    bool state = false;
    // Any other menu item changes no option and ends up unchecked.
    switch (menu_tag) {
        case 100:
            state = !fSettings.conc_display_setting.Contains(conc_hide_tag_file_tags);
            if (state)
                fSettings.conc_display_setting.Include(conc_hide_tag_file_tags);
            else
                fSettings.conc_display_setting.Exclude(conc_hide_tag_file_tags);
            break;
        case 117: state = flip_hide(hide_empty_tags); break;
        case 118: state = flip_hide(hide_sentence_tags); break;
        case 119: state = flip_hide(hide_paragraph_tags); break;
        case 120: state = flip_hide(hide_heading_tags); break;
        case 121: state = flip_hide(hide_section_tags); break;
        default: break;
    }
    SetMenuItemChecked(menu_tag, state);
    // Both option sets are saved back, whichever of them changed.
    SetConcSaveRecHideOptions(fSettings.hideOptions);
    SetConcSaveRecDisplayOptions(fSettings.conc_display_setting);
    return state;
}

bool T_WholeKwickerHolder::ToggleSentenceOnly(TConc_display_possibilities option) {
    // Flips a single display option and saves the set; the result is true when the option is now
    // on.
    const bool state = !fSettings.conc_display_setting.Contains(option);
    if (state)
        fSettings.conc_display_setting.Include(option);
    else
        fSettings.conc_display_setting.Exclude(option);
    SetConcSaveRecDisplayOptions(fSettings.conc_display_setting);
    return state;
}

bool T_WholeKwickerHolder::LoadedAReferenceCorpusWordlist(const std::u16string& file) {
    // The wordlist is read into a new holder first, so a failed read leaves no half-read list; a
    // failure also drops any reference list loaded earlier.
    auto holder = std::make_unique<T_WholeWordlistHolder>(static_cast<list_type>(0), fOnGetCentreOfMainForm,
                                                          TOnMainListEntriesKnown{}, TOnFileInformation{}, false,
                                                          false, TextTagHandler, TextTranslateTagHandler);
    bool read = false;
    try {
        // Any exception while reading counts as a failed read.
        read = holder->ReadWholeFromFile(file, tt_wordlist);
    } catch (...) {
        read = false;
    }
    if (!read) {
        fReferenceCorpusWordlist.reset();
        return false;
    }
    fReferenceCorpusWordlist = std::move(holder);
    ReferenceCorpusWordlistFilename = file;
    // Sorted alphabetically before the rank orders are computed; the result is that computation's,
    // and the list stays loaded even when it reports false.
    fReferenceCorpusWordlist->fWLWords->SortAlphabeticallyAscending();
    return fReferenceCorpusWordlist->ComputedRankOrdersOfWords();
}

void T_WholeKwickerHolder::SearchWordAsFound(const TDadezidanceEntry& line, const TSearch_word_format_rec& word,
                                             std::u16string& text) {
    const TKwickerEntryRecHeld& b = line.fData.base;
    // The text of the line itself is used only when the hit has a start, no lemma list is in use,
    // the typed form differs from the search form and the search form holds a letter or digit;
    // otherwise the search text is used.
    if (b.sw_starts > 0 && !Using_Lemmalist && word.typed_in_text != word.search_text &&
        ContainsAlphanumCharacter(word.search_text)) {
        // A finish before the start is raised to the start, so the range always covers at least
        // the start position.
        text = line.TextBetween(b.sw_starts, std::max<int32_t>(b.sw_finishes, b.sw_starts));
    } else {
        text = word.search_text;
    }
    // Markup between angle brackets is removed from either result.
    text = WithoutMarkup(text, u'<', u'>', INT32_MAX);
}

void T_WholeKwickerHolder::GetSearchWordHitCounts(std::vector<int32_t>& counts) const {
    // Copies the counters, one for each search-word index.
    counts = fDadezidanceList->sws_found_counter;
}

bool T_WholeKwickerHolder::PassesCollocateScriptFilter(const TCollocateScriptSettings& filter,
                                                       const std::u16string& word, int32_t frequency,
                                                       int32_t texts) {
    const int32_t length = static_cast<int32_t>(word.size());
    // All bounds are inclusive and any panic fails the filter; with minimum length 3 and maximum
    // 10, a word of three letters passes.
    return panic_mode == panic_no_panic && filter.min_wordlength <= length && length <= filter.max_wordlength &&
           filter.min_wordfreq <= frequency && frequency <= filter.max_wordfreq && filter.min_N_Files <= texts &&
           texts <= filter.max_N_files;
}

void T_WholeKwickerHolder::LoadCollocateStopList() {
    // The setting follows the wish for a stoplist even when loading is skipped; the file is loaded
    // only while the global flag is unset, and the flag is set only on a nonzero result.
    const bool wanted = GetLemmaMatchStopWanted(current_tool_var, as_stop);
    fSettings.collocates_use_stoplist = wanted;
    if (!wanted || Global_stopLemmaMatchLoaded[as_stop]) return;
    const std::u16string file = GetLemmaMatchStopFilename(current_tool_var, as_stop);
    if (LoadedOne(static_cast<uint8_t>(current_tool_var), file.c_str(), static_cast<uint8_t>(as_stop), {}, {},
                  ftextsettings.language_info.lcid) != 0)
        Global_stopLemmaMatchLoaded[as_stop] = true;
}

}  // namespace cv
