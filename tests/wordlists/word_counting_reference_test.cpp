// The counting tree against a plain reference count: an ordered map keyed by
// (word, prefix) in the ordinal order of the mode, filled by a tokeniser of
// its own, on random corpora of tags, numbers, markers, punctuation and
// non-ASCII words in 8-bit and UTF-16 texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "tests/wordlists/counting_support.h"

namespace {

using namespace wctest;

// ---- texts ----

struct TRefChunk {
    // Set per chunk; it decides how units are read and whether counting widens the tree.
    bool unicode = false;
    // An 8-bit chunk keeps each byte value as a unit; TChunkA narrows them back to char when
    // counting.
    std::u16string units;  // 8-bit chunks: one byte value a unit
    // One kind per unit, at the same index as units.
    std::vector<uint16_t> kinds;
};

struct TRefText {
    std::vector<TRefChunk> chunks;
    cv::TTagsFoundArray found;
    // Byte size of the text: 8-bit units count 1 byte and UTF-16 units 2, so 10 8-bit units and 5
    // UTF-16 units make 20 bytes. Positions and division bounds are measured in these bytes.
    int64_t Bytes() const {
        int64_t b = 0;
        for (const TRefChunk& c : chunks) b += static_cast<int64_t>(c.units.size()) * (c.unicode ? 2 : 1);
        return b;
    }
};

struct TRefSettings {
    // A max_len of 0 turns truncation off. A tokenlimit of 0 never ends a segment, since the
    // segment count is incremented before it is compared and so is at least 1.
    int32_t tokenlimit = 0, min_len = 1, max_len = 50;
    bool exact = false, numbers_included = true, tags_only = false, omit_untagged = false;
    // A max_freq or max_texts of 0 means no upper limit.
    int32_t min_freq = 1, max_freq = 0, min_texts = 1, max_texts = 0;
    std::vector<int64_t> divisions;
};

// Code page 1252 above 0x7F, as far as the corpora use it.
char16_t Cp1252(char16_t byte) {
    // Only the listed bytes map to other characters; every other byte, such as 0x41, stays its own
    // value.
    static const std::map<char16_t, char16_t> high = {{0x8A, 0x0160}, {0x8C, 0x0152}, {0x8E, 0x017D},
                                                      {0x9A, 0x0161}, {0x9C, 0x0153}, {0x9F, 0x0178}};
    const auto it = high.find(byte);
    return it == high.end() ? byte : it->second;
}
// The byte of a character of code page 1252, or 0.
char16_t ByteOf(char16_t c) {
    // Characters below 0x80 or in 0xA0..0xFF are their own byte. One in 0x80..0x9F is found by
    // searching Cp1252 backwards. Anything else gives 0, which Narrowable uses to keep such words
    // out of 8-bit texts.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (char16_t b = 0x80; b < 0xA0; ++b)
        if (Cp1252(b) == c) return b;
    return 0;
}

// ---- the reference count ----

struct TRunning {
    // Count, mean and sum of squared deviations, updated one value at a time. Adding 2 then 4: the
    // first step leaves mean 2 and squares 0; the second adds (4 − 2)² · 1/2 = 2 and sets the mean
    // to 3, matching (2 − 3)² + (4 − 3)² = 2.
    int32_t n = 0;
    float mean = 0, squares = 0;
    void Add(double x) {
        const double k = n, m = mean;
        squares = static_cast<float>(squares + (x - m) * (x - m) * k / (k + 1));
        mean = static_cast<float>((k * m + x) / (k + 1));
        ++n;
    }
};

struct TRefStats {
    // Counts of token lengths 0..50; longer tokens are not counted here.
    int32_t lengths[51] = {};
    TRunning type_token, segments[5];
};

struct TRefNode {
    // f counts every occurrence, texts holds the numbers of the texts seen, last_token is the
    // run_tokens value at the last occurrence, and divisions holds one count per division bound.
    int32_t f = 0;
    std::set<int32_t> texts;
    int32_t last_token = 0;
    std::vector<int32_t> divisions;
};

using TKey = std::pair<std::u16string, std::u16string>;  // word, prefix

// Counts chunks with its own tokeniser into a std::map keyed by (word, prefix). The map's order is
// the ordinal order of the units, which is compared with the tree's OrdinalOrder. mode_ is -1
// before any chunk, 0 after 8-bit chunks only, and 1 once a UTF-16 chunk has been seen.
class TReference {
public:
    explicit TReference(TRefSettings s) : s_(std::move(s)) {}

