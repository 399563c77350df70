// Stored layers of the detailed consistency lists and their rows.
#include <algorithm>
#include <cstring>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/wdef.h"
#include "wordlists/lists/DetailedConsistency.h"

namespace cv {

namespace {

// Saving never lowers a list's version below these. Reading uses the two thresholds to decide
// whether the settings block and the relations layer are present.
constexpr int32_t kConsistencyVersion = 11;
constexpr int32_t kRelationsVersion = 10;
constexpr int32_t kFirstVersionWithSettings = 11;
constexpr int32_t kFirstVersionWithRelations = 10;

}  // namespace

// ---- rows ----

bool TDetailedConsistencyEntry::SaveToStream(TStream& stream, bool unicode) {
    try {
        // Exactly global_DetailedConsistency_files frequencies are written, not the row's array
        // size, so every row has the width of the header's N. Any exception makes the save return
        // false.
        stream.WriteValue<int32_t>(data.most_frequent_column);
        stream.WriteValue<int32_t>(data.lemma_count);
        stream.WriteValue<int32_t>(data.n_files);
        stream.WriteValue<int32_t>(data.total);
        // The list's number of texts: frequencies beyond the row's array are 0.
        for (int32_t k = 0; k < global_DetailedConsistency_files; ++k) stream.WriteValue<int32_t>(Freq(k));
        // The word comes after the numbers, in the order ReadFromStream expects.
        return SaveEntryStringToStream(stream, data.w, unicode);
    } catch (...) {
        return false;
    }
}

bool TDetailedConsistencyEntry::ReadFromStream(TStream& stream, bool unicode) {
    // The old word is freed and the record reset, so a read starts from an empty row rather than
    // the previous one.
    DeleteEntryString(data.w);
    data = TDetailedConsistency_rec{};
    try {
        stream.ReadValue(data.most_frequent_column);
        stream.ReadValue(data.lemma_count);
        stream.ReadValue(data.n_files);
        stream.ReadValue(data.total);
        const int32_t n = global_DetailedConsistency_files;
        // The count is checked against the bytes left before resizing, so a damaged count cannot
        // trigger a huge allocation.
        if (!stream.CountFits(n, 4))
            throw EReadError(Format(u"a consistency row of %d texts", {static_cast<int64_t>(n)}));
        data.freqs.resize(static_cast<size_t>(n));
        if (n > 0) stream.ReadBuffer(data.freqs.data(), int64_t{n} * 4);
        // Every frequency, zeros included, widens the parent's cloud range, which ReadFromStream
        // of the list resets to INT32_MAX and 0 before the rows are read.
        if (Parent) {
            TCloudDataRec& cloud = Parent->cloudData;
            for (const int32_t f : data.freqs) {
                cloud.lowest_frequency = std::min(cloud.lowest_frequency, f);
                cloud.highest_frequency = std::max(cloud.highest_frequency, f);
            }
        }
        data.w = ReadEntryStringFromStream(stream, unicode);
        return true;
    } catch (...) {
        return false;
    }
}

bool TDetailedConsistencyRelationsEntry::SaveToStream(TStream& stream, bool) {
    try {
        // Fields go in the order ReadFromStream reads them back; any exception, or a failed name
        // write, returns false.
        stream.WriteValue<float>(dcr_data.relation);
        stream.WriteValue<int32_t>(dcr_data.word_type_matches);
        stream.WriteValue<int32_t>(dcr_data.file1_Total);
        stream.WriteValue<int32_t>(dcr_data.file2_total);
        return WriteAString(stream, dcr_data.file1_name) && WriteAString(stream, dcr_data.file2_name);
    } catch (...) {
        return false;
    }
}

bool TDetailedConsistencyRelationsEntry::ReadFromStream(TStream& stream, bool) {
    // Reset first, so a failed read leaves defaults rather than another pair's data.
    dcr_data = TInterFileRelation{};
    try {
        stream.ReadValue(dcr_data.relation);
        stream.ReadValue(dcr_data.word_type_matches);
        stream.ReadValue(dcr_data.file1_Total);
        stream.ReadValue(dcr_data.file2_total);
        dcr_data.file1_name = ReadAString(stream);
        dcr_data.file2_name = ReadAString(stream);
        return true;
    } catch (...) {
        return false;
    }
}

// ---- lists ----

bool TDetailedConsistencyRelationsList::SaveToStream(TStream& stream) {
    SetVersionNumber(std::max(VersionNumber(), kRelationsVersion));
    return TCVBaseLemmaMatchCapableList::SaveToStream(stream);
}

bool TDetailedConsistencyList::SaveToStream(TStream& stream) {
    LastStreamError.clear();
    SetVersionNumber(std::max(VersionNumber(), kConsistencyVersion));
    // Clamping and storing back keeps the header's N and the settings block written later in
    // agreement.
    const int32_t n = std::clamp(DetConsistSettings.BasedOnNFiles, 0, kMaxConsistencyTexts);
    DetConsistSettings.BasedOnNFiles = n;
    try {
        stream.WriteValue<int32_t>(n);
    } catch (...) {
        LastStreamError = u"SaveToStream: " + MessageOfCurrentException();
        return false;
    }
    // Set after N is written and before the rows are written, because each row's SaveToStream
    // writes this many frequencies.
    global_DetailedConsistency_files = n;
    if (!TCVBaseLemmaMatchCapableList::SaveToStream(stream)) return false;
    try {
        stream.WriteValue(DetConsistSettings);
    } catch (...) {
        LastStreamError = u"SaveToStream: " + MessageOfCurrentException();
        return false;
    }
    // A relations failure keeps that list's message, prefixed, as this list's error.
    if (!Relations().SaveToStream(stream)) {
        LastStreamError = u"relations: " + Relations().LastStreamError;
        return false;
    }
    return true;
}

bool TDetailedConsistencyList::ReadFromStream(TStream& stream) {
    LastStreamError.clear();
    DetConsistSettings = TDetConsistSettings{};
    Column_totals.clear();
    int32_t n = 0;
    try {
        stream.ReadValue(n);
        // Every row holds n frequencies; n beyond the bytes left is damage.
        if (n < 0 || n > kMaxConsistencyTexts || !stream.CountFits(n, 1))
            throw EReadError(Format(u"a consistency list of %d texts", {static_cast<int64_t>(n)}));
    } catch (...) {
        LastStreamError = u"ReadFromStream: " + MessageOfCurrentException();
        ListModified.Clear();
        return false;
    }
    DetConsistSettings.BasedOnNFiles = n;
    // Must be set before the base read, because each row reads this many frequencies.
    global_DetailedConsistency_files = n;
    cloudData.lowest_frequency = INT32_MAX;
    cloudData.highest_frequency = 0;
    // On a base failure the base class's own error and state are left as they stand.
    if (!TCVBaseLemmaMatchCapableList::ReadFromStream(stream)) return false;
    const int32_t version = VersionNumber();
    try {
        if (version >= kFirstVersionWithSettings) {
            stream.ReadValue(DetConsistSettings);
            // The rows were read with the header's number.
            DetConsistSettings.BasedOnNFiles = n;
        }
    } catch (...) {
        LastStreamError = u"ReadFromStream: settings: " + MessageOfCurrentException();
        ListModified.Clear();
        return false;
    }
    // The totals are zeroed, one per text, before FinalUpdate(n) recomputes each row's total and
    // most frequent column.
    Column_totals.assign(static_cast<size_t>(n), 0);
    FinalUpdate(n);
    // Cleared before the relations layer is read, so a freshly loaded list does not count as
    // changed.
    ListModified.Clear();
    // Lists saved before version 10 have no relations layer; the read still succeeds and the
    // relations list is left untouched.
    if (version < kFirstVersionWithRelations) return true;
    if (!Relations().ReadFromStream(stream)) {
        LastStreamError = u"relations: " + Relations().LastStreamError;
        return false;
    }
    // The matrix side follows the loaded number of texts, so PairEntry maps the stored pairs.
    Relations().square_n = n;
    return true;
}

}  // namespace cv
