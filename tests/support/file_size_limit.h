// A write that fails part way, for root too: files may grow to a few hundred
// bytes only while a body runs (writes beyond fail instead of raising
// SIGXFSZ).
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace cv::testing_support {

template <class Body>
void WithFileSizeLimit(rlim_t bytes, Body&& body) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    struct Restore {
        rlimit limit;
        decltype(old_handler) handler;
        ~Restore() {
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, handler);
        }
    } restore{saved, old_handler};
    body();
}

}  // namespace cv::testing_support
