#!/usr/bin/env bash
# The panels' settings files through the header icons, as a person uses them,
# on a copy of the program (its data folder in the scratch folder): the save
# icon writes the file into the data folder with the exact layout; after the
# file is changed, the load icon moves the sliders and, with a picture open,
# changes the preview. The "Image" panel first, then the "Crop image" panel
# (its nested method group and the Height snap).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_picture.sh"
pic_begin "$@"
program=$(pic_copy_program)
data="$(dirname "$program")/data"

e2e_start_program "$program" monocrop
e2e_move 170 120  # the frame: 106..233 x 88..151
pic_open "$pics/rgb.png"
s0=$(e2e_shot before ppm)

# expect_file PATH EXPECTED-TEXT: the file appears with exactly that text.
expect_file() {
    e2e_until 0 file_holds "$1" "$2" && return 0
    [ -f "$1" ] || e2e_fail "no $(basename "$1") in the data folder $(dirname "$1")"
    e2e_fail "$(basename "$1") holds [$(od -c "$1" | head -n 12)]"
}
file_holds() { [ -f "$1" ] && printf '%s' "$2" | cmp -s - "$1"; }

# --- "Image": save icon at (743, 9), load icon at (725, 9), 16 x 16 each.
image_file="$data/settings-image.xml"
e2e_click 751 17
expect_file "$image_file" $'<Image>\n\t<Contrast>1</Contrast>\n\t<Brightness>0</Brightness>\n\t<Scale>1</Scale>\n</Image>\n'
ls "$E2E_TMP"/settings-*.xml >/dev/null 2>&1 && e2e_fail "a settings file was written into the working folder"

printf '<Image>\n\t<Contrast>2</Contrast>\n\t<Brightness>100</Brightness>\n\t<Scale>1</Scale>\n</Image>\n' >"$image_file"
e2e_click 733 17

# fill_width PPM Y: the slider's fill on its row Y, in pixels.
fill_width() { pic_region colours "$1" 561 "$2" 198 1 | awk '$2 == "58,104,150" { print $1 }'; }
image_loaded() {
    local row name y before after
    for row in "Contrast 44" "Brightness 62"; do
        read -r name y <<<"$row"
        pic_expect_other_region "$s0" 560 "$y" "$1" 560 "$y" 200 18 "the $name slider"
        before=$(fill_width "$s0" $((y + 1)))
        after=$(fill_width "$1" $((y + 1)))
        [ "${after:-0}" -gt "${before:-0}" ] ||
            e2e_fail "the $name slider's fill went from ${before:-0} to ${after:-0} pixels"
    done
    pic_expect_same_region "$s0" 560 80 "$1" 560 80 200 18 "the Scale slider (Scale 1 in both)"
    # Contrast 2 and Brightness 100: v becomes (v - 128) x 2 + 228, within 0..255.
    pic_expect_uniform "$1" 20 20 80 60 255,52,52 "the red block after the load"
    pic_expect_uniform "$1" 240 0 80 80 52,255,255 "the blue block after the load"
}
s1=$(e2e_shot_until image-loaded ppm image_loaded)

# --- "Crop image": save icon at (743, 217), load icon at (725, 217).
focus_file="$data/settings-focus.xml"
e2e_click 751 225
expect_file "$focus_file" "$(printf '%s\n' '<Crop_image>' $'\t<Width>128</Width>' $'\t<Height>64</Height>' \
    $'\t<Dithering_Method>' $'\t\t<_1_Bayer>0</_1_Bayer>' $'\t\t<_2_Floyd-Steinberg>0</_2_Floyd-Steinberg>' \
    $'\t\t<_3_Atkinson>1</_3_Atkinson>' $'\t</Dithering_Method>' '</Crop_image>')"$'\n'

# Width 64, Height 30 (snapped to 32), and only the Bayer box, whose mere
# presence selects it.
printf '<Crop_image>\n\t<Width>64</Width>\n\t<Height>30</Height>\n\t<Dithering_Method>\n\t\t<_1_Bayer>0</_1_Bayer>\n\t</Dithering_Method>\n</Crop_image>\n' \
    >"$focus_file"
e2e_click 733 225
focus_loaded() {
    local row name y
    for row in "Width 234" "Height 252"; do
        read -r name y <<<"$row"
        pic_expect_other_region "$s1" 560 "$y" "$1" 560 "$y" 200 18 "the $name slider"
    done
    # The frame keeps its corner (106, 88) until the pointer moves, with the new size.
    pic_expect_extent "$1" 512 100 288 115 "$PIC_BG" "592 144 655 175" "the crop preview after the load"
    pic_expect_same_region "$1" 106 88 "$1" 592 144 64 32 "the crop preview after the load"
}
s2=$(e2e_shot_until focus-loaded ppm focus_loaded)
# The method: key 3 (Atkinson) gives other pixels, key 1 (Bayer) those of
# the load again (in this order, so that each key shows a change to wait for).
e2e_key 3
atkinson() { pic_expect_other_region "$s2" 592 144 "$1" 592 144 64 32 "Bayer after the load, then key 3"; }
e2e_shot_until key-3 ppm atkinson >/dev/null
e2e_key 1
bayer() { pic_expect_same_region "$s2" 592 144 "$1" 592 144 64 32 "Bayer after the load, then keys 3 and 1"; }
e2e_shot_until key-1 ppm bayer >/dev/null

e2e_key Escape
e2e_expect_exit 0
echo "PASS: settings"
