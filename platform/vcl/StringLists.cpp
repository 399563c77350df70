/*
 * Implements the string lists. TStrings builds names and values, delimited text, line text,
 * loading, saving and object slots on a few accessors it calls: Get, Put, GetData, PutData,
 * InsertItem, Delete and Count. TStringList keeps its items in a vector and adds sorting, binary
 * search and duplicate rules. Every comparison goes through CompareStrings, which uses locale
 * collation when asked and an ordinal comparison otherwise. Text is decoded from and encoded to
 * UTF-8, UTF-16 in either byte order, or an ANSI code page through replaceable hooks, and bulk
 * changes run inside one BeginUpdate/EndUpdate pair.
 */
#include "platform/vcl/StringLists.h"

#include "platform/win/CodePages.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Locale.h"

namespace cv {

namespace {

// Message templates for Error, which puts the number in place of %d.
const char16_t kListIndexError[] = u"List index out of bounds (%d)";
const char16_t kListCapacityError[] = u"List capacity out of bounds (%d)";
const char16_t kSortedListError[] = u"Operation not allowed on sorted list";
const char16_t kDuplicateString[] = u"String list does not allow duplicates";

// U+FFFD, put in place of an odd byte left over at the end of UTF-16 input.
constexpr char16_t kReplacement = 0xFFFD;

// ---- Windows-1252 ----

// 0x80..0x9F; the unassigned bytes keep their C1 control.

std::atomic<TStringListAnsiDecoder> g_decoder{&DecodeAnsiText};
// The hooks are atomic so that a hook swapped while other threads decode is read whole. The loads
// are relaxed because only the pointer value is read, with no other data ordered by it.
std::atomic<TStringListAnsiEncoder> g_encoder{&EncodeAnsiText};

// ---- Comparison ----

inline char16_t FoldUnit(char16_t c) {
    // ASCII is folded by hand without calling ICU; only A to Z change.
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // A surrogate half is kept as it is. Folding goes unit by unit, so characters outside the
    // basic plane are compared unfolded.
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    return static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

int32_t CompareOrdinal(std::u16string_view a, std::u16string_view b) {
    // compare may answer any negative or positive number; this narrows it to -1, 0 or 1.
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int32_t CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    // Only the common prefix is folded and compared. When one string is a prefix of the other, the
    // shorter sorts first, so "ab" against "ABC" gives -1.
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = FoldUnit(a[i]), y = FoldUnit(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Collation of the locale, falling back to an ordinal comparison.
int32_t CompareWith(LCID locale, bool useLocale, bool caseSensitive, std::u16string_view a,
                    std::u16string_view b) {
    // Identical texts are equal whatever the locale says, and they skip the system call.
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin())) return 0;
    if (useLocale) {
        const DWORD flags = caseSensitive ? 0 : DWORD{NORM_IGNORECASE};
        const int32_t r = CompareStringW(locale, flags, a.data(), static_cast<int32_t>(a.size()),
                                         b.data(), static_cast<int32_t>(b.size()));
        // CompareStringW answers CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN, so subtracting
        // CSTR_EQUAL gives -1, 0 or 1. An answer of 0 means the call failed, and the ordinal
        // comparison below decides.
        if (r != 0) return r - CSTR_EQUAL;
    }
    return caseSensitive ? CompareOrdinal(a, b) : CompareOrdinalIgnoreCase(a, b);
}

// Quicksort of items by cmp(i, j) on indexes; the pivot is followed as it
// moves. The scans are bounded so that an inconsistent compare cannot run
// off the range.
template <class Compare>
void QuickSort(std::vector<TStringItem>& items, int32_t l, int32_t r, Compare& cmp) {
    while (l < r) {
        int32_t i = l, j = r;
        // The pivot is kept as an index, not a copy of its text, because cmp compares by index.
        // When a swap moves the pivot's item, p follows it: with p = 2, swapping items 2 and 5
        // makes p 5.
        int32_t p = l + (r - l) / 2;
        do {
            while (i < r && cmp(i, p) < 0) ++i;
            while (j > l && cmp(j, p) > 0) --j;
            // Items equal to the pivot stop both scans and are swapped too, which keeps both parts
            // shrinking on runs of equal texts.
            if (i <= j) {
                if (i != j) {
                    std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                }
                // Both indexes step past the swapped pair, so the loop ends once they cross.
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurse into the smaller part, loop on the larger.
        if (j - l < r - i) {
            // Recursing only into the smaller part keeps the recursion depth logarithmic in the
            // range size.
            if (l < j) QuickSort(items, l, j, cmp);
            l = i;
        } else {
            if (i < r) QuickSort(items, i, r, cmp);
            r = j;
        }
    }
}

// ---- Text ----

bool IsDefaultBreak(std::u16string_view lineBreak) {
    // Setting any one of the three usual breaks as LineBreak makes SplitLines accept all three, so
    // text with mixed line endings splits the same way.
    return lineBreak == u"\r\n" || lineBreak == u"\r" || lineBreak == u"\n";
}

std::vector<TStringItem> SplitLines(std::u16string_view text, std::u16string_view lineBreak) {
    std::vector<TStringItem> lines;
    const size_t n = text.size();
    size_t start = 0;
    // An empty LineBreak also takes this branch. The search below would find an empty pattern at
    // start again and again without moving.
    if (lineBreak.empty() || IsDefaultBreak(lineBreak)) {
        for (size_t i = 0; i < n; ++i) {
            const char16_t c = text[i];
            if (c != u'\r' && c != u'\n') continue;
            lines.push_back({std::u16string(text.substr(start, i - start))});
            // CR LF counts as one break, while a lone CR or LF each ends a line, so "a\r\n\nb"
            // gives "a", "" and "b".
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    } else {
        for (;;) {
            const size_t at = text.find(lineBreak, start);
            if (at == std::u16string_view::npos) break;
            lines.push_back({std::u16string(text.substr(start, at - start))});
            start = at + lineBreak.size();
        }
    }
    // A last line without a break is kept. A text ending in a break adds no empty line, so
    // "a\nb\n" gives two lines and empty text gives none.
    if (start < n) lines.push_back({std::u16string(text.substr(start))});
    return lines;
}

// ---- Encodings ----

void AppendUtf16(std::u16string& out, std::string_view bytes, bool bigEndian) {
    // Two bytes make one unit. An odd last byte cannot form a unit and becomes U+FFFD, so 5 bytes
    // give 3 units.
    const size_t units = bytes.size() / 2;
    const size_t at = out.size();
    out.resize(at + units);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < units; ++i) {
        // In big-endian input the first byte of each pair is the high one.
        const uint8_t lo = b[2 * i + (bigEndian ? 1 : 0)];
        const uint8_t hi = b[2 * i + (bigEndian ? 0 : 1)];
        out[at + i] = static_cast<char16_t>(lo | (hi << 8));
    }
    if (bytes.size() % 2 != 0) out.push_back(kReplacement);
}

std::u16string Decode(std::string_view bytes, TEncodingKind encoding, uint32_t codePage) {
    std::u16string text;
    switch (encoding) {
        case encUTF8:
            return UTF8ToString(bytes);
        case encUTF16LE:
            AppendUtf16(text, bytes, false);
            return text;
        case encUTF16BE:
            AppendUtf16(text, bytes, true);
            return text;
        case encAnsi:
            break;
    }
    // ANSI text goes to the current decoder hook together with the code page it was given.
    return g_decoder.load(std::memory_order_relaxed)(bytes, codePage);
}

// The byte-order mark for each encoding, written before the text and stripped when loading. ANSI
// has none, so its mark is empty.
std::string_view BomOf(TEncodingKind encoding) {
    switch (encoding) {
        case encUTF8: return std::string_view("\xEF\xBB\xBF", 3);
        case encUTF16LE: return std::string_view("\xFF\xFE", 2);
        case encUTF16BE: return std::string_view("\xFE\xFF", 2);
        case encAnsi: break;
    }
    return {};
}

void WriteEncoded(TStream& stream, std::u16string_view text, TEncodingKind encoding,
                  uint32_t codePage) {
    // Empty text writes nothing, so WriteLinesToStream's last flush of an empty block writes
    // nothing either.
    if (text.empty()) return;
    switch (encoding) {
        case encUTF16LE:
            // UTF-16LE text is written as its units lie in memory, two bytes each.
            stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size() * 2));
            return;
        case encUTF16BE: {
            std::string bytes(text.size() * 2, '\0');
            for (size_t i = 0; i < text.size(); ++i) {
                // For big-endian output the high byte goes first.
                bytes[2 * i] = static_cast<char>(text[i] >> 8);
                bytes[2 * i + 1] = static_cast<char>(text[i] & 0xFF);
            }
            stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            return;
        }
        case encUTF8: {
            const std::string bytes = UTF8Encode(text);
            stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            return;
        }
        case encAnsi: {
            // ANSI output goes through the current encoder hook with the given code page.
            const std::string bytes = g_encoder.load(std::memory_order_relaxed)(text, codePage);
            stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            return;
        }
    }
}

// Keeps a BeginUpdate matched by its EndUpdate even when the work between them throws, such as a
// duplicate error from AddItems.
class UpdateGuard {
public:
    explicit UpdateGuard(TStrings& s) : s_(s) { s_.BeginUpdate(); }
    ~UpdateGuard() { s_.EndUpdate(); }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    TStrings& s_;
};

}  // namespace

// ---- ANSI hooks ----

TStringListAnsiDecoder SetStringListAnsiDecoder(TStringListAnsiDecoder decoder) {
    // A null hook restores the default. The previous hook is returned so the caller can put it
    // back.
    return g_decoder.exchange(decoder != nullptr ? decoder : &DecodeAnsiText);
}

TStringListAnsiEncoder SetStringListAnsiEncoder(TStringListAnsiEncoder encoder) {
    return g_encoder.exchange(encoder != nullptr ? encoder : &EncodeAnsiText);
}

std::u16string DecodeAnsiText(std::string_view bytes, uint32_t codePage) {
    return AnsiToString(bytes, codePage);
}

std::string EncodeAnsiText(std::u16string_view text, uint32_t codePage) {
    return StringToAnsi(text, codePage);
}

// ---- TStrings ----

TStrings::~TStrings() = default;

// Only the first %d is replaced, so IndexError(5) throws EListError "List index out of bounds
// (5)".
void TStrings::Error(const char16_t* message, int64_t data) {
    std::u16string text(message);
    const size_t at = text.find(u"%d");
    if (at != std::u16string::npos) text.replace(at, 2, AsciiToString(std::to_string(data)));
    throw EListError(text);
}

void TStrings::IndexError(int32_t index) { Error(kListIndexError, index); }

int32_t TStrings::Add(std::u16string s) { return AddItem({std::move(s)}); }

int32_t TStrings::AddObject(std::u16string s, TObject* object) {
    // An object is stored as its pointer value with IsNumber false, which is what lets an owning
    // list delete it. AddObjectInt marks a plain number true, and Release never deletes a number.
    return AddItem({std::move(s), reinterpret_cast<intptr_t>(object), false});
}

int32_t TStrings::AddObjectInt(std::u16string s, intptr_t number) {
    return AddItem({std::move(s), number, true});
}

void TStrings::Insert(int32_t index, std::u16string s) { InsertItem(index, {std::move(s)}); }

void TStrings::InsertObject(int32_t index, std::u16string s, TObject* object) {
    InsertItem(index, {std::move(s), reinterpret_cast<intptr_t>(object), false});
}

void TStrings::InsertObjectInt(int32_t index, std::u16string s, intptr_t number) {
    InsertItem(index, {std::move(s), number, true});
}

// The base adds at the end. TStringList's AddItem replaces this to keep a sorted list in order.
int32_t TStrings::AddItem(TStringItem item) {
    const int32_t index = Count();
    InsertItem(index, std::move(item));
    return index;
}

void TStrings::AddItems(std::vector<TStringItem>&& items) {
    // The items go one at a time through AddItem, so each meets whatever ordering or duplicate
    // rule AddItem applies.
    for (TStringItem& item : items) AddItem(std::move(item));
}

void TStrings::Exchange(int32_t index1, int32_t index2) {
    if (index1 == index2) {
        // With the same index there is nothing to swap, but Get still throws for an index out of
        // range.
        Get(index1);
        return;
    }
    // All texts and data are read before any is written, and each data kind travels with its
    // value.
    const std::u16string s1 = Get(index1), s2 = Get(index2);
    bool n1, n2;
    const intptr_t d1 = GetData(index1, n1), d2 = GetData(index2, n2);
    Put(index1, s2);
    Put(index2, s1);
    PutData(index1, d2, n2);
    PutData(index2, d1, n1);
}

void TStrings::Move(int32_t curIndex, int32_t newIndex) {
    if (curIndex == newIndex) return;
    // newIndex is checked against the count before the item is removed. After Delete the count is
    // one less, so inserting at newIndex still fits: with 4 items, Move(0, 3) removes item 0 and
    // inserts at 3, the new end.
    if (newIndex < 0 || newIndex >= Count()) IndexError(newIndex);
    TStringItem item{Get(curIndex)};
    item.Data = GetData(curIndex, item.IsNumber);
    // Empty the slot first, so that an owning list keeps the object.
    PutData(curIndex, 0, false);
    Delete(curIndex);
    InsertItem(newIndex, std::move(item));
}

int32_t TStrings::IndexOf(std::u16string_view s) const {
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

// Copies each text with its data and data kind, so the copy can be added elsewhere without reading
// the source while it changes.
std::vector<TStringItem> TStrings::SnapshotItems() const {
    std::vector<TStringItem> items;
    const int32_t n = Count();
    items.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        TStringItem item{Get(i)};
        item.Data = GetData(i, item.IsNumber);
        items.push_back(std::move(item));
    }
    return items;
}

void TStrings::AddStrings(const TStrings& strings) {
    // One update wraps all the additions.
    UpdateGuard guard(*this);
    AddItems(strings.SnapshotItems());
}

void TStrings::AddStrings(const std::vector<std::u16string>& strings) {
    std::vector<TStringItem> items;
    items.reserve(strings.size());
    for (const std::u16string& s : strings) items.push_back({s});
    UpdateGuard guard(*this);
    AddItems(std::move(items));
}

void TStrings::AssignTextSettings(const TStrings& source) {
    lineBreak_ = source.lineBreak_;
    delimiter_ = source.delimiter_;
    quoteChar_ = source.quoteChar_;
    nameValueSeparator_ = source.nameValueSeparator_;
    strictDelimiter_ = source.strictDelimiter_;
    writeBOM_ = source.writeBOM_;
}

void TStrings::Assign(const TStrings& source) {
    if (&source == this) return;
    // The snapshot is taken before the update begins and before Clear, so this list changes only
    // once the source has been read in full.
    std::vector<TStringItem> items = source.SnapshotItems();
    UpdateGuard guard(*this);
    AssignTextSettings(source);
    Clear();
    AddItems(std::move(items));
}

bool TStrings::Equals(const TStrings& other) const {
    const int32_t n = Count();
    if (n != other.Count()) return false;
    // Only the texts are compared, exactly and in order; data and text settings are ignored.
    for (int32_t i = 0; i < n; ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

// ---- Object slots ----

TObject* TStrings::Objects(int32_t index) const {
    bool isNumber;
    const intptr_t data = GetData(index, isNumber);
    // A slot holding a number reads as no object.
    return isNumber ? nullptr : reinterpret_cast<TObject*>(data);
}

void TStrings::SetObject(int32_t index, TObject* object) {
    PutData(index, reinterpret_cast<intptr_t>(object), false);
}

intptr_t TStrings::ObjectAsInt(int32_t index) const {
    bool isNumber;
    // Answers the stored value whatever kind the slot holds.
    return GetData(index, isNumber);
}

void TStrings::SetObjectInt(int32_t index, intptr_t number) { PutData(index, number, true); }

bool TStrings::ObjectIsInt(int32_t index) const {
    bool isNumber;
    GetData(index, isNumber);
    return isNumber;
}

int32_t TStrings::IndexOfObject(const TObject* object) const {
    const auto wanted = reinterpret_cast<intptr_t>(object);
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        bool isNumber;
        // Only object slots match, so a number that equals the pointer's value is not taken for
        // the object.
        if (GetData(i, isNumber) == wanted && !isNumber) return i;
    }
    return -1;
}

int32_t TStrings::IndexOfObjectInt(intptr_t number) const {
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        bool isNumber;
        // Matches the stored value whatever kind the slot holds.
        if (GetData(i, isNumber) == number) return i;
    }
    return -1;
}

// ---- Updates ----

void TStrings::BeginUpdate() {
    // Only the outermost BeginUpdate and EndUpdate reach SetUpdateState. Begin, Begin, End, End
    // calls it once with true and once with false.
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never drops below zero.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int32_t TStrings::CompareStrings(std::u16string_view a, std::u16string_view b) const {
    // The base rule uses the user's default locale and ignores case. TStringList replaces it with
    // its own settings.
    return CompareWith(GetUserDefaultLCID(), true, false, a, b);
}

// ---- Names and values ----

std::u16string TStrings::Names(int32_t index) const {
    const std::u16string& s = Get(index);
    const size_t at = s.find(nameValueSeparator_);
    // The name is the text before the first separator, so "a=b=c" has the name "a". A line without
    // a separator has an empty name.
    return at == std::u16string::npos ? std::u16string() : s.substr(0, at);
}

std::u16string TStrings::ValueFromIndex(int32_t index) const {
    // -1 is what IndexOfName answers for a missing name, so Values of an unknown name is empty.
    // Otherwise the value is everything after the first separator: "b=c" for "a=b=c".
    if (index == -1) return {};
    const std::u16string& s = Get(index);
    const size_t at = s.find(nameValueSeparator_);
    return at == std::u16string::npos ? std::u16string() : s.substr(at + 1);
}

int32_t TStrings::IndexOfName(std::u16string_view name) const {
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        const std::u16string& s = Get(i);
        const size_t at = s.find(nameValueSeparator_);
        if (at != std::u16string::npos &&
            CompareStrings(std::u16string_view(s).substr(0, at), name) == 0)
            return i;
    }
    return -1;
}

std::u16string TStrings::Values(std::u16string_view name) const {
    return ValueFromIndex(IndexOfName(name));
}

void TStrings::SetValue(std::u16string_view name, std::u16string_view value) {
    const int32_t index = IndexOfName(name);
    // An empty value removes the line instead of storing "name=". Removing a name that is not
    // there does nothing.
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    std::u16string line(name);
    line += nameValueSeparator_;
    line += value;
    // A new name is appended. An existing line is rewritten whole, taking the name as spelled in
    // this call.
    if (index < 0)
        Add(std::move(line));
    else
        Put(index, line);
}

void TStrings::SetValueFromIndex(int32_t index, std::u16string_view value) {
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    // With no line yet, an empty one is added first. Its name is empty, so SetValueFromIndex(-1,
    // "x") leaves the line "=x".
    if (index < 0) index = Add(std::u16string());
    std::u16string line = Names(index);
    line += nameValueSeparator_;
    line += value;
    Put(index, line);
}

// ---- Text ----

std::u16string TStrings::Text() const {
    const int32_t n = Count();
    size_t total = 0;
    // Every line is followed by the break, the last one too: lines "a" and "b" with CR LF give
    // "a\r\nb\r\n".
    for (int32_t i = 0; i < n; ++i) total += Get(i).size() + lineBreak_.size();
    std::u16string text;
    text.reserve(total);
    for (int32_t i = 0; i < n; ++i) {
        text += Get(i);
        text += lineBreak_;
    }
    return text;
}

void TStrings::SetText(std::u16string_view text) {
    // The text is split before the update begins, so the list is cleared only once the new lines
    // are ready.
    std::vector<TStringItem> lines = SplitLines(text, lineBreak_);
    UpdateGuard guard(*this);
    Clear();
    AddItems(std::move(lines));
}

std::u16string TStrings::Delimited(char16_t delimiter, char16_t quote) const {
    const int32_t n = Count();
    // A single empty line is written as two quotes; left bare, it would read back as no items at
    // all.
    if (n == 1 && Get(0).empty()) return std::u16string(2, quote);
    std::u16string text;
    for (int32_t i = 0; i < n; ++i) {
        const std::u16string& s = Get(i);
        if (i > 0) text += delimiter;
        // An item is quoted when it holds the quote or the delimiter. Without StrictDelimiter, any
        // character up to the space also forces quoting, since the reader would take it as a
        // separator.
        const bool quoted = std::any_of(s.begin(), s.end(), [&](char16_t c) {
            return c == quote || c == delimiter || (!strictDelimiter_ && c <= u' ');
        });
        if (!quoted) {
            text += s;
            continue;
        }
        text += quote;
        for (char16_t c : s) {
            // Quotes inside an item are doubled: a"b becomes "a""b".
            if (c == quote) text += quote;
            text += c;
        }
        text += quote;
    }
    return text;
}

void TStrings::SetDelimited(std::u16string_view text, char16_t delimiter, char16_t quote) {
    const bool strict = strictDelimiter_;
    const size_t n = text.size();
    // Without StrictDelimiter, characters up to the space count as blanks. They are skipped around
    // items and end an unquoted item, so "a b,c" gives a, b and c.
    auto blank = [&](size_t at) { return !strict && at < n && text[at] <= u' '; };
    std::vector<TStringItem> items;
    size_t p = 0;
    while (blank(p)) ++p;
    while (p < n) {
        std::u16string item;
        // A quoted item; a quote that is never closed takes the rest of the text.
        if (text[p] == quote) {
            // Up to the closing quote; a doubled quote stands for one.
            for (++p; p < n; ++p) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        ++p;
                    } else {
                        ++p;
                        break;
                    }
                } else {
                    item += text[p];
                }
            }
        } else {
            const size_t start = p;
            while (p < n && text[p] != delimiter && (strict || text[p] > u' ')) ++p;
            item.assign(text.substr(start, p - start));
        }
        // Two delimiters in a row leave an empty item between them, so "a,,b" gives a, "" and b.
        items.push_back({std::move(item)});
        while (blank(p)) ++p;
        // Anything that is neither a delimiter nor the end starts the next item, so text right
        // after a closing quote becomes an item of its own.
        if (p < n && text[p] == delimiter) {
            // A delimiter at the very end leaves one more, empty, item.
            if (p + 1 == n) items.push_back({});
            ++p;
            while (blank(p)) ++p;
        }
    }
    // The whole text is parsed before the list is touched.
    UpdateGuard guard(*this);
    Clear();
    AddItems(std::move(items));
}

