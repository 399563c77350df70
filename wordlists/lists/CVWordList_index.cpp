// The word list of an index: loading its types, and the texts of lemmas
// counted through an index.
#include <cmath>
#include <limits>
#include <set>

#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/lemma_list_texts.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "wordlists/index/IndexHandler.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

// Cluster settings and code page are set before any row is added, since AddWord makes its strings
// in the list's mode.
bool TCVWordList::LoadedIndexData(TTypeIndexTree& DataSource, bool use_unicode,
                                  const TWordClusterSettingsRec& AClusterSettings, int32_t aCodepage) {
    fClusterSettings = AClusterSettings;
    SetCodepageAndUnicode(use_unicode, aCodepage);
    // The range starts at the int32 maximum and 0, so the first row added sets both ends.
    cloudData.lowest_frequency = std::numeric_limits<int32_t>::max();
    cloudData.highest_frequency = 0;
    const bool stops = HolderLink && HolderLink->UsingStoplist();
    const TIndexHandler* handler = DataSource.fIndexPai;
    DataSource.ForEachInOrder([&](TIndexTypeRec& rec) {
        MyYieldProcess();
        const std::u16string word = handler ? handler->WordAsString(rec) : rec.w;
        // A stop word gets no row and does not widen the cloud range.
        if (stops && FoundInTheList(current_tool_var, word, as_stop) != nullptr) return;
        AddWord(word, rec.freq, rec.n_texts);
        cloudData.lowest_frequency = std::min(cloudData.lowest_frequency, rec.freq);
        cloudData.highest_frequency = std::max(cloudData.highest_frequency, rec.freq);
    });
    return true;
}

bool TCVWordList::CheckLemmasForConsistency(const std::u16string& anIndexName) {
    // False without a holder link or when the holder already has an index.
    if (!HolderLink || HolderLink->HasIndexHandler()) return false;
    TIndexHandler* index = HolderLink->OpenIndexReadOnly(anIndexName);
    if (!index) return false;
    SetLemma_texts_checked(true);
    for (int32_t row = 0; row < Count(); ++row) {
        if (!EntryHasJoined(row)) continue;
        TWordlistEntry* entry = Entry(row);
        const TJoinlist* joined = entry ? entry->OwnJoinlist() : nullptr;
        if (!joined) continue;
        // The set keeps each text once: a headword in text 3 and a joined form in texts 3 and 5
        // give n_files 2.
        std::set<int32_t> texts;
        auto add_texts_of = [&](const std::u16string& word) {
            auto tokens = index->ListOfAllContextsToAWord(word);
            for (int32_t i = 0; i < tokens->Count(); ++i) texts.insert(tokens->HolderAt(i)->data.data.file_number);
        };
        add_texts_of(entry->MainWordOnly(true));
        for (int32_t i = 0; i < joined->Count(); ++i)
            if (TCVBaseListObject* form = joined->Item(i)) add_texts_of(form->MainWordOnly(true));
        entry->data.n_files = static_cast<int32_t>(texts.size());
        // The dispersion loses its sign; has_dispersion_data is then set for every row handled.
        entry->data.dispersion = std::fabs(entry->data.dispersion);
        has_dispersion_data = true;
    }
    return true;
}

}  // namespace cv
