// Building an index: opening it for a word-list run, one token at a time,
// and saving.
//
// Types are found by their exact spelling (one hash look-up per token); a
// spelling not seen yet is looked up by its collation key and, when the
// collation finds it equal to a type, becomes another spelling of that type.
// Token records are collected in a buffer and written in runs; the chain
// link of a type's previous token is set in the buffer while that token is
// still there, else noted and written with the next run (records of an old
// index only at saving, so that a failure can leave the old index as it was).
//
// A new index is written beside the target and replaces an old one only
// when complete. Adding texts appends to the token file: the old head, the
// settings block after the records and the links changed in old records are
// kept and put back when building stops or saving fails. The type file,
// ".stats" and ".markup" are always written to temporary files renamed over
// the targets at the end.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/stats_unit.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "wordlists/index/IndexHandler.h"
#include "wordlists/index/MutualInfoList.h"

namespace cv {

int32_t IndexTokenBufferRecords = 1 << 21;

namespace {

void RemoveFile(const std::u16string& name) {
    std::error_code ignored;
    std::filesystem::remove(ToPath(name), ignored);
}

void RenameFile(const std::u16string& from, const std::u16string& to) {
    std::error_code ec;
    std::filesystem::rename(ToPath(from), ToPath(to), ec);
    if (ec) throw EFCreateError(u"Cannot create file \"" + to + u"\". " + UTF8ToString(ec.message()));
}

// A failed save of file: why (the stream's first error, which names the
// file), or that it was not saved.
[[noreturn]] void FailedToSave(const std::u16string& file, const std::u16string& why) {
    throw Exception(why.empty() ? Format(u"Failed to save %s", {file}) : why);
}

// The message with each temporary name of the build (the target's name
// followed by ".saving~" and six characters) put back to the file it stands
// for, so that errors name the index's own files.
std::u16string NamingTargets(std::u16string message, const std::vector<std::u16string>& temporary_files) {
    constexpr size_t kTemporarySuffix = 8 + 6;
    for (const std::u16string& temp : temporary_files) {
        if (temp.size() <= kTemporarySuffix) continue;
        const std::u16string target = temp.substr(0, temp.size() - kTemporarySuffix);
        for (size_t at = message.find(temp); at != std::u16string::npos; at = message.find(temp, at + target.size()))
            message.replace(at, temp.size(), target);
    }
    return message;
}

}  // namespace

// ---- opening ----

bool TIndexHandler::LoadedTheFiles() {
    if (fIndexMode == ifom_read_only) return LoadedForQueries();
    return OpenForBuilding();
}

bool TIndexHandler::OpenForBuilding() {
    TAcceptedFiles found;
    if (!TestIndexFiles(found)) return false;
    if (found.types != found.tokens) {
        ReportOnlyOneOfTypeAndTokenFiles();
        return false;
    }
    DropTemporaryFiles();
    fBuildError.clear();
    fTokenBuffer.clear();
    fTokenBuffer.reserve(static_cast<size_t>(std::clamp(IndexTokenBufferRecords, 1, 4096)));
    fPendingPatches.clear();
    fOldPatches.clear();
    fOldTokenHead.clear();
    fOldTokenTail.clear();
    TokenIndexTree->Clear();
    TypeIndexTree->Clear();
    fTypeState.clear();

    // A create request, or no index there (a stale ".stats" alone is
    // overwritten): a new index written beside the old files.
    if (fIndexMode == ifom_create || !found.types) {
        fReplacing = true;
        IndexSettings.previous_token_count = 0;
        SetSourceBytePositionsMark(IndexSettings);
        fOldTokenEntries = 0;
        fBufferStart = 0;
        overall_index_types = 0;
        TokenIndexTree->fTotal_tokens = 0;
        fTypeFileStream.reset();
        fTokenBuildName = NewTemporaryFileBeside(TokenOrderFilename);
        fTemporaryFiles.push_back(fTokenBuildName);
        fTokenFileStream = std::make_unique<TTokenFileStream>(fTokenBuildName, fmCreate, this);
        fTokenFileStream->SetUnicode(IsUnicode());
        fTextNumberBase = 0;
        return fTokenFileStream->WriteNEntries(0);
    }

    // Adding texts to an existing index.
    fReplacing = false;
    fTokenBuildName = TokenOrderFilename;
    if (!OpenExistingIndex(fmOpenRead | fmShareDenyNone) || !fOk) return false;
    LoadTypes();
    try {
        TTokenFileStream& tokens = *fTokenFileStream;
        fOldTokenEntries = tokens.fTokenEntries;
        const int64_t records_end = TTokenFileStream::TokenRecPosition(fOldTokenEntries);
        const int64_t size = tokens.Size();
        fOldTokenHead.resize(kIndexHeadSize);
        tokens.SetPosition(0);
        tokens.ReadBuffer(fOldTokenHead.data(), kIndexHeadSize);
        fOldTokenTail.resize(static_cast<size_t>(size - records_end));
        tokens.SetPosition(records_end);
        tokens.ReadBuffer(fOldTokenTail.data(), static_cast<int64_t>(fOldTokenTail.size()));
        tokens.Truncate();
    } catch (const Exception&) {
        fOk = false;
        throw Exception(Format(u"Failed to read %s", {TokenOrderFilename}));
    }
    fBufferStart = fOldTokenEntries;
    TokenIndexTree->fTotal_tokens = fOldTokenEntries;
    TypeStatesFromRecords();
    // The texts of the old index keep their numbers.
    fTextNumberBase = fStats ? fStats->Count() : 0;
    return true;
}

// ---- per text and per token ----

bool TIndexHandler::ReadyToStartComputing() {
    this_files_index_entries = 0;
    DudSeeds = 0;
    fHapaxes = 0;
    return fOk;
}

void TIndexHandler::SetRunningWordsAtFileStart(int32_t N) {
    MyYieldProcess();
    this_files_index_entries = 0;
    run_ws_atFileStart = N;
    IndexSettings.temp_count = N + PreviousTokenCountFromStored(IndexSettings.previous_token_count);
    fTextStartPlace = static_cast<int32_t>(TokenIndexTree->fTotal_tokens);
}

int32_t TIndexHandler::CurrentTokenIndexSize() const {
    if (!fTokenFileStream) return 0;
    return std::max(fTokenFileStream->fTokenEntries, fBufferStart + static_cast<int32_t>(fTokenBuffer.size()));
}

bool TIndexHandler::StopBuilding(const std::u16string& why) {
    fOk = false;
    if (fBuildError.empty()) {
        fBuildError = NamingTargets(fFilename + u": " + why, fTemporaryFiles);
        if (keeping_log) AddToLogFile(fBuildError);
    }
    return false;
}

bool TIndexHandler::HandleAWord(int32_t& NewTypes, std::u16string_view Word, uint8_t Marks, int32_t RunningWords,
                                int64_t BytePosition, int32_t TextNumber) {
    return HandleAWord(NewTypes, TUnitSpan{Word.data(), static_cast<uint32_t>(Word.size())}, TUnitSpan{}, Marks,
                       RunningWords, BytePosition, TextNumber, true);
}

bool TIndexHandler::HandleAWord(int32_t& NewTypes, TUnitSpan Word, TUnitSpan, uint8_t Marks, int32_t RunningWords,
                                int64_t BytePosition, int32_t TextNumber, bool WordIsUnicode) {
    if (!fOk || !fTokenFileStream || fIndexMode == ifom_read_only) return false;
    MyYieldProcess();
    const int64_t place = TokenIndexTree->fTotal_tokens;
    if (TTokenFileStream::TokenFileSize(place + 1) >= IndexFileByteLimit)
        return StopBuilding(u"index would exceed 2 GB");
    if (BytePosition < 0 || BytePosition > std::numeric_limits<int32_t>::max())
        return StopBuilding(u"text positions beyond 2 GB cannot be indexed");

    // The word in the index's encoding.
    const bool unicode = IsUnicode();
    std::u16string_view word16;
    std::string_view word8;
    if (WordIsUnicode == unicode) {
        if (unicode)
            word16 = {static_cast<const char16_t*>(Word.p), Word.units};
        else
            word8 = {static_cast<const char*>(Word.p), Word.units};
    } else if (unicode) {
        fWordScratch16 = AnsiToString({static_cast<const char*>(Word.p), Word.units}, CodePage());
        word16 = fWordScratch16;
    } else {
        fWordScratch8 = StringToAnsi({static_cast<const char16_t*>(Word.p), Word.units}, CodePage());
        word8 = fWordScratch8;
    }

    TTokenIndexTree& tree = *TokenIndexTree;
    const std::string_view spelling =
        unicode ? std::string_view(reinterpret_cast<const char*>(word16.data()), word16.size() * sizeof(char16_t))
                : word8;
    const uint64_t hash = TSpellingTable::Hash(spelling);
    uint32_t slot = tree.spellings.Find(spelling, hash);

    if (slot == TSpellingTable::kNone) {
        // A spelling not seen: the collation may find it equal to a type.
        const std::u16string as_string = unicode ? std::u16string(word16) : AnsiToString(word8, CodePage());
        std::string key = CollationKey(as_string);
        if (auto it = tree.by_collation_key.find(key); it != tree.by_collation_key.end()) {
            slot = it->second;
        } else {
            if (overall_index_types >= kMaxIndexTypes) return StopBuilding(u"index would exceed 268,435,455 types");
            auto rec = std::make_unique<TIndexTypeRec>();
            std::memset(rec->spare, 0xFF, sizeof rec->spare);
            rec->n_texts = 1;
            rec->freq = 1;
            rec->word_type_num = static_cast<uint32_t>(overall_index_types);
            rec->last_running_word_count = RunningWords;
            rec->first_token_place = rec->last_token_place = static_cast<int32_t>(place);
            slot = static_cast<uint32_t>(tree.records.size());
            fTypeState.push_back({rec->word_type_num, rec->last_token_place, 1, 1, RunningWords});
            tree.by_collation_key.emplace(std::move(key), slot);
            tree.records.push_back(std::move(rec));
            ++NewTypes;
            ++overall_index_types;
            ++this_files_index_entries;
            slot |= 0x80000000u;  // new: nothing to count or link below
        }
        // This spelling is found at once from now on.
        const uint32_t at = slot & 0x7FFFFFFFu;
        tree.spellings.Add(spelling, at);
        if (slot & 0x80000000u) {
            if (unicode)
                tree.records[at]->w.assign(word16);
            else
                tree.records[at]->w8.assign(word8);
        }
    }

    TTypeBuildState& type = fTypeState[slot & 0x7FFFFFFFu];
    if (!(slot & 0x80000000u)) {
        ++type.freq;
        // Its previous token lies in an earlier text.
        if (type.last_token_place < fTextStartPlace) {
            ++type.n_texts;
            ++this_files_index_entries;
        }
        type.last_running_word_count = RunningWords;
        PatchNextKnownToken(type.last_token_place, static_cast<int32_t>(place));
        type.last_token_place = static_cast<int32_t>(place);
    }

    TTokensFileRec& token = fTokenBuffer.emplace_back();
    token.word_type_number = IndexTypeNumber(type.type_number) | (uint32_t{Marks & 7u} << 28);
    token.next_known_token = -1;
    token.file_number = TextNumber + fTextNumberBase;
    token.file_byte_position = static_cast<int32_t>(BytePosition);
    ++tree.fTotal_tokens;
    if (static_cast<int64_t>(fTokenBuffer.size()) >= IndexTokenBufferRecords) {
        try {
            FlushTokens(false);
        } catch (const Exception& e) {
            return StopBuilding(e.Message());
        }
    }
    return true;
}

void TIndexHandler::TypeStatesFromRecords() {
    fTypeState.clear();
    fTypeState.reserve(TokenIndexTree->records.size());
    for (const auto& rec : TokenIndexTree->records)
        fTypeState.push_back({IndexTypeNumber(rec->word_type_num), rec->last_token_place, rec->freq, rec->n_texts,
                              rec->last_running_word_count});
}

void TIndexHandler::TypeStatesToRecords() {
    auto& records = TokenIndexTree->records;
    for (size_t i = 0; i < records.size() && i < fTypeState.size(); ++i) {
        const TTypeBuildState& type = fTypeState[i];
        TIndexTypeRec& rec = *records[i];
        rec.last_token_place = type.last_token_place;
        rec.freq = type.freq;
        rec.n_texts = type.n_texts;
        rec.last_running_word_count = type.last_running_word_count;
    }
    fTypeState.clear();
}

void TIndexHandler::PatchNextKnownToken(int32_t place, int32_t next) {
    if (place >= fBufferStart)
        fTokenBuffer[static_cast<size_t>(place - fBufferStart)].next_known_token = next;
    else if (place >= fOldTokenEntries)
        fPendingPatches.emplace_back(place, next);
    else
        fOldPatches.emplace_back(place, next);
}

void TIndexHandler::FlushTokens(bool all) {
    TTokenFileStream& tokens = *fTokenFileStream;
    // The newer half stays, so that the links of most types still find their
    // previous token in memory.
    const size_t n = all ? fTokenBuffer.size() : std::max<size_t>(1, fTokenBuffer.size() / 2);
    if (n > 0 && !fTokenBuffer.empty()) {
        tokens.SetPosition(TTokenFileStream::TokenRecPosition(fBufferStart));
        tokens.WriteBuffer(fTokenBuffer.data(), kTokenRecSize * static_cast<int64_t>(n));
        fBufferStart += static_cast<int32_t>(n);
        tokens.fTokenEntries = fBufferStart;
        fTokenBuffer.erase(fTokenBuffer.begin(), fTokenBuffer.begin() + static_cast<ptrdiff_t>(n));
    }
    // Each record is linked once: in file order, one write each.
    std::sort(fPendingPatches.begin(), fPendingPatches.end());
    for (const auto& [place, next] : fPendingPatches) {
        tokens.SetPosition(TTokenFileStream::TokenRecPosition(place) + offsetof(TTokensFileRec, next_known_token));
        tokens.WriteValue(next);
    }
    fPendingPatches.clear();
}

bool TIndexHandler::MakeLastEntryEOT() {
    const int64_t last = TokenIndexTree->fTotal_tokens - 1;
    if (last < 0 || !fTokenFileStream) return false;
    if (last >= fBufferStart) {
        uint32_t& n = fTokenBuffer[static_cast<size_t>(last - fBufferStart)].word_type_number;
        n = IndexTypeNumber(n) | kTypeRecTextEnd;
        MyYieldProcess();
        return true;
    }
    // The old index's last token already ends its text.
    if (last < fOldTokenEntries) return true;
    try {
        return fTokenFileStream->MakeLastEntryEOT();
    } catch (const Exception&) {
        return false;
    }
}

bool TIndexHandler::UpdatedMarkupSections(TSectionStartsList& List) {
    for (int32_t i = 0; i < List.Count(); ++i) {
        auto* holder = List.HolderAt(i);
        List.Extract(holder);
        --i;
        fMarkupSectionStarts->Add(holder);
    }
    return true;
}

void TIndexHandler::ConvertToUnicode() {
    if (IsUnicode()) return;
    const uint32_t code_page = CodePage();
    TTokenIndexTree& tree = *TokenIndexTree;
    for (auto& rec : tree.records) {
        if (!rec) continue;
        rec->w = AnsiToString(rec->w8, code_page);
        rec->w8.clear();
        rec->w8.shrink_to_fit();
    }
    TSpellingTable wide;
    tree.spellings.ForEach([&](std::string_view word, uint32_t slot) {
        const std::u16string w = AnsiToString(word, code_page);
        wide.Add({reinterpret_cast<const char*>(w.data()), w.size() * sizeof(char16_t)}, slot);
    });
    tree.spellings = std::move(wide);
    SetUnicode(true);
}

void TIndexHandler::ResetTheSettingsFromTextbuf() {
    wordlist_index_settings_rec buffer;
    GetWordlistIndexSettings(buffer);
    IndexSettings.min_show_frequency = buffer.min_show_frequency;
    IndexSettings.mutual_inforec = buffer.mutual_inforec;
    IndexSettings.cluster_settings = buffer.cluster_settings;
    TConcSettingsRec32 conc;
    GetConcSaveRec(conc);
    IndexSettings.collocation_rec.collocate_horizons = conc.colloc_horizons;
}

// ---- saving ----

bool TIndexHandler::ProcessAfterWordHandling(const std::u16string& Notes) {
    TMyStreamableStringlist notes;
    TGridHeaderList headings(lt_wordlist_index_list);
    if (fTypeFileStream) {
        notes.Assign(*fTypeFileStream->fNotes);
        headings.CopyFrom(*fTypeFileStream->fGridHeadings);
    } else {
        headings.LoadStandardSet(lt_wordlist_index_list);
    }
    if (fIndexMode == ifom_read_and_add && !fReplacing) notes.Add(u"adding further data to index");
    notes.Add(Notes);
    const bool ok = Save(notes, headings);
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
    return ok;
}

bool TIndexHandler::Save(TMyStreamableStringlist& Notes, TGridHeaderList& Headings) {
    if (GlobalProgress) GlobalProgress->ProgressShortMessage(u"saving");
    bool ok = false;
    if (fIndexMode == ifom_read_only) {
        ok = SaveStatsAndMarkup();
        // The type file was opened for reading: its headings and notes are
        // rewritten through a second, writable opening.
        try {
            if (ok && fTypeFileStream) {
                TTypeFileStream writer(TypeOrderFilename, fmOpenReadWrite | fmShareDenyNone, this);
                writer.fGridHeadingsStart = fTypeFileStream->fGridHeadingsStart;
                ok = writer.RewriteHeadingsAndNotes(Notes, Headings);
            }
        } catch (const Exception&) {
            ok = false;
        }
    } else {
        ok = SaveBuilt(Notes, Headings);
    }
    if (ok && GlobalProgress) GlobalProgress->ProgressShortMessage(u"done");
    return ok;
}

bool TIndexHandler::SaveBuilt(TMyStreamableStringlist& Notes, TGridHeaderList& Headings) {
    if (!fTokenFileStream || !fOk) {
        RestoreOldIndex();
        FailedToSave(TokenOrderFilename, fBuildError);
    }
    try {
        // The types, freed as they are written, in number order.
        TypeStatesToRecords();
        TypeIndexTree->Clear();
        for (auto& rec : TokenIndexTree->records) {
            rec->word_type_num = IndexTypeNumber(rec->word_type_num);
            TypeIndexTree->Add(std::move(rec));
        }
        TokenIndexTree->Clear();
        const std::u16string types_name = NewTemporaryFileBeside(TypeOrderFilename);
        fTemporaryFiles.push_back(types_name);
        auto types = std::make_unique<TTypeFileStream>(types_name, fmCreate, this);
        types->SetUnicode(IsUnicode());
        types->fNotes->Assign(Notes);
        types->fGridHeadings->CopyFrom(Headings);
        types->fTypeEntries = overall_index_types;
        if (!types->WriteAllData(*TypeIndexTree)) {
            // A write error, or the file reached the limit.
            FailedToSave(TypeOrderFilename,
                         types->Failure().empty() ? TypeOrderFilename + u": index would exceed 2 GB" : types->Failure());
        }

        // The token file: the last records and links, head, settings block.
        TTokenFileStream& tokens = *fTokenFileStream;
        FlushTokens(true);
        std::sort(fOldPatches.begin(), fOldPatches.end());
        fOldLinks.clear();
        for (const auto& [place, next] : fOldPatches) {
            const int64_t at = TTokenFileStream::TokenRecPosition(place) + offsetof(TTokensFileRec, next_known_token);
            tokens.SetPosition(at);
            fOldLinks.emplace_back(place, tokens.ReadValue<int32_t>());
            tokens.SetPosition(at);
            tokens.WriteValue(next);
        }
        tokens.fTokenEntries = static_cast<int32_t>(TokenIndexTree->fTotal_tokens);
        if (!tokens.Saved()) FailedToSave(TokenOrderFilename, tokens.Failure());
        tokens.SetPosition(TTokenFileStream::TokenRecPosition(tokens.fTokenEntries));
        IndexSettings.version_number = std::max(1, IndexSettings.version_number);
        // The words are written: their encoding is decided.
        IndexSettings.index_unicode_known = true;
        WriteIndexSettings(tokens, IndexSettings, fPai ? fPai->TextSettings() : BufferTextSettings());
        tokens.Flush();
        if (tokens.Size() >= IndexFileByteLimit)
            FailedToSave(TokenOrderFilename, TokenOrderFilename + u": index would exceed 2 GB");

        // ".stats" and ".markup" beside theirs.
        std::u16string stats_name, markup_name;
        if (fStats) {
            if (GlobalProgress) GlobalProgress->ProgressShortMessage(u"statistics");
            stats_name = NewTemporaryFileBeside(StatsFilename);
            fTemporaryFiles.push_back(stats_name);
            markup_name = NewTemporaryFileBeside(MarkupSectionsFilename);
            fTemporaryFiles.push_back(markup_name);
            if (!fStats->SaveToFile(stats_name)) FailedToSave(StatsFilename, LastSaveFailure());
            if (!fMarkupSectionStarts->SaveToFile(markup_name))
                FailedToSave(MarkupSectionsFilename, LastSaveFailure());
        }

        // Everything is written: the new files take the places of the old.
        types->Flush();
        fTypeFileStream = std::move(types);
        RenameFile(types_name, TypeOrderFilename);
        if (fReplacing) RenameFile(fTokenBuildName, TokenOrderFilename);
        if (fStats) {
            RenameFile(stats_name, StatsFilename);
            RenameFile(markup_name, MarkupSectionsFilename);
        } else if (fReplacing) {
            // Those of a replaced index do not belong to the new one.
            RemoveFile(StatsFilename);
            RemoveFile(MarkupSectionsFilename);
        }
        fTemporaryFiles.clear();
        fOldPatches.clear();
        fOldLinks.clear();
        fOldTokenHead.clear();
        fOldTokenTail.clear();
        fTokenBuildName = TokenOrderFilename;
        fReplacing = false;
        fOldTokenEntries = tokens.fTokenEntries;
        fBufferStart = tokens.fTokenEntries;
        overall_index_types = fTypeFileStream->fTypeEntries;
        TotalTokensInIndex = tokens.fTokenEntries - IndexSettings.breakpoint_tokens;
        fSaved = true;
        // Building is over: a further save rewrites the statistics, markup,
        // headings and notes of the index as saved.
        fIndexMode = ifom_read_only;
        return true;
    } catch (const Exception& e) {
        // Named before the temporary files go.
        const std::u16string why = NamingTargets(fBuildError.empty() ? e.Message() : fBuildError, fTemporaryFiles);
        RestoreOldIndex();
        FailedToSave(TokenOrderFilename, why);
    }
}

void TIndexHandler::RestoreOldIndex() {
    fOk = false;
    if (fTokenFileStream && !fReplacing && fOldTokenHead.size() == kIndexHeadSize) {
        try {
            TTokenFileStream& tokens = *fTokenFileStream;
            for (const auto& [place, old] : fOldLinks) {
                tokens.SetPosition(TTokenFileStream::TokenRecPosition(place) +
                                   offsetof(TTokensFileRec, next_known_token));
                tokens.WriteValue(old);
            }
            const int64_t records_end = TTokenFileStream::TokenRecPosition(fOldTokenEntries);
            tokens.SetSize(records_end);
            tokens.SetPosition(records_end);
            tokens.WriteBuffer(fOldTokenTail.data(), static_cast<int64_t>(fOldTokenTail.size()));
            tokens.SetPosition(0);
            tokens.WriteBuffer(fOldTokenHead.data(), kIndexHeadSize);
            tokens.Flush();
            tokens.fTokenEntries = fOldTokenEntries;
        } catch (const Exception&) {
            if (keeping_log) AddToLogFile(Format(u"Failed to save %s", {TokenOrderFilename}));
        }
    }
    fOldLinks.clear();
    fOldTokenHead.clear();
    fOldTokenTail.clear();
    fTokenBuffer.clear();
    fPendingPatches.clear();
    fOldPatches.clear();
    if (fReplacing) fTokenFileStream.reset();
    DropTemporaryFiles();
}

void TIndexHandler::DropTemporaryFiles() {
    for (const auto& name : fTemporaryFiles) RemoveFile(name);
    fTemporaryFiles.clear();
}

void TIndexHandler::AbandonBuilding() {
    if (fIndexMode != ifom_read_only && !fSaved && fTokenFileStream) RestoreOldIndex();
    DropTemporaryFiles();
}

bool TIndexHandler::SaveStatsAndMarkup() {
    if (!fStats) return false;
    try {
        if (GlobalProgress) GlobalProgress->ProgressShortMessage(u"statistics");
        return fStats->SaveToFile(StatsFilename) && fMarkupSectionStarts->SaveToFile(MarkupSectionsFilename);
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace cv
