// A user line hook for the tests: drops every line whose hit is at an odd
// byte position, raises for a line holding "boom", and keeps the rest. The
// arguments of the last call are kept for the tests to read.
#include <cstdint>
#include <stdexcept>

namespace {

int16_t last_midpoint = -1;
int32_t last_is_unicode = -1;
int32_t calls = 0;

bool Holds(const void* line, int32_t is_unicode, const char* word) {
    for (int32_t i = 0;; ++i) {
        const uint32_t c0 = is_unicode ? static_cast<const char16_t*>(line)[i] : static_cast<const uint8_t*>(line)[i];
        if (c0 == 0) return false;
        int32_t k = 0;
        for (; word[k]; ++k) {
            const uint32_t c = is_unicode ? static_cast<const char16_t*>(line)[i + k]
                                          : static_cast<const uint8_t*>(line)[i + k];
            if (c != static_cast<uint8_t>(word[k])) break;
        }
        if (word[k] == 0) return true;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t HandleDadezidanceLine(
    const void* line, int16_t midpoint, int16_t, uint32_t byte_position, uint32_t, int32_t is_unicode,
    const char16_t*) {
    ++calls;
    last_midpoint = midpoint;
    last_is_unicode = is_unicode;
    if (Holds(line, is_unicode, "boom")) throw std::runtime_error("hook failure");
    return byte_position % 2 == 0 ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) void DadezidanceHookLastCall(int32_t* n, int16_t* midpoint,
                                                                               int32_t* is_unicode) {
    *n = calls;
    *midpoint = last_midpoint;
    *is_unicode = last_is_unicode;
}
