/*
 * Drives the print preview form and the grid's preview handler through their events, then checks
 * the state they leave. PreviewFormTest builds a lone form over a print record owned by the
 * fixture, with a RecordingHandler attached. Each button, zoom, drag or header edit can then be
 * checked through that record, the handler's codes and a count of settings callbacks. The grid
 * tests instead let TCVAdvStringGrid::PrintPreview create the form, then render a page to PNG or
 * send request codes to the grid's own handler and count layouts. PreviewZoomPercent and
 * PreviewBounds are globals shared by every form, so each fixture resets them with
 * TCVFormPrintPreview_initialization on entry and on exit.
 */
#include "grid/TCVFormPrintPreview.h"

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "grid/AdvStringGridColumnsU.h"
#include "grid/CVAdvStringGrid.h"
#include "grid/grid_startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/PdfPrinter.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/strings/WinGenOk.h"
#include "suite/runtimepack2/Tool_image_basics.h"

namespace cv {
namespace {

namespace fs = std::filesystem;

// Records the requests a form sends.
class RecordingHandler : public TBaseHandler {
public:
    // Appends every code in arrival order, so tests compare the whole sequence, including the
    // request sent while the form is being built.
    void HandlePreviewRequest(int32_t Code) override { codes.push_back(Code); }
    std::vector<int32_t> codes;
};

// A preview form on an A4 record with 0.5-inch margins; the zoom and bounds
// shared by preview forms start afresh for each test.
class PreviewFormTest : public ::testing::Test {
protected:
    PreviewFormTest() {
        TCVFormPrintPreview_initialization();
        // Half an inch is 12.7 mm, which the form rounds to a 13 mm left edge for the printable
        // area, as the creation test checks.
        rec.LeftMargin = rec.RightMargin = rec.TopMargin = rec.BottomMargin = 0.5f;
        rec.units = pmu_inches;
    }
    // Resets again on exit, so zoom or bounds changed here cannot carry into later tests that do
    // no initialization of their own.
    ~PreviewFormTest() override { TCVFormPrintPreview_initialization(); }

    // The form writes its changes into rec, so tests read header, orientation and area changes
    // straight from the fixture; the callback only counts settings notices, and the handler
    // collects request codes.
    std::unique_ptr<TCVFormPrintPreview> MakeForm() {
        return std::make_unique<TCVFormPrintPreview>(
            nullptr, rec, [this](TObject*, const TCVPrinter_rec&) { ++settings_changes; }, &handler);
    }

    // Records a page as the grid does: paper, then one line of text.
    static void RecordPage(TCVFormPrintPreview& form) {
        // Order matters: recording must begin before the blank paper is drawn, and SaveToAStream
        // ends it and leaves the page in form.Stream, which the landscape test inspects.
        TCanvas& canvas = form.BeginPageRecording();
        form.PrepareBlankPage();
        canvas.Font().SetColor(clBlack);
        canvas.Brush().Style = bsClear;
        canvas.TextOut(60, 60, u"the first row");
        form.SaveToAStream();
    }

