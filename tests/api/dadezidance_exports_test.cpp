// The dadezidance and collocate exports: lines and collocates as host rows,
// the counts surviving a free, the stop list of the first run, the widest
// horizons, a stop from the yield procedure, lines beyond the memory left,
// the steps after the search that memory refuses, saving, and the collocates
// of a whole word list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/CV_General_API_DLL.h"
#include "api/CV_General_API_holders.h"
#include "corpus/results/work_derived.h"
#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_base_processor.h"
#include "dadezidance/kwicker_memory.h"
#include "platform/vcl/Format.h"
#include "platform/win/Messages.h"
#include "platform/win/Process.h"
#include "runtime/records/wdef.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/api/dadezidance_api_fixture.h"
#include "tests/support/counted_allocations.h"
#include "tests/support/shell_events.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::CountYield;
using testing_support::DadezidanceApiTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;
using testing_support::YieldCount;

class DadezidanceExports : public DadezidanceApiTest {
protected:
    void AddCatTexts() {
        AddTexts(tt_kwicker, {{"a.txt", "the cat sat on the mat and the cat ran\r\n"},
                              {"b.txt", "a dog and the cat\r\n"},
                              {"c.txt", "no hits here\r\n"}});
        AddSearchWords({u"cat"});
    }
    // Three texts of 3,000 "the" each, all of them wanted.
    void AddThreeTextsOfManyThes() {
        std::string many;
        for (int i = 0; i < 1500; ++i) many += "the cat and the dog ";
        AddTexts(tt_kwicker, {{"a.txt", many}, {"b.txt", many}, {"c.txt", many}});
        AddSearchWords({u"the"});
        TConcSettingsRec32 s;
        GetConcSaveRec(s);
        s.entries_wanted_per_sw = 100000;
        SetConcSaveRec(s);
    }
    // Three texts of 6,000 words each, drawn from a list of 48 by a
    // generator of a fixed seed, "the" about every seventh: so varied that
    // every derived list has rows.
    void AddThreeVariedTexts() {
        static const char* const kWords[] = {
            "cat", "dog", "sat", "ran", "on", "in", "a", "mat", "garden", "house", "old", "new", "red", "blue",
            "went", "saw", "took", "gave", "man", "woman", "child", "tree", "road", "river", "and", "but", "with",
            "from", "of", "to", "at", "by", "small", "large", "quick", "slow", "bird", "fish", "book", "door",
            "open", "shut", "day", "night", "rain", "sun", "wind", "stone"};
        uint32_t seed = 12345;
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        std::vector<std::pair<std::string, std::string>> texts;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            std::string text;
            for (int w = 1; w <= 6000; ++w) {
                const uint32_t r = next();
                text += r % 7 == 0 ? "the" : kWords[r % std::size(kWords)];
                text += w % 13 == 0 ? ".\r\n" : " ";
            }
            texts.emplace_back(name, text);
        }
        AddTextsSeekingThe(texts, 100000);
    }
    // The texts for the kwicker tool, "the" the search word with `wanted`
    // lines of it wanted a text; the timeline too.
    void AddTextsSeekingThe(const std::vector<std::pair<std::string, std::string>>& texts, int32_t wanted) {
        AddTexts(tt_kwicker, texts);
        AddSearchWords({u"the"});
        TConcSettingsRec32 s;
        GetConcSaveRec(s);
        s.entries_wanted_per_sw = wanted;
        SetConcSaveRec(s);
        SetCarryoutProcedureTagBoolean(58, true);  // the timeline
    }
    // `texts` texts of `words` words each, drawn by a generator of a fixed
    // seed from 8,190 words of three syllables as often as their rank gives
    // (a word of rank r about as often as 1/r, as in a language's texts),
    // "the" the most frequent: so varied that the derived lists grow with
    // the lines. Every "the" is wanted; the timeline too.
    void AddTextsOfManyWords(int texts, int words) {
        static const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "pu", "ra", "si", "to", "ve", "zu",
                                                 "ba", "de", "fo", "gi", "hu", "ja", "ko", "li", "mu", "no"};
        constexpr uint32_t n = std::size(kSyllables);
        uint32_t x = 7;
        const auto next = [&x] { return x = static_cast<uint32_t>(uint64_t{x} * 16807 % 2147483647); };
        std::vector<std::pair<std::string, std::string>> named;
        for (int t = 0; t < texts; ++t) {
            std::string text;
            for (int w = 1; w <= words; ++w) {
                // A rank in [2^b, 2^(b+1)), b in [0, 12]: each band as often.
                const uint32_t b = next() % 13;
                const uint32_t rank = (1u << b) + next() % (1u << b) - 1;
                if (rank == 0) {
                    text += "the";
                } else {
                    text += std::string(kSyllables[rank % n]) + kSyllables[rank / n % n] +
                            kSyllables[rank / (n * n) % n];
                }
                text += w % 13 == 0 ? ".\r\n" : " ";
            }
            named.emplace_back("w" + std::to_string(t) + ".txt", text);
        }
        AddTextsSeekingThe(named, 1000000);
    }
    // w.lst: the word list of "the cat sat on the mat", every collocate
    // wanted; the kwicker tool is the current one after.
    void SaveCatWordList() {
        SetCollocateScriptSettings(testing_support::OpenCollocateScriptFilter());
        SetConcgramMutualChecks(TConcgramMutualChecks{});
        WriteFileBytes(PathOf("w.txt"), Ascii("the cat sat on the mat\r\n"));
        current_tool_var = tt_wordlist;
        auto files = Files({"w.txt"});
        auto words = NewHolder();
        int32_t conversions = 0;
        ASSERT_TRUE(words->MakeWordlist(*files, simple_list, conversions, lt_word_list));
        ASSERT_TRUE(words->SaveToFile(NameOf("w.lst"), 0, 0, 0));
        current_tool_var = tt_kwicker;
    }
};

// The notices of memory running short, taken with the other events: each
// comes marked as such (kShellEventMemoryShort), none under another code.
std::vector<std::u16string> MemoryNotices(const testing_support::TShellWindowScope& shell) {
    std::vector<std::u16string> notices;
    for (const testing_support::TShellEvent& e : shell.Take()) {
        if (e.code == kShellEventMemoryShort)
            notices.push_back(e.text);
        else
            EXPECT_NE(e.text.rfind(u"Not enough memory to ", 0), 0u) << "event " << e.code << " not marked";
    }
    return notices;
}

// The rows of each derived list of a holder: collocates, clusters, patterns,
// plots, timeline; -1 for a list whose work-done flag is off.
std::vector<int32_t> DerivedRows(const T_WholeKwickerHolder& h) {
    const TDadezidanceWorkDoneRec& done = h.work_done;
    return {done.Collocates_computed ? h.fCollocateList->Count() : -1,
            done.Clusters_computed ? h.fClusterList->Count() : -1,
            done.Patterns_computed ? h.fPatternsList->Count() : -1,
            done.Plot_computed ? h.fConcPlotList->Count() : -1,
            done.Timeline_computed ? h.fTimeLineList->Count() : -1};
}

// Each line's text number and byte position, in list order.
std::vector<std::pair<int32_t, uint32_t>> LinePlaces(const TDadezidanceList& list) {
    std::vector<std::pair<int32_t, uint32_t>> places;
    for (int32_t i = 0; i < list.Count(); ++i)
        places.emplace_back(list.Line(i)->fData.base.filename_num_original, list.Line(i)->fData.base.byte_position);
    return places;
}

struct TStepRoomReset {
    ~TStepRoomReset() { KwickerStepMemoryRoom = nullptr; }
};

struct TReadingsReset {
    ~TReadingsReset() { SetMemoryReadingsForTests(nullptr); }
};