    // Resets the per-text counters only. types, run_stats, run_tokens and mode_ carry across
    // texts.
    void StartText(int32_t text) {
        text_ = text;
        std::fill(std::begin(running_), std::end(running_), 0);
        tokens_in_segment_ = 0;
        segment_types_ = 0;
        segment_start_ = 0;
        numbers_removed_ = 0;
        new_types_ = 0;
        text_stats_ = {};
    }

    // Walks the units. A unit that cannot start a word is skipped, after marker handling if it is
    // a marker. Otherwise the word runs while Continues holds, the unit that ends it is handled as
    // a marker or mark, the token is counted, and that ending unit is stepped over.
    void Count(const TRefChunk& c, const cv::TTagsFoundArray& found, int64_t at) {
        found_ = found;
        // The first UTF-16 chunk widens everything counted so far. An 8-bit chunk sets mode 0 only
        // when nothing has been counted yet, so 8-bit chunks after widening stay in mode 1 and
        // Token converts their units.
        if (c.unicode && mode_ < 1) Widen();
        if (!c.unicode && mode_ < 0) mode_ = 0;
        const size_t n = c.units.size();
        size_t i = 0;
        while (i < n) {
            const uint16_t k = c.kinds[i];
            if (!Starts(k)) {
                if (IsMarker(k)) Marker(k & 0x7FF, nullptr);
                ++i;
                continue;
            }
            // Every word start is counted here before any filtering; Token takes it back for
            // numbers that are removed or tokens that are too short.
            ++running_[0];
            size_t j = i + 1;
            while (j < n && Continues(c.kinds[j], c.units[j])) ++j;
            uint8_t marks = 0;
            if (j < n) {
                if (IsMarker(c.kinds[j]))
                    Marker(c.kinds[j] & 0x7FF, &marks);
                else if (c.kinds[j] & 0x0010)
                    marks = 1;
            }
            Token(c, i, j, at);
            // Stepping over the unit at j loses no token: every kind Starts accepts is also
            // accepted by Continues, so that unit could not have started a word.
            i = j < n ? j + 1 : j;
        }
    }

    // Public so CountAndCompare can compare each counter with the tree. running_[0] counts words,
    // and running_[1..4] hold the value running_[0] had at the last marker of each kind.
    std::map<TKey, TRefNode> types;
    TRefStats text_stats_, run_stats;
    int32_t mode_ = -1;
    int32_t run_tokens = 0;
    int32_t running_[5] = {};
    int32_t tokens_in_segment_ = 0, segment_types_ = 0, segment_start_ = 0;
    int32_t numbers_removed_ = 0, new_types_ = 0;
    // Byte offset of the current text within the run, set by the caller.
    int64_t bytes_done = 0;

private:
    // Any kind with the top bit set never starts or continues a word; 0x8800 is also kept out of
    // marker handling.
    static bool IsMarker(uint16_t k) { return (k & 0x8000) && k != 0x8800; }
    // Needs bit 0x0200 together with at least one bit of 0x0104.
    static bool Letter(uint16_t k) { return (k & 0x0200) && (k & 0x0104); }
    static bool Starts(uint16_t k) {
        if (k & 0x8000) return false;
        return (k & 0x0800) ? k != 0x0800 : Letter(k);
    }
    // A removed character (0x0800 alone) ends a word, unless it is the rest
    // of a translated entity (unit 1).
    static bool Continues(uint16_t k, char16_t unit) {
        if (k & 0x8000) return false;
        // 0x0800 alone continues only on a unit of value 1. A kind of exactly 0x0200, which
        // TCorpusMaker gives apostrophes, continues a word but cannot start one.
        if (k == 0x0800) return unit == 1;
        return (k & 0x0800) || Letter(k) || k == 0x0200;
    }

    // Every key is rewritten through Cp1252 so 8-bit keys match keys from UTF-16 text. Two keys
    // that become equal merge: counts and divisions add, text sets unite, and the later last_token
    // is kept. Every node's divisions has the same size, set when the node was made, so the index
    // stays in range.
    void Widen() {
        std::map<TKey, TRefNode> wide;
        for (auto& [key, node] : types) {
            TKey w = key;
            for (char16_t& u : w.first) u = Cp1252(u);
            for (char16_t& u : w.second) u = Cp1252(u);
            auto [it, fresh] = wide.emplace(w, node);
            if (fresh) continue;
            TRefNode& m = it->second;
            m.f += node.f;
            m.texts.insert(node.texts.begin(), node.texts.end());
            m.last_token = std::max(m.last_token, node.last_token);
            for (size_t d = 0; d < m.divisions.size(); ++d) m.divisions[d] += node.divisions[d];
        }
        types = std::move(wide);
        mode_ = 1;
    }

