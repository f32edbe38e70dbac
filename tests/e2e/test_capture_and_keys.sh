#!/usr/bin/env bash
# On an opened picture: a click in the preview captures the crop frame's
# block to (592, 400), where it stays while the frame moves and the method
# changes; the arrow keys pan the picture by one pixel a press; the keys 1, 2
# and 3 give three different ditherings of a mid-grey ramp.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_picture.sh"
pic_begin "$@"
pic_start_framed
pic_open "$pics/rgb.png"

# A click in the preview captures the frame's block, drawn at (592, 400).
e2e_click 170 120
shows_capture() {
    pic_expect_extent "$1" 512 342 288 130 "$PIC_BG" "592 400 719 463" "the capture"
    pic_expect_dithered "$1" 592 400 128 64 "the capture"
    pic_expect_same_region "$1" 592 400 "$1" 592 144 128 64 "the capture"
}
captured=$(e2e_shot_until captured ppm shows_capture)

# The frame off the picture: the colours come back, no crop preview; the
# capture stays.
e2e_move 450 500
frame_off() {
    pic_expect_uniform "$1" $fx $fy 54 32 "$PIC_RED" "the red block where the frame was"
    pic_expect_uniform "$1" 512 100 288 115 "$PIC_BG" "no crop preview with the frame off the picture"
    pic_expect_same_region "$captured" 592 400 "$1" 592 400 128 64 "the capture after the frame moved"
}
p0=$(e2e_shot_until frame-off ppm frame_off)

# Panning: left and up move the picture one pixel right and one down; right
# and down move it back.
e2e_key Left Up
panned() {
    pic_expect_same_region "$p0" 0 0 "$1" 1 1 320 240 "after left and up"
    pic_expect_uniform "$1" 0 0 1 600 "$PIC_PREVIEW" "after left and up: the first column"
    pic_expect_uniform "$1" 0 0 512 1 "$PIC_PREVIEW" "after left and up: the first row"
}
e2e_shot_until pan-left-up ppm panned >/dev/null
e2e_key Right Down
panned_back() { pic_expect_same_region "$p0" 0 0 "$1" 0 0 512 600 "after right and down"; }
e2e_shot_until pan-back ppm panned_back >/dev/null

# The methods, with the frame over the ramp (96..223 x 156..219); each key
# gives a dithering other than the one before it (Atkinson at the start).
e2e_move 160 188
on_ramp() { pic_expect_same_region "$1" 96 156 "$1" 592 144 128 64 "the crop preview over the ramp"; }
before=$(pic_hash "$(e2e_shot_until on-ramp ppm on_ramp)" 592 144 128 64)
declare -A method
method_shown() { # SHOT KEY
    pic_expect_dithered "$1" 592 144 128 64 "method $2: the crop preview"
    pic_expect_same_region "$1" 96 156 "$1" 592 144 128 64 "method $2: the crop preview"
    [ "$(pic_hash "$1" 592 144 128 64)" != "$before" ] || e2e_fail "method $2: the crop preview did not change"
    pic_expect_same_region "$captured" 592 400 "$1" 592 400 128 64 "the capture after key $2"
}
for k in 1 2 3; do
    e2e_key "$k"
    shot=$(e2e_shot_until "method-$k" ppm method_shown "$k")
    method[$k]=$(pic_hash "$shot" 592 144 128 64)
    before=${method[$k]}
done
[ "${method[1]}" != "${method[2]}" ] && [ "${method[2]}" != "${method[3]}" ] &&
    [ "${method[1]}" != "${method[3]}" ] || e2e_fail "the keys 1, 2 and 3 did not give three different ditherings"

e2e_key Escape
e2e_expect_exit 0
echo "PASS: capture and keys"
