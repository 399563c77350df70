/*
 * Implements styled list boxes, a styled tree view and two container controls, with colours taken
 * from TMS styles. TStyledListbox fills each item with either the selection colours or the normal
 * colours, shortens long text and right-aligns numeric text. Its fixed-height subclass sizes items
 * from the font and hands drawing to OnDrawItem or to the standard path. The column list box
 * splits each item at tabs and draws each piece into the matching section of an attached header
 * control, whose events it takes over. Each constructor first calls RegisterStyledControlKinds, so
 * every kind name and its parent are registered before the base class receives the kind.
 */
#include "styledcontrols/MyStyledTMSComponents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

#include "platform/vcl/ClassKinds.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/search/RTL_and_LTR_Painting.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "runtime/styles/colour_utils.h"
#include "styledcontrols/graphics_utilities.h"

namespace cv {

// The static local's initializer runs once, so registration happens once per process and later
// calls return the stored result.
bool RegisterStyledControlKinds() {
    static const bool registered = [] {
        static const char16_t* const kinds[][2] = {
            {u"TStyledListbox", u"TListBox"},
            {u"TStyledListboxOwnerDrawnFixed", u"TStyledListbox"},
            {u"TStyledColumnListbox", u"TStyledListboxOwnerDrawnFixed"},
            {u"TMyAdvTreeView", u"TAdvTreeView"},
            {u"TCustomTransparentControl", u"TCustomControl"},
            {u"TTransparentContainingGroup", u"TCustomTransparentControl"},
            {u"TContainBox", u"TCustomControl"},
            {u"TColourSharingListbox", u"TCustomListBox"},
            {u"TColourSharingCombo", u"TCustomColorBox"},
            {u"TMyOpenFolderDialog", u"TAdvEditBtn"},
            {u"TMyOpenFileDialog", u"TMyOpenFolderDialog"},
        };
        bool all = true;
        // RegisterClassKind is evaluated before `&& all`, so every pair is still registered after
        // a failure; the result is true only if every registration succeeded.
        for (const auto& k : kinds) all = RegisterClassKind(k[0], k[1]) && all;
        return all;
    }();
    return registered;
}

// ---- TStyledListbox ----

TStyledListbox::TStyledListbox(TComponent* owner, std::u16string_view kind)
    : TListBox(owner, (RegisterStyledControlKinds(), kind)) {
    // Publishes the four colour fields as integer properties.
    Properties().PublishInteger(u"_SelectedColour", fSelectionColour);
    Properties().PublishInteger(u"_SelectedTextColour", fSelectionTextColour);
    Properties().PublishInteger(u"_BackgroundColour", fNormalBack);
    Properties().PublishInteger(u"_TextColour", fTextColour);
    // The box starts with the colours of tmsStyle0, so it is styled before any caller chooses a
    // style.
    SetComponentStyle(tmsStyle0);
}

void TStyledListbox::SetComponentStyle(TTMSStyle style) {
    fTextColour = GetABaseTMSTextColour(style);
    fNormalBack = GetABaseTMSBackgroundColour(style);
    // The control's own Color follows the item background, so the area outside the items matches
    // it.
    Color = fNormalBack;
    fSelectionColour = GetABaseTMSHighlightBackgroundColour(style);
    fSelectionTextColour = GetABaseTMSHighlightedTextColour(style);
    Invalidate();
}

void TStyledListbox::FillItem(const TRect& rect, TOwnerDrawState state) {
    TCanvas& canvas = Canvas();
    const bool selected = state.Contains(odSelected);
    canvas.Brush().Color = selected ? fSelectionColour : fNormalBack;
    canvas.Font().SetColor(selected ? fSelectionTextColour : fTextColour);
    canvas.FillRect(rect);
}

void TStyledListbox::FillBelowLastItem(int32_t index, const TRect& rect) {
    // Only the last item paints the strip from its bottom down to the control's height, which
    // clears stale pixels below the list; for example, a last item ending at 80 in a 120-high box
    // fills rows 80 to 120.
    if (index != Count() - 1 || rect.Bottom >= Height()) return;
    TCanvas& canvas = Canvas();
    canvas.Brush().Color = Color;
    canvas.Pen().Color = Color;
    canvas.FillRect({rect.Left, rect.Bottom, rect.Right, Height()});
}

void TStyledListbox::StandardDrawItem(int32_t index, const TRect& rect, TOwnerDrawState state) {
    if (index < 0 || index >= Items().Count()) return;
    FillItem(rect, state);
    const std::u16string shown =
        Canvas().EllipsisForm(Items()[index], rect.Right - rect.Left, DT_PATH_ELLIPSIS);
    DrawLeftOrRightIfNumbered(shown, rect, rect.Right);
    FillBelowLastItem(index, rect);
}

void TStyledListbox::DrawLeftOrRightIfNumbered(const std::u16string& text, const TRect& rect,
                                               int32_t right_edge) {
    TCanvas& canvas = Canvas();
    // Numeric text ends one "M" width before right_edge; other text starts at the rect's left. For
    // example, right_edge 200, text width 30 and M width 10 give x = 160.
    const int32_t x = IsANumber(text)
                          ? right_edge - canvas.TextWidth(text) - canvas.TextWidth(u"M")
                          : rect.Left;
    canvas.TextOut(x, rect.Top, text);
}

// ---- TStyledListboxOwnerDrawnFixed ----

TStyledListboxOwnerDrawnFixed::TStyledListboxOwnerDrawnFixed(TComponent* owner,
                                                             std::u16string_view kind)
    : TStyledListbox(owner, kind) {
    MySetItemHeight();
    OnMeasureItem = [this](TWinControl* control, int32_t index, int32_t& height) {
        MyMeasureItem(control, index, height);
    };
    Style = lbOwnerDrawFixed;
}

void TStyledListboxOwnerDrawnFixed::MySetItemHeight() {
    Canvas().Font() = Font;
    // The item height is the "gh" height plus a quarter, using integer division: a text height of
    // 16 gives 20, and 15 gives 18.
    ItemHeight = Canvas().TextHeight(u"gh") * 5 / 4;
}

void TStyledListboxOwnerDrawnFixed::MyMeasureItem(TWinControl*, int32_t, int32_t& height) {
    Canvas().Font() = Font;
    // The measured height is the "Yg" height times 1.2, rounded: 16 gives 19.2, which becomes 19.
    height = static_cast<int32_t>(std::nearbyint(Canvas().TextHeight(u"Yg") * 1.2));
}

void TStyledListboxOwnerDrawnFixed::DrawItem(int32_t index, const TRect& rect,
                                             TOwnerDrawState state) {
    // When OnDrawItem is set, it replaces the standard drawing entirely.
    if (OnDrawItem)
        OnDrawItem(this, index, rect, state);
    else
        StandardDrawItem(index, rect, state);
}

// ---- TStyledColumnListbox ----

TStyledColumnListbox::TStyledColumnListbox(TComponent* owner, std::u16string_view kind)
    : TStyledListboxOwnerDrawnFixed(owner, kind) {
    // The Columns setter accepts only an int64 that fits into int32; any other value is refused
    // with false.
    Properties().Publish({u"Columns", tkInteger, [this] { return TPropValue(int64_t{fColumns}); },
                          [this](const TPropValue& v) {
                              const auto* n = std::get_if<int64_t>(&v);
                              if (!n || *n < INT32_MIN || *n > INT32_MAX) return false;
                              SetColumns(static_cast<int32_t>(*n));
                              return true;
                          }});
    // Assigning a null object detaches the header; a non-null object that is not a THeaderControl
    // is refused.
    Properties().Publish(
        {u"HeaderControl", tkClass, [this] { return TPropValue(static_cast<TObject*>(FHeaderControl)); },
         [this](const TPropValue& v) {
             const auto* o = std::get_if<TObject*>(&v);
             if (!o) return false;
             auto* header = dynamic_cast<THeaderControl*>(*o);
             if (*o && !header) return false;
             SetHeaderControl(header);
             return true;
         }});
}

// Detaching here clears the header's handlers, which capture this box.
TStyledColumnListbox::~TStyledColumnListbox() { SetHeaderControl(nullptr); }

void TStyledColumnListbox::SetHeaderControl(THeaderControl* header) {
    // Handlers are cleared only when the header actually changes; assigning the same header again
    // just rewires them below.
    if (FHeaderControl && FHeaderControl != header) {
        // The old header's events pointed at this box.
        FHeaderControl->OnDrawSection = nullptr;
        FHeaderControl->OnResize = nullptr;
        FHeaderControl->OnSectionResize = nullptr;
        FHeaderControl->OnSectionClick = nullptr;
    }
    FHeaderControl = header;
    if (header) SetHeaderProperties();
}

void TStyledColumnListbox::SetHeaderProperties() {
    FHeaderControl->OnDrawSection = [this](THeaderControl* h, THeaderSection& s, const TRect& r,
                                           bool pressed) { HeaderDrawSection(h, s, r, pressed); };
    FHeaderControl->OnResize = [this](TObject* sender) { HeaderResize(sender); };
    FHeaderControl->OnSectionResize = [this](THeaderControl* h, THeaderSection& s) {
        HeaderSectionResize(h, s);
    };
    FHeaderControl->OnSectionClick = [this](THeaderControl* h, THeaderSection& s) {
        HeaderSectionClick(h, s);
    };
}

void TStyledColumnListbox::SetColumns(int32_t n) {
    // A negative count becomes 0.
    fColumns = std::max(n, 0);
    if (FHeaderControl) CreateHeadersForColumns();
}

void TStyledColumnListbox::CreateHeadersForColumns() {
    if (!FHeaderControl) return;
    THeaderSections& sections = FHeaderControl->Sections();
    sections.Clear();
    SetHeaderProperties();
    // New sort flags start as false; existing headings and flags are kept when the count grows.
    fHeaderHeadings.resize(static_cast<size_t>(fColumns));
    fColumnSort.resize(static_cast<size_t>(fColumns), false);
    for (int32_t i = 0; i < fColumns; ++i) {
        THeaderSection& s = sections.Add();
        s.Alignment = taCenter;
        s.Style = hsOwnerDraw;
        // The default heading of each section is its index: "0", "1", "2" and so on.
        s.Text = AsciiToString(std::to_string(i));
        fHeaderHeadings[static_cast<size_t>(i)] = s.Text;
    }
    SizeTheColumnsAuto();
}

void TStyledColumnListbox::DefineHeaders(const std::vector<TStringAndIntegerRec>& headers,
                                         bool autosize) {
    if (!FHeaderControl) return;
    const auto n = static_cast<int32_t>(headers.size());
    // When the number of headers differs, the columns are rebuilt first, with numeric texts, and
    // the given texts are then copied over them.
    if (n != fColumns) SetColumns(n);
    THeaderSections& sections = FHeaderControl->Sections();
    for (int32_t i = 0; i < std::min(fColumns, n); ++i) {
        fHeaderHeadings[static_cast<size_t>(i)] = headers[static_cast<size_t>(i)].s;
        sections.Items(i).Text = headers[static_cast<size_t>(i)].s;
    }
    Autosizing_Columns = autosize;
    if (autosize) {
        SizeTheColumnsAuto();
    } else if (sections.Count() > 0) {
        const int32_t c = ClientWidth();
        int32_t used = 0;
        const int32_t last = sections.Count() - 1;
        for (int32_t i = 0; i < last; ++i) {
            const int32_t pct = i < n ? headers[static_cast<size_t>(i)].i : 0;
            const auto w = static_cast<int32_t>(
                std::nearbyint(static_cast<double>(pct) * c / 100.0));
            sections.Items(i).SetWidth(w);
            used += sections.Items(i).Width();
        }
        sections.Items(last).SetWidth(c - used);
    }
    Invalidate();
}

void TStyledColumnListbox::ShowList(const TStringList& list) {
    TStringList& items = Items();
    // The update bracket keeps the box from repainting while its items are replaced.
    items.BeginUpdate();
    items.Clear();
    items.AddStrings(list);
    items.EndUpdate();
}

void TStyledColumnListbox::SetStringData(const TArrayOfStringLists* data, int32_t columns,
                                         int32_t index) {
    // The data must be non-null, the index must be in range and the list at that index must be
    // non-null; otherwise the box is emptied and the stored data and index stay as they were.
    const bool ok = data && index >= 0 && index < static_cast<int32_t>(data->size()) &&
                    (*data)[static_cast<size_t>(index)];
    if (!ok) {
        TStringList& items = Items();
        items.BeginUpdate();
        items.Clear();
        items.EndUpdate();
        return;
    }
    if (columns != fColumns) SetColumns(columns);
    // Only the pointer is kept, and SetCurrentStringSet reads it later, so the data must stay
    // alive while this box can still use it.
    fCurrentStrings = data;
    fCurrentStringSet = index;
    ShowList(*(*data)[static_cast<size_t>(index)]);
    Invalidate();
}

void TStyledColumnListbox::SetCurrentStringSet(int32_t index) {
    // With no data set yet, or with an index out of range, nothing changes.
    if (!fCurrentStrings || index < 0 || index >= static_cast<int32_t>(fCurrentStrings->size()))
        return;
    fCurrentStringSet = index;
    const auto& list = (*fCurrentStrings)[static_cast<size_t>(index)];
    // A null list at a valid index empties the box but still becomes the current set.
    if (list) {
        ShowList(*list);
    } else {
        Items().BeginUpdate();
        Items().Clear();
        Items().EndUpdate();
    }
    Invalidate();
}

// The scale argument is ignored; the box adopts the parent's font, then recomputes the item height
// and the column widths from it.
void TStyledColumnListbox::CorrectForScreenResolucao(float) {
    if (Parent()) Font = Parent()->Font;
    MySetItemHeight();
    SizeTheColumnsAuto();
}

void TStyledColumnListbox::SizeTheColumnsAuto() {
    if (!FHeaderControl) return;
    THeaderSections& sections = FHeaderControl->Sections();
    const int32_t n = sections.Count();
    if (n == 0) return;
    const int32_t c = ClientWidth();
    // One section takes the whole client width. Two sections split it two-thirds and one-third,
    // using integer division; for example, 100 gives 66 and 33. With more sections the first gets
    // a third and the rest share the remainder; for example, client width 300 with four sections
    // gives 100, 66 and 66, and the last gets Width() minus 232.
    if (n == 1) {
        sections.Items(0).SetWidth(c);
    } else if (n == 2) {
        sections.Items(0).SetWidth(c / 3 * 2);
        sections.Items(1).SetWidth(c / 3);
    } else {
        const int32_t first = c / 3;
        const int32_t e = (c - first) / (n - 1);
        sections.Items(0).SetWidth(first);
        for (int32_t i = 1; i < n - 1; ++i) sections.Items(i).SetWidth(e);
        // The last one reaches the control's full width.
        sections.Items(n - 1).SetWidth(Width() - first - (n - 2) * e);
    }
}

void TStyledColumnListbox::SizeLastColumnToEdge() {
    if (!FHeaderControl || FHeaderControl->Sections().Count() < 2) return;
    THeaderSection& last = FHeaderControl->Sections().Items(FHeaderControl->Sections().Count() - 1);
    // The last section stretches from its left edge to the control's width.
    last.SetWidth(Width() - last.Left());
}

std::pair<int32_t, int32_t> TStyledColumnListbox::GetColumnSize(int32_t column,
                                                                int32_t item_left) const {
    if (FHeaderControl && column >= 0 && column < FHeaderControl->Sections().Count()) {
        const THeaderSection& s = FHeaderControl->Sections().Items(column);
        const bool last = column == FHeaderControl->Sections().Count() - 1;
        // The last column's width excludes the vertical scroll bar. Without a header, or for a
        // column beyond the sections, the piece starts at item_left and spans the client width
        // minus the scroll bar.
        return {s.Left(), s.Width() - (last ? VerticalScrollBarWidth() : 0)};
    }
    return {item_left, ClientWidth() - VerticalScrollBarWidth()};
}

void TStyledColumnListbox::DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state) {
    if (index < 0 || index >= Items().Count()) return;
    std::u16string text = Items()[index];
    // OnConvertItemText may replace the text that the built-in drawing below splits into columns.
    if (OnConvertItemText) text = OnConvertItemText(this, index, text);
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    FillItem(rect, state);
    TCanvas& canvas = Canvas();
    // The width of one space is the padding used inside each column.
    const int32_t s = canvas.TextWidth(u" ");
    const int32_t sections = FHeaderControl ? FHeaderControl->Sections().Count() : 0;
    size_t start = 0;
    // The text is split at tabs, and piece i goes to column i. Pieces before the last tab are
    // always drawn; the final piece is drawn only without a header or when a section exists for
    // it. For example, "a\tb\tc" with two sections draws a and b only.
    for (int32_t i = 0;; ++i) {
        const size_t tab = text.find(u'\t', start);
        const bool last_piece = tab == std::u16string::npos;
        if (!last_piece || !FHeaderControl || i < sections) {
            const std::u16string piece =
                text.substr(start, last_piece ? std::u16string::npos : tab - start);
            const auto [left, width] = GetColumnSize(i, rect.Left);
            TRect r = rect;
            r.Left = left;
            // A number is right-aligned to two spaces short of the column's right edge, less the
            // extra M width. Other text is indented by one space and cut with an ellipsis to the
            // column width minus two spaces.
            if (IsANumber(piece)) {
                DrawLeftOrRightIfNumbered(piece, r, left + width - 2 * s);
            } else {
                r.Left = left + s;
                EllipsisOutputALine(canvas, piece, r, width - 2 * s);
            }
        }
        if (last_piece) break;
        start = tab + 1;
    }
    FillBelowLastItem(index, rect);
}

