// The word-list results file (".lst"): after the head and the extra-stuff
// block, the 24-byte word-list settings, the notes and the text settings,
// then by list type:
//   lt_word_list                 main word list (version at least 11),
//                                statistics list, key-word list, key-words
//                                settings block, colour block
//   lt_detailed_consistency_list consistency list, statistics list
//   lt_relationship_list         the relationship list of the holder's index
//                                (read only with an index handler)
//   any other                    nothing
// A holder with an index saves list type 23 as the index files instead.
// The key-word blocks are read only when the main word list read carries a
// stored version above 0.
#include <algorithm>
#include <exception>

#include "corpus/input/corv_minimal_progress.h"
#include "platform/vcl/Classes.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/records/wdef.h"
#include "wordlists/holder/WordlistHolder.h"
#include "wordlists/index/MutualInfoList.h"

namespace cv {

namespace {

constexpr int32_t kMainListMinVersion = 11;
constexpr int64_t kSettingsBlockSize = sizeof(wordlist_settings_rec);

}  // namespace

TMutualInfoList* T_WholeWordlistHolder::IndexRelationshipList() {
    return fIndexHandler ? fIndexHandler->fMutualInfoList.get() : nullptr;
}

void T_WholeWordlistHolder::SetMainListCountForType() {
    switch (MainFile.ListType) {
        case lt_word_list: SetCorvaneHolderMainListCount(fWLWords->Count()); break;
        case lt_detailed_consistency_list: SetCorvaneHolderMainListCount(fDetailedConsistencyList->Count()); break;
        case lt_wordlist_index_list: SetCorvaneHolderMainListCount(fIndexWords->Count()); break;
        case lt_relationship_list:
            if (TMutualInfoList* relationships = IndexRelationshipList())
                SetCorvaneHolderMainListCount(relationships->Count());
            break;
        default: break;
    }
}

bool T_WholeWordlistHolder::SaveCommonBlocks(TStream& stream) {
    return stream.Write(&WordlistSettings, kSettingsBlockSize) == kSettingsBlockSize && MainNotes().SaveToStream(stream) && SavedTextSettings(stream);
}

// The settings block must come whole: a short one would leave the settings
// half read.
bool T_WholeWordlistHolder::ReadCommonBlocks(TStream& stream) {
    return stream.Read(&WordlistSettings, kSettingsBlockSize) == kSettingsBlockSize && MainNotes().ReadFromStream(stream) && ReadTextSettings(stream);
}

bool T_WholeWordlistHolder::SaveToStream(TStream& stream) {
    SetMainListCountForType();
    try {
        if (!TCorvaneholder::SaveToStream(stream) || !SaveCommonBlocks(stream)) return false;
        switch (MainFile.ListType) {
            case lt_word_list:
                fWLWords->SetVersionNumber(std::max(kMainListMinVersion, fWLWords->VersionNumber()));
                return fWLWords->SaveToStream(stream) && fStats->SaveToStream(stream) &&
                       fKeywordsList->SaveToStream(stream) && KWSettingsSaved(stream, fKeywordsList->Settings) &&
                       SavedColours(stream);
            case lt_detailed_consistency_list:
                return fDetailedConsistencyList->SaveToStream(stream) && fStats->SaveToStream(stream);
            case lt_relationship_list: {
                // Without an index there is no relationship list to write.
                TMutualInfoList* relationships = HasIndexHandler() ? IndexRelationshipList() : nullptr;
                return !relationships || relationships->SaveToStream(stream);
            }
            default:
                return true;
        }
    } catch (...) {
        return false;
    }
}

bool T_WholeWordlistHolder::SaveToFile(const std::u16string& fname, int32_t height, int32_t width, int32_t dpi) {
    try {
        if (fIndexHandler) {
            switch (MainFile.ListType) {
                case lt_word_list:
                case lt_relationship_list: break;
                case lt_wordlist_index_list: SaveIndexFiles(fname); return true;
                default: return false;
            }
        }
        TMutualInfoList* relationships =
            MainFile.ListType == lt_relationship_list && HasIndexHandler() ? IndexRelationshipList() : nullptr;
        if (relationships)
            SaveAParentFilenameInExtraStuff(relationships->fSourceIndexFilename);
        else if (MainFile.ListType != lt_keyword_list)
            return TCorvaneholder::SaveToFile(fname, height, width, dpi);
        // A key-word list or an index's relationship list is written under
        // the name as given, through a temporary file.
        const bool ok = SaveThroughTemporaryFile(fname, [&](TStream& stream) {
            return StartSaveToFile(stream, fname, height, width, dpi) && SaveToStream(stream);
        });
        if (ok) SavedFilename = fname;
        return ok;
    } catch (...) {
        return false;
    }
}

std::u16string T_WholeWordlistHolder::SavedFileNameFor(const std::u16string& fname) {
    const list_type type = MainFile.ListType;
    const bool as_given = type == lt_keyword_list || (fIndexHandler && type == lt_wordlist_index_list) ||
                          (type == lt_relationship_list && HasIndexHandler() && IndexRelationshipList());
    return as_given ? fname : TCorvaneholder::SavedFileNameFor(fname);
}

void T_WholeWordlistHolder::SaveIndexFiles(const std::u16string& fname) {
    TIndexHandler& index = *fIndexHandler;
    // An index being extended is written where it was opened.
    if (index.fIndexMode != ifom_read_and_add) index.SetIndexFilenames(fname);
    index.SetupSortedWords();
    fIndexWords->CopyLemmasToIndex(index);
    index.Save(MainNotes(), *fIndexWords->GridHeadings());
    fIndexWords->ListModified.Clear();
}

bool T_WholeWordlistHolder::ReadBody(TStream& stream) {
    const list_type type = MainFile.ListType;
    if (type == lt_relationship_list) {
        TMutualInfoList* relationships = HasIndexHandler() ? IndexRelationshipList() : nullptr;
        if (!relationships || !ReadCommonBlocks(stream) || !relationships->ReadFromStream(stream)) return false;
        SetCVBaseListsLCIDToTextSettingsLCID();
        relationships->SetLCID(ftextsettings.language_info.lcid);
        return true;
    }
    if (type != lt_word_list && type != lt_detailed_consistency_list) return false;
    if (!ReadCommonBlocks(stream)) return false;
    SetCVBaseListsLCIDToTextSettingsLCID();
    ShowShortProgress(FixedWideToString(ftextsettings.language_info.nome));
    bool ok;
    if (type == lt_detailed_consistency_list) {
        ok = fDetailedConsistencyList->ReadFromStream(stream);
        fWLWords->SetUnicode(fDetailedConsistencyList->OperatingInUnicode());
    } else {
        ok = fWLWords->ReadFromStream(stream);
    }
    if (!ok || !fStats->ReadFromStream(stream)) return false;
    if (!fWLWords->GetLemmaTextsChecked()) fWLWords->SetLemma_texts_checked(fStats->Count() == 1);
    if (fStats->Count() > 1) fStats->DoASort(-1, 0, fStats->Count() - 1, false);
    if (fWLWords->VersionNumber() > 0)
        return fKeywordsList->ReadFromStream(stream) && KWSettingsRead(stream, fKeywordsList->Settings) &&
               ReadColours(stream);
    return true;
}

bool T_WholeWordlistHolder::ReadWholeFromStream(TStream& stream) {
    return ReadBaseThenBody(stream, [&] { return ReadBody(stream); });
}

}  // namespace cv
