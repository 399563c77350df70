// The detailed consistency run: saved word lists compared word by word.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CaseMapping.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/timing_and_requirements.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {

// The fixed-size settings bytes are copied into the typed record. This relies on the record being
// no larger than kDetailedConsistencySettingsSize.
TDetConsistSettings GetTypedDetConsistSettings() {
    uint8_t bytes[kDetailedConsistencySettingsSize];
    GetDetailedConsistencySettings(bytes);
    TDetConsistSettings rec;
    std::memcpy(static_cast<void*>(&rec), bytes, sizeof rec);
    return rec;
}

// This is the reverse of GetTypedDetConsistSettings: the record is copied into a byte buffer of
// the fixed size and stored.
void SetTypedDetConsistSettings(const TDetConsistSettings& rec) {
    uint8_t bytes[kDetailedConsistencySettingsSize];
    std::memcpy(bytes, static_cast<const void*>(&rec), sizeof rec);
    SetDetailedConsistencySettings(bytes);
}

namespace {

// Only the low ten bits of two language codes are compared. 0x0809 and 0x0409 both give 0x009, so
// lists with those codes are read as one language.
constexpr uint32_t kPrimaryLanguageBits = 0x3FF;
// This heading is copied as the model for any text column the standard set lacks.
constexpr int32_t kTotalColumn = 2;
// Text columns start at this index, one per list read, in the order read.
constexpr int32_t kFirstTextColumn = 6;

// The error_code form makes a missing or unreachable path give false instead of throwing.
bool FileExists(const std::u16string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(ToPath(name), ec);
}

std::u16string FileNameOnly(const std::u16string& name) { return FromPath(ToPath(name).filename()); }
std::u16string FileStem(const std::u16string& name) { return FromPath(ToPath(name).stem()); }
// The trailing '/' lets a file name be appended directly. With no folder, the result stays empty.
std::u16string FolderWithSlash(const std::u16string& name) {
    std::u16string folder = FromPath(ToPath(name).parent_path());
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
    return folder;
}

// The lists read so far: their columns' row counts and names.
struct TConsistencyRun {
    int32_t n = 0;           // lists counted
    int32_t list_number = 0; // streams read, from 1
    int32_t read = 0;        // lists taken into the tree
    int64_t total_entries = 0;
    uint32_t language = 0;   // of the first list read
    // rows[i], file_names[i] and short_names[i] all describe column i, the i-th list read.
    std::vector<int32_t> rows;
    std::vector<std::u16string> file_names, short_names;
};

}  // namespace

