/*
 * Keeps a grid's geometry and selection and paints it. Column widths are stored one per column,
 * while row heights are kept sparsely in a map that holds only rows whose height differs from the
 * default. A display order vector maps display positions to real columns. The current cell, top
 * row, left column and selection are held inside the scrolling area by ClampCurrent after every
 * count change. Scrolling, paging and painting share the three helpers below, which walk item
 * sizes from a starting index. Invalidate is held back while an update is open, and EndUpdate
 * repaints once the last update ends.
 */
#include "grid/AdvStringGrid.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/win/VirtualKeys.h"

namespace cv {

TCursor ScreenCursor = crDefault;

namespace {

// From last back towards first: the first index from which the items up to
// last fit in room (last itself when it does not).
template <class Size>
int32_t FirstShowing(int32_t last, int32_t first, int64_t room, Size size) {
    // The last item is always counted, even when it alone is larger than room. Example: sizes of
    // 20, room 50, last 5, first 1: used is 20 for item 5, then 40 with item 4, and item 3 would
    // make 60, so the answer is 4.
    int32_t from = last;
    int64_t used = size(last);
    while (from > first && used + size(from - 1) <= room) used += size(--from);
    return from;
}

// The items from first on that fit whole in room: at least 1.
template <class Size>
int32_t WholeCount(int32_t first, int32_t end, int64_t room, Size size) {
    // Returning at least 1 lets paging still move one item when the first item is taller than
    // room; with sizes of 20 and room 50, n stops at 2.
    int32_t n = 0;
    int64_t used = 0;
    for (int32_t i = first; i < end && used + size(i) <= room; ++i, ++n) used += size(i);
    return std::max(n, 1);
}

// The fixed items, then those from first on, each with its leading edge,
// while the edge is inside limit.
template <class Size>
std::vector<std::pair<int32_t, int32_t>> ShownItems(int32_t fixed, int32_t first, int32_t end, int32_t limit,
                                                    Size size) {
    // An item is added while its leading edge is still before limit, so the last one may run past
    // the edge. Items between fixed and first are skipped, and the scrolled items start right
    // after the fixed ones.
    std::vector<std::pair<int32_t, int32_t>> shown;
    int64_t at = 0;
    const auto add = [&](int32_t i) {
        shown.emplace_back(i, static_cast<int32_t>(at));
        at += size(i);
    };
    for (int32_t i = 0; i < fixed && at < limit; ++i) add(i);
    for (int32_t i = first; i < end && at < limit; ++i) add(i);
    return shown;
}

}  // namespace

TAdvStringGrid::TAdvStringGrid(TComponent* owner, std::u16string_view kind)
    : TWinControl(owner, kind), canvas_(std::make_unique<TCanvas>(screen_metrics_)) {
    // SaveColumnOrder then finds order_ of the wrong size and fills it with 0..col_count_-1, so
    // every column has a display position from the start.
    col_widths_.assign(static_cast<size_t>(col_count_), default_col_width_);
    SaveColumnOrder();
    // The setter answers false for a value that is not an integer or does not fit in int32; an
    // accepted value goes through SetDefaultRowHeight.
    Properties().Publish({u"DefaultRowHeight", tkInteger, [this] { return TPropValue(int64_t{default_row_height_}); },
                          [this](const TPropValue& v) {
                              const auto* h = std::get_if<int64_t>(&v);
                              if (h == nullptr || *h < 0 || *h > INT32_MAX) return false;
                              SetDefaultRowHeight(static_cast<int32_t>(*h));
                              return true;
                          }});
}

TAdvStringGrid::~TAdvStringGrid() = default;

void TAdvStringGrid::SetRowCount(int32_t n) {
    n = std::max(n, 1);
    if (n == row_count_) return;
    // Fixed rows are cut to n-1, so at least one scrolling row remains.
    if (fixed_rows_ >= n) fixed_rows_ = n - 1;
    row_count_ = n;
    // Heights and selected rows of the removed rows are dropped before ClampCurrent pulls the
    // current cell, top row and selection back inside.
    row_heights_.erase(row_heights_.lower_bound(n), row_heights_.end());
    SelectedRows.erase(std::remove_if(SelectedRows.begin(), SelectedRows.end(), [n](int32_t r) { return r >= n; }),
                       SelectedRows.end());
    ClampCurrent();
    Invalidate();
}

void TAdvStringGrid::SetColCount(int32_t n) {
    n = std::max(n, 1);
    if (n == col_count_) return;
    if (fixed_cols_ >= n) fixed_cols_ = n - 1;
    col_count_ = n;
    // Existing widths are kept; new columns get the default width.
    col_widths_.resize(static_cast<size_t>(n), default_col_width_);
    if (order_.size() > static_cast<size_t>(n)) {
        order_.erase(std::remove_if(order_.begin(), order_.end(), [n](int32_t c) { return c >= n; }), order_.end());
    }
    // When order_ held each old column once, dropping the real columns at or above n and then
    // appending the missing high numbers leaves each of 0..n-1 once.
    for (int32_t c = static_cast<int32_t>(order_.size()); c < n; ++c) order_.push_back(c);
    ClampCurrent();
    Invalidate();
}

void TAdvStringGrid::SetFixedRows(int32_t n) {
    // With a single row this clamps to zero fixed rows.
    fixed_rows_ = std::clamp(n, 0, std::max(0, row_count_ - 1));
    ClampCurrent();
    Invalidate();
}

void TAdvStringGrid::SetFixedCols(int32_t n) {
    fixed_cols_ = std::clamp(n, 0, std::max(0, col_count_ - 1));
    ClampCurrent();
    Invalidate();
}

void TAdvStringGrid::ClampCurrent() {
    // Written as max(lo, min(v, hi)), this returns lo rather than misbehaving if lo were above hi.
    const auto clamp_to = [](int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); };
    row_ = clamp_to(row_, fixed_rows_, row_count_ - 1);
    col_ = clamp_to(col_, fixed_cols_, col_count_ - 1);
    top_row_ = clamp_to(top_row_, fixed_rows_, row_count_ - 1);
    left_col_ = clamp_to(left_col_, fixed_cols_, col_count_ - 1);
    selection_.Left = clamp_to(selection_.Left, fixed_cols_, col_count_ - 1);
    selection_.Right = clamp_to(selection_.Right, fixed_cols_, col_count_ - 1);
    selection_.Top = clamp_to(selection_.Top, fixed_rows_, row_count_ - 1);
    selection_.Bottom = clamp_to(selection_.Bottom, fixed_rows_, row_count_ - 1);
}

