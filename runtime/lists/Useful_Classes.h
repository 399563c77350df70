// The stored string, the shared comparison routines, the item holders, the
// typed value lists, the string lists with attached data and the search-word
// marker reader.
//
// Stored string: a signed 32-bit count of UTF-16 code units (a surrogate pair
// counts 2), then the code units, little-endian, no terminating zero; the
// empty string is the count 0 alone.
//
// Typed value lists keep their holders' values inline (one vector of values)
// and read and write each value in its holder's stored form; the holder class
// is the list's item class (EntriesClass() is ClassOf<Holder>()).
// A bad index is one for which IndexAssignedOK is false: outside 0..Count-1 or
// an empty slot left by FreeAndNilOne/FindAndFree. Look-ups with a bad index
// give each list's bad-index value, set operations ignore it, and searches
// never answer an empty slot.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Lists.h"
#include "platform/vcl/Objects.h"
#include "platform/vcl/StringLists.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/lists/Useful_Classes_base.h"

namespace cv {

// ===================== stored strings =====================

// The largest count ReadAString accepts by default (the settings file may change it).
extern int32_t global_string_safety_limit;
// The largest value the limit may take: 16 Mi code units (32 MiB a string).
inline constexpr int32_t kStringSafetyLimitMaximum = 1 << 24;
// Sets global_string_safety_limit: a limit below 1 is refused (false, nothing
// changes), one above kStringSafetyLimitMaximum is capped to it.
bool SetGlobalStringSafetyLimit(int32_t limit);

// Reads one stored string. A count below 0 or above the limit, or a stream
// that ends inside the count or the code units, raises EReadError
// "file read error : ReadAString"; the limit is checked before any memory is
// taken. Errors of the stream itself go on to the caller.
std::u16string ReadAString(TStream& stream);
std::u16string ReadAString(TStream& stream, int32_t limit);
// The same into text, whose room is reused (what it held is replaced).
void ReadAStringInto(TStream& stream, std::u16string& text);
// Writes one stored string; false when the stream accepts fewer bytes.
bool WriteAString(TStream& stream, std::u16string_view s);

// ===================== comparisons =====================
// Three-way: -1 when a comes first, 0 when equal, 1 when a comes after b.

inline int32_t CompareLongints(int32_t a, int32_t b) { return (a > b) - (a < b); }
inline int32_t CompareCardinals(uint32_t a, uint32_t b) { return (a > b) - (a < b); }
inline int32_t CompareInt64s(int64_t a, int64_t b) { return (a > b) - (a < b); }
inline int32_t Compare16BitWords(uint16_t a, uint16_t b) { return (a > b) - (a < b); }
inline int32_t CompareChars(char16_t a, char16_t b) { return (a > b) - (a < b); }
inline int32_t CompareBytes(uint8_t a, uint8_t b) { return (a > b) - (a < b); }
// Unordered values (a NaN) count as equal.
inline int32_t CompareSingles(float a, float b) { return (a > b) - (a < b); }
// Newest first: 1 when a is earlier than b, -1 when later.
inline int32_t CompareDates(TDateTime a, TDateTime b) { return (a < b) - (a > b); }
inline int32_t CompareJulianDates(double a, double b) { return (a < b) - (a > b); }
// Ordinal: UTF-16 code-unit order, shorter first on a common prefix.
int32_t Compare2Strings(std::u16string_view a, std::u16string_view b);

inline int32_t Compare2CardinalsCard1(const Tdouble_cardinal_rec& a, const Tdouble_cardinal_rec& b) {
    return CompareCardinals(a.card1, b.card1);
}
inline int32_t Compare2CardinalsCard2(const Tdouble_cardinal_rec& a, const Tdouble_cardinal_rec& b) {
    return CompareCardinals(a.card2, b.card2);
}
inline int32_t CompareIntAnd2CardinalsCard1(const TIntegerAnd2CardinalsRec& a,
                                            const TIntegerAnd2CardinalsRec& b) {
    return CompareCardinals(a.value.card1, b.value.card1);
}
inline int32_t CompareIntAnd2CardinalsCard2(const TIntegerAnd2CardinalsRec& a,
                                            const TIntegerAnd2CardinalsRec& b) {
    return CompareCardinals(a.value.card2, b.value.card2);
}
// Signed.
inline int32_t CompareIntAnd2CardinalsFreq(const TIntegerAnd2CardinalsRec& a,
                                           const TIntegerAnd2CardinalsRec& b) {
    return CompareLongints(a.freq, b.freq);
}
inline int32_t CompareIntAnd3CardinalsCard1(const TIntegerAnd3CardinalsRec& a,
                                            const TIntegerAnd3CardinalsRec& b) {
    return CompareCardinals(a.value.card1, b.value.card1);
}
inline int32_t CompareIntAnd3CardinalsCard2(const TIntegerAnd3CardinalsRec& a,
                                            const TIntegerAnd3CardinalsRec& b) {
    return CompareCardinals(a.value.card2, b.value.card2);
}
inline int32_t CompareIntAnd3CardinalsCard3(const TIntegerAnd3CardinalsRec& a,
                                            const TIntegerAnd3CardinalsRec& b) {
    return CompareCardinals(a.value.card3, b.value.card3);
}
// freq compared as unsigned (unlike the two-cardinal variant).
inline int32_t CompareIntAnd3CardinalsFreq(const TIntegerAnd3CardinalsRec& a,
                                           const TIntegerAnd3CardinalsRec& b) {
    return CompareCardinals(static_cast<uint32_t>(a.freq), static_cast<uint32_t>(b.freq));
}

// Flags of the locale-aware comparisons: 0 case significant, 1 (NORM_IGNORECASE)
// ignores case. Callers that change it put the previous value back.
extern uint32_t my_default_sort;

// Locale-aware comparison of two zero-terminated texts (null counts as empty)
// with the flags in my_default_sort: -1, 0 or 1. When the platform cannot
// compare them (it reports a failure), the texts are compared ordinally
// instead (code units, bytes for 8-bit texts), so a sort always gets -1, 0 or 1.
int32_t ComparePWidechar(uint32_t locale, const char16_t* a, const char16_t* b);
int32_t ComparePAnsichar(uint32_t locale, const char* a, const char* b);
// ComparePWidechar(locale, a, b): note the locale comes last here. A string
// with an embedded zero ends there.
int32_t LCIDStringComparison(const std::u16string& a, const std::u16string& b, uint32_t locale);
// The difference of the first two code units that differ, as zero-terminated
// texts (an embedded zero ends a string); 0 when equal. Not limited to -1..1.
int32_t CrudeStringComparison(const std::u16string& a, const std::u16string& b);

// Item comparisons for object-list sorts: a and b are TUsefulBaseListObject
// pointers to the holder named.
int32_t SortLongints(const void* a, const void* b);                 // TLongIntHolder
int32_t SortCardinals(const void* a, const void* b);                // TCardinalHolder
int32_t SortInt64s(const void* a, const void* b);                   // TInt64Holder
int32_t SortSingles(const void* a, const void* b);                  // TIntegerAndSingleHolder, on s
int32_t SortIntegerAnd3CardinalsFreq(const void* a, const void* b); // TIntegerAnd3CardinalsHolder

void ExchangeTwoDoubleCardinalRecs(Tdouble_cardinal_rec& a, Tdouble_cardinal_rec& b);
void ExchangeTwoDoubleLongintRecs(T2_longint_rec& a, T2_longint_rec& b);
void ExchangeTwoSmallAndLongRecs(TSmall_and_long_rec& a, TSmall_and_long_rec& b);
void ExchangeTwoPointerAnd2CardinalsRecs(TPointerAnd2CardinalsRec& a, TPointerAnd2CardinalsRec& b);
void ExchangeTwoIndexAndPointerRecs(TIndexAndPointerRec& a, TIndexAndPointerRec& b);

// The cumulative ends of `parts` nearly equal slices of `total` bytes: entry i
// is (i + 1) * total / parts rounded to the nearest integer, halves to even,
// computed exactly; the last entry is `total`. parts below 1 raises
// EAssertionFailed.
std::vector<int64_t> ComputedByteDivisions(int64_t total, int32_t parts);

// The 0-based position of the first of the first `length` elements equal to
// value; -1 when none is, or when length is 0 or less.
int32_t PositionInIntegerArray(int32_t value, const int32_t* array, int32_t length);
inline int32_t PositionInIntegerArray(int32_t value, const TArray_Of_Integer& array) {
    return PositionInIntegerArray(value, array.data(),
                                  static_cast<int32_t>(std::min<size_t>(array.size(), INT32_MAX)));
}

// ===================== holders =====================

// A holder of one value `data` of type V; Derived gives the stored form
// (static ReadValue/SaveValue, kMinStoredSize, kHasStoredForm).
template <class Derived, class V>
class TUsefulValueHolder : public TUsefulBaseListObject {
public:
    using value_type = V;
    TUsefulValueHolder() = default;
    explicit TUsefulValueHolder(const V& value) : data(value) {}
    bool ReadFromStream(TStream& stream) override { return Derived::ReadValue(stream, data); }
    bool SaveToStream(TStream& stream) override { return Derived::SaveValue(stream, data); }

