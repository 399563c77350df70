// Temporary stand-in until the locale service lands: ordinal comparison,
// ASCII-only case folding for NORM_IGNORECASE, failure (0) for unknown flags.
#include "platform/win/Locale.h"

#include <type_traits>

namespace cv {

namespace {
template <class C>
int32_t Crude(DWORD flags, const C* a, int32_t a_len, const C* b, int32_t b_len) {
    constexpr DWORD known = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS |
                            SORT_STRINGSORT | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH;
    if (a == nullptr || b == nullptr || (flags & ~known) != 0) return 0;
    auto len = [](const C* p, int32_t n) {
        if (n >= 0) return n;
        int32_t k = 0;
        while (p[k]) ++k;
        return k;
    };
    const int32_t la = len(a, a_len), lb = len(b, b_len);
    for (int32_t i = 0; i < la && i < lb; ++i) {
        uint32_t x = static_cast<std::make_unsigned_t<C>>(a[i]);
        uint32_t y = static_cast<std::make_unsigned_t<C>>(b[i]);
        if (flags & NORM_IGNORECASE) {
            if (x >= 'A' && x <= 'Z') x += 32;
            if (y >= 'A' && y <= 'Z') y += 32;
        }
        if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    return la < lb ? CSTR_LESS_THAN : la > lb ? CSTR_GREATER_THAN : CSTR_EQUAL;
}
}  // namespace

std::string LocaleNameOfLCID(LCID) { return ""; }
uint32_t AnsiCodePageOfLCID(LCID) { return 1252; }
int32_t CompareStringW(LCID, DWORD flags, const char16_t* a, int32_t a_len, const char16_t* b,
                       int32_t b_len) {
    return Crude(flags, a, a_len, b, b_len);
}
int32_t CompareStringA(LCID, DWORD flags, const char* a, int32_t a_len, const char* b, int32_t b_len) {
    return Crude(flags, a, a_len, b, b_len);
}

}  // namespace cv
