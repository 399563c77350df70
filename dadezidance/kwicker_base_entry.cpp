/*
 * Holds one line of a dadezidance list: its 224-byte stored record, its text, its optional lists,
 * and how it is read from and written to the list's stream. The stored record is split into a
 * gap-free in-memory record plus reserved bytes on reading, and rebuilt from them on writing. A
 * line built from kept text holds only a slice of units in conc_line and rebuilds its whole text
 * on demand in numbered WholeLineUnits slots; MakeWhole turns it into an ordinary line that owns
 * its whole string in the list's arena. The entry class answers the list's columns, the duplicate
 * test and its hash, Unicode conversion and the mean word rank from that record. The unit-end
 * routines share file-wide state (the list being filled, and a pending mark, start index and open
 * units per kind), which InstallKwickerUnitEndProcs must set before the search kernel calls the
 * end procedures.
 */
#include "dadezidance/kwicker_base_entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dadezidance/convert_old_record_types_kwicker.h"
#include "dadezidance/kwicker_links.h"
#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/search/bare_assemb3.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

// ORs every reserved byte together, so one nonzero byte anywhere, or a nonzero spare_pointer,
// makes the line keep its reserved bytes.
bool TKwickerEntryRecReserved::Any() const {
    uint8_t all = spare_percent_of_file | spareB;
    for (uint8_t b : spare) all |= b;
    for (uint8_t b : padding) all |= b;
    return all != 0 || spare_pointer != 0;
}

namespace {

// The fields the stored record and the in-memory one share (the same names
// in both), from `from` into `to`.
template <class To, class From>
void CopySharedFields(To& to, const From& from) {
    // The two records are packed differently (1-byte against 4-byte packing, in a different field
    // order), so each field is copied by name and never with one block copy.
    to.byte_size_of_file = from.byte_size_of_file;
    to.textfile_date = from.textfile_date;
    to.extras = from.extras;
    to.byte_position = from.byte_position;
    to.hit_characters = from.hit_characters;
    to.word_num = from.word_num;
    to.filename_num_original = from.filename_num_original;
    to.sw_number = from.sw_number;
    to.dadezidance_line_mean_word_rank = from.dadezidance_line_mean_word_rank;
    to.tag_context_distance_from_SW = from.tag_context_distance_from_SW;
    to.merge_num = from.merge_num;
    to.conc_line_chars = from.conc_line_chars;
    to.percent_of_file = from.percent_of_file;
    to.midpoint = from.midpoint;
    to.sw_starts = from.sw_starts;
    to.sw_finishes = from.sw_finishes;
    to.has_percent = from.has_percent;
    to.ColouringTag_at_centre_word = from.ColouringTag_at_centre_word;
    to.showing_empty_tag_by_SW = from.showing_empty_tag_by_SW;
    to.sw_contains_a_tag = from.sw_contains_a_tag;
    to.ExtraKwickerEntryDatNum = from.ExtraKwickerEntryDatNum;
    to.tag_context_sort_Ptrpos = from.tag_context_sort_Ptrpos;
    // The sort-position arrays have the same element type in both records; the assertion stops the
    // memcpy below from running past either array if one of them is resized.
    static_assert(sizeof to.fixed_sort_positions == sizeof from.fixed_sort_positions);
    std::memcpy(to.fixed_sort_positions, from.fixed_sort_positions, sizeof to.fixed_sort_positions);
}

// The reserved bytes, between the stored record and what a line keeps of them.
template <class To, class From>
void CopyReservedBytes(To& to, const From& from) {
    // spare and padding are copied by their size in the destination; both structs declare them
    // with the same lengths.
    to.spare_percent_of_file = from.spare_percent_of_file;
    to.spareB = from.spareB;
    to.spare_pointer = from.spare_pointer;
    std::memcpy(to.spare, from.spare, sizeof to.spare);
    std::memcpy(to.padding, from.padding, sizeof to.padding);
}

}  // namespace

// The sentinel is not carried over, because the held record has no field for it; a reader that
// needs it must check the stored record before this call.
void KwickerRecFromStored(const TKwickerEntryRecBase& stored, TKwickerEntryRecHeld& rec,
                          TKwickerEntryRecReserved& reserved) {
    CopySharedFields(rec, stored);
    CopyReservedBytes(reserved, stored);
}

void KwickerRecToStored(const TKwickerEntryRecHeld& rec, const TKwickerEntryRecReserved* reserved,
                        TKwickerEntryRecBase& stored) {
    // The stored record is zeroed first, so with a null reserved every reserved byte and
    // spare_pointer is written as zero rather than left as stale data.
    stored = TKwickerEntryRecBase{};
    stored.sentinel = kKwickerSentinel;
    CopySharedFields(stored, rec);
    if (reserved) CopyReservedBytes(stored, *reserved);
}

