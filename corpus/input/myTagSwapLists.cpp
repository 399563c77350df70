/*
 * Keeps three user lists (tags to keep, tags to exclude and entities to translate), each a TList
 * that owns its items and fills them either line by line from the user's text file or from a
 * binary cache file. TBaseSwapList drives the shared work. ReadFromUserSpecifiedFile hands each
 * entry to the subclass's AddFromUserLine. LoadFromStream makes blank items through the class
 * given to SetUpItems, lets each read itself, then asks LoadedItemRefusal whether to keep it. Keep
 * and exclude items share TStoredTagRec, whose packed fixed part is read short while the cache
 * version is 0 or less. A holder item, or fbasedata, is the base record that SetBase fills and
 * CompareWithBase compares against under the list's locale.
 */
#include "corpus/input/myTagSwapLists.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <unordered_map>
#include <vector>

#include "corpus/input/html_utils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "platform/win/Prompts.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "runtime/strings/myUnicodeNew.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "runtime/styles/colour_utils.h"

namespace cv {

namespace msg = GeneralRuntime2Const;

namespace {

// Only ASCII a to z are raised; other letters pass unchanged, so names compare without case only
// for ASCII letters.
std::u16string AsciiUpperCased(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return out;
}

// Joins my_temp_path and the name with one slash: "C:/tmp" and "x.dat" give "C:/tmp/x.dat"; an
// empty my_temp_path leaves the bare name.
std::u16string CacheFileName(const char16_t* name) {
    std::u16string path = my_temp_path;
    if (!path.empty() && path.back() != u'/') path += u'/';
    return path + name;
}

// Finds option (which ends with its opening double quote) in line; its value
// runs to the next double quote. Removes the option, the value and that
// quote (or the rest of the line when there is none) from line.
bool TakeQuotedOption(std::u16string& line, std::u16string_view option, std::u16string& value) {
    // Worked case: in the line `b /description "bold" x`, the option ` /description "` (15 units)
    // is found at 1. The value starts at 16 and is "bold", and the closing quote at 20 sets end to
    // 21. Erasing 1..20 leaves "b x". Only the first occurrence is taken.
    const size_t at = line.find(option);
    if (at == std::u16string::npos) return false;
    const size_t from = at + option.size();
    const size_t quote = line.find(u'"', from);
    const size_t end = quote == std::u16string::npos ? line.size() : quote + 1;
    value = line.substr(from, (quote == std::u16string::npos ? line.size() : quote) - from);
    line.erase(at, end - at);
    return true;
}

// Removes only the first exact, case-sensitive match; the blanks around it stay, so callers trim
// afterwards.
bool TakeFlagOption(std::u16string& line, std::u16string_view option) {
    const size_t at = line.find(option);
    if (at == std::u16string::npos) return false;
    line.erase(at, option.size());
    return true;
}

// Three-way result of a locale comparison: -1, 0 or 1.
int32_t LocaleCompare(LCID locale, const std::u16string& a, const std::u16string& b) {
    // CompareStringW answers 0 on failure and CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN
    // otherwise, so subtracting CSTR_EQUAL maps success to -1, 0 or 1; on failure Compare2Strings
    // decides.
    const int32_t r = CompareStringW(locale, 0, a.c_str(), -1, b.c_str(), -1);
    return r == 0 ? Compare2Strings(a, b) : r - CSTR_EQUAL;
}

}  // namespace

bool ReadStoredTagRec(TStream& stream, TStoredTagRec& rec, bool full) {
    rec = TStoredTagRec{};
    // The buffer starts zeroed, so after a 12-byte read bools and extras stay zero.
    std::array<uint8_t, sizeof(TStoredTagRecStored)> raw{};
    try {
        stream.ReadBuffer(raw.data(), full ? int64_t{sizeof raw} : kStoredTagRecShortSize);
        rec.tag_type = static_cast<TTag_OnOffUnique>(raw[0]);
        // Fields are copied from their packed offsets with memcpy, since partner sits at odd
        // offset 1 and cannot be bound by reference.
        std::memcpy(&rec.partner, &raw[1], sizeof rec.partner);
        rec.isMediaTag = raw[3] != 0;
        std::memcpy(&rec.foreground_colour, &raw[4], sizeof rec.foreground_colour);
        std::memcpy(&rec.background_colour, &raw[8], sizeof rec.background_colour);
        rec.added.isTagForTagStringOnlyDisplay = raw[12] != 0;
        std::memcpy(rec.added.bools, &raw[13], sizeof rec.added.bools);
        std::memcpy(rec.added.extras, &raw[20], sizeof rec.added.extras);
        // Tag, then description, follow the fixed part, matching WriteStoredTagRec.
        rec.tag = ReadAString(stream);
        rec.description = ReadAString(stream);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool WriteStoredTagRec(TStream& stream, const TStoredTagRec& rec) {
    try {
        // The struct is packed, so its 84 bytes are written as they lie in memory, always in full.
        stream.WriteBuffer(&rec.stored(), sizeof(TStoredTagRecStored));
        // Short-circuits: the description is not written once the tag fails.
        return WriteAString(stream, rec.tag) && WriteAString(stream, rec.description);
    } catch (const Exception&) {
        return false;
    }
}

namespace {

TTagStringItem* TagItemAt(const TBaseSwapList& list, int32_t index) {
    // Yields nullptr for a bad index or for an item of another class.
    return dynamic_cast<TTagStringItem*>(list.Item(index));
}

TTranslateTagStringItem* TranslateItemAt(const TBaseSwapList& list, int32_t index) {
    return dynamic_cast<TTranslateTagStringItem*>(list.Item(index));
}

TStoredTagRec TagRecAt(const TBaseSwapList& list, int32_t index) {
    const TTagStringItem* item = TagItemAt(list, index);
    return item ? item->data : TStoredTagRec{};
}

// Compares every field except the added block.
bool SameTagRec(const TStoredTagRec& a, const TStoredTagRec& b) {
    return a.tag_type == b.tag_type && a.partner == b.partner && a.isMediaTag == b.isMediaTag &&
           a.tag == b.tag && a.description == b.description &&
           a.foreground_colour == b.foreground_colour && a.background_colour == b.background_colour;
}

}  // namespace

// ===================== items =====================

TTagListObj* TTagStringItem::CreateBlank(TBaseSwapList& owner) {
    return new TTagStringItem(TStoredTagRec{}, owner);
}

bool TTagStringItem::ReadFromStream(TStream& stream) {
    // Relies on LoadFromStream reading the version before any item, so caches with no version, or
    // version 0, are read with the 12-byte fixed part.
    return ReadStoredTagRec(stream, data, papai->Version() > 0);
}

bool TTagStringItem::SaveToStream(TStream& stream) const { return WriteStoredTagRec(stream, data); }

void TTagStringItem::SetBase() const {
    // Copies the record into the blank holder made by SetUpItems; if the holder is of another
    // class nothing is copied. Call it before CompareWithBase on other items.
    if (auto* holder = dynamic_cast<TTagStringItem*>(papai->fTagHolder.get())) holder->data = data;
}

int32_t TTagStringItem::CompareWithBase() const {
    const auto* holder = dynamic_cast<const TTagStringItem*>(papai->fTagHolder.get());
    // Only tag is compared; a holder of another class compares against an empty string.
    return LocaleCompare(papai->fLCID, data.tag, holder ? holder->data.tag : std::u16string());
}

TTagListObj* TTranslateTagStringItem::CreateBlank(TBaseSwapList& owner) {
    return new TTranslateTagStringItem(TTranslateTagRec{}, owner);
}

bool TTranslateTagStringItem::ReadFromStream(TStream& stream) {
    data = TTranslateTagRec{};
    try {
        // short_form, then short_C1, is the same order SaveToStream writes.
        stream.ReadValue(data.short_form);
        stream.ReadValue(data.short_C1);
        data.long_form = ReadAString(stream);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TTranslateTagStringItem::SaveToStream(TStream& stream) const {
    try {
        stream.WriteValue(data.short_form);
        stream.WriteValue(data.short_C1);
        return WriteAString(stream, data.long_form);
    } catch (const Exception&) {
        return false;
    }
}

void TTranslateTagStringItem::SetBase() const {
    // Only a TTagsToTranslateList owner has fbasedata; under any other owner nothing is copied.
    if (auto* list = dynamic_cast<TTagsToTranslateList*>(papai)) list->fbasedata = data;
}

int32_t TTranslateTagStringItem::CompareWithBase() const {
    const auto* list = dynamic_cast<const TTagsToTranslateList*>(papai);
    return LocaleCompare(papai->fLCID, data.long_form,
                         list ? list->fbasedata.long_form : std::u16string());
}

// ===================== the base list =====================

TBaseSwapList::TBaseSwapList(LCID locale, uint16_t codepage) : fLCID(locale), fCodepage(codepage) {}

TBaseSwapList::~TBaseSwapList() { TBaseSwapList::Clear(); }

void TBaseSwapList::SetUpItems(const std::u16string& tag_type, TTagListClass item_class) {
    CurrentTagType = tag_type;
    fEntriesClass = item_class;
    // The holder is a blank item of the same class, so SetBase can copy any item's record into it.
    fTagHolder.reset(item_class(*this));
}

void TBaseSwapList::Clear() {
    // Items are freed before TList::Clear drops the pointers; the other order would lose them.
    for (int32_t i = 0; i < Count(); ++i) delete static_cast<TTagListObj*>(Get(i));
    TList::Clear();
}

TTagListObj* TBaseSwapList::Item(int32_t i) const {
    // An out-of-range index gives nullptr, which the stream methods turn into false.
    if (i < 0 || i >= Count()) return nullptr;
    return static_cast<TTagListObj*>(Get(i));
}

bool TBaseSwapList::ReadItemFromStream(TStream& stream, int32_t index) {
    TTagListObj* item = Item(index);
    return item && item->ReadFromStream(stream);
}

bool TBaseSwapList::SaveItemToStream(TStream& stream, int32_t index) {
    const TTagListObj* item = Item(index);
    return item && item->SaveToStream(stream);
}

// The base takes every loaded item.
std::u16string TBaseSwapList::LoadedItemRefusal(const TTagListObj&) const { return {}; }

bool TBaseSwapList::LoadFromTempFile() {
    const std::u16string name = TempFilename();
    // The list is not cleared first: cached items are appended to any already held.
    if (!DriveAndFileExist(name)) return false;
    try {
        TFileStream stream(name, fmOpenRead | fmShareDenyNone);
        return LoadFromStream(stream);
    } catch (const Exception&) {
        return false;
    }
}

bool TBaseSwapList::LoadFromStream(TStream& stream) {
    int32_t n = 0;
    // A negative n marks the versioned layout: n = -3 means a version word follows, then 3 items.
    // A non-negative n is the count itself, and fVersion keeps its current value.
    if (stream.Read(&n, sizeof n) != sizeof n) return false;
    if (n < 0) {
        int32_t version = 0;
        if (stream.Read(&version, sizeof version) != sizeof version) return false;
        fVersion = version;
    }
    // Widened to 64 bits so that negating INT32_MIN cannot overflow.
    const int64_t count = n < 0 ? -int64_t{n} : int64_t{n};
    int64_t refused = 0;
    std::u16string first_reason;
    bool ok = true;
    for (int64_t k = 0; k < count && ok; ++k) {
        // Items are made one at a time, so a huge count in a short file
        // stops at its end without taking memory.
        TTagListObj* item = fEntriesClass(*this);
        // Appended before reading, so LoadedItemRefusal sees it as the last item and Count()
        // includes it.
        const int32_t index = Add(item);
        ok = ReadItemFromStream(stream, index);
        // A read failure ends the loop and makes the result false; a refusal drops only that item
        // and loading goes on.
        std::u16string reason = ok ? LoadedItemRefusal(*item) : std::u16string();
        if (!ok || !reason.empty()) {
            // A failed or refused item is taken out and freed, so no half-read item stays in the
            // list.
            Delete(index);
            delete item;
        }
        if (!reason.empty()) {
            // Only the first reason is kept; refused counts every one for the log line.
            if (refused++ == 0) first_reason = std::move(reason);
        }
    }
    if (refused > 0 && keeping_log)
        AddToLogFile(Format(u"%s: %d items not taken (%s)",
                            {TempFilename(), static_cast<int64_t>(refused), first_reason}));
    return ok;
}

bool TBaseSwapList::SavedToTempfile() {
    try {
        return SaveThroughTemporaryFile(TempFilename(),
                                        [this](TStream& stream) { return SaveToStream(stream); });
    } catch (const Exception&) {
        return false;
    }
}

bool TBaseSwapList::SaveToStream(TStream& stream) {
    try {
        // Writes minus the count so a reader takes the versioned layout.
        stream.WriteValue<int32_t>(-Count());
        // Items are written with their full fixed part, so the version is raised to at least 1 to
        // make TTagStringItem::ReadFromStream read them whole on reload.
        fVersion = std::max(1, fVersion);
        stream.WriteValue<int32_t>(fVersion);
    } catch (const Exception&) {
        return false;
    }
    // Stops at the first item that fails; what was written before it stays in the stream.
    for (int32_t i = 0; i < Count(); ++i)
        if (!SaveItemToStream(stream, i)) return false;
    return true;
}

bool TBaseSwapList::ReadFromUserSpecifiedFile(const std::u16string& file_name) {
    // The count restarts for every reading, so each file gets its own first 5 warnings.
    fWrong_Format_strs = 0;
    if (!DriveAndFileExist(file_name)) return false;
    TUserText text;
    try {
        TFileStream stream(file_name, fmOpenRead | fmShareDenyNone);
        // A failed ReadUserText also answers true; no entries are added.
        if (!ReadUserText(stream, text)) return true;
    } catch (const Exception&) {
        return true;  // it exists; nothing could be read from it
    }
    if (!text.wide) {
        // Only 8-bit text is checked; the offset of its first zero byte goes into the question.
        const size_t zero = text.bytes.find('\0');
        if (zero != std::string::npos) {
            const std::u16string question =
                file_name + Format(LoadResString(msg::CVHasaHoleAtBytes), {static_cast<int64_t>(zero)}) +
                u": " + LoadResString(msg::CVContinue);
            if (MessageBox(0, question, LoadResString(msg::CVWarning), MB_YESNO) != IDYES) return true;
        }
    }
    // CP_ACP is the system's default ANSI code page.
    ForEachUserTextEntry(text, CP_ACP, [this](const std::u16string& line) { AddFromUserLine(line); });
    return true;
}

void TBaseSwapList::TryToFuss(const std::u16string& line) {
    if (fWrong_Format_strs < 5)
        MessageBox(0, Format(LoadResString(msg::CVTagFormatWrong), {line, CurrentTagType}),
                   LoadResString(msg::CVWarning), MB_OK);
    // Saturates instead of wrapping, so a huge file cannot bring the count back to 0 and restart
    // the warnings.
    if (fWrong_Format_strs < UINT16_MAX) ++fWrong_Format_strs;
}

// ===================== tags to keep =====================

TColor TagColourFromName(std::u16string_view name) {
    // Worked case: " dark grey " trims and uppercases to "DARK GREY", loses its blank as
    // "DARKGREY", and the loop below turns it into "DARKGRAY" before the lookup.
    const std::u16string upper = AsciiUpperCased(Trim(name));
    if (upper == u"CREAM") return NameToWebColour(u"Ivory");
    if (upper == u"DOLLAR GREEN") return clMoneyGreen;
    if (upper == u"GREY-GREEN") return NameToWebColour(u"DarkSeaGreen");
    if (upper == u"LIGHT PURPLE") return NameToWebColour(u"Orchid");
    // Not a web colour as "MEDIUMGRAY": the platform's own medium grey.
    if (upper == u"MEDIUM GREY" || upper == u"MEDIUM GRAY") return clMedGray;
    std::u16string web;
    for (char16_t c : upper)
        if (c != u' ') web += c;
    // at + 2 is the E of GREY; each pass removes one GREY, so the loop ends.
    for (size_t at; (at = web.find(u"GREY")) != std::u16string::npos;) web[at + 2] = u'A';
    return NameToWebColour(web);
}

TTagsToKeepList::TTagsToKeepList(LCID locale, uint16_t codepage) : TBaseSwapList(locale, codepage) {
    SetUpItems(LoadResString(msg::CVTags), &TTagStringItem::CreateBlank);
}

void TTagsToKeepList::AddFromUserLine(const std::u16string& line) {
    // Checked before anything is built, so the 2048th entry and every later one are dropped.
    if (Count() >= MaxKeepTags) {
        if (keeping_log)
            AddToLogFile(Format(u"keep tag %s refused: at most %d keep tags", {line, MaxKeepTags}));
        return;
    }
    TStoredTagRec rec;
    rec.tag_type = unique_tag;
    rec.partner = -1;
    // The style's tag colours are the defaults when no colour option is given.
    rec.foreground_colour = GetABaseTMSTextColour_TAGS(GlobalTMSStyle);
    rec.background_colour = GetABaseTMSBackgroundColour_TAGS(GlobalTMSStyle);

    std::u16string rest = line;
    std::u16string value;
    // Both spellings are tried; if both appear, the " /color=" value wins because it is applied
    // last.
    for (std::u16string_view option : {u" /colour=\"", u" /color=\""}) {
        if (!TakeQuotedOption(rest, option, value)) continue;
        const std::u16string colours = AsciiUpperCased(value);
        // Worked case: "red on white" becomes "RED ON WHITE", " ON " is found at 3, so the text
        // colour is "RED" and the background is substr(7), "WHITE".
        const size_t on = colours.find(u" ON ");
        if (on != std::u16string::npos) {
            rec.foreground_colour = TagColourFromName(std::u16string_view(colours).substr(0, on));
            rec.background_colour = TagColourFromName(std::u16string_view(colours).substr(on + 4));
        } else {
            rec.foreground_colour = TagColourFromName(colours);
            // With a single name, the background is the style's general background, not its tag
            // background.
            rec.background_colour = GetABaseTMSBackgroundColour(GlobalTMSStyle);
        }
        // Equal colours would hide the text, so the pair becomes black (0) on white (0xFFFFFF).
        if (rec.foreground_colour == rec.background_colour) {
            rec.foreground_colour = 0;
            rec.background_colour = 0xFFFFFF;
        }
    }
    // Each option is taken out of rest in turn, so the order of options in the line does not
    // matter.
    if (TakeQuotedOption(rest, u" /description \"", value)) rec.description = value;
    if (TakeFlagOption(rest, u" /play media")) rec.isMediaTag = true;
    if (TakeFlagOption(rest, u" /tagstring_only")) rec.added.isTagForTagStringOnlyDisplay = true;
    // Blanks left where an option was taken out are not part of the tag.
    rec.tag = Trim(rest);
    Add(new TTagStringItem(rec, *this));
}

std::u16string TTagsToKeepList::TempFilename() const { return CacheFileName(u"tags_to_keep.dat"); }

bool TTagsToKeepList::ReadFromUserSpecifiedFile(const std::u16string& file_name) {
    if (!TBaseSwapList::ReadFromUserSpecifiedFile(file_name)) return false;
    CheckTagPartners();
    return true;
}

std::u16string TTagsToKeepList::LoadedItemRefusal(const TTagListObj&) const {
    // The item is already in the list: its index is Count() - 1.
    if (Count() > MaxKeepTags) return u"at most 2047 keep tags";
    return {};
}

void TTagsToKeepList::CheckTagPartners() {
    const int32_t n = Count();
    // keys[i] is the tag without blanks, "*" and "/", so "<b>" and "</b>" share the key "<b>".
    std::vector<std::u16string> keys(static_cast<size_t>(n));
    // Grouping indexes by key limits the pairing search to tags with the same key instead of every
    // pair.
    std::unordered_map<std::u16string, std::vector<int32_t>> same_key;
    for (int32_t i = 0; i < n; ++i) {
        for (char16_t c : TagItemAt(*this, i)->data.tag)
            if (c != u' ' && c != u'*' && c != u'/') keys[static_cast<size_t>(i)] += c;
        same_key[keys[static_cast<size_t>(i)]].push_back(i);
    }
    auto kind_of = [](const TStoredTagRec& rec) {
        return rec.tag.find(u'/') != std::u16string::npos ? off_tag : on_tag;
    };
    // Worked case: "<b>" at 0 and "</b>" at 3. For i = 0 and j = 3 they get on_tag and off_tag, so
    // 0 gets partner 3 and 3 gets partner 0; at i = 3 both already have partners.
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) MyYieldProcess();
        TStoredTagRec& a = TagItemAt(*this, i)->data;
        // A tag whose key no other tag shares keeps its tag_type unchanged.
        for (int32_t j : same_key[keys[static_cast<size_t>(i)]]) {
            if (j == i) continue;
            TStoredTagRec& b = TagItemAt(*this, j)->data;
            a.tag_type = kind_of(a);
            b.tag_type = kind_of(b);
            if (a.tag_type != b.tag_type) {
                // An existing partner is never overwritten; indexes under MaxKeepTags fit int16_t.
                if (a.partner < 0) a.partner = static_cast<int16_t>(j);
                if (b.partner < 0) b.partner = static_cast<int16_t>(i);
                // Stops at the first tag of the other kind for this i.
                break;
            }
        }
    }
}

// Linear search by SameTagRec, so the added block plays no part.
int32_t TTagsToKeepList::IndexOf(const TStoredTagRec& rec) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (const TTagStringItem* item = TagItemAt(*this, i); item && SameTagRec(item->data, rec))
            return i;
    return -1;
}

TStoredTagRec TTagsToKeepList::GetTagRec(int32_t i) const { return TagRecAt(*this, i); }

void TTagsToKeepList::SetTagRec(int32_t i, const TStoredTagRec& rec) {
    if (TTagStringItem* item = TagItemAt(*this, i)) item->data = rec;
}

int32_t TTagsToKeepList::PartnerOf(int32_t i) const {
    const TTagStringItem* item = TagItemAt(*this, i);
    return item ? item->data.partner : -1;
}

const TStoredTagRec& TTagsToKeepList::BaseRec() const {
    // The constructor made the holder with TTagStringItem::CreateBlank, so the cast matches its
    // class.
    return static_cast<const TTagStringItem&>(*fTagHolder).data;
}

// ===================== tags to exclude =====================

TTagsToDeleteList::TTagsToDeleteList(LCID locale, uint16_t codepage)
    : TBaseSwapList(locale, codepage) {
    SetUpItems(LoadResString(msg::CVTags), &TTagStringItem::CreateBlank);
}

void TTagsToDeleteList::AddFromUserLine(const std::u16string& line) {
    // A line without "/" is ignored without a warning.
    if (line.find(u'/') == std::u16string::npos) return;
    TStoredTagRec rec;
    // Every excluded tag gets this kind and no partner.
    rec.tag_type = on_middle_and_off_again_tag;
    rec.partner = -1;
    std::u16string rest = line;
    std::u16string value;
    if (TakeQuotedOption(rest, u" /description \"", value)) {
        rec.description = value;
        // Trimmed only when a description was removed; otherwise the line is kept as written.
        rest = Trim(rest);
    }
    rec.tag = rest;
    Add(new TTagStringItem(rec, *this));
}

std::u16string TTagsToDeleteList::TempFilename() const {
    return CacheFileName(u"tags_to_exclude.dat");
}

TStoredTagRec TTagsToDeleteList::GetTagRec(int32_t i) const { return TagRecAt(*this, i); }

const TStoredTagRec& TTagsToDeleteList::BaseRec() const {
    return static_cast<const TTagStringItem&>(*fTagHolder).data;
}

// ===================== entities to translate =====================

TTagsToTranslateList::TTagsToTranslateList(LCID locale, uint16_t codepage)
    : TBaseSwapList(locale, codepage) {
    SetUpItems(LoadResString(msg::CVCharacterEntities), &TTranslateTagStringItem::CreateBlank);
}

void TTagsToTranslateList::AddFromUserLine(const std::u16string& line) {
    const size_t len = line.size();
    const size_t space = line.find(u' ');
    const size_t p = space == std::u16string::npos ? 0 : space + 1;  // 1-based, 0 for none
    // An empty line, or one whose first blank is its last character, is ignored without a warning.
    if (p >= len) return;
    const char16_t c = line[p];  // the character after the blank, or the first one
    // Malformed when there is no blank or the blank comes first, and the character is alone or one
    // IsHashOrBrace accepts: "x" and " x" are both reported.
    if (p <= 1 && (len == p + 1 || IsHashOrBrace(c))) {
        TryToFuss(line);
        return;
    }
    TTranslateTagRec rec;
    // Worked case: "&amp; #38" has its blank at 5, so p = 6, c is "#", "#38" goes to
    // MyFormatValidNumberStr, and long_form becomes "&amp;". A "#" with nothing after it is taken
    // as the character itself.
    if (IsHashOrBrace(c) && p + 1 < len) {
        std::u16string number = line.substr(p);
        const int32_t code = MyFormatValidNumberStr(number);
        // A code outside 0 to 0xFFFF cannot be one UTF-16 unit, so it is reported.
        if (code < 0 || code > 0xFFFF) {
            TryToFuss(line);
            return;
        }
        rec.short_form = static_cast<char16_t>(code);
    } else {
        rec.short_form = c;
    }
    rec.long_form = p > 0 ? line.substr(0, p - 1) : std::u16string();
    std::array<uint16_t, 1> kind{};
    // short_C1 stays 0 when the character type cannot be read.
    if (GetStringTypeExNT2000(true, fLCID, CT_CTYPE1, &rec.short_form, 1, kind))
        rec.short_C1 = kind[0];
    Add(new TTranslateTagStringItem(rec, *this));
}

std::u16string TTagsToTranslateList::TempFilename() const {
    return CacheFileName(u"entity_tags.dat");
}

std::u16string TTagsToTranslateList::LoadedItemRefusal(const TTagListObj& item) const {
    const auto* entity = dynamic_cast<const TTranslateTagStringItem*>(&item);
    // Items of other classes are taken.
    if (entity && entity->data.long_form.empty()) return u"an entity with no long form";
    return {};
}

// Linear search comparing all three fields.
int32_t TTagsToTranslateList::IndexOf(const TTranslateTagRec& rec) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const TTranslateTagStringItem* item = TranslateItemAt(*this, i);
        if (item && item->data.short_form == rec.short_form &&
            item->data.short_C1 == rec.short_C1 && item->data.long_form == rec.long_form)
            return i;
    }
    return -1;
}

TTranslateTagRec TTagsToTranslateList::GetTranslateRec(int32_t i) const {
    const TTranslateTagStringItem* item = TranslateItemAt(*this, i);
    return item ? item->data : TTranslateTagRec{};
}

// Every cache path is built on my_temp_path, so run this before any list asks for its
// TempFilename.
void myTagSwapLists_initialization() { my_temp_path = SystemTemporaryFolder(); }

void myTagSwapLists_finalization() {
    if (keeping_log) AddToLogFile(u"quit myTagSwapLists");
}

}  // namespace cv
