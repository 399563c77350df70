/*
 * Searches an in-memory, zero-terminated text buffer (8-bit or UTF-16) for one search word at a
 * time and reports each hit through a callback. PrepareFirst or PrepareForDadezidancing must come
 * first: they set the buffer, its per-unit character kinds (the caller's or computed by
 * GetStringTypeExNT2000) and the callbacks, and only a set found callback makes the engine ready.
 * SearchAndDo then builds the kernel's word and options and loops TKernelSearch over the units,
 * filling a TSearchFound_Rec for each hit. For an 8-bit buffer the word's copies become code-page
 * bytes when each character maps to one byte; otherwise the buffer is searched in a UTF-16 form
 * whose offsets map hits back to byte positions. Converted copies are cached by record address,
 * and a kind index is reused while fKindsStayUnchanged holds; the file also has a one-shot quick
 * search, a found list compared by hit offset, and a pass that marks paired angle brackets as tag
 * codes.
 */
#include "runtime/search/search_engines.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "runtime/search/bare_assemb3.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions_kinds.h"

namespace cv {

namespace {

// How many units of text, from a given position, are quoted in each log line.
constexpr int32_t kLogSnippet = 50;
// Once the cache holds this many records and a new address arrives, the whole cache is cleared
// rather than a single entry dropped.
constexpr size_t kConvertedCopiesKept = 4096;  // records whose converted copies an engine keeps

const char16_t* BoolText(bool b) { return b ? u"True" : u"False"; }

// Reads entries 15, 17, 19 and 21 of the markers; each flag is true only when its count is above
// zero.
TSectionEndsExist EndsExist(const TTagsFoundArray& markers) {
    return {markers[15] > 0, markers[17] > 0, markers[19] > 0, markers[21] > 0};
}

// Codes below the space shown as spaces, the tag codes as brackets.
std::u16string Shown(std::u16string s) {
    // Tag codes are tested before the below-32 test, so a tag code shows as a bracket even if its
    // value is below 32.
    for (char16_t& c : s) {
        if (c == kTagOpenCode) c = u'<';
        else if (c == kTagCloseCode) c = u'>';
        else if (c < 32) c = u' ';
    }
    return s;
}

// Each byte is zero-extended into one UTF-16 unit with no code page applied. The cast to uint8_t
// stops bytes above 127 from sign-extending to 0xFFxx.
std::u16string Widened(const std::string& bytes) {
    std::u16string w(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) w[i] = static_cast<uint8_t>(bytes[i]);
    return w;
}

// Sizes above 2147483647 come back as 2147483647, so the int32_t results never go negative.
int32_t ClampedLength(size_t n) {
    return static_cast<int32_t>(std::min<size_t>(n, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ===================== TSearchAndDoEngine =====================

TSearchAndDoEngine::TSearchAndDoEngine(bool buffer_in_unicode, bool search_words_in_unicode,
                                       uint32_t locale, std::span<uint16_t> kinds)
    : fPreAssigned(!kinds.empty()),
      fSearchWordsInUnicode(search_words_in_unicode),
      fBufferInUnicode(buffer_in_unicode),
      fLCID(locale),
      Codepage(LCIDToCodePage(locale)),
      preassigned_kinds_(kinds) {
    // Non-empty kinds belong to the caller. Only the start is set here; SetABuffer sets the end
    // for each buffer.
    fBufferDetails = kinds.empty() ? nullptr : kinds.data();
}

TSearchAndDoEngine::~TSearchAndDoEngine() = default;

// Does nothing for pre-assigned kinds, since that storage is the caller's.
void TSearchAndDoEngine::ReleaseOwnKinds() {
    if (fPreAssigned) return;
    own_kinds_.clear();  // the storage is kept for the next buffer
    fBufferDetails = nullptr;
    fBufferDetailsEnd = nullptr;
}

// The kind index is forgotten first because the kinds are about to change. Setting wide_count_ to
// -1 marks the UTF-16 form stale. The length is found by scanning for the terminating zero, as
// 16-bit units or as bytes.
void TSearchAndDoEngine::SetABuffer(const void* buffer) {
    ForgetKindIndex();
    fBuffer = buffer;
    ReleaseOwnKinds();
    wide_count_ = -1;
    if (buffer == nullptr) {
        fBufferDetailsEnd = nullptr;
        fBuffer_Characters = 0;
        return;
    }
    size_t n = 0;
    if (fBufferInUnicode) {
        const auto* p = static_cast<const char16_t*>(buffer);
        while (p[n] != 0) ++n;
    } else {
        const auto* p = static_cast<const uint8_t*>(buffer);
        while (p[n] != 0) ++n;
    }
    fBuffer_Characters = ClampedLength(n);
    if (!fPreAssigned) {
        ComputeOwnKinds(fBuffer_Characters);
    } else if (!preassigned_kinds_.empty()) {
        fBufferDetails = preassigned_kinds_.data();
        // The end points one entry past the last character (count + 1), but never past the
        // caller's last entry. For example, 10 characters with 8 entries gives last = 7, and
        // SearchableUnits then allows only 8 units.
        const size_t last = std::min(static_cast<size_t>(fBuffer_Characters) + 1,
                                     preassigned_kinds_.size() - 1);
        fBufferDetailsEnd = preassigned_kinds_.data() + last;
    }
}

// Two zero entries follow the count kinds, and the end pointer sits on the second. For 10
// characters, SearchableUnits gives min(10, 12) = 10.
void TSearchAndDoEngine::ComputeOwnKinds(int32_t count) {
    // Every entry is written: the storage is not filled first.
    own_kinds_.resize(static_cast<size_t>(count) + 2);
    own_kinds_[static_cast<size_t>(count)] = 0;
    own_kinds_[static_cast<size_t>(count) + 1] = 0;
    fBufferDetails = own_kinds_.data();
    fBufferDetailsEnd = own_kinds_.data() + count + 1;
    fBufferDetailsStart = nullptr;
    FillKinds(count, own_kinds_.data());
}

// A Unicode buffer, or a locale with its own code page, takes kinds straight from
// GetStringTypeExNT2000, with all zeros if that call fails. Otherwise the bytes are converted to
// UTF-16 with offsets, and each unit's kind is spread over its bytes.
void TSearchAndDoEngine::FillKinds(int32_t count, uint16_t* out) {
    if (count <= 0) return;
    const std::span<uint16_t> kinds(out, static_cast<size_t>(count));
    if (fBufferInUnicode || Codepage != 0) {
        if (!GetStringTypeExNT2000(fBufferInUnicode, fLCID, CT_CTYPE1, fBuffer, count, kinds))
            std::fill(kinds.begin(), kinds.end(), uint16_t{0});
        return;
    }
    std::fill(kinds.begin(), kinds.end(), uint16_t{0});  // bytes of no character stay 0
    // A locale without an 8-bit code page reads its 8-bit text in the
    // process default page: every byte of a character gets its kind.
    EnsureWideForm(count);
    std::vector<uint16_t> wide_kinds(wide_text_.size());
    GetStringTypeExNT2000(true, fLCID, CT_CTYPE1, wide_text_.data(),
                          ClampedLength(wide_text_.size()), wide_kinds);
    // Each unit u covers bytes wide_offsets_[u] up to wide_offsets_[u+1]. With offsets 4 and 6 for
    // unit 3, out[4] and out[5] both get unit 3's kind.
    for (size_t u = 0; u < wide_text_.size(); ++u)
        for (int32_t b = wide_offsets_[u]; b < wide_offsets_[u + 1] && b < count; ++b)
            out[b] = wide_kinds[u];
}

// The conversion is cached by count and redone only after SetABuffer or SetLCID reset wide_count_.
// A failed conversion leaves no units and a single offset of 0, so the loops over it do nothing.
void TSearchAndDoEngine::EnsureWideForm(int32_t count) {
    if (wide_count_ == count) return;
    if (!MultiByteToWideCharWithOffsets(static_cast<UINT>(Codepage),
                                        static_cast<const char*>(fBuffer), count, wide_text_,
                                        wide_offsets_)) {
        wide_text_.clear();
        wide_offsets_.assign(1, 0);
    }
    wide_count_ = count;
}

// Each UTF-16 unit takes the kind of its first byte. A kind that exists before the buffer is
// copied to index 0, so the kernel can still read kinds[-1]. Two zero entries trail the kinds, and
// kinds_last points at the final one. With 5 units and a lead entry, the vector holds 8 entries
// and the return points at index 1.
const uint16_t* TSearchAndDoEngine::FillWideKinds(std::vector<uint16_t>& wide_kinds,
                                                  const uint16_t*& kinds_first,
                                                  const uint16_t*& kinds_last) const {
    const size_t n = wide_text_.size();
    const size_t lead = HasKindBefore() ? 1 : 0;
    wide_kinds.assign(n + 2 + lead, 0);
    if (lead) wide_kinds[0] = fBufferDetails[-1];
    for (size_t u = 0; u < n; ++u) wide_kinds[lead + u] = fBufferDetails[wide_offsets_[u]];
    kinds_first = wide_kinds.data();
    kinds_last = wide_kinds.data() + wide_kinds.size() - 1;
    return wide_kinds.data() + lead;
}

// Gives the smaller of the character count and the number of kind entries from start to end
// inclusive, or 0 when the buffer or either kind pointer is missing.
int32_t TSearchAndDoEngine::SearchableUnits() const {
    if (fBuffer == nullptr || fBufferDetails == nullptr || fBufferDetailsEnd == nullptr)
        return 0;
    const ptrdiff_t entries = fBufferDetailsEnd - fBufferDetails + 1;
    if (entries <= 0) return 0;
    return static_cast<int32_t>(std::min<ptrdiff_t>(fBuffer_Characters, entries));
}

namespace {

// The copies composed (NFC); left as they are when composing would put them
// out of step with one another (the kernel compares them unit by unit).
void ComposeInStep(std::span<std::u16string> copies) {
    // Every composed length is compared with that of copy 0. A mismatch returns before any copy is
    // replaced, so the copies either all change or all stay.
    std::vector<std::u16string> composed(copies.size());
    for (size_t k = 0; k < copies.size(); ++k) {
        composed[k] = EnsurePrecomposed(copies[k]);
        if (composed[k].size() != composed[0].size()) return;
    }
    for (size_t k = 0; k < copies.size(); ++k) copies[k] = std::move(composed[k]);
}

}  // namespace

// The copies are composed even when this returns false. Success needs a single-byte code page and
// an exact conversion giving one byte per UTF-16 unit for every copy; the loop stops at the first
// copy that fails. On success each byte is widened, so the kernel compares unit values directly
// with the buffer's bytes.
bool TSearchAndDoEngine::CopiesConvertedToBytes(std::span<std::u16string> copies) const {
    // Composed as the code page's characters are.
    ComposeInStep(copies);
    if (IsSingleByteCodePage(static_cast<UINT>(Codepage))) {
        std::vector<std::string> bytes(copies.size());
        bool one_byte_a_unit = true;
        for (size_t k = 0; k < copies.size() && one_byte_a_unit; ++k) {
            std::optional<std::string> exact =
                StringToAnsiExactly(copies[k], static_cast<UINT>(Codepage));
            one_byte_a_unit = exact && exact->size() == copies[k].size();
            if (one_byte_a_unit) bytes[k] = std::move(*exact);
        }
        if (one_byte_a_unit) {
            for (size_t k = 0; k < copies.size(); ++k) copies[k] = Widened(bytes[k]);
            return true;
        }
    }
    return false;
}

std::shared_ptr<const TSearchAndDoEngine::TConvertedCopies> TSearchAndDoEngine::ConvertedCopiesOf(
    const TSearch_word_format_rec& rec) {
    // No code page of an 8-bit buffer is 0: it stands for a composed UTF-16 one.
    const UINT page = fBufferInUnicode ? 0 : Codepage != 0 ? static_cast<UINT>(Codepage) : GetACP();
    // A record is known by its address; its copies tell whether the record
    // there is still the one converted.
    auto it = converted_copies_.find(&rec);
    // A cached entry is reused only for the same page and identical copies. A different record at
    // the same address, or a changed locale, is converted again and overwrites the entry.
    if (it != converted_copies_.end() && it->second->code_page == page &&
        it->second->source == rec.copies)
        return it->second;
    // Clearing happens only when a new address must be added. The shared_ptr returned earlier
    // keeps its entry alive through a running search.
    if (it == converted_copies_.end() && converted_copies_.size() >= kConvertedCopiesKept)
        converted_copies_.clear();
    auto converted = std::make_shared<TConvertedCopies>();
    converted->code_page = page;
    converted->source = rec.copies;
    converted->copies = rec.copies;
    if (page == 0)
        ComposeInStep(converted->copies);
    else
        converted->bytes = CopiesConvertedToBytes(converted->copies);
    converted_copies_[&rec] = converted;
    return converted;
}

// Clearing the file-byte map makes hit positions FileBytePos plus the hit's byte offset.
void TSearchAndDoEngine::PrepareFirst(const void* buffer, int32_t file_size,
                                      int32_t file_byte_pos, TSearchFoundEvent found,
                                      TWordCountEvent word_count) {
    FileBytePos = static_cast<uint32_t>(file_byte_pos);
    fSearchFoundEvent = std::move(found);
    fWordCountEvent = std::move(word_count);
    SetABuffer(buffer);
    fComplete_file_size = file_size;
    fFileByteOfUnit = nullptr;
    fReady = static_cast<bool>(fSearchFoundEvent);
}

// Takes the buffer length from the caller instead of scanning for a terminating zero; a negative
// length counts as 0. Tags are always skipped in this mode.
void TSearchAndDoEngine::PrepareForDadezidancing(
    const std::u16string& file_name, const void* buffer, uint16_t* kinds, uint16_t* kinds_end,
    int32_t complete_file_size, int32_t buffer_characters, int32_t file_byte_pos,
    bool skip_punctuation, TSearchFoundEvent found, TWordCountEvent word_count,
    TFileByteOfUnit file_byte_of) {
    fFilename = file_name;
    fComplete_file_size = complete_file_size;
    fFileByteOfUnit = std::move(file_byte_of);
    fSkipAnyTags = true;
    fSkipPunctuation = skip_punctuation;
    FileBytePos = static_cast<uint32_t>(file_byte_pos);
    fSearchFoundEvent = std::move(found);
    fWordCountEvent = std::move(word_count);
    // Cleared before SetABuffer(nullptr), so that ReleaseOwnKinds really drops any kinds the
    // engine computed for the previous chunk.
    fPreAssigned = false;
    SetABuffer(nullptr);
    fBuffer = buffer;
    fBufferDetailsEnd = kinds_end;
    fBufferDetails = kinds;
    fBufferDetailsStart = nullptr;
    fPreAssigned = kinds != nullptr;
    fBuffer_Characters = buffer != nullptr ? std::max(buffer_characters, 0) : 0;
    // Without kinds of the caller's the chunk gets kinds of its own.
    if (!fPreAssigned && buffer != nullptr) ComputeOwnKinds(fBuffer_Characters);
    fReady = static_cast<bool>(fSearchFoundEvent);
}

// The cached UTF-16 form depends on the code page, so it is marked stale. Kinds already computed
// are not redone here.
void TSearchAndDoEngine::SetLCID(uint32_t locale) {
    if (locale == fLCID) return;
    fLCID = locale;
    Codepage = LCIDToCodePage(locale);
    wide_count_ = -1;
}

// Copies exactly eight counts; a null pointer leaves the stored counts as they are.
void TSearchAndDoEngine::SetArrayOfTagsFound(const int32_t* counts) {
    if (counts == nullptr) return;
    std::copy(counts, counts + 8, Arr_OfTextMarkersFound.counts);
}

void TSearchAndDoEngine::ClearChunkTextStats() { ThisFileChunk_Stats = TSearchStatsRec{}; }

// The kind index is forgotten because HandleMiddleChars gets writable pointers to the buffer and
// its kinds. The kind before the buffer (or 0) and an allowed count capped at 0xFFFF are passed
// along. Nothing is done when there are no searchable units.
void TSearchAndDoEngine::HandleAllowables(const std::u16string& allowed, bool at_word_end,
                                          bool at_word_start) {
    ForgetKindIndex();
    MyYieldProcess();
    const int32_t count = SearchableUnits();
    if (count == 0) return;
    const auto allowed_count = static_cast<uint16_t>(std::min<size_t>(allowed.size(), 0xFFFF));
    const uint16_t before = HasKindBefore() ? fBufferDetails[-1] : 0;
    if (fBufferInUnicode)
        HandleMiddleChars(const_cast<char16_t*>(static_cast<const char16_t*>(fBuffer)),
                          fBufferDetails, allowed, allowed_count, count, at_word_end,
                          at_word_start, before);
    else
        HandleMiddleChars(const_cast<uint8_t*>(static_cast<const uint8_t*>(fBuffer)),
                          fBufferDetails, allowed, allowed_count, count, at_word_end,
                          at_word_start, before);
}

// Called wherever the buffer or its kinds may change, so a stale index is never reused.
void TSearchAndDoEngine::ForgetKindIndex() {
    fKindsStayUnchanged = false;
    kind_index_.reset();
}

namespace {
constexpr int32_t kLeastPairIndexUnits = 4096;
}  // namespace

// Returns null unless the kinds are flagged unchanged. The index is rebuilt when the current one
// does not cover these pointers and this count. Pairs are indexed only from 4096 units up, and
// null comes back when the index is not usable.
const TKernelKindIndex* TSearchAndDoEngine::KindIndexFor(const uint16_t* kinds, const uint16_t* kinds_first,
                                                         const uint16_t* kinds_last, int32_t count) {
    if (!fKindsStayUnchanged || kinds == nullptr) return nullptr;
    if (!kind_index_ || !kind_index_->Covers(kinds, kinds_first, kinds_last, count)) {
        kind_index_ = std::make_unique<TKernelKindIndex>(
            kinds, kinds_first, kinds_last, count,
            fBufferInUnicode ? static_cast<const char16_t*>(fBuffer) : nullptr);
        // The pairs' table only pays for itself over a longer text.
        if (count >= kLeastPairIndexUnits) {
            if (fBufferInUnicode)
                kind_index_->IndexUnitPairs(static_cast<const char16_t*>(fBuffer));
            else
                kind_index_->IndexUnitPairs(static_cast<const uint8_t*>(fBuffer));
        }
    }
    return kind_index_->Usable() ? kind_index_.get() : nullptr;
}

// RunSearch tests the flag only after each hit's callback, so the current hit finishes first.
// RunSearch also clears the flag on entry, so a cancel made before a search does not carry over.
void TSearchAndDoEngine::Cancel() {
    fCancelled = true;
    MyYieldProcess();
}

// The number is copied into every hit this search reports.
bool TSearchAndDoEngine::SearchAndDo(TSearch_word_format_rec* rec, int32_t search_number) {
    current_search_number = search_number;
    return SearchAndDo(rec);
}

// Refuses to search when not ready, when there is no buffer or record, or when the search text is
// empty, logging the reason if logging is on.
bool TSearchAndDoEngine::SearchAndDo(TSearch_word_format_rec* rec) {
    if (!fReady || fBuffer == nullptr || rec == nullptr || rec->search_text.empty()) {
        if (keeping_log)
            AddToLogFile(Format(u"item = nil: %s and buffer = nil: %s ",
                                {BoolText(rec == nullptr), BoolText(fBuffer == nullptr)}));
        return false;
    }
    return RunSearch(*rec);
}

bool TSearchAndDoEngine::RunSearch(TSearch_word_format_rec& rec) {
    fCancelled = false;
    fChega = false;
    // n_to_find of 0 or below means no limit.
    const int32_t limit = rec.n_to_find > 0 ? rec.n_to_find : std::numeric_limits<int32_t>::max();

    // The copies the kernel compares with (see the header on 8-bit buffers).
    bool through_wide = false;
    std::shared_ptr<const TConvertedCopies> converted;
    const std::array<std::u16string, kSWCopyCount>* copies = &rec.copies;
    // Converted copies serve 8-bit buffers, and Unicode buffers flagged as composed (page 0,
    // composing only). The search goes through UTF-16 only for an 8-bit buffer whose copies could
    // not become bytes.
    if (!fBufferInUnicode || fBufferComposed) {
        converted = ConvertedCopiesOf(rec);
        through_wide = !fBufferInUnicode && !converted->bytes;
        copies = &converted->copies;
    }
    // When case matters, all three forms are the unchanged copy.
    const bool case_sensitive = rec.flags.Contains(myCaseIsSensitive);
    const std::u16string& unchanged = (*copies)[unchanged_copy];
    TKernelWord word;
    word.upper = case_sensitive ? unchanged : (*copies)[upper_copy];
    word.lower = case_sensitive ? unchanged : (*copies)[lower_copy];
    word.title = case_sensitive ? unchanged : (*copies)[title_copy];
    // Converting or composing can change the number of units, so a converted word takes its length
    // from the lower copy.
    word.length = ClampedLength(converted ? word.lower.size() : rec.search_text.size());
    TKernelOptions options;
    options.case_sensitive = case_sensitive;
    options.left_bounded = rec.flags.Contains(myLeftBounded);
    options.right_bounded = rec.flags.Contains(myRightBounded);
    options.skip_punctuation = fSkipPunctuation;
    options.skip_tags = fSkipAnyTags;
    const TSectionEndsExist ends = EndsExist(Arr_OfTextMarkersFound);

    // The units searched: the buffer's own, or its UTF-16 form.
    const int32_t searchable = SearchableUnits();
    std::vector<uint16_t> wide_kinds;
    const uint16_t* kinds = fBufferDetails;
    // When fBufferDetailsStart is set, the kernel may read kinds from before the buffer's start.
    const uint16_t* kinds_first =
        fBufferDetailsStart != nullptr ? fBufferDetailsStart : fBufferDetails;
    const uint16_t* kinds_last = fBufferDetailsEnd;
    int32_t n = searchable;
    if (through_wide) {
        EnsureWideForm(searchable);
        kinds = FillWideKinds(wide_kinds, kinds_first, kinds_last);
        n = ClampedLength(wide_text_.size());
    }
    const auto* bytes = static_cast<const uint8_t*>(fBuffer);
    const auto* units16 = static_cast<const char16_t*>(fBuffer);
    // A unit's index and byte offset in the caller's buffer; lengths in its units.
    auto index_of = [&](int32_t u) -> int32_t { return through_wide ? wide_offsets_[u] : u; };
    auto byte_of = [&](int32_t u) -> int64_t {
        // A UTF-16 buffer has two bytes per unit, so unit 10 is byte 20.
        return through_wide ? wide_offsets_[u] : fBufferInUnicode ? 2 * int64_t{u} : u;
    };
    // Kept in the caller's units, so the log's "to go" figure matches index_of(pos).
    const int32_t index_end = through_wide ? searchable : n;
    // A hit's byte in the file: the caller's map of its unit, else
    // FileBytePos and its byte offset in the buffer.
    auto file_byte_of = [&](int32_t u, int64_t hit_byte) -> int64_t {
        return fFileByteOfUnit ? fFileByteOfUnit(index_of(u)) : int64_t{FileBytePos} + hit_byte;
    };
    // A jump in bytes as the unit to scan from: whole units, within the buffer.
    auto unit_of_jump = [&](int64_t jump) -> int32_t {
        if (jump <= 0) return 0;
        if (through_wide) {
            auto it = std::upper_bound(wide_offsets_.begin(), wide_offsets_.end(), jump);
            const int32_t at = *(it - 1);
            return static_cast<int32_t>(
                std::lower_bound(wide_offsets_.begin(), wide_offsets_.end(), at) -
                wide_offsets_.begin());
        }
        // An odd byte jump in a UTF-16 buffer rounds down to a whole unit; the result never goes
        // past n.
        const int64_t u = fBufferInUnicode ? jump / 2 : jump;
        return static_cast<int32_t>(std::min<int64_t>(u, n));
    };
    auto text_from = [&](int32_t u, int32_t max_units) -> std::u16string {
        // The take is clamped to 0 to n - u units; 8-bit text is decoded with the engine's
        // Codepage.
        const int32_t take = std::max(0, std::min(max_units, n - u));
        if (through_wide)
            return wide_text_.substr(static_cast<size_t>(u), static_cast<size_t>(take));
        if (fBufferInUnicode) return std::u16string(units16 + u, static_cast<size_t>(take));
        return AnsiToString(std::string_view(reinterpret_cast<const char*>(bytes) + u,
                                             static_cast<size_t>(take)),
                            static_cast<UINT>(Codepage));
    };

    // Scanning starts at the shared lowest jump, converted to a unit, when one is set.
    int32_t pos = Global_LowestJumpTo > 0 ? unit_of_jump(Global_LowestJumpTo) : 0;
    fLowestJumpToChanged = false;

    if (keeping_log && !IsAdditionalEngine)
        AddToLogFile(u"seeking \r\n\"" + std::u16string(word.upper) + u"\"\r\n\"" +
                     std::u16string(word.lower) + u"\"\r\n\"" + std::u16string(word.title) +
                     u"\"\r\nand file begins \"" + text_from(pos, kLogSnippet) + u"...\"");

    int32_t hits_this_call = 0;
    try {
        // The kernel prepared once for the whole loop.
        std::unique_ptr<TKernelSearch<char16_t>> search16;
        std::unique_ptr<TKernelSearch<uint8_t>> search8;
        // The buffer's own kinds, when they stay unchanged, are indexed once
        // for every search word.
        const TKernelKindIndex* index =
            through_wide ? nullptr : KindIndexFor(kinds, kinds_first, kinds_last, n);
        if (through_wide || fBufferInUnicode)
            search16 = std::make_unique<TKernelSearch<char16_t>>(
                through_wide ? wide_text_.data() : units16, n, kinds, kinds_first, kinds_last,
                word, options, ends, index);
        else
            search8 = std::make_unique<TKernelSearch<uint8_t>>(bytes, n, kinds, kinds_first,
                                                               kinds_last, word, options, ends, index);
        TSearchFound_Rec found;  // made once, not cleared again for every hit
        do {
            MyYieldProcess();
            // Each Next call scans from pos. The hit's index is its pointer's distance from the
            // text base that this kernel was built on.
            const int32_t left = n - pos;
            if (left <= 0) break;
            int32_t hit_chars = 0;
            int32_t exact = 0;
            int32_t hit = -1;
            if (search16) {
                const char16_t* text = through_wide ? wide_text_.data() : units16;
                const char16_t* found = search16->Next(pos, hit_chars, exact, ThisFileChunk_Stats,
                                                       Global_in_heading);
                if (found != nullptr) hit = static_cast<int32_t>(found - text);
            } else {
                const uint8_t* found = search8->Next(pos, hit_chars, exact, ThisFileChunk_Stats,
                                                     Global_in_heading);
                if (found != nullptr) hit = static_cast<int32_t>(found - bytes);
            }
            if (hit < 0) break;

            // Every field but the spare bytes is written for each hit.
            found.start_of_text = bytes;
            found.start_of_memory = bytes;
            const int64_t hit_byte = byte_of(hit);
            found.where_hit_started = bytes + hit_byte;
            const int64_t file_byte = file_byte_of(hit, hit_byte);
            // For example, file byte 5000 in a 20000-byte file gives 25.0. When the file size is
            // unknown, the figure is 0.
            found.percent_of_file =
                fComplete_file_size > 0
                    ? static_cast<float>(static_cast<double>(file_byte) * 100.0 /
                                         fComplete_file_size)
                    : 0.0f;
            found.hit_pos_in_wchar_kinds = index_of(hit);
            found.FileBytePos = FileBytePos;
            // UTF-16 lengths are turned into bytes through the offsets. A hit at unit 2 with exact
            // 3, offsets[2] = 2 and offsets[5] = 7, gives exact_hit_len = 5.
            if (through_wide) {
                found.exact_hit_len = wide_offsets_[hit + exact] - wide_offsets_[hit];
                found.hit_characters = wide_offsets_[hit + hit_chars] - wide_offsets_[hit];
            } else {
                found.exact_hit_len = exact;
                found.hit_characters = hit_chars;
            }
            found.search_number = current_search_number;
            found.hit_pos_in_characters = found.hit_pos_in_wchar_kinds;
            found.count_stats = ThisFileChunk_Stats;
            // Outside a heading, both heading figures read -1.
            if (!Global_in_heading) {
                found.count_stats.number[heading_stats] = -1;
                found.count_stats.position[heading_stats] = -1;
            }
            ++fHits_found;
            ++hits_this_call;

            if (keeping_log && !IsAdditionalEngine)
                AddToLogFile(u"(" + IntToStr(fHits_found) + u") \"" +
                             Shown(text_from(hit, kLogSnippet)) + u"\" at chunk " +
                             IntToHex(FileBytePos, 6) + u"+" + IntToHex(index_of(hit), 6) +
                             u"= byte " + IntToHex(file_byte, 6) + u"\tdone: " +
                             IntToHex(index_of(pos), 6) + u"\tto go: " +
                             IntToHex(index_end - index_of(pos), 6) + u"\t" +
                             Format(u"%.2f", {static_cast<double>(found.percent_of_file)}) +
                             u"%" + u" words = " +
                             IntToStr(found.count_stats.number[word_stats]));

            // A hit the callback rejects still counts in fHits_found but not toward the limit.
            if (!fSearchFoundEvent(this, found)) --hits_this_call;

            // The callback may raise the shared jump and set the flag. The new position is never
            // before hit + 1, so each pass moves forward.
            if (fLowestJumpToChanged) {
                fLowestJumpToChanged = false;
                pos = std::max(unit_of_jump(Global_LowestJumpTo), hit + 1);
            } else {
                pos = hit + 1;
            }
        } while (hits_this_call < limit && !fChega && !fCancelled);
        // Runs after the loop, including when it ended because no hit was found.
        if (fWordCountEvent) fWordCountEvent(this, ThisFileChunk_Stats);
    } catch (const std::bad_alloc&) {
        throw;  // the caller tells memory refused from a failed search
    } catch (...) {
        throw Exception(u"problem searching " + fFilename + u" for \"" + rec.typed_in_text +
                        u"\"");
    }
    return true;
}

// ===================== TAdditionalSearchAndDoEngine =====================

TAdditionalSearchAndDoEngine::TAdditionalSearchAndDoEngine(bool buffer_in_unicode,
                                                           bool search_words_in_unicode,
                                                           uint32_t locale,
                                                           std::span<uint16_t> kinds)
    : TSearchAndDoEngine(buffer_in_unicode, search_words_in_unicode, locale, kinds) {
    // This flag keeps RunSearch from writing its log lines for this engine.
    IsAdditionalEngine = true;
}

// ===================== TWLSearchAndDo =====================

void TWLSearchAndDo::SetSearchWord(const std::u16string& word, TMySearchFlags new_flags) {
    // Without case sensitivity, search_text holds the upper form, with lower and title forms
    // beside it.
    flags = new_flags;
    if (flags.Contains(myCaseIsSensitive)) {
        search_text = word;
        lo_copy = word;
        title_copy = word;
    } else {
        search_text = Uppercase(word);
        lo_copy = Lowercase(word);
        title_copy = TitleCasedString(word, false);
    }
}

// A trailing kAnyCharsCode is not counted in the length. A buffer shorter than that length returns
// false at once. Tags are not skipped here, and the statistics gathered are thrown away.
bool TWLSearchAndDo::QuickSearchFoundIgnoringTags() {
    int32_t length = ClampedLength(search_text.size());
    if (length > 0 && search_text.back() == kAnyCharsCode) --length;
    if (fBuffer == nullptr || fBuffer_Characters < length) return false;

    std::array<std::u16string, 3> copies{search_text, lo_copy, title_copy};
    // The copies are composed even when the byte conversion fails, so for 8-bit buffers the length
    // is taken again from copies[0].
    const bool through_wide = !fBufferInUnicode && !CopiesConvertedToBytes(copies);
    if (!fBufferInUnicode) {
        // The length in the converted (or composed) units.
        length = ClampedLength(copies[0].size());
        if (length > 0 && copies[0].back() == kAnyCharsCode) --length;
    }
    TKernelWord word{copies[0], copies[1], copies[2], length};
    TKernelOptions options;
    options.case_sensitive = flags.Contains(myCaseIsSensitive);
    options.left_bounded = flags.Contains(myLeftBounded);
    options.right_bounded = flags.Contains(myRightBounded);
    options.skip_punctuation = fSkipPunctuation;
    options.skip_tags = false;
    TSearchStatsRec stats;
    const TSectionEndsExist ends = EndsExist(Arr_OfTextMarkersFound);

    bool found = false;
    int32_t hit_chars = 0;
    int32_t exact = 0;
    if (through_wide) {
        EnsureWideForm(fBuffer_Characters);
        const int32_t n = ClampedLength(wide_text_.size());
        // The two extra zero entries let the last-kind pointer sit on a trailing zero.
        fBufferPWChar.assign(static_cast<size_t>(n) + 2, 0);
        GetStringTypeExNT2000(true, fLCID, CT_CTYPE1, wide_text_.data(), n, fBufferPWChar);
        found = NewFindWantedInBuffer<char16_t>(wide_text_.data(), n, fBufferPWChar.data(),
                                                fBufferPWChar.data(), &fBufferPWChar.back(), word,
                                                options, hit_chars, exact, stats,
                                                Global_in_heading, ends) != nullptr;
    } else {
        const int32_t n = fBuffer_Characters;
        fBufferPWChar.assign(static_cast<size_t>(n) + 2, 0);
        FillKinds(n, fBufferPWChar.data());
        if (fBufferInUnicode)
            found = NewFindWantedInBuffer<char16_t>(
                        static_cast<const char16_t*>(fBuffer), n, fBufferPWChar.data(),
                        fBufferPWChar.data(), &fBufferPWChar.back(), word, options, hit_chars,
                        exact, stats, Global_in_heading, ends) != nullptr;
        else
            found = NewFindWantedInBuffer<uint8_t>(
                        static_cast<const uint8_t*>(fBuffer), n, fBufferPWChar.data(),
                        fBufferPWChar.data(), &fBufferPWChar.back(), word, options, hit_chars,
                        exact, stats, Global_in_heading, ends) != nullptr;
    }
    // Assigning an empty vector releases the kinds' storage after each quick search.
    fBufferPWChar = {};
    return found;
}

// ===================== TSearchFoundList =====================

TSearchFoundList::~TSearchFoundList() { TSearchFoundList::Clear(); }

// Each holder is deleted and its slot nulled before the base list clears itself.
void TSearchFoundList::Clear() {
    for (int32_t i = 0; i < Count(); ++i) {
        delete Holder(i);
        Put(i, nullptr);
    }
    T3SortYieldingList::Clear();
}

namespace {
// The hit's distance in bytes from the start of memory.
int32_t OffsetOf(const void* item) {
    const TSearchFound_Rec& r = static_cast<const TSearchFoundHolder*>(item)->fData;
    return static_cast<int32_t>(r.where_hit_started - r.start_of_memory);
}
}  // namespace

// The key is ignored; only the item's hit offset becomes the base.
void TSearchFoundList::SetBase(const void* item, int32_t /*key*/) { base_int = OffsetOf(item); }

// Returns -1 when the item's offset is above the base, 1 when it is below, and 0 when they are
// equal.
int32_t TSearchFoundList::Compare(const void* item) const {
    const int32_t offset = OffsetOf(item);
    if (offset == base_int) return 0;
    return offset > base_int ? -1 : 1;
}

// ===================== CleanToTagOnOff =====================

std::u16string CleanToTagOnOff(const std::u16string& text) {
    std::u16string result = text;
    // From the end: the first ">" at or after each position of the text.
    size_t next_close = std::u16string::npos;
    // Scanning backwards pairs each '<' with the nearest '>' after it. In "a<b>c>", the '<' at 1
    // and the '>' at 3 become tag codes, while the '>' at 5 stays. In "<<b>" both '<' pair with
    // the one '>'. A '<' with no '>' after it stays unchanged.
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == u'>') {
            next_close = i;
        } else if (text[i] == u'<' && next_close != std::u16string::npos) {
            result[i] = kTagOpenCode;
            result[next_close] = kTagCloseCode;
        }
    }
    return result;
}

}  // namespace cv
