// The word-list text reader over small texts on disk: case rules, tagged
// words, empty texts, texts of several chunks, encodings and the byte
// positions that give the dispersion divisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corpus/input/FileBufHandler.h"
#include "corpus/results/work_CV_base_strings.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/myKpSmall.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/corpus/tag_handler_support.h"
#include "tests/wordlists/counting_support.h"
#include "wordlists/counting/WordlistBufferProcessor.h"

namespace {

namespace fs = std::filesystem;
using namespace wctest;
using cv::TWordlistTree;

// The reader, counting the chunks it hands over; the run can be cancelled
// as a given chunk (1 the first) is handed over.
class TChunkCountingReader : public cv::TWordlistBufferProcessor {
public:
    using TWordlistBufferProcessor::TWordlistBufferProcessor;
    bool ProcessAChunkOfFile(int32_t FileNumber, int32_t ChunkIndex, int32_t ChunksToDo) override {
        if (++chunks == cancel_at) cv::panic_mode = cv::panic_stop_asap;
        return TWordlistBufferProcessor::ProcessAChunkOfFile(FileNumber, ChunkIndex, ChunksToDo);
    }
    int32_t chunks = 0;
    int32_t cancel_at = -1;
};

// A word-list run read text by text as the word-list holder reads it.
struct TReaderRun {
    TCountingHolder holder;
    std::unique_ptr<TWordlistTree> tree;
    int64_t bytes_done = 0;
    int32_t texts = 0;
    int32_t last_chunks = 0;  // chunks of the last text read
    int32_t cancel_at = -1;  // the chunk at which the run is cancelled
    bool precomposed = false;  // UTF-16 read precomposed

    explicit TReaderRun(bool case_sensitive = true, std::vector<int64_t> divisions = {},
                        const cv::textsett_rec32& text = TCountingHolder::DefaultText(), int32_t tokenlimit = 0)
        : holder(false, text) {
        holder.settings.case_sensitive = case_sensitive;
        holder.settings.tokenlimit = tokenlimit;
        cv::SetWordlistSettings(holder.settings);
        tree = std::make_unique<TWordlistTree>(&holder, cv::TOne_text_stats_rec{}, std::move(divisions));
    }

    // Reads a text; false when its set-up or a chunk failed.
    bool Read(const fs::path& file, int64_t chunk_bytes = cv::kTextChunkBytes, cv::TTextTagHandler* tags = nullptr) {
        StartText(*tree, texts);
        cv::TChosenFileDetailsFullRec rec;
        rec.Path = cv::FromPath(file.parent_path());
        rec.basics.ShortFileName = cv::FromPath(file.filename());
        TWordlistTree* t = tree.get();
        TChunkCountingReader reader(&holder, texts == 0, precomposed, cv::lt_word_list, rec, t, tags,
                                            [t](bool unicode) { t->ConvertToUnicode(unicode); }, bytes_done);
        reader.ChunkBytes = chunk_bytes;
        reader.cancel_at = cancel_at;
        const int32_t number = texts++;
        if (!reader.SetupTheBuffer()) return false;
        const bool ok = reader.ReadAndProcess(number);
        last_chunks = reader.chunks;
        bytes_done += reader.FileHandledInfo.Complete_File_size;
        return ok;
    }

    // The rows of the walk as "prefix|word f n_files", in UTF-8.
    std::vector<std::string> Rows() {
        tree->Traverse();
        std::vector<std::string> out;
        cv::TCVWordList& list = *holder.list;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const cv::TWordlistEntry* e = list.Entry(i);
            auto text = [&](const void* p) {
                return cv::UTF8Encode(cv::EntryStringToWide(p, list.OperatingInUnicode(), 1252));
            };
            std::string row = text(e->data.prefix_or_tag);
            if (!row.empty()) row += "|";
            out.push_back(row + text(e->data.w) + " " + std::to_string(e->data.f) + " " +
                          std::to_string(e->data.n_files));
        }
        return out;
    }

    // The division counts of each type (before the walk), by word in UTF-8.
    std::map<std::string, std::vector<int32_t>> Divisions() const {
        std::map<std::string, std::vector<int32_t>> out;
        const cv::TWordTypeTable& table = tree->Table();
        for (int32_t i = 0; i < table.NodeCount(); ++i) {
            const cv::Wordlist_tree_rec& n = table.Node(i);
            if (n.deleted) continue;
            const std::string w = cv::UTF8Encode(cv::EntryStringToWide(n.w, table.UnitBytes() == 2, 1252));
            out[w].assign(n.division_freqs, n.division_freqs + n.division_count);
        }
        return out;
    }
};

// What the counting tree hands an index, a token a line: "word marks
// running-number byte-position".
class TTokenRecorder : public cv::TWordIndexSink {
public:
    bool HandleAWord(int32_t& NewTypes, cv::TUnitSpan Word, cv::TUnitSpan, uint8_t Marks, int32_t RunningWords,
                     int64_t BytePosition, int32_t, bool IsUnicode) override {
        ++NewTypes;
        std::u16string w;
        for (uint32_t i = 0; i < Word.units; ++i)
            w += IsUnicode ? static_cast<const char16_t*>(Word.p)[i]
                           : char16_t(static_cast<const unsigned char*>(Word.p)[i]);
        tokens.push_back(cv::UTF8Encode(w) + " " + std::to_string(Marks) + " " + std::to_string(RunningWords) + " " +
                         std::to_string(BytePosition));
        return true;
    }
    void SetUnicode(bool) override {}
    void ConvertToUnicode() override {}
    std::vector<std::string> tokens;
};

