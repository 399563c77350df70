// The fixture of the one-text search tests: a tiny holder, settings for
// short lines and a search of one written text that returns its lines.
#pragma once

#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "corpus/input/FileBufHandler.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_base_processor.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace testing_support {

// The empty u"" literal joined with the macro makes the whole a char16_t string.
inline const char16_t kHookLibrary[] = u"" CV_DADEZIDANCE_HOOK_LIBRARY;

// Language ID 0x0409 and code page 1252, the same pair the list and the search items below are
// built with.
inline textsett_rec32 TextSettings() {
    textsett_rec32 s;
    s.language_info.lcid = 0x0409;
    s.language_info.win_codepage = 1252;
    s.language_info.hyphen_breaks_word = true;
    return s;
}

// The holder owns both the reader link and the line list, and reports one source text. Search
// reads its lines back from holder.list.
class TTestSearchHolder : public TKwickerSearchHolder {
public:
    explicit TTestSearchHolder(bool unicode)
        : link(TextSettings()), list(CreateList<TDadezidanceList>(nullptr, nullptr, 0, unicode, 1252, 0x0409)) {}
    TReaderHolderLink& ReaderLink() override { return link; }
    TDadezidanceList& DadezidanceList() override { return *list; }
    int32_t SourceTextCount() override { return 1; }

    TOwnTextSettingsLink link;
    TCVListPtr<TDadezidanceList> list;
};

// A copy of one found line, taken field by field, so tests check plain values rather than the
// list's entries.
struct Line {
    std::u16string text;
    int32_t midpoint = 0;
    int32_t hit_characters = 0;
    uint32_t byte_position = 0;
    float percent = 0;
    int32_t word_num = 0;
    int32_t sw = 0;
    int32_t sentence_out_of = 0;
    TSearchStatsRec extras;  // unit numbers, positions and lengths
    std::vector<std::pair<int16_t, int16_t>> context_words;  // start_position, coll_length
    std::vector<std::pair<int16_t, int16_t>> tags;           // tag_position, tag_number
    std::u16string tag_context;
    int32_t tag_context_distance = 0;
};

// Context and exclusion words of a search.
struct WindowWords {
    std::vector<std::u16string> context;
    std::vector<std::u16string> exclusion;
    bool require_all = false;
    // Only a context word at the settings' exact gap from the hit counts.
    bool exact_position = false;
    // Tag pairs the words are parsed with.
    TIgnore_tag_type tag_pairs{};
};

// read is the result of ReadAndProcess and stays false when the buffer could not be set up;
// refusal is the processor's refusal message.
struct SearchRun {
    std::vector<Line> lines;
    bool read = false;
    bool limit_reached = false;
    std::vector<int32_t> counters;
    std::u16string refusal;
};

class KwickerSearch : public TempFolderTest {
protected:
    KwickerSearch() : TempFolderTest("kwicker_search_") {}
    // The global concordance settings, user-filter flag, user DLL name and randomising are saved
    // first and restored in TearDown. The DLL name is only saved here, so a test may change it.
    void SetUp() override {
        TempFolderTest::SetUp();
        GetConcSaveRec(saved_);
        saved_use_ = GetUseUserFilter(tt_kwicker);
        saved_name_ = GetUserDLLFileName();
        saved_random_ = GetRandomising();
        // Starting from the saved settings keeps every field not reset below at its current value.
        settings = saved_;
        settings.entries_wanted_per_sw = 1000;
        settings.characters_to_save_on_disk = 20;
        // Hits close together are not skipped, and no context or collocation horizons are set,
        // unless a test sets them.
        settings.avoid_hits_within_X_words = -1;
        settings.context_horizons = {};
        settings.colloc_horizons = {};
        settings.with_context = false;
        settings.with_exclusion = false;
        SetRandomising(false);
        SetUseUserFilter(false, tt_kwicker);
    }
    // The settings are restored in the reverse order of SetUp: the base class tears down last,
    // after the globals are back.
    void TearDown() override {
        SetConcSaveRec(saved_);
        SetUseUserFilter(saved_use_, tt_kwicker);
        SetUserDLLFileName(saved_name_);
        SetRandomising(saved_random_);
        TempFolderTest::TearDown();
    }

    // Writes in binary mode so the bytes reach the file unchanged.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const auto p = PathOf(name);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    // Splits the path into the folder and the short name the processor is given.
    static TChosenFileDetailsFullRec FileOf(const std::filesystem::path& p) {
        TChosenFileDetailsFullRec rec;
        rec.Path = FromPath(p.parent_path());
        rec.basics.ShortFileName = FromPath(p.filename());
        return rec;
    }

