#!/usr/bin/env bash
# Load and fault test of the inbox server on loopback (see inbox_load.cpp):
#   bench/inbox_load.sh [BUILD_DIR] [--posts N] [--fault-posts N] [--slow-clients N]
#                       [--dashboard-ms N]
# Needs wrk and port 47831 free. Bounded: N posts, and wrk stops after 300 s; the
# slow clients stop with the load run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build}"
shift || true
cmake --build "$build" --target inbox_load >/dev/null
exec timeout 600 "$build/bench/inbox_load" bench/inbox_load.lua "$@"
