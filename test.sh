#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest
# under Qt's offscreen platform, under AddressSanitizer and UBSan.
#   --no-asan   run the tests as built for use instead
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
  # Everything but the benchmarks, with the sanitizers: every test runs
  # there, and any report fails the run (tests/CMakeLists.txt). As built for
  # use, only what the tests do not build: the programs' release code and
  # the benchmarks. A second run of the tests would cost more than the
  # sanitizer build saves.
  scripts/build.sh build-asan -DVRMX_SANITIZE=ON
  (cd build-asan && ctest --output-on-failure -j"$jobs")
  scripts/build.sh build --target vrmx6.4 vrmxmaint bench/all
else
  scripts/build.sh build
  cd build
  ctest --output-on-failure -j"$jobs"
fi
