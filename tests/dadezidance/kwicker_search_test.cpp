// The search of one text: lines round each hit in 8-bit, UTF-8 and UTF-16
// texts, limits, the gap rule, close hits across search words, unit ends,
// the user hook, the one-line re-read, texts too large for a line, context
// and exclusion words, tag positions and tag context, jump-to positions.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <compare>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "dadezidance/kwicker_base2_positions.h"
#include "tests/dadezidance/kwicker_search_fixture.h"

namespace cv {
namespace {

using namespace testing_support;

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

TEST_F(KwickerSearch, BlanksAndControlsCompactInsideTheWindow) {
    // Each line is the 20 units round the hit with runs of blanks and
    // control characters made one space, filled out with spaces; the
    // midpoint follows the hit when units before it go.
    struct Case {
        std::string text;
        std::u16string line;
        int16_t midpoint;
    };
    const Case cases[] = {
        {"xx a\t\t b  the c  d\r\n\r\n e f g h i", u"xx a b the c d      ", 7},
        {" the cat  sat", u"         the cat s  ", 9},
        {"one two three four the\r\n\r\n\r\nfive six seven eight", u"hree four the f     ", 10},
        {"abcdefghij the", u"bcdefghij the", 10},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SearchRun r = Search(Write("c" + std::to_string(n++) + ".txt", c.text), {u"the"});
        ASSERT_TRUE(r.read);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0].text, c.line);
        EXPECT_EQ(r.lines[0].midpoint, c.midpoint);
    }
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

// A text in one encoding with the source byte of each of its characters.
struct EncodedText {
    std::string bytes;
    std::vector<size_t> at;
};

enum class Encoding { cp1252, utf8, utf8_marked, utf16_marked };

EncodedText Encode(const std::u16string& text, Encoding e) {
    EncodedText out;
    if (e == Encoding::utf8_marked) out.bytes = "\xEF\xBB\xBF";
    if (e == Encoding::utf16_marked) out.bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        out.at.push_back(out.bytes.size());
        if (e == Encoding::utf16_marked) {
            out.bytes += static_cast<char>(c & 0xFF);
            out.bytes += static_cast<char>(c >> 8);
        } else if (e == Encoding::cp1252 || c < 0x80) {
            out.bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            out.bytes += static_cast<char>(0xC0 | (c >> 6));
            out.bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out.bytes += static_cast<char>(0xE0 | (c >> 12));
            out.bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out.bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A phrase's hit covers its words as the line shows them, the white space
// between them made one blank, so that the word after it stays whole; so
// does a hit whose open end reaches on over a word.
TEST_F(KwickerSearch, PhraseHitsCoverTheirWordsAsTheLineShowsThem) {
    settings.characters_to_save_on_disk = 40;
    const std::u16string separators[] = {u" ", u"\r\n", u"   ", u"\t", u" \r\n\t ", u"\r\n\r\n"};
    std::u16string text = u"caf\u00E9 one";
    for (const std::u16string& sep : separators) text += u" zax" + sep + u"zex end two\r\nzaxes" + sep + u"zex end\r\n";
    for (const Encoding e : {Encoding::cp1252, Encoding::utf8, Encoding::utf16_marked}) {
        SCOPED_TRACE(e == Encoding::cp1252 ? "8-bit" : e == Encoding::utf8 ? "UTF-8" : "UTF-16");
        const auto p = Write("phrase.txt", Encode(text, e).bytes);
        for (const std::u16string word : {u"zax zex", u"zax* zex"}) {
            SCOPED_TRACE(UTF8Encode(word));
            const SearchRun r = Search(p, {word});
            ASSERT_EQ(r.lines.size(), std::size(separators) * (word == u"zax zex" ? 1 : 2));
            for (const Line& l : r.lines) {
                SCOPED_TRACE(UTF8Encode(l.text));
                const auto mid = static_cast<size_t>(l.midpoint);
                const std::u16string hit = l.text.substr(mid, static_cast<size_t>(l.hit_characters));
                EXPECT_TRUE(hit == u"zax zex" || hit == u"zaxes zex");
                EXPECT_EQ(l.text.substr(mid + hit.size(), 5), u" end ");
            }
        }
    }
}

TEST_F(KwickerSearch, PercentOfFileIsTheHitsPlaceInEveryEncodingAndChunking) {
    // Hits about 10 %, 59 % and 95 % into texts read whole and in chunks;
    // an 8-bit text is read as it is or decoded to UTF-16 (must use Unicode).
    struct Case {
        const char* name;
        Encoding encoding;
        int64_t chunk_bytes;
        int tokens;
        bool decoded;
    };
    const Case cases[] = {
        {"cp1252.txt", Encoding::cp1252, 0, 60, false},
        {"cp1252_decoded.txt", Encoding::cp1252, 0, 60, true},
        {"utf8.txt", Encoding::utf8, 0, 60, false},
        {"utf8_marked.txt", Encoding::utf8_marked, 0, 60, false},
        {"utf16.txt", Encoding::utf16_marked, 0, 60, false},
        {"cp1252_chunks.txt", Encoding::cp1252, 1024, 600, false},
        {"cp1252_decoded_chunks.txt", Encoding::cp1252, 1024, 600, true},
        {"utf8_chunks.txt", Encoding::utf8, 1024, 600, false},
        {"utf16_chunks.txt", Encoding::utf16_marked, 1024, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int hits[] = {c.tokens / 10, c.tokens * 59 / 100, c.tokens * 95 / 100};
        std::u16string text;
        std::vector<size_t> hit_chars;
        for (int t = 0; t < c.tokens; ++t) {
            if (std::find(std::begin(hits), std::end(hits), t) != std::end(hits)) {
                hit_chars.push_back(text.size());
                text += u"cat ";
            }
            text += u"caf\u00E9 dog ";
        }
        const EncodedText file = Encode(text, c.encoding);
        chunk_bytes = c.chunk_bytes;
        TTestSearchHolder holder(false);
        holder.link.SetTextSettingsMustUseUnicode(c.decoded);
        const SearchRun r = Search(Write(c.name, file.bytes), {u"cat"}, 1, &holder);
        ASSERT_EQ(r.lines.size(), std::size(hits));
        for (size_t i = 0; i < r.lines.size(); ++i) {
            const double truth = file.at[hit_chars[i]] * 100.0 / file.bytes.size();
            EXPECT_NEAR(r.lines[i].percent, truth, 1.0) << i;
            EXPECT_LE(r.lines[i].percent, 100.0f) << i;
        }
    }
}

// The percent of a hit is its own first byte (marks counted) * 100 / the
// text's size, however unevenly multi-byte characters are spread over the
// chunk, in chunk 0 and in later chunks (texts over 2 MB).
TEST_F(KwickerSearch, PercentOfFileIsMeasuredFromTheHitsOwnByte) {
    struct Case {
        const char* name;
        Encoding encoding;
        int ws;  // "w " before the first hit
    };
    const Case cases[] = {
        {"utf8_marked.txt", Encoding::utf8_marked, 500000},
        {"utf8.txt", Encoding::utf8, 500000},
        {"utf8_marked_chunk1.txt", Encoding::utf8_marked, 1100000},
        {"cp1252_chunk1.txt", Encoding::cp1252, 1100000},
        {"utf16.txt", Encoding::utf16_marked, 1000},
        {"utf16_chunk1.txt", Encoding::utf16_marked, 600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text;
        for (int i = 0; i < c.ws; ++i) text += u"w ";
        const size_t node = text.size();
        text += u"node here\r\n";
        for (int i = 0; i < 166000; ++i) text += u"\u00E9\u00E9 ";
        const size_t end = text.size() + 2;
        text += u"\r\nend\r\n";
        const EncodedText file = Encode(text, c.encoding);
        const SearchRun r = Search(Write(c.name, file.bytes), {u"node", u"end"}, 2);
        ASSERT_EQ(r.lines.size(), 2u);
        const size_t at[] = {file.at[node], file.at[end]};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(r.lines[i].byte_position, at[i]) << i;
            EXPECT_FLOAT_EQ(r.lines[i].percent, static_cast<float>(at[i] * 100.0 / file.bytes.size())) << i;
        }
    }
}

// A text read precomposed, holding a word in both forms, the decomposed one
// at the text's start: search, context and exclusion words typed in either
// form, in either case, find each of its places, in UTF-16 and UTF-8, read
// whole and in chunks cut inside and after the words.
TEST_F(KwickerSearch, WordsTypedInEitherFormFindATextReadPrecomposed) {
    const std::u16string text = u"cafe\u0301 noir, un caf\u00E9 blanc.\r\n";
    settings.characters_to_save_on_disk = 40;
    settings.context_horizons = {2, 2};
    precomposed = true;
    struct Case {
        const char* name;
        std::vector<std::u16string> words;
        std::vector<std::u16string> context, exclusion;
        std::vector<int32_t> word_nums;  // of the lines kept
    };
    const Case cases[] = {
        {"composed", {u"caf\u00E9"}, {}, {}, {1, 4}},
        {"decomposed", {u"cafe\u0301"}, {}, {}, {1, 4}},
        {"decomposed, upper case", {u"CAFE\u0301"}, {}, {}, {1, 4}},
        {"decomposed context word", {u"noir", u"blanc"}, {u"cafe\u0301"}, {}, {2, 5}},
        {"decomposed exclusion word", {u"noir", u"blanc"}, {}, {u"CAFE\u0301"}, {}},
    };
    for (const Encoding e : {Encoding::utf16_marked, Encoding::utf8}) {
        const auto p = Write("forms.txt", Encode(text, e).bytes);
        for (const int64_t bytes : {int64_t{0}, int64_t{5}, int64_t{8}, int64_t{13}}) {
            chunk_bytes = bytes;
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << (e == Encoding::utf8 ? "UTF-8 " : "UTF-16 ") << bytes << " "
                                                << c.name);
                settings.with_context = !c.context.empty();
                settings.with_exclusion = !c.exclusion.empty();
                WindowWords window;
                window.context = c.context;
                window.exclusion = c.exclusion;
                const SearchRun r = Search(p, c.words, 1, nullptr, nullptr, window);
                std::vector<int32_t> word_nums;
                for (const Line& l : r.lines) word_nums.push_back(l.word_num);
                std::sort(word_nums.begin(), word_nums.end());
                EXPECT_EQ(word_nums, c.word_nums);
                if (c.context.empty() && c.exclusion.empty()) {
                    for (const Line& l : r.lines) EXPECT_EQ(l.hit_characters, 4);
                }
            }
        }
    }
}

// An HTML text whose marks are entities (decimal, or hexadecimal after a
// small or a capital X): read precomposed, each mark is
// composed with the letter before it as a typed one is, so that a word typed
// in either form finds it at the word's byte; read as it is, a word with a
// decomposed mark finds the entities and the precomposed one the character's
// entity. In 8-bit, UTF-8 and UTF-16, read whole and in chunks cut at every
// place in the entities' words.
TEST_F(KwickerSearch, MarksThatEntitiesGiveAreComposedAsTypedOnes) {
    const std::u16string text =
        u"<html>\r\ncafe&#769; noir, caf&#233; blanc, cafe&#x301; vert, caf&#XE9; bleu, cafe&#X301; gris\r\n";
    const size_t decimal = text.find(u"cafe&#769;"), character = text.find(u"caf&#233;"),
                 hexadecimal = text.find(u"cafe&#x301;"), capital_character = text.find(u"caf&#XE9;"),
                 capital_hexadecimal = text.find(u"cafe&#X301;");
    struct Case {
        bool precomposed;
        std::u16string word;
        std::vector<size_t> found;  // units of the text where the lines' hits start
    };
    const Case cases[] = {
        {true, u"caf\u00E9", {decimal, character, hexadecimal, capital_character, capital_hexadecimal}},
        {true, u"cafe\u0301", {decimal, character, hexadecimal, capital_character, capital_hexadecimal}},
        {false, u"caf\u00E9", {character, capital_character}},
        {false, u"cafe\u0301", {decimal, hexadecimal, capital_hexadecimal}},
    };
    for (const Encoding e : {Encoding::cp1252, Encoding::utf8_marked, Encoding::utf16_marked}) {
        const EncodedText file = Encode(text, e);
        const auto p = Write("entities.htm", file.bytes);
        std::vector<int64_t> sizes = {0};
        const auto last = static_cast<int64_t>(file.at[capital_hexadecimal + 12]);
        for (int64_t bytes = 24; bytes <= last; ++bytes) sizes.push_back(bytes);
        for (const Case& c : cases) {
            std::vector<size_t> want;
            for (const size_t unit : c.found) want.push_back(file.at[unit]);
            precomposed = c.precomposed;
            for (const int64_t bytes : sizes) {
                SCOPED_TRACE(testing::Message()
                             << (e == Encoding::cp1252 ? "8-bit " : e == Encoding::utf8_marked ? "UTF-8 " : "UTF-16 ")
                             << bytes << (c.precomposed ? " precomposed " : " ") << UTF8Encode(c.word));
                chunk_bytes = bytes;
                const SearchRun r = Search(p, {c.word});
                std::vector<size_t> got;
                for (const Line& l : r.lines) got.push_back(l.byte_position);
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, want);
            }
        }
    }
}

// A decomposed UTF-16 or UTF-8 text read precomposed: each hit after the
// composed pairs has its own byte and percent and one line, and the composed
// word is found at each of its places, read whole and in chunks that end at
// every place in the repeated piece.
TEST_F(KwickerSearch, HitsAfterComposedPairsKeepTheirBytesAndPercents) {
    std::u16string text;
    for (int i = 0; i < 60; ++i) text += u"cafe\u0301 ";
    const size_t node = text.size();
    text += u"node here\r\n";
    for (int i = 0; i < 60; ++i) text += u"A\u030A\u1100\u1161 ";
    const size_t end = text.size();
    text += u"end\r\n";
    precomposed = true;
    for (const Encoding e : {Encoding::utf16_marked, Encoding::utf8, Encoding::utf8_marked}) {
        SCOPED_TRACE(e == Encoding::utf16_marked ? "UTF-16" : e == Encoding::utf8 ? "UTF-8" : "UTF-8 marked");
        const EncodedText file = Encode(text, e);
        const auto p = Write("composed.txt", file.bytes);
        const size_t at[] = {file.at[node], file.at[end]};
        std::vector<int64_t> sizes = {0};
        for (int64_t bytes = 100; bytes <= 112; ++bytes) sizes.push_back(bytes);
        for (const int64_t bytes : sizes) {
            SCOPED_TRACE(bytes);
            chunk_bytes = bytes;
            const SearchRun r = Search(p, {u"node", u"end"}, 2);
            ASSERT_EQ(r.lines.size(), 2u);
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_EQ(r.lines[i].byte_position, at[i]) << i;
                EXPECT_FLOAT_EQ(r.lines[i].percent, static_cast<float>(at[i] * 100.0 / file.bytes.size())) << i;
                EXPECT_EQ(r.lines[i].word_num, i == 0 ? 61 : 123) << i;
            }
            // The composed word is found at each of its places.
            const SearchRun cafe = Search(p, {u"caf\u00E9"}, 1);
            ASSERT_EQ(cafe.lines.size(), 60u);
            for (size_t i = 0; i < cafe.lines.size(); ++i) {
                const size_t byte = file.at[6 * i];
                EXPECT_EQ(cafe.lines[i].byte_position, byte) << i;
                EXPECT_FLOAT_EQ(cafe.lines[i].percent, static_cast<float>(byte * 100.0 / file.bytes.size())) << i;
                EXPECT_EQ(cafe.lines[i].hit_characters, 4) << i;
            }
        }
    }
}

