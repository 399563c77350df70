/*
 * Keeps one statistics record per text, plus an overall record held apart in Overall_stats, for
 * display, sorting, merging, storing and text export. Each entry stores only its bare file name
 * and an index into the list's shared folderlist, and DataFormatted joins the two back into a full
 * name. DataFromSort turns a 0-based column number into a value or text, and the grid, sort keys,
 * comparer and export all go through it. The stored form is the base list, then the overall
 * record, the folder count, the folder names and the overall name; each entry stores its record
 * and then its name.
 */
#include "corpus/results/stats_unit.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "corpus/input/shared_chosen_files.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_old.h"
#include "runtime/records/wordlist_records.h"
#include "runtime/strings/WinGenOk.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

// These asserts tie the struct sizes to the stored byte layout, so any change that would alter the
// file format stops compilation.
static_assert(sizeof(one_text_stats_rec_old_base) == kStatsRecOldStoredSize);
static_assert(kStatsRecOldStoredSize + sizeof(TMeanAndSD_Rec) + sizeof(TOne_text_stats_rec::spare) ==
              kStatsRecStoredSize);

namespace {

// Uses ICU default case folding and ignores the status. The result may be any signed difference,
// so CompareStatsColumn clamps it to -1..1.
int32_t CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    return u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                            reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()),
                            U_FOLD_CASE_DEFAULT, &status);
}

// Always joins with '/', while SplitFolder also cuts at '\\'. For example "C:\\t\\a.txt" splits
// into "C:\\t" and "a.txt" and rejoins as "C:\\t/a.txt".
std::u16string JoinFolder(const std::u16string& folder, const std::u16string& name) {
    return folder + u'/' + name;
}

// The ratio, mean and standard-deviation columns (two decimals in the export).
bool IsFractionColumn(int32_t c) {
    // Takes the 0-based column as DataFromSort uses it, so callers holding 1-based grid columns
    // subtract one first.
    switch (c) {
        case 6: case 7: case 8: case 10: case 11: case 13: case 14:
        case 16: case 17: case 19: case 20: case 22: case 23:
            return true;
        default:
            return false;
    }
}

// Files older than version 11 hold short strings in the list's code page, which are converted
// here; later versions hold AStrings.
std::u16string ReadStatsString(TStream& stream, int32_t version, uint32_t code_page) {
    if (version < 11) return AnsiToString(ReadShortString(stream), code_page);
    return ReadAString(stream);
}

// A failed write becomes an exception so that the list's SaveToStream catch can record it in
// LastStreamError.
void WriteStatsString(TStream& stream, const std::u16string& s) {
    if (!WriteAString(stream, s)) throw EWriteError(u"stream write error");
}

// One stored record: 360 bytes from version 22 on, else the 328-byte layout.
void ReadStatsRecord(TStream& stream, int32_t version, TOne_text_stats_rec& rec) {
    // The old base layout is always read first. From kStatsListMinVersion on, the centrality score
    // and spare bytes follow it; older records are converted by OneTextStatsRecFromOld instead.
    one_text_stats_rec_old old;
    stream.ReadBuffer(&old.base, sizeof old.base);
    if (version >= kStatsListMinVersion) {
        rec.base = old.base;
        stream.ReadBuffer(&rec.centrality_score, sizeof rec.centrality_score);
        stream.ReadBuffer(rec.spare, sizeof rec.spare);
    } else {
        rec = OneTextStatsRecFromOld(old);
    }
    // Cleared first so a reused record carries no stale value. A stored tokenlimit of 0 is
    // replaced by the current wordlist setting so the standardised TTR columns have a divisor, and
    // the value taken is remembered for WriteStatsRecord.
    rec.tokenlimit_taken_for_0 = 0;
    if (rec.base.tokenlimit == 0) {
        wordlist_settings_rec settings;
        GetWordlistSettings(settings);
        rec.base.tokenlimit = settings.tokenlimit;
        rec.tokenlimit_taken_for_0 = settings.tokenlimit;
    }
}

void WriteStatsRecord(TStream& stream, const TOne_text_stats_rec& rec) {
    // The record's spare bytes are kept except their first four, which always receive
    // kStatsSpareMark.
    uint8_t spare[sizeof rec.spare];
    std::memcpy(spare, rec.spare, sizeof spare);
    const int32_t mark = kStatsSpareMark;
    std::memcpy(spare, &mark, sizeof mark);
    // A basis taken for a stored 0 goes back as 0, so that the file reads
    // back as it was.
    one_text_stats_rec_old_base base = rec.base;
    // Example: stored 0 with a setting of 1000 reads in as 1000 with taken 1000, and is written
    // back as 0. If tokenlimit has since changed to 2000, then 2000 is written.
    if (rec.tokenlimit_taken_for_0 != 0 && base.tokenlimit == rec.tokenlimit_taken_for_0) base.tokenlimit = 0;
    stream.WriteBuffer(&base, sizeof base);
    stream.WriteBuffer(&rec.centrality_score, sizeof rec.centrality_score);
    stream.WriteBuffer(spare, sizeof spare);
}