    V data{};
};

// Stored as the value's bytes; a short read or write fails.
template <class Derived, class V>
class TFixedValueHolder : public TUsefulValueHolder<Derived, V> {
public:
    static_assert(std::is_trivially_copyable_v<V>);
    using TUsefulValueHolder<Derived, V>::TUsefulValueHolder;
    static constexpr int64_t kMinStoredSize = sizeof(V);
    static bool ReadValue(TStream& stream, V& value) { return ReadExactly(stream, &value, sizeof(V)); }
    static bool SaveValue(TStream& stream, const V& value) {
        return WriteExactly(stream, &value, sizeof(V));
    }
};

// Values with no stored form. Reading takes no bytes and leaves the value
// zero (the stored form of such a list is its count alone); saving refuses.
template <class Derived, class V>
class TUnstoredValueHolder : public TUsefulValueHolder<Derived, V> {
public:
    using TUsefulValueHolder<Derived, V>::TUsefulValueHolder;
    static constexpr int64_t kMinStoredSize = 0;
    static constexpr bool kHasStoredForm = false;
    static bool ReadValue(TStream&, V&) { return true; }
    static bool SaveValue(TStream&, const V&) { return false; }
};

static_assert(sizeof(TIntegerAndSingleRec) == 8 && sizeof(TCardinalAndFreq) == 8 &&
              sizeof(T2LongintAndSingleRec) == 12 && sizeof(T3LongintAndSingleRec) == 16 &&
              sizeof(TIntegerAnd3CardinalsRec) == 16);

class TLongIntHolder : public TFixedValueHolder<TLongIntHolder, int32_t> {
public:
    using TFixedValueHolder::TFixedValueHolder;
};
class TCardinalHolder : public TFixedValueHolder<TCardinalHolder, uint32_t> {
public:
    using TFixedValueHolder::TFixedValueHolder;
};
class TSingleHolder : public TFixedValueHolder<TSingleHolder, float> {
public:
    using TFixedValueHolder::TFixedValueHolder;
};
class TInt64Holder : public TFixedValueHolder<TInt64Holder, int64_t> {
public:
    using TFixedValueHolder::TFixedValueHolder;
};
// int, s
class TIntegerAndSingleHolder : public TFixedValueHolder<TIntegerAndSingleHolder, TIntegerAndSingleRec> {
public:
    using TFixedValueHolder::TFixedValueHolder;
};
// c, f
class TCardinalAndFreqHolder : public TFixedValueHolder<TCardinalAndFreqHolder, TCardinalAndFreq> {
public:
    using TFixedValueHolder::TFixedValueHolder;
};
// long0, long1, s
class T2LongIntAndSingleHolder
    : public TFixedValueHolder<T2LongIntAndSingleHolder, T2LongintAndSingleRec> {
public:
    using TFixedValueHolder::TFixedValueHolder;
};
// long0, long1, long2, s
class T3LongIntAndSingleHolder
    : public TFixedValueHolder<T3LongIntAndSingleHolder, T3LongintAndSingleRec> {
public:
    using TFixedValueHolder::TFixedValueHolder;
};
// freq, card1, card2, card3
class TIntegerAnd3CardinalsHolder
    : public TFixedValueHolder<TIntegerAnd3CardinalsHolder, TIntegerAnd3CardinalsRec> {
public:
    using TFixedValueHolder::TFixedValueHolder;
};

// true_column_number, background_colour (int32 each), then s as a stored
// string. Fails on a short read of the 8 bytes; an error reading the string is
// reported as a failure.
class TStringTrueColumnAndColourHolder
    : public TUsefulValueHolder<TStringTrueColumnAndColourHolder, TStringTrueColumnAndColourRec> {
public:
    using TUsefulValueHolder::TUsefulValueHolder;
    static constexpr int64_t kMinStoredSize = 12;
    static bool ReadValue(TStream& stream, TStringTrueColumnAndColourRec& value);
    static bool SaveValue(TStream& stream, const TStringTrueColumnAndColourRec& value);
};

// int1, int2 (int32 each), then s1 and s2 as stored strings. Fails on a short
// read of the 8 bytes; an error reading a string goes on to the caller.
class T2StringsAnd2IntegersHolder
    : public TUsefulValueHolder<T2StringsAnd2IntegersHolder, T2StringsAnd2IntegersRec> {
public:
    using TUsefulValueHolder::TUsefulValueHolder;
    static constexpr int64_t kMinStoredSize = 16;
    static bool ReadValue(TStream& stream, T2StringsAnd2IntegersRec& value);
    static bool SaveValue(TStream& stream, const T2StringsAnd2IntegersRec& value);
};

class T2LongIntHolder : public TUnstoredValueHolder<T2LongIntHolder, T2_longint_rec> {
public:
    using TUnstoredValueHolder::TUnstoredValueHolder;
};
class T3LongIntHolder : public TUnstoredValueHolder<T3LongIntHolder, T3_longint_rec> {
public:
    using TUnstoredValueHolder::TUnstoredValueHolder;
};
class T4LongIntHolder : public TUnstoredValueHolder<T4LongIntHolder, T4_longint_rec> {
public:
    using TUnstoredValueHolder::TUnstoredValueHolder;
};
class TDoublePointerHolder : public TUnstoredValueHolder<TDoublePointerHolder, T2_Pointer> {
public:
    using TUnstoredValueHolder::TUnstoredValueHolder;
};
class TWordFreqAndSourceNumHolder
    : public TUnstoredValueHolder<TWordFreqAndSourceNumHolder, TWordFreqAndSourceNum> {
public:
    using TUnstoredValueHolder::TUnstoredValueHolder;
};

// Item of TSmallintList.
class TSmallIntHolder {
public:
    TSmallIntHolder() = default;
    explicit TSmallIntHolder(int16_t value) : int_(value) {}
    int16_t int_ = 0;  // "int" in the original naming
};

// An integer to hang on a platform list or string list.
class TPublicIntegerHolder {
public:
    explicit TPublicIntegerHolder(int32_t value) : data(value) {}
    int32_t data;
};

// ===================== value list storage =====================

// Slots holding the values of Holder inline, with empty slots tracked apart.
template <class Holder, class Base>
class TUsefulValueList : public Base {
public:
    using value_type = typename Holder::value_type;

