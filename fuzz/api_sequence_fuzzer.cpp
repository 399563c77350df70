// Fuzz target: the library's 43 exported functions called in sequences the
// input chooses, as a host calls them. Each call's byte picks the export and
// the bytes after it its arguments: tools, kinds, flags, row indexes (taken
// modulo the counts the library reports, with -1 and the count itself among
// them), search words (a few of the texts' words or raw units) and the files
// handed over. Every file an export loads is one of the target's own, inside
// its scratch folder: a settings file, search-word file, word list or text
// written from the input, a file an earlier call saved, a missing name or a
// folder. Names never come from the input.
//
// Each input starts as a freshly loaded library does after the host's
// set-up call, with three small texts; at most kMaxCalls calls are made.
// Checks besides the sanitizers': a row of a negative index is all zero, and
// the names handed out end inside their fields (a file to process may be nil).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "api/CV_General_API_DLL.h"
#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_non_export_stuff.h"
#include "api/CV_General_API_types.h"
#include "api/cv7_api.h"
#include "fuzz/fuzzing_support.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Messages.h"
#include "platform/win/UserFolders.h"
#include "runtime/identity/myKpSmall.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace {

using namespace cv;
namespace fs = std::filesystem;

constexpr int kMaxCalls = 24;
constexpr size_t kMaxFileBytes = 4096;
constexpr cv7_hwnd kHostWindow = 0x4356;

// ---- the scratch folder: run/ is made afresh for each input ----

fs::path Run() { return fuzzing::ScratchFolder() / "run"; }
fs::path Texts() { return Run() / "texts"; }
fs::path In() { return Run() / "in"; }
fs::path Out() { return Run() / "out"; }
fs::path Home() { return Run() / "home"; }
fs::path SettingsFolder() { return Run() / "settings"; }

std::u16string Name(const fs::path& p) { return FromPath(p); }

