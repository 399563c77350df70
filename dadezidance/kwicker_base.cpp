/*
 * Holds the lines of a dadezidance (TDadezidanceEntry rows) and serves them to the grid, finder,
 * sorter and stream code through the lemma-capable base list. Adding and merging keep fFattest_hit
 * at the largest hit_characters among the lines, and merging re-points each incoming line's text
 * and search-word numbers at this holder's own. Removing deletes the line and drops the last-line
 * cache that DadezidData fills. DadezidData feeds NumericalData and can widen a line by re-reading
 * its source text through the holder. fHolder may be nil, and each member that reaches the source
 * texts checks it first. Streams carry the base list and then the colour block, and line
 * percentages are filled in on read when they are missing.
 */
#include "dadezidance/kwicker_base.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <unicode/utf16.h>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/myTagSwapLists.h"
#include "dadezidance/KwickerFilenamesU.h"
#include "dadezidance/kwicker_line_display.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/lists/CVWordList.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/WinGenOk.h"
#include "suite/runtimepack2/Base_headingsu.h"

namespace cv {

// The list is made as kind lt_dadezidance_list with the dadezidance grid, and it owns its line
// display.
TDadezidanceList::TDadezidanceList(TDadezidanceHolderLinks* holder, TCVBaseHolder* patrao, int32_t signature,
                                   bool unicode, uint16_t code_page, uint32_t a_LCID)
    : TCVBaseLemmaMatchCapableList(patrao, EntriesClassOf<TDadezidanceEntry>, signature, unicode, code_page, a_LCID,
                                   lt_dadezidance_list, grid_dadezidance),
      fHolder(holder),
      fLineDisplay(std::make_unique<TKwickerLineDisplay>()) {}

// Init points the numerical-data callback and the word-position finder at this list's own methods.
// It starts with one search word to seek, with one zeroed hit counter for it, and sorts on the
// centre span. LastCVSortSettings is then copied from the fresh defaults, so both start out equal.
void TDadezidanceList::Init() {
    TCVBaseLemmaMatchCapableList::Init();
    ClearHighlightRec();
    last_KwickerEntry = nullptr;
    last_KwickerEntryRec = TKwickerEntryRecHeld{};
    fOnNumericalData = [this](int32_t col, int32_t row) { return NumericalData(col, row); };
    FindWordPosFunct = static_cast<TCVBaseListFindWordPos>(&TDadezidanceList::LineFindWordPos);
    fsearch_words_to_seek = 1;
    sws_found_counter.assign(1, 0);
    fcurrentsort_span = span_Centre;
    SetSortSettingsToDefault(true);
    LastCVSortSettings = CVSortSettings;
}

TDadezidanceList::~TDadezidanceList() = default;

// ---------------------------------------------------------------------------
// Entries

int32_t TDadezidanceList::Add(TCVBaseListObject* row) {
    // fHasTagFileData is only ever set here, never cleared, so a single line with tag positions
    // marks the whole list.
    const int32_t i = TCVBaseLemmaMatchCapableList::Add(row);
    if (auto* line = static_cast<TDadezidanceEntry*>(row)) {
        fFattest_hit = std::max(fFattest_hit, line->fData.base.hit_characters);
        if (line->fData.TagPositions() && line->fData.TagPositions()->Count() > 0)
            fHasTagFileData = true;
    }
    return i;
}

// Remove deletes the line object itself. The slot is set to nil before the delete, so the base
// Remove, which runs even for an out-of-range index, never sees a freed pointer. The cached
// last_KwickerEntry is dropped along with it.
void TDadezidanceList::Remove(int32_t i) {
    if (i >= 0 && i < Count()) {
        TCVBaseListObject* row = GetADataEntry(i);
        if (row) {
            if (row == last_KwickerEntry) last_KwickerEntry = nullptr;
            PutADataEntry(i, nullptr);
            delete row;
        }
    }
    TCVBaseLemmaMatchCapableList::Remove(i);
}

namespace {

// The original number (1-based) of the text now at row r of the list.
int32_t OriginalNumberOfRow(const TKwickerFilenamelist& files, int32_t r) {
    // The table maps a current row to a 0-based original number, and a row past the table's end
    // keeps its own number. For example, with table {5, 0, 3}, r = 2 gives 3 + 1 = 4, and r = 5
    // gives 6.
    const std::vector<int32_t>& table = files.OriginalFilenumbers();
    return (static_cast<size_t>(r) < table.size() ? table[static_cast<size_t>(r)] : r) + 1;
}

}  // namespace

// The list is flagged as edited before anything else, even when the base merge later fails. Each
// incoming line's numbers are rewritten in place in other's rows, and only then does the base
// merge take those rows over.
bool TDadezidanceList::MergeWith(TCVBaseDataClass& other) {
    ListModified.Include(mod_edited);
    TDadezidanceListLinks* from = LinksOf(&other);
    auto* other_list = dynamic_cast<TDadezidanceList*>(&other);
    TKwickerFilenamelist* files = fHolder ? fHolder->SourceTexts() : nullptr;
    for (int32_t i = 0; i < other.Count(); ++i) {
        auto* line = dynamic_cast<TDadezidanceEntry*>(other.GetADataEntry(i));
        if (!line) continue;
        TKwickerEntryRecHeld& b = line->fData.base;
        // The text by name in this list's source texts.
        const int64_t row = static_cast<int64_t>(b.filename_num_original) - 1;
        const bool named = from && row >= 0 && row < from->SourceTextCount();
        const int32_t here =
            named && files ? files->IndexOfAFilename(from->SourceTextName(static_cast<int32_t>(row))) : -1;
        if (here >= 0) {
            b.filename_num_original = OriginalNumberOfRow(*files, here);
        } else {
            // 0 marks a line whose text is not among this holder's source texts, and
            // Dud_CNC_Filenames_found records that at least one line lost its text.
            b.filename_num_original = 0;
            Dud_CNC_Filenames_found = true;
        }
        // The search word by text among this holder's; unchanged when it is
        // not one of them (the holder adds the other's words).
        if (other_list && other_list->fHolder && fHolder && b.sw_number >= 0 &&
            b.sw_number < other_list->fHolder->SearchWordCount()) {
            // When several of this holder's search words are equal, the lowest index wins, because
            // of the break.
            const std::u16string w = other_list->fHolder->SearchWord(b.sw_number);
            for (int32_t k = 0; k < fHolder->SearchWordCount(); ++k)
                if (fHolder->SearchWord(k) == w) {
                    b.sw_number = k;
                    break;
                }
        }
    }
    if (other_list && other_list->Dud_CNC_Filenames_found) Dud_CNC_Filenames_found = true;
    const bool merged = TCVBaseLemmaMatchCapableList::MergeWith(other);
    // Every row is checked here, including the rows taken from other, so fFattest_hit covers the
    // merged list.
    for (int32_t i = 0; i < Count(); ++i)
        if (TCVBaseListObject* row = GetADataEntry(i))
            fFattest_hit = std::max(fFattest_hit, static_cast<TDadezidanceEntry*>(row)->fData.base.hit_characters);
    return merged;
}

// The row must name an existing line, because Line(row) is used without a check. The record is
// copied into rec and also cached as last_KwickerEntryRec. With widen set, the line is re-read
// from its source text over a wider window.
void TDadezidanceList::DadezidData(int32_t row, bool widen, TKwickerEntryRecHeld& rec) {
    TDadezidanceEntry* line = Line(row);
    last_KwickerEntry = line;
    rec = line->fData.base;
    last_KwickerEntryRec = rec;
    // Lines already 5000 or more characters long are never widened.
    if (!widen || rec.conc_line_chars >= 5000) return;
    TKwickerFilenamelist* files = fHolder ? fHolder->SourceTexts() : nullptr;
    const int32_t text = line->SourceTextRow();
    if (!files || text < 0) return;
    TCVFilestatus status = fs_unknown;
    files->GetEntryFileStatus(text, status);
    const std::u16string name = files->GetFilename(text);
    // A text already marked as moved, or one no longer found on disk, is marked fs_moved, and
    // nothing is read from it.
    if (status == fs_moved || GetFileStatusOfAFile(name, false) != fs_exists) {
        files->SetEntryFileStatus(text, fs_moved);
        return;
    }
    TListBusyScope busy(*this);
    files->SetEntryFileStatus(text, fs_exists);
    TOneLineWindow window;
    window.text_row = text;
    // The window is the line's length plus 2000 characters, capped at kMaxCharactersToSaveOnDisk,
    // and it starts half a window before the line's byte position, clamped at 0. For example, 300
    // characters at byte 1000 gives 2300, a start of max(0, 1000 - 1150) = 0, and fAtFileEdge[0]
    // true.
    window.line_chars = std::min(line->fData.base.conc_line_chars + 2000, kMaxCharactersToSaveOnDisk);
    window.known_byte_position = line->fData.base.byte_position;
    window.start_reading_from = std::max<int64_t>(0, window.known_byte_position - window.line_chars / 2);
    window.spare_buffer_size = window.line_chars * 2;
    fAtFileEdge[0] = window.start_reading_from == 0;
    // fAtFileEdge[1] is updated only when the read succeeds; otherwise it keeps its earlier value.
    if (fHolder->ReadOneLine(*line, window))
        fAtFileEdge[1] = window.start_reading_from + window.line_chars >= FileSize(name);
}

// ---------------------------------------------------------------------------
// Finding

int32_t TDadezidanceList::LineFindWordPos(TCVBaseListObject* Item, bool at_start, bool at_end, bool is_number) {
    // A nil item gives 1. The line is upper-cased unless the comparison is case-sensitive, and
    // outside Unicode mode it is converted to the list's code page. The local bytes string keeps s
    // valid for the whole comparison against base_compare_pointer.
    if (!Item) return 1;
    std::u16string text = static_cast<TDadezidanceEntry*>(Item)->LineText();
    if (!comparing_case_sensitively) text = Uppercase(fLCID, text);
    const std::string bytes = fOperatingInUnicode ? std::string() : StringToAnsi(text, static_cast<UINT>(Codepage));
    const void* s = fOperatingInUnicode ? static_cast<const void*>(text.c_str()) : bytes.c_str();
    return ComparePosFunct(fLCID, s, base_compare_pointer, at_start, at_end, is_number);
}

int32_t TDadezidanceList::Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end,
                                       bool is_number, int32_t from_row) {
    // The pointer is reset before each search, so the base search uses this list's line finder
    // even if the pointer was replaced after Init.
    FindWordPosFunct = static_cast<TCVBaseListFindWordPos>(&TDadezidanceList::LineFindWordPos);
    return TCVBaseLemmaMatchCapableList::Find_PosWord(word, case_sensitive, at_start, at_end, is_number, from_row);
}

