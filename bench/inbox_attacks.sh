#!/usr/bin/env bash
# What addresses together can do to the inbox server (see inbox_attacks.cpp):
#   bench/inbox_attacks.sh [BUILD_DIR] pool|budget|lists [--pairs N] [--seconds S] [--leads N]
# Needs port 47831 free. The clients connect from many addresses of
# 127.0.0.0/8; where the machine allows it the run takes a network namespace
# of its own with only loopback. Bounded: each request within 10 s, the whole
# run within 15 minutes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="build"
if [[ $# -gt 0 && -d "$1" ]]; then
  build="$1"
  shift
fi
cmake --build "$build" --target inbox_attacks >/dev/null
run=(timeout 900 "$build/bench/inbox_attacks" "$@")
if unshare -n ip link set lo up 2>/dev/null; then
  exec unshare -n bash -c 'ip link set lo up && exec "$@"' bash "${run[@]}"
fi
exec "${run[@]}"
