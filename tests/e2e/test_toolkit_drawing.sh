#!/usr/bin/env bash
# The window layer's drawing, on the probe program (probe.cpp): filled
# rectangles with exact edges, a picture wider than the GPU's texture limit
# drawn from a region beyond that limit and across tile edges, images
# multiplied by the current colour and alpha blended, text placed by its left
# end and baseline, a changed picture shown again; the close button ends the
# program after the app is destroyed.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start_program "$E2E_BINDIR/e2e_probe" monocrop
[ "$(e2e_window_size)" = 640x480 ] || e2e_fail "window is $(e2e_window_size), expected 640x480"
shot=$(e2e_shot scene)

bg=10,20,30
e2e_expect_uniform "$shot" 0 0 320 95 80,80,80 "the filled rectangle"
e2e_expect_uniform "$shot" 0 215 320 25 80,80,80 "the filled rectangle"
e2e_expect_uniform "$shot" 320 0 60 240 "$bg" "right of the rectangle"
e2e_expect_uniform "$shot" 0 240 320 10 "$bg" "below the rectangle"

# The 100 x 50 region at (19900, 500) of the 20,000 x 1,000 picture, every
# pixel: (x % 256, x / 256, y % 256) of its source pixel.
convert "$shot" -crop 100x50+400+10 +repage -depth 8 -alpha off txt:- | awk '
    NR > 1 { split($1, p, "[,:]"); s = $0; sub(/^[^(]*\(/, "", s); sub(/\).*/, "", s); gsub(/ /, "", s)
             sx = 19900 + p[1]; sy = 500 + p[2]
             want = (sx % 256) "," int(sx / 256) "," (sy % 256)
             if (s != want) { print "pixel (" p[1] + 400 ", " p[2] + 10 ") is (" s "), expected (" want ")"; bad++ } }
    END { exit bad > 0 }' | head -n 5 >&2 || e2e_fail "the large picture's region is drawn wrong"
e2e_expect_uniform "$shot" 400 60 100 5 "$bg" "below the large picture's region"
e2e_expect_uniform "$shot" 500 10 5 50 "$bg" "right of the large picture's region"

# Within one step of the exact products: 200 x (255, 128, 0) / 255 and
# 128/255 of white over (80, 80, 80).
near() { # near R,G,B R,G,B
    awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, ","); split(b, y, ",");
        for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < -1 || d > 1) exit 1 } }'
}
for c in $(e2e_histogram "$shot" 400 100 8 8 | awk '{ print $2 }'); do
    near "$c" 200,100,0 || e2e_fail "the grey picture drawn in (255, 128, 0) shows ($c), expected (200, 100, 0)"
done
for c in $(e2e_histogram "$shot" 100 100 8 8 | awk '{ print $2 }'); do
    near "$c" 168,168,168 || e2e_fail "half-transparent white over (80, 80, 80) shows ($c), expected (168, 168, 168)"
done

# "Probe" in (144, 144, 144): its left end at x 20, its baseline at y 200 (no
# descenders), about the height of a 24-pixel capital above it.
n=$(e2e_count "$shot" 10 160 150 60 144,144,144)
[ "$n" -ge 100 ] || e2e_fail "only $n text pixels of (144, 144, 144)"
read -r x0 y0 x1 y1 < <(e2e_ink_extent "$shot" 10 160 150 60 80,80,80)
[ "$x0" -ge 20 ] && [ "$x0" -le 24 ] || e2e_fail "the text starts at x $x0, expected 20 to 24"
[ "$y1" -eq 199 ] || e2e_fail "the text's lowest row is $y1, expected 199 (baseline 200)"
[ "$y0" -ge 178 ] && [ "$y0" -le 186 ] || e2e_fail "the text's top row is $y0, expected 178 to 186"
[ "$x1" -ge 84 ] && [ "$x1" -le 94 ] || e2e_fail "the text ends at x $x1, expected 84 to 94 (four advances of 14.4 and an e)"

# A change to the picture's pixels shows in the next frames.
e2e_key c
e2e_shot_until changed png e2e_expect_uniform 400 10 100 50 1,2,3 "the large picture after its pixels changed" >/dev/null

e2e_close_button
e2e_expect_exit 0
tail -n 2 "$E2E_TMP/app.out" | tr '\n' ' ' | grep -q '^destroyed status 0 $' ||
    e2e_fail "expected the app destroyed before the runner returned 0, got: $(tail -n 2 "$E2E_TMP/app.out")"
echo "PASS: toolkit drawing"
