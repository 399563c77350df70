// A user word hook for the tests: a fixed table of answers in both modes.
// "boom" raises, a word out of the table is answered unchanged. The last
// call's locale and mode flag are kept for the tests to read.
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

struct Answer {
    const char* word;
    const char* answer;  // nullptr: the word is dropped
};

// Renames to an earlier and to a later word of the list, two words to one
// new word, a drop, an unchanged answer and a rename in another case.
const Answer kTable[] = {
    {"cat", "dog"},      {"zebra", "ant"},    {"mouse", "rodent"}, {"rat", "rodent"},
    {"spam", nullptr},   {"same", "same"},    {"COLOUR", "Color"},
};

// UTF-16 copies of the answers, built on first use.
char16_t wide_answers[sizeof kTable / sizeof kTable[0]][16];

uint32_t last_lcid = 0;
int32_t last_is_unicode = 1;

// The word as ASCII (a non-ASCII unit gives '?'); false when it is too long.
bool Narrowed(const void* word, int32_t is_unicode, char (&out)[64]) {
    size_t n = 0;
    if (is_unicode != 0) {
        for (const auto* p = static_cast<const char16_t*>(word); *p; ++p) {
            if (n + 1 >= sizeof out) return false;
            out[n++] = *p < 128 ? static_cast<char>(*p) : '?';
        }
    } else {
        for (const auto* p = static_cast<const char*>(word); *p; ++p) {
            if (n + 1 >= sizeof out) return false;
            out[n++] = *p;
        }
    }
    out[n] = 0;
    return true;
}

const void* InMode(const char* answer, size_t row, int32_t is_unicode) {
    if (is_unicode == 0) return answer;
    char16_t* w = wide_answers[row];
    size_t i = 0;
    for (; answer[i]; ++i) w[i] = static_cast<char16_t>(answer[i]);
    w[i] = 0;
    return w;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* WordlistChangeWord(const void* word, uint32_t lcid,
                                                                                int32_t is_unicode) {
    last_lcid = lcid;
    last_is_unicode = is_unicode;
    char narrow[64];
    if (!Narrowed(word, is_unicode, narrow)) return word;
    if (std::strcmp(narrow, "boom") == 0) throw std::runtime_error("hook failure");
    for (size_t row = 0; row < sizeof kTable / sizeof kTable[0]; ++row) {
        if (std::strcmp(narrow, kTable[row].word) != 0) continue;
        if (kTable[row].answer == nullptr) return nullptr;
        return InMode(kTable[row].answer, row, is_unicode);
    }
    return word;
}

extern "C" __attribute__((visibility("default"))) void WordlistHookLastCall(uint32_t* lcid, int32_t* is_unicode) {
    *lcid = last_lcid;
    *is_unicode = last_is_unicode;
}
