/*
 * Holds the display names and file-type format texts of the four list options, read from messages
 * at start-up and emptied at shut-down; LemmaMatchStopFileTypeStr formats one option's text with a
 * name.
 */
#include "runtime/records/lemma_list_texts.h"

#include "platform/vcl/Format.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/records/runtime_startup.h"

namespace cv {

std::u16string LemmaMatchStopnames_of_processes[kLemmaMatchStopOptionCount];
std::u16string LemmaMatchStopFiles[kLemmaMatchStopOptionCount];

namespace {

namespace M = GeneralRuntime2Const;

// Initialization and finalization each act only when Start() or Stop() on this counter returns
// true.
TUnitStartCounter start_counter;

}  // namespace

std::u16string LemmaMatchStopFileTypeStr(TLemmaMatchStopOptions option, const std::u16string& name) {
    // The enumeration is one unsigned byte, so only the upper bound needs checking.
    if (option >= kLemmaMatchStopOptionCount) return {};
    return Format(LemmaMatchStopFiles[option], {name});
}

void lemma_list_texts_initialization() {
    if (!start_counter.Start()) return;
    // Both arrays list messages in enumeration order, as_lemma to as_relation, because index i
    // fills row i.
    const TResStringRec names[] = {M::CVLemmas, M::CVMatchList, M::CVStopList, M::CVRelationList};
    const TResStringRec files[] = {M::CVLemmaFileS, M::CVMatchListFileS, M::CVStopListFileS,
                                   M::CVRelationListFileS};
    for (int i = 0; i < kLemmaMatchStopOptionCount; ++i) {
        LemmaMatchStopnames_of_processes[i] = names[i].str();
        LemmaMatchStopFiles[i] = files[i].str();
    }
}

void lemma_list_texts_finalization() {
    if (!start_counter.Stop()) return;
    for (auto& s : LemmaMatchStopnames_of_processes) s.clear();
    for (auto& s : LemmaMatchStopFiles) s.clear();
}

}  // namespace cv
