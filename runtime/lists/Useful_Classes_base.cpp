/*
 * Implements the stream and order routines of the list bases. ReadFromStream reads the head: the
 * count, and for sortable lists the flag byte. It then calls ReadItems, which checks the count
 * against the bytes left before any item is made and then calls the descendant's ReadOneItem once
 * per item. SaveToStream writes a head taken from AssignedCount, and SaveItems then saves each
 * assigned slot through SaveOneItem. The sortable variant keeps `sorted` in step after reads,
 * reversals and single changes.
 */
#include "runtime/lists/Useful_Classes_base.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "runtime/identity/myKpSmall.h"

namespace cv {

// Resumes after got bytes already read, and a negative got counts as none. A zero count succeeds
// at once, a negative one fails, and any read returning 0 or less ends with false.
bool ReadExactlySlow(TStream& stream, uint8_t* buffer, int64_t count, int64_t got) {
    if (count <= 0) return count == 0;
    if (got < 0) got = 0;
    while (got < count) {
        const int64_t n = stream.Read(buffer + got, count - got);
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

// Mirrors ReadExactlySlow for writes, resuming after put bytes already written.
bool WriteExactlySlow(TStream& stream, const uint8_t* buffer, int64_t count, int64_t put) {
    if (count <= 0) return count == 0;
    if (put < 0) put = 0;
    while (put < count) {
        const int64_t n = stream.Write(buffer + put, count - put);
        if (n <= 0) return false;
        put += n;
    }
    return true;
}

void RaiseListIndexError(int32_t index) {
    throw EListError(u"List index out of bounds (" + AsciiToString(std::to_string(index)) + u")");
}

// ---- TUsefulBaseListObject ----

TUsefulBaseListObject::~TUsefulBaseListObject() = default;

bool TUsefulBaseListObject::ReadFromStream(TStream&) { return true; }

bool TUsefulBaseListObject::SaveToStream(TStream&) { return true; }

// ---- TUsefulBaseList ----

TUsefulBaseList::~TUsefulBaseList() = default;

void TUsefulBaseList::Clear() { ReleaseAll(); }

int32_t TUsefulBaseList::ComparedValues(int32_t, int32_t) { return -1; }

void TUsefulBaseList::Pack() { PackSlots(); }

bool TUsefulBaseList::ReadItems(TStream& stream, int32_t count) {
    if (count <= 0) return true;
    // Keeps Count plus count within int32_t, so the appends cannot overflow the slot count.
    if (count > std::numeric_limits<int32_t>::max() - Count()) return false;
    const int64_t item_size = fEntriesClass->MinStoredSize();
    if (item_size > 0) {
        const int64_t left = stream.Size() - stream.Position();
        // Example: item_size 8 and 100 bytes left allow at most 12 items, so a count of 13 fails
        // before anything is reserved or read.
        if (left <= 0 || count > left / item_size) return false;
    } else if (count > kMaxItemsWithoutStoredBytes) {
        return false;
    }
    // Reserving only after the checks keeps a damaged count from causing a huge allocation.
    ReserveSlots(count);
    for (int32_t n = 0; n < count; ++n) {
        MyYieldProcess();
        if (!ReadOneItem(stream)) return false;
    }
    return true;
}

bool TUsefulBaseList::SaveItems(TStream& stream) {
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i) {
        // Empty slots are skipped, which keeps the written items equal to the AssignedCount in the
        // head.
        if (!IndexAssignedOK(i)) continue;
        MyYieldProcess();
        if (!SaveOneItem(i, stream)) return false;
    }
    return true;
}

bool TUsefulBaseList::ReadFromStream(TStream& stream) {
    int32_t count;
    if (!ReadExactly(stream, &count, sizeof count)) return false;
    return ReadItems(stream, count);
}

bool TUsefulBaseList::SaveToStream(TStream& stream) {
    const int32_t count = AssignedCount();
    // Refuses before writing anything; an empty list still writes its count of 0.
    if (count > 0 && !fEntriesClass->HasStoredForm()) return false;
    if (!WriteExactly(stream, &count, sizeof count)) return false;
    return SaveItems(stream);
}

bool TUsefulBaseList::LoadFromFile(const std::u16string& file_name) {
    TFileStream file(file_name, fmOpenRead | fmShareDenyNone);
    return ReadFromStream(file);
}

bool TUsefulBaseList::SaveToFile(const std::u16string& file_name) {
    return SaveThroughTemporaryFile(file_name, [this](TStream& file) { return SaveToStream(file); });
}

// ---- TUsefulBaseListSorts ----

void TUsefulBaseListSorts::Clear() {
    TUsefulBaseList::Clear();
    sorted = false;
}

bool TUsefulBaseListSorts::ReadFromStream(TStream& stream) {
    int32_t count;
    uint8_t flag;
    if (!ReadExactly(stream, &count, sizeof count) || !ReadExactly(stream, &flag, 1)) return false;
    // was_empty is taken before reading. The stored flag is adopted only into a list that held no
    // items, even if the read then fails. Appending to a non-empty list clears `sorted`, while a
    // read that appended nothing keeps the old value.
    const bool was_empty = AssignedCount() == 0;
    const int32_t before = Count();
    const bool ok = ReadItems(stream, count);
    if (was_empty)
        sorted = flag != 0;
    else if (Count() > before)
        sorted = false;
    return ok;
}

bool TUsefulBaseListSorts::SaveToStream(TStream& stream) {
    const int32_t count = AssignedCount();
    if (count > 0 && !fEntriesClass->HasStoredForm()) return false;
    uint8_t head[5];
    // The count's 4 bytes are copied in memory order, then the flag, and all 5 go out in one
    // write.
    std::memcpy(head, &count, 4);
    head[4] = sorted ? 1 : 0;
    if (!WriteExactly(stream, head, sizeof head)) return false;
    return SaveItems(stream);
}

void TUsefulBaseListSorts::RemoveDuplicates() {
    // Packing first means ComparedValues never meets an empty slot; the second pack drops the
    // slots freed below.
    PackSlots();
    const int32_t count = Count();
    int32_t i = 0;
    while (i < count) {
        int32_t k = i;
        while (k + 1 < count && ComparedValues(i, k + 1) == 0) ++k;
        for (int32_t x = i + 1; x <= k; ++x) FreeAndNilOne(x);
        i = k + 1;
    }
    PackSlots();
}

void TUsefulBaseListSorts::ReverseTheSort() {
    ReverseSlots();
    sorted = false;
}

void TUsefulBaseListSorts::CheckOrderAround(int32_t i) {
    if (!sorted || !IndexAssignedOK(i)) return;
    int32_t before = i - 1;
    while (before >= 0 && !IndexAssignedOK(before)) --before;
    if (before >= 0 && ComparedValues(before, i) > 0) {
        sorted = false;
        return;
    }
    const int32_t count = Count();
    int32_t after = i + 1;
    while (after < count && !IndexAssignedOK(after)) ++after;
    if (after < count && ComparedValues(i, after) > 0) sorted = false;
}

}  // namespace cv
