# End-to-end test harness: a private X server (Xvfb) per test, the program
# under test in it, and the tools to act and look as a person would (xdotool
# for the pointer and keys, ImageMagick for screenshots and pixels, xclip for
# the clipboard).
#
# A test script starts with
#     source "$(dirname "$0")/lib.sh"
#     e2e_init "$@"        # $1: path of the monocrop executable
# and then uses the functions below. Coordinates are window coordinates:
# screenshots are cropped to the window, pointer positions are taken relative
# to it. Everything started here is stopped on exit, whatever happens.
#
# Nothing is looked at after a fixed pause: every look waits, up to a
# deadline, for what it checks (e2e_until, e2e_shot_until). The deadline is
# generous, for a slow or emulated machine; a passing run waits no longer
# than the program takes.

set -euo pipefail

E2E_BIN=""        # the program under test
E2E_BINDIR=""     # its folder: the helper programs are built beside it
E2E_TMP=""        # scratch folder of this test
E2E_PID=""        # the running program
E2E_WIN=""        # its window
E2E_STATUS=""     # its exit status, after e2e_wait_exit
E2E_XVFB_PID=""
E2E_DEADLINE=${E2E_DEADLINE:-60}  # seconds any one wait may take
# A point every window of the programs under test shows from its first frame
# on, "X Y R,G,B": the preview's grey in monocrop, the filled rectangle in
# the probe.
E2E_FIRST_FRAME=${E2E_FIRST_FRAME:-"0 0 80,80,80"}

e2e_log() { echo "[$(date +%H:%M:%S)] $*" >&2; }

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# e2e_until SECONDS COMMAND [ARG...]: runs the command (in a subshell, so
# that a check that fails with e2e_fail only ends that try) until it
# succeeds; 0 SECONDS means E2E_DEADLINE. Returns 1 when the time is up,
# with the last try's messages on stderr.
e2e_until() {
    local limit=$1 end why="$E2E_TMP/why.$BASHPID"
    shift
    [ "$limit" = 0 ] && limit=$E2E_DEADLINE
    end=$((SECONDS + limit))
    while :; do
        ("$@") 2>"$why" && { rm -f "$why"; return 0; }
        [ "$SECONDS" -lt "$end" ] || { cat "$why" >&2; rm -f "$why"; return 1; }
        sleep 0.1
    done
}

e2e_cleanup() {
    local rc=$?
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill -KILL "$E2E_PID" 2>/dev/null || true
        wait "$E2E_PID" 2>/dev/null || true
    fi
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
    fi
    if [ "$rc" -ne 0 ] && [ -n "$E2E_TMP" ]; then
        echo "--- program output (last lines) ---" >&2
        tail -n 40 "$E2E_TMP"/app.out "$E2E_TMP"/app.err >&2 2>/dev/null || true
        echo "--- scratch folder kept: $E2E_TMP" >&2
    elif [ -n "$E2E_TMP" ]; then
        rm -rf "$E2E_TMP"
    fi
    exit "$rc"
}

