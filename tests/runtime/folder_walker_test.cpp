/*
 * Tests a folder walker, its wildcard mask helpers, the list of found-file records and the holder
 * for one folder's files. Each FolderTree test builds a fresh temporary tree of files and zip
 * archives, makes a walker from an Options value through Walker, and compares the names it
 * reports. Found strips the root prefix from those names. Event members such as
 * fOnCheckFileAcceptableEvent, fOnFoundDir, fOnSkipped and the zip reading events are assigned
 * before a walk so the test can watch its order. Clearing fProcessing_files stops the walk. The
 * stream tests pin the byte layout and check that bad input throws EReadError and leaves the list
 * or holder as it was.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/PeruseDir.h"
#include "runtime/files/WideMasks.h"
#include "runtime/identity/logging_utilities.h"
#include "useful_test_support.h"

using namespace cv;
using namespace cv::testing_support;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Converts each entry to UTF-8 in index order so expectations can be plain std::string vectors; an
// empty list gives an empty vector.
Names NamesOf(const TStrings& list) {
    Names out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(UTF8Encode(list[i]));
    return out;
}

// The walker's options, with the defaults most tests use.
struct Options {
    // Masks are split by BuildAMask, so several can be given with ";" or line breaks, as in
    // "*.txt;*.htm".
    std::u16string files = u"*.txt";
    std::u16string folders = u"*";
    std::u16string zip_entries = u"*.txt";
    // Empty exclusion lists leave nothing out, as the "all" folder case shows.
    std::u16string excluded_folders;
    std::u16string excluded_extensions;
    // With hidden files accepted, setting this still leaves out "._" names, as in the "hidden but
    // not mac" case.
    bool macos = false;
    // When set, archives among the files are opened and their entries matching zip_entries are
    // listed as "archive\entry" under the full archive path.
    bool examine_zips = false;
    // When set, an archive is listed like an ordinary file; without it "d.ZIP" is left out even
    // under the file mask "*".
    bool zips_like_files = false;
    // Accepting system files lets a named pipe through, as the pipe.txt cases show.
    bool system_files = false;
    bool hidden_files = false;
};

// Arguments go in the constructor's order; each call makes a new walker, so events and counters
// never carry over between cases.
std::unique_ptr<TPeruseDir> Walker(const Options& o) {
    return std::make_unique<TPeruseDir>(o.files, o.folders, o.zip_entries, o.excluded_folders,
                                        o.excluded_extensions, o.macos, o.examine_zips, o.zips_like_files,
                                        o.system_files, o.hidden_files);
}

// A missing file leaves the stream failed, the iterator range empty and the result "".
std::string ReadFileBytesOrEmpty(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only name, size, date and attributes are set; Number_Within_Zip and the rest keep TMySearchRec's
// own defaults.
TMySearchRec Rec(std::u16string name, int32_t size = 0, TDateTime date = 0, int32_t attr = 0) {
    TMySearchRec r;
    r.ShortName = std::move(name);
    r.Size = size;
    r.DateTime = date;
    r.Attr = attr;
    return r;
}

// A private folder in which each test builds its tree and archives.
class FolderTree : public ::testing::Test {
protected:
    // The folder name joins suite, test and process id so concurrent processes and different tests
    // never share a tree; remove_all first clears anything left by an earlier run.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("cv_folder_walker_" + std::string(info->test_suite_name()) + "_" +
                                            info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // The error_code overload keeps teardown from throwing if the folder cannot be removed.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Parents are created first so nested names like "sub1/deeper/z.txt" work; the default content
    // is one byte.
    void File(const std::string& rel, const std::string& content = "x") {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary) << content;
    }
    // An archive of the entries in order; a name ending in "/" is a folder entry.
    void Zip(const std::string& rel, const std::vector<std::pair<std::string, std::string>>& entries) {
        // ZIP_CREATE with ZIP_TRUNCATE gives an empty archive even if the file exists; a failed
        // ASSERT returns from this void helper at once.
        int error = 0;
        zip_t* za = zip_open((dir_ / rel).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(za, nullptr);
        for (const auto& [name, data] : entries) {
            // The trailing slash is dropped before zip_dir_add, which takes the folder name alone.
            if (name.ends_with('/')) {
                ASSERT_GE(zip_dir_add(za, name.substr(0, name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8), 0);
                continue;
            }
            // A freep of 0 means libzip does not own the bytes; they must live until zip_close
            // writes the archive, which the caller's entries vector does.
            zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
            ASSERT_NE(src, nullptr);
            ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
        }
        // libzip writes entries only at close, so a write failure shows up here.
        ASSERT_EQ(zip_close(za), 0);
    }
    std::u16string Root() const { return FromPath(dir_); }
    // Short names, with the root and its delimiter taken off composite ones.
    Names Found(const TMySearchRecList& list) const {
        // Archive entries carry a full composite name such as root + "/t.zip\in.txt", which
        // becomes "t.zip\in.txt"; plain files have bare short names and pass unchanged.
        const std::string prefix = dir_.string() + "/";
        Names out;
        for (int32_t i = 0; i < list.Count(); ++i) {
            std::string s = UTF8Encode(list.GetAMySearchRec(i).ShortName);
            if (s.starts_with(prefix)) s.erase(0, prefix.size());
            out.push_back(s);
        }
        return out;
    }
    // HandleAllFilesIn reads one folder only; an empty folder argument means the root itself.
    Names Collect(const Options& o, const std::string& folder = "") {
        TMySearchRecList list;
        Walker(o)->HandleAllFilesIn(FromPath(folder.empty() ? dir_ : dir_ / folder), &list);
        return Found(list);
    }

    fs::path dir_;
};

}  // namespace

// ===================== masks =====================

TEST(WideMasks, BuildAMaskSplitsTheTrimmedText) {
    struct Case {
        std::u16string text;
        Names masks;
    };
    // The text is trimmed as a whole, then split on ";" and line breaks: inner empty parts stay
    // (";a" gives "", "a"), a trailing ";" adds none, and spaces inside a part are kept, as in "
    // b".
    const Case cases[] = {
        {u"a;;b", {"a", "", "b"}},
        {u"  *.txt;*.htm \r\n", {"*.txt", "*.htm"}},
        {u"*.txt\r\n*.htm", {"*.txt", "*.htm"}},
        {u"a; b", {"a", " b"}},
        {u"a;", {"a"}},
        {u";a", {"", "a"}},
        {u"", {}},
        {u" \t", {}},
    };
    // One list is reused and "left over" added before each call, proving BuildAMask empties it
    // first.
    TStringList list;
    for (const Case& c : cases) {
        list.Add(u"left over");
        BuildAMask(list, c.text);
        EXPECT_EQ(NamesOf(list), c.masks) << UTF8Encode(c.text);
    }
}

TEST(WideMasks, PathWildcardMatch) {
    struct Case {
        std::u16string name, mask;
        bool match;
    };
    // Matching ignores case, accented letters included, and leading spaces in the mask; an empty
    // name matches nothing, not even "*", and "*.*" matches a name with no dot.
    const Case cases[] = {
        {u"a.txt", u"*.txt", true},
        {u"A.TXT", u"*.txt", true},
        {u"\u00C9T\u00C9.txt", u"\u00E9t\u00E9.*", true},
        {u"a.txt", u"*.htm", false},
        {u"a.txt~", u"*.txt", false},
        {u"", u"*", false},
        {u"a.txt", u"", false},
        {u"abc", u"a?c", true},
        {u"ac", u"a?c", false},
        {u"aaa", u"*a*a*a*", true},
        {u"aa", u"*a*a*a*", false},
        {u"noext", u"*.*", true},
        {u"a.txt", u"  *.txt", true},
        // "*" runs over delimiters; "\" and "/" are the same.
        {u"/data/x/temp", u"*\\temp", true},
        {u"/data/x/Temp", u"*/temp", true},
        {u"/data/x/temp2", u"*\\temp", false},
        {u"/data/temp/x", u"*\\temp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << UTF8Encode(c.name) << " ~ " << UTF8Encode(c.mask);
}