int32_t TDadezidanceList::CompareWholeLineWithBase(TCVBaseListObject* Item) {
    const void* line = static_cast<TDadezidanceEntry*>(Item)->fData.WholeLine();
    // A nil on either side decides the result without comparing text: 0 when both are nil, -1 when
    // only the line is nil, and 1 when only the base is nil.
    if (!line || !base_compare_pointer) return (line != nullptr) - (base_compare_pointer != nullptr);
    return comparefunct(fLCID, line, base_compare_pointer);
}

int32_t TDadezidanceList::Find_Word(const void* word) {
    // Find_Word compares whole lines, not single words, with the sought text.
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TDadezidanceList::CompareWholeLineWithBase);
    return TCVBaseLemmaMatchCapableList::Find_Word(word);
}

// ---------------------------------------------------------------------------
// Columns and text

double TDadezidanceList::UnitPosition(const TKwickerEntryRecHeld& b, text_stats_type k, bool& as_percent) {
    // A position is shown as a percentage only when the setting asks for it and out_of is at least
    // 1. For example, position 3 out of 12 gives 25.
    const int32_t out_of = b.extras.out_of[k];
    as_percent = out_of >= 1 && Settings().show_percents_not_raw_numbers;
    const int32_t position = b.extras.position[k];
    return as_percent ? static_cast<double>(position) * 100.0 / out_of : position;
}

