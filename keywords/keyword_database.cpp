/*
 * Implements the key-words database list, its entries, the per-word associate lists and the clumps
 * list: reading and writing them, their grid cells, sorting, word clouds and look-ups by base word
 * number. Entries and associates store only a base word number into the database's BaseWords, so
 * every word that is shown, compared, clouded or edited goes through BaseWord, which gives an
 * empty word outside that list. A database read takes a reserved byte, the settings, the rows
 * (each entry reading its fixed numbers, texts, version-dependent parts and its own associate
 * list), the statistics list and then BaseWords, and checks the stored numbers only at the end.
 * RowOfBaseWord keeps a cached index from base word number to row, rebuilt whenever the list's
 * generation or row count moves.
 */
#include "keywords/keyword_database.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_derived.h"
#include "keywords/keyword_derived_lists.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePages.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/Locale.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

// Only a TCorvaneholder supplies a text language; a null holder or any other holder type fails the
// dynamic_cast and gets the system ANSI code page.
uint16_t KeywordsCodePageOf(TCVBaseHolder* holder) {
    auto* h = dynamic_cast<TCorvaneholder*>(holder);
    return h ? static_cast<uint16_t>(h->TextSettings_Language().win_codepage) : static_cast<uint16_t>(GetACP());
}

// Same choice as the code page: the holder's language LCID, otherwise the system default LCID.
uint32_t KeywordsLCIDOf(TCVBaseHolder* holder) {
    auto* h = dynamic_cast<TCorvaneholder*>(holder);
    return h ? h->TextSettings_Language().lcid : GetSystemDefaultLCID();
}

// The headings depend on the time-line plot base and its rounding as well as on the list type.
std::unique_ptr<TGridHeaderList> KeywordListsHeadings(list_type type) {
    return NewGridHeaderListFor(type, GetTimeLinePlotBase(), GetTimeLinePlotBaseRounding());
}

namespace {

// Each stored text number and frequency takes 4 bytes; counts are multiplied by this both for the
// size check and for the buffer length.
constexpr int64_t kInt32Bytes = sizeof(int32_t);

// count Int32 values into v, the count checked against the bytes left first.
void ReadInt32s(TStream& stream, int32_t count, std::vector<int32_t>& v) {
    // The check comes before resize, so a corrupt count larger than the stream holds fails here
    // instead of allocating that much memory.
    if (!stream.CountFits(count, kInt32Bytes)) throw EReadError(u"file read error : key-words database");
    v.resize(static_cast<size_t>(count));
    // A count of 0 reads nothing and leaves v empty.
    if (count > 0) stream.ReadBuffer(v.data(), count * kInt32Bytes);
}

}  // namespace

// ---- associates ----

bool TKWDBAssociateEntry::ReadFromStream(TStream& stream, bool) {
    // Reset first, and again on failure, so a failed read never leaves half a record behind.
    data = TKWDBAssociate_rec{};
    try {
        // Only the 12-byte fixed base of the record is read raw; the vector part follows in the
        // stream as a count and that many numbers.
        stream.ReadBuffer(static_cast<TKWDBAssociate_fixed*>(&data), sizeof(TKWDBAssociate_fixed));
        ReadInt32s(stream, stream.ReadValue<int32_t>(), data.linked_file_numbers);
        return true;
    } catch (const std::exception&) {
        data = TKWDBAssociate_rec{};
        return false;
    }
}

