# Pictures for the end-to-end tests of the application, and fast questions
# about screenshots: sourced after lib.sh (it uses E2E_TMP, E2E_BIN,
# E2E_BINDIR and the lib's pointer, key and window functions).
#
# Screenshots are taken straight to PPM files (e2e_shot NAME ppm) and looked
# at with e2e_region (region.c, built beside the program): one small process
# per question.
#
# The test picture, 320 x 240: the top half a red block (200, 40, 40) left of
# x 160 and a blue one (40, 160, 220) right of it, the bottom half a grey ramp
# from 63 at the left to 191 at the right (mid greys, so every dithering
# method mixes black and white there). Drawn 1:1 at the preview's top-left.

PIC_RED=200,40,40
PIC_BG=54,54,54       # the window's background
PIC_PREVIEW=80,80,80  # the preview area's grey

# pic_start_framed: starts the program with the pointer at (170, 120), so
# that the 128 x 64 frame spans 106..233 x 88..151 ($fx, $fy its corner),
# over both blocks and the ramp of the test picture.
pic_start_framed() {
    fx=106 fy=88
    e2e_start
    e2e_move 170 120
}

# pic_begin ARGS: e2e_init, then the test pictures in $pics.
pic_begin() {
    e2e_init "$@"
    pics="$E2E_TMP/pictures"
    pic_make_set "$pics"
}

# pic_make_base PNG: the test picture, its own colours, no alpha.
pic_make_base() {
    convert -size 160x120 xc:"rgb($PIC_RED)" -size 160x120 xc:"rgb(40,160,220)" +append \
        \( -size 120x320 gradient:'gray(25%)'-'gray(75%)' -rotate -90 \) -append +repage -depth 8 "$1"
}

# pic_make_set DIR: the test picture in every form the program must open:
# rgb.png (colour type 2), alpha.png (its bottom-right 80 x 60 corner fully
# transparent), indexed.png (palette, colour type 3), grey.png (8-bit grey),
# shot.jpg, and bitmap.bmp (24-bit, with the 124-byte info header ImageMagick
# writes by default). Each has a 16 x 16 mark of its own colour at its
# top-left corner, so that a screenshot tells which file was opened. Their
# first letters differ, so that the file chooser's completion of a typed
# name is never in doubt; nothing else is in DIR.
pic_make_set() {
    local d=$1 base="$E2E_TMP/base.png"
    mkdir -p "$d"
    pic_make_base "$base"
    mark() { convert "$base" -fill "rgb($1)" -draw 'rectangle 0,0 15,15' "${@:2}"; }
    mark 250,250,0 PNG24:"$d/rgb.png"
    mark 0,250,0 -alpha set -region 80x60+240+180 -channel A -evaluate set 0 +channel +region PNG32:"$d/alpha.png"
    mark 250,0,250 -define png:color-type=3 "$d/indexed.png"
    mark 250,250,250 -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 "$d/grey.png"
    mark 0,250,250 -quality 95 "$d/shot.jpg"
    mark 0,0,0 -type TrueColor "$d/bitmap.bmp"
}

# pic_open PATH: space, then the path typed into the file chooser; waits
# until the preview shows the picture (its mark at the top-left).
pic_open() {
    e2e_key space
    e2e_choose_file "$1"
    e2e_shot_until opened ppm pic_expect_like_file "$1" 12 "$(basename "$1") opened" 8 8 >/dev/null
}