    TUsefulValueList() : Base(ClassOf<Holder>()) {}

    int32_t Count() const override { return static_cast<int32_t>(values_.size()); }
    bool IndexAssignedOK(int32_t i) const override { return Assigned(i); }
    void FreeAndNilOne(int32_t i) override {
        if (!Assigned(i)) return;
        if (holes_ == 0) empty_.assign(values_.size(), 0);
        empty_[static_cast<size_t>(i)] = 1;
        values_[static_cast<size_t>(i)] = value_type{};
        ++holes_;
    }

    // Sorts with compare(a, b) on the values (not stable), empty slots removed
    // first; sets `sorted`.
    template <class Compare>
    void Sort(Compare compare)
        requires std::is_base_of_v<TUsefulBaseListSorts, Base>
    {
        SortValues(compare);
        this->sorted = true;
    }

protected:
    bool Assigned(int32_t i) const noexcept {
        return static_cast<uint32_t>(i) < values_.size() &&
               (holes_ == 0 || empty_[static_cast<size_t>(i)] == 0);
    }
    // The value at a good index, or null.
    const value_type* At(int32_t i) const noexcept {
        return Assigned(i) ? &values_[static_cast<size_t>(i)] : nullptr;
    }
    value_type* At(int32_t i) noexcept { return Assigned(i) ? &values_[static_cast<size_t>(i)] : nullptr; }

    int32_t Append(const value_type& value) {
        values_.push_back(value);
        if (holes_ > 0) empty_.push_back(0);
        return Count() - 1;
    }
    // At 0..Count (EListError otherwise).
    void InsertAt(int32_t index, const value_type& value) {
        if (index < 0 || index > Count()) RaiseListIndexError(index);
        values_.insert(values_.begin() + index, value);
        if (holes_ > 0) empty_.insert(empty_.begin() + index, 0);
    }

    // Sorts with compare(a, b) on values (not stable); empty slots are removed first.
    template <class Compare>
    void SortValues(Compare compare) {
        PackSlots();
        QuickSortVector(values_, compare);
    }

    // Binary search of a list in ascending order of compare(value, key):
    // yields once per step, skips empty slots; `near` is the last filled slot
    // looked at (-1 when none). Returns an index holding an equal value or -1.
    template <class Key, class Compare>
    int32_t Halving(const Key& key, Compare compare, int32_t& near) const {
        near = -1;
        int32_t low = 0, high = Count() - 1;
        while (low <= high) {
            MyYieldProcess();
            const int32_t mid = low + (high - low) / 2;
            int32_t m = mid;
            if (holes_ > 0) {
                while (m >= low && empty_[static_cast<size_t>(m)]) --m;
                if (m < low) {
                    m = mid + 1;
                    while (m <= high && empty_[static_cast<size_t>(m)]) ++m;
                    if (m > high) break;
                }
            }
            near = m;
            const int32_t c = compare(values_[static_cast<size_t>(m)], key);
            if (c < 0) {
                low = m + 1;
            } else {
                high = m - 1;
                if (c == 0) return m;
            }
        }
        return -1;
    }

    // Inserts a value in order after a Halving that answered `found` and
    // `near`: in front of an equal value, else beside `near`, else at the end.
    template <class Compare>
    int32_t InsertInOrder(const value_type& value, int32_t found, int32_t near, Compare compare) {
        int32_t at = Count();
        if (found >= 0)
            at = found;
        else if (near >= 0)
            at = compare(values_[static_cast<size_t>(near)], value) <= 0 ? near + 1 : near;
        InsertAt(at, value);
        return at;
    }

    // The first filled slot whose value satisfies pred; -1 when none. A
    // yielding scan calls MyYieldProcess before looking at each slot.
    template <class Pred>
    int32_t FirstWhere(Pred pred, bool yielding) const {
        const int32_t count = Count();
        for (int32_t i = 0; i < count; ++i) {
            if (yielding) MyYieldProcess();
            if (Assigned(i) && pred(values_[static_cast<size_t>(i)])) return i;
        }
        return -1;
    }

