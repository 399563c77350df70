// Small containers of the definitions module that other parts store or pass
// around: a string list that stores itself in a stream, the section starts of
// a text with their own file, the extra fonts of a displayed line with their
// versioned stream, a list of language records and a holder of one colour set.
//
// Stream layouts (little-endian):
//   string list   int32 count; negative: -count stored strings (int32 count of
//                 UTF-16 units, then the units); zero or positive: count short
//                 8-bit strings (length byte, then the bytes, in the default
//                 8-bit code page). Written always in the UTF-16 form, an empty
//                 list as the count 0.
//   section list  int32 count, then per section int32 start and the tag text
//                 as a stored string. Its file: the 57-byte head for the
//                 running tool and lt_sections_list, then the list.
//   extra fonts   int32 count, int32 layout version (only in containing
//                 streams of version 20 or more, where the count is also taken
//                 as its absolute value), then 28-byte records (version 0) or
//                 72-byte records (version 1 or more).
//
// Counts read from a stream are checked against the bytes the stream has left
// before anything is taken; a count those bytes cannot hold is refused.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Lists.h"
#include "platform/vcl/Objects.h"
#include "platform/vcl/StringLists.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/lists/ThreeSortYieldingList.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/text_settings_records.h"

namespace cv {

// A pointer list that owns its items, all of class Holder: an item leaving
// the list (Delete, Clear, Put, destruction) is freed.
template <class Holder, class Base = TList>
class TOwnedHoldersList : public Base {
public:
    TOwnedHoldersList() = default;
    ~TOwnedHoldersList() override { Base::Clear(); }

    // The holder at the index; nullptr for an index outside the list.
    Holder* HolderAt(int32_t index) const {
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(this->Count())
                   ? static_cast<Holder*>(this->List()[index])
                   : nullptr;
    }

protected:
    void Notify(void* item, TListNotification action) override {
        if (action == lnDeleted) delete static_cast<Holder*>(item);
        Base::Notify(item, action);
    }
};

// ---- the streamable string list ----

class TMyStreamableStringlist : public TStringList {
public:
    using TStringList::TStringList;

    // Clears the list and reads the stored strings, yielding before each.
    // False on a damaged count (refused before anything is read) or an error
    // while reading; the strings read before the error stay.
    bool ReadFromStream(TStream& stream);
    // Writes minus the number of strings, then each string, yielding before
    // each. False when the stream fails.
    bool SaveToStream(TStream& stream);
};

// ---- section starts ----

class TSectionStartHolder : public TObject {
public:
    TSectionStartHolder() = default;
    explicit TSectionStartHolder(TSectionTagRec rec) : data(std::move(rec)) {}
    TSectionTagRec data;
};

class TSectionStartsList : public TOwnedHoldersList<TSectionStartHolder> {
public:
    // The item's record; start -1 and an empty text outside the list.
    TSectionTagRec GetASection(int32_t index) const;

    // Appends the stored sections. False, appending nothing, for a count that
    // is negative or more than the bytes left can hold; False at a short read
    // of a start, keeping the sections read before it. A tag text that
    // ReadAString refuses raises its EReadError.
    bool ReadFromStream(TStream& stream);
    // False when the stream takes fewer bytes.
    bool SaveToStream(TStream& stream) const;
    // Opens the file read-only, sharing allowed, checks its head for the
    // running tool and the section list and appends its sections. False for a
    // wrong head. A file that cannot be opened raises EFOpenError.
    bool ReadFromFile(const std::u16string& name);
    // Writes the head and the list through a temporary file renamed over the
    // target, so a failed save leaves the old file.
    bool SaveToFile(const std::u16string& name) const;

    // From the first index on, the section with the greatest start at or
    // before the byte position (the last such section on a list in increasing
    // order of starts), its index as section_number. An empty text and number
    // 0 when no section starts at or before the position.
    TSectionStartInfo SectionFromBytePosition(int32_t first_index, int32_t byte_position) const;

