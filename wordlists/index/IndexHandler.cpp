// The index handler's creation, file names and encoding, and the two trees.
#include "wordlists/index/IndexHandler.h"

#include <algorithm>
#include <cstring>

#include "corpus/results/stats_unit.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/WinGenOk.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "wordlists/index/MutualInfoList.h"

namespace cv {

namespace {

// The file name without its extension (the last dot after the last folder
// delimiter).
std::u16string WithoutExtension(const std::u16string& name) {
    // Examples: "C:\idx.v2\corpus" has its last dot before the last backslash, so it is returned
    // whole; "C:\idx\corpus.tokens" becomes "C:\idx\corpus"; a name with no dot is returned
    // unchanged.
    const size_t slash = name.find_last_of(u"/\\");
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

std::u16string Lower(std::u16string s) {
    // Folds ASCII A to Z only, by adding 32; other letters stay as they are.
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return s;
}

}  // namespace

// ---- TTypeIndexTree ----

TTypeIndexTree::TTypeIndexTree(TIndexHandler* pai)
    : TBaseIndexTree(pai), SortedWords(std::make_unique<TIndexTypeList>(pai)),
      GrammarWordList(std::make_unique<TStringList>()) {}

TTypeIndexTree::~TTypeIndexTree() = default;

void TTypeIndexTree::Clear() {
    // The sorted view is dropped first; count is then reset to match the empty byNumber.
    DropSortedWords();
    WordsInNumberOrder.clear();
    byNumber.clear();
    count = 0;
}

void TTypeIndexTree::DropSortedWords() {
    // Called on every change to the number-ordered records so the sorted view does not outlive
    // them; an already empty view is left untouched.
    if (SortedWords && SortedWords->Count() > 0) {
        SortedWords->Clear();
        SortedWords->sort_keys.clear();
    }
}

void TTypeIndexTree::Add(std::unique_ptr<TIndexTypeRec> rec) {
    DropSortedWords();
    const uint32_t n = IndexTypeNumber(rec->word_type_num);
    // byNumber is indexed by type number with the marks masked off and grows to fit, e.g. adding
    // type 7 to an empty tree gives eight slots with only slot 7 filled.
    if (n >= byNumber.size()) byNumber.resize(static_cast<size_t>(n) + 1);
    // count rises only when the slot was empty, so adding a number again replaces the record
    // without counting it twice.
    if (!byNumber[n]) ++count;
    byNumber[n] = std::move(rec);
}

void TTypeIndexTree::ForEachInOrder(const std::function<void(TIndexTypeRec&)>& aDo) {
    // Visits in type-number order and skips the empty slots left by gaps or by Take.
    for (auto& rec : byNumber)
        if (rec) aDo(*rec);
}

std::unique_ptr<TIndexTypeRec> TTypeIndexTree::Take(uint32_t n) {
    // Moves the record out and leaves its slot empty, so a second Take of the same number returns
    // nullptr and count drops only once.
    if (n >= byNumber.size() || !byNumber[n]) return nullptr;
    DropSortedWords();
    --count;
    return std::move(byNumber[n]);
}

std::u16string TTypeIndexTree::WordOfTypeNumber(int32_t n) const {
    // Reads WordsInNumberOrder, not byNumber, so answers come only once that list is filled;
    // negative or out-of-range numbers give an empty string.
    if (n < 0 || static_cast<size_t>(n) >= WordsInNumberOrder.size()) return {};
    return WordsInNumberOrder[static_cast<size_t>(n)];
}

// ---- TTokenIndexTree ----

TTokenIndexTree::TTokenIndexTree(TIndexHandler* pai) : TBaseIndexTree(pai) {}

TTokenIndexTree::~TTokenIndexTree() = default;

void TTokenIndexTree::Clear() {
    // All three lookups are cleared together so they stay in step.
    records.clear();
    spellings.Clear();
    by_collation_key.clear();
    fFileReadData = nullptr;
}

std::string_view TTokenIndexTree::SpellingOf(const TIndexTypeRec& rec) const {
    // In UTF-16 the key is the word's raw bytes, two per unit (u"ab" gives 4 bytes), so both
    // encodings share one byte-keyed table.
    if (uses_unicode) return {reinterpret_cast<const char*>(rec.w.data()), rec.w.size() * sizeof(char16_t)};
    return rec.w8;
}

void TTokenIndexTree::AddLoaded(std::unique_ptr<TIndexTypeRec> rec) {
    const auto slot = static_cast<uint32_t>(records.size());
    const uint32_t at = spellings.Add(SpellingOf(*rec), slot);
    // A spelling already present returns its earlier slot; the new record replaces the one there,
    // and no collation entry is added.
    if (at != slot) {
        records[at] = std::move(rec);
        return;
    }
    if (fIndexPai)
        by_collation_key.try_emplace(fIndexPai->CollationKey(fIndexPai->WordAsString(*rec)), slot);
    records.push_back(std::move(rec));
}

// ---- TSpellingTable ----

uint32_t TSpellingTable::Add(std::string_view bytes, uint32_t slot) {
    const uint64_t hash = Hash(bytes);
    if (const uint32_t found = Find(bytes, hash); found != kNone) return found;
    // Keeps the table at most half full: with 1024 entries, the 513th spelling grows it first. At
    // count 0 an empty vector also triggers Grow, which creates the table.
    if ((count_ + 1) * 2 > entries_.size()) Grow();
    // The entry records where the bytes will start in arena_, and the append then puts them there.
    Place({KeyOf(bytes), arena_.size(), static_cast<uint32_t>(bytes.size()), slot}, hash);
    arena_.append(bytes);
    ++count_;
    return slot;
}

void TSpellingTable::Place(const TEntry& e, uint64_t hash) {
    const size_t mask = entries_.size() - 1;
    // Linear probing from the masked hash; sizes start at 1024 and double, so the mask works, and
    // the half-full rule guarantees a free entry.
    size_t i = hash & mask;
    while (entries_[i].slot != kNone) i = (i + 1) & mask;
    entries_[i] = e;
}

void TSpellingTable::Clear() {
    // Swapping with empty containers releases their memory, not only their contents.
    std::vector<TEntry>().swap(entries_);
    std::string().swap(arena_);
    count_ = 0;
}

void TSpellingTable::Grow() {
    std::vector<TEntry> old(std::max<size_t>(entries_.size() * 2, 1024));
    old.swap(entries_);
    for (const TEntry& e : old)
        if (e.slot != kNone) Place(e, Hash(std::string_view(arena_.data() + e.offset, e.length)));
}

// ---- TIndexHandler: shared parts ----

TIndexHandler::TIndexHandler(TCorvaneholder* Holder, TIndexFileOpeningMode Mode, const std::u16string& FileName,
                             TCVStatsList* Stats)
    : fTextTagHandler(Holder ? Holder->TextTagHandler : nullptr), fIndexMode(Mode), fStats(Stats), fPai(Holder),
      ItemsToProcess(std::make_unique<TStringList>()) {
    // The names come first because the relationship list created below uses fFilename.
    SetIndexFilenames(FileName);
    GetWordlistIndexSettings(IndexSettings);
    IndexSettings.temp_count = 0;
    stats_total_running_words = std::numeric_limits<int32_t>::max();
    fMarkupSectionStarts = std::make_unique<TSectionStartsList>();
    TypeIndexTree = std::make_unique<TTypeIndexTree>(this);
    TokenIndexTree = std::make_unique<TTokenIndexTree>(this);
    // Both trees are owned here, so these raw cross-pointers last as long as the handler.
    TypeIndexTree->TokenTree = TokenIndexTree.get();
    TokenIndexTree->TypeTree = TypeIndexTree.get();
    TypeIndexTree->fUsing_stoplist = IndexSettings.cluster_settings.use_stoplist_words;
    TypeIndexTree->fLCID = TokenIndexTree->fLCID = LCID();
    TypeIndexTree->SortedWords->TheLCID = LCID();
    // At this point only the trees are told, since the list and the streams do not exist yet;
    // index_unicode_known is then cleared again.
    SetUnicode(false);
    IndexSettings.index_unicode_known = false;
    fMutualInfoList = CreateList<TMutualInfoList>(Holder, lt_relationship_list,
                                                  current_tool_var < kToolCount ? CurrentSignature[current_tool_var] : 0,
                                                  LCID(), static_cast<uint16_t>(CodePage()), IndexSettings.mutual_inforec,
                                                  fFilename, EntriesClassOf<TMutualInfoEntry>, this);
    // A handler is usable only with a non-empty base name.
    fOk = !fFilename.empty();
}

TIndexHandler::~TIndexHandler() { AbandonBuilding(); }

void TIndexHandler::SetIndexFilenames(const std::u16string& FileName) {
    const std::u16string base = WithoutExtension(FileName);
    // Compared with ASCII-only case folding, so a name differing only in letter case is not a
    // change; the first call always counts as changed.
    fFilename_changed = fFilename.empty() || Lower(fFilename) != Lower(base);
    fFilename = base;
    MarkupSectionsFilename = base + u".markup";
    StatsFilename = base + u".stats";
    TokenOrderFilename = base + u".tokens";
    TypeOrderFilename = base + u".types";
}

void TIndexHandler::SetUnicode(bool IsUnicode) {
    // Words being built in UTF-16 are never narrowed.
    if (!IsUnicode && IndexSettings.index_in_unicode && TokenIndexTree->Count() > 0) IsUnicode = true;
    IndexSettings.index_unicode_known = true;
    IndexSettings.index_in_unicode = IsUnicode;
    if (fMutualInfoList) fMutualInfoList->SetUnicode(IsUnicode);
    if (fTypeFileStream) fTypeFileStream->SetUnicode(IsUnicode);
    if (fTokenFileStream) fTokenFileStream->SetUnicode(IsUnicode);
    TypeIndexTree->SetUnicode(IsUnicode);
    TokenIndexTree->SetUnicode(IsUnicode);
}

uint32_t TIndexHandler::LCID() const { return fPai ? fPai->TextSettings_Language().lcid : 0; }

uint32_t TIndexHandler::CodePage() const {
    // Falls back in order: the text settings' code page, then one derived from the language's
    // LCID, then 1252 when there is no holder or neither gives a positive value.
    if (!fPai) return 1252;
    const uint32_t page = fPai->TextSettings_Language().win_codepage;
    if (page != 0) return page;
    const int32_t from_locale = LCIDToCodePage(LCID());
    return from_locale > 0 ? static_cast<uint32_t>(from_locale) : 1252;
}

std::u16string TIndexHandler::WordAsString(const TIndexTypeRec& rec) const {
    return IsUnicode() ? rec.w : AnsiToString(rec.w8, CodePage());
}

void TIndexHandler::SetWordFromString(TIndexTypeRec& rec, std::u16string_view word) const {
    if (IsUnicode()) {
        rec.w.assign(word);
        rec.w8.clear();
    } else {
        rec.w8 = StringToAnsi(word, CodePage());
        rec.w.clear();
    }
}

std::string TIndexHandler::CollationKey(std::u16string_view word) const {
    std::string key;
    const auto n = static_cast<int32_t>(word.size());
    // Two calls: the first asks for the key's size, the second fills a buffer of that size, which
    // is then cut to the bytes actually written; a failed second call leaves the key empty.
    const int32_t needed = GetSortKeyW(LCID(), my_default_sort, word.data(), n, nullptr, 0);
    if (needed > 0) {
        key.resize(static_cast<size_t>(needed));
        const int32_t size = GetSortKeyW(LCID(), my_default_sort, word.data(), n,
                                         reinterpret_cast<uint8_t*>(key.data()), needed);
        key.resize(static_cast<size_t>(std::max(size, 0)));
    }
    // A word the platform cannot key is kept apart by its units.
    if (key.empty())
        for (const char16_t c : word) {
            // High byte first, then low byte, e.g. u'A' (0x0041) gives 0x00 and 0x41, so keys
            // compared byte by byte follow unit order and different words keep different keys.
            key.push_back(static_cast<char>(c >> 8));
            key.push_back(static_cast<char>(c & 0xFF));
        }
    return key;
}

}  // namespace cv
