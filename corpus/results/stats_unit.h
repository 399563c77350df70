// Unit stats_unit: the per-text statistics of a word-list run (TCVStatsList,
// list type 19): one TStatsEntry per text and an overall record of the whole
// corpus, shown as 77 columns under an overall row.
//
// Entries keep the bare file name; the folder is kept once in the list's
// folder list and named by foldernum. A foldernum read from a file that is no
// index of the folder list is kept but ignored (the bare name is the name).
//
// Stored form (SaveToStream, version raised to 22), after the base and lemma
// layers' own fields with each entry as its 360-byte record (the first spare
// int32 written as 6789) and its file name (WriteAString):
//   the overall record (360 bytes), int32 folder count and the folder names
//   (WriteAString, the program folder as its placeholder), the overall name.
// Versions below 22 carry 328-byte records; below 11 every string is a short
// string in the list's code page. A folder count below 0 or beyond the bytes
// left fails the read. A record whose tokenlimit is 0 takes the word-list
// settings' basis, and stores 0 again while it holds that basis.
//
// file_size is stored as an unsigned 32-bit count: sizes of 4 GiB and more
// are held as 4294967295 (StatsFileSize).
//
// The list file (SaveToFile) is the 57-byte head for the running tool and
// list type 19 and the stream above, written through a temporary file; the
// text export (SaveToTextFile) is UTF-8 without a byte-order mark, CR LF.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

class TSharedChosenFilesClass;
class TStringList;

// The columns, in this order; the grid's true column c shows column c - 1.
enum stats_sort_system : uint8_t {
    stats_filename,
    stats_textsize,
    stats_tokens,
    stats_tokens_used,
    stats_sum_of_running_words_used_in_list,
    stats_types,
    stats_type_token_ratio,
    stats_standardised_ttr,
    stats_standardised_ttr_sd,
    stats_standardised_ttr_basis,
    stats_word_length_mean,
    stats_word_length_sd,
    stats_sentences,
    stats_sentence_mean,
    stats_sentence_sd,
    stats_paragraphs,
    stats_paragraph_mean,
    stats_paragraph_sd,
    stats_headings,
    stats_heading_mean,
    stats_heading_sd,
    stats_sections,
    stats_section_mean,
    stats_section_sd,
    stats_numbers_removed,
    stats_stoplist_tokens_removed,
    stats_stoplist_types_removed,
    stats_01_letter,
    stats_50_letter = stats_01_letter + 49,
};
inline constexpr int32_t kStatsColumnCount = stats_50_letter + 1;  // 77
inline constexpr int32_t kStatsListMinVersion = 22;
inline constexpr int32_t kStatsSpareMark = 6789;  // first spare int32 as written
inline constexpr size_t kStatsRecStoredSize = 360;
inline constexpr size_t kStatsRecOldStoredSize = 328;

// A text size as stored: sizes above 4294967295 are held as that.
uint32_t StatsFileSize(int64_t size);
// The record's date (a day number with fraction) kept in TextualDateAndTimeArr.
double StatsDate(const TOne_text_stats_rec& rec);
void SetStatsDate(TOne_text_stats_rec& rec, double date);

// The value of one column of a record (DataFromSort): a text (kind 1) or a
// number. Numbers are doubles so that counts above 2^24 (text sizes) keep
// every digit in sorting and in the text export; grid cells take a Single.
struct TStatsValue {
    int32_t kind = 0;  // 0 number, 1 text
    double value = 0;
    std::u16string text;
};

class TCVStatsList;

class TStatsEntry : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;

    TOne_text_stats_rec fdata;

    // Zeroes fdata.
    void OnEntryCreated() override;
    // The list's NumericalData (0).
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    // The text of the entry's grid cell in column col.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    std::u16string MainWordOnly(bool unicode) override;
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;

    // Splits Data.filename into folder and bare name, keeps the folder in the
    // list's folder list and dates an undated record now.
    void SetEntryData(const TOne_text_stats_rec& Data);
    // The record with the file name prefixed by its folder when foldernum
    // names one.
    TOne_text_stats_rec DataFormatted() const;
    std::u16string Folder() const;
    void DataAsChosenFileRec(TChosenFileDetailsFullRec& Rec) const;

private:
    TCVStatsList* List() const;
};

