// The saved form of result lists: the base layer (formulas, headings,
// stored-list information, end marker), the lemma layer (sort settings, the
// string mode, the rows with their private data and joined rows), the
// private-data block of a row and the stored strings of rows.
#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/Parser.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/list_types.h"
#include "runtime/strings/my_string_functions_kinds.h"

namespace cv {

// Rethrows the exception being handled so its type can be matched, which means it may only be
// called from inside a catch handler. A library Exception gives its own message, bad_alloc a fixed
// text, and any other std::exception its what() text converted with code page 0.
std::u16string MessageOfCurrentException() {
    try {
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return u"out of memory";
    } catch (const std::exception& e) {
        return ConvertedToWideString(0u, e.what(), static_cast<int32_t>(std::strlen(e.what())));
    }
}

namespace {

// Written after the stored-list information. A reader checks for it only when the stored version
// is at least kFirstVersionWithEndMarker.
constexpr int32_t kEndMarker = 6789;
// Saves only raise the stored version to this value, never lower it, so a list read from a file
// with a higher number keeps that number.
constexpr int32_t kSavedListVersion = 21;       // writers raise version_number to this
constexpr int32_t kFirstVersionWithEndMarker = 10;
constexpr int32_t kPrivateDataVersion = 4;      // writers raise the details' version to this
// A row's private block starts with a 16-bit value. This value means a version number follows; a
// value below it is the old one-character category text itself.
constexpr uint16_t kPrivateDataMarker = 254;
constexpr int32_t kRowsPerProgressStep = 1024;
// Rows and their strings lie scattered in memory. A save takes the rows in
// groups: before writing a group it asks for the objects of the group after
// next and for the strings of the next one, in short loops whose misses overlap.
constexpr int32_t kPrefetchGroup = 16;

// Writes a copy of a record whole.
template <class T>
void WriteRecord(TStream& stream, const T& rec) {
    // Writes every byte of the record, padding and spare fields included, so callers zero those
    // parts in their copy first.
    stream.WriteBuffer(&rec, sizeof rec);
}

}  // namespace

// ---------------------------------------------------------------------------
// Private-data block

bool TPrivateObj::SaveToStream(TCVBaseDataClass&, TStream& stream, TStoredListInfoHolder& info) {
    // The version is raised on the row's own details, not on a copy, so the live object also
    // carries version 4 after a save.
    if (fdetails.version < kPrivateDataVersion) fdetails.version = kPrivateDataVersion;
    try {
        // The parts go out in this order: font list, deleted byte (only when the information
        // allows it), marker, version, details record, annotations. TPrivateObj::ReadFromStream
        // reads them in the same order.
        const bool fonts = ExtraFontList.XSaveToStream(stream, info.VersionNumber());
        if (info.data.can_save_deleted) stream.WriteValue<uint8_t>(fdetails.deleted ? 1 : 0);
        stream.WriteValue<uint16_t>(kPrivateDataMarker);
        stream.WriteValue<int32_t>(fdetails.version);
        if (!fonts) return false;
        // A load makes the joined rows again, so join_created_in_load is a
        // fact of the running process and is not stored.
        TPrivateDetailsRec3 rec = fdetails;
        rec.join_created_in_load = false;
        // The spare fields are cleared in the copy, so whatever the running process left in them
        // never reaches the file.
        std::memset(rec.spareB, 0, sizeof rec.spareB);
        std::memset(rec.spare, 0, sizeof rec.spare);
        if (!WriteExactly(stream, &rec, sizeof rec)) return false;
        return annotations.SaveToStream(stream);
    } catch (...) {
        return false;
    }
}

bool TPrivateObj::ReadFromStream(TCVBaseDataClass& list, TStream& stream, TStoredListInfoHolder& info,
                                 std::u16string* error) {
    // The details are cleared first, so fields that an older version does not store stay zero.
    fdetails = TPrivateDetailsRec3{};
    bool deleted = false;
    try {
        ExtraFontList.Clear();
        ExtraFontList.XReadFromStream(stream, info.VersionNumber());
        // The deleted flag is held in a local and assigned only after the details are read,
        // because the ReadBuffer below overwrites the whole details record.
        if (info.data.can_save_deleted) deleted = stream.ReadValue<bool>();
        const uint16_t marker = stream.ReadValue<uint16_t>();
        int32_t version = 0;
        // A marker above 254 skips this branch and leaves version at 0. The block is then read
        // like a version-0 or version-1 block: one string, then the matched flag.
        if (marker == kPrivateDataMarker) {
            version = stream.ReadValue<int32_t>();
            fdetails.version = version;
            if (version >= 2) {
                // Version 2 stored the first 8 bytes of the details; the
                // version field repeats the one just read.
                stream.ReadBuffer(&fdetails, version >= 3 ? sizeof fdetails : 8);
                // Counts the rows that carry a mark. ReadOneRow restores the count if the row is
                // later dropped.
                if (fdetails.marcacao != 0) ++list.MarcacoesExistentes;
            } else {
                // Versions 0 and 1 stored only this one flag in place of the record.
                fdetails.joined_elsewhere = stream.ReadValue<bool>();
            }
        }
        fdetails.deleted = deleted;
        annotations.Clear();
        if (marker >= kPrivateDataMarker) {
            // From version 4 there is a list of annotations. Before that there was a single
            // string, which becomes one annotation in the predefined set column with the category
            // colour taken from the details.
            if (version >= 4) {
                if (!annotations.ReadFromStream(stream)) throw EReadError(u"annotations of a row");
            } else {
                annotations.AddOne(TStringTrueColumnAndColourRec{list.PredefinedSetColumnNumber(),
                                                                 fdetails.to_v3_category_colour, ReadAString(stream)});
            }
        } else {
            // The oldest form: the marker is the one-character category text.
            annotations.AddOne(TStringTrueColumnAndColourRec{list.PredefinedSetColumnNumber(),
                                                             fdetails.to_v3_category_colour,
                                                             std::u16string(1, static_cast<char16_t>(marker))});
        }
        // The matched flag follows the block only in the old forms: a marker below 254, or a
        // version below 2.
        if (marker < kPrivateDataMarker || version < 2) fdetails.matched = stream.ReadValue<bool>();
        return true;
    } catch (...) {
        // On failure all three parts are cleared, so the row keeps no half-read private data.
        if (error) *error = u"private data of a row: " + MessageOfCurrentException();
        fdetails = TPrivateDetailsRec3{};
        annotations.Clear();
        ExtraFontList.Clear();
        return false;
    }
}

bool TCVBaseListObject::SavePrivateToStream(TCVBaseDataClass& list, TStream& stream, TStoredListInfoHolder& info) {
    // Returns false when the row has no private object. The list's save loop calls this only after
    // it has checked that the object exists.
    return privateobj && privateobj->SaveToStream(list, stream, info);
}

bool TCVBaseListObject::ReadPrivateFromStream(TCVBaseDataClass& list, TStream& stream, TStoredListInfoHolder& info,
                                              std::u16string* error) {
    // Creates the private object when there is none, so the read always has an object to fill.
    return EnsurePrivateObjExists().ReadFromStream(list, stream, info, error);
}

// ---------------------------------------------------------------------------
// Stored strings of rows

bool TCVBaseListObject::SaveEntryStringToStream(TStream& stream, const void* s, bool unicode) const {
    // When the text is already in the row's mode, it is written as it is; a null string is written
    // with length 0. Otherwise it is widened first and then written in the requested mode.
    if (unicode == RowInUnicode()) {
        const int32_t n = s ? EntryStringFunctions(unicode).LengthFunct(s) : 0;
        // Nothing is written that the reader would refuse.
        if (n > kUnknownLengthPointerLimit) return false;
        return WriteKnownLengthPointer(stream, s, unicode, n);
    }
    const std::u16string text = EntryStringText(s);
    if (unicode) {
        if (text.size() > static_cast<size_t>(kUnknownLengthPointerLimit)) return false;
        return WriteKnownLengthPointer(stream, std::u16string_view(text));
    }
    // Narrowing uses the parent list's code page, or code page 0 when the row has no parent.
    const std::string bytes = ConvertedFromWideString(static_cast<UINT>(Parent ? Parent->Codepage : 0), text.data(),
                                                      static_cast<int32_t>(text.size()));
    if (bytes.size() > static_cast<size_t>(kUnknownLengthPointerLimit)) return false;
    return WriteKnownLengthPointer(stream, std::string_view(bytes));
}

namespace {

// Allocation callbacks for ReadUnknownLengthPointerToNew: units are UTF-16 code units here and
// bytes in AllocateInArena8.
void* AllocateInArena(void* arena, int32_t units) {
    return static_cast<TEntryStringArena*>(arena)->AllocateForOverwrite(static_cast<size_t>(units) * sizeof(char16_t));
}

void* AllocateInArena8(void* arena, int32_t units) {
    return static_cast<TEntryStringArena*>(arena)->AllocateForOverwrite(static_cast<size_t>(units));
}

}  // namespace

TEntryString TCVBaseListObject::ReadEntryStringFromStream(TStream& stream, bool unicode) {
    // Rows are read by the million: a text of the row's mode goes straight
    // into the arena, another through one reused buffer.
    if (unicode == RowInUnicode())
        return ReadUnknownLengthPointerToNew(stream, unicode, unicode ? AllocateInArena : AllocateInArena8, &Arena());
    // One buffer per thread is reused for every converted row. An empty text gives a null entry
    // string, not an empty one.
    thread_local TTextBlock block;
    ReadUnknownLengthPointerInto(stream, block, unicode);
    if (block.Count() == 0) return nullptr;
    return NewEntryString(EntryStringToWide(block.Pointer(), unicode, Parent->Codepage));
}

// ---------------------------------------------------------------------------
// Base layer

bool TCVBaseDataClass::SaveToStream(TStream& stream) {
    // The order here (formulas, headings, stored-list information, end marker) is the order
    // ReadFromStream reads.
    LastStreamError.clear();
    try {
        fParseFormulaHandler->SaveToStream(stream);  // false only when there are no formulas
        fGridHeadings->SaveToStream(stream);
        TStoredListInfo& info = StoredListInfo->data;
        info.can_save_deleted = true;
        // entries starts as the full row count. The lemma layer rewrites it when some rows are
        // skipped during the save.
        info.entries = fCount;
        info.not_for_saving_entries = 0;
        info.version_number = std::max(info.version_number, kSavedListVersion);
        if (!StoredListInfo->SaveToStream(stream)) {
            LastStreamError = u"SaveToStream: the stored-list information could not be written";
            return false;
        }
        stream.WriteValue<int32_t>(kEndMarker);
        return true;
    } catch (...) {
        LastStreamError = u"SaveToStream: " + MessageOfCurrentException();
        return false;
    }
}

bool TCVBaseDataClass::ReadFromStream(TStream& stream) {
    LastStreamError.clear();
    // The list is cleared and given a new undo list and information holder before any bytes are
    // read, so a failed read leaves an empty list rather than the old one.
    Clear();
    UndoList = std::make_unique<TUndoList>(fEntriesClass);
    StoredListInfo = std::make_unique<TStoredListInfoHolder>();
    try {
        fParseFormulaHandler->ReadFromStream(stream);
        fGridHeadings->ReadFromStream(stream);
        // Column set numbers depend on the headings, so they are rebuilt right after the headings
        // are read.
        RecomputeColumnSetnums();
    } catch (...) {
        LastStreamError = u"ReadFromStream: formulas or headings: " + MessageOfCurrentException();
        return false;
    }
    if (!StoredListInfo->ReadFromStream(stream)) {
        LastStreamError = u"ReadFromStream: the stored-list information is short or damaged";
        return false;
    }
    // Files before version 10 end the base layer without a marker.
    if (StoredListInfo->VersionNumber() >= kFirstVersionWithEndMarker) {
        int32_t marker = 0;
        if (!ReadExactly(stream, &marker, sizeof marker)) {
            LastStreamError = u"ReadFromStream: the stream ends before the end marker";
            return false;
        }
        if (marker != kEndMarker) {
            LastStreamError = Format(u"ReadFromStream: end marker %d instead of 6789", {static_cast<int64_t>(marker)});
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Lemma layer

namespace {

// Before the group of rows starting at i is written: the first two cache lines
// of each row object two groups on, and the strings of each row one group on.
void PrefetchGroupsAhead(TCVBaseListObject* const* rows, int32_t i, int32_t n) {
    // Worked example with kPrefetchGroup 16: at i = 32, the first 128 bytes of the objects of rows
    // 64 to 79 are fetched, together with the strings of rows 48 to 63. Both ranges are cut at n
    // near the end of the list.
    const int32_t objects_end = std::min(n, i + 3 * kPrefetchGroup);
    for (int32_t r = i + 2 * kPrefetchGroup; r < objects_end; ++r) {
        __builtin_prefetch(rows[r]);
        __builtin_prefetch(reinterpret_cast<const char*>(rows[r]) + 64);
    }
    const int32_t strings_end = std::min(n, i + 2 * kPrefetchGroup);
    for (int32_t r = i + kPrefetchGroup; r < strings_end; ++r)
        if (rows[r]) rows[r]->PrefetchStoredStrings();
}

void ReportPercent(int32_t i, int32_t out_of) {
    // The product is taken in 64 bits: 30,000,000 rows times 100 would overflow int32. An out_of
    // of 0 reports nothing, which avoids a division by zero.
    if (GlobalProgress && out_of > 0)
        GlobalProgress->ThisPercent(static_cast<int32_t>(static_cast<int64_t>(i) * 100 / out_of));
}

}  // namespace

bool TCVBaseLemmaMatchCapableList::SaveToStream(TStream& stream) {
    // If the base layer fails, nothing of the lemma layer is written.
    if (!TCVBaseDataClass::SaveToStream(stream)) return false;
    bool result = true;
    try {
        // Setting the flag stops a reader from re-sorting alphabetically. A Version_Num of at
        // least 1 stops a reader from replacing the settings with defaults.
        CVSortSettings.knows_whether_alph_ascending = true;
        CVSortSettings.Version_Num = std::max(CVSortSettings.Version_Num, 1);
        // Only the copy is cleared; the comparer bindings sit outside the stored record in any
        // case.
        TSortSettingsStored settings = CVSortSettings.stored();
        settings.sparebytes = 0;
        settings.padding2 = 0;
        std::memset(settings.padding1, 0, sizeof settings.padding1);
        std::memset(settings.mainsorts_placeholder, 0, sizeof settings.mainsorts_placeholder);
        std::memset(settings.privatesorts_placeholder, 0, sizeof settings.privatesorts_placeholder);
        WriteRecord(stream, settings);
        // Mode byte, then a reserved zero byte; ReadFromStream reads them as a bool and a skipped
        // byte.
        stream.WriteValue<uint8_t>(fOperatingInUnicode ? 1 : 0);
        stream.WriteValue<uint8_t>(0);

        int32_t saved = 0;
        const int32_t n = fCount;
        // Each saved row is written as: its record, a private flag byte with the optional private
        // block, then a joined flag byte with the optional count and the joined rows.
        for (int32_t i = 0; i < n && result; ++i) {
            MyYieldProcess();
            current_entry_saving = i;
            // Prefetching runs once per group of 16 rows, at the group's first row.
            if (i % kPrefetchGroup == 0) PrefetchGroupsAhead(CurrentList.get(), i, n);
            TCVBaseListObject* row = GetADataEntry(i);
            // A row flagged not_for_saving is left out entirely, which also skips its progress
            // report.
            if (row->PrivateDetails().not_for_saving) continue;
            if (i % kRowsPerProgressStep == 0) ReportPercent(i, n);
            MyYieldProcess();
            result = row->SaveToStream(stream, fOperatingInUnicode);
            if (!result) {
                LastStreamError = Format(u"SaveToStream: row %d could not be written", {static_cast<int64_t>(i)});
                break;
            }
            ++saved;
            const bool has_private = row->PrivateObjExists();
            stream.WriteValue<uint8_t>(has_private ? 1 : 0);
            if (has_private && !row->SavePrivateToStream(*this, stream, *StoredListInfo)) {
                LastStreamError =
                    Format(u"SaveToStream: the private data of row %d could not be written", {static_cast<int64_t>(i)});
                result = false;
                break;
            }
            const int32_t joined = row->JoinCount();
            stream.WriteValue<uint8_t>(joined > 0 ? 1 : 0);
            if (joined > 0) {
                stream.WriteValue<int32_t>(joined);
                const TJoinlist& list = *row->OwnJoinlist();
                // Stops at the first joined row that fails; the message is set once, after the
                // loop.
                for (int32_t j = 0; j < joined && result; ++j) result = list.Item(j)->SaveToStream(stream, fOperatingInUnicode);
                if (!result)
                    LastStreamError =
                        Format(u"SaveToStream: a row joined under row %d could not be written", {static_cast<int64_t>(i)});
            }
        }
        TStoredListInfo& info = StoredListInfo->data;
        // The information block was written with entries equal to fCount. Example: 1000 rows of
        // which 3 are skipped gives saved = 997, so the count already in the stream is rewritten.
        if (result && info.entries - info.not_for_saving_entries != saved) {
            info.entries = saved;
            result = StoredListInfo->ResaveEntries(stream);
        }
    } catch (...) {
        LastStreamError = u"SaveToStream: " + MessageOfCurrentException();
        result = false;
    }
    // The progress display is reset on success and on failure alike.
    if (GlobalProgress) GlobalProgress->ThisPercent(0);
    // The list counts as unmodified only after a full save.
    if (result) ListModified.Clear();
    return result;
}

bool TCVBaseLemmaMatchCapableList::ReadFromStream(TStream& stream) {
    // If the base layer fails, no lemma-layer byte is read.
    bool result = TCVBaseDataClass::ReadFromStream(stream);
    if (!result) {
        ListModified.Clear();
        return false;
    }
    try {
        TSortSettingsStored settings;
        // AssignStored zeroes the placeholder bytes and drops any bindings, so nothing from the
        // file becomes a comparer.
        stream.ReadBuffer(&settings, sizeof settings);
        CVSortSettings.AssignStored(settings);
        // Settings from a file with Version_Num 0 are replaced by the defaults.
        if (CVSortSettings.Version_Num == 0) SetSortSettingsToDefault(false);
        // Comparers are never stored, so they are bound again for the levels just read.
        RebindSortComparers();
        // The mode must be set before the rows, because each row is created with
        // fOperatingInUnicode.
        SetUnicode(stream.ReadValue<bool>());
        stream.ReadValue<uint8_t>();  // reserved

        const TStoredListInfo& info = StoredListInfo->data;
        // On a large list, the progress shown in a tool is handed to the controller and shown over
        // the main form. The fList_type bound keeps the threshold table index in range.
        if (GlobalProgress && !GlobalProgress->Hidden && GlobalProgress->AtShellOrTool == t_Tool &&
            fOnGetCentreOfMainForm && fList_type < kListTypeCount &&
            info.entries >= progress_show_in_Shell_thresholds[fList_type]) {
            GlobalProgress->AtShellOrTool = t_controller;
            GlobalProgress->ClearAllAndShow(fOnGetCentreOfMainForm(), t_controller);
        }

        // The information block has checked the count against the bytes left.
        const int32_t rows = StoredListInfo->RowsStored();
        SetDataCapacity(rows);
        // Reading stops at the first bad row; the rows already added stay in the list.
        for (int32_t i = 0; i < rows && result; ++i) {
            // Progress is reported only for lists of more than 1023 entries, and once every 1024
            // rows.
            if (i % kRowsPerProgressStep == 0 && info.entries > kRowsPerProgressStep - 1 && GlobalProgress &&
                !GlobalProgress->Hidden)
                ReportPercent(i, info.entries);
            MyYieldProcess();
            current_entry_loading = i;
            result = ReadOneRow(stream, i);
        }
        // A list whose settings do not record the alphabetical direction is sorted alphabetically
        // ascending after loading, except keyword-database and statistics lists.
        if (!CVSortSettings.knows_whether_alph_ascending && fList_type != lt_KW_database_list &&
            fList_type != lt_statistics_list) {
            DoAlphabeticalAscendingSort();
        }
    } catch (...) {
        // A message that is already set, being more specific, is kept.
        if (LastStreamError.empty()) LastStreamError = u"ReadFromStream: " + MessageOfCurrentException();
        result = false;
    }
    // The modified flag is cleared on every path, so a load never marks the list as changed.
    ListModified.Clear();
    return result;
}

bool TCVBaseLemmaMatchCapableList::ReadOneRow(TStream& stream, int32_t index) {
    // Every row made here is deleted again when the group fails, so no
    // half-read row (nor a joined row of it) stays with the list.
    TCVBaseListObject* row = nullptr;
    std::vector<TCVBaseListObject*> made_joined;
    // ReadPrivateFromStream may raise the mark count, so the count is saved here to be restored if
    // this row is dropped.
    const int32_t marks_before = MarcacoesExistentes;
    std::u16string error;
    bool ok = false;
    try {
        row = fEntriesClass(this, fOperatingInUnicode);
        ok = row->ReadFromStream(stream, fOperatingInUnicode);
        if (!ok) error = u"the row record is damaged or short";
        // A flag byte tells whether a private block follows.
        if (ok && stream.ReadValue<bool>()) {
            ok = row->ReadPrivateFromStream(*this, stream, *StoredListInfo, &error);
        }
        if (ok && stream.ReadValue<bool>()) {
            row->EnsurePrivateObjExists();
            const int32_t joined = stream.ReadValue<int32_t>();
            // A joined row record may take no bytes at all, so a count beyond
            // the bytes left is allowed only up to the limit of such items.
            if (joined < 0 || (joined > kMaxItemsWithoutStoredBytes && !stream.CountFits(joined, 1)))
                throw EReadError(Format(u"%d joined rows", {static_cast<int64_t>(joined)}));
            for (int32_t j = 0; j < joined && ok; ++j) {
                TCVBaseListObject* one = fEntriesClass(this, fOperatingInUnicode);
                made_joined.push_back(one);
                ok = one->ReadFromStream(stream, fOperatingInUnicode);
                if (ok)
                    row->AddPrivateJoinInstance(one);
                else
                    error = Format(u"joined row %d is damaged or short", {static_cast<int64_t>(j)});
            }
        }
        // The row joins the list only after every part has been read.
        if (ok) Add(row);
    } catch (...) {
        error = MessageOfCurrentException();
        ok = false;
    }
    if (ok) return true;
    // Joined rows are deleted newest first, then the row itself.
    for (auto it = made_joined.rbegin(); it != made_joined.rend(); ++it) delete *it;
    delete row;
    MarcacoesExistentes = marks_before;
    // The message names the row index, followed by the cause found above.
    LastStreamError = Format(u"ReadFromStream: row %d: ", {static_cast<int64_t>(index)}) + error;
    return false;
}

}  // namespace cv
