/*
 * Implements the behaviour shared by every result-list row, the bookkeeping of a row's private
 * data, the chunk lists of a grid line and a formula operand that reads a cell. A row registers
 * with its list when constructed and leaves that keeping when destroyed or re-parented. All of a
 * row's strings are made and freed in the list's string arena through the newfunct and deletefunct
 * that ChangeUnicode picks for the row's mode. Flags, category annotations and join lists live in
 * a TPrivateObj that is made only when first needed, so the reading methods answer false, zero or
 * defaults without creating it. Joining moves the record of load-made rows from the joined row to
 * the new head, so only one head accounts for each such row.
 */
#include "corpus/results/work_CV_base_entry.h"

#include <algorithm>
#include <cstring>

#include "corpus/results/work_CV_base.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"

namespace cv {

// ---------------------------------------------------------------------------
// TJoinlist

void TJoinlist::AsArrayOfIntegers(int32_t head, int32_t maximum, std::vector<int32_t>& out) const {
    const int32_t n = Count();
    const int32_t first = head != 0 ? 1 : 0;
    // The array has room for head plus the n frequencies, padded with zeros up to maximum.
    // Example: head 7, maximum 3 and four joined rows of frequency 5, 2, 9 and 1 give first 1,
    // size max(5, 3) = 5 and out [7, 5, 2, 9, 1]. Sorting largest first gives [9, 7, 5, 2, 1], and
    // the cut leaves [9, 7, 5].
    out.assign(static_cast<size_t>(std::max(n + first, maximum)), 0);
    if (head != 0) out[0] = head;
    for (int32_t i = 0; i < n; ++i) {
        TCVBaseListObject* row = Item(i);
        // A null entry counts as frequency 0.
        out[static_cast<size_t>(i + first)] = row ? row->WordFrequency() : 0;
    }
    // The head value takes part in the sort, so it can be cut or moved out of place 0. With
    // maximum 0 or less, the array keeps join-list order and its full length.
    if (maximum > 0 && static_cast<int32_t>(out.size()) > maximum) {
        SortAnArrayOfIntegers(out, true);
        out.resize(static_cast<size_t>(maximum));
    }
}

// ---------------------------------------------------------------------------
// TPrivateObj

TPrivateObj::~TPrivateObj() = default;

void TPrivateObj::ClearJoinList() {
    joinlist.Clear();
    // The record is dropped together with the list, so this head no longer counts as the holder of
    // rows it does not list.
    join_rows_created_in_load.clear();
    fdetails.join_created_in_load = false;
}

bool TPrivateObj::IsLoadCreatedJoin(const TCVBaseListObject* row) const {
    return std::find(join_rows_created_in_load.begin(), join_rows_created_in_load.end(), row) != join_rows_created_in_load.end();
}

void TPrivateObj::ForgetLoadCreatedJoin(const TCVBaseListObject* row) {
    // Removes every occurrence of row from the load record only; the join list itself is left as
    // it is.
    std::erase(join_rows_created_in_load, row);
}

// ---------------------------------------------------------------------------
// TCVBaseListObject

TCVBaseListObject::TCVBaseListObject(TCVBaseDataClass* list, bool unicode) {
    // The qualified call runs the base version, as any virtual call would during construction;
    // NewEntryOf then calls the derived override.
    TCVBaseListObject::ChangeUnicode(unicode);
    if (list) {
        Parent = list;
        // The list takes the row into its keeping, which fStoreSlot records; the destructor and
        // SetParentAs test that slot.
        list->KeepRow(this);
    }
}

TCVBaseListObject::~TCVBaseListObject() {
    // A row that has no list, or that its list no longer keeps (fStoreSlot -1), touches no list.
    if (Parent && fStoreSlot >= 0) Parent->ReleaseRow(this);
}

TEntryStringArena& TCVBaseListObject::Arena() const {
    // Every string operation goes through this check, so a row without a list throws here.
    if (!Parent) throw EAssertionFailed(u"work_CV_base_entry: a row without a list has no strings");
    return Parent->fStrings;
}

void TCVBaseListObject::OnEntryCreated() {}

void TCVBaseListObject::ChangeUnicode(bool flag) {
    // The functions of the chosen mode; RowInUnicode later reads the mode back from newfunct.
    const TEntryStringFunctions& f = EntryStringFunctions(flag);
    newfunct = f.newfunct;
    deletefunct = f.deletefunct;
}

void TCVBaseListObject::ConvertToUnicode(int32_t) {}
bool TCVBaseListObject::Duplicates(TCVBaseListObject*, bool) { return false; }
int32_t TCVBaseListObject::FrequencyNum() { return 0; }
float TCVBaseListObject::GetAValueAsSingle(int32_t, int32_t) { return 0.0f; }
float TCVBaseListObject::GetDispersion() { return 0.0f; }
int32_t TCVBaseListObject::GetFreq() { return 0; }
int32_t TCVBaseListObject::GetNTexts() { return 0; }

TWord_entry_String_rec TCVBaseListObject::JoinedWordDatum() {
    // When the row has a list, the list's operating mode takes precedence over the row's own
    // string mode.
    const bool unicode = Parent ? Parent->OperatingInUnicode() : RowInUnicode();
    TWord_entry_String_rec rec;
    rec.dispersion = GetDispersion();
    rec.wd = MainWordOnly(unicode);
    rec.prefix = MainWordPrefix(unicode);
    rec.suffix = MainWordSuffix(unicode);
    rec.n_files = GetNTexts();
    rec.freq = GetFreq();
    return rec;
}

std::u16string TCVBaseListObject::MainWordOnly(bool) { return {}; }
std::u16string TCVBaseListObject::MainWordPrefix(bool) { return {}; }
std::u16string TCVBaseListObject::MainWordSuffix(bool) { return {}; }

std::u16string TCVBaseListObject::GetAWordAsString(int32_t row, int32_t col, bool) {
    if (!Parent) return {};
    // NumericalData takes the column first, then the row. Example: decimal_places_string "00"
    // gives the format "###0.00", so 3.14159 shows as "3.14".
    return FormatFloat(u"###0." + Parent->decimal_places_string, Parent->NumericalData(col, row));
}

std::u16string TCVBaseListObject::GetAWordPlusAffixesAsString(int32_t row, int32_t col, bool unicode) {
    return GetAWordAsString(row, col, unicode);
}

void TCVBaseListObject::SetAWordAsString(int32_t, int32_t, const std::u16string&, bool) {}
std::u16string TCVBaseListObject::GetAPrefixAsString(int32_t) { return {}; }
void TCVBaseListObject::SetAPrefixAsString(int32_t, int32_t, const std::u16string&, bool) {}
std::u16string TCVBaseListObject::GetASuffixAsString(int32_t) { return {}; }
void TCVBaseListObject::SetASuffixAsString(int32_t, int32_t, const std::u16string&, bool) {}
bool TCVBaseListObject::ReadFromStream(TStream&, bool) { return true; }
bool TCVBaseListObject::SaveToStream(TStream&, bool) { return true; }
int32_t TCVBaseListObject::ThisListsDadezidanceMidpoint() { return 0; }
TEntryString TCVBaseListObject::ThisListsMainWord() { return nullptr; }
int32_t TCVBaseListObject::ThisListsMainWordColumn() { return 1; }
int32_t TCVBaseListObject::WordFrequency() { return 0; }
int32_t TCVBaseListObject::WordLength(bool) { return 0; }

void TCVBaseListObject::SetParentAs(TCVBaseDataClass* list) {
    // Returns early when the row is already kept by this list, or when it has no list and none is
    // asked for. With the same list and fStoreSlot -1, the code falls through and the row is kept
    // again.
    if (list == Parent && (list == nullptr || fStoreSlot >= 0)) return;
    // The new list takes over keeping the old list's strings before the row leaves the old list,
    // so the row's string pointers stay valid under the new list.
    if (list && Parent && Parent != list) list->fStrings.KeepStringsOf(Parent->fStrings);
    if (Parent && fStoreSlot >= 0) Parent->ReleaseRow(this);
    Parent = list;
    if (list) list->KeepRow(this);
}

TPrivateObj& TCVBaseListObject::EnsurePrivateObjExists() {
    // Created on first need; the reading methods below test privateobj instead of calling this.
    if (!privateobj) privateobj = std::make_unique<TPrivateObj>();
    return *privateobj;
}

TPrivateDetailsRec3 TCVBaseListObject::PrivateDetails() const {
    // Returns a copy, so changing the result does not change the row.
    return privateobj ? privateobj->fdetails : TPrivateDetailsRec3{};
}

bool TCVBaseListObject::IsDeleted() const { return privateobj && privateobj->Deleted(); }
bool TCVBaseListObject::IsMatched() const { return privateobj && privateobj->Matched(); }
bool TCVBaseListObject::IsMarked() const { return privateobj && privateobj->Marcacao() != 0; }
bool TCVBaseListObject::JoinedElsewhere() const { return privateobj && privateobj->JoinedElsewhere(); }
bool TCVBaseListObject::HasJoined() const { return privateobj && privateobj->joinlist.Count() > 0; }
int32_t TCVBaseListObject::JoinCount() const { return privateobj ? privateobj->joinlist.Count() : 0; }
TJoinlist* TCVBaseListObject::OwnJoinlist() const { return privateobj ? &privateobj->joinlist : nullptr; }

// Unlike the reading methods, this creates the private data, even for false.
void TCVBaseListObject::SetNotForSaving(bool flag) { EnsurePrivateObjExists().SetNotForSaving(flag); }

void TCVBaseListObject::JoinFrom(TCVBaseListObject* other) {
    // A null row or the row itself is ignored, so a row never lists itself.
    if (!other || other == this) return;
    TJoinlist& mine = EnsurePrivateObjExists().joinlist;
    // other comes first, then the rows already joined under it, in their order.
    mine.Add(other);
    if (other->privateobj) {
        TPrivateObj& theirs = *other->privateobj;
        for (int32_t i = 0; i < theirs.joinlist.Count(); ++i) mine.Add(theirs.joinlist.Get(i));
        // Rows a load made for other's join list now belong to this one.
        if (!theirs.join_rows_created_in_load.empty()) {
            auto& made = privateobj->join_rows_created_in_load;
            made.insert(made.end(), theirs.join_rows_created_in_load.begin(), theirs.join_rows_created_in_load.end());
            privateobj->fdetails.join_created_in_load = true;
        }
        // Afterwards other has an empty join list; its former rows are listed only under this
        // head.
        theirs.ClearJoinList();
    }
    // other stays in the list's array; this flag tells it apart from a row that is not joined.
    other->EnsurePrivateObjExists().SetJoinedElsewhere(true);
}

void TCVBaseListObject::AddPrivateJoinInstance(TCVBaseListObject* row) {
    // Throws rather than creating the private data; the reader must have made it before adding
    // rows that a load created.
    if (!privateobj)
        throw EAssertionFailed(u"work_CV_base_entry: AddPrivateJoinInstance needs the private data");
    privateobj->joinlist.Add(row);
    // The row is also recorded as made by a load, which later unjoining relies on.
    privateobj->join_rows_created_in_load.push_back(row);
    privateobj->fdetails.join_created_in_load = true;
}

TStringTrueColumnAndColourRec TCVBaseListObject::GetCategory(int32_t column) const {
    if (privateobj) {
        const int32_t i = privateobj->annotations.IndexOfTrueColumn(column);
        if (i >= 0) {
            TStringTrueColumnAndColourRec rec = privateobj->annotations.GetAStringColumnAndColour(i);
            // A stored colour of 0 means "none", so the current TMS style's background is shown
            // instead.
            if (rec.background_colour == 0) rec.background_colour = GetABaseTMSBackgroundColour(GlobalTMSStyle);
            return rec;
        }
    }
    TStringTrueColumnAndColourRec rec;
    // With no annotation for the column, the record is default except for the standard background
    // colour.
    rec.background_colour = BogStandardColours().colours[tct_background];
    return rec;
}

void TCVBaseListObject::SetCategory(const TStringTrueColumnAndColourRec& rec) {
    TPrivateSetCols& a = EnsurePrivateObjExists().annotations;
    const int32_t i = a.IndexOfTrueColumn(rec.true_column_number);
    // There is one annotation per true column: an existing one is overwritten whole, otherwise rec
    // is appended.
    if (i >= 0)
        a.SetAStringColumnAndColour(i, rec);
    else
        a.AddOne(rec);
}

void TCVBaseListObject::SetCategoryColour(int32_t colour, int32_t column) {
    TPrivateSetCols& a = EnsurePrivateObjExists().annotations;
    const int32_t i = a.IndexOfTrueColumn(column);
    // A new annotation gets this colour and an empty text.
    if (i >= 0)
        a.SetABackgroundColour(i, colour);
    else
        a.AddOne(TStringTrueColumnAndColourRec{column, colour, {}});
}

void TCVBaseListObject::SetCategoryString(const std::u16string& text, int32_t column) {
    // Empty text is ignored: it neither clears an existing text nor creates the private data.
    if (text.empty()) return;
    TPrivateSetCols& a = EnsurePrivateObjExists().annotations;
    const int32_t i = a.IndexOfTrueColumn(column);
    // A new annotation gets colour 0, which GetCategory shows as the style background.
    if (i >= 0)
        a.SetAString(i, text);
    else
        a.AddOne(TStringTrueColumnAndColourRec{column, 0, text});
}

void TCVBaseListObject::ClearCategoryColour(int32_t column) {
    if (!privateobj) return;
    TPrivateSetCols& a = privateobj->annotations;
    // Only colours are reset to 0; the texts and the annotations themselves stay.
    if (column < 0) {
        for (int32_t i = 0; i < a.Count(); ++i) a.SetABackgroundColour(i, 0);
        return;
    }
    const int32_t i = a.IndexOfTrueColumn(column);
    if (i >= 0) a.SetABackgroundColour(i, 0);
}

TEntryString TCVBaseListObject::BaseConvertedToUnicode(int32_t code_page, TEntryString s8) {
    // Arena throws for a row without a list, before Parent is used below.
    TEntryStringArena& arena = Arena();
    const std::u16string wide = EntryStringToWide(s8, false, code_page);
    TCVBaseDataClass::TRecoding& recoding = Parent->fRecoding;
    // A checking pass only records whether the target page can hold the text. all_held goes false
    // at the first failure and is not set back here, and s8 is returned untouched and not freed.
    if (recoding.active && recoding.checking) {
        if (!CodePageHoldsText(recoding.target, wide)) recoding.all_held = false;
        return s8;
    }
    // Re-encoding makes an 8-bit string in the target page; otherwise the text becomes UTF-16 in
    // the same arena.
    TEntryString result = recoding.active ? NewEntryStringFrom(arena, false, wide, recoding.target)
                                          : NewEntryStringFrom(arena, true, wide, code_page);
    // s8 is freed with the row's current deletefunct, so the row's functions must still be those
    // of s8's mode when this runs.
    if (s8 && deletefunct) deletefunct(arena, s8);
    return result;
}

bool TCVBaseListObject::ListRecodingRows() const { return Parent && Parent->fRecoding.active; }

std::u16string TCVBaseListObject::DataPointerToString(const void* p, int32_t code_page, bool unicode) {
    return EntryStringToWide(p, unicode, code_page);
}

std::u16string TCVBaseListObject::MainWordPlusPrefixAndSuffix(bool unicode) {
    // Prefix, word and suffix are joined with no separators.
    std::u16string s = MainWordPrefix(unicode);
    s += MainWordOnly(unicode);
    s += MainWordSuffix(unicode);
    return s;
}

TEntryString TCVBaseListObject::NewEntryString(std::u16string_view text) {
    // The row needs a list: the string goes into that list's arena and, in 8-bit mode, uses its
    // Codepage.
    return NewEntryStringFrom(Arena(), RowInUnicode(), text, Parent->Codepage);
}

std::u16string TCVBaseListObject::EntryStringText(const void* p) const {
    // Without a list, code page 0 is passed.
    return EntryStringToWide(p, RowInUnicode(), Parent ? Parent->Codepage : 0);
}

void TCVBaseListObject::DeleteEntryString(TEntryString& s) {
    // A nil string frees nothing, and s is left nil either way, so a second call does nothing.
    if (s) deletefunct(Arena(), s);
    s = nullptr;
}

void TCVBaseListObject::ReplaceEntryString(TEntryString& s, std::u16string_view text) {
    // s is nil between freeing the old string and making the new one.
    DeleteEntryString(s);
    s = NewEntryString(text);
}

// ---------------------------------------------------------------------------
// Display chunks

TWordsAndTagsDisplayFormatList::~TWordsAndTagsDisplayFormatList() { TWordsAndTagsDisplayFormatList::Clear(); }

void TWordsAndTagsDisplayFormatList::Clear() {
    // The holders are owned here and are deleted before TList::Clear drops the pointers.
    for (int32_t i = 0; i < Count(); ++i) delete Item(i);
    TList::Clear();
}

TWordsAndTagsDisplayer::TWordsAndTagsDisplayer(TWordsAndTagsRec rec) : data(std::move(rec)) {
    // Missing lists are made here, so AddAChunk and Clear never need a null check.
    if (!data.wordchunks) data.wordchunks = std::make_unique<TStringList>();
    if (!data.extras) data.extras = std::make_unique<TWordsAndTagsDisplayFormatList>();
}

TWordsAndTagsDisplayer::~TWordsAndTagsDisplayer() = default;

void TWordsAndTagsDisplayer::AddAChunk(const std::u16string& text, bool is_a_tag) {
    data.wordchunks->Add(text);
    // Adding one holder per chunk keeps extras item i paired with wordchunks item i; ExtraFont
    // starts at 0.
    data.extras->Add(new TWordOrTagFormatHolder(TWordOrTagFormat{is_a_tag, 0}));
}

void TWordsAndTagsDisplayer::Clear() {
    // Both lists are emptied together, which keeps the pairing.
    data.wordchunks->Clear();
    data.extras->Clear();
}

// ---------------------------------------------------------------------------
// TGeneralValue

long double TGeneralValue::GetValueElsewhere(TFormulaContext& list, bool cumulative) {
    // Both read column col at row row of the formula's list; the flag chooses the running total
    // instead of the single cell.
    return cumulative ? list.CumulativeValue(col, row) : list.FormulaColumnValue(col, row);
}

}  // namespace cv
