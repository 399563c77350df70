// The debug log: UTF-16 LE with a byte-order mark, one line per event, each
// prefixed by the running tool's code; appended to, never rewritten.
#pragma once

#include <string>

#include "runtime/identity/my_types_mini.h"

namespace cv {

// Logging is on. Callers test it before building a log text; the writer
// switches it off after a failure to write.
extern bool keeping_log;

// The line prefix of a tool: "(W): ", "(CV7): ", ... or "(??)" for tools without one.
std::u16string LogPrefix(tool_type tool);

// Adds the text (and a line break when new_line) with the running tool's prefix.
void AddToLogFile(const std::u16string& text, bool new_line = true);

std::u16string GetLogFilename();
void SetLogFilename(const std::u16string& name);

// "**********" and "LOG STARTED at " with the current date and time.
void StartNewLogSection();
// Deletes an existing log file and starts a new section; failures are ignored.
void ClearLogFile();

// Called once while the writer holds the file (re-entrancy tests); nullptr clears it.
void SetLogWriteHookForTests(void (*hook)());

void logging_utilities_initialization();
void logging_utilities_finalization();

}  // namespace cv