// Cuts at the last '/' or '\\': "a/b/c.txt" gives folder "a/b" and name "c.txt". With no separator
// the whole string is the name and the folder is empty.
std::u16string SplitFolder(const std::u16string& full, std::u16string& name) {
    const size_t cut = full.find_last_of(u"/\\");
    if (cut == std::u16string::npos) {
        name = full;
        return {};
    }
    name = full.substr(cut + 1);
    return full.substr(0, cut);
}

}  // namespace

// Saturates instead of wrapping, so MergeWith's summed sizes stop at the uint32 maximum; zero or
// negative sizes give 0.
uint32_t StatsFileSize(int64_t size) {
    if (size <= 0) return 0;
    return size > int64_t{std::numeric_limits<uint32_t>::max()} ? std::numeric_limits<uint32_t>::max()
                                                                 : static_cast<uint32_t>(size);
}

// The date is kept as the raw bytes of a double, and memcpy reads them without needing the array
// to be aligned as a double.
double StatsDate(const TOne_text_stats_rec& rec) {
    double d;
    std::memcpy(&d, rec.base.TextualDateAndTimeArr, sizeof d);
    return d;
}

void SetStatsDate(TOne_text_stats_rec& rec, double date) {
    std::memcpy(rec.base.TextualDateAndTimeArr, &date, sizeof date);
}

// ---------------------------------------------------------------------------
// TStatsEntry

TCVStatsList* TStatsEntry::List() const { return static_cast<TCVStatsList*>(Parent); }

// Each new entry starts from a default record.
void TStatsEntry::OnEntryCreated() { fdata = TOne_text_stats_rec{}; }

// Asks the parent list, whose TCVStatsList::NumericalData below returns 0 for every cell.
float TStatsEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

// Columns 0 and 1 give the full name. Other grid columns are 1-based, so col-1 is the DataFromSort
// column; fraction columns get two decimals and the rest none.
std::u16string TStatsEntry::GetAWordAsString(int32_t, int32_t col, bool) {
    const TOne_text_stats_rec rec = DataFormatted();
    if (col <= 1) return rec.filename;
    const TStatsValue v = TCVStatsList::DataFromSort(col - 1, rec);
    if (v.kind == 1) return v.text;
    return Format(IsFractionColumn(col - 1) ? u"%3.2n" : u"%0.n", {v.value});
}

std::u16string TStatsEntry::MainWordOnly(bool) { return DataFormatted().filename; }

// Empty when there is no list or folder list, or when the index is out of range, as with -1 from
// SetEntryData without a list.
std::u16string TStatsEntry::Folder() const {
    const TCVStatsList* list = List();
    const int32_t f = fdata.base.foldernum;
    if (!list || !list->folderlist || f < 0 || f >= list->folderlist->Count()) return {};
    return (*list->folderlist)[f];
}

// Returns a copy whose name is folder plus name; with an invalid folder index the bare name is
// kept.
TOne_text_stats_rec TStatsEntry::DataFormatted() const {
    TOne_text_stats_rec rec = fdata;
    const TCVStatsList* list = List();
    const int32_t f = fdata.base.foldernum;
    if (list && list->folderlist && f >= 0 && f < list->folderlist->Count())
        rec.filename = JoinFolder((*list->folderlist)[f], fdata.filename);
    return rec;
}

// The name is split before fdata is overwritten, and the bare name then replaces the full one. A
// zero date becomes the current time. Without a parent list foldernum is -1; otherwise FolderIndex
// files the folder, adding it if new.
void TStatsEntry::SetEntryData(const TOne_text_stats_rec& Data) {
    std::u16string name;
    const std::u16string folder = SplitFolder(Data.filename, name);
    fdata = Data;
    fdata.filename = name;
    if (StatsDate(fdata) == 0) SetStatsDate(fdata, DateTimeToJulianAddingConst(Now()));
    fdata.base.foldernum = List() ? List()->FolderIndex(folder) : -1;
}

// The chosen-file record is built from the stored fields, with the path taken from the entry's
// folder and FolderData set to -1.
void TStatsEntry::DataAsChosenFileRec(TChosenFileDetailsFullRec& Rec) const {
    Rec = TChosenFileDetailsFullRec{};
    Rec.basics.ShortFileName = fdata.filename;
    Rec.basics.Size = fdata.base.file_size;
    Rec.basics.TextualDateAndTime = StatsDate(fdata);
    Rec.basics.Wanted = cf_wanted;
    Rec.basics.FolderData = -1;
    Rec.Path = Folder();
}

