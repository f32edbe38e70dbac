/* Asks a window to close as a window manager's close button does: sends it
 * the WM_DELETE_WINDOW protocol message. Xvfb runs no window manager, and
 * destroying or killing the window would not exercise the program's own
 * close path. With --wm it asks the running window manager instead
 * (_NET_CLOSE_WINDOW to the root window, as a task bar does), which then
 * sends WM_DELETE_WINDOW and pings the program to see that it responds.
 * Usage: e2e_xclose [--wm] WINDOW-ID */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "xtool.h"

int main(int argc, char** argv) {
    const int viaManager = argc == 3 && strcmp(argv[1], "--wm") == 0;
    if (argc != 2 && !viaManager) {
        fprintf(stderr, "usage: %s [--wm] WINDOW-ID\n", argv[0]);
        return 2;
    }
    Display* display = xtool_open_display(argv[0], 1);
    Window window = (Window)strtoul(argv[argc - 1], NULL, 0);
    XEvent event = {0};
    if (viaManager) {
        Window root = DefaultRootWindow(display);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; /* from a pager or task bar */
        XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
        XCloseDisplay(display);
        return 0;
    }
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XCloseDisplay(display); /* flushes the request */
    return 0;
}
