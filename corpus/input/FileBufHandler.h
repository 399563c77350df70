// Unit FileBufHandler: the text reader. TBufferProcessor reads one chosen
// text (a file or a zip entry) in chunks, finds its encoding, decodes it
// where the settings ask for UTF-16, gives every character its 16-bit kind,
// runs the fixed pre-processing steps and hands each chunk to the tool's
// reader (ProcessAChunkOfFile, overridden by the tools). TMyMemoryStream is
// the stream each chunk is loaded into.
//
// Chunks. A text is read in chunks of ChunkBytes (2 MB) source bytes. A chunk
// that does not reach the text's end is cut back at its last break outside a
// tag: the last character of code 31 or less among its last 10000 characters
// (never its last character; a CR LF there is cut after its LF), else the
// last of code 32 or less there. Without one it is cut, searched from its end
// on, where a pass over the whole text would read the same words: before a
// character that neither continues a word nor is markup, punctuation or an
// in-word character (an allowed middle letter, a number's point) of a word on
// the other side, judged as the pre-processing reads the text, through the
// tags it takes out, and never right after a tag when what follows it through
// tags is neither a word character nor white space and what it follows is no
// white space (the next chunk would not see what the tag follows); else
// wherever no word goes on; else, for a run of word characters longer than
// the chunk, at its last character. A tag (an ignore-tag pair, or "<" ">"
// with a tag handler, within the tag span) is never cut; nor the units of one
// character or one source place (a surrogate pair, a composition, a decoded
// entity), nor a CR LF. The search is linear in the chunk. An HTML text's
// chunk leaves an entity that its end may cut off ("&", "&#" and digits, a
// name not yet ended) to the next chunk. The chunk's text ends before the
// cut; the next chunk starts at that character's source byte, so every
// character is handed over exactly once. The kinds keep, before the chunk's
// first, the kind of the unit before it (that of the chunk before, as
// pre-processed; a space's before the text's first), so that a word goes on
// over a cut as in the whole text.
// The number of chunks is planned as size div ChunkBytes + 1 (a zipped text:
// one), raised by one whenever the last planned chunk ends before the text's
// end.
//
// Encodings, decided on chunk 0 for the whole text: a UTF-16 mark (FF FE;
// FE FF is byte-swapped, LittleEndian), else the UTF-16 test of
// StringIsInUnicode: UTF-16, handed over as it is. Else 8-bit: UTF-8 when it
// carries the UTF-8 mark or the whole text is well-formed UTF-8 with a
// multi-byte character (FileBufferType); then (and for an HTML text, and
// whenever the holder's settings say must-use-Unicode) it is decoded to
// UTF-16: UTF-8 strictly, every chunk cut on a sequence boundary; other
// texts in the language's code page. A text of fewer than 3 bytes is 8-bit.
// With RequiringPrecomposedCharacters every chunk handed over as UTF-16
// (UTF-16, UTF-8 and decoded 8-bit texts alike) is composed into
// precomposed characters (NFC) after its entities are decoded (a mark an
// entity gives composes as a typed one); the pieces composition works on
// never straddle a cut.
// A UTF-8 marked text is never converted on disk here: unless the host
// answers Yes to OKtoSaveXInUnicode (then PleaseConvertTheFileToUnicode is set
// and the chunk fails), it is read as UTF-16 in memory.
//
// Pre-processing. The steps that use the user's tag lists, text markers and
// parts of texts need the reader's tag handler and are skipped without one;
// the tags to ignore of the text settings are blanked (or marked) with or
// without a handler, so every reader cuts a text into the same words. A
// chunk to be cut is loaded with up to kChunkLookBytes source bytes more
// than ChunkBytes, decoded and given kinds as the next chunk will be; the
// marker pass looks over the cut into them and goes on in the next chunk
// where it left off, so that a marker, or a sentence end found by the
// reader, over a cut is found and counted once, as in the text read whole.
//
// Byte positions. Every byte position the reader gives (the chunk starts,
// Last_chunk_ended_at, SourceBytePosition, the tag handler's FileBytePos) is
// the offset in the stored text of a character's first byte, marks counted.
// Where buffer characters and source bytes are not one to one (UTF-8,
// double-byte code pages, decoded entities, text composed into
// precomposed characters) the chunk keeps a map.
//
// The pre-parsed cache (FileBufHandler_cache.cpp). When the tool allows it,
// a whole-file reading of a plain text writes every pre-processed chunk to
// the text's name + ".CVpreparsed" (through a temporary file renamed when the
// text's last chunk is written), and a later reading takes every chunk from
// it: text, kinds, details and section starts, each chunk's source start and
// end, and its map (one to one) in the record's reserved bytes. The head's
// reserved bytes hold the text's size, its modification time and a
// fingerprint of the pre-processing settings; any difference, or a damaged
// file, is a miss: the text is read and the cache written anew. A chunk whose
// map is not one to one (UTF-8 with multi-byte characters, double-byte code
// pages, entities, compositions, compaction) ends the caching of its text. Failing cache
// writes are ignored. A text in a folder that cannot be written is never read
// from its cache.
//
// Scrambled texts (".CVencrypted", file_utils_textfiles.h): FF FE, a 102-byte
// header holding the password, then the scrambled text. The password is read
// once per text; every load (chunk, window or zip entry) is descrambled as it
// is read, each unit with the key phase of its own place in the text, so the
// reader sees the plain UTF-16 text after a 104-byte head.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/input/ReaderHolderLink.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "platform/vcl/StoredFields.h"
#include "platform/win/WinTypes.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/files/large_buffers.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/file_handled_records.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/search/search_engines.h"

