#include "platform/vcl/Classes.h"
#include "platform/vcl/SaveTargets.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");

namespace cv {

std::u16string SystemErrorText(int err) {
    return UTF8ToString(std::system_category().message(err));
}

std::u16string NonPlainFileKind(uint32_t mode, const std::u16string& file_name) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return u"a folder";
    if (S_ISFIFO(mode)) {
        struct statfs fs {};
        const bool unnamed = ::statfs(ToPath(file_name).c_str(), &fs) == 0 &&
                             static_cast<unsigned long>(fs.f_type) == PIPEFS_MAGIC;
        return unnamed ? u"a pipe" : u"a named pipe";
    }
    if (S_ISSOCK(mode)) return u"a socket";
    return u"a device";
}

void ThrowCannotCreate(const std::u16string& file_name, int err) {
    throw EFCreateError(u"Cannot create file \"" + file_name + u"\". " + SystemErrorText(err));
}

namespace {

[[noreturn]] void ThrowInvalidPosition() {
    throw EStreamError(u"Invalid stream position");
}

// The position offset bytes from origin, which lies at base.
int64_t SeekTarget(int64_t base, int64_t offset) {
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) ThrowInvalidPosition();
    return target;
}

}  // namespace

// ---- TStream ----

TStream::~TStream() = default;

void TStream::ReadBufferSlow(void* buffer, int64_t count) {
    if (count == 0) return;
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int64_t n = Read(out, count);
        if (n <= 0) throw EReadError(u"Stream read error");
        out += n;
        count -= n;
    }
    if (count < 0) throw EReadError(u"Stream read error");
}

void TStream::WriteBufferSlow(const void* buffer, int64_t count) {
    if (count == 0) return;
    auto* in = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        const int64_t n = Write(in, count);
        if (n <= 0) throw EWriteError(u"Stream write error");
        in += n;
        count -= n;
    }
    if (count < 0) throw EWriteError(u"Stream write error");
}

