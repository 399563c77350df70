// The key-word row: cells and its stored form.
#include <cstddef>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "wordlists/lists/CVWordList.h"
#include "wordlists/lists/KeyWordList.h"

namespace cv {

namespace {

// Versions below 11 store only the oldest bytes, with no prefix or suffix strings; from 11 on, the
// full stored record is followed by the prefix and then the suffix.
constexpr int32_t kFirstVersionWithAffixes = 11;
// Rows from versions before 22 get negative_score set from the sign of LL after reading.
constexpr int32_t kFirstVersionWithNegativeFlag = 22;
// From 23 on, a lemma-form list follows the record, and the four extra bytes are no longer
// written.
constexpr int32_t kFirstVersionWithLemmaForms = 23;
// Record bytes stored: f through spare; the oldest rows f and LL only;
// versions 11 to 22 four more (ignored).
constexpr int64_t kStoredRecordBytes = offsetof(TKeyword_entry_rec, lemma_words);
constexpr int64_t kOldestRecordBytes = offsetof(TKeyword_entry_rec, n_texts);

// The row keeps its lemma forms and strings itself; the record's places of
// them stay zero.
void ClearPlaceholders(TKeyword_entry_rec& d) { d.lemma_words = d.w = d.prefix_or_tag = d.suffix = 0; }

}  // namespace

TKeyWordEntry::TKeyWordEntry(TCVBaseDataClass* AParent, bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode) {}

// Gets the row from EntriesClassOf and copies d into it, then zeroes the placeholder fields, so
// whatever d held there is not kept.
TKeyWordEntry* TKeyWordEntry::Create(TKeyWordList* AParent, const TKeyword_entry_rec& d, bool using_Unicode) {
    auto* row = static_cast<TKeyWordEntry*>(EntriesClassOf<TKeyWordEntry>(AParent, using_Unicode));
    row->data = d;
    ClearPlaceholders(row->data);
    return row;
}

// Strings are freed only while the row still has a Parent.
TKeyWordEntry::~TKeyWordEntry() {
    if (Parent) FreeStrings();
}

void TKeyWordEntry::FreeStrings() {
    DeleteEntryString(w);
    DeleteEntryString(prefix_or_tag);
    DeleteEntryString(suffix);
}

// Null when there is no parent or the parent is not a TKeyWordList, so ReadFromStream checks it
// before touching the cloud data.
TKeyWordList* TKeyWordEntry::KeyWordList() const { return dynamic_cast<TKeyWordList*>(Parent); }

void TKeyWordEntry::OnEntryCreated() {
    TCVBaseListObject::OnEntryCreated();
    data = TKeyword_entry_rec{};
}

// Each of the three strings is replaced by its version converted under code_page.
void TKeyWordEntry::ConvertToUnicode(int32_t code_page) {
    w = BaseConvertedToUnicode(code_page, w);
    suffix = BaseConvertedToUnicode(code_page, suffix);
    prefix_or_tag = BaseConvertedToUnicode(code_page, prefix_or_tag);
}

float TKeyWordEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    // The arguments are passed in the order column, then row; a row without a parent reads as 0.
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

std::u16string TKeyWordEntry::MainWordOnly(bool) { return EntryStringText(w); }
std::u16string TKeyWordEntry::MainWordPrefix(bool) { return EntryStringText(prefix_or_tag); }
std::u16string TKeyWordEntry::MainWordSuffix(bool) { return EntryStringText(suffix); }

std::u16string TKeyWordEntry::GetAWordAsString(int32_t row, int32_t col, bool unicode) {
    // Column 1 holds the word, 2 holds f[0], 4 holds n_texts and 5 holds f[1]; column 3 and all
    // other columns go to the base class.
    switch (col) {
        case 1: return EntryStringText(w);
        case 2: return IntToStr(data.f[0]);
        case 4: return IntToStr(data.n_texts);
        case 5: return IntToStr(data.f[1]);
        case TKeyWordList::kSetColumn: return GetCategory(col).s;
        default: return TCVBaseListObject::GetAWordAsString(row, col, unicode);
    }
}

// Only column 1, column 2 and the set column can be edited. Text that is not an integer, such as
// "12a", leaves f[0] unchanged.
void TKeyWordEntry::SetAWordAsString(int32_t, int32_t col, const std::u16string& word, bool) {
    int32_t value = 0;
    switch (col) {
        // An 8-bit list converts with its own code page.
        case 1: ReplaceEntryString(w, word); break;
        case 2:
            if (TryStrToInt(word, value)) data.f[0] = value;
            break;
        case TKeyWordList::kSetColumn: SetCategoryString(word, col); break;
        default: break;
    }
}

std::u16string TKeyWordEntry::GetAPrefixAsString(int32_t col) {
    // Only column 1 has affixes; every other column gets an empty string.
    return col == 1 ? EntryStringText(prefix_or_tag) : std::u16string();
}

std::u16string TKeyWordEntry::GetASuffixAsString(int32_t col) {
    return col == 1 ? EntryStringText(suffix) : std::u16string();
}

void TKeyWordEntry::SetAPrefixAsString(int32_t, int32_t col, const std::u16string& text, bool) {
    if (col == 1) ReplaceEntryString(prefix_or_tag, text);
}

void TKeyWordEntry::SetASuffixAsString(int32_t, int32_t col, const std::u16string& text, bool) {
    if (col == 1) ReplaceEntryString(suffix, text);
}

int32_t TKeyWordEntry::WordLength(bool unicode) {
    // Counts the prefix, word and suffix together, in UTF-16 code units.
    return static_cast<int32_t>(MainWordPlusPrefixAndSuffix(unicode).size());
}

// The stored layout is the record bytes up to lemma_words, then the lemma-form list, then the
// prefix, suffix and word. For version 23 on, ReadFromStream reads in this same order. Any
// exception gives false.
bool TKeyWordEntry::SaveToStream(TStream& stream, bool unicode) {
    try {
        TKeyword_entry_rec stored = data;
        stream.WriteBuffer(&stored, kStoredRecordBytes);
        TMyStreamableStringlist none;
        // A row without lemma forms writes an empty list, so a reader always finds a list in that
        // place.
        if (!(lemma_words ? *lemma_words : none).SaveToStream(stream)) return false;
        return SaveEntryStringToStream(stream, prefix_or_tag, unicode) &&
               SaveEntryStringToStream(stream, suffix, unicode) && SaveEntryStringToStream(stream, w, unicode);
    } catch (...) {
        return false;
    }
}

// The layout follows the parent's VersionNumber. A damaged lemma list or any other exception
// returns false, leaving the row partly filled.
bool TKeyWordEntry::ReadFromStream(TStream& stream, bool unicode) {
    FreeStrings();
    data = TKeyword_entry_rec{};
    lemma_words = std::make_unique<TMyStreamableStringlist>();
    TKeyWordList* list = KeyWordList();
    try {
        const int32_t version = Parent->VersionNumber();
        if (version < kFirstVersionWithAffixes) {
            stream.ReadBuffer(&data, kOldestRecordBytes);
        } else {
            stream.ReadBuffer(&data, kStoredRecordBytes);
            // Versions 11 to 22 carry four extra bytes after the record; they are read and thrown
            // away.
            if (version < kFirstVersionWithLemmaForms) stream.ReadValue<uint32_t>();  // ignored
        }
        if (version >= kFirstVersionWithLemmaForms && !lemma_words->ReadFromStream(stream))
            throw EReadError(u"a damaged lemma-form list");
        if (version >= kFirstVersionWithAffixes) {
            prefix_or_tag = ReadEntryStringFromStream(stream, unicode);
            suffix = ReadEntryStringFromStream(stream, unicode);
        }
        // Affixes missing from older versions, or read as null, become empty entry strings.
        if (!prefix_or_tag) prefix_or_tag = NewEntryString(u"");
        if (!suffix) suffix = NewEntryString(u"");
        // Older rows know their sign only from LL.
        if (version < kFirstVersionWithNegativeFlag) data.negative_score = data.LL < 0;
        TStoredListInfo& info = Parent->StoredListInfo->data;
        // The flag is set for the whole list once any row has a non-empty prefix or suffix, and it
        // is never cleared here.
        if (!info.has_affixes && (Parent->LengthFunct(prefix_or_tag) != 0 || Parent->LengthFunct(suffix) != 0))
            info.has_affixes = true;
        if (list) {
            TCloudDataRec& cloud = list->cloudData;
            // Widens the range of f[0] across the rows read. For example, with both bounds at 5, a
            // row with 3 lowers the lowest to 3 and leaves the highest at 5.
            if (data.f[0] < cloud.lowest_frequency) cloud.lowest_frequency = data.f[0];
            if (data.f[0] > cloud.highest_frequency) cloud.highest_frequency = data.f[0];
        }
        // The word is the last thing in the stream, after the lemma list and the affixes.
        w = ReadEntryStringFromStream(stream, unicode);
        if (!w) w = NewEntryString(u"");
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace cv
