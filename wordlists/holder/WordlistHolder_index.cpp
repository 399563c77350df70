// The word-list holder's index: its handler, and an index opened for its words.
#include "corpus/results/GridHeadingsU.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {

// The old handler is destroyed before the new one opens. The new handler always replaces it, even
// when it then fails to open, and it reports into this holder's stats list. The result is always
// true.
bool T_WholeWordlistHolder::StartAnIndexHandler(const std::u16string& name, TIndexFileOpeningMode mode) {
    fIndexHandler.reset();
    fIndexHandler = std::make_unique<TIndexHandler>(this, mode, name, fStats.get());
    return true;
}

// Returns null when the index did not open, could not load for queries, or threw while loading.
// The failed handler still stays in fIndexHandler.
TIndexHandler* T_WholeWordlistHolder::OpenIndexReadOnly(const std::u16string& name) {
    StartAnIndexHandler(name, ifom_read_only);
    try {
        if (fIndexHandler->fOk && fIndexHandler->LoadedForQueries()) return fIndexHandler.get();
    } catch (const Exception&) {
    }
    return nullptr;
}

// The words come from the index's type tree. Only after that load succeeds does the holder switch
// to the index list type and take the index's notes and headings. It then sorts alphabetically and
// clears the modified mark.
bool T_WholeWordlistHolder::OpenAnIndexAndLoadWords(const std::u16string& name) {
    StartAnIndexHandler(name, ifom_read_only);
    TIndexHandler& index = *fIndexHandler;
    if (!index.fOk || !index.LoadedForQueries()) return false;
    wordlist_index_settings_rec settings;
    GetWordlistIndexSettings(settings);
    const fixed_lang_details_rec32& language = TextSettings_Language();
    if (!fIndexWords->LoadedIndexData(*index.TypeIndexTree, index.IsUnicode(), settings.cluster_settings,
                                      language.win_codepage))
        return false;
    MainFile.ListType = lt_wordlist_index_list;
    fIndexWords->SetLCID(language.lcid);
    SavedFilename = name;
    MainNotes().Assign(*index.fTypeFileStream->fNotes);
    fIndexWords->GridHeadings()->CopyFrom(*index.fTypeFileStream->fGridHeadings);
    fIndexWords->EnsureAlphabeticalAscendingSort();
    if (fIndexWords->Count() > 1)
        fIndexWords->CompleteResort(fIndexWords->fLCID, -1, 0, fIndexWords->Count() - 1, false);
    fIndexWords->ListModified.Clear();
    return true;
}

}  // namespace cv
