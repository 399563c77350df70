/*
 * Builds, shares, reads and saves the column heading lists of the result grids. For each list
 * type, a localised standard set is cached and rebuilt when the message texts change. Its headings
 * sit in shared holders that many TGridHeaderList objects point to, and a list makes its own copy
 * of a heading only when that heading is about to change (Holder, ChangeStored, HolderToSave).
 * Loading first tries the user's customised file for the type, then falls back on the standard set
 * or on a variant of it with another time-line basis, rounding or version. A stream carries a
 * count, the list type, the negated version and the headings; on reading, a heading equal to the
 * standard one at its place is shared again rather than copied.
 */
#include "corpus/results/GridHeadingsU.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/Prompts.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_old.h"
#include "runtime/records/wdef_utils.h"
#include "suite/runtimepack2/Base_headingsu.h"

namespace cv {

namespace R1 = GeneralRuntime1Const;
namespace R2 = GeneralRuntime2Const;

// The leftmost collocate position sits in the low byte and the rightmost in the high byte. Both
// start at the centre, so only the centre column is added until SetHeadingCollocateSpan widens the
// span.
uint16_t HeadingCollocateSpan = span_Centre | (span_Centre << 8);

namespace {

// Localisation numbers of the oldest layout whose texts are derived from the
// heading's place in the list.
constexpr int32_t kOldNumberedColumn = 505;
constexpr int32_t kOldCollocatePosition = 606;

// Every read error carries the field's name and the offending value inside the suite's file-read
// message.
[[noreturn]] void RaiseHeadingsReadError(const char16_t* what, int64_t value) {
    throw EReadError(Format(LoadResString(R1::CVFileReadError),
                            {std::u16string(what) + u" " + IntToStr(value)}));
}

bool ValidListType(list_type type) { return static_cast<int>(type) < kListTypeCount; }

uint8_t LeftmostCollocatePosition() { return static_cast<uint8_t>(HeadingCollocateSpan & 0xFF); }
uint8_t RightmostCollocatePosition() { return static_cast<uint8_t>(HeadingCollocateSpan >> 8); }

// The fewest bytes one stored heading of a stream version takes.
int64_t LeastHeadingBytes(int32_t version) {
    // A stored string takes at least 4 bytes, so each heading costs at least its block plus two of
    // them.
    constexpr int64_t kStoredStringLeast = 4;
    if (version >= 4) return static_cast<int64_t>(kGridHead32StoredSize) + 2 * kStoredStringLeast;
    // Version 0 takes 40 bytes and version 1 takes 60; versions 2 and 3 add two strings, so they
    // need at least 68 bytes per heading.
    const int64_t block = version == 0 ? 40 : 60;  // ReadOldGridHeadings' two layouts
    return version >= 2 ? block + 2 * kStoredStringLeast : block;
}

// Reads count bytes; false when the stream ended first.
bool ReadWhole(TStream& stream, void* buffer, int64_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    // Read may return fewer bytes than asked, so the loop goes on until count bytes have arrived
    // or a read returns nothing.
    for (int64_t got = 0; got < count;) {
        const int64_t n = stream.Read(p + got, count - got);
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

void MarkPercentColumn(TGrid_head32& h) {
    // Only a numerical column whose heading is exactly % is flagged; any other column keeps its
    // stored flag.
    if (h.numerical && h.heading == u"%") h.percent_data = true;
}

// "L3", "Centre" or "R3" for the distance d to the left of the centre (negative: right).
std::u16string CollocatePositionText(int32_t d) {
    if (d == 0) return LoadResString(R2::CVCentre);
    if (d > 0) return LoadResString(R2::CVL) + IntToStr(d);
    // Widening to 64 bits keeps the negation defined even for the smallest int32 value.
    return LoadResString(R2::CVR) + IntToStr(-static_cast<int64_t>(d));
}

}  // namespace

void SetHeadingCollocateSpan(const Tdouble_smallint_type& span) {
    const Tdouble_colloc_span_type s = CollocSpan(span);
    // Packs the span the way HeadingCollocateSpan expects it: leftmost in the low byte, rightmost
    // in the high byte.
    HeadingCollocateSpan = static_cast<uint16_t>(s.leftmost | (s.rightmost << 8));
}

TGrid_head32 LocalisedGridHeading(const TGrid_head32& source) {
    TGrid_head32 h = source;
    // The texts always come from the current message resources, whatever the table held: the
    // heading from the record's localization number, and the hint from that number plus
    // kHintNumberOffset.
    h.hint = WideHStringFromN(h.localization_number + kHintNumberOffset);
    h.heading = WideHStringFromN(h.localization_number);
    MarkPercentColumn(h);
    return h;
}

namespace {

TGrid_header_array LocalisedStandardSet(list_type type) {
    // The announced count sets the size: a negative count gives an empty set, and headings beyond
    // the table stay default records.
    const int32_t announced = std::max(0, OfficialStandardNOfHeaders[type]);
    TGrid_header_array set(static_cast<size_t>(announced));
    const auto table = StandardHeadingTable(type);
    // Copying stops at the shorter of the two, so a longer table is cut to the announced count.
    const size_t filled = std::min(set.size(), table.size());
    for (size_t i = 0; i < filled; ++i) set[i] = LocalisedGridHeading(table[i]);
    return set;
}

}  // namespace

// A standard set with every heading's time-line basis and rounding set, and
// its version too unless it is kKeptVersion.
struct TStandardVariantKey {
    TTimeLinePlotbase basis;
    bool rounded;
    int32_t version;
    friend bool operator==(const TStandardVariantKey&, const TStandardVariantKey&) = default;
};

// One standard set (or variant) as holders that lists share. A set built with
// its key's basis and rounding (all but a table set whose headings have other
// ones) has variants of other versions whose headings differ only in that.
struct TSharedHeadingSet {
    list_type type;
    TStandardVariantKey key;
    // True when every heading already carries the key's basis and rounding, so that versions of
    // the set can be derived from it.
    bool versioned;
    std::vector<std::unique_ptr<TGridHeaderHolder>> holders;
};

namespace {

using TVariantKey = TStandardVariantKey;
constexpr int32_t kKeptVersion = -1;

std::shared_ptr<const TSharedHeadingSet> SharedSetOf(list_type type, const TVariantKey& key,
                                                     const TGrid_header_array& set) {
    auto shared = std::make_shared<TSharedHeadingSet>();
    shared->type = type;
    shared->key = key;
    // For the cache's base set the key is tlpb_unknown without rounding, so versioned holds only
    // when every standard heading has those values.
    shared->versioned = std::all_of(set.begin(), set.end(), [&key](const TGrid_head32& rec) {
        return rec.timeline_basis == key.basis && rec.timelinerounded.value == (key.rounded ? 1 : 0);
    });
    shared->holders.reserve(set.size());
    for (size_t i = 0; i < set.size(); ++i)
        shared->holders.push_back(std::make_unique<TGridHeaderHolder>(set[i], static_cast<int32_t>(i)));
    return shared;
}

// A type's localised set, its shared holders, the variants asked for, and the
// generation of the message texts they were built from. Lists keep the
// holders they share alive after the texts change.
struct TStandardSetCache {
    bool valid = false;
    uint64_t generation = 0;
    TGrid_header_array set;
    std::shared_ptr<const TSharedHeadingSet> shared;
    std::vector<std::pair<TVariantKey, std::shared_ptr<const TSharedHeadingSet>>> variants;
};

// The cache entry of a valid type, up to date.
TStandardSetCache& StandardSetOf(list_type type) {
    // One entry per list type, kept for the life of the program.
    static std::array<TStandardSetCache, kListTypeCount> cache;
    TStandardSetCache& entry = cache[type];
    const uint64_t generation = ResStringsGeneration();
    // A change of the message texts rebuilds the set and drops the variants. Lists that still hold
    // the old shared sets keep them alive through their shared_ptr.
    if (!entry.valid || entry.generation != generation) {
        entry.set = LocalisedStandardSet(type);
        entry.shared = SharedSetOf(type, {tlpb_unknown, false, kKeptVersion}, entry.set);
        entry.variants.clear();
        entry.generation = generation;
        entry.valid = true;
    }
    return entry;
}

// The shared variant of a valid type's standard set (bounded: a basis of the
// enumeration, the version kept or this unit's).
std::shared_ptr<const TSharedHeadingSet> StandardVariant(list_type type, const TVariantKey& key) {
    TStandardSetCache& entry = StandardSetOf(type);
    // Variants are found by a linear search on the whole key, so each distinct basis, rounding and
    // version is built once per text generation.
    for (const auto& [k, set] : entry.variants)
        if (k == key) return set;
    TGrid_header_array set = entry.set;
    for (TGrid_head32& rec : set) {
        rec.timeline_basis = key.basis;
        rec.timelinerounded = key.rounded;
        // kKeptVersion leaves each heading its own version; any other version is stamped on all of
        // them.
        if (key.version != kKeptVersion) rec.version = static_cast<uint8_t>(key.version);
    }
    entry.variants.emplace_back(key, SharedSetOf(type, key, set));
    return entry.variants.back().second;
}

bool SameHeading(const TGrid_head32& a, const TGrid_head32& b) {
    // Two headings match only when their stored blocks are equal byte for byte and both texts
    // agree.
    return std::memcmp(&a.stored(), &b.stored(), kGridHead32StoredSize) == 0 && a.hint == b.hint &&
           a.heading == b.heading;
}

}  // namespace

const TGrid_header_array& StandardHeadingSet(list_type type) {
    static const TGrid_header_array none;
    // An invalid type gets a static empty set, so the returned reference stays valid.
    return ValidListType(type) ? StandardSetOf(type).set : none;
}

void ShowHeadingsWarning(const std::u16string& message) {
    MessageBox(0, message, LoadResString(R2::CVWarning), MB_OK | MB_ICONEXCLAMATION);
}

std::u16string CustomisedHeadingsFilename(list_type type) {
    if (!ValidListType(type)) return {};
    std::u16string name = Global_user_ReadWrite_folder;
    // A separator is added when the folder does not already end in one.
    if (name.empty() || name.back() != u'/') name += u'/';
    return name + list_type_as_string[type] + u" customised.dat";
}

// ---- TGridHeaderHolder ----

std::unique_ptr<TGridHeaderHolder> TGridHeaderHolder::CreateBlank() {
    TGrid_head32 rec;
    // A blank heading is visible and otherwise a default record; ReadHeadings starts each heading
    // from it.
    rec.heading_visible = true;
    return std::make_unique<TGridHeaderHolder>(rec);
}

bool TGridHeaderHolder::ReadFromStream(TStream& stream, int32_t version, const TGridHeaderList& list) {
    if (version < 4) {
        bool ok = false;
        // The old block is taken even from a failed read; the false result then tells the caller
        // to raise an error.
        const TGrid_head32 old = ReadOldGridHeadings(stream, version, ok);
        data.stored() = old.stored();
        if (!ok) return false;
    } else {
        TGrid_head32Stored block;
        if (!ReadWhole(stream, &block, kGridHead32StoredSize)) return false;
        data.stored() = block;
    }
    // The texts are always rebuilt: old streams derive them from the localization number, and the
    // others read them from the stream.
    data.hint.clear();
    data.heading.clear();

    const int32_t number = data.localization_number;
    if (version < 2 && number > 0) {
        const int32_t held = list.Count();
        // In the oldest layout, the numbered column's heading is the number of headings already
        // held less one: with 6 held it reads 5.
        if (number == kOldNumberedColumn && held > 5) {
            data.hint = LoadResString(R2::CVClickToSort);
            data.heading = IntToStr(held - 1);
        } else if (number == kOldCollocatePosition && held > 7) {
            // The collocate column's place p among the position columns gives its distance d from
            // the centre. p = 0 is the leftmost position, so with the leftmost two places left of
            // the centre, the first such heading gets d = 2 and the span two left of the centre.
            const int32_t p = held - 8;
            const int32_t d = span_Centre - LeftmostCollocatePosition() - p;
            data.hint = LoadResString(R2::CVClickToSort);
            // The span is kept between 0 and span_R51, whatever the held count implies.
            data.span = static_cast<TDadezidance_span_type>(std::clamp(span_Centre - d, 0, int{span_R51}));
            data.heading = CollocatePositionText(d);
        } else {
            data.hint = WideHStringFromN(number);
            data.heading = data.hint;
        }
    } else if (version < 2) {
        // Old headings without a number carry ANSI short strings, and their background is reset to
        // none.
        data.user_specified_background = clNone;
        data.hint = DecodeAnsiText(ReadShortString(stream), 0);
        data.heading = DecodeAnsiText(ReadShortString(stream), 0);
    } else {
        // From version 2 on, both texts are stored as strings after the block.
        ReadAStringInto(stream, data.hint);
        ReadAStringInto(stream, data.heading);
    }
    // The percent flag is derived again once the texts are known.
    MarkPercentColumn(data);
    return true;
}

bool TGridHeaderHolder::SaveToStream(TStream& stream, int32_t version, const TGridHeaderList&) {
    // The block is stamped with the version it is written under, so a reader sees the matching
    // layout.
    if (data.version != static_cast<uint8_t>(version)) data.version = static_cast<uint8_t>(version);
    const bool block = stream.Write(&data.stored(), kGridHead32StoredSize) ==
                       static_cast<int64_t>(kGridHead32StoredSize);
    const bool hint = WriteAString(stream, data.hint);
    const bool heading = WriteAString(stream, data.heading);
    // All three parts are written even after one of them fails; only the combined result reports
    // the failure.
    return block && hint && heading;
}

// ---- TGridHeaderList ----

TGridHeaderList::TGridHeaderList(list_type type) : flist_type(type) {}

// Calls this class's Clear, so the owned holders are freed and the shared set is released.
TGridHeaderList::~TGridHeaderList() { TGridHeaderList::Clear(); }

void TGridHeaderList::Notify(void* item, TListNotification action) {
    TList::Notify(item, action);
    auto* holder = static_cast<TGridHeaderHolder*>(item);
    // Only owned holders are freed here; shared ones belong to their set and are freed with it.
    if (action == lnDeleted && !holder->Shared()) delete holder;
}

TGridHeaderHolder* TGridHeaderList::Holder(int32_t index) {
    auto* holder = static_cast<TGridHeaderHolder*>(Get(index));
    // Copy on write: in this list, a shared heading is replaced by an owned copy before the caller
    // can change it.
    if (!holder->Shared()) return holder;
    auto own = std::make_unique<TGridHeaderHolder>(holder->data);
    List()[index] = own.get();  // the shared one is not the list's to free
    return own.release();
}

template <class Change>
void TGridHeaderList::ChangeStored(int32_t index, Change change) {
    const TGridHeaderHolder* held = HolderOrNull(index);
    if (!held) return;
    // A shared heading is copied only when the change really alters it: setting a shared, visible
    // heading visible again keeps it shared.
    if (held->Shared()) {
        TGrid_head32Stored block = held->data.stored();
        change(block);
        if (std::memcmp(&block, &held->data.stored(), sizeof block) == 0) return;
    }
    change(Holder(index)->data.stored());
}

void TGridHeaderList::SetListType(list_type type) {
    // Setting the current type keeps the headings; any other type empties the list.
    if (type == flist_type) return;
    Clear();
    flist_type = type;
}

void TGridHeaderList::Clear() {
    TList::Clear();
    // The holders leave the list before the shared set is released, so no slot points to a freed
    // holder.
    fShared.reset();
}

void TGridHeaderList::Delete(int32_t index) {
    // Indexes out of range are ignored.
    if (index >= 0 && index < Count()) TList::Delete(index);
}

void TGridHeaderList::AddOne(const TGrid_head32& rec) {
    // The unique_ptr frees the new holder if Add throws; once the list holds it, the list owns it.
    auto holder = std::make_unique<TGridHeaderHolder>(rec);
    Add(holder.get());
    holder.release();
}

void TGridHeaderList::InsertOne(int32_t index, const TGrid_head32& rec) {
    auto holder = std::make_unique<TGridHeaderHolder>(rec);
    Insert(index, holder.get());
    holder.release();
}

void TGridHeaderList::CopyFrom(const TGridHeaderList& another) {
    if (&another == this) return;
    Clear();
    ReserveFor(another.Count());
    for (int32_t i = 0; i < another.Count(); ++i) {
        // The const lookup reads without copying: shared holders are pointed to again, and owned
        // ones are copied.
        const TGridHeaderHolder* h = another.Holder(i);
        if (h->Shared())
            Add(const_cast<TGridHeaderHolder*>(h));
        else
            AddOne(h->data);
    }
    // Taking the other list's shared set keeps the shared holders alive for as long as this list
    // points to them.
    fShared = another.fShared;
    flist_type = another.flist_type;
}

bool TGridHeaderList::LoadStandardSet(list_type type) { return LoadStandard(type, false, tlpb_unknown, false); }

bool TGridHeaderList::LoadStandardSetWithBasis(list_type type, TTimeLinePlotbase basis, bool rounded) {
    return LoadStandard(type, true, basis, rounded);
}

bool TGridHeaderList::LoadStandard(list_type type, bool based, TTimeLinePlotbase basis, bool rounded) {
    Clear();
    // ReadHeadings sets the type from the file, so the list's own type is put back whichever way
    // the load goes.
    custom_list_read = false;
    const list_type own = flist_type;
    const std::u16string custom = CustomisedHeadingsFilename(type);
    // A customised file for the type wins over the standard set; an unreadable or incomplete one
    // falls back on the standard set.
    if (!custom.empty() && DriveAndFileExist(custom) && ReadCustomised(type)) {
        flist_type = own;
        return true;
    }
    flist_type = own;
    // An invalid type leaves the list empty but still counts as loaded.
    if (!ValidListType(type)) return true;
    // A basis outside the enumeration, or no basis at all, takes the plain cached set.
    std::shared_ptr<const TSharedHeadingSet> standard =
        based && basis < kTimeLinePlotbaseCount ? StandardVariant(type, {basis, rounded, kKeptVersion})
                                                : StandardSetOf(type).shared;
    ReserveFor(static_cast<int32_t>(standard->holders.size()));
    // The list points to the set's holders without owning them; fShared keeps them alive.
    for (const auto& h : standard->holders) Add(h.get());
    fShared = std::move(standard);
    return true;
}

bool TGridHeaderList::ReadCustomised(list_type type) {
    const std::u16string name = CustomisedHeadingsFilename(type);
    if (name.empty()) {
        Clear();
        return false;
    }
    try {
        TFileStream file(name, fmOpenRead | fmShareDenyWrite);
        // With customised set to true, an incomplete set is a failure rather than a fall-back.
        if (ReadHeadings(file, true)) {
            custom_list_read = true;
            return true;
        }
        Clear();
        return false;
    } catch (const Exception&) {
        Clear();
        ShowHeadingsWarning(name + LoadResString(R2::CVIsFaulty));
        return false;
    }
}

bool TGridHeaderList::SaveAsCustomised(list_type type) {
    const std::u16string name = CustomisedHeadingsFilename(type);
    if (name.empty()) return false;
    try {
        // SaveThroughTemporaryFile receives the list's writer; a false result and an exception
        // both lead to the same warning.
        if (SaveThroughTemporaryFile(name, [this](TStream& s) { return SaveToStream(s); })) return true;
    } catch (const Exception&) {
    }
    ShowHeadingsWarning(name + LoadResString(R2::CVIsFaulty));
    return false;
}

bool TGridHeaderList::ReadFromStream(TStream& stream) { return ReadHeadings(stream, false); }

bool TGridHeaderList::ReadHeadings(TStream& stream, bool customised) {
    Clear();
    stream.ReadValue<int32_t>();  // the first count is repeated below
    const uint8_t type = stream.ReadValue<uint8_t>();
    // A type outside the enumeration stops the read before it can index the type tables.
    if (type >= kListTypeCount) RaiseHeadingsReadError(u"TGridHeaderList list type", type);
    flist_type = static_cast<list_type>(type);

    const int32_t v = stream.ReadValue<int32_t>();
    int32_t count = v;
    // A non-negative value is the heading count of a version 0 stream. A negative one is the
    // version negated, and the count follows it: -5 gives version 5, and the next int32 is read as
    // the count.
    if (v >= 0) {
        fCVVersion = 0;
    } else {
        // INT32_MIN has no positive counterpart, so it is rejected before the negation.
        if (v == INT32_MIN) RaiseHeadingsReadError(u"TGridHeaderList version", v);
        fCVVersion = -v;
        count = stream.ReadValue<int32_t>();
    }
    // A count that the remaining bytes cannot hold, at the least size per heading, is rejected
    // before any room is reserved.
    if (!stream.CountFits(count, LeastHeadingBytes(fCVVersion)))
        RaiseHeadingsReadError(u"TGridHeaderList count", count);

    ReserveFor(count);
    // A heading read as this unit saves the standard heading at its place is
    // shared with that set. Each heading is read into one scratch holder.
    const bool current = fCVVersion == kGridHeadingsStreamVersion;
    const std::unique_ptr<const TGridHeaderHolder> blank = TGridHeaderHolder::CreateBlank();
    TGridHeaderHolder scratch(blank->data);
    for (int32_t i = 0; i < count; ++i) {
        // Each heading starts from the blank block, so fields that a layout does not store keep
        // their blank values.
        scratch.data.stored() = blank->data.stored();
        if (!scratch.ReadFromStream(stream, fCVVersion, *this))
            RaiseHeadingsReadError(u"TGridHeaderList heading", i);
        const TGrid_head32& h = scratch.data;
        // Sharing is tried only at places within the standard count, with a basis of the
        // enumeration and a rounding of 0 or 1, which keeps the number of variant keys bounded.
        if (current && i < OfficialStandardNOfHeaders[flist_type] && h.timeline_basis < kTimeLinePlotbaseCount &&
            h.timelinerounded.value <= 1) {
            std::shared_ptr<const TSharedHeadingSet> saved =
                StandardVariant(flist_type, {h.timeline_basis, h.timelinerounded, fCVVersion});
            // The heading must equal the variant's heading at the same place; otherwise it stays
            // an owned copy.
            if (static_cast<size_t>(i) < saved->holders.size() && SameHeading(saved->holders[static_cast<size_t>(i)]->data, h)) {
                if (fShared != saved) {
                    // Headings shared earlier come from another variant: this list keeps its own copies of them.
                    for (int32_t k = 0; k < Count(); ++k) (void)Holder(k);
                    fShared = saved;
                }
                Add(saved->holders[static_cast<size_t>(i)].get());
                continue;
            }
        }
        AddOne(h);
    }

    // A list with fewer headings than its type's standard count is not used as read.
    if (OfficialStandardNOfHeaders[flist_type] > Count()) {
        // A customised set must be complete; a stored list falls back on the
        // standard (or customised) set of its type.
        if (customised) {
            Clear();
            return false;
        }
        // The headings read are discarded; LoadStandardSet may still prefer a customised file for
        // the type.
        LoadStandardSet(flist_type);
    }
    return true;
}

bool TGridHeaderList::SaveToStream(TStream& stream) {
    // The version is raised to the current one and never lowered, so a list read from an older
    // stream is saved in the current layout.
    fCVVersion = std::max(fCVVersion, kGridHeadingsStreamVersion);
    stream.WriteValue<int32_t>(Count());
    stream.WriteValue<uint8_t>(flist_type);
    // The version is written negated, so readers can tell it apart from a version 0 count.
    stream.WriteValue<int32_t>(-fCVVersion);
    stream.WriteValue<int32_t>(Count());
    bool ok = true;
    const std::shared_ptr<const TSharedHeadingSet> before = fShared;  // alive while its headings move
    // ok comes last, so every heading is written even after one of them fails.
    for (int32_t i = 0; i < Count(); ++i) ok = HolderToSave(i)->SaveToStream(stream, fCVVersion, *this) && ok;
    return ok;
}

TGridHeaderHolder* TGridHeaderList::HolderToSave(int32_t index) {
    auto* holder = static_cast<TGridHeaderHolder*>(Get(index));
    const auto version = static_cast<uint8_t>(fCVVersion);
    // An owned heading, or one already stamped with the saving version, is written as it is.
    if (!holder->Shared() || holder->data.version == version) return holder;
    // When the set cannot be derived in another version, the heading becomes an owned copy and is
    // stamped in place.
    if (!fShared->versioned || fCVVersion != kGridHeadingsStreamVersion) return Holder(index);
    // Every shared heading moves, so that they all stay in one set.
    std::shared_ptr<const TSharedHeadingSet> variant =
        StandardVariant(fShared->type, {fShared->key.basis, fShared->key.rounded, version});
    for (int32_t i = 0; i < Count(); ++i) {
        const auto* h = static_cast<const TGridHeaderHolder*>(Get(i));
        if (h->Shared()) List()[i] = variant->holders[static_cast<size_t>(h->SharedIndex())].get();
    }
    fShared = std::move(variant);
    return static_cast<TGridHeaderHolder*>(Get(index));
}

void TGridHeaderList::ReserveFor(int32_t more) {
    const int64_t wanted = int64_t{Count()} + more;
    constexpr int64_t kMostReserved = 4096;  // beyond it the list grows as it fills
    // With 10 headings held and 20 more wanted, the capacity becomes 30; requests of zero or less,
    // and those beyond the cap, reserve nothing.
    if (more > 0 && wanted > Capacity() && wanted <= kMostReserved) SetCapacity(static_cast<int32_t>(wanted));
}

const TGridHeaderHolder* TGridHeaderList::HolderOrNull(int32_t index) const {
    // Through the const Holder, the heading is only read and never copied.
    return index >= 0 && index < Count() ? Holder(index) : nullptr;
}

TGrid_head32 TGridHeaderList::GetAGridHeading(int32_t index) const {
    const TGridHeaderHolder* h = HolderOrNull(index);
    return h ? h->data : TGrid_head32{};
}

void TGridHeaderList::PutAGridHeading(int32_t index, const TGrid_head32& rec) {
    // Writing goes through the non-const Holder, so a shared heading is copied first.
    if (HolderOrNull(index)) Holder(index)->data = rec;
}

std::u16string TGridHeaderList::GetHeadingText(int32_t index) const {
    const TGridHeaderHolder* h = HolderOrNull(index);
    return h ? h->data.heading : std::u16string();
}

void TGridHeaderList::SetHeadingText(int32_t index, const std::u16string& text) {
    if (HolderOrNull(index)) Holder(index)->data.heading = text;
}

TCVAlignment TGridHeaderList::GetHeadingAlignment(int32_t index) const {
    const TGridHeaderHolder* h = HolderOrNull(index);
    // A missing heading counts as right aligned.
    return h ? h->data.alignment : right_aligned;
}

void TGridHeaderList::SetHeadingPixelWidth(int32_t index, int16_t width) {
    ChangeStored(index, [width](TGrid_head32Stored& h) { h.pixel_width96 = width; });
}

void TGridHeaderList::SetHeadingVisible(int32_t index, bool visible) {
    ChangeStored(index, [visible](TGrid_head32Stored& h) { h.heading_visible = visible; });
}

void TGridHeaderList::SetHeadingDecimals(int32_t index, uint8_t decimals) {
    ChangeStored(index, [decimals](TGrid_head32Stored& h) { h.decimals = decimals; });
}

TGridColumnDataRec32 TGridHeaderList::GetHeadingColumnData(int32_t index) const {
    const TGridHeaderHolder* h = HolderOrNull(index);
    return h ? h->data.column_data : TGridColumnDataRec32{};
}

void TGridHeaderList::SetHeadingColumnData(int32_t index, const TGridColumnDataRec32& stats) {
    ChangeStored(index, [&stats](TGrid_head32Stored& h) { h.column_data = stats; });
}

int32_t TGridHeaderList::CurrentColumnNumber(int32_t original_column_number) const {
    // The first heading with that original number wins; the answer is -1 when none has it.
    for (int32_t i = 0; i < Count(); ++i)
        if (Holder(i)->data.original_column == original_column_number) return i;
    return -1;
}

int32_t TGridHeaderList::OriginalColumnNumber(int32_t current_column_number) const {
    const TGridHeaderHolder* h = HolderOrNull(current_column_number);
    return h ? h->data.original_column : -1;
}

void TGridHeaderList::ForceSequentialOriginalColumns() {
    for (int32_t i = 0; i < Count(); ++i)
        ChangeStored(i, [i](TGrid_head32Stored& h) { h.original_column = static_cast<int16_t>(i); });
}

int32_t TGridHeaderList::VisibleColumnCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (Holder(i)->data.heading_visible) ++n;
    return n;
}

int32_t TGridHeaderList::LastVisibleColumn() const {
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (Holder(i)->data.heading_visible) return i;
    // With no visible heading the answer is 0, the same as when only the first heading is visible.
    return 0;
}

void TGridHeaderList::SetMainSortColumn(int32_t colnumber, bool ascending) {
    for (int32_t i = 0; i < Count(); ++i) {
        // Only the sorted column gets a direction; every other column's sort state becomes
        // quem_sabe.
        const TtriBool state = i != colnumber ? quem_sabe : ascending ? verdadeiro : falso;
        ChangeStored(i, [state](TGrid_head32Stored& h) { h.SortStateAscending = state; });
    }
}

void TGridHeaderList::SetDateHeadingsBasis(TTimeLinePlotbase basis, bool rounded) {
    for (int32_t i = 0; i < Count(); ++i) {
        ChangeStored(i, [basis, rounded](TGrid_head32Stored& h) {
            // Because this goes through ChangeStored, shared headings that already have this basis
            // and rounding stay shared.
            h.timeline_basis = basis;
            h.timelinerounded = rounded;
        });
    }
}

TGrid_header_array TGridHeaderList::GetHeadingArray(int32_t min_width) const {
    return GetHeadingArrayEx(min_width, -1, -1);
}

TGrid_header_array TGridHeaderList::GetHeadingArrayEx(int32_t min_width, int32_t rename_column,
                                                      int32_t source_column) const {
    TGrid_header_array headings;
    headings.reserve(static_cast<size_t>(Count()));
    for (int32_t i = 0; i < Count(); ++i) headings.push_back(Holder(i)->data);
    // The renamed column takes the texts of the source column, clamped to the last heading; the
    // list itself is not changed.
    if (rename_column >= 0 && rename_column < Count() && source_column >= 0) {
        const TGrid_head32& source = Holder(std::min(source_column, Count() - 1))->data;
        headings[static_cast<size_t>(rename_column)].heading = source.heading;
        headings[static_cast<size_t>(rename_column)].hint = source.hint;
    }
    if (min_width > 0) {
        // The minimum width, capped at the int16 range, applies only to headings whose original
        // column is 1: with a minimum of 80 and a stored width of 60, that column gets 80.
        const auto widest = static_cast<int16_t>(std::min(min_width, int32_t{INT16_MAX}));
        for (TGrid_head32& h : headings)
            if (h.original_column == 1) h.pixel_width96 = std::max(widest, h.pixel_width96);
    }
    return headings;
}

std::u16string TGridHeaderList::ColumnTotalData(int32_t aCol) const {
    const TGridHeaderHolder* h = HolderOrNull(aCol);
    if (!h) return {};
    if (!h->data.numerical) return LoadResString(R2::CVNonNumerical);
    std::u16string text;
    // Each of the base descriptives is written with two decimals, and the parts are joined by
    // semicolons.
    for (int k = 0; k < kBaseDescriptivesCount; ++k) {
        if (k > 0) text += u"; ";
        text += TBaseDescriptivesStrings[k] + u" = " +
                FloatToStrF(h->data.column_data.descriptives[k], ffFixed, 7, 2);
    }
    return text;
}

std::unique_ptr<TVisibleHeaderInfoList> TGridHeaderList::CurrentHeadersList() const {
    auto list = std::make_unique<TVisibleHeaderInfoList>();
    // The first heading is left out, and so are hidden ones; each entry records whether the column
    // is numerical, whether it is concordance aligned, and its original column.
    for (int32_t i = 1; i < Count(); ++i) {
        const TGrid_head32& h = Holder(i)->data;
        if (!h.heading_visible) continue;
        list->AddOne(h.heading, THeaderInfoRec{h.numerical, h.alignment == conc_aligned, h.original_column});
    }
    return list;
}

void TGridHeaderList::EnsureMIHeadingsIncludeAllStats() {
    // Scanning through a const reference means that looking at the headings copies none of them.
    const TGridHeaderList& self = *this;
    const std::u16string& dice = LoadResString(R1::CVDice);
    // A list that already shows Dice is left unchanged.
    for (int32_t i = 0; i < Count(); ++i)
        if (self.Holder(i)->data.heading == dice) return;

    const std::u16string& relation = LoadResString(R2::CVRelation);
    // Only the last Relation heading is removed.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (self.Holder(i)->data.heading == relation) {
            Delete(i);
            break;
        }
    }
    const std::unique_ptr<const TGridHeaderList> standard = NewStandardGridHeaderList(lt_collocate_list);
    // The standard collocate headings 3 to 9 are inserted from position 2 on, or at the end of a
    // shorter list, and then every column is renumbered.
    int32_t at = std::min(2, Count());
    for (int32_t k = 3; k <= 9 && k < standard->Count(); ++k) InsertOne(at++, standard->Holder(k)->data);
    ForceSequentialOriginalColumns();
}

