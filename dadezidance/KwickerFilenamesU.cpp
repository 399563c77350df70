/*
 * Holds the list of source texts of a dadezidance. Each entry keeps a text's full name, its status
 * on disk, its word and hit counts and its original 0-based number. Entries are built from
 * chosen-text records or copied from another entry's record, and can be turned back into
 * chosen-text records. Sorting and searching compare whole names with a..z folded to A..Z. After
 * each sort the order table is rebuilt from the entries' original numbers, so a per-text call that
 * passes through_order_table still finds a text after it has moved. Reading clears the table and
 * OriginalFilenumbersKnown, reads the entries through the base list, then may probe the disk
 * through FileProbe and fire OnNewChoiceOfTextFiles.
 */
#include "dadezidance/KwickerFilenamesU.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "dadezidance/kwicker_base2_unused.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

// ReadFromStream calls this only when it has been assigned and ReadSideEffects.notify_settings is
// set.
std::function<void()> OnNewChoiceOfTextFiles;

namespace {

// The place of the last path delimiter; npos when there is none.
size_t LastDelimiter(std::u16string_view name) { return name.find_last_of(u"/\\"); }

// A name starting with two backslashes counts as a network (UNC) name. CountFilesStillExisting
// leaves such a name fs_unknown unless network checking is on.
bool IsNetworkName(std::u16string_view name) { return name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\'; }

// ASCII letters upper-cased: ordinal order of these keys is CompareText's.
std::u16string AsciiUpper(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
    return out;
}

}  // namespace

// The default FileProbe. Each member forwards to the disk test, and tests can assign other
// functions in its place.
TFileProbe DiskFileProbe() {
    return {[](std::u16string_view folder) { return DriveAndFolderExist(folder); },
            [](std::u16string_view file) { return DriveAndFileExist(file); }};
}

// ---------------------------------------------------------------------------
// TKwickerFilenameEntry

TKwickerFilenameEntry* TKwickerFilenameEntry::Create(TKwickerFilenamelist& list, int32_t number,
                                                     const TChosenFileDetailsFullRec& text) {
    // The entry comes from the list's entries-class factory, with the list's Unicode mode. The
    // cast holds because the constructor registers EntriesClassOf<TKwickerFilenameEntry>.
    auto* e = static_cast<TKwickerFilenameEntry*>(list.EntriesClass()(&list, list.OperatingInUnicode()));
    TKwickerFilenameEntryRecPlus& d = e->fData;
    // Zeroes the whole record first, so hits, StillInDadezidance, the spares and the padding that
    // SaveToStream later writes byte for byte all start at zero.
    d = TKwickerFilenameEntryRecPlus{};
    d.other_data.zero_based_filename_num = number;
    d.other_data.file_size = text.basics.Size;
    std::u16string folder = text.Path;
    // Adds a slash only when Path does not already end in a delimiter. "C:/t" plus "a.txt" gives
    // "C:/t/a.txt", "C:/t\" is kept as it is, and an empty Path gives "/a.txt".
    if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) folder += u'/';
    d.base.full_filename = folder + text.basics.ShortFileName;
    d.other_data.TextualDateAndTime = text.basics.TextualDateAndTime;
    d.other_data.version = text.basics.version;
    d.other_data.KindOfFile = text.basics.KindOfFile;
    d.base.filestatus = fs_exists;
    // -1 marks the word count as not yet known.
    d.base.words_in_source_file = -1;
    return e;
}

TKwickerFilenameEntry* TKwickerFilenameEntry::CreateCopy(TKwickerFilenamelist& list,
                                                         const TKwickerFilenameEntryRecPlus& rec) {
    auto* e = static_cast<TKwickerFilenameEntry*>(list.EntriesClass()(&list, list.OperatingInUnicode()));
    e->fData = rec;
    return e;
}