namespace cv {

class TStream;
class TZipArchive;
class TBufferProcessor;

// ---- constants ----

inline constexpr int64_t kTextChunkBytes = 2097152;  // source bytes of a whole chunk
inline constexpr int32_t kChunkBreakReach = 10000;   // characters looked back for a break
inline constexpr int64_t kChunkLookBytes = 16384;    // source bytes loaded after a whole chunk
inline constexpr uint32_t kEncryptionMarkSize = 102;  // key mark after a scrambled text's mark
inline constexpr int32_t kWindowAlignment = 256;
inline constexpr int32_t kDefaultSpareBufferSize = 10000;
inline constexpr int32_t kSelectCriteria = 28;

// Character kinds (CT_CTYPE1 classes).
inline constexpr uint16_t kKindUpper = 0x0001;
inline constexpr uint16_t kKindLower = 0x0002;
inline constexpr uint16_t kKindDigit = 0x0004;
inline constexpr uint16_t kKindSpace = 0x0008;
inline constexpr uint16_t kKindPunct = 0x0010;
inline constexpr uint16_t kKindControl = 0x0020;
inline constexpr uint16_t kKindBlank = 0x0040;
inline constexpr uint16_t kKindAlpha = 0x0100;

// The 19 seed words of the working trees, in the order they are added: one
// character followed by "_8z". The 8-bit table is in code page 1252.
inline constexpr int kSeedWordCount = 19;
inline constexpr std::array<std::u16string_view, kSeedWordCount> SeedWordsW{
    u"M_8z", u"F_8z", u"S_8z", u"C_8z", u"U_8z", u"\u00C0_8z", u"}_8z",
    u"P_8z", u"\u00E0_8z", u"J_8z", u"T_8z", u"m_8z", u"f_8z", u"s_8z",
    u"c_8z", u"u_8z", u"p_8z", u"j_8z", u"t_8z"};
inline constexpr std::array<std::string_view, kSeedWordCount> SeedWordsA{
    "M_8z", "F_8z", "S_8z", "C_8z", "U_8z", "\xC0_8z", "}_8z", "P_8z", "\xE0_8z", "J_8z",
    "T_8z", "m_8z", "f_8z", "s_8z", "c_8z", "u_8z", "p_8z", "j_8z", "t_8z"};

// ---- records ----

#pragma pack(push, 1)
// Head of the pre-parsed cache file. spare1 holds the text's size (int64),
// modification time (int64, file clock ticks) and the settings fingerprint
// (uint64).
struct TBufferSignature {
    int32_t version = 0;
    uint8_t spare1[24] = {};
    uint8_t spare2[804] = {};
    char16_t mark[4] = {};
};

#pragma pack(pop)
static_assert(sizeof(TBufferSignature) == 840);
static_assert(offsetof(TBufferSignature, mark) == 832);

// The current chunk's details (stored as 80 bytes by the cache).
struct TBufferDetailsRec {
    bool HasMediaTags = false;
    bool HasSectionTags = false;
    // Bytes while a chunk is loaded, characters from its decoding on.
    int32_t ValidBufferCharacters = 0;
    std::unique_ptr<TSectionStartsList> SectionStarts;  // owned
    TTagsFoundArray Arr_OfTextMarkersFound;
};

// A link over text settings of its own (readers without a holder, tests).
class TOwnTextSettingsLink : public TReaderHolderLink {
public:
    explicit TOwnTextSettingsLink(const textsett_rec32& s) : settings(s) {}
    const textsett_rec32& TextSettings() const override { return settings; }
    void SetTextSettingsMustUseUnicode(bool b) override { settings.must_use_Unicode = b; }
    textsett_rec32 settings;
};

using TOnUnicodeChangeEvent = std::function<void(bool IsUnicode)>;
using TUpdateAllFileHandledInfoEvent =
    std::function<void(const TFileHandledRec& thisfile, bool first_file)>;

// The map between a chunk's characters and its source bytes.
class TCharByteMap {
public:
    // One to one: character i at base + head + i * unit.
    void SetLinear(int64_t base, int32_t head, int32_t unit);
    // Character i at base + offsets[i]; offsets has a last entry past the
    // last character.
    void SetOffsets(int64_t base, std::vector<int32_t>&& offsets);
    int64_t SourceByte(int64_t i) const {
        if (linear_) return base_ + head_ + i * unit_;
        if (offsets_.empty()) return base_;
        const size_t k = std::min(static_cast<size_t>(std::max<int64_t>(i, 0)), offsets_.size() - 1);
        return base_ + offsets_[k];
    }
    // The first character whose source byte is at or after byte (count when
    // none is).
    int64_t CharAtOrAfter(int64_t byte, int64_t count) const;
    bool Linear() const { return linear_; }
    int64_t Base() const { return base_; }
    int32_t Head() const { return head_; }
    int32_t Unit() const { return unit_; }
    std::vector<int32_t>& Offsets() { return offsets_; }

private:
    bool linear_ = true;
    int64_t base_ = 0;
    int32_t head_ = 0;
    int32_t unit_ = 1;
    std::vector<int32_t> offsets_;
};

// ---- working storage ----

// The storage a reader fills chunk after chunk: the loaded bytes, a decoded
// chunk, the kinds and the map's offsets. A reader takes a set that an
// earlier reader gave back (TakeSparedTextBuffers) and gives its own back when
// it is destroyed, so that the texts of a run after the first, and the runs
// after the first, start with storage already allocated and touched. Up to
// kSparedTextBufferSets sets are kept, without storage of more than
// kLargestSparedTextBuffer bytes (a zipped text is loaded whole).
struct TTextBufferSet {
    TFileBytes bytes;
    std::u16string text;
    TUninitialisedVector<uint16_t> kinds;
    std::vector<int32_t> offsets;
};
inline constexpr size_t kSparedTextBufferSets = 2;
inline constexpr size_t kLargestSparedTextBuffer = size_t{64} << 20;
TTextBufferSet TakeSparedTextBuffers();
void SpareTextBuffers(TTextBufferSet&& set);
// Frees the storage kept (the library's detach; tests).
void FreeSparedTextBuffers();

// ---- the chunk stream ----

// A text that is no longer what a whole-file reading read of it, found as
// each chunk is loaded: a read that ends before the size taken when the
// reading began, a new size or modification time, no link left (removed, or
// replaced by another file of its name), or, where its change time alone
// moved, bytes read that the text no longer holds: "PATH changed while it
// was read". A new mode, owner, link or name leaves the text as it is read:
// it is read through the descriptor opened as its reading began. Once the
// last chunk was read, a text whose change time lies within the last step
// of its file system's times before now (StampTimeStep) is looked at again
// when that step is over, and one whose change time lies ahead of the clock
// at once (WhenToLookAgain): a change within the step need not show in its
// times, so what was read of it is read again and compared, whatever its
// stamp. Raised at the
// first chunk, before anything of the text was handed over, the text is left
// out (kTextChangedReason); met at a later chunk, the reading ends there and
// what was handed over before stays, and the reader posts the notice "PATH
// changed while it was read: what was read before the change is counted".
class ETextChanged : public EReadError {
public:
    explicit ETextChanged(const std::u16string& file_name);
};
inline constexpr std::u16string_view kTextChangedReason = u"changed while it was read";
// Called, when set, with a file's name and a chunk's start once a chunk of a
// whole-file reading was read, before it is checked (tests change the text
// there).
extern std::function<void(const std::u16string& file_name, int64_t chunk_start)> OnWholeTextChunkLoading;
// Called, when set, with a file's name as a whole-file reading looks at its
// text again once the last chunk was read and checked (tests change the text
// there); while it is set, every text is looked at again, whatever its times.
extern std::function<void(const std::u16string& file_name)> OnWholeTextLookedAtAgain;
// Called, when set, with a file's name and each stamp a whole-file reading
// takes of its text, which it may replace (tests show there the times of a
// file system that leaves them as they were).
extern std::function<void(const std::u16string& file_name, TFileStamp& stamp)> OnWholeTextStampTaken;
// Called, when set, as each chunk to be cut has its cut, with the units it
// was sought among and the units the search read (each once for every loop
// of the search that reads it): tests bound the work of the cut by it.
extern std::function<void(int64_t units, int64_t examined)> OnChunkCutSought;

class TMyMemoryStream {
public:
    TMyMemoryStream(TBufferProcessor* owner, TZipArchive* zipper, int32_t spare_buffer_size,
                    int64_t* start_reading_from, bool the_lot, bool may_save_buffer_file);
    ~TMyMemoryStream();

