// Unit PeruseDir: the folder walker that collects the files matching the
// user's masks in a folder, its subfolders and the zip archives in them; the
// list of found files; and the holder of one folder with what was found in it.
//
// Files on this platform. A folder is listed in code-unit order of the names
// ("." and ".." never). Attributes are the DOS-style bits below: a name
// beginning with "." is hidden; anything that is neither a regular file nor a
// folder (a pipe, socket or device) counts as a system file; a regular file
// has the archive bit, and the read-only bit when its owner may not write it.
// Symbolic links are followed; an entry whose target cannot be read is passed
// over. Names are matched with MatchesMask (WideMasks.h); a name that is not
// UTF-8 is matched with U+FFFD for each byte that is not.
//
// Sizes. A record's Size is a signed 32-bit field, stored so in the list's
// stream: a file or archive entry of 2 GiB or more is given 2147483647.
//
// Names inside archives. An archive entry's ShortName is the composite name
// (zip_utils.h): folder + archive name + "\" + the entry's name as stored.
// Folder entries of an archive are passed over. Number_Within_Zip is 16-bit,
// so entries after the 32767th of an archive are not listed; such an archive
// is reported through fOnZipProblem.
//
// Stream layout of TMySearchRecList (little-endian): int32 count n, then n
// times 20 bytes (DateTime float64, Size int32, Attr int32, Number_Within_Zip
// int16, 2 zero bytes) followed by ShortName as a stored string (WriteAString).
// Stream layout of TFolderful: fSort (1 byte), fstarts, fends, fdirnum (int32
// each), fDirname (stored string), then the list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Lists.h"
#include "platform/vcl/Objects.h"
#include "platform/vcl/StringLists.h"
#include "runtime/identity/basic_types.h"
#include "runtime/lists/Useful_Classes.h"

namespace cv {

inline constexpr int32_t kFileAttrReadOnly = 0x01;
inline constexpr int32_t kFileAttrHidden = 0x02;
inline constexpr int32_t kFileAttrSystem = 0x04;
inline constexpr int32_t kFileAttrDirectory = 0x10;
inline constexpr int32_t kFileAttrArchive = 0x20;

enum TMySearchRecSort : uint8_t {
    sr_sort_none,
    sr_sort_by_name,
    sr_sort_by_date,
    sr_sort_by_size,
    sr_sort_by_attr,
    sr_sort_by_extension,
};

// Found files: a list of TMySearchRecHolder objects, which it owns (removing
// an item frees its holder, Extract hands it over). Adding or inserting an
// item makes the list unsorted (fSort none) again.
class TMySearchRecList : public TList {
public:
    TMySearchRecList() = default;
    ~TMySearchRecList() override;

    // Frees every holder, empties the list and sets the sort to none.
    void Clear() override;
    // Appends a new holder of the record; answers its index.
    int32_t AddRec(const TMySearchRec& rec);
    // Null for an index outside the list.
    TMySearchRecHolder* Holder(int32_t index) const;

    TMySearchRecSort SortKind() const { return fSort; }
    // Nothing when the kind is the current one; otherwise sorts: by name, the
    // short names ignoring case; by date, later first; by size and by
    // attributes, ascending; by extension (with its dot), ignoring case.
    // sr_sort_none keeps the order. Equal keys end in no particular order.
    void SetSort(TMySearchRecSort kind);

    // The record; all zero for an index outside the list.
    TMySearchRec GetAMySearchRec(int32_t index) const;
    // The index of a record with the same Size, DateTime and ShortName
    // (case-sensitive), or -1. An unsorted list is searched from the start; a
    // sorted one by halving on its sort key (yielding each step), and from
    // the start when the record found under an equal key is another one.
    int32_t IndexOF(const TMySearchRec& rec) const;
    int32_t Find(const TMySearchRec& rec) const { return IndexOF(rec); }

