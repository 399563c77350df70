// The word list: merging, import, word-cloud data, lemma text and the row
// operations of the word-list menus.
#include <algorithm>

#include "corpus/input/corv_minimal_progress.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/records/wordlist_records.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

namespace {

// Restores the global comparison flags however the scope is left.
class TDefaultSortKeeper {
public:
    // Captures the current value of my_default_sort so that the destructor writes it back however
    // the scope is left, including by an exception. Copying is deleted, so each saved value is
    // restored exactly once.
    TDefaultSortKeeper() : kept_(my_default_sort) {}
    ~TDefaultSortKeeper() { my_default_sort = kept_; }
    TDefaultSortKeeper(const TDefaultSortKeeper&) = delete;
    TDefaultSortKeeper& operator=(const TDefaultSortKeeper&) = delete;

private:
    uint32_t kept_;
};

// The flag value MergeWith stores in my_default_sort while the word-list settings are not case
// sensitive; the keeper puts the old value back afterwards.
constexpr uint32_t kIgnoreCase = 1;

}  // namespace

// ---------------------------------------------------------------------------
// Merging

void TCVWordList::TakeRowFrom(TCVWordList& other, TWordlistEntry* row) {
    // The row's slot in the other list is set to null rather than removed, so the other list's
    // indexes stay valid while MergeWith is still walking it. other->Pack() closes these gaps at
    // the end. The row is then reparented to this list and appended here.
    const int32_t at = other.IndexOf(row);
    if (at >= 0) other.CurrentList[static_cast<size_t>(at)] = nullptr;
    row->SetParentAs(this);
    Add(row);
}

// Handles the joined forms of one head from other. n is the row count of this list before merging
// began, passed to Find_Word. With a null target the head moved here whole; a form whose word
// matches a row here adds its counts there, and any other form moves here as a row. With a target
// the head matched a row here; a form whose text equals a form in target adds its counts to it,
// and any other form moves and joins target.
void TCVWordList::MergeJoined(TCVWordList& other, TJoinlist* source, TJoinlist* target, int32_t n) {
    // A head with no joinlist has no forms to carry.
    if (!source) return;
    for (int32_t i = 0; i < source->Count(); ++i) {
        MyYieldProcess();
        auto* form = static_cast<TWordlistEntry*>(source->Item(i));
        if (!form) continue;
        // Forms are matched on word, prefix or tag, and suffix together.
        const int32_t found = Find_Word(OrEmptyString(form->data.w), OrEmptyString(form->data.prefix_or_tag), n,
                                        OrEmptyString(form->data.suffix));
        if (found >= 0) {
            Entry(found)->data.f += form->data.f;
            Entry(found)->data.n_files += form->data.n_files;
            // The form stays with the other list; a head that moves here no
            // longer names it.
            if (!target) source->Put(i, nullptr);
            continue;
        }
        if (!target) {
            // A form that moves without its head loses its joined-elsewhere mark, because
            // MergeWith skips rows that carry that mark.
            if (form->privateobj) form->privateobj->SetJoinedElsewhere(false);
            TakeRowFrom(other, form);
            source->Put(i, nullptr);
            continue;
        }
        TWordlistEntry* same = nullptr;
        // Only the main word text is compared against target, by a linear scan; prefix and suffix
        // play no part here.
        const std::u16string w = form->EntryStringText(form->data.w);
        for (int32_t j = 0; j < target->Count() && !same; ++j) {
            auto* t = static_cast<TWordlistEntry*>(target->Item(j));
            if (t && t->EntryStringText(t->data.w) == w) same = t;
        }
        if (same) {
            same->data.f += form->data.f;
            same->data.n_files += form->data.n_files;
        } else {
            // Joined rows are rows of the array marked joined elsewhere.
            TakeRowFrom(other, form);
            target->Add(form);
            source->Put(i, nullptr);
        }
    }
    // Pack removes the null slots put into source for forms that moved or were dropped.
    source->Pack();
}

