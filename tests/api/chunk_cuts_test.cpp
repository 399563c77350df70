// Texts of more than one chunk whose first chunk ends where no line end or
// space is near: inside a run of words joined by punctuation, inside a tag.
// The word list, and the word number of a dadezidance line after the cut,
// are those of the whole text, in 8-bit, UTF-8 and UTF-16 texts. The texts
// are generated just over one chunk long, the place of the chunk's end
// chosen by the length of a first line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "api/cv7_api.h"
#include "corpus/input/FileBufHandler.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "tests/api/dadezidance_api_fixture.h"

namespace cv {
namespace {

enum class TEncoding { eight_bit, utf8, utf16 };

const char* Named(TEncoding e) {
    return e == TEncoding::eight_bit ? "8-bit" : e == TEncoding::utf8 ? "UTF-8" : "UTF-16";
}

// The text's bytes: 8-bit (Latin-1 units), UTF-8 without a mark, UTF-16
// little-endian with its mark.
std::string Encoded(const std::u16string& text, TEncoding e) {
    std::string out;
    if (e == TEncoding::eight_bit) {
        for (const char16_t c : text) out += static_cast<char>(c);
    } else if (e == TEncoding::utf8) {
        out = UTF8Encode(text);
    } else {
        out = "\xFF\xFE";
        for (const char16_t c : text) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
    }
    return out;
}

// Characters of the first chunk (its bytes less a UTF-16 mark).
int64_t FirstChunkCharacters(TEncoding e) {
    return e == TEncoding::utf16 ? (kTextChunkBytes - 2) / 2 : kTextChunkBytes;
}

std::u16string Repeated(std::u16string_view piece, int64_t times) {
    std::u16string out;
    out.reserve(static_cast<size_t>(piece.size() * times));
    for (int64_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct TCutCase {
    std::string name;
    TEncoding encoding;
    std::u16string text;
    std::vector<std::string> rows;  // the word list, in any order
    int32_t end_word;               // the word number of "end"
};

// A first line of `first` letters x, then `piece` repeated with no space or
// line end up to past the first chunk, then "end": the chunk ends at every
// place inside the piece as `first` grows.
TCutCase RunCase(TEncoding e, std::u16string_view piece, const std::string& word, int first) {
    const auto times = static_cast<int64_t>(FirstChunkCharacters(e) / piece.size() + 1000);
    TCutCase c;
    c.encoding = e;
    c.name = std::string(Named(e)) + " run of " + UTF8Encode(std::u16string(piece)) + " after " +
             std::to_string(first) + " letters";
    c.text = std::u16string(static_cast<size_t>(first), u'x') + u"\r\n" + Repeated(piece, times) + u"\r\nend\r\n";
    c.rows = {word + " " + std::to_string(times) + " 1", "END 1 1", std::string(static_cast<size_t>(first), 'X') + " 1 1"};
    // Words joined by punctuation are one word in the word numbers.
    c.end_word = 3;
    return c;
}

// "w " repeated, a tag that the first chunk's end would cut (at a line end
// or a space inside it), then a run after which the text ends.
TCutCase TagCase(TEncoding e, std::u16string_view tag, std::u16string_view after, int64_t after_times) {
    const int64_t ws = FirstChunkCharacters(e) / 2 - 576;
    TCutCase c;
    c.encoding = e;
    c.name = std::string(Named(e)) + " tag " + UTF8Encode(std::u16string(tag)) + " before a run of " +
             UTF8Encode(std::u16string(after));
    c.text = Repeated(u"w ", ws) + std::u16string(tag) + Repeated(after, after_times) + u"\r\nend\r\n";
    c.rows = {"W " + std::to_string(ws) + " 1", "Y " + std::to_string(after_times) + " 1", "END 1 1"};
    // "y " counts a word each, "y," runs one.
    c.end_word = static_cast<int32_t>(ws + (after == u"y " ? after_times : 1) + 1);
    return c;
}

// "<p>ab</p>" repeated with no space, the first chunk's end falling on the
// "p" of a "<p>" (where a cut by one character would fall).
TCutCase CutInsideATagCase(TEncoding e) {
    const int64_t chunk = FirstChunkCharacters(e);
    int first = 1;
    while ((chunk - 2 - (first + 2)) % 9 != 0) ++first;
    const int64_t times = chunk / 9 + 500;
    TCutCase c;
    c.encoding = e;
    c.name = std::string(Named(e)) + " run of <p>ab</p>";
    c.text = std::u16string(static_cast<size_t>(first), u'x') + u"\r\n" + Repeated(u"<p>ab</p>", times) + u"\r\nend\r\n";
    c.rows = {"AB " + std::to_string(times) + " 1", "END 1 1", std::string(static_cast<size_t>(first), 'X') + " 1 1"};
    // Markup taken out between two words parts them.
    c.end_word = static_cast<int32_t>(1 + times + 1);
    return c;
}

// A first line of one word: made of two-byte characters in UTF-8, so that
// the text is read as UTF-8.
std::u16string Lead(TEncoding e) { return e == TEncoding::utf8 ? u"\u00E9t\u00E9" : u"ete"; }
std::string LeadRow(TEncoding e) { return e == TEncoding::utf8 ? "\xC3\x89T\xC3\x89 1 1" : "ETE 1 1"; }
// Units of the first chunk (bytes in UTF-8) taken by the lead and its line end.
int64_t LeadUnits(TEncoding e) { return e == TEncoding::utf8 ? 7 : 5; }

// "w " repeated, then "x-ray--" 6000 times (42,000 characters without white
// space), the first chunk's end falling two characters into an "x-ray": the
// next chunk starts with the "x-ray" before it.
TCutCase XRayCase(TEncoding e) {
    const int64_t chunk = FirstChunkCharacters(e);
    int64_t ws = (chunk - 21000) / 2;
    while ((chunk - LeadUnits(e) - 2 * ws) % 7 != 2) ++ws;
    TCutCase c;
    c.encoding = e;
    c.name = std::string(Named(e)) + " run of x-ray--";
    c.text = Lead(e) + u"\r\n" + Repeated(u"w ", ws) + Repeated(u"x-ray--", 6000) + u"\r\nend\r\n";
    c.rows = {LeadRow(e), "W " + std::to_string(ws) + " 1", "X-RAY 6000 1", "END 1 1"};
    // Words joined by punctuation are one word in the word numbers.
    c.end_word = static_cast<int32_t>(1 + ws + 1 + 1);
    return c;
}

// A run of letters longer than a chunk after a line, alone or after "w "
// repeated up to near the first chunk's end (a chunk of the line end alone
// then lies before the run's first part).
TCutCase LongRunCase(TEncoding e, bool after_ws, const std::string& run_row) {
    const int64_t chunk = FirstChunkCharacters(e);
    const int64_t ws = after_ws ? (chunk - LeadUnits(e) - 2 - 24 - 126) / 2 : 0;
    const int64_t run = after_ws ? chunk + chunk / 20 : chunk + chunk / 2;
    TCutCase c;
    c.encoding = e;
    c.name = std::string(Named(e)) + " run of q" + (after_ws ? " after w" : "");
    c.text = Lead(e) + u"\r\n" + Repeated(u"w ", ws) + (after_ws ? u"\r\n" : u"") + u"the pivot starts a run\r\n" +
             Repeated(u"q", run) + u"\r\nend\r\n";
    c.rows = {LeadRow(e), "THE 1 1", "PIVOT 1 1", "STARTS 1 1", "A 1 1", "RUN 1 1", run_row, "END 1 1"};
    if (ws > 0) c.rows.push_back("W " + std::to_string(ws) + " 1");
    c.end_word = static_cast<int32_t>(1 + ws + 5 + 1 + 1);
    return c;
}

std::vector<TCutCase> Cases() {
    std::vector<TCutCase> cases;
    // In a word, after it before its comma, after the comma.
    for (int first = 1; first <= 3; ++first) cases.push_back(RunCase(TEncoding::eight_bit, u"ab,", "AB", first));
    for (int first = 1; first <= 5; ++first)
        cases.push_back(RunCase(TEncoding::utf8, u"D\u00C9J\u00C0VU,", "D\xC3\x89J\xC3\x80VU", first));
    for (int first = 1; first <= 3; ++first) cases.push_back(RunCase(TEncoding::utf16, u"ab,", "AB", first));
    for (const TEncoding e : {TEncoding::eight_bit, TEncoding::utf16}) {
        cases.push_back(TagCase(e, u"<s\nn=\"1\">", u"y ", 3000));
        cases.push_back(TagCase(e, u"<s n=\"1\">", u"y,", 6000));
        cases.push_back(CutInsideATagCase(e));
    }
    // A word longer than the maximum word length is kept as its first
    // characters and "+".
    wordlist_settings_rec settings;
    GetWordlistSettings(settings);
    const int max_length = settings.maximumWordLength;
    const std::string run_row = std::string(static_cast<size_t>(max_length - 1), 'Q') + "+ 1 1";
    for (const TEncoding e : {TEncoding::eight_bit, TEncoding::utf8, TEncoding::utf16}) {
        cases.push_back(XRayCase(e));
        for (const bool after_ws : {false, true}) cases.push_back(LongRunCase(e, after_ws, run_row));
    }
    return cases;
}

class ChunkCuts : public testing_support::DadezidanceApiTest {
protected:
    // Expects the text's word list to hold the rows (in any order), and
    // answers the dadezidance lines of "end" in it.
    TDadezidanceList& WordsAndLinesOfEnd(const std::string& bytes, std::vector<std::string> rows) {
        current_tool_var = tt_wordlist;
        APIFilesToProcess[tt_wordlist].reset();
        AddTexts(tt_wordlist, {{"cut.txt", bytes}});
        EXPECT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
        std::vector<std::string> got = testing_support::RowsOf(*APIWordlistHolder->fWLWords);
        std::sort(got.begin(), got.end());
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(got, rows);

        current_tool_var = tt_kwicker;
        APIFilesToProcess[tt_kwicker].reset();
        AddTexts(tt_kwicker, {{"cut.txt", bytes}});
        AddSearchWords({u"end"});
        EXPECT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        return *APIDadezidanceHolder->fDadezidanceList;
    }
};

TEST_F(ChunkCuts, WordsAndWordNumbersAreThoseOfTheWholeText) {
    for (const TCutCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Encoded(c.text, c.encoding);
        ASSERT_GT(static_cast<int64_t>(bytes.size()), kTextChunkBytes);
        TDadezidanceList& list = WordsAndLinesOfEnd(bytes, c.rows);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Line(0)->fData.base.word_num, c.end_word);
        const std::string before_end = Encoded(c.text.substr(0, c.text.rfind(u"end")), c.encoding);
        EXPECT_EQ(list.Line(0)->fData.base.byte_position, before_end.size());
    }
}

// Texts of more than three chunks of tags alone up to their last line
// (<pb/>, <td></td>, <a><b></b> repeated, and >< repeated and closed by a
// last >), read for a word list and for a dadezidance: the search for every
// cut of a reading (three at least) reads at most kReadsPerUnit units for
// each of the chunk's units, every loop of the search counting the units it
// reads (a search that walks the run of tags around each place it tries
// reads about as many for each unit as the chunk has units); the word list
// and the line of "end" are those of the text read whole (as a short text of
// the same tags is).
TEST_F(ChunkCuts, ChunksOfTagsAloneAreCutInLinearTime) {
    constexpr int64_t kReadsPerUnit = 8;
    struct TSoughtReset {
        ~TSoughtReset() { OnChunkCutSought = nullptr; }
    } sought_reset;
    struct TRow {
        std::string piece, last;
    };
    for (const TRow& row : {TRow{"<pb/>", ""}, TRow{"<td></td>", ""}, TRow{"<a><b></b>", ""}, TRow{"><", ">"}}) {
        SCOPED_TRACE(row.piece);
        std::string tags;
        while (static_cast<int64_t>(tags.size()) < 1000) tags += row.piece;
        const std::string tail = row.last + " zebra end\r\n";
        const int32_t due = WordsAndLinesOfEnd(tags + tail, {"ZEBRA 1 1", "END 1 1"}).Line(0)->fData.base.word_num;
        while (static_cast<int64_t>(tags.size()) < 3 * kTextChunkBytes + 1000) tags += row.piece;
        const std::string text = tags + tail;
        struct TSought {
            int64_t units, examined;
        };
        std::vector<TSought> cuts;
        OnChunkCutSought = [&cuts](int64_t units, int64_t examined) { cuts.push_back({units, examined}); };
        TDadezidanceList& list = WordsAndLinesOfEnd(text, {"ZEBRA 1 1", "END 1 1"});
        OnChunkCutSought = nullptr;
        EXPECT_GE(cuts.size(), 6u);
        for (const TSought& cut : cuts) {
            EXPECT_EQ(cut.units, kTextChunkBytes);
            EXPECT_LE(cut.examined, kReadsPerUnit * cut.units) << cut.units << " units";
        }
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Line(0)->fData.base.word_num, due);
        EXPECT_EQ(list.Line(0)->fData.base.byte_position, text.size() - 5);
    }
}

// Texts just over one chunk whose chunk's end falls inside a character the
// reader makes of several stored ones: a decomposed UTF-16 text read with
// "force precomposed characters", and an HTML text whose first chunk ends
// after the "&#" of an entity. The word list, and the word number, byte and
// percent of the line of "end", are the text's own.
TEST_F(ChunkCuts, CompositionsAndEntitiesOverAChunksEnd) {
    struct Case {
        std::string name;
        std::string bytes;
        bool precomposed;
        std::vector<std::string> rows;
        int32_t end_word;
        int64_t end_tail;  // bytes from "end" to the text's end
    };
    std::vector<Case> cases;
    {
        const int64_t times = 220000;
        const std::u16string text = Repeated(u"cafe\u0301 ", times) + u"end\r\n";
        cases.push_back({"decomposed UTF-16", Encoded(text, TEncoding::utf16), true,
                         {"CAF\xC3\x89 " + std::to_string(times) + " 1", "END 1 1"}, static_cast<int32_t>(times + 1), 10});
    }
    {
        // The piece starts at byte 6 + first + 2; the first chunk's bytes end
        // two bytes into a piece, after "&#".
        const std::u16string piece = u"&#233;&#233;golf,";
        int first = 1;
        while ((kTextChunkBytes - (6 + first + 2)) % static_cast<int64_t>(piece.size()) != 2) ++first;
        const int64_t times = kTextChunkBytes / static_cast<int64_t>(piece.size()) + 1000;
        const std::u16string text = u"<html>" + std::u16string(static_cast<size_t>(first), u'x') + u"\r\n" +
                                    Repeated(piece, times) + u"\r\nend\r\n";
        cases.push_back({"HTML entity", Encoded(text, TEncoding::eight_bit), false,
                         {"\xC3\x89\xC3\x89GOLF " + std::to_string(times) + " 1", "END 1 1",
                          std::string(static_cast<size_t>(first), 'X') + " 1 1"},
                         3, 5});  // words joined by punctuation are one word in the word numbers
    }
    struct Restore {
        textsett_rec32 saved;
        Restore() { GetTextSettings(saved); }
        ~Restore() { SetTextSettings(saved); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(static_cast<int64_t>(c.bytes.size()), kTextChunkBytes);
        textsett_rec32 text = restore.saved;
        text.RequirePrecomposedCharacters = c.precomposed;
        SetTextSettings(text);
        TDadezidanceList& list = WordsAndLinesOfEnd(c.bytes, c.rows);
        EXPECT_EQ(list.Count(), 1);
        if (list.Count() < 1) continue;
        const TKwickerEntryRec& line = list.Line(0)->fData;
        const auto end_byte = static_cast<uint32_t>(static_cast<int64_t>(c.bytes.size()) - c.end_tail);
        EXPECT_EQ(line.base.word_num, c.end_word);
        EXPECT_EQ(line.base.byte_position, end_byte);
        EXPECT_FLOAT_EQ(line.base.percent_of_file, static_cast<float>(end_byte * 100.0 / c.bytes.size()));
    }
}

// Through the library's own list of texts (which always carries a list of
// jump-to positions, empty here): a search word of two words over a cut, the
// gap between hits over a cut, and the context of a line before a run of
// word characters longer than a chunk, as the text read whole gives them.
TEST_F(ChunkCuts, HitsOverACutThroughTheLibrarysListOfTexts) {
    struct Case {
        std::string name;
        std::string text;
        std::u16string word;
        int32_t gap;
        std::vector<int32_t> word_nums;  // of the lines, in text order
        std::u16string after_hit;        // a line's text just after the last hit
    };
    std::string phrase;
    for (int i = 0; i < 1048000; ++i) phrase += "w ";
    phrase += "alpha\r\nbeta ";
    for (int i = 0; i < 1070; ++i) phrase += "y ";
    phrase += "\r\nalpha\r\nbeta end\r\n";
    // The first chunk ends at the last line end, so the third cat, 14 words
    // after the first, opens the second chunk.
    std::string gap;
    for (int i = 0; i < 1047000; ++i) gap += "w ";
    gap += "cat x cat\r\n";
    for (int i = 0; i < 10; ++i) gap += "y ";
    gap += "\r\nx cat ";
    while (gap.size() < static_cast<size_t>(kTextChunkBytes) + 1000) gap += "y ";
    gap += "end";
    const std::string run = "the pivot starts a run\r\n" + std::string(3000000, 'q') + "\r\nend\r\n";
    const Case cases[] = {
        {"two words over a cut", phrase, u"alpha beta", -1, {1048001, 1049073}, u""},
        {"the gap over a cut", gap, u"cat", 20, {1047001}, u""},
        {"a line before a run longer than a chunk", run, u"run", -1, {5}, u" qqqq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(static_cast<int64_t>(c.text.size()), kTextChunkBytes);
        TConcSettingsRec32 conc;
        GetConcSaveRec(conc);
        conc.avoid_hits_within_X_words = c.gap;
        conc.characters_to_save_on_disk = 80;
        SetConcSaveRec(conc);
        current_tool_var = tt_kwicker;
        APIFilesToProcess[tt_kwicker].reset();
        AddTexts(tt_kwicker, {{"cut.txt", c.text}});
        AddSearchWords({c.word});
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        TDadezidanceList& list = *APIDadezidanceHolder->fDadezidanceList;
        std::vector<int32_t> word_nums;
        for (int32_t i = 0; i < list.Count(); ++i) word_nums.push_back(list.Line(i)->fData.base.word_num);
        std::sort(word_nums.begin(), word_nums.end());
        EXPECT_EQ(word_nums, c.word_nums);
        if (!c.after_hit.empty() && list.Count() > 0) {
            const TDadezidanceEntry* line = list.Line(0);
            const std::u16string text = line->LineText();
            EXPECT_NE(text.find(c.word + c.after_hit), std::u16string::npos) << UTF8Encode(text);
        }
    }
}

}  // namespace
}  // namespace cv