// ---------------------------------------------------------------------------
// The line's lists

TKwickerLineRarities& TKwickerEntryRec::Rare() {
    // The rarities block is made on first use and lives as long as the line; most lines never make
    // it unless they are read from a stream.
    if (!rare) rare = std::make_unique<TKwickerLineRarities>();
    return *rare;
}

TSortInfoRecList& TKwickerEntryRec::MakeContextWords() {
    // Assigning a new unique_ptr destroys any list already there, so each Make call gives an empty
    // list and drops the old items.
    return *(Rare().other_context_words = std::make_unique<TSortInfoRecList>());
}
TTagPositionsList& TKwickerEntryRec::MakeTagPositions() {
    return *(Rare().tag_positions_in_line = std::make_unique<TTagPositionsList>());
}
TSortInfoRecList& TKwickerEntryRec::MakeLeftCollocs() {
    return *(Rare().other_left_collocs = std::make_unique<TSortInfoRecList>());
}
TSortInfoRecList& TKwickerEntryRec::MakeRightCollocs() {
    return *(Rare().other_right_collocs = std::make_unique<TSortInfoRecList>());
}

// ---------------------------------------------------------------------------
// The line's text

namespace {

// Whether the units of a line made from kept text are UTF-16.
bool KeptLineIsWide(const TKwickerEntryRec& r) { return r.line_source->unicode || r.line_decoding != kld_none; }

}  // namespace

// For a line built from kept text, line_length is the whole line's length, even though conc_line
// holds only a slice. For any other line the length is counted in conc_line with the mode's length
// function, and is 0 when there is none.
int32_t TKwickerEntryRec::LineLength(bool unicode) const {
    if (line_source) return line_length;
    return conc_line ? EntryStringFunctions(unicode).LengthFunct(conc_line) : 0;
}

// There are three cases: an ordinary line indexes conc_line directly; a kept-text line whose held
// slice covers [from, to) indexes the slice; any other range rebuilds the whole line. For example,
// with held_from 40 and held_count 100, from 50 and to 60 give an offset of 10 units into
// conc_line.
const void* TKwickerEntryRec::UnitsAt(int32_t from, int32_t to, bool unicode) const {
    if (!conc_line) return nullptr;
    const size_t unit = unicode ? sizeof(char16_t) : 1;
    if (!line_source) return static_cast<const uint8_t*>(conc_line) + static_cast<size_t>(from) * unit;
    if (from >= held_from && to <= held_from + held_count) {
        const size_t at = static_cast<size_t>(from - held_from);
        // A narrow-held slice stores one byte per unit, so `at` is already a byte offset and the
        // bytes are widened to UTF-16 for the caller.
        if (held_narrow)
            return WidenedUnits(static_cast<const uint8_t*>(conc_line) + at, to - from);
        return static_cast<const uint8_t*>(conc_line) + at * unit;
    }
    int32_t length = 0;
    // Slot 1 is kept apart from slot 0 (the WholeLine default) and slots 2 and 3 (Duplicates and
    // ThisListsMainWord), so a range taken here does not overwrite those buffers.
    return static_cast<const uint8_t*>(WholeLineUnits(*this, length, 1)) + static_cast<size_t>(from) * unit;
}

const void* TKwickerEntryRec::WholeLine(int slot) const {
    if (!line_source) return conc_line;
    int32_t length = 0;
    return WholeLineUnits(*this, length, slot);
}

// The whole text, including its terminator (length + 1 units), is copied into the arena before the
// old conc_line is freed. FreeConcLine clears held_in_source, so the ForgetSource call that
// follows leaves the new conc_line in place.
void TKwickerEntryRec::MakeWhole(TEntryStringArena& arena) {
    if (!line_source) return;
    const bool wide = KeptLineIsWide(*this);
    const size_t unit = wide ? sizeof(char16_t) : 1;
    int32_t length = 0;
    const void* whole = WholeLineUnits(*this, length, 0);
    void* s = arena.AllocateForOverwrite((static_cast<size_t>(length) + 1) * unit);
    std::memcpy(s, whole, (static_cast<size_t>(length) + 1) * unit);
    FreeConcLine(arena, wide);
    conc_line = s;
    ForgetSource();
}

void TKwickerEntryRec::ForgetSource() {
    // A conc_line that points into the kept run is not the line's own string, so it is dropped
    // here and never freed. An owned one is left as it is.
    if (held_in_source) conc_line = nullptr;
    line_source = nullptr;
    source_from = line_length = 0;
    source_units = line_pad = held_from = held_count = held_source_at = 0;
    line_code_page = 0;
    line_decoding = kld_none;
    held_in_source = held_narrow = false;
}

