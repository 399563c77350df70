/*
 * Tests TZipArchive, which reports failures as EZipError carrying a libzip error code. Some
 * archives are written through the layer and read back. Others are assembled byte by byte by
 * RawZip, to cover what the layer never writes: legacy name encodings, foreign host systems, time
 * extra fields, bad CRCs and wrong declared sizes. The fixture gives each test its own temporary
 * folder, removed on teardown. ZipErrorCode turns a thrown EZipError into its code, so a case can
 * compare codes directly.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "tests/support/env_setting.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

// ---- archives written byte by byte, for what the layer itself never writes ----

uint32_t Crc32(std::string_view s) {
    // Bitwise reflected CRC-32 with the ZIP polynomial. The mask 0 - (c & 1) is all ones when the
    // low bit is set, so the polynomial is XORed in without a branch.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    // The final inversion cancels the initial one, so Crc32("") is 0.
    return ~c;
}

// ZIP header fields are little-endian: low byte first.
void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
void Put64(std::string& s, uint64_t v) {
    Put32(s, static_cast<uint32_t>(v));
    Put32(s, static_cast<uint32_t>(v >> 32));
}

// DOS dates count years from 1980 in the top seven bits, then month and day. DOS times keep
// seconds in two-second steps, so 30 s is stored as 15 and an odd second is lost.
constexpr uint16_t DosDate(int y, int m, int d) { return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d); }
constexpr uint16_t DosTime(int h, int m, int s) { return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2)); }

// A stored (uncompressed) entry.
struct RawEntry {
    // Each setter returns *this, so an entry is described in one chain such as
    // RawEntry("x").Data("").Host(0, 0x10).
    explicit RawEntry(std::string n) : name(std::move(n)) {}
    RawEntry& Data(std::string d) { data = std::move(d); return *this; }
    RawEntry& Flags(uint16_t f) { flags = f; return *this; }
    RawEntry& Dos(uint16_t date, uint16_t time) { dos_date = date; dos_time = time; return *this; }
    RawEntry& Host(uint8_t h, uint32_t attributes) { host = h; external = attributes; return *this; }
    RawEntry& Extra(std::string e) { extra = std::move(e); return *this; }
    RawEntry& Declared(int64_t size) { declared = size; return *this; }
    RawEntry& BadCrc() { bad_crc = true; return *this; }

    std::string name;
    std::string data = "data";
    uint16_t flags = 0;
    // Default stamp of 10:20:30 on 2021-01-02, read back by tests whose entries carry no time
    // field.
    uint16_t dos_time = DosTime(10, 20, 30);
    uint16_t dos_date = DosDate(2021, 1, 2);
    uint8_t host = 0;
    uint32_t external = 0;
    // Written only to the central header; the local header's extra length is always 0.
    std::string extra;      // central directory extra fields
    int64_t declared = -1;  // uncompressed size; -1: the data's
    bool bad_crc = false;
};

// Writes each local header followed by its data, stored with method 0, so the compressed size
// equals the data's size. The matching central headers collect in a second string, which is
// appended after the last entry together with an end record pointing at it. Without a comment the
// end record is 22 bytes, and each central header is 46 bytes plus its name and extra field.
std::string RawZip(const std::vector<RawEntry>& entries, const std::string& comment = "") {
    std::string out, central;
    for (const RawEntry& e : entries) {
        const auto offset = static_cast<uint32_t>(out.size());
        // Flipping the low bit makes the CRC disagree with the data while the rest of the archive
        // stays well formed.
        const uint32_t crc = Crc32(e.data) ^ (e.bad_crc ? 1u : 0u);
        const auto csize = static_cast<uint32_t>(e.data.size());
        // A declared size lets both headers claim an uncompressed size different from the bytes
        // actually stored.
        const auto usize = e.declared < 0 ? csize : static_cast<uint32_t>(e.declared);
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, e.flags);
        Put16(out, 0);
        Put16(out, e.dos_time);
        Put16(out, e.dos_date);
        Put32(out, crc);
        Put32(out, csize);
        Put32(out, usize);
        Put16(out, static_cast<uint32_t>(e.name.size()));
        Put16(out, 0);
        out += e.name;
        out += e.data;
        Put32(central, 0x02014b50);
        // Version made by: host system in the high byte and 20 in the low byte. The high byte
        // decides how the external attributes are read.
        Put16(central, (static_cast<uint32_t>(e.host) << 8) | 20);
        Put16(central, 20);
        Put16(central, e.flags);
        Put16(central, 0);
        Put16(central, e.dos_time);
        Put16(central, e.dos_date);
        Put32(central, crc);
        Put32(central, csize);
        Put32(central, usize);
        Put16(central, static_cast<uint32_t>(e.name.size()));
        Put16(central, static_cast<uint32_t>(e.extra.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, e.external);
        // Offset of this entry's local header, taken before its bytes were appended.
        Put32(central, offset);
        central += e.name;
        central += e.extra;
    }
    // The central directory begins where the last entry's data ends.
    const auto cd_offset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // Both disk numbers are 0, and the entry count is given for this disk and in total.
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, cd_offset);
    Put16(out, static_cast<uint32_t>(comment.size()));
    out += comment;
    return out;
}

// An extra field is its 16-bit id, the body's 16-bit length, then the body.
std::string Field(uint16_t id, const std::string& body) {
    std::string f;
    Put16(f, id);
    Put16(f, static_cast<uint32_t>(body.size()));
    return f + body;
}
// Extended timestamp: flags, then the modification time (Unix, UTC).
std::string UtField(int32_t seconds, uint8_t flags = 1) {
    // Flag bit 0 says a modification time follows. With flags 0 the field carries no usable time,
    // though the four bytes are still written.
    std::string b(1, static_cast<char>(flags));
    Put32(b, static_cast<uint32_t>(seconds));
    return Field(0x5455, b);
}
// NTFS times: reserved, then tag 1 with modification, access and creation FILETIMEs.
std::string NtfsField(uint64_t filetime) {
    // Four reserved bytes, then tag 1 with size 24, covering three 8-byte FILETIMEs set to the
    // same value.
    std::string b;
    Put32(b, 0);
    Put16(b, 1);
    Put16(b, 24);
    Put64(b, filetime);
    Put64(b, filetime);
    Put64(b, filetime);
    return Field(0x000A, b);
}
// Unicode path: version, CRC of the stored name, the UTF-8 name.
std::string UnicodePathField(const std::string& stored, const std::string& utf8) {
    // The CRC is taken over the stored name's bytes, which ties this UTF-8 name to that entry.
    std::string b(1, '\x01');
    Put32(b, Crc32(stored));
    return Field(0x7075, b + utf8);
}

TDateTime At(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s, uint16_t ms = 0) {
    // TDateTime counts days, with the time of day as the fraction.
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}
// Half a millisecond in days: the tolerance for times that are kept to the millisecond.
constexpr double kHalfMs = 0.5 / 86400000.0;

std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keeps folders of different tests and concurrent runs apart.
        dir_ = fs::temp_directory_path() /
               ("cv_zip_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // Clears anything left by an earlier run of the same process id.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps teardown from throwing.
        fs::remove_all(dir_, ec);
    }

    std::u16string NameOf(const std::string& name) const { return FromPath(dir_ / name); }
    std::u16string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return NameOf(name);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // An archive of the given entries and texts, written by the layer.
    std::u16string Made(const std::string& name, const std::vector<std::pair<std::u16string, std::string>>& entries,
                        std::u16string_view comment = u"") const {
        // Every entry gets the fixed date 2020-06-07 08:09:10. The file exists only once Close has
        // run.
        TZipArchive z(NameOf(name), zmCreate);
        for (const auto& [stored, data] : entries)
            z.AddFromMemory(stored, data.data(), static_cast<int64_t>(data.size()), At(2020, 6, 7, 8, 9, 10));
        if (!comment.empty()) z.SetComment(comment);
        z.Close();
        return NameOf(name);
    }

    fs::path dir_;
};

template <class F>
int ZipErrorCode(F&& f) {
    try {
        f();
    } catch (const EZipError& e) {
        return e.Code();
    }
    return -1;
}

}  // namespace

// ---- text decoding ----

TEST(ZipText, DecodesStoredBytes) {
    struct Case {
        std::string raw;
        bool flag;
        std::u16string text;
    };
    // Bytes are read as UTF-8 whenever they are valid UTF-8, flagged or not. Otherwise they are
    // read as code page 437, where every byte maps to some character. The flag does not force
    // UTF-8: flagged bytes that are not valid UTF-8 give replacement characters. Overlong forms,
    // encoded surrogates and cut-short sequences count as not UTF-8.
    const Case cases[] = {
        {"", false, u""},
        {"texts/a.txt", false, u"texts/a.txt"},
        {"\xc3\xa9t\xc3\xa9", false, u"\u00e9t\u00e9"},   // valid UTF-8 without the flag
        {"\xc3\xa9t\xc3\xa9", true, u"\u00e9t\u00e9"},    // marked UTF-8
        {"\x84rger", false, u"\u00e4rger"},               // code page 437, not 1252
        {"\xe4", false, u"\u03a3"},                       // 437's sigma (1252 would give a-umlaut)
        {"\x8e\x99\x9a", false, u"\u00c4\u00d6\u00dc"},
        {"\x81" "ber", true, u"\ufffd" u"ber"},            // marked but not UTF-8
        {"\xf0\x9f\x98\x80", false, u"\U0001F600"},
        {"\xc0\xaf", false, u"\u2514\u00bb"},            // overlong: not UTF-8
        {"\xed\xa0\x80", false, u"\u03c6\u00e1\u00c7"},  // a surrogate: not UTF-8
        {"a\xc3", false, u"a\u251c"},                     // cut short: not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeZipText(c.raw, c.flag), c.text) << c.raw;
}

TEST(ZipText, ShortNames) {
    // The short name is the text after the last '/' or '\'; a name ending in a separator gives an
    // empty one.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"a/b/c.txt", u"c.txt"}, {u"a\\b.txt", u"b.txt"}, {u"dir/", u""}, {u"plain", u"plain"}, {u"", u""}};
    for (const auto& [name, shortName] : cases) EXPECT_EQ(ZipShortName(name), shortName);
}

// ---- writing and reading back ----

TEST_F(ZipArchiveTest, WritesAndReadsBack) {
    // In UTC, the file's stamp of 1,600,000,000 s is 2020-09-13 12:26:40, the date expected for
    // c.txt.
    const testing_support::TTimeZoneSetting zone("UTC0");
    const std::string a = Repeat("the cat sat on the mat. ", 20);
    const std::string b = "second text\r\n";
    const std::string c = "from a file";
    const std::u16string c_file = Write("c-source.txt", c);
    // UTIME_OMIT leaves the access time alone; only the modification time is set.
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = 1'600'000'000;
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / "c-source.txt").c_str(), times, 0), 0);

    TZipArchive z;
    z.Open(NameOf("w.zip"), zmCreate);
    EXPECT_TRUE(z.Active());
    EXPECT_FALSE(z.ReadOnly());
    EXPECT_EQ(z.AddFromMemory(u"texts/a.txt", a.data(), static_cast<int64_t>(a.size()), At(2023, 5, 6, 7, 8, 10)), 0);
    TMemoryStream source;
    source.WriteBuffer("skip", 4);
    source.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    // AddFromStream reads from the current position, so the four "skip" bytes stay out of the
    // entry.
    source.SetPosition(4);
    // New entries get indexes in the order they are added, and the backslash is stored as '/'.
    EXPECT_EQ(z.AddFromStream(u"texts\\b.txt", source, At(2001, 2, 3, 4, 5, 7)), 1);
    EXPECT_EQ(z.AddFromFile(c_file, u"c.txt"), 2);
    z.SetComment(u"Corv Batch file .lst");
    z.Close();
    EXPECT_FALSE(z.Active());

    z.Open(NameOf("w.zip"), zmRead);
    EXPECT_TRUE(z.ReadOnly());
    EXPECT_EQ(z.FileName(), NameOf("w.zip"));
    ASSERT_EQ(z.EntryCount(), 3);
    struct Expected {
        std::u16string name;
        const std::string& data;
        TDateTime date;
    };
    const Expected expected[] = {
        {u"texts/a.txt", a, At(2023, 5, 6, 7, 8, 10)},
        {u"texts/b.txt", b, At(2001, 2, 3, 4, 5, 7)},  // an odd second: kept by the timestamp field
        {u"c.txt", c, At(2020, 9, 13, 12, 26, 40)},    // the file's own time
    };
    const std::vector<TZipEntry> entries = z.Entries();
    for (int i = 0; i < 3; ++i) {
        const TZipEntry& e = entries[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.index, i);
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_EQ(e.raw_name, UTF8Encode(expected[i].name));
        EXPECT_EQ(e.size, static_cast<int64_t>(expected[i].data.size()));
        EXPECT_EQ(e.crc, Crc32(expected[i].data));
        // Method 8 is deflate, the default when no level is set.
        EXPECT_EQ(e.compression_method, 8);
        EXPECT_NEAR(e.date_time, expected[i].date, kHalfMs);
        EXPECT_EQ(e.attributes, kZipAttrArchive);
        EXPECT_FALSE(e.is_directory);
        EXPECT_FALSE(e.encrypted);
        EXPECT_EQ(z.ExtractToString(i), expected[i].data);
    }
    // The repeated sentence must shrink under deflate, so data really was compressed.
    EXPECT_LT(entries[0].compressed_size, entries[0].size);

    TMemoryStream dest;
    dest.WriteBuffer("xx", 2);
    // Extraction appends at the stream's current position, after the existing "xx".
    z.ExtractToStream(1, dest);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dest.Memory()), static_cast<size_t>(dest.Size())),
              "xx" + b);
    EXPECT_EQ(z.Comment(), u"Corv Batch file .lst");
    EXPECT_EQ(z.RawComment(), "Corv Batch file .lst");
}

TEST_F(ZipArchiveTest, CompressionLevels) {
    const std::string text = Repeat("abcabcabc ", 40);
    // Level 0 stores the data (method 0); levels 1 and 9 deflate it (method 8).
    const std::pair<int, uint16_t> cases[] = {{0, 0}, {1, 8}, {9, 8}};
    for (const auto& [level, method] : cases) {
        TZipArchive z(NameOf("c.zip"), zmCreate);
        z.SetCompressionLevel(level);
        EXPECT_EQ(z.CompressionLevel(), level);
        z.AddFromMemory(u"t.txt", text.data(), static_cast<int64_t>(text.size()), At(2020, 1, 1, 0, 0, 0));
        z.Close();
        z.Open(NameOf("c.zip"), zmRead);
        const TZipEntry e = z.Entry(0);
        EXPECT_EQ(e.compression_method, method) << level;
        if (level == 0) {
            EXPECT_EQ(e.compressed_size, e.size);
        } else {
            EXPECT_LT(e.compressed_size, e.size);
        }
        EXPECT_EQ(z.ExtractToString(0), text);
    }
    TZipArchive z(NameOf("c.zip"), zmUpdate);
    // Levels outside 0 to 9 are refused with ZIP_ER_INVAL.
    for (int bad : {-1, 10}) EXPECT_EQ(ZipErrorCode([&] { z.SetCompressionLevel(bad); }), ZIP_ER_INVAL);
}

TEST_F(ZipArchiveTest, UpdateAddsAndReplaces) {
    const std::u16string name = Made("u.zip", {{u"Sub/One.txt", "1"}, {u"two.txt", "2"}}, u"kept");
    {
        TZipArchive z(name, zmUpdate);
        // The name matches "Sub/One.txt" regardless of case and separator, so it replaces index 0
        // instead of adding an entry.
        EXPECT_EQ(z.AddFromMemory(u"sub\\ONE.TXT", "uno", 3, At(2022, 2, 2, 2, 2, 2)), 0);
        EXPECT_EQ(z.AddFromMemory(u"three.txt", "3", 1, At(2022, 2, 2, 2, 2, 2)), 2);
        EXPECT_EQ(z.EntryCount(), 3);
        EXPECT_EQ(z.FindEntry(u"THREE.txt"), 2);
        // Changed entries are written on Close before they can be read.
        EXPECT_THROW(z.ExtractToString(0), EZipError);
        EXPECT_EQ(z.ExtractToString(1), "2");
        z.Close();
    }
    TZipArchive z(name, zmRead);
    ASSERT_EQ(z.EntryCount(), 3);
    // The replacement keeps the original stored name, not the spelling passed in.
    EXPECT_EQ(z.Entry(0).name, u"Sub/One.txt");  // replaced under its stored name
    EXPECT_NEAR(z.Entry(0).date_time, At(2022, 2, 2, 2, 2, 2), kHalfMs);
    EXPECT_EQ(z.ExtractToString(0), "uno");
    EXPECT_EQ(z.ExtractToString(1), "2");
    EXPECT_EQ(z.ExtractToString(2), "3");
    EXPECT_EQ(z.Comment(), u"kept");
}

// Empty entries from memory and from a stream are written and read back, and
// their buffers are freed (the leak checker fails the run otherwise).
TEST_F(ZipArchiveTest, EmptyEntries) {
    const std::u16string name = Made("e.zip", {{u"a.txt", ""}, {u"b.txt", "b"}});
    {
        TZipArchive z(name, zmUpdate);
        TMemoryStream empty;
        // An empty stream still makes an entry, appended at index 2.
        EXPECT_EQ(z.AddFromStream(u"c.txt", empty, At(2020, 1, 1, 0, 0, 0)), 2);
        z.Close();
    }
    TZipArchive z(name, zmRead);
    ASSERT_EQ(z.EntryCount(), 3);
    EXPECT_EQ(z.Entry(0).size, 0);
    EXPECT_EQ(z.ExtractToString(0), "");
    EXPECT_EQ(z.ExtractToString(1), "b");
    EXPECT_EQ(z.ExtractToString(2), "");
}

TEST_F(ZipArchiveTest, CreateModes) {
    // Create replaces whatever the file held, once closed.
    const std::u16string other = Write("other.zip", "not an archive");
    // zmCreate replaces the non-archive bytes once the archive is closed.
    Made("other.zip", {{u"a.txt", "a"}});
    EXPECT_EQ(TZipArchive(other, zmRead).EntryCount(), 1);

    // Open-or-create makes a missing archive and adds to an existing one.
    for (int round = 1; round <= 2; ++round) {
        // The first round creates the file and the second opens it, so the count before adding is
        // round - 1.
        TZipArchive z(NameOf("grow.zip"), zmOpenOrCreate);
        EXPECT_EQ(z.EntryCount(), round - 1);
        z.AddFromMemory(round == 1 ? u"1.txt" : u"2.txt", "x", 1, At(2020, 1, 1, 0, 0, 0));
        z.Close();
    }
    EXPECT_EQ(TZipArchive(NameOf("grow.zip"), zmRead).EntryCount(), 2);

    // An archive without entries is still written, with its comment.
    {
        TZipArchive z(NameOf("empty.zip"), zmCreate);
        z.SetComment(u"nothing yet");
        z.Close();
    }
    TZipArchive z(NameOf("empty.zip"), zmRead);
    EXPECT_EQ(z.EntryCount(), 0);
    EXPECT_EQ(z.Comment(), u"nothing yet");
    // The 22-byte end record plus the 11-byte comment "nothing yet" is the whole file.
    EXPECT_EQ(z.GetMainDetails().file_size, 22 + 11);
}

TEST_F(ZipArchiveTest, DiscardAndDestructionLeaveTheFileAlone) {
    const std::u16string name = Made("d.zip", {{u"a.txt", "a"}}, u"before");
    const std::string before = Read("d.zip");
    {
        TZipArchive z(name, zmUpdate);
        z.AddFromMemory(u"b.txt", "b", 1, At(2020, 1, 1, 0, 0, 0));
        z.SetComment(u"after");
    }  // destroyed without Close
    EXPECT_EQ(Read("d.zip"), before);
    TZipArchive z(name, zmUpdate);
    z.AddFromMemory(u"b.txt", "b", 1, At(2020, 1, 1, 0, 0, 0));
    // Discard drops pending changes and closes, so the later Close finds nothing open.
    z.Discard();
    EXPECT_FALSE(z.Active());
    EXPECT_EQ(Read("d.zip"), before);
    z.Close();  // nothing open: nothing happens
}

TEST_F(ZipArchiveTest, OpenFailuresNameTheFileAndTheReason) {
    Write("text.zip", "this is plain text, long enough to be taken for something else");
    Write("empty.zip", "");
    std::string good = RawZip({RawEntry("a.txt"), RawEntry("b.txt")});
    Write("cut.zip", good.substr(0, good.size() - 10));
    std::string bad_header = good;
    // Past the 22-byte end record and two central headers of 46 + 5 bytes, this offset lands
    // inside the first central header's 4-byte signature.
    bad_header[good.size() - 22 - 2 * 51 + 2] = 'X';  // the first central header's signature
    Write("bad-header.zip", bad_header);
    std::string bad_count = good;
    // Offset 10 of the end record holds the total entry count; 3 disagrees with the two headers
    // present.
    bad_count[good.size() - 22 + 10] = 3;  // three entries in all, says the end record
    Write("bad-count.zip", bad_count);
    fs::create_directory(dir_ / "folder.zip");
    struct Case {
        const char* file;
        TZipOpenMode mode;
        // -1 marks cases where only the message is checked, since more than one code could be
        // reported.
        int code;  // -1: any
    };
    const Case cases[] = {
        {"missing.zip", zmRead, ZIP_ER_NOENT}, {"missing.zip", zmUpdate, ZIP_ER_NOENT},
        {"text.zip", zmRead, ZIP_ER_NOZIP},    {"text.zip", zmUpdate, ZIP_ER_NOZIP},
        {"empty.zip", zmRead, ZIP_ER_NOZIP},   {"empty.zip", zmUpdate, ZIP_ER_NOZIP},
        {"cut.zip", zmRead, ZIP_ER_NOZIP},     {"bad-header.zip", zmRead, -1},
        {"bad-count.zip", zmRead, -1},        {"folder.zip", zmRead, ZIP_ER_OPEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TZipArchive z;
        try {
            z.Open(NameOf(c.file), c.mode);
            ADD_FAILURE() << "opened";
        } catch (const EZipError& e) {
            if (c.code >= 0) {
                EXPECT_EQ(e.Code(), c.code);
            }
            // The message names the file in UTF-16 form.
            EXPECT_NE(e.Message().find(NameOf(c.file)), std::u16string::npos);
            zip_error_t reason;
            zip_error_init_with_code(&reason, e.Code());
            std::string text = zip_error_strerror(&reason);
            // libzip's text may append the system's reason after a colon, so only the part before
            // it is looked for.
            text = text.substr(0, text.find(':'));  // without the system's part
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
            zip_error_fini(&reason);
        }
        // A failed Open leaves the archive inactive.
        EXPECT_FALSE(z.Active());
    }
}

// ---- what archives from elsewhere hold ----

TEST_F(ZipArchiveTest, NamesAndCommentDecode) {
    struct Case {
        RawEntry entry;
        std::u16string name;
        bool utf8;
    };
    // Plain ASCII counts as UTF-8. The bytes 0x84 and 0xE4 without the flag read as code page 437.
    // Unflagged bytes that form valid UTF-8 read as UTF-8. A Unicode path field whose CRC matches
    // the stored name supplies the name instead.
    const Case cases[] = {
        {RawEntry("plain.txt"), u"plain.txt", true},
        {RawEntry("\x84rger.txt"), u"\u00e4rger.txt", false},
        {RawEntry("\xe4.txt"), u"\u03a3.txt", false},
        {RawEntry("\xc3\xa9t\xc3\xa9.txt").Flags(0x800), u"\u00e9t\u00e9.txt", true},
        {RawEntry("\xc3\xbc.txt"), u"\u00fc.txt", true},
        {RawEntry("\x81.txt").Extra(UnicodePathField("\x81.txt", "\xc3\xbc-path.txt")), u"\u00fc-path.txt", true},
    };
    std::vector<RawEntry> entries;
    for (const Case& c : cases) entries.push_back(c.entry);
    // The comment decodes the same way as unflagged names, so 0x84 becomes ä.
    const std::u16string name = Write("names.zip", RawZip(entries, "\x84" "bersicht"));
    TZipArchive z(name, zmRead);
    ASSERT_EQ(z.EntryCount(), static_cast<int64_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TZipEntry e = z.Entry(static_cast<int64_t>(i));
        EXPECT_EQ(e.name, cases[i].name) << i;
        EXPECT_EQ(e.utf8_name, cases[i].utf8) << i;
    }
    EXPECT_EQ(z.Entry(1).raw_name, "\x84rger.txt");
    EXPECT_EQ(z.RawComment(), "\x84" "bersicht");
    EXPECT_EQ(z.Comment(), u"\u00e4bersicht");
}

TEST_F(ZipArchiveTest, DatesFromTimeFieldsAndDosFields) {
    // A POSIX zone offset counts westward, so "-02" puts local time two hours ahead of UTC.
    const testing_support::TTimeZoneSetting zone("XXX-02");  // local time is UTC + 2 hours
    // 2020-01-02 03:04:05.678 UTC as a FILETIME.
    const uint64_t filetime = (1'577'934'245ull + 11'644'473'600ull) * 10'000'000ull + 6'780'000ull;
    struct Case {
        RawEntry entry;
        TDateTime local;
    };
    // DOS fields hold local time and are read unchanged. The UT field holds UTC seconds:
    // 1,700,000,000 is 2023-11-14 22:13:20 UTC, or 00:13:20 the next day locally. A UT field with
    // flags 0 carries no time, so the DOS fields are used. When both fields are present, the NTFS
    // time wins even though it comes second. That FILETIME counts 100-ns ticks from 1601, with
    // 11,644,473,600 s between 1601 and 1970 and 6,780,000 ticks adding 0.678 s, and it keeps
    // those milliseconds.
    const Case cases[] = {
        {RawEntry("dos").Dos(DosDate(2021, 3, 4), DosTime(5, 6, 8)), At(2021, 3, 4, 5, 6, 8)},
        {RawEntry("ut").Extra(UtField(1'700'000'000)), At(2023, 11, 15, 0, 13, 20)},
        {RawEntry("ut-without-time").Dos(DosDate(2000, 5, 6), DosTime(1, 2, 4)).Extra(UtField(1'700'000'000, 0)),
         At(2000, 5, 6, 1, 2, 4)},
        {RawEntry("ntfs-first").Extra(UtField(1'700'000'000) + NtfsField(filetime)), At(2020, 1, 2, 5, 4, 5, 678)},
    };
    std::vector<RawEntry> entries;
    for (const Case& c : cases) entries.push_back(c.entry);
    TZipArchive z(Write("dates.zip", RawZip(entries)), zmRead);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NEAR(z.GetDateTime(static_cast<int64_t>(i)), cases[i].local, kHalfMs) << cases[i].entry.name;
    }

    // Written dates read back in local time, before the DOS range too.
    TZipArchive w(NameOf("written.zip"), zmCreate);
    w.AddFromMemory(u"summer", "s", 1, At(2022, 7, 1, 12, 0, 1));
    // 1975 precedes 1980, the first year DOS fields can hold, yet it reads back exactly.
    w.AddFromMemory(u"old", "o", 1, At(1975, 1, 2, 3, 4, 5));
    w.Close();
    w.Open(NameOf("written.zip"), zmRead);
    EXPECT_NEAR(w.GetDateTime(0), At(2022, 7, 1, 12, 0, 1), kHalfMs);
    EXPECT_NEAR(w.GetDateTime(1), At(1975, 1, 2, 3, 4, 5), kHalfMs);
}

TEST_F(ZipArchiveTest, Attributes) {
    struct Case {
        RawEntry entry;
        uint32_t attributes;
    };
    // Hosts 0 and 10 keep DOS attribute bits in the low byte. Host 3 keeps the Unix mode in the
    // high 16 bits. A directory mode gives the directory attribute, a mode without the owner's
    // write bit gives read-only, and an archive bit in the low byte still counts. A name ending in
    // '/' is a directory even with no attributes at all.
    const Case cases[] = {
        {RawEntry("dos.txt").Host(0, 0x21), kZipAttrReadOnly | kZipAttrArchive},
        {RawEntry("dosdir").Host(0, 0x10), kZipAttrDirectory},
        {RawEntry("unixdir").Host(3, 040755u << 16), kZipAttrDirectory},
        {RawEntry("unix-ro.txt").Host(3, 0100444u << 16), kZipAttrReadOnly},
        {RawEntry("unix.txt").Host(3, (0100644u << 16) | 0x20), kZipAttrArchive},
        {RawEntry("named/").Host(3, 0), kZipAttrDirectory},
        {RawEntry("ntfs.txt").Host(10, 0x26), kZipAttrHidden | kZipAttrSystem | kZipAttrArchive},
    };
    std::vector<RawEntry> entries;
    for (const Case& c : cases) entries.push_back(c.entry);
    TZipArchive z(Write("attributes.zip", RawZip(entries)), zmRead);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TZipEntryProperties p = z.GetSubProperties(static_cast<int64_t>(i));
        EXPECT_EQ(p.attributes, cases[i].attributes) << cases[i].entry.name;
        EXPECT_EQ(p.is_directory, (cases[i].attributes & kZipAttrDirectory) != 0) << cases[i].entry.name;
        EXPECT_EQ(p.external_attributes, cases[i].entry.external);
        EXPECT_EQ(p.host_system, cases[i].entry.host);
    }
}

TEST_F(ZipArchiveTest, FindEntryIgnoresCaseAndSeparators) {
    TZipArchive z(Write("find.zip", RawZip({RawEntry("Sub/One.txt"), RawEntry("\x84.txt"), RawEntry("two.txt"),
                                            RawEntry("Two.txt")})),
                  zmRead);
    // Of "two.txt" and "Two.txt" the first index is returned. 0x84 decodes to ä, which matches Ä.
    // A bare short name or a trailing space finds nothing, and so does an empty name.
    const std::pair<std::u16string, int64_t> cases[] = {
        {u"Sub/One.txt", 0}, {u"sub\\one.TXT", 0}, {u"SUB/ONE.TXT", 0}, {u"\u00c4.TXT", 1}, {u"TWO.TXT", 2},
        {u"One.txt", -1},    {u"Sub/One.txt ", -1}, {u"", -1},
    };
    for (const auto& [name, index] : cases) EXPECT_EQ(z.FindEntry(name), index) << UTF8Encode(name);
}

TEST_F(ZipArchiveTest, MainDetailsAndSortedShortNames) {
    const std::string comment = "Corv Batch file .cnc";
    const std::u16string name = Write(
        "q.zip", RawZip({RawEntry("z/b.txt").Data("12345"),
                         RawEntry("a.txt").Data("1"),
                         RawEntry("dir/").Data("").Host(0, 0x10),
                         RawEntry("B.txt").Data("123"),
                         RawEntry("x\\c.txt").Data("1234567"),
                         RawEntry("y/a.txt").Data("12")},
                        comment));
    TZipArchive z(name, zmRead);
    const TZipMainDetails d = z.GetMainDetails();
    EXPECT_EQ(d.entry_count, 6);
    // Sizes 5 + 1 + 0 + 3 + 7 + 2 = 18.
    EXPECT_EQ(d.total_size, 18);
    EXPECT_EQ(d.total_compressed_size, 18);  // all stored
    EXPECT_EQ(d.raw_comment, comment);
    EXPECT_EQ(d.comment, u"Corv Batch file .cnc");
    EXPECT_EQ(d.file_size, static_cast<int64_t>(fs::file_size(dir_ / "q.zip")));
    // The directory entry is left out and duplicates are kept. Uppercase "B.txt" comes before the
    // lowercase names, so the order is not case-folded.
    EXPECT_EQ(z.GetSortedShortNames(),
              (std::vector<std::u16string>{u"B.txt", u"a.txt", u"a.txt", u"b.txt", u"c.txt"}));

    const TZipEntry e = z.Entry(4);
    const TZipEntryProperties p = z.GetSubProperties(4);
    EXPECT_EQ(p.size, 7);
    EXPECT_EQ(p.compressed_size, 7);
    EXPECT_EQ(p.compression_method, 0);
    EXPECT_EQ(p.crc, Crc32("1234567"));
    EXPECT_EQ(p.date_time, e.date_time);
    // Without time fields, the date is the RawEntry default in the DOS fields.
    EXPECT_NEAR(z.GetDateTime(4), At(2021, 1, 2, 10, 20, 30), kHalfMs);
}

// ---- extraction ----

TEST_F(ZipArchiveTest, ExtractToFileAndFolder) {
    const std::u16string name = Write(
        "x.zip", RawZip({RawEntry("sub/./ok.txt").Data("fine").Extra(UtField(1'500'000'000)),
                         RawEntry("made/").Data("").Host(0, 0x10),
                         RawEntry("broken.txt").Data("wrong").BadCrc()}));
    TZipArchive z(name, zmRead);
    const std::u16string target = Write("target.txt", "previous");
    z.ExtractToFile(0, target);
    EXPECT_EQ(Read("target.txt"), "fine");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "target.txt").c_str(), &st), 0);
    // The file's modification time comes from the entry's UT field.
    EXPECT_EQ(st.st_mtim.tv_sec, 1'500'000'000);

    // A failed extraction leaves the old file and no temporary file.
    EXPECT_EQ(ZipErrorCode([&] { z.ExtractToFile(2, target); }), ZIP_ER_CRC);
    EXPECT_EQ(Read("target.txt"), "fine");
    int files = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 2);  // the archive and the target

    const fs::path out = dir_ / "out";
    EXPECT_EQ(z.ExtractToFolder(0, FromPath(out)), FromPath(out / "sub" / "ok.txt"));
    EXPECT_EQ(Read("out/sub/ok.txt"), "fine");
    // A directory entry creates the folder and returns its path.
    EXPECT_EQ(z.ExtractToFolder(1, FromPath(out)), FromPath(out / "made"));
    EXPECT_TRUE(fs::is_directory(out / "made"));
}

TEST_F(ZipArchiveTest, HostileNamesNeverLeaveTheFolder) {
    // Parent references, absolute paths, a drive prefix, a bare ".." and "./", with either
    // separator.
    const char* names[] = {"../evil.txt", "a/../../evil.txt", "/tmp/evil.txt", "\\evil.txt",
                           "C:evil.txt",  "..\\evil.txt",     "a\\..\\..\\evil.txt", "..", "./"};
    const fs::path inside = dir_ / "in" / "deeper";
    fs::create_directories(inside);
    for (const char* bad : names) {
        SCOPED_TRACE(bad);
        TZipArchive z(Write("h.zip", RawZip({RawEntry("good.txt"), RawEntry(bad)})), zmRead);
        EXPECT_EQ(ZipErrorCode([&] { z.ExtractToFolder(1, FromPath(inside)); }), ZIP_ER_INVAL);
        // Every name is checked before anything is written.
        EXPECT_EQ(ZipErrorCode([&] { z.ExtractAllToFolder(FromPath(inside)); }), ZIP_ER_INVAL);
        EXPECT_TRUE(fs::is_empty(inside));
        EXPECT_FALSE(fs::exists(dir_ / "in" / "evil.txt"));
        EXPECT_FALSE(fs::exists(dir_ / "evil.txt"));
    }
}

TEST_F(ZipArchiveTest, ReadingStopsAtTheDeclaredSize) {
    const std::string data(100, 'd');
    struct Case {
        const char* what;
        RawEntry entry;
        int code;
    };
    const Case cases[] = {
        {"more than declared", RawEntry("long").Data(data).Declared(10), ZIP_ER_INCONS},
        {"less than declared", RawEntry("short").Data(data).Declared(200), ZIP_ER_INCONS},
        {"bad crc", RawEntry("crc").Data(data).BadCrc(), ZIP_ER_CRC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TZipArchive z(Write("s.zip", RawZip({c.entry})), zmRead);
        // The entry reports the declared size, not the number of stored bytes.
        EXPECT_EQ(z.Entry(0).size, c.entry.declared < 0 ? 100 : c.entry.declared);
        TMemoryStream dest;
        EXPECT_EQ(ZipErrorCode([&] { z.ExtractToStream(0, dest); }), c.code);
        // Extraction stops at the declared size, so no more than that reaches the stream, even
        // when more bytes are stored.
        EXPECT_LE(dest.Size(), z.Entry(0).size);
    }
}

// ---- misuse ----

TEST_F(ZipArchiveTest, MisuseThrows) {
    TZipArchive closed;
    // Every query on an archive that was never opened throws.
    EXPECT_THROW(closed.EntryCount(), EZipError);
    EXPECT_THROW(closed.FindEntry(u"a"), EZipError);
    EXPECT_THROW(closed.RawComment(), EZipError);

    const std::u16string name = Made("m.zip", {{u"a.txt", "a"}});
    TZipArchive reader(name, zmRead);
    // -1 and 1 both fall outside the single entry's range.
    for (int64_t index : {int64_t{-1}, int64_t{1}}) {
        EXPECT_EQ(ZipErrorCode([&] { reader.Entry(index); }), ZIP_ER_INVAL);
        EXPECT_EQ(ZipErrorCode([&] { reader.ExtractToString(index); }), ZIP_ER_INVAL);
    }
    // A read-only archive refuses changes with ZIP_ER_RDONLY.
    EXPECT_EQ(ZipErrorCode([&] { reader.AddFromMemory(u"b.txt", "b", 1, 0); }), ZIP_ER_RDONLY);
    EXPECT_EQ(ZipErrorCode([&] { reader.SetComment(u"c"); }), ZIP_ER_RDONLY);

    TZipArchive writer(name, zmUpdate);
    // An empty name, absolute paths, parent references, a directory-style name and a drive prefix
    // are each refused before anything is queued.
    for (const char16_t* bad : {u"", u"/a.txt", u"\\a.txt", u"../a.txt", u"a/../b.txt", u"dir/", u"C:a.txt"})
        EXPECT_EQ(ZipErrorCode([&] { writer.AddFromMemory(bad, "b", 1, 0); }), ZIP_ER_INVAL)
            << UTF8Encode(bad);
    EXPECT_EQ(ZipErrorCode([&] { writer.AddFromFile(NameOf("missing.txt"), u"m.txt", 0); }), ZIP_ER_NOENT);
    EXPECT_EQ(ZipErrorCode([&] { writer.SetRawComment("\x84"); }), ZIP_ER_INVAL);
    TMemoryStream few;
    few.WriteBuffer("ab", 2);
    few.SetPosition(0);
    // Five bytes are asked for but the stream holds two, which raises EReadError rather than
    // EZipError.
    EXPECT_THROW(writer.AddFromStream(u"few.txt", few, 0, 5), EReadError);
    // None of the refused additions left an entry behind.
    EXPECT_EQ(writer.EntryCount(), 1);
}
