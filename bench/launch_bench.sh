#!/usr/bin/env bash
# Launch to the gate ready for the password, the application against a bare
# WebKitGTK window loading a module page over its own scheme, both under Xvfb
# and started by WebKitWebDriver. Needs `make bench` (the floor program).
#   bash bench/launch_bench.sh [ROUNDS] [OTHER_APP…]
# OTHER_APP: further builds of the application measured in the same rounds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${KOVREL_BUILD_DIR:-build}"
app="$(realpath "$build/kovrel-terminal")"
floor="$(realpath "$build/bench/launch_floor")"

tmp="$(mktemp -d)"
trap 'sleep 1; rm -rf "$tmp" 2>/dev/null || true' EXIT
mkdir -p "$tmp/runtime" && chmod 700 "$tmp/runtime"
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config"
export XDG_RUNTIME_DIR="$tmp/runtime" NO_AT_BRIDGE=1

# A profile with its database, so that the gate asks for the password.
printf '%s\n' '{"cmd":"db_create_profile","args":{"displayName":"Бенчмарк"}}' | "$build/kovrel-invoke" >/dev/null 2>&1
slug="$(printf '%s\n' '{"cmd":"db_list_profiles","args":{}}' | "$build/kovrel-invoke" | sed -n 's/.*"slug":"\([^"]*\)".*/\1/p')"
printf '%s\n' "{\"cmd\":\"db_unlock_profile\",\"args\":{\"profileSlug\":\"$slug\",\"password\":\"benchmark-password\"}}" \
  | "$build/kovrel-invoke" >/dev/null 2>&1

rounds="${1:-15}"
shift || true
xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" node bench/launch_bench.mjs "$floor" "$rounds" "$app" "$@"
