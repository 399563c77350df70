// The favourite languages: the languages the user works with, each a
// language holder the list owns. The library creates the one instance,
// FavouriteLangs, empty when it starts and frees it when it ends. The list is
// read from and saved to the favourite-languages file, an ini file with one
// section per language: "Custom Language N" (N from 1, in list order) for a
// custom language, the language's own name for any other that can name a
// section (one a custom section holds otherwise).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/lists/wdef_lists.h"
#include "runtime/files/inifileU2.h"
#include "runtime/records/languages_and_locales.h"

namespace cv {

class TFavouriteLangs : public TOwnedHoldersList<TCVDefinedLanguageHolder> {
public:
    // Holders created by the list carry this version.
    static constexpr int32_t kHolderVersion = 8;

    // -1 for none; 0 when created. Set without a range test.
    int32_t CurrentLangNum() const { return fCurrentNum; }
    void SetCurrentLangNum(int32_t num) { fCurrentNum = num; }

    // The names of all languages in list order, joined by tabs.
    std::u16string NamesOfAllLanguages() const;

    // Wraps a copy of the record in a new holder and appends it; its index.
    // A name holding a line break cannot be kept in the file: refused, -1,
    // and the host is told (kShellEventNotice).
    int32_t Add(const fixed_lang_details_rec32& rec);
    // A name that can stand as a section's name in the file: no "[", "]" or
    // "=", no character below 32, and no blank at either end; not empty.
    static bool NamesASection(std::u16string_view name);
    // Frees every holder, empties CustomSortStrings, no current language.
    void Clear() override;
    // Frees the holder at the index (nothing for an index outside the list);
    // no current language.
    void Delete(int32_t index);
    // A copy of the record; all zero for an index outside the list.
    fixed_lang_details_rec32 GetLangDetails(int32_t index) const;
    // lang_nao_instalada for an index outside the list.
    Tlang_preference_type GetLangPreference(int32_t index) const;
    // The first language of that name (letters a to z in either case); -1.
    int32_t IndexOf(std::u16string_view name) const;
    int32_t IndexOfLCID(uint32_t lcid) const;
    // The first language with the locale becomes current; else unchanged.
    void MatchCurrentLangNumToLCID(uint32_t lcid);
    // The first language marked lang_a_preferida becomes current; -1 when none.
    void SetCurrentNumToPreferred();
    // Adds the record unless a language of its name is there already.
    void AddToFavourites(const fixed_lang_details_rec32& rec);
    // Deletes the language of the record's name, if any.
    void RemoveFromFavourites(const fixed_lang_details_rec32& rec);

    // Replaces the list by the languages of the file: every "Custom Language
    // N" section it holds (N = 1, 2, ... in number order), then the sections
    // named in section_names, in order; a name already in the list is
    // skipped. Then sorted by name (letters a to z in either case); the last
    // language read marked lang_a_preferida is current, at its sorted
    // position (-1 when none). A missing file changes nothing.
    void ReadAllFavouritesFromFile(const std::u16string& file_name, const TStrings& section_names);
    // Writes every language to the file through a temporary file, so that a
    // failed save leaves the old file; false (or an error) then. A language
    // that is not custom but whose name cannot name a section
    // (NamesASection) goes to a "Custom Language N" section like a custom
    // one, and reads back as custom.
    bool SaveAllFavouritesToFile(const std::u16string& file_name) const;
    // One language: false when the file has no such section (rec untouched).
    static bool ReadALanguageSection(std::u16string_view section, const TMyMemIniFile& ini,
                                     fixed_lang_details_rec32& rec);
    static bool WriteALanguageSection(std::u16string_view section, TMyMemIniFile& ini,
                                      const fixed_lang_details_rec32& rec);

private:
    int32_t fCurrentNum = 0;
};

extern TFavouriteLangs* FavouriteLangs;

// Start: FavouriteLangs created empty. Stop: freed with its holders.
void CV_and_Aligner_favourite_lang_unit_initialization();
void CV_and_Aligner_favourite_lang_unit_finalization();

}  // namespace cv
