// Word lists, n-grams and text similarity: light counts of the words or the
// n-word sequences of one string held in memory, comparisons of two such
// counts, and long stretches that repeat within a text.
//
// A word is a maximal run of letters and decimal digits (Unicode categories
// L* and Nd); every other character separates words. A surrogate pair is one
// character; lengths and positions are in UTF-16 units, positions 1-based.
//
// A simple word list is a TStringListWithALongint: each line a word (or an
// n-gram) with its frequency in the line's number slot. Its lines are
// compared exactly, code unit by code unit (CaseSensitive, no locale). It is
// Sorted in that order unless frequency order was asked for: then it is not
// Sorted and runs from the largest frequency down, equal frequencies in
// code-unit order. The counting itself goes through a hash table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/identity/basic_types.h"
#include "runtime/lists/Useful_Classes.h"

namespace cv {

struct TFreqDifference {
    int32_t first_text_freq = 0;
    int32_t second_text_freq = 0;
    std::u16string wd;
};

// The number of words in s.
int32_t BasicWordCount(std::u16string_view s);

// Every word of at least `shortest` characters with its number of
// occurrences, case as written. Yields to the host once per character.
std::unique_ptr<TStringListWithALongint> SimpleWordListOfTxt(std::u16string_view text,
                                                             int32_t shortest, bool by_frequency);
// The same keeping only the words `wanted` accepts (every word when it is
// not set).
std::unique_ptr<TStringListWithALongint> SimpleWordListOfTxt(std::u16string_view text,
                                                             const TStringTestedBooleanFunct& wanted,
                                                             bool by_frequency);

// The n-word sequences of the text, each line its words joined by single
// spaces. White space between words (line breaks and tabs too), commas and
// connector or dash punctuation let the window slide on by one word; other
// punctuation and marks end it (once it is full) and the next sequence starts
// afresh. Symbols, other controls and format characters end a word without a
// space, so the next word continues the same stretch ("a$b", "word<b>x"),
// unless white space follows them ("C++ code", "The<DT> cat"). Tags ("<" to its ">", or to the first character of code
// 32 or below at least longest_tag characters on) are passed over. The
// progress callback gets position * 100 div the text's length whenever a new
// sequence is added. With n = 1 each word is a sequence of its own. An n
// below 1 gives an empty list. Yields to the host once per character.
std::unique_ptr<TStringListWithALongint> SimpleNGramListOfTxt(
    std::u16string_view text, int32_t n, int32_t longest_tag, bool by_frequency,
    const TProgressChangedFunct& progress = {});

// Near-duplicate test by frequencies. Both texts are upper-cased (default
// locale) and counted (words of at least `shortest` characters); the list
// with more distinct words (the second text's on a tie) is walked from its
// most frequent word down. The first word there with a frequency of at least
// lowest_frequency whose frequencies in the two texts differ by more than
// largest_difference is the answer, with its frequency in each text (0 where
// absent). An empty wd and two zeros when there is none: the texts are alike.
TFreqDifference BagOfWordsSimilar(std::u16string_view text1, std::u16string_view text2,
                                  int32_t largest_difference, int32_t lowest_frequency,
                                  int32_t shortest);

// Type and token differences between two simple word lists. type_diffs: the
// words found in one list only; token_diffs: their frequencies plus the
// differences of frequency of the shared words; the percentages are taken of
// the distinct words and of all tokens of both lists, and are 0 when there is
// nothing to take them of (two empty lists). show_it: either percentage is at
// most `threshold`. first_threshold is not used. last_different_word becomes
// the last word found in one list only (list2's after list1's) and is left as
// it is when the lists hold the same words.
TTypeAndTokenAndSinglesDifferences TypeAndTokenDifferences2SimpleWordLists(
    const TStringListWithALongint& list1, const TStringListWithALongint& list2,
    float first_threshold, float threshold, std::u16string& last_different_word);

// Long repeated stretches. The text is cut into consecutive chunks of
// chunk_length characters (the last partial one left out), each trimmed; a
// chunk still longer than 100 characters is looked for after its own place
// (overlapping finds count). Each find adds to the chunk's line: long0 the
// number of finds, long1 the position of the first one. The search of a
// chunk stops once the list has at least `enough` lines and `enough` of them
// were found twice or more. At the end the lines are sorted by frequency
// (TStringListWith2LongintList::SortOnFreq) and lines found fewer than
// fewest_hits times are deleted. The progress callback gets the share of the
// text covered after each chunk; yields to the host once per chunk searched.
std::unique_ptr<TStringListWith2LongintList> RepeatedXCharChunks(
    int32_t chunk_length, int32_t fewest_hits, int32_t enough, std::u16string_view text,
    const TProgressChangedFunct& progress = {});

}  // namespace cv
