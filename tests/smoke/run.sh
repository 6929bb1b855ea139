#!/usr/bin/env bash
# Smoke test of the real application under Xvfb, driven by WebKitWebDriver:
# it starts, loads the page through its own scheme, the page's app_version
# call round-trips through the bridge, and the policy refuses inline script;
# without a display it ends with status 101.
# Screenshot: test-results/smoke/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build="${KOVREL_BUILD_DIR:-build}"
app="$(realpath "$build/kovrel-terminal")"
out="test-results/smoke"
mkdir -p "$out"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/runtime" && chmod 700 "$tmp/runtime"
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config"
export XDG_RUNTIME_DIR="$tmp/runtime" NO_AT_BRIDGE=1

# Without a display the shell cannot run: status 101 and one message line.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$app" >/dev/null 2>"$tmp/stderr" || status=$?
if [[ $status -eq 101 ]] && grep -q "error while running the application" "$tmp/stderr"; then
  echo "ok   without a display the application ends with status 101"
else
  echo "FAIL without a display: status $status, stderr: $(cat "$tmp/stderr")"
  exit 1
fi

timeout --kill-after=10 180 \
  xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" \
  node tests/smoke/smoke.mjs "$app" "$out"