    TCVPrinter_rec rec{};
    RecordingHandler handler;
    int32_t settings_changes = 0;
};

// Covers how the selected item is chosen: an exact match (50), 15 mapping to the smallest item, 14
// falling back to 100%, 200 capped at the largest item, and 55 taking the next item up.
TEST(ZoomItemsTest, ListsFitToPageThenTwentyToOneHundredAndFifty) {
    struct Case {
        int32_t zoom;
        const char16_t* selected;
    };
    const Case cases[] = {{50, u"50%"}, {15, u"20%"}, {14, u"100%"}, {200, u"150%"}, {55, u"60%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        const TZoomItems z = ZoomItemsFor(c.zoom);
        // Fit-to-page, followed by fourteen percentages running from 20 to 150.
        ASSERT_EQ(z.items.size(), 15u);
        EXPECT_EQ(z.items.front(), LoadResString(GeneralRuntime2Const::CVFitToPage));
        EXPECT_EQ(z.items[1], u"20%");
        EXPECT_EQ(z.items.back(), u"150%");
        ASSERT_GE(z.selected, 0);
        EXPECT_EQ(z.items[static_cast<size_t>(z.selected)], c.selected);
    }
}

TEST(GridUnitsStartTest, ZoomBoundsAndTheColumnFormStartAfresh) {
    // The globals are set to values other than their defaults first, so the checks show that
    // GridUnitsStart resets the zoom to 50, clears the bounds flag and leaves FormColumns null.
    PreviewZoomPercent = 120;
    PreviewBounds = {1, 2, 3, 4, true};
    std::unique_ptr<TFormColumns> form(&CreateFormColumns());
    GridUnitsStart();
    EXPECT_EQ(PreviewZoomPercent, 50);
    EXPECT_FALSE(PreviewBounds.Set);
    EXPECT_EQ(FormColumns, nullptr);
}

TEST(ZoomItemsTest, DigitsOfAnItemAreItsZoom) {
    EXPECT_EQ(ZoomOfItemText(u"150%"), 150);
    // An item without digits, such as the fit-to-page text, gives -1 rather than a zoom, and so
    // does an empty string; a run of digits too long for the type is capped at 10000.
    EXPECT_EQ(ZoomOfItemText(LoadResString(GeneralRuntime2Const::CVFitToPage)), -1);
    EXPECT_EQ(ZoomOfItemText(u""), -1);
    EXPECT_EQ(ZoomOfItemText(u"99999999999999%"), 10000);  // never overflows
}

TEST_F(PreviewFormTest, CreatingFillsTheZoomListAndAppliesTheSettingsOnce) {
    // A stored zoom of 15 has no item of its own, so the box shows 20%, while the fit zoom starts
    // from the stored 15.
    PreviewZoomPercent = 15;
    auto form = MakeForm();
    EXPECT_EQ(form->ComboBoxZoom->Items.Count(), 15);
    EXPECT_EQ(form->ComboBoxZoom->Text, u"20%");
    EXPECT_EQ(form->page_fits_scrollbox_percent, 15);
    // Building the form applies the record exactly once: one callback, and one
    // kPreviewSettingsChanged request to the handler.
    EXPECT_EQ(settings_changes, 1);
    EXPECT_EQ(handler.codes, (std::vector<int32_t>{kPreviewSettingsChanged}));
    EXPECT_EQ(form->Owner(), nullptr);
    EXPECT_NE(form->ExStyle & 0x40000u, 0u);
    // A4 in hundredths of a millimetre, areas from the margins.
    EXPECT_EQ(form->MetaFile.Width(), 21000);
    EXPECT_EQ(form->MetaFile.Height(), 29700);
    EXPECT_EQ(rec.print_to_area_MM.Left, 13);
    // Paper width over height, about 0.707 for A4.
    EXPECT_NEAR(form->printer_width_by_height_ratio, 210.0 / 297.0, 0.01);
}

TEST_F(PreviewFormTest, ButtonsOnlyAskTheHandler) {
    auto form = MakeForm();
    handler.codes.clear();
    form->AdvGlowButtonForwardAPage->Click();
    form->AdvGlowButtonBackOne->Click();
    form->AdvGlowButtonPrint->Click();
    form->AdvGlowButtonHelp->Click();
    form->FormActivate();
    // Forward, back, print, help and activation each send exactly one code, in the order they
    // happen.
    EXPECT_EQ(handler.codes, (std::vector<int32_t>{256, 257, 259, 1340, 258}));
}

TEST_F(PreviewFormTest, ZoomAndPaintWaitWhileTheGridDraws) {
    auto form = MakeForm();
    RecordPage(*form);
    handler.PrintPreviewBusy = true;
    form->ComboBoxZoom->Text = u"150%";
    form->ComboBoxZoomChange(form->ComboBoxZoom);
    // The zoom stays at the 50 set by initialization, because the busy handler blocks the change.
    EXPECT_EQ(PreviewZoomPercent, 50);
    form->FormPaint();
    EXPECT_EQ(form->Image1->Width(), 0);  // nothing shown yet

    handler.PrintPreviewBusy = false;
    // The same combo text is applied again once the handler is idle: 150% of 210 mm at k screen
    // pixels per millimetre gives the image width.
    form->ComboBoxZoomChange(form->ComboBoxZoom);
    EXPECT_EQ(PreviewZoomPercent, 150);
    const double k = ScreenPixelsPerMM(rec);
    EXPECT_EQ(form->Image1->Width(), static_cast<int32_t>(std::nearbyint(1.5 * 210 * k)));
    EXPECT_EQ(form->Image1->Height(), static_cast<int32_t>(std::nearbyint(1.5 * 297 * k)));

    // "fit to page" takes the zoom at which the page is as high as the form.
    form->FormResize();
    form->AdvGlowButtonFitToPage->Click();
    // For example, with k near 3.78 (96 pixels per inch), a form 700 pixels high gives 700 * 100 /
    // (297 * 3.78), about 62%.
    EXPECT_EQ(PreviewZoomPercent, static_cast<int32_t>(std::nearbyint(form->Height() * 100.0 / (297 * k))));
    form->AdvGlowButton100->Click();
    EXPECT_EQ(PreviewZoomPercent, 100);
    EXPECT_EQ(form->ComboBoxZoom->Text, u"100%");
}

TEST_F(PreviewFormTest, NoPaperHeightLeavesTheFitZoomAlone) {
    auto form = MakeForm();
    form->page_fits_scrollbox_percent = 37;
    // With no screen resolution, and then with an empty metafile, the page has no height to fit.
    // The fit zoom keeps its earlier 37 and the fit button applies that value.
    rec.ScreenPixelsPerPolegada = 0;  // a host's record without a screen
    form->FormResize();
    EXPECT_EQ(form->page_fits_scrollbox_percent, 37);
    form->MetaFile.SetSize(0, 0);
    rec.ScreenPixelsPerPolegada = 96;
    form->FormResize();
    EXPECT_EQ(form->page_fits_scrollbox_percent, 37);
    form->AdvGlowButtonFitToPage->Click();
    EXPECT_EQ(PreviewZoomPercent, 37);
    // The empty metafile draws to an image of zero height.
    EXPECT_EQ(form->Image1->Height(), 0);
}

TEST_F(PreviewFormTest, AnEnormousPaperSizeStaysInRange) {
    // Paper sides of INT32_MAX must not wrap the fit zoom negative or push the drag limit LX above
    // zero; saving such a page as PNG reports failure.
    rec.current_papersize = {INT32_MAX, INT32_MAX};
    auto form = MakeForm();
    EXPECT_EQ(form->MetaFile.Width(), INT32_MAX);
    RecordPage(*form);
    form->FormResize();
    form->FormPaint();
    EXPECT_GE(form->page_fits_scrollbox_percent, 0);
    EXPECT_LE(form->LX, 0);
    EXPECT_FALSE(form->SaveShownPageAsPNG((fs::temp_directory_path() / "never_written.png").u16string()));
}

TEST_F(PreviewFormTest, HeaderAndFooterFlagsFollowTextAndShowBoxes) {
    auto form = MakeForm();
    const int32_t before = settings_changes;

    // Return in the header edit with "Show" unticked turns the header on.
    form->CheckBoxHeaderVisible->Checked = false;
    form->EditHeader->Text = u"Results <date>";
    uint16_t key = 13;
    // Key 13 is Return; the edit passed as sender picks header or footer.
    form->EditHeaderOrFooterKeyDown(form->EditHeader, key, 0);
    EXPECT_TRUE(rec.HeaderWanted);
    EXPECT_EQ(FixedWideToString(rec.Header), u"Results <date>");
    // Return stores the text and sets HeaderWanted without ticking the check box, and counts as
    // one settings change.
    EXPECT_FALSE(form->CheckBoxHeaderVisible->Checked);
    EXPECT_EQ(settings_changes, before + 1);

    // Another key stores nothing; Return on an empty footer turns it off.
    form->EditHeader->Text = u"changed";
    key = 'A';
    form->EditHeaderOrFooterKeyDown(form->EditHeader, key, 0);
    EXPECT_EQ(FixedWideToString(rec.Header), u"Results <date>");
    rec.FooterWanted = true;
    form->EditFooter->Text = u"";
    key = 13;
    form->EditHeaderOrFooterKeyDown(form->EditFooter, key, 0);
    EXPECT_FALSE(rec.FooterWanted);

    // A check box needs both the tick and a text; leaving the page stores both.
    form->EditHeader->Text = u"head";
    form->EditFooter->Text = u"foot";
    form->CheckBoxHeaderVisible->Checked = false;
    form->CheckBoxFooterVisible->Checked = true;
    // Page 1 is entered first. Only leaving it for page 0 copies both edits and applies the
    // tick-and-text rule: the unticked header stays off, and the ticked footer with text turns on.
    form->SetActivePage(1);
    EXPECT_EQ(FixedWideToString(rec.Header), u"Results <date>");  // entering stores nothing
    form->SetActivePage(0);
    EXPECT_EQ(FixedWideToString(rec.Header), u"head");
    EXPECT_FALSE(rec.HeaderWanted);
    EXPECT_TRUE(rec.FooterWanted);
    form->CheckBoxFooterVisible->Checked = false;
    // Clicking the footer box after clearing its tick turns the footer off at once, with no page
    // change.
    form->CheckBoxFooterVisible->Click();
    EXPECT_FALSE(rec.FooterWanted);
}

TEST_F(PreviewFormTest, DraggingStaysInsideTheLimits) {
    auto form = MakeForm();
    RecordPage(*form);
    PreviewZoomPercent = 100;
    form->FormPaint();
    // At 100% the page is larger than the scroll box, so the negative LX and LY are the furthest
    // the image may move left and up; 0 is the other limit.
    ASSERT_LT(form->LX, 0);
    ASSERT_LT(form->LY, 0);
    struct Step {
        int32_t dx, dy;
        int32_t left, top;  // where the image is afterwards
    };
    // Each move from (200, 200) in image coordinates after a press there.
    const Step steps[] = {
        {-50, -40, -50, -40},           // inside both limits
        {+60, 0, -50, -40},             // would pass 0: left stays
        {0, +50, -50, -40},             // would pass 0: top stays
        {-20, -10, -70, -50},           // inside again
        {form->LX, 0, -70, -50},        // past LX: stays
        {0, form->LY - 100, -70, -50},  // past LY: stays
    };
    // Each press starts from where the previous step left the image, so moves add up: -50 then -20
    // gives -70 on the left. A rejected move leaves the image where the last accepted step put it.
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.dx << "," << s.dy);
        form->MMouseDown(mbLeft, ssLeft, 200, 200);
        form->MMouseMove(ssLeft, 200 + s.dx, 200 + s.dy);
        EXPECT_EQ(form->Image1->Left(), s.left);
        EXPECT_EQ(form->Image1->Top(), s.top);
    }
    form->MMouseMove(0, 100, 100);  // no button down: nothing
    EXPECT_EQ(form->Image1->Left(), -70);

