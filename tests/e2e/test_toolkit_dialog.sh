#!/usr/bin/env bash
# The open dialog on the probe program (probe.cpp; key 'o'): the GTK file
# chooser answered by typing a path, a symbolic link resolved to its target,
# Cancel giving no file, the dialog transient for the program's window;
# afterwards the program draws again and has the keyboard back without being
# focused by the test.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

pics="$E2E_TMP/pictures"
mkdir -p "$pics"
printf 'not really a picture' >"$pics/target.png"
ln -s "$pics/target.png" "$pics/link.png"
target=$(readlink -f "$pics/target.png")

e2e_start_program "$E2E_BINDIR/e2e_probe" monocrop
out="$E2E_TMP/app.out"

# last_dialog_is LINE: the probe's last dialog line is that one.
last_dialog_is() { [ "$(grep '^dialog' "$out" | tail -n 1)" = "$1" ]; }

e2e_key o
e2e_choose_file "$pics/link.png" "Probe dialog"
e2e_until 0 last_dialog_is "dialog 1 [$target] [target.png]" ||
    e2e_fail "chosen link: got [$(grep '^dialog' "$out" | tail -n 1)], expected its target $target"

# Transient for the program's window, so a window manager keeps it above.
e2e_key o
dialog=$(e2e_wait_window "^Probe dialog\$") || e2e_fail "no dialog appeared"
parent=$(xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
[ -n "$parent" ] && [ "$((parent))" = "$E2E_WIN" ] ||
    e2e_fail "the dialog is transient for [$parent], not the program's window ($E2E_WIN)"
e2e_choose_file "" "Probe dialog"
e2e_until 0 last_dialog_is "dialog 0 [] []" || e2e_fail "cancel: got [$(grep '^dialog' "$out" | tail -n 1)]"

# Back in front with the keyboard: keys typed without focusing again arrive.
e2e_shot_until after-dialog png e2e_expect_pixel 403 103 200,100,0 "the probe's scene after the dialog" >/dev/null
xdotool key Return
returned() { tail -n 2 "$out" | grep -qx 'keyPressed 13'; }
e2e_until 0 returned || e2e_fail "Return after the dialog did not reach the program"
xdotool key Escape
e2e_expect_exit 0
echo "PASS: toolkit dialog"
