/*
 * Implements the list box's selection, counting and painting. The selection lives in ItemIndex
 * without MultiSelect, and in per-item marks with it. The count comes from the lines, or from the
 * virtual count for the virtual styles. Painting walks the items from the top in ItemHeight-tall
 * rectangles, stops at the first one below the client area, and hands each to DrawItem with its
 * selected and focused state. Each time an outer update of the lines ends, a redraw is counted and
 * the box is invalidated.
 */
#include "platform/vcl/StdCtrls.h"

namespace cv {

// A single metrics object, made on first use, shared by every control's canvas.
TCanvasMetrics& ControlCanvasMetrics() {
    static TFixedCanvasMetrics metrics;
    return metrics;
}

int32_t VerticalScrollBarWidth() { return SM_CXVSCROLL_WIDTH; }

TCustomListBox::TCustomListBox(TComponent* owner, std::u16string_view kind)
    : TWinControl(owner, kind), items_(*this) {
    Properties().PublishInteger(u"ItemIndex", ItemIndex);
    Properties().PublishInteger(u"ItemHeight", ItemHeight);
}

void TCustomListBox::TListboxItems::SetUpdateState(bool updating) {
    TStringList::SetUpdateState(updating);
    if (!updating) {
        ++box_.redraws_;
        box_.Invalidate();
    }
}

bool TCustomListBox::Selected(int32_t index) const {
    if (index < 0 || index >= Count()) return false;
    if (!MultiSelect) return index == ItemIndex;
    return static_cast<size_t>(index) < selected_.size() && selected_[static_cast<size_t>(index)] != 0;
}

void TCustomListBox::SetSelected(int32_t index, bool selected) {
    if (index < 0 || index >= Count()) return;
    if (!MultiSelect) {
        if (selected)
            ItemIndex = index;
        else if (ItemIndex == index)
            ItemIndex = -1;
        return;
    }
    // The marks grow on demand to cover the items, with new marks unselected. They are never
    // shrunk here, which is why Selected bounds its read.
    if (selected_.size() < static_cast<size_t>(Count())) selected_.resize(static_cast<size_t>(Count()), 0);
    selected_[static_cast<size_t>(index)] = selected ? 1 : 0;
}

int32_t TCustomListBox::SelCount() const {
    // Without MultiSelect the count is 1 only while ItemIndex names an existing item.
    if (!MultiSelect) return ItemIndex >= 0 && ItemIndex < Count() ? 1 : 0;
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i) n += Selected(i) ? 1 : 0;
    return n;
}

void TCustomListBox::ClearSelection() {
    if (MultiSelect)
        selected_.clear();
    else
        ItemIndex = -1;
}

int32_t TCustomListBox::Count() const {
    return Style == lbVirtual || Style == lbVirtualOwnerDraw ? virtual_count_ : items_.Count();
}

TRect TCustomListBox::ItemRect(int32_t index) const {
    // With ItemHeight 13, item 3 spans Top 39 to Bottom 52. Rectangles start at the client origin,
    // so no scroll offset is applied.
    return {0, index * ItemHeight, ClientWidth(), (index + 1) * ItemHeight};
}

void TCustomListBox::PaintItems() {
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        const TRect r = ItemRect(i);
        // With ClientHeight 40 and ItemHeight 13, items 0 to 3 are drawn (item 3 starts at 39),
        // and item 4 at 52 ends the loop.
        if (r.Top >= ClientHeight()) break;
        TOwnerDrawState state;
        if (Selected(i)) state.Include(odSelected);
        if (i == ItemIndex) state.Include(odFocused);
        DrawItem(i, r, state);
    }
}

void TCustomListBox::DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state) {
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    canvas_.FillRect(rect);
    // A virtual list box may count more items than it has lines; those items get only the fill.
    if (index >= 0 && index < items_.Count()) canvas_.TextOut(rect.Left + 2, rect.Top, items_[index]);
}

TCustomEdit::TCustomEdit(TComponent* owner, std::u16string_view kind) : TWinControl(owner, kind) {
    Properties().PublishString(u"Text", Text);
}

}  // namespace cv
