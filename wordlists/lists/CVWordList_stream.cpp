// The word list's saved layer: reserved byte, frequency order, then the base
// and lemma layers with the rows.
#include <algorithm>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "runtime/identity/myKpSmall.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

namespace {

// The lowest version number SaveToStream records; a higher version already set is kept.
constexpr int32_t kWordListVersion = 23;

// Whether order holds every row index 0 .. n - 1 exactly once.
bool IsPermutation(const std::vector<int32_t>& order, int32_t n) {
    // The size check comes first, and the seen flags reject both duplicates and indexes out of
    // range. For n = 3, {2,0,1} passes, while {0,0,2} fails.
    if (order.size() != static_cast<size_t>(n)) return false;
    std::vector<bool> seen(static_cast<size_t>(n));
    for (const int32_t r : order) {
        if (r < 0 || r >= n || seen[static_cast<size_t>(r)]) return false;
        seen[static_cast<size_t>(r)] = true;
    }
    return true;
}

}  // namespace

bool TCVWordList::SaveToStream(TStream& stream) {
    LastStreamError.clear();
    // Only rows whose text contains a space are filtered. In pfs_only_phrase_frames mode such rows
    // without '*' are marked not for saving; in any other mode except pfs_all, such rows with '*'
    // are.
    if (PhraseFrameSaving != pfs_all) {
        for (int32_t i = fCount - 1; i >= 0; --i) {
            MyYieldProcess();
            TCVBaseListObject* row = CurrentList[static_cast<size_t>(i)];
            if (!row) continue;
            const std::u16string text = row->GetAWordPlusAffixesAsString(i, 1, fOperatingInUnicode);
            const bool space = text.find(u' ') != std::u16string::npos;
            const bool star = text.find(u'*') != std::u16string::npos;
            if (!space) continue;
            if (PhraseFrameSaving == pfs_only_phrase_frames ? !star : star) row->SetNotForSaving(true);
        }
    }
    try {
        // The reserved byte is always written as 0; ReadFromStream reads it and ignores it.
        stream.WriteValue<uint8_t>(0);
        SetVersionNumber(std::max(VersionNumber(), kWordListVersion));
        // An order that is not the rows' own is saved recomputed.
        if (!IsPermutation(fFreqNums, fCount)) ComputeFrequencyOrder();
        stream.WriteValue<int32_t>(fCount);
        // The layout is fCount as an int32, then fCount int32 row indexes of 4 bytes each.
        if (fCount > 0) stream.WriteBuffer(fFreqNums.data(), int64_t{fCount} * 4);
    } catch (const Exception& e) {
        LastStreamError = u"SaveToStream: " + e.Message();
        return false;
    } catch (...) {
        LastStreamError = u"SaveToStream: the frequency order could not be written";
        return false;
    }
    return TCVBaseLemmaMatchCapableList::SaveToStream(stream);
}

bool TCVWordList::ReadFromStream(TStream& stream) {
    has_dispersion_data = false;
    LastStreamError.clear();
    std::vector<int32_t> order;
    int32_t n = 0;
    try {
        stream.ReadValue<uint8_t>();  // reserved
        stream.ReadValue(n);
        // The saved count must be non-negative, and the stream must report room for that many
        // 4-byte entries before the buffer is sized.
        if (n < 0 || !stream.CountFits(n, 4))
            throw EReadError(Format(u"a frequency order of %d rows", {static_cast<int64_t>(n)}));
        order.resize(static_cast<size_t>(n));
        if (n > 0) stream.ReadBuffer(order.data(), int64_t{n} * 4);
    } catch (const Exception& e) {
        LastStreamError = u"ReadFromStream: " + e.Message();
        ListModified.Clear();
        return false;
    } catch (...) {
        LastStreamError = u"ReadFromStream: the frequency order could not be read";
        ListModified.Clear();
        return false;
    }
    // The cloud frequency range is reset to an empty span before the rows load.
    cloudData.lowest_frequency = INT32_MAX;
    cloudData.highest_frequency = 0;
    const bool ok = TCVBaseLemmaMatchCapableList::ReadFromStream(stream);
    // When the rows load but their count differs from the saved order's length, the order is
    // discarded and the list sorted alphabetically. Otherwise the saved order is adopted only if
    // it is an exact permutation of the rows, and recomputed if not.
    if (ok && n != fCount) {
        DoAlphabeticalAscendingSort();
    } else if (IsPermutation(order, fCount)) {
        fFreqNums = std::move(order);
    } else {
        ComputeFrequencyOrder();
    }
    // The freshly read list is marked unmodified, both on success and on failure.
    ListModified.Clear();
    return ok;
}

}  // namespace cv