// Without a parent, this assumes the current record layout and the ANSI code page.
bool TStatsEntry::ReadFromStream(TStream& stream, bool) {
    const int32_t version = Parent ? Parent->VersionNumber() : kStatsListMinVersion;
    ReadStatsRecord(stream, version, fdata);
    fdata.filename = ReadStatsString(stream, version, Parent ? static_cast<uint32_t>(Parent->Codepage) : CP_ACP);
    return true;
}

// Writes the record and then the name, the order ReadFromStream reads them in.
bool TStatsEntry::SaveToStream(TStream& stream, bool) {
    WriteStatsRecord(stream, fdata);
    WriteStatsString(stream, fdata.filename);
    return true;
}

// ---------------------------------------------------------------------------
// TCVStatsList

TCVStatsList::TCVStatsList(TCVBaseHolder* Owner)
    : TCVBaseLemmaMatchCapableList(Owner, EntriesClassOf<TStatsEntry>, 0, true, static_cast<uint16_t>(GetOEMCP()),
                                   GetSystemDefaultLCID(), lt_statistics_list, grid_statistics),
      folderlist(std::make_unique<TStringList>()) {
    // The overall row's name is a resource string until ReadFromStream replaces it with the stored
    // one.
    Overall_stats.filename = LoadResString(GeneralRuntime2Const::CVOverall);
}

// Name searches go through StatsFindWordPos, and the list starts sorted by file name.
void TCVStatsList::Init() {
    TCVBaseLemmaMatchCapableList::Init();
    FindWordPosFunct = static_cast<TCVBaseListFindWordPos>(&TCVStatsList::StatsFindWordPos);
    SetSort(stats_filename);
}

// Exact, case-sensitive linear search, so a folder is only added once; a new folder is appended
// and its index returned.
int32_t TCVStatsList::FolderIndex(const std::u16string& folder) {
    for (int32_t i = 0; i < folderlist->Count(); ++i)
        if ((*folderlist)[i] == folder) return i;
    return folderlist->Add(folder);
}

// Folders are cleared only on request and only when the list is empty, so existing entries'
// foldernum values stay valid. SetEntryData files the folder through List(), so it runs on the
// created entry before Add.
int32_t TCVStatsList::AddEntry(const TOne_text_stats_rec& Data, bool ClearFolders) {
    if (ClearFolders && Count() == 0) folderlist->Clear();
    auto* entry = static_cast<TStatsEntry*>(fEntriesClass(this, fOperatingInUnicode));
    entry->SetEntryData(Data);
    return Add(entry);
}

TStatsEntry* TCVStatsList::Entry(int32_t i) const { return static_cast<TStatsEntry*>(GetADataEntry(i)); }

// Row 0 is Overall_stats and rows 1..Count() are entries shifted by one, so Row 3 is Entry(2).
// Other rows give an empty record and false.
bool TCVStatsList::StatsData(int32_t Row, TOne_text_stats_rec& Rec) const {
    if (Row == 0) {
        Rec = Overall_stats;
        return true;
    }
    if (Row >= 1 && Row <= Count()) {
        Rec = Entry(Row - 1)->DataFormatted();
        return true;
    }
    Rec = TOne_text_stats_rec{};
    return false;
}

// The overall row is shown only for two or more files when not MerelyShowingFiles; otherwise the
// base class decides.
int32_t TCVStatsList::OverallCount() {
    if (Count() >= 2 && !MerelyShowingFiles) return 1;
    return TCVBaseLemmaMatchCapableList::OverallCount();
}

// word_lengths[1..50] is a histogram, and index 0 is not counted. Example: two words of length 3
// and two of 5 give n=4, s=16 and mean 4; squares are 4, so SD = sqrt(4/3) ≈ 1.155. With no words
// both are 0, and with one word SD is 0.
void TCVStatsList::MeanAndSDWordLength(const TOne_text_stats_rec& Record, float& Mean, float& SD) {
    double n = 0, s = 0;
    for (int k = 1; k <= 50; ++k) {
        n += Record.base.word_lengths[k];
        s += static_cast<double>(Record.base.word_lengths[k]) * k;
    }
    Mean = 0;
    SD = 0;
    if (n < 1) return;
    const double mean = s / n;
    Mean = static_cast<float>(mean);
    if (n <= 1) return;
    double squares = 0;
    for (int k = 1; k <= 50; ++k) squares += (mean - k) * (mean - k) * Record.base.word_lengths[k];
    if (squares > 0) SD = static_cast<float>(std::sqrt(squares / (n - 1)));
}

