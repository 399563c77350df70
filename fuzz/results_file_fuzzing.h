// What the results-file fuzz targets share: the libraries started once as a
// host that loaded them has them, and one input read as ReadWholeFromFile
// reads a file (the head must carry the tool's signature; everything after
// it is read by the holder). Reading must answer true or false: never crash,
// overrun or hang. What was read must save as SaveToFile saves it, that save
// must read again, and the second save must be the same bytes as the first:
// otherwise the input is reported (abort).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "corpus/results/work_derived.h"
#include "fuzz/fuzzing_support.h"
#include "platform/vcl/Classes.h"

namespace cv::fuzzing {

// kind: the list type of a tool's holder, the text settings of the base holder.
template <class Holder, class Kind>
std::unique_ptr<Holder> NewHolder(const Kind& kind) {
    return std::make_unique<Holder>(kind, TGetCentreOfMainFormEvent{}, TOnMainListEntriesKnown{},
                                    TOnFileInformation{}, false, false, nullptr, nullptr);
}

// The head and then the holder, as ReadWholeFromFile reads a file.
template <class Holder>
bool ReadBytes(Holder& holder, const uint8_t* data, size_t size, tool_type tool) {
    TMemoryStream stream;
    if (size > 0) stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, soBeginning);
    constexpr int64_t head = sizeof holder.fCheck;
    if (stream.Read(&holder.fCheck, head) != head) return false;
    if (holder.fCheck.signature != CurrentSignature[tool]) return false;
    return holder.ReadWholeFromStream(stream);
}

// The holder saved as SaveToFile saves it, keeping the size and resolution
// its head was read with.
// expected: about the size the save will have (room is reserved for it).
template <class Holder>
std::vector<uint8_t> SaveBytes(Holder& holder, size_t expected) {
    const int32_t res = holder.CheckDPI();
    const int32_t dpi = res == INT32_MIN ? INT32_MAX : -res;
    TMemoryStream stream;
    stream.SetCapacity(static_cast<int64_t>(expected));
    if (!holder.StartSaveToFile(stream, u"", holder.CheckHeight(), holder.CheckWidth(), dpi) ||
        !holder.SaveToStream(stream))
        Finding("what was read does not save");
    const uint8_t* saved = stream.Memory();
    return saved ? std::vector<uint8_t>(saved, saved + stream.Size()) : std::vector<uint8_t>();
}

// before_read runs before each reading (a context a fresh host would not have).
template <class Holder, class Kind>
void ReadResultsFile(const uint8_t* data, size_t size, const Kind& kind, tool_type tool,
                     const std::function<void()>& before_read = {}) {
    if (before_read) before_read();
    std::vector<uint8_t> first;
    {
        auto holder = NewHolder<Holder>(kind);
        if (!ReadBytes(*holder, data, size, tool)) return;
        first = SaveBytes(*holder, size);
    }
    if (before_read) before_read();
    auto again = NewHolder<Holder>(kind);
    if (!ReadBytes(*again, first.data(), first.size(), tool)) Finding("a saved file does not read again");
    const std::vector<uint8_t> second = SaveBytes(*again, first.size());
    SameOrFinding(first, second, "a saved file read again saves other bytes");
}

}  // namespace cv::fuzzing
