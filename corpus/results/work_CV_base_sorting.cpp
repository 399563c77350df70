#include "corpus/results/work_CV_base_sorting.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/Locale.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_sortorder.h"

namespace cv {

void TSortSettings::AssignStored(const TSortSettingsStored& rec) {
    *this = TSortSettings{};
    stored() = rec;
    std::memset(mainsorts_placeholder, 0, sizeof mainsorts_placeholder);
    std::memset(privatesorts_placeholder, 0, sizeof privatesorts_placeholder);
}

namespace {

// Ranges above this many rows report their levels through ShowProgressMessage.
constexpr int32_t kProgressMessageRows = 5000;

// The deepest level a settings record asks for (a stored value past the third
// level counts as the third).
int32_t DeepestLevel(const TSortSettings& s) { return std::min<int32_t>(s.SortLevelsAvailable, third_sort); }

// The comparer a level sorts with: its private one when SortIsPrivate is set.
TCVBaseListSortCompare LevelComparer(const TSortSettings& s, int32_t level) {
    return s.SortIsPrivate[level] ? s.privatesorts[level] : s.mainsorts[level];
}

// Appends the collation key of text: the platform's sort key under the list's
// locale and the level's comparison flags, so texts the collation finds equal
// (under NORM_IGNORECASE, "JURY" and "jury") get equal keys and the next level
// decides between them. A text the platform cannot key gets its UTF-16 units
// big-endian instead, as ComparePWidechar falls back to them; with
// units_after they follow every key, which orders texts the collation finds
// equal by their units. The key is written into scratch, which grows only
// when a key does not fit.
void AppendCollatedKey(uint32_t locale, uint32_t flags, const std::u16string& text, std::vector<uint8_t>& scratch,
                       std::string& out, bool units_after = false) {
    const auto n = static_cast<int32_t>(text.size());
    int32_t size =
        GetSortKeyW(locale, flags, text.c_str(), n, scratch.data(), static_cast<int32_t>(scratch.size()));
    if (size == 0) {
        const int32_t needed = GetSortKeyW(locale, flags, text.c_str(), n, nullptr, 0);
        if (needed > static_cast<int32_t>(scratch.size())) {
            scratch.resize(static_cast<size_t>(needed));
            size = GetSortKeyW(locale, flags, text.c_str(), n, scratch.data(), needed);
        }
    }
    if (size > 0) {
        out.append(reinterpret_cast<const char*>(scratch.data()), static_cast<size_t>(size));
        if (!units_after) return;
    }
    for (const char16_t c : text) {
        // Units after an embedded zero are not part of the compared text.
        if (c == 0) break;
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
}

void AppendOrdinalKey(const std::u16string& text, std::string& out) {
    for (const char16_t c : text) {
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
}

// One level of a sort: its comparer, direction and, for a keyed level, the
// text keys by position in the sorted range.
struct TLevelPlan {
    TSortLevel level = main_sort;
    int32_t sign = 1;  // -1 descending
    TCVBaseListSortCompare comparer = nullptr;
    TSortKeyKind kind = sk_comparer;
    uint32_t flags = 0;  // of a collated text key
    std::string bytes;
    std::vector<size_t> offsets;  // n + 1 ends into bytes
    // Once ranked, the items' words order the level whole and the texts go.
    bool ranked = false;

    std::string_view Text(uint32_t i) const {
        return std::string_view(bytes).substr(offsets[i], offsets[i + 1] - offsets[i]);
    }
};

// How many rows ahead ComputeKeys fetches the row it will key.
constexpr int32_t kPrefetchRows = 32;

// One row of the range while it is sorted: per level a 64-bit word whose
// unsigned order is the level's order (direction applied): a number's whole
// key, or the first eight bytes of a text key; 0 for a comparer level.
struct TSortItem {
    uint64_t word[3];
    uint32_t pos;
};

// An order-preserving image of a double; NaN after every number.
uint64_t OrderedBits(double v) {
    if (v != v) return ~uint64_t{0};
    if (v == 0) v = 0;  // -0 and 0 are equal
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
}

// The rank of each of the n texts among the distinct texts, in byte order:
// equal texts get equal ranks. Texts are found equal through a hash table of
// first occurrences, so only the distinct texts are sorted.
std::vector<uint32_t> TextRanks(const TLevelPlan& plan, uint32_t n) {
    size_t slots = 16;
    while (slots < size_t{n} * 2) slots *= 2;
    constexpr uint32_t kEmpty = ~uint32_t{0};
    std::vector<uint32_t> table(slots, kEmpty);
    std::vector<uint32_t> first(n);  // the first row with row i's text
    std::vector<uint32_t> distinct;
    for (uint32_t i = 0; i < n; ++i) {
        const std::string_view t = plan.Text(i);
        uint64_t h = 1469598103934665603ull;
        for (const char c : t) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        h ^= h >> 29;
        size_t at = static_cast<size_t>(h) & (slots - 1);
        while (table[at] != kEmpty && plan.Text(table[at]) != t) at = (at + 1) & (slots - 1);
        if (table[at] == kEmpty) {
            table[at] = i;
            distinct.push_back(i);
        }
        first[i] = table[at];
    }
    table = {};
    std::sort(distinct.begin(), distinct.end(),
              [&plan](uint32_t a, uint32_t b) { return plan.Text(a) < plan.Text(b); });
    std::vector<uint32_t> rank(n);
    for (uint32_t r = 0; r < distinct.size(); ++r) rank[distinct[r]] = r;
    for (uint32_t i = 0; i < n; ++i) rank[i] = rank[first[i]];
    return rank;
}

uint64_t FirstBytes(std::string_view key) {
    uint64_t w = 0;
    for (size_t i = 0; i < 8; ++i) w = (w << 8) | (i < key.size() ? static_cast<uint8_t>(key[i]) : 0u);
    return w;
}

// The sort of one range on all its levels at once: a quicksort (middle pivot,
// yielding at every step) over the rows' items; the entry array is
// rearranged once, at the end.
class TLevelSorter {
public:
    TLevelSorter(TCVBaseDataClass& list, int32_t first, int32_t last)
        : list_(list), first_(first), rows_(list.CurrentList.get() + first), n_(last - first + 1) {}

    void AddLevel(TSortLevel level, TCVBaseListSortCompare comparer) {
        TLevelPlan& plan = plans_.emplace_back();
        plan.level = level;
        plan.sign = list_.CVSortSettings.ascending_orders[level] ? 1 : -1;
        plan.comparer = comparer;
        plan.kind = list_.SortKeyKind(level);
        if (plan.kind == sk_collated_text) plan.flags = list_.SortKeyCompareFlags(level);
    }
    bool HasLevels() const { return !plans_.empty(); }

    void Run() {
        ComputeKeys();
        if (list_.SortKeepsTiesInPlace())
            std::stable_sort(items_.begin(), items_.end(),
                             [this](const TSortItem& a, const TSortItem& b) { return Compare(a, b) < 0; });
        else
            QuickSort(0, n_ - 1);
        if (list_.SortTiesByWord()) OrderTiesByWord();
        std::vector<TCVBaseListObject*> sorted(static_cast<size_t>(n_));
        for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = rows_[items_[i].pos];
        std::copy(sorted.begin(), sorted.end(), rows_);
        list_.BumpGeneration();
    }

private:
    // Every row is read once, for all its keyed levels.
    void ComputeKeys() {
        items_.assign(static_cast<size_t>(n_), TSortItem{});
        for (TLevelPlan& plan : plans_)
            if (plan.kind == sk_collated_text || plan.kind == sk_ordinal_text) {
                plan.offsets.reserve(static_cast<size_t>(n_) + 1);
                plan.offsets.push_back(0);
            }
        const uint32_t locale = list_.LCID();
        std::vector<uint8_t> scratch(256);
        TSortKey key;
        for (int32_t i = 0; i < n_; ++i) {
            // Rows lie scattered in memory: fetch a few ahead of the one keyed.
            if (i + kPrefetchRows < n_) __builtin_prefetch(rows_[i + kPrefetchRows]);
            TSortItem& item = items_[static_cast<size_t>(i)];
            item.pos = static_cast<uint32_t>(i);
            for (size_t l = 0; l < plans_.size(); ++l) {
                TLevelPlan& plan = plans_[l];
                if (plan.kind == sk_comparer) continue;
                key.number = 0;
                key.text.clear();
                list_.GetSortKey(plan.level, rows_[i], key);
                uint64_t w;
                if (plan.kind == sk_number) {
                    w = OrderedBits(key.number);
                } else {
                    if (plan.kind == sk_collated_text)
                        AppendCollatedKey(locale, plan.flags, key.text, scratch, plan.bytes);
                    else
                        AppendOrdinalKey(key.text, plan.bytes);
                    plan.offsets.push_back(plan.bytes.size());
                    w = FirstBytes(plan.Text(static_cast<uint32_t>(i)));
                }
                item.word[l] = plan.sign > 0 ? w : ~w;
            }
        }
        // Text levels compare by rank from here on.
        for (size_t l = 0; l < plans_.size(); ++l) {
            TLevelPlan& plan = plans_[l];
            if (plan.kind != sk_collated_text && plan.kind != sk_ordinal_text) continue;
            const std::vector<uint32_t> rank = TextRanks(plan, static_cast<uint32_t>(n_));
            for (int32_t i = 0; i < n_; ++i) {
                const uint64_t w = rank[static_cast<size_t>(i)];
                items_[static_cast<size_t>(i)].word[l] = plan.sign > 0 ? w : ~w;
            }
            plan.ranked = true;
            std::string().swap(plan.bytes);
            std::vector<size_t>().swap(plan.offsets);
        }
    }

    // Each run of items that every level finds equal, in the order of the
    // rows' words; rows with equal words keep the order the sort gave them.
    void OrderTiesByWord() {
        const uint32_t locale = list_.LCID();
        const bool unicode = list_.OperatingInUnicode();
        std::vector<uint8_t> scratch(256);
        std::string bytes;
        std::vector<size_t> ends;
        std::vector<uint32_t> order;
        std::vector<TSortItem> run;
        for (int32_t first = 0; first < n_;) {
            int32_t end = first + 1;
            while (end < n_ && Compare(items_[static_cast<size_t>(end - 1)], items_[static_cast<size_t>(end)]) == 0)
                ++end;
            if (end - first > 1) {
                MyYieldProcess();
                const auto size = static_cast<uint32_t>(end - first);
                bytes.clear();
                ends.assign(1, 0);
                for (int32_t i = first; i < end; ++i) {
                    AppendCollatedKey(locale, my_default_sort, rows_[items_[static_cast<size_t>(i)].pos]->MainWordOnly(unicode),
                                      scratch, bytes, true);
                    ends.push_back(bytes.size());
                }
                const auto key = [&](uint32_t k) {
                    return std::string_view(bytes).substr(ends[k], ends[k + 1] - ends[k]);
                };
                order.resize(size);
                for (uint32_t k = 0; k < size; ++k) order[k] = k;
                std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
                run.assign(items_.begin() + first, items_.begin() + end);
                for (uint32_t k = 0; k < size; ++k) items_[static_cast<size_t>(first) + k] = run[order[k]];
            }
            first = end;
        }
    }

    // Two items on every level in turn.
    int32_t Compare(const TSortItem& a, const TSortItem& b) {
        for (size_t l = 0; l < plans_.size(); ++l) {
            if (a.word[l] != b.word[l]) return a.word[l] < b.word[l] ? -1 : 1;
            const TLevelPlan& plan = plans_[l];
            int32_t r;
            switch (plan.kind) {
                case sk_number: continue;
                case sk_collated_text:
                case sk_ordinal_text: {
                    if (plan.ranked) continue;
                    const std::string_view x = plan.Text(a.pos), y = plan.Text(b.pos);
                    if (x.size() <= 8 && y.size() <= 8 && x.size() == y.size()) continue;
                    const int c = x.compare(y);
                    r = (c > 0) - (c < 0);
                    break;
                }
                default:
                    list_.FSortStage = plan.level;
                    list_.compare_ID_with = first_ + static_cast<int32_t>(a.pos);
                    list_.compare_ID_base = first_ + static_cast<int32_t>(b.pos);
                    r = (list_.*plan.comparer)(rows_[a.pos], rows_[b.pos]);
                    break;
            }
            if (r != 0) return r < 0 ? -plan.sign : plan.sign;
        }
        return 0;
    }

    void QuickSort(int32_t lo, int32_t hi) {
        TSortItem* p = items_.data();
        while (lo < hi) {
            MyYieldProcess();
            int32_t i = lo, j = hi;
            const TSortItem pivot = p[lo + (hi - lo) / 2];
            do {
                MyYieldProcess();
                // The bounds guard against a comparer that is not a consistent order.
                while (i < hi && Compare(p[i], pivot) < 0) ++i;
                while (j > lo && Compare(p[j], pivot) > 0) --j;
                if (i <= j) {
                    std::swap(p[i], p[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            const int32_t at = first_ + i;
            if (at % 1024 == 0 && list_.Count() > 0)
                list_.ShowProgressPercent(static_cast<int32_t>(int64_t{at} * 100 / list_.Count()));
            // The smaller part recursively, the larger in this loop: the depth
            // stays logarithmic.
            if (j - lo < hi - i) {
                if (lo < j) QuickSort(lo, j);
                lo = i;
            } else {
                if (i < hi) QuickSort(i, hi);
                hi = j;
            }
        }
    }

    TCVBaseDataClass& list_;
    int32_t first_;
    TCVBaseListObject** rows_;
    int32_t n_;
    std::vector<TLevelPlan> plans_;
    std::vector<TSortItem> items_;
};

// Reverses a zero-terminated string of units in place.
template <class C>
void ReverseUnits(C* s) {
    if (s) std::reverse(s, s + std::char_traits<C>::length(s));
}

}  // namespace

// ---------------------------------------------------------------------------
// The sort

void TCVBaseDataClass::DoASort(int32_t column, int32_t first, int32_t last, bool record_undo) {
    if (ListBusy()) return;
    if (column >= 0) true_current_sort_column = column;
    PrepareSortLevels();
    CVSortSettings.sort_is_alph_ascending = CVSortSettings.main_sort_is_alphabetical && first <= 0 &&
                                            Count() - 1 <= last && CVSortSettings.ascending_orders[main_sort];
    TWorkBaseSortInfoRec rec;
    rec.oldsettings = LastCVSortSettings;
    rec.newsettings = CVSortSettings;
    rec.start = first;
    rec.finish = last;

    {
        TListBusyScope busy(*this);
        fSort_start = first = std::max(first, 0);
        fSort_Finish = last = std::min(last, Count() - 1);
        if (first < last) {
            ListModified.Include(mod_sorting);
            TLevelSorter sorter(*this, first, last);
            const int32_t deepest = DeepestLevel(CVSortSettings);
            for (int32_t level = main_sort; level <= deepest; ++level) {
                // A level on the same column as the level above adds nothing.
                if (level > main_sort && CVSortSettings.true_column_sort_nums[level] ==
                                             CVSortSettings.true_column_sort_nums[level - 1])
                    continue;
                const TCVBaseListSortCompare comparer = LevelComparer(CVSortSettings, level);
                // A level without a comparer ends the levels.
                if (!comparer) break;
                if (last - first > kProgressMessageRows)
                    ShowProgressMessage(Format(u"%s : %d", {LoadResString(GeneralRuntime1Const::CVSort), level + 1}));
                sorter.AddLevel(static_cast<TSortLevel>(level), comparer);
            }
            compare_ID_base = first;
            if (sorter.HasLevels()) sorter.Run();
        }
    }

    LastCVSortSettings = CVSortSettings;
    if (record_undo) UndoList->InsertOne(a_sorting, std::make_unique<TWorkBaseSortInfo>(rec));
    if (column >= 0 && fGridHeadings)
        fGridHeadings->SetMainSortColumn(column, CVSortSettings.ascending_orders[main_sort]);
    SortDone();
}

void TCVBaseDataClass::DoAlphabeticalAscendingSort() {
    EnsureAlphabeticalAscendingSort();
    DoASort(-1, 0, Count() - 1, false);
    SortDone();
}

void TCVBaseDataClass::SortOnCategory(int32_t column) {
    auto is_set_column = [this](int32_t c) { return IsASetColumnColumn(c); };
    int32_t c = -1;
    if (is_set_column(column)) {
        c = column;
    } else if (fGridHeadings) {
        for (int32_t i = 1; i < fGridHeadings->Count(); ++i)
            if (is_set_column(i)) {
                c = i;
                break;
            }
    }
    if (c < 1) return;
    Set1Sort(main_sort, static_cast<int16_t>(std::clamp(HeaderColumnToSortNeeded(main_sort, c), -1, 32767)));
    Set1Sort(second_sort, static_cast<int16_t>(std::clamp(HeaderColumnToSortNeeded(second_sort, c), -1, 32767)));
    DoASort(c, 0, Count() - 1, true);
}

int32_t TCVBaseDataClass::TopIdenticallySorted(int32_t level) {
    if (level < main_sort || level > third_sort) return -1;
    const TCVBaseListSortCompare comparer = LevelComparer(CVSortSettings, level);
    if (!comparer) return -1;
    if (Count() == 0) return -1;
    TCVBaseListObject* top = GetADataEntry(0);
    FSortStage = static_cast<TSortLevel>(level);
    compare_ID_base = 0;
    int32_t i = 1;
    for (; i < Count(); ++i) {
        compare_ID_with = i;
        if ((this->*comparer)(GetADataEntry(i), top) != 0) break;
    }
    return i - 1;
}

// ---------------------------------------------------------------------------
// Sort settings

void TCVBaseDataClass::Set1Sort(TSortLevel level, int16_t column) {
    CVSortSettings.SortLevelsAvailable = level;
    if (level > third_sort) return;
    if (column >= 0) CVSortSettings.true_column_sort_nums[level] = column;
    if (level == main_sort) {
        CVSortSettings.main_sort_is_alphabetical = false;
        for (auto& m : CVSortSettings.mainsorts) m = nullptr;
    }
}

void TCVBaseDataClass::BindSortComparer(TSortLevel level) {
    if (level > third_sort) return;
    const int32_t column = CVSortSettings.true_column_sort_nums[level];
    if (column < 0 || column > 32767) return;
    const TSortSettings kept = CVSortSettings;
    Set1Sort(level, static_cast<int16_t>(column));
    const TCVBaseListSortCompare main = CVSortSettings.mainsorts[level];
    const TCVBaseListSortCompare priv = CVSortSettings.privatesorts[level];
    CVSortSettings = kept;
    CVSortSettings.mainsorts[level] = main;
    CVSortSettings.privatesorts[level] = priv;
}

void TCVBaseDataClass::RebindSortComparers() {
    for (int32_t level = main_sort; level <= third_sort; ++level) {
        CVSortSettings.mainsorts[level] = nullptr;
        CVSortSettings.privatesorts[level] = nullptr;
    }
    const int32_t deepest = DeepestLevel(CVSortSettings);
    for (int32_t level = main_sort; level <= deepest; ++level) BindSortComparer(static_cast<TSortLevel>(level));
}

void TCVBaseDataClass::SetSortAlphabetical(int32_t kind, bool flag) {
    CVSortSettings.knows_whether_alph_ascending = true;
    if (kind == 0)
        CVSortSettings.main_sort_is_alphabetical = flag;
    else if (kind == 1)
        SetAlphabeticalMainSort();
}

void TCVBaseDataClass::SortAlphabeticallyAscending() { SetSortAlphabetical(0, true); }

void TCVBaseDataClass::SetSortSettingsToDefault(bool reset) {
    if (reset) CVSortSettings = TSortSettings{};
}

bool TCVBaseDataClass::GetSortLevelAscending(int32_t level) const {
    return level >= main_sort && level <= third_sort && CVSortSettings.ascending_orders[level];
}

void TCVBaseDataClass::SetSortLevelAscending(int32_t level, bool flag) {
    if (level >= main_sort && level <= third_sort) CVSortSettings.ascending_orders[level] = flag;
}

void TCVBaseDataClass::ToggleASortAscends(int32_t level) { SetSortLevelAscending(level, !GetSortLevelAscending(level)); }
void TCVBaseDataClass::ToggleMainSortAscends() { ToggleASortAscends(main_sort); }
void TCVBaseDataClass::ToggleMainSortAscendsUntilAscending() {
    if (!GetSortLevelAscending(main_sort)) ToggleMainSortAscends();
}

void TCVBaseDataClass::SetCustomSorting(const std::u16string& order) {
    if (!order.empty()) CustomSortStringList = CustomSortPreparedStringlist(order);
}

// ---------------------------------------------------------------------------
// Hooks (base: nothing)

void TCVBaseDataClass::PrepareSortLevels() {}
void TCVBaseDataClass::SortDone() {}
void TCVBaseDataClass::SetAlphabeticalMainSort() {}
void TCVBaseDataClass::EnsureAlphabeticalAscendingSort() {}
void TCVBaseDataClass::SetBase(TCVBaseListObject*, TSortLevel) {}
TSortKeyKind TCVBaseDataClass::SortKeyKind(TSortLevel) { return sk_comparer; }
void TCVBaseDataClass::GetSortKey(TSortLevel, TCVBaseListObject*, TSortKey&) {}
uint32_t TCVBaseDataClass::SortKeyCompareFlags(TSortLevel) { return my_default_sort; }
bool TCVBaseDataClass::SortTiesByWord() { return false; }

bool TCVBaseDataClass::SortKeepsTiesInPlace() { return false; }

// ---------------------------------------------------------------------------
// Comparers and helpers

int32_t TCVBaseDataClass::CompareDispersion(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareSingles(Item->GetDispersion(), Base->GetDispersion());
}

int32_t TCVBaseDataClass::CompareWordLength(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(Item->WordLength(fOperatingInUnicode), Base->WordLength(fOperatingInUnicode));
}

int32_t TCVBaseDataClass::CompareJoinCount(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(Item->JoinCount(), Base->JoinCount());
}

int32_t TCVBaseDataClass::CompareLemmasRelativeEntropy(TCVBaseListObject*, TCVBaseListObject*) {
    const int32_t basis = Patrao != nullptr ? Patrao->GetRelativeEntropyBasis() : 0;
    return CompareSingles(LemmasRelativeEntropy(compare_ID_with, basis),
                          LemmasRelativeEntropy(compare_ID_base, basis));
}

int32_t TCVBaseDataClass::CompareCategoryString(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    auto text = [this](TCVBaseListObject* row) {
        const TStringTrueColumnAndColourRec rec = row->GetCategory(true_current_sort_column);
        return rec.s + IntToStr(rec.background_colour);
    };
    // The base first: an ascending sort puts the last category first and rows
    // without one last.
    return Compare2Strings(text(Base), text(Item));
}

int32_t TCVBaseDataClass::CompareWithBaseString(const std::u16string& s) const {
    return Compare2Strings(s, base_compare_string);
}

int32_t TCVBaseDataClass::CompareBaseStringWith(const std::u16string& s) const {
    return s == base_compare_string ? 0 : Compare2Strings(base_compare_string, s);
}

void TCVBaseDataClass::SetReversedBaseWord(const void* s) {
    deletefunct(fStrings, freverse_word);
    freverse_word = newfunct(fStrings, s);
    if (fOperatingInUnicode)
        ReverseUnits(static_cast<char16_t*>(freverse_word));
    else
        ReverseUnits(static_cast<char*>(freverse_word));
}

int32_t TCVBaseDataClass::CompareReversedWord(const void* s) {
    if (fOperatingInUnicode) {
        std::u16string copy(s ? static_cast<const char16_t*>(s) : u"");
        std::reverse(copy.begin(), copy.end());
        return comparefunct(fLCID, copy.c_str(), freverse_word);
    }
    std::string copy(s ? static_cast<const char*>(s) : "");
    std::reverse(copy.begin(), copy.end());
    return comparefunct(fLCID, copy.c_str(), freverse_word);
}

}  // namespace cv
