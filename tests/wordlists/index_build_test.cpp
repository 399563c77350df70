// Index building through the handler as a word-list run drives it: golden
// bytes of a two-text index, texts added to it, create over an old index,
// the byte limit and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/Prompts.h"
#include "tests/wordlists/index_support.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv {
namespace {

using namespace index_test;
using testing_support::ReadFileBytes;

struct Tok {
    std::u16string word;
    uint8_t marks = 0;  // 1 punctuation, 2 sentence end, 4 paragraph end
    int32_t position = 0;
};
using Text = std::vector<Tok>;

// "the cat the." / "cat, sat¶": the tiny index of index_support.h.
std::vector<Text> TinyTexts() {
    return {{{u"the", 0, 0}, {u"cat", 0, 4}, {u"the", 2, 8}}, {{u"cat", 1, 0}, {u"sat", 4, 4}}};
}

Bytes Slice(const Bytes& b, size_t from, size_t count) {
    return Bytes(b.begin() + static_cast<ptrdiff_t>(from), b.begin() + static_cast<ptrdiff_t>(from + count));
}

int32_t Int32At(const Bytes& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

class IndexBuildTest : public IndexFileTest {
protected:
    void TearDown() override {
        IndexFileByteLimit = int64_t{1} << 31;
        IndexTokenBufferRecords = 1 << 21;
        IndexFileTest::TearDown();
    }

    // Builds (or adds to) the index under base as the holder does: per text
    // the running words at its start, its tokens, its statistics row, the
    // section starts and the text end; then saving with a note. False when a
    // token was refused; the message of a failed save goes to error.
    bool Build(const std::string& base, TIndexFileOpeningMode mode, const std::vector<Text>& texts, bool unicode,
               std::u16string* error = nullptr) {
        TCVStatsList stats;
        TIndexHandler h(nullptr, mode, NameOf(base + ".tokens"), &stats);
        if (unicode) h.SetUnicode(true);
        if (!h.LoadedTheFiles() || !h.ReadyToStartComputing()) return false;
        int32_t running = 0, new_types = 0;
        bool all = true;
        for (size_t t = 0; t < texts.size(); ++t) {
            h.SetRunningWordsAtFileStart(running);
            for (const Tok& tok : texts[t])
                all = h.HandleAWord(new_types, tok.word, tok.marks, ++running, tok.position,
                                    static_cast<int32_t>(t) + 1) && all;
            TOne_text_stats_rec row;
            row.filename = u"/texts/" + std::u16string(1, static_cast<char16_t>(u'a' + t)) + u".txt";
            stats.AddEntry(row);
            TSectionStartsList sections;
            if (h.UpdatedMarkupSections(sections)) h.MakeLastEntryEOT();
        }
        try {
            EXPECT_TRUE(h.ProcessAfterWordHandling(u"built"));
        } catch (const Exception& e) {
            if (error) *error = e.Message();
            return false;
        }
        return all;
    }

    std::map<std::string, Bytes> Snapshot() const {
        std::map<std::string, Bytes> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            files[entry.path().filename().string()] = ReadFileBytes(entry.path());
        return files;
    }
};

// The token file's expected records and the type file's expected head,
// slots and records.
Bytes TypeFilePrefix(const std::vector<TypeRow>& types, bool unicode) {
    Bytes records, slots;
    int32_t position = 61 + 4 * static_cast<int32_t>(types.size());
    for (uint32_t n = 0; n < types.size(); ++n) {
        const Bytes one = TypeBytes(types[n], n, unicode);
        const Bytes slot = Le32(position);
        slots.insert(slots.end(), slot.begin(), slot.end());
        records.insert(records.end(), one.begin(), one.end());
        position += static_cast<int32_t>(one.size());
    }
    return Concat({HeadBytes(static_cast<int32_t>(types.size())), slots, records});
}

Bytes TokenRecords(const std::vector<TTokensFileRec>& tokens) {
    Bytes b;
    for (const auto& t : tokens) {
        const Bytes one = TokenBytes(t.word_type_number, t.next_known_token, t.file_number, t.file_byte_position);
        b.insert(b.end(), one.begin(), one.end());
    }
    return b;
}

TEST_F(IndexBuildTest, TwoTextsGoldenBytes) {
    // A buffer of two records writes runs and links written records later.
    for (const int32_t buffer : {1 << 20, 2}) {
        for (const bool unicode : {false, true}) {
            SCOPED_TRACE(testing::Message() << "buffer " << buffer << " unicode " << unicode);
            IndexTokenBufferRecords = buffer;
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            ASSERT_TRUE(Build("tiny", ifom_create, TinyTexts(), unicode));

            const auto files = Snapshot();
            EXPECT_EQ(files.size(), 4u);  // no temporary file left
            const Bytes tokens = files.at("tiny.tokens");
            ASSERT_EQ(tokens.size(), 61u + 5 * 16 + 3352);
            EXPECT_EQ(Slice(tokens, 0, 61 + 80), Concat({HeadBytes(5), TokenRecords(TinyTokens())}));
            const size_t s = 61 + 80;
            EXPECT_EQ(Int32At(tokens, s + 0), -1);  // previous count 0, stored as -0 - 1
            EXPECT_EQ(tokens[s + 3032], 7);          // relationship settings layout
            EXPECT_EQ(tokens[s + 3286], unicode ? 1 : 0);
            EXPECT_EQ(tokens[s + 3287], 1);
            EXPECT_GE(Int32At(tokens, s + 3288), 1);
            EXPECT_EQ(Int32At(tokens, s + 3296), 3);  // running words at the start of the last text
            EXPECT_EQ(Slice(tokens, s + 3300, 8), Bytes(kIndexSourceBytePositionsMark, kIndexSourceBytePositionsMark + 8));

            const Bytes types = files.at("tiny.types");
            const Bytes prefix = TypeFilePrefix(TinyTypes(), unicode);
            ASSERT_GT(types.size(), prefix.size());
            EXPECT_EQ(Slice(types, 0, prefix.size()), prefix);

            // Read back: two texts, the note, the chains.
            TIndexHandler r(nullptr, ifom_read_only, NameOf("tiny.tokens"), nullptr);
            ASSERT_TRUE(r.LoadedForQueries());
            EXPECT_EQ(r.fStats->Count(), 2);
            EXPECT_EQ(r.fTypeFileStream->fNotes->Get(r.fTypeFileStream->fNotes->Count() - 1), u"built");
            EXPECT_EQ(r.ListOfAllContextsToAWord(u"cat")->Count(), 2);
        }
    }
}

TEST_F(IndexBuildTest, AddedTextContinuesNumbersAndPlaces) {
    for (const int32_t buffer : {1 << 20, 2}) {
        SCOPED_TRACE(buffer);
        IndexTokenBufferRecords = buffer;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(Build("tiny", ifom_create, TinyTexts(), false));
        // "sat on the mat": two old types, two new ones.
        ASSERT_TRUE(Build("tiny", ifom_read_and_add,
                          {{{u"sat", 0, 0}, {u"on", 0, 4}, {u"the", 0, 7}, {u"mat", 2, 11}}}, false));

        const Bytes tokens = ReadFileBytes(PathOf("tiny.tokens"));
        ASSERT_EQ(tokens.size(), 61u + 9 * 16 + 3352);
        std::vector<TTokensFileRec> expected = TinyTokens();
        expected[2].next_known_token = 7;  // the: old last token linked to the new one
        expected[4].next_known_token = 5;  // sat
        expected.push_back({2, -1, 3, 0});
        expected.push_back({3, -1, 3, 4});
        expected.push_back({0, -1, 3, 7});
        expected.push_back({4 | kTypeRecTextEnd, -1, 3, 11});
        EXPECT_EQ(Slice(tokens, 0, 61 + 9 * 16), Concat({HeadBytes(9), TokenRecords(expected)}));
        // Previous count: the stored temp count of the first build.
        EXPECT_EQ(Int32At(tokens, 61 + 9 * 16), -3 - 1);

        std::vector<TypeRow> types = {{0, 7, 3, 2, 3, u"the"},
                                       {1, 3, 4, 2, 2, u"cat"},
                                       {4, 5, 1, 2, 2, u"sat"},
                                       {6, 6, 2, 1, 1, u"on"},
                                       {8, 8, 4, 1, 1, u"mat"}};
        const Bytes file = ReadFileBytes(PathOf("tiny.types"));
        const Bytes prefix = TypeFilePrefix(types, false);
        ASSERT_GT(file.size(), prefix.size());
        EXPECT_EQ(Slice(file, 0, prefix.size()), prefix);

        TIndexHandler r(nullptr, ifom_read_only, NameOf("tiny.tokens"), nullptr);
        ASSERT_TRUE(r.LoadedForQueries());
        EXPECT_EQ(r.fStats->Count(), 3);
        const TMyStreamableStringlist& notes = *r.fTypeFileStream->fNotes;
        ASSERT_GE(notes.Count(), 3);
        EXPECT_EQ(notes.Get(notes.Count() - 2), u"adding further data to index");
        EXPECT_EQ(r.AllContextsOf(u"the mat")->Count(), 1);
        EXPECT_EQ(r.AllContextsOf(u"the sat")->Count(), 0);  // across the text end
    }
}

TEST_F(IndexBuildTest, TypesBySpellingThenCollation) {
    // Canonically equal spellings are one type; a word like a seed of the
    // original tree is an ordinary type; an empty text marks nothing.
    ASSERT_TRUE(Build("c", ifom_create,
                      {{}, {{u"caf\u00E9", 0, 0}, {u"M_8z", 0, 6}, {u"cafe\u0301", 0, 11}, {u"cafe", 0, 18}}}, true));
    TIndexHandler r(nullptr, ifom_read_only, NameOf("c.tokens"), nullptr);
    ASSERT_TRUE(r.LoadedForQueries());
    EXPECT_EQ(r.overall_index_types, 3);
    EXPECT_EQ(r.WidestringFromPointer(r.WordFromWordType(0)), u"caf\u00E9");
    ASSERT_NE(r.WordFromWordType(0), nullptr);
    EXPECT_EQ(r.WordFromWordType(0)->freq, 2);
    EXPECT_EQ(r.WidestringFromPointer(r.WordFromWordType(1)), u"M_8z");
    EXPECT_EQ(r.WidestringFromPointer(r.WordFromWordType(2)), u"cafe");
    EXPECT_EQ(r.DudSeeds, 0);
    TTokensFileRec rec;
    ASSERT_TRUE(r.IndexTokenRecFromN(2, rec));
    EXPECT_EQ(rec.word_type_number, 0u);
    EXPECT_EQ(rec.file_number, 2);
    ASSERT_TRUE(r.IndexTokenRecFromN(3, rec));
    EXPECT_EQ(rec.word_type_number, 2u | kTypeRecTextEnd);
}

TEST_F(IndexBuildTest, CreateOverAnIndexReplacesItOnlyWhenComplete) {
    ASSERT_TRUE(Build("tiny", ifom_create, TinyTexts(), false));
    const auto before = Snapshot();
    {
        // Abandoned before saving: nothing changes.
        TCVStatsList stats;
        TIndexHandler h(nullptr, ifom_create, NameOf("tiny.tokens"), &stats);
        ASSERT_TRUE(h.LoadedTheFiles());
        int32_t new_types = 0;
        h.SetRunningWordsAtFileStart(0);
        ASSERT_TRUE(h.HandleAWord(new_types, u"dog", 0, 1, 0, 1));
    }
    EXPECT_EQ(Snapshot(), before);

    ASSERT_TRUE(Build("tiny", ifom_create, {{{u"dog", 0, 0}}}, false));
    TIndexHandler r(nullptr, ifom_read_only, NameOf("tiny.tokens"), nullptr);
    ASSERT_TRUE(r.LoadedForQueries());
    EXPECT_EQ(r.overall_index_types, 1);
    EXPECT_EQ(r.TotalTokensInIndex, 1);
    EXPECT_EQ(r.fStats->Count(), 1);
    EXPECT_EQ(Snapshot().size(), 4u);

    // Without a statistics list neither ".stats" nor ".markup" is written;
    // those of the index replaced go.
    {
        TIndexHandler h(nullptr, ifom_create, NameOf("tiny.tokens"), nullptr);
        ASSERT_TRUE(h.LoadedTheFiles());
        int32_t new_types = 0;
        h.SetRunningWordsAtFileStart(0);
        ASSERT_TRUE(h.HandleAWord(new_types, u"cow", 0, 1, 0, 1));
        ASSERT_TRUE(h.ProcessAfterWordHandling(u""));
    }
    const auto files = Snapshot();
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files.count("tiny.tokens") + files.count("tiny.types"), 2u);
}

TEST_F(IndexBuildTest, StaleStatisticsAloneGiveAFreshIndex) {
    for (const TIndexFileOpeningMode mode : {ifom_create, ifom_read_and_add}) {
        SCOPED_TRACE(mode);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        WriteStatsFile(NameOf("s.stats"), {u"/old/1.txt", u"/old/2.txt", u"/old/3.txt"});
        ASSERT_TRUE(Build("s", mode, TinyTexts(), false));
        TIndexHandler r(nullptr, ifom_read_only, NameOf("s.tokens"), nullptr);
        ASSERT_TRUE(r.LoadedForQueries());
        EXPECT_EQ(r.fStats->Count(), 2);
        EXPECT_EQ(r.overall_index_types, 3);
    }
}

TEST_F(IndexBuildTest, LimitWhileAddingLeavesTheOldIndexByteIdentical) {
    struct Case {
        const char* what;
        Text text;
        int64_t limit;
    };
    const std::u16string long_word(4000, u'x');
    const std::vector<Case> cases = {
        // The token file may take one more record: the second token stops.
        {"token file", {{u"sat", 0, 0}, {u"on", 0, 4}, {u"mat", 0, 7}}, TTokenFileStream::TokenFileSize(7)},
        // The tokens fit; the type file does not.
        {"type file", {{long_word, 0, 0}}, TTokenFileStream::TokenFileSize(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int32_t buffer : {1 << 20, 1}) {
            SCOPED_TRACE(buffer);
            IndexTokenBufferRecords = buffer;
            IndexFileByteLimit = int64_t{1} << 31;
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            ASSERT_TRUE(Build("tiny", ifom_create, TinyTexts(), false));
            const auto before = Snapshot();
            IndexFileByteLimit = c.limit;
            std::u16string error;
            EXPECT_FALSE(Build("tiny", ifom_read_and_add, {c.text}, false, &error));
            EXPECT_NE(error.find(u"index would exceed 2 GB"), std::u16string::npos) << UTF8Encode(error);
            EXPECT_NE(error.find(NameOf("tiny")), std::u16string::npos) << UTF8Encode(error);
            EXPECT_EQ(Snapshot(), before);
        }
    }
}

TEST_F(IndexBuildTest, PositionsBeyond31BitsStop) {
    TCVStatsList stats;
    TIndexHandler h(nullptr, ifom_create, NameOf("p.tokens"), &stats);
    ASSERT_TRUE(h.LoadedTheFiles());
    int32_t new_types = 0;
    h.SetRunningWordsAtFileStart(0);
    EXPECT_TRUE(h.HandleAWord(new_types, u"a", 0, 1, 0x7FFFFFFF, 1));
    EXPECT_FALSE(h.HandleAWord(new_types, u"b", 0, 2, int64_t{1} << 31, 1));
    EXPECT_FALSE(h.HandleAWord(new_types, u"a", 0, 3, 0, 1));  // building has stopped
    EXPECT_FALSE(h.BuildError().empty());
    EXPECT_EQ(new_types, 1);
    EXPECT_THROW(h.ProcessAfterWordHandling(u""), Exception);
    EXPECT_FALSE(std::filesystem::exists(PathOf("p.tokens")));
    EXPECT_TRUE(Snapshot().empty());
}

TEST_F(IndexBuildTest, OnlyOneOfTypeAndTokenFiles) {
    for (const char* gone : {"tiny.types", "tiny.tokens"}) {
        SCOPED_TRACE(gone);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(Build("tiny", ifom_create, TinyTexts(), false));
        std::filesystem::remove(PathOf(gone));
        const auto before = Snapshot();
        TRecordingPrompts prompts;
        for (const TIndexFileOpeningMode mode : {ifom_create, ifom_read_and_add}) {
            TIndexHandler h(nullptr, mode, NameOf("tiny.tokens"), nullptr);
            EXPECT_FALSE(h.LoadedTheFiles());
        }
        ASSERT_EQ(prompts.shown.size(), 2u);
        EXPECT_EQ(prompts.shown[0].text, NameOf("tiny.types") + u" or " + NameOf("tiny.tokens") + u" not found or faulty");
        EXPECT_EQ(prompts.shown[0].caption, u"Error");
        EXPECT_EQ(Snapshot(), before);
    }
}

}  // namespace
}  // namespace cv

