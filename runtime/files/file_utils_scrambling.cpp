// Scrambled text copies (file_utils_textfiles.h): the scrambled string, the
// password in its header, and scrambled files read whole or piece by piece.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Format.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

namespace {

constexpr char16_t kFilled = 0xFFFF;
constexpr size_t kHeaderBytes = ScrambledHeaderUnits * sizeof(char16_t);
constexpr int64_t kMaxTextUnits = std::numeric_limits<int32_t>::max();

using THeader = std::array<char16_t, ScrambledHeaderUnits>;

std::u16string_view CutPassword(std::u16string_view password) {
    return password.substr(0, std::min<size_t>(password.size(), ScrambledPasswordUnits));
}

// Units 0 .. 50 of the scrambled string for a password of 1 to 50 units.
THeader HeaderOf(std::u16string_view password) {
    THeader work{};  // zero-terminated after the password
    std::copy(password.begin(), password.end(), work.begin());
    IsItTokenpoolNuncaMuda(work.data());
    THeader header;
    header.fill(kFilled);
    std::copy_n(work.begin(), password.size(), header.begin());
    return header;
}

// The password the header holds: up to 50 units, ended by a zero or FFFF
// unit, unscrambled with the built-in key. "" when there is none.
std::u16string PasswordOf(const THeader& header) {
    THeader work{};
    for (size_t i = 0; i < ScrambledPasswordUnits && header[i] != 0 && header[i] != kFilled; ++i)
        work[i] = header[i];
    IsItTokenpoolNuncaMuda(work.data());
    return std::u16string(work.data());
}

std::u16string CheckedPasswordOf(const THeader& header) {
    std::u16string password = PasswordOf(header);
    if (password.empty()) throw EScrambleError(u"The scrambled text's header holds no password.");
    return password;
}

THeader HeaderFromBytes(const uint8_t* bytes) {
    THeader header;
    std::memcpy(header.data(), bytes + ScrambledHeaderStart, kHeaderBytes);
    return header;
}

void CheckFileHead(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < static_cast<size_t>(ScrambledTextStart))
        throw EScrambleError(
            Format(u"The scrambled text is too short: %d bytes, fewer than the %d of its mark "
                   u"and header.",
                   {static_cast<int64_t>(size), ScrambledTextStart}));
    if (bytes[0] != 0xFF || bytes[1] != 0xFE)
        throw EScrambleError(u"The scrambled text does not begin with the bytes FF FE.");
}

// Text units from `position` of the text on, in place.
void Descramble(char16_t* units, size_t count, int64_t position, std::u16string_view password) {
    StagedIsItAt(units, count, position, password, ScrambledKeyBlock);
}

std::u16string RefusalMessage(const TScrambleCheck& check) {
    switch (check.refusal) {
        case sr_empty_password: return u"A scrambled copy needs a password.";
        case sr_password_not_kept:
            return u"The password holds a character that a scrambled copy cannot keep.";
        case sr_text_holds_substitute:
        case sr_text_holds_zero:
            return Format(u"The text holds U+%.4X at character %d, which a scrambled copy "
                          u"cannot keep.",
                          {check.refusal == sr_text_holds_zero ? 0 : 0x1A, check.position + 1});
        case sr_none: break;
    }
    return {};
}

}  // namespace

TScrambleCheck CheckScramblable(std::u16string_view text, std::u16string_view password) {
    const std::u16string_view kept = CutPassword(password);
    if (kept.empty()) return {sr_empty_password, -1};
    if (kept.find(u'\0') != kept.npos || PasswordOf(HeaderOf(kept)) != kept)
        return {sr_password_not_kept, -1};
    const auto at = std::find_if(text.begin(), text.end(),
                                 [](char16_t c) { return c == 0 || c == 0x1A; });
    if (at == text.end()) return {};
    return {*at == 0 ? sr_text_holds_zero : sr_text_holds_substitute, at - text.begin()};
}

