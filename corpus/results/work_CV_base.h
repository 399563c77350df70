// Unit work_CV_base: the root of every result list, its rows array and the
// list-wide state the grid, the sorter, the saved form, the undo list and the
// computed columns use.
//
// Creation is two-phase: construct, then the virtual Init (the steps that
// call operations a tool list overrides). CreateList<T>(...) does both and
// hands back a pointer whose deleter calls the virtual BeforeDestruction
// (which clears the rows through the virtual Remove) before deleting.
//
// Ownership:
// - The list owns every row made with it as Parent, and every row it
//   received (Add, PutADataEntry, MergeWith, SetParentAs): the rows of its
//   array and the rows outside it: joined rows that a load created (they live
//   only in their head's join list) and rows a zap took out while an undo
//   action can restore them. It destroys them all on Clear (and so before a
//   reload) and when it is destroyed; a row may also be deleted earlier (a
//   tool's Remove, an undo action being dropped), which takes it out of the
//   list's keeping.
// - The base Remove never destroys a row: it only takes the reference out of
//   the array. Tool lists that want the row gone delete it in their Remove.
// - MergeWith moves the other list's rows (with the rows joined under them)
//   and keeps the other list's strings alive in this one.
// - Row strings live in the list's string arena (work_CV_base_strings.h);
//   they are released all together when the list is cleared or destroyed.
// - The list also owns its formula handler, words-and-tags displayer,
//   extra-font list, set-column list, custom sort strings, stored-list
//   information and undo list.
//
// Index checks: GetADataEntry and PutADataEntry raise EAssertionFailed
// naming the index and the count; Insert, Remove and SetDataCapacity raise
// EListError.
//
// Formulas: the list is the evaluation context of its computed columns. Every
// change of its rows' values or order bumps the generation (BumpGeneration),
// which drops the running totals cached for cumulative formulas.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/Parser.h"
#include "corpus/results/work_CV_base_display.h"
#include "corpus/results/work_CV_base_entry.h"
#include "corpus/results/work_CV_base_sorting.h"
#include "corpus/results/work_CV_base_strings.h"
#include "corpus/results/work_CV_base_undo.h"
#include "platform/vcl/Sets.h"
#include "platform/win/WinTypes.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/list_types.h"

namespace cv {

class TStream;
class TStrings;
class TStringList;

class TGridHeaderList;
struct TDoubleSearchCategoryRec;

// The base of every results holder.
class TCVBaseHolder : public TObject {
public:
    virtual int32_t GetRelativeEntropyBasis();
};

enum TListModifications : uint8_t {
    mod_sorting,
    mod_deleting,
    mod_lemmatising,
    mod_computation,
    mod_edited,
    mod_display,
    mod_language,
    mod_column_numbers_changed,
    mod_other,
};
using TListModifications_Set = TSetOf<TListModifications, 2>;
static_assert(sizeof(TListModifications_Set) == 2);

enum Talphabetical_sort : uint8_t {
    sort_alphabetically,
    sort_reverse_word,
    sort_word_length,
    sort_case_sensitively,
    sort_on_prefix,
    sort_on_suffix,
};

struct TCloudDataRec {
    int32_t word_column = 0;
    int32_t frequency_column = 0;
    int32_t nextWordCloudNum = 0;
    int32_t lowest_frequency = 0;
    int32_t highest_frequency = 0;
    bool is_patterns_data = false;
};

// One word-cloud datum: the word, its value and its number (cursor + 1).
struct TWordCloudDatum {
    std::u16string word;
    int32_t value = 0;
    int32_t number = 0;
};

// A cell's numeric value for the formula columns.
using TOnNumericalDataEvent = std::function<float(int32_t ACol, int32_t ARow)>;
using TOnGetCentreOfMainForm = std::function<TPoint()>;
// The row test of Find_PosWord: a method of the list.
using TCVBaseListFindWordPos = int32_t (TCVBaseDataClass::*)(TCVBaseListObject* Item, bool at_start,
                                                              bool at_end, bool is_number);
// The formula operand class of result lists.
inline constexpr TValue_Ref TGeneralValueClass = &NewValueNode<TGeneralValue>;

class TCVBaseDataClass : public TFormulaContext, public TObject {
public:
    // The steps of creation that call no overridable operation; Init does
    // the rest. code_page: that of the 8-bit strings.
    TCVBaseDataClass(TCVBaseHolder* APatrao, TCVBaseListObjectClass entries_class, grid_alternatives grid_kind,
                     list_type a_list_type, bool unicode, uint16_t code_page, uint32_t a_LCID,
                     int32_t signature);
    // Destroys every row the list keeps and what it owns.
    ~TCVBaseDataClass() override;

