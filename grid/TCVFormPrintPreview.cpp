/*
 * Builds a print-preview window that shows one recorded page of a grid and lets the user zoom,
 * drag it, turn pages, change orientation and colour, and edit header and footer texts. The grid
 * records a page through BeginPageRecording, PrepareBlankPage and SaveToAStream; ShowStoredPage
 * then replays that copy at the current zoom into the metafile the image shows. User actions
 * either change the shared TCVPrinter_rec and call ApplyPrintSettings, or send a request code to
 * the handler. TPreviewHandler, the grid's side, turns those codes into page turns, printing or a
 * fresh preview. The zoom percent and window bounds are file-level state that outlive any one
 * form.
 */
#include "grid/TCVFormPrintPreview.h"

#include <algorithm>
#include <utility>

#include "grid/CVAdvStringGrid.h"
#include "grid/FormPlacement.h"
#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MathUtils.h"
#include "platform/vcl/PdfPrinter.h"
#include "platform/vcl/Printers.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/strings/WinGenOk.h"
#include "styledcontrols/tool_imagelist_master.h"

namespace cv {

// Shared by every preview form and kept between openings; TCVFormPrintPreview_initialization puts
// both back.
int32_t PreviewZoomPercent = 50;
// Once Set, FormShow reuses these bounds instead of placing the form beside the main window.
TPreviewBounds PreviewBounds;

namespace {

using GeneralRuntime1Const::CVLandscape;
using GeneralRuntime1Const::CVPortrait;
using GeneralRuntime2Const::CVFitToPage;
using GeneralRuntime2Const::CVPrinternameAndPortraitOrLandScape;

// Starting size of the form; the header and footer groups are also laid out from kClientWidth.
constexpr int32_t kClientWidth = 472;
constexpr int32_t kClientHeight = 381;
constexpr int32_t kTopPanelHeight = 35;
constexpr int32_t kPagerTabHeight = 25;
constexpr int32_t kButtonSide = 24;
// Extended window style that gives the form its own taskbar button.
constexpr uint32_t WS_EX_APPWINDOW = 0x40000;
// Drawn as a cross hatch over the whole paper, so it shows only in the margins.
constexpr TColor kPaperHatchColour = 0xC0DCC0;
// No zoom goes beyond this (digits of a longer text are not a zoom).
constexpr int32_t kMaxZoomPercent = 10000;

// Image numbers of the buttons in the suite's main image list.
constexpr int32_t kImage100 = 325;
constexpr int32_t kImageFitToPage = 144;
constexpr int32_t kImagePrint = 4;
constexpr int32_t kImagePortrait = 261;
constexpr int32_t kImageLandscape = 260;
constexpr int32_t kImageColour = 60;
constexpr int32_t kImageMonochrome = 262;
constexpr int32_t kImageBack = 204;
constexpr int32_t kImageForward = 203;
constexpr int32_t kImageHelp = 144;

// Turns a millimetre rectangle into pixels at k per millimetre, rounding each edge on its own.
TRect Scaled(const TRect& r, double k) {
    return {RoundToInt(r.Left * k), RoundToInt(r.Top * k), RoundToInt(r.Right * k), RoundToInt(r.Bottom * k)};
}

// The name of the platform's current printer; empty when none is chosen.
std::u16string CurrentPrinterName() {
    const TPrinter* printer = Printer();
    return printer != nullptr ? printer->Name() : std::u16string();
}

// The same text ZoomItemsFor lists, so SelectComboItem can find an item by it.
std::u16string ZoomText(int32_t percent) {
    return IntToStr(percent) + u"%";
}

}  // namespace

// Lists the fit-to-page entry, then 20% to 150% in steps of 10. selected ends on the last step no
// more than 5 above zoom_percent: 50 selects "50%", 57 selects "60%", 300 selects "150%". A zoom
// below 15 matches no step and falls back to "100%", which is always listed.
TZoomItems ZoomItemsFor(int32_t zoom_percent) {
    TZoomItems z;
    z.items.push_back(LoadResString(CVFitToPage));
    for (int32_t step = 20; step <= 150; step += 10) {
        z.items.push_back(ZoomText(step));
        if (step - zoom_percent <= 5) z.selected = static_cast<int32_t>(z.items.size()) - 1;
    }
    if (z.selected < 0) {
        const auto hundred = std::find(z.items.begin(), z.items.end(), ZoomText(100));
        z.selected = static_cast<int32_t>(hundred - z.items.begin());
    }
    return z;
}

// Reads every digit and skips anything else, so "120%" gives 120 and "1x2" gives 12. A text
// without digits gives -1. Capping after each digit keeps long digit runs at kMaxZoomPercent.
int32_t ZoomOfItemText(const std::u16string& text) {
    int32_t value = -1;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') continue;
        value = std::min(kMaxZoomPercent, std::max(value, 0) * 10 + (c - u'0'));
    }
    return value;
}