    // Appends the stored records. A negative count, a count the bytes left
    // cannot hold, a short stream or a bad string raises EReadError; nothing
    // is appended then. Answers true.
    bool ReadFromStream(TStream& stream);
    // Answers true; a stream that takes fewer bytes raises EWriteError.
    bool SaveToStream(TStream& stream) const;

protected:
    void Notify(void* item, TListNotification action) override;

private:
    TMySearchRecSort fSort = sr_sort_none;
};

class TPeruseDir;

// One folder and the files found in it.
class TFolderful : public TObject {
public:
    // The folder, given a trailing "/" when it lacks a delimiter.
    explicit TFolderful(std::u16string_view folder);
    ~TFolderful() override;

    // Frees the list (FillList and the readers make a new one).
    void Clear();
    // The walker's HandleAllFilesIn of this folder into this list.
    void FillList(TPeruseDir& walker);

    // The layout in the header. Reading replaces the fields and the list only
    // when the whole layout was read: a short stream, a sort kind out of range
    // or a bad count raises EReadError and leaves everything as it was.
    // Answer true. Files are saved through a temporary file beside them.
    bool ReadFromStream(TStream& stream);
    bool SaveToStream(TStream& stream) const;
    bool ReadFromFile(const std::u16string& file_name);
    bool SaveToFile(const std::u16string& file_name) const;

    // By index; an index outside the list (or no list) answers as shown.
    std::u16string fGetAShortName(int32_t index) const;  // empty
    // The folder and the short name; for an archive entry, whose short name
    // is already the full composite name, the short name. Empty.
    std::u16string fGetAFullname(int32_t index) const;
    TMySearchRec fGetASearchRec(int32_t index) const;              // all zero
    TMySimpleSearchRec fGetASimpleSearchRec(int32_t index) const;  // all zero; folder_number 0
    int64_t GetAFileSize(int32_t index) const;                     // -1
    bool fGetIsZipfile(int32_t index) const;                       // false; Number_Within_Zip > 0
    // Renames file `index` to new_name (a full name) and keeps its file-name
    // part as the short name. A file of the new name is never replaced. A
    // failed rename, or an archive entry, raises Exception "cannot rename %s"
    // with the old full name. Nothing for an index outside the list.
    void fSetAFullName(int32_t index, const std::u16string& new_name);
    // 0 when fProcessing_files is false or there is no list; else the count.
    int32_t fGetTotalFiles() const;
    bool fEmpty() const { return fGetTotalFiles() == 0; }
    // Sorts the list (when there is one) and keeps the kind.
    void fSetSort(TMySearchRecSort kind);
    const std::u16string& fGetDirName() const { return fDirname; }

    TMySearchRecSort fSort = sr_sort_none;
    int32_t fdirnum = 0;  // fdirnum, fstarts and fends are the owner's to use
    int32_t fstarts = 0;
    int32_t fends = 0;
    std::unique_ptr<TMySearchRecList> fThisList;
    std::u16string fDirname;  // with a trailing delimiter
    bool fProcessing_files = true;
};

// The folder walker.
//
// Walking stops at the next test of fProcessing_files once the owner (an
// event or the yield procedure) clears it; every loop of the walker tests it.
// Events whose function is empty are not called. A long loop yields
// (MyYieldProcess) once per step. With the debug log on, the walker logs what
// it searches, finds and ignores.
class TPeruseDir : public TObject {
public:
    using TZipStartReadingEvent = std::function<void(const std::u16string& zip_file_name)>;
    using TCheckFileAcceptableEvent = std::function<bool(const TMySearchRec& rec, bool in_a_zip)>;
    using TFoundDirEvent = std::function<void(const std::u16string& folder)>;
    using TZipReadingEvent = std::function<void(int32_t entry_index, int32_t entry_count)>;
    using TDoneZipReadingEvent = std::function<void(int32_t zips_handled)>;
    using TNotifyEvent = std::function<void(TObject* sender)>;
    using TSkippedEvent = std::function<void(const std::u16string& path, const std::u16string& reason)>;
    using TFolderIds = std::set<std::pair<uint64_t, uint64_t>>;  // device and inode

