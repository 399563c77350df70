// Reading a word-list index and querying it: loading the types, the first
// look-up (which builds the sorted words), the contexts of a common word, a
// rare word and a three-word phrase.
//
//   index_read_bench make <text file> <texts> <index base>
//       Writes an index of the file cut into that many texts at line ends
//       (words: runs of letters and apostrophes; a sentence ends at . ? !),
//       through the index streams, as a stand-in until indexes are built by
//       a word-list run.
//   index_read_bench read <index base> [common] [rare] [phrase]
//       Best of three: opening read-only (loading), then each query.
//       Defaults: "the", "Zerubbabel", "the son of".
// For the benchmark corpus: make /tmp/cv_bible/kjv25_utf8.txt 25 /tmp/kjv25
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "suite/tokenpool/TOKENPOOL7.h"
#include "bench/bench_corpus.h"
#include "bench/bench_index.h"
#include "bench/bench_measure.h"
#include "corpus/results/stats_unit.h"
#include "runtime/identity/my_types.h"
#include "wordlists/index/IndexHandler.h"

namespace {

using benchmeasure::Best;
using benchmeasure::Timing;

using benchindex::kPackages;

// Only ASCII letters and the apostrophe count as word bytes, so any byte of 0x80 or above,
// including every byte of a multi-byte UTF-8 letter, splits words like a space.
bool IsWordByte(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\''; }

// Builds the whole index in memory first, then writes the .tokens, .types and .stats files in that
// order; returns 1 only when the type file cannot be written, by which point the .tokens file
// already exists.
int Make(const char* text_file, int texts, const std::string& base) {
    std::ifstream in(text_file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Text boundaries at the line end after each equal share.
    std::vector<size_t> ends;
    for (int t = 1; t <= texts; ++t) {
        // Each end starts at an equal share of the bytes and moves forward until the previous byte
        // is a newline, so a text ends just after a line end. For 1000 bytes and 4 texts the first
        // try is byte 250. The last share is always the file size, so the last text ends the file.
        // A text can be empty when a single line covers more than a share.
        size_t at = bytes.size() * static_cast<size_t>(t) / static_cast<size_t>(texts);
        while (at < bytes.size() && bytes[at - 1] != '\n') ++at;
        ends.push_back(at);
    }
    // Type numbers are given in order of first appearance; words maps a number back to its word,
    // and the parallel vectors below are indexed by that number.
    std::unordered_map<std::string, uint32_t> types;
    std::vector<std::string> words;
    std::vector<cv::TTokensFileRec> tokens;
    std::vector<int32_t> running_at_last, n_texts, freq, first, last;
    size_t start = 0;
    for (int t = 0; t < texts; ++t) {
        const size_t end = ends[static_cast<size_t>(t)];
        std::vector<bool> seen_here;
        for (size_t i = start; i < end;) {
            if (!IsWordByte(static_cast<unsigned char>(bytes[i]))) {
                ++i;
                continue;
            }
            // Scans to the end of the word without crossing the text end, so a word never spans
            // two texts.
            size_t j = i;
            while (j < end && IsWordByte(static_cast<unsigned char>(bytes[j]))) ++j;
            // The next type number is stored only when the word is new, and added says whether it
            // was.
            const auto [it, added] = types.try_emplace(bytes.substr(i, j - i), static_cast<uint32_t>(words.size()));
            const uint32_t type = it->second;
            const auto place = static_cast<int32_t>(tokens.size());
            if (added) {
                words.push_back(it->first);
                n_texts.push_back(0);
                freq.push_back(0);
                first.push_back(place);
                last.push_back(-1);
                running_at_last.push_back(-1);
            }
            // running_at_last holds the byte offset of the type's previous occurrence, or -1 for a
            // new type, so a value below this text's start means this is the first occurrence in
            // text t. For example, an occurrence at byte 10 followed by one at byte 600 in a text
            // starting at 500 raises n_texts to 2.
            if (running_at_last[type] < static_cast<int32_t>(start)) ++n_texts[type];
            running_at_last[type] = static_cast<int32_t>(i);
            ++freq[type];
            // Each type's tokens form a forward chain: the previous last token is pointed at this
            // place, and last ends as the final token, which is written to the type file.
            if (last[type] >= 0) tokens[static_cast<size_t>(last[type])].next_known_token = place;
            last[type] = place;
            // Only spaces are skipped before the mark, so a tab or newline before the punctuation
            // leaves the word unmarked; "said, and" marks "said" as a punctuation end.
            size_t k = j;
            while (k < end && bytes[k] == ' ') ++k;
            uint32_t marks = 0;
            if (k < end && (bytes[k] == '.' || bytes[k] == '?' || bytes[k] == '!')) marks = cv::kTypeRecSentEnd;
            else if (k < end && (bytes[k] == ',' || bytes[k] == ';' || bytes[k] == ':')) marks = cv::kTypeRecPunctEnd;
            // The text number is 1-based, and the position is a byte offset from the text's start.
            tokens.push_back({type | marks, -1, t + 1, static_cast<int32_t>(i - start)});
            i = j;
        }
        // Marks the latest token as ending the text. Because the check is on all tokens, a text
        // with no words marks the previous text's last token again.
        if (!tokens.empty()) tokens.back().word_type_number = cv::IndexTypeNumber(tokens.back().word_type_number) | cv::kTypeRecTextEnd;
        start = end;
    }
    cv::wordlist_index_settings_rec settings;
    settings.min_show_frequency = 1;
    settings.index_unicode_known = true;
    cv::SetSourceBytePositionsMark(settings);
    {
        // The scope closes each stream before the next file is opened. The record count is written
        // first, then 16 bytes per record, then the settings.
        cv::TTokenFileStream f(cv::UTF8ToString(base + ".tokens"), cv::fmCreate, nullptr);
        f.WriteNEntries(static_cast<int32_t>(tokens.size()));
        f.WriteBuffer(tokens.data(), static_cast<int64_t>(tokens.size()) * 16);
        cv::WriteIndexSettings(f, settings, cv::textsett_rec32{});
    }
    {
        // Each type record gives the ends of its token chain from first and last; fTypeEntries
        // must be set before WriteAllData.
        cv::TTypeFileStream f(cv::UTF8ToString(base + ".types"), cv::fmCreate, nullptr);
        cv::TTypeIndexTree tree(nullptr);
        for (size_t n = 0; n < words.size(); ++n) {
            auto rec = std::make_unique<cv::TIndexTypeRec>();
            rec->first_token_place = first[n];
            rec->last_token_place = last[n];
            rec->word_type_num = static_cast<uint32_t>(n);
            rec->n_texts = n_texts[n];
            rec->freq = freq[n];
            std::fill(std::begin(rec->spare), std::end(rec->spare), 0xFF);
            rec->w8 = words[n];
            tree.Add(std::move(rec));
        }
        f.fTypeEntries = static_cast<int32_t>(words.size());
        if (!f.WriteAllData(tree)) return 1;
    }
    cv::TCVStatsList stats;
    // One stats entry per text, named text1.txt onward to match the 1-based text numbers in the
    // tokens.
    for (int t = 0; t < texts; ++t) {
        cv::TOne_text_stats_rec rec;
        rec.filename = cv::UTF8ToString("text" + std::to_string(t + 1) + ".txt");
        stats.AddEntry(rec);
    }
    stats.SaveToFile(cv::UTF8ToString(base + ".stats"));
    std::printf("%zu bytes, %d texts: %zu tokens, %zu types\n", bytes.size(), texts, tokens.size(), words.size());
    return 0;
}

// Timings come in seconds and are printed in milliseconds.
void Report(const char* what, const Timing& t, int64_t found) {
    std::printf("%-28s %9.2f ms wall %9.2f ms cpu  (%lld found)\n", what, t.wall * 1e3, t.cpu * 1e3,
                static_cast<long long>(found));
}

int Read(const std::string& base, const std::u16string& common, const std::u16string& rare,
         const std::u16string& phrase) {
    const std::u16string name = cv::UTF8ToString(base + ".tokens");
    std::unique_ptr<cv::TIndexHandler> index;
    // Each of the three runs creates a new handler and drops the previous one; a failed load ends
    // the process.
    const Timing load = Best(3, [&] {
        index = std::make_unique<cv::TIndexHandler>(nullptr, cv::ifom_read_only, name, nullptr);
        if (!index->LoadedForQueries()) std::exit(1);
    });
    Report("loading", load, index->overall_index_types);
    const Timing sorted = Best(3, [&] { index->BuildSortedWords(); });
    Report("sorted words (first query)", sorted, index->TypeIndexTree->SortedWords->Count());
    int64_t n = 0;
    // A fresh jump list in each run keeps the count from growing across the three runs.
    Timing t = Best(3, [&] {
        cv::TKwickerJumpToList jumps;
        index->AddListOfAllContextsTo(common, jumps);
        n = jumps.Count();
    });
    Report("contexts of common word", t, n);
    t = Best(3, [&] {
        cv::TKwickerJumpToList jumps;
        index->AddListOfAllContextsTo(rare, jumps);
        n = jumps.Count();
    });
    Report("contexts of rare word", t, n);
    t = Best(3, [&] { n = index->AllContextsOf(phrase)->Count(); });
    Report("phrase contexts", t, n);
    // Repeats the common word as a phrase, for example "the the".
    t = Best(3, [&] { n = index->AllContextsOf(common + u" " + common)->Count(); });
    Report("phrase of the common word", t, n);
    std::printf("peak memory %ld KB\n", benchmeasure::PeakKb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    cv::TUnitTable units{kPackages};
    units.Start();
    benchcorpus::SetUpEnglishRun(cv::tt_wordlist);
    const std::string mode = argc > 1 ? argv[1] : "";
    // make needs exactly five arguments; read falls back to the defaults for any query left out.
    // Any other form prints usage and returns 2.
    if (mode == "make" && argc == 5) return Make(argv[2], std::atoi(argv[3]), argv[4]);
    if (mode == "read" && argc >= 3)
        return Read(argv[2], cv::UTF8ToString(argc > 3 ? argv[3] : "the"),
                    cv::UTF8ToString(argc > 4 ? argv[4] : "Zerubbabel"),
                    cv::UTF8ToString(argc > 5 ? argv[5] : "the son of"));
    std::fprintf(stderr, "index_read_bench make <text file> <texts> <index base> | read <index base> [common] [rare] [phrase]\n");
    return 2;
}
