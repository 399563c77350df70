/*
 * Lists the drives known to UserFolders and appends to a string list only those whose bus type is
 * USB.
 */
#include "styledcontrols/Drive_Utils.h"

#include "platform/vcl/StringLists.h"
#include "platform/win/UserFolders.h"

namespace cv {

uint8_t GetBusType(std::u16string_view drive) { return UserFolders().BusType(drive); }

void GetUsbDrives(TStrings& list) {
    list.BeginUpdate();
    try {
        for (auto& drive : UserFolders().Drives())
            if (GetBusType(drive) == kBusTypeUsb) list.Add(std::move(drive));
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

}  // namespace cv
