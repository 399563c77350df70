// The search of one text: lines round each hit in 8-bit, UTF-8 and UTF-16
// texts, limits, the gap rule, close hits across search words, unit ends,
// the user hook, the one-line re-read, texts too large for a line, context
// and exclusion words, tag positions and tag context, jump-to positions.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "corpus/input/FileBufHandler.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_base_processor.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

using testing_support::TempFolderTest;

const char16_t kHookLibrary[] = u"" CV_DADEZIDANCE_HOOK_LIBRARY;

textsett_rec32 TextSettings() {
    textsett_rec32 s;
    s.language_info.lcid = 0x0409;
    s.language_info.win_codepage = 1252;
    s.language_info.hyphen_breaks_word = true;
    return s;
}

class TTestSearchHolder : public TKwickerSearchHolder {
public:
    explicit TTestSearchHolder(bool unicode)
        : link(TextSettings()), list(CreateList<TDadezidanceList>(nullptr, nullptr, 0, unicode, 1252, 0x0409)) {}
    TReaderHolderLink& ReaderLink() override { return link; }
    TDadezidanceList& DadezidanceList() override { return *list; }
    int32_t SourceTextCount() override { return 1; }

    TOwnTextSettingsLink link;
    TCVListPtr<TDadezidanceList> list;
};

struct Line {
    std::u16string text;
    int32_t midpoint = 0;
    uint32_t byte_position = 0;
    int32_t word_num = 0;
    int32_t sw = 0;
    int32_t sentence_out_of = 0;
    std::vector<std::pair<int16_t, int16_t>> context_words;  // start_position, coll_length
    std::vector<std::pair<int16_t, int16_t>> tags;           // tag_position, tag_number
    std::u16string tag_context;
    int32_t tag_context_distance = 0;
};

// Context and exclusion words of a search.
struct WindowWords {
    std::vector<std::u16string> context;
    std::vector<std::u16string> exclusion;
    bool require_all = false;
};

struct SearchRun {
    std::vector<Line> lines;
    bool read = false;
    bool limit_reached = false;
    std::vector<int32_t> counters;
    std::u16string refusal;
};

class KwickerSearch : public TempFolderTest {
protected:
    KwickerSearch() : TempFolderTest("kwicker_search_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        GetConcSaveRec(saved_);
        saved_use_ = GetUseUserFilter(tt_kwicker);
        saved_name_ = GetUserDLLFileName();
        saved_random_ = GetRandomising();
        settings = saved_;
        settings.entries_wanted_per_sw = 1000;
        settings.characters_to_save_on_disk = 20;
        settings.avoid_hits_within_X_words = -1;
        settings.context_horizons = {};
        settings.colloc_horizons = {};
        settings.with_context = false;
        settings.with_exclusion = false;
        SetRandomising(false);
        SetUseUserFilter(false, tt_kwicker);
    }
    void TearDown() override {
        SetConcSaveRec(saved_);
        SetUseUserFilter(saved_use_, tt_kwicker);
        SetUserDLLFileName(saved_name_);
        SetRandomising(saved_random_);
        TempFolderTest::TearDown();
    }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const auto p = PathOf(name);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    static TChosenFileDetailsFullRec FileOf(const std::filesystem::path& p) {
        TChosenFileDetailsFullRec rec;
        rec.Path = FromPath(p.parent_path());
        rec.basics.ShortFileName = FromPath(p.filename());
        return rec;
    }