// WhereInAMask gives the index of the first matching mask, counting empty entries:
// ";*.htm;*.txt;*" holds "", "*.htm", "*.txt", "*", so "a.txt" gives 2 and "a.doc" falls to "*" at
// 3.
TEST(WideMasks, WhereInAMaskSkipsEmptyMasks) {
    TStringList masks;
    BuildAMask(masks, u";*.htm;*.txt;*");
    EXPECT_EQ(WhereInAMask(u"a.txt", masks), 2);
    EXPECT_EQ(WhereInAMask(u"a.doc", masks), 3);
    // In "a", "", "b" the name "b" sits at 2; the empty name matches nothing, the empty mask
    // included, so it gives -1.
    BuildAMask(masks, u"a;;b");
    EXPECT_EQ(WhereInAMask(u"b", masks), 2);
    EXPECT_EQ(WhereInAMask(u"c", masks), -1);
    EXPECT_EQ(WhereInAMask(u"", masks), -1);
}

// ===================== one folder =====================

TEST_F(FolderTree, MasksInOrderAndAFileTwoMasksMatchIsListedTwice) {
    // "sub/f.txt" never appears, showing HandleAllFilesIn does not descend.
    for (const char* f : {"a.txt", "b.htm", "C.TXT", "d.doc", "e.t1", "sub/f.txt"}) File(f);
    struct Case {
        std::u16string masks;
        Names found;
    };
    // Each mask is searched in turn and its hits appended, so a file matching two masks is listed
    // twice; within one mask names come in code-unit order, so "C.TXT" precedes "a.txt".
    const Case cases[] = {
        {u"*.txt;*.htm", {"C.TXT", "a.txt", "b.htm"}},
        {u"*.txt;*.t*", {"C.TXT", "a.txt", "C.TXT", "a.txt", "e.t1"}},
        {u"*.htm;*.txt", {"b.htm", "C.TXT", "a.txt"}},
        {u"*.txt;", {"C.TXT", "a.txt"}},
        {u"*.txt; *.htm", {"C.TXT", "a.txt", "b.htm"}},
        {u"*.xyz", {}},
        {u"*.txt\r\n*.htm", {"C.TXT", "a.txt", "b.htm"}},
    };
    for (const Case& c : cases) {
        Options o;
        o.files = c.masks;
        EXPECT_EQ(Collect(o), c.found) << UTF8Encode(c.masks);
    }
}

TEST_F(FolderTree, HiddenSystemAndMacFilesAreLeftOutUnlessAccepted) {
    File("notes.txt");
    File("._notes.txt");
    File(".hidden.txt");
    // A named pipe stands in the tree as a system file that the mask "*.txt" matches.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.txt").c_str(), 0600), 0);
    struct Case {
        const char* what;
        bool hidden, system, macos;
        Names found;
    };
    const Case cases[] = {
        {"defaults", false, false, false, {"notes.txt"}},
        {"hidden", true, false, false, {"._notes.txt", ".hidden.txt", "notes.txt"}},
        {"hidden but not mac", true, false, true, {".hidden.txt", "notes.txt"}},
        {"system", false, true, false, {"notes.txt", "pipe.txt"}},
    };
    for (const Case& c : cases) {
        Options o;
        o.hidden_files = c.hidden;
        o.system_files = c.system;
        o.macos = c.macos;
        EXPECT_EQ(Collect(o), c.found) << c.what;
    }
}

// ".bak" and "*.DOC" both exclude, ignoring case; "e.zip2" is kept because its extension is not an
// archive's.
TEST_F(FolderTree, ExcludedExtensionsAndArchivesAmongTheFiles) {
    for (const char* f : {"a.txt", "b.bak", "c.doc", "d.ZIP", "e.zip2"}) File(f);
    Options o;
    o.files = u"*";
    o.excluded_extensions = u".bak;*.DOC";
    EXPECT_EQ(Collect(o), (Names{"a.txt", "e.zip2"}));
    o.zips_like_files = true;
    EXPECT_EQ(Collect(o), (Names{"a.txt", "d.ZIP", "e.zip2"}));
}

