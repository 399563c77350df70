// The word-list tool's text reader: the text reader pre-processes each chunk
// of a text, this reader applies the word list's case rules (only words with
// a capital initial when lower-case words are cut; upper-cased when the list
// is case-insensitive) and hands the chunk to the run's counting tree.
#pragma once

#include <cstdint>

#include "corpus/input/FileBufHandler.h"
#include "wordlists/counting/WordlistTree.h"

namespace cv {

class TWordlistBufferProcessor : public TBufferProcessor {
public:
    // afile_bytes_done: the bytes of the run's earlier texts. The tree's
    // per-text statistics are zeroed here.
    TWordlistBufferProcessor(TWordCountingHolder* AWHL, bool aIsFirstFile, bool ARequiringPrecomposedCharacters,
                             list_type L, const TChosenFileDetailsFullRec& d, TWordlistTree* ATree,
                             TTextTagHandler* ATextTagHandler, TOnUnicodeChangeEvent AnOnUnicodeChange,
                             int64_t afile_bytes_done);

    TWordlistTree* TheTree;  // not owned

    // The base set-up; section starts kept only for an index; the text's
    // size added to the run's statistics when the set-up succeeded.
    bool SetupTheBuffer() override;
    // Case rules, then the tree counts the chunk; false when cancelled.
    bool ProcessAChunkOfFile(int32_t FileNumber, int32_t ChunkIndex, int32_t ChunksToDo) override;

private:
    TWordCountingHolder* fWLH;
};

}  // namespace cv