void TKwickerFilenameEntry::DataAsChosenFileRec(TChosenFileDetailsFullRec& rec) const {
    rec = TChosenFileDetailsFullRec{};
    const std::u16string& name = fData.base.full_filename;
    const size_t cut = LastDelimiter(name);
    rec.basics.ShortFileName = cut == std::u16string::npos ? name : name.substr(cut + 1);
    rec.Path = cut == std::u16string::npos ? std::u16string() : name.substr(0, cut + 1);
    rec.basics.Size = fData.other_data.file_size;
    rec.basics.TextualDateAndTime = fData.other_data.TextualDateAndTime;
    rec.basics.Wanted = cf_wanted;
    rec.basics.FolderData = -1;
    rec.basics.jump_to = new TCVLongintList();
}

void TKwickerFilenameEntry::OnEntryCreated() { fData = TKwickerFilenameEntryRecPlus{}; }

float TKwickerFilenameEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    // Asks the parent with the column first and the row second; with no parent the value is 0.
    return Parent ? Parent->NumericalData(col, row) : 0;
}

void TKwickerFilenameEntry::SetAWordAsString(int32_t, int32_t, const std::u16string& word, bool) {
    fData.base.full_filename = word;
}

bool TKwickerFilenameEntry::ReadFromStream(TStream& stream, bool) {
    fData = TKwickerFilenameEntryRecPlus{};
    // With no parent, the current minimum version is assumed, so the newest layout is read.
    const int32_t version = Parent ? Parent->VersionNumber() : kKwickerFilenameListMinVersion;
    try {
        TKwickerFilenameEntryRecPlus d;
        // Only the 8-byte head is read raw into the base part. full_filename sits past it and is
        // filled below.
        stream.ReadBuffer(static_cast<TKwickerFilenameEntryRecOldStored*>(&d.base),
                          sizeof(TKwickerFilenameEntryRecOldStored));
        // A stored status above fs_moved is read as fs_unknown, so the enum stays in range.
        if (d.base.filestatus > fs_moved) d.base.filestatus = fs_unknown;
        // Before version 11 the name is an ANSI short string in the list's code page, or the
        // system ANSI page when there is no parent. From version 11 on it is a string passed
        // through the program-folder conversion with false; SaveToStream applies the same
        // conversion with true.
        if (version < 11) {
            const UINT code_page = Parent ? static_cast<UINT>(Parent->Codepage) : CP_ACP;
            d.base.full_filename = AnsiToString(ReadShortString(stream), code_page);
        } else {
            d.base.full_filename = ConvertedAppFolderInFilename(ReadAString(stream), false);
        }
        if (version >= 12) {
            stream.ReadBuffer(&d.other_data, sizeof d.other_data);
            // Only a positive number shows that original numbers were stored, because the first
            // text's number is 0 either way.
            if (d.other_data.zero_based_filename_num > 0 && Parent)
                static_cast<TKwickerFilenamelist*>(Parent)->OriginalFilenumbersKnown = true;
        }
        // The record is built aside and moved in only after every read succeeded, so a thrown read
        // leaves fData as zeroed at the top.
        fData = std::move(d);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// Writes the newest layout whatever the list's version. The list's SaveToStream raises that
// version to at least kKwickerFilenameListMinVersion, so the header matches.
bool TKwickerFilenameEntry::SaveToStream(TStream& stream, bool) {
    try {
        stream.WriteBuffer(static_cast<const TKwickerFilenameEntryRecOldStored*>(&fData.base),
                           sizeof(TKwickerFilenameEntryRecOldStored));
        // If the name cannot be written, the call returns false before the additional record is
        // written.
        if (!WriteAString(stream, ConvertedAppFolderInFilename(fData.base.full_filename, true))) return false;
        stream.WriteBuffer(&fData.other_data, sizeof fData.other_data);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TKwickerFilenamelist

TKwickerFilenamelist::TKwickerFilenamelist(TCVBaseHolder* holder, int32_t signature, bool unicode,
                                           uint16_t code_page, uint32_t a_LCID)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TKwickerFilenameEntry>, signature, unicode, code_page,
                                   a_LCID, lt_filename_list, grid_filenames) {}

void TKwickerFilenamelist::Init() {
    TCVBaseLemmaMatchCapableList::Init();
    OriginalFilenumbersKnown = false;
    // Installs the name-based positional test and the name sorts, then leaves the on-disk state
    // unknown until files are checked.
    FindWordPosFunct = static_cast<TCVBaseListFindWordPos>(&TKwickerFilenamelist::FilenameFindWordPos);
    SetSortSettingsToDefault(true);
    fTextFilesStillInPlace = quem_sabe;
}

// ---- order table ----

void TKwickerFilenamelist::SetOrderTable(std::vector<int32_t> table) {
    // Builds the inverse map. For the table {2,0,2,-5}, the backward pass gives fFirstRowOf =
    // [1,-1,0,-1] and fFirstRowOfOther = {-5: 3}. Row 0 overwrites row 2 for the value 2, so the
    // first occurrence wins.
    fOrderTable = std::move(table);
    const auto n = static_cast<int32_t>(fOrderTable.size());
    fFirstRowOf.assign(fOrderTable.size(), -1);
    fFirstRowOfOther.clear();
    // Backwards, so the first occurrence is the one left.
    for (int32_t row = n - 1; row >= 0; --row) {
        const int32_t v = fOrderTable[static_cast<size_t>(row)];
        if (v >= 0 && v < n)
            fFirstRowOf[static_cast<size_t>(v)] = row;
        else
            fFirstRowOfOther[v] = row;
    }
}

int32_t TKwickerFilenamelist::OrderedIndex(int32_t n) const {
    const auto length = static_cast<int32_t>(fOrderTable.size());
    // Numbers at or beyond the table's length pass through unchanged. With an empty table, every
    // non-negative n maps to itself. With the table above, OrderedIndex(7) is 7, OrderedIndex(1)
    // is -1 and OrderedIndex(-5) is 3.
    if (n >= length) return n;
    if (n >= 0) return fFirstRowOf[static_cast<size_t>(n)];
    const auto it = fFirstRowOfOther.find(n);
    return it == fFirstRowOfOther.end() ? -1 : it->second;
}

void TKwickerFilenamelist::EnsureOrderTableAllocated() {
    // One slot per current row, holding that row's original number, so table element r is the
    // original number of the text now at row r.
    std::vector<int32_t> table(static_cast<size_t>(Count()));
    for (int32_t i = 0; i < Count(); ++i) table[static_cast<size_t>(i)] = Entry(i)->fData.other_data.zero_based_filename_num;
    SetOrderTable(std::move(table));
}

void TKwickerFilenamelist::SetOriginalFilenumber(int32_t i) {
    // i names a row directly, not through the table.
    if (TKwickerFilenameEntry* e = EntryOf(i, false)) e->fData.other_data.zero_based_filename_num = i;
}

// ---- per-text operations ----

int32_t TKwickerFilenamelist::RowOf(int32_t i, bool through_order_table) const {
    const int32_t row = through_order_table ? OrderedIndex(i) : i;
    // Both a direct index and a mapped one are bounds-checked here, so OrderedIndex's -1 and any
    // out-of-range value give -1.
    return row >= 0 && row < Count() ? row : -1;
}

TKwickerFilenameEntry* TKwickerFilenamelist::EntryOf(int32_t i, bool through_order_table) const {
    const int32_t row = RowOf(i, through_order_table);
    return row < 0 ? nullptr : Entry(row);
}

std::u16string TKwickerFilenamelist::GetFilename(int32_t i, bool through_order_table) const {
    const TKwickerFilenameEntry* e = EntryOf(i, through_order_table);
    return e ? e->fData.base.full_filename : std::u16string();
}

TKwickerFilenameEntryRecPlus TKwickerFilenamelist::GetFileData(int32_t i, bool through_order_table) const {
    const TKwickerFilenameEntry* e = EntryOf(i, through_order_table);
    return e ? e->fData : TKwickerFilenameEntryRecPlus{};
}

bool TKwickerFilenamelist::GetEntryFileStatus(int32_t row, TCVFilestatus& status, bool through_order_table) {
    const TKwickerFilenameEntry* e = EntryOf(row, through_order_table);
    if (!e) return false;
    status = e->fData.base.filestatus;
    return true;
}

void TKwickerFilenamelist::SetEntryFileStatus(int32_t row, TCVFilestatus status, bool through_order_table) {
    if (TKwickerFilenameEntry* e = EntryOf(row, through_order_table)) e->fData.base.filestatus = status;
}

bool TKwickerFilenamelist::GetEntryFileStatus(int32_t row, TCVFilestatus& status) {
    return GetEntryFileStatus(row, status, false);
}

void TKwickerFilenamelist::SetEntryFileStatus(int32_t row, TCVFilestatus status) {
    SetEntryFileStatus(row, status, false);
}

bool TKwickerFilenamelist::GetEntryStillInDadezidance(int32_t i, bool through_order_table) const {
    const TKwickerFilenameEntry* e = EntryOf(i, through_order_table);
    return e && e->fData.other_data.StillInDadezidance;
}

void TKwickerFilenamelist::SetEntryStillInDadezidance(int32_t i, bool b, bool through_order_table) {
    if (TKwickerFilenameEntry* e = EntryOf(i, through_order_table)) e->SetStillInDadezidance(b);
}

void TKwickerFilenamelist::SetEntryHits(int32_t i, int32_t n, bool through_order_table) {
    if (TKwickerFilenameEntry* e = EntryOf(i, through_order_table)) e->SetHits(n);
}

void TKwickerFilenamelist::SetWordsInSourceFile(int32_t i, int32_t n, bool through_order_table) {
    if (TKwickerFilenameEntry* e = EntryOf(i, through_order_table)) e->fData.base.words_in_source_file = n;
}

// Returns the index that matched, not the row it maps to. With through_order_table, the loop tries
// original numbers 0 .. Count - 1 in turn.
int32_t TKwickerFilenamelist::IndexOfAFilename(const std::u16string& name, bool through_order_table) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const TKwickerFilenameEntry* e = EntryOf(i, through_order_table);
        if (e && SameFilenameIgnoringCase(e->fData.base.full_filename, name)) return i;
    }
    return -1;
}

// ---- files on disk ----

int32_t TKwickerFilenamelist::CountFilesStillExisting() {
    // Stays falso unless some file is found, which includes an empty list.
    fTextFilesStillInPlace = falso;
    std::unordered_set<std::u16string> missing;
    const bool check_network = GetUNCNetworkFilesChecking();
    int32_t found = 0;
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        MyYieldProcess();
        // Computed in 64 bits, so i * 100 cannot overflow. With n = 0 the loop never runs, so
        // nothing is divided by zero.
        ShowProgressPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
        TKwickerFilenameEntry* e = Entry(i);
        const std::u16string& name = e->fData.base.full_filename;
        const size_t cut = LastDelimiter(name);
        // The folder is cut without its trailing delimiter, and those strings are the keys of
        // missing. A bare name has an empty folder and skips the folder test.
        const std::u16string folder = cut == std::u16string::npos ? std::u16string() : name.substr(0, cut);
        TCVFilestatus status;
        // The tests run in this order: a folder already known missing, then an unchecked network
        // name, then the folder probe, then the file probe. Three texts in one missing folder cost
        // one folder probe; the other two are marked fs_moved from the set.
        if (missing.contains(folder)) {
            status = fs_moved;
        } else if (IsNetworkName(name) && !check_network) {
            status = fs_unknown;
        } else if (!folder.empty() && !FileProbe.folder_exists(folder)) {
            status = fs_moved;
            missing.insert(folder);
        } else if (FileProbe.file_exists(name)) {
            status = fs_exists;
            ++found;
            fTextFilesStillInPlace = verdadeiro;
        } else {
            status = fs_moved;
        }
        e->fData.base.filestatus = status;
    }
    return found;
}

