// The grid's side of the print preview: the form is made on first use, and
// each preview records the current page into it.
#include "grid/CVAdvStringGrid.h"

#include "grid/TCVFormPrintPreview.h"
#include "runtime/identity/GeneralRuntime2Const.h"

namespace cv {

void TCVAdvStringGrid::PrintPreview() {
    if (On_GetPrinterInfo) fPrintInfo = On_GetPrinterInfo(this);
    auto* form = dynamic_cast<TCVFormPrintPreview*>(PrintPreviewForm);
    if (form == nullptr) {
        form = new TCVFormPrintPreview(nullptr, fPrintInfo, On_SetPrinterInfo, PreviewHandler.get());
        PrintPreviewForm = form;
        if (On_NotifyDadReFormColour) On_NotifyDadReFormColour(this, form, true);
    }
    struct BusyScope {
        TCVAdvStringGrid& grid;
        explicit BusyScope(TCVAdvStringGrid& g) : grid(g) {
            grid.PreviewHandler->PrintPreviewBusy = true;
            grid.SetOutputMode(pra_print_preview);
        }
        ~BusyScope() {
            grid.PreviewHandler->PrintPreviewBusy = false;
            grid.SetOutputMode(pra_screen);
            grid.Refresh();
        }
    };
    {
        BusyScope busy(*this);
        fprint_preview_row_col_done = false;
        form->BeginPageRecording();
        form->PrepareBlankPage();
        form->SaveToAStream();
    }
    form->Show();
    form->Caption = fprint_preview_row_col_done ? form->PrinterAndOrientation()
                                                : LoadResString(GeneralRuntime2Const::CVEmptyPrintPreview);
}

void TCVAdvStringGrid::PrintGrid() {}

}  // namespace cv