bool TKWDBAssociateEntry::SaveToStream(TStream& stream, bool) {
    try {
        stream.WriteBuffer(static_cast<const TKWDBAssociate_fixed*>(&data), sizeof(TKWDBAssociate_fixed));
        // Mirrors ReadFromStream: the count is written even when it is 0, so the reader always
        // finds one.
        const auto n = static_cast<int32_t>(data.linked_file_numbers.size());
        stream.WriteValue(n);
        if (n > 0) stream.WriteBuffer(data.linked_file_numbers.data(), n * kInt32Bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The associate list is built with Unicode off. fpatraoList is the database its base word numbers
// refer to, and it is not owned.
TKWDBAssociateList::TKWDBAssociateList(TCVBaseHolder* holder, TKWDBList* database)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TKWDBAssociateEntry>, 0, false,
                                   KeywordsCodePageOf(holder), KeywordsLCIDOf(holder), lt_associate_list,
                                   grid_kwdb_associates),
      fpatraoList(database) {}

// Unlike the associate list, the clumps list is built with Unicode on.
TKWDBClumpsList::TKWDBClumpsList(TCVBaseHolder* holder)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TCVBaseListObject>, 0, true, KeywordsCodePageOf(holder),
                                   KeywordsLCIDOf(holder), lt_clump_list, grid_kw_Clumps) {}

// ---- database entries ----

TKWDBEntry::TKWDBEntry(TCVBaseDataClass* AParent, bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode), related_clusters(std::make_unique<TMySaveStringList>(false)) {}

TKWDBEntry::~TKWDBEntry() = default;

// Null when there is no parent or the parent is not a TKWDBList; callers then fall back to an
// empty word or to default versions.
TKWDBList* TKWDBEntry::Database() const { return dynamic_cast<TKWDBList*>(Parent); }

// Replaces any existing associate list with a fresh one under the database's holder that points
// back at the database; without a database, both are null.
void TKWDBEntry::MakeAssociates() {
    TKWDBList* database = Database();
    associates = CreateList<TKWDBAssociateList>(database ? database->Patrao : nullptr, database);
}

bool TKWDBEntry::ReadFromStream(TStream& stream, bool) {
    // Everything is cleared before reading, so a failed read does not mix old and new texts.
    data = TKWDB_entry_fixed{};
    KWDB_file_numbers_1Based.clear();
    KW_freqs_0Based.clear();
    related_clusters->Clear();
    TKWDBList* database = Database();
    // Without a parent list the entry assumes kLeastSavedVersion (12), so it expects the full
    // format with related clusters and frequencies.
    const int32_t V = Parent ? Parent->VersionNumber() : TKWDBList::kLeastSavedVersion;
    try {
        // A fresh associate list is made before any byte is read, so the entry has one even when
        // the read fails part way.
        MakeAssociates();
        stream.ReadBuffer(&data, sizeof data);
        // n_files drives both arrays, which keeps them parallel: one text number and, below, one
        // frequency per text.
        ReadInt32s(stream, data.n_files, KWDB_file_numbers_1Based);
        if (V >= TKWDBList::kFirstVersionWithRelatedClusters) {
            related_clusters->LoadFromStream(stream);
            // Adds to the database-wide cluster total, which the database zeroed before reading
            // its rows and tests afterwards to set show_related_clusters.
            if (database) database->fSettings.related_clusters += related_clusters->Count();
        }
        // Files older than version 12 store no frequencies; zeros, one per text, keep
        // KW_freqs_0Based as long as the text numbers.
        if (V >= TKWDBList::kFirstVersionWithFrequencies)
            ReadInt32s(stream, data.n_files, KW_freqs_0Based);
        else
            KW_freqs_0Based.assign(static_cast<size_t>(data.n_files), 0);
        // The associate list comes last in the entry, and the entry's success is the associate
        // list's read result.
        return associates->ReadFromStream(stream);
    } catch (const std::exception&) {
        return false;
    }
}

bool TKWDBEntry::SaveToStream(TStream& stream, bool) {
    // Uses the same version rule as the read, so what is written here is read back in the same
    // layout.
    const int32_t V = Parent ? Parent->VersionNumber() : TKWDBList::kLeastSavedVersion;
    // A negative n_files counts as 0, so only two empty arrays pass the size check below.
    const auto n = static_cast<size_t>(std::max(data.n_files, 0));
    // The two arrays carry exactly n_files numbers each.
    if (KWDB_file_numbers_1Based.size() != n || KW_freqs_0Based.size() != n) return false;
    try {
        stream.WriteBuffer(&data, sizeof data);
        // Write order is fixed data, text numbers, related clusters (from version 11) and
        // frequencies (from version 12), the same order ReadFromStream expects.
        if (n > 0) stream.WriteBuffer(KWDB_file_numbers_1Based.data(), static_cast<int64_t>(n) * kInt32Bytes);
        if (V >= TKWDBList::kFirstVersionWithRelatedClusters) related_clusters->SaveToStream(stream);
        if (n > 0 && V >= TKWDBList::kFirstVersionWithFrequencies)
            stream.WriteBuffer(KW_freqs_0Based.data(), static_cast<int64_t>(n) * kInt32Bytes);
        // An entry that was built without being read may have no associate list; one is made so
        // that an empty list is still written for the reader.
        if (!associates) MakeAssociates();
        return associates->SaveToStream(stream);
    } catch (const std::exception&) {
        return false;
    }
}

// The word comes from the database's BaseWords by number; an entry with no database, or a number
// outside the list, gives an empty string.
std::u16string TKWDBEntry::MainWordOnly(bool) {
    const TKWDBList* database = Database();
    return database ? database->BaseWord(data.base_word_entry_number) : std::u16string();
}

// Length in UTF-16 code units of the base word, 0 when the word is empty.
int32_t TKWDBEntry::WordLength(bool unicode) { return static_cast<int32_t>(MainWordOnly(unicode).size()); }

// ---- the database ----

TKWDBList::TKWDBList(TCVBaseHolder* holder, TCVStatsList* stats)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TKWDBEntry>, 0, true, KeywordsCodePageOf(holder),
                                   KeywordsLCIDOf(holder), lt_KW_database_list, grid_KWDbase),
      fStatsFileList(stats),
      BaseWords(KeywordsLCIDOf(holder)) {
    // Find_Word compares rows through this function, which reads the sought word from
    // base_compare_pointer rather than from a second row.
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TKWDBList::CompareWordWithBase);
}

