// Unit work_CV_base_lemma: the lemma-, match- and stop-capable list, the
// class between the result-list base and the tools' lists.
//
// Here is its saved form, the layer every saved list has after the base
// layer: the sort settings (104 bytes, comparer places zero), the Unicode
// flag, one reserved byte and the rows, each with its private data and the
// rows joined under it. Joined rows that a read creates live only in their
// head's join list; the list owns them and the head names them in
// TPrivateObj::join_rows_created_in_load.
#pragma once

#include <cstdint>

#include "corpus/results/work_CV_base.h"

namespace cv {

class TCVBaseLemmaMatchCapableList : public TCVBaseDataClass {
public:
    using TCVBaseDataClass::TCVBaseDataClass;

    // The row being read or written, for row classes that consult the list
    // while they stream.
    int32_t current_entry_loading = 0;
    int32_t current_entry_saving = 0;

    // Base layer, then the lemma layer. Writing skips rows marked
    // not_for_saving and patches the stored row count in place (the stream
    // must then be seekable). Reading checks every count against the bytes
    // left before it makes rows; a row that fails to read is dropped whole
    // (with the rows joined under it), the rows before it stay, and the
    // answer is false. ListModified is empty afterwards.
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;

private:
    // One row group, appended with the virtual Add; false (nothing added,
    // LastStreamError set) when it fails.
    bool ReadOneRow(TStream& stream, int32_t index);
};

}  // namespace cv
