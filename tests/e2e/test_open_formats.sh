#!/usr/bin/env bash
# Opening pictures through the real file chooser (space, the path typed in),
# in each format the program reads: the picture shows 1:1 at the preview's
# top-left (a transparent part shows the preview's grey), the crop frame
# around the pointer shows black and white pixels only, and the same block
# shows again at (592, 144).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_picture.sh"
pic_begin "$@"
pic_start_framed

for f in rgb.png alpha.png indexed.png grey.png shot.jpg bitmap.bmp; do
    pic_open "$pics/$f"
    shot=$(e2e_shot "open-${f%.*}" ppm)
    tol=0
    [ "$f" = shot.jpg ] && tol=12  # another decoder of the same JPEG
    # The picture's own colours away from the frame, as the file holds them.
    pic_expect_like_file "$shot" "$pics/$f" $tol "$f" 0 0 8 8 40 30 280 30 20 200 310 120 239 239
    # Drawn 1:1: the preview's grey starts right after the picture's last column and row.
    pic_expect_uniform "$shot" 320 0 192 600 "$PIC_PREVIEW" "$f: right of the picture"
    pic_expect_uniform "$shot" 0 240 320 360 "$PIC_PREVIEW" "$f: below the picture"
    if [ "$f" = alpha.png ]; then
        pic_expect_uniform "$shot" 240 180 80 60 "$PIC_PREVIEW" "$f: the transparent corner"
    fi
    pic_expect_dithered "$shot" $fx $fy 128 64 "$f: the crop frame"
    pic_expect_same_region "$shot" $fx $fy "$shot" 592 144 128 64 "$f: the crop preview"
    pic_expect_extent "$shot" 512 100 288 115 "$PIC_BG" "592 144 719 207" "$f: the crop preview"
done

e2e_key Escape
e2e_expect_exit 0
echo "PASS: open every format"
