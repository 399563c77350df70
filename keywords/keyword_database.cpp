#include "keywords/keyword_database.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_derived.h"
#include "keywords/keyword_derived_lists.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

uint16_t KeywordsCodePageOf(TCVBaseHolder* holder) {
    auto* h = dynamic_cast<TCorvaneholder*>(holder);
    return h ? static_cast<uint16_t>(h->TextSettings_Language().win_codepage) : static_cast<uint16_t>(GetACP());
}

uint32_t KeywordsLCIDOf(TCVBaseHolder* holder) {
    auto* h = dynamic_cast<TCorvaneholder*>(holder);
    return h ? h->TextSettings_Language().lcid : GetSystemDefaultLCID();
}

std::unique_ptr<TGridHeaderList> KeywordListsHeadings(list_type type) {
    return NewGridHeaderListFor(type, GetTimeLinePlotBase(), GetTimeLinePlotBaseRounding());
}

namespace {

constexpr int64_t kInt32Bytes = sizeof(int32_t);

// count Int32 values into v, the count checked against the bytes left first.
void ReadInt32s(TStream& stream, int32_t count, std::vector<int32_t>& v) {
    if (!stream.CountFits(count, kInt32Bytes)) throw EReadError(u"file read error : key-words database");
    v.resize(static_cast<size_t>(count));
    if (count > 0) stream.ReadBuffer(v.data(), count * kInt32Bytes);
}

}  // namespace

// ---- associates ----

bool TKWDBAssociateEntry::ReadFromStream(TStream& stream, bool) {
    data = TKWDBAssociate_rec{};
    try {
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
        const auto n = static_cast<int32_t>(data.linked_file_numbers.size());
        stream.WriteValue(n);
        if (n > 0) stream.WriteBuffer(data.linked_file_numbers.data(), n * kInt32Bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TKWDBAssociateList::TKWDBAssociateList(TCVBaseHolder* holder, TKWDBList* database)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TKWDBAssociateEntry>, 0, false,
                                   KeywordsCodePageOf(holder), KeywordsLCIDOf(holder), lt_associate_list,
                                   grid_kwdb_associates),
      fpatraoList(database) {}

TKWDBClumpsList::TKWDBClumpsList(TCVBaseHolder* holder)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TCVBaseListObject>, 0, true, KeywordsCodePageOf(holder),
                                   KeywordsLCIDOf(holder), lt_clump_list, grid_kw_Clumps) {}

// ---- database entries ----

TKWDBEntry::TKWDBEntry(TCVBaseDataClass* AParent, bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode), related_clusters(std::make_unique<TMySaveStringList>(false)) {}

TKWDBEntry::~TKWDBEntry() = default;

TKWDBList* TKWDBEntry::Database() const { return dynamic_cast<TKWDBList*>(Parent); }

void TKWDBEntry::MakeAssociates() {
    TKWDBList* database = Database();
    associates = CreateList<TKWDBAssociateList>(database ? database->Patrao : nullptr, database);
}

bool TKWDBEntry::ReadFromStream(TStream& stream, bool) {
    data = TKWDB_entry_fixed{};
    KWDB_file_numbers_1Based.clear();
    KW_freqs_0Based.clear();
    related_clusters->Clear();
    TKWDBList* database = Database();
    const int32_t V = Parent ? Parent->VersionNumber() : TKWDBList::kLeastSavedVersion;
    try {
        MakeAssociates();
        stream.ReadBuffer(&data, sizeof data);
        ReadInt32s(stream, data.n_files, KWDB_file_numbers_1Based);
        if (V >= TKWDBList::kFirstVersionWithRelatedClusters) {
            related_clusters->LoadFromStream(stream);
            if (database) database->fSettings.related_clusters += related_clusters->Count();
        }
        if (V >= TKWDBList::kFirstVersionWithFrequencies)
            ReadInt32s(stream, data.n_files, KW_freqs_0Based);
        else
            KW_freqs_0Based.assign(static_cast<size_t>(data.n_files), 0);
        return associates->ReadFromStream(stream);
    } catch (const std::exception&) {
        return false;
    }
}

bool TKWDBEntry::SaveToStream(TStream& stream, bool) {
    const int32_t V = Parent ? Parent->VersionNumber() : TKWDBList::kLeastSavedVersion;
    const auto n = static_cast<size_t>(std::max(data.n_files, 0));
    // The two arrays carry exactly n_files numbers each.
    if (KWDB_file_numbers_1Based.size() != n || KW_freqs_0Based.size() != n) return false;
    try {
        stream.WriteBuffer(&data, sizeof data);
        if (n > 0) stream.WriteBuffer(KWDB_file_numbers_1Based.data(), static_cast<int64_t>(n) * kInt32Bytes);
        if (V >= TKWDBList::kFirstVersionWithRelatedClusters) related_clusters->SaveToStream(stream);
        if (n > 0 && V >= TKWDBList::kFirstVersionWithFrequencies)
            stream.WriteBuffer(KW_freqs_0Based.data(), static_cast<int64_t>(n) * kInt32Bytes);
        if (!associates) MakeAssociates();
        return associates->SaveToStream(stream);
    } catch (const std::exception&) {
        return false;
    }
}

std::u16string TKWDBEntry::MainWordOnly(bool) {
    const TKWDBList* database = Database();
    return database ? database->BaseWord(data.base_word_entry_number) : std::u16string();
}

int32_t TKWDBEntry::WordLength(bool unicode) { return static_cast<int32_t>(MainWordOnly(unicode).size()); }

// ---- the database ----

TKWDBList::TKWDBList(TCVBaseHolder* holder, TCVStatsList* stats)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TKWDBEntry>, 0, true, KeywordsCodePageOf(holder),
                                   KeywordsLCIDOf(holder), lt_KW_database_list, grid_KWDbase),
      fStatsFileList(stats),
      BaseWords(KeywordsLCIDOf(holder)) {}