    // Searches the text for the words with `settings`; `words_to_seek` as the
    // holder sets it.
    SearchRun Search(const std::filesystem::path& p, const std::vector<std::u16string>& words, int32_t words_to_seek = 1,
               TTestSearchHolder* keep = nullptr, TTextTagHandler* tags = nullptr, const WindowWords& window = {},
               const TChosenFileDetailsFullRec* file = nullptr) {
        SetConcSaveRec(settings);
        SetKwickerExclusionWindow(settings);
        TContextWordItems context(TIgnore_tag_type{}, 0x0409, false);
        TExclusionWordItems exclusion(TIgnore_tag_type{}, 0x0409, false);
        {
            TIntegerDynArray added;
            for (const auto& w : window.context) context.AddedSearchWords(w, added);
            for (const auto& w : window.exclusion) exclusion.AddedSearchWords(w, added);
            context.require_all_context_words = window.require_all;
        }
        TTestSearchHolder own(false);
        TTestSearchHolder& holder = keep ? *keep : own;
        holder.list->fsearch_words_to_seek = words_to_seek;
        TSearchWordItems items(TIgnore_tag_type{}, 0x0409, false);
        TIntegerDynArray added;
        for (const auto& w : words) items.AddedSearchWords(w, added);
        TSearchAndDoEngine engine(false, true, 0x0409);
        SearchRun run;
        {
            TKwickerBufferProcessor p_(&holder, true, {}, &items, &context, &exclusion, nullptr, &engine,
                                       lt_dadezidance_list, false, false, file ? *file : FileOf(p), tags);
            if (p_.SetupTheBuffer()) run.read = p_.ReadAndProcess(1);
            run.refusal = p_.RefusalMessage;
        }
        TDadezidanceList& list = *holder.list;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const TDadezidanceEntry* e = list.Line(i);
            Line& l = run.lines.emplace_back();
            l.text = e->LineText();
            l.midpoint = e->fData.base.midpoint;
            l.byte_position = e->fData.base.byte_position;
            l.word_num = e->fData.base.word_num;
            l.sw = e->fData.base.sw_number;
            l.sentence_out_of = e->fData.base.extras.out_of[sentence_stats];
            for (int32_t k = 0; k < e->fData.other_context_words->Count(); ++k) {
                const TSortInfoRec c = e->fData.other_context_words->GetSortInfo(k);
                l.context_words.push_back({c.start_position, c.coll_length});
            }
            for (int32_t k = 0; k < e->fData.tag_positions_in_line->Count(); ++k) {
                const TTagPositionRec t = e->fData.tag_positions_in_line->GetTagPosition(k);
                l.tags.push_back({t.tag_position, t.tag_number});
            }
            l.tag_context = e->TagContextText();
            l.tag_context_distance = e->fData.base.tag_context_distance_from_SW;
        }
        run.limit_reached = list.sw_limit_reached;
        run.counters = list.sws_found_counter;
        return run;
    }

    TConcSettingsRec32 settings{};

private:
    TConcSettingsRec32 saved_{};
    bool saved_use_ = false;
    std::u16string saved_name_;
    bool saved_random_ = false;
};

std::vector<uint32_t> Positions(const SearchRun& r) {
    std::vector<uint32_t> out;
    for (const Line& l : r.lines) out.push_back(l.byte_position);
    return out;
}

// The hit's first character sits at the midpoint of every line.
void ExpectHitAtMidpoints(const SearchRun& r, const std::u16string& word) {
    for (const Line& l : r.lines) EXPECT_EQ(l.text.substr(static_cast<size_t>(l.midpoint), word.size()), word) << UTF8Encode(l.text);
}

TEST_F(KwickerSearch, LinesOfAnEightBitText) {
    // The hit at the text's start gets 10 leading spaces and keeps midpoint 10.
    const std::string text = "cat on a  mat.\tThe cat\r\n\r\nsat by the cat door.";
    const SearchRun r = Search(Write("a.txt", text), {u"cat"});
    ASSERT_TRUE(r.read);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(Positions(r), (std::vector<uint32_t>{0, 19, 37}));
    EXPECT_EQ(r.lines[0].text, u"          cat on a  ");
    EXPECT_EQ(r.lines[0].midpoint, 10);
    // Runs of blanks and line breaks shrink to one space; the line keeps its width.
    EXPECT_EQ(r.lines[1].text.size(), 20u);
    ExpectHitAtMidpoints(r, u"cat");
    EXPECT_EQ(r.lines[1].text.find(u"  "), r.lines[1].text.find_last_not_of(u' ') + 1);
    EXPECT_EQ(r.lines[0].word_num, 1);
    EXPECT_EQ(r.lines[1].word_num, 6);
    EXPECT_EQ(r.lines[2].word_num, 10);
}