TEST_F(DadezidanceExports, LineRowsCarryTheLineTheTextAndThePositions) {
    AddCatTexts();
    ::SetCurrentTool(tt_wordlist);
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    EXPECT_EQ(current_tool_var, tt_kwicker);
    TDadezidanceList& list = *APIDadezidanceHolder->fDadezidanceList;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(GetDadezidanceCount(), 3);
    for (int32_t i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        TAPIKwickerEntryRec row;
        std::memset(&row, 0xAB, sizeof row);
        DadezidanceLine(&row, i);
        const TKwickerEntryRecHeld& b = list.Line(i)->fData.base;
        EXPECT_EQ(row.hit_characters, 3);
        EXPECT_EQ(row.byte_position, static_cast<int32_t>(b.byte_position));
        EXPECT_EQ(row.word_num, b.word_num);
        EXPECT_EQ(row.midpoint, b.midpoint);
        EXPECT_EQ(row.left_tag_distance, b.tag_context_distance_from_SW);
        EXPECT_EQ(row.filename_num_original, b.filename_num_original);
        EXPECT_EQ(row.sw_number, 0);
        EXPECT_EQ(row.percent_of_file, static_cast<int32_t>(std::nearbyint(b.percent_of_file)));
        EXPECT_EQ(row.has_percent, b.has_percent ? CV7_TRUE : CV7_FALSE);
        // Element 5 of the sort positions is the centre: the search word.
        EXPECT_EQ(row.sort_positions[5].length, 3);
        EXPECT_TRUE(AllZero(row.sort_positions[11]));
        EXPECT_EQ(row.extras.number[0], b.extras.number[0]);
        const std::u16string text(row.conc_line);
        EXPECT_EQ(text, list.Line(i)->LineText());
        EXPECT_EQ(text.substr(static_cast<size_t>(row.midpoint), 3), u"cat");
        EXPECT_EQ(row.padding1[0] | row.padding1[1] | row.padding2[0] | row.padding2[1], 0);
    }
    // The row is staged in the exchange record.
    TAPIKwickerEntryRec last;
    DadezidanceLine(&last, 2);
    EXPECT_EQ(std::memcmp(&last, &APIExchangeRec.conc_entry, sizeof last), 0);

    for (int32_t index : {-1, 3, 1000}) {
        SCOPED_TRACE(index);
        TAPIKwickerEntryRec row;
        std::memset(&row, 0xAB, sizeof row);
        DadezidanceLine(&row, index);
        EXPECT_TRUE(AllZero(row));
    }
    DadezidanceLine(nullptr, 0);  // nothing to fill, nothing raised
}

TEST_F(DadezidanceExports, LongLinesAreCutToTheRowWithoutSplittingAPair) {
    TConcSettingsRec32 s;
    GetConcSaveRec(s);
    s.characters_to_save_on_disk = 30000;
    SetConcSaveRec(s);
    // UTF-16 text: the search word, then enough surrogate pairs that one
    // would straddle the row's last unit (the row centred on the hit).
    std::u16string text = u"cat x ";
    for (int i = 0; i < 7000; ++i) text += u"\U0001D11E ";
    WriteFileBytes(PathOf("long.txt"), testing_support::MarkedUtf16Bytes(text, false));
    APIFilesToProcess[tt_kwicker] = std::make_unique<TCVFileDetails>(false, tt_kwicker);
    ASSERT_TRUE(APIFilesToProcess[tt_kwicker]->ToolAddAFile(NameOf("long.txt")));
    AddSearchWords({u"cat"});
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    ASSERT_GT(APIDadezidanceHolder->fDadezidanceList->Line(0)->LineText().size(), 10000u);
    TAPIKwickerEntryRec row;
    DadezidanceLine(&row, 0);
    const std::u16string got(row.conc_line);
    EXPECT_EQ(got.size(), 9999u);
    EXPECT_NE(got.back() & 0xFC00, 0xD800);
    const TDadezidanceEntry& line = *APIDadezidanceHolder->fDadezidanceList->Line(0);
    const int32_t from = line.fData.base.midpoint - row.midpoint;
    EXPECT_EQ(got, line.LineText().substr(static_cast<size_t>(from), got.size()));
    EXPECT_EQ(got.substr(static_cast<size_t>(row.midpoint), 3), u"cat");
}

