/*
 * Default disk lookup for a source text's size, the lookup of a list's links, and the library-wide
 * reading context.
 */
#include "dadezidance/kwicker_links.h"

#include "corpus/results/work_CV_base.h"
#include "runtime/files/file_utils_paths.h"

namespace cv {

TKwickerReadingContext KwickerReadingContext;

void ResetKwickerReadingContext() { KwickerReadingContext = TKwickerReadingContext{}; }

int64_t TDadezidanceListLinks::SourceTextSizeOnDisk(int32_t row) {
    const std::u16string name = SourceTextName(row);
    // -1 for a row without a name or a text not on disk.
    if (name.empty() || GetFileStatusOfAFile(name, false) != fs_exists) return -1;
    return FileSize(name);
}

TDadezidanceListLinks* LinksOf(TCVBaseDataClass* list) { return dynamic_cast<TDadezidanceListLinks*>(list); }

}  // namespace cv
