// Unit kwicker_base2: the cluster list of a dadezidance
// (TDadezidanceClusterList) and its row (TDadezidanceClusterEntry): the runs
// of words round the search word met at least the minimum number of times.
//
// Columns: 0 row number, 1 the cluster, 2 frequency, 3 set, 4 length in
// words, 5 related clusters; from 6 on computed columns.
//
// Saved form of a row: int32 frequency, the cluster as a row string, then,
// from list version 11 on, int32 cluster_length and related_line as a stored
// string (at most the reader's limit of characters, cut at a whole label).
// The list is saved at version 11 at least; rows of older lists get their
// lengths from their texts (SetClusterLengths).
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"

namespace cv {

class T_WholeKwickerHolder;
class TDadezidanceClusterList;

// The related clusters of one computation's clusters, shared by the rows
// made from it: the clusters' texts and frequencies as they were computed,
// and for each cluster the clusters whose labels its related line holds, in
// order (those that fitted the line's limit).
struct TClusterRelations {
    std::vector<char16_t> texts;       // cluster k: texts[text_start[k] .. text_start[k + 1])
    std::vector<uint32_t> text_start;  // one more than the clusters
    std::vector<int32_t> frequency;
    std::vector<uint32_t> first;       // cluster k: partners[first[k] .. first[k + 1])
    std::vector<int32_t> partners;

    std::u16string_view Text(int32_t k) const {
        const auto i = static_cast<size_t>(k);
        return {texts.data() + text_start[i], text_start[i + 1] - text_start[i]};
    }
    // Cluster k's partners' labels, "text (frequency)", joined by ",".
    std::u16string Line(int32_t k) const;
};

// A row's related clusters: a text of its own (read, or set), or a cluster of
// a computation's relations whose line is made when asked for, so that the
// rows of a large computation do not each hold their labels.
class TRelatedLine {
public:
    TRelatedLine() = default;
    TRelatedLine(std::u16string text)  // NOLINT: a text converts
        : fHeld(text.empty() ? nullptr : std::make_shared<const std::u16string>(std::move(text))) {}
    TRelatedLine(const char16_t* text) : TRelatedLine(std::u16string(text)) {}  // NOLINT: a text converts
    TRelatedLine(std::shared_ptr<const TClusterRelations> relations, int32_t cluster)
        : fHeld(std::move(relations)), fCluster(cluster) {}

    std::u16string Text() const {
        if (!fHeld) return {};
        if (fCluster < 0) return *static_cast<const std::u16string*>(fHeld.get());
        return static_cast<const TClusterRelations*>(fHeld.get())->Line(fCluster);
    }
    operator std::u16string() const { return Text(); }  // NOLINT: read as a text
    bool empty() const {
        if (!fHeld) return true;
        if (fCluster < 0) return static_cast<const std::u16string*>(fHeld.get())->empty();
        const auto& relations = *static_cast<const TClusterRelations*>(fHeld.get());
        const auto k = static_cast<size_t>(fCluster);
        return relations.first[k] == relations.first[k + 1];
    }
    // (Rows only: a text converts to a row line, and compares by the other.)
    template <class T>
        requires std::same_as<T, TRelatedLine>
    friend bool operator==(const TRelatedLine& a, const T& b) {
        return a.Text() == b.Text();
    }
    friend bool operator==(const TRelatedLine& a, std::u16string_view b) { return a.Text() == b; }

private:
    // A text of its own (fCluster < 0) or the relations of fCluster's
    // computation, shared; null when there is no text.
    std::shared_ptr<const void> fHeld;
    int32_t fCluster = -1;
};

// One cluster: frequency, length in words, the text (a row string of the
// list's mode, owned) and its related clusters.
struct TClusterEntryRec {
    int32_t frequency = 0;
    int32_t cluster_length = 0;
    TEntryString line = nullptr;
    TRelatedLine related_line;
};

class TDadezidanceClusterEntry : public TCVBaseListObject {
public:
    TDadezidanceClusterEntry(TCVBaseDataClass* AParent, bool using_Unicode);
    ~TDadezidanceClusterEntry() override;

    TClusterEntryRec data;

