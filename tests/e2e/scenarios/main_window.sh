#!/usr/bin/env bash
# A plain start: the main window's title, place, size, frame, menu and pictures; the lock-now
# tile rises under the pointer and drops back over the background; Exit ends the program at once
# and leaves stop.sys as it was.
source "$(dirname "$0")/../lib/scenario.sh"
scenario_begin main_window

session_begin default
store_before=$(sha "$STORE")
velmora_start
win=$(vd wait-window "$MAIN_TITLE") || abort "no window titled '$MAIN_TITLE'"

info=$(vd info "$win")
for expected in visible=1 enabled=1 zoomed=0 iconic=0 topmost=1 caption=1 sysmenu=1 sizable=0 minbox=0 maxbox=0; do
  expect_field "main window ${expected%=*}" "$info" "${expected%=*}" "${expected#*=}"
done
expect_like "main window place (x,y,w,h)" "$(field window "$info")" "0,0,*,*"
expect_like "client area (x,y,w,h)" "$(field client "$info")" "*,*,286,168"

# The accelerator may be written after a tab in any spelling of Ctrl+L.
menu=$(vd menu "$win") || abort "cannot read the menu"
menu=$(sed -E 's/^(\t立即加锁\(&L\))\\t *[Cc][Tt][Rr][Ll] *\+ *[Ll]$/\1\\tCtrl+L/' <<<"$menu")
expect_eq "menu" "$menu" "$(cat <<'MENU'
操作(&O)
	立即加锁(&L)\tCtrl+L
	更改密码(&M)
	-
	退出(&E)
设置(&S)
	运行参数(&P)
帮助(&H)
	检测新版(&N)
	-
	关于我们(&A)
MENU
)"

# Pictures: name, shown, place in the client area at 96 dpi (twips / 15).
declare -A shown place
while IFS=$'\t' read -r _ _ _ visible rect text; do
  shown[$text]=$visible
  place[$text]=$rect
done < <(vd children "$win")
while read -r name visible rect; do
  expect_eq "$name shown" "${shown[$name]-missing}" "$visible"
  expect_eq "$name place (x,y,w,h)" "${place[$name]-missing}" "$rect"
done <<'PICTURES'
Image1 1 56,16,200,43
Image2 1 8,24,32,32
Image7 1 24,88,60,60
Image8 0 24,88,60,60
Image5 1 112,88,60,60
Image6 0 112,88,60,60
Image3 1 200,88,60,60
Image4 0 200,88,60,60
PICTURES
shot main_window "$win"

say "pointer over the background, then onto the lock-now tile"
pointer_to "$win" 150 160
vd wait-child "$win" Image3 --visible || e2e_fail "Image3 hidden with the pointer on the background"
pointer_to "$win" 230 118
vd wait-child "$win" Image4 --visible || e2e_fail "Image4 did not rise under the pointer"
vd wait-child "$win" Image3 --hidden --timeout 0 || e2e_fail "Image3 still shown under the raised tile"
shot main_window_raised "$win"
pointer_to "$win" 150 160
vd wait-child "$win" Image3 --visible || e2e_fail "Image3 did not come back over the background"
vd wait-child "$win" Image4 --hidden --timeout 0 || e2e_fail "Image4 still raised over the background"

say "menu 退出"
vd choose "$win" "操作(&O)" "退出(&E)" || abort "cannot choose 退出(&E)"
expect_exit 0
expect_eq "stop.sys after a plain start and exit" "$(sha "$STORE")" "$store_before"
expect_files "$PROGRAM_DIR" Velmora.exe stop.sys

scenario_end
