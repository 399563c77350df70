// List controls coloured by the suite's style: a styled list box, an
// owner-drawn fixed-height one, a column list box showing tab-separated rows
// under a header control with sortable columns, a styled tree view and two
// containers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/AdvTreeView.h"
#include "platform/controls/TMSStyles.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/identity/basic_types.h"
#include "runtime/strings/my_string_functions_fields.h"

namespace cv {

// Registers the class kinds of this unit and of the colour pickers and the
// folder chooser (each answers whether they are all known).
bool RegisterStyledControlKinds();

class TStyledListbox : public TListBox {
public:
    explicit TStyledListbox(TComponent* owner = nullptr,
                            std::u16string_view kind = u"TStyledListbox");

    // The style's base text, background, highlighted text and highlight
    // background colours; the background is also the box's colour.
    virtual void SetComponentStyle(TTMSStyle style);
    // Fills the item in the selection or normal colours and writes its text
    // shortened as a path; below the last item the rest of the box is filled
    // in its colour.
    void StandardDrawItem(int32_t index, const TRect& rect, TOwnerDrawState state);
    // A number is written right-aligned to right_edge less the width of "M",
    // other text at the rect's left; at the rect's top either way.
    void DrawLeftOrRightIfNumbered(const std::u16string& text, const TRect& rect,
                                   int32_t right_edge);

    TColor fSelectionColour = 0;
    TColor fSelectionTextColour = 0;
    TColor fNormalBack = 0;
    TColor fTextColour = 0;

protected:
    // Selection or normal colours into the canvas (brush and font); fills rect.
    void FillItem(const TRect& rect, TOwnerDrawState state);
    // Below the last item, down to the box's height, in the box's colour.
    void FillBelowLastItem(int32_t index, const TRect& rect);
};

class TStyledListboxOwnerDrawnFixed : public TStyledListbox {
public:
    explicit TStyledListboxOwnerDrawnFixed(
        TComponent* owner = nullptr, std::u16string_view kind = u"TStyledListboxOwnerDrawnFixed");

    // Item height := text height of "gh" x 5 div 4 in the box's font.
    void MySetItemHeight();
    // height := text height of "Yg" x 1.2, rounded.
    void MyMeasureItem(TWinControl* control, int32_t index, int32_t& height);
    // OnDrawItem when set, else StandardDrawItem.
    void DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state) override;
};

using TOnConvertItemText =
    std::function<std::u16string(TObject* sender, int32_t index, const std::u16string& text)>;
using TSortStringsOnColumn =
    std::function<bool(TObject* sender, int32_t column, bool ascending)>;

// The header control is not owned: it must outlive the box or be unset
// (SetHeaderControl(nullptr)) before it goes.
class TStyledColumnListbox : public TStyledListboxOwnerDrawnFixed {
public:
    explicit TStyledColumnListbox(TComponent* owner = nullptr,
                                  std::u16string_view kind = u"TStyledColumnListbox");
    ~TStyledColumnListbox() override;

    THeaderControl* HeaderControl() const { return FHeaderControl; }
    // Stores it and, when there is one, takes over its events.
    void SetHeaderControl(THeaderControl* header);
    int32_t Columns() const { return fColumns; }
    // A negative count counts as 0; with a header the sections are made anew.
    void SetColumns(int32_t n);
    // Captions and width percentages; with autosize the widths are shared
    // out by SizeTheColumnsAuto.
    void DefineHeaders(const std::vector<TStringAndIntegerRec>& headers, bool autosize);
    // Shows list index of the array (not owned, must outlive its showing);
    // an index outside it, or a missing list, leaves the box empty.
    void SetStringData(const TArrayOfStringLists* data, int32_t columns, int32_t index);
    void SetCurrentStringSet(int32_t index);
    int32_t CurrentStringSet() const { return fCurrentStringSet; }
    void CorrectForScreenResolucao(float font_scale);

    void SizeTheColumnsAuto();
    void SizeLastColumnToEdge();
    // The column's left edge and width: its header section's (less the
    // scroll bar for the last one); without one the item's left edge
    // (item_left) and the client width less the scroll bar.
    std::pair<int32_t, int32_t> GetColumnSize(int32_t column, int32_t item_left = 0) const;

    void DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state) override;

    // The header's events.
    void HeaderDrawSection(THeaderControl* header, THeaderSection& section, const TRect& rect,
                           bool pressed);
    void HeaderResize(TObject* sender);
    void HeaderSectionClick(THeaderControl* header, THeaderSection& section);
    void HeaderSectionResize(THeaderControl* header, THeaderSection& section);

    TOnConvertItemText OnConvertItemText;
    TSortStringsOnColumn OnSortTheColumn;

    bool Autosizing_Columns = true;
    const std::vector<std::u16string>& HeaderHeadings() const { return fHeaderHeadings; }
    const std::vector<bool>& ColumnSort() const { return fColumnSort; }
    int32_t CurrentSortColumn() const { return fCurrentSortColumn; }

private:
    void SetHeaderProperties();
    void CreateHeadersForColumns();
    void ShowList(const TStringList& list);

    THeaderControl* FHeaderControl = nullptr;
    const TArrayOfStringLists* fCurrentStrings = nullptr;
    int32_t fCurrentStringSet = -1;
    std::vector<std::u16string> fHeaderHeadings;
    std::vector<bool> fColumnSort;
    int32_t fColumns = 0;
    int32_t fCurrentSortColumn = -1;
};

class TMyAdvTreeView : public TAdvTreeView {
public:
    explicit TMyAdvTreeView(TComponent* owner = nullptr,
                            std::u16string_view kind = u"TMyAdvTreeView");
    // The colours of the global style (the style given is not used).
    virtual void SetComponentStyle(TTMSStyle style);
    // The column captions joined by tabs, then a line per node in node order:
    // a blank for a node with children, else a running number of the nodes
    // without, then each column's text as get_text gives it (this view as
    // Sender), joined by tabs; lines end in CR LF.
    void AllStringsOfTreeview(TAdvTreeView& tree, std::u16string& text,
                              const TAdvTreeViewGetNodeTextEvent& get_text);
};

// Containers for child controls.
class TTransparentContainingGroup : public TWinControl {
public:
    explicit TTransparentContainingGroup(TComponent* owner = nullptr,
                                         std::u16string_view kind = u"TTransparentContainingGroup");
};

// Takes its parent's colour.
class TContainBox : public TWinControl {
public:
    explicit TContainBox(TComponent* owner = nullptr, std::u16string_view kind = u"TContainBox");
    bool ParentColor = true;
    // The parent's colour when ParentColor is set.
    TColor EffectiveColor() const;
};

}  // namespace cv
