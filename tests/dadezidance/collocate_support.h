// Collocate rows made by hand and a holder whose dadezidance has a known
// number of lines, for the collocate list tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "dadezidance/kwicker_base_holder.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"

namespace cv::testing_support {

// A row's record: counts, frequencies per position and node string.
inline TCollocateEntryRec32 CollocRow(int32_t total, int32_t left, int32_t right, int32_t texts,
                                      std::vector<int32_t> freqs, std::u16string node = u"CAT",
                                      int32_t sw_number = 0) {
    TCollocateEntryRec32 r;
    r.main.total = total;
    r.main.total_left = left;
    r.main.total_right = right;
    r.main.n_texts = texts;
    r.main.searchw_number = sw_number;
    r.main.most_frequent = 0;
    for (const int32_t f : freqs) r.main.most_frequent = std::max(r.main.most_frequent, f);
    r.main.freqs = std::move(freqs);
    r.main.node_search_word = std::move(node);
    return r;
}

class CollocateHolder : public KwickerHolder {
protected:
    // A holder whose dadezidance holds `lines` lines of "cat" in one text,
    // with the collocate list emptied and its headings made for the span.
    std::unique_ptr<T_WholeKwickerHolder> HolderWithLines(int32_t lines, Tdouble_smallint_type span = {2, 2}) {
        std::string text;
        for (int32_t i = 0; i < lines; ++i) text += "cat sat ";
        WriteFileBytes(PathOf("lines.txt"), Ascii(text + "\r\n"));
        auto files = Texts({"lines.txt"});
        auto h = NewKwicker();
        SetFastMinimalProcessing(true, tt_kwicker);
        int32_t converted = 0;
        EXPECT_TRUE(Run(*h, *files, {u"cat"}, converted));
        EXPECT_EQ(h->fDadezidanceList->Count(), lines);
        h->fSettings.colloc_horizons = span;
        TCollocateList& list = *h->fCollocateList;
        list.Clear();
        list.ComputeLeftAndRightSpan();
        SetHeadingCollocateSpan(span);
        list.SetGridHeadings(NewStandardGridHeaderList(lt_collocate_list));
        return h;
    }
};

}  // namespace cv::testing_support
