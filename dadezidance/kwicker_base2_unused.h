// Unit kwicker_base2, the list of texts searched without a hit
// (TUnusedFileList): one TUnusedFileRec per text, held by the list.
//
// Stored form: int32 count, written as minus the number of items, or
// 2147483647 for an empty list; int32 version (raised to 1 when writing);
// then each item's 56-byte record followed by its name (WriteWidePchar).
// The old form has a positive count, no version (taken as 0) and records
// without names. Every count is checked against the bytes left before
// anything is read; a failed read keeps the items read before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/Lists.h"
#include "runtime/lists/wdef_lists.h"

namespace cv {

class TStream;

inline constexpr int32_t kUnusedFileListEmptyCount = 2147483647;

#pragma pack(push, 1)

// The stored part of an item (56 bytes).
struct TUnusedFileRecOLd {
    double Juliandate = 0;  // date of the text
    int32_t wordcount = 0;  // words in the text
    uint8_t spare[44] = {};
};

#pragma pack(pop)

static_assert(sizeof(TUnusedFileRecOLd) == 56);
static_assert(offsetof(TUnusedFileRecOLd, wordcount) == 8);
static_assert(offsetof(TUnusedFileRecOLd, spare) == 12);

struct TUnusedFileRec {
    TUnusedFileRecOLd old;
    std::u16string filename;  // full file name
};

// Two file names equal ignoring case (Unicode case folding).
bool SameFilenameIgnoringCase(std::u16string_view a, std::u16string_view b);

class TUnusedFileFrecHolder {
public:
    explicit TUnusedFileFrecHolder(TUnusedFileRec rec) : data(std::move(rec)) {}
    TUnusedFileRec data;
};

class TUnusedFileList : public TOwnedHoldersList<TUnusedFileFrecHolder> {
public:
    int32_t fversion_num = 0;

    int32_t Add(TUnusedFileRec rec) { return TList::Add(new TUnusedFileFrecHolder(std::move(rec))); }
    // fversion_num := max(fversion_num, 1); frees the holders.
    void Clear() override;
    // The record at i; a zero record outside the list.
    TUnusedFileRec GetUnusedFile(int32_t i) const;
    // The first index whose filename equals name ignoring case; -1.
    int32_t IndexOfAFilename(const std::u16string& name) const;
    // By filename, in code-unit order.
    void SortAlphabetically();

    // True only when every write succeeded.
    bool SaveToStream(TStream& stream);
    // Replaces the items by those stored; false when the stream is short or
    // a count cannot be right. The names are UTF-16 whatever the mode
    // (is_unicode is the mode of the list the items belong to).
    bool ReadFromStream(TStream& stream, bool is_unicode);
};

}  // namespace cv
