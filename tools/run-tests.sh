#!/usr/bin/env bash
# Runs every test suite against an existing build folder: formatting
# (clang-format, Prettier), back end with the layering and command-contract
# checks (CTest),
# page lint (ESLint), page logic (Vitest, a second time in a time zone far
# from UTC), page end-to-end (Chromium) and application smoke (Xvfb).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build}"
status=0

# The suites bind fixed loopback ports (the inbox server's 47831). Where the
# machine allows it they run in a network namespace of their own, with only
# loopback, so another run on the same machine cannot take those ports and
# nothing reaches outside.
if [[ -z ${KOVREL_TEST_NETNS:-} ]] && unshare -n ip link set lo up 2>/dev/null; then
  export KOVREL_TEST_NETNS=1
  exec unshare -n bash -c 'ip link set lo up && exec "$@"' bash "$0" "$@"
fi

echo "== formatting (clang-format, prettier)"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror || status=1
npx prettier --check web 'tests/**/*.{js,mjs}' 'tools/**/*.{js,mjs}' 'bench/**/*.{js,mjs}' --log-level warn || status=1

echo "== back end (ctest)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1

echo "== page lint (eslint)"
npx eslint web tests tools bench || status=1

if compgen -G "web/**/*.test.js" >/dev/null || find web -name '*.test.js' | grep -q .; then
  echo "== page logic (vitest)"
  npx vitest run --reporter=dot || status=1
  # Once more fourteen hours east of UTC, where the UTC date differs from
  # the local one from midnight until two in the afternoon, so a test that
  # takes one for the other fails; the date helpers' own tests also start
  # children in zones west of UTC.
  echo "== page logic (vitest) under TZ=Pacific/Kiritimati"
  TZ=Pacific/Kiritimati npx vitest run --reporter=dot || status=1
fi

if [[ -f tests/e2e/run.mjs ]]; then
  echo "== page end-to-end (chromium)"
  KOVREL_BUILD_DIR="$build" node tests/e2e/run.mjs || status=1
fi

if [[ -f tests/smoke/run.sh ]]; then
  echo "== application smoke (xvfb)"
  KOVREL_BUILD_DIR="$build" bash tests/smoke/run.sh || status=1
fi

exit $status
