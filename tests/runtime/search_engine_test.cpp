/*
 * Tests the search engine end to end. An engine is built for UTF-16 or 8-bit text under a locale
 * and given a buffer and callbacks by PrepareFirst or PrepareForDadezidancing. SearchAndDo then
 * takes a parsed word record and reports each hit to fSearchFoundEvent, and once per search passes
 * statistics to fWordCountEvent. The fixture resets the globals the engine shares with its
 * callbacks and restores the process code page, and HitsOf gathers each hit as position, exact
 * length and characters. Further tests cover the debug log, the word-list quick search, sorting a
 * hit list and CleanToTagOnOff.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef.h"
#include "runtime/search/bare_assemb3.h"
#include "runtime/search/search_engines.h"
#include "runtime/search/search_parsing.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "platform/win/CharTypes.h"

using namespace cv;

namespace {

constexpr uint32_t kEnUS = 0x0409;  // 1252
constexpr uint32_t kElGR = 0x0408;  // 1253
constexpr uint32_t kJaJP = 0x0411;  // 932
constexpr uint32_t kHiIN = 0x0439;  // no 8-bit code page: the process default

// Parses a typed word, with its wildcards and == marks, into the record SearchAndDo takes, using a
// default TIgnore_tag_type.
TSearch_word_format_rec Rec(std::u16string typed) {
    TSearch_word_format_rec rec;
    Parsed_SearchWord(TIgnore_tag_type{}, typed, rec);
    return rec;
}

// The kinds of a UTF-16 text with the two zero entries after them.
std::vector<uint16_t> KindsOf(const std::u16string& text) {
    // The two zero entries after the text bound a word ending at the last unit. The tests pass
    // &kinds.back(), the second of these entries, as the end of the kinds.
    std::vector<uint16_t> kinds(text.size() + 2, 0);
    GetStringTypeExNT2000(true, kEnUS, CT_CTYPE1, text.data(), static_cast<int32_t>(text.size()),
                          kinds);
    return kinds;
}

// pos is the hit's first character and exact is the length matching the typed word. chars also
// counts what an open end adds: "*aa*" in "aaaa" at 0 gives {0, 2, 4}.
struct Hit {
    int32_t pos;
    int32_t exact;
    int32_t chars;
    bool operator==(const Hit&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Hit& h) {
    return os << "{" << h.pos << "," << h.exact << "," << h.chars << "}";
}

// Globals the engine shares with its callbacks, reset around each test.
class SearchEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override {
        ResetGlobals();
        SetACP(saved_acp_);
    }
    // This runs before and after each test, because a jump or heading state left by one test would
    // shift the next test's hits.
    static void ResetGlobals() {
        Global_LowestJumpTo = 0;
        Global_in_heading = false;
        ResetTextSectionProcs();
    }

    // Every hit of typed in a buffer, with the records kept.
    std::vector<Hit> HitsOf(TSearchAndDoEngine& engine, TSearch_word_format_rec& rec) {
        // Records are cleared on every call, so records[i] always belongs to the latest search.
        records.clear();
        std::vector<Hit> hits;
        // The found callback is replaced on every call; it keeps each record and accepts every
        // hit.
        engine.fSearchFoundEvent = [&](TSearchAndDoEngine*, const TSearchFound_Rec& f) {
            records.push_back(f);
            hits.push_back({f.hit_pos_in_characters, f.exact_hit_len, f.hit_characters});
            return true;
        };
        EXPECT_TRUE(engine.SearchAndDo(&rec));
        return hits;
    }
    std::vector<Hit> HitsOf(TSearchAndDoEngine& engine, const std::u16string& typed) {
        TSearch_word_format_rec rec = Rec(typed);
        return HitsOf(engine, rec);
    }

    // A callback that accepts every hit, for preparing engines whose hits are read later through
    // HitsOf.
    static TSearchFoundEvent Accept() {
        return [](TSearchAndDoEngine*, const TSearchFound_Rec&) { return true; };
    }

    std::vector<TSearchFound_Rec> records;
    // The code page is saved when the fixture is built and restored in TearDown, since the UTF-8
    // test changes the process code page.
    UINT saved_acp_ = GetACP();
};

// ---- readiness ----

TEST_F(SearchEngineTest, NothingToSearchAnswersFalseWithoutCallback) {
    const std::u16string text = u"walk";
    int calls = 0;
    auto count = [&](TSearchAndDoEngine*, const TSearchFound_Rec&) { return ++calls, true; };
    TSearch_word_format_rec walk = Rec(u"walk");

    // An engine that was never given a buffer cannot search.
    TSearchAndDoEngine unprepared(true, true, kEnUS);
    EXPECT_FALSE(unprepared.SearchAndDo(&walk));

    TSearchAndDoEngine engine(true, true, kEnUS);
    engine.PrepareFirst(text.c_str(), 8, 0, count, nullptr);
    TSearch_word_format_rec empty;
    // An empty record and a null record are both refused before any callback.
    EXPECT_FALSE(engine.SearchAndDo(&empty));
    EXPECT_FALSE(engine.SearchAndDo(nullptr));

    TSearchAndDoEngine no_event(true, true, kEnUS);
    // Without a found event, PrepareFirst leaves the engine not ready.
    no_event.PrepareFirst(text.c_str(), 8, 0, nullptr, nullptr);
    EXPECT_FALSE(no_event.fReady);
    EXPECT_FALSE(no_event.SearchAndDo(&walk));

    // Taking the buffer away makes a prepared engine refuse as well. None of these refusals
    // reached the callback, so calls stays 0 until the buffer is given back.
    engine.SetABuffer(nullptr);
    EXPECT_FALSE(engine.SearchAndDo(&walk));
    EXPECT_EQ(calls, 0);

    engine.SetABuffer(text.c_str());
    EXPECT_TRUE(engine.SearchAndDo(&walk));
    EXPECT_EQ(calls, 1);
}

// ---- the hit loop ----

TEST_F(SearchEngineTest, HitsOverlapByOneUnitAndBoundsDecide) {
    const std::u16string text = u"aaaa";
    TSearchAndDoEngine engine(true, true, kEnUS);
    engine.PrepareFirst(text.c_str(), 8, 0, Accept(), nullptr);
    // Each next try starts one unit after the last hit's start, so hits overlap: "*aa*" hits at 0,
    // 1 and 2, with chars 4, 3 and 2 as the open end reaches the buffer's end. The bounded "aa"
    // has no hit, because wherever it matches a letter lies next to it.
    EXPECT_EQ(HitsOf(engine, u"*aa*"), (std::vector<Hit>{{0, 2, 4}, {1, 2, 3}, {2, 2, 2}}));
    EXPECT_EQ(HitsOf(engine, u"aa"), std::vector<Hit>{});
    // fHits_found is still 3 after the search that found nothing, so that search added nothing.
    EXPECT_EQ(engine.fHits_found, 3);
}

// A hit at the first and at the last unit, in UTF-16 and in 8-bit buffers.
TEST_F(SearchEngineTest, HitsAtBothEndsOfTheBuffer) {
    const std::u16string wide = u"ab cd";
    const std::string narrow = "ab cd";
    for (bool unicode : {true, false}) {
        SCOPED_TRACE(unicode);
        TSearchAndDoEngine engine(unicode, true, kEnUS);
        // The same five characters are given either as UTF-16 or as 8-bit text.
        engine.PrepareFirst(unicode ? static_cast<const void*>(wide.c_str()) : narrow.c_str(), 10,
                            0, Accept(), nullptr);
        EXPECT_EQ(engine.fBuffer_Characters, 5);
        EXPECT_EQ(HitsOf(engine, u"ab"), (std::vector<Hit>{{0, 2, 2}}));
        EXPECT_EQ(HitsOf(engine, u"CD"), (std::vector<Hit>{{3, 2, 2}}));
        ASSERT_EQ(records.size(), 1u);
        // The hit "cd" at character 3 is byte 6 from the start in UTF-16 and byte 3 in 8-bit.
        EXPECT_EQ(records[0].where_hit_started - records[0].start_of_memory, unicode ? 6 : 3);
        // The bounded "d" fails because 'c' touches it; the left-open "*d" hits at the last unit.
        EXPECT_EQ(HitsOf(engine, u"d"), std::vector<Hit>{});
        EXPECT_EQ(HitsOf(engine, u"*d"), (std::vector<Hit>{{4, 1, 1}}));
    }
}

TEST_F(SearchEngineTest, LimitCountsOnlyAcceptedHits) {
    const std::u16string text = u"a a a a a a";
    TSearchAndDoEngine engine(true, true, kEnUS);
    int reports = 0;
    // The callback refuses the first hit and accepts the rest. With n_to_find 2, the search stops
    // once two hits are accepted, after three reports, and fHits_found counts all three.
    engine.PrepareFirst(text.c_str(), 0, 0,
                        [&](TSearchAndDoEngine*, const TSearchFound_Rec&) { return ++reports > 1; },
                        nullptr);
    TSearch_word_format_rec rec = Rec(u"a");
    rec.n_to_find = 2;
    EXPECT_TRUE(engine.SearchAndDo(&rec));
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(engine.fHits_found, 3);
}

TEST_F(SearchEngineTest, FoundEnoughEndsAfterTheHitAndWordCountStillFires) {
    const std::u16string text = u"a a a";
    TSearchAndDoEngine engine(true, true, kEnUS);
    int reports = 0, counts = 0;
    TSearchStatsRec last_stats;
    engine.PrepareFirst(
        text.c_str(), 0, 0,
        [&](TSearchAndDoEngine* e, const TSearchFound_Rec&) {
            ++reports;
            // FoundEnough stops the search after the current hit, yet the word-count event still
            // fires once for the search.
            e->FoundEnough();
            return true;
        },
        [&](TSearchAndDoEngine* e, const TSearchStatsRec& s) {
            ++counts;
            EXPECT_EQ(e, &engine);
            last_stats = s;
        });
    TSearch_word_format_rec rec = Rec(u"a");
    // The second argument is kept as current_search_number.
    EXPECT_TRUE(engine.SearchAndDo(&rec, 7));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(counts, 1);
    EXPECT_EQ(engine.current_search_number, 7);
    EXPECT_TRUE(engine.fChega);

    // Cleared at the next search; one word-count call per search, hits or not.
    engine.fSearchFoundEvent = Accept();
    // fChega is cleared when the next search starts.
    EXPECT_TRUE(engine.SearchAndDo(&rec));
    EXPECT_EQ(counts, 2);
    EXPECT_FALSE(engine.fChega);
    TSearch_word_format_rec absent = Rec(u"zzz");
    EXPECT_TRUE(engine.SearchAndDo(&absent));
    EXPECT_EQ(counts, 3);
    // The stats handed to the word-count event are those kept in ThisFileChunk_Stats.
    EXPECT_EQ(last_stats.number[word_stats], engine.ThisFileChunk_Stats.number[word_stats]);
}

TEST_F(SearchEngineTest, CancelEndsTheSearch) {
    const std::u16string text = u"a a a";
    TSearchAndDoEngine engine(true, true, kEnUS);
    int reports = 0;
    engine.PrepareFirst(text.c_str(), 0, 0,
                        [&](TSearchAndDoEngine* e, const TSearchFound_Rec&) {
                            ++reports;
                            // Cancel ends the search after this hit, and fCancelled stays set
                            // until ClearCancel is called.
                            e->Cancel();
                            return true;
                        },
                        nullptr);
    TSearch_word_format_rec rec = Rec(u"a");
    EXPECT_TRUE(engine.SearchAndDo(&rec));
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(engine.fCancelled);
    engine.ClearCancel();
    EXPECT_FALSE(engine.fCancelled);
}

TEST_F(SearchEngineTest, HeadingCountsAreMinusOneOutsideAHeading) {
    const std::u16string text = u"a #b a";
    std::vector<uint16_t> kinds = KindsOf(text);
    kinds[2] = kKindMarker | 18;  // a heading starts at '#'

    TSearchAndDoEngine engine(true, true, kEnUS);
    int32_t heading_markers[8] = {0, 0, 0, 0, 1, 1, 0, 0};  // codes 18 and 19 occur
    engine.SetArrayOfTagsFound(heading_markers);
    // The given array's entry 5 shows up as entry 19 of Arr_OfTextMarkersFound. So the array
    // starts at code 14, and entries 4 and 5 are codes 18 and 19.
    EXPECT_EQ(engine.Arr_OfTextMarkersFound[19], 1);
    engine.PrepareForDadezidancing(u"t.txt", text.c_str(), kinds.data(), &kinds.back(), 0,
                                   static_cast<int32_t>(text.size()), 0, false, Accept(), nullptr);
    // The first 'a' comes before the marker, so its heading number and position are -1. The second
    // 'a' follows the marker, inside the heading.
    ASSERT_EQ(HitsOf(engine, u"a").size(), 2u);
    EXPECT_EQ(records[0].count_stats.number[heading_stats], -1);
    EXPECT_EQ(records[0].count_stats.position[heading_stats], -1);
    EXPECT_NE(records[1].count_stats.number[heading_stats], -1);
    EXPECT_NE(records[1].count_stats.position[heading_stats], -1);
}

// Kinds promised to stay unchanged are indexed once for all the words
// searched; a prepare call drops the index (and the promise), so kinds
// changed in place before it are read afresh.
TEST_F(SearchEngineTest, KindsThatStayUnchangedAreIndexedUntilTheNextPrepare) {
    // 200 copies of the 22-unit phrase plus "walk" make 4404 units.
    std::u16string text;  // long enough for the table of unit pairs
    for (int i = 0; i < 200; ++i) text += u"the walk of a walker. ";
    text += u"walk";
    std::vector<uint16_t> kinds = KindsOf(text);
    const int32_t n = static_cast<int32_t>(text.size());
    // Word numbers and sentence counts at each hit.
    const auto counts = [&](TSearchAndDoEngine& engine, const std::u16string& typed) {
        std::vector<int32_t> out;
        for (const Hit& h : HitsOf(engine, typed)) out.push_back(h.pos);
        for (const TSearchFound_Rec& r : records) {
            out.push_back(r.count_stats.number[word_stats]);
            out.push_back(r.count_stats.number[sentence_stats]);
        }
        return out;
    };
    const auto prepare = [&](TSearchAndDoEngine& engine, bool unchanged) {
        engine.PrepareForDadezidancing(u"t.txt", text.c_str(), kinds.data(), &kinds.back(), 0, n, 0, false,
                                       Accept(), nullptr);
        // fKindsStayUnchanged is set after the prepare call, because a prepare drops the promise.
        engine.fKindsStayUnchanged = unchanged;
    };
    TSearchAndDoEngine plain(true, true, kEnUS), indexed(true, true, kEnUS);
    prepare(plain, false);
    prepare(indexed, true);
    for (const char16_t* typed : {u"walk", u"the", u"walker", u"of a"}) {
        // Stats are cleared before each word so both engines count from the same start.
        plain.ClearChunkTextStats();
        indexed.ClearChunkTextStats();
        // With or without the index, the hit positions, word numbers and sentence counts agree.
        EXPECT_EQ(counts(indexed, typed), counts(plain, typed)) << UTF8Encode(typed);
    }
    // Sentence ends marked in place, then prepared again.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'.') kinds[i] = kKindMarker | 15;
    // Entry 1 stands for code 15, the sentence end written into the kinds at each '.'.
    int32_t ends[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    plain.SetArrayOfTagsFound(ends);
    indexed.SetArrayOfTagsFound(ends);
    prepare(plain, false);
    prepare(indexed, true);
    plain.ClearChunkTextStats();
    indexed.ClearChunkTextStats();
    const std::vector<int32_t> marked = counts(plain, u"walk");
    EXPECT_EQ(marked.back(), 200);  // the last hit is in sentence 201
    // The indexed engine was prepared again after the kinds changed, so it counts the new sentence
    // ends just as the plain engine does.
    EXPECT_EQ(counts(indexed, u"walk"), marked);
}

// ---- percent of file and positions ----

TEST_F(SearchEngineTest, PercentOfFile) {
    const std::u16string text = u"xxxxx walk";
    struct Case { int32_t size; uint32_t byte_pos; float percent; };
    // The percent is (byte position + hit's byte offset) / size. "walk" starts at unit 6, which is
    // byte 12, so (100 + 12) / 200 = 56% and 12 / 20 = 60%. A size of 0 or -1 gives 0.
    const Case cases[] = {{200, 100, 56.0f}, {0, 100, 0.0f}, {-1, 100, 0.0f}, {20, 0, 60.0f}};
    for (const Case& c : cases) {
        TSearchAndDoEngine engine(true, true, kEnUS);
        engine.PrepareFirst(text.c_str(), c.size, static_cast<int32_t>(c.byte_pos), Accept(),
                            nullptr);
        ASSERT_EQ(HitsOf(engine, u"walk").size(), 1u) << c.size;
        EXPECT_FLOAT_EQ(records[0].percent_of_file, c.percent) << c.size;
        EXPECT_EQ(records[0].FileBytePos, c.byte_pos);
    }
    // A chunk whose characters take other bytes in the file (a text decoded
    // on reading, a mark before its first unit): the file byte of the hit's
    // own unit, however unevenly the bytes are spread; none given: the byte
    // offset in the buffer.
    struct ChunkCase { TFileByteOfUnit file_byte_of; float percent; };
    // With a file-byte function the hit's unit 6 maps as follows: 100 + 3 * 6 = 118 gives 59%. The
    // second function gives 150, since 6 is not below 6, for 75%. 102 + 12 = 114 gives 57%. With
    // no function it is byte 100 plus buffer offset 12, giving 56%.
    const ChunkCase chunks[] = {{[](int32_t u) { return int64_t{100} + 3 * u; }, 59.0f},
                                {[](int32_t u) { return u < 6 ? int64_t{100} : int64_t{150}; }, 75.0f},
                                {[](int32_t u) { return int64_t{102} + 2 * u; }, 57.0f},
                                {nullptr, 56.0f}};
    for (const ChunkCase& c : chunks) {
        TSearchAndDoEngine engine(true, true, kEnUS);
        engine.PrepareForDadezidancing(u"f", text.c_str(), nullptr, nullptr, 200,
                                       static_cast<int32_t>(text.size()), 100, false, Accept(),
                                       nullptr, c.file_byte_of);
        ASSERT_EQ(HitsOf(engine, u"walk").size(), 1u) << c.percent;
        EXPECT_FLOAT_EQ(records[0].percent_of_file, c.percent);
        // A later plain buffer measures in its own bytes again.
        engine.PrepareFirst(text.c_str(), 200, 100, Accept(), nullptr);
        ASSERT_EQ(HitsOf(engine, u"walk").size(), 1u);
        EXPECT_FLOAT_EQ(records[0].percent_of_file, 56.0f);
    }
    // An 8-bit buffer searched through its UTF-16 form maps the hit's byte.
    const std::string narrow = "xxxxx walk";
    TSearchAndDoEngine eight(false, true, kJaJP);
    eight.PrepareForDadezidancing(u"f", narrow.c_str(), nullptr, nullptr, 100, 10, 0, false,
                                  Accept(), nullptr, [](int32_t u) { return int64_t{2} * u; });
    ASSERT_EQ(HitsOf(eight, u"walk").size(), 1u);
    EXPECT_FLOAT_EQ(records[0].percent_of_file, 12.0f);

    // A file byte beyond 32 bits does not wrap.
    TSearchAndDoEngine engine(true, true, kEnUS);
    // With byte position -1 and size 0x7FFFFFFF, a sum wrapped to 32 bits would give a tiny byte
    // and percent. A percent above 100 shows the sum did not wrap.
    engine.PrepareFirst(text.c_str(), 0x7FFFFFFF, -1, Accept(), nullptr);
    ASSERT_EQ(HitsOf(engine, u"walk").size(), 1u);
    EXPECT_GT(records[0].percent_of_file, 100.0f);
}

// ---- jumps ----

TEST_F(SearchEngineTest, JumpsAreWholeUnitsWithinTheBufferAndOnlyForward) {
    const std::u16string text = u"aaaaaaaa";
    TSearchAndDoEngine engine(true, true, kEnUS);
    engine.PrepareFirst(text.c_str(), 0, 0, Accept(), nullptr);

    // The first position: 3 bytes is one and a half units: unit 1.
    Global_LowestJumpTo = 3;
    std::vector<Hit> hits = HitsOf(engine, u"*a*");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().pos, 1);
    // Starting from unit 1, the seven units 1 to 7 each give a hit.
    EXPECT_EQ(hits.size(), 7u);

    Global_LowestJumpTo = 1000;  // past the end
    EXPECT_TRUE(HitsOf(engine, u"*a*").empty());
    Global_LowestJumpTo = 0;

    // A callback that jumps forward (11 bytes: unit 5), then past the end.
    std::vector<int32_t> at;
    // The callback sets a new Global_LowestJumpTo and marks it with fLowestJumpToChanged. 11 bytes
    // round down to unit 5, just as 3 bytes gave unit 1.
    engine.fSearchFoundEvent = [&](TSearchAndDoEngine* e, const TSearchFound_Rec& f) {
        at.push_back(f.hit_pos_in_characters);
        Global_LowestJumpTo = at.size() == 1 ? 11 : 1000;
        e->fLowestJumpToChanged = true;
        return true;
    };
    TSearch_word_format_rec rec = Rec(u"*a*");
    EXPECT_TRUE(engine.SearchAndDo(&rec));
    // The hit at 0 jumps to unit 5, and the hit at 5 jumps past the end, which ends the search.
    EXPECT_EQ(at, (std::vector<int32_t>{0, 5}));

    // A callback that jumps back to the start every time still ends.
    at.clear();
    Global_LowestJumpTo = 0;
    // Jumps only go forward: the jump back to 0 has no effect, each hit still moves one unit on,
    // and the eight units give eight hits well before the callback's limit of 100. The engine
    // clears fLowestJumpToChanged at the end.
    engine.fSearchFoundEvent = [&](TSearchAndDoEngine* e, const TSearchFound_Rec& f) {
        at.push_back(f.hit_pos_in_characters);
        Global_LowestJumpTo = 0;
        e->fLowestJumpToChanged = true;
        return at.size() < 100;
    };
    EXPECT_TRUE(engine.SearchAndDo(&rec));
    EXPECT_EQ(at, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(engine.fLowestJumpToChanged);
}

// ---- errors ----

TEST_F(SearchEngineTest, AnErrorInTheLoopComesBackNamingFileAndWord) {
    const std::u16string text = u"a walk";
    TSearchAndDoEngine engine(true, true, kEnUS);
    engine.PrepareForDadezidancing(u"c:\\texts\\one.txt", text.c_str(), nullptr, nullptr, 100,
                                   static_cast<int32_t>(text.size()), 0, false,
                                   [](TSearchAndDoEngine*, const TSearchFound_Rec&) -> bool {
                                       throw std::runtime_error("callback failed");
                                   },
                                   nullptr);
    TSearch_word_format_rec rec = Rec(u"walk*");
    try {
        engine.SearchAndDo(&rec);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The callback's own message is replaced by one that names the file and the typed word,
        // with the word in quotes.
        EXPECT_EQ(e.Message(), u"problem searching c:\\texts\\one.txt for \"walk*\"");
    }
    // The word-count event is inside the loop's guard too.
    engine.fSearchFoundEvent = Accept();
    // A failure in the word-count event also comes back as an Exception.
    engine.fWordCountEvent = [](TSearchAndDoEngine*, const TSearchStatsRec&) {
        throw Exception(u"count failed");
    };
    EXPECT_THROW(engine.SearchAndDo(&rec), Exception);
}

// ---- kind arrays ----

TEST_F(SearchEngineTest, ChunkWithoutTerminatorOrKindsOfItsOwn) {
    const std::u16string text = u"walk walkXwalk";
    TSearchAndDoEngine engine(true, true, kEnUS);
    // Nine units handed over: the second 'walk' ends the chunk.
    engine.PrepareForDadezidancing(u"f", text.c_str(), nullptr, nullptr, 0, 9, 0, false, Accept(),
                                   nullptr);
    // With no kinds given, fPreAssigned is false and the engine classifies the nine units itself.
    // 'X' at unit 9 lies outside the chunk, so "walk" at 5 is bounded on the right.
    EXPECT_FALSE(engine.fPreAssigned);
    EXPECT_EQ(HitsOf(engine, u"walk"), (std::vector<Hit>{{0, 4, 4}, {5, 4, 4}}));

    // Kinds of the caller's that cover fewer units than the chunk: the search
    // stops where they stop.
    std::vector<uint16_t> kinds = KindsOf(text);
    // The caller's kinds end at unit 5, so the second "walk" starting there is not found even
    // though the chunk is longer.
    engine.PrepareForDadezidancing(u"f", text.c_str(), kinds.data(), kinds.data() + 5, 0,
                                   static_cast<int32_t>(text.size()), 0, false, Accept(), nullptr);
    EXPECT_TRUE(engine.fPreAssigned);
    EXPECT_EQ(HitsOf(engine, u"walk"), (std::vector<Hit>{{0, 4, 4}}));
}

// The engine's own kinds are kept from chunk to chunk and only grow: a
// shorter chunk after a longer one still ends in zero kinds (a word at its
// end is bounded), and a longer one after it is classified throughout.
TEST_F(SearchEngineTest, OwnKindsKeptFromChunkToChunk) {
    const std::u16string longer = u"walkers walk";
    const std::u16string shorter = u"walk";
    const std::u16string longest = u"x walk, walk walk";
    struct Case {
        const std::u16string* text;
        std::vector<Hit> hits;
    };
    const Case cases[] = {{&longer, {{8, 4, 4}}},
                          {&shorter, {{0, 4, 4}}},
                          {&longest, {{2, 4, 4}, {8, 4, 4}, {13, 4, 4}}},
                          {&shorter, {{0, 4, 4}}}};
    TSearchAndDoEngine engine(true, true, kEnUS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text->size());
        engine.PrepareForDadezidancing(u"f", c.text->data(), nullptr, nullptr, 0,
                                       static_cast<int32_t>(c.text->size()), 0, false, Accept(),
                                       nullptr);
        EXPECT_EQ(HitsOf(engine, u"walk"), c.hits);
        // The two entries after each chunk's last unit are zero, even when an earlier, longer
        // chunk had left kinds there.
        EXPECT_EQ(engine.fBufferDetails[c.text->size()], 0);
        EXPECT_EQ(engine.fBufferDetails[c.text->size() + 1], 0);
    }
}

TEST_F(SearchEngineTest, KindArrayGivenAtCreationServesEveryBuffer) {
    const std::u16string text = u"a walk";
    std::vector<uint16_t> kinds = KindsOf(text);
    // Kinds passed to the constructor serve every buffer: fBufferDetails points at them, and the
    // end pointer at their last, zero, entry.
    TSearchAndDoEngine engine(true, true, kEnUS, kinds);
    EXPECT_TRUE(engine.fPreAssigned);
    engine.PrepareFirst(text.c_str(), 0, 0, Accept(), nullptr);
    EXPECT_EQ(engine.fBufferDetails, kinds.data());
    EXPECT_EQ(engine.fBufferDetailsEnd, &kinds.back());
    EXPECT_EQ(HitsOf(engine, u"walk"), (std::vector<Hit>{{2, 4, 4}}));
}

TEST_F(SearchEngineTest, HandleAllowablesJoinsWords) {
    const std::u16string text = u"don't stop";
    TSearchAndDoEngine engine(true, true, kEnUS);
    engine.PrepareFirst(text.c_str(), 0, 0, Accept(), nullptr);
    EXPECT_EQ(HitsOf(engine, u"don"), (std::vector<Hit>{{0, 3, 3}}));
    // With the apostrophe allowed inside words, "don't" becomes one five-character word. The
    // bounded "don" then no longer hits, while "don*" hits with chars 5.
    engine.HandleAllowables(u"'", false, false);
    EXPECT_EQ(HitsOf(engine, u"don"), std::vector<Hit>{});
    EXPECT_EQ(HitsOf(engine, u"don*"), (std::vector<Hit>{{0, 3, 5}}));
}

// ---- locale ----

TEST_F(SearchEngineTest, SetLCID) {
    TSearchAndDoEngine engine(false, true, kEnUS);
    EXPECT_EQ(engine.Codepage, 1252);
    engine.Codepage = 12345;
    // Setting the same LCID again leaves Codepage alone, even a value set by hand. A different
    // LCID resets the code page from the locale.
    engine.SetLCID(kEnUS);
    EXPECT_EQ(engine.Codepage, 12345);
    EXPECT_EQ(engine.fLCID, kEnUS);
    engine.SetLCID(kElGR);
    EXPECT_EQ(engine.fLCID, kElGR);
    EXPECT_EQ(engine.Codepage, 1253);
}

// ---- 8-bit buffers ----

TEST_F(SearchEngineTest, EightBitSearchesLeaveTheRecordAsItIs) {
    // "το αβγ ΑΒΓ" in code page 1253.
    const std::string text = "\xF4\xEF \xE1\xE2\xE3 \xC1\xC2\xC3";
    TSearchAndDoEngine engine(false, true, kElGR);
    engine.PrepareFirst(text.c_str(), 0, 0, Accept(), nullptr);
    TSearch_word_format_rec rec = Rec(u"\u03b1\u03b2\u03b3");
    const TSearch_word_format_rec before = rec;
    // Searching twice with one record gives the same hits, and the record keeps its copies and
    // search_text as parsed; none of them are converted in place.
    EXPECT_EQ(HitsOf(engine, rec), (std::vector<Hit>{{3, 3, 3}, {7, 3, 3}}));
    EXPECT_EQ(HitsOf(engine, rec), (std::vector<Hit>{{3, 3, 3}, {7, 3, 3}}));
    EXPECT_EQ(rec.copies, before.copies);
    EXPECT_FALSE(rec.copies_converted);
    EXPECT_EQ(rec.search_text, u"\u03b1\u03b2\u03b3");

    // Case significance compares with the unchanged copy only.
    TSearch_word_format_rec exact = Rec(u"==\u0391\u0392\u0393==");
    // Only the upper-case word at 7 matches the case-significant word.
    EXPECT_EQ(HitsOf(engine, exact), (std::vector<Hit>{{7, 3, 3}}));
}

// One record searched in buffers of other kinds and code pages finds the
// word in each.
TEST_F(SearchEngineTest, OneRecordInA1251ThenAUtf16ThenA1251Buffer) {
    constexpr uint32_t kRuRU = 0x0419;  // 1251
    const std::string cp1251 = "\xE4\xEE\xEC \xC4\xCE\xCC";  // "дом ДОМ"
    const std::u16string utf16 = u"\u0434\u043E\u043C \u0414\u041E\u041C";
    TSearch_word_format_rec rec = Rec(u"\u0434\u043E\u043C");
    const std::vector<Hit> both{{0, 3, 3}, {4, 3, 3}};

    TSearchAndDoEngine eight_bit(false, true, kRuRU);
    eight_bit.PrepareFirst(cp1251.c_str(), 0, 0, Accept(), nullptr);
    TSearchAndDoEngine wide(true, true, kRuRU);
    wide.PrepareFirst(utf16.c_str(), 0, 0, Accept(), nullptr);
    // The one record alternates between an 8-bit engine and a UTF-16 engine, and each search finds
    // both words.
    EXPECT_EQ(HitsOf(eight_bit, rec), both);
    EXPECT_EQ(HitsOf(wide, rec), both);
    EXPECT_EQ(HitsOf(eight_bit, rec), both);

    // The same engine moved to a 1252 buffer: the word is no longer there,
    // and back to 1251 it is.
    const std::string cp1252 = "\xE4\xEE\xEC ???";
    eight_bit.SetLCID(kEnUS);
    eight_bit.PrepareFirst(cp1252.c_str(), 0, 0, Accept(), nullptr);
    // The engine's code page now follows the new locale, and the word is not found. Back under the
    // 1251 locale it is found again.
    EXPECT_EQ(HitsOf(eight_bit, rec), std::vector<Hit>{});
    eight_bit.SetLCID(kRuRU);
    eight_bit.PrepareFirst(cp1251.c_str(), 0, 0, Accept(), nullptr);
    EXPECT_EQ(HitsOf(eight_bit, rec), both);
    // Another word in the same record.
    rec = Rec(u"==\u0414\u041E\u041C==");
    // Only the upper-case word at 4 matches.
    EXPECT_EQ(HitsOf(eight_bit, rec), (std::vector<Hit>{{4, 3, 3}}));
}

TEST_F(SearchEngineTest, EightBitCopiesAreComposedAndNeverStandInForOtherCharacters) {
    const std::string text = "x caf\xE9 a? a\xE9 ??? ?";
    TSearchAndDoEngine engine(false, true, kEnUS);
    // Layout: 'x' at 0, "caf" and one high byte at 2 to 5, "a?" at 7 and 8, 'a' and the same high
    // byte at 10 and 11, question marks at 13 to 15 and 17.
    engine.PrepareFirst(text.c_str(), 0, 0, Accept(), nullptr);
    // A decomposed word is composed as the code page's characters are.
    EXPECT_EQ(HitsOf(engine, u"cafe\u0301"), (std::vector<Hit>{{2, 4, 4}}));
    // A character the page cannot hold never matches its default '?': the
    // word is looked for in the text's UTF-16 form.
    for (const std::u16string word : {u"a\U0001F600", u"\u0434\u043E\u043C", u"\u0101",
                                      u"*\u0101*", u"a\u0101"}) {
        TSearch_word_format_rec rec = Rec(word);
        EXPECT_EQ(HitsOf(engine, rec), std::vector<Hit>{}) << UTF8Encode(word);
        // A failed search leaves the lower copy exactly as parsed.
        EXPECT_EQ(rec.copies[lower_copy], Rec(word).copies[lower_copy]);
    }
    // Wildcards keep their codes in the converted copies.
    EXPECT_EQ(HitsOf(engine, u"a?"), (std::vector<Hit>{{7, 2, 2}, {10, 2, 2}}));
    // The '?' in the word acts as a wildcard, so "a?" hits both "a?" at 7 and 'a' with the next
    // byte at 10.
    EXPECT_EQ(HitsOf(engine, u"caf?"), (std::vector<Hit>{{2, 4, 4}}));
    // A page that holds the character finds it.
    constexpr uint32_t kLvLV = 0x0426;  // 1257
    const std::string latvian = "m\xE2ja \xC2";
    TSearchAndDoEngine baltic(false, true, kLvLV);
    baltic.PrepareFirst(latvian.c_str(), 0, 0, Accept(), nullptr);
    // The word open at both ends hits inside the first word at 1, reaching 3 characters to that
    // word's end, and alone at 5.
    EXPECT_EQ(HitsOf(baltic, u"*\u0101*"), (std::vector<Hit>{{1, 1, 3}, {5, 1, 1}}));
}

TEST_F(SearchEngineTest, EightBitWordLongerThanAHundredBytes) {
    const std::u16string word = std::u16string(120, u'x') + u"\u00e9";
    const std::string text = "a " + std::string(120, 'x') + "\xE9 b";
    TSearchAndDoEngine engine(false, true, kEnUS);
    engine.PrepareFirst(text.c_str(), 0, 0, Accept(), nullptr);
    TSearch_word_format_rec rec = Rec(word);
    // The word is 121 characters long: one hit of 121 starting at unit 2.
    EXPECT_EQ(HitsOf(engine, rec), (std::vector<Hit>{{2, 121, 121}}));
}

// UTF-8: the text is searched through its UTF-16 form; hits are in bytes.
TEST_F(SearchEngineTest, MultiByteCodePageUtf8) {
    ASSERT_TRUE(SetACP(CP_UTF8));
    // "añb café CAFÉ" in UTF-8.
    const std::string text = "a\xC3\xB1" "b caf\xC3\xA9 CAF\xC3\x89";
    TSearchAndDoEngine engine(false, true, kHiIN);
    // This locale has no code page of its own, so Codepage is 0 and the buffer is read in the
    // process default, set to UTF-8 above.
    EXPECT_EQ(engine.Codepage, 0);
    engine.PrepareFirst(text.c_str(), 100, 0, Accept(), nullptr);
    // Byte layout: 'a' 0, 'ñ' 1 to 2, 'b' 3, space 4, "café" 5 to 9, space 10, "CAFÉ" 11 to 15,
    // for 16 counted as bytes.
    EXPECT_EQ(engine.fBuffer_Characters, 16);
    TSearch_word_format_rec rec = Rec(u"caf\u00e9");
    // Positions and lengths are in bytes, so "café" counts as 5.
    EXPECT_EQ(HitsOf(engine, rec), (std::vector<Hit>{{5, 5, 5}, {11, 5, 5}}));
    EXPECT_FALSE(rec.copies_converted);
    // The record is not converted for the page: its upper copy stays in UTF-16.
    EXPECT_EQ(rec.copies[upper_copy], u"CAF\u00c9");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].where_hit_started, reinterpret_cast<const uint8_t*>(text.c_str()) + 5);
    EXPECT_EQ(records[1].hit_pos_in_wchar_kinds, 11);
    // Byte 11 out of a size of 100, with byte position 0, gives 11%.
    EXPECT_FLOAT_EQ(records[1].percent_of_file, 11.0f);
    // A letter of two bytes is one character of the word.
    EXPECT_EQ(HitsOf(engine, u"a?b"), (std::vector<Hit>{{0, 4, 4}}));
    // An open end extends over whole characters.
    EXPECT_EQ(HitsOf(engine, u"caf*"), (std::vector<Hit>{{5, 3, 5}, {11, 3, 5}}));

    // Jumps are bytes; one into the middle of a character starts at that
    // character's first byte.
    Global_LowestJumpTo = 7;  // "f"
    // Jumping to byte 7, the 'f', the first "é" at 8 and the second at 14 both still hit.
    EXPECT_EQ(HitsOf(engine, u"*\u00e9*"), (std::vector<Hit>{{8, 2, 2}, {14, 2, 2}}));
    Global_LowestJumpTo = 9;  // the trail byte of the first "é": back to its lead byte
    EXPECT_EQ(HitsOf(engine, u"*\u00e9*"), (std::vector<Hit>{{8, 2, 2}, {14, 2, 2}}));
    Global_LowestJumpTo = 10;
    // Starting at byte 10, only the second "é" is left.
    EXPECT_EQ(HitsOf(engine, u"*\u00e9*"), (std::vector<Hit>{{14, 2, 2}}));
}

// A double-byte page: a trail byte equal to a letter is never a hit.
TEST_F(SearchEngineTest, MultiByteCodePageDoubleByte) {
    // "アA" in code page 932: 0x83 0x41 is katakana A, its trail byte is 'A'.
    const std::string text = "\x83\x41 A";
    TSearchAndDoEngine engine(false, true, kJaJP);
    EXPECT_EQ(engine.Codepage, 932);
    engine.PrepareFirst(text.c_str(), 0, 0, Accept(), nullptr);
    // "*a*" hits only the single-byte 'A' at 3. The katakana word hits at 0 and covers both of its
    // bytes.
    EXPECT_EQ(HitsOf(engine, u"*a*"), (std::vector<Hit>{{3, 1, 1}}));
    EXPECT_EQ(HitsOf(engine, u"\u30a2"), (std::vector<Hit>{{0, 2, 2}}));
    // The kinds of both bytes are the character's.
    EXPECT_EQ(engine.fBufferDetails[0], engine.fBufferDetails[1]);
}

// ---- the debug log ----

class SearchEngineLogTest : public testing_support::TempFolderTest {
protected:
    SearchEngineLogTest() : TempFolderTest("cv_search_engine_log_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        Global_LowestJumpTo = 0;
        Global_in_heading = false;
        // Logging is set up, the log file placed in the test folder and keeping_log switched on,
        // all before any engine writes.
        logging_utilities_initialization();
        SetLogFilename(NameOf("debug.log"));
        keeping_log = true;
        current_tool_var = tt_shell;
    }
    void TearDown() override {
        // Logging is finished before the folder is removed.
        logging_utilities_finalization();
        keeping_log = false;
        TempFolderTest::TearDown();
    }
    std::u16string LogText() const {
        const testing_support::Bytes b = testing_support::ReadFileBytes(PathOf("debug.log"));
        std::u16string s;
        // The first two bytes (a mark) are skipped and each pair is joined low byte first. A
        // trailing odd byte is ignored.
        for (size_t i = 2; i + 1 < b.size(); i += 2)
            s.push_back(static_cast<char16_t>(b[i] | b[i + 1] << 8));
        return s;
    }
};

TEST_F(SearchEngineLogTest, SeekingBlockAndHitLines) {
    const std::u16string text = u"one\x19" u"b\x18 walk";
    TSearchAndDoEngine engine(true, true, kEnUS);
    engine.PrepareFirst(text.c_str(), 1000, 0x10, [](TSearchAndDoEngine*, const TSearchFound_Rec&) {
        return true;
    }, nullptr);
    TSearch_word_format_rec rec = Rec(u"*e*");
    ASSERT_TRUE(engine.SearchAndDo(&rec));
    TSearch_word_format_rec walk = Rec(u"walk");
    engine.ClearChunkTextStats();
    ASSERT_TRUE(engine.SearchAndDo(&walk));
    // The hit on 'e' is unit 2, so the chunk byte is 0x10 + 2 * 2 = 0x14, and 20 of 1000 bytes is
    // 2.00%. "walk" is unit 7, so 0x10 + 14 = 0x1E, which is 3.00%. "to go" is 0x0B, the 11 units
    // of the text.
    EXPECT_EQ(LogText(),
              u"(CV7): seeking \r\n\"E\"\r\n\"e\"\r\n\"E\"\r\n"
              u"and file begins \"one\x19" u"b\x18 walk...\"\r\n"
              u"(CV7): (1) \"e<b> walk\" at chunk 000010+000002= byte 000014\t"
              u"done: 000000\tto go: 00000B\t2.00% words = 1\r\n"
              u"(CV7): seeking \r\n\"WALK\"\r\n\"walk\"\r\n\"Walk\"\r\n"
              u"and file begins \"one\x19" u"b\x18 walk...\"\r\n"
              u"(CV7): (2) \"walk\" at chunk 000010+000007= byte 00001E\t"
              u"done: 000000\tto go: 00000B\t3.00% words = 3\r\n");
}

TEST_F(SearchEngineLogTest, SecondaryEnginesAndRefusedSearchesLog) {
    const std::u16string text = u"walk";
    TAdditionalSearchAndDoEngine engine(true, true, kEnUS);
    EXPECT_TRUE(engine.IsAdditionalEngine);
    engine.SetContext_exact_gap_required(3);
    EXPECT_EQ(engine.context_exact_gap_required, 3);
    engine.PrepareFirst(text.c_str(), 0, 0, [](TSearchAndDoEngine*, const TSearchFound_Rec&) {
        return true;
    }, nullptr);
    TSearch_word_format_rec walk = Rec(u"walk");
    ASSERT_TRUE(engine.SearchAndDo(&walk));
    EXPECT_FALSE(engine.SearchAndDo(nullptr));
    engine.SetABuffer(nullptr);
    EXPECT_FALSE(engine.SearchAndDo(&walk));
    // Each refused search writes one line saying which of the record and the buffer was nil. The
    // accepted search on the secondary engine wrote no seeking or hit lines.
    EXPECT_EQ(LogText(),
              u"(CV7): item = nil: True and buffer = nil: False \r\n"
              u"(CV7): item = nil: False and buffer = nil: True \r\n");
}

// ---- word-list quick search ----

TEST_F(SearchEngineTest, QuickSearchIgnoringTags) {
    const std::u16string text = u"The Walking dead";
    TWLSearchAndDo engine(true, true, kEnUS);
    engine.SetABuffer(text.c_str());
    struct Case {
        std::u16string word;
        TMySearchFlags flags;
        bool found;
    };
    const TMySearchFlags both{myLeftBounded, myRightBounded};
    const TMySearchFlags left{myLeftBounded};
    const TMySearchFlags left_case{myLeftBounded, myCaseIsSensitive};
    const Case cases[] = {
        {u"walking", both, true},       {u"walk", both, false},
        {u"walk", left, true},          {u"WALKING", both, true},
        {u"Walk", left_case, true},     {u"walk", left_case, false},
        {u"walk\x1d", both, false},     {u"walk\x1d", left, true},
        {u"dead\x1d", both, true},      {u"the walking dead and more", left, false},
        {u"dea\x1c", both, true},      {u"dea?", both, false},
    };
    for (const Case& c : cases) {
        engine.SetSearchWord(c.word, c.flags);
        // Each quick search answers for the whole buffer, and fBufferPWChar is empty after every
        // call.
        EXPECT_EQ(engine.QuickSearchFoundIgnoringTags(), c.found) << UTF8Encode(c.word);
        EXPECT_TRUE(engine.fBufferPWChar.empty());
    }
    engine.SetSearchWord(u"walk", both);
    // Without the case flag, search_text is upper-cased and the lower and title copies are built
    // from it. With myCaseIsSensitive the word is kept as typed.
    EXPECT_EQ(engine.search_text, u"WALK");
    EXPECT_EQ(engine.lo_copy, u"walk");
    EXPECT_EQ(engine.title_copy, u"Walk");
    engine.SetSearchWord(u"wALk", left_case);
    EXPECT_EQ(engine.search_text, u"wALk");
    EXPECT_EQ(engine.title_copy, u"wALk");

    // 8-bit buffers compare with the word in their code page.
    const std::string greek = "\xE1\xE2\xE3 \xE4";
    TWLSearchAndDo eight(false, true, kElGR);
    eight.SetABuffer(greek.c_str());
    eight.SetSearchWord(u"\u0391\u0392\u0393", both);
    // The 8-bit engine compares in its Greek page, so the upper-case word finds the lower-case
    // letters. The two-letter word fails when bounded, because the third letter adjoins it.
    EXPECT_TRUE(eight.QuickSearchFoundIgnoringTags());
    eight.SetSearchWord(u"\u0391\u0392", both);
    EXPECT_FALSE(eight.QuickSearchFoundIgnoringTags());
}

TEST_F(SearchEngineTest, QuickSearchOnAShortBufferAnswersFalse) {
    const std::u16string text = u"ab";
    TWLSearchAndDo engine(true, true, kEnUS);
    engine.SetABuffer(text.c_str());
    engine.SetSearchWord(u"abc", TMySearchFlags{});
    // A word longer than the buffer answers false. An engine with no buffer answers false too.
    EXPECT_FALSE(engine.QuickSearchFoundIgnoringTags());
    engine.SetSearchWord(u"ab\x1d", TMySearchFlags{myLeftBounded});
    EXPECT_TRUE(engine.QuickSearchFoundIgnoringTags());
    TWLSearchAndDo none(true, true, kEnUS);
    none.SetSearchWord(u"a", TMySearchFlags{});
    EXPECT_FALSE(none.QuickSearchFoundIgnoringTags());
}

// ---- hit list ----

TEST(SearchFoundList, SortsByByteOffset) {
    static const uint8_t buffer[64] = {};
    TSearchFoundList list;
    for (int32_t offset : {30, 10, 50, 20, 10}) {
        TSearchFound_Rec r;
        r.start_of_memory = buffer;
        r.where_hit_started = buffer + offset;
        r.hit_pos_in_characters = offset;
        list.Add(new TSearchFoundHolder(r));
    }
    list.SetBase(list.Holder(3), 0);  // offset 20
    EXPECT_EQ(list.base_int, 20);
    // Compare answers with the sign of the base offset minus the holder's offset: 30 gives -1, 10
    // gives 1 and 20 gives 0.
    EXPECT_EQ(list.Compare(list.Holder(0)), -1);
    EXPECT_EQ(list.Compare(list.Holder(1)), 1);
    EXPECT_EQ(list.Compare(list.Holder(3)), 0);

    list.DoASingleSort(TCompareFunctOfObjectRef::Of<&TSearchFoundList::Compare>(&list), 0);
    std::vector<int32_t> order;
    for (int32_t i = 0; i < list.Count(); ++i)
        order.push_back(list.Holder(i)->fData.hit_pos_in_characters);
    // The sort puts the byte offsets in rising order, with the two hits at 10 side by side.
    EXPECT_EQ(order, (std::vector<int32_t>{10, 10, 20, 30, 50}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // The list owns its holders, so this one is freed along with the list.
    list.Add(new TSearchFoundHolder(TSearchFound_Rec{}));  // freed with the list
}

// ---- tag brackets ----

TEST(CleanToTagOnOff, Table) {
    struct Case { std::u16string in, out; };
    const Case cases[] = {
        {u"", u""},
        {u"plain", u"plain"},
        {u"<b>x</b>", u"\x19" u"b\x18x\x19/b\x18"},
        {u"a < b", u"a < b"},
        {u"a > b <", u"a > b <"},
        {u"<<b>", u"\x19\x19" u"b\x18"},
        {u"<a<b>", u"\x19" u"a\x19" u"b\x18"},
        {u"<a>>", u"\x19" u"a\x18>"},
    };
    // The cases show that '<' becomes 0x19 only when a later '>' closes it, and that a '>' becomes
    // 0x18 only when it closes an open '<'. A lone '<' or '>' stays as typed, and in "<a>>" the
    // second '>' stays.
    for (const Case& c : cases) EXPECT_EQ(CleanToTagOnOff(c.in), c.out) << UTF8Encode(c.in);
}

}  // namespace
