/*
 * Keeps a list of chosen texts as record holders, each with a size, date, word count, kind, zip
 * number, a name and an index into a shared folder list, together with free notes and extra stats
 * that carry a running byte total. Every addition goes through AddedAFile: single files, copies of
 * another list, and directory walks whose callbacks register folders and accept each file found.
 * Two indexes are built lazily and speed up repeat checks: a map from case-folded folder names to
 * folder indexes, and an open-addressing table of records tagged by size and name. ForgetIndexes
 * drops both, and bulk removals mark the record table stale. The checks remove repeats and
 * vanished files, classify encodings and convert UTF-8 texts; they report percentages through
 * callbacks and stop once Processing_Files is cleared. The stream holds a header, the stats, the
 * records, the folders and the notes, in that order.
 */
#include "corpus/input/shared_chosen_files.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>

#include "platform/vcl/Format.h"
#include "platform/win/Locale.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/PeruseDir.h"
#include "runtime/files/UTF8_UNit.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/records/wdef_old.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions_fields.h"

namespace cv {

namespace {

// Slash and backslash both count as delimiters, so either form of path splits the same way.
bool IsPathDelimiter(char16_t c) { return c == u'/' || c == u'\\'; }

// The extension with its dot, from the last "." after the last delimiter.
std::u16string_view ExtensionOf(std::u16string_view name) {
    // Scans backwards, so "a.b/c.txt" gives ".txt" while "a.b/c" gives empty: the delimiter ends
    // the search before the earlier dot.
    for (size_t i = name.size(); i-- > 0;) {
        if (name[i] == u'.') return name.substr(i);
        if (IsPathDelimiter(name[i])) break;
    }
    return {};
}


std::u16string WithoutTrailingDelimiter(std::u16string_view path) {
    // Drops one trailing slash or backslash, so "a/b/" becomes "a/b"; a path of a single
    // character, such as "/", is kept whole.
    if (path.size() > 1 && IsPathDelimiter(path.back())) path.remove_suffix(1);
    return std::u16string(path);
}

// Adds "/" only when the path is non-empty and doesn't already end in a delimiter: ("a", "b.txt")
// gives "a/b.txt", ("", "b.txt") gives "b.txt".
std::u16string JoinedPath(std::u16string_view path, std::u16string_view name) {
    std::u16string s(path);
    if (!s.empty() && !IsPathDelimiter(s.back())) s += u'/';
    s += name;
    return s;
}

std::u16string FoldedCase(std::u16string_view s) {
    // The first try uses a buffer of the input length plus eight; on U_BUFFER_OVERFLOW_ERROR the
    // returned length is the size needed, so the second try fits. Any other failure, or a second
    // overflow, returns the text unfolded.
    std::u16string out(s.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), s.data(),
                                        static_cast<int32_t>(s.size()), U_FOLD_CASE_DEFAULT, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<size_t>(n), u'\0');
            continue;
        }
        if (U_FAILURE(status)) return std::u16string(s);
        out.resize(static_cast<size_t>(n));
        return out;
    }
    return std::u16string(s);
}

// Compares the folded forms through ICU and reduces the result to -1, 0 or 1; if ICU reports a
// failure, Compare2Strings decides instead.
int32_t CompareNamesIgnoringCase(const std::u16string& a, const std::u16string& b) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t c = u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                       static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return Compare2Strings(a, b);
    return (c > 0) - (c < 0);
}

// CompareJulianDates, with values that are not numbers after all others, so
// that a sort always meets a consistent order.
int32_t CompareTextualDates(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    // For a NaN a against a number b, 1 - 0 gives 1, which places a after b; two NaNs compare
    // equal.
    if (na || nb) return static_cast<int32_t>(na) - static_cast<int32_t>(nb);
    return CompareJulianDates(a, b);
}

int32_t CompareOnKey(TChosenFileSort_type key, const TChosenFile_BaseRec& a, const TChosenFile_BaseRec& b) {
    // Compares two records on a single sort key. chosen_randomico and chosen_whether_unwanted both
    // compare Wanted, and any key outside the switch ties.
    switch (key) {
        case chosen_caminho:
            return CompareLongints(a.FolderData, b.FolderData);
        case chosen_nome_arquivo:
            return CompareNamesIgnoringCase(a.ShortFileName, b.ShortFileName);
        case chosen_tamanho:
            return CompareInt64s(a.Size, b.Size);
        case chosen_palavras:
            return CompareLongints(a.Words, b.Words);
        case chosen_tipo_de_arquivo:
            return FileContentsComparison(a.KindOfFile, b.KindOfFile);
        case chosen_data_textual:
            return CompareTextualDates(a.TextualDateAndTime, b.TextualDateAndTime);
        case chosen_randomico:
        case chosen_whether_unwanted:
            return CompareBytes(static_cast<uint8_t>(a.Wanted), static_cast<uint8_t>(b.Wanted));
    }
    return 0;
}

// FolderData as stored: -|FolderData| - 1, saturated.
int32_t StoredFolderData(int32_t folder) {
    // Widened to 64 bits so llabs of the least int32 can't overflow. 3 and -3 both store as -4,
    // while -2147483648 would give -2147483649 and is raised to -2147483648.
    const int64_t v = -std::llabs(static_cast<int64_t>(folder)) - 1;
    return static_cast<int32_t>(std::max<int64_t>(v, std::numeric_limits<int32_t>::min()));
}

// The least bytes an entry of the stream takes: the older 49-byte record, an
// empty name and an empty jump-to list.
constexpr int64_t kMinStoredEntryBytes = 49 + 4 + 5;

int64_t BytesLeft(TStream& stream) { return stream.Size() - stream.Position(); }

// Sizes of texts are never negative; a sum of them stops at the largest Int64.
int64_t SaturatedSum(int64_t a, int64_t b) {
    int64_t sum = 0;
    // For example, the largest Int64 minus 1, plus 5, gives the largest Int64 rather than a
    // wrapped negative.
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<int64_t>::max() : sum;
}

std::string ChosenTextsHeadText(int32_t signature) {
    char text[64];
    // The 64-char buffer cuts any longer text. ReadFromStream rebuilds this same text from the
    // signature it read and compares.
    std::snprintf(text, sizeof text, kChosenTextsHeadFormat, static_cast<int>(signature));
    return text;
}