std::u16string TextFileContentsEsculhambado(std::u16string_view text,
                                            std::u16string_view password) {
    const TScrambleCheck check = CheckScramblable(text, password);
    if (check.refusal != sr_none) throw EScrambleError(RefusalMessage(check));
    const std::u16string_view kept = CutPassword(password);
    const THeader header = HeaderOf(kept);
    std::u16string s(header.begin(), header.end());
    s.append(text);
    Descramble(s.data() + ScrambledHeaderUnits, text.size(), 0, kept);
    return s;
}

std::u16string TextFileContentsDesculhambado(std::u16string_view s) {
    if (s.size() < static_cast<size_t>(ScrambledHeaderUnits))
        throw EScrambleError(Format(u"The scrambled text is too short: %d units, fewer than the "
                                    u"%d of its header.",
                                    {static_cast<int64_t>(s.size()), ScrambledHeaderUnits}));
    THeader header;
    std::copy_n(s.begin(), ScrambledHeaderUnits, header.begin());
    const std::u16string password = CheckedPasswordOf(header);
    std::u16string text(s.substr(ScrambledHeaderUnits));
    Descramble(text.data(), text.size(), 0, password);
    return text;
}

std::u16string ScrambledFilePassword(const uint8_t* head, size_t size) {
    CheckFileHead(head, size);
    return CheckedPasswordOf(HeaderFromBytes(head));
}

void DescrambleTextPiece(uint8_t* bytes, size_t size, int64_t file_offset,
                         std::u16string_view password) {
    if (file_offset < 0 || file_offset % 2 != 0 || size % 2 != 0)
        throw EScrambleError(Format(u"A piece of a scrambled text must hold whole characters: "
                                    u"%d bytes at byte %d.",
                                    {static_cast<int64_t>(size), file_offset}));
    if (password.empty()) throw EScrambleError(u"A scrambled copy needs a password.");
    const auto skip = static_cast<size_t>(
        std::clamp<int64_t>(ScrambledTextStart - file_offset, 0, static_cast<int64_t>(size)));
    int64_t position = (file_offset + static_cast<int64_t>(skip) - ScrambledTextStart) / 2;
    std::array<char16_t, 4096> units;
    for (size_t at = skip; at < size;) {
        const size_t count = std::min(units.size(), (size - at) / 2);
        std::memcpy(units.data(), bytes + at, count * 2);
        Descramble(units.data(), count, position, password);
        std::memcpy(bytes + at, units.data(), count * 2);
        at += count * 2;
        position += static_cast<int64_t>(count);
    }
}

std::u16string ScrambledFileBytesText(const uint8_t* bytes, size_t size) {
    CheckFileHead(bytes, size);
    if (size % 2 != 0)
        throw EScrambleError(Format(u"The scrambled text has an odd number of bytes (%d).",
                                    {static_cast<int64_t>(size)}));
    const std::u16string password = CheckedPasswordOf(HeaderFromBytes(bytes));
    const size_t count = (size - ScrambledTextStart) / 2;
    if (static_cast<uint64_t>(count) > static_cast<uint64_t>(kMaxTextUnits))
        throw EReadError(u"The scrambled text is too long to read.");
    std::u16string text(count, u'\0');
    std::memcpy(text.data(), bytes + ScrambledTextStart, count * 2);
    Descramble(text.data(), count, 0, password);
    return text;
}

bool IsScrambledTextFileName(std::u16string_view file_name) {
    const size_t name_at = file_name.find_last_of(u"/\\");
    const size_t dot = file_name.rfind(u'.');
    if (dot == file_name.npos || (name_at != file_name.npos && dot < name_at)) return false;
    return SameTextAscii(file_name.substr(dot), ScrambledTextExtension);
}

void SaveScrambledTextFile(std::u16string_view text, std::u16string_view password,
                           const std::u16string& file_name) {
    SavedTextAsStream(TextFileContentsEsculhambado(text, password), file_name);
}

std::u16string ReadScrambledTextFile(const std::u16string& file_name) {
    std::vector<uint8_t> bytes;
    ReadFileBytes(file_name, bytes);
    return ScrambledFileBytesText(bytes.data(), bytes.size());
}

}  // namespace cv