    // Second phase of creation: the predefined set column, the string mode,
    // the default sort settings and the alphabetical main sort.
    virtual void Init();
    // Before destruction: clears the rows through the virtual Remove.
    virtual void BeforeDestruction();

    // ---- fields ----
    int32_t FCapacity = 0;
    int32_t fCodepage = 0;  // code page of the locale before the last change of LCID
    TSortLevel FSortStage = main_sort;
    int32_t fSignature = 0;
    int32_t fColumnBeingEdited = -1;
    int32_t fSort_start = 0, fSort_Finish = 0;
    int32_t fnearest_word_num = 0;
    uint32_t fLCID = 0;
    std::unique_ptr<TCVBaseListObject*[]> CurrentList;  // FCapacity slots; nil while 0
    bool fOperatingInUnicode = false;
    bool fListBusy = false;
    std::unique_ptr<TCVActiveLongintList> fColumnSetnums;
    std::unique_ptr<TGridHeaderList> fGridHeadings;
    std::unique_ptr<TWordsAndTagsDisplayer> fWordsAndTagsDisplayer;
    std::unique_ptr<TExtraFontList> fMainExtraFontList;
    void* fPrivateSortData[3] = {};
    TCVBaseListObjectClass fEntriesClass = nullptr;
    TEntryString freverse_word = nullptr;  // in the arena
    TOnNumericalDataEvent fOnNumericalData;
    TOnGetCentreOfMainForm fOnGetCentreOfMainForm;
    std::unique_ptr<TParseFormulaHandler> fParseFormulaHandler;
    list_type fList_type = lt_none_in_use;
    bool fColumnTotalsComputed = false;
    int32_t fCount = 0;
    std::unique_ptr<TStringList> CustomSortStringList;
    TCVBaseHolder* Patrao = nullptr;  // not owned
    TListModifications_Set ListModified;
    TSortSettings CVSortSettings;
    TSortSettings LastCVSortSettings;
    TCloudDataRec cloudData;
    int32_t true_current_sort_column = 0;
    int32_t lemma_entries_added = 0;
    int32_t compare_ID_with = 0, compare_ID_base = 0;
    int32_t base_compare_int = 0, base_compare_wordlength = 0;
    int32_t MarcacoesExistentes = 0;
    int32_t Codepage = 0;  // of the 8-bit row strings
    int32_t ColumnTotalRowsToShow = 0;
    int32_t FindFromRow = 0;
    Talphabetical_sort AlphabeticalSort = sort_alphabetically;
    grid_alternatives BaseGridKind{};
    bool include_custom_strings_saving = false;
    bool allow_freq_conversion = true;
    bool DataIsForStatusbar = false;
    bool ExportingReducedTextChars = false;
    bool linguistic_match_found = false;
    bool comparing_case_sensitively = false;
    bool DoingClipboardOperation = false;
    int32_t (*CustomCompareFunct)(const std::u16string&, const std::u16string&) = nullptr;
    TCVoutput OutputMode = pra_screen;
    std::vector<uint8_t> Alignments;
    std::u16string decimal_places_string = u"00";
    float base_compare_float = 0;
    TEntryString base_compare_prefix_Pointer = nullptr;
    TEntryString base_compare_suffix_Pointer = nullptr;
    TEntryString base_compare_pointer = nullptr;
    std::u16string base_compare_prefix_string, base_compare_suffix_string, base_compare_string;
    std::unique_ptr<TStoredListInfoHolder> StoredListInfo;
    TEntryAllocFunct AllocFunct = nullptr;
    TEntryLengthFunct LengthFunct = nullptr;
    TEntryNewFunct newfunct = nullptr;
    TEntryDeleteFunct deletefunct = nullptr;
    TEntryComparePosFunct ComparePosFunct = nullptr;
    TEntryCompareFunct comparefunct = nullptr;
    TCVBaseListFindWordPos FindWordPosFunct = nullptr;
    TCVBaseListWordCompare CompareWordsFunct = nullptr;
    std::unique_ptr<TUndoList> UndoList;

