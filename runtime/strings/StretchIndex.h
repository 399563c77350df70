// Overlapping occurrences of many strings in one text. Every stretch of four
// UTF-16 units of the text is indexed once (its start positions, grouped by
// content); a string is then counted by checking only the places of its
// rarest four-unit stretch, so each count costs about as much as the number
// of those places rather than the length of the text. Strings shorter than
// four units, and texts above kMaxIndexedUnits, are counted by a plain
// search. The text must outlive the index.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace cv {

class TStretchIndex {
public:
    // 16M units: an index of 64 MB.
    static constexpr size_t kMaxIndexedUnits = size_t{1} << 24;

    explicit TStretchIndex(std::u16string_view text);

    // The occurrences of s in the text, each search starting one unit after
    // the previous find (overlapping ones count); 0 for an empty s.
    int32_t CountOf(std::u16string_view s) const;

    // The same by a plain search of the whole text.
    static int32_t PlainCount(std::u16string_view text, std::u16string_view s);

private:
    std::u16string_view text_;
    std::vector<uint32_t> starts_;  // by the content of their stretch
    bool indexed_ = false;
};

}  // namespace cv
