// The platform's virtual-key codes that the controls handle.
#pragma once

#include <cstdint>

namespace cv {

enum : uint16_t {
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,  // Page Up
    VK_NEXT = 34,   // Page Down
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_NUMPAD4 = 100,
    VK_NUMPAD6 = 102,
};

}  // namespace cv
