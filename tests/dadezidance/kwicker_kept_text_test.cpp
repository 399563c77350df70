// Lines made from the kept text of their chunk against lines made whole as
// they are built: the same dadezidance line for line in every way a line is
// read (its record, its text, its stream, the words at its positions, parts
// of it, its duplicate key), over texts with controls, runs of blanks, tags,
// UTF-16, and more than one chunk; also after the list goes over to UTF-16
// or is re-encoded. And the memory the lines of a common word take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dadezidance/kwicker_base2_positions.h"
#include "dadezidance/kwicker_base_processor.h"
#include "dadezidance/kwicker_line_source.h"
#include "platform/vcl/Classes.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::WriteFileBytes;

struct TText {
    std::string name;
    Bytes bytes;
};

Bytes Eight(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Wide(const std::u16string& s) { return testing_support::MarkedUtf16Bytes(s, false); }

// Words and gaps of every kind the compaction meets, in a fixed order. No
// markup: a line near tags to ignore is made whole (SavedLines covers those).
std::string Controls(int32_t words) {
    static const char* const pieces[] = {"the", "cat", "\x01", "dog", " ", "\x18x\x19", "\t\t ", "  ", "\x0b\x0c",
                                         "the", "\r\n\r\n", "cat", ".", ", ", "mat", "(", "the", ")", "zebra",
                                         "\x01\x01", " \x01 ", "cafe\xE9", "!", "\"", "well-known"};
    std::string t;
    uint32_t x = 7;
    for (int32_t i = 0; i < words; ++i) {
        x = x * 1103515245u + 12345u;
        t += pieces[(x >> 9) % (sizeof pieces / sizeof pieces[0])];
        if ((x >> 20) % 3 == 0) t += ' ';
    }
    return t;
}

struct TCase {
    const char* name;
    std::vector<TText> texts;
    std::vector<std::u16string> words;
    std::vector<int32_t> chars;
    int16_t horizon = 5;
    int32_t gap = -1;
};

std::vector<TCase> Cases() {
    const std::string controls = Controls(3000);
    std::u16string wide;
    for (char c : Controls(1500)) wide += static_cast<char16_t>(static_cast<uint8_t>(c));
    wide += u" \U0001D11E the \u03BB\u03CC\u03B3\u03BF\u03C2 cat \u4E2D\u6587 the";
    std::string big = "zebra " + Controls(200);
    while (big.size() < 2097152 - 700) big += Controls(300);
    for (int i = 0; i < 4; ++i) big += " zebra " + Controls(40);
    while (big.size() < 2300000) big += Controls(300);
    big += " zebra";
    return {
        {"controls_8bit", {{"a.txt", Eight(controls)}, {"b.txt", Eight("the cat")}}, {u"the", u"cat"},
         {1, 2, 9, 40, 333, 3000}},
        {"wide_horizons_gap", {{"a.txt", Eight(controls)}}, {u"the", u"cat", u"zebra"}, {40, 333}, 12, 3},
        {"utf16", {{"a.txt", Wide(wide)}}, {u"the", u"\u03BB\u03CC\u03B3\u03BF\u03C2"}, {9, 120, 3000}, 5},
        {"8bit_then_utf16", {{"a.txt", Eight(controls)}, {"b.txt", Wide(wide)}}, {u"the"}, {30, 500}},
        {"chunks", {{"big.txt", Eight(big)}}, {u"zebra"}, {3000}},
    };
}

// Everything a line gives, in one text.
std::string LineReading(TDadezidanceList& list, int32_t i) {
    TDadezidanceEntry& line = *list.Line(i);
    const bool unicode = list.OperatingInUnicode();
    std::string out(reinterpret_cast<const char*>(&line.fData.base), sizeof line.fData.base);
    const std::u16string text = line.LineText();
    out += "|" + UTF8Encode(text) + "|" + std::to_string(line.fData.LineLength(unicode)) + "|" +
           std::to_string(line.WordLength(unicode));
    TMemoryStream stream;
    EXPECT_TRUE(line.SaveToStream(stream, unicode));
    out += "|" + std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    for (int32_t s = span_L50; s <= span_R51; ++s) {
        bool lemmatised = false;
        std::u16string word;
        if (WordAtSpan(list, line.fData, s, lemmatised, line.fData.LineLength(unicode), word))
            out += "|" + std::to_string(s) + ":" + UTF8Encode(word);
    }
    for (const auto& [a, b] : {std::pair{0, 5}, {line.fData.base.midpoint - 3, line.fData.base.midpoint + 9},
                               {static_cast<int32_t>(text.size()) - 4, static_cast<int32_t>(text.size()) + 2}}) {
        const std::u16string part = line.TextBetween(a, b);
        const size_t from = std::min(text.size(), static_cast<size_t>(std::max(a, 0)));
        EXPECT_EQ(part, text.substr(from, static_cast<size_t>(std::max(b - std::max(a, 0), 0)))) << a << " " << b;
        out += "|" + UTF8Encode(part);
    }
    // The text a row is given (straight from the kept text for such a line).
    std::u16string row = text.substr(0, 9999);
    if (line.fData.MadeFromKeptText()) {
        row.assign(10000, u'\0');
        row.resize(static_cast<size_t>(WholeLineInto(line.fData, list.Codepage, row.data(), 10000)));
    }
    out += "|" + UTF8Encode(row);
    const void* main = line.ThisListsMainWord();
    out += "|" + UTF8Encode(line.EntryStringText(main));
    uint64_t key = 0;
    line.DuplicateKey(unicode, key);
    out += "|" + std::to_string(key);
    return out;
}

class KeptText : public testing_support::KwickerHolder {
protected:
    void TearDown() override {
        KwickerLinesMadeWhole = false;
        KwickerHolder::TearDown();
    }
    // The dadezidance of the case's texts, lines made whole or from kept text.
    std::unique_ptr<T_WholeKwickerHolder> Made(const TCase& c, bool whole) {
        KwickerLinesMadeWhole = whole;
        std::vector<std::string> names;
        for (const TText& t : c.texts) {
            WriteFileBytes(PathOf(t.name), t.bytes);
            names.push_back(t.name);
        }
        auto files = Texts(names);
        auto h = NewKwicker();
        int32_t converted = 0;
        EXPECT_TRUE(Run(*h, *files, c.words, converted));
        KwickerLinesMadeWhole = false;
        return h;
    }
    // The case's dadezidance with lines of `chars` characters, made whole
    // and made from kept text.
    std::pair<std::unique_ptr<T_WholeKwickerHolder>, std::unique_ptr<T_WholeKwickerHolder>> MadeBothWays(
        const TCase& c, int32_t chars) {
        TConcSettingsRec32 s;
        GetConcSaveRec(s);
        s.characters_to_save_on_disk = static_cast<uint16_t>(chars);
        SetConcSaveRec(s);
        auto whole = Made(c, true);
        return {std::move(whole), Made(c, false)};
    }
    static void ExpectSameLines(TDadezidanceList& whole, TDadezidanceList& kept, const std::string& when) {
        ASSERT_EQ(kept.Count(), whole.Count()) << when;
        for (int32_t i = 0; i < whole.Count(); ++i)
            ASSERT_EQ(LineReading(kept, i), LineReading(whole, i)) << when << ", line " << i;
    }
};

TEST_F(KeptText, LinesMadeFromKeptTextReadAsLinesMadeWhole) {
    // Lines of every kind of kept text were compared: held units read from
    // the kept run (one kept as bytes among them) or copied, runs of bytes,
    // of UTF-16 units, of UTF-16 units kept as bytes.
    int32_t held_in_source = 0, held_narrow = 0, held_copied = 0, byte_runs = 0, wide_runs = 0, narrow_runs = 0;
    for (const TCase& c : Cases()) {
        for (int32_t chars : c.chars) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(chars));
            TConcSettingsRec32 s;
            GetConcSaveRec(s);
            s.characters_to_save_on_disk = static_cast<uint16_t>(chars);
            s.colloc_horizons = {c.horizon, c.horizon};
            s.avoid_hits_within_X_words = c.gap;
            SetConcSaveRec(s);
            auto whole = Made(c, true);
            auto kept = Made(c, false);
            TDadezidanceList& w = *whole->fDadezidanceList;
            TDadezidanceList& k = *kept->fDadezidanceList;
            ASSERT_GT(w.Count(), 0);
            int32_t made_from_text = 0;
            for (int32_t i = 0; i < k.Count(); ++i) {
                const TKwickerEntryRec& r = k.Line(i)->fData;
                if (!r.MadeFromKeptText()) continue;
                ++made_from_text;
                ++(r.held_in_source ? held_in_source : held_copied);
                held_narrow += r.held_narrow;
                ++(!r.line_source->unicode ? byte_runs : r.line_source->narrow ? narrow_runs : wide_runs);
            }
            EXPECT_GT(made_from_text, 0);
            ExpectSameLines(w, k, "as made");
            if (!w.OperatingInUnicode()) {
                // Merged into a list of another 8-bit code page (the lines
                // re-encoded into it), then over to UTF-16.
                auto into_whole = NewKwicker();
                auto into_kept = NewKwicker();
                TDadezidanceList& mw = *into_whole->fDadezidanceList;
                TDadezidanceList& mk = *into_kept->fDadezidanceList;
                mw.Codepage = mk.Codepage = 1250;
                ASSERT_TRUE(mw.MergeWith(w));
                ASSERT_TRUE(mk.MergeWith(k));
                ExpectSameLines(mw, mk, "re-encoded");
                mw.ConvertToUnicode();
                mk.ConvertToUnicode();
                ExpectSameLines(mw, mk, "in UTF-16");
            }
        }
    }
    EXPECT_GT(held_in_source, 0);
    EXPECT_GT(held_narrow, 0);
    EXPECT_GT(held_copied, 0);
    EXPECT_GT(byte_runs, 0);
    EXPECT_GT(wide_runs, 0);
    EXPECT_GT(narrow_runs, 0);
}

