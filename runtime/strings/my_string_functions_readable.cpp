/*
 * Replaces escape forms in a copy of user text with the characters they name. Braced forms are
 * decoded first, so a "#" that one of them yields can begin a hash form; both passes convert
 * numbers through CharsOfCode.
 */
#include "runtime/strings/my_string_functions_readable.h"

#include <cstdint>

#include "platform/vcl/Format.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/Locale.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/my_string_functions_fields.h"

namespace cv {

namespace {

// The character(s) of code, or false when the code names no character
// (0, negative, beyond U+10FFFF or a surrogate).
bool CharsOfCode(std::u16string_view number, std::u16string& out) {
    int64_t code = 0;
    if (number.empty() || !TryStrToInt64(number, code)) return false;
    if (code <= 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    out.clear();
    if (code <= 0xFFFF) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        // Example: 0x1F600 gives c = 0xF600, a lead of 0xD800 + 0x3D = 0xD83D and a trail of
        // 0xDC00 + 0x200 = 0xDE00.
        const auto c = static_cast<uint32_t>(code - 0x10000);
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
    return true;
}

bool IsHexSignal(char16_t c) {
    return c == u'X' || c == u'x' || c == u'$' || c == u'H' || c == u'h';
}
bool IsDecDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) {
    return IsDecDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

void DecodeBracedForms(std::u16string& t) {
    static constexpr std::u16string_view kOpen = u"{CHR(";
    static constexpr std::u16string_view kClose = u")}";
    size_t p = 0;  // 0-based search start
    std::u16string chars;
    for (;;) {
        MyYieldProcess();
        if (p > t.size()) return;
        // Upper-cased afresh on each pass because replacements change t; only the marker is sought
        // in this copy, while the close and the digits are read from t.
        const std::u16string upper = UpperCase(t, LOCALE_USER_DEFAULT);
        const size_t open = upper.find(kOpen, p);
        if (open == std::u16string::npos) return;
        const size_t close = t.find(kClose, open);
        if (close == std::u16string::npos || close <= open + kOpen.size()) return;
        const std::u16string number = BracedNumberStrToDigitalformat(
            std::u16string_view(t).substr(open + kOpen.size(), close - open - kOpen.size()));
        if (CharsOfCode(number, chars)) t.replace(open, close + kClose.size() - open, chars);
        if (number.empty()) return;
        // Resuming one unit past the form's start leaves a form that did not convert behind it,
        // and keeps a decoded "{" from opening a new form.
        p = open + 1;
    }
}

void DecodeHashForms(std::u16string& t) {
    std::u16string chars;
    for (;;) {
        MyYieldProcess();
        // The search always starts over at the front, so a decoded "#" is read again; the pass
        // ends only at a "#" whose form does not convert, such as a bare "#".
        const size_t p = t.find(u'#');
        if (p == std::u16string::npos) return;
        size_t i = p + 1;
        std::u16string number;
        if (i < t.size() && IsHexSignal(t[i])) {
            while (i < t.size() && IsHexSignal(t[i])) ++i;
            const size_t digits = i;
            while (i < t.size() && IsHexDigit(t[i])) ++i;
            // The "$" prefix has TryStrToInt64 read the digits as hexadecimal: "#x41;" yields
            // "$41", the ";" is consumed and all five units become "A".
            if (i > digits) number = u"$" + t.substr(digits, i - digits);
            if (i > digits && i < t.size() && t[i] == u';') ++i;
        } else {
            while (i < t.size() && IsDecDigit(t[i])) ++i;
            number = t.substr(p + 1, i - p - 1);
        }
        if (!CharsOfCode(number, chars)) return;
        t.replace(p, i - p, chars);
    }
}

}  // namespace

std::u16string CVFormattedReadableStringToWorkString(std::u16string_view s) {
    std::u16string t(s);
    DecodeBracedForms(t);
    DecodeHashForms(t);
    return t;
}

}  // namespace cv