// The rows name BaseWords: they go first.
TKWDBList::~TKWDBList() { ClearButNotGridHeadings(); }

void TKWDBList::Init() {
    // Base initialisation runs first; only after it are the statistics list adjusted and the owned
    // lists created.
    TCVBaseLemmaMatchCapableList::Init();
    if (fStatsFileList) {
        fStatsFileList->MerelyShowingFiles = true;
        fStatsFileList->SetGridHeadings(KeywordListsHeadings(lt_statistics_list));
    }
    // Both owned lists take the database's holder (Patrao); the showing associates list also
    // points back at this database for its words.
    fClumpsList = CreateList<TKWDBClumpsList>(Patrao);
    fShowingAssociatesList = CreateList<TKWDBAssociateList>(Patrao, this);
    fShowingAssociatesList->SetGridHeadings(KeywordListsHeadings(lt_associate_list));
    // The settings are loaded last, from the settings buffer.
    UpdateSettingsFromTextbuf();
}

void TKWDBList::ClearLists() {
    // Grid headings stay on all three lists; BaseWords and fSettings are left as they are.
    ClearButNotGridHeadings();
    fShowingAssociatesList->ClearButNotGridHeadings();
    fClumpsList->ClearButNotGridHeadings();
    database_total_text_files = 0;
}

std::u16string TKWDBList::BaseWord(int32_t n) const {
    // Returns a copy of the word; any n outside 0 .. Count()-1 gives an empty string.
    return n >= 0 && n < BaseWords.Count() ? BaseWords[n] : std::u16string();
}

TKWDB_entry_fixed TKWDBList::KWDBData(int32_t i) const {
    return i >= 0 && i < Count() ? Entry(i)->data : TKWDB_entry_fixed{};
}

const TKWDBEntry* TKWDBList::EntryOfBaseWord(int32_t n) const {
    // Goes through the cached index, so it finds the first row that holds n, not the last.
    const int32_t row = RowOfBaseWord(n);
    return row >= 0 ? Entry(row) : nullptr;
}

TKWDB_entry_fixed TKWDBList::DataOfABaseWordnumber(int32_t n) const {
    const TKWDBEntry* e = EntryOfBaseWord(n);
    return e ? e->data : TKWDB_entry_fixed{};
}

std::vector<TKWDBFileAndFreqRec> TKWDBList::FileNumbersAndFreqOfABaseWordNumber(int32_t n) const {
    std::vector<TKWDBFileAndFreqRec> out;
    const TKWDBEntry* e = EntryOfBaseWord(n);
    if (!e) return out;
    // The arrays run parallel; a shorter one bounds the elements.
    const size_t texts = std::min(e->KWDB_file_numbers_1Based.size(), e->KW_freqs_0Based.size());
    out.reserve(texts);
    for (size_t t = 0; t < texts; ++t)
        out.push_back({e->KWDB_file_numbers_1Based[t], e->data.n_files, e->KW_freqs_0Based[t]});
    return out;
}

void TKWDBList::UpdateSettingsFromTextbuf() { GetKeywordsDatabaseSettings(fSettings); }

void TKWDBList::KeepStatsFileList(TCVListPtr<TCVStatsList> stats) {
    // The list is kept only when it is the same object as fStatsFileList; any other list is
    // dropped when stats goes out of scope at return.
    if (stats.get() == fStatsFileList) fKeptStats = std::move(stats);
}