    // The text's size (file or zip entry) into fcomplete_file_size; a file
    // is opened for the whole reading (TBufferProcessor::fTextFile) and its
    // stamp taken.
    void AnalyseTextFile();
    // Loads the chunk that starts at ChunkStart (whole-file mode) or the
    // window (window mode); answers the bytes loaded. Raises the stream and
    // zip errors, and in whole-file mode ETextChanged for a text that is no
    // longer what was read of it (see ETextChanged).
    int64_t LoadFromAFile(int32_t ChunkIndex, const TChosenFileDetailsFullRec& FileRecord,
                          int64_t ChunkStart);

    uint8_t* Memory() { return fBytes.data(); }
    int64_t Size() const { return fMemSize; }

    TBufferProcessor* BufferProcessor;
    int64_t* fPointerToStartReadingFrom;
    int64_t fchunks_altogether = 0;
    uint32_t encryption_mark_size = 0;
    int64_t fGetChunkFrom = 0;
    int64_t fReadThisChunk = 0;
    int64_t fMemSize = 0;
    int64_t fcomplete_file_size = 0;
    std::u16string fUnicode_Buffer;  // a converted chunk
    bool has_CVBufferFile = false;
    bool May_Save_CVbufferfile = false;
    bool encrypted_stream = false;
    bool the_lot = true;
    uint32_t fSpareBufferSize = 0;
    TZipArchive* Zipper;
    int64_t Last_chunk_ended_at = 0;