    // ---- virtual operations (tool lists override) ----
    // Data storage
    virtual void GrowDataCapacity();
    virtual int32_t AddAWordEntry(const std::u16string& word);
    virtual void EntryAdded();
    virtual int32_t Add(TCVBaseListObject* row);
    virtual void Remove(int32_t index);
    virtual void SetUnicode(bool flag);
    virtual void ConvertToUnicode();
    virtual void ChangeListType(list_type a_list_type);
    virtual int32_t Cumulative_distinguisher();
    virtual float NumericalData(int32_t col, int32_t row);
    virtual int32_t PredefinedSetColumnNumber();
    virtual void TopRowDataRec(int32_t col, drawgrid_data_rec& rec);
    virtual int32_t LemmaWordColumn();
    virtual int32_t MainWordColumn();
    virtual int32_t OverallCount();
    virtual int32_t SaveAsCharacters();
    virtual bool MayRemoveEntry(int32_t row);
    virtual void AdjustStopListWordLengths(TCVBaseListObject* row);
    virtual bool GetLemmaTextsChecked();
    virtual bool GetEntryFileStatus(int32_t row, TCVFilestatus& status);
    virtual void SetEntryFileStatus(int32_t row, TCVFilestatus status);
    virtual bool ShowProgressPercent(int32_t percent);
    virtual void ShowProgressMessage(const std::u16string& text);
    virtual void AddJoinedWordDataToStringlist(int32_t row, TStrings& list);
    virtual std::u16string ALineAsTextOnly(const std::u16string& line);
    virtual bool CloudDataNeedsSorting();
    virtual int32_t DoAFilenameSearchAndReplace(const std::u16string& old_name, const std::u16string& new_name);
    virtual TWordCloudDatum GetOneCloudDatum(int32_t index);
    virtual TWordCloudDatum GetNextCloudDatum();
    virtual int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column);
    virtual bool IsEmptyDataColumn(int32_t col);
    virtual int32_t ConvertedForFrequency(int32_t row, grid_alternatives grid_kind);
    // The entry shown on a data row (grid row - 1), -1 for an overall row or
    // a row past the entries. The overall rows come first; a list with them
    // numbers its entries from the row after them.
    int32_t EntryOfDataRow(int32_t row, grid_alternatives grid_kind);
    virtual void DoPostJoinOrUnjoiningOperation();
    virtual bool DataHasAssociatedIndexData();
    virtual int32_t ImportDataFromStringList(TStrings& lines);
    virtual void RecomputeTokens();
    virtual void TellLemmasNoLongerJoined(int32_t row);
    virtual std::vector<std::u16string> TimeLineDataDateHeaders(const TTimeLineDataRec& rec);
    // Moves the other list's rows to the end of this one (the other list is
    // left empty); the result is that of DonePreMergeChecks.
    virtual bool MergeWith(TCVBaseDataClass& other);
    // Makes room for the other list's rows and gives both lists one mode (the
    // 8-bit one is converted); when both are 8-bit in different code pages,
    // the other list's rows are re-encoded into this list's code page, or,
    // when a string of them has no place there, both lists become UTF-16.
    // Unless the list type needs no order or both lists are known to be in the
    // same alphabetical order, sorts both alphabetically ascending. Answers
    // true.
    virtual bool DonePreMergeChecks(TCVBaseDataClass& other);