// kind 1 marks text. A column with a zero divisor, or one not handled, keeps TStatsValue's default
// value. TTR: 400 types over 1000 tokens used gives 40. Standardised TTR: a mean of 450 with
// tokenlimit 1000 gives 45.
TStatsValue TCVStatsList::DataFromSort(int32_t Column, const TOne_text_stats_rec& Record) {
    const one_text_stats_rec_old_base& r = Record.base;
    TStatsValue v;
    auto set = [&v](double x) { v.value = x; };
    switch (Column) {
        case stats_filename:
            v.kind = 1;
            v.text = Record.filename;
            break;
        case stats_textsize: set(r.file_size); break;
        case stats_tokens: set(r.overall_token_count); break;
        case stats_tokens_used: set(r.text_info[0].n); break;
        case stats_sum_of_running_words_used_in_list: set(r.sum_of_running_words_used_in_list); break;
        case stats_types: set(r.entries); break;
        case stats_type_token_ratio:
            if (r.text_info[0].n != 0) set(static_cast<double>(r.entries) * 100.0 / r.text_info[0].n);
            break;
        case stats_standardised_ttr:
            if (r.tokenlimit > 0) set(double{r.type_token100.mean} * 100.0 / r.tokenlimit);
            break;
        case stats_standardised_ttr_sd:
            if (r.tokenlimit > 0) set(double{r.type_token100.std_dev} * 100.0 / r.tokenlimit);
            break;
        case stats_standardised_ttr_basis: set(r.tokenlimit); break;
        case stats_word_length_mean:
        case stats_word_length_sd: {
            float mean, sd;
            MeanAndSDWordLength(Record, mean, sd);
            v.value = Column == stats_word_length_mean ? mean : sd;
            break;
        }
        case stats_numbers_removed: set(r.numbers_removed); break;
        case stats_stoplist_tokens_removed: set(r.stoplist_tokens_removed); break;
        case stats_stoplist_types_removed: set(r.stoplist_types_removed); break;
        default:
            // These columns come in threes (count, mean, SD) over text_info[1] upward. For example
            // stats_sentences+4 gives text_info[2] and part 1, the mean. Letter columns map
            // stats_01_letter to word_lengths[1].
            if (Column >= stats_sentences && Column <= stats_section_sd) {
                const text_stats_rec& t = r.text_info[1 + (Column - stats_sentences) / 3];
                const int part = (Column - stats_sentences) % 3;
                set(part == 0 ? static_cast<double>(t.n) : part == 1 ? double{t.mean} : double{t.std_dev});
            } else if (Column >= stats_01_letter && Column <= stats_50_letter) {
                set(r.word_lengths[Column - stats_01_letter + 1]);
            }
    }
    return v;
}

// ---- sorting ----

void TCVStatsList::SetSort(stats_sort_system Column) {
    // sort_system is set here and again by Set1Sort from the resolved true column.
    sort_system = Column;
    Set1Sort(main_sort, static_cast<int16_t>(Column));
}

void TCVStatsList::Set1Sort(TSortLevel level, int16_t column) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, column);
    // Only levels up to third_sort, with a column in 0..kStatsColumnCount-1, get this list's
    // comparer; the others keep what the base set.
    if (level > third_sort) return;
    const int32_t c = CVSortSettings.true_column_sort_nums[level];
    if (c >= 0 && c < kStatsColumnCount) {
        if (level == main_sort) sort_system = static_cast<stats_sort_system>(c);
        CVSortSettings.mainsorts[level] = static_cast<TCVBaseListSortCompare>(&TCVStatsList::CompareStatsColumn);
    }
}

namespace {

// A number column's value as it is compared.
double SortNumber(int32_t c, const TOne_text_stats_rec& rec) {
    // Columns numbered from stats_01_letter upward are rounded to the nearest whole number before
    // comparing.
    const double v = TCVStatsList::DataFromSort(c, rec).value;
    return c >= stats_01_letter ? std::nearbyint(v) : v;
}

}  // namespace

int32_t TCVStatsList::CompareStatsColumn(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Stages past third_sort reuse the third level's column. File names compare as full names,
    // folder included; numbers give -1, 0 or 1.
    const int32_t c = CVSortSettings.true_column_sort_nums[std::min<int>(FSortStage, third_sort)];
    const auto* a = static_cast<TStatsEntry*>(Item);
    const auto* b = static_cast<TStatsEntry*>(Base);
    // Only the file name column needs the folder.
    if (c == stats_filename)
        return std::clamp(CompareIgnoringCase(a->DataFormatted().filename, b->DataFormatted().filename), -1, 1);
    const double x = SortNumber(c, a->fdata), y = SortNumber(c, b->fdata);
    return (x > y) - (x < y);
}

