/*
 * Builds lists of file records from folders and zip archives, then looks them up, sorts them and
 * saves them. TPeruseDir lists one folder at a time through FindMatching and filters each entry by
 * masks, hidden, system and extension rules and an acceptance event. It can also open matching
 * archives and add their entries as records numbered from 1, and it walks subfolders depth first,
 * guarding against link loops and links back up the tree. TMySearchRecList owns the records and
 * remembers its sort key so that IndexOF can binary-search. TFolderful pairs a folder name with
 * such a list, filled by HandleAllFilesIn, and saves, reads and renames its entries; work stops
 * wherever fProcessing_files is found false.
 */
#include "runtime/files/PeruseDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/UTF8_UNit.h"
#include "runtime/files/WideMasks.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes_base.h"

namespace cv {

namespace {

// The 20 bytes stored before each record's name.
#pragma pack(push, 1)
struct TStoredSearchRec {
    double DateTime;
    int32_t Size;
    int32_t Attr;
    int16_t Number_Within_Zip;
    // Zeroed on save, so the two spare bytes are always defined in the stream.
    uint8_t padding[2];
};
#pragma pack(pop)
// The records are written and read as raw bytes in native byte order, so these checks pin the
// offsets that saved lists depend on.
static_assert(sizeof(TStoredSearchRec) == 20);
static_assert(offsetof(TStoredSearchRec, Size) == 8);
static_assert(offsetof(TStoredSearchRec, Attr) == 12);
static_assert(offsetof(TStoredSearchRec, Number_Within_Zip) == 16);

// The smallest stored record: its 20 bytes and an empty name's count.
constexpr int64_t kMinStoredRecord = sizeof(TStoredSearchRec) + 4;
// Number_Within_Zip holds the entry index plus 1 in an int16_t, so index 32766 is the last one
// that fits; AddAZip stops there and reports the archive.
constexpr int32_t kMaxNumberWithinZip = std::numeric_limits<int16_t>::max();
// 1 January 1970, for a file time that cannot be converted.
constexpr TDateTime kUnixEpoch = 25569.0;

// Both slash kinds count, because zip record names and excluded-folder masks are joined with
// backslashes while folder paths use slashes.
bool IsDelimiter(char16_t c) { return c == u'/' || c == u'\\'; }

// Adds '/' only to a non-empty folder that lacks a delimiter; an empty folder stays empty, and
// callers treat that as nothing to search.
std::u16string WithTrailingDelimiter(std::u16string_view folder) {
    std::u16string s(folder);
    if (!s.empty() && !IsDelimiter(s.back())) s += u'/';
    return s;
}

// The extension with its dot ("" when none), of the last part of the name.
std::u16string_view FileExtOf(std::u16string_view name) {
    // Scans back from the end, and a delimiter met before any dot means the last part has no
    // extension: "a.b/c" gives "" while "c.txt" gives ".txt".
    for (size_t i = name.size(); i-- > 0;) {
        if (name[i] == u'.') return name.substr(i);
        if (IsDelimiter(name[i])) break;
    }
    return {};
}

// Everything after the last delimiter, or the whole name when there is none.
std::u16string_view FileNamePart(std::u16string_view name) {
    for (size_t i = name.size(); i-- > 0;)
        if (IsDelimiter(name[i])) return name.substr(i + 1);
    return name;
}

// Saturates instead of wrapping: a 5 GiB size becomes 2147483647 in the 32-bit Size field.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Splits the modification time into local calendar fields with localtime_r, then encodes date and
// time separately. A failed split, a year outside 1..9999 or a refused encoding all give the epoch
// constant.
TDateTime LocalFileTime(const struct timespec& t) {
    std::tm tm{};
    const time_t seconds = t.tv_sec;
    if (!localtime_r(&seconds, &tm)) return kUnixEpoch;
    const int64_t year = static_cast<int64_t>(tm.tm_year) + 1900;
    TDateTime date = 0, time = 0;
    // tm_sec can be 60 for a leap second, which the time encoding would refuse, so it is capped at
    // 59; the milliseconds come from the nanoseconds.
    if (year < 1 || year > 9999 ||
        !TryEncodeDate(static_cast<uint16_t>(year), static_cast<uint16_t>(tm.tm_mon + 1),
                       static_cast<uint16_t>(tm.tm_mday), date) ||
        !TryEncodeTime(static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
                       static_cast<uint16_t>(std::min(tm.tm_sec, 59)),
                       static_cast<uint16_t>(t.tv_nsec / 1'000'000), time))
        return kUnixEpoch;
    // Before day zero the time-of-day fraction is kept positive and subtracted: date -1 with time
    // 0.25 gives -1.25.
    return date < 0 ? date - time : date + time;
}

// One entry of a folder listing.
struct FoundEntry {
    std::u16string name;
    // Attribute bits derived from the stat mode in FindMatching; only the hidden bit comes from
    // the name.
    int32_t attr = 0;
    int64_t size = 0;
    TDateTime date = 0;
    // Identify what the name leads to, so the folder walk can recognise a folder reached twice or
    // a folder above the start.
    uint64_t dev = 0, ino = 0;
    mode_t type = 0;            // S_IFMT bits of what the name leads to; 0 when it could not be looked at
    bool name_is_utf8 = true;   // false: `name` has U+FFFD for the bytes that are not UTF-8
    int looked_up_error = 0;    // errno of a failed look at what the name leads to

