// The column headings of a result list: one heading record per grid column,
// the standard set of each list type (from the second runtime package's
// tables, localised), the user's customised set per list type, and the
// heading stream stored with every saved list.
//
// Heading stream (little-endian), also the whole content of a customised file:
//   int32  number of headings (not used when reading)
//   uint8  list type
//   int32  the stream version, negated (-6 or lower when written here). A value
//          of 0 or more marks the oldest layout: it is the number of headings,
//          the version is 0 and the next field is absent.
//   int32  number of headings
//   per heading: the 196-byte block of TGrid_head32 (its `version` set to the
//          stream version), then `hint` and `heading` as stored strings.
// Older headings: stream version below 4, the 40-byte (version 0) or 60-byte
// layout (ReadOldGridHeadings); below 2, texts as short 8-bit strings in the
// system code page, or none when the heading has a localisation number.
//
// Reading is strict: a list type outside the enumeration, a count that the
// bytes left cannot hold, or a heading that is cut short raises EReadError
// (file read error); nothing is read past such a fault.
//
// Customised file: Global_user_ReadWrite_folder, "/", the list type's display
// name (list_type_as_string), " customised.dat".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Lists.h"
#include "platform/vcl/Objects.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/list_types.h"

namespace cv {

class TStream;
class TVisibleHeaderInfoList;
struct Tdouble_smallint_type;

// A copy of every heading of a list.
using TGrid_header_array = std::vector<TGrid_head32>;

// The heading stream version this unit writes (at least).
inline constexpr int32_t kGridHeadingsStreamVersion = 6;
// HelpContext of the per-text columns of a detailed-consistency list and of
// the per-position columns of a collocate list.
inline constexpr int32_t kDetailedConsistencyTextHelpContext = 2760;
inline constexpr int32_t kCollocatePositionHelpContext = 2150;

// The collocate positions of the per-position columns: low byte the leftmost,
// high byte the rightmost position (50 the centre). Starts with no position
// either side of the centre (50 and 50).
extern uint16_t HeadingCollocateSpan;
// HeadingCollocateSpan from a left and right word count (CollocSpan).
void SetHeadingCollocateSpan(const Tdouble_smallint_type& span);

// A copy with hint and heading localised from localization_number
// (WideHStringFromN of number + 32768 and of number); a numerical heading
// whose text is "%" gets percent_data.
TGrid_head32 LocalisedGridHeading(const TGrid_head32& source);
// The standard headings of a list type, localised: as many records as the
// second runtime package announces for the type, the first filled from its
// table (at most as many as both hold), the others zero records. Empty for a
// type outside the enumeration. Built once per type and again after the
// message texts change; the reference stays valid until then.
const TGrid_header_array& StandardHeadingSet(list_type type);
// A message box: the message, caption "Warning", exclamation icon.
void ShowHeadingsWarning(const std::u16string& message);
// The customised-headings file of a list type.
std::u16string CustomisedHeadingsFilename(list_type type);

class TGridHeaderList;

// One heading; its list owns it, except a heading of a standard set, which
// the lists loaded with that set share until one of them changes it.
class TGridHeaderHolder : public TObject {
public:
    explicit TGridHeaderHolder(const TGrid_head32& rec) : data(rec) {}
    // A heading of a standard set, at that index in it.
    TGridHeaderHolder(const TGrid_head32& rec, int32_t shared_index) : data(rec), shared_index_(shared_index) {}
    // A zero record with heading_visible set.
    static std::unique_ptr<TGridHeaderHolder> CreateBlank();

    // Reads one heading of the given stream version; `list` is the list being
    // read (the headings it holds so far). False when its block was cut
    // short (the texts are then not read).
    bool ReadFromStream(TStream& stream, int32_t version, const TGridHeaderList& list);
    // version := the stream version, then the block, hint and heading; true
    // when all three were written whole.
    bool SaveToStream(TStream& stream, int32_t version, const TGridHeaderList& list);

    // A heading of a standard set, shared by lists: never changed or freed by one.
    bool Shared() const { return shared_index_ >= 0; }
    int32_t SharedIndex() const { return shared_index_; }

    TGrid_head32 data;

private:
    int32_t shared_index_ = -1;
};

// The shared headings of one standard set.
struct TSharedHeadingSet;

// The headings of one result list. The list owns its holders: deleting or
// clearing entries (through any of the list's operations) frees them.
class TGridHeaderList : public TList {
public:
    explicit TGridHeaderList(list_type type);
    ~TGridHeaderList() override;

    int32_t fCVVersion = 1;  // version of the heading stream
    list_type flist_type;
    bool custom_list_read = false;  // the headings came from the customised file

    list_type ListType() const { return flist_type; }
    // A different type empties the list; the same type keeps it.
    void SetListType(list_type type);

    // The holder at index for reading (index-checked as the platform list is).
    const TGridHeaderHolder* Holder(int32_t index) const {
        return static_cast<const TGridHeaderHolder*>(Get(index));
    }
    // The holder at index to change: a shared standard heading is first
    // replaced by a copy of the list's own.
    TGridHeaderHolder* Holder(int32_t index);

    void Clear() override;
    // Frees and removes one heading; nothing for a bad index.
    void Delete(int32_t index);
    // Appends a copy.
    void AddOne(const TGrid_head32& rec);
    // Inserts a copy at index (0..Count).
    void InsertOne(int32_t index, const TGrid_head32& rec);
    // Another list's headings (copies, or the standard headings it shares)
    // and its list type; nothing for itself.
    void CopyFrom(const TGridHeaderList& another);