    // A page smaller than the scroll box does not move at all.
    PreviewZoomPercent = 20;
    form->FormResize();
    form->FormPaint();
    // At 20% the page fits inside the scroll box, so both limits are zero or more and any drag is
    // refused.
    EXPECT_GE(form->LX, 0);
    EXPECT_GE(form->LY, 0);
    form->MMouseDown(mbLeft, ssLeft, 10, 10);
    form->MMouseMove(ssLeft, 5, 5);
    EXPECT_EQ(form->Image1->Left(), 0);
    EXPECT_EQ(form->Image1->Top(), 0);
}

TEST_F(PreviewFormTest, LandscapeTurnsTheRecordBeforeTheNextPage) {
    auto form = MakeForm();
    const int32_t portrait_width = rec.PrinterPrint_to_Width;
    const int32_t portrait_height = rec.PrinterPrint_to_height;
    ASSERT_LT(portrait_width, portrait_height);
    const TRect portrait_to_area_MM = rec.print_to_area_MM;

    // The click only sets the orientation in the record; widths, heights and areas swap when the
    // next page is recorded.
    form->AdvGlowButtonLandscape->Click();
    EXPECT_EQ(rec.orientation, landscape);
    RecordPage(*form);
    EXPECT_EQ(rec.PrinterPrint_to_Width, portrait_height);
    EXPECT_EQ(rec.PrinterPrint_to_height, portrait_width);
    // The millimetre area becomes 297 by 210, and the printable width equals the old printable
    // height, so the margins turn with the paper.
    EXPECT_EQ(rec.print_area_MM.Right, 297);
    EXPECT_EQ(rec.print_area_MM.Bottom, 210);
    EXPECT_EQ(rec.print_to_area_MM.Right - rec.print_to_area_MM.Left,
              portrait_to_area_MM.Bottom - portrait_to_area_MM.Top);
    for (const TRect* r : {&rec.print_area_MM, &rec.print_to_area_MM, &rec.print_to_area,
                           &rec.print_area_in_print_dots})
        EXPECT_GT(r->Right - r->Left, r->Bottom - r->Top);
    // The paper is drawn landscape, hatched, the printable area white inside it.
    EXPECT_EQ(form->MetaFile.Width(), 29700);
    ASSERT_NE(form->Stream, nullptr);
    const auto& ops = form->Stream->Ops();
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, cop_rectangle);
    EXPECT_EQ(ops[0].state.brush.Style, bsCross);
    EXPECT_EQ(ops[0].state.brush.Color, 0xC0DCC0);
    EXPECT_GT(ops[0].clip.Right, ops[0].clip.Bottom);
    EXPECT_EQ(ops[1].state.brush.Color, clWhite);
    const double k = ScreenPixelsPerMM(rec);
    // The white printable area starts one pixel left of the left margin converted to screen
    // pixels: the margin in mm times k, rounded, minus one.
    EXPECT_EQ(ops[1].clip.Left, static_cast<int32_t>(std::nearbyint(rec.print_to_area_MM.Left * k)) - 1);

