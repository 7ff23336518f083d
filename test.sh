#!/usr/bin/env bash
# Installs what is missing, builds and runs every test with CTest under Qt's
# offscreen platform: first under AddressSanitizer and UBSan, then as built
# for use.
#   --no-asan   skip the run under the sanitizers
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
  # Everything but the benchmarks, with the sanitizers: the core and window
  # tests run under them, and any report fails the run (tests/CMakeLists.txt).
  scripts/build.sh build-asan -DVRMX_SANITIZE=ON
  (cd build-asan && ctest --output-on-failure -j"$jobs")
fi

scripts/build.sh build
cd build
ctest --output-on-failure -j"$jobs"
