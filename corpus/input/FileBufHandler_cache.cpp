// The pre-parsed cache of TBufferProcessor (see FileBufHandler.h).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <typeinfo>

#include "corpus/input/FileBufHandler.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/my_types.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

namespace {

constexpr char16_t kCacheMark[4] = {0x0008, 0x0063, 0xFEFF, 0xAE99};

#pragma pack(push, 1)
// What spare1 of the head holds.
struct TCacheStamp {
    int64_t size = 0;
    int64_t modified = 0;
    uint64_t fingerprint = 0;
};

// A chunk's details as stored; the reserved bytes hold the chunk's place in
// the text and its (one to one) map.
struct TBufferDetailsStored {
    TStoredBoolean HasMediaTags;
    TStoredBoolean HasSectionTags;
    uint8_t padding[2] = {};
    int32_t ValidBufferCharacters = 0;
    uint32_t section_list = 0;  // a pointer in memory; no meaning on disk
    TTagsFoundArray Arr_OfTextMarkersFound;
    int64_t chunk_start = 0;  // source byte of the chunk's first byte
    int64_t chunk_end = 0;    // where the next chunk starts
    int32_t map_head = 0;     // character i is at chunk_start + map_head + i * map_unit
    int32_t map_unit = 0;
    int32_t header_chars = 0;  // characters cut as the header
    uint8_t spare[8] = {};
};
#pragma pack(pop)
// Any change to either packed struct moves later fields on disk, so these asserts stop a build
// whose layout no longer matches: with pack 1 the stamp is 3×8 = 24 bytes, and the record is 12
// bytes of flags and counts, a 32-byte marker array (12 to 44), then 8+8+4+4+4+8 = 36, giving 80.
static_assert(sizeof(TCacheStamp) == sizeof(TBufferSignature::spare1));
static_assert(sizeof(TBufferDetailsStored) == 80);
static_assert(offsetof(TBufferDetailsStored, ValidBufferCharacters) == 4);
static_assert(offsetof(TBufferDetailsStored, Arr_OfTextMarkersFound) == 12);
static_assert(offsetof(TBufferDetailsStored, chunk_start) == 44);
static_assert(sizeof(TFileHandledRec) == 56);

// An error yields 0 instead of throwing; the value is only compared for equality with the stamp
// stored in a cache head.
int64_t ModifiedTime(const std::u16string& name) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(ToPath(name), ec);
    return ec ? 0 : static_cast<int64_t>(t.time_since_epoch().count());
}

// FNV-1a, 64 bits.
class TFingerprint {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        // FNV-1a step: xor in the byte, then multiply by the 64-bit FNV prime, wrapping modulo
        // 2^64.
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        // Values are hashed by their raw bytes, so only trivially copyable types are accepted.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Text(std::u16string_view s) {
        // The length goes in before the characters so that ("ab","c") and ("a","bc") hash
        // differently.
        Value(s.size());
        // Each char16_t unit contributes its two bytes.
        Bytes(s.data(), s.size() * 2);
    }
    void Text(std::string_view s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t Result() const { return h_; }

private:
    // The FNV-1a 64-bit offset basis; each TFingerprint starts from it.
    uint64_t h_ = 14695981039346656037ull;
};

// The tag count is hashed first, then each tag's fields in a fixed order.
void AddTags(TFingerprint& f, const TextTagArray& tags) {
    f.Value(tags.size());
    for (const TextTagRec& t : tags) {
        f.Value(t.FromSwapFile.stored());
        f.Text(t.FromSwapFile.tag);
        f.Text(t.FromSwapFile.description);
        f.Text(t.copy_of_tag);
        f.Value(t.is_section_tag);
    }
}

// A short read counts as failure, so callers return false rather than use partly filled data.
bool ReadExactly(TStream& s, void* p, int64_t n) { return s.Read(p, n) == n; }

}  // namespace

