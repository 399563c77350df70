// The text reader: chunk plans, encodings, byte positions, pre-processing
// and windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "corpus/input/FileBufHandler.h"
#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/files/file_utils_paths.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/corpus/tag_handler_support.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

namespace fs = std::filesystem;

// One chunk as the reader handed it over, captured by value, so it stays valid after the reader
// and its buffers are gone. Tests join the chunks in order to rebuild the whole reading.
struct Chunk {
    int32_t index = 0;
    int32_t chunks_to_do = 0;
    std::u16string text;            // 8-bit buffers: each byte as a unit
    std::vector<int64_t> positions;  // source byte of each character
    std::vector<uint16_t> kinds;
    size_t kinds_size = 0;  // entries of the reader's kind array
    // Copy of the reader's header length when this chunk was handed over. The header tests expect
    // it to be non-zero only in the first chunk, and only when an end-of-header marker was found
    // there.
    int32_t header_chars = 0;
    // Whether the buffer held UTF-16 units rather than bytes. This decides how text was widened in
    // ProcessAChunkOfFile.
    bool unicode = false;
};

// Collects what the reader hands over.
class TCollectingReader : public TBufferProcessor {
public:
    using TBufferProcessor::TBufferProcessor;
    // Called by the reader once per chunk, in order. It copies the chunk's first
    // ValidBufferCharacters characters together with their source bytes and kinds. Returning true
    // lets the reading go on to the next chunk.
    bool ProcessAChunkOfFile(int32_t, int32_t ChunkIndex, int32_t ChunksToDo) override {
        // Runs before the copy so that the kinds recorded below already show the lower-case words
        // turned into spaces.
        if (cut_lower_case_words) CutLowerCaseWords();
        Chunk c;
        c.index = ChunkIndex;
        c.header_chars = fHeaderLengthInChars;
        // Recorded apart from kinds.size(): the kind array can be longer than the valid text, for
        // example two entries more in the compacted and cache cases.
        c.kinds_size = KindCount();
        c.chunks_to_do = ChunksToDo;
        c.unicode = BufferIsUnicode();
        // Only the valid characters are copied; anything after them in the buffer is not part of
        // this chunk.
        const int32_t n = BufferDetails.ValidBufferCharacters;
        for (int32_t i = 0; i < n; ++i) {
            // An 8-bit byte is widened with no code page mapping. A CP1251 byte 0xC6 therefore
            // arrives as U+00C6, not as a Cyrillic letter, which is why the 1251 expectations go
            // through Units().
            c.text += BufferIsUnicode() ? static_cast<const char16_t*>(StartOfText)[i]
                                        : char16_t(static_cast<const uint8_t*>(StartOfText)[i]);
            // The reader's map from buffer index to byte offset in the source file. Every position
            // check in this suite rests on this call.
            c.positions.push_back(SourceBytePosition(i));
            c.kinds.push_back(WChar_Kinds_Start()[i]);
        }
        chunks.push_back(std::move(c));
        return true;
    }
    // Filled by ProcessAChunkOfFile in hand-over order. Read copies it out before the reader is
    // destroyed.
    std::vector<Chunk> chunks;
    // Set through the adjust hook so that only the lower-case-word case turns this step on.
    bool cut_lower_case_words = false;
};

// Scratch folder for files written by the free tests. The fixture tests write into their own dir_
// instead.
fs::path TempDir() { return testing_support::TestOutputFolder("text_reader_test"); }

// Writes in binary mode, so no newline translation changes byte offsets. An earlier file of the
// same name is overwritten, and several tests reuse names such as "window.txt".
fs::path WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path p = TempDir() / name;
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

// The locale id follows the code page: 0x0419 for 1251 and 0x0409 for any other value. Hyphens are
// set to break words.
textsett_rec32 Settings(uint32_t codepage, bool must_use_unicode) {
    textsett_rec32 s;
    s.language_info.lcid = codepage == 1251 ? 0x0419 : 0x0409;
    s.language_info.win_codepage = static_cast<uint16_t>(codepage);
    s.language_info.hyphen_breaks_word = true;
    s.must_use_Unicode = must_use_unicode;
    return s;
}

// What one call to Read yields: the chunks, the reader's file record, the section starts, and the
// settings and cache state left after the reading.
struct ReadRun {
    std::vector<Chunk> chunks;
    TFileHandledRec info;
    std::vector<int64_t> sections;  // section starts recorded
    bool result = false;
    // Read back from the settings link after the reader is gone, because reading can switch it on.
    // A marked UTF-8 text read with it off comes back true.
    bool must_use_unicode = false;
    // True when the reader took its chunks from a pre-parsed cache file rather than parsing the
    // text.
    bool from_cache = false;
};

using TAdjust = std::function<void(TCollectingReader&)>;

// Reads the file whole with the given chunk size (or a window); adjust sets
// the reader's switches after its set-up.
ReadRun Read(const fs::path& file, int64_t chunk_bytes, uint32_t codepage = 1252,
             bool must_use_unicode = false, int32_t zip_num = 0, int64_t window_at = -1,
             TTextTagHandler* tags = nullptr, const TAdjust& adjust = {},
             const std::u16string& zip_entry = u"t.txt", bool may_cache = false) {
    // The link owns the settings that the reader consults. It outlives the reader's block so its
    // final state can be read at the end.
    TOwnTextSettingsLink link(Settings(codepage, must_use_unicode));
    TChosenFileDetailsFullRec rec;
    rec.Path = FromPath(file.parent_path());
    rec.basics.ShortFileName = FromPath(file.filename());
    // A zip member is named by appending a backslash and the entry name to the archive's short
    // name, for example "three.zip\t.txt". Zip_Num then marks it as inside an archive.
    if (zip_num > 0) rec.basics.ShortFileName += u"\\" + zip_entry;
    rec.basics.Zip_Num = zip_num;
    ReadRun run;
    {
        // The reader lives only in this block, so it is destroyed before the settings are read
        // back and before Read returns. Each call therefore starts with a fresh reader.
        TCollectingReader reader(&link, nullptr, nullptr, tags, rec, lt_word_list, false, may_cache, true);
        // Chunk size in bytes. It must be set before SetupTheBuffer, which plans the buffer from
        // it.
        reader.ChunkBytes = chunk_bytes;
        EXPECT_TRUE(reader.SetupTheBuffer());
        // The adjust hook runs after SetupTheBuffer, so its switches are the last ones set before
        // ReadAndProcess.
        if (adjust) adjust(reader);
        // A window reads only a part of the file. Whole-file reading is turned off, reading starts
        // near window_at, and the spare buffer is sized to 1024.
        if (window_at >= 0) {
            reader.fReadTheWholeFile = false;
            reader.StartReadingFrom = window_at;
            reader.SpareBufferSize = 1024;
        }
        run.result = reader.ReadAndProcess(1);
        // Copied out before the reader's destruction at the end of the block.
        run.chunks = reader.chunks;
        run.info = reader.FileHandledInfo;
        run.from_cache = reader.has_CVBufferFile;
        // The section list is dereferenced without a null check, so the reader is expected to
        // always provide one, even with no tags.
        const TSectionStartsList& sections = *reader.BufferDetails.SectionStarts;
        for (int32_t i = 0; i < sections.Count(); ++i)
            run.sections.push_back(sections.GetASection(i).start_byte_position);
    }
    run.must_use_unicode = link.settings.must_use_Unicode;
    return run;
}

// A text as code points, encoded with each UTF-16 unit's source byte.
struct Encoded {
    // The encoded file as written, byte-order mark included when one is asked for.
    std::string bytes;
    std::u16string units;
    // One entry per unit in units: the offset of the first byte of the character that unit belongs
    // to.
    std::vector<int64_t> positions;
};

enum Enc { kCP1252, kCP1251, kUTF8, kUTF16LE, kUTF16BE };

// Appends one code point in the given encoding. It records each resulting UTF-16 unit with the
// byte offset where its character starts. The CP1252 and CP1251 branches cover only the letters
// MakeText uses plus ASCII.
void Append(Encoded& e, char32_t c, Enc enc) {
    const auto at = static_cast<int64_t>(e.bytes.size());
    auto unit = [&](char16_t u) {
        e.units += u;
        e.positions.push_back(at);
    };
    switch (enc) {
        case kCP1252:
            // Only é and ß are mapped. Both have byte values equal to their code points, so the
            // unit on the next line is the code point itself. Any other value is cut to its low
            // byte, which is correct only for ASCII.
            e.bytes += static_cast<char>(c == U'\u00E9' ? 0xE9 : c == U'\u00DF' ? 0xDF : c);
            unit(static_cast<char16_t>(c));
            return;
        case kCP1251:
            // Cyrillic А through я (U+0410–U+044F) are shifted into 0xC0–0xFF. For example, Ж
            // U+0416 gives 0x416 − 0x410 + 0xC0 = 0xC6.
            e.bytes += static_cast<char>(c >= 0x410 && c <= 0x44F ? c - 0x410 + 0xC0 : c);
            unit(static_cast<char16_t>(c));
            return;
        case kUTF8:
            // Standard UTF-8 lengths by range. For example, é U+00E9 gives C3 A9, and 中 U+4E2D
            // gives E4 B8 AD.
            if (c < 0x80) {
                e.bytes += static_cast<char>(c);
            } else if (c < 0x800) {
                e.bytes += static_cast<char>(0xC0 | (c >> 6));
                e.bytes += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                e.bytes += static_cast<char>(0xE0 | (c >> 12));
                e.bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                e.bytes += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                e.bytes += static_cast<char>(0xF0 | (c >> 18));
                e.bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                e.bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                e.bytes += static_cast<char>(0x80 | (c & 0x3F));
            }
            // The UTF-8 bytes are written; its units are added after the switch.
            break;
        case kUTF16LE:
        case kUTF16BE:
            break;
    }
    // A UTF-8 character above U+FFFF becomes a surrogate pair, and both halves carry the
    // sequence's first byte `at`. For example, U+1D11E gives D834 and DD1E, each at the offset of
    // its F0 byte.
    if (enc == kUTF8) {
        if (c >= 0x10000) {
            unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(c));
        }
        return;
    }
    // UTF-16 path. Unlike UTF-8, each unit is at its own two-byte offset, so a surrogate pair's
    // second half sits two bytes after the first.
    std::u16string u;
    if (c >= 0x10000) {
        u += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        u += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        u += static_cast<char16_t>(c);
    }
    for (const char16_t x : u) {
        const auto pos = static_cast<int64_t>(e.bytes.size());
        const char lo = static_cast<char>(x & 0xFF), hi = static_cast<char>(x >> 8);
        // Little-endian writes the low byte first and big-endian the high byte first. For example,
        // Ж U+0416 is 16 04 in little-endian and 04 16 in big-endian.
        e.bytes += enc == kUTF16LE ? lo : hi;
        e.bytes += enc == kUTF16LE ? hi : lo;
        e.units += x;
        e.positions.push_back(pos);
    }
}