void TAdvStringGrid::SetDefaultRowHeight(int32_t h) {
    h = std::max(h, 0);
    if (h == default_row_height_) return;
    default_row_height_ = h;
    // Rows whose stored height equals the new default are dropped, which keeps the map holding
    // only rows that differ, as SetRowHeights also keeps it.
    std::erase_if(row_heights_, [h](const auto& kv) { return kv.second == h; });
    Invalidate();
}

void TAdvStringGrid::SetDefaultColWidth(int32_t w) {
    default_col_width_ = std::max(w, 0);
    // Unlike the row default, this overwrites every column's width, and it does not call
    // ColWidthsChanged.
    std::fill(col_widths_.begin(), col_widths_.end(), default_col_width_);
    Invalidate();
}

int32_t TAdvStringGrid::RowHeights(int32_t row) const {
    const auto it = row_heights_.find(row);
    return it == row_heights_.end() ? default_row_height_ : it->second;
}

void TAdvStringGrid::SetRowHeights(int32_t row, int32_t h) {
    if (row < 0 || row >= row_count_) return;
    h = std::max(h, 0);
    // Storing the default height removes the entry instead, keeping the map sparse.
    if (h == default_row_height_)
        row_heights_.erase(row);
    else
        row_heights_[row] = h;
    Invalidate();
}

int32_t TAdvStringGrid::ColWidths(int32_t col) const {
    if (col < 0 || col >= col_count_) return default_col_width_;
    return col_widths_[static_cast<size_t>(col)];
}

void TAdvStringGrid::SetColWidths(int32_t col, int32_t w) {
    if (col < 0 || col >= col_count_) return;
    col_widths_[static_cast<size_t>(col)] = std::max(w, 0);
    // The ColWidthsChanged hook runs after the width is stored and before the repaint request.
    ColWidthsChanged();
    Invalidate();
}

