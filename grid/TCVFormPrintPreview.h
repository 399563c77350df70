// The print-preview form: one page of the results grid as it will be
// printed, on blank paper with its printable area, shown at a zoom and dragged
// about, with buttons to turn the page, switch orientation and colour, print
// and ask for help, and a page to edit the header and footer. The form knows
// nothing of grids: whatever needs one goes to its handler as a request, and
// the grid records each page into the form's metafile.
//
// The page is recorded in screen pixels at 100 % (k = mm_to_inch x the
// record's screen pixels per inch, pixels per millimetre) while MetaFile's
// size is the paper's in hundredths of a millimetre, turned for landscape.
// The last recorded page is kept as a copy of the metafile; showing it
// replays that copy at the zoom into MetaFile, which the image then shows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/AdvStringGrid.h"
#include "grid/PreviewHandler.h"
#include "platform/controls/AdvImageControls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ScrollBox.h"
#include "platform/vcl/StdCtrls.h"
#include "styledcontrols/TMSStyleableF.h"
#include "suite/runtimepack2/Printutilities.h"

namespace cv {

// The requests the form sends its handler.
inline constexpr int32_t kPreviewForwardOnePage = 256;
inline constexpr int32_t kPreviewBackOnePage = 257;
inline constexpr int32_t kPreviewFormActivated = 258;
inline constexpr int32_t kPreviewPrint = 259;
inline constexpr int32_t kPreviewSettingsChanged = 260;
inline constexpr int32_t kPreviewHelpContext = 1340;  // also the help request

// Called after every change of the print settings: the form and the record.
using TPrinterInfoChangeEvent = std::function<void(TObject* Sender, const TCVPrinter_rec& Info)>;

// Where and at what zoom the last preview form was left; shared by every
// preview form of the process.
struct TPreviewBounds {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool Set = false;
};
extern int32_t PreviewZoomPercent;  // starts at 50
extern TPreviewBounds PreviewBounds;

// The zoom list: "fit to page", then 20% to 150% in steps of 10; the item
// selected for zoom is the last step with step - zoom <= 5, or "100%" when no
// step qualifies.
struct TZoomItems {
    std::vector<std::u16string> items;
    int32_t selected = -1;
};
TZoomItems ZoomItemsFor(int32_t zoom_percent);

// The value of the digits of a zoom item ("150%" gives 150); -1 when it has
// none (the "fit to page" item).
int32_t ZoomOfItemText(const std::u16string& text);

class TCVFormPrintPreview : public TTMSStylableForm {
public:
    // The form has no owner whatever AOwner is; the record and the handler
    // are the caller's and must outlive the form.
    TCVFormPrintPreview(TComponent* AOwner, TCVPrinter_rec& APrintInfo,
                        TPrinterInfoChangeEvent AOnPrintSettingsChanged, TBaseHandler* ACellHandler);
    ~TCVFormPrintPreview() override;

    // ---- what the grid calls ----
    // Opens the canvas the grid records a page with (MetaFile emptied first),
    // referenced to the screen.
    TCanvas& BeginPageRecording();
    // Draws the paper and its printable area on the recording canvas (first
    // putting the record's page shape in portrait form, then turning it for
    // landscape); nothing without a recording canvas.
    void PrepareBlankPage();
    // Ends the recording and keeps the page.
    void SaveToAStream();
    // "<printer> (<portrait or landscape>)".
    std::u16string PrinterAndOrientation() const;
    // The shown page (the image's size, as it is on screen) as a PNG file;
    // false when nothing is shown or the file could not be written.
    bool SaveShownPageAsPNG(const std::u16string& file_name) const;

    // ---- the form's life ----
    // Shows the form modeless (FormShow when it was hidden) and paints it.
    void Show();
    // Hides it (FormClose).
    void Close();
    void FormShow();
    void FormActivate();
    void FormClose();
    // Shows the stored page unless the grid is drawing one.
    void FormPaint();
    void FormResize();

