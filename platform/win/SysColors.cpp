#include "platform/win/SysColors.h"

namespace cv {

uint32_t GetSysColor(int32_t index) {
    static const uint32_t table[31] = {
        0xC8D0D4,  // scroll bar
        0xA56E3A,  // desktop
        0x6A240A,  // active caption
        0x808080,  // inactive caption
        0xC8D0D4,  // menu
        0xFFFFFF,  // window
        0x000000,  // window frame
        0x000000,  // menu text
        0x000000,  // window text
        0xFFFFFF,  // caption text
        0xC8D0D4,  // active border
        0xC8D0D4,  // inactive border
        0x808080,  // application workspace
        0x6A240A,  // highlight
        0xFFFFFF,  // highlight text
        0xC8D0D4,  // button face
        0x808080,  // button shadow
        0x808080,  // grey text
        0x000000,  // button text
        0xC8D0D4,  // inactive caption text
        0xFFFFFF,  // button highlight
        0x404040,  // 3D dark shadow
        0xC8D0D4,  // 3D light
        0x000000,  // tooltip text
        0xE1FFFF,  // tooltip background
        0x000000,  // (unused)
        0x800000,  // hot-tracked item
        0xF0CAA6,  // gradient of the active caption
        0xC0C0C0,  // gradient of the inactive caption
        0xC56A31,  // highlighted menu item
        0xD8E9EC,  // menu bar
    };
    if (index < 0 || index > 30) return 0;
    return table[index];
}

}  // namespace cv
