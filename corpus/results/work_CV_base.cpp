/*
 * Implements the base result list: an array of row references with its capacity, the keeping of
 * every row the list owns, clearing, merging, the string mode and the neutral bodies of the
 * overridable operations. Rows enter the array through Add, Insert, PutADataEntry or MergeWith,
 * and TakeRow hands each one to SetParentAs so the list keeps it. Remove and Pack only move
 * references. The rows themselves are destroyed in ClearButNotGridHeadings and in the destructor.
 * Every change to the array's contents or order calls BumpGeneration, so formula totals cached
 * against the old rows are not reused.
 */
#include "corpus/results/work_CV_base.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

namespace {

// Capacities at or above this are refused.
constexpr int32_t kCapacityLimit = 0x8000000;

}  // namespace

// The base holder answers a relative entropy basis of 0.
int32_t TCVBaseHolder::GetRelativeEntropyBasis() { return 0; }

// A null list is ignored, and any exception from BeforeDestruction is swallowed so the delete
// below always runs.
void TCVListFree::operator()(TCVBaseDataClass* list) const {
    if (!list) return;
    try {
        list->BeforeDestruction();
    } catch (...) {
        // The rows are destroyed with the list all the same.
    }
    delete list;
}

// ---------------------------------------------------------------------------
// Creation and destruction

TCVBaseDataClass::TCVBaseDataClass(TCVBaseHolder* APatrao, TCVBaseListObjectClass entries_class,
                                   grid_alternatives grid_kind, list_type a_list_type, bool unicode,
                                   uint16_t code_page, uint32_t a_LCID, int32_t signature)
    : fSignature(signature),
      fLCID(a_LCID),
      fOperatingInUnicode(unicode),
      fList_type(a_list_type),
      Patrao(APatrao),
      BaseGridKind(grid_kind) {
    StoredListInfo = std::make_unique<TStoredListInfoHolder>();
    CustomSortStringList = std::make_unique<TStringList>();
    fParseFormulaHandler = std::make_unique<TParseFormulaHandler>();
    // These comparers and the row test give neutral answers until a tool list binds its own.
    CustomCompareFunct = &CrudeStringComparison;
    CompareWordsFunct = &TCVBaseDataClass::DefaultCompareWords;
    FindWordPosFunct = &TCVBaseDataClass::NoFindWordPos;
    fColumnSetnums = std::make_unique<TCVActiveLongintList>();
    fMainExtraFontList = std::make_unique<TExtraFontList>();
    fWordsAndTagsDisplayer = std::make_unique<TWordsAndTagsDisplayer>(TWordsAndTagsRec{});
    fGridHeadings = std::make_unique<TGridHeaderList>(lt_none_in_use);
    cloudData.word_column = 1;
    // The lowest frequency starts at the int32 maximum so that the first frequency compared
    // replaces it.
    cloudData.lowest_frequency = 2147483647;
    fEntriesClass = entries_class;
    UndoList = std::make_unique<TUndoList>(entries_class);
    // The base string functions until Init chooses through SetUnicode.
    Codepage = code_page;
    // The qualified call binds the base string functions; an override could not be reached from
    // the constructor anyway. Init then calls the virtual SetUnicode through
    // SetCodepageAndUnicode.
    TCVBaseDataClass::SetUnicode(unicode);
}

// Runs after construction so that the overridden PredefinedSetColumnNumber, SetUnicode and sort
// operations are dispatched to the tool list.
void TCVBaseDataClass::Init() {
    const int32_t set_column = PredefinedSetColumnNumber();
    // A negative predefined set column adds no set column.
    if (set_column >= 0) fColumnSetnums->AddOneAndSetCountCurrent(set_column);
    SetCodepageAndUnicode(fOperatingInUnicode, Codepage);
    SetSortSettingsToDefault(true);
    EnsureAlphabeticalAscendingSort();
    // The sort settings just made become the remembered last settings, so both start out equal.
    LastCVSortSettings = CVSortSettings;
}

