#include "corpus/input/FileBufHandler.h"

#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include "corpus/input/TagHandlingGeneral_markers.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/html_utils.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "platform/win/Prompts.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/UTF8_UNit.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "runtime/search/bare_assemb3.h"
#include "runtime/strings/bare_assemb.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

static_assert(kEncryptionMarkSize == ScrambledTextStart - ScrambledHeaderStart);

namespace {

constexpr uint16_t kKindSeparatorMask = kKindBlank | kKindSpace | kKindControl;
constexpr uint16_t kKindBreakMask = kKindSeparatorMask | kKindPunct;
// Units the chunk cut's loops pass between two yields.
constexpr int64_t kCutUnitsBetweenYields = int64_t{1} << 16;

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the n bytes at p without a last UTF-8 sequence that is cut
// off at the end.
int64_t WholeUTF8Sequences(const uint8_t* p, int64_t n) {
    int64_t lead = n;
    while (lead > 0 && n - lead < 4 && IsContinuation(p[lead - 1])) --lead;
    if (lead == 0) return n;
    const int64_t need = 1 + TrailingBytesForUTF8[p[lead - 1]];
    return n - (lead - 1) >= need ? n : lead - 1;
}

// Offsets (from the piece's start + head) of each UTF-16 unit's first byte
// in well-formed UTF-8, with a last entry of n; false when they do not come
// to `units` entries.
bool UTF8Offsets(const uint8_t* p, int64_t n, int32_t head, size_t units,
                 std::vector<int32_t>& offsets) {
    offsets.resize(units + 1);
    size_t u = 0;
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t b = p[i];
        if (IsContinuation(b)) continue;
        if (u >= units) return false;
        offsets[u++] = head + static_cast<int32_t>(i);
        if (b >= 0xF0) {
            if (u >= units) return false;
            offsets[u++] = head + static_cast<int32_t>(i);
        }
    }
    if (u != units) return false;
    offsets[units] = head + static_cast<int32_t>(n);
    return true;
}

// A hash of n bytes, four lanes of eight bytes at a time: a piece of a text
// read is told from the same piece read again without keeping its bytes.
uint64_t BytesHash(const uint8_t* p, size_t n) {
    constexpr uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    const auto mix = [](uint64_t lane, uint64_t w) { return std::rotl((lane ^ w) * kOdd, 29); };
    const auto word = [p](size_t at) {
        uint64_t w;
        std::memcpy(&w, p + at, 8);
        return w;
    };
    uint64_t a = n, b = n ^ 0x6A09E667F3BCC908ull, c = ~n, d = n ^ 0xBB67AE8584CAA73Bull;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        a = mix(a, word(i));
        b = mix(b, word(i + 8));
        c = mix(c, word(i + 16));
        d = mix(d, word(i + 24));
    }
    for (; i < n; ++i) a = mix(a, p[i]);
    return mix(mix(mix(mix(0, a), b), c), d);
}

void SpacesForNuls(uint8_t* text, int64_t count) {
    uint8_t* end = text + count;
    for (uint8_t* p = text; (p = static_cast<uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)))) != nullptr;)
        *p++ = ' ';
}

// The canonical composition (NFC) of s: when it changes s, out receives the
// composed text and sources, for each unit of out, the index in s of the
// first unit of the piece it was composed from (a piece runs between two
// places where composition may stop; the units of a piece that composition
// leaves as it is keep their own), and a last entry of s's length;
// answers true. Answers false, out and sources empty, when s is composed
// already (or the normaliser is missing).
bool PrecomposedWithSources(std::u16string_view s, std::u16string& out, std::vector<int32_t>& sources) {
    out.clear();
    sources.clear();
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status) || s.size() > static_cast<size_t>(INT32_MAX)) return false;
    const auto* src = reinterpret_cast<const UChar*>(s.data());
    const auto n = static_cast<int32_t>(s.size());
    int32_t pos = unorm2_spanQuickCheckYes(nfc, src, n, &status);
    if (U_FAILURE(status) || pos >= n) return false;
    out.reserve(s.size() + 16);
    sources.reserve(s.size() + 17);
    std::u16string piece;
    auto keep = [&](int32_t from, int32_t to) {
        out.append(s.data() + from, static_cast<size_t>(to - from));
        for (int32_t i = from; i < to; ++i) sources.push_back(i);
    };
    keep(0, pos);
    while (pos < n) {
        // The piece from pos to the next place where composition may stop.
        int32_t end = pos;
        UChar32 c;
        U16_NEXT(src, end, n, c);
        while (end < n) {
            int32_t next = end;
            U16_NEXT(src, next, n, c);
            if (unorm2_hasBoundaryBefore(nfc, c)) break;
            end = next;
        }
        const int32_t len = end - pos;
        piece.resize(static_cast<size_t>(len) * 3 + 8);
        status = U_ZERO_ERROR;
        int32_t made = unorm2_normalize(nfc, src + pos, len, reinterpret_cast<UChar*>(piece.data()),
                                        static_cast<int32_t>(piece.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            status = U_ZERO_ERROR;
            piece.resize(static_cast<size_t>(made));
            made = unorm2_normalize(nfc, src + pos, len, reinterpret_cast<UChar*>(piece.data()), made, &status);
        }
        if (U_FAILURE(status) || (made == len && std::equal(piece.data(), piece.data() + made, s.data() + pos))) {
            // Left as it was (a mark after a character it does not compose
            // with): each unit keeps its own source.
            keep(pos, end);
        } else {
            out.append(piece.data(), static_cast<size_t>(made));
            sources.insert(sources.end(), static_cast<size_t>(made), pos);
        }
        pos = end;
        if (pos >= n) break;
        status = U_ZERO_ERROR;
        const int32_t yes = pos + unorm2_spanQuickCheckYes(nfc, src + pos, n - pos, &status);
        if (U_FAILURE(status)) continue;
        keep(pos, yes);
        pos = yes;
    }
    if (out == s) {
        out.clear();
        sources.clear();
        return false;
    }
    sources.push_back(n);
    return true;
}

// A unit that goes on with a word before it: a letter or digit, or a
// character with no class but "defined" (a combining mark).
bool GoesOnWithAWord(uint16_t kind) { return (kind & 0x0104) != 0 || kind == 0x0200; }

// White space, a control character or a marker (the kind before a chunk
// is one as pre-processed): what a word after tag text starts after.
bool BoundsAWord(uint16_t kind) {
    return (kind & kKindMarker) != 0 || ((kind & kKindTaken) == 0 && (kind & kKindSeparatorMask) != 0);
}

std::u16string Extension(const std::u16string& name) {
    const size_t slash = name.find_last_of(u"/\\");
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
    return name.substr(dot);
}

// A ".CVencrypted" name, or the record's flag on a name whose extension has
// more than four characters.
bool IsScrambledText(const std::u16string& name, bool flagged) {
    return IsScrambledTextFileName(name) || (flagged && Extension(name).size() > 4);
}

// Where an entity that the end of the count units at t may cut off starts
// (count when none may): the last "&", not the first unit, followed by
// nothing, by "#" and decimal digits, by "#x" or "#X" and hex digits, or by
// a name with no blank or ";" that, with its "&", is at most longest units
// long (the decoder seeks no longer names).
int64_t EntityFragmentStart(const char16_t* t, int64_t count, int32_t longest) {
    auto hex = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    auto hex_sign = [](char16_t c) { return c == u'x' || c == u'X'; };
    int64_t k = count;
    while (k > 0 && (hex(t[k - 1]) || hex_sign(t[k - 1]))) --k;
    if (k >= 2 && t[k - 1] == u'#' && t[k - 2] == u'&') {
        const bool decimal = std::all_of(t + k, t + count, [](char16_t c) { return c >= u'0' && c <= u'9'; });
        const bool hexadecimal = k < count && hex_sign(t[k]) && std::all_of(t + k + 1, t + count, hex);
        if (k - 2 >= 1 && (decimal || hexadecimal)) return k - 2;
    }
    const int64_t reach = std::max<int64_t>(1, count - std::max(longest, 1));
    for (int64_t a = count - 1; a >= reach; --a) {
        const char16_t c = t[a];
        if (c == u'&') return a + 1 < count && t[a + 1] == u'#' ? count : a;
        if (c == u' ' || c == u';') break;
    }
    return count;
}

// The characters of the map's count whose every source byte lies before
// byte end (a character that end cuts through is left out).
int64_t WholeCharactersBefore(const TCharByteMap& map, int64_t end, int64_t count) {
    int64_t i = map.CharAtOrAfter(end, count);
    if (i > 0 && map.SourceByte(i) > end) i = map.CharAtOrAfter(map.SourceByte(i - 1), count);
    return i;
}

// "<HTML>" in either case at the six units.
template <class Get>
bool StartsWithHtml(int64_t units, Get unit) {
    if (units < 6 || unit(0) != u'<' || unit(5) != u'>') return false;
    static constexpr char16_t kHtml[] = u"HTML";
    for (int i = 0; i < 4; ++i) {
        char16_t c = unit(i + 1);
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        if (c != kHtml[i]) return false;
    }
    return true;
}

}  // namespace

// ---- groups of selection criteria ----

int32_t CriterionGroup(int32_t i) { return i >= 1 && i <= 15 ? (i + 2) / 3 : 0; }

namespace {
// Row i: bit j set when criteria i and j (1..12) share a group.
const std::array<uint32_t, kSelectCriteria + 1> kSameGroupTable = [] {
    std::array<uint32_t, kSelectCriteria + 1> t{};
    for (int32_t i = 1; i <= 12; ++i)
        for (int32_t j = 1; j <= 12; ++j)
            if (CriterionGroup(i) == CriterionGroup(j)) t[static_cast<size_t>(i)] |= 1u << j;
    return t;
}();
}  // namespace

bool SameSelectGroup(int32_t i, int32_t j) {
    if (i < 1 || i > kSelectCriteria || j < 1 || j > 31) return false;
    return (kSameGroupTable[static_cast<size_t>(i)] >> j) & 1u;
}