    // Storage hooks.
    int32_t EmptySlots() const override { return holes_; }
    void PackSlots() override {
        if (holes_ == 0) return;
        size_t out = 0;
        for (size_t i = 0; i < values_.size(); ++i)
            if (!empty_[i]) {
                if (out != i) values_[out] = std::move(values_[i]);
                ++out;
            }
        values_.resize(out);
        std::vector<uint8_t>().swap(empty_);
        holes_ = 0;
    }
    void ReleaseAll() override {
        std::vector<value_type>().swap(values_);
        std::vector<uint8_t>().swap(empty_);
        holes_ = 0;
    }
    void ReverseSlots() override {
        std::reverse(values_.begin(), values_.end());
        if (holes_ > 0) std::reverse(empty_.begin(), empty_.end());
    }
    void ReserveSlots(int32_t more) override { values_.reserve(values_.size() + static_cast<size_t>(more)); }
    bool ReadOneItem(TStream& stream) override {
        value_type value{};
        if (!Holder::ReadValue(stream, value)) return false;
        Append(value);
        return true;
    }
    bool SaveOneItem(int32_t i, TStream& stream) override {
        return Holder::SaveValue(stream, values_[static_cast<size_t>(i)]);
    }

    std::vector<value_type> values_;
    std::vector<uint8_t> empty_;  // one flag per slot while holes_ > 0, else empty
    int32_t holes_ = 0;
};

// ===================== typed lists =====================

// Signed 32-bit values. A sorted list inserts in order and searches by halving.
class TCVLongintList : public TUsefulValueList<TLongIntHolder, TUsefulBaseListSorts> {
public:
    // Unsorted: appends. Sorted: inserts in front of an equal value, else
    // after the item where the search ended when that item is not greater,
    // else in front of it.
    void AddOne(int32_t value);
    void AddOneIfNotInAlready(int32_t value);
    // At 0..Count (EListError otherwise); a sorted list stays sorted only when
    // the value fits its neighbours.
    void InsertOne(int32_t index, int32_t value);
    // -1 for a bad index.
    int32_t GetAValue(int32_t index) const {
        const int32_t* p = At(index);
        return p ? *p : -1;
    }
    // Find when sorted, else a yielding scan; -1 when absent.
    int32_t IndexOf(int32_t value);
    // Binary search setting `nearest`; only meaningful on a sorted list.
    int32_t Find(int32_t value);
    // Frees the item IndexOf finds and leaves its slot empty; its index or -1.
    virtual int32_t FindAndFree(int32_t value);
    void SortAscendingDefault();
    int32_t ComparedValues(int32_t i, int32_t j) override;
};

// A TCVLongintList with a current item.
class TCVActiveLongintList : public TCVLongintList {
public:
    // AddOne, then the current item is the last index.
    void AddOneAndSetCountCurrent(int32_t value);
    int32_t GetCurrentItem() const { return fcurrentItem; }
    void SetCurrentItem(int32_t index) { fcurrentItem = index; }
    // The current item's value; -1 when there is none.
    int32_t CurrentItemValue() const;
    void Clear() override;
    // When the freed index was current, the one before it becomes current
    // (the last index when it was 0).
    int32_t FindAndFree(int32_t value) override;

protected:
    int32_t fcurrentItem = 0;
};

// Unsigned 32-bit values.
class TCardinalList : public TUsefulValueList<TCardinalHolder, TUsefulBaseListSorts> {
public:
    // Appends; a sorted list stays sorted only when the value is not below the last.
    void AddOne(uint32_t value);
    void InsertOne(int32_t index, uint32_t value);
    // 0 for a bad index.
    uint32_t GetAValue(int32_t index) const {
        const uint32_t* p = At(index);
        return p ? *p : 0;
    }
    int32_t IndexOf(uint32_t value);
    // Binary search; `nearest` is not set.
    int32_t Find(uint32_t value);
    void SortAscendingDefault();
    int32_t ComparedValues(int32_t i, int32_t j) override;
};

// Signed 64-bit values, inserted in order when sorted.
class TCVInt64List : public TUsefulValueList<TInt64Holder, TUsefulBaseListSorts> {
public:
    void AddOne(int64_t value);
    // -1 for a bad index.
    int64_t GetAValue(int32_t index) const {
        const int64_t* p = At(index);
        return p ? *p : -1;
    }
    int32_t IndexOf(int64_t value);
    // Binary search setting `nearest`.
    int32_t FindInSorted(int64_t value);
    void SortAscendingDefault();
    int32_t ComparedValues(int32_t i, int32_t j) override;
};

namespace detail {

// The lists of records keyed on a single `s`: sorted and searched on s.
template <class Holder>
class TSingleKeyedList : public TUsefulValueList<Holder, TUsefulBaseListSorts> {
public:
    using Rec = typename Holder::value_type;
    // Appends; a sorted list stays sorted only when s is not below the last.
    void AddOne(const Rec& rec) {
        const int32_t i = this->Append(rec);
        this->CheckOrderAround(i);
    }
    // A zero record for a bad index.
    Rec GetOne(int32_t index) const {
        const Rec* p = this->At(index);
        return p ? *p : Rec{};
    }
    void SetOne(int32_t index, const Rec& rec) {
        if (Rec* p = this->At(index)) {
            *p = rec;
            this->CheckOrderAround(index);
        }
    }
    // First item with that s (scan without yielding); -1 when none.
    int32_t IndexOfSingle(float value) const {
        return this->FirstWhere([value](const Rec& r) { return r.s == value; }, false);
    }
    // Binary search on s; `nearest` is not set.
    int32_t Find(float value) const {
        int32_t near;
        return this->Halving(value, [](const Rec& r, float v) { return CompareSingles(r.s, v); }, near);
    }
    // Ascending on s; sets `sorted`.
    void SortAscendingDefault() {
        this->SortValues([](const Rec& a, const Rec& b) { return CompareSingles(a.s, b.s); });
        this->sorted = true;
    }
    int32_t ComparedValues(int32_t i, int32_t j) override {
        const Rec* a = this->At(i);
        const Rec* b = this->At(j);
        return a && b ? CompareSingles(a->s, b->s) : -1;
    }
};

}  // namespace detail

class TIntegerAndSingleList : public detail::TSingleKeyedList<TIntegerAndSingleHolder> {
public:
    int32_t IndexOfInteger(int32_t value) const;
};

class T2LongintAndSingleList : public detail::TSingleKeyedList<T2LongIntAndSingleHolder> {
public:
    int32_t IndexOfInteger0(int32_t value) const;
    int32_t IndexOfInteger1(int32_t value) const;
};

class T3LongintAndSingleList : public detail::TSingleKeyedList<T3LongIntAndSingleHolder> {
public:
    int32_t IndexOfInteger0(int32_t value) const;
    int32_t IndexOfInteger1(int32_t value) const;
    int32_t IndexOfInteger2(int32_t value) const;
};

// (value c, frequency f) pairs, searched on c.
class TCardinalAndFreqList : public TUsefulValueList<TCardinalAndFreqHolder, TUsefulBaseListSorts> {
public:
    // When c is present its frequency goes up by 1 (rec.f unused); otherwise
    // the record is inserted in order (sorted) or appended.
    void AddOneOrIncFreq(const TCardinalAndFreq& rec);
    // A zero record for a bad index.
    TCardinalAndFreq GetACardAndFreq(int32_t index) const;
    void SetACardAndFreq(int32_t index, const TCardinalAndFreq& rec);
    // Find when sorted, else a yielding scan.
    int32_t IndexOf(uint32_t value);
    // Binary search on c setting `nearest`.
    int32_t Find(uint32_t value);
    // Ascending on c, unsigned; sets `sorted`.
    void SortOnCardinals();
    // On f, descending when asked. The list is then not in the order of c that
    // its searches halve on, so `sorted` becomes false.
    void SortOnFrequencies(bool descending);
    // On c.
    int32_t ComparedValues(int32_t i, int32_t j) override;
};

// (freq, card1..card3) records; not sortable by halving.
class TIntegerAnd3CardinalsList : public TUsefulValueList<TIntegerAnd3CardinalsHolder, TUsefulBaseList> {
public:
    void AddOne(const TIntegerAnd3CardinalsRec& rec);
    // Copies item index into rec; a bad index leaves rec unchanged (false).
    bool GetAValue(int32_t index, TIntegerAnd3CardinalsRec& rec) const;
    void SetAFreq(int32_t index, int32_t freq);
    // Ascending on freq compared as unsigned.
    void SortAscendingDefault();
    int32_t ComparedValues(int32_t i, int32_t j) override;
};

// Column captions with their true column number and background colour.
class TStringColumnAndColourList
    : public TUsefulValueList<TStringTrueColumnAndColourHolder, TUsefulBaseList> {
public:
    void AddOne(const TStringTrueColumnAndColourRec& rec);
    // A zero record for a bad index.
    TStringTrueColumnAndColourRec GetAStringColumnAndColour(int32_t index) const;
    // Empty for a bad index.
    std::u16string GetAString(int32_t index) const;
    // -1 for a bad index.
    int32_t GetATrueColumn(int32_t index) const;
    int32_t GetABackgroundColour(int32_t index) const;
    void SetAString(int32_t index, const std::u16string& s);
    void SetATrueColumn(int32_t index, int32_t column);
    void SetABackgroundColour(int32_t index, int32_t colour);
    void SetAStringColumnAndColour(int32_t index, const TStringTrueColumnAndColourRec& rec);
    // The first item with that stored column number; -1 when none.
    int32_t IndexOfTrueColumn(int32_t column) const;
};

class T2StringsAnd2IntegersList : public TUsefulValueList<T2StringsAnd2IntegersHolder, TUsefulBaseList> {
public:
    void AddOne(const T2StringsAnd2IntegersRec& rec);
    // A zero record (empty strings) for a bad index.
    T2StringsAnd2IntegersRec GetTwoStringsAndInt(int32_t index) const;
};

// Pairs of pointers (not owned); they have no stored form.
class TDoublePointerList : public TUsefulValueList<TDoublePointerHolder, TUsefulBaseList> {
public:
    void AddOne(const T2_Pointer& rec);
    // A bad index leaves rec unchanged (false).
    bool GetADoublePointer(int32_t index, T2_Pointer& rec) const;
    void SetADoublePointer(int32_t index, const T2_Pointer& rec);
};

enum T2LongintSort : uint8_t { t2_long0, t2_long1 };
enum T3LongintSort : uint8_t { t3_long0, t3_long1, t3_long2 };
enum T4LongintSort : uint8_t { t4_long0, t4_long1, t4_long2, t4_long3 };

namespace detail {

// Field long<k> of a record of long0..long<N-1>; k must be below N.
template <class Rec>
auto* LongField(Rec& r, int k) {
    if constexpr (requires { r.long3; })
        if (k == 3) return &r.long3;
    if constexpr (requires { r.long2; })
        if (k == 2) return &r.long2;
    return k == 1 ? &r.long1 : &r.long0;
}

// Records of N signed 32-bit fields, sorted on one to three of them. Keys
// outside the record are ignored. Values have no stored form.
template <class Holder, class Key, int N>
class TLongintFieldsList : public TUsefulValueList<Holder, TUsefulBaseListSorts> {
public:
    using Rec = typename Holder::value_type;

