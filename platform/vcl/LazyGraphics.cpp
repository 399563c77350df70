/*
 * Looks up a painting library routine by name through LazyRoutine, and raises EInvalidGraphic
 * naming the library and routine when none is found.
 */
#include "platform/vcl/LazyGraphics.h"

#include "platform/vcl/SysUtils.h"

#ifndef CV_PAINTING_LIBRARY
// Can be set at build time; the same name is used for the lookup and the error text.
#define CV_PAINTING_LIBRARY "libpangocairo-1.0.so.0"
#endif

namespace cv::lazy_graphics {

void* Routine(const char* name) {
    if (void* routine = LazyRoutine(CV_PAINTING_LIBRARY, name)) return routine;
    throw EInvalidGraphic(u"The painting library " + UTF8ToString(CV_PAINTING_LIBRARY) + u" has no function " +
                          UTF8ToString(name));
}

}  // namespace cv::lazy_graphics
