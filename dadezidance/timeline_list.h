// The timeline of a dadezidance (TTimelineList): for each search word, and
// for all together in an overall row held apart, the hits and the running
// words of the texts dated in each period of one basis (years, months ...).
// Built by T_WholeKwickerHolder::ComputeTimeline.
//
// Display rows: with more than one row, row 0 is the overall row and row r
// entry r - 1; with one row or none, row r is entry r (row 0 flagged as the
// first row).
// Columns: 0 N, 1 search word, 2 words, 3 hits, 4 hits per 1,000 words,
// 5 dispersion, 6 the timeline plot, then computed columns.
//
// Stored row: int32 number of periods, the 109 fixed bytes of the record,
// the search word (WriteAString), then per period uint32 hits and uint32
// words. The list: the base and lemma layers, then the overall row in the
// same form. A row of more than kMaxTimelinePeriods periods, or more than
// the bytes left can hold, is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

class T_WholeKwickerHolder;

// The most periods a timeline row may have; a longer timeline is not
// computed, and a stored row with more is refused.
inline constexpr int32_t kMaxTimelinePeriods = 100000;

class TTimeLineEntry : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;

    TTimeLineDataRec data;

    void OnEntryCreated() override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;

    // The row stream; the reader clears the row first and gives false at a
    // short or damaged row.
    bool ReadStored(TStream& stream);
    bool SaveStored(TStream& stream) const;
    // Fixed part zeroed, periods and word emptied.
    void Clear();
};

class TTimelineList : public TCVBaseLemmaMatchCapableList {
public:
    static constexpr int32_t kSearchWordColumn = 1;
    static constexpr int32_t kWordsColumn = 2;
    static constexpr int32_t kHitsColumn = 3;
    static constexpr int32_t kPer1000Column = 4;
    static constexpr int32_t kDispersionColumn = 5;
    static constexpr int32_t kPlotColumn = 6;
    static constexpr int32_t kStandardColumns = 7;
    enum : int16_t {
        timeline_sort_searchword = 0,
        timeline_sort_words = 1,
        timeline_sort_hits = 2,
        timeline_sort_per1000 = 3,
        timeline_sort_dispersion = 4,
        timeline_sort_default = 5,
    };

    TTimelineList(T_WholeKwickerHolder* holder, int32_t signature, bool unicode, uint16_t code_page,
                  uint32_t a_LCID);
    ~TTimelineList() override;

    std::unique_ptr<TTimeLineEntry> OverallTimeLineEntry;  // not one of the rows

    TTimeLineEntry* Entry(int32_t i) const { return static_cast<TTimeLineEntry*>(GetADataEntry(i)); }
    // Appends a row holding a copy of rec.
    int32_t AddTimeLine(const TTimeLineDataRec& rec);
    // The record shown in a display row (a zeroed record outside the list).
    TTimeLineDataRec TimeLineData(int32_t row) const;
    // The overall row, every row and the headings take the basis.
    void SetTimeBasis(TTimeLinePlotbase basis);
    // Each row's dispersion over its periods' hits.
    void ComputeDispersion();
    // Column 6: the search word, then per period a tab and
    // "<period>: <hits> hits; word count=<words>"; empty otherwise.
    void TimeLineDataStringForLemmaShower(int32_t column, int32_t row, std::u16string& text);

    // ---- overrides, in slot order ----
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    void EnsureAlphabeticalAscendingSort() override;
    float NumericalData(int32_t col, int32_t row) override;
    void Set1Sort(TSortLevel level, int16_t key) override;
    void TopRowDataRec(int32_t col, drawgrid_data_rec& rec) override;
    int32_t OverallCount() override;
    bool ReadFromStream(TStream& stream) override;
    void Remove(int32_t index) override;
    bool SaveToStream(TStream& stream) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    void SetSortSettingsToDefault(bool reset) override;
    std::vector<std::u16string> TimeLineDataDateHeaders(const TTimeLineDataRec& rec) override;

    int32_t CompareSearchWord(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareWordCount(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareHits(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t ComparePer1000(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareDispersionValue(TCVBaseListObject* Item, TCVBaseListObject* Base);

private:
    T_WholeKwickerHolder* fHolder = nullptr;  // not owned
};

}  // namespace cv