// Returns false with no change when other is not a word list or is this same list. Otherwise the
// merge runs whatever DonePreMergeChecks returns, and that value is the result. Example: "cat"
// with f 3 in other and f 5 here ends as one row with f 8.
bool TCVWordList::MergeWith(TCVBaseDataClass& other_base) {
    auto* other = dynamic_cast<TCVWordList*>(&other_base);
    if (!other || other == this) return false;
    // Restores my_default_sort on every return, including after the case-insensitive switch below.
    TDefaultSortKeeper keep_flags;
    wordlist_settings_rec settings;
    GetWordlistSettings(settings);
    if (!settings.case_sensitive) my_default_sort = kIgnoreCase;
    // Both lists are put into alphabetical grid order before rows are read by index and looked up;
    // neither is switched back.
    BaseGridKind = grid_alph_order;
    other->BaseGridKind = grid_alph_order;
    const bool result = DonePreMergeChecks(*other);
    EntryStrings().KeepStringsOf(other->EntryStrings());
    // Snapshot of the row count before any row is appended; it is passed to every lookup.
    const int32_t n = fCount;
    for (int32_t i = 0; i < other->Count(); ++i) {
        MyYieldProcess();
        auto* row = static_cast<TWordlistEntry*>(other->GetADataEntry(i));
        // A joined form comes with its head.
        if (!row || row->JoinedElsewhere()) continue;
        const int32_t found = Find_Word(OrEmptyString(row->data.w), OrEmptyString(row->data.prefix_or_tag), n,
                                        OrEmptyString(row->data.suffix));
        if (found >= 0) {
            TWordlistEntry* into = Entry(found);
            into->data.f += row->data.f;
            into->data.n_files += row->data.n_files;
            // The matched row gets a joinlist if it had none, so the incoming forms have somewhere
            // to land.
            TPrivateObj& priv = into->EnsurePrivateObjExists();
            MergeJoined(*other, row->OwnJoinlist(), &priv.joinlist, n);
        } else {
            TakeRowFrom(*other, row);
            MergeJoined(*other, row->OwnJoinlist(), nullptr, n);
        }
    }
    // Packing closes the slots nulled by TakeRowFrom. The other list's frequency order is cleared
    // because it names row positions that have since shifted.
    other->Pack();
    other->fFreqNums.clear();
    DoAlphabeticalAscendingSort();
    return result;
}

// ---------------------------------------------------------------------------
// Import

int32_t TCVWordList::ImportDataFromStringList(TStrings& lines) { return ImportDataFromStringList(lines, 0); }

// Clears the list and rebuilds it from lines, one word per line, with the frequency taken from
// each line's attached object. Lines shorter than the minimum length are skipped. Longer lines are
// cut to the maximum and end in '+': with a maximum of 5, "internet" becomes "inte+". Returns the
// resulting row count.
int32_t TCVWordList::ImportDataFromStringList(TStrings& lines, int32_t total) {
    Clear();
    fFreqNums.clear();
    SetUnicode(true);
    wordlist_settings_rec settings;
    GetWordlistSettings(settings);
    const int32_t minimum = settings.minimumWordLength;
    const int32_t maximum = settings.maximumWordLength;  // 0: no maximum
    // Statistics are updated only when a holder supplies overall stats.
    TOne_text_stats_rec* stats = HolderLink ? HolderLink->OverallStats() : nullptr;
    text_stats_rec* wstats = stats ? &stats->base.text_info[word_stats] : nullptr;
    double length_sum = wstats ? wstats->mean : 0;
    int64_t sum = 0;
    const int32_t count = lines.Count();
    for (int32_t i = 0; i < count; ++i) {
        MyYieldProcess();
        // Reports every 256 lines, as a percentage that counts down. With 1000 lines and i = 512
        // it shows 48.
        if (i % 256 == 0 && count > 0) ShowProgressPercent(static_cast<int32_t>(int64_t{count - i} * 100 / count));
        std::u16string line = lines.Get(i);
        if (static_cast<int32_t>(line.size()) < minimum) continue;
        if (maximum > 0 && static_cast<int32_t>(line.size()) > maximum) {
            line.resize(static_cast<size_t>(maximum));
            line.back() = u'+';
        }
        const auto f = static_cast<int32_t>(lines.ObjectAsInt(i));
        AddWord(line, f);
        const auto len = static_cast<int32_t>(line.size());
        if (stats) {
            // Only lengths up to 50 are tallied in word_lengths; every kept line still counts
            // toward n and length_sum.
            if (len <= 50) stats->base.word_lengths[len] += f;
            ++wstats->n;
            length_sum += len;
        }
        sum += f;
    }
    // A non-zero total passed in replaces the summed frequencies as the divisor.
    if (total != 0) sum = total;
    if (wstats) wstats->mean = static_cast<float>(length_sum);
    // With no rows or a zero frequency sum, the notes, lemma and stop checks and the final sort
    // are all skipped.
    if (sum != 0 && fCount != 0) {
        if (stats) {
            wstats->mean = static_cast<float>(length_sum / static_cast<double>(sum));
            wstats->n = fCount;
            stats->base.entries = fCount;
            stats->filename = u"imported";
        }
        if (HolderLink) {
            HolderLink->CompleteDerivedStats();
            if (HolderLink->UsingStoplist()) CheckStops();
            if (HolderLink->UsingLemmalist()) CheckLemmas(true);
            HolderLink->AddNote(Format(u"%s imported by %s", {std::u16string(u"Word list"), Registry_Current_User()}) +
                                u" " + DateTimeToStr(Now()));
            HolderLink->AddNote(Format(u"Language used : %s", {TextSettingsLanguageName()}));
        }
        SetSortSettingsToDefault(true);
        CVSortSettings.main_sort_is_alphabetical = true;
        // Sorts every row, from 0 to fCount - 1, alphabetically.
        DoASort(-1, 0, fCount - 1, false);
    }
    return fCount;
}

