#!/usr/bin/env bash
# The two clipboard exporters as a person uses them: open a picture, click in
# the preview to capture, click "a C array", then "Quillo commands", and read
# the clipboard with xclip each time. Each text must be, byte for byte, the one
# the application computes without a window for the same picture and frame
# (e2e_export_text), with CR LF line ends; the C array must compile as the
# initializer of an unsigned char array, and its bytes must be the Quillo data
# lines' bytes and, unpacked, the capture shown at (592, 400).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_picture.sh"
pic_begin "$@"
picture="$pics/rgb.png"
px=170 py=120  # the frame: 106..233 x 88..151, over both blocks and the ramp

e2e_start
e2e_move $px $py
pic_open "$picture"
e2e_click $px $py
captured() { pic_expect_extent "$1" 512 342 288 130 "$PIC_BG" "592 400 719 463" "the capture"; }
shot=$(e2e_shot_until captured ppm captured)

# clipboard_after_click X Y PREFIX FILE: clicks a button's box and waits for
# the clipboard to hold a text that begins with PREFIX.
clipboard_after_click() {
    e2e_click "$1" "$2"
    prefix=$3
    e2e_wait_clipboard "$4" begins_with_prefix ||
        e2e_fail "no text beginning with \"$3\" on the clipboard after the click at ($1, $2)"
}
begins_with_prefix() { [ "$(head -c ${#prefix} "$1")" = "$prefix" ]; }

# expect_crlf FILE: every line ends with CR LF, the last one too, and no CR stands elsewhere.
expect_crlf() {
    local lines bytes bare
    lines=$(wc -l <"$1")
    bytes=$(wc -c <"$1")
    bare=$(tr -d '\r' <"$1" | wc -c)
    [ "$lines" -gt 0 ] && [ $((bytes - bare)) -eq "$lines" ] && [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ] &&
        ! grep -qv $'\r$' "$1" || e2e_fail "$(basename "$1"): not every line ends with CR LF"
}

c_text="$E2E_TMP/c-array.txt"
q_text="$E2E_TMP/quillo.txt"
clipboard_after_click 569 499 "{" "$c_text"  # the box of "a C array"
clipboard_after_click 569 517 "clear" "$q_text"  # the box of "Quillo commands"

for kind in c quillo; do
    got="$c_text"
    [ $kind = quillo ] && got="$q_text"
    "$E2E_BINDIR/e2e_export_text" $kind "$picture" $px $py >"$E2E_TMP/$kind.expected" ||
        e2e_fail "e2e_export_text $kind failed"
    cmp -s "$got" "$E2E_TMP/$kind.expected" ||
        e2e_fail "the $kind text on the clipboard differs from the computed one: $(cmp "$got" "$E2E_TMP/$kind.expected")"
    expect_crlf "$got"
done
[ "$(sed -n 2p "$c_text")" = $'\t//width = 128, height = 64\r' ] || e2e_fail "C array size line: $(sed -n 2p "$c_text" | od -c)"
[ "$(sed -n 2p "$q_text")" = $'bitmap 0 0 128 64\r' ] || e2e_fail "Quillo size line: $(sed -n 2p "$q_text" | od -c)"

# The C array, compiled: its bytes as hexadecimal, and unpacked into a
# picture (bit k of byte (y / 8) * 128 + x is the pixel (x, y)).
src="$E2E_TMP/bitmap.c"
{
    printf '#include <stdio.h>\n#include <string.h>\nunsigned char bitmap[] = '
    cat "$c_text"
    cat <<'EOF'
int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "pgm") == 0) {
        printf("P5\n128 64\n255\n");
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) putchar((bitmap[y / 8 * 128 + x] >> (y % 8)) & 1 ? 255 : 0);
    } else {
        for (size_t i = 0; i < sizeof bitmap; ++i) printf("%02x", bitmap[i]);
        printf("\n");
    }
    return 0;
}
EOF
} >"$src"
cc -std=c99 -Wall -Werror -o "$E2E_TMP/bitmap" "$src" 2>"$E2E_TMP/cc.log" ||
    e2e_fail "the C array does not compile: $(head -n 5 "$E2E_TMP/cc.log")"
hex=$("$E2E_TMP/bitmap")
[ ${#hex} -eq 2048 ] || e2e_fail "the C array holds $((${#hex} / 2)) bytes, expected 1024 (128 x 64)"
quillo_hex=$(grep '^\.x ' "$q_text" | sed 's/^\.x //' | tr -d '\r\n')
[ "$hex" = "$quillo_hex" ] || e2e_fail "the C array's bytes differ from the Quillo data lines"
[ "$(fold -w 2 <<<"$hex" | sort -u | wc -l)" -ge 16 ] || e2e_fail "the capture's bytes are too uniform to tell anything"
"$E2E_TMP/bitmap" pgm >"$E2E_TMP/unpacked.pgm"
pic_expect_same_region "$E2E_TMP/unpacked.pgm" 0 0 "$shot" 592 400 128 64 "the C array unpacked against the capture shown"

e2e_key Escape
e2e_expect_exit 0
echo "PASS: clipboard"
