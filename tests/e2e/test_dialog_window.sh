#!/usr/bin/env bash
# The program's window while the open dialog is shown, on the probe program
# (probe.cpp; key 'o'), which prints every key and pointer call it gets: the
# window answers a window manager's ping, and the keys, clicks, drags and
# scrolls it is given are dropped, not delivered once the dialog has closed;
# a close request cancels the dialog and ends the program with status 0.
# Whichever way the dialog is closed (Escape, Cancel, Open, a typed path and
# Return, a double click, its window's close button), GTK prints no
# Gtk-CRITICAL line. In the program, input sent to its window while the
# dialog is open changes nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_picture.sh"
e2e_init "$@"

pics="$E2E_TMP/pictures"
mkdir -p "$pics"
printf 'not really a picture' >"$pics/only.png"
only=$(readlink -f "$pics/only.png")

e2e_start_program "$E2E_BINDIR/e2e_probe" monocrop
out="$E2E_TMP/app.out"
title="Probe dialog"
expect() { [ "$2" = "$3" ] || e2e_fail "$1: got [$2], expected [$3]"; }

# open_dialog: 'o' typed into the window; prints the dialog's id.
open_dialog() {
    e2e_key o
    e2e_wait_window "^${title}\$" || e2e_fail "no dialog appeared"
}

# dialog_result N: waits for the Nth dialog result the probe prints; prints it.
dialog_result() {
    e2e_wait_line "$out" "^dialog" 10 || e2e_fail "no dialog result"
    local deadline=$(($(date +%s%N) + 10 * 1000000000))
    until [ "$(grep -c '^dialog' "$out")" -ge "$1" ]; do
        [ "$(date +%s%N)" -lt "$deadline" ] || e2e_fail "no dialog result number $1"
        sleep 0.05
    done
    grep '^dialog' "$out" | sed -n "${1}p"
}

# focus_dialog ID: the keyboard to the dialog, once its location field can take keys.
focus_dialog() {
    timeout 10 xdotool windowfocus --sync "$1" || e2e_fail "could not focus the dialog"
    sleep 0.5
}

expect_no_critical() {
    if grep -q 'CRITICAL' "$E2E_TMP/app.err"; then
        e2e_fail "GTK complained: $(grep 'CRITICAL' "$E2E_TMP/app.err" | head -n 3)"
    fi
}

ping_window() { "$E2E_BINDIR/e2e_xping" "$E2E_WIN" 5 || e2e_fail "$1: the window did not answer a ping"; }

# Input to the window while the dialog is open. Without a window manager the
# dialog covers the window: raise the window above it, then type and click.
dialog=$(open_dialog)
e2e_wait_line "$out" '^keyPressed 111$' 5 || e2e_fail "the 'o' did not reach the probe"
m=$(wc -l <"$out")
ping_window "the dialog just opened"
xdotool windowraise "$E2E_WIN"
e2e_key 1 Escape space Return
e2e_click 100 100
e2e_drag 200 200 260 230
xdotool click 4 click 5
# The answer to a ping sent after the input shows that the window has taken
# (and dropped) all of it.
ping_window "after keys and clicks"
focus_dialog "$dialog"
xdotool key Escape
expect "Escape in the dialog" "$(dialog_result 1)" "dialog 0 [] []"
# Nothing of the input comes after the dialog; the next key does.
e2e_key x
e2e_wait_line "$out" '^keyReleased 120$' 5 || e2e_fail "a key after the dialog did not reach the probe"
expect "what reached the probe from the dialog's opening to the key after it" \
    "$(tail -n +$((m + 1)) "$out" | tr '\n' ' ' | sed 's/ $//')" "dialog 0 [] [] keyPressed 120 keyReleased 120"

# The other ways of closing it.
dialog=$(open_dialog)
focus_dialog "$dialog"
xdotool key alt+c
expect "Cancel" "$(dialog_result 2)" "dialog 0 [] []"

dialog=$(open_dialog)
focus_dialog "$dialog"
xdotool key ctrl+l
sleep 0.5
xdotool type --delay 10 "$only"
sleep 0.5
xdotool key alt+o
expect "a typed path and Open" "$(dialog_result 3)" "dialog 1 [$only] [only.png]"

e2e_key o
e2e_choose_file "$only" "$title"
expect "a typed path and Return" "$(dialog_result 4)" "dialog 1 [$only] [only.png]"

# The dialog opens on the recently used files, the chosen one alone in the
# list's first row, 36 pixels below the dialog's top (below the column titles).
dialog=$(open_dialog)
focus_dialog "$dialog"
xdotool mousemove --window "$dialog" 250 36 click --repeat 2 --delay 80 1
expect "a double click on a file" "$(dialog_result 5)" "dialog 1 [$only] [only.png]"

dialog=$(open_dialog)
focus_dialog "$dialog"
"$E2E_BINDIR/e2e_xclose" "$dialog"
expect "the dialog's close button" "$(dialog_result 6)" "dialog 0 [] []"

# A close request for the window while the dialog is open: the dialog is
# cancelled and the program ends as after any close.
dialog=$(open_dialog)
ping_window "before the close request"
e2e_close_button
e2e_expect_exit 0 10
expect "the close request" "$(dialog_result 7)" "dialog 0 [] []"
expect "the end" "$(tail -n 2 "$out" | tr '\n' ' ')" "destroyed status 0 "

expect_no_critical

# In the program, with a picture open and a capture made: a click in the
# preview, '1' and Escape sent to the window while the dialog is open change
# nothing. Once the dialog is cancelled the window shows what it showed
# before (the frame where it was, the capture, the Atkinson dithering), and
# the program goes on.
pics="$E2E_TMP/set"
pic_make_set "$pics"
pic_start_framed
pic_open "$pics/rgb.png"
e2e_click 170 120
capture_shown() { pic_expect_dithered "$1" 592 400 128 64 "the capture"; }
before=$(e2e_shot_until before ppm capture_shown)
e2e_key space
dialog=$(e2e_wait_window "^Select a jpg or png or bmp\$") || e2e_fail "no open dialog appeared"
xdotool windowraise "$E2E_WIN"
e2e_click 400 500
e2e_key 1 Escape
ping_window "the program, after the click and keys"
focus_dialog "$dialog"
xdotool key Escape
e2e_wait_no_window "^Select a jpg or png or bmp\$" 10 || e2e_fail "the open dialog did not close"
as_before() { pic_expect_same_region "$before" 0 0 "$1" 0 0 800 600 "the window before the dialog and after it"; }
e2e_running || e2e_fail "the program ended: the Escape typed into its window while the dialog was open reached it"
e2e_shot_until after ppm as_before >/dev/null
e2e_running || e2e_fail "the program ended: the Escape typed into its window while the dialog was open reached it"
e2e_key Escape
e2e_expect_exit 0
expect_no_critical
echo "PASS: the window behind the dialog"
