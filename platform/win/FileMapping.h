// A read-only view of a whole file mapped into memory (the platform's file
// mapping, opened for reading and shared with other readers and writers).
#pragma once

#include <cstdint>
#include <string>

namespace cv {

class TReadOnlyFileView {
public:
    // Maps the file as it is now. A missing or unreadable file throws
    // EFOpenError; an empty file gives an empty view.
    explicit TReadOnlyFileView(const std::u16string& fileName);
    ~TReadOnlyFileView();
    TReadOnlyFileView(const TReadOnlyFileView&) = delete;
    TReadOnlyFileView& operator=(const TReadOnlyFileView&) = delete;

    const uint8_t* Data() const noexcept { return data_; }
    int64_t Size() const noexcept { return size_; }

private:
    const uint8_t* data_ = nullptr;
    int64_t size_ = 0;
};

}  // namespace cv
