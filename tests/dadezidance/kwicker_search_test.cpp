// The search of one text: lines round each hit in 8-bit, UTF-8 and UTF-16
// texts, limits, the gap rule, close hits across search words, unit ends,
// the user hook, the one-line re-read and texts too large for a line.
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
               TTestSearchHolder* keep = nullptr, TTextTagHandler* tags = nullptr) {
        SetConcSaveRec(settings);
        TTestSearchHolder own(false);
        TTestSearchHolder& holder = keep ? *keep : own;
        holder.list->fsearch_words_to_seek = words_to_seek;
        TSearchWordItems items(TIgnore_tag_type{}, 0x0409, false);
        TIntegerDynArray added;
        for (const auto& w : words) items.AddedSearchWords(w, added);
        TSearchAndDoEngine engine(false, true, 0x0409);
        SearchRun run;
        {
            TKwickerBufferProcessor p_(&holder, true, {}, &items, nullptr, nullptr, nullptr, &engine,
                                       lt_dadezidance_list, false, false, FileOf(p), tags);
            if (p_.SetupTheBuffer()) run.read = p_.ReadAndProcess(1);
            run.refusal = p_.RefusalMessage;
        }
        TDadezidanceList& list = *holder.list;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const TDadezidanceEntry* e = list.Line(i);
            run.lines.push_back({e->LineText(), e->fData.base.midpoint, e->fData.base.byte_position,
                                 e->fData.base.word_num, e->fData.base.sw_number,
                                 e->fData.base.extras.out_of[sentence_stats]});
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