    // Twice in a row changes nothing more; back to portrait turns it back.
    RecordPage(*form);
    EXPECT_EQ(rec.PrinterPrint_to_Width, portrait_height);
    form->AdvGlowButtonPortrait->Click();
    RecordPage(*form);
    EXPECT_EQ(rec.PrinterPrint_to_Width, portrait_width);
    EXPECT_EQ(rec.print_to_area_MM.Right, portrait_to_area_MM.Right);
}

TEST_F(PreviewFormTest, TheCaptionNamesThePrinterAndItsOrientation) {
    TPdfPrinter pdf;
    // SetPrinter returns the previous printer so it can be restored at the end.
    TPrinter* saved = SetPrinter(&pdf);
    auto form = MakeForm();
    form->AdvGlowButtonLandscape->Click();
    // The caption is rebuilt from the printer name and the record's orientation; the orientation
    // buttons also turn the printer's own page.
    form->LoadSettingsIntoControls();
    EXPECT_EQ(form->Caption, u"PDF (landscape)");
    EXPECT_GT(pdf.PageWidth(), pdf.PageHeight());
    form->AdvGlowButtonPortrait->Click();
    EXPECT_EQ(form->PrinterAndOrientation(), u"PDF (portrait)");
    EXPECT_LT(pdf.PageWidth(), pdf.PageHeight());
    SetPrinter(saved);
}