bool TKWDBList::SaveToStream(TStream& stream) {
    // A database without a statistics list is not written, just as ReadFromStream refuses to read
    // one.
    if (!fStatsFileList) return false;
    // The version is raised before the rows are saved, because each entry asks its parent for the
    // version and writes its optional parts by it.
    SetVersionNumber(std::max(VersionNumber(), kLeastSavedVersion));
    // The number of counted texts travels inside the settings block, and ReadFromStream restores
    // it from there.
    fSettings.temp_total_text_files = database_total_text_files;
    try {
        stream.WriteValue<uint8_t>(0);  // reserved
        stream.WriteBuffer(&fSettings, sizeof fSettings);
    } catch (const std::exception&) {
        return false;
    }
    // Write order is rows, statistics list, then base words; reading uses the same order, with the
    // base words running to the end of the stream.
    if (!TCVBaseLemmaMatchCapableList::SaveToStream(stream) || !fStatsFileList->SaveToStream(stream)) return false;
    try {
        BaseWords.SaveToStream(stream, encUTF16LE);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TKWDBList::ReadFromStream(TStream& stream) {
    if (!fStatsFileList) return false;
    try {
        stream.ReadValue<uint8_t>();  // reserved
        stream.ReadBuffer(&fSettings, sizeof fSettings);
    } catch (const std::exception&) {
        return false;
    }
    // The counted texts are restored from the settings block, the field that SaveToStream filled.
    database_total_text_files = fSettings.temp_total_text_files;
    // Zeroed here so that each entry's read can add its own related-cluster count to it.
    fSettings.related_clusters = 0;
    BaseWords.Clear();
    if (!TCVBaseLemmaMatchCapableList::ReadFromStream(stream) || !fStatsFileList->ReadFromStream(stream))
        return false;
    // Clusters are shown only when at least one entry read a cluster; a file with none falls back
    // to showing associates.
    fSettings.show_related_clusters = fSettings.related_clusters > 0;
    SetUnicode(true);
    try {
        // The base words are read last, up to the end of the stream, so nothing can follow them.
        BaseWords.LoadFromStream(stream);
    } catch (const std::exception&) {
        return false;
    }
    // The rows were read before BaseWords existed, so their numbers can only be checked here; a
    // single number out of range fails the whole read.
    return BaseWordNumbersValid();
}

// Every row and associate names a word of BaseWords, read last.
bool TKWDBList::BaseWordNumbersValid() const {
    const int32_t words = BaseWords.Count();
    const auto valid = [words](int32_t n) { return n >= 0 && n < words; };
    for (int32_t i = 0; i < Count(); ++i) {
        const TKWDBEntry* e = Entry(i);
        if (!valid(e->data.base_word_entry_number)) return false;
        // An entry without an associate list has no associate numbers to check.
        if (!e->associates) continue;
        for (int32_t j = 0; j < e->associates->Count(); ++j)
            if (!valid(e->associates->Entry(j)->data.parent_base_word_entry_number)) return false;
    }
    return true;
}

// ---- associates, clumps and look-ups ----

namespace {

// Unchecked casts: these helpers may only be given rows of an associate list (AE) or of the
// database (DE).
TKWDBAssociateEntry& AE(TCVBaseListObject* row) { return *static_cast<TKWDBAssociateEntry*>(row); }
const TKWDBEntry& DE(TCVBaseListObject* row) { return *static_cast<TKWDBEntry*>(row); }

// The string is taken by value, so reversing does not touch the caller's word.
std::u16string Reversed(std::u16string s) {
    std::reverse(s.begin(), s.end());
    return s;
}

// The list's word comparison on two UTF-16 words, whatever the list's mode.
int32_t CompareBaseWords(const TCVBaseDataClass& list, TEntryCompareFunct compare, const std::u16string& a,
                         const std::u16string& b) {
    // The list's own compare function is used only in Unicode mode and when it is set; otherwise
    // ComparePWidechar with the list's LCID.
    return list.OperatingInUnicode() && compare ? compare(list.LCID(), a.c_str(), b.c_str())
                                                : ComparePWidechar(list.LCID(), a.c_str(), b.c_str());
}

// A data cell after the base filled rec: numerical columns through
// NumericalData, set columns their category, other text columns from text_of.
template <class TextOf>
void FillDatabaseCell(TCVBaseDataClass& list, int32_t row, drawgrid_data_rec& rec, TextOf&& text_of) {
    // Edge cells, cells without data and rows past the end keep what the base DrawgridDataRec put
    // in rec.
    if (!rec.DataOK || rec.IsEdgeData || row >= list.Count()) return;
    const int32_t c = rec.TrueColumn;
    // Numerical columns go through the list's NumericalData via FillNumericalCell, so the grid
    // shows the same values the sorts and exports see.
    if (rec.GridHeading.numerical) {
        list.FillNumericalCell(c, row, rec);
        return;
    }
    rec.data_type = ddt_string;
    if (list.IsASetColumnColumn(c))
        rec.base_str = list.GetACategoryString(row, c);
    else
        text_of(c, row, rec.base_str);
}

}  // namespace

// The word comes from the database the associate list points to, through
// parent_base_word_entry_number; without one the word is empty.
std::u16string TKWDBAssociateEntry::MainWordOnly(bool) {
    const auto* list = dynamic_cast<const TKWDBAssociateList*>(Parent);
    return list && list->fpatraoList ? list->fpatraoList->BaseWord(data.parent_base_word_entry_number)
                                     : std::u16string();
}

std::u16string TKWDBAssociateEntry::GetAWordAsString(int32_t row, int32_t col, bool unicode) {
    if (col != 1) return TCVBaseListObject::GetAWordAsString(row, col, unicode);
    const auto* list = dynamic_cast<const TKWDBAssociateList*>(Parent);
    // Without an owning associate list, the upper-casing uses LCID 0.
    return UpperCase(MainWordOnly(unicode), list ? list->LCID() : 0);
}

void TKWDBAssociateEntry::SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) {
    if (col != 1) {
        TCVBaseListObject::SetAWordAsString(row, col, word, unicode);
        return;
    }
    const auto* list = dynamic_cast<const TKWDBAssociateList*>(Parent);
    TKWDBList* database = list ? list->fpatraoList : nullptr;
    const int32_t n = data.parent_base_word_entry_number;
    // The new word replaces the shared BaseWords entry, so the database row and every associate
    // naming n change together; a number outside BaseWords is ignored.
    if (database && n >= 0 && n < database->BaseWords.Count()) database->BaseWords.Put(n, word);
}

int32_t TKWDBAssociateEntry::WordLength(bool unicode) { return static_cast<int32_t>(MainWordOnly(unicode).size()); }

TKWDBAssociate_rec TKWDBAssociateList::AssociateData(int32_t i) const {
    return i >= 0 && i < Count() ? Entry(i)->data : TKWDBAssociate_rec{};
}

std::vector<int32_t> TKWDBAssociateList::RelevantFilenumbers(int32_t i) const {
    return i >= 0 && i < Count() ? Entry(i)->data.linked_file_numbers : std::vector<int32_t>();
}

int32_t TKWDBAssociateList::CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const std::u16string a = AE(Item).MainWordOnly(true), b = AE(Base).MainWordOnly(true);
    return CompareBaseWords(*this, comparefunct, a, b);
}
// Compares the reversed words, so "walked" and "talked" become "deklaw" and "deklat" and are
// ordered by 'w' against 't', which groups words by their endings.
int32_t TKWDBAssociateList::CompareWordEndings(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareBaseWords(*this, comparefunct, Reversed(AE(Item).MainWordOnly(true)),
                            Reversed(AE(Base).MainWordOnly(true)));
}
int32_t TKWDBAssociateList::CompareStrength(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareSingles(AE(Item).data.association_strength, AE(Base).data.association_strength);
}
int32_t TKWDBAssociateList::CompareShared(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(AE(Item).data.n_text_files, AE(Base).data.n_text_files);
}