    void Segment(int32_t length, int32_t kind) {
        // A segment with no words is not recorded.
        if (length <= 0) return;
        text_stats_.segments[kind].Add(length);
        run_stats.segments[kind].Add(length);
    }

    // Only codes 14..21 count, in pairs: 14/15 give kind 1, 16/17 kind 2, 18/19 kind 3 and 20/21
    // kind 4. An even code records a segment only when its odd partner never occurs in the text;
    // an odd code always records one. Kind 1 segments inside a 18..19 span are not recorded.
    // Example: running_[0] = 12 and running_[2] = 5, then code 17 records a segment of 7 words of
    // kind 2.
    void Marker(int32_t code, uint8_t* marks) {
        if (code < 14 || code > 21) return;
        const int32_t kind = (code - 14) / 2 + 1;
        if (code == 18) in_heading_ = true;
        const bool counted = !(kind == 1 && in_heading_);
        const int32_t length = running_[0] - running_[kind];
        if (code % 2 == 0) {
            if (found_[code + 1] == 0 && counted) Segment(length, kind);
        } else {
            if (counted) Segment(length, kind);
            if (marks) *marks |= kind == 1 ? 2 : 4;
        }
        running_[kind] = running_[0];
        if (code == 19) in_heading_ = false;
    }

    void EndSegment() {
        // Records the number of distinct types in the segment that just ended. segment_start_
        // moves to run_tokens, so a type seen only before this point counts as new in the next
        // segment.
        text_stats_.type_token.Add(segment_types_);
        run_stats.type_token.Add(segment_types_);
        tokens_in_segment_ = 0;
        segment_types_ = 0;
        segment_start_ = run_tokens;
    }

    // Units of kind exactly 0x0800 are dropped. Other units with bit 0x0800 are counted as kept
    // and left out of L. A leading '<' up to the first '>' becomes the tag, and the word is the
    // next L units. So "<st>ab" with its four tag units kept gives tag "<st>", word "ab" and L =
    // 2; "ab<st>" gives word "ab" with no tag.
    void Token(const TRefChunk& c, size_t from, size_t to, int64_t at) {
        std::u16string t;
        int32_t kept = 0;
        bool digit = false;
        for (size_t p = from; p < to; ++p) {
            const uint16_t k = c.kinds[p];
            if (k == 0x0800) continue;
            if (k & 0x0800)
                ++kept;
            else if ((k & 0x0200) && (k & 0x0004))
                digit = true;
            t += c.units[p];
        }
        const int32_t L = static_cast<int32_t>(t.size()) - kept;
        std::u16string tag, word;
        size_t word_start = 0;
        if (kept > 0 && t[0] == u'<') {
            const size_t close = t.find(u'>', 1);
            if (close != std::u16string::npos) {
                tag = t.substr(0, close + 1);
                word_start = close + 1;
            }
        }
        word = t.substr(word_start, static_cast<size_t>(std::max(L, 0)));

        ++run_tokens;
        // The segment counter is advanced here and not taken back for a token that proves too
        // short; only run_tokens and running_[0] are.
        if (++tokens_in_segment_ == s_.tokenlimit) EndSegment();
        bool off = false;
        // An excluded number is counted as "#". off stops running_[0] from being decremented a
        // second time if the token is also too short.
        if (digit && !s_.numbers_included) {
            --running_[0];
            ++numbers_removed_;
            word = u"#";
            off = true;
        } else if (s_.max_len > 0 && L > s_.max_len && !s_.exact &&
                   static_cast<int32_t>(word.size()) >= s_.max_len) {
            word.resize(static_cast<size_t>(s_.max_len - 1));
            word += u'+';
        }
        if (L < s_.min_len) {
            if (!off) --running_[0];
            --run_tokens;
            return;
        }
        // The length is recorded before the untagged filter, so a token dropped by omit_untagged
        // still counts in the lengths.
        if (L <= 50) ++text_stats_.lengths[L];
        if (s_.omit_untagged && tag.empty()) return;
        // After widening, 8-bit units are converted through Cp1252 to match the widened keys.
        if (!c.unicode && mode_ == 1) {
            for (char16_t& u : word) u = Cp1252(u);
            for (char16_t& u : tag) u = Cp1252(u);
        }
        // Bytes of earlier texts, plus the chunk's offset in the text, plus the word's offset in
        // the chunk: bytes_done 100, at 40 and from 3 in UTF-16 give 146.
        const int64_t position = bytes_done + at + static_cast<int64_t>(from) * (c.unicode ? 2 : 1);
        Add(s_.tags_only ? TKey{tag, u""} : TKey{word, tag}, position);
    }

