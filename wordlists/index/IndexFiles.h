// Word-list index files: the stored records and the streams of the ".tokens"
// and ".types" files.
//
// An index is four files sharing one base name: ".tokens" (head, one 16-byte
// record per token in text order, then the 3352-byte settings block),
// ".types" (head, a slot table of u32 file positions, then every type record
// with its word in type-number order, then the column headings and the
// notes), ".stats" (a statistics list) and ".markup" (the section starts).
//
// Every position in an index is a signed 32-bit value: no index file may reach
// IndexFileByteLimit bytes, and type numbers have 28 bits (kNoIndexType, all
// ones, stands for "no type" in queries).
//
// Readers are bounded by the counts in the heads, never by the file's end:
// the token records are followed by the settings block. Every count read is
// checked against the bytes left before anything is allocated, and a type
// record whose number differs from its slot fails the read.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Classes.h"
#include "platform/win/FileMapping.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef_utils.h"

namespace cv {

static_assert(std::endian::native == std::endian::little);

class TIndexHandler;
class TTypeIndexTree;
class TTokenIndexTree;

enum TIndexFileOpeningMode : uint8_t { ifom_create, ifom_read_and_add, ifom_read_only };

// The type-number part of a token's word_type_number; the all-ones value
// names no type.
inline constexpr uint32_t kIndexTypeNumberMask = 0x0FFFFFFFu;
inline constexpr uint32_t kNoIndexType = kIndexTypeNumberMask;
// Most types an index holds (numbers 0 to kMaxIndexTypes - 1).
inline constexpr int64_t kMaxIndexTypes = kNoIndexType;

// No index file may reach this many bytes (2^31; tests lower it).
extern int64_t IndexFileByteLimit;

inline constexpr int64_t kIndexHeadSize = 61;
inline constexpr int64_t kTokenRecSize = 16;
inline constexpr int64_t kTypeRecStoredSize = 36;
inline constexpr int64_t kOldTypeRecStoredSize = 24;  // save_height 0

// The head texts' list kind and the head values a writer sets.
inline constexpr int32_t kIndexHeadSaveHeight = 1;  // 36-byte type records
inline constexpr int32_t kIndexHeadSaveWidth = -1;  // current text-settings layout

#pragma pack(push, 1)

// The head of the token and type files.
struct TIndexFileHead {
    TCheckSignature check;
    int32_t count = 0;  // token records, or types
};

// One token.
struct TTokensFileRec {
    uint32_t word_type_number = 0;  // bits 0-27 type number, 28-31 marks (TypeRecIs...)
    int32_t next_known_token = -1;  // place of the next token of this type; -1 none
    int32_t file_number = 0;        // text number as the word-list reader handed it in (from 1)
    int32_t file_byte_position = 0;
};

// The stored part of a type record.
struct TIndexTypeStored {
    int32_t first_token_place = 0;
    int32_t last_token_place = 0;
    uint32_t word_type_num = 0;  // equals the record's slot; stored without marks
    int32_t last_running_word_count = 0;
    int32_t n_texts = 0;
    int32_t freq = 0;
    uint8_t spare[12] = {};  // the builder writes 0xFF
};

// A token and its place.
struct TTokenAndPlaceRec {
    int32_t index_place = 0;
    TTokensFileRec data;
};

#pragma pack(pop)

static_assert(sizeof(TIndexFileHead) == kIndexHeadSize);
static_assert(offsetof(TIndexFileHead, count) == 57);
static_assert(sizeof(TTokensFileRec) == kTokenRecSize);
static_assert(offsetof(TTokensFileRec, next_known_token) == 4);
static_assert(offsetof(TTokensFileRec, file_number) == 8);
static_assert(offsetof(TTokensFileRec, file_byte_position) == 12);
static_assert(sizeof(TIndexTypeStored) == kTypeRecStoredSize);
static_assert(offsetof(TIndexTypeStored, last_token_place) == 4);
static_assert(offsetof(TIndexTypeStored, word_type_num) == 8);
static_assert(offsetof(TIndexTypeStored, last_running_word_count) == 12);
static_assert(offsetof(TIndexTypeStored, n_texts) == 16);
static_assert(offsetof(TIndexTypeStored, freq) == 20);
static_assert(offsetof(TIndexTypeStored, spare) == 24);
static_assert(sizeof(TTokenAndPlaceRec) == 20);
static_assert(offsetof(TTokenAndPlaceRec, data) == 4);

// A type record in memory: the stored fields and the word, in the index's
// encoding (w for a UTF-16 index, w8 for an 8-bit one; the other stays empty).
struct TIndexTypeRec : TIndexTypeStored {
    std::u16string w;
    std::string w8;
};

// The type number of a token record's word_type_number (marks cleared).
constexpr uint32_t IndexTypeNumber(uint32_t word_type_number) { return word_type_number & kIndexTypeNumberMask; }

// ---- the settings block ----

// The mark this system writes at offset 3300 of the settings block: the
// token positions are byte offsets of the stored texts (marks counted).
inline constexpr char kIndexSourceBytePositionsMark[8] = {'C', 'V', 'b', 'y', 't', 'e', 'p', '1'};
bool HasSourceBytePositionsMark(const wordlist_index_settings_rec& rec);
void SetSourceBytePositionsMark(wordlist_index_settings_rec& rec);

// The stored previous_token_count as the count it stands for.
int32_t PreviousTokenCountFromStored(int32_t stored);
// The writer's rules applied to a copy of rec: previous_token_count stored
// as -|n| - 1, the relationship settings' layout mark, version_number at
// least 1, the given text settings; then the 3352 bytes are written whole.
// Stream errors pass on.
void WriteIndexSettings(TStream& stream, wordlist_index_settings_rec rec, const textsett_rec32& text_settings);
// The reader's four steps: the int32 previous_token_count; the text
// settings (layout 7 when save_width is negative, 5 when it is not, 0 when
// previous_token_count was not negative); the relationship settings in
// their current or old layout; the remaining 140 bytes as they stand.
// previous_token_count is left as stored. False on a short or refused read.
bool ReadIndexSettings(TStream& stream, int32_t save_width, wordlist_index_settings_rec& rec);

// ---- the streams ----

class TIndexFileStream : public TFileStream {
public:
    // Opens FileName in Mode (a TFileStream mode); 8-bit words.
    TIndexFileStream(const std::u16string& FileName, uint16_t Mode, TIndexHandler* AControlador);

