// The hit positions of one plot row: dispersion and the stored form.
#include "corpus/results/general_plotListUnit.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

#include "platform/vcl/Classes.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"

namespace cv {

namespace {

// The least bytes of a stored hit: its position.
constexpr int64_t kLeastHitBytes = sizeof(uint32_t);
// Contexts are stored from this version on.
constexpr int32_t kFirstVersionWithContexts = 2;
// Blocks of holders grow from the first size to the largest, doubling.
constexpr int32_t kFirstBlock = 16;
constexpr int32_t kLargestBlock = 4096;

}  // namespace

// ---- one hit ----

bool TGeneralPlotDataHolder::SaveToStream(TStream& stream) const {
    stream.WriteValue(data.position);
    return WriteAString(stream, data.context_string);
}

bool TGeneralPlotDataHolder::ReadFromStream(TStream& stream, int32_t version) {
    try {
        stream.ReadValue(data.position);
        if (version >= kFirstVersionWithContexts) data.context_string = ReadAString(stream);
    } catch (...) {
        return false;
    }
    return true;
}

// ---- the list ----

TGeneralPlotDataList::TGeneralPlotDataList(int32_t RangeOfWords, int32_t Divisions)
    : plot_divisions(std::max(2, Divisions)), range_of_words(RangeOfWords) {}

// The holders leave while this class's Notify still runs.
TGeneralPlotDataList::~TGeneralPlotDataList() { TList::Clear(); }

void TGeneralPlotDataList::Clear() {
    TList::Clear();
    fBlocks.clear();
    fLastBlockSize = fUsedInLastBlock = 0;
}

void TGeneralPlotDataList::Notify(void* item, TListNotification action) {
    if (action == lnDeleted && static_cast<TGeneralPlotDataHolder*>(item)->in_block) {
        TList::Notify(item, action);
        return;
    }
    TOwnedHoldersList::Notify(item, action);
}

TGeneralPlotDataHolder* TGeneralPlotDataList::NewHolder() {
    if (fUsedInLastBlock == fLastBlockSize) {
        fLastBlockSize = fBlocks.empty() ? kFirstBlock : std::min(fLastBlockSize * 2, kLargestBlock);
        fBlocks.push_back(std::make_unique<TGeneralPlotDataHolder[]>(static_cast<size_t>(fLastBlockSize)));
        fUsedInLastBlock = 0;
    }
    TGeneralPlotDataHolder* h = &fBlocks.back()[static_cast<size_t>(fUsedInLastBlock++)];
    h->in_block = true;
    return h;
}

int32_t TGeneralPlotDataList::AddHit(uint32_t position, std::u16string context) {
    TGeneralPlotDataHolder* h = NewHolder();
    h->data.position = position;
    h->data.context_string = std::move(context);
    return Add(h);
}

void TGeneralPlotDataList::GetPlotDatum(int32_t i, TV2GeneralPlotDataRec& rec) const {
    const TGeneralPlotDataHolder* h = HolderAt(i);
    rec = h ? h->data : TV2GeneralPlotDataRec{};
}

uint32_t TGeneralPlotDataList::FirstPlot() const { return Count() > 0 ? Holder(0)->data.position : 0; }

uint32_t TGeneralPlotDataList::LastPlot() const { return Count() > 0 ? Holder(Count() - 1)->data.position : 0; }

void TGeneralPlotDataList::SortByPosition() {
    void** items = List();
    const size_t n = static_cast<size_t>(Count());
    const auto position = [](void* p) { return static_cast<const TGeneralPlotDataHolder*>(p)->data.position; };
    // Hits usually arrive in order: then there is nothing to move.
    if (std::is_sorted(items, items + n, [&](void* a, void* b) { return position(a) < position(b); })) return;
    // Sorted as (position, holder) pairs, so comparisons touch no holder.
    std::vector<std::pair<uint32_t, void*>> keyed(n);
    for (size_t i = 0; i < n; ++i) keyed[i] = {position(items[i]), items[i]};
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        MyYieldProcess();
        return a.first < b.first;
    });
    for (size_t i = 0; i < n; ++i) items[i] = keyed[i].second;
}

std::vector<int32_t> TGeneralPlotDataList::DivisionCounts() const {
    if (plot_divisions < 1) throw Exception(u"PlotDataList.ComputedDispersion: 0 divisions");
    const int32_t n = plot_divisions;
    std::vector<int32_t> counts(static_cast<size_t>(n), 0);
    const double width = static_cast<double>(range_of_words) / n;
    // Upper boundary of division k: width * (k + 1), the same product for
    // every hit, so the first division above a hit is found by bisection.
    const auto upper = [width](int32_t k) { return width * (k + 1); };
    for (int32_t i = 0; i < Count(); ++i) {
        MyYieldProcess();
        const double pos = Holder(i)->data.position;
        int32_t lo = 0, hi = n;  // the answer lies in lo .. hi (n: none)
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            if (upper(mid) > pos)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo < n) ++counts[static_cast<size_t>(lo)];
    }
    return counts;
}

float TGeneralPlotDataList::ComputedDispersion() const {
    const std::vector<int32_t> counts = DivisionCounts();
    return static_cast<float>(DispersionValue(std::span<const int32_t>(counts)));
}

bool TGeneralPlotDataList::SaveToStream(TStream& stream) {
    version_number = std::max(version_number, kLeastSavedVersion);
    try {
        stream.WriteValue<int32_t>(-Count());
        if (Count() == 0) return true;
        stream.WriteValue(version_number);
        for (int32_t i = 0; i < Count(); ++i)
            if (!Holder(i)->SaveToStream(stream)) return false;
    } catch (...) {
        return false;
    }
    return true;
}

bool TGeneralPlotDataList::ReadFromStream(TStream& stream) {
    try {
        int32_t stored = 0;
        stream.ReadValue(stored);
        version_number = 0;
        if (stored < 0) stream.ReadValue(version_number);
        const int64_t count = std::llabs(static_cast<int64_t>(stored));
        if (!stream.CountFits(count, kLeastHitBytes)) return false;
        for (int64_t i = 0; i < count; ++i) {
            TGeneralPlotDataHolder* h = NewHolder();
            if (!h->ReadFromStream(stream, version_number)) {
                h->data = {};
                return false;
            }
            Add(h);
        }
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace cv