    bool IsFolder() const { return (attr & kFileAttrDirectory) != 0; }
};

// Why a matching entry cannot be a text: empty when it can.
std::u16string WhyNotAText(const FoundEntry& e) {
    // The lookup error is tested first, since type stays 0 in that case. ELOOP and ENOENT get
    // their own wording, and any other errno is described by the system message.
    if (e.looked_up_error == ELOOP) return u"a link loop";
    if (e.looked_up_error == ENOENT) return u"a link to nothing";
    if (e.looked_up_error != 0) return UTF8ToString(std::generic_category().message(e.looked_up_error));
    if (!e.name_is_utf8) return e.IsFolder() ? u"a folder name that is not UTF-8" : u"a file name that is not UTF-8";
    // Regular files, folders and any other type give an empty reason.
    switch (e.type) {
        case S_IFIFO:
            return u"a named pipe";
        case S_IFSOCK:
            return u"a socket";
        case S_IFCHR:
        case S_IFBLK:
            return u"a device";
        default:
            return {};
    }
}

// The entries of the folder part of `pattern` whose names match its last
// part, in code-unit order of the names. Nothing when the folder cannot be
// read. An entry whose target cannot be looked at (a link loop, a link to
// nothing) is listed with its error and no attributes.
std::vector<FoundEntry> FindMatching(const std::u16string& pattern) {
    size_t cut = pattern.size();
    while (cut > 0 && !IsDelimiter(pattern[cut - 1])) --cut;
    if (cut == 0) return {};
    std::u16string folder = pattern.substr(0, cut);
    // Backslashes become slashes before the folder is opened, because the pattern may arrive with
    // either kind.
    std::replace(folder.begin(), folder.end(), u'\\', u'/');
    const std::u16string_view mask = std::u16string_view(pattern).substr(cut);

    std::vector<FoundEntry> found;
    DIR* dir = ::opendir(UTF8Encode(folder).c_str());
    if (!dir) return found;
    // Names are looked up relative to the open folder with fstatat, rather than through rebuilt
    // paths.
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view raw(e->d_name);
        if (raw == "." || raw == "..") continue;
        // Well-formedness is tested on the raw bytes, because the converted name has U+FFFD in
        // place of bad bytes and can no longer show them.
        const bool utf8 = IsWellFormedUTF8(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
        std::u16string name = UTF8ToString(raw);
        // The mask is matched against the converted name, so a name with bad bytes can still match
        // a wildcard.
        if (!MatchesMask(name, mask)) continue;
        FoundEntry f;
        f.name = std::move(name);
        f.name_is_utf8 = utf8;
        // A leading dot sets the hidden bit; readdir never yields an empty name, so front() has a
        // character to read.
        if (f.name.front() == u'.') f.attr = kFileAttrHidden;
        struct stat st {};
        // Flag 0 follows symbolic links, so a link reports its target's type, size and time, while
        // a looping or dangling link fails here.
        if (::fstatat(fd, e->d_name, &st, 0) != 0) {
            f.looked_up_error = errno;
            found.push_back(std::move(f));
            continue;
        }
        f.type = st.st_mode & S_IFMT;
        // Folder maps to directory, regular file maps to archive, and anything else (pipe, socket,
        // device) maps to system.
        if (S_ISDIR(st.st_mode))
            f.attr |= kFileAttrDirectory;
        else if (S_ISREG(st.st_mode))
            f.attr |= kFileAttrArchive;
        else
            f.attr |= kFileAttrSystem;
        // Read-only depends only on the owner write bit.
        if (!(st.st_mode & S_IWUSR)) f.attr |= kFileAttrReadOnly;
        f.size = st.st_size;
        f.date = LocalFileTime(st.st_mtim);
        f.dev = st.st_dev;
        f.ino = st.st_ino;
        found.push_back(std::move(f));
    }
    ::closedir(dir);
    // Sorting by raw code units makes the result independent of the order readdir returns.
    std::sort(found.begin(), found.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    return found;
}

// ---- record comparisons (total orders, as the list sort needs) ----

int32_t CompareTextIgnoringCase(std::u16string_view a, std::u16string_view b) {
    // ICU case-folds both views and compares them by code point. If ICU fails, plain code-unit
    // order is used instead, and either result is reduced to -1, 0 or 1.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t c =
        u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()),
                         U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return (c > 0) - (c < 0);
}

// Later first; a date that is not a number after every other.
int32_t CompareNewestFirst(double a, double b) {
    // NaN cannot be compared, so it is ordered explicitly: a NaN with b = 3.0 gives 1 (a after b),
    // and two NaNs give 0. Otherwise a = 5 and b = 3 give -1, putting 5 first.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return static_cast<int32_t>(na) - static_cast<int32_t>(nb);
    return (a < b) - (a > b);
}

// Gives the order for one sort kind; sr_sort_none and any other value compare as equal. IndexOF's
// binary search depends on this being the same order that SetSort produced.
int32_t CompareByKey(TMySearchRecSort kind, const TMySearchRec& a, const TMySearchRec& b) {
    switch (kind) {
        case sr_sort_by_name:
            return CompareTextIgnoringCase(a.ShortName, b.ShortName);
        case sr_sort_by_date:
            return CompareNewestFirst(a.DateTime, b.DateTime);
        case sr_sort_by_size:
            return (a.Size > b.Size) - (a.Size < b.Size);
        case sr_sort_by_attr:
            return (a.Attr > b.Attr) - (a.Attr < b.Attr);
        case sr_sort_by_extension:
            // Case is ignored, so ".TXT" equals ".txt"; a name without an extension compares as ""
            // and sorts before all others.
            return CompareTextIgnoringCase(FileExtOf(a.ShortName), FileExtOf(b.ShortName));
        case sr_sort_none:
            break;
    }
    return 0;
}

// Each instantiation fixes the key at compile time, so SetSort can hand Sort a plain comparer over
// two holder pointers.
template <TMySearchRecSort kind>
int32_t SortHolders(void* a, void* b) {
    return CompareByKey(kind, static_cast<TMySearchRecHolder*>(a)->data,
                        static_cast<TMySearchRecHolder*>(b)->data);
}

// Identity used by IndexOF: size, date and name (case-sensitive) must all match exactly, while
// attributes and zip number are ignored.
bool SameRecord(const TMySearchRec& a, const TMySearchRec& b) {
    return a.Size == b.Size && a.DateTime == b.DateTime && a.ShortName == b.ShortName;
}

// Used for every short or malformed stream, with the class name filled into the read-error
// message.
[[noreturn]] void RaiseStreamError(const char16_t* what) {
    throw EReadError(Format(LoadResString(GeneralRuntime1Const::CVFileReadError), {what}));
}

// False when the stream certainly holds fewer than `bytes` more bytes.
bool MayHold(TStream& stream, int64_t bytes) {
    try {
        return stream.Size() - stream.Position() >= bytes;
    } catch (const EStreamError&) {
        return true;  // the reads themselves will tell
    }
}

}  // namespace

// ===================== TMySearchRecList =====================

TMySearchRecList::~TMySearchRecList() { TMySearchRecList::Clear(); }

// Marks the list unsorted and then empties it; Notify frees the holders as they are deleted.
void TMySearchRecList::Clear() {
    fSort = sr_sort_none;
    TList::Clear();
}

// Any addition may break the order, so the sort mark drops to none. The list owns its holders and
// deletes each one that is removed.
void TMySearchRecList::Notify(void* item, TListNotification action) {
    if (action == lnAdded) fSort = sr_sort_none;
    if (action == lnDeleted) delete static_cast<TMySearchRecHolder*>(item);
}

// Copies the record into a new holder owned by the list and returns its index.
int32_t TMySearchRecList::AddRec(const TMySearchRec& rec) { return Add(new TMySearchRecHolder(rec)); }

// An out-of-range index gives null instead of raising; every accessor below relies on this for its
// empty result.
TMySearchRecHolder* TMySearchRecList::Holder(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<TMySearchRecHolder*>(List()[index]);
}

// Sorts only when the kind changes. sr_sort_none keeps the current order and just clears the mark,
// while a value outside the enum leaves both order and mark untouched.
void TMySearchRecList::SetSort(TMySearchRecSort kind) {
    if (kind == fSort) return;
    switch (kind) {
        case sr_sort_by_name:
            Sort(SortHolders<sr_sort_by_name>);
            break;
        case sr_sort_by_date:
            Sort(SortHolders<sr_sort_by_date>);
            break;
        case sr_sort_by_size:
            Sort(SortHolders<sr_sort_by_size>);
            break;
        case sr_sort_by_attr:
            Sort(SortHolders<sr_sort_by_attr>);
            break;
        case sr_sort_by_extension:
            Sort(SortHolders<sr_sort_by_extension>);
            break;
        case sr_sort_none:
            break;
        default:
            return;  // not a kind
    }
    fSort = kind;
}

// An out-of-range index gives a default-constructed record.
TMySearchRec TMySearchRecList::GetAMySearchRec(int32_t index) const {
    const TMySearchRecHolder* h = Holder(index);
    return h ? h->data : TMySearchRec{};
}

// Scans linearly while the list is unsorted, otherwise binary-searches by the sort key. Keys can
// tie, so the key match is checked in full: with sizes [10, 20, 20, 30] and the wanted record at
// index 2, mid 1 ties but differs, and the linear scan then finds 2.
int32_t TMySearchRecList::IndexOF(const TMySearchRec& rec) const {
    const auto from_start = [&]() -> int32_t {
        for (int32_t i = 0; i < Count(); ++i)
            if (const TMySearchRecHolder* h = Holder(i); h && SameRecord(h->data, rec)) return i;
        return -1;
    };
    if (fSort == sr_sort_none) return from_start();
    int32_t lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        MyYieldProcess();
        const int32_t mid = lo + (hi - lo) / 2;
        const TMySearchRecHolder* h = Holder(mid);
        if (!h) return from_start();
        const int32_t c = CompareByKey(fSort, h->data, rec);
        if (c < 0)
            lo = mid + 1;
        else if (c > 0)
            hi = mid - 1;
        else
            return SameRecord(h->data, rec) ? mid : from_start();
    }
    return -1;
}

