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

// After the base's cell filling of a list whose words stand in columns 1
// and 3: a numeric cell takes the list's NumericalData (with the percentage
// colour when the settings ask for it); a text cell shows the word of column
// 1 or 3, or the category text of set_column or any other set column.
void FillTwoWordListCell(TCVBaseDataClass& list, int32_t col, int32_t row, drawgrid_data_rec& rec, int32_t set_column);

// The language name of the text settings, at most 51 characters, for the
// sort progress message.
std::u16string ProgressLanguageName();

}  // namespace cv
