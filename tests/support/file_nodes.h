// Nodes a save may be named as: a socket bound for a test, and what a named
// pipe's reader took.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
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

}  // namespace cv::testing_support