// A combining mark after a tag that is taken out, a mark that composes with
// nothing there, is found at its own byte, read precomposed or not, in UTF-8
// and UTF-16.
TEST_F(KwickerSearch, AMarkAfterAnIgnoredTagIsFoundAtItsOwnByte) {
    const struct {
        const char* name;
        std::u16string text;
        Encoding encoding;
    } cases[] = {
        {"UTF-8, after <b>", u"a\u0301 <b>\u0301 zebra\r\n", Encoding::utf8},
        {"UTF-8, between <i> and </i>", u"cafe\u0301 <i>\u0301</i> zebra\r\n", Encoding::utf8},
        {"UTF-16, after <b>", u"a\u0301 <b>\u0301 zebra\r\n", Encoding::utf16_marked},
    };
    TIgnore_tag_type tags{};
    tags.units[0] = u'<';
    tags.units[6] = u'>';
    for (const auto& c : cases) {
        const EncodedText file = Encode(c.text, c.encoding);
        const auto p = Write("marks.txt", file.bytes);
        const size_t mark = c.text.find(u">\u0301") + 1;
        for (const bool composed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (composed ? ", precomposed" : ""));
            precomposed = composed;
            TTestSearchHolder holder(false);
            holder.link.settings.ignore_tags = tags;
            const SearchRun r = Search(p, {u"\u0301"}, 1, &holder);
            ASSERT_FALSE(r.lines.empty());
            EXPECT_EQ(r.lines.back().byte_position, file.at[mark]);
        }
    }
}

