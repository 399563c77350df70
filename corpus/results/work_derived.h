// Unit work_derived: the base of every tool's whole-results object.
//
// A holder keeps what every run of a tool shares: the text settings of the
// run, its notes, the list of its result lists (not owned), the copy of the
// results-file head, the extra-stuff block, the tag handlers handed in (not
// owned) and the events through which it talks to its owner.
//
// A results file is the 57-byte head, the extra-stuff block (464 bytes, then
// the parent file name as a counted UTF-16 string) and the tool's body:
//   offset 0    head (TCheckSignature); byte 56 is 9 when the block follows
//   offset 57   the block's fixed part (version at 57, main_list_count at 113)
//   offset 521  parent_filename: int32 count n, n UTF-16 units
//   525 + 2n    the tool's body
// Blocks of a version below 18 are 464 + 20 bytes with no parent file name; a
// file without the mark at byte 56 has no block (version 0). A save stores
// version 18, the layout it writes, whatever version was read; versions above
// 18 are read as that layout.
//
// Saving goes through a temporary file beside the target, so a failed save
// leaves the previous results as they were. Sources: work_derived.cpp (the
// holder), work_derived_extrastuff.cpp (the head, the block and the settings
// blocks), work_derived_notes.cpp (the notes of a run).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "corpus/input/ReaderHolderLink.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Lists.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/file_handled_records.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/general_plotU.h"
#include "runtime/records/list_types.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {

class TGridHeaderList;
class TSharedChosenFilesClass;
class TStrings;
class TTextTagHandler;
class TTagsToTranslateList;

// ---- the extra-stuff block ----

// The layout every save writes, and the version it stores; later versions
// are read as this layout.
inline constexpr int32_t kExtraStuffLayoutVersion = 18;
inline constexpr size_t kExtraStuffStoredSize = 464;
inline constexpr size_t kExtraStuffOldTailSize = 20;  // after the 464 bytes below version 18
inline constexpr uint8_t kExtraStuffMark = 9;         // head byte 56: the block follows
inline constexpr size_t kExtraStuffMarkOffset = 56;
inline constexpr int32_t kParentFilenameLimit = 5000;  // UTF-16 units
inline constexpr size_t kColourBlockSize = 192;
inline constexpr int32_t kKWSettingsMinVersion = 7;

#pragma pack(push, 1)
struct TCorvaneHolderExtraStuffStored {
    int32_t CorvaneHolderVersion = 0;
    TStoredBoolean spare_Bools[52];  // written back as read
    int32_t main_list_count = 0;
    int32_t Saved_RelativeEntropyBasis = 0;
    int32_t spare_integers[24] = {};
    float spare_singles[26] = {};
    double spare_doubles[25] = {};
};
#pragma pack(pop)
static_assert(sizeof(TCorvaneHolderExtraStuffStored) == kExtraStuffStoredSize);
static_assert(offsetof(TCorvaneHolderExtraStuffStored, spare_Bools) == 4);
static_assert(offsetof(TCorvaneHolderExtraStuffStored, main_list_count) == 56);
static_assert(offsetof(TCorvaneHolderExtraStuffStored, Saved_RelativeEntropyBasis) == 60);
static_assert(offsetof(TCorvaneHolderExtraStuffStored, spare_integers) == 64);
static_assert(offsetof(TCorvaneHolderExtraStuffStored, spare_singles) == 160);
static_assert(offsetof(TCorvaneHolderExtraStuffStored, spare_doubles) == 264);

// The block: its stored part and two fields kept in memory only.
struct TCorvaneHolderExtraStuff : TCorvaneHolderExtraStuffStored {
    std::u16string parent_filename;  // stored after the 464 bytes (version 18 on)
    int32_t spare_extra = 0;         // never stored
};

class TCorvaneHolderExtraStuffHolder : public TObject {
public:
    TCorvaneHolderExtraStuff data;  // all zero at creation

    int32_t MainListCount() const { return data.main_list_count; }
    void SetMainListCount(int32_t n) { data.main_list_count = n; }
    int32_t CorvaneHolderVersion() const { return data.CorvaneHolderVersion; }

    // Zeroes the block and reads the 464 bytes, then the parent file name
    // (version 18 on) or the 20 bytes of the older layout. False when any of
    // them cannot be read in full (a parent name whose count is damaged or
    // runs past the end too).
    virtual bool ReadFromStream(TStream& stream);
    // Writes the 464 bytes and, when they went, the parent file name; True
    // when both were written.
    virtual bool SaveToStream(TStream& stream);
};

// ---- the list of result lists ----

