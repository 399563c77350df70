// A headless model of the component pack's string grid: row and column
// counts, fixed rows and columns, widths and heights, the current cell, the
// selection, column order, cell rectangles, mouse-to-cell conversion, fonts,
// the fixed cells' gradient colours, the look, sort and mouse settings, the
// options and the current style. The keys move the current cell and the
// current cell is kept in view; PaintClient paints what the client area
// shows; changes can be batched between BeginUpdate and EndUpdate.
//
// Row heights are one default height plus the rows whose height differs, so
// a grid of millions of rows costs nothing per row.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/TMSStyles.h"
#include "platform/vcl/BiDiMode.h"
#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WebColors.h"
#include "runtime/records/grid_output_records.h"

namespace cv {

// The screen's mouse cursor.
enum TCursor : int16_t { crDefault = 0, crHourGlass = -11 };
extern TCursor ScreenCursor;
// The hourglass for a scope, then the default cursor.
struct TScreenCursorScope {
    TScreenCursorScope() { ScreenCursor = crHourGlass; }
    ~TScreenCursorScope() { ScreenCursor = crDefault; }
    TScreenCursorScope(const TScreenCursorScope&) = delete;
    TScreenCursorScope& operator=(const TScreenCursorScope&) = delete;
};

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse or key event.
using TShiftState = uint8_t;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;
inline constexpr TShiftState ssLeft = 8;

// The states a cell is drawn in.
using TGridDrawState = uint8_t;
inline constexpr TGridDrawState gdSelected = 1;
inline constexpr TGridDrawState gdFocused = 2;
inline constexpr TGridDrawState gdFixed = 4;

// The looks of the grid, by ordinal.
enum TGridLook : uint8_t { glClassic, glSoft, glStandard, glTMS, glXP, glVista, glWin7, glOffice2007, glMetro };

// Grid options, as a bit set.
using TGridOptions = uint32_t;
inline constexpr TGridOptions goFixedVertLine = 1u << 0;
inline constexpr TGridOptions goFixedHorzLine = 1u << 1;
inline constexpr TGridOptions goVertLine = 1u << 2;
inline constexpr TGridOptions goHorzLine = 1u << 3;
inline constexpr TGridOptions goRangeSelect = 1u << 4;
inline constexpr TGridOptions goRowSizing = 1u << 5;
inline constexpr TGridOptions goColSizing = 1u << 6;
inline constexpr TGridOptions goColMoving = 1u << 7;
inline constexpr TGridOptions goEditing = 1u << 8;
inline constexpr TGridOptions goRowSelect = 1u << 9;
inline constexpr TGridOptions goThumbTracking = 1u << 10;

struct TGridMouseActions {
    bool DisjunctCellSelect = true;
    bool RangeSelectAndEdit = false;
};

struct TGridSortSettings {
    bool Show = false;  // sort indicators in the heading row
    int32_t Column = -1;
};

using TDrawCellEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                          TGridDrawState State)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;

class TAdvStringGrid : public TWinControl {
public:
    // A TAdvStringGrid is a TStringGrid is a TDrawGrid (ClassKinds.h); a
    // derived grid names its own kind. Publishes "DefaultRowHeight".
    explicit TAdvStringGrid(TComponent* owner = nullptr, std::u16string_view kind = u"TAdvStringGrid");
    ~TAdvStringGrid() override;

    // counts: at least 1; fixed rows and columns are kept below the count
    // (a count at or below them lowers them)
    int32_t RowCount() const { return row_count_; }
    int32_t ColCount() const { return col_count_; }
    void SetRowCount(int32_t n);
    void SetColCount(int32_t n);
    int32_t FixedRows() const { return fixed_rows_; }
    int32_t FixedCols() const { return fixed_cols_; }
    void SetFixedRows(int32_t n);
    void SetFixedCols(int32_t n);