void TKwickerEntryRec::FreeConcLine(TEntryStringArena& arena, bool unicode) {
    // Only a string the line owns goes back to the arena; a pointer into the kept run is just
    // cleared.
    if (conc_line && !held_in_source) EntryStringFunctions(unicode).deletefunct(arena, conc_line);
    conc_line = nullptr;
    held_in_source = held_narrow = false;
}

// ---------------------------------------------------------------------------
// The entry

TDadezidanceEntry::TDadezidanceEntry(TCVBaseDataClass* list, bool unicode) : TCVBaseListObject(list, unicode) {}

// The implicit move of TKwickerEntryRec copies the raw conc_line pointer, so the caller's copy is
// nulled here to leave the entry as the text's only owner.
TDadezidanceEntry* TDadezidanceEntry::Create(TCVBaseDataClass* list, TKwickerEntryRec&& rec, bool unicode) {
    auto* e = static_cast<TDadezidanceEntry*>(EntriesClassOf<TDadezidanceEntry>(list, unicode));
    e->fData = std::move(rec);
    rec.conc_line = nullptr;
    return e;
}

TDadezidanceEntry::~TDadezidanceEntry() { FreeTexts(); }

// Without a parent list there is no arena to return the texts to, so nothing is freed.
void TDadezidanceEntry::FreeTexts() {
    if (!Parent) return;
    // A slice held in the source is not owned; it is cleared so that DeleteEntryString does not
    // free memory inside the kept run.
    if (fData.held_in_source) fData.conc_line = nullptr;
    DeleteEntryString(fData.conc_line);
    if (fData.rare) DeleteEntryString(fData.rare->tag_context);
}

// When the list recodes its rows, the line is made whole first and then takes the plain-line
// branch below. Otherwise the held slice is re-cut from the decoded whole line, so that held_from
// and held_count index UTF-16 characters.
void TDadezidanceEntry::ConvertToUnicode(int32_t code_page) {
    if (fData.line_source && ListRecodingRows()) fData.MakeWhole(Parent->EntryStrings());
    if (fData.line_source) {
        // The held units become those of the whole line decoded as a whole
        // line is, at the same places.
        int32_t length = 0;
        const void* bytes = WholeLineUnits(fData, length, 0);
        const std::u16string wide = EntryStringToWide(bytes, false, code_page);
        // Both bounds are held to the decoded text. For example, with a decoded length of 80,
        // held_from 70 and held_count 20 give from 70 and count 10. A negative held_from counts as
        // 0.
        const size_t from = std::min(wide.size(), static_cast<size_t>(std::max<int16_t>(fData.held_from, 0)));
        const size_t count = std::min(wide.size() - from, static_cast<size_t>(std::max<int16_t>(fData.held_count, 0)));
        TEntryString held =
            NewEntryStringFrom(Parent->EntryStrings(), true, std::u16string_view(wide).substr(from, count), code_page);
        if (fData.held_in_source) fData.conc_line = nullptr;
        DeleteEntryString(fData.conc_line);
        fData.conc_line = held;
        fData.held_in_source = fData.held_narrow = false;
        fData.held_from = static_cast<int16_t>(from);
        fData.held_count = static_cast<int16_t>(count);
        fData.line_length = static_cast<int32_t>(wide.size());
        // Later rebuilds of the whole line decode the kept bytes with line_code_page, so they
        // match the slice just stored.
        fData.line_decoding = kld_entry_text;
        fData.line_code_page = static_cast<uint16_t>(code_page);
    } else {
        fData.conc_line = BaseConvertedToUnicode(code_page, fData.conc_line);
    }
    if (fData.rare) fData.rare->tag_context = BaseConvertedToUnicode(code_page, fData.rare->tag_context);
}

namespace {

// Whether n units of a and b from `from` are equal (units of the mode).
bool SameUnits(const void* a, const void* b, int32_t from, int32_t n, bool unicode) {
    // The offset and length are in units of the mode: 2 bytes each for UTF-16, 1 byte otherwise.
    const size_t unit = unicode ? 2 : 1;
    return std::memcmp(static_cast<const uint8_t*>(a) + from * unit, static_cast<const uint8_t*>(b) + from * unit,
                       static_cast<size_t>(n) * unit) == 0;
}

// The window length compared around the midpoint by both Duplicates and DuplicateKey; both must
// use the same value.
constexpr int32_t kDuplicateWindow = 500;

// The name after the last folder separator.
std::u16string BareFileName(const std::u16string& name) {
    // Backslash, slash and colon all count as separators. For example, u"C:\\texts\\a.txt" gives
    // u"a.txt", and a name with no separator comes back unchanged.
    const size_t at = name.find_last_of(u"\\/:");
    return at == std::u16string::npos ? name : name.substr(at + 1);
}

}  // namespace