// The holder's result lists, not owned.
class TCVBaseListList : public TList {
public:
    // Hands the list the centre-of-form event and appends it.
    int32_t Add(TCVBaseDataClass* list, const TGetCentreOfMainFormEvent& event);
    // nil outside 0..Count-1.
    TCVBaseDataClass* Items(int32_t index) const;
};

// ---- the holder ----

using TOnFileInformation = std::function<void(const TChosenFileDetailsFullRec& D)>;
using TOnMainListEntriesKnown = std::function<void(int32_t entries)>;
using TShowProgressNOutOfandMessageProc =
    std::function<void(int32_t n, int32_t out_of, const hundredwidechar& msg)>;

// The answer of TryToGetClientHeightOrWidth.
struct TClientDimension {
    int32_t value = 0;
    bool ok = false;
};

class TCorvaneholder : public TCVBaseHolder, public TReaderHolderLink {
public:
    TCorvaneholder(const textsett_rec32& aTextSettings, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
                   TOnMainListEntriesKnown aOnMainListEntriesKnown, TOnFileInformation aOnDudFile,
                   bool aUsingStoplist, bool aUsingLemmalist, TTextTagHandler* aTextTagHandler,
                   TTagsToTranslateList* aTextTranslateTagHandler);
    // Marks data as busy (no view draws it) and frees what the holder owns;
    // the result lists stay alive.
    ~TCorvaneholder() override;

    // ---- fields ----
    TCheckSignature fCheck;  // copy of the results-file head
    uint8_t vestigial_spare[kColourBlockSize] = {};  // the colour block
    TtriBool fAtLeastOneTextFileInPlace = quem_sabe;
    TCVBaseLemmaMatchCapableList* fCVBaseFilenames = nullptr;  // not owned
    TFileHandledRec AllFileHandledInfo;
    int32_t fzips_added = 0;
    int32_t fTotalTextsToProcess = 0;
    textsett_rec32 ftextsettings;
    std::unique_ptr<TMyStreamableStringlist> fNotes;
    std::unique_ptr<TCorvaneHolderExtraStuffHolder> CorvaneExtraStuff;
    TOnFileInformation fOnDudFile;
    std::unique_ptr<TCVBaseListList> fCVBaseLists;
    TOnMainListEntriesKnown fOnMainListEntriesKnown;
    TGetCentreOfMainFormEvent fOnGetCentreOfMainForm;
    TTagsToTranslateList* TextTranslateTagHandler = nullptr;  // not owned
    TShowProgressNOutOfandMessageProc ShowProgressNOutOfandMessageProc;
    std::u16string SavedFilename, SuggestedFilename;
    TGeneralPlotSettings plot_settings;
    TTextTagHandler* TextTagHandler = nullptr;  // not owned
    std::unique_ptr<TStringList> dudfiles;
    std::u16string OneBatchFname;
    std::unique_ptr<TObject> ExcelFile;  // nothing in this system sets it
    TCVStored_File_rec MainFile;
    std::u16string error_filename, SourceTextFilename, ResultsToExcelFilename, last_batch_zip_Fullname;
    bool mixed_text_formats = false;
    bool NewTabsheetMade = false;
    bool Using_Stoplist = false, Using_Lemmalist = false;

