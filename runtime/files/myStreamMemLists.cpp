/*
 * Shares memory between processes through a named POSIX shared-memory object. TMemoryMapFile opens
 * or creates the object, holds a shared flock on it while mapped, and on Close unlinks it when no
 * other holder's lock remains. TFlexibleSizeMap adds bounded reads and writes and grows the object
 * on demand. TMyStreamMemList writes a four-byte total at offset 0 and then each holder through
 * WriteHolderToMap, and reads them back in LoadFromMemmap.
 */
#include "runtime/files/myStreamMemLists.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>

#include "platform/vcl/Format.h"
#include "platform/vcl/SaveTargets.h"

namespace cv {

// Sizes and totals are copied as raw bytes with memcpy, so the block's layout is native
// little-endian int32.
static_assert(std::endian::native == std::endian::little);

namespace {

// The object is kept at least this much larger than the usable size: size 100 asks for a 104-byte
// object.
constexpr int64_t kSpareBytes = 4;

std::u16string Utf16(const char* s) { return std::u16string(s, s + std::strlen(s)); }

// The POSIX object name, or "" when the name cannot be one.
std::string ObjectName(std::u16string_view name) {
    // A slash or an embedded zero cannot follow the leading slash, and a name longer than NAME_MAX
    // is refused. Both give the empty string, which callers treat as failure.
    if (name.find(u'/') != name.npos || name.find(u'\0') != name.npos) return {};
    std::string utf8 = "/" + ToPath(name).string();
    return utf8.size() > NAME_MAX ? std::string() : utf8;
}

}  // namespace

// ---- TMemoryMapFile ----

TMemoryMapFile::TMemoryMapFile(std::u16string_view name, int32_t size) : fMapname(name) {
    if (!SetUp(size)) throw EMemoryMapError(last_error_);
}

TMemoryMapFile::~TMemoryMapFile() { Close(); }

// An open map is left as it is whatever size is asked; only a closed one is set up.
bool TMemoryMapFile::Remap(int32_t size) { return IsOpen() || SetUp(size); }

bool TMemoryMapFile::SetUp(int32_t size) {
    // The strerror text is appended only when errno is set. Paths that fail without a system error
    // reset errno to 0 so that no stale reason appears, and any open fd is closed.
    auto fail = [&](const char16_t* what, int fd) {
        last_error_ = Format(u"Cannot set up the shared block \"%s\": %s",
                             {fMapname, std::u16string(what) + (errno ? u" (" + Utf16(std::strerror(errno)) + u")" : u"")});
        if (fd >= 0) ::close(fd);
        return false;
    };
    errno = 0;
    if (size < 0 || size > std::numeric_limits<int32_t>::max() - kSpareBytes) return fail(u"bad size", -1);
    const std::string name = ObjectName(fMapname);
    if (name.empty()) return fail(u"bad name", -1);

    bool created = false;
    int fd = -1;
    // Open first, else create exclusively. If another process creates the object between the two
    // calls, EEXIST loops back to open it, for at most three attempts.
    for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
        fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd >= 0 || errno != ENOENT) break;
        fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        created = fd >= 0;
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(u"cannot open", -1);
    // Every holder keeps a shared lock; the last to close removes the object.
    if (::flock(fd, LOCK_SH) != 0) return fail(u"cannot lock", fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(u"cannot read its size", fd);
    if (st.st_uid != ::geteuid()) {
        errno = 0;
        return fail(u"it belongs to another user", fd);
    }
    int64_t object_bytes = st.st_size;
    const int64_t wanted = size + kSpareBytes;
    // An existing object is only ever enlarged, never shrunk, so a larger block kept by another
    // holder stays whole.
    const bool enlarged = object_bytes < wanted;
    if (enlarged) {
        if (::ftruncate(fd, wanted) != 0) return fail(u"cannot size it", fd);
        object_bytes = wanted;
    }
    if (object_bytes > std::numeric_limits<int32_t>::max()) {
        errno = 0;
        return fail(u"it is too large", fd);
    }
    void* view = ::mmap(nullptr, static_cast<size_t>(object_bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) return fail(u"cannot map it", fd);

    FMapHandle = fd;
    NoteHeldDescriptor(fd);
    fBase = FOffset = static_cast<uint8_t*>(view);
    mapped_bytes_ = object_bytes;
    // A new or enlarged object stores the requested size in its first four bytes. Otherwise the
    // stored size is bounded by the object: a negative value gives 0, and stored 500 in a 104-byte
    // object gives FSize 100.
    if (created || enlarged) {
        FSize = size;
        std::memcpy(fBase, &size, sizeof size);
    } else {
        int32_t stored = 0;
        std::memcpy(&stored, fBase, sizeof stored);
        const int64_t usable = object_bytes - kSpareBytes;
        FSize = stored < 0 ? 0 : static_cast<int32_t>(stored > usable ? usable : stored);
    }
    last_error_.clear();
    return true;
}

int64_t TMemoryMapFile::CurrentObjectBytes() const {
    struct stat st {};
    return IsOpen() && ::fstat(FMapHandle, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

bool TMemoryMapFile::Resize(int32_t size) {
    if (size < 0 || size > std::numeric_limits<int32_t>::max() - kSpareBytes) return false;
    int64_t object_bytes = CurrentObjectBytes();
    const int64_t wanted = size + kSpareBytes;
    if (object_bytes < wanted) {
        if (::ftruncate(FMapHandle, wanted) != 0) return false;
        object_bytes = wanted;
    }
    if (object_bytes > std::numeric_limits<int32_t>::max()) return false;
    // Remaps only when the object's length differs from the mapping, for example after growing
    // here or by another holder.
    if (object_bytes != mapped_bytes_) {
        // The new view first, so a failure leaves the old one.
        void* view = ::mmap(nullptr, static_cast<size_t>(object_bytes), PROT_READ | PROT_WRITE, MAP_SHARED,
                            FMapHandle, 0);
        if (view == MAP_FAILED) return false;
        ::munmap(fBase, static_cast<size_t>(mapped_bytes_));
        fBase = FOffset = static_cast<uint8_t*>(view);
        mapped_bytes_ = object_bytes;
    }
    // FSize can be smaller than the mapping; reads and writes are bounded by FSize, not by
    // mapped_bytes_.
    FSize = size;
    return true;
}

void TMemoryMapFile::Close() {
    if (!IsOpen()) return;
    ::munmap(fBase, static_cast<size_t>(mapped_bytes_));
    // Exclusive only when no other holder keeps its shared lock.
    if (::flock(FMapHandle, LOCK_EX | LOCK_NB) == 0) {
        const std::string name = ObjectName(fMapname);
        if (!name.empty()) ::shm_unlink(name.c_str());
    }
    ForgetHeldDescriptor(FMapHandle);
    ::close(FMapHandle);
    FMapHandle = -1;
    fBase = FOffset = nullptr;
    FSize = 0;
    mapped_bytes_ = 0;
}

bool TMemoryMapFile::HandleException(const uint8_t* /*address*/, int32_t offset) const {
    // Accepts offsets from 0 up to FSize - 1; the address argument is ignored.
    return IsOpen() && offset >= 0 && offset < FSize;
}

void TMemoryMapFile::SetMemL(int32_t offset, int32_t value) {
    if (!HandleException(ConvertPointer(offset), offset))
        throw EMemoryMapError(Format(u"Offset %d lies outside the shared block \"%s\" of %d bytes",
                                     {offset, fMapname, FSize}));
    std::memcpy(ConvertPointer(offset), &value, sizeof value);
}

int32_t TMemoryMapFile::GetMemL(int32_t offset) const {
    if (!HandleException(ConvertPointer(offset), offset))
        throw EMemoryMapError(Format(u"Offset %d lies outside the shared block \"%s\" of %d bytes",
                                     {offset, fMapname, FSize}));
    int32_t value;
    std::memcpy(&value, ConvertPointer(offset), sizeof value);
    return value;
}

// ---- TFlexibleSizeMap ----

TFlexibleSizeMap::TFlexibleSizeMap(std::u16string_view name, int32_t size)
    : TMemoryMapFile(std::u16string(MemMapNamePrefix) + std::u16string(name), size) {}

bool TFlexibleSizeMap::Checksize(int32_t size) {
    // A closed map is set up afresh; an open one is resized only when the size differs.
    if (!IsOpen()) return SetUp(size);
    return size == FSize || Resize(size);
}

int32_t TFlexibleSizeMap::ReadFromMemmap(void* buffer, int32_t offset, int32_t count) {
    // FPosition is set to offset even when nothing is read and advances by the bytes copied:
    // offset 96 and count 10 with FSize 100 copy 4 bytes and leave FPosition at 100.
    FPosition = offset;
    if (count < 0 || offset < 0 || FSize - offset < 1) return 0;
    const int32_t n = count < FSize - offset ? count : FSize - offset;
    std::memcpy(buffer, FOffset + offset, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

bool TFlexibleSizeMap::WriteToMemmap(const void* buffer, int32_t offset, int32_t count) {
    FPosition = offset;
    // All or nothing: a write that would pass FSize copies nothing and answers false.
    if (count < 0 || offset < 0 || count > FSize - offset) return false;
    std::memcpy(FOffset + offset, buffer, static_cast<size_t>(count));
    FPosition = offset + count;
    return true;
}

// ---- TMyStreamMemList ----

TMyStreamMemList::TMyStreamMemList(std::u16string_view name) : memmap(name, 4) {}

bool TMyStreamMemList::CopyToMemmap() {
    // Starts at 4 for the leading total and adds each holder's size. It fails on a negative size
    // or on a sum that, with the spare bytes, would not fit in int32.
    int64_t total = 4;
    for (int32_t i = 0; i < Count(); ++i) {
        const int32_t item = SizeofHolderData(i);
        if (item < 0) return false;
        total += item;
        if (total > std::numeric_limits<int32_t>::max() - kSpareBytes) return false;
    }
    const auto total32 = static_cast<int32_t>(total);
    if (!memmap.Checksize(total32)) return false;
    if (!memmap.WriteToMemmap(&total32, 0, sizeof total32)) return false;
    for (int32_t i = 0; i < Count(); ++i)
        if (!WriteHolderToMap(i)) return false;
    return true;
}

bool TMyStreamMemList::MoveToMemmap() {
    const bool copied = CopyToMemmap();
    // The list is cleared even when the copy failed; the answer tells whether the block holds the
    // data.
    Clear();
    data_only_in_memmap = true;
    return copied;
}

bool TMyStreamMemList::LoadFromMemmap() {
    Clear();
    data_only_in_memmap = false;
    bool answer = false;
    if (memmap.Size() < 4) return false;
    int32_t total = 0;
    answer = memmap.ReadFromMemmap(&total, 0, sizeof total) == sizeof total;
    // A total the object cannot hold is refused, not followed.
    if (!answer || total < 4 || total > memmap.CurrentObjectBytes() - kSpareBytes || !memmap.Checksize(total))
        return false;
    // Holders follow the total and are read while their four-byte head is positive; the offset
    // advances by four plus the count ReadHolderFromMap answers.
    int32_t offset = 4;
    while (offset < memmap.Size()) {
        int32_t head = 0;
        if (memmap.ReadFromMemmap(&head, offset, sizeof head) != sizeof head || head <= 0) break;
        const int32_t read = ReadHolderFromMap();
        // A holder that reads nothing makes the answer false; a negative count or one reaching
        // past the block's end stops the loop.
        if (read <= 0) answer = false;
        if (read < 0 || read > memmap.Size() - offset - 4) break;
        offset += 4 + read;
    }
    return answer;
}

}  // namespace cv
