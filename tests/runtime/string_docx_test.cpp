/*
 * Checks extraction of plain text from word-processing archives. DOCXMainPartText scans the XML of
 * a document part, and DOCXFileText reads the text of an archive's main part. Document and Para
 * wrap markup in a minimal document, so each case lists only its body. The DocxFiles fixture
 * writes real archives into a temporary folder with TZipArchive, so the names and order of entries
 * can be chosen to test which part is read. The oversize test changes the shared limit
 * max_zip_text_entry_bytes and then restores it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/zip_utils.h"
#include "runtime/strings/my_string_functions.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using cv::testing_support::TempFolderTest;
using cv::testing_support::WriteFileBytes;

namespace {

std::string Show(std::u16string_view s) { return UTF8Encode(s); }

// A main document part around the given paragraphs.
std::string Document(const std::string& body) {
    // The mc namespace is declared so that the alternate-content cases parse as written, and the
    // empty sectPr after the body adds no text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
           "<w:body>" + body + "<w:sectPr/></w:body></w:document>";
}

// The text is inserted unescaped, so cases pass entities and UTF-8 bytes exactly as they should
// appear in the XML.
std::string Para(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

TEST(DocxText, MainPartScan) {
    struct Case {
        std::string name;
        std::string body;
        std::u16string expected;
    };
    // Each closed paragraph that is not self-closing ends with CRLF, with its w:t texts joined.
    // Inside alternate content only the Fallback is read, but a block with no Fallback keeps its
    // Choice. Unclosed paragraphs give no line.
    const std::vector<Case> cases = {
        {"runs joined, empty paragraph left out",
         "<w:p w:rsidR=\"1\"><w:pPr><w:pStyle w:val=\"T\"/></w:pPr><w:r><w:t>Hel</w:t></w:r>"
         "<w:proofErr w:type=\"x\"/><w:r><w:t>lo</w:t></w:r></w:p><w:p/>",
         u"Hello\r\n"},
        {"spaces kept", "<w:p><w:r><w:t xml:space=\"preserve\"> a </w:t></w:r></w:p>", u" a \r\n"},
        {"tab not interpreted",
         "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>b</w:t></w:r></w:p>", u"ab\r\n"},
        {"empty run", "<w:p><w:r><w:t xml:space=\"preserve\"/></w:r><w:r><w:t>c</w:t></w:r></w:p>",
         u"c\r\n"},
        {"paragraph without runs", "<w:p><w:pPr/></w:p>" + Para("d"), u"\r\nd\r\n"},
        {"entities as they stand", Para("Tom &amp; Jerry &lt;3"), u"Tom &amp; Jerry &lt;3\r\n"},
        {"table cells",
         "<w:tbl><w:tr><w:tc>" + Para("x") + "</w:tc><w:tc>" + Para("y") + "</w:tc></w:tr></w:tbl>",
         u"x\r\ny\r\n"},
        {"UTF-8 text", Para("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"), u"\u00E9t\u00E9 \u20AC\r\n"},
        {"fallback, not the preferred form",
         "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:t>new</w:t></mc:Choice>"
         "<mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>"
         "<mc:AlternateContent><mc:Choice>" + Para("Y") + "</mc:Choice><mc:Fallback>" + Para("X") +
         "</mc:Fallback></mc:AlternateContent>",
         u"old\r\nX\r\n"},
        {"nested blocks give their text once",
         "<mc:AlternateContent><mc:Choice><mc:AlternateContent><mc:Choice>" + Para("a") +
         "</mc:Choice><mc:Fallback>" + Para("b") + "</mc:Fallback></mc:AlternateContent>"
         "</mc:Choice><mc:Fallback>" + Para("c") + "<mc:AlternateContent><mc:Choice>" + Para("d") +
         "</mc:Choice><mc:Fallback>" + Para("e") + "</mc:Fallback></mc:AlternateContent>"
         "</mc:Fallback></mc:AlternateContent>",
         u"c\r\ne\r\n"},
        {"block without a fallback stays",
         "<mc:AlternateContent><mc:Choice>" + Para("p") + "</mc:Choice></mc:AlternateContent>" +
         "<mc:AlternateContent><mc:Fallback>" + Para("q") + "</mc:Fallback></mc:AlternateContent>",
         u"p\r\nq\r\n"},
        // a fallback found only after the block has closed would be read into
        // the block again and again
        {"fallbacks outside their block",
         "<mc:AlternateContent></mc:AlternateContent><mc:Fallback><mc:AlternateContent>"
         "</mc:AlternateContent>" + Para("f") + "</mc:Fallback>",
         u"f\r\n"},
        {"block never closed", "<mc:AlternateContent>" + Para("g") + "<mc:Fallback>" + Para("h"),
         u"g\r\nh\r\n"},
        {"unclosed paragraph", Para("i") + "<w:p><w:r><w:t>j</w:t>", u"i\r\n"},
        {"unclosed run", "<w:p><w:r><w:t>k</w:r></w:p>", u"\r\n"},
        {"element names that only begin alike",
         "<w:pict><w:tbl><w:tc><w:p><w:r><w:tbl/><w:t>m</w:t></w:r></w:p></w:tc></w:tbl></w:pict>",
         u"m\r\n"},
        {"no paragraphs", "", u""},
    };
    // In the nested case the outer Fallback wins, so a and b inside the outer Choice are dropped;
    // inside that Fallback, c stays and the inner block again gives its Fallback e rather than d.
    for (const Case& c : cases)
        EXPECT_EQ(DOCXMainPartText(UTF8ToString(Document(c.body))), c.expected) << c.name;
    // A truncated opening tag yields nothing, and text outside any run still leaves its
    // paragraph's CRLF.
    EXPECT_EQ(DOCXMainPartText(u"<w:p"), u"");
    EXPECT_EQ(DOCXMainPartText(u"<w:p>x</w:p><w:p"), u"\r\n");
}

TEST(DocxText, BothSlashesExtractFilename) {
    // The name is whatever follows the last slash of either kind, so a trailing slash gives an
    // empty name and a string without slashes comes back whole.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"word/document.xml", u"document.xml"}, {u"a\\b/c", u"c"}, {u"plain", u"plain"},
        {u"ends/", u""}, {u"", u""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(BothSlashesExtractFilename(name), expected) << Show(name);
}

class DocxFiles : public TempFolderTest {
protected:
    DocxFiles() : TempFolderTest("cv_docx_") {}

    // An archive of the given entries, in that order.
    std::u16string Archive(const std::string& name,
                           const std::vector<std::pair<std::u16string, std::string>>& entries) {
        const std::u16string file = NameOf(name);
        // Entries are written from memory in the listed order, and the archive is closed before
        // its name is returned, so the test opens a finished file.
        TZipArchive zip(file, zmCreate);
        for (const auto& [entry, bytes] : entries)
            zip.AddFromMemory(entry, bytes.data(), static_cast<int64_t>(bytes.size()), 45000);
        zip.Close();
        return file;
    }
};

// An empty Types element, only enough for a content-types entry to head the first archive.
const std::string kContentTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
    "content-types\"/>";

TEST_F(DocxFiles, ReadsTheMainPartNotTheGlossary) {
    // The glossary part comes first in the archive and has the same file name.
    const std::u16string file = Archive(
        "doc.docx", {{u"[Content_Types].xml", kContentTypes},
                     {u"word/glossary/document.xml", Document(Para("Building block"))},
                     {u"word/document.xml", Document(Para("Main") + Para("text"))},
                     {u"customXml/document.xml", Document(Para("Other"))}});
    // The glossary part, which comes earlier in the archive, and the customXml part both end in
    // document.xml, so the choice rests on the whole entry path rather than on the file name or
    // the entry order.
    EXPECT_EQ(DOCXFileText(file), u"Main\r\ntext\r\n");
}

TEST_F(DocxFiles, MainPartNameIgnoresCaseAndSlash) {
    const std::u16string file =
        Archive("upper.docx", {{u"Word/Document.XML", Document(Para("Upper"))}});
    // Word/Document.XML still matches, so the path is compared without regard to case.
    EXPECT_EQ(DOCXFileText(file), u"Upper\r\n");
}

TEST_F(DocxFiles, EmptyAnswers) {
    // A file that does not exist gives empty text, whereas the damaged archive in the next test
    // raises.
    EXPECT_EQ(DOCXFileText(NameOf("missing.docx")), u"");
    // only a glossary part: the main part is missing
    EXPECT_EQ(DOCXFileText(Archive("glossary.docx",
                                   {{u"word/glossary/document.xml", Document(Para("G"))}})),
              u"");
    EXPECT_EQ(DOCXFileText(Archive("empty.docx", {{u"word/document.xml", ""}})), u"");
    // bytes from the first zero on are ignored
    const std::string cut = Document(Para("kept") + std::string(1, '\0') + Para("dropped"));
    // The zero falls between the two paragraphs, so the second paragraph and the closing tags are
    // lost, yet the first paragraph, already closed, still gives its line.
    EXPECT_EQ(DOCXFileText(Archive("zero.docx", {{u"word/document.xml", cut}})), u"kept\r\n");
}

TEST_F(DocxFiles, DamagedOrOversizedArchives) {
    // Six bytes that begin with the zip local-header signature and then break off must raise
    // EZipError, not give empty text as a missing file does.
    WriteFileBytes(PathOf("not.docx"), {'P', 'K', 3, 4, 'x', 'y'});
    EXPECT_THROW(DOCXFileText(NameOf("not.docx")), EZipError);

    const std::u16string file = Archive("big.docx", {{u"word/document.xml", Document(Para("Big"))}});
    // The limit is process-wide, so it is saved and restored. EXPECT_THROW does not end the test,
    // so the restore runs even if that check fails, and the final read shows that the same archive
    // reads normally once the 16-byte limit is gone.
    const int64_t saved = max_zip_text_entry_bytes;
    max_zip_text_entry_bytes = 16;
    EXPECT_THROW(DOCXFileText(file), EZipError);
    max_zip_text_entry_bytes = saved;
    EXPECT_EQ(DOCXFileText(file), u"Big\r\n");
}

}  // namespace
