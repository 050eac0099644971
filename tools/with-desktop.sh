#!/usr/bin/env bash
# Runs a command inside a private desktop session: its own Xvfb display, an optional window manager,
# a private D-Bus session bus, an unlocked keyring and a throwaway HOME. Used by tests that need the
# real desktop services (GTK windows, the Secret Service, GSettings, PulseAudio).
#
#   tools/with-desktop.sh [--wm] [--no-keyring] [--keep-home] -- command args...
#
# The command's exit code is returned. Everything started here ends with it.
set -u
wm=0 keyring=1 keep_home=0
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm=1 ;;
    --no-keyring) keyring=0 ;;
    --keep-home) keep_home=1 ;;
    --) shift; break ;;
    *) break ;;
  esac
  shift
done
[ $# -gt 0 ] || { echo "usage: $0 [--wm] [--no-keyring] [--keep-home] -- command..." >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d /tmp/yx-desktop.XXXXXX)
# Every process started inside the session carries YX_DESKTOP_TMP in its environment, also the
# services the session bus starts on demand. Those can outlive the bus and keep our output pipe open,
# which would leave whoever reads it (ctest, tee) waiting: end them all.
# One grep reads every process's environment: two processes per process took 47 s on a loaded machine.
# (The listing's own processes match too; they have ended by the time the kills go out.)
end_session_processes() {
  local environ pid
  for environ in $(grep -lzxF "YX_DESKTOP_TMP=$tmp" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] && continue
    kill "$pid" 2>/dev/null
  done
}
cleanup() {
  end_session_processes
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# A free display number: Xvfb picks one and writes it to the file we hand it as fd 3.
# -noreset: by default the server resets when its last client leaves, and drops a client that is
# connecting at that moment. Before the window manager is connected, the readiness check below is
# such a last client, and the window manager, slow to start on a busy machine, can be the one dropped.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 1 300); do
  display=$({ tr -dc '0-9' <"$tmp/display"; } 2>/dev/null)
  [ -n "$display" ] && grep -q $'\n' "$tmp/display" 2>/dev/null && break
  display=""
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { echo "with-desktop: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display" GDK_BACKEND=x11 NO_AT_BRIDGE=1 GGML_NO_BACKTRACE=1

if [ "$keep_home" = 0 ]; then
  export HOME="$tmp/home"
  mkdir -p "$HOME"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_RUNTIME_DIR="$tmp/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

if [ "$wm" = 1 ]; then
  cat >"$tmp/openbox-rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <margins><top>0</top><bottom>40</bottom><left>0</left><right>0</right></margins>
</openbox_config>
XML
  openbox --config-file "$tmp/openbox-rc.xml" >"$tmp/openbox.log" 2>&1 &
  wm_pid=$!
  # A loaded machine can take seconds to start it; tests of window placement are meaningless
  # without it, so fail loudly rather than run them on a bare X server.
  wm_ready=0
  for _ in $(seq 1 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { wm_ready=1; break; }
    sleep 0.1
  done
  [ "$wm_ready" = 1 ] || {
    echo "with-desktop: the window manager did not start on $DISPLAY" >&2
    cat "$tmp/openbox.log" "$tmp/xvfb.log" >&2
    exit 1
  }
fi

export YX_DESKTOP_TMP="$tmp"
if [ "$keyring" = 1 ]; then
  dbus-run-session -- bash -c 'echo -n pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"' _ "$@" 2> >(grep --line-buffered -v 'Failed to set fd limit' >&2)
else
  dbus-run-session -- "$@" 2> >(grep --line-buffered -v 'Failed to set fd limit' >&2)
fi
