// Helpers the word-list family's lists share.
#pragma once

#include <cstdint>
#include <string>

#include "corpus/results/work_CV_base.h"

namespace cv {

// Deletes the row at index (when there is one) and clears its slot; the
// list's Remove then takes the slot out.
void DeleteRowAt(TCVBaseDataClass& list, int32_t index);

// Two words compared from their ends: the reversed texts under the list's
// comparison (UTF-16) or the collation of its LCID (8-bit).
int32_t CompareReversedTexts(TCVBaseDataClass& list, std::u16string a, std::u16string b);

// The language name of the text settings, at most 51 characters, for the
// sort progress message.
std::u16string ProgressLanguageName();

}  // namespace cv
