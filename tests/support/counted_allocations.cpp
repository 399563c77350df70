/*
 * Counts the heap bytes the process takes and gives back, into counters that are shared by every
 * thread and move only while a TCountedAllocations lives. Its constructor zeroes them and then
 * turns counting on, and its destructor turns it off. Under AddressSanitizer, the sanitizer's
 * malloc and free hooks feed the counters. Otherwise, replacement operator new and delete forms
 * built on malloc feed them. Both routes go through Taken and Given.
 */
#include "tests/support/counted_allocations.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC marks AddressSanitizer with __SANITIZE_ADDRESS__, and Clang reports it through
// __has_feature, so either defines the same switch.
#define CV_COUNTED_THROUGH_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CV_COUNTED_THROUGH_SANITIZER 1
#endif
#endif

namespace cv::testing_support {
namespace {

std::atomic<bool> counting{false};
std::atomic<int64_t> held{0};
std::atomic<int64_t> peak{0};

// fetch_add returns the old total, so adding bytes again gives the new one. The loop raises peak
// only while now is above it, and a failed compare_exchange_weak reloads most. For example, with
// held 100 and peak 150, taking 80 makes now 180 and peak 180.
void Taken(size_t bytes) {
    if (!counting.load(std::memory_order_relaxed)) return;
    const int64_t now = held.fetch_add(static_cast<int64_t>(bytes), std::memory_order_relaxed) +
                        static_cast<int64_t>(bytes);
    int64_t most = peak.load(std::memory_order_relaxed);
    while (now > most && !peak.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
    }
}

// Blocks freed while counting is on are subtracted even if they were taken earlier, which is why
// Held can drop below 0.
void Given(size_t bytes) {
    if (counting.load(std::memory_order_relaxed)) held.fetch_sub(static_cast<int64_t>(bytes), std::memory_order_relaxed);
}

}  // namespace

TCountedAllocations::TCountedAllocations() {
    // The counters are zeroed before counting is switched on, so no allocation from before the
    // start is counted against them.
    held.store(0);
    peak.store(0);
    counting.store(true);
}

TCountedAllocations::~TCountedAllocations() { counting.store(false); }

int64_t TCountedAllocations::Held() const { return held.load(); }

int64_t TCountedAllocations::Peak() const { return peak.load(); }

// Later peaks are then measured from the current total rather than from the start.
void TCountedAllocations::ResetPeak() { peak.store(held.load()); }

}  // namespace cv::testing_support

#ifdef CV_COUNTED_THROUGH_SANITIZER

// The sanitizer's own allocator calls these for every block it hands out
// and takes back (the block still held as the second is called).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace {

void CountedMalloc(const volatile void*, size_t size) { cv::testing_support::Taken(size); }
// The free hook gets only the pointer, so the size comes from the sanitizer while the block is
// still held.
void CountedFree(const volatile void* p) { cv::testing_support::Given(__sanitizer_get_allocated_size(p)); }

// The initializer of this constant installs the hooks during static initialization, and its value
// is never read.
[[maybe_unused]] const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(CountedMalloc, CountedFree);

}  // namespace

#else

// The program's operator new and delete, on malloc, counted at the usable
// size of the block.
namespace {

void* CountedNew(size_t size, size_t alignment, bool nothrow) {
    // A size of 0 is raised to 1 so that each request gets its own non-null block.
    if (size == 0) size = 1;
    void* p = alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (p == nullptr) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    // Counting the usable size, which can exceed the size asked for, matches what CountedDelete
    // subtracts, so each block balances.
    cv::testing_support::Taken(malloc_usable_size(p));
    return p;
}

void CountedDelete(void* p) noexcept {
    if (p == nullptr) return;
    cv::testing_support::Given(malloc_usable_size(p));
    std::free(p);
}

constexpr size_t kPlain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

}  // namespace

// Every new form, plain, array, nothrow and aligned, goes through CountedNew, and only the nothrow
// forms return null on failure.
void* operator new(size_t size) { return CountedNew(size, kPlain, false); }
void* operator new[](size_t size) { return CountedNew(size, kPlain, false); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedNew(size, kPlain, true); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedNew(size, kPlain, true); }
void* operator new(size_t size, std::align_val_t a) { return CountedNew(size, static_cast<size_t>(a), false); }
void* operator new[](size_t size, std::align_val_t a) { return CountedNew(size, static_cast<size_t>(a), false); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return CountedNew(size, static_cast<size_t>(a), true);
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return CountedNew(size, static_cast<size_t>(a), true);
}
// Every delete form drops its size and alignment, since free releases blocks from both malloc and
// aligned_alloc.
void operator delete(void* p) noexcept { CountedDelete(p); }
void operator delete[](void* p) noexcept { CountedDelete(p); }
void operator delete(void* p, size_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, size_t) noexcept { CountedDelete(p); }
void operator delete(void* p, std::align_val_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { CountedDelete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { CountedDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { CountedDelete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { CountedDelete(p); }

#endif
