// Index reading and queries on hand-made indexes: opening and its refusals,
// look-ups, token chains, phrase contexts, the sorted-word list's stream and
// the text export.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win/Prompts.h"
#include "tests/wordlists/index_support.h"

namespace cv {
namespace {

using namespace index_test;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

using Jumps = std::vector<std::pair<int32_t, uint32_t>>;  // text from 0, byte position

// Flattens a jump list into (text, byte position) pairs so that whole lists compare with
// EXPECT_EQ.
Jumps ItemsOf(const TKwickerJumpToList& list) {
    Jumps out;
    for (int32_t i = 0; i < list.Count(); ++i) out.emplace_back(list.GetAJump(i).file_number, list.GetAJump(i).byte_position);
    return out;
}

class IndexReadTest : public IndexFileTest {
protected:
    // The load result is only expected, not asserted, so a caller still gets the handler after a
    // failed load.
    std::unique_ptr<TIndexHandler> Open(const std::string& base) {
        auto h = std::make_unique<TIndexHandler>(nullptr, ifom_read_only, NameOf(base + ".tokens"), nullptr);
        EXPECT_TRUE(h->LoadedForQueries());
        return h;
    }
};

TEST_F(IndexReadTest, OpensAndLooksUpInBothEncodings) {
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        WriteTinyIndex(NameOf("tiny"), unicode);
        auto h = Open("tiny");
        EXPECT_EQ(h->IsUnicode(), unicode);
        // The tiny index has 5 tokens and 3 types. The tree's token total matches the handler's.
        EXPECT_EQ(h->TotalTokensInIndex, 5);
        EXPECT_EQ(h->overall_index_types, 3);
        EXPECT_EQ(h->TypeIndexTree->fTotal_tokens, 5);
        EXPECT_EQ(h->least_frequent_entry_showing, 1);
        ASSERT_NE(h->fStats, nullptr);
        EXPECT_EQ(h->fStats->Count(), 2);
        EXPECT_EQ(h->WordNumberFromWord(u"the"), 0);
        EXPECT_EQ(h->WordNumberFromWord(u"cat"), 1);
        EXPECT_EQ(h->WordNumberFromWord(u"sat"), 2);
        EXPECT_EQ(h->WordNumberFromWord(u"dog"), -1);
        EXPECT_EQ(h->WidestringFromPointer(h->WordFromWordType(2)), u"sat");
        // Type 3 is past the three types, so no word pointer comes back. WidestringFromPointer
        // turns null into an empty string.
        EXPECT_EQ(h->WordFromWordType(3), nullptr);
        EXPECT_EQ(h->WidestringFromPointer(nullptr), u"");
        // WordOfTypeNumber is called only after BuildWordsInNumberOrder. Numbers outside 0 to 2
        // then give an empty string.
        h->BuildWordsInNumberOrder();
        EXPECT_EQ(h->WordOfTypeNumber(1), u"cat");
        EXPECT_EQ(h->WordOfTypeNumber(3), u"");
        EXPECT_EQ(h->WordOfTypeNumber(-1), u"");
        TTokensFileRec rec;
        ASSERT_TRUE(h->IndexTokenRecFromN(4, rec));
        EXPECT_EQ(rec.word_type_number, 2u | kTypeRecTextEnd);
        // Token 5 is past the five records, so the look-up fails.
        EXPECT_FALSE(h->IndexTokenRecFromN(5, rec));

        // A type number with kNoIndexType and the text-end mark shows as "*" and still counts as
        // known.
        const TTypeRecArrayText all = h->TypeRecArrayToString({0, kNoIndexType | kTypeRecTextEnd, 2});
        EXPECT_EQ(all.text, u"the * sat");
        EXPECT_TRUE(all.ok);
        // The unknown type 7 is left out of the text. Its absence shows only in ok being false.
        const TTypeRecArrayText missing = h->TypeRecArrayToString({1, 7, 2});
        EXPECT_EQ(missing.text, u"cat");
        EXPECT_FALSE(missing.ok);
    }
}

TEST_F(IndexReadTest, ContextsOfWordsAndPhrases) {
    WriteTinyIndex(NameOf("tiny"), false);
    auto h = Open("tiny");
    std::string phrase_of_103;
    for (int i = 0; i < 103; ++i) phrase_of_103 += "the ";
    const struct {
        std::u16string phrase;
        Jumps expected;
    } cases[] = {
        {u"the", {{0, 0}, {0, 8}}},        // one word: every token
        {u"cat", {{0, 4}, {1, 0}}},        // the marks of a token do not matter
        {u"the cat", {{0, 0}}},            // not from the last word of text 1 into text 2
        {u"cat sat", {{1, 0}}},
        {u"  the   cat ", {{0, 0}}},       // spaces around and between words
        {u"sat the", {}},                  // never at the last token
        {u"the the", {}},
        {u"dog", {}},
        {u"cat dog", {}},
        {u"", {}},
        {std::u16string(phrase_of_103.begin(), phrase_of_103.end()), {}},  // longer than 102 words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phrase.begin(), c.phrase.end()));
        // AllContextsOf returns a list per phrase. Each case compares its jumps in the order
        // found.
        EXPECT_EQ(ItemsOf(*h->AllContextsOf(c.phrase)), c.expected);
    }

    // The tokens of a word in chain order, and its texts once each.
    auto cat = h->ListOfAllContextsToAWord(u"cat");
    ASSERT_EQ(cat->Count(), 2);
    // Tokens come in chain order as index places 1 and 3. The file number here counts from 1, so
    // the second "cat" is in text 2.
    EXPECT_EQ(cat->HolderAt(0)->data.index_place, 1);
    EXPECT_EQ(cat->HolderAt(1)->data.index_place, 3);
    EXPECT_EQ(cat->HolderAt(1)->data.data.file_number, 2);
    EXPECT_EQ(h->ListOfAllContextsToAWord(u"dog")->Count(), 0);
    for (const TypeSpec& t : TinyTypes()) {
        auto tokens = h->ListOfAllContextsToAWord(t.word);
        std::vector<int32_t> texts;
        // A text is counted each time the file number changes. This matches n_texts only because
        // each chain runs through the texts in order.
        for (int32_t i = 0; i < tokens->Count(); ++i)
            if (texts.empty() || texts.back() != tokens->HolderAt(i)->data.data.file_number)
                texts.push_back(tokens->HolderAt(i)->data.data.file_number);
        EXPECT_EQ(static_cast<int32_t>(texts.size()), t.n_texts);
        EXPECT_EQ(tokens->Count(), t.freq);
    }

    TKwickerJumpToList jumps;
    jumps.AddOne({9, 9});
    // The jumps are appended after the existing {9, 9} entry, which is kept.
    h->AddListOfAllContextsTo(u"the", jumps);
    EXPECT_EQ(ItemsOf(jumps), (Jumps{{9, 9}, {0, 0}, {0, 8}}));
}

TEST_F(IndexReadTest, PositionsOfAnIndexWithoutTheByteOffsetMarkOnlyChooseTheText) {
    wordlist_index_settings_rec settings = TinySettings(false);
    // Zeroing the spare bytes removes the byte-position mark. Positions then read as 0, and a word
    // gives one jump per text.
    std::memset(settings.spare, 0, sizeof settings.spare);
    WriteIndex(NameOf("old"), TinyTokens(), TinyTypes(), settings, {u"a", u"b"});
    auto h = Open("old");
    // Both tokens of "the" are in text 0, so they give one jump at position 0.
    EXPECT_EQ(ItemsOf(*h->AllContextsOf(u"the")), (Jumps{{0, 0}}));
    TKwickerJumpToList jumps;
    h->AddListOfAllContextsTo(u"cat", jumps);
    EXPECT_EQ(ItemsOf(jumps), (Jumps{{0, 0}, {1, 0}}));
}

TEST_F(IndexReadTest, MinimumShowFrequencyLoadsFewerTypesButCountsAllTokens) {
    // "rare" (type 0) four times, "common" (type 1) five times, all in text 1.
    std::vector<TTokensFileRec> tokens;
    for (int32_t i = 0; i < 9; ++i) {
        const uint32_t type = i < 4 ? 0 : 1;
        // Each word's chain ends at its last token, 3 for "rare" and 8 for "common". Token 8 also
        // closes text 1, and byte positions step by 10.
        const int32_t next = (i == 3 || i == 8) ? -1 : i + 1;
        tokens.push_back({type | (i == 8 ? kTypeRecTextEnd : 0u), next, 1, i * 10});
    }
    const std::vector<TypeSpec> types = {{0, 3, 4, 1, 4, u"rare"}, {4, 8, 9, 1, 5, u"common"}};
    WriteIndex(NameOf("freq"), tokens, types, TinySettings(true, 5), {u"a"});
    auto h = Open("freq");
    // With minimum show frequency 5, "rare" with 4 tokens is not loaded, yet all 9 tokens still
    // count.
    EXPECT_EQ(h->TypeIndexTree->Count(), 1);
    EXPECT_EQ(h->TotalTokensInIndex, 9);
    EXPECT_EQ(h->TypeIndexTree->fTotal_tokens, 9);
    EXPECT_EQ(h->least_frequent_entry_showing, 5);
    EXPECT_EQ(h->WordNumberFromWord(u"rare"), -1);
    EXPECT_EQ(h->WordNumberFromWord(u"common"), 1);
    h->BuildWordsInNumberOrder();
    EXPECT_EQ(h->WordOfTypeNumber(0), u"");
    EXPECT_EQ(h->WordOfTypeNumber(1), u"common");
    // An unloaded word has no contexts, even though its tokens are in the file.
    EXPECT_EQ(h->AllContextsOf(u"rare")->Count(), 0);

    // ReloadTypesForQueries loads every type regardless of frequency, so "rare" is found as type 0
    // with its four tokens.
    ASSERT_TRUE(h->ReloadTypesForQueries());
    EXPECT_EQ(h->TypeIndexTree->Count(), 2);
    EXPECT_EQ(h->WordNumberFromWord(u"rare"), 0);
    EXPECT_EQ(h->AllContextsOf(u"rare")->Count(), 4);
}

TEST_F(IndexReadTest, OpeningRefusals) {
    // The recording prompt catches the messages that opening shows, so the test can count them.
    TRecordingPrompts prompts;
    {
        TIndexHandler h(nullptr, ifom_read_only, NameOf("none.tokens"), nullptr);
        EXPECT_FALSE(h.LoadedForQueries());
        // A missing tokens file is refused without any message.
        EXPECT_TRUE(prompts.shown.empty());
    }
    WriteTinyIndex(NameOf("half"), false);
    // With the types file gone, opening fails with one "Error" prompt that names both files.
    std::filesystem::remove(PathOf("half.types"));
    {
        TIndexHandler h(nullptr, ifom_read_only, NameOf("half.tokens"), nullptr);
        EXPECT_FALSE(h.LoadedForQueries());
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text,
                  NameOf("half.types") + u" or " + NameOf("half.tokens") + u" not found or faulty");
        EXPECT_EQ(prompts.shown[0].caption, u"Error");
    }
    WriteTinyIndex(NameOf("nostats"), false);
    // Removing the ".stats" file leaves the handler with no statistics to load.
    std::filesystem::remove(PathOf("nostats.stats"));
    {
        // No ".stats" and none kept after the settings block: not loaded.
        TIndexHandler h(nullptr, ifom_read_only, NameOf("nostats.tokens"), nullptr);
        EXPECT_FALSE(h.LoadedForQueries());
        // The refused load leaves the type tree empty.
        EXPECT_EQ(h.TypeIndexTree->Count(), 0);
    }
}

