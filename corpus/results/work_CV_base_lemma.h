// Unit work_CV_base_lemma: the lemma-, match- and stop-capable list, the
// layer between the result-list base and the tools' lists. It joins the forms of a lemma under their headword, marks,
// deletes or undeletes the rows a match list or match template selects,
// deletes and zaps the words of a stop list (all three lists held by the
// lemmatiser for the running tool), marks duplicate rows and reports list
// progress through GlobalProgress.
//
// Words handed over by the lemmatiser are UTF-16, or 8-bit text in the list's
// own Codepage when its callback says so; look-ups convert them to the list's
// mode through that code page, never the process default. Each run sorts the
// list alphabetically first, so every look-up is a halving search.
//
// Its saved form (work_CV_base_stream.cpp) is the layer every saved list has
// after the base layer: the sort settings (104 bytes, comparer places zero),
// the Unicode flag, one reserved byte and the rows, each with its private data
// and the rows joined under it. Joined rows that a read creates live only in
// their head's join list; the list owns them and the head names them in
// TPrivateObj::join_rows_created_in_load.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>

#include "corpus/results/work_CV_base.h"
#include "runtime/records/wdef_utils.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

class TSearchWordItems;
struct TLemmaFormAndHeadword;

// Words of each length 0 to 50.
using TStatsWordLengths = std::array<int32_t, 51>;

class TCVBaseLemmaMatchCapableList : public TCVBaseDataClass {
public:
    // The base's argument order, and the order of the tools' lists.
    using TCVBaseDataClass::TCVBaseDataClass;
    TCVBaseLemmaMatchCapableList(TCVBaseHolder* holder, TCVBaseListObjectClass entries_class, int32_t signature,
                                 bool unicode, uint16_t code_page, uint32_t a_LCID, list_type a_list_type,
                                 grid_alternatives grid_kind);
    ~TCVBaseLemmaMatchCapableList() override;

    // ---- fields ----
    match_basis_type fmatch_basis = file_based;
    Tmatch_action fmatch_action = match_now;
    int32_t fmatch_words_found = 0;
    // Headwords met while joining lemmas that are not rows, each with the
    // indexes of its forms' rows.
    std::unique_ptr<TStringlistWithIntegerList> TempLemmaAddList = std::make_unique<TStringlistWithIntegerList>();
    bool typed_search = false;
    float raw_out_of = 0;
    double base_compare_textDate = 0;
    int32_t grid_number = 0;
    int32_t parse_compute_sort_column = 0;
    // The row being read or written, for row classes that consult the list
    // while they stream.
    int32_t current_entry_loading = 0;
    int32_t current_entry_saving = 0;
    int32_t stoplist_types = 0;
    int32_t stoplist_tokens = 0;
    TStatsWordLengths stoplist_wordlengths{};

    // ---- overrides ----
    // ThisPercent of GlobalProgress; true.
    bool ShowProgressPercent(int32_t percent) override;
    void ShowProgressMessage(const std::u16string& text) override;
    // Progress 0, then the base sort.
    void DoASort(int32_t column, int32_t first, int32_t last, bool record_undo) override;
    // Base layer, then the lemma layer. Writing skips rows marked
    // not_for_saving and patches the stored row count in place (the stream
    // must then be seekable). Reading checks every count against the bytes
    // left before it makes rows; a row that fails to read is dropped whole
    // (with the rows joined under it), the rows before it stay, and the
    // answer is false. ListModified is empty afterwards.
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;

    // ---- operations added ----
    // One word of a stop-list traversal: the row found (case ignored) is
    // counted and marked deleted. word is UTF-16 when wide, else 8-bit in
    // the list's Codepage.
    virtual void StopWordFound(const void* word, bool wide, bool affixes, int32_t position, int32_t total);
    // Joins the forms of the loaded lemma lists under their headwords; a
    // headword that is no row becomes a new row.
    virtual void CheckLemmas();
    virtual bool FilesStillExisting();
    // The list's joins as a lemma list (the caller owns it); base: empty.
    virtual std::unique_ptr<TStringList> LemmaListFromThisList();
    // Rows not marked deleted whose text in column holds any of the search
    // items (the caller owns the list). unused: kept for the callers' calls.
    virtual std::unique_ptr<TCVLongintList> ItemsWhichMatch(TSearchWordItems& items, uint32_t locale, int32_t column,
                                                            int32_t unused);
    // The same among every row whose text in breakdown_column equals value,
    // searched in search_column.
    virtual std::unique_ptr<TCVLongintList> ItemsWhichMatchBreakdown(TSearchWordItems& items, uint32_t locale,
                                                                     int32_t search_column, int32_t breakdown_column,
                                                                     const std::u16string& value);
    // Writes into the source texts at the rows' places (mode how: 1 the rows'
    // categories as user tags, 2 the search word's words joined by the first
    // character of joining_text); the insertions made. Base: -1, nothing done.
    virtual int32_t ModifySourceTexts(int32_t how, const std::u16string& joining_text,
                                      const std::u16string& tag_identifier, bool write_log);

    // value as percent, per thousand or per million of total (the settings
    // buffer's GetDisplayWordsPerMillion); unchanged when total is 0.
    float AsPercentOrPPMOfTotal(int32_t total, float value);
    // Runs the match action of the menu tag; the number of rows selected.
    int32_t CheckMatches(int32_t menu_tag);
    // Marks deleted the rows of the loaded stop list and zaps them.
    void CheckStops();
    using TDuplicatesProgress = std::function<void(int32_t percent, bool showing)>;
    // Marks deleted every row equal (Duplicates) to an earlier row of its run
    // of rows equal on the sort keys; the number marked. A Zap removes them.
    // Rows giving a DuplicateKey are compared only with earlier rows of the
    // same key.
    int32_t RemoveDuplicates(const TDuplicatesProgress& progress);
    // Whether rows a and b lie in one run of RemoveDuplicates. Base: equal
    // main words.
    virtual bool SameDuplicateRun(int32_t a, int32_t b) { return SameMainWord(a, b); }

    // The traversal callbacks (public for the tools that traverse lists
    // themselves).
    void LemmaFound(const TLemmaFormAndHeadword& pair, bool wide, bool affixes, int32_t position, int32_t total);
    void MatchFound(const void* pattern, bool wide, bool affixes, int32_t position, int32_t total);

protected:
    // The row of a word (case ignored; split at its affixes when asked); -1.
    int32_t FindWordRow(const std::u16string& word, bool affixes);
    // A word handed over by the lemmatiser as UTF-16.
    std::u16string WordAsWide(const void* word, bool wide) const;
    // Position x 100 div total, skipped when total is not positive.
    void ReportPosition(int32_t position, int32_t total);

private:
    void ApplyMatchAction(int32_t row);
    void MatchByTemplate(int32_t column);
    // Rows whose text in column holds an item: with value, among the rows
    // whose breakdown column shows it; without, among the rows not deleted.
    std::unique_ptr<TCVLongintList> RowsHoldingItems(TSearchWordItems& items, uint32_t locale, int32_t column,
                                                     int32_t breakdown_column, const std::u16string* value);
    // Whether rows a and b have equal main words (the alphabetical key).
    bool SameMainWord(int32_t a, int32_t b);
    // One row group, appended with the virtual Add; false (nothing added,
    // LastStreamError set) when it fails.
    bool ReadOneRow(TStream& stream, int32_t index);
};

// Whether any of the space-separated words is in the running tool's stop list.
bool AnyWordFoundInTheList(const std::u16string& text);
// The number of files in a zip archive; 0 when it cannot be read.
int32_t CountFilesInZipArchive(const std::u16string& path);

}  // namespace cv
