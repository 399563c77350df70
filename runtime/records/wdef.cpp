#include "runtime/records/wdef.h"

namespace cv {

namespace {

TFormatSettings StringToDateTimeFormat() {
    TFormatSettings fs = FormatSettings();
    fs.DateSeparator = u'/';
    fs.ShortDateFormat = u"dd/mm/yyyy";
    fs.LongTimeFormat = u"hh:nn:ss";
    fs.TimeSeparator = u':';
    return fs;
}

}  // namespace

TFormatSettings Global_StringToDateTimeFormat = StringToDateTimeFormat();
int32_t Global_LowestJumpTo = 0;
bool Global_in_heading = false;

void wdef_initialization() { Global_StringToDateTimeFormat = StringToDateTimeFormat(); }

}  // namespace cv