void WriteText(const fs::path& p, const std::string& text) {
    fuzzing::WriteFileBytes(p, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The program and the documents folder inside the scratch folder; the
// documents folder's settings_folder.txt names the settings folder.
void PrepareRun() {
    std::error_code ec;
    fs::remove_all(Run(), ec);
    for (const fs::path& p : {Texts(), In(), Out(), Home() / "corv7", SettingsFolder()}) fs::create_directories(p);
    WriteText(Texts() / "a.txt", "the cat sat on the mat\r\n");
    WriteText(Texts() / "b.txt", "the dog sat\r\nThe Cat and the dog.\r\n");
    WriteText(Texts() / "c.txt", "a cat and a dog, 42 cats\r\n");
    // UTF-16 LE with its mark: "\u00e9lan the cat"
    const std::u16string wide = u"\ufeff\u00e9lan the cat\r\n";
    fuzzing::WriteFileBytes(Texts() / "d.txt", reinterpret_cast<const uint8_t*>(wide.data()), wide.size() * 2);
    WriteText(Home() / "corv7" / "settings_folder.txt",
              "[Settings]\r\nfolder=" + SettingsFolder().string() + "\r\n");
}

const TFakeUserFolders& Folders() {
    static TFakeUserFolders folders = [] {
        TFakeUserFolders f;
        f.program = Name(fuzzing::ScratchFolder() / "prog" / "host");
        f.documents = Name(Home());
        f.common_app_data = Name(fuzzing::ScratchFolder() / "common");
        f.bus_types = {{Name(fuzzing::ScratchFolder()), 0}};
        return f;
    }();
    return folders;
}

fs::path SettingsFile() {
    std::u16string program = GetShortToolFilename(tt_shell);
    const size_t dot = program.rfind(u'.');
    if (dot != std::u16string::npos) program.resize(dot);
    return ToPath(Name(SettingsFolder()) + u"/" + program + u".ini");
}

// ---- the input ----

struct Input {
    const uint8_t* at;
    size_t left;
    bool Empty() const { return left == 0; }
    uint8_t Byte() {
        if (left == 0) return 0;
        --left;
        return *at++;
    }
    int32_t Int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    // A small number, now and then a hostile one.
    int32_t Count() {
        const uint8_t b = Byte();
        return b < 240 ? b % 40 : Int();
    }
    std::vector<uint8_t> Blob() {
        size_t n = Byte();
        n |= static_cast<size_t>(Byte()) << 8;
        n = std::min({n % (kMaxFileBytes + 1), left});
        std::vector<uint8_t> bytes(at, at + n);
        at += n;
        left -= n;
        return bytes;
    }
    // One of the texts' words or patterns, or up to 15 raw units (0xFF
    // takes the next two bytes as one unit, surrogates too).
    std::u16string Word() {
        static const char16_t* const kWords[] = {u"the", u"cat", u"sat", u"dog", u"*at", u"the cat", u"on the",
                                                 u"a", u"mat*", u"th?", u"cat/dog", u"<b>", u"", u"THE",
                                                 u"\u00e9lan", u"42", u"*", u"cat*/*dog"};
        const uint8_t b = Byte();
        if (b < 128) return kWords[b % std::size(kWords)];
        std::u16string w;
        for (int n = b & 15; n > 0 && !Empty(); --n) {
            const uint8_t c = Byte();
            if (c != 0xFF) {
                w += static_cast<char16_t>(c);
                continue;
            }
            const uint8_t low = Byte();
            w += static_cast<char16_t>(low | (Byte() << 8));
        }
        return w;
    }
    bool Flag() { return (Byte() & 1) != 0; }
};

// A file for an export to load: written from the input, saved earlier,
// a text, missing, no name, or a folder.
std::u16string FileToLoad(Input& in, const char* base) {
    switch (in.Byte() % 6) {
        case 0: {
            const fs::path p = In() / base;
            const std::vector<uint8_t> bytes = in.Blob();
            fuzzing::WriteFileBytes(p, bytes.data(), bytes.size());
            return Name(p);
        }
        case 1: {
            static const char* const kSaved[] = {"r.lst", "r.txt", "r.kws", "r.cnc", "index", "new/sub/r.lst"};
            return Name(Out() / kSaved[in.Byte() % std::size(kSaved)]);
        }
        case 2: return Name(Texts() / "a.txt");
        case 3: return Name(In() / "missing.lst");
        case 4: return u"";
        default: return Name(Out());
    }
}

// A name to save to, inside the scratch folder (or none, or a folder).
std::u16string NameToSave(Input& in, const char* ext) {
    switch (in.Byte() % 5) {
        case 0: return Name(Out() / (std::string("r") + ext));
        case 1: return Name(Out() / "new" / "sub" / (std::string("r") + ext));
        case 2: return Name(Out() / "index");
        case 3: return u"";
        default: return Name(Out());
    }
}

// ---- what the host registers ----

struct HostState {
    int32_t stop_after = 0;  // yields before StopProcessing; 0 never
    int32_t yields = 0;
};
HostState host;

void Yield(void* data) {
    auto* state = static_cast<HostState*>(data);
    ++state->yields;
    if (state->stop_after > 0 && state->yields == state->stop_after) StopProcessing();
}
void Show(void*, int32_t, int32_t, const char16_t* msg) {
    if (msg != nullptr && std::char_traits<char16_t>::length(msg) > 100) fuzzing::Finding("a progress text over 100 units");
}
void Position(void*, int32_t, uint8_t) {}

// ---- checks ----

template <class Row>
void ZeroOrFinding(const Row& row, const char* what) {
    const auto* p = reinterpret_cast<const uint8_t*>(&row);
    for (size_t i = 0; i < sizeof row; ++i)
        if (p[i] != 0) fuzzing::Finding(what);
}

void NameEndsInside(const char16_t* text, size_t units, const char* what) {
    if (text == nullptr) fuzzing::Finding(what);
    for (size_t i = 0; i < units; ++i)
        if (text[i] == 0) return;
    fuzzing::Finding(what);
}
void PathEndsInside(const char16_t* text, const char* what) { NameEndsInside(text, CV7_MAX_PATH_CHARS + 1, what); }

// An index among -1 .. count + 1, now and then a hostile one.
int32_t RowIndex(Input& in, int32_t count) {
    const uint8_t b = in.Byte();
    if (b >= 250) return in.Int();
    const int64_t span = static_cast<int64_t>(count < 0 ? 0 : count) + 3;
    return static_cast<int32_t>(b % span) - 1;
}

// A row of an index among the count's (fill(row, index)); a negative index
// must give a zero row.
template <class Row, class Fill>
void CheckedRow(Input& in, int32_t count, Row& row, Fill fill, const char* what) {
    const int32_t index = RowIndex(in, count);
    fill(&row, index);
    if (index < 0) ZeroOrFinding(row, what);
}

// ---- the calls ----

void SetUp(Input& in) {
    const uint8_t which = in.Byte();
    const cv7_hwnd window = which % 3 == 0 ? kHostWindow : which % 3 == 1 ? 0 : 1;
    if (which & 4) {
        const std::vector<uint8_t> bytes = in.Blob();
        fuzzing::WriteFileBytes(SettingsFile(), bytes.data(), bytes.size());
    }
    host.stop_after = (which & 8) ? in.Byte() : 0;
    ReadSettingsAndSetupWindowMessaging(window, (which & 16) ? nullptr : Yield, &host);
}

void OneCall(Input& in) {
    static TAPIWordListEntryRec word_row;
    static TAPIKeyWordEntryRec key_row;
    static TAPICollocateEntryRec colloc_row;
    static TAPIKwickerEntryRec conc_row;
    switch (in.Byte() % 36) {
        case 0: SetUp(in); break;
        case 1: {
            const uint8_t b = in.Byte();
            SetCurrentTool(b < 200 ? b % kToolCount : b | (in.Byte() << 8));
            break;
        }
        case 2:
            host.stop_after = in.Byte();
            host.yields = 0;
            SetProcessMessages(in.Flag() ? Yield : nullptr, &host);
            break;
        case 3: SetProgressShowProc(in.Flag() ? Show : nullptr, nullptr); break;
        case 4: SetProgressBarPositionProc(in.Flag() ? Position : nullptr, nullptr); break;
        case 5: {
            const uint8_t b = in.Byte();
            const std::u16string name = b % 3 == 0 ? FileToLoad(in, "text.txt")
                                                   : Name(Texts() / (std::string(1, 'a' + b % 4) + ".txt"));
            AddAFileToProcess(name.c_str());
            break;
        }
        case 6: {
            static const char* const kMasks[] = {"*.txt", "*.*", "a*", "*.lst", "", "*"};
            const uint8_t b = in.Byte();
            const fs::path folder = b & 8 ? Run() : Texts();
            const std::u16string mask = Name(folder) + u"/" + Name(kMasks[b % std::size(kMasks)]);
            AddAllFiles(mask.c_str(), b & 16);
            break;
        }
        case 7: {
            const int32_t count = GetFilesToProcessCount();
            // nil for an index outside the list, as for a tool without one
            if (const char16_t* name = GetAFileToProcess(RowIndex(in, count)))
                NameEndsInside(name, CV7_MAX_PATH_CHARS + 1, "a file to process without an end");
            break;
        }
        case 8: FreeFilesToProcess(); break;
        case 9: {
            const int32_t kind = in.Byte();
            SetupSearchWords(kind | (in.Byte() < 16 ? 0x100 : 0));
            break;
        }
        case 10: ClearSearchWords(in.Byte() % 5); break;
        case 11: {
            const std::u16string word = in.Word();
            AddASearchWord(word.c_str(), in.Byte() % 5);
            break;
        }
        case 12: {
            const std::u16string name = FileToLoad(in, "search.txt");
            LoadSearchWordsFromFile(name.c_str(), in.Count());
            break;
        }
        case 13: {
            const uint8_t b = in.Byte();
            const std::u16string folder = b & 4 ? Name(Out() / "lists") : b & 8 ? Name(Out()) : u"";
            ComputeWordList(b & 1, b & 2, folder.c_str());
            break;
        }
        case 14: {
            const int32_t count = GetWordlistCount();
            const cv7_boolarg by_frequency = in.Flag();
            CheckedRow(
                in, count, word_row,
                [by_frequency](TAPIWordListEntryRec* row, int32_t index) { GetWordListDetails(row, index, by_frequency); },
                "a word-list row of a negative index is not zero");
            break;
        }
        case 15: {
            const std::u16string name = NameToSave(in, ".lst");
            SaveWordList(name.c_str(), in.Flag());
            break;
        }
        case 16: {
            const std::u16string name = NameToSave(in, "");
            ComputeWordListIndex(name.c_str());
            break;
        }
        case 17: {
            const std::u16string name = NameToSave(in, "");
            ComputeAndSaveIndexMovingWindow(name.c_str());
            break;
        }
        case 18:
            PathEndsInside(GetSavedWordlistFilename(), "the saved word list's name without an end");
            PathEndsInside(GetSavedWordlistIndexFilename(), "the saved index's name without an end");
            PathEndsInside(GetSavedWordlistIndexMovingWindowFilename(), "the moving window's name without an end");
            break;
        case 19: FreeUpWordlist(); break;
        case 20: {
            TAPICollocatesResultRec result;
            const std::u16string output = NameToSave(in, ".txt");
            const std::u16string list = FileToLoad(in, "colloc.lst");
            ComputeAndSaveCollocatesForWholeWordList(in.Flag() ? &result : nullptr, output.c_str(), list.c_str());
            break;
        }
        case 21:
            CheckedRow(in, GetCollocateCount(), colloc_row, GetCollocateDetails,
                       "a collocate row of a negative index is not zero");
            break;
        case 22: {
            const int32_t unused1 = in.Count();
            ComputeDadezidance(unused1, in.Count());
            break;
        }
        case 23:
            CheckedRow(in, GetDadezidanceCount(), conc_row, DadezidanceLine,
                       "a dadezidance row of a negative index is not zero");
            break;
        case 24: SetDadezidanceCount(in.Count()); break;
        case 25: {
            const std::u16string report = NameToSave(in, ".txt");
            const int32_t hits = in.Count();
            const int32_t examples = in.Count();
            ComputeDadezidanceHits(report.c_str(), hits, examples, in.Flag());
            break;
        }
        case 26: {
            const std::u16string name = NameToSave(in, ".cnc");
            SaveDadezidance(name.c_str(), in.Flag());
            break;
        }
        case 27: PathEndsInside(GetSavedDadezidanceFilename(), "the saved dadezidance's name without an end"); break;
        case 28: FreeUpConc(); break;
        case 29: {
            const int32_t unused1 = in.Count();
            const int32_t unused2 = in.Count();
            const std::u16string study = FileToLoad(in, "study.lst");
            const std::u16string reference = FileToLoad(in, "reference.lst");
            ComputeKeyWords(unused1, unused2, study.c_str(), reference.c_str());
            break;
        }
        case 30:
            CheckedRow(in, GetKeyWordlistCount(), key_row, GetKeyWordDetails,
                       "a key-word row of a negative index is not zero");
            break;
        case 31: {
            const std::u16string name = NameToSave(in, ".kws");
            SaveKeyWordList(name.c_str(), in.Flag());
            break;
        }
        case 32:
            PathEndsInside(GetSavedKeyWordlistFilename(), "the saved key words' name without an end");
            PathEndsInside(GetReferenceCorpusFilename(), "the reference corpus's name without an end");
            break;
        case 33: FreeUpKeywords(); break;
        case 34: StopProcessing(); break;
        default: {
            // A text of the input's among the texts.
            const std::vector<uint8_t> bytes = in.Blob();
            fuzzing::WriteFileBytes(Texts() / "e.txt", bytes.data(), bytes.size());
            break;
        }
    }
}

constexpr TUnitSteps kApiLibrary[] = {{ApiLibraryStart, ApiLibraryUnload}};

// The state of a library just loaded, the host's set-up call made.
void Fresh() {
    static tool_type first_tool = [] {
        SetUserFolders(&Folders());
        fuzzing::StartOnce(tt_API_tool, kApiLibrary);
        return current_tool_var;
    }();
    ResetEngineHolders();
    std::memset(&APIExchangeRec, 0, sizeof APIExchangeRec);
    APIProgressShowProc = {};
    APIProgressBarPositionProc = {};
    AYieldProcessProc = {};
    panic_mode = panic_no_panic;
    host = HostState{};
    DiscardMessages(0);
    ResetTokenpool();
    current_tool_var = first_tool;
    PrepareRun();
    ReadSettingsAndSetupWindowMessaging(kHostWindow, Yield, &host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fresh();
    Input in{data, size};
    for (int call = 0; call < kMaxCalls && !in.Empty(); ++call) OneCall(in);
    DiscardMessages(0);
    return 0;
}
