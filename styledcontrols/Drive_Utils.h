// Drives and how they are attached.
#pragma once

#include <cstdint>
#include <string_view>

namespace cv {

class TStrings;

// The drive's storage bus type (7 USB); 0 when the drive cannot be queried.
uint8_t GetBusType(std::u16string_view drive);
// Appends every USB drive to the list (which is not cleared first), within
// one update bracket.
void GetUsbDrives(TStrings& list);

}  // namespace cv
