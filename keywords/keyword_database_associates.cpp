// The key-words database's associates, related clusters, follow-up words,
// clumps per text and text centrality.
#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "corpus/input/corv_minimal_progress.h"
#include "keywords/keyword_database.h"
#include "platform/vcl/MathUtils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"

namespace cv {

namespace {

// The entry's texts: n_files of them, bounded by the array.
std::span<const int32_t> TextsOf(const TKWDBEntry& e) {
    // Clamps the stored count into the array's bounds: n_files 5 over a 3-element array gives 3
    // texts, and a negative n_files gives an empty span.
    const size_t n = std::min(static_cast<size_t>(std::max(e.data.n_files, 0)), e.KWDB_file_numbers_1Based.size());
    return {e.KWDB_file_numbers_1Based.data(), n};
}

// Builds one associate row naming the partner base word, the shared-text count and the shared
// texts themselves, created with the list as its parent and then added to it.
void AddAssociateRow(TKWDBAssociateList& list, int32_t base_word, float strength, std::span<const int32_t> shared) {
    auto* row = new TKWDBAssociateEntry(&list, false);
    row->data.parent_base_word_entry_number = base_word;
    row->data.n_text_files = static_cast<int32_t>(shared.size());
    row->data.association_strength = strength;
    row->data.linked_file_numbers.assign(shared.begin(), shared.end());
    list.Add(row);
}

// Both rows of a pair sharing the texts `shared`.
void AddMutualRows(TKWDBList& db, TKWDBEntry& a, TKWDBEntry& b, std::span<const int32_t> shared) {
    // The strength is computed once from both text counts and the overlap, so the two rows of a
    // pair always carry the same value.
    const float strength = db.AssociationStrength(a.data.n_files, b.data.n_files, static_cast<int32_t>(shared.size()));
    AddAssociateRow(*a.associates, b.data.base_word_entry_number, strength, shared);
    AddAssociateRow(*b.associates, a.data.base_word_entry_number, strength, shared);
}

// A finished associate list: room trimmed, sorted on strength (descending).
void FinishAssociates(TKWDBAssociateList& list) {
    // Pack and then a capacity equal to Count trims the list to its rows; sorting is skipped for
    // zero or one row.
    list.Pack();
    list.SetDataCapacity(list.Count());
    if (list.Count() > 1) {
        list.SetSortSettingsToDefault(true);
        list.SortAll();
    }
}

// Whether the word v holds w as a related cluster: at its start followed by
// a blank, or elsewhere preceded by a blank (the first occurrence decides).
bool IsRelatedCluster(std::u16string_view w, std::u16string_view v) {
    // Only the first occurrence picks the test, but the follow-up search then runs over all of v:
    // for w "data", v "big data" finds w at 4 and " data" is present, so true; v "database" finds
    // it at 0 with no "data " anywhere, so false.
    const size_t p = v.find(w);
    if (p == std::u16string_view::npos) return false;
    if (p == 0) {
        std::u16string with_blank(w);
        with_blank += u' ';
        return v.find(with_blank) != std::u16string_view::npos;
    }
    std::u16string blank_first(u" ");
    blank_first += w;
    return v.find(blank_first) != std::u16string_view::npos;
}

// The database settings the user sets, from the settings buffer. The text
// count, the related-cluster count and whether related clusters show belong
// to the database and stay, as do the reserved bytes read with it.
void TakeUserDatabaseSettings(TKeyWord_Database_settings& settings) {
    TKeyWord_Database_settings user;
    GetKeywordsDatabaseSettings(user);
    settings.min_texts_for_database = user.min_texts_for_database;
    settings.associate_min_texts = user.associate_min_texts;
    settings.min_KWs_per_text = user.min_KWs_per_text;
    settings.association_statistic = user.association_statistic;
    settings.min_association_strength = user.min_association_strength;
    settings.clump_match_percent = user.clump_match_percent;
}

}  // namespace

// A row is shown only when its parent is an associate list linked to a database; otherwise it is
// never shown.
bool TKWDBAssociateEntry::WorthyOfDisplay() const {
    const auto* list = dynamic_cast<const TKWDBAssociateList*>(Parent);
    const TKWDBList* db = list ? list->fpatraoList : nullptr;
    if (!db) return false;
    // The text threshold is inclusive and the strength threshold strict: with associate_min_texts
    // 3 and least strength 2.0, a row in 3 texts at strength 2.0 is not shown, while one at 2.1
    // is.
    return db->fSettings.associate_min_texts <= data.n_text_files &&
           data.association_strength > db->fSettings.min_association_strength;
}

// When the AssociationStatistic hook is set it decides every statistic; otherwise four statistics
// are computed here and any other gives 0.
float TKWDBList::AssociationStrength(int32_t texts_a, int32_t texts_b, int32_t shared) const {
    const TMutualInfoStats stat = fSettings.association_statistic;
    // The database's total text count is the population the statistics measure the overlap
    // against.
    const int32_t total = database_total_text_files;
    if (AssociationStatistic) return AssociationStatistic(stat, texts_a, texts_b, shared, total);
    switch (stat) {
        case MI_MI: return SpecificMutualInformation(texts_a, texts_b, shared, total);
        case MI_MI3: return MI3(texts_a, texts_b, shared, total);
        case MI_log_likelihood: return Log_Likelihood(texts_a, texts_b, shared, total);
        case MI_T_Score: return T_Score(texts_a, texts_b, shared, total);
        default: return 0.0f;  // Dice, Z and log ratio
    }
}

// Every entry first gets an emptied associate list pointing back to this database, which
// WorthyOfDisplay later depends on; rows are then fixed in alphabetical order for the pair pass,
// and the default sort is restored at the end.
void TKWDBList::ComputeAssociates(int32_t texts) {
    TakeUserDatabaseSettings(fSettings);
    const int32_t n = fCount;
    for (int32_t i = 0; i < n; ++i) {
        TKWDBEntry* e = Entry(i);
        if (!e->associates)
            e->associates = CreateList<TKWDBAssociateList>(Patrao, this);
        else
            e->associates->ClearButNotGridHeadings();
        e->associates->fpatraoList = this;
    }
    EnsureAlphabeticalAscendingSort();
    SortAll();
    // The number of texts a word must exceed before its name shows in the progress message: 1000
    // texts gives 5, while 100 rounds to 0 and is raised to 2.
    const int32_t naming = std::max(2, static_cast<int32_t>(std::nearbyint(texts / 200.0)));

    // Text -> entries (rows ascending), over the distinct text numbers.
    std::vector<uint64_t> keys;
    // Each key holds the text in its high half with the sign bit flipped, so signed order becomes
    // unsigned order (text -1 maps below text 0), and the row in its low half; sorting groups rows
    // by text, and unique drops a text listed twice for one row.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t t : TextsOf(*Entry(i)))
            keys.push_back((static_cast<uint64_t>(static_cast<uint32_t>(t) ^ 0x80000000u) << 32) |
                           static_cast<uint32_t>(i));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Compressed layout: text_values holds the distinct texts ascending, and
    // posting[starts[k]..starts[k+1]) holds the rows holding text_values[k], in ascending order.
    std::vector<int32_t> text_values, starts, posting;
    posting.reserve(keys.size());
    for (uint64_t k : keys) {
        const auto t = static_cast<int32_t>(static_cast<uint32_t>(k >> 32) ^ 0x80000000u);
        if (text_values.empty() || text_values.back() != t) {
            text_values.push_back(t);
            starts.push_back(static_cast<int32_t>(posting.size()));
        }
        posting.push_back(static_cast<int32_t>(k & 0xffffffffu));
    }
    // The closing sentinel lets starts[k + 1] be read for the last text too.
    starts.push_back(static_cast<int32_t>(posting.size()));
    keys = {};

    // The entries after row i that hold text t.
    const auto later = [&](int32_t i, int32_t t, auto&& visit) {
        // A text held by no entry visits nothing; upper_bound skips row i and every earlier row,
        // so each unordered pair is reached only from its lower row.
        const auto it = std::lower_bound(text_values.begin(), text_values.end(), t);
        if (it == text_values.end() || *it != t) return;
        const size_t k = static_cast<size_t>(it - text_values.begin());
        const int32_t* first = posting.data() + starts[k];
        const int32_t* last = posting.data() + starts[k + 1];
        for (const int32_t* p = std::upper_bound(first, last, i); p != last; ++p) visit(*p);
    };

    // Each list gets room for its rows at once: one per partner.
    {
        // seen[j] == i marks j as already counted for i, so a pair sharing several texts gets one
        // row: rows 0 and 3 sharing texts 5 and 9 add one to each.
        std::vector<int32_t> rows(static_cast<size_t>(n), 0), seen(static_cast<size_t>(n), -1);
        for (int32_t i = 0; i < n; ++i)
            for (int32_t t : TextsOf(*Entry(i)))
                later(i, t, [&](int32_t j) {
                    if (seen[static_cast<size_t>(j)] == i) return;
                    seen[static_cast<size_t>(j)] = i;
                    ++rows[static_cast<size_t>(i)];
                    ++rows[static_cast<size_t>(j)];
                });
        for (int32_t i = 0; i < n; ++i) Entry(i)->associates->SetDataCapacity(rows[static_cast<size_t>(i)]);
    }

    // Per entry i: the later entries sharing a text, counted, then bucketed
    // in partner order with the shared texts in i's text order.
    std::vector<int32_t> count(static_cast<size_t>(n), 0), offset(static_cast<size_t>(n), 0), partners, shared;
    // The loop ends early once panic_mode passes panic_stop_at_EOF; lists not reached stay empty,
    // but the database is still re-sorted afterwards.
    for (int32_t i = 0; i < n && panic_mode <= panic_stop_at_EOF; ++i) {
        MyYieldProcess();
        if (GlobalProgress) GlobalProgress->OverallPercent(PercentOf(i, n));
        TKWDBEntry& a = *Entry(i);
        if (GlobalProgress && a.data.n_files > naming)
            GlobalProgress->ProgressLongMessage(BaseWord(a.data.base_word_entry_number));
        // By the end of step i, every row of i's list is in place: pairs with earlier rows were
        // added at their own steps and later ones are added below, so finishing the list here is
        // complete.
        const std::span<const int32_t> texts_a = TextsOf(a);
        partners.clear();
        if (a.data.n_files != 0) {
            for (int32_t t : texts_a)
                later(i, t, [&](int32_t j) {
                    // First pass: count[j] becomes the number of texts shared with j, and j enters
                    // partners the first time it is met.
                    if (count[static_cast<size_t>(j)]++ == 0) partners.push_back(j);
                });
            std::sort(partners.begin(), partners.end());
            int32_t total = 0;
            // Prefix sums give each partner its bucket: partners 4 with 2 shared texts and 7 with
            // 1 get offsets 0 and 2, for a total of 3.
            for (int32_t j : partners) {
                offset[static_cast<size_t>(j)] = total;
                total += count[static_cast<size_t>(j)];
            }
            shared.resize(static_cast<size_t>(total));
            for (int32_t t : texts_a)
                later(i, t, [&](int32_t j) { shared[static_cast<size_t>(offset[static_cast<size_t>(j)]++)] = t; });
            int32_t from = 0;
            // Buckets are read in the same partner order they were laid out in, and count is reset
            // here so the next entry starts from zero; offset is always rewritten before use.
            for (int32_t j : partners) {
                const int32_t m = count[static_cast<size_t>(j)];
                count[static_cast<size_t>(j)] = 0;
                TKWDBEntry& b = *Entry(j);
                if (b.data.n_files != 0)
                    AddMutualRows(*this, a, b, std::span<const int32_t>(shared.data() + from, static_cast<size_t>(m)));
                // from advances even when no rows are added, keeping later buckets aligned.
                from += m;
            }
        }
        FinishAssociates(*a.associates);
    }
    // Restores the default order after the alphabetical order used for the row numbers.
    SetSortSettingsToDefault(true);
    SortAll();
}

// Adds the rows for one pair without finishing or sorting either list; nothing happens when either
// word has no texts or no list, or there is no database.
void TKWDBEntry::ComputeAssociateMatchesIn(TKWDBEntry& other) {
    TKWDBList* db = Database();
    if (!db || data.n_files == 0 || other.data.n_files == 0 || !associates || !other.associates) return;
    const std::span<const int32_t> b = TextsOf(other);
    std::vector<int32_t> shared;
    for (int32_t t : TextsOf(*this)) {
        MyYieldProcess();
        // binary_search needs other's texts in ascending order; the front check rejects smaller
        // texts without a search.
        if (!b.empty() && t >= b.front() && std::binary_search(b.begin(), b.end(), t)) shared.push_back(t);
    }
    if (!shared.empty()) AddMutualRows(*db, *this, other, shared);
}

// The related-cluster count covers every match across all entries, and display is switched on only
// when there is at least one.
void TKWDBList::ComputeRelatedClusters() {
    fSettings.related_clusters = 0;
    const int32_t n = fCount;
    // Words with a blank, by row: the only ones that can be related clusters.
    std::vector<int32_t> with_blank;
    for (int32_t j = 0; j < n; ++j)
        if (BaseWord(Entry(j)->data.base_word_entry_number).find(u' ') != std::u16string::npos)
            with_blank.push_back(j);
    // Only words holding a blank are tested as candidates, and only those at rows after i, through
    // upper_bound on the ascending row list.
    for (int32_t i = 0; i < n; ++i) {
        if (GlobalProgress) GlobalProgress->OverallPercent(PercentOf(i, n));
        TKWDBEntry& e = *Entry(i);
        e.related_clusters->Clear();
        const std::u16string w = BaseWord(e.data.base_word_entry_number);
        // An empty base word would be found at position 0 of every candidate, so it is skipped.
        if (w.empty()) continue;
        for (auto it = std::upper_bound(with_blank.begin(), with_blank.end(), i); it != with_blank.end(); ++it) {
            MyYieldProcess();
            const std::u16string v = BaseWord(Entry(*it)->data.base_word_entry_number);
            if (IsRelatedCluster(w, v)) {
                e.related_clusters->Add(v);
                ++fSettings.related_clusters;
            }
        }
    }
    fSettings.show_related_clusters = fSettings.related_clusters > 0;
}

// Returns -1 for an out-of-range index; otherwise the number of rows copied, which is 0 when the
// entry has no associate list.
int32_t TKWDBList::FillAListOfAssociatesOf_KKWDnumber(TKWDBAssociateList& target, int32_t index) {
    if (index < 0 || index >= fCount) return -1;
    target.ClearButNotGridHeadings();
    target.SetUnicode(fOperatingInUnicode);
    target.order_in_ParentList = index;
    target.fpatraoList = this;
    const TKWDBEntry& e = *Entry(index);
    target.Base_KWDB_entry_rec = e.data;
    if (e.associates)
        for (int32_t k = 0; k < e.associates->Count(); ++k) {
            MyYieldProcess();
            const TKWDBAssociateEntry& a = *e.associates->Entry(k);
            // The source row is checked against its own list's database link, which
            // ComputeAssociates sets.
            if (!a.WorthyOfDisplay()) continue;
            AddAssociateRow(target, a.data.parent_base_word_entry_number, a.data.association_strength,
                            a.data.linked_file_numbers);
        }
    return target.Count();
}

// Same fill, into the list currently shown.
int32_t TKWDBList::FillAListOfAssociatesOf_KKWDnumber(int32_t index) {
    return FillAListOfAssociatesOf_KKWDnumber(*fShowingAssociatesList, index);
}

// Collects the shown word's strong associates, then, for each strong word whose own shown
// associates are mostly strong as well, adds further associates of that word as a clump; the
// result is strong words followed by clump words, sorted by the list's default order and then
// reversed.
void TKWDBList::GenerateAssocFollowupWords(TIntegerAndSingleList& result) {
    TKWDBAssociateList& shown = *fShowingAssociatesList;
    if (shown.Count() == 0 || shown.order_in_ParentList < 0) return;
    const float least = fSettings.min_association_strength;
    TIntegerAndSingleList strong, clump;
    std::unordered_set<int32_t> in_strong, in_clump;
    // A shown word's greatest strength with the shown word.
    std::unordered_map<int32_t, float> shown_strength;
    for (int32_t k = 0; k < shown.Count(); ++k) {
        const TKWDBAssociate_rec& a = shown.Entry(k)->data;
        const int32_t word = a.parent_base_word_entry_number;
        // Unlike the display test, the strength bound is inclusive here.
        if (a.association_strength >= least) {
            strong.AddOne({word, a.association_strength});
            in_strong.insert(word);
        }
        // A word can appear in several rows, so the greatest strength seen is kept.
        const auto [it, added] = shown_strength.emplace(word, a.association_strength);
        if (!added) it->second = std::max(it->second, a.association_strength);
    }
    const auto shown_strength_at_least = [&](int32_t word, float s) {
        const auto it = shown_strength.find(word);
        // A word absent from the shown list never passes, so every clump word must also be a shown
        // associate.
        return it != shown_strength.end() && it->second >= s;
    };
    auto temp = CreateList<TKWDBAssociateList>(Patrao, this);
    for (int32_t k = 0; k < strong.Count(); ++k) {
        // continue, not break: the rest of the loop is skipped, and the result is still built from
        // whatever was gathered.
        if (panic_mode != panic_no_panic) continue;
        MyYieldProcess();
        if (GlobalProgress) GlobalProgress->ThisPercent(PercentOf(k, strong.Count()));
        const int32_t row = RowOfBaseWord(strong.GetOne(k).int_);
        if (row < 0) continue;
        const int32_t m = FillAListOfAssociatesOf_KKWDnumber(*temp, row);
        if (m <= 0) continue;
        int32_t c = 0;
        for (int32_t q = 0; q < m; ++q)
            if (in_strong.count(temp->Entry(q)->data.parent_base_word_entry_number) != 0) ++c;
        // Clump test: with 8 displayable associates of which 3 are strong words, 37.5 falls below
        // a clump_match_percent of 40 and the word is passed over.
        if (static_cast<float>(c) * 100.0f / static_cast<float>(m) < static_cast<float>(fSettings.clump_match_percent))
            continue;
        const TKWDBEntry& a = *Entry(row);
        // The word's full associate list is used here, not only its displayable rows, and each
        // clump word is taken once.
        for (int32_t q = 0; q < a.associates->Count(); ++q) {
            const TKWDBAssociate_rec& b = a.associates->Entry(q)->data;
            const int32_t word = b.parent_base_word_entry_number;
            if (b.association_strength < least || in_strong.count(word) != 0 || in_clump.count(word) != 0 ||
                !shown_strength_at_least(word, least / 2))
                continue;
            clump.AddOne({word, b.association_strength});
            in_clump.insert(word);
        }
    }
    result.Clear();
    for (int32_t k = 0; k < strong.Count(); ++k) result.AddOne(strong.GetOne(k));
    for (int32_t k = 0; k < clump.Count(); ++k) result.AddOne(clump.GetOne(k));
    result.SortAscendingDefault();
    result.ReverseTheSort();
}

void TKWDBList::ComputeFilenumbersOfAssocClump(TIntegerAndSingleList& words, T3LongintAndSingleList& per_text) {
    {
        // The busy flag is raised only for the follow-up step and then restored to its previous
        // value.
        const bool busy = Global_Busy_Dont_Show_Data;
        Global_Busy_Dont_Show_Data = true;
        GenerateAssocFollowupWords(words);
        Global_Busy_Dont_Show_Data = busy;
    }
    const int32_t texts = fStatsFileList ? fStatsFileList->Count() : 0;
    // Records are appended after any already present, so indices are offset by first and earlier
    // records stay untouched.
    const int32_t first = per_text.Count();
    for (int32_t k = 0; k < texts; ++k) {
        // A panic returns after only part of the records has been added, with the sums and
        // percentages skipped.
        if (panic_mode != panic_no_panic) return;
        MyYieldProcess();
        T3LongintAndSingleRec rec;
        // long0 is the 1-based text number; long1 and long2 collect keyword types and token
        // frequency below.
        rec.t3.long0 = k + 1;
        per_text.AddOne(rec);
    }
    for (int32_t w = 0; w < words.Count(); ++w) {
        MyYieldProcess();
        for (const TKWDBFileAndFreqRec& f : FileNumbersAndFreqOfABaseWordNumber(words.GetOne(w).int_)) {
            // A text without a record here changes nothing.
            if (f.file_number_1Based < 1 || f.file_number_1Based > texts) continue;
            const int32_t at = first + f.file_number_1Based - 1;
            T3LongintAndSingleRec rec = per_text.GetOne(at);
            rec.t3.long1 += f.kw_types;
            rec.t3.long2 += f.token_freq;
            per_text.SetOne(at, rec);
        }
    }
    for (int32_t k = 0; k < texts; ++k) {
        T3LongintAndSingleRec rec = per_text.GetOne(first + k);
        const int32_t tokens = fStatsFileList->Entry(k)->fdata.base.overall_token_count;
        // The clump's share of the text's tokens: 30 tokens out of 1200 gives 2.5, and a text with
        // no tokens gets 0.
        rec.s = tokens == 0 ? 0.0f : static_cast<float>(rec.t3.long2) * 100.0f / static_cast<float>(tokens);
        per_text.SetOne(first + k, rec);
    }
}

// Scores each text by the mean and SD of the overall token frequencies of the words it holds,
// counting only words in more than associate_min_texts texts; the scores are stored in the
// statistics list and also returned.
std::vector<TTextFileCentralityRec> TKWDBList::GenerateTextCentralityScores() {
    const int32_t texts = fStatsFileList ? fStatsFileList->Count() : 0;
    // Clearing first means texts holding no counted word keep a cleared score, since they are
    // never set below.
    if (fStatsFileList) fStatsFileList->ClearCentralityScores();
    std::vector<TTextFileCentralityRec> scores(static_cast<size_t>(texts));
    for (int32_t k = 0; k < texts; ++k) scores[static_cast<size_t>(k)].file_number_0based = k;
    for (int32_t i = 0; i < fCount; ++i) {
        MyYieldProcess();
        const TKWDBEntry& e = *Entry(i);
        if (e.data.n_files <= fSettings.associate_min_texts) continue;
        for (int32_t t : TextsOf(e)) {
            if (t < 1 || t > texts) continue;  // a stored number outside the texts
            TTextFileCentralityRec& r = scores[static_cast<size_t>(t - 1)];
            r.KW_Numbers.push_back(e.data.base_word_entry_number);
            r.KWDB_importance.push_back(static_cast<float>(e.data.overall_tokenfreq));
        }
    }
    std::vector<double> values;
    for (TTextFileCentralityRec& r : scores) {
        if (r.KWDB_importance.empty()) continue;
        MyYieldProcess();
        values.assign(r.KWDB_importance.begin(), r.KWDB_importance.end());
        double mean = 0, sd = 0;
        MeanAndStdDev(values, mean, sd);
        r.score = {static_cast<float>(mean), static_cast<float>(sd)};
        fStatsFileList->SetCentralityScore(r.file_number_0based, r.score);
    }
    return scores;
}

std::unique_ptr<TStringListWithStringAndMeanAndSD_rec> TKWDBList::TextCentralityScoresAsStringlist(
    const std::vector<TTextFileCentralityRec>& scores) const {
    auto out = std::make_unique<TStringListWithStringAndMeanAndSD_rec>();
    if (!fStatsFileList) return out;
    // The score is read back from the statistics list, and a text is kept only when its mean is
    // above 10, which also drops a NaN mean.
    for (const TTextFileCentralityRec& r : scores) {
        const int32_t k = r.file_number_0based;
        if (k < 0 || k >= fStatsFileList->Count()) continue;
        const TMeanAndSD_Rec score = fStatsFileList->GetCentralityScore(k);
        if (!(score.mean > 10.0f)) continue;
        TStringAndMeanAndSD_rec rec;
        rec.score = score;
        // The text's word numbers become a comma-joined list of their base words.
        for (size_t w = 0; w < r.KW_Numbers.size(); ++w) {
            if (w > 0) rec.extra += u',';
            rec.extra += BaseWord(r.KW_Numbers[w]);
        }
        out->AddOne(fStatsFileList->FullFilenameOfEntry(k), rec);
    }
    // Means descending with SD ascending, turned round.
    out->SortOnMeans();
    const int32_t n = out->Count();
    // Swapping the two ends inward reverses the order: five rows swap 0 with 4 and 1 with 3.
    for (int32_t a = 0, b = n - 1; a < b; ++a, --b) out->Exchange(a, b);
    return out;
}

}  // namespace cv
