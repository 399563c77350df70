/*
 * Keeps the favourite languages as a list of owned holders and moves them to and from an ini file.
 * Reading takes the numbered custom sections first, then the named sections the caller lists,
 * skipping names already present. It then sorts by case-folded name and makes the last preferred
 * language read the current one. Saving writes each language to its own section or to a numbered
 * custom section, and replaces the file through a temporary one. A record refers to its custom
 * sort string by a number counted from 1 into CustomSortStrings, and the current index drops to -1
 * whenever holders are cleared or deleted.
 */
#include "api/CV_and_Aligner_favourite_lang_unit.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "corpus/input/corv_minimal.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/StoredFields.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/my_string_functions_display.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/strings/my_string_functions_readable.h"

namespace cv {

TFavouriteLangs* FavouriteLangs = nullptr;

namespace {

constexpr std::u16string_view kCustomSection = u"Custom Language ";
// Indexed by Tlang_preference_type: the text at a preference's value is what the file holds for
// it, so reordering this table changes how existing files read.
constexpr std::u16string_view kPreferenceTexts[] = {u"language not installed in system", u"available language",
                                                    u"alternative language", u"main language"};

// Only a to z are folded; every other character is compared as its raw code unit.
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

int CompareAsciiNoCase(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter sorts first: "Eng" against "english"
    // matches for three units, then gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::u16string NameOf(const fixed_lang_details_rec32& rec) { return FixedWideToString(rec.nome); }

// The comparison handed to Sort; both pointers are holders of this list.
int CompareLangNames(void* a, void* b) {
    return CompareAsciiNoCase(NameOf(static_cast<TCVDefinedLanguageHolder*>(a)->data),
                              NameOf(static_cast<TCVDefinedLanguageHolder*>(b)->data));
}

// For example, 3 gives "Custom Language 3".
std::u16string CustomSectionName(int32_t n) { return std::u16string(kCustomSection) + IntToStr(n); }

// The numbers of the file's "Custom Language N" sections, ascending.
std::vector<int32_t> CustomSectionNumbers(const TMyMemIniFile& ini) {
    TStringList sections;
    ini.ReadSections(sections);
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < sections.Count(); ++i) {
        const std::u16string& name = sections[i];
        // The prefix is matched without case and must be followed by at least one character.
        if (name.size() <= kCustomSection.size() || CompareAsciiNoCase(name.substr(0, kCustomSection.size()), kCustomSection) != 0)
            continue;
        const std::u16string digits = name.substr(kCustomSection.size());
        // "Custom Language 2b" or "Custom Language -1" fail this test and are skipped.
        if (!std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            continue;
        const int32_t n = StrToIntDef(digits, 0);
        // "Custom Language 0" and "Custom Language 00" give 0 and are skipped.
        if (n > 0) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    // "Custom Language 2" and "Custom Language 02" both give 2, kept once. The section is later
    // looked up under the name CustomSectionName builds.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

}  // namespace

std::u16string TFavouriteLangs::NamesOfAllLanguages() const {
    std::u16string names;
    for (int32_t i = 0; i < Count(); ++i) names = AddWithTab(names, NameOf(HolderAt(i)->data));
    return names;
}

int32_t TFavouriteLangs::Add(const fixed_lang_details_rec32& rec) {
    const std::u16string name = NameOf(rec);
    if (name.find_first_of(u"\r\n") != std::u16string::npos) {
        PostNoticeToShell(u"language not kept: its name holds a line break: " + Trim(name));
        return -1;
    }
    // The line-break test runs before the holder is made, so a refused record allocates nothing
    // and leaves the list unchanged.
    return TList::Add(new TCVDefinedLanguageHolder(rec, kHolderVersion));
}

bool TFavouriteLangs::NamesASection(std::u16string_view name) {
    if (name.empty() || name.front() == u' ' || name.back() == u' ') return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c < 32 || c == u'[' || c == u']' || c == u'='; });
}

void TFavouriteLangs::Clear() {
    TOwnedHoldersList<TCVDefinedLanguageHolder>::Clear();
    // Records hold numbers into these strings; once no records are left, the numbers would point
    // at stale entries.
    if (CustomSortStrings != nullptr) CustomSortStrings->Clear();
    fCurrentNum = -1;
}

void TFavouriteLangs::Delete(int32_t index) {
    if (index < 0 || index >= Count()) return;
    TList::Delete(index);
    // The holders after index shift down by one, so a kept current index could name the wrong
    // language.
    fCurrentNum = -1;
}

fixed_lang_details_rec32 TFavouriteLangs::GetLangDetails(int32_t index) const {
    const TCVDefinedLanguageHolder* holder = HolderAt(index);
    return holder ? holder->data : fixed_lang_details_rec32{};
}

Tlang_preference_type TFavouriteLangs::GetLangPreference(int32_t index) const {
    const TCVDefinedLanguageHolder* holder = HolderAt(index);
    return holder ? holder->data.preference : lang_nao_instalada;
}

int32_t TFavouriteLangs::IndexOf(std::u16string_view name) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (CompareAsciiNoCase(NameOf(HolderAt(i)->data), name) == 0) return i;
    return -1;
}

int32_t TFavouriteLangs::IndexOfLCID(uint32_t lcid) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (HolderAt(i)->data.lcid == lcid) return i;
    return -1;
}

