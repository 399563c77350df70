// The counting tree: tokens of hand-made chunks, filters, statistics and the
// rows of the walk.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "tests/support/lemmatiser_folder_test.h"
#include "tests/wordlists/counting_support.h"

namespace {

using namespace wctest;
using cv::TWordlistTree;

using WordCountingTree = TCountingTest;
using TSettingsChange = std::function<void(cv::textsett_rec32&, cv::wordlist_settings_rec&)>;

// A holder whose text and word-list settings the change has set.
std::unique_ptr<TCountingHolder> HolderWith(const TSettingsChange& change) {
    // The change runs twice: first so the text settings are in place before the holder is built
    // from them, then on the holder's own word-list settings. The text record written by the
    // second call is not read again.
    cv::textsett_rec32 text = TCountingHolder::DefaultText();
    // Takes the word-list half of the first call, which is thrown away; only the holder's settings
    // record keeps word-list changes.
    cv::wordlist_settings_rec unused;
    change(text, unused);
    auto h = std::make_unique<TCountingHolder>(false, text);
    change(text, h->settings);
    return h;
}

TEST_F(WordCountingTree, CountsWordsAndTextsInOrdinalOrder) {
    TCountingHolder h;
    // The empty braces give no division bounds; DivisionCountsAndDispersion passes {10, 20, 30} in
    // the same place.
    TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
    // Each StartText opens a new text number, and the second column of a row counts the texts a
    // type was seen in.
    StartText(tree, 0);
    TChunkA().Plain("the cat saw the Dog").CountInto(tree);
    StartText(tree, 1);
    TChunkA().Plain("the dog").CountInto(tree);
    // Case is kept, so "Dog" and "dog" are two of the five types: the, cat, saw, Dog, dog.
    EXPECT_EQ(tree.Count(), 5);
    EXPECT_EQ(tree.fOverall_Stats.base.entries, 5) << "no seed types";
    tree.Traverse();
    // Rows come out in code order, so "Dog" sorts before every lower-case word; "the" reads 3 2
    // for its three tokens across two texts.
    EXPECT_EQ(Rows(*h.list), (std::vector<std::string>{"Dog 1 1", "cat 1 1", "dog 1 1", "saw 1 1", "the 3 2"}));
    // Tokens of both texts add up: 5 from the first chunk plus 2 from the second.
    EXPECT_EQ(h.counts.full_token_count, 7);
}

// ---- one chunk through the token filters ----

struct TokenCase {
    const char* what;
    TChunkA chunk;
    TSettingsChange set;
    // Passed to cv::SetExactWordLength before counting; on, a word over the maximum stays whole
    // instead of being cut to maximum - 1 letters and +.
    bool exact_length;
    // The list rows expected after Traverse, in the order and form Rows gives them.
    std::vector<std::string> rows;
    int32_t tokens;   // the run token count
    int32_t running;  // the running-word count
    // Only lengths 0 to 50 are gathered, so a 51-letter word counts as a token but never shows
    // here.
    std::vector<std::pair<int32_t, int32_t>> lengths;  // (length, words) of every non-zero length
};

// The lambda captures by value, so the returned change still holds min_len after NoNumbers
// returns; the uint8_t cast wraps values over 255.
auto NoNumbers(int32_t min_len) {
    return [min_len](cv::textsett_rec32& t, cv::wordlist_settings_rec& s) {
        t.numbers_included = false;
        // A number that is dropped as a word still has this minimum tested against its digit
        // count, as the first two cases show.
        s.minimumWordLength = static_cast<uint8_t>(min_len);
    };
}
// A maximum of 0 leaves every length uncut, per the "no maximum" case.
auto MaxLength(int32_t max_len) {
    return [max_len](cv::textsett_rec32&, cv::wordlist_settings_rec& s) {
        s.maximumWordLength = static_cast<uint8_t>(max_len);
    };
}
// With tags only, the kept tag becomes the listed word and an untagged token lists as the empty
// word unless omit_untagged drops it.
auto TagsOnly(bool omit_untagged) {
    return [omit_untagged](cv::textsett_rec32& t, cv::wordlist_settings_rec& s) {
        t.tag_treatment_computing = cv::wltt_list_tags_only;
        s.omit_untagged = omit_untagged;
    };
}
// A plain function that leaves both records at their defaults; it converts to TSettingsChange like
// the lambdas.
void Nothing(cv::textsett_rec32&, cv::wordlist_settings_rec&) {}

TEST_F(WordCountingTree, TokenFilters) {
    const std::string letters13 = "abcdefghijklm";
    const std::string letters50(50, 'q'), letters51(51, 'r');
    // Worked case: "a 123 bcd" with minimum 3 and numbers excluded drops "a", turns 123 into # of
    // length 3, and counts 2 tokens, 1 running word (bcd only) and two words of length 3.
    const TokenCase cases[] = {
        {"a number becomes # and keeps its length for the length filters",
         TChunkA().Plain("a 123 bcd"), NoNumbers(3), false, {"# 1 1", "bcd 1 1"}, 2, 1, {{3, 2}}},
        {"a number shorter than the minimum leaves the running words once",
         TChunkA().Plain("12 word"), NoNumbers(4), false, {"word 1 1"}, 1, 1, {{4, 1}}},
        {"numbers included are words", TChunkA().Plain("12 a1"), Nothing, false, {"12 1 1", "a1 1 1"}, 2, 2,
         {{2, 2}}},
        {"a word below the minimum is dropped",
         TChunkA().Plain("ab abc"),
         [](cv::textsett_rec32&, cv::wordlist_settings_rec& s) { s.minimumWordLength = 3; }, false,
         {"abc 1 1"}, 1, 1, {{3, 1}}},
        {"a word over the maximum keeps maximum - 1 letters and +", TChunkA().Plain(letters13), MaxLength(5),
         false, {"abcd+ 1 1"}, 1, 1, {{13, 1}}},
        {"the exact-length switch keeps it whole", TChunkA().Plain(letters13), MaxLength(5), true,
         {letters13 + " 1 1"}, 1, 1, {{13, 1}}},
        {"a maximum of 0 is no maximum", TChunkA().Plain(letters13), MaxLength(0), false, {letters13 + " 1 1"},
         1, 1, {{13, 1}}},
        {"the cut leaves the tag alone", TChunkA().As("<tag>", kKeptTag).Plain("abcdefgh"), MaxLength(5), false,
         {"<tag>|abcd+ 1 1"}, 1, 1, {{8, 1}}},
        {"# is never cut",
         TChunkA().Plain("12345"),
         [](cv::textsett_rec32& t, cv::wordlist_settings_rec& s) {
             // With numbers excluded and maximum 2, the five-digit number still lists as # and
             // adds no running word.
             t.numbers_included = false;
             s.maximumWordLength = 2;
         },
         false, {"# 1 1"}, 1, 0, {{5, 1}}},
        {"51 letters are counted but not in the length table", TChunkA().Plain(letters50 + " " + letters51),
         MaxLength(60), false, {letters50 + " 1 1", letters51 + " 1 1"}, 2, 2, {{50, 1}}},
        {"a leading tag is the prefix", TChunkA().As("<t>", kKeptTag).Plain("word"), Nothing, false,
         {"<t>|word 1 1"}, 1, 1, {{4, 1}}},
        {"kept tag characters after the word are no prefix", TChunkA().Plain("word").As("<t>", kKeptTag),
         Nothing, false, {"word 1 1"}, 1, 1, {{4, 1}}},
        {"a tag alone is a word of length 0, below the minimum", TChunkA().As("<t>", kKeptTag).Plain(" x"),
         Nothing, false, {"x 1 1"}, 1, 1, {{1, 1}}},
        {"list tags only: the tag is the word, untagged tokens the empty word",
         TChunkA().As("<t>", kKeptTag).Plain("word plain ").As("<u>", kKeptTag).Plain("x "),
         TagsOnly(false), false, {" 1 1", "<t> 1 1", "<u> 1 1"}, 3, 3, {{1, 1}, {4, 1}, {5, 1}}},
        {"list tags only without untagged tokens",
         TChunkA().As("<t>", kKeptTag).Plain("word plain ").As("<u>", kKeptTag).Plain("x "),
         TagsOnly(true), false, {"<t> 1 1", "<u> 1 1"}, 3, 3, {{1, 1}, {4, 1}, {5, 1}}},
        {"untagged tokens omitted with tags as prefixes",
         TChunkA().As("<t>", kKeptTag).Plain("word plain"),
         [](cv::textsett_rec32&, cv::wordlist_settings_rec& s) { s.omit_untagged = true; }, false,
         {"<t>|word 1 1"}, 2, 2, {{4, 1}, {5, 1}}},
        {"removed tag characters end the word", TChunkA().Plain("wo").As("<x>", kRemovedTag).Plain("rd"),
         Nothing, false, {"rd 1 1", "wo 1 1"}, 2, 2, {{2, 2}}},
        {"the rest of a translated entity stays in the word",
         TChunkA().Plain("caf").As("\xE9", kLower).As("\1\1\1\1\1\1\1", kRemovedTag).Plain("s"), Nothing, false,
         {"caf?s 1 1"}, 1, 1, {{5, 1}}},
        {"a run of removed tag characters is one break",
         TChunkA().As("<w>", kRemovedTag).Plain("The").As("</w><w>", kRemovedTag).Plain("cat").As("</w>", kRemovedTag),
         Nothing, false, {"The 1 1", "cat 1 1"}, 2, 2, {{3, 2}}},
        {"a character of kind exactly defined continues but never starts a token",
         TChunkA().As("'", 0x0200).Plain("tis o").As("'", 0x0200).Plain("k"), Nothing, false,
         {"o'k 1 1", "tis 1 1"}, 2, 2, {{3, 2}}},
        {"a plain marker character separates", TChunkA().Plain("ab").As("|", 0x8800).Plain("cd"), Nothing,
         false, {"ab 1 1", "cd 1 1"}, 2, 2, {{2, 2}}},
        {"punctuation and markers separate", TChunkA().Plain("ab,cd").Mark(15).Plain("ef"), Nothing, false,
         {"ab 1 1", "cd 1 1", "ef 1 1"}, 3, 3, {{2, 3}}},
    };
    // Each case gets its own holder and tree so no counts or types carry over between cases.
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto holder = HolderWith(c.set);
        TCountingHolder& h = *holder;
        // Set for every case, so a case that turns exact length on is undone by the next; the last
        // case leaves it off.
        cv::SetExactWordLength(c.exact_length);
        TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
        StartText(tree, 0);
        c.chunk.CountInto(tree);
        // The run token count, taken before Traverse, which only walks the types into the list.
        EXPECT_EQ(h.counts.full_token_count, c.tokens);
        // Running words are tracked apart from tokens: a # from an excluded number adds a token
        // but no running word.
        EXPECT_EQ(tree.Clearables.wd_contagems[0], c.running);
        std::vector<std::pair<int32_t, int32_t>> lengths;
        // Reads slots 0 through 50 only; slot 0 is included so a zero-length word would show up.
        for (int32_t L = 0; L <= 50; ++L)
            if (tree.ftemp_stats.base.word_lengths[L]) lengths.emplace_back(L, tree.ftemp_stats.base.word_lengths[L]);
        EXPECT_EQ(lengths, c.lengths);
        // Rows exist in h.list only after the walk, so the statistics are checked first.
        tree.Traverse();
        EXPECT_EQ(Rows(*h.list), c.rows);
    }
}

