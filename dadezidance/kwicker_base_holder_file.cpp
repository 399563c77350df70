// The dadezidance results file (".cnc"): after the head and the extra-stuff
// block,
//   the dadezidance settings (2580 bytes; the work-done flags in spare bytes),
//   the source-text list, the notes, the text settings (3028 bytes),
//   the saved tags, the search words, the dadezidance list and the list of
//   texts without hits,
// then one block per derived list whose work-done flag is set: clusters (9),
// collocates (10), plot (11, its overall row rebuilt after reading), patterns
// (12), timeline (13).
//
// Saved tags: int32 0x7FFFFFFF, int32 count, int32 version (at least 1),
// then per tag the 84-byte fixed part of TStoredTagRec (12 bytes when the
// version is 0), tag and description as stored strings and one sem_colorir
// byte. The older form starts with the count (and keeps the version).
#include <algorithm>
#include <utility>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_links.h"
#include "platform/vcl/Classes.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/lists/Useful_Classes_base.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_old.h"
#include "runtime/search/search_parsing.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"

namespace cv {

namespace {

constexpr int64_t kConcSettingsSize = sizeof(TConcSettingsRec32);
constexpr uint8_t kConcRecVersion = 3;
constexpr int32_t kSavedTagsMarker = 0x7FFFFFFF;
// The list of texts without hits is stored from this list version on.
constexpr int32_t kFirstVersionWithUnusedFiles = 15;
// The least bytes of a saved tag: the short fixed part, two empty strings,
// the sem_colorir byte.
constexpr int64_t kLeastSavedTagBytes = kStoredTagRecShortSize + 4 + 4 + 1;
// The least bytes of a stored search word (an empty string).
constexpr int64_t kLeastSearchWordBytes = 4;
// The collocate list is written at this stored version at least.
constexpr int32_t kLeastCollocateListVersion = 13;

// The int32 at the stream's position, left unread; false when there is none.
bool PeekCount(TStream& stream, int32_t& count) {
    if (!ReadExactly(stream, &count, sizeof count)) return false;
    stream.Seek(-static_cast<int64_t>(sizeof count), soCurrent);
    return true;
}

}  // namespace

// ---- writing ----

bool T_WholeKwickerHolder::SaveSavedTags(TStream& stream) {
    fTagFileTagsVersion = std::max(fTagFileTagsVersion, 1);
    stream.WriteValue(kSavedTagsMarker);
    stream.WriteValue(static_cast<int32_t>(fArrayOfSavedTags.size()));
    stream.WriteValue(fTagFileTagsVersion);
    for (const TVisibleTagRec& v : fArrayOfSavedTags) {
        if (!WriteStoredTagRec(stream, v.stored)) return false;
        stream.WriteValue<uint8_t>(v.sem_colorir ? 1 : 0);
    }
    return true;
}

bool T_WholeKwickerHolder::SaveToStream(TStream& stream) {
    SetCorvaneHolderMainListCount(fDadezidanceList->Count());
    if (!TCorvaneholder::SaveToStream(stream)) return false;
    try {
        fCollocateList->SetVersionNumber(std::max(fCollocateList->VersionNumber(), kLeastCollocateListVersion));
        TConcSettingsRec32& s = fSettings;
        s.saved_concrec_version_number = kConcRecVersion;
        s.known_whether_SWs_contain_tags = true;
        s.spare_plot_computed = work_done.Plot_computed;
        s.spare_Clusters_computed = work_done.Clusters_computed;
        s.spare_Patterns_computed = work_done.Patterns_computed;
        s.spare_collocates_computed = work_done.Collocates_computed;
        s.spare_Association_computed = work_done.Association_computed;
        s.spare_timeline_computed = work_done.Timeline_computed;
        // A line holds at most kMaxCharactersToSaveOnDisk characters.
        if (s.characters_to_save_on_disk > kMaxCharactersToSaveOnDisk)
            s.characters_to_save_on_disk = kMaxCharactersToSaveOnDisk;
        KwickerReadingContext.saved_concrec_version_number = kConcRecVersion;
        if (stream.Write(&s, kConcSettingsSize) != kConcSettingsSize) return false;
        return fTextFilesWithSearchWord->SaveToStream(stream) && MainNotes().SaveToStream(stream) &&
               SavedTextSettings(stream) && SaveSavedTags(stream) && fSWs->SaveToStream(stream) &&
               fDadezidanceList->SaveToStream(stream) && fTextFilesWithoutSearchWord->SaveToStream(stream) &&
               (!work_done.Clusters_computed || fClusterList->SaveToStream(stream)) &&
               (!work_done.Collocates_computed || fCollocateList->SaveToStream(stream)) &&
               (!work_done.Plot_computed || fConcPlotList->SaveToStream(stream)) &&
               (!work_done.Patterns_computed || fPatternsList->SaveToStream(stream)) &&
               (!work_done.Timeline_computed || fTimeLineList->SaveToStream(stream));
    } catch (...) {
        return false;
    }
}

// ---- reading ----

bool T_WholeKwickerHolder::ReadSavedTags(TStream& stream) {
    try {
        int32_t count = 0;
        stream.ReadValue(count);
        if (count == kSavedTagsMarker) {
            stream.ReadValue(count);
            stream.ReadValue(fTagFileTagsVersion);
        }
        DataHasColourTags = false;
        fArrayOfSavedTags.clear();
        if (!stream.CountFits(count, kLeastSavedTagBytes)) return false;
        TMyCanvasColourRecAndTypeface defaults;
        GetWordHandlingColourRecAndTypefaceDEFAULT(GetTMSOfficeStyle(), wh_tags, defaults);
        const int32_t text = static_cast<int32_t>(defaults.colourset.colours[tct_text]);
        const int32_t background = static_cast<int32_t>(defaults.colourset.colours[tct_background]);
        for (int32_t k = 0; k < count; ++k) {
            TVisibleTagRec v;
            if (!ReadStoredTagRec(stream, v.stored, fTagFileTagsVersion > 0)) return false;
            if (v.stored.foreground_colour == v.stored.background_colour) {
                v.stored.foreground_colour = text;
                v.stored.background_colour = background;
            }
            if (v.stored.foreground_colour != text || v.stored.background_colour != background)
                DataHasColourTags = true;
            uint8_t flag = 0;
            if (!ReadExactly(stream, &flag, sizeof flag)) return false;
            v.sem_colorir = flag != 0;
            if (!v.stored.tag.empty()) fArrayOfSavedTags.push_back(std::move(v));
        }
    } catch (...) {
        return false;
    }
    ScanSavedTags();
    return true;
}

void T_WholeKwickerHolder::SetReadingContextForSearchWords(bool known) {
    TKwickerReadingContext& context = KwickerReadingContext;
    context.known_whether_SWs_contain_tags = known;
    context.sw_contains_tag.clear();
    if (known) return;
    const TIgnore_tag_type& tags = BufferTextSettings().ignore_tags;
    for (int32_t i = 0; i < fSWs->Count(); ++i) {
        std::u16string plain = SearchWord(i);
        context.sw_contains_tag.push_back(ContainsPairedTagMarkup(tags, plain));
    }
}

bool T_WholeKwickerHolder::ReadBody(TStream& stream) {
    if (MainFile.ListType != lt_dadezidance_list) return false;
    TConcSettingsRec32& s = fSettings;
    if (!ReadInConcSettRec(stream, s, StoredLayoutVersion())) return false;
    work_done.Plot_computed = s.spare_plot_computed;
    work_done.Clusters_computed = s.spare_Clusters_computed;
    work_done.Patterns_computed = s.spare_Patterns_computed;
    work_done.Collocates_computed = s.spare_collocates_computed;
    work_done.Association_computed = s.spare_Association_computed;
    work_done.Timeline_computed = s.spare_timeline_computed;

    TKwickerFilenamelist& texts = *fTextFilesWithSearchWord;
    if (!texts.ReadFromStream(stream)) return false;
    SetAtLeastOneTextFileInPlace(texts.fTextFilesStillInPlace);
    if (!MainNotes().ReadFromStream(stream) || !ReadTextSettings(stream) || !ReadSavedTags(stream)) return false;

    SetConcSaveRec(s);
    SetHeadingCollocateSpan(s.colloc_horizons);
    fCollocateList->CollocateSettings.setting_of_spans = CollocSpan(s.colloc_horizons);
    KwickerReadingContext.saved_concrec_version_number = s.saved_concrec_version_number;
    SetCVBaseListsLCIDToTextSettingsLCID();
    ShowShortProgress(FixedWideToString(ftextsettings.language_info.nome));

    fSWs->Clear();
    if (s.saved_concrec_version_number > 0) {
        int32_t count = 0;
        if (!PeekCount(stream, count) || !stream.CountFits(count, kLeastSearchWordBytes) ||
            !fSWs->ReadFromStream(stream))
            return false;
        SetReadingContextForSearchWords(s.known_whether_SWs_contain_tags);
    } else {
        TIntegerDynArray added;
        fSWs->AddedSearchWords(FixedWideToString(s.dadezidance_word), added);
        SetReadingContextForSearchWords(false);
    }

    TDadezidanceList& list = *fDadezidanceList;
    if (!list.ReadFromStream(stream)) return false;
    if (list.VersionNumber() >= kFirstVersionWithUnusedFiles &&
        !fTextFilesWithoutSearchWord->ReadFromStream(stream, list.OperatingInUnicode()))
        return false;
    // The blocks of derived lists follow only when flagged.
    if (work_done.Clusters_computed) {
        if (!fClusterList->ReadFromStream(stream)) return false;
        if (fClusterList->VersionNumber() < TDadezidanceClusterList::kLeastSavedVersion)
            fClusterList->SetClusterLengths();
    }
    if (work_done.Collocates_computed && !fCollocateList->ReadFromStream(stream)) return false;
    if (work_done.Plot_computed) {
        if (!fConcPlotList->ReadFromStream(stream)) return false;
        if (fConcPlotList->Count() > 0) fConcPlotList->RecomputeOverallPlotEntry();
    }
    if (work_done.Patterns_computed && !fPatternsList->ReadFromStream(stream)) return false;
    if (work_done.Timeline_computed && !fTimeLineList->ReadFromStream(stream)) return false;
    ClearListsModified();
    return true;
}

bool T_WholeKwickerHolder::ReadWholeFromStream(TStream& stream) {
    bool ok = false;
    try {
        ok = TCorvaneholder::ReadWholeFromStream(stream) && ReadBody(stream);
    } catch (...) {
        ok = false;
    }
    return ReadingFinished(ok);
}

}  // namespace cv
