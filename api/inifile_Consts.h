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

}  // namespace cv
