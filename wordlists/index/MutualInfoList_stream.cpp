// The relationship row (cells, stored form) and the saved form of the list.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/vcl/Classes.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/CodePages.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/lists/Useful_Classes.h"
#include "wordlists/index/MutualInfoList.h"

namespace cv {

namespace {

// Rows from this version on store the 84-byte record; rows of versions 4 to
// 15 the 56-byte old one, older rows its first 28 bytes.
constexpr int32_t kFirstVersionWithFeb2016Record = 16;
// Rows of versions below this store only the first kOldestRecordBytes of the old record (see
// ReadOldRecord).
constexpr int32_t kFirstVersionWithOldRecord = 4;
// Rows of versions below this keep the MI and Z scores in spareMI and spareZ rather than in
// scores, so ReadOldRecord copies them across.
constexpr int32_t kFirstVersionWithScores = 3;
// Rows of versions below this have no w1 and w2 after their two strings, so ReadFromStream leaves
// both at zero.
constexpr int32_t kFirstVersionWithTypeNumbers = 14;
// Byte count of the stored old record up to, but not including, spareLL; this is the whole row
// record for versions 1 to 3.
constexpr int64_t kOldestRecordBytes = offsetof(TMutualInfo_recOldStored, spareLL);

// Used as LastStreamError for every failed list read, with the exception message appended when one
// was thrown.
constexpr char16_t kReadError[] = u"MutualInfoList.readfromstream";

// The old row record at the version; the oldest rows keep the MI and Z
// scores in the reserved singles.
TMutualInfo_recOld ReadOldRecord(TStream& stream, int32_t version) {
    TMutualInfo_recOld old;
    if (version >= kFirstVersionWithOldRecord) {
        stream.ReadBuffer(&old.stored(), sizeof(TMutualInfo_recOldStored));
        return old;
    }
    // Reads only the leading part into a default-constructed record, so the fields from spareLL on
    // keep their default values.
    stream.ReadBuffer(&old.stored(), kOldestRecordBytes);
    if (version < kFirstVersionWithScores) {
        old.scores[MI_MI] = old.spareMI;
        old.scores[MI_Z] = old.spareZ;
    }
    return old;
}

}  // namespace

// ---------------------------------------------------------------------------
// Row

TMutualInfoEntry::TMutualInfoEntry(TCVBaseDataClass* AParent, bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode) {}

// Strings are freed only while the row has a Parent; a parentless row leaves p1 and p2 untouched.
TMutualInfoEntry::~TMutualInfoEntry() {
    if (Parent) FreeWords();
}

void TMutualInfoEntry::FreeWords() {
    DeleteEntryString(data.p1);
    DeleteEntryString(data.p2);
}

void TMutualInfoEntry::OnEntryCreated() {
    TCVBaseListObject::OnEntryCreated();
    // Zeroes the whole record after base setup, so a new row starts with null word strings and
    // zero scores and type numbers.
    data = TMutualInfo_recFeb2016{};
}

// Both words are replaced by the converted strings that BaseConvertedToUnicode returns, using the
// same code page for each.
void TMutualInfoEntry::ConvertToUnicode(int32_t code_page) {
    data.p1 = BaseConvertedToUnicode(code_page, data.p1);
    data.p2 = BaseConvertedToUnicode(code_page, data.p2);
}

float TMutualInfoEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    // Note the argument order: this method takes (row, col), but the parent's NumericalData takes
    // (col, row). Without a parent the value is 0.
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

std::u16string TMutualInfoEntry::MainWordOnly(bool) { return EntryStringText(data.p1); }

// Column 1 is the first word, column 3 the second and kSetColumn the category text; every other
// column yields an empty string.
std::u16string TMutualInfoEntry::GetAWordAsString(int32_t, int32_t col, bool) {
    switch (col) {
        case 1: return EntryStringText(data.p1);
        case 3: return EntryStringText(data.p2);
        case TMutualInfoList::kSetColumn: return GetCategory(col).s;
        default: return {};
    }
}

// Mirrors GetAWordAsString: only columns 1, 3 and kSetColumn are writable, and other columns are
// ignored silently.
void TMutualInfoEntry::SetAWordAsString(int32_t, int32_t col, const std::u16string& word, bool) {
    switch (col) {
        case 1: ReplaceEntryString(data.p1, word); break;
        case 3: ReplaceEntryString(data.p2, word); break;
        case TMutualInfoList::kSetColumn: SetCategoryString(word, col); break;
        default: break;
    }
}

// The row is written as the fixed record, p1, p2, w1, w2. ReadFromStream reads the same order for
// version 16 and up. Any exception becomes false, and the stream may then already hold part of the
// row.
bool TMutualInfoEntry::SaveToStream(TStream& stream, bool unicode) {
    try {
        const TMutualInfo_recFeb2016Stored stored = data.stored();
        stream.WriteBuffer(&stored, sizeof stored);
        if (!SaveEntryStringToStream(stream, data.p1, unicode) || !SaveEntryStringToStream(stream, data.p2, unicode))
            return false;
        stream.WriteValue<uint32_t>(data.w1);
        stream.WriteValue<uint32_t>(data.w2);
        return true;
    } catch (...) {
        return false;
    }
}

bool TMutualInfoEntry::ReadFromStream(TStream& stream, bool unicode) {
    // Strings from an earlier read are released first, because the record, and with it p1 and p2,
    // is overwritten next.
    FreeWords();
    data = TMutualInfo_recFeb2016{};
    try {
        // Needs a Parent, because the row layout depends on the list's version number.
        const int32_t version = Parent->VersionNumber();
        if (version >= kFirstVersionWithFeb2016Record)
            stream.ReadBuffer(&data.stored(), sizeof(TMutualInfo_recFeb2016Stored));
        else
            data = TMutual_info_Rec32FromOld(ReadOldRecord(stream, version));
        data.p1 = ReadEntryStringFromStream(stream, unicode);
        data.p2 = ReadEntryStringFromStream(stream, unicode);
        if (version >= kFirstVersionWithTypeNumbers) {
            data.w1 = stream.ReadValue<uint32_t>();
            data.w2 = stream.ReadValue<uint32_t>();
        }
        return true;
    } catch (...) {
        // Frees any string already read, so a failed row holds no words.
        FreeWords();
        return false;
    }
}

// ---------------------------------------------------------------------------
// List

bool TMutualInfoList::SaveToStream(TStream& stream) {
    LastStreamError.clear();
    // A longer name could not be read back.
    if (static_cast<int64_t>(fSourceIndexFilename.size()) > global_string_safety_limit) {
        LastStreamError = u"SaveToStream: the source index name is too long";
        return false;
    }
    try {
        // The version is only ever raised, never lowered. It is set before the base class writes
        // the rest, so the saved rows match the record layout SaveToStream produces.
        SetVersionNumber(std::max(VersionNumber(), kListVersion));
        stream.WriteValue<uint32_t>(kStreamMagic);
        if (!WriteAString(stream, fSourceIndexFilename)) {
            LastStreamError = u"SaveToStream: the source index name could not be written";
            return false;
        }
    } catch (...) {
        LastStreamError = u"SaveToStream: " + MessageOfCurrentException();
        return false;
    }
    // The base list's data follows the magic and the name. ReadFromStream reads the same header
    // before handing over to the base class.
    return TCVBaseLemmaMatchCapableList::SaveToStream(stream);
}

bool TMutualInfoList::ReadFromStream(TStream& stream) {
    LastStreamError.clear();
    try {
        const int64_t start = stream.Position();
        uint8_t b[4] = {};
        // A stream shorter than four bytes is rejected before any header form is tried.
        if (stream.Read(b, sizeof b) != sizeof b) {
            LastStreamError = kReadError;
            return false;
        }
        // A name in a short string with a one-byte length, such as one starting with a drive
        // letter like C:\, has ':' and '\' at bytes 2 and 3. The stream is rewound so the length
        // byte is read again.
        if ((b[2] == ':' || b[2] == '\\') && b[3] == '\\') {
            stream.SetPosition(start);
            fSourceIndexFilename = DecodeAnsiText(ReadShortString(stream), CP_ACP);
        } else if (b[2] == 0 && b[3] == 0) {
            stream.SetPosition(start);
            fSourceIndexFilename = ReadAString(stream);
        } else {
            // Any other four bytes must equal kStreamMagic, as written by SaveToStream; the name
            // then follows directly.
            uint32_t magic = 0;
            std::memcpy(&magic, b, sizeof magic);
            if (magic != kStreamMagic) {
                LastStreamError = kReadError;
                return false;
            }
            fSourceIndexFilename = ReadAString(stream);
        }
    } catch (...) {
        LastStreamError = std::u16string(kReadError) + u": " + MessageOfCurrentException();
        return false;
    }
    // The base class reads on from just after the source index name, whichever of the three header
    // forms was found.
    return TCVBaseLemmaMatchCapableList::ReadFromStream(stream);
}

}  // namespace cv
