// Headless list boxes, labels and edits. A list box keeps its lines, its
// selection and item height and draws its items on its canvas when asked
// (PaintItems), through an owner-draw event or its own DrawItem; the canvas
// measures with the controls' metrics and paints on the painter a host or a
// test sets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Sets.h"
#include "platform/vcl/StringLists.h"

namespace cv {

// The metrics every control canvas measures with (deterministic: see
// TFixedCanvasMetrics).
TCanvasMetrics& ControlCanvasMetrics();

// The system's vertical scroll-bar width.
inline constexpr int32_t SM_CXVSCROLL_WIDTH = 17;
int32_t VerticalScrollBarWidth();

enum TOwnerDrawStateItem : uint8_t { odSelected, odGrayed, odDisabled, odChecked, odFocused };
using TOwnerDrawState = TSetOf<TOwnerDrawStateItem, 2>;

enum TListBoxStyle : uint8_t {
    lbStandard,
    lbOwnerDrawFixed,
    lbOwnerDrawVariable,
    lbVirtual,
    lbVirtualOwnerDraw,
};

class TCustomListBox;
using TDrawItemEvent = std::function<void(TWinControl* control, int32_t index, const TRect& rect,
                                          TOwnerDrawState state)>;
using TMeasureItemEvent =
    std::function<void(TWinControl* control, int32_t index, int32_t& height)>;

class TCustomListBox : public TWinControl {
public:
    explicit TCustomListBox(TComponent* owner = nullptr,
                            std::u16string_view kind = u"TCustomListBox");

    TStringList& Items() { return items_; }
    const TStringList& Items() const { return items_; }
    // The number of items: the lines, or the count a virtual list box was
    // given.
    int32_t Count() const;
    // For a virtual list box (negative counts as 0).
    void SetCount(int32_t count) { virtual_count_ = count < 0 ? 0 : count; }

    int32_t ItemIndex = -1;  // the focused item
    int32_t ItemHeight = 13;
    // With MultiSelect several items may be selected, each by its own mark;
    // without it the selected item is ItemIndex. The marks go by index:
    // refilling the items keeps them (ClearSelection drops them); marks past
    // the items read false.
    bool MultiSelect = false;
    bool Selected(int32_t index) const;
    // Without MultiSelect, selecting makes the item ItemIndex and
    // unselecting ItemIndex leaves none. An index outside the items is
    // ignored.
    void SetSelected(int32_t index, bool selected);
    int32_t SelCount() const;
    void ClearSelection();
    TListBoxStyle Style = lbStandard;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    TCanvas& Canvas() { return canvas_; }
    // Inside the box's sunken border, BorderSize pixels on every side.
    static constexpr int32_t BorderSize = 2;
    int32_t ClientWidth() const { return std::max(0, Width() - 2 * BorderSize); }
    int32_t ClientHeight() const { return std::max(0, Height() - 2 * BorderSize); }
    // Item index's rectangle: full client width, ItemHeight high.
    TRect ItemRect(int32_t index) const;
    // Draws every item from the top (selected: ItemIndex) on the canvas.
    void PaintItems();
    // The item drawing: OnDrawItem when set, else the rect filled and the
    // line written.
    virtual void DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state);
    // How many updates of the lines have ended (each redrew the box).
    int32_t RedrawCount() const { return redraws_; }

private:
    // The lines; the end of each update redraws the box.
    class TListboxItems : public TStringList {
    public:
        explicit TListboxItems(TCustomListBox& box) : box_(box) {}

    protected:
        void SetUpdateState(bool updating) override;

    private:
        TCustomListBox& box_;
    };

    TListboxItems items_;
    int32_t virtual_count_ = 0;
    int32_t redraws_ = 0;
    std::vector<uint8_t> selected_;  // MultiSelect marks by item
    TCanvas canvas_{ControlCanvasMetrics()};
};

class TListBox : public TCustomListBox {
public:
    explicit TListBox(TComponent* owner = nullptr, std::u16string_view kind = u"TListBox")
        : TCustomListBox(owner, kind) {}
};

// A caption beside another control.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner = nullptr, std::u16string_view kind = u"TLabel")
        : TControl(owner, kind) {}
    bool Transparent = false;
    TWinControl* FocusControl = nullptr;
};

// An edit box: its text.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* owner = nullptr, std::u16string_view kind = u"TCustomEdit");
    std::u16string Text;
};

}  // namespace cv
