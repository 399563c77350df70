// The list of chosen source texts: plain files and entries inside zip
// archives, grouped by the folder they come from, with the folder paths kept
// once each, free notes and running totals; and its stream.
//
// Records. Each text is a TChosenFile_BaseRec held by a TChosenFileHolder,
// which owns the record's jump-to list (a holder made from a record copies the
// values of the record's list into a list of its own, so two holders never
// share one). A record's FolderData indexes the folders list (-1 before the
// folder is resolved). Sizes are 64-bit throughout.
//
// Totals. A text's size is never negative: a record with a negative size is
// refused, and so is one whose size the sum of the sizes cannot take. Every
// change of the total is checked: a total that is negative (read, or set by
// SetTotalBytes), too large to take an added size or smaller than the bytes
// taken off is recomputed from the texts.
//
// Look-ups. Folder paths are looked up ignoring case (Unicode case folding);
// FileIndex and AddIfNotInAlready compare size, folder path and name exactly.
// Both are answered from hash indexes kept beside the lists, so adding a text
// costs the same whatever the list holds. Delete keeps the records' index up
// to date; the whole-list removals and a read rebuild it once, at the next
// look-up.
//
// Sorting. The two wanted levels are compared in one comparison: level 0 in
// the direction asked, level 1 ascending. Equal keys end in no particular
// order. The file-name key compares case-folded names; the date key ranks
// later dates first (so an ascending sort runs from the newest text), with
// dates that are not numbers after all others.
//
// Stream (little-endian): the 57-byte head (signature the shell tool's format
// number, save_height the list's version, type_of_data
// "CORVANE_CHOSEN_TEXTS_(<signature>)"), the 40-byte totals (version at least
// 2), an int32 count and per text the 64-byte record block (FolderData stored
// as -|FolderData| - 1, gap bytes and the reference slot zero), the name as a
// stored string and the jump-to list (count, sorted byte, int32 values); then
// the folders and the notes, each an int32 count of UTF-16 units followed by
// the lines, every line ended by CR LF. Older layouts (49-byte records,
// 16-byte totals, 8-bit folder text when the totals' version is 0) are read
// and converted. A foreign head, a truncated stream or a count that the bytes
// left cannot hold fails the read.
//
// Every long loop yields (MyYieldProcess) once per step; the whole-list loops
// end early when StopCollecting clears Processing_Files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/StringLists.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/stored_file_head.h"

namespace cv {

class TPeruseDir;

enum TChosenFileSort_type : uint8_t {
    chosen_caminho,           // folder, in the order folders were first added
    chosen_nome_arquivo,      // file name, ignoring case
    chosen_tamanho,           // size
    chosen_palavras,          // word count
    chosen_tipo_de_arquivo,   // content kind
    chosen_randomico,         // random order (as level 1: like chosen_whether_unwanted)
    chosen_data_textual,      // date, later first
    chosen_whether_unwanted,  // the Wanted byte
};
using TChosenFileStage = std::array<TChosenFileSort_type, 3>;
using TSortWantedType = std::array<bool, 3>;

struct TChosenDirRec {
    bool brand_new = false;  // the folder was not yet in the list
    int32_t index = -1;
};

using TZipDoneReadingEvent = std::function<void(int32_t zips_handled)>;
using TFoundDirEvent = std::function<void(const std::u16string& DirName)>;

// Where the name part of a full name begins: after its last "/" or "\".
size_t NameStart(std::u16string_view name);
// The folder part of a full name without its trailing delimiter ("/" for a
// name in the root); "" for a name without a folder.
std::u16string FolderPartOf(std::u16string_view name);

// The bytes of the stream head text and of an empty list.
inline constexpr char kChosenTextsHeadFormat[] = "CORVANE_CHOSEN_TEXTS_(%d)";
inline constexpr int64_t kEmptyChosenTextsStreamSize = 109;

// One text.
class TChosenFileHolder {
public:
    // Takes rec; the jump-to values of rec's list, if any, are copied into
    // the holder's own list.
    explicit TChosenFileHolder(TChosenFile_BaseRec rec);
    TChosenFileHolder(const TChosenFileHolder&) = delete;
    TChosenFileHolder& operator=(const TChosenFileHolder&) = delete;

