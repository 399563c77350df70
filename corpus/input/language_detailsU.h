// The languages of the locales the platform knows, one entry per language
// name, built once when the unit starts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/Objects.h"
#include "platform/win/WinTypes.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/records/text_settings_records.h"

namespace cv {

using TArrayOfLCID = std::vector<LCID>;

class TAllInstalledLanguages : public TObject {
public:
    // Loads the languages of the platform's locale list; writes the names it
    // finds to the debug log when that is on.
    TAllInstalledLanguages();

    int32_t AllLanguagesCount() const { return ListOfAllNames->Count(); }
    // Removes the entry named by the record's nome, freeing its holder;
    // nothing happens when no entry has that name.
    void RemoveFromAvailable(const fixed_lang_details_rec32& language);

    // Every identifier of the locale list, in its order, duplicates of a
    // language included.
    TArrayOfLCID all_LCIDS;
    // One entry per distinct short language name, each with a
    // TMyLangRecHolder; sorted.
    std::unique_ptr<TListOfAllNamesStringlist> ListOfAllNames;
    bool Modificado = false;
};

// The one instance while the unit is started; null otherwise.
extern TAllInstalledLanguages* AllInstalledLanguages;

// Start-up creates AllInstalledLanguages; shut-down logs
// "quit language_detailsU, " when the debug log is on and frees it.
void language_detailsU_initialization();
void language_detailsU_finalization();

}  // namespace cv
