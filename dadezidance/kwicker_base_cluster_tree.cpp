// The cluster counter, the linking of related clusters and the computation
// of a dadezidance's clusters (T_WholeKwickerHolder::ComputeClusters).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <utility>

#include "corpus/input/corv_minimal_progress.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_base2.h"
#include "dadezidance/kwicker_base2_positions.h"
#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_memory.h"
#include "platform/vcl/Format.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"

namespace cv {

namespace {

constexpr int32_t kProgressClusters = 16;
constexpr size_t kFirstRunSlots = 1024;

// The slot hash of a run's key.
inline uint64_t MixedKey(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ull;
    return key ^ (key >> 33);
}

// The characters of a label "text (frequency)" with the "," before it when
// it is not the first.
size_t LabelLength(size_t text, int32_t frequency, bool first) {
    // The characters of the frequency in decimal, a "-" included.
    size_t count = frequency < 0 ? 2 : 1;
    for (int64_t rest = std::abs(static_cast<int64_t>(frequency)); rest >= 10; rest /= 10) ++count;
    return (first ? 0 : 1) + text + 3 + count;
}

// Appends the label "text (frequency)", after a "," when related is not empty.
void AppendLabel(std::u16string& related, std::u16string_view text, int32_t frequency) {
    char digits[16];
    const int count = std::snprintf(digits, sizeof digits, "%d", frequency);
    if (!related.empty()) related += u',';
    related += text;
    related += u" (";
    related.append(digits, digits + count);
    related += u')';
}

// The clusters by their texts (which differ): open addressing over the
// clusters' own strings, at most half full.
class TClusterIndex {
public:
    explicit TClusterIndex(const std::vector<TClusterTreeRec>& clusters) : fClusters(clusters) {
        size_t size = 16;
        while (size < clusters.size() * 2) size *= 2;
        fSlots.resize(size);
        fMask = size - 1;
        for (size_t k = 0; k < clusters.size(); ++k) {
            const uint64_t hash = TextHash(clusters[k].line);
            size_t i = hash & fMask;
            while (fSlots[i].rec != 0) i = (i + 1) & fMask;
            fSlots[i] = {static_cast<int32_t>(k + 1), static_cast<uint32_t>(hash >> 32)};
        }
    }
    // The cluster whose text is text; -1 when none.
    int32_t Find(std::u16string_view text) const {
        const uint64_t hash = TextHash(text);
        const auto tag = static_cast<uint32_t>(hash >> 32);
        for (size_t i = hash & fMask; fSlots[i].rec != 0; i = (i + 1) & fMask)
            if (fSlots[i].tag == tag && fClusters[static_cast<size_t>(fSlots[i].rec - 1)].line == text)
                return fSlots[i].rec - 1;
        return -1;
    }

private:
    struct TSlot {
        int32_t rec = 0;  // cluster index + 1; 0 free
        uint32_t tag = 0;
    };
    const std::vector<TClusterTreeRec>& fClusters;
    std::vector<TSlot> fSlots;
    size_t fMask = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Counter

TDadezidanceClusterTree::TDadezidanceClusterTree(T_WholeKwickerHolder& holder)
    : TDadezidanceClusterTree(holder.fSettings.cluster_settings.min_freq,
                              holder.fDadezidanceList->OperatingInUnicode(), holder.fDadezidanceList->Codepage) {}

TDadezidanceClusterTree::TDadezidanceClusterTree(int32_t minimum_frequency, bool unicode, int32_t a_code_page)
    : fminimum_frequency(minimum_frequency), using_Unicode(unicode), code_page(a_code_page), fSlots(kFirstRunSlots) {}

int32_t TDadezidanceClusterTree::WordNumber(std::u16string_view word) {
    bool added = false;
    return fWords.Add(word, added);
}

namespace {

uint64_t RunKey(int32_t run, int32_t word) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(run + 1)) << 32) | static_cast<uint32_t>(word);
}

}  // namespace