// Used to turn millimetre rectangles, and the metafile's hundredths of a millimetre, into screen
// pixels at 100%.
double ScreenPixelsPerMM(const TCVPrinter_rec& rec) {
    return static_cast<double>(mm_to_inch) * rec.ScreenPixelsPerPolegada;
}

// The next form then opens at 50% and is placed beside the main window again.
void TCVFormPrintPreview_initialization() {
    PreviewZoomPercent = 50;
    PreviewBounds = TPreviewBounds{};
}

// ---------------------------------------------------------------------------

TCVFormPrintPreview::TCVFormPrintPreview(TComponent* AOwner, TCVPrinter_rec& APrintInfo,
                                         TPrinterInfoChangeEvent AOnPrintSettingsChanged,
                                         TBaseHandler* ACellHandler)
    : TTMSStylableForm(nullptr),
      CellHandler(ACellHandler),
      fPrintInfo_ptr(&APrintInfo),
      fPrintSettingsChanged(std::move(AOnPrintSettingsChanged)) {
    (void)AOwner;  // the form lives on its own
    ExStyle |= WS_EX_APPWINDOW;
    Visible = false;  // until the grid shows it
    Caption = u"Print Preview";
    Font.SetName(u"Arial");
    Font.SetHeight(-11);
    SetBounds(0, 0, kClientWidth, kClientHeight);

    // The form is built in code: a button panel on top, then a pager holding the preview page (a
    // scroll box with the image) and the header and footer page.
    PanelTop = new TWinControl(this, u"TPanel");
    PanelTop->SetParent(this);
    using F = TCVFormPrintPreview;
    struct ButtonSpec {
        TAdvGlowButton* F::*field;
        const char16_t* name;
        const char16_t* hint;
        int32_t image;
        void (F::*click)(TObject*);
    };
    // Each entry ties a member to its button's name, hint, image and click handler. Both
    // orientation buttons share one handler, which tells them apart by Sender.
    static const ButtonSpec kButtons[] = {
        {&F::AdvGlowButton100, u"AdvGlowButton100", u"100%", kImage100, &F::ToolButtonZoom100Click},
        {&F::AdvGlowButtonFitToPage, u"AdvGlowButtonFitToPage", u"fit to page", kImageFitToPage,
         &F::ToolButtonFitToPageClick},
        {&F::AdvGlowButtonBackOne, u"AdvGlowButtonBackOne", u"back 1 page", kImageBack, &F::ToolButtonLastPageClick},
        {&F::AdvGlowButtonForwardAPage, u"AdvGlowButtonForwardAPage", u"forward 1 page", kImageForward,
         &F::ToolButtonNextPageClick},
        {&F::AdvGlowButtonPrint, u"AdvGlowButtonPrint", u"print", kImagePrint, &F::ToolButtonPrintClick},
        {&F::AdvGlowButtonPortrait, u"AdvGlowButtonPortrait", u"portrait", kImagePortrait,
         &F::ToolButtonPortraitOrLandscapeClick},
        {&F::AdvGlowButtonLandscape, u"AdvGlowButtonLandscape", u"landscape", kImageLandscape,
         &F::ToolButtonPortraitOrLandscapeClick},
        {&F::AdvGlowButtonColour, u"AdvGlowButtonColour", u"monochrome or colour", kImageColour,
         &F::ToolButtonMonochromeClick},
        {&F::AdvGlowButtonHelp, u"AdvGlowButtonHelp", u"help", kImageHelp, &F::ToolButtonHelpClick},
    };
    // Square buttons left to right at 4, 41, 78, ...
    int32_t left = 4;
    for (const ButtonSpec& spec : kButtons) {
        auto* b = new TAdvGlowButton(this);
        b->Name = spec.name;
        b->Hint = spec.hint;
        b->SetParent(PanelTop);
        // Buttons are centred in the panel: top (35 - 24) / 2 = 5.
        b->SetBounds(left, (kTopPanelHeight - kButtonSide) / 2, kButtonSide, kButtonSide);
        SetImagesAndNumberForButton(b, spec.image);
        b->OnClick = [this, click = spec.click](TObject* Sender) { (this->*click)(Sender); };
        // Stores the new button in its named member through the member pointer, so later code can
        // reach it, e.g. AdvGlowButtonColour.
        this->*spec.field = b;
        left += kButtonSide + 13;
    }

    ComboBoxZoom = new TComboBox(this);
    ComboBoxZoom->Name = u"ComboBoxZoom";
    ComboBoxZoom->SetParent(PanelTop);
    // Starts past the ninth button, which ends at 4 + 8 * 37 + 24 = 324.
    ComboBoxZoom->SetBounds(336, (kTopPanelHeight - 21) / 2, 106, 21);
    ComboBoxZoom->OnChange = [this](TObject* Sender) { ComboBoxZoomChange(Sender); };

    AdvPageControl1 = new TAdvOfficePager(this);
    AdvPageControl1->Name = u"AdvPageControl1";
    AdvPageControl1->SetParent(this);
    PagePreview = new TAdvOfficePage(this);
    PagePreview->Caption = u"preview";
    PagePreview->Hint = u"drag the image";
    PagePreview->SetParent(AdvPageControl1);
    PageHeaderFooter = new TAdvOfficePage(this);
    PageHeaderFooter->Caption = u"header && footer";
    PageHeaderFooter->SetParent(AdvPageControl1);

    PanelPreview = new TWinControl(this, u"TPanel");
    PanelPreview->SetParent(PagePreview);
    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->Name = u"ScrollBox1";
    ScrollBox1->SetParent(PanelPreview);
    ScrollBox1->Color = clWindow;
    ScrollBox1->DoubleBuffered = true;
    Image1 = new TImage(this);
    Image1->Name = u"Image1";
    Image1->SetParent(ScrollBox1);

    // A group with its text edit and its "Show" box.
    auto text_group = [this](int32_t top, const char16_t* caption, const char16_t* edit_name,
                             const char16_t* box_name, TCustomEdit*& edit, TCheckBox*& box) {
        auto* group = new TWinControl(this, u"TGroupBox");
        group->Caption = caption;
        group->SetParent(PageHeaderFooter);
        group->SetBounds(8, top, kClientWidth - 16, 60);
        edit = new TCustomEdit(this, u"TEdit");
        edit->Name = edit_name;
        edit->SetParent(group);
        edit->SetBounds(8, 24, kClientWidth - 100, 21);
        box = new TCheckBox(this);
        box->Name = box_name;
        box->Caption = u"Show";
        box->SetParent(group);
        box->SetBounds(kClientWidth - 80, 24, 50, 17);
        box->OnClick = [this](TObject* Sender) { CheckBoxHeaderOrFooterVisibleClick(Sender); };
    };
    // Groups are 60 high at 8 and 76, leaving 8 between them. Both check boxes share one handler
    // that rereads both texts.
    text_group(8, u"Header", u"EditHeader", u"CheckBoxHeaderVisible", EditHeader, CheckBoxHeaderVisible);
    text_group(76, u"Footer", u"EditFooter", u"CheckBoxFooterVisible", EditFooter, CheckBoxFooterVisible);

    // Sizes the panels before the resize handler is attached; later resizes go through FormResize.
    LayOutClientArea();
    OnResize = [this](TObject*) { FormResize(); };

    AddAFormStyler(this);
    // The fit-to-page zoom starts as the saved zoom until FormResize computes it.
    // ApplyPrintSettings sets the paper size, and already notifies the host and the handler,
    // before the combo is filled.
    page_fits_scrollbox_percent = PreviewZoomPercent;
    ApplyPrintSettings();
    FillZoomCombo();
}

