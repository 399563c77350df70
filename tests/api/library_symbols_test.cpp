// The shared libraries as a host and the dynamic loader see them: the API
// library exports exactly the functions of its header, and no writable data
// object lives in two of the libraries (each would keep its own state).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The output of a command, or an empty text when it cannot run.
std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> SharedLibraries() {
    std::vector<std::string> paths;
    std::istringstream in(CV_SHARED_LIBRARIES);
    for (std::string path; std::getline(in, path, ':');) paths.push_back(path);
    return paths;
}

TEST(ApiLibrarySymbols, ExportsExactlyTheFunctionsOfItsHeader) {
    const std::set<std::string> expected = {
        "GetKeyWordlistCount", "GetKeyWordDetails", "SaveKeyWordList", "ComputeKeyWords",
        "FreeUpKeywords", "GetSavedKeyWordlistFilename", "GetReferenceCorpusFilename", "SaveWordList",
        "ComputeWordListIndex", "ComputeAndSaveIndexMovingWindow", "ComputeWordList", "GetWordListDetails",
        "GetWordlistCount", "GetSavedWordlistIndexMovingWindowFilename", "GetSavedWordlistIndexFilename",
        "GetSavedWordlistFilename", "FreeUpWordlist", "ComputeAndSaveCollocatesForWholeWordList",
        "GetSavedDadezidanceFilename", "SaveDadezidance", "DadezidanceLine", "ComputeDadezidanceHits",
        "ComputeDadezidance", "SetDadezidanceCount", "GetCollocateCount", "GetCollocateDetails",
        "GetDadezidanceCount", "LoadSearchWordsFromFile", "SetupSearchWords", "ClearSearchWords",
        "AddASearchWord", "FreeUpConc", "GetFilesToProcessCount", "GetAFileToProcess", "AddAllFiles",
        "AddAFileToProcess", "FreeFilesToProcess", "StopProcessing", "SetProgressShowProc",
        "SetProgressBarPositionProc", "SetCurrentTool", "SetProcessMessages",
        "ReadSettingsAndSetupWindowMessaging"};
    ASSERT_EQ(expected.size(), 43u);
    std::set<std::string> exported;
    for (const std::string& line :
         Lines(CommandOutput(std::string("nm -D --defined-only --format=posix '") + CV_API_LIBRARY + "'"))) {
        std::istringstream fields(line);
        std::string name, type;
        fields >> name >> type;
        exported.insert(name);
        EXPECT_EQ(type, "T") << name;
    }
    EXPECT_EQ(exported, expected);
}

// Writable objects only: constants copied into two libraries hold no state.
// Names with internal linkage are distinct objects in any case.
TEST(ApiLibrarySymbols, NoWritableDataObjectInTwoLibraries) {
    std::map<std::string, std::vector<std::string>> owners;
    const std::vector<std::string> libraries = SharedLibraries();
    ASSERT_EQ(libraries.size(), 6u);
    for (const std::string& library : libraries) {
        const std::vector<std::string> lines =
            Lines(CommandOutput("nm --defined-only --format=sysv '" + library + "'"));
        ASSERT_GT(lines.size(), 10u) << library;
        for (const std::string& line : lines) {
            // name | value | class | type | size | line | section
            std::vector<std::string> fields;
            std::istringstream in(line);
            for (std::string field; std::getline(in, field, '|');) {
                const size_t first = field.find_first_not_of(' ');
                const size_t last = field.find_last_not_of(' ');
                fields.push_back(first == std::string::npos ? "" : field.substr(first, last - first + 1));
            }
            if (fields.size() < 7 || fields[3] != "OBJECT") continue;
            const std::string& name = fields[0];
            const std::string& section = fields[6];
            if (section != ".data" && section != ".bss" && section != ".tdata" && section != ".tbss") continue;
            if (!name.starts_with("_Z") || name.starts_with("_ZL") || name.starts_with("_ZZL") ||
                name.find("_GLOBAL__N") != std::string::npos)
                continue;
            owners[name].push_back(library);
        }
    }
    for (const auto& [name, in] : owners) {
        std::string where;
        for (const std::string& library : in) where += " " + library;
        EXPECT_EQ(in.size(), 1u) << name << " is defined in" << where;
    }
}

// Loading the libraries does not load cairo, pango or libzip (and what they
// bring with them): those are opened when a picture is first painted or an
// archive first opened.
TEST(ApiLibrarySymbols, PaintingAndZipLibrariesAreNotLoadedWithThePackages) {
    for (const std::string& library : SharedLibraries()) {
        const std::string headers = CommandOutput("objdump -p '" + library + "'");
        ASSERT_NE(headers.find("NEEDED"), std::string::npos) << library;
        for (const std::string& line : Lines(headers)) {
            if (line.find("NEEDED") == std::string::npos) continue;
            for (const char* name : {"cairo", "pango", "libzip", "glib", "gobject"})
                EXPECT_EQ(line.find(name), std::string::npos) << library << ":" << line;
        }
    }
}

}  // namespace
