/*
 * Tests reading an archive's entry count and stored comment through ZipArchiveSummary, and how
 * IsABatchZipFileForListType uses that summary once InstallZipArchiveSummary has been called. Each
 * test gets its own temporary folder, named after the test and the process id, so reruns and
 * parallel runs never share files. Batch builds archives whose entries are results files, each
 * starting with the head DiskSignatureISOKForToolAndList writes, and gives the archive a comment.
 * Write makes damaged or non-archive files from raw bytes. TearDown uninstalls the summary layer,
 * so no later test starts with it installed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/records/list_types.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/zip_archive_summary.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

class ZipSummaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("cv_zip_summary_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // Removing before creating empties a folder left by an earlier run with the same test name
        // and process id.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Uninstalling here keeps an install from one test out of the next, where
        // IsABatchZipFileForListType is expected to fail before InstallZipArchiveSummary runs.
        UninstallZipArchiveSummary();
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Only converts the path, without checking that the file exists, so it can also name files
    // that are never written, such as missing.zip.
    std::u16string NameOf(const std::string& name) const { return FromPath(dir_ / name); }
    std::u16string Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before NameOf hands its name to the code under test.
        std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return NameOf(name);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A results file as a tool saves it: the 57-byte head of its list kind, then a body.
    static std::string ResultsFile(tool_type tool, list_type kind, const std::string& body) {
        TMemoryStream m;
        TCheckSignature head;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(DiskSignatureISOKForToolAndList(head, tool, kind, m, writing));
        m.WriteBuffer(body.data(), static_cast<int64_t>(body.size()));
        // Copies the whole stream, head first and then the body, into one byte string.
        return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    }

    // A batch of saved lists: one results file per text, the comment naming
    // the list kind by its default extension.
    std::u16string Batch(const std::string& name, tool_type tool, list_type kind, int files,
                         const std::u16string& comment) const {
        TZipArchive z(NameOf(name), zmCreate);
        for (int i = 1; i <= files; ++i) {
            const std::string file = ResultsFile(tool, kind, "results of text " + std::to_string(i));
            z.AddFromMemory(u"text" + AsciiToString(std::to_string(i)) + DefaultExtFromListType(kind),
                            file.data(), static_cast<int64_t>(file.size()), 44000.5);
        }
        // The comment is set before Close; NameOf then names the archive as it was finished on
        // disk.
        z.SetComment(comment);
        z.Close();
        return NameOf(name);
    }

    fs::path dir_;
};

}  // namespace

TEST_F(ZipSummaryTest, ReadsCountAndRawComment) {
    const std::u16string batch = Batch("b.zip", tt_wordlist, lt_word_list, 3, u"Corv Batch file .lst");
    // One entry and a non-ASCII comment, so the comment's stored UTF-8 bytes can be compared
    // below.
    const std::u16string accented = Batch("e.zip", tt_wordlist, lt_word_list, 1, u"Corv Batch file \u00e9");
    TZipArchiveSummary s;
    ASSERT_TRUE(ZipArchiveSummary(batch, s));
    EXPECT_EQ(s.entry_count, 3);
    EXPECT_EQ(s.comment, "Corv Batch file .lst");
    ASSERT_TRUE(ZipArchiveSummary(accented, s));
    EXPECT_EQ(s.comment, "Corv Batch file \xc3\xa9");  // the stored bytes, not decoded

    // Cutting 30 bytes reaches into the zip end record at the end of the file: 22 fixed bytes plus
    // the 20-byte comment make 42, so only 12 of them are left.
    const std::string whole = Read("b.zip");
    for (const std::u16string& bad : {NameOf("missing.zip"), Write("cut.zip", whole.substr(0, whole.size() - 30)),
                                      Write("text.zip", "plain text, not an archive at all")}) {
        // Seeded with 7 and "kept", so each failing case shows that a false result leaves both
        // fields as they were.
        TZipArchiveSummary untouched{7, "kept"};
        EXPECT_FALSE(ZipArchiveSummary(bad, untouched)) << UTF8Encode(bad);
        EXPECT_EQ(untouched.entry_count, 7);
        EXPECT_EQ(untouched.comment, "kept");
    }
}

TEST_F(ZipSummaryTest, BatchArchivesAreRecognised) {
    const std::u16string words = Batch("words.zip", tt_wordlist, lt_word_list, 3, u"Corv Batch file .lst");
    const std::u16string dadez = Batch("dadez.zip", tt_kwicker, lt_dadezidance_list, 2, u"Corv Batch file .cnc");
    // An unknown extension still counts as a batch, but the record gets lt_none_in_use and 0
    // entries.
    const std::u16string strange = Batch("strange.zip", tt_wordlist, lt_word_list, 2, u"Corv Batch file .xyz");
    // An archive with no comment is not a batch.
    const std::u16string plain = Batch("plain.zip", tt_wordlist, lt_word_list, 2, u"");
    // A batch comment alone is not enough: an archive with zero entries is refused.
    const std::u16string empty_batch = Batch("none.zip", tt_wordlist, lt_word_list, 0, u"Corv Batch file .lst");
    const std::string whole = Read("words.zip");
    const std::u16string cut = Write("cut.zip", whole.substr(0, whole.size() - 30));
    // The batch words appear in the file's text, but the file is not an archive, so it must not
    // count.
    const std::u16string text = Write("text.zip", "Corv Batch file .lst, but only as text");

    struct Case {
        std::u16string file;
        bool batch;
        list_type kind;
        int32_t number;
    };
    const Case cases[] = {
        {words, true, lt_word_list, 3},
        {dadez, true, lt_dadezidance_list, 2},
        {strange, true, lt_none_in_use, 0},
        {plain, false, lt_none_in_use, 0},
        {empty_batch, false, lt_none_in_use, 0},
        {cut, false, lt_none_in_use, 0},
        {text, false, lt_none_in_use, 0},
        {NameOf("missing.zip"), false, lt_none_in_use, 0},
    };
    TCVStored_File_rec before;
    before.filename = words;
    // Even a valid batch archive is refused while no summary layer is installed.
    EXPECT_FALSE(IsABatchZipFileForListType(before));  // no archive layer yet

    InstallZipArchiveSummary();
    for (const Case& c : cases) {
        TCVStored_File_rec rec;
        rec.filename = c.file;
        // Both fields are seeded with values no case expects, so every case shows they are
        // overwritten, failures included, which set lt_none_in_use and 0.
        rec.ListType = lt_sorting;
        rec.Number_within_Zipfile = -5;
        EXPECT_EQ(IsABatchZipFileForListType(rec), c.batch) << UTF8Encode(c.file);
        EXPECT_EQ(rec.ListType, c.kind) << UTF8Encode(c.file);
        EXPECT_EQ(rec.Number_within_Zipfile, c.number) << UTF8Encode(c.file);
    }
}
