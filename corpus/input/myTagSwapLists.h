// The user's tag lists: tags to keep (with colours, a description and
// display options), tags to exclude (an opening tag and its closing tag),
// and character entities to translate (a long form and the one character
// that replaces it). Each list reads the user's text file (the rules of
// html_utils.h), and saves itself to, or loads itself from, a cache file in
// my_temp_path: "tags_to_keep.dat", "tags_to_exclude.dat", "entity_tags.dat".
//
// Cache file, little-endian: int32 n, minus the number of items (a
// non-negative n is the older layout: n items follow directly); int32
// version, only when n is negative (written as max(1, Version())); then the
// items. A keep or exclude item: the 84-byte fixed part of TStoredTagRec
// (only its first 12 bytes while the version is 0 or less), then tag and
// description as stored strings. A translation item: short_form and
// short_C1 (16 bits each), then long_form as a stored string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/vcl/Lists.h"
#include "platform/vcl/Objects.h"
#include "platform/win/WinTypes.h"

namespace cv {

class TStream;

enum TTag_OnOffUnique : uint8_t {
    unique_tag = 0,
    on_tag = 1,
    off_tag = 2,
    on_middle_and_off_again_tag = 3,
};

// Keep tags mark their characters with the kind 0x801 + index, a 16-bit
// value that must keep clear of the marker kinds: so at most 2047 keep tags
// (indexes 0 to 2046). A keep list refuses further tags with a log line.
inline constexpr int32_t MaxKeepTags = 2047;

#pragma pack(push, 1)

struct TAddedTagData {
    bool isTagForTagStringOnlyDisplay = false;  // "/tagstring_only"
    uint8_t bools[7] = {};                      // reserved, kept as stored
    uint8_t extras[64] = {};                    // reserved, kept as stored
};
static_assert(sizeof(TAddedTagData) == 72);

// The fixed part of a keep or exclude tag, written whole.
struct TStoredTagRecStored {
    TTag_OnOffUnique tag_type = unique_tag;
    // Index of the partner tag in the list, -1 for none. At offset 1: read
    // and write it by value (no references or pointers to it).
    int16_t partner = 0;
    bool isMediaTag = false;        // "/play media"
    int32_t foreground_colour = 0;  // TColor
    int32_t background_colour = 0;  // TColor
    TAddedTagData added;
};
static_assert(sizeof(TStoredTagRecStored) == 84);
static_assert(offsetof(TStoredTagRecStored, partner) == 1);
static_assert(offsetof(TStoredTagRecStored, isMediaTag) == 3);
static_assert(offsetof(TStoredTagRecStored, foreground_colour) == 4);
static_assert(offsetof(TStoredTagRecStored, background_colour) == 8);
static_assert(offsetof(TStoredTagRecStored, added) == 12);

#pragma pack(pop)

// The size of the fixed part in the cache files of version 0 or less.
inline constexpr int32_t kStoredTagRecShortSize = 12;

// One keep or exclude tag: the stored fixed part and its two texts.
struct TStoredTagRec : TStoredTagRecStored {
    std::u16string tag;          // as the user wrote it, options removed
    std::u16string description;  // "section" marks a section tag

    TStoredTagRecStored& stored() { return *this; }
    const TStoredTagRecStored& stored() const { return *this; }
};

// The stored form of a keep or exclude tag: the fixed part (84 bytes, or
// its first 12 when full is false; the rest then stays zero), then tag and
// description as stored strings. Reading zero-fills rec first. Both answer
// false on any failure (a short stream, a string count out of range).
bool ReadStoredTagRec(TStream& stream, TStoredTagRec& rec, bool full);
bool WriteStoredTagRec(TStream& stream, const TStoredTagRec& rec);

// One entity to translate.
struct TTranslateTagRec {
    char16_t short_form = 0;   // the character that replaces the long form
    uint16_t short_C1 = 0;     // CT_CTYPE1 class of short_form in the list's locale
    std::u16string long_form;  // the text replaced
};

class TBaseSwapList;

// The base of the items of the tag lists.
class TTagListObj : public TObject {
public:
    explicit TTagListObj(TBaseSwapList& owner) : papai(&owner) {}