    void AddOne(const Rec& rec) { this->Append(rec); }
    // First item whose field `key` equals the value (scan without yielding).
    int32_t LongIndexOf(int32_t value, Key key) const {
        if (!GoodKey(key)) return -1;
        return this->FirstWhere([value, key](const Rec& r) { return *LongField(r, key) == value; },
                                false);
    }
    // Adds to field `key` of an item (wrapping at 32 bits).
    void AddToOneFreq(int32_t index, int32_t amount, Key key) {
        Rec* p = this->At(index);
        if (p == nullptr || !GoodKey(key)) return;
        int32_t& f = *LongField(*p, key);
        f = static_cast<int32_t>(static_cast<uint32_t>(f) + static_cast<uint32_t>(amount));
    }
    void IncOne(int32_t index, Key key) { AddToOneFreq(index, 1, key); }
    // Ascending on one field; sets `sorted`.
    void SortDefault(Key key) { SortOn({key}); }
    // On key1, ties by key2; the same key twice is SortDefault(key1).
    void DoubleSort(Key key1, Key key2) {
        if (key1 == key2) SortOn({key1});
        else SortOn({key1, key2});
    }

protected:
    static bool GoodKey(Key key) { return static_cast<int>(key) < N; }
    // -1 in every field for a bad index.
    Rec Get(int32_t index) const {
        if (const Rec* p = this->At(index)) return *p;
        Rec r;
        for (int k = 0; k < N; ++k) *LongField(r, k) = -1;
        return r;
    }
    void Set(int32_t index, const Rec& rec) {
        if (Rec* p = this->At(index)) *p = rec;
    }
    void SortOn(std::initializer_list<Key> keys) {
        int fields[3];
        int n = 0;
        for (Key k : keys) {
            if (!GoodKey(k)) return;
            fields[n++] = k;
        }
        this->SortValues([&fields, n](const Rec& a, const Rec& b) {
            for (int i = 0; i < n; ++i) {
                const int32_t c = CompareLongints(*LongField(a, fields[i]), *LongField(b, fields[i]));
                if (c != 0) return c;
            }
            return 0;
        });
        this->sorted = true;
    }
};

}  // namespace detail

class T2LongintList : public detail::TLongintFieldsList<T2LongIntHolder, T2LongintSort, 2> {
public:
    // -1 in every field for a bad index.
    T2_longint_rec GetADouble(int32_t index) const { return Get(index); }
    void SetADouble(int32_t index, const T2_longint_rec& rec) { Set(index, rec); }
    // The exact sum of field `key` over all items.
    int64_t TotalOf(T2LongintSort key) const;
};

class T3LongintList : public detail::TLongintFieldsList<T3LongIntHolder, T3LongintSort, 3> {
public:
    T3_longint_rec GetATriple(int32_t index) const { return Get(index); }
    void SetATriple(int32_t index, const T3_longint_rec& rec) { Set(index, rec); }
    // On key1, key2, key3 when they differ. key3 repeating key1 or key2:
    // DoubleSort(key1, key2); key1 equal to key2: DoubleSort(key1, key3).
    void TripleSort(T3LongintSort key1, T3LongintSort key2, T3LongintSort key3);
};

class T4LongintList : public detail::TLongintFieldsList<T4LongIntHolder, T4LongintSort, 4> {
public:
    T4_longint_rec GetAQuad(int32_t index) const { return Get(index); }
    void SetAQuad(int32_t index, const T4_longint_rec& rec) { Set(index, rec); }
    // As T3LongintList.TripleSort, except that (t4_long2, t4_long2, t4_long0)
    // sorts on long2 alone.
    void TripleSort(T4LongintSort key1, T4LongintSort key2, T4LongintSort key3);
};

// Words with a frequency and a source number, read in turn through a cursor.
class TWordFreqAndSourceNumList
    : public TUsefulValueList<TWordFreqAndSourceNumHolder, TUsefulBaseListSorts> {
public:
    void Clear() override;
    void AddOne(const TWordFreqAndSourceNum& rec);
    // A zero record for a bad index.
    TWordFreqAndSourceNum GetOne(int32_t index) const;
    // The record at the cursor (a zero record at or past the end or on an empty
    // slot), then the cursor moves on by one.
    TWordFreqAndSourceNum GetNext();
    // The largest f above 0, or 0.
    int32_t HighestFrequency() const;
    // Descending on f; sets `sorted`.
    void SortOnFreqs();

    int32_t this_ = 0;  // the cursor of GetNext ("this" in the original naming)
};

// Signed 16-bit values stored with no count.
class TSmallintList {
public:
    int32_t Count() const { return static_cast<int32_t>(values_.size()); }
    void AddOne(int16_t value) { values_.push_back(value); }
    // 0 for a bad index.
    int16_t GetOne(int32_t index) const {
        return static_cast<uint32_t>(index) < values_.size() ? values_[static_cast<size_t>(index)] : 0;
    }
    // Yields once per item.
    void Clear();
    // Each item's 2 bytes; false on a short write.
    bool SaveToStream(TStream& stream) const;
    // Appends count items of 2 bytes, yielding once per item. False, reading
    // nothing, for a count outside 0..32767 or beyond the bytes left; false at
    // a short read.
    bool ReadFromStream(int32_t count, TStream& stream);

private:
    std::vector<int16_t> values_;
};

// ===================== search-word markers =====================

// Takes the bound, case and avoid markers off a typed search word and answers
// its flags. Starts from {myLeftBounded, myRightBounded}; then only the first
// of these that applies: a leading "*" is removed and clears myLeftBounded; a
// text that starts and ends with "==" loses both pairs (four characters or
// fewer leave it empty) and gains myCaseIsSensitive; a leading "~" is removed
// and sets mySW_To_Avoid. Last, a trailing "*" of what is left is removed and
// clears myRightBounded. So "*~word" keeps its tilde and "**" leaves "" with
// neither bound.
TMySearchFlags FlagsFromSW(std::u16string& s);

// ===================== string lists with attached data =====================
//
// Strings with a value each. Lists of numbers and of small records carry the
// value in the string's object slot as a number (ObjectAsInt), so they hold no
// objects and cost no allocation per string; the others own one holder object
// per string (OwnsObjects is set: Delete and Clear free it). Look-ups with an
// index outside 0..Count-1, or on a string whose slot holds no value of the
// list's kind, answer a zero value; setters ignore an index outside the list.
// The custom sorts are quick sorts: rows equal on every key end up in no
// particular order. A list that is Sorted does not custom-sort (the platform
// leaves it alone).

// A string list with an index check.
class TIndexCheckStringlist : public TStringList {
public:
    using TStringList::TStringList;
    // 0 <= i < Count (the slot is not looked at).
    bool IndexAssignedOK(int32_t i) const { return i >= 0 && i < Count(); }
    // Reverses the order of the strings with their slots. A Sorted list with
    // two or more strings raises the platform's EListError.
    void ReverseTheSort();
};

// A pointer list with an index check.
class TIndexCheckList : public TList {
public:
    bool IndexAssignedOK(int32_t i) const { return i >= 0 && i < Count(); }
};

namespace detail {

// Values of V carried in the slot's number form: integers sign-extended,
// anything else as its bytes.
template <class V>
class TSlotValueStringList : public TIndexCheckStringlist {
    static_assert(std::is_trivially_copyable_v<V> && sizeof(V) <= sizeof(intptr_t),
                  "the value must fit the slot's number");

public:
    int32_t AddOne(std::u16string s, const V& value) { return AddObjectInt(std::move(s), Pack(value)); }
    // A zero value for a bad index or a slot without a number.
    V GetOne(int32_t index) const {
        if (!IndexAssignedOK(index) || !ObjectIsInt(index)) return V{};
        return Unpack(ObjectAsInt(index));
    }
    void SetOne(int32_t index, const V& value) {
        if (IndexAssignedOK(index)) SetObjectInt(index, Pack(value));
    }

protected:
    static intptr_t Pack(const V& value) {
        if constexpr (std::is_integral_v<V>) {
            return static_cast<intptr_t>(value);
        } else {
            uintptr_t bits = 0;
            std::memcpy(&bits, &value, sizeof(V));
            return static_cast<intptr_t>(bits);
        }
    }
    static V Unpack(intptr_t data) {
        if constexpr (std::is_integral_v<V>) {
            return static_cast<V>(data);
        } else {
            V value{};
            std::memcpy(static_cast<void*>(&value), &data, sizeof(V));
            return value;
        }
    }
    // Custom sort on the values: compare(a, b, i, j) with the values of rows i and j.
    template <class Compare>
    void SortOnValues(Compare compare) {
        CustomSort([this, &compare](TStringList&, int32_t i, int32_t j) {
            return compare(GetOne(i), GetOne(j), i, j);
        });
    }
};

}  // namespace detail

// A word with a signed 32-bit value, typically its frequency.
class TStringListWithALongint : public detail::TSlotValueStringList<int32_t> {
public:
    // The largest value above 0; 0 when there is none.
    int32_t HighestFrequency() const;
    // Value descending.
    void SortOnFreq();

