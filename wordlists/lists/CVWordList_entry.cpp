// The word-list row.
#include <cstring>
#include <typeinfo>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "runtime/files/myFileStreamU.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

namespace {

// Rows stored from this version on carry prefix and suffix after the word; rows of earlier
// versions carry the word alone and are given empty affixes when read.
constexpr int32_t kFirstVersionWithAffixes = 11;
// From this version on a Single dispersion follows the frequency in a stored row; rows of earlier
// versions keep dispersion 0.
constexpr int32_t kFirstVersionWithDispersion = 22;

}  // namespace

TWordlistEntry::TWordlistEntry(TCVBaseDataClass* AParent, bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode) {}

// Built through EntriesClassOf so the row is of the list's entry class; the string pointers of d
// are stored as they are, so they pass to the row and the caller must not free them.
TWordlistEntry* TWordlistEntry::Create(TCVWordList* AParent, const TWordlist_entry_rec& d, bool using_Unicode) {
    auto* row = static_cast<TWordlistEntry*>(EntriesClassOf<TWordlistEntry>(AParent, using_Unicode));
    row->data = d;
    return row;
}

// A row without a Parent frees none of its strings.
TWordlistEntry::~TWordlistEntry() {
    if (!Parent) return;
    DeleteEntryString(data.prefix_or_tag);
    DeleteEntryString(data.suffix);
    DeleteEntryString(data.w);
}

// Nil when Parent is nil; a list of a class derived from TCVWordList falls through to the
// dynamic_cast.
TCVWordList* TWordlistEntry::WordList() const {
    // Rows are read by the million: the exact class needs no search of the hierarchy.
    if (Parent && typeid(*Parent) == typeid(TCVWordList)) return static_cast<TCVWordList*>(Parent);
    return dynamic_cast<TCVWordList*>(Parent);
}

// Resets the record to zeros and nils without freeing any strings it held.
void TWordlistEntry::OnEntryCreated() {
    TCVBaseListObject::OnEntryCreated();
    data = TWordlist_entry_rec{};
}

// Each of the three strings is replaced by its converted form.
void TWordlistEntry::ConvertToUnicode(int32_t code_page) {
    data.w = BaseConvertedToUnicode(code_page, data.w);
    data.prefix_or_tag = BaseConvertedToUnicode(code_page, data.prefix_or_tag);
    data.suffix = BaseConvertedToUnicode(code_page, data.suffix);
}

// The list's NumericalData takes column before row; a row without a Parent yields 0.
float TWordlistEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

// The unicode flag is not used: the text comes from the row's own string mode.
std::u16string TWordlistEntry::MainWordOnly(bool) { return EntryStringText(data.w); }
std::u16string TWordlistEntry::MainWordPrefix(bool) { return EntryStringText(data.prefix_or_tag); }
std::u16string TWordlistEntry::MainWordSuffix(bool) { return EntryStringText(data.suffix); }

// Without a word list the row addresses itself; with one, the list may redirect through the
// frequency order and may return nil.
TWordlistEntry* TWordlistEntry::EntryOfRow(int32_t row) {
    TCVWordList* list = WordList();
    return list ? list->EntryOfRow(row, this) : this;
}

// e can be another row than this one when the list shows the frequency order.
std::u16string TWordlistEntry::GetAWordAsString(int32_t row, int32_t col, bool unicode) {
    TWordlistEntry* e = EntryOfRow(row);
    if (!e) return {};
    switch (col) {
        case 1: return e->EntryStringText(e->data.w);
        case 2: return IntToStr(e->data.f);
        case 4: return IntToStr(e->data.n_files);
        case 8: return e->GetCategory(8).s;
        default: return TCVBaseListObject::GetAWordAsString(row, col, unicode);
    }
}

// Only column 1 joins this row's prefix, word and suffix; other columns go through
// GetAWordAsString.
std::u16string TWordlistEntry::GetAWordPlusAffixesAsString(int32_t row, int32_t col, bool unicode) {
    if (col == 1) return MainWordPlusPrefixAndSuffix(unicode);
    return GetAWordAsString(row, col, unicode);
}

// The list is marked mod_edited before the column is looked at, so a text that is no integer or an
// unhandled column still marks it.
void TWordlistEntry::SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool) {
    TWordlistEntry* e = EntryOfRow(row);
    if (!e) return;
    Parent->ListModified.Include(mod_edited);
    int32_t value = 0;
    switch (col) {
        // An 8-bit list converts with its own code page.
        case 1: e->ReplaceEntryString(e->data.w, word); break;
        case 2:
            // A text that is no integer leaves the frequency as it was: "12" sets f to 12, "12a"
            // changes nothing.
            if (TryStrToInt(word, value)) e->data.f = value;
            break;
        case 4:
            if (TryStrToInt(word, value)) e->data.n_files = value;
            break;
        case 8: e->SetCategoryString(word, 8); break;
        default: break;
    }
}

