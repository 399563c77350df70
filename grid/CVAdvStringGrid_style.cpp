// The grid's style, language and fonts, its row heights from the fonts and
// its column widths from the list's headings.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "grid/CVAdvStringGrid.h"
#include "platform/controls/ControlDPI.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "suite/runtimepack2/Tool_image_basics.h"

namespace cv {

namespace {

// The grid base's limits of a row's height: a row never vanishes and never
// outgrows what the platform keeps in 16 bits.
constexpr int32_t kMinRowHeight = 1;
constexpr int32_t kMaxRowHeight = 32767;
constexpr int32_t kLeastFixedFontSize = 8;

// The height comes in as a 64-bit number, so a product such as line height times lines per row is
// clamped before it can overflow.
int32_t ClampedRowHeight(int64_t h) {
    return static_cast<int32_t>(std::clamp<int64_t>(h, kMinRowHeight, kMaxRowHeight));
}

// The stored name up to its terminator (all of it when there is none).
std::u16string FontNameOf(const fixed_character_format_rec32& font) {
    const char16_t* name = font.fontname;
    size_t n = 0;
    while (n < std::size(font.fontname) && name[n] != 0) ++n;
    return {name, n};
}

}  // namespace

void TCVAdvStringGrid::SetDrawForGridSearchDisplay(std::span<const TSearch_word_format_rec> Searches) {
    Displayer->search_colours_and_style = SearchStandardColoursAndTypeface(GlobalTMSStyle);
    for (const TSearch_word_format_rec& search : Searches) Displayer->AddASearch(search);
}

void TCVAdvStringGrid::SetWordHandlingColourRec(TWordHandlingColours Index, const TMyCanvasColourRecAndTypeface& Rec) {
    // An index past the end of the array is ignored.
    if (static_cast<size_t>(Index) >= std::size(WordHandlingColourDetails)) return;
    WordHandlingColourDetails[Index] = Rec;
}

void TCVAdvStringGrid::TheGridDefaultColours(TMyCanvasColourRec& Colours) { Colours = BogStandardColours(); }

void TCVAdvStringGrid::SetLanguage(const fixed_lang_details_rec32& Value) {
    // An identical record, compared byte for byte, changes nothing and triggers no resize.
    // Otherwise the text direction and format settings follow the locale, and BiDiMode follows
    // only when the grid may be right-to-left.
    if (std::memcmp(&Value, &flanguage, sizeof flanguage) == 0) return;
    std::memcpy(static_cast<void*>(&flanguage), &Value, sizeof flanguage);
    Displayer->BaseDirection = BiDiModeFromLCID(flanguage.lcid);
    if (fGridCanBeRTL) BiDiMode = Displayer->BaseDirection;
    GridFormatSettings = LocaleFormatSettings(flanguage.lcid);
    SetTheFont(flanguage.new_win_font);
}

void TCVAdvStringGrid::SetTheFont(const fixed_character_format_rec32& Font) {
    if (std::memcmp(&Font, &flanguage.new_win_font, sizeof Font) != 0)
        std::memcpy(static_cast<void*>(&flanguage.new_win_font), &Font, sizeof Font);
    const fixed_character_format_rec32& f = flanguage.new_win_font;
    // Fonts are recalculated only when the grid font's name or size differs from the stored
    // record.
    if (this->Font.Name() == FontNameOf(f) && this->Font.Size() == f.fontsize) return;
    RecalculateFonts(true);
}

void TCVAdvStringGrid::SetTheFont(std::u16string_view name, uint8_t points) {
    // The other font fields are kept. The name is zero-filled and then copied, cut to the field's
    // length; a name that fills the field has no terminator, which FontNameOf allows for.
    fixed_character_format_rec32 font = flanguage.new_win_font;
    font.fontsize = points;
    std::fill(std::begin(font.fontname), std::end(font.fontname), u'\0');
    std::copy_n(name.begin(), std::min(name.size(), std::size(font.fontname)), font.fontname);
    SetTheFont(font);
}

void TCVAdvStringGrid::RecalculateFonts(bool and_resize_all) {
    const fixed_character_format_rec32& f = flanguage.new_win_font;
    // Points are scaled by monitor PPI over kScreenDPI and by the global scale. At twice
    // kScreenDPI with a scale of 1, a 10-point font becomes 20.
    const double scaled = static_cast<double>(f.fontsize) * MonitorPPI() / kScreenDPI * GlobalMonitorFontScale;
    // The size is capped at 1000 before rounding and is never below 1.
    const int32_t size = std::max(1, static_cast<int32_t>(std::nearbyint(std::min(scaled, 1000.0))));
    const std::u16string name = FontNameOf(f);
    if (Font.Size() == size && Font.Name() == name) return;
    Font.SetName(name);
    Font.SetSize(size);
    FixedFont.SetName(name);
    // The fixed font is three quarters of the size, but never below 8: size 20 gives 15, and size
    // 9 gives 7, which becomes 8.
    FixedFont.SetSize(std::max<int32_t>(kLeastFixedFontSize, static_cast<int32_t>(std::nearbyint(size * 3.0 / 4))));
    if (and_resize_all) ResizeTudo();
}

// Adds an eighth of the text height, in integer steps: a height of 16 gives a line height of 18.
int32_t TCVAdvStringGrid::LineHeightOf(TCanvas& Canvas, std::u16string_view Text) {
    const int32_t h = Canvas.TextHeight(Text);
    return h + h / 8;
}

void TCVAdvStringGrid::ResizeTudo() {
    // Visibility goes back to what it was before, not forced on.
    const bool was_visible = Visible;
    Visible = false;
    // Measured where the grid is painted: the host's canvas when it gave one.
    TCanvas& canvas = GridCanvas ? *GridCanvas : Canvas();
    canvas.Font() = FixedFont;
    // The sample holds a letter that rises and one that descends, so the measured height covers
    // both.
    const int32_t fixed_line = LineHeightOf(canvas, u"gh");
    canvas.Font() = Font;  // and it stays there
    const int32_t line = LineHeightOf(canvas, u"gh");

    single_line_height = ClampedRowHeight(line);
    // A data row is a line times the preferred lines per row. Fixed rows take 3 fixed-font lines
    // for statistics and 2 otherwise, so a line of 18 gives 54 or 36.
    const int32_t data_height = ClampedRowHeight(int64_t{line} * fPreferredLinesPerRow);
    const int64_t fixed_lines = _KindOfDisplay() == grid_statistics ? 3 : 2;
    const int32_t fixed_height = ClampedRowHeight(fixed_lines * fixed_line);

    // Every scrolling row the data height: one default height, no overrides.
    SetDefaultRowHeight(data_height);
    ResetRowHeights();
    for (int32_t r = 0; r < FixedRows(); ++r) SetRowHeights(r, fixed_height);

    Visible = was_visible;
    Refresh();
}

int32_t TCVAdvStringGrid::MonitorPPI() const {
    // The owner form's PPI is used when it is positive; otherwise kScreenDPI.
    return OwnerForm && OwnerForm->PixelsPerInch > 0 ? OwnerForm->PixelsPerInch : kScreenDPI;
}

int32_t TCVAdvStringGrid::ScaledToMonitor(int32_t width96) const {
    return DimensionScaledToDPI(width96, MonitorPPI());
}

int16_t TCVAdvStringGrid::WidthAt96(int32_t pixels) const {
    // The width is converted back to its 96-dpi value and clamped to the 16-bit range in which
    // headings store it.
    const int32_t w = DimensionScaledForDPI(pixels, MonitorPPI());
    return static_cast<int16_t>(std::clamp<int32_t>(w, 0, INT16_MAX));
}

void TCVAdvStringGrid::SetColumn1Width(bool Apply) {
    // Widths are set from column 1 up to the smaller of the heading count and ColCount; column 0
    // is left alone. Hidden headings get width 0, and column 1 is never narrower than
    // _MinimumColumn1Width.
    if (grid_headers.empty() || !Apply) return;
    const int32_t n = std::min(static_cast<int32_t>(grid_headers.size()), ColCount());
    for (int32_t c = 1; c < n; ++c) {
        const TGrid_head32& h = grid_headers[static_cast<size_t>(c)];
        int32_t width = 0;
        if (h.heading_visible) {
            width = ScaledToMonitor(h.pixel_width96);
            if (c == 1) width = std::max(width, _MinimumColumn1Width);
        }
        SetColWidths(c, width);
    }
}

void TCVAdvStringGrid::SetupHeaderOriginalColumns() {
    grid_headers = GetGridHeaders(this, _CurrentListType(), CurrentCVList);
    SetColumn1Width(true);
}

void TCVAdvStringGrid::UpdateColSize(int32_t ACol, int32_t& AWidth) {
    // After the base class resizes the column, the new width is stored at 96 dpi in the grid's
    // headings and in the list's headings, each written only when it differs. An open preview is
    // then redrawn.
    TAdvStringGrid::UpdateColSize(ACol, AWidth);
    if (ACol < 0 || !CurrentCVList) return;
    TGridHeaderList* headings = CurrentCVList->GridHeadings();
    if (!headings || headings->Count() <= ACol) return;
    // Kept at 96 dpi, so that reloading on this monitor gives AWidth again.
    const int16_t width96 = WidthAt96(AWidth);
    if (static_cast<size_t>(ACol) < grid_headers.size()) {
        TGrid_head32& h = grid_headers[static_cast<size_t>(ACol)];
        if (h.pixel_width96 != width96) h.pixel_width96 = width96;
    }
    if (headings->GetAGridHeading(ACol).pixel_width96 != width96) headings->SetHeadingPixelWidth(ACol, width96);
    if (PrintPreviewForm && PrintPreviewForm->Visible) PrintPreview();
}

}  // namespace cv
