// The fixture of the dadezidance exports' tests: tiny texts in a private
// folder, the dadezidancer's list of them and the host's search words as the
// file and search-word exports leave them, collocates at the smallest
// minima, and the engine holders and exchange record emptied around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_non_export_stuff.h"
#include "api/CV_General_API_types.h"
#include "api/cv7_api.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/search/search_items.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"

namespace cv::testing_support {

// A host's yield procedure that counts its calls and asks for a stop at the
// stop_at-th (0: never).
struct YieldCount {
    int calls = 0;
    int stop_at = 0;
};
inline void CountYield(void* data) {
    auto* count = static_cast<YieldCount*>(data);
    if (++count->calls == count->stop_at) StopProcessing();
}

class DadezidanceApiTest : public KwickerHolder {
protected:
    void SetUp() override {
        KwickerHolder::SetUp();
        ResetEngineHolders();
        std::memset(&APIExchangeRec, 0, sizeof APIExchangeRec);
        GetConcSaveRec(saved_conc_);
        saved_fast_ = GetFastMinimalProcessing(tt_kwicker);
        TConcSettingsRec32 s = saved_conc_;
        s.characters_to_save_on_disk = 40;
        s.colloc_horizons = {2, 2};
        s.min_coll_freq = 1;
        s.min_coll_len = 1;
        s.min_colloc_texts = 1;
        SetConcSaveRec(s);
        SetFastMinimalProcessing(false, tt_kwicker);
    }
    void TearDown() override {
        ResetEngineHolders();
        std::memset(&APIExchangeRec, 0, sizeof APIExchangeRec);
        AYieldProcessProc = {};
        APIProgressShowProc = {};
        APIProgressBarPositionProc = {};
        panic_mode = panic_no_panic;
        SetConcSaveRec(saved_conc_);
        SetFastMinimalProcessing(saved_fast_, tt_kwicker);
        KwickerHolder::TearDown();
    }

    // Each text written (8-bit) and added to the tool's list of files to process.
    void AddTexts(tool_type tool, const std::vector<std::pair<std::string, std::string>>& texts) {
        auto& list = APIFilesToProcess[tool];
        if (!list) list = std::make_unique<TCVFileDetails>(false, tool);
        for (const auto& [name, text] : texts) {
            WriteFileBytes(PathOf(name), Ascii(text));
            ASSERT_TRUE(list->ToolAddAFile(NameOf(name))) << name;
        }
    }
    static void AddSearchWords(const std::vector<std::u16string>& words) {
        SetupSearchItems(sik_search_words);
        TIntegerDynArray added;
        for (const std::u16string& w : words) APISearchWords()->AddedSearchWords(w, added);
    }
    static std::vector<std::u16string> TypedSearchWords() {
        std::vector<std::u16string> out;
        TSearchWordItems* words = APISearchWords();
        for (int32_t i = 0; words && i < words->Count(); ++i) {
            TSearch_word_format_rec rec;
            words->GetSWR(i, rec);
            out.push_back(rec.typed_in_text + u"#" + IntToStr(rec.n_to_find) + u"#" + IntToStr(rec.hits_found));
        }
        return out;
    }
    template <class Row>
    static bool AllZero(const Row& row) {
        static const Row zero{};
        return std::memcmp(&row, &zero, sizeof row) == 0;
    }

private:
    TConcSettingsRec32 saved_conc_{};
    bool saved_fast_ = false;
};

}  // namespace cv::testing_support
