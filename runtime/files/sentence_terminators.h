// The characters the sentence-boundary tests look for: the three basic
// sentence-final marks, the sentence-final marks of other scripts, and the
// punctuation marks that never end a sentence. Each table is in ascending
// order and is searched linearly.
#pragma once

#include <array>

namespace cv {

// "!", "." and "?".
extern const std::array<char16_t, 3> basic_sent_terminators;
// Other sentence-final marks of the world's scripts.
extern const std::array<char16_t, 63> other_sent_terminators;
// Punctuation marks that never end a sentence.
extern const std::array<char16_t, 276> punct_not_ending_sent;

}  // namespace cv