// Whatever characters each line keeps, its row carries its hit, centred,
// with as much of each context as the row holds (a context that the line
// ends sooner leaves its room to the other), and the row's midpoint and sort
// positions name the characters of the row's text; a results file and the
// text export keep the whole lines.
TEST_F(DadezidanceExports, RowsCarryTheHitCentredWhateverTheLineLength) {
    // Distinct words of 7 characters; the hit near the start, in the
    // middle and near the end.
    std::string text;
    for (int w = 100000; w < 108600; ++w)
        text += (w == 100005 || w == 104300 || w == 108595 ? std::string("zebraword") : "w" + std::to_string(w)) + " ";
    AddTexts(tt_kwicker, {{"long.txt", text}});
    AddSearchWords({u"zebraword"});
    constexpr size_t kRoom = 10000;
    constexpr int32_t kHalf = (kRoom - 9) / 2;  // either context of a hit of 9 characters
    for (const int32_t chars : {100, 9999, 10000, 20000, 32767, 65535}) {
        SCOPED_TRACE(chars);
        TConcSettingsRec32 s;
        GetConcSaveRec(s);
        s.characters_to_save_on_disk = static_cast<uint16_t>(chars);
        SetConcSaveRec(s);
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        TDadezidanceList& list = *APIDadezidanceHolder->fDadezidanceList;
        ASSERT_EQ(list.Count(), 3);
        std::vector<std::u16string> lines;
        for (int32_t i = 0; i < list.Count(); ++i) {
            SCOPED_TRACE(i);
            const std::u16string line = list.Line(i)->LineText();
            lines.push_back(line);
            const int32_t midpoint = list.Line(i)->fData.base.midpoint;
            TAPIKwickerEntryRec row;
            DadezidanceLine(&row, i);
            const std::u16string got(row.conc_line);
            ASSERT_EQ(row.hit_characters, 9);
            ASSERT_EQ(got.substr(static_cast<size_t>(std::max(row.midpoint, 0)), 9), u"zebraword");
            const int32_t from = midpoint - row.midpoint;
            ASSERT_GE(from, 0);
            ASSERT_EQ(got, line.substr(static_cast<size_t>(from), kRoom));
            if (line.size() > kRoom) {
                EXPECT_EQ(got.size(), kRoom);
                // Each context as long as the room allows, or to the line's end.
                const int32_t right = static_cast<int32_t>(kRoom) - row.midpoint - 9;
                EXPECT_TRUE(row.midpoint >= kHalf || from == 0) << row.midpoint;
                EXPECT_TRUE(right >= kHalf || static_cast<size_t>(from) + kRoom == line.size()) << right;
            }
            EXPECT_EQ(row.sort_positions[5].start_position, 0);
            EXPECT_EQ(row.sort_positions[5].length, 9);
            for (const TAPISortInfoRec& p : row.sort_positions) {
                if (p.length == 0) continue;
                const int32_t at = row.midpoint + p.start_position;
                ASSERT_GE(at, 0);
                ASSERT_LE(static_cast<size_t>(at + p.length), got.size());
                EXPECT_EQ(got.substr(static_cast<size_t>(at), static_cast<size_t>(p.length)),
                          line.substr(static_cast<size_t>(midpoint + p.start_position), static_cast<size_t>(p.length)));
            }
        }
        // The text export holds each line whole; so does a results file.
        ASSERT_EQ(SaveDadezidance(NameOf("long_text.cnc").c_str(), CV7_TRUE), CV7_TRUE);
        const std::vector<uint8_t> exported = testing_support::ReadFileBytes(PathOf("long_text.txt"));
        std::u16string saved(exported.size() / 2, u'\0');
        std::memcpy(saved.data(), exported.data(), saved.size() * 2);
        for (const std::u16string& line : lines) {
            const size_t first = line.find_first_not_of(u' '), last = line.find_last_not_of(u' ');
            EXPECT_NE(saved.find(line.substr(first, last + 1 - first)), std::u16string::npos);
        }
        ASSERT_EQ(SaveDadezidance(NameOf("long.cnc").c_str(), CV7_FALSE), CV7_TRUE);
        ASSERT_TRUE(FreeDadezidanceHolder());
        ASSERT_TRUE(CreateDadezidanceHolder());
        ASSERT_TRUE(APIDadezidanceHolder->ReadWholeFromFile(NameOf("long.cnc"), tt_kwicker));
        ASSERT_EQ(APIDadezidanceHolder->fDadezidanceList->Count(), 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(APIDadezidanceHolder->fDadezidanceList->Line(i)->LineText(), lines[static_cast<size_t>(i)]);
    }
}

TEST_F(DadezidanceExports, CollocateRowsAndTheCountsTheyLeave) {
    AddCatTexts();
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    CopyFileNameToField(u"/kept.cnc", APIExchangeRec.conc_filename);
    TCollocateList& list = *APIDadezidanceHolder->fCollocateList;
    ASSERT_GT(list.Count(), 0);
    EXPECT_EQ(GetCollocateCount(), list.Count());
    for (int32_t i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        TAPICollocateEntryRec row;
        std::memset(&row, 0xAB, sizeof row);
        GetCollocateDetails(&row, i);
        TCollocateEntryRec32 rec;
        list.CollocateData(i, rec);
        EXPECT_EQ(std::u16string(row.w), list.GetCellString(i, 1));
        EXPECT_EQ(row.total, rec.main.total);
        EXPECT_EQ(row.total_left, rec.main.total_left);
        EXPECT_EQ(row.total_right, rec.main.total_right);
        EXPECT_EQ(row.most_frequent, rec.main.most_frequent);
        EXPECT_EQ(row.sw_number, rec.main.searchw_number);
        ASSERT_EQ(row.freqs_used, 5);  // horizons 2,2 and the centre
        EXPECT_EQ(std::vector<int32_t>(row.freqs, row.freqs + 5), rec.main.freqs);
        EXPECT_EQ(row.freqs[5], 0);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(row.association_values[k], rec.further_data.association_values[k]);
        EXPECT_EQ(row.padding[0] | row.padding[1], 0);
    }
    for (int32_t index : {-1, list.Count()}) {
        TAPICollocateEntryRec row;
        std::memset(&row, 0xAB, sizeof row);
        GetCollocateDetails(&row, index);
        EXPECT_TRUE(AllZero(row));
    }
    EXPECT_EQ(GetDadezidanceCount(), 3);
    EXPECT_EQ(GetCollocateCount(), list.Count());
    EXPECT_EQ(std::u16string(GetSavedDadezidanceFilename()), u"/kept.cnc");
}

TEST_F(DadezidanceExports, CountsSurviveTheFreeWhileTheRowsGoZero) {
    AddCatTexts();
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    const int32_t collocates = GetCollocateCount();
    ASSERT_GT(collocates, 0);
    EXPECT_EQ(FreeUpConc(), CV7_TRUE);
    EXPECT_EQ(APIDadezidanceHolder.get(), nullptr);
    EXPECT_EQ(GetDadezidanceCount(), 3);
    EXPECT_EQ(GetCollocateCount(), collocates);
    TAPIKwickerEntryRec line;
    std::memset(&line, 0xAB, sizeof line);
    DadezidanceLine(&line, 0);
    EXPECT_TRUE(AllZero(line));
    TAPICollocateEntryRec colloc;
    std::memset(&colloc, 0xAB, sizeof colloc);
    GetCollocateDetails(&colloc, 0);
    EXPECT_TRUE(AllZero(colloc));
    SetDadezidanceCount(7);
    EXPECT_EQ(GetDadezidanceCount(), 7);
    EXPECT_EQ(GetCollocateCount(), collocates);
    EXPECT_EQ(FreeUpConc(), CV7_TRUE);  // nothing left to free
}

// A caller's procedures may be gone when the library is unloaded (an
// interpreter's callbacks at its exit): the detach frees what is held
// without calling them.
TEST_F(DadezidanceExports, TheDetachFreesWithoutCallingTheCallersProcedures) {
    AddCatTexts();
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    ASSERT_NE(APIDadezidanceHolder.get(), nullptr);
    YieldCount yields;
    int shown = 0;
    SetProcessMessages(CountYield, &yields);
    SetProgressShowProc([](void* data, int32_t, int32_t, const char16_t*) { ++*static_cast<int*>(data); }, &shown);
    SetProgressBarPositionProc([](void* data, int32_t, uint8_t) { ++*static_cast<int*>(data); }, &shown);
    DLLDetachHandler(0);
    EXPECT_EQ(APIDadezidanceHolder.get(), nullptr);
    EXPECT_EQ(yields.calls, 0);
    EXPECT_EQ(shown, 0);
}

TEST_F(DadezidanceExports, NothingToDoWithoutTheDadezidancersTexts) {
    AddTexts(tt_wordlist, {{"a.txt", "the cat\r\n"}});
    AddSearchWords({u"cat"});
    SetDadezidanceCount(5);
    EXPECT_EQ(ComputeDadezidance(0, 0), CV7_FALSE);
    EXPECT_EQ(current_tool_var, tt_kwicker);
    EXPECT_EQ(GetDadezidanceCount(), 5);
    EXPECT_EQ(APIDadezidanceHolder.get(), nullptr);
}

TEST_F(DadezidanceExports, CompletionPostedToTheShellAfterASuccess) {
    constexpr HWND kShell = 0x5000;
    global_own_HWnd = 1;
    SetShellWnd(kShell);
    auto completions = [] {
        int n = 0;
        MSG m;
        while (PeekMessage(m, kShell, 0, 0, PM_REMOVE))
            n += m.message == 1025 && m.wParam == (561u | static_cast<WPARAM>(tt_kwicker) << 16);
        return n;
    };
    AddTexts(tt_wordlist, {{"w.txt", "the cat\r\n"}});
    AddSearchWords({u"cat"});
    EXPECT_EQ(ComputeDadezidance(0, 0), CV7_FALSE);
    EXPECT_EQ(completions(), 0);
    AddCatTexts();
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    EXPECT_EQ(completions(), 1);
    EXPECT_EQ(ComputeDadezidanceHits(NameOf("hits.txt").c_str(), 100, 1, CV7_TRUE), 3);
    EXPECT_EQ(completions(), 0);
}

TEST_F(DadezidanceExports, StopListWantedOnAFreshLibraryServesTheFirstRun) {
    WriteFileBytes(PathOf("stop.txt"), testing_support::MarkedUtf16Bytes(u"the\r\n", false));
    CV7CorvaneLemmatiser_finalization();
    CV7CorvaneLemmatiser_initialization();
    Global_stopLemmaMatchLoaded[as_stop] = false;
    SetLemmaMatchStopWanted(tt_kwicker, as_stop, true);
    SetLemmaMatchStopFilename(tt_kwicker, as_stop, NameOf("stop.txt"));
    TConcSettingsRec32 s;
    GetConcSaveRec(s);
    s.stoplist_on_sw_too = true;
    SetConcSaveRec(s);
    AddTexts(tt_kwicker, {{"t.txt", "the cat sat on mats.\r\n"}});
    AddSearchWords({u"cat", u"the"});
    std::vector<int32_t> counts;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        counts.push_back(GetDadezidanceCount());
    }
    // The "the" line goes with the stop list in both runs.
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(Global_stopLemmaMatchLoaded[as_stop]);
    Global_stopLemmaMatchLoaded[as_stop] = false;
    SetLemmaMatchStopWanted(tt_kwicker, as_stop, false);
}

// A row carries 51 positions: wider horizons give it those centred on the
// search word (moved inwards where one side is short), and the host is told.
TEST_F(DadezidanceExports, HorizonsWiderThanARowGiveItThePositionsAroundTheSearchWord) {
    struct Case {
        int16_t left, right;
        size_t positions, first;  // the span's and the row's first of them
        std::u16string told;      // empty: nothing
    } cases[] = {
        {50, 50, 101, 25,
         u"collocates: the horizons reach L50 to R50, 101 positions; a collocate row carries 51, L25 to R25 "
         u"(a saved dadezidance keeps them all)"},
        {50, 5, 56, 5,
         u"collocates: the horizons reach L50 to R5, 56 positions; a collocate row carries 51, L45 to R5 "
         u"(a saved dadezidance keeps them all)"},
        {3, 51, 55, 0,
         u"collocates: the horizons reach L3 to R51, 55 positions; a collocate row carries 51, L3 to R47 "
         u"(a saved dadezidance keeps them all)"},
        {25, 25, 51, 0, u""},
    };
    std::string text;
    for (int i = 0; i < 60; ++i) text += "left" + std::to_string(i) + " ";
    text += "cat";
    for (int i = 0; i < 60; ++i) text += " right" + std::to_string(i);
    AddTexts(tt_kwicker, {{"wide.txt", text + "\r\n"}});
    AddSearchWords({u"cat"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.right));
        TConcSettingsRec32 s;
        GetConcSaveRec(s);
        s.characters_to_save_on_disk = 2000;
        s.colloc_horizons = {c.left, c.right};
        SetConcSaveRec(s);
        testing_support::TShellWindowScope shell;
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        EXPECT_EQ(shell.Texts(kShellEventNotice),
                  c.told.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.told});
        TCollocateList& list = *APIDadezidanceHolder->fCollocateList;
        ASSERT_GT(list.Count(), 0);
        std::vector<std::u16string> first_and_last(2);
        for (int32_t i = 0; i < list.Count(); ++i) {
            TCollocateEntryRec32 rec;
            list.CollocateData(i, rec);
            ASSERT_EQ(rec.main.freqs.size(), c.positions);
            TAPICollocateEntryRec row;
            GetCollocateDetails(&row, i);
            const std::u16string word(row.w);
            SCOPED_TRACE(UTF8Encode(word));
            const size_t used = std::min<size_t>(c.positions, 51);
            ASSERT_EQ(row.freqs_used, static_cast<int32_t>(used));
            EXPECT_EQ(std::vector<int32_t>(row.freqs, row.freqs + used),
                      std::vector<int32_t>(rec.main.freqs.begin() + c.first, rec.main.freqs.begin() + c.first + used));
            EXPECT_EQ(word, list.GetCellString(i, 1));
            EXPECT_EQ(row.sw_number, rec.main.searchw_number);
            if (row.freqs[0] > 0) first_and_last[0] = word;
            if (row.freqs[used - 1] > 0) first_and_last[1] = word;
        }
        // Each word occurs once, so the row's ends name the words there.
        const auto word_at = [](int32_t position) {
            return position < 0 ? u"LEFT" + IntToStr(60 + position) : u"RIGHT" + IntToStr(position - 1);
        };
        const int32_t from = static_cast<int32_t>(c.first) - c.left;
        const int32_t to = from + static_cast<int32_t>(std::min<size_t>(c.positions, 51)) - 1;
        EXPECT_EQ(first_and_last, (std::vector<std::u16string>{word_at(from), word_at(to)}));
    }
}