// ---- working storage ----

namespace {

struct TSparedTextBuffers {
    std::mutex lock;
    std::vector<TTextBufferSet> sets;
};

// Constant-initialised at load, so that it outlives the package's stop,
// which frees what it holds.
constinit TSparedTextBuffers spared_text_buffers;

TSparedTextBuffers& SparedTextBuffers() { return spared_text_buffers; }

template <class Buffer>
void DropIfLarge(Buffer& b) {
    if (b.capacity() * sizeof(b[0]) > kLargestSparedTextBuffer) Buffer().swap(b);
}

}  // namespace

TTextBufferSet TakeSparedTextBuffers() {
    TSparedTextBuffers& spared = SparedTextBuffers();
    std::lock_guard<std::mutex> guard(spared.lock);
    if (spared.sets.empty()) return {};
    TTextBufferSet set = std::move(spared.sets.back());
    spared.sets.pop_back();
    return set;
}

void SpareTextBuffers(TTextBufferSet&& set) {
    set.bytes.clear();
    set.text.clear();
    set.kinds.clear();
    set.offsets.clear();
    DropIfLarge(set.bytes);
    DropIfLarge(set.text);
    DropIfLarge(set.kinds);
    DropIfLarge(set.offsets);
    TSparedTextBuffers& spared = SparedTextBuffers();
    std::lock_guard<std::mutex> guard(spared.lock);
    if (spared.sets.size() < kSparedTextBufferSets) spared.sets.push_back(std::move(set));
}

void FreeSparedTextBuffers() {
    TSparedTextBuffers& spared = SparedTextBuffers();
    std::lock_guard<std::mutex> guard(spared.lock);
    spared.sets.clear();
    spared.sets.shrink_to_fit();
}

// ---- TCharByteMap ----

void TCharByteMap::SetLinear(int64_t base, int32_t head, int32_t unit) {
    linear_ = true;
    base_ = base;
    head_ = head;
    unit_ = unit;
}

void TCharByteMap::SetOffsets(int64_t base, std::vector<int32_t>&& offsets) {
    linear_ = false;
    base_ = base;
    if (&offsets != &offsets_) offsets_ = std::move(offsets);
}


int64_t TCharByteMap::CharAtOrAfter(int64_t byte, int64_t count) const {
    if (linear_) {
        const int64_t rel = byte - base_ - head_;
        if (rel <= 0) return 0;
        return std::min(count, (rel + unit_ - 1) / unit_);
    }
    const int64_t rel = byte - base_;
    const auto end = offsets_.begin() + std::min<int64_t>(count, static_cast<int64_t>(offsets_.size()));
    return std::lower_bound(offsets_.begin(), end, rel) - offsets_.begin();
}

// ---- TMyMemoryStream ----

ETextChanged::ETextChanged(const std::u16string& file_name)
    : EReadError(file_name + u" " + std::u16string(kTextChangedReason)) {}

std::function<void(const std::u16string& file_name, int64_t chunk_start)> OnWholeTextChunkLoading;
std::function<void(const std::u16string& file_name)> OnWholeTextLookedAtAgain;
std::function<void(const std::u16string& file_name, TFileStamp& stamp)> OnWholeTextStampTaken;
std::function<void(int64_t units, int64_t examined)> OnChunkCutSought;

TMyMemoryStream::TMyMemoryStream(TBufferProcessor* owner, TZipArchive* zipper,
                                 int32_t spare_buffer_size, int64_t* start_reading_from,
                                 bool the_lot_, bool may_save_buffer_file)
    : BufferProcessor(owner),
      fPointerToStartReadingFrom(start_reading_from),
      May_Save_CVbufferfile(may_save_buffer_file),
      the_lot(the_lot_),
      fSpareBufferSize(static_cast<uint32_t>(std::max(spare_buffer_size, 0))),
      Zipper(zipper) {}

TMyMemoryStream::~TMyMemoryStream() = default;

namespace {
TZipArchive& OpenedZip(TZipArchive* zipper, const std::u16string& full_name) {
    if (!zipper->Active()) {
        std::u16string archive = ZipFileFullFileName(full_name, global_current_zip_ext_slash);
        if (archive.empty()) archive = full_name;
        zipper->Open(archive, zmRead);
    }
    return *zipper;
}
}  // namespace

void TMyMemoryStream::AnalyseTextFile() {
    MyYieldProcess();
    TBufferProcessor& bp = *BufferProcessor;
    int64_t size = 0;
    if (Zipper != nullptr) {
        TZipArchive& zip = OpenedZip(Zipper, bp.fFullFilename);
        size = zip.Entry(bp.fone_data_to_process.basics.Zip_Num - 1).size;
    } else {
        bp.fTextFile = std::make_unique<TFileStream>(bp.fFullFilename, fmOpenRead | fmShareDenyNone);
        TFileStream& fs = *bp.fTextFile;
        // The size is the one the stamp holds, taken in the same look.
        bp.fTextStamp = bp.TextStampNow();
        size = bp.fTextStamp.size >= 0 ? TextBytesHeld(fs, bp.fTextStamp.size) : TextBytesHeld(fs);
        bp.fPiecesRead.clear();
        if (keeping_log)
            AddToLogFile(u"Analysing " + bp.fFullFilename + u": " + IntToStr(size) + u" bytes");
    }
    fcomplete_file_size = size;
    fchunks_altogether = size / bp.ChunkBytes;
}

void TMyMemoryStream::SetScrambled(const TChosenFileDetailsFullRec& FileRecord) {
    encrypted_stream = IsScrambledText(BufferProcessor->fFullFilename,
                                       static_cast<bool>(FileRecord.basics.encrypted));
    encryption_mark_size = encrypted_stream ? kEncryptionMarkSize : 0;
}

// A scrambled text is descrambled as it is loaded, each unit with the key
// phase of its own place in the text (the bytes before the text are kept).
void TMyMemoryStream::DescrambleLoaded(int64_t start, int64_t n) {
    if (!encrypted_stream || n <= 0) return;
    DescrambleTextPiece(fBytes.data(), static_cast<size_t>(n & ~int64_t{1}), start,
                        BufferProcessor->fScramblePassword);
}

void TMyMemoryStream::Terminate(int64_t n) {
    static constexpr uint8_t kTerminators[8] = {' ', 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(fBytes.data() + n, kTerminators, sizeof kTerminators);
    fReadThisChunk = n;
    fMemSize = n + 8;
}

int64_t TMyMemoryStream::LoadFromAFile(int32_t /*ChunkIndex*/,
                                       const TChosenFileDetailsFullRec& FileRecord,
                                       int64_t ChunkStart) {
    MyYieldProcess();
    TBufferProcessor& bp = *BufferProcessor;
    if (Zipper == nullptr) {
        has_CVBufferFile = false;
        return LoadFromAStream(FileRecord, ChunkStart);
    }
    // A zipped text is extracted whole; a window is taken from the entry.
    TZipArchive& zip = OpenedZip(Zipper, bp.fFullFilename);
    const int64_t index = FileRecord.basics.Zip_Num - 1;
    if (zip.Entry(index).size > max_zip_text_entry_bytes)
        throw EZipError(u"The text " + bp.fFullFilename + u" is too large to extract", 0);
    std::string entry = zip.ExtractToString(index);
    const auto size = static_cast<int64_t>(entry.size());
    SetScrambled(FileRecord);
    if (encrypted_stream) {
        const auto* bytes = reinterpret_cast<uint8_t*>(entry.data());
        if (bp.fScramblePassword.empty())
            bp.fScramblePassword = ScrambledFilePassword(bytes, entry.size());
        DescrambleTextPiece(reinterpret_cast<uint8_t*>(entry.data()), entry.size() & ~size_t{1}, 0,
                            bp.fScramblePassword);
    }
    int64_t start = 0;
    int64_t n = size;
    if (!the_lot) {
        start = std::clamp<int64_t>(*fPointerToStartReadingFrom, 0, size) / kWindowAlignment *
                kWindowAlignment;
        *fPointerToStartReadingFrom = start;
        n = std::max<int64_t>(0, std::min<int64_t>(int64_t{fSpareBufferSize} - 2, size - start));
    }
    fBytes.resize(static_cast<size_t>(n + 8));
    if (n > 0) std::memcpy(fBytes.data(), entry.data() + start, static_cast<size_t>(n));
    fGetChunkFrom = start;
    fcomplete_file_size = size;
    Last_chunk_ended_at = start + n;
    Terminate(n);
    return n;
}

int64_t TMyMemoryStream::LoadFromAStream(const TChosenFileDetailsFullRec& FileRecord,
                                         int64_t ChunkStart) {
    TBufferProcessor& bp = *BufferProcessor;
    TFileStream& fs = bp.TextFile();
    SetScrambled(FileRecord);
    // A whole-file reading reads the size taken with the text's stamp.
    const int64_t size = the_lot ? bp.FileHandledInfo.Complete_File_size : TextBytesHeld(fs);
    fcomplete_file_size = size;
    if (encrypted_stream && bp.fScramblePassword.empty()) {
        uint8_t head[ScrambledTextStart];
        const int64_t got = fs.ReadAtOffset(head, ScrambledTextStart, 0);
        bp.fScramblePassword = ScrambledFilePassword(head, static_cast<size_t>(std::max<int64_t>(got, 0)));
    }
    int64_t start = 0;
    int64_t n = 0;
    if (the_lot) {
        start = ChunkStart;
        n = std::max<int64_t>(0, std::min(bp.ChunkBytes + kChunkLookBytes, size - start));
    } else {
        start = std::clamp<int64_t>(*fPointerToStartReadingFrom, 0, size) / kWindowAlignment *
                kWindowAlignment;
        *fPointerToStartReadingFrom = start;
        n = std::max<int64_t>(0, std::min<int64_t>(int64_t{fSpareBufferSize} - 2, size - start));
    }
    fGetChunkFrom = start;
    fBytes.resize(static_cast<size_t>(n + 8));
    const int64_t wanted = n;
    n = std::max<int64_t>(0, fs.ReadAtOffset(fBytes.data(), n, start));
    if (the_lot) {
        if (n < wanted) throw ETextChanged(bp.fFullFilename);
        if (OnWholeTextChunkLoading) OnWholeTextChunkLoading(bp.fFullFilename, ChunkStart);
        bp.CheckTextAsRead(fBytes.data(), start, n);
        if (start + n >= size) {
            bp.LookAgainAtTheTextRead(fBytes.data(), start, n);
        } else if (bp.fTextStamp.size >= 0) {
            bp.fPiecesRead.push_back({start, n, BytesHash(fBytes.data(), static_cast<size_t>(n))});
        }
    }
    Last_chunk_ended_at = start + n;
    DescrambleLoaded(start, n);
    if (keeping_log && the_lot)
        AddToLogFile(u"Last chunk ended at " + IntToHex(Last_chunk_ended_at, 8) +
                     u", getting from " + IntToHex(start, 8) + u": have just read " +
                     IntToHex(n, 6) + u" bytes");
    Terminate(n);
    return n;
}

TFileStream& TBufferProcessor::TextFile() {
    if (!fTextFile) fTextFile = std::make_unique<TFileStream>(fFullFilename, fmOpenRead | fmShareDenyNone);
    return *fTextFile;
}

TFileStamp TBufferProcessor::TextStampNow() {
    TFileStamp stamp = FileStampOf(*fTextFile);
    if (OnWholeTextStampTaken) OnWholeTextStampTaken(fFullFilename, stamp);
    return stamp;
}

void TBufferProcessor::CheckTextAsRead(const uint8_t* bytes, int64_t start, int64_t count, bool by_bytes) {
    if (fTextStamp.size < 0) return;
    const TFileStamp now = TextStampNow();
    switch (StampChange(fTextStamp, now)) {
        case TStampChange::none:
            if (!by_bytes) return;
            break;
        case TStampChange::content: throw ETextChanged(fFullFilename);
        case TStampChange::state: break;
    }
    // The stamp taken before the bytes are read again: a change after it
    // shows in a later one.
    if (!TextHoldsWhatWasRead(bytes, start, count)) throw ETextChanged(fFullFilename);
    fTextStamp = now;
}

bool TBufferProcessor::TextHoldsWhatWasRead(const uint8_t* bytes, int64_t start, int64_t count) {
    int64_t most = count;
    for (const TPieceRead& piece : fPiecesRead) most = std::max(most, piece.count);
    const auto again = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(std::max<int64_t>(most, 1)));
    for (const TPieceRead& piece : fPiecesRead) {
        MyYieldProcess();
        if (panic_mode != panic_no_panic) return true;
        if (fTextFile->ReadAtOffset(again.get(), piece.count, piece.start) != piece.count ||
            BytesHash(again.get(), static_cast<size_t>(piece.count)) != piece.hash)
            return false;
    }
    return fTextFile->ReadAtOffset(again.get(), count, start) == count &&
           std::memcmp(again.get(), bytes, static_cast<size_t>(count)) == 0;
}

