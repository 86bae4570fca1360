#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the game (see ./run.sh --help); ./run.sh --web [PORT]
# builds the browser version and serves it instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
# --web: the browser build, served on 127.0.0.1 for a browser on this machine.
if [ "${1:-}" = "--web" ]; then
  cmake --preset web >/dev/null
  cmake --build --preset web
  exec node tests/web/serve.mjs build/web tests "${2:-0}"
fi
cmake --preset release >/dev/null
cmake --build --preset release --target rollingbits
exec ./build/release/app/rollingbits "$@"
