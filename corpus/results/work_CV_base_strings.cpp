/*
 * Allocates the strings of rows in large blocks and moves a bump pointer through them; a request
 * at or above a quarter of the block size gets its own block. Blocks are held through a shared
 * record, so one arena can keep another's blocks alive with KeepStringsOf; memory is returned only
 * on Reset or destruction, while Released only adjusts counters. Two function tables, one for
 * UTF-16 and one for 8-bit text, carry each mode's allocation, length, copy, release accounting,
 * position match and comparison, and EntryStringFunctions picks one. Helpers convert between wide
 * text and the 8-bit form using a code page.
 */
#include "corpus/results/work_CV_base_strings.h"

#include <algorithm>
#include <cstring>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_kinds.h"

namespace cv {

// ---------------------------------------------------------------------------
// TEntryStringArena

struct TEntryStringArena::TBlocks {
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    // The total size of the blocks, used by BlockBytes.
    int64_t bytes = 0;
};

namespace {

// Strings this long get a block of their own, so the current block is not
// cut short.
constexpr size_t kOwnBlockFrom = TEntryStringArena::kBlockSize / 4;
// Every size is rounded up to a multiple of this value (2), so each string starts on an address
// where char16_t is aligned.
constexpr size_t kAlign = alignof(char16_t);

std::byte* NewBlock(std::vector<std::unique_ptr<std::byte[]>>& blocks, size_t bytes) {
    // The memory is left uninitialised; Allocate zeroes what it hands out.
    blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
    return blocks.back().get();
}

}  // namespace

TEntryStringArena::TEntryStringArena() : own_(std::make_shared<TBlocks>()) {}
TEntryStringArena::~TEntryStringArena() = default;

void* TEntryStringArena::Allocate(size_t bytes) {
    void* p = AllocateForOverwrite(bytes);
    // Zeroes the rounded size, which matches what AllocateForOverwrite took: a request of 3 bytes
    // gets 4 zeroed bytes.
    std::memset(p, 0, std::max<size_t>((bytes + kAlign - 1) & ~(kAlign - 1), kAlign));
    return p;
}

void* TEntryStringArena::AllocateForOverwrite(size_t bytes) {
    // Examples: 0 becomes 2 and 5 becomes 6. The minimum of 2 gives every request its own address.
    bytes = std::max<size_t>((bytes + kAlign - 1) & ~(kAlign - 1), kAlign);
    std::byte* p;
    // A large string takes a block of its own and leaves next_ and left_ alone, so the current
    // block keeps its free space.
    if (bytes >= kOwnBlockFrom) {
        p = NewBlock(own_->blocks, bytes);
        own_->bytes += static_cast<int64_t>(bytes);
    } else {
        // When a small request does not fit, a new block is started and the free space left in the
        // old block is never used.
        if (bytes > left_) {
            next_ = NewBlock(own_->blocks, kBlockSize);
            left_ = kBlockSize;
            own_->bytes += static_cast<int64_t>(kBlockSize);
        }
        p = next_;
        next_ += bytes;
        left_ -= bytes;
    }
    live_bytes_ += static_cast<int64_t>(bytes);
    return p;
}

// Uses the same rounding as allocation so live_bytes_ balances; the bytes stay in their block
// until Reset.
void TEntryStringArena::Released(size_t bytes) {
    bytes = std::max<size_t>((bytes + kAlign - 1) & ~(kAlign - 1), kAlign);
    live_bytes_ -= static_cast<int64_t>(bytes);
    released_bytes_ += static_cast<int64_t>(bytes);
}

void TEntryStringArena::KeepStringsOf(TEntryStringArena& other) {
    if (&other == this) return;
    auto keep = [this](const std::shared_ptr<TBlocks>& b) {
        // Skips this arena's own blocks and blocks it already keeps, so BlockBytes never counts a
        // block twice.
        if (b == own_ || std::find(kept_.begin(), kept_.end(), b) != kept_.end()) return;
        kept_.push_back(b);
    };
    keep(other.own_);
    for (const auto& b : other.kept_) keep(b);
    // The other arena keeps its own counts, so the same live bytes are now counted in both.
    live_bytes_ += other.live_bytes_;
}

void TEntryStringArena::Reset() {
    // Drops this arena's references; each block is freed once no arena keeps it any longer.
    own_ = std::make_shared<TBlocks>();
    kept_.clear();
    next_ = nullptr;
    left_ = 0;
    live_bytes_ = 0;
    released_bytes_ = 0;
    counting_ = true;
}

int64_t TEntryStringArena::BlockBytes() const {
    int64_t n = own_->bytes;
    for (const auto& b : kept_) n += b->bytes;
    return n;
}

// ---------------------------------------------------------------------------
// The functions of each mode

namespace {

template <class C>
int32_t Length(const C* s) {
    if (!s) return 0;
    if constexpr (sizeof(C) == 1) {
        return static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(s)));
    } else {
        const C* p = s;
        while (*p) ++p;
        return static_cast<int32_t>(p - s);
    }
}

template <class C>
TEntryString Alloc(TEntryStringArena& arena, int32_t n) {
    // At least one unit is allocated, so n = 0 still yields a zeroed terminator.
    return arena.Allocate(static_cast<size_t>(std::max(n, 1)) * sizeof(C));
}

template <class C>
int32_t LengthOf(const void* s) {
    return Length(static_cast<const C*>(s));
}