void TBufferProcessor::LookAgainAtTheTextRead(const uint8_t* bytes, int64_t start, int64_t count) {
    if (fTextStamp.size < 0) return;
    const int64_t now = FileClockNow();
    std::optional<int64_t> until = WhenToLookAgain(fTextStamp, now);
    if (!until) {
        if (!OnWholeTextLookedAtAgain) return;
        until = now;
    }
    for (int64_t t = now; t < *until && panic_mode == panic_no_panic; t = FileClockNow()) {
        FileClockWait(std::min<int64_t>(*until - t, 10000000));
        MyYieldProcess();
    }
    if (panic_mode != panic_no_panic) return;
    if (OnWholeTextLookedAtAgain) OnWholeTextLookedAtAgain(fFullFilename);
    CheckTextAsRead(bytes, start, count, true);
}

// ---- TBufferProcessor ----

TBufferProcessor::TBufferProcessor(TReaderHolderLink* Holder,
                                   TUpdateAllFileHandledInfoEvent OnUpdateAllFileHandledInfo,
                                   TOnUnicodeChangeEvent OnUnicodeChange,
                                   TTextTagHandler* TagHandler,
                                   const TChosenFileDetailsFullRec& FileRecord, list_type ListType,
                                   bool RequiringPrecomposedCharacters_, bool MaySaveBufferFile,
                                   bool IsFirstFile_)
    : fone_data_to_process(FileRecord),
      fThis_List(ListType),
      IsFirstFile(IsFirstFile_),
      May_Save_CVbufferfile(MaySaveBufferFile),
      RequiringPrecomposedCharacters(RequiringPrecomposedCharacters_),
      fTagHandler(TagHandler),
      fOnUnicodeChange(std::move(OnUnicodeChange)),
      fOnUpdateAllFileHandledInfo(std::move(OnUpdateAllFileHandledInfo)),
      WH(Holder),
      fSpared(TakeSparedTextBuffers()) {
    fwchar_kinds = std::move(fSpared.kinds);
    fCharMap.Offsets() = std::move(fSpared.offsets);
    fFullFilename = FolderWithDelimiter(FileRecord.Path) + FileRecord.basics.ShortFileName;
    BufferDetails.SectionStarts = std::make_unique<TSectionStartsList>();
    FileHandledInfo.within_a_zip = FileRecord.basics.Zip_Num > 0;
    if (FileHandledInfo.within_a_zip) fZipper = std::make_unique<TZipArchive>();
    if (fTagHandler != nullptr) {
        fTagHandler->BufsSectionStarts = BufferDetails.SectionStarts.get();
        fTagHandler->ArrayOfTextMarkersFoundPtr = &BufferDetails.Arr_OfTextMarkersFound;
    }
    Global_LowestJumpTo = 0;
}

TBufferProcessor::~TBufferProcessor() {
    fSpared.kinds = std::move(fwchar_kinds);
    fSpared.offsets = std::move(fCharMap.Offsets());
    SpareTextBuffers(std::move(fSpared));
    if (fOnUpdateAllFileHandledInfo) {
        try {
            fOnUpdateAllFileHandledInfo(FileHandledInfo, IsFirstFile);
        } catch (...) {
        }
    }
    if (fTagHandler != nullptr) {
        if (fTagHandler->BufsSectionStarts == BufferDetails.SectionStarts.get())
            fTagHandler->BufsSectionStarts = nullptr;
        if (fTagHandler->ArrayOfTextMarkersFoundPtr == &BufferDetails.Arr_OfTextMarkersFound)
            fTagHandler->ArrayOfTextMarkersFoundPtr = nullptr;
    }
}

bool TBufferProcessor::AfterPreProcessing() { return true; }
void TBufferProcessor::HandleTextStatsAtEndOfBuffer(int32_t, int32_t) {}
bool TBufferProcessor::ProcessAChunkOfFile(int32_t, int32_t, int32_t) { return false; }

void TBufferProcessor::AnalyseFileSize() {
    TMyMemoryStream stream(this, fZipper.get(), SpareBufferSize, &StartReadingFrom, true, false);
    stream.AnalyseTextFile();
    const int64_t size = stream.fcomplete_file_size;
    fChunksToDo = fZipper ? 0 : Clamp32(size / ChunkBytes);
    FileHandledInfo.Complete_File_size = size;
    file_analysed = true;
}

bool TBufferProcessor::SetupTheBuffer() {
    ClearGlobalOneTextStats();
    AnalyseFileSize();
    if (FileHandledInfo.Complete_File_size <= 0) {
        if (keeping_log) AddToLogFile(u"SetupTheBuffer failed");
        return false;
    }
    ftag_clearing_max = GetIgnoreTagsSpan();
    Translating_Tags = GetTagsTranslateWanted();
    Retaining_TagFileTags = GetTagsWanted();
    End_Of_Header = GetEndOfTextHeader();
    Cutting_Header = !End_Of_Header.empty();
    Removing_unwanted_TagFile_Tags = GetTagsExcludeWanted();
    Clearing_Excess_Spaces = false;
    const textsett_rec32& ts = WH->TextSettings();
    Removing_IgnoreTags = ts.ignore_tags.PairUsed(0);
    Marking_IgnoreTags = Removing_IgnoreTags;
    Removing_Punctuation = true;
    fMarking_Text_Elements = true;
    const fixed_lang_details_rec32& lang = ts.language_info;
    wide_allowables.clear();
    for (const char16_t c : lang.allowable_middle_letters) {
        if (c == 0) break;
        wide_allowables += c;
    }
    if (!lang.hyphen_breaks_word) wide_allowables += u'-';
    if (GetTextSelectingAtAll()) {
        for (int32_t i = 1; i <= kSelectCriteria; ++i) {
            TSelectTextFile_RecW rec;
            GetTextSelectAtAllString(static_cast<uint16_t>(i), rec);
            SetASelectCriterion(i, rec);
        }
    }
    fHandlingOnlyPartsOfTexts = fTagHandler != nullptr && fTagHandler->HandlingOnlyPartsOfText;
    May_Save_CVbufferfile = May_Save_CVbufferfile && !fHandlingOnlyPartsOfTexts && !fCheckingBetween;
    if (fTagHandler != nullptr) fTagHandler->ClearArrayOfTagsPresent();
    return true;
}