    // Keeps the file-mask text and builds the five mask lists (BuildAMask);
    // an excluded-folder mask that does not begin with "*\" (or "*/") gets it
    // in front, so "temp" excludes a folder named temp at any depth.
    TPeruseDir(std::u16string_view file_masks, std::u16string_view folder_masks,
               std::u16string_view zip_entry_masks, std::u16string_view excluded_folders,
               std::u16string_view excluded_extensions, bool checking_macos_files, bool examine_zips,
               bool treat_zips_like_any_other_file, bool accept_system_files, bool accept_hidden_files);
    ~TPeruseDir() override;

    // Collects the matching files of one folder (not its subfolders) into the
    // list, which may be null (the events still fire): first, when
    // fExamineZips, the entries of the folder's archives whose names match
    // the part of the file-mask text before its first "." followed by ".zip";
    // then, for each mask of the file-mask text in order (fFilemasks: split
    // at ";" and CR LF), the files it matches, in name order. A file two masks match is listed twice. A
    // missing folder gives nothing. Hidden files (unless accepted), files
    // with an excluded extension and archives (unless treated like any other
    // file) are passed over; a matching name that cannot be a text is left
    // out and reported through fOnSkipped with the reason: "a file name that
    // is not UTF-8", "a link loop", "a link to nothing" (or the system's
    // text of what else kept it from being looked at), and, unless system
    // files are accepted, "a named pipe", "a socket" or "a device".
    void HandleAllFilesIn(const std::u16string& folder, TMySearchRecList* list);
    // The matching entries of the archive folder + zip_name (folder with a
    // trailing delimiter). An archive that cannot be opened or read is
    // reported through fOnZipProblem and left (fOnDoneZipReading is then not
    // called); what was listed before the failure stays.
    void AddAZip(TMySearchRecList* list, const std::u16string& folder, const std::u16string& zip_name);
    // Reports every subfolder below the start folder that matches a folder
    // mask, through fOnFoundDir (full name, no trailing delimiter), each
    // before the folders inside it; the start folder itself is not reported.
    // Each folder mask walks the tree on its own. Folders whose names begin
    // with "." are passed over, and so are excluded folders with everything
    // below them. A folder reached again through a symbolic link is not
    // walked twice, nor is the start folder reached again (through a link).
    // A folder is not walked, and is reported through fOnSkipped, when its
    // name is not UTF-8 ("a folder name that is not UTF-8") or when it is one
    // holding the start folder, reached through a link ("a link to a folder
    // that holds it").
    void ProcessAllSubDirectories(const std::u16string& start_folder);

    std::u16string fFilemaskStr;
    std::u16string fZipExtension;  // ".zip"
    TStringList fZipMasks;
    TStringList fDirExcludeMasks;
    TStringList fExtExcludeMasks;
    TStringList fDirmasks;
    TStringList fFilemasks;
    int32_t ftotal_files_in_zips = 0;
    int32_t fzips_examined = 0;
    int32_t fsubdir_counter = 0;
    bool fCheckingMACOS_files;
    bool fTreatZipsLikeAnyOtherFile;
    bool fAcceptSystemFiles;
    bool fAcceptHiddenFiles;
    bool fProcessing_files = true;
    bool fExamineZips;
    TZipStartReadingEvent fOnZipStartReading;
    TCheckFileAcceptableEvent fOnCheckFileAcceptableEvent;
    TFoundDirEvent fOnFoundDir;
    TZipReadingEvent fOnZipReading;
    TDoneZipReadingEvent fOnDoneZipReading;
    TNotifyEvent fOnZipProblem;
    TSkippedEvent fOnSkipped;  // the full name and why it is left out

private:
    void EnsureExcludedFoldersHavePathmarks();
    void ZipSkipped();
    bool HasExcludedExtension(std::u16string_view name) const;
    void Skipped(const std::u16string& path, const std::u16string& reason);
    void WalkFolders(const std::u16string& folder, const std::u16string& mask, TFolderIds& visited,
                     const TFolderIds& holding);
};

}  // namespace cv