    TCVLongintList& JumpTo() { return jump_to_; }

    // One entry of the stream; the entry's own layout decides, AVersion is
    // passed on only. Reading replaces the record and the jump-to list.
    bool ReadFromStream(TStream& stream, int32_t AVersion);
    // Raises the record's version to at least 2 (kept in memory).
    bool SaveToStream(TStream& stream, int32_t AVersion);

    TChosenFile_BaseRec data;  // data.jump_to is jump_to_

private:
    TCVLongintList jump_to_;  // in the holder itself: one allocation less per text
};

// The records in list order; owns its holders.
class TChosenFilesList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // Null for an index outside the list.
    TChosenFileHolder* Holder(int32_t index) const;
    void Add(std::unique_ptr<TChosenFileHolder> holder) { items_.push_back(std::move(holder)); }
    // Frees the holder; an index outside the list is ignored.
    void Delete(int32_t index);
    virtual void Clear() { items_.clear(); }
    virtual ~TChosenFilesList() = default;
    // Keeps, in order, the holders for which keep answers true; frees the others.
    void KeepOnly(const std::function<bool(const TChosenFileHolder&)>& keep);
    std::vector<std::unique_ptr<TChosenFileHolder>>& Items() { return items_; }

    // Sorts every record's jump-to list ascending.
    void SortTheJumps();
    // The sum of the records' sizes, saturated at the largest Int64.
    int64_t SumOfSizes() const;

    // The count, then the entries; the first failing entry ends the read or
    // write. An entry whose size is negative, or would take the sum of the
    // sizes past the largest Int64, fails the read.
    bool LoadFromStream(TStream& stream, int32_t AVersion);
    bool SaveToStream(TStream& stream, int32_t AVersion);

private:
    std::vector<std::unique_ptr<TChosenFileHolder>> items_;
};

// A count of UTF-16 units, then every line followed by CR LF.
class TChosenNotesList : public TStringList {
public:
    bool ReadFromStream(TStream& stream);
    bool SaveToStream(TStream& stream) const;
};

// As the notes; a stream whose totals carry version 0 holds 8-bit text in the
// system code page (AVersion is the totals' version).
class TChosenFoldersList : public TChosenNotesList {
public:
    bool ReadFromStream(TStream& stream, int32_t AVersion);
    bool SaveToStream(TStream& stream, int32_t AVersion) const;
};

class TExtraStats {
public:
    // The 40-byte record, or the older 16-byte one converted.
    bool LoadFromStream(TStream& stream);
    // Raises the version to at least 2 and writes the 40 bytes.
    bool SaveToStream(TStream& stream);

    TFileInfoExtraStatsRec data;
};

// The extension of the text reader's caches, passed over in any letter case.
inline constexpr std::u16string_view kPreparsedCacheExtension = u".CVpreparsed";
inline constexpr std::u16string_view kPreparsedCacheReason = u"a cache the text reader keeps, not a text";
inline constexpr std::u16string_view kLongExtensionReason =
    u"an extension of more than three letters, not taken as a text: rename it to .txt";

class TSharedChosenFilesClass : public TObject {
public:
    TSharedChosenFilesClass(bool ARestrictTo3LetterExtensions, TNotifyEvent AOnError, tool_type ATool);
    ~TSharedChosenFilesClass() override;
    TSharedChosenFilesClass(const TSharedChosenFilesClass&) = delete;
    TSharedChosenFilesClass& operator=(const TSharedChosenFilesClass&) = delete;

    // Empties the notes, the records and the folders; the totals stay.
    void ClearThem();

