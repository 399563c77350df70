// Holders, streams and fixtures shared by the results-holder tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/work_derived.h"
#include "platform/vcl/Classes.h"
#include "tests/support/temp_folder.h"

namespace cv::testing_support {

inline std::unique_ptr<TCorvaneholder> NewHolder(const textsett_rec32& settings = {}) {
    return std::make_unique<TCorvaneholder>(settings, TGetCentreOfMainFormEvent{}, TOnMainListEntriesKnown{},
                                            TOnFileInformation{}, false, false, nullptr, nullptr);
}

inline Bytes FixtureBytes(const std::string& name) {
    return ReadFileBytes(std::filesystem::path(CV_FIXTURES_DIR) / "results_file" / name);
}

inline Bytes StreamBytes(TMemoryStream& s) { return Bytes(s.Memory(), s.Memory() + s.Size()); }

inline void LoadBytes(TMemoryStream& s, const Bytes& b) {
    s.Clear();
    if (!b.empty()) s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    s.SetPosition(0);
}

inline int32_t Int32At(const Bytes& b, size_t offset) {
    int32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

inline void PutInt32At(Bytes& b, size_t offset, int32_t v) { std::memcpy(b.data() + offset, &v, 4); }

// A memory stream whose reads past `limit` raise: shows that nothing after a
// given point is read.
class ReadFenceStream : public TMemoryStream {
public:
    explicit ReadFenceStream(int64_t limit) : limit_(limit) {}
    int64_t Read(void* buffer, int64_t count) override {
        if (count > 0 && Position() + count > limit_) throw EReadError(u"read past the fence");
        return TMemoryStream::Read(buffer, count);
    }

private:
    int64_t limit_;
};

// Sets the running tool for one test.
class RunningTool {
public:
    explicit RunningTool(tool_type tool) : saved_(current_tool_var) { current_tool_var = tool; }
    ~RunningTool() { current_tool_var = saved_; }
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

private:
    tool_type saved_;
};

}  // namespace cv::testing_support
