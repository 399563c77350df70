/*
 * Records and replays the undo and redo of a result list and reads and writes the stored-list
 * information block of a saved list. TUndoList holds two TMyActionList stacks. Record empties the
 * redo stack and pushes a TUndoActionHolder that owns its payload. TCVBaseDataClass::Undo and Redo
 * read the latest holder of one stack, apply it through the RowEdits helper, and then move that
 * holder to the other stack. A zap's TZapHolderList changes hands as it moves: PutBack returns the
 * rows to the list, and TakeOutAgain takes them back. TStoredListInfoHolder remembers where
 * SaveToStream wrote the head, so that ResaveEntries can later overwrite just those 20 bytes.
 */
#include "corpus/results/work_CV_base_undo.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "corpus/results/work_CV_base.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/identity/myKpSmall.h"

namespace cv {

namespace msg = GeneralRuntime1Const;

// ---------------------------------------------------------------------------
// Zap holder list and actions

TZapHolderList::~TZapHolderList() {
    // A holder that no longer owns its rows leaves them alone. PutBack clears the flag after an
    // undo, because the rows then belong to the list's array.
    if (!fOwnsRows) return;
    for (TCVBaseListObject* row : fRows) {
        // MyYieldProcess is called once per row here, as in each row loop of this file.
        MyYieldProcess();
        // A row joined under a head stays: the head's join list names it and
        // its list keeps it until the list is cleared.
        if (row && !row->JoinedElsewhere()) delete row;
    }
}

// Index form: must_free_p is false, so Index() returns fIndex.
TUndoActionHolder::TUndoActionHolder(TUndoActions a_action, TCVBaseListObjectClass entries_class, int32_t index)
    : fEntriesClass(entries_class), must_free_p(false), action(a_action), fIndex(index) {}

// Each owning form sets must_free_p, so Index() answers -1 whatever fIndex holds.
TUndoActionHolder::TUndoActionHolder(TUndoActions a_action, TCVBaseListObjectClass entries_class,
                                     std::unique_ptr<TCVLongintList> list)
    : fEntriesClass(entries_class), must_free_p(true), action(a_action), fIndexList(std::move(list)) {}

TUndoActionHolder::TUndoActionHolder(TUndoActions a_action, TCVBaseListObjectClass entries_class,
                                     std::unique_ptr<TZapHolderList> zapped)
    : fEntriesClass(entries_class), must_free_p(true), action(a_action), fZapHolderList(std::move(zapped)) {}

TUndoActionHolder::TUndoActionHolder(TUndoActions a_action, TCVBaseListObjectClass entries_class,
                                     std::unique_ptr<TWorkBaseSortInfo> sort_info)
    : fEntriesClass(entries_class), must_free_p(true), action(a_action), fSortInfo(std::move(sort_info)) {}

TUndoActionHolder::~TUndoActionHolder() = default;

std::u16string TUndoActionHolder::GetName() const {
    // The switch covers every TUndoActions value; a value outside them falls through to an empty
    // name.
    switch (action) {
        case a_zapping: return LoadResString(msg::CVZap);
        case a_joining: return LoadResString(msg::CVJoin);
        case a_matching: return LoadResString(msg::CVMatch);
        case a_deleting: return LoadResString(msg::CVDelete);
        case a_editing: return LoadResString(msg::CVEdit);
        case a_sorting: return LoadResString(msg::CVSort);
    }
    return {};
}

TMyActionList::~TMyActionList() { Clear(); }

std::unique_ptr<TUndoActionHolder> TMyActionList::ExtractFirst() {
    // Position 0 is the back of the vector, so taking it out is a pop_back. An empty list gives
    // nil.
    if (fItems.empty()) return nullptr;
    std::unique_ptr<TUndoActionHolder> first = std::move(fItems.back());
    fItems.pop_back();
    return first;
}

void TMyActionList::Clear() {
    // Latest first.
    while (!fItems.empty()) fItems.pop_back();
}

// ---------------------------------------------------------------------------
// Undo list

void TUndoList::Record(std::unique_ptr<TUndoActionHolder> holder) {
    // A redo zap holder was cleared of ownership by PutBack, so dropping it here destroys no rows
    // that the list still holds.
    fRedoActions.Clear();
    fActions.InsertFirst(std::move(holder));
}

void TUndoList::InsertOne(TUndoActions action, int32_t index) {
    // Each overload tags the holder with the list's own fEntriesClass.
    Record(std::make_unique<TUndoActionHolder>(action, fEntriesClass, index));
}
void TUndoList::InsertOne(TUndoActions action, std::unique_ptr<TWorkBaseSortInfo> sort_info) {
    Record(std::make_unique<TUndoActionHolder>(action, fEntriesClass, std::move(sort_info)));
}
void TUndoList::InsertOne(TUndoActions action, std::unique_ptr<TCVLongintList> list) {
    Record(std::make_unique<TUndoActionHolder>(action, fEntriesClass, std::move(list)));
}
void TUndoList::InsertOne(TUndoActions action, std::unique_ptr<TZapHolderList> zapped) {
    Record(std::make_unique<TUndoActionHolder>(action, fEntriesClass, std::move(zapped)));
}

void TUndoList::MoveUndoToRedo() {
    // Does nothing when there is no undo action; MoveRedoToUndo does the same for redo.
    if (auto h = fActions.ExtractFirst()) fRedoActions.InsertFirst(std::move(h));
}

void TUndoList::MoveRedoToUndo() {
    if (auto h = fRedoActions.ExtractFirst()) fActions.InsertFirst(std::move(h));
}

void TUndoList::Clear() {
    fRedoActions.Clear();
    fActions.Clear();
}

// ---------------------------------------------------------------------------
// String list with integer lists

TCVLongintList* TStringlistWithIntegerList::IntegerList(int32_t i) const {
    // Out-of-range indexes give nil. The dynamic_cast also gives nil when string i carries an
    // object other than a TAttachedLongintList.
    if (i < 0 || i >= Count()) return nullptr;
    return dynamic_cast<TAttachedLongintList*>(Objects(i));
}

int32_t TStringlistWithIntegerList::AddWithList(const std::u16string& s, std::unique_ptr<TAttachedLongintList> list) {
    const int32_t i = AddObject(s, list.get());
    // Ownership passes to the string list only when slot i now holds this very object. For a
    // refused add (negative i) or any other outcome, the unique_ptr frees the list on return.
    if (i >= 0 && Objects(i) == list.get()) list.release();
    return i;
}

// ---------------------------------------------------------------------------
// Undo and redo of a list

namespace {

// The row operations undo and redo need, on rows addressed by index. A bad
// index (the list changed since the action was recorded without recording
// it) is skipped.
class RowEdits {
public:
    explicit RowEdits(TCVBaseDataClass& list) : l(list) {}