TEST_F(DadezidanceExports, StopFromTheYieldProcedureThenACompleteRun) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 0; i < 6; ++i) texts.push_back({"t" + std::to_string(i) + ".txt", "one cat and another cat\r\n"});
    AddTexts(tt_kwicker, texts);
    AddSearchWords({u"cat"});
    // The counters outlive every run: the procedure stays registered.
    YieldCount full, stopping, again;
    SetProcessMessages(CountYield, &full);
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    ASSERT_EQ(GetDadezidanceCount(), 12);
    ASSERT_GT(full.calls, 4);
    // A stop half-way leaves fewer lines (or none); one at the very end
    // may come after the last line was found.
    struct Case {
        int k;
        bool cut_short;
    };
    for (const Case c : {Case{full.calls / 2, true}, Case{full.calls - 1, false}}) {
        SCOPED_TRACE(c.k);
        stopping = {0, c.k};
        SetProcessMessages(CountYield, &stopping);
        SetDadezidanceCount(-1);
        const cv7_wordbool ok = ComputeDadezidance(0, 0);
        if (ok == CV7_FALSE) {
            EXPECT_EQ(APIDadezidanceHolder.get(), nullptr);
            EXPECT_EQ(GetDadezidanceCount(), -1);
        } else if (c.cut_short) {
            EXPECT_LT(GetDadezidanceCount(), 12);
        } else {
            EXPECT_LE(GetDadezidanceCount(), 12);
        }
        again = {};
        SetProcessMessages(CountYield, &again);
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        EXPECT_EQ(GetDadezidanceCount(), 12);
        EXPECT_EQ(panic_mode, panic_no_panic);
    }
    SetProcessMessages(nullptr, nullptr);
}

TEST_F(DadezidanceExports, LinesThatWouldOutgrowTheMemoryLeftAreNotMadeAndThoseMadeStay) {
    AddThreeTextsOfManyThes();
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    const int32_t all = GetDadezidanceCount();
    ASSERT_EQ(all, 9000);

    struct TLimit {
        ~TLimit() { KwickerLinesMemoryLimit = 0; }
    } limit;
    // Room for a block of strings and a few hundred lines.
    KwickerLinesMemoryLimit = 64 * 1024 + 500 * KwickerLineBytes();
    testing_support::TShellWindowScope shell;
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    const int32_t made = GetDadezidanceCount();
    // The host is told that the lines are not all, and how many it has.
    EXPECT_EQ(MemoryNotices(shell),
              std::vector<std::u16string>{u"Not enough memory to run Dadezidance: " + IntToStr(made) +
                                          u" lines kept, the rest not made"});
    EXPECT_GT(made, 100);
    EXPECT_LT(made, 1000);
    TDadezidanceList& list = *APIDadezidanceHolder->fDadezidanceList;
    EXPECT_TRUE(list.memory_limit_reached);
    bool noted = false;
    for (int32_t i = 0; i < APIDadezidanceHolder->MainNotes().Count(); ++i)
        noted = noted || APIDadezidanceHolder->MainNotes()[i] == u"Not enough memory to run Dadezidance";
    EXPECT_TRUE(noted);
    // The lines made are whole, sorted and saved.
    for (int32_t i = 0; i < made; i += 37) {
        TAPIKwickerEntryRec row;
        DadezidanceLine(&row, i);
        EXPECT_EQ(std::u16string(row.conc_line), list.Line(i)->LineText());
        EXPECT_EQ(std::u16string(row.conc_line).substr(static_cast<size_t>(row.midpoint), 3), u"the");
    }
    EXPECT_GT(GetCollocateCount(), 0);
    EXPECT_EQ(SaveDadezidance(NameOf("kept.cnc").c_str(), CV7_FALSE), CV7_TRUE);

    KwickerLinesMemoryLimit = 0;
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    EXPECT_EQ(GetDadezidanceCount(), all);
}

