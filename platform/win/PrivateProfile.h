// The private-profile reader: one value of an ini file, read the way the
// operating system's profile functions read it.
#pragma once

#include <string>
#include <string_view>

namespace cv {

// The value of key in section of the file, or default_value when the file,
// the section or the key is missing. The file is UTF-16 LE when it starts
// with that byte-order mark, else UTF-8 (a UTF-8 mark is skipped). Names
// compare without regard to case; the value loses its surrounding blanks and
// then one pair of surrounding double (or single) quotes.
std::u16string GetPrivateProfileString(std::u16string_view file_name, std::u16string_view section,
                                       std::u16string_view key, std::u16string_view default_value);

}  // namespace cv
