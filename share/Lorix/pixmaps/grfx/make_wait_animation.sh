#!/bin/sh
# Makes the wait overlay's animation: twelve dots on a ring, one bright dot running round with a
# fading tail, 47 x 42 pixels on a transparent ground. Run it again only to change the picture; the
# GIF beside it is the one the build installs.
set -eu
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=12
i=0
while [ "$i" -lt "$frames" ]; do
    draw=""
    d=0
    while [ "$d" -lt "$frames" ]; do
        # Distance behind the running dot decides the shade: the head is the accent, the tail fades.
        age=$(( (i - d + frames) % frames ))
        case $age in
            0) colour="#e8780c" ;; 1) colour="#ee9a4c" ;; 2) colour="#f3bb87" ;; *) colour="#d9d9d9" ;;
        esac
        x=$(awk -v d="$d" -v n="$frames" 'BEGIN { printf "%.1f", 23.5 + 15 * sin(2 * 3.14159265 * d / n) }')
        y=$(awk -v d="$d" -v n="$frames" 'BEGIN { printf "%.1f", 21 - 15 * cos(2 * 3.14159265 * d / n) }')
        x2=$(awk -v x="$x" 'BEGIN { printf "%.1f", x + 3.2 }')
        draw="$draw -fill '$colour' -draw \"circle $x,$y $x2,$y\""
        d=$((d + 1))
    done
    eval convert -size 47x42 xc:none $draw "$work/frame$(printf %02d "$i").png"
    i=$((i + 1))
done
convert -delay 8 -loop 0 -dispose background "$work"/frame*.png "$here/zorivane_animation.gif"
