/*
 * Provides a colour list box and a colour combo that paint their items from a colour array rather
 * than from stored strings. Both use TColourArrayUser, which reads either the shared MyColourArray
 * or a private copy taken when sharing is switched off. Sorting acts on whichever array is in use,
 * so sorting the shared array reorders it for every control that shares it. The combo can also
 * create and place a label beside itself.
 */
#include "styledcontrols/ColourListBoxesAndCombos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/styles/TMS_utils.h"
#include "runtime/styles/colour_utils.h"
#include "styledcontrols/MyStyledTMSComponents.h"

namespace cv {

const TColorArray& TColourArrayUser::ArrayInUse() const {
    return fUsesSharedArray ? MyColourArray : fOwnArray;
}

// An out-of-range index gives 0, the same value as a black entry.
TColor TColourArrayUser::GetAColour(int32_t i) const {
    const TColorArray& a = ArrayInUse();
    return i >= 0 && i < static_cast<int32_t>(a.size()) ? a[static_cast<size_t>(i)].Value : 0;
}

std::u16string TColourArrayUser::ColourName(int32_t i) const {
    const TColorArray& a = ArrayInUse();
    return i >= 0 && i < static_cast<int32_t>(a.size()) ? a[static_cast<size_t>(i)].Name
                                                          : std::u16string();
}

int32_t TColourArrayUser::IndexOfColour(TColor colour) const {
    const TColorArray& a = ArrayInUse();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Value == colour) return static_cast<int32_t>(i);
    return -1;
}

// Turning sharing off copies the shared array as it is now; turning it back on leaves the private
// copy unused, and a later switch-off replaces it.
void TColourArrayUser::SetUseSharedArray(bool use) {
    if (use == fUsesSharedArray) return;
    fUsesSharedArray = use;
    if (!use) fOwnArray = MyColourArray;
}

void TColourArrayUser::SortArray(int32_t sort_type) {
    SortColorArray(fUsesSharedArray ? MyColourArray : fOwnArray, sort_type, false);
}

std::u16string ColourItemText(int32_t index, const TColorArrayItem& entry,
                              TShowHexOrDescriptionSet show) {
    std::u16string text;
    char buf[32];
    if (show.Contains(ts_index)) {
        // %.3d pads to at least three digits, and the index is shown one-based: index 0 gives 001
        // and index 1233 gives 1234.
        std::snprintf(buf, sizeof buf, "%.3d", index + 1);
        text = AsciiToString(buf);
    }
    if (show.Contains(ts_hex)) {
        if (!text.empty()) text += u' ';
        std::snprintf(buf, sizeof buf, "%.8x", static_cast<uint32_t>(entry.Value));
        text += AsciiToString(buf);
    }
    if (show.Contains(ts_description)) {
        if (!text.empty()) text += u' ';
        text += entry.Name;
    }
    return text;
}

