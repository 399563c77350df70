// The favourite languages: the languages the user works with, each a
// language holder the list owns. The library creates the one instance,
// FavouriteLangs, empty when it starts and frees it when it ends; reading and
// saving the favourite-languages file come with the settings.
#pragma once

#include <cstdint>

#include "runtime/lists/wdef_lists.h"
#include "runtime/records/languages_and_locales.h"

namespace cv {

class TFavouriteLangs : public TOwnedHoldersList<TCVDefinedLanguageHolder> {
public:
    // Holders created by the list carry this version.
    static constexpr int32_t kHolderVersion = 8;

    // -1 for none; 0 when created. Set without a range test.
    int32_t CurrentLangNum() const { return fCurrentNum; }
    void SetCurrentLangNum(int32_t num) { fCurrentNum = num; }

    // Frees every holder, empties CustomSortStrings, no current language.
    void Clear() override;

private:
    int32_t fCurrentNum = 0;
};

extern TFavouriteLangs* FavouriteLangs;

// Start: FavouriteLangs created empty. Stop: freed with its holders.
void CV_and_Aligner_favourite_lang_unit_initialization();
void CV_and_Aligner_favourite_lang_unit_finalization();

}  // namespace cv
