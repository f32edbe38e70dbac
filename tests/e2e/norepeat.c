/* Turns the X server's key auto-repeat off (the setting outlives this
 * client). On a loaded machine the test driver can be held up between a
 * key's press and its release for longer than the repeat delay, and the
 * server would then deliver the key twice: a second space, say, opens the
 * file chooser again right after the first one closed. */
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "e2e_norepeat: cannot open the display\n");
        return 1;
    }
    XAutoRepeatOff(dpy);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
