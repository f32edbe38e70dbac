/* e2e_autorepeat on|off: sets the X server's key auto-repeat (the setting
 * outlives this client on a server started with -noreset). The tests run with
 * it off: on a loaded machine the test driver can be held up between a key's
 * press and its release for longer than the repeat delay, and the server
 * would then deliver the key twice: a second space, say, opens the file
 * chooser again right after the first one closed. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 2 || (strcmp(argv[1], "on") != 0 && strcmp(argv[1], "off") != 0)) {
        fprintf(stderr, "usage: e2e_autorepeat on|off\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "e2e_autorepeat: cannot open the display\n");
        return 1;
    }
    if (strcmp(argv[1], "on") == 0)
        XAutoRepeatOn(dpy);
    else
        XAutoRepeatOff(dpy);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