void TStyledColumnListbox::HeaderDrawSection(THeaderControl* header, THeaderSection& section,
                                             const TRect& rect, bool) {
    TCanvas& canvas = header->Canvas();
    canvas.Pen().Color = clWhite;
    const TColor fill = GetABaseTMSScrollDarkBackgroundColour(GlobalTMSStyle);
    canvas.Brush().Color = fill;
    canvas.Font().SetColor(GetContrastingTextColour(fill));
    canvas.FillRect(rect);
    // The heading is centred in the section, and a white line down its right side separates it
    // from the next section.
    canvas.TextOut(rect.Left + (section.Width() - canvas.TextWidth(section.Text)) / 2, rect.Top,
                   section.Text);
    canvas.MoveTo(rect.Right - 1, rect.Top + 1);
    canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
    const int32_t i = section.Index();
    // Only the current sort column gets a triangle. Its direction follows the negated sort flag,
    // and its size comes from the extent of "a": that width, and a height of half its height plus
    // 1.
    if (i == fCurrentSortColumn && i >= 0 && i < static_cast<int32_t>(fColumnSort.size())) {
        const TSize a = canvas.TextExtent(u"a");
        const int32_t h = a.cy / 2 + 1;
        // For example, an "a" 8 pixels high gives h = 5, so the triangle sits at Bottom minus 7.5,
        // rounded.
        const auto y = static_cast<int32_t>(std::nearbyint(rect.Bottom - 1.5 * h));
        DrawATriangle(canvas, 255, {rect.Right - 2 * a.cx, y}, !fColumnSort[static_cast<size_t>(i)],
                      a.cx, h);
    }
}