    bool Valid(int32_t i) const { return i >= 0 && i < l.Count(); }

    // False for a bad index or when the list refuses the change.
    bool SetDeleted(int32_t i, bool flag) { return Valid(i) && l.SetEntryDeleted(i, flag); }

    bool DeleteRows(const TCVLongintList* rows, bool flag) {
        // False only for a nil or empty index list. Bad indexes and refusals inside the loop are
        // ignored, so the result is true even if no row changed.
        if (!rows || rows->Count() == 0) return false;
        for (int32_t k = 0; k < rows->Count(); ++k) {
            MyYieldProcess();
            SetDeleted(rows->GetAValue(k), flag);
        }
        return true;
    }

    bool MatchRows(const TCVLongintList* rows, bool flag) {
        if (!rows || rows->Count() == 0) return false;
        for (int32_t k = 0; k < rows->Count(); ++k) {
            MyYieldProcess();
            const int32_t i = rows->GetAValue(k);
            // The result of SetEntryMatched is not checked; only the index is.
            if (Valid(i)) l.SetEntryMatched(i, flag);
        }
        return true;
    }

    // Joins each further listed row under the first, through the list's own
    // join (no undo recorded); stops at the first refusal.
    bool JoinRows(const TCVLongintList* rows) {
        // A join needs a head plus at least one further row. Rows joined before a refusal stay
        // joined.
        if (!rows || rows->Count() < 2) return false;
        const int32_t head = rows->GetAValue(0);
        for (int32_t k = 1; k < rows->Count(); ++k) {
            MyYieldProcess();
            if (!l.Join(head, rows->GetAValue(k), false)) return false;
        }
        return true;
    }

    // The list's own unjoin: rows a load made for the head are destroyed,
    // the others are released.
    bool UnJoin(int32_t i) { return Valid(i) && l.UnJoin(i); }

    // Appends the rows of an undone zap (keeping their flags); they are the
    // list's again.
    bool PutBack(TZapHolderList& z) {
        // Raises the capacity once for all appended rows. For example, Count 100, capacity 120 and
        // 50 held rows give a capacity of 150. It never shrinks.
        l.SetDataCapacity(std::max(l.Capacity(), l.Count() + z.Count()));
        {
            TListBusyScope busy(l);
            for (TCVBaseListObject* row : z.Rows()) {
                MyYieldProcess();
                if (!row) continue;
                l.Add(row);
                // Each row put back takes one from the lifetime zap count that the zap had raised.
                // Nil entries are skipped and leave the count alone.
                --l.StoredListInfo->data.lifetimezaps;
            }
        }
        // The holder keeps naming the rows so a redo can find them again, but it no longer
        // destroys them.
        z.SetOwnsRows(false);
        return true;
    }

