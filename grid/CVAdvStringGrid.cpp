#include "grid/CVAdvStringGrid.h"

namespace cv {

TCVAdvStringGrid::~TCVAdvStringGrid() = default;

}  // namespace cv