bool TMySearchRecList::ReadFromStream(TStream& stream) {
    int32_t n = 0;
    // A read failure, a negative count or a count larger than the remaining bytes could hold all
    // raise before any record is read.
    if (!ReadExactly(stream, &n, sizeof n) || n < 0 || !MayHold(stream, n * kMinStoredRecord))
        RaiseStreamError(u"TMySearchRecList");
    // Records are gathered locally, so a failure partway raises and leaves the list unchanged.
    // Afterwards they are appended after the existing items, without clearing them, and the result
    // is always true.
    std::vector<TMySearchRec> recs;
    // The reservation is capped at 4096, so a large count does not allocate everything up front.
    recs.reserve(static_cast<size_t>(std::min(n, 4096)));
    for (int32_t i = 0; i < n; ++i) {
        TStoredSearchRec stored;
        if (!ReadExactly(stream, &stored, sizeof stored)) RaiseStreamError(u"TMySearchRecList");
        TMySearchRec rec;
        rec.DateTime = stored.DateTime;
        rec.Size = stored.Size;
        rec.Attr = stored.Attr;
        rec.Number_Within_Zip = stored.Number_Within_Zip;
        rec.ShortName = ReadAString(stream);
        recs.push_back(std::move(rec));
    }
    SetCapacity(Count() + n);
    for (const TMySearchRec& rec : recs) AddRec(rec);
    return true;
}

