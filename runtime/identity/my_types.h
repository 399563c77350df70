// Tool names and program file names, format numbers, version texts and the
// choice of the running tool.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Sets.h"
#include "runtime/identity/my_types_mini.h"

namespace cv {

inline constexpr int32_t kCVMajorVersion = 7;

enum TMySearchFlag : uint8_t {
    myReplace,
    myConfirmFinds,
    myCaseIsSensitive,
    mySW_To_Avoid,
    myLeftBounded,
    myRightBounded,
};
using TMySearchFlags = TSetOf<TMySearchFlag, 1>;

struct TVersionAndDateRec {
    char16_t version[51] = {};
    char16_t date[51] = {};
};

// The tool that is running; chooses the file-format number, the log prefix
// and the list of texts to process.
extern tool_type current_tool_var;

// The format number a stored file of each tool carries.
extern const int32_t CurrentSignature[kToolCount];

// Display name of a tool; empty for tools without a name and values above 21.
std::u16string Tool_Name(tool_type tool);
// The program file name: blanks to "_", then "7" and ".exe" (".dll" for the
// API library); empty when the tool has no name.
std::u16string GetShortToolFilename(tool_type tool);
// The running program's folder (with a trailing delimiter) and the short name.
std::u16string GetFullToolFilename(tool_type tool);
// Chooses current_tool_var from the running program's file name, ignoring
// case; tt_no_tool_at_all when no tool's program name matches.
void SetCurrentTool();

// Through a 64-bit intermediate, so values of 2^31 and above stay positive.
float CardinalToSingle(uint32_t value);
float IntToSingle(int32_t value);

std::u16string CurrentCVMajorVersion100Str();  // "7.0.0.100"
std::u16string CorvaneControllerCaption();     // "Corvane Tools 7.0"
std::u16string CVCurrentDownloadFolder();      // the download folder of this major version, with "/"
std::u16string CorvaneHelpURL();               // download folder + "HTML/"
std::u16string CVVerifiqueINF();               // download folder + "CVUpdate7.inf"

}  // namespace cv
