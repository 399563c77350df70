/*
 * Computes the index's moving window over the grammar words taken from the top of the word list.
 * When more than one run is asked for, it saves the results as a text file and a plot-data file
 * beside the saved list.
 */
#include <algorithm>
#include <filesystem>

#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/strings/my_string_functions_editing.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {

bool T_WholeWordlistHolder::MakeAndSaveMovingWindow(int32_t window_size, int32_t runs, TMovingWindowFNamesRec& names) {
    names = {};
    if (!fIndexHandler || !fIndexHandler->TypeIndexTree) return false;
    TStringList& grammar = *fIndexHandler->TypeIndexTree->GrammarWordList;
    grammar.Clear();
    // At most the configured number of grammar words is taken, and never more than the word list
    // holds.
    const int32_t n = std::min(GetTypedMovingWindowSettings().max_grammar_words, fWLWords->Count());
    for (int32_t r = 0; r < n; ++r) grammar.Add(fWLWords->GetMainWordOfRow(r));

    std::unique_ptr<TMovingWindow> window;
    if (!fIndexHandler->ComputeMovingWindow(window_size, runs, window)) return false;
    // With one run or fewer, nothing is saved and names stays empty.
    if (runs <= 1) return true;
    std::filesystem::path base = ToPath(SavedFilename);
    base.replace_extension();
    const std::u16string stem = FromPath(base);
    TMovingWindowFNamesRec made;
    made.TXTFName = FilenameWithInsertion(stem + u".txt", u"_moving_window", true);
    made.PlotFName = FilenameWithInsertion(stem + u".plotdata", u"_moving_window", true);
    if (!window->SaveToFiles(made)) return false;
    // names is filled only after both files saved, so a failure leaves it empty.
    names = made;
    return true;
}

}  // namespace cv
