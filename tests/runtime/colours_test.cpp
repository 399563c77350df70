/*
 * Checks the style pack's colour functions against fixed expected values. It covers per-style base
 * colours, role and single colours that may follow a style's own text or background, the four-slot
 * records built from them, named web colours and the suite's colour array, colour mixing and
 * contrast, and the colours of search categories. Most tests run over kOrdinals, so styles 0 to 12
 * and the out-of-range ordinals 13 and 255 are each checked, the last two sharing column 13.
 * GlobalTMSStyle and MyColourArray are shared globals that some tests rewrite, so the NamedColours
 * fixture rebuilds the array around each of its tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WebColors.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "runtime/styles/colour_utils.h"
#include "runtime/styles/language_utils.h"

using namespace cv;

namespace {

// A colour with its high byte set, expected wherever a style yields it. IsOKBackgroundColour
// accepts it and GetContrastingTextColour pairs it with white text, as checked further down.
constexpr TColor face = static_cast<TColor>(0xFF00000Fu);
// The value the colour-array look-ups return for an unknown name. It is rejected as a background
// and reverse-maps to "Black" through WebColourToName.
constexpr TColor kNoColour = 0x1FFFFFFF;

// Ordinals 0 to 12, then two that are no style of the pack.
const std::vector<int> kOrdinals = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 255};
// Casting 13 or 255 gives a TTMSStyle with no named style, and the expected results for both are
// taken from column 13.
TTMSStyle Style(int ordinal) { return static_cast<TTMSStyle>(ordinal); }
// The table column of an ordinal.
size_t Column(int ordinal) { return ordinal < 13 ? static_cast<size_t>(ordinal) : 13; }

using StyleColourFunct = TColor (*)(TTMSStyle);

// ---------------------------------------------------------------------------
// Colours of the styles

TEST(StyleColours, PerStyleTable) {
    // by_column is indexed through Column(). For example, ordinal 255 maps to index 13, so
    // GetABaseTMSBackgroundColour must give 0xFDEADA for it, the same value as for style 0.
    struct Row {
        const char* name;
        StyleColourFunct colour;
        TColor by_column[14];  // styles 0 to 12, then any other
    };
    const std::vector<Row> rows = {
        {"GetABaseTMSBackgroundColour", &GetABaseTMSBackgroundColour, {0xFDEADA, 0xCBC0FF, 0xCFF0EA, 0xFFF8F0, 0xFCEBDC, face, 0xFFF8F0, 0xFFFFFF, 0xBFBFBF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xD3D3D3, 0xFDEADA}},
        {"GetABaseTMSHighlightedTextColour", &GetABaseTMSHighlightedTextColour, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
        {"GetABaseTMSHighlightBackgroundColour", &GetABaseTMSHighlightBackgroundColour, {0xFADAC4, 0xCBC0FF, 0x8CC0B1, 0xFFF8F0, 0xFFF8F8, 0xFADAC4, 0x7BEEFF, 0x7BEEFF, 0x7BEEFF, 0x7BEEFF, 0x7BEEFF, 0xA9A9A9, 0xA9A9A9, 0xE0A57D}},
        {"GetABaseTMSGradientBackgroundLightColour", &GetABaseTMSGradientBackgroundLightColour, {0xFDEADA, 0xE1E4FF, 0xE4F0F2, 0xFFFFF0, 0xFDEADA, 0xFFFFFF, 0xFDEADA, 0xFFFFFF, 0xBFBFBF, 0xF6F6F6, 0xF6F6F6, 0xF6F6F6, 0xC0C0C0, face}},
        {"GetABaseTMSGradientBackgroundDarkColour", &GetABaseTMSGradientBackgroundDarkColour, {0xFADAC4, 0xB469FF, 0x8CC0B1, 0xFDF0D7, 0xFCDBC1, 0xC0C0C0, 0xFADAC4, 0xEDE5E0, 0x919191, 0xDEDEDE, 0xDEDEDE, 0xDEDEDE, 0x908070, face}},
        {"GetABaseTMSButtonColour", &GetABaseTMSButtonColour, {0xE3B28D, 0xCBC0FF, 0x447A63, 0xFFF8F0, 0xFCEBDC, face, 0xF0DAC7, 0xEDE5E0, 0x919191, 0xE5E5E5, 0xF7F6F5, 0xB2B2B2, 0x363636, face}},
        {"GetABaseTMSScrollTextColour", &GetABaseTMSScrollTextColour, {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x73391F, 0x000000, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
        {"GetABaseTMSScrollLightBackgroundColour", &GetABaseTMSScrollLightBackgroundColour, {0xFADDC6, 0xC1B6FF, 0xCFF0EA, 0xFFFFFF, 0xFFF8F0, face, 0xFFF8F0, 0xFFFFFF, 0xC0C0C0, 0xF3F3F3, 0xF3F3F3, 0xF3F3F3, 0xF3F3F3, face}},
        {"GetABaseTMSScrollDarkBackgroundColour", &GetABaseTMSScrollDarkBackgroundColour, {0xDEC4B0, 0xCBC0FF, 0x81BFAE, 0xFBEDD3, 0xED9564, 0xC0C0C0, 0xF6E8DC, 0xEEEAE6, 0x4B4B4B, 0xD4D4D4, 0xD4D4D4, 0xD4D4D4, 0xD4D4D4, face}},
        {"GetABaseTMSTextColour", &GetABaseTMSTextColour, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // All ten functions are called with all 15 ordinals. Because every cell shares one EXPECT
    // line, the streamed function name and ordinal identify which cell failed.
    for (const Row& row : rows)
        for (int ordinal : kOrdinals)
            EXPECT_EQ(row.colour(Style(ordinal)), row.by_column[Column(ordinal)])
                << row.name << " of style " << ordinal;
}

// A role colour that is one of the style's own.
constexpr TColor kBaseText = -1;
// -1 and -2 are sentinels that stand for the style's own text and background colour. They are
// resolved per style at check time, so a role that follows the style needs no per-style table.
constexpr TColor kBaseBackground = -2;

// Each role has a text and a background function. A literal colour is expected to be the same for
// every ordinal, while a sentinel must equal the base colour of the style under test.
TEST(StyleColours, RoleColoursOfEveryStyle) {
    struct Role {
        const char* name;
        StyleColourFunct text, background;
        TColor text_colour, background_colour;
    };
    const std::vector<Role> roles = {
        {"TAGS", &GetABaseTMSTextColour_TAGS, &GetABaseTMSBackgroundColour_TAGS, 0x808080,
         kBaseBackground},
        {"SEARCHWORD", &GetABaseTMSTextColour_SEARCHWORD, &GetABaseTMSBackgroundColour_SEARCHWORD,
         0xFF0000, kBaseBackground},
        {"MAINSORT", &GetABaseTMSTextColour_MAINSORT, &GetABaseTMSBackgroundColour_MAINSORT,
         0x000080, kBaseBackground},
        {"SECONDSORT", &GetABaseTMSTextColour_SECONDSORT, &GetABaseTMSBackgroundColour_SECONDSORT,
         0x006400, kBaseBackground},
        {"THIRDSORT", &GetABaseTMSTextColour_THIRDSORT, &GetABaseTMSBackgroundColour_THIRDSORT,
         0xD30094, kBaseBackground},
        {"CONTEXTWORD", &GetABaseTMSTextColour_CONTEXTWORD,
         &GetABaseTMSBackgroundColour_CONTEXTWORD, 0x8B3D48, kBaseBackground},
        {"DELETED", &GetABaseTMSTextColour_DELETED, &GetABaseTMSBackgroundColour_DELETED,
         0x808080, kBaseBackground},
        {"MOSTFREQUENT", &GetABaseTMSTextColour_MOSTFREQUENT,
         &GetABaseTMSBackgroundColour_MOSTFREQUENT, 0x0000FF, kBaseBackground},
        {"VIEWTEXT", &GetABaseTMSTextColour_VIEWTEXT, &GetABaseTMSBackgroundColour_VIEWTEXT,
         kBaseText, kBaseBackground},
        {"VIEWTEXT_KWS", &GetABaseTMSTextColour_VIEWTEXT_KWS,
         &GetABaseTMSBackgroundColour_VIEWTEXT_KWS, 0x000080, 0xCDFAFF},
        {"UNwanted", &GetABaseTMSUNwantedTextColour, &GetABaseTMSUNWantedBackgroundColour,
         0x00D7FF, 0x006400},
    };
    for (int ordinal : kOrdinals) {
        const TTMSStyle style = Style(ordinal);
        // Captures style by reference, so sentinels resolve against the current ordinal. For
        // example, with ordinal 12, kBaseBackground becomes GetABaseTMSBackgroundColour of style
        // 12, which the per-style table gives as 0xD3D3D3.
        auto resolved = [&](TColor c) {
            if (c == kBaseText) return GetABaseTMSTextColour(style);
            if (c == kBaseBackground) return GetABaseTMSBackgroundColour(style);
            return c;
        };
        for (const Role& role : roles) {
            EXPECT_EQ(role.text(style), resolved(role.text_colour))
                << role.name << " text, style " << ordinal;
            EXPECT_EQ(role.background(style), resolved(role.background_colour))
                << role.name << " background, style " << ordinal;
        }
    }
    // The base background the roles take differs between styles.
    EXPECT_EQ(GetABaseTMSBackgroundColour_TAGS(tmsStyle5), face);
    // Literal values here keep the sentinel path from being checked only against the same base
    // function it calls.
    EXPECT_EQ(GetABaseTMSBackgroundColour_TAGS(tmsStyle12), 0xD3D3D3);
}

// Uses the same sentinel scheme as the role test, with one function per entry. CLOUD_WORD follows
// the style's text colour, which the per-style table gives as 0 for every ordinal.
TEST(StyleColours, SingleColoursOfEveryStyle) {
    struct Single {
        const char* name;
        StyleColourFunct colour;
        TColor expected;
    };
    const std::vector<Single> singles = {
        {"CLOUD_WORD", &GetABaseTMSColour_CLOUD_WORD, kBaseText},
        {"CLOUD_WORD_BACKGROUND", &GetABaseTMSColour_CLOUD_WORD_BACKGROUND, kBaseBackground},
        {"CLOUD_SHAPE", &GetABaseTMSColour_CLOUD_SHAPE, 0x0000FF},
        {"CLOUD_BACKGROUND", &GetABaseTMSColour_CLOUD_BACKGROUND, kBaseBackground},
        {"TIMELINE_HITS_LINE", &GetABaseTMSColour_TIMELINE_HITS_LINE, 0x008000},
        {"TIMELINE_HITS_BLOB", &GetABaseTMSColour_TIMELINE_HITS_BLOB, 0x000000},
        {"TIMELINE_QUANTITY_LINE", &GetABaseTMSColour_TIMELINE_QUANTITY_LINE, 0x0000FF},
        {"TIMELINE_QUANTITY_BLOB", &GetABaseTMSColour_TIMELINE_QUANTITY_BLOB, 0x000000},
        {"TIMELINE_QUANTITY_FILL", &GetABaseTMSColour_TIMELINE_QUANTITY_FILL, 0x808080},
        {"TIMELINE_YEAR_DIVIDER", &GetABaseTMSColour_TIMELINE_YEAR_DIVIDER, 0x000080},
        {"TIMELINE_HORIZ_DIVIDER", &GetABaseTMSColour_TIMELINE_HORIZ_DIVIDER, 0xC0C0C0},
        {"SORT_TRIANGLE", &GetABaseTMSColour_SORT_TRIANGLE, 0x0000FF},
        {"WONT_FIT", &GetABaseTMSColour_WONT_FIT, 0x800080},
    };
    for (int ordinal : kOrdinals) {
        const TTMSStyle style = Style(ordinal);
        for (const Single& single : singles) {
            // The two sentinels are tested in turn, and any other value is a literal expected for
            // every style.
            const TColor expected = single.expected == kBaseText ? GetABaseTMSTextColour(style)
                                    : single.expected == kBaseBackground
                                        ? GetABaseTMSBackgroundColour(style)
                                        : single.expected;
            EXPECT_EQ(single.colour(style), expected) << single.name << ", style " << ordinal;
        }
    }
}

// Compares the four slots of a record by their tct_ index. ordinal is used only in the failure
// message, and the category test passes its category number there instead.
void ExpectColours(const TMyCanvasColourRec& r, TColor text, TColor selected_text,
                   TColor background, TColor selected_background, int ordinal) {
    EXPECT_EQ(r.colours[tct_text], text) << "style " << ordinal;
    EXPECT_EQ(r.colours[tct_selected_text], selected_text) << "style " << ordinal;
    EXPECT_EQ(r.colours[tct_background], background) << "style " << ordinal;
    EXPECT_EQ(r.colours[tct_selected_background], selected_background) << "style " << ordinal;
}

// Standard records put the four base colours in their matching slots, while search records swap
// the pairs. Highlighted text and highlight background fill the text and background slots, and the
// plain text and background fill the selected slots.
TEST(StyleColours, StandardAndSearchRecords) {
    const Ttypeface_Set strikeout{tf_strikeout}, bold{tf_bold}, none{};
    for (int ordinal : kOrdinals) {
        const TTMSStyle style = Style(ordinal);
        const TColor text = GetABaseTMSTextColour(style);
        const TColor high_text = GetABaseTMSHighlightedTextColour(style);
        const TColor back = GetABaseTMSBackgroundColour(style);
        const TColor high_back = GetABaseTMSHighlightBackgroundColour(style);

        ExpectColours(StyleStandardColours(style), text, high_text, back, high_back, ordinal);
        ExpectColours(StyleStandardColoursViewtext(style), text, high_text, back, high_back,
                      ordinal);
        for (const TMyCanvasColourRecAndTypeface& r :
             {StyleStandardColoursAndTypeface(style),
              StyleStandardColoursAndTypefaceViewtext(style)}) {
            ExpectColours(r.colourset, text, high_text, back, high_back, ordinal);
            EXPECT_TRUE(r.default_typeface == strikeout);
            // bits[0] equal to 8 means that only bit 3 of the first byte is set. This pins the
            // set's layout as well as its member.
            EXPECT_EQ(r.default_typeface.bits[0], 8);
            // Standard records use strikeout as their default typeface and no highlight typeface,
            // whereas search records use bold for both.
            EXPECT_TRUE(r.highlight_typeface == none);
        }
        for (const TMyCanvasColourRecAndTypeface& r :
             {SearchStandardColoursAndTypeface(style),
              SearchStandardColoursAndTypefaceViewText(style)}) {
            // For example, style 6 gives text 0x000000, selected text 0x000000, background
            // 0x7BEEFF (its highlight background) and selected background 0xFFF8F0 (its plain
            // background).
            ExpectColours(r.colourset, high_text, text, high_back, back, ordinal);
            EXPECT_TRUE(r.default_typeface == bold);
            EXPECT_TRUE(r.highlight_typeface == bold);
        }
    }
    // one column written out: style 6
    ExpectColours(SearchStandardColoursAndTypeface(tmsStyle6).colourset, 0x000000, 0x000000,
                  0x7BEEFF, 0xFFF8F0, 6);
}

TEST(StyleColours, GlobalStyleStartsAtSeven) {
    // Starting from another style shows that initialization writes GlobalTMSStyle. The global is
    // left at style 7 when the test ends.
    GlobalTMSStyle = tmsStyle2;
    MyTMSStyleBase_initialization();
    EXPECT_EQ(GlobalTMSStyle, tmsStyle7);
    // Also pins the numeric value of the enumerator, so renumbering TTMSStyle fails here.
    EXPECT_EQ(static_cast<int>(GlobalTMSStyle), 7);
}

// ---------------------------------------------------------------------------
// Named colours

class NamedColours : public ::testing::Test {
protected:
    // Rebuilding before each test gives every test a full array even after an earlier test has
    // emptied it through colour_utils_finalization.
    void SetUp() override { colour_utils_initialization(); }
    // Rebuilds again afterwards so that code outside the fixture does not see an emptied array.
    void TearDown() override { colour_utils_initialization(); }
};

// Every colour name that the reading of the user's tag colours looks up, with
// the value of the web colour ("Grey" is spelt "GRAY" before the look-up).
struct NamedCase {
    // canonical is the name WebColourToName returns for value. When it is empty, the name is no
    // web colour, its value reads as 0, and the reverse check is skipped.
    std::u16string name, canonical;
    TColor value;
};
// Mixed-case spellings such as LIGHTBLUE and magenta find the same value as their listed forms.
// Names that share a value map back to one name: Cyan to Aqua and magenta to Fuchsia.
const std::vector<NamedCase> kTagColourNames = {
    {u"Ivory", u"Ivory", 0xF0FFFF},          // "Cream"
    {u"LightBlue", u"LightBlue", 0xE6D8AD},  // "Light Blue"
    {u"LIGHTBLUE", u"LightBlue", 0xE6D8AD},
    {u"SkyBlue", u"SkyBlue", 0xEBCE87},      // "Sky Blue"
    {u"DarkSeaGreen", u"DarkSeaGreen", 0x8FBC8F},  // "Grey-Green"
    {u"Orchid", u"Orchid", 0xD670DA},        // "Light Purple"
    {u"GRAY", u"Gray", 0x808080},            // "Grey"
    {u"DARKGRAY", u"DarkGray", 0xA9A9A9},    // "Dark Grey"
    {u"RED", u"Red", 0x0000FF},
    {u"YELLOW", u"Yellow", 0x00FFFF},
    {u"WHITE", u"White", 0xFFFFFF},
    {u"CREAM", u"", 0},
    {u"Black", u"Black", 0x000000},
    {u"LightGray", u"LightGray", 0xD3D3D3},
    {u"Aqua", u"Aqua", 0xFFFF00},
    {u"Cyan", u"Aqua", 0xFFFF00},
    {u"Fuchsia", u"Fuchsia", 0xFF00FF},
    {u"magenta", u"Fuchsia", 0xFF00FF},
};

TEST_F(NamedColours, WebColoursBothWays) {
    for (const NamedCase& c : kTagColourNames) {
        EXPECT_EQ(NameToWebColour(c.name), c.value) << UTF8Encode(c.name);
        if (!c.canonical.empty()) {
            EXPECT_EQ(WebColourToName(c.value), c.canonical) << UTF8Encode(c.name);
        }
    }
    // "Medium Grey" becomes "MEDIUMGRAY", which is no web colour: it reads as 0.
    EXPECT_EQ(NameToWebColour(u"MEDIUMGRAY"), 0);
    // The British spelling is not found; only "GRAY" resolves.
    EXPECT_EQ(NameToWebColour(u"Grey"), 0);
    // A prefixed name is not recognised either, and it reads as 0 like any other miss.
    EXPECT_EQ(NameToWebColour(u"clWebRed"), 0);
    EXPECT_EQ(NameToWebColour(u""), 0);
    // "Dollar Green" is a value of its own, no web colour
    EXPECT_EQ(WebColourToName(0xC0DCC0), u"Black");
    // Unknown values, kNoColour included, reverse-map to "Black", which is also the name of
    // 0x000000. So a result of "Black" alone does not prove the value was black.
    EXPECT_EQ(WebColourToName(kNoColour), u"Black");
}

// Unlike the web look-up, an unknown name here gives kNoColour rather than 0, and an unknown value
// gives an empty name.
TEST_F(NamedColours, ColourArrayBothWays) {
    for (const NamedCase& c : kTagColourNames) {
        if (c.canonical.empty()) continue;
        // The second name of a shared value is not in the array.
        const bool second = c.name == u"Cyan" || c.name == u"magenta";
        // Only the first name of a shared value is stored. Cyan and magenta therefore miss by
        // name, while their values still map back to Aqua and Fuchsia.
        EXPECT_EQ(ColourOfAMyColourArrayName(c.name, MyColourArray), second ? kNoColour : c.value)
            << UTF8Encode(c.name);
        EXPECT_EQ(NameOfAMyColourArrayColour(c.value, MyColourArray), c.canonical)
            << UTF8Encode(c.name);
    }
    EXPECT_EQ(ColourOfAMyColourArrayName(u"Cyan", MyColourArray), kNoColour);
    // The look-up ignores case, as "yellow_tms" below shows, so "Magenta" still misses because
    // only "Fuchsia" holds that value.
    EXPECT_EQ(ColourOfAMyColourArrayName(u"Magenta", MyColourArray), kNoColour);
    EXPECT_EQ(ColourOfAMyColourArrayName(u"no such colour", MyColourArray), kNoColour);
    EXPECT_FALSE(IsOKBackgroundColour(ColourOfAMyColourArrayName(u"x", MyColourArray)));
    // 0xC0DCC0 is neither a web value nor one of the suite colours, so it has no name in the
    // array.
    EXPECT_EQ(NameOfAMyColourArrayColour(0xC0DCC0, MyColourArray), u"");
    EXPECT_EQ(ColourOfAMyColourArrayName(u"yellow_tms", MyColourArray), 0x7BEEFF);
    // the suite's colours are found by value too
    EXPECT_EQ(NameOfAMyColourArrayColour(0xFDEADA, MyColourArray), u"LightBlue_TMS");
}

// Expects 138 web colours, each value once and running from AliceBlue to YellowGreen, followed by
// six suite colours at indices 138 to 143 in a fixed order.
TEST_F(NamedColours, ColourArrayHoldsEachWebValueOnceThenTheSuiteColours) {
    ASSERT_EQ(MyColourArray.size(), 138u + 6u);
    std::set<TColor> web_values;
    for (size_t i = 0; i < 138; ++i) {
        // insert(...).second is false for a repeated value, so a second name for an existing value
        // fails here with its index.
        EXPECT_TRUE(web_values.insert(MyColourArray[i].Value).second) << i;
        // Each of the first 138 names must also resolve through the web table to the value stored
        // beside it.
        EXPECT_EQ(NameToWebColour(MyColourArray[i].Name), MyColourArray[i].Value);
    }
    EXPECT_EQ(MyColourArray.front().Name, u"AliceBlue");
    EXPECT_EQ(MyColourArray[137].Name, u"YellowGreen");
    const std::vector<TColorArrayItem> own = {
        {0xE4F0F2, u"VLightOlive_TMS"}, {0x7BEEFF, u"Yellow_TMS"},
        {0x8CC0B1, u"LightOlive"},      {0xFDEADA, u"LightBlue_TMS"},
        {0xFADAC4, u"BlueX_TMS"},       {0xFDF0D7, u"LightSkyBlue_TMS"},
    };
    for (size_t i = 0; i < own.size(); ++i) {
        EXPECT_EQ(MyColourArray[138 + i].Value, own[i].Value) << i;
        EXPECT_EQ(MyColourArray[138 + i].Name, own[i].Name) << i;
    }
    // building again starts from empty; shut-down empties it
    colour_utils_initialization();
    // SetUp has already built the array once, so 144 entries rather than 288 shows that the second
    // build did not append.
    EXPECT_EQ(MyColourArray.size(), 144u);
    colour_utils_finalization();
    EXPECT_TRUE(MyColourArray.empty());
    // Once the array is empty, every name misses, which is why TearDown rebuilds it.
    EXPECT_EQ(ColourOfAMyColourArrayName(u"Red", MyColourArray), kNoColour);
}

// ---------------------------------------------------------------------------
// Colour arithmetic

TEST(ColourArithmetic, BackgroundsContrastAndMixing) {
    // 0 is rejected as a background even though it is black.
    EXPECT_FALSE(IsOKBackgroundColour(0));
    EXPECT_FALSE(IsOKBackgroundColour(kNoColour));
    EXPECT_TRUE(IsOKBackgroundColour(0xFFFFFF));
    EXPECT_TRUE(IsOKBackgroundColour(face));

    struct Contrast {
        TColor background, text;
    };
    // Black text starts somewhere between 0x7F7F7F and 0x808080. Pure green and yellow get black
    // text while pure red and blue get white, so the channels are not weighted equally.
    for (const Contrast& c : std::vector<Contrast>{
             {0x000000, 0xFFFFFF}, {face, 0xFFFFFF},   {0xFFFFFF, 0x000000},
             {0x808080, 0x000000}, {0x7F7F7F, 0xFFFFFF}, {0x0000FF, 0xFFFFFF},  // red
             {0x00FF00, 0x000000},  // green
             {0xFF0000, 0xFFFFFF},  // blue
             {0x00FFFF, 0x000000},  // yellow
             {kNoColour, 0x000000}})
        EXPECT_EQ(GetContrastingTextColour(c.background), c.text) << std::hex << c.background;

    struct Mix {
        TColor a, b;
        uint8_t weight;
        TColor mixed;
    };
    // weight applies to the first colour. Every row fits (a*w + b*(255-w)) div 256 per channel.
    // For example, 0xFF with weight 128 gives 127, or 0x7F, and mixing 0x30 with itself at 255
    // gives 0x2F, so full weight still loses one step.
    for (const Mix& m : std::vector<Mix>{
             {0xFFFFFF, 0x000000, 255, 0xFEFEFE},
             {0xFFFFFF, 0x000000, 0, 0x000000},
             {0x000000, 0xFFFFFF, 0, 0xFEFEFE},
             {0xFFFFFF, 0x000000, 128, 0x7F7F7F},
             {0x0000FF, 0xFF0000, 128, 0x7E007F},
             {0x102030, 0x102030, 255, 0x0F1F2F}})
        EXPECT_EQ(MixColors(m.a, m.b, m.weight), m.mixed) << int{m.weight};
}

// ---------------------------------------------------------------------------
// Search categories

TEST(CategoryColours, FiveSetsInTurn) {
    // Numbers 0 to 4 give five records, and 5 and 13 repeat records 0 and 3, a cycle of 5. In rows
    // 0, 1, 3 and 4, text equals selected background and selected text equals background. Row 2
    // instead gives both text slots white and both backgrounds 0x800080.
    struct Row {
        int32_t n;
        TColor text, selected_text, background, selected_background, text_colour;
    };
    // Negative rows match record 4 unless the number is a multiple of 5, in which case they match
    // record 0. INT32_MIN falls with -1 and -3. TextColourFromNumber gives 0x000000 for every
    // negative number listed, even where the record is that of 4.
    const std::vector<Row> rows = {
        {0, 0xFFFFFF, 0x006400, 0x006400, 0xFFFFFF, 0x000000},
        {1, 0xF0FBFF, 0x8B0000, 0x8B0000, 0xF0FBFF, 0xFF0000},
        {2, 0xFFFFFF, 0xFFFFFF, 0x800080, 0x800080, 0x006400},
        {3, 0xF0FBFF, 0x000080, 0x000080, 0xF0FBFF, 0x8B0000},
        {4, 0xFFFFFF, 0x800000, 0x800000, 0xFFFFFF, 0xD30094},
        {5, 0xFFFFFF, 0x006400, 0x006400, 0xFFFFFF, 0x000000},
        {13, 0xF0FBFF, 0x000080, 0x000080, 0xF0FBFF, 0x8B0000},
        {-1, 0xFFFFFF, 0x800000, 0x800000, 0xFFFFFF, 0x000000},
        {-3, 0xFFFFFF, 0x800000, 0x800000, 0xFFFFFF, 0x000000},
        {-5, 0xFFFFFF, 0x006400, 0x006400, 0xFFFFFF, 0x000000},
        {INT32_MIN, 0xFFFFFF, 0x800000, 0x800000, 0xFFFFFF, 0x000000},
    };
    for (const Row& r : rows) {
        ExpectColours(SearchFoundColoursFromNumber(r.n), r.text, r.selected_text, r.background,
                      r.selected_background, r.n);
        const TMyCanvasColourRecAndTypeface both = SearchFoundColoursAndFontStyleFromNumber(r.n);
        ExpectColours(both.colourset, r.text, r.selected_text, r.background,
                      r.selected_background, r.n);
        // Every number listed gets bold for both typefaces.
        EXPECT_TRUE(both.default_typeface == Ttypeface_Set{tf_bold});
        EXPECT_TRUE(both.highlight_typeface == Ttypeface_Set{tf_bold});
        EXPECT_EQ(TextColourFromNumber(r.n), r.text_colour) << r.n;
    }
}

}  // namespace