// The bounds are saved even when the form is destroyed without FormClose. Clearing OnResize stops
// its handler from calling into the form during teardown.
TCVFormPrintPreview::~TCVFormPrintPreview() {
    // FormDestroy: the bounds outlive the form; the pages are freed with it.
    PreviewBounds = {Left(), Top(), Left() + Width(), Top() + Height(), true};
    OnResize = nullptr;
}

// Stacks the top panel, then the pager below it. Both pager pages, the preview panel and the
// scroll box share the height left under the tab strip, clamped at 0 for a very small form.
void TCVFormPrintPreview::LayOutClientArea() {
    PanelTop->SetBounds(0, 0, Width(), kTopPanelHeight);
    AdvPageControl1->SetBounds(0, kTopPanelHeight, Width(), std::max(0, Height() - kTopPanelHeight));
    const int32_t page_height = std::max(0, AdvPageControl1->Height() - kPagerTabHeight);
    PagePreview->SetBounds(0, kPagerTabHeight, Width(), page_height);
    PageHeaderFooter->SetBounds(0, kPagerTabHeight, Width(), page_height);
    PanelPreview->SetBounds(0, 0, Width(), page_height);
    ScrollBox1->SetBounds(0, 0, Width(), page_height);
}

// ItemIndex is cleared before the items change so it never points at a removed entry. The text is
// then set to the selected item explicitly.
void TCVFormPrintPreview::FillZoomCombo() {
    const TZoomItems zoom = ZoomItemsFor(PreviewZoomPercent);
    ComboBoxZoom->Items.Clear();
    ComboBoxZoom->ItemIndex = -1;
    for (const auto& item : zoom.items) ComboBoxZoom->Items.Add(item);
    ComboBoxZoom->ItemIndex = zoom.selected;
    ComboBoxZoom->Text = zoom.items[static_cast<size_t>(zoom.selected)];
}

