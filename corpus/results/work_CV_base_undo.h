// Unit work_CV_base_undo: the undo list of a result list and its stored-list
// information.
//
// Here are the parts a list needs from its creation on: the empty undo list
// and the blank stored-list information. The recorded actions (zap, join,
// match, delete, edit, sort) with their payloads come with the editing
// operations; an action that holds rows taken out by a zap gives them back
// to the list (which owns them) when it is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/StoredFields.h"

namespace cv {

class TCVBaseDataClass;
class TCVBaseListObject;
class TStream;

// Makes a row of a list's row class (see TCVBaseListObject).
using TCVBaseListObjectClass = TCVBaseListObject* (*)(TCVBaseDataClass* list, bool unicode);

enum TUndoActions : uint8_t { a_zapping, a_joining, a_matching, a_deleting, a_editing, a_sorting };

// One recorded action. Payloads are given by the classes derived from it.
class TUndoActionHolder {
public:
    TUndoActionHolder(TUndoActions a_action, bool a_must_free_p, TCVBaseListObjectClass entries_class)
        : fEntriesClass(entries_class), must_free_p(a_must_free_p), action(a_action) {}
    virtual ~TUndoActionHolder();
    TUndoActionHolder(const TUndoActionHolder&) = delete;
    TUndoActionHolder& operator=(const TUndoActionHolder&) = delete;

    TCVBaseListObjectClass fEntriesClass;
    bool must_free_p;
    TUndoActions action;
};

using TMyActionList = std::vector<std::unique_ptr<TUndoActionHolder>>;

// The undo and redo actions of a list, latest first. The list owns both.
class TUndoList {
public:
    explicit TUndoList(TCVBaseListObjectClass entries_class) : fEntriesClass(entries_class) {}
    ~TUndoList();
    TUndoList(const TUndoList&) = delete;
    TUndoList& operator=(const TUndoList&) = delete;

    TMyActionList& Actions() { return fActions; }
    TMyActionList& RedoActions() { return fRedoActions; }
    bool CanUnDo() const { return !fActions.empty(); }
    bool CanReDo() const { return !fRedoActions.empty(); }
    // Drops every action of both lists.
    void Clear();

    TCVBaseListObjectClass fEntriesClass;

private:
    TMyActionList fActions;
    TMyActionList fRedoActions;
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
static_assert(offsetof(TOverspillExtraSavedData, lemma_texts_checked) == 168);
static_assert(offsetof(TOverspillExtraSavedData, spareB) == 172);
static_assert(sizeof(TStoredListInfoHead) == 20);
static_assert(offsetof(TStoredListInfoHead, entries) == 12);
static_assert(offsetof(TStoredListInfoHead, lifetimezaps) == 16);

struct TStoredListInfo : TStoredListInfoHead {
    std::u16string info_derives_from_filename;
    std::u16string matchlist_filename;
    std::u16string stoplist_filename;
    TOverspillExtraSavedData OverSpillData;
};

// The stored-list information of a list's saved form.
class TStoredListInfoHolder {
public:
    // CreateBlank: every field zero, the names empty.
    TStoredListInfoHolder() = default;
    explicit TStoredListInfoHolder(const TStoredListInfo& rec) : data(rec) {}

    void Clear() { data = TStoredListInfo{}; }
    int32_t VersionNumber() const { return data.version_number; }
    void SetVersionNumber(int32_t v) { data.version_number = v; }

    // Stored form: the 20-byte head, the three names as short 8-bit strings
    // (system code page), then the 212-byte overspill block when
    // has_overspill_data. Writing remembers the block's start in
    // SavedPosition, sets can_save_deleted and has_overspill_data and writes
    // the reserved bytes as zeros; false when the stream fails.
    bool SaveToStream(TStream& stream);
    // Clears the record and reads the block; false on a short or damaged
    // block (the message in `error` when given).
    bool ReadFromStream(TStream& stream, std::u16string* error = nullptr);
    // Rewrites the head at SavedPosition (has_overspill_data set) and comes
    // back to the current position; the stream must be seekable.
    bool ResaveEntries(TStream& stream);

    int64_t SavedPosition = 0;
    TStoredListInfo data;
};

}  // namespace cv