// Every list named, or held in a named zip, is read into a throwaway holder. Its words go into one
// tree column per list, and the tree then fills the consistency list and its pair relations. Lists
// of another language, or unreadable ones, get no column, and the pairs are then compacted to the
// lists read. Returns false when no list could be read.
bool T_WholeWordlistHolder::MakeDetailedConsistencyList(const std::vector<std::u16string>& names) {
    Global_Busy_Dont_Show_Data = true;
    Global_FailureMessage.clear();
    StartTiming();
    wordlist_settings_rec wl_settings;
    GetWordlistSettings(wl_settings);
    const bool folding = !wl_settings.case_sensitive;

    TDetailedConsistencyList& list = *fDetailedConsistencyList;
    TDetailedConsistencyRelationsList& relations = list.Relations();
    list.dudfiles->Clear();
    panic_mode = panic_no_panic;
    // A new run replaces the rows and pairs of an earlier one.
    list.Clear();
    // The pair relations are cleared as well, so no pair from an earlier run survives.
    relations.Clear();

    TConsistencyRun run;
    // This first pass only counts, with each zip counted by its entry total, so the tree and pairs
    // can be sized before any list is read.
    for (const std::u16string& name : names) {
        if (!FileExists(name)) continue;
        run.n += IsAZipFile(name) ? CountFilesInZipArchive(name) : 1;
    }
    run.n = std::min(run.n, kMaxConsistencyTexts);
    list.DetConsistSettings = GetTypedDetConsistSettings();
    list.DetConsistSettings.BasedOnNFiles = run.n;
    // Every list is read as UTF-16, so the list and the tree work in it.
    list.SetUnicode(true);
    // Pairs are prepared for every counted list. If fewer are read, they are rebuilt after the
    // tree is walked.
    relations.PreparePairs(run.n);

    // Gives a name such as "d:/lists/consistency(3_files)" followed by the day, month, hour and
    // minute. The last zip read sets it, using its own entry count.
    auto suggest = [&](const std::u16string& name, int32_t count) {
        SuggestedFilename = Format(u"%s%s(%d_%s)%s", {FolderWithSlash(name), u"consistency", count, u"files",
                                                      FormatDateTime(u"ddmmhhnn", Now())});
    };

    {
        // The tree lives only in this block and is walked once every stream has been offered to
        // it.
        TDetailedConsistencyTree tree(&list, &relations, run.n);
        auto read_list = [&](TStream& stream, const std::u16string& name) {
            // list_number counts every stream offered, skipped ones too, so overall progress still
            // advances over lists that are dropped.
            ++run.list_number;
            if (panic_mode == panic_stop_asap || panic_mode == panic_stop) return;
            // Once as many lists as were counted are taken, further streams are ignored; this
            // keeps columns within run.n.
            if (run.read >= run.n) return;
            auto holder = std::make_unique<T_WholeWordlistHolder>(lt_word_list, fOnGetCentreOfMainForm,
                                                                  TOnMainListEntriesKnown{}, TOnFileInformation{},
                                                                  Using_Stoplist, Using_Lemmalist, TextTagHandler,
                                                                  TextTranslateTagHandler);
            bool ok = false;
            try {
                stream.SetPosition(0);
                // Each stream is read from its start; a read that fails or throws drops the list
                // without adding it to dudfiles.
                ok = holder->StartReadFromStream(stream) && holder->ReadWholeFromStream(stream);
            } catch (const std::exception&) {
                ok = false;
            }
            if (!ok) return;
            TCVWordList& words = *holder->fWLWords;
            const bool texts_checked = words.StoredListInfo->data.OverSpillData.lemma_texts_checked;
            // Lists stored in another encoding are converted so their words match the Unicode
            // tree.
            if (!words.OperatingInUnicode()) holder->ChangeAllToUnicode();
            const uint32_t language = holder->TextSettings_Language().lcid;
            // The first list read fixes the language. A later list differing in the
            // primary-language bits is noted in dudfiles and gets no column.
            if (run.read > 0 && (language & kPrimaryLanguageBits) != (run.language & kPrimaryLanguageBits)) {
                list.dudfiles->Add(name);
                return;
            }
            if (GlobalProgress) {
                GlobalProgress->ProgressLongMessage(name);
                GlobalProgress->OverallPercent(
                    static_cast<int32_t>(int64_t{run.list_number} * 100 / std::max(run.n, 1)));
            }
            MyYieldProcess();
            // The first list read also supplies the text settings, whose language then drives case
            // folding below.
            if (run.read == 0) {
                run.language = language;
                SetTextSettings(holder->TextSettings());
            }
            const int32_t rows = words.Count();
            run.total_entries += rows;
            // The column is the count of lists read so far, so columns stay dense even when
            // streams in between were skipped.
            const int32_t column = run.read;
            run.rows.push_back(rows);
            run.file_names.push_back(FileNameOnly(name));
            for (int32_t r = 0; r < rows; ++r) {
                // Progress is reported every 1024 rows, so most rows only yield.
                if ((r & 1023) == 0 && GlobalProgress)
                    GlobalProgress->ThisPercent(static_cast<int32_t>(int64_t{r} * 100 / rows));
                MyYieldProcess();
                TWordlistEntry* e = words.Entry(r);
                if (!e) continue;
                std::u16string word = e->EntryStringText(e->data.w);
                if (folding) word = UpperCase(word, ftextsettings.language_info.lcid);
                const int32_t joined = words.JoinedFrequencyTotal(r);
                // The frequency includes the joined rows' totals, so f 10 with joined 5 gives 15.
                // It is capped at INT32_MAX.
                const int64_t freq = int64_t{e->data.f} + joined;
                tree.AddWord(word, column, static_cast<int32_t>(std::min<int64_t>(freq, INT32_MAX)),
                             texts_checked ? e->data.n_files : 0, joined);
            }
            run.short_names.push_back(FileStem(name));
            ++run.read;
            // The rows are cleared before MergeWith, so the merge no longer carries the words
            // already taken into the tree.
            words.Clear();
            MergeWith(holder.get(), name);
        };

        for (size_t k = 0; k < names.size(); ++k) {
            const std::u16string& name = names[k];
            if (k == 0) suggest(name, static_cast<int32_t>(names.size()));
            MyYieldProcess();
            if (!FileExists(name)) continue;
            if (IsAZipFile(name)) {
                try {
                    TZipArchive zip(name, zmRead);
                    std::vector<TZipEntry> entries;
                    // Folder entries are left out. Entries are then ordered by bare file name, and
                    // stable_sort keeps archive order for equal names.
                    for (const TZipEntry& e : zip.Entries())
                        if (!zip.GetSubProperties(e.index).is_directory) entries.push_back(e);
                    suggest(name, static_cast<int32_t>(entries.size()));
                    for (TZipEntry& e : entries) e.name = FileNameOnly(e.name);
                    std::stable_sort(entries.begin(), entries.end(),
                                     [](const TZipEntry& a, const TZipEntry& b) { return a.name < b.name; });
                    for (const TZipEntry& e : entries) {
                        // An entry above the limit, or one that does not hold
                        // what it declares, is unreadable.
                        if (zip.GetSubProperties(e.index).size > max_zip_text_entry_bytes) continue;
                        TMemoryStream m;
                        try {
                            zip.ExtractToStream(e.index, m);
                        } catch (const Exception&) {
                            continue;
                        }
                        // An empty extracted stream is skipped without being offered, so
                        // list_number does not count it.
                        if (m.Size() < 1) continue;
                        read_list(m, e.name);
                    }
                } catch (const Exception&) {
                    // An archive that cannot be opened is skipped.
                }
            } else {
                try {
                    TFileStream f(name, fmOpenRead | fmShareDenyNone);
                    read_list(f, name);
                } catch (const Exception&) {
                    // A list that cannot be opened is skipped.
                }
            }
        }
        tree.Traverse();
    }

    // When nothing was read, the list and relations stay empty from the clearing above.
    if (run.read == 0) {
        Global_Busy_Dont_Show_Data = false;
        return false;
    }
    // Columns and pairs of lists that were counted but not read (another
    // language, unreadable) are dropped: only the lists read are compared.
    if (run.read < run.n) {
        // The matches of pairs among the read columns are saved in (0,1),(0,2),(1,2)… order and
        // refilled in the same order after the pairs are rebuilt. With 3 of 4 lists read, three
        // values move.
        std::vector<int32_t> matches;
        for (int32_t i = 0; i < run.read; ++i)
            for (int32_t j = i + 1; j < run.read; ++j) {
                const TDetailedConsistencyRelationsEntry* e = relations.PairEntry(i, j);
                matches.push_back(e ? e->dcr_data.word_type_matches : 0);
            }
        relations.Clear();
        relations.PreparePairs(run.read);
        size_t k = 0;
        for (int32_t i = 0; i < run.read; ++i)
            for (int32_t j = i + 1; j < run.read; ++j)
                if (TDetailedConsistencyRelationsEntry* e = relations.PairEntry(i, j))
                    e->dcr_data.word_type_matches = matches[k++];
        for (int32_t r = 0; r < list.Count(); ++r)
            if (TDetailedConsistencyEntry* e = list.Entry(r)) e->data.freqs.resize(static_cast<size_t>(run.read));
        list.DetConsistSettings.BasedOnNFiles = run.read;
    }
    relations.CompletePairs(run.rows, run.file_names);
    global_DetailedConsistency_files = run.read;
    // Column totals are reset to one zero per list read before FinalUpdate.
    list.Column_totals.assign(static_cast<size_t>(run.read), 0);
    list.FinalUpdate(run.read);
    // The text columns are headed by the lists' short names; the standard
    // set ends before them, so each gets a heading like the total's.
    TGridHeaderList& headings = *list.GridHeadings();
    headings.LoadStandardSet(lt_detailed_consistency_list);
    // With three lists, columns 6, 7 and 8 get the short names. Any column past the standard set
    // is first added as a copy of the total's heading.
    for (size_t i = 0; i < run.short_names.size(); ++i) {
        const int32_t column = kFirstTextColumn + static_cast<int32_t>(i);
        if (column >= headings.Count()) headings.AddOne(headings.GetAGridHeading(kTotalColumn));
        headings.SetHeadingText(column, run.short_names[i]);
    }
    // This counts the names given, not the lists read or the files inside zips.
    fTotalTextsToProcess = static_cast<int32_t>(names.size());
    MainFile.ListType = lt_detailed_consistency_list;
    TStringList given;
    given.AddStrings(names);
    StartStandardNotes(run.read, u"Detailed Consistency List", Format(u"based on %s", {given.Text()}));
    // The count sums each list's rows, so a word found in several lists counts once per list. It
    // is capped at INT32_MAX.
    WordlistCounts.entries_count = static_cast<int32_t>(std::min<int64_t>(run.total_entries, INT32_MAX));
    if (list.Count() > 1) list.CompleteResort(list.fLCID, 0, list.Count() - 1);
    if (Using_Lemmalist) list.CheckLemmas();
    if (Using_Stoplist) list.CheckStops();
    fStats->SetStopListInfo(list.stoplist_types, list.stoplist_tokens, list.stoplist_wordlengths);
    Global_Busy_Dont_Show_Data = false;
    return true;
}

}  // namespace cv