    void Add(const TKey& key, int64_t position) {
        // The division is the first bound above the position: with bounds {50, 120}, position 49
        // goes to division 0, 50 to 1, and 120 or more to none.
        const auto bound = std::upper_bound(s_.divisions.begin(), s_.divisions.end(), position);
        const int32_t d = bound == s_.divisions.end() ? -1 : static_cast<int32_t>(bound - s_.divisions.begin());
        // Counted for every token and taken back below when the type already occurred in this
        // segment, so segment_types_ ends up as the number of distinct types in the segment.
        // new_types_ counts types that are first seen in this text.
        ++segment_types_;
        auto it = types.find(key);
        if (it == types.end()) {
            TRefNode node;
            node.f = 1;
            node.texts.insert(text_);
            node.last_token = run_tokens;
            node.divisions.assign(s_.divisions.size(), 0);
            if (d >= 0) node.divisions[static_cast<size_t>(d)] = 1;
            types.emplace(key, std::move(node));
            ++new_types_;
            return;
        }
        TRefNode& node = it->second;
        ++node.f;
        if (d >= 0) ++node.divisions[static_cast<size_t>(d)];
        if (node.texts.insert(text_).second)
            ++new_types_;
        else if (node.last_token > segment_start_)
            --segment_types_;
        node.last_token = run_tokens;
    }

    TRefSettings s_;
    cv::TTagsFoundArray found_;
    int32_t text_ = 0;
    bool in_heading_ = false;
};

// ---- comparing ----

std::u16string UnitsOf(const void* p, uint32_t units, bool wide) {
    std::u16string out;
    for (uint32_t i = 0; i < units; ++i)
        out += wide ? static_cast<const char16_t*>(p)[i] : static_cast<const uint8_t*>(p)[i];
    return out;
}
// Counts units up to the first zero, then reads them as UnitsOf does.
std::u16string ZeroEnded(const void* p, bool wide) {
    uint32_t n = 0;
    if (wide)
        while (static_cast<const char16_t*>(p)[n]) ++n;
    else
        while (static_cast<const uint8_t*>(p)[n]) ++n;
    return UnitsOf(p, n, wide);
}
std::string Show(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 128 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c);
    return out;
}

void ExpectSameRunning(const cv::text_stats_rec& got, const TRunning& want, const char* what) {
    EXPECT_EQ(got.n, want.n) << what;
    // EXPECT_FLOAT_EQ allows a difference of a few units in the last place, since both sides round
    // through float.
    EXPECT_FLOAT_EQ(got.mean, want.mean) << what;
    EXPECT_FLOAT_EQ(got.std_dev, want.squares) << what;
}

void ExpectSameStats(const cv::one_text_stats_rec_old_base& got, const TRefStats& want, bool lengths) {
    ExpectSameRunning(got.type_token100, want.type_token, "type/token");
    for (int32_t k = 1; k <= 4; ++k) ExpectSameRunning(got.text_info[k], want.segments[k], "segments");
    // Word lengths are compared only for the per-text statistics; the overall call passes false.
    if (!lengths) return;
    for (int32_t L = 0; L <= 50; ++L) EXPECT_EQ(got.word_lengths[L], want.lengths[L]) << "length " << L;
}