// Words of the encoding's letters, spaces and line ends; with no_breaks one
// long word.
Encoded MakeText(Enc enc, bool marked, size_t chars, bool no_breaks, unsigned seed) {
    // A byte-order mark goes in before any unit, so the first character's position is 3 for marked
    // UTF-8 and 2 for marked UTF-16.
    Encoded e;
    if (marked) {
        if (enc == kUTF8) e.bytes = "\xEF\xBB\xBF";
        if (enc == kUTF16LE) e.bytes = "\xFF\xFE";
        if (enc == kUTF16BE) e.bytes = "\xFE\xFF";
    }
    // Plain ASCII letters plus, per encoding, letters that test its multi-byte or 8-bit paths. The
    // UTF forms get a four-byte character to force surrogate pairs.
    std::vector<char32_t> letters = {U'a', U'b', U'k', U'Z'};
    if (enc == kCP1252) letters.insert(letters.end(), {U'\u00E9', U'\u00DF'});
    if (enc == kCP1251) letters.insert(letters.end(), {U'\u0416', U'\u044F', U'\u0431'});
    if (enc == kUTF8 || enc == kUTF16LE || enc == kUTF16BE)
        letters.insert(letters.end(), {U'\u00E9', U'\u4E2D', U'\U0001D11E', U'\u0416'});
    unsigned r = seed;
    // A fixed linear congruential step giving 15-bit values. The same seed always gives the same
    // text, so a failing case can be reproduced.
    auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 16) & 0x7FFF; };
    size_t word = 0;
    // Stops once enough units exist. The last character can overshoot the count by one unit when
    // it is a surrogate pair.
    while (e.units.size() < chars) {
        // A fresh limit of 3 to 11 letters is drawn on every step, so word lengths vary. About one
        // break in seven is a line end rather than a space. With no_breaks the text is one
        // unbroken word.
        if (!no_breaks && word > 2 + next() % 9) {
            Append(e, next() % 7 == 0 ? U'\n' : U' ', enc);
            word = 0;
        } else {
            Append(e, letters[next() % letters.size()], enc);
            ++word;
        }
    }
    return e;
}

// ---- chunk plans ----

std::string Lines(int64_t size) {
    // Repeats the 16-byte line "words in a line\n" and then truncates to exactly size bytes. The
    // last line may therefore be cut short.
    std::string s;
    s.reserve(static_cast<size_t>(size));
    while (static_cast<int64_t>(s.size()) < size) s += "words in a line\n";
    s.resize(static_cast<size_t>(size));
    return s;
}

// Files of these exact byte sizes, read with the default chunk size, must give the stated number
// of chunks. Together the chunks must cover every byte once.
TEST(TextReaderChunks, PlansOfWholeSizeTexts) {
    struct Case {
        int64_t size;
        size_t chunks;
    };
    for (const Case c : {Case{5 * 1048576, 3}, Case{6291455, 4}}) {
        const fs::path file = WriteFile("plan.txt", Lines(c.size));
        const ReadRun run = Read(file, kTextChunkBytes);
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(run.result);
        ASSERT_EQ(run.chunks.size(), c.chunks);
        int64_t total = 0;
        for (size_t i = 0; i < run.chunks.size(); ++i) {
            EXPECT_EQ(run.chunks[i].index, static_cast<int32_t>(i));
            // Each chunk but the last ends before a break (the line end).
            if (i + 1 < run.chunks.size()) {
                // "words in a line\n" ends in 'e' before the newline, so a cut at the break leaves
                // the newline to start the next chunk.
                EXPECT_EQ(run.chunks[i].text.back(), u'e');
            }
            // Each chunk's first source byte equals the characters handed over before it, so no
            // byte is skipped or repeated between chunks.
            EXPECT_EQ(run.chunks[i].positions.front(), total);
            total += static_cast<int64_t>(run.chunks[i].text.size());
        }
        EXPECT_EQ(total, c.size);
        // The last chunk's ChunksToDo is one less than the chunk count, as the reader reports it.
        EXPECT_EQ(run.chunks.back().chunks_to_do, static_cast<int32_t>(c.chunks) - 1);
    }
}

// With no space or line end to cut at, the chunk ends one character short of 65536. The second
// chunk starts at byte 65535 and holds the remaining 34465 characters.
TEST(TextReaderChunks, NoBreakCutsOneCharacter) {
    const fs::path file = WriteFile("nobreak.txt", std::string(100000, 'x'));
    const ReadRun run = Read(file, 65536);
    ASSERT_EQ(run.chunks.size(), 2u);
    EXPECT_EQ(run.chunks[0].text.size(), 65535u);
    EXPECT_EQ(run.chunks[1].positions.front(), 65535);
    EXPECT_EQ(run.chunks[1].text.size(), 100000u - 65535u);
}

// A 3 MiB text stored in a zip is handed over as a single chunk, even though chunking the same
// bytes as a plain file would cut them.
TEST(TextReaderChunks, ZippedTextIsOneChunk) {
    const fs::path zip = TempDir() / "three.zip";
    // The archive is created anew so that entries from an earlier run cannot remain.
    fs::remove(zip);
    const std::string text = Lines(3 * 1048576);
    {
        TZipArchive a(FromPath(zip), zmCreate);
        a.AddFromMemory(u"t.txt", text.data(), static_cast<int64_t>(text.size()), 45000.0);
        a.Close();
    }
    // zip_num 1 with the default entry name "t.txt" picks the member just added.
    const ReadRun run = Read(zip, kTextChunkBytes, 1252, false, 1);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text.size(), text.size());
    EXPECT_TRUE(run.info.within_a_zip);
}

// A zero unit counts as the space it becomes: a chunk is cut where it would
// be cut at a space there, so at a line end before it rather than at it.
TEST(TextReaderChunks, ZerosAreCutAsTheSpacesTheyBecome) {
    // Run once with 8-bit bytes and once as UTF-16LE with a mark. Each byte then becomes a unit
    // with a zero high byte.
    for (const bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16 ? "utf-16" : "8-bit");
        std::string with_zeros, with_spaces;
        for (int line = 0; line < 400; ++line) {
            // Each 21-byte line holds a line end, a 0x01 byte and one zero byte, in the form
            // "words\nmore\x01words\0end ".
            const std::string text = "words\nmore\x01words" + std::string(1, '\0') + "end ";
            with_zeros += text;
            with_spaces += text;
            // The last five bytes of a line are "\0end ", so size − 5 is the zero, and the space
            // copy differs from the zero copy only there.
            with_spaces[with_spaces.size() - 5] = ' ';
        }
        auto encoded = [utf16](const std::string& s) {
            if (!utf16) return s;
            std::string out = "\xFF\xFE";
            for (const char c : s) out += std::string{c, '\0'};
            return out;
        };
        // A 4000-byte chunk over 400 such lines forces several cuts. The texts are identical apart
        // from the zeros, so every cut and kind must match.
        const ReadRun zeros = Read(WriteFile("zeros.txt", encoded(with_zeros)), 4000);
        const ReadRun spaces = Read(WriteFile("spaces.txt", encoded(with_spaces)), 4000);
        ASSERT_GE(zeros.chunks.size(), 3u);
        ASSERT_EQ(zeros.chunks.size(), spaces.chunks.size());
        for (size_t i = 0; i < zeros.chunks.size(); ++i) {
            // Compared with == because gtest cannot print std::u16string. The chunk index is
            // streamed to tell failures apart.
            EXPECT_TRUE(zeros.chunks[i].text == spaces.chunks[i].text) << i;
            EXPECT_EQ(zeros.chunks[i].kinds, spaces.chunks[i].kinds) << i;
            EXPECT_EQ(zeros.chunks[i].positions, spaces.chunks[i].positions) << i;
        }
    }
}

