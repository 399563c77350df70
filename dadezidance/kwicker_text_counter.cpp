// Counting of texts for the clusters and patterns of a dadezidance.
#include "dadezidance/kwicker_text_counter.h"

#include <algorithm>
#include <numeric>

#include "corpus/input/corv_minimal_progress.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_base2_positions.h"
#include "dadezidance/kwicker_base_entry.h"
#include "dadezidance/kwicker_memory.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_kinds.h"

namespace cv {

// Each UTF-16 unit is folded in by xor then multiply, and the last steps fold the high bits down
// so the low bits, which pick the slot, and the high half, kept as the slot tag, both depend on
// every unit. Equal texts always get equal hashes.
uint64_t TextHash(std::u16string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (const char16_t c : s) h = (h ^ c) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 33);
}

namespace {

// The starting slot count. It must be a power of two because SlotOf and Grow use size - 1 as the
// index mask.
constexpr size_t kFirstSlots = 1024;
constexpr int32_t kProgressLines = 256;

}  // namespace

TTextCounter::TTextCounter() : fSlots(kFirstSlots) {}

// Swapping with empty vectors gives the memory back, which clear() would not. The slots go back to
// the starting power of two.
void TTextCounter::Clear() {
    std::vector<char16_t>().swap(fChars);
    std::vector<TRec>().swap(fRecs);
    std::vector<TSlot>(kFirstSlots).swap(fSlots);
}

std::u16string_view TTextCounter::Text(int32_t i) const {
    const TRec& r = fRecs[static_cast<size_t>(i)];
    return {fChars.data() + r.start, r.length};
}

// Doubling keeps the count a power of two. Records are reinserted by their stored hash alone: they
// are all distinct, so no text comparison is needed, and the first free slot found is theirs.
void TTextCounter::Grow() {
    KwickerListMemory(fSlots.size() * 2 * sizeof(TSlot));
    std::vector<TSlot> bigger(fSlots.size() * 2);
    const size_t mask = bigger.size() - 1;
    for (const TSlot& slot : fSlots) {
        if (slot.rec == 0) continue;
        size_t i = fRecs[static_cast<size_t>(slot.rec - 1)].hash & mask;
        while (bigger[i].rec != 0) i = (i + 1) & mask;
        bigger[i] = slot;
    }
    fSlots.swap(bigger);
}

// Linear probing from hash & mask. The cheap tag comparison screens out most other texts before
// the string comparison. The loop ends because Add keeps at most half the slots in use.
size_t TTextCounter::SlotOf(std::u16string_view text, uint64_t hash) const {
    const size_t mask = fSlots.size() - 1;
    const auto tag = static_cast<uint32_t>(hash >> 32);
    size_t i = hash & mask;
    for (; fSlots[i].rec != 0; i = (i + 1) & mask)
        if (fSlots[i].tag == tag && Text(fSlots[i].rec - 1) == text) break;
    return i;
}

// Slots hold the record index + 1 so that 0 can mark a free slot. The text's units are appended to
// fChars and located by start and length.
int32_t TTextCounter::Add(std::u16string_view text, bool& added, int32_t times) {
    const uint64_t hash = TextHash(text);
    const size_t i = SlotOf(text, hash);
    if (fSlots[i].rec != 0) {
        const int32_t k = fSlots[i].rec - 1;
        fRecs[static_cast<size_t>(k)].frequency += times;
        added = false;
        return k;
    }
    added = true;
    const auto k = static_cast<int32_t>(fRecs.size());
    ReserveWithinMemory(fRecs, fRecs.size() + 1);
    ReserveWithinMemory(fChars, fChars.size() + text.size());
    fRecs.push_back({hash, static_cast<uint32_t>(fChars.size()), static_cast<uint32_t>(text.size()), times});
    fChars.insert(fChars.end(), text.begin(), text.end());
    fSlots[i] = {k + 1, static_cast<uint32_t>(hash >> 32)};
    // Keeps the load at one half or below. With 1024 slots, adding the 513th record doubles the
    // table to 2048.
    if (fRecs.size() * 2 > fSlots.size()) Grow();
    return k;
}

// In Unicode mode the comparison is by UTF-16 code units. In 8-bit mode each text is converted
// once to its code page's bytes, and the byte strings are compared, so the order matches an 8-bit
// list's own ordering.
std::vector<int32_t> TTextCounter::InOrder(bool unicode, int32_t code_page) const {
    std::vector<int32_t> order(fRecs.size());
    std::iota(order.begin(), order.end(), 0);
    if (unicode) {
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return Text(a) < Text(b); });
        return order;
    }
    std::vector<std::string> bytes;
    bytes.reserve(fRecs.size());
    for (int32_t k = 0; k < Count(); ++k) {
        const std::u16string_view t = Text(k);
        bytes.push_back(ConvertedFromWideString(static_cast<UINT>(code_page), t.data(), static_cast<int32_t>(t.size())));
    }
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return bytes[static_cast<size_t>(a)] < bytes[static_cast<size_t>(b)];
    });
    return order;
}

// In 8-bit mode the length is the byte count after conversion to code_page, not the UTF-16 unit
// count.
int32_t TextLengthInMode(std::u16string_view text, bool unicode, int32_t code_page) {
    if (unicode) return static_cast<int32_t>(text.size());
    return static_cast<int32_t>(
        ConvertedFromWideString(static_cast<UINT>(code_page), text.data(), static_cast<int32_t>(text.size())).size());
}

bool CountedWordAtSpan(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s, int32_t length,
                       bool case_sensitive, LCID locale, bool using_lemmalist, std::u16string& word) {
    bool lemmatised = false;
    if (!WordAtSpan(list, line, s, lemmatised, length, word, using_lemmalist)) return false;
    // A lemmatised headword away from the centre keeps its case as listed. Every other word is
    // upper-cased when matching ignores case, so differently cased forms count as one.
    if (!case_sensitive && !(lemmatised && s != span_Centre)) Capitalise(locale, word.data(), true);
    return true;
}

void ForEachCountedLine(TDadezidanceList& lines,
                        const std::function<void(const TKwickerEntryRec& line, int32_t length)>& each) {
    const int32_t n = lines.Count();
    for (int32_t i = 0; i < n && panic_mode < panic_stop_asap; ++i) {
        if (lines.EntryIsDeleted(i)) continue;
        const TKwickerEntryRec& rec = lines.Line(i)->fData;
        // Lines without conc_line count as length 0 and are skipped like empty ones.
        const int32_t length = rec.conc_line ? rec.LineLength(lines.OperatingInUnicode()) : 0;
        if (length == 0) continue;
        // The percentage is computed in 64 bits so that i * 100 cannot overflow for lists of more
        // than about 21 million lines.
        if (i % kProgressLines == 0 && GlobalProgress)
            GlobalProgress->OverallPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
        MyYieldProcess();
        each(rec, length);
    }
}

}  // namespace cv