// Runs the base lemma matching. Only when asked does it then add each head's joined-form frequency
// total to the head, call Zap and recompute the frequency order, in that order.
void TCVWordList::CheckLemmas(bool adjusting_frequencies_and_zapping) {
    TCVBaseLemmaMatchCapableList::CheckLemmas();
    if (!adjusting_frequencies_and_zapping) return;
    for (int32_t i = 0; i < fCount; ++i)
        if (CurrentList[static_cast<size_t>(i)] && Entry(i)->HasJoined()) Entry(i)->data.f += JoinedFrequencyTotal(i);
    Zap();
    ComputeFrequencyOrder();
}

// ---------------------------------------------------------------------------
// Word-cloud data

TWordCloudDatum TCVWordList::GetNextCloudDatum() {
    TWordCloudDatum datum;
    // The cursor advances on every call, even when it is out of range; such calls return a default
    // datum. In frequency-order grids the cursor is mapped through ResolvedRow, and a negative
    // result falls back to the raw row. number is the 1-based cursor position.
    int32_t row = cloudData.nextWordCloudNum;
    if (row >= 0 && row < fCount) {
        if (BaseGridKind == grid_freq_order) {
            const int32_t r = ResolvedRow(row);
            if (r >= 0) row = r;
        }
        TWordlistEntry* e = Entry(row);
        datum.word = e->EntryStringText(e->data.w);
        datum.value = e->data.f;
        datum.number = cloudData.nextWordCloudNum + 1;
    }
    ++cloudData.nextWordCloudNum;
    return datum;
}

// ---------------------------------------------------------------------------
// Lemma text, clusters, equal words, tags

std::unique_ptr<TStringList> JoinedFormsLemmaList(TCVBaseLemmaMatchCapableList& list) {
    // The qualified call reaches the base version directly. An unqualified virtual call would come
    // back to TCVWordList::LemmaListFromThisList and recurse.
    std::unique_ptr<TStringList> out = list.TCVBaseLemmaMatchCapableList::LemmaListFromThisList();
    if (!out) out = std::make_unique<TStringList>();
    const grid_alternatives kept = list.BaseGridKind;
    // Alphabetical order is set while rows are read by index, and the caller's grid kind is put
    // back afterwards.
    list.BaseGridKind = grid_alph_order;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TCVBaseListObject* e = list.GetADataEntry(i);
        if (!e || !e->HasJoined()) continue;
        // Each head with joined forms yields one line such as "go -> goes,went". A null form
        // leaves an empty place between commas.
        std::u16string line = e->MainWordOnly(list.fOperatingInUnicode) + u" -> ";
        const TJoinlist& joined = *e->OwnJoinlist();
        for (int32_t j = 0; j < joined.Count(); ++j) {
            if (j > 0) line += u",";
            if (TCVBaseListObject* form = joined.Item(j)) line += form->MainWordOnly(list.fOperatingInUnicode);
        }
        out->Add(line);
    }
    list.BaseGridKind = kept;
    return out;
}

