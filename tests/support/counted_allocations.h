// The heap bytes the process takes while a TCountedAllocations lives: what
// it holds beyond what it held at the start (frees of older blocks count
// against it), and the most it held so. Under AddressSanitizer every heap
// block of every thread counts, at the size asked for (the sanitizer's
// allocator hooks); else the blocks of the test program's operator new and
// delete count, at their usable size, and plain malloc does not
// (tests/support/counted_allocations.cpp, which a test program that uses this
// header takes in).
#pragma once

#include <cstdint>

namespace cv::testing_support {

class TCountedAllocations {
public:
    TCountedAllocations();
    ~TCountedAllocations();
    TCountedAllocations(const TCountedAllocations&) = delete;
    TCountedAllocations& operator=(const TCountedAllocations&) = delete;

    // The bytes held beyond those held at the start (below 0 when more were
    // freed than taken).
    int64_t Held() const;
    // The most Held was since the start or the last ResetPeak.
    int64_t Peak() const;
    // Peak from now on: the most held from what is held now.
    void ResetPeak();
};

}  // namespace cv::testing_support
