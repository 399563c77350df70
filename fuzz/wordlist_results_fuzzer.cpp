// Fuzz target: the word-list results file (".lst") as read from disk, on
// arbitrary bytes. The head must carry the word-list tool's signature, as
// ReadWholeFromFile requires; everything after it is read by the holder.
// Reading must answer true or false: never crash, overrun or hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "corpus/input/corpus_startup.h"
#include "platform/vcl/Classes.h"
#include "runtime/records/runtime_startup.h"
#include "suite/lemmatiser/lemmatiser_startup.h"
#include "suite/runtimepack2/runtimepack2_startup.h"
#include "suite/tokenpool/tokenpool_startup.h"
#include "wordlists/holder/WordlistHolder.h"

namespace {

// The libraries' units, started once as a host that loaded them has them.
constexpr cv::TUnitSteps kPackages[] = {
    {cv::RuntimePackageStart, cv::RuntimePackageStop},
    {cv::TokenpoolPackageStart, cv::TokenpoolPackageStop},
    {cv::RuntimePack2PackageStart, cv::RuntimePack2PackageStop},
    {cv::LemmatiserPackageStart, cv::LemmatiserPackageStop},
    {cv::CorpusPackageStart, cv::CorpusPackageStop},
};

void StartOnce() {
    static cv::TUnitTable units{kPackages};
    static const bool started = [] {
        units.Start();
        cv::current_tool_var = cv::tt_wordlist;
        return true;
    }();
    (void)started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartOnce();
    cv::TMemoryStream stream;
    if (size > 0) stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, cv::soBeginning);
    auto holder = std::make_unique<cv::T_WholeWordlistHolder>(
        cv::lt_word_list, cv::TGetCentreOfMainFormEvent{}, cv::TOnMainListEntriesKnown{},
        cv::TOnFileInformation{}, false, false, nullptr, nullptr);
    constexpr int64_t head = sizeof holder->fCheck;
    if (stream.Read(&holder->fCheck, head) != head) return 0;
    if (holder->fCheck.signature != cv::CurrentSignature[cv::tt_wordlist]) return 0;
    if (holder->ReadWholeFromStream(stream)) {
        // What was read must save again.
        cv::TMemoryStream again;
        (void)holder->SaveToStream(again);
    }
    return 0;
}
