/*
 * Keeps the records of texts searched without a hit, each owned by a holder in the list. The list
 * supports lookup by index or by case-folded name and a stable sort by name. It also saves to and
 * loads from a stream, where the version number decides whether each record is followed by its
 * name.
 */
#include "dadezidance/kwicker_base2_unused.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/lists/Useful_Classes.h"

namespace cv {

void TUnusedFileList::Clear() {
    // The version never drops below 1 here, so a cleared list still saves in the named form.
    fversion_num = std::max(fversion_num, 1);
    TOwnedHoldersList<TUnusedFileFrecHolder>::Clear();
}

TUnusedFileRec TUnusedFileList::GetUnusedFile(int32_t i) const {
    const TUnusedFileFrecHolder* h = HolderAt(i);
    // An index outside the list gives a default record, with zero fields and an empty name.
    return h ? h->data : TUnusedFileRec{};
}

bool SameFilenameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    // Lengths are passed explicitly, so the views need no terminating zero; a result of 0 means
    // equal after default case folding.
    return u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                            reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()),
                            U_FOLD_CASE_DEFAULT, &status) == 0;
}

int32_t TUnusedFileList::IndexOfAFilename(const std::u16string& name) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (SameFilenameIgnoringCase(HolderAt(i)->data.filename, name)) return i;
    return -1;
}

void TUnusedFileList::SortAlphabetically() {
    void** items = List();
    // A stable sort keeps items with equal names in their existing order.
    std::stable_sort(items, items + Count(), [](const void* a, const void* b) {
        return Compare2Strings(static_cast<const TUnusedFileFrecHolder*>(a)->data.filename,
                               static_cast<const TUnusedFileFrecHolder*>(b)->data.filename) < 0;
    });
}

bool TUnusedFileList::SaveToStream(TStream& stream) {
    try {
        // The new form negates the count, so 3 items are written as -3. An empty list cannot write
        // -0, which would read as an old-form count of 0, so it writes the reserved value.
        stream.WriteValue<int32_t>(Count() == 0 ? kUnusedFileListEmptyCount : -Count());
        // With the version at least 1, the reader expects the name that the loop writes after
        // every record.
        fversion_num = std::max(fversion_num, 1);
        stream.WriteValue<int32_t>(fversion_num);
        for (int32_t i = 0; i < Count(); ++i) {
            const TUnusedFileRec& rec = HolderAt(i)->data;
            stream.WriteBuffer(&rec.old, sizeof rec.old);
            WriteWidePchar(stream, rec.filename);
        }
    } catch (const Exception&) {
        return false;
    }
    return true;
}

bool TUnusedFileList::ReadFromStream(TStream& stream, bool) {
    // The base Clear leaves the version unraised; it is replaced from the stream below.
    TOwnedHoldersList<TUnusedFileFrecHolder>::Clear();
    try {
        const int32_t stored = stream.ReadValue<int32_t>();
        int64_t count = 0;
        int32_t version = 0;
        if (stored == kUnusedFileListEmptyCount) {
            version = stream.ReadValue<int32_t>();
        } else if (stored < 0) {
            version = stream.ReadValue<int32_t>();
            // Negating in 64 bits keeps the smallest int32 valid: -2147483648 becomes 2147483648
            // instead of overflowing.
            count = -int64_t{stored};
        } else {
            count = stored;
        }
        fversion_num = version;
        // Each item is its record and, from version 1 on, at least a name count.
        const int64_t item_bytes = int64_t{sizeof(TUnusedFileRecOLd)} + (version >= 1 ? 4 : 0);
        // Counts larger than the remaining bytes can hold are refused before any item is read.
        if (!stream.CountFits(count, item_bytes)) return false;
        for (int64_t i = 0; i < count; ++i) {
            TUnusedFileRec rec;
            stream.ReadBuffer(&rec.old, sizeof rec.old);
            if (version >= 1) rec.filename = ReadWidePchar(stream);
            Add(std::move(rec));
        }
    } catch (const Exception&) {
        return false;
    }
    return true;
}

}  // namespace cv
