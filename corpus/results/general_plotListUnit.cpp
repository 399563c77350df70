// The hit positions of one plot row: dispersion and the stored form.
#include "corpus/results/general_plotListUnit.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"

namespace cv {

namespace {

// The least bytes of a stored hit: its position.
constexpr int64_t kLeastHitBytes = sizeof(uint32_t);
// Contexts are stored from this version on.
constexpr int32_t kFirstVersionWithContexts = 2;

}  // namespace

// Divisions of 0 or 1 become 2; RangeOfWords is kept as given.
TGeneralPlotDataList::TGeneralPlotDataList(int32_t RangeOfWords, int32_t Divisions)
    : plot_divisions(std::max(2, Divisions)), range_of_words(RangeOfWords) {}

TGeneralPlotDataList::~TGeneralPlotDataList() = default;

void TGeneralPlotDataList::Clear() {
    // Swapping with an empty vector releases the memory too, which clear() alone would keep.
    std::vector<uint32_t>().swap(fPositions);
    std::vector<std::u16string>().swap(fContexts);
}

void TGeneralPlotDataList::SetCapacity(int32_t capacity) {
    // Only positions get the room; contexts grow when first needed.
    if (capacity > Count()) fPositions.reserve(static_cast<size_t>(capacity));
}

const std::u16string& TGeneralPlotDataList::Context(int32_t i) const {
    static const std::u16string none;
    return fContexts.empty() ? none : fContexts[static_cast<size_t>(i)];
}

int32_t TGeneralPlotDataList::AddHit(uint32_t position, std::u16string context) {
    // Contexts are kept only once some hit brings a non-empty one, and from then on every hit gets
    // an entry. With 3 hits and no stored contexts, a first context pads 3 empty entries and lands
    // at index 3.
    if (!context.empty() || !fContexts.empty()) {
        fContexts.resize(fPositions.size());  // the hits before without one
        fContexts.push_back(std::move(context));
    }
    fPositions.push_back(position);
    return Count() - 1;
}

int32_t TGeneralPlotDataList::Add(TGeneralPlotDataHolder* holder) {
    // A null holder still adds a hit, at position 0 with no context.
    if (!holder) return AddHit(0);
    const int32_t i = AddHit(holder->data.position, std::move(holder->data.context_string));
    delete holder;
    return i;
}

void TGeneralPlotDataList::Delete(int32_t i) {
    // The unsigned cast makes a negative i fail the same check as one past the end; -1 becomes
    // 4294967295.
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(Count()))
        throw EListError(u"List index out of bounds (" + IntToStr(i) + u")");
    fPositions.erase(fPositions.begin() + i);
    if (!fContexts.empty()) fContexts.erase(fContexts.begin() + i);
}

void TGeneralPlotDataList::GetPlotDatum(int32_t i, TV2GeneralPlotDataRec& rec) const {
    // The same bound test as Delete, but an out-of-range i gives a zeroed record instead of
    // raising.
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(Count())) {
        rec = TV2GeneralPlotDataRec{};
        return;
    }
    rec.position = Position(i);
    rec.context_string = Context(i);
}

uint32_t TGeneralPlotDataList::FirstPlot() const { return fPositions.empty() ? 0 : fPositions.front(); }

uint32_t TGeneralPlotDataList::LastPlot() const { return fPositions.empty() ? 0 : fPositions.back(); }

void TGeneralPlotDataList::SortByPosition() {
    const size_t n = fPositions.size();
    // Hits usually arrive in order: then there is nothing to move.
    if (std::is_sorted(fPositions.begin(), fPositions.end())) return;
    // Sorted as (position, index) pairs, then both columns moved.
    std::vector<std::pair<uint32_t, uint32_t>> keyed(n);
    for (size_t i = 0; i < n; ++i) keyed[i] = {fPositions[i], static_cast<uint32_t>(i)};
    // Only positions are compared and std::sort is not stable, so equal positions may change
    // order.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        MyYieldProcess();
        return a.first < b.first;
    });
    for (size_t i = 0; i < n; ++i) fPositions[i] = keyed[i].first;
    if (fContexts.empty()) return;
    std::vector<std::u16string> contexts(n);
    // Each context follows its hit through the original index in the pair; with keyed
    // [(5,1),(9,0)], old context 1 moves to slot 0.
    for (size_t i = 0; i < n; ++i) contexts[i] = std::move(fContexts[keyed[i].second]);
    fContexts.swap(contexts);
}