    // ---- adding ----
    // Adds one record under folder aPath (a negative FolderData is resolved
    // from aPath); refuses the names WhyNameNotTaken refuses.
    bool AddedAFile(const TChosenFile_BaseRec& rec, const std::u16string& aPath);
    // Why a text of this name is never added, or empty: ".CVpreparsed" in
    // any letter case (the readers' caches, kPreparsedCacheReason) and, with the 3-letter
    // restriction, an extension of more than three letters other than html
    // and the encrypted-text one (kLongExtensionReason).
    std::u16string WhyNameNotTaken(std::u16string_view name) const;
    // False when a record of the same size, folder path and name is present.
    bool AddIfNotInAlready(const TChosenFile_BaseRec& rec, const std::u16string& aPath);
    // One file on disk by its full name; false for a missing or empty file.
    bool ToolAddAFile(const std::u16string& LongFilename);
    // Every file of the folder matching AMask (optionally its subfolders and
    // the entries of its zip archives); answers how many were added.
    int32_t AddedFolderContents(const std::u16string& aPath, const std::u16string& AMask, bool WithSubDirs,
                                bool WithinZips);
    void CopyFrom(TSharedChosenFilesClass& Another);

    // ---- checks and conversions ----
    // Removes every record that repeats an earlier one in folder, zip entry,
    // date, size and name; the sort keys are kept.
    void CheckDuplicates();
    // Removes every record that repeats an earlier one in size, folder and
    // name; leaves the list sorted on size.
    void RemoveDuplicates();
    // Removes the records whose file or zip entry is gone; answers the count left.
    int32_t CheckFilesExist();
    void CheckForUnicode(bool thorough, bool& mixed_formats, bool& someUTF8);
    // Rewrites each UTF-8 text as UTF-16 LE with its mark, keeping the
    // original as "<name>.original"; texts that are not well-formed UTF-8
    // are left as they are.
    void ConvertUTF8sToUnicode();
    void StopCollecting();

    // ---- access ----
    int32_t FileCount() const { return fFiles.Count(); }
    int32_t FolderCount() const { return fFolders.Count(); }
    int64_t TotalBytes() const { return fExtraStats.data.total_bytes; }
    void SetTotalBytes(int64_t value) { fExtraStats.data.total_bytes = value; }
    int32_t ZipsAdded() const { return fExtraStats.data.zips_added; }
    void SetZipsAdded(int32_t value) { fExtraStats.data.zips_added = value; }
    tool_type Tool() const { return fTool; }
    const TChosenFilesList& Files() const { return fFiles; }
    const TChosenFoldersList& Folders() const { return fFolders; }
    TChosenNotesList& Notes() { return fNotes; }
    const TExtraStats& ExtraStats() const { return fExtraStats; }
    bool ThoroughCheckOfFileType() const { return fthorough_check; }
    void SetThoroughCheckOfFileType(bool value) { fthorough_check = value; }
    const TNotifyEvent& OnError() const { return fErrorEvent; }

    // The record at index with its folder path; past the end a zeroed record
    // (and OnError is raised). Sets starting_a_folder and finishing_a_folder.
    TChosenFileDetailsFullRec GetFullFileDetails(int32_t index);
    std::u16string FullFilename(int32_t index);
    std::u16string FolderName(int32_t FileIndex);
    // Ignoring case; -1 when absent.
    int32_t FolderIndex(const std::u16string& aPath);
    TChosenDirRec GetFolderInfo(const std::u16string& adir);
    // The first record of that size, exact folder path and exact name; -1 when none.
    int32_t FileIndex(int64_t ASize, const std::u16string& aPath, const std::u16string& AShortname);
    void Delete(int32_t index);

    void SetWords(int32_t index, int32_t n);
    void SetWanted(int32_t index, TFileWantedType w);
    void SetKindOfFile(int32_t index, TFileContentsSet kind);
    void SetHits(int32_t index, int32_t n);
    double GetTextualDateAndTime(int32_t index) const;
    TFileContentsSet GetKindOfFile(int32_t index) const;

    std::vector<int64_t> ComputedByteDivisions(int32_t divs) const;
    std::u16string SuggestedFilename() const;
    // A zip entry extracted to a temporary file (the caller deletes it); "" for a plain file.
    std::u16string TempFilewithZipOpened(int32_t index);

    // ---- sorting ----
    void SetSortTo(const TChosenFileStage& Value) { CurrentSort = Value; }
    TChosenFileSort_type MainSort() const { return CurrentSort[0]; }
    void SetMainSort(TChosenFileSort_type v) { CurrentSort[0] = v; }
    TChosenFileSort_type Sort2() const { return CurrentSort[1]; }
    void SetSort2(TChosenFileSort_type v) { CurrentSort[1] = v; }
    void DoASort(bool main_sort_ascending);
    // Makes random orders repeatable (otherwise each is seeded from the clock).
    void SetRandomSeed(uint32_t seed);

