/*
 * Holds the typed wildcard symbols and the quoted-symbol table, and converts between them.
 * Parse_Retain swaps each quoted symbol for a private-use placeholder before the wildcards are
 * translated. Parse_Restore then turns the placeholders back into the bare symbols, so a quoted
 * symbol ends up literal. TagWildcardConverted handles tag templates on its own, one first
 * occurrence per wildcard.
 */
#include "runtime/search/user_input_wildcard_parsing.h"

namespace cv {

const std::u16string any_word_symbol_char = u" * ";
const std::u16string any_string_symbol_str = u"}}}";
const std::u16string crlf_symbol_string = u"/\\";

const std::array<std::u16string, kQuotedSymbolCount> quoted_symbols = {
    u"\"^\"", u"\"/\"",   u"\"*\"", u"\"==\"",  u"\"?\"",   u"\":\\\"",
    u"\"<\"", u"\">\"",   u"\"#\"", u"\"}}}\"", u"\"/\\\"",
};

const std::array<tag_wildcard_converter, kTagWildcardCount> tag_wildcards_converters = {{
    {u"~", std::u16string(1, char16_t{31})},
    {u"^", std::u16string(1, char16_t{30})},
    {u"*", std::u16string(1, char16_t{29})},
    {u"?", std::u16string(1, char16_t{28})},
    {u"#", std::u16string(1, char16_t{27})},
}};

std::u16string TagWildcardConverted(std::u16string_view s) {
    std::u16string result(s);
    for (const tag_wildcard_converter& w : tag_wildcards_converters) {
        const std::u16string quoted = u"\"" + w.symbol + u"\"";
        if (const size_t q = result.find(quoted); q != std::u16string::npos) {
            // The closing quote is erased first so that q still marks the opening one: "\"*\"a"
            // becomes "*a".
            result.erase(q + 1 + w.symbol.size(), 1);
            result.erase(q, 1);
        } else if (const size_t p = result.find(w.symbol); p != std::u16string::npos) {
            result.replace(p, w.symbol.size(), w.code);
        }
    }
    return result;
}

void Parse_RetainOne(std::u16string& s, uint16_t code, std::u16string_view quoted) {
    // A one-character quoted equal to code would be found again after every replacement.
    if (quoted.empty() || (quoted.size() == 1 && quoted[0] == code)) return;
    const std::u16string one(1, static_cast<char16_t>(code));
    for (size_t p = s.find(quoted); p != std::u16string::npos; p = s.find(quoted))
        s.replace(p, quoted.size(), one);
}

void Parse_RestoreOne(std::u16string& s, uint16_t code, std::u16string_view quoted) {
    std::u16string plain;
    size_t b = 0, e = quoted.size();
    while (b < e && quoted[b] == u' ') ++b;
    while (e > b && quoted[e - 1] == u' ') --e;
    for (size_t i = b; i < e; ++i)
        if (quoted[i] != u'"') plain.push_back(quoted[i]);
    const auto c = static_cast<char16_t>(code);
    if (plain.find(c) != std::u16string::npos) return;  // would never end
    // Each search resumes after the inserted text, which may be several units long; for example,
    // the entry for "==" restores as two equals signs.
    for (size_t p = s.find(c); p != std::u16string::npos; p = s.find(c, p + plain.size()))
        s.replace(p, 1, plain);
}

void Parse_Retain(std::u16string& s, uint16_t first) {
    // Entries are handled in table order, entry i always paired with code first + i, so Retain and
    // Restore must be given the same first.
    for (int i = 0; i < kQuotedSymbolCount; ++i)
        Parse_RetainOne(s, static_cast<uint16_t>(first + i),
                        quoted_symbols[static_cast<size_t>(i)]);
}

void Parse_Restore(std::u16string& s, uint16_t first) {
    for (int i = 0; i < kQuotedSymbolCount; ++i)
        Parse_RestoreOne(s, static_cast<uint16_t>(first + i),
                         quoted_symbols[static_cast<size_t>(i)]);
}

}  // namespace cv
