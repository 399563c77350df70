// The symbols a user types in search words and tag templates, the table of
// quoted (literal) symbols and the routines that keep them literal while
// the wildcards are translated.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cv {

// " * ": a lone asterisk between spaces stands for any one word.
extern const std::u16string any_word_symbol_char;
// "}}}": any string.
extern const std::u16string any_string_symbol_str;
// The line-edge marker: a slash followed by a backslash.
extern const std::u16string crlf_symbol_string;

inline constexpr int kQuotedSymbolCount = 11;
// The quoted symbols, each between two double quotes, in the order of their
// placeholder codes: entry i is held as U+E000 + i while a word is parsed.
extern const std::array<std::u16string, kQuotedSymbolCount> quoted_symbols;
// The first placeholder code the parser uses.
inline constexpr uint16_t kFirstQuotedSymbolCode = 0xE000;

enum tag_wildcards_type : uint8_t {
    not_type,
    any_letter_type,
    asterisk_type,
    question_type,
    hash_type,
};
inline constexpr int kTagWildcardCount = 5;

struct tag_wildcard_converter {
    std::u16string symbol;  // one character
    std::u16string code;    // one character below the space
};
// "~" -> 31, "^" -> 30, "*" -> 29, "?" -> 28, "#" -> 27, by tag_wildcards_type.
extern const std::array<tag_wildcard_converter, kTagWildcardCount> tag_wildcards_converters;

// A tag template with its wildcards converted: for each wildcard in turn,
// when the symbol occurs between double quotes the first such occurrence
// loses its quotes (the symbol stays literal); otherwise the first
// occurrence of the symbol becomes its code. Only first occurrences are
// handled.
std::u16string TagWildcardConverted(std::u16string_view s);

// Every occurrence of quoted becomes the single character code.
void Parse_RetainOne(std::u16string& s, uint16_t code, std::u16string_view quoted);
// Every character code becomes quoted without its leading and trailing
// spaces and without any double quote.
void Parse_RestoreOne(std::u16string& s, uint16_t code, std::u16string_view quoted);
// The same for all quoted symbols, entry i with code first + i.
void Parse_Retain(std::u16string& s, uint16_t first);
void Parse_Restore(std::u16string& s, uint16_t first);

}  // namespace cv