TEST_F(PreviewFormTest, MonochromeSwitchesTheColourButton) {
    auto form = MakeForm();
    // Image 60 goes with colour output and image 262 with monochrome; each click toggles
    // rec.monochrome and swaps the image.
    EXPECT_EQ(form->AdvGlowButtonColour->ImageIndex, ImageListMainNum(60, GlobalImageHeight));
    form->AdvGlowButtonColour->Click();
    EXPECT_TRUE(rec.monochrome);
    EXPECT_EQ(form->AdvGlowButtonColour->ImageIndex, ImageListMainNum(262, GlobalImageHeight));
    form->AdvGlowButtonColour->Click();
    EXPECT_FALSE(rec.monochrome);
    EXPECT_EQ(form->AdvGlowButtonColour->ImageIndex, ImageListMainNum(60, GlobalImageHeight));
}

TEST_F(PreviewFormTest, ShowPlacesTheFormOnceAndKeepsItsBounds) {
    TForm main_form;
    main_form.SetBounds(100, 50, 800, 600);
    TForm* saved_main = Application.MainForm;
    Application.MainForm = &main_form;
    const TRect saved_area = Work_Area;
    // A work area of 1920 by 1040 leaves room to the right of the main form for the first
    // placement.
    Work_Area = {0, 0, 1920, 1040};
    {
        auto form = MakeForm();
        form->FormShow();
        // The first show puts the form against the main form's right edge (100 + 800 = 900) at its
        // top of 50, and marks the bounds as set.
        EXPECT_EQ(form->Left(), 900);
        EXPECT_EQ(form->Top(), 50);
        EXPECT_TRUE(PreviewBounds.Set);
        form->SetBounds(10, 20, 500, 400);
        form->FormClose();
    }
    // After the first form closed, PreviewBounds holds the bounds it was given. A new form
    // therefore reuses them instead of placing itself by the main form.
    auto again = MakeForm();
    again->FormShow();
    EXPECT_EQ(again->Left(), 10);
    EXPECT_EQ(again->Top(), 20);
    EXPECT_EQ(again->Width(), 500);
    EXPECT_EQ(again->Caption, u" (portrait)");  // no printer chosen
    Application.MainForm = saved_main;
    Work_Area = saved_area;
}