int64_t TStream::Size() {
    const int64_t pos = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(int64_t) {
    throw EStreamError(u"Stream SetSize error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count <= 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr int64_t kChunk = 1 << 20;
    std::vector<uint8_t> chunk;
    int64_t left = count;
    while (left > 0) {
        // Straight from the source's window where it has one.
        const int64_t inWindow = &source != this ? source.rlim_ - source.cur_ : 0;
        if (inWindow > 0) {
            const int64_t n = std::min(inWindow, left);
            WriteBuffer(source.cur_, n);
            source.cur_ += n;
            left -= n;
            continue;
        }
        if (chunk.empty()) chunk.resize(static_cast<size_t>(std::min(left, kChunk)));
        const int64_t n = std::min(left, static_cast<int64_t>(chunk.size()));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return count;
}

// ---- TCustomMemoryStream ----

void TCustomMemoryStream::SetPointer(void* memory, int64_t size) {
    SyncWindow();
    data_ = static_cast<uint8_t*>(memory);
    size_ = size;
    pos_ = 0;
    OpenWindow();
}

void TCustomMemoryStream::SyncWindow() noexcept {
    if (cur_ == nullptr) return;
    pos_ = cur_ - data_;
    if (pos_ > size_) size_ = pos_;
}

void TCustomMemoryStream::OpenWindow() noexcept {
    if (data_ != nullptr && pos_ <= size_) {
        cur_ = data_ + pos_;
        rlim_ = data_ + size_;
        wlim_ = data_ + capacity_;  // at or before cur_ when read-only
    } else {
        cur_ = rlim_ = wlim_ = nullptr;
    }
}

int64_t TCustomMemoryStream::ReadSlow(void* buffer, int64_t count) {
    SyncWindow();
    if (count <= 0 || pos_ >= size_) return 0;
    const int64_t n = std::min(count, size_ - pos_);
    std::memcpy(buffer, data_ + pos_, static_cast<size_t>(n));
    pos_ += n;
    OpenWindow();
    return n;
}

int64_t TCustomMemoryStream::Write(const void*, int64_t) {
    return 0;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    SyncWindow();
    switch (origin) {
        case soBeginning: pos_ = SeekTarget(0, offset); break;
        case soCurrent: pos_ = SeekTarget(pos_, offset); break;
        case soEnd: pos_ = SeekTarget(size_, offset); break;
        default: ThrowInvalidPosition();
    }
    OpenWindow();
    return pos_;
}

int64_t TCustomMemoryStream::Size() {
    SyncWindow();
    return size_;
}

void TCustomMemoryStream::SaveToStream(TStream& dest) {
    SyncWindow();
    dest.WriteBuffer(data_, size_);
}

void TCustomMemoryStream::SaveToFile(const std::u16string& fileName) {
    SaveThroughTemporaryFile(fileName, [this](TStream& file) {
        SaveToStream(file);
        return true;
    });
}

// ---- TMemoryStream ----

TMemoryStream::~TMemoryStream() {
    std::free(data_);
}

void TMemoryStream::Reallocate(int64_t capacity) {
    SyncWindow();
    if (capacity < 0 || static_cast<uint64_t>(capacity) > std::numeric_limits<size_t>::max() / 2)
        throw EStreamError(u"Out of memory while expanding memory stream");
    void* p = std::realloc(data_, static_cast<size_t>(capacity));
    if (p == nullptr && capacity > 0)
        throw EStreamError(u"Out of memory while expanding memory stream");
    data_ = static_cast<uint8_t*>(p);
    capacity_ = capacity;
    OpenWindow();
}

int64_t TMemoryStream::WriteSlow(const void* buffer, int64_t count) {
    SyncWindow();
    if (count <= 0) return 0;
    int64_t end;
    if (__builtin_add_overflow(pos_, count, &end))
        throw EStreamError(u"Out of memory while expanding memory stream");
    auto* in = static_cast<const uint8_t*>(buffer);
    if (end > capacity_) {
        // The source may lie in this block, which is about to move.
        const auto addr = reinterpret_cast<uintptr_t>(in);
        const auto base = reinterpret_cast<uintptr_t>(data_);
        const bool inside = data_ != nullptr && addr >= base &&
                            addr - base < static_cast<uintptr_t>(capacity_);
        const uintptr_t at = inside ? addr - base : 0;
        const int64_t doubled = capacity_ <= INT64_MAX / 2 ? 2 * capacity_ : end;
        Reallocate(std::max({end, doubled, int64_t{256}}));
        if (inside) in = data_ + at;
    }
    if (pos_ > size_) std::memset(data_ + size_, 0, static_cast<size_t>(pos_ - size_));
    std::memmove(data_ + pos_, in, static_cast<size_t>(count));
    pos_ = end;
    if (end > size_) size_ = end;
    OpenWindow();
    return count;
}

void TMemoryStream::SetSize(int64_t newSize) {
    SyncWindow();
    if (newSize < 0) throw EStreamError(u"Stream SetSize error");
    if (newSize > capacity_) Reallocate(newSize);
    if (newSize > size_) std::memset(data_ + size_, 0, static_cast<size_t>(newSize - size_));
    size_ = newSize;
    if (pos_ > size_) pos_ = size_;
    OpenWindow();
}

void TMemoryStream::SetCapacity(int64_t capacity) {
    SyncWindow();
    if (capacity > capacity_) Reallocate(capacity);
    OpenWindow();
}

void TMemoryStream::Clear() noexcept {
    std::free(data_);
    data_ = nullptr;
    size_ = pos_ = capacity_ = 0;
    OpenWindow();
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const int64_t n = source.Size();
    SyncWindow();
    size_ = pos_ = 0;
    OpenWindow();
    if (n > capacity_) Reallocate(n);
    try {
        source.ReadBuffer(data_, n);
    } catch (...) {
        Clear();
        throw;
    }
    size_ = n;
    OpenWindow();
}

void TMemoryStream::LoadFromFile(const std::u16string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::u16string& fileName, uint16_t mode)
    : TFileStream(fileName, mode, 0666) {}

TFileStream::TFileStream(const std::u16string& fileName, uint16_t mode, uint32_t rights)
    : fileName_(fileName) {
    const bool create = (mode & fmCreate) == fmCreate;
    auto fail = [&](int err) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        const std::u16string text = u" file \"" + fileName_ + u"\". " + SystemErrorText(err);
        if (create) throw EFCreateError(u"Cannot create" + text);
        throw EFOpenError(u"Cannot open" + text);
    };

    int flags = O_CLOEXEC;
    if (create) {
        // Truncated only once the lock is held.
        flags |= O_RDWR | O_CREAT;
        canRead_ = canWrite_ = true;
    } else {
        switch (mode & 0x000F) {
            case fmOpenRead: flags |= O_RDONLY; canRead_ = true; break;
            case fmOpenWrite: flags |= O_WRONLY; canWrite_ = true; break;
            case fmOpenReadWrite: flags |= O_RDWR; canRead_ = canWrite_ = true; break;
            default: fail(EINVAL);
        }
    }
    const std::filesystem::path path = ToPath(fileName_);
    const bool plain_only = !create && (mode & fmPlainFileOnly) != 0;
    const auto refuse = [&](uint32_t node) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        throw EFOpenError(u"Cannot open file \"" + fileName_ + u"\". Not a plain file: " +
                          NonPlainFileKind(node, fileName_));
    };
    struct stat st;
    if (plain_only) {
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) refuse(st.st_mode);
        // What took the plain file's place since is refused once open.
        flags |= O_NONBLOCK | O_NOCTTY;
    }
    do {
        fd_ = ::open(path.c_str(), flags, static_cast<mode_t>(rights));
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) fail(errno);

    if (::fstat(fd_, &st) != 0) fail(errno);
    if (plain_only && !S_ISREG(st.st_mode)) refuse(st.st_mode);
    if (S_ISDIR(st.st_mode)) fail(EISDIR);
    if (plain_only) {
        const int status = ::fcntl(fd_, F_GETFL);
        if (status == -1 || ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) fail(errno);
    }

    int lock = 0;
    switch (mode & 0x00F0) {
        case fmShareExclusive: lock = LOCK_EX; break;
        case fmShareDenyWrite: lock = LOCK_SH; break;
        default: break;
    }
    if (lock != 0) {
        int rc;
        do {
            rc = ::flock(fd_, lock | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) fail(errno);
    }
    if (create && S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd_, 0) != 0) fail(errno);

    buf_ = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
    ResetAt(0);
    NoteHeldDescriptor(fd_);
}

