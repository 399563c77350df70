// Word-list index fixtures: a tiny two-text index written through the index
// streams, and the byte forms of its records for golden comparisons.
//
// Text 1 is "the cat the", text 2 "cat sat" (byte positions 0, 4, 8):
//   place 0 the (type 0)  next 2   text 1
//   place 1 cat (type 1)  next 3   text 1
//   place 2 the           end      text 1, last of its text
//   place 3 cat           end      text 2, punctuation follows
//   place 4 sat (type 2)  end      text 2, last of its text
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "corpus/results/stats_unit.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef_utils.h"
#include "tests/runtime/useful_test_support.h"
#include "tests/support/temp_folder.h"
#include "wordlists/index/IndexFiles.h"
#include "wordlists/index/IndexHandler.h"

namespace cv::index_test {

using testing_support::Bytes;
using testing_support::Concat;
using testing_support::Le32;

struct TypeSpec {
    int32_t first, last, running, n_texts, freq;
    std::u16string word;
};

inline std::vector<TTokensFileRec> TinyTokens() {
    return {
        {0, 2, 1, 0},
        {1, 3, 1, 4},
        {0 | kTypeRecTextEnd, -1, 1, 8},
        {1 | kTypeRecPunctEnd, -1, 2, 0},
        {2 | kTypeRecTextEnd, -1, 2, 4},
    };
}

inline std::vector<TypeSpec> TinyTypes() {
    return {{0, 2, 3, 1, 2, u"the"}, {1, 3, 4, 2, 2, u"cat"}, {4, 4, 5, 1, 1, u"sat"}};
}

inline TIndexTypeRec TypeRec(const TypeSpec& s, uint32_t number, bool unicode) {
    TIndexTypeRec rec;
    rec.first_token_place = s.first;
    rec.last_token_place = s.last;
    rec.word_type_num = number;
    rec.last_running_word_count = s.running;
    rec.n_texts = s.n_texts;
    rec.freq = s.freq;
    std::memset(rec.spare, 0xFF, sizeof rec.spare);
    if (unicode)
        rec.w = s.word;
    else
        rec.w8.assign(s.word.begin(), s.word.end());  // ASCII words
    return rec;
}

// The settings block of the fixtures: UTF-16 or 8-bit, this system's mark.
inline wordlist_index_settings_rec TinySettings(bool unicode, int32_t min_show = 1) {
    wordlist_index_settings_rec s;
    s.index_in_unicode = unicode;
    s.index_unicode_known = true;
    s.min_show_frequency = min_show;
    s.version_number = 1;
    SetSourceBytePositionsMark(s);
    return s;
}

inline void WriteTokenFile(const std::u16string& name, const std::vector<TTokensFileRec>& tokens,
                           const wordlist_index_settings_rec& settings, const textsett_rec32& text = {}) {
    TTokenFileStream f(name, fmCreate, nullptr);
    ASSERT_TRUE(f.WriteNEntries(0));
    for (const TTokensFileRec& t : tokens) ASSERT_TRUE(f.WriteAtEnd(t));
    ASSERT_TRUE(f.Saved());
    f.SetPosition(TTokenFileStream::TokenRecPosition(f.fTokenEntries));
    WriteIndexSettings(f, settings, text);
    f.Flush();
}

inline void WriteTypeFile(const std::u16string& name, const std::vector<TypeSpec>& types, bool unicode) {
    TTypeFileStream f(name, fmCreate, nullptr);
    f.SetUnicode(unicode);
    TTypeIndexTree tree(nullptr);
    for (size_t i = 0; i < types.size(); ++i)
        tree.Add(std::make_unique<TIndexTypeRec>(TypeRec(types[i], static_cast<uint32_t>(i), unicode)));
    f.fTypeEntries = static_cast<int32_t>(types.size());
    ASSERT_TRUE(f.WriteAllData(tree));
}

// The statistics file of a fixture: one row per text name.
inline void WriteStatsFile(const std::u16string& name, const std::vector<std::u16string>& texts) {
    TCVStatsList stats;
    for (const auto& text : texts) {
        TOne_text_stats_rec rec;
        rec.filename = text;
        stats.AddEntry(rec);
    }
    ASSERT_TRUE(stats.SaveToFile(name));
}

// The whole tiny index under base (".tokens", ".types", ".stats").
inline void WriteIndex(const std::u16string& base, const std::vector<TTokensFileRec>& tokens,
                       const std::vector<TypeSpec>& types, const wordlist_index_settings_rec& settings,
                       const std::vector<std::u16string>& texts) {
    WriteTokenFile(base + u".tokens", tokens, settings);
    WriteTypeFile(base + u".types", types, settings.index_in_unicode);
    WriteStatsFile(base + u".stats", texts);
}

inline void WriteTinyIndex(const std::u16string& base, bool unicode) {
    WriteIndex(base, TinyTokens(), TinyTypes(), TinySettings(unicode), {u"/texts/one.txt", u"/texts/two.txt"});
}

// ---- byte forms ----

inline Bytes HeadBytes(int32_t count) {
    Bytes b = Concat({Le32(CurrentSignature[current_tool_var]), Le32(0), Le32(1), Le32(-1)});
    const std::string text = "Wordlist Index List32";
    b.push_back(static_cast<uint8_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    b.resize(b.size() + 40 - text.size(), 0);
    const Bytes n = Le32(count);
    b.insert(b.end(), n.begin(), n.end());
    return b;
}

inline Bytes TokenBytes(uint32_t type_and_marks, int32_t next, int32_t text, int32_t position) {
    return Concat({Le32(static_cast<int32_t>(type_and_marks)), Le32(next), Le32(text), Le32(position)});
}

inline Bytes TypeBytes(const TypeSpec& s, uint32_t number, bool unicode) {
    Bytes b = Concat({Le32(s.first), Le32(s.last), Le32(static_cast<int32_t>(number)), Le32(s.running),
                      Le32(s.n_texts), Le32(s.freq), Bytes(12, 0xFF)});
    if (unicode) {
        const Bytes n = Le32(static_cast<int32_t>(s.word.size()));
        b.insert(b.end(), n.begin(), n.end());
        for (char16_t c : s.word) {
            b.push_back(static_cast<uint8_t>(c & 0xFF));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
    } else {
        b.push_back(static_cast<uint8_t>(s.word.size() & 0xFF));
        b.push_back(static_cast<uint8_t>(s.word.size() >> 8));
        for (char16_t c : s.word) b.push_back(static_cast<uint8_t>(c));
    }
    return b;
}

// Runs with the word-list tool as the running tool.
class IndexFileTest : public testing_support::TempFolderTest {
protected:
    IndexFileTest() : TempFolderTest("cv_index_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        saved_tool_ = current_tool_var;
        current_tool_var = tt_wordlist;
    }
    void TearDown() override {
        current_tool_var = saved_tool_;
        TempFolderTest::TearDown();
    }

private:
    tool_type saved_tool_ = tt_wordlist;
};

}  // namespace cv::index_test