void TKWDBAssociateList::Set1Sort(TSortLevel level, int16_t key) {
    // The base class sets its own compare first; for levels up to third_sort it is replaced below.
    TCVBaseLemmaMatchCapableList::Set1Sort(level, key);
    if (level > third_sort) return;
    // A negative key means the sort number the level's column already holds.
    const int32_t n = key >= 0 ? key : CVSortSettings.true_column_sort_nums[level];
    TCVBaseListSortCompare c = nullptr;
    switch (n) {
        case assoc_sort_word: c = static_cast<TCVBaseListSortCompare>(&TKWDBAssociateList::CompareWords); break;
        case assoc_sort_strength: c = static_cast<TCVBaseListSortCompare>(&TKWDBAssociateList::CompareStrength); break;
        case assoc_sort_shared:
        case assoc_sort_shared2: c = static_cast<TCVBaseListSortCompare>(&TKWDBAssociateList::CompareShared); break;
        case assoc_sort_word_ending:
            c = static_cast<TCVBaseListSortCompare>(&TKWDBAssociateList::CompareWordEndings);
            break;
        default: c = static_cast<TCVBaseListSortCompare>(&TKWDBAssociateList::CompareCategoryString); break;
    }
    CVSortSettings.mainsorts[level] = c;
    // Only a main sort on the word marks the list alphabetical; a word-ending sort does not.
    if (n == assoc_sort_word && level == main_sort) CVSortSettings.main_sort_is_alphabetical = true;
}