void TGridHeaderList::EnsureMIHeadingsIncludeWith() {
    const TGridHeaderList& self = *this;
    const std::u16string& with = LoadResString(R2::CVWith);
    for (int32_t i = 0; i < Count(); ++i)
        if (self.Holder(i)->data.heading == with) return;
    // Lists of three headings or fewer are left as they are.
    if (Count() <= 3) return;

    const std::u16string& dice = LoadResString(R1::CVDice);
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (self.Holder(i)->data.heading != dice) continue;
        // The Dice heading is copied and turned into a text column named With, which goes in at
        // position 2.
        TGrid_head32 h = self.Holder(i)->data;
        h.numerical = false;
        h.decimals = 0;
        h.minimum = 0;
        h.heading = with;
        h.hint = LoadResString(R2::CVSearchWord);
        InsertOne(2, h);
        ForceSequentialOriginalColumns();
        return;
    }
}

// ---- new lists ----

namespace {

void SetOriginalColumnsFrom(TGridHeaderList& list, int32_t first) {
    // Renumbers the original columns from first on, leaving the earlier headings as they are.
    for (int32_t k = std::max(0, first); k < list.Count(); ++k)
        list.Holder(k)->data.original_column = static_cast<int16_t>(k);
}

void AddDetailedConsistencyTextColumns(TGridHeaderList& list) {
    if (list.Count() == 0) return;
    const int32_t last = list.Count() - 1;
    // The last heading serves as the template for the per-text columns.
    TGrid_head32 h = std::as_const(list).Holder(last)->data;
    h.HelpContext = kDetailedConsistencyTextHelpContext;
    h.numerical = true;
    h.heading_visible = true;
    h.pixel_width96 = 72;
    // One numerical column per file, headed 1 to global_DetailedConsistency_files.
    for (int32_t text = 1; text <= global_DetailedConsistency_files; ++text) {
        h.heading = IntToStr(text);
        list.AddOne(h);
    }
    // Renumbers from the template's place to the end.
    SetOriginalColumnsFrom(list, last);
}

void AddCollocatePositionColumns(TGridHeaderList& list) {
    const int32_t n = OfficialStandardNOfHeaders[lt_collocate_list];
    // Only a list that holds the full standard collocate set gets position columns.
    if (n <= 0 || list.Count() < n) return;
    TGrid_head32 h = std::as_const(list).Holder(n - 1)->data;
    h.HelpContext = kCollocatePositionHelpContext;
    h.hint = LoadResString(R2::CVClickToSort);
    h.allow_case_change = true;
    // Each left position is inserted at n, pushing the earlier ones to the right, so they end up
    // in order from the leftmost to L01.
    for (int32_t i = span_L01; i >= LeftmostCollocatePosition(); --i) {
        h.span = static_cast<TDadezidance_span_type>(i);
        h.heading = CollocatePositionText(span_Centre - i);
        list.InsertOne(n, h);
    }
    h.span = span_Centre;
    h.heading = CollocatePositionText(0);
    // The centre column and the right positions are appended at the end.
    list.AddOne(h);
    // The right side stops at span_R51, however wide the stored span is.
    const int32_t rightmost = std::min<int32_t>(RightmostCollocatePosition(), span_R51);
    for (int32_t i = span_R01; i <= rightmost; ++i) {
        h.span = static_cast<TDadezidance_span_type>(i);
        h.heading = CollocatePositionText(span_Centre - i);
        list.AddOne(h);
    }
    // Renumbers from the last standard heading on.
    SetOriginalColumnsFrom(list, n - 1);
}

}  // namespace

std::unique_ptr<TGridHeaderList> NewGridHeaderListFor(list_type type, TTimeLinePlotbase basis,
                                                      bool rounded) {
    auto list = std::make_unique<TGridHeaderList>(type);
    // The set loaded may be a customised file for the type; the columns below are added to
    // whichever set was loaded.
    list->LoadStandardSetWithBasis(type, basis, rounded);
    if (type == lt_detailed_consistency_list) AddDetailedConsistencyTextColumns(*list);
    if (type == lt_collocate_list) AddCollocatePositionColumns(*list);
    // Applies the basis to the added columns too; headings that already match it stay shared.
    list->SetDateHeadingsBasis(basis, rounded);
    return list;
}

std::unique_ptr<TGridHeaderList> NewStandardGridHeaderList(list_type type) {
    // Uses tlpb_unknown without rounding.
    return NewGridHeaderListFor(type, tlpb_unknown, false);
}

}  // namespace cv
