/*
 * Fills the shared GridStyleNames array from the message table at start-up and empties it at
 * shut-down. Initialization must run before anything reads the names.
 */
#include "corpus/results/GridStyleNamesU.h"

#include "runtime/identity/GeneralRuntime1Const.h"

namespace cv {

std::array<std::u16string, kGridStyleNameCount> GridStyleNames;

namespace {

using namespace GeneralRuntime1Const;

// Entry i loads into GridStyleNames[i], and the loop reads exactly kGridStyleNameCount entries.
constexpr TResStringRec kGridStyleNameMessages[kGridStyleNameCount] = {
    CV_TMSStyleBlue,
    CV_TMSStylePink,
    CV_TMSStyleOlive,
    CV_TMSStyleVeryLightBlue,
    CV_TMSStyleLightBlue,
    CV_TMSStyleBlueAndGrey,
    CV_TMSStyleBlueAndYellow,
    CV_TMSStyleSilverAndYellow,
    CV_TMSStyleDarkGreyAndYellow,
    CV_TMSStyleMidGreyAndYellow,
    CV_TMSStyleLightGreyAndYellow,
    CV_TMSStyleGreyAndGreen,
    CV_TMSStyleGrey,
};

}  // namespace

void GridStyleNamesU_initialization() {
    for (int32_t i = 0; i < kGridStyleNameCount; ++i) GridStyleNames[i] = LoadResString(kGridStyleNameMessages[i]);
}

void GridStyleNamesU_finalization() {
    // Swapping with a temporary releases each string's storage, where clear() could keep its
    // capacity.
    for (auto& name : GridStyleNames) std::u16string().swap(name);
}

}  // namespace cv
