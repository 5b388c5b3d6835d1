#!/usr/bin/env bash
# Redraws every picture in this folder from plain shapes and the WenQuanYi
# Micro Hei font. The output is byte-for-byte repeatable: BMPs carry no
# timestamps, and the .ico/.cur are packed from raw pixels by icocur.py.
set -euo pipefail
cd "$(dirname "$0")"

FONT=$(fc-match -f '%{file}' 'WenQuanYi Micro Hei')
case $FONT in
    *wqy-microhei.ttc) ;;
    *) echo "draw.sh: WenQuanYi Micro Hei is missing (package fonts-wqy-microhei)" >&2; exit 1 ;;
esac

PINK='rgb(255,192,192)'   # the windows' background colour
INK='#401020'             # tile captions
SS=8                      # icons are drawn this many times larger, then boxed down

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ---------------------------------------------------------------- shapes ---
# Vector art in MVG, in units of final pixels. Edges sit on half pixels
# where a crisp one-pixel outline is wanted.

# The yellow padlock of the program icon.
padlock_32() {
    cat <<'MVG'
stroke-linejoin round
stroke-linecap round
fill none
stroke '#6A4A00' stroke-width 4.2
path 'M 7.5 15 L 7.5 8.5 A 5.5 5.5 0 0 1 18.5 8.5 L 18.5 15'
stroke '#E8B820' stroke-width 2
path 'M 7.5 15 L 7.5 8.5 A 5.5 5.5 0 0 1 18.5 8.5 L 18.5 15'
stroke '#FFF0A0' stroke-width 0.7
path 'M 7.2 14 L 7.2 8.5 A 5.8 5.8 0 0 1 12 2.9'
stroke '#6A4A00' stroke-width 1
fill '#E8B010'
roundrectangle 3.5,13.5 22.5,29.5 2,2
stroke none
fill '#FFE050'
roundrectangle 4.5,14.5 21.5,19 1.5,1.5
fill '#FFF4B0'
rectangle 5,15 20.5,16
fill '#C08800'
roundrectangle 4.5,25 21.5,28.5 1.5,1.5
fill '#3A2800'
circle 13,20.5 13,22.3
polygon 11.8,21.5 14.2,21.5 14.8,26 11.2,26
MVG
}

# A steel key hanging from its bow; the bow's centre is the origin.
steel_key() {
    cat <<'MVG'
stroke '#2C3034' stroke-width 1
fill '#B4BCC4'
path 'M -1,2 L -1,11.5 L 0,12.5 L 1,11.5 L 1,10.5 L 2.6,10.5 L 2.6,9 L 1,9 L 1,8 L 2.2,8 L 2.2,6.5 L 1,6.5 L 1,2 Z'
circle 0,0 0,3
fill '#E8EEF4' stroke none
circle -0.8,-0.8 -0.8,0.2
fill '#2C3034'
circle 0,0.2 0,1.2
MVG
}

lock_with_keys_32() {
    padlock_32
    echo 'push graphic-context translate 24.5,19 rotate 28'
    steel_key
    echo 'pop graphic-context push graphic-context translate 26,18 rotate -12'
    steel_key
    echo 'pop graphic-context'
}

# The same idea redrawn on the 16-pixel grid, where one key is all that fits.
lock_with_key_16() {
    cat <<'MVG'
stroke-linejoin round
fill none
stroke '#6A4A00' stroke-width 3
path 'M 2.5 8 L 2.5 5.5 A 3 3 0 0 1 8.5 5.5 L 8.5 8'
stroke '#E8B820' stroke-width 1.1
path 'M 2.5 8 L 2.5 5.5 A 3 3 0 0 1 8.5 5.5 L 8.5 8'
stroke '#6A4A00' stroke-width 1
fill '#E8B010'
roundrectangle 0.5,7.5 10.5,14.5 1,1
stroke none
fill '#FFE868'
rectangle 1,8 10,9.5
fill '#C08800'
rectangle 1,12.5 10,14
fill '#3A2800'
rectangle 5,10 6,13
stroke '#2C3034' stroke-width 1
fill '#B4BCC4'
path 'M 11.5,10 L 11.5,15.5 L 13.5,15.5 L 13.5,14.5 L 14.5,14.5 L 14.5,13.5 L 13.5,13.5 L 13.5,10 Z'
circle 12.5,8.5 12.5,10.8
fill '#2C3034' stroke none
rectangle 12,8 13,9
MVG
}

