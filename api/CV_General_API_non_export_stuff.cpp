#include "api/CV_General_API_non_export_stuff.h"

namespace cv {

HWND APIRegisteredShellWnd = 0;

void FreeKeywordsHolder() {}
void FreeSearchItemLists() {}
void FreeEveryFilesToProcessList() {}

void CV_General_API_non_export_stuff_initialization() { APIRegisteredShellWnd = 0; }
void CV_General_API_non_export_stuff_finalization() { APIRegisteredShellWnd = 0; }

}  // namespace cv