    // widths and heights; out-of-range indexes read the default and are not stored
    int32_t DefaultRowHeight() const { return default_row_height_; }
    void SetDefaultRowHeight(int32_t h);
    int32_t DefaultColWidth() const { return default_col_width_; }
    void SetDefaultColWidth(int32_t w);
    int32_t RowHeights(int32_t row) const;
    void SetRowHeights(int32_t row, int32_t h);
    int32_t ColWidths(int32_t col) const;
    void SetColWidths(int32_t col, int32_t w);
    // The user dragged a column's edge to width w: UpdateColSize hears of it
    // first and may change it, then the column takes it. SetColWidths is for
    // widths the program lays out and reports nothing.
    void SizeColumn(int32_t col, int32_t w);
    // Every row back to the default height.
    void ResetRowHeights() { row_heights_.clear(); }
    // Rows whose height differs from the default.
    size_t RowHeightOverrides() const { return row_heights_.size(); }
    // Sum of the heights of rows [from, to).
    int64_t RowsHeight(int32_t from, int32_t to) const;

    // the current cell and scrolling: setting the row or column scrolls it
    // into view for the client size (a cell larger than the client area
    // becomes the first one shown)
    int32_t Row() const { return row_; }
    int32_t Col() const { return col_; }
    void SetRow(int32_t r);
    void SetCol(int32_t c);
    int32_t TopRow() const { return top_row_; }
    int32_t LeftCol() const { return left_col_; }
    void SetTopRow(int32_t r);
    void SetLeftCol(int32_t c);
    // Scrolling rows (columns) shown whole from TopRow (LeftCol) below (beside)
    // the fixed ones in the client area: at least 1.
    int32_t VisibleRowCount() const;
    int32_t VisibleColCount() const;

    // the selection
    TGridRect Selection() const { return selection_; }
    void SetSelection(const TGridRect& r) { selection_ = r; }
    void ClearSelection();
    // Rows selected one by one (disjunct row selection), in the order chosen.
    std::vector<int32_t> SelectedRows;
    int32_t SelectedRowCount() const;

    // Column order: real column of each display position. SaveColumnOrder
    // records the current order as the one to restore.
    void SaveColumnOrder();
    void MoveColumn(int32_t from_position, int32_t to_position);
    int32_t RealColIndex(int32_t display_position) const;
    int32_t DisplColIndex(int32_t real_column) const;
    const std::vector<int32_t>& SavedColumnOrder() const { return saved_order_; }

    // Cell rectangle in client coordinates (empty when the cell is scrolled
    // out of view or outside the grid), and the cell under a point (-1 when
    // none: both are -1 outside the grid's cells).
    TRect CellRect(int32_t col, int32_t row) const;
    void MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const;

    // Fonts, gradient colours of fixed cells, look and settings.
    TFont FixedFont;
    TColor TMSGradFrom = clWhite;
    TColor TMSGradTo = clWhite;
    TGridLook Look = glClassic;
    TGridSortSettings SortSettings;
    TGridMouseActions MouseActions;
    TGridOptions Options = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    bool AutoSizing = false;  // set while rows are auto-sized
    TBiDiMode BiDiMode = bdLeftToRight;

    // The canvas cells are measured and painted on. It measures as pango
    // lays text out on the screen until the host gives the grid metrics of
    // its own (not owned: they must outlive the grid or be replaced first).
    TCanvas& Canvas() { return *canvas_; }
    void SetCanvasMetrics(TCanvasMetrics& metrics, TCanvasPainter* painter = nullptr);

    // Current style, as last applied.
    TTMSStyle ComponentStyle() const { return style_; }
    TColor AppColor() const { return app_colour_; }
    virtual void SetStyleAndAppColor(TTMSStyle style, TColor app_colour);

    // Standard events.
    TDrawCellEvent OnDrawCell;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TKeyEvent OnKeyDown;

