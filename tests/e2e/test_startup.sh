#!/usr/bin/env bash
# The program starts with an 800 x 600 window showing, before any picture:
# the background (54, 54, 54), the preview area (80, 80, 80) over 0..511 x
# 0..599 with the prompt "Hit SPACE to select an image" in (144, 144, 144) at
# left end 40 and baseline 200, and the three panels "Image", "Crop image" and
# "Copy as..." from x 560 to 760 at y 8, 216 and 472, nothing drawn elsewhere.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start
[ "$(e2e_window_size)" = 800x600 ] || e2e_fail "window is $(e2e_window_size), expected 800x600"
shot=$(e2e_shot startup)
bg=54,54,54
preview=80,80,80

e2e_expect_pixel "$shot" 700 590 "$bg" "background"
e2e_expect_pixel "$shot" 530 300 "$bg" "background"
e2e_expect_uniform "$shot" 512 0 48 600 "$bg" "between the preview and the panels"
e2e_expect_uniform "$shot" 760 0 40 600 "$bg" "right of the panels"
e2e_expect_uniform "$shot" 560 0 200 8 "$bg" "above the first panel"
e2e_expect_uniform "$shot" 560 98 200 118 "$bg" "between Image and Crop image (no crop preview yet)"
e2e_expect_uniform "$shot" 560 342 200 130 "$bg" "between Crop image and Copy as... (no capture yet)"
e2e_expect_uniform "$shot" 560 526 200 74 "$bg" "below the last panel"

# The preview area, plain but for the prompt's band.
e2e_expect_uniform "$shot" 0 0 512 170 "$preview" "preview above the prompt"
e2e_expect_uniform "$shot" 0 215 512 385 "$preview" "preview below the prompt"
e2e_histogram "$shot" 0 170 512 45 | awk '{ split($2, c, ","); if (c[1] != c[2] || c[2] != c[3] || c[1] < 80 || c[1] > 144) bad = 1 }
    END { exit bad }' || e2e_fail "the prompt's band holds colours other than greys from 80 to 144"
n=$(e2e_count "$shot" 40 175 420 35 144,144,144)
[ "$n" -ge 500 ] || e2e_fail "the prompt has only $n pixels of (144, 144, 144)"
read -r x0 y0 x1 y1 < <(e2e_ink_extent "$shot" 0 170 512 45 "$preview")
[ "$x0" -ge 40 ] && [ "$x0" -le 44 ] || e2e_fail "the prompt starts at x $x0, expected its left end at 40"
[ "$x1" -ge 400 ] && [ "$x1" -le 460 ] || e2e_fail "the prompt ends at x $x1, expected about 430"
[ "$y0" -ge 178 ] && [ "$y0" -le 186 ] || e2e_fail "the prompt's top row is $y0, expected a 24-pixel font's capitals above 200"
# "Hit SPACE to select an ima" has no descenders: it sits on the baseline.
read -r _ _ _ y1 < <(e2e_ink_extent "$shot" 0 170 380 45 "$preview")
[ "$y1" -ge 199 ] && [ "$y1" -le 200 ] || e2e_fail "the prompt's letters end at row $y1, expected baseline 200"

# The panels: drawn exactly over their rectangles, each with a title in its
# header; the titles' widths tell them apart ("Image" is half as wide as the
# two ten-character ones in the monospaced font).
panel_rect() { # NAME Y HEIGHT
    local ext
    ext=$(e2e_ink_extent "$shot" 555 $(($2 - 5)) 210 $(($3 + 10)) "$bg")
    [ "$ext" = "560 $2 759 $(($2 + $3 - 1))" ] ||
        e2e_fail "panel $1 covers ($ext), expected (560 $2 759 $(($2 + $3 - 1)))"
}
panel_rect Image 8 90
panel_rect "Crop image" 216 126
panel_rect "Copy as..." 472 54

title_width() { # Y: the ink width of the title in the header at panel y Y
    local fill ext
    fill=$(e2e_histogram "$shot" 561 $(($1 + 1)) 160 16 | sort -rn | head -n 1 | cut -d' ' -f2)
    ext=$(e2e_ink_extent "$shot" 561 $(($1 + 1)) 160 16 "$fill")
    [ -n "$ext" ] || e2e_fail "no title in the header at y $1"
    read -r x0 _ x1 _ <<<"$ext"
    [ "$x0" -le 570 ] || e2e_fail "the title at y $1 starts at x $x0, expected at the header's left"
    echo $((x1 - x0 + 1))
}
wi=$(title_width 8)
wc=$(title_width 216)
wa=$(title_width 472)
for w in "$wc" "$wa"; do
    [ $((w * 10)) -ge $((wi * 16)) ] && [ $((w * 10)) -le $((wi * 24)) ] ||
        e2e_fail "title widths $wi (Image), $wc (Crop image), $wa (Copy as...) do not fit 5, 10 and 10 characters"
done

e2e_key Escape
e2e_expect_exit 0
echo "PASS: startup screen"