// Always a comma and a double quote, whatever the list's Delimiter and QuoteChar are.
std::u16string TStrings::CommaText() const { return Delimited(u',', u'"'); }

void TStrings::SetCommaText(std::u16string_view text) { SetDelimited(text, u',', u'"'); }

std::u16string TStrings::DelimitedText() const { return Delimited(delimiter_, quoteChar_); }

void TStrings::SetDelimitedText(std::u16string_view text) {
    SetDelimited(text, delimiter_, quoteChar_);
}

// ---- Files and streams ----

void TStrings::LoadBytes(std::string_view bytes, bool detect, TEncodingKind encoding,
                         uint32_t codePage) {
    // Detection looks for a byte-order mark: UTF-8 first, then UTF-16 LE, then BE. Without a mark
    // the bytes are read as ANSI with code page 0.
    if (detect) {
        encoding = encAnsi;
        codePage = 0;
        for (TEncodingKind kind : {encUTF8, encUTF16LE, encUTF16BE}) {
            if (bytes.starts_with(BomOf(kind))) {
                encoding = kind;
                break;
            }
        }
    }
    // Only ANSI keeps a code page.
    if (encoding != encAnsi) codePage = 0;
    const std::string_view bom = BomOf(encoding);
    // A mark matching the encoding is dropped even when the encoding was given, so it never shows
    // up as a first character.
    if (!bom.empty() && bytes.starts_with(bom)) bytes.remove_prefix(bom.size());
    const std::u16string text = Decode(bytes, encoding, codePage);
    SetText(text);
    // The encoding and code page are recorded only after SetText has succeeded.
    encoding_ = encoding;
    encodingCodePage_ = codePage;
}