    // The item's cache form; false on any failure.
    virtual bool ReadFromStream(TStream& stream) = 0;
    virtual bool SaveToStream(TStream& stream) const = 0;
    // Copies the record into the owner's base record.
    virtual void SetBase() const = 0;
    // The item's text against the base record's under the owner's locale:
    // -1, 0 or 1.
    virtual int32_t CompareWithBase() const = 0;

    TBaseSwapList* papai;  // the owning list
};

// An item class: makes a blank item (CreateBlank) of that class for a list.
using TTagListClass = TTagListObj* (*)(TBaseSwapList& papai);

// A keep or exclude tag.
class TTagStringItem : public TTagListObj {
public:
    TTagStringItem(const TStoredTagRec& record, TBaseSwapList& owner)
        : TTagListObj(owner), data(record) {}
    // A zero-filled item.
    static TTagListObj* CreateBlank(TBaseSwapList& owner);

    // Reads the short fixed part while the owner's version is 0 or less.
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) const override;
    void SetBase() const override;
    // Compares tag.
    int32_t CompareWithBase() const override;

    TStoredTagRec data;
};

// An entity to translate.
class TTranslateTagStringItem : public TTagListObj {
public:
    TTranslateTagStringItem(const TTranslateTagRec& record, TBaseSwapList& owner)
        : TTagListObj(owner), data(record) {}
    static TTagListObj* CreateBlank(TBaseSwapList& owner);

    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) const override;
    // Copies the record into the list's fbasedata.
    void SetBase() const override;
    // Compares long_form.
    int32_t CompareWithBase() const override;

    TTranslateTagRec data;
};

// A tag list: owns its items, reads the user's file, keeps its cache file.
class TBaseSwapList : public TList {
public:
    TBaseSwapList(LCID locale, uint16_t codepage);
    ~TBaseSwapList() override;

    // Frees every item and empties the list.
    void Clear() override;

    // One entry of the user's file.
    virtual void AddFromUserLine(const std::u16string& line) = 0;
    // Fills item index from the stream / writes it (the item's own stream
    // form); false on any failure or a bad index.
    virtual bool ReadItemFromStream(TStream& stream, int32_t index);
    virtual bool SaveItemToStream(TStream& stream, int32_t index);
    // The cache file's path.
    virtual std::u16string TempFilename() const = 0;
    // Reads the user's file: false when it does not exist, otherwise true
    // whatever its content. The entries (rules of html_utils.h) go to
    // AddFromUserLine, 8-bit ones converted with the default code page. An
    // 8-bit file with a zero byte asks whether to go on (Yes reads the text
    // before the zero, anything else nothing). Malformed entries are
    // reported by TryToFuss.
    virtual bool ReadFromUserSpecifiedFile(const std::u16string& file_name);

    // Appends the cache file's items to the list. False when the file does
    // not exist or cannot be opened, when its head is not read whole, or at
    // the first item that cannot be read (the items read before it stay).
    bool LoadFromTempFile();
    // Writes the list to its cache file (through a temporary file beside it,
    // so a failed save leaves the previous file); false on any failure.
    bool SavedToTempfile();
    // The same two on a stream at its position.
    bool LoadFromStream(TStream& stream);
    bool SaveToStream(TStream& stream);

    // Reports a malformed entry: a warning naming the entry and the kind of
    // tag while fewer than 5 were reported in this reading; then counts it.
    void TryToFuss(const std::u16string& line);

    int32_t Version() const { return fVersion; }
    uint16_t Codepage() const { return fCodepage; }
    // Malformed entries met in the last reading of a user's file.
    uint16_t WrongFormatStrs() const { return fWrong_Format_strs; }
    const std::u16string& TagTypeCaption() const { return CurrentTagType; }
    TTagListClass EntriesClass() const { return fEntriesClass; }
    // Item i; nullptr for a bad index.
    TTagListObj* Item(int32_t i) const;

    // The locale of the list (written by the exported interface).
    LCID fLCID;

protected:
    // For the constructors of descendants: the caption of the kind of tag,
    // the item class, and a blank base record of that class.
    void SetUpItems(const std::u16string& tag_type, TTagListClass item_class);

    // Why an item read from the cache (already appended as the list's last
    // item) is not taken into the list; empty when it is taken. Refused
    // items are dropped, and the first reason is logged with their number.
    virtual std::u16string LoadedItemRefusal(const TTagListObj& item) const;