// Codes go only to the handler the grid gave; without one, the buttons that send requests do
// nothing.
void TCVFormPrintPreview::Request(int32_t code) {
    if (CellHandler != nullptr) CellHandler->HandlePreviewRequest(code);
}

// ---- what the grid calls ----

TCanvas& TCVFormPrintPreview::BeginPageRecording() {
    // Starts a fresh page: recorded operations are dropped and a new canvas records into MetaFile.
    // The metrics object is made once and kept for later pages. The returned canvas lives until
    // SaveToAStream or ShowStoredPage releases it.
    MetaFile.Clear();
    if (!PageMetrics) PageMetrics = std::make_unique<TCairoMetrics>();
    MetaFileCanvas = std::make_unique<TCanvas>(*PageMetrics, &MetaFile);
    return *MetaFileCanvas;
}

// Without a recording in progress there is no canvas to paint on.
void TCVFormPrintPreview::PrepareBlankPage() {
    if (!MetaFileCanvas) return;
    TCVPrinter_rec& rec = *fPrintInfo_ptr;
    TRect* shapes[] = {&rec.print_area_MM, &rec.print_to_area_MM, &rec.print_to_area,
                       &rec.print_area_in_print_dots};
    // Width and height are first put in portrait order (width not above height), then swapped back
    // for landscape; the rectangles take the same two steps through InvertTheRect.
    for (TRect* r : shapes)
        if (r->Right > r->Bottom) InvertTheRect(*r);
    if (rec.PrinterPrint_to_Width > rec.PrinterPrint_to_height)
        std::swap(rec.PrinterPrint_to_Width, rec.PrinterPrint_to_height);
    if (rec.orientation == landscape) {
        std::swap(rec.PrinterPrint_to_Width, rec.PrinterPrint_to_height);
        for (TRect* r : shapes) InvertTheRect(*r);
    }

    const double k = ScreenPixelsPerMM(rec);
    TCanvas& canvas = *MetaFileCanvas;
    // The whole paper is hatched, then the printable area is painted white over it.
    canvas.Brush() = {kPaperHatchColour, bsCross};
    canvas.Pen().Color = kPaperHatchColour;
    canvas.Rectangle(Scaled(rec.print_area_MM, k));
    canvas.Brush() = {clWhite, bsSolid};
    const TRect& inner = rec.print_to_area_MM;
    // Widens the white area by one pixel on each side before rounding.
    canvas.Rectangle(RoundToInt(inner.Left * k - 1), RoundToInt(inner.Top * k - 1), RoundToInt(inner.Right * k + 1),
                     RoundToInt(inner.Bottom * k + 1));
}

