#!/usr/bin/env bash
# A picture wider than the GPU's texture limit (20,000 x 1,000; llvmpipe
# allows 16,384) opens and shows correctly in the preview, also where the
# preview shows its part beyond the limit after panning there.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# Red up to x 16383, then blue, with a green stripe over x 16400..16409;
# every row alike. Written as a 24-bit BMP by hand: ImageMagick's policy
# refuses pictures this wide.
le() { # VALUE BYTES: little-endian bytes as printf escapes
    local v=$1 i
    for ((i = 0; i < $2; i++)); do printf '\\x%02x' $(((v >> (8 * i)) & 255)); done
}
pic="$E2E_TMP/wide.bmp"
row="$E2E_TMP/row"
{
    printf '\x28\x28\xc8%.0s' $(seq 16384) # blue, green, red
    printf '\xdc\x3c\x28%.0s' $(seq 16)
    printf '\x3c\xc8\x1e%.0s' $(seq 10)
    printf '\xdc\x3c\x28%.0s' $(seq 3590)
} >"$row"
for i in $(seq 10); do cat "$row"; done >"$row.10"
{
    printf "BM$(le $((54 + 60000 * 1000)) 4)$(le 0 4)$(le 54 4)"
    printf "$(le 40 4)$(le 20000 4)$(le 1000 4)$(le 1 2)$(le 24 2)$(le 0 4)$(le $((60000 * 1000)) 4)"
    printf "$(le 2835 4)$(le 2835 4)$(le 0 4)$(le 0 4)"
    for i in $(seq 100); do cat "$row.10"; done
} >"$pic"
rm -f "$row" "$row.10"

e2e_start
e2e_move 790 590  # the crop frame there: nothing dithered inside the preview
e2e_key space
e2e_choose_file "$pic"
# Decoding and dithering 20 megapixels take a moment.
opened() { e2e_expect_uniform "$1" 0 0 512 600 200,40,40 "the picture's left end, 1:1 at the preview's top-left"; }
e2e_shot_until opened png opened >/dev/null

# Pan 16,000 pixels to the right with 32 drags of 500 pixels to the left;
# the preview then shows x 16000..16511. (Dragging is quicker than 16,000
# arrow keys, which would also have to come at least a millisecond apart:
# GLFW drops a repeated press with the timestamp of the previous one.)
read -r ox oy < <(e2e_window_origin)
for i in $(seq 32); do
    xdotool mousemove --sync $((ox + 505)) $((oy + 300)) mousedown 1 \
        mousemove --sync $((ox + 5)) $((oy + 300)) mouseup 1
done
e2e_move 790 590  # the frame out of the preview again
panned() {
    e2e_expect_uniform "$1" 0 0 384 600 200,40,40 "x 16000..16383 of the picture"
    e2e_expect_uniform "$1" 384 0 16 600 40,60,220 "x 16384..16399, past the texture limit"
    e2e_expect_uniform "$1" 400 0 10 600 30,200,60 "the green stripe at x 16400..16409"
    e2e_expect_uniform "$1" 410 0 102 600 40,60,220 "x 16410..16511"
    e2e_expect_uniform "$1" 512 0 48 600 54,54,54 "nothing drawn past the preview"
}
e2e_shot_until panned png panned >/dev/null

e2e_key Escape
e2e_expect_exit 0
echo "PASS: a picture wider than the texture limit"
