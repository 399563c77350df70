#include "runtime/strings/my_string_functions_docx.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/myKpSmall.h"

namespace cv {

namespace {

constexpr size_t npos = std::u16string_view::npos;
constexpr std::u16string_view kBlockStart = u"<mc:AlternateContent>";
constexpr std::u16string_view kBlockEnd = u"</mc:AlternateContent>";
constexpr std::u16string_view kFallbackStart = u"<mc:Fallback>";
constexpr std::u16string_view kFallbackEnd = u"</mc:Fallback>";

// The text with every closed alternate-content block that has a fallback
// replaced by the fallback's content. One pass; a block's content is copied
// once per level of nesting.
std::u16string FallbackContentOnly(std::u16string_view xml) {
    if (xml.find(kBlockStart) == npos) return std::u16string(xml);
    std::u16string out;
    out.reserve(xml.size());
    std::vector<size_t> open_blocks;  // where each open block's content starts in out
    size_t i = 0;
    for (;;) {
        const size_t start = xml.find(kBlockStart, i);
        if (open_blocks.empty()) {
            if (start == npos) break;
            out.append(xml.substr(i, start - i));
            open_blocks.push_back(out.size());
            i = start + kBlockStart.size();
            continue;
        }
        const size_t end = xml.find(kBlockEnd, i);
        if (end == npos) break;
        if (start < end) {
            out.append(xml.substr(i, start - i));
            open_blocks.push_back(out.size());
            i = start + kBlockStart.size();
            continue;
        }
        out.append(xml.substr(i, end - i));
        i = end + kBlockEnd.size();
        const size_t content = open_blocks.back();
        open_blocks.pop_back();
        const size_t f = out.find(kFallbackStart, content);
        if (f == npos) continue;
        const size_t g = out.find(kFallbackEnd, f + kFallbackStart.size());
        if (g == npos) continue;
        out.erase(g);
        out.erase(content, f + kFallbackStart.size() - content);
    }
    out.append(xml.substr(i));
    return out;
}

// The start of the next element whose name is exactly `name` ("<w:p" finds
// "<w:p>" and "<w:p attributes", not "<w:pPr>"), from `from` on; npos when
// there is none. A name at the very end of the text counts.
size_t FindElement(std::u16string_view text, std::u16string_view name, size_t from) {
    for (size_t at = text.find(name, from); at != npos; at = text.find(name, at + 1)) {
        const size_t after = at + name.size();
        if (after >= text.size() || text[after] == u' ' || text[after] == u'>') return at;
    }
    return npos;
}

// The next element `name` from pos on, as far as a plain scan can tell it.
struct TElementFound {
    enum Kind : uint8_t { none, empty, unclosed, content } kind = none;
    std::u16string_view text;  // the content, for `content`
    size_t next = 0;           // where the scan goes on: after the closing tag,
                               // or after the ">" of an empty or unclosed one
};

TElementFound NextElement(std::u16string_view text, std::u16string_view name,
                          std::u16string_view closing, size_t pos) {
    TElementFound found;
    const size_t start = FindElement(text, name, pos);
    if (start == npos) return found;
    const size_t gt = text.find(u'>', start + name.size());
    if (gt == npos) return found;
    found.next = gt + 1;
    if (text[gt - 1] == u'/') {
        found.kind = TElementFound::empty;
        return found;
    }
    const size_t end = text.find(closing, gt + 1);
    if (end == npos) {
        found.kind = TElementFound::unclosed;
        return found;
    }
    found.kind = TElementFound::content;
    found.text = text.substr(gt + 1, end - gt - 1);
    found.next = end + closing.size();
    return found;
}

// The text of the runs of one paragraph's content, joined with nothing in
// between. An empty run ("<w:t/>") gives nothing; the scan goes on after a
// run that is never closed.
std::u16string RunsText(std::u16string_view content) {
    std::u16string out;
    for (size_t pos = 0;;) {
        MyYieldProcess();
        const TElementFound run = NextElement(content, u"<w:t", u"</w:t>", pos);
        if (run.kind == TElementFound::none) break;
        out.append(run.text);
        pos = run.next;
    }
    return out;
}

}  // namespace

std::u16string DOCXMainPartText(std::u16string_view xml) {
    const std::u16string text = FallbackContentOnly(xml);
    std::u16string result;
    for (size_t pos = 0;;) {
        MyYieldProcess();
        const TElementFound paragraph = NextElement(text, u"<w:p", u"</w:p>", pos);
        if (paragraph.kind == TElementFound::none || paragraph.kind == TElementFound::unclosed) break;
        if (paragraph.kind == TElementFound::content) {
            result += RunsText(paragraph.text);
            result += u"\r\n";
        }
        pos = paragraph.next;
    }
    return result;
}

std::u16string DOCXFileText(const std::u16string& file_name) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ToPath(file_name), ec)) return {};
    TZipArchive zip(file_name, zmRead);
    MyYieldProcess();
    const int64_t index = zip.FindEntry(u"word/document.xml");
    if (index < 0) return {};
    std::string bytes = ExtractedEntryWithinLimit(zip, index);
    zip.Close();
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    if (bytes.empty()) return {};
    return DOCXMainPartText(UTF8ToString(bytes));
}

std::u16string BothSlashesExtractFilename(std::u16string_view name) { return ZipShortName(name); }

}  // namespace cv