// Readers hand their storage on to the next reader: what a text gives does
// not depend on what was read before it.
TEST(TextReaderChunks, TextsReadAlikeAfterOtherTexts) {
    // A small 8-bit text read before and after a large marked UTF-16 one. Anything the large
    // reading leaves in reused storage would show as a difference.
    const Encoded small = MakeText(kCP1252, false, 3000, false, 3);
    const Encoded large = MakeText(kUTF16LE, true, 40000, false, 5);
    const fs::path small_file = WriteFile("small.txt", small.bytes);
    const fs::path large_file = WriteFile("large.txt", large.bytes);
    const ReadRun first = Read(small_file, 8000);
    ASSERT_TRUE(Read(large_file, 8000).result);
    const ReadRun again = Read(small_file, 8000);
    ASSERT_EQ(first.chunks.size(), again.chunks.size());
    for (size_t i = 0; i < first.chunks.size(); ++i) {
        EXPECT_TRUE(first.chunks[i].text == again.chunks[i].text) << i;
        EXPECT_EQ(first.chunks[i].kinds, again.chunks[i].kinds) << i;
        // The kind array's size is also compared, so a longer array kept over from the large text
        // would be caught.
        EXPECT_EQ(first.chunks[i].kinds_size, again.chunks[i].kinds_size) << i;
        EXPECT_EQ(first.chunks[i].positions, again.chunks[i].positions) << i;
    }
}

// ---- every character once, at its source byte ----