// The word list of a text and the tokens an index is given, the text read
// in chunks of chunk_bytes.
struct TWordsAndTokens {
    std::vector<std::string> rows, tokens;
    int32_t chunks = 0;
};
TWordsAndTokens ReadWordsAndTokens(const fs::path& f, int64_t chunk_bytes, const cv::textsett_rec32& text,
                                   bool precomposed = false, cv::TTextTagHandler* tags = nullptr) {
    TWordsAndTokens out;
    TReaderRun words(false, {}, text);
    words.precomposed = precomposed;
    EXPECT_TRUE(words.Read(f, chunk_bytes, tags));
    out.rows = words.Rows();
    out.chunks = words.last_chunks;
    TReaderRun indexed(false, {}, text);
    TTokenRecorder recorder;
    indexed.holder.index = &recorder;
    indexed.precomposed = precomposed;
    EXPECT_TRUE(indexed.Read(f, chunk_bytes, tags));
    out.tokens = recorder.tokens;
    return out;
}

// The text settings of US English in code page 1252, made the current ones.
cv::textsett_rec32 EnglishTextSettings() {
    cv::textsett_rec32 t;
    cv::GetTextSettings(t);
    t.language_info.lcid = 0x0409;
    t.language_info.win_codepage = 1252;
    cv::SetTextSettings(t);
    return t;
}

std::string Utf16le(const std::u16string& text) {
    const cv::testing_support::Bytes b = cv::testing_support::MarkedUtf16Bytes(text, false);
    return std::string(b.begin(), b.end());
}