// A line's text and word positions (every span the settings reach), its
// place and its word number.
using EdgeLine = std::tuple<std::u16string, int32_t, uint32_t, int32_t, std::vector<std::tuple<int, int, int>>>;

std::vector<EdgeLine> LinesWithPositions(TDadezidanceList& list) {
    std::vector<EdgeLine> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TDadezidanceEntry* e = list.Line(i);
        const TKwickerEntryRec& r = e->fData;
        std::vector<std::tuple<int, int, int>> spans;
        const auto add = [&](const TSortInfoRec& s) { spans.emplace_back(s.start_position, s.coll_length, s.barrier); };
        for (int32_t s = TFixedSortSpanRange_Low; s <= TFixedSortSpanRange_High; ++s) add(FixedSortPosition(r.base, s));
        for (const TSortInfoRecList* l : {r.LeftCollocs(), r.RightCollocs()})
            for (int32_t k = 0; l && k < l->Count(); ++k) add(l->GetSortInfo(k));
        out.emplace_back(e->LineText(), r.base.midpoint, r.base.byte_position, r.base.word_num, std::move(spans));
    }
    return out;
}

// Lines whose text runs over the end of a 2 MB chunk ("node", "here") or
// back over its start ("cut") are those of the same text read as one chunk:
// text, midpoint and the words at every position, in 8-bit, UTF-8 and UTF-16.
TEST_F(KwickerSearch, LinesAtAChunkEdgeAreThoseOfTheTextReadWhole) {
    settings.characters_to_save_on_disk = 80;
    settings.colloc_horizons = {8, 8};
    const Encoding encodings[] = {Encoding::cp1252, Encoding::utf8, Encoding::utf16_marked};
    for (const Encoding e : encodings) {
        SCOPED_TRACE(e == Encoding::cp1252 ? "8-bit" : e == Encoding::utf8 ? "UTF-8" : "UTF-16");
        // The hits lie within 400 bytes before and after 2 MB.
        const int ws = (2096800 - (e == Encoding::utf16_marked ? 1048400 : 0)) / 2;
        std::u16string text = u"caf\u00E9 ";
        for (int i = 0; i < ws; ++i) text += u"w ";
        text += u"\r\nthe node ends here\r\n";
        for (int i = 0; i < 30; ++i) text += u"after the cut come these words ";
        text += u"\r\nend\r\n";
        const auto p = Write("edge.txt", Encode(text, e).bytes);
        std::vector<EdgeLine> runs[2];
        for (const int64_t bytes : {int64_t{0}, int64_t{16} << 20}) {
            chunk_bytes = bytes;
            TTestSearchHolder holder(false);
            const SearchRun r = Search(p, {u"node", u"here", u"cut"}, 3, &holder);
            ASSERT_TRUE(r.read);
            runs[bytes == 0 ? 0 : 1] = LinesWithPositions(*holder.list);
        }
        ASSERT_EQ(runs[0].size(), 32u);
        EXPECT_NE(std::get<0>(runs[1][0]).find(u"node ends here after the cut"), std::u16string::npos);
        for (size_t i = 0; i < runs[0].size(); ++i) {
            EXPECT_EQ(std::get<0>(runs[0][i]), std::get<0>(runs[1][i])) << i;
            EXPECT_EQ(runs[0][i], runs[1][i]) << i;
        }
    }
}

// A line as the tests of chunk edges compare it: its place, word number,
// text, midpoint, hit, percent, the words at every span and its context
// words.
struct EdgeLineFull {
    uint32_t byte_position;
    int32_t word_num;
    int32_t sw;
    std::u16string text;
    int32_t midpoint;
    int32_t hit_characters;
    float percent;
    std::vector<std::tuple<int, int, int>> spans;
    std::vector<std::pair<int, int>> context;
    auto operator<=>(const EdgeLineFull&) const = default;
};