TEST(TextReaderChunks, EveryCharacterOnceAtItsSourceByte) {
    struct Case {
        Enc enc;
        bool marked;
        bool must_use_unicode;
        bool no_breaks;
        const char* name;
    };
    const Case cases[] = {
        {kCP1252, false, false, false, "cp1252 8-bit"},
        {kCP1252, false, true, false, "cp1252 converted"},
        {kCP1251, false, true, false, "cp1251 converted"},
        {kUTF8, false, false, false, "utf-8"},
        {kUTF8, true, false, false, "utf-8 marked"},
        {kUTF8, true, false, true, "utf-8 marked, no breaks"},
        {kUTF16LE, false, false, false, "utf-16 le"},
        {kUTF16LE, true, false, false, "utf-16 le marked"},
        {kUTF16BE, true, false, false, "utf-16 be marked"},
        {kUTF16BE, true, false, true, "utf-16 be marked, no breaks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 9000 units read in 4000-byte chunks gives at least three chunks, so every encoding is
        // cut more than once.
        const Encoded e = MakeText(c.enc, c.marked, 9000, c.no_breaks, 7);
        const fs::path file = WriteFile("prop.txt", e.bytes);
        // CP1251 text is read with its own code page; all other cases use 1252, which the UTF
        // forms are detected past.
        const ReadRun run = Read(file, 4000, c.enc == kCP1251 ? 1251 : 1252, c.must_use_unicode);
        ASSERT_TRUE(run.result);
        EXPECT_GE(run.chunks.size(), 3u);
        std::u16string all;
        std::vector<int64_t> positions;
        for (const Chunk& ch : run.chunks) {
            all += ch.text;
            positions.insert(positions.end(), ch.positions.begin(), ch.positions.end());
        }
        // Read as plain 8-bit, the chunks carry the file's bytes one per unit, so they are
        // compared with the bytes rather than the code points.
        if (c.enc == kCP1252 && !c.must_use_unicode) {
            std::u16string raw;
            for (const char b : e.bytes) raw += static_cast<char16_t>(static_cast<uint8_t>(b));
            EXPECT_TRUE(all == raw);
        } else {
            EXPECT_TRUE(all == e.units);
        }
        // The joined positions must equal Append's. Marks take no position, and both halves of a
        // UTF-8 surrogate pair point at the sequence's first byte.
        EXPECT_EQ(positions, e.positions);
    }
}

// The stored form of a text read by CompositionsAndEntitiesAtEveryCut...:
// its bytes and, for each UTF-16 unit, the offset of its character's first
// byte.
enum PieceForm { kComposedUTF16, kComposedUTF8, kComposedUTF8Marked, kHtml8, kHtmlUTF8, kHtmlUTF16 };

// Encodes stored units in the given form and fills offsets with each unit's byte offset. Offsets
// are relative to the start of the returned bytes; callers add the piece's place in the file.
std::string PieceBytes(std::u16string_view units, PieceForm form, std::vector<int64_t>& offsets) {
    std::string bytes;
    offsets.clear();
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        offsets.push_back(static_cast<int64_t>(bytes.size()));
        // UTF-16 forms are written little-endian with no mark. The caller adds the mark once at
        // the file's start.
        if (form == kComposedUTF16 || form == kHtmlUTF16) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        } else if (form == kHtml8) {
            // 8-bit HTML keeps only the low byte of each unit. The pieces use ASCII plus é, which
            // is the same byte in CP1252.
            bytes += static_cast<char>(u);
        } else {
            char32_t c = u;
            // A high surrogate followed by another unit is joined into one code point. The low
            // half gets the same offset as the high one, matching how UTF-8 positions are
            // reported.
            if ((u & 0xFC00) == 0xD800 && i + 1 < units.size()) {
                c = 0x10000 + ((char32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                offsets.push_back(offsets.back());
                ++i;
            }
            Encoded e;
            Append(e, c, kUTF8);
            bytes += e.bytes;
        }
    }
    return bytes;
}

// Texts read in chunks of every size in a range give the characters, and
// their source bytes, of the text read whole, which are those the text
// holds: chunks whose loaded bytes end inside a combining sequence of a
// decomposed UTF-16 or UTF-8 text read precomposed (at the text's start
// too), inside an HTML entity, or among the zero units after an entity (a
// zero is read as a space). (No punctuation stands between two word
// characters: it would be blanked.)
TEST(TextReaderChunks, CompositionsAndEntitiesAtEveryCutAreThoseOfTheWholeText) {
    // A piece of the text as stored, and what the reader hands over for it:
    // unit by unit when it has as many units, else all at its first byte.
    struct Piece {
        // stored is what goes into the file and read is what the reader must hand over for it.
        std::u16string stored, read;
    };
    struct Case {
        const char* name;
        PieceForm form;  // HTML texts are read as they are, the others precomposed
        std::vector<Piece> pattern;
        bool composed_html = false;  // an HTML text read precomposed
    };
    using namespace std::string_literals;
    // e followed by a combining acute, which a precomposing reading hands over as the single é at
    // the e's byte.
    const Piece e_acute{u"e\u0301", u"\u00E9"};
    // Mixes composing pairs, a Hangul jamo pair, an emoji, a character that decomposes into two
    // units, a double mark where only one composes, and a CRLF line end.
    const std::vector<Piece> decomposed = {
        e_acute, {u"caf", u"caf"}, e_acute, {u" ", u" "}, {u"A\u030A", u"\u00C5"}, {u"\u1100\u1161", u"\uAC00"},
        {u" \U0001F600 ", u" \U0001F600 "}, {u"\u0958", u"\u0915\u093C"}, {u"e\u0301\u0323", u"\u1EB9\u0301"},
        {u" x\r\n", u" x\r\n"}};
    // Punctuation only, with no spaces, so a cut cannot fall at a space and must land inside or
    // beside a sequence.
    const std::vector<Piece> no_spaces = {
        {u"caf", u"caf"}, e_acute, {u",;", u",;"}, {u"\u0958", u"\u0915\u093C"}, {u";,", u";,"}};
    // Marks after a character they do not compose with (as after a tag that
    // is taken out): each at its own byte.
    const std::vector<Piece> marks_left_alone = {
        {u"a\u0301", u"\u00E1"}, {u" \u0301", u" \u0301"}, {u"x\u0301\u0302", u"x\u0301\u0302"}, {u" ", u" "}};
    // Zero units after an entity (up to the next "&"), before one, two of
    // them, and one ending the stretch of an entity.
    const std::vector<Piece> zeros = {{u"&lt;", u"<"},  {u"q\0y \u00E9"s, u"q y \u00E9"}, {u" w\0"s, u" w "},
                                      {u"&gt;", u">"},  {u"\0\0"s, u"  "},              {u"&#65;", u"A"},
                                      {u"\0x "s, u" x "}};
    // Marks written as decimal and hex entities, in either case of x. They must compose with the
    // letter before them as a typed mark would.
    const std::vector<Piece> entity_marks = {
        {u"e&#769;", u"\u00E9"}, {u"caf", u"caf"}, {u"e&#x301;", u"\u00E9"}, {u" ", u" "},
        {u"A&#778;", u"\u00C5"}, {u"&#x1100;&#4449;", u"\uAC00"}, {u"e&#769;&#x323;", u"\u1EB9\u0301"},
        {u" ", u" "}, {u"&#769;", u"\u0301"}, {u" ", u" "}, {u"o&#X301;", u"\u00F3"},
        {u"&#X1100;&#X1161;", u"\uAC00"}, {u" x\r\n", u" x\r\n"}};
    // Each form is paired with patterns for what it stresses. HTML forms are read as written
    // unless composed_html is set.
    const Case cases[] = {
        {"UTF-16 decomposed, spaces", kComposedUTF16, decomposed},
        {"UTF-16 decomposed, no spaces", kComposedUTF16, no_spaces},
        {"UTF-8 decomposed, spaces", kComposedUTF8, decomposed},
        {"UTF-8 marked, decomposed, no spaces", kComposedUTF8Marked, no_spaces},
        {"UTF-16, marks left alone", kComposedUTF16, marks_left_alone},
        {"UTF-8, marks left alone", kComposedUTF8, marks_left_alone},
        {"entities", kHtml8, {{u"&#233;", u"\u00E9"}, {u"&#233;", u"\u00E9"}, {u"golf,;", u"golf,;"}}},
        {"entities of every form", kHtml8,
         {{u"&lt;", u"<"}, {u"&#xE9;", u"\u00E9"}, {u"&ast;", u"*"}, {u"&ast;", u"*"}, {u"x", u"x"}, {u"&#65", u"A"},
          {u"&#XE9;", u"\u00E9"}, {u"&#X1F600", u"\U0001F600"}, {u",,", u",,"}}},
        {"entities and zeros, 8-bit", kHtml8, zeros},
        {"entities and zeros, UTF-8", kHtmlUTF8, zeros},
        {"entities and zeros, UTF-16", kHtmlUTF16, zeros},
        // Marks that entities give compose as typed ones do: at the byte of
        // the character they compose with; one that composes with nothing
        // at its entity's "&".
        {"entities of marks, precomposed", kHtml8, entity_marks, true},
        {"entities of marks, precomposed, UTF-8", kHtmlUTF8, entity_marks, true},
        {"entities of marks, precomposed, UTF-16", kHtmlUTF16, entity_marks, true},
        {"entities and typed marks, precomposed, UTF-8", kHtmlUTF8,
         {{u"&#101;\u0301", u"\u00E9"}, {u"caf", u"caf"}, {u"e&#x301;", u"\u00E9"}, {u"x", u"x"},
          {u"&#769;", u"\u0301"}, {u" ", u" "}}, true},
        {"entities of marks", kHtml8,
         {{u"caf", u"caf"}, {u"e", u"e"}, {u"&#769;", u"\u0301"}, {u"e", u"e"}, {u"&#x301;", u"\u0301"}, {u" ", u" "},
          {u"e", u"e"}, {u"&#X301;", u"\u0301"}, {u" ", u" "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Any of the three HTML forms. These get an <html> line in front so that the reader treats
        // the text as HTML.
        const bool html = c.form == kHtml8 || c.form == kHtmlUTF8 || c.form == kHtmlUTF16;
        Encoded e;
        size_t pattern_bytes = 0;
        std::vector<int64_t> offsets;
        auto add = [&](const Piece& p) {
            const auto at = static_cast<int64_t>(e.bytes.size());
            e.bytes += PieceBytes(p.stored, c.form, offsets);
            for (size_t k = 0; k < p.read.size(); ++k) {
                e.units += p.read[k];
                e.positions.push_back(p.read.size() == p.stored.size() ? at + offsets[k] : at);
            }
        };
        // The mark is placed before anything else, so positions and the HTML line start after it.
        if (c.form == kComposedUTF16 || c.form == kHtmlUTF16) e.bytes = "\xFF\xFE";
        if (c.form == kComposedUTF8Marked) e.bytes = "\xEF\xBB\xBF";
        if (html) add({u"<html>\r\n", u"<html>\r\n"});
        // The encoded length of one pass through the pattern. The cut sweep below spans this many
        // sizes so that a cut lands on every byte offset of the pattern.
        for (const Piece& p : c.pattern) pattern_bytes += PieceBytes(p.stored, c.form, offsets).size();
        // Forty repetitions make the text long enough to have five or more chunks at the largest
        // cut size.
        for (int i = 0; i < 40; ++i)
            for (const Piece& p : c.pattern) add(p);
        add({u"end\r\n", u"end\r\n"});
        const fs::path file = WriteFile("pieces.txt", e.bytes);
        // Non-HTML texts and the composed_html cases are read precomposed; plain HTML is read as
        // typed.
        const TAdjust precomposed = [&](TCollectingReader& r) {
            r.RequiringPrecomposedCharacters = !html || c.composed_html;
        };
        // The characters a reading hands over, with their source bytes.
        size_t chunks = 0;
        // Reads the file with a given chunk size. It joins the text and positions of all chunks
        // and leaves the chunk count in `chunks`.
        auto read = [&](int64_t chunk_bytes) {
            const ReadRun run = Read(file, chunk_bytes, 1252, false, 0, -1, nullptr, precomposed);
            EXPECT_TRUE(run.result);
            chunks = run.chunks.size();
            Encoded got;
            for (const Chunk& ch : run.chunks) {
                got.units += ch.text;
                got.positions.insert(got.positions.end(), ch.positions.begin(), ch.positions.end());
            }
            return got;
        };
        // The reference reading in one chunk. It must already match the expected units and
        // positions before the cut readings are compared with it.
        const Encoded whole = read(kTextChunkBytes);
        EXPECT_EQ(chunks, 1u);
        // Compared as UTF-8 so that gtest can print a readable difference.
        EXPECT_EQ(UTF8Encode(whole.units), UTF8Encode(e.units));
        EXPECT_EQ(whole.positions, e.positions);
        // Every chunk size from 64 to 64 plus one pattern length. Because the pattern repeats,
        // some cut falls at each of its byte offsets in turn.
        for (int64_t bytes = 64; bytes <= 64 + static_cast<int64_t>(pattern_bytes); ++bytes) {
            SCOPED_TRACE(bytes);
            const Encoded cut = read(bytes);
            EXPECT_GE(chunks, 5u);
            EXPECT_TRUE(cut.units == whole.units);
            EXPECT_EQ(cut.positions, whole.positions);
        }
    }
}

// ---- encodings ----

TEST(TextReaderEncodings, SmallCasesAndMarks) {
    // Two bytes are 8-bit whatever they are.
    ReadRun run = Read(WriteFile("two.txt", std::string("\xFF\xFE", 2)), kTextChunkBytes);
    // A file of just FF FE is taken as 8-bit: each byte becomes its own character, and the text is
    // not flagged as Unicode.
    EXPECT_FALSE(run.info.This_text_is_unicode);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text, std::u16string(u"\u00FF\u00FE"));

    // FE FF: swapped, positions after the mark.
    run = Read(WriteFile("be.txt", std::string("\xFE\xFF\x00H\x00i", 6)), kTextChunkBytes);
    // FE FF marks big-endian UTF-16. The units are swapped into order, and positions start at 2,
    // after the mark.
    EXPECT_TRUE(run.info.This_text_is_unicode);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text, u"Hi");
    EXPECT_EQ(run.chunks[0].positions, (std::vector<int64_t>{2, 4}));

    // A NUL becomes a space and does not end the text.
    run = Read(WriteFile("nul.txt", std::string("ab\0cd", 5)), kTextChunkBytes);
    ASSERT_EQ(run.chunks.size(), 1u);
    // The zero byte is handed over as a space, and the bytes after it still follow.
    EXPECT_EQ(run.chunks[0].text, u"ab cd");
}

// Marked UTF-8 is decoded for reading, but the file on disk must stay byte-for-byte as written.
TEST(TextReaderEncodings, UTF8MarkLeavesTheFileAsItIs) {
    const std::string bytes = "\xEF\xBB\xBFna\xC3\xAFve text";
    const fs::path file = WriteFile("marked.txt", bytes);
    const ReadRun run = Read(file, kTextChunkBytes);
    EXPECT_TRUE(run.info.UTFSigned);
    // Reading a marked UTF-8 text turns on must_use_Unicode in the settings, even though Read
    // passed false.
    EXPECT_TRUE(run.must_use_unicode);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text, u"na\u00EFve text");
    // After the 3-byte mark, n is at 3 and a at 4. ï is two bytes starting at 5, so v follows at
    // 7.
    EXPECT_EQ(run.chunks[0].positions[2], 5);
    EXPECT_EQ(run.chunks[0].positions[3], 7);
    std::ifstream in(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, bytes);
}

TEST(TextReaderEncodings, HtmlEntitiesKeepTheirSourceBytes) {
    // Entities become one character at their '&': &lt; at 9, &gt; at 14, &#233; at 19. The raw
    // byte E9 at 26 is read through CP1252 as é.
    const ReadRun run = Read(WriteFile("page.htm", "<HTML> a &lt;b&gt; &#233;t\xE9"), kTextChunkBytes);
    EXPECT_TRUE(run.info.HTML_text);
    // The 8-bit page had to be converted to UTF-16 to hold the entities' characters.
    EXPECT_TRUE(run.info.Had_to_convert_to_unicode);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text, u"<HTML> a <b> \u00E9t\u00E9");
    EXPECT_EQ(run.chunks[0].positions,
              (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 18, 19, 25, 26}));
}

// ---- scrambled texts ----

struct ScrambledRun {
    // The joined reading of a scrambled text, with its chunk count and file record.
    std::u16string text;
    std::vector<int64_t> positions;
    size_t chunks = 0;
    TFileHandledRec info;
};

// Reads with the default settings and joins the chunks. It expects every chunk to be UTF-16, since
// descrambling yields UTF-16.
ScrambledRun ReadScrambled(const fs::path& file, int64_t chunk_bytes) {
    const ReadRun run = Read(file, chunk_bytes);
    EXPECT_TRUE(run.result);
    ScrambledRun r;
    r.chunks = run.chunks.size();
    r.info = run.info;
    for (const Chunk& ch : run.chunks) {
        EXPECT_TRUE(ch.unicode);
        r.text += ch.text;
        r.positions.insert(r.positions.end(), ch.positions.begin(), ch.positions.end());
    }
    return r;
}

// The expected positions of a scrambled text: each unit two bytes on from the previous one,
// starting at ScrambledTextStart.
std::vector<int64_t> ScrambledPositions(size_t units) {
    std::vector<int64_t> p(units);
    for (size_t i = 0; i < units; ++i) p[i] = ScrambledTextStart + 2 * static_cast<int64_t>(i);
    return p;
}