namespace {
std::string ReadRest(TStream& stream) {
    // Reads from the current position to the end, and nothing when the position is at or past the
    // end.
    const int64_t left = stream.Size() - stream.Position();
    std::string bytes;
    if (left <= 0) return bytes;
    bytes.resize(static_cast<size_t>(left));
    stream.ReadBuffer(bytes.data(), left);
    return bytes;
}
}  // namespace

void TStrings::LoadFromStream(TStream& stream) { LoadBytes(ReadRest(stream), true, encAnsi, 0); }

void TStrings::LoadFromStream(TStream& stream, TEncodingKind encoding, uint32_t codePage) {
    LoadBytes(ReadRest(stream), false, encoding, codePage);
}

void TStrings::LoadFromFile(const std::u16string& fileName) {
    // The file is opened for reading, and other writers are refused while it loads.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::LoadFromFile(const std::u16string& fileName, TEncodingKind encoding,
                            uint32_t codePage) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file, encoding, codePage);
}

// Without a given encoding, lines are saved as UTF-16LE.
void TStrings::SaveToStream(TStream& stream) const { SaveToStream(stream, encUTF16LE, 0); }

void WriteLinesToStream(TStream& stream, int32_t count, const std::function<bool(int32_t, std::u16string&)>& line,
                        std::u16string_view lineBreak, bool writeBOM, TEncodingKind encoding, uint32_t codePage) {
    // The mark is written only when WriteBOM is set; for ANSI it is empty.
    if (writeBOM) {
        const std::string_view bom = BomOf(encoding);
        stream.WriteBuffer(bom.data(), static_cast<int64_t>(bom.size()));
    }
    // Lines are gathered into blocks of about 32K units and encoded one block at a time. The size
    // is checked after each line, so a block can run past that size by one line.
    constexpr size_t kBlock = 32 * 1024;
    std::u16string block;
    block.reserve(kBlock + 256);
    for (int32_t i = 0; i < count; ++i) {
        // A line the callback declines is skipped together with its break.
        if (!line(i, block)) continue;
        block += lineBreak;
        if (block.size() >= kBlock) {
            WriteEncoded(stream, block, encoding, codePage);
            block.clear();
        }
    }
    // Whatever is left after the last full block is written here.
    WriteEncoded(stream, block, encoding, codePage);
}

