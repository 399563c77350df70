// The key-words results file: after the head and the extra-stuff block, the
// 2664-byte key-words settings, the colours, the notes and the text settings,
// then by list type:
//   lt_keyword_list      key-word list (with its statistics list), cluster
//                        list, plot list, link list, the plot list's
//                        words_in_file (4 bytes)
//   lt_KW_database_list  the database list, which runs to the end
// Also the merge of two key-words holders and the key-word list as text.
#include <exception>

#include "corpus/input/corv_minimal_progress.h"
#include "keywords/keywords_base.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/StringLists.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

namespace {

constexpr int64_t kWordsInFileBytes = sizeof(int32_t);

}  // namespace

bool T_WholeKeywordsHolder::SaveBody(TStream& stream) {
    if (MainFile.ListType == lt_KW_database_list) return fKWDBList->SaveToStream(stream);
    return fKWList->SaveToStream(stream) && fClusterList->SaveToStream(stream) && fPlots->SaveToStream(stream) &&
           fKWLinks->SaveToStream(stream) &&
           stream.Write(&fPlots->words_in_file, kWordsInFileBytes) == kWordsInFileBytes;
}

bool T_WholeKeywordsHolder::SaveToStream(TStream& stream) {
    if (!fKWList) return false;
    SetCorvaneHolderMainListCount(MainFile.ListType == lt_KW_database_list ? fKWDBList->Count() : fKWList->Count());
    try {
        if (!TCorvaneholder::SaveToStream(stream)) return false;
        // The stored form of max_wanted (negative) stays out of the settings in use.
        CV_keywords_settings_type32 settings = fKWList->Settings;
        return KWSettingsSaved(stream, settings) && SavedColours(stream) && MainNotes().SaveToStream(stream) &&
               SavedTextSettings(stream) && SaveBody(stream);
    } catch (...) {
        return false;
    }
}

bool T_WholeKeywordsHolder::ReadBody(TStream& stream, uint32_t previous_lcid) {
    const list_type type = MainFile.ListType;
    if (type != lt_keyword_list && type != lt_KW_database_list) return false;
    if (!KWSettingsRead(stream, fKWList->Settings) || !ReadColours(stream) || !MainNotes().ReadFromStream(stream) ||
        !ReadTextSettings(stream))
        return false;
    SetCVBaseListsLCIDToTextSettingsLCID();
    const fixed_lang_details_rec32& language = TextSettings_Language();
    if (!SamePrimaryLanguage(language.lcid, previous_lcid)) ShowShortProgress(FixedWideToString(language.nome));
    if (type == lt_KW_database_list) return fKWDBList->ReadFromStream(stream);
    // The link rows read after the plot list: their layout follows its version.
    if (!fKWList->ReadFromStream(stream) || !fClusterList->ReadFromStream(stream) ||
        !fPlots->ReadFromStream(stream) || !fKWLinks->ReadFromStream(stream))
        return false;
    // A file cut before its last 4 bytes is not whole.
    int32_t words_in_file = 0;
    if (stream.Read(&words_in_file, kWordsInFileBytes) != kWordsInFileBytes) return false;
    fPlots->words_in_file = words_in_file;
    CV_keywords_settings_type32& settings = fKWList->Settings;
    settings.plot_computed = fPlots->Count() > 0;
    settings.links_computed = fKWLinks->Count() > 0 || fClusterList->Count() > 0;
    if (fKWList->fKWStats) fKWList->fKWStats->SetSort(stats_filename);
    return true;
}

bool T_WholeKeywordsHolder::ReadWholeFromStream(TStream& stream) {
    if (!fKWList) return false;
    const uint32_t previous_lcid = TextSettings_Language().lcid;
    return ReadBaseThenBody(stream, [&] {
        MainFile.ListType = DiskFileType(Check());
        return ReadBody(stream, previous_lcid);
    });
}

bool T_WholeKeywordsHolder::MergeWith(TCorvaneholder* other, const std::u16string& name) {
    auto* o = dynamic_cast<T_WholeKeywordsHolder*>(other);
    if (!o || !fKWList || !o->fKWList) return false;
    TKeyWordList& kws = *fKWList;
    TKeyWordList& other_kws = *o->fKWList;
    if (!kws.MergeWith(other_kws)) return false;
    if (kws.fKWStats && other_kws.fKWStats) {
        TCVStatsList& stats = *kws.fKWStats;
        TCVStatsList& other_stats = *other_kws.fKWStats;
        const auto& a = stats.Overall_stats.base;
        const auto& b = other_stats.Overall_stats.base;
        if (!stats.MergeWith(other_stats, a.entries + b.entries, static_cast<int16_t>(a.tokenlimit),
                             static_cast<int16_t>(b.tokenlimit)))
            return false;
    }
    if (!fKWLinks->MergeWith(*o->fKWLinks) || !fClusterList->MergeWith(*o->fClusterList)) return false;
    if (!fPlots->MergeWith(*o->fPlots) || !fKWDBList->MergeWith(*o->fKWDBList)) return false;
    // Every associate list is rebuilt over the merged texts: those of the
    // key-word list's statistics list, merged above.
    fKWDBList->ComputeRelatedClusters();
    fKWDBList->ComputeAssociates(kws.fKWStats ? kws.fKWStats->Count() : 0);
    return TCorvaneholder::MergeWith(other, name);
}

bool T_WholeKeywordsHolder::SaveWholeListAsText(const std::u16string& fname) {
    if (!fKWList) return false;
    const TKeyWordList& kws = *fKWList;
    TKeyword_entry_rec d;
    return SavedLinesAsUTF16WithMark(
        kws.Count(),
        [&](int32_t i, std::u16string& block) {
            kws.KeywordData(i, d);
            block += kws.KeywordAsString(i);
            block += u'\t';
            block += IntToDecStr(d.f[0], UserDefaultFormatSettings);
            return true;
        },
        fname);
}

}  // namespace cv