bool TKwickerFilenamelist::FilesStillExisting() { return CountFilesStillExisting() > 0; }

int32_t TKwickerFilenamelist::DoAFilenameSearchAndReplace(const std::u16string& search,
                                                          const std::u16string& replacement, bool in_folders) {
    // Upper-cased with the list's locale to suit CaseInsensitiveUpperedPos. Its result is used as
    // a 1-based position, and anything below 1 means not found.
    const std::u16string sought = Uppercase(fLCID, search);
    int32_t changed = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        MyYieldProcess();
        std::u16string& full = Entry(i)->fData.base.full_filename;
        const size_t cut = LastDelimiter(full);
        // The original delimiter is kept so the name can be rejoined with it. "C:/Old/a.txt" with
        // search "old", replacement "New" and in_folders gives the folder "C:/New", rejoined as
        // "C:/New/a.txt".
        const char16_t delimiter = cut == std::u16string::npos ? u'/' : full[cut];
        std::u16string folder = cut == std::u16string::npos ? std::u16string() : full.substr(0, cut);
        std::u16string file = cut == std::u16string::npos ? full : full.substr(cut + 1);
        std::u16string& part = in_folders ? folder : file;
        const int32_t at = CaseInsensitiveUpperedPos(sought, part);
        if (at < 1) continue;
        // Replaces search.size() characters at the match, so only the first occurrence in that
        // part changes.
        part.replace(static_cast<size_t>(at - 1), search.size(), replacement);
        if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += delimiter;
        full = folder + file;
        ++changed;
    }
    return changed;
}