    // Takes the rows of a redone zap out of the array again (those still
    // there); they are the holder's again. True when any was taken out.
    bool TakeOutAgain(TZapHolderList& z) {
        int32_t& zaps = l.StoredListInfo->data.lifetimezaps;
        // Kept so the result can tell whether any row was taken out.
        const int32_t before = zaps;
        {
            TListBusyScope busy(l);
            std::unordered_set<const TCVBaseListObject*> held;
            for (TCVBaseListObject* row : z.Rows()) {
                MyYieldProcess();
                held.insert(row);
            }
            std::unordered_set<const TCVBaseListObject*> found;
            for (int32_t i = 0; i < l.Count(); ++i) {
                MyYieldProcess();
                TCVBaseListObject* row = l.GetADataEntry(i);
                // Only rows the holder names are taken out. A row found twice in the array is
                // taken out once: the second insert into `found` fails.
                if (!row || !held.contains(row) || !found.insert(row).second) continue;
                ++zaps;
                // The slot becomes nil and Pack removes it below, so indexes shift only once,
                // after the scan.
                l.PutADataEntry(i, nullptr);
            }
            // Rows the scan did not find are dropped from the holder. Once it owns rows again, it
            // can then destroy only rows it really took out.
            z.KeepOnly([&](const TCVBaseListObject* row) { return found.contains(row); });
            z.SetOwnsRows(true);
            l.Pack();
        }
        // The whole list is re-sorted after the rows leave, outside the busy scope.
        l.DoASort(-1, 0, l.Count() - 1, false);
        // For example, with 3 rows held and 2 found, zaps rises by 2 and the answer is true; with
        // none found it is false.
        return zaps > before;
    }

private:
    TCVBaseDataClass& l;
};

}  // namespace

std::u16string TCVBaseDataClass::LastUndoAction() const {
    const TUndoActionHolder* h = UndoList->Actions().Item(0);
    // Position 0 is the latest action. Its name is formatted into the Undo resource string, and an
    // empty stack gives an empty string.
    return h ? Format(LoadResString(msg::CVUndo), {h->GetName()}) : std::u16string();
}

std::u16string TCVBaseDataClass::LastRedoAction() const {
    const TUndoActionHolder* h = UndoList->RedoActions().Item(0);
    return h ? Format(LoadResString(msg::CVRedo), {h->GetName()}) : std::u16string();
}

bool TCVBaseDataClass::Undo() {
    // The holder is read but not taken out; it moves to the redo stack only at the end.
    TUndoActionHolder* h = UndoList->Actions().Item(0);
    if (!h) return false;
    RowEdits edits(*this);
    bool result = false;
    switch (h->action) {
        case a_zapping:
            if (TZapHolderList* z = h->ZapHolderList()) result = edits.PutBack(*z);
            break;
        case a_joining:
            if (const TCVLongintList* rows = h->IndexList(); rows && rows->Count() > 0)
                result = edits.UnJoin(rows->GetAValue(0));
            break;
        case a_matching:
            if (const TCVLongintList* rows = h->IndexList()) {
                edits.MatchRows(rows, false);
                DoASort(-1, 0, Count() - 1, false);
                // True whenever the action has an index list, even an empty one. The re-sort
                // covers the whole list.
                result = true;
            }
            break;
        case a_deleting:
            // must_free_p tells the list form (many rows) from the single-index form.
            result = h->must_free_p ? edits.DeleteRows(h->IndexList(), false) : edits.SetDeleted(h->Index(), false);
            break;
        case a_editing:
            break;
        case a_sorting:
            if (const TWorkBaseSortInfo* info = h->SortInfo()) {
                // The rows go back to their former order; the settings stay
                // those of the undone sort.
                const TSortSettings kept = CVSortSettings;
                // The old settings are in force only for this sort. They are restored on both the
                // normal path and when the sort throws, so a failed undo never leaves them
                // changed.
                CVSortSettings = info->data.oldsettings;
                try {
                    DoASort(-1, info->data.start, info->data.finish, false);
                } catch (...) {
                    CVSortSettings = kept;
                    throw;
                }
                CVSortSettings = kept;
                result = true;
            }
            break;
    }
    // The holder moves even when the undo answered false, so a failing action is not retried at
    // the head of the undo stack.
    UndoList->MoveUndoToRedo();
    return result;
}

bool TCVBaseDataClass::Redo() {
    TUndoActionHolder* h = UndoList->RedoActions().Item(0);
    if (!h) return false;
    RowEdits edits(*this);
    bool result = false;
    switch (h->action) {
        case a_zapping:
            if (TZapHolderList* z = h->ZapHolderList()) result = edits.TakeOutAgain(*z);
            break;
        case a_joining:
            // Redo joins again through RowEdits, which records no new undo action.
            result = edits.JoinRows(h->IndexList());
            break;
        case a_matching:
            // Unlike the undo of a match, the redo does not re-sort.
            result = edits.MatchRows(h->IndexList(), true);
            break;
        case a_deleting:
            result = h->must_free_p ? edits.DeleteRows(h->IndexList(), true) : edits.SetDeleted(h->Index(), true);
            break;
        case a_sorting:
            if (const TWorkBaseSortInfo* info = h->SortInfo()) {
                // CVSortSettings were restored after the undo, so this sort uses the settings of
                // the sort being redone, over its recorded range.
                DoASort(-1, info->data.start, info->data.finish, false);
                result = true;
            }
            break;
        case a_editing:
            break;
    }
    // As in Undo, the holder moves back whatever the result.
    UndoList->MoveRedoToUndo();
    return result;
}

// ---------------------------------------------------------------------------
// Stored-list information

namespace {

// Every row group of a saved list holds at least its two flag bytes (private
// data, joined rows), whatever its row record.
constexpr int64_t kMinRowGroupBytes = 2;

// A short string (a length byte, then the bytes), decoded from the system ANSI code page.
std::u16string ReadName(TStream& stream) { return DecodeAnsiText(ReadShortString(stream), CP_ACP); }

}  // namespace

bool TStoredListInfoHolder::ReadFromStream(TStream& stream) {
    // Cleared first, so every false answer leaves a blank record. The fields are read into a local
    // record and moved in only at the end.
    Clear();
    try {
        TStoredListInfo rec;
        TStoredListInfoHead& head = rec;
        // Reads the head straight into the base part of the record, which relies on its packed
        // 20-byte layout.
        stream.ReadBuffer(&head, sizeof head);
        rec.info_derives_from_filename = ReadName(stream);
        rec.matchlist_filename = ReadName(stream);
        rec.stoplist_filename = ReadName(stream);
        if (rec.has_overspill_data) stream.ReadBuffer(&rec.OverSpillData, sizeof rec.OverSpillData);
        // For example, entries 1000 and not_for_saving_entries 10 leave 990 rows, which need at
        // least 1980 bytes left in the stream.
        if (rec.entries < 0 || rec.not_for_saving_entries < 0 || rec.not_for_saving_entries > rec.entries ||
            !stream.CountFits(int64_t{rec.entries} - rec.not_for_saving_entries, kMinRowGroupBytes))
            return false;
        data = std::move(rec);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TStoredListInfoHolder::SaveToStream(TStream& stream) {
    try {
        // All three names are encoded and measured before any byte is written, so a name that is
        // too long leaves the stream untouched.
        const std::string names[3] = {EncodeAnsiText(data.info_derives_from_filename, CP_ACP),
                                      EncodeAnsiText(data.matchlist_filename, CP_ACP),
                                      EncodeAnsiText(data.stoplist_filename, CP_ACP)};
        for (const std::string& n : names)
            if (n.size() > 255) return false;
        // Taken before the head is written, so that ResaveEntries can seek back to the head.
        SavedPosition = stream.Position();
        data.can_save_deleted = true;
        data.has_overspill_data = true;
        const TStoredListInfoHead& head = data;
        stream.WriteBuffer(&head, sizeof head);
        for (const std::string& n : names) WriteShortString(stream, n);
        // The overspill data is always written, matching the flag set just above.
        stream.WriteBuffer(&data.OverSpillData, sizeof data.OverSpillData);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TStoredListInfoHolder::ResaveEntries(TStream& stream) {
    try {
        const int64_t here = stream.Position();
        // The position is checked after the seek, so a stream that cannot reach SavedPosition
        // answers false before writing anything.
        stream.SetPosition(SavedPosition);
        if (stream.Position() != SavedPosition) return false;
        data.has_overspill_data = true;
        const TStoredListInfoHead& head = data;
        // Only the 20-byte head is rewritten; the names and overspill data that follow keep their
        // bytes. This is meaningful only after SaveToStream on the same stream.
        stream.WriteBuffer(&head, sizeof head);
        stream.SetPosition(here);
        return stream.Position() == here;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace cv
