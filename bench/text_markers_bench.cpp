// Text markers and parts of texts over 100 MB of tagged text (MB/s of text
// bytes), UTF-16 and 8-bit, in chunks of 2 MB as a text reader hands them
// over: the eight markers (plain, with a "#" wildcard) with automatic
// sentence ends; and the parts of texts kept by an inclusion pair with an
// exclusion pair inside. Each chunk is restored from the original outside
// the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/TagHandlingGeneral_markers.h"
#include "platform/win/CharTypes.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/search/search_engines.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace {

using namespace cv;

// The whole text is 50 Mi UTF-16 units, or 104,857,600 bytes. Run walks it in 50 chunks of
// kChunkUnits, and the division is exact because MakeText cuts the text to this size.
constexpr size_t kTextUnits = size_t{50} << 20;  // 100 MB of UTF-16
constexpr size_t kChunkUnits = size_t{1} << 20;  // 2 MB of UTF-16

// XML of a tagged corpus: a header, divisions, paragraphs and sentences of
// word_TAG tokens.
std::u16string MakeText() {
    static const std::u16string words[] = {u"The_AT0", u"corpus_NN1", u"of_PRF", u"words_NN2",
                                           u"and_CJC", u"texts_NN2", u"was_VBD", u"read_VVN",
                                           u"by_PRP", u"3.5_CRD", u"systems_NN2", u"again_AV0"};
    std::u16string text;
    text.reserve(kTextUnits + 256);
    // A linear congruential generator with a fixed seed, so every run builds the same text. Bits
    // 16 and up pick the word, and bit 0 picks how the sentence ends.
    uint32_t state = 12345;
    int paragraph = 0;
    while (text.size() < kTextUnits) {
        text += u"<div><head>Part</head><note>not wanted</note>\n";
        for (int p = 0; p < 8; ++p) {
            // The n value cycles through the digits 0 to 9, so the "#" in the paragraph marker
            // meets a different digit from one paragraph to the next.
            text += u"<p n=" + std::u16string(1, static_cast<char16_t>(u'0' + paragraph++ % 10)) + u">\n";
            for (int s = 0; s < 5; ++s) {
                text += u"<s>";
                for (int w = 0; w < 12; ++w) {
                    state = state * 1103515245 + 12345;
                    text += words[(state >> 16) % std::size(words)];
                    text += u' ';
                }
                text += (state & 1) ? u"end_NN1. " : u"stop_NN1! ";
                text += u"</s>\n";
            }
            text += u"</p>\n";
        }
        text += u"</div>\n";
    }
    // The loop can overshoot by up to one division. The cut leaves exactly kTextUnits units, which
    // may end inside a tag.
    text.resize(kTextUnits);
    return text;
}

struct Corpus {
    std::u16string wide;
    std::string narrow;
    std::vector<uint16_t> kinds;
    Corpus() : wide(MakeText()) {
        // Each UTF-16 unit becomes one byte. The text is ASCII, so both copies hold the same
        // characters at the same indexes, and one kinds array serves both widths.
        narrow.assign(wide.begin(), wide.end());  // ASCII
        kinds.resize(wide.size() + 2);
        FillCharType1(wide.data(), wide.size(), kinds.data());
    }
};

const Corpus& TheCorpus() {
    static const Corpus corpus;
    return corpus;
}

void SetMarker(textsett_rec32& s, int kind, const std::u16string& text) {
    text_segment_rec seg;
    // Copies text.size() UTF-16 units, two bytes each, into the marker field: "<p n=#>" is 7
    // units, so 14 bytes.
    std::memcpy(&seg.marker, text.data(), text.size() * 2);
    s.standard_markers.Set(kind, seg);
}

template <class CharT>
void Run(benchmark::State& state, bool markers) {
    // The four benchmarks run in one process, and this reset comes before the run sets its own
    // markers or selections.
    ResetTokenpool();
    if (markers) {
        textsett_rec32 s;
        SetMarker(s, ts_start_of_sentence, u"<s>");
        SetMarker(s, ts_end_of_sentence, u"auto");
        SetMarker(s, ts_start_of_paragraph, u"<p n=#>");
        SetMarker(s, ts_end_of_paragraph, u"</p>");
        SetMarker(s, ts_start_of_heading, u"<head>");
        SetMarker(s, ts_end_of_heading, u"</head>");
        SetMarker(s, ts_start_of_section, u"<div>");
        SetMarker(s, ts_end_of_section, u"</div>");
        SetTextSettings(s);
    } else {
        SetTextSelectingWithin(true);
        // Indexes 1 and 2 take the <note> pair, and 15 and 16 take the <div> pair. In the
        // generated text each <note> lies inside a <div>, which gives the exclusion inside the
        // inclusion.
        SetTextSelectWithinContext(1, StringToTSelectTextFile_RecW(u"<note>"));
        SetTextSelectWithinContext(2, StringToTSelectTextFile_RecW(u"</note>"));
        SetTextSelectWithinContext(15, StringToTSelectTextFile_RecW(u"<div>"));
        SetTextSelectWithinContext(16, StringToTSelectTextFile_RecW(u"</div>"));
    }
    TTextTagHandler handler(0x0409, 1252);
    // Called after the settings above. This one handler then serves every chunk of every
    // iteration.
    handler.LoadCurrentTextMarkers();
    // True for char16_t and false for uint8_t, matching the buffer type passed below.
    handler.SetUse_Unicode(sizeof(CharT) == 2);
    TTagsFoundArray found;
    handler.ArrayOfTextMarkersFoundPtr = &found;

    const Corpus& corpus = TheCorpus();
    const CharT* original = nullptr;
    if constexpr (sizeof(CharT) == 2)
        original = corpus.wide.data();
    else
        original = reinterpret_cast<const CharT*>(corpus.narrow.data());
    std::vector<CharT> chunk(kChunkUnits + 2);
    std::vector<uint16_t> kinds(kChunkUnits + 2);
    for (auto _ : state) {
        for (size_t at = 0; at < kTextUnits; at += kChunkUnits) {
            state.PauseTiming();
            // The handler gets writable pointers, so each chunk and its kinds are copied back from
            // the originals before every call, outside the timing. The kinds use the same offset
            // at both widths because the two copies share indexes.
            std::memcpy(chunk.data(), original + at, kChunkUnits * sizeof(CharT));
            std::memcpy(kinds.data(), corpus.kinds.data() + at, kChunkUnits * sizeof(uint16_t));
            state.ResumeTiming();
            const auto n = static_cast<int32_t>(kChunkUnits);
            if (markers)
                handler.CheckBufferForTextMarkerTags(chunk.data(), kinds.data(), n, 50);
            else
                benchmark::DoNotOptimize(handler.HandleOnlyPartsOfText(chunk.data(), kinds.data(), n));
        }
    }
    // Each iteration covers 52,428,800 units: 104,857,600 bytes for UTF-16 and half that for
    // 8-bit, so MB/s is counted in text bytes at each width.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextUnits * sizeof(CharT)));
}

void BM_TextMarkersUtf16(benchmark::State& state) { Run<char16_t>(state, true); }
void BM_TextMarkers8Bit(benchmark::State& state) { Run<uint8_t>(state, true); }
void BM_PartsOfTextUtf16(benchmark::State& state) { Run<char16_t>(state, false); }
void BM_PartsOfText8Bit(benchmark::State& state) { Run<uint8_t>(state, false); }

BENCHMARK(BM_TextMarkersUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextMarkers8Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartsOfTextUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartsOfText8Bit)->Unit(benchmark::kMillisecond);

}  // namespace