// Writes the layout ReadFromStream reads: a count, then for each record the 20 packed bytes with
// zeroed padding and the name. Records go out in their current order, but the sort mark is not
// stored.
bool TMySearchRecList::SaveToStream(TStream& stream) const {
    stream.WriteValue<int32_t>(Count());
    for (int32_t i = 0; i < Count(); ++i) {
        const TMySearchRec rec = GetAMySearchRec(i);
        const TStoredSearchRec stored{rec.DateTime, rec.Size, rec.Attr, rec.Number_Within_Zip, {0, 0}};
        stream.WriteBuffer(&stored, sizeof stored);
        if (!WriteAString(stream, rec.ShortName)) throw EWriteError(u"Stream write error");
    }
    return true;
}

// ===================== TFolderful =====================

TFolderful::TFolderful(std::u16string_view folder)
    : fThisList(std::make_unique<TMySearchRecList>()), fDirname(WithTrailingDelimiter(folder)) {}

TFolderful::~TFolderful() = default;

// Drops the list entirely; accessors then give empty results, and FillList makes a new list.
void TFolderful::Clear() { fThisList.reset(); }

// Adds the walker's matches for fDirname and creates the list if Clear dropped it. Existing
// records stay, and the list's sort mark drops with the first addition.
void TFolderful::FillList(TPeruseDir& walker) {
    if (!fThisList) fThisList = std::make_unique<TMySearchRecList>();
    walker.HandleAllFilesIn(fDirname, fThisList.get());
}