void TBufferProcessor::SetASelectCriterion(int32_t i, const TSelectTextFile_RecW& criterion) {
    if (i < 1 || i > kSelectCriteria || criterion.seekStart[0] == 0) return;
    fCheckingBetween = true;
    const auto slot = static_cast<size_t>(i - 1);
    ftext_select_atall_W[slot] = criterion;
    // The 8-bit copy in the settings language's code page; a criterion the
    // code page cannot hold exactly (within its 80 bytes) is never found in
    // an 8-bit text.
    bool held = true;
    auto copy = [this, &held](const eightywidechar& from, eightychar& to) {
        const auto* end = std::find(std::begin(from), std::end(from), u'\0');
        const std::u16string_view v(from, static_cast<size_t>(end - std::begin(from)));
        const std::optional<std::string> a = StringToAnsiExactly(v, SettingsCodePage());
        std::memset(to, 0, sizeof to);
        if (!a || a->size() > sizeof to - 1) {
            held = false;
            return;
        }
        std::memcpy(to, a->data(), a->size());
    };
    TSelectTextFile_RecA& a = ftext_select_atall_A[slot];
    copy(criterion.seekStart, a.seekStart);
    copy(criterion.seek_wilds, a.seek_wilds);
    copy(criterion.seekEnd, a.seekEnd);
    a.length_of_seek = criterion.length_of_seek;
    a.ato_necessario = criterion.ato_necessario;
    a.contains_wildcard = static_cast<bool>(criterion.contains_wildcard);
    fCriterionHeldA[slot] = held;
}

UINT TBufferProcessor::SettingsCodePage() const {
    const textsett_rec32& ts = WH->TextSettings();
    return ts.language_info.win_codepage != 0 ? ts.language_info.win_codepage
                                              : AnsiCodePageOfLCID(ts.language_info.lcid);
}

bool TBufferProcessor::ReadAndProcess(int32_t FileNumber) {
    if (!fReadTheWholeFile) May_Save_CVbufferfile = false;
    TMyMemoryStream stream(this, fZipper.get(), SpareBufferSize, &StartReadingFrom,
                           fReadTheWholeFile, May_Save_CVbufferfile);
    stream.fBytes = std::move(fSpared.bytes);
    stream.fUnicode_Buffer = std::move(fSpared.text);
    fStream = &stream;
    struct Release {
        TBufferProcessor* bp;
        TMyMemoryStream& stream;
        ~Release() {
            bp->fStream = nullptr;
            bp->fSpared.bytes = std::move(stream.fBytes);
            bp->fSpared.text = std::move(stream.fUnicode_Buffer);
        }
    } release{this, stream};
    if (GlobalProgress != nullptr) GlobalProgress->ProgressLongMessage(fFullFilename);
    if (keeping_log) AddToLogFile(u"TEXT FILE = " + fFullFilename);
    MyYieldProcess();
    if (!file_analysed) {
        stream.AnalyseTextFile();
        FileHandledInfo.Complete_File_size = stream.fcomplete_file_size;
        fChunksToDo = fZipper ? 0 : Clamp32(stream.fcomplete_file_size / ChunkBytes);
        file_analysed = true;
    }
    const int64_t size = FileHandledInfo.Complete_File_size;
    if (size <= 0) return true;
    fKindBeforeChunk = kKindSpace;
    fMarkerEdge = {};
    fCutAt = -1;
    bool result = true;
    StartCacheUse();
    struct EndCacheUse {
        TBufferProcessor* bp;
        ~EndCacheUse() { bp->DropCacheWrite(); }
    } end_cache_use{this};
    if (fReadTheWholeFile) {
        int32_t i = 0;
        while (result && panic_mode == panic_no_panic && stream.Last_chunk_ended_at < size) {
            if (keeping_log)
                AddToLogFile(fone_data_to_process.basics.ShortFileName + u" chunk " +
                             IntToStr(i + 1) + u" of " + IntToStr(fChunksToDo + 1) + u" ********");
            const int64_t before = stream.Last_chunk_ended_at;
            try {
                result = LoadAndProcessChunk(i, FileNumber);
            } catch (const EStreamError& e) {
                // Nothing of the text handed over: the caller leaves it out.
                // A text that changed, or can no longer be opened, after its
                // first chunk keeps what was handed over.
                const bool changed = dynamic_cast<const ETextChanged*>(&e) != nullptr ||
                                     dynamic_cast<const EFOpenError*>(&e) != nullptr;
                if (i == 0 || !changed) throw;
                PostNoticeToShell(ETextChanged(fFullFilename).Message() +
                                  u": what was read before the change is counted");
                break;
            }
            HandleTextStatsAtEndOfBuffer(i + 1, fChunksToDo + 1);
            if (i == fChunksToDo && stream.Last_chunk_ended_at < size) ++fChunksToDo;
            if (stream.Last_chunk_ended_at <= before) break;  // nothing more could be read
            ++i;
        }
    } else {
        result = panic_mode == panic_no_panic && LoadAndProcessChunk(0, -1);
    }
    if (keeping_log)
        AddToLogFile(u"TEXT FILE analysed. Size = " + IntToStr(size) + u" (whole file = " +
                     (fReadTheWholeFile ? u"True" : u"False") + u") and processed = " +
                     (result ? u"True" : u"False"));
    return result;
}

bool TBufferProcessor::ChunkReachesEnd() const {
    return fStream->Last_chunk_ended_at >= FileHandledInfo.Complete_File_size;
}

void TBufferProcessor::CheckCount(int64_t count) const {
    if (count > INT32_MAX - 8)
        throw EReadError(u"file read error : " + fFullFilename + u" (chunk too large)");
}

bool TBufferProcessor::LoadAndProcessChunk(int32_t ChunkIndex, int32_t FileNumber) {
    MyYieldProcess();
    const int64_t start = fStream->Last_chunk_ended_at;
    if (fTagHandler != nullptr) fTagHandler->FileBytePos = Clamp32(start);
    bool ok = false;
    try {
        ok = (fCacheReading && TakeChunkFromCache(ChunkIndex)) || LoadAndPrepareChunk(ChunkIndex, start);
        // The next chunk goes on from this one's last unit as pre-processed;
        // for the search, from a found sentence end glued to a word where
        // that unit stays in its word.
        const int32_t count = BufferDetails.ValidBufferCharacters;
        if (ok && count > 0 && KindCount() >= static_cast<size_t>(count)) {
            const uint16_t* kinds = WChar_Kinds_Start();
            fKindBeforeChunk = kinds[count - 1];
            if (current_tool_var != tt_wordlist &&
                EndsInAGluedFoundEnd(kinds, kinds - 1, count,
                                     fBufferIsUnicode ? static_cast<const char16_t*>(StartOfText) : nullptr))
                fKindBeforeChunk = kKindAutoSentenceEnd;
        }
        if (ok && !FileHandledInfo.ThisFileNotWanted) {
            MyYieldProcess();
            const int32_t jump = FirstJumpToPosition(fone_data_to_process);
            Global_LowestJumpTo = 0;
            if (jump > 0) {
                const int64_t unit = fBufferIsUnicode ? 2 : 1;
                Global_LowestJumpTo = Clamp32(CharacterAtSourceByte(jump) * unit);
            }
            if (jump <= 0 || fStream->Last_chunk_ended_at >= jump)
                ok = ProcessAChunkOfFile(FileNumber, ChunkIndex, fChunksToDo);
        }
    } catch (...) {
        fwchar_kinds.clear();
        throw;
    }
    fwchar_kinds.clear();
    return ok;
}

bool TBufferProcessor::LoadAndPrepareChunk(int32_t ChunkIndex, int64_t start) {
    if ((!fReadTheWholeFile || ChunkIndex > 0) && !fEncodingKnown) {
        // A window, or a chunk after chunks taken from the cache, is decoded
        // with the encoding found at the text's start.
        int64_t from = 0;
        TMyMemoryStream head(this, fZipper.get(), 65536 + 2, &from, false, false);
        const int64_t got = head.LoadFromAFile(0, fone_data_to_process, 0);
        fBuffer = head.Memory();
        fChunkSourceStart = 0;
        if (got > 0) AnalyseTextEncoding(got);
        if (PleaseConvertTheFileToUnicode) return false;
    }
    const int64_t n = fStream->LoadFromAFile(ChunkIndex, fone_data_to_process, start);
    fBuffer = fStream->Memory();
    StartOfText = fBuffer;
    BufferDetails.ValidBufferCharacters = Clamp32(n);
    return n > 0 && AllocateTextBuffer(n, ChunkIndex, fReadTheWholeFile ? fChunksToDo : -1) &&
           DoAllPreProcessing(n, ChunkIndex, fChunksToDo);
}

void TBufferProcessor::SetUseUnicode(bool on) {
    if (fTagHandler != nullptr) fTagHandler->SetUse_Unicode(on);
}

void TBufferProcessor::DecideUTF8(int64_t n) {
    fTextIsUTF8 = static_cast<bool>(FileHandledInfo.UTFSigned);
    if (fTextIsUTF8) return;
    // Once per text: the whole of it is UTF-8 or it is not.
    const bool whole_loaded =
        fChunkSourceStart == 0 && n >= FileHandledInfo.Complete_File_size;
    const TFileContentsSet kind = whole_loaded || fZipper
                                      ? FileBufferType(fBuffer, true, n)
                                      : FileContentsType(TextFile(), true);
    fTextIsUTF8 = kind.Contains(fc_UTF8);
}

bool TBufferProcessor::AskToConvertOnDisk() {
    uint8_t flags = GetConvertTextFileOptions();
    if ((flags & 8) == 0 || (flags & 4) == 0 || Global_run_without_error_messages ||
        !SuspendProgressDisplay())
        return false;
    const int32_t answer = OKtoSaveXInUnicode(HWND{}, fFullFilename);
    if (answer == mrNoToAll || answer == mrYesToAll) flags = static_cast<uint8_t>(flags & ~4);
    SetConvertTextFileOptions(flags);
    ResumeProgressDisplay();
    return answer == mrYes || answer == mrYesToAll;
}

