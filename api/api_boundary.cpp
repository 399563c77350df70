#include "api/api_boundary.h"

#include <exception>
#include <string>

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/logging_utilities.h"

namespace cv {

std::u16string_view ApiText(const char16_t* text) {
    return text == nullptr ? std::u16string_view{} : std::u16string_view{text};
}

void ApiExceptionCaught(const char* export_name) noexcept {
    if (!keeping_log) return;
    try {
        std::u16string what = u"unknown exception";
        try {
            throw;
        } catch (const Exception& e) {
            what = e.Message();
        } catch (const std::exception& e) {
            what = UTF8ToString(e.what());
        } catch (...) {
        }
        AddToLogFile(u"exception in " + UTF8ToString(export_name) + u": " + what);
    } catch (...) {
        // Nothing more can be done without letting it reach the host.
    }
}

}  // namespace cv