class WordListReader : public cv::testing_support::TagHandlerTest {
protected:
    fs::path File(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    void TearDown() override {
        cv::panic_mode = cv::panic_no_panic;
        cv::SetCutLowCase(false);
        TagHandlerTest::TearDown();
    }
};

TEST_F(WordListReader, CaseRules) {
    struct Case {
        const char* name;
        std::string bytes;
        bool case_sensitive;
        bool cut_lower_case;
        std::vector<std::string> rows;
        bool unicode_rows;
    };
    const Case cases[] = {
        {"insensitive", "word Word WORD", false, false, {"WORD 3 1"}, false},
        {"sensitive", "word Word WORD", true, false, {"WORD 1 1", "Word 1 1", "word 1 1"}, false},
        {"cut lower", "the Cat sat on Mat", true, true, {"Cat 1 1", "Mat 1 1"}, false},
        {"cut lower, insensitive", "the Cat sat on Mat cat", false, true, {"CAT 1 1", "MAT 1 1"}, false},
        // Code page 1252 letters, upper-cased in the code page.
        {"cp1252", "caf\xE9 Caf\xE9 CAF\xC9 na\xEFve", false, false, {"CAF\xC3\x89 3 1", "NA\xC3\x8FVE 1 1"}, false},
        // UTF-8 is read as UTF-16: UTF-16 rows in the order of UTF-16 units.
        {"utf8", "\xC3\xBC" "ber \xC3\x9C" "ber \xC3\x9C" "BER \xC3\x96l", false, false,
         {"\xC3\x96L 1 1", "\xC3\x9C" "BER 3 1"}, true},
        {"utf8 sensitive", "na\xC3\xAFve caf\xC3\xA9 na\xC3\xAFve \xE4\xB8\xAD\xE6\x96\x87 Zoo", true, false,
         {"Zoo 1 1", "caf\xC3\xA9 1 1", "na\xC3\xAFve 2 1", "\xE4\xB8\xAD\xE6\x96\x87 1 1"}, true},
        // Upper-casing keeps every character's place: simple case mapping.
        // 8-bit rows in byte order: 0x9F before 0xB5.
        {"utf8 one to one", "stra\xC3\x9F" "e Stra\xC3\x9F" "e \xEF\xAC\x81sh", false, false,
         {"STRA\xC3\x9F" "E 2 1", "\xEF\xAC\x81SH 1 1"}, true},
        {"cp1252 one to one", "\xFF" "es stra\xDF" "e \xB5m", false, false,
         {"STRA\xC3\x9F" "E 1 1", "\xC5\xB8" "ES 1 1", "\xC2\xB5M 1 1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::SetCutLowCase(c.cut_lower_case);
        TReaderRun run(c.case_sensitive);
        ASSERT_TRUE(run.Read(File("case.txt", c.bytes)));
        EXPECT_EQ(run.Rows(), c.rows);
        EXPECT_EQ(run.holder.list->OperatingInUnicode(), c.unicode_rows);
    }
}

TEST_F(WordListReader, TaggedWords) {
    SaveKeepTags({u"<N>", u"<V>"});
    cv::SetTagsWanted(true);
    cv::TTextTagHandler tags(cv::testing_support::kTagTestLocale, 1252);
    tags.LoadFromSwapFile();
    const fs::path f = File("tagged.txt", "<N>dog <V>barks and <N>cat <N>dog");
    struct Case {
        cv::TWordListTagTreatment treatment;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {cv::wltt_tags_as_prefix, {"and 1 1", "<V>|barks 1 1", "<N>|cat 1 1", "<N>|dog 2 1"}},
        // The tag is the word; an untagged word counts under the empty word.
        {cv::wltt_list_tags_only, {" 1 1", "<N> 3 1", "<V> 1 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.treatment));
        cv::textsett_rec32 text = TCountingHolder::DefaultText();
        text.tag_treatment_computing = c.treatment;
        TReaderRun run(true, {}, text);
        ASSERT_TRUE(run.Read(f, cv::kTextChunkBytes, &tags));
        EXPECT_TRUE(run.tree->has_affixes);
        EXPECT_EQ(run.Rows(), c.rows);
        EXPECT_EQ(run.holder.counts.full_token_count, 5);
    }
}

// Tags to ignore ("<" to ">") end a word as white space does, in 8-bit and
// UTF-16 texts, whether or not the reader has a tag handler: nothing is
// lost and no word is made of two.
TEST_F(WordListReader, IgnoredTagsEndWordsLikeWhiteSpace) {
    cv::TTextTagHandler tags(cv::testing_support::kTagTestLocale, 1252);
    tags.LoadFromSwapFile();
    struct Case {
        std::string text;
        std::vector<std::string> rows;
        int32_t tokens;
    };
    const Case cases[] = {
        {"said<vbd> Friday<nr>", {"Friday 1 1", "said 1 1"}, 2},
        {"Atlanta's<np$>", {"Atlanta 1 1", "s 1 1"}, 2},
        {"wo<x>rd", {"rd 1 1", "wo 1 1"}, 2},
        {"<w>The</w><w>cat</w>", {"The 1 1", "cat 1 1"}, 2},
        {"<w>The</w> <w>cat</w>", {"The 1 1", "cat 1 1"}, 2},
    };
    cv::textsett_rec32 text = TCountingHolder::DefaultText();
    text.ignore_tags.units[0] = u'<';
    text.ignore_tags.units[6] = u'>';
    for (const Case& c : cases) {
        for (const bool wide : {false, true}) {
            for (cv::TTextTagHandler* handler : {&tags, static_cast<cv::TTextTagHandler*>(nullptr)}) {
                SCOPED_TRACE(testing::Message() << c.text << (wide ? " UTF-16" : " 8-bit")
                                                << (handler ? "" : " without a tag handler"));
                const std::string bytes = wide ? Utf16le(cv::UTF8ToString(c.text)) : c.text;
                TReaderRun run(true, {}, text);
                ASSERT_TRUE(run.Read(File("tagged.txt", bytes), cv::kTextChunkBytes, handler));
                EXPECT_EQ(run.Rows(), c.rows);
                EXPECT_EQ(run.holder.counts.full_token_count, c.tokens);
            }
        }
    }
    // A format character between a tag and a word goes with neither word;
    // one right after a word stays in it.
    for (const char16_t format : {u'\u00AD', u'\u200B', u'\u200D', u'\u2060', u'\uFEFF'}) {
        const std::u16string f(1, format);
        const std::u16string t = u"one<b>" + f + u"two three. four" + f + u"<i>five " + f + u"<p>six";
        for (const bool wide : {false, true}) {
            if (!wide && format != u'\u00AD') continue;
            SCOPED_TRACE(testing::Message() << std::hex << int(format) << (wide ? " UTF-16" : " 8-bit"));
            std::string bytes;
            for (const char16_t u : t) bytes += static_cast<char>(u);
            TReaderRun run(true, {}, text);
            ASSERT_TRUE(run.Read(File("format.txt", wide ? Utf16le(t) : bytes), cv::kTextChunkBytes, &tags));
            EXPECT_EQ(run.Rows(), (std::vector<std::string>{"five 1 1", "four" + cv::UTF8Encode(f) + " 1 1", "one 1 1",
                                                             "six 1 1", "three 1 1", "two 1 1"}));
        }
    }
    // A translated entity is no tag: the word goes on after it.
    SaveEntities({u"&eacute; \u00E9"});
    cv::SetTagsTranslateWanted(true);
    cv::TTagsToTranslateList entities(cv::testing_support::kTagTestLocale, 1252);
    tags.LoadTranslationTagsFromSwapFile(entities);
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "entity, UTF-16" : "entity, 8-bit");
        const std::string entity = "caf&eacute;s<b>word";
        TReaderRun run(true, {}, text);
        ASSERT_TRUE(run.Read(File("entity.txt", wide ? Utf16le(cv::UTF8ToString(entity)) : entity),
                             cv::kTextChunkBytes, &tags));
        EXPECT_EQ(run.Rows(), (std::vector<std::string>{"caf\xC3\xA9s 1 1", "word 1 1"}));
    }
}

// The text settings' word rules together, from the settings to the rows of
// a case-insensitive run: allowed characters inside words (and at their
// edges), the hyphen rule, numbers. The text is UTF-8 with a curly
// apostrophe, which is never an allowed "'".
TEST_F(WordListReader, WordRulesOfTheTextSettings) {
    const std::string text =
        "Atlanta's don't well-known term-end 3.14 1,000 abc1 x-ray -start end- 'quoted' rock'n'roll O'Neill 2nd "
        "Atlanta\xE2\x80\x99s";
    cv::textsett_rec32 defaults;
    cv::GetTextSettings(defaults);
    defaults.language_info.lcid = 0x0409;
    defaults.language_info.win_codepage = 1252;
    auto with = [&](auto change) {
        cv::textsett_rec32 t = defaults;
        change(t);
        return t;
    };
    auto apostrophe = [](cv::textsett_rec32& t) { t.language_info.allowable_middle_letters[0] = u'\''; };
    struct Case {
        const char* what;
        cv::textsett_rec32 settings;
        std::vector<std::string> rows;
    };
    // An apostrophe that is not allowed (and the curly one) separates words,
    // so "'s" and "n't" count as S and T; "-" is allowed inside words unless
    // hyphens break them; allowed characters at a word's edges go unless the
    // language keeps them there.
    const Case cases[] = {
        {"defaults", defaults,
         {"1,000 1 1", "2ND 1 1", "3.14 1 1", "ABC1 1 1", "ATLANTA 2 1", "DON 1 1", "END 1 1", "N 1 1",
          "NEILL 1 1", "O 1 1", "QUOTED 1 1", "ROCK 1 1", "ROLL 1 1", "S 2 1", "START 1 1", "T 1 1",
          "TERM-END 1 1", "WELL-KNOWN 1 1", "X-RAY 1 1"}},
        {"' allowed", with(apostrophe),
         {"1,000 1 1", "2ND 1 1", "3.14 1 1", "ABC1 1 1", "ATLANTA 1 1", "ATLANTA'S 1 1", "DON'T 1 1",
          "END 1 1", "O'NEILL 1 1", "QUOTED 1 1", "ROCK'N'ROLL 1 1", "S 1 1", "START 1 1", "TERM-END 1 1",
          "WELL-KNOWN 1 1", "X-RAY 1 1"}},
        {"' allowed at the left and right", with([&](cv::textsett_rec32& t) {
             apostrophe(t);
             t.language_info.allow_middles_at_left = true;
             t.language_info.allow_middles_at_right = true;
         }),
         {"'QUOTED' 1 1", "-START 1 1", "1,000 1 1", "2ND 1 1", "3.14 1 1", "ABC1 1 1", "ATLANTA 1 1",
          "ATLANTA'S 1 1", "DON'T 1 1", "END- 1 1", "O'NEILL 1 1", "ROCK'N'ROLL 1 1", "S 1 1", "TERM-END 1 1",
          "WELL-KNOWN 1 1", "X-RAY 1 1"}},
        {"hyphens break words", with([](cv::textsett_rec32& t) { t.language_info.hyphen_breaks_word = true; }),
         {"1,000 1 1", "2ND 1 1", "3.14 1 1", "ABC1 1 1", "ATLANTA 2 1", "DON 1 1", "END 2 1", "KNOWN 1 1",
          "N 1 1", "NEILL 1 1", "O 1 1", "QUOTED 1 1", "RAY 1 1", "ROCK 1 1", "ROLL 1 1", "S 2 1", "START 1 1",
          "T 1 1", "TERM 1 1", "WELL 1 1", "X 1 1"}},
        {"numbers excluded", with([](cv::textsett_rec32& t) { t.numbers_included = false; }),
         {"# 4 1", "ATLANTA 2 1", "DON 1 1", "END 1 1", "N 1 1", "NEILL 1 1", "O 1 1", "QUOTED 1 1", "ROCK 1 1",
          "ROLL 1 1", "S 2 1", "START 1 1", "T 1 1", "TERM-END 1 1", "WELL-KNOWN 1 1", "X-RAY 1 1"}},
    };
    const fs::path f = File("rules.txt", text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cv::SetTextSettings(c.settings);
        TReaderRun run(false, {}, c.settings);
        ASSERT_TRUE(run.Read(f));
        EXPECT_EQ(run.Rows(), c.rows);
    }
}

std::u16string Repeated(std::u16string_view piece, int times) {
    std::u16string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Words whose first unit is the text's first or a chunk's, with a hyphen,
// an allowed apostrophe or a number's point after it, and runs of word
// units longer than a chunk: read whole and in chunks of every size in a
// range, in code page 1252, UTF-8 and UTF-16, the rows are the due ones.
// "caf\u00E9" makes the UTF-8 text UTF-8.
TEST_F(WordListReader, WordsOverAChunkStartAreThoseOfOneReading) {
    cv::textsett_rec32 settings;
    cv::GetTextSettings(settings);
    settings.language_info.lcid = 0x0409;
    settings.language_info.win_codepage = 1252;
    settings.numbers_included = true;
    cv::textsett_rec32 apostrophe = settings;
    apostrophe.language_info.allowable_middle_letters[0] = u'\'';
    const std::string q_word = std::string(49, 'Q') + "+";  // the maximum word length is 50
    struct Case {
        const char* name;
        std::u16string text;
        const cv::textsett_rec32* settings;
        // The chunk sizes, in units of the text: a chunk holds a whole word
        // unless a run longer than the maximum word length.
        int fewest_units, most_units;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"hyphens", u"e-mail me. An e-mail came, caf\u00E9 X-ray T-shirt A-level e-mail", &settings, 8, 40,
         {"A-LEVEL 1 1", "AN 1 1", "CAF\xC3\x89 1 1", "CAME 1 1", "E-MAIL 3 1", "ME 1 1", "T-SHIRT 1 1",
          "X-RAY 1 1"}},
        {"apostrophes", u"I'm O'Neill, l'homme caf\u00E9 I'm", &apostrophe, 8, 25,
         {"CAF\xC3\x89 1 1", "I'M 2 1", "L'HOMME 1 1", "O'NEILL 1 1"}},
        {"points", u"3.14 caf\u00E9 1,000 3.14", &settings, 6, 20, {"1,000 1 1", "3.14 2 1", "CAF\xC3\x89 1 1"}},
        {"x-ray run", u"caf\u00E9\r\n" + Repeated(u"x-ray--", 40) + u"\r\nend\r\n", &settings, 8, 40,
         {"CAF\xC3\x89 1 1", "END 1 1", "X-RAY 40 1"}},
        // A chunk of the line end alone lies before the run's first part.
        {"run of letters", u"caf\u00E9 the pivot starts a run\r\n" + Repeated(u"q", 300) + u"\r\nend\r\n", &settings,
         64, 90,
         {"A 1 1", "CAF\xC3\x89 1 1", "END 1 1", "PIVOT 1 1", q_word + " 1 1", "RUN 1 1", "STARTS 1 1", "THE 1 1"}},
    };
    struct Reading {
        std::vector<std::string> rows;
        int32_t tokens = 0;
        int32_t chunks = 0;
        std::vector<int32_t> lengths;
    };
    for (const Case& c : cases) {
        const std::string utf8 = cv::UTF8Encode(c.text);
        std::string cp1252;
        for (const char16_t u : c.text) cp1252 += static_cast<char>(u);
        const struct {
            const char* name;
            std::string bytes;
            int unit, head;  // bytes a unit, bytes before the first unit
        } texts[] = {{"cp1252", cp1252, 1, 0}, {"UTF-8", utf8, 1, 0}, {"UTF-16", Utf16le(c.text), 2, 2}};
        cv::SetTextSettings(*c.settings);
        for (const auto& t : texts) {
            const fs::path f = File("start.txt", t.bytes);
            auto read = [&](int64_t chunk_bytes) {
                TReaderRun run(false, {}, *c.settings);
                EXPECT_TRUE(run.Read(f, chunk_bytes));
                Reading r;
                r.chunks = run.last_chunks;
                r.tokens = run.holder.counts.full_token_count;
                const auto& lengths = run.tree->ftemp_stats.base.word_lengths;
                r.lengths.assign(std::begin(lengths), std::end(lengths));
                r.rows = run.Rows();
                return r;
            };
            SCOPED_TRACE(testing::Message() << c.name << ", " << t.name);
            const Reading whole = read(cv::kTextChunkBytes);
            EXPECT_EQ(whole.chunks, 1);
            EXPECT_EQ(whole.rows, c.rows);
            for (int units = c.fewest_units; units <= c.most_units; ++units) {
                SCOPED_TRACE(testing::Message() << "chunks of " << units << " units");
                const Reading chunked = read(int64_t{units} * t.unit + t.head);
                EXPECT_GT(chunked.chunks, 1);
                EXPECT_EQ(chunked.rows, c.rows);
                EXPECT_EQ(chunked.tokens, whole.tokens);
                EXPECT_EQ(chunked.lengths, whole.lengths);
            }
        }
    }
}

TEST_F(WordListReader, AnEmptyTextFailsItsSetUp) {
    TReaderRun run;
    run.tree->fOverall_Stats.base.file_size = 123;
    EXPECT_FALSE(run.Read(File("empty.txt", "")));
    EXPECT_EQ(run.tree->fOverall_Stats.base.file_size, 123u);
    EXPECT_TRUE(run.Read(File("two.txt", "a b")));
    EXPECT_EQ(run.tree->fOverall_Stats.base.file_size, 126u);
    EXPECT_EQ(run.Rows(), (std::vector<std::string>{"a 1 1", "b 1 1"}));
}

TEST_F(WordListReader, ACancelledTextKeepsItsCountsSoFar) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "one two three\n";
    TReaderRun run;
    run.cancel_at = 2;
    EXPECT_FALSE(run.Read(File("long.txt", text), 100));
    EXPECT_EQ(run.last_chunks, 2);
    const int32_t counted = run.holder.counts.full_token_count;
    EXPECT_GT(counted, 0);
    EXPECT_LT(counted, 120);
    EXPECT_EQ(counted % 3, 0);  // the first chunk ends at a line end
    EXPECT_EQ(run.tree->fOverall_Stats.base.overall_token_count, counted);
    EXPECT_EQ(run.tree->ftemp_stats.base.overall_token_count, counted);
    const std::string f = std::to_string(counted / 3);
    EXPECT_EQ(run.Rows(), (std::vector<std::string>{"one " + f + " 1", "three " + f + " 1", "two " + f + " 1"}));
}

// Sentences of 2 to 12 words, some running over a line end, in UTF-8; the
// chunks of a reading are cut at line ends.
std::string Sentences(int count, std::vector<int>& lengths) {
    static const char* const words[] = {"cat", "sat", "on", "a", "caf\xC3\xA9", "and", "the", "dog", "ran", "far"};
    std::string s;
    for (int k = 0; k < count; ++k) {
        const int n = 2 + (k * 7) % 11;
        lengths.push_back(n);
        s += "The";
        for (int w = 1; w < n; ++w) {
            s += (w % 4 == 3) ? "\n" : " ";
            s += words[(k + w) % 10];
        }
        s += ".\n";
    }
    return s;
}

TEST_F(WordListReader, ChunksCountLikeOneReading) {
    // Sentence ends found by the reader.
    char16_t automatic[102] = u"auto";
    cv::SetStandardTextMarkers(15, automatic);
    cv::TTextTagHandler tags(cv::testing_support::kTagTestLocale, 1252);
    tags.LoadCurrentTextMarkers();
    std::vector<int> lengths;
    const std::string utf8 = Sentences(60, lengths);
    const std::u16string wide = cv::UTF8ToString(utf8);
    std::string cp1252;
    for (const char16_t c : wide) cp1252 += static_cast<char>(c);
    double mean = 0;
    for (const int n : lengths) mean += n;
    mean /= static_cast<double>(lengths.size());

    struct Reading {
        std::vector<std::string> rows;
        cv::TOne_text_stats_rec overall, text;
        int32_t chunks = 0;
    };
    auto read = [&](const fs::path& f, int64_t chunk_bytes, bool case_sensitive) {
        TReaderRun run(case_sensitive, {}, TCountingHolder::DefaultText(), 10);
        EXPECT_TRUE(run.Read(f, chunk_bytes, &tags));
        Reading r;
        r.chunks = run.last_chunks;
        r.overall = run.tree->fOverall_Stats;
        r.text = run.tree->ftemp_stats;
        r.rows = run.Rows();
        return r;
    };
    const std::pair<const char*, std::string> texts[] = {
        {"cp1252.txt", cp1252}, {"utf8.txt", utf8}, {"utf16.txt", Utf16le(wide)}};
    for (const auto& [name, bytes] : texts) {
        const fs::path f = File(name, bytes);
        for (const bool case_sensitive : {true, false}) {
            SCOPED_TRACE(testing::Message() << name << (case_sensitive ? " case-sensitive" : ""));
            const Reading whole = read(f, cv::kTextChunkBytes, case_sensitive);
            const Reading chunked = read(f, 200, case_sensitive);
            EXPECT_EQ(whole.chunks, 1);
            EXPECT_GE(chunked.chunks, 5);
            EXPECT_EQ(chunked.rows, whole.rows);
            for (const auto* r : {&whole, &chunked}) {
                for (const auto* stats : {&r->overall.base, &r->text.base}) {
                    const cv::text_stats_rec& sentences = stats->text_info[1];
                    EXPECT_EQ(sentences.n, static_cast<int32_t>(lengths.size()));
                    EXPECT_NEAR(sentences.mean, mean, 1e-3);
                }
            }
            for (const auto* stats : {&chunked.overall.base, &chunked.text.base}) {
                const auto& w = stats == &chunked.overall.base ? whole.overall.base : whole.text.base;
                EXPECT_EQ(stats->text_info[1].std_dev, w.text_info[1].std_dev);
                EXPECT_EQ(stats->overall_token_count, w.overall_token_count);
                EXPECT_EQ(stats->type_token100.n, w.type_token100.n);
                EXPECT_EQ(stats->type_token100.mean, w.type_token100.mean);
            }
            EXPECT_GT(whole.overall.base.type_token100.n, 0);
            EXPECT_EQ(std::vector<int32_t>(std::begin(chunked.text.base.word_lengths),
                                           std::end(chunked.text.base.word_lengths)),
                      std::vector<int32_t>(std::begin(whole.text.base.word_lengths),
                                           std::end(whole.text.base.word_lengths)));
        }
    }
}

// Texts whose chunks end inside a combining sequence read precomposed,
// inside an HTML entity, or beside a tag that the pre-processing looks
// through: the word list, and each token's end marks, running number and
// byte position, are those of the text read whole, which are the text's
// own. The chunk sizes put the loaded end at every place in the repeated
// piece.
TEST_F(WordListReader, ChunksEndingInsideCompositionsAndEntitiesAndBesideTagsReadAsOne) {
    struct Token {
        std::string word;
        int marks;  // 1 punctuation follows
        int64_t offset;  // in the piece, bytes
    };
    struct Case {
        const char* name;
        std::string head;          // bytes before the first piece
        std::string piece;         // bytes
        std::vector<Token> words;  // the piece's tokens
        bool precomposed;
        std::string tail;  // "end" and a line end, in the text's encoding
    };
    const std::string u16_piece = Utf16le(u"cafe\u0301 ").substr(2);
    const Case cases[] = {
        {"decomposed UTF-16 read precomposed", "\xFF\xFE", u16_piece, {{"CAF\xC3\x89", 0, 0}}, true,
         Utf16le(u"end\r\n").substr(2)},
        {"numeric entities", "<html>", "&#233;&#233;golf,", {{"\xC3\x89\xC3\x89GOLF", 1, 0}}, false, "end\r\n"},
        {"named and hexadecimal entities", "<html>", "&ast;x&#xE9;&ast;&#65,",
         {{"X\xC3\x89", 1, 5}, {"A", 1, 17}}, false, "end\r\n"},
        {"a hyphen before a tag", "", "qx--xy-</w>a,", {{"QX", 1, 0}, {"XY-", 0, 4}, {"A", 1, 11}}, false, "end\r\n"},
        {"one-line XML", "", "<w>well-</w><w>known</w>", {{"WELL-", 0, 3}, {"KNOWN", 0, 15}}, false, "end\r\n"},
        {"punctuation after a tag", "", "<w>mat</w>,<w>cat</w>.", {{"MAT", 1, 3}, {"CAT", 1, 14}}, false,
         "end\r\n"},
        {"punctuation between tags", "", "<w>cat</w><c>.</c><c>\"</c>", {{"CAT", 1, 3}}, false, "end\r\n"},
        {"a soft hyphen after a tag", "", "ab<p>\xAD", {{"AB", 0, 0}}, false, "end\r\n"},
    };
    const cv::textsett_rec32 text = EnglishTextSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kPieces = 40;
        std::string bytes = c.head;
        for (int i = 0; i < kPieces; ++i) bytes += c.piece;
        bytes += c.tail;
        const fs::path f = File("pieces.txt", bytes);
        // The rows and tokens due.
        std::map<std::string, int> counts;
        std::vector<std::string> tokens;
        for (int i = 0; i < kPieces; ++i) {
            for (const Token& w : c.words) {
                ++counts[w.word];
                const auto at = static_cast<int64_t>(c.head.size() + c.piece.size() * static_cast<size_t>(i)) + w.offset;
                tokens.push_back(w.word + " " + std::to_string(w.marks) + " " + std::to_string(tokens.size() + 1) + " " +
                                 std::to_string(at));
            }
        }
        ++counts["END"];
        tokens.push_back("END 0 " + std::to_string(tokens.size() + 1) + " " +
                         std::to_string(bytes.size() - c.tail.size()));
        std::vector<std::string> rows;
        for (const auto& [w, n] : counts) rows.push_back(w + " " + std::to_string(n) + " 1");

        const TWordsAndTokens whole = ReadWordsAndTokens(f, cv::kTextChunkBytes, text, c.precomposed);
        EXPECT_EQ(whole.chunks, 1);
        EXPECT_EQ(whole.rows, rows);
        EXPECT_EQ(whole.tokens, tokens);
        const auto first = static_cast<int64_t>(c.head.size() + 3 * c.piece.size());
        for (int64_t chunk = first; chunk <= first + static_cast<int64_t>(c.piece.size()); ++chunk) {
            SCOPED_TRACE(chunk);
            const TWordsAndTokens cut = ReadWordsAndTokens(f, chunk, text, c.precomposed);
            EXPECT_GE(cut.chunks, 5);
            EXPECT_EQ(cut.rows, whole.rows);
            EXPECT_EQ(cut.tokens, whole.tokens);
        }
    }
}

// Lines ending in CR LF (some in LF, some before a blank line), read with
// paragraph ends marked by "<Enter>" or "<Enter><Enter>" and sentence ends
// found by the reader, full stops (with closing quotes) ending lines before
// lower-case ones: the word list, and each token's end marks, running number
// and byte position, are those of the text read whole, the chunk's end at
// every place of the repeated piece.
TEST_F(WordListReader, LineEndMarkersAndSentenceEndsOverACutReadAsOne) {
    struct Case {
        const char* name;
        std::u16string paragraph_end;
        std::string piece;
    };
    const Case cases[] = {
        {"<Enter>", u"\r\n", "ab cd.\r\nef\ngh.\"\r\nIj.\r\n\r\nkl\r\n"},
        {"<Enter><Enter>", u"\r\n\r\n", "ab cd.\r\n\r\nef.\"\r\n\r\n\r\ngh\r\nIj.\r\n"},
    };
    const cv::textsett_rec32 text = EnglishTextSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char16_t automatic[102] = u"auto";
        cv::SetStandardTextMarkers(15, automatic);
        char16_t paragraph_end[102] = {};
        std::copy(c.paragraph_end.begin(), c.paragraph_end.end(), paragraph_end);
        cv::SetStandardTextMarkers(17, paragraph_end);
        cv::TTextTagHandler tags(cv::testing_support::kTagTestLocale, 1252);
        tags.LoadCurrentTextMarkers();
        std::string bytes;
        for (int i = 0; i < 40; ++i) bytes += c.piece;
        bytes += "end\r\n";
        const fs::path f = File("lines.txt", bytes);
        const TWordsAndTokens whole = ReadWordsAndTokens(f, cv::kTextChunkBytes, text, false, &tags);
        EXPECT_EQ(whole.chunks, 1);
        // Paragraph and sentence ends are among the tokens' marks.
        const auto marked = [&](const char* mark) {
            return std::count_if(whole.tokens.begin(), whole.tokens.end(),
                                 [&](const std::string& t) { return t.find(mark) != std::string::npos; });
        };
        EXPECT_GT(marked(" 4 "), 0);
        EXPECT_GT(marked(" 2 "), 0);
        const auto first = static_cast<int64_t>(3 * c.piece.size());
        for (int64_t chunk = first; chunk <= first + static_cast<int64_t>(c.piece.size()); ++chunk) {
            SCOPED_TRACE(chunk);
            const TWordsAndTokens cut = ReadWordsAndTokens(f, chunk, text, false, &tags);
            EXPECT_GE(cut.chunks, 5);
            EXPECT_EQ(cut.rows, whole.rows);
            EXPECT_EQ(cut.tokens, whole.tokens);
        }
    }
}