    // Input as the window would deliver it. A key OnKeyDown leaves (not 0)
    // then moves the current cell through SelectCell: the arrows by one,
    // Page Up and Page Down by VisibleRowCount (scrolling as far), Home and
    // End to the first and last column, with Ctrl (or goRowSelect) to the
    // first and last row.
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    void KeyDown(uint16_t& key, TShiftState shift);
    // A drag begins once the mouse has moved threshold pixels.
    void BeginDrag(bool immediate, int32_t threshold);
    bool DragPending() const { return drag_pending_; }
    int32_t DragThreshold() const { return drag_threshold_; }

    // While an update is open (they nest) changes invalidate nothing and
    // PaintClient paints nothing; closing the last one invalidates once when
    // anything asked for it meanwhile.
    void BeginUpdate() { ++update_count_; }
    void EndUpdate();
    bool Updating() const { return update_count_ > 0; }
    void Invalidate();
    void Refresh() { Invalidate(); }

    // Paints what the client area shows, clipped to it: the fixed rows and
    // columns, then the cells from TopRow and LeftCol on, each through
    // DrawCell with the rectangle CellRect gives it; then the grid lines
    // along each cell's right and bottom edge, as Options ask (goFixedVertLine
    // and goFixedHorzLine for fixed cells, goVertLine and goHorzLine for the
    // others).
    void PaintClient(TCanvas& canvas);
    TColor FixedColor = clBtnFace;
    TColor GridLineColor = 0xC0C0C0;
    TColor FixedGridLineColor = 0x808080;

    // overridable behaviour
    // Whether the cell may become current; moves the current cell.
    virtual bool SelectCell(int32_t col, int32_t row);
    // A heading click asking for a sort on the column at that display position.
    virtual void ClickSort(int32_t display_position);
    // The text shown for a cell (the grid keeps no cell texts: empty).
    virtual std::u16string GetFormattedCell(int32_t col, int32_t row);
    // The user resized a column (SizeColumn); width is the new width in the
    // grid's pixels and may be changed.
    virtual void UpdateColSize(int32_t col, int32_t& width);
    virtual void ColWidthsChanged();
    virtual void QSort() {}
    virtual void QSortIndexed() {}
    virtual void QSortGroup() {}
    virtual void QSortGroupIndexed() {}
    virtual void QUnSort() {}

protected:
    // Paints one cell for PaintClient. The base fills it with FixedColor or
    // Color, writes GetFormattedCell and calls OnDrawCell.
    virtual void DrawCell(TCanvas& canvas, int32_t col, int32_t row, const TRect& rect, TGridDrawState state);

private:
    void ClampCurrent();
    void MoveByKey(uint16_t key, TShiftState shift);
    void ScrollRowIntoView(int32_t r);
    void ScrollColIntoView(int32_t c);
    // The top row (left column) that shows r (c) as the last whole one.
    int32_t TopRowShowing(int32_t r) const;
    int32_t LeftColShowing(int32_t c) const;
    int64_t ScrollingHeight() const;
    int64_t ScrollingWidth() const;

    int32_t row_count_ = 5, col_count_ = 5;
    int32_t fixed_rows_ = 1, fixed_cols_ = 1;
    int32_t default_row_height_ = 22, default_col_width_ = 64;
    std::map<int32_t, int32_t> row_heights_;  // rows whose height is not the default
    std::vector<int32_t> col_widths_;
    int32_t row_ = 1, col_ = 1, top_row_ = 1, left_col_ = 1;
    TGridRect selection_{1, 1, 1, 1};
    std::vector<int32_t> order_, saved_order_;
    TTMSStyle style_ = tmsStyle0;
    TColor app_colour_ = clNone;
    bool drag_pending_ = false;
    int32_t drag_threshold_ = 0;
    int32_t update_count_ = 0;
    bool invalidated_while_updating_ = false;
    TCairoMetrics screen_metrics_;
    std::unique_ptr<TCanvas> canvas_;
};

}  // namespace cv