void TStrings::SaveToStream(TStream& stream, TEncodingKind encoding, uint32_t codePage) const {
    WriteLinesToStream(
        stream, Count(),
        [this](int32_t i, std::u16string& block) {
            block += Get(i);
            return true;
        },
        lineBreak_, writeBOM_, encoding, codePage);
}

void TStrings::SaveToFile(const std::u16string& fileName) const {
    SaveToFile(fileName, encUTF16LE, 0);
}

void TStrings::SaveToFile(const std::u16string& fileName, TEncodingKind encoding,
                          uint32_t codePage) const {
    // The writer answers true unless SaveToStream throws, in which case the exception leaves
    // SaveThroughTemporaryFile.
    SaveThroughTemporaryFile(fileName, [&](TStream& file) {
        SaveToStream(file, encoding, codePage);
        return true;
    });
}

// ---- TStringList ----

TStringList::TStringList(bool ownsObjects)
    : locale_(GetUserDefaultLCID()), ownsObjects_(ownsObjects) {}

// Clear also deletes the objects the list owns.
TStringList::~TStringList() { Clear(); }

void TStringList::CheckNotSorted() const {
    if (sorted_) Error(kSortedListError, 0);
}

void TStringList::Release(TStringItem& item) noexcept {
    // Only owned slots that hold a non-null object are deleted. Data is zeroed first so the item
    // no longer points at the freed object.
    if (ownsObjects_ && !item.IsNumber && item.Data != 0) {
        TObject* object = reinterpret_cast<TObject*>(item.Data);
        item.Data = 0;
        delete object;
    }
}