void TStyledColumnListbox::HeaderResize(TObject*) {
    if (!FHeaderControl || FHeaderControl->Sections().Count() == 0) return;
    // Autosized columns are laid out again; otherwise only the last section stretches to the edge.
    if (Autosizing_Columns)
        SizeTheColumnsAuto();
    else
        SizeLastColumnToEdge();
    Invalidate();
}

void TStyledColumnListbox::HeaderSectionClick(THeaderControl* header, THeaderSection& section) {
    const int32_t i = section.Index();
    // A click does nothing without OnSortTheColumn or for a section outside the sort flags. The
    // handler receives the current direction, and a false result leaves the state unchanged.
    if (!OnSortTheColumn || i < 0 || i >= static_cast<int32_t>(fColumnSort.size())) return;
    if (!OnSortTheColumn(this, i, fColumnSort[static_cast<size_t>(i)])) return;
    fCurrentSortColumn = i;
    // The flag flips only after a successful sort, so the next click passes the opposite
    // direction.
    fColumnSort[static_cast<size_t>(i)] = !fColumnSort[static_cast<size_t>(i)];
    if (header) header->Invalidate();
    Invalidate();
}

void TStyledColumnListbox::HeaderSectionResize(THeaderControl* header, THeaderSection& section) {
    // A manual drag turns off autosizing for later header resizes. Dragging any section but the
    // last makes the last one fill to the control's edge.
    Autosizing_Columns = false;
    THeaderSections& sections = header->Sections();
    if (section.Index() != sections.Count() - 1) {
        THeaderSection& last = sections.Items(sections.Count() - 1);
        last.SetWidth(Width() - last.Left());
    }
    Invalidate();
}