void TFavouriteLangs::MatchCurrentLangNumToLCID(uint32_t lcid) {
    const int32_t i = IndexOfLCID(lcid);
    if (i >= 0) fCurrentNum = i;
}

void TFavouriteLangs::SetCurrentNumToPreferred() {
    fCurrentNum = -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (HolderAt(i)->data.preference == lang_a_preferida) {
            fCurrentNum = i;
            return;
        }
}

void TFavouriteLangs::AddToFavourites(const fixed_lang_details_rec32& rec) {
    // Even when the name is new, Add can still refuse it for a line break, so the list may not
    // grow.
    if (IndexOf(NameOf(rec)) < 0) Add(rec);
}

void TFavouriteLangs::RemoveFromFavourites(const fixed_lang_details_rec32& rec) {
    const int32_t i = IndexOf(NameOf(rec));
    if (i >= 0) Delete(i);
}

bool TFavouriteLangs::ReadALanguageSection(std::u16string_view section, const TMyMemIniFile& ini,
                                           fixed_lang_details_rec32& rec) {
    if (!ini.SectionExists(section)) return false;
    // ReadAllFavouritesFromFile reuses one record for every section; resetting it keeps fields
    // from an earlier section from carrying over.
    rec = fixed_lang_details_rec32{};
    const std::u16string name = ini.ReadString(section, u"language name", u"");
    if (keeping_log) AddToLogFile(u"loading language " + name);
    StringToFixedWide(rec.nome, name);
    // The comparison is exact: a section "Welsh" holding the name "welsh" marks the language
    // custom, as a "Custom Language 1" section does.
    rec.custom_language = section != NameOf(rec);
    rec.lcid = static_cast<uint32_t>(ini.ReadInteger(section, u"sort as in", 0));
    // Preference text that matches no entry, or a missing key, leaves lang_instalada.
    const std::u16string preference = ini.ReadString(section, u"preference", kPreferenceTexts[lang_instalada]);
    rec.preference = lang_instalada;
    for (size_t i = 0; i < std::size(kPreferenceTexts); ++i)
        if (preference == kPreferenceTexts[i]) rec.preference = static_cast<Tlang_preference_type>(i);
    rec.hyphen_breaks_word = ini.ReadBool(section, u"hyphen breaks word", false);
    rec.win_codepage = static_cast<uint16_t>(ini.ReadInteger(section, u"Windows codepage", 1252));
    rec.dos_codepage = static_cast<uint16_t>(ini.ReadInteger(section, u"Dos codepage", 850));
    SetARecFontname(rec.new_win_font, ini.ReadString(section, u"font name", u"Tahoma"));
    // These casts keep the low byte, so a font size of 300 is stored as 44.
    rec.new_win_font.charset = static_cast<uint8_t>(ini.ReadInteger(section, u"font character set", 0));
    rec.new_win_font.fontsize = static_cast<uint8_t>(ini.ReadInteger(section, u"font size", 10));
    tenwidechar middles = {};
    StringToTenWidechar(
        CVFormattedReadableStringToWorkString(ini.ReadString(section, u"extra ANSI symbols within a word", u"")),
        middles);
    std::memcpy(rec.allowable_middle_letters, middles, sizeof middles);
    rec.allow_middles_at_left = ini.ReadBool(section, u"allow extra symbols at start of word", false);
    rec.allow_middles_at_right = ini.ReadBool(section, u"allow extra symbols at end of word", false);
    const std::u16string sort_string = Trim(ini.ReadString(section, u"custom sort string", u""));
    if (!sort_string.empty() && CustomSortStrings != nullptr)
        rec.custom_sort_string_number = CustomSortStrings->Add(sort_string) + 1;
    // Colours are not kept in the file; each read language gets the standard ones.
    rec.cores = BogStandardColours();
    return true;
}