TEST_F(KeptText, EightBitLinesGoOverToUtf16AsWholeLinesDo) {
    auto [whole, kept] = MadeBothWays(Cases()[0], 200);
    whole->fDadezidanceList->ConvertToUnicode();
    kept->fDadezidanceList->ConvertToUnicode();
    ExpectSameLines(*whole->fDadezidanceList, *kept->fDadezidanceList, "in UTF-16");
}

TEST_F(KeptText, ACommonWordsLinesKeepTheirTextOnce) {
    // Lines of 3000 characters round every "the" of a 300 KB text: the
    // list's strings and kept text take a few hundred bytes a line, not the
    // line's 3000.
    std::string text;
    uint32_t x = 1;
    static const char* const words[] = {"the", "cat", "sat", "on", "a", "mat", "and", "ran"};
    while (text.size() < 300000) {
        x = x * 1103515245u + 12345u;
        text += words[(x >> 10) % 8];
        text += (x >> 20) % 9 == 0 ? ".\r\n" : " ";
    }
    WriteFileBytes(PathOf("a.txt"), Eight(text));
    TConcSettingsRec32 s;
    GetConcSaveRec(s);
    s.characters_to_save_on_disk = 3000;
    s.colloc_horizons = {5, 5};
    s.entries_wanted_per_sw = INT32_MAX;
    SetConcSaveRec(s);
    auto files = Texts({"a.txt"});
    auto h = NewKwicker();
    int32_t converted = 0;
    ASSERT_TRUE(Run(*h, *files, {u"the"}, converted));
    TDadezidanceList& list = *h->fDadezidanceList;
    ASSERT_GT(list.Count(), 5000);
    const int64_t per_line = list.EntryStrings().BlockBytes() / list.Count();
    EXPECT_LT(per_line, 200);
    // Each line is whole when read: 3000 characters but near the text's end.
    size_t whole = 0;
    for (int32_t i = 0; i < 200; ++i) whole += list.Line(i)->LineText().size() == 3000u;
    EXPECT_GT(whole, 190u);
}