// Lines with different midpoints are never duplicates. Slots 2 and 3 keep both whole lines alive
// at the same time for the comparison.
bool TDadezidanceEntry::Duplicates(TCVBaseListObject* other, bool unicode) {
    auto* o = dynamic_cast<TDadezidanceEntry*>(other);
    if (!o || o->fData.base.midpoint != fData.base.midpoint) return false;
    const TEntryLengthFunct length = EntryStringFunctions(unicode).LengthFunct;
    const void* a = fData.WholeLine(2);
    const void* b = o->fData.WholeLine(3);
    const int32_t la = length(a), lb = length(b);
    // For example, midpoint 300 gives off 50. If both lines have at least 550 units, units 50 to
    // 549 are compared and the lengths may differ; otherwise the lengths must be equal and the
    // whole lines are compared.
    const int32_t off = std::max(0, fData.base.midpoint - kDuplicateWindow / 2);
    if (la - off >= kDuplicateWindow && lb - off >= kDuplicateWindow)
        return SameUnits(a, b, off, kDuplicateWindow, unicode);
    if (la != lb) return false;
    return la == 0 || SameUnits(a, b, 0, la, unicode);
}

bool TDadezidanceEntry::DuplicateKey(bool unicode, uint64_t& key) {
    // Two lines are compared on the window only when both are long enough
    // for it, and then their lengths may differ; otherwise their lengths are
    // equal, so each line's own length decides which text the key takes.
    const void* a = fData.WholeLine();
    // The key must be equal for any two lines that Duplicates calls equal, because the hash mixes
    // in exactly what that comparison reads.
    const int32_t la = a ? EntryStringFunctions(unicode).LengthFunct(a) : 0;
    const int32_t off = std::max(0, fData.base.midpoint - kDuplicateWindow / 2);
    const bool window = la - off >= kDuplicateWindow;
    const size_t unit = unicode ? 2 : 1;
    const uint8_t* from = a ? static_cast<const uint8_t*>(a) + (window ? off : 0) * unit : nullptr;
    const size_t bytes = static_cast<size_t>(window ? kDuplicateWindow : la) * unit;
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    // The midpoint's four bytes go in low byte first, followed by a flag that keeps a windowed key
    // apart from a whole-line key over the same bytes.
    for (int s = 0; s < 32; s += 8) mix(static_cast<uint8_t>(static_cast<uint32_t>(fData.base.midpoint) >> s));
    mix(window ? 1 : 0);
    for (size_t i = 0; i < bytes; ++i) mix(from[i]);
    key = h;
    return true;
}

// The list keeps the numbers, looked up here by column and then row; a line with no parent list
// gives 0.
float TDadezidanceEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

int32_t TDadezidanceEntry::SourceTextRow() {
    TDadezidanceListLinks* links = LinksOf(Parent);
    if (!links) return -1;
    const int32_t count = links->SourceTextCount();
    // filename_num_original is 1-based. Widening to 64 bits keeps the subtraction of 1 from
    // overflowing when the field holds the most negative int32.
    const int64_t row = static_cast<int64_t>(fData.base.filename_num_original) - 1;
    if (row < 0 || row >= count) return -1;
    // The ordered index comes from the links, and any result outside the list also gives -1.
    const int32_t ordered = links->SourceTextOrderedIndex(fData.base.filename_num_original);
    return ordered >= 0 && ordered < count ? ordered : -1;
}

std::u16string TDadezidanceEntry::GetAWordAsString(int32_t row, int32_t col, bool unicode) {
    switch (col) {
        case 1: return LineText();
        case 2: return GetCategory(2).s;
        case 3: return TagContextText();
        // SourceTextRow returns a row of 0 or more only when the links exist, so links is non-null
        // below.
        case 13: {
            const int32_t r = SourceTextRow();
            if (r < 0) return {};
            TDadezidanceListLinks* links = LinksOf(Parent);
            std::u16string name = links->SourceTextName(r);
            return links->ConcSettings().show_full_filename_path ? name : BareFileName(name);
        }
        default: return TCVBaseListObject::GetAWordAsString(row, col, unicode);
    }
}

void TDadezidanceEntry::SetAWordAsString(int32_t, int32_t col, const std::u16string& word, bool) {
    // Only column 2 can be set; the row and the other columns are ignored.
    if (col == 2) SetCategoryString(word, 2);
}

int32_t TDadezidanceEntry::WordLength(bool unicode) { return fData.LineLength(unicode); }

TEntryString TDadezidanceEntry::ThisListsMainWord() {
    if (!fData.line_source) return fData.conc_line;
    // Two lines may be asked for in turn and compared: each in a slot of its own.
    thread_local int next = 0;
    next ^= 1;
    return const_cast<void*>(fData.WholeLine(2 + next));
}

