// The second runtime package of the suite: standard headings, tool image
// sizes, print measures, dialogs and statistics. One include for callers.
//
// Start-up: Tool_image_basics_initialization().
#pragma once

#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/runtimepack2/Dont_remind_me_dlg.h"
#include "suite/runtimepack2/Printutilities.h"
#include "suite/runtimepack2/Tool_image_basics.h"

// ---- statistics ----
#include "suite/runtimepack2/runtimepack2_shuffle.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
