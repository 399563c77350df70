/*
 * Creates and frees the exports' working objects: the three tag objects, one holder slot per
 * result kind, the four search-item lists, each tool's list of files to process and the names of
 * the files the runs read. Each Create*Holder routine makes any missing tag objects, frees the
 * slot's previous holder, builds the new holder with raw pointers to the current tag objects, and
 * passes it to Hold along with shared references to those objects. Those references keep the tag
 * objects alive while the holder lives, even after FreeTagHandlers. TContextAndExclusionOfTheWords
 * changes two flags of the saved dadezidance settings for its lifetime and puts them back when
 * destroyed.
 */
#include "api/CV_General_API_holders.h"

#include <exception>

#include "api/api_boundary.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/myTagSwapLists.h"
#include "corpus/results/ToolPagesU.h"
#include "dadezidance/kwicker_base_holder.h"
#include "keywords/keywords_base.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/list_types.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/records/wdef.h"
#include "runtime/search/search_items.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {

// Shared pointers, so that each holder slot can keep its own reference; resetting one of these
// globals drops only the exports' reference.
std::shared_ptr<TTagsToTranslateList> APITagsToTranslate;
std::shared_ptr<TKwickerTextTagHandler> APIKwickerTextTagHandler;
std::shared_ptr<TTextTagHandler> APITextTagHandler;
TAPIHolderSlot<T_WholeWordlistHolder> APIWordlistHolder;
TAPIHolderSlot<T_WholeKwickerHolder> APIDadezidanceHolder;
TAPIHolderSlot<T_WholeKeywordsHolder> APIKeywordsHolder;
// Indexed by TAPISearchItemKind and filled one kind at a time by SetupSearchItems; a slot stays
// null until that kind is set up.
std::unique_ptr<TBaseSearchItems> APISearchItems[kAPISearchItemKinds];
// Indexed by the tool_type value that current_tool_var holds, 0 to 21.
std::unique_ptr<TCVFileDetails> APIFilesToProcess[kAPIToolSlots];
// Indexed by TAPIWordListRead: study, reference, whole-list-collocates.
std::u16string APIWordListsRead[kAPIWordListReadRoles];
std::u16string APISearchWordFileRead;
std::u16string APISettingsFileRead;

namespace {

// Reads the current text settings into a zero-initialised record; each call reads them afresh.
textsett_rec32 CurrentTextSettings() {
    textsett_rec32 settings{};
    GetTextSettings(settings);
    return settings;
}

// Frees the holder of a slot; an error is logged under the routine's name.
template <class Holder>
bool FreedHolder(TAPIHolderSlot<Holder>& slot, const char* routine) noexcept {
    // Answers true once Reset has run; the catch branch logs under the given routine name and
    // answers false.
    try {
        slot.Reset();
        return true;
    } catch (...) {
        ApiExceptionCaught(routine);
        return false;
    }
}

template <class Items>
std::unique_ptr<TBaseSearchItems> MadeSearchItems(const TIgnore_tag_type& ignore_tags, uint32_t lcid) {
    // Every list kind is constructed with the same three arguments: the ignore tags, the language
    // id and true.
    return std::make_unique<Items>(ignore_tags, lcid, true);
}

}  // namespace

void CreateTagHandlers() {
    // Each object is made only when it is missing, so an existing one keeps the language id and
    // code page of the settings current when it was made.
    if (!APITagsToTranslate) {
        const textsett_rec32 settings = CurrentTextSettings();
        APITagsToTranslate = std::make_shared<TTagsToTranslateList>(settings.language_info.lcid,
                                                                    settings.language_info.win_codepage);
    }
    if (!APIKwickerTextTagHandler) {
        const textsett_rec32 settings = CurrentTextSettings();
        APIKwickerTextTagHandler = std::make_shared<TKwickerTextTagHandler>(settings.language_info.lcid,
                                                                            settings.language_info.win_codepage);
    }
    if (!APITextTagHandler) {
        const textsett_rec32 settings = CurrentTextSettings();
        APITextTagHandler =
            std::make_shared<TTextTagHandler>(settings.language_info.lcid, settings.language_info.win_codepage);
    }
}

void FreeTagHandlers() {
    // Holders already in slots keep their own references, so an object in use by a live holder is
    // not destroyed here.
    APITagsToTranslate.reset();
    APIKwickerTextTagHandler.reset();
    APITextTagHandler.reset();
}

