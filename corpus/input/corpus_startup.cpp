#include "corpus/input/corpus_startup.h"

#include "corpus/input/FileBufHandler.h"
#include "corpus/input/TEXTBUF.h"
#include "corpus/input/batch_procs.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/font_stuff.h"
#include "corpus/input/html_utils.h"
#include "corpus/input/language_detailsU.h"
#include "corpus/input/myTagSwapLists.h"
#include "corpus/results/GridStyleNamesU.h"
#include "corpus/results/ToolPagesU.h"
#include "corpus/results/modify_source_texts_basics.h"
#include "runtime/records/runtime_startup.h"

namespace cv {

namespace {

// After the runtime package and the suite's libraries, which are loaded
// before this one, in the order the units are linked. Units whose start and
// stop do nothing but count (menu customisation, warning dialogs, the results
// holders) have no entry; the text reader (whose criteria group table is a
// constant) only stops, freeing the storage its readers left. Add a unit here
// and nowhere else.
constexpr TUnitSteps kUnits[] = {
    {batch_procs_initialization, batch_procs_finalization},
    {myTagSwapLists_initialization, myTagSwapLists_finalization},
    {TEXTBUF_initialization, TEXTBUF_finalization},
    {corv_minimal_progress_initialization, corv_minimal_progress_finalization},
    {FontGroupLists_initialization, FontGroupLists_finalization},
    {font_stuff_initialization, font_stuff_finalization},
    {language_detailsU_initialization, language_detailsU_finalization},
    {corv_minimal_initialization, corv_minimal_finalization},
    {nullptr, chosenfilesBaseU_finalization},
    {nullptr, FreeSparedTextBuffers},
    {html_utils_initialization, html_utils_finalization},
    {modify_source_texts_basics_initialization, modify_source_texts_basics_finalization},
    {ToolPagesU_initialization, ToolPagesU_finalization},
    {GridStyleNamesU_initialization, GridStyleNamesU_finalization},
};

TUnitTable package_units{kUnits};

}  // namespace

void CorpusPackageStart() { package_units.Start(); }
void CorpusPackageStop() { package_units.Stop(); }
bool CorpusPackageStarted() { return package_units.Started(); }
std::span<const TUnitSteps> CorpusPackageUnits() { return kUnits; }

}  // namespace cv