// Folds every setting that shapes the pre-parsed output into one value; ReadPreparsedBuffer
// rejects a cache whose stamp holds another value, so changing any hashed setting, or the rule
// text below, makes old caches miss rather than be misread.
uint64_t TBufferProcessor::PreprocessingFingerprint() const {
    TFingerprint f;
    // The dynamic type's name is hashed, so a cache written by one processor class does not match
    // another.
    f.Text(std::string_view(typeid(*this).name()));
    f.Value(WH->TextSettings());
    textsett_rec32 global;
    GetTextSettings(global);
    f.Value(global);
    f.Value(ChunkBytes);
    // The rule the chunks were cut by and the map of composed text.
    f.Text("chunks cut outside words, tags and entities, judged through tags, nor after a tag before what a "
           "search of the next chunk would read otherwise, nor inside a CR LF; composed text mapped; "
           "every text read as UTF-16 composed when asked; markers and sentence ends found over the cuts");
    f.Value(fThis_List);
    f.Value(current_tool_var);
    // The flags are hashed in this fixed order; reordering or extending the list changes every
    // fingerprint, so existing caches stop matching and are rebuilt.
    for (const bool b : {RequiringPrecomposedCharacters, Retaining_TagFileTags, Retaining_Section_Starts,
                         Compacting_Text, Clearing_All_Control_Chars, Cutting_Header, Marking_IgnoreTags,
                         Removing_unwanted_TagFile_Tags, Removing_IgnoreTags, Translating_Tags,
                         Clearing_Excess_Spaces, Removing_Punctuation, fMarking_Text_Elements,
                         fHandlingOnlyPartsOfTexts, fCheckingBetween})
        f.Value(b);
    f.Value(ftag_clearing_max);
    f.Text(End_Of_Header);
    f.Text(wide_allowables);
    // Without a tag handler none of the tag data enters the fingerprint.
    if (const TTextTagHandler* th = fTagHandler) {
        AddTags(f, th->ArrayOfTagfileTags);
        AddTags(f, th->ArrayOfTagFileExcludeTags);
        for (const TextMarkerTagrec& m : th->ArrayOfTextMarkers.items) {
            f.Text(m.tag);
            f.Value(m.auto_process);
        }
        f.Value(th->ArrayOfTranslationTagfileTags.size());
        for (const TTranslateTagRec& t : th->ArrayOfTranslationTagfileTags) {
            f.Value(t.short_form);
            f.Value(t.short_C1);
            f.Text(t.long_form);
        }
        f.Value(th->UnwantedTags());
        for (const TTagHandleOperation op : {ttho_keep, ttho_exclude}) {
            f.Text(th->TagStarterChars(op));
            f.Text(th->TagEnderChars(op));
        }
        f.Value(th->HandlingOnlyPartsOfText);
    }
    return f.Result();
}

// ---- the record ----

bool TBufferProcessor::SavePreparsedBufferToStream(TStream& Stream, int32_t ChunkIndex,
                                                   int32_t /*ChunksToDo*/) {
    // FileHandledInfo is written only before the first chunk; later records are appended after it,
    // so the record reads as text, kind count, kinds, 80-byte details, section starts.
    if (ChunkIndex == 0 && Stream.Write(&FileHandledInfo, sizeof FileHandledInfo) != sizeof FileHandledInfo)
        return false;
    const int32_t n = BufferDetails.ValidBufferCharacters;
    if (!WriteKnownLengthPointer(Stream, StartOfText, fBufferIsUnicode, n)) return false;
    const auto k = static_cast<int32_t>(KindCount());
    // The kind array is written as k 2-byte units; the byte count is formed in 64 bits so k*2
    // cannot overflow int32.
    if (Stream.Write(&k, 4) != 4 || Stream.Write(WChar_Kinds_Start(), int64_t{k} * 2) != int64_t{k} * 2)
        return false;
    TBufferDetailsStored d;
    d.HasMediaTags = BufferDetails.HasMediaTags;
    d.HasSectionTags = BufferDetails.HasSectionTags;
    d.ValidBufferCharacters = n;
    std::memcpy(&d.Arr_OfTextMarkersFound, &BufferDetails.Arr_OfTextMarkersFound, sizeof d.Arr_OfTextMarkersFound);
    d.chunk_start = fChunkSourceStart;
    // The end of the chunk just read is stored so the loader can check that the next record
    // continues from it.
    d.chunk_end = fStream->Last_chunk_ended_at;
    d.map_head = fCharMap.Head();
    d.map_unit = fCharMap.Unit();
    d.header_chars = fHeaderLengthInChars;
    if (Stream.Write(&d, sizeof d) != sizeof d) return false;
    return BufferDetails.SectionStarts->SaveToStream(Stream);
}