namespace {

// Lightness, saturation and hue run from 0 to 240 here, against 0 to 255 for channels; each
// integer division adds half its divisor so that it rounds to the nearest value.
constexpr int32_t kHlsMax = 240;
constexpr int32_t kRgbMax = 255;

struct THls {
    int32_t h, l, s;
};

THls RgbToHls(int32_t r, int32_t g, int32_t b) {
    const int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
    THls c{0, ((hi + lo) * kHlsMax + kRgbMax) / (2 * kRgbMax), 0};
    if (hi == lo) return c;  // grey: no hue
    const int32_t d = hi - lo;
    c.s = c.l <= kHlsMax / 2 ? (d * kHlsMax + (hi + lo) / 2) / (hi + lo)
                             : (d * kHlsMax + (2 * kRgbMax - hi - lo) / 2) /
                                   (2 * kRgbMax - hi - lo);
    const int32_t rd = ((hi - r) * (kHlsMax / 6) + d / 2) / d;
    const int32_t gd = ((hi - g) * (kHlsMax / 6) + d / 2) / d;
    const int32_t bd = ((hi - b) * (kHlsMax / 6) + d / 2) / d;
    // For pure red (r=255, g=b=0): l = 61455/510 = 120, s = 61327/255 = 240, gd = bd = 40, so h =
    // bd - gd = 0, giving (0, 120, 240).
    if (r == hi)
        c.h = bd - gd;
    else if (g == hi)
        c.h = kHlsMax / 3 + rd - bd;
    else
        c.h = 2 * kHlsMax / 3 + gd - rd;
    if (c.h < 0) c.h += kHlsMax;
    if (c.h > kHlsMax) c.h -= kHlsMax;
    return c;
}

int32_t HueToRgb(int32_t n1, int32_t n2, int32_t hue) {
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return n2;
    if (hue < 2 * kHlsMax / 3)
        return n1 + ((n2 - n1) * (2 * kHlsMax / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

TColor HlsToRgb(const THls& c) {
    int32_t r, g, b;
    if (c.s == 0) {
        r = g = b = (c.l * kRgbMax + kHlsMax / 2) / kHlsMax;
    } else {
        // For (0, 120, 240), m2 = 57720/240 = 240 and m1 = 0. Red takes hue 80 and gives 255,
        // green takes hue 0 and gives 0, and blue takes hue -80, wrapped to 160, and gives 0,
        // which is pure red again.
        const int32_t m2 = c.l <= kHlsMax / 2 ? (c.l * (kHlsMax + c.s) + kHlsMax / 2) / kHlsMax
                                               : c.l + c.s - (c.l * c.s + kHlsMax / 2) / kHlsMax;
        const int32_t m1 = 2 * c.l - m2;
        auto channel = [&](int32_t hue) {
            return std::clamp((HueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0,
                              kRgbMax);
        };
        r = channel(c.h + kHlsMax / 3);
        g = channel(c.h);
        b = channel(c.h - kHlsMax / 3);
    }
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

}  // namespace

TColor GetHighLightColor(TColor colour, int32_t luminance) {
    const uint32_t c = static_cast<uint32_t>(colour);
    THls hls = RgbToHls(static_cast<int32_t>(c & 0xFF), static_cast<int32_t>((c >> 8) & 0xFF),
                        static_cast<int32_t>((c >> 16) & 0xFF));
    // Lightness rises by luminance while the sum stays within 240; otherwise it falls by
    // luminance, floored at 0. With luminance 19, l 100 gives 119 and l 230 gives 211.
    hls.l = hls.l + luminance <= kHlsMax ? hls.l + luminance : std::max(0, hls.l - luminance);
    return HlsToRgb(hls);
}

TColor SwatchFrameColour(TColor colour, bool selected) {
    const uint32_t c = static_cast<uint32_t>(colour);
    // Any channel above 192 gives a black frame, so light swatches keep a visible edge; 0xC0C0C0,
    // with each channel at 192, does not qualify. Otherwise a selected swatch is framed in white
    // and an unselected one in its own colour.
    if ((c & 0xFF) > 192 || ((c >> 8) & 0xFF) > 192 || ((c >> 16) & 0xFF) > 192) return clBlack;
    return selected ? clWhite : colour;
}

TPoint LabelPlacement(TLabelPosition position, const TRect& control, int32_t lw, int32_t lh,
                      int32_t w, int32_t m) {
    // w and m are the label width and margin. For a control at (100,50,200,71) with label height
    // 13 and lpLeftCenter, middle_top is 50 + 8/2 = 54.
    const int32_t L = control.Left, T = control.Top;
    const int32_t W = control.Right - control.Left, H = control.Bottom - control.Top;
    // Integer halves truncate toward zero: the half of the magnitude.
    const int32_t middle_top = T + (H - lh) / 2;
    const int32_t centre_left = L + (W - lw) / 2;
    switch (position) {
        case lpLeftTop: return {L - w - m, T};
        case lpLeftCenter: return {L - w - m, middle_top};
        case lpLeftBottom: return {L - w - m, T + H - lh};
        case lpTopLeft: return {L, T - lh - m};
        case lpBottomLeft: return {L, T + H + m};
        case lpLeftTopLeft: return {L - m, T};
        case lpLeftCenterLeft: return {L - m, middle_top};
        case lpLeftBottomLeft: return {L - m, T + H - lh};
        case lpTopCenter: return {centre_left, T - lh - m};
        case lpBottomCenter: return {centre_left, T + H + m};
    }
    return {L, T};
}

// ---- TColourSharingListbox ----

TColourSharingListbox::TColourSharingListbox(TComponent* owner, std::u16string_view kind)
    : TCustomListBox(owner, (RegisterStyledControlKinds(), kind)) {
    // Sets the default size to 80 by 70 at the current position; the base initialiser's comma
    // expression has already run RegisterStyledControlKinds before it passes kind on.
    SetBounds(Left(), Top(), 80, 70);
    // DefaultColour is bound to fDefaultColour, the value that MyDrawItem marks with an ellipse.
    Properties().PublishInteger(u"DefaultColour", fDefaultColour);
}

void TColourSharingListbox::CreateWnd() {
    // MyDrawItem paints each item from the array in use by its index, not from stored item text.
    OnDrawItem = [this](TWinControl* control, int32_t index, const TRect& rect,
                        TOwnerDrawState state) { MyDrawItem(control, index, rect, state); };
    Style = lbVirtualOwnerDraw;
    if (Parent()) Font = Parent()->Font;
    SyncCount();
}

void TColourSharingListbox::SetComponentStyle(TTMSStyle style) {
    fTextColour = GetABaseTMSTextColour(style);
    fBackgroundColour = GetABaseTMSBackgroundColour(style);
    fSelectedText = GetABaseTMSHighlightedTextColour(style);
    fSelectedBackgound = GetABaseTMSHighlightBackgroundColour(style);
    Invalidate();
}

void TColourSharingListbox::SetShowText(TShowHexOrDescriptionSet show) {
    if (show == fShowText) return;
    fShowText = show;
    Invalidate();
}

void TColourSharingListbox::SetUseSharedArray(bool use) {
    // SyncCount follows the switch, since the two arrays need not hold the same number of entries.
    TColourArrayUser::SetUseSharedArray(use);
    SyncCount();
}

void TColourSharingListbox::SortTheColours(int32_t sort_type) {
    SortArray(sort_type);
    Invalidate();
}

bool TColourSharingListbox::Sorted() const {
    // Looks only at the shared array, whichever array this control uses. The built array begins
    // with the first web colour, so any other first value means a sort has moved it.
    return !MyColourArray.empty() && MyColourArray.front().Value != WebNamedColors.front().Value;
}

void TColourSharingListbox::CorrectForScreenResolucao(float font_scale, int32_t screen_ppi) {
    // screen_ppi takes part only in the change test; the item height depends on font_scale alone,
    // so a scale of 1.5 gives 24.
    if (font_scale == currentFontScale && screen_ppi == current_PPI) return;
    currentFontScale = font_scale;
    current_PPI = screen_ppi;
    ItemHeight = static_cast<int32_t>(std::nearbyint(16.0 * font_scale));
}

void TColourSharingListbox::MyDrawItem(TWinControl*, int32_t index, const TRect& rect,
                                       TOwnerDrawState state) {
    // Items past the end of the array in use are not drawn, whatever the
    // count says.
    if (index < 0 || index >= Count() || index >= ColourCount()) return;
    const TColorArrayItem& entry = ArrayInUse()[static_cast<size_t>(index)];
    TCanvas& canvas = Canvas();
    canvas.Font() = Font;
    // The width of M sets the gap before the swatch, the size of the default-colour mark and the
    // gap before the text.
    const int32_t m = canvas.TextWidth(u"M");
    const int32_t item_height = rect.Bottom - rect.Top;
    const TRect mark{rect.Left, rect.Top + item_height / 2 - m / 2, m, rect.Top + m};

    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = fBackgroundColour;
    canvas.Font().SetColor(fTextColour);
    canvas.FillRect(rect);
    // Selected or focused items are painted a second time, in the selection colours, over the base
    // fill.
    if (state.Contains(odSelected) || state.Contains(odFocused)) {
        canvas.Brush().Color = fSelectedBackgound;
        canvas.Font().SetColor(fSelectedText);
        canvas.FillRect(rect);
    }
    TRect r = rect;
    r.Left += m;
    if (entry.Value == fDefaultColour) {
        // The mark is filled with the selection background lightened by 19 through
        // GetHighLightColor.
        canvas.Brush().Color = GetHighLightColor(fSelectedBackgound, 19);
        canvas.Ellipse(mark);
    }
    r.Left += 1;
    r.Top += 1;
    r.Right -= 1;
    r.Bottom -= 1;
    // The swatch is as wide as eight digits of text but no wider than a quarter of the client
    // width, and it sits 1 pixel inside the item's top and bottom.
    r.Right = r.Left + std::min(canvas.TextWidth(u"99999999"), ClientWidth() / 4);
    canvas.Brush().Color = entry.Value;
    canvas.FillRect(r);

    const std::u16string text = ColourItemText(index, entry, fShowText);
    canvas.Brush().Style = bsClear;
    if (!text.empty()) canvas.TextOut(r.Right + m, r.Top + 1, text);
    canvas.Brush().Style = bsSolid;
}

// ---- TColourSharingCombo ----

TColourSharingCombo::TColourSharingCombo(TComponent* owner, std::u16string_view kind)
    : TCustomListBox(owner, (RegisterStyledControlKinds(), kind)) {
    // LabelCaption and LabelPosition, published below, go through their setters, which create or
    // reposition the label.
    Properties().PublishInteger(u"LabelMargin", FLabelMargin);
    Properties().PublishBoolean(u"LabelAlwaysEnabled", FlabelAlwaysEnabled);
    Properties().PublishBoolean(u"LabelTransparent", FLabelTransparent);
    Properties().Publish({u"LabelCaption", tkUString,
                          [this] { return TPropValue(GetLabelCaption()); },
                          [this](const TPropValue& v) {
                              const auto* text = std::get_if<std::u16string>(&v);
                              if (text) SetLabelCaption(*text);
                              return text != nullptr;
                          }});
    Properties().Publish({u"LabelPosition", tkEnumeration,
                          [this] { return TPropValue(int64_t{FLabelPosition}); },
                          [this](const TPropValue& v) {
                              const auto* n = std::get_if<int64_t>(&v);
                              // Rejects non-integers and values outside lpLeftTop to
                              // lpBottomCenter by returning false, which leaves the position
                              // unchanged.
                              if (!n || *n < lpLeftTop || *n > lpBottomCenter) return false;
                              SetLabelPosition(static_cast<TLabelPosition>(*n));
                              return true;
                          }});
}

TColourSharingCombo::~TColourSharingCombo() {
    // The label is one of the combo's components; it goes with them.
    FLabel = nullptr;
}

void TColourSharingCombo::CreateWnd() {
    if (Parent()) Font = Parent()->Font;
    // Fills the items with one empty string per colour so that the count matches the array;
    // DrawItem takes the text and colour from the array.
    GetColours(this, Items());
}

void TColourSharingCombo::GetColours(TObject*, TStringList& items) {
    items.BeginUpdate();
    items.Clear();
    for (int32_t i = 0; i < ColourCount(); ++i) items.Add(std::u16string());
    items.EndUpdate();
}

void TColourSharingCombo::SetUseSharedArray(bool use) {
    TColourArrayUser::SetUseSharedArray(use);
    GetColours(this, Items());
}

void TColourSharingCombo::SortTheColours(int32_t sort_type) {
    SortArray(sort_type);
    Invalidate();
}

void TColourSharingCombo::DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state) {
    if (index < 0 || index >= ColourCount()) return;
    const TColorArrayItem& entry = ArrayInUse()[static_cast<size_t>(index)];
    TCanvas& canvas = Canvas();
    canvas.FillRect(rect);
    // The brush colour of the fill is saved so that the name is drawn on the row colour rather
    // than on the swatch's.
    const TColor brush = canvas.Brush().Color;
    // The swatch is a square as tall as the item, inset by 1 pixel: a row from 0 to 20 gives a
    // swatch from Left+1 to Left+19 and from 1 to 19.
    TRect swatch{rect.Left + 1, rect.Top + 1, rect.Left + (rect.Bottom - rect.Top) - 1,
                 rect.Bottom - 1};
    canvas.Brush().Color = entry.Value;
    canvas.FillRect(swatch);
    canvas.Brush().Color = SwatchFrameColour(entry.Value, state.Contains(odSelected));
    canvas.FrameRect(swatch);
    canvas.Brush().Color = brush;
    const int32_t y = rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(entry.Name)) / 2;
    canvas.ExtTextOut(swatch.Right + 5, y, ETO_CLIPPED, &rect, entry.Name);
}

std::u16string TColourSharingCombo::GetLabelCaption() const {
    return FLabel ? FLabel->Caption : std::u16string();
}

void TColourSharingCombo::SetLabelCaption(const std::u16string& text) {
    if (!FLabel) {
        // The label is created on the first caption, even an empty one. It is owned by the combo
        // and parented to the combo's parent, so it sits beside the combo.
        FLabel = new TLabel(this);
        FLabel->SetParent(Parent());
        FLabel->FocusControl = this;
        FLabel->Font = Font;
    }
    FLabel->Caption = text;
    UpdateLabel();
}

void TColourSharingCombo::SetLabelAlwaysEnabled(bool flag) {
    FlabelAlwaysEnabled = flag;
    if (FLabel && flag) FLabel->Enabled = true;
    Invalidate();
}

void TColourSharingCombo::SetLabelFont(const TFont& font) {
    FLabelFont = font;
    if (FLabel) UpdateLabel();
}

void TColourSharingCombo::SetLabelMargin(int32_t margin) {
    FLabelMargin = margin;
    if (FLabel) UpdateLabel();
}

void TColourSharingCombo::SetLabelPosition(TLabelPosition position) {
    FLabelPosition = position;
    if (FLabel) UpdateLabel();
}

void TColourSharingCombo::SetLabelTransparent(bool flag) {
    FLabelTransparent = flag;
    if (FLabel) UpdateLabel();
}

void TColourSharingCombo::UpdateLabel() {
    if (!FLabel) return;
    FLabel->Transparent = FLabelTransparent;
    // FParentFnt, taken from ParentFont in Loaded, decides whether the label uses the combo's font
    // or LabelFont.
    FLabel->Font = FParentFnt ? Font : FLabelFont;
    UpdateLabelPos();
}

void TColourSharingCombo::UpdateLabelPos() {
    if (!FLabel) return;
    // The label sizes itself to its caption on one line.
    TCanvas& canvas = Canvas();
    canvas.Font() = FLabel->Font;
    const int32_t w = canvas.TextWidth(FLabel->Caption);
    // The label is sized first so that the placement reads the measured width and height;
    // measuring Yg gives a height that covers ascenders and descenders.
    FLabel->SetBounds(FLabel->Left(), FLabel->Top(), w, canvas.TextHeight(u"Yg"));
    const TPoint at = LabelPlacement(FLabelPosition, BoundsRect(), FLabel->Width(),
                                     FLabel->Height(), w, FLabelMargin);
    FLabel->SetBounds(at.X, at.Y, FLabel->Width(), FLabel->Height());
}

void TColourSharingCombo::Loaded() {
    SetComboBounds(Left(), Top(), Width(), Height());
    if (FLabel && !Enabled && !FlabelAlwaysEnabled) FLabel->Enabled = false;
    UpdateLabel();
    if (FLabel && ParentFont) FLabel->Font = Font;
    // UpdateLabel runs both before and after FParentFnt is updated, so the final font follows
    // ParentFont.
    FParentFnt = ParentFont;
    UpdateLabel();
}

void TColourSharingCombo::SetComboBounds(int32_t left, int32_t top, int32_t width,
                                         int32_t height) {
    if (FLabel) {
        const bool at_left = FLabelPosition == lpLeftTop || FLabelPosition == lpLeftCenter ||
                             FLabelPosition == lpLeftBottom;
        const bool on_top = FLabelPosition == lpTopLeft || FLabelPosition == lpTopCenter;
        // When aligned, the combo gives up room for a left label: a label width of 40 and a margin
        // of 3 move the left edge by 43 and shrink the width by 43.
        if (at_left && (Align == alTop || Align == alBottom || Align == alClient)) {
            left += FLabel->Width() + FLabelMargin;
            width -= FLabel->Width() + FLabelMargin;
        }
        // A label on top pushes the combo down by the label height only, without the margin.
        if (on_top && (Align == alTop || Align == alLeft || Align == alRight || Align == alClient))
            top += FLabel->Height();
    }
    SetBounds(left, top, width, height);
    UpdateLabel();
}

}  // namespace cv
