// Sentence splitting and repeated sentences.
//
// Three ways of cutting text into sentences: by Unicode categories and the
// sentence-final marks of the world's scripts (SentencesExtractedFromParagraph),
// by the locale's CT_CTYPE1 kinds with closing quotes, brackets and tags kept
// with their sentence (SentencesFromParagraph with no separator), and at a
// given separator. TRepeatedChunks finds sentences that occur repeatedly
// within and across a set of texts.
//
// Positions are 1-based and counted in UTF-16 units; a surrogate pair is one
// character, classified by the code point it encodes. Letters or digits are
// the Unicode categories L* and Nd.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/vcl/StringLists.h"
#include "platform/win/WinTypes.h"
#include "runtime/identity/basic_types.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_fields.h"

namespace cv {

// ---------------------------------------------------------------------------
// Sentence boundaries

// False below code 33 and for codes 64 to 125; True for "!", "." and "?" and
// for the sentence-final marks of other scripts (other_sent_terminators).
bool IsPotentialSentenceTerminator(char16_t c);

// Scanning s from position from: once a letter or digit has been seen, the
// first position that is the last character of s, or that holds a potential
// terminator followed by a character that is neither letter nor digit; -1
// when there is none. A from below 1 counts as 1.
int32_t EndOfSentence(int32_t from, std::u16string_view s);

// p moved forward over characters that are neither letters nor digits,
// stopping at the last character of s at the latest (p below 1 counts as 1;
// an empty s answers p).
int32_t FirstLetterOrDigitPosAfterSentenceEnd(std::u16string_view s, int32_t p);

// False when the character at p is a lower-case letter (Ll) and p is not the
// last position; True otherwise (also for a p outside s).
bool FirstCharAfterSentenceEndUpperCase(std::u16string_view s, int32_t p);

// p moved to the first letter or digit at or after p; while that is a
// lower-case letter short of the last position, on to the first letter or
// digit after the next sentence end (EndOfSentence from p + 1). The length
// of s when no further sentence end exists. Never beyond the length of s.
int32_t FirstValidStartOfSentence(std::u16string_view s, int32_t p);

// ---------------------------------------------------------------------------
// Splitters (each returns a new list owned by the caller)

// The category splitter: a sentence starts at its first upper-case,
// title-case or other letter or number (never at a lower-case letter) and
// ends at a potential terminator of category Po that is not followed by a
// decimal digit, once at least `minimum` letters, marks and numbers have
// been counted since the last sentence. With include_unterminated the text
// from a pending start to the end is a sentence too. Sentences are trimmed
// and kept when longer than `minimum` characters.
std::unique_ptr<TStringList> SentencesExtractedFromParagraph(bool include_unterminated,
                                                             int32_t minimum,
                                                             std::u16string_view paragraph);

// With a separator: the pieces between separators (the last one included),
// trimmed, empty ones left out. With an empty separator: the locale-kind
// splitter; tags ("<" up to the next ">") of at most longest_tag characters
// count as punctuation. Empty when the kinds cannot be had.
std::unique_ptr<TStringList> SentencesFromParagraph(std::u16string_view text,
                                                    std::u16string_view separator, LCID locale,
                                                    int32_t longest_tag);

// ---------------------------------------------------------------------------
// Repeated sentences

// The texts a sentence occurs in: long0 the number of a text (its index in
// TRepeatedChunks::fnames), long1 how often the sentence occurs there, in the
// order the texts were searched.
class TListOfOccurrences : public TObject, public T2LongintList {};

// Sentences, each owning its TListOfOccurrences (freed by Delete and Clear).
// Lines are compared exactly, code unit by code unit (CaseSensitive, no
// locale), and found through a hash index. Lines are meant to be added by
// AddOrIncOneByFreq; the index is checked against the list on every use and
// rebuilt when the lines were moved, sorted or removed by other means.
class TStringlistWithListOfOccurrences : public TStringList {
public:
    TStringlistWithListOfOccurrences();

    // The sentence's line (added with an empty occurrence list when new) gets
    // frequency added to the entry of that text, or a new entry (text number,
    // frequency). Answers the line's index.
    int32_t AddOrIncOneByFreq(const std::u16string& sentence, int32_t text_number,
                              int32_t frequency);
    // Null for an index out of range.
    TListOfOccurrences* GetAListOfOccurrences(int32_t index) const;
    // Lines found in more than one text.
    int32_t Repeateds() const;
    // By the sum of long1, largest first; equal sums in decreasing order of
    // the line text (code units).
    void SortAllOccurrencesFreqDescending();
    // By the text number of the first entry, smallest first; equal numbers in
    // decreasing order of the line text.
    void SortAllOccurrencesFileAscending();

private:
    int32_t IndexOfLine(const std::u16string& sentence);
    void RebuildIndex();
    std::unordered_map<std::u16string, int32_t> index_;
    bool index_valid_ = false;
};

class TRepeatedChunks : public TObject {
public:
    TRepeatedChunks();
    ~TRepeatedChunks() override;

    // Empties chunks_list, fnames and display_index.
    void Clear();
    void SetSettings(bool include_unterminated_sentences, int32_t tag_span, int32_t min_hits,
                     int32_t min_sentence_length, TProgressChangedFunct this_reporting,
                     TProgressChangedFunct overall_reporting,
                     TTellCountEvent running_total_reporting);
    // When the file exists: txt becomes its text without tags of up to
    // tag_span characters (MarkupFreeTextFromAFile), its name is added to
    // fnames, and the answer is the name's index there. -1, txt unchanged,
    // when it does not exist. A file that cannot be read raises the
    // platform's stream error, changing nothing.
    int32_t LoadATextFile(const std::u16string& file_name);
    // Empty for n out of range.
    std::u16string GetAFilename(int32_t n) const;
    // One step per loaded text: searches txt (AddedToRepeatedSentencesInTxt),
    // reporting text_number * 100 div text_count before and the number of
    // recorded sentences after. Raises Exception "list not assigned" without
    // a chunks_list.
    void AddToRepeatedSentencesInTxt(int32_t text_number, int32_t text_count);
    // Records each distinct sentence of text that occurs there at least
    // min_hits times (overlapping occurrences count) under text_number.
    // Answers the number of sentences new to chunks_list. Raises Exception
    // "chunks_list not assigned" without a chunks_list.
    int32_t AddedToRepeatedSentencesInTxt(int32_t text_number, std::u16string_view text);
    void SortDescendingFreq();
    void SortAScendingFilenumbers();
    // Ends the search of the current text after the paragraph in hand.
    void Stop() { processing = false; }

    bool processing = false;
    bool include_unterminated_sentences = false;
    int32_t min_sentence_length = 0;
    int32_t min_hits = 0;
    int32_t tag_span = 0;
    TProgressChangedFunct this_reporting;
    TProgressChangedFunct overall_reporting;
    TTellCountEvent running_total_reporting;
    std::u16string txt;
    std::unique_ptr<TCVLongintList> display_index;
    std::unique_ptr<TFolderEfficientFileStringlist> fnames;
    std::unique_ptr<TStringlistWithListOfOccurrences> chunks_list;
};

}  // namespace cv
