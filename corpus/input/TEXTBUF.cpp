#include "corpus/input/TEXTBUF.h"

#include "runtime/identity/logging_utilities.h"

namespace cv {

void TEXTBUF_finalization() {
    if (keeping_log) AddToLogFile(u"quit TEXTBUF");
}

}  // namespace cv