# A small blue globe with a gold key laid across it.
key_and_globe_32() {
    cat <<'MVG'
stroke '#103070' stroke-width 1
fill '#3C7CE0'
circle 19.5,11.5 19.5,21
stroke none
fill '#5C9CF0'
circle 18,9.5 18,17.5
fill '#90C4FF'
circle 16,7 16,10.5
fill none stroke '#D8ECFF' stroke-width 0.8
ellipse 19.5,11.5 4,9.5 0,360
line 19.5,2 19.5,21
line 10,11.5 29,11.5
path 'M 11.5 6.5 Q 19.5 9 27.5 6.5'
path 'M 11.5 16.5 Q 19.5 14 27.5 16.5'
stroke '#103070' stroke-width 1
circle 19.5,11.5 19.5,21
push graphic-context
translate 8,24 rotate -45
stroke-linejoin round
stroke '#5A3C00' stroke-width 1
fill '#F0C020'
path 'M 3.5,-2 L 20,-2 L 21,-1 L 21,2 L 19.5,2 L 19.5,4.5 L 17,4.5 L 17,2 L 15.5,2 L 15.5,4 L 13,4 L 13,2 L 3.5,2 Z'
circle 0,0 0,4.6
stroke none
fill '#FFF0A0'
rectangle 4.5,-1.3 19.5,-0.5
circle -1.5,-1.6 -1.5,-0.4
fill '#8A6000'
circle 0,0 0,1.5
pop graphic-context
MVG
}

# A wrench and a screwdriver, crossed. Each part is drawn twice: a thick
# dark pass for the outline, then the fill, so joined pieces share one edge.
wrench_shape() {
    echo "path 'M -5.2,-1.9 L 0.6,-1.9 L 0.6,1.9 L -5.2,1.9 A 5.5 5.5 0 1 0 -5.2,-1.9 Z'"
    echo "roundrectangle 2,-2.3 22,2.3 2.3,2.3"
}
screwdriver_shape() {
    echo "polygon 0,-1.4 2.5,-0.9 17,-0.9 17,0.9 2.5,0.9 0,1.4"
}
tools_32() {
    echo "push graphic-context translate 16,16 scale 1.1,1.1 translate -16,-16"
    echo "push graphic-context translate 7.5,7.5 rotate 45"
    echo "stroke '#30343C' stroke-width 2 fill '#30343C'"
    wrench_shape
    echo "stroke none fill '#B8C0CC'"
    wrench_shape
    cat <<'MVG'
fill '#F0F4FA'
rectangle 3,-1.5 20.5,-0.6
circle -2.2,-3.2 -2.2,-2.2
fill '#7C848E'
rectangle 3,0.8 20.5,1.6
pop graphic-context
push graphic-context
translate 27,5 rotate 135
MVG
    echo "stroke '#30343C' stroke-width 2 fill '#30343C'"
    screwdriver_shape
    echo "stroke none fill '#C8D0D8'"
    screwdriver_shape
    cat <<'MVG'
fill '#F4F8FC'
rectangle 2.5,-0.7 16.5,-0.1
stroke '#501010' stroke-width 1
fill '#D82828'
roundrectangle 16.5,-2.8 28,2.8 2,2
stroke none
fill '#FF9090'
rectangle 18,-1.9 26.5,-1
fill '#900C0C'
rectangle 18,1.1 26.5,1.9
stroke '#900C0C' stroke-width 0.6
line 21,-2.4 21,2.4
line 24,-2.4 24,2.4
pop graphic-context
pop graphic-context
MVG
}

