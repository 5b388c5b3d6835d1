# Wine session helpers for running Velmora.exe on a virtual X display. Source this file; it only
# defines functions and exports the Wine environment, so scenarios and build scripts can share it.
# The functions are safe under `set -euo pipefail`.
#
#   velmora_prepare_prefix DIR      create a prepared Wine prefix in DIR (zh_CN, fonts, virtual desktop)
#   velmora_start_display [DISP]    use display DISP, or start Xvfb on a free one, its screen
#                                   VELMORA_E2E_SCREEN (1024x768) in 24-bit colour; sets DISPLAY and
#                                   VELMORA_XVFB_PID (empty when DISP was given)
#   velmora_stop_display            stop the Xvfb that velmora_start_display started
#   velmora_scenario_prefix SRC DST copy prepared prefix SRC to DST and use it (sets WINEPREFIX)
#   velmora_install_program BIN [--no-store]
#                                   copy Velmora.exe (and stop.sys) from BIN to C:\Velmora\
#   velmora_wine ARGS...            run wine in the current prefix
#   velmora_two_monitors            split the display's screen (1824x768) into two RandR monitors,
#                                   0,0 800x600 and 800,0 1024x768
#   velmora_without_desktop         take the virtual desktop out of the current prefix, so that Wine
#                                   sees the X monitors (before any program of the prefix starts)
#   velmora_end_session             kill the current prefix's wineserver and everything in it
#   velmora_wait_exit PID [SECS]    wait for a background process to end; sets VELMORA_EXIT_CODE
#   velmora_version REPO            the version in REPO's CMakeLists.txt, as the program's title shows it

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix and every program in it run under zh_CN: code page 936 and Chinese fonts. Nothing
# may override LANG, or Wine falls back to another code page. Only what is set is unset: bash
# applies LANG again to a category whose variable is unset, and warns when it cannot load the
# locale, as in a shell started before scripts/setup.sh generated it.
export LANG=zh_CN.UTF-8
for velmora_var in LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE; do
  [ -z "${!velmora_var+set}" ] || unset "$velmora_var"
done
unset velmora_var
export WINEARCH=win64

# Where the program lives inside a prefix; it finds stop.sys beside itself.
VELMORA_EXE_WIN='C:\Velmora\Velmora.exe'

velmora_die() {
  echo "e2e: $*" >&2
  exit 1
}

velmora_check_host() {
  local tool
  for tool in wine wineserver wineboot Xvfb xdotool import; do
    command -v "$tool" >/dev/null ||
      velmora_die "'$tool' is not installed (packages: wine wine64 xvfb xdotool imagemagick)"
  done
  # Chinese titles need a zh_CN prefix; a prefix made in another locale shows boxes for ever.
  local locales
  locales=$(locale -a 2>/dev/null) || true
  grep -qix 'zh_CN\.utf-\?8' <<<"$locales" ||
    velmora_die "the zh_CN.UTF-8 locale is not generated: uncomment 'zh_CN.UTF-8 UTF-8' in /etc/locale.gen and run locale-gen"
  [ -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ] ||
    velmora_die "WenQuanYi Micro Hei is missing (package fonts-wqy-microhei): Chinese text would not render"
}

velmora_wine() {
  [ -n "${WINEPREFIX:-}" ] || velmora_die "velmora_wine: WINEPREFIX is not set"
  wine "$@"
}

