/*
 * Names the suite's tools, derives their program file names, identifies the running tool from the
 * executable's name and builds version-dependent texts. GetShortToolFilename builds on Tool_Name
 * and GetFullToolFilename builds on it, and SetCurrentTool compares each tool's short name with
 * the program's own file name, so changing a display name changes which executable is recognised.
 */
#include "runtime/identity/my_types.h"

#include <filesystem>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Process.h"

namespace cv {

// Stays the shell tool until SetCurrentTool runs.
tool_type current_tool_var = tt_shell;

// One entry per tool_type ordinal, kToolCount in all.
const int32_t CurrentSignature[kToolCount] = {
    37, 36, 37, 36, 37, 36, 37, 37, 36, 36, 36,
    38, 36, 36, 37, 36, 36, 36, 36, 36, 36, 789,
};

namespace {
// The address of the suite's download folder; "%d" takes the major version.
const char16_t kDownloadFolderFormat[] = u"https://downloads.example.com/corvane/v%d/";
}  // namespace

std::u16string Tool_Name(tool_type tool) {
    switch (tool) {
        case tt_wordlist: return u"WordList";
        case tt_kwicker: return u"Kwicker";
        case tt_keywords: return u"KeyWords";
        case tt_Vadodevuz: return u"VadoDevuz";
        case tt_shell: return u"Corvane";
        case tt_text_converter: return u"Text Converter";
        case tt_CVconcgram: return u"CVConcGram";
        case tt_language_chooser: return u"Language Chooser";
        case tt_viewer_aligner: return u"Aligner";
        case tt_character_profiler: return u"Character Profiler";
        case tt_minimal_pairs: return u"Minimal Pairs";
        case tt_file_utilities: return u"File Utilities";
        // With major version 7 this gives "CV7 General API DLL".
        case tt_API_tool: return Format(u"CV%d General API DLL", {kCVMajorVersion});
        case tt_file_viewer: return u"File Viewer";
        case tt_corpus_checker: return u"Corpus Checker";
        case tt_version_checker: return u"Corvane version check";
        // Tools falling here, tt_tokenpool among them, get no file name either, so SetCurrentTool
        // never chooses them.
        default: return {};
    }
}

std::u16string GetShortToolFilename(tool_type tool) {
    std::u16string name = Tool_Name(tool);
    // E.g. "Text Converter" becomes "Text_Converter7.exe", and the API tool
    // "CV7_General_API_DLL7.dll".
    if (name.empty()) return name;
    for (char16_t& c : name)
        if (c == u' ') c = u'_';
    name += IntToStr(kCVMajorVersion);
    name += tool == tt_API_tool ? u".dll" : u".exe";
    return name;
}

std::u16string GetFullToolFilename(tool_type tool) {
    std::u16string folder = FromPath(ToPath(ProgramFileName()).parent_path());
    if (folder.empty() || folder.back() != u'/') folder += u'/';
    return folder + GetShortToolFilename(tool);
}

void SetCurrentTool() {
    const std::u16string own = FromPath(ToPath(ProgramFileName()).filename());
    // Tools are tried in ordinal order and the first name that matches, ignoring ASCII case, wins.
    for (int t = 0; t < kToolCount; ++t) {
        const std::u16string candidate = GetShortToolFilename(static_cast<tool_type>(t));
        if (!candidate.empty() && SameTextAscii(own, candidate)) {
            current_tool_var = static_cast<tool_type>(t);
            return;
        }
    }
    current_tool_var = tt_no_tool_at_all;
}

float CardinalToSingle(uint32_t value) {
    return static_cast<float>(static_cast<int64_t>(value));
}

float IntToSingle(int32_t value) { return static_cast<float>(value); }

std::u16string CurrentCVMajorVersion100Str() {
    return IntToStr(kCVMajorVersion) + u".0.0.100";
}

std::u16string CorvaneControllerCaption() {
    // "%4.1f" pads 7 to " 7.0", which supplies the single space after the literal; a two-digit
    // version such as 10 would give "10.0" with no space.
    return u"Corvane Tools" + Format(u"%4.1f", {static_cast<double>(kCVMajorVersion)});
}

std::u16string CVCurrentDownloadFolder() {
    return Format(kDownloadFolderFormat, {kCVMajorVersion});
}

std::u16string CorvaneHelpURL() { return CVCurrentDownloadFolder() + u"HTML/"; }

std::u16string CVVerifiqueINF() {
    return CVCurrentDownloadFolder() + Format(u"CVUpdate%d.inf", {kCVMajorVersion});
}

}  // namespace cv