    TFileBytes fBytes;  // the loaded bytes and their terminators

private:
    int64_t LoadFromAStream(const TChosenFileDetailsFullRec& FileRecord, int64_t ChunkStart);
    void SetScrambled(const TChosenFileDetailsFullRec& FileRecord);
    void DescrambleLoaded(int64_t start, int64_t n);
    void Terminate(int64_t n);
};

// ---- the reader ----

class TBufferProcessor {
public:
    TBufferProcessor(TReaderHolderLink* Holder,
                     TUpdateAllFileHandledInfoEvent OnUpdateAllFileHandledInfo,
                     TOnUnicodeChangeEvent OnUnicodeChange, TTextTagHandler* TagHandler,
                     const TChosenFileDetailsFullRec& FileRecord, list_type ListType,
                     bool RequiringPrecomposedCharacters, bool MaySaveBufferFile,
                     bool IsFirstFile);
    virtual ~TBufferProcessor();
    TBufferProcessor(const TBufferProcessor&) = delete;
    TBufferProcessor& operator=(const TBufferProcessor&) = delete;

    // ---- virtual operations, in slot order ----
    virtual bool LoadPreparsedBufferFromStream(TStream& Stream, int32_t ChunkIndex,
                                               int32_t ChunksToDo);
    virtual bool SavePreparsedBufferToStream(TStream& Stream, int32_t ChunkIndex,
                                             int32_t ChunksToDo);
    virtual bool AfterPreProcessing();
    virtual void HandleTextStatsAtEndOfBuffer(int32_t ChunkNumber, int32_t ChunkCount);
    virtual bool SetupTheBuffer();
    virtual bool ProcessAChunkOfFile(int32_t FileNumber, int32_t ChunkIndex, int32_t ChunksToDo);

