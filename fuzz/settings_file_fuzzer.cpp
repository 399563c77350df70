// Fuzz target: the settings file on arbitrary bytes. What reads is written,
// read again and written again: both written files must be the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "api/inifileU.h"
#include "fuzz/fuzzing_support.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace {

using namespace cv;

const std::filesystem::path& IniPath() {
    static const std::filesystem::path p = fuzzing::ScratchFolder() / "cv.ini";
    return p;
}

// A fresh buffer, then the settings file read into it or written from it.
bool Move(bool reading) {
    Global_user_ReadWrite_folder = FromPath(fuzzing::ScratchFolder()) + u"/";
    std::u16string name = FromPath(IniPath());
    return ReadOrWriteIniSettings(name, reading);
}

fuzzing::Bytes ReadThenWrite() {
    ResetTokenpool();
    if (!Move(true)) fuzzing::Finding("a written settings file does not read");
    if (!Move(false)) fuzzing::Finding("settings that read do not write");
    return fuzzing::ReadFileBytes(IniPath());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartOnce(tt_wordlist);
    fuzzing::WriteFileBytes(IniPath(), data, size);
    ResetTokenpool();
    if (!Move(true)) return 0;
    if (!Move(false)) fuzzing::Finding("settings that read do not write");
    const fuzzing::Bytes first = fuzzing::ReadFileBytes(IniPath());
    fuzzing::SameOrFinding(first, ReadThenWrite(), "a written settings file read again writes other bytes");
    return 0;
}
