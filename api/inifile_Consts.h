// Key-name tables of the settings file.
#pragma once

#include <string_view>

namespace cv {

// Indexed by TLemmaMatchStopOptions.
inline constexpr std::u16string_view LemmaMatchStopKeyNames[] = {
    u"lemma match list file", u"match list file", u"stop list file", u"relation word file"};
// Indexed by the members of TConc_display_possibilities.
inline constexpr std::u16string_view ConcDisplayOptionNames[] = {
    u"hide tagfile tags", u"hide words", u"cut spaces", u"sentence only", u"tag_string only"};
// Indexed by the members of THideOptions.
inline constexpr std::u16string_view HideOptionNames[] = {
    u"hide undefined tags", u"hide sentence tags", u"hide paragraph tags", u"hide heading tags",
    u"hide section tags"};

// Indexed by TPercentColourRanges' ranges.
inline constexpr std::u16string_view PercentColourRangeNames[] = {
    u"percentages 0-33", u"percentages 34-67", u"percentages 68-85", u"percentages 86-100"};
// Indexed by TRulerPlotWordCloudColourTypes; position 1 has no key.
inline constexpr std::u16string_view PlotColourNames[] = {
    u"plot marks", u"",         u"ruler marks",   u"margins",     u"wordcloud shapes",
    u"wordcloud window", u"matched", u"joined", u"marked head", u"marked member"};
// Indexed by TWordHandlingColours; positions 0 and 20 are never read or written.
inline constexpr std::u16string_view WordHandlingElementNames[] = {
    u"normal text",
    u"tags",
    u"search word",
    u"main sort word",
    u"second sort word",
    u"third sort word",
    u"context word",
    u"deleted",
    u"most frequent collocate",
    u"viewing texts keywords",
    u"viewing texts",
    u"timeline hits line",
    u"timeline hits blob",
    u"timeline quantity line",
    u"timeline quantity blob",
    u"timeline quantity fill",
    u"timeline year divider",
    u"timeline horiz divider",
    u"sort_triangle",
    u"wont_fit",
    u""};
// Bit positions of the text-conversion options.
inline constexpr std::u16string_view ConvertTextFileOptionNames[] = {
    u"convert text files in place", u"convert text files into temporary folder",
    u"convert text files confirm each one", u"convert text files UTF8 to Unicode",
    u"convert text files other"};
// Indexed by TTMSStyle.
inline constexpr std::u16string_view OfficeStyleNames[] = {
    u"Blue",          u"Pink",           u"Olive",
    u"Very Light Blue", u"Light Blue",   u"Blue and Grey",
    u"Blue and Yellow", u"Silver and Yellow", u"Dark Grey and Yellow",
    u"Mid Grey and Yellow", u"Light Grey and Yellow", u"Grey and Green",
    u"Grey"};

}  // namespace cv
