// Unit general_plotListUnit: the hit positions of one plot row
// (TGeneralPlotDataList), each a TGeneralPlotDataHolder with a running-word
// position (counted from 0, below range_of_words) and a short context. Dadezidance and key-word plot rows keep one
// each, store it inside their own stream, sort it by position and ask it for
// the row's dispersion.
//
// Stream of a list (little-endian):
//   int32 count    minus the number of hits; 0 for an empty list
//   int32 version  only when the count is negative; written as at least 2
//   per hit        uint32 position, then (version 2 on) the context as a
//                  stored string (WriteAString)
// A count of 0 or more is the old layout: version 0, positions only.
//
// Reading checks the count against the bytes left before any hit is made and
// stops at the first hit that cannot be read (the hits before it stay).
//
// The hits are kept as a position each and, only once some hit has one, a
// context each, so a plot of millions of hits costs a few bytes a hit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Objects.h"
#include "runtime/records/general_plotU.h"

namespace cv {

class TStream;

// One hit made outside a list, for Add.
class TGeneralPlotDataHolder : public TObject {
public:
    TGeneralPlotDataHolder() = default;
    explicit TGeneralPlotDataHolder(TV2GeneralPlotDataRec rec) : data(std::move(rec)) {}

    TV2GeneralPlotDataRec data;
};

class TGeneralPlotDataList {
public:
    // The version a save writes at least.
    static constexpr int32_t kLeastSavedVersion = 2;

    // Divisions below 2 count as 2.
    TGeneralPlotDataList(int32_t RangeOfWords, int32_t Divisions);
    virtual ~TGeneralPlotDataList();

    int32_t version_number = 0;
    int32_t plot_divisions = 2;  // equal parts of the text for the dispersion
    int32_t range_of_words = 0;  // length of the text in running words

    int32_t Count() const { return static_cast<int32_t>(fPositions.size()); }
    int32_t Capacity() const { return static_cast<int32_t>(fPositions.capacity()); }
    // Room for capacity hits (never below the hits there are).
    void SetCapacity(int32_t capacity);
    // The position and context of hit i (0 <= i < Count()).
    uint32_t Position(int32_t i) const { return fPositions[static_cast<size_t>(i)]; }
    const std::u16string& Context(int32_t i) const;
    // Appends a hit; its index.
    int32_t AddHit(uint32_t position, std::u16string context = {});
    // Appends the holder's hit (a zero hit for nil) and frees the holder; its
    // index.
    int32_t Add(TGeneralPlotDataHolder* holder);
    // Removes hit i; EListError "List index out of bounds (i)" outside the
    // list.
    void Delete(int32_t i);
    // The hit at i; a zero record outside the list.
    void GetPlotDatum(int32_t i, TV2GeneralPlotDataRec& rec) const;
    // Positions of the first and last hit in list order; 0 when empty.
    uint32_t FirstPlot() const;
    uint32_t LastPlot() const;
    // Ascending positions (unsigned); equal positions stay in no set order.
    // Yields on every comparison.
    void SortByPosition();
    // Juilland's D of the hits counted over plot_divisions equal divisions of
    // range_of_words (a hit at or beyond the range is not counted). Raises
    // Exception "PlotDataList.ComputedDispersion: 0 divisions" when
    // plot_divisions is below 1.
    float ComputedDispersion() const;
    // The hits counted per division, as ComputedDispersion counts them.
    std::vector<int32_t> DivisionCounts() const;

    // version_number raised to at least 2 first; false once a write fails.
    bool SaveToStream(TStream& stream);
    // Appends the stored hits; false on a damaged count (nothing added) or at
    // the first hit that cannot be read.
    bool ReadFromStream(TStream& stream);

    // Removes every hit.
    void Clear();

private:
    std::vector<uint32_t> fPositions;
    // Empty while no hit has a context; else one a hit.
    std::vector<std::u16string> fContexts;
};

}  // namespace cv