// A key kind other than sk_comparer is given only where CompareStatsColumn is the non-private
// comparer, so GetSortKey's keys must order as that comparer does.
TSortKeyKind TCVStatsList::SortKeyKind(TSortLevel level) {
    if (level > third_sort || CVSortSettings.SortIsPrivate[level] ||
        CVSortSettings.mainsorts[level] != static_cast<TCVBaseListSortCompare>(&TCVStatsList::CompareStatsColumn))
        return sk_comparer;
    const int32_t c = CVSortSettings.true_column_sort_nums[level];
    if (c < 0 || c >= kStatsColumnCount) return sk_comparer;
    // Comparing ignoring case is comparing the full case foldings by code unit.
    return c == stats_filename ? sk_ordinal_text : sk_number;
}

// Numeric keys come from SortNumber, as in the comparer. For names, the first fold uses a buffer
// of the input length; if folding needs more, ICU reports the length in got and a second pass
// fills it. On failure the key is empty.
void TCVStatsList::GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) {
    const auto* e = static_cast<TStatsEntry*>(row);
    const int32_t c = CVSortSettings.true_column_sort_nums[level];
    if (c != stats_filename) {
        key.number = SortNumber(c, e->fdata);
        return;
    }
    const std::u16string name = e->DataFormatted().filename;
    const auto n = static_cast<int32_t>(name.size());
    key.text.resize(name.size());
    UErrorCode status = U_ZERO_ERROR;
    int32_t got = u_strFoldCase(reinterpret_cast<UChar*>(key.text.data()), n,
                                reinterpret_cast<const UChar*>(name.data()), n, U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {  // folding may lengthen (ß to ss)
        key.text.resize(static_cast<size_t>(got));
        status = U_ZERO_ERROR;
        got = u_strFoldCase(reinterpret_cast<UChar*>(key.text.data()), got,
                            reinterpret_cast<const UChar*>(name.data()), n, U_FOLD_CASE_DEFAULT, &status);
    }
    key.text.resize(U_SUCCESS(status) ? static_cast<size_t>(got) : 0);
}

// The second sort level is never set from a header. Header columns 1..kStatsColumnCount map to
// 0-based sort columns, and the rest give -1.
int32_t TCVStatsList::HeaderColumnToSortNeeded(TSortLevel level, int32_t column) {
    if (level == second_sort) return -1;
    if (column < 1 || column > kStatsColumnCount) return -1;
    return column - 1;
}

// Whatever the level, the base values come from the main sort column. The integer form is rounded
// and clamped to the int32 range, and the string is the full name.
void TCVStatsList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    TCVBaseLemmaMatchCapableList::SetBase(row, level);
    if (!row) return;
    const TOne_text_stats_rec rec = static_cast<TStatsEntry*>(row)->DataFormatted();
    const TStatsValue v = DataFromSort(sort_system, rec);
    base_compare_float = static_cast<float>(v.value);
    base_compare_int = static_cast<int32_t>(std::clamp<double>(std::nearbyint(v.value), INT32_MIN, INT32_MAX));
    base_compare_string = rec.filename;
}

// ---- plain operations ----

float TCVStatsList::NumericalData(int32_t, int32_t) { return 0; }
void TCVStatsList::ComputeColumnTotals(int32_t) {}

// The entry is deleted here after its slot is set to nullptr. The base Remove then runs with the
// same index, even when that index is out of range.
void TCVStatsList::Remove(int32_t index) {
    if (index >= 0 && index < Count()) {
        TCVBaseListObject* row = GetADataEntry(index);
        PutADataEntry(index, nullptr);
        delete row;
    }
    TCVBaseLemmaMatchCapableList::Remove(index);
}

