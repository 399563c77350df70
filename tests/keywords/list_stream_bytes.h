// A result list's saved form as bytes, and a list read back from bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "platform/vcl/Classes.h"

namespace cv {

inline std::vector<uint8_t> SavedListBytes(TCVBaseDataClass& list) {
    TMemoryStream stream;
    EXPECT_TRUE(list.SaveToStream(stream));
    std::vector<uint8_t> b(static_cast<size_t>(stream.Size()));
    stream.SetPosition(0);
    stream.ReadBuffer(b.data(), static_cast<int64_t>(b.size()));
    return b;
}

inline bool ReadListBytes(const std::vector<uint8_t>& b, TCVBaseDataClass& list) {
    TMemoryStream stream;
    stream.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    stream.SetPosition(0);
    return list.ReadFromStream(stream);
}

}  // namespace cv
