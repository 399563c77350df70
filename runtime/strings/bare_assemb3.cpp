/*
 * Removes every occurrence of a unit from an 8-bit or UTF-16 buffer by finding each one with the
 * header's scanners and copying the runs between them down. The file also replaces one UTF-16 unit
 * with another in place, and looks up an int in an array.
 */
#include "runtime/strings/bare_assemb3.h"

#include <cstring>

#include "runtime/strings/bare_assemb.h"

namespace cv {

namespace {

// These overloads let RemoveChar's single body pick the 8-bit or UTF-16 scanner.
const uint8_t* Scan(const uint8_t* p, uint8_t c, int32_t n) { return FastStrScan(p, c, n); }
const char16_t* Scan(const char16_t* p, char16_t c, int32_t n) { return FastStrScanW(p, c, n); }

template <class T>
int32_t RemoveChar(T* buffer, T c, int32_t count) {
    if (!buffer || count <= 0) return 0;
    const T* hit = Scan(buffer, c, count);
    if (!hit) return count;
    // Writing starts at the first hit, so nothing before it moves.
    int32_t w = static_cast<int32_t>(hit - buffer);
    for (int32_t r = w + 1; r < count;) {
        hit = Scan(buffer + r, c, count - r);
        // With no further hit, the run extends to the end of the count.
        const int32_t run = hit ? static_cast<int32_t>(hit - (buffer + r)) : count - r;
        std::memmove(buffer + w, buffer + r, static_cast<size_t>(run) * sizeof(T));
        w += run;
        r += run + 1;
    }
    buffer[w] = T(0);  // w < count: at least one unit was removed
    return w;
}

}  // namespace

int32_t RemoveCharA(uint8_t* buffer, uint8_t c, int32_t count) {
    return RemoveChar(buffer, c, count);
}

int32_t RemoveCharW(char16_t* buffer, char16_t c, int32_t count) {
    return RemoveChar(buffer, c, count);
}

void ReplaceChar1ByChar2W(char16_t* buffer, char16_t c1, char16_t c2, int32_t count) {
    if (!buffer || count <= 0) return;
    for (int32_t i = 0; i < count; ++i)
        if (buffer[i] == c1) buffer[i] = c2;
}

int32_t ScanForInt(int32_t value, const int32_t* entries, int32_t count) {
    if (!entries || count <= 0) return value;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i] == value) return i + 1;
    // When no entry matches, the value itself is returned.
    return value;
}

}  // namespace cv
