// Enumerations and key codes shared by the whole toolkit.
#pragma once

enum ofImageType { OF_IMAGE_GRAYSCALE = 0, OF_IMAGE_COLOR = 1, OF_IMAGE_COLOR_ALPHA = 2, OF_IMAGE_UNDEFINED = 3 };

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1, OF_GAME_MODE = 2 };

// Listener priorities: panels before the application, the loop's own key listener after it.
enum ofEventOrder { OF_EVENT_ORDER_BEFORE_APP = 0, OF_EVENT_ORDER_APP = 100, OF_EVENT_ORDER_AFTER_APP = 200 };

enum ofMouseButton { OF_MOUSE_BUTTON_LEFT = 0, OF_MOUSE_BUTTON_MIDDLE = 1, OF_MOUSE_BUTTON_RIGHT = 2 };

// Key codes. Printable keys arrive as the Unicode code point they type.
enum {
    OF_KEY_RETURN = 13,
    OF_KEY_ESC = 27,
    OF_KEY_TAB = 9,
    OF_KEY_BACKSPACE = 8,
    OF_KEY_DEL = 127,

    // Modifiers arrive twice: the generic code, then the left or right variant.
    OF_KEY_SHIFT = 0x1,
    OF_KEY_CONTROL = 0x2,
    OF_KEY_ALT = 0x4,
    OF_KEY_SUPER = 0x10,
    OF_KEY_LEFT_SHIFT = 0x1000 | OF_KEY_SHIFT,
    OF_KEY_RIGHT_SHIFT = 0x2000 | OF_KEY_SHIFT,
    OF_KEY_LEFT_CONTROL = 0x1000 | OF_KEY_CONTROL,
    OF_KEY_RIGHT_CONTROL = 0x2000 | OF_KEY_CONTROL,
    OF_KEY_LEFT_ALT = 0x1000 | OF_KEY_ALT,
    OF_KEY_RIGHT_ALT = 0x2000 | OF_KEY_ALT,
    OF_KEY_LEFT_SUPER = 0x1000 | OF_KEY_SUPER,
    OF_KEY_RIGHT_SUPER = 0x2000 | OF_KEY_SUPER,

    OF_KEY_F1 = 257, OF_KEY_F2, OF_KEY_F3, OF_KEY_F4, OF_KEY_F5, OF_KEY_F6,
    OF_KEY_F7, OF_KEY_F8, OF_KEY_F9, OF_KEY_F10, OF_KEY_F11, OF_KEY_F12,

    OF_KEY_LEFT = 356,
    OF_KEY_UP = 357,
    OF_KEY_RIGHT = 358,
    OF_KEY_DOWN = 359,
    OF_KEY_PAGE_UP = 360,
    OF_KEY_PAGE_DOWN = 361,
    OF_KEY_HOME = 362,
    OF_KEY_END = 363,
    OF_KEY_INSERT = 364,
};
