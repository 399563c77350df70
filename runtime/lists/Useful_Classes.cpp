/*
 * Reads and writes stored strings under a count limit, supplies the shared three-way comparisons,
 * the holder-based item comparisons used by object-list sorts, exact rounded byte divisions and
 * the search-word marker parser. global_string_safety_limit is the state the one-argument
 * ReadAString and ReadAStringInto read, and my_default_sort the flags every locale-aware
 * comparison hands to the platform. Read failures all end in one EReadError raiser, while writes
 * answer false instead of raising.
 */
#include "runtime/lists/Useful_Classes.h"

#include <limits>
#include <type_traits>
#include <utility>

#include "platform/vcl/Format.h"
#include "platform/win/Locale.h"
#include "runtime/identity/GeneralRuntime1Const.h"

namespace cv {

int32_t global_string_safety_limit = 5000;
uint32_t my_default_sort = 0;

// ===================== stored strings =====================

namespace {

// Counts above this are checked against the bytes left before allocating.
constexpr int32_t kCheckedStringCount = 1 << 16;

// Every read failure of a stored string goes through here, so callers always see the same resource
// message with "ReadAString" filled in.
[[noreturn]] void RaiseReadAStringError() {
    throw EReadError(Format(LoadResString(GeneralRuntime1Const::CVFileReadError), {u"ReadAString"}));
}

}  // namespace

bool SetGlobalStringSafetyLimit(int32_t limit) {
    if (limit < 1) return false;
    // For example a limit of 1 << 25 is stored as 1 << 24; a limit below 1 was already refused
    // above.
    global_string_safety_limit = std::min(limit, kStringSafetyLimitMaximum);
    return true;
}

std::u16string ReadAString(TStream& stream) { return ReadAString(stream, global_string_safety_limit); }

namespace {

// The count of a stored string, checked against the limit and the bytes left.
int32_t ReadStringCount(TStream& stream, int32_t limit) {
    int32_t count;
    if (!ReadExactly(stream, &count, sizeof count)) RaiseReadAStringError();
    // Zero returns before the limit check, so an empty string reads even when a caller passes a
    // limit of 0 or less.
    if (count == 0) return 0;
    if (count < 0 || count > limit) RaiseReadAStringError();
    // A large count that the stream cannot hold fails before it is allocated.
    if (count > kCheckedStringCount && stream.Size() - stream.Position() < 2 * static_cast<int64_t>(count))
        RaiseReadAStringError();
    return count;
}

}  // namespace

std::u16string ReadAString(TStream& stream, int32_t limit) {
    std::u16string result;
    const int32_t count = ReadStringCount(stream, limit);
    if (count == 0) return result;
    // The string is sized first so that data() has room for count code units, which are read
    // straight into it as 2 * count bytes.
    result.resize(static_cast<size_t>(count));
    if (!ReadExactly(stream, result.data(), 2 * static_cast<int64_t>(count))) RaiseReadAStringError();
    return result;
}

void ReadAStringInto(TStream& stream, std::u16string& text) {
    const int32_t count = ReadStringCount(stream, global_string_safety_limit);
    // Resizing to a count of 0 empties text, and the read is then skipped.
    text.resize(static_cast<size_t>(count));
    if (count > 0 && !ReadExactly(stream, text.data(), 2 * static_cast<int64_t>(count))) RaiseReadAStringError();
}

bool WriteAString(TStream& stream, std::u16string_view s) {
    // A length above INT32_MAX cannot be expressed by the 32-bit count, so nothing is written at
    // all.
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    const int32_t count = static_cast<int32_t>(s.size());
    if (!WriteExactly(stream, &count, sizeof count)) return false;
    // An empty string is the count alone, with no second write.
    return count == 0 || WriteExactly(stream, s.data(), 2 * static_cast<int64_t>(count));
}

// ===================== comparisons =====================

int32_t Compare2Strings(std::u16string_view a, std::u16string_view b) {
    const int c = a.compare(b);
    // compare may answer any negative or positive value; this folds it to -1, 0 or 1.
    return (c > 0) - (c < 0);
}

namespace {

// Ordinal comparison of zero-terminated texts by unsigned code unit: -1, 0, 1.
template <class C>
int32_t OrdinalCompare(const C* a, const C* b) {
    using U = std::make_unsigned_t<C>;
    for (;; ++a, ++b) {
        // Casting to unsigned makes 8-bit bytes above 0x7F sort after ASCII instead of as
        // negatives; the loop ends at the first difference or at the shared terminator.
        const U x = static_cast<U>(*a), y = static_cast<U>(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

int32_t FromPlatformResult(int32_t r) {
    switch (r) {
        case CSTR_LESS_THAN: return -1;
        case CSTR_EQUAL: return 0;
        case CSTR_GREATER_THAN: return 1;
        // The platform reports failure as 0, which maps here to 2, a value outside -1..1 that the
        // callers test for.
        default: return 2;  // failure
    }
}

}  // namespace

int32_t ComparePWidechar(uint32_t locale, const char16_t* a, const char16_t* b) {
    if (a == nullptr) a = u"";
    if (b == nullptr) b = u"";
    // Lengths of -1 tell the platform the texts are zero-terminated.
    const int32_t r = FromPlatformResult(CompareStringW(locale, my_default_sort, a, -1, b, -1));
    return r != 2 ? r : OrdinalCompare(a, b);
}

int32_t ComparePAnsichar(uint32_t locale, const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    const int32_t r = FromPlatformResult(CompareStringA(locale, my_default_sort, a, -1, b, -1));
    return r != 2 ? r : OrdinalCompare(a, b);
}

int32_t LCIDStringComparison(const std::u16string& a, const std::u16string& b, uint32_t locale) {
    // c_str() is used, so an embedded zero ends the comparison there.
    return ComparePWidechar(locale, a.c_str(), b.c_str());
}

int32_t CrudeStringComparison(const std::u16string& a, const std::u16string& b) {
    const char16_t* p = a.c_str();
    const char16_t* q = b.c_str();
    while (*p != 0 && *p == *q) {
        ++p;
        ++q;
    }
    // The loop stops at the first differing unit or at the end of a, so "ab" against "abc" gives 0
    // - 'c', which is -99.
    return static_cast<int32_t>(*p) - static_cast<int32_t>(*q);
}

namespace {

template <class Holder>
const typename Holder::value_type& HeldValue(const void* item) {
    // The item must really be a Holder; the cast is not checked.
    return static_cast<const Holder*>(static_cast<const TUsefulBaseListObject*>(item))->data;
}

}  // namespace

int32_t SortLongints(const void* a, const void* b) {
    return CompareLongints(HeldValue<TLongIntHolder>(a), HeldValue<TLongIntHolder>(b));
}

int32_t SortCardinals(const void* a, const void* b) {
    return CompareCardinals(HeldValue<TCardinalHolder>(a), HeldValue<TCardinalHolder>(b));
}

int32_t SortInt64s(const void* a, const void* b) {
    return CompareInt64s(HeldValue<TInt64Holder>(a), HeldValue<TInt64Holder>(b));
}

int32_t SortSingles(const void* a, const void* b) {
    // Only the s field is compared, so items differing only in their integer compare equal.
    return CompareSingles(HeldValue<TIntegerAndSingleHolder>(a).s, HeldValue<TIntegerAndSingleHolder>(b).s);
}

int32_t SortIntegerAnd3CardinalsFreq(const void* a, const void* b) {
    return CompareIntAnd3CardinalsFreq(HeldValue<TIntegerAnd3CardinalsHolder>(a),
                                       HeldValue<TIntegerAnd3CardinalsHolder>(b));
}

void ExchangeTwoDoubleCardinalRecs(Tdouble_cardinal_rec& a, Tdouble_cardinal_rec& b) { std::swap(a, b); }
void ExchangeTwoDoubleLongintRecs(T2_longint_rec& a, T2_longint_rec& b) { std::swap(a, b); }
void ExchangeTwoSmallAndLongRecs(TSmall_and_long_rec& a, TSmall_and_long_rec& b) { std::swap(a, b); }
void ExchangeTwoPointerAnd2CardinalsRecs(TPointerAnd2CardinalsRec& a, TPointerAnd2CardinalsRec& b) {
    std::swap(a, b);
}
void ExchangeTwoIndexAndPointerRecs(TIndexAndPointerRec& a, TIndexAndPointerRec& b) { std::swap(a, b); }

// ===================== byte divisions =====================

namespace {

// num / den (den > 0) rounded to the nearest integer, halves to even.
int64_t RoundedQuotient(__int128 num, int64_t den) {
    // Division truncates toward zero and the remainder takes num's sign; twice the remainder's
    // size above den rounds away from zero, and exactly den rounds to an even q. So 5/2 stays 2
    // while 7/2 becomes 4.
    __int128 q = num / den;
    const __int128 r = num % den;  // the sign of num
    const __int128 twice = 2 * (r < 0 ? -r : r);
    if (twice > den || (twice == den && (q & 1) != 0)) q += num < 0 ? -1 : 1;
    return static_cast<int64_t>(q);
}

}  // namespace

std::vector<int64_t> ComputedByteDivisions(int64_t total, int32_t parts) {
    if (parts < 1)
        throw EAssertionFailed(
            Format(u"Useful_Classes: ComputedByteDivisions needs 1 or more parts, not %d", {parts}));
    std::vector<int64_t> result(static_cast<size_t>(parts));
    for (int32_t i = 0; i < parts; ++i)
        result[static_cast<size_t>(i)] = RoundedQuotient(static_cast<__int128>(total) * (i + 1), parts);
    return result;
}

int32_t PositionInIntegerArray(int32_t value, const int32_t* array, int32_t length) {
    // A length of 0 or less never enters the loop and answers -1.
    for (int32_t i = 0; i < length; ++i)
        if (array[i] == value) return i;
    return -1;
}

// ===================== holders with strings =====================

bool TStringTrueColumnAndColourHolder::ReadValue(TStream& stream, TStringTrueColumnAndColourRec& value) {
    int32_t head[2];
    if (!ReadExactly(stream, head, sizeof head)) return false;
    value.true_column_number = head[0];
    value.background_colour = head[1];
    // Any Exception from reading the string, such as the limit being exceeded, becomes false here;
    // the head fields are already set by then.
    try {
        value.s = ReadAString(stream);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

bool TStringTrueColumnAndColourHolder::SaveValue(TStream& stream, const TStringTrueColumnAndColourRec& value) {
    const int32_t head[2] = {value.true_column_number, value.background_colour};
    // The && stops at the first failed write, so no string follows a short header.
    return WriteExactly(stream, head, sizeof head) && WriteAString(stream, value.s);
}

bool T2StringsAnd2IntegersHolder::ReadValue(TStream& stream, T2StringsAnd2IntegersRec& value) {
    int32_t head[2];
    if (!ReadExactly(stream, head, sizeof head)) return false;
    value.int1 = head[0];
    value.int2 = head[1];
    // Read errors pass to the caller here, leaving value partly filled.
    value.s1 = ReadAString(stream);
    value.s2 = ReadAString(stream);
    return true;
}

bool T2StringsAnd2IntegersHolder::SaveValue(TStream& stream, const T2StringsAnd2IntegersRec& value) {
    const int32_t head[2] = {value.int1, value.int2};
    return WriteExactly(stream, head, sizeof head) && WriteAString(stream, value.s1) &&
           WriteAString(stream, value.s2);
}

// ===================== search-word markers =====================

TMySearchFlags FlagsFromSW(std::u16string& s) {
    TMySearchFlags flags{myLeftBounded, myRightBounded};
    if (s.empty()) return flags;
    if (s.front() == u'*') {
        s.erase(0, 1);
        flags.Exclude(myLeftBounded);
    } else if (s.starts_with(u"==")) {
        // Only a text that also ends with "==" is changed; "==word" stays as it is with no case
        // flag.
        if (s.ends_with(u"==")) {
            s.erase(0, 2);
            // The min keeps a short text in range: "===" loses its first two characters to "=",
            // then only the one left, ending empty.
            s.erase(s.size() - std::min<size_t>(2, s.size()));
            flags.Include(myCaseIsSensitive);
        }
    } else if (s.front() == u'~') {
        s.erase(0, 1);
        flags.Include(mySW_To_Avoid);
    }
    // Checked after whichever leading marker applied, so "*word*" ends as "word" with neither
    // bound.
    if (!s.empty() && s.back() == u'*') {
        s.pop_back();
        flags.Exclude(myRightBounded);
    }
    return flags;
}

}  // namespace cv