TEST_F(KwickerSearch, ByteOffsetsInEveryEncoding) {
    // One text with a two-byte character before the hits: the stored offset
    // of each hit's first byte, marks counted.
    const std::u16string text = u"caf\u00E9 cat\u00E9 and the cat";
    std::string cp1252, utf8 = "\xEF\xBB\xBF", utf16 = "\xFF\xFE";
    for (char16_t c : text) {
        cp1252 += static_cast<char>(c);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<uint32_t> positions;
    };
    const Case cases[] = {
        {"cp1252.txt", cp1252, {5, 18}},
        {"utf8.txt", utf8, {9, 23}},
        {"utf16.txt", utf16, {12, 38}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchRun r = Search(Write(c.name, c.bytes), {u"cat*"});
        EXPECT_EQ(Positions(r), c.positions);
        ExpectHitAtMidpoints(r, u"cat");
        ASSERT_EQ(r.lines.size(), 2u);
        EXPECT_EQ(r.lines[0].text, u"     caf\u00E9 cat\u00E9 and t");
    }
}

TEST_F(KwickerSearch, LimitsPerSearchWordAndOverall) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "cat dog ";
    settings.entries_wanted_per_sw = 3;
    const SearchRun one = Search(Write("a.txt", text), {u"cat"});
    EXPECT_EQ(one.lines.size(), 3u);
    EXPECT_TRUE(one.limit_reached);
    EXPECT_EQ(one.counters[0], 3);

    // Two search words: the list is full at 2 x 5 lines.
    settings.entries_wanted_per_sw = 5;
    const SearchRun two = Search(Write("b.txt", text), {u"cat", u"dog"}, 2);
    EXPECT_EQ(two.lines.size(), 10u);
    EXPECT_TRUE(two.limit_reached);
    EXPECT_EQ(two.counters, (std::vector<int32_t>{5, 5}));

    // A list already full drops every hit at once and says so.
    settings.entries_wanted_per_sw = 1;
    TTestSearchHolder holder(false);
    Search(Write("c.txt", "cat"), {u"cat"}, 1, &holder);
    holder.list->sw_limit_reached = false;
    holder.list->sws_found_counter.assign(1, 0);
    const SearchRun full = Search(Write("d.txt", "the cat"), {u"cat"}, 1, &holder);
    EXPECT_EQ(full.lines.size(), 1u);
    EXPECT_TRUE(full.limit_reached);
}

TEST_F(KwickerSearch, MinimumGapBetweenLinesOfOneSearchWord) {
    // Hits at words 1, 2, 5 and 10.
    const std::string text = "cat cat x y cat a b c d cat";
    struct Case {
        int32_t gap;
        std::vector<int32_t> words;
    };
    const Case cases[] = {{-1, {1, 2, 5, 10}}, {0, {1, 2, 5, 10}}, {1, {1, 5, 10}}, {3, {1, 5, 10}}, {4, {1, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        settings.avoid_hits_within_X_words = c.gap;
        const SearchRun r = Search(Write("a.txt", text), {u"cat"});
        std::vector<int32_t> words;
        for (const Line& l : r.lines) words.push_back(l.word_num);
        EXPECT_EQ(words, c.words);
        EXPECT_EQ(r.counters[0], static_cast<int32_t>(c.words.size()));
    }
}

TEST_F(KwickerSearch, CloseHitsAcrossSearchWordsAreRemovedAndUncounted) {
    // dog at word 2 lies within 3 words after cat (word 1) and goes (dog 4
    // is within the gap of dog 2); dog 9 does not; a dog before a cat stays.
    const std::string text = "cat dog x dog y z w v dog. a b c d dog cat";
    settings.avoid_hits_within_X_words = 3;
    const SearchRun r = Search(Write("a.txt", text), {u"cat", u"dog"}, 2);
    std::vector<std::pair<int32_t, int32_t>> kept;
    for (const Line& l : r.lines) kept.push_back({l.sw, l.word_num});
    EXPECT_EQ(kept, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 15}, {1, 9}, {1, 14}}));
    EXPECT_EQ(r.counters, (std::vector<int32_t>{2, 2}));
}