TEST_F(FolderTree, TheRecordOfAFile) {
    File("a.txt", "12345");
    File("big.txt");
    // 3 << 30 is 3221225472 bytes, past the 2147483647 a signed 32-bit Size holds.
    fs::resize_file(dir_ / "big.txt", (uint64_t{3} << 30));  // sparse: no disk space taken
    // Both access and modification times are set to one fixed instant so the record's date can be
    // predicted.
    const time_t when = 1700000000;
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / "a.txt").c_str(), times, 0), 0);
    ::chmod((dir_ / "a.txt").c_str(), 0444);

    TMySearchRecList list;
    Walker(Options{})->HandleAllFilesIn(Root(), &list);
    ASSERT_EQ(list.Count(), 2);
    const TMySearchRec a = list.GetAMySearchRec(0);
    std::tm tm{};
    localtime_r(&when, &tm);
    // The expected value is built from local time, as the walker's date is; EncodeDate gives whole
    // days and EncodeTime the day fraction, and the 1e-6 day tolerance is under a tenth of a
    // second.
    const TDateTime expected =
        EncodeDate(static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                   static_cast<uint16_t>(tm.tm_mday)) +
        EncodeTime(static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
                   static_cast<uint16_t>(tm.tm_sec), 0);
    EXPECT_NEAR(a.DateTime, expected, 1e-6);
    EXPECT_EQ(a.Size, 5);
    // Read-only comes from the chmod 0444 above; the archive flag is set as well.
    EXPECT_EQ(a.Attr, kFileAttrArchive | kFileAttrReadOnly);
    EXPECT_EQ(a.Number_Within_Zip, 0);
    EXPECT_EQ(a.ShortName, u"a.txt");
    // 3 GiB does not fit the 32-bit field: the largest value it holds.
    EXPECT_EQ(list.GetAMySearchRec(1).Size, 2147483647);
}

TEST_F(FolderTree, TheAcceptanceEventAndANullList) {
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) File(f);
    Zip("t.zip", {{"in.txt", "z"}});
    Options o;
    o.examine_zips = true;
    auto walker = Walker(o);
    std::vector<std::pair<std::string, bool>> asked;
    // For a plain name find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept; for an archive entry only the text after "\" remains.
    walker->fOnCheckFileAcceptableEvent = [&](const TMySearchRec& r, bool in_zip) {
        asked.emplace_back(UTF8Encode(r.ShortName.substr(r.ShortName.find_last_of(u"/\\") + 1)), in_zip);
        // Only "b.txt" is refused; archive entries carry full composite names and never equal it.
        return r.ShortName != u"b.txt";
    };
    TMySearchRecList list;
    walker->HandleAllFilesIn(Root(), &list);
    // Archive entries come before the plain files of the folder.
    EXPECT_EQ(Found(list), (Names{"t.zip\\in.txt", "a.txt", "c.txt"}));
    const std::vector<std::pair<std::string, bool>> expected = {
        {"in.txt", true}, {"a.txt", false}, {"b.txt", false}, {"c.txt", false}};
    EXPECT_EQ(asked, expected);
    // Without a list the events still fire.
    asked.clear();
    walker->HandleAllFilesIn(Root(), nullptr);
    EXPECT_EQ(asked, expected);
}

// A missing folder, an empty path and a missing folder for the subfolder walk all add nothing,
// throw nothing and leave the folder counter at 0.
TEST_F(FolderTree, AMissingFolderGivesNothing) {
    TMySearchRecList list;
    Options o;
    o.examine_zips = true;
    auto walker = Walker(o);
    walker->HandleAllFilesIn(Root() + u"/missing", &list);
    walker->HandleAllFilesIn(u"", &list);
    walker->ProcessAllSubDirectories(Root() + u"/missing");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(walker->fsubdir_counter, 0);
}

// The hidden ".c.txt" and the unmatched "d.htm" are not listed, so the count in yields matches the
// two listed files.
TEST_F(FolderTree, OneYieldPerFileListed) {
    for (const char* f : {"a.txt", "b.txt", ".c.txt", "d.htm"}) File(f);
    YieldCounter yields;
    TMySearchRecList list;
    Walker(Options{})->HandleAllFilesIn(Root(), &list);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(yields.calls, 2);
}