// What the search keeps back scales with the least limit the process has
// (an eighth of it, at most 256 MB, at least room for its next lines): a
// group of 230 MB with 200 MB free, a machine of 1 GB with 200 MB
// available and an address space of 1 GB with 200 MB left make every line;
// a machine of 8 GB with 200 MB available and the group with 20 MB free end
// the search with its notice.
TEST_F(DadezidanceExports, TheSearchKeepsBackAShareOfTheMemoryItMayUse) {
    AddThreeTextsOfManyThes();
    TStepRoomReset reset;
    TReadingsReset readings_reset;
    constexpr uint64_t M = uint64_t{1} << 20;
    struct TCase {
        const char* what;
        TMemoryReadings readings;
        bool every_line;
    } cases[] = {
        {"a group of 230 MB with 200 MB free", {8192 * M, 230 * M, 30 * M, {}, {}, 8192 * M}, true},
        {"a machine of 1 GB with 200 MB available", {200 * M, {}, {}, {}, {}, 1024 * M}, true},
        {"an address space of 1 GB with 200 MB left", {8192 * M, {}, {}, 1024 * M, 824 * M, 8192 * M}, true},
        {"a machine of 8 GB with 200 MB available", {200 * M, {}, {}, {}, {}, 8192 * M}, false},
        {"a group of 230 MB with 20 MB free", {8192 * M, 230 * M, 210 * M, {}, {}, 8192 * M}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetMemoryReadingsForTests([&c] { return c.readings; });
        // The steps after the search are not asked about here.
        KwickerStepMemoryRoom = [](TKwickerStep) -> std::optional<uint64_t> { return std::nullopt; };
        testing_support::TShellWindowScope shell;
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        const int32_t made = GetDadezidanceCount();
        const std::vector<std::u16string> notices = MemoryNotices(shell);
        if (c.every_line) {
            EXPECT_EQ(made, 9000);
            EXPECT_TRUE(notices.empty());
        } else {
            EXPECT_GT(made, 0);
            EXPECT_LT(made, 9000);
            EXPECT_EQ(notices, std::vector<std::u16string>{u"Not enough memory to run Dadezidance: " + IntToStr(made) +
                                                           u" lines kept, the rest not made"});
        }
    }
}

// Memory refused during the search (here from within the reader's steps,
// where the yield procedure is called) ends it as the memory guard does.
TEST_F(DadezidanceExports, MemoryRefusedDuringTheSearchKeepsTheLinesMadeAndSaysSo) {
    AddThreeTextsOfManyThes();
    struct TRefusal {
        bool refused = false;
    } refusal;
    // Once the first text's lines are made, the next yield finds no memory.
    SetProcessMessages(
        [](void* data) {
            auto& r = *static_cast<TRefusal*>(data);
            if (!r.refused && APIDadezidanceHolder && APIDadezidanceHolder->fDadezidanceList->Count() >= 3000) {
                r.refused = true;
                throw std::bad_alloc();
            }
        },
        &refusal);
    testing_support::TShellWindowScope shell;
    const cv7_wordbool ok = ComputeDadezidance(0, 0);
    SetProcessMessages(nullptr, nullptr);
    std::vector<std::u16string> notices, failures;
    for (const auto& e : shell.Take()) {
        if (e.code == kShellEventMemoryShort) notices.push_back(e.text);
        if (e.code == kShellEventFailure) failures.push_back(e.text);
    }
    EXPECT_TRUE(failures.empty()) << UTF8Encode(failures.empty() ? u"" : failures[0]);
    ASSERT_TRUE(refusal.refused);
    ASSERT_EQ(ok, CV7_TRUE);
    const int32_t made = GetDadezidanceCount();
    EXPECT_GE(made, 3000);
    EXPECT_LT(made, 9000);
    EXPECT_TRUE(APIDadezidanceHolder->fDadezidanceList->memory_limit_reached);
    EXPECT_EQ(notices, std::vector<std::u16string>{u"Not enough memory to run Dadezidance: " + IntToStr(made) +
                                                   u" lines kept, the rest not made"});
    // The lines kept are whole.
    for (int32_t i = 0; i < made; i += 101) {
        TAPIKwickerEntryRec row;
        DadezidanceLine(&row, i);
        EXPECT_EQ(std::u16string(row.conc_line).substr(static_cast<size_t>(row.midpoint), 3), u"the");
    }
}

// A step after the search that the memory guard finds no room for is left
// out, named in a notice with the lines kept; every line stays, the other
// steps are made, and the dadezidance saves and reads back without the list
// left out.
TEST_F(DadezidanceExports, AStepAfterTheSearchThatTheGuardRefusesIsLeftOutAndNamed) {
    AddThreeVariedTexts();
    TStepRoomReset reset;
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    const int32_t all = GetDadezidanceCount();
    ASSERT_GT(all, 1000);
    const std::vector<int32_t> made = DerivedRows(*APIDadezidanceHolder.get());
    for (const int32_t rows : made) ASSERT_GT(rows, 0);
    const auto sorted = LinePlaces(*APIDadezidanceHolder->fDadezidanceList);
    auto found = sorted;
    std::sort(found.begin(), found.end());
    ASSERT_NE(sorted, found);  // the sort changes the order of the search

    struct TCase {
        TKwickerStep step;
        int list;  // its place in DerivedRows; -1 for the sort
        const char16_t* notice;
    };
    const TCase cases[] = {
        {TKwickerStep::collocates, 0, u"Not enough memory to make the collocates: %d lines kept, collocates not made"},
        {TKwickerStep::clusters, 1, u"Not enough memory to make the clusters: %d lines kept, clusters not made"},
        {TKwickerStep::patterns, 2, u"Not enough memory to make the patterns: %d lines kept, patterns not made"},
        {TKwickerStep::plots, 3, u"Not enough memory to make the plots: %d lines kept, plots not made"},
        {TKwickerStep::timeline, 4, u"Not enough memory to make the timeline: %d lines kept, timeline not made"},
        {TKwickerStep::sort, -1, u"Not enough memory to sort the lines: %d lines kept, not sorted"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(UTF8Encode(KwickerStepName(c.step)));
        KwickerStepMemoryRoom = [step = c.step](TKwickerStep asked) -> std::optional<uint64_t> {
            if (asked == step) return 0;
            return std::nullopt;
        };
        testing_support::TShellWindowScope shell;
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        KwickerStepMemoryRoom = nullptr;
        EXPECT_EQ(GetDadezidanceCount(), all);
        EXPECT_EQ(MemoryNotices(shell), std::vector<std::u16string>{Format(c.notice, {all})});
        T_WholeKwickerHolder& h = *APIDadezidanceHolder.get();
        EXPECT_TRUE(h.ShortOfMemory(c.step));
        EXPECT_FALSE(h.fDadezidanceList->memory_limit_reached);
        std::vector<int32_t> expected = made;
        if (c.list >= 0) expected[static_cast<size_t>(c.list)] = -1;
        EXPECT_EQ(DerivedRows(h), expected);
        if (c.list >= 0) {
            EXPECT_EQ(LinePlaces(*h.fDadezidanceList), sorted);
        } else {
            EXPECT_EQ(LinePlaces(*h.fDadezidanceList), found);  // in the order of the search
        }
        bool noted = false;
        for (int32_t i = 0; i < h.MainNotes().Count(); ++i)
            noted = noted || h.MainNotes()[i] == KwickerStepShortOfMemoryNote(c.step);
        EXPECT_TRUE(noted);
        // Saved, the list left out is not there when the file is read.
        ASSERT_EQ(SaveDadezidance(NameOf("short.cnc").c_str(), CV7_FALSE), CV7_TRUE);
        ASSERT_TRUE(FreeDadezidanceHolder());
        ASSERT_TRUE(CreateDadezidanceHolder());
        ASSERT_TRUE(APIDadezidanceHolder->ReadWholeFromFile(NameOf("short.cnc"), tt_kwicker));
        EXPECT_EQ(APIDadezidanceHolder->fDadezidanceList->Count(), all);
        EXPECT_EQ(DerivedRows(*APIDadezidanceHolder.get()), expected);
    }
    // Room again: every step is made.
    testing_support::TShellWindowScope shell;
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    EXPECT_TRUE(MemoryNotices(shell).empty());
    EXPECT_EQ(DerivedRows(*APIDadezidanceHolder.get()), made);
}

// The guard keeps back what the run's lines need, and a step asks for little
// more than it takes. Every heap block is counted from each look of the
// guard (as a step starts, and as the lists it makes grow) to the next, and
// from the last to the end of a text save and a results save: what is taken
// in between stays within what the look asked for and 2 MB (an eighth of
// what it keeps back besides), and what the look asked for within
// kAskedPerTaken times what is taken and 512 KB (the text numbers the
// collocates' next 4,096 lines may add, 352 KB at these horizons, which
// lines alike do not take). With the host's horizons (5,5) and lines of
// 3,000 characters, for runs of about 2,300 and 9,300 varied lines, whose
// lists grow with the lines, and of 40,000 lines alike, whose lists stay
// small while the sort, the plots and the removal of duplicates grow with
// the lines.
TEST_F(DadezidanceExports, TheGuardKeepsBackWhatTheRunsLinesNeed) {
    TStepRoomReset reset;
    struct TLookReset {
        ~TLookReset() { KwickerStepMemoryLook = nullptr; }
    } look_reset;
    struct TDuplicates {
        bool was = GetRemoveDuplicatesAutomatically(tt_kwicker);
        ~TDuplicates() { SetRemoveDuplicatesAutomatically(tt_kwicker, was); }
    } duplicates;
    TConcSettingsRec32 s;
    GetConcSaveRec(s);
    s.colloc_horizons = {5, 5};
    s.characters_to_save_on_disk = 3000;
    SetConcSaveRec(s);
    const uint64_t kept_back = MemoryKeptBackAfterTheSearch(CharactersToSaveOnDisk(s));
    constexpr int64_t kSpare = int64_t{2} << 20;
    constexpr int64_t kAskedPerTaken = 4;
    constexpr int64_t kSpeculative = int64_t{512} << 10;
    std::string alike;
    for (int i = 0; i < 20000; ++i) alike += "the cat and the dog ";
    const auto add_alike = [&] { AddTextsSeekingThe({{"alike.txt", alike}}, 1000000); };
    struct TRun {
        const char* what;
        std::function<void()> add;
        int32_t least_lines;  // made by the search (those alike: before their removal)
        bool remove_duplicates;
        bool saved_as_text;  // (the lines alike would make a text of 240 MB)
    };
    const TRun runs[] = {
        {"2,300 varied lines", [this] { AddTextsOfManyWords(1, 30000); }, 2000, false, true},
        {"9,300 varied lines", [this] { AddTextsOfManyWords(4, 30000); }, 9000, false, true},
        {"40,000 lines alike", add_alike, 40000, false, false},
        {"40,000 lines alike, duplicates removed", add_alike, 40000, true, false},
    };
    for (const TRun& run : runs) {
        SCOPED_TRACE(run.what);
        APIFilesToProcess[tt_kwicker].reset();
        run.add();
        SetRemoveDuplicatesAutomatically(tt_kwicker, run.remove_duplicates);
        struct TLook {
            TKwickerStep step;
            int64_t held;
            int64_t asked;
            int64_t taken = 0;
        };
        std::vector<TLook> looks;
        {
            testing_support::TCountedAllocations counted;
            const auto taken_since_the_last_look = [&] {
                if (!looks.empty()) looks.back().taken = counted.Peak() - looks.back().held;
            };
            KwickerStepMemoryLook = [&](TKwickerStep step, uint64_t wanted) {
                taken_since_the_last_look();
                looks.push_back({step, counted.Held(), static_cast<int64_t>(wanted - kept_back)});
                counted.ResetPeak();
            };
            testing_support::TShellWindowScope shell;
            EXPECT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
            if (run.saved_as_text) {
                EXPECT_EQ(SaveDadezidance(NameOf("run.txt").c_str(), CV7_TRUE), CV7_TRUE);
            }
            EXPECT_EQ(SaveDadezidance(NameOf("run.cnc").c_str(), CV7_FALSE), CV7_TRUE);
            taken_since_the_last_look();
            KwickerStepMemoryLook = nullptr;
            EXPECT_TRUE(MemoryNotices(shell).empty());
        }
        if (run.remove_duplicates) {
            EXPECT_LT(GetDadezidanceCount(), run.least_lines / 100);  // the lines alike removed
        } else {
            EXPECT_GE(GetDadezidanceCount(), run.least_lines);
        }
        for (const int32_t rows : DerivedRows(*APIDadezidanceHolder.get())) EXPECT_GT(rows, 0);
        ASSERT_FALSE(looks.empty());
        for (size_t k = 0; k < looks.size(); ++k) {
            const TLook& look = looks[k];
            const auto said = [&] {
                return testing::Message() << "look " << k << " of " << looks.size() << " ("
                                          << UTF8Encode(KwickerStepName(look.step)) << "): " << look.taken
                                          << " bytes taken, " << look.asked << " asked for";
            };
            EXPECT_LE(look.taken, look.asked + kSpare) << said();
            EXPECT_LE(look.asked, kAskedPerTaken * look.taken + kSpeculative) << said();
        }
    }
}

// What the guard wants left at a look is for what the step takes from then
// on: with little more left as it first looks than a run's steps take, and
// the room falling by what the steps hold (every heap block counted), every
// list is made and sorted, no step counting what those before it hold.
// Memory that falls below 16 MB after the first look refuses the steps.
TEST_F(DadezidanceExports, TheStepsOfARunShareWhatTheGuardKeepsBack) {
    TStepRoomReset reset;
    AddTextsOfManyWords(2, 30000);
    // The most the steps hold from the guard's first look on.
    int64_t most = 0;
    {
        std::optional<testing_support::TCountedAllocations> counted;
        KwickerStepMemoryRoom = [&](TKwickerStep) -> std::optional<uint64_t> {
            if (!counted) counted.emplace();
            return std::nullopt;
        };
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        KwickerStepMemoryRoom = nullptr;
        ASSERT_TRUE(counted.has_value());
        most = counted->Peak();
    }
    const int32_t lines = GetDadezidanceCount();
    const std::vector<int32_t> made = DerivedRows(*APIDadezidanceHolder.get());
    for (const int32_t rows : made) ASSERT_GT(rows, 0);
    TConcSettingsRec32 s;
    GetConcSaveRec(s);
    constexpr uint64_t M = uint64_t{1} << 20;
    const uint64_t first_room =
        MemoryKeptBackAfterTheSearch(CharactersToSaveOnDisk(s)) + static_cast<uint64_t>(most) + 2 * M;
    for (const bool falls_below_the_floor : {false, true}) {
        SCOPED_TRACE(falls_below_the_floor ? "falls below 16 MB" : "falls by what the steps take");
        std::optional<testing_support::TCountedAllocations> counted;
        KwickerStepMemoryRoom = [&](TKwickerStep) -> std::optional<uint64_t> {
            if (!counted) {
                counted.emplace();
                return first_room;
            }
            if (falls_below_the_floor) return 15 * M;
            return first_room - static_cast<uint64_t>(std::max<int64_t>(counted->Held(), 0));
        };
        testing_support::TShellWindowScope shell;
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        KwickerStepMemoryRoom = nullptr;
        EXPECT_EQ(GetDadezidanceCount(), lines);
        if (falls_below_the_floor) {
            EXPECT_EQ(DerivedRows(*APIDadezidanceHolder.get()), (std::vector<int32_t>{-1, -1, -1, -1, -1}));
            EXPECT_EQ(MemoryNotices(shell).size(), 6u);  // the five lists and the sort
        } else {
            EXPECT_GT(counted->Held(), int64_t{2 * M});  // the steps took more than was left to spare
            EXPECT_EQ(DerivedRows(*APIDadezidanceHolder.get()), made);
            EXPECT_TRUE(MemoryNotices(shell).empty());
        }
    }
}

// Each step is judged as it starts on what it takes for the run's lines
// (the lists that grow with what the lines hold ask again as they grow),
// beyond what the guard keeps back always (16 MB and a few whole lines of
// 3,000 characters). "the" in five King James Bibles (319,595 lines) under
// an address-space limit of 700,000 KB, and in 25 (1,597,975 lines) in a
// group of 2.5 GB, left the room of the first two rows as the steps began:
// every step starts. With less left, a step that takes more for these lines
// (the sort 128 bytes a line, a removal 384) is refused alone; with less
// than the guard keeps back always, every step is.
TEST_F(DadezidanceExports, EachStepIsJudgedOnWhatItTakesForTheRunsLines) {
    TStepRoomReset reset;
    constexpr uint64_t M = uint64_t{1} << 20;
    const std::vector<std::string> removals = {"stop-list lines", "duplicate lines"};
    std::vector<std::string> removals_and_sort = removals, every_step;
    removals_and_sort.push_back("lines");
    for (int32_t k = 0; k < kKwickerSteps; ++k)
        every_step.push_back(UTF8Encode(KwickerStepName(static_cast<TKwickerStep>(k))));
    struct TCase {
        const char* what;
        int64_t lines;
        uint64_t room;
        std::vector<std::string> refused;
    };
    const TCase cases[] = {
        {"5 Bibles under an address-space limit of 700,000 KB", 319595, 526360576, {}},
        {"25 Bibles in a group of 2.5 GB", 1597975, 2018148352, {}},
        {"25 Bibles with 200 MB left", 1597975, 200 * M, removals_and_sort},
        {"5 Bibles with 60 MB left", 319595, 60 * M, removals},
        {"5 Bibles with 15 MB left", 319595, 15 * M, every_step},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        KwickerStepMemoryRoom = [&c](TKwickerStep) -> std::optional<uint64_t> { return c.room; };
        std::vector<std::string> refused;
        for (int32_t k = 0; k < kKwickerSteps; ++k) {
            const auto step = static_cast<TKwickerStep>(k);
            const TKwickerStepRunning running(step, 3000);
            try {
                KwickerStepMemory(step, KwickerStepBytes(step, c.lines));
            } catch (const std::bad_alloc&) {
                refused.push_back(UTF8Encode(KwickerStepName(step)));
            }
        }
        EXPECT_EQ(refused, c.refused);
    }
}

// Memory refused by the system half-way through a derived list (here from
// the yield procedure, which the lists call line by line) leaves that list
// out in the same way.
TEST_F(DadezidanceExports, MemoryRefusedHalfWayThroughADerivedListLeavesItOut) {
    AddThreeVariedTexts();
    TStepRoomReset reset;
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    const int32_t all = GetDadezidanceCount();
    const std::vector<int32_t> made = DerivedRows(*APIDadezidanceHolder.get());
    struct TRefusal {
        TKwickerStep step;
        std::optional<TKwickerStep> running;  // the step the guard was last asked about
        int yields = 0;
        bool refused = false;
    };
    struct TCase {
        TKwickerStep step;
        int list;
    };
    for (const TCase c : {TCase{TKwickerStep::collocates, 0}, TCase{TKwickerStep::clusters, 1},
                          TCase{TKwickerStep::plots, 3}, TCase{TKwickerStep::timeline, 4}}) {
        SCOPED_TRACE(UTF8Encode(KwickerStepName(c.step)));
        TRefusal refusal{c.step, std::nullopt, 0, false};
        KwickerStepMemoryRoom = [&refusal](TKwickerStep asked) -> std::optional<uint64_t> {
            refusal.running = asked;
            return std::nullopt;
        };
        // The 50th yield within the step finds no memory.
        SetProcessMessages(
            [](void* data) {
                auto& r = *static_cast<TRefusal*>(data);
                if (r.refused || r.running != r.step || ++r.yields < 50) return;
                r.refused = true;
                throw std::bad_alloc();
            },
            &refusal);
        testing_support::TShellWindowScope shell;
        const cv7_wordbool ok = ComputeDadezidance(0, 0);
        SetProcessMessages(nullptr, nullptr);
        KwickerStepMemoryRoom = nullptr;
        ASSERT_TRUE(refusal.refused);
        ASSERT_EQ(ok, CV7_TRUE);
        EXPECT_EQ(GetDadezidanceCount(), all);
        EXPECT_EQ(MemoryNotices(shell), std::vector<std::u16string>{KwickerStepShortOfMemoryNotice(c.step, all)});
        std::vector<int32_t> expected = made;
        expected[static_cast<size_t>(c.list)] = -1;
        EXPECT_EQ(DerivedRows(*APIDadezidanceHolder.get()), expected);
        EXPECT_EQ(SaveDadezidance(NameOf("short.cnc").c_str(), CV7_FALSE), CV7_TRUE);
    }
}

// Duplicates that memory leaves no room to remove stay, and so do the lines.
TEST_F(DadezidanceExports, ARemovalOfDuplicatesThatTheGuardRefusesKeepsTheLines) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "the cat sat on the mat\r\n";
    AddTexts(tt_kwicker, {{"a.txt", text}, {"b.txt", text}});
    AddSearchWords({u"the"});
    struct TDuplicates {
        bool was = GetRemoveDuplicatesAutomatically(tt_kwicker);
        TDuplicates() { SetRemoveDuplicatesAutomatically(tt_kwicker, true); }
        ~TDuplicates() { SetRemoveDuplicatesAutomatically(tt_kwicker, was); }
    } duplicates;
    TStepRoomReset reset;
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    const int32_t removed = GetDadezidanceCount();
    KwickerStepMemoryRoom = [](TKwickerStep asked) -> std::optional<uint64_t> {
        if (asked == TKwickerStep::duplicates) return 0;
        return std::nullopt;
    };
    testing_support::TShellWindowScope shell;
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    const int32_t kept = GetDadezidanceCount();
    EXPECT_GT(kept, removed);
    EXPECT_EQ(MemoryNotices(shell),
              std::vector<std::u16string>{u"Not enough memory to remove the duplicate lines: " + IntToStr(kept) +
                                          u" lines kept, not all removed"});
    for (int32_t i = 0; i < kept; ++i) EXPECT_FALSE(APIDadezidanceHolder->fDadezidanceList->EntryIsDeleted(i));
}

TEST_F(DadezidanceExports, SavedAsResultsOrTextAndTheNameKept) {
    EXPECT_EQ(SaveDadezidance(NameOf("none.cnc").c_str(), CV7_FALSE), CV7_FALSE);
    EXPECT_EQ(std::u16string(GetSavedDadezidanceFilename()), u"");
    AddCatTexts();
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    EXPECT_EQ(SaveDadezidance(NameOf("out/cats.cnc").c_str(), CV7_FALSE), CV7_TRUE);
    EXPECT_TRUE(fs::exists(PathOf("out/cats.cnc")));
    EXPECT_EQ(std::u16string(GetSavedDadezidanceFilename()), NameOf("out/cats.cnc"));
    EXPECT_EQ(SaveDadezidance(NameOf("out/cats.cnc").c_str(), 0x10000 /* low bits 0: results file */), CV7_TRUE);
    EXPECT_EQ(SaveDadezidance(NameOf("text/cats.cnc").c_str(), CV7_TRUE), CV7_TRUE);
    EXPECT_TRUE(fs::exists(PathOf("text/cats.txt")));
    EXPECT_EQ(std::u16string(GetSavedDadezidanceFilename()), NameOf("text/cats.txt"));
    // Saving is not a computation: the counts stay.
    EXPECT_EQ(GetDadezidanceCount(), 3);
}

// A dadezidance saved as text is written a block of lines at a time: the
// save of four times the lines (of 3,000 characters each) holds no more
// memory, and the file is the lines the rows show, each followed by CR LF,
// after the mark FF FE.
TEST_F(DadezidanceExports, ATextSaveHoldsNoMoreMemoryForMoreLines) {
    AddThreeTextsOfManyThes();
    const auto save_as_text = [this](int32_t lines) {
        TConcSettingsRec32 s;
        GetConcSaveRec(s);
        s.entries_wanted_per_sw = lines;
        s.characters_to_save_on_disk = 3000;
        SetConcSaveRec(s);
        EXPECT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        EXPECT_EQ(GetDadezidanceCount(), lines);
        testing_support::TCountedAllocations counted;
        EXPECT_EQ(SaveDadezidance(NameOf("lines.txt").c_str(), CV7_TRUE), CV7_TRUE);
        return counted.Peak();
    };
    // The lines of the larger save come from two texts: a reader's buffer
    // more. (Held whole, the 4,500 lines more would take 27 MB.)
    const int64_t fewer = save_as_text(1500), more = save_as_text(6000);
    EXPECT_LT(more, fewer + 256 * 1024) << fewer << " bytes held for 1,500 lines, " << more << " for 6,000";
    EXPECT_LT(more, 1024 * 1024);

    const Bytes saved = ReadFileBytes(PathOf("lines.txt"));
    std::u16string expected = u"\xFEFF";
    TDadezidanceList& list = *APIDadezidanceHolder->fDadezidanceList;
    for (int32_t i = 1; i <= list.Count(); ++i) {
        drawgrid_data_rec cell;
        int32_t row = i;
        list.DrawgridDataRec(list.GridHeadings()->CurrentColumnNumber(1), row, cell, list.BaseGridKind);
        expected += cell.kwicker_text + u"\r\n";
    }
    ASSERT_GT(expected.size(), size_t{6000} * 2000);
    ASSERT_EQ(saved.size(), expected.size() * 2);
    EXPECT_EQ(std::memcmp(saved.data(), expected.data(), saved.size()), 0);
}

// A text save that finds too little memory left as it starts, or that
// memory is refused while it writes, writes nothing under its name (the
// earlier file stays, no temporary file is left) and says so as memory
// running short; rows without a line are left out.
TEST_F(DadezidanceExports, ATextSaveThatMemoryRefusesWritesNothingAndSaysSo) {
    AddCatTexts();
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    const Bytes earlier = Ascii("an earlier file\r\n");
    const std::u16string name = NameOf("out/lines.txt");
    const auto expect_refused = [&](const testing_support::TShellWindowScope& shell, cv7_wordbool saved) {
        EXPECT_EQ(saved, CV7_FALSE);
        EXPECT_EQ(shell.Take(), (std::vector<testing_support::TShellEvent>{
                                    {kShellEventMemoryShort, u"Not enough memory to save " + name + u": not saved"}}));
        EXPECT_EQ(ReadFileBytes(PathOf("out/lines.txt")), earlier);
        EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("out")), fs::directory_iterator()), 1);
    };
    fs::create_directories(PathOf("out"));
    WriteFileBytes(PathOf("out/lines.txt"), earlier);
    {
        SCOPED_TRACE("4 MB left as it starts");
        TReadingsReset readings_reset;
        SetMemoryReadingsForTests([] { return TMemoryReadings{uint64_t{4} << 20, {}, {}, {}, {}, {}}; });
        testing_support::TShellWindowScope shell;
        expect_refused(shell, SaveDadezidance(name.c_str(), CV7_TRUE));
        EXPECT_EQ(std::u16string(GetSavedDadezidanceFilename()), u"");
    }
    const auto lines = [](int32_t refused_at) {
        return [refused_at](int32_t i, std::u16string& block) {
            if (i == refused_at) throw std::bad_alloc();
            if (i % 2 == 1) return false;
            block += u"line " + IntToStr(i);
            return true;
        };
    };
    {
        SCOPED_TRACE("refused at the 5th line");
        testing_support::TShellWindowScope shell;
        expect_refused(shell, SavedLinesAsUTF16WithMark(8, lines(4), name) ? CV7_TRUE : CV7_FALSE);
    }
    testing_support::TShellWindowScope shell;
    ASSERT_TRUE(SavedLinesAsUTF16WithMark(8, lines(-1), name));
    EXPECT_TRUE(shell.Take().empty());
    const std::u16string text = u"\xFEFFline 0\r\nline 2\r\nline 4\r\nline 6\r\n";
    const Bytes saved = ReadFileBytes(PathOf("out/lines.txt"));
    ASSERT_EQ(saved.size(), text.size() * 2);
    EXPECT_EQ(std::memcmp(saved.data(), text.data(), saved.size()), 0);
}