// Reads one sort byte (at most sr_sort_by_extension), three int32 numbers, the folder name and
// then the list. Members are assigned only after every read has succeeded, so a failure raises and
// leaves the object as it was.
bool TFolderful::ReadFromStream(TStream& stream) {
    uint8_t sort = 0;
    int32_t numbers[3] = {};
    if (!ReadExactly(stream, &sort, 1) || sort > sr_sort_by_extension ||
        !ReadExactly(stream, numbers, sizeof numbers))
        RaiseStreamError(u"TFolderful");
    std::u16string dirname = ReadAString(stream);
    auto list = std::make_unique<TMySearchRecList>();
    list->ReadFromStream(stream);
    fSort = static_cast<TMySearchRecSort>(sort);
    fstarts = numbers[0];
    fends = numbers[1];
    fdirnum = numbers[2];
    fDirname = std::move(dirname);
    fThisList = std::move(list);
    return true;
}

// With no list, a zero count is written, so the stream still reads back as an empty list.
bool TFolderful::SaveToStream(TStream& stream) const {
    stream.WriteValue<uint8_t>(fSort);
    const int32_t numbers[3] = {fstarts, fends, fdirnum};
    stream.WriteBuffer(numbers, sizeof numbers);
    if (!WriteAString(stream, fDirname)) throw EWriteError(u"Stream write error");
    if (fThisList) return fThisList->SaveToStream(stream);
    stream.WriteValue<int32_t>(0);
    return true;
}

// Opens read-only and denies other writers while reading; open and read errors raise.
bool TFolderful::ReadFromFile(const std::u16string& file_name) {
    TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
    return ReadFromStream(file);
}

bool TFolderful::SaveToFile(const std::u16string& file_name) const {
    return SaveThroughTemporaryFile(file_name, [this](TStream& s) { return SaveToStream(s); });
}

std::u16string TFolderful::fGetAShortName(int32_t index) const {
    const TMySearchRecHolder* h = fThisList ? fThisList->Holder(index) : nullptr;
    return h ? h->data.ShortName : std::u16string();
}

// Zip records already hold the archive path plus the entry name, so only folder files get fDirname
// prefixed: "/docs/" with "a.txt" gives "/docs/a.txt".
std::u16string TFolderful::fGetAFullname(int32_t index) const {
    const TMySearchRecHolder* h = fThisList ? fThisList->Holder(index) : nullptr;
    if (!h) return {};
    return h->data.Number_Within_Zip > 0 ? h->data.ShortName : fDirname + h->data.ShortName;
}

TMySearchRec TFolderful::fGetASearchRec(int32_t index) const {
    return fThisList ? fThisList->GetAMySearchRec(index) : TMySearchRec{};
}

TMySimpleSearchRec TFolderful::fGetASimpleSearchRec(int32_t index) const {
    const TMySearchRecHolder* h = fThisList ? fThisList->Holder(index) : nullptr;
    if (!h) return {};
    TMySimpleSearchRec rec;
    rec.DateTime = h->data.DateTime;
    rec.Size = h->data.Size;
    // Records built from a folder list always get folder_number 0.
    rec.folder_number = 0;
    rec.ShortName = h->data.ShortName;
    return rec;
}

// Gives -1 for a missing list or index, which is distinct from a real size of 0.
int64_t TFolderful::GetAFileSize(int32_t index) const {
    const TMySearchRecHolder* h = fThisList ? fThisList->Holder(index) : nullptr;
    return h ? h->data.Size : -1;
}

// AddAZip numbers entries from 1, so a positive number marks a zip entry.
bool TFolderful::fGetIsZipfile(int32_t index) const {
    const TMySearchRecHolder* h = fThisList ? fThisList->Holder(index) : nullptr;
    return h && h->data.Number_Within_Zip > 0;
}

