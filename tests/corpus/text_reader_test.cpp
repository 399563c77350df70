// The text reader: chunk plans, encodings, byte positions, pre-processing
// and windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus/input/FileBufHandler.h"
#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/files/file_utils_paths.h"

namespace cv {
namespace {

namespace fs = std::filesystem;

struct Chunk {
    int32_t index = 0;
    int32_t chunks_to_do = 0;
    std::u16string text;            // 8-bit buffers: each byte as a unit
    std::vector<int64_t> positions;  // source byte of each character
    bool unicode = false;
};

// Collects what the reader hands over.
class TCollectingReader : public TBufferProcessor {
public:
    using TBufferProcessor::TBufferProcessor;
    bool ProcessAChunkOfFile(int32_t, int32_t ChunkIndex, int32_t ChunksToDo) override {
        Chunk c;
        c.index = ChunkIndex;
        c.chunks_to_do = ChunksToDo;
        c.unicode = BufferIsUnicode();
        const int32_t n = BufferDetails.ValidBufferCharacters;
        for (int32_t i = 0; i < n; ++i) {
            c.text += BufferIsUnicode() ? static_cast<const char16_t*>(StartOfText)[i]
                                        : char16_t(static_cast<const uint8_t*>(StartOfText)[i]);
            c.positions.push_back(SourceBytePosition(i));
        }
        chunks.push_back(std::move(c));
        return true;
    }
    std::vector<Chunk> chunks;
};

fs::path TempDir() {
    const char* env = std::getenv("CV_TEST_BINARY_DIR");
    fs::path dir = fs::path(env != nullptr ? env : fs::temp_directory_path().string()) /
                   "text_reader_test";
    fs::create_directories(dir);
    return dir;
}

fs::path WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path p = TempDir() / name;
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

textsett_rec32 Settings(uint32_t codepage, bool must_use_unicode) {
    textsett_rec32 s;
    s.language_info.lcid = codepage == 1251 ? 0x0419 : 0x0409;
    s.language_info.win_codepage = static_cast<uint16_t>(codepage);
    s.language_info.hyphen_breaks_word = true;
    s.must_use_Unicode = must_use_unicode;
    return s;
}

struct ReadRun {
    std::vector<Chunk> chunks;
    TFileHandledRec info;
    bool result = false;
    bool must_use_unicode = false;
};

// Reads the file whole with the given chunk size (or a window).
ReadRun Read(const fs::path& file, int64_t chunk_bytes, uint32_t codepage = 1252,
         bool must_use_unicode = false, int32_t zip_num = 0, int64_t window_at = -1) {
    TOwnTextSettingsLink link(Settings(codepage, must_use_unicode));
    TChosenFileDetailsFullRec rec;
    rec.Path = FromPath(file.parent_path());
    rec.basics.ShortFileName = FromPath(file.filename());
    if (zip_num > 0) rec.basics.ShortFileName += u"\\t.txt";
    rec.basics.Zip_Num = zip_num;
    ReadRun run;
    {
        TCollectingReader reader(&link, nullptr, nullptr, nullptr, rec, lt_word_list, false, false, true);
        reader.ChunkBytes = chunk_bytes;
        EXPECT_TRUE(reader.SetupTheBuffer());
        if (window_at >= 0) {
            reader.fReadTheWholeFile = false;
            reader.StartReadingFrom = window_at;
            reader.SpareBufferSize = 1024;
        }
        run.result = reader.ReadAndProcess(1);
        run.chunks = reader.chunks;
        run.info = reader.FileHandledInfo;
    }
    run.must_use_unicode = link.settings.must_use_Unicode;
    return run;
}

// A text as code points, encoded with each UTF-16 unit's source byte.
struct Encoded {
    std::string bytes;
    std::u16string units;
    std::vector<int64_t> positions;
};

enum Enc { kCP1252, kCP1251, kUTF8, kUTF16LE, kUTF16BE };

void Append(Encoded& e, char32_t c, Enc enc) {
    const auto at = static_cast<int64_t>(e.bytes.size());
    auto unit = [&](char16_t u) {
        e.units += u;
        e.positions.push_back(at);
    };
    switch (enc) {
        case kCP1252:
            e.bytes += static_cast<char>(c == U'\u00E9' ? 0xE9 : c == U'\u00DF' ? 0xDF : c);
            unit(static_cast<char16_t>(c));
            return;
        case kCP1251:
            e.bytes += static_cast<char>(c >= 0x410 && c <= 0x44F ? c - 0x410 + 0xC0 : c);
            unit(static_cast<char16_t>(c));
            return;
        case kUTF8:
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
            break;
        case kUTF16LE:
        case kUTF16BE:
            break;
    }
    if (enc == kUTF8) {
        if (c >= 0x10000) {
            unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(c));
        }
        return;
    }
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
        e.bytes += enc == kUTF16LE ? lo : hi;
        e.bytes += enc == kUTF16LE ? hi : lo;
        e.units += x;
        e.positions.push_back(pos);
    }
}

