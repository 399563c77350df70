/*
 * Cuts UTF-16 text into sentences and records sentences that repeat within and across texts.
 * Characters are classified by ICU general category and, in the separator-free path of
 * SentencesFromParagraph, also by the locale's CT_CTYPE1 kinds. TRepeatedChunks loads a text into
 * txt. AddToRepeatedSentencesInTxt then walks its CRLF-ended paragraphs from valid sentence starts
 * and splits each one with SentencesExtractedFromParagraph. It counts every distinct sentence over
 * the whole text and files those met at least min_hits times in chunks_list, whose hash index is
 * rebuilt on demand after sorts or outside edits.
 */
#include "runtime/strings/my_string_functions_sentences.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CharTypes.h"
#include "runtime/files/sentence_terminators.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/StretchIndex.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "runtime/strings/my_string_functions_markup.h"

namespace cv {

namespace {

// Positions are returned as int32_t, so texts longer than this are turned away, less a margin
// where a position is added to.
constexpr size_t kInt32Max = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// The general category mask of the character that unit i (0-based, in range)
// belongs to.
uint32_t CategoryAt(std::u16string_view s, size_t i) {
    UChar32 c;
    // U16_GET steps back from a trail unit, so both halves of a pair classify as the code point
    // they encode; a lone surrogate classifies as itself.
    U16_GET(s.data(), 0, i, s.size(), c);
    return U_MASK(u_charType(c));
}

bool IsLetterOrDigitAt(std::u16string_view s, size_t i) {
    return (CategoryAt(s, i) & (U_GC_L_MASK | U_GC_ND_MASK)) != 0;
}

// The unit after the character that starts at unit i.
size_t NextCharAt(std::u16string_view s, size_t i) {
    U16_FWD_1(s.data(), i, s.size());
    return i;
}

template <size_t N>
bool InTable(const std::array<char16_t, N>& table, char16_t c) {
    // binary_search needs each table passed here to be sorted by code.
    return std::binary_search(table.begin(), table.end(), c);
}

// Punctuation that never ends a sentence in the locale-kind splitter, besides
// punct_not_ending_sent.
constexpr std::array<char16_t, 15> kNeverEnding{
    0x0022, 0x0023, 0x0025, 0x0026, 0x0027, 0x002A, 0x002C, 0x002F,
    0x003A, 0x003B, 0x0040, 0x005C, 0x00A1, 0x00B7, 0x00BF,
};

bool IsAnyTerminator(char16_t c) {
    return InTable(basic_sent_terminators, c) || InTable(other_sent_terminators, c);
}

void AddTrimmedIfNotEmpty(TStringList& list, std::u16string_view piece) {
    std::u16string trimmed = Trim(piece);
    if (!trimmed.empty()) list.Add(std::move(trimmed));
}

// Tags of at most longest_tag characters ("<" up to, not including, the next
// ">") become punctuation only.
void MarkTagsAsPunctuation(std::u16string_view text, int32_t longest_tag, uint16_t* kinds) {
    size_t lt = text.find(u'<');
    while (lt != std::u16string_view::npos) {
        const size_t gt = text.find(u'>', lt + 1);
        if (gt == std::u16string_view::npos) return;
        // "<b>" has lt 0 and gt 2, a span of 2; fill stops before gt, so the ">" keeps its own
        // kind. A negative longest_tag marks nothing.
        if (longest_tag >= 0 && gt - lt <= static_cast<size_t>(longest_tag)) {
            std::fill(kinds + lt, kinds + gt, uint16_t{C1_PUNCT});
            lt = text.find(u'<', gt + 1);
        } else {
            // A tag that is too long is skipped one unit on, so a "<" inside it can still open a
            // shorter tag.
            lt = text.find(u'<', lt + 1);
        }
    }
}

// The locale-kind splitter.
void SplitByKinds(std::u16string_view text, LCID locale, int32_t longest_tag, TStringList& out) {
    const size_t n = text.size();
    if (n == 0 || n > kInt32Max - 2) return;
    std::vector<uint16_t> kinds(n + 2);
    if (!GetStringTypeExNT2000(true, locale, CT_CTYPE1, text.data(), static_cast<int32_t>(n),
                               kinds))
        return;
    // Sentinels: slot n has no kind, so a mark ending the text is never skipped as one followed by
    // a lower-case letter or digit. Slot n+1 is a letter without C1_LOWER, so the scan for the
    // next letter stops there at the latest and the end of the text allows a cut.
    kinds[n] = 0;
    kinds[n + 1] = C1_ALPHA;
    if (text.find(u'<') != std::u16string_view::npos)
        MarkTagsAsPunctuation(text, longest_tag, kinds.data());

    constexpr uint16_t kWordKinds = C1_ALPHA | C1_DIGIT;
    constexpr uint16_t kGaps = C1_SPACE | C1_CNTRL | C1_BLANK;
    size_t start = 0;
    // The scan starts at the second character, so the first character never ends a sentence.
    size_t i = n > 1 ? NextCharAt(text, 0) : n;
    while (i < n) {
        const char16_t c = text[i];
        const size_t next = NextCharAt(text, i);
        // A cut needs locale punctuation of category Po, outside both exclusion tables, and no
        // lower-case letter or digit right after a terminator; the "." of "3.5" or "e.g" is passed
        // over.
        if ((kinds[i] & C1_PUNCT) == 0 || (CategoryAt(text, i) & U_GC_PO_MASK) == 0 ||
            InTable(punct_not_ending_sent, c) || InTable(kNeverEnding, c) ||
            (IsAnyTerminator(c) && (kinds[next] & (C1_LOWER | C1_DIGIT)) != 0)) {
            i = next;
            continue;
        }
        // Closing marks up to the first gap stay with the sentence.
        size_t letter = next;
        while ((kinds[letter] & kWordKinds) == 0) ++letter;
        size_t end = i;
        // end is the first gap after the mark, else the last unit before the next letter, else the
        // mark itself. In 'He said "Stop." Then' the quote and the space join the piece, and
        // trimming drops the space.
        for (size_t k = next; k < std::min(letter, n); ++k) {
            end = k;
            if (kinds[k] & kGaps) break;
        }
        // A lower-case letter next means the sentence goes on.
        if (kinds[letter] & C1_LOWER) {
            i = next;
            continue;
        }
        AddTrimmedIfNotEmpty(out, text.substr(start, end + 1 - start));
        start = end + 1;
        i = start;
    }
    if (start < n) AddTrimmedIfNotEmpty(out, text.substr(start));
}

}  // namespace

// ---------------------------------------------------------------------------
// Sentence boundaries

bool IsPotentialSentenceTerminator(char16_t c) {
    // Quick rejections come before the table lookups; the front() test needs
    // other_sent_terminators to be sorted.
    if (c < 33 || (c >= 64 && c <= 125)) return false;
    if (InTable(basic_sent_terminators, c)) return true;
    return c >= other_sent_terminators.front() && InTable(other_sent_terminators, c);
}

int32_t EndOfSentence(int32_t from, std::u16string_view s) {
    if (s.size() > kInt32Max) return -1;
    const size_t n = s.size();
    bool seen = false;
    // Example: "Hi. Yo" from 1 answers 3, the "." before a space; in "3.5" the "." precedes a
    // digit and does not count. -1 comes only when no letter or digit lies at or after from, since
    // once one is seen the last character ends the sentence.
    for (size_t i = static_cast<size_t>(std::max(from, 1) - 1); i < n;) {
        const size_t next = NextCharAt(s, i);
        if (!seen && IsLetterOrDigitAt(s, i)) seen = true;
        if (seen) {
            if (next >= n) return static_cast<int32_t>(i + 1);
            if (i > 0 && IsPotentialSentenceTerminator(s[i]) && !IsLetterOrDigitAt(s, next))
                return static_cast<int32_t>(i + 1);
        }
        i = next;
    }
    return -1;
}

int32_t FirstLetterOrDigitPosAfterSentenceEnd(std::u16string_view s, int32_t p) {
    if (s.empty() || s.size() > kInt32Max) return p;
    const size_t n = s.size();
    size_t i = static_cast<size_t>(std::max(p, 1) - 1);
    // A p past the end comes back as the last position, as does a search that finds no letter or
    // digit: "..." from 1 gives 3.
    if (i >= n) return static_cast<int32_t>(n);
    while (!IsLetterOrDigitAt(s, i)) {
        const size_t next = NextCharAt(s, i);
        if (next >= n) break;
        i = next;
    }
    return static_cast<int32_t>(i + 1);
}

bool FirstCharAfterSentenceEndUpperCase(std::u16string_view s, int32_t p) {
    if (p < 1 || static_cast<size_t>(p) > s.size()) return true;
    const size_t i = static_cast<size_t>(p - 1);
    // The last position passes even for a lower-case letter, which is what lets the loop of
    // FirstValidStartOfSentence stop at the end.
    return NextCharAt(s, i) >= s.size() || (CategoryAt(s, i) & U_GC_LL_MASK) == 0;
}

int32_t FirstValidStartOfSentence(std::u16string_view s, int32_t p) {
    if (s.empty() || s.size() > kInt32Max) return p;
    p = FirstLetterOrDigitPosAfterSentenceEnd(s, p);
    // Example: in "and so. The end" from 1, "a" is lower case, EndOfSentence(2) finds the "." at
    // 7, and "T" at 9 is the answer. p moves forward on each pass, since the end lies at or after
    // p + 1.
    while (!FirstCharAfterSentenceEndUpperCase(s, p)) {
        const int32_t end = EndOfSentence(p + 1, s);
        if (end < 0) return static_cast<int32_t>(s.size());
        p = FirstLetterOrDigitPosAfterSentenceEnd(s, end + 1);
    }
    return p;
}

// ---------------------------------------------------------------------------
// Splitters

std::unique_ptr<TStringList> SentencesExtractedFromParagraph(bool include_unterminated,
                                                             int32_t minimum,
                                                             std::u16string_view paragraph) {
    auto list = std::make_unique<TStringList>();
    const size_t n = paragraph.size();
    if (n > kInt32Max) return list;
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    // kCounted characters add to the count but cannot open a sentence; kStarting characters also
    // open one when none is pending.
    constexpr uint32_t kCounted = U_GC_LL_MASK | U_GC_LM_MASK | U_GC_M_MASK;
    constexpr uint32_t kStarting = U_GC_LU_MASK | U_GC_LT_MASK | U_GC_LO_MASK | U_GC_N_MASK;
    size_t start = kNone;
    int32_t count = 0;
    auto offer = [&](size_t end) {  // end: one past the sentence
        std::u16string sentence = Trim(paragraph.substr(start, end - start));
        // The signed comparison keeps a negative minimum from becoming a huge unsigned bound; the
        // count restarts after every offered sentence, whether it is kept or not.
        if (static_cast<int64_t>(sentence.size()) > minimum) list->Add(std::move(sentence));
        count = 0;
    };
    for (size_t i = 0; i < n;) {
        const size_t next = NextCharAt(paragraph, i);
        // With include_unterminated the last character is not classified: a pending sentence runs
        // to the end and no new one starts there. Without it, a pending start at the end is
        // dropped.
        if (include_unterminated && next >= n) {
            if (start != kNone) offer(n);
            break;
        }
        const uint32_t gc = CategoryAt(paragraph, i);
        if (gc & kCounted) {
            ++count;
        } else if (gc & kStarting) {
            if (start == kNone) start = i;
            ++count;
        } else if ((gc & U_GC_PO_MASK) && count >= minimum && start != kNone &&
                   IsPotentialSentenceTerminator(paragraph[i]) &&
                   (next >= n || (CategoryAt(paragraph, next) & U_GC_ND_MASK) == 0)) {
            // Example with minimum 2: "Dr. Who ran. Yes" offers "Dr." and "Who ran.", each with
            // its terminator; "Yes" is kept only with include_unterminated.
            offer(next);
            start = kNone;
        }
        i = next;
    }
    return list;
}

std::unique_ptr<TStringList> SentencesFromParagraph(std::u16string_view text,
                                                    std::u16string_view separator, LCID locale,
                                                    int32_t longest_tag) {
    auto list = std::make_unique<TStringList>();
    if (separator.empty()) {
        SplitByKinds(text, locale, longest_tag, *list);
        return list;
    }
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::u16string_view::npos;
         at = text.find(separator, from)) {
        AddTrimmedIfNotEmpty(*list, text.substr(from, at - from));
        // Example: "a||b||" with "||" gives "a" and "b"; the empty last piece is dropped.
        from = at + separator.size();
    }
    AddTrimmedIfNotEmpty(*list, text.substr(from));
    return list;
}

