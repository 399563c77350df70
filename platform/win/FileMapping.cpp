/*
 * Opens the file read-only, reads its size with fstat, and maps the whole file as shared and
 * read-only. The descriptor is closed once the mapping exists, and the destructor unmaps it.
 */
#include "platform/win/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

[[noreturn]] void CannotOpen(const std::u16string& fileName, int err) {
    throw EFOpenError(u"Cannot open file \"" + fileName + u"\". " + UTF8ToString(std::strerror(err)));
}

}  // namespace

TReadOnlyFileView::TReadOnlyFileView(const std::u16string& fileName) {
    const int fd = ::open(ToPath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) CannotOpen(fileName, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // errno is saved before close, which may overwrite it, so the message names the first
        // failure.
        const int err = errno;
        ::close(fd);
        CannotOpen(fileName, err);
    }
    // mmap refuses a zero length, so an empty file keeps a null Data and a Size of 0.
    if (st.st_size > 0) {
        void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            const int err = errno;
            ::close(fd);
            CannotOpen(fileName, err);
        }
        // The mapping stays valid after the descriptor is closed below.
        data_ = static_cast<const uint8_t*>(p);
        size_ = st.st_size;
    }
    ::close(fd);
}

TReadOnlyFileView::~TReadOnlyFileView() {
    if (data_) ::munmap(const_cast<uint8_t*>(data_), static_cast<size_t>(size_));
}

}  // namespace cv