TEST_F(FolderTree, TheLogTellsWhatWasSearchedFoundAndIgnored) {
    File("a.txt");
    File(".h.txt");
    const fs::path log = dir_ / "debug.log";
    logging_utilities_initialization();
    SetLogFilename(FromPath(log));
    keeping_log = true;
    auto walker = Walker(Options{});
    walker->HandleAllFilesIn(Root(), nullptr);
    // With the flag cleared the next call returns before searching, so the "searching" line
    // appears once and find equals rfind.
    walker->fProcessing_files = false;
    walker->HandleAllFilesIn(Root(), nullptr);  // stopped: not even a search
    keeping_log = false;
    logging_utilities_finalization();
    std::ifstream in(log, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The log bytes are copied straight into char16_t units, read in the host byte order; an odd
    // last byte is dropped by halving.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    const std::u16string searching = u"searching " + Root() + u" for *.txt";
    EXPECT_NE(text.find(searching), std::u16string::npos);
    EXPECT_EQ(text.find(searching), text.rfind(searching));
    EXPECT_NE(text.find(u"ignoring .h.txt (34)"), std::u16string::npos);  // hidden 2 + archive 32
    EXPECT_NE(text.find(u"\tfound a.txt"), std::u16string::npos);
}

// ===================== archives in a folder =====================

TEST_F(FolderTree, ArchiveEntriesMatchedByMask) {
    // The folder entry "sub/" counts among the entries, which is why "sub/two.txt" is number 3.
    Zip("texts.zip", {{"one.txt", "1"},
                      {"sub/", ""},
                      {"sub/two.txt", "22"},
                      {"three.htm", "333"},
                      {"four.bak.txt", "4"},
                      {"five.TXT", "55555"}});
    Zip("other.ZIP", {{"x.txt", "x"}});
    File("a.txt");
    File("notes.htm");
    Options o;
    o.examine_zips = true;
    o.files = u"*.txt;*.htm";
    o.zip_entries = u"*.txt";
    // "notes.htm" matches the file mask but its extension is excluded; the entry "three.htm" fails
    // the entry mask "*.txt", while "five.TXT" passes because case is ignored.
    o.excluded_extensions = u".htm";
    auto walker = Walker(o);
    std::vector<std::string> started;
    std::vector<std::pair<int32_t, int32_t>> reading;
    std::vector<int32_t> done;
    walker->fOnZipStartReading = [&](const std::u16string& z) { started.push_back(UTF8Encode(z)); };
    walker->fOnZipReading = [&](int32_t i, int32_t n) { reading.emplace_back(i, n); };
    walker->fOnDoneZipReading = [&](int32_t n) { done.push_back(n); };

    TMySearchRecList list;
    walker->HandleAllFilesIn(Root(), &list);
    // Archives first (the names "other.ZIP" and "texts.zip" in code-unit order), then the masks.
    EXPECT_EQ(Found(list), (Names{"other.ZIP\\x.txt", "texts.zip\\one.txt", "texts.zip\\sub/two.txt",
                                  "texts.zip\\four.bak.txt", "texts.zip\\five.TXT", "a.txt"}));
    const TMySearchRec two = list.GetAMySearchRec(2);
    EXPECT_EQ(two.ShortName, Root() + u"/texts.zip\\sub/two.txt");
    EXPECT_EQ(two.Number_Within_Zip, 3);  // one.txt, the folder sub/, then sub/two.txt
    EXPECT_EQ(two.Size, 2);
    EXPECT_GT(two.DateTime, 0);
    EXPECT_EQ(list.GetAMySearchRec(1).Number_Within_Zip, 1);

    EXPECT_EQ(started,
              (std::vector<std::string>{dir_.string() + "/other.ZIP", dir_.string() + "/texts.zip"}));
    // One call for the single entry of other.ZIP and six for texts.zip, folder entry included; the
    // last is (5, 6), a zero-based index over the archive's entry count.
    EXPECT_EQ(reading.size(), 1u + 6u);
    EXPECT_EQ(reading.back(), (std::pair<int32_t, int32_t>{5, 6}));
    // One call per archive, with the numbers 1 then 2 in the order the archives were read.
    EXPECT_EQ(done, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(walker->fzips_examined, 2);
    // One entry from other.ZIP plus four listed from texts.zip give 5; the folder entry and
    // "three.htm" are not counted.
    EXPECT_EQ(walker->ftotal_files_in_zips, 5);
}

// Only archives whose names fit the start of the first mask, here "ab", are opened, so xyz.zip is
// never read.
TEST_F(FolderTree, TheZipPatternFollowsTheFirstMask) {
    Zip("abc.zip", {{"in.txt", "1"}});
    Zip("xyz.zip", {{"in.txt", "1"}});
    Options o;
    o.examine_zips = true;
    o.files = u"ab*.txt";
    EXPECT_EQ(Collect(o), (Names{"abc.zip\\in.txt"}));
}

// The damaged archive raises fOnZipProblem once with the walker as sender, is not counted as
// examined, and the walk goes on to good.zip and a.txt.
TEST_F(FolderTree, ADamagedArchiveIsReportedAndPassedOver) {
    File("bad.zip", "this is not an archive");
    Zip("good.zip", {{"in.txt", "1"}});
    File("a.txt");
    Options o;
    o.examine_zips = true;
    auto walker = Walker(o);
    std::vector<TObject*> problems;
    walker->fOnZipProblem = [&](TObject* sender) { problems.push_back(sender); };
    TMySearchRecList list;
    walker->HandleAllFilesIn(Root(), &list);
    EXPECT_EQ(Found(list), (Names{"good.zip\\in.txt", "a.txt"}));
    EXPECT_EQ(problems, (std::vector<TObject*>{walker.get()}));
    EXPECT_EQ(walker->fzips_examined, 1);
}

TEST_F(FolderTree, ClearingTheFlagStopsTheWalk) {
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) File(f);
    Zip("t.zip", {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}});
    struct Case {
        const char* what;
        int stop_after;  // acceptance answers before the flag is cleared
        Names found;
    };
    // Archive entries are asked first, so the second answer stops after "2.txt" and the fourth
    // after "a.txt"; the record accepted when the flag is cleared is still listed.
    const Case cases[] = {
        {"inside an archive", 2, {"t.zip\\1.txt", "t.zip\\2.txt"}},
        {"among the files", 4, {"t.zip\\1.txt", "t.zip\\2.txt", "t.zip\\3.txt", "a.txt"}},
    };
    for (const Case& c : cases) {
        Options o;
        o.examine_zips = true;
        auto walker = Walker(o);
        int answers = 0;
        walker->fOnCheckFileAcceptableEvent = [&](const TMySearchRec&, bool) {
            if (++answers == c.stop_after) walker->fProcessing_files = false;
            return true;
        };
        TMySearchRecList list;
        walker->HandleAllFilesIn(Root(), &list);
        EXPECT_EQ(Found(list), c.found) << c.what;
        // A stopped walker does nothing until the flag is set again.
        walker->HandleAllFilesIn(Root(), &list);
        EXPECT_EQ(Found(list), c.found) << c.what;
    }
}

// ===================== the folder tree =====================

