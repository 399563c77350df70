// Unit work_CV_base_entry: the base of every result-list row, its private
// data (flags, category annotations, extra fonts, joined rows), the display
// chunks of a grid line and the formula operand that reads a cell.
//
// Ownership (see also work_CV_base.h):
// - A row made with a list (Parent) belongs to that list from its
//   construction: the list destroys it on Clear, on reload and when the list
//   is destroyed, whether it is in the list's array or not (joined rows that a
//   load created, rows a zap took out while an undo action can restore them).
//   Deleting a row earlier is allowed: it leaves its list's keeping then.
//   Rows made with a list are therefore made with new (EntriesClassOf).
// - SetParentAs moves a row to another list together with the keeping of its
//   strings.
// - The private data belongs to its row. The join list holds references, not
//   rows: joined rows belong to the list.
// - A row's strings are made and freed through newfunct / deletefunct (the
//   functions of the row's mode) in its list's string arena; a row without a
//   list cannot make strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/Parser.h"
#include "corpus/results/work_CV_base_strings.h"
#include "corpus/results/work_CV_base_undo.h"
#include "platform/vcl/Lists.h"
#include "platform/vcl/Objects.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/lists/wdef_lists.h"

namespace cv {

class TCVBaseDataClass;
class TCVBaseListObject;
class TStream;

#pragma pack(push, 1)

// The flags of a row's private data (stored whole in saved lists).
struct TPrivateDetailsRec3 {
    int32_t version = 0;
    TStoredBoolean joined_elsewhere;
    TStoredBoolean matched;
    TStoredBoolean deleted;
    uint8_t marcacao = 0;  // 0 none, 1 first mark, 2 further mark
    int32_t to_v3_category_colour = 0;
    TStoredBoolean join_created_in_load;
    TStoredBoolean not_for_saving;
    uint8_t spareB[2] = {};
    uint8_t spare[12] = {};
};

#pragma pack(pop)

static_assert(sizeof(TPrivateDetailsRec3) == 28);
static_assert(offsetof(TPrivateDetailsRec3, marcacao) == 7);
static_assert(offsetof(TPrivateDetailsRec3, to_v3_category_colour) == 8);
static_assert(offsetof(TPrivateDetailsRec3, join_created_in_load) == 12);
static_assert(offsetof(TPrivateDetailsRec3, spare) == 16);

// A row's data as a joined form.
struct TWord_entry_String_rec {
    int32_t n_files = 0;
    int32_t freq = 0;
    float dispersion = 0;
    std::u16string wd;
    std::u16string prefix;
    std::u16string suffix;
};

// References to the rows joined under a row (not owned).
class TJoinlist : public TList {
public:
    TCVBaseListObject* Item(int32_t i) const { return static_cast<TCVBaseListObject*>(Get(i)); }

    // The joined rows' WordFrequency values in join-list order, after `head`
    // when head is not 0; the array is at least `maximum` long (unfilled
    // places 0). When maximum > 0 and more values than that are there, they
    // are sorted (largest first) and cut to maximum.
    void AsArrayOfIntegers(int32_t head, int32_t maximum, std::vector<int32_t>& out) const;
};

// The category texts and background colours of a row, one per column.
class TPrivateSetCols : public TStringColumnAndColourList {};

// What a row may acquire while its list is in use.
class TPrivateObj : public TObject {
public:
    TPrivateObj() = default;
    ~TPrivateObj() override;

    TPrivateDetailsRec3 fdetails;
    TPrivateSetCols annotations;
    TExtraFontList ExtraFontList;
    TJoinlist joinlist;
    // The rows of joinlist that a saved list's reader made for this head (they
    // are in no array and belong to the head's join list); rows joined later
    // are not in it. Unjoining destroys these and only these.
    std::vector<TCVBaseListObject*> join_rows_created_in_load;

    // Empties the join list and its record of rows made by a load;
    // join_created_in_load becomes false.
    void ClearJoinList();
    bool IsLoadCreatedJoin(const TCVBaseListObject* row) const;
    void ForgetLoadCreatedJoin(const TCVBaseListObject* row);

    // The stored private-data block (every historic form is read). `list`
    // gives MarcacoesExistentes and the category column; `info` tells whether
    // the deleted flag is stored and the extra fonts' stream version.
    // Writing raises the details' version to at least 4 and writes
    // join_created_in_load and the reserved bytes as zeros. False on a short
    // or damaged block or a failing stream (the message in `error` when
    // given); a failed read leaves the details zero.
    bool SaveToStream(TCVBaseDataClass& list, TStream& stream, TStoredListInfoHolder& info);
    bool ReadFromStream(TCVBaseDataClass& list, TStream& stream, TStoredListInfoHolder& info,
                        std::u16string* error = nullptr);