// Percentages of a whole-list loop, reported when they change.
int32_t PercentOf(int64_t part, int64_t whole) {
    if (whole <= 0) return 0;
    // A whole of zero or less gives 0; otherwise the result is rounded: 1 of 3 gives 33, 2 of 3
    // gives 67.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(part) * 100.0 / static_cast<double>(whole)));
}

// One archive kept open while consecutive texts come from it.
class ZipEntryReader {
public:
    // The archive's entry index of the inner name; -1 when the archive or the entry is missing.
    int64_t EntryOf(const std::u16string& full_name) {
        // Splits the full name at the zip marker into archive path and inner name; if either part
        // is empty, the name isn't inside an archive.
        const std::u16string archive = ZipFileFullFileName(full_name, global_current_zip_ext_slash);
        const std::u16string inner = ZipFileWantedFileNameWithin(full_name, global_current_zip_ext_slash);
        if (archive.empty() || inner.empty()) return -1;
        try {
            // The archive stays open between calls, so checking many entries of one archive opens
            // it once; a different archive name discards the old one first.
            if (!zip_.Active() || zip_.FileName() != archive) {
                zip_.Discard();
                if (!DriveAndFileExist(archive)) return -1;
                zip_.Open(archive, zmRead);
            }
            return zip_.FindEntry(inner);
        } catch (const EZipError&) {
            zip_.Discard();
            return -1;
        }
    }
    TZipArchive& Archive() { return zip_; }

private:
    // Shared across EntryOf calls; Archive() hands it out so the entry found can be read.
    TZipArchive zip_;
};

}  // namespace

// Returns the index just after the last delimiter: "a/b/c.txt" gives 4, "c.txt" gives 0.
size_t NameStart(std::u16string_view name) {
    for (size_t i = name.size(); i-- > 0;)
        if (IsPathDelimiter(name[i])) return i + 1;
    return 0;
}

std::u16string FolderPartOf(std::u16string_view name) {
    const size_t start = NameStart(name);
    if (start == 0) return {};
    // "a/b/c.txt" gives "a/b"; "/c.txt" keeps the root "/" because start is 1; a bare name gives
    // empty.
    return std::u16string(name.substr(0, start == 1 ? 1 : start - 1));
}

// ===================== TChosenFileHolder =====================

TChosenFileHolder::TChosenFileHolder(TChosenFile_BaseRec rec) : data(std::move(rec)) {
    // Copies only the assigned values of the given record's jump list, with its sorted flag, into
    // the holder's own list. It then points the record at that list, so the record refers to
    // storage the holder owns.
    if (const TCVLongintList* from = data.jump_to) {
        for (int32_t i = 0; i < from->Count(); ++i)
            if (from->IndexAssignedOK(i)) jump_to_.AddOne(from->GetAValue(i));
        jump_to_.sorted = from->sorted;
    }
    data.jump_to = &jump_to_;
}

bool TChosenFileHolder::ReadFromStream(TStream& stream, int32_t /*AVersion*/) {
    jump_to_.Clear();  // as new: empty and unsorted
    jump_to_.nearest = -1;
    // jump_to is set back right after the read whether or not the read succeeded, so the record
    // refers to the holder's list in either case.
    bool ok = TChosenFileRecFromStream(stream, data);
    data.jump_to = &jump_to_;
    if (!ok) return false;
    // The name and the jump list follow the fixed record, in the same order SaveToStream writes
    // them.
    data.ShortFileName = ReadAString(stream);
    ok = jump_to_.ReadFromStream(stream);
    return ok;
}

bool TChosenFileHolder::SaveToStream(TStream& stream, int32_t /*AVersion*/) {
    // Saved records carry version 2 at least.
    data.version = std::max(data.version, 2);
    TChosenFile_BaseStored block = data.stored();
    // FolderData is written negative (see StoredFolderData). The padding and the jump-list slot
    // are zeroed so the block's bytes don't depend on leftover memory; the list itself follows
    // after the name.
    block.FolderData = StoredFolderData(data.FolderData);
    std::memset(block.padding, 0, sizeof block.padding);
    block.jump_to_stored = 0;
    return WriteExactly(stream, &block, sizeof block) && WriteAString(stream, data.ShortFileName) &&
           jump_to_.SaveToStream(stream);
}

// ===================== TChosenFilesList =====================