// ---- TMyAdvTreeView ----

TMyAdvTreeView::TMyAdvTreeView(TComponent* owner, std::u16string_view kind)
    : TAdvTreeView(owner, (RegisterStyledControlKinds(), kind)) {}

void TMyAdvTreeView::SetComponentStyle(TTMSStyle) {
    // The argument is ignored; all colours come from GlobalTMSStyle.
    const TTMSStyle style = GlobalTMSStyle;
    BorderColor = GetABaseTMSGradientBackgroundDarkColour(style);
    HeaderFillColor = GetABaseTMSGradientBackgroundDarkColour(style);
    HeaderFillColorTo = GetABaseTMSGradientBackgroundLightColour(style);
    FillColor = GetABaseTMSBackgroundColour(style);
    HeaderFontColor = GetABaseTMSTextColour(style);
    NodeFontColor = GetABaseTMSTextColour(style);
    SelectedNodeFontColor = GetABaseTMSHighlightedTextColour(style);
    SelectedNodeFillColor = GetABaseTMSHighlightBackgroundColour(style);
    Invalidate();
}

void TMyAdvTreeView::AllStringsOfTreeview(TAdvTreeView& tree, std::u16string& text,
                                          const TAdvTreeViewGetNodeTextEvent& get_text) {
    // Builds tab-separated text with a line of column titles first. Each node then adds one line
    // in tree order, starting with a blank for a node with children or a running number (1, 2, …)
    // for a leaf, followed by its cells.
    TStringList lines;
    std::u16string line;
    for (size_t c = 0; c < tree.Columns.size(); ++c) {
        if (c) line += u'\t';
        line += tree.Columns[c];
    }
    lines.Add(line);
    int32_t number = 0;
    const auto columns = static_cast<int32_t>(tree.Columns.size());
    for (const TAdvTreeViewVirtualNode& node : tree.NodesInOrder()) {
        line = node.Children != 0 ? std::u16string(u" ") : AsciiToString(std::to_string(++number));
        for (int32_t c = 0; c < columns; ++c) {
            std::u16string cell = tree.NodeText(node.Id, c);
            // get_text can rewrite each cell as if it were being drawn, with this view as the
            // sender rather than the tree passed in.
            if (get_text) get_text(this, c, node, tmDrawing, cell);
            line += u'\t';
            line += cell;
        }
        lines.Add(line);
    }
    text = lines.Text();
}

// ---- containers ----

TTransparentContainingGroup::TTransparentContainingGroup(TComponent* owner,
                                                         std::u16string_view kind)
    : TWinControl(owner, (RegisterStyledControlKinds(), kind)) {}

// The comma expression runs the registration before TWinControl receives the kind.
TContainBox::TContainBox(TComponent* owner, std::u16string_view kind)
    : TWinControl(owner, (RegisterStyledControlKinds(), kind)) {}

TColor TContainBox::EffectiveColor() const {
    // With ParentColor set and a parent present, the parent's colour is reported; otherwise the
    // box's own colour.
    return ParentColor && Parent() ? Parent()->Color : Color;
}

}  // namespace cv