// A stored scrambled copy and one written here are read in small chunks. Each chunk must be
// descrambled from the right place in the key, not from its start.
TEST(TextReaderScrambled, EachChunkDescrambledAtItsPosition) {
    // The kept copy (password "Ключ7", see the fixtures' README) and a longer
    // one written here, whose chunks start at many phases of the key.
    const std::u16string line =
        u"The quick brown fox jumps over the lazy dog; Съешь же ещё этих булок. \U0001F600\r\n";
    const std::u16string fixture_text = u"КС" + line + line + line + line;
    // 6000 units in 1000-byte chunks give chunks that begin at many offsets into the key.
    const Encoded e = MakeText(kUTF16LE, false, 6000, false, 3);
    const fs::path written = TempDir() / "long.CVencrypted";
    SaveScrambledTextFile(e.units, u"pass phrase", FromPath(written));
    struct Case {
        fs::path file;
        std::u16string text;
        int64_t chunk_bytes;
    };
    const Case cases[] = {
        {fs::path(CV_FIXTURES_DIR) / "encodings" / "scrambled.CVencrypted", fixture_text, 200},
        {written, e.units, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const ScrambledRun r = ReadScrambled(c.file, c.chunk_bytes);
        EXPECT_GE(r.chunks, 3u);
        EXPECT_TRUE(r.info.This_text_is_unicode);
        EXPECT_TRUE(r.text == c.text);
        EXPECT_EQ(r.positions, ScrambledPositions(c.text.size()));
    }
    // A window of the scrambled text.
    const ReadRun w = Read(written, kTextChunkBytes, 1252, false, 0, 1500);
    ASSERT_EQ(w.chunks.size(), 1u);
    ASSERT_FALSE(w.chunks[0].text.empty());
    const int64_t at = w.chunks[0].positions.front();
    EXPECT_EQ(at, 1280);
    // Turns the byte offset into a unit index: (at − ScrambledTextStart) / 2. The window must
    // equal that stretch of the original units.
    EXPECT_TRUE(w.chunks[0].text == e.units.substr(static_cast<size_t>(at - ScrambledTextStart) / 2,
                                                   w.chunks[0].text.size()));
}

// A scrambled file stored inside a zip must be descrambled from the member's bytes, with positions
// as for the file itself.
TEST(TextReaderScrambled, ZippedCopy) {
    const fs::path scrambled = TempDir() / "in_zip.CVencrypted";
    const Encoded e = MakeText(kUTF16LE, false, 700, false, 5);
    SaveScrambledTextFile(e.units, u"zip key", FromPath(scrambled));
    // Reads the scrambled bytes back so they can be placed into the archive unchanged.
    std::ifstream in(scrambled, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path zip = TempDir() / "scrambled.zip";
    fs::remove(zip);
    {
        TZipArchive a(FromPath(zip), zmCreate);
        a.AddFromMemory(u"t.CVencrypted", bytes.data(), static_cast<int64_t>(bytes.size()), 45000.0);
        a.Close();
    }
    // The member is named t.CVencrypted, so the entry name is passed instead of the default
    // "t.txt".
    const ReadRun run = Read(zip, kTextChunkBytes, 1252, false, 1, -1, nullptr, {}, u"t.CVencrypted");
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_TRUE(run.chunks[0].text == e.units);
    EXPECT_EQ(run.chunks[0].positions, ScrambledPositions(e.units.size()));
}

// HTML is detected after descrambling, so "&lt;" and "&gt;" are turned into characters as in a
// plain page.
TEST(TextReaderScrambled, HtmlIsFoundInTheDescrambledText) {
    const fs::path file = TempDir() / "page.html.CVencrypted";
    SaveScrambledTextFile(u"<HTML> a &lt;b&gt;", u"k", FromPath(file));
    const ScrambledRun r = ReadScrambled(file, kTextChunkBytes);
    EXPECT_TRUE(r.info.HTML_text);
    EXPECT_TRUE(r.text == u"<HTML> a <b>");
}

// Each of these contents under the scrambled extension must make reading throw rather than hand
// over text.
TEST(TextReaderScrambled, DamagedCopiesAreRefused) {
    std::string no_password = "\xFF\xFE" + std::string(102, '\xFF') + "a\0b\0";
    for (const std::string& bytes : {no_password, std::string("\xFF\xFEshort"),
                                     std::string("plain 8-bit text that is long enough") +
                                         std::string(100, 'x')}) {
        const fs::path file = WriteFile("bad.CVencrypted", bytes);
        EXPECT_THROW(Read(file, kTextChunkBytes), Exception);
    }
}

// ---- windows ----

TEST(TextReaderWindows, DecodedWithTheTextsEncoding) {
    for (const Enc enc : {kUTF16BE, kUTF8}) {
        SCOPED_TRACE(enc);
        const Encoded e = MakeText(enc, true, 3000, false, 11);
        const fs::path file = WriteFile("window.txt", e.bytes);
        // Inside a sequence for UTF-8 (the window starts 256-aligned).
        const ReadRun run = Read(file, kTextChunkBytes, 1252, false, 0, 1500);
        ASSERT_EQ(run.chunks.size(), 1u);
        const Chunk& w = run.chunks[0];
        ASSERT_FALSE(w.text.empty());
        // The window's first position must be one that starts a unit in the full encoding. From
        // there, its text must match unit by unit.
        const auto first = std::find(e.positions.begin(), e.positions.end(), w.positions.front());
        ASSERT_NE(first, e.positions.end());
        const auto k = static_cast<size_t>(first - e.positions.begin());
        EXPECT_TRUE(w.text == e.units.substr(k, w.text.size()));
        EXPECT_GE(w.positions.front(), 1280);
    }
}

// ---- pre-processing helpers ----

TEST(TextReaderSelection, GroupsOfIncludeCriteria) {
    // Rules 1–12 fall into groups of three: 1–3 is group 1, 4–6 group 2, and 10–12 group 4. Rule
    // 16 is in no group and gives 0.
    EXPECT_EQ(CriterionGroup(1), 1);
    EXPECT_EQ(CriterionGroup(4), 2);
    EXPECT_EQ(CriterionGroup(12), 4);
    EXPECT_EQ(CriterionGroup(16), 0);
    EXPECT_TRUE(SameSelectGroup(1, 3));
    EXPECT_FALSE(SameSelectGroup(1, 4));
    // Rules outside the groups are never in the same group, not even with themselves.
    EXPECT_FALSE(SameSelectGroup(13, 13));
}

// ---- pre-processing steps on small texts ----

// The bytes of a text of ASCII and Russian letters in code page 1251.
std::string Cp1251(std::u16string_view text) {
    // The same Cyrillic mapping as in Append. Other characters keep their low byte, so ASCII
    // passes through.
    std::string b;
    for (const char16_t c : text)
        b += static_cast<char>(c >= 0x410 && c <= 0x44F ? c - 0x410 + 0xC0 : c);
    return b;
}

// Each byte of an 8-bit text as a unit, as the collecting reader keeps it.
std::u16string Units(const std::string& bytes) {
    // Widens bytes without a code page, as ProcessAChunkOfFile does for 8-bit buffers.
    std::u16string u;
    for (const char b : bytes) u += static_cast<char16_t>(static_cast<uint8_t>(b));
    return u;
}

// The text with its mark, little- or big-endian.
std::string UTF16(std::u16string_view text, bool big_endian) {
    // Always writes a mark, so a caller wanting an unmarked text must drop the first two bytes, as
    // the cache cases do with substr(2).
    std::string b = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : text) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        b += big_endian ? hi : lo;
        b += big_endian ? lo : hi;
    }
    return b;
}
std::string UTF16LE(std::u16string_view text) { return UTF16(text, false); }