std::u16string TDadezidanceEntry::LineText() const { return Parent ? EntryStringText(fData.WholeLine()) : u""; }
std::u16string TDadezidanceEntry::TextBetween(int32_t from, int32_t to) const {
    if (!Parent) return {};
    const bool unicode = RowInUnicode();
    // Characters are units in UTF-16 and in a single-byte code page.
    if (!unicode && !IsSingleByteCodePage(static_cast<UINT>(Parent->Codepage))) {
        const std::u16string whole = LineText();
        const size_t a = std::min(whole.size(), static_cast<size_t>(std::max(from, 0)));
        return whole.substr(a, static_cast<size_t>(std::max(to, from) - std::max(from, 0)));
    }
    const int32_t length = fData.LineLength(unicode);
    // For example, a length of 40 with from -5 and to 60 gives the range 0 to 40. A reversed range
    // becomes empty and returns before UnitsAt is called.
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    if (from == to) return {};
    const void* p = fData.UnitsAt(from, to, unicode);
    if (unicode) return std::u16string(static_cast<const char16_t*>(p), static_cast<size_t>(to - from));
    return ConvertedToWideString(static_cast<UINT>(Parent->Codepage), static_cast<const char*>(p), to - from);
}

std::u16string TDadezidanceEntry::TagContextText() const {
    return Parent ? EntryStringText(fData.TagContext()) : u"";
}

std::u16string TDadezidanceEntry::DadezidanceCharactersAroundMidpoint(int32_t n) {
    if (n <= 0) return {};
    const std::u16string line = LineText();
    // 1-based start, held to the line's first character.
    const int64_t start = std::max<int64_t>(1, static_cast<int64_t>(fData.base.midpoint) - n / 2);
    if (start > static_cast<int64_t>(line.size())) return {};
    // substr shortens the count when the line ends first.
    return line.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n));
}

// Setting Highlight_number back to -1 marks the count as not yet made, so it is computed again.
void TDadezidanceEntry::ClearHighlight() { fhighlightnumAndPos = THighlightNumAndPos{}; }

// Words are split only on space, CR and LF; tabs stay inside a word. Runs of separators give empty
// words, which are skipped.
int32_t MeanWordRankOfText(std::u16string_view text, const TWordRankOf& rank_of) {
    const auto is_letter = [](char16_t c) { return (CharType1(c) & C1_ALPHA) != 0; };
    int64_t sum = 0;
    int64_t count = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && text[j] != u' ' && text[j] != u'\r' && text[j] != u'\n') ++j;
        std::u16string_view w = text.substr(i, j - i);
        i = j + 1;
        size_t a = 0, b = w.size();
        while (a < b && !is_letter(w[a])) ++a;
        while (b > a && !is_letter(w[b - 1])) --b;
        // After non-letters are trimmed from both ends, an empty word or one starting with an
        // uppercase letter is not counted.
        if (a == b || (CharType1(w[a]) & C1_UPPER)) continue;
        ++count;
        sum += rank_of(w.substr(a, b - a));
    }
    // With no counted word the sum 0 is divided by 1, giving 0. nearbyint uses the current
    // rounding mode; in the default mode, ranks 2 and 3 give 2.5, which rounds to 2.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(sum) / static_cast<double>(std::max<int64_t>(count, 1))));
}

int32_t MeanWordRankOfText(std::u16string_view text, TCVWordList* list) {
    if (!list) return 1;
    // A word the list lacks, or whose index has no rank, counts as the list's count plus 1000. For
    // example, a list of 5000 words gives 6000.
    const int64_t missing = static_cast<int64_t>(list->Count()) + 1000;
    const std::vector<int32_t>& ranks = list->RankOrders();
    return MeanWordRankOfText(text, [&](std::u16string_view w) -> int64_t {
        const int32_t at = list->Find_WordStr(std::u16string(w), false);
        return at >= 0 && static_cast<size_t>(at) < ranks.size() ? ranks[static_cast<size_t>(at)] : missing;
    });
}

int32_t TDadezidanceEntry::MeanWordRankOfLine() {
    TDadezidanceListLinks* links = LinksOf(Parent);
    TCVWordList* list = links ? links->ReferenceWordList() : nullptr;
    if (!list) return 1;
    return MeanWordRankOfText(LineText(), list);
}

// ---------------------------------------------------------------------------
// The line stream