// ---------------------------------------------------------------------------
// TStringlistWithListOfOccurrences

TStringlistWithListOfOccurrences::TStringlistWithListOfOccurrences() : TStringList(true) {
    // Exact, locale-free comparison agrees with the hash index.
    SetCaseSensitive(true);
    SetUseLocale(false);
}

void TStringlistWithListOfOccurrences::RebuildIndex() {
    index_.clear();
    index_.reserve(static_cast<size_t>(Count()));
    // try_emplace keeps the first index of a repeated line, so lookups answer that line's lowest
    // index.
    for (int32_t i = 0; i < Count(); ++i) index_.try_emplace(Get(i), i);
    index_valid_ = true;
}

int32_t TStringlistWithListOfOccurrences::IndexOfLine(const std::u16string& sentence) {
    // A size mismatch here, or below an entry that points past the list or at another line, shows
    // that lines were changed outside; the index is then rebuilt.
    if (!index_valid_ || index_.size() != static_cast<size_t>(Count())) RebuildIndex();
    auto it = index_.find(sentence);
    if (it != index_.end() && (it->second >= Count() || Get(it->second) != sentence)) {
        RebuildIndex();
        it = index_.find(sentence);
    }
    return it == index_.end() ? -1 : it->second;
}

int32_t TStringlistWithListOfOccurrences::AddOrIncOneByFreq(const std::u16string& sentence,
                                                            int32_t text_number,
                                                            int32_t frequency) {
    int32_t index = IndexOfLine(sentence);
    if (index < 0) {
        index = AddObject(sentence, new TListOfOccurrences);
        // Recording the new line keeps the index size equal to Count, so the next lookup needs no
        // rebuild.
        index_.emplace(sentence, index);
    }
    TListOfOccurrences* occurrences = GetAListOfOccurrences(index);
    if (occurrences == nullptr) {  // a line put in without its list
        occurrences = new TListOfOccurrences;
        SetObject(index, occurrences);
    }
    // Entries are keyed by text number in long0, so each text keeps one entry whose long1
    // accumulates, and Repeateds therefore counts texts.
    const int32_t entry = occurrences->LongIndexOf(text_number, t2_long0);
    if (entry >= 0) occurrences->AddToOneFreq(entry, frequency, t2_long1);
    else occurrences->AddOne({text_number, frequency});
    return index;
}

