// What the results-file fuzz targets share: the libraries started once as a
// host that loaded them has them, and one input read as ReadWholeFromFile
// reads a file (the head must carry the tool's signature; everything after
// it is read by the holder). Reading must answer true or false: never crash,
// overrun or hang; what was read must save again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "corpus/input/corpus_startup.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/Classes.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/runtime_startup.h"
#include "suite/lemmatiser/lemmatiser_startup.h"
#include "suite/runtimepack2/runtimepack2_startup.h"
#include "suite/tokenpool/tokenpool_startup.h"

namespace cv::fuzzing {

inline constexpr TUnitSteps kPackages[] = {
    {RuntimePackageStart, RuntimePackageStop},
    {TokenpoolPackageStart, TokenpoolPackageStop},
    {RuntimePack2PackageStart, RuntimePack2PackageStop},
    {LemmatiserPackageStart, LemmatiserPackageStop},
    {CorpusPackageStart, CorpusPackageStop},
};

inline void StartOnce(tool_type tool) {
    static TUnitTable units{kPackages};
    static const bool started = [tool] {
        units.Start();
        current_tool_var = tool;
        return true;
    }();
    (void)started;
}

template <class Holder>
void ReadResultsFile(const uint8_t* data, size_t size, list_type list, tool_type tool) {
    TMemoryStream stream;
    if (size > 0) stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, soBeginning);
    auto holder = std::make_unique<Holder>(list, TGetCentreOfMainFormEvent{}, TOnMainListEntriesKnown{},
                                           TOnFileInformation{}, false, false, nullptr, nullptr);
    constexpr int64_t head = sizeof holder->fCheck;
    if (stream.Read(&holder->fCheck, head) != head) return;
    if (holder->fCheck.signature != CurrentSignature[tool]) return;
    if (holder->ReadWholeFromStream(stream)) {
        TMemoryStream again;
        (void)holder->SaveToStream(again);
    }
}

}  // namespace cv::fuzzing