    bool Deleted() const { return fdetails.deleted; }
    void SetDeleted(bool b) { fdetails.deleted = b; }
    bool JoinedElsewhere() const { return fdetails.joined_elsewhere; }
    void SetJoinedElsewhere(bool b) { fdetails.joined_elsewhere = b; }
    uint8_t Marcacao() const { return fdetails.marcacao; }
    void SetMarcacao(uint8_t m) { fdetails.marcacao = m; }
    bool Matched() const { return fdetails.matched; }
    void SetMatched(bool b) { fdetails.matched = b; }
    bool NotForSaving() const { return fdetails.not_for_saving; }
    void SetNotForSaving(bool b) { fdetails.not_for_saving = b; }
    const TPrivateDetailsRec3& Details() const { return fdetails; }
};

// ---------------------------------------------------------------------------
// The row base

class TCVBaseListObject : public TObject {
public:
    // Parent := list (which then owns the row), then the base string
    // functions of the mode. Rows are made through EntriesClassOf<T>, which
    // also calls the virtual ChangeUnicode.
    TCVBaseListObject(TCVBaseDataClass* list, bool unicode);
    // Frees the private data (the join list's references, not the joined
    // rows) and leaves the list's keeping.
    ~TCVBaseListObject() override;
    TCVBaseListObject(const TCVBaseListObject&) = delete;
    TCVBaseListObject& operator=(const TCVBaseListObject&) = delete;

    TCVBaseDataClass* Parent = nullptr;       // not owned
    std::unique_ptr<TPrivateObj> privateobj;  // nil until first needed
    TEntryNewFunct newfunct = nullptr;
    TEntryDeleteFunct deletefunct = nullptr;

    // ---- virtual operations (tool rows override) ----
    virtual void OnEntryCreated();
    // Chooses the row's string functions.
    virtual void ChangeUnicode(bool flag);
    // Converts the row's 8-bit strings to UTF-16, each through
    // BaseConvertedToUnicode (a merge re-encodes rows into another 8-bit code
    // page through it too).
    virtual void ConvertToUnicode(int32_t code_page);
    virtual bool Duplicates(TCVBaseListObject* other, bool unicode);
    // A key equal for any two rows that are Duplicates, so that duplicate
    // removal compares only rows of one key; false (the default) when the row
    // has none and must be compared with every earlier row of its run.
    virtual bool DuplicateKey(bool unicode, uint64_t& key) {
        (void)unicode;
        (void)key;
        return false;
    }
    virtual int32_t FrequencyNum();
    virtual float GetAValueAsSingle(int32_t row, int32_t col);
    virtual float GetDispersion();
    virtual int32_t GetFreq();
    virtual int32_t GetNTexts();
    virtual TWord_entry_String_rec JoinedWordDatum();
    virtual std::u16string MainWordOnly(bool unicode);
    virtual std::u16string MainWordPrefix(bool unicode);
    virtual std::u16string MainWordSuffix(bool unicode);
    // Base: the list's NumericalData (col, row) as "###0." followed by the
    // list's decimal_places_string.
    virtual std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode);
    virtual std::u16string GetAWordPlusAffixesAsString(int32_t row, int32_t col, bool unicode);
    virtual void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode);
    virtual std::u16string GetAPrefixAsString(int32_t col);
    virtual void SetAPrefixAsString(int32_t row, int32_t col, const std::u16string& text, bool unicode);
    virtual std::u16string GetASuffixAsString(int32_t col);
    virtual void SetASuffixAsString(int32_t row, int32_t col, const std::u16string& text, bool unicode);
    virtual bool ReadFromStream(TStream& stream, bool unicode);
    virtual bool SaveToStream(TStream& stream, bool unicode);
    // A hint ahead of SaveToStream: starts fetching the row's strings from memory.
    virtual void PrefetchStoredStrings() const {}
    virtual int32_t ThisListsDadezidanceMidpoint();
    virtual TEntryString ThisListsMainWord();
    virtual int32_t ThisListsMainWordColumn();
    virtual int32_t WordFrequency();
    virtual int32_t WordLength(bool unicode);

    // Re-parents the row: the new list owns it and keeps its strings alive.
    void SetParentAs(TCVBaseDataClass* list);

    // ---- private data ----
    TPrivateObj& EnsurePrivateObjExists();
    bool PrivateObjExists() const { return privateobj != nullptr; }
    TPrivateDetailsRec3 PrivateDetails() const;  // zero without private data

    // False or 0 without private data; they never create it.
    bool IsDeleted() const;
    bool IsMatched() const;
    bool IsMarked() const;
    bool JoinedElsewhere() const;
    bool HasJoined() const;
    int32_t JoinCount() const;
    TJoinlist* OwnJoinlist() const;
    void SetNotForSaving(bool flag);

    // ---- saved form ----
    // The private-data block through TPrivateObj (the private data must
    // exist to save; reading creates it).
    bool SavePrivateToStream(TCVBaseDataClass& list, TStream& stream, TStoredListInfoHolder& info);
    bool ReadPrivateFromStream(TCVBaseDataClass& list, TStream& stream, TStoredListInfoHolder& info,
                               std::u16string* error = nullptr);
    // A row string as tool rows store it: int32 count n, then n characters of
    // the mode (`unicode`: UTF-16 units, else bytes), no terminator; nil as
    // count 0. Reading refuses a count below 0, above 50000 or beyond the
    // bytes left with EReadError before it allocates, and makes a string of
    // the row's mode (converted through the list's Codepage when the modes
    // differ); count 0 gives nil.
    bool SaveEntryStringToStream(TStream& stream, const void* s, bool unicode) const;
    TEntryString ReadEntryStringFromStream(TStream& stream, bool unicode);

    // ---- joins ----
    // Puts other (and the rows joined under it, after it) under this row; other
    // is marked joined elsewhere and stays in the list's array.
    void JoinFrom(TCVBaseListObject* other);
    // Adds a row a saved list's reader made for the join list (the private
    // data must exist).
    void AddPrivateJoinInstance(TCVBaseListObject* row);

    // ---- categories ----
    TStringTrueColumnAndColourRec GetCategory(int32_t column) const;
    void SetCategory(const TStringTrueColumnAndColourRec& rec);
    void SetCategoryColour(int32_t colour, int32_t column);
    void SetCategoryString(const std::u16string& text, int32_t column);
    // Column -1 (any negative): every annotation.
    void ClearCategoryColour(int32_t column);

    // ---- strings ----
    // A new UTF-16 string converted from s8 (in code_page); s8 is freed through
    // the row's current deletefunct. While a merge re-encodes the list's rows
    // into another 8-bit code page (TCVBaseDataClass::RecodeRowsTo), a new
    // 8-bit string in that page instead, or, while it only checks, s8 itself.
    TEntryString BaseConvertedToUnicode(int32_t code_page, TEntryString s8);
    // Whether the list is re-encoding its rows into another 8-bit code page.
    bool ListRecodingRows() const;
    // The text of a string of the given mode.
    static std::u16string DataPointerToString(const void* p, int32_t code_page, bool unicode);
    std::u16string MainWordPlusPrefixAndSuffix(bool unicode);

    // Whether the row's strings are UTF-16.
    bool RowInUnicode() const { return IsUnicodeNewFunct(newfunct); }
    // A new string of the row's mode holding text (8-bit: in the list's
    // Codepage), and the text of one. Replace frees the old string first.
    TEntryString NewEntryString(std::u16string_view text);
    std::u16string EntryStringText(const void* p) const;
    void ReplaceEntryString(TEntryString& s, std::u16string_view text);
    void DeleteEntryString(TEntryString& s);

