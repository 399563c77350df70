// Unit work_CV_base_undo: the undo list of a result list, its recorded actions
// with their payloads, and the stored-list information of a list's saved form.
//
// Ownership (see also work_CV_base.h):
// - The undo list owns its actions, both those that can be undone and those
//   that can be redone, and each action owns its payload (index list, sort
//   information, zap holder list). Recording a new action drops every redo
//   action: their row indexes name rows of an earlier state of the list.
// - A zap holder list owns the rows a zap took out while they are out of the
//   list's array: dropping the action then destroys them, except a row still
//   joined under a head (its head's join list names it; the list keeps it
//   until it is cleared). Undoing the zap puts the rows back in the array and
//   back in the list's ownership: the holder list still names them (a redo
//   takes them out again) but never destroys them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base_sorting.h"
#include "platform/vcl/StoredFields.h"
#include "platform/vcl/StringLists.h"
#include "runtime/lists/Useful_Classes.h"

namespace cv {

class TCVBaseDataClass;
class TCVBaseListObject;
class TStream;
class TWorkBaseSortInfo;

// Makes a row of a list's row class (see TCVBaseListObject).
using TCVBaseListObjectClass = TCVBaseListObject* (*)(TCVBaseDataClass* list, bool unicode);

enum TUndoActions : uint8_t { a_zapping, a_joining, a_matching, a_deleting, a_editing, a_sorting };

// The undo record of a sort.
class TWorkBaseSortInfo {
public:
    explicit TWorkBaseSortInfo(const TWorkBaseSortInfoRec& rec) : data(rec) {}
    TWorkBaseSortInfoRec data;
};

// The rows one zap took out of a list, in the order it met them. While the
// rows are out of the list (OwnsRows) the holder list destroys them with
// itself (see the ownership note above).
class TZapHolderList {
public:
    TZapHolderList() = default;
    ~TZapHolderList();
    TZapHolderList(const TZapHolderList&) = delete;
    TZapHolderList& operator=(const TZapHolderList&) = delete;

    void Add(TCVBaseListObject* row) { fRows.push_back(row); }
    int32_t Count() const { return static_cast<int32_t>(fRows.size()); }
    TCVBaseListObject* Item(int32_t i) const { return fRows[static_cast<size_t>(i)]; }
    const std::vector<TCVBaseListObject*>& Rows() const { return fRows; }
    // Keeps only the rows for which keep(row) is true (order kept).
    template <class F>
    void KeepOnly(F keep) {
        std::erase_if(fRows, [&](TCVBaseListObject* r) { return !keep(r); });
    }

    // Whether the rows are out of the list and so destroyed with the holder.
    bool OwnsRows() const { return fOwnsRows; }
    void SetOwnsRows(bool owns) { fOwnsRows = owns; }

private:
    std::vector<TCVBaseListObject*> fRows;
    bool fOwnsRows = true;
};

// One recorded action and its payload: a row index (must_free_p false), or
// one owned object: the index list (joining, matching, deleting), the zap
// holder list (zapping) or the sort information (sorting). Destroying the
// holder frees its payload.
class TUndoActionHolder {
public:
    TUndoActionHolder(TUndoActions a_action, TCVBaseListObjectClass entries_class, int32_t index);
    TUndoActionHolder(TUndoActions a_action, TCVBaseListObjectClass entries_class,
                      std::unique_ptr<TCVLongintList> list);
    TUndoActionHolder(TUndoActions a_action, TCVBaseListObjectClass entries_class,
                      std::unique_ptr<TZapHolderList> zapped);
    TUndoActionHolder(TUndoActions a_action, TCVBaseListObjectClass entries_class,
                      std::unique_ptr<TWorkBaseSortInfo> sort_info);
    ~TUndoActionHolder();
    TUndoActionHolder(const TUndoActionHolder&) = delete;
    TUndoActionHolder& operator=(const TUndoActionHolder&) = delete;

    // The action's name: "Zap", "Join", "Match", "Delete", "Edit" or "Sort".
    std::u16string GetName() const;

    // The payload; nil (or -1) when the action holds another kind or none.
    int32_t Index() const { return must_free_p ? -1 : fIndex; }
    TCVLongintList* IndexList() const { return fIndexList.get(); }
    TZapHolderList* ZapHolderList() const { return fZapHolderList.get(); }
    TWorkBaseSortInfo* SortInfo() const { return fSortInfo.get(); }

    TCVBaseListObjectClass fEntriesClass;
    bool must_free_p;
    TUndoActions action;

private:
    int32_t fIndex = -1;
    std::unique_ptr<TCVLongintList> fIndexList;
    std::unique_ptr<TZapHolderList> fZapHolderList;
    std::unique_ptr<TWorkBaseSortInfo> fSortInfo;
};

// Owned actions, latest first.
class TMyActionList {
public:
    explicit TMyActionList(TCVBaseListObjectClass entries_class) : fEntriesClass(entries_class) {}
    ~TMyActionList();
    TMyActionList(const TMyActionList&) = delete;
    TMyActionList& operator=(const TMyActionList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    bool Empty() const { return fItems.empty(); }
    // Position 0 is the latest action; nil outside 0 .. Count - 1.
    TUndoActionHolder* Item(int32_t i) const {
        return static_cast<size_t>(i) < fItems.size() ? fItems[fItems.size() - 1 - static_cast<size_t>(i)].get()
                                                      : nullptr;
    }
    void InsertFirst(std::unique_ptr<TUndoActionHolder> holder) { fItems.push_back(std::move(holder)); }
    // Takes the action at position 0 out (nil when empty).
    std::unique_ptr<TUndoActionHolder> ExtractFirst();
    // Destroys every action with its payload.
    void Clear();
    TCVBaseListObjectClass fEntriesClass;

private:
    // Oldest first (the latest at the back); nothing is allocated until an
    // action is recorded.
    std::vector<std::unique_ptr<TUndoActionHolder>> fItems;
};

// The undo and redo actions of a list, latest first.
class TUndoList {
public:
    explicit TUndoList(TCVBaseListObjectClass entries_class)
        : fActions(entries_class), fRedoActions(entries_class), fEntriesClass(entries_class) {}
    TUndoList(const TUndoList&) = delete;
    TUndoList& operator=(const TUndoList&) = delete;

