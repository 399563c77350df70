/*
 * Reads and writes the list types declared in the header, and keeps the extra-font list's ordering
 * state. Before taking anything, each stream reader checks the stored count against the bytes the
 * stream has left, through CountFits with a least size per item, so a damaged count is refused
 * before any allocation. TSectionStartsList wraps its stream form in a file head checked for the
 * running tool, and saves through a temporary file. TExtraFontList keeps a `sorted` flag up to
 * date through AddOne and SetAFontFrec, and IndexOfStart uses it to stop early. It sorts by
 * DoADoubleSort, which calls SetBase on a base item and then Compare against the other items.
 */
#include "runtime/lists/wdef_lists.h"

#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/stored_file_head.h"

namespace cv {

namespace {

// Raises EReadError with the reader's name and the refused count appended to the file-read error
// text; XReadFromStream uses it because that reader answers true on every path it returns from.
[[noreturn]] void RaiseCountError(const char16_t* reader, int64_t count) {
    throw EReadError(Format(GeneralRuntime1Const::CVFileReadError,
                            {std::u16string(reader) + u" " + IntToStr(count)}));
}

// Least bytes per item, passed to CountFits, so a count of n items is refused unless at least n
// times this many bytes remain.
constexpr int64_t kStoredStringLeast = 4;  // the count of an empty stored string
constexpr int64_t kShortStringLeast = 1;   // the length byte
// An int32 start plus an empty stored string makes 8 bytes, so 100 sections need at least 800
// bytes left.
constexpr int64_t kSectionLeast = 4 + kStoredStringLeast;
// The old and current record sizes; XReadFromStream reads one or the other for every record,
// chosen by the layout version.
constexpr int64_t kOldExtraFontBytes = sizeof(TExtraFontRecOld);
constexpr int64_t kExtraFontBytes = sizeof(TExtraFontRec);

}  // namespace

// ===================== TMyStreamableStringlist =====================

bool TMyStreamableStringlist::ReadFromStream(TStream& stream) {
    // The list is cleared first, so every answer, true or false, leaves only what this read
    // appended.
    Clear();
    try {
        int32_t count;
        // A short read of the count answers false with the list empty.
        if (!ReadExactly(stream, &count, sizeof count)) return false;
        // Negative: UTF-16 strings; the smallest int32 has no positive form.
        const bool wide = count < 0;
        // Negating the smallest int32 would overflow, so that count is refused.
        if (count == std::numeric_limits<int32_t>::min()) return false;
        const int32_t n = wide ? -count : count;
        // Example: a stored count of -3 gives n = 3 wide strings, refused unless at least 12 bytes
        // remain; a count of 3 needs 3 bytes, one length byte per short string.
        if (!stream.CountFits(n, wide ? kStoredStringLeast : kShortStringLeast)) return false;
        for (int32_t i = 0; i < n; ++i) {
            MyYieldProcess();
            // Short strings are decoded from 8-bit text; wide ones are read as stored strings.
            Add(wide ? ReadAString(stream) : DecodeAnsiText(ReadShortString(stream), 0));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TMyStreamableStringlist::SaveToStream(TStream& stream) {
    try {
        const int32_t n = Count();
        // The count is written negated to mark the UTF-16 form, so 3 strings give -3. An empty
        // list writes 0, which reads back as zero short strings, the same empty list.
        const int32_t count = -n;
        if (!WriteExactly(stream, &count, sizeof count)) return false;
        for (int32_t i = 0; i < n; ++i) {
            MyYieldProcess();
            if (!WriteAString(stream, Get(i))) return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ===================== TSectionStartsList =====================

TSectionTagRec TSectionStartsList::GetASection(int32_t index) const {
    // HolderAt answers nullptr for a negative or too large index, which selects the fallback
    // record.
    if (const TSectionStartHolder* h = HolderAt(index)) return h->data;
    return {-1, {}};
}

bool TSectionStartsList::ReadFromStream(TStream& stream) {
    int32_t count;
    if (!ReadExactly(stream, &count, sizeof count)) return false;
    // A count of zero or below answers true with nothing appended.
    if (count <= 0) return true;  // a negative count stands for no sections
    // Refused, with nothing appended, unless count times 8 bytes remain.
    if (!stream.CountFits(count, kSectionLeast)) return false;
    for (int32_t i = 0; i < count; ++i) {
        TSectionTagRec rec;
        if (!ReadExactly(stream, &rec.start_byte_position, sizeof rec.start_byte_position)) return false;
        rec.w = ReadAString(stream);
        // Each section is appended as soon as it is read, and there is no try block here. A later
        // short read, or a ReadAString that raises, therefore leaves the earlier sections in the
        // list.
        Add(new TSectionStartHolder(std::move(rec)));
    }
    return true;
}

bool TSectionStartsList::SaveToStream(TStream& stream) const {
    const int32_t count = Count();
    // Written as a plain count, unlike the string list's negated one.
    if (!WriteExactly(stream, &count, sizeof count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        const TSectionTagRec& rec = HolderAt(i)->data;
        if (!WriteExactly(stream, &rec.start_byte_position, sizeof rec.start_byte_position) ||
            !WriteAString(stream, rec.w))
            return false;
    }
    return true;
}

bool TSectionStartsList::ReadFromFile(const std::u16string& name) {
    TFileStream file(name, fmOpenRead | fmShareDenyNone);
    TCheckSignature head;
    // The head is checked before the list is read; a wrong head answers false with nothing
    // appended.
    if (!DiskSignatureISOKForToolAndList(head, current_tool_var, lt_sections_list, file, reading))
        return false;
    return ReadFromStream(file);
}

bool TSectionStartsList::SaveToFile(const std::u16string& name) const {
    return SaveThroughTemporaryFile(name, [this](TStream& file) {
        TCheckSignature head;
        // && stops after a failing head check, so no list is written into the temporary file.
        return DiskSignatureISOKForToolAndList(head, current_tool_var, lt_sections_list, file, writing) &&
               SaveToStream(file);
    });
}

TSectionStartInfo TSectionStartsList::SectionFromBytePosition(int32_t first_index,
                                                              int32_t byte_position) const {
    TSectionStartInfo result;
    const TSectionStartHolder* best = nullptr;
    // A negative first index starts at 0. Every item from there on is scanned, so the list need
    // not be sorted.
    for (int32_t i = first_index < 0 ? 0 : first_index; i < Count(); ++i) {
        const TSectionStartHolder* h = HolderAt(i);
        if (h->data.start_byte_position > byte_position) continue;
        // Using >= lets a later item with an equal start replace an earlier one. Example: starts
        // 0, 100, 100, 250 and position 120 give index 2.
        if (!best || h->data.start_byte_position >= best->data.start_byte_position) {
            best = h;
            result.section_number = i;
        }
    }
    if (best) result.section = best->data.w;
    return result;
}

int32_t TSectionStartsList::SortSectionTags(void* a, void* b) {
    const int32_t x = static_cast<const TSectionStartHolder*>(a)->data.start_byte_position;
    const int32_t y = static_cast<const TSectionStartHolder*>(b)->data.start_byte_position;
    // The two comparisons avoid the overflow that x - y could give: x 5 and y 9 give 0 - 1 = -1.
    return (x > y) - (x < y);
}

// ===================== TExtraFontList =====================

void TExtraFontList::Clear() {
    T3SortNonYieldingList::Clear();
    // An emptied list no longer counts as sorted.
    sorted = false;
}

void TExtraFontList::NoteTypefaces(const TExtraFontRec& rec) {
    // Only ever sets the flag; in this file only XReadFromStream clears it.
    if (!rec.default_typeface.Empty() || !rec.highlight_typeface.Empty()) insert_space_between_words = true;
}

bool TExtraFontList::FitsStartOrder(int32_t index, int32_t start) const {
    const auto in_order = [this](int32_t a, int32_t b) {
        // When fAscending at the first sort level is false the order is increasing (a <= b),
        // otherwise it is decreasing; IndexOfStart reads the flag the same way.
        return fAscending[sort_first_sort] ? a >= b : a <= b;
    };
    // Only the direct neighbours are compared. For AddOne the index is Count(), so the last item
    // is the one before and nothing comes after; at index 0 nothing comes before.
    const TExtraFontHolder* before = HolderAt(index - 1);
    const TExtraFontHolder* after = HolderAt(index + 1);
    return (!before || in_order(before->fData.basics.switch_on_at_char, start)) &&
           (!after || in_order(start, after->fData.basics.switch_on_at_char));
}

void TExtraFontList::AddOne(const TExtraFontRec& rec) {
    NoteTypefaces(rec);
    // Checked only while the list is sorted; AddOne never sets the flag back.
    if (sorted && !FitsStartOrder(Count(), rec.basics.switch_on_at_char)) sorted = false;
    Add(new TExtraFontHolder(rec));
}

void TExtraFontList::Delete(int32_t index) {
    // The unsigned compare refuses negative indexes and those at or past Count() in one test.
    // TList::Delete then notifies the owner, which frees the holder.
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(Count())) TList::Delete(index);
}

TExtraFontRec TExtraFontList::GetAFontFrec(int32_t index) const {
    if (const TExtraFontHolder* h = HolderAt(index)) return h->fData;
    return {};
}

void TExtraFontList::SetAFontFrec(int32_t index, const TExtraFontRec& rec) {
    if (TExtraFontHolder* h = HolderAt(index)) {
        // The order is checked against the neighbours before the record is replaced.
        if (sorted && !FitsStartOrder(index, rec.basics.switch_on_at_char)) sorted = false;
        h->fData = rec;
        NoteTypefaces(rec);
    }
}

int32_t TExtraFontList::IndexOfStart(int32_t start) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const TExtraFontHolder* h = HolderAt(i);
        if (!h) continue;
        const int32_t on = h->fData.basics.switch_on_at_char;
        if (on == start) return i;
        // On an increasing sorted list, a larger start means no later item can match. Example:
        // starts 3, 7, 12 searched for 5 stop at 7 and answer -1.
        if (sorted && !fAscending[sort_first_sort] && on > start) return -1;
    }
    return -1;
}

int32_t TExtraFontList::IndexOfStartAndEnd(int32_t low, int32_t high) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const TExtraFontHolder* h = HolderAt(i);
        if (!h) continue;
        const int32_t on = h->fData.basics.switch_on_at_char;
        const int32_t off = h->fData.basics.switch_off_at_char;
        // A negative switch_off_at_char passes as long as the start is in range. Example with low
        // 10 and high 20: on 12, off -1 matches; on 12, off 25 does not.
        if (on >= low && on <= high && (off < 0 || (off >= low && off <= high))) return i;
    }
    return -1;
}

bool TExtraFontList::XReadFromStream(TStream& stream, int32_t stream_version) {
    int32_t count = stream.ReadValue<int32_t>();
    int32_t version = 0;
    // Streams before version 20 have no layout-version field, so version stays 0 and the count is
    // taken as it stands.
    if (stream_version >= 20) {
        if (count == std::numeric_limits<int32_t>::min()) RaiseCountError(u"XReadFromStream", count);
        // The sign is dropped only after the smallest int32 has been refused, because negating it
        // overflows.
        if (count < 0) count = -count;
        version = stream.ReadValue<int32_t>();
    }
    // Version 0 selects the 28-byte layout; any other value, a negative one included, selects the
    // 72-byte layout.
    const int64_t record_bytes = version == 0 ? kOldExtraFontBytes : kExtraFontBytes;
    // Example: count 10 with version 3 is refused unless 720 bytes remain.
    if (!stream.CountFits(count, record_bytes)) RaiseCountError(u"XReadFromStream", count);
    // The version and the flag are set before the records are read, so they hold these values even
    // if a read below raises.
    fEFVersion = version;
    insert_space_between_words = false;
    // Every record is read before any is added, so a failing stream adds none.
    std::vector<TExtraFontRec> records(static_cast<size_t>(count));
    for (TExtraFontRec& rec : records) {
        stream.ReadBuffer(&rec, record_bytes);
        // Layouts below 3 keep a single typeface set, which is copied into both the default and
        // the highlight fields.
        if (version < 3) {
            rec.default_typeface = rec.basics.spare_typefaces;
            rec.highlight_typeface = rec.basics.spare_typefaces;
        }
    }
    // Appending through AddOne updates insert_space_between_words and the sorted flag.
    for (const TExtraFontRec& rec : records) AddOne(rec);
    return true;
}

bool TExtraFontList::XSaveToStream(TStream& stream, int32_t /*stream_version*/) {
    // Raised to 3 so that a reader takes the typeface fields as written and does not copy
    // spare_typefaces over them.
    if (fEFVersion < 3) fEFVersion = 3;
    // Written positive; a reader of stream version 20 or more takes it as it stands.
    stream.WriteValue<int32_t>(Count());
    stream.WriteValue<int32_t>(fEFVersion);
    for (int32_t i = 0; i < Count(); ++i) {
        const TExtraFontHolder* h = HolderAt(i);
        // A missing holder is written as a zeroed record, so the records written match the count.
        const TExtraFontRec rec = h ? h->fData : TExtraFontRec{};
        stream.WriteValue(rec);
    }
    return true;
}

void TExtraFontList::SortOnStartpoints() {
    DoADoubleSort(TCompareFunctOfObjectRef::Of<&TExtraFontList::Compare>(this), 0, 1);
}

void TExtraFontList::SetBase(const void* item, int32_t /*key*/) {
    const TExtraFontRec& rec = static_cast<const TExtraFontHolder*>(item)->fData;
    // The field is chosen once per base item from the level the sort is doing, so Compare must
    // follow a SetBase at the same level.
    base_on_start_ = current_sort_rec.current_sort_doing == sort_first_sort;
    base_int = base_on_start_ ? rec.basics.switch_on_at_char : static_cast<int32_t>(rec.applies_to);
}

int32_t TExtraFontList::Compare(const void* item) const {
    const TExtraFontRec& rec = static_cast<const TExtraFontHolder*>(item)->fData;
    const int32_t v = base_on_start_ ? rec.basics.switch_on_at_char : static_cast<int32_t>(rec.applies_to);
    // The same -1, 0 or 1 form as SortSectionTags, with the base value compared against the
    // item's.
    return (base_int > v) - (base_int < v);
}

// ===================== TFixedLangDetailsList =====================

fixed_lang_details_rec32 TFixedLangDetailsList::GetALang(int32_t index) const {
    // An index outside the list answers a value-initialised record.
    if (const TFixedLangDetailsHolder* h = HolderAt(index)) return h->data;
    return {};
}

void TFixedLangDetailsList::SetALang(int32_t index, const fixed_lang_details_rec32& rec) {
    // An index outside the list changes nothing.
    if (TFixedLangDetailsHolder* h = HolderAt(index)) h->data = rec;
}

}  // namespace cv
