/*
 * Clears and adds up the per-text search counts held in GlobalOneFilesStats, and turns a
 * file-system date word and time word into a TDateTime. CopyAChunkTextStats adds onto whatever the
 * global holds, so ClearGlobalOneTextStats has to run before the first chunk of a new text.
 */
#include "runtime/records/file_result_display_records.h"

#include "platform/vcl/DateUtils.h"
#include "runtime/records/wdef.h"

namespace cv {

void ClearGlobalOneTextStats() { GlobalOneFilesStats = TSearchStatsRec{}; }

namespace {

// Counts add as 32-bit integers do in the stored records: wrapping, never undefined.
int32_t AddWrapping(int32_t a, int32_t b) {
    // Adding as unsigned wraps modulo 2^32, and the cast back keeps the bits, so 2147483647 + 1
    // gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void CopyAChunkTextStats(const TSearchStatsRec& stats) {
    // Five entries per array, one for each text_stats_type.
    for (int i = 0; i < 5; ++i) {
        GlobalOneFilesStats.number[i] = AddWrapping(GlobalOneFilesStats.number[i], stats.number[i]);
        GlobalOneFilesStats.position[i] = AddWrapping(GlobalOneFilesStats.position[i], stats.position[i]);
        GlobalOneFilesStats.out_of[i] = AddWrapping(GlobalOneFilesStats.out_of[i], stats.out_of[i]);
    }
}

TDateTime LastModTimeAndDateToDateTime(uint16_t time, uint16_t date) {
    // The two words are joined and then split again, so hi is the date word and lo the time word.
    const uint32_t file_date = static_cast<uint32_t>(date) << 16 | time;
    const auto hi = static_cast<uint16_t>(file_date >> 16);
    const auto lo = static_cast<uint16_t>(file_date & 0xFFFF);
    const TDateTime day = EncodeDate(static_cast<uint16_t>((hi >> 9) + 1980), static_cast<uint16_t>(hi >> 5 & 15),
                                     static_cast<uint16_t>(hi & 31));
    // Time 0x6A4F gives 13 hours, 18 minutes and 15 × 2 = 30 seconds.
    const TDateTime at = EncodeTime(static_cast<uint16_t>(lo >> 11), static_cast<uint16_t>(lo >> 5 & 63),
                                    static_cast<uint16_t>((lo & 31) * 2), 0);
    // A TDateTime counts whole days with the time of day as its fraction, so the date and the time
    // are simply added.
    return day + at;
}

}  // namespace cv
