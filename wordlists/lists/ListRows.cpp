// Helpers the word-list family's lists share.
#include "wordlists/lists/ListRows.h"

#include <algorithm>
#include <cmath>

#include "runtime/lists/Useful_Classes.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

void DeleteRowAt(TCVBaseDataClass& list, int32_t index) {
    // An index outside 0 to fCount-1, or an empty slot, leaves the list untouched.
    if (index < 0 || index >= list.fCount) return;
    TCVBaseListObject*& slot = list.CurrentList[static_cast<size_t>(index)];
    if (slot) {
        delete slot;
        slot = nullptr;
    }
}

// The strings are taken by value, so reversing them does not change the caller's copies; "walking"
// and "talking" are compared as "gniklaw" and "gniklat".
int32_t CompareReversedTexts(TCVBaseDataClass& list, std::u16string a, std::u16string b) {
    std::reverse(a.begin(), a.end());
    std::reverse(b.begin(), b.end());
    if (list.fOperatingInUnicode) return list.comparefunct(list.fLCID, a.c_str(), b.c_str());
    return ComparePWidechar(list.fLCID, a.c_str(), b.c_str());
}

void FillTwoWordListCell(TCVBaseDataClass& list, int32_t col, int32_t row, drawgrid_data_rec& rec, int32_t set_column) {
    // Invalid, edge, out-of-range or empty rows keep whatever the base filled in.
    if (!rec.DataOK || rec.IsEdgeData || row < 0 || row >= list.fCount || !list.CurrentList[static_cast<size_t>(row)])
        return;
    if (rec.GridHeading.numerical) {
        list.FillNumericalCell(col, row, rec);
        return;
    }
    rec.data_type = ddt_string;
    // Text columns other than these keep their base_str unchanged.
    if (col == 1 || col == 3)
        rec.base_str = list.GetCellString(row, col);
    else if (col == set_column || list.IsASetColumnColumn(col))
        rec.base_str = list.GetACategoryString(row, col);
}

std::u16string ProgressLanguageName() {
    std::u16string language = TextSettingsLanguageName();
    if (language.size() > 51) language.resize(51);
    return language;
}

}  // namespace cv