    // Reads the text (whole-file mode) or the window; false when a chunk
    // failed. Raises the file-open error of a missing text.
    bool ReadAndProcess(int32_t FileNumber);

    // ---- the pre-parsed cache (FileBufHandler_cache.cpp) ----
    // Writes the current chunk's record: chunk 0 to a new temporary file
    // beside FileName, later chunks at CurrentStreamSize; the chunk that
    // reaches the text's end renames the file to FileName. False (or a file
    // error) when the record could not be written.
    bool SavePreparsedBuffer(const std::u16string& FileName, int32_t ChunkIndex, int32_t ChunksToDo);
    // Reads chunk ChunkIndex from FileName (chunk 0 after the head, which must
    // carry the mark and match the text and settings; later chunks at
    // CurrentStreamSize). False for a miss or a damaged record.
    bool ReadPreparsedBuffer(const std::u16string& FileName, int32_t ChunkIndex, int32_t ChunksToDo);
    // The fingerprint of everything the pre-processing depends on.
    uint64_t PreprocessingFingerprint() const;

    // ---- the current chunk, for the tool's reader ----
    // The kind of the chunk's first character; the entry before it is the
    // kind of the unit before the chunk (see Chunks).
    const uint16_t* WChar_Kinds_Start() const { return fwchar_kinds.data() + fKindsLead; }
    uint16_t* WChar_Kinds_Start() { return fwchar_kinds.data() + fKindsLead; }
    // The kinds of the chunk's characters and the two zero entries after them.
    size_t KindCount() const { return fwchar_kinds.size() > fKindsLead ? fwchar_kinds.size() - fKindsLead : 0; }
    bool BufferIsUnicode() const { return fBufferIsUnicode; }
    // The source byte of character i of the chunk's text (i may be the
    // character count: the source byte after the text).
    int64_t SourceBytePosition(int64_t i) const { return fCharMap.SourceByte(i); }
    // The first character of the chunk at or after a source byte.
    int64_t CharacterAtSourceByte(int64_t byte) const {
        return fCharMap.CharAtOrAfter(byte, BufferDetails.ValidBufferCharacters);
    }
    int64_t ChunkSourceStart() const { return fChunkSourceStart; }

    void CutLowerCaseWords();
    void CutUpperCaseWords() {}
    void Capitalise();
    void HandleAllowables();
    bool CutHeader();
    bool MeetsSelectionCriteria();
    void SetASelectCriterion(int32_t i, const TSelectTextFile_RecW& criterion);

