// Colour pickers that list the suite's shared colour array (MyColourArray)
// or a private copy of it: a list box and a combo with a caption label.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Sets.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/WinTypes.h"

namespace cv {

enum TShowHexOrDescription : uint8_t { ts_index, ts_hex, ts_description };
using TShowHexOrDescriptionSet = TSetOf<TShowHexOrDescription, 1>;

enum TLabelPosition : uint8_t {
    lpLeftTop,
    lpLeftCenter,
    lpLeftBottom,
    lpTopLeft,
    lpBottomLeft,
    lpLeftTopLeft,
    lpLeftCenterLeft,
    lpLeftBottomLeft,
    lpTopCenter,
    lpBottomCenter,
};

// The colours a picker lists: the shared MyColourArray, or its own copy once
// it stops sharing. Every index is checked against the array in use.
class TColourArrayUser {
public:
    const TColorArray& ArrayInUse() const;
    bool UsesSharedArray() const { return fUsesSharedArray; }
    int32_t ColourCount() const { return static_cast<int32_t>(ArrayInUse().size()); }
    // Entry i's value; 0 when i is outside the array.
    TColor GetAColour(int32_t i) const;
    // Entry i's name; empty when i is outside the array.
    std::u16string ColourName(int32_t i) const;
    // The first entry with that value; -1 when none.
    int32_t IndexOfColour(TColor colour) const;
    // Nothing when unchanged; on leaving the shared array the own array
    // becomes a fresh copy of it.
    void SetUseSharedArray(bool use);
    // Sorts the array in use in place (SortColorArray, not reversed).
    void SortArray(int32_t sort_type);

private:
    TColorArray fOwnArray;
    bool fUsesSharedArray = true;
};

// The list box's item text: "%.3d" of index + 1, "%.8x" of the value and the
// name, as the set asks, separated by blanks.
std::u16string ColourItemText(int32_t index, const TColorArrayItem& entry,
                              TShowHexOrDescriptionSet show);

// The platform's highlight tone of a colour: its lightness on the 0..240
// scale raised by luminance (lowered when that would pass white), hue and
// saturation kept.
TColor GetHighLightColor(TColor colour, int32_t luminance = 19);

// The frame of a combo swatch: black when any of red, green and blue is
// above 192; else white for the selected item, otherwise the colour itself.
TColor SwatchFrameColour(TColor colour, bool selected);

// Where (X left, Y top) a caption label of width lw and height lh, whose
// caption is w wide on one line, goes beside a control with the bounds
// (left, top, right, bottom), m apart. Halves of a negative difference are
// taken of its magnitude (a label wider than the control is centred over it).
TPoint LabelPlacement(TLabelPosition position, const TRect& control, int32_t lw, int32_t lh,
                      int32_t w, int32_t m);

}  // namespace cv