    // ---- virtual operations, in slot order ----
    int32_t GetRelativeEntropyBasis() override;  // Saved_RelativeEntropyBasis
    virtual void AppendTextSettingsNotes();
    virtual void CopyUnicodeSettingFrom(TCorvaneholder* other);
    virtual list_type_set ModifiedListTypes();  // empty
    virtual void ResetListHeadings();
    // Clears ListModified of every list (nil entries skipped).
    virtual void ClearListsModified();
    virtual void RegisterResultLists();
    // Menu tags 219, 220, 221 and 223 checked as tag_treatment_displaying is
    // wltt_none, wltt_tags_as_prefix, wltt_tags_as_suffix, wltt_list_tags_only.
    virtual void CheckMenuItemsAfterLoadFromFile();
    virtual void ChangeAllToUnicode();
    // Notes "merged with <name> <date and time>" and then the other's notes.
    virtual bool MergeWith(TCorvaneholder* other, const std::u16string& name);
    // The main list type from the head; the extra-stuff block when the head
    // is marked; then OnMainListEntriesKnown with a main-list count above 0.
    virtual bool ReadWholeFromStream(TStream& stream);
    // Rewrites the head (written by StartSaveToFile) with its mark and writes
    // the extra-stuff block at the stream's position.
    virtual bool SaveToStream(TStream& stream);
    // Reads the head and checks it against CurrentSignature[tool] before
    // anything else; then ReadWholeFromStream. An error opening the file
    // (a missing file) passes on to the caller.
    virtual bool ReadWholeFromFile(const std::u16string& fname, tool_type tool);
    virtual bool SaveWholeListAsText(const std::u16string& fname);  // False
    // Written under SavedFileNameFor(fname) through a temporary file: False
    // (never an exception) when anything failed, and the previous file is
    // then untouched.
    virtual bool SaveToFile(const std::u16string& fname, int32_t height, int32_t width, int32_t dpi);
    // The name SaveToFile writes for fname: fname with the default extension
    // of the main list type appended when it has none, unless fname is
    // written as given (SavedUnderTheNameGiven).
    virtual std::u16string SavedFileNameFor(const std::u16string& fname);
    virtual bool AddToZipFile();  // False
    virtual void UpdateSearchReplaceFilenames();
    // Logging, the tags (reason 233), the plot and text settings from the buffer.
    virtual void UpdateSettingsFromTextbuf(int32_t reason);
    virtual void WriteSettingsToLog();
    // The settings with a run's success and its caller's name; the plain form
    // by default.
    virtual void WriteSettingsToLog(bool success, const std::u16string& caller);
    // The end of every reading of a holder's stream, whatever came of it: the
    // lists unmodified, the short progress message cleared, the settings
    // logged, the busy flag cleared. Answers ok.
    bool ReadingFinished(bool ok);
    // A holder's ReadWholeFromStream: the base part, then body (which reads
    // the rest); false when either fails or raises. A failed base part only
    // clears the busy flag; after the body comes ReadingFinished.
    bool ReadBaseThenBody(TStream& stream, const std::function<bool()>& body);

    // ---- properties ----
    const TCheckSignature& Check() const { return fCheck; }
    int32_t CheckDPI() const { return fCheck.screen_res; }
    void SetCheckDPI(int32_t v) { fCheck.screen_res = v; }
    int32_t CheckHeight() const { return fCheck.save_height; }
    void SetCheckHeight(int32_t v) { fCheck.save_height = v; }
    int32_t CheckWidth() const { return fCheck.save_width; }
    void SetCheckWidth(int32_t v) { fCheck.save_width = v; }
    TtriBool AtLeastOneTextFileInPlace() const { return fAtLeastOneTextFileInPlace; }
    void SetAtLeastOneTextFileInPlace(TtriBool v) { fAtLeastOneTextFileInPlace = v; }
    TCVBaseLemmaMatchCapableList* CVBaseFilenames() const { return fCVBaseFilenames; }
    void SetCVBaseFilenames(TCVBaseLemmaMatchCapableList* list) { fCVBaseFilenames = list; }
    int32_t ZipsAdded() const { return fzips_added; }
    int32_t TotalTextsToProcess() const { return fTotalTextsToProcess; }
    void SetTotalTextsToProcess(int32_t n) { fTotalTextsToProcess = n; }
    const textsett_rec32& TextSettings() const override { return ftextsettings; }
    // Copies the record; max_texts of 0 or less becomes 2,147,483,647.
    void SetTextSettings(const textsett_rec32& settings);
    const fixed_lang_details_rec32& TextSettings_Language() const { return ftextsettings.language_info; }
    // Copies the language record and hands its lcid to every result list.
    void SetTextSettings_Language(const fixed_lang_details_rec32& language);
    void SetTextSettingsMustUseUnicode(bool b) override { ftextsettings.must_use_Unicode = b; }
    void SetTextSettingsTagDisplay(TWordListTagTreatment v) { ftextsettings.tag_treatment_displaying = v; }
    TMyStreamableStringlist& MainNotes() const { return *fNotes; }
    TCVBaseListList& CVBaseLists() const { return *fCVBaseLists; }
    list_type_set ModifiedLists() { return ModifiedListTypes(); }
    int32_t RelativeEntropyBasis() { return GetRelativeEntropyBasis(); }
    void SetRelativeEntropyBasis(int32_t v) { CorvaneExtraStuff->data.Saved_RelativeEntropyBasis = v; }
    int32_t CorvaneHolderMainListCount() const { return CorvaneExtraStuff->MainListCount(); }
    void SetCorvaneHolderMainListCount(int32_t n) { CorvaneExtraStuff->SetMainListCount(n); }
    int32_t CorvaneHolderVersionNumber() const { return CorvaneExtraStuff->CorvaneHolderVersion(); }
    // Keeps the larger of the stored and the new version.
    void SetCorvaneHolderVersionNumber(int32_t v);
    // The block version by which the settings blocks are read: a version above
    // 18 stores the current layout.
    int32_t StoredLayoutVersion() const { return std::min(CorvaneHolderVersionNumber(), kExtraStuffLayoutVersion); }

