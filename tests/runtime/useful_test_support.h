// Streams and yield counting shared by the list and string tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/vcl/Classes.h"
#include "runtime/identity/myKpSmall.h"

namespace cv::testing_support {

using Bytes = std::vector<uint8_t>;

// Copies every byte the stream holds, counted from its memory start and not from the current
// position, so a test can compare the full output after a save.
inline Bytes BytesOf(TMemoryStream& m) {
    return Bytes(m.Memory(), m.Memory() + m.Size());
}

// A memory stream holding the bytes, positioned at 0.
inline void Fill(TMemoryStream& m, const Bytes& bytes) {
    m.Clear();
    if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    m.SetPosition(0);
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Copies v's four bytes in host byte order; for example, -3 gives FD FF FF FF on a little-endian
// host.
inline Bytes Le32(int32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// A stream that accepts at most `room` bytes in all, then no more.
class CappedStream : public TStream {
public:
    explicit CappedStream(int64_t room) : room_(room) {}
    // Reads always report zero bytes, because the stream is only used as a write target.
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* buffer, int64_t count) override {
        // Clamps to the room left and never goes below zero; for example, room 6, position 4 and
        // count 8 give n = 2. Bytes always append to data, and a seek only moves the position that
        // is checked against room.
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, room_ - pos_));
        const auto* p = static_cast<const uint8_t*>(buffer);
        data.insert(data.end(), p, p + n);
        pos_ += n;
        return n;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        if (origin == soEnd) pos_ = static_cast<int64_t>(data.size()) + offset;
        else if (origin == soCurrent) pos_ += offset;
        else pos_ = offset;
        return pos_;
    }
    Bytes data;

private:
    int64_t room_;
    int64_t pos_ = 0;
};

// Counts MyYieldProcess calls while alive.
class YieldCounter {
public:
    // Registers Count with this object as its context. A new counter replaces any hook already
    // set, and the destructor empties the hook rather than restoring the earlier one, so counters
    // should not overlap. Copying is deleted because the hook stores this address.
    YieldCounter() { AYieldProcessProc = {&Count, this}; }
    ~YieldCounter() { AYieldProcessProc = {}; }
    YieldCounter(const YieldCounter&) = delete;
    YieldCounter& operator=(const YieldCounter&) = delete;
    int calls = 0;

private:
    static void Count(void* self) { ++static_cast<YieldCounter*>(self)->calls; }
};

}  // namespace cv::testing_support
