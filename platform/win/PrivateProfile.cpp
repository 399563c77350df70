/*
 * Reads one value from an ini file. The whole file is read as raw bytes and decoded to UTF-16 by
 * its byte-order mark. The decoded text is split into lines and loaded into an in-memory ini
 * object. The section and key are then looked up there, and a found value is trimmed and unquoted.
 * Any failure to open or read the file gives the default.
 */
#include "platform/win/PrivateProfile.h"

#include <fstream>
#include <iterator>

#include "platform/vcl/IniFiles.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

std::u16string DecodedProfileText(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xFE) {
        // Each UTF-16 unit takes two bytes after the mark, and a trailing odd byte is dropped: 7
        // bytes give (7 - 2) / 2 = 2 units.
        std::u16string text((bytes.size() - 2) / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 + 2 * i]) |
                                            static_cast<uint8_t>(bytes[3 + 2 * i]) << 8);
        return text;
    }
    std::string_view body(bytes);
    // The UTF-8 mark is cut off so that it does not stick to the first line of the text.
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    return UTF8ToString(body);
}

// Only a matching pair is removed: "a" becomes a, but "a' and a lone " are kept as they are.
std::u16string QuotesRemoved(std::u16string value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::u16string GetPrivateProfileString(std::u16string_view file_name, std::u16string_view section,
                                       std::u16string_view key, std::u16string_view default_value) {
    std::ifstream in(ToPath(file_name), std::ios::binary);
    if (!in) return std::u16string(default_value);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::u16string(default_value);

    TStringList lines;
    lines.SetText(DecodedProfileText(bytes));
    TMemIniFile ini(u"");
    ini.SetStrings(lines);
    // A missing key returns the default untouched, without the trimming and unquoting that a found
    // value gets.
    if (!ini.ValueExists(section, key)) return std::u16string(default_value);
    return QuotesRemoved(Trim(ini.ReadString(section, key, default_value)));
}

}  // namespace cv