int32_t TKwickerFilenamelist::DoAFilenameSearchAndReplace(const std::u16string& search,
                                                          const std::u16string& replacement) {
    return DoAFilenameSearchAndReplace(search, replacement, false);
}

// ---- list operations ----

void TKwickerFilenamelist::Remove(int32_t index) {
    // The slot is emptied before the object is deleted, so it never holds a pointer to freed
    // memory when the base Remove runs.
    if (index >= 0 && index < Count()) {
        TCVBaseListObject* row = GetADataEntry(index);
        PutADataEntry(index, nullptr);
        delete row;
    }
    TCVBaseLemmaMatchCapableList::Remove(index);
}

void TKwickerFilenamelist::DoASort(int32_t column, int32_t first, int32_t last, bool record_undo) {
    TCVBaseLemmaMatchCapableList::DoASort(column, first, last, record_undo);
    // Rebuilt after every sort so OrderedIndex follows texts to their new rows.
    EnsureOrderTableAllocated();
}

// Whatever the level or header column, the sort needed is column 1, the name.
int32_t TKwickerFilenamelist::HeaderColumnToSortNeeded(TSortLevel, int32_t) { return 1; }

void TKwickerFilenamelist::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec,
                                           grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    if (!rec.DataOK || rec.IsEdgeData || row < 0 || row >= Count()) return;
    // Column 1 shows the name, with its status probed on disk while drawing. The other columns
    // show the 1-based row number, so row 0 shows 1.
    if (rec.TrueColumn == 1) {
        rec.data_type = ddt_string;
        rec.base_str = Entry(row)->fData.base.full_filename;
        rec.FileStatus = GetFileStatusOfAFile(rec.base_str, GetUNCNetworkFilesChecking());
    } else {
        rec.data_type = ddt_integer;
        rec.n = static_cast<float>(row + 1);
    }
}

