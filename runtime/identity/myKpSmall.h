// The cooperative yield hook, the cancellation request, waiting through the
// hook, and the user message for a failed shell-execute request.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/identity/basic_types.h"

namespace cv {

// The host's yield procedure: a function and the object it is called with.
struct TYieldProcessProc {
    void (*code)(void* data) = nullptr;
    void* data = nullptr;
};

// Registered when `code` is not null. Written by the library's export that
// receives the host's procedure and cleared at shut-down.
extern TYieldProcessProc AYieldProcessProc;

enum Tpanic_mode : uint8_t {
    panic_no_panic = 0,
    panic_stop_at_EOF = 1,  // stop when the current text is finished
    panic_stop_asap = 2,    // stop as soon as possible
    panic_stop = 3,
};
// The cancellation request; loops compare it with a threshold of their own.
extern Tpanic_mode panic_mode;

extern bool Global_ErrorMessageBusy;
extern bool yes_to_all;
extern bool no_to_all;

// Calls the host's yield procedure when one is registered. An exception from
// it passes to the caller.
inline void MyYieldProcess() {
    if (AYieldProcessProc.code) AYieldProcessProc.code(AYieldProcessProc.data);
}

// Yields for a loop whose steps take well under a microsecond (a token
// counted): MyYieldProcess at the first Step after Restart, then at every
// `every`-th step, so that the host still runs (and a stop it asks for is
// seen) within a fraction of a millisecond while costing the loop a counter.
class TYieldBudget {
public:
    explicit TYieldBudget(int32_t every) : every_(every > 0 ? every : 1) {}
    void Restart() { left_ = 1; }
    void Step() {
        if (--left_ > 0) [[likely]]
            return;
        left_ = every_;
        MyYieldProcess();
    }

private:
    int32_t every_;
    int32_t left_ = 1;
};

// Each waits while its condition holds, yielding four times per pass, and
// answers True when it gave up because more than `seconds` whole seconds
// passed, False when the condition ended (or never held: then without yielding).
bool WaitTillDone(bool& done, int32_t seconds);    // waits while !done
bool WaitedFor(bool& busy, int32_t seconds);       // waits while busy
bool EspereFuncao(const TBoolFunct& still_waiting, int32_t seconds);

// Shows the user message for a failed shell-execute result (codes 0 to 31)
// and returns `code` unchanged.
int32_t CheckExec(uint32_t code, const std::u16string& name);
// "Not enough memory to run " followed by name.
std::u16string NotEnoughMemoryToRun(const std::u16string& name);

void myKpSmall_initialization();
void myKpSmall_finalization();

}  // namespace cv