// Words of the encoding's letters, spaces and line ends; with no_breaks one
// long word.
Encoded MakeText(Enc enc, bool marked, size_t chars, bool no_breaks, unsigned seed) {
    Encoded e;
    if (marked) {
        if (enc == kUTF8) e.bytes = "\xEF\xBB\xBF";
        if (enc == kUTF16LE) e.bytes = "\xFF\xFE";
        if (enc == kUTF16BE) e.bytes = "\xFE\xFF";
    }
    std::vector<char32_t> letters = {U'a', U'b', U'k', U'Z'};
    if (enc == kCP1252) letters.insert(letters.end(), {U'\u00E9', U'\u00DF'});
    if (enc == kCP1251) letters.insert(letters.end(), {U'\u0416', U'\u044F', U'\u0431'});
    if (enc == kUTF8 || enc == kUTF16LE || enc == kUTF16BE)
        letters.insert(letters.end(), {U'\u00E9', U'\u4E2D', U'\U0001D11E', U'\u0416'});
    unsigned r = seed;
    auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 16) & 0x7FFF; };
    size_t word = 0;
    while (e.units.size() < chars) {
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
    std::string s;
    s.reserve(static_cast<size_t>(size));
    while (static_cast<int64_t>(s.size()) < size) s += "words in a line\n";
    s.resize(static_cast<size_t>(size));
    return s;
}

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
                EXPECT_EQ(run.chunks[i].text.back(), u'e');
            }
            EXPECT_EQ(run.chunks[i].positions.front(), total);
            total += static_cast<int64_t>(run.chunks[i].text.size());
        }
        EXPECT_EQ(total, c.size);
        EXPECT_EQ(run.chunks.back().chunks_to_do, static_cast<int32_t>(c.chunks) - 1);
    }
}

TEST(TextReaderChunks, NoBreakCutsOneCharacter) {
    const fs::path file = WriteFile("nobreak.txt", std::string(100000, 'x'));
    const ReadRun run = Read(file, 65536);
    ASSERT_EQ(run.chunks.size(), 2u);
    EXPECT_EQ(run.chunks[0].text.size(), 65535u);
    EXPECT_EQ(run.chunks[1].positions.front(), 65535);
    EXPECT_EQ(run.chunks[1].text.size(), 100000u - 65535u);
}

TEST(TextReaderChunks, ZippedTextIsOneChunk) {
    const fs::path zip = TempDir() / "three.zip";
    fs::remove(zip);
    const std::string text = Lines(3 * 1048576);
    {
        TZipArchive a(FromPath(zip), zmCreate);
        a.AddFromMemory(u"t.txt", text.data(), static_cast<int64_t>(text.size()), 45000.0);
        a.Close();
    }
    const ReadRun run = Read(zip, kTextChunkBytes, 1252, false, 1);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text.size(), text.size());
    EXPECT_TRUE(run.info.within_a_zip);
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
        const Encoded e = MakeText(c.enc, c.marked, 9000, c.no_breaks, 7);
        const fs::path file = WriteFile("prop.txt", e.bytes);
        const ReadRun run = Read(file, 4000, c.enc == kCP1251 ? 1251 : 1252, c.must_use_unicode);
        ASSERT_TRUE(run.result);
        EXPECT_GE(run.chunks.size(), 3u);
        std::u16string all;
        std::vector<int64_t> positions;
        for (const Chunk& ch : run.chunks) {
            all += ch.text;
            positions.insert(positions.end(), ch.positions.begin(), ch.positions.end());
        }
        if (c.enc == kCP1252 && !c.must_use_unicode) {
            std::u16string raw;
            for (const char b : e.bytes) raw += static_cast<char16_t>(static_cast<uint8_t>(b));
            EXPECT_TRUE(all == raw);
        } else {
            EXPECT_TRUE(all == e.units);
        }
        EXPECT_EQ(positions, e.positions);
    }
}

// ---- encodings ----

