// Helpers of the saved-list tests: fixtures, loading and saving a list.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "tests/runtime/record_bytes.h"
#include "tests/support/temp_folder.h"

namespace wltest {

using cv::rectest::Bytes;

// A fixture file of tests/fixtures/<folder>.
inline Bytes FixtureBytes(const char* folder, const char* name) {
    return cv::testing_support::ReadFileBytes(std::filesystem::path(CV_FIXTURES_DIR) / folder / name);
}

// The list read from the bytes.
template <class L>
bool Load(L& list, const Bytes& bytes) {
    cv::TMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    return list.ReadFromStream(stream);
}

// The list's saved bytes (the save must succeed).
template <class L>
Bytes Saved(L& list) {
    cv::TMemoryStream stream;
    if constexpr (requires { list.LastStreamError; })
        EXPECT_TRUE(list.SaveToStream(stream)) << cv::UTF8Encode(list.LastStreamError);
    else
        EXPECT_TRUE(list.SaveToStream(stream));
    return cv::rectest::StreamBytes(stream);
}

inline void PutInt32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

}  // namespace wltest
