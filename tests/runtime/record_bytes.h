// Byte helpers for the tests of records stored whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/vcl/Classes.h"

namespace cv::rectest {

using Bytes = std::vector<uint8_t>;

inline Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(gen());
    return b;
}

inline Bytes StreamBytes(TMemoryStream& ms) { return Bytes(ms.Memory(), ms.Memory() + ms.Size()); }

// The bytes of a record as a stream stores it.
template <class T>
Bytes StoredBytes(const T& rec) {
    TMemoryStream ms;
    ms.WriteValue(rec);
    return StreamBytes(ms);
}

// A record read from stored bytes through a stream.
template <class T>
T ReadStored(const Bytes& b) {
    TMemoryStream ms;
    ms.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    ms.SetPosition(0);
    T rec;
    ms.ReadValue(rec);
    return rec;
}

inline uint16_t U16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
inline uint32_t U32At(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline float F32At(const Bytes& b, size_t at) {
    float f;
    std::memcpy(&f, b.data() + at, 4);
    return f;
}
inline double F64At(const Bytes& b, size_t at) {
    double d;
    std::memcpy(&d, b.data() + at, 8);
    return d;
}

}  // namespace cv::rectest
