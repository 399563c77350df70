// The library's link to the settings buffer.
#pragma once

namespace cv {

// Shut-down: logs "quit TEXTBUF" when the debug log is on.
void TEXTBUF_finalization();

}  // namespace cv