    // Replace the contents with lines of text, cut as the platform cuts them
    // (CR, LF or CR LF, or the list's own LineBreak when it is another). A line
    // whose first tab is at its second character or later, and whose text
    // after that tab is an integer, is added as the part before the tab with
    // that integer; any other line is added whole with -1. The platform's Load
    // calls read the text as they always do and add its lines so.
    void SetText(std::u16string_view text) override;
};

// A word with a single.
class TStringListWithASingle : public detail::TSlotValueStringList<float> {
public:
    // Value descending.
    void SortOnFreq();
};

// A word with an integer and a single.
class TStringListWithIntAndSingle : public detail::TSlotValueStringList<TIntegerAndSingleRec> {
public:
    // On the integer (ascending when asked, else descending); ties by the
    // single the other way round.
    void SortOnInt(bool ascending);
    // On the single (ascending when asked, else descending); ties by the
    // integer the other way round.
    void SortOnSingle(bool ascending);
    // On the string, ordinal (descending when asked, else ascending); ties by
    // the single the same way.
    void SortOnStrings(bool descending);
};

// A word with two signed 32-bit counts.
class TStringListWith2LongintList : public detail::TSlotValueStringList<T2_longint_rec> {
public:
    // Adds to the field named by key (wrapping at 32 bits); nothing for a bad index.
    void AddToOneFreq(int32_t index, int32_t amount, T2LongintSort key);
    void IncOne(int32_t index, T2LongintSort key) { AddToOneFreq(index, 1, key); }
    // How many strings have field key above 1.
    int32_t Repeateds(T2LongintSort key) const;
    // long0 descending, ties by long1 ascending.
    void SortOnFreq();
};

// Holders: plain objects with a copy of the record given to them.
class TStringAndMeanAndSD_recHolder : public TObject {
public:
    explicit TStringAndMeanAndSD_recHolder(const TStringAndMeanAndSD_rec& rec) : data(rec) {}
    TStringAndMeanAndSD_rec data;
};
class TMySimpleSearchRecHolder : public TObject {
public:
    explicit TMySimpleSearchRecHolder(const TMySimpleSearchRec& rec) : data(rec) {}
    TMySimpleSearchRec data;
};
class TMySearchRecHolder : public TObject {
public:
    explicit TMySearchRecHolder(const TMySearchRec& rec) : data(rec) {}
    TMySearchRec data;
};

// A text name with a mean and standard deviation; owns its holders.
class TStringListWithStringAndMeanAndSD_rec : public TIndexCheckStringlist {
public:
    TStringListWithStringAndMeanAndSD_rec() : TIndexCheckStringlist(true) {}
    int32_t AddOne(std::u16string s, const TStringAndMeanAndSD_rec& rec);
    // A zero record for a bad index.
    TStringAndMeanAndSD_rec GetOne(int32_t index) const;
    // A string without a holder gets one.
    void SetOne(int32_t index, const TStringAndMeanAndSD_rec& rec);
    // score.mean descending, ties by score.sd ascending.
    void SortOnMeans();

private:
    TStringAndMeanAndSD_recHolder* Holder(int32_t index) const;
};

// The value list attached to a string of TStringListWithLongintList.
class TAttachedLongintList : public TObject, public TCVLongintList {};

// A string with the list of its distinct values; owns the lists.
class TStringListWithLongintList : public TIndexCheckStringlist {
public:
    TStringListWithLongintList() : TIndexCheckStringlist(true) {}
    // When s is present (IndexOf) the value joins its list unless the list
    // holds it already; otherwise s is added with a new list holding the
    // value. Answers the number of values in s's list.
    int32_t AddOrIncOne(const std::u16string& s, int32_t value);
    // The attached list; null for a bad index or a string without one.
    TCVLongintList* GetOne(int32_t index) const;
};

// A word whose slot carries its frequency as a number (AddObjectInt,
// ObjectAsInt); a slot without a number counts as 0.
class TStringListWithFreqPointers : public TIndexCheckStringlist {
public:
    // Frequency (as a signed 32-bit number) descending, ties by the string
    // ascending (ordinal).
    void SortOnFreq();
    int32_t Frequency(int32_t index) const;
};

// Short file names with their records; owns the holders. Strings are added
// with AddObject(s, new TMySimpleSearchRecHolder(rec)).
class TMySimpleSearchRecHolderStringlist : public TIndexCheckStringlist {
public:
    TMySimpleSearchRecHolderStringlist() : TIndexCheckStringlist(true) {}
    // The holder's ShortName; empty for a bad index.
    std::u16string GetShortName(int32_t index) const;
    // A zero record for a bad index.
    TMySimpleSearchRec GetASimpleSearchRec(int32_t index) const;
    // 0 for a bad index.
    int32_t GetAFolderNumber(int32_t index) const;
    // The holder of a string; null for a bad index or a slot without one.
    TMySimpleSearchRecHolder* Holder(int32_t index) const;
};

// A string list whose stream may keep each slot's number.
//
// Stream: a signed 32-bit count n, then n entries; with save_Objects_too an
// entry is the slot's number as a signed 32-bit value followed by the string,
// otherwise the string alone; strings are stored strings (WriteAString).
class TMySaveStringList : public TIndexCheckStringlist {
public:
    explicit TMySaveStringList(bool save_objects_too) : save_Objects_too(save_objects_too) {}