// Everything is read into locals or staging buffers and checked first; FileHandledInfo, the text
// pointers, chunk bounds, map and section list are assigned only once the whole record has been
// read.
bool TBufferProcessor::LoadPreparsedBufferFromStream(TStream& Stream, int32_t ChunkIndex,
                                                     int32_t /*ChunksToDo*/) {
    // For later chunks no info record is read, so the copy of the current info makes the size
    // check below compare like with like.
    TFileHandledRec info = FileHandledInfo;
    if (ChunkIndex == 0 && !ReadExactly(Stream, &info, sizeof info)) return false;
    const int64_t size = FileHandledInfo.Complete_File_size;
    // A different source size means the cache describes another file, so it is refused.
    if (info.Complete_File_size != size) return false;
    const bool wide = info.This_text_is_unicode || info.Had_to_convert_to_unicode;
    const int64_t unit = wide ? 2 : 1;

    // The text, within the source's size and the bytes left.
    int32_t n = 0;
    // A chunk cannot hold more characters than the source has bytes, and CountFits checks that
    // n*unit bytes remain in the stream.
    if (!ReadExactly(Stream, &n, 4) || n > size || !Stream.CountFits(n, unit)) return false;
    void* text = nullptr;
    if (wide) {
        std::u16string& w = fStream->fUnicode_Buffer;
        w.resize(static_cast<size_t>(n));
        text = w.data();
    } else {
        // Narrow text gets 8 spare bytes and a zero at index n; for n = 100 the vector is 108
        // bytes and byte 100 is 0.
        fStream->fBytes.resize(static_cast<size_t>(n) + 8);
        fStream->fBytes.data()[n] = 0;
        text = fStream->fBytes.data();
    }
    if (!ReadExactly(Stream, text, n * unit)) return false;

    // The kinds: the characters + 2.
    int32_t k = 0;
    // There must be exactly n + 2 kinds, matching CacheChunk's rule; for n = 100 that is 102
    // kinds, read as 204 bytes.
    if (!ReadExactly(Stream, &k, 4) || int64_t{k} != int64_t{n} + 2 || !Stream.CountFits(k, 2)) return false;
    const bool was_wide = fBufferIsUnicode;
    void* const was_text = StartOfText;
    // PlaceKinds sizes the kind array from the current text and width, so these are set to the
    // staged text and restored at once, leaving the old buffer in force if a later read fails.
    fBufferIsUnicode = wide;  // the kinds are placed by the text
    StartOfText = text;
    PlaceKinds(n);
    fBufferIsUnicode = was_wide;
    StartOfText = was_text;
    if (!ReadExactly(Stream, WChar_Kinds_Start(), int64_t{k} * 2)) return false;

    TBufferDetailsStored d;
    if (!ReadExactly(Stream, &d, sizeof d)) return false;
    // The chunk must continue the text where the last one ended.
    const int64_t start = fStream->Last_chunk_ended_at;
    // Continuity and range checks: with Last_chunk_ended_at 4096, the record must start at 4096
    // and end in (4096, size], use a unit of 1 or 2, and cut a header no longer than the chunk.
    if (d.ValidBufferCharacters != n || d.chunk_start != start || d.chunk_end <= start ||
        d.chunk_end > size || (d.map_unit != 1 && d.map_unit != 2) || d.map_head < 0 ||
        d.header_chars < 0 || d.header_chars > n)
        return false;

    TSectionStartsList sections;
    if (!sections.ReadFromStream(Stream)) return false;
    // The file position is kept so the next chunk's read seeks to, and a save appends at, the end
    // of this record.
    CurrentStreamSize = Stream.Position();

    // Everything was read: the chunk is taken.
    FileHandledInfo = info;
    SetUseUnicode(wide);
    if (fTagHandler != nullptr && fTagHandler->Use_Unicode()) WH->SetTextSettingsMustUseUnicode(true);
    fBufferIsUnicode = wide;
    fBuffer = static_cast<uint8_t*>(text);
    StartOfText = text;
    fChunkSourceStart = start;
    fStream->fGetChunkFrom = start;
    fStream->Last_chunk_ended_at = d.chunk_end;
    // Only one-to-one maps are cached, so head and unit rebuild the map from the chunk start.
    fCharMap.SetLinear(start, d.map_head, d.map_unit);
    fHeaderLengthInChars = d.header_chars;
    // The kinds end n + 1 entries past their start, within the n + 2 just read.
    fWCharKindsEnd = WChar_Kinds_Start() + n + 1;
    BufferDetails.ValidBufferCharacters = n;
    BufferDetails.HasMediaTags = d.HasMediaTags;
    BufferDetails.HasSectionTags = d.HasSectionTags;
    std::memcpy(&BufferDetails.Arr_OfTextMarkersFound, &d.Arr_OfTextMarkersFound, sizeof d.Arr_OfTextMarkersFound);
    TSectionStartsList& list = *BufferDetails.SectionStarts;
    list.Clear();
    // Each section is copied into a new holder because the local list is destroyed on return.
    for (int32_t i = 0; i < sections.Count(); ++i) list.Add(new TSectionStartHolder(sections.GetASection(i)));
    // The listener is told of the width only after all state has been set.
    if (fOnUnicodeChange) fOnUnicodeChange(wide);
    return true;
}