# pic_copy_program: a copy of the program with its decoder and its data
# folder (the fonts) in the scratch folder, so that the settings files it
# writes stay there; prints the copy's path.
pic_copy_program() {
    local dir="$E2E_TMP/app"
    mkdir -p "$dir/data"
    cp "$E2E_BIN" "$dir/monocrop"
    cp "$E2E_BINDIR/monocrop-decode" "$dir/"
    cp "$E2E_BINDIR"/data/*.ttf "$dir/data/"
    echo "$dir/monocrop"
}

# pic_ppm PICTURE: the picture file as a PPM (colour, alpha dropped), made
# once, in a folder of its own.
pic_ppm() {
    local out
    out="$E2E_TMP/ppm/$(basename "$1").ppm"
    mkdir -p "$E2E_TMP/ppm"
    [ -s "$out" ] || convert "$1" -alpha off -depth 8 ppm:"$out"
    echo "$out"
}

pic_region() { "$E2E_BINDIR/e2e_region" "$@" || e2e_fail "e2e_region $*"; }

# pic_colours PPM X Y W H: the region's colours, "r,g,b ..." in one line.
pic_colours() { pic_region colours "$@" | cut -d' ' -f2 | tr '\n' ' '; }

# pic_hash PPM X Y W H: a digest of the region's pixels.
pic_hash() { pic_region hash "$@"; }

# pic_extent PPM X Y W H BACKGROUND: "x0 y0 x1 y1" of what differs from it.
pic_extent() { pic_region extent "$@"; }

# pic_expect_like_file PPM PICTURE TOLERANCE WHAT X Y [X Y...]: at each
# point the screenshot shows the picture file's colour there, each channel
# within the tolerance (the picture drawn 1:1 at the window's top-left).
pic_expect_like_file() {
    local shot=$1 file=$2 tol=$3 what=$4 bad
    shift 4
    bad=$(paste -d' ' <(pic_region pixels "$shot" "$@") <(pic_region pixels "$(pic_ppm "$file")" "$@") \
        <(printf '%s %s\n' "$@") | awk -v t="$tol" -v n=$(($# / 2)) '
            NF != 4 { exit }
            { split($1, p, ","); split($2, q, ",")
              for (i = 1; i <= 3; i++) { d = p[i] - q[i]; if (d < 0) d = -d; if (d > t) { print; exit } }
              ok++ }
            END { if (ok != n) print "? ? ? ?" }')
    [ -z "$bad" ] || { read -r got want x y <<<"$bad"
        e2e_fail "$what: pixel ($x, $y) is ($got), not within $tol of the file's ($want)"; }
}

# pic_expect_uniform PPM X Y W H RGB WHAT: every pixel of the region has that colour.
pic_expect_uniform() {
    local got
    got=$(pic_colours "$1" "$2" "$3" "$4" "$5")
    [ "$got" = "$6 " ] || e2e_fail "$7: region ($2, $3) ${4}x$5 holds ($got), expected only ($6)"
}

# pic_expect_dithered PPM X Y W H WHAT: black and white pixels, both, nothing else.
pic_expect_dithered() {
    local got
    got=$(pic_colours "$1" "$2" "$3" "$4" "$5")
    [ "$got" = "0,0,0 255,255,255 " ] ||
        e2e_fail "$6: region ($2, $3) ${4}x$5 holds ($got), expected black and white only"
}

# pic_expect_same_region PPM1 X1 Y1 PPM2 X2 Y2 W H WHAT
pic_expect_same_region() {
    local a b
    a=$(pic_hash "$1" "$2" "$3" "$7" "$8")
    b=$(pic_hash "$4" "$5" "$6" "$7" "$8")
    [ "$a" = "$b" ] || e2e_fail "$9: region ($2, $3) of $(basename "$1") differs from ($5, $6) of $(basename "$4") (${7}x$8)"
}

# pic_expect_other_region PPM1 X1 Y1 PPM2 X2 Y2 W H WHAT: the two regions differ.
pic_expect_other_region() {
    local a b
    a=$(pic_hash "$1" "$2" "$3" "$7" "$8")
    b=$(pic_hash "$4" "$5" "$6" "$7" "$8")
    [ "$a" != "$b" ] || e2e_fail "$9: region ($2, $3) of $(basename "$1") is the same as ($5, $6) of $(basename "$4")"
}

# pic_expect_extent PPM X Y W H BACKGROUND "X0 Y0 X1 Y1" WHAT
pic_expect_extent() {
    local got
    got=$(pic_extent "$1" "$2" "$3" "$4" "$5" "$6")
    [ "$got" = "$7" ] || e2e_fail "$8: covers ($got), expected ($7)"
}
