#!/usr/bin/env bash
# Command-line arguments are ignored: started with some, the program shows
# exactly the same window as without, and ends the same way.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start
plain=$(e2e_shot plain)
e2e_key Escape
e2e_expect_exit 0
cp "$E2E_TMP/app.err" "$E2E_TMP/plain.err"

e2e_start --help -v picture.png "$E2E_TMP" ""
[ "$(e2e_window_size)" = 800x600 ] || e2e_fail "with arguments the window is $(e2e_window_size)"
like_plain() {
    local diff
    diff=$(compare -metric AE "$plain" "$1" null: 2>&1) || true
    [ "$diff" = 0 ] || e2e_fail "with arguments $diff pixels differ from the plain start"
}
e2e_shot_until arguments png like_plain >/dev/null
e2e_key Escape
e2e_expect_exit 0

cmp -s "$E2E_TMP/plain.err" "$E2E_TMP/app.err" || e2e_fail "with arguments the program wrote: $(cat "$E2E_TMP/app.err")"
echo "PASS: arguments ignored"