    // Chooses the word encoding: UTF-16 (u32 count and units) or 8-bit (u16
    // count and bytes).
    void SetUnicode(bool IsUnicode) { fUse_Unicode = IsUnicode; }
    bool IsUnicode() const { return fUse_Unicode; }

    // Reads the head into fcheck: True when its signature is the running
    // tool's format number and its text names list type 23. Never throws.
    bool CheckSignature();
    int32_t CheckSaveWidth() const { return fcheck.save_width; }
    // The count after a head CheckSignature accepts; -1 otherwise.
    virtual int32_t ReadNEntries();
    // Writes the head (format number, 0, 1, -1, list type 23's head text) and
    // the count at position 0. False on any error.
    bool WriteNEntries(int32_t N);

    // One word in the chosen encoding, at the position, into the record's
    // w or w8. A count the bytes left cannot hold throws EReadError.
    void ReadWord(TIndexTypeRec& rec);
    void WriteWord(const TIndexTypeRec& rec);

    TCheckSignature fcheck;
    list_type list = lt_none_in_use;
    TIndexHandler* Controlador = nullptr;

protected:
    bool fUse_Unicode = false;
};

class TTokenFileStream : public TIndexFileStream {
public:
    using TIndexFileStream::TIndexFileStream;

    // Token record n (0 <= n < fTokenEntries) into fTokenFileRec / Rec. False
    // outside the records or on a short read.
    bool ReadTextOrderRec(int32_t n);
    bool ReadTokenRec(int32_t n, TTokensFileRec& Rec);
    bool ReadTokenRecWithoutMarks(int32_t n, TTokensFileRec& Rec);
    // Count records from record n into Buffer (room for Count records). False
    // when they are not all token records of the index (the buffer is then
    // filled with 0xFF) or the read falls short.
    bool ReadSeveralTextOrderRecs(int32_t n, int32_t Count, TTokensFileRec* Buffer);
    // Appends Rec as record fTokenEntries and counts it. False when nothing
    // was written or the file would reach IndexFileByteLimit with its
    // settings block.
    bool WriteAtEnd(const TTokensFileRec& Rec);
    // Sets next_known_token of record n (a token record) to Next in place.
    bool UpdateNextKnownToken(int32_t n, int32_t Next);
    // Marks the last token record as the end of a text (bit 31 only). With no
    // token record nothing is written and the answer is False.
    bool MakeLastEntryEOT();
    // Cuts the file after record fTokenEntries; the position is the end.
    void Truncate();
    // The head with fTokenEntries.
    bool Saved() { return WriteNEntries(fTokenEntries); }
    // Maps the file for reading: the record reads above then copy from
    // memory. For an index opened read-only (nothing writes the file while
    // it is mapped). False when the file does not hold fTokenEntries records.
    bool MapForReading();
    // Byte position of token record n.
    static int64_t TokenRecPosition(int32_t n) { return kIndexHeadSize + kTokenRecSize * int64_t{n}; }
    // The size of a token file of N records with its settings block.
    static int64_t TokenFileSize(int64_t N);

