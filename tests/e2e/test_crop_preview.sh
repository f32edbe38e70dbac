#!/usr/bin/env bash
# The crop preview at (592, 144) and the frame's block in the preview show
# exactly the pixels a click captures (drawn at (592, 400)), also when the
# frame lies on half pixels: an odd Width centres it on a half pixel. Over the
# test picture's grey ramp, where a block one column off would differ.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_picture.sh"
pic_begin "$@"
pic_start_framed
pic_open "$pics/rgb.png"

# set_width X: a click on the Width slider at x X (Width = 8 + 120 (X - 560) / 200, truncated).
set_width() { e2e_click "$1" 243; }

# expect_preview_is_capture NAME POINTER-X X0 W: with the pointer at
# (POINTER-X, 180) a click captures the W x 64 block whose left column is X0;
# the frame's block in the preview and the crop preview are that capture.
expect_preview_is_capture() {
    e2e_click "$2" 180
    e2e_shot_until "$1" ppm preview_is_capture "$@" >/dev/null
}
preview_is_capture() { # SHOT NAME POINTER-X X0 W
    local shot=$1 what=$2
    shift 2
    pic_expect_extent "$shot" 512 342 288 130 "$PIC_BG" "592 400 $((592 + $3 - 1)) 463" "$what: the capture"
    pic_expect_dithered "$shot" 592 400 "$3" 64 "$what: the capture"
    pic_expect_extent "$shot" 512 100 288 116 "$PIC_BG" "592 144 $((592 + $3 - 1)) 207" "$what: the crop preview"
    pic_expect_same_region "$shot" 592 400 "$shot" 592 144 "$3" 64 "$what: the crop preview against the capture"
    pic_expect_same_region "$shot" 592 400 "$shot" "$2" 148 "$3" 64 "$what: the frame's block against the capture"
    # Beside the block the colour picture shows again.
    case "$(pic_colours "$shot" $(($2 + $3)) 148 1 64)" in
        *0,0,0* | *255,255,255*) e2e_fail "$what: the column right of the frame's block is dithered" ;;
    esac
}

set_width 609  # 37
# The frame from 81.5 to 118.5: columns 81 to 117.
expect_preview_is_capture odd-width 100 81 37
# The frame from 300.5 past the picture's right edge at 320: columns 300 to 318.
expect_preview_is_capture odd-width-at-the-edge 319 300 19
set_width 607  # 36: the frame from 82 to 118
expect_preview_is_capture even-width 100 82 36

e2e_key Escape
e2e_expect_exit 0
echo "PASS: crop preview"
