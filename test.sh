#!/usr/bin/env bash
# Installs what is missing, builds and runs every test with CTest under Qt's
# offscreen platform.
#   --no-asan   skip the core tests under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")"
asan=1
for a in "$@"; do
  case "$a" in
    --no-asan) asan=0 ;;
    *) echo "unknown option: $a" >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

if [ "$asan" = 1 ]; then
  # The widget-free core and its tests, with sanitizers (leak detection off:
  # Qt and fontconfig keep memory until exit).
  scripts/build.sh build-asan -DVRMX_SANITIZE=ON -DVRMX_CORE_ONLY=ON
  (cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$jobs")
fi

scripts/build.sh build
cd build
ctest --output-on-failure -j"$jobs"
