// The installed fonts sorted into fifteen script groups by character set,
// listed on first use after the font units start (asking the screen for its
// fonts loads the font configuration, which a run that never looks at fonts
// does without); and the platform's default system locale, read when the
// units start.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/vcl/StringLists.h"
#include "platform/win/WinTypes.h"

namespace cv {

inline constexpr int32_t kFontGroupCount = 15;
// The group of the Western European set (character set 0) and of every set
// no other group has.
inline constexpr int32_t kWesternFontGroup = 14;

struct TFontGroup {
    const char16_t* name;  // "Vietnamese symbols" ... "Western European symbols"
    uint8_t charset;
    // The font family names, sorted, each with its font type as ObjectAsInt;
    // null while the lists are not created.
    std::unique_ptr<TStringList> fonts;
    bool found = false;  // some face of this group's set was listed
};

// The groups as they stand: empty lists until FilledFontGroups fills them.
extern std::array<TFontGroup, kFontGroupCount> FontGroups;

// The groups, filled from the screen's enumeration at the first call after
// the lists were created (EnumerateFonts).
std::array<TFontGroup, kFontGroupCount>& FilledFontGroups();

// The platform's default system locale identifier; 0 while the unit is not started.
extern LCID system_default_LCID;

// The group whose character set is `charset`; every other value gives 14.
int32_t CharsetGroup(uint8_t charset);

// Creates the fifteen empty sorted lists (create) or frees them; either way
// clears the found flags, and the lists are filled again at the next
// FilledFontGroups.
void CreateFontGroupLists(bool create);

// Fills the groups from the screen's font enumeration: for each group in
// order, empties its list and lists the families of its character set; each
// face not beginning with "@" (a vertical face) marks the group of its own
// character set found and is added there. Does nothing without a screen or
// before the lists are created.
void EnumerateFonts();

// The font-group unit: creates the lists; frees them.
void FontGroupLists_initialization();
void FontGroupLists_finalization();
// font_stuff: reads the default system locale (the lists are filled on
// first use); at shut-down logs "quit font_stuff, " when the debug log is on.
void font_stuff_initialization();
void font_stuff_finalization();

}  // namespace cv