int32_t TKwickerFilenamelist::CompareFilenames(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const int32_t r = CompareTextAscii(static_cast<TKwickerFilenameEntry*>(Item)->fData.base.full_filename,
                                       static_cast<TKwickerFilenameEntry*>(Base)->fData.base.full_filename);
    // Collapses the comparison to -1, 0 or 1.
    return (r > 0) - (r < 0);
}

int32_t TKwickerFilenamelist::CompareFilenameWithBase(TCVBaseListObject* Item) {
    const int32_t r =
        CompareTextAscii(static_cast<TKwickerFilenameEntry*>(Item)->fData.base.full_filename, base_compare_string);
    return (r > 0) - (r < 0);
}

void TKwickerFilenamelist::Set1Sort(TSortLevel level, int16_t column) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, column);
    // Levels past third_sort keep what the base set. The main, second and third levels all compare
    // names.
    if (level > third_sort) return;
    CVSortSettings.mainsorts[level] = static_cast<TCVBaseListSortCompare>(&TKwickerFilenamelist::CompareFilenames);
    if (level == main_sort) CVSortSettings.main_sort_is_alphabetical = true;
}

void TKwickerFilenamelist::SetBase(TCVBaseListObject* row, TSortLevel level) {
    TCVBaseLemmaMatchCapableList::SetBase(row, level);
    // Keeps the base row's name for CompareFilenameWithBase, which compares against it.
    if (row) base_compare_string = static_cast<TKwickerFilenameEntry*>(row)->fData.base.full_filename;
}

