// The working objects behind the exports: one results holder of each kind,
// the tag objects the holders are given, the per-tool lists of files to
// process and the four search-item lists; the routines that create and free
// them and the two preparation steps the Compute exports share.
//
// Everything runs on the caller's thread; nothing here is locked.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "api/CV_General_API_non_export_stuff.h"
#include "runtime/records/lemma_list_texts.h"

namespace cv {

class T_WholeWordlistHolder;
class T_WholeKwickerHolder;
class T_WholeKeywordsHolder;
class TTagsToTranslateList;
class TTextTagHandler;
class TKwickerTextTagHandler;
class TBaseSearchItems;
class TSearchWordItems;
class TTagContextWordItems;
class TExclusionWordItems;
class TContextWordItems;
class TCVFileDetails;

// ---- tag objects ----
// Shared with every holder made while they were current: FreeTagHandlers
// drops the exports' references, a live holder keeps its own.
extern std::shared_ptr<TTagsToTranslateList> APITagsToTranslate;
extern std::shared_ptr<TKwickerTextTagHandler> APIKwickerTextTagHandler;
extern std::shared_ptr<TTextTagHandler> APITextTagHandler;

// Creates whichever of the three is missing, with the language id and
// Windows code page of the current text settings.
void CreateTagHandlers();
// Drops the translations, the dadezidance handler, the plain handler.
void FreeTagHandlers();

// ---- holders ----
// A holder with the tag objects it was given; the holder goes first.
template <class Holder>
class TAPIHolderSlot {
public:
    TAPIHolderSlot() = default;
    TAPIHolderSlot(const TAPIHolderSlot&) = delete;
    TAPIHolderSlot& operator=(const TAPIHolderSlot&) = delete;
    ~TAPIHolderSlot() { Reset(); }

    Holder* get() const { return holder_.get(); }
    Holder* operator->() const { return holder_.get(); }
    explicit operator bool() const { return holder_ != nullptr; }
    // The tag objects the holder was made with.
    TTagsToTranslateList* TagsToTranslate() const { return tags_to_translate_.get(); }
    TTextTagHandler* TagHandler() const { return tag_handler_.get(); }