// A word search compares each row with the base the pivot's line gave
// (SetBase): over lines made from kept text, the next row read must not
// overwrite that base, so that every row compares with the pivot's line as
// rows made whole do, whether the base is the whole line or a word's span.
TEST_F(KeptText, TheBaseOfAWordSearchOutlivesTheNextLineRead) {
    for (const size_t which : {size_t{0}, size_t{2}}) {
        SCOPED_TRACE(Cases()[which].name);
        auto [whole, kept] = MadeBothWays(Cases()[which], 40);
        TDadezidanceList& w = *whole->fDadezidanceList;
        TDadezidanceList& k = *kept->fDadezidanceList;
        ASSERT_EQ(k.Count(), w.Count());
        const int32_t n = std::min(k.Count(), 12);
        int32_t unequal = 0;
        for (const dadezidance_sort_type key : {cs_word_number, cs_right1}) {
            w.Set1Sort(main_sort, key);
            k.Set1Sort(main_sort, key);
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_TRUE(k.Line(i)->fData.MadeFromKeptText());
                w.SetBase(w.Line(i), main_sort);
                k.SetBase(k.Line(i), main_sort);
                for (int32_t j = 0; j < n; ++j) {
                    const int32_t expected = w.CompareWholeLineWithBase(w.Line(j));
                    EXPECT_EQ(k.CompareWholeLineWithBase(k.Line(j)), expected) << static_cast<int>(key) << " " << i << " " << j;
                    unequal += expected != 0;
                }
            }
        }
        EXPECT_GT(unequal, 0);
    }
}