    // ---- fields ----
    TBufferSignature Save_CVbufferfile_check;
    TChosenFileDetailsFullRec fone_data_to_process;
    TUninitialisedVector<uint16_t> fwchar_kinds;  // fKindsLead entries, then the chunk's kinds
    // Entries of fwchar_kinds before the chunk's first kind: its last is the
    // kind before the chunk; there are as many more (up to 8) as put the
    // kinds at the same place within 16 bytes as the units of a UTF-16 text,
    // or at 16 bytes for an 8-bit text, for the loops that load both.
    size_t fKindsLead = 1;
    std::unique_ptr<TZipArchive> fZipper;
    uint16_t* fWCharKindsEnd = nullptr;
    std::array<TSelectTextFile_RecW, kSelectCriteria> ftext_select_atall_W{};
    std::array<TSelectTextFile_RecA, kSelectCriteria> ftext_select_atall_A{};
    list_type fThis_List;
    bool IsFirstFile = false;
    bool fCheckingBetween = false;
    bool fHandlingOnlyPartsOfTexts = false;
    bool fMarking_Text_Elements = false;
    bool file_analysed = false;
    // The text's stamp when its size was taken, or when the bytes read were
    // last found to be what it holds (unknown, all -1, for a zipped text).
    TFileStamp fTextStamp;
    bool fReadTheWholeFile = true;
    bool has_CVBufferFile = false;
    bool May_Save_CVbufferfile = false;
    bool LittleEndian = false;  // byte-swapped UTF-16 (mark FE FF)
    bool RequiringPrecomposedCharacters = false;
    uint32_t fTextSignature = 0;
    uint8_t* fBuffer = nullptr;
    int32_t fChunksToDo = 0;
    int32_t fHeaderLengthInChars = 0;
    int32_t ftag_clearing_max = 0;
    std::u16string fFullFilename;
    TTextTagHandler* fTagHandler;
    TOnUnicodeChangeEvent fOnUnicodeChange;
    TUpdateAllFileHandledInfoEvent fOnUpdateAllFileHandledInfo;
    int64_t CurrentStreamSize = 0;
    TReaderHolderLink* WH;
    bool Removing_Punctuation = false;
    void* StartOfText = nullptr;
    TFileHandledRec FileHandledInfo;
    TBufferDetailsRec BufferDetails;
    std::u16string bufferFilename;
    int64_t KnownBytePosition = 0;
    uint32_t FileSignatureBytes = 0;
    int32_t SpareBufferSize = kDefaultSpareBufferSize;
    bool PleaseConvertTheFileToUnicode = false;
    bool Retaining_TagFileTags = false;
    bool Retaining_Section_Starts = false;
    bool Compacting_Text = false;
    bool Clearing_All_Control_Chars = false;
    bool Cutting_Header = false;
    bool Marking_IgnoreTags = false;
    bool Removing_unwanted_TagFile_Tags = false;
    bool Removing_IgnoreTags = false;
    bool Translating_Tags = false;
    bool Clearing_Excess_Spaces = false;
    int64_t StartReadingFrom = 0;
    std::u16string wide_allowables;
    std::u16string End_Of_Header;

    // Source bytes of a whole chunk: kTextChunkBytes; smaller in tests.
    int64_t ChunkBytes = kTextChunkBytes;

protected:
    bool LoadAndProcessChunk(int32_t ChunkIndex, int32_t FileNumber);
    // Loads the chunk from the text, decodes and pre-processes it.
    bool LoadAndPrepareChunk(int32_t ChunkIndex, int64_t start);
    bool AllocateTextBuffer(int64_t n, int32_t ChunkIndex, int32_t ChunksToDo);
    bool DoAllPreProcessing(int64_t n, int32_t ChunkIndex, int32_t ChunksToDo);
    void AnalyseFileSize();

private:
    friend class TMyMemoryStream;
    void AnalyseTextEncoding(int64_t n);
    void DecideUTF8(int64_t n);
    bool AskToConvertOnDisk();
    void ApplyUnicodeDecision();
    // Decodes the n loaded bytes into the text handed over, of which the
    // first part bytes are the chunk (fChunkPartEnd: the source byte after
    // its whole characters); a chunk to be cut leaves a trailing entity
    // fragment out of both.
    void PrepareChunkText(int64_t n, int64_t part, bool cut);
    // Composes the chunk's UTF-16 text into precomposed characters (NFC)
    // when that changes it; the map gives each composed unit the source byte
    // of the piece it was composed from.
    void ComposeChunkText();
    // Decodes the entities of the chunk's count characters; with cut, a
    // trailing entity fragment is left out first.
    void ReplaceHTMLEntities(int64_t& count, bool cut);
    // Cuts the chunk, its first part of the count characters loaded (their
    // kinds given), as the unit's note says; answers the characters kept.
    // The units after the cut are left as loaded until EndChunkAtCut.
    int64_t CutChunk(int64_t part, int64_t count);
    // Ends the text and kinds of a chunk that CutChunk cut at its cut (once
    // the marker pass has looked over it); does nothing otherwise.
    void EndChunkAtCut();
    // The cut of CutChunk among the count units of text; examined: the units
    // its search read (OnChunkCutSought).
    template <class Unit>
    int64_t ChunkCutIndex(const Unit* text, const uint16_t* kinds, int64_t count, int64_t& examined) const;
    void BlankMidWordPunctuationAtEdges(void* text, uint16_t* kinds, int32_t length, bool wide) const;
    bool ComputeCharacterKinds(int64_t count);
    // Room for count characters' kinds and the two entries after them, the
    // kind before the chunk in place; answers the first kind's entry.
    uint16_t* PlaceKinds(int64_t count);
    void SetUseUnicode(bool on);
    bool ChunkReachesEnd() const;
    void CheckCount(int64_t count) const;
    template <class Unit>
    bool CutHeaderIn(Unit* text, int32_t count);
    bool CriterionFound(int32_t i) const;
    UINT SettingsCodePage() const;