float TKWDBAssociateList::NumericalData(int32_t col, int32_t row) {
    // Rows outside the list give 0 for every column.
    if (row < 0 || row >= fCount) return 0.0f;
    const TKWDBAssociate_rec& a = Entry(row)->data;
    switch (col) {
        case 0: return static_cast<float>(row + 1);
        case 2: return a.association_strength;
        case 3: return static_cast<float>(a.n_text_files);
        case 4:
            // Integer percentage of the shown word's texts, truncated: 3 shared texts of 7 gives
            // 300 / 7 = 42. The product is taken in 64 bits, and n_files of 0 gives 0 instead of a
            // division.
            return Base_KWDB_entry_rec.n_files == 0
                       ? 0.0f
                       : static_cast<float>(static_cast<int64_t>(a.n_text_files) * 100 / Base_KWDB_entry_rec.n_files);
        default: break;
    }
    // Set columns after column 5 are parsed values, indexed from the first column past the
    // standard headings.
    if (col > PredefinedSetColumnNumber()) {
        const auto standard = static_cast<int32_t>(StandardHeadingTable(lt_associate_list).size());
        return static_cast<float>(GetParsedValue(col - standard, row));
    }
    return 0.0f;
}

void TKWDBAssociateList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec,
                                         grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    FillDatabaseCell(*this, row, rec, [this](int32_t c, int32_t r, std::u16string& text) {
        // Column 1 shows the word as stored here, while GetAWordAsString upper-cases it.
        if (c == 1) text = Entry(r)->MainWordOnly(true);
    });
}

int32_t TKWDBAssociateList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) {
    switch (column) {
        case 0:
        // Clicking column 0 or 1 sorts on the word, or on its ending when reverse-word
        // alphabetical sorting is on.
        case 1: return AlphabeticalSort == sort_reverse_word ? assoc_sort_word_ending : assoc_sort_word;
        case 2: return assoc_sort_strength;
        case 3:
        case 4: return assoc_sort_shared;
        default: return assoc_sort_set;
    }
}

TWordCloudDatum TKWDBAssociateList::GetNextCloudDatum() {
    TWordCloudDatum datum;
    // The counter moves on even past the end, so calls past the last row return empty data and
    // never wrap.
    const int32_t p = cloudData.nextWordCloudNum;
    if (p >= 0 && p < fCount) {
        datum.word = Entry(p)->MainWordOnly(true);
        datum.value = Entry(p)->data.n_text_files;
        datum.number = p + 1;
    }
    ++cloudData.nextWordCloudNum;
    return datum;
}

void TKWDBAssociateList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    // The default main sort is on strength, descending, so the strongest associate comes first.
    Set1Sort(main_sort, assoc_sort_strength);
    CVSortSettings.ascending_orders[main_sort] = false;
}

int32_t TKWDBList::RowOfBaseWord(int32_t n) const {
    if (!fBaseWordIndexValid || fBaseWordIndexGeneration != Generation() || fBaseWordIndexCount != fCount) {
        // Numbers outside BaseWords name no word and stay out.
        const auto words = static_cast<size_t>(std::max(BaseWords.Count(), 0));
        fBaseWordIndex.assign(words, -1);
        // Last to first, so the first row of a number stays.
        for (int32_t i = fCount - 1; i >= 0; --i) {
            const int32_t b = Entry(i)->data.base_word_entry_number;
            if (b >= 0 && static_cast<size_t>(b) < words) fBaseWordIndex[static_cast<size_t>(b)] = i;
        }
        fBaseWordIndexGeneration = Generation();
        fBaseWordIndexCount = fCount;
        fBaseWordIndexValid = true;
    }
    return n >= 0 && static_cast<size_t>(n) < fBaseWordIndex.size() ? fBaseWordIndex[static_cast<size_t>(n)] : -1;
}

