/*
 * Page-rounds a buffer and asks for large pages on it where MADV_HUGEPAGE exists. The text helpers
 * reserve string capacity first, so the advice comes before the memory is first touched.
 */
#include "runtime/files/large_buffers.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace cv {

void AdviseLargePages(void* p, size_t size) {
#if defined(MADV_HUGEPAGE)
    if (p == nullptr || size < kLargeBufferBytes) return;
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (page == 0 || (page & (page - 1)) != 0) return;
    // Rounds the start up and the end down to page multiples: with 4096-byte pages, p = 0x1100 and
    // size 0x3000 give from 0x2000 and to 0x4000.
    const auto from = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<uintptr_t>(p) + size) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)size;
#endif
}

void ReserveText(std::u16string& text, size_t n) {
    if (text.capacity() >= n) return;
    text.reserve(n);
    AdviseLargePages(text.data(), text.capacity() * sizeof(char16_t));
}

char16_t* RoomForText(std::u16string& text, size_t n) {
    if (text.size() < n) {
        ReserveText(text, n);
        text.resize(n);
    }
    return text.data();
}

}  // namespace cv
