/*
 * Start-up and shut-down hooks for the settings-buffer link; start-up picks the tool first,
 * because the shell test below depends on that choice.
 */
#include "corpus/input/TEXTBUF.h"

#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

void TEXTBUF_initialization() {
    SetCurrentTool();
    SetupTokenpoolSharing();
    if (current_tool_var == tt_shell && GetShellWnd() == 0) SetAllDefaults();
    SetLogFilename(GetLogFilename());
}

void TEXTBUF_finalization() {
    if (keeping_log) AddToLogFile(u"quit TEXTBUF");
}

}  // namespace cv
