/*
 * Builds the single list of languages of the platform's locales. The constructor walks the system
 * locale list and keeps one entry per shortened English language name, each with a holder record,
 * in a sorted name list. It also records every locale identifier. RemoveFromAvailable later
 * deletes entries by name. Initialization replaces any earlier instance; finalization frees it and
 * sets the pointer back to null.
 */
#include "corpus/input/language_detailsU.h"

#include <string>
#include <unordered_set>

#include "platform/vcl/StoredFields.h"
#include "platform/win/Locale.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/records/wdef_utils.h"

namespace cv {

TAllInstalledLanguages* AllInstalledLanguages = nullptr;

TAllInstalledLanguages::TAllInstalledLanguages() : ListOfAllNames(std::make_unique<TListOfAllNamesStringlist>()) {
    if (keeping_log) AddToLogFile(u"system languages: ");
    const LCID user_default = GetUserDefaultLCID();
    std::unordered_set<std::u16string> names;
    for (const LCID locale : SystemLocaleList()) {
        std::u16string name = ShortenedSysLanguageName(EnglishLanguageNameFromLCID(locale));
        // insert().second is false for a name already seen, so later locales of the same language
        // add no entry but are still appended to all_LCIDS.
        if (names.insert(name).second) {
            if (keeping_log) AddToLogFile(u"\t" + name);
            // When the locale shares its primary language with the user's default locale, the
            // record takes the user's default identifier, so the user's own variant stands for
            // that language.
            const TMyLangRec rec{name, SamePrimaryLanguage(user_default, locale) ? user_default : locale,
                                 IsValidLocale(locale, LCID_INSTALLED)};
            ListOfAllNames->AddObject(std::move(name), new TMyLangRecHolder(rec));
        }
        all_LCIDS.push_back(locale);
    }
    ListOfAllNames->Sort();
    Modificado = false;
}

void TAllInstalledLanguages::RemoveFromAvailable(const fixed_lang_details_rec32& language) {
    const int32_t index = ListOfAllNames->IndexOf(FixedWideToString(language.nome));
    if (index >= 0) ListOfAllNames->Delete(index);
}

void language_detailsU_initialization() {
    // Deleting first lets a repeated initialization replace the instance without keeping the old
    // one; deleting null does nothing.
    delete AllInstalledLanguages;
    AllInstalledLanguages = new TAllInstalledLanguages();
}

void language_detailsU_finalization() {
    if (keeping_log) AddToLogFile(u"quit language_detailsU, ");
    delete AllInstalledLanguages;
    AllInstalledLanguages = nullptr;
}

}  // namespace cv