template <class C>
TEntryString NewCopy(TEntryStringArena& arena, const void* s) {
    if (!s) return nullptr;
    const auto* src = static_cast<const C*>(s);
    // The length plus one, so the terminator is copied too.
    const size_t n = static_cast<size_t>(Length(src)) + 1;
    void* p = arena.Allocate(n * sizeof(C));
    std::memcpy(p, src, n * sizeof(C));
    return p;
}

template <class C>
void Delete(TEntryStringArena& arena, TEntryString s) {
    // Releases the length plus one unit, matching what NewCopy allocated: a UTF-16 string of 4
    // units releases 10 bytes, which rounds to 10.
    if (s && arena.Counting())
        arena.Released((static_cast<size_t>(Length(static_cast<const C*>(s))) + 1) * sizeof(C));
}

template <class C>
int32_t MatchAtPosition(const C* text, const C* pattern, bool at_start, bool at_end, bool is_number) {
    // Returns 0 for a match and 1 otherwise; a null text or pattern never matches.
    if (!text || !pattern) return 1;
    const int32_t tn = Length(text);
    // In number mode the pattern is ignored: any digit in the text is a match.
    if (is_number) {
        for (int32_t i = 0; i < tn; ++i)
            if (text[i] >= C('0') && text[i] <= C('9')) return 0;
        return 1;
    }
    const int32_t pn = Length(pattern);
    auto same_at = [&](int32_t at) {
        return std::equal(pattern, pattern + pn, text + at);
    };
    // When both flags are set, only the start is checked. An empty pattern matches in every
    // position mode.
    if (at_start) return pn <= tn && same_at(0) ? 0 : 1;
    if (at_end) return pn <= tn && same_at(tn - pn) ? 0 : 1;
    for (int32_t at = 0; at + pn <= tn; ++at)
        if (same_at(at)) return 0;
    return 1;
}

int32_t ComparePosW(uint32_t locale, const void* text, const void* pattern, bool at_start, bool at_end,
                    bool is_number) {
    // The locale is accepted but not used by either MatchAtPosition function.
    return MatchAtPositionW(locale, static_cast<const char16_t*>(text), static_cast<const char16_t*>(pattern),
                            at_start, at_end, is_number);
}
int32_t ComparePosA(uint32_t locale, const void* text, const void* pattern, bool at_start, bool at_end,
                    bool is_number) {
    return MatchAtPositionA(locale, static_cast<const uint8_t*>(text), static_cast<const uint8_t*>(pattern),
                            at_start, at_end, is_number);
}
int32_t CompareW(uint32_t locale, const void* a, const void* b) {
    return ComparePWidechar(locale, static_cast<const char16_t*>(a), static_cast<const char16_t*>(b));
}
int32_t CompareA(uint32_t locale, const void* a, const void* b) {
    return ComparePAnsichar(locale, static_cast<const char*>(a), static_cast<const char*>(b));
}

constexpr TEntryStringFunctions kUnicodeFunctions{&Alloc<char16_t>,  &LengthOf<char16_t>, &NewCopy<char16_t>,
                                                  &Delete<char16_t>, &ComparePosW,        &CompareW};
constexpr TEntryStringFunctions kAnsiFunctions{&Alloc<uint8_t>,  &LengthOf<uint8_t>, &NewCopy<uint8_t>,
                                               &Delete<uint8_t>, &ComparePosA,       &CompareA};

}  // namespace

const TEntryStringFunctions& EntryStringFunctions(bool unicode) {
    return unicode ? kUnicodeFunctions : kAnsiFunctions;
}

// Tells the modes apart by comparing with the UTF-16 table's copy function.
bool IsUnicodeNewFunct(TEntryNewFunct f) { return f == kUnicodeFunctions.newfunct; }

int32_t MatchAtPositionW(uint32_t, const char16_t* text, const char16_t* pattern, bool at_start, bool at_end,
                         bool is_number) {
    return MatchAtPosition(text, pattern, at_start, at_end, is_number);
}

int32_t MatchAtPositionA(uint32_t, const uint8_t* text, const uint8_t* pattern, bool at_start, bool at_end,
                         bool is_number) {
    return MatchAtPosition(text, pattern, at_start, at_end, is_number);
}

TEntryString NewEntryStringFrom(TEntryStringArena& arena, bool unicode, std::u16string_view text,
                                int32_t code_page) {
    // Empty text gives a zeroed one-unit string, not a null pointer.
    if (text.empty()) return arena.Allocate(unicode ? sizeof(char16_t) : 1);  // zeroed
    if (unicode) {
        // Allocate zeroes the extra unit, which becomes the terminator after the copy.
        void* p = arena.Allocate((text.size() + 1) * sizeof(char16_t));
        std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
        return p;
    }
    const std::string s8 = ConvertedFromWideString(static_cast<UINT>(code_page), text.data(),
                                                   static_cast<int32_t>(text.size()));
    void* p = arena.Allocate(s8.size() + 1);
    std::memcpy(p, s8.data(), s8.size());
    return p;
}

std::u16string EntryStringToWide(const void* p, bool unicode, int32_t code_page) {
    // A null string reads as empty text.
    if (!p) return {};
    if (unicode) return std::u16string(static_cast<const char16_t*>(p));
    const auto* s8 = static_cast<const char*>(p);
    return ConvertedToWideString(static_cast<UINT>(code_page), s8, static_cast<int32_t>(std::strlen(s8)));
}

bool CodePageHoldsText(int32_t code_page, std::u16string_view text) {
    try {
        // has_value only when every character of the text converts exactly in this code page.
        return StringToAnsiExactly(text, static_cast<UINT>(code_page)).has_value();
    } catch (const EConvertError&) {
        return false;  // a page the platform cannot convert holds nothing
    }
}

}  // namespace cv