TChosenFileHolder* TChosenFilesList::Holder(int32_t index) const {
    // Out-of-range indexes give null instead of failing; the setters and getters of
    // TSharedChosenFilesClass rely on this.
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

void TChosenFilesList::Delete(int32_t index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
}

void TChosenFilesList::KeepOnly(const std::function<bool(const TChosenFileHolder&)>& keep) {
    // Predicates are called in list order, which lets the callers in this file count kept and
    // removed records as they go.
    std::erase_if(items_, [&](const std::unique_ptr<TChosenFileHolder>& h) { return !keep(*h); });
}

int64_t TChosenFilesList::SumOfSizes() const {
    int64_t sum = 0;
    // Saturates at the largest Int64, so a huge list never wraps to a negative total.
    for (const auto& h : items_) sum = SaturatedSum(sum, h->data.Size);
    return sum;
}

// Sorts each holder's jump list ascending, yielding between holders.
void TChosenFilesList::SortTheJumps() {
    for (auto& h : items_) {
        MyYieldProcess();
        h->JumpTo().SortAscendingDefault();
    }
}

bool TChosenFilesList::LoadFromStream(TStream& stream, int32_t AVersion) {
    int32_t count = 0;
    if (!ReadExactly(stream, &count, sizeof count)) return false;
    // Each entry takes at least kMinStoredEntryBytes, so a larger count than the bytes left allow
    // is rejected. With 580 bytes left, at most 10 entries are accepted. This also bounds the
    // reserve below.
    if (count < 0 || count > BytesLeft(stream) / kMinStoredEntryBytes) return false;
    // Entries are appended to those already held.
    items_.reserve(items_.size() + static_cast<size_t>(count));
    // The running sum starts from the held records, so a load that would push the combined size
    // past Int64 fails.
    int64_t sizes = SumOfSizes();
    for (int32_t k = 0; k < count; ++k) {
        MyYieldProcess();
        auto holder = std::make_unique<TChosenFileHolder>(TChosenFile_BaseRec{});
        // On failure, the entries read so far stay appended.
        if (!holder->ReadFromStream(stream, AVersion)) return false;
        const int64_t size = holder->data.Size;
        // A negative size or an overflowing sum rejects the stream.
        if (size < 0 || __builtin_add_overflow(sizes, size, &sizes)) return false;
        items_.push_back(std::move(holder));
    }
    return true;
}

bool TChosenFilesList::SaveToStream(TStream& stream, int32_t AVersion) {
    const int32_t count = Count();
    // Writes the count first, then each holder, matching LoadFromStream.
    if (!WriteExactly(stream, &count, sizeof count)) return false;
    for (auto& h : items_) {
        MyYieldProcess();
        if (!h->SaveToStream(stream, AVersion)) return false;
    }
    return true;
}

// ===================== folders, notes, totals =====================

namespace {

// Reads the count and the text (units of 16 bits, or bytes when eight_bit);
// the trimmed text becomes the list's lines. A count of 0 leaves the list.
bool ReadLinesBlock(TStream& stream, TStrings& lines, bool eight_bit) {
    int32_t count = 0;
    if (!ReadExactly(stream, &count, sizeof count)) return false;
    if (count < 0) return false;
    if (count == 0) return true;
    // The count is in text units; 16-bit units take two bytes each, so 10 units need 20 bytes.
    // This is checked against what the stream holds before anything is allocated.
    const int64_t bytes = eight_bit ? count : int64_t{count} * 2;
    if (bytes > BytesLeft(stream)) return false;
    std::u16string text;
    if (eight_bit) {
        std::string raw(static_cast<size_t>(count), '\0');
        if (!ReadExactly(stream, raw.data(), bytes)) return false;
        // Eight-bit text is decoded with the system ANSI code page.
        text = DecodeAnsiText(raw, CP_ACP);
    } else {
        text.assign(static_cast<size_t>(count), u'\0');
        if (!ReadExactly(stream, text.data(), bytes)) return false;
    }
    // SetText splits the trimmed text into lines, so leading and trailing blanks are not kept.
    lines.SetText(Trim(text));
    return true;
}

bool SaveLinesBlock(TStream& stream, const TStrings& lines) {
    const std::u16string text = lines.Text();
    // Text too long for an int32 count is refused rather than truncated.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    const int32_t count = static_cast<int32_t>(text.size());
    if (!WriteExactly(stream, &count, sizeof count)) return false;
    // Always written as 16-bit units, so a saved block reads back with eight_bit false.
    return count == 0 || WriteExactly(stream, text.data(), int64_t{count} * 2);
}

}  // namespace

bool TChosenNotesList::ReadFromStream(TStream& stream) { return ReadLinesBlock(stream, *this, false); }
bool TChosenNotesList::SaveToStream(TStream& stream) const { return SaveLinesBlock(stream, *this); }

bool TChosenFoldersList::ReadFromStream(TStream& stream, int32_t AVersion) {
    // A stats version of 0 marks folders stored as eight-bit text; any other version reads 16-bit
    // units.
    return ReadLinesBlock(stream, *this, AVersion == 0);
}
bool TChosenFoldersList::SaveToStream(TStream& stream, int32_t /*AVersion*/) const {
    return SaveLinesBlock(stream, *this);
}

bool TExtraStats::LoadFromStream(TStream& stream) { return ExtraStatsRecFromStream(stream, data); }

bool TExtraStats::SaveToStream(TStream& stream) {
    // Stats are written as a raw block with version 2 at least, which also makes the folders read
    // back as 16-bit.
    data.version = std::max(data.version, 2);
    return WriteExactly(stream, &data, sizeof data);
}

// ===================== TSharedChosenFilesClass =====================

// ---- the records' index ----

namespace {

// Mixes the bits of x through shifts, xors and multiplications, so the low bits that pick a slot
// depend on all of x.
uint64_t Mixed(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

uint32_t TSharedChosenFilesClass::TRecordIndex::TagOf(int64_t size, std::u16string_view name) {
    // Combines the name's hash with the mixed size. A tag of 0 marks an empty slot, so a zero tag
    // becomes 1.
    const uint64_t h = std::hash<std::u16string_view>()(name);
    const auto tag = static_cast<uint32_t>(Mixed(h ^ Mixed(static_cast<uint64_t>(size))));
    return tag == 0 ? 1 : tag;
}

uint32_t TSharedChosenFilesClass::TRecordIndex::TagOf(const TChosenFileHolder* holder) {
    return TagOf(holder->data.Size, holder->data.ShortFileName);
}

void TSharedChosenFilesClass::TRecordIndex::Prefetch(uint32_t tag) const {
    if (tags_.empty()) return;
    // tags_ has a power-of-two size, so masking picks the home slot; prefetching it overlaps the
    // memory fetch with the folder lookup.
    const size_t i = tag & (tags_.size() - 1);
    __builtin_prefetch(&tags_[i]);
    __builtin_prefetch(&holders_[i]);
}

void TSharedChosenFilesClass::TRecordIndex::Reserve(size_t count) {
    size_t want = 16;
    while (want < 2 * count) want *= 2;
    if (want <= tags_.size()) return;
    // Each live entry is placed again into the fresh arrays, since home slots depend on the mask.
    const std::vector<uint32_t> old_tags = std::exchange(tags_, std::vector<uint32_t>(want, 0));
    const std::vector<const TChosenFileHolder*> old_holders =
        std::exchange(holders_, std::vector<const TChosenFileHolder*>(want, nullptr));
    for (size_t i = 0; i < old_tags.size(); ++i)
        if (old_tags[i] != 0) Place(old_tags[i], old_holders[i]);
}

void TSharedChosenFilesClass::TRecordIndex::Place(uint32_t tag, const TChosenFileHolder* holder) {
    const size_t mask = tags_.size() - 1;
    size_t i = tag & mask;
    while (tags_[i] != 0) i = (i + 1) & mask;
    tags_[i] = tag;
    holders_[i] = holder;
}

void TSharedChosenFilesClass::TRecordIndex::Add(const TChosenFileHolder* holder) {
    // The table grows before the insert, and used_ counts occupied slots.
    Reserve(used_ + 1);
    Place(TagOf(holder), holder);
    ++used_;
}

void TSharedChosenFilesClass::TRecordIndex::Remove(const TChosenFileHolder* holder) {
    if (tags_.empty()) return;
    const size_t mask = tags_.size() - 1;
    size_t i = TagOf(holder) & mask;
    // Finds the holder's slot by address, starting from its home. Reaching an empty slot first
    // means the holder is absent and nothing changes. The tag is recomputed from the holder's
    // data, so size and name must be as they were when it was added.
    for (; holders_[i] != holder; i = (i + 1) & mask)
        if (tags_[i] == 0) return;
    // Backward shift: each later slot of the run moves into the gap unless
    // its home lies cyclically after the gap.
    for (size_t j = i;;) {
        j = (j + 1) & mask;
        if (tags_[j] == 0) break;
        const size_t home = tags_[j] & mask;
        // A later entry stays when its home lies in (i, j] cyclically. With i = 5, j = 7 and home
        // 6 it stays; with home 4 it moves into slot 5, and slot 7 becomes the gap.
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        tags_[i] = tags_[j];
        holders_[i] = holders_[j];
        i = j;
    }
    // The last gap left by the shifting is emptied.
    tags_[i] = 0;
    holders_[i] = nullptr;
    --used_;
}

bool TSharedChosenFilesClass::TRecordIndex::Contains(uint32_t tag, int64_t size, int32_t folder,
                                                    std::u16string_view name) const {
    if (tags_.empty()) return false;
    const size_t mask = tags_.size() - 1;
    // Walks the run from the home slot to an empty one. Tags filter cheaply, then size, folder
    // index and the exact name decide.
    for (size_t i = tag & mask; tags_[i] != 0; i = (i + 1) & mask) {
        if (tags_[i] != tag) continue;
        const TChosenFile_BaseRec& d = holders_[i]->data;
        if (d.Size == size && d.FolderData == folder && d.ShortFileName == name) return true;
    }
    return false;
}

// ---- the list ----

TSharedChosenFilesClass::TSharedChosenFilesClass(bool ARestrictTo3LetterExtensions, TNotifyEvent AOnError,
                                                 tool_type ATool)
    : fErrorEvent(std::move(AOnError)), fTool(ATool), RestrictTo3LetterExtensions(ARestrictTo3LetterExtensions) {}

TSharedChosenFilesClass::~TSharedChosenFilesClass() { ClearThem(); }

void TSharedChosenFilesClass::ClearThem() {
    // Indexes are dropped first, so no index keeps pointers to the records cleared next.
    ForgetIndexes();
    fNotes.Clear();
    fFiles.Clear();
    fFolders.Clear();
}

void TSharedChosenFilesClass::ForgetIndexes() {
    // Resetting folders_indexed_ makes IndexNewFolders rebuild the folder map; a false
    // record_keys_valid_ makes RecordPresent rebuild the record table on its next call.
    folder_index_.clear();
    folders_indexed_ = 0;
    record_keys_.Clear();
    record_keys_valid_ = false;
}

void TSharedChosenFilesClass::IndexNewFolders() {
    // Folders are only appended, so indexing resumes where it stopped. A shorter list means it was
    // cleared, and the map is rebuilt from scratch.
    if (fFolders.Count() < folders_indexed_) {
        folder_index_.clear();
        folders_indexed_ = 0;
    }
    for (; folders_indexed_ < fFolders.Count(); ++folders_indexed_)
        folder_index_[FoldedCase(fFolders[folders_indexed_])].push_back(folders_indexed_);
}

const std::vector<int32_t>* TSharedChosenFilesClass::FoldedFolderMatches(std::u16string_view path) {
    IndexNewFolders();
    const auto it = folder_index_.find(FoldedCase(path));
    return it == folder_index_.end() ? nullptr : &it->second;
}

int32_t TSharedChosenFilesClass::FolderIndex(const std::u16string& aPath) {
    const auto* matches = FoldedFolderMatches(aPath);
    // Matches ignoring case and returns the first such folder, or -1.
    return matches == nullptr ? -1 : matches->front();
}

TChosenDirRec TSharedChosenFilesClass::GetFolderInfo(const std::u16string& adir) {
    const int32_t index = FolderIndex(adir);
    // A folder already listed comes back with brand_new false; otherwise the path is appended and
    // its new index returned with brand_new true.
    if (index >= 0) return {false, index};
    fFolders.Add(adir);
    return {true, fFolders.Count() - 1};
}

bool TSharedChosenFilesClass::TotalWith(int64_t size, int64_t& total) const {
    const int64_t kept = fExtraStats.data.total_bytes;
    // Uses the kept total when it is known (not negative) and the addition doesn't overflow;
    // otherwise it sums the list afresh. It returns false only when even the fresh sum overflows.
    if (kept >= 0 && !__builtin_add_overflow(kept, size, &total)) return true;
    return !__builtin_add_overflow(fFiles.SumOfSizes(), size, &total);
}

void TSharedChosenFilesClass::TakeOffTotal(int64_t removed) {
    int64_t& total = fExtraStats.data.total_bytes;
    // Called after the records are gone. A kept total smaller than the amount removed, such as -1,
    // is recomputed from the remaining records instead of going negative.
    total = total >= removed ? total - removed : fFiles.SumOfSizes();
}

bool TSharedChosenFilesClass::RecordPresent(int64_t ASize, const std::u16string& aPath,
                                            const std::u16string& AShortname) {
    // The table is built from all held records on demand, then kept current by AddedAFile and
    // Delete until a bulk removal marks it stale.
    if (!record_keys_valid_) {
        record_keys_.Clear();
        record_keys_.Reserve(fFiles.Items().size());
        for (const auto& h : fFiles.Items()) record_keys_.Add(h.get());
        record_keys_valid_ = true;
    }
    const uint32_t tag = TRecordIndex::TagOf(ASize, AShortname);
    record_keys_.Prefetch(tag);  // while the folder is looked up
    const auto* matches = FoldedFolderMatches(aPath);
    if (matches == nullptr) return false;
    for (const int32_t folder : *matches)
        if (fFolders[folder] == aPath && record_keys_.Contains(tag, ASize, folder, AShortname)) return true;
    return false;
}

int32_t TSharedChosenFilesClass::FileIndex(int64_t ASize, const std::u16string& aPath,
                                           const std::u16string& AShortname) {
    // The table rules out absent records quickly; a present one is then located by a linear scan
    // for its position.
    if (!RecordPresent(ASize, aPath, AShortname)) return -1;
    for (int32_t i = 0; i < FileCount(); ++i) {
        const TChosenFile_BaseRec& d = fFiles.Holder(i)->data;
        // FolderData is checked to be in range before it indexes the folders.
        if (d.Size == ASize && d.ShortFileName == AShortname && d.FolderData >= 0 &&
            d.FolderData < FolderCount() && fFolders[d.FolderData] == aPath)
            return i;
    }
    return -1;
}

bool TSharedChosenFilesClass::AddedAFile(const TChosenFile_BaseRec& rec, const std::u16string& aPath) {
    MyYieldProcess();
    TChosenFile_BaseRec r = rec;
    // Names that WhyNameNotTaken gives a reason for are refused.
    if (!WhyNameNotTaken(r.ShortFileName).empty()) return false;
    const std::u16string_view ext = ExtensionOf(r.ShortFileName);
    // Only an extension longer than four characters can be ".cvencrypted"; shorter ones leave
    // encrypted as passed in.
    if (ext.size() > 4) r.encrypted = Lowercase(ext) == u".cvencrypted";
    // A size no file can have, or one the total cannot take, is refused.
    int64_t total = 0;
    if (r.Size < 0 || !TotalWith(r.Size, total)) return false;
    // A negative FolderData means the folder is looked up, or added, by path.
    if (r.FolderData < 0) r.FolderData = GetFolderInfo(aPath).index;
    auto holder = std::make_unique<TChosenFileHolder>(std::move(r));
    // Only a valid table is updated; a stale one is rebuilt from the list when next needed.
    if (record_keys_valid_) record_keys_.Add(holder.get());
    fFiles.Add(std::move(holder));
    fExtraStats.data.total_bytes = total;
    return true;
}

std::u16string TSharedChosenFilesClass::WhyNameNotTaken(std::u16string_view name) const {
    const std::u16string_view ext = ExtensionOf(name);
    // Extensions of four characters or fewer, such as ".txt", are taken. Longer ones are refused
    // with a reason when they are the preparsed cache extension. Under RestrictTo3LetterExtensions
    // they are also refused when not found inside ".html.cvencrypted": ".html" passes, ".jpeg" is
    // refused. An empty result means the name is taken.
    if (ext.size() <= 4) return {};
    const std::u16string lower = Lowercase(ext);
    if (lower == Lowercase(kPreparsedCacheExtension)) return std::u16string(kPreparsedCacheReason);
    if (RestrictTo3LetterExtensions && std::u16string_view(u".html.cvencrypted").find(lower) == std::u16string_view::npos)
        return std::u16string(kLongExtensionReason);
    return {};
}

bool TSharedChosenFilesClass::AddIfNotInAlready(const TChosenFile_BaseRec& rec, const std::u16string& aPath) {
    // A repeat has the same size, exact folder path and name.
    if (RecordPresent(rec.Size, aPath, rec.ShortFileName)) return false;
    return AddedAFile(rec, aPath);
}

bool TSharedChosenFilesClass::ToolAddAFile(const std::u16string& LongFilename) {
    MyYieldProcess();
    const int64_t size = FileSize(LongFilename);
    // A size of 0 or less, as for an empty file, is refused.
    if (size <= 0) return false;
    TChosenFile_BaseRec rec;
    // -1 lets AddedAFile resolve the folder from the path.
    rec.FolderData = -1;
    rec.Date = FileLastWriteTime(LongFilename);
    rec.TextualDateAndTime = DateTimeToJulianAddingConst(rec.Date);
    rec.Size = size;
    rec.Words = -1;
    // Splits the long name at its last delimiter into name and folder.
    rec.ShortFileName = LongFilename.substr(NameStart(LongFilename));
    return AddIfNotInAlready(rec, FolderPartOf(LongFilename));
}

void TSharedChosenFilesClass::WalkerFoundFolder(const std::u16string& DirName) {
    // Ignored once StopCollecting has cleared Processing_Files.
    if (!Processing_Files) return;
    const TChosenDirRec info = GetFolderInfo(DirName);
    // Plain files found next are filed under this folder through tempfolderPos.
    tempfolderPos = info.index;
    // A folder listed already may hold files that are about to be found again, so the walk ends
    // with a duplicate check.
    if (!info.brand_new) check_duplicates_needed = true;
    if (OnFolder) OnFolder(DirName);
    if (peruse != nullptr) peruse->HandleAllFilesIn(DirName, nullptr);
    MyYieldProcess();
}

bool TSharedChosenFilesClass::AcceptWalkedFile(const TMySearchRec& SR, bool InAZip) {
    TChosenFile_BaseRec rec;
    std::u16string folder;
    if (InAZip) {
        const size_t start = NameStart(SR.ShortName);
        rec.ShortFileName = SR.ShortName.substr(start);
        // Inside a zip, the walker's name includes the inner path; its folder part, without the
        // trailing delimiter, is registered as a folder of its own.
        rec.FolderData = GetFolderInfo(WithoutTrailingDelimiter(std::u16string_view(SR.ShortName).substr(0, start))).index;
        rec.Zip_Num = SR.Number_Within_Zip;
    } else {
        rec.ShortFileName = SR.ShortName;
        // Plain files go under the folder last reported by WalkerFoundFolder.
        rec.FolderData = tempfolderPos;
    }
    folder = fFolders[rec.FolderData];
    rec.Size = SR.Size;
    // The walker's sizes stop at 2^31 - 1; a plain file's real size is asked for.
    if (!InAZip && SR.Size == std::numeric_limits<int32_t>::max())
        rec.Size = std::max<int64_t>(FileSize(JoinedPath(folder, rec.ShortFileName)), SR.Size);
    rec.Date = SR.DateTime;
    rec.TextualDateAndTime = DateTimeToJulianAddingConst(rec.Date);
    rec.Words = -1;
    // Tells the walker whether its file was taken.
    const bool added = AddedAFile(rec, folder);
    MyYieldProcess();
    return added;
}

int32_t TSharedChosenFilesClass::AddedFolderContents(const std::u16string& aPath, const std::u16string& AMask,
                                                     bool WithSubDirs, bool WithinZips) {
    // The result is the change in the file count.
    const int32_t before = FileCount();
    check_duplicates_needed = false;
    TPeruseDir walker(AMask, u"*.*", u"*.*", u"", u"", false, WithinZips, false, false, false);
    walker.fOnFoundDir = [this](const std::u16string& dir) { WalkerFoundFolder(dir); };
    walker.fOnCheckFileAcceptableEvent = [this](const TMySearchRec& rec, bool in_a_zip) {
        return AcceptWalkedFile(rec, in_a_zip);
    };
    walker.fOnDoneZipReading = [this](int32_t zips_handled) {
        if (OnZipRead) OnZipRead(zips_handled);
        MyYieldProcess();
    };
    // Clears peruse whenever the function leaves, by an exception too, so StopCollecting never
    // reaches a walker that is gone.
    struct WalkerGuard {
        TPeruseDir*& slot;
        ~WalkerGuard() { slot = nullptr; }
    } guard{peruse};
    peruse = &walker;
    // Set before the first folder so WalkerFoundFolder doesn't ignore it; StopCollecting clears it
    // to end the walk early.
    Processing_Files = true;
    const std::u16string start = WithoutTrailingDelimiter(aPath);
    // The starting folder is registered and handled first; subfolders follow only when asked for
    // and not stopped.
    WalkerFoundFolder(start);
    if (WithSubDirs && Processing_Files) walker.ProcessAllSubDirectories(start);
    peruse = nullptr;
    // Needed only when a walked folder was listed already.
    if (check_duplicates_needed) CheckDuplicates();
    return FileCount() - before;
}

void TSharedChosenFilesClass::CopyFrom(TSharedChosenFilesClass& Another) {
    for (int32_t i = 0; i < Another.FileCount(); ++i) {
        TChosenFileDetailsFullRec details = Another.GetFullFileDetails(i);
        // Each record is re-filed by its path, so its folder index refers to this list's folders.
        // With jump_to null, the new holder starts with an empty jump list. Records that
        // AddedAFile refuses are skipped.
        details.basics.FolderData = -1;
        details.basics.jump_to = nullptr;
        AddedAFile(details.basics, details.Path);
    }
}

// ---- checks ----

void TSharedChosenFilesClass::RemoveRepeats(bool with_date_and_zip) {
    // Two records repeat when size, folder index, name and, if asked, date and zip number agree;
    // the first met in list order is kept.
    struct Key {
        int64_t size;
        int32_t folder, zip;
        uint64_t date;
        std::u16string_view name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept {
            // Folds each number into the name's hash in turn.
            size_t h = std::hash<std::u16string_view>()(k.name);
            for (const uint64_t v : {static_cast<uint64_t>(k.size), static_cast<uint64_t>(k.folder),
                                     static_cast<uint64_t>(k.zip), k.date})
                h ^= std::hash<uint64_t>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            return h;
        }
    };
    std::unordered_set<Key, KeyHash> seen;
    seen.reserve(static_cast<size_t>(FileCount()));
    int64_t removed_bytes = 0;
    fFiles.KeepOnly([&](const TChosenFileHolder& h) {
        const TChosenFile_BaseRec& d = h.data;
        uint64_t date = 0;
        // The date's bit pattern is the key; a zero date, -0.0 included, stays 0.
        if (with_date_and_zip && d.Date != 0) std::memcpy(&date, &d.Date, sizeof date);
        const bool fresh =
            seen.insert(Key{d.Size, d.FolderData, with_date_and_zip ? d.Zip_Num : 0, date, d.ShortFileName}).second;
        if (!fresh) removed_bytes = SaturatedSum(removed_bytes, d.Size);
        return fresh;
    });
    // The total loses the bytes of the dropped records, and the record table is stale since
    // holders were removed.
    TakeOffTotal(removed_bytes);
    record_keys_valid_ = false;
}

void TSharedChosenFilesClass::CheckDuplicates() {
    const TChosenFileStage remembered = CurrentSort;
    // Sorts by size for the check when size isn't the main key, then restores the former keys.
    // Both sorts run ascending, whatever the former direction.
    const bool changed = CurrentSort[0] != chosen_tamanho;
    if (changed) {
        CurrentSort[0] = chosen_tamanho;
        DoASort(true);
    }
    RemoveRepeats(true);
    if (changed) {
        CurrentSort = remembered;
        DoASort(true);
    }
}

void TSharedChosenFilesClass::RemoveDuplicates() {
    // Unlike CheckDuplicates, dates and zip numbers are ignored here, and the list is left sorted
    // by size.
    CurrentSort[0] = chosen_tamanho;
    DoASort(true);
    RemoveRepeats(false);
}

void TSharedChosenFilesClass::ReportPercent(int32_t percent, int32_t& last) {
    // Only changes reach OnFilesPercent; last starts at -1, so the first value is reported.
    if (percent == last) return;
    last = percent;
    if (OnFilesPercent) OnFilesPercent(percent);
}

int32_t TSharedChosenFilesClass::CheckFilesExist() {
    Processing_Files = true;
    const int32_t n = FileCount();
    int32_t last = -1;
    int32_t kept = 0, removed = 0;  // kept is the record's index in the list as it shrinks
    int64_t removed_bytes = 0;
    ZipEntryReader zips;
    fFiles.KeepOnly([&](const TChosenFileHolder& h) {
        // Once stopped, the remaining records are kept unchecked.
        if (!Processing_Files) return true;
        MyYieldProcess();
        if (OnFilesPercent) {
            // Twice per record: the index against the count at the start when
            // that changed, then always against the count left, plus one.
            ReportPercent(PercentOf(kept, n), last);
            const int32_t now = n - removed;
            OnFilesPercent(static_cast<int32_t>(std::nearbyint(kept * 100.0 / now + 1)));
        }
        const TChosenFile_BaseRec& d = h.data;
        const std::u16string folder =
            d.FolderData >= 0 && d.FolderData < fFolders.Count() ? fFolders[d.FolderData] : std::u16string();
        const std::u16string full = JoinedPath(folder, d.ShortFileName);
        // Zip entries are looked up in their archive, plain files on disk.
        const bool exists = d.Zip_Num > 0 ? zips.EntryOf(full) >= 0 : DriveAndFileExist(full);
        if (exists) {
            ++kept;
        } else {
            ++removed;
            removed_bytes = SaturatedSum(removed_bytes, d.Size);
        }
        return exists;
    });
    // Takes the removed bytes off the total and marks the record table stale, as RemoveRepeats
    // does.
    TakeOffTotal(removed_bytes);
    record_keys_valid_ = false;
    return FileCount();
}

void TSharedChosenFilesClass::CheckForUnicode(bool thorough, bool& mixed_formats, bool& someUTF8) {
    // Set here, so a StopCollecting call during the loop can end it.
    Processing_Files = true;
    mixed_formats = false;
    someUTF8 = false;
    const int32_t n = FileCount();
    int32_t last = -1;
    bool have_previous = false;
    TFileContentsSet previous;
    ZipEntryReader zips;
    for (int32_t i = 0; i < n && Processing_Files; ++i) {
        MyYieldProcess();
        const std::u16string full = FullFilename(i);
        ReportPercent(PercentOf(i, n), last);
        TFileContentsSet kind;
        try {
            if (IsWithinAZipFile(full, global_current_zip_ext_slash)) {
                const int64_t entry = zips.EntryOf(full);
                // Missing entries, and those larger than max_zip_text_entry_bytes, are skipped
                // before anything is extracted into memory.
                if (entry < 0 || zips.Archive().Entry(entry).size > max_zip_text_entry_bytes) continue;
                const std::string bytes = zips.Archive().ExtractToString(entry);
                kind = FileBufferType(reinterpret_cast<const uint8_t*>(bytes.data()), thorough,
                                      static_cast<int64_t>(bytes.size()));
            } else if (DriveAndFileExist(full)) {
                kind = FileContentsType(full, thorough);
            } else {
                continue;
            }
        } catch (const Exception&) {
            continue;  // an unreadable text keeps its kind
        }
        SetKindOfFile(i, kind);
        // Each classified text is compared with the one classified before it; skipped texts take
        // no part.
        if (have_previous && !(kind == previous)) mixed_formats = true;
        previous = kind;
        have_previous = true;
        if (kind.Contains(fc_UTF8)) someUTF8 = true;
    }
    // 100 is reported only when the loop ran to the end.
    if (Processing_Files) ReportPercent(100, last);
}

void TSharedChosenFilesClass::ConvertUTF8sToUnicode() {
    Processing_Files = true;
    const int32_t n = FileCount();
    int32_t last = -1;
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < n && Processing_Files; ++i) {
        const TFileContentsSet kind = GetKindOfFile(i);
        // Only texts marked as UTF-8, alone or with eight-bit, are candidates.
        if (!(kind == TFileContentsSet{fc_UTF8}) && !(kind == TFileContentsSet{fc_8_bit, fc_UTF8})) continue;
        MyYieldProcess();
        ReportPercent(PercentOf(i, n), last);
        const std::u16string full = FullFilename(i);
        if (!DriveAndFileExist(full)) continue;
        try {
            ReadFileBytes(full, bytes);
            // A leading three-byte signature is skipped before checking that the bytes form valid
            // UTF-8; malformed texts are left as they are.
            size_t skip = bytes.size() >= 3 && IsUTF8SignatureA(reinterpret_cast<const char*>(bytes.data())) ? 3 : 0;
            if (!IsWellFormedUTF8(bytes.data() + skip, bytes.size() - skip)) continue;
            if (!ConvertATextFileAnsiToUTF16(full, GetUserDefaultLCID())) continue;
        } catch (const Exception&) {
            continue;
        }
        // Marked 16-bit only after the conversion reports success.
        SetKindOfFile(i, TFileContentsSet{fc_16_bit});
    }
}

void TSharedChosenFilesClass::StopCollecting() {
    Processing_Files = false;
    // Also stops a walk in progress.
    if (peruse != nullptr) peruse->fProcessing_files = false;
}

// ---- access ----

TChosenFileDetailsFullRec TSharedChosenFilesClass::GetFullFileDetails(int32_t index) {
    TChosenFileDetailsFullRec details;
    const TChosenFileHolder* holder = fFiles.Holder(index);
    // An out-of-range index raises the error event and returns an empty record.
    if (holder == nullptr) {
        if (fErrorEvent) fErrorEvent(this);
        return details;
    }
    details.basics = holder->data;
    const int32_t folder = details.basics.FolderData;
    if (folder >= 0 && folder < fFolders.Count()) {
        details.Path = fFolders[folder];
        // As a side effect, starting_a_folder and finishing_a_folder tell whether the neighbouring
        // records belong to another folder. This marks folder boundaries when the list is ordered
        // by folder.
        starting_a_folder = index == 0 || fFiles.Holder(index - 1)->data.FolderData != folder;
        finishing_a_folder = index == FileCount() - 1 || fFiles.Holder(index + 1)->data.FolderData != folder;
    } else {
        starting_a_folder = false;
        finishing_a_folder = false;
    }
    return details;
}

std::u16string TSharedChosenFilesClass::FullFilename(int32_t index) {
    const TChosenFileDetailsFullRec details = GetFullFileDetails(index);
    if (details.Path.empty() && details.basics.ShortFileName.empty()) return {};
    return JoinedPath(details.Path, details.basics.ShortFileName);
}

std::u16string TSharedChosenFilesClass::FolderName(int32_t FileIndex) { return GetFullFileDetails(FileIndex).Path; }

void TSharedChosenFilesClass::Delete(int32_t index) {
    if (index < 0 || index >= FileCount()) return;
    // Removed from the table before erasing, because Remove hashes the holder's data and matches
    // its address.
    const TChosenFileHolder* holder = fFiles.Holder(index);
    const int64_t size = holder->data.Size;
    if (record_keys_valid_) record_keys_.Remove(holder);
    fFiles.Delete(index);
    TakeOffTotal(size);
}

void TSharedChosenFilesClass::SetWords(int32_t index, int32_t n) {
    if (auto* h = fFiles.Holder(index)) h->data.Words = n;
}
void TSharedChosenFilesClass::SetWanted(int32_t index, TFileWantedType w) {
    if (auto* h = fFiles.Holder(index)) h->data.Wanted = w;
}
void TSharedChosenFilesClass::SetKindOfFile(int32_t index, TFileContentsSet kind) {
    if (auto* h = fFiles.Holder(index)) h->data.KindOfFile = kind;
}
void TSharedChosenFilesClass::SetHits(int32_t index, int32_t n) {
    if (auto* h = fFiles.Holder(index)) h->data.hits = n;
}
double TSharedChosenFilesClass::GetTextualDateAndTime(int32_t index) const {
    const auto* h = fFiles.Holder(index);
    return h ? h->data.TextualDateAndTime : 0;
}
TFileContentsSet TSharedChosenFilesClass::GetKindOfFile(int32_t index) const {
    const auto* h = fFiles.Holder(index);
    return h ? h->data.KindOfFile : TFileContentsSet{};
}

std::vector<int64_t> TSharedChosenFilesClass::ComputedByteDivisions(int32_t divs) const {
    return cv::ComputedByteDivisions(TotalBytes(), divs);
}

std::u16string TSharedChosenFilesClass::SuggestedFilename() const {
    if (FileCount() == 1) {
        const std::u16string& name = fFiles.Holder(0)->data.ShortFileName;
        // A single record suggests its name without the extension: "notes.txt" gives "notes".
        return name.substr(0, name.size() - ExtensionOf(name).size());
    }
    // Otherwise, the folder names are cut to 60 units, lose a trailing delimiter and go into the
    // resource text.
    std::u16string s = FolderNamesAsText(fFolders, 4).substr(0, 60);
    if (!s.empty() && IsPathDelimiter(s.back())) s.pop_back();
    return Format(LoadResString(GeneralRuntime2Const::CVTheseFiles), {s});
}

std::u16string TSharedChosenFilesClass::TempFilewithZipOpened(int32_t index) {
    const auto* h = fFiles.Holder(index);
    // Only records inside an archive, with a positive Zip_Num, open a temporary copy.
    if (h == nullptr || h->data.Zip_Num <= 0) return {};
    const std::u16string archive = ZipFileFullFileName(FullFilename(index), global_current_zip_ext_slash);
    return OpenedAZipFileToTempDir(archive, h->data.Zip_Num);
}

// ---- sorting ----

void TSharedChosenFilesClass::SetRandomSeed(uint32_t seed) {
    // A set seed makes later random orders repeatable; without one, DoASort seeds from the clock.
    random_.seed(seed);
    seeded_ = true;
}

void TSharedChosenFilesClass::DoASort(bool main_sort_ascending) {
    struct SortingFlag {
        bool& flag;
        explicit SortingFlag(bool& f) : flag(f) { flag = true; }
        ~SortingFlag() { flag = false; }
    } sorting{Sorting};
    // The sort settings are updated even when there is nothing to sort.
    SortsAscending = {main_sort_ascending, true, true};
    SortsWanted = {true, true, false};
    auto& items = fFiles.Items();
    if (items.size() < 2) return;
    Has_Sorted = true;
    if (CurrentSort[0] == chosen_randomico) {
        if (!seeded_)
            random_.seed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::uniform_int_distribution<size_t> pick(0, items.size() - 1);
        // Each position swaps with a position drawn from the whole list.
        for (size_t i = 0; i < items.size(); ++i) {
            MyYieldProcess();
            const size_t r = pick(random_);
            if (r != i) std::swap(items[i], items[r]);
        }
        return;
    }
    const TChosenFileSort_type key0 = CurrentSort[0], key1 = CurrentSort[1];
    std::sort(items.begin(), items.end(),
              [&](const std::unique_ptr<TChosenFileHolder>& a, const std::unique_ptr<TChosenFileHolder>& b) {
                  // Only the main key follows main_sort_ascending; ties on it are broken by the
                  // second key, ascending. For example, when sorting on size descending then name,
                  // two records of equal size go in name order.
                  int32_t c = CompareOnKey(key0, a->data, b->data);
                  if (!main_sort_ascending) c = -c;
                  if (c == 0) c = CompareOnKey(key1, a->data, b->data);
                  return c < 0;
              });
}

// ---- stream ----

bool TSharedChosenFilesClass::SaveToStream(TStream& stream) {
    try {
        fCheck = TCheckSignature{};
        // The header is rebuilt on each save: the signature, the list's version as save height,
        // and a text made from the signature that reading checks.
        fCheck.signature = CurrentSignature[tt_shell];
        fCheck.save_height = version;
        fCheck.type_of_data.Assign(ChosenTextsHeadText(fCheck.signature));
        // The folders are written with this stats version, so the reader meets a value of 2 or
        // more and reads 16-bit text.
        fExtraStats.data.version = std::max(fExtraStats.data.version, 2);
        if (!WriteExactly(stream, &fCheck, sizeof fCheck)) return false;
        if (!fExtraStats.SaveToStream(stream)) return false;
        // Records follow the stats and precede the folders and notes, the same order
        // ReadFromStream reads.
        if (!fFiles.SaveToStream(stream, version)) return false;
        if (!fFolders.SaveToStream(stream, fExtraStats.data.version)) return false;
        return fNotes.SaveToStream(stream);
    } catch (const Exception&) {
        return false;
    }
}

bool TSharedChosenFilesClass::ReadFromStream(TStream& stream) {
    // Whatever was read: the indexes are rebuilt, and a negative total (no
    // list's) is recomputed from the texts.
    struct Reindex {
        TSharedChosenFilesClass& list;
        ~Reindex() {
            list.ForgetIndexes();
            int64_t& total = list.fExtraStats.data.total_bytes;
            if (total < 0) total = list.fFiles.SumOfSizes();
        }
    } reindex{*this};
    try {
        if (!ReadExactly(stream, &fCheck, sizeof fCheck)) return false;
        // A header whose signature or text doesn't match is rejected before anything else is read.
        if (fCheck.signature != CurrentSignature[tt_shell] ||
            !(fCheck.type_of_data == ChosenTextsHeadText(fCheck.signature)))
            return false;
        // The saved height becomes the list's version and is passed to the records' loader.
        version = fCheck.save_height;
        if (!fExtraStats.LoadFromStream(stream)) return false;
        // Records are appended to those already held.
        if (!fFiles.LoadFromStream(stream, version)) return false;
        // The stats version just read decides whether the folders are eight-bit.
        if (!fFolders.ReadFromStream(stream, fExtraStats.data.version)) return false;
        return fNotes.ReadFromStream(stream);
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace cv