// Counts the texts with both and compares types, rows and statistics.
void CountAndCompare(const TRefSettings& s, const std::vector<TRefText>& texts) {
    cv::textsett_rec32 text_settings = TCountingHolder::DefaultText();
    text_settings.numbers_included = s.numbers_included;
    text_settings.tag_treatment_computing = s.tags_only ? cv::wltt_list_tags_only : cv::wltt_tags_as_prefix;
    text_settings.max_texts = s.max_texts;
    TCountingHolder h(false, text_settings);
    h.settings.tokenlimit = static_cast<int16_t>(s.tokenlimit);
    h.settings.minimumWordLength = static_cast<uint8_t>(s.min_len);
    h.settings.maximumWordLength = static_cast<uint8_t>(s.max_len);
    h.settings.omit_untagged = s.omit_untagged;
    h.settings.minimumWordFrequency = static_cast<uint8_t>(s.min_freq);
    h.settings.maximumWordFrequency = s.max_freq;
    h.settings.min_texts = static_cast<int16_t>(s.min_texts);
    // A global setting; it has to be set for every run, since it outlives the tree.
    cv::SetExactWordLength(s.exact);
    cv::TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, s.divisions);
    TReference ref(s);

    int64_t bytes_done = 0;
    for (int32_t t = 0; t < static_cast<int32_t>(texts.size()); ++t) {
        SCOPED_TRACE("text " + std::to_string(t));
        StartText(tree, t);
        // Both counters get the same byte offset, so positions and divisions agree.
        tree.file_bytes_done = bytes_done;
        ref.StartText(t);
        ref.bytes_done = bytes_done;
        int64_t at = 0;
        for (const TRefChunk& c : texts[static_cast<size_t>(t)].chunks) {
            // The tag counts are set before each chunk, as Marker's check of the closing code
            // needs them.
            tree.SetArrayOfTagsFound(texts[static_cast<size_t>(t)].found);
            if (c.unicode) {
                TChunkW w;
                w.text = c.units;
                w.kinds = c.kinds;
                w.CountInto(tree, at);
            } else {
                TChunkA a;
                // The units already hold byte values, from ByteOf when the chunk was made.
                for (char16_t u : c.units) a.text += static_cast<char>(u);
                a.kinds = c.kinds;
                a.CountInto(tree, at);
            }
            ref.Count(c, texts[static_cast<size_t>(t)].found, at);
            // at moves on by the chunk's bytes, the same measure Token uses for positions.
            at += static_cast<int64_t>(c.units.size()) * (c.unicode ? 2 : 1);
        }
        bytes_done += texts[static_cast<size_t>(t)].Bytes();
        ExpectSameStats(tree.ftemp_stats.base, ref.text_stats_, true);
        EXPECT_EQ(h.counts.full_token_count, ref.run_tokens);
        for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(tree.Clearables.wd_contagems[k], ref.running_[k]) << k;
        EXPECT_EQ(tree.Clearables.numbers_removed_count, ref.numbers_removed_);
        EXPECT_EQ(tree.Clearables.this_files_entries, ref.new_types_);
        EXPECT_EQ(tree.Clearables.token_counter, ref.tokens_in_segment_);
        EXPECT_EQ(tree.Clearables.valid_type_token_ratio_types, ref.segment_types_);
        EXPECT_EQ(tree.using_Unicode, ref.mode_);
        // Stops at the first text that fails, so later mismatches that follow from it are not
        // reported.
        if (testing::Test::HasFailure()) return;
    }
    ExpectSameStats(tree.fOverall_Stats.base, ref.run_stats, false);
    EXPECT_EQ(tree.fOverall_Stats.base.entries, static_cast<int32_t>(ref.types.size()));

    // The types in the tree's order.
    const cv::TWordTypeTable& table = tree.Table();
    // A unit of 2 bytes means the table holds UTF-16 keys.
    const bool wide = table.UnitBytes() == 2;
    const std::vector<int32_t> order = table.OrdinalOrder();
    // ASSERT, so the walk below never steps the map iterator past its end.
    ASSERT_EQ(order.size(), ref.types.size());
    auto it = ref.types.begin();
    for (const int32_t i : order) {
        const cv::Wordlist_tree_rec& n = table.Node(i);
        const TKey key{UnitsOf(n.w, n.w_units, wide), UnitsOf(n.prefixo_or_tag, n.prefix_units, wide)};
        ASSERT_EQ(key, it->first) << Show(key.first) << " / " << Show(it->first.first);
        EXPECT_EQ(n.f, it->second.f) << Show(key.first);
        EXPECT_EQ(n.n_files, static_cast<int32_t>(it->second.texts.size())) << Show(key.first);
        const std::vector<int32_t> divisions(n.division_freqs, n.division_freqs + n.division_count);
        if (!s.divisions.empty()) {
            EXPECT_EQ(divisions, it->second.divisions) << Show(key.first);
        }
        ++it;
    }

    // The rows of the walk.
    tree.Traverse();
    // A limit of 0 means unbounded.
    const int32_t max_f = s.max_freq > 0 ? s.max_freq : std::numeric_limits<int32_t>::max();
    const int32_t max_t = s.max_texts > 0 ? s.max_texts : std::numeric_limits<int32_t>::max();
    int32_t r = 0;
    for (const auto& [key, node] : ref.types) {
        const int32_t texts_in = static_cast<int32_t>(node.texts.size());
        // Types outside the limits must produce no row; the rest must appear in map order.
        if (node.f < s.min_freq || node.f > max_f || texts_in < s.min_texts || texts_in > max_t) continue;
        ASSERT_LT(r, h.list->Count());
        const cv::TWordlistEntry* e = h.list->Entry(r++);
        const bool list_wide = h.list->OperatingInUnicode();
        EXPECT_EQ(ZeroEnded(e->data.w, list_wide), key.first);
        EXPECT_EQ(ZeroEnded(e->data.prefix_or_tag, list_wide), key.second);
        EXPECT_EQ(e->data.f, node.f);
        EXPECT_EQ(e->data.n_files, texts_in);
        std::vector<int32_t> divisions = node.divisions;
        // With no division bounds, the dispersion is computed from the single value f.
        if (divisions.empty()) divisions.push_back(node.f);
        EXPECT_EQ(e->data.dispersion, static_cast<float>(cv::DispersionValue(std::span<const int32_t>(divisions))));
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(h.list->Count(), r);
}

