// Search words as users type them: splitting a typed text into search words
// and parsing each into the record the search engine works from.
//
// A parsed search text holds its wildcards as codes below the space:
//   16 line edge before the word, 19 line edge after it, 21 any string
//   (followed by the two further braces of "}}}"), 24/25 closing/opening tag
//   bracket, 26 any one word, 27 a number, 28 one character, 29 any run of
//   characters within a word, 30 one letter, 31 the not-type wildcard of tag
//   templates.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/vcl/StringLists.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/text_settings_records.h"

namespace cv {

enum sw_copy_type : uint8_t {
    unchanged_copy,
    upper_copy,
    lower_copy,
    title_copy,
};
inline constexpr int kSWCopyCount = 4;

// The codes of a parsed search text.
inline constexpr char16_t kLineStartCode = 16;
inline constexpr char16_t kLineEndCode = 19;
inline constexpr char16_t kAnyStringCode = 21;
inline constexpr char16_t kTagCloseCode = 24;
inline constexpr char16_t kTagOpenCode = 25;
inline constexpr char16_t kAnyWordCode = 26;
inline constexpr char16_t kNumberCode = 27;
inline constexpr char16_t kOneCharCode = 28;
inline constexpr char16_t kAnyCharsCode = 29;
inline constexpr char16_t kOneLetterCode = 30;
inline constexpr char16_t kNotTypeCode = 31;

struct TSearch_word_format_rec {
    std::u16string typed_in_text;      // as typed, markers and all
    std::u16string search_text;        // markers removed, wildcards as codes
    std::array<std::u16string, kSWCopyCount> copies;  // by sw_copy_type
    TMySearchFlags flags;
    int32_t n_to_find = 0;             // 0 or less: no limit
    int32_t hits_found = 0;
    std::u16string sw_context_needed;  // the text after " context:="
    int32_t spaces_in_sw = 0;
    uint8_t spareb[4] = {};
    bool ambiguous = false;
    bool auto_lemma_added = false;
    bool copies_converted = false;
    bool has_file_based_context_word = false;
    bool achou_suficiente = false;
    bool contains_a_tag = false;
    int16_t Langnum = 0;
    int32_t SearchColumn = 0;
    int32_t temp_int = 0;
    uint8_t extras[52] = {};
};

// The "/"s that separate the search words of a typed text, found unit by
// unit in one pass: a "/" separates unless it is the first or last unit of
// the text, follows a separating "/" directly, or has a double quote right
// before or after it.
class TSWSeparators {
public:
    // Takes the text's next unit; true when the unit before it separates.
    bool Next(char16_t c) {
        const bool separates = units_ >= 2 && last_ == u'/' && !last_follows_separator_ &&
                               before_last_ != u'"' && c != u'"';
        last_follows_separator_ = separates;
        before_last_ = last_;
        last_ = c;
        ++units_;
        return separates;
    }
    // The number of search words of the units taken: one per separator, and
    // one more when any unit was taken.
    static int64_t Words(int64_t units, int64_t separators) { return units > 0 ? separators + 1 : 0; }

private:
    int64_t units_ = 0;
    char16_t last_ = 0;
    char16_t before_last_ = 0;
    bool last_follows_separator_ = false;
};

// The search words of a typed text in typed order; s is consumed (left
// empty). With splitting, the text is cut at each separating "/"
// (TSWSeparators), the slash dropped; the parts are not trimmed. Without
// splitting the whole text is the one entry (an empty one included).
std::unique_ptr<TStringList> SplitSWList(std::u16string& s, bool splitting);

// Full parse of one search word; s is left as the parsed text before
// trimming (its context suffix removed).
void Parsed_SearchWord(const TIgnore_tag_type& tags, std::u16string& s,
                       TSearch_word_format_rec& rec);
// Markers only (FlagsFromSW); the rest of the text is taken literally.
void UnParsed_SearchWord(std::u16string& s, TSearch_word_format_rec& rec);

// The parse steps: markers to flags, quoted symbols kept literal, wildcards
// and line-edge markers to codes, tag brackets, readable forms decoded,
// quoted symbols restored.
void Parse_SWChunk(const TIgnore_tag_type& tags, bool& contains_tag, std::u16string& s,
                   TMySearchFlags& flags);
// "^" -> 30, "#" -> 27, "*" -> 29, "?" -> 28, "}}}" -> 21 (its first brace),
// in this order; answers whether the last of them found anything.
bool DoMainParse_Translates(std::u16string& s);
// For each pair in turn: its opening character, when set and present,
// becomes 25 and sets the answer; then, while the answer is set, its closing
// character (when set) becomes 24, and the answer is cleared when it is
// absent. Answers the state after the sixth pair.
bool ContainsPairedTagMarkup(const TIgnore_tag_type& tags, std::u16string& s);
// At every occurrence of symbol its first character becomes code; answers
// whether there was any.
bool Parse_Translate(std::u16string& s, std::u16string_view symbol, char16_t code);

}  // namespace cv
