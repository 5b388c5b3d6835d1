#!/usr/bin/env bash
# With 屏保 on and 屏保时间 1, a lock left alone opens the fireworks after about a minute: a black,
# borderless, topmost window over the whole screen, owned by the lock window, with the pointer
# hidden. A key without a character leaves it up; a letter closes it without reaching the password
# box, the pointer shows again, and the machine stays locked until the password.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin screensaver

FRAMES_MS=6000  # frames taken as fast as import goes for 6 s: a few rockets after the first showing's close-up

# Waits until the X pointer is shown or hidden (Wine gives a hidden pointer an empty X cursor),
# as the X server draws it; prints the last state seen.
wait_x_pointer() {
  python3 - "$1" "$VELMORA_E2E_TIMEOUT" <<'PY'
import ctypes, sys, time

class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]

x11, xfixes = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXfixes.so.3")
x11.XOpenDisplay.restype = ctypes.c_void_p
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the X display")

def state():
    image = xfixes.XFixesGetCursorImage(display).contents
    opaque = any(image.pixels[i] >> 24 for i in range(image.width * image.height))
    return "shown" if opaque else "hidden"

deadline = time.monotonic() + float(sys.argv[2])
seen = state()
while seen != sys.argv[1] and time.monotonic() < deadline:
    time.sleep(0.05)
    seen = state()
print(seen)
PY
}

session_begin idle_lock
python3 "$STORE_PY" set "$STORE" 屏保=1 屏保时间=1
start_locked
locked_at=$SECONDS
expect_eq "X pointer while locked" "$(wait_x_pointer shown)" shown

say "waiting for the screensaver (a minute)"
# A generous bound: the minute itself is the unit timeline's to check, and a loaded machine is slow.
saver=$(vd wait-window Form6 --owner "$lock" --timeout 150) || abort "no screensaver within 150 s of the lock"
waited=$((SECONDS - locked_at))
say "screensaver after ${waited}s"
((waited >= 55)) || e2e_fail "the screensaver opened ${waited}s after the lock, before the minute of 屏保时间 1"

# Pictures first: the window animates on its own, and the first bursts come at once.
frames=$WORK/frames
mkdir -p "$frames"
frames_ms=$(e2e_ms)
FRAMES=0
while (($(e2e_ms) - frames_ms < FRAMES_MS)); do
  import -display "$DISPLAY" -window root "$frames/$FRAMES.png" 2>/dev/null || say "warning: frame $FRAMES failed"
  FRAMES=$((FRAMES + 1))
done
frames_ms=$(($(e2e_ms) - frames_ms))

info=$(vd info "$saver")
for expected in visible=1 zoomed=1 topmost=1 foreground=1 caption=0 sysmenu=0 window=0,0,1024,768; do
  expect_field "screensaver ${expected%=*}" "$info" "${expected%=*}" "${expected#*=}"
done
expect_field "lock window under the screensaver" "$(vd info "$lock")" visible 1
expect_eq "X pointer over the screensaver" "$(wait_x_pointer hidden)" hidden

# Per frame in the order taken: mean, brightest pixel, lit box, signature. A lock or main window
# left in sight would brighten every frame; a window that never draws would leave them all black.
# The first showing of a run opens with a close-up over the whole screen and then a rocket: the
# burst kept is the brightest frame wider than a rocket after the first rocket.
stats=$(for ((i = 0; i < FRAMES; i++)); do
  convert "$frames/$i.png" -fuzz 10% -format "$i %[fx:mean] %[fx:maxima] %@ %#\n" info: 2>/dev/null
done)
dark_mean=$(awk '{print $2}' <<<"$stats" | sort -g | head -n 1)
read -r kept bright_mean bright_box bright_max <<<"$(awk '
  { split($4, box, "x"); wide = box[1] + 0 }
  rocket_seen && wide > 16 && (best == "" || $2 > best_mean) { best = $1; best_mean = $2; best_box = $4; best_max = $3 }
  wide > 0 && wide <= 16 { rocket_seen = 1 }
  END { if (best != "") print best, best_mean, best_box, best_max }' <<<"$stats")"
distinct=$(awk '{print $5}' <<<"$stats" | sort -u | wc -l)
say "$FRAMES frames in $frames_ms ms, $distinct distinct; darkest mean $dark_mean; kept frame ${kept:-none}: mean ${bright_mean:-} lit ${bright_box:-}"
awk -v m="$dark_mean" 'BEGIN { exit !(m < 0.01) }' ||
  e2e_fail "the darkest frame has a mean of $dark_mean: the screen is not black around the fireworks"
((distinct >= 3)) || e2e_fail "only $distinct distinct frames of $FRAMES: the fireworks do not move"
if [ -n "${kept:-}" ] && awk -v m="$bright_max" 'BEGIN { exit !(m > 0.5) }'; then
  cp "$frames/$kept.png" "$VELMORA_E2E_SHOTS/screensaver_burst.png"
else
  e2e_fail "no burst after the first rocket in $FRAMES frames (kept: ${kept:-none}, brightest pixel ${bright_max:-none})"
fi

say "F5 (no character), then a letter"
vd keys "$saver" f5 || abort "cannot type into the screensaver"
! vd wait-gone "$saver" --timeout 1 2>/dev/null || e2e_fail "F5 closed the screensaver"
vd keys "$saver" a || abort "cannot type into the screensaver"
vd wait-gone "$saver" || abort "the letter a did not close the screensaver"
expect_eq "X pointer after the screensaver" "$(wait_x_pointer shown)" shown
expect_locked "after the screensaver" "$main" "$lock" "$band"
shot screensaver-closed "$lock"

# Typed straight after: had the letter reached the box, this would read "a408317" and be refused.
vd keys "$lock" "text:$PASSWORD" enter || abort "cannot type into the lock window"
vd wait-gone "$lock" --timeout 5 ||
  abort "the password typed after the screensaver did not unlock (the letter in the box?): $(vd children "$lock" | awk -F'\t' '$5 ~ /^16,152,/ {print $6}')"
expect_clip "unlocked after the screensaver" "0,0,1024,768"
expect_field "unlocked after the screensaver: main window enabled" "$(vd info "$main")" enabled 1
vd close "$main"
expect_exit 0

scenario_end