// ---- the file ----

bool TBufferProcessor::SavePreparsedBuffer(const std::u16string& FileName, int32_t ChunkIndex,
                                           int32_t ChunksToDo) {
    TBufferSignature& head = Save_CVbufferfile_check;
    // The head is refreshed on every call, version at least 1, the mark and a stamp of size,
    // modification time and fingerprint, but it is written to the file only for chunk 0.
    head.version = std::max(head.version, 1);
    std::memcpy(head.mark, kCacheMark, sizeof head.mark);
    TCacheStamp stamp;
    stamp.size = FileHandledInfo.Complete_File_size;
    stamp.modified = fSourceModified;
    stamp.fingerprint = fCacheFingerprint;
    std::memcpy(head.spare1, &stamp, sizeof stamp);
    // A first chunk starts a fresh temporary file beside the target, dropping any unfinished one,
    // so a partial cache never appears under the final name.
    if (ChunkIndex == 0) {
        DropCacheWrite();
        fCacheWriteName = NewTemporaryFileBeside(FileName);
        fCacheWriting = true;
    }
    // A later chunk with no write in progress fails, and CacheChunk then closes the cache.
    if (!fCacheWriting) return false;
    bool ok = false;
    int64_t end = 0;
    {
        // The stream lives in this block so the file is closed before the rename below.
        TFileStream file(fCacheWriteName, fmOpenReadWrite | fmShareDenyNone);
        // Later chunks append at CurrentStreamSize, where the previous record ended.
        file.SetPosition(ChunkIndex == 0 ? 0 : CurrentStreamSize);
        ok = (ChunkIndex != 0 || file.Write(&head, sizeof head) == sizeof head) &&
             SavePreparsedBufferToStream(file, ChunkIndex, ChunksToDo);
        if (ok) {
            file.Flush();
            end = file.Position();
        }
    }
    if (!ok) return false;
    CurrentStreamSize = end;
    // Only after the final chunk is the temporary file renamed into place; if the rename fails the
    // write stays open, and CacheChunk removes it.
    if (ChunkReachesEnd()) {
        std::error_code ec;
        std::filesystem::rename(ToPath(fCacheWriteName), ToPath(FileName), ec);
        if (ec) return false;
        fCacheWriting = false;
        fCacheWriteName.clear();
    }
    return true;
}