void TKwickerFilenamelist::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    CVSortSettings.mainsorts[main_sort] =
        static_cast<TCVBaseListSortCompare>(&TKwickerFilenamelist::CompareFilenames);
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TKwickerFilenamelist::CompareFilenameWithBase);
    CVSortSettings.ascending_orders[main_sort] = true;
}

TSortKeyKind TKwickerFilenamelist::SortKeyKind(TSortLevel) { return sk_ordinal_text; }

void TKwickerFilenamelist::GetSortKey(TSortLevel, TCVBaseListObject* row, TSortKey& key) {
    // Upper-casing only ASCII keeps key order the same as CompareFilenames' order, so sorting by
    // keys and sorting by the comparer agree.
    key.text = AsciiUpper(static_cast<TKwickerFilenameEntry*>(row)->fData.base.full_filename);
}

int32_t TKwickerFilenamelist::FilenameFindWordPos(TCVBaseListObject* Item, bool at_start, bool at_end,
                                                  bool is_number) {
    // A null row answers 1.
    if (!Item) return 1;
    std::u16string name = static_cast<TKwickerFilenameEntry*>(Item)->fData.base.full_filename;
    if (!comparing_case_sensitively) name = Uppercase(fLCID, name);
    // In ANSI mode the name is converted to the list's code page. bytes must outlive the
    // ComparePosFunct call because s may point into it.
    const std::string bytes = fOperatingInUnicode ? std::string() : StringToAnsi(name, static_cast<UINT>(Codepage));
    const void* s = fOperatingInUnicode ? static_cast<const void*>(name.c_str()) : bytes.c_str();
    return ComparePosFunct(fLCID, s, base_compare_pointer, at_start, at_end, is_number);
}

// ---- stored form ----

bool TKwickerFilenamelist::SaveToStream(TStream& stream) {
    // Raises the version so the list header matches the newest entry layout that each entry
    // writes.
    SetVersionNumber(std::max(VersionNumber(), kKwickerFilenameListMinVersion));
    return TCVBaseLemmaMatchCapableList::SaveToStream(stream);
}

bool TKwickerFilenamelist::ReadFromStream(TStream& stream) {
    // Cleared before the base read so that entries read into this list can set the flag, and so
    // that the empty table maps each non-negative number to itself until a sort rebuilds it.
    OriginalFilenumbersKnown = false;
    SetOrderTable({});
    const bool result = TCVBaseLemmaMatchCapableList::ReadFromStream(stream);
    // Both side effects run whether or not the base read succeeded.
    if (ReadSideEffects.check_files) CountFilesStillExisting();
    if (ReadSideEffects.notify_settings && OnNewChoiceOfTextFiles) OnNewChoiceOfTextFiles();
    return result;
}

// ---------------------------------------------------------------------------
// TConcEntryMergeRecList

int32_t TConcEntryMergeRecList::IndexOfN(int32_t n) const {
    // Linear scan; the first holder with a matching merge_num wins.
    for (int32_t i = 0; i < Count(); ++i)
        if (HolderAt(i)->data.merge_num == n) return i;
    return -1;
}

}  // namespace cv