    // The customised set when its file exists and reads, else the standard
    // set; true. The list's own type stays.
    bool LoadStandardSet(list_type type);
    // The same, every standard heading with that time-line basis (as
    // SetDateHeadingsBasis sets it).
    bool LoadStandardSetWithBasis(list_type type, TTimeLinePlotbase basis, bool rounded);
    // Reads the customised file of the type. On failure the list is empty;
    // a damaged file also shows the warning "<file> is faulty".
    bool ReadCustomised(list_type type);
    // Writes the list as the customised file of the type (through a temporary
    // file, so a failed save keeps the old one); false and the warning on failure.
    bool SaveAsCustomised(list_type type);

    // See the stream layout above. Errors of the stream and damaged data
    // raise; true otherwise. A stored set with fewer headings than the
    // standard set of its type is replaced by LoadStandardSet.
    bool ReadFromStream(TStream& stream);
    // Raises fCVVersion to at least 6 and writes the stream; errors of the
    // stream raise.
    bool SaveToStream(TStream& stream);

    // ---- one heading (zero, empty, right_aligned or ignored outside the list) ----
    TGrid_head32 GetAGridHeading(int32_t index) const;
    void PutAGridHeading(int32_t index, const TGrid_head32& rec);
    std::u16string GetHeadingText(int32_t index) const;
    void SetHeadingText(int32_t index, const std::u16string& text);
    void PutHeadingText(int32_t index, const std::u16string& text) { SetHeadingText(index, text); }
    TCVAlignment GetHeadingAlignment(int32_t index) const;
    void SetHeadingPixelWidth(int32_t index, int16_t width);
    void SetHeadingVisible(int32_t index, bool visible);
    void SetHeadingDecimals(int32_t index, uint8_t decimals);
    TGridColumnDataRec32 GetHeadingColumnData(int32_t index) const;
    void SetHeadingColumnData(int32_t index, const TGridColumnDataRec32& stats);

    // ---- columns ----
    // The index of the first heading with that original_column; -1 when none.
    int32_t CurrentColumnNumber(int32_t original_column_number) const;
    // original_column of the heading at that index; -1 outside the list.
    int32_t OriginalColumnNumber(int32_t current_column_number) const;
    void ForceSequentialOriginalColumns();
    int32_t VisibleColumnCount() const;
    // Index of the last visible heading; 0 when none.
    int32_t LastVisibleColumn() const;
    // That column sorted up or down, every other not sorted on.
    void SetMainSortColumn(int32_t colnumber, bool ascending);
    void SetDateHeadingsBasis(TTimeLinePlotbase basis, bool rounded);

    // Copies of all headings; with min_width > 0 the heading whose
    // original_column is 1 is at least that wide.
    TGrid_header_array GetHeadingArray(int32_t min_width) const;
    // The same; the heading at rename_column (when in the list) takes heading
    // and hint of the one at min(source_column, Count - 1).
    TGrid_header_array GetHeadingArrayEx(int32_t min_width, int32_t rename_column,
                                         int32_t source_column) const;
    // "<statistic> = <value>" for the column's 17 statistics, joined by "; ";
    // "non-numerical" for a non-numerical column; empty outside the list.
    std::u16string ColumnTotalData(int32_t aCol) const;
    // The visible headings from index 1 on; the caller owns the list.
    std::unique_ptr<TVisibleHeaderInfoList> CurrentHeadersList() const;

    // Relationship columns of a collocate list: the seven association
    // columns of the standard collocate set (unless a "Dice" column exists),
    // and a "With" column (unless one exists).
    void EnsureMIHeadingsIncludeAllStats();
    void EnsureMIHeadingsIncludeWith();

protected:
    void Notify(void* item, TListNotification action) override;

private:
    bool ReadHeadings(TStream& stream, bool customised);
    bool LoadStandard(list_type type, bool based, TTimeLinePlotbase basis, bool rounded);
    // The holder at index to save with the stream version: a shared heading of
    // another version moves to the variant of its set with that version.
    TGridHeaderHolder* HolderToSave(int32_t index);
    // Room for that many more headings (up to a few thousand).
    void ReserveFor(int32_t more);
    const TGridHeaderHolder* HolderOrNull(int32_t index) const;
    // Applies change to the stored block of the heading at index (nothing
    // outside the list); a shared heading is copied only when it changes.
    template <class Change>
    void ChangeStored(int32_t index, Change change);

    // The standard set (or variant) whose shared headings the list holds, if any.
    std::shared_ptr<const TSharedHeadingSet> fShared;
};

// A new list of the type with its standard (or customised) headings, the
// per-text columns of a detailed-consistency list or the per-position columns
// of a collocate list, and every heading's time-line basis set.
std::unique_ptr<TGridHeaderList> NewGridHeaderListFor(list_type type, TTimeLinePlotbase basis,
                                                      bool rounded);
// The same with basis tlpb_unknown (0), not rounded.
std::unique_ptr<TGridHeaderList> NewStandardGridHeaderList(list_type type);

// heading_visible of heading index, when index is in the list.
inline void SetHeadingVisible(TGridHeaderList& headings, int32_t index, bool visible) {
    headings.SetHeadingVisible(index, visible);
}

}  // namespace cv