void RecordShown(void* data, int32_t n, int32_t out_of, const char16_t* msg) {
    static_cast<std::vector<std::u16string>*>(data)->push_back(IntToStr(n) + u"/" + IntToStr(out_of) + u" " + msg);
}

TEST_F(DadezidanceExports, CollocatesOfAWholeWordListLeaveTheCountsAndDescribeTheLoadedList) {
    SaveCatWordList();
    APIExchangeRec.wordlist_count = 42;
    SetDadezidanceCount(9);

    TAPICollocatesResultRec result;
    std::memset(&result, 0xAB, sizeof result);
    ComputeAndSaveCollocatesForWholeWordList(&result, NameOf("out").c_str(), NameOf("missing.lst").c_str());
    EXPECT_TRUE(AllZero(result));
    EXPECT_EQ(APIWordlistHolder.get(), nullptr);
    EXPECT_EQ(APIDadezidanceHolder.get(), nullptr);

    std::vector<std::u16string> shown;
    SetProgressShowProc(RecordShown, &shown);
    ComputeAndSaveCollocatesForWholeWordList(&result, NameOf("out").c_str(), NameOf("w.lst").c_str());
    ASSERT_NE(APIWordlistHolder.get(), nullptr);
    ASSERT_NE(APIDadezidanceHolder.get(), nullptr);
    EXPECT_EQ(result.words_in_list, APIWordlistHolder->MainWordList()->Count());
    EXPECT_EQ(result.words_in_list, 5);
    EXPECT_GT(result.words_saved, 0);
    EXPECT_EQ(shown.size(), static_cast<size_t>(result.words_saved));
    EXPECT_TRUE(fs::exists(PathOf("out/CAT.txt")));
    // The count is the earlier one, while the rows are the loaded list's.
    EXPECT_EQ(GetWordlistCount(), 42);
    std::vector<std::u16string> rows;
    for (int32_t i = 0; i < 6; ++i) {
        TAPIWordListEntryRec row;
        GetWordListDetails(&row, i, CV7_FALSE);
        rows.push_back(std::u16string(row.word) + u" " + IntToStr(row.frequency));
    }
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"CAT 1", u"MAT 1", u"ON 1", u"SAT 1", u"THE 2", u" 0"}));
    EXPECT_EQ(GetDadezidanceCount(), 9);
    EXPECT_EQ(GetCollocateCount(), 0);
    ComputeAndSaveCollocatesForWholeWordList(nullptr, NameOf("out").c_str(), NameOf("w.lst").c_str());
}

