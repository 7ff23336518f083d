#!/usr/bin/env bash
# Runs a test program against a print server of its own: cupsd in the
# foreground, without systemd, on a socket in a work folder, with its
# configuration, spool, state and logs there, no printer and no web pages;
# CUPS_SERVER points the program (libcups, Qt's print dialog) at it.
#   tests/cups/run-under-cups.sh PROGRAM [ARGUMENTS…]
# The program adds its queues itself (lpadmin, a file queue writing into its
# own folder) and may stop and start the server: VRMX_CUPS_DIR names the
# work folder, whose "start" starts the server again (waiting until it
# answers: lists its jobs) and whose "cupsd.pid" holds the running server's process id. The
# exit code is the program's; the program and the server end with this
# script however it ends.
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/vrmx-cups.XXXXXX")
program=""
cleanUp() {
  if [ -n "$program" ]; then
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  if [ -s "$work/cupsd.pid" ]; then
    # Not this script's child (the start script's): waited for by its
    # process entry, gone or left a zombie, before its folder goes.
    pid=$(cat "$work/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      [ -e "/proc/$pid" ] || break
      [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ] && break
      sleep 0.05
    done
  fi
  rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 141' PIPE

# The filters run as the server's user (lp where the server runs as root):
# they read the spool through the work folder.
chmod 755 "$work"
mkdir -p "$work/spool" "$work/tmp" "$work/cache" "$work/state" "$work/log" "$work/ppd"
user=""
if [ "$(id -u)" -ne 0 ]; then
  user="User $(id -un)
Group $(id -gn)"
fi
cat >"$work/cups-files.conf" <<CONF
ServerRoot $work
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/printcap
FileDevice Yes
$user
CONF
cat >"$work/cupsd.conf" <<CONF
Listen $work/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
export CUPS_SERVER="$work/cups.sock"
export VRMX_CUPS_DIR="$work"

# Starts the server and waits until it answers, however long a loaded
# machine takes; if it ends first, shows its log and fails.
cat >"$work/start" <<START
#!/usr/bin/env bash
set -eu
cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" >>"$work/log/cupsd.out" 2>&1 &
echo \$! >"$work/cupsd.pid"
while kill -0 "\$(cat "$work/cupsd.pid")" 2>/dev/null; do
  CUPS_SERVER="$work/cups.sock" lpstat -o >/dev/null 2>&1 && exit 0
  sleep 0.1
done
echo "cupsd did not start:" >&2
cat "$work/log/cupsd.out" "$work/log/error_log" >&2 2>/dev/null || true
exit 1
START
chmod +x "$work/start"
"$work/start"

# In the background, so that a signal to this script ends it at once.
"$@" &
program=$!
status=0
wait "$program" || status=$?
program=""
exit "$status"