// ---- tokens whose ends are found several kinds at a time ----

struct PlacedTokenCase {
    const char* what;
    TChunkA chunk;
    TSettingsChange set;
    std::vector<std::string> rows;
};

// Each chunk is counted as it is (its tokens close to the chunk's end), with
// text after it (the same tokens well inside the chunk) and twice over (the
// types found again): the same tokens, running words and lengths each time.
TEST_F(WordCountingTree, TokensAtAndAwayFromTheChunkEnd) {
    const std::string q40(40, 'q');
    const PlacedTokenCase cases[] = {
        {"eight letters", TChunkA().Plain("abcdefgh"), Nothing, {"abcdefgh 1 1"}},
        {"nine letters", TChunkA().Plain("abcdefghi"), Nothing, {"abcdefghi 1 1"}},
        {"sixteen and seventeen letters", TChunkA().Plain("abcdefghijklmnop abcdefghijklmnopq"), Nothing,
         {"abcdefghijklmnop 1 1", "abcdefghijklmnopq 1 1"}},
        {"a very long word", TChunkA().Plain(q40), Nothing, {q40 + " 1 1"}},
        {"words sharing their first eight letters", TChunkA().Plain("abcdefgh abcdefghi abcdefgi abcdefgh"),
         Nothing, {"abcdefgh 2 1", "abcdefghi 1 1", "abcdefgi 1 1"}},
        {"a digit in the second eight letters makes a number", TChunkA().Plain("abcdefghij5k abcdefghijk"),
         NoNumbers(1), {"# 1 1", "abcdefghijk 1 1"}},
        {"a digit just after the word is the next token's", TChunkA().Plain("abcdefghij,5"), NoNumbers(1),
         {"# 1 1", "abcdefghij 1 1"}},
        {"non-ASCII letters", TChunkA().Plain("\xE9t\xE9\xE9t\xE9\xE9t\xE9 \xE9t\xE9"), Nothing,
         {"?t? 1 1", "?t??t??t? 1 1"}},
        {"an apostrophe of kind defined inside a long word",
         TChunkA().Plain("shepherd").As("'", 0x0200).Plain("s shepherd"), Nothing,
         {"shepherd 1 1", "shepherd's 1 1"}},
        {"a hyphen is punctuation between two words", TChunkA().Plain("long-suffering"), Nothing,
         {"long 1 1", "suffering 1 1"}},
        {"an entity's rest after nine letters goes on with the word",
         TChunkA().Plain("abcdefghi").As("\1\1\1", kRemovedTag).Plain("jk"), Nothing, {"abcdefghijk 1 1"}},
        {"a removed tag after nine letters ends the word",
         TChunkA().Plain("abcdefghi").As("<x>", kRemovedTag).Plain("jk"), Nothing,
         {"abcdefghi 1 1", "jk 1 1"}},
        {"a marker after nine letters ends the word", TChunkA().Plain("abcdefghi").Mark(15).Plain("jk"),
         Nothing, {"abcdefghi 1 1", "jk 1 1"}},
        {"a leading kept tag before a long word", TChunkA().As("<t>", kKeptTag).Plain("abcdefghij"), Nothing,
         {"<t>|abcdefghij 1 1"}},
        {"kept tag characters after nine letters", TChunkA().Plain("abcdefghi").As("<t>", kKeptTag).Plain(" x"),
         Nothing, {"abcdefghi 1 1", "x 1 1"}},
        {"a long word cut at the maximum", TChunkA().Plain("abcdefghijklm abcdefghijklmn"), MaxLength(5),
         {"abcd+ 2 1"}},
    };
    for (const PlacedTokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<std::string>> rows;
        std::vector<std::vector<int32_t>> figures;
        // Twenty spaces after the chunk move its last tokens well away from the chunk's end.
        TChunkA after = c.chunk;
        after.Plain(std::string(20, ' '));
        // The copy is built by hand: a space, then the chunk's text and kinds appended together so
        // each character keeps its kind.
        TChunkA twice = c.chunk;
        twice.Plain(" ");
        twice.text += c.chunk.text;
        twice.kinds.insert(twice.kinds.end(), c.chunk.kinds.begin(), c.chunk.kinds.end());
        // The casts give the braced list one element type, const TChunkA*.
        for (const TChunkA* chunk : {&c.chunk, static_cast<const TChunkA*>(&after), static_cast<const TChunkA*>(&twice)}) {
            // A fresh holder and tree for every form, so each figure set comes from one pass only.
            const auto holder = HolderWith(c.set);
            TCountingHolder& h = *holder;
            TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
            StartText(tree, 0);
            chunk->CountInto(tree);
            // One figure set is the token count, the running words and the 51 length slots 0 to
            // 50.
            std::vector<int32_t> f = {h.counts.full_token_count, tree.Clearables.wd_contagems[0]};
            for (int32_t L = 0; L <= 50; ++L) f.push_back(tree.ftemp_stats.base.word_lengths[L]);
            figures.push_back(f);
            tree.Traverse();
            rows.push_back(Rows(*h.list));
        }
        EXPECT_EQ(rows[0], c.rows);
        EXPECT_EQ(rows[1], c.rows) << "the tokens well inside the chunk";
        EXPECT_EQ(figures[1], figures[0]);
        std::vector<int32_t> doubled = figures[0];
        // Counting the chunk twice must double every figure, token count and each length slot
        // alike.
        for (int32_t& x : doubled) x *= 2;
        EXPECT_EQ(figures[2], doubled) << "the chunk twice";
        // Only the row count is checked for the doubled chunk, since its frequencies double
        // (abcdefgh 2 1 becomes 4 2 when it shows twice in one text would not hold texts), while
        // the types stay the same.
        ASSERT_EQ(rows[2].size(), c.rows.size());
    }
}