# Starts the X server on a display it picks itself (-displayfd), so tests run
# in parallel, and waits until it answers.
e2e_init() {
    [ $# -ge 1 ] || e2e_fail "usage: $0 PATH-OF-MONOCROP"
    E2E_BIN=$(readlink -f "$1")
    E2E_BINDIR=$(dirname "$E2E_BIN")
    [ -x "$E2E_BIN" ] || e2e_fail "not an executable: $1"
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/monocrop-e2e.XXXXXX")
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM

    # -noreset: the server keeps its settings (key auto-repeat off, below)
    # when its last client disconnects, as it does between two programs.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$E2E_TMP/display" 2>"$E2E_TMP/xvfb.log" &
    E2E_XVFB_PID=$!
    e2e_until 0 e2e_xvfb_told_display && [ -s "$E2E_TMP/display" ] ||
        e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$E2E_TMP/display")"
    e2e_until 0 xdpyinfo >/dev/null || e2e_fail "X server $DISPLAY does not answer"

    # A quiet, private desktop session: settings in memory, no accessibility
    # bus, a home of its own (the file chooser writes its recent files there),
    # one rasteriser thread per program so parallel tests share the cores.
    export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 LP_NUM_THREADS=1 MAGICK_THREAD_LIMIT=1
    export HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP/run"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # A blinking text cursor would keep a dialog from ever looking settled.
    mkdir -p "$HOME/.config/gtk-3.0"
    printf '[Settings]\ngtk-cursor-blink=false\n' >"$HOME/.config/gtk-3.0/settings.ini"
    # Under load xdotool can hold a key longer than the repeat delay, and the
    # server would then deliver it twice (a second space, a second dialog).
    e2e_autorepeat off
    e2e_log "X server on $DISPLAY, scratch $E2E_TMP"
}

# The display Xvfb picked, once it is written (and Xvfb still runs).
e2e_xvfb_told_display() {
    [ -s "$E2E_TMP/display" ] && return 0
    ! kill -0 "$E2E_XVFB_PID" 2>/dev/null  # gone: no use waiting
}

# e2e_autorepeat on|off: the X server's key auto-repeat.
e2e_autorepeat() { "$E2E_BINDIR/e2e_autorepeat" "$1" || e2e_fail "could not turn key auto-repeat $1"; }

# e2e_start [ARG...]: starts the program (from the scratch folder, so the
# working folder is not the executable's) and waits for its window and its
# first frame (E2E_FIRST_FRAME).
e2e_start() { e2e_start_program "$E2E_BIN" monocrop "$@"; }

# e2e_start_program EXE WINDOW-NAME [ARG...]
e2e_start_program() {
    local exe=$1 name=$2
    shift 2
    (cd "$E2E_TMP" && exec "$exe" "$@") >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
    E2E_PID=$!
    E2E_STATUS=""
    E2E_WIN=$(e2e_wait_window "^${name}\$") || e2e_fail "no window \"$name\" appeared"
    # Mapped is not drawn: until its first frame the window shows whatever
    # lay below it.
    e2e_wait_pixel $E2E_FIRST_FRAME >/dev/null
}

# e2e_wait_window NAME-REGEX [SECONDS]: prints the id of a visible window with
# that name once there is one.
e2e_wait_window() {
    local s=${2:-$E2E_DEADLINE}
    timeout "$s" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# e2e_wait_no_window NAME-REGEX [SECONDS]: waits until no such window is visible.
e2e_wait_no_window() { e2e_until "${2:-0}" e2e_no_window "$1"; }
e2e_no_window() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

e2e_running() { [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; }
e2e_ended() { ! e2e_running; }

# e2e_wait_exit [SECONDS]: waits for the program to end; sets E2E_STATUS.
e2e_wait_exit() {
    e2e_until "${1:-0}" e2e_ended || e2e_fail "the program did not end within ${1:-$E2E_DEADLINE} s"
    E2E_STATUS=0
    wait "$E2E_PID" || E2E_STATUS=$?
    E2E_PID=""
}

# e2e_expect_exit STATUS [SECONDS]
e2e_expect_exit() {
    e2e_wait_exit "${2:-0}"
    [ "$E2E_STATUS" = "$1" ] || e2e_fail "exit status $E2E_STATUS, expected $1"
}

# "WxH" of the program's window.
e2e_window_size() {
    xdotool getwindowgeometry "$E2E_WIN" | sed -n 's/.*Geometry: *\([0-9]*x[0-9]*\).*/\1/p'
}

# "X Y" of the window's top-left corner on the screen.
e2e_window_origin() {
    xdotool getwindowgeometry "$E2E_WIN" | sed -n 's/.*Position: *\([-0-9]*\),\([-0-9]*\).*/\1 \2/p'
}

e2e_focus() { timeout 10 xdotool windowfocus --sync "$E2E_WIN" || e2e_fail "could not focus the window"; }

# e2e_key KEY...: focuses the window and presses the keys (xdotool names:
# space, Return, KP_Enter, plus, minus, Left, Escape, shift+equal ...). The
# keys go 40 ms apart: GLFW drops a press of the same key with the same
# timestamp as the one before.
e2e_key() {
    e2e_focus
    xdotool key --delay 40 "$@"
}

# e2e_move X Y: the pointer to window point (X, Y) (may lie outside it).
e2e_move() {
    local ox oy X Y SCREEN WINDOW
    read -r ox oy < <(e2e_window_origin)
    # --sync waits for a motion event, which never comes when the pointer is there already.
    eval "$(xdotool getmouselocation --shell)"
    [ "$X" -eq $((ox + $1)) ] && [ "$Y" -eq $((oy + $2)) ] && return 0
    xdotool mousemove --sync $((ox + $1)) $((oy + $2)) 2>/dev/null || xdotool mousemove $((ox + $1)) $((oy + $2))
}

# e2e_click X Y [BUTTON]: moves there and clicks (1 left, 2 middle, 3 right).
e2e_click() {
    e2e_move "$1" "$2"
    sleep 0.1
    xdotool click "${3:-1}"
}

# e2e_drag X0 Y0 X1 Y1 [BUTTON]: press at the first point, move to the second in steps, release.
e2e_drag() {
    local b=${5:-1} i steps=8
    e2e_move "$1" "$2"
    sleep 0.1
    xdotool mousedown "$b"
    for i in $(seq $steps); do
        e2e_move $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
        sleep 0.03
    done
    xdotool mouseup "$b"
}

# e2e_close_button: what a window manager's close button does.
e2e_close_button() { "$E2E_BINDIR/e2e_xclose" "$E2E_WIN"; }

# e2e_shot NAME [png|ppm]: a screenshot of the window once the picture has settled (two
# captures a moment apart agree, so a slow frame under load is not caught
# half-way); prints the file's path. A program busy inside one long handler
# draws nothing and so looks settled, and a program that has not yet seen an
# action still shows the state before it: to look at what an action brings,
# use e2e_shot_until or e2e_wait_pixel.
e2e_shot() {
    local raw="$E2E_TMP/$1.grab.ppm" last="$E2E_TMP/$1.last.ppm" out="$E2E_TMP/$1.${2:-png}" i
    sleep "${E2E_SETTLE:-0.1}"
    e2e_grab "$last"
    for i in $(seq 20); do
        sleep 0.2
        e2e_grab "$raw"
        cmp -s "$raw" "$last" && break
        mv "$raw" "$last"
    done
    if [ "${2:-png}" = ppm ]; then
        mv "$raw" "$out"
    else
        convert "$raw" "$out"
        rm -f "$raw"
    fi
    rm -f "$last"
    echo "$out"
}

# e2e_grab PPM: what the screen shows over the window, at once.
e2e_grab() { "$E2E_BINDIR/e2e_grab" "$E2E_WIN" "$1" || e2e_fail "e2e_grab $E2E_WIN $1"; }

# e2e_shot_until NAME png|ppm CHECK [ARG...]: screenshots (as e2e_shot)
# until `CHECK SHOT ARG...` succeeds, SHOT the screenshot's path; prints that
# path. CHECK may fail with e2e_fail: when E2E_DEADLINE has passed first,
# the test fails with its last message.
e2e_shot_until() {
    local name=$1 format=$2
    shift 2
    e2e_until 0 e2e_shot_passes "$name" "$format" "$@" ||
        e2e_fail "$name: the window did not show what was expected within $E2E_DEADLINE s"
    echo "$E2E_TMP/$name.$format"
}
e2e_shot_passes() {
    local shot name=$1 format=$2
    shift 2
    shot=$(e2e_shot "$name" "$format")
    "$1" "$shot" "${@:2}" >/dev/null
}

# e2e_wait_pixel X Y RGB: waits until the window shows that colour at (X, Y),
# for a program busy after an action (a large picture loading); prints the
# screenshot's path.
e2e_wait_pixel() { e2e_shot_until wait png e2e_expect_pixel "$1" "$2" "$3"; }

# e2e_pixel PNG X Y: prints "r,g,b".
e2e_pixel() { e2e_histogram "$1" "$2" "$3" 1 1 | awk '{ print $2 }'; }

# e2e_histogram PNG X Y W H: prints "count r,g,b" for every colour of the region.
e2e_histogram() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 -alpha off -format %c histogram:info:- | awk '
        { n = $1; sub(":", "", n); s = $0; sub(/^[^(]*\(/, "", s); sub(/\).*/, "", s); gsub(/ /, "", s)
          if (split(s, c, ",") < 3) c[2] = c[3] = c[1]   # a grey picture has one channel
          print n, c[1] "," c[2] "," c[3] }'
}

# e2e_count PNG X Y W H RGB: how many pixels of the region have exactly that colour.
e2e_count() {
    e2e_histogram "$1" "$2" "$3" "$4" "$5" | awk -v c="$6" '$2 == c { n += $1 } END { print n + 0 }'
}

e2e_expect_pixel() {
    local got
    got=$(e2e_pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || e2e_fail "pixel ($2, $3) is ($got), expected ($4)${5:+: $5}"
}

# e2e_expect_uniform PNG X Y W H RGB [WHAT]: every pixel of the region has that colour.
e2e_expect_uniform() {
    local colours
    colours=$(e2e_histogram "$1" "$2" "$3" "$4" "$5" | awk '{ print $2 }' | sort -u | tr '\n' ' ')
    [ "$colours" = "$6 " ] ||
        e2e_fail "region ($2, $3) ${4}x$5 holds ($colours), expected only ($6)${7:+: $7}"
}

# e2e_ink_extent PNG X Y W H BACKGROUND-RGB: prints "x0 y0 x1 y1", the bounding
# box (window coordinates, inclusive) of the region's pixels that differ from
# the background; nothing when there are none.
e2e_ink_extent() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 -alpha off txt:- |
        awk -v bg="$6" -v ox="$2" -v oy="$3" '
            NR > 1 {
                split($1, p, "[,:]"); s = $0; sub(/^[^(]*\(/, "", s); sub(/\).*/, "", s); gsub(/ /, "", s)
                if (split(s, c, ",") < 3) c[2] = c[3] = c[1]
                if (c[1] "," c[2] "," c[3] == bg) next
                x = p[1] + ox; y = p[2] + oy
                if (n++ == 0) { x0 = x1 = x; y0 = y1 = y }
                if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y
            }
            END { if (n) print x0, y0, x1, y1 }'
}

# e2e_clipboard: the clipboard's text as the program serves it.
e2e_clipboard() { timeout 10 xclip -selection clipboard -o; }

# e2e_wait_clipboard FILE CHECK: waits until the clipboard holds a text for
# which the command CHECK, given FILE (the text written there), succeeds.
e2e_wait_clipboard() { e2e_until 0 e2e_clipboard_passes "$1" "$2"; }
e2e_clipboard_passes() { e2e_clipboard >"$1" 2>/dev/null && "$2" "$1"; }

# e2e_settle_window ID: waits until the window's look has settled (as
# e2e_shot does); returns at once when the window has gone.
e2e_settle_window() { (E2E_WIN=$1 E2E_SETTLE=0 && e2e_shot settle-window ppm >/dev/null) 2>/dev/null || true; }

# e2e_window_looks_other ID PPM: the window shows something else than PPM.
e2e_window_looks_other() {
    "$E2E_BINDIR/e2e_grab" "$1" "$E2E_TMP/look-now.ppm" 2>/dev/null && ! cmp -s "$E2E_TMP/look-now.ppm" "$2"
}

# e2e_choose_file PATH [DIALOG-TITLE]: answers the GTK file chooser: waits for
# it, opens its location field (ctrl+L), types the path and confirms, letting
# the field's completion settle before Return and pressing Return again when
# the completion's list took the first one; waits until the dialog has gone.
# With PATH "" it cancels with Escape. Keeps a screenshot of the screen when
# the dialog does not close.
e2e_choose_file() {
    local title=${2:-Select a jpg or png or bmp} dialog i
    dialog=$(e2e_wait_window "^${title}\$") || e2e_fail "no dialog \"$title\" appeared"
    timeout 10 xdotool windowfocus --sync "$dialog" || e2e_fail "could not focus the dialog"
    # Keys typed while the chooser is still building itself or its location
    # field get lost: each time, wait until it looks settled.
    e2e_settle_window "$dialog"
    if [ -z "$1" ]; then
        xdotool key Escape
        e2e_wait_no_window "^${title}\$" || e2e_fail "the dialog \"$title\" did not close"
        return 0
    fi
    # Typed text can still get lost on a busy machine: type again (the
    # location field's text selected by ctrl+L first) until it shows.
    for i in 1 2 3; do
        xdotool key ctrl+l
        e2e_settle_window "$dialog"
        cp "$E2E_TMP/settle-window.ppm" "$E2E_TMP/before-typing.ppm" 2>/dev/null || true
        xdotool type --delay 10 "$1"
        e2e_until 10 e2e_window_looks_other "$dialog" "$E2E_TMP/before-typing.ppm" && break
        e2e_log "the typed path does not show in the file chooser: typing again"
    done
    for i in 1 2 3; do
        e2e_settle_window "$dialog"
        e2e_no_window "^${title}\$" && return 0
        # Only to the dialog: a Return that reached the program would capture.
        timeout 5 xdotool windowfocus --sync "$dialog" 2>/dev/null || break
        [ $i -gt 1 ] && e2e_log "the file chooser is still open: Return again"
        xdotool key Return
        e2e_wait_no_window "^${title}\$" 3 && return 0
    done
    e2e_wait_no_window "^${title}\$" && return 0
    import -window root "$E2E_TMP/dialog-stuck.png"
    xwininfo -id "$dialog" >&2 || true
    e2e_fail "the dialog \"$title\" did not close for $1 (see dialog-stuck.png)"
}

# e2e_wait_line FILE REGEX [SECONDS]: waits until a line of the file (the
# program's output, say) matches the extended regular expression.
e2e_wait_line() {
    local deadline=$(($(date +%s%N) + ${3:-10} * 1000000000))
    until grep -Eq "$2" "$1" 2>/dev/null; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# e2e_start_wm: starts a window manager (openbox) on the test's X server and
# waits until it manages the screen. It ends with the X server.
e2e_start_wm() {
    local deadline=$(($(date +%s%N) + 20 * 1000000000))
    openbox --sm-disable >"$E2E_TMP/wm.log" 2>&1 &
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        [ "$(date +%s%N)" -lt "$deadline" ] || e2e_fail "the window manager did not start: $(cat "$E2E_TMP/wm.log")"
        sleep 0.05
    done
}

# e2e_wait_wm_state WINDOW Iconic|Normal [SECONDS]: waits until the window
# manager has put the window into that state (its WM_STATE property).
e2e_wait_wm_state() {
    local deadline=$(($(date +%s%N) + ${3:-10} * 1000000000))
    until xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: $2"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# e2e_cpu_ticks: user plus system time the program used so far, in clock ticks.
e2e_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$E2E_PID/stat"; }
