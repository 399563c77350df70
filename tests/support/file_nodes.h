// Nodes a save may be named as, or a reading given: a socket bound for a
// test, what a named pipe's reader took, and a named pipe whose writer waits
// for a reader.
#pragma once

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace cv::testing_support {

// A socket bound at path; -1 when none can be.
inline int BoundSocket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.native().size() >= sizeof address.sun_path) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The bytes waiting in a named pipe opened for reading without waiting
// (O_NONBLOCK), read until none are left.
inline std::vector<uint8_t> PipeBytes(int fd) {
    std::vector<uint8_t> read;
    uint8_t block[4096];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) read.insert(read.end(), block, block + n);
    return read;
}

// A named pipe made at path whose writer waits for a reader: a thread
// blocked opening it for writing, as a program writing into it would be.
// Opened tells whether anything opened the pipe since it was made (a reader
// that opens it lets the writer go: neither waits, and a later reader would
// wait for ever); the destructor opens it itself, so that the writer goes,
// and removes it.
class TPipeWithAWaitingWriter {
public:
    explicit TPipeWithAWaitingWriter(std::filesystem::path path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (!made_) return;
        watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch_ >= 0 && ::inotify_add_watch(watch_, path_.c_str(), IN_OPEN) < 0) {
            ::close(watch_);
            watch_ = -1;
        }
        writer_ = std::thread([pipe = path_] {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        });
    }
    TPipeWithAWaitingWriter(const TPipeWithAWaitingWriter&) = delete;
    TPipeWithAWaitingWriter& operator=(const TPipeWithAWaitingWriter&) = delete;
    ~TPipeWithAWaitingWriter() {
        if (writer_.joinable()) {
            const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            writer_.join();
            if (fd >= 0) ::close(fd);
        }
        if (watch_ >= 0) ::close(watch_);
        if (made_) ::unlink(path_.c_str());
    }
    // Made and watched.
    bool Ready() const { return watch_ >= 0 && writer_.joinable(); }
    // Whether anything opened the pipe since it was made (or since the last
    // question).
    bool Opened() const {
        alignas(inotify_event) char events[4096];
        return ::read(watch_, events, sizeof events) > 0;
    }

private:
    std::filesystem::path path_;
    bool made_ = false;
    int watch_ = -1;
    std::thread writer_;
};

}  // namespace cv::testing_support
