/* What the small X clients of the end-to-end tests share: the display, or
 * an exit with `status` and a line naming the client when there is none. */
#pragma once
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

static inline Display* xtool_open_display(const char* self, int status) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "%s: cannot open the display\n", self);
        exit(status);
    }
    return display;
}