# -------------------------------------------------------------- helpers ---

# render W H OUT [UNITS] < MVG: supersampled vector drawing to a transparent PNG;
# UNITS (default W) of the drawing span the picture's width, so art drawn on the
# 32-pixel grid renders at any size
render() {
    local w=$1 h=$2 out=$3 units=${4:-$1}
    local scale
    scale=$(awk -v ss="$SS" -v w="$w" -v u="$units" 'BEGIN { print ss * w / u }')
    convert -size $((w * SS))x$((h * SS)) xc:none \
        -draw "affine $scale,0,0,$scale,0,0 $(cat)" \
        -filter box -resize "${w}x${h}!" "PNG32:$out"
}

# bmp24 IN OUT: flatten on the window colour and write an uncompressed 24-bit BMP
bmp24() {
    convert "$1" -background "$PINK" -flatten -alpha off -type TrueColor "BMP3:$2"
}

# rgba IN OUT: raw pixels for icocur.py
rgba() {
    convert "$1" -depth 8 "RGBA:$2"
}

# tile NAME CAPTION ART: a 60x60 toolbar tile, flat, and raised (_hot) with
# a two-pixel bevel and a white rim round the caption
tile() {
    local name=$1 caption=$2 art=$3
    "$art" | render 32 32 "$tmp/$name-art.png"
    convert -size 60x60 xc:none +antialias -font "$FONT" -pointsize 12 \
        -gravity North -fill "$INK" -annotate +0+42 "$caption" "PNG32:$tmp/$name-text.png"
    convert "$tmp/$name-text.png" -alpha extract -morphology Dilate Diamond:1 \
        -background white -alpha shape "PNG32:$tmp/$name-rim.png"

    convert -size 60x60 xc:"$PINK" "$tmp/$name-art.png" -geometry +14+5 -composite \
        "PNG32:$tmp/$name-face.png"
    convert "$tmp/$name-face.png" "$tmp/$name-text.png" -composite \
        -alpha off -type TrueColor "BMP3:tile_$name.bmp"
    convert "$tmp/$name-face.png" "$tmp/$name-rim.png" -composite "$tmp/$name-text.png" -composite \
        +antialias -stroke none \
        -fill white -draw 'rectangle 0,0 58,0 rectangle 0,0 0,58' \
        -fill '#FFE4E4' -draw 'rectangle 1,1 57,1 rectangle 1,1 1,57' \
        -fill '#804040' -draw 'rectangle 0,59 59,59 rectangle 59,0 59,59' \
        -fill '#C88080' -draw 'rectangle 1,58 58,58 rectangle 58,1 58,58' \
        -alpha off -type TrueColor "BMP3:tile_${name}_hot.bmp"
}

# ---------------------------------------------------------------- output ---

# Program icon, and its 32-pixel picture for the pink windows. The 24- and
# 48-pixel pictures are the 32-pixel drawing at those sizes: the system's small
# and large icons at 144 dpi.
lock_with_keys_32 | render 32 32 "$tmp/lock32.png"
lock_with_key_16 | render 16 16 "$tmp/lock16.png"
lock_with_keys_32 | render 24 24 "$tmp/lock24.png" 32
lock_with_keys_32 | render 48 48 "$tmp/lock48.png" 32
for size in 16 24 32 48; do rgba "$tmp/lock$size.png" "$tmp/lock$size.rgba"; done
python3 icocur.py icon.ico 16:16:"$tmp/lock16.rgba" 24:24:"$tmp/lock24.rgba" \
    32:32:"$tmp/lock32.rgba" 48:48:"$tmp/lock48.rgba"
bmp24 "$tmp/lock32.png" icon32.bmp

# Toolbar tiles.
tile password 更改密码 key_and_globe_32
tile params 运行参数 tools_32
tile lock 立即加锁 lock_with_keys_32