// Ends the recording: the canvas is released first, then a copy of the recorded page becomes
// Stream, which ShowStoredPage replays. Nothing changes when no recording is in progress.
void TCVFormPrintPreview::SaveToAStream() {
    if (!MetaFileCanvas) return;
    MetaFileCanvas.reset();
    Stream = std::make_unique<TMetafile>(MetaFile);
}

std::u16string TCVFormPrintPreview::PrinterAndOrientation() const {
    const std::u16string printer = CurrentPrinterName();
    const std::u16string& orientation =
        LoadResString(fPrintInfo_ptr->orientation == landscape ? CVLandscape : CVPortrait);
    // The caption: the current printer's name and the orientation word filled into the resource
    // format.
    return Format(LoadResString(CVPrinternameAndPortraitOrLandScape), {printer, orientation});
}

bool TCVFormPrintPreview::SaveShownPageAsPNG(const std::u16string& file_name) const {
    // Answers false for an empty image or one wider or taller than TBitmap::kMaxSide. Otherwise
    // the shown operations are replayed onto a new image of the displayed size, and the answer is
    // whether the PNG was saved.
    if (Image1->Width() < 1 || Image1->Height() < 1 || Image1->Width() > TBitmap::kMaxSide ||
        Image1->Height() > TBitmap::kMaxSide)
        return false;
    TCairoImage image(Image1->Width(), Image1->Height());
    TCanvasPainter* painter = image.Canvas().Painter();
    for (const TCanvasOp& op : MetaFile.Ops()) painter->Paint(op);
    return image.SaveToPNG(file_name);
}

// ---- the form's life ----

void TCVFormPrintPreview::Show() {
    // FormShow runs only when a hidden form becomes visible, so showing an open form again only
    // repaints it, keeping its page and position.
    if (!Visible) {
        Visible = true;
        FormShow();
    }
    Invalidate();
    FormPaint();
}

void TCVFormPrintPreview::Close() {
    if (!Visible) return;
    // Closing a hidden form does nothing, so the saved bounds are not overwritten.
    FormClose();
    Visible = false;
}

void TCVFormPrintPreview::FormShow() {
    TTMSStylableForm::FormShow(this);
    // After the first showing the stored bounds are reused. The first time, the form goes beside
    // the main window and its bounds are saved.
    if (PreviewBounds.Set) {
        SetBounds(PreviewBounds.Left, PreviewBounds.Top, PreviewBounds.Right - PreviewBounds.Left,
                  PreviewBounds.Bottom - PreviewBounds.Top);
    } else {
        PlaceBesideForm(*this, Application.MainForm);
        PreviewBounds = {Left(), Top(), Left() + Width(), Top() + Height(), false};
    }
    PreviewBounds.Set = true;
    LoadSettingsIntoControls();
    // Each opening starts on the preview page with the image at its top-left.
    active_page_ = 0;
    ResetImageOffsets();
}

void TCVFormPrintPreview::FormActivate() {
    TTMSStylableForm::FormActivate(this);
    // Activation asks the grid to draw the preview again.
    Request(kPreviewFormActivated);
}

void TCVFormPrintPreview::FormClose() {
    TTMSStylableForm::FormClose(this);
    PreviewBounds = {Left(), Top(), Left() + Width(), Top() + Height(), true};
}

// Copies the print record into the controls; FormResize then recomputes fit-to-page and the scroll
// ranges.
void TCVFormPrintPreview::LoadSettingsIntoControls() {
    const TCVPrinter_rec& rec = *fPrintInfo_ptr;
    Caption = PrinterAndOrientation();
    CheckBoxHeaderVisible->Checked = rec.HeaderWanted;
    CheckBoxFooterVisible->Checked = rec.FooterWanted;
    EditHeader->Text = FixedWideToString(rec.Header);
    EditFooter->Text = FixedWideToString(rec.Footer);
    SetColourButtonImage();
    FormResize();
}

void TCVFormPrintPreview::SetColourButtonImage() {
    SetImagesAndNumberForButton(AdvGlowButtonColour,
                                fPrintInfo_ptr->monochrome ? kImageMonochrome : kImageColour);
}

