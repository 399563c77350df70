/*
 * Reads and writes the stored parts of a word-list index: the settings block at the end of the
 * token file, the head shared by both files, the fixed 16-byte token records, and the type file's
 * slot table with its variable-length type records. TIndexFileStream checks and writes the head
 * and holds the word encoding. TTokenFileStream finds record n by arithmetic from the head and can
 * copy records from a read-only memory map instead of seeking. TTypeFileStream writes a zero slot
 * table first, then appends each record and patches its slot with the record's position. Record
 * reads are bounded by fTokenEntries and fTypeEntries, so these counts must be set before reading,
 * and appends stop once a file would reach IndexFileByteLimit.
 */
#include "wordlists/index/IndexFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "corpus/input/corv_minimal_progress.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef_old.h"
#include "wordlists/index/IndexHandler.h"

namespace cv {

// A variable rather than a constant so the limit can change at run time; 2^31 is one more than
// INT32_MAX, so every byte position below it fits the signed 32-bit positions stored in the index.
int64_t IndexFileByteLimit = int64_t{1} << 31;

// ---- the settings block ----

bool HasSourceBytePositionsMark(const wordlist_index_settings_rec& rec) {
    // Compares all 8 bytes of the mark; the array holds exactly eight characters and no
    // terminator, so sizeof gives 8.
    return std::memcmp(rec.spare, kIndexSourceBytePositionsMark, sizeof kIndexSourceBytePositionsMark) == 0;
}

void SetSourceBytePositionsMark(wordlist_index_settings_rec& rec) {
    std::memcpy(rec.spare, kIndexSourceBytePositionsMark, sizeof kIndexSourceBytePositionsMark);
}

// Examples: stored -6 gives 5, stored -1 gives 0, and an older non-negative value such as 5 is
// returned as it stands.
int32_t PreviousTokenCountFromStored(int32_t stored) {
    // -n - 1 for the current layout; INT32_MIN stands for the largest count.
    return stored < 0 ? -(stored + 1) : stored;
}

void WriteIndexSettings(TStream& stream, wordlist_index_settings_rec rec, const textsett_rec32& text_settings) {
    // Normalising first lets callers pass either encoding, and the count is then always stored
    // negative: 5 and -6 both store -6. The largest count, INT32_MAX, stores INT32_MIN without
    // overflow.
    const int32_t count = PreviousTokenCountFromStored(rec.previous_token_count);
    rec.previous_token_count = -count - 1;
    MarkMutualInfoSettings32ForStoring(rec.mutual_inforec);
    rec.version_number = std::max(1, rec.version_number);
    rec.spare_index_textsettings = text_settings;
    // The copy is written raw in its packed memory layout; stream errors reach the caller.
    stream.WriteBuffer(&rec, sizeof rec);
}

bool ReadIndexSettings(TStream& stream, int32_t save_width, wordlist_index_settings_rec& rec) {
    try {
        stream.ReadValue(rec.previous_token_count);
        // Traced: stored -6 with save_width -1 (the value WriteNEntries writes) picks 7; stored -6
        // with save_width 0 picks 5; any stored value of 0 or more picks 0 whatever save_width is.
        const int32_t layout = rec.previous_token_count >= 0 ? 0 : save_width < 0 ? 7 : 5;
        if (!ReadInTextSettings(stream, rec.spare_index_textsettings, layout)) return false;
        if (!TMutual_info_settings32FromStream(stream, rec.mutual_inforec)) return false;
        constexpr size_t kRest = sizeof rec - offsetof(wordlist_index_settings_rec, collocation_rec);
        // Ties the raw tail read to the struct: if fields after collocation_rec change size,
        // compilation stops instead of the reader taking a different byte count from the file.
        static_assert(kRest == 140);
        stream.ReadBuffer(reinterpret_cast<uint8_t*>(&rec) + offsetof(wordlist_index_settings_rec, collocation_rec),
                          kRest);
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

// ---- TIndexFileStream ----

TIndexFileStream::TIndexFileStream(const std::u16string& FileName, uint16_t Mode, TIndexHandler* AControlador)
    : TFileStream(FileName, Mode), Controlador(AControlador) {}

bool TIndexFileStream::CheckSignature() {
    try {
        // fcheck and list are reset before the read, so a failed or short read never leaves values
        // from an earlier head behind.
        SetPosition(0);
        fcheck = TCheckSignature{};
        list = lt_none_in_use;
        if (Read(&fcheck, sizeof fcheck) != sizeof fcheck) return false;
        list = DiskFileType(fcheck);
        // current_tool_var is range-checked before it indexes CurrentSignature; both the signature
        // and the list type must match.
        return current_tool_var < kToolCount && fcheck.signature == CurrentSignature[current_tool_var] &&
               list == lt_wordlist_index_list;
    } catch (const Exception&) {
        return false;
    }
}

int32_t TIndexFileStream::ReadNEntries() {
    if (!CheckSignature()) return -1;
    try {
        int32_t n = 0;
        // On success the position is just past the count, at kIndexHeadSize (61), where the slot
        // table or token record 0 begins.
        if (Read(&n, sizeof n) != sizeof n) return -1;
        return n;
    } catch (const Exception&) {
        return -1;
    }
}

bool TIndexFileStream::WriteNEntries(int32_t N) {
    try {
        // Rewrites the head in place, so it can be called again after the records are written (as
        // Saved does) to store the final count.
        SetPosition(0);
        MyYieldProcess();
        TIndexFileHead head;
        // With an out-of-range tool index the signature is 0, and CheckSignature refuses any head
        // while that index is out of range.
        head.check.signature = current_tool_var < kToolCount ? CurrentSignature[current_tool_var] : 0;
        head.check.screen_res = 0;
        head.check.save_height = kIndexHeadSaveHeight;
        head.check.save_width = kIndexHeadSaveWidth;
        head.check.type_of_data.Assign(list_signature32[lt_wordlist_index_list]);
        head.count = N;
        // fcheck mirrors what was written, so CheckSaveWidth answers without rereading the file.
        fcheck = head.check;
        // The check is 57 bytes, so the count lands at offset 57 and the head ends at 61.
        return Write(&head.check, sizeof head.check) > 0 && Write(&head.count, sizeof head.count) > 0;
    } catch (const Exception&) {
        return false;
    }
}

void TIndexFileStream::ReadWord(TIndexTypeRec& rec) {
    // Exactly one of w and w8 is filled; the other is cleared so a reused record keeps no word
    // from the other encoding.
    if (fUse_Unicode) {
        rec.w = ReadWidePchar(*this);
        rec.w8.clear();
    } else {
        rec.w8 = ReadAnsiPchar(*this);
        rec.w.clear();
    }
}

void TIndexFileStream::WriteWord(const TIndexTypeRec& rec) {
    if (fUse_Unicode)
        WriteWidePchar(*this, std::u16string_view(rec.w));
    else
        WriteAnsiPchar(*this, rec.w8.c_str());
}

// ---- TTokenFileStream ----

int64_t TTokenFileStream::TokenFileSize(int64_t N) {
    // Example: N = 100 gives 61 + 1600 + the 3352-byte block = 5013 bytes.
    return kIndexHeadSize + kTokenRecSize * N + static_cast<int64_t>(sizeof(wordlist_index_settings_rec));
}

bool TTokenFileStream::ReadTextOrderRec(int32_t n) {
    return ReadTokenRec(n, fTokenFileRec);
}

bool TTokenFileStream::MapForReading() {
    fMappedRecords = nullptr;
    // fMappedRecords is cleared first, so if this mapping fails the reads fall back to the stream.
    fView = std::make_unique<TReadOnlyFileView>(FileName());
    // The view must cover the head and fTokenEntries records, so fTokenEntries must be set first.
    // For 100 tokens that is 61 + 16 * 100 = 1661 bytes; the settings block after the records is
    // not required.
    if (fView->Size() < TokenRecPosition(fTokenEntries)) {
        fView.reset();
        return false;
    }
    fMappedRecords = fView->Data() + kIndexHeadSize;
    return true;
}

bool TTokenFileStream::ReadTokenRec(int32_t n, TTokensFileRec& Rec) {
    MyYieldProcess();
    if (n < 0 || n >= fTokenEntries) return false;
    if (fMappedRecords) {
        // Mapped: record n is copied from 16 * n bytes past record 0. Unmapped: the stream seeks
        // to TokenRecPosition(n), e.g. n = 3 gives 61 + 48 = 109.
        std::memcpy(&Rec, fMappedRecords + kTokenRecSize * n, sizeof Rec);
        return true;
    }
    try {
        SetPosition(TokenRecPosition(n));
        return Read(&Rec, sizeof Rec) == sizeof Rec;
    } catch (const EStreamError&) {
        return false;
    }
}

bool TTokenFileStream::ReadTokenRecWithoutMarks(int32_t n, TTokensFileRec& Rec) {
    if (!ReadTokenRec(n, Rec)) return false;
    // Clears the four mark bits, e.g. a text-end record holding 0x80000005 reads as type 5.
    Rec.word_type_number = IndexTypeNumber(Rec.word_type_number);
    return true;
}

bool TTokenFileStream::ReadSeveralTextOrderRecs(int32_t n, int32_t Count, TTokensFileRec* Buffer) {
    MyYieldProcess();
    // A Count of 0 succeeds without touching Buffer; a negative Count fails and leaves Buffer as
    // it was.
    if (Count <= 0) return Count == 0;
    const size_t bytes = sizeof(TTokensFileRec) * static_cast<size_t>(Count);
    // A read that fails leaves every record all ones.
    auto failed = [&] {
        std::memset(static_cast<void*>(Buffer), 0xFF, bytes);
        return false;
    };
    // The sum is taken in 64 bits so n + Count cannot overflow; with 100 entries, n = 90 and Count
    // = 20 fail because 110 > 100.
    if (n < 0 || int64_t{n} + Count > fTokenEntries) return failed();
    if (fMappedRecords) {
        std::memcpy(static_cast<void*>(Buffer), fMappedRecords + kTokenRecSize * n, bytes);
        return true;
    }
    try {
        SetPosition(TokenRecPosition(n));
        // A short read or a stream error falls through to failed(), which overwrites any part
        // already read, so Buffer never mixes read records with leftover data.
        if (Read(Buffer, static_cast<int64_t>(bytes)) == static_cast<int64_t>(bytes)) return true;
    } catch (const EStreamError&) {
    }
    return failed();
}

bool TTokenFileStream::WriteAtEnd(const TTokensFileRec& Rec) {
    // Tests N + 1 records plus the settings block, so a record is refused once the block that
    // follows could no longer fit under the limit.
    if (TokenFileSize(int64_t{fTokenEntries} + 1) >= IndexFileByteLimit) return false;
    // Writes just after the last counted record rather than at the stream's end; bytes already
    // there are overwritten.
    SetPosition(TokenRecPosition(fTokenEntries));
    if (Write(&Rec, sizeof Rec) != sizeof Rec) return false;
    // The count grows only after a full write, so it keeps matching the records on disk.
    ++fTokenEntries;
    return true;
}

bool TTokenFileStream::UpdateNextKnownToken(int32_t n, int32_t Next) {
    TTokensFileRec rec;
    // Read-modify-write: the other three fields stay as read, and the read goes through the
    // mapping when one exists.
    if (!ReadTokenRec(n, rec)) return false;
    rec.next_known_token = Next;
    SetPosition(TokenRecPosition(n));
    return Write(&rec, sizeof rec) == sizeof rec;
}

bool TTokenFileStream::MakeLastEntryEOT() {
    if (fTokenEntries <= 0) return false;
    TTokensFileRec rec;
    if (!ReadTokenRec(fTokenEntries - 1, rec)) return false;
    // Existing marks are cleared before kTypeRecTextEnd is set, so the record ends with that mark
    // alone, e.g. type 5 with any marks becomes 5 | kTypeRecTextEnd.
    rec.word_type_number = IndexTypeNumber(rec.word_type_number) | kTypeRecTextEnd;
    SetPosition(TokenRecPosition(fTokenEntries - 1));
    const bool wrote = Write(&rec, sizeof rec) > 0;
    MyYieldProcess();
    return wrote;
}

void TTokenFileStream::Truncate() {
    // Anything after the last counted record is removed, and the position is left at the new end
    // for the next write.
    SetSize(TokenRecPosition(fTokenEntries));
    Seek(0, soEnd);
}

// ---- TTypeFileStream ----

TTypeFileStream::TTypeFileStream(const std::u16string& FileName, uint16_t Mode, TIndexHandler* AControlador)
    : TIndexFileStream(FileName, Mode, AControlador),
      fGridHeadings(std::make_unique<TGridHeaderList>(lt_wordlist_index_list)),
      fNotes(std::make_unique<TMyStreamableStringlist>()) {
    // Only the high byte of Mode is compared with fmCreate; for a file opened in any other mode
    // the heading list stays as constructed.
    if ((Mode & 0xFF00) == fmCreate) fGridHeadings->LoadStandardSet(lt_wordlist_index_list);
}

TTypeFileStream::~TTypeFileStream() = default;

int32_t TTypeFileStream::ReadNEntries() {
    const int32_t n = TIndexFileStream::ReadNEntries();
    if (n < 0) return -1;
    // Each type needs its slot, its record and a word count.
    const int64_t least = 4 + (fcheck.save_height != 0 ? kTypeRecStoredSize : kOldTypeRecStoredSize) + 2;
    // On refusal fTypeEntries keeps its earlier value.
    if (n > kMaxIndexTypes || !CountFits(n, least)) return -1;
    fTypeEntries = n;
    return n;
}

bool TTypeFileStream::ReadTypeRec(int32_t n, TIndexTypeRec& Rec) {
    Rec = TIndexTypeRec{};
    if (n < 0 || n >= fTypeEntries) return false;
    const int64_t record_size = fcheck.save_height != 0 ? kTypeRecStoredSize : kOldTypeRecStoredSize;
    try {
        // The slot gives the record's position, so a record may lie anywhere after the table.
        SetPosition(TypeSlotPosition(n));
        uint32_t position = 0;
        ReadValue(position);
        // A record lies after the slot table and within the file.
        if (position < TypeSlotPosition(fTypeEntries) || position + record_size > Size()) return false;
        SetPosition(position);
        ReadBuffer(static_cast<TIndexTypeStored*>(&Rec), record_size);
        // A slot pointing at another type's record is refused, and Rec is cleared again.
        if (Rec.word_type_num != static_cast<uint32_t>(n)) {
            Rec = TIndexTypeRec{};
            return false;
        }
        // The word follows the stored record directly; a throw from ReadWord is caught below.
        ReadWord(Rec);
        return true;
    } catch (const EStreamError&) {
        Rec = TIndexTypeRec{};
        return false;
    }
}

std::unique_ptr<TIndexTypeRec> TTypeFileStream::ReadNewTypeRec(int32_t n) {
    auto rec = std::make_unique<TIndexTypeRec>();
    if (!ReadTypeRec(n, *rec)) return nullptr;
    return rec;
}

void TTypeFileStream::AppendTypeRecord(const TIndexTypeRec& Rec) {
    // Records go to the end of the file in the order given; the limit test looks at the start
    // position only, and WriteAllData tests the final size.
    const int64_t position = Seek(0, soEnd);
    if (position >= IndexFileByteLimit) throw EWriteError(FileName() + u": index would exceed 2 GB");
    WriteBuffer(static_cast<const TIndexTypeStored*>(&Rec), kTypeRecStoredSize);
    WriteWord(Rec);
    if (GlobalProgress && fTypeEntries > 0)
        GlobalProgress->OverallPercent(PercentOf(static_cast<int32_t>(Rec.word_type_num), fTypeEntries));
    SetPosition(TypeSlotPosition(static_cast<int32_t>(Rec.word_type_num)));
    // The position is stored in 32 bits, which the limit test above keeps in range. The stream is
    // left just past the slot, not at the end.
    WriteValue(static_cast<uint32_t>(position));
}

bool TTypeFileStream::WriteAllData(TTypeIndexTree& TypeTree) {
    try {
        // The head comes first, so the zero slot table follows at 61 and every append lands after
        // the table.
        const bool head = WriteNEntries(fTypeEntries);
        // A negative fTypeEntries gives an empty table.
        std::vector<uint32_t> slots(static_cast<size_t>(std::max(fTypeEntries, 0)), 0);
        WriteBuffer(slots.data(), static_cast<int64_t>(slots.size()) * 4);
        for (uint32_t n = 0; n < static_cast<uint32_t>(std::max(fTypeEntries, 0)); ++n) {
            // Take moves each record out of the tree. A number the tree lacks keeps slot 0, which
            // ReadTypeRec refuses because it lies inside the table.
            std::unique_ptr<TIndexTypeRec> rec = TypeTree.Take(n);
            if (rec) AppendTypeRecord(*rec);
        }
        Seek(0, soEnd);
        if (Position() >= IndexFileByteLimit) throw EWriteError(FileName() + u": index would exceed 2 GB");
        // Kept so RewriteHeadingsAndNotes can later write over the headings and notes from here.
        fGridHeadingsStart = static_cast<int32_t>(Position());
        fGridHeadings->SaveToStream(*this);
        fNotes->SaveToStream(*this);
        Flush();
        // The file stays as written even when the final size makes the answer false.
        if (Size() >= IndexFileByteLimit) return false;
        return head;
    } catch (const Exception&) {
        return false;
    }
}

bool TTypeFileStream::RewriteHeadingsAndNotes(TMyStreamableStringlist& Notes, TGridHeaderList& Headings) {
    try {
        // Relies on fGridHeadingsStart, which WriteAllData sets and which is 0 on a new stream.
        SetPosition(fGridHeadingsStart);
        Headings.SaveToStream(*this);
        Notes.SaveToStream(*this);
        Flush();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace cv