std::vector<int32_t> TGeneralPlotDataList::DivisionCounts() const {
    // The constructor keeps plot_divisions at 2 or more, so this raises only when the public field
    // is lowered afterwards.
    if (plot_divisions < 1) throw Exception(u"PlotDataList.ComputedDispersion: 0 divisions");
    const int32_t n = plot_divisions;
    std::vector<int32_t> counts(static_cast<size_t>(n), 0);
    // A range of 1000 over 4 divisions gives width 250 and upper boundaries 250, 500, 750 and
    // 1000.
    const double width = static_cast<double>(range_of_words) / n;
    // Upper boundary of division k: width * (k + 1), the same product for
    // every hit, so the first division above a hit is found by bisection.
    const auto upper = [width](int32_t k) { return width * (k + 1); };
    for (int32_t i = 0; i < Count(); ++i) {
        MyYieldProcess();
        const double pos = fPositions[static_cast<size_t>(i)];
        int32_t lo = 0, hi = n;  // the answer lies in lo .. hi (n: none)
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            // Finds the first boundary above the hit; with width 250, position 250 lands in
            // division 1 and 999 in division 3.
            if (upper(mid) > pos)
                hi = mid;
            else
                lo = mid + 1;
        }
        // lo reaches n for a hit at or beyond range_of_words, such as 1000 with a range of 1000,
        // and that hit is not counted.
        if (lo < n) ++counts[static_cast<size_t>(lo)];
    }
    return counts;
}

float TGeneralPlotDataList::ComputedDispersion() const {
    const std::vector<int32_t> counts = DivisionCounts();
    return static_cast<float>(DispersionValue(std::span<const int32_t>(counts)));
}

bool TGeneralPlotDataList::SaveToStream(TStream& stream) {
    // Raised before writing, so the stored layout always carries contexts; the field keeps the
    // raised value afterwards.
    version_number = std::max(version_number, kLeastSavedVersion);
    try {
        // A negative count marks the versioned layout; an empty list writes 0 with no version,
        // which a reader takes as the old layout with no hits.
        stream.WriteValue<int32_t>(-Count());
        if (Count() == 0) return true;
        stream.WriteValue(version_number);
        for (int32_t i = 0; i < Count(); ++i) {
            stream.WriteValue(Position(i));
            // A failed string write stops the save at once, with part of the record already in the
            // stream.
            if (!WriteAString(stream, Context(i))) return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool TGeneralPlotDataList::ReadFromStream(TStream& stream) {
    try {
        int32_t stored = 0;
        stream.ReadValue(stored);
        // Reset so that an old-layout stream, which has no version, reads positions only.
        version_number = 0;
        if (stored < 0) stream.ReadValue(version_number);
        // Widened before llabs, so the most negative int32 still yields a positive count.
        const int64_t count = std::llabs(static_cast<int64_t>(stored));
        // Checked at kLeastHitBytes a hit before anything is reserved; 1000 hits need at least
        // 4000 bytes left.
        if (!stream.CountFits(count, kLeastHitBytes)) return false;
        // Reading appends, so room is added on top of the hits already held.
        fPositions.reserve(fPositions.size() + static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            uint32_t position = 0;
            std::u16string context;
            try {
                stream.ReadValue(position);
                if (version_number >= kFirstVersionWithContexts) context = ReadAString(stream);
            } catch (...) {
                // The failing hit is not added; the hits read before it remain.
                return false;
            }
            AddHit(position, std::move(context));
        }
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace cv
