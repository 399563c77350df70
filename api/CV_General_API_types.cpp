/*
 * Holds the exchange record and scratch text that the exports hand back to the host, and copies
 * words and file names into fixed-size fields, cutting them to the field's width.
 */
#include "api/CV_General_API_types.h"

#include <algorithm>
#include <cstring>

namespace cv {

TAPI_rec APIExchangeRec{};
std::u16string APIExchangeTempwide;

void CopyWordToRow(std::u16string_view word, char16_t* dest, size_t max_chars) {
    APIExchangeTempwide.assign(word);
    const size_t n = std::min(APIExchangeTempwide.size(), max_chars);
    std::memcpy(dest, APIExchangeTempwide.data(), n * sizeof(char16_t));
    dest[n] = u'\0';
}

void CopyFileNameToField(std::u16string_view name, TAPI_maxpathwidechar& field) {
    // Zeroing first ends the copy with a NUL and clears what is left of a longer name copied
    // before. A 300-unit name keeps its first 260 units.
    std::memset(field, 0, sizeof field);
    const size_t n = std::min<size_t>(name.size(), CV7_MAX_PATH_CHARS);
    std::memcpy(field, name.data(), n * sizeof(char16_t));
}

void CV_General_API_types_initialization() {
    std::memset(&APIExchangeRec, 0, sizeof APIExchangeRec);
    APIExchangeTempwide.clear();
}

void CV_General_API_types_finalization() {
    APIExchangeTempwide.clear();
    APIExchangeTempwide.shrink_to_fit();
}

}  // namespace cv