// Only the overall tokens-used count is recomputed: the entries' counts are summed in 64 bits and
// clamped to int32.
void TCVStatsList::ComputeTotalWordStats() {
    int64_t total = 0;
    for (int32_t i = 0; i < Count(); ++i) total += Entry(i)->fdata.base.text_info[0].n;
    Overall_stats.base.text_info[0].n = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// Counts are subtracted from the overall record only when the stoplist setting says so, but the
// removed counts are stored either way. Lengths[k] pairs with word_lengths[k] from k = 0.
void TCVStatsList::SetStopListInfo(int32_t Types, int32_t Tokens, const TStatsWordLengths& Lengths) {
    one_text_stats_rec_old_base& o = Overall_stats.base;
    if (GetStopListSubtractWordLengths(current_tool_var)) {
        o.entries -= Types;
        o.text_info[0].n -= Tokens;
        for (size_t k = 0; k < Lengths.size(); ++k) o.word_lengths[k] -= Lengths[k];
    }
    o.stoplist_tokens_removed = Tokens;
    o.stoplist_types_removed = Types;
}

// Entries whose full names are already present, ignoring case, are skipped. Standardised TTR
// merges only when both lists used the same basis; otherwise its mean becomes 0. The type count
// comes from the caller as NewEntries, and the other counts are summed with int32 clamping.
bool TCVStatsList::MergeWith(TCVStatsList& Other, int32_t NewEntries, int32_t BasisA, int32_t BasisB) {
    ShowProgressMessage(LoadResString(GeneralRuntime1Const::CVStatistics));
    const int32_t n = Other.Count();
    for (int32_t i = 0; i < n; ++i) {
        if (n > 0) ShowProgressPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
        MyYieldProcess();
        const TOne_text_stats_rec rec = Other.Entry(i)->DataFormatted();
        if (FindFullName(rec.filename) < 0) AddEntry(rec);
    }
    one_text_stats_rec_old_base& a = Overall_stats.base;
    const one_text_stats_rec_old_base& b = Other.Overall_stats.base;
    if (BasisA == BasisB)
        a.type_token100 = MergedTextStats(a.type_token100, b.type_token100);
    else
        a.type_token100.mean = 0;
    const auto add = [](int32_t& x, int32_t y) {
        x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + y, INT32_MIN, INT32_MAX));
    };
    a.file_size = StatsFileSize(int64_t{a.file_size} + b.file_size);
    add(a.overall_token_count, b.overall_token_count);
    add(a.stoplist_tokens_removed, b.stoplist_tokens_removed);
    add(a.stoplist_types_removed, b.stoplist_types_removed);
    add(a.numbers_removed, b.numbers_removed);
    for (int k = 0; k <= 50; ++k) add(a.word_lengths[k], b.word_lengths[k]);
    a.entries = NewEntries;
    // Every one of text_info[0..4] is merged through MergedTextStats.
    for (int t = 0; t < 5; ++t) a.text_info[t] = MergedTextStats(a.text_info[t], b.text_info[t]);
    return true;
}

void TCVStatsList::ClearCentralityScores() {
    // Indices here are 0-based entry indices; out of range, a read gives a zero record and a write
    // is ignored.
    for (int32_t i = 0; i < Count(); ++i) Entry(i)->fdata.centrality_score = TMeanAndSD_Rec{};
}

TMeanAndSD_Rec TCVStatsList::GetCentralityScore(int32_t i) const {
    if (i < 0 || i >= Count()) return {};
    return Entry(i)->fdata.centrality_score;
}

void TCVStatsList::SetCentralityScore(int32_t i, const TMeanAndSD_Rec& Score) {
    if (i >= 0 && i < Count()) Entry(i)->fdata.centrality_score = Score;
}

// 0-based, unlike StatsData rows, and empty when out of range.
std::u16string TCVStatsList::FullFilenameOfEntry(int32_t i) const {
    if (i < 0 || i >= Count()) return {};
    return Entry(i)->DataFormatted().filename;
}

void TCVStatsList::ClearFolders() { folderlist->Clear(); }

// Linear search over full names, ignoring case; returns -1 when absent.
int32_t TCVStatsList::FindFullName(const std::u16string& name) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (CompareIgnoringCase(FullFilenameOfEntry(i), name) == 0) return i;
    return -1;
}

int32_t TCVStatsList::Find_Word(const void* word) {
    if (!word) return -1;
    // A null word gives -1.
    return FindFullName(PointerToWideString(word));
}

// The name is put into the list's string mode: uppercased when not comparing case-sensitively, and
// ANSI bytes in the list's code page when not in Unicode. bytes must outlive the call because s
// may point into it. A null item gives 1.
int32_t TCVStatsList::StatsFindWordPos(TCVBaseListObject* Item, bool at_start, bool at_end, bool is_number) {
    if (!Item) return 1;
    std::u16string name = static_cast<TStatsEntry*>(Item)->DataFormatted().filename;
    if (!comparing_case_sensitively) name = Uppercase(fLCID, name);
    // The name in the list's string mode, zero-terminated.
    const std::string bytes = fOperatingInUnicode ? std::string() : StringToAnsi(name, static_cast<UINT>(Codepage));
    const void* s = fOperatingInUnicode ? static_cast<const void*>(name.c_str()) : bytes.c_str();
    return ComparePosFunct(fLCID, s, base_compare_pointer, at_start, at_end, is_number);
}

bool TCVStatsList::IsEmptyDataColumn(int32_t col) {
    // Column 1, the name, and columns out of range go to the base class. The other columns count
    // as empty when no row, overall included, has a value above 0.
    if (col <= 1 || col > kStatsColumnCount) return TCVBaseLemmaMatchCapableList::IsEmptyDataColumn(col);
    TOne_text_stats_rec rec;
    for (int32_t r = 0; r <= Count(); ++r)
        if (StatsData(r, rec) && DataFromSort(col - 1, rec).value > 0) return false;
    return true;
}

