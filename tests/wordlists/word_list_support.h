// Helpers of the word-list tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/lists/Useful_Classes.h"
#include "tests/runtime/record_bytes.h"
#include "runtime/records/file_result_display_records.h"
#include "wordlists/lists/CVWordList.h"

namespace wltest {

using cv::TCVListPtr;
using cv::TCVWordList;

// By default a Unicode plain word list with code page 1252 and LCID 0x0409 is created, without a
// holder.
inline TCVListPtr<TCVWordList> NewWordList(bool unicode = true, uint16_t code_page = 1252,
                                           uint32_t lcid = 0x0409, cv::list_type type = cv::lt_word_list) {
    return cv::CreateList<TCVWordList>(nullptr, 1, type, unicode, code_page, lcid);
}

// A holder with a statistics list of `texts` rows and its overall row.
class TFakeHolder : public cv::TWordListHolderLink {
public:
    // Returned by OverallStats only while texts is above zero; a zero texts value stands for no
    // statistics.
    cv::TOne_text_stats_rec stats;
    int32_t texts = 0;
    bool stoplist = false, lemmalist = false;
    std::vector<std::u16string> notes;
    // Counts the calls to CompleteDerivedStats.
    int completed = 0;

    cv::TOne_text_stats_rec* OverallStats() override { return texts > 0 ? &stats : nullptr; }
    int32_t StatsRowCount() override { return texts; }
    void CompleteDerivedStats() override { ++completed; }
    bool UsingStoplist() override { return stoplist; }
    bool UsingLemmalist() override { return lemmalist; }
    void AddNote(const std::u16string& s) override { notes.push_back(s); }
};

// Helpers of the reference orders.
inline int Sign(double v) { return (v > 0) - (v < 0); }
// Compares two words by the locale's collation and returns a comparison sign for the reference
// orders.
inline int Coll(uint32_t lcid, const std::u16string& a, const std::u16string& b) {
    return cv::ComparePWidechar(lcid, a.c_str(), b.c_str());
}
// Takes its argument by value, so the caller's string is left as it was; it serves the
// reverse-word reference.
inline std::u16string Reversed(std::u16string s) {
    std::reverse(s.begin(), s.end());
    return s;
}
// Upper-case first letter among the test words (A-Z and É).
inline bool Upper(const std::u16string& s) {
    // An empty string counts as not upper-case.
    return !s.empty() && ((s[0] >= u'A' && s[0] <= u'Z') || s[0] == u'\u00C9');
}

}  // namespace wltest
