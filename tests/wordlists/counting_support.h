// Helpers of the word-counting tests: a holder for the counting tree, and
// chunks of text with hand-made character kinds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/work_derived.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/counting/WordlistTree.h"
#include "wordlists/lists/CVWordList.h"

namespace wctest {

// Character kinds as the text reader gives them.
inline constexpr uint16_t kLower = 0x0302;   // defined, alpha, lower
inline constexpr uint16_t kUpper = 0x0301;   // defined, alpha, upper
inline constexpr uint16_t kDigit = 0x0204;   // defined, digit
inline constexpr uint16_t kSpace = 0x0248;   // defined, space, blank
inline constexpr uint16_t kPunct = 0x0210;   // defined, punctuation
inline constexpr uint16_t kKeptTag = 0x0801;
inline constexpr uint16_t kRemovedTag = 0x0800;
inline constexpr uint16_t Marker(int code) { return static_cast<uint16_t>(0x8800 + code); }

// A holder of a word-list run: settings, counts and the main word list.
class TCountingHolder : public cv::TWordCountingHolder {
public:
    explicit TCountingHolder(bool unicode_list = false, const cv::textsett_rec32& text = DefaultText()) {
        holder = std::make_unique<cv::TCorvaneholder>(text, cv::TGetCentreOfMainFormEvent{},
                                                      cv::TOnMainListEntriesKnown{}, cv::TOnFileInformation{},
                                                      false, false, nullptr, nullptr);
        list = cv::CreateList<cv::TCVWordList>(holder.get(), 1, cv::lt_word_list, unicode_list, 1252, 0x0409);
        settings = cv::OpenWordlistSettings(true);
        cv::SetWordlistSettings(settings);
    }
    ~TCountingHolder() override { cv::Global_Busy_Dont_Show_Data = false; }

    static cv::textsett_rec32 DefaultText() {
        cv::textsett_rec32 t;
        t.numbers_included = true;
        t.max_texts = INT32_MAX;
        t.tag_treatment_computing = cv::wltt_tags_as_prefix;
        t.language_info.lcid = 0x0409;
        return t;
    }

    cv::TCorvaneholder& CountingHolder() override { return *holder; }
    cv::wordlist_settings_rec& CountingWordlistSettings() override { return settings; }
    cv::wordlist_counts_rec& CountingWordlistCounts() override { return counts; }
    cv::TCVWordList* MainWordList() override { return list.get(); }
    cv::TWordIndexSink* IndexHandler() override { return index; }

    std::unique_ptr<cv::TCorvaneholder> holder;
    cv::TCVListPtr<cv::TCVWordList> list;
    cv::wordlist_settings_rec settings;
    cv::wordlist_counts_rec counts;
    cv::TWordIndexSink* index = nullptr;
};

// A chunk: text units and their kinds, built piece by piece.
template <class Unit>
struct TChunk {
    std::basic_string<Unit> text;
    std::vector<uint16_t> kinds;

    // Letters, digits, spaces and punctuation classified plainly.
    TChunk& Plain(const std::basic_string<Unit>& s) {
        for (Unit c : s) {
            const uint32_t u = static_cast<std::make_unsigned_t<Unit>>(c);
            uint16_t k = kPunct;
            if (u == ' ' || u == '\t' || u == '\n' || u == '\r') k = kSpace;
            else if (u >= '0' && u <= '9') k = kDigit;
            else if (u >= 'a' && u <= 'z') k = kLower;
            else if (u >= 'A' && u <= 'Z') k = kUpper;
            else if (u >= 0xC0 && u != 0xD7 && u != 0xF7) k = kLower;  // Latin and beyond: letters
            text.push_back(c);
            kinds.push_back(k);
        }
        return *this;
    }
    // Units of one given kind.
    TChunk& As(const std::basic_string<Unit>& s, uint16_t kind) {
        for (Unit c : s) {
            text.push_back(c);
            kinds.push_back(kind);
        }
        return *this;
    }
    TChunk& Mark(int code) { return As(std::basic_string<Unit>(1, Unit('|')), Marker(code)); }
    // Counts the chunk into the tree (a copy: the tree changes its buffer).
    void CountInto(cv::TWordlistTree& tree, int64_t base = 0) const {
        std::basic_string<Unit> t = text;
        std::vector<uint16_t> k = kinds;
        t.push_back(Unit(' '));
        k.push_back(kSpace);
        tree.Processed_Buffer(t.data(), k.data(), static_cast<int32_t>(text.size()), base, sizeof(Unit) == 2);
    }
};
using TChunkA = TChunk<char>;
using TChunkW = TChunk<char16_t>;

// The rows of the main word list as "prefix|word f n_files".
inline std::vector<std::string> Rows(cv::TCVWordList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const cv::TWordlistEntry* e = list.Entry(i);
        auto text = [&](const void* p) {
            std::u16string w = cv::EntryStringToWide(p, list.OperatingInUnicode(), 1252);
            std::string s;
            for (char16_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
            return s;
        };
        std::string row = text(e->data.prefix_or_tag);
        if (!row.empty()) row += "|";
        row += text(e->data.w) + " " + std::to_string(e->data.f) + " " + std::to_string(e->data.n_files);
        out.push_back(row);
    }
    return out;
}

// Starts each text as the word-list holder does.
inline void StartText(cv::TWordlistTree& tree, int32_t file_number) {
    tree.Clearables = cv::TWLTree_rec{};
    tree.Clearables.file_number = file_number;
    tree.ftemp_stats = cv::TOne_text_stats_rec{};
}

// Settings, the cancellation request and the yield procedure as at start-up,
// before and after each test.
class TCountingTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        cv::ResetTokenpool();
        cv::panic_mode = cv::panic_no_panic;
        cv::AYieldProcessProc = {};
    }
};

}  // namespace wctest