// In the file-names grid, column 0 is the 1-based row number and column 1 the full name.
void TCVStatsList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    if (!rec.DataOK || rec.IsEdgeData) return;
    const int32_t c = rec.TrueColumn;
    if (grid_kind == grid_filenames) {
        if (c == 0) {
            rec.data_type = ddt_integer;
            rec.n = static_cast<float>(row + 1);
        } else if (c == 1) {
            rec.data_type = ddt_string;
            rec.base_str = FullFilenameOfEntry(row);
        }
        return;
    }
    SetDDT_Type(rec);
    TOne_text_stats_rec data;
    // Without an overall row, list row r is the entry r.
    StatsData(OverallCount() == 1 ? row : row + 1, data);
    if (c == 1) {
        rec.data_type = ddt_string;
        rec.base_str = data.filename;
        return;
    }
    if (c < 1 || c > kStatsColumnCount) return;
    const TStatsValue v = DataFromSort(c - 1, data);
    // Zero, negative and NaN values are shown as blank text.
    if (!(v.value > 0)) {
        rec.data_type = ddt_string;
        rec.base_str.clear();
        return;
    }
    rec.n = static_cast<float>(v.value);
}

bool TCVStatsList::FilesStillExisting() { return CountFilesStillExisting() > 0; }

// A folder whose checked file is missing is remembered, and later files in it are marked
// unavailable without touching the disk. Example: if the first of three files in a folder is
// missing, the other two are marked missing unchecked. Only files found count as present.
int32_t TCVStatsList::CountFilesStillExisting() {
    int32_t present = 0;
    std::vector<std::u16string> missing;
    for (int32_t i = 0; i < Count(); ++i) {
        MyYieldProcess();
        TStatsEntry* e = Entry(i);
        const std::u16string folder = e->Folder();
        if (std::find(missing.begin(), missing.end(), folder) != missing.end()) {
            e->fdata.base.file_still_available = false;
            continue;
        }
        if (DriveAndFileExist(e->DataFormatted().filename)) {
            e->fdata.base.file_still_available = true;
            ++present;
        } else {
            e->fdata.base.file_still_available = false;
            missing.push_back(folder);
        }
    }
    return present;
}

int32_t TCVStatsList::DoAFilenameSearchAndReplace(const std::u16string& Search, const std::u16string& Replace) {
    return DoAFilenameSearchAndReplace(Search, Replace, false);
}

// Only the first case-insensitive match in each name is replaced, and changed counts the names
// changed. In folder mode the shared folder strings change, which moves every entry in those
// folders. An empty Search changes nothing and gives 0.
int32_t TCVStatsList::DoAFilenameSearchAndReplace(const std::u16string& Search, const std::u16string& Replace,
                                                  bool InFolders) {
    if (Search.empty()) return 0;
    int32_t changed = 0;
    const auto replace_in = [&](std::u16string& name) {
        if (name.size() < Search.size()) return;
        for (size_t at = 0; at + Search.size() <= name.size(); ++at) {
            if (CompareIgnoringCase(std::u16string_view(name).substr(at, Search.size()), Search) == 0) {
                name.replace(at, Search.size(), Replace);
                ++changed;
                return;
            }
        }
    };
    const int32_t n = InFolders ? folderlist->Count() : Count();
    for (int32_t i = 0; i < n; ++i) {
        if (n > 0) ShowProgressPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
        MyYieldProcess();
        if (InFolders) {
            std::u16string name = (*folderlist)[i];
            replace_in(name);
            folderlist->Put(i, name);
        } else {
            replace_in(Entry(i)->fdata.filename);
        }
    }
    return changed;
}

// Stops at the first record FilesList refuses and returns false; records added before it stay
// added.
bool TCVStatsList::BuildCVFileDetails(TSharedChosenFilesClass& FilesList) {
    for (int32_t i = 0; i < Count(); ++i) {
        MyYieldProcess();
        TChosenFileDetailsFullRec rec;
        Entry(i)->DataAsChosenFileRec(rec);
        if (!FilesList.AddIfNotInAlready(rec.basics, rec.Path)) return false;
    }
    return true;
}

// ---- stored form ----

bool TCVStatsList::SaveToStream(TStream& stream) {
    // The version is raised to at least kStatsListMinVersion because records are always written in
    // the current layout. Folder names are converted on writing and converted back on reading.
    SetVersionNumber(std::max(VersionNumber(), kStatsListMinVersion));
    if (!TCVBaseLemmaMatchCapableList::SaveToStream(stream)) return false;
    try {
        WriteStatsRecord(stream, Overall_stats);
        stream.WriteValue<int32_t>(folderlist->Count());
        for (int32_t i = 0; i < folderlist->Count(); ++i)
            WriteStatsString(stream, ConvertedAppFolderInFilename((*folderlist)[i], true));
        WriteStatsString(stream, Overall_stats.filename);
    } catch (...) {
        LastStreamError = u"SaveToStream: " + MessageOfCurrentException();
        return false;
    }
    return true;
}

