#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/input/html_utils.h"
#include "platform/vcl/Classes.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using cv::testing_support::Bytes;
using cv::testing_support::MarkedUtf16Bytes;
using cv::testing_support::TempFolderTest;
using cv::testing_support::WriteFileBytes;

namespace {

std::string Utf8(const std::u16string& s) { return UTF8Encode(s); }

// Decodes text in a buffer with room for the terminating zero.
std::u16string Decoded(const std::u16string& text, const TEntityRecList& list, int32_t* length = nullptr) {
    std::vector<char16_t> buffer(text.begin(), text.end());
    buffer.push_back(0);
    buffer.push_back(u'#');  // must stay: nothing is written past the text's zero
    const int32_t n = DecodeHtmlEntities(buffer.data(), list);
    EXPECT_EQ(buffer.back(), u'#');
    EXPECT_EQ(buffer[static_cast<size_t>(n)], 0);
    if (length) *length = n;
    return std::u16string(buffer.data(), static_cast<size_t>(n));
}

class EntityListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.LoadUpDefaults();
        for (const char16_t* line : {u"&amp;\t38", u"&smile; 128512", u"&nul; 0", u"&huge; 1114112",
                                     u"&half; 55296", u"&neg; -62"})
            ASSERT_TRUE(list.AddIfFormatOK(line));
    }
    TEntityRecList list;
};

}  // namespace

TEST(EntityListDefaults, StartUpMakesTheListWithItsThreeDefaults) {
    html_utils_initialization();
    ASSERT_NE(EntityList, nullptr);
    ASSERT_EQ(EntityList->Count(), 3);
    const struct { const char16_t* human; int32_t code; } expected[] = {
        {u"&gt;", 62}, {u"&lt;", 60}, {u"&ast;", 42}};
    for (int32_t i = 0; i < 3; ++i) {
        const TEntity_rec& e = EntityList->Holder(i)->data;
        EXPECT_EQ(e.human, expected[i].human);
        EXPECT_EQ(e.char_num, expected[i].code);
        EXPECT_EQ(e.len, static_cast<int32_t>(e.human.size()));
    }
    EXPECT_EQ(EntityList->Holder(3), nullptr);
    EXPECT_EQ(EntityList->Holder(-1), nullptr);

    std::u16string text = u"a &GT; b &ast; c";
    text.push_back(0);
    EXPECT_EQ(DecodeHtmlEntities(text.data()), 9);
    EXPECT_EQ(std::u16string(text.c_str()), u"a > b * c");

    html_utils_finalization();
    EXPECT_EQ(EntityList, nullptr);
    // Without a list only numeric references are decoded.
    std::u16string more = u"&gt;&#65;";
    more.push_back(0);
    DecodeHtmlEntities(more.data());
    EXPECT_EQ(std::u16string(more.c_str()), u"&gt;A");
    html_utils_initialization();
}

TEST_F(EntityListTest, EntityEntriesAndTheirValues) {
    const struct {
        const char16_t* entry;
        bool taken;
        const char16_t* human;
        int32_t code;
    } cases[] = {
        {u"&quot;\t34", true, u"&quot;", 34},
        {u"&quot; \"", true, u"&quot;", 34},          // a single character: its code
        {u"&copy; \u00A9", true, u"&copy;", 0xA9},
        {u"&grin; \U0001F600", true, u"&grin;", 0x1F600},  // a pair: its code point
        {u"&tab;\t ", true, u"&tab;", 0},              // nothing after the split
        {u"&a b\t7", true, u"&a b", 7},                // the tab comes first
        {u"&big; 99999999999", true, u"&big;", 2147483647},
        {u"&gt;", false, nullptr, 0},                  // no split
        {u"gt; 62", false, nullptr, 0},                // no "&"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.entry));
        TEntityRecList one;
        EXPECT_EQ(one.AddIfFormatOK(c.entry), c.taken);
        ASSERT_EQ(one.Count(), c.taken ? 1 : 0);
        if (!c.taken) continue;
        EXPECT_EQ(one.Holder(0)->data.human, c.human);
        EXPECT_EQ(one.Holder(0)->data.char_num, c.code);
    }
}