// Renames a folder file on disk. Zip entries, an empty new name and any rename failure raise an
// error that names the old path.
void TFolderful::fSetAFullName(int32_t index, const std::u16string& new_name) {
    TMySearchRecHolder* h = fThisList ? fThisList->Holder(index) : nullptr;
    if (!h) return;
    const std::u16string old_name = fGetAFullname(index);
    const auto fail = [&] { throw Exception(Format(u"cannot rename %s", {old_name})); };
    if (h->data.Number_Within_Zip > 0 || new_name.empty()) fail();
    const std::string from = UTF8Encode(old_name), to = UTF8Encode(new_name);
    // Never over another file.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // EINVAL or ENOSYS mean the no-replace rename is unavailable, so the code falls back to
        // checking the target and doing a plain rename; any other error fails.
        if (errno != EINVAL && errno != ENOSYS) fail();
        struct stat st {};
        // lstat does not follow links, so even a dangling link at the target counts as taken.
        if (::lstat(to.c_str(), &st) == 0 || ::rename(from.c_str(), to.c_str()) != 0) fail();
    }
    // Only the last part is kept, since full names are rebuilt from fDirname.
    h->data.ShortName = std::u16string(FileNamePart(new_name));
}

// Reports 0 while processing is off or no list exists.
int32_t TFolderful::fGetTotalFiles() const {
    if (!fProcessing_files || !fThisList) return 0;
    return fThisList->Count();
}

// Kinds beyond sr_sort_by_extension are ignored; a valid kind is remembered even when there is no
// list yet.
void TFolderful::fSetSort(TMySearchRecSort kind) {
    if (kind > sr_sort_by_extension) return;
    if (fThisList) fThisList->SetSort(kind);
    fSort = kind;
}

// ===================== TPeruseDir =====================

TPeruseDir::TPeruseDir(std::u16string_view file_masks, std::u16string_view folder_masks,
                       std::u16string_view zip_entry_masks, std::u16string_view excluded_folders,
                       std::u16string_view excluded_extensions, bool checking_macos_files, bool examine_zips,
                       bool treat_zips_like_any_other_file, bool accept_system_files,
                       bool accept_hidden_files)
    : fFilemaskStr(file_masks),
      fZipExtension(u".zip"),
      fCheckingMACOS_files(checking_macos_files),
      fTreatZipsLikeAnyOtherFile(treat_zips_like_any_other_file),
      fAcceptSystemFiles(accept_system_files),
      fAcceptHiddenFiles(accept_hidden_files),
      fExamineZips(examine_zips) {
    // Each mask string is split into its own mask list before the excluded folders are adjusted.
    BuildAMask(fZipMasks, zip_entry_masks);
    BuildAMask(fDirExcludeMasks, excluded_folders);
    BuildAMask(fExtExcludeMasks, excluded_extensions);
    BuildAMask(fDirmasks, folder_masks);
    BuildAMask(fFilemasks, file_masks);
    EnsureExcludedFoldersHavePathmarks();
}

TPeruseDir::~TPeruseDir() = default;

void TPeruseDir::EnsureExcludedFoldersHavePathmarks() {
    for (int32_t i = 0; i < fDirExcludeMasks.Count(); ++i) {
        const std::u16string& mask = fDirExcludeMasks[i];
        if (!(mask.size() >= 2 && mask[0] == u'*' && IsDelimiter(mask[1])))
            fDirExcludeMasks.Put(i, u"*\\" + mask);
    }
}

// A skipped archive is reported only through the event, never logged here.
void TPeruseDir::ZipSkipped() {
    if (fOnZipProblem) fOnZipProblem(this);
}

// Only the extension with its dot is tested: "x.bak" tests ".bak", and a name with no extension
// tests "".
bool TPeruseDir::HasExcludedExtension(std::u16string_view name) const {
    return WhereInAMask(FileExtOf(name), fExtExcludeMasks) >= 0;
}

