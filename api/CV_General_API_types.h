// The exchange record through which the exports hand texts, rows and counts
// back to the host, and the copy rules for texts placed in it and in rows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "api/cv7_api.h"

namespace cv {

// Zero when the library starts; its name fields are what the
// name-returning exports point at.
extern TAPI_rec APIExchangeRec;
// The scratch text a row's word is copied from (the record's tempwide field
// is only a zero placeholder).
extern std::u16string APIExchangeTempwide;

// Places word in APIExchangeTempwide, then copies at most max_chars of it and
// a NUL to dest, which holds at least max_chars + 1 units and is already zero.
void CopyWordToRow(std::u16string_view word, char16_t* dest, size_t max_chars);

// Zeroes the field, then copies at most 260 characters of name and a NUL.
void CopyFileNameToField(std::u16string_view name, TAPI_maxpathwidechar& field);

// Start: the record all zero. Stop: the scratch text released.
void CV_General_API_types_initialization();
void CV_General_API_types_finalization();

}  // namespace cv