void TCVBaseDataClass::BeforeDestruction() { ClearButNotGridHeadings(); }

// The undo list goes first because its actions refer to rows; the kept rows are deleted after it.
TCVBaseDataClass::~TCVBaseDataClass() {
    UndoList.reset();
    DestroyKeptRows();
}

// ---------------------------------------------------------------------------
// Keeping of rows

void TCVBaseDataClass::KeepRow(TCVBaseListObject* row) {
    // Invariant: fKeptRows[row->fStoreSlot] == row for every kept row.
    row->fStoreSlot = static_cast<int32_t>(fKeptRows.size());
    fKeptRows.push_back(row);
}

// Removes in constant time by moving the last kept row into the freed slot. For example, with kept
// rows [A, B, C], releasing A puts C in slot 0 and leaves [C, B]. A row whose slot is -1 or names
// another row is not kept here and is ignored.
void TCVBaseDataClass::ReleaseRow(TCVBaseListObject* row) {
    const auto slot = static_cast<size_t>(row->fStoreSlot);
    if (slot >= fKeptRows.size() || fKeptRows[slot] != row) return;
    TCVBaseListObject* last = fKeptRows.back();
    fKeptRows[slot] = last;
    last->fStoreSlot = static_cast<int32_t>(slot);
    fKeptRows.pop_back();
    row->fStoreSlot = -1;
}

void TCVBaseDataClass::DestroyKeptRows() {
    // Every slot is set to -1 and the vector is emptied before any delete. A ReleaseRow reached
    // while a row is destroyed therefore finds nothing to move.
    std::vector<TCVBaseListObject*> rows;
    rows.swap(fKeptRows);
    for (TCVBaseListObject* row : rows) row->fStoreSlot = -1;
    for (TCVBaseListObject* row : rows) delete row;
}

void TCVBaseDataClass::TakeRow(TCVBaseListObject* row) {
    // A null row is ignored. A row already parented here and kept is not handed over again.
    if (row && (row->Parent != this || row->fStoreSlot < 0)) row->SetParentAs(this);
}

// ---------------------------------------------------------------------------
// The array

void TCVBaseDataClass::FailIndex(const char16_t* format, int32_t index, int32_t count, int line) {
    throw EAssertionFailed(Format(format, {index, count}) +
                           Format(u" (work_CV_base, line %d)", {static_cast<int32_t>(line)}));
}

void TCVBaseDataClass::SetDataCapacity(int32_t n) {
    // n may equal Count; the largest capacity accepted is 0x8000000 - 1. Shrinking below the rows
    // in use raises EListError.
    if (n < fCount || n >= kCapacityLimit) throw EListError(Format(u"NewCapacity %d", {n}));
    if (n == FCapacity) return;
    // The rows the array will name are kept too: room for them in one step.
    if (static_cast<size_t>(n) > fKeptRows.capacity()) fKeptRows.reserve(static_cast<size_t>(n));
    std::unique_ptr<TCVBaseListObject*[]> array;
    if (n > 0) {
        // Only the first fCount slots are copied. Slots past them stay unset until Add writes
        // them, and a capacity of 0 leaves CurrentList null.
        array = std::make_unique_for_overwrite<TCVBaseListObject*[]>(static_cast<size_t>(n));
        if (fCount > 0) std::copy_n(CurrentList.get(), fCount, array.get());
    }
    CurrentList = std::move(array);
    FCapacity = n;
}

void TCVBaseDataClass::GrowDataCapacity() {
    const int32_t c = FCapacity;
    // Growth is 4 up to a capacity of 8, then 16 up to 64, then a quarter. For example: 0 to 4, 8
    // to 12, 12 to 28, 64 to 80, 80 to 100.
    const int32_t step = c > 64 ? c / 4 : c > 8 ? 16 : 4;
    SetDataCapacity(c + step);
}