// Same end-of-chunk check for UTF-16 chunks; Rows shows a character outside ASCII as ?.
TEST_F(WordCountingTree, Utf16TokensAtAndAwayFromTheChunkEnd) {
    struct Case {
        const char* what;
        TChunkW chunk;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"words of four, eight and nine units", TChunkW().Plain(u"abcd abcdefgh abcdefghi abcd"),
         {"abcd 2 1", "abcdefgh 1 1", "abcdefghi 1 1"}},
        {"a unit from 0x100 whose low byte is a letter's",
         TChunkW().Plain(u"abcdefgh abcdefg").As(u"\u0168", kLower).Plain(u" abcdefgh"),
         {"abcdefgh 2 1", "abcdefg? 1 1"}},
        {"Latin-1 and Cyrillic letters", TChunkW().Plain(u"\u00E9t\u00E9 ").As(u"\u0430\u0431", kLower).Plain(u" \u00E9t\u00E9"),
         {"?t? 2 1", "?? 1 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Twenty UTF-16 spaces put the tokens well inside the chunk.
        TChunkW after = c.chunk;
        after.Plain(std::u16string(20, u' '));
        for (const TChunkW* chunk : {&c.chunk, static_cast<const TChunkW*>(&after)}) {
            // A fresh holder and tree for each placement, so both passes must give the same rows
            // from scratch.
            TCountingHolder h;
            TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
            StartText(tree, 0);
            chunk->CountInto(tree);
            tree.Traverse();
            EXPECT_EQ(Rows(*h.list), c.rows) << (chunk == &c.chunk ? "at the chunk's end" : "inside the chunk");
        }
    }
}

// ---- markers ----

struct SegmentCase {
    const char* what;
    TChunkA chunk;
    // Marker codes registered with the tree before counting; a code the text is said not to hold
    // changes what other markers count for.
    std::vector<int32_t> found;  // marker codes the text holds
    // n and mean of the sentence, paragraph, heading and section statistics.
    std::vector<std::pair<int32_t, float>> stats;
    // Compared with the sentence record's std_dev field: for sentences of 3 and 2 words it reads
    // 0.5, which is (3 - 2.5)^2 + (2 - 2.5)^2.
    float sentence_squares;
};

// Kinds 1 to 4 of text_info are sentence, paragraph, heading and section, per the field comment on
// stats.
TEST_F(WordCountingTree, SegmentStatistics) {
    const SegmentCase cases[] = {
        {"sentence ends", TChunkA().Plain("a b c").Mark(15).Plain(" d e").Mark(15), {15},
         {{2, 2.5f}, {0, 0}, {0, 0}, {0, 0}}, 0.5f},
        {"sentence starts count when the text has no ends",
         TChunkA().Mark(14).Plain("a b").Mark(14).Plain("c d e").Mark(14), {14},
         {{2, 2.5f}, {0, 0}, {0, 0}, {0, 0}}, 0.5f},
        {"starts count for nothing when the text has ends",
         TChunkA().Mark(14).Plain("a b").Mark(14).Plain("c d e").Mark(15), {14, 15},
         {{1, 3}, {0, 0}, {0, 0}, {0, 0}}, 0},
        {"sentences inside a heading add none",
         TChunkA().Mark(18).Plain("a b").Mark(15).Plain(" c").Mark(19).Plain(" d e f").Mark(15), {15, 18, 19},
         {{1, 4}, {0, 0}, {1, 3}, {0, 0}}, 0},
        {"paragraphs and sections",
         TChunkA().Plain("a").Mark(17).Plain("b c").Mark(17).Mark(21).Mark(20).Plain("d").Mark(16), {16, 17, 20, 21},
         {{0, 0}, {2, 1.5f}, {0, 0}, {1, 3}}, 0},
        {"heading and section starts without ends",
         TChunkA().Mark(18).Plain("a b").Mark(18).Plain("c").Mark(20).Plain("d e").Mark(20), {18, 20},
         {{0, 0}, {0, 0}, {1, 2}, {2, 2.5f}}, 0},
        {"other codes do nothing", TChunkA().Plain("a").Mark(13).Plain("b").Mark(22).Plain("c"), {},
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        TCountingHolder h;
        TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
        StartText(tree, 0);
        cv::TTagsFoundArray found;
        // The found codes are handed over before CountInto, so rules such as "starts count only
        // when the text has no ends" see them from the first token.
        for (int32_t code : c.found) found.Set(code, 1);
        tree.SetArrayOfTagsFound(found);
        c.chunk.CountInto(tree);
        for (int32_t k = 1; k <= 4; ++k) {
            // Kind k of the text statistics is matched with entry k - 1 of the expected pairs.
            const cv::text_stats_rec& s = tree.ftemp_stats.base.text_info[k];
            EXPECT_EQ(s.n, c.stats[k - 1].first) << "kind " << k;
            EXPECT_FLOAT_EQ(s.mean, c.stats[k - 1].second) << "kind " << k;
            // With one text the overall statistics must equal those of the current text.
            const cv::text_stats_rec& o = tree.fOverall_Stats.base.text_info[k];
            EXPECT_EQ(o.n, s.n);
            EXPECT_FLOAT_EQ(o.mean, s.mean);
        }
        EXPECT_FLOAT_EQ(tree.ftemp_stats.base.text_info[1].std_dev, c.sentence_squares);
    }
}

// Records what the tree hands to an index.
class TRecordingSink : public cv::TWordIndexSink {
public:
    // One record per word handed to the index, with the word and tag already widened to UTF-16.
    struct Token {
        std::u16string word, tag;
        uint8_t marks;
        int32_t running;
        int64_t position;
        int32_t text;
    };
    // Counts every word as a new type and always accepts it, so counting never stops on the sink's
    // account.
    bool HandleAWord(int32_t& NewTypes, cv::TUnitSpan Word, cv::TUnitSpan Tag, uint8_t Marks, int32_t RunningWords,
                     int64_t BytePosition, int32_t TextNumber, bool IsUnicode) override {
        ++NewTypes;
        tokens.push_back({Text(Word, IsUnicode), Text(Tag, IsUnicode), Marks, RunningWords, BytePosition, TextNumber});
        return true;
    }
    void SetUnicode(bool IsUnicode) override { unicode = IsUnicode; }
    // Counts calls, so the UTF-16 test can check the tree converts the index exactly once.
    void ConvertToUnicode() override { ++conversions; }
    // For 8-bit spans each byte goes through unsigned char first, so bytes from 0x80 widen to
    // U+0080 to U+00FF instead of sign-extending.
    static std::u16string Text(cv::TUnitSpan s, bool unicode) {
        if (unicode) return {static_cast<const char16_t*>(s.p), s.units};
        std::u16string out;
        for (uint32_t i = 0; i < s.units; ++i) out += static_cast<unsigned char>(static_cast<const char*>(s.p)[i]);
        return out;
    }
    std::vector<Token> tokens;
    bool unicode = false;
    int32_t conversions = 0;
};

TEST_F(WordCountingTree, IndexGetsEndFlagsAndPositions) {
    TCountingHolder h;
    TRecordingSink sink;
    h.index = &sink;
    TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
    // Positions still come out as 40 and 44, so the 1000 done bytes do not add to them.
    tree.file_bytes_done = 1000;  // positions handed over are within the text
    tree.fOverall_Stats.base.filenum = 7;
    StartText(tree, 0);
    cv::TTagsFoundArray found;
    for (int32_t code = 14; code <= 21; ++code) found.Set(code, 1);
    tree.SetArrayOfTagsFound(found);
    // Each word is followed by a different ending: a comma, a sentence end, then paragraph,
    // heading and section ends, then a sentence start.
    TChunkA()
        .Plain("ab, cd")
        .Mark(15)
        .Plain("ef")
        .Mark(17)
        .Plain("gh")
        .Mark(19)
        .Plain("ij")
        .Mark(21)
        .Plain("kl")
        .Mark(14)
        .Plain("mn op")
        .CountInto(tree, 40);
    // The expected marks give 1 after punctuation, 2 before a sentence end and 4 before a
    // paragraph, heading or section end; a sentence start gives 0.
    const std::vector<std::pair<std::u16string, uint8_t>> want = {{u"ab", 1}, {u"cd", 2}, {u"ef", 4}, {u"gh", 4},
                                                                  {u"ij", 4}, {u"kl", 0}, {u"mn", 0}, {u"op", 0}};
    ASSERT_EQ(sink.tokens.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(sink.tokens[i].word, want[i].first);
        EXPECT_EQ(sink.tokens[i].marks, want[i].second) << i;
        // Running words number from 1 in text order, one per token handed over.
        EXPECT_EQ(sink.tokens[i].running, static_cast<int32_t>(i) + 1);
        // Each token carries the overall statistics' filenum, 7, not the StartText number 0.
        EXPECT_EQ(sink.tokens[i].text, 7);
    }
    // A position is CountInto's offset plus the word's byte offset in the chunk: "ab" at 0 gives
    // 40, "cd" at 4 gives 44.
    EXPECT_EQ(sink.tokens[0].position, 40);
    EXPECT_EQ(sink.tokens[1].position, 44);
    EXPECT_EQ(tree.Count(), 0) << "an index holds the words, not the tree";

    // A UTF-16 chunk: two bytes a character; the index is switched first.
    sink.tokens.clear();
    // With the offset 10, "zz" starts at unit 3, byte 6, so its position is 16.
    TChunkW().Plain(u"xy zz").CountInto(tree, 10);
    // The sink is switched to UTF-16 and converted once before the first UTF-16 word reaches it.
    EXPECT_TRUE(sink.unicode);
    EXPECT_EQ(sink.conversions, 1);
    ASSERT_EQ(sink.tokens.size(), 2u);
    EXPECT_EQ(sink.tokens[0].position, 10);
    EXPECT_EQ(sink.tokens[1].position, 16);
}

// A removed tag that ends a token hides nothing from its end flags: the
// punctuation or end marker after the tag counts, as it did with no tag.
TEST_F(WordCountingTree, IndexEndFlagsLookPastATagThatEndsAToken) {
    TCountingHolder h;
    TRecordingSink sink;
    h.index = &sink;
    TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
    StartText(tree, 0);
    cv::TTagsFoundArray found;
    for (int32_t code = 14; code <= 21; ++code) found.Set(code, 1);
    tree.SetArrayOfTagsFound(found);
    // Every word is followed by a removed tag, so each end flag has to come from what lies past
    // that tag.
    TChunkA()
        .Plain("said")
        .As("<vbd>", kRemovedTag)
        .Plain(". so")
        .As("</w>", kRemovedTag)
        .Mark(15)
        .As("<w>", kRemovedTag)
        .Plain("The")
        .As("</w><w>", kRemovedTag)
        .Plain("cat")
        .As("</w>", kRemovedTag)
        .Plain(" end")
        .CountInto(tree);
    const std::vector<std::pair<std::u16string, uint8_t>> want = {
        {u"said", 1}, {u"so", 2}, {u"The", 0}, {u"cat", 0}, {u"end", 0}};
    ASSERT_EQ(sink.tokens.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(sink.tokens[i].word, want[i].first) << i;
        EXPECT_EQ(sink.tokens[i].marks, want[i].second) << i;
    }
}

// ---- type/token segments and texts ----

TEST_F(WordCountingTree, TypeTokenSegmentsAndTexts) {
    struct Case {
        const char* what;
        // Tokens per segment; 0 means a segment never closes.
        int16_t tokenlimit;
        std::string text;
        int32_t segments;
        float mean;
    };
    // The token that completes a segment closes it before it is counted.
    const Case cases[] = {
        {"two occurrences in one segment are one type", 3, "a a x", 1, 1},
        {"different words are types", 3, "a b x", 1, 2},
        {"the repeat in the next segment is a type there", 2, "a b a b", 2, 1.5f},
        {"a limit of 0 never ends a segment", 0, "a b c d e f g h i j", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCountingHolder h;
        // The limit is set on the holder before the tree is built from it.
        h.settings.tokenlimit = c.tokenlimit;
        TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
        StartText(tree, 0);
        TChunkA().Plain(c.text).CountInto(tree);
        // type_token100 holds the number of closed segments and their mean type count.
        EXPECT_EQ(tree.ftemp_stats.base.type_token100.n, c.segments);
        EXPECT_FLOAT_EQ(tree.ftemp_stats.base.type_token100.mean, c.mean);
        // With one text the overall segment count matches the text's own.
        EXPECT_EQ(tree.fOverall_Stats.base.type_token100.n, c.segments);
    }

    TCountingHolder h;
    TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
    StartText(tree, 0);
    TChunkA().Plain("a b a").CountInto(tree);
    // Counts the types met in the current text: a and b here, whatever their frequencies.
    EXPECT_EQ(tree.Clearables.this_files_entries, 2);
    StartText(tree, 1);
    TChunkA().Plain("a c a").CountInto(tree);
    EXPECT_EQ(tree.Clearables.this_files_entries, 2) << "a again, c new";
    tree.Traverse();
    // "a" reads 4 2 for two tokens in each text; b and c once each.
    EXPECT_EQ(Rows(*h.list), (std::vector<std::string>{"a 4 2", "b 1 1", "c 1 1"}));
}

// ---- divisions ----

TEST_F(WordCountingTree, DivisionCountsAndDispersion) {
    TCountingHolder h;
    // Division bounds: a position falls in the first division whose bound lies above it, so 0 to 9
    // is division 0, 10 to 19 division 1, 20 to 29 division 2.
    TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {10, 20, 30});
    StartText(tree, 0);
    // Positions 0, 3, 6, 9, 12, 15 of "aa": divisions 0 0 0 0 1 1.
    TChunkA().Plain("aa aa aa aa aa aa").CountInto(tree);
    StartText(tree, 1);
    // The bytes already done are added to positions in this text.
    tree.file_bytes_done = 25;
    // 25 + 0 and 25 + 7: divisions 2 and none (32 is past the last bound).
    TChunkA().Plain("aa     bb").CountInto(tree);
    const cv::TWordTypeTable& t = tree.Table();
    // Node indices in code order, so aa comes before bb.
    const std::vector<int32_t> order = t.OrdinalOrder();
    ASSERT_EQ(order.size(), 2u);
    const cv::Wordlist_tree_rec& aa = t.Node(order[0]);
    const cv::Wordlist_tree_rec& bb = t.Node(order[1]);
    EXPECT_EQ(std::vector<int32_t>(aa.division_freqs, aa.division_freqs + 3), (std::vector<int32_t>{4, 2, 1}));
    EXPECT_EQ(std::vector<int32_t>(bb.division_freqs, bb.division_freqs + 3), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(bb.f, 1) << "a token past the divisions is still counted";
    tree.Traverse();
    ASSERT_EQ(h.list->Count(), 2);
    const int32_t aa_counts[] = {4, 2, 1};
    // The list's dispersion for aa must equal cv::DispersionValue over its three division counts.
    EXPECT_FLOAT_EQ(h.list->Entry(0)->data.dispersion, static_cast<float>(cv::DispersionValue(std::span<const int32_t>(aa_counts))));
    // Uneven counts of 4, 2 and 1 must give a non-zero dispersion.
    EXPECT_NE(h.list->Entry(0)->data.dispersion, 0.0f);
}

// ---- cancellation ----

TEST_F(WordCountingTree, CancellationStopsTheChunk) {
    TCountingHolder h;
    TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
    StartText(tree, 0);
    // The yield procedure is a callback and a data pointer; this one asks for an immediate stop on
    // its first call.
    cv::AYieldProcessProc = {[](void*) { cv::panic_mode = cv::panic_stop_asap; }, nullptr};
    TChunkA().Plain("alpha beta gamma").CountInto(tree);
    // The procedure is cleared so no later counting yields into this lambda.
    cv::AYieldProcessProc = {};
    // The first token runs the yield, so the stop lands after one token and "beta" and "gamma" are
    // never counted.
    EXPECT_EQ(h.counts.full_token_count, 1);
    EXPECT_EQ(tree.Count(), 1) << "the counts reached stay";

    // panic_mode is left at panic_stop_at_EOF, which lets a whole chunk run.
    cv::panic_mode = cv::panic_stop_at_EOF;  // lower levels let the chunk run
    TChunkA().Plain("delta epsilon").CountInto(tree);
    // "alpha" from before plus delta and epsilon make three types.
    EXPECT_EQ(tree.Count(), 3);
}

// The host's procedure runs on a budget, not per token: after the first
// token of each chunk and then once every few thousand tokens; a stop it asks
// for at a later call ends the chunk at the next token.
TEST_F(WordCountingTree, YieldsOnABudgetAndAStopEndsTheChunkThere) {
    // Static counters let the capture-free lambda reach them; they are reset here since statics
    // keep their values across runs.
    static int calls = 0, stop_at = 0;
    calls = 0;
    stop_at = 0;
    cv::AYieldProcessProc = {[](void*) {
                                 if (++calls == stop_at) cv::panic_mode = cv::panic_stop_asap;
                             },
                             nullptr};
    std::string text;
    // 20000 tokens alternating between two types, long enough for the budget to trigger several
    // times.
    for (int i = 0; i < 20000; ++i) text += i % 2 ? "beta " : "alpha ";
    {
        TCountingHolder h;
        TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
        StartText(tree, 0);
        TChunkA().Plain(text).CountInto(tree);
        EXPECT_EQ(h.counts.full_token_count, 20000);
        // At least the first-token call and one budget call.
        EXPECT_GE(calls, 2);
        // No more than 20 calls for 20000 tokens, so the budget spans at least about a thousand
        // tokens.
        EXPECT_LE(calls, 20000 / 1000) << "far fewer calls than tokens";
        const int per_chunk = calls;
        TChunkA().Plain("gamma").CountInto(tree);
        // A one-token chunk still yields once, because every chunk's first token calls the
        // procedure.
        EXPECT_EQ(calls, per_chunk + 1) << "each chunk's first token yields";
    }
    calls = 0;
    // The second call, the first budget call, asks for the stop.
    stop_at = 2;
    TCountingHolder h;
    TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
    StartText(tree, 0);
    TChunkA().Plain(text).CountInto(tree);
    EXPECT_EQ(calls, 2);
    EXPECT_GT(h.counts.full_token_count, 1);
    // The chunk stopped after the budget call, well short of its 20000 tokens.
    EXPECT_LT(h.counts.full_token_count, 20000) << "the stop ended the chunk";
    // Cleared so later counting runs without this procedure.
    cv::AYieldProcessProc = {};
}

// ---- the walk's filters ----

TEST_F(WordCountingTree, WalkFilters) {
    struct Case {
        const char* what;
        // max_texts sits in the text settings, so HolderWith has to apply it before the holder is
        // built.
        TSettingsChange set;
        std::vector<std::string> rows;
    };
    // a: f 5 in 3 texts; b: f 2 in 2 texts; c: f 1 in 1 text.
    const Case cases[] = {
        {"no filter", Nothing, {"a 5 3", "b 2 2", "c 1 1"}},
        {"minimum frequency",
         [](cv::textsett_rec32&, cv::wordlist_settings_rec& s) { s.minimumWordFrequency = 2; },
         {"a 5 3", "b 2 2"}},
        {"maximum frequency",
         [](cv::textsett_rec32&, cv::wordlist_settings_rec& s) { s.maximumWordFrequency = 2; },
         {"b 2 2", "c 1 1"}},
        {"maximum frequency 0 is no maximum",
         [](cv::textsett_rec32&, cv::wordlist_settings_rec& s) { s.maximumWordFrequency = 0; },
         {"a 5 3", "b 2 2", "c 1 1"}},
        {"minimum texts", [](cv::textsett_rec32&, cv::wordlist_settings_rec& s) { s.min_texts = 2; },
         {"a 5 3", "b 2 2"}},
        {"maximum texts", [](cv::textsett_rec32& t, cv::wordlist_settings_rec&) { t.max_texts = 2; },
         {"b 2 2", "c 1 1"}},
        {"frequency 0 and texts 0 allowed: still no seed rows",
         [](cv::textsett_rec32&, cv::wordlist_settings_rec& s) {
             // Even with both minimums at 0 the walk gives only types that occurred; no row has a
             // frequency of 0.
             s.minimumWordFrequency = 0;
             s.min_texts = 0;
         },
         {"a 5 3", "b 2 2", "c 1 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto holder = HolderWith(c.set);
        TCountingHolder& h = *holder;
        TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
        // Three texts: a 5 times in all 3, b twice in 2, c once in 1.
        const char* texts[] = {"a a a b c", "a b", "a"};
        for (int32_t i = 0; i < 3; ++i) {
            StartText(tree, i);
            TChunkA().Plain(texts[i]).CountInto(tree);
        }
        tree.Traverse();
        EXPECT_EQ(Rows(*h.list), c.rows);
    }
}

// ---- 8-bit and UTF-16 ----

TEST_F(WordCountingTree, EightBitTypesJoinUtf16Order) {
    TCountingHolder h;
    TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
    StartText(tree, 0);
    // Code page 1252: 0x8A is U+0160 and 0xC0 U+00C0; as bytes 0x8A comes
    // first, as UTF-16 U+00C0 does.
    TChunkA().As("\x8A" "a", kLower).Plain(" ").As("\xC0" "a", kLower).CountInto(tree);
    // The first text is 8-bit, so the tree and list start out 8-bit.
    EXPECT_EQ(tree.using_Unicode, 0) << "an 8-bit text makes the tree 8-bit";
    EXPECT_FALSE(h.list->OperatingInUnicode());
    StartText(tree, 1);
    // A UTF-16 text switches tree and list to UTF-16, and the 8-bit types already counted are
    // carried over.
    TChunkW().As(u"\u0160a", kLower).Plain(u" ").As(u"\u0410", kUpper).CountInto(tree);
    EXPECT_EQ(tree.using_Unicode, 1);
    EXPECT_TRUE(h.list->OperatingInUnicode());
    StartText(tree, 2);
    TChunkA().As("\xC0" "a", kLower).CountInto(tree);  // an 8-bit text joins the UTF-16 types
    // Ša from texts 0 and 1 and Àa from texts 0 and 2 each make one type, with А as the third.
    EXPECT_EQ(tree.Count(), 3);
    tree.Traverse();
    ASSERT_EQ(h.list->Count(), 3);
    const std::vector<std::u16string> words = {u"\u00C0a", u"\u0160a", u"\u0410"};
    const std::vector<std::pair<int32_t, int32_t>> counts = {{2, 2}, {2, 2}, {1, 1}};
    for (int32_t i = 0; i < 3; ++i) {
        const cv::TWordlistEntry* e = h.list->Entry(i);
        // In UTF-16 mode the entry's word is read as a null-terminated char16_t string.
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(e->data.w)), words[i]);
        // Each pair is frequency and texts; the order is UTF-16 code order.
        EXPECT_EQ(std::make_pair(e->data.f, e->data.n_files), counts[i]) << i;
    }
}

TEST_F(WordCountingTree, Utf16TypesAreNeverNarrowed) {
    TCountingHolder h;
    TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
    StartText(tree, 0);
    TChunkW().As(u"\u0410", kUpper).CountInto(tree);
    // A request to go back to 8-bit is ignored once the tree holds UTF-16 types.
    tree.SetUnicode(false);
    EXPECT_EQ(tree.using_Unicode, 1);
    TChunkA().Plain("b").CountInto(tree);
    tree.Traverse();
    // "b" sorts before U+0410 in UTF-16 order; Rows shows that character as ?.
    EXPECT_EQ(Rows(*h.list), (std::vector<std::string>{"b 1 1", "? 1 1"}));
}

// ---- stop words while counting ----

class WordCountingStops : public cv::testing_support::LemmatiserFolderTest {
protected:
    // The prefix names this fixture's own folder of files.
    WordCountingStops() : LemmatiserFolderTest("word_counting_") {}
};

TEST_F(WordCountingStops, StopWordsLeaveTheRunningWords) {
    // The stop list holds "the" and "of", one a line, written as UTF-16 bytes.
    cv::testing_support::WriteFileBytes(PathOf("stop.txt"),
                                        cv::testing_support::MarkedUtf16Bytes(u"the\r\nof\r\n", false));
    // Loading has to return -1 or nothing below is meaningful.
    ASSERT_EQ(cv::LoadedOne(cv::tt_wordlist, NameOf("stop.txt").c_str(), cv::as_stop, {}, {}, 0x0409), -1);
    for (const bool continuous : {true, false}) {
        SCOPED_TRACE(continuous ? "while counting" : "after counting");
        TCountingHolder h;
        h.holder->Using_Stoplist = true;
        // Set before the tree is built, since the tree takes its fcontinuous_stoplist_processing
        // from it at construction.
        cv::SetContinuousStopListProcessing(cv::tt_wordlist, continuous);
        TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
        EXPECT_EQ(tree.fcontinuous_stoplist_processing, continuous);
        StartText(tree, 0);
        // Six tokens: The, cat, of, the, of with the <t> tag, and dog.
        TChunkA().Plain("The cat of the ").As("<t>", kKeptTag).Plain("of dog").CountInto(tree);
        EXPECT_EQ(h.counts.full_token_count, 6) << "stop words stay in the run token count";
        // While counting, stop words leave the running words, so only cat and dog count; after
        // counting, all six do.
        EXPECT_EQ(tree.Clearables.wd_contagems[0], continuous ? 2 : 6);
        tree.Traverse();
        if (continuous)
            EXPECT_EQ(Rows(*h.list), (std::vector<std::string>{"cat 1 1", "dog 1 1"}));
        else
            EXPECT_EQ(Rows(*h.list).size(), 6u);
    }
}

}  // namespace
