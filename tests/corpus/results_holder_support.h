// Holders, streams and fixtures shared by the results-holder tests.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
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

inline Bytes RoundTripFixtureBytes(const std::string& name) {
    return ReadFileBytes(std::filesystem::path(CV_FIXTURES_DIR) / "roundtrip" / name);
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

// A saved results file (a block of version 18 and its parent name at 521)
// with its extra-stuff block rewritten as stored under another version: below
// 18 the parent name gives way to the 20 bytes of the older layout.
inline Bytes WithBlockVersion(const Bytes& saved, int32_t version) {
    constexpr size_t kVersionAt = 57, kParentAt = 521, kOlderTail = 20;
    Bytes b = saved;
    PutInt32At(b, kVersionAt, version);
    if (version >= 18) return b;
    const size_t parent_end = kParentAt + 4 + 2 * static_cast<size_t>(Int32At(saved, kParentAt));
    b.erase(b.begin() + kParentAt, b.begin() + static_cast<std::ptrdiff_t>(parent_end));
    b.insert(b.begin() + kParentAt, kOlderTail, uint8_t{0});
    return b;
}

// The block versions a results file is tried under: none (0), the older
// layouts, the current one and later ones.
inline constexpr int32_t kStoredBlockVersions[] = {0, 5, 6, 7, 17, 18, 19, INT32_MAX};

// The file read and saved, and that save read and saved again
// (read_and_save: the bytes saved, or nothing when the read refused the
// file): the two saves are identical, or the first read refused the file.
// Answers the first save.
template <class ReadAndSave>
std::optional<Bytes> ExpectReadBackAsSaved(const Bytes& file, ReadAndSave read_and_save) {
    std::optional<Bytes> first = read_and_save(file);
    if (!first) return first;
    const std::optional<Bytes> second = read_and_save(*first);
    EXPECT_TRUE(second.has_value()) << "the save does not read";
    if (second) {
        EXPECT_EQ(*second, *first);
    }
    return first;
}

// ExpectReadBackAsSaved for the file under each stored block version; each
// save stores version 18. Versions above 18 store the current layout: they
// read, and save as the file did under 18.
template <class ReadAndSave>
void ExpectEachBlockVersionReadsBackAsSaved(const Bytes& saved, ReadAndSave read_and_save) {
    ASSERT_EQ(Int32At(saved, 57), 18);
    for (int32_t version : kStoredBlockVersions) {
        SCOPED_TRACE(version);
        const std::optional<Bytes> first = ExpectReadBackAsSaved(WithBlockVersion(saved, version), read_and_save);
        if (first) {
            EXPECT_EQ(Int32At(*first, 57), 18);
        }
        if (version < 18) continue;
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*first, saved);
    }
}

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