    // ---- the user's actions ----
    void MMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void MMouseMove(TShiftState Shift, int32_t X, int32_t Y);
    // Asks before a page is left: leaving "header && footer" stores the texts.
    void AdvPageControl1Changing(bool& AllowChange);
    // Turns to page 0 ("preview") or 1 ("header && footer").
    void SetActivePage(int32_t index);
    int32_t ActivePageIndex() const { return active_page_; }
    void CheckBoxHeaderOrFooterVisibleClick(TObject* Sender);
    void ComboBoxZoomChange(TObject* Sender);
    // Return (13) in either edit stores that edit's text.
    void EditHeaderOrFooterKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void EditFooterOrHeaderChanged(TObject* Sender);
    void ToolButtonZoom100Click(TObject* Sender);
    void ToolButtonFitToPageClick(TObject* Sender);
    void ToolButtonLastPageClick(TObject* Sender);
    void ToolButtonNextPageClick(TObject* Sender);
    void ToolButtonPrintClick(TObject* Sender);
    void ToolButtonPortraitOrLandscapeClick(TObject* Sender);
    void ToolButtonMonochromeClick(TObject* Sender);
    void ToolButtonHelpClick(TObject* Sender);
    void RadioGroup1Click(TObject* Sender);

    // ---- fields ----
    TBaseHandler* CellHandler;  // not owned
    TCVPrinter_rec* fPrintInfo_ptr;
    TPrinterInfoChangeEvent fPrintSettingsChanged;
    TMetafile MetaFile;
    // Pages are measured as they are shown, with cairo's metrics: texts
    // placed by other widths would run past their cells when replayed.
    std::unique_ptr<TCanvasMetrics> PageMetrics;
    std::unique_ptr<TCanvas> MetaFileCanvas;  // only while a page is recorded
    std::unique_ptr<TMetafile> Stream;        // the last recorded page
    int32_t page_fits_scrollbox_percent = 0;
    float printer_width_by_height_ratio = 0;
    int32_t LX = 0, LY = 0;  // how far the image may go left and up (<= 0)
    int32_t SX = 0, SY = 0;  // where the mouse went down on the image
    uint32_t ExStyle = 0;    // extended window style (its own task-bar button)

    // ---- controls (owned as components of the form) ----
    TWinControl* PanelTop;
    TAdvGlowButton* AdvGlowButton100;
    TAdvGlowButton* AdvGlowButtonFitToPage;
    TAdvGlowButton* AdvGlowButtonBackOne;
    TAdvGlowButton* AdvGlowButtonForwardAPage;
    TAdvGlowButton* AdvGlowButtonPrint;
    TAdvGlowButton* AdvGlowButtonPortrait;
    TAdvGlowButton* AdvGlowButtonLandscape;
    TAdvGlowButton* AdvGlowButtonColour;
    TAdvGlowButton* AdvGlowButtonHelp;
    TComboBox* ComboBoxZoom;
    TAdvOfficePager* AdvPageControl1;
    TAdvOfficePage* PagePreview;
    TAdvOfficePage* PageHeaderFooter;
    TWinControl* PanelPreview;
    TScrollBox* ScrollBox1;
    TImage* Image1;
    TCustomEdit* EditHeader;
    TCheckBox* CheckBoxHeaderVisible;
    TCustomEdit* EditFooter;
    TCheckBox* CheckBoxFooterVisible;

    // Recomputes the record's areas from its margins, sizes the metafile to
    // the paper, tells the settings-changed event and the handler (260).
    void ApplyPrintSettings();
    void LoadSettingsIntoControls();
    void SetColourButtonImage();
    void ResetImageOffsets();
    void ShowStoredPage();
    // The page in screen pixels at 100 %, from MetaFile's size.
    double PageWidthInPixels() const;
    double PageHeightInPixels() const;

private:
    void Request(int32_t code);
    void LayOutClientArea();
    void FillZoomCombo();
    int32_t active_page_ = 0;
};

// The one-pixel-per-millimetre factor of the record's screen: mm_to_inch x
// its screen pixels per inch.
double ScreenPixelsPerMM(const TCVPrinter_rec& rec);

// Unit start: PreviewZoomPercent 50, PreviewBounds not set.
void TCVFormPrintPreview_initialization();

}  // namespace cv