// The heading row, then rows "<row>", "word <row>", "<row * 7>".
class TWordRows : public TCVBaseDataClass {
public:
    // Three visible headings: the middle word column is 200 pixels wide and the others 60, and
    // each keeps its index as its original column.
    TWordRows()
        : TCVBaseDataClass(nullptr, EntriesClassOf<TCVBaseListObject>, grid_alph_order, lt_word_list, true, 1252,
                           0x0409, 1) {
        for (int16_t i = 0; i < 3; ++i) {
            TGrid_head32 h;
            h.heading = kNames[i];
            h.heading_visible = true;
            h.pixel_width96 = i == 1 ? 200 : 60;
            h.original_column = i;
            GridHeadings()->AddOne(h);
        }
    }
    // Tests set fCount without creating any rows, so it is zeroed before the base class cleanup
    // runs.
    void BeforeDestruction() override {
        fCount = 0;  // no rows were made
        TCVBaseDataClass::BeforeDestruction();
    }
    // Row 0 gives the headings, with col clamped into 0..2. Other rows give, for row 3, "3", "word
    // 3" and "21", the product computed in 64 bits.
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives) override {
        rec.TrueColumn = col;
        rec.DataOK = true;
        rec.data_type = ddt_string;
        if (row == 0)
            rec.base_str = kNames[std::clamp(col, 0, 2)];
        else if (col == 1)
            rec.base_str = u"word " + IntToStr(row);
        else
            rec.base_str = IntToStr(col == 0 ? row : static_cast<int64_t>(row) * 7);
    }

private:
    static constexpr const char16_t* kNames[] = {u"N", u"Word", u"Freq."};
};

TEST(GridPreviewTest, APageAtHalfSizeSavedAsPNG) {
    TCVFormPrintPreview_initialization();
    auto list = CreateList<TWordRows>();
    // 120 rows, none of them made: TWordRows answers every cell from its row number.
    list->fCount = 120;
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    // Plain colours: black text on white, headings on light grey.
    for (auto& element : grid.WordHandlingColourDetails)
        for (int t = 0; t < 4; ++t) element.colourset.colours[t] = t == tct_background ? clWhite : clBlack;
    // The heading gradient starts and ends on the same light grey, so headings are flat.
    grid.TMSGradFrom = grid.TMSGradTo = 0xE0E0E0;
    grid.fPrintInfo.HeaderWanted = true;
    SetHeader(u"Word list", grid.fPrintInfo);
    grid.PrintPreview();
    auto& form = *dynamic_cast<TCVFormPrintPreview*>(grid.PrintPreviewForm);
    EXPECT_EQ(form.Caption, form.PrinterAndOrientation());  // columns after the first were drawn
    form.ComboBoxZoom->Text = u"50%";
    form.ComboBoxZoomChange(form.ComboBoxZoom);
    const double k = ScreenPixelsPerMM(grid.fPrintInfo);
    // Half of 210 by 297 mm at k pixels per mm; the saved PNG must have this size.
    const int32_t width = static_cast<int32_t>(std::nearbyint(0.5 * 210 * k));
    const int32_t height = static_cast<int32_t>(std::nearbyint(0.5 * 297 * k));
    ASSERT_EQ(form.Image1->Width(), width);

    const char* env = std::getenv("CV_TEST_BINARY_DIR");
    // When CV_TEST_BINARY_DIR is set the image is kept under it; otherwise it goes to the temp
    // directory.
    const fs::path dir = fs::path(env != nullptr ? env : fs::temp_directory_path().string()) / "print_preview_test";
    fs::create_directories(dir);
    const fs::path file = dir / "preview_page_50.png";
    ASSERT_TRUE(form.SaveShownPageAsPNG(file.u16string()));

    TBitmap back;
    ASSERT_TRUE(LoadBitmapFromPNG(file.u16string(), back));
    EXPECT_EQ(back.Width(), width);
    EXPECT_EQ(back.Height(), height);
    // The margin is hatched; inside it the rows leave dark text on the paper.
    int32_t hatch = 0;
    // The top-left 8 by 8 pixels lie in the margin, where the hatch colour must appear at least
    // once.
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t y = 0; y < 8; ++y) hatch += back.Pixel(x, y) == PixelOfColor(0xC0DCC0);
    EXPECT_GT(hatch, 0);
    const TRect inner = grid.fPrintInfo.print_to_area_MM;
    int32_t dark = 0;
    // Coordinates are halved for the 50% zoom, and only the left half of the printable area is
    // scanned. A pixel counts as dark when its low byte is below 0x60.
    for (int32_t y = static_cast<int32_t>(inner.Top * k / 2); y < static_cast<int32_t>(inner.Bottom * k / 2); ++y)
        for (int32_t x = static_cast<int32_t>(inner.Left * k / 2); x < width / 2; ++x)
            dark += (back.Pixel(x, y) & 0xFF) < 0x60;
    EXPECT_GT(dark, 100);
    // The pixel sits halfway down and 3 pixels inside the printable area's right edge. That edge
    // is the image's last column minus the right margin (210 minus the area's right, in mm)
    // converted to pixels at 50%.
    EXPECT_EQ(back.Pixel(width - 1 - static_cast<int32_t>((210 - inner.Right) * k / 2) - 3, height / 2),
              PixelOfColor(clWhite));  // the right of the printable area stays blank
}

