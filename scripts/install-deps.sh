#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the programs and the tests need,
# and only those that are missing. Needs root or sudo.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools
  libsqlite3-dev zlib1g-dev libicu-dev libxcb1-dev libcups2-dev
  # run time: the SQLite driver of Qt (without it: "Driver not loaded") and
  # Qt's own texts in Chinese (buttons, context menus, the date picker)
  libqt6sql6-sqlite qt6-translations-l10n
  # Chinese text on screen, offscreen and in PDFs (楷体 needs a Kai face),
  # and a face for the letters the CJK faces lack
  fonts-noto-cjk fonts-arphic-ukai fonts-dejavu-core
  # the desktop's opener for exported workbooks and help
  xdg-utils
  # tests and checks: the sqlite3 shell, PDF text and pictures, a virtual
  # display with a window manager and a session bus (tests/x11), where the
  # window manager framed a window (xwininfo, xprop), workbook reading
  sqlite3 poppler-utils xvfb xauth openbox dbus-daemon x11-utils unzip python3-openpyxl
  # a print server of the tests' own (tests/cups): its daemon, its commands
  # (lpadmin, cupsreject…) and the filter that makes a PDF printer's pages
  cups-daemon cups-client cups-filters
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