    // ---- holder operations ----
    void SetCVBaseListsLCIDToTextSettingsLCID();
    bool SetProgressShowProc(TShowProgressNOutOfandMessageProc proc);
    void ClearMainFile();
    // The first text's formats; a later text that differs in any format flag
    // sets mixed_text_formats (size and ThisFileNotWanted are not compared).
    void UpdateAllFileHandledInfo(const TFileHandledRec& info, bool first);
    // Each zip archive among the names adds its file count less one to
    // TotalTextsToProcess.
    void CheckAllFnamesForZippedEntries(const TStrings& names);
    void CheckAllFnamesForZippedEntries(TSharedChosenFilesClass& files);
    // Tells the user that a text could not be read.
    void DudTextFile(const TChosenFileDetailsFullRec& D);
    // Logging and the tag lists from the settings buffer.
    void ReCheckTags();
    void StartProcessUsingTextTagHandler();
    // Capitalises the zero-terminated string in place by the text settings'
    // locale; answers its length.
    int32_t Capitalised(void* p, bool unicode);
    // ok when the head holds a stored height and width; value the stored one
    // (scaled from the writer's resolution to the screen's when screen_res
    // is negative), at most three quarters of available.
    void TryToGetClientHeightOrWidth(int32_t available, bool wantHeight, TClientDimension& res);
    // Only for a TStyledColumnListbox: sorts its lines on the integer after
    // the tab (byNumber) or the file name before it, and puts them back inside
    // one update. Answers whether box was such a list box.
    bool SortLemmaListShowing(TObject* box, bool byNumber, bool ascending);

    // ---- results file head and settings blocks ----
    // Writes the head at the stream's position (the position is kept for
    // SaveToStream); True when all 57 bytes went.
    bool StartSaveToFile(TStream& stream, const std::u16string& fname, int32_t height, int32_t width,
                         int32_t dpi);
    // Reads the head; True when 57 bytes came and the signature is the running tool's.
    bool StartReadFromStream(TStream& stream);
    void SaveAParentFilenameInExtraStuff(const std::u16string& name) {
        CorvaneExtraStuff->data.parent_filename = name;
    }
    const std::u16string& ExtraStuffParentFilename() const { return CorvaneExtraStuff->data.parent_filename; }
    bool SavedColours(TStream& stream);
    bool ReadColours(TStream& stream);
    // The text settings with language_info.is_32_version set.
    bool SavedTextSettings(TStream& stream);
    // Converts older layouts by the block version; the buffer's display font
    // replaces the stored one when both name the same lcid.
    bool ReadTextSettings(TStream& stream);
    // version_number raised to 7, max_wanted stored as minus its absolute
    // value (-1 for 0), is_32_version set; the changes stay in settings.
    bool KWSettingsSaved(TStream& stream, CV_keywords_settings_type32& settings);
    // The layout by the block version (older ones converted); max_wanted read
    // back as its absolute value.
    bool KWSettingsRead(TStream& stream, CV_keywords_settings_type32& settings);

    // ---- batch results (work_derived_batch.cpp) ----
    // Saves the results for text n (from 0) of max_n into the batch folder, or
    // into its sub-folder n div 512 when the batch uses sub-folders, under the
    // text's file name with the main list's default extension, made unique.
    // A saved result is recorded in BatchProcedures.BatchSavedResults (and in
    // BatchTempFileNames, when there is one, for sub-folders). False when the
    // folder cannot be made or the save failed.
    bool BatchSaveToTempDir(const std::u16string& fname, int32_t n, int32_t max_n);
    // Packs the recorded results whose names end in ext into the batch
    // archive(s); aBatchFName is the archive name pattern of sectioned packing
    // (BatchZipShortFilename). A result is deleted only once found in the
    // written archive with its size and CRC. False when an archive could not
    // be written; the results not confirmed then stay where they are.
    bool BatchZipFromTempDir(const std::u16string& ext, const std::u16string& aBatchFName, int32_t MaxToDo);

    // ---- notes of a run ----
    void StartStandardNotes(int32_t n, const std::u16string& title, const std::u16string& extra);
    void AddATimingNote(list_type t);
    void AddOneDuringMainComputationNote(const std::u16string& s);
    void AddOneLaterNote(const std::u16string& s);
    void AddNoteDetails(const TStrings& lines);
    void SelectingOrCuttingTextFiles(std::u16string& s);
    void FileInfoFilename(std::u16string& name);
    // Writes the file-information text (UTF-16 with a byte-order mark) and
    // hands it to the host's viewer. False when it could not be written.
    bool CopyFilenamesInfoToNotepad(const TStrings& names);
    // Writes text to the file-information file (name) and hands it to the
    // host's viewer; false when it could not be written.
    bool ShownAsFileInfo(TStringList& text, std::u16string& name);

private:
    int64_t fHeadPosition = 0;  // where StartSaveToFile wrote the head
};

