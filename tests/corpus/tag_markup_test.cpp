/*
 * Tests how TTextTagHandler finds tags in a text buffer and marks, blanks, translates or removes
 * them. The typed suite runs every test with 8-bit and with 16-bit units. A test saves keep,
 * exclude or entity lists through the support fixture, loads them into a handler and passes a Buf:
 * the text plus a parallel array of per-unit kinds that the handler rewrites. Text() and Map()
 * turn the result back into strings, so a whole buffer's marking is checked in one comparison. The
 * later tests call the static blanking, shrinking and number helpers directly, including a fast
 * and a plain variant that must agree.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "platform/vcl/Format.h"
#include "runtime/lists/wdef_lists.h"
#include "tests/corpus/tag_handler_support.h"

using namespace cv;
using cv::testing_support::kTagTestLocale;
using cv::testing_support::TagHandlerTest;

namespace {

// CT_CTYPE1-like classes of ASCII text.
uint16_t ClassOf(char c) {
    // Only ASCII is classed; anything else falls through to the last two lines.
    if (c >= 'a' && c <= 'z') return 0x302;
    if (c >= 'A' && c <= 'Z') return 0x301;
    if (c >= '0' && c <= '9') return 0x284;
    if (c == ' ') return 0x248;
    if (c < 32) return 0x220;
    return 0x210;
}

// A buffer of either width with its kinds (two zero entries after the text).
template <class CharT>
struct Buf {
    std::basic_string<CharT> text;
    std::vector<uint16_t> kinds;
    // Going through unsigned char keeps bytes above 127 as 128 to 255 in both widths, instead of
    // negative values.
    explicit Buf(const std::string& s) {
        for (char c : s) {
            text += static_cast<CharT>(static_cast<unsigned char>(c));
            kinds.push_back(ClassOf(c));
        }
        // Two zero kinds follow the text, so tests can check that nothing was written just past
        // the end.
        kinds.push_back(0);
        kinds.push_back(0);
    }
    int32_t size() const { return static_cast<int32_t>(text.size()); }
    std::string Text() const {
        std::string s;
        for (CharT c : text) s += static_cast<char>(c);
        return s;
    }
    // One letter per character: '.' unchanged class, 'x' 0x800, '0'.. keep
    // tag i, 'M' marker, '?' anything else.
    std::string Map() const {
        std::string m;
        for (int32_t k = 0; k < size(); ++k) {
            const uint16_t v = kinds[static_cast<size_t>(k)];
            const auto c = static_cast<char>(text[static_cast<size_t>(k)]);
            // The order matters: exactly 0x800 is 'x' first, then 0x801 + i is keep tag i (0x802
            // gives '1'), then any value with 0x8000 set. A unit whose kind still equals ClassOf
            // of its character is '.', whatever was done to the character.
            if (v == 0x800) m += 'x';
            else if (v > 0x800 && v < 0x800 + 40) m += static_cast<char>('0' + (v - 0x801));
            else if (v & 0x8000) m += 'M';
            else if (v == ClassOf(c) || (c == ' ' && v == 0x248)) m += '.';
            else m += '?';
        }
        return m;
    }
};

template <class CharT>
class TagMarkupTest : public TagHandlerTest {
protected:
    // Called before loading lists, so the handler reads and writes 16-bit units exactly when the
    // buffer is char16_t.
    void Use(TTextTagHandler& h) { h.SetUse_Unicode(sizeof(CharT) == 2); }
};

using Widths = ::testing::Types<uint8_t, char16_t>;
// Every TYPED_TEST runs once per type: bytes, then UTF-16 units.
TYPED_TEST_SUITE(TagMarkupTest, Widths);

}  // namespace

// ---- tag-file tags ----

TYPED_TEST(TagMarkupTest, XmlCorpusHeaderExcludedAndElementsKept) {
    this->SaveKeepTags({u"<s*>", u"</s>", u"<p n=#>"});
    this->SaveExcludeTags({u"<teiHeader>*</teiHeader>"});
    TTextTagHandler h(kTagTestLocale, 1252);
    this->Use(h);
    h.LoadFromSwapFile();
    h.LoadExcludeTagListFromSwapFile();
    Buf<TypeParam> b("<teiHeader>t</teiHeader><p n=12><s n=1>Dogs bark.</s></p>");
    // The exclude pass runs first and blanks the 24-unit header to spaces of kind 0x800, returning
    // one span. The keep pass that follows sees only blanks there.
    EXPECT_EQ(h.CheckBufferForTagFileMarkup(ttho_exclude, false, b.text.data(), b.kinds.data(),
                                            100, 0, b.size()),
              1);
    h.CheckBufferForTagFileMarkup(ttho_keep, false, b.text.data(), b.kinds.data(), 100, 0,
                                  b.size());
    EXPECT_EQ(b.Text(), std::string(24, ' ') + "<p n=12><s n=1>Dogs bark.</s></p>");
    // The "#" of "<p n=#>" matched "12" and the "*" of "<s*>" matched " n=1", so those tags are
    // marked whole as tags 2 and 0. "</s>" is tag 1, and "</p>", not in the list, stays plain.
    EXPECT_EQ(b.Map(), std::string(24, 'x') + "22222222" + "0000000" + ".........." + "1111" +
                           "....");
    // The first of the trailing zero kinds is untouched.
    EXPECT_EQ(b.kinds[static_cast<size_t>(b.size())], 0);
}

TYPED_TEST(TagMarkupTest, WordTagTokensAreKeptWhole) {
    this->SaveKeepTags({u"_DT", u"_VBD", u"_NN"});
    TTextTagHandler h(kTagTestLocale, 1252);
    this->Use(h);
    h.LoadFromSwapFile();
    Buf<TypeParam> b("The_DT cat_NN sat_VBD");
    h.CheckBufferForTagFileMarkup(ttho_keep, false, b.text.data(), b.kinds.data(), 10, 0, b.size());
    // Tokens glued to a word are marked from the underscore on: "_DT" as tag 0, "_NN" as 2, "_VBD"
    // as 1.
    EXPECT_EQ(b.Map(), "...000....222....1111");
}

TYPED_TEST(TagMarkupTest, KeepTagEndBeyondTheLimitIsNotMarked) {
    this->SaveKeepTags({u"<s*>"});
    TTextTagHandler h(kTagTestLocale, 1252);
    this->Use(h);
    h.LoadFromSwapFile();
    // The limit argument caps how long a keep tag may be: "<s n=1>" is 7 units, so a limit of 6
    // leaves it and 7 marks it.
    for (const int32_t limit : {6, 7}) {
        Buf<TypeParam> b("<s n=1>a");
        h.CheckBufferForTagFileMarkup(ttho_keep, false, b.text.data(), b.kinds.data(), limit, 0,
                                      b.size());
        EXPECT_EQ(b.Map(), limit == 7 ? "0000000." : "........") << limit;
    }
}

TYPED_TEST(TagMarkupTest, AdjacentExcludeSpansWithAndWithoutWildcards) {
    this->SaveExcludeTags({u"<x>*</x>", u"<n #>*</n>", u"<open>*</close>"});
    TTextTagHandler h(kTagTestLocale, 1252);
    this->Use(h);
    h.LoadExcludeTagListFromSwapFile();
    Buf<TypeParam> b("<x>a</x><x>b</x>c<n 1>d</n><n 22>e</n>f<open>g");
    // Four spans are found back to back: two "<x>" spans of 8 units (16 in all), then "<n 1>d</n>"
    // and "<n 22>e</n>" of 10 and 11 (21 in all). "<open>" has no "</close>" in the buffer, so it
    // and the text after it stay.
    EXPECT_EQ(h.CheckBufferForTagFileMarkup(ttho_exclude, false, b.text.data(), b.kinds.data(), 50,
                                            0, b.size()),
              4);
    EXPECT_EQ(b.Text(), std::string(16, ' ') + "c" + std::string(21, ' ') + "f<open>g");
    EXPECT_EQ(b.Map(), std::string(16, 'x') + "." + std::string(21, 'x') + "........");
}

TYPED_TEST(TagMarkupTest, AdjacentWildcardKeepTagsAreBothFound) {
    for (const bool several : {false, true}) {
        std::vector<std::u16string> tags{u"<w #>"};
        if (several) tags.push_back(u"[q ?]");
        this->SaveKeepTags(tags);
        TTextTagHandler h(kTagTestLocale, 1252);
        this->Use(h);
        h.LoadFromSwapFile();
        Buf<TypeParam> b(several ? "<w 1><w 23>[q a][q b]" : "<w 1><w 23>");
        h.CheckBufferForTagFileMarkup(ttho_keep, false, b.text.data(), b.kinds.data(), 20, 0,
                                      b.size());
        // Two matches of the same wildcard tag directly side by side are both marked. This is
        // checked with one list entry and with two.
        EXPECT_EQ(b.Map(), several ? "00000000000" "1111111111" : "00000000000");
    }
}

// With the section argument true, only tags whose lines say "/description \"section\"" or "/play
// media" are marked and recorded; plain "<s>" is left. Each start is FileBytePos plus the unit
// width times (index + the offset argument). For example "<audio a>" at index 3 gives 4096 + 13 in
// bytes or 4096 + 26 in UTF-16. "<div>" at index 0 in UTF-16 gives 4096 + 2 * 10 = 4116.
TYPED_TEST(TagMarkupTest, SectionPassMarksAndRecordsOnlySectionAndMediaTags) {
    this->SaveKeepTags({u"<div*> /description \"section\"", u"<audio*> /play media", u"<s>"});
    TTextTagHandler h(kTagTestLocale, 1252);
    this->Use(h);
    h.LoadFromSwapFile();
    TSectionStartsList sections;
    h.BufsSectionStarts = &sections;
    h.FileBytePos = 4096;
    Buf<TypeParam> b("<s><audio a><div n=2>");
    h.CheckBufferForTagFileMarkup(ttho_keep, true, b.text.data(), b.kinds.data(), 20, 10, b.size());
    EXPECT_EQ(b.Map(), "..." "111111111" "000000000");
    ASSERT_EQ(sections.Count(), 2);
    const int32_t w = sizeof(TypeParam);
    EXPECT_EQ(sections.GetASection(0).w, u"<audio a>");
    EXPECT_EQ(sections.GetASection(0).start_byte_position, 4096 + w * (3 + 10));
    EXPECT_EQ(sections.GetASection(1).start_byte_position, 4096 + w * (12 + 10));
    sections.Clear();
    Buf<TypeParam> c("<div>");
    h.CheckBufferForTagFileMarkup(ttho_keep, true, c.text.data(), c.kinds.data(), 20, 10, c.size());
    if (w == 2) {
        EXPECT_EQ(sections.GetASection(0).start_byte_position, 4116);
    }
}

TYPED_TEST(TagMarkupTest, TagFoundCallbackDecidesTheLength) {
    this->SaveKeepTags({u"<b>", u"<i #>"});
    TTextTagHandler h(kTagTestLocale, 1252);
    this->Use(h);
    h.LoadFromSwapFile();
    int32_t calls = 0;
    int32_t answer = 0;
    // The callback's return value is how many units of the found tag get marked. A negative answer
    // would hand back n; this test uses 0 and 1000.
    h.SetPreProcessTagFoundHandler([&](uint16_t*, void*, int32_t, int32_t n, bool unicode,
                                       pTextTagRec tag) {
        ++calls;
        EXPECT_EQ(unicode, sizeof(TypeParam) == 2);
        EXPECT_NE(tag, nullptr);
        return answer < 0 ? n : answer;
    });
    Buf<TypeParam> b("<b><i 1>");
    h.CheckBufferForTagFileMarkup(ttho_keep, false, b.text.data(), b.kinds.data(), 20, 0, b.size());
    EXPECT_EQ(calls, 2);
    // Answering 0 leaves both tags unmarked even though the callback was asked twice.
    EXPECT_EQ(b.Map(), "........");
    answer = 1000;  // more than the buffer holds: cut at its end
    Buf<TypeParam> c("a<b>");
    h.CheckBufferForTagFileMarkup(ttho_keep, false, c.text.data(), c.kinds.data(), 20, 0, c.size());
    // A length beyond the buffer is cut at its end, so "<b>" at index 1 gets its three units
    // marked.
    EXPECT_EQ(c.Map(), ".000");
}

TYPED_TEST(TagMarkupTest, LastOfTheKeepTagsKeepsTheTakenBit) {
    std::vector<std::u16string> tags;
    for (int i = 0; i < MaxKeepTags; ++i) tags.push_back(u"<t" + IntToStr(i) + u">");
    this->SaveKeepTags(tags);
    TTextTagHandler h(kTagTestLocale, 1252);
    this->Use(h);
    h.LoadFromSwapFile();
    Buf<TypeParam> b("<t2046>");
    h.CheckBufferForTagFileMarkup(ttho_keep, false, b.text.data(), b.kinds.data(), 20, 0, b.size());
    // The last keep tag, index 2046, is stored as 0x801 + 2046 = 0x0FFF. That still fits under
    // 0x1000, so its kinds keep the 0x800 bit.
    EXPECT_EQ(b.kinds[0], 0x0FFF);
    EXPECT_EQ(b.kinds[6], 0x0FFF);
}

// A closing part holding a zero unit (from a user line or a damaged cache
// file) is matched whole: a buffer ending in its part before the zero is
// never blanked, and nothing past the buffer is written.
TYPED_TEST(TagMarkupTest, ClosingPartHoldingAZeroUnitIsMatchedWhole) {
    // The closing part "</", zero, eight "x" and ">" is 2 + 1 + 8 + 1 = 12 units, which the size
    // check below confirms was kept whole.
    const std::string zero(1, '\0');
    const std::string guard(16, 'G');
    struct Case { std::u16string tag; std::string open; } cases[] = {
        {u"<a>*</" + std::u16string(1, u'\0') + u"xxxxxxxx>", "<a>"},      // no wildcards
        {u"<a #>*</" + std::u16string(1, u'\0') + u"xxxxxxxx>", "<a 1>"},  // wildcards
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        this->SaveExcludeTags({c.tag});
        TTextTagHandler h(kTagTestLocale, 1252);
        this->Use(h);
        h.LoadExcludeTagListFromSwapFile();
        ASSERT_EQ(h.ArrayOfTagFileExcludeTags.size(), 1u);
        ASSERT_EQ(h.ArrayOfTagFileExcludeTags[0].compare_string_restW.size(), 12u);

        // Only n units are passed, ending at "</" before the zero. The guard after them must stay
        // untouched, and no span may be reported.
        const std::string cut = "q" + c.open + "b</";
        Buf<TypeParam> b(cut + guard);
        const auto n = static_cast<int32_t>(cut.size());
        EXPECT_EQ(h.CheckBufferForTagFileMarkup(ttho_exclude, false, b.text.data(),
                                                b.kinds.data(), 100, 0, n),
                  0);
        EXPECT_EQ(b.Text(), cut + guard);
        EXPECT_EQ(b.Map(), std::string(b.text.size(), '.'));

        // With the whole closing part present, everything between "q" and "z" is blanked and one
        // span is counted.
        const std::string whole = "q" + c.open + "b</" + zero + "xxxxxxxx>z";
        Buf<TypeParam> w(whole);
        EXPECT_EQ(h.CheckBufferForTagFileMarkup(ttho_exclude, false, w.text.data(),
                                                w.kinds.data(), 100, 0, w.size()),
                  1);
        EXPECT_EQ(w.Text(), "q" + std::string(whole.size() - 2, ' ') + "z");
    }
}

TYPED_TEST(TagMarkupTest, DamagedExcludeCacheFileNeverBlanksPastTheBuffer) {
    cv::testing_support::CacheBytes file;
    // The same tag arrives through a hand-built version-1 cache record instead of a user line.
    file.i32(-2).i32(1).head(3, -1, false, 0, 0).zeros(72);
    file.str(u"<a>*</" + std::u16string(1, u'\0') + u"xxxxxxxx>").str(u"");
    cv::testing_support::WriteFileBytes(this->PathOf("tags_to_exclude.dat"), file.b);
    TTextTagHandler h(kTagTestLocale, 1252);
    this->Use(h);
    h.LoadExcludeTagListFromSwapFile();
    ASSERT_EQ(h.ArrayOfTagFileExcludeTags.size(), 1u);
    Buf<TypeParam> b("q<a>b</" + std::string(16, 'G'));
    // Only 7 units, "q<a>b</", are passed, and the 'G' guard behind them must survive.
    EXPECT_EQ(h.CheckBufferForTagFileMarkup(ttho_exclude, false, b.text.data(), b.kinds.data(),
                                            100, 0, 7),
              0);
    EXPECT_EQ(b.Text(), "q<a>b</" + std::string(16, 'G'));
}

// Characters the default code page (1252) cannot hold never stand for the
// '?' that replaces them: in 8-bit text such tags, brackets, ends and
// starters are never found.
TEST_F(TagHandlerTest, EightBitTextNeverMatchesWhatTheCodePageCannotHold) {
    // The handler is never switched to UTF-16 here, and BlankUnwantedTags is told the buffer is
    // narrow. U+3010 and U+3011 have no code-page-1252 byte, so the '?' in the text must not be
    // taken for them.
    auto buffer = [](Buf<uint8_t>& b) { return b.text.data(); };
    {
        TTextTagHandler h(kTagTestLocale, 1252);
        Buf<uint8_t> bl("ab?cd?ef"), m("ab?cd?ef");
        h.BlankUnwantedTags(u'\u3010', u'\u3011', buffer(bl), bl.kinds.data(), bl.size(), false, 10);
        h.MarkUnwantedTags(u'\u3010', u'\u3011', buffer(m), m.kinds.data(), m.size(), false, 10);
        EXPECT_EQ(bl.Text(), "ab?cd?ef");
        EXPECT_EQ(m.Text(), "ab?cd?ef");
        EXPECT_EQ(bl.Map(), "........");
        // One that it holds still works.
        Buf<uint8_t> held("ab\xABsd\xBB" "ef");
        // U+00AB and U+00BB do have bytes in 1252, 0xAB and 0xBB, so this pair is found and the
        // bracketed span is blanked.
        h.BlankUnwantedTags(u'\u00AB', u'\u00BB', buffer(held), held.kinds.data(), held.size(),
                            false, 10);
        EXPECT_EQ(held.Text(), "ab    ef");
    }
    // Each text puts '?' exactly where the unheld character would sit, so a match would show as a
    // change to the text or its kinds.
    struct Case { std::vector<std::u16string> keep, exclude; std::string text; } cases[] = {
        {{u"<s*\u3011"}, {}, "<s a?b"},             // a keep tag's end
        {{u"\u3010s #>"}, {}, "?s 1> ?s 2>"},       // a starter of a tag with wildcards
        {{u"<\u0101 #>"}, {}, "<? 1>"},             // a compare string with wildcards
        {{u"<\u0101>"}, {}, "<?>"},                  // one without
        {{}, {u"<\u0101>*</\u0101>"}, "<?>x</?>"},   // exclude tags
        {{}, {u"<x>*</\u0101>"}, "<x>x</?>"},
        {{}, {u"<x #>*</\u0101>"}, "<x 1>x</?>"},
        {{}, {u"<x #\u0101>*</x>"}, "<x 1?>x</x>"},  // a wildcard section
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SaveKeepTags(c.keep);
        SaveExcludeTags(c.exclude);
        TTextTagHandler h(kTagTestLocale, 1252);
        h.LoadFromSwapFile();
        h.LoadExcludeTagListFromSwapFile();
        Buf<uint8_t> b(c.text);
        h.CheckBufferForTagFileMarkup(ttho_exclude, false, buffer(b), b.kinds.data(), 20, 0,
                                      b.size());
        h.CheckBufferForTagFileMarkup(ttho_keep, false, buffer(b), b.kinds.data(), 20, 0,
                                      b.size());
        EXPECT_EQ(b.Text(), c.text);
        EXPECT_EQ(b.Map(), std::string(c.text.size(), '.'));
    }
    // An entity whose long form the page cannot hold.
    SaveEntities({u"&\u0101; a"});
    TTextTagHandler h(kTagTestLocale, 1252);
    TTagsToTranslateList entities(kTagTestLocale, 1252);
    h.LoadTranslationTagsFromSwapFile(entities);
    Buf<uint8_t> e("x&?;y");
    EXPECT_EQ(h.CheckBufferForTranslationTags(buffer(e), e.kinds.data(), e.size()), 0);
    EXPECT_EQ(e.Text(), "x&?;y");
}

// ---- entities ----

TYPED_TEST(TagMarkupTest, EntitiesAreTranslated) {
    // Each entity line is a long form, a blank and a short form. "x y" turns each "x" into "y",
    // giving four translations in all. The trailing "&am" is incomplete and stays.
    this->SaveEntities({u"&amp; &", u"&lt; <", u"x y"});
    TTextTagHandler h(kTagTestLocale, 1252);
    TTagsToTranslateList entities(kTagTestLocale, 1252);
    this->Use(h);
    h.LoadTranslationTagsFromSwapFile(entities);
    Buf<TypeParam> b("a&amp;b xx &lt;&am");
    EXPECT_EQ(h.CheckBufferForTranslationTags(b.text.data(), b.kinds.data(), b.size()), 4);
    // The rest of each long form is code 1 (markup would be blanks).
    EXPECT_EQ(b.Text(), "a&\1\1\1\1b yy <\1\1\1&am");
    // For "&amp;" at indexes 1 to 5, index 1 receives '&' with the entity's short_C1 kind, and
    // indexes 2 to 5 become code 1 with kind 0x800.
    EXPECT_EQ(b.Map(), "..xxxx......xxx...");  // first characters: short_C1
    EXPECT_EQ(b.kinds[1], h.ArrayOfTranslationTagfileTags[0].short_C1);
    // A long form ending exactly at the buffer's end is still translated.
    Buf<TypeParam> end("1&lt;");  // at the very end
    EXPECT_EQ(h.CheckBufferForTranslationTags(end.text.data(), end.kinds.data(), end.size()), 1);
    EXPECT_EQ(end.Text(), "1<\1\1\1");
}

TEST_F(TagHandlerTest, EightBitShortFormsGoThroughTheCodePage) {
    SaveEntities({u"&euro; \u20AC", u"&eacute; #233"});
    TTextTagHandler h(kTagTestLocale, 1252);
    TTagsToTranslateList entities(kTagTestLocale, 1252);
    h.LoadTranslationTagsFromSwapFile(entities);
    std::string text = "&euro;&eacute;";
    // Every kind starts as 0x210, with two spare entries past the 14 units.
    std::vector<uint16_t> kinds(text.size() + 2, 0x210);
    auto* buffer = reinterpret_cast<uint8_t*>(text.data());
    // Both entities are translated, and the short forms are written as single code-page bytes.
    EXPECT_EQ(h.CheckBufferForTranslationTags(buffer, kinds.data(), 14), 2);
    EXPECT_EQ(buffer[0], 0x80);  // the euro sign in code page 1252
    EXPECT_EQ(buffer[6], 0xE9);
}

// ---- tags to ignore ----

TYPED_TEST(TagMarkupTest, IgnoreBracketsMarkAndBlank) {
    // Marking turns a tag's brackets into 0x19 and 0x18, while blanking turns the whole tag into
    // spaces; both set its kinds to 0x800. In the cases, "<b>" is 3 units against a limit of 3 and
    // is taken, "<long>" is 6 against 5 and left, and "<a" has no closing bracket.
    TTextTagHandler h(kTagTestLocale, 1252);
    this->Use(h);
    struct Case {
        const char* text;
        int32_t limit;
        const char* marked;
        const char* blanked;
        const char* map;
    } cases[] = {
        {"<<a>", 10, "<\x19" "a\x18", "<   ", ".xxx"},  // only the inner tag
        {"a<long>", 5, "a<long>", "a<long>", "......."},
        {"x<b>", 3, "x\x19" "b\x18", "x   ", ".xxx"},  // ends on the last character
        {"<a", 10, "<a", "<a", ".."},
        // tags past the first sixteen units
        {"the <b>bold</b> word and <i>more</i>", 10,
         "the \x19" "b\x18" "bold\x19" "/b\x18" " word and \x19" "i\x18" "more\x19" "/i\x18",
         "the    bold     word and    more    ", "....xxx....xxxx..........xxx....xxxx"},
    };
    for (const auto& c : cases) {
        Buf<TypeParam> m(c.text), bl(c.text);
        h.MarkUnwantedTags(TypeParam('<'), TypeParam('>'), m.text.data(), m.kinds.data(), m.size(),
                           c.limit);
        h.BlankUnwantedTags(u'<', u'>', bl.text.data(), bl.kinds.data(), bl.size(),
                            sizeof(TypeParam) == 2, c.limit);
        EXPECT_EQ(m.Text(), c.marked) << c.text;
        EXPECT_EQ(bl.Text(), c.blanked) << c.text;
        EXPECT_EQ(m.Map(), c.map) << c.text;
        EXPECT_EQ(bl.Map(), c.map) << c.text;
    }
    // A taken character stops a tag; an automatic sentence end stops only blanking.
    Buf<TypeParam> m("<a.>"), bl("<a.>");
    // 0x880F carries both the 0x8000 bit and the 0x800 bit. Marking still wraps the tag around it,
    // while blanking leaves the tag whole.
    m.kinds[2] = bl.kinds[2] = 0x880F;
    h.MarkUnwantedTags(TypeParam('<'), TypeParam('>'), m.text.data(), m.kinds.data(), 4, 10);
    h.BlankUnwantedTags(TypeParam('<'), TypeParam('>'), bl.text.data(), bl.kinds.data(), 4, 10);
    EXPECT_EQ(m.Text(), "\x19" "a.\x18");
    EXPECT_EQ(bl.Text(), "<a.>");
}

// ---- small blanking operations ----

TYPED_TEST(TagMarkupTest, MidWordPunctuation) {
    // Punctuation between two letters is blanked, as in "don't" and "b-c". Quotes at the edges of
    // a word or of the buffer stay.
    const bool wide = sizeof(TypeParam) == 2;
    Buf<TypeParam> b("don't 'a a' b-c");
    TTextTagHandler::BlankOutMidWordPunctuation(b.text.data(), b.kinds.data(), 0x10, 0x104,
                                                b.size(), wide);
    EXPECT_EQ(b.Text(), "don t 'a a' b c");
    Buf<TypeParam> edge("'a'");
    TTextTagHandler::BlankOutMidWordPunctuation(edge.text.data(), edge.kinds.data(), 0x10, 0x104,
                                                edge.size(), wide);
    EXPECT_EQ(edge.Text(), "'a'");
    // Markup beside it is not a letter, whatever bits its kind carries.
    Buf<TypeParam> tagged("a-b");
    // A kind of 0x0805 has the 0x800 bit set, and that unit is then not treated as a letter, so
    // the '-' beside it stays.
    tagged.kinds[0] = 0x0805;
    TTextTagHandler::BlankOutMidWordPunctuation(tagged.text.data(), tagged.kinds.data(), 0x10,
                                                0x104, 3, wide);
    EXPECT_EQ(tagged.Text(), "a-b");
}

// The eight-at-a-time pass against the one-at-a-time reference, with taken
// kinds here and there.
TYPED_TEST(TagMarkupTest, MidWordPunctuationMatchesTheReference) {
    const bool wide = sizeof(TypeParam) == 2;
    const char alphabet[] = {'a', 'B', '7', '\'', '-', '.', ' ', ','};
    std::mt19937 rng(19);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    for (int round = 0; round < 400; ++round) {
        const size_t n = round < 40 ? static_cast<size_t>(round) : 1 + pick(300);
        std::string s(n, ' ');
        for (char& c : s) c = alphabet[pick(std::size(alphabet))];
        Buf<TypeParam> fast(s);
        for (size_t i = 0; i < n; ++i)
            if (pick(8) == 0) fast.kinds[i] |= 0x0800;
        // The copy is taken before either call, so both variants start from the same text and
        // kinds.
        Buf<TypeParam> plain = fast;
        TTextTagHandler::BlankOutMidWordPunctuation(fast.text.data(), fast.kinds.data(), 0x10,
                                                    0x104, fast.size(), wide);
        TTextTagHandler::BlankOutMidWordPunctuationPlain(plain.text.data(), plain.kinds.data(),
                                                         0x10, 0x104, plain.size(), wide);
        EXPECT_EQ(fast.Text(), plain.Text()) << s;
    }
}

TYPED_TEST(TagMarkupTest, ControlCharactersAndShrinking) {
    const bool wide = sizeof(TypeParam) == 2;
    Buf<TypeParam> b("a\tb\x01\x02" "c");
    b.kinds[3] = 0x800;  // taken: stays
    // Units below 0x20 become spaces unless taken: the tab and 0x02 are blanked, and 0x01 at index
    // 3, of kind 0x800, stays.
    TTextTagHandler::BlankOutUnwantedsTest(b.text.data(), b.kinds.data(), 0x20, b.size(), wide);
    EXPECT_EQ(b.Text(), "a b\x01 c");

    Buf<TypeParam> s("0123456789<tag>ab<x>c");
    for (int k = 10; k < 15; ++k) s.kinds[static_cast<size_t>(k)] = 0x800;
    for (int k = 17; k < 20; ++k) s.kinds[static_cast<size_t>(k)] = 0x800;
    s.kinds[15] = 0x0805;
    // Units whose kind is 0x800 are removed and the rest close up. That is 21 units minus "<tag>"
    // (5) and "<x>" (3), leaving 13. Index 15 has kind 0x0805, not 0x800 alone, and is kept.
    EXPECT_EQ(TTextTagHandler::ShrinkOutUnwanteds(s.text.data(), s.kinds.data(), 0x800, s.size(),
                                                  wide),
              13);
    EXPECT_EQ(s.Text().substr(0, 13), "0123456789abc");
    EXPECT_EQ(s.kinds[10], 0x0805);  // the kinds moved with their characters
    EXPECT_EQ(s.kinds[12], ClassOf('c'));
}

TEST(TagMarkupSmall, NumbersAndRunsOfAKind) {
    // "a 12b c": the stretch around the digits loses its kinds.
    std::vector<uint16_t> kinds{0x302, 0x248, 0x284, 0x284, 0x302, 0x248, 0x302};
    // One stretch is cleared: the digits and the letter joined to them ("12b"), while the blanks
    // on each side keep their kinds.
    EXPECT_EQ(TTextTagHandler::RemoveNumbers(kinds.data(), 7), 1);
    EXPECT_EQ(kinds, (std::vector<uint16_t>{0x302, 0x248, 0, 0, 0, 0x248, 0x302}));

    std::u16string text = u"abcdef";
    const std::vector<uint16_t> k{7, 7, 1, 7, 7, 7};
    // Units 0 and 1, both of kind 7, become '_'. Unit 2 has kind 1 and stays, and so does the run
    // of kind 7 from unit 3.
    TTextTagHandler::BlankOutUnwanteds(text.data() + 3, text.data(), k.data(), 7, u'_', 2, 6, true);
    EXPECT_EQ(text, u"__cdef");  // the run starting in the window stays
}

TEST(TagMarkupSmall, VisibleText) {
    TTextTagHandler h(kTagTestLocale, 1252);
    const std::string bytes = "\x19" "b\x18\x01" "\xE9";
    // The marked brackets 0x19 and 0x18 show as '<' and '>', 0x01 is dropped, and the byte 0xE9 is
    // read through code page 1252 as é.
    EXPECT_EQ(h.Above32PointerToWide(bytes.data(), 5), u"<b>\u00E9");
    h.SetUse_Unicode(true);
    const std::u16string wide = u"\x19" u"b\x18\x01";
    // After SetUse_Unicode(true) the same rules apply to 16-bit units.
    EXPECT_EQ(h.Above32PointerToWide(wide.data(), 4), u"<b>");
}