void TAdvStringGrid::SizeColumn(int32_t col, int32_t w) {
    if (col < 0 || col >= col_count_) return;
    // A negative width, such as a column dragged past its edge, becomes 0. UpdateColSize receives
    // the width by reference and may change it before it is stored.
    w = std::max(w, 0);
    UpdateColSize(col, w);
    SetColWidths(col, w);
}

void TAdvStringGrid::SetCanvasMetrics(TCanvasMetrics& metrics, TCanvasPainter* painter) {
    // The new canvas takes the old one's font, brush and pen, so drawing state survives the swap;
    // the old canvas is destroyed by the move.
    auto canvas = std::make_unique<TCanvas>(metrics, painter);
    canvas->Font() = canvas_->Font();
    canvas->Brush() = canvas_->Brush();
    canvas->Pen() = canvas_->Pen();
    canvas_ = std::move(canvas);
}

int64_t TAdvStringGrid::RowsHeight(int32_t from, int32_t to) const {
    from = std::max(from, 0);
    to = std::min(to, row_count_);
    if (to <= from) return 0;
    // The sum starts at count times the default and adds each stored row's difference. Example:
    // rows 0 to 4 with default 20 and row 2 at 35 give 5*20 + 15 = 115. int64 keeps large grids
    // from overflowing.
    int64_t sum = static_cast<int64_t>(to - from) * default_row_height_;
    for (auto it = row_heights_.lower_bound(from); it != row_heights_.end() && it->first < to; ++it)
        sum += it->second - default_row_height_;
    return sum;
}

void TAdvStringGrid::SetRow(int32_t r) {
    // Rows outside the scrolling area are ignored. The selection collapses to this row, but its
    // left and right columns are kept.
    if (r < fixed_rows_ || r >= row_count_) return;
    row_ = r;
    selection_.Top = selection_.Bottom = r;
    ScrollRowIntoView(r);
}

void TAdvStringGrid::SetCol(int32_t c) {
    if (c < fixed_cols_ || c >= col_count_) return;
    col_ = c;
    selection_.Left = selection_.Right = c;
    ScrollColIntoView(c);
}

// This can be negative when the fixed rows are taller than the grid.
int64_t TAdvStringGrid::ScrollingHeight() const { return Height() - RowsHeight(0, fixed_rows_); }

int64_t TAdvStringGrid::ScrollingWidth() const {
    int64_t w = Width();
    for (int32_t c = 0; c < fixed_cols_; ++c) w -= ColWidths(c);
    return w;
}

int32_t TAdvStringGrid::TopRowShowing(int32_t r) const {
    return FirstShowing(r, fixed_rows_, ScrollingHeight(), [this](int32_t i) { return RowHeights(i); });
}

int32_t TAdvStringGrid::LeftColShowing(int32_t c) const {
    return FirstShowing(c, fixed_cols_, ScrollingWidth(), [this](int32_t i) { return ColWidths(i); });
}

int32_t TAdvStringGrid::VisibleRowCount() const {
    return WholeCount(top_row_, row_count_, ScrollingHeight(), [this](int32_t i) { return RowHeights(i); });
}

int32_t TAdvStringGrid::VisibleColCount() const {
    return WholeCount(left_col_, col_count_, ScrollingWidth(), [this](int32_t i) { return ColWidths(i); });
}

void TAdvStringGrid::ScrollRowIntoView(int32_t r) {
    // A row above the top becomes the top. Otherwise the top moves down to the first row that
    // still shows r whole, and never up. Example: top 1, rows of 20, scrolling height 60, r 5:
    // TopRowShowing gives 3, so row 3 becomes the top.
    const int32_t top = r < top_row_ ? r : std::max(top_row_, TopRowShowing(r));
    if (top != top_row_) SetTopRow(top);
}

void TAdvStringGrid::ScrollColIntoView(int32_t c) {
    const int32_t left = c < left_col_ ? c : std::max(left_col_, LeftColShowing(c));
    if (left != left_col_) SetLeftCol(left);
}

void TAdvStringGrid::EndUpdate() {
    // An unbalanced call is ignored. A repaint happens only when the outermost update ends and
    // something was invalidated during it.
    if (update_count_ == 0) return;
    if (--update_count_ > 0 || !invalidated_while_updating_) return;
    invalidated_while_updating_ = false;
    TWinControl::Invalidate();
}

void TAdvStringGrid::Invalidate() {
    if (Updating())
        invalidated_while_updating_ = true;
    else
        TWinControl::Invalidate();
}