// ---- random corpora ----

class TCorpusMaker {
public:
    // The seed fixes the sequence of draws, so each seed always gives the same vocabulary,
    // settings and texts. Every tenth word of the 150 may hold Cyrillic letters.
    explicit TCorpusMaker(uint32_t seed) : rng_(seed) {
        for (int32_t i = 0; i < 150; ++i) vocabulary_.push_back(Word(i % 10 == 0));
    }

    TRefSettings Settings() {
        TRefSettings s;
        // Repeated values weight a pick: min_len 1 is drawn twice in five.
        s.tokenlimit = Pick<int32_t>({0, 3, 7, 50});
        s.min_len = Pick<int32_t>({0, 1, 1, 2, 3});
        s.max_len = Pick<int32_t>({0, 4, 8, 50, 50});
        s.exact = Chance(20);
        s.numbers_included = Chance(50);
        s.tags_only = Chance(15);
        s.omit_untagged = Chance(15);
        s.min_freq = Pick<int32_t>({0, 1, 1, 2});
        s.max_freq = Pick<int32_t>({0, 0, 3, 20});
        s.min_texts = Pick<int32_t>({0, 1, 1, 2});
        s.max_texts = Pick<int32_t>({0, 0, 2});
        return s;
    }

    // Texts in modes of the pattern: 0 8-bit, 1 UTF-16.
    std::vector<TRefText> Texts(const std::vector<int32_t>& modes) {
        std::vector<TRefText> texts;
        for (const int32_t mode : modes) {
            TRefText t;
            const int32_t chunks = Between(1, 3);
            for (int32_t c = 0; c < chunks; ++c) t.chunks.push_back(Chunk(mode == 1));
            // Counts each marker code in the text, so Marker can tell whether a closing code
            // occurs anywhere in it.
            for (const TRefChunk& c : t.chunks)
                for (const uint16_t k : c.kinds)
                    if ((k & 0x8000) && k != 0x8800) t.found.Set(k & 0x7FF, t.found[k & 0x7FF] + 1);
            texts.push_back(std::move(t));
        }
        return texts;
    }

    // Upper bounds of a few divisions over the bytes of the texts, or none.
    std::vector<int64_t> Divisions(const std::vector<TRefText>& texts) {
        int64_t total = 0;
        for (const TRefText& t : texts) total += t.Bytes();
        std::vector<int64_t> d;
        // Up to five bounds between 1 and the total bytes, sorted, with duplicates removed, as
        // upper_bound in Add needs.
        const int32_t n = Between(0, 5);
        for (int32_t i = 0; i < n; ++i) d.push_back(Between(1, static_cast<int32_t>(total)));
        std::sort(d.begin(), d.end());
        d.erase(std::unique(d.begin(), d.end()), d.end());
        // Sometimes the last bound falls short of the end: later tokens have no division.
        if (!d.empty() && Chance(60)) d.back() = total + 1;
        return d;
    }

private:
    struct TPiece {
        std::u16string units;
        std::vector<uint16_t> kinds;
        void Add(char16_t u, uint16_t k) {
            units += u;
            kinds.push_back(k);
        }
        void Add(const TPiece& p) {
            units += p.units;
            kinds.insert(kinds.end(), p.kinds.begin(), p.kinds.end());
        }
    };

    // Both ends are included.
    int32_t Between(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }
    bool Chance(int32_t percent) { return Between(0, 99) < percent; }
    template <class T>
    T Pick(std::initializer_list<T> values) {
        return *(values.begin() + Between(0, static_cast<int32_t>(values.size()) - 1));
    }

