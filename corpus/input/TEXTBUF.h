// The library's link to the settings buffer.
#pragma once

namespace cv {

// Start-up: chooses the running tool from the host program's file name
// (tt_no_tool_at_all when none matches) and connects to the settings buffer;
// only the shell program, while no shell window is registered, fills the
// buffer with defaults. Then sets the log file name again to its value.
void TEXTBUF_initialization();
// Shut-down: logs "quit TEXTBUF" when the debug log is on.
void TEXTBUF_finalization();

}  // namespace cv
