// The display names of the 13 grid styles, in the order the settings reader
// indexes them: from "Blue" to "Grey", the reverse of the message table's.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace cv {

inline constexpr int32_t kGridStyleNameCount = 13;

// The names, filled from the message table at start-up (so they follow a
// replaced interface language loaded before it) and emptied at shut-down.
extern std::array<std::u16string, kGridStyleNameCount> GridStyleNames;

void GridStyleNamesU_initialization();
void GridStyleNamesU_finalization();

}  // namespace cv
