#!/usr/bin/env bash
# Each way of ending the program ends it with status 0 and without a crash:
# Escape, the window's close button, and the terminate, quit, interrupt,
# hang-up and abort signals.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

for way in Escape close TERM QUIT INT HUP ABRT; do
    e2e_start
    sleep 0.3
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
echo "PASS: exit paths"