void TBufferProcessor::AnalyseTextEncoding(int64_t n) {
    FileHandledInfo.UTFSigned = false;
    fTextSignature = 0;
    std::memcpy(&fTextSignature, fBuffer, static_cast<size_t>(std::min<int64_t>(n, 4)));
    FileSignatureBytes = 0;
    fTextHeadBytes = 0;
    LittleEndian = false;
    bool unicode = false;
    const uint32_t mark = fStream != nullptr ? fStream->encryption_mark_size : 0;
    if (n >= 3) {
        if (UnicodeSigned(fBuffer) != nullptr) {
            unicode = true;
            FileSignatureBytes = 2;
            LittleEndian = UnicodeByteReversed(fBuffer) != nullptr;
            fTextHeadBytes = 2 + mark;
        } else if (StringIsInUnicode(fBuffer, n)) {
            unicode = true;
        }
    }
    if (mark != 0 && FileSignatureBytes == 0)
        throw EReadError(u"file read error : " + fFullFilename + u" is not a scrambled text copy");
    FileHandledInfo.This_text_is_unicode = unicode;
    SetUseUnicode(unicode);
    FileHandledInfo.HTML_text = false;
    fCodePage = SettingsCodePage();
    const uint8_t* text = fBuffer + fTextHeadBytes;
    const int64_t left = n - fTextHeadBytes;
    if (unicode) {
        const bool swapped = LittleEndian;
        FileHandledInfo.HTML_text = StartsWithHtml(left / 2, [&](int64_t i) {
            const uint8_t lo = text[2 * i + (swapped ? 1 : 0)];
            const uint8_t hi = text[2 * i + (swapped ? 0 : 1)];
            return static_cast<char16_t>(lo | (hi << 8));
        });
    } else {
        FileHandledInfo.UTFSigned =
            n >= 3 && IsUTF8Signature(TThreeBytes{fBuffer[0], fBuffer[1], fBuffer[2]});
        if (FileHandledInfo.UTFSigned) fTextHeadBytes = 3;
        DecideUTF8(n);
        if (FileHandledInfo.UTFSigned && AskToConvertOnDisk()) {
            PleaseConvertTheFileToUnicode = true;
            return;
        }
        // UTF-8 is read as UTF-16 in memory; the text itself is left alone.
        if (fTextIsUTF8) WH->SetTextSettingsMustUseUnicode(true);
        FileHandledInfo.HTML_text = StartsWithHtml(
            n - fTextHeadBytes, [&](int64_t i) { return static_cast<char16_t>(fBuffer[fTextHeadBytes + i]); });
    }
    fEncodingKnown = true;
}

bool TBufferProcessor::AllocateTextBuffer(int64_t n, int32_t ChunkIndex, int32_t ChunksToDo) {
    try {
        SetCurrentActivity(u"allocating memory", u"AllocationDone");
        fChunkSourceStart = fStream->fGetChunkFrom;
        // A chunk of a whole-file reading is its first ChunkBytes loaded;
        // the bytes loaded after them are looked over, never handed over.
        const int64_t part = fReadTheWholeFile && !fZipper ? std::min(n, ChunkBytes) : n;
        if (!fEncodingKnown) {
            AnalyseTextEncoding(part);
            if (PleaseConvertTheFileToUnicode) return false;
        }
        const bool cut = fReadTheWholeFile && !fZipper &&
                         (ChunksToDo > ChunkIndex || fChunkSourceStart + part < FileHandledInfo.Complete_File_size);
        PrepareChunkText(n, part, cut);
        int64_t count = BufferDetails.ValidBufferCharacters;
        MyYieldProcess();
        if (!cut && fReadTheWholeFile) {
            fStream->Last_chunk_ended_at = fZipper ? FileHandledInfo.Complete_File_size
                                                   : fCharMap.SourceByte(count);
        }
        fKindAfterChunk = 0;
        // The kinds of every loaded character: the cut is chosen by them.
        const bool ok = ComputeCharacterKinds(count);
        if (ok && cut) count = CutChunk(fCharMap.CharAtOrAfter(fChunkPartEnd, count), count);
        BufferDetails.ValidBufferCharacters = static_cast<int32_t>(count);
        return ok;
    } catch (const Exception&) {
        throw Exception(BugReportText());
    }
}

void TBufferProcessor::PrepareChunkText(int64_t n, int64_t part, bool cut) {
    const int64_t start = fChunkSourceStart;
    const int64_t head = std::clamp<int64_t>(int64_t{fTextHeadBytes} - start, 0, n);
    uint8_t* raw = fBuffer + head;
    int64_t len = n - head;
    const bool at_end = start + n >= FileHandledInfo.Complete_File_size;
    if (FileHandledInfo.This_text_is_unicode) {
        len &= ~int64_t{1};
        auto* units = reinterpret_cast<char16_t*>(raw);
        const int64_t count = len / 2;
        if (LittleEndian)
            for (int64_t i = 0; i < count; ++i)
                units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
        units[count] = 0;
        StartOfText = units;
        fCharMap.SetLinear(start, static_cast<int32_t>(head), 2);
        BufferDetails.ValidBufferCharacters = static_cast<int32_t>(count);
        fBufferIsUnicode = true;
    } else {
        const bool convert = WH->TextSettings().must_use_Unicode || FileHandledInfo.HTML_text;
        if (!convert) {
            StartOfText = raw;
            raw[len] = 0;
            fCharMap.SetLinear(start, static_cast<int32_t>(head), 1);
            BufferDetails.ValidBufferCharacters = static_cast<int32_t>(len);
            fBufferIsUnicode = false;
        } else {
            std::u16string& out = fStream->fUnicode_Buffer;
            std::vector<int32_t>& offsets = fCharMap.Offsets();
            bool mapped = false;
            if (fTextIsUTF8) {
                if (!at_end) len = WholeUTF8Sequences(raw, len);
                // A window may begin inside a sequence.
                int64_t skip = 0;
                if (!fReadTheWholeFile)
                    while (skip < len && skip < 3 && IsContinuation(raw[skip])) ++skip;
                TTextDecoding utf8;
                utf8.encoding = te_UTF8;
                const TTextDecoding d = DecodeTextPiece(raw + skip, len - skip, utf8, out);
                if (d.replaced || out.size() != static_cast<size_t>(len - skip)) {
                    mapped = d.replaced ? false
                                        : UTF8Offsets(raw + skip, len - skip,
                                                      static_cast<int32_t>(head + skip),
                                                      out.size(), offsets);
                    if (!mapped) {
                        MultiByteToWideCharWithOffsets(CP_UTF8, reinterpret_cast<char*>(raw + skip),
                                                       static_cast<int32_t>(len - skip), out, offsets);
                        for (int32_t& o : offsets) o += static_cast<int32_t>(head + skip);
                        mapped = true;
                    }
                    fCharMap.SetOffsets(start, std::move(offsets));
                } else {
                    fCharMap.SetLinear(start, static_cast<int32_t>(head + skip), 1);
                }
            } else if (IsSingleByteCodePage(fCodePage)) {
                out = ConvertedToWideString(fCodePage, reinterpret_cast<const char*>(raw),
                                            static_cast<int32_t>(len));
                fCharMap.SetLinear(start, static_cast<int32_t>(head), 1);
            } else {
                if (!MultiByteToWideCharWithOffsets(fCodePage, reinterpret_cast<char*>(raw),
                                                    static_cast<int32_t>(len), out, offsets))
                    throw EReadError(u"file read error : code page " + IntToStr(fCodePage) +
                                     u" is not supported");
                for (int32_t& o : offsets) o += static_cast<int32_t>(head);
                fCharMap.SetOffsets(start, std::move(offsets));
            }
            CheckCount(static_cast<int64_t>(out.size()));
            out.reserve(out.size() + 4);
            StartOfText = out.data();
            BufferDetails.ValidBufferCharacters = static_cast<int32_t>(out.size());
            FileHandledInfo.Had_to_convert_to_unicode = true;
            SetUseUnicode(true);
            fBufferIsUnicode = true;
        }
    }
    // The chunk ends after its whole characters; a character composed from
    // one begun before its end stays in it.
    const int64_t units = BufferDetails.ValidBufferCharacters;
    fChunkPartEnd = fCharMap.SourceByte(part < n ? WholeCharactersBefore(fCharMap, start + part, units) : units);
    if (FileHandledInfo.HTML_text) {
        int64_t count = BufferDetails.ValidBufferCharacters;
        ReplaceHTMLEntities(count, cut);
        BufferDetails.ValidBufferCharacters = static_cast<int32_t>(count);
    }
    // Marks that entities give compose as typed ones do.
    if (fBufferIsUnicode && RequiringPrecomposedCharacters) ComposeChunkText();
    if (fTagHandler != nullptr && fTagHandler->Use_Unicode()) WH->SetTextSettingsMustUseUnicode(true);
    if (fOnUnicodeChange) fOnUnicodeChange(fBufferIsUnicode);
}

void TBufferProcessor::ComposeChunkText() {
    const auto* units = static_cast<const char16_t*>(StartOfText);
    const auto count = static_cast<size_t>(BufferDetails.ValidBufferCharacters);
    std::vector<int32_t>& sources = fComposeSources;
    if (!PrecomposedWithSources(std::u16string_view(units, count), fComposedText, sources)) return;
    // Each composed unit is at the source byte of the piece it was composed
    // from, through the map of the text it was composed from.
    for (int32_t& s : sources) s = static_cast<int32_t>(fCharMap.SourceByte(s) - fChunkSourceStart);
    std::swap(sources, fCharMap.Offsets());
    fCharMap.SetOffsets(fChunkSourceStart, std::move(fCharMap.Offsets()));
    // The decoded text, which units may be, is kept for the next chunk's
    // composition.
    std::u16string& out = fStream->fUnicode_Buffer;
    out.swap(fComposedText);
    CheckCount(static_cast<int64_t>(out.size()));
    out.reserve(out.size() + 4);
    StartOfText = out.data();
    BufferDetails.ValidBufferCharacters = static_cast<int32_t>(out.size());
}

