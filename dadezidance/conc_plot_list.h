// The dispersion plot of a dadezidance (TConcPlotList): one row
// (TDadezidancePlotEntry) per text and search word with hits, each holding
// its hits' word positions, the text's length, hits per 1,000 words and the
// dispersion, under an overall row that merges every hit scaled to the
// longest text. Built by T_WholeKwickerHolder::ComputePlot, which places a
// line of word number w (from 1) at position w - 1, so that a text's words
// lie at 0 .. length - 1 as its hit list counts them (scaled alike in the
// overall row and in set rows).
//
// Display rows: with overall_row_wanted row 0 is the overall row and row r
// entry r - 1; otherwise row r is entry r.
// Columns: 0 N, 1 text with search word, 2 words, 3 hits, 4 per 1,000 words
// (-1 for a text of no words), 5 dispersion, 6 the plot, then computed
// columns.
//
// Stored form of a row (V the list's stored version):
//   V >= 21   52 bytes (TVersion21PlotEntryStored), plot_filename and
//             plot_sw_string (WriteAString), the hit list
//   15 .. 20  the 52 bytes, plot_filename, the hit list
//   below 15  float dispersion, int32 hits, int32 c; c < 0: words -c and two
//             int32 (text and search-word numbers); else words c and both -1;
//             divisions 8; the name (a stored string above 11, else a short
//             string; "Overall" marks the overall row); the hit list
// The list: the base and lemma layers (written at version 22 at least), the
// overall row (from 16), the holder's 60-byte plot settings (from 22).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "corpus/results/CVPlottingList.h"
#include "corpus/results/general_plotListUnit.h"
#include "platform/vcl/StoredFields.h"

namespace cv {

class T_WholeKwickerHolder;
class TConcPlotList;

#pragma pack(push, 1)
struct TVersion21PlotEntryStored {
    float dispersion_value = 0;
    int32_t divisions = 0;
    int32_t hits = 0;
    int32_t words_in_file = 0;
    int32_t plot_file_number = 0;         // 1-based text; -1 overall, -2 a set
    int32_t plot_search_word_number = 0;  // 0-based; -1 overall, -2 a set
    uint8_t spare[24] = {};               // reserved
    TStoredBoolean IsOverallEntry;
    TStoredBoolean spareB2;
    TStoredBoolean spareB3;
    TStoredBoolean spareB4;
};
#pragma pack(pop)
static_assert(sizeof(TVersion21PlotEntryStored) == 52);
static_assert(offsetof(TVersion21PlotEntryStored, plot_search_word_number) == 20);
static_assert(offsetof(TVersion21PlotEntryStored, IsOverallEntry) == 48);

struct TVersion21PlotEntryRec : TVersion21PlotEntryStored {
    std::u16string plot_filename;
    std::u16string plot_sw_string;
    std::unique_ptr<TGeneralPlotDataList> general_PlotEntryList;  // owned
};

class TDadezidancePlotEntry : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;

    TVersion21PlotEntryRec data;

    // The record zeroed (no hit list).
    void OnEntryCreated() override;
    // The list's NumericalData.
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;

    // The stored row of version V; false at a short or damaged row.
    bool ReadStored(TStream& stream, int32_t V);
    bool SaveStored(TStream& stream) const;
    // Empties the hit list (keeping it), zeroes the fixed fields and both
    // strings.
    void Clear();
    // The hit list, made empty with the row's length and divisions when
    // there is none.
    TGeneralPlotDataList& Hits();
};

class TConcPlotList : public TCVPlottingList {
public:
    // Columns.
    static constexpr int32_t kFileColumn = 1;
    static constexpr int32_t kWordsColumn = 2;
    static constexpr int32_t kHitsColumn = 3;
    static constexpr int32_t kPer1000Column = 4;
    static constexpr int32_t kDispersionColumn = 5;
    static constexpr int32_t kPlotColumn = 6;
    static constexpr int32_t kStandardColumns = 7;
    // Sort keys.
    enum : int16_t {
        plot_sort_filename = 0,
        plot_sort_words = 1,
        plot_sort_hits = 2,
        plot_sort_dispersion = 3,
        plot_sort_per1000 = 4,
        plot_sort_first_plot = 5,
        plot_sort_last_plot = 6,
        plot_sort_set = 7,
    };
    // Stored versions.
    static constexpr int32_t kLeastComputedVersion = 21;
    static constexpr int32_t kLeastSavedVersion = 22;
    // Divisions of an overall row made with the list.
    static constexpr int32_t kInitialOverallDivisions = 8;

    // holder: the dadezidance holder (nil: plot settings of the list's own).
    TConcPlotList(T_WholeKwickerHolder* holder, int32_t signature, bool unicode, uint16_t code_page,
                  uint32_t a_LCID);
    ~TConcPlotList() override;

    std::unique_ptr<TDadezidancePlotEntry> OverallPlotEntry;  // not one of the rows
    bool overall_row_wanted = false;
    int32_t words_in_all_relevant_files = 0;
    int32_t words_in_largest_file = 0;

    TDadezidancePlotEntry* Entry(int32_t i) const { return static_cast<TDadezidancePlotEntry*>(GetADataEntry(i)); }
    T_WholeKwickerHolder* Holder() const { return fHolder; }
    TGeneralPlotSettings& PlotSettings();
    bool FilesFirst() const;
    // The entry shown in a display row; nil outside the list.
    TDadezidancePlotEntry* CPlotDatum(int32_t row) const;
    // The row's text and search word in the order FilesFirst gives.
    std::u16string FilenameWithSW(const TDadezidancePlotEntry& rec) const;
    // The full name of the row's text in the holder's source-text list.
    std::u16string FullFilenameFromPlot(const TDadezidancePlotEntry& rec) const;
    // Appends a row made from rec (its hit list moves to the row).
    int32_t AddPlotEntry(TVersion21PlotEntryRec&& rec);
    // The overall row rebuilt from the rows (after reading), as ComputePlot
    // made it: each text's words once, the hits without contexts, and the
    // same name.
    void RecomputeOverallPlotEntry();
    // "<search word> (Overall)" for a dadezidance of one search word, else
    // "Overall".
    std::u16string OverallRowName() const;

    // ---- overrides, in slot order ----
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    void EnsureAlphabeticalAscendingSort() override;
    // The value of a cell of a display row (1 for columns 1 and 6 and rows
    // outside the list).
    float NumericalData(int32_t col, int32_t row) override;
    void Set1Sort(TSortLevel level, int16_t key) override;
    int32_t OverallCount() override;
    bool ReadFromStream(TStream& stream) override;
    void Remove(int32_t index) override;
    bool SaveToStream(TStream& stream) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    void SetSortSettingsToDefault(bool reset) override;
    TGeneralPlotDataList* GeneralPlotListOfRow(int32_t row) override;

    // Comparers of the sort keys.
    int32_t CompareFilename(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareHits(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareDispersionValue(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t ComparePer1000(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareFirstPlot(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareLastPlot(TCVBaseListObject* Item, TCVBaseListObject* Base);

private:
    T_WholeKwickerHolder* fHolder = nullptr;  // not owned
    TGeneralPlotSettings fOwnPlotSettings{};
};

// Hits per 1,000 words; -1 for no words.
float HitsPer1000(int64_t hits, int64_t words);
// Round(w * largest / words) in 64 bits, halves to even, held in 32 bits.
uint32_t ScaledPlotPosition(int64_t w, int64_t largest, int64_t words);

}  // namespace cv
