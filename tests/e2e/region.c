/* Looks at a rectangle of a PPM (P6) or PGM (P5) picture, 8 bits a sample,
 * for the end-to-end tests: one call instead of an image tool per question.
 *
 *   e2e_region pixels FILE X Y [X Y...]  "r,g,b" of each point, one a line
 *   e2e_region colours FILE X Y W H      "count r,g,b" for every colour, by colour
 *   e2e_region hash FILE X Y W H         a digest of the rectangle's pixels
 *   e2e_region extent FILE X Y W H RGB   "x0 y0 x1 y1" (inclusive) of the pixels
 *                                        that differ from RGB; nothing if none
 *
 * A point or rectangle that does not lie wholly inside the picture is an error. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void die(const char* what) {
    fprintf(stderr, "e2e_region: %s\n", what);
    exit(2);
}

static int read_number(FILE* f) {
    int c, n = 0;
    do {  /* white space and comments between the header's fields */
        c = fgetc(f);
        if (c == '#')
            while (c != '\n' && c != EOF) c = fgetc(f);
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    if (c < '0' || c > '9') die("bad header");
    while (c >= '0' && c <= '9') {
        n = n * 10 + (c - '0');
        if (n > 100000) die("bad header");
        c = fgetc(f);
    }
    return n; /* the one white space character after the number is consumed */
}

/* Every pixel as 0xRRGGBB. */
static uint32_t* load(const char* path, int* w, int* h) {
    FILE* f = fopen(path, "rb");
    if (!f) die("cannot open the picture");
    char magic[2];
    if (fread(magic, 1, 2, f) != 2 || magic[0] != 'P' || (magic[1] != '5' && magic[1] != '6'))
        die("not a binary PPM or PGM");
    const int channels = magic[1] == '6' ? 3 : 1;
    *w = read_number(f);
    *h = read_number(f);
    if (read_number(f) != 255) die("not 8 bits a sample");
    const size_t n = (size_t)*w * (size_t)*h;
    unsigned char* raw = malloc(n * channels);
    uint32_t* px = malloc(n * sizeof *px);
    if (!raw || !px) die("out of memory");
    if (fread(raw, channels, n, f) != n) die("picture cut short");
    fclose(f);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* s = raw + i * channels;
        px[i] = channels == 3 ? (uint32_t)s[0] << 16 | (uint32_t)s[1] << 8 | s[2] : (uint32_t)s[0] * 0x010101u;
    }
    free(raw);
    return px;
}

static int by_value(const void* a, const void* b) {
    const uint32_t x = *(const uint32_t*)a, y = *(const uint32_t*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (argc < 5) die("usage: e2e_region pixels|colours|hash|extent FILE X Y [W H [RGB]]");
    int w, h;
    uint32_t* px = load(argv[2], &w, &h);
    if (strcmp(argv[1], "pixels") == 0) {
        if (argc % 2 != 1) die("pixels: X and Y in pairs");
        for (int i = 3; i + 1 < argc; i += 2) {
            const int x = atoi(argv[i]), y = atoi(argv[i + 1]);
            if (x < 0 || y < 0 || x >= w || y >= h) die("point outside the picture");
            const uint32_t c = px[(size_t)y * w + x];
            printf("%u,%u,%u\n", c >> 16, c >> 8 & 255, c & 255);
        }
        free(px);
        return 0;
    }
    if (argc < 7) die("a rectangle needs X Y W H");
    const int x0 = atoi(argv[3]), y0 = atoi(argv[4]), rw = atoi(argv[5]), rh = atoi(argv[6]);
    if (x0 < 0 || y0 < 0 || rw < 1 || rh < 1 || x0 + rw > w || y0 + rh > h) die("rectangle outside the picture");

    /* The rectangle's pixels, row by row. */
    const size_t n = (size_t)rw * rh;
    uint32_t* r = malloc(n * sizeof *r);
    if (!r) die("out of memory");
    for (int y = 0; y < rh; ++y) memcpy(r + (size_t)y * rw, px + (size_t)(y0 + y) * w + x0, rw * sizeof *r);

    if (strcmp(argv[1], "colours") == 0) {
        qsort(r, n, sizeof *r, by_value);
        for (size_t i = 0; i < n;) {
            size_t j = i;
            while (j < n && r[j] == r[i]) ++j;
            printf("%zu %u,%u,%u\n", j - i, r[i] >> 16, r[i] >> 8 & 255, r[i] & 255);
            i = j;
        }
    } else if (strcmp(argv[1], "hash") == 0) {
        uint64_t d = 14695981039346656037ull; /* FNV-1a over the samples */
        for (size_t i = 0; i < n; ++i)
            for (int s = 16; s >= 0; s -= 8) d = (d ^ (r[i] >> s & 255)) * 1099511628211ull;
        printf("%016llx\n", (unsigned long long)d);
    } else if (strcmp(argv[1], "extent") == 0 && argc == 8) {
        unsigned cr, cg, cb;
        if (sscanf(argv[7], "%u,%u,%u", &cr, &cg, &cb) != 3) die("bad colour");
        const uint32_t bg = cr << 16 | cg << 8 | cb;
        int ex0 = w, ey0 = h, ex1 = -1, ey1 = -1;
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                if (r[(size_t)y * rw + x] != bg) {
                    if (x < ex0) ex0 = x;
                    if (x > ex1) ex1 = x;
                    if (y < ey0) ey0 = y;
                    if (y > ey1) ey1 = y;
                }
        if (ex1 >= 0) printf("%d %d %d %d\n", x0 + ex0, y0 + ey0, x0 + ex1, y0 + ey1);
    } else {
        die("unknown question");
    }
    free(r);
    free(px);
    return 0;
}