TEST_F(FolderTree, SubfoldersAreReportedBeforeTheirOwnAndExcludedOnesAreSkipped) {
    // Writing the files creates the folders; ".git" and "sub1/.cache" are hidden and never
    // reported under the default options.
    for (const char* f : {"r.txt", "2019a/x.txt", "sub1/x.txt", "sub1/temp/y.txt", "sub1/deeper/z.txt",
                          "sub1/deeper/more/w.txt", "temp/w.txt", ".git/g.txt", "sub1/.cache/c.txt"})
        File(f);
    struct Case {
        const char* what;
        std::u16string folders, excluded;
        Names reported;
    };
    // Folders come depth first in code-unit order, each before its own subfolders. An excluded
    // name like "temp" hits that name at any depth, and an excluded folder's subtree goes with it,
    // as "sub1/deeper/more" shows. Each folder mask is walked in turn at every level, so "s*;2*"
    // reports "sub1" first and none of its children.
    const Case cases[] = {
        {"all", u"*", u"", {"2019a", "sub1", "sub1/deeper", "sub1/deeper/more", "sub1/temp", "temp"}},
        {"temp at any depth", u"*", u"temp", {"2019a", "sub1", "sub1/deeper", "sub1/deeper/more"}},
        {"a marked mask", u"*", u"*/deeper", {"2019a", "sub1", "sub1/temp", "temp"}},
        {"a named mask", u"2019*", u"", {"2019a"}},
        {"each mask walks on its own", u"s*;2*", u"temp", {"sub1", "2019a"}},
    };
    for (const Case& c : cases) {
        Options o;
        o.folders = c.folders;
        o.excluded_folders = c.excluded;
        auto walker = Walker(o);
        Names reported;
        walker->fOnFoundDir = [&](const std::u16string& d) {
            ASSERT_TRUE(d.starts_with(Root() + u"/"));
            reported.push_back(UTF8Encode(d.substr(Root().size() + 1)));
        };
        walker->ProcessAllSubDirectories(Root());
        EXPECT_EQ(reported, c.reported) << c.what;
        // The counter equals the number of folders reported.
        EXPECT_EQ(walker->fsubdir_counter, static_cast<int32_t>(c.reported.size())) << c.what;
    }
}

// A mask with no delimiter gets "*\" put in front so it matches that name at any depth; masks
// already holding "\" or "/" are kept as given.
TEST_F(FolderTree, ExcludedFolderMasksGetTheirPathMark) {
    Options o;
    o.excluded_folders = u"temp;*\\old;*/x";
    EXPECT_EQ(NamesOf(Walker(o)->fDirExcludeMasks), (Names{"*\\temp", "*\\old", "*/x"}));
}

// "up" leads back to the root and "link_to_b" to a folder already walked, so each real folder is
// reported once and the walk ends.
TEST_F(FolderTree, ASymbolicLinkLoopIsWalkedOnce) {
    File("a/b/x.txt");
    fs::create_directory_symlink(dir_, dir_ / "a" / "b" / "up");
    fs::create_directory_symlink(dir_ / "a" / "b", dir_ / "link_to_b");
    auto walker = Walker(Options{});
    Names reported;
    walker->fOnFoundDir = [&](const std::u16string& d) {
        reported.push_back(UTF8Encode(d.substr(Root().size() + 1)));
    };
    walker->ProcessAllSubDirectories(Root());
    EXPECT_EQ(reported, (Names{"a", "a/b"}));
}

// A name that is not UTF-8, a pipe, a socket and a link loop that the mask
// matches are each reported with why, and never listed as texts.
TEST_F(FolderTree, MatchingNamesThatCannotBeTextsAreReportedWithWhy) {
    File("a.txt");
    File("bad\xff.txt");
    ASSERT_EQ(::mkfifo((dir_ / "pipe.txt").c_str(), 0600), 0);
    // A link to itself makes a loop, and the next one points to a name that does not exist.
    fs::create_symlink("loop.txt", dir_ / "loop.txt");
    fs::create_symlink("none", dir_ / "dangling.txt");
    using Skips = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        bool system;
        Names found;
        Skips skipped;
    };
    // The name that is not UTF-8 is reported with its bad byte replaced by U+FFFD, whose UTF-8 is
    // EF BF BD.
    const Case cases[] = {
        {"defaults", false, {"a.txt"},
         {{"bad\xef\xbf\xbd.txt", "a file name that is not UTF-8"}, {"dangling.txt", "a link to nothing"},
          {"loop.txt", "a link loop"}, {"pipe.txt", "a named pipe"}}},
        {"system files accepted", true, {"a.txt", "pipe.txt"},
         {{"bad\xef\xbf\xbd.txt", "a file name that is not UTF-8"}, {"dangling.txt", "a link to nothing"},
          {"loop.txt", "a link loop"}}},
    };
    for (const Case& c : cases) {
        Options o;
        o.system_files = c.system;
        auto walker = Walker(o);
        Skips skipped;
        walker->fOnSkipped = [&](const std::u16string& path, const std::u16string& why) {
            ASSERT_TRUE(path.starts_with(Root() + u"/"));
            skipped.push_back({UTF8Encode(path.substr(Root().size() + 1)), UTF8Encode(why)});
        };
        TMySearchRecList list;
        walker->HandleAllFilesIn(Root(), &list);
        EXPECT_EQ(Found(list), c.found) << c.what;
        // Sorted because only the set of skipped entries is checked, not their order.
        std::sort(skipped.begin(), skipped.end());
        EXPECT_EQ(skipped, c.skipped) << c.what;
    }
}

