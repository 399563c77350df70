#include "grid/grid_startup.h"

#include "grid/TCVFormPrintPreview.h"

namespace cv {

void GridUnitsStart() {
    TCVFormPrintPreview_initialization();
}

}  // namespace cv