TEST_F(KwickerSearch, LinesKeepTheLengthOfTheirSentence) {
    // Sentence ends found by the reader. Close-hit removal packs the list
    // between two sentence ends: the lines kept get the lengths they get
    // without any removal, and lines of one sentence share it.
    TKwickerTextTagHandler tags(0x0409, 1252);
    tags.ArrayOfTextMarkers[ts_end_of_sentence].auto_process = true;
    // dog (word 2) goes, after the first sentence end was recorded and
    // before the hen lines of the second sentence are added.
    const auto p = Write("a.txt", "Cat dog a b c d. E f g h hen i j k l m hen n.");
    const std::vector<std::u16string> words{u"cat", u"dog", u"hen"};
    const SearchRun all = Search(p, words, 3, nullptr, &tags);
    settings.avoid_hits_within_X_words = 3;
    const SearchRun kept = Search(p, words, 3, nullptr, &tags);
    ASSERT_EQ(all.lines.size(), 4u);
    ASSERT_EQ(kept.lines.size(), 3u);
    auto out_of = [](const SearchRun& r, int32_t word) {
        for (const Line& l : r.lines)
            if (l.word_num == word) return l.sentence_out_of;
        return -1;
    };
    EXPECT_EQ(out_of(all, 1), out_of(all, 2));
    EXPECT_EQ(out_of(all, 11), out_of(all, 17));
    EXPECT_NE(out_of(all, 1), out_of(all, 11));
    for (const Line& l : kept.lines) {
        SCOPED_TRACE(l.word_num);
        EXPECT_GT(l.sentence_out_of, 0);
        EXPECT_EQ(l.sentence_out_of, out_of(all, l.word_num));
    }
}

TEST_F(KwickerSearch, UserHookKeepsDropsAndMayRaise) {
    SetUseUserFilter(true, tt_kwicker);
    SetUserDLLFileName(kHookLibrary);
    // Kept loaded, so its record of the last call survives the search.
    void* h = dlopen(UTF8Encode(kHookLibrary).c_str(), RTLD_NOW);
    ASSERT_NE(h, nullptr);
    // Hits at bytes 0, 5, 10 and 36: the hook keeps even positions; the line
    // of 36 holds "boom" and makes it raise, which drops that line only.
    const SearchRun r = Search(Write("a.txt", "cat  cat  cat xxxxxxxxxxxxxxxxxxxxx cat boom"), {u"cat"});
    EXPECT_EQ(Positions(r), (std::vector<uint32_t>{0, 10}));
    EXPECT_EQ(r.counters[0], 2);
    EXPECT_EQ(Global_LibraryRecs[kDadezidanceHookRec].Hinst, HMODULE{0});
    auto last = reinterpret_cast<void (*)(int32_t*, int16_t*, int32_t*)>(dlsym(h, "DadezidanceHookLastCall"));
    int32_t calls = 0, is_unicode = -1;
    int16_t midpoint = -1;
    last(&calls, &midpoint, &is_unicode);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(midpoint, 10);
    EXPECT_EQ(is_unicode, 0);
    dlclose(h);
}