bool TBufferProcessor::ReadPreparsedBuffer(const std::u16string& FileName, int32_t ChunkIndex,
                                           int32_t ChunksToDo) {
    // The first chunk needs the mark and a stamp matching the source's size, modification time and
    // fingerprint; later chunks seek to where the previous record ended.
    TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
    if (ChunkIndex == 0) {
        TBufferSignature head;
        if (!ReadExactly(file, &head, sizeof head) ||
            std::memcmp(head.mark, kCacheMark, sizeof kCacheMark) != 0)
            return false;
        TCacheStamp stamp;
        std::memcpy(&stamp, head.spare1, sizeof stamp);
        if (stamp.size != FileHandledInfo.Complete_File_size || stamp.modified != fSourceModified ||
            stamp.fingerprint != fCacheFingerprint)
            return false;
        // The accepted head is kept, so a later save keeps its version (at least 1).
        Save_CVbufferfile_check = head;
    } else {
        file.SetPosition(CurrentStreamSize);
    }
    return LoadPreparsedBufferFromStream(file, ChunkIndex, ChunksToDo);
}

// ---- use in a reading ----

void TBufferProcessor::StartCacheUse() {
    fCacheReading = false;
    fCacheWriting = false;
    // The cache stays closed for the whole reading when saving is not allowed, a zipper is set, or
    // the file is not read whole.
    fCacheClosed = !May_Save_CVbufferfile || fZipper != nullptr || !fReadTheWholeFile;
    has_CVBufferFile = false;
    CurrentStreamSize = 0;
    if (fCacheClosed) return;
    bufferFilename = fFullFilename + u".CVpreparsed";
    fCacheFingerprint = PreprocessingFingerprint();
    fSourceModified = ModifiedTime(fFullFilename);
    std::u16string folder = fFullFilename;
    const size_t slash = folder.find_last_of(u"/\\");
    // The folder keeps its trailing separator, so "C:\a\b.txt" gives "C:\a\", and a bare name
    // gives ".".
    folder = slash == std::u16string::npos ? u"." : folder.substr(0, slash + 1);
    std::error_code ec;
    // Reading from the cache is tried only if the cache file exists and its folder is writeable.
    fCacheReading = std::filesystem::is_regular_file(ToPath(bufferFilename), ec) && IsDirectoryWriteable(folder);
}

bool TBufferProcessor::TakeChunkFromCache(int32_t ChunkIndex) {
    bool ok = false;
    try {
        // Any standard exception while reading counts as a miss.
        ok = ReadPreparsedBuffer(bufferFilename, ChunkIndex, fChunksToDo);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        has_CVBufferFile = true;
        fStream->has_CVBufferFile = true;
        return true;
    }
    // A miss: the text is read; a cache that failed after its first chunk
    // is damaged and removed (the next reading writes it anew).
    fCacheReading = false;
    has_CVBufferFile = false;
    fStream->has_CVBufferFile = false;
    // A miss on the first chunk leaves the cache open, so CacheChunk may write a new one during
    // this reading.
    if (ChunkIndex > 0) {
        fCacheClosed = true;
        std::error_code ignored;
        std::filesystem::remove(ToPath(bufferFilename), ignored);
    }
    return false;
}

void TBufferProcessor::CacheChunk(int32_t ChunkIndex, int32_t ChunksToDo) {
    // Nothing is written while chunks come from the cache, and later chunks are written only if
    // the first chunk started a write.
    if (fCacheClosed || fCacheReading || (ChunkIndex > 0 && !fCacheWriting)) return;
    bool ok = false;
    // Only chunks whose map is one to one, with their whole kind array.
    if (fCharMap.Linear() &&
        static_cast<int64_t>(KindCount()) == int64_t{BufferDetails.ValidBufferCharacters} + 2) {
        try {
            ok = SavePreparsedBuffer(bufferFilename, ChunkIndex, ChunksToDo);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    // Any failure removes the unfinished file and stops caching for the rest of this reading.
    if (!ok) {
        DropCacheWrite();
        fCacheClosed = true;
    }
}

void TBufferProcessor::DropCacheWrite() {
    // Removal errors are ignored; the name and write flag are reset either way, so a later first
    // chunk starts clean.
    if (!fCacheWriteName.empty()) {
        std::error_code ignored;
        std::filesystem::remove(ToPath(fCacheWriteName), ignored);
    }
    fCacheWriteName.clear();
    fCacheWriting = false;
}

}  // namespace cv