// A grid of 150 word rows with its preview form open, laid out in several pages;
// counts the layouts (each asks the host for the print record) and the
// host's settings notices.
class PreviewHandlerTest : public ::testing::Test {
protected:
    PreviewHandlerTest() {
        TCVFormPrintPreview_initialization();
        // 149 rows give several pages; the page-turning test needs at least three.
        list->fCount = 149;
        grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
        grid.On_GetPrinterInfo = [this](TCVAdvStringGrid* g) {
            ++layouts;
            return g->fPrintInfo;
        };
        grid.On_SetPrinterInfo = [this](TObject* sender, const TCVPrinter_rec&) {
            senders.push_back(sender);
        };
        // The first preview lays out once and its page starts are kept. Both counters are then
        // cleared, so each test counts only its own requests.
        grid.PrintPreview();
        for (int32_t i = 0; i < grid.page_starts_at_line->Count(); ++i)
            starts.push_back(grid.page_starts_at_line->GetAValue(i));
        senders.clear();
        layouts = 0;
    }
    ~PreviewHandlerTest() override { TCVFormPrintPreview_initialization(); }

    TCVFormPrintPreview& Form() { return *static_cast<TCVFormPrintPreview*>(grid.PrintPreviewForm); }
    int32_t TopRowOf(int32_t page) const { return std::max(1, starts[static_cast<size_t>(page)]); }

    int32_t layouts = 0;
    std::vector<TObject*> senders;
    std::vector<int32_t> starts;  // of the first layout
    TCVListPtr<TWordRows> list = CreateList<TWordRows>();
    TCVAdvStringGrid grid;  // after what its events write to
};

TEST_F(PreviewHandlerTest, PagesTurnInsideTheLayoutAndAreLaidOutAgain) {
    const int32_t last = grid.print_total_pages - 1;
    ASSERT_GE(last, 2);
    struct Step {
        int32_t code;
        int32_t page;  // current page afterwards
    };
    std::vector<Step> steps = {{kPreviewBackOnePage, 0}};  // on the first page: stays
    for (int32_t p = 1; p <= last; ++p) steps.push_back({kPreviewForwardOnePage, p});
    steps.push_back({kPreviewForwardOnePage, last});  // on the last page: stays
    steps.push_back({kPreviewBackOnePage, last - 1});
    steps.push_back({999, last - 1});  // any other code: the page again
    int32_t expected_layouts = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.code << " to page " << s.page);
        // Clearing the stream first lets each step prove that the page was recorded again.
        Form().Stream.reset();
        grid.PreviewHandler->HandlePreviewRequest(s.code);
        EXPECT_EQ(grid.current_page, s.page);
        EXPECT_EQ(grid.TopRow(), TopRowOf(s.page));
        EXPECT_EQ(grid.Row(), TopRowOf(s.page));
        EXPECT_EQ(layouts, ++expected_layouts);  // laid out again every time
        EXPECT_NE(Form().Stream, nullptr);       // and the page recorded anew
    }
    EXPECT_TRUE(senders.empty());  // turning pages tells the host nothing
}