    int32_t fVersion = 0;
    TTagListClass fEntriesClass = nullptr;
    uint16_t fWrong_Format_strs = 0;
    uint16_t fCodepage;
    std::u16string CurrentTagType;
    std::unique_ptr<TTagListObj> fTagHolder;  // the base record's holder

    friend class TTagStringItem;
    friend class TTranslateTagStringItem;
};

// Tags to keep: "tags_to_keep.dat".
class TTagsToKeepList : public TBaseSwapList {
public:
    TTagsToKeepList(LCID locale, uint16_t codepage);

    // A keep-tag entry: the tag, then any of the options ` /colour="..."` or
    // ` /color="..."` (a colour name, or text colour " ON " background),
    // ` /description "..."`, ` /play media` and ` /tagstring_only`.
    // Refused, with a log line, once the list holds MaxKeepTags tags.
    void AddFromUserLine(const std::u16string& line) override;
    std::u16string TempFilename() const override;
    // The base's reading, then CheckTagPartners when it answered true.
    bool ReadFromUserSpecifiedFile(const std::u16string& file_name) override;

    // Pairs each opening tag with its closing tag: tags whose texts are equal
    // without spaces, "*" and "/" get on_tag (no "/") or off_tag ("/"); of
    // such a pair of different kinds each becomes the other's partner unless
    // it has one. Yields between tags.
    void CheckTagPartners();

    using TList::IndexOf;
    // The first item equal to rec in tag_type, partner, isMediaTag, tag,
    // description and both colours; -1 when none.
    int32_t IndexOf(const TStoredTagRec& rec) const;

    // Item i's record; a zeroed record for a bad index.
    TStoredTagRec GetTagRec(int32_t i) const;
    // Replaces item i's record; ignored for a bad index.
    void SetTagRec(int32_t i, const TStoredTagRec& rec);
    // Item i's partner; -1 for a bad index.
    int32_t PartnerOf(int32_t i) const;
    // The base record of SetBase.
    const TStoredTagRec& BaseRec() const;

protected:
    std::u16string LoadedItemRefusal(const TTagListObj& item) const override;
};

// Tags to exclude: "tags_to_exclude.dat".
class TTagsToDeleteList : public TBaseSwapList {
public:
    TTagsToDeleteList(LCID locale, uint16_t codepage);

    // An exclude-tag entry: ignored without a "/"; an optional
    // ` /description "..."`; the rest, trimmed, is the tag.
    void AddFromUserLine(const std::u16string& line) override;
    std::u16string TempFilename() const override;

    TStoredTagRec GetTagRec(int32_t i) const;
    const TStoredTagRec& BaseRec() const;
};

// Entities to translate: "entity_tags.dat".
class TTagsToTranslateList : public TBaseSwapList {
public:
    TTagsToTranslateList(LCID locale, uint16_t codepage);

    // An entity entry: the long form, a blank, then the short form as the
    // character itself, "#" and its decimal number, or "{CHR(n)}". A short
    // form that is not one UTF-16 unit is malformed.
    void AddFromUserLine(const std::u16string& line) override;
    std::u16string TempFilename() const override;

    using TList::IndexOf;
    // The first item equal in short_form, short_C1 and long_form; -1 when none.
    int32_t IndexOf(const TTranslateTagRec& rec) const;
    // Item i's record; an empty record for a bad index.
    TTranslateTagRec GetTranslateRec(int32_t i) const;

    TTranslateTagRec fbasedata;  // the base record of SetBase

protected:
    // An entity with an empty long form would match everywhere: not taken.
    std::u16string LoadedItemRefusal(const TTagListObj& item) const override;
};

// The colour a tag file names: names compared without letter case; "Cream"
// is Ivory, "Dollar Green" C0DCC0, "Grey-Green" DarkSeaGreen, "Light
// Purple" Orchid, "Medium Grey" the platform's medium grey (A4A0A0); any
// other name loses its blanks, has "GREY" read as "GRAY", and is a web
// colour name (black when it names none).
TColor TagColourFromName(std::u16string_view name);

// Start-up: points the cache folder, my_temp_path, at the user's temporary
// folder again. Shut-down: logs "quit myTagSwapLists" when the log is on.
void myTagSwapLists_initialization();
void myTagSwapLists_finalization();

}  // namespace cv