    TMyActionList& Actions() { return fActions; }
    TMyActionList& RedoActions() { return fRedoActions; }
    bool CanUnDo() const { return !fActions.Empty(); }
    bool CanReDo() const { return !fRedoActions.Empty(); }

    // Record a new action at position 0 of the undo actions; every redo
    // action is dropped. The index form holds a plain row index; the others
    // own their payload.
    void InsertOne(TUndoActions action, int32_t index);
    void InsertOne(TUndoActions action, std::unique_ptr<TWorkBaseSortInfo> sort_info);
    void InsertOne(TUndoActions action, std::unique_ptr<TCVLongintList> list);
    void InsertOne(TUndoActions action, std::unique_ptr<TZapHolderList> zapped);

    // Moves the latest undo action to position 0 of the redo actions, and back.
    void MoveUndoToRedo();
    void MoveRedoToUndo();
    // Drops every action of both lists.
    void Clear();

private:
    void Record(std::unique_ptr<TUndoActionHolder> holder);

    TMyActionList fActions;
    TMyActionList fRedoActions;

public:
    TCVBaseListObjectClass fEntriesClass;
};

// Strings, each of which may carry a TCVLongintList (a TAttachedLongintList)
// owned by the string list.
class TStringlistWithIntegerList : public TStringList {
public:
    TStringlistWithIntegerList() : TStringList(true) {}
    // The list attached to string i; nil when it has none.
    TCVLongintList* IntegerList(int32_t i) const;
    // Adds s with the list attached (taken over).
    int32_t AddWithList(const std::u16string& s, std::unique_ptr<TAttachedLongintList> list);
};

#pragma pack(push, 1)

// Extra stored-list data, present when has_overspill_data is set.
struct TOverspillExtraSavedData {
    int32_t NodeSearchWordsCount = 0;
    uint8_t spare[164] = {};
    TStoredBoolean lemma_texts_checked;
    TStoredBoolean spB1;
    TStoredBoolean sp2;
    TStoredBoolean spB3;
    uint8_t spareB[40] = {};
};

// The fixed head of the stored-list information.
struct TStoredListInfoHead {
    int32_t version_number = 0;
    int32_t not_for_saving_entries = 0;
    TStoredBoolean can_save_deleted;
    TStoredBoolean has_affixes;
    TStoredBoolean has_overspill_data;
    uint8_t spareB3 = 0;
    int32_t entries = 0;
    int32_t lifetimezaps = 0;
};

#pragma pack(pop)

static_assert(sizeof(TOverspillExtraSavedData) == 212);
static_assert(offsetof(TOverspillExtraSavedData, spare) == 4);
static_assert(offsetof(TOverspillExtraSavedData, lemma_texts_checked) == 168);
static_assert(offsetof(TOverspillExtraSavedData, spareB) == 172);
static_assert(sizeof(TStoredListInfoHead) == 20);
static_assert(offsetof(TStoredListInfoHead, can_save_deleted) == 8);
static_assert(offsetof(TStoredListInfoHead, spareB3) == 11);
static_assert(offsetof(TStoredListInfoHead, entries) == 12);
static_assert(offsetof(TStoredListInfoHead, lifetimezaps) == 16);

struct TStoredListInfo : TStoredListInfoHead {
    std::u16string info_derives_from_filename;
    std::u16string matchlist_filename;
    std::u16string stoplist_filename;
    TOverspillExtraSavedData OverSpillData;
};

// The stored-list information of a list's saved form.
//
// Stored form: the 20-byte head; the three names as short 8-bit strings (a
// length byte, then the bytes) in the system code page; when
// has_overspill_data, the 212-byte TOverspillExtraSavedData.
class TStoredListInfoHolder {
public:
    // CreateBlank: every field zero, the names empty.
    TStoredListInfoHolder() = default;
    explicit TStoredListInfoHolder(const TStoredListInfo& rec) : data(rec) {}

    void Clear() { data = TStoredListInfo{}; }
    int32_t VersionNumber() const { return data.version_number; }
    void SetVersionNumber(int32_t v) { data.version_number = v; }

    // Reads the stored form. A count that cannot be right (negative row
    // counts, more rows announced than the bytes left can hold at two bytes
    // a row, a name longer than the bytes left) or a stream that ends inside
    // the block answers false and leaves the record blank; the record is
    // only replaced when the whole block was read.
    bool ReadFromStream(TStream& stream);
    // Sets can_save_deleted and has_overspill_data, remembers the block's
    // position in SavedPosition and writes the stored form; false when it was
    // not written whole. A name that its short string cannot hold (over 255
    // bytes in the system code page) answers false before anything is written.
    bool SaveToStream(TStream& stream);
    // Rewrites the head at SavedPosition (with has_overspill_data set) and
    // goes back to where the stream was; false when the stream cannot seek
    // there or take the bytes.
    bool ResaveEntries(TStream& stream);
    // The rows a saved stream holds after the block: entries minus
    // not_for_saving_entries.
    int32_t RowsStored() const { return data.entries - data.not_for_saving_entries; }

    int64_t SavedPosition = 0;
    TStoredListInfo data;
};

}  // namespace cv