bool TFavouriteLangs::WriteALanguageSection(std::u16string_view section, TMyMemIniFile& ini,
                                            const fixed_lang_details_rec32& rec) {
    ini.WriteString(section, u"language name", NameOf(rec));
    ini.WriteInteger(section, u"sort as in", static_cast<int32_t>(rec.lcid));
    // A preference above the table's last index is written as "main language".
    ini.WriteString(section, u"preference", kPreferenceTexts[std::min<size_t>(rec.preference, 3)]);
    ini.WriteBool(section, u"hyphen breaks word", rec.hyphen_breaks_word);
    ini.WriteInteger(section, u"Windows codepage", rec.win_codepage);
    ini.WriteInteger(section, u"Dos codepage", rec.dos_codepage);
    ini.WriteString(section, u"font name", FixedWideToString(rec.new_win_font.fontname));
    ini.WriteInteger(section, u"font character set", rec.new_win_font.charset);
    ini.WriteInteger(section, u"font size", rec.new_win_font.fontsize);
    ini.WriteString(section, u"extra ANSI symbols within a word",
                    CVFormattedWorkStringToReadableString(FixedWideToString(rec.allowable_middle_letters), 32));
    ini.WriteBool(section, u"allow extra symbols at start of word", rec.allow_middles_at_left);
    ini.WriteBool(section, u"allow extra symbols at end of word", rec.allow_middles_at_right);
    const int32_t n = rec.custom_sort_string_number;
    // A record whose number is 0 or lies outside the list writes no sort-string key.
    if (CustomSortStrings != nullptr && n >= 1 && n <= CustomSortStrings->Count())
        ini.WriteString(section, u"custom sort string", (*CustomSortStrings)[n - 1]);
    return true;
}

void TFavouriteLangs::ReadAllFavouritesFromFile(const std::u16string& file_name, const TStrings& section_names) {
    if (keeping_log) AddToLogFile(u"attempting to read languages file " + file_name);
    // A missing file returns before Clear, so the list already held is kept.
    if (!DriveAndFileExist(file_name)) return;
    Clear();
    TMyMemIniFile ini(file_name);
    fixed_lang_details_rec32 rec;
    // A pointer is kept rather than an index because Sort moves the holders.
    const TCVDefinedLanguageHolder* preferred = nullptr;  // the last one read
    auto take = [&] {
        const int32_t before = Count();
        AddToFavourites(rec);
        // Count grows only when the record was really added, not skipped as a duplicate or
        // refused, and the new holder is then last.
        if (Count() > before && rec.preference == lang_a_preferida) preferred = HolderAt(Count() - 1);
    };
    // Custom sections come first, so a custom language wins over a later named section with the
    // same name.
    for (int32_t n : CustomSectionNumbers(ini))
        if (ReadALanguageSection(CustomSectionName(n), ini, rec)) take();
    for (int32_t i = 0; i < section_names.Count(); ++i) {
        MyYieldProcess();
        if (ReadALanguageSection(section_names[i], ini, rec)) take();
    }
    Sort(CompareLangNames);
    // Looks up where the preferred holder landed after sorting.
    fCurrentNum = preferred ? TList::IndexOf(const_cast<TCVDefinedLanguageHolder*>(preferred)) : -1;
}

bool TFavouriteLangs::SaveAllFavouritesToFile(const std::u16string& file_name) const {
    TMyMemIniFile ini(u"");
    // Numbering restarts at 1 and follows list order: custom languages at positions 0 and 3 are
    // saved as sections 1 and 2, whatever numbers they were read from.
    int32_t custom = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const fixed_lang_details_rec32& rec = HolderAt(i)->data;
        const bool own_section = !rec.custom_language && NamesASection(NameOf(rec));
        const std::u16string section = own_section ? NameOf(rec) : CustomSectionName(++custom);
        // WriteALanguageSection always returns true, so this loop never stops early.
        if (!WriteALanguageSection(section, ini, rec)) return false;
    }
    return SaveThroughTemporaryFile(file_name, [&ini](TStream& stream) {
        ini.SaveToStream(stream);
        return true;
    });
}

void CV_and_Aligner_favourite_lang_unit_initialization() {
    // Deleting first means a repeated initialization replaces the list instead of leaking it.
    delete FavouriteLangs;
    FavouriteLangs = new TFavouriteLangs();
}

void CV_and_Aligner_favourite_lang_unit_finalization() {
    delete FavouriteLangs;
    // Once nulled, a second finalization deletes a null pointer, which does nothing.
    FavouriteLangs = nullptr;
}

}  // namespace cv
