#!/usr/bin/env bash
# Load and fault test of the inbox server on loopback (see inbox_load.cpp):
#   bench/inbox_load.sh [BUILD_DIR] [--posts N] [--fault-posts N] [--slow-clients N]
#                       [--dashboard-ms N]
# Needs port 47831 free. The clients post from many addresses of 127.0.0.0/8;
# where the machine allows it the run takes a network namespace of its own
# with only loopback. Bounded: N posts, each answered within 10 s, and the
# whole run within 10 minutes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build}"
shift || true
cmake --build "$build" --target inbox_load >/dev/null
run=(timeout 600 "$build/bench/inbox_load" "$@")
if unshare -n ip link set lo up 2>/dev/null; then
  exec unshare -n bash -c 'ip link set lo up && exec "$@"' bash "${run[@]}"
fi
exec "${run[@]}"
