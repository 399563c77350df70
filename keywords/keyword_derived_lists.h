// The lists a key-words holder derives from its key-word list: the plots
// here; the links and link clusters (included at the end) and the key-words
// database (keyword_database.h) in their own units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "corpus/results/CVPlottingList.h"
#include "corpus/results/general_plotListUnit.h"
#include "corpus/results/stats_unit.h"
#include "platform/vcl/StoredFields.h"
#include "corpus/results/work_CV_base_lemma.h"
// The link and cluster lists live in their own units.
#include "keywords/keyword_link_clusters.h"
#include "keywords/keyword_links.h"
#include "runtime/records/tool_settings_records.h"
#include "keywords/keyword_database.h"

namespace cv {

// The list's word comparison on two UTF-16 words, whatever the list's mode.
int32_t CompareWideWords(const TCVBaseDataClass& list, const std::u16string& a, const std::u16string& b);
// With custom sort strings, every bound level sorting on word_kind takes
// custom_kind and its comparer.
void CustomOrderForWordLevels(TCVBaseDataClass& list, int32_t word_kind, int32_t custom_kind,
                              TCVBaseListSortCompare custom);

#pragma pack(push, 1)
// The stored record of a key-word plot row (60 bytes; the word and the hits
// follow it in a stream).
struct TKWPlot_entry_rec {
    float plot_keyness = 0;  // the key word's BIC score or log likelihood
    float dispersion = 0;    // of the hits over the divisions
    int32_t divisions = 0;
    int32_t link_tokens = 0;
    int32_t words_in_file = 0;  // running words of the text
    int32_t hits = 0;
    TStoredBoolean IsOverallEntry;
    TStoredBoolean spareB2, spareB3, spareB4;  // reserved
    int32_t wd_entry_number = 0;  // 1-based row number the links refer to
    uint8_t spare[28] = {};       // reserved
};
#pragma pack(pop)
static_assert(sizeof(TKWPlot_entry_rec) == 60);
static_assert(offsetof(TKWPlot_entry_rec, IsOverallEntry) == 24);
static_assert(offsetof(TKWPlot_entry_rec, wd_entry_number) == 28);

// One key word's plot: its record, its word and its hits.
class TKWPlotEntry : public TCVBaseListObject {
public:
    TKWPlotEntry(TCVBaseDataClass* AParent, bool using_Unicode);
    ~TKWPlotEntry() override;

    TKWPlot_entry_rec data;
    std::u16string w;
    std::unique_ptr<TGeneralPlotDataList> plot_positions;  // owned, never nil

    // The word emptied and the hits dropped.
    void ClearData();
    // The stored row at list version V (below 15: five 4-byte values and 8
    // divisions); false at a short or damaged row. wide: the word's mode.
    bool ReadStored(TStream& stream, int32_t V, bool wide, int32_t code_page);
    bool SaveStored(TStream& stream, bool wide, int32_t code_page) const;
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    std::u16string MainWordOnly(bool) override { return w; }
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    int32_t WordLength(bool) override { return static_cast<int32_t>(w.size()); }
};

// Key-word plots (lt_KW_plot_list, UTF-16). The grid shows the overall row
// as its row 0; grid row r >= 1 is list row r - 1.
class TKWPlotList : public TCVPlottingList {
public:
    // Saving writes at least this version.
    static constexpr int32_t kLeastSavedVersion = 22;
    // Divisions of the rows of lists saved before version 15.
    static constexpr int32_t kOldDivisions = 8;
    static constexpr int32_t kWordColumn = 1;
    static constexpr int32_t kPlotColumn = 6;

    explicit TKWPlotList(TCVBaseHolder* holder);
    ~TKWPlotList() override;

    std::unique_ptr<TKWPlotEntry> OverallPlotEntry;  // not one of the rows
    bool reliable_Kwlink_numbers = false;
    bool sw_limit_reached = false;
    int32_t words_in_file = 0;

    TKWPlotEntry* Entry(int32_t i) const { return static_cast<TKWPlotEntry*>(GetADataEntry(i)); }
    // The rows emptied (headings kept) and the overall row's hits dropped.
    void EmptyPlots();
    // The record of a grid row (0 the overall row); zeroed outside.
    TKWPlot_entry_rec PlotData(int32_t grid_row);
    // The hit list of grid row r (0 the overall row) for 0 <= r <= Count; nil otherwise.
    TGeneralPlotDataList* GeneralPlotListOfRow(int32_t grid_row) override;
    // Word, value of the cloud's column rounded, grid row + 1; past the last
    // grid row an empty datum. The walk position advances on every call.
    TWordCloudDatum GetNextCloudDatum() override;
    float NumericalData(int32_t col, int32_t grid_row) override;
    // The overall row above the key-word rows.
    int32_t OverallCount() override { return 1; }
    // Numerical columns, the word (column 1), the plot (column 6) and set
    // columns; row comes back as the grid row (0 the overall row).
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;

    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;

    // ---- sorting ----
    // Sort kinds: 0 word, 1 dispersion, 2 keyness, 3 link occurrences,
    // 4 hits, 5 position of the first hit, 6 the set column.
    enum : int16_t {
        kw_plot_sort_word = 0,
        kw_plot_sort_dispersion = 1,
        kw_plot_sort_keyness = 2,
        kw_plot_sort_links = 3,
        kw_plot_sort_hits = 4,
        kw_plot_sort_first_hit = 5,
        kw_plot_sort_set = 6,
    };
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void Set1Sort(TSortLevel level, int16_t key) override;
    // The base default, then keyness at level 0.
    void SetSortSettingsToDefault(bool reset) override;
    bool SortTiesByWord() override { return true; }
    // Default settings, the word at level 0 ascending, the whole list sorted.
    void EnsureAlphabeticalAscendingSort() override;
    int32_t CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareDispersion(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareKeyness(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareLinks(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareHits(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareFirstHit(TCVBaseListObject* Item, TCVBaseListObject* Base);

private:
    TKWPlotEntry* EntryOfGridRow(int32_t grid_row) const;
    TGeneralPlotSettings& PlotSettings();
    TGeneralPlotSettings fOwnPlotSettings;
};

}  // namespace cv