// A link to a folder above the start folder is not walked and is reported;
// no text beside the start folder is taken. A link back to the start folder
// leaves nothing out: it is passed over as a folder reached twice inside the
// tree is, without a word.
TEST_F(FolderTree, ALinkToAFolderHoldingTheStartIsNotFollowedAndIsReported) {
    File("tree/a/x.txt");
    File("tree/a/b/y.txt");
    File("beside/z.txt");
    fs::create_directory_symlink(dir_, dir_ / "tree" / "a" / "b" / "up");
    // From tree/a, ".." is the start folder itself, and "self" below is "." in it; both are passed
    // over in silence.
    fs::create_directory_symlink("..", dir_ / "tree" / "a" / "start");
    fs::create_directory_symlink(".", dir_ / "tree" / "self");
    fs::create_directory_symlink(dir_ / "tree", dir_ / "tree" / "a" / "b" / "start_by_full_name");
    fs::create_directory_symlink(dir_ / "tree" / "a" / "b", dir_ / "tree" / "z_link_to_b");
    // A folder whose name is not UTF-8 is reported as skipped rather than walked.
    fs::create_directory(dir_ / "tree" / "odd\xfe");
    const std::u16string start = Root() + u"/tree";
    auto walker = Walker(Options{});
    Names reported, skipped;
    walker->fOnFoundDir = [&](const std::u16string& d) { reported.push_back(UTF8Encode(d.substr(start.size() + 1))); };
    walker->fOnSkipped = [&](const std::u16string& path, const std::u16string& why) {
        skipped.push_back(UTF8Encode(path.substr(start.size() + 1) + u" (" + why + u")"));
    };
    walker->ProcessAllSubDirectories(start);
    EXPECT_EQ(reported, (Names{"a", "a/b"}));
    EXPECT_EQ(skipped,
              (Names{"a/b/up (a link to a folder that holds it)", "odd\xef\xbf\xbd (a folder name that is not UTF-8)"}));
}

// Clearing the flag in the first folder event ends the walk, so neither "a/b" nor "c" is reported.
TEST_F(FolderTree, StoppingFromTheFolderEvent) {
    for (const char* f : {"a/1.txt", "a/b/2.txt", "c/3.txt"}) File(f);
    auto walker = Walker(Options{});
    Names reported;
    walker->fOnFoundDir = [&](const std::u16string& d) {
        reported.push_back(UTF8Encode(d.substr(Root().size() + 1)));
        walker->fProcessing_files = false;
    };
    walker->ProcessAllSubDirectories(Root());
    EXPECT_EQ(reported, (Names{"a"}));
}

TEST_F(FolderTree, WalkingWithAndWithoutSubfolders) {
    for (const char* f : {"r.txt", "a/1.txt", "a/b/2.txt", "a/b/skip.htm", "temp/3.txt", ".hid/4.txt"})
        File(f);
    Zip("a/b/t.zip", {{"5.txt", "5"}});
    Options o;
    o.examine_zips = true;
    o.excluded_folders = u"temp";
    auto walker = Walker(o);

    // FillList on the root holder lists only the root's own matching files, so "r.txt" alone.
    TFolderful top(Root());
    top.FillList(*walker);
    Names top_only;
    for (int32_t i = 0; i < top.fGetTotalFiles(); ++i) top_only.push_back(UTF8Encode(top.fGetAShortName(i)));
    EXPECT_EQ(top_only, (Names{"r.txt"}));

    std::vector<std::unique_ptr<TFolderful>> folders;
    // Each reported folder gets its own holder; ".hid" is hidden and "temp" excluded, so neither
    // gets one.
    walker->fOnFoundDir = [&](const std::u16string& d) {
        folders.push_back(std::make_unique<TFolderful>(d));
    };
    walker->ProcessAllSubDirectories(Root());
    Names all;
    for (auto& f : folders) {
        f->FillList(*walker);
        for (int32_t i = 0; i < f->fGetTotalFiles(); ++i) {
            const std::u16string full = f->fGetAFullname(i);
            all.push_back(UTF8Encode(full.substr(Root().size() + 1)));
        }
    }
    // Within "a/b" the archive entry precedes "2.txt", and "skip.htm" fails the mask.
    EXPECT_EQ(all, (Names{"a/1.txt", "a/b/t.zip\\5.txt", "a/b/2.txt"}));
}

// ===================== the list of found files =====================

TEST(SearchRecList, StreamLayoutAndRoundTrip) {
    // The stream holds a 32-bit count, then per record an 8-byte date, size, attributes and
    // Number_Within_Zip as four bytes each, then the name length in code units and the UTF-16LE
    // name; the empty record is 20 zero bytes and a zero length.
    TMySearchRecList list;
    TMySearchRec r = Rec(u"ab", 7, 45000.5, 0x20);
    r.Number_Within_Zip = 2;
    list.AddRec(r);
    list.AddRec(Rec(u""));
    TMemoryStream m;
    ASSERT_TRUE(list.SaveToStream(m));
    Bytes date(8);
    const double d = 45000.5;
    // The date's bytes are taken in host order, as the stream writes the double.
    std::memcpy(date.data(), &d, 8);
    EXPECT_EQ(BytesOf(m), Concat({Le32(2), date, Le32(7), Le32(0x20), Bytes{2, 0, 0, 0}, Le32(2),
                                  Bytes{'a', 0, 'b', 0}, Bytes(20, 0), Le32(0)}));

    // Reading appends.
    TMySearchRecList back;
    // The "first" record stays and two are added after it, giving 3.
    back.AddRec(Rec(u"first"));
    m.SetPosition(0);
    ASSERT_TRUE(back.ReadFromStream(m));
    ASSERT_EQ(back.Count(), 3);
    const TMySearchRec got = back.GetAMySearchRec(1);
    EXPECT_EQ(got.ShortName, u"ab");
    EXPECT_EQ(got.DateTime, 45000.5);
    EXPECT_EQ(got.Size, 7);
    EXPECT_EQ(got.Attr, 0x20);
    EXPECT_EQ(got.Number_Within_Zip, 2);
}

