// Unit work_CV_base_strings: the strings of result-list rows.
//
// A row's strings are zero-terminated buffers of 8-bit characters (in the
// list's Codepage) or of UTF-16 units, made and freed through the functions
// of the mode (TEntryStringFunctions). They are carved out of the arena of
// the list the row belongs to (TEntryStringArena), so a list of millions of
// rows costs a few large blocks rather than one heap allocation per string.
//
// Freeing a string gives its bytes back to the arena's accounting only; the
// memory itself is released when the arena is reset (the list cleared,
// reloaded or destroyed). An arena can keep another list's strings alive
// (KeepStringsOf), which is how rows move between lists with their strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// A row string: uint8_t* text in 8-bit mode, char16_t* in UTF-16 mode; nil
// for none.
using TEntryString = void*;

class TEntryStringArena {
public:
    TEntryStringArena();
    ~TEntryStringArena();
    TEntryStringArena(const TEntryStringArena&) = delete;
    TEntryStringArena& operator=(const TEntryStringArena&) = delete;

    // `bytes` zeroed bytes, aligned for UTF-16 units, valid until Reset or the
    // arena's end. Throws std::bad_alloc.
    void* Allocate(size_t bytes);
    // The same without zeroing, for a caller that fills every byte.
    void* AllocateForOverwrite(size_t bytes);
    // Counts `bytes` of an earlier allocation as no longer used.
    void Released(size_t bytes);
    // Before a Reset that drops every string: releases need not be counted
    // (nor the strings measured) until then.
    void StopCounting() { counting_ = false; }
    bool Counting() const { return counting_; }

    // The strings that `other` has made (and those it keeps) stay valid as
    // long as this arena does, whatever becomes of `other`.
    void KeepStringsOf(TEntryStringArena& other);

    // Drops this arena's own blocks and the others it keeps: every string it
    // gave out becomes invalid. Blocks that another arena keeps live on there.
    void Reset();

    // Bytes handed out and not released, bytes released, bytes held in
    // blocks (own and kept).
    int64_t LiveBytes() const { return live_bytes_; }
    int64_t ReleasedBytes() const { return released_bytes_; }
    int64_t BlockBytes() const;

    static constexpr size_t kBlockSize = 64 * 1024;

private:
    struct TBlocks;
    std::shared_ptr<TBlocks> own_;
    std::vector<std::shared_ptr<TBlocks>> kept_;
    std::byte* next_ = nullptr;
    size_t left_ = 0;
    int64_t live_bytes_ = 0;
    int64_t released_bytes_ = 0;
    bool counting_ = true;
};

// ---- the string functions of a mode ----

// A new zeroed buffer of n characters (at least one).
using TEntryAllocFunct = TEntryString (*)(TEntryStringArena& arena, int32_t n);
// The length in characters (bytes or UTF-16 units) before the terminating
// zero; 0 for nil.
using TEntryLengthFunct = int32_t (*)(const void* s);
// A new copy of a zero-terminated string; nil for nil.
using TEntryNewFunct = TEntryString (*)(TEntryStringArena& arena, const void* s);
// Frees a string made by the functions of the same mode; nil is allowed.
using TEntryDeleteFunct = void (*)(TEntryStringArena& arena, TEntryString s);
// 0 when the pattern matches the text at the place asked, else 1 (see
// MatchAtPositionW).
using TEntryComparePosFunct = int32_t (*)(uint32_t locale, const void* text, const void* pattern,
                                          bool at_start, bool at_end, bool is_number);
// Locale-aware order of two strings: -1, 0 or 1.
using TEntryCompareFunct = int32_t (*)(uint32_t locale, const void* a, const void* b);

struct TEntryStringFunctions {
    TEntryAllocFunct AllocFunct;
    TEntryLengthFunct LengthFunct;
    TEntryNewFunct newfunct;
    TEntryDeleteFunct deletefunct;
    TEntryComparePosFunct ComparePosFunct;
    TEntryCompareFunct comparefunct;
};

// The functions of UTF-16 mode (true) or of 8-bit mode (false).
const TEntryStringFunctions& EntryStringFunctions(bool unicode);
// Whether a new-string function is the UTF-16 one.
bool IsUnicodeNewFunct(TEntryNewFunct f);

// Word-position test on zero-terminated texts (the locale is not used): nil
// text or pattern gives 1. With is_number: 0 when the text holds any of the
// digits 0 to 9. Else with at_start: 0 when the text begins with the pattern;
// else with at_end: 0 when the text ends with it; else 0 when the pattern
// occurs anywhere in the text. 1 otherwise.
int32_t MatchAtPositionW(uint32_t locale, const char16_t* text, const char16_t* pattern, bool at_start,
                         bool at_end, bool is_number);
int32_t MatchAtPositionA(uint32_t locale, const uint8_t* text, const uint8_t* pattern, bool at_start,
                         bool at_end, bool is_number);

// A new string of the mode holding text: UTF-16 as it is, 8-bit converted to
// code_page (0: the process default code page).
TEntryString NewEntryStringFrom(TEntryStringArena& arena, bool unicode, std::u16string_view text,
                                int32_t code_page);
// The text of a string of the mode: nil gives "", UTF-16 as it is, 8-bit
// converted from code_page.
std::u16string EntryStringToWide(const void* p, bool unicode, int32_t code_page);
// Whether the 8-bit code page (0: the process default) holds every character
// of text exactly, as NewEntryStringFrom would store it.
bool CodePageHoldsText(int32_t code_page, std::u16string_view text);

}  // namespace cv