// Recomputes the record's printer sizes from its margins, the printable width-to-height ratio in
// printer dots (0 when the height is 0), and the metafile size. Then it tells the host through the
// callback and the grid through the handler, in that order.
void TCVFormPrintPreview::ApplyPrintSettings() {
    TCVPrinter_rec& rec = *fPrintInfo_ptr;
    SetPrinterSizesToMargins(rec.LeftMargin, rec.TopMargin, rec.RightMargin, rec.BottomMargin, rec.units,
                             rec);
    const TRect& dots = rec.print_area_in_print_dots;
    const int32_t dots_high = dots.Bottom - dots.Top;
    printer_width_by_height_ratio =
        dots_high != 0 ? static_cast<float>(dots.Right - dots.Left) / static_cast<float>(dots_high) : 0.0f;
    // The paper as the record turns it for the orientation.
    const TRect& paper = rec.print_area_MM;
    // Hundredths of a millimetre: a 210 x 297 mm paper gives 21000 x 29700.
    MetaFile.SetSize(RoundToInt((static_cast<double>(paper.Right) - paper.Left) * 100),
                     RoundToInt((static_cast<double>(paper.Bottom) - paper.Top) * 100));
    if (fPrintSettingsChanged) fPrintSettingsChanged(this, rec);
    Request(kPreviewSettingsChanged);
}

// Back to millimetres, then to screen pixels at 100%.
double TCVFormPrintPreview::PageWidthInPixels() const {
    return MetaFile.Width() / 100.0 * ScreenPixelsPerMM(*fPrintInfo_ptr);
}

double TCVFormPrintPreview::PageHeightInPixels() const {
    return MetaFile.Height() / 100.0 * ScreenPixelsPerMM(*fPrintInfo_ptr);
}

void TCVFormPrintPreview::FormPaint() {
    // Skipped while the grid is recording a page, since MetaFile is then being written.
    if (CellHandler != nullptr && CellHandler->PrintPreviewBusy) return;
    ShowStoredPage();
}

// Replays the saved page, if any, scaled to the zoomed image size into MetaFile, which the image
// shows. Without a saved page only the sizes change.
void TCVFormPrintPreview::ShowStoredPage() {
    TMetafile page;
    const bool loaded = Stream && !Stream->Ops().empty();
    if (loaded) {
        page = *Stream;
        // The metafile takes the stored page's size, so the pixel sizes below follow that page.
        MetaFile.SetSize(page.Width(), page.Height());
    }
    const double page_width = PageWidthInPixels();
    const double page_height = PageHeightInPixels();
    Image1->SetWidth(RoundToInt(PreviewZoomPercent * page_width / 100.0));
    Image1->SetHeight(RoundToInt(PreviewZoomPercent * page_height / 100.0));
    // LX and LY are the lowest offsets the image may be dragged to; they are negative when the
    // image is larger than the scroll box.
    LX = ScrollBox1->ClientWidth() - Image1->Width();
    LY = ScrollBox1->ClientHeight() - Image1->Height();
    if (loaded) {
        // The copy was drawn in screen pixels at 100 %: replay it from there.
        page.SetSize(RoundToInt(page_width), RoundToInt(page_height));
        MetaFile.Clear();
        page.PlayOn(static_cast<TCanvasPainter&>(MetaFile), TRect{0, 0, Image1->Width(), Image1->Height()});
    }
    // Any recording canvas is dropped, since MetaFile now holds the replayed page.
    MetaFileCanvas.reset();
    Image1->Invalidate();
}

void TCVFormPrintPreview::FormResize() {
    LayOutClientArea();
    const double page_height = PageHeightInPixels();
    // Fit-to-page is the zoom at which the page height matches the form height: a 1000-pixel page
    // in a 500-pixel form gives 50. It stays unchanged while the page is under one pixel high.
    if (page_height >= 1.0)
        page_fits_scrollbox_percent = std::min(kMaxZoomPercent, RoundToInt(Height() * 100.0 / page_height));
    // The scroll box stays aligned to its panel; its ranges cover the part of
    // the image beyond the panel.
    if (ScrollBox1->ClientHeight() < Image1->Height() || ScrollBox1->ClientWidth() < Image1->Width()) {
        ScrollBox1->HorzScrollBar.Range = Image1->Width() - PanelPreview->Width();
        ScrollBox1->VertScrollBar.Range = Image1->Height() - PanelPreview->Height();
    }
    ResetImageOffsets();
}