void TBufferProcessor::ReplaceHTMLEntities(int64_t& count, bool cut) {
    auto* t = static_cast<char16_t*>(StartOfText);
    char16_t* first = std::find(t, t + count, u'&');
    if (first == t + count) return;
    if (EntityList != nullptr && EntityList->Count() == 0) {
        EntityList->LoadedFromFile(FolderWithDelimiter(GetUserReadWriteFolder()) + u"html_entities.txt");
    }
    if (cut) {
        // An entity that the chunk's end may have cut off is left to the
        // next chunk, which starts at or before its "&"; so is one that the
        // end of what was loaded may have cut off.
        const int32_t longest = EntityList != nullptr ? EntityList->LongestHuman() : 0;
        fChunkPartEnd = fCharMap.SourceByte(
            EntityFragmentStart(t, fCharMap.CharAtOrAfter(fChunkPartEnd, count), longest));
        count = EntityFragmentStart(t, count, longest);
        t[count] = 0;
        if (first >= t + count) return;
    }
    // Entities are decoded one stretch at a time ("&" up to the next "&"),
    // so that each decoded character keeps the source byte of its "&".
    std::vector<int32_t> offsets;
    offsets.resize(static_cast<size_t>(count) + 1);
    for (int64_t i = 0; i <= count; ++i)
        offsets[static_cast<size_t>(i)] = static_cast<int32_t>(fCharMap.SourceByte(i) - fChunkSourceStart);
    int64_t o = first - t;
    int64_t i = o;
    while (i < count) {
        int64_t j = i + 1;
        while (j < count && t[j] != u'&') ++j;
        const int64_t seg = j - i;
        fEntityScratch.assign(t + i, static_cast<size_t>(seg));
        // The whole stretch, zero units too: the rest after its entity is
        // taken as copied.
        const auto units = static_cast<int32_t>(seg);
        const int32_t got = DecodeHtmlEntities(fEntityScratch.data(), units);
        const bool same = got == seg && std::equal(t + i, t + j, fEntityScratch.data());
        if (same) {
            for (int64_t k = i; k < j; ++k, ++o) {
                t[o] = t[k];
                offsets[static_cast<size_t>(o)] = offsets[static_cast<size_t>(k)];
            }
        } else {
            const int64_t produced = (fEntityScratch[0] & 0xFC00) == 0xD800 ? 2 : 1;
            const int64_t consumed = seg - (got - produced);
            const int32_t amp = offsets[static_cast<size_t>(i)];
            for (int64_t k = 0; k < produced; ++k, ++o) {
                t[o] = fEntityScratch[static_cast<size_t>(k)];
                offsets[static_cast<size_t>(o)] = amp;
            }
            for (int64_t k = i + consumed; k < j; ++k, ++o) {
                t[o] = t[k];
                offsets[static_cast<size_t>(o)] = offsets[static_cast<size_t>(k)];
            }
        }
        i = j;
    }
    offsets[static_cast<size_t>(o)] = offsets[static_cast<size_t>(count)];
    offsets.resize(static_cast<size_t>(o) + 1);
    t[o] = 0;
    count = o;
    fCharMap.SetOffsets(fChunkSourceStart, std::move(offsets));
}

template <class Unit>
int64_t TBufferProcessor::ChunkCutIndex(const Unit* t, const uint16_t* kinds, int64_t count,
                                        int64_t& examined) const {
    // The tag pairs the pre-processing brackets, within the tag span.
    std::array<std::pair<char16_t, char16_t>, 7> pairs{};
    size_t tag_pairs = 0;
    if (ftag_clearing_max > 0) {
        if (Removing_IgnoreTags || Marking_IgnoreTags) {
            const TIgnore_tag_type& ignore = WH->TextSettings().ignore_tags;
            for (int pair = 0; pair < 6 && ignore.StartOf(pair) != 0; ++pair)
                pairs[tag_pairs++] = {ignore.StartOf(pair), ignore.EndOf(pair)};
        }
        if (fTagHandler != nullptr) pairs[tag_pairs++] = {u'<', u'>'};
    }
    const int64_t span = ftag_clearing_max;
    // Every unit a loop below reads is counted in examined (once for each
    // loop that reads it). The loops over the chunk yield now and then; once
    // a stop is asked for, the chunk is cut at its last unit (the reading
    // ends with it).
    examined = 0;
    int64_t until_yield = kCutUnitsBetweenYields;
    auto stopped = [&until_yield, &examined] {
        ++examined;
        if (--until_yield > 0) return false;
        until_yield = kCutUnitsBetweenYields;
        MyYieldProcess();
        return panic_mode != panic_no_panic;
    };
    const int64_t when_stopped = count > 1 ? count - 1 : count;
    // Where the tag that pair p opens at unit s ends: its closing unit within
    // the span, count when it runs on after the loaded units, -1 when it is
    // no tag (not closed within the span, or opened again first).
    auto tag_end = [&](size_t p, int64_t s) -> int64_t {
        const auto [open, close] = pairs[p];
        for (int64_t k = s + 1; k < s + span; ++k) {
            ++examined;
            if (k >= count) return count;
            const char16_t c = t[k];
            if (c == close) return k;
            if (c == open) return -1;
        }
        return -1;
    };
    // Each tag of pair p that opens at or after unit from, as mark(s, e):
    // its opening unit and its last loaded one. A tag holds no opening unit
    // of its pair after its first, so the scans stay linear in the chunk.
    // False when a stop came.
    auto each_tag = [&](size_t p, int64_t from, auto&& mark) {
        const char16_t open = pairs[p].first;
        for (int64_t s = from; s < count; ++s) {
            if (stopped()) return false;
            if (static_cast<char16_t>(t[s]) != open) continue;
            const int64_t e = std::min(tag_end(p, s), count - 1);
            if (e < 0) continue;
            mark(s, e);
            s = e;
        }
        return true;
    };
    // A cut between two units of one character or one source place (a
    // surrogate pair, a composition, a decoded entity), or of a line end
    // (CR LF).
    auto split = [&](int64_t i) {
        if (t[i] == Unit('\n') && t[i - 1] == Unit('\r')) return true;
        if constexpr (sizeof(Unit) == 2)
            if ((t[i] & 0xFC00) == 0xDC00 && (t[i - 1] & 0xFC00) == 0xD800) return true;
        return !fCharMap.Linear() && fCharMap.SourceByte(i) == fCharMap.SourceByte(i - 1);
    };

    // A break among the last units: at c, no tag holds both unit c - 1 and
    // unit c (a tag opened within the span before the first place tried,
    // closed at or after c; a pair closed by its opening unit holds none).
    const int64_t lo = std::max<int64_t>(1, count - kChunkBreakReach);
    const int64_t from = std::clamp<int64_t>(lo + 1 - std::max<int64_t>(span, 1), 0, count);
    std::vector<uint8_t> held(static_cast<size_t>(count - from), 0);
    for (size_t p = 0; p < tag_pairs; ++p) {
        if (pairs[p].first == pairs[p].second) continue;
        const bool whole = each_tag(p, from, [&](int64_t s, int64_t e) {
            std::fill(held.begin() + (s + 1 - from), held.begin() + (e + 1 - from), uint8_t{1});
        });
        if (!whole) return when_stopped;
    }
    for (const unsigned highest : {31u, 32u}) {
        for (int64_t k = count - 2; k >= lo; --k) {
            ++examined;
            if (static_cast<unsigned>(t[k]) > highest) continue;
            // A CR LF stays with the chunk: the cut goes after it.
            int64_t c = k;
            if (t[k] == Unit('\n') && t[k - 1] == Unit('\r'))
                c = k + 1;
            else if (t[k] == Unit('\r') && t[k + 1] == Unit('\n'))
                c = k + 2;
            if (c < count && held[static_cast<size_t>(c - from)] == 0 && !split(c)) return c;
        }
    }

    // No break: the tags of the chunk as the same test finds them, 2 at a
    // tag's first unit and 1 at its others (to the loaded end for a tag
    // closed after it).
    std::vector<uint8_t> tagged(static_cast<size_t>(count), 0);
    for (size_t p = 0; p < tag_pairs; ++p) {
        const bool whole = each_tag(p, 0, [&](int64_t s, int64_t e) {
            tagged[static_cast<size_t>(s)] = 2;
            std::fill(tagged.begin() + s + 1, tagged.begin() + e + 1, uint8_t{1});
        });
        if (!whole) return when_stopped;
    }
    auto inside_tag = [&](int64_t i) { return tagged[static_cast<size_t>(i)] == 1; };
    // A run of units in tags, found from one of its units and kept: the
    // places tried one after the other below meet each run in a few such
    // keepers, so that each run is walked a few times at most.
    struct TTagRun {
        int64_t first = 0, last = -1;
    };
    auto run_of = [&](TTagRun& r, int64_t u) -> const TTagRun& {
        if (u < r.first || u > r.last) {
            r.first = r.last = u;
            while (r.first > 0 && tagged[static_cast<size_t>(r.first - 1)] != 0) --r.first;
            while (r.last + 1 < count && tagged[static_cast<size_t>(r.last + 1)] != 0) ++r.last;
            examined += r.last - r.first + 1;
        }
        return r;
    };
    // The pre-processing looks through tags it takes out: the unit before i
    // and the unit at or after i outside tags (-1 and count for none loaded).
    auto before_tags = [&](TTagRun& r, int64_t i) {
        const int64_t j = i - 1;
        return j < 0 || tagged[static_cast<size_t>(j)] == 0 ? j : run_of(r, j).first - 1;
    };
    auto after_tags = [&](TTagRun& r, int64_t i) {
        return i >= count || tagged[static_cast<size_t>(i)] == 0 ? i : run_of(r, i).last + 1;
    };
    auto joined = [&](int64_t i) {
        return split(i) || (GoesOnWithAWord(kinds[i - 1]) && GoesOnWithAWord(kinds[i]));
    };
    auto allowed = [&](Unit c) {
        for (const char16_t a : wide_allowables)
            if (c == static_cast<Unit>(a)) return true;
        return false;
    };
    textsett_rec32 settings;
    GetTextSettings(settings);
    const bool middles_at_right = settings.language_info.allow_middles_at_right;
    const bool middles_at_left = settings.language_info.allow_middles_at_left;
    auto word_unit = [&](int64_t j) { return (kinds[j] & 0x0104) != 0; };
    // Unit x, outside tags and no word unit itself, made part of a word by
    // the pre-processing: a number's point between two digits, or an
    // allowed middle letter after a word unit and before one (looking
    // through tags to the units l before x and r after it; at a word's edge
    // where the language keeps them). What is not loaded may be a word unit.
    // Other punctuation between two word units is blanked in the text, at
    // the edges of a chunk too (BlankMidWordPunctuationAtEdges).
    auto in_word = [&](int64_t x, auto&& l_of, auto&& r_of) {
        if (x < 1 || x >= count || GoesOnWithAWord(kinds[x]) || t[x] <= Unit(32)) return false;
        const bool point = t[x] == Unit('.') || t[x] == Unit(',') || t[x] == static_cast<Unit>(0xB7);
        if (point && x + 1 < count && (kinds[x - 1] & kKindDigit) != 0 && (kinds[x + 1] & kKindDigit) != 0)
            return true;
        if (!allowed(t[x])) return false;
        const int64_t l = l_of(), r = r_of();
        const bool left = middles_at_left || (l >= 0 && word_unit(l));
        const bool right = middles_at_right || r >= count || word_unit(r);
        return left && right;
    };
    // A cut where the whole text's pass reads the same words and ends: no
    // word, tag or in-word character goes over it, nor what follows a word
    // through tags (its punctuation, or tags that may mark it). Nor a place
    // right after a tag where what follows through tags is neither a word
    // unit nor white space (or is not loaded) and what the tags follow (the
    // kind before the chunk at a = -1) is no white space: a search of the
    // next chunk sees the tags before its first unit but not what they follow.
    TTagRun near, left, right;
    auto clean = [&](int64_t i) {
        if (joined(i) || inside_tag(i)) return false;
        const int64_t a = before_tags(near, i), b = after_tags(near, i);
        if (a >= 0 && GoesOnWithAWord(kinds[a]) && (b > i || (kinds[b] & kKindPunct) != 0)) return false;
        if (tagged[static_cast<size_t>(i - 1)] != 0 && !BoundsAWord(kinds[a]) &&
            (b >= count || (!word_unit(b) && !BoundsAWord(kinds[b]))))
            return false;
        // Through tags, what follows a is b and what precedes b is a.
        return !in_word(a, [&] { return before_tags(left, a); }, [&] { return b; }) &&
               !in_word(b, [&] { return a; }, [&] { return after_tags(right, b + 1); });
    };
    for (int64_t k = count - 1; k >= 1; --k) {
        if (stopped()) return when_stopped;
        if (clean(k)) return k;
    }
    for (int64_t k = count - 1; k >= 1 && !stopped(); --k)
        if (!joined(k) && !inside_tag(k)) return k;
    for (int64_t k = count - 1; k >= 1 && !stopped(); --k)
        if (!split(k) && !inside_tag(k)) return k;
    return when_stopped;
}

