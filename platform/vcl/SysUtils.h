// Exceptions and UTF conversions shared by every module.
#pragma once

#include <bit>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little,
              "stored layouts are little-endian");

namespace cv {

// Root of the system's exceptions; carries the message text.
class Exception : public std::exception {
public:
    explicit Exception(std::u16string message);
    const std::u16string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    std::u16string message_;
    std::string utf8_;
};

// A conversion of text to a number or date failed, or a format was bad.
class EConvertError : public Exception { using Exception::Exception; };
// An index check failed; the message names unit, index and count.
class EAssertionFailed : public Exception { using Exception::Exception; };
// A list was asked for an item or a change it cannot give.
class EListError : public Exception { using Exception::Exception; };
// A stream could not be read, written, created or opened.
class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };

// UTF-16 <-> UTF-8. Unpaired surrogates and invalid bytes become U+FFFD.
std::string UTF8Encode(std::u16string_view s);
std::u16string UTF8ToString(std::string_view s);

// A UTF-16 file name as a path of this system.
std::filesystem::path ToPath(std::u16string_view name);
std::u16string FromPath(const std::filesystem::path& p);

// s without leading and trailing characters with codes up to 32 (Delphi's Trim).
std::u16string Trim(std::u16string_view s);

// ASCII-only helpers for program-internal names (file extensions, keys).
std::u16string AsciiToString(std::string_view s);
bool SameTextAscii(std::u16string_view a, std::u16string_view b);
// Ordinal comparison with a..z read as A..Z (Delphi's CompareText): the
// difference of the first unequal code units, else -1, 0 or 1 as a is
// shorter than, as long as or longer than b.
int32_t CompareTextAscii(std::u16string_view a, std::u16string_view b);

}  // namespace cv
