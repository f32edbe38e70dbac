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
# since MARK REGEX [SED]: the lines after the first MARK ones that match, in one
# line, edited by the sed script.
since() { tail -n +$(($1 + 1)) "$out" | grep -E "$2" | tr '\n' ' ' | sed 's/ $//' | sed "${3:-}"; }
# expect WHAT MARK REGEX EXPECTED [SED]: waits until `since MARK REGEX SED` is EXPECTED.
expect() {
    e2e_until 0 since_is "$@" || e2e_fail "$1: got [$(since "$2" "$3" "${5:-}")], expected [$4]"
}
since_is() { [ "$(since "$2" "$3" "${5:-}")" = "$4" ]; }

# Keys.
m=$(mark)
e2e_key shift+equal KP_Add Return KP_Enter Left Up Right Down ctrl+a F1 eacute
expect "key presses" "$m" '^keyPressed' "1 4097 43 43 13 13 356 357 358 359 2 4098 97 257 233" 's/keyPressed //g'
expect "'+' typed with shift is released as 43" "$m" '^keyReleased 43$' "keyReleased 43 keyReleased 43"

# The keypad's 1, 2, 3 and Enter (keycodes 87, 88, 89 and 104) follow NumLock
# (keycode 77): off, the digit keys are End, Down and Page Down and arrive
# with codes of their own (0x110000 plus GLFW's key); on, they type digits.
other=$((0x110000))
m=$(mark)
e2e_key 87 88 89 104
expect "keypad, NumLock off" "$m" '^keyPressed' "$((other + 321)) $((other + 322)) $((other + 323)) 13" 's/keyPressed //g'
m=$(mark)
e2e_key 77 87 88 89 104 77
expect "keypad, NumLock on" "$m" '^keyPressed' "$((other + 282)) 49 50 51 13 $((other + 282))" 's/keyPressed //g'

# A key held down reaches the program as one press while the server's
# auto-repeat is off (as e2e_init left it, before the program connected), and
# as repeated presses while it is on. (The hold itself lasts 1.5 s; then the
# count waits for the key's release to arrive.)
held_minus_presses() {
    local m
    m=$(mark)
    xdotool keydown minus
    sleep 1.5
    xdotool keyup minus
    e2e_until 0 released_minus "$m" || e2e_fail "the release of a held '-' did not arrive"
    since "$m" '^keyPressed 45$' | wc -w
}
released_minus() { [ -n "$(since "$1" '^keyReleased 45$')" ]; }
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
expect "a drag out of the window" "$m" '^mouse' \
    "mouseMoved 50 60 mousePressed 50 60 0 mouseDragged -80 -70 0 mouseDragged 700 500 0 mouseReleased 700 500 0" \
    's/^.*\(mouseMoved 50 60 mousePressed\)/\1/'

e2e_move 20 30
sleep 0.2
m=$(mark)
xdotool keydown ctrl click 1 keyup ctrl keydown alt click 1 keyup alt click 3 click 2
expect "buttons" "$m" '^mousePressed' \
    "mousePressed 20 30 2 mousePressed 20 30 1 mousePressed 20 30 2 mousePressed 20 30 1"

# The clipboard, read by another program while the probe runs.
e2e_key v
want=$(printf 'probe clipboard\r\nsecond line' | od -An -c | tr -s ' ')
clip_is_wanted() { [ "$(od -An -c "$1" | tr -s ' ')" = "$want" ]; }
e2e_wait_clipboard "$E2E_TMP/clip.txt" clip_is_wanted ||
    e2e_fail "clipboard: got [$(od -An -c "$E2E_TMP/clip.txt" | tr -s ' ')], expected [$want]"

e2e_key Escape
e2e_expect_exit 0
echo "PASS: toolkit input"