    // A letter: ASCII mostly, else Latin of code page 1252, or Cyrillic when allowed.
    char16_t Letter(bool cyrillic) {
        // Cyrillic letters appear only in words made with cyrillic set, and 70% of the time there.
        if (cyrillic && Chance(70)) return static_cast<char16_t>(Between(0x0410, 0x044F));
        const int32_t r = Between(0, 99);
        if (r < 60) return static_cast<char16_t>(Between('a', 'e'));
        if (r < 70) return static_cast<char16_t>(Between('A', 'C'));
        if (r < 80) return Pick<char16_t>({0x0160, 0x0161, 0x0152, 0x017D, 0x0178});
        char16_t c;
        // Two values of the range are redrawn.
        do c = static_cast<char16_t>(Between(0xC0, 0xFF));
        while (c == 0xD7 || c == 0xF7);
        return c;
    }
    static uint16_t KindOf(char16_t c) {
        // ASCII capitals and 0x0410..0x042F get kUpper; every other letter gets kLower.
        if (c >= u'A' && c <= u'Z') return kUpper;
        if (c >= 0x0410 && c <= 0x042F) return kUpper;
        return kLower;
    }

    TPiece Word(bool cyrillic) {
        TPiece p;
        // 3% of words are 48..53 units long, on both sides of the limit of 50 in lengths and
        // max_len; the rest are up to 12 units in 10% of cases, otherwise up to 6.
        const int32_t length = Chance(3) ? Between(48, 53) : Between(1, Chance(10) ? 12 : 6);
        for (int32_t i = 0; i < length; ++i) {
            const char16_t c = Letter(cyrillic);
            p.Add(c, KindOf(c));
        }
        return p;
    }

    static bool Narrowable(const TPiece& p) {
        // Every unit must have a code page 1252 byte, so Cyrillic words never reach 8-bit texts.
        return std::all_of(p.units.begin(), p.units.end(), [](char16_t c) { return ByteOf(c) != 0; });
    }

    TPiece Tag(uint16_t kind) {
        TPiece p;
        p.Add(u'<', kind);
        const int32_t n = Between(1, 2);
        for (int32_t i = 0; i < n; ++i) p.Add(static_cast<char16_t>(Between('s', 'u')), kind);
        p.Add(u'>', kind);
        return p;
    }

    TPiece Token(bool unicode) {
        TPiece p;
        // r picks the shape: under 12 a number, 12..13 a tag alone, 14..25 a tag before a word,
        // 26..29 a word cut after its first unit, 30..31 a tag after the word, 32..34 an
        // apostrophe and a letter after it, and otherwise a plain word.
        const int32_t r = Between(0, 99);
        if (r < 12) {  // a number, sometimes after letters
            // 30% of numbers start with a letter, so the token holds both a letter and digits.
            if (Chance(30)) p.Add(u'x', kLower);
            const int32_t n = Between(1, 6);
            for (int32_t i = 0; i < n; ++i) p.Add(static_cast<char16_t>(Between('0', '9')), kDigit);
            return p;
        }
        if (r < 14) return Tag(kKeptTag);  // a tag alone
        TPiece w;
        do w = vocabulary_[static_cast<size_t>(Between(0, static_cast<int32_t>(vocabulary_.size()) - 1))];
        while (!unicode && !Narrowable(w));
        if (r < 26) p.Add(Tag(kKeptTag));
        if (r >= 26 && r < 30 && w.units.size() > 1) {  // removed tag characters or an entity's rest inside
            TPiece cut;
            cut.units = w.units.substr(0, 1);
            cut.kinds.assign(1, w.kinds[0]);
            if (r < 28) {
                // 26..27 insert a whole removed tag; 28..29 insert 1..6 units of value 1, which
                // Continues lets a word run through.
                cut.Add(Tag(kRemovedTag));
            } else {
                const int32_t rest = Between(1, 6);
                for (int32_t i = 0; i < rest; ++i) cut.Add(char16_t{1}, kRemovedTag);
            }
            for (size_t i = 1; i < w.units.size(); ++i) cut.Add(w.units[i], w.kinds[i]);
            w = cut;
        }
        p.Add(w);
        if (r >= 30 && r < 32) p.Add(Tag(kKeptTag));  // a tag after the word
        if (r >= 32 && r < 35) {                      // an apostrophe inside
            p.Add(u'\'', 0x0200);
            p.Add(static_cast<char16_t>(Between('a', 'e')), kLower);
        }
        return p;
    }