int32_t TCVBaseDataClass::Add(TCVBaseListObject* row) {
    // The index is taken before any growth; it is the slot the row fills.
    const int32_t index = fCount;
    if (fCount == FCapacity) GrowDataCapacity();
    TakeRow(row);
    CurrentList[static_cast<size_t>(index)] = row;
    ++fCount;
    BumpGeneration();
    return index;
}

int32_t TCVBaseDataClass::Insert(int32_t index, TCVBaseListObject* row) {
    if (index < 0 || index > fCount)
        throw EListError(Format(u"Inserting entry %d (Count=%d)", {index, fCount}));
    // The row is first appended at the end. When the wanted place is earlier, the rows from index
    // onward shift up by one. For example, with Count 3 and index 1, the row lands at 3, slots 1
    // and 2 move to 2 and 3, and the row is written at 1.
    const int32_t result = Add(row);
    const int32_t last = fCount - 1;
    if (index < last) {
        TCVBaseListObject** a = CurrentList.get();
        std::move_backward(a + index, a + last, a + last + 1);
        a[index] = row;
    }
    BumpGeneration();
    return result;
}

void TCVBaseDataClass::Remove(int32_t index) {
    if (index < 0 || index >= fCount)
        throw EListError(Format(u"Removing entry %d (Count=%d)", {index, fCount}));
    TCVBaseListObject** a = CurrentList.get();
    // The rows after index close the gap. The removed row is neither destroyed nor released from
    // keeping.
    std::move(a + index + 1, a + fCount, a + index);
    --fCount;
    BumpGeneration();
}

void TCVBaseDataClass::PutADataEntry(int32_t index, TCVBaseListObject* row) {
    // The unsigned comparison also rejects negative indexes.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(fCount))
        FailIndex(u"Putting entry %d (Count = %d)", index, __LINE__);
    TCVBaseListObject*& slot = CurrentList[static_cast<size_t>(index)];
    // Storing the same reference again changes nothing and leaves the generation as it was.
    if (slot == row) return;
    TakeRow(row);
    slot = row;
    BumpGeneration();
}

void TCVBaseDataClass::Pack() {
    // Runs from the end so that each Remove shifts only rows already checked. The virtual Remove
    // lets a tool list act on each slot removed.
    for (int32_t i = fCount - 1; i >= 0; --i) {
        if (CurrentList[static_cast<size_t>(i)] != nullptr) continue;
        Remove(i);
        MyYieldProcess();
    }
}

int32_t TCVBaseDataClass::IndexOf(const TCVBaseListObject* row) const {
    for (int32_t i = 0; i < fCount; ++i)
        if (CurrentList[static_cast<size_t>(i)] == row) return i;
    return -1;
}

void TCVBaseDataClass::Clear() {
    ClearButNotGridHeadings();
    ClearGridHeadings();
}

void TCVBaseDataClass::ClearButNotGridHeadings() {
    // The word-cloud range returns to its starting state, as set in the constructor.
    cloudData.lowest_frequency = 2147483647;
    cloudData.highest_frequency = 0;
    // Every string goes with the Reset below.
    if (fCount > 0) fStrings.StopCounting();
    // Last row first, so each Remove has nothing after it to shift.
    for (int32_t i = fCount - 1; i >= 0; --i) {
        Remove(i);
        MyYieldProcess();
    }
    // Capacity 0 is accepted here because Count is now 0; the array is freed.
    SetDataCapacity(0);
    // Everything the list keeps goes now: the undo actions first (they refer
    // to rows), then the rows, then their strings.
    UndoList->Clear();
    DestroyKeptRows();
    // These point into the string arena released by Reset below, so they are cleared with it.
    freverse_word = nullptr;
    base_compare_pointer = base_compare_prefix_Pointer = base_compare_suffix_Pointer = nullptr;
    fStrings.Reset();
    BumpGeneration();
}

void TCVBaseDataClass::ClearGridHeadings() {
    if (fGridHeadings) fGridHeadings->Clear();
}