// The lines of the list in text order (lines of several search words come
// in search-word order within each chunk).
std::vector<EdgeLineFull> LinesInTextOrder(TDadezidanceList& list) {
    std::vector<EdgeLineFull> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TDadezidanceEntry* e = list.Line(i);
        const TKwickerEntryRec& r = e->fData;
        EdgeLineFull l{r.base.byte_position, r.base.word_num,         r.base.sw_number,
                       e->LineText(),         r.base.midpoint,         r.base.hit_characters,
                       r.base.percent_of_file, {},                      {}};
        const auto add = [&](const TSortInfoRec& s) { l.spans.emplace_back(s.start_position, s.coll_length, s.barrier); };
        for (int32_t s = TFixedSortSpanRange_Low; s <= TFixedSortSpanRange_High; ++s) add(FixedSortPosition(r.base, s));
        for (const TSortInfoRecList* c : {r.LeftCollocs(), r.RightCollocs()})
            for (int32_t k = 0; c && k < c->Count(); ++k) add(c->GetSortInfo(k));
        for (int32_t k = 0; r.ContextWords() && k < r.ContextWords()->Count(); ++k) {
            const TSortInfoRec c = r.ContextWords()->GetSortInfo(k);
            l.context.emplace_back(c.start_position, c.coll_length);
        }
        out.push_back(std::move(l));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Texts whose first chunk ends inside what a line or a search needs, read
// in chunks and read whole (one chunk).
class KwickerChunkEdges : public KwickerSearch {
protected:
    static constexpr size_t kAnyCount = SIZE_MAX;
    // chunk: source bytes of a chunk; 0: the reader's own (2 MB). spans: the
    // lines' spans and context words are compared too (not where a sentence
    // end found before a cut, which the text read whole does not find, bounds
    // them).
    void ExpectSameAsWhole(const std::string& bytes, const std::vector<std::u16string>& words, int64_t chunk,
                           size_t lines, const WindowWords& window = {}, TTextTagHandler* tags = nullptr,
                           bool spans = true) {
        const auto p = Write("edge.txt", bytes);
        std::vector<EdgeLineFull> runs[2];
        for (int k = 0; k < 2; ++k) {
            // Read whole: one chunk one byte longer than the text.
            chunk_bytes = k == 0 ? static_cast<int64_t>(bytes.size()) + 1 : chunk;
            TTestSearchHolder holder(false);
            holder.link.settings.ignore_tags = ignore_tags;
            const SearchRun r =
                Search(p, words, static_cast<int32_t>(words.size()), &holder, tags, window);
            ASSERT_TRUE(r.read);
            runs[k] = LinesInTextOrder(*holder.list);
        }
        chunk_bytes = 0;
        if (lines != kAnyCount) {
            EXPECT_EQ(runs[0].size(), lines);
        }
        ASSERT_EQ(runs[1].size(), runs[0].size());
        for (size_t i = 0; i < runs[0].size(); ++i) {
            EXPECT_EQ(UTF8Encode(runs[1][i].text), UTF8Encode(runs[0][i].text)) << i;
            EXPECT_EQ(runs[1][i].word_num, runs[0][i].word_num) << i;
            EXPECT_EQ(runs[1][i].byte_position, runs[0][i].byte_position) << i;
            if (spans) {
                EXPECT_TRUE(runs[1][i] == runs[0][i]) << i;
            }
        }
    }

    TIgnore_tag_type ignore_tags{};  // of the texts read
};

struct EdgeCase {
    const char* name;
    Encoding encoding;
    int64_t chunk;  // source bytes of a chunk
};

// Small chunks in each encoding, and the reader's own chunk of an 8-bit text.
const EdgeCase kEdgeCases[] = {
    {"8-bit", Encoding::cp1252, 4096},
    {"UTF-8", Encoding::utf8, 4096},
    {"UTF-16", Encoding::utf16_marked, 4096},
    {"8-bit, 2 MB", Encoding::cp1252, 0},
};

// A text whose first chunk ends right after `before` and a carriage return:
// "café ", words w, `before`, CR LF, `after`, a run of y past the chunk's
// end, then `tail` and "end" on lines of their own. `extra` blanks go
// before the words w.
std::string TextCutAfter(const EdgeCase& c, const std::u16string& before, const std::u16string& after,
                         const std::u16string& tail = u"", int extra = 0) {
    const int64_t bytes = c.chunk > 0 ? c.chunk : kTextChunkBytes;
    const int64_t units = c.encoding == Encoding::utf16_marked ? (bytes - 2) / 2 : bytes;
    const int64_t ws = (units - 300 - static_cast<int64_t>(before.size())) / 2;
    std::u16string text = u"caf\u00E9 " + std::u16string(static_cast<size_t>(extra), u' ');
    for (int64_t i = 0; i < ws; ++i) text += u"w ";
    text += before + u"\r\n" + after;
    for (int i = 0; i < 300; ++i) text += u" y";
    text += u"\r\n" + tail + u"\r\nend\r\n";
    return Encode(text, c.encoding).bytes;
}

// A search word of several words whose words lie on both sides of the
// cut is found as in the text read whole, with its line, word number, byte
// and percent; so is one at the text's start and one after the cut.
TEST_F(KwickerChunkEdges, SearchWordsOverACutAreFound) {
    settings.characters_to_save_on_disk = 80;
    settings.colloc_horizons = {8, 8};
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsWhole(TextCutAfter(c, u"alpha", u"beta", u"alpha\r\nbeta end"), {u"alpha beta"}, c.chunk, 2);
        // Blanks folded in the line, in a hit over the cut.
        ExpectSameAsWhole(TextCutAfter(c, u"alpha  ", u"  beta", u"alpha\r\nbeta end"), {u"alpha beta"}, c.chunk, 2);
        // Two words after the cut; the search word starting at the text's start.
        std::string start = Encode(u"alpha beta ", c.encoding).bytes;
        std::string rest = TextCutAfter(c, u"x alpha", u"gamma beta", u"alpha\r\nbeta end");
        if (c.encoding == Encoding::utf16_marked) rest.erase(0, 2);
        ExpectSameAsWhole(start + rest, {u"alpha gamma beta", u"alpha beta"}, c.chunk, 3);
    }
    // The text of the report: the cut falls at the line end inside the first
    // "alpha beta".
    std::string text;
    for (int i = 0; i < 1048000; ++i) text += "w ";
    text += "alpha\r\nbeta ";
    for (int i = 0; i < 1070; ++i) text += "y ";
    text += "\r\nalpha\r\nbeta end\r\n";
    ASSERT_EQ(text.size(), 2098171u);
    ExpectSameAsWhole(text, {u"alpha beta"}, 0, 2);
}

// The gap between lines of one search word, and between lines of a search
// word and an earlier one, counts over a cut as in the text read whole.
TEST_F(KwickerChunkEdges, TheGapBetweenHitsHoldsOverACut) {
    settings.avoid_hits_within_X_words = 3;
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        // A hit more than half a line before the cut, and cats two and four
        // words after it: the first cat is within the gap of the hit before
        // the cut; the second of the first when that was a line, even one
        // removed as close to x.
        ExpectSameAsWhole(TextCutAfter(c, u"cat abcdefghijklmn", u"cat y cat"), {u"cat"}, c.chunk, 2);
        ExpectSameAsWhole(TextCutAfter(c, u"x abcdefghijklmn", u"cat y cat"), {u"x", u"cat"}, c.chunk, 1);
    }
    // The text of the report: the third cat, 14 words after the first,
    // opens the second chunk.
    settings.avoid_hits_within_X_words = 20;
    std::string text;
    for (int i = 0; i < 1047000; ++i) text += "w ";
    text += "cat x cat\r\n";
    for (int i = 0; i < 10; ++i) text += "y ";
    text += "\r\nx cat ";
    while (text.size() < static_cast<size_t>(kTextChunkBytes) + 1000) text += "y ";
    text += "end";
    ExpectSameAsWhole(text, {u"cat"}, 0, 1);
    // Two search words' hits in one counted word, "x]aaaaa", placed so that
    // half a line before the cut falls between them (and round that): x, the
    // later search word, goes as in the text read whole.
    settings.characters_to_save_on_disk = 80;
    settings.avoid_hits_within_X_words = 2;
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        for (int blanks = 30; blanks <= 37; ++blanks) {
            SCOPED_TRACE(blanks);
            const std::u16string before = u"x]aaaaa" + std::u16string(static_cast<size_t>(blanks), u' ') + u"w";
            ExpectSameAsWhole(TextCutAfter(c, before, u"y"), {u"aaaaa", u"x"}, c.chunk, 1);
        }
    }
}

// One-line texts without white space, tags to ignore "<" to ">": the first
// chunk ends at every unit (every byte in UTF-8) of a piece repeated past
// it, and later chunks elsewhere in it. The words after tag text that a cut
// may follow are counted as in the text read whole: punctuation after tags
// that follow punctuation, tags that follow a punctuation mark and precede
// another, a format character between a tag and a word.
TEST_F(KwickerChunkEdges, WordNumbersAfterACutBeforeTagText) {
    ignore_tags.units[0] = u'<';
    ignore_tags.units[6] = u'>';
    const Encoding encodings[] = {Encoding::cp1252, Encoding::utf8, Encoding::utf16_marked};
    // Units of the first chunk of a text that starts with "é".
    const auto chunk_units = [](Encoding e) { return e == Encoding::utf16_marked ? 2047 : e == Encoding::utf8 ? 4095 : 4096; };
    // Places of a piece: its units, or its bytes in UTF-8.
    const auto places = [](Encoding e, const std::u16string& piece) {
        return e == Encoding::utf8 ? Encode(piece, e).bytes.size() : piece.size();
    };
    const auto repeated = [](const std::u16string& piece, int n) {
        std::u16string out;
        for (int i = 0; i < n; ++i) out += piece;
        return out;
    };
    for (const Encoding e : encodings) {
        SCOPED_TRACE(e == Encoding::cp1252 ? "8-bit" : e == Encoding::utf8 ? "UTF-8" : "UTF-16");
        // Word 1 is the lead, cat words 2 .. 201, end word 202.
        const std::u16string xml = u"<w>cat</w><c>.</c><c>\"</c>";
        for (size_t first = 1; first <= places(e, xml); ++first) {
            SCOPED_TRACE(first);
            const std::u16string text = u"\u00e9" + std::u16string(first, u'x') + repeated(xml, 200) + u"\r\nend\r\n";
            ExpectSameAsWhole(Encode(text, e).bytes, {u"end"}, 4096, 1);
        }
        // Empty tags "<>" from a full stop on past the first chunk's end:
        // "end" is word 2.
        for (int first = 1; first <= 2; ++first) {
            SCOPED_TRACE(first);
            const std::u16string text = u"\u00e9" + std::u16string(static_cast<size_t>(chunk_units(e) - 800 + first), u'x') +
                                        u"." + repeated(u"><", 800) + u".\r\nend\r\n";
            ExpectSameAsWhole(Encode(text, e).bytes, {u"end"}, 4096, 1);
        }
        // "ab" after a tag and a format character is a word of its own.
        for (const char16_t format : {u'\u00ad', u'\u200b', u'\u200d', u'\u2060', u'\ufeff'}) {
            if (e == Encoding::cp1252 && format != u'\u00ad') continue;
            const std::u16string piece = u"ab<p>" + std::u16string(1, format);
            for (size_t first = 1; first <= places(e, piece); ++first) {
                SCOPED_TRACE(testing::Message() << std::hex << int(format) << std::dec << " after " << first);
                const std::u16string text = u"\u00e9" + std::u16string(first, u'x') + repeated(piece, 1000) + u"\r\nend\r\n";
                ExpectSameAsWhole(Encode(text, e).bytes, {u"end"}, 4096, 1);
            }
        }
    }
}