// Damaged files that carry good heads raise "Failed to read" naming the file.
TEST_F(IndexReadTest, DamagedFilesRaiseFailedToRead) {
    struct Case {
        const char* what;
        void (*damage)(Bytes& tokens, Bytes& types);
        const char* file;
    };
    const Case cases[] = {
        {"token count beyond the file", [](Bytes& tokens, Bytes&) { tokens[57] = 50; }, "bad.tokens"},
        {"settings block cut", [](Bytes& tokens, Bytes&) { tokens.erase(tokens.end() - 100, tokens.end()); }, "bad.tokens"},
        {"type number differs from its slot", [](Bytes&, Bytes& types) { types[61 + 12 + 8] = 2; }, "bad.types"},
        {"type count beyond the file", [](Bytes&, Bytes& types) { types[57] = 0; types[58] = 1; }, "bad.types"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tiny index is rewritten for each case, so only that case's damage is present.
        WriteTinyIndex(NameOf("bad"), false);
        Bytes tokens = ReadFileBytes(PathOf("bad.tokens"));
        Bytes types = ReadFileBytes(PathOf("bad.types"));
        c.damage(tokens, types);
        WriteFileBytes(PathOf("bad.tokens"), tokens);
        WriteFileBytes(PathOf("bad.types"), types);
        TIndexHandler h(nullptr, ifom_read_only, NameOf("bad.tokens"), nullptr);
        // Loading with these damaged files throws instead of returning false. The message names
        // the damaged file, and fOk is false afterwards.
        try {
            h.LoadedForQueries();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"Failed to read " + NameOf(c.file));
        }
        EXPECT_FALSE(h.fOk);
    }
}

