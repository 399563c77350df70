// Unit KwickerFilenamesU: the source texts of a dadezidance (TKwickerFilenamelist,
// list type lt_filename_list), one TKwickerFilenameEntry per text in which the
// search found lines, and the merge records the holder uses when two
// dadezidances are merged (TConcEntryMergeRecList).
//
// Lines name their text by the 1-based number it had when the line was made.
// The order table (OriginalFilenumbers) holds, per row, the original 0-based
// number of the text now at that row; OrderedIndex maps an original number to
// its row through an inverse map of the table that keeps the first
// occurrence. Every per-text operation takes a flag that routes its index
// through OrderedIndex first; an index that ends up outside 0 .. Count - 1
// (OrderedIndex's -1 "no text" included) is ignored: getters answer empty, 0,
// False or a zero record.
//
// Stored form (SaveToStream, version raised to 22): the lemma-layer saved list
// with each entry as filestatus (4 bytes) and words_in_source_file (int32),
// the name with the program folder as its placeholder (WriteAString), then the
// 112-byte additional record. Versions below 11 hold the name as a short
// string in the list's code page; below 12 there is no additional record.
//
// Reading checks whether each text is still in place and notifies the
// settings buffer of a new choice of texts; both side effects can be switched
// off (ReadSideEffects), and the file-system tests go through a probe that
// tests can replace (FileProbe).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "platform/vcl/Lists.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

static_assert(std::endian::native == std::endian::little);

inline constexpr int32_t kKwickerFilenameListMinVersion = 22;

#pragma pack(push, 1)

// The stored head of an entry: filestatus as a 4-byte field, then the words.
struct TKwickerFilenameEntryRecOldStored {
    TCVFilestatus filestatus = fs_unknown;
    uint8_t filestatus_padding[3] = {};  // kept as read
    int32_t words_in_source_file = 0;    // -1: not known
};

// The part of an entry stored whole (112 bytes).
struct TKwickerFilenameEntryAdditionalRec {
    int32_t version = 0;  // of the chosen-text record the entry was made from
    TStoredBoolean spare_IsUTF16;
    TStoredBoolean StillInDadezidance;  // some line still refers to the text
    TStoredBoolean spare2;
    TStoredBoolean spare3;
    TFileContentsSet KindOfFile;
    uint8_t padding1[7] = {};
    double TextualDateAndTime = 0;  // date and time found in the text
    int32_t hits_this_file = 0;     // lines found in the text
    uint8_t padding2[4] = {};
    int64_t file_size = 0;
    int32_t zero_based_filename_num = 0;  // original number of the text
    uint8_t spare[68] = {};
};

#pragma pack(pop)

static_assert(sizeof(TKwickerFilenameEntryRecOldStored) == 8);
static_assert(offsetof(TKwickerFilenameEntryRecOldStored, words_in_source_file) == 4);
static_assert(sizeof(TKwickerFilenameEntryAdditionalRec) == 112);
static_assert(offsetof(TKwickerFilenameEntryAdditionalRec, spare_IsUTF16) == 4);
static_assert(offsetof(TKwickerFilenameEntryAdditionalRec, StillInDadezidance) == 5);
static_assert(offsetof(TKwickerFilenameEntryAdditionalRec, KindOfFile) == 8);
static_assert(offsetof(TKwickerFilenameEntryAdditionalRec, TextualDateAndTime) == 16);
static_assert(offsetof(TKwickerFilenameEntryAdditionalRec, hits_this_file) == 24);
static_assert(offsetof(TKwickerFilenameEntryAdditionalRec, file_size) == 32);
static_assert(offsetof(TKwickerFilenameEntryAdditionalRec, zero_based_filename_num) == 40);
static_assert(offsetof(TKwickerFilenameEntryAdditionalRec, spare) == 44);

struct TKwickerFilenameEntryRecOld : TKwickerFilenameEntryRecOldStored {
    std::u16string full_filename;  // folder and file name
};

struct TKwickerFilenameEntryRecPlus {
    TKwickerFilenameEntryRecOld base;
    TKwickerFilenameEntryAdditionalRec other_data;
};

class TKwickerFilenamelist;

class TKwickerFilenameEntry : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;

    TKwickerFilenameEntryRecPlus fData;

    // An entry of the list for chosen text number `number` (not added):
    // status fs_exists, words not known, the text's folder and name, size,
    // date, version and kind.
    static TKwickerFilenameEntry* Create(TKwickerFilenamelist& list, int32_t number,
                                         const TChosenFileDetailsFullRec& text);
    // An entry of the list holding a copy of rec (not added).
    static TKwickerFilenameEntry* CreateCopy(TKwickerFilenamelist& list, const TKwickerFilenameEntryRecPlus& rec);

    // A zeroed chosen-text record of the entry's folder, name, size and date,
    // wanted, folder -1, with a new empty jump_to list that the caller owns.
    void DataAsChosenFileRec(TChosenFileDetailsFullRec& rec) const;
    void SetHits(int32_t n) { fData.other_data.hits_this_file = n; }
    void SetStillInDadezidance(bool b) { fData.other_data.StillInDadezidance = b; }
    const std::u16string& FullFilename() const { return fData.base.full_filename; }
    void SetFullFilename(const std::u16string& name) { fData.base.full_filename = name; }
    TCVFilestatus FileStatus() const { return fData.base.filestatus; }
    void SetFileStatus(TCVFilestatus status) { fData.base.filestatus = status; }

    // ---- overrides ----
    void OnEntryCreated() override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    // Sets full_filename.
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    // The stored form told at the top, by the list's stored version; false
    // (with fData zeroed) when the stream falls short or a string is damaged.
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
};

