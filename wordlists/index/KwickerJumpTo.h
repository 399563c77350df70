// Jump-to lists: word positions (a text number and a byte position in that
// text) that a query of a word-list index hands to the dadezidance search, so
// that it jumps straight to those places instead of searching whole texts.
//
// A byte position is the offset, in the stored text, of the first byte of the
// word found, text markers counted; the text reader converts it to a place in
// its buffer. file_number counts the chosen texts from 0.
//
// Stream layout (little-endian, no head or version): an int32 item count, then
// count 8-byte TKwickerJumpTo records.
//
// Saving sorts the list first on byte_position alone (unsigned, ascending);
// the sort is stable, so items of equal positions keep their order and the
// same list always gives the same bytes. Reading appends item by item: a
// count the bytes left cannot hold reserves nothing, and a stream that ends
// early answers false keeping the items read before the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Objects.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/lists/wdef_lists.h"

namespace cv {

class TSharedChosenFilesClass;

#pragma pack(push, 1)
struct TKwickerJumpTo {
    int32_t file_number = 0;
    uint32_t byte_position = 0;
};
#pragma pack(pop)
static_assert(sizeof(TKwickerJumpTo) == 8);
static_assert(offsetof(TKwickerJumpTo, file_number) == 0);
static_assert(offsetof(TKwickerJumpTo, byte_position) == 4);

class TKwickerJumpToHolder : public TObject {
public:
    // CreateBlank: both fields 0.
    TKwickerJumpToHolder() = default;
    explicit TKwickerJumpToHolder(const TKwickerJumpTo& rec) : data(rec) {}

    // True only when all 8 bytes were read (data is then replaced).
    bool ReadFromStream(TStream& stream);
    // True only when all 8 bytes were written.
    bool SaveToStream(TStream& stream) const;

    TKwickerJumpTo data;
};

class TKwickerJumpToList : public TOwnedHoldersList<TKwickerJumpToHolder> {
public:
    // Frees every item and empties the list.
    void Clear() override;

    // Appends a holder with a copy of the record; its index.
    int32_t AddOne(const TKwickerJumpTo& rec);
    // A copy of the item's record; a zeroed record outside the list.
    TKwickerJumpTo GetAJump(int32_t index) const;

    // Each distinct file_number once, in the order of first appearance. The
    // caller owns the list.
    std::unique_ptr<TCVLongintList> Filenumbers() const;

    // Stable sort on byte_position (unsigned, ascending); text numbers take
    // no part.
    void SortOnBytePositions();

    // Sorts (more than one item), then writes the count and the records;
    // false at the first write that falls short, writing stops there.
    bool SaveToStream(TStream& stream);
    // Appends the stored items. False when the count is short or negative
    // (nothing appended) or an item's 8 bytes cannot be read (that item is
    // not appended; those before it stay).
    bool ReadFromStream(TStream& stream);
};

// Hands the list's positions to the chosen texts: each item's byte_position
// joins the jump-to list of text file_number, and every list given a
// position is sorted ascending, so NextJumpToPosition walks a text's places
// in order. An item naming no chosen text, or a position the texts' 32-bit
// signed lists cannot hold (above 2^31 - 1), is left out. Answers the number
// of positions handed over.
int32_t HandJumpToPositionsToTexts(const TKwickerJumpToList& jumps, TSharedChosenFilesClass& texts);

}  // namespace cv
