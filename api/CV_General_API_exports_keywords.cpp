// The key-word exports: a study word-list file compared with a reference
// word-list file, the key words handed to the host row by row, their count,
// the save and the free of the result held in APIKeywordsHolder.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_save.h"
#include "api/CV_General_API_types.h"
#include "api/api_boundary.h"
#include "api/cv7_api.h"
#include "keywords/keywords_base.h"
#include "platform/vcl/StringLists.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/records/wdef.h"
#include "wordlists/holder/WordlistHolder.h"

using cv::APIExchangeRec;
using cv::ApiGuarded;

namespace cv {
namespace {

// Characters of a word handed to the host.
constexpr size_t kRowWordChars = 199;

char16_t FoldedAToZ(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool SameIgnoringAToZCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldedAToZ(a[i]) != FoldedAToZ(b[i])) return false;
    return true;
}

// Both names reach one file (same device and inode); a name that cannot be
// looked up names no file here.
bool SameFile(std::u16string_view a, std::u16string_view b) {
    struct stat sa{}, sb{};
    if (::stat(ToPath(a).c_str(), &sa) != 0 || ::stat(ToPath(b).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

TKeyWordList* HeldKeyWords() {
    T_WholeKeywordsHolder* holder = APIKeywordsHolder.get();
    return holder != nullptr ? holder->KWs() : nullptr;
}

// After a run that failed: what is wrong with the study list and with the
// reference list, posted to the host; false when both read as word lists.
bool PostedInputProblem(T_WholeKeywordsHolder& holder, std::u16string_view study, std::u16string_view reference) {
    const auto probe = [&] {
        return std::make_unique<T_WholeWordlistHolder>(lt_word_list, TGetCentreOfMainFormEvent{},
                                                       TOnMainListEntriesKnown{}, TOnFileInformation{}, false, false,
                                                       holder.TextTagHandler, holder.TextTranslateTagHandler);
    };
    const bool study_told = PostedWordListInputProblem(std::u16string(study), u"study", *probe());
    const bool reference_told = PostedWordListInputProblem(std::u16string(reference), u"reference", *probe());
    return study_told || reference_told;
}

bool ComputedKeyWords(std::u16string_view study, std::u16string_view reference) {
    APIWordListsRead[wlr_study] = study;
    APIWordListsRead[wlr_reference] = reference;
    if (!FreeKeywordsHolder() || !CreateKeywordsHolder()) return false;
    RefreshTags(APIKeywordsHolder.TagHandler(), APIKeywordsHolder.TagsToTranslate());
    // One list compared with itself gives nothing; the new, empty holder stays.
    if (SameIgnoringAToZCase(study, reference) || SameFile(study, reference)) return false;
    LoadWantedLists(kStopListOnly);
    T_WholeKeywordsHolder& holder = *APIKeywordsHolder.get();
    TStringList study_list;
    study_list.Add(std::u16string(study));
    bool zip_failed = false;
    bool ok = false;
    try {
        ok = holder.ComputeKWs(study_list, std::u16string(reference), simple_list,
                               holder.KWs()->Settings.handle_amount, true, false, zip_failed);
    } catch (...) {
        // A half-made result is not kept.
        const bool told = PostedInputProblem(holder, study, reference);
        FreeKeywordsHolder();
        if (told) return false;
        throw;
    }
    if (!ok) {
        PostedInputProblem(holder, study, reference);
        FreeKeywordsHolder();
        return false;
    }
    APIExchangeRec.keywordlist_count = holder.KWs()->Count();
    return true;
}

void FillKeyWordRow(TAPIKeyWordEntryRec& row, int32_t index) {
    std::memset(&row, 0, sizeof row);
    const TKeyWordList* list = HeldKeyWords();
    if (list == nullptr || index < 0 || index >= list->Count()) return;
    TKeyword_entry_rec d;
    list->KeywordData(index, d);
    row.study_frequency = d.f[0];
    row.reference_frequency = d.f[1];
    row.keyness = d.LL;
    CopyWordToRow(list->KeywordAsString(index), row.word, kRowWordChars);
}

}  // namespace
}  // namespace cv

extern "C" {

cv7_wordbool ComputeKeyWords(int32_t, int32_t, const char16_t* study_wordlist, const char16_t* reference_wordlist) {
    return ApiGuarded("ComputeKeyWords", CV7_FALSE, [&] {
        return cv::ApiWordBool(cv::ComputedKeyWords(cv::ApiText(study_wordlist), cv::ApiText(reference_wordlist)));
    });
}

int32_t GetKeyWordlistCount(void) { return APIExchangeRec.keywordlist_count; }

void GetKeyWordDetails(TAPIKeyWordEntryRec* row, int32_t index) {
    if (row == nullptr) return;
    ApiGuarded("GetKeyWordDetails", [&] { cv::FillKeyWordRow(*row, index); });
}

cv7_wordbool SaveKeyWordList(const char16_t* name, cv7_boolarg as_text) {
    return ApiGuarded("SaveKeyWordList", CV7_FALSE, [&] {
        return cv::ApiWordBool(cv::SaveRunResult(cv::APIKeywordsHolder.get(), cv::ApiText(name), cv::ApiBool(as_text),
                                                    APIExchangeRec.keywords_filename));
    });
}

cv7_wordbool FreeUpKeywords(void) {
    return ApiGuarded("FreeUpKeywords", CV7_FALSE, [] { return cv::ApiWordBool(cv::FreeKeywordsHolder()); });
}

const char16_t* GetSavedKeyWordlistFilename(void) { return APIExchangeRec.keywords_filename; }
// The library never fills the reference name: always an empty text.
const char16_t* GetReferenceCorpusFilename(void) { return APIExchangeRec.reference_Corpus_filename; }

}  // extern "C"
