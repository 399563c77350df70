#include "api/inifileU.h"

#include "runtime/identity/logging_utilities.h"

namespace cv {

std::unique_ptr<TGridHeaderList> ListHeadings[kListTypeCount];

namespace {

constexpr list_type kHeadingSlots[] = {lt_word_list, lt_keyword_list, lt_dadezidance_list};

}  // namespace

void CreateListHeadings() {
    for (list_type type : kHeadingSlots) ListHeadings[type] = NewStandardGridHeaderList(type);
}

void FreeListHeadings() {
    for (list_type type : kHeadingSlots) ListHeadings[type].reset();
}

void inifileU_initialization() { CreateListHeadings(); }

void inifileU_finalization() {
    if (keeping_log) AddToLogFile(u"quit iniFileU, ", false);
    FreeListHeadings();
}

}  // namespace cv