std::unique_ptr<TStringList> TCVWordList::LemmaListFromThisList() { return JoinedFormsLemmaList(*this); }

// Compares every pair of rows, each word followed by a space, and joins a pair when one text
// contains the other. "cat " is found in "the cat " and "bobcat ", but not in "category ". With
// small_to_large the row with the containing, longer text is the first argument to Join; otherwise
// the shorter one is. The loop stops early once panic_mode reaches panic_stop_asap.
void TCVWordList::JoinClusters(bool small_to_large) {
    for (int32_t i = 0; i < fCount; ++i) {
        if (panic_mode >= panic_stop_asap) break;
        MyYieldProcess();
        const std::u16string a = Entry(i)->EntryStringText(Entry(i)->data.w) + u" ";
        if (i % 64 == 0) ShowProgressMessage(a);
        // An empty word becomes just " ", which would be found in every other text, so it is
        // skipped.
        if (a == u" ") continue;
        for (int32_t j = i + 1; j < fCount; ++j) {
            if (j % 4096 == 0) MyYieldProcess();
            const std::u16string b = Entry(j)->EntryStringText(Entry(j)->data.w) + u" ";
            if (b.find(a) != std::u16string::npos) {
                if (small_to_large)
                    Join(j, i, false);
                else
                    Join(i, j, false);
            } else if (a.find(b) != std::u16string::npos) {
                if (small_to_large)
                    Join(i, j, false);
                else
                    Join(j, i, false);
            }
        }
    }
}

// Only neighbouring rows are compared, so equal words are reported only when they are adjacent, as
// after an alphabetical sort. In each record, int1 is the row with the lower or equal frequency
// and int2 the other. With f 4 and 9, int1 is the 4 row; on a tie the earlier row becomes int1.
std::vector<T2StringsAnd2IntegersRec> TCVWordList::CheckForEqualStrings() {
    std::vector<T2StringsAnd2IntegersRec> out;
    for (int32_t i = 1; i < fCount; ++i) {
        TWordlistEntry* a = Entry(i - 1);
        TWordlistEntry* b = Entry(i);
        if (comparefunct(fLCID, OrEmptyString(a->data.w), OrEmptyString(b->data.w)) != 0) continue;
        T2StringsAnd2IntegersRec rec;
        const bool a_lower = a->data.f <= b->data.f;
        rec.int1 = a_lower ? i - 1 : i;
        rec.int2 = a_lower ? i : i - 1;
        rec.s1 = Entry(rec.int1)->EntryStringText(Entry(rec.int1)->data.w);
        rec.s2 = Entry(rec.int2)->EntryStringText(Entry(rec.int2)->data.w);
        out.push_back(rec);
    }
    return out;
}

// Marks int1 deleted and adds its frequency to int2, so the lower-frequency row from
// CheckForEqualStrings folds into the higher one. An index out of range leaves the list untouched.
void TCVWordList::MergeEqualWords(const T2StringsAnd2IntegersRec& rec) {
    if (rec.int1 < 0 || rec.int1 >= fCount || rec.int2 < 0 || rec.int2 >= fCount) return;
    ListModified.Include(mod_edited);
    SetEntryDeleted(rec.int1, true);
    Entry(rec.int2)->data.f += Entry(rec.int1)->data.f;
}

void TCVWordList::AddASpaceToWordNumber(int32_t row) {
    if (row < 0 || row >= fCount) return;
    TWordlistEntry* e = Entry(row);
    // Appends U+200B, the zero-width space, which changes the stored text without any visible
    // change.
    e->ReplaceEntryString(e->data.w, e->EntryStringText(e->data.w) + u"\u200B");
}

// Sets the deletion flag of every row, not only of tagged ones. A row counts as tagged when its
// text contains both '<' and '>', in any order. When deleting_marked_words is true, tagged rows
// are deleted and all others undeleted; when false, the reverse.
void TCVWordList::DeleteAllTaggedWords(bool deleting_marked_words) {
    for (int32_t i = 0; i < fCount; ++i) {
        const std::u16string s = Entry(i)->MainWordPlusPrefixAndSuffix(fOperatingInUnicode);
        const bool tagged = s.find(u'<') != std::u16string::npos && s.find(u'>') != std::u16string::npos;
        SetEntryDeleted(i, tagged ? deleting_marked_words : !deleting_marked_words);
    }
}

}  // namespace cv