    // The holder is stored only once made; the tag objects stay beside it.
    void Hold(std::unique_ptr<Holder> holder, std::shared_ptr<TTagsToTranslateList> translations,
              std::shared_ptr<TTextTagHandler> handler) {
        Reset();
        tags_to_translate_ = std::move(translations);
        tag_handler_ = std::move(handler);
        holder_ = std::move(holder);
    }
    // Frees the holder, then drops its references to the tag objects.
    void Reset() noexcept {
        holder_.reset();
        tag_handler_.reset();
        tags_to_translate_.reset();
    }

private:
    std::shared_ptr<TTagsToTranslateList> tags_to_translate_;
    std::shared_ptr<TTextTagHandler> tag_handler_;
    std::unique_ptr<Holder> holder_;
};

extern TAPIHolderSlot<T_WholeWordlistHolder> APIWordlistHolder;
extern TAPIHolderSlot<T_WholeKwickerHolder> APIDadezidanceHolder;
extern TAPIHolderSlot<T_WholeKeywordsHolder> APIKeywordsHolder;

// Each frees the holder of its kind when there is one; false when freeing
// raised an error (caught and logged), the slot empty either way.
bool FreeWordlistHolder();
bool FreeDadezidanceHolder();
bool FreeKeywordsHolder();
// Make the tag objects, free the previous holder of the kind and make the
// new one; any error is caught, logged and answered false, the slot then
// empty. The dadezidance holder first makes the four search-item lists that
// are still missing. Creating a holder clears panic_mode.
bool CreateWordlistHolder(bool for_an_index, bool using_stoplist, bool using_lemmalist);
bool CreateDadezidanceHolder();
// A key-word result (lt_keyword_list) with the plain tag handler.
bool CreateKeywordsHolder();

// ---- search items ----
inline constexpr int kAPISearchItemKinds = 4;
enum TAPISearchItemKind : uint8_t {
    sik_search_words,       // TSearchWordItems
    sik_tag_context_words,  // TTagContextWordItems
    sik_exclusion_words,    // TExclusionWordItems
    sik_context_words,      // TContextWordItems
};
// Never freed while the library runs; each keeps the ignore-tag and
// language settings it was made with.
extern std::unique_ptr<TBaseSearchItems> APISearchItems[kAPISearchItemKinds];

// The low byte of a kind argument (256 is kind 0).
inline uint8_t SearchItemKindOf(int32_t kind) { return static_cast<uint8_t>(kind & 0xFF); }
inline bool IsSearchItemKind(uint8_t kind) { return kind < kAPISearchItemKinds; }
// Makes the list of the kind from the current text settings when missing;
// a kind outside 0..3 does nothing. Always true.
bool SetupSearchItems(uint8_t kind);
// The list of the kind, nullptr when missing or the kind is out of range.
TBaseSearchItems* SearchItemsOf(uint8_t kind);
TSearchWordItems* APISearchWords();
TTagContextWordItems* APITagContextWords();
TExclusionWordItems* APIExclusionWords();
TContextWordItems* APIContextWords();

// Held over a dadezidance run of the exports, from before its holder is
// made: the dadezidance settings' context test is on while context words
// are set up and added, and the exclusion test while exclusion words are,
// as a user ticks the option; the settings have the two as they were again
// when the run ends (its holder keeps those of the run).
class TContextAndExclusionOfTheWords {
public:
    TContextAndExclusionOfTheWords();
    ~TContextAndExclusionOfTheWords();
    TContextAndExclusionOfTheWords(const TContextAndExclusionOfTheWords&) = delete;
    TContextAndExclusionOfTheWords& operator=(const TContextAndExclusionOfTheWords&) = delete;

private:
    bool with_context_ = false;
    bool with_exclusion_ = false;
};

// ---- files to process ----
// One list per tool_type, each made by the first file added while its tool
// is current.
extern std::unique_ptr<TCVFileDetails> APIFilesToProcess[kAPIToolSlots];
// The current tool's list; nullptr when it has none.
TCVFileDetails* CurrentFilesToProcess();

// ---- word lists read ----
// The saved word lists the runs read, by role (the last of each): no save
// goes over one. Empty when none was read.
enum TAPIWordListRead : uint8_t { wlr_study, wlr_reference, wlr_whole_list_collocates };
inline constexpr int kAPIWordListReadRoles = 3;
extern std::u16string APIWordListsRead[kAPIWordListReadRoles];
// The search-word file last loaded (LoadSearchWordsFromFile) and the
// settings file read when the host set up: no save goes over either. Empty
// when none was read.
extern std::u16string APISearchWordFileRead;
extern std::u16string APISettingsFileRead;

// After a computation that succeeded: the texts of the run noted in the
// tool's temporary file, then the completion code 561 posted to the shell
// window. A file that cannot be written costs only the code: the reason goes
// to the host as a notice (kShellEventNotice) and the result stands.
void NoteChosenTextsAndPostDone(TCVFileDetails& files);

// ---- preparation steps of the Compute exports ----
// The lists a word-list, index or collocate computation loads, in order.
inline constexpr TLemmaMatchStopOptions kAllLemmaMatchStopLists[] = {as_lemma, as_match, as_stop, as_relation};
// The list a dadezidance or key-words computation loads.
inline constexpr TLemmaMatchStopOptions kStopListOnly[] = {as_stop};
// Loads each of those lists the current tool wants and that is not loaded yet.
void LoadWantedLists(std::span<const TLemmaMatchStopOptions> kinds);
// Reloads the tag lists the settings mark as changed and sets the handler's
// language id to the current text settings' one. Either pointer may be null.
void RefreshTags(TTextTagHandler* handler, TTagsToTranslateList* translations);

// Frees every holder, the tag objects, the search-item lists and every
// tool's list of files to process: the state of a library just loaded.
void ResetEngineHolders();

}  // namespace cv
