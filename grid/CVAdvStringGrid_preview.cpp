// The grid's side of the print preview: the form is made on first use, and
// each preview records the current page into it.
#include "grid/CVAdvStringGrid.h"

#include "grid/TCVFormPrintPreview.h"

namespace cv {

void TCVAdvStringGrid::PrintPreview() {
    FetchPrintInfo();
    auto* form = dynamic_cast<TCVFormPrintPreview*>(PrintPreviewForm);
    if (form == nullptr) {
        form = new TCVFormPrintPreview(nullptr, fPrintInfo, On_SetPrinterInfo, PreviewHandler.get());
        PrintPreviewForm = form;
        if (On_NotifyDadReFormColour) On_NotifyDadReFormColour(this, form, true);
    }
    // Busy and in preview output while the page is drawn, whatever happens.
    struct Drawing {
        TCVAdvStringGrid& grid;
        explicit Drawing(TCVAdvStringGrid& g) : grid(g) {
            grid.PreviewHandler->PrintPreviewBusy = true;
            grid.SetOutputMode(pra_print_preview);
        }
        ~Drawing() {
            grid.PreviewHandler->PrintPreviewBusy = false;
            grid.SetOutputMode(pra_screen);
            grid.Refresh();
        }
    };
    {
        Drawing drawing(*this);
        TCanvas& canvas = form->BeginPageRecording();
        form->PrepareBlankPage();
        DrawPreviewPage(canvas);
        form->SaveToAStream();
        PreviewHandler->PrintPreviewBusy = false;
        form->Show();
        form->Caption = PreviewCaption(form->PrinterAndOrientation());
    }
}

}  // namespace cv