void TCVBaseDataClass::SetGridHeadings(std::unique_ptr<TGridHeaderList> headings) {
    fGridHeadings = std::move(headings);
}

namespace {

// The heading of a column; nullopt for a negative column or one without a heading.
std::optional<TGrid_head32> HeadingOf(const TGridHeaderList* headings, int32_t col) {
    // Indexes at or past the heading count, a negative column and a missing heading list all give
    // nullopt.
    if (!headings || col < 0 || col >= headings->Count()) return std::nullopt;
    return headings->GetAGridHeading(col);
}

}  // namespace

int32_t TCVBaseDataClass::AddAWordEntry(const std::u16string& word) {
    // Without a row class no row can be made, so this raises rather than adding nothing.
    if (!fEntriesClass) throw EAssertionFailed(u"work_CV_base: the list has no row class");
    TCVBaseListObject* row = fEntriesClass(this, fOperatingInUnicode);
    row->OnEntryCreated();
    // fCount before Add is the index Add gives the row. The word is set only after the row is in
    // the list and EntryAdded has run.
    const int32_t index = fCount;
    Add(row);
    EntryAdded();
    const int32_t c = row->ThisListsMainWordColumn();
    row->SetAWordAsString(index, c, word, fOperatingInUnicode);
    row->SetAPrefixAsString(index, c, std::u16string(), fOperatingInUnicode);
    row->SetASuffixAsString(index, c, std::u16string(), fOperatingInUnicode);
    return index;
}

// Counts each entry AddAWordEntry made.
void TCVBaseDataClass::EntryAdded() { ++lemma_entries_added; }

bool TCVBaseDataClass::MergeWith(TCVBaseDataClass& other) {
    // Merging a list into itself is refused and changes nothing.
    if (&other == this) return false;
    const bool result = DonePreMergeChecks(other);
    // The other list's strings are kept alive here before its rows move, because the moved rows
    // still point into that list's arena.
    fStrings.KeepStringsOf(other.fStrings);
    for (int32_t i = 0; i < other.fCount; ++i) {
        MyYieldProcess();
        TCVBaseListObject* row = other.GetADataEntry(i);
        if (!row) continue;
        row->SetParentAs(this);
        Add(row);
        // Rows that live only in the row's join list come along.
        if (TJoinlist* joined = row->OwnJoinlist())
            for (int32_t j = 0; j < joined->Count(); ++j)
                if (TCVBaseListObject* r = joined->Item(j); r && r->Parent == &other) r->SetParentAs(this);
        // The slot is only set to nil during the loop, so the other list's indexes stay valid;
        // Pack then removes all the nils through its Remove.
        other.PutADataEntry(i, nullptr);
    }
    other.Pack();
    return result;
}

// ---------------------------------------------------------------------------
// Locale and mode

void TCVBaseDataClass::SetLCID(uint32_t a_LCID) {
    // An unchanged LCID does nothing. Otherwise fCodepage takes the code page of the old locale
    // before the new one is stored, and the list is marked as changed in language.
    if (a_LCID == fLCID) return;
    fCodepage = LCIDToCodePage(fLCID);
    fLCID = a_LCID;
    ListModified.Include(mod_language);
}

void TCVBaseDataClass::SetCodepageAndUnicode(bool unicode, int32_t code_page) {
    Codepage = code_page;
    SetUnicode(unicode);
}

void TCVBaseDataClass::SetUnicode(bool flag) {
    fOperatingInUnicode = flag;
    // All six string functions come from one set for the mode, so they always agree with each
    // other.
    const TEntryStringFunctions& f = EntryStringFunctions(flag);
    AllocFunct = f.AllocFunct;
    LengthFunct = f.LengthFunct;
    newfunct = f.newfunct;
    deletefunct = f.deletefunct;
    ComparePosFunct = f.ComparePosFunct;
    comparefunct = f.comparefunct;
}

