// The suite's standard column headings: per list type the number of standard
// columns and their heading records, the localised heading texts and hints by
// number, and the list of visible headings handed to the results grid.
//
// Heading numbers: every standard heading carries the number of its text in
// localization_number. WideHStringFromN(n) is the heading text of number n
// and WideHStringFromN(n + 32768) its hint, both read from the message table
// in force (so they follow a change of interface language). Numbers are
// stored with saved lists: they are never reused or renumbered.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/records/file_result_display_records.h"
#include "runtime/records/list_types.h"

namespace cv {

// The offset of a hint's number from its heading's number.
inline constexpr int32_t kHintNumberOffset = 32768;

// Heading numbers (append only).
enum THeadingNumber : int32_t {
    hn_N = 1,
    hn_Word,
    hn_Freq,
    hn_Percent,
    hn_Texts,
    hn_TextsPercent,
    hn_Dispersion,
    hn_Lemmas,
    hn_Set,
    hn_KeyWord,
    hn_RCFreq,
    hn_RCPercent,
    hn_BIC,
    hn_Keyness,
    hn_LogRatio,
    hn_PValue,
    hn_OverallFreq,
    hn_AssociatesCount,
    hn_AssociatesText,
    hn_Text1,
    hn_Text1Words,
    hn_Text2,
    hn_Text2Words,
    hn_SharedTypes,
    hn_Relation,
    hn_Total,
    hn_With,
    hn_Dice,
    hn_MI,
    hn_MI3,
    hn_Z,
    hn_LogLikelihood,
    hn_TScore,
    hn_TotalLeft,
    hn_TotalRight,
    hn_DadezidanceLine,
    hn_TagContext,
    hn_WordNumber,
    hn_SentenceNumber,
    hn_SentencePosition,
    hn_ParagraphNumber,
    hn_ParagraphPosition,
    hn_HeadingNumber,
    hn_HeadingPosition,
    hn_SectionNumber,
    hn_SectionPosition,
    hn_SourceText,
    hn_TextDate,
    hn_FilePercent,
    hn_Links,
    hn_Hits,
    hn_Plot,
    hn_File,
    hn_Words,
    hn_Per1000,
    hn_Cluster,
    hn_ClusterLength,
    hn_RelatedClusters,
    hn_L5,
    hn_L4,
    hn_L3,
    hn_L2,
    hn_L1,
    hn_Centre,
    hn_R1,
    hn_R2,
    hn_R3,
    hn_R4,
    hn_R5,
    hn_Strength,
    hn_SharedTexts,
    hn_SharedTextsPercent,
    hn_Partners,
    hn_PartnerWords,
    hn_StatsFile,
    hn_FileSize,
    hn_TokensInText,
    hn_TokensUsed,
    hn_SumOfEntries,
    hn_Types,
    hn_TTR,
    hn_STTR,
    hn_STTRStdDev,
    hn_STTRBasis,
    hn_WordLengthMean,
    hn_WordLengthStdDev,
    hn_Sentences,
    hn_SentenceMean,
    hn_SentenceStdDev,
    hn_Paragraphs,
    hn_ParagraphMean,
    hn_ParagraphStdDev,
    hn_Headings,
    hn_HeadingMean,
    hn_HeadingStdDev,
    hn_Sections,
    hn_SectionMean,
    hn_SectionStdDev,
    hn_NumbersRemoved,
    hn_StopTokensRemoved,
    hn_StopTypesRemoved,
    hn_SearchWord,
    hn_AlignedText,
    hn_Text,
    hn_Chargram,
    hn_Gap,
    hn_Joint,
    hn_LastNamed = hn_Joint,
    // 50 numbers: words of 1 to 50 letters ("1-letter words" ...).
    hn_Letters1 = 200,
    hn_Letters50 = hn_Letters1 + 49,
};

// The localised heading of number n, or the hint of heading n - 32768 when
// n is 32768 or more; an empty text for any other number.
std::u16string WideHStringFromN(int32_t n);

// The number of standard headings of each list type (indexed by list_type);
// 0 for a type without standard headings.
extern const std::array<int32_t, kListTypeCount> OfficialStandardNOfHeaders;

// The standard heading tables, one record per standard column, indexed from
// 0 (original_column = index). Built when the library is loaded, with the
// built-in message texts; a list takes copies and localises them by number.
extern const std::array<TGrid_head32, 9> CVBH_WORD_LIST;
extern const std::array<TGrid_head32, 13> CVBH_KEY_WORD_LIST;
extern const std::array<TGrid_head32, 8> CVBH_KEYWORDS_DATABASE;
extern const std::array<TGrid_head32, 8> CVBH_DETAILED_CONSISTENCY_RELATIONS_LIST;
extern const std::array<TGrid_head32, 6> CVBH_DETAILED_CONSISTENCY_LIST;
extern const std::array<TGrid_head32, 15> CVBH_COLLOCATE_LIST;
extern const std::array<TGrid_head32, 16> CVBH_DADEZIDANCE_LIST;
extern const std::array<TGrid_head32, 7> CVBH_KEYWORDS_PLOT_LIST;
extern const std::array<TGrid_head32, 7> CVBH_DADEZIDANCE_PLOT_LIST;
extern const std::array<TGrid_head32, 6> CVBH_DADEZIDANCE_CLUSTER_LIST;
extern const std::array<TGrid_head32, 12> CVBH_DADEZIDANCE_PATTERN_LIST;
extern const std::array<TGrid_head32, 6> CVBH_ASSOCIATE_LIST;
extern const std::array<TGrid_head32, 2> CVBH_FILENAME_LIST;
extern const std::array<TGrid_head32, 5> CVBH_LINK_LIST;
extern const std::array<TGrid_head32, 78> CVBH_STATISTICS_LIST;
extern const std::array<TGrid_head32, 7> CVBH_TIMELINE_LIST;
extern const std::array<TGrid_head32, 3> CVBH_ALIGNER_LIST;
extern const std::array<TGrid_head32, 2> CVBH_TEXT_LIST;
extern const std::array<TGrid_head32, 3> CVBH_KEYWORDS_CLUSTER_LIST;
extern const std::array<TGrid_head32, 16> CVBH_RELATIONSHIPS_LIST;
extern const std::array<TGrid_head32, 9> CVBH_CHARGRAM_LIST;

// The standard heading table of a list type (the word-list table for types
// like a word list); empty for a type without one. Its size equals
// OfficialStandardNOfHeaders of the type.
std::span<const TGrid_head32> StandardHeadingTable(list_type type);

// What the results grid needs of a visible heading.
struct THeaderInfoRec {
    bool numerical = false;
    bool conc_aligned = false;     // the alignment is conc_aligned
    int16_t original_column = 0;
};

// The visible headings of a list, in order, each with its info record.
class TVisibleHeaderInfoList {
public:
    void AddOne(const std::u16string& text, const THeaderInfoRec& info);
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // Empty text and a zero record outside the list.
    std::u16string Text(int32_t index) const;
    THeaderInfoRec Info(int32_t index) const;
    void Clear() { items_.clear(); }

private:
    struct Item {
        std::u16string text;
        THeaderInfoRec info;
    };
    std::vector<Item> items_;
};

}  // namespace cv