bool TDadezidanceEntry::SaveToStream(TStream& stream, bool unicode) {
    try {
        // A line the reader would refuse is not written.
        if (fData.LineLength(unicode) > kUnknownLengthPointerLimit ||
            EntryStringFunctions(unicode).LengthFunct(fData.TagContext()) > kUnknownLengthPointerLimit)
            return false;
        // The count is set on the live record as well as in the copy written.
        fData.base.ExtraKwickerEntryDatNum = 2;
        TKwickerEntryRecBase stored;
        // Reserved bytes exist only when rare does; otherwise they are written as zeros.
        KwickerRecToStored(fData.base, fData.rare ? &fData.rare->reserved : nullptr, stored);
        // The write order is the record, the line, the tag context, then the four lists; it must
        // match ReadFromStream step by step.
        stream.WriteValue(stored);
        if (!SaveEntryStringToStream(stream, fData.WholeLine(), unicode) ||
            !SaveEntryStringToStream(stream, fData.TagContext(), unicode))
            return false;
        const auto save_list = [&stream](const TSortInfoRecList* l) {
            stream.WriteValue<int32_t>(l ? l->Count() : 0);
            if (l) l->SaveToStream(stream);
        };
        save_list(fData.ContextWords());
        TTagPositionsList* tags = fData.TagPositions();
        const int32_t tag_count = tags ? tags->Count() : 0;
        // A negated count marks the form with a head. ReadFromStream hands the signed count to the
        // tag list, which tells the two forms apart.
        stream.WriteValue<int32_t>(-tag_count);
        if (tag_count != 0) tags->SaveToStream(stream);
        save_list(fData.LeftCollocs());
        save_list(fData.RightCollocs());
        return true;
    } catch (...) {
        return false;
    }
}

