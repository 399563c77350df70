// The key-words database: the build tree, adding one key-word list's text,
// turning the tree into rows, and merging another database.
#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corpus/input/corv_minimal_progress.h"
#include "keywords/keyword_database.h"
#include "keywords/keyword_database_export.h"
#include "platform/vcl/Format.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "wordlists/lists/KeyWordList.h"

namespace cv {

// The words of a build and, per word, its texts and frequencies (parallel,
// in the order the texts were added, so ascending). Look-ups go through a
// hash index; the in-order walk (ordinal comparison of the UTF-16 code
// units, case-sensitive) is one sort at the end. No seed words are planted.
class TKWDBTree {
public:
    struct Item {
        std::u16string word;
        int32_t n_text_files = 0;
        int32_t overall_freq = 0;
        std::vector<int32_t> file_numbers;
        std::vector<int32_t> freqs;
    };

    // Records the word as key in text (1-based) with freq. Texts arrive in
    // ascending order; the same word twice in one text adds to that text.
    void Add(std::u16string word, int32_t text, int32_t freq) {
        MyYieldProcess();
        auto [it, added] = index_.try_emplace(std::move(word), static_cast<int32_t>(items_.size()));
        if (added) items_.push_back({it->first, 0, 0, {}, {}});
        Item& item = items_[static_cast<size_t>(it->second)];
        item.overall_freq = SaturatedAdd(item.overall_freq, freq);
        if (!item.file_numbers.empty() && item.file_numbers.back() == text) {
            item.freqs.back() = SaturatedAdd(item.freqs.back(), freq);
            return;
        }
        ++item.n_text_files;
        item.file_numbers.push_back(text);
        item.freqs.push_back(freq);
    }

    // The items in word order (the tree is left empty).
    std::vector<Item> TakeInOrder() {
        index_.clear();
        std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.word < b.word; });
        return std::move(items_);
    }

    static int32_t SaturatedAdd(int32_t a, int32_t b) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
    }

private:
    std::unordered_map<std::u16string, int32_t> index_;
    std::vector<Item> items_;
};

void TKWDBList::TKWDBTreeDeleter::operator()(TKWDBTree* tree) const { delete tree; }

namespace {

// Sorts a row's parallel arrays on the text number, keeps one element per
// text (the first met) and recomputes n_files and overall_tokenfreq.
void NormaliseTexts(TKWDBEntry& e) {
    const size_t n = std::min(e.KWDB_file_numbers_1Based.size(), e.KW_freqs_0Based.size());
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&e](size_t a, size_t b) {
        return e.KWDB_file_numbers_1Based[a] < e.KWDB_file_numbers_1Based[b];
    });
    std::vector<int32_t> texts, freqs;
    texts.reserve(n);
    freqs.reserve(n);
    int32_t total = 0;
    for (size_t k : order) {
        const int32_t t = e.KWDB_file_numbers_1Based[k];
        if (!texts.empty() && texts.back() == t) continue;
        texts.push_back(t);
        freqs.push_back(e.KW_freqs_0Based[k]);
        total = TKWDBTree::SaturatedAdd(total, e.KW_freqs_0Based[k]);
    }
    e.data.n_files = static_cast<int32_t>(texts.size());
    e.data.overall_tokenfreq = total;
    e.KWDB_file_numbers_1Based = std::move(texts);
    e.KW_freqs_0Based = std::move(freqs);
}

}  // namespace

bool TKWDBList::BeganTheDatabase() {
    TreeList.reset(new TKWDBTree);
    ClearLists();
    BaseWords.Clear();
    fComputeKWDBFiles.Clear();
    if (fStatsFileList) fStatsFileList->ClearButNotGridHeadings();
    UpdateSettingsFromTextbuf();
    return true;
}

bool TKWDBList::AddToDatabase(TKeyWordList& kws, const std::u16string& file_name) {
    TCVStatsList* stats = kws.fKWStats.get();
    if (!stats || stats->Count() == 0 || !fStatsFileList) return false;
    if (!TreeList) TreeList.reset(new TKWDBTree);
    const TOne_text_stats_rec text_stats = stats->Entry(0)->DataFormatted();
    if (fOperatingInUnicode && !kws.fOperatingInUnicode) kws.ConvertToUnicode();
    const int32_t text = database_total_text_files + 1;
    bool added = false;
    for (int32_t i = 0; i < kws.Count(); ++i) {
        const TKeyWordEntry* row = kws.Entry(i);
        if (!row || kws.EntryJoinedElsewhere(i) || row->data.negative_score) continue;
        TreeList->Add(kws.KeywordAsString(i), text, row->data.f[0]);
        added = true;
    }
    if (added) {
        fStatsFileList->AddEntry(text_stats);
        ++database_total_text_files;
    } else {
        fComputeKWDBFiles.AddObjectInt(file_name, -1);
    }
    return true;
}

bool TKWDBList::FinishedTheDatabase(int32_t texts) {
    if (!TreeList) return false;
    std::vector<TKWDBTree::Item> items = TreeList->TakeInOrder();
    TreeList.reset();
    // A word needs one text at the least, whatever the setting says.
    const int32_t least = std::max(fSettings.min_texts_for_database, 1);
    for (TKWDBTree::Item& item : items) {
        MyYieldProcess();
        if (item.n_text_files < least) continue;
        auto* e = new TKWDBEntry(this, true);
        e->data.base_word_entry_number = BaseWords.Add(std::move(item.word));
        e->data.n_files = item.n_text_files;
        e->data.overall_tokenfreq = item.overall_freq;
        e->KWDB_file_numbers_1Based = std::move(item.file_numbers);
        e->KW_freqs_0Based = std::move(item.freqs);
        e->associates = CreateList<TKWDBAssociateList>(Patrao, this);
        Add(e);
    }
    const bool finished = Count() > 0 && texts > 0;
    if (GlobalProgress) GlobalProgress->ProgressLongMessage(Format(u"%d KWs in database", {Count()}));
    return finished;
}