// ---- through the word-list holder ----

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::RowsOf;
using testing_support::WriteFileBytes;

class IndexThroughHolder : public testing_support::WordListHolderFixture {
protected:
    // The texts' index built (or extended) by a holder and saved as list type 23.
    void BuildIndex(const std::vector<std::string>& texts, TIndexFileOpeningMode mode) {
        auto files = Files(texts);
        auto h = NewHolder();
        ASSERT_TRUE(h->StartAnIndexHandler(NameOf("idx.tokens"), mode));
        ASSERT_TRUE(h->fIndexHandler->LoadedTheFiles());
        EXPECT_NE(h->IndexRelationshipList(), nullptr);
        int32_t conversions = 0;
        ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_wordlist_index_list));
        EXPECT_EQ(h->fWLWords->Count(), 0);  // the tokens went to the index
        // The run writes no standard notes for an index: its caller does.
        EXPECT_FALSE(NotesHave(*h, list_type_as_string[lt_wordlist_index_list]));
        ASSERT_TRUE(h->SaveToFile(NameOf("idx.tokens"), 0, 0, 0));
        // Saved again: the index stays whole.
        ASSERT_TRUE(h->SaveToFile(NameOf("idx.tokens"), 0, 0, 0));
    }

    // "word freq texts" of every type of the index, in word order.
    std::vector<std::string> IndexRows() {
        TIndexHandler r(nullptr, ifom_read_only, NameOf("idx.tokens"), nullptr);
        EXPECT_TRUE(r.LoadedForQueries());
        std::vector<std::string> rows;
        r.TypeIndexTree->ForEachInOrder([&](TIndexTypeRec& rec) {
            rows.push_back(UTF8Encode(r.WordAsString(rec)) + " " + std::to_string(rec.freq) + " " +
                           std::to_string(rec.n_texts));
        });
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

TEST_F(IndexThroughHolder, IndexOfTextsEqualsTheirWordList) {
    WriteFileBytes(PathOf("a.txt"), Ascii("The cat sat. The dog\r\n"));
    WriteFileBytes(PathOf("b.txt"), Ascii("cat, dog!\r\n"));
    WriteFileBytes(PathOf("c.txt"), Ascii("a dog\r\n"));
    BuildIndex({"a.txt", "b.txt"}, ifom_create);

    auto h = NewHolder();
    auto files = Files({"a.txt", "b.txt"});
    int32_t conversions = 0;
    ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    EXPECT_EQ(IndexRows(), RowsOf(*h->fWLWords));

    // Tokens: type, text number and byte position of the word's first byte;
    // the last of each text marked as its end.
    {
        TIndexHandler r(nullptr, ifom_read_only, NameOf("idx.tokens"), nullptr);
        ASSERT_TRUE(r.LoadedForQueries());
        EXPECT_EQ(r.fStats->Count(), 2);
        std::vector<std::vector<int32_t>> tokens;
        TTokensFileRec rec;
        for (int32_t n = 0; r.IndexTokenRecFromN(n, rec); ++n)
            tokens.push_back({static_cast<int32_t>(IndexTypeNumber(rec.word_type_number)), rec.file_number,
                              rec.file_byte_position, TypeRecIsTextEnd(rec.word_type_number) ? 1 : 0});
        EXPECT_EQ(tokens, (std::vector<std::vector<int32_t>>{{0, 1, 0, 0},
                                                            {1, 1, 4, 0},
                                                            {2, 1, 8, 0},
                                                            {0, 1, 13, 0},
                                                            {3, 1, 17, 1},
                                                            {1, 2, 0, 0},
                                                            {3, 2, 5, 1}}));
    }

    // A third text added: it is text 3, and the word counts follow.
    BuildIndex({"c.txt"}, ifom_read_and_add);
    auto all = NewHolder();
    auto three = Files({"a.txt", "b.txt", "c.txt"});
    ASSERT_TRUE(all->MakeWordlist(*three, simple_list, conversions, lt_word_list));
    EXPECT_EQ(IndexRows(), RowsOf(*all->fWLWords));
    TIndexHandler r(nullptr, ifom_read_only, NameOf("idx.tokens"), nullptr);
    ASSERT_TRUE(r.LoadedForQueries());
    EXPECT_EQ(r.fStats->Count(), 3);
    TTokensFileRec rec;
    ASSERT_TRUE(r.IndexTokenRecFromN(8, rec));
    EXPECT_EQ(rec.file_number, 3);
    EXPECT_EQ(rec.word_type_number, 3u | kTypeRecTextEnd);
}

}  // namespace
}  // namespace cv