TFileStream::TFileStream(int fd, const std::u16string& fileName)
    : fileName_(fileName), fd_(fd), canRead_(true), canWrite_(true) {
    buf_ = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
    ResetAt(0);
    NoteHeldDescriptor(fd_);
}

TFileStream::~TFileStream() {
    try {
        FlushBuffer();
    } catch (...) {
        // A destructor cannot report it; callers that care call Flush first.
    }
    ForgetHeldDescriptor(fd_);
    ::close(fd_);
}

void TFileStream::ThrowOsError(bool writing, int err) const {
    const std::u16string text = (writing ? u"Stream write error" : u"Stream read error") + std::u16string(u" on file \"") +
                                fileName_ + u"\". " + SystemErrorText(err);
    if (failure_.empty()) failure_ = text;
    if (writing) throw EWriteError(text);
    throw EReadError(text);
}

void TFileStream::ResetAt(int64_t position) noexcept {
    writing_ = false;
    bufStart_ = position;
    cur_ = rlim_ = wlim_ = buf_.get();
}

int64_t TFileStream::ReadAt(uint8_t* buffer, int64_t count, int64_t offset, bool fill) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, buffer + done, static_cast<size_t>(count - done),
                                  static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowOsError(false, errno);
        }
        if (n == 0) break;
        done += n;
        if (!fill) break;
    }
    return done;
}

int64_t TFileStream::ReadAtOffset(void* buffer, int64_t count, int64_t offset) {
    if (count <= 0 || !canRead_) return 0;
    FlushBuffer();
    return ReadAt(static_cast<uint8_t*>(buffer), count, offset, true);
}

