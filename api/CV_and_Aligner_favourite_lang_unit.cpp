#include "api/CV_and_Aligner_favourite_lang_unit.h"

#include "corpus/input/corv_minimal.h"

namespace cv {

TFavouriteLangs* FavouriteLangs = nullptr;

void TFavouriteLangs::Clear() {
    TOwnedHoldersList<TCVDefinedLanguageHolder>::Clear();
    if (CustomSortStrings != nullptr) CustomSortStrings->Clear();
    fCurrentNum = -1;
}

void CV_and_Aligner_favourite_lang_unit_initialization() {
    delete FavouriteLangs;
    FavouriteLangs = new TFavouriteLangs();
}

void CV_and_Aligner_favourite_lang_unit_finalization() {
    delete FavouriteLangs;
    FavouriteLangs = nullptr;
}

}  // namespace cv