    TPiece Separator() {
        TPiece p;
        const int32_t r = Between(0, 99);
        // 55% space, 15% punctuation, 20% a marker with a code from 13 to 22, one step beyond each
        // end of the range Marker handles, so ignored codes also occur; then 0x8800, a lone
        // apostrophe, or a removed '<'. 20% get an extra space.
        if (r < 55) p.Add(u' ', kSpace);
        else if (r < 70) p.Add(Pick<char16_t>({u',', u'.', u';', u'!'}), kPunct);
        else if (r < 90) p.Add(u'|', Marker(Between(13, 22)));
        else if (r < 94) p.Add(u'|', 0x8800);
        else if (r < 97) p.Add(u'\'', 0x0200);
        else p.Add(u'<', kRemovedTag);
        if (Chance(20)) p.Add(u' ', kSpace);
        return p;
    }

    TRefChunk Chunk(bool unicode) {
        TPiece all;
        const int32_t items = Between(10, 150);
        for (int32_t i = 0; i < items; ++i) {
            all.Add(Token(unicode));
            all.Add(Separator());
        }
        TRefChunk c;
        c.unicode = unicode;
        c.kinds = all.kinds;
        if (unicode) {
            c.units = all.units;
        } else {
            // Every unit here has a byte, since words are narrowable and tags and separators are
            // ASCII.
            for (char16_t u : all.units) c.units += ByteOf(u);
        }
        return c;
    }

    std::mt19937 rng_;
    std::vector<TPiece> vocabulary_;
};

using WordCountingReference = TCountingTest;

// 42 seeds; the pattern is the seed modulo 7, so seed 8 gets three UTF-16 texts. The patterns put
// 8-bit texts before and after UTF-16 ones so widening and conversion both run. Stops at the first
// failing seed.
TEST_F(WordCountingReference, RandomCorpora) {
    const std::vector<std::vector<int32_t>> patterns = {
        {0, 0, 0}, {1, 1, 1}, {0, 0, 1, 1}, {0, 1, 0, 1, 0}, {1, 0, 0}, {0}, {0, 0, 0, 0, 1, 0},
    };
    for (uint32_t seed = 1; seed <= 42; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TCorpusMaker maker(seed);
        TRefSettings s = maker.Settings();
        const std::vector<TRefText> texts = maker.Texts(patterns[seed % patterns.size()]);
        s.divisions = maker.Divisions(texts);
        CountAndCompare(s, texts);
        if (HasFailure()) return;
    }
}

// 100,000 distinct words, each once, in descending order: an 8-bit text,
// then a UTF-16 text of every tenth word again.
TEST_F(WordCountingReference, ReverseSortedVocabulary) {
    std::vector<std::u16string> words;
    const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyz\u00C0\u00E9\u0160";
    for (int32_t i = 0; i < 100000; ++i) {
        std::u16string w;
        // The word is the base-29 digits of i, least significant first: 0 gives "a", 29 gives
        // "ab", 30 gives "bb". Different numbers give different words, which the adjacent_find
        // check confirms.
        for (int32_t v = i;; v /= 29) {
            w += letters[v % 29];
            if (v < 29) break;
        }
        words.push_back(w);
    }
    // Compares the byte forms, so the descending sort is in the ordinal order of 8-bit text, and
    // every word reaches the tree below the ones already counted.
    auto ordinal8 = [](const std::u16string& a, const std::u16string& b) {
        std::u16string x, y;
        for (char16_t c : a) x += ByteOf(c);
        for (char16_t c : b) y += ByteOf(c);
        return x > y;
    };
    std::sort(words.begin(), words.end(), ordinal8);
    ASSERT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());

    std::vector<TRefText> texts(2);
    for (int32_t t = 0; t < 2; ++t) {
        TRefChunk c;
        c.unicode = t == 1;
        // The UTF-16 text repeats every tenth word, so widening has to merge those nodes with the
        // ones from the 8-bit text.
        for (size_t i = 0; i < words.size(); i += (t == 0 ? 1 : 10)) {
            for (char16_t u : words[i]) {
                c.units += c.unicode ? u : ByteOf(u);
                c.kinds.push_back(kLower);
            }
            c.units += u' ';
            c.kinds.push_back(kSpace);
            // A new chunk starts once a chunk passes 60000 units, always after a space, so no word
            // is split across chunks.
            if (c.units.size() > 60000) {
                texts[static_cast<size_t>(t)].chunks.push_back(std::move(c));
                c = TRefChunk{};
                c.unicode = t == 1;
            }
        }
        texts[static_cast<size_t>(t)].chunks.push_back(std::move(c));
    }
    TRefSettings s;
    s.tokenlimit = 1000;
    // Three bounds inside the run; tokens beyond the last one fall in no division.
    s.divisions = {200000, 500000, 900000};
    CountAndCompare(s, texts);
}

}  // namespace