    // -1, 0 or 1 as a's start is smaller than, equal to or larger than b's
    // (items are TSectionStartHolder), for TList::Sort.
    static int32_t SortSectionTags(void* a, void* b);
};

// ---- extra fonts ----

class TExtraFontHolder : public TObject {
public:
    TExtraFontHolder() = default;
    explicit TExtraFontHolder(const TExtraFontRec& rec) : fData(rec) {}
    TExtraFontRec fData;
};

class TExtraFontList : public TOwnedHoldersList<TExtraFontHolder, T3SortNonYieldingList> {
public:
    TExtraFontList() = default;

    // Frees the holders; the list is no longer sorted.
    void Clear() override;

    // Appends a holder with a copy of the record.
    void AddOne(const TExtraFontRec& rec);
    // Frees and removes the item at the index; nothing outside the list.
    void Delete(int32_t index);
    // A copy of the record; a zeroed record outside the list.
    TExtraFontRec GetAFontFrec(int32_t index) const;
    // Replaces the record; nothing outside the list.
    void SetAFontFrec(int32_t index, const TExtraFontRec& rec);

    // The first index whose switch_on_at_char is start; -1 when none. On a
    // list sorted in increasing order of starts the scan stops at the first
    // larger start. Adding or setting a record out of order ends `sorted`.
    int32_t IndexOfStart(int32_t start) const;
    // The first index whose switch_on_at_char lies in low..high and whose
    // switch_off_at_char is negative or lies in low..high; -1 when none.
    int32_t IndexOfStartAndEnd(int32_t low, int32_t high) const;

    int32_t GetEFVersion() const { return fEFVersion; }
    void SetEFVersion(int32_t version) { fEFVersion = version; }

    // Appends the stored records (the layout above) and answers True. A count
    // the bytes left cannot hold raises EReadError before anything is read; a
    // short read raises the stream's EReadError.
    bool XReadFromStream(TStream& stream, int32_t stream_version);
    // Writes the count, the version (raised to at least 3) and 72-byte records.
    // The version argument is not used. A short write raises EWriteError.
    bool XSaveToStream(TStream& stream, int32_t stream_version);

    // Sorts the whole list on switch_on_at_char, then on applies_to, both
    // in the list's directions.
    void SortOnStartpoints();

    // Remembers the base item's switch_on_at_char at the first sort level,
    // its applies_to at deeper levels.
    void SetBase(const void* item, int32_t key) override;
    // -1, 0 or 1 as the base value is smaller than, equal to or larger than
    // the same field of the item.
    int32_t Compare(const void* item) const;

    int32_t base_int = 0;
    int32_t fEFVersion = 0;
    // Set whenever a record with a non-empty default or highlight typeface
    // set is added, set or read; cleared only at the start of a read.
    bool insert_space_between_words = false;

private:
    void NoteTypefaces(const TExtraFontRec& rec);
    // A record of this start at the index keeps the first level's order with
    // the items beside it.
    bool FitsStartOrder(int32_t index, int32_t start) const;
    bool base_on_start_ = true;  // the field SetBase chose
};

// ---- languages ----

class TFixedLangDetailsHolder : public TObject {
public:
    TFixedLangDetailsHolder() = default;
    explicit TFixedLangDetailsHolder(const fixed_lang_details_rec32& rec) : data(rec) {}
    fixed_lang_details_rec32 data;
};

class TFixedLangDetailsList : public TOwnedHoldersList<TFixedLangDetailsHolder> {
public:
    // A copy of the record; a zeroed record for an index outside the list.
    fixed_lang_details_rec32 GetALang(int32_t index) const;
    // Replaces the record; nothing outside the list.
    void SetALang(int32_t index, const fixed_lang_details_rec32& rec);
};

// ---- colours ----

class TColoursHolder : public TObject {
public:
    explicit TColoursHolder(const TMyCanvasColourRec& colours) : data(colours) {}
    TMyCanvasColourRec data;
};

}  // namespace cv
