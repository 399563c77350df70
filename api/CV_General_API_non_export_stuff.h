// State behind the exports that is not exported itself.
#pragma once

#include <cstdint>
#include <string>

#include "api/cv7_api.h"
#include "platform/win/WinTypes.h"

namespace cv {

// The shell window the library's set-up registered in the settings buffer;
// 0 when it registered none. Detach clears the buffer's window only when it
// is still this one.
extern HWND APIRegisteredShellWnd;

// The host's progress procedures; set when `code` is not null.
struct TAPIProgressShowProc {
    cv7_progress_show_proc code = nullptr;
    void* data = nullptr;
};
struct TAPIProgressPositionProc {
    cv7_progress_position_proc code = nullptr;
    void* data = nullptr;
};
extern TAPIProgressShowProc APIProgressShowProc;
extern TAPIProgressPositionProc APIProgressBarPositionProc;

// The tool slots the per-tool lists of files to process have (tool_type 0..21).
constexpr int32_t kAPIToolSlots = 22;

// The host's set-up: own handle 1, the host's window as the shell window
// (remembered for detach), the yield procedure stored. Answers the settings
// file's name: Get_Ini_Folder (else GetMyDocumentsCorvFolder) with a
// trailing delimiter, then the shell tool's program name with ".ini".
std::u16string SetUpHostMessaging(HWND shell_window, cv7_yield_proc code, void* data);
// Selects the tool by the low byte of `tool`; a byte above 21 keeps the
// current tool and is logged. Answers whether the tool was taken.
bool SelectCurrentTool(int32_t tool);

// Frees the four search-item lists and every tool's list of files to
// process, so that a library loaded again starts from nothing.
void FreeSearchItemLists();
void FreeEveryFilesToProcessList();

void CV_General_API_non_export_stuff_initialization();
void CV_General_API_non_export_stuff_finalization();

}  // namespace cv