void TDadezidanceClusterTree::Prefetch(int32_t run, int32_t word) const {
    __builtin_prefetch(&fSlots[MixedKey(RunKey(run, word)) & (fSlots.size() - 1)]);
}

size_t TDadezidanceClusterTree::SlotOf(int32_t run, int32_t word) {
    const uint64_t key = RunKey(run, word);
    size_t mask = fSlots.size() - 1;
    size_t i = MixedKey(key) & mask;
    for (; fSlots[i].run != 0; i = (i + 1) & mask)
        if (fSlots[i].key == key) return i;
    const auto k = static_cast<int32_t>(fRuns.size());
    fRuns.push_back({run, word, 0, 0, 0});
    fSlots[i] = {key, k + 1, 0};
    if (fRuns.size() * 2 <= fSlots.size()) return i;
    Grow();
    mask = fSlots.size() - 1;
    i = MixedKey(key) & mask;
    while (fSlots[i].run != k + 1) i = (i + 1) & mask;
    return i;
}

int32_t TDadezidanceClusterTree::Extend(int32_t run, int32_t word) { return fSlots[SlotOf(run, word)].run - 1; }

int32_t TDadezidanceClusterTree::ExtendAndAdd(int32_t run, int32_t word, int32_t cluster_length, uint64_t order) {
    TSlot& slot = fSlots[SlotOf(run, word)];
    if (slot.frequency++ == 0) {
        TRun& r = fRuns[static_cast<size_t>(slot.run - 1)];
        r.cluster_length = cluster_length;
        r.first_met = order;
    }
    return slot.run - 1;
}

void TDadezidanceClusterTree::Grow() {
    // The bigger table, and room for the runs it holds at most (half of it):
    // the runs move no more until the table grows again.
    KwickerListMemory(fSlots.size() * 2 * sizeof(TSlot) + (fSlots.size() + 1) * sizeof(TRun));
    std::vector<TSlot> bigger(fSlots.size() * 2);
    fRuns.reserve(bigger.size() / 2 + 1);
    const size_t mask = bigger.size() - 1;
    for (const TSlot& slot : fSlots) {
        if (slot.run == 0) continue;
        size_t i = MixedKey(slot.key) & mask;
        while (bigger[i].run != 0) i = (i + 1) & mask;
        bigger[i] = slot;
    }
    fSlots.swap(bigger);
}