TEST(SearchRecList, BadStreamsAddNothing) {
    // A one-record body: 20 zero header bytes, a name length of 1 and the name "a".
    const Bytes record = Concat({Bytes(20, 0), Le32(1), Bytes{'a', 0}});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"negative count", Le32(-1)},
        {"count beyond the bytes", Concat({Le32(1000000), record})},
        {"truncated record", Concat({Le32(2), record, Bytes(12, 0)})},
        {"truncated name", Concat({Le32(1), Bytes(20, 0), Le32(5), Bytes{'a', 0}})},
        {"negative name count", Concat({Le32(1), Bytes(20, 0), Le32(-3)})},
        {"truncated count", Bytes{1, 0}},
    };
    // Each bad stream must throw and leave the one "kept" record, so a read adds nothing unless it
    // all succeeds.
    for (const Case& c : cases) {
        TMySearchRecList list;
        list.AddRec(Rec(u"kept"));
        TMemoryStream m;
        Fill(m, c.bytes);
        EXPECT_THROW(list.ReadFromStream(m), EReadError) << c.what;
        EXPECT_EQ(list.Count(), 1) << c.what;
    }
}

TEST(SearchRecList, SortsByEachKind) {
    const TMySearchRec recs[] = {
        Rec(u"b.TXT", 30, 45002, 0x21),
        Rec(u"a.htm", 10, 45003, 0x20),
        Rec(u"C.doc", 20, 45001, 0x22),
        Rec(u"d", 5, 45000, 0x23),
    };
    struct Case {
        TMySearchRecSort kind;
        Names order;
    };
    // Name order ignores case ("C.doc" between "b" and "d"); dates run newest first; size and
    // attributes ascend; by extension a missing one comes first and case is ignored; sr_sort_none
    // keeps the order added.
    const Case cases[] = {
        {sr_sort_by_name, {"a.htm", "b.TXT", "C.doc", "d"}},
        {sr_sort_by_date, {"a.htm", "b.TXT", "C.doc", "d"}},
        {sr_sort_by_size, {"d", "a.htm", "C.doc", "b.TXT"}},
        {sr_sort_by_attr, {"a.htm", "b.TXT", "C.doc", "d"}},
        {sr_sort_by_extension, {"d", "C.doc", "a.htm", "b.TXT"}},
        {sr_sort_none, {"b.TXT", "a.htm", "C.doc", "d"}},
    };
    for (const Case& c : cases) {
        TMySearchRecList list;
        for (const TMySearchRec& r : recs) list.AddRec(r);
        list.SetSort(c.kind);
        EXPECT_EQ(list.SortKind(), c.kind);
        Names order;
        for (int32_t i = 0; i < list.Count(); ++i)
            order.push_back(UTF8Encode(list.GetAMySearchRec(i).ShortName));
        EXPECT_EQ(order, c.order) << static_cast<int>(c.kind);
        // Every record is found again, and one that is not there is not.
        for (const TMySearchRec& r : recs) EXPECT_NE(list.Find(r), -1) << static_cast<int>(c.kind);
        for (const TMySearchRec& r : recs)
            EXPECT_EQ(list.GetAMySearchRec(list.IndexOF(r)).ShortName, r.ShortName);
        EXPECT_EQ(list.Find(Rec(u"a.htm", 11, 45003, 0x20)), -1) << static_cast<int>(c.kind);
    }
}

