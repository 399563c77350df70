/*
 * Builds the column-heading tables of the result lists and the heading texts behind them.
 * kCatalogue gives each named heading number a heading and a hint, taken either from the runtime
 * message tables or from wording written here. Numbers past the named ones stand for word-length
 * columns of 1 to 50 letters. Each table starts as a layout array of heading number, column kind,
 * decimals and width, which MakeHeading turns into TGrid_head32 records, taking alignment,
 * editability, case, percent and default width from kKindTraits. StandardHeadingTable and
 * OfficialStandardNOfHeaders map a list type to its table and its column count.
 */
#include "suite/runtimepack2/Base_headingsu.h"

#include <iterator>
#include <string_view>

#include "platform/vcl/WebColors.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"

namespace cv {

namespace {

namespace R1 = GeneralRuntime1Const;
namespace R2 = GeneralRuntime2Const;

// A text of the catalogue: a message of the table, or our own wording where
// the table has none (own not empty).
struct TText {
    // Read only when own is empty; T entries carry {0, 0} here and never reach rec.str().
    TResStringRec rec{0, 0};
    std::u16string_view own;

    // Own wording wins: hn_Percent's heading is "%" whatever rec holds, while hn_Word's heading
    // comes from R2::CVWord.
    std::u16string Str() const { return own.empty() ? rec.str() : std::u16string(own); }
};

// M takes the text from a message record, and T supplies fixed wording.
constexpr TText M(TResStringRec r) { return {r, {}}; }
constexpr TText T(std::u16string_view s) { return {{0, 0}, s}; }

// The heading and the hint can each come from either source independently, for example hn_Freq
// takes both from messages and hn_Percent neither.
struct TCatalogueEntry {
    THeadingNumber number;
    TText heading;
    TText hint;
};

// Heading and hint of every named heading number, in number order.
constexpr TCatalogueEntry kCatalogue[] = {
    {hn_N, M(R1::CVN), T(u"row number")},
    {hn_Word, M(R2::CVWord), T(u"the word")},
    {hn_Freq, M(R2::CVFreq), M(R2::CVFrequency)},
    {hn_Percent, T(u"%"), T(u"frequency as a percentage of the running words")},
    {hn_Texts, M(R2::CVTexts), T(u"number of texts the word is found in")},
    {hn_TextsPercent, T(u"%"), T(u"texts as a percentage of all the texts")},
    {hn_Dispersion, M(R2::CVDispersion), M(R2::CVDispersionDetails)},
    {hn_Lemmas, M(R2::CVLemmas), T(u"frequency including the joined forms")},
    {hn_Set, M(R1::CVSet), T(u"set (category) of the row")},
    {hn_KeyWord, T(u"key word"), M(R1::CVKeywords)},
    {hn_RCFreq, T(u"RC. freq."), M(R2::CVFrequencyInReferenceCorpus)},
    {hn_RCPercent, T(u"%"), T(u"reference corpus frequency as a percentage of its running words")},
    {hn_BIC, M(R1::CVBIC_Score), T(u"Bayesian information criterion score")},
    {hn_Keyness, M(R2::CVKeyness), M(R1::CVLogLikelihood)},
    {hn_LogRatio, M(R1::CVLogRatio), T(u"binary log of the ratio of relative frequencies")},
    {hn_PValue, T(u"p"), T(u"p value of the keyness")},
    {hn_OverallFreq, M(R2::CVOverallFreq), T(u"frequency in all the texts")},
    {hn_AssociatesCount, M(R2::CVAssociates), T(u"number of associates")},
    {hn_AssociatesText, T(u"associated with"), M(R2::CVAssociates)},
    {hn_Text1, T(u"text 1"), T(u"first text of the pair")},
    {hn_Text1Words, M(R2::CVWords), T(u"word types in the first text")},
    {hn_Text2, T(u"text 2"), T(u"second text of the pair")},
    {hn_Text2Words, M(R2::CVWords), T(u"word types in the second text")},
    {hn_SharedTypes, T(u"shared"), T(u"word types found in both texts")},
    {hn_Relation, M(R2::CVRelation), T(u"relation between the two texts")},
    {hn_Total, M(R1::CVTotal), T(u"total frequency")},
    {hn_With, M(R2::CVWith), M(R2::CVSearchWord)},
    {hn_Dice, M(R1::CVDice), M(R1::CVDiceCoefficient)},
    {hn_MI, T(u"MI"), M(R1::CVMutualInformation)},
    {hn_MI3, M(R1::CVMI), T(u"mutual information, joint frequency cubed")},
    {hn_Z, M(R1::CVZScore), T(u"Z score")},
    {hn_LogLikelihood, M(R1::CVLogLikelihood), T(u"log likelihood")},
    {hn_TScore, M(R1::CVTScore), T(u"T score")},
    {hn_TotalLeft, T(u"Total left"), T(u"frequency to the left of the search word")},
    {hn_TotalRight, T(u"Total right"), T(u"frequency to the right of the search word")},
    {hn_DadezidanceLine, T(u"Dadezidance"), M(R1::CVWholeConcLine)},
    {hn_TagContext, M(R2::CVTagContext), T(u"tags near the search word")},
    {hn_WordNumber, M(R1::CVWordNumber), T(u"number of the search word in its text")},
    {hn_SentenceNumber, M(R1::CVSentenceNumber), T(u"number of the sentence in its text")},
    {hn_SentencePosition, M(R1::CVSentencePosition), T(u"position of the search word in its sentence")},
    {hn_ParagraphNumber, M(R1::CVParagraphNumber), T(u"number of the paragraph in its text")},
    {hn_ParagraphPosition, M(R1::CVParagraphPosition), T(u"position of the search word in its paragraph")},
    {hn_HeadingNumber, M(R1::CVHeadingNumber), T(u"number of the heading in its text")},
    {hn_HeadingPosition, M(R1::CVHeadingPosition), T(u"position of the search word in its heading")},
    {hn_SectionNumber, M(R1::CVSectionNumber), T(u"number of the section in its text")},
    {hn_SectionPosition, M(R1::CVSectionPosition), T(u"position of the search word in its section")},
    {hn_SourceText, M(R1::CVFilename), M(R1::CVSourceText)},
    {hn_TextDate, M(R1::CVDate), T(u"date of the text")},
    {hn_FilePercent, M(R1::CVFilePercent), T(u"position in the text as a percentage")},
    {hn_Links, M(R2::CVLinks), T(u"link occurrences")},
    {hn_Hits, M(R2::CVHits), T(u"number of hits")},
    {hn_Plot, T(u"Plot"), M(R1::CVPLotData)},
    {hn_File, M(R1::CVFilename), T(u"text file")},
    {hn_Words, M(R2::CVWords), T(u"running words")},
    {hn_Per1000, T(u"per 1,000"), T(u"hits per 1,000 words")},
    {hn_Cluster, T(u"Cluster"), T(u"the cluster")},
    {hn_ClusterLength, T(u"Length"), M(R2::CVClusterSize)},
    {hn_RelatedClusters, T(u"Related"), T(u"related clusters")},
    {hn_L5, M(R1::CVL5), T(u"fifth word to the left")},
    {hn_L4, M(R1::CVL4), T(u"fourth word to the left")},
    {hn_L3, M(R1::CVL3), T(u"third word to the left")},
    {hn_L2, M(R1::CVL2), T(u"second word to the left")},
    {hn_L1, M(R1::CVL1), T(u"first word to the left")},
    {hn_Centre, M(R1::CVCentre), T(u"the search word")},
    {hn_R1, M(R1::CVR1), T(u"first word to the right")},
    {hn_R2, M(R1::CVR2), T(u"second word to the right")},
    {hn_R3, M(R1::CVR3), T(u"third word to the right")},
    {hn_R4, M(R1::CVR4), T(u"fourth word to the right")},
    {hn_R5, M(R1::CVR5), T(u"fifth word to the right")},
    {hn_Strength, T(u"Strength"), T(u"association strength")},
    {hn_SharedTexts, M(R2::CVTexts), T(u"texts shared with the key word")},
    {hn_SharedTextsPercent, T(u"%"), T(u"shared texts as a percentage of the key word's texts")},
    {hn_Partners, T(u"Partners"), T(u"number of linked words")},
    {hn_PartnerWords, M(R2::CVLinks), T(u"the linked words")},
    {hn_StatsFile, T(u"text file"), M(R1::CVFilename)},
    {hn_FileSize, M(R2::CVFileSize), T(u"size of the text file in bytes")},
    {hn_TokensInText, M(R2::CVTokensRunningWord), T(u"running words in the text")},
    {hn_TokensUsed, M(R2::CVTokensUsedForWord), T(u"running words counted in the word list")},
    {hn_SumOfEntries, T(u"sum of entries"), T(u"sum of the word list's frequencies")},
    {hn_Types, T(u"types (distinct words)"), T(u"number of different words")},
    {hn_TTR, M(R2::CVTypeTokenRatio), T(u"types as a percentage of tokens")},
    {hn_STTR, M(R2::CVStandardisedTypeTo), T(u"mean type/token ratio over equal stretches")},
    {hn_STTRStdDev, M(R2::CVStandardisedTypeTo1), T(u"standard deviation of the stretch ratios")},
    {hn_STTRBasis, M(R2::CVStandardisedTypeTo2), T(u"running words in each stretch")},
    {hn_WordLengthMean, M(R2::CVMeanWordLengthIn), T(u"mean word length in characters")},
    {hn_WordLengthStdDev, M(R2::CVWordLengthStdDev), T(u"standard deviation of word length")},
    {hn_Sentences, M(R2::CVSentences), T(u"number of sentences")},
    {hn_SentenceMean, T(u"mean (in words)"), T(u"mean sentence length in words")},
    {hn_SentenceStdDev, M(R2::CVStdDev), T(u"standard deviation of sentence length")},
    {hn_Paragraphs, M(R2::CVParagraphs), T(u"number of paragraphs")},
    {hn_ParagraphMean, T(u"mean (in words)"), T(u"mean paragraph length in words")},
    {hn_ParagraphStdDev, M(R2::CVStdDev), T(u"standard deviation of paragraph length")},
    {hn_Headings, M(R2::CVHeadings), T(u"number of headings")},
    {hn_HeadingMean, T(u"mean (in words)"), T(u"mean heading length in words")},
    {hn_HeadingStdDev, M(R2::CVStdDev), T(u"standard deviation of heading length")},
    {hn_Sections, M(R2::CVSections), T(u"number of sections")},
    {hn_SectionMean, T(u"mean (in words)"), T(u"mean section length in words")},
    {hn_SectionStdDev, M(R2::CVStdDev), T(u"standard deviation of section length")},
    {hn_NumbersRemoved, M(R2::CVNumbersRemoved), T(u"numbers left out of the word list")},
    {hn_StopTokensRemoved, T(u"stoplist tokens removed"), T(u"running words removed by the stop list")},
    {hn_StopTypesRemoved, T(u"stoplist types removed"), T(u"word types removed by the stop list")},
    {hn_SearchWord, M(R2::CVSearchWord), T(u"the search word")},
    {hn_AlignedText, T(u"aligned text"), T(u"the matching sentence of the aligned text")},
    {hn_Text, M(R1::CVText), T(u"the sentence")},
    {hn_Chargram, T(u"chargram"), T(u"the character sequence")},
    {hn_Gap, T(u"Gap"), T(u"commonest distance between the two words")},
    {hn_Joint, T(u"Joint"), T(u"frequency of the two words together")},
};
// There is exactly one entry per named number, so a new named number needs its own entry at its
// place in the list.
static_assert(std::size(kCatalogue) == hn_LastNamed);

// Checks that entry i holds number i + 1, which makes kCatalogue[number - 1] in CatalogueText the
// right entry. Since the first entry is hn_N, it also proves that hn_N is 1.
constexpr bool CatalogueInNumberOrder() {
    for (size_t i = 0; i < std::size(kCatalogue); ++i) {
        if (kCatalogue[i].number != static_cast<int32_t>(i) + 1) return false;
    }
    return true;
}
static_assert(CatalogueInNumberOrder());
// Keeps every heading number below the hint offset, so WideHStringFromN can tell a heading request
// from a hint request.
static_assert(hn_Letters50 < kHintNumberOffset);

std::u16string LettersText(int32_t letters, bool hint) {
    std::u16string n;
    // Prepends v % 10 at each step: 12 gives "2", then "12". A value of zero or less gives no
    // digits, but callers only pass 1 to 50.
    for (int32_t v = letters; v > 0; v /= 10) n.insert(n.begin(), static_cast<char16_t>(u'0' + v % 10));
    // For 12, the heading is "12-letter words" and the hint is "number of words of 12 letters".
    return hint ? u"number of words of " + n + u" letters" : n + u"-letter words";
}

std::u16string CatalogueText(int32_t number, bool hint) {
    // Three ranges are served: named numbers from the catalogue, hn_Letters1 to hn_Letters50 by
    // formula, and every other number as empty text.
    if (number >= hn_N && number <= hn_LastNamed) {
        const TCatalogueEntry& e = kCatalogue[number - 1];
        return hint ? e.hint.Str() : e.heading.Str();
    }
    if (number >= hn_Letters1 && number <= hn_Letters50)
        return LettersText(number - hn_Letters1 + 1, hint);
    return {};
}

// ---- column kinds ----

enum TColumnKind : uint8_t {
    // The values index kKindTraits rows, so a new kind needs a row added at the same position.
    ck_row_number,  // N: the row number
    ck_word,        // the row's word (editable, case may be changed)
    ck_text,        // other text
    ck_count,       // whole numbers
    ck_edit_count,  // whole numbers the user may edit
    ck_percent,     // percentages
    ck_real,        // numbers with decimals
    ck_set,         // the set (category) column
    ck_plot,        // a plot drawn in the cell
    ck_line,        // a dadezidance line
};

// One column of a table before it is expanded into a full heading record.
struct TColumnLayout {
    THeadingNumber number;
    TColumnKind kind;
    // Ignored for ck_percent, whose columns always get 2 decimals.
    uint8_t decimals = 0;   // ck_real
    int16_t width = 0;      // 0: the kind's width
};

// The set column's help context: marks a set column.
constexpr int32_t kSetColumnHelpContext = 1950;

// What each kind of column sets in its heading.
struct TKindTraits {
    TCVAlignment alignment;
    bool numerical;
    bool editable;
    bool word;      // case may be changed; shown upper-case
    bool percent;   // percent_data, 2 decimals
    // Non-zero only for ck_set, which is what marks a set column.
    int32_t help_context;
    // Used when the layout gives width 0.
    int16_t width;
};

// The rows follow TColumnKind order, since MakeHeading indexes this array by layout.kind.
constexpr TKindTraits kKindTraits[] = {
    // alignment        numerical editable word  percent help                   width
    {right_aligned,     true,     false,   false, false, 0,                     40},   // ck_row_number
    {default_aligned,   false,    true,    true,  false, 0,                     150},  // ck_word
    {default_aligned,   false,    false,   false, false, 0,                     150},  // ck_text
    {right_aligned,     true,     false,   false, false, 0,                     64},   // ck_count
    {right_aligned,     true,     true,    false, false, 0,                     64},   // ck_edit_count
    {decimal_aligned,   true,     false,   false, true,  0,                     64},   // ck_percent
    {decimal_aligned,   true,     false,   false, false, 0,                     72},   // ck_real
    {centre_aligned,    false,    true,    false, false, kSetColumnHelpContext, 48},   // ck_set
    {plotting_aligned,  false,    false,   false, false, 0,                     250},  // ck_plot
    {conc_aligned,      false,    false,   false, false, 0,                     400},  // ck_line
};
// Fails to compile if a kind is added without its row.
static_assert(std::size(kKindTraits) == ck_line + 1);

// Everything not taken from the kind's traits or the layout is fixed here: the heading is visible,
// and every colour is clNone.
TGrid_head32 MakeHeading(const TColumnLayout& layout, int16_t column) {
    const TKindTraits& k = kKindTraits[layout.kind];
    TGrid_head32 h;
    h.heading_visible = true;
    h.original_column = column;
    h.localization_number = layout.number;
    h.vestigial_TextColour = clNone;
    h.user_specified_background = clNone;
    h.show_as_percent_colour = clNone;
    h.special_colour = clNone;
    h.alignment = k.alignment;
    h.numerical = k.numerical;
    // Editable kinds get tanto_faz and all others nao_pode.
    h.editable = k.editable ? tanto_faz : nao_pode;
    h.allow_case_change = k.word;
    // Word columns are shown upper-case and allow case change; other columns are shown as they
    // come.
    h.output_case = k.word ? upper_case_output : as_it_comes_output;
    h.percent_data = k.percent;
    // A ck_percent column gets 2 whatever the layout says; {hn_Dispersion, ck_real, 3} gets 3, and
    // layouts without decimals get 0.
    h.decimals = k.percent ? 2 : layout.decimals;
    // Starts equal to decimals, so no earlier setting is recorded.
    h.previous_decimals = h.decimals;
    h.HelpContext = k.help_context;
    // {hn_AssociatesText, ck_text, 0, 300} gets width 300, while {hn_Texts, ck_count} falls back
    // to the kind's 64.
    h.pixel_width96 = layout.width > 0 ? layout.width : k.width;
    // Both texts are resolved when the table is built, through CatalogueText.
    h.heading = CatalogueText(layout.number, false);
    h.hint = CatalogueText(layout.number, true);
    return h;
}

// N is deduced from the layout array, and each heading's original_column is its position in that
// array.
template <size_t N>
std::array<TGrid_head32, N> MakeTable(const TColumnLayout (&specs)[N]) {
    std::array<TGrid_head32, N> table;
    for (size_t i = 0; i < N; ++i) table[i] = MakeHeading(specs[i], static_cast<int16_t>(i));
    return table;
}

// ---- the column layouts of each table ----

constexpr TColumnLayout kWordList[] = {
    {hn_N, ck_row_number},      {hn_Word, ck_word},
    {hn_Freq, ck_edit_count},   {hn_Percent, ck_percent},
    {hn_Texts, ck_edit_count},  {hn_TextsPercent, ck_percent},
    {hn_Dispersion, ck_real, 2}, {hn_Lemmas, ck_count},
    {hn_Set, ck_set},
};

// hn_PValue has 6 decimals while the other scores have 2.
constexpr TColumnLayout kKeyWordList[] = {
    {hn_N, ck_row_number},      {hn_KeyWord, ck_word},      {hn_Freq, ck_count},
    {hn_Percent, ck_percent},   {hn_Texts, ck_count},       {hn_RCFreq, ck_count},
    {hn_RCPercent, ck_percent}, {hn_BIC, ck_real, 2},       {hn_Keyness, ck_real, 2},
    {hn_LogRatio, ck_real, 2},  {hn_PValue, ck_real, 6},    {hn_Lemmas, ck_count},
    {hn_Set, ck_set},
};

// The associates text is the one wide column at 300; the others take their kind's width.
constexpr TColumnLayout kKeyWordsDatabase[] = {
    {hn_N, ck_row_number},       {hn_KeyWord, ck_word},
    {hn_Texts, ck_count},        {hn_TextsPercent, ck_percent},
    {hn_OverallFreq, ck_count},  {hn_AssociatesCount, ck_count},
    {hn_AssociatesText, ck_text, 0, 300}, {hn_Set, ck_set},
};

// Both text-name columns are widened to 200, and the relation value has 3 decimals.
constexpr TColumnLayout kDetailedConsistencyRelations[] = {
    {hn_N, ck_row_number},       {hn_Text1, ck_text, 0, 200}, {hn_Text1Words, ck_count},
    {hn_Text2, ck_text, 0, 200}, {hn_Text2Words, ck_count},   {hn_SharedTypes, ck_count},
    {hn_Relation, ck_real, 3},   {hn_Set, ck_set},
};

constexpr TColumnLayout kDetailedConsistency[] = {
    {hn_N, ck_row_number}, {hn_Word, ck_word},    {hn_Total, ck_count},
    {hn_Texts, ck_count},  {hn_Lemmas, ck_count}, {hn_Set, ck_set},
};

// Columns 3 to 9 follow the association measures' order (Dice, MI, MI3, Z,
// log likelihood, T score, log ratio).
constexpr TColumnLayout kCollocateList[] = {
    {hn_N, ck_row_number},          {hn_Word, ck_word},        {hn_With, ck_text, 0, 100},
    {hn_Dice, ck_real, 3},          {hn_MI, ck_real, 3},       {hn_MI3, ck_real, 3},
    {hn_Z, ck_real, 3},             {hn_LogLikelihood, ck_real, 3}, {hn_TScore, ck_real, 3},
    {hn_LogRatio, ck_real, 3},      {hn_Set, ck_set},          {hn_Texts, ck_count},
    {hn_Total, ck_count},           {hn_TotalLeft, ck_count},  {hn_TotalRight, ck_count},
};

// The dadezidance line itself is ck_line, taking the kind's width of 400 with conc_aligned cells.
// hn_FilePercent is a ck_real with 1 decimal, not a ck_percent, so it keeps 1 decimal.
constexpr TColumnLayout kDadezidanceList[] = {
    {hn_N, ck_row_number},          {hn_DadezidanceLine, ck_line},
    {hn_Set, ck_set},               {hn_TagContext, ck_text, 0, 100},
    {hn_WordNumber, ck_count},      {hn_SentenceNumber, ck_count},
    {hn_SentencePosition, ck_count}, {hn_ParagraphNumber, ck_count},
    {hn_ParagraphPosition, ck_count}, {hn_HeadingNumber, ck_count},
    {hn_HeadingPosition, ck_count}, {hn_SectionNumber, ck_count},
    {hn_SectionPosition, ck_count}, {hn_SourceText, ck_text, 0, 200},
    {hn_TextDate, ck_text, 0, 80},  {hn_FilePercent, ck_real, 1},
};

// The plot column comes last, with the kind's width of 250.
constexpr TColumnLayout kKeyWordsPlotList[] = {
    {hn_N, ck_row_number},       {hn_KeyWord, ck_word},  {hn_Dispersion, ck_real, 3},
    {hn_Keyness, ck_real, 2},    {hn_Links, ck_count},   {hn_Hits, ck_count},
    {hn_Plot, ck_plot},
};

constexpr TColumnLayout kDadezidancePlotList[] = {
    {hn_N, ck_row_number},       {hn_File, ck_text, 0, 200}, {hn_Words, ck_count},
    {hn_Hits, ck_count},         {hn_Per1000, ck_real, 2},   {hn_Dispersion, ck_real, 3},
    {hn_Plot, ck_plot},
};

// The cluster is a ck_word column, so its case may be changed like a word's, and it is 200 wide.
constexpr TColumnLayout kDadezidanceClusterList[] = {
    {hn_N, ck_row_number}, {hn_Cluster, ck_word, 0, 200},   {hn_Freq, ck_count},
    {hn_Set, ck_set},      {hn_ClusterLength, ck_count},    {hn_RelatedClusters, ck_text, 0, 200},
};

// Twelve text columns, each 90 wide: the row number, five words to the left, the centre, and five
// to the right.
constexpr TColumnLayout kDadezidancePatternList[] = {
    {hn_N, ck_row_number}, {hn_L5, ck_text, 0, 90}, {hn_L4, ck_text, 0, 90},
    {hn_L3, ck_text, 0, 90}, {hn_L2, ck_text, 0, 90}, {hn_L1, ck_text, 0, 90},
    {hn_Centre, ck_text, 0, 90}, {hn_R1, ck_text, 0, 90}, {hn_R2, ck_text, 0, 90},
    {hn_R3, ck_text, 0, 90}, {hn_R4, ck_text, 0, 90}, {hn_R5, ck_text, 0, 90},
};

// Shared texts and their percentage follow the strength score.
constexpr TColumnLayout kAssociateList[] = {
    {hn_N, ck_row_number},        {hn_Word, ck_word},
    {hn_Strength, ck_real, 3},    {hn_SharedTexts, ck_count},
    {hn_SharedTextsPercent, ck_percent}, {hn_Set, ck_set},
};

constexpr TColumnLayout kFilenameList[] = {
    {hn_N, ck_row_number}, {hn_File, ck_text, 0, 400},
};

constexpr TColumnLayout kLinkList[] = {
    {hn_N, ck_row_number},    {hn_Word, ck_word}, {hn_Partners, ck_count},
    {hn_Hits, ck_count},      {hn_PartnerWords, ck_text, 0, 300},
};

// 28 named columns; MakeStatisticsTable appends the 50 word-length columns after them.
constexpr TColumnLayout kStatisticsNamed[] = {
    {hn_N, ck_row_number},            {hn_StatsFile, ck_text, 0, 200},
    {hn_FileSize, ck_count},          {hn_TokensInText, ck_count},
    {hn_TokensUsed, ck_count},        {hn_SumOfEntries, ck_count},
    {hn_Types, ck_count},             {hn_TTR, ck_real, 2},
    {hn_STTR, ck_real, 2},            {hn_STTRStdDev, ck_real, 2},
    {hn_STTRBasis, ck_count},         {hn_WordLengthMean, ck_real, 2},
    {hn_WordLengthStdDev, ck_real, 2}, {hn_Sentences, ck_count},
    {hn_SentenceMean, ck_real, 2},    {hn_SentenceStdDev, ck_real, 2},
    {hn_Paragraphs, ck_count},        {hn_ParagraphMean, ck_real, 2},
    {hn_ParagraphStdDev, ck_real, 2}, {hn_Headings, ck_count},
    {hn_HeadingMean, ck_real, 2},     {hn_HeadingStdDev, ck_real, 2},
    {hn_Sections, ck_count},          {hn_SectionMean, ck_real, 2},
    {hn_SectionStdDev, ck_real, 2},   {hn_NumbersRemoved, ck_count},
    {hn_StopTokensRemoved, ck_count}, {hn_StopTypesRemoved, ck_count},
};

// The named columns, then one column per word length of 1 to 50 letters.
std::array<TGrid_head32, 78> MakeStatisticsTable() {
    constexpr size_t named = std::size(kStatisticsNamed);
    // 28 named plus 50 letter columns make 78.
    static_assert(named + 50 == 78);
    std::array<TGrid_head32, 78> table;
    for (size_t i = 0; i < named; ++i)
        table[i] = MakeHeading(kStatisticsNamed[i], static_cast<int16_t>(i));
    for (int32_t k = 0; k < 50; ++k) {
        // k = 0 gives hn_Letters1, the "1-letter words" column at position 28; k = 49 gives the
        // 50-letter column at 77.
        const TColumnLayout layout{static_cast<THeadingNumber>(hn_Letters1 + k), ck_count};
        table[named + k] = MakeHeading(layout, static_cast<int16_t>(named + k));
    }
    return table;
}

// Same shape as the dadezidance plot list, with the search word in the second column instead of
// the file.
constexpr TColumnLayout kTimelineList[] = {
    {hn_N, ck_row_number},       {hn_SearchWord, ck_word},   {hn_Words, ck_count},
    {hn_Hits, ck_count},         {hn_Per1000, ck_real, 2},   {hn_Dispersion, ck_real, 3},
    {hn_Plot, ck_plot},
};

constexpr TColumnLayout kAlignerList[] = {
    {hn_N, ck_row_number}, {hn_Text, ck_text, 0, 400}, {hn_AlignedText, ck_text, 0, 400},
};

// Serves lt_aligner_plaintext_list: just the row number and a 600-wide text column.
constexpr TColumnLayout kTextList[] = {
    {hn_N, ck_row_number}, {hn_Text, ck_text, 0, 600},
};

// The cluster column is 250 wide here, against 200 in the dadezidance cluster list.
constexpr TColumnLayout kKeyWordsClusterList[] = {
    {hn_N, ck_row_number}, {hn_Cluster, ck_word, 0, 250}, {hn_Freq, ck_count},
};

// Columns 8 to 14 follow the stored association values of a relationship.
constexpr TColumnLayout kRelationshipsList[] = {
    {hn_N, ck_row_number},        {hn_Word, ck_word},         {hn_Freq, ck_count},
    {hn_With, ck_word},           {hn_Freq, ck_count},        {hn_Texts, ck_count},
    {hn_Gap, ck_count},           {hn_Joint, ck_count},       {hn_MI, ck_real, 3},
    {hn_Z, ck_real, 3},           {hn_MI3, ck_real, 3},       {hn_LogLikelihood, ck_real, 3},
    {hn_TScore, ck_real, 3},      {hn_Dice, ck_real, 3},      {hn_LogRatio, ck_real, 3},
    {hn_Set, ck_set},
};

// Matches kWordList except for the second column, which is a chargram.
constexpr TColumnLayout kChargramList[] = {
    {hn_N, ck_row_number},      {hn_Chargram, ck_word},
    {hn_Freq, ck_count},        {hn_Percent, ck_percent},
    {hn_Texts, ck_count},       {hn_TextsPercent, ck_percent},
    {hn_Dispersion, ck_real, 2}, {hn_Lemmas, ck_count},
    {hn_Set, ck_set},
};

}  // namespace

std::u16string WideHStringFromN(int32_t n) {
    // For example, kHintNumberOffset + hn_Word gives the hint "the word", while hn_Word alone
    // gives the heading. A number with no text gives an empty string.
    if (n >= kHintNumberOffset) return CatalogueText(n - kHintNumberOffset, true);
    return CatalogueText(n, false);
}

// Each declared size must equal its layout's length; a mismatch fails to compile, because
// MakeTable returns std::array of the deduced N.
const std::array<TGrid_head32, 9> CVBH_WORD_LIST = MakeTable(kWordList);
const std::array<TGrid_head32, 13> CVBH_KEY_WORD_LIST = MakeTable(kKeyWordList);
const std::array<TGrid_head32, 8> CVBH_KEYWORDS_DATABASE = MakeTable(kKeyWordsDatabase);
const std::array<TGrid_head32, 8> CVBH_DETAILED_CONSISTENCY_RELATIONS_LIST =
    MakeTable(kDetailedConsistencyRelations);
const std::array<TGrid_head32, 6> CVBH_DETAILED_CONSISTENCY_LIST = MakeTable(kDetailedConsistency);
const std::array<TGrid_head32, 15> CVBH_COLLOCATE_LIST = MakeTable(kCollocateList);
const std::array<TGrid_head32, 16> CVBH_DADEZIDANCE_LIST = MakeTable(kDadezidanceList);
const std::array<TGrid_head32, 7> CVBH_KEYWORDS_PLOT_LIST = MakeTable(kKeyWordsPlotList);
const std::array<TGrid_head32, 7> CVBH_DADEZIDANCE_PLOT_LIST = MakeTable(kDadezidancePlotList);
const std::array<TGrid_head32, 6> CVBH_DADEZIDANCE_CLUSTER_LIST = MakeTable(kDadezidanceClusterList);
const std::array<TGrid_head32, 12> CVBH_DADEZIDANCE_PATTERN_LIST = MakeTable(kDadezidancePatternList);
const std::array<TGrid_head32, 6> CVBH_ASSOCIATE_LIST = MakeTable(kAssociateList);
const std::array<TGrid_head32, 2> CVBH_FILENAME_LIST = MakeTable(kFilenameList);
const std::array<TGrid_head32, 5> CVBH_LINK_LIST = MakeTable(kLinkList);
// Built by its own function, since its last 50 columns come from a loop and not a layout.
const std::array<TGrid_head32, 78> CVBH_STATISTICS_LIST = MakeStatisticsTable();
const std::array<TGrid_head32, 7> CVBH_TIMELINE_LIST = MakeTable(kTimelineList);
const std::array<TGrid_head32, 3> CVBH_ALIGNER_LIST = MakeTable(kAlignerList);
const std::array<TGrid_head32, 2> CVBH_TEXT_LIST = MakeTable(kTextList);
const std::array<TGrid_head32, 3> CVBH_KEYWORDS_CLUSTER_LIST = MakeTable(kKeyWordsClusterList);
const std::array<TGrid_head32, 16> CVBH_RELATIONSHIPS_LIST = MakeTable(kRelationshipsList);
const std::array<TGrid_head32, 9> CVBH_CHARGRAM_LIST = MakeTable(kChargramList);

namespace {

// The table size of each list type, known at compile time.
constexpr int32_t StandardCount(list_type type) {
    // Each count repeats the size of the matching CVBH_ table and has to change with it.
    switch (type) {
        case lt_word_list:
        case lt_KWs_as_word_list:
        case lt_KWDB_as_word_list:
        case lt_associates_as_word_list:
        case lt_clumps_as_word_list:
        // These word-like types all count the 9 columns of the word-list table.
        case lt_wordlist_index_list: return 9;
        case lt_keyword_list: return 13;
        case lt_KW_database_list: return 8;
        case lt_detailed_consistency_relations_list: return 8;
        case lt_detailed_consistency_list: return 6;
        case lt_collocate_list: return 15;
        case lt_dadezidance_list: return 16;
        case lt_KW_plot_list: return 7;
        case lt_dadezidance_plot_list: return 7;
        case lt_dadezidance_cluster_list: return 6;
        case lt_dadezidance_pattern_list: return 12;
        case lt_associate_list: return 6;
        case lt_filename_list: return 2;
        case lt_link_list: return 5;
        case lt_statistics_list: return 78;
        case lt_timeline_list: return 7;
        case lt_aligner_list: return 3;
        // The plain-text aligner list counts the 2 columns of CVBH_TEXT_LIST.
        case lt_aligner_plaintext_list: return 2;
        case lt_kw_cluster_list: return 3;
        case lt_relationship_list: return 16;
        case lt_chargram_list: return 9;
        // Types without a table count 0.
        default: return 0;
    }
}

// Entry i holds the count of list_type i, computed at compile time from StandardCount.
constexpr std::array<int32_t, kListTypeCount> MakeCounts() {
    std::array<int32_t, kListTypeCount> counts{};
    for (int i = 0; i < kListTypeCount; ++i) counts[i] = StandardCount(static_cast<list_type>(i));
    return counts;
}

}  // namespace

const std::array<int32_t, kListTypeCount> OfficialStandardNOfHeaders = MakeCounts();

std::span<const TGrid_head32> StandardHeadingTable(list_type type) {
    // Any type that IsOrIsLikeWordList accepts gets the word-list table before the switch is
    // reached.
    if (IsOrIsLikeWordList(type)) return CVBH_WORD_LIST;
    switch (type) {
        // The spans view namespace-level arrays, so they stay valid for as long as the program
        // runs.
        case lt_keyword_list: return CVBH_KEY_WORD_LIST;
        case lt_KW_database_list: return CVBH_KEYWORDS_DATABASE;
        case lt_detailed_consistency_relations_list: return CVBH_DETAILED_CONSISTENCY_RELATIONS_LIST;
        case lt_detailed_consistency_list: return CVBH_DETAILED_CONSISTENCY_LIST;
        case lt_collocate_list: return CVBH_COLLOCATE_LIST;
        case lt_dadezidance_list: return CVBH_DADEZIDANCE_LIST;
        case lt_KW_plot_list: return CVBH_KEYWORDS_PLOT_LIST;
        case lt_dadezidance_plot_list: return CVBH_DADEZIDANCE_PLOT_LIST;
        case lt_dadezidance_cluster_list: return CVBH_DADEZIDANCE_CLUSTER_LIST;
        case lt_dadezidance_pattern_list: return CVBH_DADEZIDANCE_PATTERN_LIST;
        case lt_associate_list: return CVBH_ASSOCIATE_LIST;
        case lt_filename_list: return CVBH_FILENAME_LIST;
        case lt_link_list: return CVBH_LINK_LIST;
        case lt_statistics_list: return CVBH_STATISTICS_LIST;
        case lt_timeline_list: return CVBH_TIMELINE_LIST;
        case lt_aligner_list: return CVBH_ALIGNER_LIST;
        case lt_aligner_plaintext_list: return CVBH_TEXT_LIST;
        case lt_kw_cluster_list: return CVBH_KEYWORDS_CLUSTER_LIST;
        case lt_relationship_list: return CVBH_RELATIONSHIPS_LIST;
        case lt_chargram_list: return CVBH_CHARGRAM_LIST;
        // Other types get an empty span, meaning no columns.
        default: return {};
    }
}

void TVisibleHeaderInfoList::AddOne(const std::u16string& text, const THeaderInfoRec& info) {
    // Appends at the end, so indexes follow the order of the AddOne calls.
    items_.push_back({text, info});
}

std::u16string TVisibleHeaderInfoList::Text(int32_t index) const {
    // An index out of range gives an empty string instead of failing.
    if (index < 0 || index >= Count()) return {};
    return items_[index].text;
}

THeaderInfoRec TVisibleHeaderInfoList::Info(int32_t index) const {
    // An index out of range gives a value-initialised THeaderInfoRec.
    if (index < 0 || index >= Count()) return {};
    return items_[index].info;
}

}  // namespace cv