// The rows name BaseWords: they go first.
TKWDBList::~TKWDBList() { ClearButNotGridHeadings(); }

void TKWDBList::Init() {
    TCVBaseLemmaMatchCapableList::Init();
    if (fStatsFileList) {
        fStatsFileList->MerelyShowingFiles = true;
        fStatsFileList->SetGridHeadings(KeywordListsHeadings(lt_statistics_list));
    }
    fClumpsList = CreateList<TKWDBClumpsList>(Patrao);
    fShowingAssociatesList = CreateList<TKWDBAssociateList>(Patrao, this);
    fShowingAssociatesList->SetGridHeadings(KeywordListsHeadings(lt_associate_list));
    UpdateSettingsFromTextbuf();
}

void TKWDBList::ClearLists() {
    ClearButNotGridHeadings();
    fShowingAssociatesList->ClearButNotGridHeadings();
    fClumpsList->ClearButNotGridHeadings();
    database_total_text_files = 0;
}

std::u16string TKWDBList::BaseWord(int32_t n) const {
    return n >= 0 && n < BaseWords.Count() ? BaseWords[n] : std::u16string();
}

TKWDB_entry_fixed TKWDBList::KWDBData(int32_t i) const {
    return i >= 0 && i < Count() ? Entry(i)->data : TKWDB_entry_fixed{};
}

const TKWDBEntry* TKWDBList::EntryOfBaseWord(int32_t n) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Entry(i)->data.base_word_entry_number == n) return Entry(i);
    return nullptr;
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
    if (stats.get() == fStatsFileList) fKeptStats = std::move(stats);
}

bool TKWDBList::SaveToStream(TStream& stream) {
    if (!fStatsFileList) return false;
    SetVersionNumber(std::max(VersionNumber(), kLeastSavedVersion));
    fSettings.temp_total_text_files = database_total_text_files;
    try {
        stream.WriteValue<uint8_t>(0);  // reserved
        stream.WriteBuffer(&fSettings, sizeof fSettings);
    } catch (const std::exception&) {
        return false;
    }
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
    database_total_text_files = fSettings.temp_total_text_files;
    fSettings.related_clusters = 0;
    BaseWords.Clear();
    if (!TCVBaseLemmaMatchCapableList::ReadFromStream(stream) || !fStatsFileList->ReadFromStream(stream))
        return false;
    fSettings.show_related_clusters = fSettings.related_clusters > 0;
    SetUnicode(true);
    try {
        BaseWords.LoadFromStream(stream);
    } catch (const std::exception&) {
        return false;
    }
    return BaseWordNumbersValid();
}

// Every row and associate names a word of BaseWords, read last.
bool TKWDBList::BaseWordNumbersValid() const {
    const int32_t words = BaseWords.Count();
    const auto valid = [words](int32_t n) { return n >= 0 && n < words; };
    for (int32_t i = 0; i < Count(); ++i) {
        const TKWDBEntry* e = Entry(i);
        if (!valid(e->data.base_word_entry_number)) return false;
        if (!e->associates) continue;
        for (int32_t j = 0; j < e->associates->Count(); ++j)
            if (!valid(e->associates->Entry(j)->data.parent_base_word_entry_number)) return false;
    }
    return true;
}

}  // namespace cv