void TFileStream::WriteAt(const uint8_t* buffer, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd_, buffer + done, static_cast<size_t>(count - done),
                                   static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowOsError(true, errno);
        }
        if (n == 0) ThrowOsError(true, EIO);
        done += n;
    }
}

void TFileStream::FlushBuffer() {
    if (!writing_) return;
    const int64_t pending = cur_ - buf_.get();
    const int64_t start = bufStart_;
    // Whatever happens, the buffer is empty afterwards at the position.
    ResetAt(start + pending);
    WriteAt(buf_.get(), pending, start);
}

void TFileStream::Flush() {
    FlushBuffer();
}

int64_t TFileStream::ReadSlow(void* buffer, int64_t count) {
    if (count <= 0 || !canRead_) return 0;
    FlushBuffer();
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = std::min<int64_t>(rlim_ - cur_, count);
    if (done > 0) {
        std::memcpy(out, cur_, static_cast<size_t>(done));
        cur_ += done;
    }
    while (done < count) {
        const int64_t pos = Pos();
        const int64_t left = count - done;
        if (left >= kBufferSize) {
            const int64_t got = ReadAt(out + done, left, pos, true);
            ResetAt(pos + got);
            done += got;
            break;
        }
        ResetAt(pos);
        const int64_t got = ReadAt(buf_.get(), kBufferSize, pos, false);
        if (got == 0) break;
        rlim_ = buf_.get() + got;
        const int64_t n = std::min(got, left);
        std::memcpy(out + done, cur_, static_cast<size_t>(n));
        cur_ += n;
        done += n;
    }
    return done;
}

int64_t TFileStream::WriteSlow(const void* buffer, int64_t count) {
    if (count <= 0 || !canWrite_) return 0;
    auto* in = static_cast<const uint8_t*>(buffer);
    if (!writing_) {
        // Read data is dropped; the buffer now collects writes from the position.
        ResetAt(Pos());
        writing_ = true;
        wlim_ = buf_.get() + kBufferSize;
    }
    if (count > wlim_ - cur_) {
        const int64_t pending = cur_ - buf_.get();
        WriteAt(buf_.get(), pending, bufStart_);
        bufStart_ += pending;
        cur_ = buf_.get();
        if (count >= kBufferSize) {
            WriteAt(in, count, bufStart_);
            bufStart_ += count;
            return count;
        }
    }
    std::memcpy(cur_, in, static_cast<size_t>(count));
    cur_ += count;
    return count;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t pos = Pos();
    int64_t target;
    switch (origin) {
        case soBeginning: target = SeekTarget(0, offset); break;
        case soCurrent: target = SeekTarget(pos, offset); break;
        case soEnd: target = SeekTarget(Size(), offset); break;
        default: ThrowInvalidPosition();
    }
    if (target == Pos()) return target;
    if (!writing_ && target >= bufStart_ && target <= bufStart_ + (rlim_ - buf_.get())) {
        cur_ = buf_.get() + (target - bufStart_);  // still inside the read data
        return target;
    }
    FlushBuffer();
    ResetAt(target);
    return target;
}

int64_t TFileStream::Size() {
    FlushBuffer();
    struct stat st;
    if (::fstat(fd_, &st) != 0) ThrowOsError(false, errno);
    return st.st_size;
}

