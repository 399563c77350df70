// Row marks, categories, joins and zapping of TCVBaseDataClass.
//
// Who names a row: the list's array, at most one head's join list (a row
// joined elsewhere is never a head, so joins do not nest), and the zap holder
// lists of the undo actions. A row is destroyed here only when nothing else
// names it any more; every row the list keeps is destroyed with the list in
// any case.
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include "corpus/results/work_CV_base.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CaseMapping.h"
#include "runtime/identity/myKpSmall.h"
#include "suite/runtimepack2/runtimepack2_shuffle.h"

namespace cv {

namespace {

using RowSet = std::unordered_set<const TCVBaseListObject*>;

// ---- the undo list: every recording and look-up of this unit goes here ----

void RecordRowAction(TUndoList& undo, TUndoActions action, int32_t row) { undo.InsertOne(action, row); }

// Copies the indexes into a new list that the undo list then owns, so the recorded action keeps
// the rows as they were even if the caller later changes or frees its own list.
void RecordIndexAction(TUndoList& undo, TUndoActions action, const TCVLongintList& indexes) {
    auto copy = std::make_unique<TCVLongintList>();
    for (int32_t i = 0; i < indexes.Count(); ++i) copy->AddOne(indexes.GetAValue(i));
    undo.InsertOne(action, std::move(copy));
}

// The undo list takes ownership of the holder. The holder's rows are out of the array by then, so
// from here the zap action is what keeps them alive.
void RecordZapAction(TUndoList& undo, std::unique_ptr<TZapHolderList> zapped) {
    undo.InsertOne(a_zapping, std::move(zapped));
}

// The rows the zap holder lists of the undo and redo actions name.
RowSet RowsHeldForUndo(TUndoList& undo) {
    // Both the undo and the redo side are scanned, so a row that either side holds counts as held.
    // A row in this set must not be deleted here.
    RowSet held;
    for (TMyActionList* actions : {&undo.Actions(), &undo.RedoActions()})
        for (int32_t i = 0; i < actions->Count(); ++i)
            if (const TZapHolderList* z = actions->Item(i)->ZapHolderList())
                held.insert(z->Rows().begin(), z->Rows().end());
    return held;
}

// ---- helpers ----

RowSet ArrayRows(const TCVBaseDataClass& list) {
    // Every slot is inserted as it stands, so a null slot adds nullptr to the set. Callers only
    // look up non-null rows, so that entry never matches.
    RowSet rows;
    rows.reserve(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i) rows.insert(list.CurrentList[static_cast<size_t>(i)]);
    return rows;
}

// Case is ignored by upper-casing under the list's LCID before comparing.
std::u16string Folded(const std::u16string& s, uint32_t lcid) { return UpperCase(s, lcid); }

// The array row with the same word, prefix and suffix as row (case ignored);
// -1 when there is none.
int32_t FindRowOfSameWord(TCVBaseDataClass& list, TCVBaseListObject* row) {
    // Linear scan that skips null slots and the row itself. All three parts must match after
    // folding, so a row "Cat" with no affixes finds an array row "CAT" with no affixes, but not
    // one with a suffix.
    const bool unicode = list.OperatingInUnicode();
    const uint32_t lcid = list.LCID();
    const std::u16string w = Folded(row->MainWordOnly(unicode), lcid);
    const std::u16string p = Folded(row->MainWordPrefix(unicode), lcid);
    const std::u16string s = Folded(row->MainWordSuffix(unicode), lcid);
    for (int32_t i = 0; i < list.Count(); ++i) {
        TCVBaseListObject* r = list.CurrentList[static_cast<size_t>(i)];
        if (!r || r == row) continue;
        if (Folded(r->MainWordOnly(unicode), lcid) == w && Folded(r->MainWordPrefix(unicode), lcid) == p &&
            Folded(r->MainWordSuffix(unicode), lcid) == s)
            return i;
    }
    return -1;
}

// Accepts a null row, and a row without private data, and does nothing for either.
void ClearJoinedElsewhere(TCVBaseListObject* row) {
    if (row && row->privateobj) row->privateobj->SetJoinedElsewhere(false);
}

// Releases head's joined rows (see JoinedRowsRelease). in_array and held are
// filled on first need.
void ReleaseJoined(TCVBaseDataClass& list, TCVBaseListObject* head, bool find_load_twins,
                   std::optional<RowSet>& in_array, std::optional<RowSet>& held);

// Destroys a row nothing names any more, releasing its own joined rows first.
void FreeUnnamedRow(TCVBaseDataClass& list, TCVBaseListObject* row, std::optional<RowSet>& in_array,
                    std::optional<RowSet>& held) {
    // The row's own joined rows are settled first under the same ownership rules, so none is left
    // named only by a freed head.
    if (row->HasJoined()) ReleaseJoined(list, row, false, in_array, held);
    delete row;
}

void ReleaseJoined(TCVBaseDataClass& list, TCVBaseListObject* head, bool find_load_twins,
                   std::optional<RowSet>& in_array, std::optional<RowSet>& held) {
    TPrivateObj& p = *head->privateobj;
    // Rows this head's load created have no owner but this head, so the second pass frees them.
    const RowSet made(p.join_rows_created_in_load.begin(), p.join_rows_created_in_load.end());
    // Built once and shared through the caller's optional, so a loop over many heads scans the
    // array only once. It stays valid across heads because the rows freed here were never array
    // rows.
    if (!in_array) in_array = ArrayRows(list);
    std::vector<TCVBaseListObject*> joined;
    joined.reserve(static_cast<size_t>(p.joinlist.Count()));
    // First pass: it gathers the joined rows before ClearJoinList empties the join list, and it
    // clears their joined-elsewhere flags.
    for (int32_t i = 0; i < p.joinlist.Count(); ++i) {
        MyYieldProcess();
        TCVBaseListObject* j = p.joinlist.Item(i);
        if (!j) continue;
        joined.push_back(j);
        // A load-made row is not in the array, so the flag cleared belongs to the array row with
        // the same word, prefix and suffix, and only when find_load_twins asks for it.
        if (made.contains(j)) {
            if (find_load_twins)
                if (const int32_t twin = FindRowOfSameWord(list, j); twin >= 0)
                    ClearJoinedElsewhere(list.GetADataEntry(twin));
        } else if (in_array->contains(j)) {
            ClearJoinedElsewhere(j);
        }
    }
    // Nothing names the joined rows through this head from here on.
    p.ClearJoinList();
    // Second pass, run after the join list is empty, so the head never names a row this loop
    // deletes.
    for (TCVBaseListObject* j : joined) {
        MyYieldProcess();
        if (made.contains(j)) {
            FreeUnnamedRow(list, j, in_array, held);
            continue;
        }
        // Rows still in the array stay; the array owns them.
        if (in_array->contains(j)) continue;
        // Taken out by a zap: an undo action that holds it now owns it alone.
        if (!held) held = RowsHeldForUndo(*list.UndoList);
        // The flag is cleared even on a row an undo action keeps, so that row no longer reads as
        // joined.
        ClearJoinedElsewhere(j);
        if (!held->contains(j)) FreeUnnamedRow(list, j, in_array, held);
    }
}

// Frees rows in the given order until n are left; see RandomReduceTo.
void RandomReduceInOrder(TCVBaseDataClass& list, int32_t n, const TShuffledNumbers& order) {
    // The held set is taken once, before the loop. Nothing in the loop records undo actions, so
    // the set stays current.
    TListBusyScope busy(list);
    list.ListModified.Include(mod_deleting);
    const RowSet held = RowsHeldForUndo(*list.UndoList);
    int32_t left = list.Count();
    // Stops when n rows are left or the order runs out. Protected rows are skipped rather than
    // counted, so the list can end above n: with 10 rows, n 4 and 7 protected rows, only 3 rows
    // go.
    for (int32_t k = 0; k < order.Count() && left > n; ++k) {
        MyYieldProcess();
        const int32_t i = order.GetANumber(k);
        TCVBaseListObject* r = list.CurrentList[static_cast<size_t>(i)];
        // Rows in a join on either side, rows an undo action holds, and rows MayRemoveEntry
        // refuses are never removed. Removed rows are deleted outright, with no undo record.
        if (!r || r->JoinedElsewhere() || r->HasJoined() || held.contains(r) || !list.MayRemoveEntry(i)) continue;
        // The slot is nulled but not compacted, so the indexes that order gives stay valid until
        // Pack.
        list.CurrentList[static_cast<size_t>(i)] = nullptr;
        delete r;
        --left;
    }
    list.Pack();
    // The whole list is re-sorted by the default column (-1), with no undo record.
    list.DoASort(-1, 0, list.Count() - 1, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Row flags

bool TCVBaseDataClass::EntryIsDeleted(int32_t row) const {
    // When GetADataEntry yields no row, these flag readers answer false, 0 or null instead of
    // failing.
    const TCVBaseListObject* r = GetADataEntry(row);
    return r && r->IsDeleted();
}

bool TCVBaseDataClass::EntryIsMatched(int32_t row) const {
    const TCVBaseListObject* r = GetADataEntry(row);
    return r && r->IsMatched();
}

bool TCVBaseDataClass::EntryHasJoined(int32_t row) const {
    const TCVBaseListObject* r = GetADataEntry(row);
    return r && r->HasJoined();
}

int32_t TCVBaseDataClass::EntryJoinCount(int32_t row) const {
    const TCVBaseListObject* r = GetADataEntry(row);
    return r ? r->JoinCount() : 0;
}

bool TCVBaseDataClass::EntryJoinedElsewhere(int32_t row) const {
    const TCVBaseListObject* r = GetADataEntry(row);
    return r && r->JoinedElsewhere();
}

bool TCVBaseDataClass::EntryNotForSaving(int32_t row) const {
    const TCVBaseListObject* r = GetADataEntry(row);
    // A row without private data counts as one to save.
    return r && r->privateobj && r->privateobj->NotForSaving();
}

TExtraFontList* TCVBaseDataClass::EntryExtraFontList(int32_t row) const {
    const TCVBaseListObject* r = GetADataEntry(row);
    // An empty font list answers null, the same as a row without private data.
    if (!r || !r->privateobj || r->privateobj->ExtraFontList.Count() == 0) return nullptr;
    return &r->privateobj->ExtraFontList;
}

uint8_t TCVBaseDataClass::EntryMarcacao(int32_t row) const {
    // The unsigned cast turns a negative row into a huge value, so one test catches both ends.
    // Unlike the other readers, this one reports a bad index through FailIndex. A null slot
    // answers 0.
    if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(fCount))
        FailIndex(u"trying to get marcacao index %d (Count = %d)", row, __LINE__);
    const TCVBaseListObject* r = CurrentList[static_cast<size_t>(row)];
    return r && r->privateobj ? r->privateobj->Marcacao() : 0;
}

TJoinlist* TCVBaseDataClass::GetEntryJoinInfo(int32_t row, TPrivateDetailsRec3& details) const {
    const TCVBaseListObject* r = GetADataEntry(row);
    // details is reset to its default when there is no row, so the caller never reads stale
    // values.
    details = r ? r->PrivateDetails() : TPrivateDetailsRec3{};
    return r ? r->OwnJoinlist() : nullptr;
}

bool TCVBaseDataClass::SetEntryDeleted(int32_t row, bool flag) {
    // mod_deleting is included even when the row is missing. The false answer is what makes
    // DeleteRows stop.
    ListModified.Include(mod_deleting);
    MyYieldProcess();
    TCVBaseListObject* r = GetADataEntry(row);
    if (!r) return false;
    r->EnsurePrivateObjExists().SetDeleted(flag);
    return true;
}

void TCVBaseDataClass::SetEntryDeletedWithUndo(int32_t row, bool flag) {
    // Undo is recorded only when the row existed and its flag was set.
    if (SetEntryDeleted(row, flag)) RecordRowAction(*UndoList, a_deleting, row);
}

void TCVBaseDataClass::SetEntryMatched(int32_t row, bool flag) {
    // The list is marked modified even when the row does not exist.
    ListModified.Include(mod_computation);
    if (TCVBaseListObject* r = GetADataEntry(row)) r->EnsurePrivateObjExists().SetMatched(flag);
}

void TCVBaseDataClass::SetEntryMarcacao(int32_t row, uint8_t value) {
    // MarcacoesExistentes counts marked rows and changes only on a switch between 0 and non-zero.
    // Setting 3 on an unmarked row adds 1, then 5 leaves the count alone, then 0 takes 1 off.
    if (row < 0 || row >= fCount) return;
    ListModified.Include(mod_edited);
    TCVBaseListObject* r = CurrentList[static_cast<size_t>(row)];
    if (!r) return;
    const uint8_t before = r->privateobj ? r->privateobj->Marcacao() : 0;
    if (value != 0) {
        r->EnsurePrivateObjExists().SetMarcacao(value);
        if (before == 0) ++MarcacoesExistentes;
    } else if (r->privateobj) {
        r->privateobj->SetMarcacao(0);
        if (before != 0 && MarcacoesExistentes > 0) --MarcacoesExistentes;
    }
}

void TCVBaseDataClass::SetEntryPrivateDetails(int32_t row, const TPrivateDetailsRec3& details,
                                              const TJoinlist* joinlist) {
    TCVBaseListObject* r = GetADataEntry(row);
    // A row without private data is left unchanged; no private object is created for it.
    if (!r || !r->privateobj) return;
    r->privateobj->fdetails = details;
    // Guards against copying a join list onto itself: Clear would empty the source first and lose
    // its entries.
    if (joinlist && joinlist != &r->privateobj->joinlist) {
        r->privateobj->joinlist.Clear();
        for (int32_t i = 0; i < joinlist->Count(); ++i) r->privateobj->joinlist.Add(joinlist->Get(i));
    }
}

// ---------------------------------------------------------------------------
// Lists of row indexes

bool TCVBaseDataClass::DeleteRows(const TCVLongintList& indexes, bool flag) {
    // An empty list answers false. It stops at the first missing row, and the rows before it keep
    // their new flag.
    if (indexes.Count() == 0) return false;
    for (int32_t i = 0; i < indexes.Count(); ++i) {
        MyYieldProcess();
        if (!SetEntryDeleted(indexes.GetAValue(i), flag)) return false;
    }
    return true;
}

// Missing rows are passed over silently by SetEntryMatched, so any non-empty list answers true.
bool TCVBaseDataClass::MatchRows(const TCVLongintList* indexes, bool flag) {
    if (!indexes || indexes->Count() == 0) return false;
    for (int32_t i = 0; i < indexes->Count(); ++i) {
        MyYieldProcess();
        SetEntryMatched(indexes->GetAValue(i), flag);
    }
    return true;
}

// The first index is the head and each later one is joined under it. It stops at the first refused
// join, and earlier joins stay in place.
bool TCVBaseDataClass::JoinRows(const TCVLongintList& indexes) {
    if (indexes.Count() < 2) return false;
    const int32_t head = indexes.GetAValue(0);
    for (int32_t i = 1; i < indexes.Count(); ++i) {
        MyYieldProcess();
        if (!Join(head, indexes.GetAValue(i), false)) return false;
    }
    return true;
}

bool TCVBaseDataClass::DeleteARange(const TCVLongintList& indexes, bool record_undo, bool flag) {
    // Undo is recorded only when every row was marked.
    const bool ok = DeleteRows(indexes, flag);
    if (ok && record_undo) RecordIndexAction(*UndoList, a_deleting, indexes);
    return ok;
}

bool TCVBaseDataClass::MatchARange(const TCVLongintList& indexes, bool record_undo, bool flag) {
    const bool ok = MatchRows(&indexes, flag);
    if (ok && record_undo) RecordIndexAction(*UndoList, a_matching, indexes);
    return ok;
}

// The third parameter is ignored.
bool TCVBaseDataClass::JoinARange(const TCVLongintList& indexes, bool record_undo, bool) {
    const bool ok = JoinRows(indexes);
    if (ok && record_undo) RecordIndexAction(*UndoList, a_joining, indexes);
    return ok;
}

// ---------------------------------------------------------------------------
// Joining

bool TCVBaseDataClass::Join(int32_t head, int32_t other, bool record_undo) {
    // The lemma-texts-checked state is stored, and the list marked, before validation, so a
    // refused join still updates both.
    StoredListInfo->data.OverSpillData.lemma_texts_checked = GetLemmaTextsChecked();
    ListModified.Include(mod_lemmatising);
    if (head < 0 || head >= fCount || other < 0 || other >= fCount || head == other) return false;
    if (EntryJoinedElsewhere(other)) return false;
    // With undo, the join runs through JoinARange, which calls back here with record_undo false.
    // The checks run again and the action is recorded once, after the join succeeds.
    if (record_undo) {
        TCVLongintList indexes;
        indexes.AddOne(head);
        indexes.AddOne(other);
        return JoinARange(indexes, true);
    }
    return Join(head, GetADataEntry(other));
}

bool TCVBaseDataClass::Join(int32_t head, TCVBaseListObject* row) {
    ListModified.Include(mod_lemmatising);
    if (head < 0 || head >= fCount || !row) return false;
    TCVBaseListObject* h = GetADataEntry(head);
    // A row joined under a head is not a head itself, and joins once.
    if (!h || h == row || h->JoinedElsewhere() || row->JoinedElsewhere()) return false;
    h->JoinFrom(row);
    return true;
}

// Answers false for a row with nothing joined under it.
bool TCVBaseDataClass::UnJoin(int32_t row) {
    TCVBaseListObject* r = GetADataEntry(row);
    if (!r || !r->HasJoined()) return false;
    StoredListInfo->data.OverSpillData.lemma_texts_checked = GetLemmaTextsChecked();
    ListModified.Include(mod_lemmatising);
    JoinedRowsRelease(row);
    return true;
}

void TCVBaseDataClass::JoinedRowsRelease(int32_t row) {
    ListModified.Include(mod_lemmatising);
    TCVBaseListObject* r = GetADataEntry(row);
    if (!r || !r->privateobj) return;
    std::optional<RowSet> in_array, held;
    // find_load_twins is true here: releasing one head must clear the flag on the array twins of
    // its load-made rows, which nothing else would clear.
    ReleaseJoined(*this, r, true, in_array, held);
}

// The twin search is not needed here, because the loop clears every row's joined-elsewhere flag
// anyway. Rows without joined rows just get an empty join list.
void TCVBaseDataClass::UnJoinAll() {
    StoredListInfo->data.OverSpillData.lemma_texts_checked = GetLemmaTextsChecked();
    std::optional<RowSet> in_array, held;
    for (int32_t i = 0; i < fCount; ++i) {
        MyYieldProcess();
        TCVBaseListObject* r = CurrentList[static_cast<size_t>(i)];
        if (!r || !r->privateobj) continue;
        r->privateobj->SetJoinedElsewhere(false);
        if (r->HasJoined())
            ReleaseJoined(*this, r, false, in_array, held);
        else
            r->privateobj->ClearJoinList();
    }
}

// Returns the joined rows' data in join order, skipping null entries. It is empty when the row has
// no join list.
std::vector<TWord_entry_String_rec> TCVBaseDataClass::JoinedWordData(int32_t row) {
    std::vector<TWord_entry_String_rec> result;
    const TCVBaseListObject* r = GetADataEntry(row);
    const TJoinlist* joined = r ? r->OwnJoinlist() : nullptr;
    if (!joined) return result;
    result.reserve(static_cast<size_t>(joined->Count()));
    for (int32_t i = 0; i < joined->Count(); ++i)
        if (TCVBaseListObject* j = joined->Item(i)) result.push_back(j->JoinedWordDatum());
    return result;
}

void TCVBaseDataClass::PopulateAStringlistWithLemmaInfo(TStrings& list, int32_t row,
                                                        const TLemmaInfoCallback& callback, bool include_row) {
    // The row's own prefix and word go first, carrying its frequency as the object, and the
    // callback's entries follow.
    if (include_row) {
        TCVBaseListObject* r = GetADataEntry(row);
        if (r) {
            const int32_t col = MainWordColumn();
            list.AddObjectInt(r->GetAPrefixAsString(col) + r->GetAWordAsString(row, col, fOperatingInUnicode),
                              r->GetFreq());
        }
    }
    if (callback) callback(row, list);
}

// ---------------------------------------------------------------------------
// Marks and categories

void TCVBaseDataClass::UnmarkAll() {
    // Goes through SetEntryMarcacao so the counter and mod_edited stay right. ClearMarcacao below
    // writes the marks directly and then resets the counter to 0 without marking the list edited.
    for (int32_t i = 0; i < fCount; ++i)
        if (EntryMarcacao(i) != 0) SetEntryMarcacao(i, 0);
}

void TCVBaseDataClass::ClearMarcacao() {
    for (int32_t i = 0; i < fCount; ++i) {
        MyYieldProcess();
        TCVBaseListObject* r = CurrentList[static_cast<size_t>(i)];
        if (r && r->privateobj) r->privateobj->SetMarcacao(0);
    }
    MarcacoesExistentes = 0;
}

// Only rows that are matched are touched, so mod_computation is raised only when some row was
// matched.
void TCVBaseDataClass::UnmatchAll() {
    for (int32_t i = 0; i < fCount; ++i)
        if (EntryIsMatched(i)) SetEntryMatched(i, false);
}

TStringTrueColumnAndColourRec TCVBaseDataClass::GetACategoryRec(int32_t row, int32_t column) const {
    const TCVBaseListObject* r = GetADataEntry(row);
    // A missing row yields a default-constructed record; the colour and string readers below take
    // their values from it.
    return r ? r->GetCategory(column) : TStringTrueColumnAndColourRec{};
}

int32_t TCVBaseDataClass::GetACategoryColour(int32_t row, int32_t column) const {
    return GetACategoryRec(row, column).background_colour;
}

std::u16string TCVBaseDataClass::GetACategoryString(int32_t row, int32_t column) const {
    return GetACategoryRec(row, column).s;
}

std::u16string TCVBaseDataClass::GetACategoryStringAndColour(int32_t row, int32_t column) const {
    const TStringTrueColumnAndColourRec rec = GetACategoryRec(row, column);
    // The colour number is appended with no separator: "noun" with colour 5 gives "noun5".
    return rec.s + IntToStr(rec.background_colour);
}

void TCVBaseDataClass::SetACategoryAndColour(int32_t row, const TStringTrueColumnAndColourRec& rec) {
    ListModified.Include(mod_computation);
    if (TCVBaseListObject* r = GetADataEntry(row)) r->SetCategory(rec);
}

void TCVBaseDataClass::SetACategoryString(int32_t row, int32_t column, const std::u16string& text) {
    ListModified.Include(mod_edited);
    if (TCVBaseListObject* r = GetADataEntry(row)) r->SetCategoryString(text, column);
}

void TCVBaseDataClass::ClearACategory(int32_t row, int32_t column) {
    const TCVBaseListObject* r = GetADataEntry(row);
    if (!r || !r->privateobj) return;
    // Only a category the row really has (the look-up answers a default colour
    // for a column without one).
    const TPrivateSetCols& a = r->privateobj->annotations;
    const int32_t i = a.IndexOfTrueColumn(column);
    if (i < 0) return;
    const TStringTrueColumnAndColourRec rec = a.GetAStringColumnAndColour(i);
    // An empty record is written only when there is something to clear, so ListModified changes
    // only on a real change.
    if (rec.background_colour >= 1 || !rec.s.empty())
        SetACategoryAndColour(row, TStringTrueColumnAndColourRec{column, 0, {}});
}

void TCVBaseDataClass::ClearCategories(int32_t column) {
    for (int32_t i = 0; i < fCount; ++i) {
        MyYieldProcess();
        ClearACategory(i, column);
    }
}

void TCVBaseDataClass::ClearColourCategoryColours() {
    for (int32_t i = 0; i < fCount; ++i) {
        MyYieldProcess();
        if (TCVBaseListObject* r = CurrentList[static_cast<size_t>(i)]) r->ClearCategoryColour(-1);
    }
}

// ---------------------------------------------------------------------------
// Removal

bool TCVBaseDataClass::Zap(bool keep_for_undo) {
    TListBusyScope busy(*this);
    // lifetimezaps grows by one per removed row. Comparing it with zaps_before tells whether
    // anything went.
    int32_t& zaps = StoredListInfo->data.lifetimezaps;
    const int32_t zaps_before = zaps;
    auto holder = std::make_unique<TZapHolderList>();
    std::vector<TCVBaseListObject*> heads_to_free;
    for (int32_t i = 0; i < fCount; ++i) {
        MyYieldProcess();
        TCVBaseListObject* r = CurrentList[static_cast<size_t>(i)];
        // Rows marked deleted and rows joined elsewhere are removed. Rows without private data
        // never are.
        if (!r || !r->privateobj || !(r->IsDeleted() || r->JoinedElsewhere())) continue;
        ++zaps;
        CurrentList[static_cast<size_t>(i)] = nullptr;
        // With undo, every removed row, joined ones included, goes to the holder that the action
        // will own. Without undo, only the heads are freed.
        if (keep_for_undo)
            holder->Add(r);
        else if (!r->JoinedElsewhere())
            heads_to_free.push_back(r);
        // A row joined elsewhere stays named by its head's join list.
    }
    // Without undo data a freed row takes its joined rows with it (they are
    // out of the array now, or were made by a load), unless an undo action
    // holds them.
    std::optional<RowSet> in_array, held;
    for (TCVBaseListObject* r : heads_to_free) {
        MyYieldProcess();
        if (r->HasJoined()) {
            // Built after all the zapped slots were nulled, so joined rows removed by this same
            // zap count as out of the array and are freed unless undo holds them.
            if (!in_array) in_array = ArrayRows(*this);
            ReleaseJoined(*this, r, false, in_array, held);
        }
        delete r;
    }
    Pack();
    // When nothing was removed, the answer is false: no undo action, no re-sort, no edit mark, and
    // the empty holder is dropped.
    if (zaps == zaps_before) return false;
    ListModified.Include(mod_edited);
    if (keep_for_undo) RecordZapAction(*UndoList, std::move(holder));
    DoASort(-1, 0, fCount - 1, false);
    return true;
}

void TCVBaseDataClass::RandomReduceTo(int32_t n) {
    // An n outside 1 to Count-1 does nothing, so this never empties the list or grows it.
    if (n < 1 || n >= fCount) return;
    RandomReduceInOrder(*this, n, TShuffledNumbers(fCount));
}

void TCVBaseDataClass::RandomReduceTo(int32_t n, uint64_t seed) {
    if (n < 1 || n >= fCount) return;
    RandomReduceInOrder(*this, n, TShuffledNumbers(fCount, seed));
}

bool TCVBaseDataClass::DonePreMergeChecks(TCVBaseDataClass& other) {
    // Capacity is grown to fit both lists' rows.
    SetDataCapacity(std::max(FCapacity, fCount + other.fCount));
    // Two 8-bit lists on different code pages first try to recode the other list into this one's
    // Codepage. Only if that fails do both become Unicode. A Unicode/8-bit pair converts the 8-bit
    // side.
    if (fOperatingInUnicode != other.fOperatingInUnicode) {
        if (fOperatingInUnicode)
            other.ConvertToUnicode();
        else
            ConvertToUnicode();
    } else if (!fOperatingInUnicode && Codepage != other.Codepage && !other.RecodeRowsTo(Codepage)) {
        ConvertToUnicode();
        other.ConvertToUnicode();
    }
    // These list types skip the sort check.
    switch (fList_type) {
        case lt_KW_database_list:
        case lt_dadezidance_list:
        case lt_filename_list:
        case lt_statistics_list:
            return true;
        default:
            break;
    }
    const TSortSettings& mine = CVSortSettings;
    const TSortSettings& theirs = other.CVSortSettings;
    // The re-sort is skipped only when this list knows its alphabetical state and both lists share
    // the main sort and its order. Otherwise both are sorted alphabetically ascending. The answer
    // is always true.
    if (mine.knows_whether_alph_ascending && mine.mainsorts[main_sort] == theirs.mainsorts[main_sort] &&
        mine.ascending_orders[main_sort] == theirs.ascending_orders[main_sort])
        return true;
    for (TCVBaseDataClass* list : {this, &other}) list->DoAlphabeticalAscendingSort();
    return true;
}

}  // namespace cv