TEST_F(KwickerSearch, OneLineReReadRebuildsTheText) {
    const std::string text = "one two three four five six seven eight cat nine ten eleven twelve thirteen";
    const auto p = Write("a.txt", text);
    TTestSearchHolder holder(false);
    const SearchRun r = Search(p, {u"cat"}, 1, &holder);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].text, u"ven eight cat nine t");
    TDadezidanceEntry& line = *holder.list->Line(0);
    line.fData.base.midpoint = 0;
    TOneLineWindow window;
    window.text_row = 0;
    window.line_chars = 40;
    window.known_byte_position = line.fData.base.byte_position;
    window.start_reading_from = window.known_byte_position - 20;
    window.spare_buffer_size = 80;
    ASSERT_TRUE(ReadOneKwickerLine(holder, nullptr, FileOf(p), nullptr, line, window));
    EXPECT_EQ(line.LineText(), u"ive six seven eight cat nine ten eleven ");
    EXPECT_EQ(line.fData.base.midpoint, 20);
    EXPECT_EQ(line.fData.base.word_num, r.lines[0].word_num);
}

TEST_F(KwickerSearch, ContextWordsInsideTheirWindowOnly) {
    // cat is word 4; dog lies at L2, at R3 (before a full stop) and at R5.
    const std::string text = "x dog y cat z w dog. v dog";
    settings.characters_to_save_on_disk = 60;
    settings.with_context = true;
    struct Case {
        int16_t left, right;
        Tcollocates_stop_at_type stop;
        std::vector<std::u16string> words;
        bool all;
        // start_position and length of each context word recorded; empty
        // with kept false: the line is dropped.
        bool kept;
        std::vector<std::pair<int16_t, int16_t>> found;
    };
    const Case cases[] = {
        {0, 0, coll_stop_none, {u"dog"}, false, false, {}},
        {1, 0, coll_stop_none, {u"dog"}, false, false, {}},
        {2, 0, coll_stop_none, {u"dog"}, false, true, {{-6, 3}}},
        {0, 2, coll_stop_none, {u"dog"}, false, false, {}},
        {0, 3, coll_stop_none, {u"dog"}, false, true, {{8, 3}}},
        // Only the first hit of a word is needed when any word will do.
        {2, 3, coll_stop_none, {u"dog"}, false, true, {{-6, 3}}},
        // The full stop after R3 hides R5; a barrier after the centre does not
        // hide the left.
        {0, 5, coll_stop_punctuation, {u"v"}, false, false, {}},
        {0, 5, coll_stop_none, {u"v"}, false, true, {{13, 1}}},
        {2, 3, coll_stop_punctuation, {u"dog"}, false, true, {{-6, 3}}},
        // All words required: each is recorded; one missing drops the line.
        {2, 2, coll_stop_none, {u"dog", u"w"}, true, true, {{-6, 3}, {6, 1}}},
        {2, 2, coll_stop_none, {u"dog", u"v"}, true, false, {}},
        {2, 2, coll_stop_none, {u"q", u"w"}, false, true, {{6, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "L " << c.right << "R " << int(c.stop) << " all " << c.all
                                        << " " << UTF8Encode(c.words[0]));
        settings.context_horizons = {c.left, c.right};
        settings.context_stop_at = c.stop;
        WindowWords window;
        window.context = c.words;
        window.require_all = c.all;
        const SearchRun r = Search(Write("a.txt", text), {u"cat"}, 1, nullptr, nullptr, window);
        ASSERT_EQ(r.lines.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(r.counters[0], c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(r.lines[0].context_words, c.found);
        }
    }
}

TEST_F(KwickerSearch, ExclusionWordsDropLines) {
    // cat at words 2 and 8; the window is two words either side.
    const std::string text = "y cat z w q r s cat t";
    settings.characters_to_save_on_disk = 40;
    settings.with_exclusion = true;
    settings.context_horizons = {2, 2};
    struct Case {
        std::vector<std::u16string> words;
        std::vector<int32_t> kept;
    };
    const Case cases[] = {
        {{u"y"}, {8}}, {{u"w"}, {8}}, {{u"r"}, {2}}, {{u"v"}, {2, 8}}, {{u"q"}, {2, 8}}, {{u"v", u"t"}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.words.back()));
        WindowWords window;
        window.exclusion = c.words;
        const SearchRun r = Search(Write("a.txt", text), {u"cat"}, 1, nullptr, nullptr, window);
        std::vector<int32_t> words;
        for (const Line& l : r.lines) words.push_back(l.word_num);
        EXPECT_EQ(words, c.kept);
        EXPECT_EQ(r.counters[0], static_cast<int32_t>(c.kept.size()));
    }
}

TEST_F(KwickerSearch, TagPositionsAndTagContextOfKeptTags) {
    const std::u16string saved_temp = my_temp_path;
    const bool saved_wanted = GetTagsWanted();
    my_temp_path = FromPath(PathOf("")) + u"/";
    {
        TTagsToKeepList keep(0x0409, 1252);
        keep.AddFromUserLine(u"_DT");
        keep.AddFromUserLine(u"_NN");
        ASSERT_TRUE(keep.SavedToTempfile());
    }
    TTextTagHandler tags(0x0409, 1252);
    tags.LoadFromSwapFile();
    ASSERT_EQ(tags.ArrayOfTagfileTags.size(), 2u);
    const auto p = Write("a.txt", "the_DT big cat_NN sat");
    settings.characters_to_save_on_disk = 40;

    SetTagsWanted(false);
    const SearchRun without = Search(p, {u"cat"}, 1, nullptr, &tags);
    SetTagsWanted(true);
    const SearchRun with = Search(p, {u"cat"}, 1, nullptr, &tags);
    my_temp_path = saved_temp;
    SetTagsWanted(saved_wanted);

    ASSERT_EQ(without.lines.size(), 1u);
    EXPECT_TRUE(without.lines[0].tags.empty());
    EXPECT_EQ(without.lines[0].tag_context, u"");
    ASSERT_EQ(with.lines.size(), 1u);
    const Line& l = with.lines[0];
    // The line stops at the text's end.
    EXPECT_EQ(l.text, u"         the_DT big cat_NN sat");
    EXPECT_EQ(l.midpoint, 20);
    // Each tag at its first character with its number in the keep list.
    EXPECT_EQ(l.tags, (std::vector<std::pair<int16_t, int16_t>>{{12, 1}, {23, 2}}));
    // The nearest tag at or before the hit, and its distance from it.
    EXPECT_EQ(l.tag_context, u"_DT");
    EXPECT_EQ(l.tag_context_distance, 8);
}

TEST_F(KwickerSearch, JumpToPositionsPickTheHits) {
    // cat at bytes 4, 19, 34 and 51; the jump list names two of them.
    const auto p = Write("a.txt", "the cat sat on the cat mat by the cat door and the cat");
    TCVLongintList jumps;
    jumps.AddOne(19);
    jumps.AddOne(51);
    TChosenFileDetailsFullRec file = FileOf(p);
    file.basics.jump_to = &jumps;
    const SearchRun r = Search(p, {u"cat"}, 1, nullptr, nullptr, {}, &file);
    Global_LowestJumpTo = 0;
    EXPECT_EQ(Positions(r), (std::vector<uint32_t>{19, 51}));
    ExpectHitAtMidpoints(r, u"cat");
    for (const Line& l : r.lines) EXPECT_EQ(l.word_num, 0);
}

TEST_F(KwickerSearch, TextOfFourGigabytesIsRefused) {
    const auto p = Write("big.txt", "cat");
    std::filesystem::resize_file(p, kLargestDadezidanceText + 1);
    const SearchRun r = Search(p, {u"cat"});
    EXPECT_FALSE(r.read);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_NE(r.refusal.find(u"big.txt"), std::u16string::npos);
}

}  // namespace
}  // namespace cv
