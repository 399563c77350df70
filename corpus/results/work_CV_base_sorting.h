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

#include "platform/vcl/StoredFields.h"

namespace cv {

class TCVBaseDataClass;
class TCVBaseListObject;

enum TSortLevel : uint8_t { main_sort, second_sort, third_sort };

// A comparer: the row Item against the base values SetBase took from the
// pivot row; negative, 0 or positive. A method of the list (or of a class
// derived from it: static_cast its member pointer).
using TCVBaseListSortCompare = int32_t (TCVBaseDataClass::*)(TCVBaseListObject* Item);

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

// After a saved list is read: binds each level's comparer again from the
// stored column numbers, changing no stored field (flags, directions, column
// numbers). Until the sorting unit provides the binding this leaves the
// levels unbound, as a freshly read record is.
void RebindSortComparers(TCVBaseDataClass& list);

// The undo record of a sort: the settings before and those used, and the
// range of rows.
struct TWorkBaseSortInfoRec {
    TSortSettings oldsettings;
    TSortSettings newsettings;
    int32_t start = 0;
    int32_t finish = 0;
};

}  // namespace cv
