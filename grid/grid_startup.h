// Start-up of the grid's units, run once when the library is loaded, after
// the units the grid uses. Nothing of theirs needs stopping.
#pragma once

namespace cv {

void GridUnitsStart();

}  // namespace cv
