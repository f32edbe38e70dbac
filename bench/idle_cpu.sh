#!/usr/bin/env bash
# How much of a core the program takes while nobody touches it, under Xvfb
# (where the buffer swap does not wait for a display): the CPU time the
# process used over 10 s, first with no picture, then with the test picture
# open, in percent of one core. With "minimised" it runs a window manager
# (openbox) and measures the program with the test picture open and its
# window minimised instead. Not a test: it prints the figures.
#
#     bash bench/idle_cpu.sh build/bin/monocrop [SECONDS] [minimised]
#
# The software rasteriser runs with its default number of threads, as for a
# person starting the program.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib.sh"
source "$here/../tests/e2e/lib_picture.sh"
seconds=${2:-10}
pic_begin "$1"
unset LP_NUM_THREADS

mode=${3:-}

# measure WHAT: the share of a core over the next $seconds seconds.
measure() {
    local t0 t1 ticks
    sleep 2  # let start-up or the load finish
    t0=$(e2e_cpu_ticks)
    sleep "$seconds"
    t1=$(e2e_cpu_ticks)
    ticks=$(getconf CLK_TCK)
    awk -v d=$((t1 - t0)) -v hz="$ticks" -v s="$seconds" -v what="$1" \
        'BEGIN { printf "idle CPU, %s: %.1f%% of a core over %d s\n", what, 100 * d / hz / s, s }'
}

if [ "$mode" = minimised ]; then
    e2e_start_wm
    e2e_start
    pic_open "$pics/rgb.png"
    xdotool windowminimize "$E2E_WIN"
    e2e_wait_wm_state "$E2E_WIN" Iconic || e2e_fail "the window manager did not minimise the window"
    measure "the test picture open, the window minimised"
    xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null
else
    e2e_start
    e2e_move 700 580  # out of the panels, below them
    measure "no picture"
    pic_open "$pics/rgb.png"
    e2e_move 170 120
    measure "the 320 x 240 test picture open"
fi
e2e_key Escape
e2e_expect_exit 0
