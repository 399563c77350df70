/*
 * Checks how TTextTagHandler and TKwickerTextTagHandler turn the keep, exclude and entity cache
 * files into comparison strings, wildcard index lists and starter/ender character sets, and how
 * they read markers and text-part rules from the text settings. Each fixture test first writes
 * caches or settings through the support helpers, then builds a handler and loads from them. The
 * refresh tests call UpdateTagListsFromSettings several times to show that each kind is emptied
 * before it is reloaded, and that the modified and wanted flags decide what gets reread. The last
 * test calls TagWildcardSectionMatches directly on UTF-16 text and on 8-bit text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "runtime/search/search_engines.h"
#include "tests/corpus/tag_handler_support.h"

using namespace cv;
using cv::testing_support::kTagTestLocale;
using cv::testing_support::TagHandlerTest;

namespace {

// Passes the list through as a plain std::vector<int32_t>, so EXPECT_EQ can compare it with a
// braced vector literal.
std::vector<int32_t> Indexes(const std::vector<int32_t>& v) { return v; }

// Copies text.size() UTF-16 units, two bytes each, byte for byte into the marker, then stores the
// segment under kind; an empty text copies nothing and only sets auto_process.
void SetMarker(textsett_rec32& s, int kind, const std::u16string& text, bool auto_process) {
    text_segment_rec seg;
    std::memcpy(&seg.marker, text.data(), text.size() * 2);
    seg.auto_process = auto_process;
    s.standard_markers.Set(kind, seg);
}

// Builds a within-context rule by raw copies of the start and end units; excluir_and is set here
// so the loading test can check that it survives into the 8-bit copy.
TSelectTextFile_RecW Rule(const std::u16string& start, const std::u16string& end, int32_t length) {
    TSelectTextFile_RecW r;
    std::memcpy(&r.seekStart, start.data(), start.size() * 2);
    std::memcpy(&r.seekEnd, end.data(), end.size() * 2);
    r.length_of_seek = length;
    r.ato_necessario = excluir_and;
    return r;
}

}  // namespace

// ---- preparing tags ----

TEST_F(TagHandlerTest, KeepTagsArePreparedByTheirWildcards) {
    // Six lines cover a trailing "*", an inner wildcard, a plain tag, a section tag with
    // /description, a media tag with /play, and a tag that does not start with "<".
    SaveKeepTags({u"<s*>", u"<p n=#>", u"<head>", u"<div type=\"section\"> /description \"section\"",
                  u"<audio> /play media", u"_NN"});
    TTextTagHandler h(kTagTestLocale, 1252);
    h.LoadFromSwapFile();
    ASSERT_EQ(h.ArrayOfTagfileTags.size(), 6u);
    const auto& t = h.ArrayOfTagfileTags;
    // A "*" just before the final ">" makes a plain prefix.
    EXPECT_EQ(t[0].compare_stringW, u"<s");
    EXPECT_EQ(t[0].compare_stringA, "<s");
    EXPECT_EQ(t[0].tag_comparison_length, 2);
    EXPECT_FALSE(t[0].has_tag_wildcards);
    EXPECT_EQ(t[0].switch_off_wchar, u'>');
    // A wildcard inside: compare up to it, the section up to before ">".
    EXPECT_EQ(t[1].compare_stringW, u"<p n=");
    EXPECT_TRUE(t[1].has_tag_wildcards);
    // The inner wildcard becomes one code unit in the section, and the parameters keep the raw
    // "n=#".
    EXPECT_EQ(t[1].wildcard_widestring_section, std::u16string(1, char16_t{27}));
    EXPECT_EQ(t[1].parameters_stringW, u"n=#");
    EXPECT_EQ(t[2].compare_stringW, u"<head>");
    EXPECT_TRUE(t[3].is_section_tag);
    EXPECT_EQ(t[3].parameters_stringW, u"type=\"section\"");
    // Only entry 1 holds a wildcard, so every other index goes to the no-wildcard list.
    EXPECT_EQ(Indexes(h.ArrayOfNoWildcards[ttho_keep]), (std::vector<int32_t>{0, 2, 3, 4, 5}));
    EXPECT_EQ(Indexes(h.ArrayOfHasWildcards[ttho_keep]), (std::vector<int32_t>{1}));
    EXPECT_TRUE(h.HasMediaTags);
    EXPECT_TRUE(h.HasSectionTags);
    // First characters, each once; last characters likewise.
    EXPECT_EQ(h.TagStarterChars(ttho_keep), u"<_");
    EXPECT_EQ(h.TagEnderChars(ttho_keep), u">N");
}

TEST_F(TagHandlerTest, ExcludeTagsSplitIntoOpeningAndClosingParts) {
    // "<x></x>" has no "*" yet is still split and gets delete_all_middle, while "<br/>" has no
    // closing part at all.
    SaveExcludeTags({u"<note>*</note>", u"<x></x>", u"<br/>", u"[x/*]"});
    TTextTagHandler h(kTagTestLocale, 1252);
    h.LoadExcludeTagListFromSwapFile();
    ASSERT_EQ(h.ArrayOfTagFileExcludeTags.size(), 4u);
    const auto& t = h.ArrayOfTagFileExcludeTags;
    EXPECT_TRUE(t[0].delete_all_middle);
    EXPECT_EQ(t[0].compare_stringW, u"<note>");
    EXPECT_EQ(t[0].compare_string_restW, u"</note>");
    EXPECT_EQ(t[0].compare_string_restA, "</note>");
    EXPECT_TRUE(t[1].delete_all_middle);
    EXPECT_EQ(t[1].compare_stringW, u"<x>");
    EXPECT_EQ(t[1].compare_string_restW, u"</x>");
    EXPECT_FALSE(t[2].delete_all_middle);
    EXPECT_EQ(t[2].compare_stringW, u"<br/>");
    EXPECT_TRUE(t[2].compare_string_restW.empty());
    EXPECT_EQ(t[3].compare_stringW, u"[x/");  // "*" before the last character
    // After Create the exclude pass starts at "<" and ends at ">".
    EXPECT_EQ(h.TagStarterChars(ttho_exclude), u"<[");
    EXPECT_EQ(h.TagEnderChars(ttho_exclude), u">]");
    EXPECT_FALSE(h.HasSectionTags);
}

// With no cache files written, only the ignore-tag brackets come from the settings; units 0 and 6
// of ignore_tags hold the start and end characters.
TEST_F(TagHandlerTest, AfterCreate) {
    textsett_rec32 s;
    s.ignore_tags.units[0] = u'<';
    s.ignore_tags.units[6] = u'>';
    SetTextSettings(s);
    TTextTagHandler h(kTagTestLocale, 1252);
    EXPECT_FALSE(h.Use_Unicode());
    EXPECT_EQ(h.UnwantedTags().StartOf(0), u'<');
    EXPECT_EQ(h.TagStarterChars(ttho_keep), u"");
    EXPECT_EQ(h.TagEnderChars(ttho_keep), u"");
    // Even with an empty exclude list, the exclude pass gets "<" and ">" as its starter and ender
    // characters, while the keep pass stays empty.
    EXPECT_EQ(h.TagStarterChars(ttho_exclude), u"<");
    EXPECT_EQ(h.TagEnderChars(ttho_exclude), u">");
    EXPECT_FALSE(h.PreProcessTagFoundHandler());
    EXPECT_EQ(h.ExcludeTagList().Count(), 0);
}

// After ConvertToTag_on_in_sw_symbols, "<" and ">" in the compare strings become code units 25 and
// 24 in both widths, and the switch-off character and the starter/ender sets follow the same
// change.
TEST_F(TagHandlerTest, KwickerHandlerComparesWithMarkedBrackets) {
    SaveKeepTags({u"<b>", u"<s*>"});
    TKwickerTextTagHandler h(kTagTestLocale, 1252);
    h.LoadFromSwapFile();
    h.ConvertToTag_on_in_sw_symbols();
    EXPECT_EQ(h.ArrayOfTagfileTags[0].compare_stringW, (std::u16string{25, u'b', 24}));
    EXPECT_EQ(h.ArrayOfTagfileTags[0].compare_stringA, (std::string{25, 'b', 24}));
    EXPECT_EQ(h.ArrayOfTagfileTags[1].compare_stringW, (std::u16string{25, u's'}));
    EXPECT_EQ(h.ArrayOfTagfileTags[1].switch_off_wchar, char16_t{24});
    EXPECT_EQ(h.TagStarterChars(ttho_keep), std::u16string(1, char16_t{25}));
    EXPECT_EQ(h.TagEnderChars(ttho_keep), std::u16string(1, char16_t{24}));
}

// ---- markers and rules ----

TEST_F(TagHandlerTest, MarkersFromTheTextSettings) {
    textsett_rec32 s;
    // Loading sets auto_process to true when the marker text is "auto", even though false is
    // passed here.
    SetMarker(s, ts_end_of_sentence, u"auto", false);
    // In "<p n=#>" the "#" is the sixth unit: tag_wildcard_pos is 6, the comparison covers the
    // five units of "<p n=", and tag_end keeps the ">" after the wildcard.
    SetMarker(s, ts_start_of_paragraph, u"<p n=#>", false);
    SetMarker(s, ts_end_of_paragraph, u"</p>", false);
    // An empty marker with auto_process set keeps auto_process and gets a comparison length of 0.
    SetMarker(s, ts_start_of_heading, u"", true);
    SetTextSettings(s);
    TTextTagHandler h(kTagTestLocale, 1252);
    h.LoadCurrentTextMarkers();
    const auto& m = h.ArrayOfTextMarkers;
    EXPECT_TRUE(m[ts_end_of_sentence].auto_process);
    EXPECT_EQ(m[ts_end_of_sentence].tag, u"auto");
    EXPECT_EQ(m[ts_start_of_paragraph].tag_wildcard_pos, 6);
    EXPECT_EQ(m[ts_start_of_paragraph].tag_comparison_length, 5);
    EXPECT_EQ(m[ts_start_of_paragraph].tag_wildcards, std::u16string(1, char16_t{27}));
    EXPECT_EQ(m[ts_start_of_paragraph].tag_end, u">");
    EXPECT_EQ(m[ts_end_of_paragraph].tag_wildcard_pos, 0);
    EXPECT_EQ(m[ts_end_of_paragraph].tag_comparison_length, 4);
    EXPECT_TRUE(m[ts_start_of_heading].auto_process);
    EXPECT_EQ(m[ts_start_of_heading].tag_comparison_length, 0);
    EXPECT_FALSE(m[ts_start_of_sentence].auto_process);
    EXPECT_EQ(m[13].tag, u"");  // outside 14 to 21
}

TEST_F(TagHandlerTest, TextPartRulesInBothWidths) {
    // The settings indexes 1 to 3 land in slots 0 to 2 of the loaded arrays; slot 3 stays empty.
    SetTextSelectingWithin(true);
    SetTextSelectWithinContext(1, Rule(u"<note>", u"", 6));
    SetTextSelectWithinContext(2, Rule(u"</note>", u"", 7));
    // A 90-unit start string shows the cut: the 8-bit copy keeps 80 characters plus a terminator.
    SetTextSelectWithinContext(3, Rule(std::u16string(90, u'a'), u"", 90));
    // The subclass only widens access to the two protected rule arrays, so the test can read them.
    struct Probe : TTextTagHandler {
        using TTextTagHandler::TTextTagHandler;
        const Ttext_select_withinsA& A() const { return ftext_select_within_contextsA; }
        const Ttext_select_withinsW& W() const { return ftext_select_within_contextsW; }
    } h(kTagTestLocale, 1252);
    h.LoadCurrentTextMarkers();
    EXPECT_TRUE(h.HandlingOnlyPartsOfText);
    EXPECT_STREQ(h.A()[0].seekStart, "<note>");
    EXPECT_EQ(h.A()[0].length_of_seek, 6);
    EXPECT_EQ(h.A()[0].ato_necessario, excluir_and);
    EXPECT_STREQ(h.A()[1].seekStart, "</note>");
    EXPECT_EQ(std::strlen(h.A()[2].seekStart), 80u);  // cut to 80, zero-terminated
    char16_t first = 0;
    // The wide rule is read through memcpy because seekStart is not a char16_t array; its first
    // unit must be "<".
    std::memcpy(&first, &h.W()[0].seekStart, 2);
    EXPECT_EQ(first, u'<');
    EXPECT_EQ(h.A()[3].seekStart[0], 0);
    // Clearing turns HandlingOnlyPartsOfText off and empties the rule entries.
    h.ClearTextSelectingWithin();
    EXPECT_FALSE(h.HandlingOnlyPartsOfText);
    EXPECT_EQ(h.A()[0].seekStart[0], 0);
}

TEST_F(TagHandlerTest, CountersAreCleared) {
    TTextTagHandler h(kTagTestLocale, 1252);
    h.ClearArrayOfTagsPresent();  // no counters yet: nothing
    TTagsFoundArray found;
    // Counter 15 is set to 3, so the second clear can be seen to reset it through
    // ArrayOfTextMarkersFoundPtr.
    found.Set(15, 3);
    h.ArrayOfTextMarkersFoundPtr = &found;
    h.ClearArrayOfTagsPresent();
    EXPECT_EQ(found[15], 0);
}

// ---- refreshing from the settings ----

TEST_F(TagHandlerTest, ReloadingEmptiesEachKindFirst) {
    SaveKeepTags({u"<s>", u"<div> /description \"section\"", u"<audio> /play media"});
    SaveExcludeTags({u"[x]*[/x]"});
    SaveEntities({u"&amp; &"});
    TTextTagHandler h(kTagTestLocale, 1252);
    TTagsToTranslateList entities(kTagTestLocale, 1252);
    // WantAll(true) marks every kind as wanted and modified, so each call reloads all three lists.
    WantAll(true);
    UpdateTagListsFromSettings(&h, &entities);
    // If the lists were not emptied first, this second call would double the counts to 6, 6 and 2.
    UpdateTagListsFromSettings(&h, &entities);  // again: no duplicates
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.ArrayOfTagfileTags.size(), 3u);
    EXPECT_EQ(h.ArrayOfNoWildcards[ttho_keep].size(), 3u);
    EXPECT_EQ(h.ExcludeTagList().Count(), 1);
    EXPECT_EQ(h.TagStarterChars(ttho_exclude), u"<[");
    EXPECT_EQ(entities.Count(), 1);
    // The handler keeps its own copy of the one entity line, which is counted separately from the
    // entities list.
    EXPECT_EQ(h.ArrayOfTranslationTagfileTags.size(), 1u);
    EXPECT_TRUE(h.HasMediaTags);
    EXPECT_TRUE(h.HasSectionTags);

    // New lists without media or section tags: the flags and characters follow.
    SaveKeepTags({u"_NN"});
    SaveExcludeTags({u"<x>*</x>"});
    UpdateTagListsFromSettings(&h, &entities);
    EXPECT_EQ(h.Count(), 1);
    EXPECT_EQ(h.ArrayOfTagfileTags.size(), 1u);
    EXPECT_FALSE(h.HasMediaTags);
    EXPECT_FALSE(h.HasSectionTags);
    EXPECT_EQ(h.TagStarterChars(ttho_keep), u"_");
    EXPECT_EQ(h.TagStarterChars(ttho_exclude), u"<");
    EXPECT_EQ(h.ArrayOfTagFileExcludeTags[0].compare_stringW, u"<x>");
}

// The modified flags stay true while wanted is false, so the refresh empties every kind, and the
// exclude characters fall back to "<" and ">".
TEST_F(TagHandlerTest, AKindSwitchedOffIsEmptied) {
    SaveKeepTags({u"<s>", u"<p n=#>"});
    SaveExcludeTags({u"[x]*[/x]"});
    SaveEntities({u"&amp; &"});
    TTextTagHandler h(kTagTestLocale, 1252);
    TTagsToTranslateList entities(kTagTestLocale, 1252);
    WantAll(true);
    UpdateTagListsFromSettings(&h, &entities);
    WantAll(false);
    UpdateTagListsFromSettings(&h, &entities);
    EXPECT_EQ(h.Count(), 0);
    EXPECT_TRUE(h.ArrayOfTagfileTags.empty());
    EXPECT_TRUE(h.ArrayOfNoWildcards[ttho_keep].empty());
    EXPECT_TRUE(h.ArrayOfHasWildcards[ttho_keep].empty());
    EXPECT_EQ(h.TagStarterChars(ttho_keep), u"");
    EXPECT_EQ(h.ExcludeTagList().Count(), 0);
    EXPECT_TRUE(h.ArrayOfTagFileExcludeTags.empty());
    EXPECT_EQ(h.TagStarterChars(ttho_exclude), u"<");
    EXPECT_EQ(h.TagEnderChars(ttho_exclude), u">");
    EXPECT_EQ(entities.Count(), 0);
    EXPECT_TRUE(h.ArrayOfTranslationTagfileTags.empty());
}

TEST_F(TagHandlerTest, WithoutModifiedFlagsOnlyMarkersAndRulesAreRefreshed) {
    SaveKeepTags({u"<s>"});
    TTextTagHandler h(kTagTestLocale, 1252);
    TTagsToTranslateList entities(kTagTestLocale, 1252);
    WantAll(true);
    UpdateTagListsFromSettings(&h, &entities);
    // With every modified flag false and keep tags unwanted, the keep list is left as it was
    // (Count stays 1), yet the marker and the new "{"/"}" ignore brackets are still reread.
    SetTagModified(false);
    SetTagsExcludeModified(false);
    SetTagTranslateModified(false);
    SetTagsWanted(false);
    textsett_rec32 s;
    SetMarker(s, ts_end_of_paragraph, u"</p>", false);
    s.ignore_tags.units[0] = u'{';
    s.ignore_tags.units[6] = u'}';
    SetTextSettings(s);
    UpdateTagListsFromSettings(&h, &entities);
    EXPECT_EQ(h.Count(), 1);
    EXPECT_EQ(h.ArrayOfTextMarkers[ts_end_of_paragraph].tag, u"</p>");
    EXPECT_EQ(h.UnwantedTags().StartOf(0), u'{');
}

// UpdateTagListsFromSettings runs the kwicker conversion itself after reloading keep tags, and a
// null entity list is accepted.
TEST_F(TagHandlerTest, KwickerHandlerIsConvertedAfterItsKeepTagsReload) {
    SaveKeepTags({u"<b>"});
    TKwickerTextTagHandler h(kTagTestLocale, 1252);
    WantAll(true);
    UpdateTagListsFromSettings(&h, nullptr);
    EXPECT_EQ(h.ArrayOfTagfileTags[0].compare_stringW, (std::u16string{25, u'b', 24}));
}

// Null handler and entity pointers still let the log settings refresh; keeping_log turns on only
// after an empty debug.log is written into the temp folder.
TEST_F(TagHandlerTest, LogIsOnOnlyWhenItsFileExists) {
    SetLogging(true);
    SetTheLogFilename(NameOf("missing.log"));
    UpdateTagListsFromSettings(nullptr, nullptr);
    EXPECT_FALSE(keeping_log);
    cv::testing_support::WriteFileBytes(PathOf("debug.log"), {});
    SetTheLogFilename(NameOf("debug.log"));
    UpdateTagListsFromSettings(nullptr, nullptr);
    EXPECT_TRUE(keeping_log);
    EXPECT_EQ(GetLogFilename(), NameOf("debug.log"));
}

TEST_F(TagHandlerTest, AtMost2047KeepTagsWithKindsBelowTheMarkers) {
    std::vector<std::u16string> lines;
    // Three letters from i give each line a unique name; for example, i = 27 gives 27 % 26 = 1, 27
    // / 26 % 26 = 1 and 27 / 676 = 0, so the tag is "<tbba>".
    for (int i = 0; i < 2050; ++i) lines.push_back(u"<t" + std::u16string(1, u'a' + i % 26) +
                                                   std::u16string(1, u'a' + i / 26 % 26) +
                                                   std::u16string(1, u'a' + i / 676) + u">");
    SaveKeepTags(lines);
    TTextTagHandler h(kTagTestLocale, 1252);
    h.LoadFromSwapFile();
    // Loading stops at MaxKeepTags entries, and the kind of the last kept tag, kKindKeepTagBase +
    // MaxKeepTags - 1, must be 0x0FFF.
    ASSERT_EQ(h.ArrayOfTagfileTags.size(), static_cast<size_t>(MaxKeepTags));
    EXPECT_EQ(kKindKeepTagBase + (MaxKeepTags - 1), 0x0FFF);
}

// ---- the wildcard section matcher ----

TEST(TagWildcardSection, OneCharacterPerSectionCharacter) {
    // Units 27, 28 and 29 are the section codes that these variables call hash, any and star.
    const std::u16string hash(1, char16_t{27}), any(1, char16_t{28}), star(1, char16_t{29});
    struct Case {
        std::u16string text;
        int32_t at;
        std::u16string section;
        bool match;
    } cases[] = {
        {u"<p n=12>", 5, hash + u">", true},
        {u"<p n=x>", 5, hash + u">", false},
        {u"<p n=>", 5, hash, false},
        {u"<a b>", 2, any + u">", false},  // "?" takes one character
        {u"<ab>", 2, any + u">", true},
        {u"<w yx>", 2, star + u"x", false},  // "*" takes one character too
        {u"<w x>", 3, star, true},
        {u"<p n=1", 5, hash + u">", false},  // runs past the end
        {u"abc", 1, u"", true},
    };
    // Each case runs twice: once on UTF-16 and once on an 8-bit copy made by narrowing each unit,
    // which is lossless here because all the texts are ASCII. Both runs must give the same result.
    for (const auto& c : cases) {
        const auto n = static_cast<int32_t>(c.text.size());
        EXPECT_EQ(TagWildcardSectionMatches(c.text.data(), n, c.at, c.section), c.match)
            << std::string(c.text.begin(), c.text.end()) << " at " << c.at;
        const std::string bytes(c.text.begin(), c.text.end());
        EXPECT_EQ(TagWildcardSectionMatches(reinterpret_cast<const uint8_t*>(bytes.data()), n,
                                            c.at, c.section),
                  c.match)
            << bytes << " at " << c.at << " (8-bit)";
    }
}