void TAdvStringGrid::SetTopRow(int32_t r) {
    if (r < fixed_rows_ || r >= row_count_) return;
    top_row_ = r;
    Invalidate();
}

void TAdvStringGrid::SetLeftCol(int32_t c) {
    if (c < fixed_cols_ || c >= col_count_) return;
    left_col_ = c;
    Invalidate();
}

void TAdvStringGrid::ClearSelection() {
    // The selection collapses to the current cell, and any explicit row list is cleared.
    selection_ = {col_, row_, col_, row_};
    SelectedRows.clear();
    Invalidate();
}

int32_t TAdvStringGrid::SelectedRowCount() const {
    // An explicit row list takes precedence over the rectangular selection's height.
    if (!SelectedRows.empty()) return static_cast<int32_t>(SelectedRows.size());
    return selection_.Bottom - selection_.Top + 1;
}

void TAdvStringGrid::SaveColumnOrder() {
    // The order is reset to identity only when its size no longer matches the column count;
    // otherwise the current order is what gets saved.
    if (order_.size() != static_cast<size_t>(col_count_)) {
        order_.resize(static_cast<size_t>(col_count_));
        std::iota(order_.begin(), order_.end(), 0);
    }
    saved_order_ = order_;
}

void TAdvStringGrid::MoveColumn(int32_t from_position, int32_t to_position) {
    const int32_t n = static_cast<int32_t>(order_.size());
    // Both arguments are display positions. The column is erased, then inserted into the shortened
    // vector, so it lands at to_position. Example: {0,1,2,3} moving 0 to 2 becomes {1,2,3}, then
    // {1,2,0,3}.
    if (from_position < 0 || from_position >= n || to_position < 0 || to_position >= n) return;
    const int32_t real = order_[static_cast<size_t>(from_position)];
    order_.erase(order_.begin() + from_position);
    order_.insert(order_.begin() + to_position, real);
    Invalidate();
}

int32_t TAdvStringGrid::RealColIndex(int32_t display_position) const {
    // A position outside the order is returned unchanged; DisplColIndex does the same for an
    // unknown column.
    if (display_position < 0 || display_position >= static_cast<int32_t>(order_.size())) return display_position;
    return order_[static_cast<size_t>(display_position)];
}

int32_t TAdvStringGrid::DisplColIndex(int32_t real_column) const {
    const auto it = std::find(order_.begin(), order_.end(), real_column);
    return it == order_.end() ? real_column : static_cast<int32_t>(it - order_.begin());
}

TRect TAdvStringGrid::CellRect(int32_t col, int32_t row) const {
    if (col < 0 || col >= col_count_ || row < 0 || row >= row_count_) return {};
    // Cells scrolled off above or to the left, or whose corner starts past the grid's size, give
    // an empty rect. For a fixed column the second sum runs no steps, because left_col_ is never
    // below fixed_cols_.
    const bool col_scrolled_out = col >= fixed_cols_ && col < left_col_;
    const bool row_scrolled_out = row >= fixed_rows_ && row < top_row_;
    if (col_scrolled_out || row_scrolled_out) return {};
    int64_t x = 0;
    for (int32_t c = 0; c < std::min(col, fixed_cols_); ++c) x += ColWidths(c);
    for (int32_t c = left_col_; c < col; ++c) x += ColWidths(c);
    int64_t y = RowsHeight(0, std::min(row, fixed_rows_));
    if (row >= fixed_rows_) y += RowsHeight(top_row_, row);
    if (x > Width() || y > Height()) return {};
    // Edges are capped at INT32_MAX, since the sums are kept in int64.
    const auto at = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
    return {at(x), at(y), at(x + ColWidths(col)), at(y + RowHeights(row))};
}

