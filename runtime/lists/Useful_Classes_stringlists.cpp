// The string lists with attached data of Useful_Classes.h.
#include "runtime/lists/Useful_Classes.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/vcl/Format.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/Locale.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/ResStrings.h"

namespace cv {

namespace {

// Both splitting names into folder and file and joining them back use this one delimiter.
constexpr char16_t kPathDelimiter = u'/';

// Without the characters up to U+0020 at both ends.
std::u16string_view TrimBlanks(std::u16string_view s) {
    // With the space and control characters trimmed from both ends, u"\t ab \r" gives u"ab".
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return s.substr(b, e - b);
}

// Where the file part of a name starts: after its last delimiter, else 0.
size_t FilePartStart(std::u16string_view name) {
    // u"a/b/c.txt" gives 4, u"c.txt" gives 0, and u"dir/" gives 4 with an empty file part.
    const size_t p = name.find_last_of(kPathDelimiter);
    return p == std::u16string_view::npos ? 0 : p + 1;
}

// Adds s with the holder; a holder the list does not keep (a sorted list that
// ignores the duplicate, or an error) is freed.
template <class Holder>
int32_t AddOwned(TStringList& list, std::u16string s, std::unique_ptr<Holder> holder) {
    // Ownership passes only if the slot now holds this very holder. Otherwise the unique_ptr frees
    // it on return, and it also frees it if AddObject throws.
    const int32_t index = list.AddObject(std::move(s), holder.get());
    if (list.Objects(index) == holder.get()) holder.release();
    return index;
}

// The holder of a string of an owning list, or null.
template <class Holder>
Holder* HolderAt(const TIndexCheckStringlist& list, int32_t index) {
    // dynamic_cast makes a slot that holds another object type, or none, yield null instead of a
    // wrong pointer.
    return list.IndexAssignedOK(index) ? dynamic_cast<Holder*>(list.Objects(index)) : nullptr;
}

// Puts a new holder in the slot of an owning list, freeing what was there.
template <class Holder>
void ReplaceHolder(TStringList& list, int32_t index, std::unique_ptr<Holder> holder) {
    // The old object is taken first and deleted only after the new one is stored, so the list
    // never points at freed memory.
    TObject* old = list.Objects(index);
    list.SetObject(index, holder.release());
    delete old;
}

[[noreturn]] void RaiseSaveListReadError() {
    // The message comes from the resource string, formatted with the class name.
    throw EReadError(Format(LoadResString(GeneralRuntime1Const::CVFileReadError), {u"TMySaveStringList"}));
}

}  // namespace

// ===================== bases =====================

void TIndexCheckStringlist::ReverseTheSort() {
    // Swaps pairs from both ends inward, so for 5 items (0,4) and (1,3) are exchanged. This
    // reverses whatever order the list has.
    for (int32_t i = 0, j = Count() - 1; i < j; ++i, --j) Exchange(i, j);
}

// ===================== lists carrying numbers =====================

int32_t TStringListWithALongint::HighestFrequency() const {
    int32_t best = 0;
    // Starting at 0 means an empty or all-negative list reports 0.
    for (int32_t i = 0, n = Count(); i < n; ++i) best = std::max(best, GetOne(i));
    return best;
}

void TStringListWithALongint::SortOnFreq() {
    // b is compared before a, so the largest numbers come first. The index arguments are not used.
    SortOnValues([](int32_t a, int32_t b, int32_t, int32_t) { return CompareLongints(b, a); });
}

// Each line is split at its first tab. u"cat\t12" becomes "cat" with 12, while u"cat", u"\t12"
// (tab at position 0) and u"cat\tx" keep the whole line with -1.
void TStringListWithALongint::SetText(std::u16string_view text) {
    TStringList lines;
    lines.SetLineBreak(LineBreak());
    lines.SetText(text);
    std::vector<TStringItem> items;
    // All lines are parsed into items before the list is touched, so the list itself changes only
    // once, inside the update bracket.
    items.reserve(static_cast<size_t>(lines.Count()));
    for (int32_t i = 0, n = lines.Count(); i < n; ++i) {
        const std::u16string& line = lines.Get(i);
        const size_t tab = line.find(u'\t');
        int32_t value;
        if (tab != std::u16string::npos && tab >= 1 && TryStrToInt(line.substr(tab + 1), value))
            items.push_back({line.substr(0, tab), value, true});
        else
            items.push_back({line, -1, true});
    }
    BeginUpdate();
    // The catch block ends the update before rethrowing, so a failed Clear or AddItems does not
    // leave the list stuck in update mode.
    try {
        Clear();
        AddItems(std::move(items));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStringListWithASingle::SortOnFreq() {
    SortOnValues([](float a, float b, int32_t, int32_t) { return CompareSingles(b, a); });
}

void TStringListWithIntAndSingle::SortOnInt(bool ascending) {
    // Records with equal int_ are ordered by the single in the opposite direction. Ascending by
    // int, two records with the same int_ put the larger single first.
    SortOnValues([ascending](const TIntegerAndSingleRec& a, const TIntegerAndSingleRec& b, int32_t, int32_t) {
        const int32_t c = CompareLongints(a.int_, b.int_);
        if (c != 0) return ascending ? c : -c;
        const int32_t t = CompareSingles(a.s, b.s);
        return ascending ? -t : t;
    });
}

void TStringListWithIntAndSingle::SortOnSingle(bool ascending) {
    // The mirror of SortOnInt: the single decides first, and ties fall to int_ in the opposite
    // direction.
    SortOnValues([ascending](const TIntegerAndSingleRec& a, const TIntegerAndSingleRec& b, int32_t, int32_t) {
        const int32_t c = CompareSingles(a.s, b.s);
        if (c != 0) return ascending ? c : -c;
        const int32_t t = CompareLongints(a.int_, b.int_);
        return ascending ? -t : t;
    });
}

void TStringListWithIntAndSingle::SortOnStrings(bool descending) {
    SortOnValues([this, descending](const TIntegerAndSingleRec& a, const TIntegerAndSingleRec& b,
                                    int32_t i, int32_t j) {
        // The strings are fetched by index, and equal strings fall back to the singles. descending
        // negates the whole result.
        int32_t c = Compare2Strings(Get(i), Get(j));
        if (c == 0) c = CompareSingles(a.s, b.s);
        return descending ? -c : c;
    });
}

void TStringListWith2LongintList::AddToOneFreq(int32_t index, int32_t amount, T2LongintSort key) {
    // Does nothing for a bad index or for any key other than long0 and long1.
    if (!IndexAssignedOK(index) || (key != t2_long0 && key != t2_long1)) return;
    T2_longint_rec rec = GetOne(index);
    int32_t& field = key == t2_long0 ? rec.long0 : rec.long1;
    // The add is done in unsigned arithmetic, so it wraps modulo 2^32. A negative amount lowers
    // the field.
    field = static_cast<int32_t>(static_cast<uint32_t>(field) + static_cast<uint32_t>(amount));
    SetOne(index, rec);
}

int32_t TStringListWith2LongintList::Repeateds(T2LongintSort key) const {
    // Any other key counts 0. Otherwise this counts the entries whose chosen field is above 1.
    if (key != t2_long0 && key != t2_long1) return 0;
    int32_t n = 0;
    for (int32_t i = 0, count = Count(); i < count; ++i) {
        const T2_longint_rec rec = GetOne(i);
        if ((key == t2_long0 ? rec.long0 : rec.long1) > 1) ++n;
    }
    return n;
}

void TStringListWith2LongintList::SortOnFreq() {
    SortOnValues([](const T2_longint_rec& a, const T2_longint_rec& b, int32_t, int32_t) {
        // long0 descending, with ties broken by long1 ascending.
        const int32_t c = CompareLongints(b.long0, a.long0);
        return c != 0 ? c : CompareLongints(a.long1, b.long1);
    });
}

void TStringListWithFreqPointers::SortOnFreq() {
    // Orders by frequency descending, with equal frequencies ordered by their strings ascending.
    CustomSort([this](TStringList&, int32_t i, int32_t j) {
        const int32_t c = CompareLongints(Frequency(j), Frequency(i));
        return c != 0 ? c : Compare2Strings(Get(i), Get(j));
    });
}

int32_t TStringListWithFreqPointers::Frequency(int32_t index) const {
    // A bad index, or a slot whose object is not an integer, counts as frequency 0.
    if (!IndexAssignedOK(index) || !ObjectIsInt(index)) return 0;
    return static_cast<int32_t>(ObjectAsInt(index));
}

// ===================== lists owning holders =====================

TStringAndMeanAndSD_recHolder* TStringListWithStringAndMeanAndSD_rec::Holder(int32_t index) const {
    // Null for an out-of-range index or for a slot that holds some other object.
    return HolderAt<TStringAndMeanAndSD_recHolder>(*this, index);
}

int32_t TStringListWithStringAndMeanAndSD_rec::AddOne(std::u16string s, const TStringAndMeanAndSD_rec& rec) {
    // If a sorted list ignores the string as a duplicate, AddOwned frees the new holder and the
    // returned index is the existing entry.
    return AddOwned(*this, std::move(s), std::make_unique<TStringAndMeanAndSD_recHolder>(rec));
}

TStringAndMeanAndSD_rec TStringListWithStringAndMeanAndSD_rec::GetOne(int32_t index) const {
    const TStringAndMeanAndSD_recHolder* h = Holder(index);
    // A missing holder reads as a value-initialised record.
    return h ? h->data : TStringAndMeanAndSD_rec{};
}

void TStringListWithStringAndMeanAndSD_rec::SetOne(int32_t index, const TStringAndMeanAndSD_rec& rec) {
    if (!IndexAssignedOK(index)) return;
    // When the slot has no matching holder, a new one is put in and whatever was there is deleted.
    if (TStringAndMeanAndSD_recHolder* h = Holder(index))
        h->data = rec;
    else
        ReplaceHolder(*this, index, std::make_unique<TStringAndMeanAndSD_recHolder>(rec));
}

void TStringListWithStringAndMeanAndSD_rec::SortOnMeans() {
    // A static zero record lets entries without a holder sort as mean 0 and sd 0. Means go
    // descending, and equal means go by sd ascending.
    static const TMeanAndSD_Rec kZero{};
    CustomSort([this](TStringList&, int32_t i, int32_t j) {
        const TStringAndMeanAndSD_recHolder* hi = Holder(i);
        const TStringAndMeanAndSD_recHolder* hj = Holder(j);
        const TMeanAndSD_Rec& a = hi ? hi->data.score : kZero;
        const TMeanAndSD_Rec& b = hj ? hj->data.score : kZero;
        const int32_t c = CompareSingles(b.mean, a.mean);
        return c != 0 ? c : CompareSingles(a.sd, b.sd);
    });
}

int32_t TStringListWithLongintList::AddOrIncOne(const std::u16string& s, int32_t value) {
    // A new string gets a list already holding value, and AddOneIfNotInAlready then finds it, so
    // it is not stored twice. Adding "x" with 5, then 5, then 7 returns 1, 1 and 2.
    int32_t index = IndexOf(s);
    if (index < 0) {
        auto fresh = std::make_unique<TAttachedLongintList>();
        fresh->AddOne(value);
        index = AddOwned(*this, s, std::move(fresh));
    }
    TCVLongintList* list = GetOne(index);
    // A slot with no list, or with some other object, gets a fresh empty list before the value is
    // added.
    if (list == nullptr) {
        auto fresh = std::make_unique<TAttachedLongintList>();
        list = fresh.get();
        ReplaceHolder(*this, index, std::move(fresh));
    }
    list->AddOneIfNotInAlready(value);
    return list->Count();
}

TCVLongintList* TStringListWithLongintList::GetOne(int32_t index) const {
    // Null when the index is bad or the slot does not hold a TAttachedLongintList.
    return HolderAt<TAttachedLongintList>(*this, index);
}

TMySimpleSearchRecHolder* TMySimpleSearchRecHolderStringlist::Holder(int32_t index) const {
    return HolderAt<TMySimpleSearchRecHolder>(*this, index);
}

std::u16string TMySimpleSearchRecHolderStringlist::GetShortName(int32_t index) const {
    const TMySimpleSearchRecHolder* h = Holder(index);
    // The getters fall back to an empty name, a default record or folder 0 when there is no
    // holder.
    return h ? h->data.ShortName : std::u16string();
}

TMySimpleSearchRec TMySimpleSearchRecHolderStringlist::GetASimpleSearchRec(int32_t index) const {
    const TMySimpleSearchRecHolder* h = Holder(index);
    return h ? h->data : TMySimpleSearchRec{};
}

int32_t TMySimpleSearchRecHolderStringlist::GetAFolderNumber(int32_t index) const {
    const TMySimpleSearchRecHolder* h = Holder(index);
    return h ? h->data.folder_number : 0;
}

// ===================== stored string list =====================

void TMySaveStringList::LoadFromStream(TStream& stream) {
    int32_t count;
    // The stream holds an int32 count and then, per entry, an int32 number when save_Objects_too
    // is set, followed by a string. A short read or a negative count raises EReadError.
    if (!ReadExactly(stream, &count, sizeof count) || count < 0) RaiseSaveListReadError();
    // Every entry takes at least its string's count, and its number when kept.
    const int64_t least = save_Objects_too ? 8 : 4;
    // The count is checked against at least 4 or 8 bytes per entry before reserving space for it.
    if (!stream.CountFits(count, least)) RaiseSaveListReadError();
    std::vector<TStringItem> items;
    items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t number = 0;
        if (save_Objects_too && !ReadExactly(stream, &number, sizeof number)) RaiseSaveListReadError();
        // Without saved numbers each item carries 0, and the third field tells AddItems whether
        // the number is kept.
        items.push_back({ReadAString(stream), number, save_Objects_too});
    }
    // The list is cleared and refilled inside one update bracket, and the bracket is closed even
    // if that throws.
    BeginUpdate();
    try {
        Clear();
        AddItems(std::move(items));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TMySaveStringList::SaveToStream(TStream& stream) const {
    const int32_t count = Count();
    // Every object is validated before any byte is written, so a bad one throws with nothing
    // output. A non-integer object passes only if it reads as 0.
    if (save_Objects_too) {
        for (int32_t i = 0; i < count; ++i) {
            const intptr_t number = ObjectAsInt(i);
            if ((!ObjectIsInt(i) && number != 0) || number < std::numeric_limits<int32_t>::min() ||
                number > std::numeric_limits<int32_t>::max())
                throw EWriteError(u"TMySaveStringList: the object of line " + IntToStr(i) +
                                  u" is not a 32-bit number");
        }
    }
    auto fail = [] { throw EWriteError(u"Stream write error"); };
    // Each failed write throws EWriteError, which leaves a partly written stream.
    if (!WriteExactly(stream, &count, sizeof count)) fail();
    for (int32_t i = 0; i < count; ++i) {
        if (save_Objects_too) {
            const auto number = static_cast<int32_t>(ObjectAsInt(i));
            if (!WriteExactly(stream, &number, sizeof number)) fail();
        }
        if (!WriteAString(stream, Get(i))) fail();
    }
}

void TMySaveStringList::LoadFromFile(const std::u16string& fileName) {
    // fmShareDenyNone lets other handles keep the file open while it is read.
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(file);
}

void TMySaveStringList::SaveToFile(const std::u16string& fileName) const {
    // The stream goes through SaveThroughTemporaryFile. Failures surface as exceptions from
    // SaveToStream, so the callback only returns true.
    SaveThroughTemporaryFile(fileName, [this](TStream& file) {
        SaveToStream(file);
        return true;
    });
}

// ===================== simple search lists =====================

TSimpleSearchSettings DefaultSimpleSearchSettings() { return {1000, 200}; }

std::u16string SWStringPlusFlags(const std::u16string& s, TMySearchFlags flags) {
    std::u16string result = s;
    // With no flags, u"cat" becomes u"*cat*", and a left-bounded search gives u"cat*". The
    // case-sensitive flag then wraps the result, giving u"==*cat*==".
    if (!flags.Contains(myLeftBounded)) result.insert(0, 1, u'*');
    if (!flags.Contains(myRightBounded)) result += u'*';
    if (flags.Contains(myCaseIsSensitive)) result = u"==" + result + u"==";
    return result;
}

std::u16string KeyOfKeyPlusValue(std::u16string_view s) {
    // The key is the trimmed text before the first '=', so u" Cat = 3" gives u"Cat". Without any
    // '=' the key is empty.
    const size_t eq = s.find(u'=');
    if (eq == std::u16string_view::npos) return {};
    return std::u16string(TrimBlanks(s.substr(0, eq)));
}

int32_t ValueOfKeyPlusValue(std::u16string_view s) {
    // The trimmed text after the first '=' as an integer. A missing '=' or a non-number gives 0.
    const size_t eq = s.find(u'=');
    if (eq == std::u16string_view::npos) return 0;
    int32_t value;
    return TryStrToInt(std::u16string(TrimBlanks(s.substr(eq + 1))), value) ? value : 0;
}

// Clear runs the lnDeleted notification for each item, and Notify frees the holders.
TSimpleSearchlist::~TSimpleSearchlist() { Clear(); }

void TSimpleSearchlist::Notify(void* item, TListNotification action) {
    // The list owns its holders; each one is deleted when its pointer leaves the list.
    if (action == lnDeleted) delete static_cast<TSimpleSearchHolder*>(item);
}

const TSimpleSearch_rec* TSimpleSearchlist::At(int32_t index) const {
    // Null for an out-of-range index or an empty slot.
    if (!IndexAssignedOK(index)) return nullptr;
    const auto* h = static_cast<const TSimpleSearchHolder*>(Get(index));
    return h ? &h->data : nullptr;
}

int32_t TSimpleSearchlist::AddOne(const TSimpleSearch_rec& rec) {
    auto holder = std::make_unique<TSimpleSearchHolder>(rec);
    // The holder is released only after Add has returned, so it is freed if Add throws.
    const int32_t index = Add(holder.get());
    holder.release();
    return index;
}

void TSimpleSearchlist::AddAll(const TSimpleSearchlist& other) {
    // Copies the settings and deep-copies each record, appending to this list's current contents.
    Settings = other.Settings;
    for (int32_t i = 0, n = other.Count(); i < n; ++i)
        if (const TSimpleSearch_rec* rec = other.At(i)) AddOne(*rec);
}

TSimpleSearch_rec TSimpleSearchlist::GetAValue(int32_t index) const {
    const TSimpleSearch_rec* rec = At(index);
    return rec ? *rec : TSimpleSearch_rec{};
}

std::u16string TSimpleSearchlist::GetATypedInSW(int32_t index) const {
    const TSimpleSearch_rec* rec = At(index);
    return rec ? SWStringPlusFlags(rec->seek, rec->flags) : std::u16string();
}

std::u16string TSimpleSearchlist::AsText(std::u16string_view separator) const {
    std::u16string result;
    for (int32_t i = 0, n = Count(); i < n; ++i) {
        // The separator is written even for empty slots, so the positions stay aligned.
        if (i > 0) result += separator;
        if (const TSimpleSearch_rec* rec = At(i)) result += rec->seek;
    }
    return result;
}

void TSimpleSearchlist::AddWordPart(std::u16string_view part, bool keys_and_values) {
    const std::u16string_view trimmed = TrimBlanks(part);
    TSimpleSearch_rec rec;
    // In key mode the seek is the uppercased key before '='; otherwise it is the whole trimmed
    // part. Flags are then read from the seek, and a search that is not case-sensitive is
    // uppercased.
    rec.seek = keys_and_values ? UpperCase(KeyOfKeyPlusValue(trimmed), LOCALE_USER_DEFAULT)
                               : std::u16string(trimmed);
    rec.flags = FlagsFromSW(rec.seek);
    if (!rec.flags.Contains(myCaseIsSensitive)) rec.seek = UpperCase(rec.seek, LOCALE_USER_DEFAULT);
    // An empty seek adds nothing.
    if (rec.seek.empty()) return;
    // n_wanted is at least 1. In either mode, u"cat=3" gives 3 and u"cat" gives 1.
    rec.n_wanted = std::max(1, ValueOfKeyPlusValue(trimmed));
    AddOne(rec);
}

void TSimpleSearchlist::LoadFromAStringlist(const TStrings& lines, bool keys_and_values) {
    static constexpr std::u16string_view kArrow = u" -> ";
    for (int32_t i = 0, n = lines.Count(); i < n; ++i) {
        MyYieldProcess();
        const std::u16string_view line = lines.Get(i);
        // Lines that are empty or start with ';' or "//" are skipped, checked before any trimming.
        if (line.empty() || line.front() == u';' || line.starts_with(u"//")) continue;
        // A part ends at whichever separator comes first.
        size_t pos = 0;
        for (;;) {
            const size_t arrow = line.find(kArrow, pos);
            const size_t comma = line.find(u',', pos);
            const size_t end = std::min(arrow, comma);
            if (end == std::u16string_view::npos) {
                AddWordPart(line.substr(pos), keys_and_values);
                break;
            }
            AddWordPart(line.substr(pos, end - pos), keys_and_values);
            // Steps past whichever separator ended the part, 4 characters for the arrow and 1 for
            // a comma. u"a, b -> c" yields the parts "a", " b" and "c".
            pos = end + (end == arrow ? kArrow.size() : 1);
        }
    }
}

bool TSimpleSearchlist::LoadFromFile(const std::u16string& fileName, bool keys_and_values) {
    // The list is cleared first, so a missing file leaves it empty and returns false. The
    // error_code keeps is_regular_file from throwing.
    Clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ToPath(fileName), ec)) return false;
    TStringList lines;
    lines.LoadFromFile(fileName);
    LoadFromAStringlist(lines, keys_and_values);
    return true;
}

// ===================== folder-efficient file list =====================

int32_t TFolderEfficientFileStringlist::FolderIndex(std::u16string_view folder) {
    const int32_t index = folders.IndexOf(folder);
    // Each folder string is stored once, and files keep its index. A new folder is appended.
    return index >= 0 ? index : folders.Add(std::u16string(folder));
}

int32_t TFolderEfficientFileStringlist::AddEntry(std::u16string shortName, TMySimpleSearchRec rec) {
    // ShortName is copied before the name is moved into the list, so the holder and the list
    // string match.
    rec.ShortName = shortName;
    return AddOwned(files, std::move(shortName), std::make_unique<TMySimpleSearchRecHolder>(rec));
}

int32_t TFolderEfficientFileStringlist::AddOne(const std::u16string& fullName) {
    return AddOne(fullName, TMySimpleSearchRec{});
}

int32_t TFolderEfficientFileStringlist::AddOne(const std::u16string& fullName, const TMySimpleSearchRec& rec) {
    // The folder part keeps its trailing delimiter, so u"/data/a.txt" gives folder u"/data/" and
    // name u"a.txt". A bare name files under the folder u"".
    const size_t split = FilePartStart(fullName);
    TMySimpleSearchRec r = rec;
    r.folder_number = FolderIndex(std::u16string_view(fullName).substr(0, split));
    return AddEntry(fullName.substr(split), std::move(r));
}

int32_t TFolderEfficientFileStringlist::AddOne(int32_t folderNumber, const TMySimpleSearchRec& rec) {
    TMySimpleSearchRec r = rec;
    // The given folder number is stored without checking it against the folders list.
    r.folder_number = folderNumber;
    std::u16string name = r.ShortName;
    return AddEntry(std::move(name), std::move(r));
}

void TFolderEfficientFileStringlist::Clear() {
    files.Clear();
    folders.Clear();
}

std::u16string TFolderEfficientFileStringlist::GetFullFilename(int32_t index) const {
    if (!files.IndexAssignedOK(index)) return {};
    const std::u16string& name = files.Get(index);
    const int32_t folder = files.GetAFolderNumber(index);
    // An out-of-range or empty folder yields the bare name. Otherwise a delimiter is added only if
    // the folder lacks one.
    if (folder < 0 || folder >= folders.Count() || folders.Get(folder).empty()) return name;
    std::u16string result = folders.Get(folder);
    if (result.back() != kPathDelimiter) result += kPathDelimiter;
    return result + name;
}

void TFolderEfficientFileStringlist::SetFullFilename(int32_t index, const std::u16string& fullName) {
    if (!files.IndexAssignedOK(index)) return;
    const size_t split = FilePartStart(fullName);
    std::u16string name = fullName.substr(split);
    if (TMySimpleSearchRecHolder* h = files.Holder(index)) {
        h->data.ShortName = name;
        // The folder number changes only when the new name has a folder part. Without a holder,
        // only the list string is renamed.
        if (split > 0) h->data.folder_number = FolderIndex(std::u16string_view(fullName).substr(0, split));
    }
    files.Put(index, name);
}

int32_t TFolderEfficientFileStringlist::IndexOfFullName(const std::u16string& fullName) const {
    const size_t split = FilePartStart(fullName);
    const std::u16string_view view(fullName);
    // The folder must match a stored folder exactly, or the result is -1 at once.
    const int32_t folder = folders.IndexOf(view.substr(0, split));
    if (folder < 0) return -1;
    const std::u16string_view name = view.substr(split);
    for (int32_t i = 0, n = files.Count(); i < n; ++i) {
        const TMySimpleSearchRecHolder* h = files.Holder(i);
        // A linear scan that matches on folder number and on the file name, compared by the files
        // list's own string comparison.
        if (h && h->data.folder_number == folder && files.CompareStrings(files.Get(i), name) == 0) return i;
    }
    return -1;
}

std::unique_ptr<TStringList> TFolderEfficientFileStringlist::GetAsStringlist() const {
    // The caller owns the returned list, which holds the joined full names in file order.
    auto list = std::make_unique<TStringList>();
    list->SetCapacity(files.Count());
    for (int32_t i = 0, n = files.Count(); i < n; ++i) list->Add(GetFullFilename(i));
    return list;
}

namespace {

int32_t CompareOnKey(TMySimpleSearchRecSort key, const TMySimpleSearchRec& a, const TMySimpleSearchRec& b) {
    // A key with no case here, ss_none included, treats every pair as equal.
    switch (key) {
        case ss_date: return CompareDates(a.DateTime, b.DateTime);
        case ss_size: return CompareLongints(a.Size, b.Size);
        case ss_folder: return CompareLongints(a.folder_number, b.folder_number);
        case ss_shortname: return Compare2Strings(a.ShortName, b.ShortName);
        default: return 0;
    }
}

}  // namespace

void TFolderEfficientFileStringlist::DoASort(TMySimpleSearchRecSort key1, TMySimpleSearchRecSort key2,
                                             bool ascending) {
    sort_1 = key1;
    // The keys are recorded even when key1 is ss_none, and a second key equal to the first is
    // dropped.
    sort_2 = key2 != key1 ? key2 : ss_none;
    if (key1 == ss_none) return;
    static const TMySimpleSearchRec kZero{};
    const TMySimpleSearchRecSort second = sort_2;
    files.CustomSort([this, key1, second](TStringList&, int32_t i, int32_t j) {
        const TMySimpleSearchRecHolder* hi = files.Holder(i);
        const TMySimpleSearchRecHolder* hj = files.Holder(j);
        const TMySimpleSearchRec& a = hi ? hi->data : kZero;
        const TMySimpleSearchRec& b = hj ? hj->data : kZero;
        const int32_t c = CompareOnKey(key1, a, b);
        return c != 0 ? c : CompareOnKey(second, a, b);
    });
    // Descending order is produced by reversing the ascending result, so ties come out reversed as
    // well.
    if (!ascending) files.ReverseTheSort();
}

}  // namespace cv
