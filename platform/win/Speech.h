// Speech: the voice object a caller makes and hands to whatever speaks.
//
// Speak runs espeak-ng, found on the search path (PATH), with the text as
// its one argument after "--" (an argument vector, never a shell), and
// returns when it has ended. Without espeak-ng, or when it fails, the text goes to the prompts
// interface as the text to speak (TPrompts::SpeakText). An empty text is not
// spoken.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace cv {

class TSpVoice {
public:
    virtual ~TSpVoice() = default;
    // flags 0: speak and return when done (the only way spoken here).
    virtual void Speak(const std::u16string& text, uint32_t flags);
};

// The program that speaks: the first executable espeak-ng on PATH, or an
// empty path.
std::filesystem::path FindSpeechProgram();

// Runs program with text (as UTF-8) as its argument and waits for it; false
// when it could not be started or did not end with status 0.
bool RunSpeechProgram(const std::filesystem::path& program, const std::u16string& text);

}  // namespace cv