namespace {

// Calls f for each row of the list whose strings are still 8-bit, each once:
// the rows of the array and, after each, the rows of its join list that this
// list keeps (those a load made live only there). Yields after each row of
// the array.
template <class F>
void ForEachEightBitRow(TCVBaseDataClass& list, F f) {
    // The set ensures a row reached both in the array and in a join list is passed to f once; rows
    // already in UTF-16 and null rows are skipped.
    std::unordered_set<TCVBaseListObject*> seen;
    auto visit = [&](TCVBaseListObject* r) {
        if (r && !r->RowInUnicode() && seen.insert(r).second) f(r);
    };
    for (int32_t i = 0; i < list.Count(); ++i) {
        TCVBaseListObject* row = list.CurrentList[static_cast<size_t>(i)];
        visit(row);
        if (TJoinlist* joined = row ? row->OwnJoinlist() : nullptr)
            for (int32_t j = 0; j < joined->Count(); ++j)
                if (TCVBaseListObject* r = joined->Item(j); r && r->Parent == &list) visit(r);
        MyYieldProcess();
    }
}

}  // namespace

void TCVBaseDataClass::ConvertToUnicode() {
    // The mode changes first; each 8-bit row is then converted from the list's Codepage and
    // flagged as UTF-16.
    SetUnicode(true);
    ForEachEightBitRow(*this, [this](TCVBaseListObject* row) {
        row->ConvertToUnicode(Codepage);
        row->ChangeUnicode(true);
    });
}

bool TCVBaseDataClass::RecodeRowsTo(int32_t code_page) {
    // The rows are collected once so both passes visit the same rows.
    std::vector<TCVBaseListObject*> rows;
    ForEachEightBitRow(*this, [&rows](TCVBaseListObject* row) { rows.push_back(row); });
    struct TRecodingScope {
        TRecoding& r;
        // Resets fRecoding on every way out, including an exception, so rows converted later are
        // not read as recoding.
        ~TRecodingScope() { r = TRecoding{}; }
    } scope{fRecoding};
    // First only looked at, so that a string without a place changes nothing.
    fRecoding = TRecoding{true, true, true, code_page};
    for (TCVBaseListObject* row : rows) row->ConvertToUnicode(Codepage);
    // If any string has no place in the target code page, the list returns false here and Codepage
    // stays as it was.
    if (!fRecoding.all_held) return false;
    fRecoding.checking = false;
    // The second pass re-encodes for real, still from the old Codepage; only after it does
    // Codepage change.
    for (TCVBaseListObject* row : rows) row->ConvertToUnicode(Codepage);
    Codepage = code_page;
    return true;
}

std::u16string TCVBaseDataClass::PointerToWideString(const void* p) const {
    // Reads p as UTF-16 or as 8-bit in the list's Codepage, depending on the current mode.
    return EntryStringToWide(p, fOperatingInUnicode, Codepage);
}

void TCVBaseDataClass::ChangeListType(list_type a_list_type) { fList_type = a_list_type; }

// ---------------------------------------------------------------------------
// Headings and display

bool TCVBaseDataClass::GetAllowCaseChange() const {
    // The word column is 1 from construction until a tool list changes it.
    const auto h = HeadingOf(fGridHeadings.get(), cloudData.word_column);
    return h && h->allow_case_change;
}

bool TCVBaseDataClass::ColumnBeingEditedIsNumerical() const {
    const auto h = HeadingOf(fGridHeadings.get(), fColumnBeingEdited);
    return h && h->numerical;
}

int32_t TCVBaseDataClass::FirstEntryMainWordColumn() {
    // An empty list, or a nil reference in row 0, answers -1.
    if (fCount == 0) return -1;
    TCVBaseListObject* row = GetADataEntry(0);
    return row ? row->ThisListsMainWordColumn() : -1;
}

// The heading row shows the heading text as a string edge cell; the column is not consulted.
void TCVBaseDataClass::TopRowDataRec(int32_t, drawgrid_data_rec& rec) {
    rec.IsEdgeData = true;
    rec.data_type = ddt_string;
    rec.base_str = rec.GridHeading.heading;
}