# Waits up to SECS (default 30) for the file to exist and be non-empty.
velmora_wait_file() {
  local file=$1 deadline=$((SECONDS + ${2:-30}))
  until [ -s "$file" ]; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

velmora_start_display() {
  VELMORA_XVFB_PID=
  if [ -n "${1:-}" ]; then
    export DISPLAY=$1
    return 0
  fi
  mkdir -p /tmp/.X11-unix
  local fdfile
  fdfile=$(mktemp)
  # -displayfd lets Xvfb pick a free display itself and report it once it accepts clients.
  Xvfb -displayfd 3 -screen 0 "${VELMORA_E2E_SCREEN:-1024x768}x24" -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
  VELMORA_XVFB_PID=$!
  if ! velmora_wait_file "$fdfile" 20; then
    rm -f "$fdfile"
    velmora_stop_display
    velmora_die "Xvfb did not start"
  fi
  DISPLAY=:$(tr -dc 0-9 <"$fdfile")
  export DISPLAY
  rm -f "$fdfile"
}

velmora_stop_display() {
  if [ -n "${VELMORA_XVFB_PID:-}" ]; then
    kill "$VELMORA_XVFB_PID" 2>/dev/null || true
    wait "$VELMORA_XVFB_PID" 2>/dev/null || true
    VELMORA_XVFB_PID=
  fi
  return 0
}

velmora_prepare_prefix() {
  local dir=${1:?velmora_prepare_prefix DIR}
  velmora_check_host
  export WINEPREFIX=$dir
  [ ! -d "$dir" ] || velmora_end_session
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  # wineboot draws its progress window on some display; keep it off the caller's screen.
  local saved_display=${DISPLAY-} saved_xvfb=${VELMORA_XVFB_PID-}
  velmora_start_display
  local ok=1
  {
    wineboot -i && wineserver -w &&
      # Every wine process then shares one 1024x768 desktop: windows get title bars without a
      # window manager, hiding windows does not stall, and FindWindow sees them all.
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f &&
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f &&
      # A crash must end the process, not wait behind a dialog nobody will press.
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f &&
      wineserver -w
  } >"$dir.log" 2>&1 || ok=0
  velmora_stop_display
  VELMORA_XVFB_PID=$saved_xvfb
  if [ -n "$saved_display" ]; then export DISPLAY=$saved_display; else unset DISPLAY; fi
  ((ok)) || velmora_die "preparing the Wine prefix failed; see $dir.log"
  # Debian's Wine does not load its own marlett.ttf; without it caption buttons show letters.
  cp /usr/share/wine/fonts/marlett.ttf "$dir/drive_c/windows/Fonts/" ||
    velmora_die "cannot copy marlett.ttf into the prefix"
  grep -q '"Default"="1024x768"' "$dir/user.reg" ||
    velmora_die "the virtual desktop setting did not reach $dir/user.reg"
  touch "$dir/.velmora-prepared"
}

velmora_scenario_prefix() {
  local src=${1:?velmora_scenario_prefix SRC DST} dst=${2:?velmora_scenario_prefix SRC DST}
  [ -f "$src/.velmora-prepared" ] || velmora_die "no prepared prefix at $src"
  rm -rf "$dst"
  mkdir -p "$dst"
  cp -a "$src/." "$dst/" || velmora_die "cannot copy the prefix to $dst"
  export WINEPREFIX=$dst
}

# Unix path of the program's folder inside the current prefix.
velmora_program_dir() {
  echo "$WINEPREFIX/drive_c/Velmora"
}

velmora_install_program() {
  local bin=${1:?velmora_install_program BIN [--no-store]} dir
  dir=$(velmora_program_dir)
  [ -f "$bin/Velmora.exe" ] || velmora_die "no Velmora.exe in $bin"
  mkdir -p "$dir"
  cp "$bin/Velmora.exe" "$dir/"
  if [ "${2:-}" != --no-store ]; then
    [ -f "$bin/stop.sys" ] || velmora_die "no stop.sys in $bin"
    cp "$bin/stop.sys" "$dir/"
  fi
}

# Wine sees the X server's monitors only without its virtual desktop, and reads them once, when
# the first program of a prefix starts; the X server must have been started with -noreset (as
# velmora_start_display does), or the monitors vanish when the last X client leaves.
velmora_two_monitors() {
  command -v xrandr >/dev/null || velmora_die "xrandr is not installed (package x11-xserver-utils)"
  xrandr --setmonitor A 800/211x600/158+0+0 screen >/dev/null &&
    xrandr --setmonitor B 1024/270x768/203+800+0 none >/dev/null ||
    velmora_die "cannot split display $DISPLAY into two monitors"
}

velmora_without_desktop() {
  local reg=${WINEPREFIX:?velmora_without_desktop: WINEPREFIX is not set}/user.reg
  sed -i '/^"Desktop"="Default"$/d' "$reg"
  printf '\n[Software\\\\Wine\\\\X11 Driver] 1797133053\n"UseXRandR"="N"\n' >>"$reg"
  ! grep -q '^"Desktop"="Default"$' "$reg" || velmora_die "cannot take the virtual desktop out of $WINEPREFIX"
}

# `wineserver -k` only asks the server to end; wait until it has. A server still dying when the
# next session copies its prefix to the same path (the directory may get the same inode, and so
# the same server socket) would take that session's registry writes and lose them.
velmora_end_session() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

# Call it in the shell that started PID (not in $(...)): only that shell can collect the code.
velmora_wait_exit() {
  local pid=$1 deadline=$((SECONDS + ${2:-30}))
  VELMORA_EXIT_CODE=
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
  VELMORA_EXIT_CODE=0
  wait "$pid" || VELMORA_EXIT_CODE=$?
}

velmora_version() {
  local version
  version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' "$1/CMakeLists.txt")
  [ -n "$version" ] || velmora_die "no project version in $1/CMakeLists.txt"
  echo "$version"
}