// Uses the tag-handler fixture for its folder dir_ and its stored tag lists. These tests also
// reset and set global tokenpool settings.
class TextReaderSteps : public testing_support::TagHandlerTest {
protected:
    // Like WriteFile, but inside the fixture's folder.
    fs::path File(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
};

// Cuts the text's header at the end-of-header marker. In every case, the characters up to but not
// including the match's last character become spaces of kind 0. For example, "end;" at 14–17
// blanks 17 characters and leaves "; body".
TEST_F(TextReaderSteps, CutHeader) {
    struct Case {
        const char16_t* end_of_header;
        std::string bytes;
        uint32_t codepage;
        bool must_use_unicode;
        std::u16string expected;  // 8-bit texts: a unit per byte
        int32_t header_chars;
    };
    // The header length is given in characters, so the same count holds for 8-bit and converted
    // readings of one text.
    const Case cases[] = {
        // A last ";" belongs to the marker: "END" alone is not a header end.
        {u"END;", "head END here end; body", 1252, false, std::u16string(17, u' ') + u"; body", 17},
        {u"END;", "head END here end; body", 1252, true, std::u16string(17, u' ') + u"; body", 17},
        // Markers tried in order, split at an inner ";".
        {u"</head>;<body>", "<html><body>x</body>", 1252, false,
         std::u16string(11, u' ') + u">x</body>", 11},
        {u"x;Y;", "aaa y; bbb", 1252, false, u"     ; bbb", 5},
        {u"zzz", "no header here", 1252, false, u"no header here", 0},
        // A marker the code page cannot hold is passed over, not sought as "??".
        {u"\u65E5\u672C;END", "x?? y END z", 1252, false, std::u16string(8, u' ') + u"D z", 8},
        // The 8-bit marker in the settings language's code page, any case.
        {u"КОНЕЦ", Cp1251(u"шапка конец текст"), 1251, false,
         std::u16string(10, u' ') + Units(Cp1251(u"ц текст")), 10},
        {u"КОНЕЦ", Cp1251(u"шапка конец текст"), 1251, true, std::u16string(10, u' ') + u"ц текст", 10},
        // UTF-16: counted from the text's start, after the mark.
        {u"END;", UTF16LE(u"head END; body"), 1252, false, std::u16string(8, u' ') + u"; body", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << UTF8Encode(c.end_of_header) << " in " << c.bytes
                                        << (c.must_use_unicode ? " (UTF-16)" : ""));
        // The tokenpool settings are global, so each case starts from a reset before setting its
        // own marker.
        ResetTokenpool();
        SetEndOfTextHeader(c.end_of_header);
        const ReadRun run = Read(File("header.txt", c.bytes), kTextChunkBytes, c.codepage, c.must_use_unicode);
        ASSERT_TRUE(run.result);
        ASSERT_EQ(run.chunks.size(), 1u);
        const Chunk& ch = run.chunks[0];
        EXPECT_TRUE(ch.text == c.expected);
        EXPECT_EQ(ch.header_chars, c.header_chars);
        // Every header character must have kind 0, so none of it can be taken as words.
        for (int32_t i = 0; i < c.header_chars; ++i) EXPECT_EQ(ch.kinds[static_cast<size_t>(i)], 0) << i;
        // The cut counter goes up once when a header was cut and stays at zero otherwise.
        EXPECT_EQ(GetTimesEndOfTextHeaderCut(), c.header_chars > 0 ? 1 : 0);
    }
}

// The marker sits after 5000 bytes, read in 2000-byte chunks, so it falls in a later chunk. It
// must be left as text there rather than cut.
TEST_F(TextReaderSteps, HeaderIsCutInTheFirstChunkOnly) {
    SetEndOfTextHeader(u"END;");
    const ReadRun run = Read(File("late.txt", Lines(5000) + "END; tail"), 2000);
    ASSERT_GE(run.chunks.size(), 3u);
    for (const Chunk& ch : run.chunks) EXPECT_EQ(ch.header_chars, 0);
    EXPECT_NE(run.chunks.back().text.find(u"END; tail"), std::u16string::npos);
}

// Builds a selection criterion. The sought text is copied into seekStart, with no terminator, and
// its length is set alongside.
TSelectTextFile_RecW Criterion(std::u16string_view seek, text_select_type kind) {
    TSelectTextFile_RecW r;
    std::copy(seek.begin(), seek.end(), r.seekStart);
    r.length_of_seek = static_cast<int32_t>(seek.size());
    r.ato_necessario = kind;
    return r;
}

// Whether a text is wanted, under include and exclude criteria, for both 8-bit and converted
// readings.
TEST_F(TextReaderSteps, MeetsSelectionCriteria) {
    struct Set {
        uint16_t rule;
        const char16_t* seek;
    };
    struct Case {
        std::vector<Set> criteria;
        std::u16string text;
        bool wanted;
    };
    const Case cases[] = {
        {{{1, u"alpha"}}, u"alpha beta", true},
        {{{1, u"zzz"}}, u"alpha beta", false},
        // Groups of three: every group with a set criterion must be met.
        {{{1, u"alpha"}, {4, u"gamma"}}, u"alpha beta", false},
        {{{1, u"alpha"}, {2, u"beta"}}, u"x beta", true},
        {{{1, u"alpha"}, {4, u"zzz"}, {5, u"beta"}, {12, u"gamma"}}, u"alpha beta gamma", true},
        {{{3, u"zzz"}, {10, u"gamma"}}, u"alpha beta gamma", false},
        // Excluding criteria.
        {{{13, u"beta"}}, u"alpha beta", false},
        {{{28, u"zzz"}}, u"alpha beta", true},
        {{{1, u"alpha"}, {20, u"beta"}}, u"alpha beta", false},
        // Russian criteria against an 8-bit CP1251 text.
        {{{1, u"Жук"}}, u"большой Жук", true},
        {{{1, u"Жук"}}, u"большой кот", false},
        {{{1, u"кот"}, {13, u"Жук"}}, u"большой кот", true},
        // Criteria the code page cannot hold are never found as "??".
        {{{1, u"\u65E5\u672C"}}, u"what?? yes", false},
        {{{1, u"what"}, {13, u"\u65E5\u672C"}}, u"what?? yes", true},
    };
    // Every case is run with must_use_Unicode off and on. Criteria must match in both the 8-bit
    // and the converted text.
    for (const bool must_use_unicode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << UTF8Encode(c.text) << " criteria " << c.criteria.size()
                                            << " first " << c.criteria[0].rule
                                            << (must_use_unicode ? " (UTF-16)" : ""));
            ResetTokenpool();
            // Selection is switched on in the global settings before the criteria are stored.
            SetTextSelectingAtAll(true);
            for (const Set& set : c.criteria)
                SetTextSelectAtAllString(set.rule, Criterion(set.seek, set.rule <= 12 ? incluir_or : excluir_or));
            // Every text is written in CP1251 bytes, so the Russian criteria must be matched
            // through that code page.
            const ReadRun run = Read(File("select.txt", Cp1251(c.text)), kTextChunkBytes, 1251, must_use_unicode);
            EXPECT_TRUE(run.result);
            // ThisFileNotWanted is inverted so that it compares directly with `wanted`.
            EXPECT_EQ(!run.info.ThisFileNotWanted, c.wanted);
            // A text not wanted is read but not handed over.
            EXPECT_EQ(run.chunks.size(), c.wanted ? 1u : 0u);
        }
    }
}

// Turns all-lower-case words into spaces and leaves words with a capital or a leading digit. In
// "x3y" only the x is cut, and "été" counts as lower case.
TEST_F(TextReaderSteps, CutLowerCaseWords) {
    // 'S' where the kind became a space.
    const std::string text = "the Cat sat, on-mat x3y 3abc \xE9t\xE9 Ab";
    // One mark per byte of text: 'S' where the kind became a space, '.' elsewhere, including every
    // space, comma and hyphen.
    const std::string cut = std::string("SSS") + "." + "..." + "." + "SSS" + "." + "." + "SS" + "." +
                            "SSS" + "." + "S.." + "." + "...." + "." + "SSS" + "." + "..";
    ASSERT_EQ(cut.size(), text.size());
    for (const bool must_use_unicode : {false, true}) {
        SCOPED_TRACE(must_use_unicode);
        const ReadRun run = Read(File("lower.txt", text), kTextChunkBytes, 1252, must_use_unicode, 0, -1,
                                 nullptr, [](TCollectingReader& r) {
                                     // With punctuation removal off, ',' and '-' keep their own
                                     // kinds, so only the cut letters show as spaces.
                                     r.Removing_Punctuation = false;
                                     r.cut_lower_case_words = true;
                                 });
        ASSERT_EQ(run.chunks.size(), 1u);
        std::string map;
        // Each kind is reduced to space or not, so that the map can be compared as a string.
        for (const uint16_t k : run.chunks[0].kinds) map += k == kKindSpace ? 'S' : '.';
        EXPECT_EQ(map, cut);
    }
}

// One letter per character: '.' a kind not taken, 'x' taken, '0'.. kept tag i.
std::string TagMap(const Chunk& ch) {
    // Maps each kind to a letter. Values just above kKindTaken stand for kept tag indices, so
    // kKindTaken + 1 becomes '0'.
    std::string m;
    for (const uint16_t v : ch.kinds) {
        if (v == kKindTaken) m += 'x';
        else if (v > kKindTaken && v < kKindTaken + 40) m += static_cast<char>('0' + (v - kKindTaken - 1));
        else m += '.';
    }
    return m;
}

TEST_F(TextReaderSteps, XmlWithAHeaderCutAndSentenceAndParagraphTags) {
    // Kept tag indices follow list order: "<s*>" is 0, "</s>" is 1 and "<p n=#>" is 2.
    SaveKeepTags({u"<s*>", u"</s>", u"<p n=#>"});
    SetTagsWanted(true);
    SetEndOfTextHeader(u"</teiHeader>");
    TTextTagHandler h(testing_support::kTagTestLocale, 1252);
    // The handler takes its tag lists from the stored swap file, so the Save calls above must come
    // first.
    h.LoadFromSwapFile();
    const std::string xml = "<teiHeader>t</teiHeader><p n=12><s n=1>Dogs bark.</s></p>";
    for (const bool must_use_unicode : {false, true}) {
        SCOPED_TRACE(must_use_unicode);
        const ReadRun run = Read(File("t.xml", xml), kTextChunkBytes, 1252, must_use_unicode, 0, -1, &h);
        ASSERT_EQ(run.chunks.size(), 1u);
        const Chunk& ch = run.chunks[0];
        // "<teiHeader>t</teiHeader" is 23 characters. The marker's closing '>' stays as text.
        EXPECT_EQ(ch.header_chars, 23);
        EXPECT_TRUE(ch.text == std::u16string(23, u' ') + u"><p n=12><s n=1>Dogs bark.</s></p>");
        // Starts after the header and its leftover '>'. "<p n=12>" is tag 2, "<s n=1>" tag 0 and
        // "</s>" tag 1. "</p>" is not kept and shows as '.'.
        EXPECT_EQ(TagMap(ch).substr(24), std::string("22222222") + "0000000" + ".........." + "1111" + "....");
    }
}

