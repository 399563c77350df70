/*
 * TMyMemIniFile is an in-memory ini file stored as UTF-16 LE that keeps booleans as the strings
 * YES and NO and can copy its file's bytes to a .BAK file through a temporary file. Those strings
 * are globals that initialization sets and finalization clears.
 */
#include "runtime/files/inifileU2.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

std::u16string ident_YES = u"YES";
std::u16string ident_NO = u"NO";

namespace {

// The name with its extension (from the last "." of the file-name part)
// replaced by `extension`, or with `extension` added when it has none.
std::u16string ChangeExtension(const std::u16string& name, std::u16string_view extension) {
    const size_t delimiter = name.find_last_of(u"/\\");
    const size_t start = delimiter == std::u16string::npos ? 0 : delimiter + 1;
    // A dot before the last separator is not an extension: "d.v/file" becomes "d.v/file.BAK",
    // while "d/b.ini" becomes "d/b.BAK".
    const size_t dot = name.rfind(u'.');
    const size_t end = (dot != std::u16string::npos && dot >= start) ? dot : name.size();
    return name.substr(0, end) + std::u16string(extension);
}

}  // namespace

TMyMemIniFile::TMyMemIniFile(std::u16string file_name) : TMemIniFile(std::move(file_name)) {
    SetEncoding(encUTF16LE);
}

bool TMyMemIniFile::ReadBool(std::u16string_view section, std::u16string_view ident,
                             bool default_value) const {
    // Only the first unit is compared, so a value that matches neither letter, such as "maybe",
    // gives the default. An empty value gives false under a true default and true under a false
    // one.
    if (default_value) {
        const std::u16string value = ReadString(section, ident, ident_YES);
        return !value.empty() && value.front() == u'Y';
    }
    const std::u16string value = ReadString(section, ident, ident_NO);
    return value.empty() || value.front() != u'N';
}

void TMyMemIniFile::WriteBool(std::u16string_view section, std::u16string_view ident,
                              bool value) {
    WriteString(section, ident, value ? ident_YES : ident_NO);
}

bool TMyMemIniFile::SaveABackup() const {
    if (FileName().empty()) return false;
    std::error_code ec;
    // With no name, or no regular file to copy, no backup is made.
    if (!std::filesystem::is_regular_file(ToPath(FileName()), ec)) return false;
    try {
        TMemoryStream contents;
        contents.LoadFromFile(FileName());
        return SaveThroughTemporaryFile(ChangeExtension(FileName(), u".BAK"),
                                        [&contents](TStream& stream) {
                                            contents.SaveToStream(stream);
                                            return true;
                                        });
    } catch (const std::exception&) {
        return false;
    }
}

void inifileU2_initialization() {
    ident_YES = u"YES";
    ident_NO = u"NO";
}

void inifileU2_finalization() {
    ident_YES.clear();
    ident_NO.clear();
}

}  // namespace cv
