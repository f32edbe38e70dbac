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
captured=$(e2e_shot captured ppm)
pic_expect_dithered "$captured" 592 400 128 64 "the capture"
pic_expect_same_region "$captured" 592 400 "$captured" 592 144 128 64 "the capture"
pic_expect_extent "$captured" 512 342 288 130 "$PIC_BG" "592 400 719 463" "the capture"

# The frame off the picture: the colours come back, no crop preview; the
# capture stays.
e2e_move 450 500
p0=$(e2e_shot frame-off ppm)
pic_expect_uniform "$p0" $fx $fy 54 32 "$PIC_RED" "the red block where the frame was"
pic_expect_uniform "$p0" 512 100 288 115 "$PIC_BG" "no crop preview with the frame off the picture"
pic_expect_same_region "$captured" 592 400 "$p0" 592 400 128 64 "the capture after the frame moved"

# Panning: left and up move the picture one pixel right and one down; right
# and down move it back.
e2e_key Left Up
p1=$(e2e_shot pan-left-up ppm)
pic_expect_same_region "$p0" 0 0 "$p1" 1 1 320 240 "after left and up"
pic_expect_uniform "$p1" 0 0 1 600 "$PIC_PREVIEW" "after left and up: the first column"
pic_expect_uniform "$p1" 0 0 512 1 "$PIC_PREVIEW" "after left and up: the first row"
e2e_key Right Down
p2=$(e2e_shot pan-back ppm)
pic_expect_same_region "$p0" 0 0 "$p2" 0 0 512 600 "after right and down"

# The methods, with the frame over the ramp (96..223 x 156..219).
e2e_move 160 188
declare -A method
for k in 1 2 3; do
    e2e_key "$k"
    shot=$(e2e_shot "method-$k" ppm)
    pic_expect_dithered "$shot" 592 144 128 64 "method $k: the crop preview"
    pic_expect_same_region "$shot" 96 156 "$shot" 592 144 128 64 "method $k: the crop preview"
    method[$k]=$(pic_hash "$shot" 592 144 128 64)
    pic_expect_same_region "$captured" 592 400 "$shot" 592 400 128 64 "the capture after key $k"
done
[ "${method[1]}" != "${method[2]}" ] && [ "${method[2]}" != "${method[3]}" ] &&
    [ "${method[1]}" != "${method[3]}" ] || e2e_fail "the keys 1, 2 and 3 did not give three different ditherings"

e2e_key Escape
e2e_expect_exit 0
echo "PASS: capture and keys"
