/*
 * Keeps fifteen script font groups, each pairing a character set with a sorted list of face names,
 * plus the default system locale. CreateFontGroupLists creates or frees all the lists and clears
 * the filled flag. FilledFontGroups fills the lists through EnumerateFonts the first time it is
 * called while they exist. Calls therefore go in this order: initialization, then
 * FilledFontGroups, then finalization.
 */
#include "corpus/input/font_stuff.h"

#include "platform/win/Fonts.h"
#include "platform/win/Locale.h"
#include "runtime/identity/logging_utilities.h"

namespace cv {

std::array<TFontGroup, kFontGroupCount> FontGroups = {{
    {u"Vietnamese symbols", VIETNAMESE_CHARSET, nullptr},
    {u"Korean Johab symbols", JOHAB_CHARSET, nullptr},
    {u"Korean Hangeul symbols", HANGEUL_CHARSET, nullptr},
    {u"Chinese Big 5 symbols", CHINESEBIG5_CHARSET, nullptr},
    {u"Chinese GB 2312 symbols", GB2312_CHARSET, nullptr},
    {u"Japanese Shiftjis symbols", SHIFTJIS_CHARSET, nullptr},
    {u"Arabic symbols", ARABIC_CHARSET, nullptr},
    {u"Greek symbols", GREEK_CHARSET, nullptr},
    {u"Cyrillic symbols", RUSSIAN_CHARSET, nullptr},
    {u"Eastern European symbols", EASTEUROPE_CHARSET, nullptr},
    {u"Baltic area symbols", BALTIC_CHARSET, nullptr},
    {u"Turkish symbols", TURKISH_CHARSET, nullptr},
    {u"Hebrew symbols", HEBREW_CHARSET, nullptr},
    {u"Thai symbols", THAI_CHARSET, nullptr},
    {u"Western European symbols", ANSI_CHARSET, nullptr},
}};

LCID system_default_LCID = 0;

namespace {
bool font_groups_filled = false;  // the lists hold the screen's fonts
}  // namespace

int32_t CharsetGroup(uint8_t charset) {
    // Only groups 0 to 13 are compared. Group 14, the last, takes ANSI_CHARSET and any set no
    // other entry names, so an unlisted charset returns 14.
    for (int32_t g = 0; g < kWesternFontGroup; ++g)
        if (FontGroups[g].charset == charset) return g;
    return kWesternFontGroup;
}

void CreateFontGroupLists(bool create) {
    // This is reset whether creating or freeing, so the next FilledFontGroups after a re-create
    // enumerates again.
    font_groups_filled = false;
    for (TFontGroup& group : FontGroups) {
        group.found = false;
        group.fonts.reset();
        if (!create) continue;
        group.fonts = std::make_unique<TStringList>();
        group.fonts->SetSorted(true);
    }
}

void EnumerateFonts() {
    const TFontFamilyEnumeration screen = ScreenFontEnumeration();
    if (screen == nullptr) return;
    for (TFontGroup& group : FontGroups) {
        // Stops at the first group without a list; CreateFontGroupLists creates or frees all
        // fifteen together.
        if (!group.fonts) return;
        group.fonts->Clear();
        for (const TFontFamilyFace& face : screen(group.charset)) {
            if (!face.face.empty() && face.face.front() == u'@') continue;
            // A face is filed under the group of its own character set, found through
            // CharsetGroup. That group may not be the one whose set was asked for, and it is the
            // one marked found.
            TFontGroup& owner = FontGroups[CharsetGroup(face.charset)];
            owner.found = true;
            owner.fonts->AddObjectInt(face.face, static_cast<intptr_t>(face.font_type));
        }
    }
}

std::array<TFontGroup, kFontGroupCount>& FilledFontGroups() {
    // Group 0 stands for all the lists, since they are made and freed together. Enumeration
    // happens once per creation.
    if (!font_groups_filled && FontGroups[0].fonts) {
        EnumerateFonts();
        font_groups_filled = true;
    }
    return FontGroups;
}

void FontGroupLists_initialization() { CreateFontGroupLists(true); }

void FontGroupLists_finalization() { CreateFontGroupLists(false); }

void font_stuff_initialization() { system_default_LCID = GetSystemDefaultLCID(); }

void font_stuff_finalization() {
    if (keeping_log) AddToLogFile(u"quit font_stuff, ");
    // Reset to 0 so a read after shut-down sees the not-started value.
    system_default_LCID = 0;
}

}  // namespace cv