void TFileStream::SetSize(int64_t newSize) {
    if (newSize < 0) throw EStreamError(u"Stream SetSize error");
    FlushBuffer();
    const int64_t pos = Pos();
    int rc;
    do {
        rc = ::ftruncate(fd_, static_cast<off_t>(newSize));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        throw EStreamError(u"Stream SetSize error on file \"" + fileName_ + u"\". " +
                           SystemErrorText(errno));
    ResetAt(std::min(pos, newSize));  // read data may be stale
}

namespace {

constexpr std::string_view kTemporaryMark = ".saving~";
constexpr size_t kTemporaryRandomChars = 6;
// A temporary file left alone this long is no save's any more. A save may
// write nothing for minutes while a large list is formatted, and saves of
// earlier builds, which take no lock, are known by their age alone.
constexpr time_t kStaleAfterSeconds = 60 * 60;

// The six characters after the mark: an upper-case letter, a lower-case
// letter and a digit, twice ("Ab1Cd2"), so that a file a user named so
// ("notes.txt.saving~backup") is never taken for a save's.
bool IsTemporarySuffix(std::string_view s) {
    if (s.size() != kTemporaryRandomChars) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool fits = i % 3 == 0 ? c >= 'A' && c <= 'Z' : i % 3 == 1 ? c >= 'a' && c <= 'z' : c >= '0' && c <= '9';
        if (!fits) return false;
    }
    return true;
}


// The named temporary files this process made, each held open and marked
// as being written while it keeps its name.
struct TLiveTemporaryFile {
    std::string path;
    int fd;
};
std::mutex live_temporary_mutex;
std::vector<TLiveTemporaryFile> live_temporary_files;

// The lock that marks a temporary file as being written: an open-file
// description's write lock on the whole file, which never meets the flock
// locks of TFileStream's sharing modes. fd is open for writing.
void MarkBeingWritten(int fd) {
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &whole);
}

// Whether any open file holds a lock on the file of fd.
bool BeingWritten(int fd) {
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &whole) != 0 || whole.l_type != F_UNLCK;
}

bool SameFileAs(int fd, const char* path) {
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Called with live_temporary_mutex held: files renamed or removed since are
// let go.
void LetGoOfRenamedTemporaryFiles() {
    std::erase_if(live_temporary_files, [](const TLiveTemporaryFile& t) {
        if (SameFileAs(t.fd, t.path.c_str())) return false;
        ::close(t.fd);
        return true;
    });
}

// The six characters of a temporary name (IsTemporarySuffix), from a
// counter and the clock.
std::string RandomSuffix(uint64_t seed) {
    std::string out(kTemporaryRandomChars, 'A');
    seed ^= seed >> 33;
    seed *= 0xff51afd7ed558ccdull;
    seed ^= seed >> 33;
    for (size_t i = 0; i < out.size(); ++i) {
        const uint64_t kinds = i % 3 == 2 ? 10 : 26;
        out[i] = static_cast<char>((i % 3 == 0 ? 'A' : i % 3 == 1 ? 'a' : '0') + seed % kinds);
        seed /= kinds;
    }
    return out;
}

uint64_t NextSeed() {
    static std::atomic<uint64_t> counter{0};
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
           (static_cast<uint64_t>(::getpid()) << 40) ^ (counter.fetch_add(1) * 0x9e3779b97f4a7c15ull);
}

// Links the open file fd (made with O_TMPFILE) as path; false when path is
// taken (errno EEXIST) or linking fails.
bool LinkedAs(int fd, const std::string& path) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The first temporary name beside base (base followed by ".saving~" and six
// characters) that made(path) takes, trying names while it fails with
// EEXIST: that name, or "" (errno telling why).
template <class Make>
std::string FirstFreeTemporaryName(const std::string& base, Make made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = base + std::string(kTemporaryMark) + RandomSuffix(NextSeed());
        if (made(path)) return path;
        if (errno != EEXIST) return {};
    }
    return {};
}

// Links fd under a temporary name of its own beside base: that name, or ""
// when it cannot be linked.
std::string LinkedAsTemporary(int fd, const std::string& base) {
    return FirstFreeTemporaryName(base, [fd](const std::string& path) { return LinkedAs(fd, path); });
}

// A new file with no name in the target's folder, or -1 where the file
// system cannot make one.
int UnnamedFileBeside(const std::filesystem::path& target) {
#ifdef O_TMPFILE
    // It is linked into place through /proc.
    static const bool can_link = ::access("/proc/self/fd", X_OK) == 0;
    if (!can_link) return -1;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666 & ~mask);
    } while (fd < 0 && errno == EINTR);
    return fd;
#else
    (void)target;
    return -1;
#endif
}

}  // namespace

