// Colour pickers that list the suite's shared colour array (MyColourArray)
// or a private copy of it: a list box and a combo with a caption label.
#pragma once

#include <cstdint>
#include <string>

#include <memory>

#include "platform/controls/TMSStyles.h"
#include "platform/vcl/Sets.h"
#include "platform/vcl/StdCtrls.h"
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

// A list box of the colours: a swatch per colour with its number, value or
// name as ShowText asks, and a round mark at the default colour.
class TColourSharingListbox : public TCustomListBox, public TColourArrayUser {
public:
    explicit TColourSharingListbox(TComponent* owner = nullptr,
                                   std::u16string_view kind = u"TColourSharingListbox");

    // Item drawing := MyDrawItem, virtual owner-drawn, the parent's font,
    // one item per colour of the array in use.
    void CreateWnd();
    void SetComponentStyle(TTMSStyle style);
    TColor DefaultColour() const { return fDefaultColour; }
    void SetDefaultColour(TColor colour) { fDefaultColour = colour; }
    TShowHexOrDescriptionSet ShowText() const { return fShowText; }
    void SetShowText(TShowHexOrDescriptionSet show);
    // The selected item's colour; 0 without one.
    TColor GetASelected() const { return GetAColour(ItemIndex); }
    // Selects the first entry of that colour; none (-1) when it is missing.
    void SetASelected(TColor colour) { ItemIndex = IndexOfColour(colour); }
    std::u16string SelectedColourName() const { return ColourName(ItemIndex); }
    void SetUseSharedArray(bool use);
    void SortTheColours(int32_t sort_type);
    // True when the shared array's first colour is not the first web colour.
    bool Sorted() const;
    void CorrectForScreenResolucao(float font_scale, int32_t screen_ppi = 96);

    void MyDrawItem(TWinControl* control, int32_t index, const TRect& rect,
                    TOwnerDrawState state);

    TColor fTextColour = 0;
    TColor fBackgroundColour = 0xFFFFFF;
    TColor fSelectedText = 0xFFFFFF;
    TColor fSelectedBackgound = 0;

private:
    // The count follows the array in use.
    void SyncCount() { SetCount(ColourCount()); }
    TColor fDefaultColour = 0x1FFFFFFF;
    TShowHexOrDescriptionSet fShowText{ts_description};
    int32_t current_PPI = 0;
    float currentFontScale = 0;
};

// A colour combo with a caption label placed beside it.
class TColourSharingCombo : public TCustomListBox, public TColourArrayUser {
public:
    explicit TColourSharingCombo(TComponent* owner = nullptr,
                                 std::u16string_view kind = u"TColourSharingCombo");
    ~TColourSharingCombo() override;

    // The parent's font, custom colours only, the items from GetColours.
    void CreateWnd();
    // One blank item per colour of the array in use.
    void GetColours(TObject* sender, TStringList& items);
    TColor GetSelected() const { return GetAColour(ItemIndex); }
    void SetSelected(TColor colour) { ItemIndex = IndexOfColour(colour); }
    std::u16string SelectedColourName() const { return ColourName(ItemIndex); }
    void SetUseSharedArray(bool use);
    void SortTheColours(int32_t sort_type);

    // The combo item: the swatch framed (SwatchFrameColour), the name
    // beside it.
    void DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state) override;

    TLabel* Label() const { return FLabel; }
    std::u16string GetLabelCaption() const;
    void SetLabelCaption(const std::u16string& text);
    void SetLabelAlwaysEnabled(bool flag);
    void SetLabelFont(const TFont& font);
    void SetLabelMargin(int32_t margin);
    void SetLabelPosition(TLabelPosition position);
    void SetLabelTransparent(bool flag);
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    int32_t LabelMargin() const { return FLabelMargin; }
    void UpdateLabel();
    void Loaded();
    // With a label at the left or on top and the combo aligned so that it
    // cannot move, the combo gives the label room.
    void SetComboBounds(int32_t left, int32_t top, int32_t width, int32_t height);

    enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
    TAlign Align = alNone;

private:
    void UpdateLabelPos();
    TLabel* FLabel = nullptr;  // owned by the combo (as a component)
    TFont FLabelFont;
    TLabelPosition FLabelPosition = lpLeftTop;
    int32_t FLabelMargin = 4;
    bool FlabelAlwaysEnabled = false;
    bool FParentFnt = true;
    bool FLabelTransparent = false;
};

}  // namespace cv
