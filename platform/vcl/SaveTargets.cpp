// Saves that write into what stands at their name: a character device, a
// named pipe or a descriptor of the caller's.
#include "platform/vcl/SaveTargets.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/kcmp.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/cv7_saves.h"

namespace cv {

bool (*SaveWaitEnds)() = nullptr;

namespace {

// How long a wait for a reader or for room lasts between looks at
// SaveWaitEnds.
constexpr int kWaitMilliseconds = 20;
// The most one write into a node, or one read of what goes into it, moves.
constexpr int64_t kBlockBytes = 1 << 20;

bool SaveGivenUp() { return SaveWaitEnds != nullptr && SaveWaitEnds(); }

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The descriptors the caller gave this process, as they were noted: open,
// and not close-on-exec, when the library was loaded. A descriptor is the
// caller's while it is still open on the same file and not close-on-exec:
// the host's and the library's own are all close-on-exec.
struct TGivenDescriptor {
    int fd;
    dev_t dev;
    ino_t ino;
};
std::vector<TGivenDescriptor> given_descriptors;  // by number
// Whether saves write through the given descriptors only (the host's rule).
std::atomic<bool> given_only = false;

// The descriptors the library holds, a number as often as it is noted;
// never destroyed, so that a stream closed while the process ends still
// finds it.
struct THeldDescriptors {
    std::mutex mutex;
    std::vector<int> fds;
};
THeldDescriptors& Held() {
    static THeldDescriptors* const held = new THeldDescriptors;
    return *held;
}

bool HeldByTheLibrary(int fd) {
    THeldDescriptors& held = Held();
    const std::lock_guard<std::mutex> lock(held.mutex);
    return std::find(held.fds.begin(), held.fds.end(), fd) != held.fds.end();
}

// The number a name spells: decimal, no leading zero, at most INT_MAX
// (larger ones spell INT_MAX, which no descriptor has); -1 for none.
int DescriptorNumber(std::string_view name) {
    if (!AllDigits(name) || (name.size() > 1 && name[0] == '0')) return -1;
    int64_t n = 0;
    for (const char c : name) n = std::min<int64_t>(n * 10 + (c - '0'), INT_MAX);
    return static_cast<int>(n);
}

// Whether fd is one the caller gave: noted, open on the file it was open on
// then, and not close-on-exec now.
bool GivenByTheCaller(int fd) {
    const auto noted = std::lower_bound(given_descriptors.begin(), given_descriptors.end(), fd,
                                        [](const TGivenDescriptor& g, int n) { return g.fd < n; });
    if (noted == given_descriptors.end() || noted->fd != fd) return false;
    const int flags = ::fcntl(fd, F_GETFD);
    struct stat st;
    return flags != -1 && (flags & FD_CLOEXEC) == 0 && ::fstat(fd, &st) == 0 && st.st_dev == noted->dev &&
           st.st_ino == noted->ino;
}

// Whether a save may write through this process's descriptor fd by name:
// never one the library holds; for the host one it gave, for any other
// caller one that is open.
bool CallersDescriptor(int fd) {
    if (HeldByTheLibrary(fd)) return false;
    return given_only ? GivenByTheCaller(fd) : ::fcntl(fd, F_GETFD) != -1;
}

// The numbers of the descriptors open in this process, in no order.
std::vector<int> OpenDescriptors() {
    std::vector<int> open;
    DIR* const folder = ::opendir("/proc/self/fd");  // close-on-exec
    if (folder == nullptr) return open;
    const int listing = ::dirfd(folder);
    while (const struct dirent* entry = ::readdir(folder))
        if (const int fd = DescriptorNumber(entry->d_name); fd >= 0 && fd != listing) open.push_back(fd);
    ::closedir(folder);
    return open;
}

// The descriptors of the caller's that another process's descriptor may be
// the same open file as.
std::vector<int> CallersDescriptors() {
    std::vector<int> callers;
    if (given_only) {
        for (const TGivenDescriptor& g : given_descriptors) callers.push_back(g.fd);
    } else {
        callers = OpenDescriptors();
    }
    std::erase_if(callers, [](int fd) { return !CallersDescriptor(fd); });
    return callers;
}

// The process whose descriptors folder, a path without links, holds: PID
// for /proc/PID/fd and for /proc/PID/task/TID/fd (its threads share them);
// 0 for any other folder.
pid_t DescriptorFolderOwner(std::string_view folder) {
    constexpr std::string_view kProc = "/proc/", kTask = "/task/", kFd = "/fd";
    if (!folder.starts_with(kProc) || !folder.ends_with(kFd)) return 0;
    folder = folder.substr(kProc.size(), folder.size() - kProc.size() - kFd.size());
    const size_t task = folder.find(kTask);
    if (task != std::string_view::npos && DescriptorNumber(folder.substr(task + kTask.size())) <= 0) return 0;
    const int pid = DescriptorNumber(folder.substr(0, task));
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// A process's descriptor that a name leads to: an entry of a folder of a
// process's descriptors (the folder's links followed), reached from the
// name or through links, as /dev/stdout, /dev/fd/N and /proc/self/fd/N lead
// to the process's own. The entry itself is not followed. A folder of a
// process that is not there is known by its path.
struct TDescriptorName {
    pid_t pid = 0;  // 0: the name leads to no descriptor
    int fd = -1;    // -1: the entry's name is no descriptor's number
    bool gone = false;  // no such process
    std::filesystem::path entry;
};

TDescriptorName DescriptorNamed(std::filesystem::path path) {
    for (int links = 0; links <= 40 && path.has_filename(); ++links) {
        const std::string name = path.filename().string();
        std::error_code ec;
        const std::filesystem::path folder =
            std::filesystem::weakly_canonical(path.has_parent_path() ? path.parent_path() : ".", ec);
        if (ec) return {};
        if (const pid_t pid = DescriptorFolderOwner(folder.string()); pid > 0)
            return {pid, DescriptorNumber(name), !std::filesystem::is_directory(folder, ec), folder / name};
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
        const std::filesystem::path named = std::filesystem::read_symlink(path, ec);
        if (ec) return {};
        path = named.is_absolute() ? named : folder / named;
    }
    return {};
}

// The "pos:" and "flags:" of a descriptor's /proc/PID/fdinfo/N; false when
// it cannot be read.
bool DescriptorInfo(pid_t pid, int fd, long long& pos, long& flags) {
    const std::string path = "/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd);
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    char text[512];
    ssize_t n;
    do {
        n = ::read(in, text, sizeof text - 1);
    } while (n < 0 && errno == EINTR);
    ::close(in);
    if (n <= 0) return false;
    text[n] = 0;
    return std::sscanf(text, "pos: %lld flags: %lo", &pos, &flags) == 2;
}

// Whether descriptor fd of process pid, at entry, is the same open file as
// this process's descriptor own: the kernel's comparison, or where that is
// not allowed, the same file at the same offset with the same access mode
// and appending.
bool SameOpenFile(pid_t pid, int fd, const std::filesystem::path& entry, int own) {
    const long same = ::syscall(SYS_kcmp, ::getpid(), pid, KCMP_FILE, own, fd);
    if (same >= 0) return same == 0;
    struct stat theirs, ours;
    long long pos;
    long flags;
    if (::stat(entry.c_str(), &theirs) != 0 || ::fstat(own, &ours) != 0 || theirs.st_dev != ours.st_dev ||
        theirs.st_ino != ours.st_ino || !DescriptorInfo(pid, fd, pos, flags))
        return false;
    const int own_flags = ::fcntl(own, F_GETFL);
    const off_t offset = ::lseek(own, 0, SEEK_CUR);
    constexpr long kCompared = O_ACCMODE | O_APPEND;
    return own_flags != -1 && (own_flags & kCompared) == (flags & kCompared) &&
           (offset < 0 ? 0 : offset) == pos;
}

// Whether process pid shares this process's descriptors (one of its
// threads named by its own number).
bool SharesOurDescriptors(pid_t pid) {
    return pid == ::getpid() || ::syscall(SYS_kcmp, ::getpid(), pid, KCMP_FILES, 0, 0) == 0;
}

// The refusal of a socket or a block device, which no save writes into,
// named node.
[[noreturn]] void RefuseSocketOrBlockDevice(mode_t mode, const std::u16string& node) {
    throw EFCreateError((S_ISSOCK(mode) ? u"cannot save into a socket: " : u"cannot save into a block device: ") +
                        node);
}

// The descriptor of this process's own that a save of file_name writes
// through, or -1 when there is none: the name leads to no descriptor, or to
// a pipe or a character device of another process's that is opened as it
// stands. One of this process's that is not the caller's is refused as the
// system refuses a name of a descriptor that is not open; a descriptor of
// another process is written through the caller's descriptor that is the
// same open file, and where there is none, anything but a pipe or a
// character device is refused.
int DescriptorToWriteThrough(const std::u16string& file_name) {
    const TDescriptorName named = DescriptorNamed(ToPath(file_name));
    if (named.pid == 0) return -1;
    if (named.gone) throw EFCreateError(u"no such process: " + file_name);
    const bool own = named.fd >= 0 && SharesOurDescriptors(named.pid);
    struct stat st;
    if (named.fd < 0 || (own ? !CallersDescriptor(named.fd)
                             : ::lstat(named.entry.c_str(), &st) != 0 && errno == ENOENT))
        throw EFCreateError(u"no such descriptor: " + file_name);
    if (own) return named.fd;
    for (const int fd : CallersDescriptors())
        if (SameOpenFile(named.pid, named.fd, named.entry, fd)) return fd;
    if (::stat(named.entry.c_str(), &st) == 0) {
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return -1;
        if (S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode)) RefuseSocketOrBlockDevice(st.st_mode, file_name);
    }
    throw EFCreateError(u"cannot save into " + file_name + u": another process's descriptor");
}

// What a save writes into: its descriptor; whether the save opened it (it
// is then non-blocking, and closed at the end); whether a write into it can
// wait (a pipe, a socket, a device other than a block device); the most one
// write moves.
struct TOutlet {
    int fd = -1;
    bool opened = false;
    bool waits = true;
    int64_t most = kBlockBytes;
};

// A descriptor of this process's own as what a save of file_name writes
// into, used as it stands (its flags are shared with whoever holds it). A
// blocking one that can wait takes writes of PIPE_BUF bytes, which a pipe
// that polls as having room takes without waiting.
TOutlet OwnOutlet(int fd, const std::u16string& file_name) {
    const int flags = ::fcntl(fd, F_GETFL);
    struct stat st;
    if (flags == -1 || ::fstat(fd, &st) != 0) ThrowCannotCreate(file_name, errno);
    if ((flags & O_ACCMODE) == O_RDONLY || (flags & O_PATH) != 0)
        throw EFCreateError(u"cannot save into " + file_name + u": a descriptor open for reading only");
    TOutlet out{fd, false, !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode), kBlockBytes};
    if (out.waits && (flags & O_NONBLOCK) == 0) out.most = PIPE_BUF;
    return out;
}

// What a save of file_name writes into, links followed as the system
// follows them: 'c' a character device, 'p' a named pipe, 0 anything else
// (a plain file, a folder, nothing). A socket or a block device is refused,
// naming the node.
char NodeKindAt(const std::u16string& file_name) {
    struct stat st;
    if (::stat(ToPath(file_name).c_str(), &st) != 0) return 0;
    if (S_ISCHR(st.st_mode)) return 'c';
    if (S_ISFIFO(st.st_mode)) return 'p';
    if (!S_ISSOCK(st.st_mode) && !S_ISBLK(st.st_mode)) return 0;
    std::u16string node = file_name;
    try {
        node = FileASaveReplaces(file_name);
    } catch (...) {
        // The name given names it then.
    }
    RefuseSocketOrBlockDevice(st.st_mode, node);
}

// The node opened for writing as it stands (no truncation, nothing
// replaced), its writes never waiting. A named pipe that no program reads
// yet is tried again while SaveWaitEnds lets the save wait, so that a stop
// still ends the wait.
TOutlet OpenedOutlet(const std::filesystem::path& target, char kind, const std::u16string& file_name) {
    for (;;) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
                ::close(fd);
                throw EFCreateError(u"Cannot create file \"" + file_name + u"\". It changed while it was opened");
            }
            return TOutlet{fd, true, true, kBlockBytes};
        }
        const int err = errno;
        if (err != EINTR && !(err == ENXIO && kind == 'p')) ThrowCannotCreate(file_name, err);
        if (SaveGivenUp())
            throw ESaveStopped(u"stopped: nothing written into " + file_name + u" (a named pipe no program read)");
        if (err == ENXIO) {
            struct timespec pause{0, kWaitMilliseconds * 1'000'000L};
            ::nanosleep(&pause, nullptr);
        }
    }
}

