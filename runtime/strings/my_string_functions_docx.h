// DOCX text extraction: the plain text of an Office Open XML word-processor
// document, one line per paragraph, from the text runs of its main document
// part "word/document.xml".
//
// The XML is scanned with plain string searches: only "<w:p" paragraphs and
// the "<w:t" text runs inside them are looked at, namespaces are matched by
// their usual prefixes, and entities such as "&amp;" are left as they stand.
// Tabs, breaks, fields and tables as such are not interpreted; the text of
// table cells comes out because their paragraphs are ordinary ones.
#pragma once

#include <string>
#include <string_view>

namespace cv {

// The document's text, each paragraph followed by CR LF. Empty when the file
// does not exist, has no "word/document.xml" entry (letter case and the kind
// of slash do not matter; a document.xml in any other folder, such as the
// glossary part, is not read) or that entry is empty. Bytes from the first
// zero byte on are ignored. A damaged archive, or a main part larger than
// max_zip_text_entry_bytes, raises EZipError.
std::u16string DOCXFileText(const std::u16string& file_name);

// The text of a main document part held as a string (see DOCXFileText).
// Alternate content first gives way to its fallback: each
// "<mc:AlternateContent>" block, inner blocks first, is replaced by the
// content of its own "<mc:Fallback>"; a block without a fallback stays as it
// stands, and so does the rest of the text from a block that is never closed.
std::u16string DOCXMainPartText(std::u16string_view xml);

// The text after the last "/" or "\" of name; name itself when it has
// neither.
std::u16string BothSlashesExtractFilename(std::u16string_view name);

}  // namespace cv
