#include "runtime/files/UTF8_UNit.h"

#include <algorithm>
#include <cstring>

#include "runtime/identity/myKpSmall.h"

namespace cv {

namespace {

constexpr std::array<uint8_t, 256> MakeTrailingBytes() {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = b < 0xC0 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
    return t;
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The 16 bytes at p are all below 80.
[[gnu::always_inline]] inline bool Ascii16(const uint8_t* p) {
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return ((a | b) & kHighBits) == 0;
}

// The sequence led by the byte p[i] (80 or above): its length (2 to 4) with
// its code point in cp; 0 when it is malformed; -1 when the end of the bytes
// cuts it off while it is well-formed as far as it goes.
[[gnu::always_inline]] inline int SequenceAt(const uint8_t* p, size_t n, size_t i,
                                             uint32_t& cp) {
    const uint8_t b = p[i];
    int need;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        cp = b & 0x0Fu;
        if (b == 0xE0) lo = 0xA0;       // overlong
        else if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        cp = b & 0x07u;
        if (b == 0xF0) lo = 0x90;       // overlong
        else if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    for (int k = 1; k <= need; ++k) {
        if (i + static_cast<size_t>(k) >= n) return -1;
        const uint8_t c = p[i + static_cast<size_t>(k)];
        if (c < lo || c > hi) return 0;
        cp = (cp << 6) | (c & 0x3Fu);
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

// Walks the n bytes at p and answers where it stopped: n when they are all
// well-formed; otherwise the offset of the first sequence that is malformed
// (malformed set) or cut off by the end (malformed clear).
size_t ScanUTF8(const uint8_t* p, size_t n, bool& multibyte, bool& malformed) {
    malformed = false;
    size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            while (i + 16 <= n && Ascii16(p + i)) i += 16;
            while (i < n && p[i] < 0x80) ++i;
            continue;
        }
        uint32_t cp;
        const int len = SequenceAt(p, n, i, cp);
        if (len <= 0) {
            malformed = len == 0;
            return i;
        }
        multibyte = true;
        i += static_cast<size_t>(len);
    }
    return n;
}

constexpr size_t kYieldBlock = size_t{64} << 10;

}  // namespace

const std::array<uint8_t, 256> TrailingBytesForUTF8 = MakeTrailingBytes();

std::string UTF8SignatureAsUTF8String() {
    return std::string(UTF8_signature.begin(), UTF8_signature.end());
}

bool IsUTF8Signature(TThreeBytes bytes) { return bytes == UTF8_signature; }

bool IsUTF8SignatureA(const char* p) {
    // Compared in order, so a terminator ends the comparison.
    return p != nullptr && static_cast<uint8_t>(p[0]) == UTF8_signature[0] &&
           static_cast<uint8_t>(p[1]) == UTF8_signature[1] &&
           static_cast<uint8_t>(p[2]) == UTF8_signature[2];
}

bool IsUTF8SignatureW(const char16_t* p) {
    if (p == nullptr || p[0] == 0 || p[1] == 0) return false;
    return (p[0] & 0xFF) == UTF8_signature[0] && (p[0] >> 8) == UTF8_signature[1] &&
           (p[1] & 0xFF) == UTF8_signature[2];
}

int64_t UTF8LengthInChars(std::string_view s) {
    const size_t n = s.size();
    size_t i = 0;
    int64_t count = 0;
    while (i < n) {
        const auto b = static_cast<uint8_t>(s[i]);
        ++count;
        if (b < 0x80) i += 1;
        else if ((b & 0xE0) == 0xC0) i += 2;
        else if ((b & 0xF0) == 0xE0) i += 3;
        else if ((b & 0xF8) == 0xF0) i += 4;
        else if ((b & 0xFC) == 0xF8) i += 5;
        else if ((b & 0xFE) == 0xFC) i += 6;
        else return static_cast<int64_t>(n);
    }
    return i == n ? count : static_cast<int64_t>(n);
}

bool IsValidUTF8Sequence(std::string_view s, int32_t n) {
    if (n < 1 || n > 4 || static_cast<size_t>(n) > s.size()) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    if (TrailingBytesForUTF8[p[0]] + 1 != n) return false;
    if (n == 1) return p[0] < 0x80;
    uint32_t cp;
    return SequenceAt(p, static_cast<size_t>(n), 0, cp) == n;
}

bool CheckedUTF(std::string_view s, bool& all_single) {
    all_single = true;
    TUTF8Validator v;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t i = 0; i < s.size(); i += kYieldBlock) {
        MyYieldProcess();
        const bool ok = v.Feed(p + i, std::min(kYieldBlock, s.size() - i));
        all_single = !v.Multibyte();
        if (!ok) return false;
    }
    return v.Finish();
}

bool IsWellFormedUTF8(const uint8_t* p, size_t n, bool* multibyte) {
    bool mb = false, malformed = false;
    const bool ok = ScanUTF8(p, n, mb, malformed) == n;
    if (multibyte != nullptr) *multibyte = mb;
    return ok;
}

int64_t DecodeWellFormedUTF8(const uint8_t* p, size_t n, char16_t* dst) {
    size_t i = 0, o = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            while (i + 16 <= n && Ascii16(p + i)) {
                for (size_t k = 0; k < 16; ++k) dst[o + k] = p[i + k];
                i += 16;
                o += 16;
            }
            while (i < n && p[i] < 0x80) dst[o++] = p[i++];
            continue;
        }
        uint32_t cp;
        const int len = SequenceAt(p, n, i, cp);
        if (len <= 0) return -1;
        if (cp < 0x10000) {
            dst[o++] = static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            dst[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            dst[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        i += static_cast<size_t>(len);
    }
    return static_cast<int64_t>(o);
}

bool TUTF8Validator::Feed(const uint8_t* p, size_t n) {
    if (failed_) return false;
    size_t i = 0;
    bool malformed = false;
    if (pending_ > 0) {
        // Finish the sequence the last piece cut off. Its lead byte passed
        // the check, so it announces 1 to 3 more bytes.
        const size_t want = TrailingBytesForUTF8[carry_[0]] + 1u;
        while (pending_ < want && i < n) carry_[pending_++] = p[i++];
        bool mb = false;
        const size_t stop = ScanUTF8(carry_, pending_, mb, malformed);
        if (malformed) {
            failed_ = true;
            return false;
        }
        if (stop < pending_) return true;  // still unfinished: this piece is used up
        multibyte_ = true;
        pending_ = 0;
    }
    const size_t stop = ScanUTF8(p + i, n - i, multibyte_, malformed);
    if (malformed) {
        failed_ = true;
        return false;
    }
    pending_ = n - i - stop;  // at most 3 bytes
    std::memcpy(carry_, p + i + stop, pending_);
    return true;
}

}  // namespace cv