std::unique_ptr<TStringList> TKWDBList::WordNumbersToStringList(const TIntegerAndSingleList& list) const {
    auto out = std::make_unique<TStringList>();
    // Each integer part is read as a base word number; a number outside BaseWords gives an empty
    // line.
    for (int32_t k = 0; k < list.Count(); ++k) out->Add(BaseWord(list.GetOne(k).int_));
    return out;
}

// ---- grid, sort and cloud ----

float TKWDBList::NumericalData(int32_t col, int32_t row) {
    if (row < 0 || row >= fCount) return 0.0f;
    const TKWDBEntry& e = *Entry(row);
    // An entry without an associate list counts as having 0 associates.
    const int32_t associates = e.associates ? e.associates->Count() : 0;
    switch (col) {
        case 0: return static_cast<float>(row + 1);
        case 2: return static_cast<float>(e.data.n_files);
        case 3: {
            const int32_t texts = fStatsFileList ? fStatsFileList->Count() : 0;
            // Float percentage of the statistics list's texts: 3 of 12 gives 25.0. With no
            // statistics list or no texts the divisor is 1, never 0.
            return static_cast<float>(e.data.n_files) * 100.0f / static_cast<float>(std::max(1, texts));
        }
        case 4: return static_cast<float>(e.data.overall_tokenfreq);
        case 5: return static_cast<float>(associates);
        default: break;
    }
    if (col > PredefinedSetColumnNumber()) {
        const auto standard = static_cast<int32_t>(StandardHeadingTable(lt_KW_database_list).size());
        return static_cast<float>(GetParsedValue(col - standard, row));
    }
    return 0.0f;
}

std::u16string TKWDBList::AssociatesText(int32_t row) const {
    std::u16string out;
    if (row < 0 || row >= fCount) return out;
    const TKWDBEntry& e = *Entry(row);
    const auto add = [&](const std::u16string& w) {
        // The middle dot goes only between words, never before the first one.
        if (!out.empty()) out += u'\u00B7';
        out += LowerCase(w, fLCID);
    };
    if (fSettings.show_related_clusters) {
        for (int32_t k = 0; k < e.related_clusters->Count(); ++k) add((*e.related_clusters)[k]);
    } else if (e.associates) {
        // At most the first 8 rows are examined; the ones WorthyOfDisplay rejects still use up
        // places among those 8.
        const int32_t n = std::min(e.associates->Count(), kShownAssociates);
        for (int32_t k = 0; k < n; ++k) {
            const TKWDBAssociateEntry& a = *e.associates->Entry(k);
            if (a.WorthyOfDisplay()) add(BaseWord(a.data.parent_base_word_entry_number));
        }
    }
    return out;
}

void TKWDBList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    // Column 1 shows the base word; column 6 shows the associates or clusters text; other text
    // columns stay empty.
    FillDatabaseCell(*this, row, rec, [this](int32_t c, int32_t r, std::u16string& text) {
        if (c == kWordColumn)
            text = BaseWord(Entry(r)->data.base_word_entry_number);
        else if (c == kAssociatesColumn)
            text = AssociatesText(r);
    });
}

int32_t TKWDBList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) {
    switch (column) {
        case 0: return kwdb_sort_word;
        // Columns 2 and 3 (texts and their percentage) share the texts sort, since the percentage
        // follows the count.
        case 1: return AlphabeticalSort == sort_reverse_word ? kwdb_sort_word_ending : kwdb_sort_word;
        case 2:
        case 3: return kwdb_sort_texts;
        case 4: return kwdb_sort_freq;
        case 5: return kwdb_sort_associates;
        case 6: return kwdb_sort_assoc_or_clusters;
        default: return kwdb_sort_set;
    }
}

int32_t TKWDBList::CompareWordWithBase(TCVBaseListObject* Item) {
    // base_compare_pointer holds the sought word as UTF-16; a null pointer compares as the empty
    // word.
    const auto* sought = static_cast<const char16_t*>(base_compare_pointer);
    int32_t r = CompareBaseWords(*this, comparefunct, BaseWord(DE(Item).data.base_word_entry_number),
                                 sought ? std::u16string(sought) : std::u16string());
    // In a typed search on a descending main sort the sign is flipped, so the search moves through
    // the rows in the direction they are actually ordered.
    if (r != 0 && typed_search && !CVSortSettings.ascending_orders[main_sort]) r = -r;
    return r;
}