// Lists one folder without recursing: first archives, when zips are examined, and then files for
// each file mask in mask order. Matches of several masks are not merged, and every loop stops once
// fProcessing_files is false.
void TPeruseDir::HandleAllFilesIn(const std::u16string& folder, TMySearchRecList* list) {
    if (!fProcessing_files) return;
    if (keeping_log) AddToLogFile(Format(u"searching %s for %s", {folder, fFilemaskStr}));
    const std::u16string dir = WithTrailingDelimiter(folder);
    if (dir.empty()) return;

    if (fExamineZips) {
        // Keeps the file-mask string up to its first dot and adds the zip extension: "report*.txt"
        // searches "report*.zip", and a string without a dot searches "*.zip".
        const size_t dot = fFilemaskStr.find(u'.');
        const std::u16string stem = dot == std::u16string::npos ? u"*" : fFilemaskStr.substr(0, dot);
        for (const FoundEntry& zip : FindMatching(dir + stem + fZipExtension)) {
            if (!fProcessing_files) break;
            // Folders, entries that could not be looked at and names that are not UTF-8 are never
            // opened as archives.
            if (zip.IsFolder() || zip.type == 0 || !zip.name_is_utf8) continue;
            AddAZip(list, dir, zip.name);
            MyYieldProcess();
        }
    }

    for (int32_t m = 0; m < fFilemasks.Count(); ++m) {
        const std::vector<FoundEntry> entries = FindMatching(dir + fFilemasks[m]);
        if (!entries.empty() && !fProcessing_files && keeping_log) AddToLogFile(u"processing stopped");
        for (const FoundEntry& e : entries) {
            if (!fProcessing_files) break;
            if (e.IsFolder()) continue;
            const auto ignore = [&] {
                if (keeping_log) AddToLogFile(Format(u"ignoring %s (%d)", {e.name, e.attr}));
            };
            if ((!fAcceptHiddenFiles && (e.attr & kFileAttrHidden)) ||
                (fCheckingMACOS_files && e.name.starts_with(u"._"))) {
                ignore();
                continue;
            }
            if (keeping_log) AddToLogFile(Format(u"\tfound %s", {e.name}));
            if (HasExcludedExtension(e.name)) continue;
            // Archives stay out of the plain file list unless they are to be treated as ordinary
            // files; the test is the last four characters, compared case-insensitively in ASCII.
            if (!fTreatZipsLikeAnyOtherFile && e.name.size() >= 4 &&
                SameTextAscii(std::u16string_view(e.name).substr(e.name.size() - 4), u".zip"))
                continue;
            // A name that cannot be opened as listed, or what is no file, is
            // left out and reported; system files only when they are not wanted.
            if (const std::u16string why = WhyNotAText(e);
                !why.empty() && (!fAcceptSystemFiles || e.type == 0 || !e.name_is_utf8)) {
                ignore();
                Skipped(dir + e.name, why);
                continue;
            }
            // A pipe with fAcceptSystemFiles true passes the test above and is listed here; with
            // the flag false it was already skipped and reported above.
            if (!fAcceptSystemFiles && (e.attr & kFileAttrSystem)) {
                ignore();
                continue;
            }
            TMySearchRec rec;
            rec.DateTime = e.date;
            // Sizes above the int32 range are clamped.
            rec.Size = Clamp32(e.size);
            rec.Attr = e.attr;
            rec.Number_Within_Zip = 0;
            rec.ShortName = e.name;
            // The acceptance event sees the finished record before it is added; false leaves it
            // out, and the second argument false marks a folder file.
            if (fOnCheckFileAcceptableEvent && !fOnCheckFileAcceptableEvent(rec, false)) {
                ignore();
                continue;
            }
            // With a null list the checks and events still run, but nothing is kept.
            if (list) list->AddRec(rec);
            MyYieldProcess();
        }
    }
}

// Opens the archive for reading. An EZipError while opening or reading goes to ZipSkipped and ends
// this archive; records already added stay, and the done event does not fire.
void TPeruseDir::AddAZip(TMySearchRecList* list, const std::u16string& folder,
                         const std::u16string& zip_name) {
    const std::u16string archive = folder + zip_name;
    TZipArchive zip;
    try {
        zip.Open(archive, zmRead);
    } catch (const EZipError&) {
        ZipSkipped();
        return;
    }
    if (fOnZipStartReading) fOnZipStartReading(archive);
    // Counts archives that opened, and the done event receives this running total.
    ++fzips_examined;
    bool too_many = false;
    try {
        const int64_t count = zip.EntryCount();
        const int32_t count32 = Clamp32(count);
        for (int64_t i = 0; i < count && fProcessing_files; ++i) {
            if (i >= kMaxNumberWithinZip) {
                too_many = true;
                break;
            }
            MyYieldProcess();
            // Progress reports the index against the count clamped to int32.
            if (fOnZipReading) fOnZipReading(static_cast<int32_t>(i), count32);
            const TZipEntry entry = zip.Entry(i);
            if (entry.name.empty() || entry.is_directory) continue;
            if (WhereInAMask(entry.name, fZipMasks) < 0 || HasExcludedExtension(entry.name)) continue;
            ++ftotal_files_in_zips;
            TMySearchRec rec;
            // The name is the archive path, a backslash and the entry name, such as
            // "/d/a.zip\doc/x.txt"; fGetAFullname returns it unchanged.
            rec.ShortName = archive + u"\\" + entry.name;
            rec.DateTime = entry.date_time;
            rec.Size = Clamp32(entry.size);
            rec.Attr = static_cast<int32_t>(entry.attributes);
            // Entry index plus 1, so 0 keeps meaning a folder file.
            rec.Number_Within_Zip = static_cast<int16_t>(i + 1);
            if (fOnCheckFileAcceptableEvent && !fOnCheckFileAcceptableEvent(rec, true)) continue;
            if (list) list->AddRec(rec);
        }
    } catch (const EZipError&) {
        ZipSkipped();
        return;
    }
    // Reaching the entry limit is reported after the entries kept so far, and the done event still
    // fires.
    if (too_many) ZipSkipped();
    if (fOnDoneZipReading) fOnDoneZipReading(fzips_examined);
}

