// The results-file head, the extra-stuff block and the settings blocks that
// the tool bodies place with the holder's helpers.
#include <algorithm>
#include <cstring>

#include "corpus/results/work_derived.h"
#include "runtime/identity/my_types.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/wdef_old.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

// KWSettingsRead reads each of these three layouts as raw bytes and tells them apart by fixed
// offsets. Fixing their sizes here keeps those offsets valid: the int32 at 640 ends at byte 644 of
// 1212, and the one at 1184 ends at byte 1188 of 2256.
static_assert(sizeof(CV4_keywords_settings_type) == 1212);
static_assert(sizeof(CV_keywords_settings_type_old) == 2256);
static_assert(sizeof(CV_keywords_settings_type32) == 2664);

namespace {

// Key-words settings of the fourth layout carry a value of 0 or more here;
// those of the older fifth layout carry 3 at kV5OldMarkOffset.
constexpr size_t kV4MarkOffset = 640;
constexpr size_t kV5OldMarkOffset = 1184;
constexpr int32_t kV5OldMark = 3;
// A stored layout version of exactly 5 holds the current key-words record with an older font
// field, which is converted. Versions below 5 go through the probing of the older layouts.
constexpr int32_t kLayoutVersionWithOldFont = 5;

// Reads all of a record's bytes; False when fewer came.
template <class T>
bool ReadRecord(TStream& stream, T& record) {
    // A short read, for example at the end of the stream, gives false even though the bytes that
    // did come are already in the record.
    return stream.Read(&record, sizeof(T)) == static_cast<int64_t>(sizeof(T));
}

template <class T>
bool WriteRecord(TStream& stream, const T& record) {
    // Like ReadRecord, this is true only when every byte of the record was written.
    return stream.Write(&record, sizeof(T)) == static_cast<int64_t>(sizeof(T));
}

// memcpy reads the int32 at any byte offset without needing alignment. The caller must keep offset
// plus 4 within the record.
int32_t Int32At(const void* record, size_t offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

// |v|; the smallest int32 has none and reads as the largest.
int32_t AbsoluteMaxWanted(int32_t v) { return v == INT32_MIN ? INT32_MAX : (v < 0 ? -v : v); }

}  // namespace

// ---- the extra-stuff block ----

bool TCorvaneHolderExtraStuffHolder::ReadFromStream(TStream& stream) {
    // Everything is reset first, so a failed read or an older layout leaves default values,
    // including an empty parent name.
    data = TCorvaneHolderExtraStuff{};
    TCorvaneHolderExtraStuffStored& stored = data;
    // stored refers to the fixed stored part of data, so only that record is read here. The parent
    // name follows it in the stream.
    if (!ReadRecord(stream, stored)) return false;
    // Older layouts carry a fixed-size tail where newer ones carry the parent name. The tail is
    // read and dropped so the stream ends after the block, and the result says whether the whole
    // tail came.
    if (stored.CorvaneHolderVersion < kExtraStuffLayoutVersion) {
        uint8_t older_tail[kExtraStuffOldTailSize];
        return stream.Read(older_tail, sizeof older_tail) == static_cast<int64_t>(sizeof older_tail);
    }
    // A parent name that cannot be read in full would leave the body read
    // out of step: the block fails instead.
    const int64_t start = stream.Position();
    // The count is read only to check it. A count above kParentFilenameLimit, or one the stream
    // cannot hold at two bytes a character, fails the block. The position then goes back so that
    // ReadAString reads the count itself.
    int32_t count = 0;
    if (stream.Read(&count, sizeof count) != static_cast<int64_t>(sizeof count)) return false;
    if (count > kParentFilenameLimit || !stream.CountFits(count, sizeof(char16_t))) return false;
    stream.SetPosition(start);
    data.parent_filename = ReadAString(stream, kParentFilenameLimit);
    return true;
}

// The fixed record is written, then the parent name. This is the order ReadFromStream expects when
// the stored version is kExtraStuffLayoutVersion or later.
bool TCorvaneHolderExtraStuffHolder::SaveToStream(TStream& stream) {
    const TCorvaneHolderExtraStuffStored& stored = data;
    return WriteRecord(stream, stored) && WriteAString(stream, data.parent_filename);
}

// ---- the head ----

bool TCorvaneholder::StartSaveToFile(TStream& stream, const std::u16string&, int32_t height, int32_t width,
                                     int32_t dpi) {
    // The head is rebuilt from zeros on each save. The signature is 0 when the tool index is
    // outside the table. The resolution is stored negated, so 96 dpi becomes -96, and INT32_MIN,
    // which has no negation, is stored as INT32_MAX.
    fCheck = TCheckSignature{};
    fCheck.signature = current_tool_var < kToolCount ? CurrentSignature[current_tool_var] : 0;
    fCheck.screen_res = dpi == INT32_MIN ? INT32_MAX : -dpi;
    fCheck.save_height = height;
    fCheck.save_width = width;
    // A list type outside the table leaves type_of_data zeroed.
    if (MainFile.ListType < kListTypeCount) fCheck.type_of_data.Assign(list_signature32[MainFile.ListType]);
    ftextsettings.language_info.is_32_version = true;
    SourceTextFilename = u"none";
    // The version of the layout written, not a later one that was read.
    CorvaneExtraStuff->data.CorvaneHolderVersion = kExtraStuffLayoutVersion;
    // SaveToStream rewrites the head at this position after the body is written, so
    // StartSaveToFile must be called first.
    fHeadPosition = stream.Position();
    return WriteRecord(stream, fCheck);
}

// This runs after the body has been written. It sets the mark byte that tells ReadWholeFromStream
// an extra-stuff block follows, rewrites the head and appends the block. If the head write fails,
// the block is not written.
bool TCorvaneholder::SaveToStream(TStream& stream) {
    const int64_t body = stream.Position();
    CorvaneExtraStuff->data.CorvaneHolderVersion = kExtraStuffLayoutVersion;
    reinterpret_cast<uint8_t*>(&fCheck)[kExtraStuffMarkOffset] = kExtraStuffMark;
    // The head is rewritten where StartSaveToFile put it (the start of the
    // results file, not necessarily of the stream).
    stream.SetPosition(fHeadPosition);
    const bool head_ok = WriteRecord(stream, fCheck);
    stream.SetPosition(body);
    return head_ok && CorvaneExtraStuff->SaveToStream(stream);
}

// A file is accepted only when its head signature matches the current tool's. A tool index outside
// the table refuses every file.
bool TCorvaneholder::StartReadFromStream(TStream& stream) {
    if (!ReadRecord(stream, fCheck)) return false;
    return current_tool_var < kToolCount && fCheck.signature == CurrentSignature[current_tool_var];
}

// The list type comes from the head even when no extra block follows. Without the mark byte, the
// block gets defaults and the read succeeds. The entries callback runs only for a positive count.
bool TCorvaneholder::ReadWholeFromStream(TStream& stream) {
    MainFile.ListType = DiskFileType(fCheck);
    if (reinterpret_cast<const uint8_t*>(&fCheck)[kExtraStuffMarkOffset] != kExtraStuffMark) {
        CorvaneExtraStuff->data = TCorvaneHolderExtraStuff{};
        return true;
    }
    if (!CorvaneExtraStuff->ReadFromStream(stream)) return false;
    const int32_t entries = CorvaneExtraStuff->MainListCount();
    if (fOnMainListEntriesKnown && entries > 0) fOnMainListEntriesKnown(entries);
    return true;
}

// ---- settings blocks ----

bool TCorvaneholder::SavedColours(TStream& stream) { return WriteRecord(stream, vestigial_spare); }

// These bytes are read and written unchanged, keeping the place of the later blocks in the stream.
bool TCorvaneholder::ReadColours(TStream& stream) { return ReadRecord(stream, vestigial_spare); }

// The flag is set before writing, so every saved text-settings block carries it.
bool TCorvaneholder::SavedTextSettings(TStream& stream) {
    ftextsettings.language_info.is_32_version = true;
    return WriteRecord(stream, ftextsettings);
}

// After the stored settings are read by layout version, the font now set for the buffer replaces
// the one read, but only when both have the same language id.
bool TCorvaneholder::ReadTextSettings(TStream& stream) {
    if (!ReadInTextSettings(stream, ftextsettings, StoredLayoutVersion())) return false;
    textsett_rec32 now;
    GetTextSettings(now);
    if (now.language_info.lcid == ftextsettings.language_info.lcid)
        ftextsettings.language_info.new_win_font = now.language_info.new_win_font;
    return true;
}

// This changes the caller's settings in place. The version is raised to at least
// kKWSettingsMinVersion, and max_wanted is stored as zero or less: 50 and -50 both become -50, and
// 0 becomes -1. KWSettingsRead takes the absolute value, so 50 returns as 50 and 0 returns as 1.
bool TCorvaneholder::KWSettingsSaved(TStream& stream, CV_keywords_settings_type32& settings) {
    settings.version_number = std::max(settings.version_number, kKWSettingsMinVersion);
    const int32_t wanted = settings.max_wanted;
    settings.max_wanted = wanted == 0 ? -1 : (wanted < 0 ? wanted : -wanted);
    settings.settings_language.is_32_version = true;
    return WriteRecord(stream, settings);
}

// Below version 5 the layout is probed. The 1212-byte fourth layout is kept when its int32 at 640
// is 0 or more. Otherwise the reader rewinds and tries the 2256-byte older fifth layout, kept when
// it holds 3 at 1184. Failing both, it rewinds and reads the current record. A short read in
// either probe returns false at once.
bool TCorvaneholder::KWSettingsRead(TStream& stream, CV_keywords_settings_type32& settings) {
    settings = CV_keywords_settings_type32{};
    const int32_t version = StoredLayoutVersion();
    const int64_t start = stream.Position();
    bool ok = false;
    if (version < kLayoutVersionWithOldFont) {
        CV4_keywords_settings_type v4{};
        if (!ReadRecord(stream, v4)) return false;
        if (Int32At(&v4, kV4MarkOffset) >= 0) {
            settings = CV_keywords_settings_type32FromV4(v4);
            ok = true;
        } else {
            stream.SetPosition(start);
            CV_keywords_settings_type_old v5old{};
            if (!ReadRecord(stream, v5old)) return false;
            if (Int32At(&v5old, kV5OldMarkOffset) == kV5OldMark) {
                settings = CV_keywords_settings_type32FromV5OLd(v5old);
                ok = true;
            } else {
                stream.SetPosition(start);
                ok = ReadRecord(stream, settings);
            }
        }
    } else {
        ok = ReadRecord(stream, settings);
        if (version == kLayoutVersionWithOldFont)
            settings.settings_language.new_win_font =
                New_WinFontFromOldWin_Font(settings.settings_language.old_win_font);
    }
    // max_wanted is made non-negative even when ok is false.
    settings.max_wanted = AbsoluteMaxWanted(settings.max_wanted);
    return ok;
}

}  // namespace cv
