// A key-words database of 20,000 words over 500 texts: texts per word falling
// off as key words do (the commonest word key in about 150 texts, most in
// 2 to 8), texts chosen at random; one word in ten is a two-word cluster of
// others. Times ComputeAssociates (through the text index) and
// ComputeRelatedClusters; "walk" also times the plain walk of every pair
// (ComputeAssociateMatchesIn) for comparison.
//
//   keyword_database_bench [runs] [walk]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_index.h"
#include "bench/bench_measure.h"
#include "corpus/results/stats_unit.h"
#include "keywords/keyword_database.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"

namespace {

using benchmeasure::Best;
using benchmeasure::Timing;

using benchindex::kPackages;

constexpr int32_t kWords = 20000;
constexpr int32_t kTexts = 500;

// A fixed linear congruential sequence, the same everywhere.
struct Lcg {
    uint64_t s = 38;
    uint32_t operator()() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
};

// Writes n in base 26 with the least significant digit first, then adds "x". For example 0 gives
// "ax" and 27 gives "bbx".
std::u16string WordOf(int32_t n) {
    std::u16string s;
    do {
        s.push_back(static_cast<char16_t>(u'a' + n % 26));
        n /= 26;
    } while (n > 0);
    return s + u"x";
}

void Fill(cv::TCVStatsList& stats, cv::TKWDBList& db) {
    for (int32_t t = 0; t < kTexts; ++t) {
        cv::TOne_text_stats_rec rec;
        rec.filename = u"/texts/" + WordOf(t) + u".txt";
        // Every text is given 5000 tokens.
        rec.base.overall_token_count = 5000;
        stats.AddEntry(rec);
    }
    db.database_total_text_files = kTexts;
    Lcg gen;
    std::vector<int32_t> texts;
    for (int32_t k = 0; k < kWords; ++k) {
        // Every tenth key is a pair of words drawn from the first 2000 and first 9000 word
        // numbers.
        const std::u16string word =
            k % 10 == 9 ? WordOf(static_cast<int32_t>(gen() % 2000)) + u" " + WordOf(static_cast<int32_t>(gen() % 9000))
                        : WordOf(k);
        // The count falls off with k: k = 0 gives 152 to 158 texts, and from k = 2981 the middle
        // term is 0, leaving 2 to 8, all capped at kTexts.
        const int32_t n = std::min(kTexts, 2 + 3000 / (k + 20) + static_cast<int32_t>(gen() % 7));
        texts.clear();
        // Draws text numbers from 1 to kTexts and rejects repeats, then sorts them ascending.
        while (static_cast<int32_t>(texts.size()) < n) {
            const int32_t t = 1 + static_cast<int32_t>(gen() % kTexts);
            if (std::find(texts.begin(), texts.end(), t) == texts.end()) texts.push_back(t);
        }
        std::sort(texts.begin(), texts.end());
        auto* e = new cv::TKWDBEntry(&db, true);
        // Appending WordOf(k) to the second word keeps a cluster entry distinct even when the
        // random pair repeats.
        e->data.base_word_entry_number = db.BaseWords.Add(word + (k % 10 == 9 ? WordOf(k) : u""));
        e->data.n_files = n;
        e->KWDB_file_numbers_1Based = texts;
        // One frequency from 1 to 20 for each text; the key's overall frequency is their sum.
        for (int32_t i = 0; i < n; ++i) e->KW_freqs_0Based.push_back(1 + static_cast<int32_t>(gen() % 20));
        for (int32_t f : e->KW_freqs_0Based) e->data.overall_tokenfreq += f;
        e->associates = cv::CreateList<cv::TKWDBAssociateList>(nullptr, &db);
        db.Add(e);
    }
}

}  // namespace

int main(int argc, char** argv) {
    cv::TUnitTable units{kPackages};
    units.Start();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    // The walk runs only when the second argument is exactly "walk".
    const bool walk = argc > 2 && std::strcmp(argv[2], "walk") == 0;
    cv::TKeyWord_Database_settings s{};
    s.association_statistic = cv::MI_MI;
    s.associate_min_texts = 1;
    // The settings are applied before the database is built.
    cv::SetKeywordsDatabaseSettings(s);

    auto stats = cv::CreateList<cv::TCVStatsList>();
    auto db = cv::CreateList<cv::TKWDBList>(nullptr, stats.get());
    Fill(*stats, *db);
    int64_t postings = 0;
    for (int32_t i = 0; i < db->Count(); ++i) postings += db->Entry(i)->data.n_files;

    const Timing a = Best(runs, [&] { db->ComputeAssociates(kTexts); });
    int64_t rows = 0;
    // Rows are counted after the final run of ComputeAssociates.
    for (int32_t i = 0; i < db->Count(); ++i) rows += db->Entry(i)->associates->Count();
    std::printf("associates of %d words over %d texts (%lld word-texts): %.3f s (cpu %.3f), %lld rows\n",
                db->Count(), kTexts, static_cast<long long>(postings), a.wall, a.cpu, static_cast<long long>(rows));

    const Timing r = Best(runs, [&] { db->ComputeRelatedClusters(); });
    std::printf("related clusters: %.3f s (cpu %.3f), %d clusters\n", r.wall, r.cpu, db->fSettings.related_clusters);

    if (walk) {
        const Timing w = benchmeasure::Timed([&] {
            // The walk clears the associates first, keeping the grid headings, then visits each
            // unordered pair once, about 200 million pairs, timed in a single run.
            for (int32_t i = 0; i < db->Count(); ++i) db->Entry(i)->associates->ClearButNotGridHeadings();
            for (int32_t i = 0; i < db->Count(); ++i)
                for (int32_t j = i + 1; j < db->Count(); ++j)
                    db->Entry(i)->ComputeAssociateMatchesIn(*db->Entry(j));
        });
        std::printf("pair walk (every pair, no sorting): %.3f s (cpu %.3f)\n", w.wall, w.cpu);
    }
    return 0;
}