std::vector<TClusterTreeRec> TDadezidanceClusterTree::TakeInOrder() {
    for (const TSlot& slot : fSlots)
        if (slot.run != 0) fRuns[static_cast<size_t>(slot.run - 1)].frequency = slot.frequency;
    // Every run's text: the text of the run before it, a blank and its word.
    // A run comes after the run it extends. Their places first, then the
    // texts.
    KwickerListMemory((fRuns.size() + 1) * sizeof(uint32_t));
    std::vector<uint32_t> start(fRuns.size() + 1);
    size_t counted = 0;
    for (size_t k = 0; k < fRuns.size(); ++k) {
        const TRun& r = fRuns[k];
        size_t length = fWords.Text(r.word).size();
        if (r.before != kNoRun) {
            const auto b = static_cast<size_t>(r.before);
            length += start[b + 1] - start[b] + 1;
        }
        start[k + 1] = static_cast<uint32_t>(start[k] + length);
        if (r.frequency > 0) ++counted;
    }
    KwickerListMemory(size_t{start.back()} * sizeof(char16_t) + counted * sizeof(int32_t));
    auto chars = std::make_unique_for_overwrite<char16_t[]>(start.back());
    for (size_t k = 0; k < fRuns.size(); ++k) {
        const TRun& r = fRuns[k];
        char16_t* at = chars.get() + start[k];
        if (r.before != kNoRun) {
            const auto b = static_cast<size_t>(r.before);
            at = std::copy(chars.get() + start[b], chars.get() + start[b + 1], at);
            *at++ = u' ';
        }
        const std::u16string_view w = fWords.Text(r.word);
        std::copy(w.begin(), w.end(), at);
    }
    const auto text = [&](int32_t k) {
        const auto i = static_cast<size_t>(k);
        return std::u16string_view(chars.get() + start[i], start[i + 1] - start[i]);
    };

    // The counted runs by text, those of one text together, first met
    // first; those of one text become one: the first of them, which gets
    // their frequency, stays in order when it is kept.
    std::vector<int32_t> order;
    order.reserve(counted);
    for (size_t k = 0; k < fRuns.size(); ++k)
        if (fRuns[k].frequency > 0) order.push_back(static_cast<int32_t>(k));
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const int c = text(a).compare(text(b));
        return c != 0 ? c < 0 : fRuns[static_cast<size_t>(a)].first_met < fRuns[static_cast<size_t>(b)].first_met;
    });
    size_t kept = 0;
    uint64_t kept_bytes = 0;
    for (size_t i = 0; i < order.size();) {
        const int32_t first = order[i];
        const std::u16string_view t = text(first);
        int32_t f = 0;
        for (; i < order.size() && text(order[i]) == t; ++i) f += fRuns[static_cast<size_t>(order[i])].frequency;
        max_found = std::max(max_found, f);
        if (f < fminimum_frequency) continue;
        fRuns[static_cast<size_t>(first)].frequency = f;
        order[kept++] = first;
        kept_bytes += sizeof(TClusterTreeRec) + HeldTextBytes(t.size());
    }
    order.resize(kept);
    KwickerListMemory(kept_bytes);
    std::vector<TClusterTreeRec> out;
    out.reserve(kept);
    for (const int32_t k : order) {
        const TRun& r = fRuns[static_cast<size_t>(k)];
        TClusterTreeRec rec;
        rec.line.assign(text(k));
        rec.frequency = r.frequency;
        rec.cluster_length = r.cluster_length;
        out.push_back(std::move(rec));
    }
    // The counting goes before an 8-bit list's clusters are put in order.
    chars.reset();
    std::vector<uint32_t>().swap(start);
    std::vector<int32_t>().swap(order);
    fWords.Clear();
    std::vector<TRun>().swap(fRuns);
    std::vector<TSlot>(kFirstRunSlots).swap(fSlots);
    if (!using_Unicode) {
        // By the bytes of the code page (at most two a unit).
        uint64_t bytes_held = out.size() * (sizeof(std::string) + sizeof(int32_t) + sizeof(TClusterTreeRec));
        for (const TClusterTreeRec& r : out) bytes_held += HeldBytesOf8BitText(r.line.size());
        KwickerListMemory(bytes_held);
        std::vector<std::string> bytes;
        bytes.reserve(out.size());
        for (const TClusterTreeRec& r : out)
            bytes.push_back(ConvertedFromWideString(static_cast<UINT>(code_page), r.line.data(),
                                                    static_cast<int32_t>(r.line.size())));
        std::vector<int32_t> by_bytes(out.size());
        std::iota(by_bytes.begin(), by_bytes.end(), 0);
        std::sort(by_bytes.begin(), by_bytes.end(), [&](int32_t a, int32_t b) {
            return bytes[static_cast<size_t>(a)] < bytes[static_cast<size_t>(b)];
        });
        std::vector<TClusterTreeRec> sorted;
        sorted.reserve(out.size());
        for (const int32_t k : by_bytes) sorted.push_back(std::move(out[static_cast<size_t>(k)]));
        out.swap(sorted);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Related clusters

std::u16string_view RelatedLineWithin(std::u16string_view related_line, int32_t limit) {
    const size_t most = static_cast<size_t>(std::max(0, limit));
    if (related_line.size() <= most) return related_line;
    size_t end = most;
    while (end > 0 && !(related_line[end] == u',' && related_line[end - 1] == u')')) --end;
    return related_line.substr(0, end);
}

namespace {

// Each cluster's related clusters: the shorter ones found inside it,
// shorter[first_shorter[i] .. first_shorter[i + 1]) of cluster i, and the
// longer ones it was found inside, the same way in longer and first_longer;
// in any order, a pair perhaps twice.
struct TRelatedClusters {
    std::vector<int32_t> first_shorter, shorter;
    std::vector<int32_t> first_longer, longer;
    std::vector<int32_t> partners;  // of one cluster at a time
};

TRelatedClusters RelatedClusters(const std::vector<TClusterTreeRec>& clusters) {
    const auto n = static_cast<int32_t>(clusters.size());
    // The index (at most four slots a cluster) and the firsts.
    KwickerListMemory(clusters.size() * (4 * sizeof(uint64_t) + sizeof(int32_t)));
    const TClusterIndex index(clusters);

    // The clusters found among the runs of whole words of each cluster.
    TRelatedClusters related;
    related.first_shorter.assign(clusters.size() + 1, 0);
    std::vector<size_t> starts, ends;
    for (int32_t i = 0; i < n && panic_mode == panic_no_panic; ++i) {
        if (i % kProgressClusters == 0 && GlobalProgress)
            GlobalProgress->OverallPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
        MyYieldProcess();
        const TClusterTreeRec& longer = clusters[static_cast<size_t>(i)];
        const std::u16string_view text = longer.line;
        starts.clear();
        ends.clear();
        for (size_t p = 0;;) {
            const size_t q = std::min(text.find(u' ', p), text.size());
            starts.push_back(p);
            ends.push_back(q);
            if (q >= text.size()) break;
            p = q + 1;
        }
        const size_t words = starts.size();
        for (size_t a = 0; a < words; ++a)
            for (size_t b = a; b < words; ++b) {
                if (a == 0 && b + 1 == words) continue;
                const int32_t j = index.Find(text.substr(starts[a], ends[b] - starts[a]));
                if (j < 0 || j == i || clusters[static_cast<size_t>(j)].cluster_length == longer.cluster_length)
                    continue;
                ReserveWithinMemory(related.shorter, related.shorter.size() + 1);
                related.shorter.push_back(j);
            }
        related.first_shorter[static_cast<size_t>(i) + 1] = static_cast<int32_t>(related.shorter.size());
    }
    // The shorter ones as they shrink, and the other way round.
    KwickerListMemory((clusters.size() * 2 + related.shorter.size() * 2) * sizeof(int32_t));
    related.shorter.shrink_to_fit();
    for (size_t k = 1; k < related.first_shorter.size(); ++k)
        related.first_shorter[k] = std::max(related.first_shorter[k], related.first_shorter[k - 1]);
    // The other way round, grouped by a counting pass.
    std::vector<int32_t>& first = related.first_longer;
    first.assign(clusters.size() + 1, 0);
    for (const int32_t j : related.shorter) ++first[static_cast<size_t>(j) + 1];
    for (size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    related.longer.resize(related.shorter.size());
    std::vector<int32_t> fill(first.begin(), first.end() - 1);
    for (size_t i = 0; i < clusters.size(); ++i)
        for (int32_t k = related.first_shorter[i]; k < related.first_shorter[i + 1]; ++k) {
            const auto j = static_cast<size_t>(related.shorter[static_cast<size_t>(k)]);
            related.longer[static_cast<size_t>(fill[j]++)] = static_cast<int32_t>(i);
        }
    return related;
}

// Cluster i's partners in cluster order, each once, into partners (empty
// before), while their labels fit in most characters.
void PartnersWithin(const std::vector<TClusterTreeRec>& clusters, TRelatedClusters& links, size_t i, size_t most,
                    std::vector<int32_t>& partners) {
    std::vector<int32_t>& all = links.partners;
    all.assign(links.shorter.begin() + links.first_shorter[i], links.shorter.begin() + links.first_shorter[i + 1]);
    all.insert(all.end(), links.longer.begin() + links.first_longer[i], links.longer.begin() + links.first_longer[i + 1]);
    std::sort(all.begin(), all.end());
    size_t length = 0;
    for (auto p = all.begin(); p != all.end(); ++p) {
        if (p != all.begin() && *p == *(p - 1)) continue;  // a run met twice
        const TClusterTreeRec& r = clusters[static_cast<size_t>(*p)];
        const size_t label = LabelLength(r.line.size(), r.frequency, length == 0);
        if (length + label > most) break;
        length += label;
        partners.push_back(*p);
    }
}

// The relations of the clusters: their texts, frequencies and the partners
// of each that fit in most characters.
std::shared_ptr<TClusterRelations> RelationsOf(const std::vector<TClusterTreeRec>& clusters, TRelatedClusters& links,
                                               size_t most) {
    auto relations = std::make_shared<TClusterRelations>();
    TClusterRelations& r = *relations;
    size_t chars = 0;
    for (const TClusterTreeRec& c : clusters) chars += c.line.size();
    // Their texts, places, frequencies and firsts, the partners (and their
    // copy as they shrink).
    KwickerListMemory(chars * sizeof(char16_t) + clusters.size() * 3 * sizeof(int32_t) +
                      links.shorter.size() * 4 * sizeof(int32_t));
    r.texts.reserve(chars);
    r.text_start.reserve(clusters.size() + 1);
    r.frequency.reserve(clusters.size());
    r.first.reserve(clusters.size() + 1);
    r.partners.reserve(links.shorter.size() * 2);
    r.first.push_back(0);
    for (size_t i = 0; i < clusters.size(); ++i) {
        r.text_start.push_back(static_cast<uint32_t>(r.texts.size()));
        r.texts.insert(r.texts.end(), clusters[i].line.begin(), clusters[i].line.end());
        r.frequency.push_back(clusters[i].frequency);
        PartnersWithin(clusters, links, i, most, r.partners);
        r.first.push_back(static_cast<uint32_t>(r.partners.size()));
    }
    r.text_start.push_back(static_cast<uint32_t>(r.texts.size()));
    r.partners.shrink_to_fit();
    return relations;
}

}  // namespace

std::u16string TClusterRelations::Line(int32_t k) const {
    std::u16string line;
    const auto i = static_cast<size_t>(k);
    for (uint32_t p = first[i]; p < first[i + 1]; ++p) {
        const int32_t partner = partners[p];
        AppendLabel(line, Text(partner), frequency[static_cast<size_t>(partner)]);
    }
    return line;
}

void LinkRelatedClusters(std::vector<TClusterTreeRec>& clusters, int32_t limit) {
    TRelatedClusters links = RelatedClusters(clusters);
    const size_t most = static_cast<size_t>(std::max(0, limit));
    std::vector<int32_t> partners;
    for (size_t i = 0; i < clusters.size(); ++i) {
        partners.clear();
        PartnersWithin(clusters, links, i, most, partners);
        for (const int32_t p : partners) {
            const TClusterTreeRec& r = clusters[static_cast<size_t>(p)];
            AppendLabel(clusters[i].related_line, r.line, r.frequency);
        }
    }
}

// ---------------------------------------------------------------------------
// The computation

bool T_WholeKwickerHolder::ComputeClusters(bool KeepClusterSizes, TPatternCounting* patterns) {
    TConcSettingsRec32 buffer;
    GetConcSaveRec(buffer);
    TConcSettingsRec32& s = fSettings;
    if (!KeepClusterSizes) {
        s.cluster_n_min = buffer.cluster_n_min;
        s.cluster_n_max = buffer.cluster_n_max;
        s.cluster_settings.case_sensitive = s.collocates_case_sensitive;
    }
    TDadezidanceList& lines = *fDadezidanceList;
    TDadezidanceClusterList& list = *fClusterList;
    list.Clear();
    list.SetUnicode(lines.OperatingInUnicode());
    s.collocates_stop_at = buffer.collocates_stop_at;
    const std::u16string first_word = fSWs->Count() > 0 ? SearchWord(0) : std::u16string();
    const auto extra = static_cast<int32_t>(std::count(first_word.begin(), first_word.end(), u' '));
    // The window lies inside the 102 positions of a line.
    const int32_t left = std::clamp<int32_t>(span_Centre - s.cluster_settings.to_left, 0, span_R51);
    const int32_t right = std::clamp<int32_t>(span_Centre + s.cluster_settings.to_right, 0, span_R51);
    const int32_t n_min = std::max<int32_t>(1, s.cluster_n_min);
    const int32_t n_max = std::min<int32_t>(s.cluster_n_max, span_R51 + 1);
    const int32_t n = lines.Count();

    if (n > 0) {
        TDadezidanceClusterTree tree(*this);
        ShowShortProgress(u"clusters");
        const bool case_sensitive = static_cast<bool>(s.cluster_settings.case_sensitive);
        const LCID locale = ftextsettings.language_info.lcid;
        const bool lemmas = UsesLemmaList(lines);
        const Tcollocates_stop_at_type stop = s.collocates_stop_at;
        std::vector<std::u16string> words(static_cast<size_t>(span_R51 + 1));
        std::vector<int32_t> word_numbers(words.size());
        std::vector<uint8_t> has_word(words.size()), blocks(words.size());
        // The runs from each start, a word longer at each step: the runs of
        // one step are looked up together (their slots fetched first), each
        // ranked by the line, its start and its length, the order a walk of
        // one start after the other would meet them in.
        std::vector<int32_t> starts, runs;
        uint64_t line_number = 0;
        // The pattern words, read alike, are counted here too: those in the
        // window by their word numbers (taken into the trees at the end in the
        // order each position first met them, as counting them one by one
        // would), those outside it besides.
        const bool with_patterns = patterns && case_sensitive == static_cast<bool>(s.collocates_case_sensitive);
        std::vector<std::vector<int32_t>> pattern_counts(kPatternPositions), pattern_met(kPatternPositions);
        const auto count_pattern_word = [&](int32_t tree_index, int32_t word) {
            std::vector<int32_t>& counts = pattern_counts[static_cast<size_t>(tree_index)];
            if (static_cast<size_t>(word) >= counts.size())
                counts.resize(std::max<size_t>(static_cast<size_t>(word) + 1, counts.size() * 2));
            if (counts[static_cast<size_t>(word)]++ == 0) pattern_met[static_cast<size_t>(tree_index)].push_back(word);
        };
        std::vector<int32_t> pattern_only;
        if (with_patterns) {
            patterns->trees = PatternTrees(*this);
            for (int32_t p = 0; p <= span_R51; ++p)
                if (PatternTreeOf(p) >= 0 && (p < left || p >= right)) pattern_only.push_back(p);
        }
        std::u16string pattern_word;
        try {
            ForEachCountedLine(lines, [&](const TKwickerEntryRec& rec, int32_t length) {
                for (int32_t p = left; p < right; ++p) {
                    const auto k = static_cast<size_t>(p);
                    has_word[k] = CountedWordAtSpan(lines, rec, p, length, case_sensitive, locale, lemmas, words[k]);
                    if (has_word[k]) word_numbers[k] = tree.WordNumber(words[k]);
                    if (with_patterns && has_word[k] && PatternTreeOf(p) >= 0)
                        count_pattern_word(PatternTreeOf(p), word_numbers[k]);
                    const Tcollocates_stop_at_type barrier = SortInfoForSpan(rec, p).barrier;
                    blocks[k] = barrier != coll_stop_none && (stop == coll_stop_none || barrier >= stop);
                }
                for (const int32_t p : pattern_only)
                    if (CountedWordAtSpan(lines, rec, p, length, case_sensitive, locale, lemmas, pattern_word))
                        patterns->trees[static_cast<size_t>(PatternTreeOf(p))].Add(pattern_word);
                starts.clear();
                runs.clear();
                for (int32_t start = left; start < right; ++start)
                    if (has_word[static_cast<size_t>(start)]) {
                        starts.push_back(start);
                        runs.push_back(TDadezidanceClusterTree::kNoRun);
                    }
                const uint64_t line_order = line_number++ << 16;
                for (int32_t words_in = 1; words_in <= n_max && !starts.empty(); ++words_in) {
                    // The runs still growing: their next word is there.
                    size_t kept = 0;
                    for (size_t j = 0; j < starts.size(); ++j) {
                        const int32_t k = starts[j] + words_in - 1;
                        if (k >= right || !has_word[static_cast<size_t>(k)]) continue;
                        starts[kept] = starts[j];
                        runs[kept++] = runs[j];
                        tree.Prefetch(runs[j], word_numbers[static_cast<size_t>(k)]);
                    }
                    starts.resize(kept);
                    runs.resize(kept);
                    kept = 0;
                    for (size_t j = 0; j < starts.size(); ++j) {
                        const auto k = static_cast<size_t>(starts[j] + words_in - 1);
                        const int32_t run =
                            words_in < n_min
                                ? tree.Extend(runs[j], word_numbers[k])
                                : tree.ExtendAndAdd(runs[j], word_numbers[k], extra + words_in,
                                                    line_order | static_cast<uint64_t>(starts[j]) << 8 |
                                                        static_cast<uint64_t>(words_in));
                        // A boundary after a word ends every longer run.
                        if (blocks[k]) continue;
                        starts[kept] = starts[j];
                        runs[kept++] = run;
                    }
                    starts.resize(kept);
                    runs.resize(kept);
                }
            });
        } catch (...) {
            if (GlobalProgress) GlobalProgress->ClearBarsOnly();
            work_done.Clusters_computed = true;
            throw;
        }
        if (with_patterns) {
            for (size_t t = 0; t < pattern_met.size(); ++t)
                for (const int32_t w : pattern_met[t])
                    patterns->trees[t].Add(tree.WordText(w), pattern_counts[t][static_cast<size_t>(w)]);
            patterns->counted = true;
        }
        std::vector<TClusterTreeRec> clusters = tree.TakeInOrder();
        KwickerListMemory(clusters.size() * sizeof(TClusterTreeRec));  // the sort's buffer
        std::stable_sort(clusters.begin(), clusters.end(), [](const TClusterTreeRec& a, const TClusterTreeRec& b) {
            return CompareFrequenciesLargerFirst(a.frequency, b.frequency) < 0;
        });
        max_clusters_found = tree.max_found;
        // The rows share the clusters' relations; a row's related labels are
        // made when asked for.
        std::shared_ptr<const TClusterRelations> relations;
        if (n_min != n_max) {
            if (GlobalProgress)
                GlobalProgress->ProgressLongMessage(
                    Format(u"processing %.0n %d-%d-word clusters, checking links between them",
                           {static_cast<double>(clusters.size()), n_min, n_max}));
            TRelatedClusters links = RelatedClusters(clusters);
            relations = RelationsOf(clusters, links, static_cast<size_t>(std::max(0, global_string_safety_limit)));
        }
        // The rows: each its entry, its place in the list (as the list
        // grows) and its text.
        uint64_t rows = 0;
        for (const TClusterTreeRec& c : clusters)
            rows += sizeof(TDadezidanceClusterEntry) + 2 * sizeof(void*) + (c.line.size() + 1) * sizeof(char16_t) + 16;
        KwickerListMemory(rows);
        for (size_t i = 0; i < clusters.size(); ++i) {
            const TClusterTreeRec& c = clusters[i];
            list.AddCluster(c.line, c.frequency, c.cluster_length,
                            relations ? TRelatedLine(relations, static_cast<int32_t>(i)) : TRelatedLine());
        }
        list.ListModified.Include(mod_computation);
        ShowShortProgress(u"");
    }
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
    work_done.Clusters_computed = true;
    return list.Count() > 0;
}

}  // namespace cv