bool FreeWordlistHolder() { return FreedHolder(APIWordlistHolder, "FreeWordlistHolder"); }
bool FreeDadezidanceHolder() { return FreedHolder(APIDadezidanceHolder, "FreeDadezidanceHolder"); }
bool FreeKeywordsHolder() { return FreedHolder(APIKeywordsHolder, "FreeKeywordsHolder"); }

bool CreateWordlistHolder(bool for_an_index, bool using_stoplist, bool using_lemmalist) {
    try {
        CreateTagHandlers();
        // The previous holder is freed before the new one is built; when freeing fails, no holder
        // is made and the answer is false.
        if (!FreeWordlistHolder()) return false;
        // for_an_index picks lt_wordlist_index_list over lt_word_list; the holder gets raw
        // pointers to the plain handler and the translations.
        auto holder = std::make_unique<T_WholeWordlistHolder>(
            for_an_index ? lt_wordlist_index_list : lt_word_list, nullptr, nullptr, nullptr, using_stoplist,
            using_lemmalist, APITextTagHandler.get(), APITagsToTranslate.get());
        // The slot stores the shared references beside the holder, which keeps the objects behind
        // those raw pointers alive as long as the holder.
        APIWordlistHolder.Hold(std::move(holder), APITagsToTranslate, APITextTagHandler);
        return true;
    } catch (...) {
        // The free above has already run, so a throw while building leaves the slot empty.
        ApiExceptionCaught("CreateWordlistHolder");
        return false;
    }
}

bool CreateDadezidanceHolder() {
    try {
        CreateTagHandlers();
        // All four kinds are set up before the holder is built; lists that already exist are kept
        // unchanged.
        for (uint8_t kind = 0; kind < kAPISearchItemKinds; ++kind) SetupSearchItems(kind);
        if (!FreeDadezidanceHolder()) return false;
        // The stop and lemma arguments are whether those lists are loaded at this moment, not
        // whether the tool wants them.
        auto holder = std::make_unique<T_WholeKwickerHolder>(
            lt_dadezidance_list, nullptr, nullptr, nullptr, Global_stopLemmaMatchLoaded[as_stop],
            Global_stopLemmaMatchLoaded[as_lemma], APIKwickerTextTagHandler.get(), APITagsToTranslate.get());
        // The slot keeps the dadezidance handler through a TTextTagHandler pointer, which requires
        // that TKwickerTextTagHandler converts to it.
        APIDadezidanceHolder.Hold(std::move(holder), APITagsToTranslate, APIKwickerTextTagHandler);
        return true;
    } catch (...) {
        ApiExceptionCaught("CreateDadezidanceHolder");
        return false;
    }
}

bool CreateKeywordsHolder() {
    try {
        CreateTagHandlers();
        if (!FreeKeywordsHolder()) return false;
        // Both list flags are fixed at false, whatever the settings say.
        auto holder = std::make_unique<T_WholeKeywordsHolder>(lt_keyword_list, nullptr, nullptr, nullptr, false,
                                                              false, APITextTagHandler.get(),
                                                              APITagsToTranslate.get());
        APIKeywordsHolder.Hold(std::move(holder), APITagsToTranslate, APITextTagHandler);
        return true;
    } catch (...) {
        ApiExceptionCaught("CreateKeywordsHolder");
        return false;
    }
}

bool SetupSearchItems(uint8_t kind) {
    // A kind outside 0..3, or one already made, returns at once, so the answer is true on every
    // path.
    if (!IsSearchItemKind(kind) || APISearchItems[kind]) return true;
    const textsett_rec32 settings = CurrentTextSettings();
    const TIgnore_tag_type ignore_tags = settings.ignore_tags;
    const uint32_t lcid = settings.language_info.lcid;
    using TMake = std::unique_ptr<TBaseSearchItems> (*)(const TIgnore_tag_type&, uint32_t);
    // The table follows the enum order: kind 2 (sik_exclusion_words) runs kMake[2] and builds a
    // TExclusionWordItems.
    static constexpr TMake kMake[kAPISearchItemKinds] = {
        &MadeSearchItems<TSearchWordItems>, &MadeSearchItems<TTagContextWordItems>,
        &MadeSearchItems<TExclusionWordItems>, &MadeSearchItems<TContextWordItems>};
    APISearchItems[kind] = kMake[kind](ignore_tags, lcid);
    return true;
}