// A word of a whole word list whose collocates memory refused, or whose
// lines memory cut short, gets no file and a notice naming it; the other
// words' files are written.
TEST_F(DadezidanceExports, CollocatesOfAWholeWordListShortOfMemoryNameTheWordLeftOut) {
    SaveCatWordList();
    TStepRoomReset reset;
    struct TLimit {
        ~TLimit() { KwickerLinesMemoryLimit = 0; }
    } limit;
    for (const bool lines_cut : {false, true}) {
        SCOPED_TRACE(lines_cut);
        fs::remove_all(PathOf("out"));
        if (lines_cut) {
            KwickerLinesMemoryLimit = 1;  // not one line
        } else {
            KwickerStepMemoryRoom = [](TKwickerStep asked) -> std::optional<uint64_t> {
                if (asked == TKwickerStep::collocates) return 0;
                return std::nullopt;
            };
        }
        testing_support::TShellWindowScope shell;
        TAPICollocatesResultRec result;
        ComputeAndSaveCollocatesForWholeWordList(&result, NameOf("out").c_str(), NameOf("w.lst").c_str());
        KwickerStepMemoryRoom = nullptr;
        KwickerLinesMemoryLimit = 0;
        EXPECT_EQ(result.words_saved, 0);
        EXPECT_FALSE(fs::exists(PathOf("out/CAT.txt")));
        std::vector<std::u16string> expected;
        for (const char16_t* word : {u"CAT", u"MAT", u"ON", u"SAT", u"THE"})
            expected.push_back(u"Not enough memory to make the collocates of " + std::u16string(word) +
                               u": no file written for it");
        EXPECT_EQ(MemoryNotices(shell), expected);
    }
}

