#!/usr/bin/env bash
# Runs a test program on Qt's X platform under an X server of its own (Xvfb,
# on a display it finds free) with a window manager (openbox) and a session
# bus (dbus-daemon), as a desktop runs the programs: focus and activation
# then go through the window manager, which the offscreen platform leaves out.
#   tests/x11/run-under-x.sh PROGRAM [ARGUMENTS…]
# The exit code is the program's; the program, the window manager, the bus
# and the server end with this script however it ends.
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/vrmx-x.XXXXXX")
server=""
manager=""
bus=""
program=""
cleanUp() {
  # The program first, the X server, which the others use, last.
  for pid in $program $bus $manager $server; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 141' PIPE

# Waits up to ten seconds for the file that a program started in the
# background writes once it is up; if none comes, shows the program's log
# and ends.  awaitStart NAME PID FILE LOG
awaitStart() {
  for _ in $(seq 100); do
    [ -s "$3" ] && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$3" ] && return 0
  echo "$1 did not start:" >&2
  cat "$4" >&2
  exit 1
}

# Xvfb picks a free display itself and writes its number once it takes
# connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
awaitStart Xvfb "$server" "$work/display" "$work/xvfb.log"
export DISPLAY=":$(head -n1 "$work/display")"

# openbox runs its start-up command once it manages the screen; its settings
# and cache stay in the work folder.
XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  openbox --sm-disable --startup "sh -c 'echo up > $work/managed'" >"$work/openbox.log" 2>&1 &
manager=$!
awaitStart openbox "$manager" "$work/managed" "$work/openbox.log"

# Qt's X platform looks for the session bus (accessibility, the desktop's
# theme). Without its address libdbus tries to start one (autolaunch), and
# that attempt leaks a buffer, which the sanitizer build reports.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
bus=$!
awaitStart dbus-daemon "$bus" "$work/bus" "$work/dbus.log"
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"

# In the background, so that a signal to this script ends it at once.
QT_QPA_PLATFORM=xcb "$@" &
program=$!
status=0
wait "$program" || status=$?
program=""
exit "$status"
