#!/usr/bin/env bash
# The program under a window manager (openbox): minimised it draws no frames
# and so takes next to no processor time, where it would otherwise draw 60
# frames a second for nobody; restored it draws the picture again as it was;
# a terminate signal while it is minimised ends it with status 0. And a close
# request through the window manager while the open dialog is shown ends the
# program with status 0, without the manager's "not responding" prompt.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_picture.sh"
pic_begin "$@"
e2e_start_wm

pic_start_framed
pic_open "$pics/rgb.png"
# (The window manager's frame may shift the screenshots a little: they are
# only compared with each other.)
picture_shown() { pic_colours "$1" 0 0 100 60 | grep -q "$PIC_RED" || e2e_fail "the picture is not shown"; }
before=$(e2e_shot_until before ppm picture_shown)

# Minimised: WM_STATE iconic. A generous bound on the share of a core over
# two seconds: drawing, the program takes tens of percent even on a busy
# machine; waiting, next to nothing.
xdotool windowminimize "$E2E_WIN"
e2e_wait_wm_state "$E2E_WIN" Iconic || e2e_fail "the window manager did not minimise the window"
sleep 0.5  # the frame that was on its way
t0=$(e2e_cpu_ticks)
sleep 2
used=$(($(e2e_cpu_ticks) - t0))
hz=$(getconf CLK_TCK)
e2e_log "minimised: $used ticks of $((2 * hz)) in 2 s"
[ "$used" -le $((2 * hz / 10)) ] || e2e_fail "minimised, the program took $((100 * used / (2 * hz)))% of a core"

# Restored: the same picture again.
xdotool windowactivate --sync "$E2E_WIN"
e2e_wait_wm_state "$E2E_WIN" Normal || e2e_fail "the window manager did not restore the window"
same_as_before() { pic_expect_same_region "$before" 0 0 "$1" 0 0 800 600 "the window after it was restored"; }
e2e_shot_until after ppm same_as_before >/dev/null

# A terminate signal while minimised.
xdotool windowminimize "$E2E_WIN"
e2e_wait_wm_state "$E2E_WIN" Iconic || e2e_fail "the window manager did not minimise the window again"
kill -s TERM "$E2E_PID"
e2e_expect_exit 0 3

# Closed through the window manager while the dialog is open: the manager
# asks the program to close and pings it; the dialog is cancelled and the
# program ends, before the manager could offer to kill it.
e2e_start
e2e_key space
e2e_wait_window "^Select a jpg or png or bmp\$" >/dev/null || e2e_fail "no open dialog appeared"
"$E2E_BINDIR/e2e_xclose" --wm "$E2E_WIN"
e2e_expect_exit 0 10
if e2e_wait_window "not responding" 1 >/dev/null; then e2e_fail "the window manager found the program not responding"; fi
echo "PASS: minimised, and closed through the window manager"
