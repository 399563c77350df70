// The XOR scrambling of WinGenOk.h: the built-in key and the three passes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/strings/WinGenOk.h"

namespace cv {

// Starts as the default key during static initialisation and is reset to it by
// WinGenOk_initialization.
std::u16string nunca_muda_senhatory = Default_nunca_muda_senhatory;

namespace {

// SetNuncaMudaSenhatory rejects keys longer than this.
constexpr size_t kMaxKeyUnits = 50;

// One unit combined with its key unit; kept when the combination is 0 or 26.
inline char16_t Combined(char16_t unit, char16_t key_unit) {
    const auto c = static_cast<char16_t>(unit ^ key_unit);
    // Keeping the unit when the XOR is 0 stops a zero from cutting the zero-terminated text short:
    // unit 65 with key unit 65 stays 65.
    return c == 0 || c == 26 ? unit : c;
}

size_t ZeroTerminatedLength(const char16_t* p) {
    return std::char_traits<char16_t>::length(p);
}

}  // namespace

bool SetNuncaMudaSenhatory(std::u16string_view key) {
    if (key.empty() || key.size() > kMaxKeyUnits || key.find(u'\0') != key.npos) return false;
    nunca_muda_senhatory.assign(key);
    return true;
}

bool XorScrambleWithKey(char16_t* s, const char16_t* key) {
    if (key == nullptr || *key == 0) return false;
    if (s == nullptr) return true;
    const size_t key_length = ZeroTerminatedLength(key);
    // The key index cycles 0 to L-1 as the text advances and wraps at the key's length.
    size_t k = 0;
    for (; *s != 0; ++s) {
        *s = Combined(*s, key[k]);
        if (++k == key_length) k = 0;
    }
    return true;
}

bool IsItTokenpoolNuncaMuda(char16_t* s) {
    return XorScrambleWithKey(s, nunca_muda_senhatory.c_str());
}

bool StagedIsIt(char16_t* s, const char16_t* key, int32_t n) {
    if (key == nullptr || *key == 0 || n < 1) return false;
    if (s == nullptr) return true;
    // Runs over the text up to its zero terminator from position 0, so the key index starts at 0.
    return StagedIsItAt(s, ZeroTerminatedLength(s), 0, key, n);
}

bool StagedIsItAt(char16_t* s, size_t count, int64_t position, std::u16string_view key,
                  int32_t n) {
    if (key.empty() || n < 1 || position < 0) return false;
    const auto block = static_cast<uint64_t>(n);
    // The piece starts part-way through a block: with n=4 and position 6, in_block starts at 2, so
    // unit 0 uses key[2 mod L].
    uint64_t in_block = static_cast<uint64_t>(position) % block;
    for (size_t i = 0; i < count; ++i) {
        s[i] = Combined(s[i], key[in_block % key.size()]);
        if (++in_block == block) in_block = 0;
    }
    return true;
}

}  // namespace cv