TEST_F(IndexReadTest, DamagedChainsEnd) {
    // Token 2 of "the" points back to token 0: the walk stops there.
    std::vector<TTokensFileRec> tokens = TinyTokens();
    // The chain of "the" runs 0, 2, 0. The walk stops on returning to token 0, giving two tokens,
    // not a loop.
    tokens[2].next_known_token = 0;
    WriteIndex(NameOf("loop"), tokens, TinyTypes(), TinySettings(false), {u"a", u"b"});
    auto h = Open("loop");
    EXPECT_EQ(h->ListOfAllContextsToAWord(u"the")->Count(), 2);
    EXPECT_EQ(h->AllContextsOf(u"the")->Count(), 2);
    // A chain into the settings block ends at the last token record.
    tokens = TinyTokens();
    // Token 5 would be the settings block, so the chain of "sat" ends after its one token.
    tokens[4].next_known_token = 5;
    WriteIndex(NameOf("past"), tokens, TinyTypes(), TinySettings(false), {u"a", u"b"});
    auto p = Open("past");
    EXPECT_EQ(p->ListOfAllContextsToAWord(u"sat")->Count(), 1);
}

TEST_F(IndexReadTest, SortedWordsStreamHoldsNoAddresses) {
    WriteTinyIndex(NameOf("tiny"), true);
    auto h = Open("tiny");
    // SortedWords is only filled by BuildSortedWords. The order is alphabetical, so "cat" comes
    // first.
    h->BuildSortedWords();
    TIndexTypeList& list = *h->TypeIndexTree->SortedWords;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(h->WidestringFromPointer(list.HolderAt(0)->word_rec), u"cat");
    TMemoryStream m;
    ASSERT_TRUE(list.SaveToStream(m));
    // Five leading bytes come first, then 40 bytes for each of the three words.
    ASSERT_EQ(m.Size(), 4 + 1 + 3 * 40);
    // cat, sat, the: the stored fields, then four zero bytes.
    const Bytes saved(m.Memory(), m.Memory() + m.Size());
    const TypeSpec cat = TinyTypes()[1];
    const Bytes cat_stored = TypeBytes(cat, 1, true);
    // The first 36 bytes of each entry are the stored type fields of that word, the same as in the
    // types file record.
    EXPECT_EQ(Bytes(saved.begin() + 5, saved.begin() + 5 + 36), Bytes(cat_stored.begin(), cat_stored.begin() + 36));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Bytes(saved.begin() + 5 + 40 * i + 36, saved.begin() + 5 + 40 * i + 40), Bytes(4, 0));

    TIndexTypeList back(h.get());
    m.SetPosition(0);
    ASSERT_TRUE(back.ReadFromStream(m));
    ASSERT_EQ(back.Count(), 3);
    // Read back, "the" keeps type number 0, but its word pointer is null: the stream holds no
    // addresses.
    EXPECT_EQ(back.HolderAt(2)->data.word_type_num, 0u);
    EXPECT_EQ(back.HolderAt(2)->word_rec, nullptr);
    // A count the stream cannot hold reads nothing.
    TMemoryStream bad;
    // 20 bytes cannot hold the three entries, so the read fails and leaves the list empty.
    bad.WriteBuffer(saved.data(), 20);
    bad.SetPosition(0);
    EXPECT_FALSE(back.ReadFromStream(bad));
    EXPECT_EQ(back.Count(), 0);
}

