/*
 * Keeps a process-wide, mutex-guarded map from handles to measurers so that code holding only an
 * HDC can measure text, and implements the fixed-metric measurer. The two extent calls look the
 * measurer up and check their arguments before writing anything, then take widths and partial
 * extents from it. The fixed measurer sums per-unit widths in 64 bits and caps the result at
 * INT32_MAX.
 */
#include "platform/vcl/TextMeasure.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace cv {

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<HDC, TTextMeasurer*> measurers;
    HDC next = 0x10000;  // well away from 0 and from small integers
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Sums are never negative because each width is clamped at 0, so only the upper end needs capping.
int32_t Capped(int64_t v) {
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

HDC RegisterTextMeasurer(TTextMeasurer* measurer) {
    if (!measurer) throw std::invalid_argument("RegisterTextMeasurer: null measurer");
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // The handle is read and incremented under the lock, so concurrent registrations get distinct
    // handles.
    const HDC dc = r.next++;
    r.measurers.emplace(dc, measurer);
    return dc;
}

bool UnregisterTextMeasurer(HDC dc) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    return r.measurers.erase(dc) != 0;
}

TTextMeasurer* FindTextMeasurer(HDC dc) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const auto it = r.measurers.find(dc);
    return it == r.measurers.end() ? nullptr : it->second;
}

bool GetTextExtentPoint32W(HDC dc, const char16_t* text, int32_t count, TSize* size) {
    TTextMeasurer* m = FindTextMeasurer(dc);
    if (!m || !text || !size || count < 0) return false;
    // An empty run never reaches TextWidth, but the line height is still asked for.
    size->cx = count == 0 ? 0 : m->TextWidth(text, count);
    size->cy = m->TextHeight(text, count);
    return true;
}

bool GetTextExtentExPointW(HDC dc, const char16_t* text, int32_t count, int32_t max_extent,
                           int32_t* fit, int32_t* extents, TSize* size) {
    TTextMeasurer* m = FindTextMeasurer(dc);
    if (!m || !text || !size || count < 0) return false;
    TSize whole{count == 0 ? 0 : m->TextWidth(text, count), m->TextHeight(text, count)};
    if (count > 0 && (fit || extents)) {
        std::vector<int32_t> own;
        int32_t* partial = extents;
        // Without a caller buffer, fit still needs the partial extents, so a local buffer is used.
        if (!partial) {
            own.resize(static_cast<size_t>(count));
            partial = own.data();
        }
        m->PartialExtents(text, count, partial);
        // upper_bound counts the extents not above max_extent, which is valid because they never
        // decrease: extents 8, 16, 24 with max_extent 16 or 20 give fit 2.
        if (fit) {
            *fit = static_cast<int32_t>(
                std::upper_bound(partial, partial + count, max_extent) - partial);
        }
    } else if (fit) {
        *fit = 0;
    }
    *size = whole;
    return true;
}

int32_t TFixedTextMeasurer::WidthOf(char16_t unit) const {
    int32_t w = unit_width_;
    if (!widths_.empty()) {
        const auto it = widths_.find(unit);
        if (it != widths_.end()) w = it->second;
    }
    return std::max(w, 0);
}

int32_t TFixedTextMeasurer::TextWidth(const char16_t* text, int32_t count) {
    if (!text || count <= 0) return 0;
    // Without per-unit overrides the width is a single multiplication, e.g. 5 units of 8 give 40.
    if (widths_.empty()) return Capped(int64_t{std::max(unit_width_, 0)} * count);
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += WidthOf(text[i]);
    return Capped(sum);
}

int32_t TFixedTextMeasurer::TextHeight(const char16_t*, int32_t) { return std::max(height_, 0); }

void TFixedTextMeasurer::PartialExtents(const char16_t* text, int32_t count, int32_t* extents) {
    if (!text || !extents) return;
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += WidthOf(text[i]);
        // Each entry is capped on its own; since every width is at least 0, the entries never
        // decrease.
        extents[i] = Capped(sum);
    }
}

}  // namespace cv
