// What the word-list holder asks of the key-words holder when it compares a
// study word list with a reference word list: create a key-words holder of a
// list type, compute the key words into its key-word list, take that list
// over and let the holder go without it.
//
// The key-words engine registers a creator (RegisterKeywordsHolderCreator);
// until one is registered CreateKeywordsHolder answers nil and a comparison
// fails cleanly.
//
// Header only, on purpose: the word-list holder (cv_wordlists) calls these
// services, and the engine that implements them (cv_keywords) needs the word
// lists and the key-word list of cv_wordlists, so neither library can define
// the registry for the other without a link cycle. The creator lives in a
// function-local static of an inline function, one per binary, and both
// libraries are linked into the same binary.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "corpus/results/work_derived.h"
#include "runtime/records/list_types.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef.h"
#include "wordlists/lists/KeyWordList.h"

namespace cv {

class TStrings;
class TTextTagHandler;
class TTagsToTranslateList;

// The key-words holder as the word-list holder sees it.
class TKeywordsHolderServices : public TCorvaneholder {
public:
    using TCorvaneholder::TCorvaneholder;

    // The key-word list (owned). A computation fills its rows, Settings
    // (min_freq among them), wds_considered_for_Dice and DiceCoefficient.
    TCVListPtr<TKeyWordList> fKWList;

    // The key words of each study word-list file against the reference
    // word-list file, into fKWList. zip_failed is set when a zip archive of
    // study lists could not be read. True when every list was read and the run
    // was not stopped.
    virtual bool ComputeKWs(const TStrings& study, const std::u16string& reference, TBatchMode mode,
                            TKWHandlingAmount amount, bool allow_batch_saving, bool min_texts_warning,
                            bool& zip_failed) = 0;

    // Forgets the key-word list without freeing it, so that the holder's
    // destruction leaves it alive: whoever took fKWList.get() before owns it
    // now (and, as its new owner, sets the list's Patrao). After this only the
    // holder's destruction may follow.
    void SetKWsToNil() { (void)fKWList.release(); }
};

// Makes a key-words holder of list type `type` (for a comparison,
// lt_keyword_list) with the base holder's construction arguments.
using TKeywordsHolderCreator = std::function<std::unique_ptr<TKeywordsHolderServices>(
    list_type type, const textsett_rec32& aTextSettings, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
    TOnMainListEntriesKnown aOnMainListEntriesKnown, TOnFileInformation aOnDudFile, bool aUsingStoplist,
    bool aUsingLemmalist, TTextTagHandler* aTextTagHandler, TTagsToTranslateList* aTextTranslateTagHandler)>;

inline TKeywordsHolderCreator& KeywordsHolderCreatorSlot() {
    static TKeywordsHolderCreator creator;
    return creator;
}

// Registers the creator (an empty one: none); answers the one it replaces, so
// that a package's stop or a test can put it back.
inline TKeywordsHolderCreator RegisterKeywordsHolderCreator(TKeywordsHolderCreator creator) {
    return std::exchange(KeywordsHolderCreatorSlot(), std::move(creator));
}

// A new key-words holder from the registered creator; nil when none is registered.
inline std::unique_ptr<TKeywordsHolderServices> CreateKeywordsHolder(
    list_type type, const textsett_rec32& aTextSettings, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
    TOnMainListEntriesKnown aOnMainListEntriesKnown, TOnFileInformation aOnDudFile, bool aUsingStoplist,
    bool aUsingLemmalist, TTextTagHandler* aTextTagHandler, TTagsToTranslateList* aTextTranslateTagHandler) {
    const TKeywordsHolderCreator& creator = KeywordsHolderCreatorSlot();
    if (!creator) return nullptr;
    return creator(type, aTextSettings, std::move(aOnGetCentreOfMainForm), std::move(aOnMainListEntriesKnown),
                   std::move(aOnDudFile), aUsingStoplist, aUsingLemmalist, aTextTagHandler, aTextTranslateTagHandler);
}

}  // namespace cv
