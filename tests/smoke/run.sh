#!/usr/bin/env bash
# Smoke test of the real application under Xvfb, driven by WebKitWebDriver:
# it starts, loads the page through its own scheme, the page's app_version
# call round-trips through the bridge, and the policy refuses inline script;
# a new user goes from the profile gate through the first-run wizard to the
# workspace, and after a restart back in with the password; without a display
# it ends with status 101.
# Screenshots and timings: test-results/smoke/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build="${KOVREL_BUILD_DIR:-build}"
app="$(realpath "$build/kovrel-terminal")"
out="test-results/smoke"
mkdir -p "$out" && rm -f "$out"/*.png "$out"/timings.json

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/runtime" && chmod 700 "$tmp/runtime"
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config"
export XDG_RUNTIME_DIR="$tmp/runtime" NO_AT_BRIDGE=1
# Under Xvfb WebKit's GPU painting runs on Mesa's software GL, whose painting
# thread (SkiaGPUWorker in swrast_dri.so) now and then ends the page's
# process; the application starts its page again, but the driver's session is
# gone with it. The run paints on the CPU: what it checks is the same.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1

# Without a display the shell cannot run: status 101 and one message line.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$app" >/dev/null 2>"$tmp/stderr" || status=$?
if [[ $status -eq 101 ]] && grep -q "error while running the application" "$tmp/stderr"; then
  echo "ok   without a display the application ends with status 101"
else
  echo "FAIL without a display: status $status, stderr: $(cat "$tmp/stderr")"
  exit 1
fi

# Where the machine allows it, the run gets a network of its own with only
# loopback: nothing reaches the product's services, and the page's remote
# calls (geocoding, node registration, update check) fail at once and fall back.
isolated=()
if unshare -n sh -c 'ip link set lo up' 2>/dev/null; then
  isolated=(unshare -n sh -c 'ip link set lo up && exec "$@"' isolated)
else
  echo "note the run shares the machine's network (no network namespace here)"
fi

timeout --kill-after=10 360 \
  "${isolated[@]}" xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" \
  node tests/smoke/smoke.mjs "$app" "$out"
