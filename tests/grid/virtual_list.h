// A result list for grid tests: its rows are virtual.
#pragma once

#include <cstdint>
#include <string>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"

namespace cv {

// A list of virtual rows: Count is set directly and every cell record is made
// from its column and row, so any number of rows costs nothing.
class TVirtualList : public TCVBaseDataClass {
public:
    TVirtualList(list_type type, grid_alternatives kind, int32_t headings)
        : TCVBaseDataClass(nullptr, EntriesClassOf<TCVBaseListObject>, kind, type, true, 1252, 0x0409, 1) {
        for (int16_t i = 0; i < headings; ++i) {
            TGrid_head32 h;
            h.heading = u"H" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
            h.numerical = i % 2 == 0;
            h.alignment = default_aligned;
            h.heading_visible = true;
            h.pixel_width96 = 30;
            h.original_column = i;
            GridHeadings()->AddOne(h);
        }
    }
    void BeforeDestruction() override {
        fCount = 0;  // the rows were never made
        TCVBaseDataClass::BeforeDestruction();
    }
    int32_t OverallCount() override { return overall; }
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives) override {
        rec.TrueColumn = col;
        rec.DataOK = true;
        rec.n = static_cast<float>(row * 100 + col);
        rec.base_str = u"w" + std::u16string(1, static_cast<char16_t>(u'0' + row % 10));
        rec.hasjoined = row == joined_row;
        statusbar_seen = DataIsForStatusbar;
        ++records_made;
    }

    int32_t overall = 0;
    int32_t records_made = 0;
    int32_t joined_row = -1;
    bool statusbar_seen = false;
};

using TVirtualListPtr = TCVListPtr<TVirtualList>;

inline TVirtualListPtr NewList(int32_t entries, int32_t totals = 0, list_type type = lt_word_list,
                        grid_alternatives kind = grid_alph_order, int32_t headings = 5) {
    TVirtualListPtr list = CreateList<TVirtualList>(type, kind, headings);
    list->fCount = entries;
    list->ColumnTotalRowsToShow = totals;
    return list;
}

}  // namespace cv
