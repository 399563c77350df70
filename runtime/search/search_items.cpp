/*
 * Keeps the parsed search words in an owning list of holders, and maps each typed text to the
 * position of its first record in a lookup table that is rebuilt only when marked stale. Typed
 * text is collapsed, split into parts and parsed. Parts that parse empty are dropped, and parts
 * whose typed text is already held reuse that record's index instead of adding another.
 * Index-based getters answer defaults out of range. The list can be written to and read from a
 * stream or a text file, and loading from a file swaps the list out so a stop or error restores
 * the words held before. TSearchWordItems makes a context-word list and an 8-bit engine on the
 * first add whose first record has context words.
 */
#include "runtime/search/search_items.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/search/search_engines.h"
#include "runtime/strings/my_string_functions_editing.h"

namespace cv {

// ===================== TSWList =====================

TSWList::~TSWList() { TSWList::Clear(); }

// Each holder is deleted and its slot nulled before Pack, so the base Clear removes only empty
// slots and the list frees every holder exactly once.
void TSWList::Clear() {
    for (int32_t i = 0; i < Count(); ++i) {
        delete static_cast<TSWHolder*>(Get(i));
        Put(i, nullptr);
    }
    Pack();
    TList::Clear();
}

// ===================== TBaseSearchItems =====================

TBaseSearchItems::TBaseSearchItems()
    : fPlainSWS(std::make_unique<TSimpleSearchlist>(DefaultSimpleSearchSettings())),
      fSearchWordList(std::make_unique<TSWList>()) {}

// The delegating call builds both lists first; the tags, locale and splitting choice are set
// afterwards.
TBaseSearchItems::TBaseSearchItems(const TIgnore_tag_type& tags, uint32_t lcid, bool splitting)
    : TBaseSearchItems() {
    ignore_tags = tags;
    fLCID = lcid;
    fSplitting_at_slashes = splitting;
}

TBaseSearchItems::~TBaseSearchItems() = default;

// The getters below rely on this null for an index outside 0..Count()-1 and answer a default value
// then.
TSWHolder* TBaseSearchItems::HolderOrNull(int32_t i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return fSearchWordList->Holder(i);
}

TSearch_word_format_rec& TBaseSearchItems::At(int32_t i) { return fSearchWordList->Holder(i)->data; }

// While the table is stale nothing is added, because the next lookup rebuilds it whole;
// try_emplace keeps an earlier position for a typed text already present.
void TBaseSearchItems::Appended(int32_t index) {
    if (!typed_index_stale_)
        typed_index_.try_emplace(fSearchWordList->Holder(index)->data.typed_in_text, index);
}

// ---- adding ----

void TBaseSearchItems::fAddedSearchWordsIndices(const std::u16string& typed,
                                                TIntegerDynArray& indices) {
    // Cleared first, so indices hold only this call's results, one per kept part.
    indices.clear();
    std::u16string stripped = StrippedDoubleSpaces(typed);
    std::unique_ptr<TStringList> parts = SplitSWList(stripped, fSplitting_at_slashes);
    // Parts are walked last to first, so for "x/y" the part "y" is added (and listed) before "x".
    for (int32_t p = parts->Count() - 1; p >= 0; --p) {
        std::u16string part = parts->Get(p);
        const std::u16string as_typed = part;
        TSearch_word_format_rec rec;
        if (fFormatPreChecked)
            UnParsed_SearchWord(part, rec);
        else
            Parsed_SearchWord(ignore_tags, part, rec);
        if (keeping_log)
            AddToLogFile(u"\"" + as_typed + u"\" = \"" + rec.search_text + u"\"");
        // A part whose parsed search text is empty adds nothing and gives no index.
        if (rec.search_text.empty()) continue;
        // Duplicates are found by the parsed record's typed_in_text, not by language, so a
        // repeated part yields the existing index again and no new record.
        int32_t index = TypeInIndexOf(rec.typed_in_text);
        if (index < 0) index = AddOneSW(rec);
        indices.push_back(index);
    }
}

void TBaseSearchItems::AddedSearchWords(const std::u16string& typed, TIntegerDynArray& indices) {
    fAddedSearchWordsIndices(typed, indices);
}

void TBaseSearchItems::AddedSearchWordsWithLanguage(const std::u16string& typed, int16_t language,
                                                    TIntegerDynArray& indices) {
    fAddedSearchWordsIndices(typed, indices);
    // The language is written to every returned record, including ones that already existed, so a
    // second add changes an earlier word's language.
    for (int32_t i : indices)
        if (TSWHolder* h = HolderOrNull(i)) h->data.Langnum = language;
}

void TBaseSearchItems::AddedSearchWordsAutoAdded(const std::u16string& typed, bool auto_added,
                                                 TIntegerDynArray& indices) {
    fAddedSearchWordsIndices(typed, indices);
    for (int32_t i : indices)
        if (TSWHolder* h = HolderOrNull(i)) h->data.auto_lemma_added = auto_added;
}

void TBaseSearchItems::AddedSearchWordsToFind(const std::u16string& typed, int32_t n_to_find,
                                              TIntegerDynArray& indices) {
    fAddedSearchWordsIndices(typed, indices);
    for (int32_t i : indices)
        if (TSWHolder* h = HolderOrNull(i)) h->data.n_to_find = n_to_find;
}

int32_t TBaseSearchItems::AddOneSW(const TSearch_word_format_rec& rec) {
    // The unique_ptr frees the holder if Add throws; once Add succeeds the list owns it and the
    // release hands it over.
    auto holder = std::make_unique<TSWHolder>(rec);
    const int32_t index = fSearchWordList->Add(holder.get());
    holder.release();
    Appended(index);
    return index;
}

int32_t TBaseSearchItems::EnsureContains(const TSearch_word_format_rec& rec) {
    // IndexOf also requires a matching language, so a typed text held with another language gets a
    // second record; the lookup table still points at the first.
    const int32_t index = IndexOf(rec);
    return index >= 0 ? index : AddOneSW(rec);
}

void TBaseSearchItems::InsertSearchWordsAtTop(const std::u16string& typed, bool auto_added,
                                              TIntegerDynArray& indices) {
    // Indices at or above old_count are the records this call added; only those are moved up.
    const int32_t old_count = Count();
    AddedSearchWordsAutoAdded(typed, auto_added, indices);
    // Holders are captured before any Move because each Move shifts positions. Example: with three
    // records, "x/y" adds y at 3 and x at 4; they move to 0 and 1, and indices become [0, 1].
    std::vector<TSWHolder*> holders;
    holders.reserve(indices.size());
    for (int32_t i : indices) holders.push_back(fSearchWordList->Holder(i));
    int32_t top = 0;
    for (size_t k = 0; k < indices.size(); ++k) {
        if (indices[k] < old_count) continue;
        const int32_t at = fSearchWordList->IndexOf(holders[k]);
        if (at != top) fSearchWordList->Move(at, top);
        ++top;
    }
    // Moves shift every later record, so the table must be rebuilt on the next lookup.
    if (top > 0) typed_index_stale_ = true;
    for (size_t k = 0; k < indices.size(); ++k) indices[k] = fSearchWordList->IndexOf(holders[k]);
}

// ---- finding ----

int32_t TBaseSearchItems::TypeInIndexOf(const std::u16string& typed) {
    // Yields on every lookup. The rebuild uses try_emplace, so for a duplicated typed text the
    // lowest position wins.
    MyYieldProcess();
    if (typed_index_stale_) {
        typed_index_.clear();
        for (int32_t i = 0; i < Count(); ++i)
            typed_index_.try_emplace(fSearchWordList->Holder(i)->data.typed_in_text, i);
        typed_index_stale_ = false;
    }
    const auto it = typed_index_.find(typed);
    return it == typed_index_.end() ? -1 : it->second;
}

int32_t TBaseSearchItems::IndexOf(const TSearch_word_format_rec& rec) {
    const int32_t index = TypeInIndexOf(rec.typed_in_text);
    // Only the first record with this typed text is compared; a later record with the same text
    // and the wanted language is not found.
    if (index >= 0 && At(index).Langnum != rec.Langnum) return -1;
    return index;
}

// ---- record access ----

TSearch_word_format_rec* TBaseSearchItems::GetPtr(int32_t i) {
    TSWHolder* h = HolderOrNull(i);
    if (!h) return nullptr;
    // Marked stale because the caller may change typed_in_text through the returned pointer.
    typed_index_stale_ = true;
    return &h->data;
}

void TBaseSearchItems::GetSWR(int32_t i, TSearch_word_format_rec& rec) const {
    const TSWHolder* h = HolderOrNull(i);
    // Out of range the caller gets a default-constructed record.
    rec = h ? h->data : TSearch_word_format_rec{};
}

void TBaseSearchItems::PutSWR(int32_t i, const TSearch_word_format_rec& rec) {
    if (TSWHolder* h = HolderOrNull(i)) {
        h->data = rec;
        typed_index_stale_ = true;
    }
}

TMySearchFlags TBaseSearchItems::GetAFlag(int32_t i) const {
    const TSWHolder* h = HolderOrNull(i);
    return h ? h->data.flags : TMySearchFlags{};
}

void TBaseSearchItems::SetAFlag(int32_t i, TMySearchFlags flags) {
    if (TSWHolder* h = HolderOrNull(i)) h->data.flags = flags;
}

int32_t TBaseSearchItems::GetHitsFound(int32_t i) const {
    const TSWHolder* h = HolderOrNull(i);
    return h ? h->data.hits_found : 0;
}

void TBaseSearchItems::IncrementHits(int32_t i) {
    // Stops at the largest count rather than wrapping.
    if (TSWHolder* h = HolderOrNull(i); h && h->data.hits_found < std::numeric_limits<int32_t>::max())
        ++h->data.hits_found;
}

int16_t TBaseSearchItems::GetLanguage(int32_t i) const {
    const TSWHolder* h = HolderOrNull(i);
    return h ? h->data.Langnum : int16_t{0};
}

int32_t TBaseSearchItems::GetNToFind(int32_t i) const {
    const TSWHolder* h = HolderOrNull(i);
    return h ? h->data.n_to_find : 0;
}

bool TBaseSearchItems::GetSearchFound(int32_t i) const {
    const TSWHolder* h = HolderOrNull(i);
    return h && h->data.achou_suficiente;
}

void TBaseSearchItems::SetSearchFound(int32_t i, bool b) {
    if (TSWHolder* h = HolderOrNull(i)) h->data.achou_suficiente = b;
}

int32_t TBaseSearchItems::GetSpacesInSW(int32_t i) const {
    const TSWHolder* h = HolderOrNull(i);
    return h ? h->data.spaces_in_sw : 0;
}

bool TBaseSearchItems::GetAutoLemmaAdded(int32_t i) const {
    const TSWHolder* h = HolderOrNull(i);
    return h && h->data.auto_lemma_added;
}

// Unlike the getters, these four setters index through At with no range check, so i must be a
// valid index.
void TBaseSearchItems::SetHitsFound(int32_t i, int32_t n) { At(i).hits_found = n; }
void TBaseSearchItems::SetNToFind(int32_t i, int32_t n) { At(i).n_to_find = n; }
void TBaseSearchItems::SetLanguage(int32_t i, int16_t lang) { At(i).Langnum = lang; }
void TBaseSearchItems::SetAutoLemmaAdded(int32_t i, bool b) { At(i).auto_lemma_added = b; }

void TBaseSearchItems::ClearOne(int32_t i) {
    // The holder is taken before Delete removes it from the list, then freed here, since the list
    // no longer owns it.
    TSWHolder* h = HolderOrNull(i);
    if (!h) return;
    fSearchWordList->Delete(i);
    delete h;
    typed_index_stale_ = true;
}

void TBaseSearchItems::MoveToTop(int32_t i) {
    // Index 0 is already on top; negative or too large indices change nothing.
    if (i <= 0 || i >= Count()) return;
    fSearchWordList->Move(i, 0);
    typed_index_stale_ = true;
}

// ---- whole list ----

void TBaseSearchItems::Clear() {
    fPlainSWS->Clear();
    fSearchWordList->Clear();
    typed_index_.clear();
    // Not stale: an empty table matches an empty list.
    typed_index_stale_ = false;
    fFrom_a_file = false;
}

void TBaseSearchItems::ClearHits() {
    for (int32_t i = 0; i < Count(); ++i) At(i).hits_found = 0;
}

void TBaseSearchItems::SetHits(const TIntegerDynArray& hits) {
    // Only the first min(Count(), hits.size()) records are set; extra hits are ignored and later
    // records keep their counts.
    const int32_t n = std::min<int64_t>(Count(), static_cast<int64_t>(hits.size()));
    for (int32_t i = 0; i < n; ++i) At(i).hits_found = hits[static_cast<size_t>(i)];
}

int32_t TBaseSearchItems::TotalHits() const {
    // Summed wide, then held to the 32-bit range rather than wrapping.
    int64_t total = 0;
    for (int32_t i = 0; i < Count(); ++i) total += fSearchWordList->Holder(i)->data.hits_found;
    return static_cast<int32_t>(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

std::vector<TSearch_word_format_rec> TBaseSearchItems::CopyOfArrayOFSWItems(
    const TIntegerDynArray& indices) const {
    std::vector<TSearch_word_format_rec> out(indices.size());
    for (size_t k = 0; k < indices.size(); ++k)
        if (const TSWHolder* h = HolderOrNull(indices[k])) out[k] = h->data;
    return out;
}

std::u16string TBaseSearchItems::AllTypedSearchWordsAsOne(bool limit) const {
    constexpr int32_t kShown = 10;
    // With limit, at most ten texts are joined by '/'; twelve words give the first ten, a space
    // and the "etc." text.
    const int32_t n = limit ? std::min(Count(), kShown) : Count();
    std::u16string out;
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) out += u'/';
        out += fSearchWordList->Holder(i)->data.typed_in_text;
    }
    if (limit && Count() > kShown) {
        out += u' ';
        out += GeneralRuntime1Const::CVEtc.str();
    }
    return out;
}

std::unique_ptr<TStringList> TBaseSearchItems::TypedInWordsAsStringlist() const {
    auto list = std::make_unique<TStringList>();
    for (int32_t i = 0; i < Count(); ++i) list->Add(fSearchWordList->Holder(i)->data.typed_in_text);
    return list;
}

std::unique_ptr<TStringList> TBaseSearchItems::TypeInParts(const std::u16string& typed) const {
    std::u16string stripped = StrippedDoubleSpaces(typed);
    return SplitSWList(stripped, fSplitting_at_slashes);
}

int32_t TBaseSearchItems::SearchesPlannedCount() const {
    // The typed texts are taken as joined, unit by unit, and never joined:
    // the collapse of runs of spaces moves no separator, so it is left out,
    // but its yield at every unit is kept, and so the stop is seen.
    TSWSeparators separators;
    int64_t units = 0;
    int64_t found = 0;
    const auto take = [&](char16_t c) {
        MyYieldProcess();
        ++units;
        if (separators.Next(c)) ++found;
        return panic_mode < panic_stop_asap;
    };
    // The scan ends once take reports panic_mode at or above panic_stop_asap.
    bool going = true;
    for (int32_t i = 0; i < Count() && going; ++i) {
        const std::u16string& typed = fSearchWordList->Holder(i)->data.typed_in_text;
        if (i > 0) going = take(u'/');
        for (size_t k = 0; going && k < typed.size(); ++k) going = take(typed[k]);
    }
    // Without splitting at slashes the answer is 1 whatever the words, even for an empty list.
    if (!fSplitting_at_slashes) return 1;
    return static_cast<int32_t>(std::min<int64_t>(TSWSeparators::Words(units, found),
                                                  std::numeric_limits<int32_t>::max()));
}

TSimpleSearchlist& TBaseSearchItems::ComputePlainSearchWords() {
    fPlainSWS->Clear();
    // The simple list is rebuilt from scratch, one item per record, each wanting a single hit with
    // flags taken from its typed text.
    for (int32_t i = 0; i < Count(); ++i) {
        TSimpleSearch_rec item;
        item.seek = fSearchWordList->Holder(i)->data.typed_in_text;
        item.flags = FlagsFromSW(item.seek);
        item.n_wanted = 1;
        fPlainSWS->AddOne(item);
    }
    return *fPlainSWS;
}

// ---- stream form ----

namespace {

// A stored number: -1 (not given) when it does not convert or is out of range.
int32_t StoredNumber(std::u16string_view s, int32_t highest) {
    int32_t v = 0;
    // Example: "12" gives 12, while "-3", "abc" or a value above highest give -1.
    if (!TryStrToInt(s, v) || v < 0 || v > highest) return -1;
    return v;
}

}  // namespace

bool TBaseSearchItems::ReadFromStream(TStream& stream) {
    try {
        int32_t count = 0;
        stream.ReadValue(count);
        // Nothing is allocated from the count: each entry is read (and
        // checked against the bytes there are) one at a time.
        for (int32_t k = 0; k < count; ++k) {
            const std::u16string entry = ReadAString(stream);
            // The hits and the language follow the last two tabs, so that a
            // typed text may hold tabs; with fewer than two tabs the typed
            // text ends at the first and neither number is given.
            const size_t last = entry.rfind(u'\t');
            // Example: "cat\t5\t2" has last 5 and before 3, giving typed "cat", hits "5", language
            // "2". The last == 0 test keeps last - 1 from wrapping; "a\tb" finds no earlier tab
            // and gives typed "a".
            const size_t before = last == 0 || last == std::u16string::npos ? std::u16string::npos
                                                                           : entry.rfind(u'\t', last - 1);
            int32_t hits = -1;
            int32_t lang = -1;
            std::u16string typed;
            if (before == std::u16string::npos) {
                typed = entry.substr(0, entry.find(u'\t'));
            } else {
                const std::u16string_view view(entry);
                typed = entry.substr(0, before);
                hits = StoredNumber(view.substr(before + 1, last - before - 1), std::numeric_limits<int32_t>::max());
                lang = StoredNumber(view.substr(last + 1), std::numeric_limits<int16_t>::max());
            }
            TIntegerDynArray indices;
            // Entries go through the normal add path, so an entry may split at slashes, and a
            // typed text already held reuses its record and takes the stored numbers.
            fAddedSearchWordsIndices(typed, indices);
            for (int32_t i : indices) {
                TSWHolder* h = HolderOrNull(i);
                if (!h) continue;
                // A number given as -1 leaves the record's existing value in place.
                if (hits >= 0) h->data.hits_found = hits;
                if (lang >= 0) h->data.Langnum = static_cast<int16_t>(lang);
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TBaseSearchItems::SaveToStream(TStream& stream) const {
    try {
        // The count first, then each record as typed text, tab, hits, tab, language, the form
        // ReadFromStream splits at its last two tabs.
        stream.WriteValue(Count());
        for (int32_t i = 0; i < Count(); ++i) {
            const TSearch_word_format_rec& r = fSearchWordList->Holder(i)->data;
            const std::u16string entry = r.typed_in_text + u'\t' + IntToStr(r.hits_found) + u'\t' +
                                         IntToStr(r.Langnum);
            // A failed write stops at once, leaving the stream with only part of the entries.
            if (!WriteAString(stream, entry)) return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- text-file form ----

bool TBaseSearchItems::SaveToFile(const std::u16string& file_name) const {
    std::u16string text;
    for (int32_t i = 0; i < Count(); ++i) {
        text += fSearchWordList->Holder(i)->data.typed_in_text;
        // One typed text per line, each ended by CR LF.
        text += u"\r\n";
    }
    if (!text.empty()) return SavedTextAsStream(text, file_name);
    // An empty list: the byte-order mark alone.
    return SaveThroughTemporaryFile(file_name, [](TStream& file) {
        // FF FE is the UTF-16 little-endian byte-order mark.
        const uint8_t bom[2] = {0xFF, 0xFE};
        file.WriteBuffer(bom, 2);
        return true;
    });
}

bool TBaseSearchItems::LoadFromFile(const std::u16string& file_name, int32_t n_to_find) {
    // The lines are taken one at a time from the text read whole, never
    // held as a list of their own.
    TPossiblyDodgyTextStringlist reader;
    std::u16string text;
    reader.ReadTextFromFile(file_name, text);
    // A binary file (a saved word list) would give the bytes before its
    // first NUL as a search word: it is refused, the list left as it was.
    if (reader.HeldNulBytes())
        throw EReadError(u"not a text: " + file_name +
                         u" (NUL bytes in an 8-bit reading: a binary file; search words are read from a text, "
                         u"one a line)");
    // The file's words go into a list of their own; the words held before
    // are put back when a stop or an error ends the load.
    std::unique_ptr<TSWList> held = std::exchange(fSearchWordList, std::make_unique<TSWList>());
    // The table and its stale flag travel with the list they describe, so put_back restores all
    // three together.
    std::unordered_map<std::u16string, int32_t> held_index = std::exchange(typed_index_, {});
    const bool held_index_stale = std::exchange(typed_index_stale_, false);
    const auto put_back = [&] {
        fSearchWordList = std::move(held);
        typed_index_ = std::move(held_index);
        typed_index_stale_ = held_index_stale;
    };
    bool any = false;
    try {
        std::u16string typed;
        TIntegerDynArray indices;
        ForEachTextLine(text, [&](std::u16string_view line) {
            // A stop ends the walk; blank lines add nothing.
            if (panic_mode >= panic_stop_asap) return false;
            if (line.empty()) return true;
            typed.assign(line);
            // Each line is added with the given n_to_find; a repeated line reuses its record,
            // which still takes n_to_find.
            AddedSearchWordsToFind(typed, n_to_find, indices);
            if (!indices.empty()) any = true;
            return true;
        });
    } catch (...) {
        put_back();
        throw;
    }
    // A stop restores the words held before and answers false.
    if (panic_mode >= panic_stop_asap) {
        put_back();
        return false;
    }
    // On success the held list is released when held leaves scope, so the file's words replace it;
    // a file giving no word leaves an empty list and false.
    fFrom_a_file = any;
    return any;
}

// ===================== TSearchWordItems =====================

void TSearchWordItems::TEngineDeleter::operator()(TSearchAndDoEngine* engine) const {
    // Defined here, where the engine's type is complete, so the delete runs its destructor.
    delete engine;
}

TSearchWordItems::~TSearchWordItems() {
    // The engine is released before the context-word list.
    ftempEngine.reset();
    ftempCWItems.reset();
}

bool TSearchWordItems::GetHasContextWord(int32_t i) {
    // Only the upper bound is checked, so i must not be negative. HasAnyContextWords is only ever
    // set here, never cleared.
    if (i >= Count()) return false;
    const bool has = At(i).has_file_based_context_word;
    if (has) HasAnyContextWords = true;
    return has;
}

void TSearchWordItems::fAddedSearchWordsIndices(const std::u16string& typed,
                                                TIntegerDynArray& indices) {
    indices.clear();
    // Unlike the base, a whole typed text already held adds nothing and returns no index at all.
    if (TypeInIndexOf(typed) >= 0) return;
    TBaseSearchItems::fAddedSearchWordsIndices(typed, indices);
    // Only record 0 is checked. The context list and engine (8-bit buffer, UTF-16 words) are made
    // once and kept while either exists.
    if (!indices.empty() && GetHasContextWord(0) && !ftempCWItems && !ftempEngine) {
        ftempCWItems = std::make_unique<TContextWordItems>(ignore_tags, fLCID, fSplitting_at_slashes);
        ftempEngine.reset(new TSearchAndDoEngine(false, true, fLCID));
    }
}

}  // namespace cv
