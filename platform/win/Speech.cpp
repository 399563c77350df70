/*
 * Speaks a text by finding an executable espeak-ng on PATH, running it with the text as one UTF-8
 * argument and waiting for it to end. When no such program exists, or it cannot start, or it ends
 * with a nonzero status, the text goes to the prompts interface instead.
 */
#include "platform/win/Speech.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/win/CodePages.h"
#include "platform/win/Prompts.h"

extern char** environ;

namespace cv {

std::filesystem::path FindSpeechProgram() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string_view dirs(path);
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // The last entry has no colon, so the rest of the string is taken and dirs becomes empty,
        // which ends the loop.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty()) continue;  // never the current folder
        std::filesystem::path candidate = std::filesystem::path(dir) / "espeak-ng";
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool RunSpeechProgram(const std::filesystem::path& program, const std::u16string& text) {
    std::string program_name = program.string();
    std::string end_of_options = "--";
    std::string utf8 = StringToAnsi(text, CP_UTF8);
    // The vector ends with nullptr as posix_spawn needs. "--" stops the program from reading a
    // text that begins with "-" as an option.
    std::vector<char*> argv = {program_name.data(), end_of_options.data(), utf8.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program_name.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // A wait interrupted by a signal is retried. Any other failure counts as a failed run.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TSpVoice::Speak(const std::u16string& text, uint32_t) {
    if (text.empty()) return;
    const std::filesystem::path program = FindSpeechProgram();
    // A failed run falls through to the prompts, so the text is always delivered one way or the
    // other.
    if (!program.empty() && RunSpeechProgram(program, text)) return;
    Prompts().SpeakText(text);
}

}  // namespace cv
