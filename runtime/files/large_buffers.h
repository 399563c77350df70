// Storage for whole texts and their kinds: not zero-filled when it grows
// (it is written straight away), and, from a few megabytes on, backed by
// large pages where the system offers them, so that first touching a buffer
// of a hundred megabytes takes a few hundred page faults, not tens of
// thousands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace cv {

// Asks for large pages for the whole pages inside the size bytes at p when
// size is at least kLargeBufferBytes; otherwise, and where the system has no
// such advice, does nothing. Never fails.
inline constexpr size_t kLargeBufferBytes = size_t{4} << 20;
void AdviseLargePages(void* p, size_t size);

// An allocator whose elements are default-initialised (left as they are, for
// trivial types) instead of value-initialised (zero-filled) when a vector
// grows, and whose large allocations get AdviseLargePages.
template <class T>
struct TUninitialisedAllocator {
    using value_type = T;

    TUninitialisedAllocator() = default;
    template <class U>
    TUninitialisedAllocator(const TUninitialisedAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        T* p = std::allocator<T>().allocate(n);
        AdviseLargePages(p, n * sizeof(T));
        return p;
    }
    void deallocate(T* p, size_t n) noexcept { std::allocator<T>().deallocate(p, n); }

    template <class U>
    void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U)) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const TUninitialisedAllocator&, const TUninitialisedAllocator&) {
        return true;
    }
};

template <class T>
using TUninitialisedVector = std::vector<T, TUninitialisedAllocator<T>>;

// A file's bytes as the text-file reader reads them.
using TFileBytes = TUninitialisedVector<uint8_t>;

// Capacity for at least n units in text (text.reserve), large pages asked
// for when that allocates a large string, before it is first touched.
void ReserveText(std::u16string& text, size_t n);

// Room for at least n units in text: its units are kept and it grows (with
// zeros: a string has no unfilled growth) to n units when shorter, through
// ReserveText. Answers text.data().
char16_t* RoomForText(std::u16string& text, size_t n);

}  // namespace cv