void TStringList::Put(int32_t index, const std::u16string& s) {
    // Changing a text could break a sorted list's order, so Put is refused there.
    CheckNotSorted();
    CheckIndex(index);
    items_[static_cast<size_t>(index)].String = s;
}

void TStringList::Delete(int32_t index) {
    CheckIndex(index);
    // The item leaves the list before its object is deleted, so a destructor that looks at the
    // list no longer finds it.
    TStringItem item = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    Release(item);
}

void TStringList::Clear() {
    // The list is empty before any object goes.
    std::vector<TStringItem> old;
    old.swap(items_);
    for (TStringItem& item : old) Release(item);
}

void TStringList::Exchange(int32_t index1, int32_t index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    // Swapping would break a sorted list's order, so it is refused there.
    CheckNotSorted();
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TStringList::Move(int32_t curIndex, int32_t newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    CheckNotSorted();
    const auto at = items_.begin();
    // rotate moves the one item and shifts the ones between. With [a,b,c,d], Move(1, 3) gives
    // [a,c,d,b] and Move(3, 1) gives [a,d,b,c]. Data moves with each item and nothing is released.
    if (curIndex < newIndex)
        std::rotate(at + curIndex, at + curIndex + 1, at + newIndex + 1);
    else
        std::rotate(at + newIndex, at + curIndex, at + curIndex + 1);
}

int32_t TStringList::IndexOf(std::u16string_view s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int32_t index;
    // A sorted list uses binary search and answers the first of several equal items.
    return Find(s, index) ? index : -1;
}

void TStringList::Assign(const TStrings& source) {
    if (&source == this) return;
    const auto* list = dynamic_cast<const TStringList*>(&source);
    if (list == nullptr) {
        TStrings::Assign(source);
        return;
    }
    // Items are copied with their data as they stand. The sort settings are copied without
    // resorting, since the source already holds its items in the order those settings give.
    std::vector<TStringItem> items = list->items_;
    BeginUpdate();
    AssignTextSettings(*list);
    Clear();
    items_ = std::move(items);
    sorted_ = list->sorted_;
    duplicates_ = list->duplicates_;
    caseSensitive_ = list->caseSensitive_;
    useLocale_ = list->useLocale_;
    locale_ = list->locale_;
    EndUpdate();
}

void TStringList::SetCapacity(int32_t capacity) {
    // A capacity below the count is an error. Since Count is never negative, a negative capacity
    // throws as well.
    if (capacity < Count()) Error(kListCapacityError, capacity);
    if (static_cast<size_t>(capacity) > items_.capacity()) {
        items_.reserve(static_cast<size_t>(capacity));
    } else if (static_cast<size_t>(capacity) < items_.capacity()) {
        // Shrinking moves the items into a vector reserved at the new capacity; reserve promises
        // at least that much.
        std::vector<TStringItem> copy;
        copy.reserve(static_cast<size_t>(capacity));
        std::move(items_.begin(), items_.end(), std::back_inserter(copy));
        items_.swap(copy);
    }
}

int32_t TStringList::CompareStrings(std::u16string_view a, std::u16string_view b) const {
    return CompareWith(locale_, useLocale_, caseSensitive_, a, b);
}

bool TStringList::Find(std::u16string_view s, int32_t& index) const {
    // Finds a lower bound: index ends at the first item not less than s, and found says whether an
    // equal item was met. In [a, c, c, e], "c" gives index 1 and true, while "d" gives 3 and
    // false, the place it would go.
    int32_t lo = 0, hi = Count();
    bool found = false;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t c = CompareStrings(items_[static_cast<size_t>(mid)].String, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
            if (c == 0) found = true;
        }
    }
    index = lo;
    return found;
}