TEST(SearchRecList, FindWithEqualKeysAndAfterChanges) {
    TMySearchRecList list;
    // Three records of one size, and two of one name in other cases.
    for (const TMySearchRec& r :
         {Rec(u"x", 5, 1), Rec(u"y", 5, 2), Rec(u"z", 5, 3), Rec(u"N", 9, 4), Rec(u"n", 9, 5)})
        list.AddRec(r);
    list.SetSort(sr_sort_by_size);
    for (const char16_t* name : {u"x", u"y", u"z"}) {
        // name[0] - u'w' gives 1, 2 and 3 for "x", "y" and "z", the dates they were added with, so
        // each search names one exact record among equal sizes.
        const int32_t i = list.Find(Rec(name, 5, name[0] - u'w'));
        ASSERT_NE(i, -1) << UTF8Encode(name);
        EXPECT_EQ(list.GetAMySearchRec(i).ShortName, name);
    }
    list.SetSort(sr_sort_by_name);
    EXPECT_EQ(list.GetAMySearchRec(list.Find(Rec(u"n", 9, 5))).ShortName,
              u"n");  // names are case-sensitive here
    EXPECT_EQ(list.GetAMySearchRec(list.Find(Rec(u"N", 9, 4))).ShortName, u"N");
    // "X" is not found although "x" is there: finding compares case, unlike the name order.
    EXPECT_EQ(list.Find(Rec(u"X", 5, 1)), -1);
    // An added record leaves the list unsorted, and still found.
    list.AddRec(Rec(u"a", 1, 0));
    // Adding a record drops the sort, and the new record is at the end, index 5.
    EXPECT_EQ(list.SortKind(), sr_sort_none);
    EXPECT_EQ(list.Find(Rec(u"a", 1, 0)), 5);
    // Indexes outside the list give an empty record rather than throwing.
    EXPECT_EQ(list.GetAMySearchRec(99).ShortName, u"");
    EXPECT_EQ(list.GetAMySearchRec(-1).Size, 0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// ===================== one folder's holder =====================

TEST_F(FolderTree, FolderfulStreamFileAndBadInput) {
    TFolderful f(Root());
    // The folder name is kept with a trailing "/".
    EXPECT_EQ(f.fGetDirName(), Root() + u"/");
    f.fThisList->AddRec(Rec(u"b.txt", 2, 45000));
    f.fThisList->AddRec(Rec(u"a.txt", 1, 45001));
    f.fstarts = 3;
    f.fends = 4;
    f.fdirnum = 5;
    f.fSetSort(sr_sort_by_name);

    TMemoryStream m;
    ASSERT_TRUE(f.SaveToStream(m));
    Bytes name;
    for (char16_t c : f.fDirname)
        name.insert(name.end(), {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)});
    // The holder's head is one sort-kind byte, then starts, ends and dirnum as 32-bit values, the
    // name length in code units, the UTF-16LE name and the record count; the records follow.
    const Bytes head = Concat({Bytes{sr_sort_by_name}, Le32(3), Le32(4), Le32(5),
                               Le32(static_cast<int32_t>(f.fDirname.size())), name, Le32(2)});
    const Bytes all = BytesOf(m);
    ASSERT_GT(all.size(), head.size());
    EXPECT_EQ(Bytes(all.begin(), all.begin() + static_cast<ptrdiff_t>(head.size())), head);

    const std::u16string file = Root() + u"/folder.dat";
    ASSERT_TRUE(f.SaveToFile(file));
    // Reading replaces the whole holder: its folder name, fields and list, so the "old" record is
    // gone and two remain.
    TFolderful g(u"/elsewhere");
    g.fThisList->AddRec(Rec(u"old"));
    ASSERT_TRUE(g.ReadFromFile(file));
    EXPECT_EQ(g.fSort, sr_sort_by_name);
    EXPECT_EQ(g.fstarts, 3);
    EXPECT_EQ(g.fends, 4);
    EXPECT_EQ(g.fdirnum, 5);
    EXPECT_EQ(g.fDirname, f.fDirname);
    EXPECT_EQ(g.fGetTotalFiles(), 2);
    EXPECT_EQ(g.fGetAShortName(0), u"a.txt");

    // Bad input leaves the holder as it was.
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes bad_sort = all;
    // 6 lies outside the sort kinds, so the first byte alone makes the stream bad.
    bad_sort[0] = 6;
    const Case cases[] = {
        {"sort kind out of range", bad_sort},
        {"truncated list", Bytes(all.begin(), all.end() - 3)},
        {"truncated head", Bytes(all.begin(), all.begin() + 7)},
    };
    // Each bad stream must throw and leave g's record count and dirnum as they were.
    for (const Case& c : cases) {
        Fill(m, c.bytes);
        EXPECT_THROW(g.ReadFromStream(m), EReadError) << c.what;
        EXPECT_EQ(g.fGetTotalFiles(), 2) << c.what;
        EXPECT_EQ(g.fdirnum, 5) << c.what;
    }
}

TEST_F(FolderTree, FolderfulAccessors) {
    // The trailing "/" given here is not doubled when full names are built.
    TFolderful f(Root() + u"/");
    f.fThisList->AddRec(Rec(u"a.txt", 12, 45000.25));
    TMySearchRec entry = Rec(Root() + u"/t.zip\\in.txt", 3, 45000);
    entry.Number_Within_Zip = 1;
    f.fThisList->AddRec(entry);

    EXPECT_EQ(f.fGetAFullname(0), Root() + u"/a.txt");
    EXPECT_EQ(f.fGetAFullname(1), Root() + u"/t.zip\\in.txt");  // already the full name
    EXPECT_FALSE(f.fGetIsZipfile(0));
    // Only the record with Number_Within_Zip set counts as coming from an archive.
    EXPECT_TRUE(f.fGetIsZipfile(1));
    EXPECT_EQ(f.GetAFileSize(0), 12);
    const TMySimpleSearchRec simple = f.fGetASimpleSearchRec(0);
    EXPECT_EQ(simple.ShortName, u"a.txt");
    EXPECT_EQ(simple.Size, 12);
    EXPECT_EQ(simple.DateTime, 45000.25);
    EXPECT_EQ(simple.folder_number, 0);

    // -1 and 2 both fall outside the two records: empty names and records, size -1 and false.
    for (int32_t bad : {-1, 2}) {
        EXPECT_EQ(f.fGetAShortName(bad), u"");
        EXPECT_EQ(f.fGetAFullname(bad), u"");
        EXPECT_EQ(f.fGetASearchRec(bad).Size, 0);
        EXPECT_EQ(f.fGetASimpleSearchRec(bad).ShortName, u"");
        EXPECT_EQ(f.GetAFileSize(bad), -1);
        EXPECT_FALSE(f.fGetIsZipfile(bad));
    }

    EXPECT_EQ(f.fGetTotalFiles(), 2);
    // With the flag cleared the holder reports no files and empty although its records remain;
    // Clear then empties it for real.
    f.fProcessing_files = false;
    EXPECT_EQ(f.fGetTotalFiles(), 0);
    EXPECT_TRUE(f.fEmpty());
    f.fProcessing_files = true;
    f.Clear();
    EXPECT_EQ(f.fGetTotalFiles(), 0);
    EXPECT_EQ(f.GetAFileSize(0), -1);
}

TEST_F(FolderTree, RenamingAFileNeverReplacesAnother) {
    File("a.txt", "A");
    File("taken.txt", "T");
    TFolderful f(Root());
    auto walker = Walker(Options{});
    f.FillList(*walker);
    ASSERT_EQ(f.fGetAShortName(0), u"a.txt");

    // Gives the exception message when the rename throws, otherwise "renamed".
    const auto message_of = [&](const std::u16string& to) -> std::u16string {
        try {
            f.fSetAFullName(0, to);
        } catch (const Exception& e) {
            return e.Message();
        }
        return u"renamed";
    };
    // Renaming onto an existing file fails and leaves its content "T".
    EXPECT_EQ(message_of(Root() + u"/taken.txt"), u"cannot rename " + Root() + u"/a.txt");
    EXPECT_EQ(ReadFileBytesOrEmpty(dir_ / "taken.txt"), "T");
    EXPECT_EQ(message_of(Root() + u"/no/such/folder/b.txt"), u"cannot rename " + Root() + u"/a.txt");
    EXPECT_EQ(f.fGetAShortName(0), u"a.txt");

    // A successful rename moves the file on disk and updates the record's short name.
    EXPECT_EQ(message_of(Root() + u"/b.txt"), u"renamed");
    EXPECT_EQ(f.fGetAShortName(0), u"b.txt");
    EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "b.txt"));
    // The old file is gone now.
    f.fThisList->AddRec(Rec(u"gone.txt"));
    // The record names a file that is not on disk, so the rename throws.
    EXPECT_THROW(f.fSetAFullName(2, Root() + u"/c.txt"), Exception);
    // Index 7 is past the three records, so the call does nothing and does not throw.
    f.fSetAFullName(7, Root() + u"/c.txt");  // no such index: nothing
}