    // Replaces the contents by the stored ones, each slot the stored number
    // (empty when numbers are not stored). A negative count, a count the bytes
    // left cannot hold or a short read raises EReadError "file read error :
    // TMySaveStringList", a bad string ReadAString's EReadError; the list is
    // then left as it was.
    void LoadFromStream(TStream& stream);
    // With save_Objects_too, a slot holding an object, or a number outside the
    // signed 32-bit range, cannot be stored: EWriteError before anything is
    // written. A short write raises EWriteError.
    void SaveToStream(TStream& stream) const;
    // The same layout in a file; saving writes a temporary file beside the
    // target and renames it over the target.
    void LoadFromFile(const std::u16string& fileName);
    void SaveToFile(const std::u16string& fileName) const;

    bool save_Objects_too;
};

// ---- simple search lists ----

struct TSimpleSearch_rec {
    std::u16string seek;   // the text to find
    int32_t n_wanted = 0;  // how many hits are wanted (at least 1 when loaded)
    TMySearchFlags flags;
};

struct TSimpleSearchSettings {
    int32_t spare_wordcount_multiplier = 0;
    int32_t markup_search_span = 0;
};

// 1000 and 200.
TSimpleSearchSettings DefaultSimpleSearchSettings();

class TSimpleSearchHolder : public TObject {
public:
    explicit TSimpleSearchHolder(const TSimpleSearch_rec& rec) : data(rec) {}
    TSimpleSearch_rec data;
};

// The typed-in form of a search word: "*" in front without myLeftBounded, "*"
// after without myRightBounded, then "==" on both sides with myCaseIsSensitive.
std::u16string SWStringPlusFlags(const std::u16string& s, TMySearchFlags flags);
// The text before the first "=", trimmed of blanks; empty when there is no "=".
std::u16string KeyOfKeyPlusValue(std::u16string_view s);
// The text after the first "=", trimmed, as an integer; 0 when there is no "="
// or it is not an integer.
int32_t ValueOfKeyPlusValue(std::u16string_view s);

// Owned search records. The items of the pointer list are the list's own
// TSimpleSearchHolder objects, so its pointer calls are not public.
class TSimpleSearchlist : protected TIndexCheckList {
public:
    explicit TSimpleSearchlist(const TSimpleSearchSettings& settings) : Settings(settings) {}
    ~TSimpleSearchlist() override;