void TStringList::SortItems(std::vector<TStringItem>& items) const {
    // Fewer than two items are already in order.
    if (items.size() < 2) return;
    auto cmp = [&](int32_t i, int32_t j) {
        return CompareStrings(items[static_cast<size_t>(i)].String,
                              items[static_cast<size_t>(j)].String);
    };
    QuickSort(items, 0, static_cast<int32_t>(items.size()) - 1, cmp);
}

void TStringList::Sort() {
    // A sorted list is already in order, so Sort does nothing there.
    if (!sorted_) SortItems(items_);
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
    // Ignored on a sorted list, for fewer than two items, or with no compare. compare gets this
    // list and two indexes, and it reads the items as they stand partway through the sort.
    if (sorted_ || items_.size() < 2 || !compare) return;
    auto cmp = [&](int32_t i, int32_t j) { return compare(*this, i, j); };
    QuickSort(items_, 0, Count() - 1, cmp);
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // Turning sorting on sorts the items now; turning it off keeps the current order.
    if (sorted) SortItems(items_);
    sorted_ = sorted;
}

void TStringList::Resort() {
    // A sorted list is resorted after each change to a comparison setting, since its order and
    // Find depend on those settings.
    if (sorted_) SortItems(items_);
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive == caseSensitive_) return;
    caseSensitive_ = caseSensitive;
    Resort();
}

