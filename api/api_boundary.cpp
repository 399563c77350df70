#include "api/api_boundary.h"

#include <exception>
#include <string>

#include "platform/vcl/SysUtils.h"
#include "api/exception_handling_unit.h"
#include "corpus/input/corv_minimal.h"

namespace cv {

std::u16string_view ApiText(const char16_t* text) {
    return text == nullptr ? std::u16string_view{} : std::u16string_view{text};
}

static_assert(CV7_EVENT_MESSAGE == kShellEventMessage);
static_assert(CV7_EVENT_DONE == kShellEventChosenTextsSaved);
static_assert(CV7_EVENT_FAILURE == kShellEventFailure);
static_assert(CV7_EVENT_SKIPPED == kShellEventSkipped);
static_assert(CV7_EVENT_NOTICE == kShellEventNotice);
static_assert(CV7_EVENT_MEMORY_SHORT == kShellEventMemoryShort);

void ApiExceptionCaught(const char* export_name) noexcept {
    try {
        const std::exception_ptr error = std::current_exception();
        NoticeCaughtException(u"exception in " + UTF8ToString(export_name), error);
        // The host learns why the call fails (the log has it already).
        PostTextToShell(kShellEventFailure, ExceptionText(error), false);
    } catch (...) {
        // Nothing more can be done without letting it reach the host.
    }
}

}  // namespace cv