TEST_F(EntityListTest, DecodingTable) {
    const struct {
        const char16_t* text;
        std::u16string expected;
    } cases[] = {
        // named
        {u"x &gt; y", u"x > y"},
        {u"&GT;&Lt;", u"><"},
        {u"&gt y", u"&gt y"},               // a blank instead of ";"
        {u"&gt", u"&gt"},                   // the text ends before the ";"
        {u"&&amp;&", u"&&&"},
        {u"tom &amp; jerry", u"tom & jerry"},
        {u"&smile;!", u"\U0001F600!"},        // above FFFF: a surrogate pair
        {u"&nul;x", u"&nul;x"},             // never a zero
        {u"&huge;", u"&huge;"},             // beyond Unicode
        {u"&half;", u"&half;"},             // a lone surrogate
        {u"&neg;", u"&neg;"},
        {u"&averyveryverylongname;", u"&averyveryverylongname;"},
        // decimal and hexadecimal
        {u"&#65;&#x41;", u"AA"},
        {u"&#65 &#x61", u"A a"},
        {u"&#x4a;&#x4A;", u"JJ"},
        {u"&#X41;&#XE9;&#X1F600;", u"A\u00E9\U0001F600"},  // a capital X as a small one
        {u"&#X4a &#XaBc;", u"J \u0ABC"},
        {u"&#;", u"&#;"},
        {u"&#x;", u"&#x;"},
        {u"&#X;", u"&#X;"},
        {u"&#XG1;", u"&#XG1;"},
        {u"&#0;", u"&#0;"},
        {u"&#65536;", u"\U00010000"},
        {u"&#x1F600;", u"\U0001F600"},
        {u"&#x10FFFF;", u"\U0010FFFF"},
        {u"&#1114112;", u"&#1114112;"},
        {u"&#xD800;", u"&#xD800;"},
        {u"&#99999999999999999999999;", u"&#99999999999999999999999;"},
        {u"&#xFFFFFFFFFFFFFFFF41;", u"&#xFFFFFFFFFFFFFFFF41;"},
        {u"&#", u"&#"},
        // other
        {u"a&", u"a&"},
        {u"&", u"&"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        int32_t length = -1;
        EXPECT_EQ(Decoded(c.text, list, &length), c.expected);
        EXPECT_EQ(length, static_cast<int32_t>(c.expected.size()));
    }
}

// Decoding counted units: a zero unit is copied like any other and is no
// blank or ";" to end a name; the end of the units ends a name as the end of
// a text does; nothing is written past the units.
TEST_F(EntityListTest, CountedUnitsKeepTheirZeros) {
    using namespace std::string_literals;
    const struct {
        std::u16string text, expected;
    } cases[] = {
        {u"&lt;q\0y w q\0y w\r\n"s, u"<q\0y w q\0y w\r\n"s},  // zeros after an entity
        {u"a\0&gt;b"s, u"a\0>b"s},                             // a zero before it
        {u"&gt;\0\0b"s, u">\0\0b"s},                           // two zeros
        {u"&gt;b\0"s, u">b\0"s},                               // a zero at the end
        {u"&#65;\0"s, u"A\0"s},
        {u"&#65\0;"s, u"A\0;"s},                               // the number ends at the zero
        {u"&#x\0"s, u"&#x\0"s},
        {u"&gt\0;"s, u"&gt\0;"s},                              // the zero is part of the name
        {u"&\0gt;"s, u"&\0gt;"s},
        {u"\0&"s, u"\0&"s},
        {u"&gt"s, u"&gt"s},                                     // the name ends with the units
        {u"&amp"s, u"&amp"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        std::vector<char16_t> buffer(c.text.begin(), c.text.end());
        buffer.push_back(u'#');  // not one of the units: never read or written
        const auto count = static_cast<int32_t>(c.text.size());
        const int32_t n = DecodeHtmlEntities(buffer.data(), count, list);
        ASSERT_EQ(n, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(std::u16string(buffer.data(), static_cast<size_t>(n)), c.expected);
        if (n < count) {
            EXPECT_EQ(buffer[static_cast<size_t>(n)], 0);
        }
        EXPECT_EQ(buffer.back(), u'#');
    }
    // Without zeros the counted units decode as the text they make.
    for (const std::u16string text : {u"x &gt; y", u"&&amp;&", u"&smile;!", u"&#65 &#x61", u"&#", u"a&", u"&gt"}) {
        SCOPED_TRACE(Utf8(text));
        std::u16string units = text;
        const int32_t n = DecodeHtmlEntities(units.data(), static_cast<int32_t>(units.size()), list);
        EXPECT_EQ(units.substr(0, static_cast<size_t>(n)), Decoded(text, list));
    }
}

TEST_F(EntityListTest, AnEmptyListDecodesNumbersOnly) {
    TEntityRecList empty;
    EXPECT_EQ(Decoded(u"&gt;&#62;", empty), u"&gt;>");
}

// ---- user text files ----

namespace {

class EntryCollector : public TSimpleUserTextFileReader {
public:
    bool AddIfFormatOK(const std::u16string& entry) override {
        entries.push_back(entry);
        return true;
    }
    std::vector<std::u16string> entries;
};

Bytes AnsiBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

class UserTextFileTest : public TempFolderTest {
protected:
    UserTextFileTest() : TempFolderTest("user_text_") {}
    std::vector<std::u16string> Read(const Bytes& bytes, bool* ok = nullptr) {
        WriteFileBytes(PathOf("list.txt"), bytes);
        EntryCollector reader;
        const bool result = reader.LoadedFromFile(NameOf("list.txt"));
        if (ok) *ok = result;
        return reader.entries;
    }
};

using Entries = std::vector<std::u16string>;

}  // namespace

TEST_F(UserTextFileTest, EightBitEntriesCommentsAndLineEnds) {
    const struct {
        std::string text;
        Entries expected;
    } cases[] = {
        {"apple,pear", {u"apple", u"pear"}},
        {"  apple \t,\tpear  \r\n", {u"apple", u"pear"}},
        {"; fruit, of course\r\nplum", {u"plum"}},
        {"a\rb\nc\fd\r\n\r\ne", {u"a", u"b", u"c", u"d", u"e"}},
        {"fig ; not a comment, ;comment, here\nlime", {u"fig ; not a comment", u"lime"}},
        {"a\vb", {u"a\vb"}},  // VT ends entries only in UTF-16 text
        {",,,", {}},
        {std::string("one\0two", 7), {u"one"}},
        {"caf\xE9", {u"caf\u00E9"}},  // the default code page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        EXPECT_EQ(Read(AnsiBytes(c.text), &ok), c.expected);
        EXPECT_TRUE(ok);
    }
}

TEST_F(UserTextFileTest, Utf16EntriesInBothByteOrders) {
    const std::u16string text = u"caf\u00E9,na\u00EFve\u2028; note, with comma\u2029x\vy\r\n\u4E2D";
    const Entries expected = {u"caf\u00E9", u"na\u00EFve", u"x", u"y", u"\u4E2D"};
    EXPECT_EQ(Read(MarkedUtf16Bytes(text, false)), expected);
    EXPECT_EQ(Read(MarkedUtf16Bytes(text, true)), expected);
    // An odd last byte is not part of the text.
    Bytes odd = MarkedUtf16Bytes(u"ab", false);
    odd.push_back('c');
    EXPECT_EQ(Read(odd), Entries{u"ab"});
}

TEST_F(UserTextFileTest, MissingAndShortFiles) {
    EntryCollector reader;
    EXPECT_FALSE(reader.LoadedFromFile(NameOf("none.txt")));
    bool ok = true;
    EXPECT_TRUE(Read(Bytes{'a'}, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Read(Bytes{}, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(Read(Bytes{'a', 'b'}, &ok), Entries{u"ab"});
    EXPECT_TRUE(ok);
}

TEST_F(UserTextFileTest, AnEntitiesFileReplacesTheDefaults) {
    TEntityRecList list;
    list.LoadUpDefaults();
    WriteFileBytes(PathOf("html_entities.txt"),
                   AnsiBytes("; entities\r\n&nbsp; 160\r\n&hellip;\t8230, &eq; =\r\nbad line\r\n"));
    ASSERT_TRUE(list.LoadedFromFile(NameOf("html_entities.txt")));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Holder(0)->data.human, u"&nbsp;");
    EXPECT_EQ(list.Holder(1)->data.char_num, 8230);
    EXPECT_EQ(list.Holder(2)->data.char_num, u'=');
    EXPECT_EQ(Decoded(u"a&nbsp;b&gt;&EQ;", list), u"a\u00A0b&gt;=");

    // A file that is missing leaves the list empty.
    EXPECT_FALSE(list.LoadedFromFile(NameOf("missing.txt")));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.LongestHuman(), 0);
}

TEST(UserTextStream, ReadsFromTheStreamsPosition) {
    TMemoryStream stream;
    const char bytes[] = "skip" "\xFF\xFE" "a\0,\0b\0";
    stream.WriteBuffer(bytes, sizeof bytes - 1);
    stream.SetPosition(4);
    TUserText text;
    ASSERT_TRUE(ReadUserText(stream, text));
    EXPECT_TRUE(text.wide);
    EXPECT_EQ(text.wide_text, u"a,b");
    stream.SetPosition(sizeof bytes - 2);
    EXPECT_FALSE(ReadUserText(stream, text));
    EXPECT_TRUE(text.wide_text.empty() && text.bytes.empty());
}
