/*
 * Stores word positions as raw 8-byte records, saves and reads them as a count followed by
 * records, and hands them to the chosen texts as sorted per-text jump-to lists. Each holder owns
 * one record, and the list owns its holders. Saving sorts the list by byte position before
 * writing. Reading appends to whatever items are already there. HandJumpToPositionsToTexts looks
 * up each text's jump-to list once, adds every usable position to it, then sorts each list it
 * touched.
 */
#include "wordlists/index/KwickerJumpTo.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

#include "corpus/input/shared_chosen_files.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes_base.h"

namespace cv {

// ---- TKwickerJumpToHolder ----

bool TKwickerJumpToHolder::ReadFromStream(TStream& stream) {
    // Reading into a local record means data is replaced only when all 8 bytes arrived; a short
    // read leaves the old record.
    TKwickerJumpTo rec;
    if (!ReadExactly(stream, &rec, sizeof rec)) return false;
    data = rec;
    return true;
}

bool TKwickerJumpToHolder::SaveToStream(TStream& stream) const {
    return WriteExactly(stream, &data, sizeof data);
}

// ---- TKwickerJumpToList ----

void TKwickerJumpToList::Clear() { TOwnedHoldersList::Clear(); }

int32_t TKwickerJumpToList::AddOne(const TKwickerJumpTo& rec) {
    // If Add throws, the unique_ptr still frees the holder; release runs only after Add succeeds,
    // when the list owns it.
    auto holder = std::make_unique<TKwickerJumpToHolder>(rec);
    const int32_t index = Add(holder.get());
    holder.release();
    return index;
}

TKwickerJumpTo TKwickerJumpToList::GetAJump(int32_t index) const {
    const TKwickerJumpToHolder* holder = HolderAt(index);
    return holder ? holder->data : TKwickerJumpTo{};
}

std::unique_ptr<TCVLongintList> TKwickerJumpToList::Filenumbers() const {
    auto result = std::make_unique<TCVLongintList>();
    std::unordered_set<int32_t> seen;
    for (int32_t i = 0; i < Count(); ++i) {
        const int32_t number = HolderAt(i)->data.file_number;
        // insert().second is true only on a number's first appearance, so file numbers 3, 1, 3
        // give the list 3, 1.
        if (seen.insert(number).second) result->AddOne(number);
    }
    return result;
}

void TKwickerJumpToList::SortOnBytePositions() {
    void** items = List();
    // Sorts the list's raw pointer array in place; stability keeps equal positions in their
    // current order, so the saved bytes repeat.
    std::stable_sort(items, items + Count(), [](const void* a, const void* b) {
        return static_cast<const TKwickerJumpToHolder*>(a)->data.byte_position <
               static_cast<const TKwickerJumpToHolder*>(b)->data.byte_position;
    });
}

bool TKwickerJumpToList::SaveToStream(TStream& stream) {
    if (Count() > 1) SortOnBytePositions();
    const int32_t count = Count();
    if (!WriteExactly(stream, &count, sizeof count)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!HolderAt(i)->SaveToStream(stream)) return false;
    return true;
}

bool TKwickerJumpToList::ReadFromStream(TStream& stream) {
    int32_t count = 0;
    if (!ReadExactly(stream, &count, sizeof count)) return false;
    // The count is read before any item, so a negative or short count appends nothing.
    if (count < 0) return false;
    // Room is made only for a count the stream can hold; a damaged count
    // ends at the first short record instead.
    const int64_t wanted = int64_t{Count()} + count;
    // Capacity grows only when the remaining bytes can hold count records and the total stays
    // below int32 max / 16. Otherwise items are added one by one.
    if (stream.CountFits(count, sizeof(TKwickerJumpTo)) && wanted > Capacity() &&
        wanted <= std::numeric_limits<int32_t>::max() / 16)
        SetCapacity(static_cast<int32_t>(wanted));
    for (int32_t i = 0; i < count; ++i) {
        // A fresh record is read for each item, and it is appended only after its read succeeds.
        TKwickerJumpToHolder blank;
        if (!blank.ReadFromStream(stream)) return false;
        AddOne(blank.data);
    }
    return true;
}

// ---- handing positions to the texts ----

int32_t HandJumpToPositionsToTexts(const TKwickerJumpToList& jumps, TSharedChosenFilesClass& texts) {
    const int32_t text_count = texts.FileCount();
    // One slot per chosen text, null until its list is first needed; max with 0 stops a negative
    // count from turning into a huge size_t.
    std::vector<TCVLongintList*> lists(static_cast<size_t>(std::max(text_count, 0)), nullptr);
    int32_t handed = 0;
    for (int32_t i = 0; i < jumps.Count(); ++i) {
        const TKwickerJumpTo jump = jumps.HolderAt(i)->data;
        if (jump.file_number < 0 || jump.file_number >= text_count) continue;
        if (jump.byte_position > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) continue;
        TCVLongintList*& list = lists[static_cast<size_t>(jump.file_number)];
        if (list == nullptr) {
            // Looked up only on a slot's first use; a text without a jump-to list skips the item,
            // and its slot stays null.
            list = texts.GetFullFileDetails(jump.file_number).basics.jump_to;
            if (list == nullptr) continue;
        }
        list->AddOne(static_cast<int32_t>(jump.byte_position));
        ++handed;
    }
    for (TCVLongintList* list : lists) {
        if (list == nullptr) continue;
        // Only lists that received a position are sorted; the process yields once before each
        // sort.
        MyYieldProcess();
        list->SortAscendingDefault();
    }
    return handed;
}

}  // namespace cv