    int32_t fTokenEntries = 0;
    TTokensFileRec fTokenFileRec;

private:
    std::unique_ptr<TReadOnlyFileView> fView;
    const uint8_t* fMappedRecords = nullptr;  // record 0 in fView; null when not mapped
};

class TTypeFileStream : public TIndexFileStream {
public:
    // As the base; a created file's headings get list type 23's standard set.
    TTypeFileStream(const std::u16string& FileName, uint16_t Mode, TIndexHandler* AControlador);
    ~TTypeFileStream() override;

    static int64_t TypeSlotPosition(int32_t n) { return kIndexHeadSize + 4 * int64_t{n}; }
    // The count after an accepted head, also kept in fTypeEntries when it is
    // one the file can hold (slots and records); -1 otherwise.
    int32_t ReadNEntries() override;
    // The record of type n (0 <= n < fTypeEntries) with its word; nullptr when
    // it cannot be read or its number differs from its slot.
    std::unique_ptr<TIndexTypeRec> ReadNewTypeRec(int32_t n);
    // The same into Rec; False (Rec zero-filled) when it cannot be read.
    bool ReadTypeRec(int32_t n, TIndexTypeRec& Rec);
    // Reads every type into the trees (see TIndexHandler). Defined with the
    // index reading.
    bool ReadAllTypesShuffled(TIndexFileOpeningMode Mode, TTypeIndexTree* TypeTree, TTokenIndexTree* TokenTree);
    // Appends the record and its word and writes its position into slot
    // word_type_num. Errors pass on.
    void AppendTypeRecord(const TIndexTypeRec& Rec);
    // Head with fTypeEntries, a zero slot table, every record of the tree in
    // type-number order (freed once written), the headings and the notes.
    // False on any error.
    bool WriteAllData(TTypeIndexTree& TypeTree);
    // Writes the given headings and notes at fGridHeadingsStart. False on any error.
    bool RewriteHeadingsAndNotes(TMyStreamableStringlist& Notes, TGridHeaderList& Headings);
    // Empties the file.
    void Truncate() { SetSize(0); }

    std::unique_ptr<TGridHeaderList> fGridHeadings;
    std::unique_ptr<TMyStreamableStringlist> fNotes;
    int32_t fGridHeadingsStart = 0;
    int32_t fTypeEntries = 0;
};

class TTokenAndPlaceRecHolder : public TObject {
public:
    explicit TTokenAndPlaceRecHolder(const TTokenAndPlaceRec& Rec) : data(Rec) {}
    TTokenAndPlaceRec data;
};

}  // namespace cv