TEST(TextReaderEncodings, SmallCasesAndMarks) {
    // Two bytes are 8-bit whatever they are.
    ReadRun run = Read(WriteFile("two.txt", std::string("\xFF\xFE", 2)), kTextChunkBytes);
    EXPECT_FALSE(run.info.This_text_is_unicode);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text, std::u16string(u"\u00FF\u00FE"));

    // FE FF: swapped, positions after the mark.
    run = Read(WriteFile("be.txt", std::string("\xFE\xFF\x00H\x00i", 6)), kTextChunkBytes);
    EXPECT_TRUE(run.info.This_text_is_unicode);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text, u"Hi");
    EXPECT_EQ(run.chunks[0].positions, (std::vector<int64_t>{2, 4}));

    // A NUL becomes a space and does not end the text.
    run = Read(WriteFile("nul.txt", std::string("ab\0cd", 5)), kTextChunkBytes);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text, u"ab cd");
}

TEST(TextReaderEncodings, UTF8MarkLeavesTheFileAsItIs) {
    const std::string bytes = "\xEF\xBB\xBFna\xC3\xAFve text";
    const fs::path file = WriteFile("marked.txt", bytes);
    const ReadRun run = Read(file, kTextChunkBytes);
    EXPECT_TRUE(run.info.UTFSigned);
    EXPECT_TRUE(run.must_use_unicode);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text, u"na\u00EFve text");
    EXPECT_EQ(run.chunks[0].positions[2], 5);
    EXPECT_EQ(run.chunks[0].positions[3], 7);
    std::ifstream in(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, bytes);
}

TEST(TextReaderEncodings, HtmlEntitiesKeepTheirSourceBytes) {
    const ReadRun run = Read(WriteFile("page.htm", "<HTML> a &lt;b&gt; &#233;t\xE9"), kTextChunkBytes);
    EXPECT_TRUE(run.info.HTML_text);
    EXPECT_TRUE(run.info.Had_to_convert_to_unicode);
    ASSERT_EQ(run.chunks.size(), 1u);
    EXPECT_EQ(run.chunks[0].text, u"<HTML> a <b> \u00E9t\u00E9");
    EXPECT_EQ(run.chunks[0].positions,
              (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 18, 19, 25, 26}));
}

// ---- scrambled texts ----

struct ScrambledRun {
    std::u16string text;
    std::vector<int64_t> positions;
    size_t chunks = 0;
    TFileHandledRec info;
};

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

std::vector<int64_t> ScrambledPositions(size_t units) {
    std::vector<int64_t> p(units);
    for (size_t i = 0; i < units; ++i) p[i] = ScrambledTextStart + 2 * static_cast<int64_t>(i);
    return p;
}

TEST(TextReaderScrambled, EachChunkDescrambledAtItsPosition) {
    // The kept copy (password "Ключ7", see the fixtures' README) and a longer
    // one written here, whose chunks start at many phases of the key.
    const std::u16string line =
        u"The quick brown fox jumps over the lazy dog; Съешь же ещё этих булок. \U0001F600\r\n";
    const std::u16string fixture_text = u"КС" + line + line + line + line;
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
    EXPECT_TRUE(w.chunks[0].text == e.units.substr(static_cast<size_t>(at - ScrambledTextStart) / 2,
                                                   w.chunks[0].text.size()));
}

TEST(TextReaderScrambled, HtmlIsFoundInTheDescrambledText) {
    const fs::path file = TempDir() / "page.html.CVencrypted";
    SaveScrambledTextFile(u"<HTML> a &lt;b&gt;", u"k", FromPath(file));
    const ScrambledRun r = ReadScrambled(file, kTextChunkBytes);
    EXPECT_TRUE(r.info.HTML_text);
    EXPECT_TRUE(r.text == u"<HTML> a <b>");
}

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
        const auto first = std::find(e.positions.begin(), e.positions.end(), w.positions.front());
        ASSERT_NE(first, e.positions.end());
        const auto k = static_cast<size_t>(first - e.positions.begin());
        EXPECT_TRUE(w.text == e.units.substr(k, w.text.size()));
        EXPECT_GE(w.positions.front(), 1280);
    }
}

// ---- pre-processing helpers ----

TEST(TextReaderSelection, GroupsOfIncludeCriteria) {
    EXPECT_EQ(CriterionGroup(1), 1);
    EXPECT_EQ(CriterionGroup(4), 2);
    EXPECT_EQ(CriterionGroup(12), 4);
    EXPECT_EQ(CriterionGroup(16), 0);
    EXPECT_TRUE(SameSelectGroup(1, 3));
    EXPECT_FALSE(SameSelectGroup(1, 4));
    EXPECT_FALSE(SameSelectGroup(13, 13));
}

}  // namespace
}  // namespace cv