// ---------------------------------------------------------------------------
// Formula context

long double TCVBaseDataClass::FormulaColumnValue(int32_t col, int32_t row) {
    // A set OnNumericalData replaces the list's own NumericalData for formulas.
    return fOnNumericalData ? fOnNumericalData(col, row) : NumericalData(col, row);
}

int32_t TCVBaseDataClass::FormulaCacheDistinguisher() const {
    // The cast lets the const formula interface reach the non-const virtual.
    return const_cast<TCVBaseDataClass*>(this)->Cumulative_distinguisher();
}

// Both row tests answer -1, meaning nothing found, until a tool list binds its own.
int32_t TCVBaseDataClass::DefaultCompareWords(TCVBaseListObject*) { return -1; }
int32_t TCVBaseDataClass::NoFindWordPos(TCVBaseListObject*, bool, bool, bool) { return -1; }

// ---------------------------------------------------------------------------
// Base bodies

int32_t TCVBaseDataClass::Cumulative_distinguisher() { return 1; }
// The base bodies below give neutral answers: 0, false, empty, or the value passed in. A tool list
// overrides only those it needs.
float TCVBaseDataClass::NumericalData(int32_t, int32_t) { return 0.0f; }
int32_t TCVBaseDataClass::PredefinedSetColumnNumber() { return 0; }
int32_t TCVBaseDataClass::LemmaWordColumn() { return -1; }
int32_t TCVBaseDataClass::MainWordColumn() { return 1; }
int32_t TCVBaseDataClass::OverallCount() { return 0; }
// The base list saves words of 60 characters.
int32_t TCVBaseDataClass::SaveAsCharacters() { return 60; }
bool TCVBaseDataClass::MayRemoveEntry(int32_t) { return true; }
void TCVBaseDataClass::AdjustStopListWordLengths(TCVBaseListObject*) {}
bool TCVBaseDataClass::GetLemmaTextsChecked() { return false; }
bool TCVBaseDataClass::GetEntryFileStatus(int32_t, TCVFilestatus&) { return false; }
void TCVBaseDataClass::SetEntryFileStatus(int32_t, TCVFilestatus) {}
bool TCVBaseDataClass::ShowProgressPercent(int32_t) { return false; }
void TCVBaseDataClass::ShowProgressMessage(const std::u16string&) {}
void TCVBaseDataClass::AddJoinedWordDataToStringlist(int32_t, TStrings&) {}
std::u16string TCVBaseDataClass::ALineAsTextOnly(const std::u16string& line) { return line; }
bool TCVBaseDataClass::CloudDataNeedsSorting() { return false; }
int32_t TCVBaseDataClass::DoAFilenameSearchAndReplace(const std::u16string&, const std::u16string&) { return 0; }
TWordCloudDatum TCVBaseDataClass::GetOneCloudDatum(int32_t) { return {}; }
TWordCloudDatum TCVBaseDataClass::GetNextCloudDatum() { return {}; }
int32_t TCVBaseDataClass::HeaderColumnToSortNeeded(TSortLevel, int32_t) { return -1; }
bool TCVBaseDataClass::IsEmptyDataColumn(int32_t) { return false; }
// With no frequency conversion the row is returned unchanged.
int32_t TCVBaseDataClass::ConvertedForFrequency(int32_t row, grid_alternatives) { return row; }
void TCVBaseDataClass::DoPostJoinOrUnjoiningOperation() {}
bool TCVBaseDataClass::DataHasAssociatedIndexData() { return false; }
int32_t TCVBaseDataClass::ImportDataFromStringList(TStrings&) { return 0; }
void TCVBaseDataClass::RecomputeTokens() {}
void TCVBaseDataClass::TellLemmasNoLongerJoined(int32_t) {}
std::vector<std::u16string> TCVBaseDataClass::TimeLineDataDateHeaders(const TTimeLineDataRec&) { return {}; }

}  // namespace cv