    // ---- overrides, in slot order ----
    void OnEntryCreated() override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    // Column 1 the cluster; other columns as the base.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    // Column 1 replaces the cluster by a copy of word (in the list's mode).
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    void ConvertToUnicode(int32_t code_page) override;
    // The stored row at the list's VersionNumber; false on a short or damaged
    // row (the row then holds nothing read).
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    TEntryString ThisListsMainWord() override { return data.line; }
    int32_t ThisListsMainWordColumn() override { return 1; }
    std::u16string MainWordOnly(bool unicode) override;
    int32_t GetFreq() override { return data.frequency; }
    int32_t WordFrequency() override { return data.frequency; }
};

// What the derived lists of a dadezidance (clusters, patterns) share: rows
// freed on removal, the stored version raised to a least one before a save,
// the word cloud's frequency range widened afresh by a read, and the
// numeric cells.
class TKwickerDerivedList : public TCVBaseLemmaMatchCapableList {
public:
    TKwickerDerivedList(T_WholeKwickerHolder* holder, TCVBaseListObjectClass entry_class, int32_t signature,
                        bool unicode, uint16_t code_page, uint32_t a_LCID, list_type type, grid_alternatives grid,
                        int32_t least_saved_version);

    void Remove(int32_t index) override;
    bool SaveToStream(TStream& stream) override;
    bool ReadFromStream(TStream& stream) override;
    // Removes every row; the headings stay.
    void Clear() { ClearButNotGridHeadings(); }

protected:
    // After the base's filling of a cell: false when it is no data cell of a
    // row; a numeric cell takes NumericalData (coloured as a percentage when
    // the settings ask) and answers true; a text cell becomes an empty string
    // cell for the list to fill (rec.data_type ddt_string) and answers true.
    bool FilledDataCell(int32_t col, int32_t row, drawgrid_data_rec& rec);

    T_WholeKwickerHolder* fHolder = nullptr;  // not owned

private:
    int32_t fLeastSavedVersion = 0;
};

class TDadezidanceClusterList : public TKwickerDerivedList {
public:
    static constexpr int32_t kClusterColumn = 1;
    static constexpr int32_t kFrequencyColumn = 2;
    static constexpr int32_t kSetColumn = 3;
    static constexpr int32_t kLengthColumn = 4;
    static constexpr int32_t kRelatedColumn = 5;
    // Sort keys.
    enum : int16_t {
        cluster_sort_text = 0,
        cluster_sort_set = 1,
        cluster_sort_frequency = 2,
        cluster_sort_length = 3,
        cluster_sort_related = 4,
        cluster_sort_custom = 5,
    };
    // The list version a save writes at least; rows hold their length and
    // related clusters from it on.
    static constexpr int32_t kLeastSavedVersion = 11;

    TDadezidanceClusterList(T_WholeKwickerHolder* holder, int32_t signature, bool unicode, uint16_t code_page,
                            uint32_t a_LCID);
    ~TDadezidanceClusterList() override;

    TDadezidanceClusterEntry* Entry(int32_t i) const {
        return static_cast<TDadezidanceClusterEntry*>(GetADataEntry(i));
    }
    // Appends a row with the record's counts and related_line and a new string
    // of the list's mode holding text; its index.
    int32_t AddCluster(const std::u16string& text, int32_t frequency, int32_t cluster_length,
                       TRelatedLine related_line);
    // A copy of row i's record (its line is the row's, not a copy);
    // EAssertionFailed outside the list.
    void ClusterData(int32_t i, TClusterEntryRec& rec) const;
    // Every row's cluster_length := 1 + the spaces in its trimmed text.
    void SetClusterLengths();
    // ---- overrides, in slot order ----
    void Init() override;
    void PrepareSortLevels() override;
    TWordCloudDatum GetNextCloudDatum() override;
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    int32_t Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end, bool is_number,
                         int32_t from_row) override;
    int32_t Find_Word(const void* word) override;
    // The value of a cell; EAssertionFailed for a row outside the list.
    float NumericalData(int32_t col, int32_t row) override;
    int32_t PredefinedSetColumnNumber() override { return kSetColumn; }
    void Set1Sort(TSortLevel level, int16_t key) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    void SetSortSettingsToDefault(bool reset) override;
    bool SortTiesByWord() override { return true; }
    // A level on the related clusters is keyed ahead (each row's line made
    // once a sort, ordered as Compare2Strings orders them); others are not.
    TSortKeyKind SortKeyKind(TSortLevel level) override;
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override;

    // Comparers of the sort keys (row against the base values of SetBase).
    int32_t CompareRows(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareTextWithBase(TCVBaseListObject* Item);
};

}  // namespace cv
