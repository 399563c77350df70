// Helpers the word-list family's lists share.
#include "wordlists/lists/ListRows.h"

#include <algorithm>

#include "runtime/lists/Useful_Classes.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

void DeleteRowAt(TCVBaseDataClass& list, int32_t index) {
    if (index < 0 || index >= list.fCount) return;
    TCVBaseListObject*& slot = list.CurrentList[static_cast<size_t>(index)];
    if (slot) {
        delete slot;
        slot = nullptr;
    }
}

int32_t CompareReversedTexts(TCVBaseDataClass& list, std::u16string a, std::u16string b) {
    std::reverse(a.begin(), a.end());
    std::reverse(b.begin(), b.end());
    if (list.fOperatingInUnicode) return list.comparefunct(list.fLCID, a.c_str(), b.c_str());
    return ComparePWidechar(list.fLCID, a.c_str(), b.c_str());
}

std::u16string ProgressLanguageName() {
    std::u16string language = TextSettingsLanguageName();
    if (language.size() > 51) language.resize(51);
    return language;
}

}  // namespace cv