    // Searches the text for the words with `settings`; `words_to_seek` as the
    // holder sets it.
    SearchRun Search(const std::filesystem::path& p, const std::vector<std::u16string>& words, int32_t words_to_seek = 1,
               TTestSearchHolder* keep = nullptr, TTextTagHandler* tags = nullptr, const WindowWords& window = {},
               const TChosenFileDetailsFullRec* file = nullptr) {
        // The settings are made global before any word list or processor is built, and the
        // exclusion window is taken from them.
        SetConcSaveRec(settings);
        SetKwickerExclusionWindow(settings);
        // Context and exclusion words are parsed with the window's tag pairs, while the search
        // words below use none.
        TContextWordItems context(window.tag_pairs, 0x0409, false);
        TExclusionWordItems exclusion(window.tag_pairs, 0x0409, false);
        {
            TIntegerDynArray added;
            for (const auto& w : window.context) context.AddedSearchWords(w, added);
            for (const auto& w : window.exclusion) exclusion.AddedSearchWords(w, added);
            context.require_all_context_words = window.require_all;
            context.require_one_context_word_position = window.exact_position;
        }
        // Lines land in the caller's holder when keep is given, and are read back from that list.
        TTestSearchHolder own(false);
        TTestSearchHolder& holder = keep ? *keep : own;
        holder.list->fsearch_words_to_seek = words_to_seek;
        TSearchWordItems items(TIgnore_tag_type{}, 0x0409, false);
        TIntegerDynArray added;
        for (const auto& w : words) items.AddedSearchWords(w, added);
        TSearchAndDoEngine engine(false, true, 0x0409);
        SearchRun run;
        {
            // The processor lives only in this block, so it is destroyed before the list is read.
            TKwickerBufferProcessor p_(&holder, true, {}, &items, &context, &exclusion, nullptr, &engine,
                                       lt_dadezidance_list, precomposed, false, file ? *file : FileOf(p), tags);
            // chunk_bytes overrides the chunk size only when it is positive.
            if (chunk_bytes > 0) p_.ChunkBytes = chunk_bytes;
            // ReadAndProcess runs only when SetupTheBuffer succeeds. The refusal message is taken
            // either way.
            if (p_.SetupTheBuffer()) run.read = p_.ReadAndProcess(1);
            run.refusal = p_.RefusalMessage;
        }
        TDadezidanceList& list = *holder.list;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const TDadezidanceEntry* e = list.Line(i);
            Line& l = run.lines.emplace_back();
            l.text = e->LineText();
            l.midpoint = e->fData.base.midpoint;
            l.hit_characters = e->fData.base.hit_characters;
            l.byte_position = e->fData.base.byte_position;
            l.percent = e->fData.base.percent_of_file;
            l.word_num = e->fData.base.word_num;
            l.sw = e->fData.base.sw_number;
            l.sentence_out_of = e->fData.base.extras.out_of[sentence_stats];
            l.extras = e->fData.base.extras;
            // A line's lists are made when something goes into them.
            for (int32_t k = 0; e->fData.ContextWords() && k < e->fData.ContextWords()->Count(); ++k) {
                const TSortInfoRec c = e->fData.ContextWords()->GetSortInfo(k);
                l.context_words.push_back({c.start_position, c.coll_length});
            }
            for (int32_t k = 0; e->fData.TagPositions() && k < e->fData.TagPositions()->Count(); ++k) {
                const TTagPositionRec t = e->fData.TagPositions()->GetTagPosition(k);
                l.tags.push_back({t.tag_position, t.tag_number});
            }
            l.tag_context = e->TagContextText();
            l.tag_context_distance = e->fData.base.tag_context_distance_from_SW;
        }
        run.limit_reached = list.sw_limit_reached;
        // sws_found_counter is copied whole, one count per search word.
        run.counters = list.sws_found_counter;
        return run;
    }

    TConcSettingsRec32 settings{};
    // Search applies this only when it is above 0.
    int64_t chunk_bytes = 0;  // source bytes of a whole chunk; 0: the reader's own
    bool precomposed = false;  // UTF-16 texts read precomposed

private:
    TConcSettingsRec32 saved_{};
    bool saved_use_ = false;
    std::u16string saved_name_;
    bool saved_random_ = false;
};

// Gives the byte positions of the lines, in list order.
inline std::vector<uint32_t> Positions(const SearchRun& r) {
    std::vector<uint32_t> out;
    for (const Line& l : r.lines) out.push_back(l.byte_position);
    return out;
}

// The hit's first character sits at the midpoint of every line.
inline void ExpectHitAtMidpoints(const SearchRun& r, const std::u16string& word) {
    // The midpoint indexes the hit's first character, so the substring of the word's length from
    // there must be the word itself.
    for (const Line& l : r.lines) EXPECT_EQ(l.text.substr(static_cast<size_t>(l.midpoint), word.size()), word) << UTF8Encode(l.text);
}

}  // namespace testing_support
}  // namespace cv
