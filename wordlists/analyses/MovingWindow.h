// Moving-window overlap of an index's running text: the tokens are cut into
// consecutive windows of a fixed size, each window's types (rare and grammar
// types removed) are compared with the previous window's by the Dice
// coefficient, in several runs whose windows start at staggered offsets.
// Windows near a markup section start and far from one get separate means.
// The results go to a ".plotdata" file and a UTF-16 text report.
//
// TMovingWindowPlotDataHolder keeps the windows and values; TMovingWindow
// passes a token source through it run by run and writes the outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/vcl/Objects.h"
#include "runtime/identity/basic_types.h"
#include "wordlists/index/IndexFiles.h"

namespace cv {

class TStream;
class TStringList;

#pragma pack(push, 1)
// The moving-window settings of the settings buffer (68 bytes).
struct TMovingWindowSettings {
    int32_t window_size = 0;          // tokens per window
    int32_t max_grammar_words = 0;    // the most frequent words counted as grammar words
    int32_t version_number = 0;
    int32_t low_frequency_filter = 0; // least frequency of a type within a window
    int32_t Processing_runs = 0;
    uint8_t spare[48] = {};
};
#pragma pack(pop)
static_assert(sizeof(TMovingWindowSettings) == 68);
static_assert(offsetof(TMovingWindowSettings, Processing_runs) == 16);

TMovingWindowSettings GetTypedMovingWindowSettings();
void SetTypedMovingWindowSettings(const TMovingWindowSettings& rec);

// One window.
struct TMovingWindowRec {
    std::vector<TCardinalAndFreq> wordnums;    // (type, frequency), ascending type
    int32_t window_ended = 0;                  // position of its last token
    int32_t Window_started = 0;                // position of its first token
    std::vector<uint32_t> overlap_wordnumbers; // types shared with the previous window
    std::u16string sections;
    std::u16string last_few_words;
    std::u16string first_few_words;
};

struct TMovingWindowFNamesRec {
    std::u16string TXTFName;
    std::u16string PlotFName;
};

class TMovingWindowPlotDataHolder : public TObject {
public:
    TMovingWindowPlotDataHolder(int32_t window_size, int32_t runs);
    ~TMovingWindowPlotDataHolder() override;

    std::vector<std::vector<TMovingWindowRec>> Windows;  // per run
    float sd_section_near_overlaps = 0;
    float sd_section_far_overlaps = 0;
    float mean_section_near_overlaps = 0;
    float mean_section_far_overlaps = 0;
    int32_t Total_Tokens = 0;
    int32_t PlannedRuns = 0;
    int32_t window_size = 0;
    // A section's text, its token position as the item's number.
    std::unique_ptr<TStringList> Sections_Info;
    // Per run: entry k compares windows k and k + 1.
    std::vector<std::vector<float>> OverlapValues;
    std::vector<float> OverlapSD, OverlapMean, OverlapMax, OverlapMin;  // per run

    // A window of the run starting at token position first; the run's
    // values grow to the number of windows.
    void AddANewWindow(int32_t first, int32_t run);
    // Counts the type in the run's newest window.
    void AddANumber(uint32_t type, int32_t run) {
        if (run == fOpenRun && type < fCounts.size()) {
            if (fCounts[type]++ == 0) {
                fTouched.push_back(type);
                fPresent[type >> 6] |= uint64_t{1} << (type & 63);
            }
            return;
        }
        AddANumberSlow(type, run);
    }
    // Types below the frequency leave the run's newest window.
    void FilterLowFreqItems(int32_t min_freq, int32_t run);
    // The given types (ascending) leave the run's newest window.
    void FilterGrammarItems(int32_t run, const std::vector<uint32_t>& grammar);
    // The newest window against the previous one; carry: a 0.0 value takes
    // the run's previous comparison.
    void ComputeOverlapCoefficientWithPrevious(int32_t run, bool carry);
    void DeclareWindowEndInfo(int32_t run, int32_t last, const std::u16string& sections,
                              const std::u16string& first_words, const std::u16string& last_words);
    // Adds the section unless one of the same text is there.
    void TryToAddSection(const std::u16string& text, int32_t position);
    // Drops the run's last value (its newest window has no successor), then
    // its mean and sample deviation.
    void ComputeMeanAndSD(int32_t run);
    // Means and deviations of the values of windows near a section start
    // and of the others.
    void ComputeTTest();
    bool IsOverlapWord(int32_t window, int32_t run, uint32_t type) const;
    // Whether the type is in the window's types (false for a window below 0).
    bool IsWindowWord(int32_t window, int32_t run, uint32_t type) const;
    int32_t NumberOfWindows() const { return static_cast<int32_t>(Windows.size()); }

    std::u16string WindowResultsAsText(int32_t run, int32_t window, int32_t this_types, int32_t last_types) const;
    std::u16string WindowResultsAsXLText() const { return {}; }

    // Little-endian, no head. False at the first write or read that falls
    // short; a stored count the stream cannot hold is refused.
    bool SavePlotDataToStream(TStream& stream) const;
    bool ReadPlotDataFromStream(TStream& stream);

private:
    // The run's newest window, or nullptr.
    TMovingWindowRec* Newest(int32_t run);
    void AddANumberSlow(uint32_t type, int32_t run);
    // Moves the counts of the open window into its wordnums.
    void CloseCounting();
    // fTouched ascending, their presence bits cleared.
    void SortTouched();

    // Counting of the open window: flat counts by type for small type
    // numbers, a map for the others; the types touched, in first-seen order.
    static constexpr uint32_t kFlatTypes = 1u << 20;
    std::vector<int32_t> fCounts;
    std::vector<uint64_t> fPresent;  // a bit per flat type counted in the open window
    std::unordered_map<uint32_t, int32_t> fFarCounts;
    std::vector<uint32_t> fTouched;
    int32_t fOpenRun = -1;
    std::unordered_set<std::u16string> fSectionTexts;
};

// The tokens a run reads, and the section starts of the texts.
class TMovingWindowTokens {
public:
    virtual ~TMovingWindowTokens() = default;
    virtual int32_t Count() = 0;
    // n records from record first on; false when they cannot all be read.
    virtual bool Read(int32_t first, int32_t n, TTokensFileRec* records) = 0;
};

// A section: its start byte position within its text and its text.
struct TMovingWindowSection {
    int32_t start = 0;
    std::u16string text;
};

class TMovingWindow : public TObject {
public:
    using TWordOfType = std::function<std::u16string(int32_t)>;
    TMovingWindow(int32_t window_size, int32_t runs, TWordOfType word_of_type);
    ~TMovingWindow() override;

    // Passes the tokens through run run (from 0). sections: in the order of
    // the index (ascending within each text), the types of grammar ascending.
    // False when a read falls short.
    bool ProcessRun(int32_t run, TMovingWindowTokens& tokens, const std::vector<TMovingWindowSection>& sections,
                    const std::vector<uint32_t>& grammar, int32_t low_frequency_filter);
    // The text report's lines.
    std::unique_ptr<TStringList> ReportLines();
    // The plot data, then (only when that was written) the report. False when
    // either fails.
    bool SaveToFiles(const TMovingWindowFNamesRec& names);

    std::unique_ptr<TMovingWindowPlotDataHolder> PlotDataHolder;
    TWordOfType fGetAWordAsString;
    int32_t fWindowSize = 0;
    uint32_t fLocale = 0;  // for lower-casing words
};

}  // namespace cv