    // ---- stream ----
    bool SaveToStream(TStream& stream);
    bool ReadFromStream(TStream& stream);

    int32_t version = 1;
    TCheckSignature fCheck{};
    TZipDoneReadingEvent OnZipRead;
    TFoundDirEvent OnFolder;
    TProgressChangedFunct OnFilesPercent;
    TSortWantedType SortsAscending{true, true, true};
    TSortWantedType SortsWanted{true, true, false};
    TChosenFileStage CurrentSort{chosen_caminho, chosen_caminho, chosen_caminho};
    bool Has_Sorted = false;
    bool Processing_Files = false;
    bool Sorting = false;
    bool starting_a_folder = false;
    bool finishing_a_folder = false;
    bool check_duplicates_needed = false;
    int32_t tempfolderPos = 0;

protected:
    TChosenFilesList fFiles;
    TChosenNotesList fNotes;
    TChosenFoldersList fFolders;
    TExtraStats fExtraStats;

private:
    // The records by size, folder index and name: open addressing with
    // linear probing, at most half full. A slot is a 32-bit tag hashed from
    // the size and name (0: empty; its low bits give the home slot) in one
    // array and the holder in another, read only when the tags match, when
    // the folder index is compared too. Holders stay put when the list is
    // sorted, so only removals touch the index.
    class TRecordIndex {
    public:
        void Clear() {
            tags_.clear();
            holders_.clear();
            used_ = 0;
        }
        // Makes room for count records in all.
        void Reserve(size_t count);
        void Add(const TChosenFileHolder* holder);
        void Remove(const TChosenFileHolder* holder);
        // The tag of a size and name (the folder is compared on a match).
        static uint32_t TagOf(int64_t size, std::u16string_view name);
        // Starts loading the tag's first slot, so that a look-up made a little
        // later does not wait for memory.
        void Prefetch(uint32_t tag) const;
        // tag is TagOf(size, name).
        bool Contains(uint32_t tag, int64_t size, int32_t folder, std::u16string_view name) const;

    private:
        static uint32_t TagOf(const TChosenFileHolder* holder);
        // Into a table with room for it.
        void Place(uint32_t tag, const TChosenFileHolder* holder);

        std::vector<uint32_t> tags_;  // a power of two long, or empty
        std::vector<const TChosenFileHolder*> holders_;
        size_t used_ = 0;
    };

    // The total with size added. A total that is negative or cannot take the
    // size is recomputed from the texts first; false when even that cannot.
    bool TotalWith(int64_t size, int64_t& total) const;
    // Takes the bytes of removed texts off the total; a total smaller than
    // that is recomputed from the texts left.
    void TakeOffTotal(int64_t removed);
    // A record of that size, exact folder path and exact name is in the list.
    bool RecordPresent(int64_t ASize, const std::u16string& aPath, const std::u16string& AShortname);
    bool AcceptWalkedFile(const TMySearchRec& SR, bool InAZip);
    void WalkerFoundFolder(const std::u16string& DirName);
    void RemoveRepeats(bool with_date_and_zip);
    // Folder indexes whose path folds to the same text as path.
    const std::vector<int32_t>* FoldedFolderMatches(std::u16string_view path);
    void IndexNewFolders();
    void ForgetIndexes();
    void ReportPercent(int32_t percent, int32_t& last);

    TNotifyEvent fErrorEvent;
    tool_type fTool;
    bool RestrictTo3LetterExtensions;
    bool fthorough_check = false;
    TPeruseDir* peruse = nullptr;  // only while AddedFolderContents runs
    std::mt19937 random_;
    bool seeded_ = false;

    std::unordered_map<std::u16string, std::vector<int32_t>> folder_index_;
    int32_t folders_indexed_ = 0;
    TRecordIndex record_keys_;
    bool record_keys_valid_ = true;  // false: rebuilt at the next look-up
};

}  // namespace cv
