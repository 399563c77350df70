// The definitions module: the shared globals of the runtime package.
#pragma once

#include "platform/vcl/Format.h"

namespace cv {

// The fixed form in which dates and times stored as text are read back: the
// process default format settings with date separator "/", short date format
// "dd/mm/yyyy", long time format "hh:nn:ss" and time separator ":". Holds that
// form from program start; start-up makes it again.
extern TFormatSettings Global_StringToDateTimeFormat;

// Start-up of the module.
void wdef_initialization();

}  // namespace cv
