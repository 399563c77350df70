// What every exported function does at the library's edge: read the host's
// arguments (null texts as empty, Booleans by their low bits) and keep any
// C++ exception inside the library.
#pragma once

#include <cstdint>
#include <string_view>

#include "api/cv7_api.h"

namespace cv {

// A text passed in by the host; null is the empty text.
std::u16string_view ApiText(const char16_t* text);

// A Boolean argument: true when its low 16 bits are not 0.
inline bool ApiBool(cv7_boolarg value) { return static_cast<uint16_t>(value) != 0; }
// GetWordListDetails reads only the low 8 bits of its flag.
inline bool ApiBoolLowByte(cv7_boolarg value) { return static_cast<uint8_t>(value) != 0; }
inline cv7_wordbool ApiWordBool(bool value) { return value ? CV7_TRUE : CV7_FALSE; }

// Called inside a catch block: logs the exception in flight with the export's
// name when logging is on and posts its message to the host as the reason of
// the failure (kShellEventFailure). Never throws.
void ApiExceptionCaught(const char* export_name) noexcept;

// Runs body; an exception leaving it is caught and reported, and the export
// answers on_error instead.
template <class Result, class Body>
Result ApiGuarded(const char* export_name, Result on_error, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        ApiExceptionCaught(export_name);
        return on_error;
    }
}

template <class Body>
void ApiGuarded(const char* export_name, Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        ApiExceptionCaught(export_name);
    }
}

}  // namespace cv
