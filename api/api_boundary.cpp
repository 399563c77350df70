#include "api/api_boundary.h"

#include <exception>
#include <string>

#include "platform/vcl/SysUtils.h"
#include "api/exception_handling_unit.h"

namespace cv {

std::u16string_view ApiText(const char16_t* text) {
    return text == nullptr ? std::u16string_view{} : std::u16string_view{text};
}

void ApiExceptionCaught(const char* export_name) noexcept {
    try {
        NoticeCaughtException(u"exception in " + UTF8ToString(export_name), std::current_exception());
    } catch (...) {
        // Nothing more can be done without letting it reach the host.
    }
}

}  // namespace cv