private:
    friend class TCVBaseDataClass;
    TEntryStringArena& Arena() const;
    int32_t fStoreSlot = -1;  // place in Parent's keeping; -1 when not kept
};

// The row class T as a list's EntriesClass: makes a T for the list, then
// the virtual ChangeUnicode.
template <class T>
TCVBaseListObject* NewEntryOf(TCVBaseDataClass* list, bool unicode) {
    T* row = new T(list, unicode);
    row->ChangeUnicode(unicode);
    return row;
}
template <class T>
constexpr TCVBaseListObjectClass EntriesClassOf = &NewEntryOf<T>;

// ---------------------------------------------------------------------------
// Display chunks of a grid line

struct TWordOrTagFormat {
    bool IsATag = false;
    int32_t ExtraFont = 0;
};

class TWordOrTagFormatHolder : public TObject {
public:
    explicit TWordOrTagFormatHolder(const TWordOrTagFormat& rec) : data(rec) {}
    TWordOrTagFormat data;
};

// The format holders of a line's chunks, owned.
class TWordsAndTagsDisplayFormatList : public TList {
public:
    ~TWordsAndTagsDisplayFormatList() override;
    // Frees every holder, then empties the list.
    void Clear() override;
    TWordOrTagFormatHolder* Item(int32_t i) const { return static_cast<TWordOrTagFormatHolder*>(Get(i)); }
};

struct TWordsAndTagsRec {
    std::unique_ptr<TStringList> wordchunks;
    std::unique_ptr<TWordsAndTagsDisplayFormatList> extras;
};

// A grid line drawn chunk by chunk: chunk i is wordchunks item i, a tag or
// words per extras item i.
class TWordsAndTagsDisplayer : public TObject {
public:
    // Takes the record's lists and makes each that is missing.
    explicit TWordsAndTagsDisplayer(TWordsAndTagsRec rec);
    ~TWordsAndTagsDisplayer() override;

    TWordsAndTagsRec data;

    void AddAChunk(const std::u16string& text, bool is_a_tag);
    void Clear();
};

// ---------------------------------------------------------------------------
// Formula operand: column `col` of the grid in row `row` of the list the
// formula is computed on; cumulative: its running total from row 0.
class TGeneralValue : public TValuNode {
public:
    using TValuNode::TValuNode;
    long double GetValueElsewhere(TFormulaContext& list, bool cumulative) override;
};

}  // namespace cv
