// The typed value lists of Useful_Classes.h.
#include "runtime/lists/Useful_Classes.h"

#include <limits>

namespace cv {

namespace {

int32_t ByLongint(const int32_t& a, const int32_t& b) { return CompareLongints(a, b); }
int32_t ByCardinal(const uint32_t& a, const uint32_t& b) { return CompareCardinals(a, b); }
int32_t ByInt64(const int64_t& a, const int64_t& b) { return CompareInt64s(a, b); }
int32_t ByC(const TCardinalAndFreq& a, uint32_t c) { return CompareCardinals(a.c, c); }

}  // namespace

// ---- TCVLongintList ----

void TCVLongintList::AddOne(int32_t value) {
    // An unsorted list only appends. Only a sorted list pays for a search, so that the new value
    // lands in ascending place.
    if (!sorted) {
        Append(value);
        return;
    }
    // Find returns the match index and also leaves the insertion hint in the nearest field;
    // InsertInOrder takes both. Nothing may change the list between the two calls, or the hint
    // points at the wrong slot.
    const int32_t found = Find(value);
    InsertInOrder(value, found, nearest, ByLongint);
}

// IndexOf picks the halving search or a linear scan from the sorted flag, so this works in either
// state. A value already present is never added a second time.
void TCVLongintList::AddOneIfNotInAlready(int32_t value) {
    if (IndexOf(value) == -1) AddOne(value);
}

// The caller picks the index, so the value may break ascending order. CheckOrderAround is given
// that index only after the value is in place.
void TCVLongintList::InsertOne(int32_t index, int32_t value) {
    InsertAt(index, value);
    CheckOrderAround(index);
}

// Sorted lists use the halving search, and other lists use a first-equal scan.
// AddOneIfNotInAlready treats -1 as absent.
int32_t TCVLongintList::IndexOf(int32_t value) {
    if (sorted) return Find(value);
    return FirstWhere([value](int32_t v) { return v == value; }, true);
}

int32_t TCVLongintList::Find(int32_t value) { return Halving(value, ByLongint, nearest); }

// Returns the index the value had, or a negative one when it was absent, so a caller can tell
// whether anything was freed.
int32_t TCVLongintList::FindAndFree(int32_t value) {
    const int32_t index = IndexOf(value);
    if (index >= 0) FreeAndNilOne(index);
    return index;
}

void TCVLongintList::SortAscendingDefault() { Sort(ByLongint); }

// If either index is out of range, At yields null and -1 is returned without comparing anything.
int32_t TCVLongintList::ComparedValues(int32_t i, int32_t j) {
    const int32_t* a = At(i);
    const int32_t* b = At(j);
    return a && b ? CompareLongints(*a, *b) : -1;
}

// ---- TCVActiveLongintList ----

void TCVActiveLongintList::AddOneAndSetCountCurrent(int32_t value) {
    AddOne(value);
    // The cursor moves to the last position, Count() - 1, after the add. With three items after
    // adding, it becomes 2.
    fcurrentItem = Count() - 1;
}

int32_t TCVActiveLongintList::CurrentItemValue() const {
    // Any cursor outside 0..Count()-1, including the -1 that Clear sets, reads as -1, which stands
    // for "no current item".
    return fcurrentItem >= 0 && fcurrentItem < Count() ? GetAValue(fcurrentItem) : -1;
}

void TCVActiveLongintList::Clear() {
    TCVLongintList::Clear();
    // Clearing the items without resetting the cursor would leave it pointing past the end.
    fcurrentItem = -1;
}

int32_t TCVActiveLongintList::FindAndFree(int32_t value) {
    const int32_t index = TCVLongintList::FindAndFree(value);
    // When the freed item was the current one, the cursor steps back one, so freeing index 3 makes
    // it 2. Freeing index 0 wraps it to the new last item instead, and that is -1 when the list
    // has become empty.
    if (index >= 0 && index == fcurrentItem) fcurrentItem = index > 0 ? index - 1 : Count() - 1;
    return index;
}

// ---- TCardinalList ----

void TCardinalList::AddOne(uint32_t value) { CheckOrderAround(Append(value)); }

// Works like TCVLongintList::InsertOne: the value goes in first, and the order check around it
// follows.
void TCardinalList::InsertOne(int32_t index, uint32_t value) {
    InsertAt(index, value);
    CheckOrderAround(index);
}

int32_t TCardinalList::IndexOf(uint32_t value) {
    if (sorted) return Find(value);
    return FirstWhere([value](uint32_t v) { return v == value; }, true);
}

// The hint goes into a local variable here, so a lookup never changes any shared field. Adding is
// done by appending and then checking order, not by an ordered insert.
int32_t TCardinalList::Find(uint32_t value) {
    int32_t near;
    return Halving(value, ByCardinal, near);
}

void TCardinalList::SortAscendingDefault() { Sort(ByCardinal); }

// An out-of-range index gives -1 without comparing anything, as in the longint list.
int32_t TCardinalList::ComparedValues(int32_t i, int32_t j) {
    const uint32_t* a = At(i);
    const uint32_t* b = At(j);
    return a && b ? CompareCardinals(*a, *b) : -1;
}

// ---- TCVInt64List ----

void TCVInt64List::AddOne(int64_t value) {
    // Same scheme as TCVLongintList::AddOne: append when unsorted, otherwise search and insert
    // using the nearest hint.
    if (!sorted) {
        Append(value);
        return;
    }
    // FindInSorted must run right before the insert, because it fills the nearest field that
    // InsertInOrder reads.
    const int32_t found = FindInSorted(value);
    InsertInOrder(value, found, nearest, ByInt64);
}

int32_t TCVInt64List::IndexOf(int64_t value) {
    if (sorted) return FindInSorted(value);
    return FirstWhere([value](int64_t v) { return v == value; }, true);
}

int32_t TCVInt64List::FindInSorted(int64_t value) { return Halving(value, ByInt64, nearest); }

void TCVInt64List::SortAscendingDefault() { Sort(ByInt64); }

// 64-bit values are compared through CompareInt64s, and an out-of-range index yields -1.
int32_t TCVInt64List::ComparedValues(int32_t i, int32_t j) {
    const int64_t* a = At(i);
    const int64_t* b = At(j);
    return a && b ? CompareInt64s(*a, *b) : -1;
}

// ---- lists keyed on a single ----

int32_t TIntegerAndSingleList::IndexOfInteger(int32_t value) const {
    // This always scans linearly for the first record whose int_ matches, with no sorted path. It
    // passes false where the scalar lists pass true.
    return FirstWhere([value](const TIntegerAndSingleRec& r) { return r.int_ == value; }, false);
}

int32_t T2LongintAndSingleList::IndexOfInteger0(int32_t value) const {
    // Only long0 is matched; the single in the record plays no part.
    return FirstWhere([value](const T2LongintAndSingleRec& r) { return r.t2.long0 == value; }, false);
}

int32_t T2LongintAndSingleList::IndexOfInteger1(int32_t value) const {
    // The same scan, matching long1 instead.
    return FirstWhere([value](const T2LongintAndSingleRec& r) { return r.t2.long1 == value; }, false);
}

int32_t T3LongintAndSingleList::IndexOfInteger0(int32_t value) const {
    // Each IndexOfInteger0/1/2 matches just one of the three longints, and the first matching
    // record wins.
    return FirstWhere([value](const T3LongintAndSingleRec& r) { return r.t3.long0 == value; }, false);
}

int32_t T3LongintAndSingleList::IndexOfInteger1(int32_t value) const {
    return FirstWhere([value](const T3LongintAndSingleRec& r) { return r.t3.long1 == value; }, false);
}

int32_t T3LongintAndSingleList::IndexOfInteger2(int32_t value) const {
    return FirstWhere([value](const T3LongintAndSingleRec& r) { return r.t3.long2 == value; }, false);
}

// ---- TCardinalAndFreqList ----

void TCardinalAndFreqList::AddOneOrIncFreq(const TCardinalAndFreq& rec) {
    // A sorted list searches with Find so that nearest is filled for the insert below. An unsorted
    // list scans.
    const int32_t found = sorted ? Find(rec.c) : IndexOf(rec.c);
    if (found >= 0) {
        // The index here is known to be non-negative, so the vector is indexed directly.
        int32_t& f = values_[static_cast<size_t>(found)].f;
        // The increment is done in unsigned arithmetic, so a frequency at INT32_MAX wraps to
        // INT32_MIN instead of overflowing a signed value.
        f = static_cast<int32_t>(static_cast<uint32_t>(f) + 1u);
    } else if (sorted) {
        // A new record keeps the f it came with, and the comparator orders on c alone.
        InsertInOrder(rec, found, nearest,
                      [](const TCardinalAndFreq& a, const TCardinalAndFreq& b) { return CompareCardinals(a.c, b.c); });
    } else {
        Append(rec);
    }
}

TCardinalAndFreq TCardinalAndFreqList::GetACardAndFreq(int32_t index) const {
    // An out-of-range index returns a value-initialised record, so all of its fields are zero.
    const TCardinalAndFreq* p = At(index);
    return p ? *p : TCardinalAndFreq{};
}

void TCardinalAndFreqList::SetACardAndFreq(int32_t index, const TCardinalAndFreq& rec) {
    if (TCardinalAndFreq* p = At(index)) {
        *p = rec;
        // The new c may no longer fit between its neighbours, so the order is checked after the
        // record is written.
        CheckOrderAround(index);
    }
}

int32_t TCardinalAndFreqList::IndexOf(uint32_t value) {
    if (sorted) return Find(value);
    return FirstWhere([value](const TCardinalAndFreq& r) { return r.c == value; }, true);
}

// ByC compares a record's c against a bare cardinal, so the search needs only the key. It also
// sets nearest.
int32_t TCardinalAndFreqList::Find(uint32_t value) { return Halving(value, ByC, nearest); }

void TCardinalAndFreqList::SortOnCardinals() {
    Sort([](const TCardinalAndFreq& a, const TCardinalAndFreq& b) { return CompareCardinals(a.c, b.c); });
}

void TCardinalAndFreqList::SortOnFrequencies(bool descending) {
    // Descending order swaps the operands, b before a, so higher frequencies come first.
    if (descending)
        SortValues([](const TCardinalAndFreq& a, const TCardinalAndFreq& b) { return CompareLongints(b.f, a.f); });
    else
        SortValues([](const TCardinalAndFreq& a, const TCardinalAndFreq& b) { return CompareLongints(a.f, b.f); });
    // Once the list is ordered by frequency it is no longer in c order. Clearing sorted makes
    // IndexOf and AddOneOrIncFreq scan instead of halving.
    sorted = false;
}

int32_t TCardinalAndFreqList::ComparedValues(int32_t i, int32_t j) {
    const TCardinalAndFreq* a = At(i);
    const TCardinalAndFreq* b = At(j);
    // Only c is compared, which matches SortOnCardinals; f is ignored.
    return a && b ? CompareCardinals(a->c, b->c) : -1;
}

// ---- TIntegerAnd3CardinalsList ----

void TIntegerAnd3CardinalsList::AddOne(const TIntegerAnd3CardinalsRec& rec) { Append(rec); }

// On a bad index this returns false and leaves rec untouched.
bool TIntegerAnd3CardinalsList::GetAValue(int32_t index, TIntegerAnd3CardinalsRec& rec) const {
    const TIntegerAnd3CardinalsRec* p = At(index);
    if (p == nullptr) return false;
    rec = *p;
    return true;
}

void TIntegerAnd3CardinalsList::SetAFreq(int32_t index, int32_t freq) {
    // An out-of-range index is ignored silently.
    if (TIntegerAnd3CardinalsRec* p = At(index)) p->freq = freq;
}

void TIntegerAnd3CardinalsList::SortAscendingDefault() { SortValues(CompareIntAnd3CardinalsFreq); }

// Uses the same comparator as SortAscendingDefault, and a missing record gives -1.
int32_t TIntegerAnd3CardinalsList::ComparedValues(int32_t i, int32_t j) {
    const TIntegerAnd3CardinalsRec* a = At(i);
    const TIntegerAnd3CardinalsRec* b = At(j);
    return a && b ? CompareIntAnd3CardinalsFreq(*a, *b) : -1;
}

// ---- TStringColumnAndColourList ----

void TStringColumnAndColourList::AddOne(const TStringTrueColumnAndColourRec& rec) { Append(rec); }

TStringTrueColumnAndColourRec TStringColumnAndColourList::GetAStringColumnAndColour(int32_t index) const {
    const TStringTrueColumnAndColourRec* p = At(index);
    // A bad index gives a value-initialised record; the field getters below fall back to an empty
    // string or -1.
    return p ? *p : TStringTrueColumnAndColourRec{};
}

std::u16string TStringColumnAndColourList::GetAString(int32_t index) const {
    const TStringTrueColumnAndColourRec* p = At(index);
    return p ? p->s : std::u16string();
}

int32_t TStringColumnAndColourList::GetATrueColumn(int32_t index) const {
    const TStringTrueColumnAndColourRec* p = At(index);
    // -1 is also the answer for an out-of-range index, so it cannot be told apart from a stored
    // -1.
    return p ? p->true_column_number : -1;
}

int32_t TStringColumnAndColourList::GetABackgroundColour(int32_t index) const {
    const TStringTrueColumnAndColourRec* p = At(index);
    return p ? p->background_colour : -1;
}

void TStringColumnAndColourList::SetAString(int32_t index, const std::u16string& s) {
    // Each setter changes one field and does nothing for an out-of-range index.
    if (TStringTrueColumnAndColourRec* p = At(index)) p->s = s;
}

void TStringColumnAndColourList::SetATrueColumn(int32_t index, int32_t column) {
    if (TStringTrueColumnAndColourRec* p = At(index)) p->true_column_number = column;
}

void TStringColumnAndColourList::SetABackgroundColour(int32_t index, int32_t colour) {
    if (TStringTrueColumnAndColourRec* p = At(index)) p->background_colour = colour;
}

void TStringColumnAndColourList::SetAStringColumnAndColour(int32_t index,
                                                           const TStringTrueColumnAndColourRec& rec) {
    if (TStringTrueColumnAndColourRec* p = At(index)) *p = rec;
}

int32_t TStringColumnAndColourList::IndexOfTrueColumn(int32_t column) const {
    // A linear scan that returns the first record with this true column.
    return FirstWhere(
        [column](const TStringTrueColumnAndColourRec& r) { return r.true_column_number == column; }, false);
}

// ---- T2StringsAnd2IntegersList ----

void T2StringsAnd2IntegersList::AddOne(const T2StringsAnd2IntegersRec& rec) { Append(rec); }

T2StringsAnd2IntegersRec T2StringsAnd2IntegersList::GetTwoStringsAndInt(int32_t index) const {
    const T2StringsAnd2IntegersRec* p = At(index);
    // An out-of-range index gives a value-initialised record.
    return p ? *p : T2StringsAnd2IntegersRec{};
}

// ---- TDoublePointerList ----

void TDoublePointerList::AddOne(const T2_Pointer& rec) { Append(rec); }

// Returns false and leaves rec as it was when the index is out of range.
bool TDoublePointerList::GetADoublePointer(int32_t index, T2_Pointer& rec) const {
    const T2_Pointer* p = At(index);
    if (p == nullptr) return false;
    rec = *p;
    return true;
}

void TDoublePointerList::SetADoublePointer(int32_t index, const T2_Pointer& rec) {
    // An out-of-range index is ignored.
    if (T2_Pointer* p = At(index)) *p = rec;
}

// ---- T2LongintList, T3LongintList, T4LongintList ----

int64_t T2LongintList::TotalOf(T2LongintSort key) const {
    // An unusable key totals 0. The sum is kept in 64 bits, so three records each holding
    // INT32_MAX give about 6.4e9 without overflow.
    if (!GoodKey(key)) return 0;
    int64_t total = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (const T2_longint_rec* p = At(i)) total += *detail::LongField(*p, key);
    return total;
}

void T3LongintList::TripleSort(T3LongintSort key1, T3LongintSort key2, T3LongintSort key3) {
    // Repeated keys collapse into a two-key sort. (long0, long1, long0) becomes DoubleSort(long0,
    // long1), (long0, long0, long2) becomes DoubleSort(long0, long2), and three equal keys end in
    // the first branch.
    if (key3 == key1 || key3 == key2)
        DoubleSort(key1, key2);
    else if (key1 == key2)
        DoubleSort(key1, key3);
    else
        SortOn({key1, key2, key3});
}

void T4LongintList::TripleSort(T4LongintSort key1, T4LongintSort key2, T4LongintSort key3) {
    // The exact triple (long2, long2, long0) goes to SortDefault(t4_long2) before the general
    // collapse, which would otherwise give DoubleSort(long2, long0).
    if (key1 == t4_long2 && key2 == t4_long2 && key3 == t4_long0)
        SortDefault(t4_long2);
    else if (key3 == key1 || key3 == key2)
        DoubleSort(key1, key2);
    else if (key1 == key2)
        DoubleSort(key1, key3);
    else
        SortOn({key1, key2, key3});
}

// ---- TWordFreqAndSourceNumList ----

void TWordFreqAndSourceNumList::Clear() {
    TUsefulValueList::Clear();
    // Resets the read cursor, so GetNext starts again from record 0.
    this_ = 0;
}

void TWordFreqAndSourceNumList::AddOne(const TWordFreqAndSourceNum& rec) { Append(rec); }

TWordFreqAndSourceNum TWordFreqAndSourceNumList::GetOne(int32_t index) const {
    const TWordFreqAndSourceNum* p = At(index);
    return p ? *p : TWordFreqAndSourceNum{};
}

TWordFreqAndSourceNum TWordFreqAndSourceNumList::GetNext() {
    // Returns the record at the cursor and then advances it. Past the end it yields default
    // records, and the cursor stops at INT32_MAX rather than overflowing.
    TWordFreqAndSourceNum result = GetOne(this_);
    if (this_ < std::numeric_limits<int32_t>::max()) ++this_;
    return result;
}

int32_t TWordFreqAndSourceNumList::HighestFrequency() const {
    // Starting at 0 means an empty list, or one with only negative frequencies, reports 0.
    int32_t highest = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (const TWordFreqAndSourceNum* p = At(i); p && p->f > highest) highest = p->f;
    return highest;
}

void TWordFreqAndSourceNumList::SortOnFreqs() {
    // b is compared before a, so the highest frequencies come first.
    Sort([](const TWordFreqAndSourceNum& a, const TWordFreqAndSourceNum& b) { return CompareLongints(b.f, a.f); });
}

// ---- TSmallintList ----

void TSmallintList::Clear() {
    // One MyYieldProcess call per element before the release. Swapping with an empty vector frees
    // the capacity, not just the size.
    for (size_t i = 0; i < values_.size(); ++i) MyYieldProcess();
    std::vector<int16_t>().swap(values_);
}

bool TSmallintList::SaveToStream(TStream& stream) const {
    // Writes each int16 raw, in memory byte order, 2 bytes apiece with no count. The reader must
    // be told the count separately.
    return WriteExactly(stream, values_.data(), 2 * static_cast<int64_t>(values_.size()));
}

bool TSmallintList::ReadFromStream(int32_t count, TStream& stream) {
    // A negative count or one above 32767 is rejected. A count of 0 succeeds without touching the
    // stream.
    if (count < 0 || count > 32767) return false;
    if (count == 0) return true;
    // The remaining bytes are checked before reserving, so a bogus count cannot trigger a large
    // allocation. A count of 100 needs 200 bytes.
    if (stream.Size() - stream.Position() < 2 * static_cast<int64_t>(count)) return false;
    // Values are appended to what the list already holds, not put in its place.
    values_.reserve(values_.size() + static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) {
        MyYieldProcess();
        int16_t value;
        // A failed read returns false, and the values read so far stay appended.
        if (!ReadExactly(stream, &value, sizeof value)) return false;
        values_.push_back(value);
    }
    return true;
}

}  // namespace cv