int64_t TBufferProcessor::CutChunk(int64_t part, int64_t count) {
    const uint16_t* kinds = WChar_Kinds_Start();
    int64_t examined = 0;
    const int64_t j = fBufferIsUnicode
                          ? ChunkCutIndex(static_cast<const char16_t*>(StartOfText), kinds, part, examined)
                          : ChunkCutIndex(static_cast<const uint8_t*>(StartOfText), kinds, part, examined);
    if (OnChunkCutSought) OnChunkCutSought(part, examined);
    // The units after the cut stay as loaded, for the marker pass to look
    // over the cut, until EndChunkAtCut.
    fCutAt = j;
    fLoadedAfterCut = count - j;
    fStream->Last_chunk_ended_at = fCharMap.SourceByte(j);
    return j;
}

void TBufferProcessor::EndChunkAtCut() {
    if (fCutAt < 0) return;
    const int64_t j = fCutAt;
    fCutAt = -1;
    uint16_t* kinds = WChar_Kinds_Start();
    fKindAfterChunk = fLoadedAfterCut > 0 ? kinds[j] : 0;
    if (fBufferIsUnicode)
        static_cast<char16_t*>(StartOfText)[j] = 0;
    else
        static_cast<uint8_t*>(StartOfText)[j] = 0;
    kinds[j] = 0;
    kinds[j + 1] = 0;
    fwchar_kinds.resize(static_cast<size_t>(j) + 2 + fKindsLead);  // no reallocation
    fWCharKindsEnd = kinds + j + 1;
}

void TBufferProcessor::BlankMidWordPunctuationAtEdges(void* text, uint16_t* kinds, int32_t length,
                                                      bool wide) const {
    auto word_like = [](uint16_t k) { return (k & 0x0104) != 0 && (k & kKindTaken) == 0; };
    for (const int32_t i : {0, length - 1}) {
        if (length <= 0 || (kinds[i] & kKindPunct) == 0 || (kinds[i] & kKindTaken) != 0) continue;
        const uint16_t after = i + 1 < length ? kinds[i + 1] : fKindAfterChunk;
        if (!word_like(kinds[i - 1]) || !word_like(after)) continue;
        if (wide)
            static_cast<char16_t*>(text)[i] = u' ';
        else
            static_cast<uint8_t*>(text)[i] = ' ';
    }
}

uint16_t* TBufferProcessor::PlaceKinds(int64_t count) {
    constexpr size_t kMostLead = 8;
    // Room for the kinds of any whole chunk at once (a chunk has at most
    // ChunkBytes characters), so that a later, longer chunk does not move
    // them to new storage to be touched again.
    const size_t need = static_cast<size_t>(count) + 2 + kMostLead;
    if (fwchar_kinds.capacity() < need)
        fwchar_kinds.reserve(
            std::max(need, static_cast<size_t>(std::max<int64_t>(ChunkBytes, 0) + kChunkLookBytes) + 2 + kMostLead));
    const auto phase = [](const void* p) { return reinterpret_cast<uintptr_t>(p) % 16; };
    const uintptr_t want = fBufferIsUnicode ? phase(StartOfText) : 0;
    fKindsLead = 1;
    while (fKindsLead < kMostLead && phase(fwchar_kinds.data() + fKindsLead) != want) ++fKindsLead;
    if (phase(fwchar_kinds.data() + fKindsLead) != want) fKindsLead = 1;
    fwchar_kinds.resize(static_cast<size_t>(count) + 2 + fKindsLead);
    fwchar_kinds[fKindsLead - 1] = fKindBeforeChunk;
    uint16_t* kinds = WChar_Kinds_Start();
    kinds[count] = 0;
    kinds[count + 1] = 0;
    fWCharKindsEnd = kinds + count + 1;
    return kinds;
}

bool TBufferProcessor::ComputeCharacterKinds(int64_t count) {
    CheckCount(count);
    uint16_t* kinds = PlaceKinds(count);
    // Zero units become spaces as the kinds are given.
    bool ok = true;
    if (fBufferIsUnicode) {
        FillCharType1ClearingNuls(static_cast<char16_t*>(StartOfText), static_cast<size_t>(count), kinds);
    } else {
        SpacesForNuls(static_cast<uint8_t*>(StartOfText), count);
        ok = GetStringTypeExNT2000(false, WH->TextSettings().language_info.lcid, CT_CTYPE1, StartOfText,
                                   static_cast<int32_t>(count), std::span<uint16_t>(kinds, static_cast<size_t>(count) + 2));
    }
    if (ok && fBufferIsUnicode && RequiringPrecomposedCharacters) {
        const auto* t = static_cast<const char16_t*>(StartOfText);
        SetZeroWidthJoinersToDefined(t, kinds, static_cast<int32_t>(count));
        SetZeroWidthNonJoinersToDefinedAlpha(t, kinds, static_cast<int32_t>(count));
    }
    return ok;
}

// ---- pre-processing ----

namespace {
// Announces a step; all steps but three then yield.
void Step(const char16_t* phrase, const char16_t* routine, bool yield = true) {
    SetCurrentActivity(phrase, routine);
    if (yield) MyYieldProcess();
}
}  // namespace