void TStringList::SetUseLocale(bool useLocale) {
    if (useLocale == useLocale_) return;
    useLocale_ = useLocale;
    Resort();
}

void TStringList::SetLocale(LCID locale) {
    if (locale == locale_) return;
    locale_ = locale;
    Resort();
}

intptr_t TStringList::GetData(int32_t index, bool& isNumber) const {
    CheckIndex(index);
    const TStringItem& item = items_[static_cast<size_t>(index)];
    isNumber = item.IsNumber;
    return item.Data;
}

void TStringList::PutData(int32_t index, intptr_t data, bool isNumber) {
    CheckIndex(index);
    TStringItem& item = items_[static_cast<size_t>(index)];
    item.Data = data;
    item.IsNumber = isNumber;
}

void TStringList::InsertItem(int32_t index, TStringItem item) {
    // Inserting at a chosen place is refused on a sorted list. index may equal Count, which
    // appends.
    CheckNotSorted();
    if (index < 0 || index > Count()) IndexError(index);
    items_.insert(items_.begin() + index, std::move(item));
}

int32_t TStringList::AddItem(TStringItem item) {
    int32_t index = Count();
    // In a sorted list the item goes where Find places it, before any equal items. In an unsorted
    // list it goes at the end.
    if (sorted_ && Find(item.String, index)) {
        // dupIgnore answers the index of the item already there and stores nothing.
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) Error(kDuplicateString, 0);
    }
    items_.insert(items_.begin() + index, std::move(item));
    return index;
}

