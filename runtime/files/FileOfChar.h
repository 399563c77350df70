// Appending to a UTF-16 text file kept as a sequence of 2-byte records.
#pragma once

#include <string>
#include <string_view>

namespace cv {

// Appends text to the file as UTF-16 little-endian. Nothing happens for an
// empty file name. A new file is created and gets the byte-order mark FF FE
// first; so does an existing file that holds no whole 2-byte record (an
// empty file). Otherwise the text goes after the last whole record (an odd
// last byte is written over). File errors are raised as the stream errors
// (EFOpenError, EFCreateError, EWriteError).
void AddToFileOfChar(const std::u16string& file_name, std::u16string_view text);

}  // namespace cv