TEST_F(IndexReadTest, ExportData) {
    // Three texts so that the positions of "the" name two of them.
    std::vector<TTokensFileRec> tokens = {
        {0, 2, 1, 0},
        {1 | kTypeRecSentEnd, -1, 1, 4},
        {0 | kTypeRecTextEnd, 4, 1, 8},
        {2 | kTypeRecSentEnd | kTypeRecTextEnd, -1, 2, 0},
        {0, -1, 3, 12},
        {2 | kTypeRecSentEnd, -1, 3, 16},
        {2, -1, 3, 20},
    };
    // The chains are "the" 0, 2, 4 and "x" 3, 5, 6. Each chain is linked across texts.
    tokens[3].next_known_token = 5;
    tokens[5].next_known_token = 6;
    const std::vector<TypeSpec> types = {{0, 4, 5, 2, 3, u"the"}, {1, 1, 2, 1, 1, u"end"}, {3, 6, 7, 2, 3, u"x"}};
    WriteIndex(NameOf("ex"), tokens, types, TinySettings(false), {u"/t/one.txt", u"/t/two.txt", u"/t/three.txt"});
    auto h = Open("ex");
    ASSERT_TRUE(h->ExportData(NameOf("ex.txt"), true, u"The"));
    const Bytes got = ReadFileBytes(PathOf("ex.txt"));
    // The export has 3 tokens in text 1, 1 in text 2 and 3 in text 3. "The" is upper-cased and
    // found 3 times in texts 1 and 3. Sentences end after tokens 1, 3 and 5, and token 6 is the
    // fourth sentence.
    const std::string expected =
        "3 texts\r\nword lengths:\r\n"
        "3,1,3\r\n"
        "THE: 3 entries found\r\n"
        "/t/one.txt\r\nbyte positions: 0,8\r\n"
        "/t/three.txt\r\nbyte positions: 12\r\n"
        "4 sentences\r\nword lengths:\r\n"
        "2,2,2,1\r\n";
    EXPECT_EQ(std::string(got.begin(), got.end()), expected);

    // With the flag false and no word, only the text count and the word lengths per text are
    // written.
    ASSERT_TRUE(h->ExportData(NameOf("plain.txt"), false, u""));
    const Bytes plain = ReadFileBytes(PathOf("plain.txt"));
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "3 texts\r\nword lengths:\r\n3,1,3\r\n");
}

}  // namespace
}  // namespace cv
