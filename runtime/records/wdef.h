// The definitions module: the shared globals of the runtime package.
#pragma once

#include <cstdint>

#include "platform/vcl/Format.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/wdef_utils.h"

namespace cv {

// The fixed form in which dates and times stored as text are read back: the
// process default format settings with date separator "/", short date format
// "dd/mm/yyyy", long time format "hh:nn:ss" and time separator ":". Holds that
// form from program start; start-up makes it again.
extern TFormatSettings Global_StringToDateTimeFormat;

// Search state shared by the search engine and its callbacks (one search at a
// time in the process): the lowest jump-to position, in bytes from the start
// of the buffer being searched, and whether the scan is inside a heading.
extern int32_t Global_LowestJumpTo;
extern bool Global_in_heading;

// Start-up of the module.
void wdef_initialization();

}  // namespace cv
