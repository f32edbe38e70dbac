/* Writes what the screen shows in a window's rectangle (overlapping windows
 * included, as a person would see it) as a PPM (P6) file: a screenshot in a
 * few milliseconds, so that a test can look again and again while it waits.
 * The part of the rectangle off the screen is left out.
 * Usage: e2e_grab WINDOW-ID FILE */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

#include "xtool.h"

/* The sample of a pixel under one channel's mask, scaled to 8 bits. */
static unsigned channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return mask ? (unsigned)(((pixel >> shift) & mask) * 255 / mask) : 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s WINDOW-ID FILE\n", argv[0]);
        return 2;
    }
    Display* display = xtool_open_display(argv[0], 1);
    Window window = (Window)strtoul(argv[1], NULL, 0), root = DefaultRootWindow(display), child;
    XWindowAttributes a, ra;
    int x, y;
    if (!XGetWindowAttributes(display, window, &a) || !XGetWindowAttributes(display, root, &ra) ||
        !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
        fprintf(stderr, "%s: no window %s\n", argv[0], argv[1]);
        return 1;
    }
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int x1 = x + a.width > ra.width ? ra.width : x + a.width, y1 = y + a.height > ra.height ? ra.height : y + a.height;
    if (x1 <= x0 || y1 <= y0) {
        fprintf(stderr, "%s: the window lies off the screen\n", argv[0]);
        return 1;
    }
    XImage* image = XGetImage(display, root, x0, y0, (unsigned)(x1 - x0), (unsigned)(y1 - y0), AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "%s: cannot read the screen\n", argv[0]);
        return 1;
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    fprintf(out, "P6\n%d %d\n255\n", x1 - x0, y1 - y0);
    for (int j = 0; j < y1 - y0; ++j)
        for (int i = 0; i < x1 - x0; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            fputc((int)channel(p, image->red_mask), out);
            fputc((int)channel(p, image->green_mask), out);
            fputc((int)channel(p, image->blue_mask), out);
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    return fclose(out) == 0 ? 0 : 1;
}
