/*
 * Measures how vocabulary changes along a token sequence. Each run cuts the tokens into
 * consecutive windows of fWindowSize tokens, with runs starting fWindowSize / PlannedRuns tokens
 * apart, and compares every window with the one before by the Dice coefficient of their shared
 * types. TMovingWindow::ProcessRun reads tokens in blocks and feeds each type number to
 * TMovingWindowPlotDataHolder. The holder keeps the open window's counts in a flat array with
 * presence bits, or a map for large numbers, and CloseCounting folds them into the window's list
 * sorted by type; AddANewWindow, the filters and the overlap computation all close counting first,
 * so recent counts are never missed. Per run the holder keeps the overlap values with their
 * minimum, maximum, mean and deviation, and section starts found in run 0 split the values into
 * near and far groups. Results are saved as a binary plot stream that can be read back, and as a
 * UTF-16 text report.
 */
#include "wordlists/analyses/MovingWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/CaseMapping.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_display.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/smallpacks/CV7RicheditPack.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"

namespace cv {

namespace {

// Only these low 28 bits of a record's word_type_number are used as the type number.
constexpr uint32_t kTypeNumberBits = 0x0FFFFFFFu;
// Window snippets run from the start to 10 tokens on, and from 10 tokens before the end to the
// end, both inclusive, so each holds up to 11 words.
constexpr int32_t kFewWords = 10;

// Mean and sample deviation (divisor n - 1); 0 and 0 for no value, the
// value and 0 for one.
void MeanAndSD(const std::vector<float>& values, float& mean, float& sd) {
    mean = 0;
    sd = 0;
    if (values.empty()) return;
    double sum = 0;
    for (const float v : values) sum += v;
    // For {1, 2, 3} the mean is 2, and squares of 2 over n - 1 = 2 give an sd of 1.
    const double m = sum / static_cast<double>(values.size());
    mean = static_cast<float>(m);
    if (values.size() < 2) return;
    double squares = 0;
    for (const float v : values) squares += (v - m) * (v - m);
    sd = static_cast<float>(std::sqrt(squares / static_cast<double>(values.size() - 1)));
}

// Values go out as 4 raw bytes in the machine's byte order, and success means all 4 were written.
bool WriteInt(TStream& stream, int32_t v) { return stream.Write(&v, 4) == 4; }
bool WriteFloat(TStream& stream, float v) { return stream.Write(&v, 4) == 4; }

// A float array is stored as its count followed by the raw values; an empty array is just a 0
// count.
bool WriteFloats(TStream& stream, const std::vector<float>& values) {
    if (!WriteInt(stream, static_cast<int32_t>(values.size()))) return false;
    if (values.empty()) return true;
    const int64_t bytes = 4 * static_cast<int64_t>(values.size());
    return stream.Write(values.data(), bytes) == bytes;
}

bool ReadInt(TStream& stream, int32_t& v) { return stream.Read(&v, 4) == 4; }
bool ReadFloat(TStream& stream, float& v) { return stream.Read(&v, 4) == 4; }

// A count of 0 or less leaves values as they are.
bool ReadFloats(TStream& stream, std::vector<float>& values) {
    int32_t n = 0;
    if (!ReadInt(stream, n)) return false;
    if (n <= 0) return true;
    // A positive count is resized to only after the stream's CountFits accepts n items of 4 bytes,
    // and the read then replaces the old contents wholly.
    if (!stream.CountFits(n, 4)) return false;
    values.resize(static_cast<size_t>(n));
    const int64_t bytes = 4 * int64_t{n};
    return stream.Read(values.data(), bytes) == bytes;
}

std::u16string Fixed3(float v) { return Format(u"%1.3f", {static_cast<double>(v)}); }

}  // namespace

// sizeof(TMovingWindowSettings) must not exceed kMovingWindowSettingsSize, since that many bytes
// are copied out of the buffer.
TMovingWindowSettings GetTypedMovingWindowSettings() {
    uint8_t bytes[kMovingWindowSettingsSize];
    GetMovingWindowSettings(bytes);
    TMovingWindowSettings rec;
    std::memcpy(&rec, bytes, sizeof rec);
    return rec;
}

// The same size rule holds when the record is copied into the buffer.
void SetTypedMovingWindowSettings(const TMovingWindowSettings& rec) {
    uint8_t bytes[kMovingWindowSettingsSize];
    std::memcpy(bytes, &rec, sizeof rec);
    SetMovingWindowSettings(bytes);
}

// ---- the plot-data holder ----

TMovingWindowPlotDataHolder::TMovingWindowPlotDataHolder(int32_t window_size, int32_t runs)
    : PlannedRuns(runs), window_size(window_size), Sections_Info(std::make_unique<TStringList>()) {
    // A non-positive run count gives empty per-run arrays.
    const size_t n = runs > 0 ? static_cast<size_t>(runs) : 0;
    Windows.resize(n);
    OverlapValues.resize(n);
    OverlapSD.assign(n, 0.0f);
    OverlapMean.assign(n, 0.0f);
    // Max starts at -1 and Min at 2, so the first stored overlap replaces both; a run that is
    // never compared keeps these values.
    OverlapMax.assign(n, -1.0f);
    OverlapMin.assign(n, 2.0f);
}

TMovingWindowPlotDataHolder::~TMovingWindowPlotDataHolder() = default;

// Null for a bad run or for a run with no window yet.
TMovingWindowRec* TMovingWindowPlotDataHolder::Newest(int32_t run) {
    if (run < 0 || run >= NumberOfWindows() || Windows[run].empty()) return nullptr;
    return &Windows[run].back();
}

// Moves the counts gathered for the open run into its newest window's wordnums, which stay sorted
// by type number.
void TMovingWindowPlotDataHolder::CloseCounting() {
    if (fOpenRun < 0) return;
    TMovingWindowRec* w = Newest(fOpenRun);
    fOpenRun = -1;
    if (!w) return;
    SortTouched();
    // Counts at or above kFlatTypes come from the map, which is cleared afterwards; flat counts
    // are zeroed as they are taken, so the array is all zero again for the next window.
    auto take = [this](uint32_t t) {
        if (t >= kFlatTypes) return fFarCounts[t];
        const int32_t f = fCounts[t];
        fCounts[t] = 0;
        return f;
    };
    // On a first close the touched types, already ascending, become the list directly.
    if (w->wordnums.empty()) {
        w->wordnums.reserve(fTouched.size());
        for (const uint32_t t : fTouched) w->wordnums.push_back({t, take(t)});
        fTouched.clear();
        fFarCounts.clear();
        return;
    }
    // A window reopened after closing keeps what it counted before.
    std::vector<TCardinalAndFreq> merged;
    // Merges two ascending lists and adds the counts of a type found in both: {(3,2),(9,1)} with
    // new counts 5→4 and 9→2 gives {(3,2),(5,4),(9,3)}.
    merged.reserve(w->wordnums.size() + fTouched.size());
    size_t k = 0;
    for (const uint32_t t : fTouched) {
        int32_t f = take(t);
        while (k < w->wordnums.size() && w->wordnums[k].c < t) merged.push_back(w->wordnums[k++]);
        if (k < w->wordnums.size() && w->wordnums[k].c == t) f += w->wordnums[k++].f;
        merged.push_back({t, f});
    }
    while (k < w->wordnums.size()) merged.push_back(w->wordnums[k++]);
    w->wordnums = std::move(merged);
    fTouched.clear();
    fFarCounts.clear();
}

void TMovingWindowPlotDataHolder::SortTouched() {
    // With few type numbers a scan of the presence bits is cheaper than a
    // sort; both give the touched types ascending and clear their bits.
    const size_t words = fPresent.size();
    // The scan needs no far types, which have no presence bits, and at most 8 presence words per
    // touched type; 100 words (6400 type numbers) with 20 touched types are scanned, since 100 <=
    // 160.
    if (fFarCounts.empty() && words <= fTouched.size() * 8) {
        fTouched.clear();
        for (size_t i = 0; i < words; ++i) {
            uint64_t bits = fPresent[i];
            fPresent[i] = 0;
            while (bits) {
                // countr_zero finds the lowest set bit and bits &= bits - 1 clears it, so types
                // come out ascending within each word.
                fTouched.push_back(static_cast<uint32_t>(i * 64 + static_cast<size_t>(std::countr_zero(bits))));
                bits &= bits - 1;
            }
        }
        return;
    }
    std::sort(fTouched.begin(), fTouched.end());
    // Only flat types have presence bits to clear.
    for (const uint32_t t : fTouched)
        if (t < kFlatTypes) fPresent[t >> 6] &= ~(uint64_t{1} << (t & 63));
}

// Closing first settles the previous window's counts before the new window becomes the newest; a
// bad run is ignored.
void TMovingWindowPlotDataHolder::AddANewWindow(int32_t first, int32_t run) {
    if (run < 0 || run >= NumberOfWindows()) return;
    CloseCounting();
    TMovingWindowRec& w = Windows[run].emplace_back();
    w.Window_started = first;
    // OverlapValues[run] keeps one entry per window, zero until set; entry k holds the comparison
    // of window k with window k + 1.
    OverlapValues[run].resize(Windows[run].size(), 0.0f);
}

// Switching to another run closes the open one; for a run with no window the number is ignored and
// no run is left open.
void TMovingWindowPlotDataHolder::AddANumberSlow(uint32_t type, int32_t run) {
    if (run != fOpenRun) {
        CloseCounting();
        if (!Newest(run)) return;
        fOpenRun = run;
    }
    if (type < kFlatTypes) {
        if (type >= fCounts.size()) {
            // Grows to at least type + 1 and otherwise doubles, never beyond kFlatTypes; 1000
            // entries and type 1500 give 2000.
            fCounts.resize(std::min<size_t>(std::max<size_t>(type + 1, fCounts.size() * 2), kFlatTypes), 0);
            // One presence bit per count slot, 64 per word.
            fPresent.resize((fCounts.size() + 63) / 64, 0);
        }
        // The first count of a type in the window marks it as touched.
        if (fCounts[type]++ == 0) {
            fTouched.push_back(type);
            fPresent[type >> 6] |= uint64_t{1} << (type & 63);
        }
    } else if (fFarCounts[type]++ == 0) {
        fTouched.push_back(type);
    }
}

void TMovingWindowPlotDataHolder::FilterLowFreqItems(int32_t min_freq, int32_t run) {
    CloseCounting();
    // Counts are at least 1, so a minimum of 1 or less removes nothing.
    if (TMovingWindowRec* w = Newest(run))
        std::erase_if(w->wordnums, [min_freq](const TCardinalAndFreq& cf) { return cf.f < min_freq; });
}

void TMovingWindowPlotDataHolder::FilterGrammarItems(int32_t run, const std::vector<uint32_t>& grammar) {
    CloseCounting();
    if (grammar.empty()) return;
    if (TMovingWindowRec* w = Newest(run))
        std::erase_if(w->wordnums, [&grammar](const TCardinalAndFreq& cf) {
            // grammar must be sorted ascending for this binary search.
            return std::binary_search(grammar.begin(), grammar.end(), cf.c);
        });
}

// Compares the newest window of run with the one before it. The shared type numbers are noted in
// ascending order, and their count with both list sizes gives the Dice value stored at the earlier
// window's entry.
void TMovingWindowPlotDataHolder::ComputeOverlapCoefficientWithPrevious(int32_t run, bool carry) {
    CloseCounting();
    if (run < 0 || run >= NumberOfWindows() || Windows[run].size() < 2) return;
    std::vector<TMovingWindowRec>& ws = Windows[run];
    TMovingWindowRec& n = ws.back();
    const TMovingWindowRec& p = ws[ws.size() - 2];
    n.overlap_wordnumbers.clear();
    size_t j = 0;
    // Both lists are ascending, so one forward pass over p finds every shared type.
    for (const TCardinalAndFreq& cf : n.wordnums) {
        while (j < p.wordnums.size() && p.wordnums[j].c < cf.c) ++j;
        if (j < p.wordnums.size() && p.wordnums[j].c == cf.c) n.overlap_wordnumbers.push_back(cf.c);
    }
    float value = Dice_Coefficient(static_cast<int32_t>(n.overlap_wordnumbers.size()),
                                   static_cast<int32_t>(n.wordnums.size()), static_cast<int32_t>(p.wordnums.size()));
    const size_t k = ws.size() - 2;  // the comparison entry of p
    std::vector<float>& values = OverlapValues[run];
    // With carry, a zero value repeats the entry before it, and the repeated value also feeds the
    // minimum and maximum; the first entry cannot carry.
    if (carry && value == 0.0f && k >= 1) value = values[k - 1];
    values[k] = value;
    OverlapMax[run] = std::max(OverlapMax[run], value);
    OverlapMin[run] = std::min(OverlapMin[run], value);
}

void TMovingWindowPlotDataHolder::DeclareWindowEndInfo(int32_t run, int32_t last, const std::u16string& sections,
                                                       const std::u16string& first_words,
                                                       const std::u16string& last_words) {
    if (TMovingWindowRec* w = Newest(run)) {
        w->window_ended = last;
        w->sections = sections;
        w->first_few_words = first_words;
        w->last_few_words = last_words;
    }
}

// Each section text is kept once, with the first position it was offered at.
void TMovingWindowPlotDataHolder::TryToAddSection(const std::u16string& text, int32_t position) {
    if (fSectionTexts.insert(text).second) Sections_Info->AddObjectInt(text, position);
}

// The last entry belongs to the newest window, which has no window after it to compare with, so it
// is dropped before the mean and deviation are taken.
void TMovingWindowPlotDataHolder::ComputeMeanAndSD(int32_t run) {
    if (run < 0 || run >= NumberOfWindows()) return;
    std::vector<float>& values = OverlapValues[run];
    if (!values.empty()) values.pop_back();
    MeanAndSD(values, OverlapMean[run], OverlapSD[run]);
}

void TMovingWindowPlotDataHolder::ComputeTTest() {
    // A window counts as near a section when its start or end lies within a tenth of the window
    // size of a section start; a size of 1000 gives 100 tokens.
    const int64_t near_limit = window_size / 10;
    std::vector<int64_t> starts;
    for (int32_t i = 0; i < Sections_Info->Count(); ++i) starts.push_back(Sections_Info->ObjectAsInt(i));
    std::vector<float> near_values, far_values;
    for (int32_t r = 0; r < NumberOfWindows(); ++r) {
        const std::vector<TMovingWindowRec>& ws = Windows[r];
        const std::vector<float>& values = OverlapValues[r];
        // Only windows with a following window and a stored value are grouped; value w is the
        // overlap between window w and the next.
        for (size_t w = 0; w + 1 < ws.size() && w < values.size(); ++w) {
            bool near = false;
            for (const int64_t s : starts) {
                const int64_t d = std::min(std::llabs(ws[w].window_ended - s), std::llabs(ws[w].Window_started - s));
                if (d <= near_limit) {
                    near = true;
                    break;
                }
            }
            (near ? near_values : far_values).push_back(values[w]);
        }
    }
    // These are the mean and deviation of each group; a group with no values gives 0 and 0.
    MeanAndSD(near_values, mean_section_near_overlaps, sd_section_near_overlaps);
    MeanAndSD(far_values, mean_section_far_overlaps, sd_section_far_overlaps);
}

// An out-of-range window or run gives false.
bool TMovingWindowPlotDataHolder::IsOverlapWord(int32_t window, int32_t run, uint32_t type) const {
    if (run < 0 || run >= NumberOfWindows() || window < 0 || window >= static_cast<int32_t>(Windows[run].size()))
        return false;
    // Shared types are noted in ascending order.
    const std::vector<uint32_t>& o = Windows[run][window].overlap_wordnumbers;
    return std::binary_search(o.begin(), o.end(), type);
}

bool TMovingWindowPlotDataHolder::IsWindowWord(int32_t window, int32_t run, uint32_t type) const {
    if (run < 0 || run >= NumberOfWindows() || window < 0 || window >= static_cast<int32_t>(Windows[run].size()))
        return false;
    const std::vector<TCardinalAndFreq>& t = Windows[run][window].wordnums;
    // wordnums is ascending by type number, so lower_bound lands on the type if it is present.
    const auto it = std::lower_bound(t.begin(), t.end(), type,
                                     [](const TCardinalAndFreq& cf, uint32_t v) { return cf.c < v; });
    return it != t.end() && it->c == type;
}

// run and window must be valid, as neither is checked. Window w shows entry w - 1, its comparison
// with the window before, and the first window shows 0; numbers are printed 1-based.
std::u16string TMovingWindowPlotDataHolder::WindowResultsAsText(int32_t run, int32_t window, int32_t this_types,
                                                                int32_t last_types) const {
    const TMovingWindowRec& w = Windows[run][window];
    const float value = window > 0 && window - 1 < static_cast<int32_t>(OverlapValues[run].size())
                            ? OverlapValues[run][window - 1]
                            : 0.0f;
    return Format(u"run %d, window %d, words %0.n-%0.n",
                  {run + 1, window + 1, static_cast<double>(w.Window_started) + 1,
                   static_cast<double>(w.window_ended) + 1}) +
           u"\r\n\t" +
           Format(u"(%d matches, this: %d, last: %d)",
                  {static_cast<int32_t>(w.overlap_wordnumbers.size()), this_types, last_types}) +
           u"\r\n\t" + Format(u"Dice coefficient of overlap: %1.3f", {static_cast<double>(value)}) + u"\r\n\t" +
           w.sections + u"\t..." + w.first_few_words + u"......" + w.last_few_words + u"...";
}

// Writes the run count, window size, token total, the four section means and deviations, the four
// per-run arrays, one value array per planned run, and then each section text with its position;
// any failed write or exception gives false.
bool TMovingWindowPlotDataHolder::SavePlotDataToStream(TStream& stream) const {
    try {
        if (!WriteInt(stream, PlannedRuns) || !WriteInt(stream, window_size) || !WriteInt(stream, Total_Tokens) ||
            !WriteFloat(stream, mean_section_near_overlaps) || !WriteFloat(stream, mean_section_far_overlaps) ||
            !WriteFloat(stream, sd_section_near_overlaps) || !WriteFloat(stream, sd_section_far_overlaps) ||
            !WriteFloats(stream, OverlapSD) || !WriteFloats(stream, OverlapMean) || !WriteFloats(stream, OverlapMax) ||
            !WriteFloats(stream, OverlapMin))
            return false;
        // A run without values is written as an empty array, so the reader still finds one count
        // per planned run.
        static const std::vector<float> none;
        for (int32_t r = 0; r < PlannedRuns; ++r)
            if (!WriteFloats(stream, r < static_cast<int32_t>(OverlapValues.size()) ? OverlapValues[r] : none))
                return false;
        if (!WriteInt(stream, Sections_Info->Count())) return false;
        for (int32_t i = 0; i < Sections_Info->Count(); ++i)
            if (!WriteAString(stream, (*Sections_Info)[i]) ||
                !WriteInt(stream, static_cast<int32_t>(Sections_Info->ObjectAsInt(i))))
                return false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Reads back, in the same order, what SavePlotDataToStream writes; on failure the holder keeps
// whatever was read so far.
bool TMovingWindowPlotDataHolder::ReadPlotDataFromStream(TStream& stream) {
    Sections_Info->Clear();
    // The section set is rebuilt along with the list, so TryToAddSection still keeps texts unique
    // after loading.
    fSectionTexts.clear();
    try {
        if (!ReadInt(stream, PlannedRuns) || !ReadInt(stream, window_size) || !ReadInt(stream, Total_Tokens) ||
            !ReadFloat(stream, mean_section_near_overlaps) || !ReadFloat(stream, mean_section_far_overlaps) ||
            !ReadFloat(stream, sd_section_near_overlaps) || !ReadFloat(stream, sd_section_far_overlaps) ||
            !ReadFloats(stream, OverlapSD) || !ReadFloats(stream, OverlapMean) || !ReadFloats(stream, OverlapMax) ||
            !ReadFloats(stream, OverlapMin))
            return false;
        // Each run's array takes at least its count.
        if (PlannedRuns > 0 && !stream.CountFits(PlannedRuns, 4)) return false;
        const size_t runs = PlannedRuns > 0 ? static_cast<size_t>(PlannedRuns) : 0;
        // The value arrays only grow here, and arrays stored empty keep their earlier contents,
        // since ReadFloats leaves them untouched.
        if (OverlapValues.size() < runs) OverlapValues.resize(runs);
        for (size_t r = 0; r < runs; ++r)
            if (!ReadFloats(stream, OverlapValues[r])) return false;
        int32_t n = 0;
        if (!ReadInt(stream, n)) return false;
        if (n <= 0) return true;
        if (!stream.CountFits(n, 8)) return false;
        for (int32_t i = 0; i < n; ++i) {
            std::u16string text = ReadAString(stream);
            int32_t position = 0;
            if (!ReadInt(stream, position)) return false;
            fSectionTexts.insert(text);
            Sections_Info->AddObjectInt(std::move(text), position);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- the analysis ----

TMovingWindow::TMovingWindow(int32_t window_size, int32_t runs, TWordOfType word_of_type)
    : PlotDataHolder(std::make_unique<TMovingWindowPlotDataHolder>(window_size, runs)),
      fGetAWordAsString(std::move(word_of_type)),
      fWindowSize(window_size) {}

TMovingWindow::~TMovingWindow() = default;

// Feeds one run's tokens through the holder window by window, closing each window with filtering,
// the overlap with its predecessor and a text description; returns false on bad input or a failed
// read.
bool TMovingWindow::ProcessRun(int32_t run, TMovingWindowTokens& tokens,
                               const std::vector<TMovingWindowSection>& sections, const std::vector<uint32_t>& grammar,
                               int32_t low_frequency_filter) {
    TMovingWindowPlotDataHolder& h = *PlotDataHolder;
    if (fWindowSize < 1 || run < 0 || run >= h.NumberOfWindows()) return false;
    // Runs start step tokens apart: a window size of 1000 with 4 runs gives a step of 250, so run
    // index 2 starts at token 500, clamped to the token count.
    const int32_t step = fWindowSize / h.PlannedRuns;
    const int32_t count = tokens.Count();
    const int64_t start64 = int64_t{run} * step;
    const int32_t start = static_cast<int32_t>(std::min<int64_t>(start64, count));

    std::vector<int32_t> starts;
    starts.reserve(sections.size() + 1);
    for (const TMovingWindowSection& s : sections) starts.push_back(s.start);
    // Section starts are compared with each token's file_byte_position, and the largest int32
    // closes the list.
    starts.push_back(2147483647);
    const bool with_sections = !sections.empty();

    // The words from first to last (both within the tokens), lower-cased.
    std::vector<TTokensFileRec> few;
    auto words = [&](int32_t first, int32_t last) -> std::u16string {
        std::u16string text;
        if (last < first) return text;
        few.resize(static_cast<size_t>(last - first + 1));
        if (!tokens.Read(first, last - first + 1, few.data())) return text;
        for (size_t i = 0; i < few.size(); ++i) {
            if (i) text += u' ';
            // Type numbers are masked before lookup, and the joined words are lower-cased in
            // fLocale.
            text += fGetAWordAsString(static_cast<int32_t>(few[i].word_type_number & kTypeNumberBits));
        }
        return LowerCase(text, fLocale);
    };

    std::u16string sections_text;
    int32_t last_section = -1;
    // Filtering comes before the overlap, so dropped types never count as shared; the section
    // names gathered since the last window end go with this window and are then cleared.
    auto end_window = [&](int32_t last, bool carry) {
        h.FilterLowFreqItems(low_frequency_filter, run);
        h.FilterGrammarItems(run, grammar);
        h.ComputeOverlapCoefficientWithPrevious(run, carry);
        const int32_t started = h.Windows[run].back().Window_started;
        // Computed in 64 bits so that started + kFewWords cannot overflow; a window shorter than
        // that stops at its last token.
        const int32_t first_end = static_cast<int32_t>(std::min<int64_t>(int64_t{started} + kFewWords, last));
        h.DeclareWindowEndInfo(run, last, sections_text, words(started, first_end),
                               words(std::max(last - kFewWords, 0), last));
        sections_text.clear();
        last_section = -1;
    };

    h.AddANewWindow(start, run);
    int32_t in_window = 0;
    constexpr int32_t kBlock = 4096;
    std::vector<TTokensFileRec> block(kBlock);
    for (int32_t base = start; base < count; base += kBlock) {
        const int32_t n = std::min(kBlock, count - base);
        // A failed read ends the run with false, leaving its windows partly computed and with no
        // mean or deviation.
        if (!tokens.Read(base, n, block.data())) return false;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t i = base + j;
            const TTokensFileRec& rec = block[j];
            if (with_sections) {
                const int32_t k = ScanForIntBigger(rec.file_byte_position, starts.data(),
                                                   static_cast<int32_t>(starts.size()));
                const int32_t section = k > 0 ? k - 1 : -1;
                if (section >= 0 && section != last_section) {
                    const std::u16string& text = sections[section].text;
                    if (!sections_text.empty()) sections_text += u'-';
                    sections_text += text;
                    // Only run 0 records section positions, as token indexes, so later runs do not
                    // add the same sections again.
                    if (run == 0) h.TryToAddSection(text, i);
                    last_section = section;
                }
            }
            // Every fWindowSize-th token closes the window, declared as ending at i, and opens the
            // next window at i + 1.
            if (++in_window >= fWindowSize) {
                end_window(i, false);
                h.AddANewWindow(i + 1, run);
                in_window = 0;
            }
            h.AddANumber(rec.word_type_number & kTypeNumberBits, run);
            MyYieldProcess();
        }
    }
    if (in_window > 0) {
        // A partly filled last window is closed with carry, so a zero overlap repeats the previous
        // value.
        end_window(count - 2, true);
    } else if (h.Windows[run].size() > 1) {
        // The last token ended a window and opened the newest, which no token
        // ends: the two are never compared, so that entry goes before
        // ComputeMeanAndSD drops the newest window's own.
        h.OverlapValues[run].pop_back();
    }
    h.ComputeMeanAndSD(run);
    return true;
}

// Builds the text report: a table of overlap values per window with one column per run, the
// section list with its near and far summary, then each run's statistics and every window's
// description and word lists.
std::unique_ptr<TStringList> TMovingWindow::ReportLines() {
    TMovingWindowPlotDataHolder& h = *PlotDataHolder;
    auto lines = std::make_unique<TStringList>();
    lines->Add(u"FOR EXCEL");
    // The table has as many rows as the shortest run has values, and none when there are no runs.
    size_t rows = h.OverlapValues.empty() ? 0 : SIZE_MAX;
    for (const std::vector<float>& v : h.OverlapValues) rows = std::min(rows, v.size());
    for (size_t w = 0; w < rows; ++w) {
        bool any = false;
        // A row where every run is 0 is left out.
        for (const std::vector<float>& v : h.OverlapValues) any = any || v[w] > 0.0f;
        if (!any) continue;
        std::u16string line = IntToStr(static_cast<int32_t>(w + 1));
        for (const std::vector<float>& v : h.OverlapValues) line += u'\t' + Fixed3(v[w]);
        lines->Add(line);
    }
    lines->Add(u"");
    const TStringList& sections = *h.Sections_Info;
    if (sections.Count() > 0) {
        // A section's window number is its token position divided by the window size, plus 1;
        // position 2500 with size 1000 is window 3. The size is kept at least 1 so the division
        // never divides by 0.
        const int32_t size = std::max(h.window_size, 1);
        lines->Add(u"SECTION\tWord #\tWindow #");
        for (int32_t i = 0; i < sections.Count(); ++i) {
            const int32_t position = static_cast<int32_t>(sections.ObjectAsInt(i));
            lines->Add(sections[i] + u'\t' + Format(u"%d", {position}) + u'\t' +
                       Format(u"%d", {position / size + 1}));
        }
        lines->Add(u"");
        lines->Add(Format(u"Mean near overlaps %1.3f (sd %1.3f)", {static_cast<double>(h.mean_section_near_overlaps),
                                                                   static_cast<double>(h.sd_section_near_overlaps)}) +
                   u"\r\n" +
                   Format(u"Mean far overlaps %1.3f (sd %1.3f)", {static_cast<double>(h.mean_section_far_overlaps),
                                                                  static_cast<double>(h.sd_section_far_overlaps)}));
        lines->Add(u"");
    }
    lines->Add(u"");
    lines->Add(u"DETAILS");
    for (int32_t r = 0; r < h.NumberOfWindows(); ++r) {
        lines->Add(Format(u"********** Run %d *****************", {r + 1}));
        auto stat = [](const char16_t* label, float v) {
            return Format(label, {u"overlap"}) + Format(u": %1.3f", {static_cast<double>(v)});
        };
        lines->Add(stat(u"Min. %s", h.OverlapMin[r]) + u"\r\n" + stat(u"Max. %s", h.OverlapMax[r]) + u"\r\n" +
                   stat(u"Mean %s", h.OverlapMean[r]) + u"\r\n" + stat(u"S.D. %s", h.OverlapSD[r]));
        const std::vector<TMovingWindowRec>& ws = h.Windows[r];
        for (size_t w = 0; w < ws.size(); ++w) {
            // -1 marks the first window, which has no window before it.
            const int32_t last_types = w > 0 ? static_cast<int32_t>(ws[w - 1].wordnums.size()) : -1;
            lines->Add(h.WindowResultsAsText(r, static_cast<int32_t>(w), static_cast<int32_t>(ws[w].wordnums.size()),
                                             last_types));
            std::vector<TCardinalAndFreq> by_freq = ws[w].wordnums;
            // Most frequent first; the sort is stable, so ties stay in type order.
            std::stable_sort(by_freq.begin(), by_freq.end(),
                             [](const TCardinalAndFreq& a, const TCardinalAndFreq& b) { return a.f > b.f; });
            std::u16string shared, other;
            for (const TCardinalAndFreq& cf : by_freq) {
                // Types shared with the previous window go to OVERLAPS and the rest to OTHER.
                std::u16string& text = h.IsOverlapWord(static_cast<int32_t>(w), r, cf.c) ? shared : other;
                if (!text.empty()) text += u',';
                text += fGetAWordAsString(static_cast<int32_t>(cf.c)) + u'(' + IntToStr(cf.f) + u')';
            }
            lines->Add(u"OVERLAPS: " + StringInNCharacterChunks(LowerCase(shared, fLocale), u"\t", u",", 120));
            lines->Add(u"OTHER: " + StringInNCharacterChunks(LowerCase(other, fLocale), u"\t", u",", 120));
            MyYieldProcess();
        }
        lines->Add(Format(u"********** END OF Run %d *****************", {r + 1}));
        lines->Add(u"");
    }
    return lines;
}

// The binary plot data is written first, through SaveThroughTemporaryFile, and if that fails no
// text report is written. The report goes out as UTF-16LE with a byte-order mark, and an exception
// gives false.
bool TMovingWindow::SaveToFiles(const TMovingWindowFNamesRec& names) {
    try {
        if (!SaveThroughTemporaryFile(names.PlotFName,
                                      [this](TStream& s) { return PlotDataHolder->SavePlotDataToStream(s); }))
            return false;
        std::unique_ptr<TStringList> lines = ReportLines();
        lines->SetWriteBOM(true);
        lines->SaveToFile(names.TXTFName, encUTF16LE);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace cv
