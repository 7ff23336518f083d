#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan
# and runs every test with CTest under Qt's offscreen platform.
#   --no-asan   build as built for use and run the tests there instead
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
  # Everything, with the sanitizers: every test runs there, and any report
  # fails the run (tests/CMakeLists.txt). The tests run once: on two cores a
  # second build and run as built for use would add a third to the time.
  scripts/build.sh build-asan -DVRMX_SANITIZE=ON
  cd build-asan
  ctest --output-on-failure -j"$jobs"
else
  scripts/build.sh build
  cd build
  ctest --output-on-failure -j"$jobs"
fi