bool TBufferProcessor::DoAllPreProcessing(int64_t /*n*/, int32_t ChunkIndex, int32_t ChunksToDo) {
    struct TCutEnded {
        TBufferProcessor* bp;
        ~TCutEnded() { bp->EndChunkAtCut(); }
    } cut_ended{this};
    fHeaderLengthInChars = 0;
    void* text = StartOfText;
    uint16_t* kinds = WChar_Kinds_Start();
    int32_t length = BufferDetails.ValidBufferCharacters;
    const bool wide = fBufferIsUnicode;
    bool result = true;
    try {
        if (ChunkIndex == 0 && fCheckingBetween) {
            Step(u"ensuring text file meets your criteria", u"DoAllPreProcessing", false);
            MeetsSelectionCriteria();
        }
        if (FileHandledInfo.ThisFileNotWanted) return true;
        TTextTagHandler* th = fTagHandler;
        const bool word_list = current_tool_var == tt_wordlist;
        if (th != nullptr && fHandlingOnlyPartsOfTexts) {
            Step(u"checking within text", u"PreProcessing");
            th->HandleOnlyPartsOfText(text, kinds, length);
        }
        if (Cutting_Header && ChunkIndex == 0) {
            Step(u"cutting header", u"PreProcessing", false);
            if (CutHeader()) IncTimesEndOfTextHeaderCut();
        }
        const int32_t sections_before = BufferDetails.SectionStarts->Count();
        if (th != nullptr && fMarking_Text_Elements) {
            Step(u"text segments", u"PreProcessing");
            // A whole-file reading carries the pass from chunk to chunk.
            TMarkerPassEdge* edge = fReadTheWholeFile ? &fMarkerEdge : nullptr;
            if (edge != nullptr) edge->look = fCutAt >= 0 ? static_cast<int32_t>(fLoadedAfterCut) : 0;
            th->CheckBufferForTextMarkerTags(text, kinds, length, ftag_clearing_max, edge);
        }
        EndChunkAtCut();
        if (th != nullptr) {
            if (Removing_unwanted_TagFile_Tags) {
                Step(u"removing unwanted tagfile tags", u"PreProcessing");
                th->CheckBufferForTagFileMarkup(ttho_exclude, false, text, kinds, ftag_clearing_max, 0, length);
            }
            if ((word_list && Retaining_Section_Starts) || (Retaining_TagFileTags && !Retaining_Section_Starts)) {
                Step(u"tags to retain file", u"PreProcessing");
                th->CheckBufferForTagFileMarkup(ttho_keep, Retaining_Section_Starts, text, kinds,
                                                ftag_clearing_max, 0, length);
            }
            if (Translating_Tags) {
                Step(u"translation tags", u"PreProcessing");
                th->CheckBufferForTranslationTags(text, kinds, length);
            }
        }
        // Tags to ignore need no handler: a reader made without one treats
        // them as one with a handler does.
        const TIgnore_tag_type& pairs = WH->TextSettings().ignore_tags;
        if (Removing_IgnoreTags || Marking_IgnoreTags) {
            Step(Removing_IgnoreTags ? u"removing default tags" : u"marking unwanted tags", u"PreProcessing");
            for (int pair = 0; pair < 6 && pairs.StartOf(pair) != 0; ++pair) {
                MyYieldProcess();
                if (Removing_IgnoreTags)
                    TTextTagHandler::BlankUnwantedTags(pairs.StartOf(pair), pairs.EndOf(pair), text, kinds, length,
                                                       wide, ftag_clearing_max);
                else
                    TTextTagHandler::MarkUnwantedTags(pairs.StartOf(pair), pairs.EndOf(pair), text, kinds, length,
                                                      wide, ftag_clearing_max);
            }
        }
        if (th != nullptr) {
            if (!word_list && Retaining_Section_Starts) {
                Step(u"tags to retain with sections file", u"PreProcessing");
                th->CheckBufferForTagFileMarkup(ttho_keep, true, text, kinds, ftag_clearing_max, 0, length);
            }
            // New section starts, recorded as FileBytePos + buffer bytes, become source bytes.
            TSectionStartsList& sections = *BufferDetails.SectionStarts;
            const int64_t unit = wide ? 2 : 1;
            for (int32_t s = sections_before; s < sections.Count(); ++s) {
                TSectionStartHolder* h = sections.HolderAt(s);
                const int64_t offset = (int64_t{h->data.start_byte_position} - th->FileBytePos) / unit;
                h->data.start_byte_position = Clamp32(SourceBytePosition(offset));
            }
        }
        HandleAllowables();
        if (Removing_Punctuation) {
            Step(u"filtering punctuation", u"PreProcessing");
            TTextTagHandler::BlankOutMidWordPunctuation(text, kinds, kKindPunct, 0x0104, length, wide);
            BlankMidWordPunctuationAtEdges(text, kinds, length, wide);
        }
        if (Clearing_All_Control_Chars) {
            Step(u"filtering control characters", u"PreProcessing");
            TTextTagHandler::BlankOutUnwantedsTest(text, kinds, kKindControl, length, wide);
        }
        if (Clearing_Excess_Spaces) {
            Step(u"clearing blank spaces", u"PreProcessing", false);
            // The map loses the same characters.
            std::vector<int32_t> offsets;
            offsets.reserve(static_cast<size_t>(length) + 1);
            for (int32_t i = 0; i < length; ++i)
                if (kinds[i] != kKindTaken)
                    offsets.push_back(static_cast<int32_t>(SourceBytePosition(i) - fChunkSourceStart));
            offsets.push_back(static_cast<int32_t>(SourceBytePosition(length) - fChunkSourceStart));
            length = TTextTagHandler::ShrinkOutUnwanteds(text, kinds, kKindTaken, length, wide);
            fCharMap.SetOffsets(fChunkSourceStart, std::move(offsets));
            BufferDetails.ValidBufferCharacters = length;
            fwchar_kinds.resize(static_cast<size_t>(length) + 2 + fKindsLead);  // no reallocation
            kinds[length] = 0;
            kinds[length + 1] = 0;
            fWCharKindsEnd = kinds + length + 1;
        }
        result = AfterPreProcessing();
        if (result && th != nullptr) {
            BufferDetails.HasMediaTags = th->HasMediaTags;
            BufferDetails.HasSectionTags = th->HasSectionTags;
        }
        if (result) CacheChunk(ChunkIndex, ChunksToDo);
        (void)ChunksToDo;
    } catch (const Exception&) {
        throw Exception(BugReportText());
    }
    return result;
}

void TBufferProcessor::HandleAllowables() {
    MyYieldProcess();
    textsett_rec32 s;
    GetTextSettings(s);
    const int32_t count = BufferDetails.ValidBufferCharacters;
    uint16_t* kinds = WChar_Kinds_Start();
    const auto allowed_count = static_cast<uint16_t>(std::min<size_t>(wide_allowables.size(), 0xFFFF));
    const bool at_right = s.language_info.allow_middles_at_right;
    const bool at_left = s.language_info.allow_middles_at_left;
    const bool si = static_cast<bool>(s.handle_International_System_of_Units_numbers);
    const uint16_t before = kinds[-1];
    if (fBufferIsUnicode) {
        auto* t = static_cast<char16_t*>(StartOfText);
        HandleMiddleCharsInNumbers(si, t, kinds, count, before);
        HandleMiddleChars(t, kinds, wide_allowables, allowed_count, count, at_right, at_left, before);
    } else {
        auto* t = static_cast<uint8_t*>(StartOfText);
        HandleMiddleCharsInNumbers(si, t, kinds, count, before);
        HandleMiddleChars(t, kinds, wide_allowables, allowed_count, count, at_right, at_left, before);
    }
}

void TBufferProcessor::CutLowerCaseWords() {
    const int64_t count = static_cast<int64_t>(KindCount()) - 2;
    uint16_t* kinds = WChar_Kinds_Start();
    bool start_ok = count <= 0 || (kinds[-1] & kKindBreakMask) != 0;
    bool in_run = false;
    for (int64_t i = 0; i < count; ++i) {
        const uint16_t k = kinds[i];
        const bool lower = (k & (kKindLower | kKindAlpha)) == (kKindLower | kKindAlpha);
        if (lower && (in_run || start_ok)) {
            kinds[i] = kKindSpace;
            in_run = true;
        } else {
            in_run = false;
        }
        start_ok = (k & kKindBreakMask) != 0;
    }
}

void TBufferProcessor::Capitalise() {
    cv::Capitalise(WH->TextSettings().language_info.lcid, StartOfText, fBufferIsUnicode);
}

template <class Unit>
bool TBufferProcessor::CutHeaderIn(Unit* text, int32_t count) {
    const LCID locale = WH->TextSettings().language_info.lcid;
    const std::u16string& all = End_Of_Header;
    size_t from = 0;
    while (from < all.size()) {
        size_t semi = all.find(u';', from);
        if (semi == all.size() - 1) semi = std::u16string::npos;  // a last ";" belongs to the marker
        const size_t end = semi == std::u16string::npos ? all.size() : semi;
        std::u16string marker = all.substr(from, end - from);
        from = semi == std::u16string::npos ? all.size() : semi + 1;
        if (marker.empty()) continue;
        std::u16string upper = marker, lower = marker;
        WinUpperCased(locale, upper.data());
        WinLowerCased(locale, lower.data());
        const Unit* found = nullptr;
        size_t m = marker.size();
        if constexpr (sizeof(Unit) == 2) {
            found = FastStrIPosW(text, upper.data(), lower.data(), count);
        } else {
            // A marker the code page cannot hold exactly is never found.
            const std::optional<std::string> ua = StringToAnsiExactly(upper, fCodePage);
            const std::optional<std::string> la = StringToAnsiExactly(lower, fCodePage);
            if (!ua || !la || ua->size() != la->size() || ua->empty()) continue;
            m = ua->size();
            found = FastStrIPos(text, reinterpret_cast<const uint8_t*>(ua->data()),
                                reinterpret_cast<const uint8_t*>(la->data()), count);
        }
        if (found == nullptr) continue;
        const auto blank = static_cast<int32_t>(found - text + static_cast<int64_t>(m) - 1);
        for (int32_t i = 0; i < blank; ++i) {
            text[i] = Unit{' '};
            WChar_Kinds_Start()[i] = 0;
        }
        fHeaderLengthInChars = blank;
        return true;
    }
    return false;
}

bool TBufferProcessor::CutHeader() {
    if (End_Of_Header.empty()) return false;
    const int32_t count = BufferDetails.ValidBufferCharacters;
    return fBufferIsUnicode ? CutHeaderIn(static_cast<char16_t*>(StartOfText), count)
                            : CutHeaderIn(static_cast<uint8_t*>(StartOfText), count);
}

bool TBufferProcessor::CriterionFound(int32_t i) const {
    const auto slot = static_cast<size_t>(i - 1);
    const int32_t count = BufferDetails.ValidBufferCharacters;
    const uint16_t* kinds = WChar_Kinds_Start();
    if (fBufferIsUnicode) {
        const auto* t = static_cast<const char16_t*>(StartOfText);
        return FindSelectTextFileW(ftext_select_atall_W[slot], t, t, kinds, count) != nullptr;
    }
    if (!fCriterionHeldA[slot]) return false;
    const auto* t = static_cast<const uint8_t*>(StartOfText);
    return FindSelectTextFileA(ftext_select_atall_A[slot], t, t, kinds, count) != nullptr;
}

bool TBufferProcessor::MeetsSelectionCriteria() {
    FileHandledInfo.ThisFileNotWanted = true;
    auto set = [this](int32_t i) { return ftext_select_atall_W[static_cast<size_t>(i - 1)].seekStart[0] != 0; };
    for (int32_t i = 13; i <= kSelectCriteria; ++i)
        if (set(i) && CriterionFound(i)) return true;
    uint32_t groups_set = 0, groups_found = 0;
    for (int32_t i = 1; i <= 12; ++i) {
        if (!set(i)) continue;
        groups_set |= 1u << CriterionGroup(i);
        if (CriterionFound(i)) groups_found |= 1u << CriterionGroup(i);
    }
    FileHandledInfo.ThisFileNotWanted = groups_set != 0 && (groups_found & groups_set) != groups_set;
    return true;
}

}  // namespace cv