// NumericalData goes through DadezidData, so each call also refreshes the last-line cache.
// ShowNumColsasPercent is cleared first and set again only by the percentage cases. Any column not
// handled below gives 1.
float TDadezidanceList::NumericalData(int32_t col, int32_t row) {
    TKwickerEntryRecHeld b;
    DadezidData(row, false, b);
    ShowNumColsasPercent = false;
    if (col == 0) return static_cast<float>(row + 1);
    if (col == 4) return static_cast<float>(b.word_num);
    // Columns 5 to 12 come in pairs, a count and then a position, for four statistics starting at
    // sentence_stats. For example, column 8 gives (8 - 5) / 2 = 1, so sentence_stats + 1, and
    // since (8 - 5) % 2 = 1 it returns the position. A line with no extra data gives -1.
    if (col >= 5 && col <= 12) {
        if (b.ExtraKwickerEntryDatNum == 0) return -1;
        const auto k = static_cast<text_stats_type>(sentence_stats + (col - 5) / 2);
        if ((col - 5) % 2 == 0) return static_cast<float>(b.extras.number[k]);
        bool as_percent = false;
        const double v = UnitPosition(b, k, as_percent);
        if (as_percent) ShowNumColsasPercent = true;
        return static_cast<float>(v);
    }
    if (col == 15) {
        ShowNumColsasPercent = true;
        return b.percent_of_file;
    }
    // Columns after 15 are computed columns, numbered from the end of the standard heading table.
    if (col > 15) return static_cast<float>(GetParsedValue(col - static_cast<int32_t>(StandardHeadingTable(fList_type).size()), row));
    return 1;
}