// Puts the image back at the top-left and clears the drag start.
void TCVFormPrintPreview::ResetImageOffsets() {
    SX = 0;
    SY = 0;
    Image1->SetBounds(0, 0, Image1->Width(), Image1->Height());
}

// ---- the user's actions ----

void TCVFormPrintPreview::MMouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) {
    // Start of a drag; MMouseMove measures from here.
    SX = X;
    SY = Y;
}

void TCVFormPrintPreview::MMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    // With the left button held, each axis moves by the mouse's offset from the drag start. A move
    // applies only while the new offset stays strictly between LX and 0, so the image cannot be
    // dragged past either edge.
    if ((Shift & ssLeft) == 0) return;
    const int32_t new_left = Image1->Left() + X - SX;
    const int32_t new_top = Image1->Top() + Y - SY;
    if (LX < new_left && new_left < 0) Image1->SetLeft(new_left);
    if (LY < new_top && new_top < 0) Image1->SetTop(new_top);
}

void TCVFormPrintPreview::AdvPageControl1Changing(bool& AllowChange) {
    AllowChange = true;
    // Leaving the header and footer page commits both texts and check boxes to the record before
    // the switch.
    if (active_page_ == 1) CheckBoxHeaderOrFooterVisibleClick(AdvPageControl1);
}

void TCVFormPrintPreview::SetActivePage(int32_t index) {
    // Only pages 0 and 1 exist; asking for the current page changes nothing.
    if (index < 0 || index > 1 || index == active_page_) return;
    bool allow = true;
    AdvPageControl1Changing(allow);
    if (allow) active_page_ = index;
}

void TCVFormPrintPreview::CheckBoxHeaderOrFooterVisibleClick(TObject*) {
    TCVPrinter_rec& rec = *fPrintInfo_ptr;
    SetHeader(EditHeader->Text, rec);
    // A header or footer is wanted only when its box is checked and its text is not empty; the
    // texts are stored even when not wanted.
    rec.HeaderWanted = CheckBoxHeaderVisible->Checked && !EditHeader->Text.empty();
    SetFooter(EditFooter->Text, rec);
    rec.FooterWanted = CheckBoxFooterVisible->Checked && !EditFooter->Text.empty();
    ApplyPrintSettings();
}

void TCVFormPrintPreview::ComboBoxZoomChange(TObject*) {
    // Ignored while the grid records a page. A text with no digits gives -1, and the zoom then
    // becomes the fit-to-page value FormResize computed.
    if (CellHandler != nullptr && CellHandler->PrintPreviewBusy) return;
    const int32_t zoom = ZoomOfItemText(ComboBoxZoom->Text);
    PreviewZoomPercent = zoom >= 0 ? zoom : page_fits_scrollbox_percent;
    ResetImageOffsets();
    Invalidate();
    FormPaint();
}

void TCVFormPrintPreview::EditHeaderOrFooterKeyDown(TObject* Sender, uint16_t& Key, TShiftState) {
    // Enter (key code 13) commits the edited text at once.
    if (Key == 13) EditFooterOrHeaderChanged(Sender);
}

void TCVFormPrintPreview::EditFooterOrHeaderChanged(TObject* Sender) {
    TCVPrinter_rec& rec = *fPrintInfo_ptr;
    // Unlike the check boxes, this sets the wanted flag from the text alone: typing a text turns
    // it on, and clearing it turns it off. Any other sender returns without applying settings.
    if (Sender == EditHeader) {
        SetHeader(EditHeader->Text, rec);
        rec.HeaderWanted = !EditHeader->Text.empty();
    } else if (Sender == EditFooter) {
        SetFooter(EditFooter->Text, rec);
        rec.FooterWanted = !EditFooter->Text.empty();
    } else {
        return;
    }
    ApplyPrintSettings();
}

namespace {

void SelectComboItem(TComboBox& combo, const std::u16string& text) {
    const int32_t index = combo.Items.IndexOf(text);
    // The combo stays as it is when the text is not among its items; callers still apply whatever
    // it shows.
    if (index < 0) return;
    combo.ItemIndex = index;
    combo.Text = text;
}

}  // namespace

