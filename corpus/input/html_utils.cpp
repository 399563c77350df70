/*
 * Reads user list files, either UTF-16 with a byte-order mark or bytes in a code page, and splits
 * them into trimmed entries at commas and line ends, skipping comments that start with ";".
 * TSimpleUserTextFileReader passes each entry to AddIfFormatOK. TEntityRecList parses "&name
 * value" entries into owned records and tracks the longest name. DecodeHtmlEntities rewrites a
 * UTF-16 buffer in place, replacing numeric references and listed names with their characters. The
 * one-argument forms use the global EntityList, which initialization fills with three defaults and
 * finalization frees.
 */
#include "corpus/input/html_utils.h"

#include <algorithm>
#include <limits>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/logging_utilities.h"

namespace cv {

TEntityRecList* EntityList = nullptr;

namespace {

// User texts are read whole; a list file this large is not a user's list.
constexpr int64_t kMaxUserTextBytes = int64_t{1} << 30;

// Entry separators are NUL, LF, form feed, CR and comma. Wide text also ends entries at vertical
// tab and at the Unicode line and paragraph separators.
template <class Ch>
bool EndsEntry(Ch c) {
    const uint32_t u = static_cast<std::make_unsigned_t<Ch>>(c);
    if constexpr (sizeof(Ch) == 1)
        return u == 0 || u == 10 || u == 12 || u == 13 || u == 44;
    else
        return u == 0 || (u >= 10 && u <= 13) || u == 44 || u == 0x2028 || u == 0x2029;
}

// These are the EndsEntry separators without the comma, so a comment runs to the end of its line,
// commas included.
template <class Ch>
bool EndsLine(Ch c) {
    const uint32_t u = static_cast<std::make_unsigned_t<Ch>>(c);
    if constexpr (sizeof(Ch) == 1)
        return u == 0 || u == 10 || u == 12 || u == 13;
    else
        return u == 0 || (u >= 10 && u <= 13) || u == 0x2028 || u == 0x2029;
}

template <class Ch, class Convert>
void SplitEntries(std::basic_string_view<Ch> text, Convert convert,
                  const std::function<void(const std::u16string&)>& on_entry) {
    // Text after the first NUL is ignored.
    const size_t zero = text.find(Ch(0));
    const size_t n = zero == std::basic_string_view<Ch>::npos ? text.size() : zero;
    size_t i = 0;
    while (i < n) {
        const size_t start = i;
        while (i < n && !EndsEntry(text[i])) ++i;
        // The comment test is made on the trimmed entry. For example, " a, ;x,y\r\nb" gives "a";
        // then ";x" skips ",y" to the line end; then "b" is given.
        const std::u16string entry = Trim(convert(text.substr(start, i - start)));
        if (!entry.empty()) {
            if (entry[0] == u';') {
                while (i < n && !EndsLine(text[i])) ++i;
            } else {
                on_entry(entry);
            }
        }
        if (i < n) {
            const Ch end = text[i++];
            // A CR LF pair is consumed as a single end.
            if (end == Ch(13) && i < n && text[i] == Ch(10)) ++i;
        }
    }
}

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int32_t HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// The caller ensures that a holds at least b.size() units.
bool SameNameAscii(const char16_t* a, const std::u16string& b) {
    for (size_t i = 0; i < b.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// A code point that can stand in a text: not 0, not a surrogate, not beyond Unicode.
bool IsWritableCodePoint(int64_t value) {
    return value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Numbers stop growing here: enough to tell that they are beyond Unicode.
constexpr uint32_t kNumberCap = 0x110000;

}  // namespace

// ===================== user text files =====================

bool ReadUserText(TStream& stream, TUserText& text) {
    // Cleared first, so a false return leaves an empty, non-wide text.
    text.wide = false;
    text.wide_text.clear();
    text.bytes.clear();
    const int64_t left = stream.Size() - stream.Position();
    // Fewer than two bytes cannot be told apart from a mark and count as nothing read.
    if (left < 2) return false;
    if (left > kMaxUserTextBytes) throw EReadError(u"file read error : user text too large");
    uint16_t mark = 0;
    stream.ReadBuffer(&mark, 2);
    // Either mark makes the text UTF-16. 0xFFFE means its byte order is the reverse of the host's,
    // so each unit is swapped below.
    if (mark == 0xFEFF || mark == 0xFFFE) {
        text.wide = true;
        // An odd trailing byte is dropped by the division.
        text.wide_text.resize(static_cast<size_t>((left - 2) / 2));
        stream.ReadBuffer(text.wide_text.data(), static_cast<int64_t>(text.wide_text.size()) * 2);
        if (mark == 0xFFFE)
            for (char16_t& c : text.wide_text) c = char16_t((c >> 8) | (c << 8));
    } else {
        // With no mark, the two bytes belong to the text, so the stream steps back and all `left`
        // bytes are read.
        stream.Seek(-2, soCurrent);
        text.bytes.resize(static_cast<size_t>(left));
        stream.ReadBuffer(text.bytes.data(), left);
    }
    return true;
}

void ForEachUserTextEntry(std::u16string_view text,
                          const std::function<void(const std::u16string&)>& on_entry) {
    SplitEntries<char16_t>(text, [](std::u16string_view s) { return s; }, on_entry);
}

void ForEachUserTextEntry(std::string_view bytes, uint32_t code_page,
                          const std::function<void(const std::u16string&)>& on_entry) {
    SplitEntries<char>(
        bytes, [code_page](std::string_view s) { return AnsiToString(s, code_page); }, on_entry);
}

void ForEachUserTextEntry(const TUserText& text, uint32_t code_page,
                          const std::function<void(const std::u16string&)>& on_entry) {
    if (text.wide)
        ForEachUserTextEntry(std::u16string_view(text.wide_text), on_entry);
    else
        ForEachUserTextEntry(std::string_view(text.bytes), code_page, on_entry);
}

bool TSimpleUserTextFileReader::LoadedFromFile(const std::u16string& AFilename) {
    if (!DriveAndFileExist(AFilename)) return false;
    try {
        TFileStream stream(AFilename, fmOpenRead | fmShareDenyNone);
        return LoadedFromStream(stream);
    } catch (const Exception&) {
        return false;
    }
}

bool TSimpleUserTextFileReader::LoadedFromStream(TStream& Stream) {
    TUserText text;
    if (!ReadUserText(Stream, text)) return false;
    // Bytes without a mark are read in the system ANSI code page.
    ForEachUserTextEntry(text, CP_ACP, [this](const std::u16string& entry) { AddIfFormatOK(entry); });
    return true;
}

// ===================== the entity list =====================

TEntityRecHolder::TEntityRecHolder(const TEntity_rec& record) : data(record) {
    // len is the name's length in UTF-16 units, which DecodeHtmlEntities compares when it matches
    // names.
    data.len = static_cast<int32_t>(data.human.size());
}

TEntityRecList::~TEntityRecList() { TEntityRecList::Clear(); }

void TEntityRecList::Clear() {
    // The list owns its holders, so each is deleted before TList drops the pointers. longest_ is
    // reset so names from an earlier load no longer widen the search.
    for (int32_t i = 0; i < Count(); ++i) delete static_cast<TEntityRecHolder*>(Get(i));
    TList::Clear();
    longest_ = 0;
}

bool TEntityRecList::LoadedFromFile(const std::u16string& AFilename) {
    // Clearing first makes a load replace the list; when the file is missing, the list is left
    // empty.
    Clear();
    return TSimpleUserTextFileReader::LoadedFromFile(AFilename);
}

void TEntityRecList::LoadUpDefaults() {
    for (const char16_t* line : {u"&gt; 62", u"&lt; 60", u"&ast; 42"}) AddIfFormatOK(line);
}

bool TEntityRecList::AddIfFormatOK(const std::u16string& entry) {
    // The name must start with "&". It is separated from the value by the first tab or, when there
    // is none, by the first space.
    if (entry.empty() || entry[0] != u'&') return false;
    size_t split = entry.find(u'\t');
    if (split == std::u16string::npos || split == 0) split = entry.find(u' ');
    if (split == std::u16string::npos || split == 0) return false;

    TEntity_rec rec;
    rec.human = entry.substr(0, split);
    // The value is either a decimal number, optionally signed, or a literal character whose code
    // point is taken. "&gt; 62" gives 62, "&x; -5" gives -5, and an empty rest keeps TEntity_rec's
    // default char_num.
    const std::u16string rest = Trim(std::u16string_view(entry).substr(split + 1));
    size_t digits_from = (!rest.empty() && (rest[0] == u'-' || rest[0] == u'+')) ? 1 : 0;
    const bool number = rest.size() > digits_from &&
                        std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(digits_from),
                                    rest.end(), IsAsciiDigit);
    if (number) {
        int64_t value = 0;
        for (size_t i = digits_from; i < rest.size(); ++i)
            value = std::min<int64_t>(value * 10 + (rest[i] - u'0'),
                                      int64_t{std::numeric_limits<int32_t>::max()} + 1);
        if (rest[0] == u'-') value = -value;
        rec.char_num = static_cast<int32_t>(std::clamp<int64_t>(
            value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    } else if (!rest.empty()) {
        const char16_t first = rest[0];
        // A high surrogate followed by a low one is combined into one code point: D83D DE00 gives
        // 0x1F600.
        if (first >= 0xD800 && first <= 0xDBFF && rest.size() > 1 && rest[1] >= 0xDC00 &&
            rest[1] <= 0xDFFF)
            rec.char_num = 0x10000 + ((first - 0xD800) << 10) + (rest[1] - 0xDC00);
        else
            rec.char_num = first;
    }
    auto* holder = new TEntityRecHolder(rec);
    Add(holder);
    // longest_ bounds how far DecodeHtmlEntities scans for a name.
    longest_ = std::max(longest_, holder->data.len);
    return true;
}

const TEntityRecHolder* TEntityRecList::Holder(int32_t i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return static_cast<const TEntityRecHolder*>(Get(i));
}

int32_t DecodeHtmlEntities(char16_t* buffer, int32_t count, const TEntityRecList& list) {
    if (!buffer || count <= 0) return 0;
    const auto n = static_cast<size_t>(count);
    // Unit k, or 0 past the units (which no rule reads as part of an entity).
    const auto unit = [buffer, n](size_t k) { return k < n ? buffer[k] : char16_t{0}; };
    const size_t longest = static_cast<size_t>(list.LongestHuman());
    // r reads and w writes in the same buffer. A replacement never writes more units than it
    // consumes (checked below), so w stays at or behind r.
    size_t r = 0, w = 0;
    while (r < n) {
        const char16_t c = buffer[r];
        // An "&" in the last unit cannot start a reference and is copied.
        if (c != u'&' || r + 1 >= n) {
            buffer[w++] = c;
            ++r;
            continue;
        }
        int64_t value = 0;
        size_t consumed = 0;
        // This is the numeric form, "&#65;" or "&#x41;", with the ";" optional. With no digits at
        // all the value is 0, which is rejected below.
        if (buffer[r + 1] == u'#') {
            size_t k = r + 2;
            uint32_t number = 0;
            if (unit(k) == u'x' || unit(k) == u'X') {
                ++k;
                for (int32_t d; (d = HexValue(unit(k))) >= 0; ++k)
                    number = std::min<uint32_t>(number * 16 + static_cast<uint32_t>(d), kNumberCap);
            } else {
                for (; IsAsciiDigit(unit(k)); ++k)
                    number = std::min<uint32_t>(number * 10 + (unit(k) - u'0'), kNumberCap);
            }
            if (unit(k) == u';') ++k;
            value = number;
            // consumed counts from the "&", so "&#65;" consumes 5 units and yields "A".
            consumed = k - r;
        } else if (longest > 0) {
            // The name runs to the first blank or ";" (included) or to the end
            // of the units; only names that fit the longest entity are sought.
            const size_t stop = r + longest;
            size_t k = r + 1;
            while (k < stop && k < n && buffer[k] != u' ' && buffer[k] != u';') ++k;
            size_t name_len = 0;
            // The delimiter is counted in the name. With the defaults the longest name is 5 units
            // ("&ast;"), so "&lt;x" gives the 4-unit name "&lt;". A name still running at
            // r+longest gives length 0 and no search. A name that reaches the end of the units is
            // taken without a delimiter.
            if (k < stop && k < n)
                name_len = k - r + 1;
            else if (k >= n)
                name_len = k - r;
            if (name_len > 0) {
                for (int32_t i = 0; i < list.Count(); ++i) {
                    const TEntity_rec& e = list.Holder(i)->data;
                    // Matching ignores ASCII case, so "&GT;" decodes like "&gt;", and the first
                    // listed match wins.
                    if (e.human.size() == name_len && SameNameAscii(buffer + r, e.human)) {
                        value = e.char_num;
                        consumed = name_len;
                        break;
                    }
                }
            }
        }
        // The reference is replaced only when it is a writable code point and it used at least as
        // many units as the replacement needs (two for a surrogate pair). Otherwise the "&" is
        // copied and scanning resumes right after it.
        if (IsWritableCodePoint(value) && consumed >= (value > 0xFFFF ? 2u : 1u)) {
            if (value <= 0xFFFF) {
                buffer[w++] = static_cast<char16_t>(value);
            } else {
                // The value is encoded as a UTF-16 surrogate pair, so 0x1F600 gives D83D DE00.
                const uint32_t v = static_cast<uint32_t>(value) - 0x10000;
                buffer[w++] = static_cast<char16_t>(0xD800 + (v >> 10));
                buffer[w++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            }
            r += consumed;
        } else {
            buffer[w++] = u'&';
            ++r;
        }
    }
    // The text is terminated here only when it shrank; at full length nothing is written past
    // count.
    if (w < n) buffer[w] = 0;
    return static_cast<int32_t>(w);
}

int32_t DecodeHtmlEntities(char16_t* buffer, const TEntityRecList& list) {
    if (!buffer) return 0;
    const size_t n = std::char_traits<char16_t>::length(buffer);
    const int32_t w = DecodeHtmlEntities(buffer, static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)), list);
    // w is at most the string length, so this lands on or before the old terminator.
    buffer[w] = 0;
    return w;
}

int32_t DecodeHtmlEntities(char16_t* buffer, int32_t count) {
    // Without EntityList an empty list is used, which matches no name, so only numeric references
    // decode.
    static const TEntityRecList empty;
    return DecodeHtmlEntities(buffer, count, EntityList ? *EntityList : empty);
}

int32_t DecodeHtmlEntities(char16_t* buffer) {
    static const TEntityRecList empty;
    return DecodeHtmlEntities(buffer, EntityList ? *EntityList : empty);
}

void html_utils_initialization() {
    // Deleting first lets a repeated initialization replace the list without keeping two.
    delete EntityList;
    EntityList = new TEntityRecList();
    EntityList->LoadUpDefaults();
}

void html_utils_finalization() {
    delete EntityList;
    // With the pointer null, later one-argument DecodeHtmlEntities calls use the empty list.
    EntityList = nullptr;
    if (keeping_log) AddToLogFile(u"quit html_utils");
}

}  // namespace cv