bool TCVStatsList::ReadFromStream(TStream& stream) {
    // The new overall record and folder list are built in locals and take effect only after the
    // last name is read. A failed read leaves Overall_stats as it was, though folderlist was
    // already cleared here.
    folderlist->Clear();
    if (!TCVBaseLemmaMatchCapableList::ReadFromStream(stream)) return false;
    try {
        const int32_t version = VersionNumber();
        const uint32_t code_page = static_cast<uint32_t>(Codepage);
        TOne_text_stats_rec overall;
        ReadStatsRecord(stream, version, overall);
        const int32_t folders = stream.ReadValue<int32_t>();
        // Each folder name takes at least one byte (a short string) or four.
        if (!stream.CountFits(folders, version < 11 ? 1 : 4))
            throw EReadError(Format(u"%d folders", {static_cast<int64_t>(folders)}));
        auto names = std::make_unique<TStringList>();
        for (int32_t i = 0; i < folders; ++i)
            names->Add(ConvertedAppFolderInFilename(ReadStatsString(stream, version, code_page), false));
        overall.filename = ReadStatsString(stream, version, code_page);
        Overall_stats = overall;
        folderlist = std::move(names);
    } catch (...) {
        LastStreamError = u"ReadFromStream: " + MessageOfCurrentException();
        return false;
    }
    return true;
}

bool TCVStatsList::ReadFromFile(const std::u16string& Name) {
    // Opening happens before the try, so that exception reaches the caller; any failure after it
    // returns false.
    TFileStream stream(Name, fmOpenRead | fmShareDenyNone);  // a missing file raises here
    try {
        TCheckSignature head{};
        if (!DiskSignatureISOKForToolAndList(head, current_tool_var, lt_statistics_list, stream, reading))
            return false;
        return ReadFromStream(stream);
    } catch (...) {
        return false;
    }
}

bool TCVStatsList::SaveToFile(const std::u16string& Name) {
    try {
        // The signature and then the list are written through a temporary file.
        return SaveThroughTemporaryFile(Name, [&](TStream& stream) {
            TCheckSignature head{};
            if (!DiskSignatureISOKForToolAndList(head, current_tool_var, lt_statistics_list, stream, writing))
                return false;
            return SaveToStream(stream);
        });
    } catch (...) {
        return false;
    }
}

// ---- text export ----

std::vector<std::u16string> TCVStatsList::TextExportLines(const std::vector<std::u16string>& Headings) {
    std::vector<std::u16string> lines;
    const int32_t n = Count();
    // With one entry the overall row is skipped; with none, only the overall row is written.
    const int32_t first = n == 1 ? 1 : 0;
    for (int32_t r = first; r <= n; ++r) {
        TOne_text_stats_rec rec;
        StatsData(r, rec);
        // Headings are indexed by the 0-based column, and an empty heading leaves its column out.
        // Column 0 writes a banner block with the name, and "FILE r" only for entries when there
        // are two or more.
        for (int32_t c = 0; c < kStatsColumnCount && c < static_cast<int32_t>(Headings.size()); ++c) {
            const std::u16string& heading = Headings[static_cast<size_t>(c)];
            if (heading.empty()) continue;
            MyYieldProcess();
            const std::u16string label = u"\t" + Format(u"%s:", {heading}) + u"\t";
            if (c == 0) {
                lines.emplace_back(u"***************");
                if (r > 0 && n >= 2) lines.push_back(u"\t" + Format(u"***** FILE %d", {static_cast<int64_t>(r)}));
                lines.push_back(label + rec.filename);
                lines.emplace_back(u"***************");
                lines.emplace_back(u"\t");
                continue;
            }
            const TStatsValue v = DataFromSort(c, rec);
            lines.push_back(label +
                            Format(IsFractionColumn(c) ? u"%3.2n" : u"%0.n", {v.value}));
        }
    }
    return lines;
}

// False when no line was produced or the write throws; the text is UTF-8 without a BOM.
bool TCVStatsList::SaveToTextFile(const std::u16string& Name, const std::vector<std::u16string>& Headings) {
    const std::vector<std::u16string> lines = TextExportLines(Headings);
    if (lines.empty()) return false;
    try {
        TStringList list;
        for (const auto& line : lines) list.Add(line);
        list.SetWriteBOM(false);
        list.SaveToFile(Name, encUTF8);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace cv
