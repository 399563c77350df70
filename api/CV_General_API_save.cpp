/*
 * Guards and performs the saves of run results. It gathers the files a run reads, both its texts
 * and the side files (word lists, search words, settings, tag and lemma/match/stop/relation
 * lists), keyed by device and inode, so that differently spelled paths to one file match. A save
 * path runs SaveRunResult, then NamesAFileToSave, then NameASaveWrites, then RunInputAt against
 * those inputs, then SavedHolderResult, which makes the target folder and calls the holder's save.
 * Failures are posted to the host, and SaidWhySaveFailed adds a reason only when the holder posted
 * none.
 */
#include "api/CV_General_API_save.h"

#include <sys/stat.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_types.h"
#include "api/inifileU.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/results/work_derived.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SaveTargets.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/records/list_types.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {

namespace {

// A name of blanks only, or one ending in a folder delimiter, names no file:
// the holder would make it a hidden ".lst" (or ".txt") in that folder.
bool NamesAFile(std::u16string_view name) {
    // Trailing blanks are ignored: "dir/ " ends in a delimiter, and a name of blanks only gives
    // npos, so neither names a file.
    const size_t last = name.find_last_not_of(u' ');
    return last != std::u16string_view::npos && name[last] != u'/' && name[last] != u'\\';
}

constexpr std::u16string_view kTextChosen = u"one of the texts to process";

// A path's device and inode, or nothing when it cannot be looked up.
bool IdentityOf(std::u16string_view path, std::pair<uint64_t, uint64_t>& id) {
    struct stat st;
    // stat follows links, so a link and its target get the same identity, as do two hard links.
    if (path.empty() || ::stat(ToPath(path).c_str(), &st) != 0) return false;
    id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

}  // namespace

std::vector<TFileRead> FilesReadBesidesTexts() {
    static constexpr std::u16string_view kWordListRoles[kAPIWordListReadRoles] = {
        u"the key words' study list", u"the key words' reference list", u"the word list of whole-list-collocates"};
    static constexpr std::u16string_view kListRoles[kLemmaMatchStopOptionCount] = {
        u"the lemma file", u"the match-list file", u"the stop-list file", u"the relation-word file"};
    std::vector<TFileRead> files;
    const auto add = [&files](const std::u16string& name, std::u16string_view role) {
        // Roles with no file name recorded are left out.
        if (!name.empty()) files.push_back({name, std::u16string(role)});
    };
    for (int role = 0; role < kAPIWordListReadRoles; ++role) add(APIWordListsRead[role], kWordListRoles[role]);
    add(APISearchWordFileRead, u"the search-word file");
    add(APISettingsFileRead, u"the settings file");
    add(TagsToExcludeFilename, u"the tags-to-exclude file");
    add(TagListFilename, u"the tag file");
    add(TagsToTranslateFilename, u"the tags-to-translate file");
    // Covers every tool's four lists, not only those of the current tool.
    for (int tool = 0; tool < kToolCount; ++tool)
        for (int kind = 0; kind < kLemmaMatchStopOptionCount; ++kind)
            add(GetLemmaMatchStopFilename(static_cast<tool_type>(tool), static_cast<TLemmaMatchStopOptions>(kind)),
                kListRoles[kind]);
    return files;
}

TTextsOfTheRun::TTextsOfTheRun(TCVFileDetails& files) {
    // Texts are added with an empty role, then the side files with their roles.
    for (int32_t i = 0; i < files.FileCount(); ++i) Add(files.FullFilename(i));
    for (const TFileRead& file : FilesReadBesidesTexts()) Add(file.name, file.role);
}

void TTextsOfTheRun::Add(const std::u16string& name, std::u16string_view role) {
    std::pair<uint64_t, uint64_t> id;
    // A path that cannot be looked up is not recorded. emplace keeps the first entry for an
    // identity, so a text that is also a side file keeps the empty role.
    if (IdentityOf(name, id)) texts_.emplace(id, TFileRead{name, std::u16string(role)});
}

void TTextsOfTheRun::AddTextsChosen() {
    for (const auto& files : APIFilesToProcess)
        for (int32_t i = 0; files && i < files->FileCount(); ++i) Add(files->FullFilename(i), kTextChosen);
}

const TFileRead* TTextsOfTheRun::InputAt(std::u16string_view path) const {
    std::pair<uint64_t, uint64_t> id;
    // With nothing recorded, the answer is null without a stat.
    if (texts_.empty() || !IdentityOf(path, id)) return nullptr;
    const auto found = texts_.find(id);
    return found == texts_.end() ? nullptr : &found->second;
}

std::u16string TTextsOfTheRun::TextAt(std::u16string_view path) const {
    const TFileRead* input = InputAt(path);
    return input == nullptr ? std::u16string() : input->name;
}

bool SparesTheTexts(const TTextsOfTheRun& texts, std::u16string_view output, std::u16string_view what,
                    std::u16string_view written_for) {
    const TFileRead* input = texts.InputAt(output);
    if (input == nullptr) return true;
    // When written_for leads to the same input, the message says "it". Example: a report written
    // for text X onto X itself reads "... would be written over it".
    const bool itself = !written_for.empty() && texts.TextAt(written_for) == input->name;
    PostFailureToShell(u"not run: " + std::u16string(what) + u" would be written over " +
                       (itself ? std::u16string(u"it")
                               : input->name + (input->role.empty() ? std::u16string() : u", " + input->role)));
    return false;
}

bool SparesNoPlainFile(const std::u16string& output, std::u16string_view what) {
    struct stat st;
    // lstat does not follow links: a missing path, a regular file or a symlink passes, while a
    // folder, device or FIFO is refused.
    if (::lstat(ToPath(output).c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return true;
    PostFailureToShell(u"not run: " + std::u16string(what) + u" would be written over " + output + u", " +
                       NonPlainFileKind(st.st_mode, output));
    return false;
}

std::u16string WordListInputProblem(const std::u16string& path, T_WholeWordlistHolder& probe) {
    struct stat st;
    if (::stat(ToPath(path).c_str(), &st) != 0) return u"no such file";
    if (!S_ISREG(st.st_mode)) return NonPlainFileKind(st.st_mode, path);
    if (st.st_size == 0) return u"empty";
    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(path, fmOpenRead | fmShareDenyNone | fmPlainFileOnly);
    } catch (...) {
        return ExceptionText(std::current_exception());
    }
    // Read as ReadWholeFromFile reads it, to see where a read that fails
    // stops: at the end of the file the list was cut short.
    bool read = false;
    try {
        TCheckSignature head;
        // A file shorter than the head is "truncated", before the type is looked at.
        if (stream->Read(&head, sizeof head) != static_cast<int64_t>(sizeof head)) return u"truncated";
        if (DiskFileType(head) != lt_word_list) return u"not a word list";
        if (head.signature > CurrentSignature[tt_wordlist]) return u"made by a newer version";
        // Format numbers below 35 have another head.
        if (head.signature >= 35 && head.signature < CurrentSignature[tt_wordlist]) return u"made by an older version";
        if (head.signature != CurrentSignature[tt_wordlist]) return u"not a word list";
        // The probe gets the head that was already consumed, then reads the rest from the stream's
        // current position.
        probe.fCheck = head;
        read = probe.ReadWholeFromStream(*stream);
    } catch (const EReadError&) {
        return u"truncated";
    } catch (...) {
        return u"damaged: " + ExceptionText(std::current_exception());
    }
    // A failed read that stopped at the end of the file counts as "truncated"; one that stopped
    // earlier counts as "damaged".
    if (!read) return stream->Position() >= stream->Size() ? u"truncated" : u"damaged";
    // Set only when the whole list was read.
    probe.SavedFilename = path;
    return {};
}

bool PostedWordListInputProblem(const std::u16string& path, std::u16string_view role, T_WholeWordlistHolder& probe) {
    const std::u16string problem = WordListInputProblem(path, probe);
    if (problem.empty()) return false;
    PostFailureToShell(problem + u": " + path + u" (" + std::u16string(role) + u")");
    return true;
}

bool FolderReadyForSaving(const std::filesystem::path& folder) {
    std::error_code ec;
    // An empty folder, as for a bare file name, counts as ready.
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    std::error_code there;
    // Re-tested with its own error code. When creation reported no error but no folder exists, the
    // message says "not a folder".
    if (std::filesystem::is_directory(folder, there)) {
        PostNoticeToShell(u"folder made: " + FromPath(folder));
        return true;
    }
    PostFailureToShell(u"cannot make folder " + FromPath(folder) + u": " +
                       UTF8ToString(ec ? ec.message() : std::string("not a folder")));
    return false;
}

namespace {

// A save that failed without saying why: why its file could not be written,
// when that is known, with the name.
bool SaidWhySaveFailed(uint64_t reasons_before, const std::u16string& name) {
    // Posts only when nothing was posted since reasons_before, so a save that already gave a
    // reason is not reported twice. Always answers false, so callers can return it.
    if (ReasonsPostedToShell() == reasons_before) {
        const std::u16string& why = LastSaveFailure();
        if (LastSaveStopped())
            PostFailureToShell(why);
        else
            PostFailureToShell(u"not saved: " + name + u": " + (why.empty() ? std::u16string(u"the save failed") : why));
    }
    return false;
}

}  // namespace

std::filesystem::path FolderASaveWrites(const std::u16string& name) {
    // A descriptor is written through: there is no folder to make.
    if (NamesADescriptor(name)) return {};
    try {
        // FileASaveReplaces may throw; the given name's parent is then used instead.
        return ToPath(FileASaveReplaces(name)).parent_path();
    } catch (...) {
        // The save itself says why the link cannot be followed.
        return ToPath(name).parent_path();
    }
}

namespace {

// SaveHolderResult, a text save going to text_name (a results file when it
// is empty).
bool SavedHolderResult(TCorvaneholder& holder, const std::u16string& name, const std::u16string& text_name,
                       TAPI_maxpathwidechar& field) {
    const bool as_text = !text_name.empty();
    // Checks the folder of the file the save actually writes: the text name, or the holder's
    // SavedFileNameFor(name).
    if (!FolderReadyForSaving(FolderASaveWrites(as_text ? text_name : holder.SavedFileNameFor(name)))) return false;
    const uint64_t reasons_before = ReasonsPostedToShell();
    if (as_text) {
        // A text save leaves the holder's SavedFilename alone: the field
        // gets the name the text went to.
        if (!holder.SaveWholeListAsText(text_name)) return SaidWhySaveFailed(reasons_before, text_name);
        CopyFileNameToField(text_name, field);
        return true;
    }
    // The holder's SavedFilename, not the given name, goes into the field.
    if (!holder.SaveToFile(name, 0, 0, 0)) return SaidWhySaveFailed(reasons_before, name);
    CopyFileNameToField(holder.SavedFilename, field);
    return true;
}

// Posts "not saved: no file name given" for a name that names no file.
bool NamesAFileToSave(std::u16string_view name) {
    if (NamesAFile(name)) return true;
    // A blank name is reported without the name; "dir/" gives "not saved: no file name given:
    // dir/".
    const bool blank = name.find_first_not_of(u' ') == std::u16string_view::npos;
    PostFailureToShell(u"not saved: no file name given" + (blank ? std::u16string() : u": " + std::u16string(name)));
    return false;
}

}  // namespace

bool SaveHolderResult(TCorvaneholder* holder, std::u16string_view name, bool as_text, TAPI_maxpathwidechar& field) {
    if (holder == nullptr || !NamesAFileToSave(name)) return false;
    const std::u16string given(name);
    // Does not compare against the run's inputs, and a text save always goes to the name with
    // ".txt", unlike NameASaveWrites.
    return SavedHolderResult(*holder, given, as_text ? ChangedFileExt(given, u".txt") : std::u16string(), field);
}

std::u16string RunInputAt(std::u16string_view path) {
    TTextsOfTheRun inputs;
    // Takes every tool's chosen texts with the role "one of the texts to process", then the side
    // files.
    inputs.AddTextsChosen();
    for (const TFileRead& file : FilesReadBesidesTexts()) inputs.Add(file.name, file.role);
    const TFileRead* input = inputs.InputAt(path);
    return input == nullptr ? std::u16string() : input->role;
}

std::u16string NameASaveWrites(TCorvaneholder& holder, const std::u16string& name, bool as_text) {
    if (!as_text) return holder.SavedFileNameFor(name);
    // A text save keeps the given name when SavedUnderTheNameGiven says so; otherwise it gets
    // ".txt".
    return SavedUnderTheNameGiven(name) ? name : ChangedFileExt(name, u".txt");
}

bool SaveRunResult(TCorvaneholder* holder, std::u16string_view name, bool as_text, TAPI_maxpathwidechar& field) {
    if (holder == nullptr || !NamesAFileToSave(name)) return false;
    const std::u16string given(name);
    const std::u16string written = NameASaveWrites(*holder, given, as_text);
    // The name actually written is checked, not the one given.
    const std::u16string input = RunInputAt(written);
    if (input.empty()) return SavedHolderResult(*holder, given, as_text ? written : std::u16string(), field);
    // Example: "a.lst" written as itself gives "not saved: a.lst is the stop-list file"; "a"
    // written as "a.txt" gives "not saved: a goes to a.txt, ...".
    PostFailureToShell(u"not saved: " + given + (written == given ? u" is " : u" goes to " + written + u", ") + input);
    return false;
}

}  // namespace cv