// Waits until fd has room for a write, or a write would fail (and says
// why): false when SaveWaitEnds ends the wait.
bool RoomCame(int fd) {
    for (;;) {
        struct pollfd room{fd, POLLOUT, 0};
        const int ready = ::poll(&room, 1, kWaitMilliseconds);
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
        if (SaveGivenUp()) return false;
    }
}

// Writes the size bytes of a save into its outlet, waiting for room beside
// the stop. SIGPIPE is held back meanwhile: a reader that goes away fails
// the write (EPIPE) instead of ending the process.
class TNodeWriter {
public:
    TNodeWriter(const TOutlet& out, const std::u16string& file_name, int64_t size)
        : out_(out), file_name_(file_name), size_(size) {
        sigemptyset(&pipe_signal_);
        sigaddset(&pipe_signal_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_signal_, &before_);
        sigset_t pending;
        was_pending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~TNodeWriter() {
        if (pipe_broken_ && !was_pending_) {
            const struct timespec none{};
            ::sigtimedwait(&pipe_signal_, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    TNodeWriter(const TNodeWriter&) = delete;
    TNodeWriter& operator=(const TNodeWriter&) = delete;

    void Write(const uint8_t* data, int64_t count) {
        for (int64_t done = 0; done < count;) {
            if (out_.waits && !RoomCame(out_.fd)) ThrowStopped();
            const ssize_t n = ::write(out_.fd, data + done, static_cast<size_t>(std::min(count - done, out_.most)));
            if (n > 0) {
                done += n;
                written_ += n;
                continue;
            }
            const int err = n < 0 ? errno : EIO;
            if (err == EAGAIN || err == EWOULDBLOCK) {
                if (!RoomCame(out_.fd)) ThrowStopped();
                continue;
            }
            if (err == EINTR) {
                if (SaveGivenUp()) ThrowStopped();
                continue;
            }
            pipe_broken_ = err == EPIPE;
            throw EWriteError(u"Stream write error on file \"" + file_name_ + u"\". " + SystemErrorText(err));
        }
    }

private:
    [[noreturn]] void ThrowStopped() const {
        throw ESaveStopped(u"stopped: " + file_name_ + u" not written whole (" + IntToStr(written_) + u" of " +
                           IntToStr(size_) + u" bytes written, the rest not)");
    }

    TOutlet out_;
    const std::u16string& file_name_;
    int64_t size_;
    int64_t written_ = 0;
    sigset_t pipe_signal_, before_;
    bool was_pending_ = false;
    bool pipe_broken_ = false;
};

// Whether what stands at folder lives in memory or is no file system of
// files (/proc, /sys, /dev/pts): no place for a large file on its way.
bool InMemoryOrVirtual(const std::string& folder) {
    struct statfs fs;
    if (::statfs(folder.c_str(), &fs) != 0) return true;
    const unsigned long kinds[] = {TMPFS_MAGIC, RAMFS_MAGIC, PROC_SUPER_MAGIC, SYSFS_MAGIC, DEVPTS_SUPER_MAGIC};
    return std::find(std::begin(kinds), std::end(kinds), static_cast<unsigned long>(fs.f_type)) != std::end(kinds);
}

// A file with no name in folder, or -1. Where the file system has no
// unnamed files and named_too allows it, a named one whose name is removed
// at once.
int UnnamedFileIn(const std::string& folder, bool named_too) {
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || !named_too) return fd;
    std::string name = folder + "/cv-save-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// Where the content of a save into node waits until `write` is done, so
// that memory holds no second copy of a large result: a file with no name
// in the first folder on a disk of the node's folder, $TMPDIR, /tmp, the
// working folder and $HOME; where none is on a disk or can hold one, in the
// first of $TMPDIR and /tmp that can (in memory). -1 when none can be made
// (folder then ""); folder names where it is.
int FileOnTheWay(const std::filesystem::path& node, std::string& folder) {
    std::vector<std::string> folders{node.has_parent_path() ? node.parent_path().string() : "."};
    if (const char* tmp = ::getenv("TMPDIR"); tmp != nullptr && *tmp != 0) folders.emplace_back(tmp);
    folders.emplace_back("/tmp");
    const size_t temporary_end = folders.size();
    folders.emplace_back(".");
    if (const char* home = ::getenv("HOME"); home != nullptr && *home != 0) folders.emplace_back(home);
    // The node's folder holds only a file with no name: a named one would
    // be seen beside the node (also where a later folder is that one).
    std::error_code ec;
    const auto named_too = [&](size_t i) {
        return i > 0 && !std::filesystem::equivalent(folders[i], folders[0], ec);
    };
    for (size_t i = 0; i < folders.size(); ++i)
        if (!InMemoryOrVirtual(folders[i]))
            if (const int fd = UnnamedFileIn(folders[i], named_too(i)); fd >= 0) {
                folder = std::move(folders[i]);
                return fd;
            }
    for (size_t i = 1; i < temporary_end; ++i)
        if (const int fd = UnnamedFileIn(folders[i], named_too(i)); fd >= 0) {
            folder = std::move(folders[i]);
            return fd;
        }
    folder.clear();
    return -1;
}

// `write` into content: what it answered. A write error it swallowed is
// thrown all the same; one of the file on the way says where that file is.
bool WrittenOnTheWay(TStream& content, const std::function<bool(TStream&)>& write, const std::string& folder) {
    auto* file = dynamic_cast<TFileStream*>(&content);
    try {
        const bool ok = write(content);
        if (file != nullptr && !file->Failure().empty()) throw EWriteError(file->Failure());
        if (ok && file != nullptr) file->Flush();
        return ok;
    } catch (const EWriteError& e) {
        if (file == nullptr) throw;
        throw EWriteError(e.Message() + u" (in the file with no name in " + UTF8ToString(folder) +
                          u" that the save goes through)");
    }
}

// Copies the whole content into the outlet.
void CopiedInto(const TOutlet& out, TStream& content, const std::u16string& file_name) {
    const int64_t size = content.Size();
    TNodeWriter writer(out, file_name, size);
    content.Seek(0, soBeginning);
    std::vector<uint8_t> block(static_cast<size_t>(std::min(size, kBlockBytes)));
    for (int64_t done = 0; done < size;) {
        const int64_t n = std::min(size - done, kBlockBytes);
        content.ReadBuffer(block.data(), n);
        writer.Write(block.data(), n);
        done += n;
    }
}

}  // namespace

void NoteGivenDescriptors() {
    given_descriptors.clear();
    for (const int fd : OpenDescriptors()) {
        const int flags = ::fcntl(fd, F_GETFD);
        struct stat st;
        if (flags != -1 && (flags & FD_CLOEXEC) == 0 && ::fstat(fd, &st) == 0)
            given_descriptors.push_back({fd, st.st_dev, st.st_ino});
    }
    std::sort(given_descriptors.begin(), given_descriptors.end(),
              [](const TGivenDescriptor& a, const TGivenDescriptor& b) { return a.fd < b.fd; });
}

void StartSaveTargets() {
    NoteGivenDescriptors();
    given_only = false;
}

void SetSavesThroughGivenDescriptorsOnly(bool given_only_now) { given_only = given_only_now; }

void NoteHeldDescriptor(int fd) {
    THeldDescriptors& held = Held();
    const std::lock_guard<std::mutex> lock(held.mutex);
    held.fds.push_back(fd);
}

void ForgetHeldDescriptor(int fd) {
    THeldDescriptors& held = Held();
    const std::lock_guard<std::mutex> lock(held.mutex);
    if (const auto noted = std::find(held.fds.begin(), held.fds.end(), fd); noted != held.fds.end())
        held.fds.erase(noted);
}

bool NamesADescriptor(const std::u16string& file_name) { return DescriptorNamed(ToPath(file_name)).pid != 0; }

std::u16string NodeKindNamed(const std::u16string& file_name) {
    if (NamesADescriptor(file_name)) return u"a descriptor";
    struct stat st;
    if (::stat(ToPath(file_name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {};
    return NonPlainFileKind(st.st_mode, file_name);
}

bool SaveWritesIntoNode(const std::u16string& file_name) {
    if (const int own = DescriptorToWriteThrough(file_name); own >= 0) {
        OwnOutlet(own, file_name);  // refuses one open for reading only
        return true;
    }
    return NodeKindAt(file_name) != 0;
}

std::optional<bool> SavedIntoNode(const std::u16string& file_name, const std::function<bool(TStream&)>& write) {
    const std::filesystem::path target = ToPath(file_name);
    const int own = DescriptorToWriteThrough(file_name);
    const char kind = own >= 0 ? 'd' : NodeKindAt(file_name);
    if (kind == 0) return std::nullopt;
    // A descriptor that cannot be written is refused before anything is made.
    const TOutlet own_outlet = own >= 0 ? OwnOutlet(own, file_name) : TOutlet{};
    std::string folder;
    const int on_the_way = FileOnTheWay(target, folder);
    std::unique_ptr<TStream> content;
    if (on_the_way >= 0)
        content = std::make_unique<TFileStream>(on_the_way, file_name);  // errors name the node
    else
        content = std::make_unique<TMemoryStream>();
    if (!WrittenOnTheWay(*content, write, folder)) return false;
    const TOutlet out = own >= 0 ? own_outlet : OpenedOutlet(target, kind, file_name);
    try {
        CopiedInto(out, *content, file_name);
    } catch (...) {
        if (out.opened) ::close(out.fd);
        throw;
    }
    if (out.opened && ::close(out.fd) != 0 && errno != EINTR)
        throw EWriteError(u"Stream write error on file \"" + file_name + u"\". " + SystemErrorText(errno));
    return true;
}

}  // namespace cv

extern "C" void SaveOnlyThroughGivenDescriptors(void) { cv::SetSavesThroughGivenDescriptorsOnly(true); }
