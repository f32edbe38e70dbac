/* Pings a window as a window manager does (_NET_WM_PING, which a window
 * manager sends to find out whether a program still responds, and which the
 * program answers by sending the message back to the root window), and waits
 * for the answer. Xvfb runs no window manager, so the test pings itself.
 * Usage: e2e_xping WINDOW-ID SECONDS; exit status 0 when the answer came in
 * time, 1 when it did not, 2 on bad use. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include "xtool.h"

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s WINDOW-ID SECONDS\n", argv[0]);
        return 2;
    }
    Display* display = xtool_open_display(argv[0], 2);
    Window window = (Window)strtoul(argv[1], NULL, 0);
    const double deadline = now() + atof(argv[2]);
    Window root = DefaultRootWindow(display);
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    /* The answer is sent to the root window for the clients that watch its
     * children, as a window manager does. */
    XSelectInput(display, root, SubstructureNotifyMask);

    const long cookie = (long)getpid();
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)ping;
    event.xclient.data.l[1] = cookie; /* the timestamp, returned as sent */
    event.xclient.data.l[2] = (long)window;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);

    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
                (Atom)answer.xclient.data.l[0] == ping && answer.xclient.data.l[1] == cookie &&
                (Window)answer.xclient.data.l[2] == window)
                return 0;
        }
        const double left = deadline - now();
        if (left <= 0) break;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        struct timeval tv = {(long)left, (long)((left - (long)left) * 1e6)};
        select(fd + 1, &fds, NULL, NULL, &tv);
    }
    fprintf(stderr, "%s: no answer from 0x%lx within %s s\n", argv[0], (unsigned long)window, argv[2]);
    return 1;
}