    // Sorting (work_CV_base_sorting.cpp; the comparer contract is told at
    // TCVBaseListSortCompare).
    virtual void PrepareSortLevels();
    // The rows' GetDispersion (FloatComparison).
    virtual int32_t CompareDispersion(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // A copy of the string s, reversed, against freverse_word (comparefunct,
    // the list's LCID).
    virtual int32_t CompareReversedWord(const void* s);
    // The rows' WordLength in the list's mode (IntegerComparison).
    virtual int32_t CompareWordLength(TCVBaseListObject* Item, TCVBaseListObject* Base);
    virtual void SortDone();
    virtual void SetAlphabeticalMainSort();
    // Sorts rows first .. last (clamped to the list) on the levels of
    // CVSortSettings in one pass; column >= 0 names the grid column chosen.
    // While the list is busy it returns at once, recording nothing.
    virtual void DoASort(int32_t column, int32_t first, int32_t last, bool record_undo);
    virtual void EnsureAlphabeticalAscendingSort();
    // SortLevelsAvailable := level; the level's column when column >= 0; the
    // main level clears main_sort_is_alphabetical and the three comparers.
    virtual void Set1Sort(TSortLevel level, int16_t column);
    virtual void SetBase(TCVBaseListObject* row, TSortLevel level);
    virtual void SortOnCategory(int32_t column);
    // Marks the main sort alphabetical (it does not sort).
    virtual void SortAlphabeticallyAscending();
    // reset: CVSortSettings all zero.
    virtual void SetSortSettingsToDefault(bool reset);
    // Whether a level is keyed ahead of a sort, and a row's key for it (see
    // TSortKeyKind). Base: sk_comparer, no key.
    virtual TSortKeyKind SortKeyKind(TSortLevel level);
    virtual void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key);
    // The comparison flags of a level's sk_collated_text keys. Base:
    // my_default_sort.
    virtual uint32_t SortKeyCompareFlags(TSortLevel level);
    // Whether rows that every level of a sort finds equal are put in the
    // order of their words (MainWordOnly, collated with my_default_sort,
    // ascending whatever the levels' directions), so that ties come out the
    // same however many rows are sorted. Base: false, ties stay as the sort
    // leaves them.
    virtual bool SortTiesByWord();
    // Whether rows that every level finds equal keep the order they had
    // before the sort. Base: false.
    virtual bool SortKeepsTiesInPlace();
    // Binds the comparer of one level (mainsorts / privatesorts) from its
    // stored column number, changing no stored field. Base: the list's
    // Set1Sort for the level's column, keeping every stored field and the
    // other levels' comparers as they were; a column outside 0 .. 32767
    // leaves the level unbound.
    virtual void BindSortComparer(TSortLevel level);