// The file-system tests of FilesStillExisting.
struct TFileProbe {
    std::function<bool(std::u16string_view folder)> folder_exists;
    std::function<bool(std::u16string_view file)> file_exists;
};
// DriveAndFolderExist / DriveAndFileExist.
TFileProbe DiskFileProbe();

// Whether reading the list checks the texts on disk and notifies the settings
// buffer (both by default).
struct TReadSideEffects {
    bool check_files = true;
    bool notify_settings = true;
};

// Called after a source-text list was read: the dadezidance tool has a new
// choice of texts. Empty until the settings buffer registers its notice.
extern std::function<void()> OnNewChoiceOfTextFiles;

class TKwickerFilenamelist : public TCVBaseLemmaMatchCapableList {
public:
    // Entries TKwickerFilenameEntry, list type lt_filename_list.
    TKwickerFilenamelist(TCVBaseHolder* holder, int32_t signature, bool unicode, uint16_t code_page, uint32_t a_LCID);
    void Init() override;

    // ---- fields ----
    TtriBool fTextFilesStillInPlace = quem_sabe;
    bool OriginalFilenumbersKnown = false;
    TReadSideEffects ReadSideEffects;
    TFileProbe FileProbe = DiskFileProbe();

    TKwickerFilenameEntry* Entry(int32_t row) const {
        return static_cast<TKwickerFilenameEntry*>(GetADataEntry(row));
    }

    // ---- order table ----
    // The row now holding the text of original number n: n unchanged when it
    // is not below the table's length, else the first row whose table
    // element is n, else -1.
    int32_t OrderedIndex(int32_t n) const;
    // The table := the zero_based_filename_num of every row, in row order.
    void EnsureOrderTableAllocated();
    const std::vector<int32_t>& OriginalFilenumbers() const { return fOrderTable; }
    // The entry at row i gets zero_based_filename_num := i.
    void SetOriginalFilenumber(int32_t i);

    // ---- per-text operations (index, through the order table) ----
    std::u16string GetFilename(int32_t i, bool through_order_table = false) const;
    TKwickerFilenameEntryRecPlus GetFileData(int32_t i, bool through_order_table = false) const;
    bool GetEntryFileStatus(int32_t row, TCVFilestatus& status, bool through_order_table);
    void SetEntryFileStatus(int32_t row, TCVFilestatus status, bool through_order_table);
    bool GetEntryFileStatus(int32_t row, TCVFilestatus& status) override;
    void SetEntryFileStatus(int32_t row, TCVFilestatus status) override;
    bool GetEntryStillInDadezidance(int32_t i, bool through_order_table = false) const;
    void SetEntryStillInDadezidance(int32_t i, bool b, bool through_order_table = false);
    void SetEntryHits(int32_t i, int32_t n, bool through_order_table = false);
    void SetWordsInSourceFile(int32_t i, int32_t n, bool through_order_table = false);
    // The first row whose name equals name ignoring case; -1.
    int32_t IndexOfAFilename(const std::u16string& name, bool through_order_table = false) const;

    // Marks each text fs_exists, fs_moved or fs_unknown (see the source);
    // the number found. A folder found missing is tested once.
    int32_t CountFilesStillExisting();
    bool FilesStillExisting() override;
    // Replaces the first occurrence (case ignored) of search in each text's
    // folder (in_folders) or file name by replacement; the texts changed.
    int32_t DoAFilenameSearchAndReplace(const std::u16string& search, const std::u16string& replacement,
                                        bool in_folders);
    int32_t DoAFilenameSearchAndReplace(const std::u16string& search, const std::u16string& replacement) override;

    // ---- overrides ----
    void Remove(int32_t index) override;
    void DoASort(int32_t column, int32_t first, int32_t last, bool record_undo) override;
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    void Set1Sort(TSortLevel level, int16_t column) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    void SetSortSettingsToDefault(bool reset) override;
    TSortKeyKind SortKeyKind(TSortLevel level) override;
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override;
    // The base read, then the side effects; the base read's result.
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;

    // The comparers: full file names, a..z as A..Z (CompareText).
    int32_t CompareFilenames(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareFilenameWithBase(TCVBaseListObject* Item);
    // The positional row test on the full file name.
    int32_t FilenameFindWordPos(TCVBaseListObject* Item, bool at_start, bool at_end, bool is_number);

private:
    // The row an index names; -1 when it names none.
    int32_t RowOf(int32_t i, bool through_order_table) const;
    TKwickerFilenameEntry* EntryOf(int32_t i, bool through_order_table) const;
    void SetOrderTable(std::vector<int32_t> table);

    std::vector<int32_t> fOrderTable;
    // Table element -> first row holding it: a flat array for 0 .. length - 1
    // (-1 where none) and a map for other values.
    std::vector<int32_t> fFirstRowOf;
    std::unordered_map<int32_t, int32_t> fFirstRowOfOther;
};

// ---------------------------------------------------------------------------
// Merge records

struct TConcEntryMergeRec {
    int32_t merge_num = 0;
    std::u16string full_filename;
    std::u16string search_word;
};

class TConcEntryMergeRecHolder {
public:
    explicit TConcEntryMergeRecHolder(TConcEntryMergeRec rec) : data(std::move(rec)) {}
    TConcEntryMergeRec data;
};

// Owns its holders.
class TConcEntryMergeRecList : public TOwnedHoldersList<TConcEntryMergeRecHolder> {
public:
    int32_t Add(TConcEntryMergeRec rec) { return TList::Add(new TConcEntryMergeRecHolder(std::move(rec))); }
    // The first index whose merge_num is n; -1.
    int32_t IndexOfN(int32_t n) const;
};

}  // namespace cv