// ---- unit routines ----

// sqrt(std_dev / (n - 1)) for the sentence, paragraph, heading and section
// entries and type_token100 (std_dev holds the sum of squared deviations);
// 0 when n is 1 or less.
void FinishStandardDeviations(TOne_text_stats_rec& stats);
// The cell record of the statistics list's file-name grid (zeroed first; left
// so while Global_Busy_Dont_Show_Data is set or list is no TCVStatsList): row 0
// the list's top row, column 0 its left-most column; a cell of a text that
// exists (list not busy) the text's full file name, its date and its file
// status (GetFileStatusOfAFile of the full name, network names as the settings
// say).
void AStatsFilenameDataRec(TCVBaseDataClass& list, int32_t column, int32_t row, drawgrid_data_rec& cell);
// Headings 2 to min(20, Count - 1) shown as the running tool's default columns say.
void ApplyDefaultColumns(TGridHeaderList& headings);
// The tool's first text column width from the settings: print units of the
// printer settings as pixels at 96 per inch.
int32_t BaseHeadingsPixelWidth(tool_type tool);
// The problem-and-recommendation dialog about a batch archive in sections.
void WarnTooManyFilesInZipfile(int32_t n);

// name with its extension (from the last dot after the last folder
// delimiter; none when there is no such dot) replaced by ext.
std::u16string ChangedFileExt(const std::u16string& name, const std::u16string& ext);
// Whether a save of name writes into what name stands for (or is refused
// for it) under the name as given, no extension added or changed: a
// character device, a named pipe, a socket or a block device, links
// followed, or whatever else SaveWritesIntoNode writes into.
bool SavedUnderTheNameGiven(const std::u16string& name);
// The folder followed by one delimiter ("/" added unless it ends with "/"
// or "\\"); an empty folder stays empty.
std::u16string FolderWithDelimiter(std::u16string folder);
// Saves lines as UTF-16 with a byte-order mark through a temporary file;
// false (any previous file kept, nothing under the name) when anything
// failed, the reason posted to the shell window: when memory was short (less
// than kTextSaveMemory left as the save starts, or refused while it writes)
// "Not enough memory to save NAME: not saved" (PostMemoryShortToShell),
// else as a failure (PostFailureToShell).
bool SavedAsUTF16WithMark(TStringList& lines, const std::u16string& file_name);
// The same for count lines made as they are written, each followed by CR LF
// (WriteLinesToStream: line(i, block) appends the i-th to block, or answers
// false when there is none): what the save holds does not grow with the
// file.
bool SavedLinesAsUTF16WithMark(int32_t count, const std::function<bool(int32_t, std::u16string&)>& line,
                               const std::u16string& file_name);
// What a text save wants of the memory left as it starts: its block of
// lines, the lines being made and the file's buffer, with room to spare.
inline constexpr uint64_t kTextSaveMemory = uint64_t{8} << 20;
// The text settings held in the settings buffer.
textsett_rec32 BufferTextSettings();

// ---- batch folders and archives ----

inline constexpr int32_t kBatchResultsPerFolder = 512;
// Above this many results each section of a batch gets its own archive.
inline constexpr int32_t kBatchSectionArchiveLimit = 65435;
inline constexpr std::u16string_view kBatchSubFolderSuffix = u"gFg7guj";

// The sub-folder k of a batch folder: "<k>gFg7guj".
std::u16string BatchSubFolderName(int32_t k);
// The result was saved into sub-folder k: its name holds a path delimiter, k,
// "gFg7guj" and a delimiter in a row.
bool BelongsToBatchSubFolder(std::u16string_view name, int32_t k);
// The archive name of section k: the pattern ("batch %s.zip" when empty) with
// "%s" as ext without its dots, ".zip" appended unless it ends so, and k
// appended after that when MaxToDo is above kBatchSectionArchiveLimit.
std::u16string BatchZipShortFilename(const std::u16string& aBatchFName, const std::u16string& ext, int32_t MaxToDo,
                                     int32_t k);

// The took-text of a timing note for an elapsed time in days; empty when the
// time is below 201 ms.
std::u16string TimingNoteTookText(TDateTime elapsed);

}  // namespace cv
