// The readable form of user input: escape forms that stand for single
// characters.
#pragma once

#include <string>
#include <string_view>

namespace cv {

// A copy of s with its escape forms replaced by the characters they name.
//   Braced forms "{CHR(n)}" ("CHR" in any case), where n is decimal or, after
//   BracedNumberStrToDigitalformat, hexadecimal ("x41", "41h", "$41"). Forms
//   are taken left to right; one whose number does not convert stays. An
//   empty "{CHR()}" (or a missing ")}") ends the braced forms.
//   Hash forms, always at the first "#" of the text: "#" followed by decimal
//   digits, or "#" with one or more of "X", "x", "$", "H", "h", hexadecimal
//   digits and an optional ";". The first hash form that does not convert
//   ends the hash forms, so later ones stay too.
// A code converts when it is 1 to 0x10FFFF and not a surrogate; one above
// 0xFFFF becomes a surrogate pair. MyYieldProcess is called once per pass.
std::u16string CVFormattedReadableStringToWorkString(std::u16string_view s);

}  // namespace cv
