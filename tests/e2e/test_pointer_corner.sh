#!/usr/bin/env bash
# The pointer on the window's top-left pixel, (0, 0), where GLFW's X11
# backend drops the motion event: the probe (probe.cpp) still gets the move
# and a click there at (0, 0), also when the click follows the move at once;
# in the program the Return key then captures the frame centred on (0, 0),
# the 64 x 32 corner of the picture that the preview shows inside it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_picture.sh"
pic_begin "$@"
expect() { [ "$2" = "$3" ] || e2e_fail "$1: got [$2], expected [$3]"; }

e2e_start_program "$E2E_BINDIR/e2e_probe" monocrop
out="$E2E_TMP/app.out"
last_press() { grep '^mousePressed' "$out" | tail -n 1; }
# click_released N: waits for the Nth release.
click_released() {
    local deadline=$(($(date +%s%N) + 10 * 1000000000))
    until [ "$(grep -c '^mouseReleased' "$out")" -ge "$1" ]; do
        [ "$(date +%s%N)" -lt "$deadline" ] || e2e_fail "the click number $1 did not reach the probe"
        sleep 0.05
    done
}

e2e_move 100 100
e2e_wait_line "$out" '^mouseMoved 100 100$' 5 || e2e_fail "the move to (100, 100) did not reach the probe"
e2e_move 0 0
e2e_wait_line "$out" '^mouseMoved 0 0$' 5 || e2e_fail "the move to (0, 0) did not reach the probe"
xdotool click 1
click_released 1
expect "a click at (0, 0)" "$(last_press)" "mousePressed 0 0 0"

# The move and the click in one go: the press may come in the same batch of
# events as the move that GLFW drops.
e2e_move 40 30
e2e_wait_line "$out" '^mouseMoved 40 30$' 5 || e2e_fail "the move to (40, 30) did not reach the probe"
xdotool mousemove 0 0 click 1
click_released 2
expect "a click at (0, 0) right after the move" "$(last_press)" "mousePressed 0 0 0"
e2e_key Escape
e2e_expect_exit 0

# In the program: the frame centred on (0, 0) reaches 64 pixels right and 32
# down into the preview, and the capture drawn at (592, 400) has that size.
pic_start_framed
pic_open "$pics/rgb.png"
e2e_move 0 0
e2e_key Return
corner_capture() {
    pic_expect_extent "$1" 512 342 288 130 "$PIC_BG" "592 400 655 431" "the capture after a move to (0, 0) and Return"
    pic_expect_dithered "$1" 592 400 64 32 "the capture after a move to (0, 0) and Return"
}
e2e_shot_until corner ppm corner_capture >/dev/null
e2e_key Escape
e2e_expect_exit 0
echo "PASS: the pointer at the window's corner"
