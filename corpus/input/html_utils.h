// Users' plain-text lists (one entry per line or several per line separated
// by commas, ";" comment lines), and the list of HTML-style character
// entities that the text reader turns into characters.
//
// A user text is 8-bit text in the default code page, or UTF-16 when it
// begins with a byte-order mark: FF FE (little-endian) or FE FF (big-endian,
// read with the bytes of every unit swapped). Entries end at a zero, LF, FF,
// CR or comma (UTF-16 text also at VT, U+2028 and U+2029), and are trimmed
// of blanks and control characters; an empty entry is skipped. An entry that
// begins with ";" is a comment: the rest of its line is skipped (commas do
// not end it; 8-bit lines end at zero, LF, FF or CR, UTF-16 lines also at VT,
// U+2028 and U+2029). The text ends at its first zero character. A CR LF
// pair counts as one line end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/vcl/Lists.h"

namespace cv {

class TStream;

// ---- user text files ----

// The text of a user's list file.
struct TUserText {
    bool wide = false;          // UTF-16 (mark removed, bytes in order)
    std::u16string wide_text;   // when wide
    std::string bytes;          // when not: the 8-bit text, every byte
};

// Reads the stream from its position to its end into text. False (text
// emptied) when fewer than 2 bytes are left. The first two bytes read as a
// little-endian unit decide: FEFF or FFFE give UTF-16 text of the
// (left - 2) div 2 units after them; anything else gives the whole rest as
// 8-bit text. Errors of the stream go on to the caller.
bool ReadUserText(TStream& stream, TUserText& text);

// Calls on_entry for each entry of the text, in order (rules at the top).
// 8-bit entries are converted to UTF-16 with code_page.
void ForEachUserTextEntry(std::u16string_view text,
                          const std::function<void(const std::u16string&)>& on_entry);
void ForEachUserTextEntry(std::string_view bytes, uint32_t code_page,
                          const std::function<void(const std::u16string&)>& on_entry);
void ForEachUserTextEntry(const TUserText& text, uint32_t code_page,
                          const std::function<void(const std::u16string&)>& on_entry);

// A list read from a user's text file: each entry goes to AddIfFormatOK,
// which a descendant supplies.
class TSimpleUserTextFileReader : public TList {
public:
    TSimpleUserTextFileReader() = default;

    // False when the file does not exist or cannot be opened or read;
    // otherwise opened for reading (others may read and write) and read
    // with LoadedFromStream.
    virtual bool LoadedFromFile(const std::u16string& AFilename);
    // False when fewer than 2 bytes are left; otherwise every entry goes to
    // AddIfFormatOK (8-bit entries in the default code page), and true.
    bool LoadedFromStream(TStream& Stream);

    // Takes an entry that has the list's form; answers whether it did.
    virtual bool AddIfFormatOK(const std::u16string& entry) = 0;
};

// ---- the entity list ----

struct TEntity_rec {
    int32_t char_num = 0;   // the character (code point) the entity stands for
    int32_t len = 0;        // length of human in UTF-16 units
    std::u16string human;   // as written in a text, "&" to ";" inclusive: "&gt;"
};

class TEntityRecHolder {
public:
    // A copy of the record with len set from human.
    explicit TEntityRecHolder(const TEntity_rec& record);
    TEntity_rec data;
};

// Owns its holders.
class TEntityRecList : public TSimpleUserTextFileReader {
public:
    TEntityRecList() = default;
    ~TEntityRecList() override;

    // Frees every holder, then empties the list.
    void Clear() override;
    // Clear, then the base's LoadedFromFile (a file that fails leaves the
    // list empty).
    bool LoadedFromFile(const std::u16string& AFilename) override;
    // The three default entities: "&gt; 62", "&lt; 60", "&ast; 42".
    void LoadUpDefaults();
    // An entry "&name<tab or blank>value": split at the first tab, else at
    // the first blank; the split must not be at the first character and the
    // entry must begin with "&". human is the text before the split; the
    // trimmed rest gives char_num: its value when it is a decimal number
    // (optional sign, saturated at the 32-bit range), otherwise the code
    // point of its first character, or 0 when empty. False, nothing added,
    // for any other entry.
    bool AddIfFormatOK(const std::u16string& entry) override;

    // Holder i; nullptr for a bad index.
    const TEntityRecHolder* Holder(int32_t i) const;
    // The length of the longest human text (0 for an empty list).
    int32_t LongestHuman() const { return longest_; }

private:
    int32_t longest_ = 0;
};

// The one entity list: made with its defaults at start-up, freed at shut-down.
extern TEntityRecList* EntityList;

// Replaces the entities of the zero-terminated UTF-16 text in place and
// answers its new length (without the terminating zero, which is written).
// - "&#" and decimal digits, or "&#x" or "&#X" and hexadecimal digits, with
//   one ";" after them consumed too: the character of that number. A number
//   that is 0, a surrogate or above 0x10FFFF (also when the digits are
//   missing) is left as it is; one above 0xFFFF becomes a surrogate pair.
// - "&" and a name up to and including the first blank or ";" (or the end of
//   the text): the first entity of list whose human text equals it, ASCII
//   letter case ignored, becomes its character (with the same rules for the
//   number). Names longer than the longest human text are not looked up.
// - Anything else, and an "&" that ends the text, is copied as it is.
// One pass; the output never runs ahead of the input and nothing is allocated.
int32_t DecodeHtmlEntities(char16_t* buffer, const TEntityRecList& list);
// With EntityList (numeric references only while there is none).
int32_t DecodeHtmlEntities(char16_t* buffer);
// The same over the count units at buffer, whatever they hold: a zero unit
// is copied like any other (and is no blank or ";" to end a name), and the
// end of the units is the end of the text. A zero is written after the
// result only when it is shorter than count.
int32_t DecodeHtmlEntities(char16_t* buffer, int32_t count, const TEntityRecList& list);
int32_t DecodeHtmlEntities(char16_t* buffer, int32_t count);

// Start-up: creates EntityList and loads its defaults.
void html_utils_initialization();
// Shut-down: frees EntityList; logs "quit html_utils" when the log is on.
void html_utils_finalization();

}  // namespace cv