TListOfOccurrences* TStringlistWithListOfOccurrences::GetAListOfOccurrences(int32_t index) const {
    // A slot flagged by ObjectIsInt, or one holding another class of object, yields null.
    if (index < 0 || index >= Count() || ObjectIsInt(index)) return nullptr;
    return dynamic_cast<TListOfOccurrences*>(Objects(index));
}

int32_t TStringlistWithListOfOccurrences::Repeateds() const {
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const TListOfOccurrences* occurrences = GetAListOfOccurrences(i);
        if (occurrences != nullptr && occurrences->Count() > 1) ++n;
    }
    return n;
}

namespace {

// Sorts the lines on a key of their occurrence lists, ties in decreasing
// order of the line text; ascending or descending on the key.
template <typename KeyOf>
void SortOnOccurrences(TStringlistWithListOfOccurrences& list, bool descending, KeyOf key_of) {
    // Keys are computed once per occurrence list before sorting and keyed by pointer. The pointer
    // moves with its line, so the comparator needs no summing. Lines without a list share the key
    // of null.
    std::unordered_map<const TObject*, int64_t> keys;
    keys.reserve(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i)
        keys[list.GetAListOfOccurrences(i)] = key_of(list.GetAListOfOccurrences(i));
    list.CustomSort([&](TStringList& l, int32_t a, int32_t b) {
        auto& self = static_cast<TStringlistWithListOfOccurrences&>(l);
        const int64_t ka = keys[self.GetAListOfOccurrences(a)];
        const int64_t kb = keys[self.GetAListOfOccurrences(b)];
        if (ka != kb) return (ka < kb) != descending ? -1 : 1;
        const int c = l.Get(a).compare(l.Get(b));
        // Inverted: on equal keys the greater line text comes first.
        return c < 0 ? 1 : (c > 0 ? -1 : 0);
    });
}

}  // namespace

