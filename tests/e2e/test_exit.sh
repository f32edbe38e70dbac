#!/usr/bin/env bash
# Each way of ending the program ends it with status 0 and without a crash:
# Escape, the window's close button, and the terminate, quit, interrupt,
# hang-up and abort signals; a terminate signal also while the open dialog is
# shown and before a backlog of slow input.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

for way in Escape close TERM QUIT INT HUP ABRT; do
    e2e_start
    case $way in
    Escape) e2e_key Escape ;;
    close) e2e_close_button ;;
    *) kill -s "$way" "$E2E_PID" ;;
    esac
    e2e_wait_exit 10
    [ "$E2E_STATUS" = 0 ] || e2e_fail "ended by $way: exit status $E2E_STATUS, expected 0"
    if grep -Eqi 'segmentation|core dumped|abort|sanitizer|terminate called' "$E2E_TMP/app.err"; then
        e2e_fail "ended by $way: $(cat "$E2E_TMP/app.err")"
    fi
    e2e_log "ended by $way: status 0"
done

# A terminate signal while the open dialog is shown cancels the dialog, and
# the program ends at once with status 0.
e2e_start
e2e_key space
e2e_wait_window "^Select a jpg or png or bmp\$" >/dev/null || e2e_fail "no open dialog appeared"
t0=$(date +%s%N)
kill -s TERM "$E2E_PID"
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "TERM with the dialog open: exit status $E2E_STATUS, expected 0"
e2e_log "TERM with the dialog open: status 0 after $((($(date +%s%N) - t0) / 1000000)) ms"

# A terminate signal that arrives before a backlog of slow key presses (the
# probe's 's' takes 300 ms; 20 of them are queued while the program is
# stopped) ends the program without working the backlog off.
e2e_start_program "$E2E_BINDIR/e2e_probe" monocrop
e2e_focus
kill -s STOP "$E2E_PID"
xdotool key --delay 40 $(printf 's %.0s' $(seq 20))
kill -s TERM "$E2E_PID"
t0=$(date +%s%N)
kill -s CONT "$E2E_PID"
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "TERM before a backlog: exit status $E2E_STATUS, expected 0"
slow=$(grep -c '^keyPressed 115$' "$E2E_TMP/app.out" || true)
[ "$slow" -lt 20 ] || e2e_fail "TERM before a backlog: all $slow slow presses were still handled"
grep -qx 'destroyed' "$E2E_TMP/app.out" || e2e_fail "TERM before a backlog: the app was not destroyed"
e2e_log "TERM before a backlog: status 0 after $((($(date +%s%N) - t0) / 1000000)) ms and $slow of 20 slow presses"
echo "PASS: exit paths"
