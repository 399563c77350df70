// A set of enumeration members stored as a bitmask of a fixed number of
// bytes (bit n for ordinal n), as the stored layouts hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace cv {

template <class E, size_t Bytes>
struct TSetOf {
    uint8_t bits[Bytes] = {};

    constexpr TSetOf() = default;
    constexpr TSetOf(std::initializer_list<E> members) {
        for (E m : members) Include(m);
    }

    constexpr bool Contains(E m) const {
        const size_t n = static_cast<size_t>(m);
        return n < Bytes * 8 && (bits[n >> 3] >> (n & 7)) & 1;
    }
    constexpr void Include(E m) {
        const size_t n = static_cast<size_t>(m);
        if (n < Bytes * 8) bits[n >> 3] |= static_cast<uint8_t>(1u << (n & 7));
    }
    constexpr void Exclude(E m) {
        const size_t n = static_cast<size_t>(m);
        if (n < Bytes * 8) bits[n >> 3] &= static_cast<uint8_t>(~(1u << (n & 7)));
    }
    constexpr bool Empty() const {
        for (uint8_t b : bits)
            if (b) return false;
        return true;
    }
    constexpr void Clear() {
        for (uint8_t& b : bits) b = 0;
    }
    friend constexpr bool operator==(const TSetOf& a, const TSetOf& b) {
        for (size_t i = 0; i < Bytes; ++i)
            if (a.bits[i] != b.bits[i]) return false;
        return true;
    }
};

}  // namespace cv