void TPeruseDir::Skipped(const std::u16string& path, const std::u16string& reason) {
    if (keeping_log) AddToLogFile(Format(u"skipping %s (%s)", {path, reason}));
    if (fOnSkipped) fOnSkipped(path, reason);
}

namespace {

// The folder and every folder that holds it, by the path as given and by its
// real path (links resolved), as device and inode.
TPeruseDir::TFolderIds FoldersHolding(const std::u16string& folder) {
    TPeruseDir::TFolderIds ids;
    const auto add_each_prefix = [&ids](const std::string& path) {
        // Stats each prefix ending before a '/' and the whole string, taking at least one
        // character: "/a/b" gives "/", "/a" and "/a/b". Prefixes that fail stat are left out.
        for (size_t i = 0; i <= path.size(); ++i) {
            if (i < path.size() && path[i] != '/') continue;
            struct stat st {};
            if (::stat(path.substr(0, std::max<size_t>(i, 1)).c_str(), &st) == 0) ids.insert({st.st_dev, st.st_ino});
        }
    };
    std::string path = UTF8Encode(folder);
    std::replace(path.begin(), path.end(), '\\', '/');
    add_each_prefix(path);
    // The resolved path adds the folders really above the start, so a start reached through a link
    // still knows its true ancestors.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        add_each_prefix(real);
        std::free(real);
    }
    return ids;
}

}  // namespace

void TPeruseDir::ProcessAllSubDirectories(const std::u16string& start_folder) {
    TFolderIds holding = FoldersHolding(start_folder);
    // The start folder counts as walked already: a link back to it leaves
    // nothing out, as a folder reached twice inside the tree does not.
    TFolderIds start;
    if (struct stat st {}; ::stat(UTF8Encode(start_folder).c_str(), &st) == 0) {
        start.insert({st.st_dev, st.st_ino});
        holding.erase({st.st_dev, st.st_ino});
    }
    // Each folder mask gets its own visited set, so a folder that matches two masks is reported
    // once for each mask.
    for (int32_t i = 0; i < fDirmasks.Count() && fProcessing_files; ++i) {
        TFolderIds visited = start;
        WalkFolders(start_folder, fDirmasks[i], visited, holding);
    }
}

// Recurses depth first with the same mask at every level, so a folder is reached only if it and
// every folder between it and the start match the mask.
void TPeruseDir::WalkFolders(const std::u16string& folder, const std::u16string& mask, TFolderIds& visited,
                             const TFolderIds& holding) {
    MyYieldProcess();
    const std::u16string dir = WithTrailingDelimiter(folder);
    if (dir.empty()) return;
    for (const FoundEntry& e : FindMatching(dir + mask)) {
        if (!fProcessing_files) break;
        MyYieldProcess();
        // Folders whose names start with a dot, and folders marked hidden, are never entered.
        if (!e.IsFolder() || e.name.front() == u'.' || (e.attr & kFileAttrHidden)) continue;
        const std::u16string full = dir + e.name;
        // Exclusion is tested on the full path, not just the folder name.
        if (WhereInAMask(full, fDirExcludeMasks) >= 0) continue;
        if (!e.name_is_utf8) {
            Skipped(full, WhyNotAText(e));
            continue;
        }
        // Never out of the tree through a link to a folder above it.
        if (holding.contains({e.dev, e.ino})) {
            Skipped(full, u"a link to a folder that holds it");
            continue;
        }
        // A folder already reached through another path, such as a link inside the tree, is
        // skipped without a report; insert both tests and marks it.
        if (!visited.insert({e.dev, e.ino}).second) continue;
        ++fsubdir_counter;
        if (fOnFoundDir) fOnFoundDir(full);
        MyYieldProcess();
        // Stopping is checked again before recursing, since the event may have run for a while.
        if (fProcessing_files) WalkFolders(full, mask, visited, holding);
    }
}

}  // namespace cv
