/*
 * Looks up libzip functions by name in CV_ZIP_LIBRARY on demand. A missing library or function
 * becomes an EZipError.
 */
#include <zip.h>

#include "platform/vcl/SysUtils.h"
#include "platform/zip/LazyZip.h"

#ifndef CV_ZIP_LIBRARY
// This is the default library name. A build can define another one.
#define CV_ZIP_LIBRARY "libzip.so.4"
#endif

namespace cv::lazy_zip {

void* Routine(const char* name) {
    if (void* routine = LazyRoutine(CV_ZIP_LIBRARY, name)) return routine;
    throw EZipError(u"The zip library " + UTF8ToString(CV_ZIP_LIBRARY) + u" has no function " + UTF8ToString(name),
                    ZIP_ER_INTERNAL);
}

}  // namespace cv::lazy_zip