std::u16string TDadezidanceList::ALineAsTextOnly(const std::u16string& line) {
    // A negative character limit counts as 0. For example, a limit of 80 on a 120-unit line keeps
    // 80 units, or 79 when units 79 and 80 form a pair.
    size_t n = std::min(line.size(), static_cast<size_t>(std::max(0, GetConcCharactersForTextOnly())));
    // A surrogate pair the cut would split is left out whole.
    if (n > 0 && n < line.size() && U16_IS_LEAD(line[n - 1]) && U16_IS_TRAIL(line[n])) --n;
    return line.substr(0, n);
}

int32_t TDadezidanceList::SaveAsCharacters() { return GetConcCharactersForTextOnly(); }

std::u16string TDadezidanceList::AsListText(const void* word, bool wide) const { return WordAsWide(word, wide); }

// Progress is reported first. Each live line whose centre hit span equals the stop word, ignoring
// case, is marked deleted and counted in stoplist_tokens. An empty stop word changes nothing.
void TDadezidanceList::StopWordFound(const void* word, bool wide, bool, int32_t position, int32_t total) {
    ReportPosition(position, total);
    const std::u16string stop = AsListText(word, wide);
    if (stop.empty()) return;
    for (int32_t i = 0; i < Count(); ++i) {
        TDadezidanceEntry* line = Line(i);
        if (!line || line->IsDeleted()) continue;
        const TSortInfoRec c = FixedSortPosition(line->fData.base, span_Centre);
        const int32_t from = line->fData.base.midpoint + c.start_position;
        const std::u16string centre =
            c.coll_length > 0 && from >= 0 ? line->TextBetween(from, from + c.coll_length) : std::u16string();
        if (CompareStringW(fLCID, NORM_IGNORECASE, centre.data(), static_cast<int32_t>(centre.size()), stop.data(),
                           static_cast<int32_t>(stop.size())) != CSTR_EQUAL)
            continue;
        ++stoplist_tokens;
        SetEntryDeleted(i, true);
    }
}

void TDadezidanceList::ChangeTagColours(const TextTagRec* tags, int32_t tag_count) {
    for (int32_t i = 0; i < Count(); ++i)
        if (TDadezidanceEntry* line = Line(i); line && line->fData.TagPositions())
            line->fData.TagPositions()->ChangeColoursTo(tags, tag_count);
}

bool TDadezidanceList::AnyUnknownAverageWordFrequency() {
    for (int32_t i = 0; i < Count(); ++i)
        if (TDadezidanceEntry* line = Line(i);
            line && !line->fData.ContextWords() && !line->fData.lists_on_demand)
            return true;
    return false;
}

bool TDadezidanceList::SearchWordLimitReached(int32_t n) const {
    // The limit is the number of search words times n. For example, 3 search words with n = 100
    // stop the list at 300 lines.
    return Count() >= std::llround(static_cast<double>(fsearch_words_to_seek) * n);
}

void TDadezidanceList::RebuildFilenameFilenumbersFromConcLines(TKwickerFilenamelist& files) {
    // Once the original numbers are known, nothing is done. Otherwise SetOriginalFilenumber is
    // called with the 0-based row of each in-range text that some line refers to.
    if (files.OriginalFilenumbersKnown) return;
    for (int32_t i = 0; i < Count(); ++i) {
        TDadezidanceEntry* line = Line(i);
        if (!line) continue;
        const int64_t row = static_cast<int64_t>(line->fData.base.filename_num_original) - 1;
        if (row >= 0 && row < files.Count()) files.SetOriginalFilenumber(static_cast<int32_t>(row));
    }
}

// ---------------------------------------------------------------------------
// Stream

bool TDadezidanceList::SaveToStream(TStream& stream) {
    // The stored version is raised to at least kDadezidanceListMinVersion and is never lowered.
    // The colour block follows the base data, and ReadFromStream expects it in that same place.
    SetVersionNumber(std::max(VersionNumber(), kDadezidanceListMinVersion));
    if (!TCVBaseLemmaMatchCapableList::SaveToStream(stream)) return false;
    try {
        stream.WriteBuffer(fSpare_colours.data(), static_cast<int64_t>(fSpare_colours.size()));
    } catch (...) {
        // A failure while writing the colour block is reported through LastStreamError and a false
        // result.
        LastStreamError = MessageOfCurrentException();
        return false;
    }
    return true;
}

