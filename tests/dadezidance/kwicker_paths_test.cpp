// The search of one text, less common roads: a search word's own context
// words, a context word required at an exact gap, exclusion words holding
// tags and the tag context of a line taken from its section's start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/dadezidance/kwicker_search_fixture.h"

namespace cv {
namespace {

using namespace testing_support;

class KwickerPaths : public KwickerSearch {
protected:
    // A tag handler keeping the tags of the user lines.
    std::unique_ptr<TTextTagHandler> KeptTags(const std::vector<std::u16string>& lines) {
        const std::u16string saved_temp = my_temp_path;
        my_temp_path = FromPath(PathOf("")) + u"/";
        {
            TTagsToKeepList keep(0x0409, 1252);
            for (const auto& l : lines) keep.AddFromUserLine(l);
            EXPECT_TRUE(keep.SavedToTempfile());
        }
        auto tags = std::make_unique<TTextTagHandler>(0x0409, 1252);
        tags->LoadFromSwapFile();
        my_temp_path = saved_temp;
        return tags;
    }
};

std::vector<int32_t> WordNumbers(const SearchRun& r) {
    std::vector<int32_t> out;
    for (const Line& l : r.lines) out.push_back(l.word_num);
    return out;
}

TEST_F(KwickerPaths, SearchWordsOwnContextWords) {
    // cat is word 4; dog lies at L2 and R3.
    const std::string text = "x dog y cat z w dog";
    settings.characters_to_save_on_disk = 60;
    struct Case {
        std::u16string word;
        int16_t left, right;
        // The run's own context words; they give way to the word's own.
        std::vector<std::u16string> run_context;
        bool kept;
        std::vector<std::pair<int16_t, int16_t>> found;
    };
    const Case cases[] = {
        {u"cat context:=dog", 2, 0, {}, true, {{-6, 3}}},
        {u"cat context:=dog", 1, 0, {}, false, {}},
        {u"cat context:=dog", 0, 3, {}, true, {{8, 3}}},
        {u"cat context:=w", 0, 1, {}, false, {}},
        {u"cat context:=w", 0, 2, {}, true, {{6, 1}}},
        {u"cat context:=q", 2, 3, {}, false, {}},
        // Own words decide even when the run has words of its own.
        {u"cat context:=dog", 2, 3, {u"q"}, true, {{-6, 3}}},
        {u"cat context:=q", 2, 3, {u"dog"}, false, {}},
        // Without own words the run's words apply.
        {u"cat", 2, 3, {u"q"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << UTF8Encode(c.word) << " " << c.left << "L " << c.right << "R "
                                        << c.run_context.size());
        settings.context_horizons = {c.left, c.right};
        settings.with_context = !c.run_context.empty();
        WindowWords window;
        window.context = c.run_context;
        const SearchRun r = Search(Write("a.txt", text), {c.word}, 1, nullptr, nullptr, window);
        ASSERT_EQ(r.lines.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(r.counters[0], c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(r.lines[0].word_num, 4);
            EXPECT_EQ(r.lines[0].context_words, c.found);
        }
    }
}

TEST_F(KwickerPaths, ContextWordAtAnExactGap) {
    // cat is word 3; dog lies at L2, R1 and R3.
    const std::string text = "dog x cat dog y dog";
    settings.characters_to_save_on_disk = 60;
    settings.with_context = true;
    settings.context_horizons = {3, 3};
    struct Case {
        int32_t gap;
        bool exact;
        bool kept;
        std::vector<std::pair<int16_t, int16_t>> found;
    };
    const Case cases[] = {
        {1, true, true, {{4, 3}}},
        {2, true, false, {}},
        // A dog at a wrong place before the right one does not end the search.
        {3, true, true, {{10, 3}}},
        {-2, true, true, {{-6, 3}}},
        {-1, true, false, {}},
        // A gap of 0, or no exact position asked for: any dog will do.
        {0, true, true, {{-6, 3}}},
        {2, false, true, {{-6, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " exact " << c.exact);
        settings.context_exact_gap_required = c.gap;
        WindowWords window;
        window.context = {u"dog"};
        window.exact_position = c.exact;
        const SearchRun r = Search(Write("a.txt", text), {u"cat"}, 1, nullptr, nullptr, window);
        ASSERT_EQ(r.lines.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(r.lines[0].context_words, c.found);
        }
    }
}

TEST_F(KwickerPaths, ExclusionWordsHoldingTags) {
    // Kept tags join their words: cat at words 3 and 7; <b> marks the first
    // big, <i> the second.
    const auto tags = KeptTags({u"<b>", u"<i>"});
    const bool saved_wanted = GetTagsWanted();
    SetTagsWanted(true);
    const std::string text = "the <b>big cat sat on <i>big cat";
    settings.characters_to_save_on_disk = 40;
    settings.with_exclusion = true;
    settings.context_horizons = {2, 2};
    TIgnore_tag_type pairs;
    pairs.units[0] = u'<';
    pairs.units[6] = u'>';
    struct Case {
        std::vector<std::u16string> words;
        std::vector<int32_t> kept;
    };
    const Case cases[] = {
        {{u"<b>big"}, {7}},
        {{u"<i>big"}, {3}},
        {{u"<u>big"}, {3, 7}},
        {{u"<b>big", u"<i>big"}, {}},
        {{u"<u>big", u"sat"}, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.words.front()) + " " + std::to_string(c.words.size()));
        WindowWords window;
        window.exclusion = c.words;
        window.tag_pairs = pairs;
        const SearchRun r = Search(Write("a.txt", text), {u"cat"}, 1, nullptr, tags.get(), window);
        EXPECT_EQ(WordNumbers(r), c.kept);
        EXPECT_EQ(r.counters[0], static_cast<int32_t>(c.kept.size()));
    }
    SetTagsWanted(saved_wanted);
}

TEST_F(KwickerPaths, TagContextFromSectionStarts) {
    const auto tags = KeptTags({u"<div> /description \"section\""});
    ASSERT_TRUE(tags->HasSectionTags);
    // cat at bytes 0, 15, 25 and 38; sections start at bytes 10 and 29.
    const auto p = Write("a.txt", "cat a b c <div>cat d e f cat <div>g h cat");
    settings.characters_to_save_on_disk = 40;
    const SearchRun r = Search(p, {u"cat"}, 1, nullptr, tags.get());
    ASSERT_EQ(r.lines.size(), 4u);
    struct Expected {
        std::u16string context;
        int32_t distance;
    };
    const Expected expected[] = {{u"", 0}, {u"<div>", 5}, {u"<div>", 15}, {u"<div>", 9}};
    for (size_t i = 0; i < r.lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.lines[i].tag_context, expected[i].context);
        EXPECT_EQ(r.lines[i].tag_context_distance, expected[i].distance);
    }
}

}  // namespace
}  // namespace cv