// The units kept of every byte below 33 and a few above, beside kinds on
// either side of the text-marker boundary, against KeptUnit a unit at a time;
// lengths reach past whole blocks of sixteen.
TEST(KeepUnits, EveryUnitAsKeptUnitKeepsIt) {
    const uint16_t kind_choices[] = {0, 1, 0x8800, 0x8801, 0xFFFF, 0x7FFF, 0x8000};
    uint32_t x = 11;
    for (const int32_t n : {0, 1, 15, 16, 17, 33, 200}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<uint8_t> text(static_cast<size_t>(n));
            std::vector<uint16_t> kinds(static_cast<size_t>(n) + 2);
            for (int32_t i = 0; i < n; ++i) {
                x = x * 1103515245u + 12345u;
                const uint32_t r = x >> 8;
                text[static_cast<size_t>(i)] = static_cast<uint8_t>(r % 4 == 0 ? 33 + (r >> 4) % 223 : (r >> 4) % 34);
                kinds[static_cast<size_t>(i)] = kind_choices[(r >> 12) % std::size(kind_choices)];
            }
            std::vector<uint8_t> kept(static_cast<size_t>(n));
            KeepUnits(text.data(), kinds.data(), n, kept.data());
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(kept[static_cast<size_t>(i)],
                          KeptUnit(text[static_cast<size_t>(i)], kinds[static_cast<size_t>(i)]))
                    << "unit " << i << " of " << n << ": " << int{text[static_cast<size_t>(i)]} << " kind "
                    << kinds[static_cast<size_t>(i)];
        }
    }
}

// UTF-16 units below 256 kept as bytes are the units KeepUnits keeps, and
// AllBelow256 finds a unit of 256 or more wherever it stands.
TEST(KeepUnits, UnitsBelow256KeptAsBytesAreTheUnitsKept) {
    const uint16_t kind_choices[] = {0, 0x8800, 0x8801, 0xFFFF};
    uint32_t x = 5;
    for (const int32_t n : {0, 1, 7, 8, 9, 15, 16, 17, 40}) {
        std::vector<char16_t> text(static_cast<size_t>(n));
        std::vector<uint16_t> kinds(static_cast<size_t>(n) + 2);
        for (int32_t i = 0; i < n; ++i) {
            x = x * 1103515245u + 12345u;
            text[static_cast<size_t>(i)] = static_cast<char16_t>((x >> 8) % 256);
            kinds[static_cast<size_t>(i)] = kind_choices[(x >> 20) % std::size(kind_choices)];
        }
        std::vector<char16_t> wide(static_cast<size_t>(n));
        std::vector<uint8_t> narrow(static_cast<size_t>(n));
        KeepUnits(text.data(), kinds.data(), n, wide.data());
        KeepUnitsNarrow(text.data(), kinds.data(), n, narrow.data());
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(narrow[static_cast<size_t>(i)], wide[static_cast<size_t>(i)]) << "unit " << i << " of " << n;
        EXPECT_TRUE(AllBelow256(text.data(), n)) << n;
        for (const char16_t big : {u'\u0100', u'\u4E2D', u'\xFFFF'}) {
            for (int32_t at = 0; at < n; ++at) {
                std::vector<char16_t> t = text;
                t[static_cast<size_t>(at)] = big;
                EXPECT_FALSE(AllBelow256(t.data(), n)) << "at " << at << " of " << n;
            }
        }
    }
}

}  // namespace
}  // namespace cv
