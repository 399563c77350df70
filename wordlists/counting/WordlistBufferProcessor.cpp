/*
 * Connects the general chunk reader to the word-list counting tree for one text. The constructor
 * points the tree at this text: its byte offset, zeroed per-text statistics, token limit and file
 * name. SetupTheBuffer then adds the text's size to the run's statistics. Each ProcessAChunkOfFile
 * call applies the case rules and lets the tree count the chunk, lending this reader to the tree
 * as its source of byte positions only for that call.
 */
#include "wordlists/counting/WordlistBufferProcessor.h"

#include <algorithm>
#include <limits>

#include "corpus/results/stats_unit.h"
#include "corpus/results/work_derived.h"
#include "runtime/identity/myKpSmall.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

TWordlistBufferProcessor::TWordlistBufferProcessor(TWordCountingHolder* AWHL, bool aIsFirstFile,
                                                   bool ARequiringPrecomposedCharacters, list_type L,
                                                   const TChosenFileDetailsFullRec& d, TWordlistTree* ATree,
                                                   TTextTagHandler* ATextTagHandler,
                                                   TOnUnicodeChangeEvent AnOnUnicodeChange,
                                                   int64_t afile_bytes_done)
    : TBufferProcessor(
          &AWHL->CountingHolder(),
          [h = &AWHL->CountingHolder()](const TFileHandledRec& info, bool first) {
              h->UpdateAllFileHandledInfo(info, first);
          },
          std::move(AnOnUnicodeChange), ATextTagHandler, d, L, ARequiringPrecomposedCharacters,
          GetMaySaveCVBufferFile(), aIsFirstFile),
      TheTree(ATree),
      fWLH(AWHL) {
    TheTree->file_bytes_done = afile_bytes_done;
    TheTree->ftemp_stats = TOne_text_stats_rec{};
    // A run with a statistics list uses that list's overall token limit, so every text has the
    // same segment size; otherwise the word-list setting applies.
    if (TCVStatsList* stats = fWLH->StatsList())
        TheTree->ftemp_stats.base.tokenlimit = stats->Overall_stats.base.tokenlimit;
    else
        TheTree->ftemp_stats.base.tokenlimit = fWLH->CountingWordlistSettings().tokenlimit;
    TheTree->ftemp_stats.filename = fFullFilename;
}

bool TWordlistBufferProcessor::SetupTheBuffer() {
    const bool ok = TBufferProcessor::SetupTheBuffer();
    // Section starts are kept only when the text has section tags and an index handler exists to
    // take them.
    Retaining_Section_Starts = fTagHandler != nullptr && fTagHandler->HasSectionTags && fWLH->IndexHandler() != nullptr;
    if (fTagHandler) fTagHandler->SetPreProcessTagFoundHandler({});
    if (ok) {
        // The statistics keep 32 bits of size.
        uint32_t& size = TheTree->fOverall_Stats.base.file_size;
        // A negative size counts as 0 and the sum saturates: 4,000,000,000 stored plus 500,000,000
        // gives 4,294,967,295 instead of wrapping.
        const int64_t sum = static_cast<int64_t>(size) + std::max<int64_t>(FileHandledInfo.Complete_File_size, 0);
        size = static_cast<uint32_t>(std::min<int64_t>(sum, std::numeric_limits<uint32_t>::max()));
    }
    return ok;
}

bool TWordlistBufferProcessor::ProcessAChunkOfFile(int32_t FileNumber, int32_t, int32_t) {
    if (GetCutLowCase()) CutLowerCaseWords();
    wordlist_settings_rec settings;
    GetWordlistSettings(settings);
    // A case-insensitive list is counted from a capitalised buffer, so differently cased forms
    // meet as one type.
    if (!static_cast<bool>(settings.case_sensitive)) Capitalise();
    wordlist_counts_rec& counts = fWLH->CountingWordlistCounts();
    const int32_t tokens_before = counts.full_token_count;
    TheTree->SetArrayOfTagsFound(BufferDetails.Arr_OfTextMarkersFound);
    TheTree->fOverall_Stats.base.filenum = FileNumber;
    // A cancelled run stops here, after the tags and file number were handed over but before any
    // token is counted.
    if (panic_mode >= panic_stop_asap) return false;

    TheTree->PositionSource = this;
    // The last argument is the kind of the unit just before WChar_Kinds_Start(), which must exist;
    // the tree uses it to skip the tail of a word the previous chunk already counted.
    const bool ok = TheTree->Processed_Buffer(StartOfText, WChar_Kinds_Start(), BufferDetails.ValidBufferCharacters,
                                              fTagHandler ? fTagHandler->FileBytePos : 0, BufferIsUnicode(),
                                              WChar_Kinds_Start()[-1]);
    TheTree->PositionSource = nullptr;
    // The segment boundaries stay counted from the text's start, so a
    // sentence running over a chunk's end keeps its length.
    const int32_t counted = counts.full_token_count - tokens_before;
    // Example: 10,000 run tokens before and 10,350 after add 350 to both the run's and this text's
    // token counts.
    TheTree->fOverall_Stats.base.overall_token_count += counted;
    TheTree->ftemp_stats.base.overall_token_count += counted;
    TheTree->fOverall_Stats.base.filenum = FileNumber;
    return ok;
}

}  // namespace cv
