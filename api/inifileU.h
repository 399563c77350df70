// The settings-file reader's module state: the heading lists from which the
// column-visibility keys are named.
#pragma once

#include <memory>

#include "corpus/results/GridHeadingsU.h"
#include "runtime/records/list_types.h"

namespace cv {

// Indexed by list_type; only the word-list, key-word and dadezidance slots
// are filled, the others stay empty.
extern std::unique_ptr<TGridHeaderList> ListHeadings[kListTypeCount];

// Fills the three slots with the standard headings of their list type.
void CreateListHeadings();
// Frees them and empties the slots.
void FreeListHeadings();

// Start: CreateListHeadings. Stop: logged when logging, FreeListHeadings.
void inifileU_initialization();
void inifileU_finalization();

}  // namespace cv