    // The text as read: throws ETextChanged unless the text still holds
    // what was read of it, the count bytes at start that were just read and
    // the pieces read before (see ETextChanged); takes its stamp anew when
    // only its change time moved and it does. By bytes, what was read is
    // read again and compared also where the stamp did not move.
    void CheckTextAsRead(const uint8_t* bytes, int64_t start, int64_t count, bool by_bytes = false);
    // Whether the text holds the count bytes at start and the pieces read
    // before, read again (a stop answers true: the reading ends anyway).
    bool TextHoldsWhatWasRead(const uint8_t* bytes, int64_t start, int64_t count);
    // CheckTextAsRead once more, by its bytes, as WhenToLookAgain says (see
    // ETextChanged).
    void LookAgainAtTheTextRead(const uint8_t* bytes, int64_t start, int64_t count);
    // The stamp of the text open for reading, as OnWholeTextStampTaken leaves it.
    TFileStamp TextStampNow();
    // The text open for reading: the one AnalyseTextFile opened.
    TFileStream& TextFile();

    TMyMemoryStream* fStream = nullptr;  // during ReadAndProcess
    // The text, open from AnalyseTextFile to the reader's end (none for a
    // zipped text).
    std::unique_ptr<TFileStream> fTextFile;
    // A piece of the text read before the current chunk, by its bytes' hash.
    struct TPieceRead {
        int64_t start = 0;
        int64_t count = 0;
        uint64_t hash = 0;
    };
    std::vector<TPieceRead> fPiecesRead;
    TTextBufferSet fSpared;  // the stream's storage between readings
    TCharByteMap fCharMap;
    int64_t fChunkSourceStart = 0;
    uint16_t fKindBeforeChunk = kKindSpace;  // see Chunks
    uint16_t fKindAfterChunk = 0;            // of the character after a cut chunk's end
    int64_t fChunkPartEnd = 0;   // see PrepareChunkText
    int64_t fCutAt = -1;         // a cut not yet ended by EndChunkAtCut
    int64_t fLoadedAfterCut = 0;  // units after the cut the marker pass may read
    TMarkerPassEdge fMarkerEdge;  // the marker pass from chunk to chunk
    uint32_t fTextHeadBytes = 0;       // mark bytes before the text's first character
    bool fBufferIsUnicode = false;     // the chunk is handed over as UTF-16
    bool fTextIsUTF8 = false;          // an 8-bit text decoded as UTF-8
    bool fEncodingKnown = false;
    uint32_t fCodePage = 0;            // of an 8-bit text
    std::array<bool, kSelectCriteria> fCriterionHeldA{};  // the 8-bit copy is exact
    std::u16string fScramblePassword;  // of a scrambled text, read once
    std::u16string fEntityScratch;
    std::u16string fComposedText;          // composition's scratch
    std::vector<int32_t> fComposeSources;  // composition's scratch

    // The pre-parsed cache.
    void StartCacheUse();
    bool TakeChunkFromCache(int32_t ChunkIndex);
    void CacheChunk(int32_t ChunkIndex, int32_t ChunksToDo);
    void DropCacheWrite();
    bool fCacheReading = false;       // chunks come from the cache
    bool fCacheWriting = false;       // chunks go to fCacheWriteName
    bool fCacheClosed = false;        // no more caching for this reading
    std::u16string fCacheWriteName;   // the temporary file being written
    uint64_t fCacheFingerprint = 0;   // taken before the reading
    int64_t fSourceModified = 0;
};

// Criterion i (1..28) and j are both include criteria of one group.
bool SameSelectGroup(int32_t i, int32_t j);
// The group of criterion i: (i + 2) div 3 for 1..15, else 0.
int32_t CriterionGroup(int32_t i);

}  // namespace cv