// A word's file in the output folder that is a link to a text chosen for a
// tool (or another name of it) refuses the run before anything is written,
// naming the text, which stays as it was.
TEST_F(DadezidanceExports, CollocatesOfAWholeWordListNeverGoOverATextChosenThroughALink) {
    SaveCatWordList();
    const std::string kept = "a text of the user\r\n";
    struct TCase {
        tool_type tool;
        const char* word_file;
        bool hard_link;
    };
    const TCase cases[] = {{tt_kwicker, "CAT.txt", false}, {tt_wordlist, "MAT.txt", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.word_file);
        fs::remove_all(PathOf("out"));
        fs::create_directories(PathOf("out"));
        APIFilesToProcess[c.tool].reset();
        AddTexts(c.tool, {{"chosen.txt", kept}});
        const fs::path word_file = PathOf("out") / c.word_file;
        if (c.hard_link)
            fs::create_hard_link(PathOf("chosen.txt"), word_file);
        else
            fs::create_symlink(PathOf("chosen.txt"), word_file);
        testing_support::TShellWindowScope shell;
        TAPICollocatesResultRec result;
        std::memset(&result, 0xAB, sizeof result);
        ComputeAndSaveCollocatesForWholeWordList(&result, NameOf("out").c_str(), NameOf("w.lst").c_str());
        EXPECT_TRUE(AllZero(result));
        const std::u16string word = FromPath(word_file.stem());
        EXPECT_EQ(shell.Texts(kShellEventFailure),
                  std::vector<std::u16string>{u"not run: the collocates of " + word + u" would be written over " +
                                              NameOf("chosen.txt") + u", one of the texts to process"});
        EXPECT_EQ(testing_support::ReadFileBytes(PathOf("chosen.txt")), Ascii(kept));
        EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("out")), fs::directory_iterator()), 1);
        APIFilesToProcess[c.tool].reset();
        fs::remove_all(PathOf("out"));
        fs::remove(PathOf("chosen.txt"));
    }
}

// The output of the collocates of a whole word list is a folder of one file a
// word: a file there is refused before anything is read and kept as it was;
// a missing folder is made, and the host told so.
TEST_F(DadezidanceExports, CollocatesOfAWholeWordListGoIntoAFolderMadeWhenMissingNeverIntoAFile) {
    SaveCatWordList();
    const std::string kept = "a file of the user\r\n";
    WriteFileBytes(PathOf("file.txt"), Ascii(kept));
    {
        testing_support::TShellWindowScope shell;
        TAPICollocatesResultRec result;
        std::memset(&result, 0xAB, sizeof result);
        ComputeAndSaveCollocatesForWholeWordList(&result, NameOf("file.txt").c_str(), NameOf("w.lst").c_str());
        EXPECT_TRUE(AllZero(result));
        EXPECT_EQ(shell.Texts(kShellEventFailure),
                  std::vector<std::u16string>{u"not run: " + NameOf("file.txt") + u" is a file, not a folder"});
        EXPECT_EQ(APIWordlistHolder.get(), nullptr);  // the word list was not read
        EXPECT_EQ(testing_support::ReadFileBytes(PathOf("file.txt")), Ascii(kept));
    }
    {
        testing_support::TShellWindowScope shell;
        TAPICollocatesResultRec result;
        ComputeAndSaveCollocatesForWholeWordList(&result, NameOf("new/deeper").c_str(), NameOf("w.lst").c_str());
        std::vector<std::u16string> said;
        for (const auto& e : shell.Take())
            if (e.code == kShellEventNotice || e.code == kShellEventFailure) said.push_back(e.text);
        EXPECT_EQ(said, std::vector<std::u16string>{u"folder made: " + NameOf("new/deeper")});
        EXPECT_GT(result.words_saved, 0);
        EXPECT_TRUE(fs::exists(PathOf("new/deeper/CAT.txt")));
    }
}

// Context and exclusion words set up and added through the exports take
// effect within the default context horizons (5 words either side), in a
// dadezidance and a hits report alike; the settings have both tests off
// again after the run, which the dadezidance's own settings keep on.
TEST_F(DadezidanceExports, ContextAndExclusionWordsGivenThroughTheExportsTakeEffect) {
    // Each text's line told by a word of its own.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"a.txt", "a black cat and a dog\r\n"},
        {"b.txt", "a black cat alone here\r\n"},
        {"c.txt", "the dog saw one white cat\r\n"},
        {"d.txt", "one cat far far far far far far far dog\r\n"}};
    const char16_t* const own_words[] = {u"and", u"alone", u"white", u"far"};
    AddTexts(tt_kwicker, texts);
    AddSearchWords({u"cat"});
    constexpr int32_t kExclusion = 2, kContext = 3;
    const struct {
        std::vector<std::u16string> context, exclusion;
        std::u16string lines;  // the texts of the lines left, by their own words
    } cases[] = {
        {{}, {}, u"and alone white far "},
        {{u"dog"}, {}, u"and white "},
        {{}, {u"dog"}, u"alone far "},
        {{u"zzzq"}, {}, u""},
        {{}, {u"zzzq"}, u"and alone white far "},
        {{u"black"}, {u"dog"}, u"alone "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.context.size() << " context, " << c.exclusion.size() << " exclusion");
        for (const int32_t kind : {kExclusion, kContext}) {
            ASSERT_EQ(SetupSearchWords(kind), CV7_TRUE);
            ASSERT_EQ(ClearSearchWords(kind), CV7_TRUE);
            for (const std::u16string& w : kind == kContext ? c.context : c.exclusion)
                ASSERT_EQ(AddASearchWord(w.c_str(), kind), CV7_TRUE);
        }
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        std::u16string lines;
        for (const char16_t* own : own_words)
            for (int32_t i = 0; i < GetDadezidanceCount(); ++i) {
                TAPIKwickerEntryRec row;
                DadezidanceLine(&row, i);
                if (std::u16string_view(row.conc_line).find(own) != std::u16string_view::npos) lines += own + std::u16string(u" ");
            }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(static_cast<bool>(APIDadezidanceHolder->fSettings.with_context), !c.context.empty());
        EXPECT_EQ(static_cast<bool>(APIDadezidanceHolder->fSettings.with_exclusion), !c.exclusion.empty());
        TConcSettingsRec32 settings;
        GetConcSaveRec(settings);
        EXPECT_FALSE(settings.with_context);
        EXPECT_FALSE(settings.with_exclusion);

        const auto lines_left = static_cast<int32_t>(std::count(lines.begin(), lines.end(), u' '));
        EXPECT_EQ(ComputeDadezidanceHits(NameOf("hits.txt").c_str(), 100, 0, CV7_TRUE), lines_left);
        GetConcSaveRec(settings);
        EXPECT_FALSE(settings.with_context);
        EXPECT_FALSE(settings.with_exclusion);
    }
}

}  // namespace
}  // namespace cv