class TCVStatsList : public TCVBaseLemmaMatchCapableList {
public:
    // Type 19, the system's default locale, the OEM code page, UTF-16 rows.
    explicit TCVStatsList(TCVBaseHolder* Owner = nullptr);
    void Init() override;

    stats_sort_system sort_system = stats_filename;
    std::unique_ptr<TStringList> folderlist;  // not sorted
    bool MerelyShowingFiles = false;
    TOne_text_stats_rec Overall_stats;  // file name "Overall"

    // Makes an entry from Data (ClearFolders: the folder list is emptied
    // first, which is done only while the list has no entries) and adds it;
    // its index.
    int32_t AddEntry(const TOne_text_stats_rec& Data, bool ClearFolders = false);
    TStatsEntry* Entry(int32_t i) const;

    // Row 0 the overall record, row r the entry r - 1 (full file name);
    // false (Rec zeroed) outside.
    bool StatsData(int32_t Row, TOne_text_stats_rec& Rec) const;
    static TStatsValue DataFromSort(int32_t Column, const TOne_text_stats_rec& Record);
    static void MeanAndSDWordLength(const TOne_text_stats_rec& Record, float& Mean, float& SD);

    void SetSort(stats_sort_system Column);
    void SetSortToFNameSort() { SetSort(stats_filename); }
    // The level's comparer: the column sort_system of that level.
    int32_t CompareStatsColumn(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // A level bound to CompareStatsColumn is keyed once per row: the file
    // name case-folded (ordinal), any other column its number.
    TSortKeyKind SortKeyKind(TSortLevel level) override;
    // Texts that sort equal keep their order, so that a list read and sorted
    // again comes out as it was saved.
    bool SortKeepsTiesInPlace() override { return true; }
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override;

    void ComputeTotalWordStats();
    void SetOverallEntries(int32_t n) { Overall_stats.base.entries = n; }
    void SetStopListInfo(int32_t Types, int32_t Tokens, const TStatsWordLengths& Lengths);
    using TCVBaseLemmaMatchCapableList::MergeWith;
    // Adds Other's texts not yet here and combines the overall records; true.
    bool MergeWith(TCVStatsList& Other, int32_t NewEntries, int32_t BasisA, int32_t BasisB);

    void ClearCentralityScores();
    TMeanAndSD_Rec GetCentralityScore(int32_t i) const;
    void SetCentralityScore(int32_t i, const TMeanAndSD_Rec& Score);
    std::u16string FullFilenameOfEntry(int32_t i) const;
    void ClearFolders();
    // The index of the text of that full file name (case ignored), or -1.
    int32_t FindFullName(const std::u16string& name) const;

    bool ReadFromFile(const std::u16string& Name);  // a missing file raises EFOpenError
    bool SaveToFile(const std::u16string& Name);
    // Headings: one per column (77); columns with an empty heading are left out.
    bool SaveToTextFile(const std::u16string& Name, const std::vector<std::u16string>& Headings);
    std::vector<std::u16string> TextExportLines(const std::vector<std::u16string>& Headings);

    // ---- overrides ----
    int32_t OverallCount() override;
    float NumericalData(int32_t col, int32_t row) override;
    void ComputeColumnTotals(int32_t parts) override;
    void Remove(int32_t index) override;
    // Any click kind but 1: the column's sort number (true column - 1); else -1.
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void Set1Sort(TSortLevel level, int16_t column) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    bool IsEmptyDataColumn(int32_t col) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    int32_t Find_Word(const void* word) override;
    using TCVBaseLemmaMatchCapableList::Find_Word;
    // Sets each text's file_still_available (a folder found missing is not
    // tested again); whether any text is present.
    bool FilesStillExisting() override;
    // The same, answering the number of texts present.
    int32_t CountFilesStillExisting();
    // The positional row test (FindWordPosFunct) on the full file name.
    int32_t StatsFindWordPos(TCVBaseListObject* Item, bool at_start, bool at_end, bool is_number);
    int32_t DoAFilenameSearchAndReplace(const std::u16string& Search, const std::u16string& Replace) override;
    int32_t DoAFilenameSearchAndReplace(const std::u16string& Search, const std::u16string& Replace, bool InFolders);
    bool BuildCVFileDetails(TSharedChosenFilesClass& FilesList);
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;

private:
    friend class TStatsEntry;
    int32_t FolderIndex(const std::u16string& folder);
};

}  // namespace cv