TEST_F(PreviewHandlerTest, ActivationSettingsAndHelpTellTheHostThenLayOutAgain) {
    // Moving to page 1 first lets the checks show that these requests keep the current page rather
    // than returning to the first.
    grid.PreviewHandler->HandlePreviewRequest(kPreviewForwardOnePage);
    layouts = 0;
    for (int32_t code : {kPreviewFormActivated, kPreviewSettingsChanged, kPreviewHelpContext}) {
        SCOPED_TRACE(code);
        senders.clear();
        layouts = 0;
        grid.PreviewHandler->HandlePreviewRequest(code);
        ASSERT_EQ(senders.size(), 1u);
        // The sender is the grid's own handler object.
        EXPECT_EQ(senders[0], grid.PreviewHandler.get());
        EXPECT_EQ(layouts, 1);
        EXPECT_EQ(grid.current_page, 1);
    }
    // Help posts nothing to the main form: no help message waits anywhere.
    TForm main_form;
    TForm* saved = Application.MainForm;
    Application.MainForm = &main_form;
    grid.PreviewHandler->HandlePreviewRequest(kPreviewHelpContext);
    EXPECT_EQ(main_form.ProcessPostedMessages(), 0);
    Application.MainForm = saved;

    // Without the host's event the grid keeps its own record.
    grid.On_SetPrinterInfo = nullptr;
    layouts = 0;
    grid.PreviewHandler->HandlePreviewRequest(kPreviewSettingsChanged);
    // A settings change still brings one layout, though no host event receives it.
    EXPECT_EQ(layouts, 1);
}

TEST_F(PreviewHandlerTest, PrintPrintsThroughThePrintDialogWithoutANewPreview) {
    TRecordingPrompts prompts;  // all pages, this printer
    TPdfPrinter pdf;
    const fs::path dir = fs::temp_directory_path() / "print_preview_test_print";
    fs::create_directories(dir);
    pdf.FileName = (dir / "preview_print.pdf").u16string();
    // Printing goes to a PDF file in a directory of its own, which is removed at the end.
    TPrinter* saved = SetPrinter(&pdf);
    Form().Stream.reset();
    grid.PreviewHandler->HandlePreviewRequest(kPreviewPrint);
    SetPrinter(saved);
    EXPECT_EQ(prompts.print_dialogs.size(), 1u);
    ASSERT_FALSE(pdf.LastFile().empty());
    // Every page of the layout reaches the printer.
    EXPECT_EQ(pdf.PageCount(), grid.print_total_pages);
    EXPECT_EQ(Form().Stream, nullptr);  // printing records no preview page
    fs::remove_all(dir);
}

TEST_F(PreviewHandlerTest, RequestsAreIgnoredWhileBusyOrFromAnotherGridsForm) {
    // While the handler is busy, page turns and activation are dropped: no page change, no layout
    // and no host notice.
    grid.PreviewHandler->PrintPreviewBusy = true;
    grid.PreviewHandler->HandlePreviewRequest(kPreviewForwardOnePage);
    grid.PreviewHandler->HandlePreviewRequest(kPreviewFormActivated);
    EXPECT_EQ(grid.current_page, 0);
    EXPECT_EQ(layouts, 0);
    EXPECT_TRUE(senders.empty());
    grid.PreviewHandler->PrintPreviewBusy = false;

    // The form answers to another grid's handler.
    TCVAdvStringGrid other;
    // The form now names another grid's handler as its own, so this grid's handler ignores the
    // request.
    Form().CellHandler = other.PreviewHandler.get();
    grid.PreviewHandler->HandlePreviewRequest(kPreviewForwardOnePage);
    EXPECT_EQ(grid.current_page, 0);
    EXPECT_EQ(layouts, 0);

    // No preview form at all.
    delete grid.PrintPreviewForm;
    grid.PrintPreviewForm = nullptr;
    // With the form deleted and the pointer cleared, a request still causes no layout.
    grid.PreviewHandler->HandlePreviewRequest(kPreviewForwardOnePage);
    EXPECT_EQ(layouts, 0);
}

}  // namespace
}  // namespace cv