void TCVFormPrintPreview::ToolButtonZoom100Click(TObject*) {
    SelectComboItem(*ComboBoxZoom, ZoomText(100));
    ComboBoxZoomChange(ComboBoxZoom);
}

void TCVFormPrintPreview::ToolButtonFitToPageClick(TObject*) {
    SelectComboItem(*ComboBoxZoom, LoadResString(CVFitToPage));
    ComboBoxZoomChange(ComboBoxZoom);
}

void TCVFormPrintPreview::ToolButtonLastPageClick(TObject*) { Request(kPreviewBackOnePage); }

void TCVFormPrintPreview::ToolButtonNextPageClick(TObject*) { Request(kPreviewForwardOnePage); }

void TCVFormPrintPreview::ToolButtonPrintClick(TObject*) { Request(kPreviewPrint); }

void TCVFormPrintPreview::ToolButtonHelpClick(TObject*) { Request(kPreviewHelpContext); }

void TCVFormPrintPreview::ToolButtonPortraitOrLandscapeClick(TObject* Sender) {
    TCVPrinter_rec& rec = *fPrintInfo_ptr;
    // Any sender other than the portrait button means landscape.
    rec.orientation = Sender == AdvGlowButtonPortrait ? portrait : landscape;
    // The printer's paper turns with the record (the only printer with an
    // orientation here is the PDF printer).
    if (auto* pdf = dynamic_cast<TPdfPrinter*>(Printer()))
        pdf->SetPaper(rec.current_papersize.MMwidth, rec.current_papersize.MMheight, rec.orientation == landscape);
    ApplyPrintSettings();
    Invalidate();
    FormPaint();
}

void TCVFormPrintPreview::ToolButtonMonochromeClick(TObject*) {
    // Flips monochrome and updates the button image to match, then repaints with the new settings.
    fPrintInfo_ptr->monochrome = !fPrintInfo_ptr->monochrome;
    SetColourButtonImage();
    ApplyPrintSettings();
    Invalidate();
    FormPaint();
}

// Recomputes and announces the current settings.
void TCVFormPrintPreview::RadioGroup1Click(TObject*) { ApplyPrintSettings(); }

// ---------------------------------------------------------------------------
// The grid's side of the requests.

void TPreviewHandler::HandlePreviewRequest(int32_t Code) {
    // Ignored while a preview page is being drawn, and when the grid's open form is not a preview
    // form using this grid's own handler.
    if (PrintPreviewBusy || patrao == nullptr) return;
    const auto* form = dynamic_cast<const TCVFormPrintPreview*>(patrao->PrintPreviewForm);
    if (form == nullptr || form->CellHandler != patrao->PreviewHandler.get()) return;
    // Without the host's event the grid keeps its own record.
    auto notify_host = [this] {
        if (patrao->On_SetPrinterInfo) patrao->On_SetPrinterInfo(this, patrao->fPrintInfo);
    };
    switch (Code) {
        case kPreviewForwardOnePage:
            // The page stays within 0 .. print_total_pages - 1.
            if (patrao->current_page < patrao->print_total_pages - 1) ++patrao->current_page;
            break;
        case kPreviewBackOnePage:
            if (patrao->current_page > 0) --patrao->current_page;
            break;
        // Activation and printing redraw or print and return at once, skipping the page turn
        // below.
        case kPreviewFormActivated:
            notify_host();
            patrao->PrintPreview();
            return;
        case kPreviewPrint:
            patrao->PrintGrid();
            return;
        // Settings changes and help only notify the host, then redraw the current page below.
        case kPreviewSettingsChanged:
        case kPreviewHelpContext:
            notify_host();
            break;
        // Unknown codes still redraw the current page.
        default:
            break;
    }
    // Turn to the page: its first row at the top and current.
    const TCVLongintList& starts = *patrao->page_starts_at_line;
    const int32_t page = patrao->current_page;
    const int32_t first_row = std::max(0, starts.GetAValue(page));  // -1 for a page outside the layout
    // Row 0 is the heading row, so the top row is at least 1, and the current row follows it
    // before the redraw.
    patrao->SetTopRow(std::max(1, first_row));
    patrao->SetRow(patrao->TopRow());
    patrao->PrintPreview();
}

}  // namespace cv
