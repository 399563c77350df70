/*
 * Digit tests over UTF-16 and 8-bit text, and a linear search for the first greater integer. The
 * 8-bit test goes through the code-page conversion only when it has found no ASCII digit and some
 * byte is at or above 0x80.
 */
#include "suite/smallpacks/CV7RicheditPack.h"

#include <string>

#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"

namespace cv {

bool ContainsADigitW(std::u16string_view text) {
    const uint16_t* classes = CharType1Table();
    for (const char16_t c : text)
        if (classes[c] & C1_DIGIT) return true;
    return false;
}

bool ContainsADigitA(std::string_view text, UINT code_page) {
    bool high = false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= '0' && b <= '9') return true;
        // A text of ASCII bytes with no ASCII digit can hold no other digit, so it is never
        // converted.
        high = high || b >= 0x80;
    }
    return high && ContainsADigitW(AnsiToString(text, code_page));
}

int32_t ScanForIntBigger(int32_t value, const int32_t* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (values[i] > value) return i;
    return -1;
}

}  // namespace cv
