/*
 * Appends UTF-16 text to a file kept as 2-byte records, creating the file when missing and writing
 * a little-endian byte-order mark first when it holds no whole record.
 */
#include "runtime/files/FileOfChar.h"

#include <filesystem>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

void AddToFileOfChar(const std::u16string& file_name, std::u16string_view text) {
    if (file_name.empty()) return;
    std::error_code ec;
    const bool exists = std::filesystem::exists(ToPath(file_name), ec);
    TFileStream file(file_name, exists ? fmOpenReadWrite : fmCreate);
    const int64_t records = file.Size() / 2;
    // Writing starts after the last whole record: a 7-byte file holds 3 records, so the text goes
    // at byte 6.
    file.SetPosition(records * 2);
    if (records == 0) {
        static constexpr uint8_t kMark[2] = {0xFF, 0xFE};
        file.WriteBuffer(kMark, 2);
    }
    file.WriteBuffer(text.data(), static_cast<int64_t>(text.size() * sizeof(char16_t)));
    file.Flush();
}

}  // namespace cv