TEST_F(TextReaderSteps, WordTagTokens) {
    // "_DT" is kept as 0, "_VBD" as 1 and "_NN" as 2. Each is marked over its own three or four
    // characters, while the words stay untagged.
    SaveKeepTags({u"_DT", u"_VBD", u"_NN"});
    SetTagsWanted(true);
    TTextTagHandler h(testing_support::kTagTestLocale, 1252);
    h.LoadFromSwapFile();
    for (const bool must_use_unicode : {false, true}) {
        SCOPED_TRACE(must_use_unicode);
        const ReadRun run = Read(File("tagged.txt", "The_DT cat_NN sat_VBD"), kTextChunkBytes, 1252,
                                 must_use_unicode, 0, -1, &h);
        ASSERT_EQ(run.chunks.size(), 1u);
        EXPECT_EQ(TagMap(run.chunks[0]), "...000....222....1111");
    }
}

// Section starts from a <div> tag with a section description. They must be recorded as source-byte
// offsets in whichever chunk the tag falls.
TEST_F(TextReaderSteps, SectionStartsAreSourceBytesInEveryChunk) {
    SaveKeepTags({u"<div*> /description \"section\""});
    SetTagsWanted(true);
    TTextTagHandler h(testing_support::kTagTestLocale, 1252);
    h.LoadFromSwapFile();
    std::string bytes = "\xEF\xBB\xBF";
    std::vector<int64_t> expected;
    for (int k = 0; k < 60; ++k) {
        // Mixes two-byte and three-byte UTF-8 characters before each tag, so that byte offsets and
        // character counts diverge.
        bytes += "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD words ";
        // The byte offset of the '<' that opens this line's div, before it is appended.
        expected.push_back(static_cast<int64_t>(bytes.size()));
        bytes += "<div n=" + std::to_string(k) + "> more text\n";
    }
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked);
        const std::string text = marked ? bytes : bytes.substr(3);
        const ReadRun run = Read(File("sections.txt", text), 700, 1252, false, 0, -1, &h,
                                 [](TCollectingReader& r) { r.Retaining_Section_Starts = true; });
        ASSERT_TRUE(run.result);
        EXPECT_GE(run.chunks.size(), 3u);
        std::vector<int64_t> want = expected;
        // Without the 3-byte mark, every tag is 3 bytes earlier.
        if (!marked)
            for (int64_t& w : want) w -= 3;
        EXPECT_EQ(run.sections, want);
    }
}

// Excluded tags are taken out and excess spaces cleared. The remaining characters must still point
// at their bytes in the marked UTF-8 file.
TEST_F(TextReaderSteps, CompactedTextKeepsItsSourceBytes) {
    SaveExcludeTags({u"<teiHeader>*</teiHeader>"});
    SetTagsExcludeWanted(true);
    TTextTagHandler h(testing_support::kTagTestLocale, 1252);
    h.LoadExcludeTagListFromSwapFile();
    // UTF-8 marked: the map of the decoding and of the compaction together.
    const std::string bytes = "\xEF\xBB\xBF<teiHeader>\xC3\xA9</teiHeader>D\xC3\xB6gs bark.";
    const ReadRun run = Read(File("compact.txt", bytes), kTextChunkBytes, 1252, false, 0, -1, &h,
                             [](TCollectingReader& r) { r.Clearing_Excess_Spaces = true; });
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_TRUE(run.chunks[0].text == u"D\u00F6gs bark.");
    EXPECT_EQ(run.chunks[0].kinds_size, run.chunks[0].text.size() + 2);
    // D is at 28, after the mark (3), the opening tag (11), é (2) and the closing tag (12). ö
    // takes 29–30, so g is at 31.
    EXPECT_EQ(run.chunks[0].positions,
              (std::vector<int64_t>{28, 29, 31, 32, 33, 34, 35, 36, 37, 38}));
}

// ---- the pre-parsed cache ----

void ExpectSameReading(const ReadRun& a, const ReadRun& b) {
    EXPECT_EQ(a.result, b.result);
    ASSERT_EQ(a.chunks.size(), b.chunks.size());
    for (size_t i = 0; i < a.chunks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "chunk " << i);
        const Chunk& x = a.chunks[i];
        const Chunk& y = b.chunks[i];
        EXPECT_EQ(x.index, y.index);
        EXPECT_EQ(x.chunks_to_do, y.chunks_to_do);
        EXPECT_TRUE(x.text == y.text);
        EXPECT_EQ(x.positions, y.positions);
        EXPECT_EQ(x.kinds, y.kinds);
        EXPECT_EQ(x.kinds_size, y.kinds_size);
        EXPECT_EQ(x.header_chars, y.header_chars);
        EXPECT_EQ(x.unicode, y.unicode);
    }
    EXPECT_EQ(a.sections, b.sections);
    EXPECT_EQ(a.must_use_unicode, b.must_use_unicode);
    EXPECT_EQ(a.info.Complete_File_size, b.info.Complete_File_size);
    // Compared as truth values, since the record's fields may not be plain bool.
    EXPECT_EQ(static_cast<bool>(a.info.This_text_is_unicode), static_cast<bool>(b.info.This_text_is_unicode));
    EXPECT_EQ(static_cast<bool>(a.info.Had_to_convert_to_unicode),
              static_cast<bool>(b.info.Had_to_convert_to_unicode));
}

// Reads with and without the pre-parsed cache file that the reader may write next to a text.
class TextReaderCache : public TextReaderSteps {
protected:
    struct Options {
        int64_t chunk_bytes = 700;
        uint32_t codepage = 1252;
        bool must_use_unicode = false;
        TTextTagHandler* tags = nullptr;
        TAdjust adjust;
    };
    // A cache read differs from a plain one only in may_cache. The entry name is passed only to
    // reach that last argument.
    static ReadRun Run(const fs::path& f, const Options& o, bool may_cache) {
        return Read(f, o.chunk_bytes, o.codepage, o.must_use_unicode, 0, -1, o.tags, o.adjust, u"t.txt",
                    may_cache);
    }
    // The cache sits beside the text, named after it with ".CVpreparsed" appended.
    static fs::path CacheOf(const fs::path& f) { return fs::path(f.string() + ".CVpreparsed"); }
    // Files left behind by an unfinished cache write.
    int LeftTemporaryFiles() const {
        // Counts files in dir_ whose names contain ".saving~". Any found means a cache write did
        // not finish or clean up.
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(".saving~") != std::string::npos) ++n;
        return n;
    }
    // Reads the text uncached, then twice with the cache: the first writes
    // it, the second takes every chunk from it; all three the same.
    void ExpectCachedLikeUncached(const fs::path& f, const Options& o) {
        // Removed first so that the first cached read has to write it rather than find one left
        // over.
        fs::remove(CacheOf(f));
        const ReadRun plain = Run(f, o, false);
        ASSERT_TRUE(plain.result);
        const ReadRun first = Run(f, o, true);
        EXPECT_FALSE(first.from_cache);
        EXPECT_TRUE(fs::exists(CacheOf(f)));
        const ReadRun second = Run(f, o, true);
        EXPECT_TRUE(second.from_cache);
        ExpectSameReading(plain, first);
        ExpectSameReading(plain, second);
        EXPECT_EQ(LeftTemporaryFiles(), 0);
    }
};

// Lines with é and Cyrillic, so the UTF-16 forms have units above one byte, plus a number so that
// lines differ.
std::u16string WideLines(int n) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += u"caf\u00E9 \u0436\u0443\u043A words " + IntToStr(i) + u"\n";
    return s;
}

// CP1252 lines, each with é and one numbered div tag. This gives text for section starts.
std::string DivText(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += "caf\xE9 words <div n=" + std::to_string(k) + "> more text\n";
    return s;
}