TBaseSearchItems* SearchItemsOf(uint8_t kind) {
    return IsSearchItemKind(kind) ? APISearchItems[kind].get() : nullptr;
}
TSearchWordItems* APISearchWords() {
    // The static_cast relies on kMake building TSearchWordItems for this kind; the result is null
    // until that kind is set up.
    return static_cast<TSearchWordItems*>(APISearchItems[sik_search_words].get());
}
TTagContextWordItems* APITagContextWords() {
    return static_cast<TTagContextWordItems*>(APISearchItems[sik_tag_context_words].get());
}
TExclusionWordItems* APIExclusionWords() {
    return static_cast<TExclusionWordItems*>(APISearchItems[sik_exclusion_words].get());
}
TContextWordItems* APIContextWords() {
    return static_cast<TContextWordItems*>(APISearchItems[sik_context_words].get());
}

TContextAndExclusionOfTheWords::TContextAndExclusionOfTheWords() {
    // Records the user's two flags before changing them, so the destructor can restore them.
    TConcSettingsRec32 settings;
    GetConcSaveRec(settings);
    with_context_ = static_cast<bool>(settings.with_context);
    with_exclusion_ = static_cast<bool>(settings.with_exclusion);
    // A null list or an empty one does not turn a flag on. Example: with_context false and three
    // context words gives true; with no context words it stays false.
    const auto given = [](const TBaseSearchItems* words) { return words != nullptr && words->Count() > 0; };
    settings.with_context = with_context_ || given(APIContextWords());
    settings.with_exclusion = with_exclusion_ || given(APIExclusionWords());
    SetConcSaveRec(settings);
}

TContextAndExclusionOfTheWords::~TContextAndExclusionOfTheWords() {
    // Re-reads the settings so any other field changed during the run is kept; only the two flags
    // go back to the recorded values.
    TConcSettingsRec32 settings;
    GetConcSaveRec(settings);
    settings.with_context = with_context_;
    settings.with_exclusion = with_exclusion_;
    SetConcSaveRec(settings);
}

TCVFileDetails* CurrentFilesToProcess() {
    // A current_tool_var of 22 or more gives nullptr instead of indexing past the array.
    const auto tool = static_cast<uint8_t>(current_tool_var);
    return tool < kAPIToolSlots ? APIFilesToProcess[tool].get() : nullptr;
}

void NoteChosenTextsAndPostDone(TCVFileDetails& files) {
    std::u16string why;
    try {
        // Only a true answer posts kShellEventChosenTextsSaved; a false answer or a thrown error
        // ends in a notice naming the temporary file and the reason.
        if (files.SavedToTempFile()) {
            PostToShell(kShellEventChosenTextsSaved);
            return;
        }
        why = u"not written";
    } catch (...) {
        why = ExceptionText(std::current_exception());
    }
    PostNoticeToShell(u"texts of the run not noted in " + files.TempFilename() + u": " + why);
}

void LoadWantedLists(std::span<const TLemmaMatchStopOptions> kinds) {
    for (const TLemmaMatchStopOptions kind : kinds) {
        // Skips a kind the current tool does not want or one already loaded; with no
        // OneToolWindowList, nothing is loaded.
        if (!GetLemmaMatchStopWanted(current_tool_var, kind) || Global_stopLemmaMatchLoaded[kind]) continue;
        if (OneToolWindowList != nullptr) OneToolWindowList->LoadLemmaMatchStopListForTool(kind);
    }
}

void RefreshTags(TTextTagHandler* handler, TTagsToTranslateList* translations) {
    UpdateTagListsFromSettings(handler, translations);
    // The language id is set after the tag lists are updated; a null handler skips this step.
    if (handler != nullptr) handler->fLCID = CurrentTextSettings().language_info.lcid;
}

void ResetEngineHolders() {
    // The holders go first, so their references to the tag objects are dropped before
    // FreeTagHandlers drops the exports' references. APISettingsFileRead is not cleared here.
    APIKeywordsHolder.Reset();
    APIWordlistHolder.Reset();
    APIDadezidanceHolder.Reset();
    FreeTagHandlers();
    for (auto& list : APISearchItems) list.reset();
    for (auto& list : APIFilesToProcess) list.reset();
    for (auto& name : APIWordListsRead) name.clear();
    APISearchWordFileRead.clear();
}

}  // namespace cv
