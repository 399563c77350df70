// Unit work_CV_base_sorting: the sort settings of a result list.
//
// TSortSettings is stored whole (104 bytes) in every saved list. The
// comparers of the levels are bindings of the running process: they are kept
// in C++ members after the stored bytes and never enter them. The stored
// comparer fields are zero placeholders; a reader ignores whatever bytes an
// older writer left there, and the tool lists bind their comparers again when
// a sort level is chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/vcl/StoredFields.h"

namespace cv {

class TCVBaseDataClass;
class TCVBaseListObject;

enum TSortLevel : uint8_t { main_sort, second_sort, third_sort };

// A sort level's comparer: row Item against row Base, both of the list:
// negative when Item orders before Base in ascending order, 0 when equal at
// this level, positive when after. The sorter applies the level's direction.
// It reads nothing a pivot set up, so the levels of one comparison never
// share state: a tool list's comparer for a key reads that key of both rows.
// While the sorter calls it, compare_ID_with is Item's index and
// compare_ID_base Base's index in the entry array (the array does not move
// during a sort) and FSortStage is the level. A method of the list (or of a
// class derived from it: static_cast its member pointer).
using TCVBaseListSortCompare = int32_t (TCVBaseDataClass::*)(TCVBaseListObject* Item, TCVBaseListObject* Base);
// The row test of the word searches: the row Item against the base values
// SetBase took; negative, 0 or positive.
using TCVBaseListWordCompare = int32_t (TCVBaseDataClass::*)(TCVBaseListObject* Item);

// How a sort level may be keyed ahead of the sort (TCVBaseDataClass::
// SortKeyKind). A level with precomputed keys is ordered by them instead of
// its comparer, which must still be bound and must give the same order.
enum TSortKeyKind : uint8_t {
    sk_comparer,       // no key: the level's comparer is called
    sk_collated_text,  // text ordered as ComparePWidechar with the list's LCID and the level's flags
    sk_ordinal_text,   // text ordered by UTF-16 code units (Compare2Strings)
    sk_number,         // number; NaN after every number, -0 equal to 0
};

// One row's key for a level.
struct TSortKey {
    double number = 0;
    std::u16string text;
};

#pragma pack(push, 1)

struct TSortFurtherDetailsRec {
    TStoredBoolean wanted;
    TStoredBoolean case_sensitive;
    TStoredBoolean alloW_case_sensitive_choice;
    TStoredBoolean spare2;
    int32_t spare = 0;
};
static_assert(sizeof(TSortFurtherDetailsRec) == 8);

// The stored part of TSortSettings.
struct TSortSettingsStored {
    int32_t true_column_sort_nums[3] = {};  // per level: the column sorted on
    int32_t Version_Num = 0;                // 0 before versioning; writers raise it to 1
    uint8_t sparebytes = 0;
    TStoredBoolean knows_whether_alph_ascending;
    TStoredBoolean main_sort_is_alphabetical;
    TStoredBoolean sort_is_alph_ascending;
    uint8_t padding1[4] = {};
    uint8_t mainsorts_placeholder[3][8] = {};  // the level comparers' place; zeros when written
    TSortFurtherDetailsRec FurtherDetails[3];
    uint8_t privatesorts_placeholder[3][8] = {};  // the private comparers' place; zeros when written
    TStoredBoolean ascending_orders[3];
    TSortLevel SortLevelsAvailable = main_sort;  // the deepest level sorted
    TStoredBoolean SortIsPrivate[3];
    uint8_t padding2 = 0;
};

#pragma pack(pop)

static_assert(sizeof(TSortSettingsStored) == 104);
static_assert(offsetof(TSortSettingsStored, Version_Num) == 12);
static_assert(offsetof(TSortSettingsStored, sparebytes) == 16);
static_assert(offsetof(TSortSettingsStored, knows_whether_alph_ascending) == 17);
static_assert(offsetof(TSortSettingsStored, main_sort_is_alphabetical) == 18);
static_assert(offsetof(TSortSettingsStored, sort_is_alph_ascending) == 19);
static_assert(offsetof(TSortSettingsStored, mainsorts_placeholder) == 24);
static_assert(offsetof(TSortSettingsStored, FurtherDetails) == 48);
static_assert(offsetof(TSortSettingsStored, privatesorts_placeholder) == 72);
static_assert(offsetof(TSortSettingsStored, ascending_orders) == 96);
static_assert(offsetof(TSortSettingsStored, SortLevelsAvailable) == 99);
static_assert(offsetof(TSortSettingsStored, SortIsPrivate) == 100);

// The sort settings: the stored record plus the comparer bindings of each
// level. A zero (default) value is "no settings, no comparers".
struct TSortSettings : TSortSettingsStored {
    TCVBaseListSortCompare mainsorts[3] = {};
    TCVBaseListSortCompare privatesorts[3] = {};

    TSortSettingsStored& stored() { return *this; }
    const TSortSettingsStored& stored() const { return *this; }
    // Takes a stored record read from a file: the stored fields as read with
    // the placeholders zeroed; the bindings are dropped.
    void AssignStored(const TSortSettingsStored& rec);
};

// The undo record of a sort: the settings before and those used, and the
// range of rows.
struct TWorkBaseSortInfoRec {
    TSortSettings oldsettings;
    TSortSettings newsettings;
    int32_t start = 0;
    int32_t finish = 0;
};

}  // namespace cv