int32_t TKWDBList::CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const std::u16string a = BaseWord(DE(Item).data.base_word_entry_number);
    const std::u16string b = BaseWord(DE(Base).data.base_word_entry_number);
    return CompareBaseWords(*this, comparefunct, a, b);
}
int32_t TKWDBList::CompareWordEndings(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareBaseWords(*this, comparefunct, Reversed(BaseWord(DE(Item).data.base_word_entry_number)),
                            Reversed(BaseWord(DE(Base).data.base_word_entry_number)));
}
int32_t TKWDBList::CompareTexts(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(DE(Item).data.n_files, DE(Base).data.n_files);
}
int32_t TKWDBList::CompareFreq(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(DE(Item).data.overall_tokenfreq, DE(Base).data.overall_tokenfreq);
}
int32_t TKWDBList::CompareAssociates(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Entries without an associate list count as 0 associates.
    const auto count = [](const TKWDBEntry& e) { return e.associates ? e.associates->Count() : 0; };
    return CompareLongints(count(DE(Item)), count(DE(Base)));
}
int32_t TKWDBList::CompareAssocOrClusters(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Sorting on column 6 follows what that column shows: cluster counts when clusters are shown,
    // associate counts otherwise.
    if (!fSettings.show_related_clusters) return CompareAssociates(Item, Base);
    return CompareLongints(DE(Item).related_clusters->Count(), DE(Base).related_clusters->Count());
}

void TKWDBList::Set1Sort(TSortLevel level, int16_t key) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, key);
    if (level > third_sort) return;
    const int32_t n = key >= 0 ? key : CVSortSettings.true_column_sort_nums[level];
    TCVBaseListSortCompare c = nullptr;
    switch (n) {
        case kwdb_sort_word: c = static_cast<TCVBaseListSortCompare>(&TKWDBList::CompareWords); break;
        case kwdb_sort_texts: c = static_cast<TCVBaseListSortCompare>(&TKWDBList::CompareTexts); break;
        case kwdb_sort_freq: c = static_cast<TCVBaseListSortCompare>(&TKWDBList::CompareFreq); break;
        case kwdb_sort_associates: c = static_cast<TCVBaseListSortCompare>(&TKWDBList::CompareAssociates); break;
        case kwdb_sort_assoc_or_clusters:
            c = static_cast<TCVBaseListSortCompare>(&TKWDBList::CompareAssocOrClusters);
            break;
        case kwdb_sort_word_ending: c = static_cast<TCVBaseListSortCompare>(&TKWDBList::CompareWordEndings); break;
        default: c = static_cast<TCVBaseListSortCompare>(&TKWDBList::CompareCategoryString); break;
    }
    CVSortSettings.mainsorts[level] = c;
    // As with the associate list, only a word sort at the main level marks the list alphabetical.
    if (n == kwdb_sort_word && level == main_sort) CVSortSettings.main_sort_is_alphabetical = true;
}

void TKWDBList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    // The default main sort is on the number of texts, descending.
    Set1Sort(main_sort, kwdb_sort_texts);
    CVSortSettings.ascending_orders[main_sort] = false;
}

void TKWDBList::EnsureAlphabeticalAscendingSort() {
    // Sets the sort settings only and does not reorder rows; the caller sorts when it needs the
    // rows in this order.
    SetSortSettingsToDefault(true);
    SetSortAlphabetical(0, true);
    Set1Sort(main_sort, kwdb_sort_word);
    // The main sort's direction is toggled until it ascends, whatever direction the earlier
    // settings left.
    ToggleMainSortAscendsUntilAscending();
}

TWordCloudDatum TKWDBList::GetNextCloudDatum() {
    TWordCloudDatum datum;
    const int32_t p = cloudData.nextWordCloudNum;
    if (p >= 0 && p < fCount) {
        datum.word = BaseWord(Entry(p)->data.base_word_entry_number);
        // The cloud value is the word's frequency summed over its texts, while the associate
        // list's cloud uses shared texts.
        datum.value = Entry(p)->data.overall_tokenfreq;
        datum.number = p + 1;
    }
    ++cloudData.nextWordCloudNum;
    return datum;
}

}  // namespace cv
