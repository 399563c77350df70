/*
 * Counts words and word n-grams of UTF-16 text into frequency lists and compares such lists.
 * ForEachWord cuts text into runs of letters and decimal digits; the word-list functions count
 * those runs in a hash map keyed by views into the text, and SimpleWordList turns the counts into
 * a list ordered by frequency or by word. TNGramWalk builds n-grams in one pass, jumping over tags
 * and using white space, symbols and punctuation to decide when a window of n words is recorded,
 * slid on or dropped. BagOfWordsSimilar and TypeAndTokenDifferences2SimpleWordLists look up the
 * words of one list in the other through LinesOf, and RepeatedXCharChunks counts later occurrences
 * of fixed-length chunks.
 */
#include "runtime/strings/my_string_functions_ngrams.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/Locale.h"
#include "runtime/identity/myKpSmall.h"

namespace cv {

namespace {

constexpr size_t npos = std::u16string_view::npos;
// Caps list capacities and rejects texts whose positions would not fit an int32.
constexpr size_t kInt32Max = static_cast<size_t>(std::numeric_limits<int32_t>::max());
// Letters of any kind and decimal digits only; other numbers such as superscripts end a word in
// ForEachWord and SkipNonWord, though Run takes every number category into a word.
constexpr uint32_t kWordChar = U_GC_L_MASK | U_GC_ND_MASK;

uint32_t CategoryMask(UChar32 c) { return U_MASK(u_charType(c)); }

// Calls visit(word) for each word of s; with yield, MyYieldProcess once per
// character.
template <typename Visit>
void ForEachWord(std::u16string_view s, bool yield, Visit visit) {
    // start is npos outside a word; at holds where the current code point begins, so a surrogate
    // pair is tested as one character and never split.
    size_t start = npos;
    for (size_t i = 0; i < s.size();) {
        if (yield) MyYieldProcess();
        const size_t at = i;
        UChar32 c;
        U16_NEXT(s.data(), i, s.size(), c);
        if (CategoryMask(c) & kWordChar) {
            if (start == npos) start = at;
        } else if (start != npos) {
            visit(s.substr(start, at - start));
            start = npos;
        }
    }
    // A word that reaches the end of s has no separator after it, so it is visited here.
    if (start != npos) visit(s.substr(start));
}

using TCounts = std::unordered_map<std::u16string_view, int32_t>;

void CountIn(TCounts& counts, std::u16string_view key) {
    int32_t& f = counts[key];
    // Saturates at the int32 maximum instead of wrapping.
    if (f < std::numeric_limits<int32_t>::max()) ++f;
}

// A simple word list of the counted keys (see the header for its order).
template <typename Counts>
std::unique_ptr<TStringListWithALongint> SimpleWordList(const Counts& counts, bool by_frequency) {
    // Rows are views into the counted text or into the map's strings; the words are copied only at
    // AddOne.
    std::vector<std::pair<std::u16string_view, int32_t>> rows(counts.begin(), counts.end());
    if (by_frequency) {
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            // Ties in frequency are ordered by code units, so {b:2, a:2, c:5} gives c, a, b.
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
    } else {
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    auto list = std::make_unique<TStringListWithALongint>();
    list->SetCaseSensitive(true);
    list->SetUseLocale(false);
    list->SetCapacity(static_cast<int32_t>(std::min(rows.size(), kInt32Max)));
    for (const auto& [word, f] : rows) list->AddOne(std::u16string(word), f);
    // Marked sorted only after the rows have been added in code-unit order.
    if (!by_frequency) list->SetSorted(true);
    return list;
}

// Line of each word of a simple word list (the first, should one repeat).
std::unordered_map<std::u16string_view, int32_t> LinesOf(const TStringListWithALongint& list) {
    std::unordered_map<std::u16string_view, int32_t> lines;
    lines.reserve(static_cast<size_t>(list.Count()));
    // try_emplace keeps the first line of a repeated word.
    for (int32_t i = 0; i < list.Count(); ++i) lines.try_emplace(list.Get(i), i);
    return lines;
}

// The n-gram walk of SimpleNGramListOfTxt.
class TNGramWalk {
public:
    TNGramWalk(std::u16string_view text, int32_t n, int32_t longest_tag,
               const TProgressChangedFunct& progress)
        : text_(text), n_(n), longest_tag_(longest_tag), progress_(progress) {
        last_ = text.size();
        // last_ steps back one code point, so a text ending in a surrogate pair gets the pair's
        // first unit; an empty text keeps 0.
        if (last_ > 0) U16_BACK_1(text.data(), 0, last_);
    }

    void Run() {
        size_t i = 0;
        while (i < text_.size()) {
            MyYieldProcess();
            size_t next = i;
            UChar32 c;
            U16_NEXT(text_.data(), next, text_.size(), c);
            const uint32_t gc = CategoryMask(c);
            // Any letter or number category extends the open word; the code point is appended with
            // both its surrogates.
            if (gc & (U_GC_L_MASK | U_GC_N_MASK)) {
                current_.append(text_.substr(i, next - i));
                word_open_ = true;
                i = next;
            } else if ((gc & U_GC_Z_MASK) || ((gc & U_GC_CC_MASK) && u_isUWhiteSpace(c))) {
                // A line break or a tab separates words as a space does.
                EndWord(true, i);
                // After a space, punctuation, symbols and whole tags up to the next letter or
                // digit are passed over, so with n=2 "a - b" records "a b".
                i = SkipNonWord(next);
            } else if (c == u'<') {
                // On at the tag's end character, which is handled as itself.
                const size_t end = TagEnd(i);
                // The tag's contents never reach the window and a word before "<" stays open: in
                // "ab<i>cd" the ">" is a symbol, ends "ab" without a space, and "cd" then joins it
                // as "abcd".
                i = end == npos ? text_.size() : end;
            } else if (gc & (U_GC_C_MASK | U_GC_S_MASK)) {
                // A symbol or non-space control ends a word without a space, so "a$b" becomes "ab"
                // while counting two words.
                EndWord(false, i);
                i = next;
            } else {  // punctuation and marks
                EndAtPunctuation(c, gc, i);
                i = SkipNonWord(next);
            }
        }
        // Counts the word that runs to the end of the text.
        EndWord(false, text_.size());
    }

    // Keyed by full copies, since current_ keeps changing.
    std::unordered_map<std::u16string, int32_t> counts;

private:
    bool IsWordCharAt(size_t i) const {
        UChar32 c;
        // U16_GET reads the whole code point even when i falls on a trailing surrogate.
        U16_GET(text_.data(), 0, i, text_.size(), c);
        return (CategoryMask(c) & kWordChar) != 0;
    }

    // The end of the tag that starts at lt: its ">", or the first character
    // of code 32 or below at least longest_tag characters on; npos when the
    // tag runs to the end of the text.
    size_t TagEnd(size_t lt) const {
        for (size_t j = lt + 1; j < text_.size(); ++j) {
            const char16_t c = text_[j];
            if (c == u'>') return j;
            // With longest_tag 10, the space in "<a b>" is only 2 on, so the walk goes on to ">";
            // a returned space or control is then handled by Run as white space.
            if (c <= 32 && j - lt >= static_cast<size_t>(std::max(longest_tag_, 0))) return j;
        }
        return npos;
    }

    // From k on, past characters that are neither letters nor digits (a tag
    // with its end character), stopping at the last character at the latest.
    size_t SkipNonWord(size_t k) const {
        // Skipping ends before last_, so the last character goes through Run's own tests unless a
        // tag jump passes it.
        while (k < last_ && !IsWordCharAt(k)) {
            if (text_[k] == u'<') {
                const size_t end = TagEnd(k);
                if (end == npos) return text_.size();
                // Past the tag's end character, whether ">" or a space or control.
                k = end + 1;
            } else {
                U16_FWD_1(text_.data(), k, text_.size());
            }
        }
        return k;
    }

    // Counts the word read since the last count; a full window is recorded
    // and slides on. With space, the next word is parted from this one.
    void EndWord(bool space, size_t at) {
        if (!word_open_) {
            // A word that a symbol or a tag's ">" ended is parted from the
            // next by the white space that follows it.
            if (space && !current_.empty() && current_.back() != u' ') current_ += u' ';
            return;
        }
        word_open_ = false;
        // With n=2 and "red big car": "red" leaves "red ", "big" records "red big" and slides to
        // "big ", "car" records "big car".
        if (++count_ >= n_) {
            Record(at);
            Slide();
        } else if (space) {
            current_ += u' ';
        }
    }

    void EndAtPunctuation(UChar32 c, uint32_t gc, size_t at) {
        // Punctuation with no open word changes nothing.
        if (!word_open_) return;
        word_open_ = false;
        // A window not yet full runs on across any punctuation: with n=2, "a. b" records "a b".
        if (++count_ < n_) {
            current_ += u' ';
            return;
        }
        Record(at);
        // Connector punctuation, dashes and commas let a full window slide on; other punctuation
        // such as "." starts the next n-gram empty.
        if ((gc & (U_GC_PC_MASK | U_GC_PD_MASK)) || c == u',') {
            Slide();
        } else {
            current_.clear();
            count_ = 0;
        }
    }

    void Record(size_t at) {
        const auto [it, added] = counts.try_emplace(current_, 0);
        // Saturating, as in CountIn.
        if (it->second < std::numeric_limits<int32_t>::max()) ++it->second;
        // Progress is reported only for a new n-gram, as the share of the text up to the character
        // at at: at 49 of 200 code units gives 25.
        if (added && progress_)
            progress_(static_cast<int32_t>(static_cast<int64_t>(std::min(at + 1, text_.size())) * 100 /
                                           static_cast<int64_t>(text_.size())));
    }

    // Drops the first word and its space; a window of one word (or of words
    // run together) starts empty.
    void Slide() {
        // With n=3, "a b c" becomes "b c " and count_ 2, ready for the next word.
        const size_t space = current_.find(u' ');
        // Without a space the words were run together and cannot be parted, so the window
        // restarts.
        if (n_ <= 1 || space == std::u16string::npos) {
            current_.clear();
            count_ = 0;
            return;
        }
        current_.erase(0, space + 1);
        --count_;
        current_ += u' ';
    }

    std::u16string_view text_;
    int32_t n_;
    int32_t longest_tag_;
    // Held by reference, so the walk must not outlive the caller's callback.
    const TProgressChangedFunct& progress_;
    size_t last_ = 0;  // where the last character starts
    std::u16string current_;
    // Words in the window, including those run together.
    int32_t count_ = 0;
    // True while letters or numbers have been read since the word was last counted.
    bool word_open_ = false;
};

}  // namespace

// Runs of letters and decimal digits: "" gives 0, "it's" gives 2.
int32_t BasicWordCount(std::u16string_view s) {
    int32_t n = 0;
    ForEachWord(s, false, [&n](std::u16string_view) { ++n; });
    return n;
}

std::unique_ptr<TStringListWithALongint> SimpleWordListOfTxt(std::u16string_view text,
                                                             int32_t shortest, bool by_frequency) {
    TCounts counts;
    ForEachWord(text, true, [&](std::u16string_view word) {
        // Widened to int64 so a shortest of 0 or less takes every word; lengths are in code units.
        if (static_cast<int64_t>(word.size()) >= shortest) CountIn(counts, word);
    });
    return SimpleWordList(counts, by_frequency);
}

std::unique_ptr<TStringListWithALongint> SimpleWordListOfTxt(std::u16string_view text,
                                                             const TStringTestedBooleanFunct& wanted,
                                                             bool by_frequency) {
    TCounts counts;
    // Reused copy, since wanted takes a string; an empty wanted keeps every word.
    std::u16string word_copy;
    ForEachWord(text, true, [&](std::u16string_view word) {
        if (wanted) {
            word_copy.assign(word);
            if (!wanted(word_copy)) return;
        }
        CountIn(counts, word);
    });
    return SimpleWordList(counts, by_frequency);
}

std::unique_ptr<TStringListWithALongint> SimpleNGramListOfTxt(std::u16string_view text, int32_t n,
                                                              int32_t longest_tag, bool by_frequency,
                                                              const TProgressChangedFunct& progress) {
    // An n below 1 gives an empty list in the requested order.
    if (n < 1) return SimpleWordList(TCounts{}, by_frequency);
    TNGramWalk walk(text, n, longest_tag, progress);
    walk.Run();
    return SimpleWordList(walk.counts, by_frequency);
}

TFreqDifference BagOfWordsSimilar(std::u16string_view text1, std::u16string_view text2,
                                  int32_t largest_difference, int32_t lowest_frequency,
                                  int32_t shortest) {
    // Upper-cased with the user's default locale so letter case does not count; both lists run
    // from the most frequent word down.
    const auto list1 = SimpleWordListOfTxt(UpperCase(text1, LOCALE_USER_DEFAULT), shortest, true);
    const auto list2 = SimpleWordListOfTxt(UpperCase(text2, LOCALE_USER_DEFAULT), shortest, true);
    // Walks the list with more distinct words, list2 on a tie; words found only in the other list
    // are never examined.
    const bool walk_second = list2->Count() >= list1->Count();
    const TStringListWithALongint& walked = walk_second ? *list2 : *list1;
    const TStringListWithALongint& other = walk_second ? *list1 : *list2;
    const auto other_lines = LinesOf(other);
    TFreqDifference answer;
    for (int32_t i = 0; i < walked.Count(); ++i) {
        const int32_t f = walked.GetOne(i);
        if (f < lowest_frequency) continue;
        const auto it = other_lines.find(walked.Get(i));
        const int32_t g = it == other_lines.end() ? 0 : other.GetOne(it->second);
        // With largest_difference 2, f 5 and g 2 differ by 3, so that word is the answer; f 4 and
        // g 2 would be passed over.
        if (std::abs(int64_t{f} - g) <= int64_t{largest_difference}) continue;
        answer.wd = walked.Get(i);
        // Frequencies are mapped back so first_text_freq always belongs to text1.
        answer.first_text_freq = walk_second ? g : f;
        answer.second_text_freq = walk_second ? f : g;
        break;
    }
    return answer;
}

TTypeAndTokenAndSinglesDifferences TypeAndTokenDifferences2SimpleWordLists(
    const TStringListWithALongint& list1, const TStringListWithALongint& list2,
    float /*first_threshold*/, float threshold, std::u16string& last_different_word) {
    TTypeAndTokenAndSinglesDifferences d;
    const auto lines1 = LinesOf(list1);
    const auto lines2 = LinesOf(list2);
    std::vector<bool> marked(static_cast<size_t>(list2.Count()), false);
    int64_t type_diffs = 0, token_diffs = 0, tokens = 0, extra_types = 0;
    for (int32_t i = 0; i < list1.Count(); ++i) {
        const int32_t f1 = list1.GetOne(i);
        // tokens adds list1 frequencies and, below, those of list2-only words; a shared word's
        // list2 frequency is never added.
        tokens += f1;
        const auto it = lines2.find(list1.Get(i));
        if (it == lines2.end()) {
            ++type_diffs;
            token_diffs += f1;
            last_different_word = list1.Get(i);
        } else {
            marked[static_cast<size_t>(it->second)] = true;
            // A shared word adds only its frequency difference.
            token_diffs += std::abs(int64_t{list2.GetOne(it->second)} - f1);
        }
    }
    for (int32_t j = 0; j < list2.Count(); ++j) {
        // The lines1 test also passes over a later repeat in list2 of a shared word, which is not
        // marked.
        if (marked[static_cast<size_t>(j)] || lines1.count(list2.Get(j)) != 0) continue;
        const int32_t f2 = list2.GetOne(j);
        // Ends as the last unmatched word, list2's coming after list1's; unchanged when every word
        // matches.
        last_different_word = list2.Get(j);
        ++type_diffs;
        token_diffs += f2;
        tokens += f2;
        ++extra_types;
    }
    // Sums are kept in int64 and clamped into int32 for the record.
    auto clamped = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    };
    d.type_diffs = clamped(type_diffs);
    d.token_diffs = clamped(token_diffs);
    // Distinct words of both lists: list1's lines plus the words only in list2.
    const int64_t types = list1.Count() + extra_types;
    d.type_diff_pc = types != 0 ? static_cast<float>(static_cast<double>(type_diffs) * 100.0 /
                                                     static_cast<double>(types))
                                : 0.0f;
    d.token_diff_pc = tokens != 0 ? static_cast<float>(static_cast<double>(token_diffs) * 100.0 /
                                                       static_cast<double>(tokens))
                                  : 0.0f;
    // list1 {a:3, b:1} and list2 {a:1, c:2} give 2 type differences of 3 (66.7) and 5 token
    // differences of 6 (83.3); either at most threshold sets show_it.
    d.show_it = d.type_diff_pc <= threshold || d.token_diff_pc <= threshold;
    return d;
}

std::unique_ptr<TStringListWith2LongintList> RepeatedXCharChunks(int32_t chunk_length,
                                                                 int32_t fewest_hits, int32_t enough,
                                                                 std::u16string_view text,
                                                                 const TProgressChangedFunct& progress) {
    auto list = std::make_unique<TStringListWith2LongintList>();
    // A text longer than the int32 maximum could not hold its 1-based positions in the list.
    if (chunk_length <= 0 || text.empty() || text.size() > kInt32Max) return list;
    const size_t length = static_cast<size_t>(chunk_length);
    std::unordered_map<std::u16string, int32_t> lines;
    int32_t repeated = 0;
    // Chunks do not overlap and a shorter tail is never taken: 250 code units with length 100 give
    // chunks at 0 and 100.
    for (size_t start = 0; text.size() - start >= length; start += length) {
        const size_t after = start + length;
        if (progress)
            progress(static_cast<int32_t>(static_cast<int64_t>(after) * 100 /
                                          static_cast<int64_t>(text.size())));
        std::u16string chunk = Trim(text.substr(start, length));
        // More than 100 code units must remain after trimming, so a chunk_length of 100 or less
        // yields nothing.
        if (chunk.size() <= 100) continue;
        MyYieldProcess();
        // Occurrences are looked for only after the chunk's own end, overlapping ones included;
        // the chunk's own place is not a hit.
        for (size_t at = text.find(chunk, after); at != npos; at = text.find(chunk, at + 1)) {
            // Identical chunks share one line through the map, so their hits add up.
            const auto [it, added] = lines.try_emplace(chunk, list->Count());
            if (added) {
                // The first hit adds the line with count 1 and the 1-based position of that hit.
                list->AddOne(chunk, {1, static_cast<int32_t>(at + 1)});
            } else {
                list->IncOne(it->second, t2_long0);
                // repeated counts the lines that have just reached two hits.
                if (list->GetOne(it->second).long0 == 2) ++repeated;
            }
            // Leaves only this chunk's search; the walk over chunks goes on.
            if (list->Count() >= enough && repeated >= enough) break;
        }
    }
    if (list->Count() > 1) list->SortOnFreq();
    // Deleting from the back keeps the lines still to be checked at their indexes.
    for (int32_t i = list->Count() - 1; i >= 0; --i)
        if (list->GetOne(i).long0 < fewest_hits) list->Delete(i);
    return list;
}

}  // namespace cv