namespace {

// The temporary names of earlier saves in a folder, by the name they were
// for: "<name>.saving~" and six characters.
using TTemporaryNames = std::map<std::string, std::vector<std::string>>;

TTemporaryNames TemporaryNamesIn(const std::filesystem::path& folder) {
    TTemporaryNames names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return names;
    for (const std::filesystem::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        const size_t mark = name.size() >= kTemporaryMark.size() + kTemporaryRandomChars + 1
                                ? name.size() - kTemporaryMark.size() - kTemporaryRandomChars
                                : 0;
        if (mark == 0 || name.compare(mark, kTemporaryMark.size(), kTemporaryMark) != 0 ||
            !IsTemporarySuffix(std::string_view(name).substr(mark + kTemporaryMark.size())))
            continue;
        names[name.substr(0, mark)].push_back(entry.path().string());
    }
    return names;
}

// Removes those of paths that are plain files of this user's own, that no
// open file holds a lock on and that were not written for
// kStaleAfterSeconds by the clock the saves read; how many.
int RemoveStale(const std::vector<std::string>& paths) {
    const time_t now = ::time(nullptr);
    const uid_t user = ::geteuid();
    int removed = 0;
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user &&
            now - st.st_mtime >= kStaleAfterSeconds && !BeingWritten(fd) && SameFileAs(fd, path.c_str()) &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

std::filesystem::path FolderOfTarget(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// As RemoveStaleTemporaryFiles, but each folder is read once in a process
// (a save reads only what that reading found for its name): many saves into
// one folder do not read it again and again.
std::mutex folders_read_mutex;
std::map<std::string, TTemporaryNames> folders_read;

void RemoveStaleTemporaryFilesOfEarlierRuns(const std::u16string& file_name) {
    {
        // The files of this process renamed or removed since are let go, so
        // that a removed one's space is not held.
        std::lock_guard<std::mutex> hold(live_temporary_mutex);
        LetGoOfRenamedTemporaryFiles();
    }
    const std::filesystem::path target = ToPath(file_name);
    const std::string base = target.filename().string();
    if (base.empty()) return;
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> hold(folders_read_mutex);
        const std::string folder = FolderOfTarget(target).string();
        auto found = folders_read.find(folder);
        if (found == folders_read.end()) found = folders_read.emplace(folder, TemporaryNamesIn(folder)).first;
        const auto names = found->second.find(base);
        if (names == found->second.end()) return;
        paths = std::move(names->second);
        found->second.erase(names);
    }
    RemoveStale(paths);
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::u16string& file_name) {
    const std::filesystem::path target = ToPath(file_name);
    const std::string base = target.filename().string();
    if (base.empty()) return 0;
    TTemporaryNames names = TemporaryNamesIn(FolderOfTarget(target));
    const auto found = names.find(base);
    return found == names.end() ? 0 : RemoveStale(found->second);
}

std::u16string NewTemporaryFileBeside(const std::u16string& file_name) {
    RemoveStaleTemporaryFilesOfEarlierRuns(file_name);
    const std::string base = ToPath(file_name).string();
    // Unnamed first where it can be, so that its name appears locked.
    std::string path;
    int fd = UnnamedFileBeside(ToPath(file_name));
    if (fd >= 0) {
        MarkBeingWritten(fd);
        path = LinkedAsTemporary(fd, base);
        if (path.empty()) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        path = FirstFreeTemporaryName(base, [&fd](const std::string& name) {
            do {
                fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            } while (fd < 0 && errno == EINTR);
            return fd >= 0;
        });
        if (fd < 0) ThrowCannotCreate(file_name, errno);
        MarkBeingWritten(fd);
    }
    {
        std::lock_guard<std::mutex> hold(live_temporary_mutex);
        LetGoOfRenamedTemporaryFiles();
        live_temporary_files.push_back({path, fd});
    }
    return FromPath(std::filesystem::path(path));
}

std::u16string FileASaveReplaces(const std::u16string& file_name) {
    std::filesystem::path path = ToPath(file_name);
    // As many links as the system follows in one path.
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (links == 40) ThrowCannotCreate(file_name, ELOOP);
        std::error_code ec;
        const std::filesystem::path named = std::filesystem::read_symlink(path, ec);
        if (ec) ThrowCannotCreate(file_name, ec.value());
        path = named.is_absolute() ? named : path.parent_path() / named;
    }
    return FromPath(path);
}

void CheckNotReadOnly(const std::u16string& file_name) {
    struct stat st;
    if (::stat(ToPath(file_name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw EFCreateError(u"read-only: " + file_name);
}

namespace {

// Puts the flushed file fd, whose name (when it has one) is temp, in place of
// target.
void CommitTemporaryFile(int fd, const std::string& temp, const std::filesystem::path& target,
                         const std::u16string& file_name) {
    std::string linked = temp;
    if (linked.empty()) {
        // A new target is linked straight into place; an old one is replaced
        // by a rename, which never leaves the target missing.
        if (LinkedAs(fd, target.string())) return;
        if (errno != EEXIST) ThrowCannotCreate(file_name, errno);
        MarkBeingWritten(fd);
        linked = LinkedAsTemporary(fd, target.string());
        if (linked.empty()) ThrowCannotCreate(file_name, errno);
    }
    if (::rename(linked.c_str(), target.c_str()) != 0) {
        const int err = errno;
        if (temp.empty()) ::unlink(linked.c_str());
        ThrowCannotCreate(file_name, err);
    }
}

thread_local std::u16string last_save_failure;
thread_local bool last_save_stopped = false;

bool SavedThroughTemporaryFile(const std::u16string& file_name, const std::function<bool(TStream&)>& write) {
    // Nothing but a plain file is ever replaced.
    if (const std::optional<bool> saved = SavedIntoNode(file_name, write)) return *saved;
    // Through a link: the file it names is replaced, the link stays.
    const std::u16string real_name = FileASaveReplaces(file_name);
    const std::filesystem::path target = ToPath(real_name);
    CheckNotReadOnly(file_name);
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    RemoveStaleTemporaryFilesOfEarlierRuns(real_name);
    std::string temp;  // empty while the file has no name
    int fd = UnnamedFileBeside(target);
    if (fd < 0) {
        // A name of its own beside the target: never an existing file.
        temp = ToPath(NewTemporaryFileBeside(real_name)).string();
        do {
            fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            ThrowCannotCreate(file_name, err);
        }
    }
    bool ok = false;
    try {
        TFileStream file(fd, file_name);  // errors name the target
        ok = write(file);
        if (!ok && !file.Failure().empty()) throw EWriteError(file.Failure());
        if (ok) {
            file.Flush();
            if (replacing) ::fchmod(fd, old.st_mode & 0777);
            CommitTemporaryFile(fd, temp, target, file_name);
        }
    } catch (...) {
        if (!temp.empty()) ::unlink(temp.c_str());
        throw;
    }
    if (!ok && !temp.empty()) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

const std::u16string& LastSaveFailure() { return last_save_failure; }

bool LastSaveStopped() { return last_save_stopped; }

void CopyFileThroughTemporaryFile(const std::u16string& source, const std::u16string& target) {
    TFileStream from(source, fmOpenRead | fmShareDenyNone);
    SaveThroughTemporaryFile(target, [&](TStream& to) {
        to.CopyFrom(from, 0);
        return true;
    });
}

bool SaveThroughTemporaryFile(const std::u16string& file_name,
                              const std::function<bool(TStream&)>& write) {
    last_save_failure.clear();
    last_save_stopped = false;
    try {
        return SavedThroughTemporaryFile(file_name, write);
    } catch (...) {
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const ESaveStopped& e) {
            last_save_failure = e.Message();
            last_save_stopped = true;
        } catch (const Exception& e) {
            last_save_failure = e.Message();
        } catch (const std::exception& e) {
            last_save_failure = UTF8ToString(e.what());
        } catch (...) {
            last_save_failure = u"unknown error";
        }
        throw;
    }
}

}  // namespace cv