void TStringList::AddItems(std::vector<TStringItem>&& items) {
    if (items.empty()) return;
    // Unsorted lists take the new items in one move, or take over the whole vector when the list
    // is empty.
    if (!sorted_) {
        if (items_.empty()) {
            items_ = std::move(items);
        } else {
            items_.reserve(items_.size() + items.size());
            std::move(items.begin(), items.end(), std::back_inserter(items_));
        }
        return;
    }
    // A single item needs no merge, so AddItem places it.
    if (items.size() == 1) {
        AddItem(std::move(items.front()));
        return;
    }
    // Sort the new items, settle their duplicates among themselves, then
    // merge them into the list; the list changes only at the end.
    SortItems(items);
    if (duplicates_ != dupAccept) {
        // Among the new items only the first of each run of equal texts is kept: [b, a, b] sorts
        // to [a, b, b] and keeps [a, b]. Under dupError the first repeat throws before the list
        // changes.
        size_t kept = 1;
        for (size_t i = 1; i < items.size(); ++i) {
            if (CompareStrings(items[kept - 1].String, items[i].String) == 0) {
                if (duplicates_ == dupError) Error(kDuplicateString, 0);
                continue;
            }
            if (kept != i) items[kept] = std::move(items[i]);
            ++kept;
        }
        items.resize(kept);
    }
    // An empty list simply takes the sorted new items.
    if (items_.empty()) {
        items_ = std::move(items);
        return;
    }
    // First the order of the merge, from comparisons alone (a duplicate that
    // must raise is found before anything moves), then the moves.
    enum Step : uint8_t { kOld, kNew, kSkip };
    std::vector<Step> steps;
    steps.reserve(items_.size() + items.size());
    size_t a = 0, b = 0;
    // With old [a, c] and new [b, c] under dupIgnore, the steps are Old, New, Skip, and the tail
    // adds the old c, giving [a, b, c]. Under dupAccept an equal pair takes the old item first (c
    // <= 0), so new items follow equal old ones.
    while (a < items_.size() && b < items.size()) {
        const int32_t c = CompareStrings(items_[a].String, items[b].String);
        if (c == 0 && duplicates_ != dupAccept) {
            if (duplicates_ == dupError) Error(kDuplicateString, 0);
            steps.push_back(kSkip);  // ignored: the new item is not stored
            ++b;
        } else if (c <= 0) {
            steps.push_back(kOld);
            ++a;
        } else {
            steps.push_back(kNew);
            ++b;
        }
    }
    std::vector<TStringItem> merged;
    merged.reserve(items_.size() + items.size());
    a = b = 0;
    for (Step step : steps) {
        if (step == kOld)
            merged.push_back(std::move(items_[a++]));
        else if (step == kNew)
            merged.push_back(std::move(items[b++]));
        else
            ++b;
    }
    // The items the comparisons never reached are appended; only one of the two vectors can have
    // any left.
    for (; a < items_.size(); ++a) merged.push_back(std::move(items_[a]));
    for (; b < items.size(); ++b) merged.push_back(std::move(items[b]));
    items_.swap(merged);
}

}  // namespace cv