// Context words, exclusion words and the user hook judge a line just before
// a cut on its whole line, as in the text read whole.
TEST_F(KwickerChunkEdges, LinesBeforeACutAreJudgedWhole) {
    settings.characters_to_save_on_disk = 60;
    settings.context_horizons = {0, 3};
    WindowWords context;
    context.context = {u"zebra"};
    WindowWords exclusion;
    exclusion.exclusion = {u"zebra"};
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        settings.with_context = true;
        ExpectSameAsWhole(TextCutAfter(c, u"node", u"zebra"), {u"node"}, c.chunk, 1, context);
        settings.with_context = false;
        settings.with_exclusion = true;
        ExpectSameAsWhole(TextCutAfter(c, u"node", u"zebra"), {u"node"}, c.chunk, 0, exclusion);
        settings.with_exclusion = false;
    }
    SetUseUserFilter(true, tt_kwicker);
    SetUserDLLFileName(kHookLibrary);
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        // The hook keeps a line at an even byte unless it holds "boom"; one
        // blank more puts the line at an odd byte in an 8-bit text.
        for (int extra = 0; extra < 2; ++extra) {
            ExpectSameAsWhole(TextCutAfter(c, u"node", u"boom", u"", extra), {u"node"}, c.chunk, 0);
            ExpectSameAsWhole(TextCutAfter(c, u"node", u"bom", u"", extra), {u"node"}, c.chunk, kAnyCount);
        }
    }
}

// A line before a run of word characters longer than a chunk gets its
// context from the run, however short the chunks between.
// A line just before a cut whose hit an index names (jump-to positions: the
// hit does not wait for the next chunk) is made again from the units over
// the cut: its hit, blanks folded, and its words are those of the text read
// whole.
TEST_F(KwickerChunkEdges, LinesMadeAgainOverACutKeepTheirHit) {
    settings.characters_to_save_on_disk = 80;
    settings.colloc_horizons = {8, 8};
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = TextCutAfter(c, u"x alpha \t  beta", u"y");
        const std::string hit = Encode(u"alpha", c.encoding).bytes;
        const auto p = Write("edge.txt", bytes);
        std::vector<EdgeLineFull> runs[2];
        for (int k = 0; k < 2; ++k) {
            TCVLongintList jumps;  // a reading takes its positions
            jumps.AddOne(static_cast<int32_t>(bytes.find(hit)));
            TChosenFileDetailsFullRec file = FileOf(p);
            file.basics.jump_to = &jumps;
            chunk_bytes = k == 0 ? int64_t{64} << 20 : c.chunk;
            TTestSearchHolder holder(false);
            const SearchRun r = Search(p, {u"alpha beta"}, 1, &holder, nullptr, {}, &file);
            Global_LowestJumpTo = 0;
            ASSERT_TRUE(r.read);
            runs[k] = LinesInTextOrder(*holder.list);
        }
        chunk_bytes = 0;
        ASSERT_EQ(runs[0].size(), 1u);
        ASSERT_EQ(runs[1].size(), 1u);
        const EdgeLineFull& l = runs[1][0];
        EXPECT_EQ(UTF8Encode(l.text.substr(static_cast<size_t>(l.midpoint), static_cast<size_t>(l.hit_characters))),
                  "alpha beta");
        EXPECT_TRUE(runs[1][0] == runs[0][0]);
    }
}