bool TDadezidanceList::ReadFromStream(TStream& stream) {
    // The flag is cleared first, so after the read it reflects only this stream's lines.
    Dud_CNC_Filenames_found = false;
    if (!TCVBaseLemmaMatchCapableList::ReadFromStream(stream)) return false;
    // A stream that ends right after the lines fails with this message and is not read further.
    if (stream.BytesLeft() < static_cast<int64_t>(fSpare_colours.size())) {
        LastStreamError = u"dadezidance list: no colours after the lines";
        return false;
    }
    stream.ReadBuffer(fSpare_colours.data(), static_cast<int64_t>(fSpare_colours.size()));
    if (Count() == 0) return true;
    TKwickerFilenamelist* files = fHolder ? fHolder->SourceTexts() : nullptr;
    // The first line's has_percent decides for every line. Each percentage is the word number over
    // the text's words; for example, word 50 of 2000 gives 2.5. A text of no words gives 0.01, and
    // an unknown text gives 0.01 and also sets Dud_CNC_Filenames_found.
    if (!Line(0)->fData.base.has_percent) {
        for (int32_t i = 0; i < Count(); ++i) {
            TKwickerEntryRecHeld& b = Line(i)->fData.base;
            const int64_t row = static_cast<int64_t>(b.filename_num_original) - 1;
            int32_t words = 0;
            if (files && row >= 0 && row < files->Count())
                words = files->GetFileData(static_cast<int32_t>(row)).base.words_in_source_file;
            else
                Dud_CNC_Filenames_found = true;
            b.percent_of_file = words < 1 ? 0.01f : static_cast<float>(b.word_num * 100.0 / words);
            b.has_percent = true;
        }
    }
    if (files) {
        RebuildFilenameFilenumbersFromConcLines(*files);
        files->EnsureOrderTableAllocated();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Links

int32_t TDadezidanceList::SourceTextCount() {
    TKwickerFilenamelist* files = fHolder ? fHolder->SourceTexts() : nullptr;
    return files ? files->Count() : 0;
}

std::u16string TDadezidanceList::SourceTextName(int32_t row) {
    TKwickerFilenamelist* files = fHolder ? fHolder->SourceTexts() : nullptr;
    return files ? files->GetFilename(row) : std::u16string();
}

int32_t TDadezidanceList::SourceTextOrderedIndex(int32_t filename_num_original) {
    TKwickerFilenamelist* files = fHolder ? fHolder->SourceTexts() : nullptr;
    if (!files || filename_num_original < 1) return -1;
    // The 1-based original number is turned into a 0-based row before the lookup, and numbers
    // below 1 give -1.
    return files->OrderedIndex(filename_num_original - 1);
}

// Without a holder, these give false, nil and false.
bool TDadezidanceList::AtLeastOneTextFileInPlace() { return fHolder && fHolder->AtLeastOneTextFileInPlace(); }
TCVWordList* TDadezidanceList::ReferenceWordList() { return fHolder ? fHolder->ReferenceWordList() : nullptr; }
bool TDadezidanceList::UsingLemmalist() { return fHolder && fHolder->UsingLemmalist(); }

// ---------------------------------------------------------------------------
// Unit comparisons

namespace {
// A nil text counts as empty. The two-zero-byte literal makes the first unit zero for both char
// and char16_t. Units compare as unsigned values, so a char above 127 sorts after ASCII. The
// result is -1, 0 or 1, and a prefix sorts first: "ab" against "abc" compares 0 with 'c' and gives
// -1.
template <class C>
int32_t CompareUnits(const C* a, const C* b) {
    using U = std::make_unsigned_t<C>;
    if (!a) a = reinterpret_cast<const C*>("\0\0");
    if (!b) b = reinterpret_cast<const C*>("\0\0");
    while (*a && *a == *b) ++a, ++b;
    const U x = static_cast<U>(*a), y = static_cast<U>(*b);
    return (x > y) - (x < y);
}
}  // namespace

// unicode selects 16-bit units; otherwise the texts are compared as single bytes.
int32_t CompareTextsByCode(const void* a, const void* b, bool unicode) {
    return unicode ? CompareUnits(static_cast<const char16_t*>(a), static_cast<const char16_t*>(b))
                   : CompareUnits(static_cast<const char*>(a), static_cast<const char*>(b));
}

// Larger values sort first: a = 5 and b = 3 gives 0 - 1 = -1. MyYieldProcess is called on every
// comparison.
int32_t CompareFrequenciesLargerFirst(int64_t a, int64_t b) {
    MyYieldProcess();
    return (a < b) - (a > b);
}

}  // namespace cv
