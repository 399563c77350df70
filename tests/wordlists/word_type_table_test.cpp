// The word types' hash table: keys of every length around the ones held
// whole in their slots, zero bytes, UTF-16 units below and from 0x100,
// prefixes, look-ups that may read past the key, a table so small that every
// key collides and it grows, and retiring.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wordlists/counting/WordTypeTable.h"

namespace {

using cv::TUnitSpan;
using cv::TWordTypeTable;

struct TTableKey {
    std::string word;    // bytes of the key's units
    std::string prefix;
};

// Keys that differ only where a held key's padding, length or prefix tells
// them apart.
std::vector<TTableKey> OddKeys() {
    std::vector<TTableKey> keys = {
        {"", ""},
        {"", "<t>"},
        {std::string(1, '\0'), ""},
        {std::string("A\0", 2), ""},
        {"A", ""},
        {"A", "<t>"},
        {"<t>A", ""},
        {"ABCDEFG", ""},
        {std::string("ABCDEFG\0", 8), ""},
        {"ABCDEFGH", ""},
        {"ABCDEFGI", ""},
        {"ABCDEFGHI", ""},
        {"ABCDEFGHJ", ""},
        {"ABCDEFGH", "<x>"},
        {std::string("A\0", 2), std::string("<\0>\0", 4)},
        {std::string("<\0>\0A\0", 6), ""},
        {"\xC3\xA9t\xC3\xA9", ""},
        {"SHEPHERD'S", ""},
        {"LONG-SUFFERING", ""},
        {std::string(300, 'Q'), ""},
        {std::string(299, 'Q') + "R", ""},
    };
    for (int n = 1; n <= 17; ++n) keys.push_back({std::string(static_cast<size_t>(n), 'z'), ""});
    // As UTF-16 (little-endian units): below and from 0x100, eight and nine
    // units, a unit whose low byte is another's.
    const auto units = [](std::u16string u) {
        std::string b;
        for (const char16_t c : u) {
            b.push_back(static_cast<char>(c & 0xFF));
            b.push_back(static_cast<char>(c >> 8));
        }
        return b;
    };
    for (const std::u16string u : {u"\u00FF", u"\u0100", u"\u01FF", u"ABCDEFGH", u"ABCDEFG\u0148",
                                   u"ABCDEFG\u0048\u0100", u"ABCDEFGHI", u"\u00E9t\u00E9", u"\u0410\u0411"})
        keys.push_back({units(u), ""});
    return keys;
}

// The key's units in a larger buffer, so that 16 bytes may be read from it.
struct TPadded {
    std::string bytes;
    TUnitSpan span;
    explicit TPadded(const std::string& key, int32_t unit) : bytes(key + std::string(16, '\x7F')) {
        span = {bytes.data(), static_cast<uint32_t>(key.size()) / static_cast<uint32_t>(unit)};
    }
};

TEST(WordTypeTable, EveryKeyFoundAgainAtItsOwnNode) {
    for (const int32_t unit : {1, 2}) {
        for (const size_t first_slots : {size_t{2}, size_t{1024}}) {
            SCOPED_TRACE(testing::Message() << "unit " << unit << ", first slots " << first_slots);
            TWordTypeTable table(unit, 3, first_slots);
            std::vector<TTableKey> keys;
            for (const TTableKey& k : OddKeys())
                if (k.word.size() % unit == 0 && k.prefix.size() % unit == 0) keys.push_back(k);
            std::vector<int32_t> nodes;
            for (const TTableKey& k : keys) {
                SCOPED_TRACE(k.word.substr(0, 20));
                const TPadded w(k.word, unit), p(k.prefix, unit);
                const TWordTypeTable::TKey key = table.KeyOf(w.span, p.span, true);
                ASSERT_EQ(table.Find(w.span, p.span, key), -1) << "not there before it is added";
                nodes.push_back(table.Add(w.span, p.span, key));
            }
            ASSERT_EQ(table.LiveCount(), static_cast<int32_t>(keys.size()));
            for (size_t i = 0; i < keys.size(); ++i) {
                SCOPED_TRACE(keys[i].word.substr(0, 20));
                // The key read to its last byte only, and read 16 bytes at a time.
                const TUnitSpan w{keys[i].word.data(), static_cast<uint32_t>(keys[i].word.size() / unit)};
                const TUnitSpan p{keys[i].prefix.data(), static_cast<uint32_t>(keys[i].prefix.size() / unit)};
                const TPadded pw(keys[i].word, unit), pp(keys[i].prefix, unit);
                EXPECT_EQ(table.Find(w, p, table.KeyOf(w, p)), nodes[i]);
                EXPECT_EQ(table.Find(pw.span, pp.span, table.KeyOf(pw.span, pp.span, true)), nodes[i]);
                const cv::Wordlist_tree_rec& n = table.Node(nodes[i]);
                EXPECT_EQ(std::string(static_cast<const char*>(n.w), n.w_units * unit), keys[i].word);
                EXPECT_EQ(std::string(static_cast<const char*>(n.prefixo_or_tag), n.prefix_units * unit),
                          keys[i].prefix);
            }

            // A retired key is gone; the keys it collided with are not.
            const int32_t gone = nodes[4];
            table.Retire(gone);
            for (size_t i = 0; i < keys.size(); ++i) {
                const TPadded w(keys[i].word, unit), p(keys[i].prefix, unit);
                EXPECT_EQ(table.Find(w.span, p.span, table.KeyOf(w.span, p.span, true)),
                          nodes[i] == gone ? -1 : nodes[i])
                    << keys[i].word.substr(0, 20);
            }
            // Added again, it is a new node.
            const TPadded w(keys[4].word, unit), p(keys[4].prefix, unit);
            const TWordTypeTable::TKey key = table.KeyOf(w.span, p.span, true);
            const int32_t again = table.Add(w.span, p.span, key);
            EXPECT_NE(again, gone);
            EXPECT_EQ(table.Find(w.span, p.span, key), again);
        }
    }
}

TEST(WordTypeTable, ManyKeysThroughGrowthFromATinyTable) {
    TWordTypeTable table(1, 1, 2);
    std::vector<std::string> words;
    for (int i = 0; i < 5000; ++i) words.push_back(std::to_string(i * 7919));
    for (const std::string& s : words) {
        const TUnitSpan w{s.data(), static_cast<uint32_t>(s.size())};
        const TWordTypeTable::TKey key = table.KeyOf(w, {});
        if (table.Find(w, {}, key) < 0) table.Add(w, {}, key);
    }
    ASSERT_EQ(table.LiveCount(), 5000);
    for (size_t i = 0; i < words.size(); ++i) {
        const TUnitSpan w{words[i].data(), static_cast<uint32_t>(words[i].size())};
        ASSERT_EQ(table.Find(w, {}, table.KeyOf(w, {})), static_cast<int32_t>(i)) << words[i];
    }
}

}  // namespace