void TAdvStringGrid::MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const {
    col = row = -1;
    if (x < 0 || y < 0) return;
    int64_t left = 0;
    // left accumulates across both calls, so the search through the scrolled columns starts after
    // the full width of the fixed ones.
    const auto find_col = [&](int32_t from, int32_t to) {
        for (int32_t c = from; c < to; ++c) {
            left += ColWidths(c);
            if (x < left) return c;
        }
        return -1;
    };
    col = find_col(0, fixed_cols_);
    if (col < 0) col = find_col(left_col_, col_count_);

    // Fixed rows one by one; scrolling rows skip the runs of default height
    // between the rows that differ.
    int64_t top = 0;
    for (int32_t r = 0; r < fixed_rows_; ++r) {
        top += RowHeights(r);
        if (y < top) {
            row = r;
            break;
        }
    }
    if (row < 0) {
        // Example: one fixed row of 20, default 20, top 1, row 4 stored at 50, y 95. Top is 20
        // after the fixed row. The run 1..3 gives an offset of (95-20)/20 = 3, which is not below
        // 3, so top becomes 80. Row 4 then brings top to 130, and 95 falls in row 4.
        int32_t r = top_row_;
        auto next = row_heights_.lower_bound(r);
        while (r < row_count_) {
            const int32_t run_end = next == row_heights_.end() ? row_count_ : next->first;
            // With a default height of 0, a run has no height and is skipped whole.
            if (run_end > r && default_row_height_ > 0) {
                const int64_t run_rows = run_end - r;
                const int64_t offset = (y - top) / default_row_height_;
                if (offset < run_rows) {
                    row = r + static_cast<int32_t>(offset);
                    break;
                }
                top += run_rows * default_row_height_;
            }
            r = run_end;
            if (next != row_heights_.end()) {
                top += next->second;
                if (y < top) {
                    row = r;
                    break;
                }
                ++r;
                ++next;
            }
        }
    }
    // A point past the last column or row yields -1 for both.
    if (col < 0 || row < 0) col = row = -1;
}

void TAdvStringGrid::SetStyleAndAppColor(TTMSStyle style, TColor app_colour) {
    style_ = style;
    app_colour_ = app_colour;
    Invalidate();
}

void TAdvStringGrid::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    drag_pending_ = false;
    if (button == mbLeft) {
        int32_t c = -1, r = -1;
        MouseToCell(x, y, c, r);
        // Only clicks on scrolling cells select; clicks on fixed cells still reach OnMouseDown.
        if (c >= fixed_cols_ && r >= fixed_rows_) SelectCell(c, r);
    }
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TAdvStringGrid::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    drag_pending_ = false;
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TAdvStringGrid::KeyDown(uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
    // The handler can swallow a key by setting it to 0.
    if (key != 0) MoveByKey(key, shift);
}

void TAdvStringGrid::MoveByKey(uint16_t key, TShiftState shift) {
    const bool row_select = (Options & goRowSelect) != 0;
    // Home and End also jump to the first or last row with Ctrl or row select; with row select
    // they leave the column alone.
    const bool whole_rows = (shift & ssCtrl) != 0 || row_select;
    int32_t col = col_, row = row_, top = top_row_;
    switch (key) {
        case VK_UP: --row; break;
        case VK_DOWN: ++row; break;
        case VK_LEFT: --col; break;
        case VK_RIGHT: ++col; break;
        case VK_PRIOR:
            row -= VisibleRowCount();
            top -= VisibleRowCount();
            break;
        case VK_NEXT:
            // No further than the top row that shows the last row.
            row += VisibleRowCount();
            // The top advances by a page but no further than the top that shows the last row, and
            // never backwards. Example: 10 rows of 20, scrolling height 60, top 2:
            // TopRowShowing(9) is 7, so top becomes min(5, 7) = 5.
            top = std::max(top, std::min(top + VisibleRowCount(), TopRowShowing(row_count_ - 1)));
            break;
        case VK_HOME:
        case VK_END:
            if (!row_select) col = key == VK_HOME ? fixed_cols_ : col_count_ - 1;
            if (whole_rows) row = key == VK_HOME ? fixed_rows_ : row_count_ - 1;
            break;
        default: return;
    }
    row = std::clamp(row, fixed_rows_, row_count_ - 1);
    col = std::clamp(col, fixed_cols_, col_count_ - 1);
    top = std::clamp(top, fixed_rows_, row_count_ - 1);
    // When the cell is unchanged or SelectCell refuses it, nothing moves, including a new top row
    // from paging.
    if ((row == row_ && col == col_) || !SelectCell(col, row)) return;
    if (top != top_row_) SetTopRow(top);
    // This runs after any paging top is set, so the new current cell ends up in view.
    ScrollRowIntoView(row_);
    ScrollColIntoView(col_);
    Invalidate();
}