void TStringlistWithListOfOccurrences::SortAllOccurrencesFreqDescending() {
    SortOnOccurrences(*this, true, [](const TListOfOccurrences* o) -> int64_t {
        return o != nullptr ? o->TotalOf(t2_long1) : 0;
    });
    // Sorting moves lines, so the next lookup rebuilds the index.
    index_valid_ = false;
}

void TStringlistWithListOfOccurrences::SortAllOccurrencesFileAscending() {
    SortOnOccurrences(*this, false, [](const TListOfOccurrences* o) -> int64_t {
        // -1 puts lines without a list ahead of those with a non-negative first text number.
        return o != nullptr ? o->GetADouble(0).long0 : -1;
    });
    index_valid_ = false;
}

// ---------------------------------------------------------------------------
// TRepeatedChunks

TRepeatedChunks::TRepeatedChunks()
    : display_index(std::make_unique<TCVLongintList>()),
      fnames(std::make_unique<TFolderEfficientFileStringlist>()),
      chunks_list(std::make_unique<TStringlistWithListOfOccurrences>()) {}

TRepeatedChunks::~TRepeatedChunks() { Clear(); }

void TRepeatedChunks::Clear() {
    if (chunks_list) chunks_list->Clear();
    if (fnames) fnames->Clear();
    if (display_index) display_index->Clear();
}

