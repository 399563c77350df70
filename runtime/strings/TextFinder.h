// A substring finder for repeated searches of one pattern through long texts:
// Horspool's skip over a 256-entry table keyed on the low byte of each code
// unit (a bucket keeps the smallest shift of the units that share it, so no
// occurrence is skipped). Short patterns go to the standard library's find.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cv {

class TTextFinder {
public:
    static constexpr size_t npos = std::u16string_view::npos;

    explicit TTextFinder(std::u16string_view pattern) : pattern_(pattern) {
        const size_t m = pattern_.size();
        if (m < kShortestSkipped) return;
        const uint32_t whole = static_cast<uint32_t>(std::min<size_t>(m, UINT32_MAX));
        shift_.fill(whole);
        for (size_t j = 0; j + 1 < m; ++j)
            shift_[pattern_[j] & 0xFF] = static_cast<uint32_t>(std::min<size_t>(m - 1 - j, UINT32_MAX));
    }

    const std::u16string& Pattern() const { return pattern_; }

    // The first occurrence starting at or after from (0-based); npos when
    // there is none or the pattern is empty.
    size_t FindIn(std::u16string_view text, size_t from) const {
        const size_t m = pattern_.size();
        if (m == 0 || from > text.size() || text.size() - from < m) return npos;
        if (m < kShortestSkipped) return text.find(pattern_, from);
        const char16_t* t = text.data();
        const char16_t* p = pattern_.data();
        const char16_t last = p[m - 1];
        const size_t end = text.size() - m;  // last possible start
        size_t at = from;
        while (at <= end) {
            const char16_t c = t[at + m - 1];
            if (c == last && std::equal(p, p + m - 1, t + at)) return at;
            at += shift_[c & 0xFF];
        }
        return npos;
    }

    // Occurrences in text, each search starting one unit after the previous
    // find, so overlapping occurrences count.
    int32_t CountIn(std::u16string_view text) const {
        int32_t n = 0;
        for (size_t at = FindIn(text, 0); at != npos; at = FindIn(text, at + 1))
            if (n < INT32_MAX) ++n;
        return n;
    }

private:
    static constexpr size_t kShortestSkipped = 4;
    std::u16string pattern_;
    std::array<uint32_t, 256> shift_{};
};

}  // namespace cv