TEST_F(WordListReader, EightBitAndUtf16TextsGiveUtf16RowsOnce) {
    // In code page 1252 "Š" (0x8A) sorts before "À" (0xC0); in UTF-16 after.
    const fs::path a = File("a.txt", "caf\xE9 \x8A" "ar \xC0me na\xEFve");
    const fs::path b = File("b.txt", Utf16le(u"caf\u00E9 \u00C0me \u00FCber"));
    const fs::path c = File("c.txt", "caf\xE9 \x8A" "ar");
    TReaderRun run;
    ASSERT_TRUE(run.Read(a));
    EXPECT_EQ(run.tree->using_Unicode, 0);
    ASSERT_TRUE(run.Read(b));
    EXPECT_EQ(run.tree->using_Unicode, 1);
    ASSERT_TRUE(run.Read(c));
    EXPECT_EQ(run.tree->Count(), 5);
    EXPECT_EQ(run.Rows(), (std::vector<std::string>{"caf\xC3\xA9 3 3", "na\xC3\xAFve 1 1", "\xC3\x80me 2 2",
                                                    "\xC3\xBC" "ber 1 1", "\xC5\xA0" "ar 2 2"}));
    EXPECT_TRUE(run.holder.list->OperatingInUnicode());
}

TEST_F(WordListReader, BytePositionsGiveTheDivisions) {
    // UTF-8 with its mark: "é" takes two bytes, so "omega" starts at byte
    // 3 + 6 + 20 * 3 = 69, the first byte of the second division (character
    // 46 of the decoded text).
    std::string utf8 = "\xEF\xBB\xBF" "alpha ";
    for (int i = 0; i < 20; ++i) utf8 += "\xC3\xA9 ";
    utf8 += "omega omega alpha";
    const fs::path f = File("positions.txt", utf8);
    for (const int64_t chunk_bytes : {cv::kTextChunkBytes, int64_t{16}}) {
        SCOPED_TRACE(chunk_bytes);
        TReaderRun run(true, {69, static_cast<int64_t>(utf8.size())});
        ASSERT_TRUE(run.Read(f, chunk_bytes));
        const auto d = run.Divisions();
        EXPECT_EQ(d.at("omega"), (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(d.at("alpha"), (std::vector<int32_t>{1, 1}));
        EXPECT_EQ(d.at("\xC3\xA9"), (std::vector<int32_t>{20, 0}));
    }
    // UTF-16: two bytes a character after the mark; "omega" at byte 2 + 2 * 26.
    std::u16string wide = u"alpha ";
    for (int i = 0; i < 10; ++i) wide += u"\u00E9 ";
    wide += u"omega omega alpha";
    const std::string utf16 = Utf16le(wide);
    for (const int64_t chunk_bytes : {cv::kTextChunkBytes, int64_t{16}}) {
        SCOPED_TRACE(testing::Message() << "UTF-16, chunk " << chunk_bytes);
        TReaderRun run(true, {54, static_cast<int64_t>(utf16.size())});
        ASSERT_TRUE(run.Read(File("positions16.txt", utf16), chunk_bytes));
        const auto d = run.Divisions();
        EXPECT_EQ(d.at("omega"), (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(d.at("alpha"), (std::vector<int32_t>{1, 1}));
        EXPECT_EQ(d.at("\xC3\xA9"), (std::vector<int32_t>{10, 0}));
    }
    // Later texts start after the bytes of the earlier ones.
    TReaderRun run(true, {10, 21});
    ASSERT_TRUE(run.Read(File("one.txt", "alpha beta")));
    ASSERT_TRUE(run.Read(File("two.txt", "gamma alpha")));
    const auto d = run.Divisions();
    EXPECT_EQ(d.at("alpha"), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(d.at("beta"), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(d.at("gamma"), (std::vector<int32_t>{0, 1}));
    run.tree->Traverse();
    cv::TCVWordList& list = *run.holder.list;
    std::map<std::string, float> dispersion;
    for (int32_t i = 0; i < list.Count(); ++i)
        dispersion[cv::UTF8Encode(cv::EntryStringToWide(list.Entry(i)->data.w, false, 1252))] =
            list.Entry(i)->data.dispersion;
    EXPECT_FLOAT_EQ(dispersion.at("alpha"), 1.0F);
    EXPECT_FLOAT_EQ(dispersion.at("gamma"), 0.0F);
}

}  // namespace
