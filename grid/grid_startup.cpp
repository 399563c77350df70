/*
 * Runs the start-up initialization of the column and print-preview units, in that order.
 */
#include "grid/grid_startup.h"

#include "grid/AdvStringGridColumnsU.h"
#include "grid/TCVFormPrintPreview.h"

namespace cv {

void GridUnitsStart() {
    AdvStringGridColumnsU_initialization();
    // Sets the preview zoom to 50 and leaves the preview bounds unset.
    TCVFormPrintPreview_initialization();
}

}  // namespace cv
