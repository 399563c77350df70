/*
 * Holds process-wide state for cooperative waiting and cancellation: the host's yield procedure,
 * the stop request and the yes/no-to-all answers. The three waiting functions share one template
 * loop that yields four times per pass and compares the elapsed whole seconds with a limit.
 * CheckExec turns a shell-execute result code into a message box. Initialization connects the
 * application's yield hook and the save-wait callback to MyYieldProcess and panic_mode;
 * finalization disconnects them and logs the exit when logging is on.
 */
#include "runtime/identity/myKpSmall.h"

#include <cmath>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SaveTargets.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/logging_utilities.h"

namespace cv {

TYieldProcessProc AYieldProcessProc;
Tpanic_mode panic_mode = panic_no_panic;
bool Global_ErrorMessageBusy = false;
bool yes_to_all = false;
bool no_to_all = false;

namespace {

// Whole seconds between two moments. The span is taken to the millisecond
// first, so that a date-time's rounding never turns whole seconds into one less.
int64_t WholeSecondsBetween(TDateTime a, TDateTime b) {
    // TDateTime counts days, hence 86400000 ms per day; e.g. a span computed as 1.9999997 s rounds
    // to 2000 ms and gives 2 where truncating seconds would give 1, while 2999 ms still gives 2.
    // fabs makes the argument order irrelevant.
    return std::llround(std::fabs(a - b) * 86400000.0) / 1000;
}

template <class StillWaiting>
bool WaitLoop(StillWaiting still_waiting, int32_t seconds) {
    bool timed_out = false;
    if (!still_waiting()) return false;
    const TDateTime start = Now();
    for (;;) {
        MyYieldProcess();
        MyYieldProcess();
        MyYieldProcess();
        MyYieldProcess();
        // Strictly greater: with seconds 5 the wait ends once 6 whole seconds have passed; with a
        // negative limit it ends after the first pass.
        timed_out = static_cast<int64_t>(seconds) < WholeSecondsBetween(Now(), start);
        // timed_out is fixed before the condition is re-read, so when the condition ends in the
        // same pass as the limit passes, the answer is still true.
        if (!still_waiting() || timed_out) return timed_out;
    }
}

}  // namespace

bool WaitTillDone(bool& done, int32_t seconds) {
    return WaitLoop([&] { return !done; }, seconds);
}

bool WaitedFor(bool& busy, int32_t seconds) {
    return WaitLoop([&] { return busy; }, seconds);
}

bool EspereFuncao(const TBoolFunct& still_waiting, int32_t seconds) {
    // An empty function counts as a condition that never held.
    if (!still_waiting) return false;
    return WaitLoop([&] { return still_waiting(); }, seconds);
}

std::u16string NotEnoughMemoryToRun(const std::u16string& name) { return u"Not enough memory to run " + name; }

int32_t CheckExec(uint32_t code, const std::u16string& name) {
    std::u16string message;
    switch (code) {
        case 0:
        case 8:
            message = NotEnoughMemoryToRun(name);
            break;
        case 2:
        case 3:
        case 5:
            message = u"Can't access " + name;
            break;
        case 16:
            message = name + u" already running";
            break;
        case 26:
            message = u"Sharing problem: " + name;
            break;
        case 27:
        case 31: {
            // The extension with its dot, as the last dot after the last folder delimiter.
            std::u16string ext;
            // Searching for delimiters as well as dots keeps a dot in a folder name from counting:
            // "x.y\file" gives no extension, "x\doc.txt" gives ".txt".
            const size_t dot = name.find_last_of(u".\\/:");
            if (dot != std::u16string::npos && name[dot] == u'.') ext = name.substr(dot);
            message = u"Can't handle files ending \"" + ext + u"\"";
            break;
        }
        default:
            // Codes 32 and above set no message, so no box is shown.
            if (code < 32) message = u"Can't communicate with " + name;
            break;
    }
    if (!message.empty()) MessageBox(0, message, u"", MB_OK);
    return static_cast<int32_t>(code);
}

void myKpSmall_initialization() {
    panic_mode = panic_no_panic;
    Application.YieldHook = [] { MyYieldProcess(); };
    // A save waiting for a named pipe's reader yields, and a stop ends it.
    SaveWaitEnds = [] {
        MyYieldProcess();
        return panic_mode != panic_no_panic;
    };
}

void myKpSmall_finalization() {
    // Cleared first, so MyYieldProcess does nothing from here on, including during the final log
    // write.
    AYieldProcessProc = TYieldProcessProc{};
    Application.YieldHook = nullptr;
    SaveWaitEnds = nullptr;
    if (keeping_log) AddToLogFile(u"quit myKpSmall");
}

}  // namespace cv
