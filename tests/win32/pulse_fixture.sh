#!/bin/sh
# Starts or stops a private PulseAudio daemon for the Windows capture tests: a null sink playing a
# 440 Hz tone, whose monitor is the default source, reached by wine's PulseAudio driver through
# PULSE_SERVER=unix:<folder>/native. (Wine's driver receives nothing from module-sine-source, so
# the tone is played.) Usage: pulse_fixture.sh start|stop <folder>
set -eu
action=$1
dir=$2
case "$action" in
start)
  rm -rf "$dir" && mkdir -p "$dir/home" "$dir/runtime"
  chmod 700 "$dir/runtime"
  export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" PULSE_SERVER="unix:$dir/native"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-level=error \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    -L "module-null-sink sink_name=yxsink" >"$dir/daemon.log" 2>&1 </dev/null &
  echo $! >"$dir/daemon.pid"
  sox -n -r 8000 -c 1 -b 16 "$dir/tone.wav" synth 600 sine 440 vol 0.5
  for _ in $(seq 100); do
    if pactl set-default-source yxsink.monitor 2>/dev/null; then
      paplay -d yxsink "$dir/tone.wav" >/dev/null 2>&1 </dev/null &
      echo $! >"$dir/player.pid"
      exit 0
    fi
    sleep 0.05
  done
  echo "the PulseAudio daemon did not start" >&2
  cat "$dir/daemon.log" >&2
  exit 1
  ;;
stop)
  for pid_file in "$dir/player.pid" "$dir/daemon.pid"; do
    [ -f "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null || true
  done
  ;;
esac