    using TIndexCheckList::Count;
    using TIndexCheckList::IndexAssignedOK;
    // EListError for an index outside the list.
    using TIndexCheckList::Delete;
    using TIndexCheckList::Exchange;
    using TIndexCheckList::Move;
    void Clear() override { TIndexCheckList::Clear(); }

    // Appends a copy; answers its index.
    int32_t AddOne(const TSimpleSearch_rec& rec);
    // Takes other's Settings and appends copies of all its items.
    void AddAll(const TSimpleSearchlist& other);
    // A zero record for a bad index.
    TSimpleSearch_rec GetAValue(int32_t index) const;
    // SWStringPlusFlags of the item; empty for a bad index.
    std::u16string GetATypedInSW(int32_t index) const;
    // The seek texts joined by the separator.
    std::u16string AsText(std::u16string_view separator) const;

    // Appends the search words of the lines. Skipped: empty lines and lines
    // whose first character is ";" or whose first two are "//". A line is cut
    // into parts at every " -> " and every ","; each part, trimmed of blanks, is one
    // word: its seek is the part (with keys_and_values, the key before "=")
    // without its markers (FlagsFromSW), upper-cased unless case-sensitive;
    // n_wanted is the larger of 1 and ValueOfKeyPlusValue of the part. An
    // empty seek is dropped. One MyYieldProcess per line.
    void LoadFromAStringlist(const TStrings& lines, bool keys_and_values);
    // Empties the list, then, when the file exists, loads its lines (read as
    // the platform reads text files) as above. False when it does not exist.
    bool LoadFromFile(const std::u16string& fileName, bool keys_and_values);

    TSimpleSearchSettings Settings;

protected:
    void Notify(void* item, TListNotification action) override;

private:
    const TSimpleSearch_rec* At(int32_t index) const;
    void AddWordPart(std::u16string_view part, bool keys_and_values);
};

// ---- file names with their folders kept once ----

// Each file is a short name in `files`, whose record carries its folder's
// index in `folders` (folder_number). Path delimiter: "/". Names and folders
// are matched as the platform's string list does by default (ignoring case).
class TFolderEfficientFileStringlist : public TObject {
public:
    // Add by full name: the folder part (up to and with the last delimiter;
    // empty when there is none) is found in `folders` or added there, and its
    // index becomes the record's folder_number; the file part becomes the
    // string and the record's ShortName. Each answers the new entry's index.
    int32_t Add(const std::u16string& fullName) { return AddOne(fullName); }
    int32_t AddOne(const std::u16string& fullName);
    // The record's other fields are kept.
    int32_t AddOne(const std::u16string& fullName, const TMySimpleSearchRec& rec);
    // The record under its ShortName, with folderNumber as its folder_number.
    int32_t AddOne(int32_t folderNumber, const TMySimpleSearchRec& rec);

    int32_t Count() const { return files.Count(); }
    // EListError for an index outside the list. Folders stay.
    void Delete(int32_t index) { files.Delete(index); }
    void Clear();

    // A zero record for a bad index.
    TMySimpleSearchRec GetASimpleSearchRec(int32_t index) const {
        return files.GetASimpleSearchRec(index);
    }
    // The folder (with a delimiter added when it lacks one) and the short
    // name; the short name alone when the folder number names no folder or the
    // folder is empty; empty for a bad index.
    std::u16string GetFullFilename(int32_t index) const;
    // Entry index takes the name: its file part becomes the string and the
    // record's ShortName; a folder part, when the name has one, becomes the
    // entry's folder. Date and size stay. Nothing for a bad index.
    void SetFullFilename(int32_t index, const std::u16string& fullName);
    // The first entry in the name's folder whose string matches its file
    // part; -1 when there is none (or the folder is not known).
    int32_t IndexOfFullName(const std::u16string& fullName) const;
    // The first entry whose string matches; -1 when none.
    int32_t IndexOfShortName(const std::u16string& name) const { return files.IndexOf(name); }
    // All full names in order; the caller owns the list.
    std::unique_ptr<TStringList> GetAsStringlist() const;
    // Sets sort_1 (key1) and sort_2 (key2 when it differs, else ss_none).
    // key1 ss_none sorts nothing and reverses nothing. Otherwise the entries
    // are sorted on key1, ties by sort_2: ss_date newest first, ss_size and
    // ss_folder ascending (signed), ss_shortname ascending (ordinal); then,
    // unless ascending, the order is reversed.
    void DoASort(TMySimpleSearchRecSort key1, TMySimpleSearchRecSort key2, bool ascending);

    TMySimpleSearchRecHolderStringlist files;
    TStringList folders;
    TMySimpleSearchRecSort sort_1 = ss_none;
    TMySimpleSearchRecSort sort_2 = ss_none;

private:
    int32_t FolderIndex(std::u16string_view folder);
    int32_t AddEntry(std::u16string shortName, TMySimpleSearchRec rec);
};

}  // namespace cv