# The product name: bold magenta with a white rim and a soft shadow, centred
# on its ink (less a pixel for the shadow) so it sits evenly in its strip.
convert -size 300x80 xc:black -font "$FONT" -pointsize 40 -fill white \
    -stroke white -strokewidth 1.8 -annotate +10+60 Velmora \
    -trim +repage -background black -gravity center -extent 200x43 \
    -roll -1-1 \
    "$tmp/name-fill.png"
# Inside the letters' counters the rim is kept thin, or the small bowl of
# the "a" fills up with white.
convert "$tmp/name-fill.png" -threshold 50% -fill white -draw 'color 0,0 floodfill' \
    -negate "$tmp/name-counters.png"
convert "$tmp/name-fill.png" -morphology Dilate Disk:2.5 \
    \( "$tmp/name-fill.png" -morphology Dilate Diamond:1 \) \
    "$tmp/name-counters.png" -composite "$tmp/name-rim.png"
convert "$tmp/name-rim.png" -background black -gravity NorthWest -splice 2x2 \
    -crop 200x43+0+0 +repage -blur 0x0.8 \
    \( "$tmp/name-counters.png" -negate \) -compose Multiply -composite "$tmp/name-shadow.png"
convert -size 200x43 xc:"$PINK" \
    \( xc:'#C07088' "$tmp/name-shadow.png" -alpha off -compose CopyOpacity -composite \) \
    -compose Over -composite \
    \( xc:'#FFF6FA' "$tmp/name-rim.png" -alpha off -compose CopyOpacity -composite \) \
    -compose Over -composite \
    \( gradient:'#FF60D0-#B00068' "$tmp/name-fill.png" -alpha off -compose CopyOpacity -composite \) \
    -compose Over -composite \
    -alpha off -type TrueColor BMP3:banner.bmp

# The setup program's first and last pages: the padlock large over the product
# name and what it is, on the window pink (164x314, the size those pages show).
lock_with_keys_32 | render 96 96 "$tmp/lock96.png" 32
convert banner.bmp -fuzz 2% -trim +repage "$tmp/name.png"
convert -size 164x314 xc:"$PINK" +antialias \
    "$tmp/lock96.png" -gravity North -geometry +0+64 -composite \
    "$tmp/name.png" -gravity North -geometry +0+172 -composite \
    -antialias -font "$FONT" -pointsize 14 -fill "$INK" -annotate +0+222 屏幕锁 \
    -alpha off -type TrueColor BMP3:wizard.bmp

# The link pointer: pixel-drawn so its one-pixel outline stays crisp. The
# outline is the hand's silhouette grown by one pixel, so it can't gap.
convert -size 32x32 xc:none +antialias -fill white -draw "
    rectangle 11,2 13,15    rectangle 15,8 17,15
    rectangle 19,9 21,15    rectangle 23,11 24,17
    rectangle 11,14 24,22   rectangle 12,22 23,23
    rectangle 7,15 9,16     rectangle 8,16 10,18
    rectangle 9,18 10,20    rectangle 10,19 11,21" \
    -fill black -draw "
    line 14,8 14,15   line 18,9 18,15   line 22,11 22,16
    point 10,15       point 10,16" \
    "PNG32:$tmp/hand.png"
convert -size 32x32 xc:none +antialias \
    -fill black -draw 'rectangle 10,24 25,30' \
    -fill '#2858D8' -draw 'rectangle 11,25 24,29' \
    -fill '#80A8FF' -draw 'line 11,25 24,25' \
    -fill '#103090' -draw 'line 11,29 24,29' \
    "PNG32:$tmp/cuff.png"
convert "$tmp/hand.png" "$tmp/cuff.png" -composite -alpha extract \
    -morphology Dilate Diamond:1 -background black -alpha shape \
    "$tmp/hand.png" -composite "$tmp/cuff.png" -composite "PNG32:$tmp/pointer.png"
rgba "$tmp/pointer.png" "$tmp/pointer.rgba"
# (12,1) is the top pixel of the fingertip.
python3 icocur.py hand.cur --hotspot 12,1 32:32:"$tmp/pointer.rgba"
