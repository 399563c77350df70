/*
 * Turns typed text into search-word records. SplitSWList cuts a typed text at separating slashes.
 * Parsed_SearchWord splits off a " context:=" suffix, runs Parse_SWChunk, trims the result into
 * search_text, and fills the ambiguity flag and the four case copies. UnParsed_SearchWord fills
 * the same record but takes the text literally.
 */
#include "runtime/search/search_parsing.h"

#include "platform/win/CaseMapping.h"
#include "platform/win/Locale.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/search/user_input_wildcard_parsing.h"
#include "runtime/strings/my_string_functions_editing.h"
#include "runtime/strings/my_string_functions_readable.h"

namespace cv {

namespace {

constexpr std::u16string_view kContextMarker = u" context:=";

bool IsLeadSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The four case copies; the simple case mapping keeps every copy the length
// of search_text.
void FillCopies(TSearch_word_format_rec& rec) {
    rec.copies[unchanged_copy] = rec.search_text;
    rec.copies[upper_copy] = UpperCase(rec.search_text, LOCALE_USER_DEFAULT);
    rec.copies[lower_copy] = LowerCase(rec.search_text, LOCALE_USER_DEFAULT);
    const std::u16string& up = rec.copies[upper_copy];
    const std::u16string& low = rec.copies[lower_copy];
    if (up.empty()) return;
    size_t first = 1;  // the first character, a surrogate pair kept whole
    if (up.size() > 1 && IsLeadSurrogate(up[0]) && IsTrailSurrogate(up[1])) first = 2;
    // Example: "paRIS" gives upper "PARIS", lower "paris" and title "Paris".
    rec.copies[title_copy] = up.substr(0, first) + low.substr(std::min(first, low.size()));
}

bool HasWildcardCode(std::u16string_view s) {
    // Only codes 26 to 31 count here; the line-edge, any-string and tag codes do not.
    for (char16_t c : s)
        if (c >= kAnyWordCode && c <= kNotTypeCode) return true;
    return false;
}

}  // namespace

std::unique_ptr<TStringList> SplitSWList(std::u16string& s, bool splitting) {
    auto list = std::make_unique<TStringList>();
    if (!splitting) {
        list->Add(s);
        s.clear();
        return list;
    }
    TSWSeparators separators;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Next reports on the unit before s[i], so the separating slash sits at i - 1. For "a/b"
        // it answers true at i = 2, "a" is added, and the next part starts at "b".
        if (!separators.Next(s[i])) continue;
        list->Add(s.substr(start, i - 1 - start));
        start = i;
    }
    if (start < s.size()) list->Add(s.substr(start));
    s.clear();
    return list;
}

bool Parse_Translate(std::u16string& s, std::u16string_view symbol, char16_t code) {
    if (symbol.empty()) return false;
    bool found = false;
    // A new occurrence can only be one that covers the changed unit. When
    // code is symbol's own first unit, one pass changes nothing more.
    for (size_t p = s.find(symbol); p != std::u16string::npos;
         p = s.find(symbol, p + 1 >= symbol.size() ? p + 1 - symbol.size() : 0)) {
        s[p] = code;
        found = true;
        if (code == symbol[0]) break;
    }
    return found;
}

bool DoMainParse_Translates(std::u16string& s) {
    Parse_Translate(s, u"^", kOneLetterCode);
    Parse_Translate(s, u"#", kNumberCode);
    Parse_Translate(s, u"*", kAnyCharsCode);
    Parse_Translate(s, u"?", kOneCharCode);
    return Parse_Translate(s, any_string_symbol_str, kAnyStringCode);
}

bool ContainsPairedTagMarkup(const TIgnore_tag_type& tags, std::u16string& s) {
    bool found = false;
    // The answer carries over from pair to pair. With pair 0 as "<" and ">", "<b>" sets it, and a
    // later pair whose closing character is set but absent from the text clears it again.
    for (int i = 0; i < 6; ++i) {
        const char16_t on = tags.StartOf(i);
        const char16_t off = tags.EndOf(i);
        if (on != 0 && Parse_Translate(s, std::u16string_view(&on, 1), kTagOpenCode)) found = true;
        if (found && off != 0 && !Parse_Translate(s, std::u16string_view(&off, 1), kTagCloseCode))
            found = false;
    }
    return found;
}

void Parse_SWChunk(const TIgnore_tag_type& tags, bool& contains_tag, std::u16string& s,
                   TMySearchFlags& flags) {
    flags = FlagsFromSW(s);
    // Quoted symbols become placeholders first, so none of the steps below translates them.
    Parse_Retain(s, kFirstQuotedSymbolCode);
    // This must run before DoMainParse_Translates, which would turn the asterisk into 29. Only the
    // middle unit changes, so "a * b" keeps its spaces around 26.
    for (size_t p = s.find(any_word_symbol_char); p != std::u16string::npos;
         p = s.find(any_word_symbol_char, p + 1))
        s[p + 1] = kAnyWordCode;
    DoMainParse_Translates(s);
    // This runs after the translations so that the "#" of the replacement stays a "#". Only a
    // marker at the very end, or else at the very start, is rewritten, into a readable form for
    // the decoding step.
    if (s.find(crlf_symbol_string) != std::u16string::npos) {
        const size_t n = crlf_symbol_string.size();
        if (s.size() >= n && s.compare(s.size() - n, n, crlf_symbol_string) == 0)
            s.replace(s.size() - n, n, u"#x13;");
        else if (s.compare(0, n, crlf_symbol_string) == 0)
            s.replace(0, n, u"#x10;");
    }
    contains_tag = ContainsPairedTagMarkup(tags, s);
    s = CVFormattedReadableStringToWorkString(s);
    Parse_Restore(s, kFirstQuotedSymbolCode);
}

void Parsed_SearchWord(const TIgnore_tag_type& tags, std::u16string& s,
                       TSearch_word_format_rec& rec) {
    rec = TSearch_word_format_rec{};
    rec.typed_in_text = s;
    // The suffix is cut off before parsing, so it stays raw in sw_context_needed and never reaches
    // search_text.
    if (const size_t p = s.find(kContextMarker); p != std::u16string::npos) {
        rec.has_file_based_context_word = true;
        rec.sw_context_needed = s.substr(p + kContextMarker.size());
        s.erase(p);
    }
    Parse_SWChunk(tags, rec.contains_a_tag, s, rec.flags);
    rec.search_text = WideTrimSpaceOnly(s);
    // Example: "cat" is not ambiguous; "cat*" gives "cat" plus 29 and is ambiguous.
    rec.ambiguous = rec.search_text != rec.typed_in_text || HasWildcardCode(rec.search_text);
    FillCopies(rec);
}

void UnParsed_SearchWord(std::u16string& s, TSearch_word_format_rec& rec) {
    rec = TSearch_word_format_rec{};
    rec.typed_in_text = s;
    // typed_in_text is copied before FlagsFromSW runs, so ambiguous is true exactly when that call
    // left s changed.
    rec.flags = FlagsFromSW(s);
    rec.search_text = s;
    rec.ambiguous = rec.search_text != rec.typed_in_text;
    FillCopies(rec);
}

}  // namespace cv