// Affixes exist only for the word column; any other column gives an empty string.
std::u16string TWordlistEntry::GetAPrefixAsString(int32_t col) {
    return col == 1 ? EntryStringText(data.prefix_or_tag) : std::u16string();
}

std::u16string TWordlistEntry::GetASuffixAsString(int32_t col) {
    return col == 1 ? EntryStringText(data.suffix) : std::u16string();
}

void TWordlistEntry::SetAPrefixAsString(int32_t row, int32_t, const std::u16string& text, bool) {
    if (TWordlistEntry* e = EntryOfRow(row)) e->ReplaceEntryString(e->data.prefix_or_tag, text);
}

void TWordlistEntry::SetASuffixAsString(int32_t row, int32_t, const std::u16string& text, bool) {
    if (TWordlistEntry* e = EntryOfRow(row)) e->ReplaceEntryString(e->data.suffix, text);
}

// Counts UTF-16 code units of the joined text: prefix "un", word "do", suffix "ne" give 6.
int32_t TWordlistEntry::WordLength(bool unicode) {
    return static_cast<int32_t>(MainWordPlusPrefixAndSuffix(unicode).size());
}

TWord_entry_String_rec TWordlistEntry::JoinedWordDatum() {
    TWord_entry_String_rec r;
    r.n_files = data.n_files;
    r.freq = data.f;
    r.dispersion = data.dispersion;
    r.wd = EntryStringText(data.w);
    r.prefix = EntryStringText(data.prefix_or_tag);
    r.suffix = EntryStringText(data.suffix);
    return r;
}

// Always writes the current layout, dispersion included; a stream exception becomes false, and the
// && chain stops at the first string that fails to save.
bool TWordlistEntry::SaveToStream(TStream& stream, bool unicode) {
    try {
        stream.WriteValue<int32_t>(data.n_files);
        stream.WriteValue<int32_t>(data.f);
        stream.WriteValue<float>(data.dispersion);
        return SaveEntryStringToStream(stream, data.w, unicode) &&
               SaveEntryStringToStream(stream, data.prefix_or_tag, unicode) &&
               SaveEntryStringToStream(stream, data.suffix, unicode);
    } catch (...) {
        return false;
    }
}

// The old strings are freed and the record zeroed first, so a failed read leaves the fields read
// so far and nil for the rest.
bool TWordlistEntry::ReadFromStream(TStream& stream, bool unicode) {
    DeleteEntryString(data.prefix_or_tag);
    DeleteEntryString(data.suffix);
    DeleteEntryString(data.w);
    data = TWordlist_entry_rec{};
    TCVWordList* list = WordList();
    try {
        const int32_t version = Parent->VersionNumber();
        stream.ReadValue(data.n_files);
        stream.ReadValue(data.f);
        if (version >= kFirstVersionWithDispersion) stream.ReadValue(data.dispersion);
        if (list) {
            // A nonzero dispersion sets the flag only when the list is of type lt_word_list.
            if (data.dispersion != 0) list->has_dispersion_data = list->ListType() == lt_word_list;
            TCloudDataRec& cloud = list->cloudData;
            // Each row read widens the list's cloud frequency range to take in its frequency.
            if (data.f < cloud.lowest_frequency) cloud.lowest_frequency = data.f;
            if (data.f > cloud.highest_frequency) cloud.highest_frequency = data.f;
        }
        data.w = ReadEntryStringFromStream(stream, unicode);
        if (version >= kFirstVersionWithAffixes) {
            data.prefix_or_tag = ReadEntryStringFromStream(stream, unicode);
            data.suffix = ReadEntryStringFromStream(stream, unicode);
            // Nil strings read are replaced by empty ones, so every row from this version on holds
            // three non-nil strings.
            if (!data.w) data.w = NewEntryString(u"");
            if (!data.prefix_or_tag) data.prefix_or_tag = NewEntryString(u"");
            if (!data.suffix) data.suffix = NewEntryString(u"");
            TStoredListInfo& info = Parent->StoredListInfo->data;
            // Once has_affixes is true it stays so, and later rows skip the comparisons.
            if (!info.has_affixes) {
                // An empty string always compares equal to the empty string.
                const auto differs = [this](TEntryString s) {
                    return Parent->LengthFunct(s) != 0 && Parent->comparefunct(0, s, OrEmptyString(nullptr)) != 0;
                };
                if (differs(data.prefix_or_tag) || differs(data.suffix)) info.has_affixes = true;
            }
        } else {
            // Rows of earlier versions get empty affixes, keeping all three strings non-nil.
            data.prefix_or_tag = NewEntryString(u"");
            data.suffix = NewEntryString(u"");
        }
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace cv
