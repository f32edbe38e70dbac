#!/usr/bin/env bash
# The window layer's input, on the probe program (probe.cpp), which prints
# every key and pointer call it gets: key codes (typed characters as code
# points, Return and keypad Enter 13, arrows 356..359, modifiers twice,
# auto-repeat, the keypad's digits by NumLock), pointer positions and buttons
# (drags outside the window with negative positions, Control and Alt with the
# left button), the clipboard served to other programs, and Escape ending the
# program with status 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start_program "$E2E_BINDIR/e2e_probe" monocrop
out="$E2E_TMP/app.out"
mark() { wc -l <"$out"; }
since() { sleep 0.3; tail -n +$(($1 + 1)) "$out" | grep -E "$2" | tr '\n' ' ' | sed 's/ $//'; }
expect() { [ "$2" = "$3" ] || e2e_fail "$1: got [$2], expected [$3]"; }

# Keys.
m=$(mark)
e2e_key shift+equal KP_Add Return KP_Enter Left Up Right Down ctrl+a F1 eacute
expect "key presses" "$(since "$m" '^keyPressed' | sed 's/keyPressed //g')" \
    "1 4097 43 43 13 13 356 357 358 359 2 4098 97 257 233"
expect "'+' typed with shift is released as 43" "$(since "$m" '^keyReleased 43$')" "keyReleased 43 keyReleased 43"

# The keypad's 1, 2, 3 and Enter (keycodes 87, 88, 89 and 104) follow NumLock
# (keycode 77): off, the digit keys are End, Down and Page Down and arrive
# with codes of their own (0x110000 plus GLFW's key); on, they type digits.
other=$((0x110000))
m=$(mark)
e2e_key 87 88 89 104
expect "keypad, NumLock off" "$(since "$m" '^keyPressed' | sed 's/keyPressed //g')" \
    "$((other + 321)) $((other + 322)) $((other + 323)) 13"
m=$(mark)
e2e_key 77 87 88 89 104 77
expect "keypad, NumLock on" "$(since "$m" '^keyPressed' | sed 's/keyPressed //g')" \
    "$((other + 282)) 49 50 51 13 $((other + 282))"

# A key held down reaches the program as one press while the server's
# auto-repeat is off (as e2e_init left it, before the program connected), and
# as repeated presses while it is on.
held_minus_presses() {
    local m
    m=$(mark)
    xdotool keydown minus
    sleep 1.5
    xdotool keyup minus
    since "$m" '^keyPressed 45$' | wc -w
}
n=$(held_minus_presses)
[ "$n" -eq 2 ] || e2e_fail "holding '-' with auto-repeat off gave $((n / 2)) presses, expected 1"
e2e_autorepeat on
n=$(held_minus_presses)
[ "$n" -ge 6 ] || e2e_fail "holding '-' gave $((n / 2)) presses, expected auto-repeat"
e2e_autorepeat off

# Pointer: the window away from the screen's corner, so that a drag can leave
# it to the left and above.
xdotool windowmove --sync "$E2E_WIN" 100 100
m=$(mark)
e2e_move 50 60
sleep 0.2
xdotool mousedown 1
sleep 0.1
e2e_move -80 -70
sleep 0.1
e2e_move 700 500
sleep 0.1
xdotool mouseup 1
expect "a drag out of the window" "$(since "$m" '^mouse' | sed 's/^.*\(mouseMoved 50 60 mousePressed\)/\1/')" \
    "mouseMoved 50 60 mousePressed 50 60 0 mouseDragged -80 -70 0 mouseDragged 700 500 0 mouseReleased 700 500 0"

e2e_move 20 30
sleep 0.2
m=$(mark)
xdotool keydown ctrl click 1 keyup ctrl keydown alt click 1 keyup alt click 3 click 2
expect "buttons" "$(since "$m" '^mousePressed')" \
    "mousePressed 20 30 2 mousePressed 20 30 1 mousePressed 20 30 2 mousePressed 20 30 1"

# The clipboard, read by another program while the probe runs.
e2e_key v
sleep 0.2
clip=$(e2e_clipboard | od -An -c | tr -s ' ')
want=$(printf 'probe clipboard\r\nsecond line' | od -An -c | tr -s ' ')
expect "clipboard" "$clip" "$want"

e2e_key Escape
e2e_expect_exit 0
echo "PASS: toolkit input"