void TRepeatedChunks::SetSettings(bool include_unterminated_sentences_, int32_t tag_span_,
                                  int32_t min_hits_, int32_t min_sentence_length_,
                                  TProgressChangedFunct this_reporting_,
                                  TProgressChangedFunct overall_reporting_,
                                  TTellCountEvent running_total_reporting_) {
    include_unterminated_sentences = include_unterminated_sentences_;
    tag_span = tag_span_;
    min_hits = min_hits_;
    min_sentence_length = min_sentence_length_;
    this_reporting = std::move(this_reporting_);
    overall_reporting = std::move(overall_reporting_);
    running_total_reporting = std::move(running_total_reporting_);
}

int32_t TRepeatedChunks::LoadATextFile(const std::u16string& file_name) {
    std::error_code ec;
    if (!fnames || !std::filesystem::is_regular_file(ToPath(file_name), ec)) return -1;
    // The file is read before its name is added, so a read that throws leaves fnames and txt as
    // they were; the error_code overload above makes a filesystem error answer -1.
    std::u16string text = MarkupFreeTextFromAFile(file_name, tag_span);
    const int32_t index = fnames->Add(file_name);
    txt = std::move(text);
    return index;
}

std::u16string TRepeatedChunks::GetAFilename(int32_t n) const {
    return fnames ? fnames->GetFullFilename(n) : std::u16string();
}

void TRepeatedChunks::AddToRepeatedSentencesInTxt(int32_t text_number, int32_t text_count) {
    if (!chunks_list) throw Exception(u"list not assigned");
    // Undoes an earlier Stop, so each new text is searched.
    processing = true;
    if (overall_reporting && text_count > 0)
        overall_reporting(static_cast<int32_t>(int64_t{text_number} * 100 / text_count));
    AddedToRepeatedSentencesInTxt(text_number, txt);
    if (running_total_reporting) running_total_reporting(chunks_list->Count());
}

int32_t TRepeatedChunks::AddedToRepeatedSentencesInTxt(int32_t text_number,
                                                       std::u16string_view text) {
    if (!chunks_list) throw Exception(u"chunks_list not assigned");
    const int32_t before = chunks_list->Count();
    // The bound lets p = line_break + 3 fit in an int32_t.
    if (text.empty() || text.size() > kInt32Max - 3) return 0;
    const auto length = static_cast<int64_t>(text.size());
    std::unordered_set<std::u16string> seen;
    std::optional<TStretchIndex> stretches;  // built when first needed
    int32_t p = FirstValidStartOfSentence(text, 1);
    while (processing) {
        const size_t line_break = text.find(u"\r\n", static_cast<size_t>(p - 1));
        // Only paragraphs closed by CRLF are searched; text after the last CRLF is not.
        if (line_break == std::u16string_view::npos) break;
        const size_t from = static_cast<size_t>(p - 1);
        const std::u16string paragraph = Trim(text.substr(from, line_break - from));
        if (!paragraph.empty()) {
            const auto sentences = SentencesExtractedFromParagraph(
                include_unterminated_sentences, min_sentence_length, paragraph);
            for (int32_t i = 0; i < sentences->Count(); ++i) {
                const std::u16string& sentence = sentences->Get(i);
                // Each sentence is counted once per text, since CountOf covers the whole text and
                // not only this paragraph.
                if (sentence.empty() || !seen.insert(sentence).second) continue;
                MyYieldProcess();
                if (this_reporting && length > 100000)
                    this_reporting(static_cast<int32_t>(int64_t{p} * 100 / length));
                // Built only when a first sentence needs counting, then reused for the rest of the
                // text.
                if (!stretches) stretches.emplace(text);
                const int32_t count = stretches->CountOf(sentence);
                if (count >= min_hits) chunks_list->AddOrIncOneByFreq(sentence, text_number, count);
            }
        }
        // line_break is the 0-based index of the CR, so adding 3 gives the 1-based position after
        // the LF: a CR at index 10 gives p = 13.
        p = FirstValidStartOfSentence(text, static_cast<int32_t>(line_break) + 3);
    }
    return chunks_list->Count() - before;
}

void TRepeatedChunks::SortDescendingFreq() {
    if (chunks_list) chunks_list->SortAllOccurrencesFreqDescending();
}

void TRepeatedChunks::SortAScendingFilenumbers() {
    if (chunks_list) chunks_list->SortAllOccurrencesFileAscending();
}

}  // namespace cv