void TAdvStringGrid::PaintClient(TCanvas& canvas) {
    // Nothing is painted during an update or at zero size.
    if (Updating() || Width() <= 0 || Height() <= 0) return;
    // The clip and brush are saved here and restored at the end, so the caller's canvas is left as
    // it was found.
    const bool had_clip = canvas.HasClipRect();
    const TRect old_clip = canvas.ClipRect();
    const TBrush old_brush = canvas.Brush();
    canvas.SetClipRect(ClientRect());
    const auto cols =
        ShownItems(fixed_cols_, left_col_, col_count_, Width(), [this](int32_t c) { return ColWidths(c); });
    const auto rows =
        ShownItems(fixed_rows_, top_row_, row_count_, Height(), [this](int32_t r) { return RowHeights(r); });
    const auto line = [&canvas](const TRect& r, TColor colour) {
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = colour;
        canvas.FillRect(r);
    };
    const bool row_select = (Options & goRowSelect) != 0;
    for (const auto& [r, y] : rows) {
        const int32_t h = RowHeights(r);
        for (const auto& [c, x] : cols) {
            const TRect rect{x, y, x + ColWidths(c), y + h};
            // Zero-width columns and zero-height rows are skipped.
            if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) continue;
            const bool fixed = r < fixed_rows_ || c < fixed_cols_;
            TGridDrawState state = 0;
            if (fixed) {
                state = gdFixed;
            } else {
                const bool in_rows = r >= selection_.Top && r <= selection_.Bottom;
                // With row select, every cell of a selected row is marked, whatever the
                // selection's columns.
                if (in_rows && (row_select || (c >= selection_.Left && c <= selection_.Right))) state |= gdSelected;
                if (r == row_ && c == col_) state |= gdFocused;
            }
            DrawCell(canvas, c, r, rect, state);
            // Grid lines are drawn over the cell's own last pixel column and row, after DrawCell,
            // so they cover its text.
            if (Options & (fixed ? goFixedVertLine : goVertLine))
                line({rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, fixed ? FixedGridLineColor : GridLineColor);
            if (Options & (fixed ? goFixedHorzLine : goHorzLine))
                line({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, fixed ? FixedGridLineColor : GridLineColor);
        }
    }
    canvas.Brush() = old_brush;
    if (had_clip)
        canvas.SetClipRect(old_clip);
    else
        canvas.RemoveClipRect();
}

void TAdvStringGrid::DrawCell(TCanvas& canvas, int32_t col, int32_t row, const TRect& rect, TGridDrawState state) {
    const bool fixed = (state & gdFixed) != 0;
    canvas.Brush().Style = bsSolid;
    // The text is placed 2 pixels in and clipped to the cell. OnDrawCell runs last, so it can draw
    // over both background and text.
    canvas.Brush().Color = fixed ? FixedColor : Color;
    canvas.FillRect(rect);
    const std::u16string text = GetFormattedCell(col, row);
    if (!text.empty()) {
        canvas.Font() = fixed ? FixedFont : Font;
        canvas.Brush().Style = bsClear;
        canvas.ExtTextOut(rect.Left + 2, rect.Top + 2, ETO_CLIPPED, &rect, text);
    }
    if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

void TAdvStringGrid::BeginDrag(bool immediate, int32_t threshold) {
    // Only the pending state is recorded; MouseDown and MouseUp clear it.
    drag_pending_ = !immediate;
    drag_threshold_ = threshold;
}

bool TAdvStringGrid::SelectCell(int32_t col, int32_t row) {
    // Fixed and out-of-range cells are refused with false, which MoveByKey relies on to stay put.
    if (col < fixed_cols_ || col >= col_count_ || row < fixed_rows_ || row >= row_count_) return false;
    col_ = col;
    row_ = row;
    selection_ = {col, row, col, row};
    return true;
}

// The sort column is stored as a real column, not a display position.
void TAdvStringGrid::ClickSort(int32_t display_position) { SortSettings.Column = RealColIndex(display_position); }

// The base grid returns no text, so DrawCell paints only backgrounds.
std::u16string TAdvStringGrid::GetFormattedCell(int32_t, int32_t) { return {}; }

void TAdvStringGrid::UpdateColSize(int32_t, int32_t&) {}

void TAdvStringGrid::ColWidthsChanged() {}

}  // namespace cv