// Lines before a run of units longer than a chunk, and the word after the
// run, are those of the text read whole. A run of stops (or of another
// sentence end) from a line's start that reaches more than the units the
// reader looks on past a cut is counted as the one word it is where the
// reader, looking on, finds no sentence end: with sentence ends found, the
// word after it keeps its number. So does a word glued to a run of quotes
// and brackets over a cut after a full stop glued to a word, which the
// reader finds to end a sentence.
TEST_F(KwickerChunkEdges, LinesBeforeARunLongerThanAChunkReachIntoIt) {
    settings.characters_to_save_on_disk = 80;
    settings.colloc_horizons = {8, 8};
    struct Case {
        const char* name;
        Encoding encoding;
        int64_t chunk;
        int64_t ws;  // "w " before the line
        int64_t qs;  // pieces of the run
        const char16_t* piece = u"q";
        bool stops = false;  // sentence ends found by the reader
        bool glued = false;  // the run glued to the line's full stop, a word glued to it
    };
    const Case cases[] = {
        {"8-bit, at the text's start", Encoding::cp1252, 0, 0, 3000000},
        {"8-bit, after a chunk of one character", Encoding::cp1252, 0, 1048500, 2200000},
        {"UTF-16, at the text's start", Encoding::utf16_marked, 4096, 0, 3000},
        {"UTF-8, after a chunk of one character", Encoding::utf8, 4096, 1900, 6000},
        {"8-bit, stops past the cut, sentence ends found", Encoding::cp1252, 0, 0, 2200000, u".", true},
        {"UTF-16, question marks past the cut, sentence ends found", Encoding::utf16_marked, 4096, 0, 30000, u"?",
         true},
        {"UTF-8, stops and quotes past the cut, sentence ends found", Encoding::utf8, 4096, 1900, 12000, u".\"",
         true},
        {"8-bit, quotes and brackets after a stop glued to a word, past the cut", Encoding::cp1252, 0, 0, 1100000,
         u"\")", true, true},
        {"UTF-16, quotes after a stop glued to a word, past the cut", Encoding::utf16_marked, 4096, 0, 30000, u"\"",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = c.encoding == Encoding::utf8 ? u"caf\u00E9 " : u"";
        for (int64_t i = 0; i < c.ws; ++i) text += u"w ";
        if (c.ws > 0) text += u"\r\n";
        text += c.glued ? u"the pivot starts a run." : u"the pivot starts a run\r\n";
        for (int64_t i = 0; i < c.qs; ++i) text += c.piece;
        text += c.glued ? u"Then zebra end\r\n" : c.stops ? u" zebra end\r\n" : u"\r\nzebra end\r\n";
        TKwickerTextTagHandler tags(0x0409, 1252);
        tags.ArrayOfTextMarkers[ts_end_of_sentence].auto_process = c.stops;
        ExpectSameAsWhole(Encode(text, c.encoding).bytes, {u"pivot", u"run", u"zebra"}, c.chunk, 3, {}, &tags,
                          !c.stops || c.glued);
    }
}

// A line's place, its word number and, for its sentence, paragraph,
// heading and section, the unit's number, the line's position in it and the
// unit's length.
struct UnitLine {
    uint32_t byte_position;
    int32_t sw;
    int32_t word_num;
    std::array<int32_t, 12> units;
    auto operator<=>(const UnitLine&) const = default;
};

std::ostream& operator<<(std::ostream& o, const UnitLine& l) {
    o << "byte " << l.byte_position << " sw " << l.sw << " word " << l.word_num;
    const char* const names[] = {" sentence", " paragraph", " heading", " section"};
    for (int k = 0; k < 4; ++k)
        o << names[k] << " " << l.units[k * 3] << " (" << l.units[k * 3 + 1] << " of " << l.units[k * 3 + 2] << ")";
    return o;
}

std::vector<UnitLine> UnitLinesInTextOrder(TDadezidanceList& list) {
    std::vector<UnitLine> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TKwickerEntryRecHeld& b = list.Line(i)->fData.base;
        UnitLine l{b.byte_position, b.sw_number, b.word_num, {}};
        for (int k = sentence_stats; k <= section_stats; ++k) {
            l.units[(k - 1) * 3] = b.extras.number[k];
            l.units[(k - 1) * 3 + 1] = b.extras.position[k];
            l.units[(k - 1) * 3 + 2] = b.extras.out_of[k];
        }
        out.push_back(l);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Lines of words with sentence ends ("<s>" after a word, or a full stop and
// a capital), paragraphs ("<p>" ... "</p>" round six lines), a heading
// ("<h>" ... "</h>" round three lines) every 40 lines and a section start
// ("<sec>", no end marker) every 97; tagged: some words inside "<w n="..">" ... "</w>". A
// heading and a paragraph of one line open the text, so that its first chunk
// holds an end marker of each kind (a start marker ends its unit where none
// was found yet). With ends_from, no such opening: paragraphs and headings
// have no end markers before that line, and from it on a section end
// ("</sec>") comes two lines before each section start. With loose lines, for
// markers that hold line ends: no "<p>" or "</p>", lines end in CR LF or LF,
// some after a blank line, and a full stop (or a full stop and a closing
// quote) ends a line before a lower-case one as often as before a capital.
std::u16string TextWithUnits(int lines, bool tagged, bool stops, uint32_t seed, int ends_from = 0,
                             bool loose = false) {
    static const char16_t* const kWords[] = {u"the", u"cat", u"sat", u"on", u"a", u"mat", u"and",
                                             u"dog", u"ran", u"caf\u00E9", u"zebra", u"here"};
    uint32_t state = seed;
    const auto next = [&](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    const auto word = [&] {
        std::u16string w = kWords[next(12)];
        if (tagged && next(5) == 0) w = u"<w n=\"" + std::u16string(1, u'0' + static_cast<char16_t>(next(10))) + u"\">" + w + u"</w>";
        return w;
    };
    std::u16string t = ends_from > 0 ? u""
                       : loose       ? u"<h>one</h>\r\ntwo\r\n"
                                     : u"<h>one</h>\r\n<p>two</p>\r\n";
    bool capital = true;
    for (int line = 0; line < lines; ++line) {
        const bool ends = line >= ends_from;
        if (line % 40 == 7) t += u"<h>";
        if (ends_from > 0 && ends && line % 97 == 48) t += u"</sec>\r\n";
        if (line % 97 == 50) t += u"<sec>\r\n";
        if (line % 6 == 0 && !loose) t += u"<p>";
        const uint32_t n = 3 + next(12);
        for (uint32_t w = 0; w < n; ++w) {
            if (w > 0) t += u' ';
            std::u16string x = word();
            if (stops && capital) x[x[0] == u'<' ? x.find(u'>') + 1 : 0] -= 32;
            t += x;
            const bool last = w + 1 == n;
            const bool stop = next(6) == 0 || (loose && last && next(2) == 0);
            capital = stop && (!loose || !last || next(2) == 0);
            if (stop) t += stops ? (loose && last && next(3) == 0 ? u".\"" : u".") : u" <s>";
        }
        if (ends && line % 6 == 5 && !loose) t += u"</p>";
        if (ends && line % 40 == 9) t += u"</h>";
        const std::u16string end = loose && next(4) == 0 ? u"\n" : u"\r\n";
        t += end;
        if (loose && next(5) == 0) t += end;
    }
    return t;
}

// Over texts read in chunks of every size, from two lines' length down to
// less than a line, every line's sentence, paragraph, heading and section
// numbers, its positions in them and their lengths are those of the text read
// whole: in 8-bit, UTF-8 and UTF-16 texts, tagged and untagged, with several
// search words (one of two words), with the gap rule, with sentence ends
// found by the reader, and with markers that hold line ends ("<Enter>" and
// "<Enter><Enter>") on CR LF and LF lines. Where start markers of a kind come
// long before its first end marker, that kind's figures are those of the text
// read whole from its first end marker on. Pieces repeated, with "<p>" the
// only marker (no unit but the paragraph ends) and tags ignored, read in
// chunks of 256 to 267 bytes: the lines whose hits wait at a cut come after a
// paragraph start that follows tag text and punctuation.
TEST_F(KwickerChunkEdges, UnitNumbersPositionsAndLengthsAreThoseOfTheTextReadWhole) {
    struct Case {
        const char* name;
        Encoding encoding;
        bool tagged;
        bool stops;  // sentence ends found by the reader, not marked
        int32_t gap;
        int ends_from = 0;  // the line of the first paragraph, heading and section end markers
        const char16_t* paragraph_end = u"</p>";
        const char16_t* heading_end = u"</h>";
        bool loose = false;  // see TextWithUnits
        const char16_t* piece = nullptr;  // the text: this repeated, searched for "a" and "b"
    };
    const Case cases[] = {
        {"8-bit", Encoding::cp1252, false, false, -1},
        {"8-bit, tagged", Encoding::cp1252, true, false, 2},
        {"UTF-8", Encoding::utf8, false, false, 2},
        {"UTF-8, tagged", Encoding::utf8, true, false, -1},
        {"UTF-16", Encoding::utf16_marked, false, false, -1},
        {"UTF-16, tagged", Encoding::utf16_marked, true, false, 2},
        {"8-bit, sentence ends found", Encoding::cp1252, false, true, -1},
        {"8-bit, start markers first", Encoding::cp1252, false, false, -1, 350},
        {"UTF-16, tagged, start markers first", Encoding::utf16_marked, true, false, 2, 350},
        {"UTF-8, a heading's first end soon after its first start", Encoding::utf8, false, false, -1, 9},
        {"8-bit, <Enter> paragraph ends, sentence ends found", Encoding::cp1252, false, true, -1, 0, u"\r\n", u"</h>", true},
        {"UTF-16, <Enter> paragraph ends, sentence ends found", Encoding::utf16_marked, false, true, 2, 0, u"\r\n", u"</h>",
         true},
        {"UTF-8, <Enter><Enter> paragraph ends, tagged", Encoding::utf8, true, false, -1, 0, u"\r\n\r\n", u"</h>", true},
        {"8-bit, <Enter> heading ends", Encoding::cp1252, false, false, 2, 0, u"</p>", u"\r\n"},
        {.name = "8-bit, full stop after a closing tag, then <p>", .encoding = Encoding::cp1252, .tagged = true,
         .stops = false, .gap = -1, .piece = u"b</x>. <p>a "},
        {.name = "UTF-16, comma after a closing tag, then <p>", .encoding = Encoding::utf16_marked, .tagged = true,
         .stops = false, .gap = -1, .piece = u"b</x>, <p>a "},
        {.name = "UTF-8, full stop after a closing tag, blanks round <p>", .encoding = Encoding::utf8, .tagged = true,
         .stops = false, .gap = -1, .piece = u"b</x>.   <p>  a "},
        {.name = "8-bit, a quote after a closing tag, CR LF lines, then <p>", .encoding = Encoding::cp1252,
         .tagged = true, .stops = false, .gap = -1, .piece = u"</c>.\"\r\n\r\n<p>a\nb"},
    };
    textsett_rec32 saved;
    GetTextSettings(saved);
    settings.characters_to_save_on_disk = 120;
    const std::vector<std::u16string> words{u"the", u"zebra", u"cat sat"};
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.avoid_hits_within_X_words = c.gap;
        textsett_rec32 marked = saved;
        const auto set_marker = [&](int32_t kind, std::u16string_view marker) {
            text_segment_rec seg;
            std::copy(marker.begin(), marker.end(), std::begin(seg.marker));
            marked.standard_markers.Set(kind, seg);
        };
        set_marker(ts_start_of_paragraph, u"<p>");
        if (!c.piece) {
            if (!c.stops) set_marker(ts_end_of_sentence, u"<s>");
            set_marker(ts_end_of_paragraph, c.paragraph_end);
            set_marker(ts_start_of_heading, u"<h>");
            set_marker(ts_end_of_heading, c.heading_end);
            set_marker(ts_start_of_section, u"<sec>");
            set_marker(ts_end_of_section, u"</sec>");
        }
        if (c.tagged) {
            marked.ignore_tags.units[0] = u'<';
            marked.ignore_tags.units[6] = u'>';
        }
        SetTextSettings(marked);
        TKwickerTextTagHandler tags(0x0409, 1252);
        tags.LoadCurrentTextMarkers();
        SetTextSettings(saved);
        tags.ArrayOfTextMarkers[ts_end_of_sentence].auto_process = c.stops;
        std::u16string text;
        if (c.piece)
            for (int i = 0; i < 600; ++i) text += c.piece;
        else
            text = TextWithUnits(700, c.tagged, c.stops, seed++, c.ends_from, c.loose);
        const EncodedText encoded = Encode(text, c.encoding);
        const auto p = Write("units.txt", encoded.bytes);
        // The source byte of each kind's first end marker: a line before it
        // may count that kind as the chunks read so far do.
        std::array<uint32_t, 4> first_end{};
        if (c.ends_from > 0) {
            const char16_t* const ends[] = {u"<s>", c.paragraph_end, c.heading_end, u"</sec>"};
            for (int k = 0; k < 4; ++k) first_end[k] = static_cast<uint32_t>(encoded.at[text.find(ends[k])]);
        }
        const auto figures_due = [&](UnitLine l) {
            for (int k = 0; k < 4; ++k)
                if (l.byte_position < first_end[k]) std::fill_n(l.units.begin() + k * 3, 3, 0);
            return l;
        };
        std::vector<int64_t> chunks{int64_t{64} << 20};
        if (c.piece)
            for (int64_t chunk = 256; chunk <= 267; ++chunk) chunks.push_back(chunk);
        else
            chunks.insert(chunks.end(), {4096, 1000, 100});
        const std::vector<std::u16string> pieces_words{u"a", u"b"};
        std::vector<UnitLine> whole;
        for (const int64_t chunk : chunks) {
            SCOPED_TRACE(chunk);
            chunk_bytes = chunk;
            TTestSearchHolder holder(false);
            holder.link.settings.ignore_tags = marked.ignore_tags;
            const SearchRun r = c.piece ? Search(p, pieces_words, 2, &holder, &tags) : Search(p, words, 3, &holder, &tags);
            ASSERT_TRUE(r.read);
            const std::vector<UnitLine> lines = UnitLinesInTextOrder(*holder.list);
            if (whole.empty()) {
                whole = lines;
                // Every kind of unit is counted (paragraphs alone end in the pieces).
                ASSERT_GT(whole.size(), 500u);
                for (int k = 0; k < 4; ++k) {
                    if (!c.piece || k == 1) {
                        EXPECT_GT(std::count_if(whole.begin(), whole.end(), [k](const UnitLine& l) { return l.units[k * 3] > 0; }), 0) << k;
                    }
                }
                continue;
            }
            ASSERT_EQ(lines.size(), whole.size());
            int shown = 0;
            for (size_t i = 0; i < lines.size() && shown < 5; ++i)
                if (figures_due(lines[i]) != figures_due(whole[i])) {
                    ADD_FAILURE() << "line " << i << "\n  read whole: " << whole[i] << "\n  in chunks:  " << lines[i];
                    ++shown;
                }
        }
        chunk_bytes = 0;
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

// A unit's number, the hit's position in it and the unit's length in words.
struct UnitPlace {
    int32_t number, position, out_of;
    bool operator==(const UnitPlace&) const = default;
};
std::ostream& operator<<(std::ostream& o, const UnitPlace& u) {
    return o << "(" << u.number << "," << u.position << "," << u.out_of << ")";
}
UnitPlace PlaceIn(const Line& l, text_stats_type unit) {
    return {l.extras.number[unit], l.extras.position[unit], l.extras.out_of[unit]};
}

TEST_F(KwickerSearch, WordNumbersAndSentencePositionsCountFromOne) {
    // Each text's sentences as the reader finds their ends, and the word
    // numbers of the search word's hits, which are the same when no sentence
    // end is looked for (the text is one sentence then) but where a found
    // end parts a word glued to the one before it. A closing quote or
    // bracket after a full stop is no word of its own, whether the stop ends
    // a sentence or not (before a lower-case line); a format character after
    // a found end is none either. The text's first word counts whether white
    // space comes before it or not. Tags "<...>" ignored; in 8-bit (where the
    // text allows it), UTF-8 and UTF-16, read whole and in chunks.
    struct Case {
        std::u16string text;
        std::vector<int32_t> words;
        std::vector<UnitPlace> sentences;  // with sentence ends found
        int32_t total;                     // the text's words
        std::u16string word = u"said";
        std::vector<int32_t> words_without = {};  // with no ends looked for, where they differ
        int32_t total_without = 0;
    };
    const Case cases[] = {
        // Sentences of 6, 6, 4, 7 and 2 words.
        {u"The man said hello to me. Then she said nothing at all. A new day here. He said it again and said more. "
         u"End here.",
         {3, 9, 18, 22},
         {{0, 3, 6}, {1, 3, 6}, {3, 2, 7}, {3, 6, 7}},
         25},
        {u"He said \"no.\" Then she said yes.", {2, 6}, {{0, 2, 3}, {1, 3, 4}}, 7},
        {u"(as here.) Then he said so. (He said it.) And said no more.", {5, 8, 11}, {{1, 3, 4}, {2, 2, 3}, {3, 2, 4}},
         13},
        {u"one field.\"\r\nthe zebra said it.\"\r\nThe zebra said so.\r\n", {5, 9}, {{0, 5, 6}, {1, 3, 4}}, 10},
        // Words glued to the quote or bracket after a found end start words
        // of their own; "Yes.\"the" ends no sentence and stays one word.
        {u"He said.\"Then the man left. He went.)The dog sat. Yes.\"the cat sat.\r\nOne.')The end the.\r\n",
         {4, 9, 12, 16, 18},
         {{1, 2, 4}, {3, 1, 3}, {4, 1, 3}, {6, 1, 3}, {6, 3, 3}},
         18,
         u"the",
         {3, 7, 10, 13, 15},
         15},
        {u"He said.\"<b>Then the man left.</b>\r\n", {4}, {{1, 2, 4}}, 6, u"the"},
        {u"He said no.\u200b The zebra here.\r\n", {5}, {{1, 2, 3}}, 6, u"zebra"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const bool eight_bit = std::all_of(c.text.begin(), c.text.end(), [](char16_t u) { return u < 0x80; });
        for (const Encoding e : {Encoding::cp1252, Encoding::utf8_marked, Encoding::utf16_marked}) {
            if (e == Encoding::cp1252 && !eight_bit) continue;
            for (const bool found : {true, false}) {
                TKwickerTextTagHandler tags(0x0409, 1252);
                tags.ArrayOfTextMarkers[ts_end_of_sentence].auto_process = found;
                const std::vector<int32_t>& want = found || c.words_without.empty() ? c.words : c.words_without;
                const int32_t total = found || c.total_without == 0 ? c.total : c.total_without;
                for (const std::u16string lead : {u"", u"\n", u"\r\n\t "}) {
                    const auto p = Write("s" + std::to_string(n++) + ".txt", Encode(lead + c.text, e).bytes);
                    for (const int64_t bytes : {0, 24, 29, 37, 50}) {
                        SCOPED_TRACE(testing::Message()
                                     << UTF8Encode(c.text) << (found ? ", ends found" : ", no ends") << ", lead "
                                     << lead.size() << ", encoding " << static_cast<int>(e) << ", chunks of "
                                     << bytes);
                        chunk_bytes = bytes;
                        TTestSearchHolder holder(false);
                        holder.link.settings.ignore_tags.units[0] = u'<';
                        holder.link.settings.ignore_tags.units[6] = u'>';
                        const SearchRun r = Search(p, {c.word}, 1, &holder, &tags);
                        ASSERT_EQ(r.lines.size(), want.size());
                        std::vector<int32_t> words;
                        std::vector<UnitPlace> sentences, paragraphs, whole;
                        for (const Line& l : r.lines) {
                            words.push_back(l.word_num);
                            sentences.push_back(PlaceIn(l, sentence_stats));
                            paragraphs.push_back(PlaceIn(l, paragraph_stats));
                            whole.push_back({0, l.word_num, total});
                        }
                        EXPECT_EQ(words, want);
                        EXPECT_EQ(sentences, found ? c.sentences : whole);
                        // No paragraph markers: one paragraph of the text's words.
                        EXPECT_EQ(paragraphs, whole);
                    }
                }
            }
        }
    }
    chunk_bytes = 0;
}

TEST_F(KwickerSearch, ParagraphPositionsBetweenParagraphMarkers) {
    // Paragraphs of 4 and 3 words marked "<p>" ... "</p>"; a marker bounds
    // the word after it as white space does.
    textsett_rec32 saved;
    GetTextSettings(saved);
    textsett_rec32 markers = saved;
    const auto set_marker = [&](int32_t kind, std::u16string_view marker) {
        text_segment_rec seg;
        std::copy(marker.begin(), marker.end(), std::begin(seg.marker));
        markers.standard_markers.Set(kind, seg);
    };
    set_marker(ts_start_of_paragraph, u"<p>");
    set_marker(ts_end_of_paragraph, u"</p>");
    SetTextSettings(markers);
    TKwickerTextTagHandler tags(0x0409, 1252);
    tags.LoadCurrentTextMarkers();
    SetTextSettings(saved);
    int n = 0;
    for (const std::string text : {"<p>The man said hello.</p><p>She said it.</p>",
                                   "\r\n<p>\r\nThe man said hello.\r\n</p>\r\n<p> She said it. </p>\r\n"}) {
        SCOPED_TRACE(text);
        const SearchRun r = Search(Write("p" + std::to_string(n++) + ".txt", text), {u"said"}, 1, nullptr, &tags);
        ASSERT_EQ(r.lines.size(), 2u);
        EXPECT_EQ(r.lines[0].word_num, 3);
        EXPECT_EQ(r.lines[1].word_num, 6);
        EXPECT_EQ(PlaceIn(r.lines[0], paragraph_stats), (UnitPlace{0, 3, 4}));
        EXPECT_EQ(PlaceIn(r.lines[1], paragraph_stats), (UnitPlace{1, 2, 3}));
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

// Tags to ignore bound words as in the word list: the words of
// "text<b>bold</b>tail" are text, bold and tail, and a line shows neither
// tag but a blank where each stood, so that the words next to a hit are its
// neighbours (L1 and R1 of bold are text and tail). A search word spanning a
// tag still finds it and keeps it in the line (tag text is invisible to the
// match); a tag's own text is never a hit.
TEST_F(KwickerSearch, IgnoredTagsBoundWordsAndLeaveTheLine) {
    const auto p = Write("a.txt", "text<b>bold</b>tail");
    settings.characters_to_save_on_disk = 30;
    struct Case {
        std::u16string word;
        std::u16string lines;  // each line in brackets
        std::u16string left, right;
    };
    const Case cases[] = {
        {u"text", u"[               text bold      ]", u"", u"bold"},
        {u"bold", u"[        text bold tail     ]", u"text", u"tail"},
        {u"tail", u"[text bold tail     ]", u"bold", u""},
        {u"textbold", u"[               text<b>bold    ]", u"", u""},
        {u"b", u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.word));
        TTestSearchHolder holder(false);
        holder.link.settings.ignore_tags.units[0] = u'<';
        holder.link.settings.ignore_tags.units[6] = u'>';
        const SearchRun r = Search(p, {c.word}, 1, &holder);
        ASSERT_TRUE(r.read);
        std::u16string lines;
        for (const Line& l : r.lines) lines += u"[" + l.text + u"]";
        EXPECT_EQ(lines, c.lines);
        if (r.lines.empty()) continue;
        ExpectHitAtMidpoints(r, c.word.substr(0, 4));
        TDadezidanceEntry* e = holder.list->Line(0);
        std::u16string left, right;
        bool lemmatised = false;
        WordAtSpan(*holder.list, e->fData, span_L01, lemmatised, e->WordLength(false), left);
        WordAtSpan(*holder.list, e->fData, span_R01, lemmatised, e->WordLength(false), right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

// A tag taken out of the text counts words as in the word list: inside a
// word it parts it ("said<x>Friday" and "wo<x>rd" are two words each);
// standing alone between white space or line breaks (CRLF or LF), or at the
// text's start or end, it starts none (nor does the line-start white space).
// The words of each text, sought in the reverse order so that the sort on
// word numbers shows, are words 1, 2, 3 ... in 8-bit, UTF-8 and UTF-16 texts.
TEST_F(KwickerSearch, WordNumbersCountTheWordsOnEitherSideOfATagTakenOut) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> words;  // the text's words in order
        bool eight_bit = true;              // the text has an 8-bit form
    };
    const Case cases[] = {
        {u"\r\n  said<x>Friday wo<x>rd end", {u"said", u"friday", u"wo", u"rd", u"end"}},
        // A format character (a soft hyphen, zero-width spaces and joiners,
        // a byte-order mark) between a tag and a word is looked through with
        // the tag; one after white space or at the text's start takes in the
        // word after it.
        {u"one<b>\u00adtwo three. four\u00ad<i>five \u00ad<p>six", {u"one", u"two", u"three", u"four", u"five", u"six"}},
        {u"\u00ad<b>alpha beta<i>\u00ad<u>\u00adgamma", {u"alpha", u"beta", u"gamma"}},
        {u"one<b>\u200btwo<i>\u200dthree<s>\u2060four<u>\ufefffive", {u"one", u"two", u"three", u"four", u"five"}, false},
        {u"\u200b<b>alpha beta\u2060<i>\ufeffgamma", {u"alpha", u"beta", u"gamma"}, false},
        {u"<text>\r\n<p>\r\n<s> alpha beta </s>\r\n<s> gamma </s>\r\n</p>\r\n", {u"alpha", u"beta", u"gamma"}},
        {u"<text>\n<p>\n<s> alpha beta </s>\n<s> gamma </s>\n</p>\n", {u"alpha", u"beta", u"gamma"}},
        {u"<a><b>caf\u00e9<i>xy</i> one</b>\r\n<p>two<x>three</p>", {u"caf\u00e9", u"xy", u"one", u"two", u"three"}},
    };
    int file = 0;
    for (const Case& c : cases) {
        const auto n = static_cast<int32_t>(c.words.size());
        const std::vector<std::u16string> sought(c.words.rbegin(), c.words.rend());
        std::vector<std::pair<int32_t, int32_t>> by_word, by_number;  // search word, word number; and back
        for (int32_t i = 0; i < n; ++i) {
            by_word.push_back({i, n - i});
            by_number.push_back({i + 1, n - 1 - i});
        }
        for (const Encoding e : {Encoding::cp1252, Encoding::utf8, Encoding::utf16_marked}) {
            if (e == Encoding::cp1252 && !c.eight_bit) continue;
            SCOPED_TRACE(UTF8Encode(c.text) + (e == Encoding::cp1252 ? " 8-bit" : e == Encoding::utf8 ? " UTF-8" : " UTF-16"));
            TTestSearchHolder holder(false);
            holder.link.settings.ignore_tags.units[0] = u'<';
            holder.link.settings.ignore_tags.units[6] = u'>';
            const SearchRun r =
                Search(Write("t" + std::to_string(file++) + ".txt", Encode(c.text, e).bytes), sought, n, &holder);
            ASSERT_TRUE(r.read);
            std::vector<std::pair<int32_t, int32_t>> numbers;
            for (const Line& l : r.lines) numbers.push_back({l.sw, l.word_num});
            std::sort(numbers.begin(), numbers.end());
            EXPECT_EQ(numbers, by_word);

            TDadezidanceList& list = *holder.list;
            list.Set1Sort(main_sort, cs_word_number);
            list.SetSortLevelAscending(main_sort, true);
            list.DoASort(-1, 0, list.Count() - 1, false);
            std::vector<std::pair<int32_t, int32_t>> sorted;
            for (int32_t i = 0; i < list.Count(); ++i)
                sorted.push_back({list.Line(i)->fData.base.word_num, list.Line(i)->fData.base.sw_number});
            EXPECT_EQ(sorted, by_number);
        }
    }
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