TEST_F(TextReaderCache, SameChunksAndPositionsWithAndWithoutIt) {
    struct Case {
        const char* name;
        std::string bytes;
        Options options;
    };
    // Default options: 700-byte chunks, code page 1252, no tags. Each case varies the encoding or
    // the settings.
    const Case cases[] = {
        {"cp1252.txt", DivText(60), {}},
        {"converted.txt", DivText(60), {700, 1252, true, nullptr, {}}},
        {"cp1251.txt", Cp1251(u"\u0436\u0443\u043A \u0436\u0443\u043A ") + Lines(3000), {700, 1251, false, nullptr, {}}},
        {"utf16le.txt", UTF16LE(WideLines(80)), {}},
        {"utf16be.txt", UTF16(WideLines(80), true), {}},
        {"unmarked16.txt", UTF16LE(WideLines(80)).substr(2), {}},
        {"one_chunk.txt", "a short text", {}},
        {"one_chunk16.txt", UTF16LE(u"x"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCachedLikeUncached(File(c.name, c.bytes), c.options);
    }
}

// The marker "n=1>" ends the header inside the second div, so divs 0 and 1 fall in the header. 58
// of the 60 sections are recorded, whether read plain or from the cache.
TEST_F(TextReaderCache, SectionsAndHeaderComeFromIt) {
    SaveKeepTags({u"<div*> /description \"section\""});
    SetTagsWanted(true);
    SetEndOfTextHeader(u"n=1>");
    TTextTagHandler h(testing_support::kTagTestLocale, 1252);
    h.LoadFromSwapFile();
    Options o;
    o.tags = &h;
    o.adjust = [](TCollectingReader& r) { r.Retaining_Section_Starts = true; };
    const fs::path f = File("sections.txt", DivText(60));
    ExpectCachedLikeUncached(f, o);
    const ReadRun run = Run(f, o, true);
    EXPECT_TRUE(run.from_cache);
    EXPECT_EQ(run.sections.size(), 58u);  // two in the header
    ASSERT_FALSE(run.chunks.empty());
    EXPECT_GT(run.chunks[0].header_chars, 0);
}

// UTF-8, marked or not, and HTML with entities need a position map, so the reader writes no cache
// for them. The reading must still match an uncached one.
TEST_F(TextReaderCache, TextsThatNeedAMapAreNotCached) {
    SaveEntities({});
    const std::string utf8 = "\xEF\xBB\xBF" + std::string(50, 'a') + " caf\xC3\xA9 \xE4\xB8\xAD words\n";
    const std::pair<const char*, std::string> texts[] = {
        {"utf8.txt", utf8 + utf8 + utf8},
        {"utf8_unmarked.txt", (utf8 + utf8).substr(3)},
        {"entities.htm", "<HTML> caf&eacute; &amp; words " + Lines(2000)},
    };
    for (const auto& [name, bytes] : texts) {
        SCOPED_TRACE(name);
        const fs::path f = File(name, bytes);
        Options o;
        const ReadRun plain = Run(f, o, false);
        const ReadRun cached = Run(f, o, true);
        // No cache file may appear, and no temporary file may be left.
        EXPECT_FALSE(fs::exists(CacheOf(f)));
        EXPECT_EQ(LeftTemporaryFiles(), 0);
        ExpectSameReading(plain, cached);
    }
}

TEST_F(TextReaderCache, AChangedSourceOrChangedSettingsMiss) {
    const fs::path f = File("changing.txt", DivText(60));
    Options o;
    ExpectCachedLikeUncached(f, o);
    // The same size, other words, a later time.
    std::string other = DivText(60);
    std::replace(other.begin(), other.end(), 'w', 'v');
    const auto when = fs::last_write_time(f);
    File("changing.txt", other);
    // The time is moved 2 seconds on so that the change shows even where timestamps are coarse.
    fs::last_write_time(f, when + std::chrono::seconds(2));
    ReadRun run = Run(f, o, true);
    EXPECT_FALSE(run.from_cache);
    ExpectSameReading(Run(f, o, false), run);
    // The miss writes a new cache, which the next reading uses.
    EXPECT_TRUE(Run(f, o, true).from_cache);  // written anew
    // Another size.
    File("changing.txt", other + "more");
    run = Run(f, o, true);
    EXPECT_FALSE(run.from_cache);
    ExpectSameReading(Run(f, o, false), run);
    EXPECT_TRUE(Run(f, o, true).from_cache);
    // Other text settings.
    Options unicode = o;
    unicode.must_use_unicode = true;
    run = Run(f, unicode, true);
    EXPECT_FALSE(run.from_cache);
    ExpectSameReading(Run(f, unicode, false), run);
    // Other tags.
    SaveKeepTags({u"<div*>"});
    SetTagsWanted(true);
    TTextTagHandler keep(testing_support::kTagTestLocale, 1252);
    keep.LoadFromSwapFile();
    Options tagged = o;
    tagged.tags = &keep;
    tagged.adjust = [](TCollectingReader& r) { r.Retaining_Section_Starts = true; };
    // The first tagged read misses and writes, and the second hits. Changing the kept tag list
    // below must miss again.
    EXPECT_FALSE(Run(f, tagged, true).from_cache);
    EXPECT_TRUE(Run(f, tagged, true).from_cache);
    SaveKeepTags({u"<div*> /description \"section\""});
    TTextTagHandler sections(testing_support::kTagTestLocale, 1252);
    sections.LoadFromSwapFile();
    tagged.tags = &sections;
    run = Run(f, tagged, true);
    EXPECT_FALSE(run.from_cache);
    ExpectSameReading(Run(f, tagged, false), run);
    // The new list marks every div as a section, so all 60 are found.
    EXPECT_EQ(run.sections.size(), 60u);
}

TEST_F(TextReaderCache, AReadOnlyFolderReadsNormally) {
    const fs::path folder = dir_ / "read_only";
    fs::create_directories(folder);
    const fs::path cached = folder / "cached.txt";
    const fs::path plain = folder / "plain.txt";
    std::ofstream(cached, std::ios::binary) << DivText(60);
    std::ofstream(plain, std::ios::binary) << DivText(40);
    Options o;
    // Run once, writable, so a cache exists before the folder is locked.
    Run(cached, o, true);
    ASSERT_TRUE(fs::exists(CacheOf(cached)));
    // The owner can list and read the folder but not write to it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Gives write access back when the scope ends, even after a failed assertion, so the fixture
    // can clean the folder.
    struct Restore {
        fs::path p;
        ~Restore() { fs::permissions(p, fs::perms::owner_all); }
    } restore{folder};
    // Running as root ignores the permissions, so the case cannot be checked and is skipped.
    if (IsDirectoryWriteable(FromPath(folder))) GTEST_SKIP() << "the folder stays writeable (root)";
    // Never read from the cache, never written: read as the text.
    const ReadRun a = Run(cached, o, true);
    EXPECT_FALSE(a.from_cache);
    ExpectSameReading(Run(cached, o, false), a);
    const ReadRun b = Run(plain, o, true);
    EXPECT_TRUE(b.result);
    // A new cache cannot be written into the locked folder, and reading still succeeds without
    // one.
    EXPECT_FALSE(fs::exists(CacheOf(plain)));
    ExpectSameReading(Run(plain, o, false), b);
}

// Overwrites four bytes in host byte order. An offset too near the end is ignored, so damage to a
// truncated copy does nothing.
void Put32(std::string& b, size_t at, int32_t v) {
    if (at + 4 <= b.size()) std::memcpy(b.data() + at, &v, 4);
}

TEST_F(TextReaderCache, ADamagedCacheIsAMiss) {
    const fs::path f = File("damaged.txt", DivText(60));
    Options o;
    const ReadRun plain = Run(f, o, false);
    // At least three chunks, so record1 and the cuts after chunk 0 fall within the file.
    ASSERT_GE(plain.chunks.size(), 3u);
    Run(f, o, true);
    std::string good;
    {
        std::ifstream in(CacheOf(f), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Offsets in the file: head 840, file-handled record 56, then chunk 0.
    const size_t n0 = plain.chunks[0].text.size();
    const size_t text0 = 840 + 56;
    const size_t kinds0 = text0 + 4 + n0;
    const size_t details0 = kinds0 + 4 + 2 * (n0 + 2);
    // Chunk 0's details take 80 bytes, followed by a zero section count.
    const size_t record1 = details0 + 80 + 4;  // no sections
    ASSERT_LT(record1, good.size());
    using Damage = std::function<void(std::string&)>;
    // Truncations at each boundary, counts too large, negative or off by one, and fields that
    // point outside the text. Each must make the cache a miss.
    const std::pair<const char*, Damage> damages[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"half a head", [](std::string& b) { b.resize(420); }},
        {"head only", [](std::string& b) { b.resize(840); }},
        {"cut in chunk 0", [&](std::string& b) { b.resize(kinds0 + 10); }},
        {"cut after chunk 0", [&](std::string& b) { b.resize(record1); }},
        {"cut in chunk 1", [&](std::string& b) { b.resize(record1 + 30); }},
        {"last byte lost", [](std::string& b) { b.pop_back(); }},
        {"wrong mark", [](std::string& b) { b[833] ^= 1; }},
        {"huge text count", [&](std::string& b) { Put32(b, text0, 0x7FFFFFFF); }},
        {"negative text count", [&](std::string& b) { Put32(b, text0, -1); }},
        {"huge kind count", [&](std::string& b) { Put32(b, kinds0, 0x7FFFFFFF); }},
        {"kind count off by one", [&](std::string& b) { Put32(b, kinds0, static_cast<int32_t>(n0 + 3)); }},
        {"characters disagree", [&](std::string& b) { Put32(b, details0 + 4, static_cast<int32_t>(n0 - 1)); }},
        {"chunk end past the text", [&](std::string& b) { Put32(b, details0 + 52, 0x7FFFFFF0); }},
        {"chunk going nowhere", [&](std::string& b) { Put32(b, details0 + 52, 0); }},
        {"map unit 3", [&](std::string& b) { Put32(b, details0 + 64, 3); }},
        {"huge section count", [&](std::string& b) { Put32(b, details0 + 80, 0x7FFFFFFF); }},
        {"chunk 1 huge text count", [&](std::string& b) { Put32(b, record1, 0x7FFFFFFF); }},
        {"garbage after the head", [](std::string& b) { std::fill(b.begin() + 840, b.end(), '\xFF'); }},
    };
    // Each damage is applied to a fresh copy of the good cache, which is written over the cache
    // file before reading.
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        std::string bytes = good;
        damage(bytes);
        std::ofstream(CacheOf(f), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The damaged cache must not change what is handed over; the reading must equal the plain
        // one.
        const ReadRun run = Run(f, o, true);
        ExpectSameReading(plain, run);
        // The next reading is right too, from a rewritten cache or the text.
        ExpectSameReading(plain, Run(f, o, true));
        EXPECT_EQ(LeftTemporaryFiles(), 0);
    }
}

}  // namespace
}  // namespace cv