bool TDadezidanceEntry::ReadFromStream(TStream& stream, bool unicode) {
    // The old texts are freed and every field reset first, so a failed read leaves a line holding
    // only what was read before the failure.
    ClearHighlight();
    FreeTexts();
    fData = TKwickerEntryRec{};
    TDadezidanceListLinks* links = LinksOf(Parent);
    try {
        // Without a parent list, the stream is taken to hold the current record.
        const int32_t version = Parent ? Parent->VersionNumber() : kFirstKwickerVersionWithCurrentRecord;
        if (stream.BytesLeft() < static_cast<int64_t>(sizeof(int32_t))) return false;
        // The first int32 is peeked and the stream sought back, because the sentinel is part of
        // the record read below.
        const int32_t first = stream.ReadValue<int32_t>();
        stream.Seek(-static_cast<int64_t>(sizeof first), soCurrent);
        if (first != kKwickerSentinel && first != -kKwickerSentinel) return false;
        // This check uses the current record's size even when the old form is read.
        if (stream.BytesLeft() < static_cast<int64_t>(sizeof(TKwickerEntryRecBase))) return false;
        TKwickerEntryRecBase stored;
        if (version >= kFirstKwickerVersionWithCurrentRecord) {
            stream.ReadValue(stored);
        } else {
            TKwickerEntryRecOld old_rec;
            stream.ReadBuffer(old_rec.bytes, sizeof old_rec.bytes);
            ConvertOldKwickerEntryRec(old_rec, stored);
        }
        TKwickerEntryRecHeld& b = fData.base;
        TKwickerEntryRecReserved reserved;
        KwickerRecFromStored(stored, b, reserved);
        // Reserved bytes are kept only when one of them is set, so most lines get no rarities
        // block from this step.
        if (reserved.Any()) fData.Rare().reserved = reserved;
        // Before version 23 the percentage was stored in the single spare byte.
        if (version < kFirstKwickerVersionWithPercent) b.percent_of_file = reserved.spare_percent_of_file;

        // A line naming no text of the list is kept, flagged, and never
        // used to index the list.
        const int32_t text_count = links ? links->SourceTextCount() : 0;
        const int64_t text_row = static_cast<int64_t>(b.filename_num_original) - 1;
        const bool names_a_text = text_row >= 0 && text_row < text_count;
        if (!names_a_text && links) links->FlagDudFilenames();
        // A size of 0 is looked up on disk when the line names a text and at least one text is in
        // place. Otherwise, or when the lookup fails (a negative result), kUnknownFileSize is
        // used.
        if (b.byte_size_of_file == 0) {
            int64_t size = -1;
            if (names_a_text && links->AtLeastOneTextFileInPlace())
                size = links->SourceTextSizeOnDisk(static_cast<int32_t>(text_row));
            b.byte_size_of_file = size >= 0 ? size : kUnknownFileSize;
        }
        const TKwickerReadingContext& context = KwickerReadingContext;
        // A tag flag from the reading context replaces the stored one only when that context has
        // not already settled it and sw_number indexes its table.
        if (!context.known_whether_SWs_contain_tags && b.sw_number >= 0 &&
            static_cast<size_t>(b.sw_number) < context.sw_contains_tag.size())
            b.sw_contains_a_tag = context.sw_contains_tag[static_cast<size_t>(b.sw_number)];

        fData.conc_line = ReadEntryStringFromStream(stream, unicode);
        if (version < kFirstKwickerVersionWithLineChars) b.conc_line_chars = temp_pointer_chars_allocated;
        // TagContextSlot goes through Rare(), so every line read gets a rarities block even when
        // it has no tag context.
        fData.TagContextSlot() = ReadEntryStringFromStream(stream, unicode);

        // Only the lists that have items are made.
        fData.lists_on_demand = true;
        // The centre position is taken before the lists are read, because the tag list needs the
        // search word's position as midpoint plus the centre's start.
        const TSortInfoRec centre = FixedSortPosition(b, span_Centre);
        int32_t n = stream.ReadValue<int32_t>();
        if (n > 0 && !fData.MakeContextWords().ReadFromStream(n, version, stream)) return false;
        n = stream.ReadValue<int32_t>();
        // The tag count is tested with != 0 rather than > 0, because a negative count is the
        // current form.
        if (n != 0) {
            TTagPositionsList& tags = fData.MakeTagPositions();
            tags.extrainfo.centre_sw_position = b.midpoint + centre.start_position;
            if (!tags.ReadFromStream(n, stream)) return false;
            tags.fHasTagFileData = true;
        }
        n = stream.ReadValue<int32_t>();
        if (n > 0 && !fData.MakeLeftCollocs().ReadFromStream(n, version, stream)) return false;
        n = stream.ReadValue<int32_t>();
        if (n > 0 && !fData.MakeRightCollocs().ReadFromStream(n, version, stream)) return false;

        // A tag-bearing search word with no centre length gets hit_characters as its length,
        // clamped to int16. For example, 40000 becomes 32767.
        if (b.sw_contains_a_tag && centre.coll_length < 0) {
            TSortInfoRec c = centre;
            c.coll_length = static_cast<int16_t>(std::clamp<int32_t>(b.hit_characters, INT16_MIN, INT16_MAX));
            SetFixedSortPosition(b, span_Centre, c);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Unit ends

TCVBaseDataClass* KwickerListBeingFilled = nullptr;

namespace {

constexpr int32_t kUnitKinds = 5;  // word_stats .. section_stats
// Per kind, set when a line has been added since that kind's last end; only a pending kind has its
// lines walked.
bool unit_end_pending[kUnitKinds] = {};
// Per kind, the list count at its last end. The backward walk never goes below this index.
int32_t unit_end_start[kUnitKinds] = {};
// Units left open at the end of a search, with the first line (list index,
// or one before it) holding their length so far.
struct TOpenUnit {
    int32_t unit = 0;
    int32_t first = 0;
};
std::vector<TOpenUnit> open_units[kUnitKinds];

// These are the kernel callbacks installed by InstallKwickerUnitEndProcs; each one passes its own
// kind to CompleteKwickerUnitEnd.
void SentenceEnded(int32_t unit, int32_t length) { CompleteKwickerUnitEnd(sentence_stats, unit, length); }
void ParagraphEnded(int32_t unit, int32_t length) { CompleteKwickerUnitEnd(paragraph_stats, unit, length); }
void HeadingEnded(int32_t unit, int32_t length) { CompleteKwickerUnitEnd(heading_stats, unit, length); }
void SectionEnded(int32_t unit, int32_t length) { CompleteKwickerUnitEnd(section_stats, unit, length); }

// Row i of the list as a line: every row of a list made for lines is one.
TDadezidanceEntry* LineAt(const TCVBaseDataClass& list, int32_t i) {
    // A list whose entry class is that of lines can use static_cast. Any other list uses
    // dynamic_cast, which yields null for rows that are not lines.
    TCVBaseListObject* row = list.GetADataEntry(i);
    if (list.EntriesClass() == EntriesClassOf<TDadezidanceEntry>) return static_cast<TDadezidanceEntry*>(row);
    return dynamic_cast<TDadezidanceEntry*>(row);
}

// Gives the lines of units left open up to `unit` the unit's length (those
// of an earlier unit keep theirs: its end was not seen) and forgets them.
[[gnu::noinline]] void CloseOpenUnits(text_stats_type k, int32_t unit, int32_t length) {
    // Each open record of exactly `unit` rescans from its first index to the list's end, giving
    // the length only to lines numbered `unit`.
    std::vector<TOpenUnit>& open = open_units[k];
    TCVBaseDataClass* list = KwickerListBeingFilled;
    for (const TOpenUnit& o : open) {
        if (o.unit != unit || !list) continue;
        for (int32_t i = std::max(o.first, 0); i < list->Count(); ++i)
            if (TDadezidanceEntry* e = LineAt(*list, i); e && e->fData.base.extras.number[k] == unit)
                e->fData.base.extras.out_of[k] = length;
    }
    // Records of earlier units are dropped with them, because their ends have passed unseen and
    // their lines keep the partial length.
    std::erase_if(open, [unit](const TOpenUnit& o) { return o.unit <= unit; });
}

// The walk of CompleteKwickerUnitEnd; answers the first line given the
// length, or -1.
[[gnu::noinline]] int32_t GiveLengthToUnitsLines(text_stats_type k, int32_t unit, int32_t length) {
    // The pending mark is cleared even when there is no list, so a second end of the same kind
    // with no new line walks nothing.
    if (!unit_end_pending[k]) return -1;
    unit_end_pending[k] = false;
    TCVBaseDataClass* list = KwickerListBeingFilled;
    if (!list) return -1;
    // Lines may have been taken out since the last end: never start beyond
    // the list.
    const int32_t from = std::clamp(unit_end_start[k], 0, list->Count());
    int32_t first = -1;
    for (int32_t i = list->Count() - 1; i >= from; --i) {
        TDadezidanceEntry* e = LineAt(*list, i);
        if (!e) continue;
        const int32_t number = e->fData.base.extras.number[k];
        if (number < unit) break;
        if (number == unit) {
            e->fData.base.extras.out_of[k] = length;
            first = i;
        }
    }
    // The next end of this kind starts after every line present now.
    unit_end_start[k] = list->Count();
    return first;
}

}  // namespace

void MarkKwickerUnitEndsPending() {
    // Index 0 is never marked, so word_stats ends do nothing.
    for (int32_t k = sentence_stats; k <= section_stats; ++k) unit_end_pending[k] = true;
}

void CompleteKwickerUnitEnd(text_stats_type k, int32_t unit, int32_t length) {
    // Most units end with no line waiting for their length.
    if (k >= kUnitKinds || (!unit_end_pending[k] && open_units[k].empty())) return;
    // Open units are closed before the walk, which clears the pending mark and moves the start
    // past the current lines.
    if (!open_units[k].empty()) CloseOpenUnits(k, unit, length);
    GiveLengthToUnitsLines(k, unit, length);
}

void LeaveKwickerUnitOpen(text_stats_type k, int32_t unit, int32_t length_so_far) {
    if (k >= kUnitKinds) return;
    // The walk also moves the start past these lines, so only the open record brings them the
    // unit's full length later.
    const int32_t first = GiveLengthToUnitsLines(k, unit, length_so_far);
    // When no line got the length, nothing is waiting and no record is made.
    if (first < 0) return;
    std::vector<TOpenUnit>& open = open_units[k];
    for (TOpenUnit& o : open)
        if (o.unit == unit) {
            // A unit left open again keeps one record that reaches back to its lowest line.
            o.first = std::min(o.first, first);
            return;
        }
    open.push_back({unit, first});
}

void RestartKwickerUnitNumbers(text_stats_type k) {
    if (k >= kUnitKinds) return;
    unit_end_pending[k] = false;
    // Lines already in the list are out of reach of later ends of this kind, and its open units
    // are dropped.
    unit_end_start[k] = KwickerListBeingFilled ? KwickerListBeingFilled->Count() : 0;
    open_units[k].clear();
}

void KwickerLinesRemoved(int32_t first) {
    // A negative index counts as 0. For example, a start of 12 becomes 8 when lines from 8 on are
    // removed.
    const int32_t at = std::max(first, 0);
    for (int32_t& start : unit_end_start) start = std::min(start, at);
    for (std::vector<TOpenUnit>& open : open_units)
        for (TOpenUnit& o : open) o.first = std::min(o.first, at);
}

void InstallKwickerUnitEndProcs(TCVBaseDataClass* list) {
    // This must run before the kernel calls any end procedure, because the callbacks and the walk
    // read this list.
    KwickerListBeingFilled = list;
    // Lines already in the list belong to earlier texts, whose units are
    // numbered from 1 again: their unit ends are done.
    const int32_t first = list ? list->Count() : 0;
    for (int32_t k = 0; k < kUnitKinds; ++k) {
        unit_end_pending[k] = false;
        unit_end_start[k] = first;
        open_units[k].clear();
    }
    HandleSentenceEndProc = SentenceEnded;
    HandleParagraphEndProc = ParagraphEnded;
    HandleHeadingEndProc = HeadingEnded;
    HandleSectionEndProc = SectionEnded;
}

void RemoveKwickerUnitEndProcs() {
    // The kernel's end procedures go back to their defaults before the list pointer is cleared.
    // Pending marks and starts stay as they are until the next Install resets them.
    ResetTextSectionProcs();
    KwickerListBeingFilled = nullptr;
    for (std::vector<TOpenUnit>& open : open_units) open.clear();
}

}  // namespace cv