    // ---- cell display, column data and searching (work_CV_base_display.cpp) ----
    // The display record of a cell. row comes in as a grid row (0 the heading
    // row) and goes out as the list row (one less).
    virtual void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind);
    // The left-most (row number) cell.
    void LeftmostColumnDataRec(int32_t row, drawgrid_data_rec& rec);
    // The row's marks, flags, category colour and extra fonts into rec;
    // EAssertionFailed outside 0 .. Count - 1.
    void FillSpecialFeatures(int32_t row, drawgrid_data_rec& rec);
    TSpecialFeatures GetSpecialFeatures(int32_t row);
    // EAssertionFailed "trying to get row index %d (Count = %d)" outside the list.
    std::u16string GetCellString(int32_t row, int32_t col);
    std::u16string GetPrefixString(int32_t row, int32_t col);
    std::u16string GetSuffixString(int32_t row, int32_t col);
    std::u16string GetCellStringWithAffixes(int32_t row, int32_t col);
    // Ignored for a row outside the list.
    void SetCellString(int32_t row, int32_t col, const std::u16string& word);
    // base_str, prefix and suffix with their show flags for tag treatment 0 to 3.
    void FormatDrawGridDataRecPrefixEtcForTagTreatment(drawgrid_data_rec& rec, int32_t row, int32_t treatment);
    std::u16string GetMainWordOfRow(int32_t row);
    static void SetDDT_Type(drawgrid_data_rec& rec);
    // A cell under a numerical heading: its type by the heading's decimals,
    // NumericalData(col, row) and, under a percentage heading when the
    // settings ask for it, the percentage colour of the rounded value.
    void FillNumericalCell(int32_t col, int32_t row, drawgrid_data_rec& rec);
    // One tab-separated line describing the row.
    virtual std::u16string EntryDetailsAsString(int32_t row);

    // Headings and columns.
    TGrid_head32 OneGridHeading(int32_t col) const;
    int32_t Original_Column(int32_t col) const;
    TOutput_results_case GetOutputCase() const;
    TtriBool HeadingSortStateAscending(int32_t col) const;
    void SetHeaderColumnVisible(int32_t col, bool visible);
    std::vector<std::u16string> AllCurrentHeadings() const;
    TCVColumnType ExtraColumnType(int32_t col) const;
    bool IsASetColumnColumn(int32_t col) const;
    int32_t CheckedTrueColumnNumber(int32_t col);
    void RecomputeColumnSetnums();
    TSetColumnInfo Current_Set_Column_info() const;
    virtual bool CanEdit(int32_t col);

    // Formulas. GetParsedValue: formula `index` in row b (a is handed on as
    // the handler's unused value); 1.0 for an index outside the formulas. The
    // two-argument form is GetParsedValue(index, 0, row).
    long double GetParsedValue(int32_t index, int32_t a, int32_t b);
    long double GetParsedValue(int32_t index, int32_t row) { return GetParsedValue(index, 0, row); }
    // Adds a formula (column names resolved through the list's headings).
    bool NewParseStringAdded(const std::u16string& formula);

    // Statistics. parts: 0 (or less) clears ColumnTotalsComputed only; more
    // than kMaxColumnTotalParts counts as that many.
    virtual void ComputeColumnTotals(int32_t parts);
    float ComputeRelativeEntropyOfValues(int32_t maximum);
    float LemmasRelativeEntropy(int32_t row, int32_t maximum);
    int32_t JoinedFrequencyTotal(int32_t row);

    // Selections; the caller owns the list answered.
    std::unique_ptr<TCVLongintList> CopyOfTheSelectedRows(const TCVLongintList* selected_rows, const TRect& selection,
                                                          grid_alternatives grid_kind);
    std::unique_ptr<TCVLongintList> ComputedListOfMarkedRows();

    // Searching: a row index, or -1 (nil) when nothing is found.
    TCVBaseListObject* Find_an_Entry(const TCVBaseListObject* row) const;
    // word, prefix and suffix are strings of the list's mode.
    virtual int32_t Find_Word(const void* word);
    virtual int32_t Find_Word(const void* word, const void* prefix, const void* suffix);
    virtual int32_t Find_Word(const void* word, const void* prefix, int32_t count, const void* suffix);
    // Words in either form, converted to the list's mode (8-bit through the
    // list's Codepage); case_sensitive chooses my_default_sort for the search.
    int32_t Find_WordStr(const std::string& word, const std::string& prefix, const std::string& suffix,
                         bool case_sensitive);
    int32_t Find_WordStr(const std::u16string& word, const std::u16string& prefix, const std::u16string& suffix,
                         bool case_sensitive);
    int32_t Find_WordStr(const TWord_entry_String_rec& rec, bool case_sensitive);
    int32_t Find_WordStr(const std::u16string& word, bool case_sensitive);
    int32_t Find_WordStr(const std::string& word, bool case_sensitive);
    virtual int32_t Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end, bool is_number,
                                 int32_t from_row);
    int32_t Find_PosWordStr(const std::u16string& word, bool case_sensitive, bool at_start, bool at_end,
                            bool is_number, int32_t from_row);
    int32_t Find_PosWordStr(const std::string& word, bool case_sensitive, bool at_start, bool at_end,
                            bool is_number, int32_t from_row);
    bool FirstLetterIsUpper(const void* entry_string) const;
    // Rows that meet the categories: counts, marks (action 18), deletes (85)
    // or colours (194); the number of rows met. Stops early on panic_mode.
    int32_t CheckAllForCondition(std::vector<TDoubleSearchCategoryRec>& categories, int32_t from_row, int32_t action,
                                 bool stop_flag, bool remember_flag, bool backwards);

    // Saved form, base layer: formula block, heading block, stored-list
    // information, end marker 6789 (read only from version 10 on). Reading
    // empties the list first and replaces the headings, formulas, stored-list
    // information and undo list; any failure (a damaged block, a short
    // stream, a wrong end marker) answers false with its message in
    // LastStreamError. Tool lists call the inherited layer first.
    virtual bool ReadFromStream(TStream& stream);
    virtual bool SaveToStream(TStream& stream);
    // Why the last ReadFromStream or SaveToStream failed; empty after success.
    std::u16string LastStreamError;

    // ---- rows ----
    // The row at index; EAssertionFailed "trying to get data index %d
    // (Count = %d)" outside 0 .. Count - 1.
    TCVBaseListObject* GetADataEntry(int32_t index) const {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(fCount)) [[unlikely]]
            FailIndex(u"trying to get data index %d (Count = %d)", index, __LINE__);
        return CurrentList[static_cast<size_t>(index)];
    }
    // Stores a row reference (nil allowed) at an existing index; the list
    // takes a non-nil row into its keeping. EAssertionFailed "Putting entry %d
    // (Count = %d)" outside 0 .. Count - 1.
    void PutADataEntry(int32_t index, TCVBaseListObject* row);
    // At 0 .. Count; EListError "Inserting entry %d (Count=%d)" otherwise.
    int32_t Insert(int32_t index, TCVBaseListObject* row);
    // Removes every nil reference (through the virtual Remove), yielding after each.
    void Pack();
    int32_t IndexOf(const TCVBaseListObject* row) const;
    // n in Count .. 134217727; EListError "NewCapacity %d" otherwise.
    void SetDataCapacity(int32_t n);
    int32_t Capacity() const { return FCapacity; }
    int32_t Count() const { return fCount; }

    // Clears the rows, then empties the heading list (which stays).
    void Clear();
    // Removes every row through the virtual Remove (last first, yielding),
    // frees the array, then destroys every row the list keeps, drops the undo
    // actions and releases the row strings.
    void ClearButNotGridHeadings();
    void ClearGridHeadings();

    // ---- sorting ----
    // knows_whether_alph_ascending := true; kind 0: main_sort_is_alphabetical
    // := flag; kind 1: SetAlphabeticalMainSort.
    void SetSortAlphabetical(int32_t kind, bool flag);
    // EnsureAlphabeticalAscendingSort, the whole list sorted (no undo), SortDone.
    void DoAlphabeticalAscendingSort();
    // A level out of 0 .. 2 reads false and is not changed.
    bool GetSortLevelAscending(int32_t level) const;
    void SetSortLevelAscending(int32_t level, bool flag);
    void ToggleASortAscends(int32_t level);
    void ToggleMainSortAscends();
    void ToggleMainSortAscendsUntilAscending();
    // -1 when the level has no comparer (or is out of range); else the index
    // of the last row of the run at the top that is equal to row 0 at the
    // level (-1 for an empty list).
    int32_t TopIdenticallySorted(int32_t level);
    // After sort settings were read from a stored list: drops every comparer
    // binding and binds levels main .. SortLevelsAvailable again through
    // BindSortComparer; the stored fields stay byte for byte as read.
    void RebindSortComparers();
    // A non-empty order text replaces CustomSortStringList by its prepared form.
    void SetCustomSorting(const std::u16string& order);
    // The comparers the base supplies (see TCVBaseListSortCompare).
    // The category text of each row in column true_current_sort_column
    // followed by its background colour in decimal (Compare2Strings).
    int32_t CompareCategoryString(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareJoinCount(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // The relative entropy of the two rows' lemmas (rows compare_ID_with and
    // compare_ID_base), on the holder's basis (0 without a holder).
    int32_t CompareLemmasRelativeEntropy(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // Helpers of the comparers and of the word searches, against the base
    // values SetBase (or the caller) set.
    int32_t IntegerComparison(int32_t v) const { return (v > base_compare_int) - (v < base_compare_int); }
    static int32_t IntegerComparisonSwapped(int32_t r) { return -r; }
    // Unordered (a NaN) counts as equal.
    int32_t FloatComparison(float v) const { return (v > base_compare_float) - (v < base_compare_float); }
    // Compare2Strings (s, base_compare_string).
    int32_t CompareWithBaseString(const std::u16string& s) const;
    // 0 when equal, else Compare2Strings (base_compare_string, s).
    int32_t CompareBaseStringWith(const std::u16string& s) const;
    // freverse_word := a reversed copy of s (the previous one freed).
    void SetReversedBaseWord(const void* s);

    // ---- locale and mode ----
    uint32_t LCID() const { return fLCID; }
    void SetLCID(uint32_t a_LCID);
    void SetCodepageAndUnicode(bool unicode, int32_t code_page);
    bool OperatingInUnicode() const { return fOperatingInUnicode; }
    // The text of a row string of the list's mode.
    std::u16string PointerToWideString(const void* p) const;

    // ---- headings ----
    TGridHeaderList* GridHeadings() const { return fGridHeadings.get(); }
    void SetGridHeadings(std::unique_ptr<TGridHeaderList> headings);

    // ---- other ----
    // The allow_case_change flag of the heading of cloudData.word_column;
    // false without such a heading.
    bool GetAllowCaseChange() const;
    // The numerical flag of the heading of fColumnBeingEdited; false without
    // such a heading.
    bool ColumnBeingEditedIsNumerical() const;
    int32_t FirstEntryMainWordColumn();
    bool ListBusy() const { return fListBusy; }
    void SetListBusy(bool b) { fListBusy = b; }
    list_type ListType() const { return fList_type; }
    TCVBaseListObjectClass EntriesClass() const { return fEntriesClass; }
    TParseFormulaHandler* ParseFormulaHandler() const { return fParseFormulaHandler.get(); }
    int32_t VersionNumber() const { return StoredListInfo->VersionNumber(); }
    void SetVersionNumber(int32_t v) { StoredListInfo->SetVersionNumber(v); }
    TSortLevel SortLevelsAvailable() const { return CVSortSettings.SortLevelsAvailable; }
    void SetSortLevelsAvailable(TSortLevel level) { CVSortSettings.SortLevelsAvailable = level; }
    bool CanUnDo() const { return UndoList->CanUnDo(); }
    bool CanReDo() const { return UndoList->CanReDo(); }
    // "Un<name>" / "Re<name>" of the latest undo / redo action; empty when
    // there is none.
    std::u16string LastUndoAction() const;
    std::u16string LastRedoAction() const;
    // Undoes (redoes) the latest action, which then moves to the other list
    // whatever the result; false when there is none or it changed nothing.
    bool Undo();
    bool Redo();

    // The arena of the row strings.
    TEntryStringArena& EntryStrings() { return fStrings; }
    // How many rows the list keeps (in its array or not).
    int32_t KeptRowCount() const { return static_cast<int32_t>(fKeptRows.size()); }

    // ---- row marks, categories, joins and zapping ----
    // Row flags by index (the index must be valid). Queries answer false, 0
    // or nil for a row without private data and never create it.
    bool EntryIsDeleted(int32_t row) const;
    bool EntryIsMatched(int32_t row) const;
    bool EntryHasJoined(int32_t row) const;
    int32_t EntryJoinCount(int32_t row) const;
    bool EntryJoinedElsewhere(int32_t row) const;
    bool EntryNotForSaving(int32_t row) const;
    // The row's extra-font list when it has a font; nil otherwise.
    TExtraFontList* EntryExtraFontList(int32_t row) const;
    // EAssertionFailed "trying to get marcacao index %d (Count = %d)".
    uint8_t EntryMarcacao(int32_t row) const;
    // The row's join list (nil without private data) and its flags.
    TJoinlist* GetEntryJoinInfo(int32_t row, TPrivateDetailsRec3& details) const;
    bool SetEntryDeleted(int32_t row, bool flag);
    void SetEntryDeletedWithUndo(int32_t row, bool flag);
    void SetEntryMatched(int32_t row, bool flag);
    // A row outside the list is ignored. MarcacoesExistentes counts the rows
    // that went from no mark to a mark, less those that went back.
    void SetEntryMarcacao(int32_t row, uint8_t value);
    // Writes the flags back to a row with private data; a given join list
    // other than the row's own replaces its references.
    void SetEntryPrivateDetails(int32_t row, const TPrivateDetailsRec3& details, const TJoinlist* joinlist = nullptr);

    // Operations on lists of row indexes.
    bool DeleteRows(const TCVLongintList& indexes, bool flag);
    bool MatchRows(const TCVLongintList* indexes, bool flag);
    // Joins each further index under the first; false at the first refusal.
    bool JoinRows(const TCVLongintList& indexes);
    bool DeleteARange(const TCVLongintList& indexes, bool record_undo, bool flag);
    bool MatchARange(const TCVLongintList& indexes, bool record_undo, bool flag);
    bool JoinARange(const TCVLongintList& indexes, bool record_undo, bool unused = false);

    // Joining. B goes under A; false for indexes outside the list, A = B or
    // a row B already joined elsewhere.
    bool Join(int32_t head, int32_t other, bool record_undo);
    bool Join(int32_t head, TCVBaseListObject* row);
    // Releases the row's joined rows; whether it had any.
    bool UnJoin(int32_t row);
    void UnJoinAll();
    // The joined rows of a row go back to being rows of their own: those still
    // in the array lose their joined-elsewhere flag; those a load made for the
    // join list are destroyed (the array row of the same word loses its flag);
    // those a zap took out are destroyed unless an undo action holds them.
    void JoinedRowsRelease(int32_t row);
    std::vector<TWord_entry_String_rec> JoinedWordData(int32_t row);
    using TLemmaInfoCallback = std::function<void(int32_t row, TStrings& list)>;
    void PopulateAStringlistWithLemmaInfo(TStrings& list, int32_t row, const TLemmaInfoCallback& callback,
                                          bool include_row);

    // Marks and categories.
    void UnmarkAll();
    void ClearMarcacao();
    void UnmatchAll();
    TStringTrueColumnAndColourRec GetACategoryRec(int32_t row, int32_t column) const;
    int32_t GetACategoryColour(int32_t row, int32_t column) const;
    std::u16string GetACategoryString(int32_t row, int32_t column) const;
    std::u16string GetACategoryStringAndColour(int32_t row, int32_t column) const;
    void SetACategoryAndColour(int32_t row, const TStringTrueColumnAndColourRec& rec);
    void SetACategoryString(int32_t row, int32_t column, const std::u16string& text);
    void ClearACategory(int32_t row, int32_t column);
    void ClearCategories(int32_t column);
    void ClearColourCategoryColours();

    // Removal. Zap takes out every row marked deleted or joined elsewhere;
    // keep: an undo action holds them. False when nothing was taken out.
    bool Zap(bool keep_for_undo = true);
    // Frees rows chosen at random until n are left (1 <= n < Count), never a
    // row joined under a head, a head with joined rows, a row an undo action
    // holds or one MayRemoveEntry refuses; one pass over a random order of
    // the rows, so it ends with more than n rows when too many are refused.
    // The order comes from the shuffled numbers of the second runtime
    // package (SetShuffledNumbersSeed makes it reproducible) or from seed.
    void RandomReduceTo(int32_t n);
    void RandomReduceTo(int32_t n, uint64_t seed);

    // ---- formula context ----
    int32_t FormulaRowCount() const override { return fCount; }
    // OnNumericalData when set, else NumericalData.
    long double FormulaColumnValue(int32_t col, int32_t row) override;
    int32_t FormulaCacheDistinguisher() const override;

    // The row tests bound at creation: -1 (nothing found).
    int32_t DefaultCompareWords(TCVBaseListObject* Item);
    int32_t NoFindWordPos(TCVBaseListObject* Item, bool at_start, bool at_end, bool is_number);
    // The word-position test tool lists bind to FindWordPosFunct: 0 when the
    // row's main word matches base_compare_pointer as asked (upper-cased
    // first unless comparing_case_sensitively), else 1.
    int32_t DefaultFindWordPos(TCVBaseListObject* Item, bool at_start, bool at_end, bool is_number);

private:
    friend class TCVBaseListObject;
    [[noreturn]] static void FailIndex(const char16_t* format, int32_t index, int32_t count, int line);
    [[noreturn]] void FailIndex(const char16_t* format, int32_t index, int line) const {
        FailIndex(format, index, fCount, line);
    }
    // The keeping of rows.
    void KeepRow(TCVBaseListObject* row);
    void ReleaseRow(TCVBaseListObject* row);
    void DestroyKeptRows();
    void TakeRow(TCVBaseListObject* row);
    // Re-encodes the 8-bit strings of the rows MergeWith would move (the rows
    // of the array and the rows living only in their join lists) from
    // Codepage into code_page, through the rows' ConvertToUnicode; Codepage
    // then is code_page. False, changing nothing, when a string has no place
    // in code_page.
    bool RecodeRowsTo(int32_t code_page);

    // While RecodeRowsTo runs: what the rows' BaseConvertedToUnicode gives.
    struct TRecoding {
        bool active = false;
        bool checking = false;  // only look whether every string is held
        bool all_held = true;
        int32_t target = 0;
    };
    TRecoding fRecoding;

    TEntryStringArena fStrings;
    std::vector<TCVBaseListObject*> fKeptRows;  // owned; row->fStoreSlot is its place
};

// Holds a list's ListBusy for a scope.
class TListBusyScope {
public:
    explicit TListBusyScope(TCVBaseDataClass& list) : list_(list) { list_.SetListBusy(true); }
    ~TListBusyScope() { list_.SetListBusy(false); }
    TListBusyScope(const TListBusyScope&) = delete;
    TListBusyScope& operator=(const TListBusyScope&) = delete;

private:
    TCVBaseDataClass& list_;
};

// The message of the exception being handled (inside a catch block), for
// LastStreamError.
std::u16string MessageOfCurrentException();

// Deletes a list after its BeforeDestruction.
struct TCVListFree {
    void operator()(TCVBaseDataClass* list) const;
};
template <class T>
using TCVListPtr = std::unique_ptr<T, TCVListFree>;

// Makes a list of class T (constructor, then Init).
template <class T, class... A>
TCVListPtr<T> CreateList(A&&... args) {
    TCVListPtr<T> list(new T(std::forward<A>(args)...));
    list->Init();
    return list;
}

}  // namespace cv