bool TKWDBList::MergeWith(TCVBaseDataClass& other) {
    auto* o = dynamic_cast<TKWDBList*>(&other);
    if (!o || o == this) return false;
    database_total_text_files = fStatsFileList ? fStatsFileList->Count() : 0;

    // The other's text t is text renumber[t - 1] of the merged statistics
    // list (0: not there, the text is dropped).
    std::vector<int32_t> renumber;
    if (o->fStatsFileList && fStatsFileList) {
        renumber.resize(static_cast<size_t>(o->fStatsFileList->Count()));
        for (int32_t t = 0; t < o->fStatsFileList->Count(); ++t)
            renumber[static_cast<size_t>(t)] =
                fStatsFileList->FindFullName(o->fStatsFileList->Entry(t)->DataFormatted().filename) + 1;
    }
    const auto renumbered = [&renumber](TKWDBEntry& e) {
        std::vector<int32_t> texts, freqs;
        const size_t n = std::min(e.KWDB_file_numbers_1Based.size(), e.KW_freqs_0Based.size());
        for (size_t k = 0; k < n; ++k) {
            const int32_t t = e.KWDB_file_numbers_1Based[k];
            if (t < 1 || t > static_cast<int32_t>(renumber.size()) || renumber[static_cast<size_t>(t - 1)] < 1)
                continue;
            texts.push_back(renumber[static_cast<size_t>(t - 1)]);
            freqs.push_back(e.KW_freqs_0Based[k]);
        }
        e.KWDB_file_numbers_1Based = std::move(texts);
        e.KW_freqs_0Based = std::move(freqs);
    };

    // This database's words (exact, case-sensitive) and the row of each.
    std::unordered_map<std::u16string, int32_t> word_index;
    word_index.reserve(static_cast<size_t>(BaseWords.Count()));
    for (int32_t w = 0; w < BaseWords.Count(); ++w) word_index.try_emplace(BaseWords[w], w);
    std::unordered_map<int32_t, TKWDBEntry*> row_of_word;
    for (int32_t i = 0; i < Count(); ++i) row_of_word.try_emplace(Entry(i)->data.base_word_entry_number, Entry(i));

    const int32_t n = o->Count();
    for (int32_t i = 0; i < n && panic_mode == panic_no_panic; ++i) {
        MyYieldProcess();
        if (GlobalProgress && n > 0) (void)GlobalProgress->ThisPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
        TKWDBEntry* e = o->Entry(i);
        if (!e) continue;
        if (e->associates) e->associates->fpatraoList = this;
        renumbered(*e);
        const auto w = word_index.find(o->BaseWord(e->data.base_word_entry_number));
        const auto row = w == word_index.end() ? row_of_word.end() : row_of_word.find(w->second);
        if (row == row_of_word.end()) {
            NormaliseTexts(*e);
            continue;
        }
        TKWDBEntry& mine = *row->second;
        mine.KWDB_file_numbers_1Based.insert(mine.KWDB_file_numbers_1Based.end(), e->KWDB_file_numbers_1Based.begin(),
                                             e->KWDB_file_numbers_1Based.end());
        mine.KW_freqs_0Based.insert(mine.KW_freqs_0Based.end(), e->KW_freqs_0Based.begin(), e->KW_freqs_0Based.end());
        NormaliseTexts(mine);
        o->PutADataEntry(i, nullptr);
        delete e;
    }
    o->Pack();

    // The other's remaining words join BaseWords (or find themselves there).
    std::vector<int32_t> word_number(static_cast<size_t>(o->BaseWords.Count()), -1);
    const auto number_of = [&](int32_t k) {
        if (k < 0 || k >= o->BaseWords.Count()) return -1;
        int32_t& m = word_number[static_cast<size_t>(k)];
        if (m < 0) {
            const std::u16string& word = o->BaseWords[k];
            const auto [it, added] = word_index.try_emplace(word, BaseWords.Count());
            if (added) BaseWords.Add(word);
            m = it->second;
        }
        return m;
    };
    for (int32_t i = 0; i < o->Count(); ++i) {
        TKWDBEntry* e = o->Entry(i);
        if (!e) continue;
        e->data.base_word_entry_number = number_of(e->data.base_word_entry_number);
        if (e->data.base_word_entry_number < 0) {  // names no word: nothing to take over
            o->PutADataEntry(i, nullptr);
            delete e;
            continue;
        }
        if (e->associates)
            for (int32_t j = 0; j < e->associates->Count(); ++j) {
                auto& a = e->associates->Entry(j)->data;
                a.parent_base_word_entry_number = number_of(a.parent_base_word_entry_number);
            }
    }
    o->Pack();
    return TCVBaseLemmaMatchCapableList::MergeWith(other);
}

bool TKWDBList::ExportAsText(const std::u16string& fname) { return cv::ExportAsText(*this, fname); }

}  // namespace cv
