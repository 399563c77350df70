#include "corpus/input/corpus_startup.h"

#include "corpus/input/TEXTBUF.h"
#include "corpus/input/batch_procs.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/html_utils.h"
#include "corpus/results/GridStyleNamesU.h"
#include "corpus/results/ToolPagesU.h"
#include "runtime/records/runtime_startup.h"

namespace cv {

namespace {

// After the runtime package and the suite's libraries, which are loaded
// before this one. Add a unit here and nowhere else.
constexpr TUnitSteps kUnits[] = {
    {batch_procs_initialization, batch_procs_finalization},
    {corv_minimal_progress_initialization, corv_minimal_progress_finalization},
    {html_utils_initialization, html_utils_finalization},
    {corv_minimal_initialization, corv_minimal_finalization},
    {GridStyleNamesU_initialization, GridStyleNamesU_finalization},
    {ToolPagesU_initialization, ToolPagesU_finalization},
    {nullptr, TEXTBUF_finalization},
};

TUnitTable package_units{kUnits};

}  // namespace

void CorpusPackageStart() { package_units.Start(); }
void CorpusPackageStop() { package_units.Stop(); }
bool CorpusPackageStarted() { return package_units.Started(); }

}  // namespace cv
