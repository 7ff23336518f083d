#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [cmake options…]
set -euo pipefail
dir=$1
shift
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" > "$dir.configure.log" 2>&1 || {
  cat "$dir.configure.log"
  exit 1
}
cmake --build "$dir" -j"$(nproc)"
