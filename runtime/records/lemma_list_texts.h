// The names and file-type texts of lemma, match, stop and relation lists.
#pragma once

#include <cstdint>
#include <string>

namespace cv {

enum TLemmaMatchStopOptions : uint8_t { as_lemma, as_match, as_stop, as_relation };
inline constexpr int kLemmaMatchStopOptionCount = 4;
static_assert(as_relation == kLemmaMatchStopOptionCount - 1);

// Filled from the message table at start-up, emptied at shut-down:
// "lemmas", "match list", "stop list", "relation list" ...
extern std::u16string LemmaMatchStopnames_of_processes[kLemmaMatchStopOptionCount];
// ... and "lemmas file %s", "match list file %s", "stop list file %s",
// "relation list file %s".
extern std::u16string LemmaMatchStopFiles[kLemmaMatchStopOptionCount];

// The option's row of LemmaMatchStopFiles with the name filled in; empty for
// a value outside the enumeration.
std::u16string LemmaMatchStopFileTypeStr(TLemmaMatchStopOptions option, const std::u16string& name);

void lemma_list_texts_initialization();
void lemma_list_texts_finalization();

}  // namespace cv
